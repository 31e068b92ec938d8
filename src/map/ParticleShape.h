#pragma once
// A particle effect placed on a layer, read from a particle plist. Its texture
// is brought into the texture cache asynchronously first, so that building
// the system later does not block a frame.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "map/Shape.h"

namespace cocos2d {
class CCParticleSystemQuad;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class ParticleShape : public Shape {
public:
    // Textures wider or higher than this (points) are not shown.
    static const int kMaxTextureSide = 2048;

    ParticleShape();
    ~ParticleShape() override;

    unsigned long long get_ClassID() const override { return kParticleShapeClassID; }
    void set_Visible(int visible) override;
    void set_Location(const cocos2d::CCPoint& point, int heightOffset) override;
    void set_ZBias(int zBias) override;
    int HitTest(const cocos2d::CCPoint& point) override;
    REF<Shape> Clone() const override;
    void Detach() override;
    void UpdateScale(float layerScale) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    void onEnter() override;
    void onExit() override;
    void OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const kdx_singlebyte::XString& path, long tag,
                              kdx_singlebyte::XmlNode* node) override;

    virtual float get_Scale() const;
    virtual void set_Scale(float scale);
    // Seconds; -1 for an endless emitter and without a system.
    virtual float get_Duration() const;

    // Sets the plist (nothing when it is the current one). Asynchronously the
    // system is built once its texture is cached, else at once.
    kdx_singlebyte::XString set_ParticleSysFile(const kdx_singlebyte::XString& file, bool async);
    const kdx_singlebyte::XString& get_ParticleSysFile() const { return m_strFile; }
    cocos2d::CCParticleSystemQuad* GetParticle() const { return m_pParticle; }

    // The texture a particle plist names, joined to the plist's folder and
    // normalised; empty without one (or for a name that leaves the folder).
    static kdx_singlebyte::XString GetTexturePath(const kdx_singlebyte::XString& plist);

    cocos2d::CCPoint AnchorPoint;
    float Scale;
    kdx_singlebyte::XString m_strFile;
    cocos2d::CCParticleSystemQuad* m_pParticle;

protected:
    ParticleShape(const ParticleShape& other);
    ParticleShape& operator=(const ParticleShape&) = delete;

    void ReleaseParticle();
    // The hit box of a system drawn at scale s.
    void SetBoundBoxForScale(float s);
};

}  // namespace Tessarine

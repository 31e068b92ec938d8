#pragma once
// A picture placed on a layer: a plain image, a sub-rectangle of a texture
// given by a .pic file, or an endlessly playing .tpxml animation. The texture
// loads asynchronously; the sprite exists at once and is textured when the
// load reports back.

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "map/Shape.h"

namespace cocos2d {
class CCAction;
class CCSprite;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class Layer;

class ImageShape : public Shape {
public:
    ImageShape();
    ~ImageShape() override;

    unsigned long long get_ClassID() const override { return kImageShapeClassID; }
    void set_Visible(int visible) override;
    void set_Location(const cocos2d::CCPoint& point, int heightOffset) override;
    void set_ZBias(int zBias) override;
    cocos2d::CCRect& get_BoundBox() override;
    int HitTest(const cocos2d::CCPoint& point) override;
    REF<Shape> Clone() const override;
    void Detach() override;
    void UpdateScale(float layerScale) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    void onEnter() override;
    void onExit() override;
    void OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const kdx_singlebyte::XString& path, long tag,
                              kdx_singlebyte::XmlNode* node) override;
    void SetOwner(Layer* layer) override;

    // Loads the picture (with a size reset) unless it is the current one.
    void set_SpriteFile(const kdx_singlebyte::XString& file);
    const kdx_singlebyte::XString& get_SpriteFile() const { return m_strFile; }
    // Loads the current picture again.
    void Reload();
    void set_ConstantScale(float scale);

    cocos2d::CCSprite* GetSprite() const { return m_pSprite; }
    cocos2d::CCAction* GetAction() const { return m_pAction; }

    int32_t Duration;
    cocos2d::CCPoint AnchorPoint;
    cocos2d::CCSize Size;
    float ConstantScale;
    bool MirrorX;
    bool MirrorY;
    bool IgnoreShow;
    kdx_singlebyte::XString m_strFile;
    cocos2d::CCSprite* m_pSprite;
    cocos2d::CCAction* m_pAction;
    cocos2d::CCRect m_rcPic;

protected:
    // A clone: the placement and picture settings, no sprite.
    ImageShape(const ImageShape& other);
    ImageShape& operator=(const ImageShape&) = delete;

    // A fresh sprite for m_strFile and the load of its texture.
    void __reload(bool resetSize);
    // Stops the animation and takes the sprite out of its parent.
    void ReleaseSprite();

    // The texture path the newest load asks for: an older load that reports
    // back later must not replace the picture.
    kdx_singlebyte::XString m_strLoading;
};

}  // namespace Tessarine

#pragma once
// One thing placed on a scene layer: a picture, an animated figure, a
// particle effect, an NPC or a monster. Shapes are made from a 64-bit class
// id when a layer reads its "Shape" elements; their engine nodes live in the
// layer's CCLayer at depth ZBias + 0x100000 - (int)Location.y.

#include <cstdint>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {
class CCNode;
class CCTexture2D;
}  // namespace cocos2d

namespace Tessarine {

class Layer;

// Class ids of the shape kinds (fixed values the scene files carry).
const unsigned long long kImageShapeClassID = 0xCF00A0DA50B59577ULL;
const unsigned long long kActionShapeClassID = 0x860C39AD50BD7DFDULL;
const unsigned long long kPopulaceShapeClassID = 0x344BE80050F68849ULL;
const unsigned long long kParticleShapeClassID = 0x6DBA452850BF246EULL;
const unsigned long long kMonsterShapeClassID = 0x71FCD4935257A114ULL;

// Flags bits.
const int32_t kShapeVisible = 1 << 0;
const int32_t kShapeNeverHit = 1 << 3;
const int32_t kShapeIgnoredPlacement = 1 << 8;
const int32_t kShapeNoShadow = 1 << 9;

// The depth of a shape's node, and of shadows and halos, inside its layer.
int ShapeDepth(int zBias, float y);
int ShadowDepth(int zBias, float y);

class Shape : public AuxIUnknown<Shape> {
public:
    Shape();
    Shape(const Shape& other);
    Shape& operator=(const Shape& other);
    ~Shape() override;

    virtual unsigned long long get_ClassID() const = 0;
    // Flags bit 0.
    virtual void set_Visible(int visible);
    // The int is a height offset some kinds use (the shadow stays on the ground).
    virtual void set_Location(const cocos2d::CCPoint& point, int heightOffset);
    virtual void set_ZBias(int zBias) = 0;
    virtual cocos2d::CCRect& get_BoundBox();
    // 0 outside, 1 inside the box only, 2 a full hit.
    virtual int HitTest(const cocos2d::CCPoint& point);
    virtual REF<Shape> Clone() const = 0;
    virtual void Detach();
    virtual void UpdateScale(float layerScale);
    virtual void UpdateShapeColor();
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) = 0;
    virtual void onEnter();
    virtual void onExit();
    virtual void OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const kdx_singlebyte::XString& path, long tag,
                                      kdx_singlebyte::XmlNode* node);
    virtual void SetOwner(Layer* layer);

    // A new shape of the class, owned by (not yet listed in) an attached
    // layer; null for a null or detached layer or an unknown id.
    static REF<Shape> makeShapeFromClassID(Layer* layer, unsigned long long id);

    // Loads the texture on the loader thread; OnAsynchLoadFinished runs on the
    // main thread with it (null on failure). The load keeps the shape and the
    // node alive until then.
    void AsynchLoadTexture(const kdx_singlebyte::XString& path, long tag, kdx_singlebyte::XmlNode* node);

    // Puts a node of this shape at Location (when move is set) and re-sorts it
    // in its parent at the shape's depth. Nothing for a null node.
    void PlaceNode(cocos2d::CCNode* node, bool move) const;

    // The last step of every Clone: takes the new shape's first reference and,
    // with an owner, scales it to the owner and lists it there.
    static REF<Shape> AdoptClone(Shape* copy);

    // The owner's Scale, 1 without an owner.
    float get_LayerScale() const;
    Layer* GetOwnerLayer() const { return m_pOwner; }
    bool IsVisible() const { return (Flags & kShapeVisible) != 0; }

    int32_t Flags;
    kdx_singlebyte::XString Name;
    int32_t ZBias;
    Layer* m_pOwner;
    cocos2d::CCPoint Location;
    cocos2d::CCRect BoundBox;
    float m_fActScale;
};

namespace detail {

// The target of one asynchronous texture load of a shape.
class CCAsynchLoadTexture : public cocos2d::CCObject {
public:
    CCAsynchLoadTexture(Shape* shape, const kdx_singlebyte::XString& path, long tag, kdx_singlebyte::XmlNode* node);
    void OnLoadFinished(cocos2d::CCObject* texture);

    REF<Shape> m_pShape;
    REF<kdx_singlebyte::XmlNode> m_pNode;
    kdx_singlebyte::XString m_strPath;
    long m_nTag;
};

}  // namespace detail

}  // namespace Tessarine

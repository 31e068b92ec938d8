/*
 * Supplies the default behaviour of shapes and the plumbing their kinds share: depth sorting,
 * creation by class id, adoption of clones and asynchronous texture loading. A shape knows its
 * layer through a plain pointer, while the layer's list holds counted references, so being owned
 * and being listed are separate steps. A shape made from a class id has its owner set but is not
 * yet listed; a clone is listed by AdoptClone.
 */
#include "map/Shape.h"

#include <climits>
#include <cmath>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/MonsterShape.h"
#include "map/ParticleShape.h"
#include "map/PopulaceShape.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

namespace shape_detail {

// Depths come from file values (ZBias, Location): held within int instead of
// overflowing, a NaN location counted as 0.
int ClampedDepth(int zBias, int base, float y) {
    // Truncation drops the fraction toward zero. The sum is done in double, where int values are
    // exact, so it cannot wrap: bias 5, base 0x100000 and y 300.7 give 5 + 1048576 - 300 =
    // 1048281. An infinite y ends at one of the int limits.
    double rowY = std::isnan(y) ? 0.0 : std::trunc(static_cast<double>(y));
    double depth = static_cast<double>(zBias) + base - rowY;
    if (depth > INT_MAX) return INT_MAX;
    if (depth < INT_MIN) return INT_MIN;
    return static_cast<int>(depth);
}

// A new shape of class T owned by layer; the result holds its only reference.
template <class T>
REF<Tessarine::Shape> MakeOwned(Tessarine::Layer* layer) {
    REF<T> made;
    made.CreateInstance();
    made->m_pOwner = layer;
    return REF<Tessarine::Shape>(made.get());
}

}  // namespace shape_detail

namespace Tessarine {

int ShapeDepth(int zBias, float y) {
    return shape_detail::ClampedDepth(zBias, 0x100000, y);
}

int ShadowDepth(int zBias, float y) {
    return shape_detail::ClampedDepth(zBias, 0x200000, y);
}

// ---- Shape ----

Shape::Shape()
    : Flags(kShapeVisible),
      ZBias(0),
      m_pOwner(nullptr),
      Location(0, 0),
      BoundBox(0, 0, 100, 100),
      m_fActScale(1.0f) {}

// Copies the owner pointer but does not enter the copy in the owner's list; AdoptClone relies on
// that pointer to do so.
Shape::Shape(const Shape& other)
    : AuxIUnknown<Shape>(other),
      Flags(other.Flags),
      Name(other.Name),
      ZBias(other.ZBias),
      m_pOwner(other.m_pOwner),
      Location(other.Location),
      BoundBox(other.BoundBox),
      m_fActScale(other.m_fActScale) {}

// The base class part is not assigned. The owner pointer changes without either layer's list being
// touched.
Shape& Shape::operator=(const Shape& other) {
    if (this == &other) return *this;
    Flags = other.Flags;
    Name = other.Name;
    ZBias = other.ZBias;
    m_pOwner = other.m_pOwner;
    Location = other.Location;
    BoundBox = other.BoundBox;
    m_fActScale = other.m_fActScale;
    return *this;
}

Shape::~Shape() {}

void Shape::set_Visible(int visible) {
    if (visible)
        Flags |= kShapeVisible;
    else
        Flags &= ~kShapeVisible;
}

void Shape::set_Location(const cocos2d::CCPoint& point, int heightOffset) {
    (void)heightOffset;
    Location = point;
}

cocos2d::CCRect& Shape::get_BoundBox() {
    return BoundBox;
}

// The box is relative to Location, so the point is shifted first: at Location (50, 50) with the
// default box, (120, 60) becomes (70, 10) and hits. The box is fetched through the virtual getter,
// so a kind can supply its own.
int Shape::HitTest(const cocos2d::CCPoint& point) {
    const cocos2d::CCPoint p(point.x - Location.x, point.y - Location.y);
    return get_BoundBox().containsPoint(p) ? 1 : 0;
}

// Clears the back pointer alone; the layer's list is not changed here. Afterwards get_LayerScale
// answers 1.
void Shape::Detach() {
    m_pOwner = nullptr;
}

void Shape::UpdateScale(float layerScale) {
    (void)layerScale;
}

void Shape::UpdateShapeColor() {}

void Shape::onEnter() {}

void Shape::onExit() {}

void Shape::OnAsynchLoadFinished(cocos2d::CCTexture2D* texture, const XString& path, long tag,
                                 XmlNode* node) {
    (void)texture;
    (void)path;
    (void)tag;
    (void)node;
}

void Shape::SetOwner(Layer* layer) {
    (void)layer;
}

void Shape::PlaceNode(cocos2d::CCNode* node, bool move) const {
    if (!node) return;
    if (move) node->setPosition(Location);
    // The depth depends on Location.y, so a move needs a re-sort as well. A node without a parent
    // is just positioned.
    if (cocos2d::CCNode* parent = node->getParent()) parent->reorderChild(node, ShapeDepth(ZBias, Location.y));
}

// Expects a new, non-null object that still has its first reference. The holder must take its own
// before that one is released, or the count would reach zero and destroy the copy.
REF<Shape> Shape::AdoptClone(Shape* copy) {
    REF<Shape> result(copy);
    copy->Release();  // the holder keeps the new object's first reference
    if (Layer* owner = copy->m_pOwner) {
        copy->UpdateScale(owner->Scale);
        owner->m_vShapes.push_back(result);
    }
    return result;
}

float Shape::get_LayerScale() const {
    return m_pOwner ? m_pOwner->Scale : 1.0f;
}

// A new shape kind needs a case here, or its id yields an empty result.
REF<Shape> Shape::makeShapeFromClassID(Layer* layer, unsigned long long id) {
    if (!layer || !layer->IsAttached()) return REF<Shape>();
    switch (id) {
        case kImageShapeClassID:
            return shape_detail::MakeOwned<ImageShape>(layer);
        case kActionShapeClassID:
            return shape_detail::MakeOwned<ActionShape>(layer);
        case kParticleShapeClassID:
            return shape_detail::MakeOwned<ParticleShape>(layer);
        case kPopulaceShapeClassID:
            return shape_detail::MakeOwned<PopulaceShape>(layer);
        case kMonsterShapeClassID:
            return shape_detail::MakeOwned<MonsterShape>(layer);
        default:
            return REF<Shape>();
    }
}

void Shape::AsynchLoadTexture(const XString& path, long tag, XmlNode* node) {
    detail::CCAsynchLoadTexture* target = new detail::CCAsynchLoadTexture(this, path, tag, node);
    // The cache retains the target until it reports back (at once when cached).
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        path.c_str(), nullptr, target, callfuncO_selector(detail::CCAsynchLoadTexture::OnLoadFinished));
    // Gives up this function's own reference through the pool, leaving the cache's to keep the
    // target alive while the load is pending.
    target->autorelease();
}

// ---- detail::CCAsynchLoadTexture ----

namespace detail {

CCAsynchLoadTexture::CCAsynchLoadTexture(Shape* shape, const XString& path, long tag, XmlNode* node)
    : m_pShape(shape), m_pNode(node), m_strPath(path), m_nTag(tag) {}

void CCAsynchLoadTexture::OnLoadFinished(cocos2d::CCObject* texture) {
    // The shape may drop its last other reference inside the call.
    REF<Shape> shape = m_pShape;
    // Cleared before the call, so a repeated report finds no shape and does nothing.
    m_pShape = nullptr;
    if (!shape) return;
    // The cast turns a null or non-texture object into null, which the shape receives as a failed
    // load.
    shape->OnAsynchLoadFinished(dynamic_cast<cocos2d::CCTexture2D*>(texture), m_strPath, m_nTag,
                                m_pNode.get());
}

}  // namespace detail

}  // namespace Tessarine

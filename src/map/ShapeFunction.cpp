#include "map/ShapeFunction.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/ParticleShape.h"
#include "map/RoleActions.h"
#include "map/Shape.h"

namespace Tessarine {

namespace {

// A texture coordinate that cannot be an int pixel index.
bool FitsInt(float v) {
    return std::isfinite(v) && v >= static_cast<float>(std::numeric_limits<int>::min()) &&
           v < static_cast<float>(std::numeric_limits<int>::max());
}

}  // namespace

namespace shapefunction_detail {

// An effect's depth offset on top of a shape's bias, held within int.
int AddClamped(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace shapefunction_detail

void ShapeFunction::SetAssistSprite(cocos2d::CCSprite* sprite) {
    (void)sprite;
}

int ShapeFunction::HitTestByTexture(const cocos2d::CCPoint& point, const cocos2d::CCPoint& location,
                                    cocos2d::CCSprite* sprite, const cocos2d::CCRect& box) {
    if (!sprite) return 0;
    const cocos2d::CCPoint p(point.x - location.x, point.y - location.y);
    if (!box.containsPoint(p)) return 0;
    cocos2d::CCTexture2D* texture = sprite->getTexture();
    if (!texture) return 1;

    // A flattened sprite has no pixel under the point to speak of.
    const float sx = sprite->getScaleX();
    const float sy = sprite->getScaleY();
    if (sx == 0.0f || sy == 0.0f) return 1;

    // Into the sprite's own unscaled space; a mirrored sprite's negative scale
    // mirrors the point back.
    const cocos2d::CCPoint& anchor = sprite->getAnchorPointInPoints();
    const float qx = p.x / sx + anchor.x;
    const float qy = p.y / sy + anchor.y;

    // From the frame's top-left corner inside the texture, y downward.
    const cocos2d::ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    const cocos2d::CCSize size = texture->getContentSize();
    const float tx = quad.tl.texCoords.u * size.width + qx;
    const float ty = quad.tl.texCoords.v * size.height + quad.tl.vertices.y - qy;
    if (!FitsInt(tx) || !FitsInt(ty)) return 1;
    return texture->hitTest(static_cast<int>(tx), static_cast<int>(ty)) ? 2 : 1;
}

void ShapeFunction::UpdateBoundBox(cocos2d::CCSprite* sprite, cocos2d::CCRect& box) {
    if (!sprite) return;
    const cocos2d::CCPoint& anchor = sprite->getAnchorPoint();
    const cocos2d::CCSize& content = sprite->getContentSize();
    const float sx = sprite->getScaleX();
    const float sy = sprite->getScaleY();
    const float w = std::fabs(sx * content.width);
    const float h = std::fabs(sy * content.height);
    box.origin.x = sx > 0 ? -w * anchor.x : w * anchor.x - w;
    box.origin.y = sy > 0 ? -h * anchor.y : h * anchor.y - h;
    box.size.width = w;
    box.size.height = h;
}

long long ShapeFunction::GetTime() {
    cocos2d::cc_timeval now;
    cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

int ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(cocos2d::CCSprite* sprite, Shape* shape, Layer* from,
                                                      Layer* to) {
    if (!to || !shape) return 0;
    if (sprite) {
        // The lists may hold the shape's last reference.
        REF<Shape> keep(shape);
        sprite->retain();
        // Moved, not cleaned up: its animation keeps running.
        if (sprite->getParent()) sprite->removeFromParentAndCleanup(false);
        if (to->IsAttached()) to->GetNode()->addChild(sprite, ShapeDepth(shape->ZBias, shape->Location.y));
        sprite->release();
        if (from && from != to) {
            std::vector<REF<Shape>>& old = from->m_vShapes;
            auto found = std::find(old.begin(), old.end(), keep);
            if (found != old.end()) old.erase(found);
        }
        std::vector<REF<Shape>>& list = to->m_vShapes;
        if (std::find(list.begin(), list.end(), keep) == list.end()) list.push_back(keep);
    }
    shape->UpdateScale(to->Scale);
    return 1;
}

void ShapeFunction::AddDelayRemoveShape(cocos2d::CCNode* parent, const kdx_singlebyte::XString& file,
                                        const cocos2d::CCPoint& point, int zOffset, float scale,
                                        bool mirror) {
    AddDelayRemoveShapeEx(parent, file, point, zOffset, scale, mirror, nullptr);
}

void ShapeFunction::AddDelayRemoveShapeEx(cocos2d::CCNode* parent, const kdx_singlebyte::XString& file,
                                          const cocos2d::CCPoint& point, int zOffset, float scale,
                                          bool mirror, cocos2d::CCCallFunc* done) {
    if (!parent) return;
    cocos2d::CCFiniteTimeAction* remove = nullptr;
    float delay = 0;
    if (KDX::strcasecmp(_kdxFileGetExtA(file.c_str()).c_str(), "prt") != 0) {
        REF<ImageShape> shape;
        shape.CreateInstance();
        // Mirrored by the shape itself, so that the scale set when the
        // texture arrives keeps it.
        shape->MirrorX = mirror;
        shape->set_SpriteFile(file);
        shape->set_Location(point, 0);
        shape->set_ConstantScale(scale);
        if (cocos2d::CCSprite* sprite = shape->GetSprite())
            parent->addChild(sprite,
                             ShapeDepth(shapefunction_detail::AddClamped(shape->ZBias, zOffset), point.y));
        // A plain picture has no run: it goes at the next step.
        delay = static_cast<float>(shape->Duration) * 0.001f - 0.04f;
        remove = RemoveShapeAction::create(shape);
    } else {
        REF<ParticleShape> shape;
        shape.CreateInstance();
        shape->set_ParticleSysFile(file, false);
        shape->set_Location(point, 0);
        shape->set_Scale(scale);
        if (cocos2d::CCParticleSystemQuad* system = shape->GetParticle()) {
            parent->addChild(system,
                             ShapeDepth(shapefunction_detail::AddClamped(shape->ZBias, zOffset), point.y));
            if (mirror) system->setScaleX(-system->getScaleX());
        }
        // An endless emitter (-1) goes at the next step.
        delay = shape->get_Duration();
        remove = RemoveParticleShapeAction::create(shape);
    }
    // A sequence of negative length would end at its first step without
    // running the removal.
    if (!(delay > 0)) delay = 0;
    parent->runAction(
        cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay), remove, done, nullptr));
}

}  // namespace Tessarine

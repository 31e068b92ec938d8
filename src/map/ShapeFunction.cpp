#include "map/ShapeFunction.h"

#include <cmath>
#include <limits>

#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"

namespace Tessarine {

namespace {

// A texture coordinate that cannot be an int pixel index.
bool FitsInt(float v) {
    return std::isfinite(v) && v >= static_cast<float>(std::numeric_limits<int>::min()) &&
           v < static_cast<float>(std::numeric_limits<int>::max());
}

}  // namespace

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

}  // namespace Tessarine

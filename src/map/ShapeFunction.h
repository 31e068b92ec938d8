#pragma once
// Static helpers shared by the shapes and the screens.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCSprite;
}

namespace Tessarine {

class ShapeFunction {
public:
    // Called whenever a shape makes a sprite; nothing to do on this platform.
    static void SetAssistSprite(cocos2d::CCSprite* sprite);

    // Whether point hits the sprite of a shape at location with hit box box
    // (relative to location): 0 outside the box, 1 inside the box only (a
    // transparent pixel, or no texture to test), 2 on an opaque pixel.
    static int HitTestByTexture(const cocos2d::CCPoint& point, const cocos2d::CCPoint& location,
                                cocos2d::CCSprite* sprite, const cocos2d::CCRect& box);

    // The hit box of a scaled, possibly mirrored sprite, relative to the
    // shape's location. Nothing without a sprite.
    static void UpdateBoundBox(cocos2d::CCSprite* sprite, cocos2d::CCRect& box);

    // Milliseconds on the engine clock (seconds * 1000 + microseconds / 1000).
    static long long GetTime();
};

}  // namespace Tessarine

#pragma once
// Static helpers shared by the shapes and the screens.

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCCallFunc;
class CCNode;
class CCSprite;
}

namespace Tessarine {

class Layer;
class Shape;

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

    // Moves a shape and its sprite from one layer to another: the sprite into
    // to's CCLayer at the shape's depth and the shape into to's list (out of
    // from's). Without a sprite the lists stay. The shape is then scaled for
    // to. 0 without a destination, else 1; the caller sets the owner.
    static int MoveShapeAndCCSpriteToAnotherLayer(cocos2d::CCSprite* sprite, Shape* shape, Layer* from,
                                                  Layer* to);

    // Shows a picture, a .tpxml animation or (extension "prt") a particle
    // effect at point of parent, zOffset above a shape's depth there, and
    // removes it when it has played once. Nothing without a parent.
    static void AddDelayRemoveShape(cocos2d::CCNode* parent, const kdx_singlebyte::XString& file,
                                    const cocos2d::CCPoint& point, int zOffset, float scale, bool mirror);
    // The same; done runs after the removal.
    static void AddDelayRemoveShapeEx(cocos2d::CCNode* parent, const kdx_singlebyte::XString& file,
                                      const cocos2d::CCPoint& point, int zOffset, float scale, bool mirror,
                                      cocos2d::CCCallFunc* done);
};

}  // namespace Tessarine

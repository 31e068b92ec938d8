#pragma once
// A figure standing on a stand of a dialog or a row: an action shape off any
// map, playing its stand action, its feet on the stand's middle.

#include <optional>

#include "base/XString.h"
#include "map/ActionShape.h"

namespace cocos2d {
class CCNode;
class CCSprite;
}  // namespace cocos2d

namespace Tessarine {

// Where and how the figure stands.
struct StandFigurePlace {
    // The stand's point this high above its bottom centre...
    float lift = 0.0f;
    // ...then moved up by this in the host (down when negative).
    float raise = 0.0f;
    int zOrder = 0;
    // Through the shape, so that the animation's own scale stays under it;
    // none keeps the shape's own.
    std::optional<float> scale;
    // Off for a figure on a screen, not on the ground of a map.
    bool shadow = false;
};

// Makes `figure` anew from the action file, standing, anchored at its feet on
// the stand's point in the host's space, and adds its sprite to the host. The
// sprite, or null when the file gave none (the figure is then left unplaced).
cocos2d::CCSprite* PlaceStandFigure(REF<ActionShape>& figure, cocos2d::CCNode& host, cocos2d::CCNode& stand,
                                    const kdx_singlebyte::XString& file, const StandFigurePlace& place);

}  // namespace Tessarine

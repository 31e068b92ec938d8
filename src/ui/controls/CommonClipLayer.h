#pragma once
// A layer whose children are drawn only inside its own rectangle: the
// layer's origin in world space with its unscaled content size. Also home of
// the scissor helpers the carousel clips with.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonClipLayer : public cocos2d::CCLayer, public UITagProtocol {
public:
    // Hit test and children, no events of its own.
    static constexpr unsigned int kDefaultTouchFlags = 0x60000000u;

    CommonClipLayer();
    ~CommonClipLayer() override;

    static CommonClipLayer* create();

    void visit() override;

    // The scissor a clip replaced, so the enclosing clip comes back after it.
    struct ScissorState {
        bool active = false;
        bool outerEnabled = false;
        cocos2d::CCRect outer;
    };
    // Switches the scissor to rect (design points), inside any scissor
    // already on; nothing without a GL context.
    static ScissorState beginScissor(const cocos2d::CCRect& rect);
    // Puts back what beginScissor found: the enclosing rectangle, or no scissor.
    static void endScissor(const ScissorState& state);
};

}  // namespace Tessarine

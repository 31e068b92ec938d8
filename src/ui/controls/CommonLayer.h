#pragma once
// The base of every dialog and screen layer: layout tag, handler lookup by
// name, the popup animation (panel tag 70997 scales, mask tag 70996 fades)
// with its first-hide rule, and the back and menu keys.

#include "cocos2d/CCLayer.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonLayer : public cocos2d::CCLayerColor, public UITagProtocol, public CallbackNodeProtocol {
public:
    static constexpr int kPopupPanelTag = 70997;
    static constexpr int kPopupMaskTag = 70996;
    // Hit test and children, no events of its own.
    static constexpr unsigned int kDefaultTouchFlags = 0x60000000u;

    CommonLayer();
    ~CommonLayer() override;

    static CommonLayer* create();

    // Called once the layer's whole layout is built; false fails the build.
    virtual bool initAfterCreate();
    // The end of every hide; the base hides the node.
    virtual void callbackVisibleFalse();
    // The end of an animated show; the base resets the layer's scale.
    virtual void callbackVisibleTrue();

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void setVisible(bool visible) override;
    void onExit() override;
    // A layer whose layout claims the back key closes as its close button
    // ("btnClose") does; layers with other wishes override it.
    void keyBackClicked() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    void popupAnimation(bool show);

    // The UI stack destroys the layer when it closes it.
    bool releaseOnClose;
    // Showing and hiding animate.
    bool popupEnabled;
    // The next hide of a popup layer is immediate (true after building, so
    // the hide that follows creation does not animate).
    bool skipNextHideAnimation;
};

}  // namespace Tessarine

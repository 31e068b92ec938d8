#pragma once
// The redeem-code dialog: the player types or pastes a gift code and sends
// it. The client does not judge the code; the server answers with its result
// and the rewards. After a submission the confirm button rests for 2 s.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace cocos2d {
class CCMenuItem;
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CTextField;

class RedeemCodeLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kCodeFieldTag = 27001;
    static constexpr int kConfirmTag = 27002;
    // The confirm button stays disabled this long after a submission.
    static constexpr float kConfirmRestSeconds = 2.0f;

    RedeemCodeLayer();

    // Nothing to find.
    bool initAfterCreate() override;
    // "btnClose", "Confirm" and "Paste" after the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Leaves the UI stack, then shows the placeholder in the box again.
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    // Sends the trimmed code; a blank box asks for one with a toast.
    void btnConfirmCallback(cocos2d::CCObject* sender);
    // The clipboard's text into the box as it is, unless it is empty.
    void btnPasteCallback(cocos2d::CCObject* sender);

protected:
    CTextField* codeField();
    cocos2d::CCMenuItem* confirmButton();
    // The two ends of the confirm button's rest.
    void disableButtonCallback(cocos2d::CCNode* node);
    void enableButtonCallback(cocos2d::CCNode* node);
};

}  // namespace Tessarine

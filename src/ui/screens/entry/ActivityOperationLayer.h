#pragma once
// The operations notice over the login screen: pictures and texts about the
// current events, all from its layout, with one close button. The login
// layer keeps it as a hidden child for its whole life; closing only hides it.
// It lives beside the login layer because the activity screens come after
// the entry screens in the link order.

#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CActivityOperationLayer : public CommonLayer {
public:
    CActivityOperationLayer();

    // Nothing to find.
    bool initAfterCreate() override;
    // Hides the panel.
    void keyBackClicked() override;
    // "btnClose" only.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Hides the panel, then makes the shared loading layer and hides it too.
    void btnCloseCallBack(cocos2d::CCObject* sender);
};

}  // namespace Tessarine

#pragma once
// The first-charge gift screen: the items of the first-pay table with their
// names, and the way to the charge screen.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CFirstPayLayer : public CommonLayer {
public:
    // Item icon k is tag 43001 + k; its name label is 4 tags later.
    static constexpr int kFirstIconTag = 43001;
    static constexpr int kNameTagOffset = 4;

    bool initAfterCreate() override;
    // "btnClose" and "btnCharge" after the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCloseCallback(cocos2d::CCObject* sender);
    void btnCharge(cocos2d::CCObject* sender);
};

}  // namespace Tessarine

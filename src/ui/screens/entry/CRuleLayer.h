#pragma once
// The rules popup: its text lives entirely in its layout; it only knows how
// to close. A screen with a rules button creates it as its own child on the
// first press, keeps it and shows it again on later presses.

#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CRuleLayer : public CommonLayer {
public:
    // The two layouts that use it.
    static const char* const kOriginalSpiritRulePath;  // "ui/config/pet/ui_config_originalsprit_rule.xml"
    static const char* const kTimePrisonRulePath;      // "ui/config/activity/ui_config_time_prision_rule.xml"

    CRuleLayer();
    ~CRuleLayer() override;

    bool initAfterCreate() override;
    // "btnClose" closes the popup.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCloseCallBack(cocos2d::CCObject* sender);
    void keyBackClicked() override;
};

}  // namespace Tessarine

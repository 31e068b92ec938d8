/*
 * Closing here only hides the layer: the handler found under "btnClose" and the back key both end
 * in setVisible(false), nothing is removed or released, and the same object can be made visible
 * again with its contents intact.
 */
#include "ui/screens/entry/CRuleLayer.h"

#include <cstring>

namespace Tessarine {

const char* const CRuleLayer::kOriginalSpiritRulePath = "ui/config/pet/ui_config_originalsprit_rule.xml";
const char* const CRuleLayer::kTimePrisonRulePath = "ui/config/activity/ui_config_time_prision_rule.xml";

CRuleLayer::CRuleLayer() {}

CRuleLayer::~CRuleLayer() {}

bool CRuleLayer::initAfterCreate() {
    return true;
}

cocos2d::SEL_MenuHandler CRuleLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0) return menu_selector(CRuleLayer::btnCloseCallBack);
    return nullptr;
}

void CRuleLayer::btnCloseCallBack(cocos2d::CCObject*) {
    setVisible(false);
}

void CRuleLayer::keyBackClicked() {
    setVisible(false);
}

}  // namespace Tessarine

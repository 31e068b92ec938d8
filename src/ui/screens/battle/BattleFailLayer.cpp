/*
 * Routes the dialog's single button to a handler that closes the dialog, opens the helper page on
 * the main layer and writes an operation log entry.
 */
#include "ui/screens/battle/BattleFailLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace Tessarine {

const char* const BattleFailLayer::kLayoutPath = "ui/config/battle/ui_config_battle_fail.xml";

cocos2d::SEL_MenuHandler BattleFailLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(BattleFailLayer::btnCallback);
    return nullptr;
}

void BattleFailLayer::btnCallback(cocos2d::CCObject* sender) {
    // Closed first, so the helper lands on top of the stack.
    btnCloseCallback(sender);
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Without a main layer the helper is skipped, but the press is still logged.
    if (CMainGameLayer* layer = app->getMainGameLayer()) layer->openHelperDialog(kHelperPage);
    app->WriteOperateLog(6, 1, 0);
}

}  // namespace Tessarine

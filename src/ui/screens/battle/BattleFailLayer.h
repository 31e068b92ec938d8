#pragma once
// The full-screen dialog offered after a lost battle. Its one button
// ("btnCallback") closes it and leads to the helper dialog's page on
// getting stronger. The main game layer keeps one hidden instance.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class BattleFailLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/battle/ui_config_battle_fail.xml"
    // The helper dialog's page this dialog opens.
    static constexpr unsigned int kHelperPage = 1;

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void btnCallback(cocos2d::CCObject* sender);
};

}  // namespace Tessarine

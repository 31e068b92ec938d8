#pragma once
// The settings dialog: music, low-energy mode, how many other players the
// town shows, forgetting the gold confirmations, back to login and quit.
// The settings themselves live in the application object and the main scene,
// which store them in the profile.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CSetUpLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kMusicTag = 12001;
    static constexpr int kPasswordTag = 12003;
    static constexpr int kEnergyTag = 12004;
    static constexpr int kHideAllTag = 12005;
    static constexpr int kShow50Tag = 12006;
    static constexpr int kShow20Tag = 12007;
    static constexpr int kHiddenButtonTag = 12101;
    static const char* const kAffirmNode;       // "Affirm"
    static const char* const kPasswordCaption;  // "修改密码"
    static const char* const kReturnLoginText;  // "确定要返回登录界面么？"
    static const char* const kExitGameText;     // "亲，你真的要关闭游戏么？"

    // The other-players limit of a radio button's tag; false for other tags.
    static bool LimitOfRadio(int tag, int& limit);
    // The radio button that shows a limit: 0 and 50 theirs, any other the third.
    static int RadioOfLimit(int limit);
    // The main scene's other-players limit, or the stored one without a
    // main scene (the scene's default when none is stored).
    static int CurrentPlayerLimit();

    bool initAfterCreate() override;
    // After the base's names: "BindAcc", "ReturnLogin", "ExitGame",
    // "ResetGoldInfo", "sound", "radio", "energy".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void setVisible(bool visible) override;

    void btnBindAccCallback(cocos2d::CCObject* sender);
    void btnReturnLoginCallback(cocos2d::CCObject* sender);
    void btnExitGameCallback(cocos2d::CCObject* sender);
    void btnResetGoldInfoCallback(cocos2d::CCObject* sender);
    void checkboxSoundCallback(cocos2d::CCObject* sender);
    void radioCallback(cocos2d::CCObject* sender);
    void checkboxEnergyCallback(cocos2d::CCObject* sender);

    // The message boxes' answers (bit 1: confirmed).
    void onReturnLoginComfirm(unsigned int mask);
    void onExitGameComfirm(unsigned int mask);
};

}  // namespace Tessarine

/*
 * Connects the controls of the settings dialog with the application object, the main scene and the
 * profile. On creation the check boxes and one radio button are set from the current settings;
 * later the check box callbacks find their control by tag and write its state back. The
 * other-players limit goes to the running main scene if there is one, else into the profile. Going
 * back to login and quitting first ask through a message box, whose answer arrives as a bit mask
 * in a second method.
 */
#include "ui/screens/shop/CSetUpLayer.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/MainGameScene.h"

namespace Tessarine {

namespace csetuplayer_detail {

// Parallel to kRadioLimits: the tag at an index belongs to the limit at the same index, so tag
// 12006 means 50. A new radio button needs an entry in both arrays and a case in RadioOfLimit.
const int kRadioTags[] = {CSetUpLayer::kHideAllTag, CSetUpLayer::kShow50Tag, CSetUpLayer::kShow20Tag};
const int kRadioLimits[] = {0, 50, 20};

MainGameScene* MainScene() {
    AppDelegate* app = sharedAppDelegate();
    return app ? dynamic_cast<MainGameScene*>(app->getMainScene()) : nullptr;
}

template <class T>
T* Child(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

// Opens a translated question box and has it call the given method of the layer with the result
// mask. The cast turns the CSetUpLayer method into the box's general callback type, so the method
// must be called on the layer passed along with it. Without a box the result is null and no answer
// follows.
MessageLayer* Ask(const char* text, CSetUpLayer* layer, void (CSetUpLayer::*answer)(unsigned int)) {
    MessageLayer* box = MessageLayer::create(__language_translate_utf8(text), 3, nullptr);
    if (box) box->setMessageCallback(layer, static_cast<MessageLayer::SEL_MessageCallback>(answer));
    return box;
}

}  // namespace csetuplayer_detail

const char* const CSetUpLayer::kAffirmNode = "Affirm";
const char* const CSetUpLayer::kPasswordCaption = "修改密码";
const char* const CSetUpLayer::kReturnLoginText = "确定要返回登录界面么？";
const char* const CSetUpLayer::kExitGameText = "亲，你真的要关闭游戏么？";

// On false, limit is left as the caller set it.
bool CSetUpLayer::LimitOfRadio(int tag, int& limit) {
    using namespace csetuplayer_detail;
    for (size_t i = 0; i < sizeof(kRadioTags) / sizeof(kRadioTags[0]); ++i) {
        if (kRadioTags[i] != tag) continue;
        limit = kRadioLimits[i];
        return true;
    }
    return false;
}

// Not an exact inverse of LimitOfRadio: a limit of 30 selects the third button, and that button's
// own limit is 20.
int CSetUpLayer::RadioOfLimit(int limit) {
    if (limit == 0) return kHideAllTag;
    if (limit == 50) return kShow50Tag;
    return kShow20Tag;
}

int CSetUpLayer::CurrentPlayerLimit() {
    if (MainGameScene* scene = csetuplayer_detail::MainScene()) return scene->getOtherPlayerLimit();
    AppDelegate* app = sharedAppDelegate();
    const kdx_singlebyte::XString stored =
        app ? app->getProfile().FindAttribValueEx(MainGameScene::kHidePlayersKey) : kdx_singlebyte::XString();
    // The stored text is parsed with atoi, so "50" gives 50, while text that does not start with a
    // number gives 0, the limit of the hide-all button. Only an empty value or a missing
    // application falls back to the default.
    return stored.IsEmpty() ? MainGameScene::kDefaultPlayerLimit : std::atoi(stored.c_str());
}

bool CSetUpLayer::initAfterCreate() {
    using namespace csetuplayer_detail;
    AppDelegate* app = sharedAppDelegate();
    if (app) {
        if (CheckBoxButton* music = Child<CheckBoxButton>(this, kMusicTag))
            music->activateBtn(app->isMusicEnabled(), false, false);
        if (CheckBoxButton* energy = Child<CheckBoxButton>(this, kEnergyTag))
            energy->activateBtn(app->isLowEnergyModel(), false, false);
    }
    // The limit is turned into a button tag first, so one button of the three is switched on
    // whatever number was stored.
    if (CRadioBtn* radio = Child<CRadioBtn>(this, RadioOfLimit(CurrentPlayerLimit())))
        radio->activateBtn(true, true);
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kHiddenButtonTag))
        button->setVisible(false);
    return true;
}

cocos2d::SEL_MenuHandler CSetUpLayer::getMenuSelectorFunc(const char* name) {
    // The base is asked first, so a name it already resolves never reaches the table below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (!name) return nullptr;
    struct Row {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Row rows[] = {
        {"BindAcc", menu_selector(CSetUpLayer::btnBindAccCallback)},
        {"ReturnLogin", menu_selector(CSetUpLayer::btnReturnLoginCallback)},
        {"ExitGame", menu_selector(CSetUpLayer::btnExitGameCallback)},
        {"ResetGoldInfo", menu_selector(CSetUpLayer::btnResetGoldInfoCallback)},
        {"sound", menu_selector(CSetUpLayer::checkboxSoundCallback)},
        {"radio", menu_selector(CSetUpLayer::radioCallback)},
        {"energy", menu_selector(CSetUpLayer::checkboxEnergyCallback)},
    };
    // Names are compared exactly, including case: "sound" matches and "Sound" would not.
    for (const Row& row : rows)
        if (std::strcmp(name, row.name) == 0) return row.handler;
    return nullptr;
}

void CSetUpLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Hiding needs nothing beyond the base. On every showing the open guide is closed and the
    // password button is hidden again, with its caption translated anew.
    if (!visible) return;
    CLeadInfoLayer::Close(nullptr);
    if (CMenuTTFLabel* button = csetuplayer_detail::Child<CMenuTTFLabel>(this, kPasswordTag)) {
        button->setVisible(false);
        button->setString(__language_translate_utf8(kPasswordCaption));
    }
}

void CSetUpLayer::btnBindAccCallback(cocos2d::CCObject*) {}

void CSetUpLayer::btnReturnLoginCallback(cocos2d::CCObject*) {
    csetuplayer_detail::Ask(kReturnLoginText, this, &CSetUpLayer::onReturnLoginComfirm);
}

void CSetUpLayer::onReturnLoginComfirm(unsigned int mask) {
    // Any answer without the confirm bit leaves the session as it is.
    if (!(mask & MessageLayer::kResultFirst)) return;
    // The exit hook is optional. It gets false here, where the game goes on at the login screen,
    // and true in onExitGameComfirm, where the director is ended. It runs before the scene
    // changes.
    if (AppDelegate::s_pfnGameExitAuth) AppDelegate::s_pfnGameExitAuth(false);
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
    LoadingLayer::m_bFirst = false;
}

void CSetUpLayer::btnExitGameCallback(cocos2d::CCObject*) {
    csetuplayer_detail::Ask(kExitGameText, this, &CSetUpLayer::onExitGameComfirm);
}

void CSetUpLayer::onExitGameComfirm(unsigned int mask) {
    if (!(mask & MessageLayer::kResultFirst)) return;
    if (AppDelegate::s_pfnGameExitAuth) AppDelegate::s_pfnGameExitAuth(true);
    cocos2d::CCDirector::sharedDirector()->end();
}

// Removes the whole "Affirm" node and saves the profile at once. The treasure shop's remembered
// refresh confirmation has keys beginning with "Affirm/", so it lies under this node.
void CSetUpLayer::btnResetGoldInfoCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->getProfile().DelNode(kAffirmNode, 1);
    app->saveProfile();
}

void CSetUpLayer::checkboxSoundCallback(cocos2d::CCObject*) {
    // The state is read from the box found by tag, not from the sender, so the callback works
    // whatever object triggers it.
    CheckBoxButton* music = csetuplayer_detail::Child<CheckBoxButton>(this, kMusicTag);
    AppDelegate* app = sharedAppDelegate();
    if (music && app) app->set_CanPlayMusic(music->getChecked());
}

void CSetUpLayer::checkboxEnergyCallback(cocos2d::CCObject*) {
    CheckBoxButton* energy = csetuplayer_detail::Child<CheckBoxButton>(this, kEnergyTag);
    AppDelegate* app = sharedAppDelegate();
    if (energy && app) app->set_LowEnergyModel(energy->getChecked());
}

// Applies the limit of the pressed button, then switches the other two off so that one choice
// stays marked. A sender that is no node, or whose tag is not a radio tag, changes nothing.
void CSetUpLayer::radioCallback(cocos2d::CCObject* sender) {
    using namespace csetuplayer_detail;
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    int limit = 0;
    if (!node || !LimitOfRadio(node->getTag(), limit)) return;
    if (MainGameScene* scene = MainScene()) {
        scene->setHideOrShowOtherPlayers(limit);
    } else if (AppDelegate* app = sharedAppDelegate()) {
        // Without a town the choice waits in the profile, where the next
        // town reads it.
        app->getProfile().AddAttribEx(MainGameScene::kHidePlayersKey).Format("%d", limit);
    }
    for (int tag : kRadioTags) {
        // The pressed button is passed over: this method does not set its state, only that of its
        // neighbours.
        if (tag == node->getTag()) continue;
        if (CRadioBtn* other = Child<CRadioBtn>(this, tag)) other->activateBtn(false, false);
    }
}

}  // namespace Tessarine

// Every screen the town's HUD opens, opened by its button's handler: the back
// key, as the window feeds it, leaves the UI stack as a press on the screen's
// X does. A side panel's X closes its whole screen, and so does the back key;
// a dialog over a screen closes alone. The full-window screens share the
// place of their X.

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMGameActivity.h"
#include "support/TouchTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace backkeyasclosebutton_test {

using Tessarine::CMainGameLayer;

struct HudButton {
    const char* name;
    cocos2d::SEL_MenuHandler handler;
};

#define HUD_BUTTON(handler) \
    HudButton { #handler, menu_selector(CMainGameLayer::handler) }

// The activity list and the arena ranking wait for the server before they
// show anything, the store and the combat ranking open on its answer: they
// are left to the runs against the devserver.
const HudButton kButtons[] = {
    HUD_BUTTON(btnRoleCallback),
    HUD_BUTTON(btnHeadCallback),
    HUD_BUTTON(btnBagCallback),
    HUD_BUTTON(btnEquipCallback),
    HUD_BUTTON(btnScdbtnMagicEqiupCallback),
    HUD_BUTTON(btnMissionCallback),
    HUD_BUTTON(btnDailyMissionLayerCallback),
    HUD_BUTTON(btnFamousCallback),
    HUD_BUTTON(btnSetUpCallback),
    HUD_BUTTON(btnHelperCallback),
    HUD_BUTTON(btnActivityCallback),
    HUD_BUTTON(btnEveryDayActivity),
    HUD_BUTTON(btnOriginalCallback),
    HUD_BUTTON(btnPetCallback),
    HUD_BUTTON(btnSkillCallback),
    HUD_BUTTON(btnVIPCallback),
    HUD_BUTTON(btnFashionCallback),
    HUD_BUTTON(btnNewbicActivityShopCallback),
    HUD_BUTTON(btnNewbicActivityTreasureBowlCallback),
    HUD_BUTTON(btnShootSunCallback),
    HUD_BUTTON(btnMailBoxCallback),
    HUD_BUTTON(btnFirstChargeCallback),
    HUD_BUTTON(btnOpenFirstPayCallback),
    HUD_BUTTON(btnOpenSevenLoginCallback),
    HUD_BUTTON(btnOpenbtnActiveCallback),
    HUD_BUTTON(btnScdbtnFriendCallback),
    HUD_BUTTON(btnScdbtnGuildCallback),
    HUD_BUTTON(btnScdAthleticsCallback),
    HUD_BUTTON(btnOpenChargeCallback),
    HUD_BUTTON(btnAchievementCallback),
    HUD_BUTTON(btnOpenHomeCallback),
};

#undef HUD_BUTTON

// The shown button labelled "X" under node, or null.
cocos2d::CCMenuItem* CloseButtonUnder(cocos2d::CCNode* node) {
    if (!node || !node->isVisible()) return nullptr;
    if (cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(node)) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(item->getLabel());
        if (label && label->getString() && std::string(label->getString()) == "X") return item;
    }
    cocos2d::CCArray* children = node->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (cocos2d::CCMenuItem* found =
                CloseButtonUnder(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
            return found;
    return nullptr;
}

class HudScreens : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        stl::shared_ptr<Tessarine::QMGameActivity> games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
        ASSERT_TRUE(hero->AddSubject(games));
        hero->gameActivity = games;
        // Every function open.
        for (int classify = 0; classify <= 60; ++classify) setRule(classify, 0, 0, 0);
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        // As the game's scene and the main layer's layout set them.
        mainScene->setTouchFlags(Tessarine::MainGameScene::kTouchWord);
        mainLayer->setTouchFlags(mainLayer->getTouchFlags() | cocos2d::kCCTouchEventKeyBack);
    }
    void TearDown() override {
        if (director) director->setNativeTouchDispatcher(nullptr);
        OwnMainLayerFixture::TearDown();
    }

    // The screen opened from a bare town.
    void open(cocos2d::SEL_MenuHandler handler) {
        mainLayer->closeAllUI();
        run(0.5f);
        (mainLayer->*handler)(nullptr);
        run(1.0f);
    }
    // The stack, bottom first, by class; a hidden entry is marked.
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        for (const CMainGameLayer::ui_stack_info& entry : mainLayer->getUIStack())
            names.push_back(std::string(typeid(*entry.node).name()) +
                            (entry.node->isVisible() ? "" : " (hidden)"));
        return names;
    }
};

class BackKeyAsCloseButton : public HudScreens, public ::testing::WithParamInterface<HudButton> {};

TEST_P(BackKeyAsCloseButton, TheBackKeyLeavesTheStackAsTheXDoes) {
    open(GetParam().handler);
    ASSERT_FALSE(mainLayer->getUIStack().empty()) << "nothing opened";
    cocos2d::CCMenuItem* close = CloseButtonUnder(mainLayer->getUIStack().back().node);
    ASSERT_NE(nullptr, close) << "the top screen has no X";
    test_support::PressAndRelease(test_support::WindowPointOf(close));
    run(1.0f);
    const std::vector<std::string> afterX = stack();
    EXPECT_TRUE(afterX.empty()) << ::testing::PrintToString(afterX);

    open(GetParam().handler);
    director->getOpenGLView()->handleKeypad(1);
    run(1.0f);
    EXPECT_EQ(afterX, stack());
}

INSTANTIATE_TEST_SUITE_P(HudButtons, BackKeyAsCloseButton, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<HudButton>& info) { return info.param.name; });

// The screens that fill the window with the equipment screen's title bar
// have their X in the same place: the window's top right corner.
TEST_F(HudScreens, TheFullWindowScreensHaveTheirXInOnePlace) {
    const HudButton screens[] = {
        HudButton{"equipment", menu_selector(CMainGameLayer::btnRoleCallback)},
        HudButton{"forge", menu_selector(CMainGameLayer::btnEquipCallback)},
        HudButton{"pets", menu_selector(CMainGameLayer::btnPetCallback)},
        HudButton{"skills", menu_selector(CMainGameLayer::btnSkillCallback)},
        HudButton{"original_spirit", menu_selector(CMainGameLayer::btnOriginalCallback)},
        HudButton{"famous", menu_selector(CMainGameLayer::btnFamousCallback)},
    };
    cocos2d::CCPoint first;
    for (const HudButton& screen : screens) {
        open(screen.handler);
        ASSERT_FALSE(mainLayer->getUIStack().empty()) << screen.name;
        cocos2d::CCMenuItem* close = CloseButtonUnder(mainLayer->getUIStack().front().node);
        ASSERT_NE(nullptr, close) << screen.name;
        const cocos2d::CCPoint at = test_support::WindowPointOf(close);
        if (&screen == screens) first = at;
        EXPECT_TRUE(at.equals(first)) << screen.name << " (" << at.x << ", " << at.y << ") against ("
                                      << first.x << ", " << first.y << ")";
    }
}

// A dialog the main layer opens over a screen that is still shown under it.
struct DialogOverScreen {
    const char* name;
    cocos2d::SEL_MenuHandler screen;
    void (*open)(CMainGameLayer*);
};

// The charge screen over screens with a charge button, the card of a newly
// met person over the famous-person screen.
const DialogOverScreen kDialogsOverScreens[] = {
    {"charge_over_fashion", menu_selector(CMainGameLayer::btnFashionCallback),
     [](CMainGameLayer* m) { m->openChargeInputDialog(); }},
    {"charge_over_daily_activities", menu_selector(CMainGameLayer::btnEveryDayActivity),
     [](CMainGameLayer* m) { m->openChargeInputDialog(); }},
    {"charge_over_vip", menu_selector(CMainGameLayer::btnVIPCallback),
     [](CMainGameLayer* m) { m->openChargeInputDialog(); }},
    {"met_person_over_famous", menu_selector(CMainGameLayer::btnFamousCallback),
     [](CMainGameLayer* m) { m->openMeetFamousDialog(); }},
};

class BackKeyOverAScreen : public HudScreens, public ::testing::WithParamInterface<DialogOverScreen> {};

// The back key closes the dialog on top, never the screen it lies over.
TEST_P(BackKeyOverAScreen, TheBackKeyClosesTheDialogAndLeavesTheScreen) {
    const DialogOverScreen& c = GetParam();
    open(c.screen);
    ASSERT_FALSE(mainLayer->getUIStack().empty()) << "no screen";
    const std::vector<std::string> screen = stack();
    c.open(mainLayer);
    run(1.0f);
    ASSERT_EQ(screen.size() + 1, mainLayer->getUIStack().size()) << "no dialog over the screen";

    director->getOpenGLView()->handleKeypad(1);
    run(1.0f);
    EXPECT_EQ(screen, stack());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, BackKeyOverAScreen, ::testing::ValuesIn(kDialogsOverScreens),
                         [](const ::testing::TestParamInfo<DialogOverScreen>& info) {
                             return info.param.name;
                         });

}  // namespace backkeyasclosebutton_test

// What the application asks of the main game layer for its prompts and its
// pack dialog: the charge and shop answers open their dialogs on the layer,
// the pack dialog asks for the layer as its parent; nothing is asked while
// there is no main game layer.
#include <gtest/gtest.h>

#include <string>

#include "CapturingAppSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "support/MainLayerHooksTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"

namespace mainlayercalls_app_test {

using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::MessageLayer;

class MainLayerCallsFromTheApp : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("main_layer_calls"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        AppDelegate::setSceneHooks(&hooks);
        TakeFrames();
    }
    void TearDown() override {
        AppDelegate::setSceneHooks(nullptr);
        Stop();
    }

    // Every answer of both prompts; what the layer was asked.
    std::string AnswerAll() {
        for (unsigned answer :
             {unsigned(MessageLayer::kResultFirst), unsigned(MessageLayer::kResultSecond), 0u}) {
            App()->onChargeGoldCallback(answer);
            App()->onChargeCoinCallback(answer);
        }
        return hooks.Take();
    }

    RecordingMainLayerHooks hooks;
};

TEST_F(MainLayerCallsFromTheApp, OnlyTheFirstButtonOfAPromptOpensItsDialog) {
    EXPECT_EQ(AnswerAll(), "");
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    hooks.Take();
    EXPECT_EQ(AnswerAll(), "openChargeInputDialog(); btnOpenStoreCallback()");
}

TEST_F(MainLayerCallsFromTheApp, ThePackDialogAsksForTheMainGameLayerAsItsParent) {
    // The fixture bundle has no pack dialog layout: only the parent choice shows.
    EXPECT_EQ(App()->createDownloadAssembleLayer(), nullptr);
    EXPECT_EQ(hooks.Take(), "");
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    hooks.Take();
    EXPECT_EQ(App()->createDownloadAssembleLayer(), nullptr);
    EXPECT_EQ(hooks.Take(), "getMainGameLayerNode()");
}

TEST_F(MainLayerCallsFromTheApp, TheNpcDialogCallsGoToTheLayer) {
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> none;
    App()->showNpcInteraction(none, true, true);
    App()->showMissionInteraction(none, nullptr);
    EXPECT_EQ(hooks.Take(), "");
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    hooks.Take();
    App()->showNpcInteraction(none, true, false);
    App()->showNpcInteraction(none, false, true);
    App()->showMissionInteraction(none, nullptr);
    EXPECT_EQ(hooks.Take(), "showNpcInteraction(0,1,0); showNpcInteraction(0,0,1); showMissionInteraction(0)");
}

}  // namespace mainlayercalls_app_test

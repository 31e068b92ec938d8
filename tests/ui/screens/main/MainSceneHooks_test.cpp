// The scene hooks the shell installs once the main screen is linked: they
// find the main game layer on the main scene, and the application's UI stack
// calls, the player on show, and the steps of the libraries below the screens
// reach that layer.

#include <gtest/gtest.h>

#include <string>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "net/packets/HeroPackets.h"
#include "support/GameTestSupport.h"
#include "ui/screens/entry/DownloadAssembleLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMTipinfo.h"

namespace mainscenehooks_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::AppDelegate;
using Tessarine::CMainGameLayer;
using Tessarine::MainSceneHooks;

// The shell's hooks, with a main scene that holds a bare main game layer.
class SceneHooks : public MainSceneHooks {
public:
    // Ignores the packet and hands back whatever scene the test stored. The pointer starts as
    // null, so it has to be set before the application enters the main scene.
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override { return mainScene; }
    cocos2d::CCScene* mainScene = nullptr;
};

// The fixture owns the hooks object that the application points to, so installing and removing it
// must stay paired in SetUp and TearDown.
class MainSceneHooksTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        mainScene = cocos2d::CCScene::create();
        // A plain node goes in ahead of the layer, so a lookup that just took the first child
        // without checking its class would be caught.
        mainScene->addChild(cocos2d::CCNode::create());
        mainLayer = CMainGameLayer::create();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        AppDelegate::setSceneHooks(&hooks);
    }
    void TearDown() override {
        // The application holds the address of a member of this fixture. It has to let go of it
        // here, or the pointer would dangle once the test object is destroyed.
        AppDelegate::setSceneHooks(nullptr);
        // Reading a toast also clears it, so one left over by this test cannot turn up in the
        // next.
        test_support::TakeToast();
        MainLayerFixture::TearDown();
    }

    // The application enters the main scene and takes its main game layer.
    void Enter() { ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer)); }

    SceneHooks hooks;
    cocos2d::CCScene* mainScene = nullptr;
    CMainGameLayer* mainLayer = nullptr;
};

TEST_F(MainSceneHooksTest, TheMainGameLayerIsTheScenesChildOfThatClass) {
    MainSceneHooks& shared = MainSceneHooks::shared();
    EXPECT_EQ(&shared, &MainSceneHooks::shared());
    EXPECT_EQ(mainLayer, shared.getMainGameLayer(mainScene));
    // An empty scene and a null scene both give null; neither is an error for the caller.
    EXPECT_EQ(nullptr, shared.getMainGameLayer(cocos2d::CCScene::create()));
    EXPECT_EQ(nullptr, shared.getMainGameLayer(nullptr));
    // This lookup starts from a node instead of a scene. Given the layer itself, it answers with
    // that same layer.
    EXPECT_EQ(mainLayer, shared.getMainGameLayerNode(mainLayer));
}

TEST_F(MainSceneHooksTest, TheApplicationsStackCallsReachTheLayer) {
    // Without the main scene there is no stack to reach.
    app->pushCenterUI(cocos2d::CCNode::create(), 0x30);
    EXPECT_TRUE(mainLayer->getUIStack().empty());

    // From here on the application has its main scene, so the call that had no effect above now
    // finds the layer.
    ASSERT_NO_FATAL_FAILURE(Enter());
    cocos2d::CCNode* first = cocos2d::CCNode::create();
    cocos2d::CCNode* second = cocos2d::CCNode::create();
    app->pushCenterUI(first, 0x30);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    EXPECT_EQ(first, mainLayer->getUIStack()[0].node);
    // The mask passed to the push is kept unchanged in the entry, and a center push leaves the
    // fullscreen flag off.
    EXPECT_EQ(0x30u, mainLayer->getUIStack()[0].mask);
    EXPECT_FALSE(mainLayer->getUIStack()[0].fullscreen);

    // Only the top entry is checked after the replacement; the test says nothing about where the
    // first node went.
    app->replaceCenterUI(second);
    ASSERT_FALSE(mainLayer->getUIStack().empty());
    EXPECT_EQ(second, mainLayer->getUIStack().back().node);

    // The node must be gone from the whole stack, not just from its top, so every remaining entry
    // is compared.
    app->popTopmostUI(second, false);
    for (const CMainGameLayer::ui_stack_info& entry : mainLayer->getUIStack()) EXPECT_NE(second, entry.node);

    app->pushCenterUI(second, 0x30);
    // The size is taken after the push, so the check holds however many entries the replace and
    // pop above have left.
    const size_t before = mainLayer->getUIStack().size();
    app->closeTopmostUI();
    EXPECT_EQ(before - 1, mainLayer->getUIStack().size());
}

TEST_F(MainSceneHooksTest, LeavingABattleReachesTheLayersDialogs) {
    MainSceneHooks& shared = MainSceneHooks::shared();
    shared.openBattleFailLayer(mainLayer);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    // The cast brings the dialog to the node type the stack stores, so the two pointers compare as
    // the same type.
    EXPECT_EQ(static_cast<cocos2d::CCNode*>(mainLayer->getBattleFailLayer()), mainLayer->getUIStack()[0].node);
    // With no layer given the call does nothing: the stack still holds the one entry from before.
    shared.openBattleFailLayer(nullptr);
    EXPECT_EQ(1u, mainLayer->getUIStack().size());
    // A scene that is not the town has no map, mark or command to give.
    EXPECT_TRUE(shared.getMainSceneMapName(mainScene).IsEmpty());
    EXPECT_TRUE(shared.getReopenCommand(mainScene).IsEmpty());
    // These three calls return nothing to compare. The test only requires that they come back when
    // given a scene without a town, or no scene at all.
    shared.clearMainSceneMap(mainScene);
    shared.setMainSceneBattleMark(mainScene, true);
    shared.setMainScenePurgeOnEnter(nullptr, true);
}

TEST_F(MainSceneHooksTest, ThePlayerOnShowAndTheActivityAnswerAreTheLayers) {
    Tessarine::AppSceneHooks* installed = AppDelegate::getSceneHooks();
    mainLayer->getShownPlayer().hero = MakeHero(30, "Other");
    // Addresses are compared, so the hook must give out the layer's own player record and not a
    // copy of it.
    EXPECT_EQ(&mainLayer->getShownPlayer(), installed->getShownPlayer(mainLayer));
    EXPECT_EQ(mainLayer->getShownPlayer().hero, installed->getShownPlayerHero(mainLayer));
    // The expected value is asked of the layer itself and turned into 1 or 0. The hook is thus
    // held to the layer's answer, whatever the rule for these levels is.
    for (int level : {1, 10, 30}) {
        const int expected = mainLayer->testisOpenActivityEffect(static_cast<unsigned int>(level)) ? 1 : 0;
        EXPECT_EQ(expected, installed->testisOpenActivityEffect(mainLayer, level)) << level;
    }
}

TEST_F(MainSceneHooksTest, AClosedFunctionsNoticeToastsItsOpenRule) {
    // Function 8 (the forge) opens at level 30; the hero is level 1.
    setRule(8, 0, 0, 30);
    ASSERT_NO_FATAL_FAILURE(Enter());
    Tessarine::QMTipinfoEntry entry;
    entry.id = 3;
    // The executor returns true although the function is closed: the tap counts as handled, by a
    // toast and without opening a dialog.
    EXPECT_TRUE(Tessarine::TipExecutor_ShowForgeEquipment(hero.get(), &entry, kdx_singlebyte::XString()));
    const kdx_singlebyte::XString rule =
        hero->GetFuncOpenRuleTip(static_cast<Tessarine::OpenMainBtnClassify>(8));
    EXPECT_EQ(std::string(rule.c_str()), test_support::TakeToast());
    EXPECT_TRUE(mainLayer->getUIStack().empty());
}

TEST_F(MainSceneHooksTest, ThePackDialogGoesOnTheMainGameLayer) {
    // This first call comes before Enter(), while the application has no main scene yet, so the
    // dialog falls back to the running scene. The same call after Enter() must pick the layer as
    // parent.
    Tessarine::DownloadAssembleLayer* onScene = app->createDownloadAssembleLayer();
    ASSERT_NE(nullptr, onScene);
    EXPECT_EQ(scene, onScene->getParent()) << "without a main game layer: the running scene";
    ASSERT_NO_FATAL_FAILURE(Enter());
    Tessarine::DownloadAssembleLayer* onLayer = app->createDownloadAssembleLayer();
    ASSERT_NE(nullptr, onLayer);
    EXPECT_EQ(mainLayer, onLayer->getParent());
}

}  // namespace mainscenehooks_test

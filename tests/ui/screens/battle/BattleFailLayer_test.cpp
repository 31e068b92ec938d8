// The battle-fail dialog on the application's own main game layer: kept and
// hidden until pushed, full screen on the UI stack with the opening sound,
// and its one button, which closes it (kept for the next time) and writes
// the operation log.

#include "ui/screens/battle/BattleFailLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "support/GameTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/main/MainSceneHooks.h"

namespace battlefaillayer_test {

using main_layer_test_support::MainLayerFixture;
using Tessarine::BattleFailLayer;
typedef std::vector<unsigned char> Bytes;

// The shell's hooks with a main scene that holds a bare main game layer.
class SceneHooks : public Tessarine::MainSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override { return mainScene; }
    cocos2d::CCScene* mainScene = nullptr;
};

class BattleFailLayerTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        mainScene = cocos2d::CCScene::create();
        mainLayer = Tessarine::CMainGameLayer::create();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        // Kept the way the main game layer keeps its dialogs.
        dialog = mainLayer->getCachedLayer<BattleFailLayer>(slot, BattleFailLayer::kLayoutPath, false);
        ASSERT_NE(nullptr, dialog);
        app->sounds.clear();
        takeFrames();
    }

    void TearDown() override {
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        MainLayerFixture::TearDown();
    }

    std::vector<Bytes> takeFrames() {
        std::vector<Bytes> frames = app->getGameClient().GetCapturedFrames();
        app->getGameClient().ClearCapturedFrames();
        return frames;
    }
    bool onStack() const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == dialog) return true;
        return false;
    }
    // The first menu item below node, depth first.
    static cocos2d::CCMenuItem* firstButton(cocos2d::CCNode* node) {
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node)) return item;
        cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            if (cocos2d::CCMenuItem* item = firstButton(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i))))
                return item;
        }
        return nullptr;
    }
    static Bytes LogFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt packet(240);
        packet.n1 = a;
        packet.n2 = b;
        packet.n3 = c;
        return test_support::PacketFrame(packet);
    }

    SceneHooks hooks;
    cocos2d::CCScene* mainScene = nullptr;
    Tessarine::CMainGameLayer* mainLayer = nullptr;
    // The main layer's cache slots, which it holds until it goes.
    cocos2d::CCNode* slot = nullptr;
    cocos2d::CCNode* fixtureSlot = nullptr;
    BattleFailLayer* dialog = nullptr;
};

TEST_F(BattleFailLayerTest, AnswersOnlyItsButton) {
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnCallback"));
    for (const char* other : {"btnClose", "btnQuestion", "", "btnCallbackX"})
        EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc(other)) << other;
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc(nullptr));
}

TEST_F(BattleFailLayerTest, ButtonClosesTheDialogAndWritesTheLog) {
    EXPECT_FALSE(dialog->isVisible());
    mainLayer->pushUI(dialog, 0, true);
    frame(0.0f);
    ASSERT_TRUE(onStack());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(1u, app->sounds.size()) << "the opening sound";

    cocos2d::CCMenuItem* button = firstButton(dialog);
    ASSERT_NE(nullptr, button);
    button->activate();
    run(1.0f);

    EXPECT_FALSE(onStack());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(mainLayer, dialog->getParent()) << "kept for the next lost battle";
    const std::vector<Bytes> frames = takeFrames();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(LogFrame(6, 1, 0), frames[0]);

    // Shown again after the next lost battle, the same dialog.
    mainLayer->pushUI(dialog, 0, true);
    frame(0.0f);
    EXPECT_TRUE(onStack());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BattleFailLayerTest, TheFixtureLayoutsButtonIsBound) {
    const std::string path = std::string(TEST_FIXTURES_DIR) + "/ui/config/battle/ui_config_battle_fail.xml";
    BattleFailLayer* other = mainLayer->getCachedLayer<BattleFailLayer>(fixtureSlot, path.c_str(), false);
    ASSERT_NE(nullptr, other);
    mainLayer->pushUI(other, 0, true);
    cocos2d::CCMenuItem* button = firstButton(other);
    ASSERT_NE(nullptr, button);
    button->activate();
    run(1.0f);
    // The helper takes its place, on its first topic.
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    Tessarine::HelperLayer* helper = dynamic_cast<Tessarine::HelperLayer*>(mainLayer->getUIStack().back().node);
    ASSERT_NE(nullptr, helper);
    EXPECT_EQ(BattleFailLayer::kHelperPage, helper->getChoose());
    EXPECT_EQ(std::vector<Bytes>{LogFrame(6, 1, 0)}, takeFrames());
}

}  // namespace battlefaillayer_test

// The main screen's seven-day login parts: the button's state from the
// hero's seven-day subject and level, and the dialog opened once a run, on a
// level-up or on entering the town, when today's gift waits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "map/SceneWithRole.h"
#include "net/packets/ScenePackets.h"
#include "subject/QMLoginSevenDay.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace sevenloginbutton_test {

using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using Tessarine::CMainGameLayer;
using Tessarine::MainGameScene;
using Tessarine::QMLoginSevenDay;

const int kSevenLoginFunc = 36;

// The layer's seven-day dialog as a node.
struct DialogPeek : CMainGameLayer {
    static cocos2d::CCNode* of(CMainGameLayer* layer) { return layer->*(&DialogPeek::m_pLoginSevenDayActivityLayer); }
};

// A hero of level 10 with a seven-day subject on day 0; function 36 opens at
// level 10.
class SevenLoginTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        MainGameScene::s_bSevenLoginShown = false;
        closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
        setRule(kSevenLoginFunc, 0, 0, 10);
        setLevel(10);
        sevenDay = stl::shared_ptr<QMLoginSevenDay>::make();
        ASSERT_TRUE(hero->AddSubject(sevenDay));
        hero->loginSevenDay = sevenDay;
    }
    void TearDown() override {
        if (main) {
            if (main->getWorldScene()) main->getWorldScene()->DeleteAllUnit();
            if (!main->isRunning()) main->cleanup();
            main->release();
        }
        main = nullptr;
        MainGameScene::s_bSevenLoginShown = false;
        sevenDay.reset();
        MainLayerFixture::TearDown();
    }

    Tessarine::CMenuTTFLabel* button() {
        return dynamic_cast<Tessarine::CMenuTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagSevenLoginButton));
    }
    // How often the seven-day dialog sits on the layer's stack (never while
    // its class is not built).
    static size_t stacked(CMainGameLayer* on) {
        on->getLoginSevenDayActivityLayer();
        cocos2d::CCNode* dialog = DialogPeek::of(on);
        size_t count = 0;
        for (const auto& entry : on->getUIStack())
            if (dialog && entry.node == dialog) ++count;
        return count;
    }
    static size_t expectedStacked(CMainGameLayer* on) { return on->getLoginSevenDayActivityLayer() ? 1 : 0; }

    // The town scene entered by the director.
    void enterTown() {
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        main = MainGameScene::create(packet);
        ASSERT_NE(nullptr, main);
        main->retain();
        director->replaceScene(main);
        frame(0.0f);
        frame(0.0f);
        ASSERT_TRUE(main->isRunning());
    }
    void leaveTown() {
        director->replaceScene(cocos2d::CCScene::create());
        frame(0.0f);
        frame(0.0f);
        if (main->getWorldScene()) main->getWorldScene()->DeleteAllUnit();
        main->release();
        main = nullptr;
    }

    stl::shared_ptr<QMLoginSevenDay> sevenDay;
    MainGameScene* main = nullptr;
};

TEST_F(SevenLoginTest, TheButtonIsEnabledOnlyOnDayZeroFromTheOpenLevel) {
    sevenDay->m_CurDay = 3;
    ASSERT_NE(nullptr, buildLayer(MainFixture("funcbtns_main.xml")));
    ASSERT_NE(nullptr, button());
    EXPECT_FALSE(button()->isEnabled()) << "set when the layer is made";

    struct Case {
        const char* what;
        int level;
        uint32_t day;
        size_t rules;  // rows of the function-open table; the last opens at 10
        bool enabled;
    };
    const Case cases[] = {
        {"day 0 at the open level", 10, 0, 48, true},
        {"below the open level", 9, 0, 48, false},
        {"day 1", 20, 1, 48, false},
        {"over", 20, 7, 48, false},
        {"rule beyond the table: the last record", 10, 0, 30, true},
        {"rule beyond the table, below its level", 9, 0, 30, false},
        {"no records", 99, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tessarine::MainBtnOpenRuleAtt>& rules = Tessarine::theAtt.mainBtnOpenRules;
        rules.assign(c.rules, Tessarine::MainBtnOpenRuleAtt());
        if (c.rules) rules.back().requireLevel = 10;
        if (c.rules > kSevenLoginFunc) rules[kSevenLoginFunc].requireLevel = 10;
        setLevel(c.level);
        sevenDay->m_CurDay = c.day;
        button()->setEnabled(!c.enabled);
        layer->updateSevenLoginBtn();
        EXPECT_EQ(c.enabled, button()->isEnabled());
    }
    // hideSevenLogin, also reached through the scene hooks, disables it whatever the state.
    layer->hideSevenLogin();
    EXPECT_FALSE(button()->isEnabled());
    button()->setEnabled(true);
    Tessarine::MainSceneHooks::shared().hideSevenLogin(nullptr);
    EXPECT_TRUE(button()->isEnabled());
    Tessarine::MainSceneHooks::shared().hideSevenLogin(layer);
    EXPECT_FALSE(button()->isEnabled());
}

// Every half second the button follows the day and the level; while open it
// rests 20-39 s, then asks for attention (8005 and 8006 over 8004) for 20 s.
TEST_F(SevenLoginTest, TheOpenButtonAsksForAttentionInCycles) {
    ASSERT_NE(nullptr, buildLayer(MainFixture("funcbtns_main.xml")));
    cocos2d::CCNode* resting = Tessarine::NodeUtil::getDeepChildByTag(button(), 8004);
    cocos2d::CCNode* attention = Tessarine::NodeUtil::getDeepChildByTag(button(), 8005);
    cocos2d::CCNode* mark = Tessarine::NodeUtil::getDeepChildByTag(button(), 8006);
    ASSERT_TRUE(resting && attention && mark);

    // Shut on a later day: disabled, never calling.
    sevenDay->m_CurDay = 1;
    button()->setEnabled(true);
    for (int tick = 0; tick < 120; ++tick) layer->updateOnlineAwardChanged(0.5f);
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_FALSE(attention->isVisible());

    // Open: within one rest and one call the attention comes and goes, and a
    // whole call lasts 20 s.
    sevenDay->m_CurDay = 0;
    int started = -1;
    int ended = -1;
    int firstFull = -1;
    for (int tick = 0; tick < 400 && firstFull < 0; ++tick) {
        const bool was = attention->isVisible();
        layer->updateOnlineAwardChanged(0.5f);
        EXPECT_TRUE(button()->isEnabled());
        EXPECT_NE(attention->isVisible(), resting->isVisible());
        if (!was && attention->isVisible()) {
            started = tick;
            EXPECT_TRUE(mark->isVisible());
        }
        if (was && !attention->isVisible()) {
            EXPECT_FALSE(mark->isVisible());
            if (started >= 0) firstFull = tick - started;
            ended = tick;
        }
    }
    ASSERT_GE(ended, 0) << "the call ends";
    ASSERT_GE(firstFull, 0) << "a whole call was seen";
    EXPECT_NEAR(40, firstFull, 1) << "ticks of half a second";
}

TEST_F(SevenLoginTest, ALevelUpOpensTheDialogOnceARunWhenTheGiftWaits) {
    ASSERT_NE(nullptr, buildLayer(MainFixture("funcbtns_main.xml")));
    // Another unit's level, or no gift waiting: nothing.
    layer->OnSingleValueChanged(Tessarine::SVC_Level, 10, 1);
    EXPECT_FALSE(MainGameScene::s_bSevenLoginShown);
    sevenDay->m_GetFlg = 0x01;
    layer->OnSingleValueChanged(Tessarine::SVC_Level, 10, 0);
    EXPECT_FALSE(MainGameScene::s_bSevenLoginShown);
    EXPECT_EQ(0u, stacked(layer));

    sevenDay->m_GetFlg = 0;
    layer->OnSingleValueChanged(Tessarine::SVC_Level, 10, 0);
    EXPECT_TRUE(MainGameScene::s_bSevenLoginShown);
    EXPECT_EQ(expectedStacked(layer), stacked(layer));
}

TEST_F(SevenLoginTest, AnOpenedDialogIsNotOpenedAgainByALevelUp) {
    ASSERT_NE(nullptr, buildLayer(MainFixture("funcbtns_main.xml")));
    MainGameScene::s_bSevenLoginShown = true;
    layer->OnSingleValueChanged(Tessarine::SVC_Level, 10, 0);
    EXPECT_EQ(0u, stacked(layer));
}

TEST_F(SevenLoginTest, EnteringTheTownOpensTheDialogOnceARun) {
    sevenDay->m_CurDay = 7;
    ASSERT_NO_FATAL_FAILURE(enterTown());
    EXPECT_FALSE(MainGameScene::s_bSevenLoginShown) << "the event is over";
    ASSERT_NO_FATAL_FAILURE(leaveTown());

    sevenDay->m_CurDay = 2;
    ASSERT_NO_FATAL_FAILURE(enterTown());
    EXPECT_TRUE(MainGameScene::s_bSevenLoginShown);
    EXPECT_EQ(expectedStacked(main->getMainGameLayer()), stacked(main->getMainGameLayer()));
    ASSERT_NO_FATAL_FAILURE(leaveTown());

    // The next town entry of the run leaves it shut.
    ASSERT_NO_FATAL_FAILURE(enterTown());
    EXPECT_EQ(0u, stacked(main->getMainGameLayer()));
}

}  // namespace sevenloginbutton_test

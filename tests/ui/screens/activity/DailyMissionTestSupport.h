#pragma once
// Shared by the daily mission screen tests: a main game layer of the test's
// own (its two home-town panels visible) entered as the application's, a
// level-1 lead hero holding the "MissionDaily" and "GlobalBoss" subjects, the
// daily handlers, and daily tables of the test's own (put back afterwards):
//   type 1 "农务" (copper): goals (1, 3) (2, 1) (5, 2) (6, 4)
//   type 2 "空闲" (food coupons): no goal at all
//   type 3 "越界" (award kind 9): goals (7, 2) (30, 1)
// and the award row of bracket 0 paying 11..16 by kind. A stamina price of
// 20 gold with a VIP row of five purchases lets the stamina prompt ask.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetDispatch.h"
#include "net/NetFrame.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/MissionAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace daily_mission_test_support {

inline std::string TypeTable() {
    return "<Table>"
           "<item ID=\"1\" Guid=\"D1000001-0000-0000-0000-000000000001\" Describe=\"农务\" Award=\"3\">"
           "<A ActionType=\"1\" Describe=\"收获3次\" Num=\"3\"/>"
           "<A ActionType=\"2\" Describe=\"浇水1次\" Num=\"1\"/>"
           "<A ActionType=\"5\" Describe=\"烹饪2次\" Num=\"2\"/>"
           "<A ActionType=\"6\" Describe=\"探墓4次\" Num=\"4\"/>"
           "</item>"
           "<item ID=\"2\" Guid=\"D1000002-0000-0000-0000-000000000002\" Describe=\"空闲\" Award=\"0\"/>"
           "<item ID=\"3\" Guid=\"D1000003-0000-0000-0000-000000000003\" Describe=\"越界\" Award=\"9\">"
           "<A ActionType=\"7\" Describe=\"竞技2次\" Num=\"2\"/>"
           "<A ActionType=\"30\" Describe=\"无此计数\" Num=\"1\"/>"
           "</item>"
           "</Table>";
}

inline std::string AwardTable() {
    return "<Table><item ID=\"0\" Guid=\"D2000000-0000-0000-0000-000000000000\" "
           "Award=\"11;12;13;14;15;16\"/></Table>";
}

// The main game layer with the two home-town panels the main layout gives it.
class PanelledMainLayer : public Tessarine::CMainGameLayer {
public:
    static PanelledMainLayer* make() {
        PanelledMainLayer* layer = new PanelledMainLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        layer->socialPanel = cocos2d::CCNode::create();
        layer->activityPanel = cocos2d::CCNode::create();
        layer->addChild(layer->socialPanel);
        layer->addChild(layer->activityPanel);
        return layer;
    }
    bool panelsShown() const { return socialPanel->isVisible() || activityPanel->isVisible(); }
    void showPanels() {
        socialPanel->setVisible(true);
        activityPanel->setVisible(true);
    }
};

class DailyMissionFixture : public main_layer_test_support::MainLayerFixture {
protected:
    typedef Tessarine::DailyMissionLayer Screen;
    typedef Tessarine::DailyMissionLayer::DailyMissionTypeLable TypeRow;
    typedef Tessarine::DailyMissionLayer::DailyMissionGotoLable GoalRow;

    void SetUp() override {
        MainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        types.reset(new table_test_support::StoreTableSwap<Tessarine::MissionDailyAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionDailyAttribute>(
                "db/MissionDailyAttribute.xml"),
            TypeTable()));
        awards.reset(new table_test_support::StoreTableSwap<Tessarine::MissionDailyAwardAttribute>(
            Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionDailyAwardAttribute>(
                "db/MissionDailyAwardAttribute.xml"),
            AwardTable()));
        savedVips = store.vipCapabilities;
        savedPrices = store.buyStamina;
        store.vipCapabilities.assign(1, Tessarine::VipCapability());
        store.vipCapabilities[0].buyStaminaCount = 5;
        store.buyStamina = {20};
        Tessarine::RegisterMissionDailyPacketHandlers();

        mainScene = cocos2d::CCScene::create();
        if (offscreen())
            mainScene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 70, 60, 255), 1280, 720));
        mainLayer = PanelledMainLayer::make();
        ASSERT_NE(nullptr, mainLayer);
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());

        daily = stl::shared_ptr<Tessarine::QMMissionDailySubject>::make();
        ASSERT_TRUE(hero->AddSubject(daily));
        boss = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        ASSERT_TRUE(hero->AddSubject(boss));
        takeFrames();
    }
    void TearDown() override {
        screen = nullptr;
        for (unsigned short id = 241; id <= 243; ++id)
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        MainLayerFixture::TearDown();
        daily.reset();
        boss.reset();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.vipCapabilities = savedVips;
        store.buyStamina = savedPrices;
        awards.reset();
        types.reset();
    }

    // The screen the main game layer keeps, shown; what its showing sent is
    // left for the test.
    Screen* open() {
        screen = mainLayer->getDailyMissionLayer();
        if (screen) screen->setVisible(true);
        return screen;
    }

    // The server's answers through the real receive dispatch.
    void counters(const std::vector<int>& values) {
        Tessarine::NetPacket_MissionDaily_FlushAll packet(241);
        packet.values = values;
        test_support::ReceiveGamePacket(*app, packet);
    }
    void claimed(const std::vector<int>& ids) {
        Tessarine::NetPacket_MissionDaily_Award packet(243);
        packet.awardIds = ids;
        test_support::ReceiveGamePacket(*app, packet);
    }
    // Counters 1, 2, 5, 6 (type 1's goals) set, the others 0.
    void farmCounters(int c1, int c2, int c5, int c6) {
        std::vector<int> values(Tessarine::QMMissionDailySubject::kCounterCount, 0);
        values[1] = c1;
        values[2] = c2;
        values[5] = c5;
        values[6] = c6;
        counters(values);
    }

    static std::string buttonText(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItemLabel* item =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        cocos2d::CCLabelTTF* label = item ? dynamic_cast<cocos2d::CCLabelTTF*>(item->getLabel()) : nullptr;
        return label && label->getString() ? label->getString() : "<none>";
    }
    static bool buttonEnabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* item =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        return item && item->isEnabled();
    }
    // Type row i's text.
    std::string typeText(unsigned int i) { return buttonText(screen->getTypeRow(i), TypeRow::kTextTag); }
    // Goal row i as "text|progress|button|enabled".
    std::string goal(unsigned int i) {
        GoalRow* row = screen->getGoalRow(i);
        if (!row) return "<no row>";
        return text(row, GoalRow::kTextTag) + "|" + text(row, GoalRow::kProgressTag) + "|" +
               buttonText(row, GoalRow::kButtonTag) + "|" +
               (buttonEnabled(row, GoalRow::kButtonTag) ? "on" : "off");
    }
    // The claim state: button 103 and which of the marks 106, 107, 108 show.
    std::string claimState() {
        std::string state = buttonEnabled(screen, Screen::kClaimButtonTag) ? "on" : "off";
        for (int tag : {Screen::kReadyMarkTag, Screen::kClaimedMarkTag, Screen::kUnfinishedMarkTag})
            if (shown(screen, tag)) state += " " + std::to_string(tag);
        return state;
    }

    // The frames sent since the last call, whole.
    std::vector<std::vector<unsigned char>> sent() { return takeFrames(); }
    static std::vector<unsigned char> frameOf(Tessarine::NetPacket& packet) {
        return test_support::PacketFrame(packet);
    }

    PanelledMainLayer* mainLayer = nullptr;
    cocos2d::CCScene* mainScene = nullptr;
    main_layer_test_support::PresetMainSceneHooks hooks;
    stl::shared_ptr<Tessarine::QMMissionDailySubject> daily;
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionDailyAttribute>> types;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::MissionDailyAwardAttribute>> awards;
    std::vector<Tessarine::VipCapability> savedVips;
    std::vector<int> savedPrices;
    Screen* screen = nullptr;
};

}  // namespace daily_mission_test_support

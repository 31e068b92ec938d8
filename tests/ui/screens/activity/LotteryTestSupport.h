#pragma once
// Shared by the lottery screen tests: the application's own main game layer
// (with the main scene's function layer beside it) and a lead hero holding
// both lottery subjects, 10000 gold and 100000 coins; tables of the test's
// own (put back afterwards): items 1-9, where item k is in item set k (item 3
// also in set 8, item 9 in none), both wheels' row k showing set k, six
// exchange offers (offer k: item k for 100 * k points); the draw prices
// (luxury 280 / 2520 gold, normal 5000 / 45000 coins) and a VIP table
// allowing 5, 12 and 20 normal draws a day; the lottery screen built from
// the bundle on the main game layer.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetFrame.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMLotteryDrawSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/LotteryPacketHandlers.h"
#include "ui/screens/activity/LotteryWheelLayer.h"
#include "ui/screens/activity/RedeemItemLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace lottery_test_support {

inline std::string GuidText(unsigned int prefix, unsigned int n) {
    char text[64];
    std::snprintf(text, sizeof text, "%04X%04X-0000-0000-0000-%012X", prefix, n, n);
    return text;
}

inline std::string ItemTable() {
    const char* const names[] = {"青铜剑", "回春丹", "红宝石", "精铁", "护符碎片", "灵宠蛋", "布甲", "玉佩", "改名卡"};
    std::string t = "<Table>";
    for (unsigned int k = 1; k <= 9; ++k)
        t += "<item ID=\"" + std::to_string(k) + "\" Guid=\"" + GuidText(0x1A00, k) + "\" Name=\"" + names[k - 1] +
             "\" Wallet=\"1\" IconPath=\"ui/image/icon/item/ruby.png\"/>";
    return t + "</Table>";
}

inline std::string ItemSetTable() {
    std::string t = "<Table>";
    for (unsigned int k = 1; k <= 8; ++k) {
        t += "<item ID=\"" + std::to_string(k) + "\" Guid=\"" + GuidText(0x2D00, k) + "\" Name=\"奖池" +
             std::to_string(k) + "\" Quality=\"2\">";
        t += "<item GuidItem=\"" + GuidText(0x1A00, k) + "\" ItemCount=\"1\" DropRate=\"500\"/>";
        if (k == 8) t += "<item GuidItem=\"" + GuidText(0x1A00, 3) + "\" ItemCount=\"1\" DropRate=\"1000\"/>";
        t += "</item>";
    }
    return t + "</Table>";
}

inline std::string WheelTable(unsigned int prefix) {
    std::string t = "<Table>";
    for (unsigned int k = 1; k <= 8; ++k)
        t += "<item ID=\"" + std::to_string(k) + "\" Guid=\"" + GuidText(prefix, k) + "\" Name=\"格" +
             std::to_string(k) + "\" Droprate=\"10\" Item=\"" + GuidText(0x2D00, k) + "\"/>";
    return t + "</Table>";
}

inline std::string RedeemTable() {
    std::string t = "<Table>";
    for (unsigned int k = 1; k <= 6; ++k)
        t += "<item ID=\"" + std::to_string(k) + "\" Guid=\"" + GuidText(0x3E30, k) + "\" Name=\"兑换" +
             std::to_string(k) + "\" Integral=\"" + std::to_string(100 * k) + "\" Item=\"" + GuidText(0x1A00, k) +
             "\"/>";
    return t + "</Table>";
}

typedef std::vector<std::pair<unsigned int, unsigned int>> Items;

inline Tessarine::NetPacket_AwardItemsShowTip AwardPacket(int where, const Items& items) {
    Tessarine::NetPacket_AwardItemsShowTip packet(79);
    packet.showWhere = where;
    for (const auto& item : items) {
        Tessarine::AwardItemNetDefine entry;
        entry.itemId = item.first;
        entry.count = item.second;
        packet.items.push_back(entry);
    }
    return packet;
}

inline Tessarine::NetPacket_ShootSunRecords RecordsPacket(unsigned short id,
                                                          const std::vector<std::pair<std::string, unsigned>>& rows) {
    Tessarine::NetPacket_ShootSunRecords packet(id);
    for (const auto& row : rows) {
        Tessarine::NetPacket_ShootSunRecords::Record record;
        record.playerName = row.first.c_str();
        record.itemId = row.second;
        packet.records.push_back(record);
    }
    return packet;
}

inline Tessarine::NetPacket_IntString WinPacket(unsigned short id, unsigned int item, const char* player) {
    Tessarine::NetPacket_IntString packet(id);
    packet.n1 = static_cast<int>(item);
    packet.str1 = player;
    return packet;
}

class LotteryFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef Tessarine::CLotteryDrawLayer Screen;
    typedef Tessarine::CLuxuryLotteryDrawLayer Wheel;
    typedef Tessarine::CNormalLotteryDrawLayer NormalWheel;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(store.m_ItemAttribute,
                                                                                     ItemTable()));
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(store.m_ItemSetAttribute,
                                                                                       ItemSetTable()));
        luxuryRows.reset(new table_test_support::StoreTableSwap<Tessarine::ShootDayItemAttribute>(
            store.m_ShootDayItemAttribute, WheelTable(0x3E20)));
        normalRows.reset(new table_test_support::StoreTableSwap<Tessarine::LotteryDrawItemAttribute>(
            store.m_LotteryDrawItemAttribute, WheelTable(0x3E10)));
        offers.reset(new table_test_support::StoreTableSwap<Tessarine::RedeemItemAttribute>(
            store.m_RedeemItemAttribute, RedeemTable()));
        savedLuxuryCost = store.luxuryLotteryDrawCost;
        savedNormalCost = store.normalLotteryDrawCost;
        savedVips = store.vipCapabilities;
        store.luxuryLotteryDrawCost = {280, 2520};
        store.normalLotteryDrawCost = {-5000, -45000};
        store.vipCapabilities.assign(3, Tessarine::VipCapability());
        const int daily[] = {5, 12, 20};
        for (size_t i = 0; i < 3; ++i) store.vipCapabilities[i].normalLotteryCount = daily[i];

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        funcLayer = Tessarine::CMainGameFuncLayer::create();
        ASSERT_NE(nullptr, funcLayer);
        mainScene->addChild(funcLayer, 10);
        luxury = stl::shared_ptr<Tessarine::QMShootSunSubject>::make();
        ASSERT_TRUE(hero->AddSubject(luxury));
        hero->shootSunSubject = luxury;
        normal = stl::shared_ptr<Tessarine::QMLotteryDrawSubject>::make();
        ASSERT_TRUE(hero->AddSubject(normal));
        hero->lotteryDrawSubject = normal;
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 10000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        takeFrames();
    }
    void TearDown() override {
        // The main layer owns the screen it built.
        screen = nullptr;
        if (hero) {
            hero->shootSunSubject.reset();
            hero->lotteryDrawSubject.reset();
        }
        OwnMainLayerFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.luxuryLotteryDrawCost = savedLuxuryCost;
        store.normalLotteryDrawCost = savedNormalCost;
        store.vipCapabilities = savedVips;
        offers.reset();
        normalRows.reset();
        luxuryRows.reset();
        sets.reset();
        items.reset();
    }

    // The lottery screen the main game layer builds from the bundle, shown; the
    // frames its opening sent are dropped.
    Screen* open() {
        screen = mainLayer->getLotteryDrawLayer();
        if (!screen) return nullptr;
        screen->setVisible(true);
        frame(0.0f);
        takeFrames();
        clearToasts();
        return screen;
    }
    // The luxury wheel shown as the open event's state reply shows it.
    Wheel* openLuxury(unsigned int endsIn = 3600) {
        if (!screen && !open()) return nullptr;
        screen->switchChildLayer(Screen::kLuxuryTag);
        Tessarine::NetPacket_ShootSunInfo info(346);
        info.freeDraws = 0;
        info.activityTime = endsIn;
        info.drawsMade = 0;
        Tessarine::ProcessPacket_ShootSun_Info(nullptr, info);
        frame(0.0f);
        takeFrames();
        return screen->getLuxuryLayer();
    }

    // A draw button (4001 or 4002) of a wheel.
    static cocos2d::CCMenuItem* button(cocos2d::CCNode* wheel, int tag) {
        return dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(wheel, tag));
    }
    static bool enabled(cocos2d::CCNode* wheel, int tag) {
        cocos2d::CCMenuItem* item = button(wheel, tag);
        return item && item->isEnabled();
    }

    // One spin step: the frame that reaches the wheel's current interval.
    void step(Wheel* wheel) { frame(wheel->getInterval() + 0.001f); }
    // The first frame after a schedule only starts its timer.
    void startTimers() { frame(0.0f); }

    // The ids of the frames sent since the last call.
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const std::vector<unsigned char>& f : takeFrames())
            if (f.size() >= Tessarine::c_NetFrameHeaderSize) ids.push_back(Tessarine::NetFrameId(f.data()));
        return ids;
    }
    // How many frames of that id were sent since the last call.
    int sentCount(unsigned short id) {
        int n = 0;
        for (unsigned short sent : sentIds()) n += sent == id ? 1 : 0;
        return n;
    }
    // The number an IconValueCtl shows.
    static std::string costText(cocos2d::CCNode* wheel, int tag) {
        cocos2d::CCNode* icon = wheel ? Tessarine::NodeUtil::getDeepChildByTag(wheel, tag) : nullptr;
        return icon ? text(icon, 1) : "<none>";
    }
    // The newest toast line, or "".
    std::string lastToast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return "";
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString()) return line->getString();
        }
        return "";
    }
    void clearToasts() {
        Tessarine::TipInfoLayer::closeTip();
        run(0.3f);
    }
    // The three ticker lines of a wheel, top first.
    static std::vector<std::string> tickerLines(cocos2d::CCNode* wheel) {
        std::vector<std::string> lines;
        for (int tag = 1001; tag <= 1003; ++tag) lines.push_back(text(wheel, tag));
        return lines;
    }

    // Offscreen: the view with its pictures delivered, saved as a screenshot.
    void snapView(const char* suite, const char* stepName) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(1);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot(suite, stepName));
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ShootDayItemAttribute>> luxuryRows;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::LotteryDrawItemAttribute>> normalRows;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::RedeemItemAttribute>> offers;
    std::vector<int> savedLuxuryCost;
    std::vector<int> savedNormalCost;
    std::vector<Tessarine::VipCapability> savedVips;
    stl::shared_ptr<Tessarine::QMShootSunSubject> luxury;
    stl::shared_ptr<Tessarine::QMLotteryDrawSubject> normal;
    Tessarine::CMainGameFuncLayer* funcLayer = nullptr;
    Screen* screen = nullptr;
};

}  // namespace lottery_test_support

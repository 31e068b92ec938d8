#pragma once
// Shared by the tower screen tests: the application's own main game layer
// with a lead hero holding the tower subject and 10000 gold; a tower of the
// test's own (put back afterwards): 26 floor rows (row 0 the entrance), the
// fixed buff of floor f of kind 4, 5 or 1 by f % 3 (value 10 f), floor 7 of
// kind 2, the random buff of kind 1, 4 or 5 (f to 2 f per mille), box gold
// 10 + f, an award (the lottery tests' item set f / 5) on every fifth floor
// and a picture on the odd floors; one-key price 50; rank rewards 500, 300,
// -5. The tower's packet handlers are registered.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCArray.h"
#include "net/NetDispatch.h"
#include "net/NetFrame.h"
#include "net/packets/ActivityPackets.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/screens/activity/LotteryTestSupport.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "support/GameTestSupport.h"

namespace time_prision_test_support {

inline Tessarine::TimePrisionAtt FloorRow(unsigned int f) {
    Tessarine::TimePrisionAtt row;
    if (f == 0) {
        row.name = "入口";
        row.goldBox = 10;
        return row;
    }
    const int kinds[] = {1, 4, 5};
    row.name = ("第" + std::to_string(f) + "层").c_str();
    row.buffKind = f == 7 ? 2 : kinds[f % 3];
    row.buffValue = static_cast<int>(10 * f);
    row.randomBuffKind = kinds[(f + 1) % 3];
    row.randomBuffMin = static_cast<int>(f);
    row.randomBuffMax = static_cast<int>(2 * f);
    if (f % 5 == 0) row.itemGuid = _String2Guid(lottery_test_support::GuidText(0x2D00, f / 5).c_str());
    if (f % 2 == 1) row.text2 = "ui/image/function/tower/floor_1.png";
    row.goldBox = static_cast<int>(10 + f);
    return row;
}

class TowerFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    typedef Tessarine::CTimePrisionLayer Screen;
    typedef Tessarine::TimePrisionFloorUnit Unit;
    typedef Tessarine::CTimePrisionTopListLayer Ranking;
    static constexpr unsigned int kFloors = 26;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            store.m_ItemAttribute, lottery_test_support::ItemTable()));
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            store.m_ItemSetAttribute, lottery_test_support::ItemSetTable()));
        savedFloors = store.timePrisions;
        savedPrices = store.timePrisionAttack;
        savedRewards = store.timePrisionList;
        store.timePrisions.clear();
        for (unsigned int f = 0; f < kFloors; ++f) store.timePrisions.push_back(FloorRow(f));
        store.timePrisionAttack = {50, 10};
        store.timePrisionList = {500, 300, -5};

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        Tessarine::RegisterTimePrisionPacketHandlers();
        tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
        ASSERT_TRUE(hero->AddSubject(tower));
        hero->timePrisionSubject = tower;
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 10000, false, false, false, false);
        takeFrames();
    }
    void TearDown() override {
        screen = nullptr;
        for (unsigned short id = 357; id <= 362; ++id) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (hero) hero->timePrisionSubject.reset();
        OwnMainLayerFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.timePrisions = savedFloors;
        store.timePrisionAttack = savedPrices;
        store.timePrisionList = savedRewards;
        sets.reset();
        items.reset();
    }

    // The screen as the activity screens open it; the frames so far are dropped.
    Screen* open() {
        mainLayer->openTimePrisionDialog();
        screen = mainLayer->getTimePrisionLayer();
        frame(0.0f);
        takeFrames();
        test_support::TakeToast();
        return screen;
    }
    Unit* unitAt(unsigned int slot) const {
        cocos2d::CCNode* node = screen ? screen->getSlot(slot) : nullptr;
        cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (Unit* unit = dynamic_cast<Unit*>(children->objectAtIndex(i))) return unit;
        return nullptr;
    }
    Tessarine::CMenuTTFLabel* button(cocos2d::CCNode* root, int tag) const {
        return Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(root, tag);
    }
    static cocos2d::ccColor3B colourOf(cocos2d::CCNode* root, int tag) {
        Tessarine::CTTFLabel* label = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(root, tag);
        return label ? label->getColor() : cocos2d::ccc3(1, 2, 3);
    }
    static bool layoutColoured(cocos2d::CCNode* root, int tag) {
        Tessarine::CTTFLabel* label = Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(root, tag);
        if (!label) return false;
        const cocos2d::ccColor3B c = label->getColor();
        return c.r == label->layoutColor.r && c.g == label->layoutColor.g && c.b == label->layoutColor.b;
    }
    // The frames of that id sent since the last call, whole.
    std::vector<std::vector<unsigned char>> sent(unsigned short id) {
        std::vector<std::vector<unsigned char>> of;
        for (const std::vector<unsigned char>& f : takeFrames())
            if (f.size() >= Tessarine::c_NetFrameHeaderSize && Tessarine::NetFrameId(f.data()) == id) of.push_back(f);
        return of;
    }
    static std::vector<unsigned char> logFrame(int a, int b) {
        Tessarine::NetPacket_IntIntInt log(240);
        log.n1 = a;
        log.n2 = b;
        log.n3 = 0;
        return test_support::PacketFrame(log);
    }
    static std::vector<unsigned char> nullFrame(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        return test_support::PacketFrame(packet);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    std::vector<Tessarine::TimePrisionAtt> savedFloors;
    std::vector<int> savedPrices;
    std::vector<int> savedRewards;
    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower;
    Screen* screen = nullptr;
};

}  // namespace time_prision_test_support

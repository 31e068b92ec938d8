#pragma once
// Shared by the goods, wallet and equippable-unit tests: item records built in
// code and put into the store's item table for the length of a test, the
// forge tables (counted as loaded) restored afterwards, a running scene on a stepped clock so
// that refusals show their toast, and a recorder of wallet events.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/GameTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "unit/QMGoods.h"
#include "unit/QMWallet.h"

namespace goods_test_support {

using Tessarine::ItemAttribute;
using Tessarine::QMGoods;
using Tessarine::QMWallet;
using Tessarine::WalletEvent;

inline Tessarine::_AttributeList<ItemAttribute>& StoreItems() {
    return Tessarine::AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// The GUID the helper gives the record with this id.
inline _GUID GuidOfId(uint32_t id) {
    _GUID g = {};
    g.Data1 = 0x5A000000u | id;
    g.Data2 = 0x5A5A;
    g.Data4[7] = 0x42;
    return g;
}

// A GUID no record has.
inline _GUID UnknownGuid() {
    return GuidOfId(0xFFFFF);
}

// Every wallet event as (event, value).
struct EventLog {
    std::vector<std::pair<int, long>> events;

    void Attach(QMWallet& wallet) {
        std::vector<std::pair<int, long>>* into = &events;
        wallet.changeEvent += [into](QMWallet*, WalletEvent event, long value) {
            into->push_back(std::make_pair(static_cast<int>(event), value));
        };
    }
    void Clear() { events.clear(); }
};

inline std::pair<int, long> Ev(int event, long value) {
    return std::make_pair(event, value);
}

// The clock starts far beyond every earlier run, so the toast's 200 ms window
// of an earlier test never swallows a toast of this one.
inline int64_t NextClockStart() {
    static int64_t s_goodsSupportRuns = 0;
    ++s_goodsSupportRuns;
    return 3000000000LL * 1000000LL + s_goodsSupportRuns * 1000000LL * 1000000LL;
}

class GoodsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Tessarine::TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime(NextClockStart());
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        // The store's item table is read once, from the fixture bundle.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        StoreItems();
        savedForge = Tessarine::theAtt.itemForgeBySlot;
        savedMagic = Tessarine::theAtt.magicEquipForgeBySlot;
        // The tests fill the forge tables themselves: they count as loaded.
        savedGlobalLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
    }

    void TearDown() override {
        Tessarine::_AttributeList<ItemAttribute>& table = StoreItems();
        for (const REF<ItemAttribute>& record : added) {
            table.guidMap.erase(record->Guid);
            for (size_t i = 0; i < table.records.size(); ++i) {
                if (table.records[i].get() == record.get()) {
                    table.records.erase(table.records.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        added.clear();
        Tessarine::theAtt.itemForgeBySlot = savedForge;
        Tessarine::theAtt.magicEquipForgeBySlot = savedMagic;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedGlobalLoaded);
        Tessarine::TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useRealTime();
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    // A record with this id (and GuidOfId(id)) in the store's item table
    // until the test ends. Set its fields before the first goods use it.
    ItemAttribute* AddItem(uint32_t id, const char* name = "item") {
        REF<ItemAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = GuidOfId(id);
        record->Name = name;
        record->MaxStackDurable = 1;
        record->Wallet = Tessarine::Wallet_1;
        Tessarine::_AttributeList<ItemAttribute>& table = StoreItems();
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        added.push_back(record);
        return record.get();
    }

    // A stackable backpack item.
    ItemAttribute* AddPotion(uint32_t id, uint32_t maxStack = 20) {
        ItemAttribute* item = AddItem(id, "potion");
        item->StackEnable = true;
        item->MaxStackDurable = maxStack;
        return item;
    }

    // A piece of equipment in a slot at an item level.
    ItemAttribute* AddEquipment(uint32_t id, unsigned slot, unsigned level) {
        ItemAttribute* item = AddItem(id, "equipment");
        item->Slot = static_cast<Tessarine::EquipSlotClassify>(slot);
        item->Level = level;
        return item;
    }

    // A gem of a kind at a level, in the gem bag.
    ItemAttribute* AddGem(uint32_t id, unsigned kind, unsigned level) {
        ItemAttribute* item = AddItem(id, "gem");
        item->Gem = static_cast<Tessarine::GemClassify>(kind);
        item->Level = level;
        item->Wallet = Tessarine::Wallet_4;
        return item;
    }

    // Goods of a record with a stack.
    static stl::shared_ptr<QMGoods> Goods(ItemAttribute* item, int32_t stack = -1) {
        stl::shared_ptr<QMGoods> goods = QMGoods::make(item);
        if (goods && stack >= 0) goods->stack = stack;
        return goods;
    }

    // The newest toast line, then the panel is dropped and the clock moves
    // past the toast's 200 ms window; empty when no toast is shown.
    static std::string TakeToast() { return test_support::TakeToast(); }

    std::vector<REF<ItemAttribute>> added;
    std::unordered_map<uint32_t, std::vector<Tessarine::ItemForgeAttribute>> savedForge;
    std::unordered_map<uint32_t, std::vector<Tessarine::MagicEquipForgeAttribute>> savedMagic;
    bool savedGlobalLoaded = false;
};

// An effector standing in an item's effector slot: it refuses every use and
// counts how often it was asked, so the checks before it can be told apart.
class EffectorSlotStandIn : public Tessarine::ItemEffector {
public:
    REF<Tessarine::ItemEffector> Clone() const override {
        REF<EffectorSlotStandIn> copy;
        copy.CreateInstance(*this);
        return REF<Tessarine::ItemEffector>(copy.get());
    }
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    int TestDoEffector(const Tessarine::QMEquipableUnit*, stl::shared_ptr<QMGoods>) const override {
        ++asked;
        return 0;
    }
    bool DoEffector(Tessarine::QMEquipableUnit*, stl::shared_ptr<QMGoods>) override { return false; }
    kdx_singlebyte::XString GetDescription() override { return desc; }

    mutable int asked = 0;
};

inline EffectorSlotStandIn* GiveEffectorSlot(ItemAttribute* item) {
    EffectorSlotStandIn* standIn = new EffectorSlotStandIn();
    item->m_pEffector = standIn;
    standIn->Release();  // REF took its own reference
    return standIn;
}

}  // namespace goods_test_support

#pragma once
// Shared by the chest opening and reward list tests: the hero screens' main
// game layer and level-20 lead hero, with award items of each kind added to
// the item table of the test (equipment, a taken pill, a pill used on
// arrival, a gift bag, a gem, a plain material), a bag to find awards in,
// and the screens built from the bundle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "net/NetFrame.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace reward_test_support {

// Award items of the test's table.
enum : unsigned int {
    kSword = 40,     // equipment of slot 1, bag wallet 1
    kPill = 41,      // adds copper, taken by hand
    kAutoPill = 42,  // adds copper on arrival
    kGiftBag = 43,   // drops items, opened by hand
    kGem = 44,       // classify 10: never taken from the list
    kStone = 45,     // no effect at all
    kNoItem = 999,   // not in the table
};

inline _GUID RewardGuid(unsigned int id) {
    _GUID g = {};
    g.Data1 = 0x7E000000u | id;
    g.Data2 = 0x7E7E;
    g.Data4[7] = 0x21;
    return g;
}

class RewardFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::ItemAttribute* sword = addItem(kSword, "青锋剑", "ui/image/icon/value_iron.png");
        sword->Slot = static_cast<Tessarine::EquipSlotClassify>(1);
        addValueItem(kPill, "铜钱袋", false);
        addValueItem(kAutoPill, "经验丹", true);
        REF<Tessarine::Item_Drop_Effector> drop;
        drop.CreateInstance();
        drop->AutoUse = false;
        addItem(kGiftBag, "新手礼包", "ui/image/icon/value_petegg.png")->m_pEffector = drop.get();
        Tessarine::ItemAttribute* gem = addValueItem(kGem, "红宝石", false);
        gem->Classify = static_cast<Tessarine::ItemClassify>(10);
        addItem(kStone, "精炼石", "ui/image/icon/value_potential.png");
        bag()->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        takeFrames();
    }

    // A record in the item table of the test (restored after it).
    Tessarine::ItemAttribute* addItem(unsigned int id, const char* name, const char* picture) {
        REF<Tessarine::ItemAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = RewardGuid(id);
        record->Name = name;
        record->IconPath = picture;
        record->Wallet = Tessarine::Wallet_1;
        record->MaxStackDurable = 99;
        record->Quality = static_cast<Tessarine::ItemQualityClassify>(2);
        record->RequireProf = 0xFFFFFFFFu;  // every profession
        Tessarine::_AttributeList<Tessarine::ItemAttribute>& table = Tessarine::theAtt.m_ItemAttribute;
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        table.guidMap.emplace(record->Guid, record);
        return record.get();
    }
    Tessarine::ItemAttribute* addValueItem(unsigned int id, const char* name, bool autoUse) {
        REF<Tessarine::Item_AddValue_Effector> add;
        add.CreateInstance();
        add->Classify = Tessarine::ItemAddValue_Copper;
        add->Value.x = 100;
        add->AutoUse = autoUse;
        Tessarine::ItemAttribute* item = addItem(id, name, "ui/image/icon/value_gold.png");
        item->m_pEffector = add.get();
        return item;
    }
    static const Tessarine::ItemAttribute* record(unsigned int id) {
        return Tessarine::theAtt.m_ItemAttribute.FindAttribute(id);
    }

    stl::shared_ptr<Tessarine::QMWallet> bag() { return hero->GetWallet(Tessarine::Wallet_1); }
    // The awarded goods as the server puts them in the bag.
    void putInBag(unsigned long slot, unsigned int id, int stack = 1) {
        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(id);
        ASSERT_TRUE(goods);
        goods->stack = stack;
        ASSERT_TRUE(bag()->PlaceItem(slot, goods, Tessarine::WalletSynch_Silent));
    }

    // The packet-69 frames sent since the last call, their fields only.
    std::vector<std::vector<unsigned char>> useGoodsFields() {
        std::vector<std::vector<unsigned char>> out;
        for (const std::vector<unsigned char>& frame : takeFrames()) {
            if (frame.size() < Tessarine::c_NetFrameHeaderSize || Tessarine::NetFrameId(frame.data()) != 69) continue;
            out.emplace_back(frame.begin() + Tessarine::c_NetFrameHeaderSize, frame.end());
        }
        return out;
    }

    static std::string text(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }
    static std::string textOf(cocos2d::CCNode* root, int tag) {
        return text(root ? Tessarine::NodeUtil::getDeepChildByTag(root, tag) : nullptr);
    }
};

}  // namespace reward_test_support

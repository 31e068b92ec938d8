/*
 * Builds a known game state around the main layer before each equipment panel test and takes it
 * down afterwards. SetUp swaps the global tables first, because the goods it later makes by id are
 * described there, then enters the main layer and gives the hero a record, worn items and battle
 * values. The helpers put screens, buddies and players on top of that state and note them in the
 * fixture's vectors, so TearDown can remove the screens and then drop the records once the base
 * fixture has finished.
 */
#pragma once
// Shared by the equipment panel tests: the application's own main game layer
// with a lead hero of profession 1 at level 20 (3500 experience, battle
// values that differ per pair, six worn items in an eleven-slot equipment
// wallet), the item, costume and level tables of each test (put back
// afterwards), buddies and other players to bind, and label lookups.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/BattleData.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMWallet.h"

namespace equip_panel_test_support {

// Equipment items 20..25, one per slot, with pictures of the bundle.
inline std::string EquipItemTable() {
    const char* pictures[] = {"ui/image/icon/value_iron.png",   "ui/image/icon/value_gold.png",
                              "ui/image/icon/value_pill.png",   "ui/image/icon/value_copper.png",
                              "ui/image/icon/value_petegg.png", "ui/image/icon/value_potential.png"};
    std::string text = "<Table>";
    for (int k = 0; k < 6; ++k) {
        const int id = 20 + k;
        // The two-digit id completes the GUID text: 1A0000 and 20 make the eight digits 1A000020,
        // and ten zeros and 20 make the last group of twelve. An id of another length would break
        // that shape. Quality runs from 1 to 5 and starts again, so item 25 has quality 1.
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"1A0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"装备" + std::to_string(id) +
                "\" Slot=\"" + std::to_string(k + 1) + "\" Wallet=\"0\" Quality=\"" +
                std::to_string(1 + k % 5) + "\" IconPath=\"" + pictures[k] + "\"/>";
    }
    return text + "</Table>";
}

// The default look and costume 1 of profession 1, and the default look of 2.
inline std::string CostumeTable() {
    return "<Table>"
           "<item ID=\"1\" Guid=\"1F000001-0000-0000-0000-000000000001\" Name=\"布衣\" Profession=\"1\" "
           "FashionClassify=\"0\" ActFile=\"act/fashion1_1.act\"/>"
           "<item ID=\"2\" Guid=\"1F000002-0000-0000-0000-000000000002\" Name=\"赤焰袍\" Profession=\"1\" "
           "FashionClassify=\"1\" VipLevel=\"1\" ActFile=\"act/fashion1_2.act\"/>"
           "<item ID=\"3\" Guid=\"1F000003-0000-0000-0000-000000000003\" Name=\"青布衫\" Profession=\"2\" "
           "FashionClassify=\"0\" ActFile=\"act/fashion2_1.act\"/>"
           "</Table>";
}

class EquipPanelFixture : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, EquipItemTable()));
        costumes.reset(new table_test_support::StoreTableSwap<Tessarine::FashionAttribute>(
            Tessarine::theAtt.m_FashionAttribute, CostumeTable()));
        // heroLevels has no swap object like the two stores above, so it is copied here and
        // assigned back in TearDown.
        savedLevels = Tessarine::theAtt.heroLevels;
        // Level n needs 1000 * (n + 1) experience; level 21 and on need nothing.
        Tessarine::theAtt.heroLevels.assign(22, Tessarine::HeroLevelTable());
        for (int n = 0; n < 22; ++n) Tessarine::theAtt.heroLevels[static_cast<size_t>(n)].level = n;
        // Stops before the last row: level 20, the hero's own, gets 21000, while row 21 keeps the
        // value its constructor gave it.
        for (int n = 0; n < 21; ++n)
            Tessarine::theAtt.heroLevels[static_cast<size_t>(n)].exp = 1000 * (n + 1);
        // A failed ASSERT inside a helper leaves just that helper, so the wrapper is needed to
        // stop SetUp as well.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        app->setBagMode(0);

        // A character record with battle values, as the game gives the hero.
        heroRecord.CreateInstance(Tessarine::_Ctor());
        heroRecord->Name = "Hero";
        heroRecord->ShowName = "云中客";
        heroRecord->Profession = Tessarine::Profession_1;
        heroRecord->Level = 20;
        hero->attribute = heroRecord.get();
        hero->ModifySingleValue(Tessarine::SVC_Exp, 3500, false, false);
        stl::shared_ptr<Tessarine::QMWallet> worn = equipment();
        ASSERT_TRUE(worn);
        worn->ResizeSlot(11, Tessarine::WalletSynch_Silent);
        // Slot 1 gets item 20 and slot 6 gets item 25, the same pairing as the Slot column of
        // EquipItemTable. The wallet is resized first to make room for them.
        for (unsigned slot = 1; slot <= 6; ++slot)
            ASSERT_TRUE(
                worn->PlaceItem(slot, Tessarine::QMGoods::make(19 + slot), Tessarine::WalletSynch_Silent));
        // After the equipment: a change of worn goods re-sums the hero's values.
        for (int classify = 1; classify <= 14; ++classify) heroStats.Pair(classify)->x = 100 * classify;
        // The address of a fixture member, not a copy, so TearDown clears it before the fixture
        // goes away.
        hero->battleData = &heroStats;
    }
    // The order matters: windows and built screens go while the hero and the test's tables are
    // still there, then the base fixture ends, and the tables and records are put back or dropped
    // last.
    void TearDown() override {
        Tessarine::CLeadInfoLayer::Close(nullptr);
        // getChildByTag gives one match at a time, so the loop runs until no box is left on the
        // scene.
        if (cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr)
            while (cocos2d::CCNode* box = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                box->removeFromParentAndCleanup(true);
        for (cocos2d::CCNode* node : built) node->removeFromParentAndCleanup(true);
        built.clear();
        if (hero) hero->battleData = nullptr;
        OwnMainLayerFixture::TearDown();
        Tessarine::theAtt.heroLevels = savedLevels;
        costumes.reset();
        items.reset();
        buddyRecords.clear();
        playerRecords.clear();
    }

    // A screen built from the bundle on the main game layer, removed after the test.
    template <class T>
    T* build(const char* path) {
        T* made = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, mainLayer);
        if (made) built.push_back(made);
        return made;
    }

    stl::shared_ptr<Tessarine::QMWallet> equipment() { return hero->GetWallet(Tessarine::Wallet_0); }

    // A buddy hired by the hero (slot 1 on), named and with its own values.
    stl::shared_ptr<Tessarine::QMBuddyUnit> hireBuddy(const char* name) {
        REF<Tessarine::BuddyAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        // Counted before the push below: the first buddy gets ID 500 and a Guid ending in 8, the
        // second 501 and 9, so the buddies of one test can be told apart.
        record->ID = 500 + static_cast<uint32_t>(buddyRecords.size());
        record->Name = name;
        record->Profession = Tessarine::Profession_2;
        record->Guid = {0x12345678u,
                        0x9ABC,
                        0xDEF0,
                        {1, 2, 3, 4, 5, 6, 7, static_cast<unsigned char>(8 + buddyRecords.size())}};
        buddyRecords.push_back(record);
        stl::shared_ptr<Tessarine::QMBuddyUnit> buddy = stl::shared_ptr<Tessarine::QMBuddyUnit>::make();
        EXPECT_TRUE(buddy->Initialize(hero, record.get()));
        EXPECT_TRUE(hero->Buddy_Add__(buddy, false, false));
        return buddy;
    }

    // Another player: profession 2, level 30, guild "青龙会", VIP 4.
    stl::shared_ptr<Tessarine::QMPlayerUnit> makePlayer(const char* name) {
        REF<Tessarine::HeroAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = name;
        record->Level = 30;
        record->Profession = Tessarine::Profession_2;
        record->Action = "act/hero2.act";
        // These values run from 7 to 98, below the hero's 100 to 1400, so a panel that shows the
        // wrong unit's values is noticed.
        for (int classify = 1; classify <= 14; ++classify) record->BD.Pair(classify)->x = 7 * classify;
        playerRecords.push_back(record);
        stl::shared_ptr<Tessarine::QMPlayerUnit> player = Tessarine::QMPlayerUnit::make();
        EXPECT_TRUE(player->Initialize(9000 + static_cast<unsigned>(playerRecords.size()), record.get()));
        player->attribute->VipLevel = 4;
        player->guildName = "青龙会";
        // The wallet is made by hand with the player as owner, then widened before an item goes
        // in. Item 21 sits in slot 2, as its row in EquipItemTable says.
        player->wallets[Tessarine::Wallet_0] =
            stl::shared_ptr<Tessarine::QMWallet>::make(player.get(), Tessarine::Wallet_0);
        player->wallets[Tessarine::Wallet_0]->ResizeSlot(11, Tessarine::WalletSynch_Silent);
        player->wallets[Tessarine::Wallet_0]->PlaceItem(2, Tessarine::QMGoods::make(21),
                                                        Tessarine::WalletSynch_Silent);
        return player;
    }


    // Held by pointer so that each swap starts in SetUp and ends at a chosen point of TearDown
    // instead of in the fixture's destructor.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::FashionAttribute>> costumes;
    std::vector<Tessarine::HeroLevelTable> savedLevels;
    REF<Tessarine::HeroAttribute> heroRecord;
    Tessarine::BattleData heroStats;
    std::vector<REF<Tessarine::BuddyAttribute>> buddyRecords;
    std::vector<REF<Tessarine::HeroAttribute>> playerRecords;
    // Plain pointers to screens that hang on a parent node. A test that removes a screen itself
    // has to erase it here first, or TearDown would use a dead pointer.
    std::vector<cocos2d::CCNode*> built;
};

}  // namespace equip_panel_test_support

#pragma once
// Shared by the pet screen tests: the equipment panel's main game layer and
// level-20 hero, with pet records of their own (three kinds with models of
// the bundle), pet eggs, the global pet tables (hero share per quality, the
// reset material, star-up ranges, level experience), the reset material in
// the item table, the function rules of the pet tabs, and helpers to add
// pets, make another player's hero with pets, fill the backpack, read the
// toasts and the frames sent.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "net/NetDispatch.h"
#include "net/NetFrame.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemEffector.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/PetPacketHandlers.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace pet_test_support {

// Pet records (index into PetFixture::petRecord) and their ids.
enum : unsigned int {
    kPetWolf = 0,   // "雪狼", act/pet1.act, scale 100
    kPetFox = 1,    // "火狐", act/pet2.act, scale 80
    kPetCrane = 2,  // "仙鹤", act/pet1.act, scale 120
};
inline unsigned int PetRecordId(unsigned int index) { return 71 + index; }
// Egg records 61 and 62.
enum : unsigned int { kEggPlain = 61, kEggRare = 62 };
// Items: the reset material (stacks to 99).
enum : unsigned int { kResetMaterial = 90 };
// The function-open ids of the tabs (attributes, internal dans, star-up).
enum : int { kFuncPet = 3, kFuncInternalDan = 40, kFuncUpStar = 42 };

inline std::string GuidText(unsigned int prefix, unsigned int n) {
    char text[64];
    std::snprintf(text, sizeof text, "%02X0000%02X-0000-0000-0000-0000000000%02X", prefix, n & 0xFF, n & 0xFF);
    return text;
}
inline std::string PetGuid(unsigned int id) { return GuidText(0x1B, id); }
inline std::string EggGuid(unsigned int id) { return GuidText(0x1C, id); }
inline std::string ItemGuid(unsigned int id) { return GuidText(0x1A, id); }

inline std::string PetTable() {
    return "<Table>"
           "<item ID=\"71\" Guid=\"" + PetGuid(71) + "\" Name=\"雪狼\" Action=\"act/pet1.act\" Scale=\"100\"/>"
           "<item ID=\"72\" Guid=\"" + PetGuid(72) + "\" Name=\"火狐\" Action=\"act/pet2.act\" Scale=\"80\"/>"
           "<item ID=\"73\" Guid=\"" + PetGuid(73) + "\" Name=\"仙鹤\" Action=\"act/pet1.act\" Scale=\"120\"/>"
           "</Table>";
}

inline std::string EggTable() {
    return "<Table>"
           "<item ID=\"61\" Guid=\"" + EggGuid(61) + "\" Name=\"普通宠物蛋\" StrengthAptMinValue=\"500\" "
           "StrengthAptMaxValue=\"1000\" IntelligenceAptMinValue=\"400\" IntelligenceAptMaxValue=\"900\" "
           "PhysiqueAptMinValue=\"300\" PhysiqueAptMaxValue=\"800\" SpendValue=\"100\"/>"
           "<item ID=\"62\" Guid=\"" + EggGuid(62) + "\" Name=\"稀有宠物蛋\" StrengthAptMinValue=\"1000\" "
           "StrengthAptMaxValue=\"2000\" IntelligenceAptMinValue=\"900\" IntelligenceAptMaxValue=\"1800\" "
           "PhysiqueAptMinValue=\"800\" PhysiqueAptMaxValue=\"1600\" SpendValue=\"500\"/>"
           "</Table>";
}

inline std::string PetItemTable() {
    return "<Table>"
           "<item ID=\"90\" Guid=\"" + ItemGuid(kResetMaterial) + "\" Name=\"洗髓丹\" Wallet=\"1\" Quality=\"2\" "
           "StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"ui/image/icon/value_pill.png\"/>"
           "</Table>";
}

class PetFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        petTable.reset(new table_test_support::StoreTableSwap<Tessarine::PetAttribute>(
            Tessarine::theAtt.m_PetAttribute, PetTable()));
        eggs.reset(new table_test_support::StoreTableSwap<Tessarine::PetEggAttribute>(
            Tessarine::theAtt.m_PetEggAttribute, EggTable()));
        petItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, PetItemTable()));

        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedPercents = store.petChangePercent;
        savedOptions = store.petOptionConsumes;
        savedUpStars = store.petUpStarTables;
        savedPetLevels = store.petLevels;
        store.petChangePercent = {10, 20, 30, 40};
        store.petOptionConsumes.clear();
        Tessarine::PetOptionConsume reset;
        reset.itemGuid = _String2Guid(ItemGuid(kResetMaterial).c_str());
        reset.count = 2;
        store.petOptionConsumes.push_back(reset);
        // Star-up ranges: row r, pair k = (100 * (r + 1) + 10 * k, ... + 5).
        store.petUpStarTables.assign(2, Tessarine::PetUpStarTable());
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < Tessarine::PetUpStarTable::kPairs; ++k) {
                store.petUpStarTables[static_cast<size_t>(r)].first[k] = 100 * (r + 1) + 10 * k;
                store.petUpStarTables[static_cast<size_t>(r)].second[k] = 100 * (r + 1) + 10 * k + 5;
            }
        // Level n needs 100 * (n + 1) experience, from level 0.
        store.petLevels.assign(40, Tessarine::PetLevelTable());
        for (size_t n = 0; n < store.petLevels.size(); ++n) {
            store.petLevels[n].level = static_cast<int>(n);
            store.petLevels[n].exp = 100 * static_cast<int>(n + 1);
        }

        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        setRule(kFuncPet, 0, 0, 1);
        setRule(kFuncInternalDan, 0, 0, 15);
        setRule(kFuncUpStar, 0, 0, 30);  // closed for the level-20 hero
        takeFrames();
    }
    void TearDown() override {
        // Answers fed through the real dispatch leave no handler behind.
        if (petHandlers)
            for (unsigned short id = 306; id <= 319; ++id) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // Pets point at this fixture's records: they go first.
        for (const stl::shared_ptr<Tessarine::QMHeroUnit>& other : others) other->pets.clear();
        others.clear();
        if (hero) {
            hero->pets.clear();
            hero->carriedPet.reset();
            if (const stl::shared_ptr<Tessarine::QMWallet>& bagWallet = hero->wallets[Tessarine::Wallet_1]) {
                const unsigned long count = bagWallet->get_SlotCount();
                for (unsigned long slot = 0; slot < count; ++slot)
                    bagWallet->SwapItem(static_cast<unsigned>(slot), stl::shared_ptr<Tessarine::QMGoods>(),
                                        Tessarine::WalletSynch_Silent);
            }
        }
        HeroScreenFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.petChangePercent = savedPercents;
        store.petOptionConsumes = savedOptions;
        store.petUpStarTables = savedUpStars;
        store.petLevels = savedPetLevels;
        petItems.reset();
        eggs.reset();
        petTable.reset();
    }

    static const Tessarine::PetAttribute* petRecord(unsigned int index) {
        return Tessarine::theAtt.m_PetAttribute.FindAttribute(PetRecordId(index));
    }

    // A pet of record index (kPetWolf ..) for owner, not yet added.
    stl::shared_ptr<Tessarine::QMPetUnit> makePet(const stl::shared_ptr<Tessarine::QMHeroUnit>& owner,
                                                  unsigned quality, unsigned stars, unsigned level, unsigned exp,
                                                  unsigned carried, unsigned strength, unsigned intelligence,
                                                  unsigned physique, unsigned record = kPetWolf) {
        stl::shared_ptr<Tessarine::QMPetUnit> pet = stl::shared_ptr<Tessarine::QMPetUnit>::make();
        pet->master = owner;
        pet->petAttribute = petRecord(record);
        EXPECT_NE(nullptr, pet->petAttribute) << "pet record " << record;
        pet->quality = quality;
        pet->stars = stars;
        pet->level = level;
        pet->exp = exp;
        pet->carried = carried;
        pet->strengthGrowth = strength;
        pet->intelligenceGrowth = intelligence;
        pet->muscleGrowth = physique;
        pet->eggId = kEggPlain;
        return pet;
    }

    // A pet added to the lead hero (aptitudes in hundredths).
    stl::shared_ptr<Tessarine::QMPetUnit> addPet(unsigned quality, unsigned stars, unsigned level, unsigned exp,
                                                 unsigned carried, unsigned strength, unsigned intelligence,
                                                 unsigned physique, unsigned record = kPetWolf) {
        return addPetTo(hero, quality, stars, level, exp, carried, strength, intelligence, physique, record);
    }
    stl::shared_ptr<Tessarine::QMPetUnit> addPetTo(const stl::shared_ptr<Tessarine::QMHeroUnit>& owner,
                                                   unsigned quality, unsigned stars, unsigned level, unsigned exp,
                                                   unsigned carried, unsigned strength, unsigned intelligence,
                                                   unsigned physique, unsigned record = kPetWolf) {
        stl::shared_ptr<Tessarine::QMPetUnit> pet =
            makePet(owner, quality, stars, level, exp, carried, strength, intelligence, physique, record);
        EXPECT_TRUE(owner->Pet_Add(pet, false));
        return pet;
    }

    // Another player's hero (level 30) with three pets: a carried wolf of
    // quality 2 and two uncarried of qualities 3 and 1.
    stl::shared_ptr<Tessarine::QMHeroUnit> otherPlayerHero() {
        stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(30, "Other");
        others.push_back(other);
        addPetTo(other, 2, 1, 12, 0, 1, 800, 700, 600, kPetWolf);
        addPetTo(other, 3, 2, 20, 50, 0, 900, 900, 900, kPetFox);
        addPetTo(other, 1, 0, 5, 0, 0, 500, 500, 500, kPetCrane);
        return other;
    }

    // Goods in the backpack (wallet 1), silently.
    // The level table as db/csv/pet_level.csv lists it, from level 1: level
    // n needs 80 * n experience, up to the top level 3.
    static void useFileLevels() {
        std::vector<Tessarine::PetLevelTable>& rows = Tessarine::theAtt.petLevels;
        rows.assign(3, Tessarine::PetLevelTable());
        for (size_t n = 0; n < rows.size(); ++n) {
            rows[n].level = static_cast<int>(n + 1);
            rows[n].exp = 80 * static_cast<int>(n + 1);
        }
    }
    void bag(unsigned int slot, unsigned int item, unsigned int count) {
        stl::shared_ptr<Tessarine::QMGoods> made = Tessarine::QMGoods::make(item);
        ASSERT_TRUE(made) << item;
        if (count > 1) made->stack = static_cast<int32_t>(count);
        hero->wallets[Tessarine::Wallet_1]->SwapItem(slot, made, Tessarine::WalletSynch_Silent);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::PetAttribute>> petTable;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::PetEggAttribute>> eggs;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> petItems;
    std::vector<int> savedPercents;
    std::vector<Tessarine::PetOptionConsume> savedOptions;
    std::vector<Tessarine::PetUpStarTable> savedUpStars;
    std::vector<Tessarine::PetLevelTable> savedPetLevels;
    std::vector<stl::shared_ptr<Tessarine::QMHeroUnit>> others;

    // ---- devouring goods ----
    // Items besides the reset material: eggs of quality 1 (Exp 500) and 3
    // (Exp 800), dans of quality 1 (Exp 300) and 3 (Exp 400), and an egg
    // without its effector.
    enum : unsigned int { kEggLow = 91, kEggHigh = 92, kDanLow = 93, kDanHigh = 94, kEggBare = 95 };
    static std::string DevourItem(unsigned id, unsigned classify, unsigned quality, const char* icon,
                                  const std::string& effector) {
        return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + ItemGuid(id) + "\" Name=\"吞噬物" +
               std::to_string(id) + "\" Wallet=\"1\" Classify=\"" + std::to_string(classify) +
               "\" Quality=\"" + std::to_string(quality) + "\" StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"" +
               icon + "\">" + effector + "</item>";
    }
    void useDevourItems() {
        Tessarine::ItemEffector::RegisterEffectors();
        const std::string egg = "ui/image/icon/item/egg.png";
        const std::string dan = "ui/image/icon/item/core.png";
        auto eggExp = [](int exp) {
            return "<Effector ID=\"0xF418F571525D028F\" PetEggClassify=\"1\" Exp=\"" + std::to_string(exp) + "\"/>";
        };
        auto danExp = [](int exp) {
            return "<Effector ID=\"0x18FF4DE6539FBAD6\" Exp=\"" + std::to_string(exp) + "\"/>";
        };
        std::string table = PetItemTable();
        table.erase(table.size() - std::string("</Table>").size());
        table += DevourItem(kEggLow, 10, 1, egg.c_str(), eggExp(500)) +
                 DevourItem(kEggHigh, 10, 3, egg.c_str(), eggExp(800)) +
                 DevourItem(kDanLow, 11, 1, dan.c_str(), danExp(300)) +
                 DevourItem(kDanHigh, 11, 3, dan.c_str(), danExp(400)) + DevourItem(kEggBare, 10, 1, egg.c_str(), "") +
                 "</Table>";
        petItems.reset();
        petItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, table));
    }

    // A frame from the server through the real receive dispatch, with the pet
    // answers' handlers registered.
    void receive(std::vector<unsigned char> bytes) {
        if (!petHandlers) Tessarine::RegisterPetPacketHandlers();
        petHandlers = true;
        app->onReceiveClientData(&app->getGameClient(), bytes.data(), static_cast<long>(bytes.size()));
    }
    bool petHandlers = false;
};

}  // namespace pet_test_support

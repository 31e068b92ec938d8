#pragma once
// Shared by the skill screen tests: the equipment panel's main game layer and
// level-20 hero of profession 1, with a skill table of its own, the hero's
// profession record listing families of every kind, a skill subject, a skill
// book and an upgrade item, the function rules of the skill tabs, and the
// helpers to learn, set keys and slots, fill the backpack, read toasts and
// the frames sent.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "net/NetFrame.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace skill_test_support {

// Skill ids of the table below (GUID of n: G(n)).
enum : unsigned int {
    kNormal = 1,      // active, the normal attack on key 0
    kBlade1 = 10,     // active "烈焰斩" level 1 (mana 15000, CD 1500, damage 1500 per mille)
    kBlade2 = 11,     // level 2: level 20, 100 copper, mana 9999, damage 1800 per mille, damage 40
    kBlade3 = 12,     // level 3: level 30, 200 copper and 5 gold; the last level
    kRoar1 = 20,      // active "战吼" level 1
    kRoar2 = 21,      // level 2: level 15, two upgrade items
    kStorm = 25,      // active, not learned, level 25
    kDash = 26,       // active, not learned, level 10
    kGuard1 = 30,     // passive "铁壁" level 1
    kGuard2 = 33,     // level 2: level 18, 50 copper
    kInsight = 34,    // passive, not learned, level 10 and a skill book
    kZen = 35,        // passive, not learned, level 50
    kAssistA = 40,    // assist (kind 6): mana 10500, damage 300, CD 1500
    kAssistB = 41,    // assist: mana 12000
    kAssistC = 42,    // assist, not learned
    kRage = 50,       // XP "霸王怒"
    kFury = 51,       // XP, not learned
};
// Item ids.
enum : unsigned int {
    kBook = 80,    // the skill book of kInsight
    kUpItem = 81,  // the upgrade item of kRoar2 (stacks)
};

inline std::string G(unsigned int n) {
    char text[64];
    std::snprintf(text, sizeof text, "5C0000%02X-0000-0000-0000-0000000000%02X", n, n);
    return text;
}
inline std::string ItemGuid(unsigned int n) {
    char text[64];
    std::snprintf(text, sizeof text, "1A0000%02X-0000-0000-0000-0000000000%02X", n, n);
    return text;
}
inline _GUID Guid(unsigned int n) { return _String2Guid(G(n).c_str()); }

// A picture of the bundle per kind, so that screenshots show icons.
inline std::string IconOfKind(int kind) {
    switch (kind) {
        case 1: return "ui/image/skill/icon_guard.png";
        case 5: return "ui/image/skill/icon_whirl.png";
        case 6: return "ui/image/skill/icon_gust.png";
        default: return "ui/image/skill/icon_blaze.png";
    }
}

// first 0: the record names no "Lv1" (a first level may leave it out).
inline std::string SkillRow(unsigned int id, const char* name, int kind, int level, unsigned int first,
                            unsigned int next, const std::string& more) {
    std::string row = "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + G(id) + "\" Name=\"" + name +
                      "\" Desc=\"" + name + "的描述\" IconPath=\"" + IconOfKind(kind) + "\" Classify=\"" +
                      std::to_string(kind) + "\" Level=\"" + std::to_string(level) + "\" RequireProf=\"255\"";
    if (first) row += " Lv1=\"" + G(first) + "\"";
    if (next) row += " NextSkill=\"" + G(next) + "\"";
    return row + " " + more + "/>";
}

// firstLevelsNameLv1 false: every level-1 record leaves its "Lv1" out.
inline std::string SkillTable(bool firstLevelsNameLv1 = true) {
    auto first = [firstLevelsNameLv1](unsigned int id) { return firstLevelsNameLv1 ? id : 0u; };
    std::string t = "<Table IID=\"14266672149283339446\" NextID=\"100\" ReuseID=\"1\" Version=\"1\">";
    t += SkillRow(kNormal, "劈砍", 0, 1, first(kNormal), 0, "CD=\"600\" DamageMul=\"1000\"");
    t += SkillRow(kBlade1, "烈焰斩", 0, 1, first(kBlade1), kBlade2, "Mana=\"15000\" CD=\"1500\" DamageMul=\"1500\"");
    t += SkillRow(kBlade2, "烈焰斩", 0, 2, kBlade1, kBlade3,
                  "Mana=\"9999\" CD=\"1500\" DamageMul=\"1800\" Damage=\"40\" RequireLevel=\"20\" CostMoney=\"100\"");
    t += SkillRow(kBlade3, "烈焰斩", 0, 3, kBlade1, 0,
                  "Mana=\"9999\" CD=\"1000\" DamageMul=\"2100\" Damage=\"60\" RequireLevel=\"30\" CostMoney=\"200\" "
                  "CostVitality=\"5\"");
    t += SkillRow(kRoar1, "战吼", 0, 1, first(kRoar1), kRoar2, "Mana=\"30\" CD=\"20000\"");
    t += SkillRow(kRoar2, "战吼", 0, 2, kRoar1, 0,
                  "Mana=\"40\" CD=\"18000\" RequireLevel=\"15\" UpItem=\"" + ItemGuid(kUpItem) + "\" ItemNum=\"2\"");
    t += SkillRow(kStorm, "风暴", 0, 1, first(kStorm), 0, "RequireLevel=\"25\"");
    t += SkillRow(kDash, "突进", 0, 1, first(kDash), 0, "RequireLevel=\"10\" CostMoney=\"300\"");
    t += SkillRow(kGuard1, "铁壁", 1, 1, first(kGuard1), kGuard2, "Passive=\"5\" PassiveValue=\"20; 0\"");
    t += SkillRow(kGuard2, "铁壁", 1, 2, kGuard1, 0,
                  "RequireLevel=\"18\" CostMoney=\"50\" Passive=\"5\" PassiveValue=\"40; 0\"");
    t += SkillRow(kInsight, "悟道", 1, 1, first(kInsight), 0,
                  "RequireLevel=\"10\" UpItem=\"" + ItemGuid(kBook) + "\" ItemNum=\"1\" Passive=\"13\" PassiveValue=\"10; 0\"");
    t += SkillRow(kZen, "禅定", 1, 1, first(kZen), 0, "RequireLevel=\"50\"");
    t += SkillRow(kAssistA, "青莲剑歌", 6, 1, first(kAssistA), 0, "Mana=\"10500\" CD=\"1500\" Damage=\"300\"");
    t += SkillRow(kAssistB, "破阵曲", 6, 1, first(kAssistB), 0, "Mana=\"12000\" CD=\"3000\"");
    t += SkillRow(kAssistC, "醉八仙", 6, 1, first(kAssistC), 0, "Mana=\"80\"");
    t += SkillRow(kRage, "霸王怒", 5, 1, first(kRage), 0, "CD=\"60000\" DamageMul=\"2800\"");
    t += SkillRow(kFury, "狂澜", 5, 1, first(kFury), 0, "RequireLevel=\"40\"");
    return t + "</Table>";
}

inline std::string SkillItemTable() {
    return "<Table>"
           "<item ID=\"80\" Guid=\"" + ItemGuid(kBook) + "\" Name=\"悟道秘籍\" Wallet=\"1\" Quality=\"2\" "
           "IconPath=\"ui/image/icon/value_pill.png\"/>"
           "<item ID=\"81\" Guid=\"" + ItemGuid(kUpItem) + "\" Name=\"战魂石\" Wallet=\"1\" Quality=\"2\" "
           "StackEnable=\"1\" MaxStackDurable=\"99\" IconPath=\"ui/image/icon/value_iron.png\"/>"
           "</Table>";
}

class SkillFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), SkillTable()));
        skillItems.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, SkillItemTable()));
        profession = makeProfession();
        hero->heroAttribute = profession.get();
        hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
        ASSERT_TRUE(hero->AddSubject(hero->skillSubject));
        hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        // Skill 12, passive 13 and XP 16 open at levels 6, 20 and 18 (the hero is 20).
        setRule(12, 0, 0, 6);
        setRule(13, 0, 0, 20);
        setRule(16, 0, 0, 18);
        money(100000, 1000);
        takeFrames();
    }
    void TearDown() override {
        // Units and goods point at this fixture's records: they go first.
        for (const stl::shared_ptr<Tessarine::QMHeroUnit>& other : others)
            if (other->skillSubject) other->skillSubject->learned.clear();
        others.clear();
        if (hero) {
            if (hero->skillSubject) hero->skillSubject->learned.clear();
            clearBag();
            hero->heroAttribute = nullptr;
        }
        HeroScreenFixture::TearDown();
        skillItems.reset();
        skills.reset();
    }

    // Profession 1's families: active normal, 烈焰斩, 战吼, 风暴, 突进; passive
    // 铁壁, 悟道, 禅定; XP 霸王怒, 狂澜; assist the three of kind 6.
    static REF<Tessarine::HeroAttribute> makeProfession() {
        REF<Tessarine::HeroAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Profession = Tessarine::Profession_1;
        auto& lists = record->LearnSkills;
        lists[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindActive)] = {
            Guid(kNormal), Guid(kBlade1), Guid(kRoar1), Guid(kStorm), Guid(kDash)};
        lists[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindPassive)] = {Guid(kGuard1), Guid(kInsight),
                                                                                           Guid(kZen)};
        lists[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindXP)] = {Guid(kRage), Guid(kFury)};
        lists[static_cast<Tessarine::SkillClassify>(Tessarine::c_LearnSkillKindFamous)] = {Guid(kAssistA),
                                                                                          Guid(kAssistB), Guid(kAssistC)};
        return record;
    }

    // Another skill table, before anything is learned: units point at records.
    void useSkillTable(const std::string& table) {
        skills.reset();
        skills.reset(new table_test_support::StoreTableSwap<Tessarine::SkillAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>(), table));
    }

    Tessarine::QMSkillSubject& subject() { return *hero->skillSubject; }
    static const Tessarine::SkillAttribute* record(unsigned int id) {
        return Tessarine::AttributeContent::TableOf<Tessarine::SkillAttribute>().FindAttribute(id);
    }

    // Learns (or raises to) a record as the server's answer does (event 0 or 1).
    void learn(unsigned int id) { subject().SynchLearnNewSkill(id); }
    // Learns without any event: the state a page load gives. A unit needs
    // its owner, the hero (or other hero) whose subject `of` is.
    void learnSilently(Tessarine::QMSkillSubject& of, unsigned int id) {
        stl::shared_ptr<Tessarine::QMHeroUnit> owner = hero;
        for (const stl::shared_ptr<Tessarine::QMHeroUnit>& other : others)
            if (other->skillSubject.get() == &of) owner = other;
        ASSERT_EQ(&of, owner->skillSubject.get()) << "a subject of no fixture hero";
        stl::shared_ptr<Tessarine::QMSkillUnit> unit =
            Tessarine::QMSkillUnit::make(record(id), stl::shared_ptr<Tessarine::QMBattleUnit>(owner));
        ASSERT_TRUE(unit) << "skill " << id;
        of.learned.push_back(unit);
    }
    // A key (0..4) or slot set silently to a learned skill, or emptied with 0.
    void setKey(unsigned int key, unsigned int id) { setSlot(subject().shortcuts[key], id); }
    void setPassive(unsigned int slot, unsigned int id) { setSlot(subject().passives[slot], id); }
    void setXP(unsigned int id) { setSlot(subject().xpSkill, id); }
    void setFamous(unsigned int slot, unsigned int id) { setSlot(subject().famous[slot], id); }
    void setSlot(stl::weak_ptr<Tessarine::QMSkillUnit>& slot, unsigned int id) {
        if (id == 0) {
            slot.reset();
            return;
        }
        stl::shared_ptr<Tessarine::QMSkillUnit> unit = subject().FindSkill(id, false);
        ASSERT_TRUE(unit) << "skill " << id << " is not learned";
        slot = unit;
    }
    // The usual state: normal attack on key 0, 烈焰斩 1 on key 1, 铁壁 1 in
    // passive slot 0, 霸王怒 the XP skill, both assists learned.
    void learnUsual() {
        for (unsigned int id : {kNormal, kBlade1, kRoar1, kGuard1, kRage, kAssistA, kAssistB})
            learnSilently(subject(), id);
        setKey(0, kNormal);
        setKey(1, kBlade1);
        setPassive(0, kGuard1);
        setXP(kRage);
    }

    // Another player's hero (level 30) with its own subject and the same families.
    stl::shared_ptr<Tessarine::QMHeroUnit> otherHero() {
        stl::shared_ptr<Tessarine::QMHeroUnit> other = MakeHero(30, "Other");
        other->heroAttribute = profession.get();
        other->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
        EXPECT_TRUE(other->AddSubject(other->skillSubject));
        others.push_back(other);
        return other;
    }

    // Goods in the backpack (wallet 1), silently unless told.
    void bag(unsigned int slot, unsigned int item, unsigned int count,
             Tessarine::WalletSynchClassify synch = Tessarine::WalletSynch_Silent) {
        stl::shared_ptr<Tessarine::QMGoods> made = Tessarine::QMGoods::make(item);
        ASSERT_TRUE(made) << item;
        if (count > 1) made->stack = static_cast<int32_t>(count);
        hero->wallets[Tessarine::Wallet_1]->SwapItem(slot, made, synch);
    }
    void clearBag() {
        if (const stl::shared_ptr<Tessarine::QMWallet>& wallet = hero->wallets[Tessarine::Wallet_1]) {
            const unsigned long count = wallet->get_SlotCount();
            for (unsigned long slot = 0; slot < count; ++slot)
                wallet->SwapItem(static_cast<unsigned>(slot), stl::shared_ptr<Tessarine::QMGoods>(),
                                 Tessarine::WalletSynch_Silent);
        }
    }
    // Sets the hero's copper and gold (each a money event).
    void money(int copper, int gold) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::SkillAttribute>> skills;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> skillItems;
    REF<Tessarine::HeroAttribute> profession;
    std::vector<stl::shared_ptr<Tessarine::QMHeroUnit>> others;
};

}  // namespace skill_test_support

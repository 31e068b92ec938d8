// The hero's values: the currency test (in 64 bits), the copper bonus, the
// server's currency and single-value changes with their events, the
// function-opening rules and their texts, and the hero's reaction to changes
// of its worn equipment.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "base/VIUnknown.h"
#include "subject/QMMissionSubject.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace qmherounitvalues_test {

using hero_test_support::HeroFixture;
using hero_test_support::HeroProbeSubject;
using Tessarine::MoneyClassify;
using Tessarine::OpenMainBtnClassify;
using Tessarine::QMHeroUnit;

// Each entry is kind, new value, difference. The 64-bit members let the same list hold the events
// of currencies, single values and 64-bit values without narrowing.
typedef std::vector<std::tuple<int, long long, long long>> Events;

// ---- currencies ----

typedef HeroFixture QMHeroValuesCurrency;

// A change passes when the true sum lies between 0 and 1000000000: 999999000 + 1000 just fits,
// 999999001 + 1000 does not. The sum needs 64 bits because -2000000000 - 2000000000 would wrap to
// 294967296 in 32 bits and look like a valid amount. Kind -1 is refused even for a change of 0, so
// the kind is tested as well as the sum.
TEST_F(QMHeroValuesCurrency, TestChgCurrencyKeepsWithinZeroAndTheCap) {
    struct Case {
        const char* what;
        int kind;
        int32_t current;
        int delta;
        bool expected;
    } cases[] = {
        {"no change", 1, 5, 0, true},
        {"spend all", 1, 500, -500, true},
        {"spend one more", 1, 500, -501, false},
        {"gold up to the cap", 1, 999999000, 1000, true},
        {"gold past the cap", 1, 999999001, 1000, false},
        {"copper gain without bonus", 0, 999999000, 1000, true},
        {"copper past the cap", 0, 1000000000, 1, false},
        {"a gain that would wrap in 32 bits", 1, 1000000000, INT_MAX, false},
        {"copper gain that would wrap in 32 bits", 0, 2000000000, 2000000000, false},
        {"a spend that would wrap in 32 bits", 2, -2000000000, -2000000000, false},
        {"a negative amount cannot spend", 3, -3, -1, false},
        {"currency 7", 7, 0, 1000000000, true},
        {"no currency 8", 8, 0, 1, false},
        {"no currency -1", -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
        // A kind outside the array has no slot to preset, and writing it would run out of bounds.
        // For those cases the current amount in the table is unused.
        if (c.kind >= 0 && c.kind < Tessarine::MoneyClassify_Count) hero->currencies[c.kind] = c.current;
        EXPECT_EQ(c.expected, hero->TestChgCurrency(static_cast<MoneyClassify>(c.kind), c.delta)) << c.what;
    }
}

// The share is amount * permille / 1000 with the fraction dropped: 999 at 500 is 499.5 and gives
// 499, 7 at 100 is 0.7 and gives 0. A share too large for an int stops at INT_MAX, as with INT_MAX
// at 2000, which would be twice that.
TEST_F(QMHeroValuesCurrency, ExtraMoneyIsAPerMilleShareTruncated) {
    struct Case {
        int amount;
        long permille;
        int expected;
    } cases[] = {
        {1000, 333, 333}, {1000, 500, 500}, {999, 500, 499}, {7, 100, 0},
        {1000, 0, 0},     {3, 1000, 3},     {INT_MAX, 2000, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QMHeroUnit::ExtraMoneyOf(c.amount, c.permille)) << c.amount << " " << c.permille;

    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    // Zero and negative amounts earn no bonus, so a spend passed through here adds nothing.
    EXPECT_EQ(0, hero->GetExtraMoney(0));
    EXPECT_EQ(0, hero->GetExtraMoney(-5));
    EXPECT_EQ(0, hero->GetExtraMoney(1000)) << "no hero state subject";
}

// The second argument is the new total, not a change: 300 followed by 120 leaves 120 and reports
// -180.
TEST_F(QMHeroValuesCurrency, ChgCurrencyStoresTheServerAmountAndFires) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    Events events;
    Events* into = &events;
    hero->moneyEvent += [into](MoneyClassify k, int value, int delta) {
        into->push_back(std::make_tuple(static_cast<int>(k), value, delta));
    };
    EXPECT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 300, false, false, false, false));
    // All four flags are turned over compared with the call before; the stored amount and the
    // event must not depend on them.
    EXPECT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 120, true, true, true, true));
    // The server's amount is stored as it comes, without the zero and cap limits that
    // TestChgCurrency applies.
    EXPECT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Copper, INT_MIN, false, false, false, false));
    // From INT_MIN to INT_MAX the difference is 4294967295, which no int can hold, so the event
    // carries INT_MAX instead.
    EXPECT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Copper, INT_MAX, false, false, false, false));
    // A kind without a slot is refused without an event, and reading it below gives 0.
    EXPECT_FALSE(hero->ChgCurrency(static_cast<MoneyClassify>(8), 1, false, false, false, false));
    EXPECT_EQ(120, hero->GetCurrency(Tessarine::MoneyClassify_Gold));
    EXPECT_EQ(INT_MAX, hero->GetCurrency(Tessarine::MoneyClassify_Copper));
    EXPECT_EQ(0, hero->GetCurrency(static_cast<MoneyClassify>(8)));
    const Events expected = {
        std::make_tuple(1, 300, 300),
        std::make_tuple(1, 120, -180),
        std::make_tuple(0, INT_MIN, INT_MIN),
        std::make_tuple(0, INT_MAX, INT_MAX),  // the difference does not wrap
    };
    EXPECT_EQ(expected, events);
}

// ---- single values ----

typedef HeroFixture QMHeroValuesSingle;

// Single values are numbered 20 to 39, so 19 and 40 are the nearest kinds on either side that must
// be refused.
TEST_F(QMHeroValuesSingle, ModifySingleValueInRangeOnly) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    Events events;
    Events* into = &events;
    hero->singleValueEvent += [into](Tessarine::SingleValueClassify k, int value, int delta) {
        into->push_back(std::make_tuple(static_cast<int>(k), value, delta));
    };
    EXPECT_FALSE(hero->ModifySingleValue(static_cast<Tessarine::SingleValueClassify>(19), 5, false, true));
    EXPECT_FALSE(hero->ModifySingleValue(static_cast<Tessarine::SingleValueClassify>(40), 5, false, true));
    EXPECT_FALSE(hero->ModifySingleValue(static_cast<Tessarine::SingleValueClassify>(-1), 5, false, true));
    // Every slot is checked, since a refused kind turned into a wrong index could otherwise change
    // a neighbouring value unnoticed.
    for (int k = 0; k < QMHeroUnit::kSingleValueCount; ++k) EXPECT_EQ(0u, hero->singleValues[k]);
    EXPECT_TRUE(events.empty());

    // The value replaces the old one rather than adding to it: 100 and then 7 leaves 7, with a
    // difference of -93.
    EXPECT_TRUE(hero->ModifySingleValue(Tessarine::SVC_Exp, 100, false, true));
    EXPECT_TRUE(hero->ModifySingleValue(Tessarine::SVC_Exp, 7, false, true));
    // With the last argument false the value is stored but nobody is told, which is why 900 is
    // missing from the expected events.
    EXPECT_TRUE(hero->ModifySingleValue(Tessarine::SVC_TotalGold, 900, false, false));
    EXPECT_TRUE(hero->ModifySingleValue(Tessarine::SVC_GuildStation, 1, false, true));
    // The slot is unsigned but the event passes ints, so 0xFFFFFFFF reaches the handler as -1, and
    // its difference from 0 is -1 too.
    EXPECT_TRUE(hero->ModifySingleValue(Tessarine::SVC_Stamina, 0xFFFFFFFFu, false, true));
    EXPECT_EQ(7u, hero->get_Exp());
    EXPECT_EQ(900u, hero->get_SingleValue(Tessarine::SVC_TotalGold)) << "stored without the event";
    EXPECT_EQ(1u, hero->get_SingleValue(Tessarine::SVC_GuildStation));
    EXPECT_EQ(0u, hero->get_SingleValue(static_cast<Tessarine::SingleValueClassify>(40)));
    const Events expected = {
        std::make_tuple(23, 100, 100),
        std::make_tuple(23, 7, -93),
        std::make_tuple(39, 1, 1),
        std::make_tuple(20, -1, -1),
    };
    EXPECT_EQ(expected, events);
}

// These kinds run from 1 to 39, and both 0 and 40 are refused. The fall from 1 << 40 to 3 gives a
// difference far outside 32 bits, so it must be computed and passed on in 64.
TEST_F(QMHeroValuesSingle, ModifySingleValueUint64DiffersIn64Bits) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    Events events;
    Events* into = &events;
    hero->singleValue64Event += [into](Tessarine::SingleValueUint64Classify k, long long value, long long delta) {
        into->push_back(std::make_tuple(static_cast<int>(k), value, delta));
    };
    EXPECT_FALSE(hero->ModifySingleValueUint64(static_cast<Tessarine::SingleValueUint64Classify>(0), 1, false));
    EXPECT_FALSE(hero->ModifySingleValueUint64(static_cast<Tessarine::SingleValueUint64Classify>(40), 1, false));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, 1ULL << 40, false));
    EXPECT_TRUE(hero->ModifySingleValueUint64(Tessarine::SVC64_TotalLoginAward, 3, false));
    EXPECT_TRUE(hero->ModifySingleValueUint64(Tessarine::SVC64_Last, 9, true));
    EXPECT_EQ(3u, hero->get_SingleValueUint64(Tessarine::SVC64_TotalLoginAward));
    // Kinds start at 1 but the array at 0, so kind 39 sits in slot 38.
    EXPECT_EQ(9u, hero->singleValues64[38]);
    const Events expected = {
        std::make_tuple(1, 1LL << 40, 1LL << 40),
        std::make_tuple(1, 3LL, 3LL - (1LL << 40)),
        std::make_tuple(39, 9LL, 9LL),
    };
    EXPECT_EQ(expected, events);
}

// The bit is 1 shifted left by the profession, so 3 gives 8 and 31 gives the top bit. From 32 on
// the answer must be 0: C++ leaves such a shift of a 32-bit value undefined, so it needs a test
// beforehand.
TEST_F(QMHeroValuesSingle, ProfessionBitOnlyBelow32) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    struct Case {
        unsigned profession;
        uint32_t bit;
    } cases[] = {{0, 1u}, {1, 2u}, {3, 8u}, {31, 0x80000000u}, {32, 0u}, {33, 0u}, {0xFFFFFFFFu, 0u}};
    for (const Case& c : cases) {
        hero->profession = static_cast<Tessarine::ProfessionClassify>(c.profession);
        EXPECT_EQ(c.bit, hero->get_ProfessionBit()) << c.profession;
    }
}

// ---- opening rules ----

class QMHeroValuesRules : public HeroFixture {
protected:
    // A row's position in the table is the function kind the tests ask for. The rows are appended,
    // so this relies on the table being empty once the base SetUp has run.
    void SetUp() override {
        HeroFixture::SetUp();
        // A 0 in any column means the row does not set that condition.
        struct Row {
            int complete;
            int accept;
            int level;
        } rows[] = {
            {0, 0, 0},            // 0: open, not opening
            {0, 0, 1},            // 1: level 1 only
            {0, 0, 30},           // 2: level 30
            {1001, 0, 0},         // 3: complete a known mission
            {0, 99999, 0},        // 4: accept an unknown mission
            {1001, 1002, 5},      // 5: all three
            {0, 1002, 30},        // 6: level 30 or accept 1002
        };
        for (const Row& r : rows) {
            Tessarine::MainBtnOpenRuleAtt att;
            att.finishMission = r.complete;
            att.acceptMission = r.accept;
            att.requireLevel = r.level;
            Tessarine::theAtt.mainBtnOpenRules.push_back(att);
        }
        hero = PreparedHero();
    }

    stl::shared_ptr<QMHeroUnit> hero;
};

// The conditions of a row are alternatives: row 5 names a level and two missions, yet opens at
// level 5 with neither mission done. Row 0 sets no condition and counts as open, while kinds
// outside the table, such as 7 or -1, are closed at any level.
TEST_F(QMHeroValuesRules, FunctionOpensWhenAConditionOfItsRowIsMet) {
    struct Case {
        int kind;
        int level;
        bool opened;
    } cases[] = {
        {0, 1, true},   {1, 1, true},  {1, 0, true},   // a level below 1 counts as 1
        {1, -4, true},  {2, 12, false}, {2, 29, false}, {2, 30, true},  {2, 31, true},
        {3, 99, false},                                 // no mission subject: nothing completed
        {4, 99, false}, {5, 4, false}, {5, 5, true},    {6, 12, false}, {6, 30, true},
        {7, 99, false}, {-1, 99, false}, {1000, 99, false},
    };
    for (const Case& c : cases) {
        // The level is written straight into the attribute and read again by each call, so one
        // hero serves all cases.
        hero->attribute->Level = c.level;
        EXPECT_EQ(c.opened, hero->IsFuncOpened(static_cast<OpenMainBtnClassify>(c.kind)))
            << "row " << c.kind << " at level " << c.level;
    }
}

// A mission subject on the hero with mission 1001 completed and, when
// asked, 1002 accepted.
stl::shared_ptr<Tessarine::QMMissionSubject> GiveMissions(QMHeroUnit& hero, bool accept1002) {
    stl::shared_ptr<Tessarine::QMMissionSubject> missions = stl::shared_ptr<Tessarine::QMMissionSubject>::make();
    EXPECT_TRUE(hero.AddSubject(missions));
    // The hero reaches its missions through this pointer, which is set here in addition to adding
    // the subject.
    hero.missionSubject = missions;
    // Completed missions are one bit each, 32 to a word. Mission 1001 is bit 9 of word 31 (31 * 32
    // + 9), so 32 words are just enough; a mission of 1024 or above would need a longer vector.
    missions->completed.assign(32, 0u);
    missions->completed[1001 / 32] |= 1u << (1001 % 32);
    if (accept1002) {
        stl::shared_ptr<Tessarine::QMMission> mission = Tessarine::QMMission::make(1002u);
        EXPECT_TRUE(mission);
        // EXPECT_TRUE does not stop the test, so the check keeps a null mission out of the
        // accepted list.
        if (mission) missions->accepted.push_back(mission);
    }
    return missions;
}

// Either mission condition is enough by itself: row 5 opens at level 1 through 1001, and row 6
// opens at level 12, short of its 30, once 1002 is accepted.
TEST_F(QMHeroValuesRules, MissionsOpenFunctionsThroughTheMissionSubject) {
    struct Case {
        bool accepted;
        int kind;
        int level;
        bool opened;
    } cases[] = {
        {false, 3, 1, true},    // 1001 completed
        {false, 5, 1, true},    // 1001 completed, level too low
        {false, 6, 12, false},  // 1002 not accepted
        {true, 6, 12, true},
        {true, 4, 99, false},   // an unknown mission is never accepted
        {true, 2, 12, false},   // no mission in the row
    };
    for (const Case& c : cases) {
        // A new hero for each case keeps missions given in one case from opening functions in the
        // next. The fixture's own hero stays without a mission subject.
        stl::shared_ptr<QMHeroUnit> other = PreparedHero();
        GiveMissions(*other, c.accepted);
        other->attribute->Level = c.level;
        EXPECT_EQ(c.opened, other->IsFuncOpened(static_cast<OpenMainBtnClassify>(c.kind)))
            << "row " << c.kind << (c.accepted ? " with 1002" : "");
    }
}

// The text joins the level, the mission to complete and the mission to accept in that order, then
// ends with 开放; row 5 shows all three parts. Level 1 is not mentioned, so row 1 is left with the
// ending alone.
TEST_F(QMHeroValuesRules, DescriptionsAndTips) {
    struct Case {
        int kind;
        const char* description;
    } cases[] = {
        {0, "此功能不开放"},
        {1, "开放"},
        {2, "30级开放"},
        {3, "完成[初入江湖]任务后开放"},
        {4, "未知任务开放"},
        {5, "5级完成[初入江湖]任务后接取[支线]任务后开放"},
        {6, "30级接取[支线]任务后开放"},
        {7, "无此功能"},
        {-3, "无此功能"},
    };
    for (const Case& c : cases) {
        const OpenMainBtnClassify k = static_cast<OpenMainBtnClassify>(c.kind);
        EXPECT_EQ(std::string(c.description), std::string(hero->GetFuncOpenRuleDescription(k).c_str())) << c.kind;
        // The tip is a fixed prefix before the description, also for kinds that have no row.
        EXPECT_EQ("此功能将于" + std::string(c.description), std::string(hero->GetFuncOpenRuleTip(k).c_str()))
            << c.kind;
    }
}

// Kind 0 opens while its row exists. The hero was prepared before the table was cleared, so this
// also shows that the rules are read at the time of the call.
TEST_F(QMHeroValuesRules, EmptyRuleTableOpensNothing) {
    Tessarine::theAtt.mainBtnOpenRules.clear();
    EXPECT_FALSE(hero->IsFuncOpened(static_cast<OpenMainBtnClassify>(0)));
    EXPECT_EQ(std::string("无此功能"),
              std::string(hero->GetFuncOpenRuleDescription(static_cast<OpenMainBtnClassify>(0)).c_str()));
}

// ---- worn equipment ----

typedef HeroFixture QMHeroValuesWallet;

TEST_F(QMHeroValuesWallet, WornEquipmentRecomputesAndTellsSubjectsTheExterior) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    stl::shared_ptr<HeroProbeSubject> probe = stl::shared_ptr<HeroProbeSubject>::make();
    ASSERT_TRUE(hero->AddSubject(probe));
    // Taken from the hero's record before anything is worn, so the expected life does not depend
    // on the value under test.
    const long baseLife = hero->heroAttribute->BD.MaxLife.x;
    // The recomputed life: what the primary stats give (94) is added before the
    // record's 10 per-mille life bonus resolves it.
    auto life = [baseLife](long worn) { return (baseLife + worn + 94) * 1010 / 1000; };

    Tessarine::ItemAttribute* armour = AddEquipment(9401, 2, 1);
    armour->Wallet = Tessarine::Wallet_0;
    armour->BD.MaxLife.x = 25;
    Tessarine::ItemAttribute* ring = AddEquipment(9402, 5, 1);
    ring->Wallet = Tessarine::Wallet_0;
    ring->BD.MaxLife.x = 5;
    Tessarine::ItemAttribute* potion = AddPotion(9403);

    // Silent placement must still recompute the battle data and the hero's maxLife, and tell the
    // subjects.
    hero->wallets[Tessarine::Wallet_0]->PlaceItem(2, Goods(armour, 1), Tessarine::WalletSynch_Silent);
    EXPECT_EQ(life(25), hero->battleData->MaxLife.x);
    EXPECT_EQ(static_cast<uint32_t>(life(25)), hero->maxLife);
    EXPECT_EQ(std::vector<unsigned>({9401}), probe->exteriors);

    // The ring's 5 joins the armour's 25, so worn items add up to 30.
    hero->wallets[Tessarine::Wallet_0]->PlaceItem(5, Goods(ring, 1), Tessarine::WalletSynch_Silent);
    EXPECT_EQ(life(30), hero->battleData->MaxLife.x);
    EXPECT_EQ(1u, probe->exteriors.size()) << "only slot 2 is the exterior";

    // The potion goes into slot 2 on purpose, the number of the exterior slot, so that only the
    // wallet can tell the two apart. The wallet is resized first so that the slot exists.
    hero->wallets[Tessarine::Wallet_1]->ResizeSlot(20, Tessarine::WalletSynch_Silent);
    hero->wallets[Tessarine::Wallet_1]->PlaceItem(2, Goods(potion, 3), Tessarine::WalletSynch_Silent);
    EXPECT_EQ(1u, probe->exteriors.size()) << "the backpack is not worn";

    // The first argument names the unit; the hero's own changes are sent with 0 in the forging
    // test below.
    hero->OnWalletChanged(1, Tessarine::Wallet_0, 2, 0);
    EXPECT_EQ(1u, probe->exteriors.size()) << "another unit's slot is not the hero's";

    // Taking the armour off leaves only the ring's 5, and the emptied exterior slot is reported as
    // 0.
    hero->wallets[Tessarine::Wallet_0]->DelSlot(2, Tessarine::WalletSynch_Silent);
    EXPECT_EQ(life(5), hero->battleData->MaxLife.x);
    EXPECT_EQ(std::vector<unsigned>({9401, 0}), probe->exteriors);
}

// A goal that records the forging it hears of as "slot/level".
class ForgeProbe : public Tessarine::MissionPurpose {
public:
    // The other overrides give fixed answers; the test only reads what OnEquipmentForged records.
    signed char SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return 1; }
    bool IsPayable(Tessarine::QMMission*, const Tessarine::QMMissionSubject*) const override { return false; }
    kdx_singlebyte::XString GetDescription(Tessarine::QMMission*, Tessarine::QMMissionSubject*, bool) override {
        return kdx_singlebyte::XString();
    }
    void GetNavigateRefs(const Tessarine::NavigateNpcMap&, Tessarine::NavigateRefPopulace&) const override {}
    void OnEquipmentForged(Tessarine::QMMission*, Tessarine::QMMissionSubject*, Tessarine::EquipSlotClassify slot,
                           unsigned level) const override {
        heard.push_back(std::to_string(slot) + "/" + std::to_string(level));
    }
    // Mutable because OnEquipmentForged is const and still has to record what it hears.
    mutable std::vector<std::string> heard;
};

// Change kinds 1 and 2 reach the goals, 0 and 3 do not. The goods must also lie in the worn
// wallet, in the slot named, and the hero must have a mission subject.
TEST_F(QMHeroValuesWallet, ForgedWornEquipmentReachesTheMissionGoals) {
    REF<Tessarine::MissionAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = 77;
    REF<ForgeProbe> goal;
    goal.CreateInstance();
    // The test keeps its own reference to the goal, so it can read what the mission built from
    // this record was told.
    record->purpose = goal;

    Tessarine::ItemAttribute* sword = AddEquipment(9411, 3, 1);
    sword->Wallet = Tessarine::Wallet_0;
    struct Case {
        bool subject;
        unsigned wallet;
        unsigned slot;
        int kind;
        const char* heard;
    } cases[] = {
        {true, Tessarine::Wallet_0, 3, 1, "3/6"}, {true, Tessarine::Wallet_0, 3, 2, "3/6"},
        {true, Tessarine::Wallet_0, 3, 0, ""},    {true, Tessarine::Wallet_0, 3, 3, ""},
        {true, Tessarine::Wallet_0, 4, 1, ""},  // an empty slot
        {true, Tessarine::Wallet_1, 3, 1, ""},  // not worn
        {false, Tessarine::Wallet_0, 3, 1, ""},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
        stl::shared_ptr<Tessarine::QMMissionSubject> missions = GiveMissions(*hero, false);
        missions->accepted.push_back(Tessarine::QMMission::make(record.get()));
        // Only the hero's pointer is dropped; the subject was still added to the hero. Hearing
        // nothing here shows that forging travels through that pointer.
        if (!c.subject) hero->missionSubject.reset();
        stl::shared_ptr<Tessarine::QMGoods> goods = Goods(sword, 1);
        // The level in "3/6" comes from the worn goods, since OnWalletChanged is given only the
        // wallet, the slot and the kind.
        goods->set_ForgeLev(6);
        hero->wallets[Tessarine::Wallet_0]->PlaceItem(3, goods, Tessarine::WalletSynch_Silent);
        // One goal serves all cases, so earlier records must go. Clearing after PlaceItem also
        // drops anything heard during the placement, leaving only the direct call below.
        goal->heard.clear();
        hero->OnWalletChanged(0, static_cast<Tessarine::WalletClassify>(c.wallet), c.slot, c.kind);
        const std::vector<std::string> expected =
            *c.heard ? std::vector<std::string>{c.heard} : std::vector<std::string>();
        EXPECT_EQ(expected, goal->heard) << c.wallet << "/" << c.slot << " kind " << c.kind;
    }
}

}  // namespace qmherounitvalues_test

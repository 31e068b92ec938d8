// The hero: construction, make, PrepareLoad, the XML snapshot (every key,
// every number base, backpack cap, charge records and their bounds), the end
// of loading (VIP level, subjects by level, typed pointers, chat owners), the
// frame update, final teardown, the accessors and the chat routing.

#include "unit/QMHeroUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppDelegate.h"
#include "unit/QMVoiceChatCache.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMTipinfo.h"
#include "unit/QMWallet.h"

namespace qmherounit_test {

using hero_test_support::HeroFixture;
using hero_test_support::HeroProbeKindA;
using hero_test_support::HeroProbeKindB;
using hero_test_support::HeroProbeKindHigh;
using hero_test_support::HeroProbeSubject;
using hero_test_support::LoadSnapshot;
using hero_test_support::ReadFixtureText;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;
using Tessarine::QMWallet;
using Tessarine::WalletClassify;

// Each tuple is the value kind as a plain int, the new value and the delta, in firing order, so a
// test can compare a whole run of events with literals.
typedef std::vector<std::tuple<int, int, int>> ValueEvents;

// The handler keeps a plain pointer to the caller's vector, so that vector must stay alive for as
// long as the hero can fire the event.
void RecordValues(QMHeroUnit& hero, ValueEvents& into) {
    ValueEvents* out = &into;
    hero.singleValueEvent += [out](Tessarine::SingleValueClassify k, int value, int delta) {
        out->push_back(std::make_tuple(static_cast<int>(k), value, delta));
    };
}

// A std::set iterates in ascending order without duplicates, so the text does not depend on the
// order in the snapshot: 64, 6 and 30 give "6;30;64;". An empty set gives an empty text.
std::string SetOf(const std::set<int32_t>& values) {
    std::string out;
    for (int32_t v : values) out += std::to_string(v) + ";";
    return out;
}

// A missing key comes back as "<absent>", which keeps it apart from a key that is present with
// empty text.
std::string Attr(const kdx_singlebyte::XmlNode& node, const char* key) {
    const kdx_singlebyte::XString* value = node.FindAttrib(key);
    return value ? std::string(value->c_str()) : std::string("<absent>");
}

// A missing wallet counts as 0 slots, so a 0 here does not tell an empty pointer from an unsized
// wallet. The kind is not range checked; callers stay below the wallet count.
unsigned long SlotsOf(const QMHeroUnit& hero, unsigned kind) {
    return hero.wallets[kind] ? hero.wallets[kind]->get_SlotCount() : 0;
}

// ---- construction and preparation ----

typedef HeroFixture QMHeroUnitCreation;

// Construction alone builds the wallets, notices and chats, so later steps can rely on them. The
// wallets exist but have no slots yet, and everything taken from the table or a snapshot is still
// null, empty or zero.
TEST_F(QMHeroUnitCreation, ConstructedHeroHoldsItsPartsAndZeros) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    EXPECT_EQ(Tessarine::QMUC_Hero, hero->kind);
    EXPECT_EQ(0u, hero->unitIndex);
    for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
        ASSERT_TRUE(hero->wallets[k]) << k;
        EXPECT_EQ(static_cast<WalletClassify>(k), hero->wallets[k]->kind);
        EXPECT_EQ(hero.get(), hero->wallets[k]->owner);
        EXPECT_EQ(0u, hero->wallets[k]->get_SlotCount());
    }
    EXPECT_TRUE(hero->notices);
    const Tessarine::ChatType types[4] = {Tessarine::ChatType_World, Tessarine::ChatType_Private,
                                          Tessarine::ChatType_Guild, Tessarine::ChatType_System};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(hero->chats[i]) << i;
        EXPECT_EQ(types[i], hero->chats[i]->GetChatType());
        EXPECT_TRUE(hero->chats[i]->GetMessages().empty());
        EXPECT_FALSE(hero->chats[i]->GetHero()) << "owner is set by FinishLoad";
    }
    for (int k = 0; k < Tessarine::MoneyClassify_Count; ++k) EXPECT_EQ(0, hero->currencies[k]);
    for (int k = 0; k < QMHeroUnit::kSingleValueCount; ++k) EXPECT_EQ(0u, hero->singleValues[k]);
    for (int k = 0; k < QMHeroUnit::kSingleValue64Count; ++k) EXPECT_EQ(0u, hero->singleValues64[k]);
    EXPECT_EQ(0u, hero->dirtyMask);
    EXPECT_EQ(nullptr, hero->heroAttribute);
    EXPECT_FALSE(hero->attribute);
    EXPECT_TRUE(hero->subjectsByName.empty());
    EXPECT_TRUE(hero->chargeRecords.empty());
    EXPECT_EQ(0, hero->lastOnline);
    EXPECT_EQ(0u, hero->equipUnitIndex);
}

// The hero is its own master in both roles. If either link were a strong pointer, the hero would
// hold itself alive after the last outside pointer went.
TEST_F(QMHeroUnitCreation, MakeSetsBothMastersWithoutOwningItself) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    EXPECT_EQ(hero, hero->get_Master());
    EXPECT_EQ(hero.get(), hero->get_BattleUnitMaster().get());
    // The pointers returned by the two getters above were temporaries and are gone by now, so a
    // count of 1 leaves room for no strong self-reference.
    EXPECT_EQ(1, hero.use_count());
    stl::weak_ptr<QMHeroUnit> watch = hero;
    hero.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(QMHeroUnitCreation, PrepareLoadCopiesTheProfessionRecordAndSizesWallets) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    // Hiding the hero first makes the visibility check below meaningful: PrepareLoad has to turn
    // it on again.
    hero->visible = false;
    ASSERT_TRUE(hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1)));
    ASSERT_NE(nullptr, hero->heroAttribute);
    EXPECT_EQ(1u, static_cast<unsigned>(hero->heroAttribute->Profession));
    EXPECT_EQ(hero->heroAttribute->ID, hero->heroAttributeId);
    EXPECT_EQ(1u, static_cast<unsigned>(hero->profession));
    ASSERT_TRUE(hero->attribute);
    EXPECT_NE(static_cast<Tessarine::RoleAttribute*>(hero->heroAttribute), hero->attribute.get()) << "own copy";
    Tessarine::BattleAttribute* copy = dynamic_cast<Tessarine::BattleAttribute*>(hero->attribute.get());
    ASSERT_NE(nullptr, copy);
    // Only the BattleAttribute part of the table record is copied. Fields that belong to
    // HeroAttribute have to be read through heroAttribute, because the cast of the copy yields
    // null.
    EXPECT_EQ(nullptr, dynamic_cast<Tessarine::HeroAttribute*>(hero->attribute.get())) << "a BattleAttribute";
    EXPECT_EQ(std::string(hero->heroAttribute->Name.c_str()), std::string(copy->Name.c_str()));
    EXPECT_EQ(hero->heroAttribute->BD, copy->BD);
    EXPECT_EQ(hero->heroAttribute->Skills.size(), copy->Skills.size());
    // battleData points into the hero's own copy, which attribute owns. Writes through it
    // therefore leave the shared table record alone, and the pointer is valid only as long as that
    // copy lives.
    EXPECT_EQ(&copy->BD, hero->battleData);
    EXPECT_TRUE(hero->isVisible());
    // Slot counts by wallet kind. The 0 for kind 1 is intended: PrepareLoad sizes the other five
    // and leaves that one without slots.
    const unsigned long sizes[6] = {11, 0, 8, 8, 60, 50};
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(sizes[k], SlotsOf(*hero, k)) << "wallet " << k;
}

TEST_F(QMHeroUnitCreation, PrepareLoadWithoutRecordLogsAndChangesNothing) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    // The log is emptied first so that the message found below can only come from this call.
    table_test_support::ClearLog();
    // Profession 7 has no record in the fixture's table. The lookup has to come before any change,
    // because the hero must stay as constructed when it fails, with null pointers, profession 0
    // and unsized wallets.
    EXPECT_FALSE(hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(7)));
    EXPECT_TRUE(table_test_support::LogHas("新建角色失败，请检查英雄的职业配置是否正确"));
    EXPECT_EQ(nullptr, hero->heroAttribute);
    EXPECT_FALSE(hero->attribute);
    EXPECT_EQ(nullptr, hero->battleData);
    EXPECT_EQ(0u, static_cast<unsigned>(hero->profession));
    for (unsigned k = 0; k < 6; ++k) EXPECT_EQ(0u, SlotsOf(*hero, k));
}

// ---- the snapshot ----

typedef HeroFixture QMHeroUnitSnapshot;

TEST_F(QMHeroUnitSnapshot, FixtureLoadsEveryKeyInEveryBase) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    const std::string text = ReadFixtureText("hero/snapshot.xml");
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(LoadSnapshot(*hero, text));

    // The position is the currency's index and also the number in its key: entry 3 is stored under
    // "c3" and entry 5 under "c5". Currencies are signed, so -3 comes through unchanged.
    const int32_t currencies[8] = {0, 0, 12, 16, 8, -3, 31, 1000000000};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(currencies[k], hero->currencies[k]) << "currency " << k;

    // Vip stays 0 although TotalGold is 50, because the VIP level is worked out in FinishLoad and
    // loading the snapshot does not do it.
    struct Expect {
        Tessarine::SingleValueClassify kind;
        uint32_t value;
    } values[] = {
        {Tessarine::SVC_Stamina, 150},     {Tessarine::SVC_Rank, 21},        {Tessarine::SVC_Vip, 0},
        {Tessarine::SVC_Exp, 100},         {Tessarine::SVC_Combat, 511},     {Tessarine::SVC_BExp, 5},
        {Tessarine::SVC_BLvl, 3},          {Tessarine::SVC_TotalGold, 50},   {Tessarine::SVC_SP, 9},
        {Tessarine::SVC_SkyLamp, 2},       {Tessarine::SVC_Days, 30},        {Tessarine::SVC_BuyStaNum, 4},
        {Tessarine::SVC_LevelAward, 15},   {Tessarine::SVC_Reputation, 14},  {Tessarine::SVC_Vitality, 13},
        {Tessarine::SVC_Drug, 12},         {Tessarine::SVC_Proficiency, 11}, {Tessarine::SVC_XP, 1000},
        {Tessarine::SVC_LoginDays, 7},     {Tessarine::SVC_GuildStation, 0},
    };
    for (const Expect& e : values) EXPECT_EQ(e.value, hero->get_SingleValue(e.kind)) << "value " << e.kind;

    EXPECT_EQ(1700000000123LL, hero->lastOnline);
    // This is 2 to the power 32, one more than 32 bits can hold; a 32-bit read could not produce
    // it.
    EXPECT_EQ(4294967296LL, hero->totalOnline);
    // Times are signed 64-bit values, so a negative one is kept and not clamped to zero.
    EXPECT_EQ(-5LL, hero->createTime);
    EXPECT_EQ(3600u, hero->treasureWalletSecs);
    EXPECT_EQ(8u, hero->newbieEndTime);
    EXPECT_EQ(2u, hero->newbieCharge);
    EXPECT_EQ(-1, hero->newbieGoods);
    EXPECT_EQ(2u, hero->fashionClassify);
    // The value has both its top and its bottom bit set. It is too large for a signed 64-bit
    // number, and a double would lose the final 1, so it has to be parsed as an unsigned 64-bit
    // integer.
    EXPECT_EQ(0x8000000000000001ULL, hero->get_SingleValueUint64(Tessarine::SVC64_TotalLoginAward));
    EXPECT_EQ(1u, hero->payFlag);
    EXPECT_EQ(1700000000000LL, hero->monthPayEndTime);
    EXPECT_EQ(16LL, hero->monthGetPayTime);
    // The backpack has 20 slots of its own, and 20 + 80 = 100 is the most it can reach.
    EXPECT_EQ(100u, SlotsOf(*hero, Tessarine::Wallet_1)) << "95 extra slots are capped at 80";

    // Two records of one name merge; a record whose values repeat keeps one.
    ASSERT_EQ(2u, hero->chargeRecords.size());
    // operator[] adds an empty set when the name is missing, so the number of records has to be
    // checked before these two lookups.
    EXPECT_EQ("5;", SetOf(hero->chargeRecords[kdx_singlebyte::XString("a")]));
    EXPECT_EQ("6;30;64;", SetOf(hero->chargeRecords[kdx_singlebyte::XString("ios")]));
}

// The slot count is 20 plus backpackAdd, with the added part held to 80: 7 gives 27, while 80 and
// 81 both give 100. The value -1 also ends at the cap, as a huge unsigned number would, and does
// not shrink the backpack to 19.
TEST_F(QMHeroUnitSnapshot, BackpackFollowsBackpackAddUpToTheCap) {
    struct Case {
        const char* snapshot;
        unsigned long slots;
    } cases[] = {
        {"<Hero/>", 20},
        {"<Hero backpackAdd=\"0\"/>", 20},
        {"<Hero backpackAdd=\"7\"/>", 27},
        {"<Hero backpackAdd=\"80\"/>", 100},
        {"<Hero backpackAdd=\"81\"/>", 100},
        {"<Hero backpackAdd=\"-1\"/>", 100},
    };
    for (const Case& c : cases) {
        // A new hero for each case keeps slots granted by one snapshot from showing up in the
        // next.
        stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
        ASSERT_TRUE(LoadSnapshot(*hero, c.snapshot)) << c.snapshot;
        EXPECT_EQ(c.slots, SlotsOf(*hero, Tessarine::Wallet_1)) << c.snapshot;
    }
}

// A load replaces the whole state and does not patch it. The second snapshot names Exp alone, so
// currency 3 drops from 16 to 0, the charge records vanish and the backpack shrinks from 100 slots
// to 20. A partial snapshot therefore wipes whatever it leaves out.
TEST_F(QMHeroUnitSnapshot, AbsentKeysReadAsZeroAndReplaceEarlierValues) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    ASSERT_TRUE(LoadSnapshot(*hero, ReadFixtureText("hero/snapshot.xml")));
    ASSERT_TRUE(LoadSnapshot(*hero, "<Hero Exp=\"3\"/>"));
    EXPECT_EQ(3u, hero->get_Exp());
    EXPECT_EQ(0, hero->currencies[3]);
    EXPECT_EQ(0u, hero->get_SingleValue(Tessarine::SVC_Stamina));
    EXPECT_EQ(0, hero->lastOnline);
    EXPECT_TRUE(hero->chargeRecords.empty());
    EXPECT_EQ(20u, SlotsOf(*hero, Tessarine::Wallet_1));
}

// CRMAPSIZE and the CR_n_Size keys come from the snapshot and may claim far more than it holds.
// Loading has to stop by what is present, or the two huge cases would loop about two billion
// times. In the huge size case index 0 gives 9, index 1 gives -4 and index 2 is absent and reads
// as 0; a set keeps one 0 however many are absent, so the result is -4, 0 and 9.
TEST_F(QMHeroUnitSnapshot, ChargeRecordCountsAreBoundedByWhatTheSnapshotHolds) {
    struct Case {
        const char* what;
        const char* snapshot;
        const char* name;
        const char* values;  // the set of that name; "<none>" when it has no entry
        size_t records;
    } cases[] = {
        {"count 1, one record a of size 2 with 5 twice",
         "<Hero CRMAPSIZE=\"1\" CR_0_Name=\"a\" CR_0_Size=\"2\" CR_a_0_Value=\"5\" CR_a_1_Value=\"5\"/>", "a", "5;",
         1},
        {"negative count reads nothing",
         "<Hero CRMAPSIZE=\"-5\" CR_0_Name=\"a\" CR_0_Size=\"1\" CR_a_0_Value=\"5\"/>", "a", "<none>", 0},
        {"size 0 adds no entry", "<Hero CRMAPSIZE=\"1\" CR_0_Name=\"a\" CR_0_Size=\"0\" CR_a_0_Value=\"5\"/>", "a",
         "<none>", 0},
        {"absent size adds no entry", "<Hero CRMAPSIZE=\"1\" CR_0_Name=\"a\" CR_a_0_Value=\"5\"/>", "a", "<none>",
         0},
        {"huge count stops at the records present",
         "<Hero CRMAPSIZE=\"2147483647\" CR_0_Name=\"a\" CR_0_Size=\"1\" CR_a_0_Value=\"9\"/>", "a", "9;", 1},
        {"huge size: the values present, and 0 for the absent ones",
         "<Hero CRMAPSIZE=\"1\" CR_0_Name=\"a\" CR_0_Size=\"2000000000\" CR_a_0_Value=\"9\" CR_a_1_Value=\"-4\"/>",
         "a", "-4;0;9;", 1},
        {"a value in hexadecimal and one in octal",
         "<Hero CRMAPSIZE=\"0x1\" CR_0_Name=\"p\" CR_0_Size=\"02\" CR_p_0_Value=\"0x10\" CR_p_1_Value=\"010\"/>", "p",
         "8;16;", 1},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
        ASSERT_TRUE(LoadSnapshot(*hero, c.snapshot)) << c.what;
        EXPECT_EQ(c.records, hero->chargeRecords.size()) << c.what;
        QMHeroUnit::ChargeRecordMap::const_iterator found = hero->chargeRecords.find(kdx_singlebyte::XString(c.name));
        EXPECT_EQ(std::string(c.values), found == hero->chargeRecords.end() ? "<none>" : SetOf(found->second))
            << c.what;
    }
}

// Saving leaves out zeros and loading reads absent keys as zero, so the two rules together make
// the round trip exact. Numbers are written in decimal whatever base they were loaded from.
TEST_F(QMHeroUnitSnapshot, SaveWritesNonZeroKeysInTheirFormsAndLoadsBack) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    ASSERT_TRUE(LoadSnapshot(*hero, ReadFixtureText("hero/snapshot.xml")));
    // A record holding just a 0 is the hard case for leaving out zeros. Its size is saved as 1
    // without a value key, and on loading the absent value reads as 0, which rebuilds the same
    // set.
    hero->chargeRecords[kdx_singlebyte::XString("z")].insert(0);

    kdx_singlebyte::XmlParse saved;
    saved.m_NameText.name = kdx_singlebyte::XString("Hero");
    // One method works in both directions: 0 as the second argument writes the hero into the node,
    // 1 reads the node into the hero.
    ASSERT_TRUE(hero->SerializeXml(saved, 0, 0));
    // Records are numbered in name order, a, ios, z, and values within a record in ascending
    // order, so CR_ios_2_Value is 64. backpackAdd is saved as 80, the capped amount, although the
    // loaded snapshot asked for 95.
    const std::pair<const char*, const char*> expected[] = {
        {"c3", "16"},
        {"c5", "-3"},
        {"Exp", "100"},
        {"Combat", "511"},
        {"TotalOnline", "4294967296"},
        {"createtime", "-5"},
        {"backpackAdd", "80"},
        {"CRMAPSIZE", "3"},
        {"CR_0_Name", "a"},
        {"CR_0_Size", "1"},
        {"CR_a_0_Value", "5"},
        {"CR_1_Name", "ios"},
        {"CR_1_Size", "3"},
        {"CR_ios_0_Value", "6"},
        {"CR_ios_2_Value", "64"},
        {"CR_2_Name", "z"},
        {"CR_2_Size", "1"},
        {"CR_z_0_Value", "<absent>"},  // zero is not written
        {"TotalLoginAward", "9223372036854775809"},
        {"MonthGetPayTime", "16"},
        {"Vip", "<absent>"},
        {"c0", "<absent>"},
        {"TWalletUpdateSecs", "<absent>"},  // read on load only
        {"NewbieEndTime", "<absent>"},
        {"NewbieGoods", "-1"},
    };
    for (const auto& e : expected) EXPECT_EQ(std::string(e.second), Attr(saved, e.first)) << e.first;

    // Loading into a second prepared hero shows that the saved keys are enough by themselves, with
    // nothing left over from the first hero.
    stl::shared_ptr<QMHeroUnit> again = PreparedHero();
    ASSERT_TRUE(again->SerializeXml(saved, 1, 0));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(hero->currencies[k], again->currencies[k]) << k;
    for (int k = 0; k < QMHeroUnit::kSingleValueCount; ++k) EXPECT_EQ(hero->singleValues[k], again->singleValues[k]);
    EXPECT_EQ(hero->singleValues64[0], again->singleValues64[0]);
    EXPECT_EQ(hero->chargeRecords, again->chargeRecords);
    EXPECT_EQ(hero->totalOnline, again->totalOnline);
    EXPECT_EQ(100u, SlotsOf(*again, Tessarine::Wallet_1));
    // The first hero had 3600 here. The key is not saved, so the value is lost over a round trip
    // and has to be supplied again by whoever builds the snapshot.
    EXPECT_EQ(0u, again->treasureWalletSecs);
}

// ---- the end of loading ----

typedef HeroFixture QMHeroUnitFinishLoad;

// This hero skipped PrepareLoad, so it has no table record. With 50 gold and thresholds 0 and 10
// it would otherwise reach VIP level 1; the 0 shows that FinishLoad returned before working
// anything out.
TEST_F(QMHeroUnitFinishLoad, WithoutRecordFailsBeforeDoingAnything) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    SetVipThresholds({0, 10});
    // The array is indexed by kind minus 20, while get_SingleValue takes the kind itself. Exp, for
    // example, is kind 23 and sits at index 3.
    hero->singleValues[Tessarine::SVC_TotalGold - 20] = 50;
    EXPECT_FALSE(hero->FinishLoad());
    EXPECT_EQ(0u, hero->get_SingleValue(Tessarine::SVC_Vip));
    EXPECT_FALSE(hero->chats[0]->GetHero());
}

// The level is the index of the last threshold reached, and reaching it exactly counts: a total of
// 100 against 0, 10, 100 gives 2. The scan ends at the first threshold not reached, so 150 against
// 0, 200, 100 gives 0 and not 2. An empty list or a total below the first entry also gives 0. The
// total of 4000000000 must not turn negative in the comparison, or it would give 0.
TEST_F(QMHeroUnitFinishLoad, VipLevelIsTheLastThresholdReached) {
    struct Case {
        std::vector<int> thresholds;
        uint32_t total;
        uint32_t vip;
    } cases[] = {
        {{0, 10, 100}, 50, 1}, {{0, 10, 100}, 100, 2}, {{5, 10}, 3, 0},       {{}, 1000, 0},
        {{0, 10, 100}, 0, 0},  {{0, 200, 100}, 150, 0}, {{-5, 0}, 0, 1},      {{0, 10, 100}, 4000000000u, 2},
    };
    for (const Case& c : cases) {
        SetVipThresholds(c.thresholds);
        stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
        hero->singleValues[Tessarine::SVC_TotalGold - 20] = c.total;
        // A stale 77 makes the cases that expect 0 prove something: FinishLoad has to write the
        // level even when no threshold is reached.
        hero->singleValues[Tessarine::SVC_Vip - 20] = 77;
        ValueEvents events;
        RecordValues(*hero, events);
        ASSERT_TRUE(hero->FinishLoad());
        EXPECT_EQ(c.vip, hero->get_SingleValue(Tessarine::SVC_Vip)) << "total " << c.total;
        EXPECT_TRUE(events.empty()) << "no event for the VIP level";
    }
}

TEST_F(QMHeroUnitFinishLoad, ChatsGetTheirOwnerAndTheMaskIsClear) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    // Any non-zero mask would do; it stands for changes still waiting when loading ends.
    hero->dirtyMask = 5;
    ASSERT_TRUE(hero->FinishLoad());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hero, hero->chats[i]->GetHero()) << i;
    EXPECT_EQ(0u, hero->dirtyMask);
    EXPECT_EQ(1, hero.use_count()) << "chats hold the hero weakly";
}

TEST_F(QMHeroUnitFinishLoad, SubjectsTheLevelAllowsAreAddedAndAllFinished) {
    // The second argument is the hero level a subject needs. The factories must be registered and
    // sorted before FinishLoad, which creates the missing subjects from them.
    QMSubjectFactory::RegisterSubjectFactory(QMSubjectFactory::MakeFactory<HeroProbeKindA>(), 0, 5);
    QMSubjectFactory::RegisterSubjectFactory(QMSubjectFactory::MakeFactory<HeroProbeKindB>(), 0, 2);
    QMSubjectFactory::RegisterSubjectFactory(QMSubjectFactory::MakeFactory<HeroProbeKindHigh>(), 20, 1);
    QMSubjectFactory::SortFactories();

    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();  // level 1
    // A page already created "HeroProbeA" before the end marker.
    stl::shared_ptr<Tessarine::QMSubject> early = hero->EnableSubject("HeroProbeA", true);
    ASSERT_TRUE(early);
    // The value is written straight into the subject, so it can reach the hero's total below only
    // if FinishLoad sums the subjects again.
    early->battleData.MaxLife.x = 40;

    ASSERT_TRUE(hero->FinishLoad());
    // HeroProbeA existed already and is kept, not created a second time. That is why there are two
    // subjects and why it comes first.
    ASSERT_EQ(2u, hero->subjectList.size());
    EXPECT_EQ(std::string("HeroProbeA"), hero->subjectList[0]->get_SubjectName());
    EXPECT_EQ(std::string("HeroProbeB"), hero->subjectList[1]->get_SubjectName());
    EXPECT_FALSE(hero->FindSubject("HeroProbeHigh")) << "needs level 20";

    // finishCalls belongs to the probe type, so the list's base pointers have to be cast back
    // before the calls can be compared.
    HeroProbeSubject* a = dynamic_cast<HeroProbeSubject*>(hero->subjectList[0].get());
    HeroProbeSubject* b = dynamic_cast<HeroProbeSubject*>(hero->subjectList[1].get());
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    const std::vector<std::pair<int, int>> twice = {{1, 1}, {1, 1}};
    const std::vector<std::pair<int, int>> once = {{1, 1}};
    EXPECT_EQ(twice, a->finishCalls) << "once when created by its page, once at the end";
    EXPECT_EQ(once, b->finishCalls);
    EXPECT_EQ(40, hero->subjectBattleData.MaxLife.x) << "re-summed";
    EXPECT_EQ(0u, hero->dirtyMask);

    // The typed pointers of kinds without a class stay empty.
    EXPECT_FALSE(hero->heroStateSubject);
    EXPECT_FALSE(hero->missionSubject);
    EXPECT_FALSE(hero->guildSubject);
    EXPECT_FALSE(hero->fashionSubject);
    EXPECT_FALSE(hero->achievementSubject);
}

// Changing a subject's battle values does not by itself reach the hero. The subject has to strike
// dirty, which sets the hero's mask, and the next update then re-sums and clears the mask. Code
// that changes such values without striking dirty leaves the hero on the old total.
TEST_F(QMHeroUnitFinishLoad, UpdateReSumsOnlyWhileTheMaskIsSet) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    stl::shared_ptr<HeroProbeSubject> probe = stl::shared_ptr<HeroProbeSubject>::make();
    ASSERT_TRUE(hero->AddSubject(probe));
    probe->battleData.PhysicDamage.x = 7;
    // The mask is cleared by hand because adding a subject may have set it, and the first update
    // has to run on a clean one.
    hero->dirtyMask = 0;
    hero->update(0.1f);
    EXPECT_EQ(0, hero->subjectBattleData.PhysicDamage.x) << "clean mask: nothing re-summed";
    probe->StrikeDirty(probe.get());
    EXPECT_NE(0u, hero->dirtyMask);
    hero->update(0.1f);
    EXPECT_EQ(7, hero->subjectBattleData.PhysicDamage.x);
    EXPECT_EQ(0u, hero->dirtyMask);
}

// ---- battle values ----

typedef HeroFixture QMHeroUnitBattle;

TEST_F(QMHeroUnitBattle, FlushBDStartsFromTheRecordAndAddsTheBlocks) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    // This is a copy by value, taken before the first flush, so that the last comparison can
    // reveal a write to the table record.
    const Tessarine::BattleData base = hero->heroAttribute->BD;
    // The three blocks get different amounts, so a block that is left out or added twice changes
    // the sum of 60.
    hero->equipBattleData.MaxLife.x = 10;
    hero->subjectBattleData.MaxLife.x = 20;
    hero->petBattleData.MaxLife.x = 30;
    hero->petBattleData.Critical.x = 4;
    hero->FlushBD();
    // The record's life, the three blocks (60) and what the primary stats give
    // (2 x 12 + 2 x 3 + 8 x 8 = 94), then the record's per-mille life bonus.
    const long life = (base.MaxLife.x + 60 + 94) * (1000 + base.MaxLife.y) / 1000;
    EXPECT_EQ(life, hero->battleData->MaxLife.x);
    // The bonus in y is per mille and is applied after the blocks are added, with integer
    // division. A record with x 100 and y 50, for instance, would give (100 + 4) * 1050 / 1000 =
    // 109.
    EXPECT_EQ((base.Critical.x + 4) * (1000 + base.Critical.y) / 1000, hero->battleData->Critical.x);
    EXPECT_EQ(static_cast<uint32_t>(life), hero->maxLife);
    // A flush starts from the record and not from its own last result, so it may be called after
    // any change. Otherwise the 60 from the blocks would pile up with each call.
    hero->FlushBD();
    EXPECT_EQ(life, hero->battleData->MaxLife.x) << "recomputed, not added twice";
    EXPECT_EQ(base, hero->heroAttribute->BD) << "the table record is untouched";

    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    bare->FlushBD();  // no record, no battle data: nothing to do
    EXPECT_EQ(0u, bare->maxLife);
}

TEST_F(QMHeroUnitBattle, ResetAttFillsLifeAndManaAndTellsTwice) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    // The maxima are set directly in the battle data, and resetAtt is expected to fill life and
    // mana from them as they stand, without a flush that would overwrite them.
    hero->battleData->MaxLife.x = 500;
    hero->battleData->MaxMana.x = 200;
    hero->life = 3;
    hero->canMove = false;
    std::vector<std::pair<int, int>> events;
    std::vector<std::pair<int, int>>* into = &events;
    Tessarine::QMBattleUnit* self = hero.get();
    hero->battleEvent += [into, self](Tessarine::QMBattleUnit* unit, Tessarine::BattleUnitEvent e, int v) {
        EXPECT_EQ(self, unit);
        into->push_back(std::make_pair(static_cast<int>(e), v));
    };
    hero->resetAtt();
    EXPECT_EQ(500u, hero->life);
    EXPECT_EQ(200u, hero->mana);
    EXPECT_TRUE(hero->canMove);
    // Two events, both with value 0, have to arrive in this order.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}};
    EXPECT_EQ(expected, events);

    // Life is unsigned, so -8 stored as it is would become 4294967288. It has to be held at 0
    // before the conversion.
    hero->battleData->MaxLife.x = -8;
    hero->resetAtt();
    EXPECT_EQ(0u, hero->life) << "a negative value does not wrap";
}

// ---- accessors ----

typedef HeroFixture QMHeroUnitAccess;

TEST_F(QMHeroUnitAccess, MaxExpTakesTheLevelRowUpToTheLast) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    // This has to run before SetLevelRows, while the table still has no rows; the lookup answers 0
    // then.
    EXPECT_EQ(0, hero->get_MaxExp()) << "empty table";
    // The rows stand for levels 1, 2 and 3. Level 60 is past the end and takes the last row, 900,
    // while levels below 1 have no row and give 0.
    SetLevelRows({100, 400, 900});
    // Level L reads the row whose first column is L; past the top, the top row.
    struct Case {
        int level;
        int exp;
    } cases[] = {{1, 100}, {2, 400}, {3, 900}, {4, 900}, {60, 900}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        hero->attribute->Level = c.level;
        EXPECT_EQ(c.exp, hero->get_MaxExp()) << c.level;
    }
    // The loop leaves the level at -1, and the answer is still 150, so the stamina maximum does
    // not depend on the level.
    EXPECT_EQ(150u, hero->get_MaxStamina());
    EXPECT_FALSE(hero->IsOverlooKCity());
}

// Despite its name, AddExp sets the value: 100 followed by 7 leaves 7, not 107, and the event
// carries the difference 7 - 100 = -93. A 0 is ignored, so experience cannot be reset to 0 this
// way. The event fires with either value of the flag.
TEST_F(QMHeroUnitAccess, AddExpReplacesAndFiresOnlyForNonZero) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    ValueEvents events;
    RecordValues(*hero, events);
    hero->AddExp(0, true);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0u, hero->get_Exp());
    hero->AddExp(100, false);
    hero->AddExp(7, true);
    EXPECT_EQ(7u, hero->get_Exp());
    const ValueEvents expected = {std::make_tuple(23, 100, 100), std::make_tuple(23, 7, -93)};
    EXPECT_EQ(expected, events);
}

TEST_F(QMHeroUnitAccess, EquipableUnitByIndexAndGuid) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    EXPECT_EQ(hero.get(), hero->get_EquipableUnit(0u).get());
    // Other indexes give an empty pointer and do not fall back to the hero, so callers have to
    // test the result.
    EXPECT_FALSE(hero->get_EquipableUnit(1u));
    EXPECT_FALSE(hero->get_EquipableUnit(3u));
    const _GUID none = {};
    EXPECT_EQ(hero.get(), hero->get_EquipableUnit(none).get());
    EXPECT_FALSE(hero->get_EquipableUnit(goods_test_support::GuidOfId(5)));
    EXPECT_TRUE(none == hero->GetBuddyIdentify());
}

TEST_F(QMHeroUnitAccess, RankAndGuildAnswers) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    hero->singleValues[Tessarine::SVC_Rank - 20] = 42;
    EXPECT_EQ(42u, hero->GetAthleticsRank());
    EXPECT_TRUE(hero->GetGuildName().IsEmpty()) << "no guild subject";
    // The string starts with text in it, so an answer that merely handed the argument back
    // unchanged would be noticed.
    kdx_singlebyte::XString position("keep");
    EXPECT_TRUE(hero->GetGuildPosition(position).IsEmpty());
}

// ---- final teardown ----

typedef HeroFixture QMHeroUnitTeardown;

TEST_F(QMHeroUnitTeardown, FinalDestroyReleasesTheGraph) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    stl::shared_ptr<HeroProbeSubject> probe = stl::shared_ptr<HeroProbeSubject>::make();
    ASSERT_TRUE(hero->AddSubject(probe));
    ASSERT_TRUE(hero->FinishLoad());
    int moneyCalls = 0;
    int* calls = &moneyCalls;
    hero->moneyEvent += [calls](Tessarine::MoneyClassify, int, int) { ++*calls; };
    // Weak pointers watch the chat and the notices without keeping them alive; strong ones would
    // make the two expiry checks below fail.
    stl::weak_ptr<Tessarine::QMBaseChat> chat = hero->chats[1];
    stl::weak_ptr<Tessarine::QMTipinfo> notices = hero->notices;

    // Destroy only marks the hero. The graph is released in the next update, so a caller has to
    // keep the hero alive and update it once more.
    hero->Destroy();
    hero->update(0.0f);  // the pending destroy runs now
    EXPECT_TRUE(hero->subjectsByName.empty());
    EXPECT_TRUE(hero->subjectList.empty());
    // The count of 1 is this test's own pointer: both the name map and the subject list have let
    // go.
    EXPECT_EQ(1, probe.use_count());
    EXPECT_TRUE(chat.expired());
    EXPECT_TRUE(notices.expired());
    EXPECT_EQ(nullptr, hero->heroAttribute);
    EXPECT_FALSE(hero->wallets[1]);
    // The hero object outlives its teardown for as long as someone holds it, so a late currency
    // change must still return normally with the wallets and the record gone.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 5, false, false, false, false);
    EXPECT_EQ(0, moneyCalls) << "subscribers were removed";
    // Routing after teardown reaches no channel.
    hero->Chat_receivedNewMsg(0, "x", "y", "", 0);
    hero->Chat_receivedMoudleNewMsg(0, "x", "", "", 0);
}

// ---- chat routing ----

typedef HeroFixture QMHeroUnitChat;

TEST_F(QMHeroUnitChat, ReceivedMessagesGoToTheirChannel) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    ASSERT_TRUE(hero->FinishLoad());
    std::vector<std::pair<int, int>> events;  // (channel, event)
    std::vector<std::pair<int, int>>* into = &events;
    // The same handler listens on all four chats and records which one spoke, so a message that
    // also reached a wrong channel would show up as an extra pair.
    for (int i = 0; i < 4; ++i) {
        hero->chats[i]->chatEvent += [into](Tessarine::ChatEvent e, Tessarine::ChatType t, int,
                                            const kdx_singlebyte::XString&, const kdx_singlebyte::XString&,
                                            const kdx_singlebyte::XString&, bool, unsigned, unsigned,
                                            unsigned char) {
            into->push_back(std::make_pair(static_cast<int>(t), static_cast<int>(e)));
        };
    }
    // Channels outside the known range, here 5 and -1, produce no event. Channel 4 has no chat of
    // its own: it ends on channel 3 and gives two events there, in this order.
    struct Case {
        int channel;
        std::vector<std::pair<int, int>> events;
    } cases[] = {
        {5, {}},
        {-1, {}},
        {0, {{0, 0}}},
        {2, {{2, 0}}},
        {3, {{3, 0}}},
        {4, {{3, 0}, {3, 2}}},  // the broadcast handler keeps it, then announces it
    };
    for (const Case& c : cases) {
        events.clear();
        hero->Chat_receivedNewMsg(c.channel, "hello", "someone", "", 3);
        EXPECT_EQ(c.events, events) << "channel " << c.channel;
    }
    ASSERT_FALSE(hero->chats[0]->GetMessages().empty());
    // Of the cases above, only channel 0 writes to this chat, so the last message is that one and
    // carries the 3 passed as the final argument.
    EXPECT_EQ(3, hero->chats[0]->GetMessages().back().vipLevel);

    events.clear();
    hero->Chat_receivedMoudleNewMsg(0, "module", "", "", 0);
    // A module message ends on channel 3 although its first argument is 0, and it gives a single
    // event 3 without the event 0 of an ordinary message.
    const std::vector<std::pair<int, int>> module = {{3, 3}};
    EXPECT_EQ(module, events);
}

TEST_F(QMHeroUnitChat, VoiceMessagesNeedAChannelOfTheHero) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    ASSERT_TRUE(hero->FinishLoad());
    // Counting from here keeps the test independent of messages that may already be in the chat
    // after FinishLoad.
    const size_t before = hero->chats[0]->GetMessages().size();
    // Voice messages have to pass the same channel check as text, above and below the range;
    // otherwise 7 or -2 would index outside the four chats.
    hero->Chat_receiveVoiceChatMsg(7, "someone", 11, 3);
    hero->Chat_receiveVoiceChatMsg(-2, "someone", 11, 3);
    EXPECT_EQ(before, hero->chats[0]->GetMessages().size());
    hero->Chat_receiveVoiceChatMsg(0, "someone", 11, 3);
    ASSERT_EQ(before + 1, hero->chats[0]->GetMessages().size());
    const Tessarine::QMBaseChat::PrivateMsgUnit& unit = hero->chats[0]->GetMessages().back();
    EXPECT_TRUE(unit.voice);
    EXPECT_EQ(11u, unit.voiceId);
    EXPECT_EQ(3u, unit.voiceLength);
    // Without an application there is no cache to hand the data to.
    std::vector<char> data(4, 'v');
    hero->Chat_receiveRequestVoiceChatDataMsg(0, 11, data, 4);
    // Saying on a channel the hero lacks does nothing.
    hero->Chat_sayMsg(9, "x", "");
    hero->Chat_sayMsg(-1, "x", "");
}

TEST_F(QMHeroUnitChat, VoiceDataGoesToTheApplicationsCache) {
    stl::shared_ptr<QMHeroUnit> hero = PreparedHero();
    std::vector<char> data = {'a', 'b', 'c'};
    {
        // The cache is reached through the application object, which is the shared one while it
        // lives. The inner scope ends it before the test does, so later tests again start without
        // an application.
        Tessarine::AppDelegate app;
        hero->Chat_receiveRequestVoiceChatDataMsg(0, 21, data, 9);  // no cache made: nothing to do
        stl::shared_ptr<Tessarine::QMVoiceChatCache> cache = stl::shared_ptr<Tessarine::QMVoiceChatCache>::make();
        app.setVoiceChatCache(cache);
        // The channel differs from the call above, yet the data is found by voice id 21 alone. The
        // 9 is the record time and not a byte count; the data has 3 bytes.
        hero->Chat_receiveRequestVoiceChatDataMsg(2, 21, data, 9);
        EXPECT_TRUE(cache->IsHasChatData(21));
        EXPECT_EQ(9, cache->GetRecordTime(21));
        EXPECT_EQ(data, cache->GetChatData(21));
    }
    ASSERT_EQ(nullptr, Tessarine::sharedAppDelegate());
}

}  // namespace qmherounit_test

// Pass conditions, hero-in-area effectors and the battle-end family: the
// registries in their order, unknown ids, the time text, the kill and time
// descriptions as tables, the kinds' keys, and the next-wave request's bytes
// through the game connection's capture mode.

#include "battle/BattlePassCondition.h"

#include <gtest/gtest.h>

#include "../tables/TableTestSupport.h"

#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/Language.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCTime.h"
#include "tables/AttributeContent.h"
#include "tables/KDXFactory.h"

namespace battlepasscondition_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using table_test_support::LogHas;
using table_test_support::ParseGuid;
using table_test_support::ReadRecord;
using table_test_support::ReadTable;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using table_test_support::Text;

using namespace Tessarine;

// A vector of pairs, not a map, so that registration order and any duplicate entry stay visible in
// a comparison.
typedef std::vector<std::pair<unsigned long long, std::string>> Registrations;

// Reads the factory of one family, which is a separate singleton for each Base. A null name is
// turned into "" because a std::string must not be built from a null pointer.
template <class Base>
Registrations RegistrationsOf() {
    Registrations out;
    for (const auto& r : KDXFactoryT<unsigned long long, Base>::GetInstance()->GetRegistrations())
        out.emplace_back(r.first, r.second ? r.second : "");
    return out;
}

// Fills the pass-condition and hero-in-area factories. The battle-end family has no call here, and
// its registry is expected to be empty. The factories are shared by all tests in the process, so
// this has to stay harmless when it runs again before each test.
void RegisterAll() {
    BattlePassCondition::RegisterEffectors();
    BattleHeroInAreaEffector::RegisterEffectors();
}

// The first two GUIDs match the two rows of the table below, and the third matches neither, which
// gives the tests a named, a nameless and an unknown target.
const char* const kWolfGuid = "B1000001-0000-0000-0000-000000000001";
const char* const kNamelessGuid = "B1000002-0000-0000-0000-000000000002";
const char* const kMissingGuid = "B1000009-0000-0000-0000-000000000009";

// A battle NPC table of this test's own: a named and a nameless record.
const char* const kNpcTable =
    "<BattleNpcAttribute>"
    "<item ID=\"1\" Guid=\"B1000001-0000-0000-0000-000000000001\" Name=\"狼王\"/>"
    "<item ID=\"2\" Guid=\"B1000002-0000-0000-0000-000000000002\"/>"
    "</BattleNpcAttribute>";

// The registries filled as at start-up, the fixture folder as bundle.
class BattlePassRules : public TableFixture {
protected:
    // The base fixture is set up first, then the registries are filled, because creating a
    // condition by id looks it up there.
    void SetUp() override {
        TableFixture::SetUp();
        RegisterAll();
    }
};

// A translation table for the test, dropped again afterwards.
class BattlePassTranslated : public BattlePassRules {
protected:
    // Translations are global state, so any left by an earlier test are dropped before this one
    // loads its own.
    void SetUp() override {
        BattlePassRules::SetUp();
        __language_destroy();
    }
    // The translations go before the base fixture is torn down, so later tests see the Chinese
    // source texts again.
    void TearDown() override {
        __language_destroy();
        BattlePassRules::TearDown();
    }
};


// ---- registries ----

TEST(BattlePassRegistries, EveryKindInOrderWithItsNameAndOnlyOnce) {
    RegisterAll();
    RegisterAll();  // a second start-up changes nothing
    // Comparing the complete list checks three things at once: the order, the names, and that the
    // second RegisterAll added no duplicates.
    EXPECT_EQ(RegistrationsOf<BattlePassCondition>(),
              (Registrations{{BattlePassCondition_KillMonsters::CLASS_ID, "杀死怪"},
                             {BattlePassCondition_TimeLimit::CLASS_ID, "时间限制"}}));
    EXPECT_EQ(RegistrationsOf<BattleHeroInAreaEffector>(),
              (Registrations{{BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID, "刷怪"}}));
    EXPECT_TRUE(RegistrationsOf<BattleEndEffector>().empty());
}

TEST_F(BattlePassRules, EveryRegisteredIdCreatesItsKind) {
    for (const auto& r : RegistrationsOf<BattlePassCondition>()) {
        REF<BattlePassCondition> made = BattlePassCondition::CreateCondition(r.first);
        ASSERT_NE(made, nullptr) << r.second;
        // The factory's own reference has passed to the REF, so exactly one is left.
        EXPECT_EQ(made->GetRefCount(), 1);
        void* kind = nullptr;
        EXPECT_TRUE(made->QueryInterface(r.first, &kind)) << r.second;
        EXPECT_EQ(kind, static_cast<void*>(made.get()));
        // A successful QueryInterface adds a reference for the pointer it hands out, and the
        // caller has to give it back. Without this Release the count check at the end of the loop
        // would see 2 instead of 1.
        if (kind) made->Release();
        void* root = nullptr;
        // Id 0 is answered by every condition made here, whatever its kind, and counts a reference
        // like any other successful query.
        EXPECT_TRUE(made->QueryInterface(0, &root));
        if (root) made->Release();
        // Another family's id is not answered.
        void* other = &root;
        // The out pointer starts as a non-null address, so finding it null afterwards proves that
        // a refused query clears it.
        EXPECT_FALSE(made->QueryInterface(BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID, &other));
        EXPECT_EQ(other, nullptr);
        // Back at 1: both successful queries were paired with a Release, and the refused one added
        // nothing.
        EXPECT_EQ(made->GetRefCount(), 1);
    }
    for (const auto& r : RegistrationsOf<BattleHeroInAreaEffector>()) {
        REF<BattleHeroInAreaEffector> made = BattleHeroInAreaEffector::CreateEffector(r.first);
        ASSERT_NE(made, nullptr) << r.second;
        void* kind = nullptr;
        EXPECT_TRUE(made->QueryInterface(r.first, &kind));
        if (kind) made->Release();
        // A null out pointer is accepted, which lets a query serve as a plain type test.
        EXPECT_FALSE(made->QueryInterface(BattlePassCondition_TimeLimit::CLASS_ID, nullptr));
    }
    // The kinds answer only their own id.
    REF<BattlePassCondition> kill = BattlePassCondition::CreateCondition(BattlePassCondition_KillMonsters::CLASS_ID);
    EXPECT_FALSE(kill->QueryInterface(BattlePassCondition_TimeLimit::CLASS_ID, nullptr));
    // Creating known ids must leave the log empty, as only unknown ids are reported.
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(BattlePassRules, UnknownIdsCreateNothingAndLogOnce) {
    // An id from one family is unknown to the others: the next-wave id fails as a pass condition,
    // and the kill id fails as an area effector. The logged numbers are the full unsigned 64-bit
    // ids, as the ULLONG_MAX row shows.
    struct Case {
        const char* family;
        unsigned long long id;
        bool made;
        const char* logged;
    };
    const Case cases[] = {
        {"pass", 0, false, "BattlePassCondition::CreateCondition: unknown class id 0"},
        {"pass", 7, false, "BattlePassCondition::CreateCondition: unknown class id 7"},
        {"pass", BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID, false,
         "BattlePassCondition::CreateCondition: unknown class id 7400204196867305818"},
        {"area", BattlePassCondition_KillMonsters::CLASS_ID, false,
         "BattleHeroInAreaEffector::CreateEffector: unknown class id 13886719963409996519"},
        {"area", ULLONG_MAX, false, "BattleHeroInAreaEffector::CreateEffector: unknown class id 18446744073709551615"},
        // No battle-end kind exists, so no id creates one.
        {"end", BattlePassCondition_TimeLimit::CLASS_ID, false,
         "BattleEndEffector::CreateEffector: unknown class id 2578732931797282431"},
        {"end", 1, false, "BattleEndEffector::CreateEffector: unknown class id 1"},
    };
    for (const Case& c : cases) {
        // Copied into a std::string so that == compares the letters. On two const char pointers it
        // would compare addresses.
        const std::string family = c.family;
        bool made = false;
        if (family == "pass") made = BattlePassCondition::CreateCondition(c.id) != nullptr;
        if (family == "area") made = BattleHeroInAreaEffector::CreateEffector(c.id) != nullptr;
        if (family == "end") made = BattleEndEffector::CreateEffector(c.id) != nullptr;
        EXPECT_EQ(made, c.made) << c.logged;
        // The log must hold exactly this one line in each round, which also relies on TakeLog
        // emptying it. Otherwise the second row would find two lines.
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.logged});
    }
}

// ---- the time text ----

TEST(BattleTimeConvertWord, HoursMinutesAndSecondsBelowAnHour) {
    // Zero parts are left out, and seconds appear only while the hours are 0. 7325 is 2 * 3600 + 2
    // * 60 + 5, so the 5 seconds are dropped. Division truncates toward zero, so each part of a
    // negative time has its own sign: -90 gives -1 minute and -30 seconds. INT_MAX is 596523 hours
    // and 847 seconds, which leaves 14 minutes. INT_MIN has no positive int counterpart, so it has
    // to work without negating the value first.
    struct Case {
        int seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "1秒"},
        {59, "59秒"},
        {60, "1分"},
        {90, "1分30秒"},
        {3599, "59分59秒"},
        {3600, "1小时"},
        {3659, "1小时"},  // under a minute past the hour, and no seconds from an hour on
        {3661, "1小时1分"},
        {7325, "2小时2分"},
        {-1, "-1秒"},
        {-59, "-59秒"},
        {-60, "-1分"},
        {-90, "-1分-30秒"},
        {-3600, "-1小时"},
        {-3661, "-1小时-1分"},
        {INT_MAX, "596523小时14分"},
        {INT_MIN, "-596523小时-14分"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(TimeConvert_Word(c.seconds)), c.text) << c.seconds;
}

// ---- kill monsters ----

TEST_F(BattlePassRules, KillMonstersDescriptionsAndTheBuiltTextStays) {
    // An empty "desc" is built from up to three pieces: the time when Secs is not 0, the word for
    // "all" when Amount is 0, and the target's name. The progress suffix is added only when Amount
    // is not 0, so progress 5 with Amount 0 does not show. Progress is printed as given, even -1.
    struct Case {
        const char* desc;
        uint32_t amount;
        const char* monster;  // null: the null GUID
        uint32_t secs;
        int progress;
        const char* text;
        const char* kept;  // "desc" afterwards
    };
    const Case cases[] = {
        {"", 3, nullptr, 90, 1, "1分30秒内击败敌人：1 / 3", "1分30秒内击败敌人"},
        {"", 0, nullptr, 0, 5, "击败全部敌人", "击败全部敌人"},
        {"", 0, nullptr, 3600, 0, "1小时内击败全部敌人", "1小时内击败全部敌人"},
        {"", 1, nullptr, 0, -1, "击败敌人：-1 / 1", "击败敌人"},
        // No record in the store has this GUID.
        {"", 5, kMissingGuid, 0, 2, "击败未知敌人：2 / 5", "击败未知敌人"},
        // A given text is kept as it is; only the progress is added.
        {"清除守卫", 2, nullptr, 90, 0, "清除守卫：0 / 2", "清除守卫"},
        {"清除守卫", 0, kMissingGuid, 90, 4, "清除守卫", "清除守卫"},
    };
    for (const Case& c : cases) {
        BattlePassCondition_KillMonsters kill;
        kill.desc = c.desc;
        kill.Amount = c.amount;
        kill.Monster = c.monster ? ParseGuid(c.monster) : _GUID();
        kill.Secs = c.secs;
        EXPECT_EQ(Text(kill.GetDescription(c.progress)), c.text) << c.text;
        // The kept text has no progress in it. If the suffix were stored too, the next call would
        // append a second one.
        EXPECT_EQ(Text(kill.desc), c.kept);
        // Built once: changing the keys afterwards leaves the text as it is.
        kill.Secs = 0;
        // Amount is left alone here because it still decides, on every call, whether the suffix is
        // added and what its total is.
        kill.Monster = _GUID();
        EXPECT_EQ(Text(kill.GetDescription(c.progress)), c.text) << c.text;
    }
}

TEST_F(BattlePassRules, KillMonstersNamesItsTargetFromTheNpcTable) {
    // This table is passed to TargetName and BuildDescription directly, so the expected names
    // depend on the two rows above and not on the fixture's table.
    _AttributeList<BattleNpcAttribute> npcs;
    ASSERT_TRUE(ReadTable(kNpcTable, npcs));
    // There are three different fallbacks: the null GUID means any enemy, a GUID without a record
    // means an unknown enemy, and a record with an empty Name means a nameless one. For the time,
    // 61 seconds reads as 1 minute 1 second.
    struct Case {
        const char* monster;
        uint32_t amount;
        uint32_t secs;
        const char* name;
        const char* built;
    };
    const Case cases[] = {
        {nullptr, 1, 0, "敌人", "击败敌人"},
        {kWolfGuid, 1, 0, "狼王", "击败狼王"},
        {kWolfGuid, 0, 61, "狼王", "1分1秒内击败全部狼王"},
        {kNamelessGuid, 0, 0, "无名敌人", "击败全部无名敌人"},
        {kMissingGuid, 2, 30, "未知敌人", "30秒内击败未知敌人"},
    };
    for (const Case& c : cases) {
        const _GUID monster = c.monster ? ParseGuid(c.monster) : _GUID();
        EXPECT_EQ(Text(BattlePassCondition_KillMonsters::TargetName(monster, &npcs)), c.name);
        BattlePassCondition_KillMonsters kill;
        kill.Monster = monster;
        kill.Amount = c.amount;
        kill.Secs = c.secs;
        // BuildDescription returns the text without progress and leaves "desc" empty. Storing it
        // is the work of GetDescription, so building again with another table is still possible.
        EXPECT_EQ(Text(kill.BuildDescription(&npcs)), c.built);
        EXPECT_TRUE(kill.desc.IsEmpty());  // building alone keeps nothing
    }
}

TEST_F(BattlePassRules, KillMonstersReadsTheStoresNpcTable) {
    _AttributeList<BattleNpcAttribute>& store =
        AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml");
    // The loop has no break, so this ends up as the last named record. The plain pointer stays
    // usable because the store's list keeps its own reference to the record.
    const BattleNpcAttribute* named = nullptr;
    for (const REF<BattleNpcAttribute>& npc : store.records)
        if (!npc->Name.IsEmpty()) named = npc.get();
    ASSERT_NE(named, nullptr) << "the fixture battle NPC table has a named record";
    BattlePassCondition_KillMonsters kill;
    kill.Monster = named->Guid;
    kill.Amount = 2;
    // GetDescription takes no table, so finding the name here shows that it looks the GUID up in
    // the store itself.
    EXPECT_EQ(Text(kill.GetDescription(1)), "击败" + Text(named->Name) + "：1 / 2");
}

TEST(BattlePassKinds, TimeConditionsAndValidity) {
    // The two kinds treat zero seconds differently. For a kill condition time is optional: 0 means
    // no limit and the condition is still valid. A time limit is a time condition even at 0, but
    // then it is not valid. UINT_MAX must come through unchanged as an unsigned value.
    struct Case {
        const char* kind;
        uint32_t secs;
        unsigned int limit;
        bool timed;
        bool valid;
    };
    const Case cases[] = {
        {"kill", 0, 0, false, true},       {"kill", 90, 90, true, true},
        {"time", 0, 0, true, false},       {"time", 3600, 3600, true, true},
        {"time", UINT_MAX, UINT_MAX, true, true},
    };
    for (const Case& c : cases) {
        REF<BattlePassCondition> rule;
        if (std::string(c.kind) == "kill") {
            BattlePassCondition_KillMonsters* kill = new BattlePassCondition_KillMonsters();
            kill->Secs = c.secs;
            rule = kill;
            // A new object starts with one reference that belongs to its creator, and assigning it
            // to the REF adds another. Releasing the creator's share leaves the REF as sole owner.
            // Done before the assignment, it would destroy the object; left out, it would leak it.
            kill->Release();
        } else {
            BattlePassCondition_TimeLimit* time = new BattlePassCondition_TimeLimit();
            time->Secs = c.secs;
            rule = time;
            time->Release();
        }
        EXPECT_EQ(rule->GetTimeCondition(), c.limit) << c.kind << c.secs;
        EXPECT_EQ(rule->isTimeCondition(), c.timed) << c.kind << c.secs;
        EXPECT_EQ(rule->IsValid(), c.valid) << c.kind << c.secs;
    }
}

// ---- time limit ----

TEST(BattlePassKinds, TimeLimitDescriptions) {
    // Here "desc" works as a switch: when it is empty the result is empty, and any other text is
    // replaced by one built from Secs. SucOrFail picks the wording: true asks to hold out for the
    // time, false to finish within it. So "x" with 90 seconds and true gives the hold-out text for
    // 1 minute 30 seconds.
    struct Case {
        const char* desc;
        uint32_t secs;
        bool sucOrFail;
        const char* text;
    };
    const Case cases[] = {
        {"", 3600, true, ""},
        {"", 3600, false, ""},
        {"守住", 3600, true, "坚持1小时"},
        {"x", 3600, false, "1小时内通关"},
        {"x", 90, true, "坚持1分30秒"},
        {"x", 3661, false, "1小时1分内通关"},
        {"x", 0, false, "内通关"},  // no time gives an empty time text
    };
    for (const Case& c : cases) {
        BattlePassCondition_TimeLimit limit;
        limit.desc = c.desc;
        limit.Secs = c.secs;
        limit.SucOrFail = c.sucOrFail;
        EXPECT_EQ(Text(limit.GetDescription(7)), c.text) << c.desc << c.secs;
        // The text replaces "desc" and the next call gives the same.
        EXPECT_EQ(Text(limit.desc), c.text);
        // The first call has already overwritten "desc", yet the result is the same, since only
        // whether it is empty matters. The progress argument changes from 7 to 0 without effect.
        EXPECT_EQ(Text(limit.GetDescription(0)), c.text);
    }
}

TEST_F(BattlePassTranslated, DescriptionsUseTranslatedTextsWhoseFormatsMatch) {
    // In the language file a line starting with ":" holds the source text and the following ">"
    // line its translation. As the results below show, "\p" in a translation comes out as a space.
    const std::string path = data + "/pass_lang.txt";
    // The progress suffix's translation takes a text where a number goes: it
    // is not used.
    std::ofstream(path, std::ios::binary) << ":敌人\n>enemy\n:击败%s\n>Defeat\\p%s\n:%s内%s\n>in\\p%s:\\p%s\n"
                                             ":%d小时\n>%dh\n:%d分\n>%dm\n:%d秒\n>%ds\n:坚持%s\n>Hold\\p%s\n"
                                             ":：%d / %d\n>\\p(%s/%d)\n";
    // The stream above was a temporary, so the file is already flushed and closed when it is read
    // here.
    __language_readfile(path.c_str());
    // Checks first that the file was loaded. Otherwise each later mismatch would look like a
    // formatting error.
    ASSERT_STREQ(__language_translate_utf8("敌人"), "enemy");

    EXPECT_EQ(Text(TimeConvert_Word(3661)), "1h1m");
    EXPECT_EQ(Text(TimeConvert_Word(90)), "1m30s");
    BattlePassCondition_KillMonsters kill;
    kill.Amount = 3;
    kill.Secs = 90;
    // The pieces are translated one inside the other: the target becomes "enemy", then "Defeat
    // enemy", and that fills the second slot of the time pattern after "1m30s". The suffix keeps
    // its source form because its translation has %s where the source has %d, and using it would
    // read a number as a text pointer.
    EXPECT_EQ(Text(kill.GetDescription(1)), "in 1m30s: Defeat enemy：1 / 3");
    BattlePassCondition_TimeLimit limit;
    limit.desc = "x";
    limit.Secs = 3661;
    limit.SucOrFail = true;
    EXPECT_EQ(Text(limit.GetDescription(0)), "Hold 1h1m");
    limit.SucOrFail = false;
    // Flipping SucOrFail on the same object changes the text, so a time limit is rebuilt on each
    // call, unlike a kill condition. The time inside is still translated although the sentence
    // around it is not.
    EXPECT_EQ(Text(limit.GetDescription(0)), "1h1m内通关");  // no translation: the source text
}

// ---- the kinds' keys ----

TEST_F(BattlePassRules, KindsReadAndWriteTheirKeys) {
    // Secs is written in hexadecimal to show that the reader accepts the 0x prefix: 0x10 is read
    // as 16.
    const std::string element = "<PassCondition ID=\"13886719963409996519\" desc=\"d\" Amount=\"4\""
                                " Monster=\"B1000001-0000-0000-0000-000000000001\" Secs=\"0x10\"/>";
    REF<BattlePassCondition> made = BattlePassCondition::CreateCondition(BattlePassCondition_KillMonsters::CLASS_ID);
    ASSERT_TRUE(ReadRecord(element, *made));
    // The cast is sound because the condition was created from the kill kind's own id.
    BattlePassCondition_KillMonsters* kill = static_cast<BattlePassCondition_KillMonsters*>(made.get());
    EXPECT_EQ(kill->ClassID, BattlePassCondition_KillMonsters::CLASS_ID);
    EXPECT_EQ(Text(kill->desc), "d");
    EXPECT_EQ(kill->Amount, 4u);
    EXPECT_EQ(kill->Monster, ParseGuid(kWolfGuid));
    EXPECT_EQ(kill->Secs, 16u);

    // Written and read back through the registry: the same condition.
    XmlParse written;
    kill->SerializeXml(written, 0);
    EXPECT_EQ(Text(written.FindAttribValue("ID")), "13886719963409996519");
    REF<BattlePassCondition> again = kill->Clone();
    ASSERT_NE(again, nullptr);
    // A clone is a separate object with its own count of 1, not a further reference to the same
    // one.
    EXPECT_NE(again.get(), made.get());
    BattlePassCondition_KillMonsters* copy = static_cast<BattlePassCondition_KillMonsters*>(again.get());
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->Amount, 4u);
    BattlePassCondition_KillMonsters reread;
    // Reading goes into a default-constructed condition, so the values checked below can only have
    // come from the written XML.
    reread.SerializeXml(written, 1);
    EXPECT_EQ(reread.ClassID, kill->ClassID);
    EXPECT_EQ(Text(reread.desc), "d");
    EXPECT_EQ(reread.Amount, 4u);
    EXPECT_EQ(reread.Monster, kill->Monster);
    EXPECT_EQ(reread.Secs, 16u);

    BattlePassCondition_TimeLimit limit;
    // The flag is read from "TRUE" but written as "True", so the text may change on a round trip
    // while the value does not. Amount is read for this kind as well.
    ASSERT_TRUE(ReadRecord("<P ID=\"2578732931797282431\" Secs=\"60\" SucOrFail=\"TRUE\" Amount=\"3\"/>", limit));
    EXPECT_EQ(limit.Secs, 60u);
    EXPECT_TRUE(limit.SucOrFail);
    EXPECT_EQ(limit.Amount, 3u);
    XmlParse limitText;
    limit.SerializeXml(limitText, 0);
    EXPECT_EQ(Text(limitText.FindAttribValue("SucOrFail")), "True");
    REF<BattlePassCondition> limitCopy = limit.Clone();
    // The clone is held through the base type, so the query confirms its kind before the cast
    // below relies on it.
    EXPECT_TRUE(limitCopy->QueryInterface(BattlePassCondition_TimeLimit::CLASS_ID, nullptr));
    EXPECT_EQ(static_cast<BattlePassCondition_TimeLimit*>(limitCopy.get())->Secs, 60u);
}

TEST_F(BattlePassRules, NextWaveKeepsItsFlashListSorted) {
    BattleHeroInAreaEffector_RefreshNextWave wave;
    // The Flash children arrive with P 2, 7 and 4 and are kept in descending order, 7, 4, 2. The
    // element named Other is skipped: with its P of 99 it would otherwise come first.
    ASSERT_TRUE(ReadRecord("<SceneArea0 ID=\"7400204196867305818\" Area=\"3\">"
                           "<Flash M=\"B1000001-0000-0000-0000-000000000001\" P=\"2\" C=\"1\"/>"
                           "<Flash P=\"7\" MP=\"1\"/><Other P=\"99\"/><Flash P=\"4\"/></SceneArea0>",
                           wave));
    EXPECT_EQ(wave.Area, 3u);
    ASSERT_EQ(wave.Flash.size(), 3u);
    EXPECT_EQ(wave.Flash[0].P, 7u);
    EXPECT_EQ(wave.Flash[1].P, 4u);
    EXPECT_EQ(wave.Flash[2].P, 2u);
    // The GUID belonged to the entry with P 2, so sorting moves whole entries and not just their P
    // values.
    EXPECT_EQ(wave.Flash[2].M, ParseGuid(kWolfGuid));

    XmlParse written;
    wave.SerializeXml(written, 0);
    ASSERT_EQ(written.m_Nodes.size(), 3u);
    // Writing follows the sorted list and not the order of the source XML, so the first child now
    // has P 7.
    EXPECT_EQ(Text(written.m_Nodes[0]->FindAttribValue("P")), "7");
    REF<BattleHeroInAreaEffector> copy = wave.Clone();
    EXPECT_EQ(static_cast<BattleHeroInAreaEffector_RefreshNextWave*>(copy.get())->Flash.size(), 3u);
}

// ---- the next-wave request ----

using capturing_app_support::Bytes;

// One application object with its game connection capturing frames.
class RefreshNextWaveSend : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // A fatal failure inside Start would return from Start alone. The wrapper turns it into a
    // failure of SetUp, so the test body does not run without a working connection.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start("battle_nextwave")); }
    void TearDown() override { Stop(); }
};

TEST_F(RefreshNextWaveSend, OnlyItsOwnAreaAsksForTheNextWave) {
    BattleHeroInAreaEffector_RefreshNextWave wave;
    wave.Area = 2;
    // An empty pointer is enough, since this effector decides by the area number and does not need
    // the units manager.
    const stl::shared_ptr<BattleUnitsManager> noField;
    // These calls cover the neighbours of area 2 and both ends of the unsigned range. Only an
    // exact match may send, not any area up to or beyond it.
    wave.OnTrigger(noField, 0);
    wave.OnTrigger(noField, 1);
    wave.OnTrigger(noField, 3);
    wave.OnTrigger(noField, UINT_MAX);
    EXPECT_TRUE(CapturedFrames().empty());

    wave.OnTrigger(noField, 2);
    BattleHeroInAreaEffector_RefreshNextWave far;
    far.Area = 1000;
    far.OnTrigger(noField, 1000);
    // Packet 296, 16-bit length, the area as a zigzag varint (2 -> 0x08,
    // 1000 -> 2000 in two bytes).
    const std::vector<Bytes> expected = {
        {0x28, 0x01, 0x05, 0x00, 0x08},
        {0x28, 0x01, 0x06, 0x00, 0x41, 0x1F},
    };
    // The first two bytes are the packet id, low byte first: 0x28 + 0x01 * 256 = 296. The length
    // counts the four header bytes too, so it is 5 with one area byte and 6 with two. Zigzag turns
    // area 2 into 4, sent as 4 * 2 = 0x08. Area 1000 becomes 2000, sent as 2000 * 4 + 1 = 8001 =
    // 0x1F41, again low byte first.
    EXPECT_EQ(CapturedFrames(), expected);
}

TEST(RefreshNextWaveNoApplication, TriggersWithoutAnApplicationSendNothing) {
    // The test means something only while no application object exists, so one left over from
    // another test stops it here.
    ASSERT_EQ(sharedAppDelegate(), nullptr);
    BattleHeroInAreaEffector_RefreshNextWave wave;
    wave.Area = 1;
    // The area matches on purpose: a different number would return before the sending step and
    // never reach the case without an application.
    wave.OnTrigger(stl::shared_ptr<BattleUnitsManager>(), 1);  // nothing to send through, nothing breaks
}

}  // namespace battlepasscondition_test

// Mission goals: the kind each goal kind makes, the hand-in rule, the
// navigation each goal asks for, the goal texts (built once, with the progress
// added on every call) against small tables of the test's own, and the keys
// each goal reads and writes.

#include "tables/MissionPurpose.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/Attributes.h"
#include "unit/QMHeroUnit.h"

namespace missionpurpose_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using table_test_support::ParseGuid;
using table_test_support::ReadRecord;
using table_test_support::SameGuid;
using table_test_support::Text;

using namespace Tessarine;

using table_test_support::StoreTableSwap;

// Each constant names a record in the fixture tables, except kSupplier and kBuddyNpc, which appear
// solely inside RefPopulace attributes, and kUnknown, which no table holds. Giving kUnknown a
// record would void the cases that expect an unknown name or no target.
const char* const kMonster = "A1000001-0000-0000-0000-000000000001";
const char* const kItem = "A2000001-0000-0000-0000-000000000001";
const char* const kItemNoSupplier = "A2000002-0000-0000-0000-000000000002";
const char* const kSupplier = "A3000001-0000-0000-0000-000000000001";
const char* const kNpc = "A4000001-0000-0000-0000-000000000001";
const char* const kBuddy = "A5000001-0000-0000-0000-000000000001";
const char* const kBuddyNpc = "A5100001-0000-0000-0000-000000000001";
const char* const kFamous = "A6000001-0000-0000-0000-000000000001";
const char* const kFamousNoName = "A6000002-0000-0000-0000-000000000002";
const char* const kSkillProf1 = "A7000001-0000-0000-0000-000000000001";
const char* const kSkillProf2 = "A7000002-0000-0000-0000-000000000002";
const char* const kSkillProf12 = "A7000003-0000-0000-0000-000000000003";
const char* const kUnknown = "AF000001-0000-0000-0000-000000000001";

// Wraps ready-made item elements in the root element. The text goes in as it is, so the caller has
// to supply well-formed XML.
std::string Table(const std::string& items) {
    return "<Table>" + items + "</Table>";
}
// Builds one record with its numeric ID and its Guid. The rest is pasted in unescaped as further
// attributes, so a value in it may not hold a bare quote.
std::string Item(unsigned id, const char* guid, const std::string& rest) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid + "\" " + rest + "/>";
}

// A concrete mission subject for the goals that ask for the owner hero.
class OwnedMissionSubject : public QMMissionSubject {
public:
    // Calls QMSubject's own version by name, passing the three arguments on unchanged, so the
    // subject gets its hero without any setup of a full mission.
    bool Initialize(QMHeroUnit* hero, unsigned int bit, QMSubject* parentSubject) override {
        return QMSubject::Initialize(hero, bit, parentSubject);
    }
    bool SerializeXml(XmlNode&, signed char, signed char) override { return true; }
    const char* get_SubjectName() const override { return "Mission"; }
    int get_Version() const override { return 0; }
};

// The goal tables of the test in the store, a fresh bundle and writable
// folder, and an empty translation table.
class MissionPurposeFixture : public ::testing::Test {
protected:
    // Runs before each test body, on a fixture object made new for that test. A failed folder
    // creation is fatal here, so the body does not run without a folder.
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/missionpurpose_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        // The returned pointer refers to the local array, so the path is copied into the member
        // before SetUp returns.
        folder = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(folder);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder);
        // Translations loaded by an earlier test in the same process would otherwise change the
        // Chinese texts expected here.
        __language_destroy();
    }
    // Undoes SetUp: the translations go first, then the shared file utilities that hold the
    // folder's path, and the folder itself last.
    void TearDown() override {
        __language_destroy();
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        // The overload with an error code reports a failure through ec and does not throw, and ec
        // is ignored, so a leftover folder cannot fail a test.
        std::filesystem::remove_all(folder, ec);
    }

    // A translation file with these source -> translation pairs, made current.
    void Translate(const std::vector<std::pair<std::string, std::string>>& pairs) {
        // Each pair takes two lines, a colon with the source text and then a greater-than sign
        // with its translation. Neither text may contain a line break. Binary mode keeps the bytes
        // as written.
        std::ofstream out(folder + "/tr.txt", std::ios::binary);
        for (const auto& p : pairs) out << ":" << p.first << "\n>" << p.second << "\n";
        // Closing flushes the stream. Without it the reader on the next line could find an empty
        // or partial file.
        out.close();
        // The name is relative: SetUp has pointed both the bundle root and the writable path at
        // the folder where the file was just written.
        __language_readfile("tr.txt");
    }

    std::string folder;
    // Stage 5 has a name, stage 6 an empty one, and stage 7 is left out on purpose, so the cases
    // can use 7 as the stage that does not exist.
    StoreTableSwap<BattleStageDLevelAttribute> stages{
        theAtt.m_BattleStageDLevelAttribute,
        Table(Item(5, "A0000005-0000-0000-0000-000000000005", "Name=\"青石关\"") +
              Item(6, "A0000006-0000-0000-0000-000000000006", "Name=\"\""))};
    StoreTableSwap<BattleNpcAttribute> monsters{theAtt.m_BattleNpcAttribute, Table(Item(1, kMonster, "Name=\"山贼\""))};
    // The first item lists two suppliers separated by semicolons, kSupplier before kNpc, so that a
    // test can tell the first entry from a later one. The second item has no RefPopulace at all.
    StoreTableSwap<ItemAttribute> items{
        theAtt.m_ItemAttribute,
        Table(Item(1, kItem, "Name=\"铁矿\" RefPopulace=\"" + std::string(kSupplier) + ";" + kNpc + ";\"") +
              Item(2, kItemNoSupplier, "Name=\"木材\""))};
    StoreTableSwap<PopulaceAttribute> npcs{theAtt.m_PopulaceAttribute, Table(Item(1, kNpc, "Name=\"村长\""))};
    // Here RefPopulace is a single guid with no closing semicolon, unlike the item's list.
    StoreTableSwap<BuddyAttribute> buddies{
        theAtt.m_BuddyAttribute, Table(Item(1, kBuddy, "Name=\"小青\" RefPopulace=\"" + std::string(kBuddyNpc) + "\""))};
    // One record has a name and one has an empty name. The empty one has to read as unknown, just
    // as a guid missing from the table does.
    StoreTableSwap<FamousAttribute> famous{
        theAtt.m_FamousAttribute,
        Table(Item(1, kFamous, "Name=\"李白\"") + Item(2, kFamousNoName, "Name=\"\""))};
    // Profession masks: bit 1, bit 2, bits 1 and 2.
    StoreTableSwap<SkillAttribute> skills{
        theAtt.m_SkillAttribute,
        Table(Item(1, kSkillProf1, "Name=\"剑气\" RequireProf=\"2\"") + Item(2, kSkillProf2, "Name=\"火球\" RequireProf=\"4\"") +
              Item(3, kSkillProf12, "Name=\"\" RequireProf=\"6\""))};
};

template <class T>
REF<T> Make() {
    // The goal has just its constructor's values, since no element has been read into it. That
    // matters for fields whose default is not zero, such as the Level of MissionPurpose_SkillLev.
    REF<T> goal;
    goal.CreateInstance();
    return goal;
}

// A mission whose progress is the given number. The goals compare recordValue with their count and
// print it before the slash, as in 1/3.
QMMission Mission(int32_t progress) {
    QMMission m;
    m.recordValue = progress;
    return m;
}

// ---- the kinds ----

TEST(MissionPurposeKinds, EachKindMakesItsClassAndOthersMakeNone) {
    // Pairs a kind number with a check of the dynamic type. Kinds 0 to 18 have classes of their
    // own, while 19 and 0xFFFFFFFF lie outside the range and have to give MissionPurpose_None, not
    // a null goal.
    struct Case {
        unsigned kind;
        std::function<bool(MissionPurpose*)> is;
    } const cases[] = {
        {0, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_None*>(p) != nullptr; }},
        {1, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_KillMonster*>(p) != nullptr; }},
        {2, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_HaveItems*>(p) != nullptr; }},
        {3, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_TalkWithNpc*>(p) != nullptr; }},
        {4, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_HireBuddy*>(p) != nullptr; }},
        {5, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_UseFormat*>(p) != nullptr; }},
        {6, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_EquipmentForge*>(p) != nullptr; }},
        {7, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_Building*>(p) != nullptr; }},
        {8, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_Athletics*>(p) != nullptr; }},
        {9, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_HellRoad*>(p) != nullptr; }},
        {10, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_CompleteBattle*>(p) != nullptr; }},
        {11, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_EquipmentAdvanced*>(p) != nullptr; }},
        {12, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_PetHatch*>(p) != nullptr; }},
        {13, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_PetSpirit*>(p) != nullptr; }},
        {14, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_FamousRelation*>(p) != nullptr; }},
        {15, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_SkillLev*>(p) != nullptr; }},
        {16, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_PetGatherDan*>(p) != nullptr; }},
        {17, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_EquipmentMakeHole*>(p) != nullptr; }},
        {18, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_HaveItemsLevel*>(p) != nullptr; }},
        {19, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_None*>(p) != nullptr; }},
        {0xFFFFFFFFu, [](MissionPurpose* p) { return dynamic_cast<MissionPurpose_None*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        REF<MissionPurpose> goal = MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(c.kind));
        // Fatal, because the checks below dereference the goal.
        ASSERT_NE(goal.get(), nullptr) << c.kind;
        EXPECT_TRUE(c.is(goal.get())) << c.kind;
        // The holder's reference is the only one.
        EXPECT_EQ(goal->GetRefCount(), 1) << c.kind;
        // Called with neither a mission nor a subject, so completing a goal of each listed kind
        // has to succeed without touching either pointer.
        EXPECT_TRUE(goal->ExecuteComplete(nullptr, nullptr)) << c.kind;
    }
}

TEST(MissionPurposeKinds, ConstructorDefaults) {
    // These defaults hold only until an element is read. Reading one without the key sets the
    // field to 0, as AbsentKeysReadAsZeroOnceTheElementIsRead shows for Quality and Level.
    EXPECT_EQ(static_cast<int>(Make<MissionPurpose_PetHatch>()->Quality), 1);
    EXPECT_EQ(Make<MissionPurpose_SkillLev>()->Level, 1u);
    EXPECT_EQ(Make<MissionPurpose_KillMonster>()->Count, 0);
}

// ---- hand-in ----

TEST(MissionPurposePayable, RuleOfEachClassAtItsBounds) {
    // The goal is stored as a function that makes it, so each case gets a fresh one when the loop
    // calls make.
    struct Case {
        const char* what;
        std::function<REF<MissionPurpose>()> make;
        int32_t progress;
        bool payable;
    };
    // Returns a maker that remembers the count. Inside it, the base-class holder is built while g
    // still holds the goal, and its own reference keeps the goal alive once g is gone.
    auto kill = [](int32_t count) {
        return [count] {
            REF<MissionPurpose_KillMonster> g = Make<MissionPurpose_KillMonster>();
            g->Count = count;
            return REF<MissionPurpose>(g.get());
        };
    };
    // A null buddy leaves the Buddy field unset, which stands for any buddy. With a named buddy
    // the count is ignored and a progress of 1 is enough: count 5 at 1 is payable, count 0 at 0 is
    // not. Without a name the progress has to reach the count.
    auto hire = [](const char* buddy, int32_t count) {
        return [buddy, count] {
            REF<MissionPurpose_HireBuddy> g = Make<MissionPurpose_HireBuddy>();
            if (buddy) g->Buddy = ParseGuid(buddy);
            g->Count = count;
            return REF<MissionPurpose>(g.get());
        };
    };
    // A count of 0 is not met at once here, unlike for a kill goal: at progress 0 it is refused
    // and at 1 it is payable.
    auto athletics = [](int32_t count) {
        return [count] {
            REF<MissionPurpose_Athletics> g = Make<MissionPurpose_Athletics>();
            g->Count = count;
            return REF<MissionPurpose>(g.get());
        };
    };
    // Count is unsigned in this class, which lets a case store 0xFFFFFFFF. Read as signed that is
    // -1, and a progress of 0 already reaches it.
    auto gather = [](uint32_t count) {
        return [count] {
            REF<MissionPurpose_PetGatherDan> g = Make<MissionPurpose_PetGatherDan>();
            g->Count = count;
            return REF<MissionPurpose>(g.get());
        };
    };
    // Makes the goal through the factory with its default fields, for the kinds whose rule can be
    // checked without setting a count.
    auto kind = [](unsigned k) { return [k] { return MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(k)); }; };
    // The kinds differ at the edges. Kill compares progress with count, so 3 needs 3 and 2 is too
    // little. Talk accepts -1 and refuses 0, so what matters there is that the progress is not
    // zero. Building is payable even at -1, and hell road is refused even at 100.
    const Case cases[] = {
        {"none", kind(0), -5, true},
        {"kind 19", kind(19), 0, true},
        {"kill 3 at 2", kill(3), 2, false},
        {"kill 3 at 3", kill(3), 3, true},
        {"kill 0 at once", kill(0), 0, true},
        {"kill 1 at 0", kill(1), 0, false},
        {"hire named buddy, count 5, at 1", hire(kBuddy, 5), 1, true},
        {"hire named buddy at 0", hire(kBuddy, 0), 0, false},
        {"hire any buddy 2 at 1", hire(nullptr, 2), 1, false},
        {"hire any buddy 2 at 2", hire(nullptr, 2), 2, true},
        {"athletics 0 at 0", athletics(0), 0, false},
        {"athletics 0 at 1", athletics(0), 1, true},
        {"athletics 3 at 2", athletics(3), 2, false},
        {"building at -1", kind(7), -1, true},
        {"hell road at 100", kind(9), 100, false},
        {"talk at 0", kind(3), 0, false},
        {"talk at -1", kind(3), -1, true},
        {"use format at 0", kind(5), 0, false},
        {"use format at 1", kind(5), 1, true},
        {"forge at 1", kind(6), 1, true},
        {"advance at 0", kind(11), 0, false},
        {"pet hatch at 1", kind(12), 1, true},
        {"pet spirit at 0", kind(13), 0, false},
        {"famous at 1", kind(14), 1, true},
        {"skill at 0", kind(15), 0, false},
        {"make hole at 1", kind(17), 1, true},
        {"items level at 1", kind(18), 1, true},
        // Count taken as signed: a count past INT32_MAX is negative, met at once.
        {"gather 2 at 1", gather(2), 1, false},
        {"gather 2 at 2", gather(2), 2, true},
        {"gather 0xFFFFFFFF at 0", gather(0xFFFFFFFFu), 0, true},
    };
    for (const Case& c : cases) {
        REF<MissionPurpose> goal = c.make();
        QMMission mission = Mission(c.progress);
        EXPECT_EQ(goal->IsPayable(&mission, nullptr), c.payable) << c.what;
    }
    // Without a mission the progress is 0.
    EXPECT_FALSE(kill(1)()->IsPayable(nullptr, nullptr));
    // A progress of 0 reaches a count of 0 but not the count of 1 in the check before it.
    EXPECT_TRUE(kill(0)()->IsPayable(nullptr, nullptr));
}

// ---- navigation ----

typedef MissionPurposeFixture MissionPurposeNavigation;

TEST_F(MissionPurposeNavigation, KindValueAndTargetOfEachClass) {
    // The expected kind and number that GetNavigateRefs has to write. The target is not listed,
    // because all of these goals have to leave it empty.
    struct Case {
        const char* what;
        std::function<REF<MissionPurpose>()> make;
        uint32_t kind;
        uint32_t value;
    };
    auto kind = [](unsigned k) { return [k] { return MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(k)); }; };
    // Sets the slot mask by reading it from a node, since the factory returns the base class and
    // the three slot goals are separate classes. The 1 passed to SerializeXml means read; 0 means
    // write.
    auto slot = [](unsigned k, uint32_t mask) {
        return [k, mask] {
            REF<MissionPurpose> g = MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(k));
            XmlNode node;
            node.AddAttrib(XString("Slot")) = XString(std::to_string(mask).c_str());
            g->SerializeXml(node, 1);
            return g;
        };
    };
    // Does the same for the stage list, whose ids are separated by semicolons. An empty list is
    // covered by the plain kind maker.
    auto stages = [](unsigned k, const char* dlvels) {
        return [k, dlvels] {
            REF<MissionPurpose> g = MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(k));
            XmlNode node;
            node.AddAttrib(XString("DLvels")) = XString(dlvels);
            g->SerializeXml(node, 1);
            return g;
        };
    };
    // A stage goal gives the first stage of its list, so 7 then 5 gives 7, even though no stage 7
    // exists. A slot goal puts the number of the lowest set bit in the upper 16 bits and 8, 9 or
    // 10 below: mask 6 has bits 1 and 2, so 1 * 65536 + 8 = 65544. Bit 6 (mask 64) adds nothing,
    // like an empty mask.
    const Case cases[] = {
        {"kill, no stage", kind(1), 3, 0},
        {"kill in 7 then 5", stages(1, "7;5;"), 3, 7},
        {"complete battle, no stage", kind(10), 8, 0},
        {"complete battle in 5", stages(10, "5;"), 8, 5},
        {"collect in 6", stages(2, "6;"), 9, 6},
        {"use format", kind(5), 7, 4612},
        {"forge, no slot", slot(6, 0), 7, 8},
        {"forge, slot bit 0", slot(6, 1), 7, 8},
        {"forge, slot bit 6", slot(6, 64), 7, 8},
        {"forge, slots 1 and 2", slot(6, 6), 7, 65544},
        {"forge, slot 5", slot(6, 32), 7, (5u << 16) + 8},
        {"advance, slots 3 and 4", slot(11, 24), 7, (3u << 16) + 9},
        {"make hole, slot 2", slot(17, 4), 7, (2u << 16) + 10},
        {"make hole, no slot", slot(17, 0), 7, 10},
        {"building", kind(7), 7, 4200},
        {"athletics", kind(8), 7, 29},
        {"pet hatch", kind(12), 7, 3},
        {"pet gather", kind(16), 7, 3},
        {"pet spirit", kind(13), 7, 17},
        {"famous", kind(14), 7, 17},
        {"skill", kind(15), 7, 12},
        {"items level", kind(18), 7, 11},
    };
    for (const Case& c : cases) {
        // The output starts with values no case expects, so a field that is left alone shows up.
        // The target has to be cleared and the number replaced, while the tag has to survive.
        NavigateRefPopulace out;
        out.target = ParseGuid(kUnknown);
        out.tag = "kept";
        out.SetValueNumber(0xDEADu);
        c.make()->GetNavigateRefs(NavigateNpcMap(), out);
        EXPECT_EQ(out.kind, c.kind) << c.what;
        EXPECT_EQ(out.GetValueNumber(), c.value) << c.what;
        EXPECT_TRUE(SameGuid(out.target, _GUID())) << c.what;
        EXPECT_EQ(Text(out.tag), "kept") << c.what;
    }
}

TEST_F(MissionPurposeNavigation, NoneAndHellRoadClearTheTargetAndKeepTheValue) {
    // Kind 30 has no class of its own and gives the same goal as kind 0. Hell road has a class but
    // asks for no navigation either.
    for (unsigned k : {0u, 9u, 30u}) {
        NavigateRefPopulace out;
        out.target = ParseGuid(kUnknown);
        // Starts from a kind other than 0, so that the 0 expected below has to come from the call.
        out.kind = 8;
        out.SetValueNumber(77);
        // The goal is a temporary. Its holder lives to the end of the full statement, so the call
        // runs on a live object.
        MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(k))->GetNavigateRefs(NavigateNpcMap(), out);
        EXPECT_EQ(out.kind, 0u) << k;
        EXPECT_EQ(out.GetValueNumber(), 77u) << k;
        EXPECT_TRUE(SameGuid(out.target, _GUID())) << k;
    }
}

// With no stages listed the goal navigates by item, kind 6. With stages, as in the case of stage 6
// above, the same class gives kind 9 and the stage number.
TEST_F(MissionPurposeNavigation, ItemGoalWalksToTheItemsFirstSupplier) {
    struct Case {
        const char* goods;
        const char* target;  // null = no target
    } const cases[] = {
        {kItem, kSupplier},
        {kItemNoSupplier, nullptr},
        {kUnknown, nullptr},
    };
    for (const Case& c : cases) {
        REF<MissionPurpose_HaveItems> goal = Make<MissionPurpose_HaveItems>();
        goal->Goods = ParseGuid(c.goods);
        NavigateRefPopulace out;
        out.target = ParseGuid(kUnknown);
        goal->GetNavigateRefs(NavigateNpcMap(), out);
        EXPECT_EQ(out.kind, 6u) << c.goods;
        // The value carries the item's guid even when the item table has no such record.
        EXPECT_TRUE(SameGuid(out.value, ParseGuid(c.goods))) << c.goods;
        // An item without suppliers and an item not in the table both end with an empty target,
        // replacing the guid set before the call.
        EXPECT_TRUE(SameGuid(out.target, c.target ? ParseGuid(c.target) : _GUID())) << c.goods;
    }
}

// The target comes from the buddy's record, not from the goal. A buddy missing from the table and
// an unset buddy both clear it.
TEST_F(MissionPurposeNavigation, BuddyGoalWalksToTheBuddysNpc) {
    struct Case {
        const char* buddy;  // null = any buddy
        const char* target;
    } const cases[] = {
        {kBuddy, kBuddyNpc},
        {kUnknown, nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        REF<MissionPurpose_HireBuddy> goal = Make<MissionPurpose_HireBuddy>();
        if (c.buddy) goal->Buddy = ParseGuid(c.buddy);
        NavigateRefPopulace out;
        out.target = ParseGuid(kUnknown);
        goal->GetNavigateRefs(NavigateNpcMap(), out);
        EXPECT_EQ(out.kind, 5u);
        // The value repeats the goal's Buddy field as it is, so for any buddy it is the empty
        // guid.
        EXPECT_TRUE(SameGuid(out.value, goal->Buddy));
        // Streaming a null character pointer is not allowed, so the case for any buddy prints a
        // word in its place.
        EXPECT_TRUE(SameGuid(out.target, c.target ? ParseGuid(c.target) : _GUID())) << (c.buddy ? c.buddy : "any");
    }
}

// Unlike the item and buddy goals, this one takes the target straight from its own field, passes
// its tag along and leaves the value at the 42 set before the call.
TEST_F(MissionPurposeNavigation, TalkGoalWalksToItsNpcWithItsTag) {
    REF<MissionPurpose_TalkWithNpc> goal = Make<MissionPurpose_TalkWithNpc>();
    goal->NPC = ParseGuid(kNpc);
    goal->Tag = "talk1";
    NavigateRefPopulace out;
    out.SetValueNumber(42);
    goal->GetNavigateRefs(NavigateNpcMap(), out);
    EXPECT_EQ(out.kind, 4u);
    EXPECT_TRUE(SameGuid(out.target, ParseGuid(kNpc)));
    EXPECT_EQ(Text(out.tag), "talk1");
    EXPECT_EQ(out.GetValueNumber(), 42u);
}

// ---- texts ----

typedef MissionPurposeFixture MissionPurposeText;

TEST_F(MissionPurposeText, StageTextJoinsNamesAndMarksUnknownStages) {
    // Each id gives one bracketed name, joined by the word for "or" with none before the first or
    // after the last. Ids 5 and 7 give the name, the joiner and then the unknown mark. Order and
    // duplicates are kept, and an empty list gives an empty text.
    struct Case {
        std::vector<unsigned int> ids;
        const char* text;
    } const cases[] = {
        {{}, ""},
        {{5, 7}, "（青石关）或（未知关卡）"},
        {{7, 5}, "（未知关卡）或（青石关）"},
        // A stage without a name reads as unknown.
        {{6}, "（未知关卡）"},
        {{5, 5, 5}, "（青石关）或（青石关）或（青石关）"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(MissionPurpose::GetBattleStageDLevelDesc(c.ids)), c.text);
}

TEST_F(MissionPurposeText, TextOfEachClass) {
    // The attributes are those of the goal's element, and a key left out reads as 0. The progress
    // suffix appears from a count of 2 up: count 3 at 1 ends in (1/3), while counts 0 and 1 add
    // nothing. The forge goal shows no suffix even with a count of 9. The skill goal is absent,
    // because its text needs a hero.
    struct Case {
        unsigned kind;
        const char* keys;  // attributes of the "Purpose" element
        int32_t progress;
        const char* text;
    } const cases[] = {
        {1, "Monster=\"A1000001-0000-0000-0000-000000000001\" Count=\"3\" DLvels=\"5;7;\"", 1,
         "在 （青石关）或（未知关卡） 击败 山贼(1/3)"},
        {1, "Monster=\"A1000001-0000-0000-0000-000000000001\" Count=\"1\"", 0, "击败 山贼"},
        {1, "Monster=\"AF000001-0000-0000-0000-000000000001\" DLvels=\"5;\"", 0, "在 （青石关） 击败 未知目标"},
        {1, "Count=\"2\"", 2, "击败 未知目标(2/2)"},
        {2, "Goods=\"A2000001-0000-0000-0000-000000000001\" Count=\"5\" DLvels=\"5;\"", 4, "在 （青石关） 获得 铁矿(4/5)"},
        {2, "Goods=\"AF000001-0000-0000-0000-000000000001\"", 0, "获得 未知物品"},
        {3, "NPC=\"A4000001-0000-0000-0000-000000000001\"", 0, "拜访 村长"},
        {3, "NPC=\"AF000001-0000-0000-0000-000000000001\"", 0, "拜访 未知人士"},
        {4, "Buddy=\"A5000001-0000-0000-0000-000000000001\" Count=\"2\"", 1, "招募 小青(1/2)"},
        {4, "Buddy=\"AF000001-0000-0000-0000-000000000001\"", 0, "招募 未知人士"},
        {4, "Count=\"3\"", 2, "招募伙伴(2/3)"},
        {5, "", 0, "使用阵型"},
        {6, "Count=\"9\"", 0, "强化装备"},
        {7, "Desc=\"建造\" Count=\"4\"", 3, "建造(3/4)"},
        {8, "Desc=\"竞技\" Count=\"1\"", 0, "竞技"},
        {9, "Desc=\"闯关\"", 0, "闯关"},
        {10, "Count=\"3\" DLvels=\"5;\" Evaluation=\"3\"", 1, "通关 （青石关），并达到 三星评价(1/3次)"},
        {10, "Evaluation=\"0\"", 0, "通关 任意副本"},
        {10, "Evaluation=\"6\"", 0, "通关 任意副本"},
        {10, "Evaluation=\"-1\"", 0, "通关 任意副本"},
        {11, "", 0, "装备进阶"},
        {12, "Quality=\"3\"", 0, "孵化一只[珍宠]品质的宠物蛋"},
        {12, "Quality=\"1\" Level=\"1\"", 0, "孵化任意一只宠物蛋"},
        {12, "Quality=\"0\"", 0, "孵化一只[未知品质]宠物蛋"},
        {12, "Quality=\"-2\"", 0, "孵化一只[未知品质]宠物蛋"},
        // Past the name table the quality is unknown, not read from beyond it.
        {12, "Quality=\"9\"", 0, "孵化一只[未知品质]品质的宠物蛋"},
        {12, "Quality=\"5\" Level=\"20\"", 0, "拥有一只[神宠]品质的[20]级宠物"},
        {12, "Quality=\"1\" Level=\"2\"", 0, "拥有一只[灵宠]品质的[2]级宠物"},
        {12, "Quality=\"7\" Level=\"3\"", 0, "拥有一只[未知品质]品质的[3]级宠物"},
        {12, "Level=\"10\"", 0, "拥有一只[10]级宠物"},
        {12, "Quality=\"2\" Level=\"10\" Acupoint=\"1\"", 0, ""},
        {13, "", 0, "还没做这个任务目的"},
        {14, "m_nState=\"2\"", 0, "与[任意名人]的状态达到益友以上"},
        {14, "Famous=\"A6000001-0000-0000-0000-000000000001\" m_nState=\"4\"", 0, "与[李白]的状态达到至交以上"},
        {14, "Famous=\"A6000002-0000-0000-0000-000000000002\"", 0, "与[未知名人]的状态达到未结识以上"},
        {14, "Famous=\"AF000001-0000-0000-0000-000000000001\" m_nState=\"5\"", 0, "与[未知名人]的状态达到以上"},
        {16, "Count=\"2\"", 1, "为宠物聚丹(1/2)"},
        {16, "Count=\"1\"", 1, "为宠物聚丹"},
        {17, "", 0, "将指定装备打孔"},
        {18, "Desc=\"收集\" Level=\"3\"", 0, "收集"},
        {0, "Desc=\"随便\"", 0, "随便"},
        {0, "", 0, ""},
    };
    for (const Case& c : cases) {
        // A new goal for each case, because a goal keeps the first text it builds.
        REF<MissionPurpose> goal = MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(c.kind));
        // Reading has to come before the first GetDescription call, which fixes the text from the
        // fields as they are then.
        ASSERT_TRUE(ReadRecord(std::string("<Purpose ") + c.keys + "/>", *goal)) << c.keys;
        QMMission mission = Mission(c.progress);
        EXPECT_EQ(Text(goal->GetDescription(&mission, nullptr, false)), c.text) << c.kind << " " << c.keys;
    }
}

TEST_F(MissionPurposeText, TextIsBuiltOnceAndOnlyTheProgressFollows) {
    // The first call builds the text and stores it in Desc. Later calls start from Desc and append
    // the current progress, so a goal changed after its first description keeps the old wording.
    REF<MissionPurpose_KillMonster> goal = Make<MissionPurpose_KillMonster>();
    goal->Monster = ParseGuid(kMonster);
    goal->Count = 3;
    // Without a mission the progress prints as 0.
    EXPECT_EQ(Text(goal->GetDescription(nullptr, nullptr, false)), "击败 山贼(0/3)");
    // Desc holds the text without the suffix. If the suffix were stored too, the second call would
    // show both (0/3) and (2/3).
    EXPECT_EQ(Text(goal->Desc), "击败 山贼");
    // The record changing later does not rebuild the text.
    goal->Monster = ParseGuid(kUnknown);
    // A rebuilt text would name this stage in front and an unknown target after it; neither may
    // appear below.
    goal->DLvels.push_back(5);
    QMMission mission = Mission(2);
    EXPECT_EQ(Text(goal->GetDescription(&mission, nullptr, false)), "击败 山贼(2/3)");
}

TEST_F(MissionPurposeText, DataFileTextIsKeptWithTheProgressAdded) {
    REF<MissionPurpose> goal = MissionPurpose::CreatePurpose(MissionPurposeClassify_CompleteBattle);
    // A Desc given in the data counts as already built, so the stage and the evaluation do not
    // show. The suffix still follows the goal's class: complete battle adds its own counting word,
    // giving (1/2次).
    ASSERT_TRUE(ReadRecord("<Purpose Desc=\"打败山贼\" Evaluation=\"5\" Count=\"2\" DLvels=\"5;\"/>", *goal));
    QMMission mission = Mission(1);
    EXPECT_EQ(Text(goal->GetDescription(&mission, nullptr, false)), "打败山贼(1/2次)");
}

TEST_F(MissionPurposeText, TranslatedFormatsAreUsedOnlyWhenTheirConversionsMatch) {
    // The translations are looked up piece by piece: the outer sentence, the bracket format, the
    // joiner and the unknown mark are separate entries. That is why the second case below can mix
    // a Chinese sentence with English stage parts.
    Translate({{"击败 %s", "Defeat %s"},
               {"在 %s 击败 %s", "Defeat %d at %s"},
               {"（%s）", "(%s)"},
               {"或", "|or|"},
               {"（未知关卡）", "(unknown stage)"},
               {"拜访 未知人士", "Visit someone"}});
    // The third case has no NPC, and its whole sentence, unknown name included, is a single
    // translation entry without any conversion.
    struct Case {
        unsigned kind;
        const char* keys;
        const char* text;
    } const cases[] = {
        {1, "Monster=\"A1000001-0000-0000-0000-000000000001\"", "Defeat 山贼"},
        // The translation takes a number where the source takes a text: the source is used.
        {1, "Monster=\"A1000001-0000-0000-0000-000000000001\" DLvels=\"5;7;\"", "在 (青石关)|or|(unknown stage) 击败 山贼"},
        {3, "", "Visit someone"},
    };
    for (const Case& c : cases) {
        REF<MissionPurpose> goal = MissionPurpose::CreatePurpose(static_cast<MissionPurposeClassify>(c.kind));
        ASSERT_TRUE(ReadRecord(std::string("<Purpose ") + c.keys + "/>", *goal));
        EXPECT_EQ(Text(goal->GetDescription(nullptr, nullptr, false)), c.text) << c.keys;
    }
}

TEST_F(MissionPurposeText, SkillGoalNamesTheLastSkillOfTheHerosProfession) {
    // Declared before the subject, so the hero is destroyed after the subject that was given its
    // raw pointer.
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    ASSERT_TRUE(hero);
    OwnedMissionSubject subject;
    ASSERT_TRUE(subject.Initialize(hero.get(), 0, nullptr));
    // A skill fits when its RequireProf mask has the bit numbered by the hero's profession:
    // profession 1 needs bit 1, which masks 2 and 6 have and 4 has not. Professions 3 and 40 fit
    // none of their skills and give an empty text. A missing Level reads as 0 and gives the
    // wording for learning a skill instead of raising it.
    struct Case {
        unsigned profession;
        const char* keys;
        const char* text;
    } const cases[] = {
        {1, "SkillBase=\"A7000001-0000-0000-0000-000000000001;A7000002-0000-0000-0000-000000000002;\" Level=\"3\"",
         "将技能[剑气]的技能提升至[3]级"},
        {2, "SkillBase=\"A7000001-0000-0000-0000-000000000001;A7000002-0000-0000-0000-000000000002;\"", "习得技能[火球]"},
        // The last fitting skill wins; a skill without a name is unknown.
        {1, "SkillBase=\"A7000001-0000-0000-0000-000000000001;A7000003-0000-0000-0000-000000000003;\" Level=\"2\"",
         "将技能[未知技能]的技能提升至[2]级"},
        {3, "SkillBase=\"A7000001-0000-0000-0000-000000000001;A7000002-0000-0000-0000-000000000002;\"", ""},
        {40, "SkillBase=\"A7000003-0000-0000-0000-000000000003;\"", ""},
    };
    for (const Case& c : cases) {
        // The subject keeps referring to the same hero, so changing the profession here is enough
        // for the next description.
        hero->profession = static_cast<ProfessionClassify>(c.profession);
        REF<MissionPurpose> goal = MissionPurpose::CreatePurpose(MissionPurposeClassify_SkillLev);
        ASSERT_TRUE(ReadRecord(std::string("<Purpose ") + c.keys + "/>", *goal));
        EXPECT_EQ(Text(goal->GetDescription(nullptr, &subject, false)), c.text) << c.profession << " " << c.keys;
    }
}

// An empty result is not kept as the built text, so the goal looks again on the next call. Once a
// skill fits, the text stays for good.
TEST_F(MissionPurposeText, SkillGoalWithoutAFittingSkillTriesAgainLater) {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    ASSERT_TRUE(hero);
    OwnedMissionSubject subject;
    ASSERT_TRUE(subject.Initialize(hero.get(), 0, nullptr));
    REF<MissionPurpose_SkillLev> goal = Make<MissionPurpose_SkillLev>();
    // This skill's mask is 4, so of the two professions used below it fits 2 and not 1.
    goal->SkillBase.push_back(ParseGuid(kSkillProf2));
    // No subject, or a hero of another profession: nothing yet.
    EXPECT_EQ(Text(goal->GetDescription(nullptr, nullptr, false)), "");
    hero->profession = static_cast<ProfessionClassify>(1);
    EXPECT_EQ(Text(goal->GetDescription(nullptr, &subject, false)), "");
    hero->profession = static_cast<ProfessionClassify>(2);
    // The level shown is 1, the constructor's default, because no element was read into this goal.
    // After reading an element without the key it would be 0 and the wording would differ.
    EXPECT_EQ(Text(goal->GetDescription(nullptr, &subject, false)), "将技能[火球]的技能提升至[1]级");
    // Built now: another hero does not change it.
    hero->profession = static_cast<ProfessionClassify>(1);
    EXPECT_EQ(Text(goal->GetDescription(nullptr, &subject, false)), "将技能[火球]的技能提升至[1]级");
}

// ---- keys ----

TEST(MissionPurposeKeys, AbsentKeysReadAsZeroOnceTheElementIsRead) {
    // The constructor sets Quality to 1, so the 0 expected below shows that reading overwrites
    // fields whose key is absent. Data relying on the default has to write the key.
    REF<MissionPurpose_PetHatch> hatch = Make<MissionPurpose_PetHatch>();
    ASSERT_TRUE(ReadRecord("<Purpose Level=\"4\"/>", *hatch));
    EXPECT_EQ(static_cast<int>(hatch->Quality), 0);
    EXPECT_EQ(hatch->Level, 4u);
    REF<MissionPurpose_SkillLev> skill = Make<MissionPurpose_SkillLev>();
    ASSERT_TRUE(ReadRecord("<Purpose/>", *skill));
    EXPECT_EQ(skill->Level, 0u);
}

TEST(MissionPurposeKeys, WrittenKeysReadBackToTheSameGoal) {
    REF<MissionPurpose_HaveItems> items = Make<MissionPurpose_HaveItems>();
    ASSERT_TRUE(ReadRecord("<Purpose Desc=\"采矿\" Goods=\"A2000001-0000-0000-0000-000000000001\" Count=\"5\" Keep=\"true\" "
                           "DLvels=\"5;6;\" DropPercent=\"30\" Min=\"1\" Max=\"2\"/>",
                           *items));
    // Serves as the output of the write and then the input of the read, so both directions have to
    // agree on key names and formats.
    XmlNode written;
    ASSERT_EQ(items->SerializeXml(written, 0), 1);
    REF<MissionPurpose_HaveItems> again = Make<MissionPurpose_HaveItems>();
    // Reads into a separate, fresh goal, so that a key missing from the written node cannot be
    // hidden by a value still held in the first one.
    ASSERT_EQ(again->SerializeXml(written, 1), 1);
    EXPECT_EQ(Text(again->Desc), "采矿");
    EXPECT_TRUE(SameGuid(again->Goods, ParseGuid(kItem)));
    EXPECT_EQ(again->Count, 5);
    EXPECT_TRUE(again->Keep);
    // The list has to come back with the same ids in the same order, since navigation uses its
    // first entry.
    EXPECT_EQ(again->DLvels, (std::vector<unsigned int>{5, 6}));
    EXPECT_EQ(again->DropPercent, 30);
    EXPECT_EQ(again->Min, 1);
    EXPECT_EQ(again->Max, 2);

    // Repeats the round trip for the talk goal, whose guid and tag are keys the item goal does not
    // have.
    REF<MissionPurpose_TalkWithNpc> talk = Make<MissionPurpose_TalkWithNpc>();
    ASSERT_TRUE(ReadRecord("<Purpose NPC=\"A4000001-0000-0000-0000-000000000001\" Tag=\"t1\"/>", *talk));
    XmlNode talkWritten;
    talk->SerializeXml(talkWritten, 0);
    REF<MissionPurpose_TalkWithNpc> talkAgain = Make<MissionPurpose_TalkWithNpc>();
    talkAgain->SerializeXml(talkWritten, 1);
    EXPECT_TRUE(SameGuid(talkAgain->NPC, ParseGuid(kNpc)));
    EXPECT_EQ(Text(talkAgain->Tag), "t1");
}

}  // namespace missionpurpose_test

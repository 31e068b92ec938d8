// The daily missions: counters from the server, the award test and the award
// amount by level bracket over differently shaped award tables, the requests,
// and packets 241 to 243 through the receive dispatch.

#include "subject/QMMissionDailySubject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "net/NetDispatch.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "unit/QMHeroUnit.h"

namespace qmmissiondailysubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::VarInt;
using capturing_app_support::ZigZag;
using Tessarine::_AttributeList;
using Tessarine::AttributeContent;
using Tessarine::MissionDailyAttribute;
using Tessarine::MissionDailyAwardAttribute;
using Tessarine::QMHeroUnit;
using Tessarine::QMMissionDailySubject;
using Tessarine::QMSubjectFactory;

// Takes a table's records away for the test and gives them back afterwards.
template <class T>
class SwappedTable {
public:
    // Holds the loaded list by reference and swaps its contents into the empty members, so the
    // test starts on a table with no records and no guids.
    explicit SwappedTable(const char* path) : table(AttributeContent::__LoadAttributeList__<T>(path)) {
        savedRecords.swap(table.records);
        savedGuids.swap(table.guidMap);
    }
    // Swapping back also moves whatever the test added into the members, which die with this
    // object.
    ~SwappedTable() {
        table.records.swap(savedRecords);
        table.guidMap.swap(savedGuids);
    }
    // Empties the live table between cases; the saved contents stay untouched for the destructor.
    void Clear() {
        table.records.clear();
        table.guidMap.clear();
    }
    // Records are kept sorted by id, as a read table is.
    T& Add(uint32_t id) {
        REF<T> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        // The scan stops at the first record whose id is not lower, so adding 2 to ids 1 and 3
        // inserts at position 1. An id already present gets the new record in front of it. The
        // guid map is not filled.
        size_t at = 0;
        while (at < table.records.size() && table.records[at]->ID < id) ++at;
        table.records.insert(table.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        // The reference outlives later insertions, since those move the REFs in the vector and not
        // the record they point to.
        return *record;
    }

private:
    _AttributeList<T>& table;
    std::vector<REF<T>> savedRecords;
    typename _AttributeList<T>::GuidMap savedGuids;
};

// The application capturing frames, the three handlers, a hero of level 47
// holding the subject (not yet the lead hero) and empty daily tables.
class QMMissionDaily : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A fatal failure in Start returns from here with the later members still empty, which is
        // why TearDown tests App() first.
        ASSERT_NO_FATAL_FAILURE(Start("subject_missiondaily"));
        // After Start: a table first read here comes from the fixture folder.
        missionTable.reset(new SwappedTable<MissionDailyAttribute>("db/MissionDailyAttribute.xml"));
        awardTable.reset(new SwappedTable<MissionDailyAwardAttribute>("db/MissionDailyAwardAttribute.xml"));
        // The handlers sit in a global table by packet id, so TearDown has to set 241 to 243 back
        // to null.
        Tessarine::RegisterMissionDailyPacketHandlers();
        hero = subject_test_support::MakeHero(47);
        subject = stl::shared_ptr<QMMissionDailySubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // Records each event code, which the tests show to be 0 for changed counters and 1 for a
        // replaced award list. The delegate captures the fixture, so the subject must not fire
        // after the fixture is gone.
        subject->event += KDX::Delegate<void(QMMissionDailySubject*, int)>(
            [this](QMMissionDailySubject* source, int code) {
                EXPECT_EQ(source, subject.get());
                fired.push_back(code);
            });
    }
    // Cuts the global links first (handlers, lead hero, factories), then lets go of the subject
    // and its hero. The real tables come back only after that, and the application stops last.
    void TearDown() override {
        for (unsigned short id = 241; id <= 243; ++id) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        QMSubjectFactory::ClearAllFactory();
        subject.reset();
        hero.reset();
        missionTable.reset();
        awardTable.reset();
        ReleaseApp();
        Stop();
    }

    // Empties the record as it returns it, so each check sees just the events since the previous
    // call.
    std::vector<int> TakeFired() {
        std::vector<int> out;
        out.swap(fired);
        return out;
    }
    // A copy, so a test can keep the state from before a packet and compare it with the state
    // after.
    std::vector<int> Counters() const {
        return std::vector<int>(subject->counters, subject->counters + QMMissionDailySubject::kCounterCount);
    }

    // A mission whose goals are (action type, amount) pairs.
    void Mission(uint32_t id, std::vector<std::pair<int, int>> goals, int awardType = 2) {
        // Pairs beyond the record's goal slots are dropped, and slots without a pair keep what the
        // constructor gave them. The default award type 2 selects entry 2 of an award row.
        MissionDailyAttribute& m = missionTable->Add(id);
        m.Award = static_cast<Tessarine::DailyMissionAwardType>(awardType);
        for (size_t i = 0; i < goals.size() && i < m.Goals.size(); ++i) {
            m.Goals[i].ActionType = static_cast<Tessarine::DailyMission_Action_Type>(goals[i].first);
            m.Goals[i].Num = goals[i].second;
        }
    }
    // An award row paying 100 x id + type for each type.
    void AwardRow(uint32_t id) {
        MissionDailyAwardAttribute& row = awardTable->Add(id);
        // Row 3 holds 300, 301, 302 and so on, so a paid amount shows both the row and the entry
        // it came from.
        for (size_t t = 0; t < row.Award.size(); ++t) row.Award[t] = static_cast<int>(100 * id + t);
    }

    // Packets 241 and 243 share this body: a count, then that many signed values.
    static Bytes Values(unsigned short id, const std::vector<int>& values) {
        Bytes fields = VarInt(values.size());
        for (int v : values) fields = Cat(fields, ZigZag(v));
        return Frame(id, fields);
    }
    // Packet 242 has no count in front, just the counter index and its new value.
    static Bytes Single(int index, int value) { return Frame(242, Cat(ZigZag(index), ZigZag(value))); }

    std::unique_ptr<SwappedTable<MissionDailyAttribute>> missionTable;
    std::unique_ptr<SwappedTable<MissionDailyAwardAttribute>> awardTable;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMMissionDailySubject> subject;
    std::vector<int> fired;
};

TEST_F(QMMissionDaily, CountersFollowTheServer) {
    Tessarine::NetPacket_MissionDaily_FlushAll all(241);
    for (int i = 0; i < 30; ++i) all.values.push_back(100 + i);
    subject->FlushAll(all);
    std::vector<int> expected;
    for (int i = 0; i < 25; ++i) expected.push_back(100 + i);
    EXPECT_EQ(Counters(), expected) << "30 values fill the 25 counters, the rest is dropped";

    // The packet object is reused with a shorter list; counters 3 to 24 must keep 103 to 124 from
    // the first call.
    all.values = {-1, 0, 7};
    subject->FlushAll(all);
    expected[0] = -1;
    expected[1] = 0;
    expected[2] = 7;
    EXPECT_EQ(Counters(), expected) << "3 values change counters 0 to 2 only";
    // One event for each packet, not one for each counter changed.
    EXPECT_EQ(TakeFired(), (std::vector<int>{0, 0}));

    struct Case {
        int index;
        int value;
        // Takes both ends of the valid range, 0 and 24, and the nearest index outside on either
        // side.
        bool applies;
    } cases[] = {{0, 5, true}, {24, 9, true}, {25, 9, false}, {-1, 9, false}, {1000000, 9, false}};
    for (const Case& c : cases) {
        Tessarine::NetPacket_IntInt single(242);
        single.n1 = c.index;
        single.n2 = c.value;
        const std::vector<int> before = Counters();
        subject->FlushSingle(single);
        std::vector<int> after = before;
        if (c.applies) after[static_cast<size_t>(c.index)] = c.value;
        EXPECT_EQ(Counters(), after) << c.index;
        // An index out of range is dropped silently: no counter changes and no event fires.
        EXPECT_EQ(TakeFired(), c.applies ? std::vector<int>{0} : std::vector<int>{}) << c.index;
    }

    Tessarine::NetPacket_MissionDaily_Award taken(243);
    // The second list has neither 3 nor 9, so a size of 1 shows that the old set was discarded.
    taken.awardIds = {3, 9};
    subject->FlushAward(taken);
    taken.awardIds = {4};
    subject->FlushAward(taken);
    EXPECT_EQ(subject->awarded.size(), 1u) << "replaced, not added";
    EXPECT_EQ(subject->awarded.count(4), 1u);
    EXPECT_EQ(TakeFired(), (std::vector<int>{1, 1}));
}

// Every used goal needs its counter at or above its amount. Mission 2 passes because counter 3 is
// exactly 5 and counter 7 exactly 2, while its action type 0 goal is skipped although counter 0 is
// far below 99.
TEST_F(QMMissionDaily, AwardTestChecksEveryGoal) {
    Mission(1, {});                                        // no goals at all
    Mission(2, {{3, 5}, {0, 99}, {7, 2}});                 // an unused goal between two
    Mission(3, {{3, 6}});                                  // counter 3 too low
    // The amount 0 would be met by any counter, so the refusal can come only from the index; the
    // same holds for mission 5.
    Mission(4, {{25, 0}});                                 // names no counter
    Mission(5, {{-2, 0}});                                 // names no counter
    Mission(6, {{24, 1}, {1, 1}, {2, 1}, {3, 1}});         // four goals, all met
    Tessarine::NetPacket_MissionDaily_FlushAll all(241);
    all.values = {0, 1, 1, 5, 0, 0, 0, 2};
    // The list has 8 values here and must reach 25 before index 24 can be written.
    all.values.resize(25, 0);
    all.values[24] = 1;
    subject->FlushAll(all);

    struct Case {
        int id;
        // Ids 7 and -1 have no record, which counts as not awardable.
        bool can;
    } cases[] = {{1, true}, {2, true}, {3, false}, {4, false}, {5, false}, {6, true}, {7, false}, {-1, false}};
    for (const Case& c : cases) EXPECT_EQ(subject->CanAward(c.id), c.can) << c.id;
}

// Level 47 is bracket 4, levels 0 and 9 are bracket 0. A row with the bracket's id pays, even in a
// table of three rows such as 1, 4, 9. Without one, the last row pays only if the bracket exceeds
// the number of rows: 4 against three rows gives 302, 4 against four or five rows gives 0.
TEST_F(QMMissionDaily, AwardAmountByLevelBracket) {
    Mission(1, {}, 2);
    Mission(2, {}, 7);   // an award type past the row's list
    Mission(3, {}, -1);

    struct Case {
        const char* shape;
        std::vector<uint32_t> rows;
        int level;
        int mission;
        int amount;
    } cases[] = {
        {"ids 1-3: past the table, the last row", {1, 2, 3}, 47, 1, 302},
        {"ids 1-6 without 4: a gap pays nothing", {1, 2, 3, 5, 6}, 47, 1, 0},
        {"ids 0-3: four rows, none is 4", {0, 1, 2, 3}, 47, 1, 0},
        {"id 4 present", {1, 4, 9}, 47, 1, 402},
        {"empty table", {}, 47, 1, 0},
        {"bracket 0 with row 0", {0, 1}, 9, 1, 2},
        {"bracket 0 without row 0", {1, 2}, 0, 1, 0},
        {"award type past the list", {4}, 47, 2, 0},
        {"negative award type", {4}, 47, 3, 0},
        {"no mission record", {4}, 47, 8, 0},
    };
    for (const Case& c : cases) {
        // Each case rebuilds the table, so no row carries over from the case before.
        awardTable->Clear();
        for (uint32_t id : c.rows) AwardRow(id);
        hero->attribute->Level = c.level;
        EXPECT_EQ(subject->GetAwardNum(c.mission), c.amount) << c.shape;
    }

    // Without an owner nothing is paid.
    awardTable->Clear();
    AwardRow(4);
    // Mission 1 and row 4 both exist and would pay 402 at level 47, so the 0 comes from the
    // missing owner alone.
    stl::shared_ptr<QMMissionDailySubject> loose = stl::shared_ptr<QMMissionDailySubject>::make();
    EXPECT_EQ(loose->GetAwardNum(1), 0);
}

TEST_F(QMMissionDaily, RequestsAreSentOnlyWhenAllowed) {
    Mission(1, {{2, 3}});
    // Asking for all counters has no condition, and the frame has an empty body.
    subject->QueryFlushAll();
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(241, {})}));

    subject->QueryAward(1);
    subject->QueryAward(99);
    EXPECT_TRUE(TakeFrames().empty()) << "goal not met, or no record";

    // Written straight into the array to meet the goal exactly, 3 of 3, without a packet.
    subject->counters[2] = 3;
    subject->QueryAward(1);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(243, ZigZag(1))}));
}

TEST_F(QMMissionDaily, PacketsReachTheLeadHerosSubject) {
    // Without a lead hero the packets change nothing here.
    Receive(Values(241, {4, 5}));
    // The subject exists and belongs to a hero, but the handlers look for it through the lead
    // hero, which is not set yet.
    Receive(Single(3, 8));
    Receive(Values(243, {6}));
    EXPECT_TRUE(fired.empty());

    // A lead hero without the kind.
    App()->setLeadHero(subject_test_support::MakeHero(1));
    // The new lead hero has no daily subject, so the packet must be dropped without touching the
    // fixture's one.
    Receive(Values(241, {4, 5}));
    EXPECT_TRUE(fired.empty());

    App()->setLeadHero(hero);
    Receive(Values(241, {4, 5, -6}));
    Receive(Single(3, 8));
    Receive(Single(25, 9));
    // The repeated 6 is stored once, which leaves two ids, and a negative id is kept as it is.
    Receive(Values(243, {6, -7, 6}));
    EXPECT_EQ(Counters()[0], 4);
    EXPECT_EQ(Counters()[2], -6);
    EXPECT_EQ(Counters()[3], 8);
    EXPECT_EQ(subject->awarded.size(), 2u);
    EXPECT_EQ(subject->awarded.count(-7), 1u);
    // Four packets give three events, because index 25 was refused.
    EXPECT_EQ(TakeFired(), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";
}

TEST_F(QMMissionDaily, MadeByName) {
    // The factories must be registered before a name can be resolved; TearDown clears them again.
    QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = QMSubjectFactory::CreateSubject("MissionDaily");
    QMMissionDailySubject* daily = subject_test_support::As<QMMissionDailySubject>(made);
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->get_Version(), 1);
    EXPECT_EQ(Counters().size(), 25u);
    // A new subject starts with all counters at zero, so nothing reads as progress before the
    // server answers.
    for (int i = 0; i < QMMissionDailySubject::kCounterCount; ++i) EXPECT_EQ(daily->counters[i], 0) << i;
    EXPECT_TRUE(daily->awarded.empty());
}

}  // namespace qmmissiondailysubject_test

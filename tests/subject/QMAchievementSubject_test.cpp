// The achievement subject: steps queued by progress updates and popped for
// the popup, step lookups and titles, and the page with its bounded count.

#include "subject/QMAchievementSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "base/XmlParse.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/PopulaceAttribute.h"

namespace qmachievementsubject_test {

using reward_subjects_test_support::Guid;
using reward_subjects_test_support::RecordsSwap;
using Tessarine::Achievement_SubAttribute;
using Tessarine::AchievementAttribute;
using Tessarine::AchievementProgress;
using Tessarine::PopulaceAttribute;
using Tessarine::QMAchievementSubject;
using Tessarine::theAtt;

// The type numbers must differ from each other, and from 12 and 40, which the tests use as types
// without a record.
const int kThreeSteps = 3;   // steps at 10, 50, 100
const int kShared = 7;       // two records share the type
const int kMonster = 39;     // one step naming a monster
const uint32_t kWolf = 0x70000001;

// Achievements: type 3 (steps 10/50/100), type 7 twice, type 39 (a step
// naming the wolf, and one naming no known monster); populace: the wolf.
class AchievementFixture : public ::testing::Test {
protected:
    // Both global tables are swapped for the life of the fixture and filled with just these
    // records. Records 2 and 3 share a type on purpose, to make a lookup by type ambiguous.
    AchievementFixture() : records(theAtt.m_AchievementAttribute), populace(theAtt.m_PopulaceAttribute) {
        AddRecord(1, kThreeSteps, {10, 50, 100});
        AddRecord(2, kShared, {1});
        AddRecord(3, kShared, {2});
        AchievementAttribute* wolf = AddRecord(4, kMonster, {20, 40});
        // Step 0 points at the one populace record, and step 1 at a guid that no record has, so a
        // title lookup can both succeed and fail within one achievement.
        wolf->Steps[0]->Monster = Guid(kWolf);
        wolf->Steps[1]->Monster = Guid(0x7000FFFF);
        populace.Add(1, Guid(kWolf))->Name = "狼王";
    }

    // Each threshold becomes one step, in the order given, and its name repeats the number: 10
    // gives "step10". The guid is derived from the id, so ids must be unique within a test. The
    // returned pointer lets the caller finish the record.
    AchievementAttribute* AddRecord(uint32_t id, int type, const std::vector<int>& thresholds) {
        AchievementAttribute* record = records.Add(id, Guid(0x46000000 + id));
        record->type = static_cast<Tessarine::Achievement_Type>(type);
        for (int num : thresholds) {
            REF<Achievement_SubAttribute> step;
            step.CreateInstance(Tessarine::_Ctor());
            step->Num = num;
            step->Name.Format("step%d", num);
            record->Steps.push_back(step);
        }
        return record;
    }

    // Each pop removes the oldest entry, which is what ends the loop. The queue is left empty, so
    // the next case starts fresh.
    std::vector<int> PopAll() {
        std::vector<int> nums;
        while (subject.GetNewAchievementCount() > 0) nums.push_back(subject.GetNewAchievement().Num);
        return nums;
    }

    RecordsSwap<AchievementAttribute> records;
    RecordsSwap<PopulaceAttribute> populace;
    QMAchievementSubject subject;
};

TEST_F(AchievementFixture, UpdatesQueueTheStepsNewlyReached) {
    struct Case {
        const char* what;
        int type;
        bool hasOld;
        int old;
        int value;
        std::vector<int> queued;
        bool stored;
    };
    // A step is queued when its threshold lies above the old value and at or below the new one.
    // From 10 to 100 that leaves out 10 and takes 50 and 100. With no old entry, every threshold
    // up to the value counts. A lower value queues nothing but is still stored, so 60 falls to 20.
    // A shared or unknown type neither queues nor stores.
    const Case cases[] = {
        {"first update past three thresholds, in step order", kThreeSteps, false, 0, 120, {10, 50, 100}, true},
        {"first update on a threshold", kThreeSteps, false, 0, 50, {10, 50}, true},
        {"first update below every threshold", kThreeSteps, false, 0, 9, {}, true},
        {"only the steps above the old value", kThreeSteps, true, 10, 100, {50, 100}, true},
        {"a lower value queues nothing", kThreeSteps, true, 60, 20, {}, true},
        {"the same value again", kThreeSteps, true, 50, 50, {}, true},
        {"a type two records share", kShared, false, 0, 99, {}, false},
        {"a type no record has", 12, false, 0, 99, {}, false},
    };
    for (const Case& c : cases) {
        // Only the progress map needs clearing, as PopAll has already drained the queue of the
        // case before.
        subject.progress.clear();
        // The old value is written straight into the map, because going through an update would
        // queue steps of its own.
        if (c.hasOld) {
            AchievementProgress old;
            old.Type = c.type;
            old.nParameter = c.old;
            subject.progress[c.type] = old;
        }
        subject.UpdateProgress(c.type, c.value, 1, "ignored");
        EXPECT_EQ(c.queued, PopAll()) << c.what;
        // A mismatch here stops the test before the entry is read. For the types without a single
        // record, the update must leave no entry behind.
        ASSERT_EQ(c.stored, subject.progress.count(c.type) == 1) << c.what;
        if (c.stored) {
            EXPECT_EQ(c.value, subject.GetAchievementProgress(c.type).nParameter) << c.what;
            EXPECT_EQ(c.type, subject.GetAchievementProgress(c.type).Type) << c.what;
        }
    }
}

TEST_F(AchievementFixture, QueuePopsOldestFirstAndAnEmptyPopChangesNothing) {
    // The two types are interleaved to show one common queue in order of arrival. The value 25
    // reaches the step at 20 but not the one at 40, and the later 60 adds only 50, since 10 was
    // already stored.
    subject.UpdateProgressIntegerParameters(kThreeSteps, 10);
    subject.UpdateProgressIntegerParameters(kMonster, 25);
    subject.UpdateProgressIntegerParameters(kThreeSteps, 60);
    ASSERT_EQ(3u, subject.GetNewAchievementCount());
    EXPECT_EQ("step10", std::string(subject.GetNewAchievement().Name.c_str()));
    EXPECT_EQ("step20", std::string(subject.GetNewAchievement().Name.c_str()));
    EXPECT_EQ("step50", std::string(subject.GetNewAchievement().Name.c_str()));

    // Popping an empty queue gives a default step with number 0 and no name. The count must stay
    // at 0 and not wrap below it, and the stored progress is untouched.
    const Achievement_SubAttribute none = subject.GetNewAchievement();
    EXPECT_EQ(0, none.Num);
    EXPECT_TRUE(none.Name.IsEmpty());
    EXPECT_EQ(0u, subject.GetNewAchievementCount());
    EXPECT_EQ(60, subject.GetAchievementProgress(kThreeSteps).nParameter);
}

TEST_F(AchievementFixture, RecordAndStepLookups) {
    EXPECT_EQ(1u, subject.GetAchievementData(kThreeSteps).ID);
    // With two candidates the lookup picks neither, so callers recognize failure by an ID of 0;
    // the lookup by type below is the way to reach both.
    EXPECT_EQ(0u, subject.GetAchievementData(kShared).ID) << "shared type: an empty record";
    EXPECT_EQ(0u, subject.GetAchievementData(12).ID);
    const std::map<uint32_t, AchievementAttribute> shared = subject.GetAchievementDataByType(kShared);
    ASSERT_EQ(2u, shared.size());
    // The map is keyed by record ID, so the first entry is record 2, the lower of the two.
    EXPECT_EQ(2u, shared.begin()->first);
    EXPECT_EQ(1u, shared.begin()->second.Steps.size());

    struct Case {
        int type;
        int index;
        int num;
    };
    // Index 3 is one past the last step, while -1 and INT_MAX test the two ends of the int range.
    // Types 0 and 40 have no record, and the shared type has no single one; each of these gives a
    // step with number 0.
    const Case cases[] = {
        {kThreeSteps, 0, 10}, {kThreeSteps, 2, 100}, {kThreeSteps, 3, 0}, {kThreeSteps, -1, 0},
        {kThreeSteps, INT_MAX, 0}, {0, 0, 0}, {40, 0, 0}, {kShared, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.num, subject.GetAchievementSubAttributeByID(c.type, c.index).Num) << c.type << "/" << c.index;
}

TEST_F(AchievementFixture, StepTitlesByKind) {
    struct Case {
        int kind;
        int index;
        int value;
        const char* title;
    };
    // For the arena the value decides the rank: 499 reads as rank 1, and INT_MIN must give the
    // largest int and not a negative number. For monsters the step's guid is looked up in the
    // populace table, so an unknown guid or a step out of range gives an empty title, as does an
    // unknown kind.
    const Case cases[] = {
        {QMAchievementSubject::c_TitleArenaRank, 0, 499, "获得竞技场排名第1名"},
        {QMAchievementSubject::c_TitleArenaRank, 0, INT_MIN, "获得竞技场排名第2147483647名"},
        {QMAchievementSubject::c_TitleEliteMonster, 0, 0, "打败怪物: 狼王(精英)"},
        {QMAchievementSubject::c_TitleNormalMonster, 0, 0, "打败怪物: 狼王(普通)"},
        {QMAchievementSubject::c_TitleNormalMonster, 1, 0, ""},  // monster unknown
        {QMAchievementSubject::c_TitleNormalMonster, 5, 0, ""},  // no such step
        {0, 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.title, std::string(subject.GetAchievementSubTitle(c.kind, kMonster, c.index, c.value).c_str()))
            << c.kind << "/" << c.index;
}

TEST_F(AchievementFixture, GiftFlagsOnlyForATypeWithProgress) {
    // Flags are kept inside a progress entry, so an update that arrives before any progress is
    // dropped and must not create one.
    subject.UpdateAchievementGiftFlag(kThreeSteps, 5);
    EXPECT_EQ(0u, subject.progress.size()) << "no progress is made up";
    subject.UpdateProgressIntegerParameters(kThreeSteps, 1);
    // The highest and the lowest bit are both set, so a pass through a 32-bit value would show up
    // as a lost bit.
    subject.UpdateAchievementGiftFlag(kThreeSteps, 0x8000000000000001ull);
    EXPECT_EQ(0x8000000000000001ull, subject.GetAchievementProgress(kThreeSteps).giftFlags);

    // Setting the data replaces the whole map. The old entry for type 3 is gone, and reading it
    // gives a default entry with flags 0.
    QMAchievementSubject::ProgressMap replaced;
    replaced[9].Type = 9;
    subject.SetProgressData(replaced);
    EXPECT_EQ(1u, subject.GetProgressData().size());
    EXPECT_EQ(0u, subject.GetAchievementProgress(kThreeSteps).giftFlags);
}

// ---- the page ----

std::string Saved(QMAchievementSubject& subject) {
    // The mode 0 saves the subject into a bare node, whose attributes are then written out as
    // text. Wrapped in an Achievement tag, the text can be loaded again, and two saves can be
    // compared as strings.
    kdx_singlebyte::XmlNode node;
    subject.SerializeXml(node, 0, 0);
    std::string out;
    for (const kdx_singlebyte::XmlAttrib& a : node.m_Attribs)
        out += std::string(a.name.c_str()) + "=\"" + a.value.c_str() + "\" ";
    return out;
}

TEST(AchievementPage, LoadKeepsPresentKeysAndReadsFlagsFromTheText) {
    QMAchievementSubject subject;
    // Key 5 is put in before loading, to meet the page's own entry for 5.
    subject.progress[5].nParameter = 77;
    // Four entries lead to three keys. Entry 0 creates key 3, entry 1 meets the held key 5, entry
    // 2 repeats key 3 and is passed over, and entry 3 creates key 8.
    ASSERT_TRUE(Tessarine::LoadSubjectPage(
        subject,
        "<Achievement AchievementProgressCount=\"4\""
        " APC_0_APID=\"3\" APC_0_APData_Type=\"3\" APC_0_APData_nParameter=\"12\" APC_0_APData_bParameter=\"1\""
        " APC_0_APData_strParameter=\"18446744073709551615\" APC_0_APData_nSpecialValue=\"-4\""
        " APC_1_APID=\"5\" APC_1_APData_nParameter=\"1\""
        " APC_2_APID=\"3\" APC_2_APData_nParameter=\"999\""
        " APC_3_APID=\"8\" APC_3_APData_Type=\"-1\" APC_3_APData_nParameter=\"2\"/>"));
    ASSERT_EQ(3u, subject.progress.size());
    const AchievementProgress three = subject.GetAchievementProgress(3);
    EXPECT_EQ(3, three.Type);
    EXPECT_EQ(12, three.nParameter) << "a repeated key is not replaced";
    EXPECT_EQ(1, three.bParameter);
    // The flags travel in the string parameter. The text is the largest unsigned 64-bit number,
    // which a signed parse could not hold.
    EXPECT_EQ(UINT64_MAX, three.giftFlags);
    EXPECT_EQ(-4, three.nSpecialValue);
    EXPECT_EQ(77, subject.GetAchievementProgress(5).nParameter) << "a key held before is not replaced";
    EXPECT_EQ(0, subject.GetAchievementProgress(8).Type) << "-1 leaves the type alone";

    // A fresh subject is needed for the round trip, since keys already held would win over the
    // page.
    QMAchievementSubject again;
    const std::string page = "<Achievement " + Saved(subject) + "/>";
    ASSERT_TRUE(Tessarine::LoadSubjectPage(again, page.c_str()));
    EXPECT_EQ(Saved(subject), Saved(again));
    EXPECT_EQ(UINT64_MAX, again.GetAchievementProgress(3).giftFlags);
}

TEST(AchievementPage, FlagsWithoutTextSurviveARoundTrip) {
    QMAchievementSubject subject;
    subject.progress[4].Type = 4;
    // The flags are set in memory, with no page text behind them, so saving has to write them out
    // from the number itself.
    subject.progress[4].giftFlags = 6;
    QMAchievementSubject again;
    const std::string page = "<Achievement " + Saved(subject) + "/>";
    ASSERT_TRUE(Tessarine::LoadSubjectPage(again, page.c_str()));
    EXPECT_EQ(6u, again.GetAchievementProgress(4).giftFlags);
}

TEST(AchievementPage, CountIsBoundedByTheEntriesPresent) {
    struct Case {
        const char* page;
        size_t entries;
    };
    // Reading stops at the count or at the first missing entry, whichever comes first. The huge
    // count ends after two entries; in the second page the gap at 1 hides entry 2; in the third
    // the count of 1 leaves out an entry that is present; without a count nothing is read.
    const Case cases[] = {
        {"<Achievement AchievementProgressCount=\"4294967295\" APC_0_APID=\"1\" APC_1_APID=\"2\"/>", 2},
        {"<Achievement AchievementProgressCount=\"3\" APC_0_APID=\"1\" APC_2_APID=\"2\"/>", 1},
        {"<Achievement AchievementProgressCount=\"1\" APC_0_APID=\"1\" APC_1_APID=\"2\"/>", 1},
        {"<Achievement APC_0_APID=\"1\"/>", 0},
    };
    for (const Case& c : cases) {
        QMAchievementSubject subject;
        ASSERT_TRUE(Tessarine::LoadSubjectPage(subject, c.page)) << c.page;
        EXPECT_EQ(c.entries, subject.progress.size()) << c.page;
    }
}

}  // namespace qmachievementsubject_test

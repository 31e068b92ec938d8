// The activity subject: entering and buying entries with their refusals, the
// state moves of the server's activity packet, the level tests and the page.

#include "subject/QMGameActivity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/SceneAttribute.h"

namespace qmgameactivity_test {

using capturing_app_support::Bytes;
using reward_subjects_test_support::Guid;
using reward_subjects_test_support::RecordsSwap;
using Tessarine::CounterpartData;
using Tessarine::GameActivity;
using Tessarine::QMGameActivity;
using Tessarine::theAtt;

// Builds the expected frame of packet 329, the activity id followed by an operation code. The
// tests use code 1 for entering and code 4 for buying an entry.
Bytes ActivityRequest(uint32_t id, int code) {
    return test_support::IntIntPacketFrame(329, static_cast<int>(id), code);
}

// One activity record in short form. A limit of 0 means no daily limit, and entries can be bought
// only where addNumFlag is set. The type is a lookup key of its own, separate from the id.
struct Row {
    uint32_t id;
    const char* name;
    uint32_t type;
    uint32_t limit;
    uint32_t level;
    uint32_t addNumFlag;
    uint32_t activityType;
};

// A hero of level 30 holding the subject built from the activity rows.
class ActivityFixture : public reward_subjects_test_support::HeroAppFixture {
protected:
    // The records must be in the table before the subject joins the hero, because joining makes
    // one entry per record. Tests call this through ASSERT_NO_FATAL_FAILURE, since a failed ASSERT
    // in here only leaves this function.
    void Build(const std::vector<Row>& rows, int level = 30) {
        table.reset(new RecordsSwap<CounterpartData>(theAtt.m_CounterpartData));
        for (const Row& r : rows) {
            CounterpartData* record = table->Add(r.id, Guid(0x7A000000 + r.id));
            record->Name = r.name;
            record->type = r.type;
            record->nNum = r.limit;
            record->nLevel = r.level;
            record->nAddNumFlg = r.addNumFlag;
            record->nActivityType = r.activityType;
        }
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_activity", level));
        subject = stl::shared_ptr<QMGameActivity>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->gameActivity = subject;
    }
    void TearDown() override {
        subject.reset();
        HeroAppFixture::TearDown();
        // The table swap ends last, after the subject built from its records and the hero are
        // gone.
        table.reset();
    }
    // Dereferences the lookup without a check. GetGameActivity returns null for an unknown id, so
    // use this only for ids passed to Build.
    GameActivity& Entry(uint32_t id) { return *subject->GetGameActivity(id); }

    std::unique_ptr<RecordsSwap<CounterpartData>> table;
    stl::shared_ptr<QMGameActivity> subject;
};

// Boss (limit 3, level 30, entries may be bought), road (no limit, level 20),
// arena (limit 1, level 40, type 4).
const std::vector<Row> kRows = {
    {1, "世界BOSS", 2, 3, 30, 1, 3},
    {2, "地狱之路", 1, 0, 20, 0, 1},
    {3, "竞技场", 4, 1, 40, 0, 0},
};

TEST_F(ActivityFixture, InitializeMakesOneEntryPerRecordAndNeedsAnOwner) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    ASSERT_EQ(3u, subject->activities.size());
    EXPECT_EQ(2u, subject->activities[1].record.ID);
    EXPECT_EQ(nullptr, subject->GetGameActivity(9));
    // A subject that never joined a hero: Initialize refuses the null owner, and entering fails as
    // well.
    QMGameActivity orphan;
    EXPECT_FALSE(orphan.Initialize(nullptr, 1, nullptr));
    EXPECT_FALSE(orphan.EnterGameActivity(1));
}

TEST_F(ActivityFixture, EnterTestsInsideLevelAndDailyLimit) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    struct Case {
        const char* what;
        uint32_t id;
        bool inside;
        uint32_t count;
        uint32_t bought;
        bool sent;
        const char* toast;
    };
    // Bought entries raise the limit. With limit 3 and one bought, count 3 is still below 4 and
    // passes, while count 4 is refused. A limit of 0 skips the count test, so even the largest
    // 32-bit count passes. Being inside already and an unknown id are refused without a toast.
    const Case cases[] = {
        {"under the limit", 1, false, 2, 0, true, ""},
        {"limit reached", 1, false, 3, 0, false, "活动次数己满"},
        {"limit reached, one entry bought", 1, false, 3, 1, true, ""},
        {"bought entry used up", 1, false, 4, 1, false, "活动次数己满"},
        {"already inside: no toast", 1, true, 0, 0, false, ""},
        {"no limit", 2, false, 4294967295u, 0, true, ""},
        {"level too low", 3, false, 0, 0, false, "级别不够"},
        {"no such activity", 9, false, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        // Id 9 has no entry, so there is nothing to prepare for it and the call below runs against
        // the missing id.
        if (GameActivity* entry = subject->GetGameActivity(c.id)) {
            entry->onActivity = c.inside;
            entry->nNum = c.count;
            entry->nGoldAddNum = c.bought;
        }
        EXPECT_EQ(c.sent, subject->EnterGameActivity(c.id)) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent)
            EXPECT_EQ(std::vector<Bytes>{ActivityRequest(c.id, 1)}, frames) << c.what;
        else
            EXPECT_TRUE(frames.empty()) << c.what;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
    }
}

TEST_F(ActivityFixture, FinishingCountsUpToTheLimitOnly) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    struct Case {
        uint32_t id;
        uint32_t count;
        uint32_t after;
    };
    // Finishing adds one only while the count is below the record's limit: 2 becomes 3, and 3
    // stays 3. Without a limit nothing is counted, so 5 stays 5.
    const Case cases[] = {{1, 2, 3}, {1, 3, 3}, {2, 5, 5}};
    for (const Case& c : cases) {
        Entry(c.id).onActivity = true;
        Entry(c.id).nNum = c.count;
        subject->ActivityFinish(c.id);
        EXPECT_FALSE(Entry(c.id).onActivity) << c.id;
        EXPECT_EQ(c.after, Entry(c.id).nNum) << c.id << "/" << c.count;
    }
    // The bought entry: limit 3, count 3, one bought: in once more, and the
    // count stays 3 after it.
    Entry(1).nGoldAddNum = 0;
    // Relies on the count of 3 left by the loop's second case. Raising the bought number lets that
    // count pass the entry test again.
    subject->SynAddGoldNum(1);
    EXPECT_TRUE(subject->EnterGameActivity(1));
    subject->ActivityFinish(1);
    EXPECT_EQ(3u, Entry(1).nNum);
}

TEST_F(ActivityFixture, StartEndAndClear) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    subject->ActivityStart(2);
    EXPECT_TRUE(Entry(2).StartActivity);
    subject->ActivityEnd(2);
    EXPECT_FALSE(Entry(2).StartActivity);
    subject->ActivityStart(9);  // unknown: nothing

    // Every field gets a value other than its cleared one, so a field the reset forgets would
    // show. The values follow the declaration order of GameActivity, so reordering its fields
    // affects this line.
    Entry(1) = GameActivity{true, 2, true, Entry(1).record, 4};
    // The day change clears the progress but must keep the table record, which is why the record's
    // ID is checked last.
    subject->OnNextDayUpdateSubject();
    EXPECT_FALSE(Entry(1).onActivity);
    EXPECT_FALSE(Entry(1).StartActivity);
    EXPECT_EQ(0u, Entry(1).nNum);
    EXPECT_EQ(0u, Entry(1).nGoldAddNum);
    EXPECT_EQ(1u, Entry(1).record.ID);
}

TEST_F(ActivityFixture, BuyingAnEntryCostsFiftyGold) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    struct Case {
        uint32_t id;
        int gold;
        bool sent;
        const char* box;
    };
    // Exactly 50 gold is enough, while 49 brings up the box. Activity 2 has addNumFlag 0, so it is
    // refused without a box however much gold the hero holds.
    const Case cases[] = {
        {1, 50, true, ""},
        {1, 49, false, "元宝不足"},
        {2, 1000, false, ""},  // no entries to buy
        {9, 1000, false, ""},
    };
    for (const Case& c : cases) {
        Hold(0, c.gold);
        EXPECT_EQ(c.sent, subject->AddActivityNum(c.id)) << c.id << "/" << c.gold;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.sent)
            EXPECT_EQ(std::vector<Bytes>{ActivityRequest(c.id, 4)}, frames);
        else
            EXPECT_TRUE(frames.empty());
        EXPECT_EQ(c.box, TakeBox()) << c.id << "/" << c.gold;
        EXPECT_EQ(c.gold, hero->GetCurrency(Tessarine::MoneyClassify_Gold)) << "the server takes the gold";
    }
}

TEST_F(ActivityFixture, LevelTestsAndDescriptions) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    // The numeric overload searches by type, not id: type 2 is the boss with id 1, and type 4 is
    // the arena with id 3. The string overload searches by name. When nothing matches, the level
    // test answers true and the description is empty.
    EXPECT_TRUE(subject->IsStartActivity(2u)) << "level 30 needed, hero 30";
    EXPECT_FALSE(subject->IsStartActivity(4u)) << "level 40 needed";
    EXPECT_TRUE(subject->IsStartActivity(77u)) << "a type no entry has";
    EXPECT_FALSE(subject->IsStartActivity(kdx_singlebyte::XString("竞技场")));
    EXPECT_TRUE(subject->IsStartActivity(kdx_singlebyte::XString("没有")));
    EXPECT_EQ("40级开放", std::string(subject->GetActivityDesc(4u).c_str()));
    EXPECT_EQ("20级开放", std::string(subject->GetActivityDesc(kdx_singlebyte::XString("地狱之路")).c_str()));
    EXPECT_EQ("", std::string(subject->GetActivityDesc(77u).c_str()));
}

TEST_F(ActivityFixture, IsStartOneActivityNeedsAnOpenOrdinaryActivity) {
    // Starts without records because each case below fills the entry list by hand.
    ASSERT_NO_FATAL_FAILURE(Build({}));
    // Without a level gift table the hero's award level answers false.
    std::vector<Tessarine::LevelGiftAtt> gifts;
    // The real gift table is parked in the local vector and swapped back at the end. The checks in
    // between are EXPECT, not ASSERT, so a failed one still reaches the lines that restore the
    // table and the flag.
    gifts.swap(theAtt.levelGifts);
    const bool loaded = theAtt.globalDatabaseLoaded.load();
    theAtt.globalDatabaseLoaded.store(true);
    struct Case {
        const char* what;
        std::vector<Row> rows;
        bool open;
    };
    // An entry counts when its level is at most the hero's 30, its type is not 4 and its kind is
    // ordinary. One such entry is enough: in the case with several, the type 4 entry is passed
    // over and the level 12 one answers.
    const Case cases[] = {
        {"an ordinary activity at the hero's level", {{1, "a", 1, 0, 30, 0, 0}}, true},
        {"above the hero's level", {{1, "a", 1, 0, 31, 0, 0}}, false},
        {"a special activity kind", {{1, "a", 1, 0, 10, 0, 2}}, false},
        {"type 4 does not count", {{1, "a", 4, 0, 10, 0, 0}}, false},
        {"one of several", {{1, "a", 4, 0, 10, 0, 0}, {2, "b", 3, 0, 12, 0, 0}}, true},
        {"no activities", {}, false},
    };
    for (const Case& c : cases) {
        subject->activities.clear();
        for (const Row& r : c.rows) {
            GameActivity entry;
            entry.record.ID = r.id;
            entry.record.type = r.type;
            entry.record.nLevel = r.level;
            entry.record.nActivityType = r.activityType;
            subject->activities.push_back(entry);
        }
        EXPECT_EQ(c.open, subject->IsStartOneActivity()) << c.what;
    }
    // With a level gift the hero has not taken, the award level answers.
    Tessarine::LevelGiftAtt gift;
    // The last case left no activities, so a true answer can only come from this gift, whose level
    // 10 the hero has passed.
    gift.level = 10;
    theAtt.levelGifts = {gift};
    EXPECT_TRUE(subject->IsStartOneActivity());
    theAtt.levelGifts.swap(gifts);
    theAtt.globalDatabaseLoaded.store(loaded);
}

TEST_F(ActivityFixture, PageLoadsKnownEntriesAndRoundTrips) {
    ASSERT_NO_FATAL_FAILURE(Build(kRows));
    // Only entries that already exist are filled. Id 99 has no record and is passed over without
    // failing the load, and the Other element is ignored although id 3 exists.
    ASSERT_TRUE(Tessarine::LoadSubjectPage(
        *subject,
        "<Activity><GameActivity nActivityID=\"2\" onActivity=\"1\" nNum=\"7\" nGoldAddNum=\"2\" StartActivity=\"1\"/>"
        "<GameActivity nActivityID=\"99\" nNum=\"5\"/><Other nActivityID=\"3\" nNum=\"8\"/></Activity>"));
    EXPECT_TRUE(Entry(2).onActivity);
    EXPECT_EQ(7u, Entry(2).nNum);
    EXPECT_EQ(2u, Entry(2).nGoldAddNum);
    EXPECT_TRUE(Entry(2).StartActivity);
    EXPECT_EQ(0u, Entry(3).nNum) << "only GameActivity children";

    kdx_singlebyte::XmlNode written;
    written.m_NameText.name = "Activity";
    subject->SerializeXml(written, 0, 0);
    // All three entries are written, including those the page never touched, and id 99 has not
    // been added.
    ASSERT_EQ(3u, written.m_Nodes.size());
    QMGameActivity again;
    // Loading fills existing entries, so the second subject must build its own from the table
    // before it reads the page.
    ASSERT_TRUE(again.Initialize(hero.get(), 1, nullptr));
    ASSERT_TRUE(again.SerializeXml(written, 1, 0));
    EXPECT_EQ(7u, again.GetGameActivity(2)->nNum);
    EXPECT_TRUE(again.GetGameActivity(2)->StartActivity);
    EXPECT_FALSE(again.GetGameActivity(1)->onActivity);
}

}  // namespace qmgameactivity_test

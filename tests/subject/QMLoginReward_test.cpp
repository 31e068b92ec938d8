// The daily sign-in subject: the page (day rewards in order, the week number
// read only with them), the day reward and series prize requests with their
// bytes and toast, the prize states, the award flag (also through 321).

#include "subject/QMLoginReward.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "subject/ProgressPacketHandlers.h"
#include "tables/GlobalTables.h"

namespace qmloginreward_test {

using capturing_app_support::Bytes;
using Tessarine::QMLoginReward;

// 239 as sent: varint index, u32 kind.
Bytes LandRewardFrame(unsigned int index, unsigned char kind) {
    // Only the low byte of the u32 kind is ever set: 0 asks for a day reward, 1 for a series
    // prize, 2 reports the award flag. The index is a varint, so the frame grows with it; 130
    // already takes two bytes.
    return capturing_app_support::Frame(
        239, capturing_app_support::Cat(capturing_app_support::VarInt(index), Bytes{kind, 0, 0, 0}));
}

// "LandReward": 2 days and 5 days.
class LoginRewardSubject : public reward_subjects_test_support::HeroAppFixture {
protected:
    // The global rows and the loaded flag are saved before anything changes them.
    // hero->loginReward is set by hand to the subject just added, so that a packet arriving for
    // the hero acts on the same object the tests inspect.
    void SetUp() override {
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedRows = store.landRewards;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.globalDatabaseLoaded.store(true);
        SetSeries({2, 5});
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_landreward", 10));
        subject = stl::shared_ptr<QMLoginReward>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->loginReward = subject;
    }
    void TearDown() override {
        // Packet handlers belong to the whole process, not to the hero. Clearing them after each
        // test keeps a handler registered here from answering in a later one; for an id that was
        // never registered this changes nothing.
        for (unsigned short id : {134, 239, 320, 321, 366, 384, 386})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        subject.reset();
        HeroAppFixture::TearDown();
        // The tables go back only after the base teardown, so whatever still runs while the hero
        // is taken down sees the rows of this test.
        Tessarine::theAtt.landRewards = savedRows;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
    }
    // Replaces the series table with one row per entry, where value1 is the number of days the
    // prize needs. The order matters: in {2, 5} the first row belongs to flag bit 0x1 and the
    // second to 0x2.
    static void SetSeries(const std::vector<int>& days) {
        std::vector<Tessarine::LandRewardAtt>& rows = Tessarine::theAtt.landRewards;
        rows.clear();
        for (int d : days) {
            Tessarine::LandRewardAtt row;
            row.value1 = d;
            row.count = 1;
            rows.push_back(row);
        }
    }
    // The second argument of SerializeXml chooses the direction: 1 reads the page into the
    // subject, 0 writes it. The length passed is -1 turned into the largest unsigned long, not the
    // real length of the text. False means that either parsing or reading failed.
    static bool Load(QMLoginReward& into, const char* page) {
        kdx_singlebyte::XmlParse doc;
        if (!doc.Parse(page, static_cast<unsigned long>(-1))) return false;
        return into.SerializeXml(doc, 1, 0);
    }
    // Turns the rewards into plain pairs so that one expectation compares the whole list, its
    // order included. The week is no part of a pair and has to be tested apart.
    static std::vector<std::pair<uint32_t, uint32_t>> Rewards(const QMLoginReward& s) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const Tessarine::LoginDayReward& r : s.DayReward) out.emplace_back(r.bIndex, r.bNum);
        return out;
    }

    std::vector<Tessarine::LandRewardAtt> savedRows;
    bool savedLoaded = false;
    stl::shared_ptr<QMLoginReward> subject;
};

// These defaults matter to the tests below that build a subject without a page: with RewardNum at
// 1, a fresh subject already passes the test for rewards left.
TEST_F(LoginRewardSubject, StartsWithOneRewardAndTheAwardShown) {
    QMLoginReward fresh;
    EXPECT_EQ(1u, fresh.RewardNum);
    EXPECT_TRUE(fresh.m_bShowAward);
    EXPECT_TRUE(fresh.DayReward.empty());
    EXPECT_EQ(0u, fresh.AccumulateDay);
    EXPECT_EQ(0u, fresh.flg);
}

TEST_F(LoginRewardSubject, ThePageReplacesTheDayRewardsAndTheWeekComesOnlyWithThem) {
    // The children carry the weeks 3, 4 and 4, and the subject ends with 4, so the first child's
    // week does not stick. There is one week for the whole subject, not one for each day.
    ASSERT_TRUE(Load(*subject,
                     "<RewardSubject RewardNum=\"1\" AccumulateDay=\"2\" flg=\"1\" DaynIndex=\"2\" m_bShowAward=\"0\">"
                     "<DayReward bIndex=\"0\" bNum=\"500\" bNumWeek=\"3\"/>"
                     "<DayReward bIndex=\"1\" bNum=\"1000\" bNumWeek=\"4\"/>"
                     "<DayReward bIndex=\"2\" bNum=\"20\" bNumWeek=\"4\"/></RewardSubject>"));
    EXPECT_EQ(1u, subject->RewardNum);
    EXPECT_EQ(2u, subject->AccumulateDay);
    EXPECT_EQ(1u, subject->flg);
    EXPECT_EQ(2u, subject->DaynIndex);
    EXPECT_FALSE(subject->m_bShowAward);
    typedef std::vector<std::pair<uint32_t, uint32_t>> Pairs;
    EXPECT_EQ((Pairs{{0, 500}, {1, 1000}, {2, 20}}), Rewards(*subject));
    EXPECT_EQ(4u, subject->bNumWeek);

    // A page without day rewards empties them and keeps the week.
    ASSERT_TRUE(Load(*subject, "<RewardSubject RewardNum=\"0\" AccumulateDay=\"3\" bNumWeek=\"9\"/>"));
    EXPECT_TRUE(subject->DayReward.empty());
    EXPECT_EQ(4u, subject->bNumWeek);
    EXPECT_EQ(0u, subject->RewardNum);
    EXPECT_EQ(3u, subject->AccumulateDay);
}

TEST_F(LoginRewardSubject, SavingWritesEverythingButTheWeek) {
    subject->RewardNum = 2;
    subject->AccumulateDay = 4;
    subject->flg = 2;
    subject->DaynIndex = 1;
    subject->m_bShowAward = false;
    subject->bNumWeek = 6;
    // The rewards are deliberately not sorted by bIndex: reading them back as 2 then 0 shows that
    // the order of the children counts and not the index.
    subject->DayReward = {{2, 20}, {0, 500}};
    kdx_singlebyte::XmlParse saved;
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0));
    // Saving twice replaces the children instead of adding more.
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0));

    QMLoginReward copy;
    // Starting from 7 tells a week that was read as 0 from one that was left alone. Children
    // without bNumWeek reset it, while a page with no children would have kept the 7.
    copy.bNumWeek = 7;
    ASSERT_TRUE(copy.SerializeXml(saved, 1, 0));
    EXPECT_EQ(2u, copy.RewardNum);
    EXPECT_EQ(4u, copy.AccumulateDay);
    EXPECT_EQ(2u, copy.flg);
    EXPECT_EQ(1u, copy.DaynIndex);
    EXPECT_FALSE(copy.m_bShowAward);
    typedef std::vector<std::pair<uint32_t, uint32_t>> Pairs;
    EXPECT_EQ((Pairs{{2, 20}, {0, 500}}), Rewards(copy));
    EXPECT_EQ(0u, copy.bNumWeek) << "the children carry no week";
}

TEST_F(LoginRewardSubject, ADayRewardIsAskedInsideTheListWhileRewardsAreLeft) {
    // One expected value covers three effects: the return value, the change of DaynIndex and the
    // frame. They go together as long as the subject has a hero.
    struct Case {
        const char* what;
        size_t rewards;
        uint32_t left;
        uint32_t index;
        bool sent;
    };
    const Case cases[] = {
        {"first", 3, 1, 0, true},
        {"last", 3, 1, 2, true},
        {"past the list", 3, 1, 3, false},
        {"none left", 3, 0, 1, false},
        {"empty list", 0, 1, 0, false},
        {"a two-byte index", 200, 1, 130, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        subject->DayReward.assign(c.rewards, Tessarine::LoginDayReward());
        subject->RewardNum = c.left;
        // 99 is no index used by the cases, so a refused request that still stored its index would
        // show. A request that is sent leaves its own index in DaynIndex.
        subject->DaynIndex = 99;
        EXPECT_EQ(c.sent, subject->GetDayReward(c.index));
        EXPECT_EQ(c.sent ? c.index : 99u, subject->DaynIndex);
        const std::vector<Bytes> expected =
            c.sent ? std::vector<Bytes>{LandRewardFrame(c.index, 0)} : std::vector<Bytes>{};
        EXPECT_EQ(expected, TakeFrames());
    }
    // Without a hero the choice is kept but not sent.
    QMLoginReward loose;
    // Two rewards and the default RewardNum of 1 let index 1 pass both tests, so the missing hero
    // is the only reason left to fail. DaynIndex is therefore set before the hero is looked for,
    // and false does not imply that it is unchanged.
    loose.DayReward.assign(2, Tessarine::LoginDayReward());
    EXPECT_FALSE(loose.GetDayReward(1));
    EXPECT_EQ(1u, loose.DaynIndex);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LoginRewardSubject, ASeriesPrizeIsAskedOnceItsDaysAreReached) {
    // days is the day count of the prize, not its row number; it is both what AccumulateDay is
    // compared with and what the frame carries as its index.
    struct Case {
        const char* what;
        std::vector<int> series;
        uint32_t accumulated;
        uint32_t flags;
        uint32_t days;
        bool sent;
        const char* toast;
    };
    // The day count is tested before the flag: with 4 days of 5 and both bits set there is no
    // toast. The flag bit comes from matching days to a row: with {2, 5}, 3 matches neither and so
    // tests bit 0x2, which is set. With the single row {2}, days 2 matches the first row and tests
    // 0x1, so flags of 0x2 do not stop it.
    const Case cases[] = {
        {"too few days", {2, 5}, 1, 0, 2, false, ""},
        {"too few days, even when taken", {2, 5}, 4, 0x3, 5, false, ""},
        {"first", {2, 5}, 2, 0, 2, true, ""},
        {"first taken", {2, 5}, 3, 0x1, 2, false, "你已经领取此物品"},
        {"second, the first taken", {2, 5}, 5, 0x1, 5, true, ""},
        {"second taken", {2, 5}, 6, 0x2, 5, false, "你已经领取此物品"},
        {"days of no row count as the second", {2, 5}, 6, 0x2, 3, false, "你已经领取此物品"},
        {"one row", {2}, 9, 0x2, 2, true, ""},
        {"no rows", {}, 9, 0, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSeries(c.series);
        subject->AccumulateDay = c.accumulated;
        subject->flg = c.flags;
        EXPECT_EQ(c.sent, subject->GetSeriesReward(c.days));
        EXPECT_EQ(c.toast, test_support::TakeToast());
        const std::vector<Bytes> expected =
            c.sent ? std::vector<Bytes>{LandRewardFrame(c.days, 1)} : std::vector<Bytes>{};
        EXPECT_EQ(expected, TakeFrames());
        EXPECT_EQ(c.flags, subject->flg) << "the server sets the bit";
    }
    QMLoginReward loose;
    // Nine days and no flags would satisfy the prize of 2 days, so only the missing hero refuses
    // it.
    loose.AccumulateDay = 9;
    EXPECT_FALSE(loose.GetSeriesReward(2)) << "no hero";
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LoginRewardSubject, SeriesStatesFollowFlagsDaysAndRows) {
    // open1 and open2 are the answers for prizes 1 and 2, which count from 1. flag0 is no series
    // prize: it is true when RewardNum is 0, while flag1 and flag2 follow the bits 0x1 and 0x2.
    struct Case {
        const char* what;
        std::vector<int> series;
        uint32_t accumulated;
        uint32_t flags;
        uint32_t left;
        bool open1, open2;
        bool flag0, flag1, flag2;
    };
    // A prize is open when its days are reached and its bit is clear. In the case with one row,
    // prize 2 has no row of its own and falls back to the row of 2 days; 2 days are reached and
    // 0x2 is clear, so it is open, while prize 1 is closed by 0x1.
    const Case cases[] = {
        {"nothing reached", {2, 5}, 1, 0, 1, false, false, false, false, false},
        {"first reached", {2, 5}, 2, 0, 1, true, false, false, false, false},
        {"both reached", {2, 5}, 5, 0, 0, true, true, true, false, false},
        {"both taken", {2, 5}, 5, 0x3, 1, false, false, false, true, true},
        {"one row serves both", {2}, 2, 0x1, 1, false, true, false, true, false},
        {"no rows", {}, 9, 0, 1, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSeries(c.series);
        subject->AccumulateDay = c.accumulated;
        subject->flg = c.flags;
        subject->RewardNum = c.left;
        EXPECT_EQ(c.open1, subject->IsOpenSeriesReward(1));
        EXPECT_EQ(c.open2, subject->IsOpenSeriesReward(2));
        // Numbers outside the range fail towards nothing to collect: no prize 0 or 3 is open, and
        // the flags for 3 and -1 count as taken.
        EXPECT_FALSE(subject->IsOpenSeriesReward(0));
        EXPECT_FALSE(subject->IsOpenSeriesReward(3));
        EXPECT_EQ(c.flag0, subject->GetRewardFlg(0));
        EXPECT_EQ(c.flag1, subject->GetRewardFlg(1));
        EXPECT_EQ(c.flag2, subject->GetRewardFlg(2));
        EXPECT_TRUE(subject->GetRewardFlg(3));
        EXPECT_TRUE(subject->GetRewardFlg(-1));
    }
    // Three rows are needed to tell a clamp to the last row from a fall back to the second one.
    // GetSeriesRow counts from 0, unlike IsOpenSeriesReward, so index 1 is the row of 5 days.
    SetSeries({2, 5, 9});
    ASSERT_NE(nullptr, QMLoginReward::GetSeriesRow(7));
    EXPECT_EQ(9, QMLoginReward::GetSeriesRow(7)->value1) << "clamped to the last row";
    EXPECT_EQ(5, QMLoginReward::GetSeriesRow(1)->value1);
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    EXPECT_EQ(nullptr, QMLoginReward::GetSeriesRow(0)) << "tables not loaded";
}

TEST_F(LoginRewardSubject, TheAwardFlagIsReportedThenKept) {
    // The frame has index 0 and kind 2 and no field for the flag. The same bytes are expected
    // below for both true and false.
    EXPECT_TRUE(subject->SetShowAwardFlg(false));
    EXPECT_FALSE(subject->m_bShowAward);
    EXPECT_EQ(std::vector<Bytes>{LandRewardFrame(0, 2)}, TakeFrames());

    // 321 through the dispatch: any value other than 0 sets it.
    Tessarine::RegisterProgressPacketHandlers();
    struct Case {
        int value;
        bool show;
    };
    // The values alternate so that each one has to change the state the last one left: false
    // becomes true, then false, then true again.
    const Case cases[] = {{1, true}, {0, false}, {-5, true}};
    for (const Case& c : cases) {
        // Receiving 321 does more than set the flag: it goes the same way as a local change, so
        // each packet is answered with a 239 of kind 2.
        Receive(test_support::IntPacketFrame(321, c.value));
        EXPECT_EQ(c.show, subject->m_bShowAward) << c.value;
        EXPECT_EQ(std::vector<Bytes>{LandRewardFrame(0, 2)}, TakeFrames()) << c.value;
    }
    // The count reply passes through the dialog, not straight to the subject.
    subject->SynRewardNum(4);
    EXPECT_EQ(4u, subject->RewardNum);
}

}  // namespace qmloginreward_test

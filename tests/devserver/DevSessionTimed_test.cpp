// The devserver's timed rewards on the demo hero (two free bag slots): the
// fixed-time stamina (323 at each main-scene entry, 322 claims, 324), the
// online award (370, 369, 371 on the stepped clock), the monthly card (336
// after the sign-in, 335) and the thief transfer (366) into the second town;
// and the tables read from a bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevTimed.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessiontimed_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::RewardItems;
using devserver::TimedTables;

// Items of the sample's item table: 回春丹 and 精铁 stack (the bag holds
// 回春丹, no 精铁).
const uint32_t kPotion = 2;
// The bag holds none of this item, so giving it needs a free slot, while kPotion can join the
// stack that is there.
const uint32_t kIron = 8;
// Frame 113 carries a kind in n1 and the hero's new total in n2, not the amount gained. These two
// constants are the kinds the tests expect for stamina and gold.
const int kStaminaKind = 20;
const int kGoldKind = 1;

// Builds one table row. The seconds are the countdown that must run out before the items can be
// claimed.
devserver::OnlineAwardRow Award(uint32_t seconds, RewardItems items) {
    devserver::OnlineAwardRow row;
    row.seconds = seconds;
    row.items = std::move(items);
    return row;
}

// Small tables whose every value the tests can see.
TimedTables Tables() {
    // Period 4 is the second of the periods 1, 4 and 7, so once taken it shows as bit 1, value 2,
    // in the flags. The two awards count down 5 and then 60 seconds, which gives the clock steps
    // used in the tests below.
    TimedTables t;
    t.fixTimeOpen = 1;
    t.fixTimePeriod = 4;
    t.fixTimeStamina = 25;
    t.onlineAwards = {Award(5, {{kPotion, 1}}), Award(60, {{kIron, 2}})};
    t.cardDays = 30;
    t.cardDailyGold = 100;
    t.thiefMapEntry = 1;
    return t;
}

class DevTimedTest : public SampleSessionTest {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper only leaves that helper. The wrapper ends SetUp as
        // well, so that no test goes on with a half-loaded world.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        tables = Tables();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero with the test's clock, ledger and tables.
    void Connect() {
        session.reset(new devserver::DevSession(world, accounts));
        // The lambda reads nowMs at each call, so a test moves the session's time just by adding
        // to the field.
        session->SetClock([this] { return nowMs; });
        session->SetTimedLedger(&ledger);
        // Clock, ledger and tables are set before the login, which starts the hero's timed state
        // from them. A test that changes the tables field therefore calls Connect again.
        session->SetTimedTables(tables);
        // The login values the same step tells are DevSessionLogin_test's.
        session->SetLoginRewardTables(devserver::LoginRewardTables());
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        // The tests dereference Timed() without a check of their own, so its presence after the
        // login is asserted here.
        ASSERT_NE(nullptr, session->Timed());
    }
    std::vector<Bytes> Step() {
        std::vector<devserver::DevOutput> out;
        // Passes the same nowMs that the session's clock returns, so that steps and requests agree
        // on the time.
        session->Step(nowMs, &out);
        return FramesOf(out, nullptr);
    }
    // Searches for a part of the text in any note, since a refused request often leaves a note as
    // its only trace.
    bool NoteHas(const std::string& text) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&text](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    static void ExpectIntInt(const Bytes& frame, unsigned short id, int n1, int n2) {
        const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, id);
        EXPECT_EQ(n1, p.n1) << id;
        EXPECT_EQ(n2, p.n2) << id;
    }
    // The page of a subject as the loading serves it (the world lists it).
    std::string Page(const char* name) {
        // With one subject left in the list, a single request 41 is enough and the follow-up
        // requests of a longer loading are not needed. The full list is put back below, so nothing
        // in between may return early, or later calls would work on the shortened list.
        const std::vector<devserver::WorldSubject> all = world.subjects;
        world.subjects.erase(std::remove_if(world.subjects.begin(), world.subjects.end(),
                                            [name](const devserver::WorldSubject& s) { return s.name != name; }),
                             world.subjects.end());
        std::string page;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            // Frames with a negative sequenceB are passed over. If the page is not served, the
            // result stays an empty string.
            if (s.sequenceB >= 0 && Str(s.name) == name) page = Str(s.xml);
        }
        world.subjects = all;
        return page;
    }
    // The world's page of that name, or a new one at the end.
    void ListPage(const char* name, const std::string& xml) {
        // Changes only the world. The tests that rely on it clear the ledger and connect again, so
        // that the hero's state is read from the page.
        for (devserver::WorldSubject& s : world.subjects) {
            if (s.name != name) continue;
            s.xml = xml;
            return;
        }
        devserver::WorldSubject s;
        s.name = name;
        s.xml = xml;
        s.ack = false;
        world.subjects.push_back(s);
    }
    // Collects the unit ids of the town in the order they are served, so a comparison with a fixed
    // list checks the order too.
    std::vector<uint32_t> TownUnits() {
        std::vector<uint32_t> ids;
        // Asks for page 0, 1, 2 and so on. The bound keeps a session that never ends its list from
        // hanging the test.
        for (int page = 0; page < 16; ++page) {
            const std::vector<Bytes> frames = Feed(IntRequest(46, page));
            for (const Bytes& f : frames) {
                if (IdOf(f) == 49) ids.push_back(Parse<NetPacket_LoadPopulace>(f, 49).unitId);
                if (IdOf(f) == 48) ids.push_back(Parse<NetPacket_LoadPlayer>(f, 48).unitId);
            }
            // The last frame of each answer is read as a 46, and a negative n1 in it marks the
            // last page.
            if (frames.empty() || Parse<NetPacket_Int>(frames.back(), 46).n1 < 0) break;
        }
        return ids;
    }

    TimedTables tables;
    // Lives in the fixture and not in the session, so what was claimed outlasts a Connect.
    devserver::TimedLedger ledger;
    // Milliseconds. Only differences from this start matter: adding 4000 makes four seconds pass.
    int64_t nowMs = 1000000;
};

// ---- the fixed-time stamina and the card's state at the town entry ----

TEST_F(DevTimedTest, EachTownEntryTellsThePeriodAndTheFirstOneTheCard) {
    EXPECT_TRUE(Step().empty()) << "nothing before the main scene stands";
    // The entry's request (209) stays unanswered; the next step tells.
    EXPECT_TRUE(Feed(NullRequest(209)).empty());
    EXPECT_TRUE(notes.empty());
    // Zero means something is waiting to be told now; -1, seen in the countdown test, means
    // nothing is scheduled.
    EXPECT_EQ(0, session->NextStepIn(nowMs));
    std::vector<Bytes> frames = Step();
    ASSERT_EQ((std::vector<unsigned>{323, 336}), Ids(frames));
    // n1 says that a period is open and n2 which one, here period 4.
    ExpectIntInt(frames[0], 323, 1, 4);
    // 30 card days are left, and the 0 says that today's gold is not collected yet. After a
    // collection it is 1.
    ExpectIntInt(frames[1], 336, 30, 0);
    EXPECT_TRUE(Step().empty()) << "told once an entry";
    // A second entry on the same connection tells the period again but not the card, which is told
    // once for each sign-in.
    Feed(NullRequest(209));
    frames = Step();
    ASSERT_EQ((std::vector<unsigned>{323}), Ids(frames));
    ExpectIntInt(frames[0], 323, 1, 4);
    // A new sign-in tells the card again.
    ASSERT_NO_FATAL_FAILURE(Connect());
    Feed(NullRequest(209));
    EXPECT_EQ((std::vector<unsigned>{323, 336}), Ids(Step()));
}

TEST_F(DevTimedTest, AClaimGivesThePeriodsStaminaOnce) {
    const uint32_t stamina = world.hero.stamina;
    std::vector<Bytes> frames = Feed(IntRequest(322, 0));
    ASSERT_EQ((std::vector<unsigned>{113, 324}), Ids(frames));
    // The client gets the new total: the stamina from before the claim plus the 25 of the tables.
    ExpectIntInt(frames[0], 113, kStaminaKind, static_cast<int>(stamina + 25));
    EXPECT_EQ(2, Parse<NetPacket_Int>(frames[1], 324).n1) << "bit 1: period 4";

    // A repeated claim sends no frame at all; the refusal shows only in the notes.
    EXPECT_TRUE(Feed(IntRequest(322, 0)).empty());
    EXPECT_TRUE(NoteHas("taken"));
    // The ledger keeps the taken period for a new login.
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(Feed(IntRequest(322, 0)).empty());
    // The flags still hold bit 1, value 2, though this session has granted nothing itself.
    EXPECT_EQ(2, session->Timed()->fixTimeFlags);
}

TEST_F(DevTimedTest, ClaimsOutsideAnOpenPeriodAreIgnored) {
    struct Case {
        const char* name;
        int32_t open;
        int32_t period;
        int value;
        const char* note;
    };
    // Each case breaks one condition and leaves the others good: first the open switch, then the
    // period number, then the claim's own value.
    const Case cases[] = {
        {"no period open", 0, 4, 0, "no period is open"},
        {"a period that is none of 1, 4, 7", 1, 2, 0, "no period is open"},
        {"a claim other than 0", 1, 4, 1, "not a claim"},
    };
    for (const Case& c : cases) {
        tables.fixTimeOpen = c.open;
        tables.fixTimePeriod = c.period;
        ASSERT_NO_FATAL_FAILURE(Connect());
        EXPECT_TRUE(Feed(IntRequest(322, c.value)).empty()) << c.name;
        EXPECT_TRUE(NoteHas(c.note)) << c.name;
        EXPECT_EQ(0, session->Timed()->fixTimeFlags) << c.name;
    }
    // The last case left period 4 open in the tables, so the entry still tells it as open after
    // the refused claim.
    Feed(NullRequest(209));
    ExpectIntInt(Step().at(0), 323, 1, 4);
}

// ---- the online award ----

TEST_F(DevTimedTest, AnEarlyAwardIsRefusedWithTheStateAndADueOneIsGiven) {
    std::vector<Bytes> frames = Feed(NullRequest(370));
    ASSERT_EQ(1u, frames.size());
    // Frame 370 gives the seconds left and the index of the award that is waited for: 5 seconds
    // for award 0.
    ExpectIntInt(frames[0], 370, 5, 0);

    nowMs += 4000;
    frames = Feed(NullRequest(369));
    ASSERT_EQ(1u, frames.size());
    // A claim made too early is answered with the state in a 370 and not with a 369. After 4 of
    // the 5 seconds, 1 is left.
    ExpectIntInt(frames[0], 370, 1, 0);
    EXPECT_TRUE(NoteHas("its countdown is not over"));

    // Now exactly 5000 ms have passed, the first moment at which the award can be claimed.
    nowMs += 1000;
    // Only what the award's list shows: no copper, no experience.
    frames = Feed(NullRequest(369));
    ASSERT_EQ((std::vector<unsigned>{64, 79, 369}), Ids(frames));
    const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(frames[1], 79);
    EXPECT_EQ(2, shown.showWhere);
    ASSERT_EQ(1u, shown.items.size());
    EXPECT_EQ(kPotion, shown.items[0].itemId);
    EXPECT_EQ(1u, shown.items[0].count);
    const NetPacket_IntIntInt64 next = Parse<NetPacket_IntIntInt64>(frames[2], 369);
    EXPECT_EQ(60, next.n1) << "the next row's countdown";
    EXPECT_EQ(1, next.n2);
    // The online time runs on from the start of the session, so it is 5 here, while the countdown
    // in n1 starts anew for the next row.
    EXPECT_EQ(5, next.n3) << "seconds online";

    // The same award is not given twice.
    frames = Feed(NullRequest(369));
    ASSERT_EQ(1u, frames.size());
    // The index has moved on to 1, so this claim is for the second award, whose 60 seconds have
    // only begun.
    ExpectIntInt(frames[0], 370, 60, 1);
}

// The client's award popup lists the drop list as all the award holds: the
// sample's first award gives those goods and no copper or experience beside.
TEST_F(DevTimedTest, TheSampleAwardGivesWhatItsPopupLists) {
    std::string error;
    ASSERT_TRUE(devserver::LoadTimedTables(world, &tables, &error)) << error;
    ASSERT_FALSE(tables.onlineAwards.empty());
    // Makes the first award due at once, so the test need not know how long the sample's countdown
    // is.
    tables.onlineAwardDue = true;
    // SetUp has already signed this hero in with the small tables. Without this the new connection
    // would go on with the state kept from then.
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Feed(NullRequest(209));
    ASSERT_EQ(371u, IdOf(Step().back())) << "the award is due at the entry";
    const std::vector<Bytes> frames = Feed(NullRequest(369));
    ASSERT_EQ((std::vector<unsigned>{64, 79, 369}), Ids(frames));
    const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(frames[1], 79);
    const RewardItems& listed = tables.onlineAwards[0].items;
    // The sizes must match before the loop indexes both lists. Goods and counts are then compared
    // in the order of the table.
    ASSERT_EQ(listed.size(), shown.items.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].first, shown.items[i].itemId);
        EXPECT_EQ(listed[i].second, shown.items[i].count);
    }
}

TEST_F(DevTimedTest, TheEndOfACountdownIsToldOnTheClockAfterTheTownEntry) {
    EXPECT_EQ(-1, session->NextStepIn(nowMs)) << "nothing is told before the client stands in a town";
    Feed(NullRequest(209));
    EXPECT_EQ((std::vector<unsigned>{323, 336}), Ids(Step()));
    EXPECT_EQ(5000, session->NextStepIn(nowMs));
    // One millisecond short of the 5 seconds nothing may be told; the next millisecond brings the
    // 371.
    nowMs += 4999;
    EXPECT_TRUE(Step().empty());
    nowMs += 1;
    std::vector<Bytes> frames = Step();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(0, Parse<NetPacket_Int>(frames[0], 371).n1);
    EXPECT_TRUE(Step().empty()) << "told once";
    // Once told, the award just waits for its claim, and the next countdown does not start before
    // that.
    EXPECT_EQ(-1, session->NextStepIn(nowMs));

    ASSERT_EQ(369u, IdOf(Feed(NullRequest(369)).back()));
    // The 60 seconds count from the claim, so the whole countdown is still ahead.
    EXPECT_EQ(60000, session->NextStepIn(nowMs));
    nowMs += 60000;
    ASSERT_EQ((std::vector<unsigned>{371}), Ids(Step()));

    // Past the last row: nothing more to take or to tell.
    frames = Feed(NullRequest(369));
    ASSERT_EQ(369u, IdOf(frames.back()));
    const NetPacket_IntIntInt64 last = Parse<NetPacket_IntIntInt64>(frames.back(), 369);
    EXPECT_EQ(0, last.n1);
    // The index equals the number of rows, which stands for no award left.
    EXPECT_EQ(2, last.n2);
    EXPECT_EQ(-1, session->NextStepIn(nowMs + 3600 * 1000));
    frames = Feed(NullRequest(369));
    ASSERT_EQ(1u, frames.size());
    // Zero seconds alone do not mean that an award is due: with index 2 of two rows the table is
    // used up, while 0 and 0 in the next test means that award 0 can be taken.
    ExpectIntInt(frames[0], 370, 0, 2);
    EXPECT_TRUE(NoteHas("no award left"));
}

TEST_F(DevTimedTest, TheSwitchMakesTheFirstAwardDueAndAFullBagRefusesIt) {
    tables.onlineAwardDue = true;
    tables.onlineAwards[0].items = {{kIron, 1}, {kIron + 100000, 1}, {7, 1}};  // three slots: more than the bag has
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Feed(NullRequest(209));
    EXPECT_EQ((std::vector<unsigned>{323, 336, 371}), Ids(Step())) << "the award is due at the entry";
    ExpectIntInt(Feed(NullRequest(370)).at(0), 370, 0, 0);
    const std::vector<Bytes> frames = Feed(NullRequest(369));
    // The bag has two free slots for three goods. The lone 370 shows that nothing is given in
    // part, and the unchanged index keeps the award for a later claim.
    ASSERT_EQ(1u, frames.size());
    ExpectIntInt(frames[0], 370, 0, 0);
    EXPECT_TRUE(NoteHas("the bag is full"));
    EXPECT_EQ(0u, session->Timed()->awardIndex);
}

// ---- the monthly card ----

TEST_F(DevTimedTest, TheCardsGoldIsGivenOnceADay) {
    std::vector<Bytes> frames = Feed(NullRequest(335));
    ASSERT_EQ((std::vector<unsigned>{113, 335}), Ids(frames));
    // Frame 113 tells the gold after the gift: what the hero had plus the 100 of the tables.
    ExpectIntInt(frames[0], 113, kGoldKind, static_cast<int>(world.hero.currency1 + 100));
    // Collecting sets the day's mark but does not lower the 30 days that are told.
    ExpectIntInt(frames[1], 335, 30, 1);
    EXPECT_TRUE(Feed(NullRequest(335)).empty());
    EXPECT_TRUE(NoteHas("already collected today"));
    // A new login finds it taken.
    ASSERT_NO_FATAL_FAILURE(Connect());
    Feed(NullRequest(209));
    ExpectIntInt(Step().at(1), 336, 30, 1);
}

TEST_F(DevTimedTest, NoCardDaysNoGold) {
    // The ledger is cleared along with this change, so that the card starts from 0 days and not
    // from the 30 of SetUp's login.
    tables.cardDays = 0;
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(Feed(NullRequest(335)).empty());
    EXPECT_TRUE(NoteHas("no card days left"));
}

// ---- the pages ----

TEST_F(DevTimedTest, ThePagesStartTheStateAndShowItAsItStands) {
    // The value 2 is bit 1, so the hero starts with period 4 taken and the claim below must fail.
    ListPage("FixTime", "<FixTime StartStamina=\"0\" bGetRewardFlg=\"2\"/>");
    ListPage("OnlineAward", "<OnlineAward LT=\"40\" NA=\"1\" CD=\"7\"/>");
    ListPage("MonthlyCard", "<MonthlyCard Geted=\"1\" CanGetNum=\"12\"/>");
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(Feed(IntRequest(322, 0)).empty()) << "period 4 was taken";
    // Three seconds later the online time LT has grown from 40 to 43 and the countdown CD has
    // dropped from 7 to 4.
    nowMs += 3000;
    // StartStamina comes back as 1 because it follows the open period of the tables and not the 0
    // in the page that was read.
    EXPECT_EQ("<FixTime StartStamina=\"1\" bGetRewardFlg=\"2\"/>", Page("FixTime"));
    EXPECT_EQ("<OnlineAward LT=\"43\" NA=\"1\" CD=\"4\"/>", Page("OnlineAward"));
    // The page's 12 days win over the 30 of the tables, and its mark for today stays set.
    EXPECT_EQ("<MonthlyCard Geted=\"1\" CanGetNum=\"12\"/>", Page("MonthlyCard"));
}

TEST(DevTimedPages, PagesOutOfRangeDoNotRead) {
    devserver::TimedState s;
    // Three periods need three bits, so 7 is the highest flag value and 8 does not read.
    EXPECT_FALSE(s.ReadFixTimePage("<FixTime bGetRewardFlg=\"8\"/>"));
    EXPECT_FALSE(s.ReadFixTimePage("<Other bGetRewardFlg=\"1\"/>"));
    EXPECT_FALSE(s.ReadOnlineAwardPage("<OnlineAward NA=\"65\"/>", 0));
    EXPECT_FALSE(s.ReadOnlineAwardPage("<OnlineAward CD=\"-1\"/>", 0));
    // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
    EXPECT_FALSE(s.ReadOnlineAwardPage("<OnlineAward LT=\"4294967296\"/>", 0));
    EXPECT_FALSE(s.ReadMonthlyCardPage("<MonthlyCard CanGetNum=\"-3\"/>"));
    EXPECT_FALSE(s.ReadMonthlyCardPage("<MonthlyCard Geted=\"2\"/>"));
    // A missing LT is accepted. The due time is absolute: 1000 ms now plus 9 seconds gives 10000
    // ms.
    EXPECT_TRUE(s.ReadOnlineAwardPage("<OnlineAward NA=\"2\" CD=\"9\"/>", 1000));
    EXPECT_EQ(2u, s.awardIndex);
    EXPECT_EQ(10000, s.awardDueMs);
}

// ---- the thief transfer ----

TEST_F(DevTimedTest, TheThiefTransferGoesToTheSecondTownWithItsUnits) {
    std::vector<Bytes> frames = Feed(IntInt(366, 0, 0));
    ASSERT_EQ((std::vector<unsigned>{366, 44}), Ids(frames));
    // The 1 in n1 grants the transfer; the scene entry follows it in the same answer.
    ExpectIntInt(frames[0], 366, 1, 0);
    const NetPacket_EnterScene entry = Parse<NetPacket_EnterScene>(frames[1], 44);
    EXPECT_EQ("town2", Str(entry.sceneName));
    EXPECT_EQ(160, entry.x);
    EXPECT_EQ(320, entry.y);
    EXPECT_EQ("town2", session->TownScene());
    EXPECT_EQ((std::vector<uint32_t>{301, 302, 303, 401, 402}), TownUnits());
}

TEST_F(DevTimedTest, ThiefTransfersThatCannotBeMade) {
    // A first number other than 0 is no transfer request, so it gets a note and no frame, unlike a
    // refused transfer, which is answered with 0 and 0.
    EXPECT_TRUE(Feed(IntInt(366, 1, 0)).empty());
    EXPECT_TRUE(NoteHas("not a transfer"));
    // During a stage battle the world map refuses the move.
    ASSERT_EQ(260u, IdOf(Feed(IntInt(260, 101, 1)).back()));
    std::vector<Bytes> frames = Feed(IntInt(366, 0, 0));
    ASSERT_EQ(1u, frames.size());
    ExpectIntInt(frames[0], 366, 0, 0);
    tables.thiefMapEntry = 0;
    // The new connection is in no battle, so this refusal comes from the missing map entry alone.
    ASSERT_NO_FATAL_FAILURE(Connect());
    frames = Feed(IntInt(366, 0, 0));
    ASSERT_EQ(1u, frames.size());
    ExpectIntInt(frames[0], 366, 0, 0);
    EXPECT_EQ("town1", session->TownScene());
}

// ---- the tables ----

TEST(DevTimedTables, AwardDurationsRead) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t seconds;
    };
    // All four units must be there, in order and with nothing after them. The second case is 86400
    // + 7200 + 180 + 4 = 93784 seconds. Exactly 30 days is the longest duration that reads, and
    // one second more fails.
    const Case cases[] = {
        {"0天0时5分0秒", true, 300},
        {"1天2时3分4秒", true, 93784},
        {"30天0时0分0秒", true, 30 * 86400},
        {"30天0时0分1秒", false, 0},
        {"0时5分0秒", false, 0},
        {"0天0时5分", false, 0},
        {"0天0时5分0秒x", false, 0},
        {"0天-1时5分0秒", false, 0},
        {"0天0时99999999999分0秒", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a success that writes nothing is noticed.
        uint32_t seconds = 7;
        EXPECT_EQ(c.ok, devserver::ParseAwardDuration(c.text, &seconds)) << c.text;
        if (c.ok) {
            EXPECT_EQ(c.seconds, seconds) << c.text;
        }
    }
}

TEST(DevTimedTables, TheSampleReads) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    TimedTables t;
    ASSERT_TRUE(devserver::LoadTimedTables(world, &t, &error)) << error;
    EXPECT_EQ(1, t.fixTimeOpen);
    EXPECT_EQ(1, t.fixTimePeriod);
    EXPECT_GT(t.fixTimeStamina, 0u);
    EXPECT_FALSE(t.onlineAwardDue) << "the first award is waited for unless a run switches it on";
    EXPECT_EQ(30, t.cardDays);
    EXPECT_EQ(100u, t.cardDailyGold) << "the third value of the first MonthlyCardAttribute entry";
    EXPECT_EQ(1u, t.thiefMapEntry);
    // Asserted, since the next line reads the first row.
    ASSERT_GE(t.onlineAwards.size(), 3u);
    EXPECT_GT(t.onlineAwards[0].seconds, 0u);
    for (const devserver::OnlineAwardRow& row : t.onlineAwards) EXPECT_FALSE(row.items.empty());
}

// A bundle of its own: drop lists give their items and their item sets'
// items; a row naming an item gives one of it; a bad duration ends the table.
TEST(DevTimedTables, DropListsGiveEveryGoodsTheyList) {
    const fs::path dir = MakeTempDir("devtimed_tables");
    ASSERT_FALSE(dir.empty());
    devserver::DevWorld world;
    // The db folder is looked for beside the world folder, while timed.xml is read from inside it.
    world.dir = (dir / "world").string() + "/";
    fs::create_directories(dir / "world");
    world.itemIds["1A000002-0000-0000-0000-000000000002"] = kPotion;
    world.itemIds["1A000008-0000-0000-0000-000000000008"] = kIron;
    // The set holds 3 of kIron and 1 of kPotion. The drop rates differ here and in the list below,
    // yet have no effect on the result.
    WriteAll(dir / "db/itemsetattribute.xml",
             "<Table><item ID=\"1\" Guid=\"2D000001-0000-0000-0000-000000000001\">"
             "<item GuidItem=\"1A000008-0000-0000-0000-000000000008\" ItemCount=\"3\" DropRate=\"500\"/>"
             "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"1\" DropRate=\"1000\"/>"
             "</item></Table>");
    // The second entry names an item that itemIds does not know, and it is left out without
    // failing the load. The set counts twice, which doubles its goods to 6 and 2.
    WriteAll(dir / "db/itemdropsumlistattribute.xml",
             "<Table><item ID=\"7\" Guid=\"2C000007-0000-0000-0000-000000000007\">"
             "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"4\" DropRate=\"10\"/>"
             "<item GuidItem=\"1AFFFFFF-0000-0000-0000-000000000000\" ItemCount=\"1\"/>"
             "<itemSet GuidItemSet=\"2D000001-0000-0000-0000-000000000001\" ItemSetCount=\"2\" DropRate=\"5\"/>"
             "</item></Table>");
    // The first line is a heading. The rows also cover a CRLF line end and a GUID in braces and
    // small letters, which must still find its item. The copper and experience columns do not show
    // up in the rows read.
    WriteAll(dir / "db/csv/online_award.csv",
             "在线时间,铜币,经验,物品\n"
             "0天0时1分0秒,10,1,2C000007-0000-0000-0000-000000000007\r\n"
             "0天0时2分0秒,20,2,{1a000008-0000-0000-0000-000000000008}\n"
             "soon,30,3,2C000007-0000-0000-0000-000000000007\n"
             "0天0时4分0秒,40,4,2C000007-0000-0000-0000-000000000007\n");
    WriteAll(dir / "db/global.xml", "<global><MonthlyCardAttribute>30&amp;300&amp;88&amp;25</MonthlyCardAttribute></global>");
    TimedTables t;
    std::string error;
    ASSERT_TRUE(devserver::LoadTimedTables(world, &t, &error)) << error;
    EXPECT_EQ(0, t.fixTimeOpen) << "without timed.xml no period is open";
    EXPECT_EQ(88u, t.cardDailyGold);
    // The row with "soon" stops the reading, so the good row after it is not taken either.
    ASSERT_EQ(2u, t.onlineAwards.size());
    EXPECT_EQ(60u, t.onlineAwards[0].seconds);
    // Goods stay in the order of the list and are not merged: kPotion appears once with 4 from the
    // list itself and once with 2 from the set.
    EXPECT_EQ((RewardItems{{kPotion, 4}, {kIron, 6}, {kPotion, 2}}), t.onlineAwards[0].items);
    EXPECT_EQ((RewardItems{{kIron, 1}}), t.onlineAwards[1].items);

    // Counts beyond the bound, and a timed.xml out of range, do not read.
    WriteAll(dir / "db/itemdropsumlistattribute.xml",
             "<Table><item Guid=\"2C000007-0000-0000-0000-000000000007\">"
             "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"10000\"/></item></Table>");
    EXPECT_FALSE(devserver::LoadTimedTables(world, &t, &error));
    EXPECT_NE(std::string::npos, error.find("itemdropsumlistattribute.xml")) << error;
    // Takes the bad drop list away, so that the next failure can only be the one of timed.xml.
    fs::remove(dir / "db/itemdropsumlistattribute.xml");
    WriteAll(dir / "world/timed.xml", "<timed><fixTime open=\"2\" period=\"1\"/></timed>");
    EXPECT_FALSE(devserver::LoadTimedTables(world, &t, &error));
    EXPECT_NE(std::string::npos, error.find("timed.xml")) << error;
    fs::remove_all(dir);
}

}  // namespace devsessiontimed_test

// The devserver's login rewards on the demo hero (bag slots 23 and 24 free):
// the values told at a town entry and the sign-in screen opened once a day
// (209, then the next step: 113, 114, 384, 384, 239), the day cards and
// series prizes (239: the page again, then 320), the seven-day gifts (384), the
// cumulative login gifts (238, 114), the redeem codes (213); and the tables
// read from a bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevLoginRewards.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionlogin_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::LoginRewardTables;

// Items of the sample's item table: 回春丹 stacks onto the bag's stacks, 精铁
// needs a free slot.
const uint32_t kPotion = 2;
const uint32_t kIron = 8;
// Bit 16 is set on the kind in the 113 packets for experience, vitality and login days, and left
// clear for copper. Login days thus travel as 38 | 65536 = 65574.
const int kNotify = 1 << 16;
const int kCopperKind = 0;
const int kExpKind = 23;
const int kVitalityKind = 34;
const int kLoginDaysKind = 38;
// The demo bag's first free slot: with this many slots the bag is full.
const uint32_t kFullBag = 23;

Bytes StringRequest(unsigned short id, const std::string& text) {
    NetPacket_String p(id);
    p.str1 = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    return FrameOf(p);
}

// The rows are picked around a hero with 3 login days. Of the cumulative gifts, row 1 (3 days) is
// reached, row 2 (7 days) is not, and row 3 is reached but has item 0. Day 1 of the seven is iron,
// the item that cannot stack. Changing a row here shifts the refusals expected in several tests.
LoginRewardTables Tables() {
    LoginRewardTables t;
    t.present = true;
    t.landRewards = {{2, kPotion, 3}, {5, kIron, 2}};
    t.sevenDayItems = {kPotion, kIron, kPotion, kPotion, kPotion, kPotion, kPotion};
    t.totalLoginGifts = {{1, kPotion, 5}, {3, kIron, 1}, {7, kPotion, 1}, {1, 0, 1}};
    t.loginDays = 3;
    t.totalLoginTaken = 0;
    t.codes = {{"XINSHOU888", kPotion, 5}, {"IRON", kIron, 1}};
    return t;
}

// The ledger belongs to the fixture and not to the session, so a test can drop the connection,
// edit or clear the ledger and log in again to see what persists. Tables and world changes count
// from the next Connect on, which is why tests that alter them call it again.
class DevLoginTest : public SampleSessionTest {
protected:
    // The tables must be filled before Connect, which hands them to the session. The wrappers are
    // needed because a fatal assertion inside a helper only returns from that helper; without them
    // the test would run on with a half-built session.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        tables = Tables();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero with the test's ledger and tables.
    void Connect() {
        session.reset(new devserver::DevSession(world, accounts));
        // The timed rewards' countdowns start on the session's clock: on the
        // machine's clock a freshly booted machine has the online award due
        // at the test's steps.
        session->SetClock([this] { return nowMs; });
        // Clock, ledger and tables are all in place before the handshake and login frames are fed,
        // so the login already runs with them.
        session->SetLoginRewardLedger(&ledger);
        session->SetLoginRewardTables(tables);
        devloop_support::Feed(*session, Handshake(), notes);
        // The frame count is the usual one for a demo login even with rewards configured: the
        // login itself tells none of the reward values, they wait for the town entry.
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        ASSERT_NE(nullptr, session->LoginRewards());
    }
    // Request 209 only marks the entry; its own answer is dropped here, and the values come out of
    // the step that follows. Calling Step without the request returns nothing new.
    std::vector<Bytes> EnterTown() {
        Feed(NullRequest(209));
        return Step();
    }
    // Only the login values: the timed rewards' own step frames are left out.
    std::vector<Bytes> Step() {
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        std::vector<Bytes> frames = FramesOf(out, nullptr);
        // Frames 323 and 336 are filtered out by id, so an empty result from Step means no login
        // values, not that the session was silent.
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [](const Bytes& f) { return IdOf(f) == 323 || IdOf(f) == 336; }),
                     frames.end());
        return frames;
    }
    const devserver::LoginRewardState& State() const { return *session->LoginRewards(); }
    // The meaning of the index depends on the kind. For kind 0 it is the card's position, counted
    // from 0; for kind 1 it is the number of days of the prize, so LandReward(5, 1) asks for the
    // 5-day row, not for row 5.
    static Bytes LandReward(unsigned index, unsigned kind) {
        NetPacket_LandRewardServer p(239);
        p.index = index;
        p.kind = kind;
        return FrameOf(p);
    }
    // Packet 384 runs both ways. A claim is kind 1 with the day as value; the session tells kind 0
    // with the current day and kind 2 with the flags of the days taken.
    static Bytes SevenDay(unsigned kind, unsigned value) {
        NetPacket_LoginSevenDay p(384);
        p.kind = kind;
        p.value = value;
        return FrameOf(p);
    }
    static void ExpectIntInt(const Bytes& frame, unsigned short id, int n1, int n2) {
        const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, id);
        EXPECT_EQ(n1, p.n1) << id;
        EXPECT_EQ(n2, p.n2) << id;
    }
    static void ExpectSevenDay(const Bytes& frame, unsigned kind, unsigned value) {
        const NetPacket_LoginSevenDay p = Parse<NetPacket_LoginSevenDay>(frame, 384);
        EXPECT_EQ(kind, p.kind);
        EXPECT_EQ(value, p.value);
    }
    // A refusal: the result packet with the request's id and the failure bit.
    static void ExpectRefused(const std::vector<Bytes>& frames, unsigned short id, const char* text) {
        ASSERT_EQ(1u, frames.size()) << text;
        const NetPacket_IntString p = Parse<NetPacket_IntString>(frames[0], 9);
        // For id 239 this is 0x800000EF, which as a signed int is -2147483409. A success carries
        // the bare id instead, as the redeem test checks.
        EXPECT_EQ(static_cast<int>(0x80000000u | id), p.n1) << text;
        EXPECT_EQ(text, Str(p.str1));
    }
    // The checks are non-fatal because the helper returns a string, and gtest's fatal assertions
    // need a function returning void.
    static std::string PageOf(const Bytes& frame) {
        const NetPacket_SynchSubject p = Parse<NetPacket_SynchSubject>(frame, 41);
        EXPECT_EQ(-1, p.sequenceA) << "a page of its own asks for no acknowledgement";
        EXPECT_GE(p.sequenceB, 0);
        EXPECT_EQ("RewardSubject", Str(p.name));
        return Str(p.xml);
    }
    // The goods given: the bag slot it went into (63 a free one, 64 onto a
    // stack) and the award shown (79), once: the slot tells no stack change,
    // which the client would show as a second gain.
    static void ExpectGoods(const std::vector<Bytes>& frames, uint32_t item, uint32_t count) {
        ASSERT_GE(frames.size(), 2u);
        EXPECT_TRUE(IdOf(frames[0]) == 63 || IdOf(frames[0]) == 64) << IdOf(frames[0]);
        // Packets 63 and 64 are different types, so the frame has to be parsed by its id before
        // the common field can be read. Only the first two frames are looked at; the callers check
        // the full list of ids first.
        const unsigned stackChange = IdOf(frames[0]) == 63
                                         ? Parse<NetPacket_WalletSlotChanged>(frames[0], 63).stackChange
                                         : Parse<NetPacket_WalletSlotNumber>(frames[0], 64).stackChange;
        EXPECT_EQ(0u, stackChange) << "the gain is shown by 79 alone";
        const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(frames[1], 79);
        ASSERT_EQ(1u, shown.items.size());
        EXPECT_EQ(item, shown.items[0].itemId);
        EXPECT_EQ(count, shown.items[0].count);
    }

    LoginRewardTables tables;
    devserver::LoginRewardLedger ledger;
    // The session's clock reads this field at each call, so time stands still unless a test
    // changes it. All steps and connections of a test therefore fall on the same day.
    int64_t nowMs = 1000000;
};

// ---- the town entry ----

TEST_F(DevLoginTest, ATownEntryTellsTheValuesAndTheDaysFirstOpensTheSignIn) {
    // -1 means no step is wanted; after the 209 request the wait becomes 0, so the pending values
    // are due at once without the clock moving.
    EXPECT_EQ(-1, session->NextStepIn(nowMs)) << "nothing before the main scene stands";
    EXPECT_TRUE(Feed(NullRequest(209)).empty()) << "the entry itself stays unanswered";
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(0, session->NextStepIn(nowMs));
    const std::vector<Bytes> frames = Step();
    // The last frame, 239, is the one that opens the sign-in. The four before it are repeated at
    // each entry, so the later lists in this test are the same without it.
    ASSERT_EQ((std::vector<unsigned>{113, 114, 384, 384, 239}), Ids(frames));
    ExpectIntInt(frames[0], 113, kLoginDaysKind | kNotify, 3);
    const NetPacket_IntInt64 taken = Parse<NetPacket_IntInt64>(frames[1], 114);
    EXPECT_EQ(1, taken.n1);
    EXPECT_EQ(0, taken.n2);
    ExpectSevenDay(frames[2], 0, 0);
    ExpectSevenDay(frames[3], 2, 0);
    EXPECT_EQ(0, Parse<NetPacket_Int>(frames[4], 239).n1);

    // Told once an entry; a later entry, on this or a new connection, does
    // not open the sign-in again the same day.
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ((std::vector<unsigned>{113, 114, 384, 384}), Ids(EnterTown()));
    // The day's opening is remembered in the ledger: a new session alone does not bring 239 back,
    // while clearing the heroes does.
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ((std::vector<unsigned>{113, 114, 384, 384}), Ids(EnterTown()));
    // Another hero's day is its own.
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(239u, IdOf(EnterTown().back()));
}

TEST_F(DevLoginTest, AWorldWithoutLoginRewardsTellsNothingAtTheEntry) {
    tables = LoginRewardTables();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(EnterTown().empty());
}

// ---- the pages ----

TEST_F(DevLoginTest, ThePagesStartFromTheWorldAndFollowTheHerosState) {
    EXPECT_EQ(1u, State().rewardNum);
    EXPECT_EQ(2u, State().accumulateDay);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 500}, {1, 1000}, {2, 20}}), State().dayRewards);
    const std::string page = State().RewardPageXml();
    // The whole text is compared, so attribute order counts. There is no DaynIndex while no card
    // has been chosen; it appears in the served page below once card 1 is taken.
    EXPECT_EQ(
        "<RewardSubject RewardNum=\"1\" AccumulateDay=\"2\" flg=\"0\"><DayReward bIndex=\"0\" bNum=\"500\" "
        "bNumWeek=\"0\"/><DayReward bIndex=\"1\" bNum=\"1000\" bNumWeek=\"0\"/><DayReward bIndex=\"2\" bNum=\"20\" "
        "bNumWeek=\"0\"/></RewardSubject>",
        page);
    EXPECT_EQ("<LoginSevenSubject m_CurDay=\"0\" m_GetFlg=\"0\"/>", State().SevenDayPageXml());

    // The loading serves them as the ledger holds them.
    Feed(LandReward(1, 0));
    Feed(SevenDay(1, 0));
    std::map<std::string, std::string> served;
    std::vector<Bytes> frames = WithoutCombat(Feed(IntRequest(41, 0)));
    // Request 0 starts the loading, and each further request acknowledges the last frame: the next
    // sequenceB in the low 16 bits, sequenceA in the high ones. With A = 2 and B = 5 it sends 6 |
    // 131072 = 131078. A negative sequenceA ends the series, and the guard stops a loading that
    // would never end.
    for (int guard = 0; guard < 64 && !frames.empty(); ++guard) {
        const NetPacket_SynchSubject p = Parse<NetPacket_SynchSubject>(frames.back(), 41);
        for (const Bytes& f : frames) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            served[Str(s.name)] = Str(s.xml);
        }
        if (p.sequenceA < 0) break;
        frames = WithoutCombat(Feed(IntRequest(41, (p.sequenceB + 1) | (p.sequenceA << 16))));
    }
    EXPECT_EQ(State().RewardPageXml(), served["RewardSubject"]);
    EXPECT_NE(std::string::npos, served["RewardSubject"].find("RewardNum=\"0\" AccumulateDay=\"3\" flg=\"0\" "
                                                             "DaynIndex=\"1\""));
    EXPECT_EQ("<LoginSevenSubject m_CurDay=\"0\" m_GetFlg=\"1\"/>", served["LoginSevenSubject"]);

    // A page read back gives the same state.
    devserver::LoginRewardState copy;
    ASSERT_TRUE(copy.ReadRewardPage(State().RewardPageXml()));
    EXPECT_EQ(State().RewardPageXml(), copy.RewardPageXml());
}

TEST(DevLoginPages, PagesOutOfRangeDoNotRead) {
    // The flag picks the reader: true for the reward page, false for the seven-day page. The rows
    // cover a foreign root, numbers past their range (2147483648 is one more than a signed 32-bit
    // int holds), a card without its bNum and a list of nine cards.
    const struct {
        const char* xml;
        bool reward;
    } bad[] = {
        {"<Other RewardNum=\"1\"/>", true},
        {"<RewardSubject flg=\"4\"/>", true},
        {"<RewardSubject DaynIndex=\"8\"/>", true},
        {"<RewardSubject><DayReward bIndex=\"3\" bNum=\"1\"/></RewardSubject>", true},
        {"<RewardSubject><DayReward bIndex=\"0\"/></RewardSubject>", true},
        {"<RewardSubject RewardNum=\"2147483648\"/>", true},
        {"<RewardSubject><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward "
         "bIndex=\"0\" bNum=\"1\"/><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward "
         "bIndex=\"0\" bNum=\"1\"/><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward bIndex=\"0\" bNum=\"1\"/><DayReward "
         "bIndex=\"0\" bNum=\"1\"/></RewardSubject>",
         true},
        {"<LoginSevenSubject m_GetFlg=\"256\"/>", false},
        {"<RewardSubject m_CurDay=\"1\"/>", false},
    };
    for (const auto& b : bad) {
        devserver::LoginRewardState state;
        // The 9 is a marker: a reader that reset or half-filled the state before finding the error
        // would lose it.
        state.accumulateDay = 9;
        EXPECT_FALSE(b.reward ? state.ReadRewardPage(b.xml) : state.ReadSevenDayPage(b.xml)) << b.xml;
        EXPECT_EQ(9u, state.accumulateDay) << "left as it was: " << b.xml;
    }
}

// ---- the daily sign-in (239) ----

TEST_F(DevLoginTest, ADayCardPaysItsKindAndCountsTheSignInOnce) {
    // Packet 113 carries the new total, not the gain, so each expected value is the world's
    // starting amount plus the card's 500, 1000 or 20.
    const struct {
        unsigned card;
        int kind;
        int value;
    } cases[] = {
        {0, kExpKind | kNotify, static_cast<int>(world.home.heroExp) + 500},
        {1, kCopperKind, static_cast<int>(world.hero.currency0) + 1000},
        {2, kVitalityKind | kNotify, static_cast<int>(world.home.heroVitality) + 20},
    };
    for (const auto& c : cases) {
        // A card uses up the day's single sign-in, so each case needs a fresh ledger; the new
        // connection also starts the totals from the world again.
        ledger.heroes.clear();
        ASSERT_NO_FATAL_FAILURE(Connect());
        const std::vector<Bytes> frames = Feed(LandReward(c.card, 0));
        // The page before the count: the open screen draws itself again on the count.
        ASSERT_EQ((std::vector<unsigned>{113, 41, 320}), Ids(frames)) << c.card;
        ExpectIntInt(frames[0], 113, c.kind, c.value);
        EXPECT_EQ(State().RewardPageXml(), PageOf(frames[1]));
        EXPECT_EQ(0, Parse<NetPacket_Int>(frames[2], 320).n1);
        EXPECT_EQ(0u, State().rewardNum);
        EXPECT_EQ(3u, State().accumulateDay);
        EXPECT_TRUE(State().chosen);
        EXPECT_EQ(c.card, State().chosenIndex);
    }
}

TEST_F(DevLoginTest, DayCardsBeyondTheListOrTheDaysSignInsAreRefusedWithTheCount) {
    // The cards are numbered 0 to 2, so 3 is the first index past the list. The 320 answer carries
    // the count still left, here an unchanged 1.
    std::vector<Bytes> frames = Feed(LandReward(3, 0));
    ASSERT_EQ((std::vector<unsigned>{320}), Ids(frames));
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[0], 320).n1);
    EXPECT_EQ(2u, State().accumulateDay);

    ASSERT_EQ(3u, Feed(LandReward(0, 0)).size());
    // A second sign-in the same day, even when the page gives one more.
    session.reset();
    // The edit is made while no session is open, and the next login picks it up. The sign-in above
    // created the entry, and with a single hero begin() is the right one.
    ledger.heroes.begin()->second.rewardNum = 1;
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The extra sign-in is paid and brings the count back to 0, but the accumulated days stay at
    // 3. The next card then finds no sign-in left, and the chosen card remains 2.
    EXPECT_EQ(3u, Feed(LandReward(2, 0)).size());
    EXPECT_EQ(3u, State().accumulateDay) << "today was counted already";
    frames = Feed(LandReward(1, 0));
    ASSERT_EQ((std::vector<unsigned>{320}), Ids(frames));
    EXPECT_EQ(0, Parse<NetPacket_Int>(frames[0], 320).n1);
    EXPECT_EQ(2u, State().chosenIndex);
}

TEST_F(DevLoginTest, ASeriesPrizeIsPaidOnceItsDaysAreReached) {
    // The sample hero has 2 accumulated days, just enough for the first row. Its bit is 1 << 0,
    // and the prize leaves the day's card count alone.
    std::vector<Bytes> frames = Feed(LandReward(2, 1));
    ASSERT_EQ((std::vector<unsigned>{64, 79, 41, 320}), Ids(frames));
    ExpectGoods(frames, kPotion, 3);
    EXPECT_EQ(1u, State().flg);
    EXPECT_NE(std::string::npos, PageOf(frames[2]).find("flg=\"1\""));
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[3], 320).n1) << "today's card is still to be taken";

    const struct {
        unsigned days;
        const char* text;
    } refused[] = {
        {2, "你已经领取此物品"},
        {5, "累计签到天数不足"},
        {3, "没有这个奖励"},
    };
    for (const auto& r : refused) ExpectRefused(Feed(LandReward(r.days, 1)), 239, r.text);

    // The second prize: its row's bit.
    ledger.heroes.begin()->second.accumulateDay = 5;
    ASSERT_NO_FATAL_FAILURE(Connect());
    frames = Feed(LandReward(5, 1));
    ASSERT_EQ((std::vector<unsigned>{63, 79, 41, 320}), Ids(frames));
    ExpectGoods(frames, kIron, 2);
    // Row 1 sets 1 << 1 beside the bit already held, so 1 | 2 = 3: the first prize stays marked as
    // taken.
    EXPECT_EQ(3u, State().flg);
}

TEST_F(DevLoginTest, TheAwardFlagIsOnlyNoted) {
    EXPECT_TRUE(Feed(LandReward(0, 2)).empty()) << "never answered: 321 would ask again";
    // Each comparison expects exactly one note, so the list holds the notes of the latest Feed
    // only.
    EXPECT_EQ(std::vector<std::string>{"sign-in {0, 2}: the award flag, noted"}, notes);
    EXPECT_TRUE(Feed(LandReward(0, 7)).empty());
    EXPECT_EQ(std::vector<std::string>{"sign-in {0, 7}: not a kind of 239, ignored"}, notes);
    EXPECT_EQ(1u, State().rewardNum);
}

TEST_F(DevLoginTest, AFullBagRefusesTheSeriesPrize) {
    world.hero.bagSlots = kFullBag;
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    // This edit comes after the login and still has to be seen, or the answer would be the one for
    // too few days. The prize asked for is iron, because potions could still join a stack in a
    // full bag.
    ledger.heroes.begin()->second.accumulateDay = 5;
    ExpectRefused(Feed(LandReward(5, 1)), 239, "背包空间不足");
    EXPECT_EQ(0u, State().flg);
}

// ---- the seven-day gifts (384) ----

TEST_F(DevLoginTest, TodaysSevenDayGiftIsGivenOnce) {
    std::vector<Bytes> frames = Feed(SevenDay(1, 0));
    ASSERT_EQ((std::vector<unsigned>{64, 79, 384}), Ids(frames));
    ExpectGoods(frames, kPotion, 1);
    // The flags are one bit per day: day 0 gives 1 << 0 = 1, sent as kind 2 after the goods.
    ExpectSevenDay(frames[2], 2, 1);
    ExpectRefused(Feed(SevenDay(1, 0)), 384, "你已经领取过奖励");
    // The ledger keeps it for a new login.
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(1u, State().sevenFlags);
}

TEST_F(DevLoginTest, OtherDaysAndAFullBagAreRefused) {
    ledger.heroes.clear();
    world.hero.bagSlots = kFullBag;
    ASSERT_NO_FATAL_FAILURE(Connect());
    // With the current day at 1, day 0 has expired and anything above is too early, including 7,
    // past the last gift, and the largest unsigned value. Only day 1 gets as far as the bag check.
    ledger.heroes.begin()->second.sevenDay = 1;
    const struct {
        unsigned day;
        const char* text;
    } refused[] = {
        {0, "此奖励已经过期"},
        {2, "此奖励还不到时候领取"},
        {7, "此奖励还不到时候领取"},
        {0xFFFFFFFFu, "此奖励还不到时候领取"},
        {1, "背包空间不足"},  // day 1 is 精铁: no stack to join
    };
    for (const auto& r : refused) ExpectRefused(Feed(SevenDay(1, r.day)), 384, r.text);
    EXPECT_TRUE(Feed(SevenDay(0, 1)).empty()) << "the server's own kinds are not claims";
    EXPECT_EQ(0u, State().sevenFlags);
}

// ---- the cumulative login gifts (238) ----

TEST_F(DevLoginTest, ACumulativeGiftIsGivenOnceItsDaysAreReached) {
    // The index is the row, counted from 0: row 1 needs 3 days and the tables give 3. Its bit is 1
    // << 1, hence the 2 told in 114.
    std::vector<Bytes> frames = Feed(IntRequest(238, 1));
    ASSERT_EQ((std::vector<unsigned>{63, 79, 114}), Ids(frames));
    ExpectGoods(frames, kIron, 1);
    const NetPacket_IntInt64 taken = Parse<NetPacket_IntInt64>(frames[2], 114);
    EXPECT_EQ(1, taken.n1);
    EXPECT_EQ(2, taken.n2);

    const struct {
        int index;
        const char* text;
    } refused[] = {
        {1, "你已经领过这个奖励了"},
        {2, "累计登录天数不足"},
        {3, "错误的奖品数据"},  // a row without its item
        {4, "错误的奖品数据"},  // past the table
        {64, "错误的奖品数据"},
        {-1, "错误的奖品数据"},
    };
    for (const auto& r : refused) ExpectRefused(Feed(IntRequest(238, r.index)), 238, r.text);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Connect hands over the tables with totalLoginTaken at 0 again, so the 2 can only come from
    // the ledger, which wins over the starting value.
    EXPECT_EQ(2u, State().totalLoginTaken);
    ExpectRefused(Feed(IntRequest(238, 1)), 238, "你已经领过这个奖励了");
}

// ---- the redeem codes (213) ----

TEST_F(DevLoginTest, ARedeemCodePaysOncePerHero) {
    std::vector<Bytes> frames = Feed(StringRequest(213, "XINSHOU888"));
    ASSERT_EQ((std::vector<unsigned>{64, 79, 9}), Ids(frames));
    ExpectGoods(frames, kPotion, 5);
    const NetPacket_IntString done = Parse<NetPacket_IntString>(frames[2], 9);
    EXPECT_EQ(213, done.n1) << "a success: no failure bit";
    EXPECT_FALSE(Str(done.str1).empty());

    // The lower-case spelling is an unknown code, not a used one: codes are matched by exact case.
    const struct {
        const char* code;
        const char* text;
    } refused[] = {
        {"XINSHOU888", "该兑换码已经使用过了"},
        {"xinshou888", "兑换码无效"},
        {"OTHER", "兑换码无效"},
        {"", "兑换码无效"},
    };
    for (const auto& r : refused) ExpectRefused(Feed(StringRequest(213, r.code)), 213, r.text);
    // Still used after a new login; another hero may use it.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectRefused(Feed(StringRequest(213, "XINSHOU888")), 213, "该兑换码已经使用过了");
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(3u, Feed(StringRequest(213, "XINSHOU888")).size());
}

TEST_F(DevLoginTest, AFullBagRefusesACodeAndKeepsItUnused) {
    world.hero.bagSlots = kFullBag;
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    ExpectRefused(Feed(StringRequest(213, "IRON")), 213, "你的背包空间不足");
    // A refused payment must not mark the code, so that the hero can redeem it again once there is
    // room.
    EXPECT_TRUE(State().redeemed.empty());
}

// ---- the tables ----

TEST(DevLoginTables, TheSampleWorldsSettings) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    LoginRewardTables t;
    ASSERT_TRUE(devserver::LoadLoginRewardTables(world, &t, &error)) << error;
    EXPECT_TRUE(t.present);
    EXPECT_EQ(3u, t.loginDays);
    EXPECT_EQ(0u, t.totalLoginTaken);
    const devserver::RedeemCodeRow* code = t.FindCode("XINSHOU888");
    ASSERT_NE(nullptr, code);
    EXPECT_EQ(kPotion, code->item);
    EXPECT_EQ(5u, code->count);
    ASSERT_EQ(7u, t.sevenDayItems.size());
    EXPECT_EQ(kPotion, t.sevenDayItems[0]);
    ASSERT_FALSE(t.landRewards.empty());
    for (const devserver::LandRewardRow& row : t.landRewards) EXPECT_NE(0u, row.item);
    ASSERT_FALSE(t.totalLoginGifts.empty());
    for (const devserver::TotalLoginGiftRow& row : t.totalLoginGifts) {
        EXPECT_NE(0u, row.item);
        EXPECT_NE(0u, row.count);
    }
}

// A bundle of its own: rows that do not read end the lists (the gifts keep
// a row without its goods in its place); bad settings do not read.
TEST(DevLoginTables, RowsAndSettingsAreReadWithinTheirBounds) {
    const fs::path dir = MakeTempDir("devlogin_tables");
    ASSERT_FALSE(dir.empty());
    devserver::DevWorld world;
    // The db folder written below lies beside the world folder, not inside it, and the loader
    // finds it from this path.
    world.dir = (dir / "world").string() + "/";
    fs::create_directories(dir / "world");
    world.itemIds["1A000002-0000-0000-0000-000000000002"] = kPotion;
    world.itemIds["1A000008-0000-0000-0000-000000000008"] = kIron;
    // The second row writes its item id in braces and lower case and must still match the
    // upper-case key above. The last one has x for its days and adds nothing, which leaves two
    // rows.
    WriteAll(dir / "db/global.xml",
             "<global><LandReward>2&amp;1A000002-0000-0000-0000-000000000002&amp;3;"
             "5&amp;{1a000008-0000-0000-0000-000000000008}&amp;2,x&amp;1A000002-0000-0000-0000-000000000002&amp;1"
             "</LandReward></global>");
    // The heading line is skipped and both line endings are accepted. The x on day 3 ends the
    // list, so the good row for day 4 is not read and two items remain.
    WriteAll(dir / "db/csv/loginsevenday.csv", "天数,奖励\n1,2\r\n2,8\n3,x\n4,2\n");
    WriteAll(dir / "db/csv/total_login_gift.csv",
             "天数,物品,数量\n1,1A000002-0000-0000-0000-000000000002,5\n2,1AFFFFFF-0000-0000-0000-000000000000,1\n"
             "3,1A000008-0000-0000-0000-000000000008,x\nx,1A000002-0000-0000-0000-000000000002,1\n"
             "9,1A000002-0000-0000-0000-000000000002,1\n");
    LoginRewardTables t;
    std::string error;
    ASSERT_TRUE(devserver::LoadLoginRewardTables(world, &t, &error)) << error;
    EXPECT_FALSE(t.present) << "without loginrewards.xml the entry tells nothing";
    ASSERT_EQ(2u, t.landRewards.size());
    EXPECT_EQ(5u, t.landRewards[1].days);
    EXPECT_EQ(kIron, t.landRewards[1].item);
    EXPECT_EQ((std::vector<uint32_t>{kPotion, kIron}), t.sevenDayItems);
    // A gift is claimed by its row number, which is also its bit in the taken value. Dropping the
    // unknown item or the unreadable count would shift the rows after it, so they stay with a 0.
    // Only the row with unreadable days ends the list, before the 9-day row.
    ASSERT_EQ(3u, t.totalLoginGifts.size());
    EXPECT_EQ(0u, t.totalLoginGifts[1].item) << "an unknown item stays in its row";
    EXPECT_EQ(0u, t.totalLoginGifts[2].count);

    std::string codes;
    for (int i = 0; i < 17; ++i) codes += "<code text=\"C" + std::to_string(i) + "\" item=\"2\" count=\"1\"/>";
    const struct {
        const char* what;
        std::string xml;
        bool ok;
    } settings[] = {
        {"values and a code", "<loginRewards><values loginDays=\"4\"/><code text=\"A\" item=\"2\" count=\"3\"/></loginRewards>",
         true},
        {"login days past 31 bits", "<loginRewards><values loginDays=\"2147483648\"/></loginRewards>", false},
        {"a code without its text", "<loginRewards><code item=\"2\" count=\"1\"/></loginRewards>", false},
        {"a code of no count", "<loginRewards><code text=\"A\" item=\"2\" count=\"0\"/></loginRewards>", false},
        {"a code of no item", "<loginRewards><code text=\"A\" item=\"0\" count=\"1\"/></loginRewards>", false},
        {"a code too long", "<loginRewards><code text=\"" + std::string(65, 'A') + "\" item=\"2\" count=\"1\"/></loginRewards>",
         false},
        {"17 codes", "<loginRewards>" + codes + "</loginRewards>", false},
        {"wrong root", "<timed/>", false},
    };
    for (const auto& s : settings) {
        WriteAll(dir / "world/loginrewards.xml", s.xml);
        // Cleared for each case, so that the file name found in the message cannot be left over
        // from an earlier failure.
        error.clear();
        EXPECT_EQ(s.ok, devserver::LoadLoginRewardTables(world, &t, &error)) << s.what << ": " << error;
        if (!s.ok) {
            EXPECT_NE(std::string::npos, error.find("loginrewards.xml")) << s.what << ": " << error;
        }
    }
    // The loop ends on a bad file, so the good settings are written again before the values are
    // checked.
    WriteAll(dir / "world/loginrewards.xml", settings[0].xml);
    ASSERT_TRUE(devserver::LoadLoginRewardTables(world, &t, &error)) << error;
    EXPECT_TRUE(t.present);
    EXPECT_EQ(4u, t.loginDays);
    ASSERT_NE(nullptr, t.FindCode("A"));
    EXPECT_EQ(3u, t.FindCode("A")->count);
    fs::remove_all(dir);
}

}  // namespace devsessionlogin_test

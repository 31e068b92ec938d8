// The arena: the page's times on the stepped clock, the record, rival and
// history answers, the requests with their refusals (prices, cool-down, VIP
// rows, award bits), and packets 139, 140, 144, 146 and 147 through the
// receive dispatch.

#include "subject/QMAthleticsSubject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "net/packets/ArenaPackets.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace qmathleticssubject_test {

using capturing_app_support::Bytes;
using Tessarine::NetPacket_AthleticsForward;
using Tessarine::NetPacket_AthleticsHistory;
using Tessarine::NetPacket_AthleticsRecord;
using Tessarine::QMAthleticsSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;

// A subject on the stepped clock, its event codes recorded.
class QMAthletics : public ::testing::Test {
protected:
    // The subject starts without an owner: Initialize gets a null hero. Tests that need one call
    // Initialize again or add the subject to a hero. The clock must be stepped before times are
    // read, because the tests compare absolute times such as now + 600 for exact equality.
    void SetUp() override {
        cocos2d::CCClock::useSteppedTime();
        subject = stl::shared_ptr<QMAthleticsSubject>::make();
        ASSERT_TRUE(subject->Initialize(nullptr, 18, nullptr));
        // The delegate captures the fixture, which owns both the subject and the code list. The
        // sender check shows that the event hands over the subject that raised it.
        subject->event += KDX::Delegate<void(QMAthleticsSubject*, int)>([this](QMAthleticsSubject* s, int code) {
            EXPECT_EQ(s, subject.get());
            codes.push_back(code);
        });
    }
    void TearDown() override { cocos2d::CCClock::useRealTime(); }

    // The game clock in whole seconds, the unit that coolDownEnd and refreshTime are kept in. The
    // microsecond part is dropped.
    static int64_t Now() {
        cocos2d::cc_timeval now = {0, 0};
        cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
        return static_cast<int64_t>(now.tv_sec);
    }
    // The swap leaves the list empty, so each call returns just the codes raised since the call
    // before. An empty result therefore proves that the step in between raised nothing.
    std::vector<int> TakeCodes() {
        std::vector<int> out;
        out.swap(codes);
        return out;
    }
    // Builds a record answer. The last two arguments are seconds from now, as on the wire; the
    // subject turns them into points in time when it takes the record.
    static NetPacket_AthleticsRecord Record(unsigned rank, unsigned used, unsigned bought, unsigned cd, unsigned st) {
        NetPacket_AthleticsRecord r(139);
        r.rank = rank;
        r.challengesUsed = used;
        r.challengesBought = bought;
        r.cooldownSecs = cd;
        r.refreshSecs = st;
        return r;
    }

    stl::shared_ptr<QMAthleticsSubject> subject;
    std::vector<int> codes;
};

TEST_F(QMAthletics, PageTimesBecomeAbsoluteAndTheRankTravelsThroughTheHero) {
    // This hero stands for the owner whose rank value the subject reads after loading and writes
    // before saving.
    stl::shared_ptr<QMHeroUnit> hero = subject_test_support::MakeHero(30);
    ASSERT_TRUE(subject->Initialize(hero.get(), 18, nullptr));
    // The rank is set on the hero because the page below has no attribute for the current rank.
    // Its LR and MaxR fill lastRank and bestRank instead.
    hero->ModifySingleValue(Tessarine::SVC_Rank, 42, false, false);
    const int64_t now = Now();
    EXPECT_TRUE(Tessarine::LoadSubjectPage(
        *subject, kdx_singlebyte::XString("<Athletics CC=\"3\" AC=\"1\" CW=\"7\" LR=\"9\" MaxR=\"15\" RTA=\"-1\" "
                                          "ST=\"600\" CD=\"30\"/>")));
    // The rank is copied from the hero in this closing step, so it must run after the page was
    // read and before currentRank is checked.
    subject->FinishSerializeXml(1, 0);
    EXPECT_EQ(subject->challengesUsed, 3u);
    EXPECT_EQ(subject->challengesBought, 1u);
    EXPECT_EQ(subject->cw, 7u);
    EXPECT_EQ(subject->lastRank, 9u);
    EXPECT_EQ(subject->bestRank, 15u);
    // RTA="-1" ends up in an unsigned 32-bit mask, so -1 becomes all 32 bits set, meaning all
    // awards taken.
    EXPECT_EQ(subject->awardFlags, 0xFFFFFFFFu);
    EXPECT_EQ(subject->refreshTime, now + 600);
    EXPECT_EQ(subject->coolDownEnd, now + 30);
    EXPECT_EQ(subject->currentRank, 42u) << "taken from the hero at the end of loading";

    // A zero "CD" stays 0 (no cool-down), "ST" is always made absolute.
    EXPECT_TRUE(Tessarine::LoadSubjectPage(*subject, kdx_singlebyte::XString("<Athletics/>")));
    // The empty page is loaded over the first one, so the old now + 30 has to be overwritten, not
    // kept. Missing attributes count as 0, and for the refresh time that gives now + 0.
    EXPECT_EQ(subject->coolDownEnd, 0);
    EXPECT_EQ(subject->refreshTime, now);

    // Writing hands the current rank to the hero first.
    subject->currentRank = 77;
    // The first argument 0 means writing and 1 means reading, here as in SerializeXml. This step
    // has to come before the hero itself is saved, or the hero would keep the old 42.
    subject->PrepareSerializeXml(0, 0);
    EXPECT_EQ(hero->get_SingleValue(Tessarine::SVC_Rank), 77u);
    // Changed after the prepare step on purpose: SerializeXml reads the field at the moment it
    // writes the node.
    subject->challengesUsed = 2;
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("Athletics"));
    EXPECT_TRUE(subject->SerializeXml(*node, 0, 0));
    EXPECT_STREQ(node->FindAttribValue("CC").c_str(), "2");
}

// A lower number is a better rank. The best rank is replaced when the new one is smaller or when
// the old best is 0, which stands for none yet. The event code depends on the current rank
// instead: 0 when the record changes it, 1 when it is the same.
TEST_F(QMAthletics, RecordKeepsTheBestRank) {
    struct Case {
        unsigned before;
        unsigned current;
        unsigned rank;
        unsigned best;
        int code;
    } cases[] = {
        {150, 150, 120, 120, 0},  // better
        {120, 120, 200, 120, 0},  // worse keeps the best
        {0, 0, 300, 300, 0},      // none yet: always replaced
        {50, 60, 0, 0, 0},        // a rank of 0 is numerically best
        {40, 45, 45, 40, 1},      // same rank: code 1
    };
    for (const Case& c : cases) {
        // Both ranks are set anew in each round, so no case depends on the one before. In the last
        // case the current 45 equals the record's 45, giving code 1, while the better 40 stays as
        // best.
        subject->bestRank = c.before;
        subject->currentRank = c.current;
        subject->FlushRecord(Record(c.rank, 4, 2, 0, 0));
        EXPECT_EQ(subject->bestRank, c.best) << c.before << " " << c.rank;
        EXPECT_EQ(subject->currentRank, c.rank);
        EXPECT_EQ(TakeCodes(), std::vector<int>{c.code}) << c.before << " " << c.rank;
    }
    // The counts are taken over as sent, not added up: five records with 4 used and 2 bought still
    // leave 4 and 2.
    EXPECT_EQ(subject->challengesUsed, 4u);
    EXPECT_EQ(subject->challengesBought, 2u);

    const int64_t now = Now();
    // The record carries durations. With 90 and 3600 the subject must store now + 90 and now +
    // 3600, which match exactly because the stepped clock has not moved since now was read.
    subject->FlushRecord(Record(1, 0, 0, 90, 3600));
    EXPECT_EQ(subject->coolDownEnd, now + 90);
    EXPECT_EQ(subject->refreshTime, now + 3600);
}

// A shorter rival list must not leave old rivals visible. Slots past the packet's count get rank
// 0, and that rank is the mark of an empty slot; the other fields there may still hold the
// previous rival's values.
TEST_F(QMAthletics, TwoRivalsFillTwoSlotsAndEmptyTheRest) {
    // All six slots are filled first, with ranks 100 to 105 and powers 1000 to 1005, so that
    // leftovers in slots 2 to 5 can be told apart from fresh values.
    NetPacket_AthleticsForward six(140);
    six.count = 6;
    for (unsigned i = 0; i < 6; ++i) {
        six.units[i].rank = static_cast<unsigned short>(100 + i);
        six.units[i].combatPower = 1000 + i;
    }
    subject->FlushForward(six);
    NetPacket_AthleticsForward two(140);
    two.count = 2;
    two.units[0].rank = 7;
    two.units[0].roleName = "甲";
    two.units[1].rank = 8;
    subject->FlushForward(two);
    // Code 2 is raised once for each list, however many rivals it holds.
    EXPECT_EQ(TakeCodes(), (std::vector<int>{2, 2}));
    EXPECT_EQ(subject->rivals[0].rank, 7);
    EXPECT_STREQ(subject->rivals[0].roleName.c_str(), "甲");
    EXPECT_EQ(subject->rivals[1].rank, 8);
    for (unsigned i = 2; i < 6; ++i) {
        EXPECT_EQ(subject->rivals[i].rank, 0) << i;
        EXPECT_EQ(subject->rivals[i].combatPower, 1000 + i) << "other fields keep their values";
    }

    NetPacket_AthleticsHistory lines(144);
    lines.count = 2;
    lines.lines[0] = "a";
    lines.lines[1] = "b";
    // The old line is there to show that the answer replaces the history: with two new lines the
    // size is 2, not 3.
    subject->history.push_back("old");
    subject->FlushHistory(lines);
    ASSERT_EQ(subject->history.size(), 2u);
    EXPECT_STREQ(subject->history[1].c_str(), "b");
    EXPECT_EQ(TakeCodes(), std::vector<int>{3});
}

// The base fixture's subject has a null owner. The arguments are otherwise valid, rival 1 and
// award 0, so the refusals come from the missing owner and not from a range test.
TEST_F(QMAthletics, RequestsNeedAnOwner) {
    EXPECT_FALSE(subject->Challenge(1));
    EXPECT_FALSE(subject->AddChallengeCount());
    EXPECT_FALSE(subject->ResetCoolDown());
    EXPECT_FALSE(subject->ReceiveAward(0));
}

// The application capturing frames, a running scene for the toasts, a lead
// hero holding the subject, and test rows in the VIP and award tables.
class QMAthleticsApp : public QMAthletics, protected capturing_app_support::CapturingApp {
protected:
    // The base SetUp runs first because it creates the subject that is added to the hero further
    // down. The clock is set a second time here, to a later start than the base gives.
    void SetUp() override {
        QMAthletics::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("subject_athletics"));
        // A clock start beyond every earlier one: the toast's repeat window
        // of an earlier test never swallows the first toast of this one.
        static int64_t s_runs = 0;
        // The counter is static because gtest builds a new fixture object for each test. A plain
        // member would start at 0 again and give all the tests the same time.
        cocos2d::CCClock::useSteppedTime(4000000000LL * 1000000LL + ++s_runs * 1000000LL * 1000000LL);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        // runWithScene merely queues the scene; one pass of the main loop makes it the running
        // scene, which the toasts need.
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterAthleticsPacketHandlers();

        // theAtt is shared by the whole test process, so the rows and the loaded flag are saved
        // here and put back in TearDown.
        savedVip = Tessarine::theAtt.vipCapabilities;
        savedAwards = Tessarine::theAtt.topListAwards;
        savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        // Two VIP rows with different rights: row 0 allows 1 bought challenge and no cool-down
        // reset, row 1 allows 5 and the reset.
        Tessarine::theAtt.vipCapabilities.assign(2, Tessarine::VipCapability());
        Tessarine::theAtt.vipCapabilities[0].athleticsBuyCount = 1;
        Tessarine::theAtt.vipCapabilities[1].athleticsBuyCount = 5;
        Tessarine::theAtt.vipCapabilities[1].athleticsResetCoolDown = true;
        // value1 is the worst rank that still earns the award: row 0 needs rank 100 or better, row
        // 1 rank 10 or better.
        Tessarine::theAtt.topListAwards.assign(2, Tessarine::TopListAwardAtt());
        Tessarine::theAtt.topListAwards[0].value1 = 100;
        Tessarine::theAtt.topListAwards[1].value1 = 10;
        // The rows were put in by hand, so the flag saying that the tables are loaded is set by
        // hand as well.
        Tessarine::theAtt.globalDatabaseLoaded.store(true);

        hero = QMHeroUnit::make();
        // Adding the subject gives it its owner, without which the requests refuse. VIP 1 then
        // selects row 1, the generous one, for tests that don't set their own level.
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->ModifySingleValue(Tessarine::SVC_Vip, 1, false, false);
        // The receive handlers find the subject through the application's lead hero, so this has
        // to be set before packets are fed in.
        App()->setLeadHero(hero);
        // Frames sent during the set-up are thrown away, so that the tests count from an empty
        // list.
        TakeFrames();
    }
    // Undoes the process-wide state before the application goes. gtest also calls this when SetUp
    // stopped at a failed assertion, hence the test for a null App(). The lead hero is released
    // while the application still exists, and the base class puts the real clock back last.
    void TearDown() override {
        for (unsigned short id : {139, 140, 144, 145, 146, 147})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::theAtt.vipCapabilities = savedVip;
        Tessarine::theAtt.topListAwards = savedAwards;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
        QMAthletics::TearDown();
    }

    // Sets the gold to this amount, it does not add to it. The price tests rely on that: after a
    // round with 100 gold, Gold(7) must leave exactly 7 for the purchase to be refused.
    void Gold(int amount) { hero->ChgCurrency(Tessarine::MoneyClassify_Gold, amount, false, false, false, false); }

    static std::string TakeToast() { return test_support::TakeToast(); }
    // The ids of the frames sent since the last call.
    std::vector<int> TakeIds() {
        std::vector<int> ids;
        // The packet id is the first two bytes, low byte first: 143 arrives as 0x8F 0x00. A frame
        // too short to have an id shows up as -1 instead of being read past its end.
        for (const Bytes& f : TakeFrames()) ids.push_back(f.size() >= 2 ? f[0] | (f[1] << 8) : -1);
        return ids;
    }
    static Bytes Frame(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

    static Bytes IntFrame(unsigned short id, int value) { return test_support::IntPacketFrame(id, value); }

    stl::shared_ptr<QMHeroUnit> hero;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<Tessarine::TopListAwardAtt> savedAwards;
    bool savedLoaded = false;
};

// The checks are separated by changing one condition at a time: rival number, challenges left,
// then cool-down. A refusal for the rival number is silent, the other two show a toast, and none
// of them sends a frame.
TEST_F(QMAthleticsApp, ChallengeWaitsForTheCoolDownOnTheClock) {
    // Rivals are numbered 1 to 6, so 0 and 7 are the nearest numbers outside the range.
    for (unsigned rival : {0u, 7u}) {
        EXPECT_FALSE(subject->Challenge(rival)) << rival;
        EXPECT_EQ(TakeToast(), "") << rival;
    }
    EXPECT_TRUE(TakeIds().empty());

    // Nothing has been bought, so 5 used challenges are the whole allowance.
    subject->challengesUsed = 5;
    EXPECT_FALSE(subject->Challenge(1));
    EXPECT_EQ(TakeToast(), "挑战次数已经使用完毕");

    // With 4 used one challenge is left, so the refusal now comes from the cool-down, which ends
    // one second ahead.
    subject->challengesUsed = 4;
    subject->coolDownEnd = Now() + 1;
    EXPECT_FALSE(subject->Challenge(1));
    EXPECT_EQ(TakeToast(), "你之前挑战失败，请稍等");
    EXPECT_TRUE(TakeIds().empty());

    // The clock now stands exactly on coolDownEnd. The end itself is already free; only an earlier
    // time refuses.
    cocos2d::CCClock::advance(1.0);
    EXPECT_TRUE(subject->Challenge(6));
    EXPECT_EQ(TakeToast(), "");
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 2u) << "the challenge and the operation log";
    // The packet carries the rival number as passed in, 6, not a slot index counted from 0.
    EXPECT_EQ(frames[0], IntFrame(141, 6));
    EXPECT_EQ(frames[1][0] | (frames[1][1] << 8), 240);
}

// The case order follows the refusals: nothing used yet, the limit of the VIP row, then the gold.
// A purchase that passes them returns true but sends nothing yet, because a message box has to be
// answered first.
TEST_F(QMAthleticsApp, BuyingAChallengeTestsUseLimitAndGold) {
    struct Case {
        const char* what;
        unsigned used;
        unsigned bought;
        unsigned vip;
        int gold;
        bool ok;
        const char* toast;
    } cases[] = {
        {"nothing used", 0, 0, 1, 100, false, "无须购买挑战次数"},
        {"limit of the row", 5, 5, 1, 100, false, "购买挑战次数达到上限"},
        {"row 0's limit", 5, 1, 0, 100, false, "购买挑战次数达到上限"},
        {"past the last row: clamped", 5, 4, 9, 100, true, ""},
        {"3 bought costs 8, 7 short", 5, 3, 1, 7, false, "元宝数量不足"},
        {"3 bought costs 8", 5, 3, 1, 8, true, ""},
    };
    for (const Case& c : cases) {
        subject->challengesUsed = c.used;
        subject->challengesBought = c.bought;
        // The VIP level picks the row. Level 9 is beyond the two rows and is clamped to row 1,
        // whose limit of 5 lets 4 bought pass; level 0 uses row 0, where 1 bought is already the
        // limit.
        hero->ModifySingleValue(Tessarine::SVC_Vip, c.vip, false, false);
        Gold(c.gold);
        EXPECT_EQ(subject->AddChallengeCount(), c.ok) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        EXPECT_TRUE(TakeIds().empty()) << c.what << ": the box asks first";
    }
    EXPECT_EQ(QMAthleticsSubject::ChallengePrice(3), 8u);

    // With the profile's "do not ask again" the purchase goes at once.
    App()->getProfile().AddAttribEx("Affirm/athletics/buynum") = "1";
    // The state is still that of the last case: 5 used, 3 bought, VIP 1 and 8 gold, exactly the
    // price. The remembered choice skips the box, so packet 143 and the log packet 240 go out
    // within this call.
    EXPECT_TRUE(subject->AddChallengeCount());
    EXPECT_EQ(TakeIds(), (std::vector<int>{143, 240}));

    // No VIP row at all refuses.
    Tessarine::theAtt.vipCapabilities.clear();
    // An empty table has no last row to clamp to, so the limit counts as reached. The remembered
    // choice is still set and does not get round this.
    EXPECT_FALSE(subject->AddChallengeCount());
    EXPECT_EQ(TakeToast(), "购买挑战次数达到上限");
    EXPECT_TRUE(TakeIds().empty());
}

// The box result is a set of bits. The first button's bit decides whether anything is sent; bit
// 0x40 asks to remember the choice and counts only together with that button, so 0x40 alone
// neither sends nor stores.
TEST_F(QMAthleticsApp, TheBoxAnswerSendsOnlyForTheFirstButton) {
    struct Case {
        unsigned buttons;
        bool sends;
        bool remembers;
    } cases[] = {
        {0, false, false},
        {Tessarine::MessageLayer::kResultFirst, true, false},
        {0x40, false, false},
        {Tessarine::MessageLayer::kResultFirst | 0x40, true, true},
    };
    for (const Case& c : cases) {
        // A choice remembered in an earlier round must go first, or the check on the profile would
        // pass on old data.
        App()->getProfile().DelNode("Affirm", 1);
        // The answer handler is static and gets nothing but the button bits, so it needs no
        // subject at hand.
        QMAthleticsSubject::SendAddChallengeCount(c.buttons);
        EXPECT_EQ(TakeIds(), c.sends ? (std::vector<int>{143, 240}) : std::vector<int>()) << c.buttons;
        EXPECT_EQ(std::string(App()->getProfile().FindAttribValueEx("Affirm/athletics/buynum").c_str()),
                  c.remembers ? "1" : "")
            << c.buttons;
    }
}

// One gold for each started minute: 61 seconds cost 2, 60 seconds cost 1. When the cool-down is
// already over, the call succeeds without price or packet, even with no gold.
TEST_F(QMAthleticsApp, CoolDownCostsWholeMinutesRoundedUp) {
    struct Case {
        int left;
        int gold;
        bool ok;
        bool sends;
        const char* toast;
    } cases[] = {
        {61, 1, false, false, "元宝数量不足"},
        {61, 2, true, true, ""},
        {60, 1, true, true, ""},
        {60, 0, false, false, "元宝数量不足"},
        {0, 0, true, false, ""},    // over: true without sending
        {-30, 0, true, false, ""},
    };
    for (const Case& c : cases) {
        // The end is set from the current time in each round. The reset request sends a packet and
        // the new end comes from the server, so a round must not build on the one before.
        subject->coolDownEnd = Now() + c.left;
        Gold(c.gold);
        EXPECT_EQ(subject->ResetCoolDown(), c.ok) << c.left << " " << c.gold;
        EXPECT_EQ(TakeToast(), c.toast) << c.left << " " << c.gold;
        EXPECT_EQ(TakeIds(), c.sends ? (std::vector<int>{142, 240}) : std::vector<int>()) << c.left;
    }

    // VIP row 0 has no reset; no row at all refuses the same way.
    subject->coolDownEnd = Now() + 100;
    // 100 seconds would cost 2 gold, so 100 gold is ample and the refusals below can only come
    // from the VIP right.
    Gold(100);
    hero->ModifySingleValue(Tessarine::SVC_Vip, 0, false, false);
    EXPECT_FALSE(subject->ResetCoolDown());
    EXPECT_EQ(TakeToast(), "vip级别过低,无法冷却时间");
    hero->ModifySingleValue(Tessarine::SVC_Vip, 1, false, false);
    Tessarine::theAtt.vipCapabilities.clear();
    EXPECT_FALSE(subject->ResetCoolDown());
    EXPECT_EQ(TakeToast(), "vip级别过低,无法冷却时间");
    EXPECT_TRUE(TakeIds().empty());
}

// An award needs a best rank at or above the row's rank, or none yet (0), and its bit still clear.
// An index past the table uses the last row for the rank test, but the flag bit is still that of
// the index itself. The 32-bit mask has no bit for an index of 32 or more, so those are refused
// without a toast.
TEST_F(QMAthleticsApp, AwardsTestRankAndTakenBit) {
    struct Case {
        const char* what;
        unsigned best;
        uint32_t flags;
        unsigned index;
        bool ok;
        const char* toast;
    } cases[] = {
        {"no best rank passes every row", 0, 0, 1, true, ""},
        {"rank 50 reaches row 0 (100)", 50, 0, 0, true, ""},
        {"rank 50 misses row 1 (10)", 50, 0, 1, false, "排名未达到"},
        {"index past the rows: the last row", 50, 0, 5, false, "排名未达到"},
        {"exactly the award's rank", 10, 0, 5, true, ""},
        {"taken", 10, 1u << 5, 5, false, "已经领取过该奖励了"},
        {"bit 31", 10, 0x80000000u, 31, false, "已经领取过该奖励了"},
        {"bit 32 has no flag", 10, 0, 32, false, ""},
        {"far past the bits", 10, 0, 1000, false, ""},
    };
    for (const Case& c : cases) {
        subject->bestRank = c.best;
        subject->awardFlags = c.flags;
        EXPECT_EQ(subject->ReceiveAward(c.index), c.ok) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.ok) {
            ASSERT_EQ(frames.size(), 2u) << c.what;
            // The packet carries the index as asked for, not the clamped row: index 5 is tested
            // against row 1 yet sent as 5.
            EXPECT_EQ(frames[0], IntFrame(147, static_cast<int>(c.index)));
        } else {
            EXPECT_TRUE(frames.empty()) << c.what;
        }
    }
    Tessarine::theAtt.topListAwards.clear();
    // Best rank 0 passes any row, so this refusal must come from the missing rows.
    subject->bestRank = 0;
    EXPECT_FALSE(subject->ReceiveAward(0)) << "an empty table refuses";
    EXPECT_TRUE(TakeFrames().empty());
}

// Unlike the challenge, the purchase and the award request, a query is not followed by the log
// packet 240.
TEST_F(QMAthleticsApp, QueriesSendTheirEmptyPackets) {
    subject->QueryForward();
    subject->QueryHistory();
    subject->QueryTopList();
    EXPECT_EQ(TakeIds(), (std::vector<int>{140, 144, 146}));
}

TEST_F(QMAthleticsApp, AnswersReachTheLeadHerosSubject) {
    using capturing_app_support::Cat;
    using capturing_app_support::Str;
    using capturing_app_support::VarInt;
    const int64_t now = Now();
    // The best rank is still 0 here, so the record's 120 becomes both the current and the best
    // rank.
    NetPacket_AthleticsRecord record = Record(120, 3, 1, 61, 600);
    Receive(Frame(record));
    EXPECT_EQ(subject->currentRank, 120u);
    EXPECT_EQ(subject->bestRank, 120u);
    EXPECT_EQ(subject->coolDownEnd, now + 61);
    EXPECT_EQ(TakeCodes(), std::vector<int>{0});

    // One rival on the wire: value, rank, level, power, name, raw profession, fashion.
    const Bytes unit = Cat(Cat(Cat(VarInt(9), VarInt(33)), Cat(VarInt(40), VarInt(5000))),
                           Cat(Str("乙"), Cat(Bytes{2}, VarInt(3))));
    // The list starts with its count. With one rival, slot 0 is filled and slot 1 has to show rank
    // 0.
    Receive(capturing_app_support::Frame(140, Cat(VarInt(1), unit)));
    EXPECT_EQ(subject->rivals[0].rank, 33);
    EXPECT_EQ(subject->rivals[0].profession, 2);
    EXPECT_STREQ(subject->rivals[0].roleName.c_str(), "乙");
    EXPECT_EQ(subject->rivals[1].rank, 0);
    EXPECT_EQ(TakeCodes(), std::vector<int>{2});

    // Seven rivals are refused whole, never cut into the six slots.
    Bytes seven = VarInt(7);
    // The frame holds seven complete rivals, so it is not short of data: the count alone makes it
    // invalid. No event may follow.
    for (int i = 0; i < 7; ++i) seven = Cat(seven, unit);
    Receive(capturing_app_support::Frame(140, seven));
    EXPECT_TRUE(TakeCodes().empty());

    Receive(capturing_app_support::Frame(144, Cat(VarInt(2), Cat(Str("x"), Str("y")))));
    ASSERT_EQ(subject->history.size(), 2u);
    EXPECT_STREQ(subject->history[0].c_str(), "x");
    EXPECT_EQ(TakeCodes(), std::vector<int>{3});
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";

    // A lead hero without the subject, or none, drops them.
    App()->setLeadHero(QMHeroUnit::make());
    // The handler looks the subject up at the moment of receipt. The fixture still holds its own
    // subject, so the empty code list afterwards shows that it was not reached.
    Receive(Frame(record));
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(capturing_app_support::Frame(144, Cat(VarInt(1), Str("z"))));
    EXPECT_TRUE(TakeCodes().empty());
}

// The server's answer to a taken award carries the whole new mask; the award
// and top-list packets leave the subject as it is.
TEST_F(QMAthleticsApp, ATakenAwardStoresTheServersMask) {
    subject->awardFlags = 0x1;
    // The two values are the award index and the new mask. 0x5 has bits 0 and 2 set.
    Receive(test_support::IntIntPacketFrame(147, 2, 0x5));
    EXPECT_EQ(0x5u, subject->awardFlags);
    // Adding the index to the old mask would give 0x7. The result 0x4 shows that bits missing from
    // the server's mask are cleared again.
    Receive(test_support::IntIntPacketFrame(147, 1, 0x4));
    EXPECT_EQ(0x4u, subject->awardFlags) << "the server's mask, not an or of the index";

    Tessarine::NetPacket_AthleticsAward award(145);
    Receive(Frame(award));
    Tessarine::NetPacket_AthleticsTopList top(146);
    Receive(Frame(top));
    EXPECT_EQ(0x4u, subject->awardFlags);
    EXPECT_TRUE(TakeCodes().empty());
    EXPECT_TRUE(TakeFrames().empty());

    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(test_support::IntIntPacketFrame(147, 0, 0x7));
    EXPECT_EQ(0x4u, subject->awardFlags) << "no lead hero, no change";
}

// The top-list dialog's two steps, on a stand-in main game layer.
class TopListHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Keeps the names of the latest list and counts the calls, so a test can tell a dropped packet
    // from a repeated one.
    void setAthleticsTopList(Layer_t* l, Tessarine::NetPacket_AthleticsTopList& packet) override {
        EXPECT_EQ(l, Layer());
        names.clear();
        for (const auto& unit : packet.units) names.push_back(unit.roleName.c_str());
        ++lists;
    }
    void setTopListAwardReceived(Layer_t* l, int index) override {
        EXPECT_EQ(l, Layer());
        received.push_back(index);
    }
    int lists = 0;
    std::vector<std::string> names;
    std::vector<int> received;
};

// 146 fills the main layer's top-list dialog; 147 marks the award taken
// there after the subject took the server's mask.
TEST_F(QMAthleticsApp, TopListAndTakenAwardReachTheMainLayersDialog) {
    TopListHooks hooks;
    // Taken out again however the test ends.
    struct Uninstall {
        // Declared after hooks and so destroyed before it: the application lets go of the pointer
        // while the object still exists, also when an assertion ends the test early.
        ~Uninstall() { Tessarine::AppDelegate::setSceneHooks(nullptr); }
    } uninstall;
    Tessarine::NetPacket_AthleticsTopList top(146);
    for (unsigned int i = 0; i < Tessarine::NetPacket_AthleticsTopList::c_RowCount; ++i)
        top.units[i].roleName = ("p" + std::to_string(i)).c_str();
    const Bytes list = Frame(top);

    // No main game layer yet: nothing to show them on.
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    // The hooks are installed but no main layer has been entered, so neither call may arrive. The
    // mask is stored all the same, since it belongs to the subject.
    Receive(list);
    Receive(test_support::IntIntPacketFrame(147, 1, 0x2));
    EXPECT_EQ(0, hooks.lists);
    EXPECT_TRUE(hooks.received.empty());
    EXPECT_EQ(0x2u, subject->awardFlags);

    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    // Drops whatever entering the layer sent, so the last check of the test sees just what the
    // answers caused.
    TakeFrames();
    Receive(list);
    EXPECT_EQ(1, hooks.lists);
    ASSERT_EQ(9u, hooks.names.size());
    EXPECT_EQ("p0", hooks.names[0]);
    EXPECT_EQ("p8", hooks.names[8]);

    Receive(test_support::IntIntPacketFrame(147, 3, 0x9));
    EXPECT_EQ(0x9u, subject->awardFlags);
    EXPECT_EQ(std::vector<int>{3}, hooks.received);

    // A list cut short is dropped whole.
    Bytes cut(list.begin(), list.end() - 1);
    // Bytes 2 and 3 hold the frame length, low byte first. They are corrected after the cut so
    // that the frame passes as complete and the missing byte is noticed while the packet's fields
    // are read.
    cut[2] = static_cast<unsigned char>(cut.size() & 0xFF);
    cut[3] = static_cast<unsigned char>(cut.size() >> 8);
    Receive(cut);
    EXPECT_EQ(1, hooks.lists);

    // Without a lead hero the mask has no home, yet the row is still marked.
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    // The dialog's mark comes from the packet's index and needs no hero. The old subject keeps 0x9
    // because it can no longer be found.
    Receive(test_support::IntIntPacketFrame(147, 0, 0x1));
    EXPECT_EQ((std::vector<int>{3, 0}), hooks.received);
    EXPECT_EQ(0x9u, subject->awardFlags);
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";
}

// The arena opens at hero level 20. The factory makes the subject by name without asking for a
// level; the limit shows when a hero finishes loading, so 19 and 20 are tested on both sides of
// it.
TEST_F(QMAthleticsApp, MadeByNameFromLevel20) {
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMAthleticsSubject>(QMSubjectFactory::CreateSubject("Athletics")));
    for (int level : {19, 20}) {
        stl::shared_ptr<QMHeroUnit> h = subject_test_support::MakeHero(level);
        ASSERT_TRUE(h->FinishLoad());
        EXPECT_EQ(static_cast<bool>(h->QuerySubject<QMAthleticsSubject>("Athletics")), level >= 20) << level;
    }
}

}  // namespace qmathleticssubject_test

// The two draws: the price and VIP-limit tests of a draw with their toasts
// and boxes, the requests and operation logs, the points exchange, the pages.

#include "subject/QMLotteryDrawSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "cocos2d/CCTime.h"
#include "subject/ClockSeconds.h"
#include "subject/SubjectPages.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"

namespace qmlotterydrawsubject_test {

using capturing_app_support::Bytes;
using reward_subjects_test_support::Guid;
using reward_subjects_test_support::NullFrame;
using reward_subjects_test_support::OperateLogFrame;
using reward_subjects_test_support::RecordsSwap;
using Tessarine::ItemAttribute;
using Tessarine::QMLotteryDrawSubject;
using Tessarine::QMShootSunSubject;
using Tessarine::RedeemItemAttribute;
using Tessarine::theAtt;
using Tessarine::VipCapability;

// The level serves as an index into the VIP rows, counted from 0: level 2 is the third row, which
// allows 10 draws.
const int kVipLevel = 2;

// The price lists and VIP rows taken away for a test and given back.
class GlobalsSwap {
public:
    // The copies are made in the initializer list, before the body turns the loaded flag on, so
    // the old flag is the one that is kept. The lists themselves are left as they are for the
    // fixture to fill.
    GlobalsSwap()
        : normal(theAtt.normalLotteryDrawCost),
          luxury(theAtt.luxuryLotteryDrawCost),
          vip(theAtt.vipCapabilities),
          loaded(theAtt.globalDatabaseLoaded.load()) {
        theAtt.globalDatabaseLoaded.store(true);
    }
    // Giving the tables back in the destructor means that they return however the test ended, as
    // soon as the owner lets the object go.
    ~GlobalsSwap() {
        theAtt.normalLotteryDrawCost = normal;
        theAtt.luxuryLotteryDrawCost = luxury;
        theAtt.vipCapabilities = vip;
        theAtt.globalDatabaseLoaded.store(loaded);
    }

private:
    std::vector<int> normal;
    std::vector<int> luxury;
    std::vector<VipCapability> vip;
    bool loaded;
};

// Only the draw limit differs between the rows; the other fields keep their defaults.
VipCapability VipRow(int draws) {
    VipCapability row;
    row.normalLotteryCount = draws;
    return row;
}

// A hero of VIP level 2 holding both draw subjects. Normal prices: -500
// copper (one), 300 gold (ten); luxury prices: 280 gold, -2520 copper. VIP
// rows allow 1, 5 and 10 draws a day (level 2 and above: 10).
class LotteryFixture : public reward_subjects_test_support::HeroAppFixture {
protected:
    // The swap object has to exist before the first assignment, or it would save the test's prices
    // as the original ones. The sign of a price chooses the currency: -500 is 500 copper, 300 is
    // 300 gold.
    void SetUp() override {
        globals.reset(new GlobalsSwap());
        theAtt.normalLotteryDrawCost = {-500, 300};
        theAtt.luxuryLotteryDrawCost = {280, -2520};
        theAtt.vipCapabilities = {VipRow(1), VipRow(5), VipRow(10)};
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_lottery", 30));
        hero->ModifySingleValue(Tessarine::SVC_Vip, kVipLevel, false, false);
        normal = stl::shared_ptr<QMLotteryDrawSubject>::make();
        luxury = stl::shared_ptr<QMShootSunSubject>::make();
        ASSERT_TRUE(hero->AddSubject(normal));
        ASSERT_TRUE(hero->AddSubject(luxury));
    }
    // The subjects and the hero go first and the global tables last, since resetting the swap
    // object is what restores them.
    void TearDown() override {
        normal.reset();
        luxury.reset();
        HeroAppFixture::TearDown();
        globals.reset();
    }

    // Held by pointer so that SetUp and TearDown decide when the tables are swapped, not the
    // construction of the fixture.
    std::unique_ptr<GlobalsSwap> globals;
    stl::shared_ptr<QMLotteryDrawSubject> normal;
    stl::shared_ptr<QMShootSunSubject> luxury;
};

TEST_F(LotteryFixture, NormalDrawTests) {
    // index 0 is one draw and 1 is ten draws. cd is the number of seconds left until the next free
    // draw, and pay says whether the price is tested at all. A refusal on the limit shows a toast,
    // one on money a box.
    struct Case {
        const char* what;
        unsigned index;
        uint32_t times;
        uint32_t free;
        int64_t cd;
        int copper;
        int gold;
        bool pay;
        bool allowed;
        const char* toast;
        const char* box;
    };
    // The limit counts the draws about to be made: 1 + 10 is above 10 and is refused despite 9999
    // gold, 0 + 10 just fits, and 10 + 1 does not. One draw is free only with Free above 0 and no
    // cooldown; with 60 seconds left it costs 500 copper, so 499 is one short. An index past the
    // two prices is refused without toast or box, however much the hero holds.
    const Case cases[] = {
        {"ten with 1 drawn under a limit of 10", 1, 1, 0, 0, 0, 9999, true, false, "次数已用完", ""},
        {"one with 1 drawn: free", 0, 1, 5, 0, 0, 0, true, true, "", ""},
        {"ten with none drawn", 1, 0, 0, 0, 0, 300, true, true, "", ""},
        {"one on the limit", 0, 10, 5, 0, 0, 0, true, false, "次数已用完", ""},
        {"free needs no cooldown", 0, 0, 5, 60, 500, 0, true, true, "", ""},
        {"cooling down, a coin short", 0, 0, 5, 60, 499, 0, true, false, "", "铜币不足"},
        {"no free draw left pays copper", 0, 0, 0, 0, 500, 0, true, true, "", ""},
        {"a negative cooldown counts as none", 0, 0, 1, -5, 0, 0, true, true, "", ""},
        {"gold short", 1, 0, 5, 0, 0, 299, true, false, "", "元宝不足"},
        {"gold not tested without paying", 1, 0, 5, 0, 0, 0, false, true, "", ""},
        {"past the price list", 2, 0, 5, 0, 99999, 99999, true, false, "", ""},
        {"far past the price list", UINT_MAX, 0, 5, 0, 99999, 99999, true, false, "", ""},
    };
    for (const Case& c : cases) {
        normal->Times = c.times;
        normal->Free = c.free;
        normal->SetCoolDownLeft(c.cd);
        Hold(c.copper, c.gold);
        EXPECT_EQ(c.allowed, normal->TestShoot(c.index, c.pay)) << c.what;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
        EXPECT_EQ(c.box, TakeBox()) << c.what;
        // The test on its own never talks to the server; the request and the log belong to Shoot.
        EXPECT_TRUE(TakeFrames().empty()) << c.what;
    }
}

TEST_F(LotteryFixture, CopperPricesNeverTestGold) {
    struct Case {
        int price;
        int copper;
        bool allowed;
    };
    // The hero holds no gold in these cases, so every allowed draw shows that gold was not asked
    // for. INT_MIN stands for 2147483648 copper, one more than an int can hold, and has to be
    // refused without overflowing when negated. INT_MIN + 1 is exactly INT_MAX and can be paid. A
    // price of 0 counts as copper and costs nothing.
    const Case cases[] = {
        {-500, 500, true},
        {-500, 499, false},
        {0, 0, true},
        {INT_MIN, INT_MAX, false},  // its magnitude is past what anyone holds
        {INT_MIN + 1, INT_MAX, true},
    };
    for (const Case& c : cases) {
        theAtt.luxuryLotteryDrawCost = {c.price};
        Hold(c.copper, 0);
        EXPECT_EQ(c.allowed, luxury->TestShoot(0, true)) << c.price;
        EXPECT_EQ(c.allowed ? "" : "铜币不足", TakeBox()) << c.price;
    }
}

TEST_F(LotteryFixture, EmptyTablesRefuseEveryDraw) {
    // With the most money possible, no refusal below can come from the price.
    Hold(INT_MAX, INT_MAX);
    theAtt.vipCapabilities.clear();
    EXPECT_FALSE(normal->TestShoot(0, true)) << "no VIP row";
    EXPECT_FALSE(normal->Shoot(1));
    // One row is left for a hero of level 2. Ten draws with none made fit its limit of 10, so the
    // draw passes only if that row is used.
    theAtt.vipCapabilities = {VipRow(10)};
    EXPECT_TRUE(normal->TestShoot(1, true)) << "the level is clamped to the last row";
    theAtt.normalLotteryDrawCost.clear();
    theAtt.luxuryLotteryDrawCost.clear();
    EXPECT_FALSE(normal->TestShoot(0, true));
    EXPECT_FALSE(luxury->TestShoot(0, true));
    // The price of 1 copper is back in the list and easily paid, so the loaded flag alone refuses
    // the draw.
    theAtt.globalDatabaseLoaded.store(false);
    theAtt.normalLotteryDrawCost = {-1};
    EXPECT_FALSE(normal->TestShoot(0, true)) << "tables not loaded";
    // Taken once for all the cases: missing tables refuse without telling the player anything.
    EXPECT_EQ("", test_support::TakeToast());
    EXPECT_EQ("", TakeBox());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LotteryFixture, DrawsSendTheRequestAndTheLog) {
    Hold(100000, 100000);
    // Without a free draw, the single normal draw has to pass the copper test too. The sum held
    // covers all four prices.
    normal->Free = 0;
    struct Case {
        bool luxuryDraw;
        unsigned index;
        unsigned short packet;
        int step;
    };
    // The log step numbers the draws across both subjects: 0 and 1 for normal, 2 and 3 for luxury,
    // while the packet carries the index within its own subject. Ten normal draws right after a
    // single one still pass the limit of 10, so Shoot does not raise Times itself.
    const Case cases[] = {
        {false, 0, 351, 0},
        {false, 1, 351, 1},
        {true, 0, 344, 2},
        {true, 1, 344, 3},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.luxuryDraw ? luxury->Shoot(c.index) : normal->Shoot(c.index));
        const std::vector<Bytes> expected = {test_support::IntPacketFrame(c.packet, static_cast<int>(c.index)),
                                             OperateLogFrame(14, c.step, 0)};
        EXPECT_EQ(expected, TakeFrames()) << c.packet << "/" << c.index;
    }
    Hold(0, 0);
    EXPECT_FALSE(luxury->Shoot(0));
    EXPECT_TRUE(TakeFrames().empty()) << "a refused draw sends nothing";
    // The refused draw left a box behind; it is taken here so that it does not stay for a later
    // check.
    TakeBox();

    normal->SynchInfo();
    luxury->SynchInfo();
    EXPECT_EQ((std::vector<Bytes>{NullFrame(352), NullFrame(346)}), TakeFrames());
}

// Offers: 1 (200 points, a known item), 2 (100 points, an unknown item), 31
// (50 points) and 40 (10 points, past the bits).
class RedeemFixture : public LotteryFixture {
protected:
    // Both tables are swapped before the base starts the hero. Only one item gets a record, so an
    // offer can exist while its item does not.
    void SetUp() override {
        offers.reset(new RecordsSwap<RedeemItemAttribute>(theAtt.m_RedeemItemAttribute));
        items.reset(new RecordsSwap<ItemAttribute>(theAtt.m_ItemAttribute));
        items->Add(1, Guid(0x1A000001));
        AddOffer(1, 200, 0x1A000001);
        AddOffer(2, 100, 0x1A0000FF);
        AddOffer(31, 50, 0x1A000001);
        AddOffer(40, 10, 0x1A000001);
        LotteryFixture::SetUp();
    }
    // The reverse order of SetUp: the hero and its subjects are gone before the records they could
    // refer to.
    void TearDown() override {
        LotteryFixture::TearDown();
        items.reset();
        offers.reset();
    }
    // The id gives each offer a guid of its own. The item is named by guid and not checked here,
    // which allows offer 2 to name an item without a record.
    void AddOffer(uint32_t id, int points, uint32_t item) {
        RedeemItemAttribute* offer = offers->Add(id, Guid(0x3E300000 + id));
        offer->Integral = points;
        offer->Item = Guid(item);
    }

    std::unique_ptr<RecordsSwap<RedeemItemAttribute>> offers;
    std::unique_ptr<RecordsSwap<ItemAttribute>> items;
};

TEST_F(RedeemFixture, ExchangeTestsAndRequest) {
    struct Case {
        const char* what;
        unsigned id;
        uint32_t bits;
        uint32_t points;
        const char* toast;
    };
    // Bit n of redeemItem stands for offer n, so 31 is the last offer that can be marked; the
    // shift is done on an unsigned value because 1 << 31 does not fit a signed int. Offer 40
    // exists, has a known item and costs only 10 points, yet it is refused because it has no bit.
    // Exactly 200 points are enough for offer 1, and 199 are not.
    const Case cases[] = {
        {"enough points", 1, 0, 200, ""},
        {"taken already", 1, 1u << 1, 999, "已经领过这个奖品了"},
        {"points short", 1, 0, 199, "积分不足！"},
        {"item unknown", 2, 0, 999, "物品错误！"},
        {"no such offer", 3, 0, 999, "物品错误！"},
        {"the last bit", 31, 0, 50, ""},
        {"taken, bit 31", 31, 1u << 31, 50, "已经领过这个奖品了"},
        {"past the bits, however many points", 40, 0xFFFFFFFFu, 999, "物品错误！"},
        {"far past the bits", UINT_MAX, 0, 999, "物品错误！"},
    };
    for (const Case& c : cases) {
        luxury->redeemItem = c.bits;
        luxury->Shoots = c.points;
        const bool ok = *c.toast == '\0';
        EXPECT_EQ(ok, luxury->RedeemItem(c.id)) << c.what;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (ok) {
            // The log for an exchange has step 4, following the four draws, and carries the offer
            // id as its last value; the draws leave that value at 0.
            const std::vector<Bytes> expected = {test_support::IntPacketFrame(350, static_cast<int>(c.id)),
                                                 OperateLogFrame(14, 4, static_cast<int>(c.id))};
            EXPECT_EQ(expected, frames) << c.what;
        } else {
            EXPECT_TRUE(frames.empty()) << c.what;
        }
    }
    // 32 is the first id without a bit. The answer must come from a range test, since shifting a
    // 32-bit value by 32 is undefined.
    EXPECT_FALSE(luxury->IsRedeemed(32));
}

// ---- the pages ----

TEST(LotteryPages, SecondsLeftBecomeEndTimes) {
    struct Case {
        const char* page;
        int64_t left;  // 0: stays 0
    };
    // 8589934592 is 2 to the power of 33, so a cooldown cut to 32 bits would come out as 0. A
    // cooldown of 0 and a missing one both stay 0 and do not become the present time.
    const Case cases[] = {
        {"<LotteryDraw Free=\"2\" Times=\"3\" CD=\"0\"/>", 0},
        {"<LotteryDraw Free=\"2\" Times=\"3\"/>", 0},
        {"<LotteryDraw Free=\"2\" Times=\"3\" CD=\"600\"/>", 600},
        {"<LotteryDraw Free=\"2\" Times=\"3\" CD=\"8589934592\"/>", 8589934592LL},
    };
    for (const Case& c : cases) {
        QMLotteryDrawSubject subject;
        int64_t before = 0;
        // The real clock runs during this test, so the exact end is not known. Reading it before
        // and after the load gives two bounds: with 600 seconds left, CD must lie between before +
        // 600 and after + 600.
        Tessarine::ClockSeconds(before);
        ASSERT_TRUE(Tessarine::LoadSubjectPage(subject, c.page));
        int64_t after = 0;
        Tessarine::ClockSeconds(after);
        EXPECT_EQ(2u, subject.Free);
        EXPECT_EQ(3u, subject.Times);
        if (c.left == 0) {
            EXPECT_EQ(0, subject.CD) << c.page;
        } else {
            EXPECT_GE(subject.CD, before + c.left) << c.page;
            EXPECT_LE(subject.CD, after + c.left) << c.page;
        }
    }
    QMLotteryDrawSubject huge;
    // Adding the present time to the largest value would overflow, so the sum has to be held at
    // INT64_MAX.
    ASSERT_TRUE(Tessarine::LoadSubjectPage(huge, "<LotteryDraw CD=\"9223372036854775807\"/>"));
    EXPECT_EQ(INT64_MAX, huge.CD) << "stops at the limit";
}

// A written page holds the seconds left, as a read page does, so the end
// time survives writing and reading back.
TEST(LotteryPages, AWrittenCoolDownIsReadBackToTheSameEnd) {
    // Returns to real time in its destructor, so an assertion that leaves the test early cannot
    // leave the clock stepped for others.
    struct SteppedClock {
        SteppedClock() { cocos2d::CCClock::useSteppedTime(); }
        ~SteppedClock() { cocos2d::CCClock::useRealTime(); }
    } clock;
    QMLotteryDrawSubject subject;
    subject.SetCoolDownLeft(600);
    const int64_t end = subject.CD;
    // With the stepped clock the numbers are exact: 600 seconds less 100 leave 500, and CD itself
    // does not move. The page gets 500 and not the end time; reading it at the same moment adds
    // 500 to now and arrives at the old end.
    cocos2d::CCClock::advance(100.0);
    EXPECT_EQ(500, subject.CoolDownLeft());
    kdx_singlebyte::XmlNode written;
    ASSERT_TRUE(subject.SerializeXml(written, 0, 0));
    ASSERT_NE(nullptr, written.FindAttrib("CD"));
    EXPECT_STREQ("500", written.FindAttrib("CD")->c_str());
    QMLotteryDrawSubject again;
    ASSERT_TRUE(again.SerializeXml(written, 1, 0));
    EXPECT_EQ(end, again.CD);
    // The clock now stands exactly at the end, and that already counts as no time left.
    cocos2d::CCClock::advance(500.0);
    EXPECT_EQ(0, again.CoolDownLeft());
}

TEST(LotteryPages, ShootSunReadsTimeButNeverWritesIt) {
    QMShootSunSubject fresh;
    EXPECT_EQ(5u, fresh.Free);
    QMShootSunSubject subject;
    // The values are chosen to show the type of each field: Award keeps its sign, and redeemItem
    // takes all 32 bits, which a signed int could not hold.
    ASSERT_TRUE(Tessarine::LoadSubjectPage(
        subject, "<ShootSun Free=\"1\" Shoots=\"250\" Award=\"-3\" redeemItem=\"4294967295\" FirstDrawLottery=\"1\""
                 " Time=\"0\"/>"));
    EXPECT_EQ(1u, subject.Free);
    EXPECT_EQ(250u, subject.Shoots);
    EXPECT_EQ(-3, subject.Award);
    EXPECT_EQ(0xFFFFFFFFu, subject.redeemItem);
    EXPECT_EQ(1u, subject.FirstDrawLottery);
    EXPECT_EQ(0u, subject.Time);

    // A value other than 0 makes sure that the attribute is missing because Time is not written,
    // and not because it is empty. The copy read from that page keeps its 0.
    subject.Time = 12345;
    kdx_singlebyte::XmlNode written;
    subject.SerializeXml(written, 0, 0);
    EXPECT_EQ(nullptr, written.FindAttrib("Time"));
    QMShootSunSubject again;
    ASSERT_TRUE(again.SerializeXml(written, 1, 0));
    EXPECT_EQ(250u, again.Shoots);
    EXPECT_EQ(0xFFFFFFFFu, again.redeemItem);
    EXPECT_EQ(0u, again.Time);
}

}  // namespace qmlotterydrawsubject_test

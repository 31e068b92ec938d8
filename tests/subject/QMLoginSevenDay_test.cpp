// The seven-day login subject: the day states, the claim with its toasts,
// request and log, the gift waiting for the hero, the day and flags from the
// server (also through the dispatch), the page keys.

#include "subject/QMLoginSevenDay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "subject/ProgressPacketHandlers.h"
#include "subject/QMLoginReward.h"
#include "subject/QMSubjectFactory.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "unit/QMGoods.h"
#include "unit/QMWallet.h"

namespace qmloginsevenday_test {

using capturing_app_support::Bytes;
using reward_subjects_test_support::Guid;
using reward_subjects_test_support::OperateLogFrame;
using reward_subjects_test_support::RecordsSwap;
using Tessarine::ItemAttribute;
using Tessarine::QMLoginSevenDay;

// The recording hooks, also noting the seven-day button being disabled.
class SevenDayHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Joins the list the base class records into, so the order relative to its own calls can be
    // tested. The layer is checked as well, since a call for another layer would otherwise be
    // recorded just the same.
    void hideSevenLogin(Layer_t* l) override {
        EXPECT_EQ(l, Layer());
        calls.push_back("hideSevenLogin()");
    }
};

// 384 as sent: u32 kind, u32 value, little-endian.
Bytes SevenDayFrame(unsigned char kind, unsigned char value) {
    // Kind 0 carries the day, 1 a claim and 2 the claimed bits. Only the low byte of each number
    // is filled, so a claim of day 5 is 1, 0, 0, 0, 5, 0, 0, 0, and values above 255 cannot be
    // built here.
    return capturing_app_support::Frame(384, {kind, 0, 0, 0, value, 0, 0, 0});
}

// Day table: days 0..6 give items 7101, 7102, 7101, 7102, 7101, 7102, 7103
// (7103 has no record). The hero (level 20) has one backpack slot; rule 36
// opens at level 10.
class SevenDaySubject : public reward_subjects_test_support::HeroAppFixture {
protected:
    // The global tables are saved first and filled before the hero starts. The item records are
    // held by a swap object, whose lifetime decides how long the test's records stay in the table.
    void SetUp() override {
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedDays = store.sevenDays;
        savedRules = store.mainBtnOpenRules;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.globalDatabaseLoaded.store(true);
        SetDays({7101, 7102, 7101, 7102, 7101, 7102, 7103});
        // Forty rows make row 36 exist. The others keep their default level, so a test that reads
        // the wrong row gets a different answer.
        store.mainBtnOpenRules.assign(40, Tessarine::MainBtnOpenRuleAtt());
        store.mainBtnOpenRules[36].requireLevel = 10;
        items.reset(new RecordsSwap<ItemAttribute>(store.m_ItemAttribute));
        for (uint32_t id : {7101u, 7102u}) {
            ItemAttribute* item = items->Add(id, Guid(id));
            item->Wallet = Tessarine::Wallet_1;
            // With a stack size of 1 and the single backpack slot made below, one item fills the
            // bag completely. That is what makes the tests for a full bag exact.
            item->MaxStackDurable = 1;
        }
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_sevenday", 20));
        ASSERT_TRUE(Backpack().ResizeSlot(1, Tessarine::WalletSynch_Silent));
        subject = stl::shared_ptr<QMLoginSevenDay>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->loginSevenDay = subject;
    }
    void TearDown() override {
        // The hooks are a member of this fixture and end with it, so the app has to let go of them
        // before that.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        subject.reset();
        HeroAppFixture::TearDown();
        // Goods placed in the backpack were made from these records, so the records are given back
        // only after the base teardown.
        items.reset();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.sevenDays = savedDays;
        store.mainBtnOpenRules = savedRules;
        store.globalDatabaseLoaded.store(savedLoaded);
    }

    // The day column counts from 1 while the subject counts from 0: the item at position 0 gets
    // day 1 in its row and is the gift of the subject's day 0.
    static void SetDays(const std::vector<int>& itemIds) {
        std::vector<Tessarine::SevenDay>& rows = Tessarine::theAtt.sevenDays;
        rows.clear();
        for (size_t i = 0; i < itemIds.size(); ++i) {
            Tessarine::SevenDay row;
            row.day = static_cast<int>(i) + 1;
            row.value = itemIds[i];
            rows.push_back(row);
        }
    }
    Tessarine::QMWallet& Backpack() { return *hero->wallets[Tessarine::Wallet_1]; }
    // Takes up slot 0, the only slot. The item itself must have a record, which is why 7102 is
    // used and not 7103.
    void FillBackpack() {
        ItemAttribute* item = Tessarine::theAtt.m_ItemAttribute.FindAttribute(7102);
        ASSERT_TRUE(Backpack().PlaceItem(0, Tessarine::QMGoods::make(item), Tessarine::WalletSynch_Silent));
    }
    // Gives the subject a main layer whose calls are recorded. Entering causes frames and calls of
    // its own, so both lists are emptied at the end and a test sees only what it triggers itself.
    void EnterTown() {
        Tessarine::RegisterProgressPacketHandlers();
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }

    std::unique_ptr<RecordsSwap<ItemAttribute>> items;
    std::vector<Tessarine::SevenDay> savedDays;
    std::vector<Tessarine::MainBtnOpenRuleAtt> savedRules;
    bool savedLoaded = false;
    SevenDayHooks hooks;
    stl::shared_ptr<QMLoginSevenDay> subject;
};

TEST_F(SevenDaySubject, EachDayHasItsState) {
    struct Case {
        uint32_t current;
        uint8_t claimed;
        uint32_t day;
        int state;
    };
    // Bit n of m_GetFlg stands for day n, so 0x02 is day 1 and 0x08 is day 3. The bit is tested
    // before the date: day 3 counts as taken although the current day is 1. Day 8 has no bit left
    // in the byte, so even 0xFF leaves it to the comparison with the current day.
    const Case cases[] = {
        {1, 0, 3, QMLoginSevenDay::c_StateLater},
        {1, 0, 0, QMLoginSevenDay::c_StatePast},
        {1, 0, 1, QMLoginSevenDay::c_StateToday},
        {1, 0x02, 1, QMLoginSevenDay::c_StateTaken},
        {1, 0x01, 0, QMLoginSevenDay::c_StateTaken},
        {1, 0x08, 3, QMLoginSevenDay::c_StateTaken},
        // The bits hold eight days; later days are never taken.
        {3, 0xFF, 9, QMLoginSevenDay::c_StateLater},
        {12, 0xFF, 8, QMLoginSevenDay::c_StatePast},
    };
    for (const Case& c : cases) {
        subject->m_CurDay = c.current;
        subject->m_GetFlg = c.claimed;
        EXPECT_EQ(c.state, subject->isGetFlag(c.day)) << c.current << "/" << int(c.claimed) << "/" << c.day;
    }
}

TEST_F(SevenDaySubject, AClaimIsSentOnlyForTodaysUntakenGiftThatFits) {
    struct Case {
        const char* what;
        uint32_t current;
        uint8_t claimed;
        bool full;
        uint32_t day;
        const char* toast;  // "" when sent
    };
    // The refusals have a fixed order: taken, past or later, then the bag. An item without a
    // record cannot be placed and gives the toast of a full bag: day 6 leads to 7103, and so does
    // day 7 through the last row. In the case that is sent, 0x03 marks days 0 and 1 and leaves bit
    // 2 clear for today.
    const Case cases[] = {
        {"taken wins over past", 2, 0x01, false, 0, "你已经领取过奖励"},
        {"taken today", 2, 0x04, false, 2, "你已经领取过奖励"},
        {"past", 2, 0, false, 1, "此奖励已经过期"},
        {"later", 2, 0, false, 3, "此奖励还不到时候领取"},
        {"later wins over a full bag", 2, 0, true, 4, "此奖励还不到时候领取"},
        {"today, full bag", 2, 0, true, 2, "背包空间不足"},
        {"today's item has no record", 6, 0, false, 6, "背包空间不足"},
        {"today", 2, 0x03, false, 2, ""},
        {"beyond the table: its last row", 7, 0, false, 7, "背包空间不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bag is emptied each time because the item from an earlier full case would still hold
        // the only slot.
        Backpack().DelAllItem(Tessarine::WalletSynch_Silent);
        if (c.full) ASSERT_NO_FATAL_FAILURE(FillBackpack());
        subject->m_CurDay = c.current;
        subject->m_GetFlg = c.claimed;
        const bool sent = *c.toast == '\0';
        EXPECT_EQ(sent, subject->getReward(c.day));
        EXPECT_EQ(c.toast, test_support::TakeToast());
        const std::vector<Bytes> frames = TakeFrames();
        if (sent) {
            // The order is part of the expectation: the claim goes out first and its operation log
            // second. A refused claim writes no log either.
            EXPECT_EQ((std::vector<Bytes>{SevenDayFrame(1, static_cast<unsigned char>(c.day)),
                                          OperateLogFrame(13, 0, 0)}),
                      frames);
        } else {
            EXPECT_TRUE(frames.empty());
        }
        EXPECT_EQ(c.claimed, subject->m_GetFlg) << "the server sets the bit";
    }
}

TEST_F(SevenDaySubject, BeyondTheTableTheLastRowsItemIsClaimed) {
    // Day 5 is past the two rows, so the last one, 7102, supplies the item for the bag test. The
    // frame still carries 5: the clamp applies to the table lookup and not to the day that is
    // sent.
    SetDays({7101, 7102});
    subject->m_CurDay = 5;
    EXPECT_TRUE(subject->getReward(5));
    EXPECT_EQ((std::vector<Bytes>{SevenDayFrame(1, 5), OperateLogFrame(13, 0, 0)}), TakeFrames());
    // The last row's item (7102) takes the one slot: nothing more fits.
    ASSERT_NO_FATAL_FAILURE(FillBackpack());
    // The claim above did not set the bit, so the second one is not stopped as taken and gets as
    // far as the bag.
    EXPECT_FALSE(subject->getReward(5));
    EXPECT_EQ("背包空间不足", test_support::TakeToast());
}

TEST_F(SevenDaySubject, WithoutADayTableOrAHeroNothingIsClaimedOrShown) {
    Tessarine::theAtt.sevenDays.clear();
    EXPECT_FALSE(subject->getReward(0));
    // The row is put back while the flag says not loaded, so the flag alone causes the refusal.
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    SetDays({7101});
    EXPECT_FALSE(subject->getReward(0)) << "tables not loaded";
    Tessarine::theAtt.globalDatabaseLoaded.store(true);
    // The table is loaded and has its row again here; what this subject lacks is a hero.
    stl::shared_ptr<QMLoginSevenDay> loose = stl::shared_ptr<QMLoginSevenDay>::make();
    EXPECT_FALSE(loose->getReward(0));
    // Checked once for all the refusals above: none of them shows a toast or sends a frame, unlike
    // the refusals with a reason for the player.
    EXPECT_EQ("", test_support::TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SevenDaySubject, TheGiftWaitsForTheOpenLevelTodayAndAnUntakenBit) {
    struct Case {
        const char* what;
        int level;
        size_t rules;  // rows of the function-open table; the last opens at 10
        uint32_t current;
        uint8_t claimed;
        bool waiting;
        bool running;
    };
    // waiting needs the level, a running event and a clear bit for today; running looks at the day
    // alone. On day 6, 0x3F covers days 0 to 5 and leaves the gift waiting, while 0x40 is bit 6
    // itself. With 20 rows, row 36 falls back to the last row, so level 9 fails and level 10
    // passes; with no rows nothing waits.
    const Case cases[] = {
        {"open, day 0", 10, 40, 0, 0, true, true},
        {"below the open level", 9, 40, 0, 0, false, true},
        {"day 6, others taken", 20, 40, 6, 0x3F, true, true},
        {"day 6 taken", 20, 40, 6, 0x40, false, true},
        {"day 7: over", 20, 40, 7, 0, false, false},
        {"rule row beyond the table: the last one", 9, 20, 0, 0, false, true},
        {"rule row beyond the table, level reached", 10, 20, 0, 0, true, true},
        {"no rules", 20, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tessarine::MainBtnOpenRuleAtt>& rules = Tessarine::theAtt.mainBtnOpenRules;
        rules.assign(c.rules, Tessarine::MainBtnOpenRuleAtt());
        // Both the last row and row 36 get level 10: the first serves the short table, the second
        // the full one.
        if (c.rules) rules.back().requireLevel = 10;
        if (c.rules > 36) rules[36].requireLevel = 10;
        hero->attribute->Level = c.level;
        subject->m_CurDay = c.current;
        subject->m_GetFlg = c.claimed;
        EXPECT_EQ(c.waiting, subject->isGetReward());
        EXPECT_EQ(c.running, subject->isStartActivity());
    }
    stl::shared_ptr<QMLoginSevenDay> loose = stl::shared_ptr<QMLoginSevenDay>::make();
    EXPECT_FALSE(loose->isGetReward()) << "no hero";
}

TEST_F(SevenDaySubject, ADayAtOrPastTheTableDisablesTheMainButton) {
    // No town has been entered yet, so there is no layer to call. The day has to be stored all the
    // same.
    subject->synDay(9);
    EXPECT_EQ(9u, subject->m_CurDay) << "without the main layer only the day changes";
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    struct Case {
        uint32_t day;
        const char* calls;
    };
    // The table has seven rows, so 6 is the last valid day and 7 the first past it. The call is
    // repeated for 200 after 7: the button is disabled on each such day, not just once.
    const Case cases[] = {{0, ""}, {6, ""}, {7, "hideSevenLogin()"}, {200, "hideSevenLogin()"}};
    for (const Case& c : cases) {
        subject->synDay(c.day);
        EXPECT_EQ(c.day, subject->m_CurDay);
        EXPECT_EQ(c.calls, hooks.Take()) << c.day;
    }
    // 0x1FF has nine bits set; the ninth does not fit into the byte and is dropped.
    subject->synGetFlg(0x1FF);
    EXPECT_EQ(0xFF, subject->m_GetFlg) << "eight bits kept";
}

TEST_F(SevenDaySubject, RepliesSetTheDayAndFlagsThenRefreshTheDialog) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    struct Case {
        const char* what;
        Bytes frame;
        uint32_t day;
        uint8_t claimed;
        const char* calls;
    };
    // The cases build on one another and must stay in this order: the 3 from the first reply is
    // still expected in the following ones, and the flags 5 (days 0 and 2) stay until the end.
    // Each reply refreshes the dialog, even one that changes nothing. For day 7 the button is
    // disabled before the refresh.
    const Case cases[] = {
        {"day", SevenDayFrame(0, 3), 3, 0, "updateLoginSevenDay()"},
        {"flags", SevenDayFrame(2, 5), 3, 5, "updateLoginSevenDay()"},
        {"a claim's kind changes nothing", SevenDayFrame(1, 6), 3, 5, "updateLoginSevenDay()"},
        {"unknown kind", SevenDayFrame(9, 6), 3, 5, "updateLoginSevenDay()"},
        {"day past the table", SevenDayFrame(0, 7), 7, 5, "hideSevenLogin(); updateLoginSevenDay()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.frame);
        EXPECT_EQ(c.day, subject->m_CurDay);
        EXPECT_EQ(c.claimed, subject->m_GetFlg);
        EXPECT_EQ(c.calls, hooks.Take());
    }
    // The replies are only taken in; none is answered with a request.
    EXPECT_TRUE(TakeFrames().empty());
    for (unsigned short id : {134, 239, 320, 321, 366, 384, 386}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
}

TEST_F(SevenDaySubject, ThePageKeepsDayFlagsAndTime) {
    kdx_singlebyte::XmlParse doc;
    // The time is far above what 32 bits hold, so a narrower field or conversion on the way would
    // change it.
    ASSERT_NE(nullptr, doc.Parse("<LoginSevenSubject m_GetFlg=\"5\" m_CurDay=\"3\" m_LastTime=\"1700000000123\"/>",
                                 static_cast<unsigned long>(-1)));
    ASSERT_TRUE(subject->SerializeXml(doc, 1, 0));
    EXPECT_EQ(5, subject->m_GetFlg);
    EXPECT_EQ(3u, subject->m_CurDay);
    EXPECT_EQ(1700000000123LL, subject->m_LastTime);

    // Writing goes into an empty document and reading into a new subject, so no value can be left
    // over from the first page.
    kdx_singlebyte::XmlParse saved;
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0));
    stl::shared_ptr<QMLoginSevenDay> copy = stl::shared_ptr<QMLoginSevenDay>::make();
    ASSERT_TRUE(copy->SerializeXml(saved, 1, 0));
    EXPECT_EQ(5, copy->m_GetFlg);
    EXPECT_EQ(3u, copy->m_CurDay);
    EXPECT_EQ(1700000000123LL, copy->m_LastTime);
}

// Works without the app fixture. The factory registry is shared, so it is cleared before use, to
// start from a known state, and again at the end.
TEST(LoginRewardKinds, TheFactoryMakesBothKindsAndTheHeroPointsAtThem) {
    Tessarine::QMSubjectFactory::ClearAllFactory();
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    for (const char* name : {"LoginSevenSubject", "RewardSubject"}) {
        stl::shared_ptr<Tessarine::QMSubject> made = Tessarine::QMSubjectFactory::CreateSubject(name);
        ASSERT_TRUE(made) << name;
        EXPECT_STREQ(name, made->get_SubjectName());
        EXPECT_EQ(0, made->get_Version());
    }
    // No pointer is set by hand here, unlike in the fixtures: after FinishLoad both members must
    // point at the very subjects that are found by name. Comparing addresses, and not contents,
    // rules out a second instance.
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = subject_test_support::MakeHero(1);
    EXPECT_TRUE(hero->FinishLoad());
    ASSERT_TRUE(hero->loginSevenDay);
    ASSERT_TRUE(hero->loginReward);
    EXPECT_EQ(hero->FindSubject("LoginSevenSubject").get(), static_cast<Tessarine::QMSubject*>(hero->loginSevenDay.get()));
    EXPECT_EQ(hero->FindSubject("RewardSubject").get(), static_cast<Tessarine::QMSubject*>(hero->loginReward.get()));
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

}  // namespace qmloginsevenday_test

// The fixed periods' status (323) and the taken periods (324) through the
// receive entry: what the fixed-time subject keeps, and the main buttons 28
// and 39 the status lights or darkens, with the world boss, the thief event
// and the award goods deciding between periods.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "unit/QMHeroUnit.h"
#include "unit/TopListPacketHandlers.h"

namespace fixtimepackethandlers_test {

using Tessarine::QMFixTimeActivitySubject;
using Tessarine::QMGlobalBossSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMRandSceneNpcActivitySubject;

// Compared with the text Take() returns, so the order counts as well: button 28 first, then 39.
const char* const kGlowOn = "setMainBtnEffect(28,1); setMainBtnEffect(39,1)";
const char* const kGlowOff = "setMainBtnEffect(28,0); setMainBtnEffect(39,0)";

// The recording hooks, also noting the stamina screen's call.
class StaminaHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Adds to the same list as the recorded button calls, so one Take() shows them all in the
    // order they came.
    void synFixTimeRewardFlg(Layer_t* l, int flags) override {
        EXPECT_EQ(Layer(), l);
        calls.push_back("synFixTimeRewardFlg(" + std::to_string(flags) + ")");
    }
};

class FixTimePackets : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // Puts the three subjects the status rule reads on one lead hero. The gift list starts empty,
    // so no award goods wait unless a test asks for them through PendingAwardGoods.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("unit_fixtime_packets"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterTopListPacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
        fixTime = stl::shared_ptr<QMFixTimeActivitySubject>::make();
        thief = stl::shared_ptr<QMRandSceneNpcActivitySubject>::make();
        boss = stl::shared_ptr<QMGlobalBossSubject>::make();
        ASSERT_TRUE(hero->AddSubject(fixTime));
        ASSERT_TRUE(hero->AddSubject(thief));
        ASSERT_TRUE(hero->AddSubject(boss));
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        // The attribute store is global, so its gift list and loaded flag are saved here and put
        // back in TearDown; otherwise later tests would run with an emptied gift list.
        savedGifts = store.totalLoginGifts;
        savedLoaded = store.globalDatabaseLoaded.load();
        store.totalLoginGifts.clear();
        store.globalDatabaseLoaded.store(true);
    }
    void TearDown() override {
        // Wider than the two ids sent by these tests, and it has to keep up with what the
        // registration call in SetUp installs.
        for (unsigned short id : {148, 130, 132, 133, 204, 205, 206, 207, 208, 209, 210, 211, 212, 157, 388, 323, 324})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // The application may be missing when its start failed, as TearDown still runs then.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        fixTime.reset();
        thief.reset();
        boss.reset();
        ReleaseApp();
        Stop();
        Tessarine::theAtt.totalLoginGifts = savedGifts;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
    }

    // Entering town causes traffic and hook calls of its own. Both are dropped, so the next Take()
    // holds nothing but the effect of the packet under test.
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }
    // A login gift for day 0, not yet taken: award goods are pending.
    void PendingAwardGoods(bool pending) {
        Tessarine::theAtt.totalLoginGifts.clear();
        // One default entry is enough to count as pending; the clear before it makes repeated
        // calls independent of each other.
        if (pending) Tessarine::theAtt.totalLoginGifts.resize(1);
    }
    // The first number goes to StartStamina, the second to the period.
    void Status(int open, int period) { Receive(test_support::IntIntPacketFrame(323, open, period)); }

    StaminaHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMFixTimeActivitySubject> fixTime;
    stl::shared_ptr<QMRandSceneNpcActivitySubject> thief;
    stl::shared_ptr<QMGlobalBossSubject> boss;
    std::vector<Tessarine::TotalLoginGiftAtt> savedGifts;
    bool savedLoaded = false;
};

// Periods 1 and 4 light the buttons while their stamina is untaken.
TEST_F(FixTimePackets, OpenPeriodsGlowWhileTheirStaminaIsUntaken) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    struct Case {
        int period;
        int taken;
        const char* calls;
    };
    // Period 1 looks at bit 0 of the taken set and period 4 at bit 1. So 0x6 (bits 1 and 2) leaves
    // period 1 glowing, and 0x5 (bits 0 and 2) leaves period 4 glowing.
    const Case cases[] = {
        {1, 0, kGlowOn},
        {1, 0x1, kGlowOff},
        {1, 0x6, kGlowOn},  // only bit 0 counts for period 1
        {4, 0, kGlowOn},
        {4, 0x2, kGlowOff},
        {4, 0x5, kGlowOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + " taken " + std::to_string(c.taken));
        // Set before the packet goes in, because the handler decides from the flags it finds when
        // the status arrives.
        fixTime->SetRewardFlg(c.taken);
        Status(1, c.period);
        EXPECT_EQ(1, fixTime->StartStamina);
        EXPECT_EQ(c.period, fixTime->period);
        EXPECT_EQ(c.calls, hooks.Take());
    }
    EXPECT_TRUE(TakeFrames().empty()) << "the status is not answered";
}

// Other periods darken the buttons only when the world boss is over, the
// thief event does not run and no award goods wait.
TEST_F(FixTimePackets, OtherPeriodsDarkenOnlyWhenNoOtherEventWantsThePlayer) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    struct Case {
        const char* what;
        int period;
        int bossStatus;
        int thiefState;
        bool awardGoods;
        const char* calls;
    };
    // Boss status 2, 3 and 4 count as over, 0 and 1 do not. Thief states 1 and 4 count as running,
    // 0 and 2 do not. A single objection gives an empty call list: the buttons are left as they
    // are, not lit.
    const Case cases[] = {
        {"period 7, all over", 7, 2, 0, false, kGlowOff},
        {"period 7 with its bit taken: same rule", 7, 3, 0, false, kGlowOff},
        {"boss status 4 counts as over", 7, 4, 0, false, kGlowOff},
        {"boss preparing", 7, 0, 0, false, ""},
        {"boss running", 7, 1, 0, false, ""},
        {"thief running", 7, 2, 1, false, ""},
        {"thief running (4)", 7, 2, 4, false, ""},
        {"thief in another state", 0, 3, 2, false, kGlowOff},
        {"award goods pending", 7, 2, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same taken set in every row, so the outcome differs only through the boss, the thief
        // and the goods.
        fixTime->SetRewardFlg(0x4);
        boss->status = c.bossStatus;
        thief->state = c.thiefState;
        PendingAwardGoods(c.awardGoods);
        Status(0, c.period);
        EXPECT_EQ(0, fixTime->StartStamina);
        EXPECT_EQ(c.period, fixTime->period);
        EXPECT_EQ(c.calls, hooks.Take());
    }
}

TEST_F(FixTimePackets, WithoutTheThiefOrBossSubjectOtherPeriodsChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    stl::shared_ptr<QMFixTimeActivitySubject> own = stl::shared_ptr<QMFixTimeActivitySubject>::make();
    ASSERT_TRUE(bare->AddSubject(own));
    // From here the packets act on this hero's own subject; the fixture's fixTime no longer
    // belongs to the lead hero.
    App()->setLeadHero(bare);
    Status(1, 7);
    EXPECT_EQ(7, own->period);
    // A missing boss or thief subject is not taken as "over", so nothing is darkened, yet the
    // period has been stored.
    EXPECT_EQ("", hooks.Take());
    Status(1, 1);
    EXPECT_EQ(kGlowOn, hooks.Take()) << "open periods need only the fixed-time subject";
}

TEST_F(FixTimePackets, WithoutTheMainLayerTheStatusIsStillKept) {
    // No EnterTown before this: the subject is updated independently of whether there is a layer
    // whose buttons could change.
    Status(1, 4);
    EXPECT_EQ(1, fixTime->StartStamina);
    EXPECT_EQ(4, fixTime->period);
    EXPECT_EQ("", hooks.Take());
}

TEST_F(FixTimePackets, WithoutTheSubjectBothAreDropped) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    // A hero with no subjects at all, which leaves the handlers nowhere to store the status and
    // nothing to decide the buttons from.
    App()->setLeadHero(QMHeroUnit::make());
    Status(1, 1);
    Receive(test_support::IntPacketFrame(324, 3));
    EXPECT_EQ("", hooks.Take());
}

// The taken set reaches the stamina screen's hook only in town with the
// subject; the hook stores it (see the screen's tests).
TEST_F(FixTimePackets, TheTakenSetGoesToTheStaminaScreen) {
    // Sent before entering town, because the main layer stays for the rest of the test once it
    // exists.
    Receive(test_support::IntPacketFrame(324, 2));
    EXPECT_EQ("", hooks.Take()) << "no main layer";
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Receive(test_support::IntPacketFrame(324, 5));
    EXPECT_EQ("synFixTimeRewardFlg(5)", hooks.Take());
    // The layer is still there, so the silence that follows is due to the missing hero alone.
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(test_support::IntPacketFrame(324, 5));
    EXPECT_EQ("", hooks.Take()) << "no hero";
}

}  // namespace fixtimepackethandlers_test

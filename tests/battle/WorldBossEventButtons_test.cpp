// The world boss status (214) and the town's event buttons 28 and 39: a
// running boss lights them; any other status darkens them only when neither
// the thief event nor the timed stamina runs and no award goods wait.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "battle/WorldBossPacketHandlers.h"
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

namespace worldbosseventbuttons_test {

using Tessarine::QMFixTimeActivitySubject;
using Tessarine::QMGlobalBossSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMRandSceneNpcActivitySubject;

// The recorded calls are compared as one text, so the order, 28 before 39, and the absence of
// further calls are checked as well.
const char* const kOn = "setMainBtnEffect(28,1); setMainBtnEffect(39,1)";
const char* const kOff = "setMainBtnEffect(28,0); setMainBtnEffect(39,0)";

// Gives the lead hero the three activity subjects whose state the tests change, and records the
// button calls through the main layer hooks.
class WorldBossEventButtons : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("battle_boss_buttons"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene only names the next scene; a turn of the main loop makes it the running
        // one.
        director->mainLoop();
        Tessarine::RegisterWorldBossPacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
        boss = stl::shared_ptr<QMGlobalBossSubject>::make();
        thief = stl::shared_ptr<QMRandSceneNpcActivitySubject>::make();
        fixTime = stl::shared_ptr<QMFixTimeActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(boss));
        ASSERT_TRUE(hero->AddSubject(thief));
        ASSERT_TRUE(hero->AddSubject(fixTime));
        // This store is global to the process, so both values are saved before they are changed
        // and TearDown writes them back.
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedGifts = store.totalLoginGifts;
        savedLoaded = store.globalDatabaseLoaded.load();
        // Waiting award goods keep the buttons lit, so leftovers from elsewhere would alter the
        // result of the darkening rows.
        store.totalLoginGifts.clear();
        store.globalDatabaseLoaded.store(true);
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        // Drops the frames and hook calls that setting up caused, so that a test sees only those
        // of its own packets.
        TakeFrames();
        hooks.Take();
    }
    void TearDown() override {
        // Packet handlers are global and would stay for later tests; a null handler removes the
        // entry.
        for (unsigned short id : {214, 216, 219, 225, 228, 231, 232, 233, 234, 263})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // TearDown also runs when SetUp stopped early, so the app may not be there.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        boss.reset();
        thief.reset();
        fixTime.reset();
        ReleaseApp();
        Stop();
        Tessarine::theAtt.totalLoginGifts = savedGifts;
        Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
    }

    main_layer_hooks_support::RecordingMainLayerHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMGlobalBossSubject> boss;
    stl::shared_ptr<QMRandSceneNpcActivitySubject> thief;
    stl::shared_ptr<QMFixTimeActivitySubject> fixTime;
    std::vector<Tessarine::TotalLoginGiftAtt> savedGifts;
    bool savedLoaded = false;
};

TEST_F(WorldBossEventButtons, TheOtherEventsKeepTheButtonsLit) {
    struct Case {
        const char* what;
        int status;
        int thiefState;
        int stamina;
        bool awardGoods;
        const char* calls;
    };
    // Boss status, thief state and stamina each count as running at 1 and 4. An empty text means
    // no call at all, which leaves the buttons as they were. With status 3 and stamina 1 the boss
    // no longer runs but the stamina does, so nothing is called; with stamina 2 both buttons go
    // dark.
    const Case cases[] = {
        {"running", 1, 0, 0, false, kOn},
        {"running (4)", 4, 0, 0, false, kOn},
        {"running, whatever else", 1, 1, 1, true, kOn},
        {"over, nothing else", 2, 0, 0, false, kOff},
        {"preparing, nothing else", 0, 0, 0, false, kOff},
        {"driven off, nothing else", 3, 2, 0, false, kOff},
        {"thief runs", 2, 1, 0, false, ""},
        {"thief runs (4)", 2, 4, 0, false, ""},
        {"stamina open", 3, 0, 1, false, ""},
        {"stamina state 4", 3, 0, 4, false, ""},
        {"stamina state 2 is not open", 3, 0, 2, false, kOff},
        {"award goods wait", 0, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thief->state = c.thiefState;
        fixTime->StartFixTimeActivity(c.stamina, 1);
        Tessarine::theAtt.totalLoginGifts.clear();
        // One default entry is enough: it matters that goods wait, not what they are.
        if (c.awardGoods) Tessarine::theAtt.totalLoginGifts.resize(1);
        // Sent last, because the buttons are decided from the other activities' state when the
        // status arrives.
        Receive(test_support::IntPacketFrame(214, c.status));
        // Take also empties the record; otherwise the second lighting row would see the calls of
        // the first one too.
        EXPECT_EQ(c.calls, hooks.Take());
    }
}

// A missing subject is not treated as an activity that is over: with status 2 the buttons are left
// alone instead of being darkened.
TEST_F(WorldBossEventButtons, WithoutEitherActivitySubjectTheButtonsStay) {
    for (const char* name : {"RandSceneNpc", "FixTime"}) {
        SCOPED_TRACE(name);
        stl::shared_ptr<QMHeroUnit> other = QMHeroUnit::make();
        ASSERT_TRUE(other->AddSubject(stl::shared_ptr<QMGlobalBossSubject>::make()));
        // The name is that of the subject left out, so each pass has the boss subject and exactly
        // one of the other two.
        if (std::string(name) != "RandSceneNpc")
            ASSERT_TRUE(other->AddSubject(stl::shared_ptr<QMRandSceneNpcActivitySubject>::make()));
        if (std::string(name) != "FixTime")
            ASSERT_TRUE(other->AddSubject(stl::shared_ptr<QMFixTimeActivitySubject>::make()));
        // Replaces the fully equipped hero of the fixture; the handler reads the subjects of the
        // current lead hero.
        App()->setLeadHero(other);
        Receive(test_support::IntPacketFrame(214, 2));
        EXPECT_EQ("", hooks.Take());
        Receive(test_support::IntPacketFrame(214, 1));
        EXPECT_EQ(kOn, hooks.Take()) << "a running boss needs neither";
    }
}

}  // namespace worldbosseventbuttons_test

// The stage and arena result dialogs hosted by the battle HUD: their
// contents from the result packets, the entry animation on the stepped clock
// (stars a quarter second apart, the end 3.1 s after showing) and the hand
// over to the chest dialog, which a world-boss battle skips.

#include "ui/screens/battle/BattleResultLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "net/packets/BattlePackets.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CommonSprite.h"
#include "ui/screens/battle/ResultDialogsFixture.h"
#include "ui/screens/battle/TreasureBoxLayer.h"

namespace battleresultlayer_test {

using Tessarine::CBattleResultLayer;
using Tessarine::CJJCResultLayer;

// Both helpers hand a result packet to the HUD and then call setTreasureBoxLayer, so the chest
// dialog is in place before the animation that ends by showing it. They start nothing: a test
// calls showResultLayer itself and steps the clock with run.
class BattleResultLayerTest : public result_dialogs_fixture::ResultDialogsFixture {
protected:
    // The star count travels in the packet's result and the first-clear mark in resultExtra. The
    // returned layer belongs to the HUD, so a second call refills what the HUD holds and a test
    // must not release it.
    CBattleResultLayer* stageResult(unsigned int stars, unsigned int seconds = 0, unsigned int firstClear = 0) {
        Tessarine::NetPacket_BattleCompleteResult packet(284);
        packet.result = stars;
        packet.duration = seconds;
        packet.resultExtra = firstClear;
        hud->setResultLayer(packet);
        hud->setTreasureBoxLayer();
        return hud->getResultLayer();
    }
    CJJCResultLayer* arenaResult(bool win, unsigned int seconds) {
        Tessarine::NetPacket_JJCBattleCompleteResult packet(288);
        packet.win = win ? 1 : 0;
        packet.duration = seconds;
        hud->setJJCResultLayer(packet);
        hud->setTreasureBoxLayer();
        return hud->getJJCResultLayer();
    }
    // False covers both a HUD without a chest dialog and a dialog that is still hidden; the null
    // check has to come first.
    bool chestsShown() const { return hud->getTreasureBoxLayer() && hud->getTreasureBoxLayer()->isVisible(); }
};

TEST_F(BattleResultLayerTest, TheStageResultShowsTheTimeAsHoursMinutesAndSeconds) {
    struct Case {
        unsigned int seconds;
        const char* shown;
    } const cases[] = {
        {3725, "01 : 02 : 05"}, {0, "00 : 00 : 00"}, {59, "00 : 00 : 59"}, {86399, "23 : 59 : 59"},
        {360000, "100 : 00 : 00"},
    };
    // 3725 s is 1 x 3600 + 2 x 60 + 5. 360000 s is exactly 100 hours, so hours are neither wrapped
    // at 24 nor cut to two digits. One HUD takes the five results in turn, so the text must be
    // rewritten for each.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        CBattleResultLayer* result = stageResult(2, c.seconds);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(c.shown, text(part(result, CBattleResultLayer::kTimeTag)));
    }
    EXPECT_EQ(hud, hud->getResultLayer()->getParent()) << "made once, kept by the HUD";
}

TEST_F(BattleResultLayerTest, TheStageResultKeepsStarsFirstClearAndShowsTheCombo) {
    // The best combo reaches the HUD as a battle event, not in the packet, so it has to be sent
    // before the result is filled.
    hud->onBattleChanged(Tessarine::BattleEvent_BestCombo, 37);
    CBattleResultLayer* result = stageResult(4, 10, 1);
    ASSERT_NE(nullptr, result);
    EXPECT_FALSE(result->isVisible()) << "hidden until the HUD shows it";
    EXPECT_EQ(4u, result->getStarCount());
    EXPECT_EQ(1u, result->getFirstClear());
    EXPECT_EQ("37", text(part(result, CBattleResultLayer::kComboTag)));
    // Five slots with their effects must exist although four stars were earned; the slots are
    // parts of the layout, not made per star.
    for (int i = 0; i < CBattleResultLayer::kStarCount; ++i) {
        EXPECT_NE(nullptr, result->getStar(i)) << i;
        EXPECT_NE(nullptr, result->getStarEffect(i)) << i;
    }
}

// The stars start 0.9 s after the layer shows (0.2 s wait, 0.3 s drop,
// 0.4 s for the parts) and land 0.25 s apart.
TEST_F(BattleResultLayerTest, ThreeStarsLandAQuarterSecondApartAndTheChestsFollow) {
    CBattleResultLayer* result = stageResult(3);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    ASSERT_TRUE(result->isVisible());
    // 0.15 s is still inside the panel's wait. The next step ends at 0.95 s, between the first
    // star at 0.9 s and the second at 1.15 s, and the later steps keep the same 0.05 s margin past
    // a landing.
    run(0.15f);
    EXPECT_FALSE(shown(part(result, CBattleResultLayer::kPanelTag))) << "the panel waits 0.2 s";
    run(0.8f);  // 0.95 s: the first star
    EXPECT_TRUE(shown(result->getStar(0)));
    EXPECT_FALSE(shown(result->getStar(1)));
    run(0.25f);  // 1.2 s
    EXPECT_TRUE(shown(result->getStar(1)));
    EXPECT_FALSE(shown(result->getStar(2)));
    run(0.25f);  // 1.45 s
    EXPECT_TRUE(shown(result->getStar(2)));
    // 1.75 s after showing, 0.35 s after the third star began, so its landing animation has had
    // time to end at full size. Slots three and four stay hidden for the rest of the run.
    run(0.3f);
    EXPECT_FLOAT_EQ(1.0f, result->getStar(2)->getScale()) << "settled";
    EXPECT_FALSE(shown(result->getStar(3)));
    EXPECT_FALSE(shown(result->getStar(4)));
    EXPECT_FALSE(chestsShown());
    run(1.3f);  // 3.05 s
    EXPECT_FALSE(chestsShown());
    run(0.1f);  // 3.15 s
    EXPECT_TRUE(chestsShown());
    EXPECT_FLOAT_EQ(1.0f, part(result, CBattleResultLayer::kPanelTag)->getScale());
    // The end only starts the fade: the scale reaches 0 a little later, so the check waits until
    // 3.35 s.
    run(0.2f);
    EXPECT_FLOAT_EQ(0.0f, result->getScale()) << "faded away";
}

TEST_F(BattleResultLayerTest, NoStarsStillSweepAndEndAfterTwoSecondsAndAFifth) {
    CBattleResultLayer* result = stageResult(0);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    run(0.95f);
    cocos2d::CCNode* sweep = part(result, CBattleResultLayer::kSweepTag);
    ASSERT_NE(nullptr, sweep);
    // The resting x is noted before the sweep is seen running, to be compared once the pass is
    // over.
    const float home = sweep->getPositionX();
    run(1.3f);  // 1.3 s into the star step: the first sweep runs
    EXPECT_TRUE(shown(sweep));
    for (int i = 0; i < CBattleResultLayer::kStarCount; ++i) EXPECT_FALSE(shown(result->getStar(i))) << i;
    // 2.75 s after showing: the first pass is over, but the end at 0.9 + 2.2 = 3.1 s is still
    // ahead, so the chests must not be up yet.
    run(0.5f);
    EXPECT_FALSE(shown(sweep));
    EXPECT_FLOAT_EQ(home, sweep->getPositionX()) << "back for the next pass";
    EXPECT_FALSE(chestsShown());
    run(0.45f);  // 3.15 s
    EXPECT_TRUE(chestsShown());
}

TEST_F(BattleResultLayerTest, MoreThanFiveStarsShowFive) {
    CBattleResultLayer* result = stageResult(9);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    // The fifth star starts at 0.9 + 4 x 0.25 = 1.9 s, well before the end at 3.1 s. A count of 9
    // must neither index past the fifth slot nor delay anything the test can see.
    run(3.2f);
    for (int i = 0; i < CBattleResultLayer::kStarCount; ++i) EXPECT_TRUE(shown(result->getStar(i))) << i;
}

TEST_F(BattleResultLayerTest, AWorldBossResultLeadsToNoChests) {
    // The kind of battle decides whether the end leads on to the chests, so the field is swapped
    // before the result is made and shown.
    useBattleOf<Tessarine::BattleUnitsManager_WorldBoss>();
    CBattleResultLayer* result = stageResult(3);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    // 3.5 s is past the end and the fade. The scale of 0 proves that the end did run, so the
    // missing chests are a decision and not just a matter of time.
    run(3.5f);
    EXPECT_FALSE(chestsShown());
    EXPECT_FLOAT_EQ(0.0f, result->getScale());
}

TEST_F(BattleResultLayerTest, ShowingTheResultAgainStartsFromTheLayout) {
    CBattleResultLayer* result = stageResult(2);
    ASSERT_NE(nullptr, result);
    cocos2d::CCNode* panel = part(result, CBattleResultLayer::kPanelTag);
    const cocos2d::CCPoint home = panel->getPosition();
    hud->showResultLayer(_GUID());
    // 0.3 s falls inside the drop, which lasts from 0.2 to 0.5 s, so the panel is away from its
    // home when the result is filled again. Without a reset to the layout the second drop would
    // end off its place by that distance.
    run(0.3f);
    stageResult(2);
    hud->showResultLayer(_GUID());
    run(3.2f);
    EXPECT_FLOAT_EQ(home.x, panel->getPositionX());
    EXPECT_FLOAT_EQ(home.y, panel->getPositionY());
}

TEST_F(BattleResultLayerTest, TheResultTakesTouchesAndAnswersNone) {
    CBattleResultLayer* result = stageResult(1);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    for (int event : {cocos2d::kCCTouchEventClick, cocos2d::kCCTouchEventKeyBack}) {
        SCOPED_TRACE(event);
        // The answer is the event's own bit if the layer's touch flags hold it, and 0 otherwise.
        EXPECT_EQ(result->getTouchFlags() & static_cast<unsigned int>(event),
                  result->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), static_cast<unsigned int>(event), nullptr));
    }
    EXPECT_TRUE(result->isVisible()) << "the back key does not close it";
}

TEST_F(BattleResultLayerTest, ABareLayerLogsTheLastMissingNodeAndStillBuilds) {
    CBattleResultLayer* bare = CBattleResultLayer::create();
    ASSERT_NE(nullptr, bare);
    // The layer has no layout and so none of its parts. It is hung under the HUD because cocos2d
    // steps the actions of a node only while it is on the running stage, and the fade below needs
    // that.
    hud->addChild(bare);
    table_test_support::ClearLog();
    EXPECT_TRUE(bare->initAfterCreate());
    EXPECT_TRUE(table_test_support::LogHas("CBattleResultLayer::initAfterCreate faild : cannot find node by tag[20015]"));
    Tessarine::NetPacket_BattleCompleteResult packet(284);
    packet.result = 5;
    // No animation chain leads here, so the callbacks are called by hand. Five stars are asked for
    // while no star node exists; the star step has to pass over the missing nodes and the end must
    // still fade the layer.
    bare->initResult(packet, 3);
    bare->callbackStarAction();
    bare->callbackAnimeEnd();
    run(0.2f);
    EXPECT_FLOAT_EQ(0.0f, bare->getScale());
}

// Both results are built from their layouts without a missing part logged:
// the arena result shares the stage result's star parts.
TEST_F(BattleResultLayerTest, BothLayoutsHoldEveryPartTheResultLooksFor) {
    // The log is emptied once and read after both results, so a part missing from either layout
    // fails the check.
    table_test_support::ClearLog();
    ASSERT_NE(nullptr, stageResult(3));
    ASSERT_NE(nullptr, arenaResult(true, 5));
    EXPECT_FALSE(table_test_support::LogHas("CBattleResultLayer::initAfterCreate faild"));
}

TEST_F(BattleResultLayerTest, TheArenaResultMarksWinOrLoss) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win);
        // The loss follows the win on the same HUD, so it must not show anything left over from
        // the win.
        CJJCResultLayer* result = arenaResult(win, 3725);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(win, shown(part(result, CJJCResultLayer::kWinMarkTag)));
        EXPECT_EQ(!win, shown(part(result, CJJCResultLayer::kLossMarkTag)));
        // The portrait's tint tells the outcome as well: red is 255, the full colour, after a win
        // and 166, darkened, after a loss.
        Tessarine::CommonSprite* portrait =
            dynamic_cast<Tessarine::CommonSprite*>(part(result, CBattleResultLayer::kPortraitTag));
        ASSERT_NE(nullptr, portrait);
        const cocos2d::ccColor3B colour = portrait->getColor();
        EXPECT_EQ(win ? 255 : 166, colour.r);
        EXPECT_EQ(std::string(heroUnit->get_ShowName().c_str()), text(part(result, CJJCResultLayer::kNameTag)));
        EXPECT_EQ("01 : 02 : 05", text(part(result, CBattleResultLayer::kTimeTag)));
    }
}

// The arena panel falls 1000, springs back 200, waits 0.2 s; the end comes
// 2.2 s later: 3.0 s after showing. Even a world-boss kind leads to chests.
TEST_F(BattleResultLayerTest, TheArenaResultAlwaysLeadsToTheChests) {
    useBattleOf<Tessarine::BattleUnitsManager_WorldBoss>();
    CJJCResultLayer* result = arenaResult(false, 5);
    ASSERT_NE(nullptr, result);
    hud->showResultLayer(_GUID());
    // 2.95 s is just short of the end at 3.0 s; the 0.1 s step further down crosses it.
    run(2.95f);
    EXPECT_FALSE(chestsShown());
    cocos2d::CCNode* swing = part(result, CJJCResultLayer::kSwingPartTag);
    ASSERT_NE(nullptr, swing);
    // The part starts at 50 degrees and turns by -20 and then +20, so a full swing brings it back
    // to where it began.
    EXPECT_FLOAT_EQ(50.0f, swing->getRotation()) << "50 - 20 + 20";
    run(0.1f);
    EXPECT_TRUE(chestsShown());
}

}  // namespace battleresultlayer_test

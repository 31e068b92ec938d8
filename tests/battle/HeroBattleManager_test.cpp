// The hero's own controller on the running field: joystick moves, the combo
// counter, the XP skill, potions, death as a ghost, paid revival, the walk
// through an open door, the attack pause, the tower's buff bonus and the
// stage's award chests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeroBattleTestSupport.h"
#include "battle/BattleManager.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BuffAttribute.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "subject/QMTimePrisionSubject.h"
#include "support/GameTestSupport.h"
#include "tables/GlobalTables.h"
#include "tables/ItemSetAttribute.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace hero_battle_manager_test {

using cocos2d::CCPoint;
using Tessarine::BattleEvent;
using Tessarine::HeroBattleManager;
using Tessarine::HeroBattleManager_Normal;
using Tessarine::QMHeroUnit;

// Drives the hero's controller directly on a field stepped by hand and checks the outcome through
// the state left on hero and controller, the frames queued for the server, and the logged events,
// stage calls, toasts and boxes. Tests put the hero on the field with AddStageHero, act, advance
// time, then drain a log with a Take helper so that the next check sees only what came after. The
// server's side is played by calls such as OnRevive, OnChestAward or CastXPSkill with its second
// argument true. The chest tests build on the same fixture and add a stage level with prices,
// allowances and a table of item sets.
typedef std::vector<unsigned char> Bytes;

// The XP skill is learned through the page's second list.
const char* const kPage = "<Skill Active=\"801;802;803\" Passive=\"850\" c0=\"801\" XP=\"850\"/>";

// A free function, so that AddStageHero can hand its address to AddFightingHero as the factory for
// the controller; it returns the base type that the factory signature asks for.
stl::shared_ptr<Tessarine::BattleManager> MakeNormal(QMHeroUnit* hero) {
    return HeroBattleManager_Normal::make(hero);
}

// Adds a log of controller events and helpers for frames and message boxes to the shared hero
// fixture.
class HeroBattleManagerTest : public hero_battle_test_support::HeroBattleFixture {
protected:
    // Adds the hero with a normal stage controller and starts the event log. The window is passed
    // on to AddFightingHero; the combo tests give 2 and read it back with GetComboWindow.
    stl::shared_ptr<QMHeroUnit> AddStageHero(float x = 100.0f, const std::string& page = kPage, int window = -1) {
        stl::shared_ptr<QMHeroUnit> hero = AddFightingHero(x, &MakeNormal, page, window);
        // Each event is logged as "event:value", so "0:5" is event 0 with value 5. The
        // subscription comes after the hero is added, so whatever the setup raised is not in the
        // log.
        controller->event += KDX::Delegate<void(BattleEvent, int)>(
            [this](BattleEvent e, int v) { events.push_back(std::to_string(e) + ":" + std::to_string(v)); });
        // Drops the frames sent while the hero was being added; otherwise the tests that expect no
        // frames, or an exact number, would count them too.
        TakeFrames();
        return hero;
    }
    // Returns the events logged since the last call and leaves the log empty.
    std::vector<std::string> TakeEvents() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    // Builds the bytes a two-number packet should have on the wire. CountFrames compares with
    // them, so a wrong id or a wrong number in either place shows up as a count of 0.
    static Bytes IntIntFrame(unsigned short id, int a, int b) {
        Tessarine::NetPacket_IntInt packet(id);
        packet.n1 = a;
        packet.n2 = b;
        return test_support::PacketFrame(packet);
    }
    // Finds a box by its tag on the running scene, so a box left over from an earlier check would
    // count as well; call CloseBoxes between checks.
    bool BoxShown() const { return runningScene->getChildByTag(Tessarine::MessageLayer::kBoxTag) != nullptr; }
    void CloseBoxes() {
        // Several boxes may carry the same tag and the lookup gives one at a time, hence the loop
        // until none is found.
        while (cocos2d::CCNode* box = runningScene->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            runningScene->removeChild(box, true);
    }

    // Filled by the delegate set in AddStageHero and emptied by TakeEvents.
    std::vector<std::string> events;
};

// ---------------------------------------------------------------------------
// Joystick

TEST_F(HeroBattleManagerTest, JoystickMovesByHandAndTheSameAngleDoesNotRestartARun) {
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    EXPECT_FALSE(controller->IsAutoFight()) << "the hero starts under the player's hand";

    // The second argument says whether auto fight is to be kept; false is the plain joystick move.
    ASSERT_TRUE(controller->HeroMove(0.5f, false));
    EXPECT_EQ(Tessarine::BAS_Running, controller->GetActionState());
    EXPECT_TRUE(hero->moving);
    EXPECT_FALSE(hero->battleMove.IsAutoMove());
    EXPECT_FLOAT_EQ(0.5f, hero->battleMove.GetMoveAngle());
    // The new angle differs from the running one by 0.00001, so the call returns false and the run
    // goes on as it was. The next call differs by 0.5 and is taken.
    EXPECT_FALSE(controller->HeroMove(0.50001f, false)) << "within 0.0001 of the running angle";
    EXPECT_TRUE(controller->HeroMove(1.0f, false));
    EXPECT_FLOAT_EQ(1.0f, controller->GetMoveAngle());

    // Remembered after the turn to 1.0, so the difference checked below comes from the steps
    // alone.
    const float x = hero->battlePos.x;
    Step(0.1f, 5);
    EXPECT_NE(x, hero->battlePos.x) << "the hero walks in the joystick's direction";

    EXPECT_TRUE(controller->HeroStopMove());
    EXPECT_EQ(Tessarine::BAS_Idle, controller->GetActionState());
    EXPECT_FALSE(hero->moving);
    // The whole log is compared: two accepted moves, one refused move, the walk and the stop raise
    // a single event between them.
    EXPECT_EQ(std::vector<std::string>{"2:0"}, TakeEvents());
}

TEST_F(HeroBattleManagerTest, JoystickAndAutoFight) {
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    // Auto fight has to be on first, since the refusal below depends on it.
    controller->OpenOrCloseAutoFight(true);
    ASSERT_TRUE(controller->IsAutoFight());
    EXPECT_FALSE(controller->HeroMove(1.0f, true)) << "a move that keeps auto fight is refused while it is on";
    EXPECT_TRUE(controller->IsAutoFight());

    // An AI walk along a path, then the joystick: the hand takes over.
    ASSERT_TRUE(controller->HeroMove(CCPoint(600.0f, 100.0f)));
    EXPECT_TRUE(hero->battleMove.IsAutoMove());
    // The angle is about pi, which points left. The AI's target at x 600 lies to the right of the
    // hero, who started at 100, so a falling x cannot come from the old path.
    EXPECT_TRUE(controller->HeroMove(3.14159f, false));
    EXPECT_FALSE(controller->IsAutoFight()) << "the joystick switches auto fight off";
    EXPECT_FALSE(hero->battleMove.IsAutoMove());
    const float x = hero->battlePos.x;
    Step(0.1f, 5);
    EXPECT_LT(hero->battlePos.x, x) << "walking left, away from the AI's target";

    // An owner that cannot move only keeps the angle.
    controller->HeroStopMove();
    // No step runs between the lock and the checks, so the lock cannot have run out when HeroMove
    // is refused.
    controller->AddBattleState(Tessarine::BBS_ActionLock, 1000, nullptr, 0);
    EXPECT_FALSE(controller->HeroMove(2.0f, false));
    // The call returned false and yet stored 2.0, so a false result does not mean that nothing
    // changed.
    EXPECT_FLOAT_EQ(2.0f, controller->GetMoveAngle());
    EXPECT_NE(Tessarine::BAS_Running, controller->GetActionState());
}

// ---------------------------------------------------------------------------
// Combo

TEST_F(HeroBattleManagerTest, CombosCountWithinTheWindowAndLapseAfterIt) {
    // A window of 2 is short enough for the tests to pass it with a single frame of 3 seconds.
    AddStageHero(100.0f, kPage, 2);
    ASSERT_EQ(2, controller->GetComboWindow());

    controller->CountContinuous(2);
    // The gap between hits is measured on the clock that frame advances. Step moves the
    // controller's own timers, such as the combo display.
    frame(1.0f);
    controller->CountContinuous(3);
    EXPECT_EQ(5, controller->GetCombo());
    // Event 0 carries the current combo and event 1 the best one. The first call gives 2, the
    // second 2 + 3 = 5, and both raise the best.
    EXPECT_EQ((std::vector<std::string>{"0:2", "1:2", "0:5", "1:5"}), TakeEvents());

    // Three seconds on with a window of two: the combo starts anew from its own hits.
    frame(3.0f);
    controller->CountContinuous(1);
    EXPECT_EQ(1, controller->GetCombo());
    EXPECT_EQ(5, controller->GetBestCombo());
    // Only event 0 is logged here: the new combo of 1 does not beat the best of 5, so event 1
    // stays out.
    EXPECT_EQ(std::vector<std::string>{"0:1"}, TakeEvents());

    // The display hides once it has been up longer than the window.
    EXPECT_FLOAT_EQ(HeroBattleManager::kComboShowStart, controller->GetComboDisplay());
    // Two steps of 0.9 make 1.8, still under the window of 2, so nothing is raised. The further
    // 0.2 takes the display past it: event 0 with value 0 hides it and its timer turns negative.
    Step(0.9f, 2);
    EXPECT_TRUE(TakeEvents().empty());
    Step(0.2f, 1);
    EXPECT_EQ(std::vector<std::string>{"0:0"}, TakeEvents());
    EXPECT_LT(controller->GetComboDisplay(), 0.0f);
}

TEST_F(HeroBattleManagerTest, ALapsedComboStartsOverAndItsFirstHitOpensTheNextWindow) {
    AddStageHero(100.0f, kPage, 2);
    struct Hit {
        const char* what;
        float after;  // seconds since the previous hit
        int combo;
    };
    // The last row matters most: one second after the late hit the combo is 2, which holds only if
    // the window is measured from that hit and not from an earlier one.
    const Hit hits[] = {
        {"the first hit", 0.0f, 1},
        {"within the window", 1.0f, 2},
        {"after the window: starts over", 3.0f, 1},
        {"long after that: starts over again", 10.0f, 1},
        {"within the window of the late hit", 1.0f, 2},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.what);
        // The first hit has no predecessor, so no time passes before it.
        if (h.after > 0.0f) frame(h.after);
        controller->CountContinuous(1);
        EXPECT_EQ(h.combo, controller->GetCombo());
    }
    // The combo reached 2 twice and fell back to 1 in between; starting over does not lower the
    // best.
    EXPECT_EQ(2, controller->GetBestCombo());
}

TEST_F(HeroBattleManagerTest, AHeldKeyCastsItsChainAndEachHitCountsTheCombo) {
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    stl::shared_ptr<Tessarine::QMBattleNpc> wolf = AddMonster(2001, 0, true);
    GiveFigure(*wolf, CCPoint(130.0f, 100.0f));
    // Hero and wolf stand on neighbouring cells and 30 units apart, so the chain can hit without a
    // walk first.
    hero->cell = TPoint<long>(3, 3);
    wolf->cell = TPoint<long>(4, 3);

    // The key goes down once and is not released until CastSkillManualStop; that single call has
    // to bring about all three skills.
    ASSERT_EQ(Tessarine::QMSkillUnit::kCastOk, controller->CastSkillByConfigIndex(0));
    std::vector<unsigned> cooled;
    // Subscribed after the first cast was accepted, yet 801 is still caught, because its
    // after-attack event comes during the later steps.
    hero->skillSubject->event += KDX::Delegate<void(Tessarine::SkillEventClassify, Tessarine::SkillClassify,
                                                    unsigned int, int)>(
        [&cooled](Tessarine::SkillEventClassify k, Tessarine::SkillClassify, unsigned int id, int) {
            if (k == Tessarine::SEC_AfterAttack) cooled.push_back(id);
        });
    // Held: each skill of the chain as soon as the one before lets the hero act.
    for (int i = 0; i < 60 && cooled.size() < 3; ++i) Step(0.05f, 1);
    EXPECT_EQ((std::vector<unsigned>{801, 802, 803}), cooled);
    // Three skills with one counted hit each.
    EXPECT_EQ(3, controller->GetCombo());
    EXPECT_LT(wolf->life, 1000u);

    // Released: the skill running ends and nothing follows.
    controller->CastSkillManualStop();
    // The first 40 steps, 2 seconds, let the running skill finish, and it may still add an entry.
    // The count is taken only then, and the next 2 seconds must leave it unchanged.
    Step(0.05f, 40);
    const size_t casts = cooled.size();
    Step(0.05f, 40);
    EXPECT_EQ(casts, cooled.size());
}

// ---------------------------------------------------------------------------
// XP skill

TEST_F(HeroBattleManagerTest, TheXPKeyNeedsFullAngerAndALearntXPSkill) {
    // One row for each reason to refuse and one that passes. The second row has full anger, so
    // only the missing XP skill in its page can stop it.
    struct Case {
        const char* what;
        unsigned anger;
        const char* page;
        bool sent;
        const char* toast;
    } cases[] = {
        {"anger 999", 999, kPage, false, "怒气集满后才能释放爆发技"},
        {"no XP skill", 1000, "<Skill Active=\"801\" c0=\"801\"/>", false, "还未学习任何爆发技"},
        {"full anger", 1000, kPage, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stl::shared_ptr<QMHeroUnit> hero = AddStageHero(100.0f, c.page);
        ASSERT_TRUE(hero->ModifySingleValue(Tessarine::SVC_XP, c.anger, false, false));
        EXPECT_EQ(c.sent, controller->CastXPSkill(false, false));
        // Frame 275 is the request to the server; a refused press must not send it.
        EXPECT_EQ(c.sent ? 1 : 0, CountFrames(NullFrame(275)));
        EXPECT_EQ(c.toast, test_support::TakeToast());
        // Each row adds a hero with the same id 1001 and a page of its own, so the one before has
        // to leave the field first.
        field->RemoveBattleRole(1001, Tessarine::BattleUnitsManager::kHeroSide);
        TakeFrames();
    }
}

TEST_F(HeroBattleManagerTest, XPModeComesFromTheServerAndAllowsTenAttacks) {
    AddStageHero();
    for (unsigned id = 2001; id <= 2002; ++id) AddMonster(id, 0, true);
    // Side 1 is the hero's own side while the two wolves are on side 0; this unit shows that the
    // XP attack picks its targets by side.
    stl::shared_ptr<Tessarine::QMBattleNpc> friendOfHero = AddMonster(3001, 1, true);

    // With the second argument true the call is the server's word and sets the mode to the first
    // argument. With false it is the player's request, as in the refused call below.
    ASSERT_TRUE(controller->CastXPSkill(true, true));
    EXPECT_TRUE(controller->IsXPMode());
    EXPECT_EQ(std::vector<std::string>{"5:1"}, TakeEvents());
    EXPECT_FALSE(controller->CastXPSkill(false, false)) << "refused in XP mode";
    EXPECT_TRUE(TakeFrames().empty());

    for (int i = 0; i < 10; ++i) EXPECT_TRUE(controller->XPSkillAttack()) << i;
    EXPECT_FALSE(controller->XPSkillAttack()) << "the eleventh";
    EXPECT_EQ(10, CountFrames(NullFrame(277)));
    // Ten frames in all and ten of them 277: the attacks send nothing else, and the eleventh sends
    // nothing.
    EXPECT_EQ(10u, TakeFrames().size());
    for (unsigned id = 2001; id <= 2002; ++id) {
        stl::shared_ptr<Tessarine::QMBattleUnit> wolf = field->FindBattleUnit(id, 0);
        ASSERT_TRUE(wolf);
        EXPECT_LT(wolf->life, 1000u) << "every opponent is hit";
    }
    EXPECT_EQ(1000u, friendOfHero->life) << "the hero's side is not";

    // Switching the mode off and on again resets the count of attacks; without that the next
    // attack would still be refused as one too many.
    ASSERT_TRUE(controller->CastXPSkill(false, true));
    ASSERT_TRUE(controller->CastXPSkill(true, true));
    EXPECT_TRUE(controller->XPSkillAttack()) << "a new XP mode counts anew";
}

// ---------------------------------------------------------------------------
// Death, revival, potions

TEST_F(HeroBattleManagerTest, ADeadHeroIsAGhostForFiftySeconds) {
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    // Called directly, as if the server had reported the death.
    controller->OnDead();
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ((std::vector<std::string>{"dead 15000"}), probe.Take()) << "the stage HUD's countdown";
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_Dead));
    controller->UseItemSkill(nullptr);
    EXPECT_EQ("当前无法执行操作", test_support::TakeToast());

    // After 49 steps of one second the dead state still holds, and the fiftieth ends it. The
    // hero's own death flag is separate and stays set.
    Step(1.0f, 49);
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_Dead));
    Step(1.0f, 1);
    EXPECT_FALSE(controller->HasBattleState(Tessarine::BBS_Dead)) << "the ghost time is over";
    EXPECT_TRUE(hero->IsDead()) << "only the server revives";

    // The end of the death animation turns the action into the ghost one, even though the dead
    // state has already run out here.
    controller->OnDeadActionComplete(false);
    EXPECT_EQ(Tessarine::BAS_Ghost, controller->GetActionState());
}

TEST_F(HeroBattleManagerTest, RevivalPricesFollowTheListAndItsLastEntry) {
    Tessarine::theAtt.reviveCost = {10, 20, 50};
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    // ChgCurrency sets the amount. Gold stays at 50 through four revivals priced 130 together,
    // since the client only checks and asks; the charge is not made here.
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 50, false, false, false, false));
    // The fourth revival is past the end of the three prices and takes the last one, 50.
    const int expected[] = {10, 20, 50, 50};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(expected[round], controller->GetReviveGold());
        // The hero is alive at this point, so the request must be dropped without a frame.
        controller->Revive();
        EXPECT_TRUE(TakeFrames().empty()) << "only a dead hero asks to be revived";
        controller->OnDead();
        controller->Revive();
        EXPECT_EQ(1, CountFrames(NullFrame(279)));
        TakeFrames();
        // Plays the server's answer, which clears both the death flag and the dead state, so that
        // the next round starts with a living hero.
        controller->OnRevive();
        EXPECT_FALSE(hero->IsDead());
        EXPECT_FALSE(controller->HasBattleState(Tessarine::BBS_Dead));
    }
    EXPECT_EQ(4u, controller->GetReviveCount());

    // Short of gold, and a copper price.
    controller->OnDead();
    // One short of the price of 50: a box opens and no frame is sent.
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 49, false, false, false, false));
    controller->Revive();
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(BoxShown()) << "the charge prompt";
    CloseBoxes();
    // A negative entry is a price in copper, here 300. After four revivals the single entry is
    // also the last one, so it applies.
    Tessarine::theAtt.reviveCost = {-300};
    controller->Revive();
    EXPECT_TRUE(TakeFrames().empty()) << "no copper";
    CloseBoxes();
    // Exactly the price is enough.
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 300, false, false, false, false));
    controller->Revive();
    EXPECT_EQ(1, CountFrames(NullFrame(279)));
    Tessarine::theAtt.reviveCost.clear();
    EXPECT_EQ(0, controller->GetReviveGold()) << "an empty list is free";
}

// A ghost may switch auto fight on (the auto button accepting a revive, a
// world-boss entry); the rebirth keeps what it is at the revival.
TEST_F(HeroBattleManagerTest, RevivalKeepsAutoFightAsItIsAtTheRevival) {
    // All four pairs of auto fight at the death and while dead. The two mixed rows tell the
    // setting at the revival from one remembered at the death.
    struct Case {
        bool atDeath;
        bool whileDead;
    } cases[] = {{true, true}, {true, false}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("at death ") + (c.atDeath ? "on" : "off"));
        stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
        // A value other than 0, so that a revival which reset the potion count would be noticed.
        hero->regainCount = 2;
        controller->OpenOrCloseAutoFight(c.atDeath);
        controller->OnDead();
        controller->OpenOrCloseAutoFight(c.whileDead);
        controller->OnRevive();
        EXPECT_EQ(c.whileDead, controller->IsAutoFight());
        EXPECT_EQ(2u, hero->regainCount) << "potions stay counted";
        // Only the last stage call is compared, because the death before it is logged in the same
        // probe.
        EXPECT_EQ(std::vector<std::string>{"revie"}, std::vector<std::string>(probe.calls.end() - 1,
                                                                                 probe.calls.end()));
        probe.Take();
        field->RemoveBattleRole(1001, Tessarine::BattleUnitsManager::kHeroSide);
    }
}

TEST_F(HeroBattleManagerTest, APotionAddsLifeAndManaAndShowsTheNextPrice) {
    // The entries are the prices of the first, second and third potion: free, 5 gold, 200 copper.
    Tessarine::theAtt.hpRegainList = {0, 5, -200};
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
    hero->SetLife(100);
    hero->SetMana(10);
    controller->OnUseRegain(250, 30);
    EXPECT_EQ(350u, hero->life);
    EXPECT_EQ(40u, hero->mana);
    EXPECT_EQ(1u, hero->regainCount);
    // Life goes from 100 to 350 and mana from 10 to 40. One potion is now used, so the price shown
    // is the second entry; the leading 1 stands for gold and 0 for copper.
    EXPECT_EQ((std::vector<std::string>{"value 23 生命+250 (255,0,0)", "value 23 法力+30 (0,0,255)",
                                        "potion price 1 5"}),
              probe.Take());
    controller->OnUseRegain(1, 1);
    EXPECT_EQ("potion price 0 -200", probe.Take().back()) << "a copper price";
    // The third use exhausts the three entries, so there is no next price and the key is hidden.
    controller->OnUseRegain(1, 1);
    EXPECT_EQ("potion key hidden", probe.Take().back()) << "none left";
    // A negative amount far larger than the life left; without a lower limit an unsigned value
    // would wrap around to a huge one.
    controller->OnUseRegain(-100000, 0);
    EXPECT_EQ(0u, hero->life) << "held at 0";
}

// ---------------------------------------------------------------------------
// Door, pause, tower buffs

TEST_F(HeroBattleManagerTest, ARunningHeroNearTheOpenDoorWalksThroughIt) {
    stl::shared_ptr<QMHeroUnit> hero = AddStageHero(900.0f);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> door = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
    GiveFigure(*door, CCPoint(1100.0f, 100.0f));
    units.push_back(door);
    field->set_TransDoor(door);
    // The run has to be under way already, and angle 0 leads right, towards the door at x 1100.
    ASSERT_TRUE(controller->HeroMove(0.0f, false));

    Step(0.05f, 2);
    EXPECT_TRUE(probe.calls.empty()) << "a closed door";
    field->set_DoorOpenOrClose(true, false);
    // The hero is moved away before the next step, as at about 900 the open door might already be
    // in reach. From 500 the gap is about 600.
    hero->set_Location(CCPoint(500.0f, 100.0f), true, false);
    Step(0.05f, 2);
    EXPECT_TRUE(probe.calls.empty()) << "too far from the door";

    hero->set_Location(CCPoint(800.0f, 100.0f), true, false);
    // From 800 the gap is about 300, which is within reach. A single step locks the hero's actions
    // and starts the walk.
    Step(0.05f, 1);
    EXPECT_TRUE(controller->HasBattleState(Tessarine::BBS_ActionLock));
    EXPECT_EQ(Tessarine::BAS_Running, controller->GetActionState());
    EXPECT_TRUE(probe.calls.empty()) << "the walk takes its second";
    // Waits at most 30 steps of 0.1, 3 seconds, which leaves room for a walk of one second.
    ASSERT_TRUE(FramesUntil(0.1f, 30, [this] { return !probe.calls.empty(); }));
    EXPECT_EQ(std::vector<std::string>{"next scene"}, probe.Take());
}

TEST_F(HeroBattleManagerTest, AnAttackPauseHoldsTheControllerAndThenResumes) {
    AddStageHero();
    controller->CountContinuous(1);
    TakeEvents();
    controller->SetAttackPhase(0.3f);
    // Two steps of 0.1 stay inside the pause of 0.3, so the combo display must not have moved from
    // its start.
    Step(0.1f, 2);
    EXPECT_FLOAT_EQ(HeroBattleManager::kComboShowStart, controller->GetComboDisplay()) << "nothing runs meanwhile";
    // Takes the total to 0.4 and ends the pause, which then reads negative. The display is checked
    // again only after one more ordinary step.
    Step(0.2f, 1);
    EXPECT_LT(controller->GetAttackPause(), 0.0f);
    Step(0.1f, 1);
    EXPECT_GT(controller->GetComboDisplay(), HeroBattleManager::kComboShowStart);
}

TEST_F(HeroBattleManagerTest, TowerFloorBuffsAddTheTowerBonusesOnlyInTheTower) {
    REF<Tessarine::BuffAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = 77;
    // This effect marks the buff as one of the tower's; the test uses the same buff on both kinds
    // of field, so only the field can make the difference.
    record->Effects[0].Classify = static_cast<Tessarine::BattleDataExClassify>(Tessarine::BDEC_TimePrison);
    const stl::shared_ptr<Tessarine::QMBattleBuffUnit> buff = Tessarine::QMBattleBuffUnit::make(1, record.get(), 0);
    ASSERT_TRUE(buff);

    for (int kind : {Tessarine::BFK_Stage, Tessarine::BFK_TimePrison}) {
        SCOPED_TRACE(kind);
        // The field is replaced before the hero is added, so that hero and controller belong to
        // the kind under test.
        field = kind == Tessarine::BFK_TimePrison
                    ? stl::shared_ptr<Tessarine::BattleUnitsManager>(Tessarine::BattleUnitsManager_TimePrision::make())
                    : Tessarine::BattleUnitsManager::make();
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
        stl::shared_ptr<QMHeroUnit> hero = AddStageHero();
        hero->timePrisionSubject = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
        // The list is read as pairs of id and value: 1 gives 100, 4 gives 200 and 5 gives 300.
        ASSERT_TRUE(Tessarine::LoadSubjectPage(*hero->timePrisionSubject,
                                               "<TimePrision EBuff=\"1;100;4;200;5;300\"/>"));
        // Empties the layer, so that the values below come from this one update.
        controller->GetBuffLayer().Clear();
        controller->UpdateSpecialBuffBD(buff);
        const Tessarine::BattleData_Buff& layer = controller->GetBuffLayer();
        const bool tower = kind == Tessarine::BFK_TimePrison;
        EXPECT_EQ(tower ? 100 : 0, layer.Pair(1)->y);
        EXPECT_EQ(tower ? 200 : 0, layer.Pair(4)->y);
        // One entry can feed two values: id 4 adds its 200 to both 4 and 6, and id 5 adds its 300
        // to both 5 and 7. In a normal stage all of them stay 0.
        EXPECT_EQ(tower ? 200 : 0, layer.Pair(6)->y);
        EXPECT_EQ(tower ? 300 : 0, layer.Pair(5)->y);
        EXPECT_EQ(tower ? 300 : 0, layer.Pair(7)->y);
    }
}

// ---------------------------------------------------------------------------
// Stage chests

class StageChestTest : public HeroBattleManagerTest {
protected:
    // The base goes first because it makes the level that is filled in here. The swapped table has
    // set 1 with one item and set 2 with none; both chest kinds use set 1.
    void SetUp() override {
        HeroBattleManagerTest::SetUp();
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::ItemSetAttribute>(),
            "<Table IID=\"17051679302223480361\" NextID=\"9\" ReuseID=\"1\" Version=\"1\">"
            "<item ID=\"1\" Guid=\"3A000001-0000-0000-0000-000000000001\" Name=\"full\">"
            "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"100\"/></item>"
            "<item ID=\"2\" Guid=\"3A000002-0000-0000-0000-000000000002\" Name=\"empty\"/></Table>"));
        level->NormalSet = _String2Guid("3A000001-0000-0000-0000-000000000001");
        level->GoldSet = _String2Guid("3A000001-0000-0000-0000-000000000001");
        level->CostGold = 200;
        level->CostCoin = 1000;
        Tessarine::ActivityOpenBoxCost row;
        // Percentages of the level's price for the first to the fourth paid chest.
        row.value1 = 50;
        row.value2 = 100;
        row.value3 = 150;
        row.value4 = 200;
        Tessarine::theAtt.activityOpenBoxCosts = {row};
        Tessarine::VipCapability vip;
        // Allows two paid chests on top of the basic one, three in all.
        vip.extraChest1 = 2;  // stage type 2
        Tessarine::theAtt.vipCapabilities = {vip};
        hero = AddStageHero();
        // Rich enough for each chest at these prices, so a refusal comes from something else
        // unless a test lowers the amounts.
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 10000, false, false, false, false);
    }
    void TearDown() override {
        // The hero is let go before the base takes the field down, and the swapped item sets are
        // put back last, once nothing on the field needs them.
        hero.reset();
        HeroBattleManagerTest::TearDown();
        sets.reset();
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(StageChestTest, FreeChestsOpenWithinTheirAllowance) {
    // The arguments are the chest's index and a second number, 0 for the free chests and 7 for the
    // paid ones in these tests; both go into frame 287 as they are.
    EXPECT_TRUE(controller->BattleResultAward(1, 0));
    EXPECT_EQ(1, CountFrames(IntIntFrame(287, 1, 0)));
    TakeFrames();
    // Plays the server's answer: not paid, chest 1, one free chest used so far. The allowance is
    // counted from this report.
    field->OnChestAward(false, 1, 1);
    EXPECT_FALSE(controller->BattleResultAward(2, 0)) << "one free chest without added times";
    EXPECT_TRUE(TakeFrames().empty());

    // Added times from a hero level on.
    level->CanAddTimes = true;
    level->FreeAddTimes = 1;
    // One above the hero's level, so the added chest is not granted yet. At exactly the hero's
    // level, below, it is.
    level->FreeAddCondition = static_cast<uint32_t>(hero->get_Level()) + 1;
    EXPECT_FALSE(controller->BattleResultAward(2, 0)) << "below the level";
    level->FreeAddCondition = static_cast<uint32_t>(hero->get_Level());
    // One of the two free chests is still to be had, so it is the chosen chest that causes the
    // refusal.
    EXPECT_FALSE(controller->BattleResultAward(1, 0)) << "that chest is open";
    EXPECT_TRUE(controller->BattleResultAward(2, 0));
    field->OnChestAward(false, 2, 2);
    EXPECT_FALSE(controller->BattleResultAward(3, 0)) << "two of two";
    EXPECT_FALSE(controller->BattleResultAward(4, 0)) << "no fifth chest";
}

TEST_F(StageChestTest, PaidChestsCostTheListsShareOfTheLevelsPrice) {
    level->CanAddTimes = true;
    level->Type = static_cast<Tessarine::BattleStageType>(2);
    // 1 + the VIP row's 2 paid chests: 50%, 100%, 150% of 200 gold and 1000 copper.
    const int index[] = {0, 1, 2};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // The three cost 100, 200 and 300 gold and 500, 1000 and 1500 copper, well within the
        // hero's 1000 and 10000.
        EXPECT_TRUE(controller->BattleResultAward(index[n], 7));
        EXPECT_EQ(1, CountFrames(IntIntFrame(287, index[n], 7)));
        TakeFrames();
        field->OnChestAward(true, index[n], static_cast<uint32_t>(n + 1));
    }
    // Chest 3 is still closed and the hero can pay, which leaves the allowance of three as the
    // reason.
    EXPECT_FALSE(controller->BattleResultAward(3, 7)) << "the allowance is spent";
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(StageChestTest, RefusalsTellWhy) {
    level->CanAddTimes = true;
    level->Type = static_cast<Tessarine::BattleStageType>(2);
    field->OnChestAward(true, 0, 1);  // the next costs 100%: 200 gold, 1000 copper
    // One gold short while copper is plentiful, so the box is about gold. Below, gold is exactly
    // enough and copper is one short.
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 199, false, false, false, false));
    EXPECT_FALSE(controller->BattleResultAward(1, 7));
    EXPECT_TRUE(BoxShown()) << "short of gold";
    CloseBoxes();
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 200, false, false, false, false));
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 999, false, false, false, false));
    EXPECT_FALSE(controller->BattleResultAward(1, 7));
    EXPECT_TRUE(BoxShown()) << "short of copper";
    CloseBoxes();

    // A set without items and, further down, an id with no set behind it end in the same toast.
    level->NormalSet = _String2Guid("3A000002-0000-0000-0000-000000000002");
    EXPECT_FALSE(controller->BattleResultAward(0, 0));
    EXPECT_EQ("宝箱中没有物品！", test_support::TakeToast());
    level->NormalSet = _String2Guid("3A000009-0000-0000-0000-000000000009");
    EXPECT_FALSE(controller->BattleResultAward(0, 0));
    EXPECT_EQ("宝箱中没有物品！", test_support::TakeToast()) << "a set that is not in the table";
    EXPECT_TRUE(TakeFrames().empty());

    // Starts the battle again without a level, so there is nothing to take a set or a price from.
    ASSERT_TRUE(field->InitBattle(map.get(), nullptr, sceneRecord.get(), 1));
    EXPECT_FALSE(controller->BattleResultAward(0, 0));
    EXPECT_EQ("关卡错误！", test_support::TakeToast());
}

TEST_F(StageChestTest, PaidChestPricesPastTheListAreFree) {
    // Four prices per row; the fifth paid chest and an empty list cost nothing.
    level->CanAddTimes = true;
    level->Type = static_cast<Tessarine::BattleStageType>(5);
    // The allowance for stage type 5; 9 is high enough that only the price can refuse here.
    Tessarine::theAtt.vipCapabilities[0].value62 = 9;
    // With no gold at all, a chest that costs anything is refused, so acceptance proves a price of
    // 0.
    ASSERT_TRUE(hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 0, false, false, false, false));
    // Sets the number of paid chests used to 4 without naming a chest, so chest 0 stays closed and
    // the next one is the fifth.
    field->OnChestAward(true, -1, 4);
    EXPECT_TRUE(controller->BattleResultAward(0, 7)) << "the fifth is free";
    // Back to none used: the first price applies, 50% of 200 = 100 gold, which the hero does not
    // have.
    field->OnChestAward(true, -1, 0);
    EXPECT_FALSE(controller->BattleResultAward(0, 7)) << "type 5 reads the list's last row: 50% of 200";
    CloseBoxes();
    Tessarine::theAtt.activityOpenBoxCosts.clear();
    EXPECT_TRUE(controller->BattleResultAward(0, 7)) << "no prices at all";
}

}  // namespace hero_battle_manager_test

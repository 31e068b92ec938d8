// The battle field on a headless battle: parties and battle ids, the frame
// update, the scene-area check that asks for the next wave, the relays of
// the server's battle packets, the door and the end of the battle, leaving
// per kind of battle, the tutorial's update, the world boss's entry and the
// arena and duel rivals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/RandomSource.h"
#include "battle/BattleFieldTestSupport.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/BuffAttribute.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCTextureCache.h"
#include "map/CCHSLPretreatment.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/CombatPackets.h"
#include "subject/QMGlobalBossSubject.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "engine/EngineTestSupport.h"

namespace battleunitsmanager_test {

using battle_field_test_support::kArea1X;
using battle_field_test_support::kArea2X;
using battle_field_test_support::ProbeController;
using cocos2d::CCPoint;
using Tessarine::BattleUnitsManager;
using Tessarine::QMBattleNpc;
using Tessarine::QMBattleUnit;
using Tessarine::QMHeroUnit;

// Calls as a probe controller records them, one text per call, such as "update" or "dead". Take
// hands over what has been recorded since the last Take, so tests call it once to discard the
// setup and again to check.
typedef std::vector<std::string> Calls;

// Adds three helpers to the shared battle field fixture. The fixture's units list matters for
// lifetimes: it is what keeps a door unit alive while the field refers to it.
class BattleUnitsManagerTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // Frames of 0.2 s: the area timer of 0.5 s runs out in the third.
    static constexpr float kDt = 0.2f;

    // Counts the frames of packet 296 that carry this area. Counting removes nothing, so the
    // number grows over a test until TakeFrames empties the list.
    int WaveRequests(int area) const { return CountFrames(IntFrame(296, area)); }
    // Just x changes and y stays at 100, as the area tests place their points by x alone.
    void MoveHero(QMHeroUnit& hero, float x) { hero.set_Location(CCPoint(x, 100.0f), false, false); }

    // A door unit whose figure stands at p, set as the field's door.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> AddDoor(const CCPoint& p) {
        // The unit is stored in units before it becomes the door. The field does not keep it alive
        // by itself, so a door held nowhere else would be gone once the caller dropped the result.
        stl::shared_ptr<Tessarine::QMPopulaceUnit> door = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
        GiveFigure(*door, p);
        units.push_back(door);
        field->set_TransDoor(door);
        return door;
    }
};

// ---- parties and ids ----

TEST_F(BattleUnitsManagerTest, PartiesKeepUnitsByBattleId) {
    // It reads the hero side's arrival line, a debug line.
    const engine_test_support::DebugLogLines debugLines;
    // Both units carry id 5, one in each party. An id is unique within a party, not across the
    // field, so the lookups below must tell the two apart by party.
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(5, 0);
    stl::shared_ptr<QMBattleNpc> player = AddMonster(5, 1);
    EXPECT_EQ(0, wolf->party);
    EXPECT_EQ(1, player->party);
    EXPECT_TRUE(table_test_support::LogHas("cccccccccccc add player=5"));

    // Party -1 prefers the opponents; another number finds nothing.
    EXPECT_EQ(wolf, field->FindBattleUnit(5, -1));
    // With -1 the opponents are searched first and the hero side after them, so the wolf hides the
    // player until it has been removed.
    EXPECT_EQ(player, field->FindBattleUnit(5, 1));
    EXPECT_FALSE(field->FindBattleUnit(5, 2));
    EXPECT_FALSE(field->FindBattleUnit(6, -1));
    // Comparing addresses shows that it is the very same map: a party number such as 7 falls back
    // to party 0. The enemy map of one party is the map of the other.
    EXPECT_EQ(&field->getBattleRoleMap(0), &field->getBattleRoleMap(7));
    EXPECT_EQ(&field->getBattleRoleMap(1), &field->getEnemyBattleRoleMap(0));
    EXPECT_EQ(&field->getBattleRoleMap(0), &field->getEnemyBattleRoleMap(1));

    // Empty units are refused; another party adds nothing but is no failure.
    EXPECT_FALSE(field->AddBattleRole(stl::shared_ptr<QMBattleUnit>(), 0));
    // The call returns true although the unit is stored nowhere, so a true result does not prove
    // that the unit can be found.
    EXPECT_TRUE(field->AddBattleRole(MakeMonster(9), 3));
    EXPECT_FALSE(field->FindBattleUnit(9, -1));

    EXPECT_FALSE(field->RemoveBattleRole(5, 2));
    // Takes the wolf, as -1 starts with the opponents. After that the same id finds the player,
    // RemovePlayer takes it from the hero side, and the last call has nothing left to remove.
    EXPECT_TRUE(field->RemoveBattleRole(5, -1));
    EXPECT_EQ(player, field->FindBattleUnit(5, -1));
    EXPECT_TRUE(field->RemovePlayer(5));
    EXPECT_FALSE(field->RemoveBattleRole(5, -1));
}

TEST_F(BattleUnitsManagerTest, NewBattleIdsNeverTakeOneInUse) {
    // The search starts at the party's size plus 1, or plus 1001 for the hero side, and moves up
    // while the id is in use in either party. Opponents {2, 3, 4} start at 4, which is taken, and
    // give 5. Hero side {1002, 1003} starts at 1003, which is taken, and gives 1004.
    struct Case {
        const char* what;
        std::vector<unsigned> opponents;
        std::vector<unsigned> heroSide;
        int party;
        unsigned expected;
    } cases[] = {
        {"count + 1", {11, 12, 13}, {}, 0, 4},
        {"hero side count + 1001", {}, {77}, 1, 1002},
        {"an empty party", {}, {}, 0, 1},
        {"another party number counts party 0", {20}, {}, 5, 2},
        {"count + 1 taken by a server id", {2}, {}, 0, 3},
        {"a run of taken ids", {2, 3, 4}, {}, 0, 5},
        {"taken in the other party", {9}, {2}, 0, 3},
        {"hero side taken", {}, {1002, 1003}, 1, 1004},
    };
    for (const Case& c : cases) {
        // Starting the battle again empties both parties, so each case counts its own units alone.
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
        for (unsigned id : c.opponents) AddMonster(id, 0);
        for (unsigned id : c.heroSide) AddMonster(id, 1);
        const unsigned id = field->getNewBattleId(c.party);
        EXPECT_EQ(c.expected, id) << c.what;
        // The new id adds beside every unit, replacing none.
        const size_t before = field->getBattleRoleMap(0).size() + field->getBattleRoleMap(1).size();
        // Units are kept by id, so a reused id would replace a unit and the total would not grow.
        // Party 5 is added as party 0 here, because adding to an unknown party stores nothing.
        ASSERT_TRUE(field->AddBattleRole(MakeMonster(id), c.party == 1 ? 1 : 0));
        EXPECT_EQ(before + 1, field->getBattleRoleMap(0).size() + field->getBattleRoleMap(1).size()) << c.what;
    }
}

// ---- the frame update ----

TEST_F(BattleUnitsManagerTest, FinishedOpponentsLeaveAfterTheWalkAndTheHeroSideStays) {
    // The bear and the hero are both finished, so the single difference between them is the party:
    // the bear is dropped and the hero is kept.
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(1);
    stl::shared_ptr<QMBattleNpc> bear = AddMonster(2);
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 0.0f);
    ProbeOf(*bear)->Finish();
    ProbeOf(*hero)->Finish();

    Step(kDt, 1);
    // The wolf is updated exactly once in the frame in which its neighbour is dropped, so the
    // removal neither skips it nor visits it twice.
    EXPECT_EQ(Calls{"update"}, ProbeOf(*wolf)->Take());
    EXPECT_TRUE(field->FindBattleUnit(1, 0));
    EXPECT_FALSE(field->FindBattleUnit(2, 0)) << "its death has been shown";
    EXPECT_EQ(hero, field->FindBattleUnit(1001, 1));
    EXPECT_EQ(hero, field->get_HeroOwner());
}

TEST_F(BattleUnitsManagerTest, RealUnitsRunOnTheField) {
    // No probe is read here. Both controllers must point back at the field, and after 30 frames of
    // 0.1 s, three seconds of battle, both units must still be in their parties.
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(1, 0, true);
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 100.0f, true);
    EXPECT_EQ(field, wolf->controller->get_Battle());
    EXPECT_EQ(field, hero->controller->get_Battle());
    Step(0.1f, 30);
    EXPECT_EQ(wolf, field->FindBattleUnit(1, 0));
    EXPECT_EQ(hero, field->FindBattleUnit(1001, 1));
}

TEST_F(BattleUnitsManagerTest, TheTutorialLeavesHiddenMonstersStillAndDropsNobody) {
    // Replaces the fixture's field with the tutorial's kind, which then has to be started itself
    // before units can be added.
    field = Tessarine::BattleUnitsManager_Newbie::make();
    ASSERT_EQ(Tessarine::BFK_Tutorial, field->get_Kind());
    ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
    stl::shared_ptr<QMBattleNpc> shown = AddMonster(1);
    stl::shared_ptr<QMBattleNpc> hidden = AddMonster(2);
    stl::shared_ptr<QMBattleNpc> dead = AddMonster(3);
    hidden->setVisible(false);
    ProbeOf(*dead)->Finish();
    // The hero stands beyond the second area point, where a plain field would ask for a wave once
    // its timer ran out. Silence here therefore means that the check does not run.
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, kArea2X + 10.0f);

    Step(kDt, 5);
    // Five frames give five updates for the visible monster and for the hero, and none for the
    // hidden one. Showing it again is enough to have it updated in the next frame.
    EXPECT_EQ(5u, ProbeOf(*shown)->Take().size());
    EXPECT_TRUE(ProbeOf(*hidden)->Take().empty());
    EXPECT_EQ(5u, ProbeOf(*hero)->Take().size());
    EXPECT_TRUE(field->FindBattleUnit(3, 0)) << "a dead opponent stays";
    EXPECT_EQ(0, WaveRequests(1)) << "no area check";

    hidden->setVisible(true);
    Step(kDt, 1);
    EXPECT_EQ(Calls{"update"}, ProbeOf(*hidden)->Take());
}

// ---- areas and waves ----

TEST_F(BattleUnitsManagerTest, TheAreaTriggerAsksEveryHalfSecondUntilTheWaveArrives) {
    // Starts one unit short of the point. Six frames cover two timer rounds, so the check has run
    // twice and found the hero too far back.
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, kArea1X - 1.0f);
    Step(kDt, 6);
    EXPECT_EQ(0, WaveRequests(1)) << "short of the point";

    // Exactly at the point's x counts.
    MoveHero(*hero, kArea1X);
    // The timer starts over in full after each round. These are frames 7 and 8, 0.4 s into the
    // third round, and frame 9 asks. Had the 0.1 s left over from each round been carried on, the
    // third round would have ended in frame 8.
    Step(kDt, 2);
    EXPECT_EQ(0, WaveRequests(1)) << "not before the timer runs out";
    Step(kDt, 1);
    EXPECT_EQ(1, WaveRequests(1));
    // Three more frames make another round. The count is 2 because the first request is still in
    // the list.
    Step(kDt, 3);
    EXPECT_EQ(2, WaveRequests(1)) << "asked again while the wave is out";

    field->DealAfterSynchFlashMonsters();
    // The arrival of the wave is what moves the field on, not the request: the reached area
    // becomes 1 and the second trigger becomes the one waited for.
    EXPECT_EQ(1u, field->get_ReachedArea());
    EXPECT_EQ(sceneRecord->SceneArea1.get(), field->get_WaitingAreaTrigger());
    TakeFrames();
    // Nine frames are three rounds of the timer. The hero is still at the first point, so the
    // trigger for area 2 stays quiet.
    Step(kDt, 9);
    EXPECT_TRUE(TakeFrames().empty()) << "area 1 arrived, area 2 not reached";

    MoveHero(*hero, kArea2X + 5.0f);
    Step(kDt, 3);
    EXPECT_EQ(1, WaveRequests(2));
    field->DealAfterSynchFlashMonsters();
    EXPECT_EQ(2u, field->get_ReachedArea());
    EXPECT_FALSE(field->get_WaitingAreaTrigger());
    TakeFrames();
    Step(kDt, 9);
    EXPECT_TRUE(TakeFrames().empty());
    // A timer below zero means that no check is pending. With no trigger left to wait for, it
    // stays there.
    EXPECT_LT(field->get_AreaTimer(), 0.0f) << "the checks stop";
}

TEST_F(BattleUnitsManagerTest, ASecondTriggerOfTheSameAreaFiresWhenTheWaveArrives) {
    // Both triggers name area 1, so the second one is already satisfied when the first wave
    // arrives.
    sceneRecord = MakeSceneRecord(1, 1);
    ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
    AddHero(1001, kArea1X + 50.0f);
    Step(kDt, 3);
    EXPECT_EQ(1, WaveRequests(1));
    TakeFrames();

    // No frame passes between the arrival and the request: the second trigger's area is already
    // reached, so it fires inside this call instead of waiting for the timer. Afterwards nothing
    // is waited for and the timer is stopped.
    field->DealAfterSynchFlashMonsters();
    EXPECT_EQ(1, WaveRequests(1)) << "at once";
    EXPECT_FALSE(field->get_WaitingAreaTrigger());
    TakeFrames();
    Step(kDt, 6);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_LT(field->get_AreaTimer(), 0.0f);

    // A second arrival finds nothing waiting.
    field->DealAfterSynchFlashMonsters();
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(BattleUnitsManagerTest, AreaChecksThatNeverAsk) {
    // The two ways in which a scene never asks: with area0 at 0 the timer is not even started and
    // the second trigger is not considered, while area 3 starts the timer and is then dropped at a
    // check.
    struct Case {
        const char* what;
        unsigned area0;
        unsigned area1;
        bool armed;
    } cases[] = {
        {"no first trigger", 0, 2, false},
        {"an area beyond the scene's points", 3, 0, true},
    };
    // Without a hero the check waits.
    Step(kDt, 6);
    // Six frames without a hero send nothing, yet the trigger is still waited for, so a hero who
    // arrives late can still set it off.
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(field->get_WaitingAreaTrigger());
    for (const Case& c : cases) {
        sceneRecord = MakeSceneRecord(c.area0, c.area1);
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
        // Must be read before any frame runs: after the steps the timer is below zero in both
        // cases, and the difference would be lost.
        EXPECT_EQ(c.armed, field->get_AreaTimer() >= 0.0f) << c.what;
        AddHero(1001, 1200.0f);
        Step(kDt, 10);
        EXPECT_TRUE(TakeFrames().empty()) << c.what;
        EXPECT_FALSE(field->get_WaitingAreaTrigger()) << c.what;
        EXPECT_LT(field->get_AreaTimer(), 0.0f) << c.what;
    }
}

TEST_F(BattleUnitsManagerTest, TriggeringAnAreaFiresItsTriggersOnce) {
    // Calls the area directly, with no hero on the field and no frame passing, so neither position
    // nor timer plays a part. Both triggers name area 2 and each sends its own request.
    sceneRecord = MakeSceneRecord(2, 2);
    ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
    field->TriggerSceneArea(2);
    EXPECT_EQ(2, WaveRequests(2)) << "both triggers of area 2";
    EXPECT_EQ(2u, field->get_ReachedArea());
    // Triggering an area does not advance the waiting trigger. That happens when a wave arrives.
    EXPECT_EQ(sceneRecord->SceneArea0.get(), field->get_WaitingAreaTrigger()) << "left as it was";
    TakeFrames();
    field->TriggerSceneArea(2);
    // Area 1 lies below the reached area 2, so it sends nothing, and the reached area does not go
    // back down.
    field->TriggerSceneArea(1);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(2u, field->get_ReachedArea());
}

// ---- next scene ----

TEST_F(BattleUnitsManagerTest, TheNextSceneKeepsTheHeroSide) {
    // Builds up state that a change of scene has to deal with: an opponent, a hero, a door, an
    // ended battle, the moving-on flag and a reached area.
    AddMonster(1);
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, kArea1X);
    AddDoor(CCPoint(900, 100));
    // The second argument ends the battle, so the later check that it is not over really tests the
    // reset.
    field->set_DoorOpenOrClose(true, true);
    field->SetMovingOn(true);
    field->TriggerSceneArea(1);
    ProbeOf(*hero)->Take();
    TakeFrames();

    // The record is held in a local reference for the rest of the test, since the field hands out
    // a plain pointer to it.
    REF<Tessarine::BattleSceneAttribute> next = MakeSceneRecord(1, 0);
    ASSERT_TRUE(field->InitNextScene(next.get()));
    // The opponents go and the hero side stays, while the reached area, the end and the door are
    // reset and the new record's first trigger is waited for. The level id is kept, as the new
    // scene belongs to the same level.
    EXPECT_TRUE(field->getBattleRoleMap(0).empty());
    EXPECT_EQ(hero, field->FindBattleUnit(1001, 1));
    EXPECT_EQ(next.get(), field->get_SceneRecord());
    EXPECT_EQ(0u, field->get_ReachedArea());
    EXPECT_EQ(next->SceneArea0.get(), field->get_WaitingAreaTrigger());
    EXPECT_FALSE(field->IsBattleOver());
    EXPECT_FALSE(field->get_DoorOpenOrClose());
    EXPECT_TRUE(field->IsMovingOn()) << "the scene clears it";
    EXPECT_EQ(battle_field_test_support::kStageLevelId, field->GetBattleStageDLevelId());
    // Three frames are one timer round. The hero kept his place at the first point, so the new
    // scene asks for its first wave without any movement.
    Step(kDt, 3);
    EXPECT_EQ(1, WaveRequests(1)) << "armed again";
}

// ---- relays ----

TEST_F(BattleUnitsManagerTest, ServerPacketsReachTheControllerOfTheirUnit) {
    // One unit for each route: the wolf is reached by its id among the opponents, the player by
    // the caster id in the packet, and the hero without any id.
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(7);
    stl::shared_ptr<QMBattleNpc> player = AddMonster(1002, 1);
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 0.0f);

    Tessarine::NetPacket_CastSkill_Player cast(274);
    cast.casterBattleId = 1002;
    cast.skillId = 104;
    cast.targetX = 12;
    cast.targetY = 3;
    field->OnPlayerCastSkill(cast);
    field->OnServerCastSkill(7, 101);
    field->OnRoleDead(7);
    field->OnHeroCastXPSkill(true);
    field->OnHeroCastXPSkill(false);
    // Each probe lists just the calls meant for its unit, in the order they were sent, so a packet
    // delivered to the wrong unit would show in two of these lists.
    EXPECT_EQ((Calls{"server cast 101", "dead"}), ProbeOf(*wolf)->Take());
    EXPECT_EQ((Calls{"player cast 104 (12,3)"}), ProbeOf(*player)->Take());
    EXPECT_EQ((Calls{"xp 1 server", "xp 0 server"}), ProbeOf(*hero)->Take());

    // Unknown units and units without a controller are passed over.
    field->OnServerCastSkill(8, 101);
    field->OnRoleDead(8);
    cast.casterBattleId = 8;
    field->OnPlayerCastSkill(cast);
    // With its controller taken away the wolf can still be found by id, so this reaches the second
    // check in the relays: the unit exists but has nobody to pass the call to. The buff relays are
    // covered the same way.
    wolf->controller = stl::shared_ptr<Tessarine::BattleManager>();
    field->OnRoleDead(7);
    field->BuffCount(7, 1, 0);
    Tessarine::NetPacket_BattleBuffAdd buff(289);
    buff.battleId = 7;
    field->AddBuff(buff);
    EXPECT_TRUE(ProbeOf(*player)->Take().empty());
    EXPECT_TRUE(ProbeOf(*hero)->Take().empty());
}

// Buff 1 raises maximum life by 500.
const char* const kBuffs =
    "<Table>"
    "<item ID='1' Guid='B0000001-0000-0000-0000-000000000001' Name='a'><E Classify='1' value='500; 0'/></item>"
    "</Table>";

TEST_F(BattleUnitsManagerTest, BuffPacketsChangeTheBuffLayer) {
    // The swap object lives to the end of the test, so buff 1 is the record of kBuffs for all
    // lookups below.
    table_test_support::StoreTableSwap<Tessarine::BuffAttribute> table(Tessarine::theAtt.m_BuffAttribute, kBuffs);
    stl::shared_ptr<QMBattleNpc> wolf = AddMonster(7);
    GiveFigure(*wolf, CCPoint(400, 100));
    ASSERT_EQ(1000u, wolf->life);

    // The key names this one buff on the unit, and the buff id names its record. The later count
    // packets use the key, 3, and not the record id, 1.
    Tessarine::NetPacket_BattleBuffAdd buff(289);
    buff.key = 3;
    buff.battleId = 7;
    buff.buffId = 1;
    field->AddBuff(buff);
    // 1000 plus 500 gives a maximum of 1500, and the current life rises with it.
    EXPECT_EQ(1500, wolf->GetBattleDataWithBuff(Tessarine::BDC_MaxLife));
    EXPECT_EQ(1500u, wolf->life);

    // A count above zero becomes the stack of the buff with that key. Zero removes the buff, and
    // both maximum and current life go back to 1000.
    field->BuffCount(7, 3, 2);
    ASSERT_EQ(1u, wolf->controller->GetBuffs().size());
    EXPECT_EQ(2, wolf->controller->GetBuffs()[0]->stack);
    field->BuffCount(7, 3, 0);
    EXPECT_TRUE(wolf->controller->GetBuffs().empty());
    EXPECT_EQ(1000, wolf->GetBattleDataWithBuff(Tessarine::BDC_MaxLife));
    EXPECT_EQ(1000u, wolf->life);

    // Count 0 drops the buff's effect even when no buff of the key is left.
    ASSERT_TRUE(wolf->AddEffect("BBuff5", "fx/buff.png", Tessarine::QMUnit::kEffectAtFeet, 0));
    ASSERT_TRUE(wolf->HasEffect("BBuff5"));
    field->BuffCount(7, 5, 0);
    EXPECT_FALSE(wolf->HasEffect("BBuff5"));
}

// ---- door and end ----

TEST_F(BattleUnitsManagerTest, TheDoorAndTheEndTellEveryController) {
    // An open door tells both parties "complete", and an ended battle tells both "failed". With
    // both flags set the hero side gets no "complete", and with the end alone it gets "complete 0"
    // before "failed 1". With neither flag nobody is told.
    struct Case {
        bool open;
        bool over;
        Calls opponent;
        Calls heroSide;
        bool doorKept;
    } cases[] = {
        {true, false, {"complete 0"}, {"complete 0"}, true},
        {true, true, {"complete 1", "failed 1"}, {"failed 1"}, false},
        {false, true, {"failed 1"}, {"complete 0", "failed 1"}, false},
        {false, false, {}, {}, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string("open ") + (c.open ? "1" : "0") + " over " + (c.over ? "1" : "0");
        // Undoes the end and the door of the previous case and clears the opponents. The hero side
        // survives a change of scene, so the hero is added again under the same id.
        ASSERT_TRUE(field->InitNextScene(sceneRecord.get()));
        stl::shared_ptr<QMBattleNpc> wolf = AddMonster(1);
        stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 0.0f);
        // Discards whatever the setup recorded, so the comparison sees just the calls caused by
        // the door.
        ProbeOf(*hero)->Take();
        AddDoor(CCPoint(900, 100));
        field->set_DoorOpenOrClose(c.open, c.over);
        EXPECT_EQ(c.opponent, ProbeOf(*wolf)->Take()) << what;
        EXPECT_EQ(c.heroSide, ProbeOf(*hero)->Take()) << what;
        EXPECT_EQ(c.doorKept, static_cast<bool>(field->get_TransDoor())) << what;
        // An ended battle lets go of its door, so the door does not read as open even when both
        // flags were passed as true.
        EXPECT_EQ(c.open && !c.over, field->get_DoorOpenOrClose()) << what;
        EXPECT_EQ(c.over, field->IsBattleOver()) << what;
    }
}

TEST_F(BattleUnitsManagerTest, TheDoorIsCloseWithin400) {
    CCPoint door;
    EXPECT_FALSE(field->BeCloseToDoor(CCPoint(0, 0), door)) << "no door";
    AddDoor(CCPoint(1000, 100));
    // The limit is the straight distance and includes 400 itself. From (1240, 420) the offsets are
    // 240 and 320, which give exactly 400, and from (1250, 420) they are 250 and 320, about 406.
    struct Case {
        CCPoint from;
        bool close;
    } cases[] = {
        {CCPoint(600, 100), true},
        {CCPoint(599, 100), false},
        {CCPoint(1000, 500), true},
        {CCPoint(1240, 420), true},
        {CCPoint(1250, 420), false},
    };
    for (const Case& c : cases) {
        // Reset before each call, so the checks below prove that the door's position is filled in
        // even when the answer is false.
        door = CCPoint(-1, -1);
        EXPECT_EQ(c.close, field->BeCloseToDoor(c.from, door)) << c.from.x << "," << c.from.y;
        EXPECT_EQ(1000.0f, door.x);
        EXPECT_EQ(100.0f, door.y);
    }
    field->set_DoorOpenOrClose(true, false);
    EXPECT_TRUE(field->get_DoorOpenOrClose());
    // Drops the last owner of the door unit. The field does not hold it, so the open flag must
    // read as false and no place counts as near, not even the door's own.
    units.clear();
    EXPECT_FALSE(field->get_DoorOpenOrClose()) << "the door unit is gone";
    EXPECT_FALSE(field->BeCloseToDoor(CCPoint(1000, 100), door));
}

// ---- leaving ----

enum Kind { kStage, kTimePrison, kTutorial, kArena, kDuel, kWorldBoss };

// A kind without a case of its own gets the plain field, as kStage does. A new kind must therefore
// be added here, or its tests would run on the wrong class without failing to build.
stl::shared_ptr<BattleUnitsManager> MakeField(Kind kind) {
    switch (kind) {
        case kTimePrison:
            return Tessarine::BattleUnitsManager_TimePrision::make();
        case kTutorial:
            return Tessarine::BattleUnitsManager_Newbie::make();
        case kArena:
            return Tessarine::BattleUnitsManager_JJC::make();
        case kDuel:
            return Tessarine::BattleUnitsManager_PK::make();
        case kWorldBoss:
            return Tessarine::BattleUnitsManager_WorldBoss::make();
        default:
            return BattleUnitsManager::make();
    }
}

// Pins the number behind each kind, and checks that a field used as a battle hands out a pointer
// to itself.
TEST_F(BattleUnitsManagerTest, EachKindHasItsCode) {
    const std::pair<Kind, int> cases[] = {{kStage, 6},  {kTimePrison, 8}, {kTutorial, 9},
                                          {kArena, 7}, {kDuel, 10},      {kWorldBoss, 2}};
    for (const std::pair<Kind, int>& c : cases) {
        stl::shared_ptr<BattleUnitsManager> made = MakeField(c.first);
        EXPECT_EQ(c.second, made->get_Kind());
        EXPECT_EQ(made, made->get_Battle());
    }
}

TEST_F(BattleUnitsManagerTest, LeavingAsksWhileTheBattleRunsAndSendsPerKind) {
    const char* const plain = "战斗尚未结束\n确定要离开吗？";
    const char* const surrender = "战斗尚未结束，现在离开将视为认输，确定要离开吗？";
    const char* const ghost = "战斗尚未结束，再进时将从幽灵状态开始计时，确定要离开吗？";
    // While the battle runs, arena and duel ask with the surrender text and send 271. In a stage
    // or time prison the plain text is asked and 262 is sent. For the world boss it is the boss
    // status that decides: 2 leaves at once, while 1 and 4 ask, and with 4 the question comes even
    // when the battle is over.
    struct Case {
        Kind kind;
        bool over;
        int bossStatus;
        const char* asked;  // null: sent at once
        unsigned short packet;
    } cases[] = {
        {kStage, false, 0, plain, 262},      {kStage, true, 0, nullptr, 262},
        {kTimePrison, false, 0, plain, 262}, {kTutorial, true, 0, nullptr, 262},
        {kArena, false, 0, surrender, 271},  {kArena, true, 0, nullptr, 262},
        {kDuel, false, 0, surrender, 271},   {kDuel, true, 0, nullptr, 262},
        {kWorldBoss, false, 2, nullptr, 262}, {kWorldBoss, false, 4, ghost, 262},
        {kWorldBoss, false, 1, ghost, 262},  {kWorldBoss, true, 4, ghost, 262},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.kind) + " over " + std::to_string(c.over) + " status " +
                                 std::to_string(c.bossStatus);
        field = MakeField(c.kind);
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
        stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 0.0f);
        // All kinds get the boss subject, so a status of 0 is also present where it should not
        // matter.
        stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        boss->status = c.bossStatus;
        ASSERT_TRUE(hero->AddSubject(boss));
        if (c.over) field->set_DoorOpenOrClose(false, true);
        // The log and the frames are emptied after the setup, since the text of the box is looked
        // up in the log and the frames are counted exactly.
        table_test_support::ClearLog();
        TakeFrames();

        field->LeaveBattle();
        Tessarine::MessageLayer* box = OpenBox();
        // With no question expected there is no box to answer, so the case ends after checking
        // that one frame, and no other, was sent.
        if (!c.asked) {
            EXPECT_EQ(nullptr, box) << what;
            EXPECT_EQ(1, CountFrames(NullFrame(c.packet))) << what;
            EXPECT_EQ(1u, TakeFrames().size()) << what;
            continue;
        }
        ASSERT_NE(nullptr, box) << what;
        EXPECT_TRUE(table_test_support::LogHas(c.asked)) << what;
        // Opening the box must not send anything yet. The packet belongs to the answer.
        EXPECT_TRUE(TakeFrames().empty()) << what;
        box->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
        EXPECT_EQ(1, CountFrames(NullFrame(c.packet))) << what;
        EXPECT_EQ(1u, TakeFrames().size()) << what;

        // The second button leaves nothing.
        field->LeaveBattle();
        box = OpenBox();
        ASSERT_NE(nullptr, box) << what;
        box->onCloseMessageBox(Tessarine::MessageLayer::kResultSecond);
        EXPECT_TRUE(TakeFrames().empty()) << what;
    }
}

TEST_F(BattleUnitsManagerTest, ABoxAnsweredAfterTheBattleIsGoneDoesNothing) {
    // The battle is running, so leaving opens a box whose answer would normally send the leave
    // packet.
    field->LeaveBattle();
    Tessarine::MessageLayer* box = OpenBox();
    ASSERT_NE(nullptr, box);
    // Keeps the box alive while the field goes away. The matching release has to come after the
    // answer, as the box is still used until then.
    box->retain();
    // Drops the fixture's pointer to the field. No frame follows the answer, so the box must not
    // act for a battle that is gone.
    field = stl::shared_ptr<BattleUnitsManager>();
    box->onCloseMessageBox(Tessarine::MessageLayer::kResultFirst);
    box->release();
    EXPECT_TRUE(TakeFrames().empty());
}

// ---- the world boss ----

TEST_F(BattleUnitsManagerTest, TheHeroEntersTheBossFightAsAGhostWhileTheBossIsUp) {
    // The same entry under two boss states: with status 1 the hero becomes a ghost, with status 2
    // he does not. Packet 268 with 0 is sent in both.
    for (int status : {1, 2}) {
        field = Tessarine::BattleUnitsManager_WorldBoss::make();
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), 1));
        stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 200.0f);
        Tessarine::ActionShape* figure = GiveFigure(*hero, CCPoint(200, 100));
        ASSERT_NE(nullptr, figure);
        ASSERT_NE(nullptr, figure->GetSprite());
        // The colour is taken before entering and compared afterwards, so the test needs to know
        // only that it changed, not which grey is used.
        const cocos2d::ccColor3B before = figure->GetSprite()->getColor();
        stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        boss->status = status;
        ASSERT_TRUE(hero->AddSubject(boss));
        TakeFrames();

        field->OnEnterScene();
        EXPECT_EQ(1, CountFrames(IntFrame(268, 0))) << status;
        const cocos2d::ccColor3B after = figure->GetSprite()->getColor();
        const bool grey = after.r != before.r || after.g != before.g || after.b != before.b;
        stl::shared_ptr<Tessarine::QMBattleStateUnit> ghost = hero->controller->GetBattleState(Tessarine::BBS_Dead);
        // Being a ghost is the dead state with a duration of 15 s together with the recoloured
        // figure. Both must come together, and both must be missing for status 2.
        if (status == 1) {
            EXPECT_TRUE(grey);
            ASSERT_TRUE(ghost);
            EXPECT_NEAR(15.0f, ghost->duration, 1e-3);
        } else {
            EXPECT_FALSE(grey);
            EXPECT_FALSE(ghost);
        }
    }
}

// ---- rivals ----

// Two hero records of profession 3: the first in table order lends its body.
const char* const kHeroes =
    "<Table>"
    "<item ID='4' Guid='3A000004-0000-0000-0000-000000000004' Name='a' Profession='3' HeadIcon='head/a.png'"
    " BR='30' BH='90' AI='3C000004-0000-0000-0000-000000000004'/>"
    "<item ID='5' Guid='3A000005-0000-0000-0000-000000000005' Name='b' Profession='3' HeadIcon='head/b.png'"
    " BR='99' BH='99'/>"
    "</Table>";

// A template because the arena and duel packets are separate types that share these field names.
// The duel's position fields are set by its own test, as FillRival does not touch them.
template <class Packet>
void FillRival(Packet& packet, const std::vector<unsigned>& skills) {
    packet.rivalName = "rival";
    packet.rivalProfession = 3;
    // Gives each stat its own value, 100 times its place counted from 1, so a stat copied to the
    // wrong field shows. The fourteenth is 1400.
    for (int i = 0; i < Tessarine::JJCRivalStat_Count; ++i) packet.rivalStats[i] = 100u * (i + 1);
    packet.rivalSkills = skills;
}

// Runs the same packet content through the arena and the duel and expects the same rival from
// both, apart from its position.
TEST_F(BattleUnitsManagerTest, AHeroRivalTakesItsSkillsInTriples) {
    battle_unit_test_support::SkillTableWithTestRecords();
    table_test_support::StoreTableSwap<Tessarine::HeroAttribute> heroes(Tessarine::theAtt.m_HeroAttribute, kHeroes);
    // Two full triples, {0, 101, 0} and {1, 104, 0}, and a single 2 left over. The middle value of
    // a triple is the skill id, and the incomplete one makes no skill.
    const std::vector<unsigned> seven = {0, 101, 0, 1, 104, 0, 2};
    for (bool duel : {false, true}) {
        stl::shared_ptr<QMBattleNpc> rival;
        bool made = false;
        if (duel) {
            stl::shared_ptr<Tessarine::BattleUnitsManager_PK> pk = Tessarine::BattleUnitsManager_PK::make();
            // The fixture's helpers work on field, while the typed pointer is kept for the calls
            // that just this kind of battle has.
            field = pk;
            ASSERT_TRUE(pk->InitBattle(map.get(), sceneRecord.get(), 1));
            // The rival's unit has to be in party 0 before the packet is handled: InitHeroRival
            // takes a unit that is already there and gives it its data.
            rival = AddMonster(pk->getNewBattleId(0));
            Tessarine::NetPacket_EnterPK_HeroRival packet(266);
            FillRival(packet, seven);
            packet.rivalX = 640;
            packet.rivalY = 96;
            made = pk->InitHeroRival(packet);
            EXPECT_EQ(rival, pk->get_Rival());
        } else {
            stl::shared_ptr<Tessarine::BattleUnitsManager_JJC> jjc = Tessarine::BattleUnitsManager_JJC::make();
            field = jjc;
            ASSERT_TRUE(jjc->InitBattle(map.get(), sceneRecord.get(), 1));
            rival = AddMonster(jjc->getNewBattleId(0));
            Tessarine::NetPacket_EnterJJC_HeroRival packet(265);
            FillRival(packet, seven);
            made = jjc->InitHeroRival(packet);
            EXPECT_EQ(rival, jjc->get_Rival());
        }
        ASSERT_TRUE(made) << duel;
        // These battles start without a level record, so the level id reads as 0.
        EXPECT_EQ(0u, field->GetBattleStageDLevelId());
        ASSERT_EQ(2u, rival->skills.size()) << "the seventh value is left";
        ASSERT_TRUE(rival->GetConfigSkill(0));
        ASSERT_TRUE(rival->GetConfigSkill(1));
        EXPECT_EQ(101u, rival->GetConfigSkill(0)->GetSkillAttribute()->ID);
        EXPECT_EQ(104u, rival->GetConfigSkill(1)->GetSkillAttribute()->ID);
        EXPECT_FALSE(rival->GetConfigSkill(2));

        // The rival's record is put together from two sources. The name and the stats come from
        // the packet, while BR, BH and the head icon come from a hero record of the same
        // profession, here the values 30 and 90 of hero 4 and not the 99 of hero 5.
        const Tessarine::BattleNpcAttribute* record = rival->GetNpcAttribute();
        ASSERT_NE(nullptr, record);
        EXPECT_EQ("rival", table_test_support::Text(record->Name));
        EXPECT_EQ(30u, record->BR);
        EXPECT_EQ(90u, record->BH);
        EXPECT_EQ("head/a.png", table_test_support::Text(record->HeadIcon));
        EXPECT_EQ(0u, record->HpCount);
        // MaxLife takes the first stat, 100, and Intelligence the fourteenth, 1400. The current
        // life is filled up to the new maximum.
        EXPECT_EQ(100, record->BD.MaxLife.x);
        EXPECT_EQ(1400, record->BD.Intelligence.x);
        EXPECT_EQ(100u, rival->life);
        // The duel packet carries a position and the rival is put there. The arena packet is given
        // none, so its rival stays at 0.
        if (duel) {
            EXPECT_EQ(640.0f, rival->battlePos.x);
            EXPECT_EQ(96.0f, rival->battlePos.y);
        } else {
            EXPECT_EQ(0.0f, rival->battlePos.x);
        }
    }
}

TEST_F(BattleUnitsManagerTest, RivalsThatCannotBeBuilt) {
    // Goes through the reasons for a refusal one after another on a single arena field, each step
    // removing the cause of the one before.
    table_test_support::StoreTableSwap<Tessarine::HeroAttribute> heroes(Tessarine::theAtt.m_HeroAttribute, kHeroes);
    stl::shared_ptr<Tessarine::BattleUnitsManager_JJC> jjc = Tessarine::BattleUnitsManager_JJC::make();
    field = jjc;
    ASSERT_TRUE(jjc->InitBattle(map.get(), sceneRecord.get(), 1));
    Tessarine::NetPacket_EnterJJC_HeroRival packet(265);
    FillRival(packet, {});
    EXPECT_FALSE(jjc->InitHeroRival(packet)) << "party 0 empty";

    // A unit that is no battle NPC.
    stl::shared_ptr<QMBattleUnit> other = battle_unit_test_support::MakeUnit(100, 10);
    other->battleId = 1;
    ASSERT_TRUE(field->AddBattleRole(other, 0));
    EXPECT_FALSE(jjc->InitHeroRival(packet));
    EXPECT_FALSE(jjc->get_Rival());
    // Clears id 1, so that the monster added next is the one unit in party 0.
    ASSERT_TRUE(field->RemoveBattleRole(1, 0));

    stl::shared_ptr<QMBattleNpc> rival = AddMonster(1);
    // The hero table holds profession 3 alone, so nobody can lend a body for 9.
    packet.rivalProfession = 9;
    EXPECT_FALSE(jjc->InitHeroRival(packet)) << "no hero record of the profession";
    Tessarine::NetPacket_EnterJJC_NpcRival npc(264);
    npc.rivalRecordId = 424242;
    EXPECT_FALSE(jjc->InitNpcRival(npc)) << "no such record";
    // The unit was found before the records were looked up, so it stays remembered as the rival
    // although both calls failed. A rival being set is therefore no proof that it was built.
    EXPECT_EQ(rival, jjc->get_Rival());
}

TEST_F(BattleUnitsManagerTest, AnNpcRivalIsMadeFromItsRecord) {
    // For an NPC rival the packet names just a record id. Name and life come from that record, so
    // MaxLife 2222 becomes the current life.
    table_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute> npcs(
        Tessarine::theAtt.m_BattleNpcAttribute,
        "<Table><item ID='31' Guid='B0000031-0000-0000-0000-000000000031' Name='champion'>"
        "<BD MaxLife='2222'/></item></Table>");
    stl::shared_ptr<Tessarine::BattleUnitsManager_JJC> jjc = Tessarine::BattleUnitsManager_JJC::make();
    field = jjc;
    ASSERT_TRUE(jjc->InitBattle(map.get(), sceneRecord.get(), 1));
    stl::shared_ptr<QMBattleNpc> rival = AddMonster(1);
    Tessarine::NetPacket_EnterJJC_NpcRival packet(264);
    packet.rivalRecordId = 31;
    ASSERT_TRUE(jjc->InitNpcRival(packet));
    EXPECT_EQ("champion", table_test_support::Text(rival->GetNpcAttribute()->Name));
    EXPECT_EQ(2222u, rival->life);
}

// The position packet holds x, y and a battle id in n1, n2 and n3. It moves the rival when the id
// is the rival's own.
TEST_F(BattleUnitsManagerTest, TheDuelRivalWalksWhereTheServerSays) {
    table_test_support::StoreTableSwap<Tessarine::HeroAttribute> heroes(Tessarine::theAtt.m_HeroAttribute, kHeroes);
    stl::shared_ptr<Tessarine::BattleUnitsManager_PK> pk = Tessarine::BattleUnitsManager_PK::make();
    field = pk;
    ASSERT_TRUE(pk->InitBattle(map.get(), sceneRecord.get(), 1));
    Tessarine::NetPacket_IntIntInt position(396);
    position.n1 = 500;
    position.n2 = 64;
    position.n3 = 3;
    // Handled while there is no rival yet, which must pass without effect.
    pk->SynPlayerPos(position);  // before the rival exists

    stl::shared_ptr<QMBattleNpc> rival = AddMonster(3);
    Tessarine::NetPacket_EnterPK_HeroRival packet(266);
    FillRival(packet, {});
    ASSERT_TRUE(pk->InitHeroRival(packet));
    // Drops the calls recorded while the rival was being built, so that the moves alone are
    // compared.
    ProbeOf(*rival)->Take();
    pk->SynPlayerPos(position);
    // Id 4 is not the rival's, so the second packet adds no call and a single move to (500, 64)
    // remains.
    position.n3 = 4;
    pk->SynPlayerPos(position);
    EXPECT_EQ((Calls{"move (500,64)"}), ProbeOf(*rival)->Take());
}

// ---- preloading ----

// Monster 41 is recoloured (hue 90, saturation 50, lightness -20) and knows
// skill 105; monster 42 keeps its colours.
const char* const kPreloadNpcs =
    "<Table>"
    "<item ID='41' Guid='B0000041-0000-0000-0000-000000000041' Name='red' Action='scene/actor/actor.xml'"
    " ShapeColorH='90' ShapeColorS='50' ShapeColorL='-20' Skills='5C000069-0000-0000-0000-000000000105;'/>"
    "<item ID='42' Guid='B0000042-0000-0000-0000-000000000042' Name='plain' Action='scene/actor/actor.xml'/>"
    "</Table>";

TEST_F(BattleUnitsManagerTest, PreloadingWarmsTheExtraMonstersOnceWithTheirColours) {
    battle_unit_test_support::SkillTableWithTestRecords();
    table_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute> npcs(Tessarine::theAtt.m_BattleNpcAttribute,
                                                                           kPreloadNpcs);
    // The middle Guid has no record in the table. It still counts towards the three entries,
    // because the list keeps Guids without looking them up, and preloading has to pass over it.
    REF<Tessarine::BattleSceneAttribute> record = table_test_support::ReadNewRecord<Tessarine::BattleSceneAttribute>(
        "<item ID='7' Guid='5F000007-0000-0000-0000-000000000007' ExtraM='B0000041-0000-0000-0000-000000000041;"
        "B0000099-0000-0000-0000-000000000099;B0000042-0000-0000-0000-000000000042;'/>");
    ASSERT_EQ(3u, record->ExtraM.size());
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    const std::string texture = "scene/actor/run.png";
    // Both monsters use the same picture, and the cache tells them apart by a key that includes
    // the colour change. The table's 90, 50 and -20 become 0.25, 0.5 and -0.2: the hue is divided
    // by 360, the other two by 100.
    const std::string recoloured = cocos2d::CCTextureCache::cacheKey(
        texture.c_str(), Tessarine::CCHSLPretreatment::create(0.25f, 0.5f, -0.2f));
    for (bool monsterOnField : {false, true}) {
        // Empties the cache, so a picture found in the second pass cannot be left over from the
        // first.
        cache->removeAllTextures();
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), record.get(), 1));
        // A monster of record 41 on the field has its files warmed already.
        if (monsterOnField) {
            // Built from record 41 itself instead of through AddMonster, because the preloading
            // has to recognise it as the same record as the one in ExtraM.
            stl::shared_ptr<QMBattleNpc> red = QMBattleNpc::make();
            ASSERT_TRUE(red->Initialize(Tessarine::theAtt.m_BattleNpcAttribute.FindAttribute(41)));
            red->set_BattleID(1);
            units.push_back(red);
            ASSERT_TRUE(field->AddBattleRole(red, 0));
        }
        field->PreloadAllUnitSource();
        // The cache is looked at after the textures have been delivered. Before that, a missing
        // picture could simply be one that has not arrived.
        ASSERT_TRUE(DeliverTextures());
        EXPECT_TRUE(cache->textureForKey(texture.c_str())) << "monster 42's own colours";
        // With monster 41 on the field its recoloured picture is not asked for again, so after the
        // cache was emptied it stays missing. That absence is how the test sees the skipped entry.
        EXPECT_EQ(!monsterOnField, cache->textureForKey(recoloured.c_str()) != nullptr) << recoloured;
    }
}

// ---- records ----

TEST_F(BattleUnitsManagerTest, TheSceneRecordGivesTheConditionTexts) {
    // The fixture's scene has no pass condition, so the field answers with a time of 0 and an
    // empty text.
    EXPECT_EQ(0, field->GetTimeCondition());
    EXPECT_TRUE(field->GetSucDescription(1).IsEmpty());
    char id[32];
    // The class id is needed as decimal text inside the XML. The cast makes the argument match the
    // %llu format.
    std::snprintf(id, sizeof(id), "%llu",
                  static_cast<unsigned long long>(Tessarine::BattlePassCondition_TimeLimit::CLASS_ID));
    REF<Tessarine::BattleSceneAttribute> record = table_test_support::ReadNewRecord<Tessarine::BattleSceneAttribute>(
        std::string("<item ID='6' Guid='5F000006-0000-0000-0000-000000000006'><PassCondition ID='") + id +
        "' desc='x' Secs='90' SucOrFail='True'/></item>");
    ASSERT_TRUE(record->PassCondition);
    ASSERT_TRUE(field->InitNextScene(record.get()));
    // Secs of the condition comes through as the time limit once the scene has been changed.
    EXPECT_EQ(90, field->GetTimeCondition());
    // The field's text is compared with the condition's own instead of a fixed wording, and the
    // next check makes sure that the two are not equal just by being empty.
    EXPECT_EQ(table_test_support::Text(record->PassCondition->GetDescription(0)),
              table_test_support::Text(field->GetSucDescription(0)));
    EXPECT_FALSE(field->GetSucDescription(0).IsEmpty());
}

TEST_F(BattleUnitsManagerTest, RollsPerMille) {
    // The draw is reduced to 0 to 999 and succeeds when it lies below the chance. 1500 counts as
    // 500, so 501 succeeds and 500 fails, and at 1000 even the largest draw succeeds.
    struct Case {
        int drawn;
        int perMille;
        bool success;
    } cases[] = {
        {999, 1000, true}, {999, 999, false}, {0, 1, true},       {0, 0, false},
        {1500, 501, true}, {1500, 500, false}, {KDX::RandomSource::kMax, 1000, true},
    };
    for (const Case& c : cases) {
        // The script supplies one draw, and Used confirms that exactly one was taken, also for the
        // certain outcomes at 0 and 1000. Skipping the draw there would shift all later scripted
        // numbers.
        KDX::ScopedRandomScript script({c.drawn});
        EXPECT_EQ(c.success, field->GetRandSucseed(c.perMille)) << c.drawn << " " << c.perMille;
        EXPECT_EQ(1u, script.Used());
    }
    // Without a script the draws vary, yet 1000 must always succeed and 0 must never do so.
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(field->GetRandSucseed(1000));
        EXPECT_FALSE(field->GetRandSucseed(0));
    }
}

}  // namespace battleunitsmanager_test

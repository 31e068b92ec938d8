// The player's hero in a whole battle on the stepped clock: loaded with its
// skill page, under the stage controller with auto fight on, against two
// wolves, one near and one far. The test plays the server and the player:
// it tells units left at 1 life dead, switches the XP mode on, kills and
// revives the hero, opens the door and opens chests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BattleSimulationScene.h"
#include "HeroBattleTestSupport.h"
#include "base/RandomSource.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "cocos2d/CCGeometry.h"
#include "net/NetStream.h"
#include "net/packets/CombatPackets.h"
#include "support/GameTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace hero_battle_simulation_test {

using cocos2d::CCPoint;
using Tessarine::HeroBattleManager;
using Tessarine::NetPacket_CastSkill;
using Tessarine::QMBattleNpc;
using Tessarine::QMHeroUnit;

const float kDt = 0.05f;
const unsigned kHeroId = 1001;
const unsigned kNearWolf = 1;
const unsigned kFarWolf = 2;
const int kComboWindow = 2;
const float kChainWindow = 2.0f;  // the chain skills' follow-up window, s
const int kFightSteps = 2400;
const int kGhostSteps = 1040;
const char* const kPage = "<Skill Active=\"801;802;803\" Passive=\"850\" c0=\"801\" XP=\"850\"/>";

const battle_simulation::FighterStats kWeakWolf = {
    "wolf", Tessarine::NPC_Monster, 300, 60, 20, 0, 0, battle_simulation::kWolfAI, battle_simulation::kMeleeGuid};

stl::shared_ptr<Tessarine::BattleManager> MakeNormal(QMHeroUnit* hero) {
    return Tessarine::HeroBattleManager_Normal::make(hero);
}

struct Cast {
    int step;
    unsigned skill;
};
struct Combo {
    int step;
    int value;
};

struct Outcome {
    std::vector<unsigned char> transcript;
    std::vector<Cast> casts;    // the hero's casts (272)
    std::vector<Combo> combos;  // the combo events with a count
    // The XP key: the toast at 999, the 275s at 999 and at 1000, the XP
    // attacks taken of eleven and the 277s sent.
    std::string angerToast;
    int xpAsksAt999 = -1;
    int xpAsksAt1000 = -1;
    int xpAttacksTaken = 0;
    int xpAttacksSent = 0;
    // Revivals: the price before each, the 279 each sent, auto fight after.
    std::vector<int> revivePrices;
    std::vector<int> reviveAsks;
    std::vector<bool> autoFightAfterRevival;
    // The ghost: state 128 just before and just after 50 s.
    bool ghostBefore = false;
    bool ghostAfter = true;
    // The door walk: the hero's state at its start, how far the door was,
    // and the steps from its start to the next scene.
    bool walkLocked = false;
    int walkActionState = -1;
    float walkDistance = -1.0f;
    int walkSteps = -1;
    // The 287s of the first chest, of a second free one, of a paid one.
    std::vector<int> chestFrames;
    bool fightOver = false;
};

class HeroBattleSimulationTest : public hero_battle_test_support::HeroBattleFixture {
protected:
    HeroBattleSimulationTest() { ownTables = false; }
    void SetUp() override {
        HeroBattleFixture::SetUp();
        tables.reset(new battle_simulation::SimulationTables(
            hero_battle_test_support::HeroSkillItems(),
            battle_simulation::AIRecordXml(20, hero_battle_test_support::kHeroAIGuid, "hero",
                                           hero_battle_test_support::kChainFirstGuid, 0, "")));
        ASSERT_TRUE(tables->ok());
        LoadGround(battle_simulation::Ground(), battle_simulation::kAreaPoints);
    }
    void TearDown() override {
        HeroBattleFixture::TearDown();
        tables.reset();
    }

    static void AppendNumber(std::vector<unsigned char>& out, uint32_t n) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(n >> (8 * i)));
    }

    // One frame: the director, the field, the frames the client sent and
    // the server's deaths of monsters left at 1 life.
    void Frame(Outcome& run, int step, const std::vector<stl::shared_ptr<QMBattleNpc>>& wolves) {
        frame(kDt);
        Step(kDt, 1);
        for (std::vector<unsigned char>& bytes : TakeFrames()) {
            AppendNumber(run.transcript, static_cast<uint32_t>(step));
            run.transcript.insert(run.transcript.end(), bytes.begin(), bytes.end());
            NetPacket_CastSkill cast(272);
            Tessarine::NetReadStream in(bytes.data(), static_cast<unsigned long>(bytes.size()));
            if (bytes.size() >= 2 && (bytes[0] | (bytes[1] << 8)) == 272 && cast.ReadStream(in) &&
                cast.casterBattleId == kHeroId)
                run.casts.push_back(Cast{step, cast.skillId});
        }
        for (const stl::shared_ptr<QMBattleNpc>& wolf : wolves) {
            if (wolf->life != 1 || !field->FindBattleUnit(wolf->battleId, 0) || wolf->controller->IsFinished())
                continue;
            if (wolf->controller->HasBattleState(Tessarine::BBS_Dead)) continue;
            AppendNumber(run.transcript, 278);
            AppendNumber(run.transcript, wolf->battleId);
            field->OnRoleDead(wolf->battleId);
        }
    }

    Outcome Simulate(unsigned seed) {
        Outcome run;
        field = Tessarine::BattleUnitsManager::make();
        EXPECT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(),
                                      battle_field_test_support::kInstanceId));
        KDX::RandomSource::Seed(seed);
        Tessarine::theAtt.reviveCost = {10, 20, 50};
        level->NormalSet = _String2Guid("3A000001-0000-0000-0000-000000000001");

        stl::shared_ptr<QMHeroUnit> hero = AddFightingHero(200.0f, &MakeNormal, kPage, kComboWindow);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 1000, false, false, false, false);
        controller->event += KDX::Delegate<void(Tessarine::BattleEvent, int)>(
            [this, &run](Tessarine::BattleEvent e, int v) {
                if (e == Tessarine::BattleEvent_Combo && v > 0) run.combos.push_back(Combo{currentStep, v});
            });
        std::vector<stl::shared_ptr<QMBattleNpc>> wolves;
        const struct {
            unsigned id;
            CCPoint at;
        } spots[] = {{kNearWolf, CCPoint(330.0f, 112.0f)}, {kFarWolf, CCPoint(1150.0f, 112.0f)}};
        for (const auto& spot : spots) {
            REF<Tessarine::BattleNpcAttribute> record = battle_simulation::FighterRecord(900 + spot.id, kWeakWolf);
            stl::shared_ptr<QMBattleNpc> wolf = battle_simulation::AddFighter(*map, field, record.get(), spot.id, 0,
                                                                               spot.at);
            EXPECT_TRUE(wolf);
            if (!wolf) return run;
            units.push_back(wolf);
            wolves.push_back(wolf);
        }
        EXPECT_TRUE(DeliverTextures());
        TakeFrames();
        controller->OpenOrCloseAutoFight(true);
        EXPECT_TRUE(controller->IsAutoFight());

        // The fight, until both wolves are told dead.
        currentStep = 0;
        auto dead = [&wolves]() {
            for (const stl::shared_ptr<QMBattleNpc>& w : wolves)
                if (w->life > 1) return false;
            return true;
        };
        for (; currentStep < kFightSteps && !dead(); ++currentStep) Frame(run, currentStep, wolves);
        run.fightOver = dead();
        Frame(run, currentStep++, wolves);

        // The XP key.
        hero->ModifySingleValue(Tessarine::SVC_XP, 999, false, false);
        controller->CastXPSkill(false, false);
        run.angerToast = test_support::TakeToast();
        run.xpAsksAt999 = CountFrames(NullFrame(275));
        hero->ModifySingleValue(Tessarine::SVC_XP, 1000, false, false);
        controller->CastXPSkill(false, false);
        run.xpAsksAt1000 = CountFrames(NullFrame(275));
        Frame(run, currentStep++, wolves);
        field->OnHeroCastXPSkill(true);
        for (int i = 0; i < 11; ++i)
            if (controller->XPSkillAttack()) ++run.xpAttacksTaken;
        run.xpAttacksSent = CountFrames(NullFrame(277));
        Frame(run, currentStep++, wolves);
        field->OnHeroCastXPSkill(false);

        // Four deaths, each revived for the list's price.
        for (int round = 0; round < 4; ++round) {
            field->OnRoleDead(kHeroId);
            run.revivePrices.push_back(controller->GetReviveGold());
            controller->Revive();
            run.reviveAsks.push_back(CountFrames(NullFrame(279)));
            Frame(run, currentStep++, wolves);
            controller->OnRevive();
            run.autoFightAfterRevival.push_back(controller->IsAutoFight());
            Frame(run, currentStep++, wolves);
        }

        // A ghost for 50 s.
        field->OnRoleDead(kHeroId);
        for (int i = 0; i < kGhostSteps; ++i) {
            if (i == 990) run.ghostBefore = controller->HasBattleState(Tessarine::BBS_Dead);
            Frame(run, currentStep++, wolves);
        }
        run.ghostAfter = controller->HasBattleState(Tessarine::BBS_Dead);
        controller->OnRevive();

        // The door opens beyond reach on the hero's side of the pillar: the
        // hero walks to it and through it.
        hero->set_Location(CCPoint(600.0f, 112.0f), true, false);
        const CCPoint doorAt(1180.0f, 112.0f);
        stl::shared_ptr<Tessarine::QMPopulaceUnit> door = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
        GiveFigure(*door, doorAt);
        units.push_back(door);
        field->set_TransDoor(door);
        probe.Take();
        field->set_DoorOpenOrClose(true, false);
        int walkStart = -1;
        for (int i = 0; i < 1200 && probe.calls.empty(); ++i) {
            Frame(run, currentStep++, wolves);
            if (walkStart < 0 && controller->HasBattleState(Tessarine::BBS_ActionLock) &&
                controller->GetActionState() == Tessarine::BAS_Running) {
                walkStart = currentStep;
                run.walkLocked = true;
                run.walkActionState = controller->GetActionState();
                run.walkDistance = std::hypot(hero->battlePos.x - doorAt.x, hero->battlePos.y - doorAt.y);
            }
        }
        if (walkStart >= 0 && probe.Take() == std::vector<std::string>{"next scene"})
            run.walkSteps = currentStep - walkStart;

        // Chests: one free one is allowed.
        TakeFrames();
        controller->BattleResultAward(0, 0);
        run.chestFrames.push_back(static_cast<int>(TakeFrames().size()));
        field->OnChestAward(false, 0, 1);
        controller->BattleResultAward(1, 0);
        run.chestFrames.push_back(static_cast<int>(TakeFrames().size()));
        return run;
    }

    std::unique_ptr<battle_simulation::SimulationTables> tables;
    int currentStep = 0;
};

TEST_F(HeroBattleSimulationTest, TheHeroFightsDiesRevivesAndLeavesByTheDoor) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);
    ASSERT_TRUE(run.fightOver) << "both wolves beaten";

    // The chain: each follow-up comes within its window after the skill
    // before it; a cast after the window has closed starts the chain again.
    ASSERT_GE(run.casts.size(), 4u);
    bool wholeChain = false;
    for (size_t i = 0; i < run.casts.size(); ++i) {
        const Cast& c = run.casts[i];
        SCOPED_TRACE("cast " + std::to_string(i) + " of " + std::to_string(c.skill) + " at step " +
                     std::to_string(c.step));
        if (i == 0) {
            EXPECT_EQ(801u, c.skill);
            continue;
        }
        const Cast& before = run.casts[i - 1];
        const float gap = static_cast<float>(c.step - before.step) * kDt;
        if (c.skill == 802) {
            EXPECT_EQ(801u, before.skill);
        }
        if (c.skill == 803) {
            EXPECT_EQ(802u, before.skill);
        }
        if (gap > kChainWindow + 1.0f) {
            EXPECT_EQ(801u, c.skill) << "the window has closed";
        }
        if (i >= 2 && c.skill == 803 && before.skill == 802 && run.casts[i - 2].skill == 801) wholeChain = true;
    }
    EXPECT_TRUE(wholeChain);
    bool restarted = false;
    for (size_t i = 1; i < run.casts.size(); ++i)
        if (static_cast<float>(run.casts[i].step - run.casts[i - 1].step) * kDt > kChainWindow + 1.0f) restarted = true;
    EXPECT_TRUE(restarted) << "the walk to the far wolf outlasts the window";

    // The combo: hits within the window add up, hits 3 s apart start anew.
    ASSERT_GE(run.combos.size(), 3u);
    bool lapsed = false;
    for (size_t i = 1; i < run.combos.size(); ++i) {
        const float gap = static_cast<float>(run.combos[i].step - run.combos[i - 1].step) * kDt;
        if (gap >= 3.0f) {
            EXPECT_EQ(1, run.combos[i].value) << "step " << run.combos[i].step;
            lapsed = true;
        } else if (gap < static_cast<float>(kComboWindow)) {
            EXPECT_EQ(run.combos[i - 1].value + 1, run.combos[i].value) << "step " << run.combos[i].step;
        }
    }
    EXPECT_TRUE(lapsed);

    EXPECT_EQ("怒气集满后才能释放爆发技", run.angerToast);
    EXPECT_EQ(0, run.xpAsksAt999);
    EXPECT_EQ(1, run.xpAsksAt1000);
    EXPECT_EQ(10, run.xpAttacksTaken);
    EXPECT_EQ(10, run.xpAttacksSent);

    EXPECT_EQ((std::vector<int>{10, 20, 50, 50}), run.revivePrices);
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), run.reviveAsks);
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), run.autoFightAfterRevival);
    EXPECT_TRUE(run.ghostBefore);
    EXPECT_FALSE(run.ghostAfter);

    EXPECT_TRUE(run.walkLocked);
    EXPECT_EQ(Tessarine::BAS_Running, run.walkActionState);
    EXPECT_GE(run.walkDistance, 0.0f);
    EXPECT_LE(run.walkDistance, Tessarine::BattleUnitsManager::kDoorReach);
    EXPECT_NEAR(HeroBattleManager::kDoorWalkMs / 1000.0f, run.walkSteps * kDt, 2 * kDt);

    EXPECT_EQ((std::vector<int>{1, 0}), run.chestFrames) << "one free chest";
}

TEST_F(HeroBattleSimulationTest, OneSeedGivesOneTranscript) {
    const Outcome first = Simulate(battle_field_test_support::kSeed);
    units.clear();
    const Outcome again = Simulate(battle_field_test_support::kSeed);
    ASSERT_FALSE(first.transcript.empty());
    EXPECT_TRUE(first.transcript == again.transcript) << first.transcript.size() << " vs " << again.transcript.size();
}

}  // namespace hero_battle_simulation_test

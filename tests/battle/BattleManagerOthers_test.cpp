// The controllers of other players and of the world boss on the headless
// battle: another player's casts replay where it cast and hurt nobody; the
// world boss hits the players' side but for shielded helpers.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "base/XString.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"

namespace battlemanagerothers_test {

using cocos2d::CCPoint;
using Tessarine::BattleManager;
using Tessarine::BattleManager_Player;
using Tessarine::BattleManager_WorldBoss;
using Tessarine::QMBattleNpc;
using Tessarine::QMBattleUnit;
using Tessarine::QMHeroUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillDamageAttribute;
using Tessarine::SkillSegmentAttribute;

// Another player's controller noting where its walks go and end.
class NotingPlayer : public BattleManager_Player {
public:
    using BattleManager_Player::HeroMove;

    // The note is written before the base method runs, so it stands ahead of any end of the move
    // that the base call may report. The casts to int drop fractions, so a target of 320.5 would
    // be noted as 320.
    bool HeroMove(const CCPoint& point) override {
        notes.push_back("move (" + std::to_string(static_cast<int>(point.x)) + "," +
                        std::to_string(static_cast<int>(point.y)) + ")");
        return BattleManager_Player::HeroMove(point);
    }
    // Noted first and then handed on, so the controller's state after a move is that of the real
    // controller and can be checked beside the notes.
    void OnMoveEnd(bool failed) override {
        notes.push_back(failed ? "move end: failed" : "move end: arrived");
        BattleManager_Player::OnMoveEnd(failed);
    }

    // Compared as a whole list, so a second move or an unexpected end fails a case just as a
    // missing one does.
    std::vector<std::string> notes;
};

// A controller of the players' side that notes every hit it is given and
// takes it as its own controller would.
class NotingTarget : public BattleManager {
public:
    // With accepts false the base class is not even asked. With accepts true the answer is still
    // the base's, so this switch can add a refusal but cannot force a hit through.
    bool TestBeAtkBySkill(const SkillAttribute* skill) const override {
        return accepts && BattleManager::TestBeAtkBySkill(skill);
    }
    // The damage is stored as it was handed over, before the base method applies it to the unit.
    // That lets a test compare the full requested damage with the life actually left.
    bool BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                  const SkillDamageAttribute& damage, const QMBattleUnit* attacker, int showCode) override {
        hits.push_back(damage);
        showCodes.push_back(showCode);
        return BattleManager::BeAttack(skill, segment, damage, attacker, showCode);
    }

    bool accepts = true;
    // Filled together with showCodes, one entry each per call of BeAttack, so the same index in
    // both lists means the same hit.
    std::vector<SkillDamageAttribute> hits;
    std::vector<int> showCodes;
};

// Fixture for controllers on a field without a display. A test makes a record with WideSkill,
// places units with AddFighter, then drives the controller directly or steps the field.
class BattleManagerOthersTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // A skill of one in-place segment that reaches every cell of the map.
    REF<SkillAttribute> WideSkill(unsigned id, uint32_t hitTimes) {
        REF<SkillAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Cast = 100;
        record->Duration = 600;
        record->Segments.resize(1);
        record->Segments[0].D = 200;
        record->Segments[0].RangeW = 200;
        record->Segments[0].RangeH = 200;
        record->Segments[0].HitTimes = hitTimes;
        // The tests build their skill units from the bare record pointer. This second reference
        // keeps the record alive through TearDown, when the test's own REF is already gone.
        records.push_back(record);
        return record;
    }

    // A unit of party with its figure at x and controller bound to the field.
    stl::shared_ptr<QMBattleNpc> AddFighter(unsigned battleId, int party, float x,
                                            const stl::shared_ptr<BattleManager>& controller) {
        stl::shared_ptr<QMBattleNpc> npc = MakeMonster(battleId);
        npc->set_Location(CCPoint(x, 100.0f), false, false);
        // The cast comes before the division, so this divides whole numbers: x 200 gives column 6.
        // Row 3 matches the fixed y, as 100 / 32 is 3. A fighter placed at another height would
        // need its row changed too.
        npc->cell = TPoint<long>(static_cast<long>(x) / 32, 3);
        GiveFigure(*npc, CCPoint(x, 100.0f));
        // Set before Bind and before the unit joins the field, so both steps meet a unit that
        // already has its controller.
        npc->controller = controller;
        Bind(*npc, false);
        // EXPECT rather than ASSERT, because a fatal gtest assertion can stand only in a function
        // returning void.
        EXPECT_TRUE(field->AddBattleRole(npc, party));
        return npc;
    }

    std::vector<REF<SkillAttribute>> records;
};

// The cell of the reported cast is compared with the cell the unit stands in. The same cell ends
// the move as arrived. Another one starts a walk to that cell's corner, and the controller is left
// running.
TEST_F(BattleManagerOthersTest, APlayersCastOnItsCellEndsTheMoveElsewhereItWalksThere) {
    struct Case {
        TPoint<long> cell;
        std::vector<std::string> notes;
    };
    // A cell turns into a point by multiplying with 32: (10,3) gives (320,96) and (6,0) gives
    // (192,0). The third case differs in the row alone, so comparing columns would not be enough
    // to pass.
    const Case cases[] = {
        {TPoint<long>(6, 3), {"move end: arrived"}},
        {TPoint<long>(10, 3), {"move (320,96)"}},
        {TPoint<long>(6, 0), {"move (192,0)"}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<NotingPlayer> player = stl::shared_ptr<NotingPlayer>::make();
        stl::shared_ptr<QMBattleNpc> npc = AddFighter(40, 1, 200.0f, player);
        npc->cell = TPoint<long>(6, 3);
        // Starts the unit dead, so that the life of 1 expected after the cast can only come from
        // the cast.
        npc->life = 0;
        int lifeEvents = 0;
        // Counts life changes alone. Other events of the unit may come during the cast without
        // failing the case.
        npc->battleEvent += [&lifeEvents](QMBattleUnit*, Tessarine::BattleUnitEvent e, int) {
            if (e == Tessarine::BUE_LifeChanged) ++lifeEvents;
        };
        cocos2d::CCSprite* sprite = npc->GetActionShape()->GetSprite();
        ASSERT_NE(sprite, nullptr);
        // Colour and opacity both start away from 255, so the checks below show that each was
        // restored and not merely left alone.
        sprite->setColor(cocos2d::ccc3(150, 150, 150));
        sprite->setOpacity(100);

        player->OnPlayerCastSkill(7, c.cell);
        EXPECT_EQ(player->notes, c.notes) << c.cell.x << "," << c.cell.y;
        // The server saw that player alive; the look is restored, no event.
        EXPECT_EQ(npc->life, 1u);
        EXPECT_EQ(lifeEvents, 0);
        EXPECT_EQ(sprite->getColor().r, 255);
        EXPECT_EQ(sprite->getColor().g, 255);
        EXPECT_EQ(sprite->getOpacity(), 255);
        if (c.notes[0] == "move end: arrived") {
            EXPECT_NE(player->GetActionState(), Tessarine::BAS_Running);
        } else {
            EXPECT_EQ(player->GetActionState(), Tessarine::BAS_Running);
        }
        // Each round adds its own unit 40 to party 1, so the one of this round has to leave the
        // field first.
        field->RemoveBattleRole(40, 1);
    }
}

TEST_F(BattleManagerOthersTest, APlayersCastIsShownWithoutReportOrRefusedWithItsCode) {
    stl::shared_ptr<BattleManager> player = BattleManager_Player::make();
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(40, 1, 200.0f, player);
    npc->life = 500;
    REF<SkillAttribute> record = WideSkill(601, 1);
    // No time is stepped in this test, so a cool-down of 5000 is certain to be still running when
    // the skill is cast again at the end.
    record->CD = 5000;
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
    ASSERT_TRUE(skill);

    // Refusals change nothing.
    EXPECT_EQ(player->CastSkill(stl::shared_ptr<QMSkillUnit>()), 10);
    // The flag is set directly, without the timed state behind it: the refusal with 2 follows from
    // the unit's flag alone.
    npc->actionLocked = true;
    EXPECT_EQ(player->CastSkill(skill), 2);
    npc->actionLocked = false;
    // A dead caster gets 10, the same code as a missing skill, so a caller cannot tell these two
    // apart by the code.
    npc->life = 0;
    EXPECT_EQ(player->CastSkill(skill), 10);
    npc->life = 500;
    EXPECT_FALSE(player->GetCurrentSkill());
    // Taken and thrown away, so that the check after the cast sees nothing sent earlier.
    TakeFrames();

    ASSERT_EQ(player->CastSkill(skill), 0);
    EXPECT_EQ(player->GetCurrentSkill(), skill);
    ASSERT_EQ(player->GetActiveSkills().size(), 1u);
    EXPECT_TRUE(player->HasBattleState(Tessarine::BBS_ActionLock));
    // Super armour is not part of the cast. It comes with the first attack, as the next test
    // shows.
    EXPECT_FALSE(player->HasBattleState(Tessarine::BBS_NoHitStun));
    EXPECT_EQ(player->GetActionState(), Tessarine::BAS_Casting);
    EXPECT_TRUE(TakeFrames().empty());
    // Busy with the cast, then cooling down: refused with those codes.
    EXPECT_EQ(player->CastSkill(skill), 2);
    // The lock is lifted both as a state and as the unit's flag. While it held, the cast was
    // refused with 2 and the cool-down code could not be seen.
    player->RemoveBattleState(Tessarine::BBS_ActionLock);
    npc->actionLocked = false;
    EXPECT_EQ(player->CastSkill(skill), QMSkillUnit::kCastCoolingDown);
    // The refused casts must not have put the skill into the list a second time.
    EXPECT_EQ(player->GetActiveSkills().size(), 1u);
}

TEST_F(BattleManagerOthersTest, APlayersAttacksHurtNobodyAndSendNothing) {
    stl::shared_ptr<BattleManager> player = BattleManager_Player::make();
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(40, 1, 200.0f, player);
    npc->life = 500;
    std::vector<stl::shared_ptr<NotingTarget>> targets;
    std::vector<stl::shared_ptr<QMBattleNpc>> enemies;
    for (unsigned i = 0; i < 3; ++i) {
        targets.push_back(stl::shared_ptr<NotingTarget>::make());
        // The enemies stand at 200, 232 and 264, the first on the caster's own spot. All are well
        // within the skill's reach, so a missing hit cannot be explained by distance.
        enemies.push_back(AddFighter(50 + i, 0, 200.0f + 32.0f * static_cast<float>(i), targets.back()));
        enemies.back()->life = 800;
    }
    REF<SkillAttribute> record = WideSkill(602, 3);
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
    ASSERT_TRUE(skill);
    ASSERT_EQ(player->CastSkill(skill), 0);
    TakeFrames();

    // Called directly, without stepping through the cast time. The attack phase begins although no
    // target is given a hit.
    player->SkillAttack(skill);
    EXPECT_EQ(skill->get_Phase(), QMSkillUnit::kPhaseAttacking);
    // The first segment's super armour as for any caster.
    EXPECT_TRUE(player->HasBattleState(Tessarine::BBS_NoHitStun));
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_TRUE(targets[i]->hits.empty()) << i;
        EXPECT_EQ(enemies[i]->life, 800u) << i;
    }
    // The cast runs out on the field too, without a hit or a report.
    Step(0.1f, 10);
    for (size_t i = 0; i < targets.size(); ++i) EXPECT_EQ(enemies[i]->life, 800u) << i;
    EXPECT_TRUE(TakeFrames().empty());

    // A flying segment flies through them as a sprite, hurting nobody.
    REF<SkillAttribute> flying = WideSkill(604, 2);
    // A trail with a distance and a time turns the in-place segment into one that is carried by a
    // sprite.
    flying->Segments[0].STrail = Tessarine::SSTC_Line;
    flying->Segments[0].SDis = 200;
    flying->Segments[0].SMSec = 400;
    stl::shared_ptr<QMSkillUnit> shot = QMSkillUnit::make(flying.get(), npc);
    ASSERT_TRUE(shot);
    // The first cast's lock would otherwise have the second skill refused with 2.
    player->RemoveBattleState(Tessarine::BBS_ActionLock);
    npc->actionLocked = false;
    ASSERT_EQ(player->CastSkill(shot), 0);
    player->SkillAttack(shot);
    // One sprite for the whole segment, though it has two hits and three enemies are near.
    EXPECT_EQ(player->GetSprites().size(), 1u);
    Step(0.1f, 10);
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_TRUE(targets[i]->hits.empty()) << i;
        EXPECT_EQ(enemies[i]->life, 800u) << i;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(BattleManagerOthersTest, APlayerStaysAGhostOnTheFieldAndShellsKeepHitsOff) {
    stl::shared_ptr<BattleManager> player = BattleManager_Player::make();
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(40, 1, 200.0f, player);
    npc->life = 500;
    EXPECT_TRUE(player->IsAutoFight());
    // No skill is needed for the question here: the answers in this test change with the shell and
    // with death while the argument stays null.
    EXPECT_TRUE(player->TestBeAtkBySkill(nullptr));
    ASSERT_TRUE(
        npc->AddEffect(kdx_singlebyte::XString("shell"), kdx_singlebyte::XString("fx/shell.png"), 0, 0));
    EXPECT_FALSE(player->TestBeAtkBySkill(nullptr));
    // The shell goes before the unit dies, so the refusal that follows is owed to death and not to
    // the shell.
    npc->DelEffect(kdx_singlebyte::XString("shell"));

    player->OnDead();
    EXPECT_TRUE(npc->IsDead());
    EXPECT_FALSE(player->TestBeAtkBySkill(nullptr));
    // The end of the death animation makes a ghost of the player but does not finish the
    // controller. The unit is therefore still found on the field after further frames.
    player->OnDeadActionComplete(true);
    EXPECT_EQ(player->GetActionState(), Tessarine::BAS_Ghost);
    EXPECT_FALSE(player->IsFinished());
    Step(0.1f, 10);
    EXPECT_TRUE(field->FindBattleUnit(40, 1));

    player->BattleComplete(true);
    EXPECT_FALSE(player->IsAutoFight());
}

TEST(WorldBossDamage, TotalIsSaturatedToThe32BitRange) {
    struct Case {
        int32_t perHit;
        uint32_t hits;
        long long total;
    };
    // 9999999 * 214 is 2139999786 and still fits below INT_MAX, 2147483647. One more hit would
    // make 2149999785, so the total stops at INT_MAX. UINT_MAX hits show that the product must not
    // wrap round on the way there.
    const Case cases[] = {
        {9999999, 0, 0},         {9999999, 1, 9999999},        {9999999, 214, 2139999786LL},
        {9999999, 215, INT_MAX}, {9999999, UINT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleManager_WorldBoss::SaturatedTotal(c.perHit, c.hits), c.total) << c.hits;
}

// One attack is given to five possible targets, each differing in a single respect, so every rule
// of choosing targets is seen by itself. The shell protects a helper but not the hero.
TEST_F(BattleManagerOthersTest, TheWorldBossSkipsShieldedHelpersButNotTheHero) {
    stl::shared_ptr<BattleManager> boss = BattleManager_WorldBoss::make();
    stl::shared_ptr<QMBattleNpc> bossUnit = AddFighter(60, 0, 900.0f, boss);
    bossUnit->life = 1000;

    // The hero far away, shielded; two helpers of party 1, one shielded; a
    // helper whose controller refuses the skill; a monster of the boss's side.
    stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 100.0f);
    GiveFigure(*hero, CCPoint(100.0f, 100.0f));
    stl::shared_ptr<NotingTarget> heroTarget = stl::shared_ptr<NotingTarget>::make();
    hero->controller = heroTarget;
    Bind(*hero, true);
    hero->life = 5000;
    ASSERT_TRUE(
        hero->AddEffect(kdx_singlebyte::XString("shell"), kdx_singlebyte::XString("fx/shell.png"), 0, 0));

    stl::shared_ptr<NotingTarget> shielded = stl::shared_ptr<NotingTarget>::make();
    stl::shared_ptr<QMBattleNpc> shieldedUnit = AddFighter(41, 1, 300.0f, shielded);
    ASSERT_TRUE(shieldedUnit->AddEffect(kdx_singlebyte::XString("shell"),
                                        kdx_singlebyte::XString("fx/shell.png"), 0, 0));
    stl::shared_ptr<NotingTarget> open = stl::shared_ptr<NotingTarget>::make();
    AddFighter(42, 1, 400.0f, open)->life = 700;
    stl::shared_ptr<NotingTarget> refusing = stl::shared_ptr<NotingTarget>::make();
    refusing->accepts = false;
    AddFighter(43, 1, 500.0f, refusing);
    stl::shared_ptr<NotingTarget> ownSide = stl::shared_ptr<NotingTarget>::make();
    AddFighter(61, 0, 850.0f, ownSide);

    REF<SkillAttribute> record = WideSkill(603, 3);
    record->Segments[0].RangeW = 1;  // no range test: distance does not matter
    record->Segments[0].RangeH = 1;
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), bossUnit);
    ASSERT_TRUE(skill);
    bossUnit->GetActionShape()->SetFaceLeftOrRight(true);
    TakeFrames();

    boss->SkillAttack(skill);
    // Fatal checks, because the loop below reads the first entry of both lists.
    ASSERT_EQ(heroTarget->hits.size(), 1u);
    ASSERT_EQ(open->hits.size(), 1u);
    EXPECT_TRUE(shielded->hits.empty());
    EXPECT_TRUE(refusing->hits.empty());
    EXPECT_TRUE(ownSide->hits.empty());
    for (const stl::shared_ptr<NotingTarget>& t : {heroTarget, open}) {
        const SkillDamageAttribute& hit = t->hits[0];
        EXPECT_EQ(hit.damage, 9999999);
        EXPECT_EQ(hit.criticalMask, 0u);
        // 9999999 * 3 for the three hits of the segment. They arrive as one call of BeAttack
        // carrying the count and the total, not as three calls.
        EXPECT_EQ(hit.total, 29999997);
        EXPECT_EQ(hit.hits, 3u);
        // Facing left shows code 0.
        EXPECT_EQ(t->showCodes[0], 0);
    }
    // Local damage never kills: the server decides.
    EXPECT_EQ(hero->life, 1u);
    EXPECT_EQ(skill->get_Phase(), QMSkillUnit::kPhaseAttacking);
    EXPECT_TRUE(TakeFrames().empty());

    bossUnit->GetActionShape()->SetFaceLeftOrRight(false);
    // The same skill unit is used again, so it is put back from its attack phase before the second
    // attack.
    skill->Reset(true);
    boss->SkillAttack(skill);
    // The earlier hit is still in the list, so the new one, made while facing right, is at index
    // 1.
    ASSERT_EQ(open->showCodes.size(), 2u);
    EXPECT_EQ(open->showCodes[1], 1);
}

}  // namespace battlemanagerothers_test

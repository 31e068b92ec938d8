// A battle run headless on the stepped clock: the hero with its own
// controller walks the battle map and casts on the running field, which
// drives it through its update.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "net/packets/CombatPackets.h"
#include "support/GameTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace headless_battle_test {

using cocos2d::CCPoint;
using Tessarine::QMHeroUnit;
using Tessarine::QMSkillUnit;

// The controller as the battle runs it, noting the ends of walks and the
// attacks of its skills; the attack itself is the skill's own.
class NotingController : public Tessarine::BattleManager {
public:
    void OnMoveEnd(bool failed) override { notes.push_back(failed ? "move end: failed" : "move end: arrived"); }
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override {
        notes.push_back("attack segment " + std::to_string(skill->get_SegmentIndex()));
        skill->Attack();
    }
    // The skill runs as a cast one would, without the casting rules.
    void Activate(const stl::shared_ptr<QMSkillUnit>& skill) { m_vActiveSkills.push_back(skill); }

    std::vector<std::string> notes;
};

class HeadlessBattleTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // The hero at (x, 100) with a figure and a noting controller bound to the field.
    stl::shared_ptr<QMHeroUnit> AddWalkingHero(float x) {
        stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, x);
        GiveFigure(*hero, CCPoint(x, 100.0f));
        controller = stl::shared_ptr<NotingController>::make();
        hero->controller = controller;
        Bind(*hero, true);
        return hero;
    }

    stl::shared_ptr<NotingController> controller;
};

TEST_F(HeadlessBattleTest, TheHeroWalksToItsPointAndTheWalkEnds) {
    stl::shared_ptr<QMHeroUnit> hero = AddWalkingHero(100.0f);
    ASSERT_TRUE(controller->HeroMove(CCPoint(400.0f, 100.0f)));
    EXPECT_EQ(Tessarine::BAS_Running, controller->GetActionState());
    EXPECT_EQ(Tessarine::BAP_Moving, controller->GetAIPhase());

    for (int i = 0; i < 200 && controller->notes.empty(); ++i) Step(0.05f, 1);
    ASSERT_EQ(std::vector<std::string>{"move end: arrived"}, controller->notes);
    EXPECT_NEAR(400.0f, hero->battlePos.x, 16.0f);
    EXPECT_NEAR(100.0f, hero->battlePos.y, 16.0f);
    // Walking past the first area point asked for its wave.
    EXPECT_GE(CountFrames(IntFrame(296, 1)), 1);
}

TEST_F(HeadlessBattleTest, ACastIsReportedAndItsPhasesRunOnTheField) {
    stl::shared_ptr<QMHeroUnit> hero = AddWalkingHero(100.0f);
    hero->cell = TPoint<long>(3, 4);
    REF<Tessarine::SkillAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = 501;
    record->Cast = 100;
    record->Duration = 300;
    record->Segments.resize(1);  // "D" 0: over on the next update
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), hero);
    ASSERT_TRUE(skill);
    TakeFrames();

    ASSERT_EQ(QMSkillUnit::kCastOk, skill->CastSkill(field));
    Tessarine::NetPacket_CastSkill expected(272);
    expected.skillId = 501;
    expected.battleInstanceId = battle_field_test_support::kInstanceId;
    expected.casterBattleId = 1001;
    expected.casterX = 3;
    expected.casterY = 4;
    expected.castTime = 100;
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::PacketFrame(expected)}, TakeFrames());

    controller->Activate(skill);
    Step(0.05f, 1);
    EXPECT_TRUE(skill->IsCasting());
    EXPECT_TRUE(controller->notes.empty());
    Step(0.06f, 1);  // the cast time runs out: the first segment attacks
    EXPECT_EQ(std::vector<std::string>{"attack segment 0"}, controller->notes);
    EXPECT_EQ(QMSkillUnit::kPhaseAttacking, skill->get_Phase());
    Step(0.01f, 1);  // a segment of length 0 is over at once, and the last one ends the use
    EXPECT_TRUE(skill->IsNotUse());
    EXPECT_EQ(std::vector<std::string>{"attack segment 0"}, controller->notes);
}

}  // namespace headless_battle_test

// Skill sprites on the headless battle map: which flight a trail makes, the
// flights themselves (line, circle, lob, homing, bound to the caster), the
// pause, the end actions, the cells under a sprite, carrying a hit-stunned
// target, and the controller's per-frame run of its sprites.

#include "battle/QMSkillSpriteUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/Shape.h"
#include "unit/QMBattleNpc.h"

namespace qmskillspriteunit_test {

using cocos2d::CCPoint;
using Tessarine::QMBattleNpc;
using Tessarine::QMSkillSpriteUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillSegmentAttribute;

// An end action that notes which hook ran and lasts the seconds it is given.
class EndAction : public Tessarine::SkillActionAtt {
public:
    // The log is only pointed at, so it has to outlive the action. The fixture's log does:
    // TearDown clears the skills and records that refer to the actions while the fixture's members
    // still exist.
    EndAction(std::vector<std::string>* log, const char* name, float secs, bool onlyOnHit)
        : m_log(log), m_name(name), m_secs(secs), m_onlyOnHit(onlyOnHit) {}

    // Separates the two ways of hitting. An action answering true plays on a hit even when the
    // sprite flies on, one answering false only when the hit also ends the sprite.
    bool IsAttackedTarget() const override { return m_onlyOnHit; }
    // The seconds returned here are how long the action wants the dead sprite kept. With several
    // actions the longest wish counts, so 0.5 and 1.5 give 1.5.
    float OnSpriteDead(QMSkillSpriteUnit*) override {
        m_log->push_back(m_name + " dead");
        return m_secs;
    }
    float OnSpriteHit(QMSkillSpriteUnit*) override {
        m_log->push_back(m_name + " hit");
        return m_secs;
    }
    // Returns an empty reference, so an EndAction cannot be copied. The tests hand the original
    // pointers straight to the segment.
    REF<Tessarine::SkillActionAtt> Clone() const override { return REF<Tessarine::SkillActionAtt>(); }
    bool SerializeXml(kdx_singlebyte::XmlNode&, signed char) override { return true; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    float m_secs;
    bool m_onlyOnHit;
};

// A null action is allowed and gives an entry that has nothing to run. The end action test places
// such entries before and between real ones to show that they are skipped.
Tessarine::SkillSegmentAction Entry(Tessarine::SkillActionAtt* action) {
    Tessarine::SkillSegmentAction entry;
    entry.Action = action;
    return entry;
}

// A controller that runs its sprites as the field does and notes each
// attack it is asked for.
class SpriteController : public Tessarine::BattleManager {
public:
    // Counts the request, then carries it out at once. DoSkillEffect uses up the sprite's pending
    // hit check; without that call the request would still stand on the next frame and the count
    // would no longer show one attack per check.
    void SkillSpriteAttack(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) override {
        ++attacks;
        sprite->DoSkillEffect(get_Battle());
    }
    // Takes the pointer as it is, empty ones included, so that a test can put a hole in the sprite
    // list.
    void Keep(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) { m_vSprites.push_back(sprite); }

    int attacks = 0;
};

class QMSkillSpriteUnitTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // A monster with a figure standing at (x, 100), facing as asked.
    stl::shared_ptr<QMBattleNpc> Unit(unsigned battleId, float x, bool faceLeft = false) {
        // The facing has to be settled here, before a sprite is created, because a flight takes
        // its starting side and direction from the caster at creation. If no figure comes back,
        // the facing asked for is dropped without a failure.
        stl::shared_ptr<QMBattleNpc> npc = AddMonster(battleId);
        Tessarine::ActionShape* figure = GiveFigure(*npc, CCPoint(x, 100.0f));
        if (figure) figure->SetFaceLeftOrRight(faceLeft);
        npc->set_Location(CCPoint(x, 100.0f), true, false);
        return npc;
    }

    // A skill of one segment for owner; the segment is the test's to fill.
    stl::shared_ptr<QMSkillUnit> Skill(const stl::shared_ptr<QMBattleNpc>& owner, SkillSegmentAttribute*& segment) {
        // Builds the record first and the skill from it last. The segment handed back points into
        // the record's own Segments array, so it stays good only while records holds the record
        // and nobody resizes that array.
        REF<SkillAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        // Records are only added during a test, so each gets an ID of its own: 700, 701 and so on.
        record->ID = 700 + static_cast<unsigned>(records.size());
        record->Segments.resize(1);
        segment = &record->Segments[0];
        records.push_back(record);
        return QMSkillUnit::make(record.get(), owner);
    }

    // The sprite of a segment whose flight is filled by fill, cast by owner.
    template <class Fill>
    stl::shared_ptr<QMSkillSpriteUnit> Sprite(const stl::shared_ptr<QMBattleNpc>& owner, Fill fill) {
        // Fills the segment after the skill is made but before the sprite is created, since
        // creation already reads the trail, origin and distance. An empty result is not a failure
        // by itself: several tests expect the flight to be refused.
        SkillSegmentAttribute* segment = nullptr;
        stl::shared_ptr<QMSkillUnit> skill = Skill(owner, segment);
        EXPECT_TRUE(skill);
        if (!skill) return stl::shared_ptr<QMSkillSpriteUnit>();
        fill(*segment);
        // Kept so that the skill lives through the test and so that a test can create a second
        // sprite from skills.back().
        skills.push_back(skill);
        return QMSkillSpriteUnit::create(skill);
    }

    // Skills go before the records because each was made from a bare pointer to its record. The
    // base fixture comes last, once nothing here refers to its units or map any more.
    void TearDown() override {
        skills.clear();
        records.clear();
        battle_field_test_support::BattleFieldFixture::TearDown();
    }

    std::vector<REF<SkillAttribute>> records;
    std::vector<stl::shared_ptr<QMSkillUnit>> skills;
    std::vector<std::string> log;
};

// Walks the trail values from 0 to 9 and -1. Values 1 and 5 both give a line, while 0, 3, 4, 9 and
// -1 give no sprite at all.
TEST_F(QMSkillSpriteUnitTest, TheTrailChoosesTheFlight) {
    enum Kind { kNone, kLine, kCircle, kLob, kFollower, kBound };
    const struct {
        int trail;
        Kind kind;
    } cases[] = {{0, kNone}, {1, kLine},     {2, kCircle}, {3, kNone},  {4, kNone},
                 {5, kLine}, {6, kLob},      {7, kFollower}, {8, kBound}, {9, kNone}, {-1, kNone}};
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE("trail " + std::to_string(c.trail));
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = static_cast<Tessarine::SkillSpriteTrailClassify>(c.trail);
            // A distance is set for every trail because a lob of length 0 is refused, which would
            // make trail 6 look like an unknown one.
            s.SDis = 100;
            s.SMSec = 1000;
        });
        QMSkillSpriteUnit* p = sprite.get();
        EXPECT_EQ(c.kind == kNone, p == nullptr);
        // A dynamic_cast of a null pointer gives null, so the checks for each kind also hold for
        // the rows that expect no sprite.
        EXPECT_EQ(c.kind == kLine, dynamic_cast<Tessarine::QMSkillSpriteUnit_Line*>(p) != nullptr);
        EXPECT_EQ(c.kind == kCircle, dynamic_cast<Tessarine::QMSkillSpriteUnit_Circle*>(p) != nullptr);
        EXPECT_EQ(c.kind == kLob, dynamic_cast<Tessarine::QMSkillSpriteUnit_ParaCurve*>(p) != nullptr);
        EXPECT_EQ(c.kind == kFollower, dynamic_cast<Tessarine::QMSkillSpriteUnit_FollowTarget*>(p) != nullptr);
        EXPECT_EQ(c.kind == kBound, dynamic_cast<Tessarine::QMSkillSpriteUnit_WithAttacker*>(p) != nullptr);
        if (p) {
            EXPECT_EQ(caster, p->get_Owner());
            // The newest record belongs to the sprite just made. Comparing addresses shows that
            // the sprite refers to that very record and not to a copy.
            EXPECT_EQ(records.back().get(), p->get_Att());
            EXPECT_FALSE(p->IsEffectValid());
            EXPECT_FALSE(p->IsDead());
        }
    }
}

// Two separate refusals: an empty skill pointer, and a skill that was made without trouble but
// whose record has no segments.
TEST_F(QMSkillSpriteUnitTest, NoSpriteWithoutSkillOrSegment) {
    EXPECT_FALSE(QMSkillSpriteUnit::create(stl::shared_ptr<QMSkillUnit>()));
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    REF<SkillAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = 690;
    stl::shared_ptr<QMSkillUnit> noSegments = QMSkillUnit::make(record.get(), caster);
    ASSERT_TRUE(noSegments);
    EXPECT_FALSE(QMSkillSpriteUnit::create(noSegments));
}

// The expected angle factor is 0.0175 radians per degree, so 360 degrees becomes 6.3 and not
// 6.2832. The circle is centred on the caster, raised by 32 pixels for each unit of OriginH.
TEST_F(QMSkillSpriteUnitTest, ACircleTurnsByTheOldDegreeFactor) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 200.0f);
    const struct {
        unsigned originH;
        float lift;
    } cases[] = {{0, 0.0f}, {1, 32.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("OriginH " + std::to_string(c.originH));
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_Circle;
            s.SDis = 360;
            s.SMSec = 1000;
            s.SRadius = 100;
            s.OriginH = c.originH;
            s.SR = true;  // a circle never carries its owner
        });
        ASSERT_TRUE(sprite);
        // Four quarter seconds make up the full 1000 ms, so the angle reached is the whole SDis of
        // 360 degrees.
        for (int i = 0; i < 4; ++i) sprite->update(0.25f);
        const auto* circle = dynamic_cast<Tessarine::QMSkillSpriteUnit_Circle*>(sprite.get());
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(360.0f, circle->get_Angle(), 1e-3f);
        // 360 degrees is 6.3 radians here, a little past the full turn.
        EXPECT_NEAR(200.0f + 100.0f * std::cos(6.3f), sprite->get_Position().x, 1e-2f);
        EXPECT_NEAR(100.0f + c.lift + 100.0f * std::sin(6.3f), sprite->get_Position().y, 1e-2f);
        // Guards the factor itself. The sine of 6.3 is about 0.0168, which at radius 100 leaves
        // the sprite 1.68 pixels above the centre; an exact full turn would leave it at about 0
        // and fail here.
        EXPECT_GT(sprite->get_Position().y - 100.0f - c.lift, 1.5f);
    }
}

// The heights fit 4 * radius * p * (1 - p), where p is the share of the flight done. With radius
// 50, a quarter of the way gives 4 * 50 * 0.25 * 0.75 = 37.5, halfway gives 50 and the end gives
// 0. Facing left mirrors x only.
TEST_F(QMSkillSpriteUnitTest, ALobPeaksHalfwayAtItsRadius) {
    const struct {
        bool faceLeft;
        float t;
        float dx;
        float dy;
    } cases[] = {{false, 0.25f, 50.0f, 37.5f}, {false, 0.5f, 100.0f, 50.0f}, {false, 1.0f, 200.0f, 0.0f},
                 {true, 0.5f, -100.0f, 50.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.faceLeft ? "left " : "right ") + std::to_string(c.t));
        // The id is taken from the number of units so far, so that a caster left standing by an
        // earlier row does not share it.
        stl::shared_ptr<QMBattleNpc> caster = Unit(7 + static_cast<unsigned>(units.size()), 600.0f, c.faceLeft);
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_ParaCurve;
            s.SDis = 200;
            s.SMSec = 1000;
            s.SRadius = 50;
            s.Origin = 1;
        });
        ASSERT_TRUE(sprite);
        // Origin 1 puts the start 32 pixels in front of the caster at 600, on whichever side it
        // faces.
        const float startX = c.faceLeft ? 568.0f : 632.0f;
        EXPECT_FLOAT_EQ(startX, sprite->get_Position().x);
        // Runs one, two or four updates for 0.25, 0.5 and 1.0. The small margin keeps rounding
        // from adding a step, which would carry the last row past its flight time.
        for (float t = 0; t < c.t - 1e-4f; t += 0.25f) sprite->update(0.25f);
        EXPECT_NEAR(startX + c.dx, sprite->get_Position().x, 1e-3f);
        EXPECT_NEAR(100.0f + c.dy, sprite->get_Position().y, 1e-3f);
    }
}

// Only a distance of exactly 0 is refused. A negative one still has a length, so -200 makes a lob,
// while a lob that should carry its owner is refused however long it is.
TEST_F(QMSkillSpriteUnitTest, ALobOfNoLengthOrWithARiderIsRefused) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    const struct {
        int distance;
        bool rides;
        bool made;
    } cases[] = {{0, false, false}, {200, true, false}, {200, false, true}, {-200, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.rides ? " rides" : ""));
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_ParaCurve;
            s.SDis = c.distance;
            s.SMSec = 1000;
            s.SRadius = 50;
            s.SR = c.rides;
        });
        EXPECT_EQ(c.made, static_cast<bool>(sprite));
    }
}

// A distance of 320 pixels in 1000 ms is 80 pixels each quarter second. Origin moves the start 32
// pixels towards the facing side and OriginH lifts it 32, a height the line then keeps.
TEST_F(QMSkillSpriteUnitTest, ALineFliesItsDistanceEvenlyFromItsOrigin) {
    const struct {
        bool faceLeft;
        float startX;
        float sign;
    } cases[] = {{false, 132.0f, 1.0f}, {true, 68.0f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faceLeft ? "left" : "right");
        stl::shared_ptr<QMBattleNpc> caster = Unit(7 + static_cast<unsigned>(units.size()), 100.0f, c.faceLeft);
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_Line;
            s.SDis = 320;
            s.SMSec = 1000;
            s.Origin = 1;
            s.OriginH = 1;
        });
        ASSERT_TRUE(sprite);
        EXPECT_EQ(c.faceLeft, sprite->IsFaceLeft());
        EXPECT_FLOAT_EQ(c.startX, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(132.0f, sprite->get_Position().y);
        sprite->update(0.25f);
        EXPECT_FLOAT_EQ(c.startX + c.sign * 80.0f, sprite->get_Position().x);
        sprite->update(0.25f);
        EXPECT_FLOAT_EQ(c.startX + c.sign * 160.0f, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(132.0f, sprite->get_Position().y);
        EXPECT_FALSE(sprite->IsDead());
        // This step brings the total to exactly 1.0 second. Death is checked only after the next
        // small step, so the test does not settle whether the sprite is already dead on the
        // boundary itself.
        sprite->update(0.5f);
        sprite->update(0.01f);  // past the flight time
        EXPECT_TRUE(sprite->IsDead());
        // The caster stayed where it was: this line carries nobody.
        EXPECT_FLOAT_EQ(100.0f, caster->battlePos.x);
    }
}

// Covers the trails that make a sprite. With SMSec 0 the share of the flight done would be a
// division by zero, so the test asks for a finite position that equals the starting one.
TEST_F(QMSkillSpriteUnitTest, AFlightOfNoTimeEndsOnItsFirstUnpausedFrameWhereItIs) {
    const int trails[] = {1, 2, 5, 6, 7, 8};
    for (int trail : trails) {
        SCOPED_TRACE("trail " + std::to_string(trail));
        stl::shared_ptr<QMBattleNpc> caster = Unit(7 + static_cast<unsigned>(units.size()), 300.0f);
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = static_cast<Tessarine::SkillSpriteTrailClassify>(trail);
            s.SDis = 200;
            s.SRadius = 50;
            s.SMSec = 0;
            s.Origin = 1;
        });
        ASSERT_TRUE(sprite);
        // Read after creation because Origin has already moved the sprite off its caster by then.
        const CCPoint before = sprite->get_Position();
        sprite->update(0.1f);
        EXPECT_TRUE(sprite->IsDead());
        EXPECT_TRUE(std::isfinite(sprite->get_Position().x));
        EXPECT_FLOAT_EQ(before.x, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(before.y, sprite->get_Position().y);
        EXPECT_FALSE(sprite->IsOver());  // no end action: over on the next frame
        sprite->update(0.1f);
        EXPECT_TRUE(sprite->IsOver());
    }
}

// A pause ends only when its timer falls below 0. Starting at 0.5, frames of 0.25 bring it to
// 0.25, then 0, both still paused, then -0.25, and that third frame already flies in full.
TEST_F(QMSkillSpriteUnitTest, APausedSpriteNeitherMovesNorAgesButAFollowerFliesOn) {
    const struct {
        int trail;
        bool keepsFlying;
    } cases[] = {{1, false}, {6, false}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("trail " + std::to_string(c.trail));
        stl::shared_ptr<QMBattleNpc> caster = Unit(7 + static_cast<unsigned>(units.size()), 300.0f);
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = static_cast<Tessarine::SkillSpriteTrailClassify>(c.trail);
            s.SDis = 200;
            s.SRadius = 100;
            s.SMSec = 1000;
            // The shape is needed because the pause must also stop the node's running actions,
            // which is checked through the action manager.
            s.SAct = "scene/actor/actor.xml";
        });
        ASSERT_TRUE(sprite);
        sprite->update(0.25f);
        const CCPoint at = sprite->get_Position();
        sprite->SetAttackPhase(0.5f);
        ASSERT_NE(sprite->get_Shape(), nullptr);
        cocos2d::CCNode* node = sprite->get_Shape()->GetNode();
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->getActionManager()->isTargetPaused(node));
        sprite->update(0.25f);
        sprite->update(0.25f);  // the pause is at 0: still paused
        if (c.keepsFlying) {
            // The follower ages through all three frames, 3 * 0.25 = 0.75, although its node is
            // paused like the others.
            EXPECT_FLOAT_EQ(0.75f, sprite->get_Elapsed());
            EXPECT_NE(at.x, sprite->get_Position().x);
            continue;
        }
        EXPECT_FLOAT_EQ(0.25f, sprite->get_Elapsed());
        EXPECT_FLOAT_EQ(at.x, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(at.y, sprite->get_Position().y);
        sprite->update(0.25f);  // the pause runs out: this frame flies
        EXPECT_LT(sprite->get_PauseTimer(), 0.0f);
        EXPECT_FALSE(node->getActionManager()->isTargetPaused(node));
        // Only the frame before the pause and the one that ended it count: 0.25 + 0.25.
        EXPECT_FLOAT_EQ(0.5f, sprite->get_Elapsed());
        EXPECT_GT(sprite->get_Position().x, at.x);
    }
}

// For a follower SRadius is a speed. The test has two halves: with a live target out of reach it
// moves on every frame, and once the target has no life left it moves and asks for a hit check
// together, once per interval.
TEST_F(QMSkillSpriteUnitTest, AFollowerChasesItsTargetThenFliesOnCheckingOncePerInterval) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    stl::shared_ptr<QMBattleNpc> target = Unit(8, 600.0f);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_FollowTarget;
        s.SRadius = 100;  // pixels a second
        s.SMSec = 10000;
        s.SInterval = 500;
        s.RangeW = 2;
        s.RangeH = 2;
    });
    ASSERT_TRUE(sprite);
    // An empty target is turned down with false, so the caller can tell that the follower has
    // nothing to chase.
    EXPECT_FALSE(sprite->SetTarget(stl::shared_ptr<Tessarine::QMBattleUnit>()));
    ASSERT_TRUE(sprite->SetTarget(target));

    // Out of reach it chases every frame and never asks for a hit check.
    for (int i = 0; i < 4; ++i) sprite->update(0.25f);
    // Four frames at 100 pixels a second cover 25 pixels each, from 100 to 200. The target at 600
    // is still 400 away, far outside the reach.
    EXPECT_FLOAT_EQ(200.0f, sprite->get_Position().x);
    EXPECT_FLOAT_EQ(100.0f, sprite->get_Position().y);
    EXPECT_FALSE(sprite->IsEffectValid());

    target->life = 0;
    std::vector<float> moves;
    std::vector<int> checks;
    for (int i = 0; i < 7; ++i) {
        const float x = sprite->get_Position().x;
        sprite->update(0.25f);
        moves.push_back(sprite->get_Position().x - x);
        checks.push_back(sprite->IsEffectValid() ? 1 : 0);
        // Uses up the request after it was noted, so that each entry in checks tells about its own
        // frame only.
        sprite->DoSkillEffect(field);
    }
    // The beat is three frames although 500 ms is two frames of 0.25. The wait goes from 0.5 to
    // 0.25 to 0, and as with the pause it is over only below 0, which happens on the third frame
    // after a move.
    EXPECT_EQ((std::vector<float>{25, 0, 0, 25, 0, 0, 25}), moves);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 0, 0, 1}), checks);
    EXPECT_FLOAT_EQ(100.0f, sprite->get_Position().y);
}

// The reach across is half the range box: 2 cells of 32 pixels give 32 to either side. At 110 the
// sprite is 30 pixels from the target at 140, so the check is asked for on the very frame that
// brought it within reach.
TEST_F(QMSkillSpriteUnitTest, AFollowerInReachOfItsTargetAsksForAHitCheck) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    stl::shared_ptr<QMBattleNpc> target = Unit(8, 140.0f);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_FollowTarget;
        s.SRadius = 40;
        s.SMSec = 10000;
        s.SInterval = 500;
        s.RangeW = 2;  // within 32 pixels across
        s.RangeH = 2;
    });
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(sprite->SetTarget(target));
    sprite->update(0.25f);  // 10 pixels closer: 30 to go
    EXPECT_FLOAT_EQ(110.0f, sprite->get_Position().x);
    EXPECT_TRUE(sprite->IsEffectValid());
}

// Carrying needs both conditions: the target must be locked out of acting, and the interval must
// give the carry some length. An interval of 0 would make it a carry over no distance, so nothing
// moves.
TEST_F(QMSkillSpriteUnitTest, ALineCarriesOnlyAHitStunnedTargetAndOnlyWithAStep) {
    const struct {
        const char* name;
        bool stunned;
        int interval;
        bool carried;
    } cases[] = {{"can act", false, 200, false}, {"stunned", true, 200, true}, {"no step", true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken once before either unit is made, so that id and id + 1 stay apart.
        const unsigned id = 7 + static_cast<unsigned>(units.size());
        stl::shared_ptr<QMBattleNpc> caster = Unit(id, 100.0f);
        stl::shared_ptr<QMBattleNpc> target = Unit(id + 1, 200.0f);
        target->actionLocked = c.stunned;
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_Line2;
            s.SHit = Tessarine::SSAHC_CarryTarget;
            s.SDis = 320;
            s.SMSec = 1000;
            s.SInterval = c.interval;
            s.RangeW = 2;
        });
        ASSERT_TRUE(sprite);
        sprite->update(0.25f);  // 80 pixels out, at 180
        // Called directly, without a hit check first, so only the rules of the carry itself are
        // tested.
        sprite->PasteEnemy(target);
        if (!c.carried) {
            EXPECT_FLOAT_EQ(200.0f, target->battlePos.x);
            EXPECT_FLOAT_EQ(180.0f, sprite->get_Position().x);
            continue;
        }
        // From the front edge (180 + 32) over 64 pixels, the flight of one interval.
        EXPECT_FLOAT_EQ(212.0f, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(276.0f, target->battlePos.x);
        EXPECT_FLOAT_EQ(100.0f, target->battlePos.y);
    }
}

// The start is tested, not the caster's own place. From 260 the start is 324, inside the wall
// column; from 100 it is 164, on open ground. The same blocked start is accepted when nobody
// rides.
TEST_F(QMSkillSpriteUnitTest, ALineRidingItsOwnerNeedsAnOpenStartAndTakesTheOwnerAlong) {
    // Column 10 (x 320 to 352) is a wall from top to bottom.
    std::vector<std::string> ground(8, std::string(40, '.'));
    for (std::string& row : ground) row[10] = '#';
    LoadGround(ground, "300;100;700;100");
    const struct {
        const char* name;
        float casterX;
        bool rides;
        bool made;
    } cases[] = {{"blocked start", 260.0f, true, false},
                 {"blocked start, no rider", 260.0f, false, true},
                 {"open start", 100.0f, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stl::shared_ptr<QMBattleNpc> caster = Unit(7 + static_cast<unsigned>(units.size()), c.casterX);
        stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
            s.STrail = Tessarine::SSTC_Line;
            s.SDis = 128;
            s.SMSec = 1000;
            s.Origin = 2;  // 64 pixels ahead
            s.SR = c.rides;
        });
        ASSERT_EQ(c.made, static_cast<bool>(sprite));
        if (!sprite || !c.rides) continue;
        sprite->update(0.5f);
        // Half of the 128 pixels from the start at 164 gives 228. The owner is put at the sprite's
        // own position and does not keep the 64 pixels between them, so it ends at 228 as well.
        EXPECT_FLOAT_EQ(228.0f, sprite->get_Position().x);
        EXPECT_FLOAT_EQ(228.0f, caster->battlePos.x);
        EXPECT_FLOAT_EQ(100.0f, caster->battlePos.y);
    }
}

// Follows one skill through three events: a hit that does not end the sprite, a plain death, and a
// hit that does. SDAction serves the plain death and SHAction both kinds of hit, each run in list
// order.
TEST_F(QMSkillSpriteUnitTest, TheEndActionsDecideHowLongTheSpriteLingers) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    REF<EndAction> fade;
    fade.CreateInstance(&log, "fade", 0.5f, false);
    REF<EndAction> burst;
    burst.CreateInstance(&log, "burst", 1.5f, false);
    REF<EndAction> spark;
    spark.CreateInstance(&log, "spark", 0.25f, true);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [&](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_Line;
        s.SDis = 100;
        s.SMSec = 1000;
        // Entries whose class id made no action sit between the others.
        s.SDAction = {Entry(fade.get()), Entry(nullptr), Entry(burst.get())};
        s.SHAction = {Entry(nullptr), Entry(spark.get()), Entry(fade.get())};
    });
    ASSERT_TRUE(sprite);

    // The hit list also holds fade, but fade does not act on a mere hit, so spark alone is logged
    // and the sprite lives on.
    sprite->OnHit();  // flies on: only what acts on a hit plays
    EXPECT_EQ((std::vector<std::string>{"spark hit"}), log);
    EXPECT_FALSE(sprite->IsDead());
    log.clear();

    sprite->SetDead();
    EXPECT_EQ((std::vector<std::string>{"fade dead", "burst dead"}), log);
    // The longest of 0.5 and 1.5, not their sum. The update of 1.0 leaves 0.5 and the one of 0.75
    // takes it below 0, which ends the sprite.
    EXPECT_FLOAT_EQ(1.5f, sprite->get_OverTimer());
    sprite->update(1.0f);
    EXPECT_FALSE(sprite->IsOver());
    EXPECT_FLOAT_EQ(0.0f, sprite->get_Elapsed());  // a dead sprite no longer ages
    sprite->update(0.75f);
    EXPECT_TRUE(sprite->IsOver());
    log.clear();

    // The first sprite is spent, so a second is created from the same skill and the same end
    // actions. The log was cleared just before, which leaves only this sprite's hooks in it.
    stl::shared_ptr<QMSkillSpriteUnit> hit = QMSkillSpriteUnit::create(skills.back());
    ASSERT_TRUE(hit);
    hit->SetHitDead();
    EXPECT_TRUE(hit->IsDead());
    EXPECT_EQ((std::vector<std::string>{"spark hit", "fade hit"}), log);
    // Here both hit actions play, and the longer of 0.25 and 0.5 sets the time.
    EXPECT_FLOAT_EQ(0.5f, hit->get_OverTimer());
}

// The interval of 100 seconds keeps the timer out of the way: after the first check, only a change
// of cell can raise another one within this test.
TEST_F(QMSkillSpriteUnitTest, ANewCellUnderTheSpriteAsksForAHitCheck) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_Line;
        s.SDis = 320;
        s.SMSec = 1000;
        s.SInterval = 100000;
    });
    ASSERT_TRUE(sprite);
    const int start = sprite->GetStayedCell();
    EXPECT_EQ(caster->cellIndex, start);
    EXPECT_EQ(caster->cell.x, sprite->GetCellX());
    sprite->update(0.01f);  // the first frame always checks
    sprite->DoSkillEffect(field);
    sprite->update(0.01f);  // 3.2 pixels on: the same cell
    sprite->AfterMove();
    EXPECT_FALSE(sprite->IsEffectValid());
    // The sprite has now flown 0.22 seconds in all, 70.4 pixels, and stands at 170.4. With cells
    // of 32 pixels that is column 5, while the caster at 100 is in column 3.
    sprite->update(0.2f);  // 67.2 pixels on: two cells further
    sprite->AfterMove();
    EXPECT_TRUE(sprite->IsEffectValid());
    EXPECT_NE(start, sprite->GetStayedCell());
    EXPECT_EQ(caster->cell.x + 2, sprite->GetCellX());

    // Without a map there is no grid.
    stl::shared_ptr<QMBattleNpc> lost = Unit(8, 100.0f);
    stl::shared_ptr<QMSkillSpriteUnit> away = Sprite(lost, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_WithAttacker;
        s.SMSec = 1000;
    });
    ASSERT_TRUE(away);
    // Removed only after the sprite exists, which shows that the cell is looked up through the
    // owner at the time of the call and not remembered from creation.
    lost->scene = nullptr;
    EXPECT_EQ(-1, away->GetStayedCell());
}

// The box is laid around the point passed in, not around the sprite, which still stands at x 100,
// far from the target. Seen from the target's cell (10, 3), one column to the right is in and two
// are out; three rows up the y axis are in and four are out.
TEST_F(QMSkillSpriteUnitTest, TheAttackRangeIsTheSegmentBoxAroundThePoint) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    stl::shared_ptr<QMBattleNpc> target = Unit(8, 300.0f);
    // Set by hand, so that the rows do not depend on the column that x 300 falls in, which would
    // be 9.
    target->cell = TPoint<long>(10, 3);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_Line;
        s.SDis = 100;
        s.SMSec = 1000;
        s.RangeW = 2;
        s.RangeH = 2;
    });
    ASSERT_TRUE(sprite);
    // The fixture's monster is 1 x 2 cells.
    const struct {
        long x;
        long y;
        bool in;
    } cases[] = {{10, 4, true}, {11, 4, true}, {12, 4, false}, {10, 6, true}, {10, 7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.in, sprite->TestInSpriteAttackRange(target, TPoint<long>(c.x, c.y)));
    }
    // An empty target counts as out of range, so a caller may pass one without testing it first.
    EXPECT_FALSE(sprite->TestInSpriteAttackRange(stl::shared_ptr<Tessarine::QMBattleUnit>(), TPoint<long>(10, 4)));
}

// The layer's shape count is taken after the caster has its figure and before the sprite is made,
// so the difference of one is the sprite's shape alone.
TEST_F(QMSkillSpriteUnitTest, TheShapeFliesOnTheRoleLayerAndLeavesWithTheSprite) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 300.0f, true);
    Tessarine::Layer* roles = map->GetLayer(Tessarine::Scene::kRoleLayer);
    ASSERT_NE(roles, nullptr);
    const size_t before = roles->m_vShapes.size();
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_Line;
        s.SDis = 100;
        s.SMSec = 1000;
        s.SAct = "scene/actor/actor.xml";
    });
    ASSERT_TRUE(sprite);
    Tessarine::ActionShape* shape = sprite->get_Shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(before + 1, roles->m_vShapes.size());
    EXPECT_EQ(roles, shape->GetOwnerLayer());
    EXPECT_NE(0, shape->Flags & Tessarine::kShapeNeverHit);
    EXPECT_STREQ("scene/actor/actor.xml", shape->get_SpriteFile().c_str());
    EXPECT_TRUE(shape->IsFlip());  // facing left
    sprite->update(0.5f);
    EXPECT_FLOAT_EQ(sprite->get_Position().x, shape->get_Location().x);
    // Facing left, half of the 100 pixels is taken off the start: 300 - 50 = 250.
    EXPECT_FLOAT_EQ(250.0f, shape->get_Location().x);

    // Drops the last reference to the sprite; the kept skill does not hold it. The sprite takes
    // its shape off the layer as it goes, so shape must not be used after this line.
    sprite = stl::shared_ptr<QMSkillSpriteUnit>();
    EXPECT_EQ(before, roles->m_vShapes.size());
}

// Both place and facing are taken from the caster on each update. The caster is moved and turned
// only after creation, so values remembered from the start would fail.
TEST_F(QMSkillSpriteUnitTest, ASpriteBoundToItsCasterFollowsItAndItsFacing) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 300.0f);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_WithAttacker;
        s.SMSec = 2000;
        s.SAct = "scene/actor/actor.xml";
    });
    ASSERT_TRUE(sprite);
    ASSERT_NE(sprite->get_Shape(), nullptr);
    EXPECT_FLOAT_EQ(300.0f, sprite->get_Position().x);
    EXPECT_FALSE(sprite->get_Shape()->IsFlip());
    caster->set_Location(CCPoint(420.0f, 110.0f), true, false);
    caster->GetActionShape()->SetFaceLeftOrRight(true);
    sprite->update(0.1f);
    EXPECT_FLOAT_EQ(420.0f, sprite->get_Position().x);
    EXPECT_FLOAT_EQ(110.0f, sprite->get_Position().y);
    EXPECT_TRUE(sprite->get_Shape()->IsFlip());
}

// Four frames of 0.25 against a flight of 0.5 seconds: the first asks for a check, the second
// waits for the interval, the third finds the flight over, and the fourth removes the sprite from
// the list.
TEST_F(QMSkillSpriteUnitTest, TheControllerChecksLiveSpritesAndDropsThemWhenOver) {
    stl::shared_ptr<QMBattleNpc> caster = Unit(7, 100.0f);
    stl::shared_ptr<SpriteController> controller = stl::shared_ptr<SpriteController>::make();
    caster->controller = controller;
    Bind(*caster, false);
    stl::shared_ptr<QMSkillSpriteUnit> sprite = Sprite(caster, [](SkillSegmentAttribute& s) {
        s.STrail = Tessarine::SSTC_Line;
        s.SDis = 100;
        s.SMSec = 500;
        s.SInterval = 1000;
    });
    ASSERT_TRUE(sprite);
    controller->Keep(sprite);
    // An empty entry must neither stop the run nor stay in the list: after the first frame only
    // the real sprite is counted.
    controller->Keep(stl::shared_ptr<QMSkillSpriteUnit>());

    controller->update_Sprite(0.25f);  // first check
    EXPECT_EQ(1, controller->attacks);
    EXPECT_EQ(1u, controller->GetSprites().size());
    controller->update_Sprite(0.25f);  // the interval has not run out
    EXPECT_EQ(1, controller->attacks);
    controller->update_Sprite(0.25f);  // the flight ends: a dead sprite asks for nothing
    EXPECT_TRUE(sprite->IsDead());
    EXPECT_EQ(1, controller->attacks);
    // The dead sprite stays listed for one more frame because, with no end action, it is over only
    // on the update after its death.
    EXPECT_EQ(1u, controller->GetSprites().size());
    controller->update_Sprite(0.25f);
    EXPECT_TRUE(controller->GetSprites().empty());
    // Takes the controller off the caster again, so that the fixture's TearDown finds the unit
    // without it.
    caster->controller = stl::shared_ptr<Tessarine::BattleManager>();
}

}  // namespace qmskillspriteunit_test

/*
 * Drives the actions by hand and checks what they do to shapes, scenes, the camera, units and
 * outgoing frames. Most tests create an action, call startWithTarget and then step or update, and
 * read the result at once; the sequence test lets the running scene advance it by frames instead.
 * The move tests build on the plain fixture and add figures with a sprite and a shadow, while the
 * arrival tests stand apart on a captured application. Reference counts are compared only after
 * deliver(), because a pending texture load also holds its shape. Copied actions are run beside
 * their originals to show that they touch nothing.
 */
#include "map/RoleActions.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/CapturingAppSupport.h"
#include "base/RandomSource.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/ParticleShape.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/ShapeTestSupport.h"
#include "support/GameTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

using Tessarine::ActionShape;
using Tessarine::ImageShape;
using Tessarine::ParticleShape;

namespace roleactions_test {

using shape_test_support::ShapeFixture;

class RoleActionsTest : public ShapeFixture {
protected:
    // The base must be set up first, since the node is added to the scene it makes. The scene then
    // keeps the node alive for the test.
    void SetUp() override {
        ShapeFixture::SetUp();
        parent = cocos2d::CCNode::create();
        scene->addChild(parent);
    }

    // Runs an instant action's one step on the parent node.
    static void RunOnce(cocos2d::CCFiniteTimeAction* action, cocos2d::CCNode* target) {
        // A target has to be set before the step. An instant action does all its work in one step
        // whatever time is passed, so 0 is enough.
        action->startWithTarget(target);
        action->step(0);
    }

    cocos2d::CCNode* parent = nullptr;
};

TEST_F(RoleActionsTest, RemovingAShapeTakesItsNodeAwayAndLetsGoOfIt) {
    writePng("img/p.png", 4, 4);
    writePng("fx/p.png", 4, 4);
    // The smallest emitter these checks need. The texture is named without a folder, which is why
    // its image is written beside the plist.
    writeText(
        "fx/q.plist",
        "<plist><dict><key>maxParticles</key><integer>2</integer><key>particleLifespan</key><real>1</real>"
        "<key>emitterType</key><integer>0</integer><key>textureFileName</key><string>p.png</string>"
        "</dict></plist>");

    REF<ImageShape> image;
    image.CreateInstance();
    image->set_SpriteFile("img/p.png");
    // The sprite exists as soon as the file is set, before its texture has arrived, so it can be
    // added to the parent now.
    parent->addChild(image->GetSprite());
    ASSERT_TRUE(deliver());  // the load lets go of the shape
    REF<ParticleShape> particle;
    particle.CreateInstance();
    particle->set_ParticleSysFile("fx/q.plist", false);
    ASSERT_NE(particle->GetParticle(), nullptr);
    parent->addChild(particle->GetParticle());

    // create() returns autoreleased actions, so the test uses them through plain pointers and does
    // not release them.
    Tessarine::RemoveShapeAction* removeImage = Tessarine::RemoveShapeAction::create(image);
    Tessarine::RemoveParticleShapeAction* removeParticle =
        Tessarine::RemoveParticleShapeAction::create(particle);
    EXPECT_EQ(image->GetRefCount(), 2);  // the action keeps the shape alive
    EXPECT_EQ(particle->GetRefCount(), 2);

    // A copy acts on nothing.
    cocos2d::CCFiniteTimeAction* copy = static_cast<cocos2d::CCFiniteTimeAction*>(removeImage->copy());
    // copy() returns a reference the caller owns; autorelease hands it to the pool so that it does
    // not leak.
    copy->autorelease();
    RunOnce(copy, parent);
    cocos2d::CCFiniteTimeAction* particleCopy =
        static_cast<cocos2d::CCFiniteTimeAction*>(removeParticle->copy());
    particleCopy->autorelease();
    RunOnce(particleCopy, parent);
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    RunOnce(removeImage, parent);
    // The shape still owns its sprite after the node has left the parent, so the sprite can be
    // asked for its parent here.
    EXPECT_EQ(image->GetSprite()->getParent(), nullptr);
    // The count falls from 2 to 1 while the action still exists: the shape is let go when the
    // action runs, not when it is destroyed.
    EXPECT_EQ(image->GetRefCount(), 1);
    EXPECT_EQ(removeImage->m_pShape.get(), nullptr);
    RunOnce(removeParticle, parent);
    EXPECT_EQ(particle->GetParticle()->getParent(), nullptr);
    EXPECT_EQ(particle->GetRefCount(), 1);
    EXPECT_EQ(parent->getChildrenCount(), 0u);

    // A second run, or a shape without a node, does nothing.
    RunOnce(removeImage, parent);
    REF<ParticleShape> empty;
    empty.CreateInstance();
    // With no file set there is no particle node to remove, but the action must still let go of
    // the shape, as the count of 1 shows.
    RunOnce(Tessarine::RemoveParticleShapeAction::create(empty), parent);
    EXPECT_EQ(empty->GetRefCount(), 1);
}

TEST_F(RoleActionsTest, SwitchingTheActionSetsTheFacingUnlessKept) {
    struct Case {
        bool flip;
        bool keepFlip;
        bool before;
        bool after;
    };
    // Without keepFlip the result equals flip, and those rows start from the opposite value so
    // that a change is needed. With keepFlip the result equals before, and flip is the opposite so
    // that a wrong change would show.
    const Case cases[] = {
        {true, false, false, true},
        {false, false, true, false},
        {true, true, false, false},  // kept
        {false, true, true, true},
    };
    for (const Case& c : cases) {
        REF<ActionShape> shape;
        shape.CreateInstance();
        shape->SetFlip(c.before);
        Tessarine::SetActionShapeActAction* action =
            Tessarine::SetActionShapeActAction::create(shape, "idle", c.flip, c.keepFlip);
        // The copy carries timing only.
        cocos2d::CCFiniteTimeAction* copy = static_cast<cocos2d::CCFiniteTimeAction*>(action->copy());
        copy->autorelease();
        RunOnce(copy, parent);
        // The copy has run on the same target by now, so any shape it carried would have been
        // turned already.
        EXPECT_EQ(shape->IsFlip(), c.before);
        RunOnce(action, parent);
        EXPECT_EQ(shape->IsFlip(), c.after) << c.flip << c.keepFlip;
    }
    // A null shape is allowed and must be passed over.
    RunOnce(Tessarine::SetActionShapeActAction::create(nullptr, "idle", true, false), parent);
}

TEST_F(RoleActionsTest, RemovalsRunInsideSequences) {
    writePng("img/p.png", 4, 4);
    REF<ImageShape> image;
    image.CreateInstance();
    image->set_SpriteFile("img/p.png");
    parent->addChild(image->GetSprite());
    ASSERT_TRUE(deliver());
    // The sequence runs on the parent, but what is removed is the shape's own sprite; the target
    // plays no part in choosing it.
    parent->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.5f),
                                                  Tessarine::RemoveShapeAction::create(image), nullptr));
    // An interval action spends its first tick on starting its clock, so an empty frame comes
    // first. After it the clock reads 0.4, short of the 0.5 delay, and then 0.6, past it.
    frame(0.0f);
    frame(0.4f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frame(0.2f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(image->GetRefCount(), 1);
}

// ---- moves, shakes, removals ----

class RoleMoveActionsTest : public RoleActionsTest {
protected:
    void SetUp() override {
        RoleActionsTest::SetUp();
        // Puts the actor files from the test sources into the temporary bundle, so this has to
        // follow the base SetUp that prepares it.
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
        writePng("fx/shadow/shade.png", 40, 20);
    }
    void TearDown() override {
        // The units go first, while the scene and layer behind their figures are still there.
        units.clear();
        RoleActionsTest::TearDown();
    }

    // A figure on the fixture's layer, standing at p, with its sprite and shadow.
    REF<ActionShape> Figure(const cocos2d::CCPoint& p) {
        REF<ActionShape> figure;
        figure.CreateInstance();
        // The owner and the layer's list are filled in by hand, as the figure is created directly
        // and not by the layer. This comes before the sprite is set so that the figure has its
        // layer by then.
        figure->m_pOwner = layer.get();
        layer->m_vShapes.push_back(REF<Tessarine::Shape>(figure.get()));
        figure->set_SpriteFile(kdx_singlebyte::XString("scene/actor/actor.xml"), false);
        figure->set_Location(p, 0);
        figure->SetShadow(0);
        // Checked here so that a missing sprite or shadow file is reported at its source and not
        // as a wrong position later.
        EXPECT_NE(figure->GetNode(), nullptr);
        EXPECT_NE(figure->GetShadow(), nullptr);
        return figure;
    }

    // Keeps units made inside a loop alive until TearDown, beyond the pass that made them.
    std::vector<stl::shared_ptr<Tessarine::QMUnit>> units;
};

// A unit lifted above its ground line keeps its shadow on that line.
TEST_F(RoleMoveActionsTest, MovesPlaceTheShadowOnTheGroundLine) {
    struct Case {
        float groundY;
        float y;
        float shadowY;
    };
    // The shadow's height is the figure's y plus the whole part of groundY - y. For 200 and 150.5
    // the difference 49.5 becomes 49, and 150.5 + 49 gives 199.5. A groundY of about zero means no
    // ground line, so the shadow stays at the figure's own height.
    const Case cases[] = {
        {0.0f, 160.0f, 160.0f},
        {0.0005f, 160.0f, 160.0f},  // below the threshold: no lift
        {100.0f, 160.0f, 100.0f},   // offset -60
        {200.0f, 150.5f, 199.5f},   // offset truncated to 49
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groundY);
        REF<ActionShape> figure = Figure(cocos2d::CCPoint(100, 100));
        Tessarine::MoveUnitAction* move =
            Tessarine::MoveUnitAction::create(1.0f, cocos2d::CCPoint(300, c.y), figure, false, c.groundY);
        move->startWithTarget(figure->GetNode());
        // update takes the fraction of the way, not seconds, so 1 puts the figure at its
        // destination.
        move->update(1.0f);
        EXPECT_TRUE(figure->get_Location().equals(cocos2d::CCPoint(300, c.y)));
        EXPECT_FLOAT_EQ(figure->GetShadow()->getPositionY(), c.shadowY);

        // The static form places figure and shadow by the same rule without an action. A different
        // x shows that this call did the moving.
        Tessarine::MoveUnitAction::setShapePosition(cocos2d::CCPoint(50, c.y), figure, false, c.groundY);
        EXPECT_TRUE(figure->get_Location().equals(cocos2d::CCPoint(50, c.y)));
        EXPECT_FLOAT_EQ(figure->GetShadow()->getPositionY(), c.shadowY);
    }
    // A null figure is allowed, even when the camera is asked to follow.
    Tessarine::MoveUnitAction::setShapePosition(cocos2d::CCPoint(1, 1), nullptr, true, 0);
}

TEST_F(RoleMoveActionsTest, MovesTakeTheCameraAlongWhenAsked) {
    REF<Tessarine::SceneWithRole> map;
    map.CreateInstance(false);
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(map.get());
    map->set_Camera(camera.get());
    const bool follows[] = {true, false};
    for (bool follow : follows) {
        SCOPED_TRACE(follow);
        // Set afresh on each pass, so the pass that does not follow can expect exactly this point.
        camera->m_ptPosition = cocos2d::CCPoint(640, 360);
        REF<ActionShape> figure = Figure(cocos2d::CCPoint(100, 100));
        stl::shared_ptr<Tessarine::QMUnit> unit = stl::shared_ptr<Tessarine::QMUnit>::make();
        // The move is given only the figure, so figure, unit and map are tied together here to let
        // it find the camera.
        unit->SetActionShape(figure);
        unit->scene = map.get();
        figure->SetUnit(unit);
        units.push_back(unit);

        Tessarine::MoveUnitAction* move =
            Tessarine::MoveUnitAction::create(2.0f, cocos2d::CCPoint(300, 100), figure, follow, 0);
        move->startWithTarget(figure->GetNode());
        // Half the way, whatever the duration of 2: x is 100 + 0.5 * 200 = 200. The camera aims at
        // the figure's x and at 0.8 of its height above its y.
        move->update(0.5f);
        const float height = figure->GetNode()->getContentSize().height;
        // With a height of zero the 0.8 part of the expected point would vanish and go untested.
        ASSERT_GT(height, 0);
        if (follow)
            EXPECT_TRUE(camera->m_ptPosition.fuzzyEquals(cocos2d::CCPoint(200, 100 + 0.8f * height), 0.01f));
        else
            EXPECT_TRUE(camera->m_ptPosition.equals(cocos2d::CCPoint(640, 360)));
    }
    // Locals are destroyed in reverse order, so the camera's reference would end before the map's;
    // the map is made to drop the camera first.
    map->set_Camera(nullptr);
}

TEST_F(RoleMoveActionsTest, TheFacingMoveTurnsTowardItsWay) {
    struct Case {
        float toX;
        bool faceLeft;
    };
    const Case cases[] = {{20, true}, {300, false}};
    for (const Case& c : cases) {
        REF<ActionShape> figure = Figure(cocos2d::CCPoint(100, 100));
        // The flag passed is the opposite of the facing expected, so a move that left the facing
        // alone would be caught.
        figure->SetFaceLeftOrRight(!c.faceLeft);
        Tessarine::MoveUnitActionAutoChangeFace* move = Tessarine::MoveUnitActionAutoChangeFace::create(
            1.0f, cocos2d::CCPoint(c.toX, 100), figure, false, 0);
        move->startWithTarget(figure->GetNode());
        // A quarter of the way is enough: the turn must come during the move and not at its end.
        // The figure then stands at 100 - 20 = 80 or at 100 + 50 = 150.
        move->update(0.25f);
        EXPECT_EQ(figure->IsFaceLeft(), c.faceLeft) << c.toX;
        EXPECT_FLOAT_EQ(figure->get_Location().x, 100 + 0.25f * (c.toX - 100));
    }
}

// Each period goes out, back, to the other side and back: four changes.
TEST_F(RoleMoveActionsTest, ShakeOfCountFourChangesTheOffsetSixteenTimes) {
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    Tessarine::SceneShakeAction* shake = Tessarine::SceneShakeAction::create(1.0f, parent, map, 6, 2, 4);
    shake->startWithTarget(parent);
    std::vector<cocos2d::CCPoint> seen;
    // A value this shake cannot take, so its very first offset already counts as a change.
    cocos2d::CCPoint last(-1000, -1000);
    // A thousand samples over sixteen phases give about 62 to each, so none can slip between two
    // samples.
    for (int i = 0; i < 1000; ++i) {
        shake->update(i / 1000.0f);
        if (!map->Shake.equals(last)) seen.push_back(map->Shake);
        last = map->Shake;
    }
    ASSERT_EQ(seen.size(), 16u);
    const cocos2d::CCPoint cycle[] = {cocos2d::CCPoint(6, 0), cocos2d::CCPoint(0, 0), cocos2d::CCPoint(-6, 0),
                                      cocos2d::CCPoint(0, 0)};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i].equals(cycle[i % 4])) << i;
    shake->update(0.99f);
    shake->stop();
    EXPECT_TRUE(map->Shake.equals(cocos2d::CCPoint(0, 0)));
}

TEST_F(RoleMoveActionsTest, ShakeDirectionsByType) {
    struct Case {
        int type;
        unsigned amplitude;
        cocos2d::CCPoint out;   // first quarter
        cocos2d::CCPoint back;  // third quarter
    };
    // Type 1 shakes up and down and type 2 sideways, with the sign choosing which side comes
    // first. Type 3 is no known direction and leaves the scene still; type 0 draws its offsets at
    // random.
    const Case cases[] = {
        {1, 5, cocos2d::CCPoint(0, 5), cocos2d::CCPoint(0, -5)},
        {-1, 5, cocos2d::CCPoint(0, -5), cocos2d::CCPoint(0, 5)},
        {2, 5, cocos2d::CCPoint(5, 0), cocos2d::CCPoint(-5, 0)},
        {-2, 5, cocos2d::CCPoint(-5, 0), cocos2d::CCPoint(5, 0)},
        {3, 5, cocos2d::CCPoint(0, 0), cocos2d::CCPoint(0, 0)},
        // Random: -(7 mod 4), -(3 mod 4) out; the negation of -(5 mod 4), -(9 mod 4) back.
        {0, 4, cocos2d::CCPoint(-3, -3), cocos2d::CCPoint(1, 1)},
        {0, 0, cocos2d::CCPoint(0, 0), cocos2d::CCPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.amplitude);
        // Installed anew for each case, so the draws start again from 7.
        KDX::ScopedRandomScript script({7, 3, 5, 9});
        REF<Tessarine::Scene> map;
        map.CreateInstance();
        Tessarine::SceneShakeAction* shake =
            Tessarine::SceneShakeAction::create(1.0f, parent, map, c.amplitude, c.type, 1);
        shake->startWithTarget(parent);
        // With a count of 1 the action is a single period, so 0.1, 0.4, 0.6 and 0.9 each fall in a
        // different quarter: out, back to zero, other side, back to zero.
        shake->update(0.1f);
        EXPECT_TRUE(map->Shake.equals(c.out)) << map->Shake.x << "," << map->Shake.y;
        shake->update(0.4f);
        EXPECT_TRUE(map->Shake.equals(cocos2d::CCPoint(0, 0)));
        shake->update(0.6f);
        EXPECT_TRUE(map->Shake.equals(c.back)) << map->Shake.x << "," << map->Shake.y;
        shake->update(0.9f);
        EXPECT_TRUE(map->Shake.equals(cocos2d::CCPoint(0, 0)));
        // Only a random shake draws, two numbers for each swing and none for the returns to zero,
        // hence 4. With no amplitude it must not draw at all, as the offset is a remainder by the
        // amplitude.
        EXPECT_EQ(script.Used(), c.type == 0 && c.amplitude ? 4u : 0u);
    }

    // No count, no shake.
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    Tessarine::SceneShakeAction* idle = Tessarine::SceneShakeAction::create(1.0f, parent, map, 5, 2, 0);
    idle->startWithTarget(parent);
    // At this same moment a count of 1 would already show the offset (5, 0).
    idle->update(0.1f);
    EXPECT_TRUE(map->Shake.equals(cocos2d::CCPoint(0, 0)));
}

TEST_F(RoleMoveActionsTest, RemovingAChildTakesItOutOfItsParent) {
    cocos2d::CCNode* child = cocos2d::CCNode::create();
    parent->addChild(child);
    RunOnce(Tessarine::ReMoveChildAction::create(child), parent);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // A null child is allowed and does nothing.
    RunOnce(Tessarine::ReMoveChildAction::create(nullptr), parent);
}

// Copies keep the timing only: they have nothing to act on.
TEST_F(RoleMoveActionsTest, CopiesActOnNothing) {
    REF<ActionShape> figure = Figure(cocos2d::CCPoint(100, 100));
    REF<Tessarine::Scene> map;
    map.CreateInstance();
    cocos2d::CCNode* child = cocos2d::CCNode::create();
    parent->addChild(child);

    cocos2d::CCFiniteTimeAction* originals[] = {
        Tessarine::MoveUnitAction::create(1.0f, cocos2d::CCPoint(300, 100), figure, false, 0),
        Tessarine::MoveUnitActionAutoChangeFace::create(1.0f, cocos2d::CCPoint(300, 100), figure, false, 0),
        Tessarine::SceneShakeAction::create(1.0f, parent, map, 5, 2, 4),
        Tessarine::ReMoveChildAction::create(child),
    };
    for (cocos2d::CCFiniteTimeAction* original : originals) {
        cocos2d::CCFiniteTimeAction* copy = static_cast<cocos2d::CCFiniteTimeAction*>(original->copy());
        copy->autorelease();
        // The duration is the one thing a copy has to share with its original.
        EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
        copy->startWithTarget(figure->GetNode());
        // A move that still had its figure would put it at x = 100 + 0.1 * 200 = 120, away from
        // the 100 expected below.
        copy->update(0.1f);
    }
    EXPECT_TRUE(figure->get_Location().equals(cocos2d::CCPoint(100, 100)));
    EXPECT_TRUE(map->Shake.equals(cocos2d::CCPoint(0, 0)));
    EXPECT_EQ(child->getParent(), parent);
}

// The effect leaves a unit that still exists; a unit gone by then is no
// concern of the action.
TEST_F(RoleMoveActionsTest, SkillEffectsLeaveOnlyALiveUnit) {
    const bool alive[] = {true, false};
    for (bool live : alive) {
        SCOPED_TRACE(live);
        REF<ActionShape> figure = Figure(cocos2d::CCPoint(100, 100));
        stl::shared_ptr<Tessarine::QMUnit> unit = stl::shared_ptr<Tessarine::QMUnit>::make();
        unit->SetActionShape(figure);
        figure->SetUnit(unit);
        cocos2d::CCNode* effect = cocos2d::CCNode::create();
        unit->AddBattleEffect(effect, false);
        ASSERT_EQ(effect->getParent(), figure->GetNode());
        // Leaving the node drops the node's reference, so the test keeps one of its own to be able
        // to ask the effect for its parent afterwards. It is given back at the end of the pass.
        effect->retain();
        // Created while the unit lives and run only after it may have gone, so the action has to
        // find out at run time whether the unit is still there.
        Tessarine::RemoveSkillEffectAction* remove = Tessarine::RemoveSkillEffectAction::create(effect, unit);
        if (!live) unit.reset();
        RunOnce(remove, parent);
        if (live) {
            // The effect must leave both the unit's list and the figure's node; either one alone
            // would leave a stale entry or a stray node.
            EXPECT_TRUE(unit->battleEffects.empty());
            EXPECT_EQ(effect->getParent(), nullptr);
        }
        effect->release();
    }
}

// The talk at the end of a walk, seen in what the application sends: an NPC
// that asks the server sends the interaction (82) for the lead hero.
class PopulaceArrivalTest : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        // A fatal failure inside Start returns only from Start, so the macro is needed to end
        // SetUp as well.
        ASSERT_NO_FATAL_FAILURE(Start("map_arrival"));
        App()->setLeadHero(Tessarine::QMHeroUnit::make());
        // Throws away what starting up has sent, so the first arrival sees its own frames only.
        TakeFrames();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no application. The hero is
        // taken off before the application stops.
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        Stop();
    }
    static stl::shared_ptr<Tessarine::QMPopulaceUnit> AskingNpc() {
        stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
        // This id comes back as the first number of the expected frame, so the two must be changed
        // together.
        npc->unitId = 9;
        npc->flags = 0x20;
        return npc;
    }
    // The frames one run of the arrival sends.
    std::vector<capturing_app_support::Bytes> Arrive(cocos2d::CCFiniteTimeAction* action) {
        // The walker is merely a target for the action to start on; who is talked to was fixed
        // when the action was created.
        cocos2d::CCNode* walker = cocos2d::CCNode::create();
        action->startWithTarget(walker);
        action->step(0);
        // Taking the frames also empties the store, so each call returns what its own arrival
        // sent.
        return TakeFrames();
    }
};

TEST_F(PopulaceArrivalTest, AnNpcGoneBeforeTheArrivalIsNotTalkedTo) {
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = AskingNpc();
    const std::vector<capturing_app_support::Bytes> talk = {test_support::IntIntPacketFrame(82, 9, -1)};
    // Proves that this setup does send a frame, without which the empty results below would mean
    // nothing.
    EXPECT_EQ(talk, Arrive(Tessarine::PopulaceInteractionAction::create(npc))) << "a live NPC is talked to";

    Tessarine::PopulaceInteractionAction* arrival = Tessarine::PopulaceInteractionAction::create(npc);
    // The action must not keep the NPC alive: if it did, the NPC would outlast this line and the
    // talk would still be sent.
    npc.reset();
    EXPECT_TRUE(Arrive(arrival).empty()) << "the NPC went during the walk";
    // A weak pointer that never had an NPC is treated like one whose NPC has gone.
    EXPECT_TRUE(Arrive(Tessarine::PopulaceInteractionAction::create(stl::weak_ptr<Tessarine::QMPopulaceUnit>())).empty());
}

}  // namespace roleactions_test

#include "map/RoleActions.h"

#include <gtest/gtest.h>

#include "base/VIUnknown.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/ParticleShape.h"
#include "map/ShapeTestSupport.h"

using Tessarine::ActionShape;
using Tessarine::ImageShape;
using Tessarine::ParticleShape;

namespace roleactions_test {

using shape_test_support::ShapeFixture;

class RoleActionsTest : public ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        parent = cocos2d::CCNode::create();
        scene->addChild(parent);
    }

    // Runs an instant action's one step on the parent node.
    static void RunOnce(cocos2d::CCFiniteTimeAction* action, cocos2d::CCNode* target) {
        action->startWithTarget(target);
        action->step(0);
    }

    cocos2d::CCNode* parent = nullptr;
};

TEST_F(RoleActionsTest, RemovingAShapeTakesItsNodeAwayAndLetsGoOfIt) {
    writePng("img/p.png", 4, 4);
    writePng("fx/p.png", 4, 4);
    writeText(
        "fx/q.plist",
        "<plist><dict><key>maxParticles</key><integer>2</integer><key>particleLifespan</key><real>1</real>"
        "<key>emitterType</key><integer>0</integer><key>textureFileName</key><string>p.png</string>"
        "</dict></plist>");

    REF<ImageShape> image;
    image.CreateInstance();
    image->set_SpriteFile("img/p.png");
    parent->addChild(image->GetSprite());
    ASSERT_TRUE(deliver());  // the load lets go of the shape
    REF<ParticleShape> particle;
    particle.CreateInstance();
    particle->set_ParticleSysFile("fx/q.plist", false);
    ASSERT_NE(particle->GetParticle(), nullptr);
    parent->addChild(particle->GetParticle());

    Tessarine::RemoveShapeAction* removeImage = Tessarine::RemoveShapeAction::create(image);
    Tessarine::RemoveParticleShapeAction* removeParticle =
        Tessarine::RemoveParticleShapeAction::create(particle);
    EXPECT_EQ(image->GetRefCount(), 2);  // the action keeps the shape alive
    EXPECT_EQ(particle->GetRefCount(), 2);

    // A copy acts on nothing.
    cocos2d::CCFiniteTimeAction* copy = static_cast<cocos2d::CCFiniteTimeAction*>(removeImage->copy());
    copy->autorelease();
    RunOnce(copy, parent);
    cocos2d::CCFiniteTimeAction* particleCopy =
        static_cast<cocos2d::CCFiniteTimeAction*>(removeParticle->copy());
    particleCopy->autorelease();
    RunOnce(particleCopy, parent);
    EXPECT_EQ(parent->getChildrenCount(), 2u);

    RunOnce(removeImage, parent);
    EXPECT_EQ(image->GetSprite()->getParent(), nullptr);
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
        EXPECT_EQ(shape->IsFlip(), c.before);
        RunOnce(action, parent);
        EXPECT_EQ(shape->IsFlip(), c.after) << c.flip << c.keepFlip;
    }
    RunOnce(Tessarine::SetActionShapeActAction::create(nullptr, "idle", true, false), parent);
}

TEST_F(RoleActionsTest, RemovalsRunInsideSequences) {
    writePng("img/p.png", 4, 4);
    REF<ImageShape> image;
    image.CreateInstance();
    image->set_SpriteFile("img/p.png");
    parent->addChild(image->GetSprite());
    ASSERT_TRUE(deliver());
    parent->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.5f),
                                                  Tessarine::RemoveShapeAction::create(image), nullptr));
    frame(0.0f);
    frame(0.4f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frame(0.2f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(image->GetRefCount(), 1);
}

}  // namespace roleactions_test

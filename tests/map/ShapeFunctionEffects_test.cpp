// Moving shapes between layers and the fire-and-forget effects of the shape
// helpers, on a running scene with the stepped clock.

#include <gtest/gtest.h>

#include <string>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/ParticleShape.h"
#include "map/Shape.h"
#include "map/ShapeFunction.h"
#include "map/ShapeTestSupport.h"

using Tessarine::ImageShape;
using Tessarine::ParticleShape;
using Tessarine::Shape;
using Tessarine::ShapeFunction;

namespace shapefunctioneffects_test {

using shape_test_support::ShapeFixture;

// Runs one-shot effects and layer moves through real director frames on a stepped clock, so the
// moment an effect leaves its parent can be checked to a hundredth of a second. The timed tests
// add an effect under a plain node, start its removal with a zero-length frame, then step past the
// expected end and count the node's children. The move tests put image shapes into one layer and
// check the sprite's parent, both shape lists, depth and scale after each move. The text below
// describes two half-width frames lasting 1000 ms.
const char* const kTpxml1000 =
    "<tpxml File=\"fx.png\"><RelativeParams Box=\"16,0\" Duration=\"1000\">"
    "<F Locate=\"0,0\" Size=\"0.5,1\"/><F Locate=\"0.5,0\" Size=\"0.5,1\"/></RelativeParams></tpxml>";

// A duration of -1 makes the emitter endless. Each particle lives 1 s, longer than the 0.5 s
// burst, so a test can tell removal by the emitter's duration from removal by its particles'
// lifespan.
std::string ParticlePlist(float duration) {
    return "<plist><dict><key>maxParticles</key><integer>4</integer>"
           "<key>particleLifespan</key><real>1</real><key>emitterType</key><integer>0</integer>"
           "<key>startParticleSize</key><real>8</real><key>duration</key><real>" +
           std::to_string(duration) +
           "</real><key>textureFileName</key><string>spark.png</string></dict></plist>";
}

// Records, when called, how many children the watched node has left.
class DoneProbe : public cocos2d::CCObject {
public:
    // Pushes -1 when no node is watched, so that a missing node cannot pass for one without
    // children. Each call adds one entry, which makes the list's size the number of calls.
    void onDone() { childrenLeft.push_back(watched ? static_cast<int>(watched->getChildrenCount()) : -1); }
    cocos2d::CCNode* watched = nullptr;
    std::vector<int> childrenLeft;
};

class ShapeFunctionEffectsTest : public ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        writePng("fx/fx.png", 32, 16);
        writePng("fx/spark.png", 8, 8);
        writePng("fx/plain.png", 10, 20);
        writeText("fx/once.tpxml", kTpxml1000);
        writeText("fx/burst.PRT", ParticlePlist(0.5f));
        writeText("fx/endless.prt", ParticlePlist(-1));
        parent = cocos2d::CCNode::create();
        // The scene's reference keeps the autoreleased node alive, as the fixture's own pointer is
        // not retained. Under a running scene, actions on the node and its children advance with
        // each frame.
        scene->addChild(parent);
    }

    // Null for no child as well as for several, so a non-null result proves that the call under
    // test added exactly one node.
    cocos2d::CCNode* onlyChild() {
        return parent->getChildrenCount() == 1
                   ? static_cast<cocos2d::CCNode*>(parent->getChildren()->objectAtIndex(0))
                   : nullptr;
    }

    cocos2d::CCNode* parent = nullptr;
};

TEST_F(ShapeFunctionEffectsTest, ATpxmlEffectGoesWhenItHasPlayedOnce) {
    ShapeFunction::AddDelayRemoveShape(parent, "fx/once.tpxml", cocos2d::CCPoint(40, 30), 7, 2.0f, false);
    cocos2d::CCNode* sprite = onlyChild();
    ASSERT_NE(sprite, nullptr);
    // 7 plus 0x100000 (1048576) minus the y of 30 gives 1048553. A shape lower on the screen gets
    // a greater depth and is drawn in front.
    EXPECT_EQ(depthOf(sprite), 7 + 0x100000 - 30);
    EXPECT_FLOAT_EQ(sprite->getPosition().x, 40);
    frame(0.0f);  // the removal's clock starts
    // Delivery runs only zero-length frames, so waiting for the picture uses up none of the
    // effect's time.
    ASSERT_TRUE(deliver());
    // The effect holds its shape alone: the picture arrived and plays.
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2 * 0.5f);  // its scale times the animation's
    frame(0.95f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frame(0.02f);  // 0.96 s after it was added
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(parent->numberOfRunningActions(), 0u);
}

TEST_F(ShapeFunctionEffectsTest, APlainPictureGoesAtTheNextStep) {
    // Loading the picture up front puts it in the texture cache, so there is no asynchronous load
    // to wait for.
    cocos2d::CCTextureCache::sharedTextureCache()->addImage("fx/plain.png");
    ShapeFunction::AddDelayRemoveShape(parent, "fx/plain.png", cocos2d::CCPoint(0, 0), 0, 1.0f, false);
    ASSERT_NE(onlyChild(), nullptr);
    frame(0.0f);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    frame(0.016f);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ShapeFunctionEffectsTest, AMirroredEffectStaysMirroredWhenItsPictureArrives) {
    ShapeFunction::AddDelayRemoveShape(parent, "fx/once.tpxml", cocos2d::CCPoint(0, 0), 0, 1.0f, true);
    cocos2d::CCSprite* sprite = static_cast<cocos2d::CCSprite*>(onlyChild());
    ASSERT_NE(sprite, nullptr);
    EXPECT_LT(sprite->getScaleX(), 0);
    ASSERT_TRUE(deliver());
    ASSERT_TRUE(shape_test_support::hasPicture(sprite));
    // The mirrored scale of -1 times the animation's 0.5. The arriving picture must keep the sign
    // set when the effect was added, and only x is flipped.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), -0.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
}

TEST_F(ShapeFunctionEffectsTest, ParticleFilesPlayForTheirDuration) {
    struct Case {
        const char* file;
        bool mirror;
        float stillThereAt;  // seconds after the first step; < 0: gone at the next step
    };
    const Case cases[] = {
        {"fx/burst.PRT", true, 0.49f},  // the extension in any case
        {"fx/endless.prt", false, -1},  // an endless emitter goes at once
    };
    for (const Case& c : cases) {
        ShapeFunction::AddDelayRemoveShape(parent, c.file, cocos2d::CCPoint(5, 50), 2, 1.5f, c.mirror);
        cocos2d::CCParticleSystemQuad* system = dynamic_cast<cocos2d::CCParticleSystemQuad*>(onlyChild());
        ASSERT_NE(system, nullptr) << c.file;  // built at once
        EXPECT_EQ(depthOf(system), 2 + 0x100000 - 50);
        EXPECT_FLOAT_EQ(system->getScaleX(), c.mirror ? -1.5f : 1.5f);
        EXPECT_FLOAT_EQ(system->getScaleY(), 1.5f);
        frame(0.0f);
        if (c.stillThereAt >= 0) {
            // The burst is still there at 0.49 s and gone at 0.49 + 0.02 = 0.51 s, just past its
            // 0.5 s duration. The endless case skips this step, so the 0.02 s frame below is its
            // first with any length.
            frame(c.stillThereAt);
            EXPECT_EQ(parent->getChildrenCount(), 1u) << c.file;
        }
        frame(0.02f);
        EXPECT_EQ(parent->getChildrenCount(), 0u) << c.file;
    }
}

TEST_F(ShapeFunctionEffectsTest, DoneRunsAfterTheRemovalAndNoParentShowsNothing) {
    // The test owns this first reference and releases it at the end; the call action holds its own
    // reference to its target.
    DoneProbe* probe = new DoneProbe();
    probe->watched = parent;
    ShapeFunction::AddDelayRemoveShapeEx(
        parent, "fx/endless.prt", cocos2d::CCPoint(0, 0), 0, 1.0f, false,
        cocos2d::CCCallFunc::create(probe, callfunc_selector(DoneProbe::onDone)));
    frame(0.0f);
    frame(0.016f);
    ASSERT_EQ(probe->childrenLeft.size(), 1u);
    // A count of 0 shows that the effect had already left the parent when the callback ran; 1
    // would mean the opposite order.
    EXPECT_EQ(probe->childrenLeft[0], 0);
    probe->release();

    ShapeFunction::AddDelayRemoveShape(nullptr, "fx/once.tpxml", cocos2d::CCPoint(0, 0), 0, 1.0f, false);
    ShapeFunction::AddDelayRemoveShapeEx(nullptr, "fx/burst.PRT", cocos2d::CCPoint(0, 0), 0, 1.0f, false,
                                         nullptr);
    EXPECT_EQ(cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount(), 0);
}

class ShapeMoveTest : public ShapeFixture {
protected:
    REF<ImageShape> Placed(Tessarine::Layer* owner, const char* file) {
        REF<Shape> made = Shape::makeShapeFromClassID(owner, Tessarine::kImageShapeClassID);
        // The list entry is made by hand, because the move is expected to take it out of the old
        // layer's list.
        owner->m_vShapes.push_back(made);
        ImageShape* shape = static_cast<ImageShape*>(made.get());
        shape->Flags = 1;
        shape->set_Location(cocos2d::CCPoint(10, 100), 0);
        shape->set_SpriteFile(file);
        return REF<ImageShape>(shape);
    }
};

TEST_F(ShapeMoveTest, TheSpriteAndTheListEntryChangeLayers) {
    writePng("img/p.png", 20, 20);
    writePng("fx/fx.png", 32, 16);
    writeText("fx/once.tpxml", kTpxml1000);
    REF<Tessarine::Layer> to = newLayer();
    to->Scale = 2;
    REF<ImageShape> shape = Placed(layer, "fx/once.tpxml");
    shape->ZBias = 4;
    ASSERT_TRUE(deliver());
    cocos2d::CCSprite* sprite = shape->GetSprite();

    // Without a destination the call returns 0 and must leave the shape in place, or the real move
    // on the next line would start from a changed state.
    EXPECT_EQ(ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(sprite, shape, layer, nullptr), 0);
    EXPECT_EQ(ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(sprite, shape, layer, to), 1);
    EXPECT_EQ(sprite->getParent(), to->GetNode());
    EXPECT_EQ(depthOf(sprite), 4 + 0x100000 - 100);
    EXPECT_TRUE(layer->m_vShapes.empty());
    ASSERT_EQ(to->m_vShapes.size(), 1u);
    EXPECT_EQ(to->m_vShapes[0].get(), shape.get());
    EXPECT_EQ(shape->m_pOwner, layer.get());          // the caller's to set
    EXPECT_EQ(sprite->numberOfRunningActions(), 1u);  // still animated
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2 * 0.5f);   // scaled for the new layer

    // Moved again without a source: taken from where it is, listed once.
    EXPECT_EQ(ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(sprite, shape, nullptr, to), 1);
    EXPECT_EQ(sprite->getParent(), to->GetNode());
    EXPECT_EQ(to->m_vShapes.size(), 1u);

    // Without a sprite only the scale follows.
    REF<ImageShape> other = Placed(layer, "img/p.png");
    ASSERT_TRUE(deliver());
    // The call still returns 1, but both lists keep their single entry and the picture stays under
    // its old layer's node.
    EXPECT_EQ(ShapeFunction::MoveShapeAndCCSpriteToAnotherLayer(nullptr, other, layer, to), 1);
    EXPECT_EQ(layer->m_vShapes.size(), 1u);
    EXPECT_EQ(to->m_vShapes.size(), 1u);
    EXPECT_EQ(other->GetSprite()->getParent(), layer->GetNode());
    EXPECT_FLOAT_EQ(other->GetSprite()->getScaleX(), 2);
}

}  // namespace shapefunctioneffects_test

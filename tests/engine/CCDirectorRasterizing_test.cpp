// Frames without rasterizing run whole but leave the frame buffer as it was,
// clipped scroll views included; rasterizing again draws the scene as it now is.
// With the depth test on, every frame starts from a cleared depth buffer.
// Sprites of a frame that writes no pixel are not queued; sprites drawn
// outside such a frame are.

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "extensions/CCScrollView.h"

using namespace cocos2d;

namespace ccdirectorrasterizing_test {

class DirectorRasterizingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_renderer.start(160, 120, 160, 120)) << "no offscreen GL ES 2.0 context"; }
    void TearDown() override { m_renderer.stop(); }

    bool colourAt(float x, float y, const ccColor4B& want) {
        if (!m_renderer.readPixels()) return false;
        return render_test_support::OffscreenRenderer::colorNear(m_renderer.pixelAtPoint(x, y), want);
    }

    render_test_support::OffscreenRenderer m_renderer;
};

TEST_F(DirectorRasterizingTest, FramesWithoutRasterizingWriteNoPixel) {
    CCScene* scene = CCScene::create();
    CCLayerColor* back = CCLayerColor::create(ccc4(255, 0, 0, 255));
    scene->addChild(back);
    // A clipped child: its clip is taken inside the empty box too.
    extension::CCScrollView* scroll = extension::CCScrollView::create(CCSize(40, 40));
    scroll->setPosition(CCPoint(100, 60));
    scroll->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), 40, 40));
    scene->addChild(scroll);
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(scene);
    m_renderer.runFrames(2);
    EXPECT_TRUE(colourAt(10, 10, ccc4(255, 0, 0, 255)));
    EXPECT_TRUE(colourAt(120, 80, ccc4(0, 0, 255, 255)));

    back->setColor(ccc3(0, 255, 0));
    scroll->setPosition(CCPoint(0, 0));
    director->setRasterizing(false);
    const unsigned int frames = director->getTotalFrames();
    m_renderer.runFrames(3);
    EXPECT_EQ(frames + 3, director->getTotalFrames());
    EXPECT_TRUE(colourAt(10, 10, ccc4(255, 0, 0, 255)));
    EXPECT_TRUE(colourAt(120, 80, ccc4(0, 0, 255, 255)));

    director->setRasterizing(true);
    m_renderer.runFrames(1);
    EXPECT_TRUE(colourAt(120, 80, ccc4(0, 255, 0, 255)));
    EXPECT_TRUE(colourAt(20, 20, ccc4(0, 0, 255, 255)));
}

TEST_F(DirectorRasterizingTest, WithTheDepthTestOnEachFrameStartsFromAClearedDepth) {
    CCScene* scene = CCScene::create();
    CCLayerColor* near = CCLayerColor::create(ccc4(255, 0, 0, 255));
    near->setVertexZ(100);
    scene->addChild(near);
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(scene);
    director->setDepthTest(true);
    m_renderer.runFrames(2);
    EXPECT_TRUE(colourAt(10, 10, ccc4(255, 0, 0, 255)));

    // A farther layer alone: the last frame's depth must not hide it.
    near->removeFromParent();
    CCLayerColor* far = CCLayerColor::create(ccc4(0, 255, 0, 255));
    far->setVertexZ(-100);
    scene->addChild(far);
    m_renderer.runFrames(1);
    EXPECT_TRUE(colourAt(10, 10, ccc4(0, 255, 0, 255)));
    director->setDepthTest(false);
}

// Drawn after its sibling sprite: how many quads wait in the batch then.
class QueueProbe : public CCNode {
public:
    static QueueProbe* create() {
        QueueProbe* probe = new QueueProbe();
        probe->autorelease();
        return probe;
    }
    void draw() override { queued = ccGLBatchedQuadCount(); }
    unsigned int queued = 0;
};

TEST_F(DirectorRasterizingTest, FramesWithoutRasterizingQueueNoSpriteAndLaterDrawsDo) {
    CCScene* scene = CCScene::create();
    CCTexture2D* texture = sprite_test_support::solidTexture(4, 4, false, 255, 0, 0);
    CCSprite* sprite = CCSprite::createWithTexture(texture);
    sprite->setPosition(CCPoint(40, 40));
    scene->addChild(sprite);
    QueueProbe* probe = QueueProbe::create();
    scene->addChild(probe);
    CCDirector* director = CCDirector::sharedDirector();
    director->runWithScene(scene);
    m_renderer.runFrames(1);
    EXPECT_EQ(1u, probe->queued);

    director->setRasterizing(false);
    m_renderer.runFrames(1);
    EXPECT_EQ(0u, probe->queued);
    EXPECT_FALSE(ccGLIsBatchDiscarding());
    director->setRasterizing(true);

    // Outside a frame the batch takes sprites again.
    sprite->visit();
    EXPECT_EQ(1u, ccGLBatchedQuadCount());
    ccGLFlushBatch();
}

}  // namespace ccdirectorrasterizing_test

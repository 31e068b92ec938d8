// An offscreen render of a radial progress timer at half and of a particle
// system after some frames: the swept half shows the sprite, the other half
// the background, and particles show around their emitter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"

using namespace cocos2d;

namespace progressrender_test {

// Runs one scene through the director's main loop into an offscreen view, then checks the
// read-back frame at fixed points. The renderer starts before the test body, as textures need a
// live GL context. Frame and design size are both 480 x 320, so node positions and pixel
// coordinates are the same numbers, counted from the bottom left. The checks look at the copy
// taken by readPixels(), so frames must be run and read before them.
const ccColor4B kBackdrop = {30, 40, 90, 255};
const ccColor4B kTimerOrange = {255, 128, 0, 255};
const ccColor4B kParticleYellow = {255, 255, 0, 255};

CCTexture2D* solidTextureOf(const ccColor4B& color, int side) {
    std::vector<unsigned char> px(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    CCTexture2D* texture = new CCTexture2D();
    EXPECT_TRUE(texture->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, side, side,
                                      CCSize(static_cast<float>(side), static_cast<float>(side))));
    // The caller gets no reference of its own: a sprite or particle system has to retain the
    // texture before the pool drains.
    texture->autorelease();
    return texture;
}

class ProgressRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::srand(3);
        ASSERT_TRUE(m_renderer.start(480, 320, 480, 320)) << "no offscreen GL ES 2.0 context";
    }
    void TearDown() override { m_renderer.stop(); }

    bool at(int x, int y, const ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(m_renderer.pixelAt(x, y), want, 3);
    }
    // Counts over [x0, x1) x [y0, y1). The limits leave out the backdrop on every channel and the
    // timer's orange by its green of 128.
    int yellowPixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const ccColor4B p = m_renderer.pixelAt(x, y);
                if (p.r > 200 && p.g > 200 && p.b < 80) ++n;
            }
        }
        return n;
    }

    render_test_support::OffscreenRenderer m_renderer;
};

TEST_F(ProgressRenderTest, RadialTimerAtHalfAndParticles) {
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(kBackdrop));

    CCProgressTimer* timer = CCProgressTimer::create(CCSprite::createWithTexture(solidTextureOf(kTimerOrange, 100)));
    ASSERT_NE(timer, nullptr);
    timer->setPosition(CCPoint(120, 160));
    // The 100 pixel sprite centred on (120, 160) spans x 70 to 170 and y 110 to 210, so at half
    // the sweep ends on the line x = 120.
    timer->setPercentage(50.f);
    scene->addChild(timer);

    CCParticleSystemQuad* particles = CCParticleSystemQuad::createWithTotalParticles(60);
    ASSERT_NE(particles, nullptr);
    particles->setTexture(solidTextureOf(kParticleYellow, 8));
    // Half a second at this rate gives about 30 particles, below the capacity of 60, and none
    // reaches its life of 2 seconds.
    particles->setEmissionRate(60.f);
    particles->setLife(2.f);
    particles->setStartSize(10.f);
    particles->setEndSize(kCCParticleStartSizeEqualToEndSize);
    particles->setStartColor(ccc4f(1, 1, 1, 1));
    particles->setEndColor(ccc4f(1, 1, 1, 1));
    particles->setAngle(90.f);
    particles->setSpeed(20.f);
    particles->setPosition(CCPoint(360, 160));
    scene->addChild(particles);

    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(30);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("ProgressRender", "radial_half_and_particles"));

    // Swept clockwise from twelve o'clock to six: the right half.
    EXPECT_TRUE(at(150, 160, kTimerOrange));
    EXPECT_TRUE(at(160, 130, kTimerOrange));
    // This point and (115, 125) lie 5 pixels either side of the centre line, which pins down both
    // edges of the sweep.
    EXPECT_TRUE(at(125, 195, kTimerOrange));
    EXPECT_TRUE(at(90, 160, kBackdrop));
    EXPECT_TRUE(at(80, 190, kBackdrop));
    EXPECT_TRUE(at(115, 125, kBackdrop));
    EXPECT_TRUE(at(175, 160, kBackdrop));

    // Particles rise from the emitter at 20 px/s: about half a second's worth.
    EXPECT_GT(particles->getParticleCount(), 20u);
    // One 10 x 10 particle covers about 100 pixels, so passing takes several spread along the 10
    // pixel climb.
    EXPECT_GT(yellowPixels(350, 150, 371, 176), 100);
    EXPECT_EQ(yellowPixels(300, 250, 420, 300), 0);
    EXPECT_TRUE(at(360, 140, kBackdrop));
}

}  // namespace progressrender_test

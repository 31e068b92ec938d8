// A whole screen from a layout file, drawn offscreen: backgrounds (plain and
// 9-slice) where the anchors and parents put them, Chinese and Latin labels,
// and a screenshot of the result; and a small layout with a .tpxml animated
// sprite and a particle effect, caught mid-animation.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/layout/UIXMLMgr.h"

namespace layoutrender_test {

using cocos2d::ccColor4B;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCRect;
using image_test_support::Bytes;

// Only the screen test links this font, as font/default.ttf; the effects test draws no text and
// needs no font.
const char* const kRenderCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Serves as the name inside the bundle, the path below TEST_FIXTURES_DIR and the path given to the
// layout manager, so the fixture has to sit at this same relative path.
const char* const kRenderLayout = "ui/config/ui_config_render_sample.xml";

// 24 x 24: a 4-pixel white frame around slate. The layout's cap insets
// (8, 8, 8, 8) keep slate on both sides of every cut, so filtering the
// stretched pieces blends nothing in.
Bytes panelNineSlicePng() {
    // Pixels go in row by row, four bytes each: 24 * 24 * 4 = 2304 bytes, which has to match the
    // size given to the encoder.
    Bytes rgba;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Columns and rows 0 to 3 and 20 to 23 are white, which leaves a 16 x 16 slate square
            // in the middle.
            const bool frame = x < 4 || y < 4 || x >= 20 || y >= 20;
            if (frame)
                rgba.insert(rgba.end(), {255, 255, 255, 255});
            else
                rgba.insert(rgba.end(), {70, 80, 110, 255});
        }
    }
    return image_test_support::encodeRgbaPng(24, 24, rgba);
}

// Both tests take the same path: start the renderer, fill the bundle, create the app and its
// anchor nodes, run a scene, load the layout into it, run frames, read the pixels back and probe
// them. The files must be in the bundle before the layout is loaded, and the probes come after
// readPixels.
class LayoutRenderTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so it has to cope with a test that stopped anywhere. The
    // app, the layout data and the textures go while the renderer is still up, because deleting GL
    // textures needs a live context.
    void TearDown() override {
        // Still null when renderer.start failed, since the app is created after it.
        if (app) {
            delete app;
            app = nullptr;
        }
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        renderer.stop();
        cocos2d::CCImage::purgeFontCached();
    }

    // Waits for the textures that load in the background. Each round runs a frame, because the
    // main loop is what turns a decoded image into a texture, then sleeps 1 ms to give the loading
    // thread time. It gives up after 5000 rounds, at least 5 seconds, and returns false if loads
    // are still pending.
    bool pumpTextures() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            renderer.runFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Catches a load that finished in the very last round, after that round's own check.
        return cache->getAsyncPendingCount() == 0;
    }

    // The label's box in window points.
    static CCRect worldBox(CCNode* node) {
        // boundingBox is in the parent's coordinates, so the parent converts the origin, and the
        // node must have one. The size is taken over unconverted, which is right only while no
        // ancestor is scaled or rotated.
        const CCRect local = node->boundingBox();
        const CCPoint origin = node->getParent()->convertToWorldSpace(local.origin);
        return CCRect(origin.x, origin.y, local.size.width, local.size.height);
    }

    // Samples at steps of one point from the lower left corner, with the upper and right edges
    // left out: a box 10 wide and 5 high gives 50 samples.
    template <class Pred>
    int countPixels(const CCRect& box, Pred pred) const {
        int count = 0;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1.0f)
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1.0f)
                if (pred(renderer.pixelAtPoint(x, y))) ++count;
        return count;
    }

    // Members are destroyed in reverse order, so the bundle, declared first, outlives the
    // renderer.
    image_test_support::TempBundle bundle;
    render_test_support::OffscreenRenderer renderer;
    // Owned by the fixture: the tests create it and TearDown deletes it.
    Tessarine::AppDelegate* app = nullptr;
};

TEST_F(LayoutRenderTest, ScreenFromLayoutFile) {
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
    // Drops fonts cached earlier in the process before font/default.ttf is linked and a label asks
    // for it.
    cocos2d::CCImage::purgeFontCached();
    bundle.link("font/default.ttf", kRenderCjkFont);
    bundle.link(kRenderLayout, std::string(TEST_FIXTURES_DIR) + "/" + kRenderLayout);
    // The plain images are of a single colour, so stretching them to any size leaves the colour to
    // probe unchanged.
    bundle.write("image/backdrop.png", image_test_support::solidPng(8, 8, 20, 30, 60));
    bundle.write("image/panel9.png", panelNineSlicePng());
    bundle.write("image/red.png", image_test_support::solidPng(4, 4, 220, 40, 40));
    bundle.write("image/green.png", image_test_support::solidPng(4, 4, 40, 200, 80));

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    app = new Tessarine::AppDelegate();
    // Takes the visible area from the director, so it has to follow renderer.start; the anchors
    // must exist before the layout is placed against them.
    app->createAnchorNodes(director->getVisibleOrigin(), director->getVisibleSize());
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    // runWithScene only queues the scene; this frame makes it the running one before the layout is
    // attached.
    renderer.runFrames(1);

    Tessarine::CommonLayer* screen =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(kRenderLayout,
                                                                                                scene);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getParent(), scene);
    ASSERT_TRUE(pumpTextures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LayoutRender", "screen_from_layout"));

    // Where the layout put things.
    CCNode* panel = screen->getChildByTag(10);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->getPosition().equals(CCPoint(320, 220)));
    CCNode* red = screen->getChildByTag(20);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->getPosition().equals(CCPoint(40, 560)));
    // The labels are children of the panel, not of the screen. The cast gives null for a missing
    // child as well as for one of another class, so the checks below cover both.
    Tessarine::CTTFLabel* chinese = dynamic_cast<Tessarine::CTTFLabel*>(panel->getChildByTag(11));
    Tessarine::CTTFLabel* latin = dynamic_cast<Tessarine::CTTFLabel*>(panel->getChildByTag(12));
    ASSERT_NE(chinese, nullptr);
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(chinese->layoutColor.g, 220);

    using render_test_support::OffscreenRenderer;
    // Backdrop, the corner boxes, the panel's frame and centre.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(20, 360), cocos2d::ccc4(20, 30, 60, 255)));
    EXPECT_TRUE(
        OffscreenRenderer::colorNear(renderer.pixelAtPoint(140, 620), cocos2d::ccc4(220, 40, 40, 255)));
    EXPECT_TRUE(
        OffscreenRenderer::colorNear(renderer.pixelAtPoint(1150, 100), cocos2d::ccc4(40, 200, 80, 255)));
    // The panel's left edge is at x 320. The 9-slice keeps its border unstretched, so x 321 falls
    // in the 4-point white frame and x 340 is beyond it, in the slate.
    EXPECT_TRUE(
        OffscreenRenderer::colorNear(renderer.pixelAtPoint(321, 380), cocos2d::ccc4(255, 255, 255, 255)));
    EXPECT_TRUE(
        OffscreenRenderer::colorNear(renderer.pixelAtPoint(340, 380), cocos2d::ccc4(70, 80, 110, 255)));
    // Between the boxes the backdrop shows again.
    EXPECT_TRUE(
        OffscreenRenderer::colorNear(renderer.pixelAtPoint(280, 620), cocos2d::ccc4(20, 30, 60, 255)));

    // Text pixels: yellow glyphs in the Chinese label, white ones in the
    // Latin label, both drawn over the panel's slate centre.
    const int yellow =
        countPixels(worldBox(chinese), [](const ccColor4B& p) { return p.r > 200 && p.g > 170 && p.b < 90; });
    // The thresholds leave out blended edges: a pixel half white and half slate is about (162,
    // 167, 182) and fails all three.
    const int white =
        countPixels(worldBox(latin), [](const ccColor4B& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    // These are lower bounds, not exact counts, because antialiasing decides how many edge pixels
    // pass.
    EXPECT_GT(yellow, 300);
    EXPECT_GT(white, 300);
    // The glyphs do not fill their boxes: the panel shows between them.
    const int slate = countPixels(worldBox(chinese), [](const ccColor4B& p) {
        return OffscreenRenderer::colorNear(p, cocos2d::ccc4(70, 80, 110, 255), 4);
    });
    // Would fail if the label painted its box solid.
    EXPECT_GT(slate, yellow);
}

// Four 16 x 16 frames side by side, one colour each: red, green, blue, yellow.
const unsigned char kStripColors[4][3] = {{220, 40, 40}, {40, 200, 80}, {40, 80, 220}, {230, 210, 40}};

Bytes animationStripPng() {
    Bytes rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            // Each colour is 16 columns wide: x 37 gives 37 / 16 = 2, blue. The animation's
            // frames, each 0.25 of the width, cut at the same columns.
            const unsigned char* c = kStripColors[x / 16];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
        }
    return image_test_support::encodeRgbaPng(64, 16, rgba);
}

// Copies the characters only, without a terminating zero.
Bytes textBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// 0.2 s per frame; the box (128 wide) doubles the 16-point frames, which
// stand on their centres (untrimmed frames: every top-left corner at 0,0).
const char* const kRingAnimation =
    "<tpxml File='ring.png'><RelativeParams Footstep='0.125,0.5' Box='128,0' Duration='800'>"
    "<F Locate='0,0' Size='0.25,1' OpacityOffset='0,0'/>"
    "<F Locate='0.25,0' Size='0.25,1' OpacityOffset='0,0'/>"
    "<F Locate='0.5,0' Size='0.25,1' OpacityOffset='0,0'/>"
    "<F Locate='0.75,0' Size='0.25,1' OpacityOffset='0,0'/>"
    "</RelativeParams></tpxml>";

// An endless emitter of still, orange 24-point particles, alpha-blended.
const char* const kFlameEffect =
    "<plist><dict><key>maxParticles</key><integer>20</integer><key>particleLifespan</key><real>1</real>"
    "<key>emitterType</key><integer>0</integer><key>duration</key><real>-1</real>"
    "<key>startParticleSize</key><real>24</real><key>finishParticleSize</key><real>24</real>"
    "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.6</real>"
    "<key>startColorBlue</key><real>0.1</real><key>startColorAlpha</key><real>1</real>"
    "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.6</real>"
    "<key>finishColorBlue</key><real>0.1</real><key>finishColorAlpha</key><real>1</real>"
    "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer>"
    "<key>textureFileName</key><string>dot.png</string></dict></plist>";

// The third number of each position shifts the node from the centre of the 320 x 240 screen: 160 -
// 80 = 80 for the sprite and 160 + 80 = 240 for the effect, both at y 120.
const char* const kEffectsLayout =
    "<layout csize='0,0,1,1' bgImg='image/backdrop.png' bgsyn='1'>"
    "<child ctype='sprite' t='1' tfile='anim/ring.tpxml' position='5,5,-80,0,0,0'/>"
    "<child ctype='particle' t='2' prt='fx/flame.plist' position='5,5,80,0,0,0'/>"
    "</layout>";

TEST_F(LayoutRenderTest, AnimatedSpriteAndParticleEffect) {
    ASSERT_TRUE(renderer.start(320, 240, 320, 240)) << "no offscreen GL context";
    bundle.write("ui/config/ui_config_effects.xml", textBytes(kEffectsLayout));
    bundle.write("image/backdrop.png", image_test_support::solidPng(8, 8, 20, 30, 60));
    // The animation names its image as plain ring.png and the effect names dot.png, so each image
    // is written beside the file that uses it.
    bundle.write("anim/ring.png", animationStripPng());
    bundle.write("anim/ring.tpxml", textBytes(kRingAnimation));
    // White, so the tint alone gives the particles their colour.
    bundle.write("fx/dot.png", image_test_support::solidPng(8, 8, 255, 255, 255));
    bundle.write("fx/flame.plist", textBytes(kFlameEffect));

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    app = new Tessarine::AppDelegate();
    app->createAnchorNodes(director->getVisibleOrigin(), director->getVisibleSize());
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    renderer.runFrames(1);

    Tessarine::CommonLayer* screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()
                                         ->createLayerWithXmlByPath<Tessarine::CommonLayer>(
                                             "ui/config/ui_config_effects.xml", scene);
    ASSERT_NE(screen, nullptr);
    CCNode* sprite = screen->getChildByTag(1);
    CCNode* effect = screen->getChildByTag(2);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(80, 120)));
    EXPECT_TRUE(effect->getPosition().equals(CCPoint(240, 120)));
    ASSERT_EQ(effect->getChildrenCount(), 1u);

    // 0.25 s: the second frame (green) shows, and a few particles are out.
    renderer.runFrames(1);
    // At 0.2 s a frame, 0.25 s lies between 0.2 and 0.4, clear of both changes. With 20 particles
    // living 1 s, about 5 have been emitted by then.
    renderer.runFrames(15);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LayoutRender", "animated_sprite_and_particle"));

    using render_test_support::OffscreenRenderer;
    const ccColor4B backdrop = cocos2d::ccc4(20, 30, 60, 255);
    // The frame is 32 x 32 around (80, 120).
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(80, 120), cocos2d::ccc4(40, 200, 80, 255)));
    // The frame covers x 64 to 96 and y 104 to 136, so this point is 2 inside its lower left
    // corner; the next two are 4 above the top and 4 left of the side.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(66, 106), cocos2d::ccc4(40, 200, 80, 255)));
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(80, 140), backdrop));
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(60, 120), backdrop));
    // Orange particles stand on the emitter; the screen is dark around them.
    const ccColor4B flame = renderer.pixelAtPoint(240, 120);
    // The tint (1, 0.6, 0.1) times 255 gives (255, 153, 25). Start and finish colours are equal
    // and opaque, so neither a particle's age nor overlapping changes the result.
    EXPECT_TRUE(OffscreenRenderer::colorNear(flame, cocos2d::ccc4(255, 153, 25, 255), 6))
        << int(flame.r) << "," << int(flame.g) << "," << int(flame.b);
    // A 24-point particle standing at y 120 reaches only to 132, so y 160 stays clear.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(240, 160), backdrop));
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(160, 200), backdrop));
}

}  // namespace layoutrender_test

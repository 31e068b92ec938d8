/*
 * Drives the drawing calls and judges them by what they leave behind: the current colour, the
 * pixels of an offscreen frame and the global draw counter. The pixel tests hand a lambda to a
 * node in the fixture's scene, let one frame run it, read the frame back and then sample single
 * pixels. Colour and point size are state that outlives a call, so tests set them before drawing
 * and put them back. Coordinates ending in .5 aim at pixel centres, which keeps a one pixel line
 * on a known row or column.
 */
#include "cocos2d/CCDrawingPrimitives.h"

#include <gtest/gtest.h>

#include <functional>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

using namespace cocos2d;

namespace ccdrawingprimitives_test {

// A node whose draw() runs the given primitives.
class PrimitivesNode : public CCNode {
public:
    static PrimitivesNode* create(std::function<void()> body) {
        PrimitivesNode* node = new PrimitivesNode();
        node->init();
        node->m_body = std::move(body);
        // The caller gets a node it doesn't own: the scene's reference keeps it alive once it is
        // added as a child.
        node->autorelease();
        return node;
    }
    void draw() override {
        if (m_body) m_body();
    }

private:
    std::function<void()> m_body;
};

struct PackedColorCase {
    unsigned int argb;
    float r, g, b, a;
};

const ccColor4B kBlack = {0, 0, 0, 255};
const ccColor4B kRed = {255, 0, 0, 255};
const ccColor4B kGreen = {0, 255, 0, 255};
const ccColor4B kBlue = {0, 0, 255, 255};

// Frame = design = 160 x 120, so a point is a pixel.
class DrawingPrimitivesGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_renderer.start(160, 120, 160, 120)) << "no offscreen GL ES 2.0 context";
        m_scene = CCScene::create();
        CCDirector::sharedDirector()->runWithScene(m_scene);
    }
    void TearDown() override {
        // Runs before the renderer stops, while the context the primitives drew with is still
        // there.
        ccDrawFree();
        // The current colour is global and would leak into the next test; opaque white is the
        // value the tests leave behind.
        ccDrawColor4B(0xFFFFFFFF);
        m_renderer.stop();
    }

    // One frame with the body drawn by a node at the origin; reads it back.
    void renderFrame(std::function<void()> body) {
        // A test may render twice, so the earlier node goes first and only the new body draws.
        m_scene->removeAllChildren();
        m_scene->addChild(PrimitivesNode::create(std::move(body)));
        m_renderer.runFrames(1);
        // A fatal assertion in a helper leaves only the helper; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(m_renderer.readPixels());
    }

    // True when the pixel lies within a tolerance of 3 of the wanted colour. Rows count from the
    // bottom as in GL, so a line drawn at y = 80.5 is looked up as row 80, not 39.
    bool at(int x, int y, const ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(m_renderer.pixelAt(x, y), want, 3);
    }

    render_test_support::OffscreenRenderer m_renderer;
    CCScene* m_scene = nullptr;
};

TEST(DrawingPrimitivesColor, PackedArgbUnpacksEachByte) {
    // Alpha is the top byte, then red, green and blue: 0x80FF0000 gives a = 128/255 and r = 1. In
    // 0x01020304 all four bytes differ, so two swapped channels can't go unnoticed.
    const PackedColorCase cases[] = {
        {0x80FF0000u, 1.f, 0.f, 0.f, 128 / 255.f},
        {0x7FFF00FFu, 1.f, 0.f, 1.f, 127 / 255.f},
        {0xFF00FF00u, 0.f, 1.f, 0.f, 1.f},
        {0x00000000u, 0.f, 0.f, 0.f, 0.f},
        {0x01020304u, 2 / 255.f, 3 / 255.f, 4 / 255.f, 1 / 255.f},
    };
    for (const PackedColorCase& c : cases) {
        ccDrawColor4B(c.argb);
        ccColor4F got = ccDrawGetColor();
        EXPECT_FLOAT_EQ(got.r, c.r) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(got.g, c.g) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(got.b, c.b) << std::hex << c.argb;
        EXPECT_FLOAT_EQ(got.a, c.a) << std::hex << c.argb;
    }
    // The float form takes the components as they are, with no scaling by 255.
    ccDrawColor4F(0.25f, 0.5f, 0.75f, 1.f);
    ccColor4F got = ccDrawGetColor();
    EXPECT_FLOAT_EQ(got.r, 0.25f);
    EXPECT_FLOAT_EQ(got.b, 0.75f);
    // No fixture cleans up after this test, so it restores white itself.
    ccDrawColor4B(0xFFFFFFFFu);
}

TEST(DrawingPrimitivesNoGL, EveryCallIsANoOpWithoutAContext) {
    // An earlier test may have left an engine running; the assertion below makes sure that the
    // calls really meet no context.
    engine_test_support::purgeEngine();
    ASSERT_FALSE(ccGLIsAvailable());
    // The counter may hold draws of an earlier test, so it is compared with this snapshot and not
    // with zero.
    const unsigned int before = g_uNumberOfDraws;
    ccVertex2F v[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    CCPoint p[3] = {CCPoint(0, 0), CCPoint(5, 5), CCPoint(0, 5)};
    ccDrawInit();
    ccDrawPoint(CCPoint(1, 1));
    ccDrawPoints(p, 3);
    ccDrawLine(CCPoint(0, 0), CCPoint(5, 5));
    ccDrawLines(v, 2);
    ccDrawLineStrips(v, 3);
    ccDrawRect(CCPoint(0, 0), CCPoint(4, 4));
    ccDrawSolidRect(CCPoint(0, 0), CCPoint(4, 4), ccc4f(1, 0, 0, 1));
    ccDrawPoly(v, 4, true);
    ccDrawPoly(p, 3, false);
    ccDrawSolidPoly(p, 3, ccc4f(1, 0, 0, 1));
    ccDrawCircle(CCPoint(5, 5), 3, 0, 10, true);
    EXPECT_EQ(g_uNumberOfDraws, before);
    ccDrawFree();
}

TEST_F(DrawingPrimitivesGLTest, LineAndSolidRectLandOnTheirPixels) {
    renderFrame([] {
        ccDrawSolidRect(CCPoint(100, 20), CCPoint(140, 50), ccc4f(0, 0, 1, 1));
        ccDrawColor4B(0xFFFF0000u);
        // Covers columns 10 to 90 of row 80. The rows on both sides must stay black, which also
        // fixes the line's width at one pixel.
        ccDrawLine(CCPoint(10.5f, 80.5f), CCPoint(90.5f, 80.5f));
    });
    m_renderer.saveScreenshot("DrawingPrimitives", "line_and_solid_rect");
    EXPECT_TRUE(at(50, 80, kRed));
    EXPECT_TRUE(at(11, 80, kRed));
    EXPECT_TRUE(at(50, 79, kBlack));
    EXPECT_TRUE(at(50, 81, kBlack));
    EXPECT_TRUE(at(95, 80, kBlack));
    EXPECT_TRUE(at(120, 35, kBlue));
    // A fill from (100, 20) to (140, 50) covers columns 100 to 139 and rows 20 to 49. This sample
    // and the next are its two opposite corner pixels; the black ones after them lie just outside.
    EXPECT_TRUE(at(100, 20, kBlue));
    EXPECT_TRUE(at(139, 49, kBlue));
    EXPECT_TRUE(at(141, 35, kBlack));
    EXPECT_TRUE(at(120, 51, kBlack));
    // The solid fill used its own colour: the current one is still red.
    ccColor4F now = ccDrawGetColor();
    EXPECT_FLOAT_EQ(now.r, 1.f);
    EXPECT_FLOAT_EQ(now.b, 0.f);
    // Counts the draws of the last frame alone: one for the rectangle, one for the line.
    EXPECT_EQ(g_uNumberOfDraws, 2u);
}

TEST_F(DrawingPrimitivesGLTest, LinesDrawCountPairsAndStripsCountPlusOneVertices) {
    // Three horizontal segments (6 vertices) and a fourth pair that must not be drawn.
    ccVertex2F pairs[8] = {{10.5f, 10.5f}, {50.5f, 10.5f}, {10.5f, 20.5f}, {50.5f, 20.5f},
                           {10.5f, 30.5f}, {50.5f, 30.5f}, {10.5f, 40.5f}, {50.5f, 40.5f}};
    // A strip of 3 segments (4 vertices) and a fifth vertex that must not be reached.
    ccVertex2F strip[5] = {{80.5f, 10.5f}, {120.5f, 10.5f}, {120.5f, 50.5f}, {80.5f, 50.5f}, {80.5f, 100.5f}};
    renderFrame([&] {
        ccDrawColor4B(0xFF00FF00u);
        ccDrawLines(pairs, 3);
        ccDrawLineStrips(strip, 3);
    });
    EXPECT_TRUE(at(30, 10, kGreen));
    EXPECT_TRUE(at(30, 20, kGreen));
    EXPECT_TRUE(at(30, 30, kGreen));
    EXPECT_TRUE(at(30, 40, kBlack));
    EXPECT_TRUE(at(100, 10, kGreen));  // first segment
    EXPECT_TRUE(at(120, 30, kGreen));  // second
    EXPECT_TRUE(at(100, 50, kGreen));  // third
    EXPECT_TRUE(at(80, 75, kBlack));   // the vertex past the count
    EXPECT_TRUE(at(80, 30, kBlack));   // a strip is not closed
    // Six segments but two draws: a whole list or strip goes out in one call.
    EXPECT_EQ(g_uNumberOfDraws, 2u);
}

TEST_F(DrawingPrimitivesGLTest, RectIsAClosedOutlineAndPolyClosesOnlyWhenAsked) {
    // Left open on purpose: the missing side from (140.5, 100.5) back to (100.5, 60.5) passes
    // through (120.5, 80.5), so pixel (120, 80) tells an open outline from a closed one.
    ccVertex2F open[3] = {{100.5f, 60.5f}, {140.5f, 60.5f}, {140.5f, 100.5f}};
    renderFrame([&] {
        ccDrawColor4B(0xFF0000FFu);
        ccDrawRect(CCPoint(10.5f, 10.5f), CCPoint(60.5f, 50.5f));
        ccDrawColor4B(0xFFFF0000u);
        ccDrawPoly(open, 3, false);
    });
    EXPECT_TRUE(at(35, 10, kBlue));   // bottom edge
    EXPECT_TRUE(at(60, 30, kBlue));   // right edge
    EXPECT_TRUE(at(35, 50, kBlue));   // top edge
    EXPECT_TRUE(at(10, 30, kBlue));   // left edge (the closing one)
    EXPECT_TRUE(at(35, 30, kBlack));  // an outline only
    EXPECT_TRUE(at(120, 60, kRed));
    EXPECT_TRUE(at(140, 80, kRed));
    EXPECT_TRUE(at(120, 80, kBlack));  // no closing diagonal

    renderFrame([&] {
        ccDrawColor4B(0xFFFF0000u);
        ccDrawPoly(open, 3, true);
    });
    EXPECT_TRUE(at(120, 80, kRed));  // the diagonal back to the first vertex
}

TEST_F(DrawingPrimitivesGLTest, ZeroCountsAndNullVerticesDrawNothing) {
    renderFrame([] {
        // Null comes with a count of 3, and the zero counts below come with real vertices, so
        // neither check can hide behind the other.
        ccDrawLines(nullptr, 3);
        ccVertex2F v[2] = {{0, 0}, {10, 10}};
        ccDrawLines(v, 0);
        ccDrawLineStrips(v, 0);
        ccDrawPoly(v, 0, true);
        ccDrawCircle(CCPoint(50, 50), 10, 0, 0, false);
    });
    EXPECT_EQ(g_uNumberOfDraws, 0u);
}

TEST_F(DrawingPrimitivesGLTest, SolidPolyAndCircle) {
    // The slanted side is the line x + y = 80: (20, 20) lies inside with a sum of 40, (60, 60)
    // outside with 120.
    CCPoint tri[3] = {CCPoint(10, 10), CCPoint(70, 10), CCPoint(10, 70)};
    renderFrame([&] {
        ccDrawSolidPoly(tri, 3, ccc4f(0, 1, 0, 1));
        ccDrawColor4B(0xFFFF0000u);
        ccDrawCircle(CCPoint(120.5f, 60.5f), 20, 0, 64, false);
    });
    EXPECT_TRUE(at(20, 20, kGreen));
    EXPECT_TRUE(at(60, 60, kBlack));
    EXPECT_TRUE(at(120, 60, kBlack));  // outline only
    // The circle reaches x = 120.5 + 20 = 140.5. It is made of straight segments, so a
    // neighbouring column is accepted too; the next check does the same for the top at y = 80.5.
    EXPECT_TRUE(at(140, 60, kRed) || at(139, 60, kRed) || at(141, 60, kRed));
    EXPECT_TRUE(at(120, 80, kRed) || at(120, 79, kRed) || at(120, 81, kRed));
}

TEST_F(DrawingPrimitivesGLTest, PointsTakeThePointSize) {
    CCPoint points[2] = {CCPoint(40.5f, 40.5f), CCPoint(100.5f, 40.5f)};
    renderFrame([&] {
        ccDrawColor4B(0xFF0000FFu);
        // Size 5 around (20.5, 80.5) covers columns 18 to 22 and rows 78 to 82, so (22, 82) and
        // (18, 78) are corners and (24, 80) is outside.
        ccPointSize(5);
        ccDrawPoint(CCPoint(20.5f, 80.5f));
        ccDrawPoints(points, 2);
        // The size stays in force after the draw, so it goes back to 1 for whatever draws next.
        ccPointSize(1);
    });
    EXPECT_TRUE(at(20, 80, kBlue));
    EXPECT_TRUE(at(22, 82, kBlue));
    EXPECT_TRUE(at(18, 78, kBlue));
    EXPECT_TRUE(at(24, 80, kBlack));
    EXPECT_TRUE(at(40, 40, kBlue));
    EXPECT_TRUE(at(102, 38, kBlue));
    EXPECT_EQ(g_uNumberOfDraws, 2u);
}

TEST_F(DrawingPrimitivesGLTest, KeepsDrawingAfterTheContextIsMadeAgain) {
    auto line = [] {
        ccDrawColor4B(0xFFFF0000u);
        ccDrawLine(CCPoint(10.5f, 60.5f), CCPoint(150.5f, 60.5f));
    };
    renderFrame(line);
    EXPECT_TRUE(at(80, 60, kRed));

    // A new view, context and shader cache; the primitives' program is taken again.
    m_renderer.stop();
    ASSERT_TRUE(m_renderer.start(160, 120, 160, 120));
    // m_scene still points at the scene of the stopped renderer; a new one has to be running
    // before the next frame.
    m_scene = CCScene::create();
    CCDirector::sharedDirector()->runWithScene(m_scene);
    renderFrame(line);
    EXPECT_TRUE(at(80, 60, kRed));
    EXPECT_EQ(g_uNumberOfDraws, 1u);
}

}  // namespace ccdrawingprimitives_test

namespace ccdrawingprimitives_test {

TEST_F(DrawingPrimitivesGLTest, DebugBorderOutlinesContentAndMarksTheOrigin) {
    // Builds the scene by hand because renderFrame() would put its own single node there. The
    // plain node is the control: same kind of node, no flag.
    m_scene->removeAllChildren();
    CCNode* plain = CCNode::create();
    plain->setContentSize(CCSize(30, 30));
    plain->setPosition(CCPoint(10.5f, 10.5f));
    m_scene->addChild(plain);
    CCNode* bordered = CCNode::create();
    bordered->setContentSize(CCSize(40, 30));
    bordered->setPosition(CCPoint(80.5f, 40.5f));
    bordered->setDebugBorder(true);
    m_scene->addChild(bordered);
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    m_renderer.saveScreenshot("DrawingPrimitives", "debug_border");

    // Magenta along the content rectangle's edges (the colour is not premultiplied, and the
    // engine's default blend adds it in whole over black).
    const ccColor4B magenta = {255, 0, 255, 255};
    // The bordered content spans x from 80.5 to 120.5 and y from 40.5 to 70.5; these three samples
    // sit on its top, bottom and right edges.
    EXPECT_TRUE(at(100, 70, magenta));
    EXPECT_TRUE(at(100, 40, magenta));
    EXPECT_TRUE(at(120, 55, magenta));
    // The green cross at the node's origin, 8 points each way.
    EXPECT_TRUE(at(86, 40, kGreen));
    // The left edge runs through this pixel as well, so green here shows that the cross is drawn
    // over the border. It reaches down to y = 32.5, which leaves row 30 black.
    EXPECT_TRUE(at(80, 46, kGreen));
    EXPECT_TRUE(at(80, 30, kBlack));
    // The node without the flag drew nothing of its own.
    EXPECT_TRUE(at(25, 10, kBlack));
    EXPECT_TRUE(at(10, 25, kBlack));
    // The colour stays green afterwards.
    ccColor4F now = ccDrawGetColor();
    EXPECT_FLOAT_EQ(now.g, 1.f);
    EXPECT_FLOAT_EQ(now.r, 0.f);
}

}  // namespace ccdrawingprimitives_test

// The GL core: kazmath and the kmGL stacks (pure maths), and offscreen
// frames: colour layers placed through the node transforms, blending,
// scissor in points, the standard programs.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/TransformUtils.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

using namespace cocos2d;

namespace glrender_test {

// Three layers of checks build on each other: bare matrix arithmetic, engine frames run with no GL
// context, and frames drawn offscreen and read back. The offscreen tests mostly follow one path:
// start the renderer, build a scene, give it to the director, run frames, read the pixels, then
// probe them against expected colours. The matrix stacks, the director, the shader cache and the
// draw counter are shared by the whole process. Tests therefore begin from freed stacks or a reset
// counter where they count absolute values, and shut the engine or renderer down at the end.
const char* const kStandardKeys[] = {
    kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest, kCCShader_PositionColor,
    kCCShader_PositionTexture,      kCCShader_PositionTexture_uColor,        kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor,
};

// Treats the input as a point: kmVec3TransformCoord takes w as 1 and divides by the resulting w,
// so the same helper serves affine and perspective matrices.
kmVec3 transformed(const kmMat4& m, float x, float y, float z) {
    kmVec3 v, out;
    kmVec3Fill(&v, x, y, z);
    kmVec3TransformCoord(&out, &v, &m);
    return out;
}

// Compares colour only and leaves alpha out. The channels promote to int before the subtraction,
// so a negative difference is handled by abs, and the tolerance is inclusive: 0 demands an exact
// match.
bool rgbNear(const ccColor4B& got, int r, int g, int b, int tolerance = 2) {
    return std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance && std::abs(got.b - b) <= tolerance;
}

// std::to_string turns the byte channels into numbers; streamed directly they would print as
// characters.
std::string describe(const ccColor4B& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// A scene with one full-size opaque layer of the given colour; returns it (autoreleased).
CCScene* sceneWithBackground(const ccColor4B& color, CCLayerColor** background = nullptr) {
    CCScene* scene = CCScene::create();
    CCLayerColor* layer = CCLayerColor::create(color);
    scene->addChild(layer);
    // The caller gets a borrowed pointer: the scene holds the layer as its child, so the pointer
    // is good only as long as the scene keeps it.
    if (background) *background = layer;
    return scene;
}

}  // namespace glrender_test

// ---- kazmath ----

TEST(KazmathMat4Test, BuildersMapPointsAsDocumented) {
    using glrender_test::transformed;
    // One row per matrix builder: the point in is sent through m and must come out as out, within
    // 1e-4 for float rounding.
    struct Case {
        const char* name;
        kmMat4 m;
        float in[3];
        float out[3];
    };
    Case cases[4];
    kmMat4Translation(&cases[0].m, 10, -5, 2);
    // The matrix is built inside the slot first; the temporary on the right copies it before the
    // slot is overwritten, so reading cases[0].m here is well defined. Expected point: 1+10, 2-5,
    // 3+2.
    cases[0] = {"translation", cases[0].m, {1, 2, 3}, {11, -3, 5}};
    kmMat4Scaling(&cases[1].m, 2, 3, 4);
    cases[1] = {"scaling", cases[1].m, {1, 2, 3}, {2, 6, 12}};
    // kmMat4RotationZ takes radians, unlike kmGLRotatef further down, which takes degrees.
    kmMat4RotationZ(&cases[2].m, kmDegreesToRadians(90));
    cases[2] = {"rotationZ 90 is counter-clockwise", cases[2].m, {1, 0, 0}, {0, 1, 0}};
    // x = 200 maps to 2*200/200 - 1 = 1, and y = 100 likewise. The near and far planes lie evenly
    // around zero, so z = 0 stays 0.
    kmMat4OrthographicProjection(&cases[3].m, 0, 200, 0, 100, -1024, 1024);
    cases[3] = {"ortho maps the top right corner to (1,1)", cases[3].m, {200, 100, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        kmVec3 v = transformed(c.m, c.in[0], c.in[1], c.in[2]);
        EXPECT_NEAR(v.x, c.out[0], 1e-4) << c.name;
        EXPECT_NEAR(v.y, c.out[1], 1e-4) << c.name;
        EXPECT_NEAR(v.z, c.out[2], 1e-4) << c.name;
    }
}

TEST(KazmathMat4Test, MultiplyAppliesRightOperandFirstAndInverseUndoes) {
    kmMat4 t, s, ts, inv, product, identity;
    kmMat4Translation(&t, 5, 7, 0);
    kmMat4Scaling(&s, 2, 2, 1);
    // With t on the left the point (1, 1) becomes 1*2+5 = 7 and 1*2+7 = 9. The opposite order
    // would give (1+5)*2 = 12 for x, so the two orders can't be confused.
    kmMat4Multiply(&ts, &t, &s);
    kmVec3 v = glrender_test::transformed(ts, 1, 1, 0);
    EXPECT_NEAR(v.x, 7, 1e-5);  // scaled first, then moved
    EXPECT_NEAR(v.y, 9, 1e-5);

    // Fatal on failure, because inv would be left uninitialised and the product below would mean
    // nothing.
    ASSERT_NE(kmMat4Inverse(&inv, &ts), nullptr);
    kmMat4Multiply(&product, &ts, &inv);
    // kmMat4Identity fills identity and returns it, so this line also prepares the matrix used in
    // the comparisons below.
    EXPECT_TRUE(kmMat4AreEqual(&product, kmMat4Identity(&identity)));

    // Aliased output works too.
    kmMat4Multiply(&ts, &ts, &inv);
    EXPECT_TRUE(kmMat4AreEqual(&ts, &identity));

    kmMat4 singular;
    // A zero scale on x flattens space and makes the determinant 0, so no inverse exists.
    kmMat4Scaling(&singular, 0, 1, 1);
    // Starts the output with a known value, so a write made before the failure is noticed shows up
    // in the comparison.
    kmMat4 untouched = identity;
    EXPECT_EQ(kmMat4Inverse(&untouched, &singular), nullptr);
    EXPECT_TRUE(kmMat4AreEqual(&untouched, &identity));
}

TEST(KazmathMat4Test, LookAtAndPerspectivePutTheCentreInTheMiddle) {
    kmVec3 eye, center, up;
    kmVec3Fill(&eye, 100, 50, 80);
    kmVec3Fill(&center, 100, 50, 0);
    kmVec3Fill(&up, 0, 1, 0);
    kmMat4 look, proj, pv;
    kmMat4LookAt(&look, &eye, &center, &up);
    kmVec3 v = glrender_test::transformed(look, 100, 50, 0);
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
    // The eye sits 80 units in front of the centre, and view space looks down negative z, so the
    // centre ends up at -80.
    EXPECT_NEAR(v.z, -80, 1e-4);
    kmMat4PerspectiveProjection(&proj, 60, 2.0f, 0.1f, 160);
    kmMat4Multiply(&pv, &proj, &look);
    // The centre lies on the viewing axis, so x and y stay 0 after the divide by w whatever the
    // field of view or aspect. Depth is not checked here.
    v = glrender_test::transformed(pv, 100, 50, 0);
    EXPECT_NEAR(v.x, 0, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
}

TEST(KazmathGLStackTest, PushPopRestoresTheMatrixPerMode) {
    // Absolute stack depths are checked below, so entries left by an earlier test would spoil the
    // counts.
    kmGLFreeAll();
    kmMat4 base, top, identity;
    kmMat4Identity(&identity);

    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(3, 4, 0);
    kmGLGetMatrix(KM_GL_MODELVIEW, &base);

    // The pushed entry starts as a copy of the top, so the rotation and scale below are applied on
    // top of the (3, 4) translation.
    kmGLPushMatrix();
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 2u);
    kmGLRotatef(90, 0, 0, 1);
    kmGLScalef(2, 2, 1);
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    kmVec3 v = glrender_test::transformed(top, 1, 0, 0);
    EXPECT_NEAR(v.x, 3, 1e-5);  // scaled to (2,0), rotated to (0,2), moved
    EXPECT_NEAR(v.y, 6, 1e-5);

    // The projection stack is separate.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLTranslatef(9, 9, 9);
    // Push, pop and the transform calls act on the current mode; without switching back, the pop
    // below would hit the projection stack.
    kmGLMatrixMode(KM_GL_MODELVIEW);

    kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_TRUE(kmMat4AreEqual(&top, &base));
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1u);

    // Popping the base leaves an identity rather than an empty stack.
    kmGLPopMatrix();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_TRUE(kmMat4AreEqual(&top, &identity));

    kmGLGetMatrix(KM_GL_PROJECTION, &top);
    // Matrices are column-major, so element 12 is the x translation. The read goes by the mode
    // passed in, although the modelview stack is still current.
    EXPECT_NEAR(top.mat[12], 9, 1e-6);

    // Unknown modes are ignored and read as identity.
    kmGLMatrixMode(0x1234);
    // The modelview stack is still the current one and holds an identity, so finding base there
    // afterwards proves that the unknown mode did not redirect the load.
    kmGLLoadMatrix(&base);
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_TRUE(kmMat4AreEqual(&top, &base));
    kmGLGetMatrix(0x1234, &top);
    EXPECT_TRUE(kmMat4AreEqual(&top, &identity));
    kmGLFreeAll();
}

TEST(KazmathGLStackTest, NodeVisitLeavesTheModelViewAsItFoundIt) {
    engine_test_support::useSteppedClock();
    kmGLFreeAll();
    CCNode* root = CCNode::create();
    CCNode* child = CCNode::create();
    root->addChild(child);
    root->setPosition(CCPoint(10, 20));
    root->setRotation(30);
    child->setScale(3);
    child->setVertexZ(5);
    kmMat4 before, after;
    // Starts from something other than identity, so a visit that reset the matrix instead of
    // restoring it would be caught.
    kmGLTranslatef(1, 2, 3);
    kmGLGetMatrix(KM_GL_MODELVIEW, &before);
    root->visit();
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    EXPECT_TRUE(kmMat4AreEqual(&before, &after));
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1u);

    // transform() multiplies in the node-to-parent transform with vertexZ as z.
    kmGLLoadIdentity();
    // Called outside visit(), so nothing pushes or pops around it and the product stays on top of
    // the stack to be read.
    child->transform();
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    float expected[16];
    CCAffineTransform t = child->nodeToParentTransform();
    CGAffineToGL(&t, expected);
    // The affine transform is two-dimensional and has no z offset; element 14 is the z translation
    // in column-major order, where the child's vertexZ of 5 must appear.
    expected[14] = 5;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(after.mat[i], expected[i]) << i;
    kmGLFreeAll();
    engine_test_support::purgeEngine();
    engine_test_support::restoreClock();
}

// ---- without GL ----

TEST(GLNoneBackendTest, FramesRunWithoutAContextAndDrawNothing) {
    engine_test_support::useSteppedClock();
    ASSERT_EQ(CCEGLView::getBackend(), kCCViewBackendNone);
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_FALSE(ccGLIsAvailable());
    EXPECT_FALSE(view->isScissorEnabled());
    EXPECT_TRUE(view->getScissorRect().equals(CCRectZero));
    view->setScissorInPoints(1, 2, 3, 4);  // nothing to do, nothing breaks

    CCDirector* director = CCDirector::sharedDirector();
    director->setOpenGLView(view);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection2D);
    CCLayerColor* layer = nullptr;
    director->runWithScene(glrender_test::sceneWithBackground(ccc4(255, 0, 0, 255), &layer));
    ASSERT_NE(layer->getShaderProgram(), nullptr);
    // The program exists so nodes can hold it; nothing is compiled.
    EXPECT_EQ(layer->getShaderProgram()->getProgram(), 0u);
    // The counter is global, so it is cleared to count only the three frames below.
    g_uNumberOfDraws = 0;
    for (int i = 0; i < 3; ++i) {
        // Time is moved by hand, one sixtieth of a second before each loop, so the run does not
        // depend on the real clock.
        CCClock::advance(1.0 / 60);
        director->mainLoop();
    }
    EXPECT_EQ(g_uNumberOfDraws, 0u);
    EXPECT_EQ(director->getTotalFrames(), 3u);
    // Drawing three frames must leave the pushes and pops balanced, even with no GL behind them.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1u);
    engine_test_support::purgeEngine();
    EXPECT_FALSE(CCShaderCache::hasSharedShaderCache());  // the director's purge drops it
    engine_test_support::restoreClock();
}

// ---- offscreen frames ----

class GLRenderTest : public ::testing::Test {
protected:
    // GoogleTest calls this even when an ASSERT ends the test body early, so a failed test does
    // not leave its context to the next one.
    void TearDown() override { renderer.stop(); }
    render_test_support::OffscreenRenderer renderer;
};

TEST_F(GLRenderTest, ViewHasAnES2ContextAndTheDirectorsDefaults) {
    ASSERT_TRUE(renderer.start(64, 48, 64, 48));
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    EXPECT_EQ(view->getViewBackend(), kCCViewBackendOffscreen);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_TRUE(ccGLIsAvailable());
    EXPECT_EQ(view->getFrameSize().width, 64);
    EXPECT_EQ(view->getFrameSize().height, 48);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // GL fills in x, y, width and height, so the size is in elements 2 and 3.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);

    // An empty director frame clears to opaque black.
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAt(0, 0), ccc4(0, 0, 0, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAt(63, 47), ccc4(0, 0, 0, 255)));
}

TEST_F(GLRenderTest, ColourLayersLandWhereTheirTransformsPutThem) {
    // Frame twice the design size: every design point is 2 x 2 pixels.
    ASSERT_TRUE(renderer.start(320, 240, 160, 120));
    CCScene* scene = glrender_test::sceneWithBackground(ccc4(255, 0, 0, 255));
    // Layers ignore the anchor for their position: bottom left at (20, 10).
    CCLayerColor* blue = CCLayerColor::create(ccc4(0, 0, 255, 255), 40, 30);
    blue->setPosition(CCPoint(20, 10));
    scene->addChild(blue);
    // With the anchor honoured, (100, 80) is its centre.
    CCLayerColor* green = CCLayerColor::create(ccc4(0, 255, 0, 255), 20, 20);
    green->ignoreAnchorPointForPosition(false);
    green->setPosition(CCPoint(100, 80));
    scene->addChild(green);
    // A child is placed in its parent's space: (5, 5) inside the blue layer.
    CCLayerColor* white = CCLayerColor::create(ccc4(255, 255, 255, 255), 4, 4);
    white->setPosition(CCPoint(5, 5));
    blue->addChild(white);

    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    // One draw for each of the background, blue, green and white layers. Two frames ran, so the
    // expected value is the count of one frame, not a sum.
    EXPECT_EQ(g_uNumberOfDraws, 4u);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GLRender", "layers"));

    struct Probe {
        float x, y;
        int r, g, b;
    };
    // The probes sit half a point either side of the edges. Blue spans x 20 to 60 and y 10 to 40;
    // green, centred on (100, 80), spans 90 to 110 and 70 to 90. White starts at (20+5, 10+5) and
    // ends at (29, 19), so (28.5, 18.5) is white and (29.5, 19.5) is blue again.
    const Probe probes[] = {
        {5, 5, 255, 0, 0},        {20.5f, 10.5f, 0, 0, 255}, {59.5f, 39.5f, 0, 0, 255}, {60.5f, 20, 255, 0, 0},
        {30, 40.5f, 255, 0, 0},   {19.5f, 20, 255, 0, 0},    {25.5f, 15.5f, 255, 255, 255}, {28.5f, 18.5f, 255, 255, 255},
        {29.5f, 19.5f, 0, 0, 255}, {90.5f, 70.5f, 0, 255, 0}, {109.5f, 89.5f, 0, 255, 0}, {89.5f, 80, 255, 0, 0},
        {110.5f, 80, 255, 0, 0},  {100, 90.5f, 255, 0, 0},   {159.5f, 119.5f, 255, 0, 0},
    };
    for (const Probe& p : probes) {
        ccColor4B got = renderer.pixelAtPoint(p.x, p.y);
        EXPECT_TRUE(glrender_test::rgbNear(got, p.r, p.g, p.b, 0))
            << "at (" << p.x << ", " << p.y << ") got " << glrender_test::describe(got);
    }
}

TEST_F(GLRenderTest, OffscreenResizeKeepsTheContextAndReprojects) {
    ASSERT_TRUE(renderer.start(32, 32, 32, 32));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture reports true once the name has been bound.
    // The texture then serves as a witness, since a fresh context would not know it.
    ccGLBindTexture2D(texture);
    ASSERT_TRUE(glIsTexture(texture));

    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(0, 64);  // no surface without a size: ignored
    view->setFrameSize(96, -1);
    EXPECT_EQ(view->getFrameSize().width, 32);
    EXPECT_EQ(view->getFrameSize().height, 32);
    view->setFrameSize(96, 64);
    // 96 x 64 pixels over 48 x 32 points gives a scale of 2 on both axes.
    view->setDesignResolutionSize(48, 32, kResolutionExactFit);
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_TRUE(glIsTexture(texture));  // same context
    ccGLDeleteTexture(texture);

    CCScene* scene = glrender_test::sceneWithBackground(ccc4(255, 0, 0, 255));
    CCLayerColor* corner = CCLayerColor::create(ccc4(0, 255, 0, 255), 8, 8);
    corner->setPosition(CCPoint(40, 24));
    scene->addChild(corner);
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_EQ(renderer.width(), 96);
    EXPECT_EQ(renderer.height(), 64);
    // The corner layer covers points 40 to 48 by 24 to 32, which is pixels 80 to 95 by 48 to 63.
    // Rows count from the bottom, so (95, 63) is the top right pixel, while (78, 46) lies just
    // outside the layer.
    EXPECT_TRUE(glrender_test::rgbNear(renderer.pixelAt(95, 63), 0, 255, 0, 0));
    EXPECT_TRUE(glrender_test::rgbNear(renderer.pixelAt(78, 46), 255, 0, 0, 0));
    EXPECT_TRUE(glrender_test::rgbNear(renderer.pixelAt(0, 0), 255, 0, 0, 0));
}

TEST_F(GLRenderTest, LayerOpacityAndBlendFunctionsMixWithWhatIsBelow) {
    ASSERT_TRUE(renderer.start(80, 20, 80, 20));
    struct Case {
        ccColor4B base;
        ccColor4B layer;
        ccBlendFunc blend;
        int r, g, b;
    };
    const ccBlendFunc alpha = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    const ccBlendFunc additive = {GL_ONE, GL_ONE};
    const ccBlendFunc opaque = {GL_ONE, GL_ZERO};
    // Worked results: white under red at alpha 128 keeps 255*127/255 = 127 in green and blue;
    // 200*64/255 is about 50; additive gives 100+50 = 150. In the last row the factors are one and
    // zero, so the layer's alpha of 0 does not matter.
    const Case cases[] = {
        {ccc4(255, 255, 255, 255), ccc4(255, 0, 0, 128), alpha, 255, 127, 127},
        {ccc4(0, 0, 0, 255), ccc4(0, 200, 0, 64), alpha, 0, 50, 0},
        {ccc4(100, 100, 100, 255), ccc4(50, 0, 0, 255), additive, 150, 100, 100},
        {ccc4(100, 100, 100, 255), ccc4(10, 20, 30, 0), opaque, 10, 20, 30},
    };
    CCScene* scene = CCScene::create();
    int column = 0;
    for (const Case& c : cases) {
        CCLayerColor* base = CCLayerColor::create(c.base, 20, 20);
        base->setPosition(CCPoint(column * 20.0f, 0));
        CCLayerColor* top = CCLayerColor::create(c.layer, 20, 20);
        top->setBlendFunc(c.blend);
        // As a child at the default position, top covers its base exactly and is drawn after it,
        // so the base colour is already in the frame when blending happens.
        base->addChild(top);
        scene->addChild(base);
        ++column;
    }
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GLRender", "blending"));
    for (int i = 0; i < column; ++i) {
        ccColor4B got = renderer.pixelAtPoint(i * 20.0f + 10, 10);
        // Uses the default tolerance of 2, since blending rounds to whole channel steps.
        EXPECT_TRUE(glrender_test::rgbNear(got, cases[i].r, cases[i].g, cases[i].b))
            << "case " << i << " got " << glrender_test::describe(got);
    }
}

TEST_F(GLRenderTest, ScissorInPointsGoesThroughScaleAndViewport) {
    // ShowAll on a wider frame: scale 5/3 with bars left and right.
    ASSERT_TRUE(renderer.start(320, 200, 160, 120, kResolutionShowAll));
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // The scaled design is about 267 pixels wide in a frame of 320, leaving about 27 on each side.
    // Were this offset zero, a scissor that forgot to add it would still pass.
    ASSERT_GT(view->getViewPortRect().origin.x, 0);

    CCDirector::sharedDirector()->runWithScene(glrender_test::sceneWithBackground(ccc4(0, 0, 255, 255)));
    renderer.runFrames(1);

    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(30, 15, 60, 45);
    EXPECT_TRUE(view->isScissorEnabled());
    CCRect rect = view->getScissorRect();
    // The rectangle passes through whole pixels and back, and one pixel is 3/5 = 0.6 points, hence
    // the tolerance.
    EXPECT_NEAR(rect.origin.x, 30, 0.6);
    EXPECT_NEAR(rect.origin.y, 15, 0.6);
    EXPECT_NEAR(rect.size.width, 60, 0.6);
    EXPECT_NEAR(rect.size.height, 45, 0.6);

    glClearColor(0, 1, 0, 1);
    // glClear respects the scissor box, so this paints green exactly where the box lies and leaves
    // the blue frame visible around it.
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test and the green clear colour are context state, so both are undone before
    // anything else uses the context.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GLRender", "scissor"));

    struct Probe {
        float x, y;
        int r, g, b;
    };
    // The box spans x 30 to 90 and y 15 to 60; the probes lie about a point inside or outside its
    // edges, which leaves room for rounding to pixels.
    const Probe probes[] = {
        {31, 16, 0, 255, 0}, {89, 59, 0, 255, 0}, {29, 30, 0, 0, 255}, {91, 30, 0, 0, 255},
        {60, 14, 0, 0, 255}, {60, 61, 0, 0, 255}, {1, 1, 0, 0, 255},
    };
    for (const Probe& p : probes) {
        ccColor4B got = renderer.pixelAtPoint(p.x, p.y);
        EXPECT_TRUE(glrender_test::rgbNear(got, p.r, p.g, p.b, 0))
            << "at (" << p.x << ", " << p.y << ") got " << glrender_test::describe(got);
    }
    // The bars beside the design area stay the clear colour.
    EXPECT_TRUE(glrender_test::rgbNear(renderer.pixelAt(2, 100), 0, 0, 0, 0));
}

TEST_F(GLRenderTest, ShaderCacheHasEveryStandardProgramLinked) {
    // Made before the context: compiled when the view comes up.
    CCGLProgram* early = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    ASSERT_NE(early, nullptr);
    // Keeps the program alive across the start whatever the cache does with its own reference; the
    // matching release follows once the program is compiled.
    early->retain();
    EXPECT_EQ(early->getProgram(), 0u);
    ASSERT_TRUE(renderer.start(32, 32, 32, 32));
    EXPECT_NE(early->getProgram(), 0u);
    early->release();
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    for (const char* key : glrender_test::kStandardKeys) {
        CCGLProgram* program = cache->programForKey(key);
        ASSERT_NE(program, nullptr) << key;
        // The logs go into the message because a program id of 0 alone does not tell which stage
        // failed.
        ASSERT_NE(program->getProgram(), 0u) << key << ": " << program->vertexShaderLog()
                                             << program->fragmentShaderLog() << program->programLog();
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << key;
        EXPECT_NE(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), -1) << key;
        // Vertex data is fed by fixed attribute index, so the position must have the same location
        // in each of these programs.
        EXPECT_EQ(glGetAttribLocation(program->getProgram(), kCCAttributeNamePosition), kCCVertexAttrib_Position)
            << key;
    }
    EXPECT_EQ(cache->programForKey("NoSuchShader"), nullptr);
    EXPECT_EQ(cache->programForKey(nullptr), nullptr);
    EXPECT_NE(cache->programForKey(kCCShader_Position_uColor)->getUniformLocationForName("u_color"), -1);
    EXPECT_NE(cache->programForKey(kCCShader_PositionTextureColorAlphaTest)
                  ->getUniformLocationForName(kCCUniformAlphaTestValue),
              -1);
    EXPECT_NE(cache->programForKey(kCCShader_PositionTextureColor)->getBuiltinUniformLocation(kCCUniformSampler), -1);
    // GL holds an error until it is read, so one check at the end covers the calls above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRenderTest, BrokenShadersFailWithTheirLogs) {
    ASSERT_TRUE(renderer.start(16, 16, 16, 16));
    CCGLProgram* bad = new CCGLProgram();
    // The undeclared name breaks the vertex stage only; the fragment source is valid. No program
    // may remain, so the link below has nothing to work on.
    EXPECT_FALSE(bad->initWithVertexShaderByteArray("void main() { gl_Position = nonsense; }",
                                                    "void main() { gl_FragColor = vec4(1.0); }"));
    EXPECT_STRNE(bad->vertexShaderLog(), "");
    EXPECT_EQ(bad->getProgram(), 0u);
    EXPECT_FALSE(bad->link());

    // Compiles, but the varyings don't match: link fails with a log.
    EXPECT_TRUE(bad->initWithVertexShaderByteArray(
        "attribute vec4 a_position; varying vec4 v_a; void main() { v_a = a_position; gl_Position = a_position; }",
        "varying lowp vec3 v_a; void main() { gl_FragColor = vec4(v_a, 1.0); }"));
    // Each stage is valid alone, and the vec4 against vec3 mismatch shows only when they are
    // joined. The same object is used again, so a failed init must not block a later one.
    EXPECT_FALSE(bad->link());
    EXPECT_STRNE(bad->programLog(), "");
    EXPECT_EQ(bad->getProgram(), 0u);

    EXPECT_FALSE(bad->initWithVertexShaderByteArray(nullptr, "void main() {}"));
    EXPECT_FALSE(bad->initWithVertexShaderFilename("no/such.vsh", "no/such.fsh"));
    bad->release();
    // Nothing was left in use or pending.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRenderTest, WindowCloseRequestEndsTheDirector) {
    ASSERT_TRUE(renderer.start(16, 16, 16, 16));
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
    renderer.runFrames(1);
    SDL_Event quit;
    // Clears the whole event union, so no field but the type carries stray stack data into the
    // queue.
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    // SDL returns 1 only when the event was really queued; 0 means a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    renderer.runFrames(1);  // polls, ends
    EXPECT_TRUE(CCEGLView::sharedOpenGLView()->isCloseRequested());
    renderer.runFrames(1);  // purges
    // The director is already gone here, and TearDown still calls stop() afterwards, so stop() has
    // to cope with that.
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    EXPECT_FALSE(ccGLIsAvailable());
}

/*
 * Checks the two actions that move a layer's view: CCFollow, which shifts the layer so that
 * another node stays on screen, and CCOrbitCamera, which moves the eye of the layer's camera. The
 * fixture supplies a screen, a layer and a hero; most follow tests place the hero, step the action
 * by hand and read the layer's position, while one lets the action manager do the stepping. The
 * camera tests read the eye back from the camera, or the modelview matrix that transform() leaves
 * behind. An action must be started on the layer before it is stepped.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "SpriteTestSupport.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionCamera.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCCamera.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCNode.h"
#include "kazmath/GL/matrix.h"

using namespace cocos2d;

namespace ccactioncamera_test {

// A 480 x 320 screen, a layer that follows and a hero that moves.
class CCFollowFixture : public sprite_test_support::SpriteFixture {
protected:
    // The 480 x 320 frame puts the screen centre at (240, 160), which the expected positions below
    // rely on. The hero is entered because a follow counts as done once the followed node is not
    // running.
    void SetUp() override {
        SpriteFixture::SetUp();
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(480, 320);
        CCDirector::sharedDirector()->setOpenGLView(view);
        layer = new CCNode();
        layer->init();
        hero = new CCNode();
        hero->init();
        hero->onEnter();
    }
    // Some tests take the hero out of the scene themselves or never enter the layer, so onExit is
    // called just for nodes still running. The releases give back the references from new.
    void TearDown() override {
        if (hero->isRunning()) hero->onExit();
        if (layer->isRunning()) layer->onExit();
        hero->release();
        layer->release();
        SpriteFixture::TearDown();
    }
    void followAt(CCFollow* follow, float x, float y) {
        hero->setPosition(CCPoint(x, y));
        follow->step(1.0f / 60);
    }
    CCNode* layer = nullptr;
    CCNode* hero = nullptr;
};

// The expected eye positions are multiples of getZEye(), so the tolerance scales with it instead
// of being a fixed distance.
float eyeTolerance() {
    return CCCamera::getZEye() * 1e-4f;
}

}  // namespace ccactioncamera_test

using namespace ccactioncamera_test;

TEST_F(CCFollowFixture, KeepsTheFollowedNodeCentred) {
    CCFollow* follow = CCFollow::create(hero);
    ASSERT_NE(follow, nullptr);
    EXPECT_FALSE(follow->isBoundarySet());
    follow->startWithTarget(layer);
    const CCPoint spots[] = {CCPoint(100, 50), CCPoint(300, 200), CCPoint(-40, 900)};
    for (const CCPoint& p : spots) {
        followAt(follow, p.x, p.y);
        // Layer and hero positions must add up to the screen centre: a hero at (100, 50) puts the
        // layer at (140, 110).
        EXPECT_FLOAT_EQ(layer->getPositionX() + p.x, 240);
        EXPECT_FLOAT_EQ(layer->getPositionY() + p.y, 160);
    }
    EXPECT_FALSE(follow->isDone());
    hero->onExit();
    EXPECT_TRUE(follow->isDone());  // the followed node left the scene
    EXPECT_EQ(CCFollow::create(nullptr), nullptr);
}

TEST_F(CCFollowFixture, BoundaryClampsTheLayer) {
    CCFollow* follow = CCFollow::create(hero, CCRect(0, 0, 1000, 500));
    ASSERT_TRUE(follow->isBoundarySet());
    follow->startWithTarget(layer);
    // With a 1000 x 500 world the layer may move from 480 - 1000 = -520 to 0 in x and from 320 -
    // 500 = -180 to 0 in y. The hero at (900, 400) asks for (-660, -240) and is held at (-520,
    // -180); at (500, 250) the wanted (-260, -90) lies inside the range.
    struct Case {
        CCPoint hero;
        CCPoint layer;
    } cases[] = {
        {CCPoint(100, 50), CCPoint(0, 0)},         // near the lower-left corner
        {CCPoint(500, 250), CCPoint(-260, -90)},   // free in the middle
        {CCPoint(900, 400), CCPoint(-520, -180)},  // near the upper-right corner
    };
    for (const Case& c : cases) {
        followAt(follow, c.hero.x, c.hero.y);
        EXPECT_FLOAT_EQ(layer->getPositionX(), c.layer.x);
        EXPECT_FLOAT_EQ(layer->getPositionY(), c.layer.y);
    }

    // A copy keeps the boundary.
    CCFollow* copy = static_cast<CCFollow*>(follow->copy());
    EXPECT_TRUE(copy->isBoundarySet());
    copy->startWithTarget(layer);
    followAt(copy, 100, 50);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    copy->release();
}

TEST_F(CCFollowFixture, BoundarySmallerThanTheScreenLeavesTheLayerAlone) {
    CCFollow* follow = CCFollow::create(hero, CCRect(0, 0, 200, 100));
    // A position other than zero shows that the layer is left where it was, not reset to the
    // origin.
    layer->setPosition(CCPoint(7, 8));
    follow->startWithTarget(layer);
    followAt(follow, 50, 50);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 7);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 8);
}

TEST_F(CCFollowFixture, RunsUnderTheActionManagerUntilTheNodeLeaves) {
    // The layer must be running before runAction, since a node outside the scene gets its actions
    // added paused and the update would not step them.
    layer->onEnter();
    layer->runAction(CCFollow::create(hero));
    hero->setPosition(CCPoint(40, 60));
    CCActionManager* manager = CCDirector::sharedDirector()->getActionManager();
    manager->update(0.1f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 200);
    EXPECT_EQ(layer->numberOfRunningActions(), 1u);
    hero->onExit();
    // With the hero gone the follow reports done, so this update drops it from the layer.
    manager->update(0.1f);
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
}

TEST_F(CCFollowFixture, CameraIsMadeOnceAndAppliedOnlyWhenChanged) {
    CCCamera* camera = layer->getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(layer->getCamera(), camera);
    EXPECT_FALSE(camera->isDirty());
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(z, CCCamera::getZEye());

    // Starting from the identity matrix leaves just the layer's own transform in the result;
    // element 14 is the z translation of the column-major matrix.
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    layer->transform();
    kmMat4 m;
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    EXPECT_FLOAT_EQ(m.mat[14], 0);

    // Eye one unit in front of the origin: the view moves one unit away.
    camera->setEyeXYZ(0, 0, 1);
    EXPECT_TRUE(camera->isDirty());
    kmGLLoadIdentity();
    layer->transform();
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    EXPECT_FLOAT_EQ(m.mat[14], -1);
    // transform() multiplies onto the current matrix, so without this reset the second pass would
    // add up to -2.
    kmGLLoadIdentity();
    layer->transform();  // the cached matrix gives the same
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    EXPECT_FLOAT_EQ(m.mat[14], -1);

    camera->restore();
    EXPECT_FALSE(camera->isDirty());
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(z, CCCamera::getZEye());
    kmGLLoadIdentity();
    layer->transform();
    kmGLGetMatrix(KM_GL_MODELVIEW, &m);
    EXPECT_FLOAT_EQ(m.mat[14], 0);
}

TEST_F(CCFollowFixture, OrbitCameraEyeAtFixedPoints) {
    const float e = CCCamera::getZEye();
    const float s45 = std::sqrt(0.5f);
    // Halfway, the radius is 1 + 2 * 0.5 = 2 and both angles are 45 degrees, so x and y are 2 *
    // sin 45 * 0.707 and z is 2 * cos 45, in units of e. At the end the radius is 3 and both
    // angles are 90 degrees, which leaves y alone.
    struct Case {
        float elapsed;
        float x, y, z;
    };
    // Radius 1 -> 3 over 2 s, zenith 0 -> 90, azimuth 0 -> 90.
    const Case cases[] = {
        {0, 0, 0, 1 * e},
        {1, 2 * s45 * s45 * e, 2 * s45 * s45 * e, 2 * s45 * e},
        {2, 0, 3 * e, 0},
    };
    for (const Case& c : cases) {
        CCOrbitCamera* orbit = CCOrbitCamera::create(2, 1, 2, 0, 90, 0, 90);
        orbit->startWithTarget(layer);
        // An interval action's first step just sets its elapsed time to zero, so a step of 0 comes
        // first and the next one counts in full.
        orbit->step(0);
        if (c.elapsed > 0) orbit->step(c.elapsed);
        float x, y, z;
        layer->getCamera()->getEyeXYZ(&x, &y, &z);
        EXPECT_NEAR(x, c.x, eyeTolerance()) << c.elapsed;
        EXPECT_NEAR(y, c.y, eyeTolerance()) << c.elapsed;
        EXPECT_NEAR(z, c.z, eyeTolerance()) << c.elapsed;
        // Puts the eye back to its default so that the next case does not start from this one's
        // end.
        layer->getCamera()->restore();
    }
}

TEST_F(CCFollowFixture, OrbitCameraTakesMissingStartValuesFromTheCamera) {
    const float e = CCCamera::getZEye();
    layer->getCamera()->setCenterXYZ(0, 0, 0);
    layer->getCamera()->setEyeXYZ(0, 0, 5 * e);
    // NAN marks a start value to be read from the camera. The eye at 5 * e straight in front of
    // the centre gives radius 5 and both angles 0; turning the zenith by 90 degrees then carries
    // the eye onto the x axis at 5 * e.
    CCOrbitCamera* orbit = CCOrbitCamera::create(1, NAN, 0, NAN, 90, NAN, 0);
    orbit->startWithTarget(layer);
    orbit->step(0);
    orbit->step(1);
    float x, y, z;
    layer->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(x, 5 * e, eyeTolerance());
    EXPECT_NEAR(y, 0, eyeTolerance());
    EXPECT_NEAR(z, 0, eyeTolerance());

    // Its reverse runs it backwards: the eye ends where it started.
    CCActionInterval* back = orbit->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(layer);
    back->step(0);
    back->step(1);
    layer->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(x, 0, eyeTolerance());
    EXPECT_NEAR(z, 5 * e, eyeTolerance());

    CCOrbitCamera* copy = static_cast<CCOrbitCamera*>(orbit->copy());
    EXPECT_FLOAT_EQ(copy->getDuration(), 1);
    copy->release();
}

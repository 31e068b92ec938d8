/*
 * Checks an action that pans the map camera of the screen it runs on. ShowTown loads a back scene
 * into the screen and gives it a camera, the action is started on a target, and update is called
 * by hand with a fraction of the run. The cases read the camera position back, so no scheduler or
 * real time is involved.
 */
#include "map/MoveCameraAction.h"

#include <gtest/gtest.h>

#include "base/VIUnknown.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/ShapeTestSupport.h"
#include "ui/controls/CommonScene.h"

namespace movecameraaction_test {

using cocos2d::CCPoint;
using Tessarine::CommonScene;
using Tessarine::MoveCameraAction;

class MoveCameraActionTest : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        ShapeFixture::SetUp();
        bundle.link("scene/town", TEST_FIXTURES_DIR "/scene/town");
        screen = CommonScene::create();
        // cocos2d's create returns an autoreleased object, so the fixture takes its own reference
        // and gives it back in TearDown.
        screen->retain();
    }
    void TearDown() override {
        if (screen) {
            // The camera was created on this back scene, so it is taken off while the scene still
            // exists, before the screen is released.
            if (screen->getBackScene()) screen->getBackScene()->set_Camera(nullptr);
            screen->release();
        }
        screen = nullptr;
        ShapeFixture::TearDown();
    }

    // The screen shows the fixture town, its camera aimed at at.
    Tessarine::Camera* ShowTown(const CCPoint& at) {
        EXPECT_TRUE(screen->initBackScene("scene/town/town.xml", false));
        if (!screen->getBackScene()) return nullptr;
        REF<Tessarine::Camera> camera;
        camera.CreateInstance(screen->getBackScene());
        camera->m_ptPosition = at;
        screen->getBackScene()->set_Camera(camera.get());
        // The local reference ends here; the raw pointer stays good because the back scene holds
        // the camera, until another camera is set.
        return camera.get();
    }

    CommonScene* screen = nullptr;
};

TEST_F(MoveCameraActionTest, PansTheMapCameraByTheOffset) {
    Tessarine::Camera* camera = ShowTown(CCPoint(640, 360));
    ASSERT_NE(camera, nullptr);
    MoveCameraAction* pan = MoveCameraAction::create(2.0f, CCPoint(-300, 0));
    pan->startWithTarget(screen);
    // The argument is the fraction done, not seconds. Half of -300 takes x from 640 to 490, and
    // 1.0 gives 340, since each update counts from the start position and not from the last one.
    pan->update(0.5f);
    EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(490, 360)));
    pan->update(1.0f);
    EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(340, 360)));

    // A copy pans the same way from where the camera then is.
    MoveCameraAction* again = static_cast<MoveCameraAction*>(pan->copy());
    // A copy belongs to the caller in cocos2d, so it is handed to the autorelease pool.
    again->autorelease();
    EXPECT_FLOAT_EQ(again->getDuration(), 2.0f);
    again->startWithTarget(screen);
    again->update(1.0f);
    // The copy starts from 340, so the full -300 ends at 40.
    EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(40, 360)));
}

TEST_F(MoveCameraActionTest, TargetsWithoutAMapAreLeftAlone) {
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    cocos2d::CCNode* targets[] = {screen, plain};  // no back scene; not a screen scene
    for (cocos2d::CCNode* target : targets) {
        MoveCameraAction* pan = MoveCameraAction::create(1.0f, CCPoint(-300, 0));
        pan->startWithTarget(target);
        pan->update(0.5f);
        // Without a map the offset itself is zero after the start, so later updates have nothing
        // to apply.
        EXPECT_TRUE(pan->m_MoveBy.equals(CCPoint(0, 0)));
    }
    // A town shown after the start is not panned by that run either.
    MoveCameraAction* early = MoveCameraAction::create(1.0f, CCPoint(-300, 0));
    early->startWithTarget(plain);
    Tessarine::Camera* camera = ShowTown(CCPoint(640, 360));
    ASSERT_NE(camera, nullptr);
    early->update(0.5f);
    EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(640, 360)));
}

}  // namespace movecameraaction_test

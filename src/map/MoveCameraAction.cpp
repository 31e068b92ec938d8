/*
 * Moves the camera in a straight line from where it stood when the action started. startWithTarget
 * finds the scene and records the starting position and the offset; update then writes the
 * position for the progress it is given, 1 being the end. Nothing moves unless the target is a
 * BackSceneHolder with a map scene.
 */
#include "map/MoveCameraAction.h"

#include "cocos2d/CCNode.h"
#include "map/BackSceneHolder.h"
#include "cocos2d/CCObject.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"

namespace Tessarine {

namespace movecameraaction_detail {

// The camera of the map scene behind the screen scene, or null.
Camera* CameraOf(BackSceneHolder* screen) {
    SceneWithRole* map = screen ? screen->getBackScene() : nullptr;
    return map ? map->get_Camera() : nullptr;
}

}  // namespace movecameraaction_detail

MoveCameraAction::MoveCameraAction()
    : m_Delta(0, 0), m_pScene(nullptr), m_MoveBy(0, 0), m_Start(0, 0) {}

MoveCameraAction::~MoveCameraAction() {}

MoveCameraAction* MoveCameraAction::create(float duration, const cocos2d::CCPoint& offset) {
    MoveCameraAction* action = new MoveCameraAction();
    if (action->initWithDuration(duration)) action->m_Delta = offset;
    action->autorelease();
    return action;
}

// A zone that brings its own copy object has that one filled in, so a derived class can build on
// this. Run state is left for startWithTarget to set.
cocos2d::CCObject* MoveCameraAction::copyWithZone(cocos2d::CCZone* pZone) {
    MoveCameraAction* copy = (pZone && pZone->m_pCopyObject) ? static_cast<MoveCameraAction*>(pZone->m_pCopyObject)
                                                             : new MoveCameraAction();
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    copy->initWithDuration(m_fDuration);
    copy->m_Delta = m_Delta;
    return copy;
}

void MoveCameraAction::startWithTarget(cocos2d::CCNode* pTarget) {
    cocos2d::CCActionInterval::startWithTarget(pTarget);
    // Any other target has no map scene to pan.
    m_pScene = dynamic_cast<BackSceneHolder*>(pTarget);
    if (Camera* camera = movecameraaction_detail::CameraOf(m_pScene)) {
        m_MoveBy = m_Delta;
        m_Start = camera->m_ptPosition;
    }
}

void MoveCameraAction::update(float time) {
    Camera* camera = movecameraaction_detail::CameraOf(m_pScene);
    if (!camera) return;
    // Computed from m_Start each time, so steps add no drift: start x 100 with offset 40 at time
    // 0.25 gives 110.
    camera->m_ptPosition = cocos2d::CCPoint(m_Start.x + time * m_MoveBy.x, m_Start.y + time * m_MoveBy.y);
}

}  // namespace Tessarine

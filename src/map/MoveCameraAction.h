#pragma once
// Pans the camera of the map scene behind a screen scene by a fixed offset
// over a duration. Runs on the screen scene (a BackSceneHolder); the map scene
// moves its view toward the camera in its own update.

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class BackSceneHolder;

class MoveCameraAction : public cocos2d::CCActionInterval {
public:
    MoveCameraAction();
    ~MoveCameraAction() override;

    static MoveCameraAction* create(float duration, const cocos2d::CCPoint& offset);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;
    void startWithTarget(cocos2d::CCNode* pTarget) override;

    cocos2d::CCPoint m_Delta;
    BackSceneHolder* m_pScene;
    cocos2d::CCPoint m_MoveBy;
    cocos2d::CCPoint m_Start;
};

}  // namespace Tessarine

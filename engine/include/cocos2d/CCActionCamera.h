#pragma once
// Actions that move the target node's camera.

#include "cocos2d/CCActionInterval.h"

namespace cocos2d {

class CCCamera;

// Base of camera actions: keeps the camera's eye, centre and up as they were
// at the start.
class CCActionCamera : public CCActionInterval {
public:
    CCActionCamera();

    void startWithTarget(CCNode* pTarget) override;
    // The same action run backwards in time.
    CCActionInterval* reverse() override;

protected:
    float m_fCenterXOrig, m_fCenterYOrig, m_fCenterZOrig;
    float m_fEyeXOrig, m_fEyeYOrig, m_fEyeZOrig;
    float m_fUpXOrig, m_fUpYOrig, m_fUpZOrig;
};

// Moves the eye over a sphere round the centre. Radius is in units of
// CCCamera::getZEye(); angles in degrees, Z from the z axis (zenith) and X
// round it (azimuth). A NaN start value is taken from the camera at start.
class CCOrbitCamera : public CCActionCamera {
public:
    CCOrbitCamera();

    static CCOrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX);
    bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                          float angleX, float deltaAngleX);
    // The camera's eye as radius (in getZEye() units), zenith and azimuth (radians).
    void sphericalRadius(float* r, float* zenith, float* azimuth);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    float m_fRadius;
    float m_fDeltaRadius;
    float m_fAngleZ;
    float m_fDeltaAngleZ;
    float m_fAngleX;
    float m_fDeltaAngleX;
    float m_fRadZ;
    float m_fRadDeltaZ;
    float m_fRadX;
    float m_fRadDeltaX;
};

}  // namespace cocos2d

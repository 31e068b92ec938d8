/*
 * Moves a node's camera along a sphere around the point it looks at. Starting an action first
 * saves the camera's centre, eye and up vectors, then CCOrbitCamera fills in start values given as
 * NaN from the camera's current position. Each update turns the interpolated radius and two angles
 * into a new eye position relative to the saved centre. Updates therefore depend on
 * startWithTarget having run with a node.
 */
#include "cocos2d/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "cocos2d/CCCamera.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

// ---- CCActionCamera ----

CCActionCamera::CCActionCamera()
    : m_fCenterXOrig(0),
      m_fCenterYOrig(0),
      m_fCenterZOrig(0),
      m_fEyeXOrig(0),
      m_fEyeYOrig(0),
      m_fEyeZOrig(0),
      m_fUpXOrig(0),
      m_fUpYOrig(0),
      m_fUpZOrig(0) {}

// Takes the snapshot that later updates work from. With a null target the saved vectors keep their
// earlier values.
void CCActionCamera::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (!pTarget) return;
    CCCamera* camera = pTarget->getCamera();
    camera->getCenterXYZ(&m_fCenterXOrig, &m_fCenterYOrig, &m_fCenterZOrig);
    camera->getEyeXYZ(&m_fEyeXOrig, &m_fEyeYOrig, &m_fEyeZOrig);
    camera->getUpXYZ(&m_fUpXOrig, &m_fUpYOrig, &m_fUpZOrig);
}

// Wraps this same action to run with time reversed, so it needs no negated deltas.
CCActionInterval* CCActionCamera::reverse() {
    return CCReverseTime::create(this);
}

// ---- CCOrbitCamera ----

CCOrbitCamera::CCOrbitCamera()
    : m_fRadius(0),
      m_fDeltaRadius(0),
      m_fAngleZ(0),
      m_fDeltaAngleZ(0),
      m_fAngleX(0),
      m_fDeltaAngleX(0),
      m_fRadZ(0),
      m_fRadDeltaZ(0),
      m_fRadX(0),
      m_fRadDeltaX(0) {}

CCOrbitCamera* CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    CCOrbitCamera* pRet = new CCOrbitCamera();
    pRet->initWithDuration(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
    pRet->autorelease();
    return pRet;
}

// Radii are multiples of CCCamera::getZEye() and angles are degrees. Just the deltas become
// radians here (90 gives about 1.571); the start angles may still be NaN and wait for
// startWithTarget.
bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ,
                                     float deltaAngleZ, float angleX, float deltaAngleX) {
    CCActionInterval::initWithDuration(t);
    m_fRadius = radius;
    m_fDeltaRadius = deltaRadius;
    m_fAngleZ = angleZ;
    m_fDeltaAngleZ = deltaAngleZ;
    m_fAngleX = angleX;
    m_fDeltaAngleX = deltaAngleX;
    m_fRadDeltaZ = CC_DEGREES_TO_RADIANS(deltaAngleZ);
    m_fRadDeltaX = CC_DEGREES_TO_RADIANS(deltaAngleX);
    return true;
}

// Copies the fields as they now stand, so a copy taken after a start holds the resolved values
// instead of NaN.
CCObject* CCOrbitCamera::copyWithZone(CCZone* pZone) {
    bool owned = !(pZone && pZone->m_pCopyObject);
    CCOrbitCamera* pCopy = owned ? new CCOrbitCamera() : static_cast<CCOrbitCamera*>(pZone->m_pCopyObject);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                            m_fDeltaAngleX);
    return pCopy;
}

void CCOrbitCamera::startWithTarget(CCNode* pTarget) {
    CCActionCamera::startWithTarget(pTarget);
    if (!pTarget) return;
    float r = 0, zenith = 0, azimuth = 0;
    sphericalRadius(&r, &zenith, &azimuth);
    // NaN means "begin where the camera is". The resolved value overwrites the field, so a second
    // run reuses it instead of reading the camera again.
    if (std::isnan(m_fRadius)) m_fRadius = r;
    if (std::isnan(m_fAngleZ)) m_fAngleZ = CC_RADIANS_TO_DEGREES(zenith);
    if (std::isnan(m_fAngleX)) m_fAngleX = CC_RADIANS_TO_DEGREES(azimuth);
    // Has to follow the NaN replacement above, or update would compute with NaN.
    m_fRadZ = CC_DEGREES_TO_RADIANS(m_fAngleZ);
    m_fRadX = CC_DEGREES_TO_RADIANS(m_fAngleX);
}

void CCOrbitCamera::update(float dt) {
    if (!m_pTarget) return;
    float r = (m_fRadius + m_fDeltaRadius * dt) * CCCamera::getZEye();
    float za = m_fRadZ + m_fRadDeltaZ * dt;
    float xa = m_fRadX + m_fRadDeltaX * dt;
    // Spherical to Cartesian, with za measured from the z axis and xa around it. Radius 1 with
    // both angles 0 puts the eye getZEye() in front of the centre on z; za of 90 degrees puts it
    // on x.
    float i = std::sin(za) * std::cos(xa) * r + m_fCenterXOrig;
    float j = std::sin(za) * std::sin(xa) * r + m_fCenterYOrig;
    float k = std::cos(za) * r + m_fCenterZOrig;
    m_pTarget->getCamera()->setEyeXYZ(i, j, k);
}

// Inverse of the formula in update: reads the camera and gives radius in getZEye() units and
// angles in radians.
void CCOrbitCamera::sphericalRadius(float* newRadius, float* zenith, float* azimuth) {
    if (!m_pTarget) return;
    float ex, ey, ez, cx, cy, cz;
    CCCamera* camera = m_pTarget->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);
    float x = ex - cx, y = ey - cy, z = ez - cz;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // An eye straight on the z axis gives s = 0; the epsilon avoids 0/0 and makes the azimuth 0.
    if (s == 0.0f) s = FLT_EPSILON;
    if (r == 0.0f) r = FLT_EPSILON;
    if (zenith) *zenith = std::acos(z / r);
    // asin covers just -90 to 90 degrees, so negative x is mirrored: x = -1, y = 1 gives 180 - 45
    // = 135 degrees.
    if (azimuth) *azimuth = x < 0 ? static_cast<float>(M_PI) - std::asin(y / s) : std::asin(y / s);
    if (newRadius) *newRadius = r / CCCamera::getZEye();
}

}  // namespace cocos2d

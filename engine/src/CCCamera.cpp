/*
 * Keeps an eye point, a centre and an up vector and applies them as a look-at matrix through
 * kazmath. The setters only store values and raise two flags; locate() rebuilds the matrix when it
 * is stale and multiplies it onto the current one.
 */
#include "cocos2d/CCCamera.h"

#include <cfloat>
#include <cstdio>

#include "kazmath/GL/matrix.h"
#include "kazmath/vec3.h"

namespace cocos2d {

namespace cccamera_detail {
// One buffer for all cameras: the next description() call overwrites the text, so copy it to keep
// it.
char g_cameraDescription[100];
}

CCCamera::CCCamera() {
    init();
}

void CCCamera::init() {
    restore();
}

const char* CCCamera::description() {
    std::snprintf(cccamera_detail::g_cameraDescription, sizeof(cccamera_detail::g_cameraDescription),
                  "<CCCamera | center = (%.2f,%.2f,%.2f)>", m_fCenterX, m_fCenterY, m_fCenterZ);
    return cccamera_detail::g_cameraDescription;
}

float CCCamera::getZEye() {
    // The eye must not coincide with the centre at z = 0, or there would be no viewing direction;
    // this tiny offset makes it look down the negative z axis.
    return FLT_EPSILON;
}

void CCCamera::restore() {
    m_fEyeX = m_fEyeY = 0.0f;
    m_fEyeZ = getZEye();
    m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;
    m_fUpX = 0.0f;
    m_fUpY = 1.0f;
    m_fUpZ = 0.0f;
    kmMat4Identity(&m_lookupMatrix);
    m_bDirty = false;
    // The identity set above serves as the matrix for the default position, so locate() need not
    // compute one.
    m_bMatrixStale = false;
}

void CCCamera::locate() {
    if (m_bMatrixStale) {
        kmVec3 eye, center, up;
        kmVec3Fill(&eye, m_fEyeX, m_fEyeY, m_fEyeZ);
        kmVec3Fill(&center, m_fCenterX, m_fCenterY, m_fCenterZ);
        kmVec3Fill(&up, m_fUpX, m_fUpY, m_fUpZ);
        kmMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
        // Only the stale flag is cleared. m_bDirty stays set until restore(), so it still tells
        // that a setter has been used.
        m_bMatrixStale = false;
    }
    kmGLMultMatrix(&m_lookupMatrix);
}

void CCCamera::setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ) {
    m_fEyeX = fEyeX;
    m_fEyeY = fEyeY;
    m_fEyeZ = fEyeZ;
    m_bDirty = m_bMatrixStale = true;
}

void CCCamera::setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ) {
    m_fCenterX = fCenterX;
    m_fCenterY = fCenterY;
    m_fCenterZ = fCenterZ;
    m_bDirty = m_bMatrixStale = true;
}

void CCCamera::setUpXYZ(float fUpX, float fUpY, float fUpZ) {
    m_fUpX = fUpX;
    m_fUpY = fUpY;
    m_fUpZ = fUpZ;
    m_bDirty = m_bMatrixStale = true;
}

void CCCamera::getEyeXYZ(float* pEyeX, float* pEyeY, float* pEyeZ) {
    // Each output pointer may be null when the caller does not need that value; the two getters
    // below follow the same rule.
    if (pEyeX) *pEyeX = m_fEyeX;
    if (pEyeY) *pEyeY = m_fEyeY;
    if (pEyeZ) *pEyeZ = m_fEyeZ;
}

void CCCamera::getCenterXYZ(float* pCenterX, float* pCenterY, float* pCenterZ) {
    if (pCenterX) *pCenterX = m_fCenterX;
    if (pCenterY) *pCenterY = m_fCenterY;
    if (pCenterZ) *pCenterZ = m_fCenterZ;
}

void CCCamera::getUpXYZ(float* pUpX, float* pUpY, float* pUpZ) {
    if (pUpX) *pUpX = m_fUpX;
    if (pUpY) *pUpY = m_fUpY;
    if (pUpZ) *pUpZ = m_fUpZ;
}

}  // namespace cocos2d

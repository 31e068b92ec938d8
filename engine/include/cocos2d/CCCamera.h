#pragma once
// A node's look-at camera (eye, centre, up). A node applies it in transform()
// once any of it has been changed from the default.

#include "cocos2d/CCObject.h"
#include "kazmath/mat4.h"

namespace cocos2d {

class CCCamera : public CCObject {
public:
    CCCamera();

    void init();
    const char* description();

    // Dirty: changed since the last restore, so the node applies it.
    void setDirty(bool bValue) { m_bDirty = bValue; }
    bool isDirty() { return m_bDirty; }

    // Eye on the z axis at getZEye(), looking at the origin, y up.
    void restore();
    // Multiplies the current kmGL matrix by the look-at matrix.
    void locate();

    void setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ);
    void setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ);
    void setUpXYZ(float fUpX, float fUpY, float fUpZ);

    void getEyeXYZ(float* pEyeX, float* pEyeY, float* pEyeZ);
    void getCenterXYZ(float* pCenterX, float* pCenterY, float* pCenterZ);
    void getUpXYZ(float* pUpX, float* pUpY, float* pUpZ);

    // The default eye distance (tiny, so the default camera changes nothing).
    static float getZEye();

protected:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    bool m_bDirty;
    bool m_bMatrixStale;  // the look-at matrix needs recomputing
    kmMat4 m_lookupMatrix;
};

}  // namespace cocos2d

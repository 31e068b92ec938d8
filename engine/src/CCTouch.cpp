/*
 * Holds one touch's current, previous and first points as given and converts them through the
 * director when read, so differences come out in GL coordinates.
 */
#include "cocos2d/CCTouch.h"

#include "cocos2d/CCDirector.h"

namespace cocos2d {

namespace cctouch_detail {
CCPoint toGL(const CCPoint& p) {
    return CCDirector::sharedDirector()->convertToGL(p);
}
}  // namespace cctouch_detail

CCPoint CCTouch::getLocation() const {
    return cctouch_detail::toGL(m_point);
}

CCPoint CCTouch::getPreviousLocation() const {
    return cctouch_detail::toGL(m_prevPoint);
}

CCPoint CCTouch::getStartLocation() const {
    return cctouch_detail::toGL(m_startPoint);
}

CCPoint CCTouch::getDelta() const {
    CCPoint a = getLocation(), b = getPreviousLocation();
    return CCPoint(a.x - b.x, a.y - b.y);
}

void CCTouch::setTouchInfo(int id, float x, float y) {
    m_nId = id;
    // Saved before m_point is overwritten. The start point is taken from the first call alone.
    m_prevPoint = m_point;
    m_point = CCPoint(x, y);
    if (!m_startPointCaptured) {
        m_startPoint = m_point;
        m_startPointCaptured = true;
    }
}

}  // namespace cocos2d

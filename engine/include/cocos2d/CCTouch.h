#pragma once
// One finger on the screen: its id and its current, previous and first
// positions in view coordinates (y down); the Location getters turn them into
// GL coordinates (y up) through the director.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCTouch : public CCObject {
public:
    CCTouch() : m_nId(0), m_startPointCaptured(false) {}

    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    // getLocation() - getPreviousLocation().
    CCPoint getDelta() const;

    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    // The previous point becomes the old current one; the first call also
    // records the start point.
    void setTouchInfo(int id, float x, float y);
    int getID() const { return m_nId; }

private:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

// Carried along with touches for the delegate signatures; holds nothing.
class CCEvent : public CCObject {};

}  // namespace cocos2d

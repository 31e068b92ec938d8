#pragma once
// Changes a node's colour from one value to another over the action's time
// (used by the layout animations).

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/ccTypes.h"

namespace Tessarine {

class CCColorAction : public cocos2d::CCActionInterval {
public:
    CCColorAction();
    ~CCColorAction() override;

    static CCColorAction* create(float duration, cocos2d::ccColor3B from, cocos2d::ccColor3B to);
    bool initWithDuration(float duration, cocos2d::ccColor3B from, cocos2d::ccColor3B to);

    cocos2d::ccColor3B getFrom() const { return m_from; }
    cocos2d::ccColor3B getTo() const { return m_to; }

    // Keeps the timing and both colours.
    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    // Only for targets with a colour; each channel is interpolated and truncated.
    void update(float t) override;
    // From and to swapped, with no duration.
    cocos2d::CCActionInterval* reverse() override;

protected:
    using cocos2d::CCActionInterval::initWithDuration;
    cocos2d::ccColor3B m_from;
    cocos2d::ccColor3B m_to;
};

}  // namespace Tessarine

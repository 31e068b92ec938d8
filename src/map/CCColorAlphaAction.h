#pragma once
// Changes a node's opacity from one value to another over the action's time.

#include "cocos2d/CCActionInterval.h"

namespace Tessarine {

class CCColorAlphaAction : public cocos2d::CCActionInterval {
public:
    CCColorAlphaAction();
    ~CCColorAlphaAction() override;

    static CCColorAlphaAction* create(float duration, unsigned char from, unsigned char to);
    bool initWithDuration(float duration, unsigned char from, unsigned char to);

    unsigned char getFrom() const { return m_from; }
    unsigned char getTo() const { return m_to; }

    // Keeps the timing and both opacities.
    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    // Only for targets with a colour.
    void update(float t) override;
    // From and to swapped, with no duration.
    cocos2d::CCActionInterval* reverse() override;

protected:
    using cocos2d::CCActionInterval::initWithDuration;
    unsigned char m_from;
    unsigned char m_to;
};

}  // namespace Tessarine

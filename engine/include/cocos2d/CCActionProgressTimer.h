#pragma once
// Actions that move a CCProgressTimer's percentage linearly over time. On a
// target that is not a progress timer they do nothing.

#include "cocos2d/CCActionInterval.h"

namespace cocos2d {

class CCProgressTo : public CCActionInterval {
public:
    CCProgressTo() : m_fTo(0), m_fFrom(0) {}
    // Autoreleased.
    static CCProgressTo* create(float duration, float fPercent);
    bool initWithDuration(float duration, float fPercent);

    CCObject* copyWithZone(CCZone* pZone) override;
    // Starts from the target's percentage; a full timer (100) starts from 0.
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    // No reverse: the start is only known when it runs (null).

protected:
    float m_fTo;
    float m_fFrom;
};

class CCProgressFromTo : public CCActionInterval {
public:
    CCProgressFromTo() : m_fTo(0), m_fFrom(0) {}
    static CCProgressFromTo* create(float duration, float fFromPercentage, float fToPercentage);
    bool initWithDuration(float duration, float fFromPercentage, float fToPercentage);

    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse() override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    float m_fTo;
    float m_fFrom;
};

}  // namespace cocos2d

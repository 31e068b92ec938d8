#pragma once
// Ease actions: run an inner interval action with its progress reshaped by a
// curve, so it starts or ends slowly, overshoots or bounces.

#include "cocos2d/CCActionInterval.h"

namespace cocos2d {

// Passes progress through unchanged; the base of every ease.
class CCActionEase : public CCActionInterval {
public:
    CCActionEase() : m_pInner(nullptr) {}
    ~CCActionEase() override;

    // Null when the action is null.
    static CCActionEase* create(CCActionInterval* pAction);
    bool initWithAction(CCActionInterval* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float time) override;
    // An ease of the same kind around the inner action's reverse; null when
    // the inner action has none.
    CCActionInterval* reverse() override;

    CCActionInterval* getInnerAction() { return m_pInner; }

protected:
    CCActionInterval* m_pInner;  // retained
};

// An ease with a rate (the power of the curve).
class CCEaseRateAction : public CCActionEase {
public:
    CCEaseRateAction() : m_fRate(0) {}
    static CCEaseRateAction* create(CCActionInterval* pAction, float fRate);
    bool initWithAction(CCActionInterval* pAction, float fRate);

    void setRate(float rate) { m_fRate = rate; }
    float getRate() { return m_fRate; }

    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionEase::initWithAction;
    float m_fRate;
};

#define CC_EASE_RATE_CLASS(NAME)                                     \
    class NAME : public CCEaseRateAction {                           \
    public:                                                          \
        static NAME* create(CCActionInterval* pAction, float fRate); \
        CCObject* copyWithZone(CCZone* pZone) override;              \
        void update(float time) override;                            \
        CCActionInterval* reverse() override;                        \
    };

// t^rate.
CC_EASE_RATE_CLASS(CCEaseIn)
// t^(1/rate).
CC_EASE_RATE_CLASS(CCEaseOut)
// t^rate on each half, mirrored in the second.
CC_EASE_RATE_CLASS(CCEaseInOut)

#define CC_EASE_PLAIN_CLASS(NAME)                       \
    class NAME : public CCActionEase {                  \
    public:                                             \
        static NAME* create(CCActionInterval* pAction); \
        CCObject* copyWithZone(CCZone* pZone) override; \
        void update(float time) override;               \
        CCActionInterval* reverse() override;           \
    };

CC_EASE_PLAIN_CLASS(CCEaseExponentialIn)
CC_EASE_PLAIN_CLASS(CCEaseExponentialOut)
CC_EASE_PLAIN_CLASS(CCEaseExponentialInOut)
CC_EASE_PLAIN_CLASS(CCEaseSineIn)
CC_EASE_PLAIN_CLASS(CCEaseSineOut)
CC_EASE_PLAIN_CLASS(CCEaseSineInOut)

// Elastic eases swing round the end points; the period is the swing's length
// in progress units (0.3 by default).
class CCEaseElastic : public CCActionEase {
public:
    CCEaseElastic() : m_fPeriod(0.3f) {}
    static CCEaseElastic* create(CCActionInterval* pAction);
    static CCEaseElastic* create(CCActionInterval* pAction, float fPeriod);
    bool initWithAction(CCActionInterval* pAction, float fPeriod = 0.3f);

    float getPeriod() { return m_fPeriod; }
    void setPeriod(float fPeriod) { m_fPeriod = fPeriod; }

    CCObject* copyWithZone(CCZone* pZone) override;
    // The plain elastic has no opposite: null.
    CCActionInterval* reverse() override;

protected:
    float m_fPeriod;
};

#define CC_EASE_ELASTIC_CLASS(NAME)                                    \
    class NAME : public CCEaseElastic {                                \
    public:                                                            \
        static NAME* create(CCActionInterval* pAction);                \
        static NAME* create(CCActionInterval* pAction, float fPeriod); \
        CCObject* copyWithZone(CCZone* pZone) override;                \
        void update(float time) override;                              \
        CCActionInterval* reverse() override;                          \
    };

CC_EASE_ELASTIC_CLASS(CCEaseElasticIn)
CC_EASE_ELASTIC_CLASS(CCEaseElasticOut)
CC_EASE_ELASTIC_CLASS(CCEaseElasticInOut)

// Bounce eases share the bounce curve.
class CCEaseBounce : public CCActionEase {
public:
    static CCEaseBounce* create(CCActionInterval* pAction);
    // The bounce curve: quick rise to 1, then three shrinking bounces.
    float bounceTime(float time);
    CCObject* copyWithZone(CCZone* pZone) override;
};

#define CC_EASE_BOUNCE_CLASS(NAME)                      \
    class NAME : public CCEaseBounce {                  \
    public:                                             \
        static NAME* create(CCActionInterval* pAction); \
        CCObject* copyWithZone(CCZone* pZone) override; \
        void update(float time) override;               \
        CCActionInterval* reverse() override;           \
    };

CC_EASE_BOUNCE_CLASS(CCEaseBounceIn)
CC_EASE_BOUNCE_CLASS(CCEaseBounceOut)
CC_EASE_BOUNCE_CLASS(CCEaseBounceInOut)

// Back eases overshoot a little (1.70158) before or after the move.
CC_EASE_PLAIN_CLASS(CCEaseBackIn)
CC_EASE_PLAIN_CLASS(CCEaseBackOut)
CC_EASE_PLAIN_CLASS(CCEaseBackInOut)

#undef CC_EASE_RATE_CLASS
#undef CC_EASE_PLAIN_CLASS
#undef CC_EASE_ELASTIC_CLASS
#undef CC_EASE_BOUNCE_CLASS

}  // namespace cocos2d

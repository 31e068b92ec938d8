/*
 * Wraps an interval action and bends its time: the wrapper receives linear progress, passes it
 * through a curve and hands the result to the inner action's update. CCActionEase holds the inner
 * action and forwards start and stop to it, while the derived classes supply curves and, where
 * needed, a rate or period. Macros generate the repeated create, copy and reverse methods. Copies
 * are built by passing one object down the class chain in a CCZone, so each level fills in its own
 * part. A reversed ease reverses the inner action and wraps it in the matching opposite curve.
 */
#include "cocos2d/CCActionEase.h"

#include <cmath>

namespace cocos2d {

namespace ccactionease_detail {

// Float versions keep the curve arithmetic in single precision.
const float kEasePi = 3.14159265358979323846f;
const float kEaseHalfPi = kEasePi / 2;
// Sets how far the back curves swing past their ends: the in curve dips to about -0.1 near time
// 0.42.
const float kBackOvershoot = 1.70158f;

// Picks the object a copy is written to. If a subclass already put its object in the zone, that
// one is used and owned is false; otherwise a new T is made and owned is true. The cast relies on
// the zone holding a T or a class derived from it.
template <class T>
T* easeCopyTarget(CCZone* pZone, bool& owned) {
    owned = !(pZone && pZone->m_pCopyObject);
    return owned ? new T() : static_cast<T*>(pZone->m_pCopyObject);
}

// Finishes create(): autoreleased, or null (and freed) when init failed.
template <class T>
T* easeFinish(T* p, bool ok) {
    // The object still has just the reference from new, so this release destroys it.
    if (!ok) {
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

}  // namespace ccactionease_detail

// ---- CCActionEase ----

CCActionEase::~CCActionEase() {
    // Gives back the reference taken in initWithAction.
    CC_SAFE_RELEASE(m_pInner);
}

CCActionEase* CCActionEase::create(CCActionInterval* pAction) {
    CCActionEase* p = new CCActionEase();
    return ccactionease_detail::easeFinish(p, p->initWithAction(pAction));
}

// Refuses null and itself, since an ease wrapping itself would recurse without end in update. The
// wrapper takes over the inner action's duration.
bool CCActionEase::initWithAction(CCActionInterval* pAction) {
    if (!pAction || pAction == this) return false;
    CCActionInterval::initWithDuration(pAction->getDuration());
    // Retain comes before release so that passing the action already held cannot destroy it in
    // between.
    CC_SAFE_RETAIN(pAction);
    CC_SAFE_RELEASE(m_pInner);
    m_pInner = pAction;
    return true;
}

// Deep copy: the inner action is copied too, so the original and the copy can run on different
// nodes without sharing progress or target.
CCObject* CCActionEase::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCActionEase* pCopy = ccactionease_detail::easeCopyTarget<CCActionEase>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCActionInterval* inner = m_pInner ? dynamic_cast<CCActionInterval*>(m_pInner->copy()) : nullptr;
    // The qualified call runs this class's own init whatever the real type of pCopy is.
    bool ok = pCopy->CCActionEase::initWithAction(inner);
    // copy() handed over one reference and initWithAction took another; dropping the first leaves
    // the new ease as sole owner.
    CC_SAFE_RELEASE(inner);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

// Both actions get the same target, but from here on the inner one is driven through update alone.
// Its own step is not called, so its elapsed time plays no part.
void CCActionEase::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (m_pInner) m_pInner->startWithTarget(pTarget);
}

// Stops in the opposite order to startWithTarget, inner action first.
void CCActionEase::stop() {
    if (m_pInner) m_pInner->stop();
    CCActionInterval::stop();
}

// Straight pass-through. Derived classes replace this with a curve, and some of them send values
// below 0 or above 1, so the inner action must cope with that range.
void CCActionEase::update(float time) {
    if (m_pInner) m_pInner->update(time);
}

// Gives null when there is no inner action or when it cannot be reversed, so callers have to check
// the result.
CCActionInterval* CCActionEase::reverse() {
    CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;
    return back ? CCActionEase::create(back) : nullptr;
}

// ---- CCEaseRateAction and the rate eases ----

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* pAction, float fRate) {
    CCEaseRateAction* p = new CCEaseRateAction();
    return ccactionease_detail::easeFinish(p, p->initWithAction(pAction, fRate));
}

// The rate is stored unchecked. Several users divide by it, so it must not be zero.
bool CCEaseRateAction::initWithAction(CCActionInterval* pAction, float fRate) {
    if (!CCActionEase::initWithAction(pAction)) return false;
    m_fRate = fRate;
    return true;
}

// The zone makes the base class fill this same object, after which just the rate is left to copy.
CCObject* CCEaseRateAction::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCEaseRateAction* pCopy = ccactionease_detail::easeCopyTarget<CCEaseRateAction>(pZone, owned);
    CCZone zone(pCopy);
    if (!CCActionEase::copyWithZone(&zone) && owned) return nullptr;
    pCopy->m_fRate = m_fRate;
    return pCopy;
}

// The rate is inverted, so an ease of rate 2 comes back with rate 0.5.
CCActionInterval* CCEaseRateAction::reverse() {
    CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;
    return back ? CCEaseRateAction::create(back, 1 / m_fRate) : nullptr;
}

// create, copy and reverse of the eases that differ only in their curve.
#define CC_EASE_RATE_BODY(NAME, REVERSE_RATE)                                         \
    NAME* NAME::create(CCActionInterval* pAction, float fRate) {                      \
        NAME* p = new NAME();                                                         \
        return ccactionease_detail::easeFinish(p, p->initWithAction(pAction, fRate)); \
    }                                                                                 \
    CCObject* NAME::copyWithZone(CCZone* pZone) {                                     \
        bool owned = false;                                                           \
        NAME* pCopy = ccactionease_detail::easeCopyTarget<NAME>(pZone, owned);        \
        CCZone zone(pCopy);                                                           \
        if (!CCEaseRateAction::copyWithZone(&zone) && owned) return nullptr;          \
        return pCopy;                                                                 \
    }                                                                                 \
    CCActionInterval* NAME::reverse() {                                               \
        CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;            \
        return back ? NAME::create(back, REVERSE_RATE) : nullptr;                     \
    }

// In and Out keep their class when reversed and invert the rate: t^2 becomes t^0.5. InOut keeps
// its rate because its curve is symmetric about the midpoint, the value at 1 - t being 1 minus the
// value at t.
CC_EASE_RATE_BODY(CCEaseIn, 1 / m_fRate)
CC_EASE_RATE_BODY(CCEaseOut, 1 / m_fRate)
CC_EASE_RATE_BODY(CCEaseInOut, m_fRate)

void CCEaseIn::update(float time) {
    // With a rate above 1 the start is slow: rate 2 at time 0.5 gives 0.25.
    if (m_pInner) m_pInner->update(std::pow(time, m_fRate));
}

void CCEaseOut::update(float time) {
    // The inverse exponent makes the start fast: rate 2 at time 0.5 gives about 0.707.
    if (m_pInner) m_pInner->update(std::pow(time, 1 / m_fRate));
}

void CCEaseInOut::update(float time) {
    if (!m_pInner) return;
    // Doubling lets each half use its own 0 to 1 stretch of the power curve. With rate 2, time
    // 0.25 gives 0.125 and 0.75 gives 0.875; both halves meet at 0.5.
    time *= 2;
    if (time < 1)
        m_pInner->update(0.5f * std::pow(time, m_fRate));
    else
        m_pInner->update(1.0f - 0.5f * std::pow(2 - time, m_fRate));
}

// Body for eases without fields of their own, so copying the base part is enough. REVERSE_CLASS is
// the curve that retraces NAME when the inner action runs backwards.
#define CC_EASE_PLAIN_BODY(NAME, REVERSE_CLASS)                                \
    NAME* NAME::create(CCActionInterval* pAction) {                            \
        NAME* p = new NAME();                                                  \
        return ccactionease_detail::easeFinish(p, p->initWithAction(pAction)); \
    }                                                                          \
    CCObject* NAME::copyWithZone(CCZone* pZone) {                              \
        bool owned = false;                                                    \
        NAME* pCopy = ccactionease_detail::easeCopyTarget<NAME>(pZone, owned); \
        CCZone zone(pCopy);                                                    \
        if (!CCActionEase::copyWithZone(&zone) && owned) return nullptr;       \
        return pCopy;                                                          \
    }                                                                          \
    CCActionInterval* NAME::reverse() {                                        \
        CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;     \
        return back ? REVERSE_CLASS::create(back) : nullptr;                   \
    }

// In and Out swap on reverse because each is the other turned end for end: Out(t) equals 1 - In(1
// - t), apart from a small offset in the exponential pair. The InOut curves are symmetric and map
// to themselves.
CC_EASE_PLAIN_BODY(CCEaseExponentialIn, CCEaseExponentialOut)
CC_EASE_PLAIN_BODY(CCEaseExponentialOut, CCEaseExponentialIn)
CC_EASE_PLAIN_BODY(CCEaseExponentialInOut, CCEaseExponentialInOut)
CC_EASE_PLAIN_BODY(CCEaseSineIn, CCEaseSineOut)
CC_EASE_PLAIN_BODY(CCEaseSineOut, CCEaseSineIn)
CC_EASE_PLAIN_BODY(CCEaseSineInOut, CCEaseSineInOut)
CC_EASE_PLAIN_BODY(CCEaseBackIn, CCEaseBackOut)
CC_EASE_PLAIN_BODY(CCEaseBackOut, CCEaseBackIn)
CC_EASE_PLAIN_BODY(CCEaseBackInOut, CCEaseBackInOut)

void CCEaseExponentialIn::update(float time) {
    // Zero is handled apart because the formula would give 2^-10 - 0.001, slightly below 0, and
    // the inner action would not start exactly at its beginning.
    if (m_pInner) m_pInner->update(time == 0 ? 0 : std::pow(2.0f, 10 * (time - 1)) - 0.001f);
}

void CCEaseExponentialOut::update(float time) {
    // The formula gives about 0.999 at time 1, so the end is pinned to let the inner action finish
    // exactly.
    if (m_pInner) m_pInner->update(time == 1 ? 1 : -std::pow(2.0f, -10 * time) + 1);
}

void CCEaseExponentialInOut::update(float time) {
    if (!m_pInner) return;
    // Time now runs from 0 to 2, with the halves meeting at 0.5. For example 0.75 becomes 1.5 and
    // gives 0.5 * (2 - 2^-5), about 0.984.
    time /= 0.5f;
    if (time < 1)
        m_pInner->update(0.5f * std::pow(2.0f, 10 * (time - 1)));
    else
        m_pInner->update(0.5f * (-std::pow(2.0f, -10 * (time - 1)) + 2));
}

void CCEaseSineIn::update(float time) {
    // A quarter cosine turned upside down: time 0.5 gives about 0.293.
    if (m_pInner) m_pInner->update(-1 * std::cos(time * ccactionease_detail::kEaseHalfPi) + 1);
}

void CCEaseSineOut::update(float time) {
    // A quarter sine, fast at first: time 0.5 gives about 0.707.
    if (m_pInner) m_pInner->update(std::sin(time * ccactionease_detail::kEaseHalfPi));
}

void CCEaseSineInOut::update(float time) {
    // Half a cosine wave scaled to 0..1: time 0.25 gives about 0.146 and 0.5 gives 0.5.
    if (m_pInner) m_pInner->update(-0.5f * (std::cos(ccactionease_detail::kEasePi * time) - 1));
}

void CCEaseBackIn::update(float time) {
    const float o = ccactionease_detail::kBackOvershoot;
    // Negative until time is about 0.63, so the inner action first moves backwards: 0.5 gives
    // about -0.088.
    if (m_pInner) m_pInner->update(time * time * ((o + 1) * time - o));
}

void CCEaseBackOut::update(float time) {
    const float o = ccactionease_detail::kBackOvershoot;
    // Shifted to -1..0 so the cubic of the in curve can be used mirrored. It overshoots before
    // settling: time 0.5 gives about 1.088.
    time = time - 1;
    if (m_pInner) m_pInner->update(time * time * ((o + 1) * time + o) + 1);
}

void CCEaseBackInOut::update(float time) {
    if (!m_pInner) return;
    // A larger constant than the one-sided curves use, about 2.595, since each half is scaled down
    // by 2. Time 0.25 gives about -0.1.
    const float o = ccactionease_detail::kBackOvershoot * 1.525f;
    time = time * 2;
    if (time < 1) {
        m_pInner->update((time * time * ((o + 1) * time - o)) / 2);
    } else {
        // Maps the second half to -1..0; at the midpoint both formulas give 0.5.
        time = time - 2;
        m_pInner->update((time * time * ((o + 1) * time + o)) / 2 + 1);
    }
}

// ---- Elastic ----

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction) {
    return create(pAction, 0.3f);
}

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction, float fPeriod) {
    CCEaseElastic* p = new CCEaseElastic();
    return ccactionease_detail::easeFinish(p, p->initWithAction(pAction, fPeriod));
}

// The period is the length of one swing as a fraction of the whole run. Zero is accepted, and the
// update methods handle it separately before dividing.
bool CCEaseElastic::initWithAction(CCActionInterval* pAction, float fPeriod) {
    if (!CCActionEase::initWithAction(pAction)) return false;
    m_fPeriod = fPeriod;
    return true;
}

CCObject* CCEaseElastic::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCEaseElastic* pCopy = ccactionease_detail::easeCopyTarget<CCEaseElastic>(pZone, owned);
    CCZone zone(pCopy);
    if (!CCActionEase::copyWithZone(&zone) && owned) return nullptr;
    pCopy->m_fPeriod = m_fPeriod;
    return pCopy;
}

// This base class offers no reverse and returns null; the In, Out and InOut classes below define
// their own.
CCActionInterval* CCEaseElastic::reverse() {
    return nullptr;
}

// Both create overloads are repeated per class, because the inherited ones would build a plain
// CCEaseElastic. CCEaseElastic::copyWithZone already copies the period, and reverse passes the
// same period on.
#define CC_EASE_ELASTIC_BODY(NAME, REVERSE_CLASS)                                       \
    NAME* NAME::create(CCActionInterval* pAction) {                                     \
        return create(pAction, 0.3f);                                                   \
    }                                                                                   \
    NAME* NAME::create(CCActionInterval* pAction, float fPeriod) {                      \
        NAME* p = new NAME();                                                           \
        return ccactionease_detail::easeFinish(p, p->initWithAction(pAction, fPeriod)); \
    }                                                                                   \
    CCObject* NAME::copyWithZone(CCZone* pZone) {                                       \
        bool owned = false;                                                             \
        NAME* pCopy = ccactionease_detail::easeCopyTarget<NAME>(pZone, owned);          \
        CCZone zone(pCopy);                                                             \
        if (!CCEaseElastic::copyWithZone(&zone) && owned) return nullptr;               \
        return pCopy;                                                                   \
    }                                                                                   \
    CCActionInterval* NAME::reverse() {                                                 \
        CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;              \
        return back ? REVERSE_CLASS::create(back, m_fPeriod) : nullptr;                 \
    }

// In and Out are mirror images and swap on reverse; InOut maps to itself.
CC_EASE_ELASTIC_BODY(CCEaseElasticIn, CCEaseElasticOut)
CC_EASE_ELASTIC_BODY(CCEaseElasticOut, CCEaseElasticIn)
CC_EASE_ELASTIC_BODY(CCEaseElasticInOut, CCEaseElasticInOut)

void CCEaseElasticIn::update(float time) {
    if (!m_pInner) return;
    float newT = time;
    // The ends are passed through exactly because the wave is not quite 0 or 1 there. A zero
    // period also falls back to linear time, which avoids dividing by zero.
    if (time != 0 && time != 1 && m_fPeriod != 0) {
        // A quarter-period shift puts the sine at -1 when time reaches its end, so the curve
        // arrives at 1. With period 0.3, time 0.5 gives -2^-5 * 0.5, about -0.016.
        float s = m_fPeriod / 4;
        time = time - 1;
        newT =
            -std::pow(2.0f, 10 * time) * std::sin((time - s) * ccactionease_detail::kEasePi * 2 / m_fPeriod);
    }
    m_pInner->update(newT);
}

void CCEaseElasticOut::update(float time) {
    if (!m_pInner) return;
    float newT = time;
    if (time != 0 && time != 1 && m_fPeriod != 0) {
        // Here the shift puts the sine at -1 at time 0, where the sum starts from 0. With period
        // 0.3, time 0.5 gives about 1.016, past the end before settling.
        float s = m_fPeriod / 4;
        newT =
            std::pow(2.0f, -10 * time) * std::sin((time - s) * ccactionease_detail::kEasePi * 2 / m_fPeriod) +
            1;
    }
    m_pInner->update(newT);
}

void CCEaseElasticInOut::update(float time) {
    if (!m_pInner) return;
    float newT = time;
    if (time != 0 && time != 1) {
        time = time * 2;
        // No period given: the in-out curve uses a longer default swing.
        float period = m_fPeriod != 0 ? m_fPeriod : 0.3f * 1.5f;
        float s = period / 4;
        // Together with the doubling above, time now runs from -1 to 1. Negative values are the
        // growing in part and the rest the fading out part; at 0 the wave is -1 and the result is
        // 0.5.
        time = time - 1;
        float wave = std::sin((time - s) * ccactionease_detail::kEasePi * 2 / period);
        if (time < 0)
            newT = -0.5f * std::pow(2.0f, 10 * time) * wave;
        else
            newT = std::pow(2.0f, -10 * time) * wave * 0.5f + 1;
    }
    m_pInner->update(newT);
}

// ---- Bounce ----

CCEaseBounce* CCEaseBounce::create(CCActionInterval* pAction) {
    CCEaseBounce* p = new CCEaseBounce();
    return ccactionease_detail::easeFinish(p, p->initWithAction(pAction));
}

// Four parabolas of the same steepness, 7.5625 being 2.75 squared. Each later arc starts and ends
// at 1 and dips less than the one before: to 0.75, 0.9375 and 0.984375. For example 0.5 falls in
// the second arc and gives 0.015625 + 0.75 = 0.765625. The branches must stay in rising order, as
// each tests just its upper limit.
float CCEaseBounce::bounceTime(float time) {
    if (time < 1 / 2.75f) return 7.5625f * time * time;
    if (time < 2 / 2.75f) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5f / 2.75f) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

CCObject* CCEaseBounce::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCEaseBounce* pCopy = ccactionease_detail::easeCopyTarget<CCEaseBounce>(pZone, owned);
    CCZone zone(pCopy);
    if (!CCActionEase::copyWithZone(&zone) && owned) return nullptr;
    return pCopy;
}

// Same shape as the plain eases, but copying goes through CCEaseBounce, the direct base of these
// classes.
#define CC_EASE_BOUNCE_BODY(NAME, REVERSE_CLASS)                               \
    NAME* NAME::create(CCActionInterval* pAction) {                            \
        NAME* p = new NAME();                                                  \
        return ccactionease_detail::easeFinish(p, p->initWithAction(pAction)); \
    }                                                                          \
    CCObject* NAME::copyWithZone(CCZone* pZone) {                              \
        bool owned = false;                                                    \
        NAME* pCopy = ccactionease_detail::easeCopyTarget<NAME>(pZone, owned); \
        CCZone zone(pCopy);                                                    \
        if (!CCEaseBounce::copyWithZone(&zone) && owned) return nullptr;       \
        return pCopy;                                                          \
    }                                                                          \
    CCActionInterval* NAME::reverse() {                                        \
        CCActionInterval* back = m_pInner ? m_pInner->reverse() : nullptr;     \
        return back ? REVERSE_CLASS::create(back) : nullptr;                   \
    }

CC_EASE_BOUNCE_BODY(CCEaseBounceIn, CCEaseBounceOut)
CC_EASE_BOUNCE_BODY(CCEaseBounceOut, CCEaseBounceIn)
CC_EASE_BOUNCE_BODY(CCEaseBounceInOut, CCEaseBounceInOut)

void CCEaseBounceIn::update(float time) {
    // The out curve turned end for end, so the bounces come first: time 0.5 gives 1 - 0.765625 =
    // 0.234375.
    if (m_pInner) m_pInner->update(1 - bounceTime(1 - time));
}

void CCEaseBounceOut::update(float time) {
    if (m_pInner) m_pInner->update(bounceTime(time));
}

void CCEaseBounceInOut::update(float time) {
    if (!m_pInner) return;
    // First half is the in curve and second half the out curve, each squeezed to half size. Time
    // 0.25 gives about 0.117, and the halves join at 0.5.
    if (time < 0.5f)
        m_pInner->update((1 - bounceTime(1 - time * 2)) * 0.5f);
    else
        m_pInner->update(bounceTime(time * 2 - 1) * 0.5f + 0.5f);
}

#undef CC_EASE_RATE_BODY
#undef CC_EASE_PLAIN_BODY
#undef CC_EASE_ELASTIC_BODY
#undef CC_EASE_BOUNCE_BODY

}  // namespace cocos2d

#pragma once
// Actions that take a duration, and the composites built from them.

#include <cstdarg>

#include "cocos2d/CCAction.h"
#include "cocos2d/CCArray.h"

#if defined(__GNUC__)
#define CC_REQUIRES_NULL_TERMINATION __attribute__((sentinel))
#else
#define CC_REQUIRES_NULL_TERMINATION
#endif

namespace cocos2d {

// Base of actions with a duration: step() turns elapsed seconds into a
// progress t in [0, 1] for update(t). The first step after start gives t = 0.
class CCActionInterval : public CCFiniteTimeAction {
public:
    CCActionInterval() : m_elapsed(0), m_bFirstTick(true) {}

    static CCActionInterval* create(float d);
    // A duration of 0 is stored as a tiny positive one (no division by zero).
    bool initWithDuration(float d);

    float getElapsed() { return m_elapsed; }

    bool isDone() override;
    CCObject* copyWithZone(CCZone* pZone) override;
    void step(float dt) override;
    void startWithTarget(CCNode* pTarget) override;
    // The base has no reverse: null.
    CCActionInterval* reverse() override;

    // Used by grid effects; the base keeps no amplitude.
    virtual void setAmplitudeRate(float amp);
    virtual float getAmplitudeRate();

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

// Runs actions one after the other; built as nested pairs.
class CCSequence : public CCActionInterval {
public:
    CCSequence() : m_split(0), m_last(-1) { m_pActions[0] = m_pActions[1] = nullptr; }
    ~CCSequence() override;

    // Null-terminated list; null when the first action is null.
    static CCSequence* create(CCFiniteTimeAction* pAction1, ...) CC_REQUIRES_NULL_TERMINATION;
    static CCSequence* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    // Null for a null or empty array.
    static CCSequence* create(CCArray* arrayOfActions);
    // Null when either action is null.
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    // The actions are retained, not copied.
    bool initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    // Null when an inner action cannot be copied.
    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float t) override;
    // Null when an inner action has no reverse.
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pActions[2];
    float m_split;  // share of the duration taken by the first action
    int m_last;     // the action updated last (-1 none yet)
};

// Repeats an action a number of times.
class CCRepeat : public CCActionInterval {
public:
    CCRepeat() : m_uTimes(0), m_uTotal(0), m_fNextDt(0), m_bActionInstant(false), m_pInnerAction(nullptr) {}
    ~CCRepeat() override;

    static CCRepeat* create(CCFiniteTimeAction* pAction, unsigned int times);
    bool initWithAction(CCFiniteTimeAction* pAction, unsigned int times);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float dt) override;
    bool isDone() override;
    CCActionInterval* reverse() override;

    void setInnerAction(CCFiniteTimeAction* pAction);
    CCFiniteTimeAction* getInnerAction() { return m_pInnerAction; }

protected:
    unsigned int m_uTimes;
    unsigned int m_uTotal;  // completed runs of the inner action
    float m_fNextDt;        // progress at which the current run ends
    bool m_bActionInstant;  // the inner action takes no time
    CCFiniteTimeAction* m_pInnerAction;
};

// Repeats an interval action until stopped.
class CCRepeatForever : public CCActionInterval {
public:
    CCRepeatForever() : m_pInnerAction(nullptr) {}
    ~CCRepeatForever() override;

    static CCRepeatForever* create(CCActionInterval* pAction);
    bool initWithAction(CCActionInterval* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void step(float dt) override;
    bool isDone() override;
    CCActionInterval* reverse() override;

    void setInnerAction(CCActionInterval* pAction);
    CCActionInterval* getInnerAction() { return m_pInnerAction; }

protected:
    CCActionInterval* m_pInnerAction;
};

// Runs actions at the same time; the shorter one is padded with a delay.
class CCSpawn : public CCActionInterval {
public:
    CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr), m_bOneFired(false), m_bTwoFired(false) {}
    ~CCSpawn() override;

    static CCSpawn* create(CCFiniteTimeAction* pAction1, ...) CC_REQUIRES_NULL_TERMINATION;
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    static CCSpawn* create(CCArray* arrayOfActions);
    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    bool initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pOne;
    CCFiniteTimeAction* m_pTwo;
    // Instant parts run once per start, however often the spawn updates.
    bool m_bOneFired;
    bool m_bTwoFired;
};

// Waits.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* create(float d);

    void update(float time) override;
    CCActionInterval* reverse() override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

}  // namespace cocos2d

#pragma once
// Actions that take a duration, and the composites built from them.

#include <cstdarg>
#include <vector>

#include "cocos2d/CCAction.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"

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

// Moves the target by a fixed offset.
class CCMoveBy : public CCActionInterval {
public:
    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
};

// Moves the target to a position; the offset is taken when it starts.
class CCMoveTo : public CCMoveBy {
public:
    static CCMoveTo* create(float duration, const CCPoint& position);
    bool initWithDuration(float duration, const CCPoint& position);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    // A move to a place has no opposite: null.
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    CCPoint m_endPosition;
};

// Moves by an offset along parabolic jumps.
class CCJumpBy : public CCActionInterval {
public:
    CCJumpBy() : m_height(0), m_nJumps(0) {}
    static CCJumpBy* create(float duration, const CCPoint& position, float height, unsigned int jumps);
    bool initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    CCPoint m_startPosition;
    CCPoint m_delta;
    float m_height;
    unsigned int m_nJumps;
};

// Jumps to a position; the offset is taken when it starts.
class CCJumpTo : public CCJumpBy {
public:
    static CCJumpTo* create(float duration, const CCPoint& position, float height, int jumps);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    CCActionInterval* reverse() override;

protected:
    CCPoint m_endPosition;
};

// A cubic Bezier curve: the target's position is the start point.
typedef struct _ccBezierConfig {
    CCPoint endPosition;
    CCPoint controlPoint_1;
    CCPoint controlPoint_2;
} ccBezierConfig;

// Moves along a Bezier curve relative to the start position.
class CCBezierBy : public CCActionInterval {
public:
    static CCBezierBy* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    ccBezierConfig m_sConfig;
    CCPoint m_startPosition;
};

// Moves along a Bezier curve given in absolute points.
class CCBezierTo : public CCBezierBy {
public:
    static CCBezierTo* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    ccBezierConfig m_sToConfig;
};

// Scales to a factor (one for both axes, or one per axis).
class CCScaleTo : public CCActionInterval {
public:
    CCScaleTo() : m_fScaleX(1), m_fScaleY(1), m_fStartScaleX(1), m_fStartScaleY(1), m_fEndScaleX(1),
                  m_fEndScaleY(1), m_fDeltaX(0), m_fDeltaY(0) {}
    static CCScaleTo* create(float duration, float s);
    static CCScaleTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    float m_fScaleX;
    float m_fScaleY;
    float m_fStartScaleX;
    float m_fStartScaleY;
    float m_fEndScaleX;
    float m_fEndScaleY;
    float m_fDeltaX;
    float m_fDeltaY;
};

// Multiplies the scale by a factor.
class CCScaleBy : public CCScaleTo {
public:
    static CCScaleBy* create(float duration, float s);
    static CCScaleBy* create(float duration, float sx, float sy);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    // The inverse factors; null when a factor is 0.
    CCActionInterval* reverse() override;
};

// Rotates to an angle in degrees by the shorter way round.
class CCRotateTo : public CCActionInterval {
public:
    CCRotateTo() : m_fDstAngle(0), m_fStartAngle(0), m_fDiffAngle(0) {}
    static CCRotateTo* create(float duration, float fDeltaAngle);
    bool initWithDuration(float duration, float fDeltaAngle);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    float m_fDstAngle;
    float m_fStartAngle;
    float m_fDiffAngle;
};

// Rotates by an angle in degrees.
class CCRotateBy : public CCActionInterval {
public:
    CCRotateBy() : m_fAngle(0), m_fStartAngle(0) {}
    static CCRotateBy* create(float duration, float fDeltaAngle);
    bool initWithDuration(float duration, float fDeltaAngle);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    float m_fAngle;
    float m_fStartAngle;
};

// Skews to angles in degrees by the shorter way round.
class CCSkewTo : public CCActionInterval {
public:
    CCSkewTo();
    static CCSkewTo* create(float t, float sx, float sy);
    virtual bool initWithDuration(float t, float sx, float sy);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    float m_fSkewX;
    float m_fSkewY;
    float m_fStartSkewX;
    float m_fStartSkewY;
    float m_fEndSkewX;
    float m_fEndSkewY;
    float m_fDeltaX;
    float m_fDeltaY;
};

// Skews by angles in degrees.
class CCSkewBy : public CCSkewTo {
public:
    static CCSkewBy* create(float t, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float t, float sx, float sy) override;

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    CCActionInterval* reverse() override;
};

// Opacity 0 to 255; nodes without colour are left alone.
class CCFadeIn : public CCActionInterval {
public:
    static CCFadeIn* create(float d);
    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

// Opacity 255 to 0.
class CCFadeOut : public CCActionInterval {
public:
    static CCFadeOut* create(float d);
    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

// Opacity from the current value to a given one.
class CCFadeTo : public CCActionInterval {
public:
    CCFadeTo() : m_toOpacity(0), m_fromOpacity(0) {}
    static CCFadeTo* create(float duration, GLubyte opacity);
    bool initWithDuration(float duration, GLubyte opacity);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    GLubyte m_toOpacity;
    GLubyte m_fromOpacity;
};

// Colour from the current one to a given one.
class CCTintTo : public CCActionInterval {
public:
    static CCTintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;

protected:
    using CCActionInterval::initWithDuration;
    ccColor3B m_to;
    ccColor3B m_from;
};

// Colour changed by signed amounts per channel.
class CCTintBy : public CCActionInterval {
public:
    CCTintBy() : m_deltaR(0), m_deltaG(0), m_deltaB(0), m_fromR(0), m_fromG(0), m_fromB(0) {}
    static CCTintBy* create(float duration, short deltaRed, short deltaGreen, short deltaBlue);
    bool initWithDuration(float duration, short deltaRed, short deltaGreen, short deltaBlue);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    short m_deltaR;
    short m_deltaG;
    short m_deltaB;
    short m_fromR;
    short m_fromG;
    short m_fromB;
};

// Hides and shows the target a number of times; the visibility it had is
// restored when the action stops.
class CCBlink : public CCActionInterval {
public:
    CCBlink() : m_nTimes(0), m_bOriginalState(true) {}
    static CCBlink* create(float duration, unsigned int uBlinks);
    bool initWithDuration(float duration, unsigned int uBlinks);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    using CCActionInterval::initWithDuration;
    unsigned int m_nTimes;
    bool m_bOriginalState;
};

// Runs an action backwards in time.
class CCReverseTime : public CCActionInterval {
public:
    CCReverseTime() : m_pOther(nullptr) {}
    ~CCReverseTime() override;
    static CCReverseTime* create(CCFiniteTimeAction* pAction);
    bool initWithAction(CCFiniteTimeAction* pAction);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float time) override;
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pOther;
};

class CCAnimation;
class CCSpriteFrame;

// Posted (with the target as the object) when CCAnimate shows a frame that
// carries user info.
extern const char* AnimationFrameDisplayedNotification;

// Shows an animation's frames on a sprite target, each at its share of the
// duration; loops as the animation says.
class CCAnimate : public CCActionInterval {
public:
    CCAnimate();
    ~CCAnimate() override;
    static CCAnimate* create(CCAnimation* pAnimation);
    bool initWithAnimation(CCAnimation* pAnimation);

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void update(float t) override;
    // The frames in the opposite order.
    CCActionInterval* reverse() override;

    CCAnimation* getAnimation() { return m_pAnimation; }
    void setAnimation(CCAnimation* pAnimation);

protected:
    std::vector<float> m_splitTimes;  // start of each frame as a share of one loop
    int m_nNextFrame;
    CCSpriteFrame* m_pOrigFrame;  // retained while running
    unsigned int m_uExecutedLoops;
    CCAnimation* m_pAnimation;  // retained
};

}  // namespace cocos2d

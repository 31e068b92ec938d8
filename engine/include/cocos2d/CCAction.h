#pragma once
// Action bases: an action changes its target node over time; the action
// manager steps it each frame until it is done.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCNode;
class CCActionInterval;

enum {
    kCCActionTagInvalid = -1,
};

class CCAction : public CCObject {
public:
    CCAction();
    ~CCAction() override;

    static CCAction* create();

    const char* description();

    CCObject* copyWithZone(CCZone* pZone) override;

    virtual bool isDone();
    // Called before the first step; actions do not retain their target.
    virtual void startWithTarget(CCNode* pTarget);
    // Called when the action ends or is removed; the target is forgotten.
    virtual void stop();
    // Called once per frame with the frame's seconds.
    virtual void step(float dt);
    // Progress in [0, 1].
    void update(float time) override;

    CCNode* getTarget() { return m_pTarget; }
    void setTarget(CCNode* pTarget) { m_pTarget = pTarget; }
    CCNode* getOriginalTarget() { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* pOriginalTarget) { m_pOriginalTarget = pOriginalTarget; }
    int getTag() { return m_nTag; }
    void setTag(int nTag) { m_nTag = nTag; }

protected:
    // The node the action was started on (kept after stop).
    CCNode* m_pOriginalTarget;
    // The node the action runs on (null once stopped).
    CCNode* m_pTarget;
    int m_nTag;
};

// An action that ends after a known time.
class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() : m_fDuration(0) {}

    float getDuration() { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

    // An autoreleased action doing the opposite, or null when there is none.
    virtual CCFiniteTimeAction* reverse();

protected:
    float m_fDuration;  // seconds
};

// Runs an interval action at a changeable speed (2 = twice as fast).
class CCSpeed : public CCAction {
public:
    CCSpeed() : m_fSpeed(0), m_pInnerAction(nullptr) {}
    ~CCSpeed() override;

    static CCSpeed* create(CCActionInterval* pAction, float fSpeed);
    bool initWithAction(CCActionInterval* pAction, float fSpeed);

    float getSpeed() { return m_fSpeed; }
    void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void startWithTarget(CCNode* pTarget) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() override;
    // A speed action around the inner action's reverse, or null.
    virtual CCSpeed* reverse();

    void setInnerAction(CCActionInterval* pAction);
    CCActionInterval* getInnerAction() { return m_pInnerAction; }

protected:
    float m_fSpeed;
    CCActionInterval* m_pInnerAction;
};

// Keeps a node (the followed one) in the middle of the screen by moving the
// target, usually a layer; within a boundary rect when one is given. Runs
// until the followed node leaves the running scene.
class CCFollow : public CCAction {
public:
    CCFollow();
    ~CCFollow() override;

    // Null when the followed node is null. A zero rect means no boundary.
    static CCFollow* create(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);
    bool initWithTarget(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);

    bool isBoundarySet() { return m_bBoundarySet; }
    void setBoudarySet(bool bValue) { m_bBoundarySet = bValue; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void step(float dt) override;
    bool isDone() override;
    void stop() override;

protected:
    CCNode* m_pobFollowedNode;  // retained
    CCRect m_obWorldRect;
    bool m_bBoundarySet;
    // The boundary is no larger than the screen: the target does not move.
    bool m_bBoundaryFullyCovered;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

}  // namespace cocos2d

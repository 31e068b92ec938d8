#pragma once
// Actions that happen at once: the first step does the work and the action is
// done.

#include "cocos2d/CCAction.h"
#include "cocos2d/CCGeometry.h"

namespace KDX {
class AsynchInvoke;
}

namespace cocos2d {

class CCActionInstant : public CCFiniteTimeAction {
public:
    CCObject* copyWithZone(CCZone* pZone) override;
    bool isDone() override;
    void step(float dt) override;
    void update(float time) override;
    // A copy; null when the action cannot be copied.
    CCFiniteTimeAction* reverse() override;
};

class CCShow : public CCActionInstant {
public:
    static CCShow* create();

    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

class CCHide : public CCActionInstant {
public:
    static CCHide* create();

    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Calls a member function of a selector target, which is retained while the
// action lives.
class CCCallFunc : public CCActionInstant {
public:
    CCCallFunc() : m_pSelectorTarget(nullptr), m_pCallFunc(nullptr) {}
    ~CCCallFunc() override;

    static CCCallFunc* create(CCObject* pSelectorTarget, SEL_CallFunc selector);

    virtual bool initWithTarget(CCObject* pSelectorTarget);
    virtual void execute();

    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;

    CCObject* getTargetCallback() { return m_pSelectorTarget; }
    void setTargetCallback(CCObject* pSel);

protected:
    CCObject* m_pSelectorTarget;
    SEL_CallFunc m_pCallFunc;
};

// Calls selector(target node).
class CCCallFuncN : public CCCallFunc {
public:
    CCCallFuncN() : m_pCallFuncN(nullptr) {}

    static CCCallFuncN* create(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector);

    void execute() override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    using CCCallFunc::initWithTarget;
    SEL_CallFuncN m_pCallFuncN;
};

// Calls selector(target node, data); the data is not owned.
class CCCallFuncND : public CCCallFuncN {
public:
    CCCallFuncND() : m_pCallFuncND(nullptr), m_pData(nullptr) {}

    static CCCallFuncND* create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);

    void execute() override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    using CCCallFuncN::initWithTarget;
    SEL_CallFuncND m_pCallFuncND;
    void* m_pData;
};

// Calls selector(object); the object is retained.
class CCCallFuncO : public CCCallFunc {
public:
    CCCallFuncO() : m_pCallFuncO(nullptr), m_pObject(nullptr) {}
    ~CCCallFuncO() override;

    static CCCallFuncO* create(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject);
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject);

    void execute() override;
    CCObject* copyWithZone(CCZone* pZone) override;

    CCObject* getObject() { return m_pObject; }
    void setObject(CCObject* pObj);

protected:
    using CCCallFunc::initWithTarget;
    SEL_CallFuncO m_pCallFuncO;
    CCObject* m_pObject;
};

// Sets the target node's touch-flags word at its moment in a sequence.
class CCTouchFlags : public CCActionInstant {
public:
    CCTouchFlags() : m_uFlags(0) {}

    static CCTouchFlags* create(unsigned int flags);
    bool initWithFlags(unsigned int flags);

    unsigned int getFlags() const { return m_uFlags; }

    CCObject* copyWithZone(CCZone* pZone) override;
    void update(float time) override;
    // A new action with the same flags.
    CCFiniteTimeAction* reverse() override;

protected:
    unsigned int m_uFlags;
};

// Runs a deferred call when reached; owns the call. Each run invokes the call
// once, however often the action is stepped.
class CCCallFuncX : public CCActionInstant {
public:
    CCCallFuncX() : m_pCall(nullptr), m_bInvoked(false) {}
    ~CCCallFuncX() override;

    // Takes ownership of the call (deleted even when creation fails).
    static CCCallFuncX* create(KDX::AsynchInvoke* call);

    void startWithTarget(CCNode* pTarget) override;
    void update(float time) override;
    // The call cannot be shared: null.
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    KDX::AsynchInvoke* m_pCall;
    bool m_bInvoked;
};

// Flips the visibility of the target.
class CCToggleVisibility : public CCActionInstant {
public:
    static CCToggleVisibility* create();
    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;
};

// Puts the target at a position.
class CCPlace : public CCActionInstant {
public:
    static CCPlace* create(const CCPoint& pos);
    bool initWithPosition(const CCPoint& pos);
    void update(float time) override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    CCPoint m_tPosition;
};

// Sets the horizontal flip of a sprite target.
class CCFlipX : public CCActionInstant {
public:
    CCFlipX() : m_bFlipX(false) {}
    static CCFlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipX;
};

// Sets the vertical flip of a sprite target.
class CCFlipY : public CCActionInstant {
public:
    CCFlipY() : m_bFlipY(false) {}
    static CCFlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    CCFiniteTimeAction* reverse() override;
    CCObject* copyWithZone(CCZone* pZone) override;

protected:
    bool m_bFlipY;
};

}  // namespace cocos2d

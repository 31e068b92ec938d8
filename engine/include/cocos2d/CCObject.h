#pragma once
// Base of every engine object: a manual reference count with autorelease,
// and the selector types that callbacks into objects use.

#include "cocos2d/CCPlatformMacros.h"

namespace cocos2d {

class CCObject;
class CCNode;
class CCEvent;
class CCZone;

class CCCopying {
public:
    virtual ~CCCopying() {}
    virtual CCObject* copyWithZone(CCZone* pZone);
};

// Carries the object a copy is made into (a subclass's copyWithZone fills it).
class CCZone {
public:
    explicit CCZone(CCObject* pObject = nullptr) : m_pCopyObject(pObject) {}
    CCObject* m_pCopyObject;
};

class CCObject : public CCCopying {
public:
    unsigned int m_uID;
    int m_nLuaID;

protected:
    unsigned int m_uReference;         // starts at 1
    unsigned int m_uAutoReleaseCount;  // pools holding this object

public:
    CCObject();
    virtual ~CCObject();

    void release();
    void retain();
    CCObject* autorelease();
    CCObject* copy();
    bool isSingleReference() const { return m_uReference == 1; }
    unsigned int retainCount() const { return m_uReference; }
    unsigned int autoreleaseCount() const { return m_uAutoReleaseCount; }
    virtual bool isEqual(const CCObject* pObject) { return this == pObject; }
    virtual void update(float dt) { CC_UNUSED_PARAM(dt); }

    friend class CCAutoreleasePool;
};

// Ends an object whose init failed, in place of delete. Init may already have
// handed it (or, for a node, the children it added) to the scheduler or the
// action manager, which keep references of their own: a node's cleanup() takes
// those back, then the maker's reference goes. Anything else still holding one
// (a pending asynchronous load) ends the object when it lets go. Null is ignored.
void CCReleaseFailedInit(CCObject* pObject);

typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (cocos2d::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (cocos2d::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (cocos2d::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (cocos2d::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (cocos2d::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (cocos2d::SEL_MenuHandler)(&_SELECTOR)
#define event_selector(_SELECTOR) (cocos2d::SEL_EventHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (cocos2d::SEL_Compare)(&_SELECTOR)

}  // namespace cocos2d

/*
 * Actions that do their work in one step instead of over time, such as changing visibility,
 * position, flipping or touch flags, or calling back into other objects. CCActionInstant ignores
 * the elapsed time, reports itself done and turns a step into update(1), so concrete classes
 * mainly override update. The callback classes built on CCCallFunc override execute instead, which
 * update calls. Copying passes the new object down the class chain in a CCZone, and each level
 * adds its own fields. The create functions return autoreleased objects, so a caller that keeps
 * one must retain it.
 */
#include "cocos2d/CCActionInstant.h"

#include "base/AsynchDelegate.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"

namespace cocos2d {

namespace ccactioninstant_detail {

// The object a copy goes into: the subclass's (given through the zone) or a new one.
template <class T>
T* instantCopyTarget(CCZone* pZone) {
    return (pZone && pZone->m_pCopyObject) ? static_cast<T*>(pZone->m_pCopyObject) : new T();
}

}  // namespace ccactioninstant_detail

// ---- CCActionInstant ----

CCObject* CCActionInstant::copyWithZone(CCZone* pZone) {
    // When a subclass is being copied, the zone already holds its object and this level fills it
    // in; a new CCActionInstant is made just for a direct copy.
    CCActionInstant* pCopy = ccactioninstant_detail::instantCopyTarget<CCActionInstant>(pZone);
    CCZone zone(pCopy);
    CCFiniteTimeAction::copyWithZone(&zone);
    return pCopy;
}

// True even before the action has run, so whoever drives it has to step it before testing this.
bool CCActionInstant::isDone() { return true; }

// Goes straight to the final progress value, whatever time has passed.
void CCActionInstant::step(float dt) {
    CC_UNUSED_PARAM(dt);
    update(1);
}

void CCActionInstant::update(float time) { CC_UNUSED_PARAM(time); }

// Default for actions without an opposite: the reverse is an equal copy. Autorelease hands off the
// reference that copy() gave, and null is returned when the action cannot be copied.
CCFiniteTimeAction* CCActionInstant::reverse() {
    CCObject* pCopy = copy();
    if (!pCopy) return nullptr;
    pCopy->autorelease();
    return static_cast<CCFiniteTimeAction*>(pCopy);
}

// ---- CCShow / CCHide ----

CCShow* CCShow::create() {
    CCShow* pRet = new CCShow();
    pRet->autorelease();
    return pRet;
}

void CCShow::update(float time) {
    CC_UNUSED_PARAM(time);
    // The target is null until the action has been started, and then nothing happens.
    if (m_pTarget) m_pTarget->setVisible(true);
}

// Show and hide are each other's reverse. The result sets a fixed state and does not bring back
// what the node had before.
CCFiniteTimeAction* CCShow::reverse() { return CCHide::create(); }

CCObject* CCShow::copyWithZone(CCZone* pZone) {
    CCShow* pCopy = ccactioninstant_detail::instantCopyTarget<CCShow>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

CCHide* CCHide::create() {
    CCHide* pRet = new CCHide();
    pRet->autorelease();
    return pRet;
}

void CCHide::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget) m_pTarget->setVisible(false);
}

CCFiniteTimeAction* CCHide::reverse() { return CCShow::create(); }

CCObject* CCHide::copyWithZone(CCZone* pZone) {
    CCHide* pCopy = ccactioninstant_detail::instantCopyTarget<CCHide>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

// ---- CCCallFunc family ----
// Each execute() copies target and selector to locals first: GCC's sanitizer
// build mis-evaluates `m_pSelectorTarget->*selector` on the inherited member.

CCCallFunc::~CCCallFunc() { CC_SAFE_RELEASE(m_pSelectorTarget); }

// Target and selector may both be null; execute then does nothing.
CCCallFunc* CCCallFunc::create(CCObject* pSelectorTarget, SEL_CallFunc selector) {
    CCCallFunc* pRet = new CCCallFunc();
    if (!pRet->initWithTarget(pSelectorTarget)) {
        pRet->release();
        return nullptr;
    }
    pRet->m_pCallFunc = selector;
    pRet->autorelease();
    return pRet;
}

bool CCCallFunc::initWithTarget(CCObject* pSelectorTarget) {
    setTargetCallback(pSelectorTarget);
    return true;
}

void CCCallFunc::execute() {
    CCObject* target = m_pSelectorTarget;
    SEL_CallFunc selector = m_pCallFunc;
    if (target && selector) (target->*selector)();
}

// Variants with other callback signatures replace execute and keep this update.
void CCCallFunc::update(float time) {
    CC_UNUSED_PARAM(time);
    execute();
}

// The copy calls the same receiver as the original and holds its own reference to it.
CCObject* CCCallFunc::copyWithZone(CCZone* pZone) {
    CCCallFunc* pCopy = ccactioninstant_detail::instantCopyTarget<CCCallFunc>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->CCCallFunc::initWithTarget(m_pSelectorTarget);
    pCopy->m_pCallFunc = m_pCallFunc;
    return pCopy;
}

// Keeps the receiver alive while the action exists. The new object is retained before the old one
// is released, and passing null clears the receiver.
void CCCallFunc::setTargetCallback(CCObject* pSel) {
    if (pSel != m_pSelectorTarget) {
        CC_SAFE_RETAIN(pSel);
        CC_SAFE_RELEASE(m_pSelectorTarget);
        m_pSelectorTarget = pSel;
    }
}

CCCallFuncN* CCCallFuncN::create(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
    CCCallFuncN* pRet = new CCCallFuncN();
    if (!pRet->initWithTarget(pSelectorTarget, selector)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

// The selector goes into a field of its own because its signature differs from the base class's,
// whose m_pCallFunc is not touched here.
bool CCCallFuncN::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
    if (!CCCallFunc::initWithTarget(pSelectorTarget)) return false;
    m_pCallFuncN = selector;
    return true;
}

void CCCallFuncN::execute() {
    CCObject* target = m_pSelectorTarget;
    SEL_CallFuncN selector = m_pCallFuncN;
    // m_pTarget is the node the action runs on, while target is the object that receives the call;
    // the two can differ.
    if (target && selector) (target->*selector)(m_pTarget);
}

CCObject* CCCallFuncN::copyWithZone(CCZone* pZone) {
    CCCallFuncN* pCopy = ccactioninstant_detail::instantCopyTarget<CCCallFuncN>(pZone);
    CCZone zone(pCopy);
    CCCallFunc::copyWithZone(&zone);
    // The base copy has already set the receiver, so setting it again changes nothing and this
    // mainly adds the selector.
    pCopy->CCCallFuncN::initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    return pCopy;
}

CCCallFuncND* CCCallFuncND::create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d) {
    CCCallFuncND* pRet = new CCCallFuncND();
    if (!pRet->initWithTarget(pSelectorTarget, selector, d)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

// The data pointer is stored as it is, neither retained nor freed here, so it must stay valid for
// as long as the action or a copy of it may run.
bool CCCallFuncND::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d) {
    if (!CCCallFunc::initWithTarget(pSelectorTarget)) return false;
    m_pCallFuncND = selector;
    m_pData = d;
    return true;
}

void CCCallFuncND::execute() {
    CCObject* target = m_pSelectorTarget;
    SEL_CallFuncND selector = m_pCallFuncND;
    if (target && selector) (target->*selector)(m_pTarget, m_pData);
}

CCObject* CCCallFuncND::copyWithZone(CCZone* pZone) {
    CCCallFuncND* pCopy = ccactioninstant_detail::instantCopyTarget<CCCallFuncND>(pZone);
    CCZone zone(pCopy);
    CCCallFuncN::copyWithZone(&zone);
    // The copy gets the same data pointer, not a duplicate of what it points to.
    pCopy->CCCallFuncND::initWithTarget(m_pSelectorTarget, m_pCallFuncND, m_pData);
    return pCopy;
}

// Releases the argument object; the base destructor releases the receiver.
CCCallFuncO::~CCCallFuncO() { CC_SAFE_RELEASE(m_pObject); }

CCCallFuncO* CCCallFuncO::create(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject) {
    CCCallFuncO* pRet = new CCCallFuncO();
    if (!pRet->initWithTarget(pSelectorTarget, selector, pObject)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCCallFuncO::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector, CCObject* pObject) {
    if (!CCCallFunc::initWithTarget(pSelectorTarget)) return false;
    setObject(pObject);
    m_pCallFuncO = selector;
    return true;
}

void CCCallFuncO::execute() {
    CCObject* target = m_pSelectorTarget;
    SEL_CallFuncO selector = m_pCallFuncO;
    // Passes the stored object, which may be null, and not the node the action runs on.
    if (target && selector) (target->*selector)(m_pObject);
}

// Original and copy share the argument object, each with its own reference.
CCObject* CCCallFuncO::copyWithZone(CCZone* pZone) {
    CCCallFuncO* pCopy = ccactioninstant_detail::instantCopyTarget<CCCallFuncO>(pZone);
    CCZone zone(pCopy);
    CCCallFunc::copyWithZone(&zone);
    pCopy->CCCallFuncO::initWithTarget(m_pSelectorTarget, m_pCallFuncO, m_pObject);
    return pCopy;
}

// Same retain-before-release order as setTargetCallback, skipped when the object is unchanged.
void CCCallFuncO::setObject(CCObject* pObj) {
    if (pObj != m_pObject) {
        CC_SAFE_RETAIN(pObj);
        CC_SAFE_RELEASE(m_pObject);
        m_pObject = pObj;
    }
}

// ---- CCTouchFlags ----

CCTouchFlags* CCTouchFlags::create(unsigned int flags) {
    CCTouchFlags* pRet = new CCTouchFlags();
    pRet->initWithFlags(flags);
    pRet->autorelease();
    return pRet;
}

bool CCTouchFlags::initWithFlags(unsigned int flags) {
    m_uFlags = flags;
    return true;
}

CCObject* CCTouchFlags::copyWithZone(CCZone* pZone) {
    CCTouchFlags* pCopy = ccactioninstant_detail::instantCopyTarget<CCTouchFlags>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->m_uFlags = m_uFlags;
    return pCopy;
}

void CCTouchFlags::update(float time) {
    CC_UNUSED_PARAM(time);
    // Replaces the node's flags with the stored value; the earlier flags are not saved.
    if (m_pTarget) m_pTarget->setTouchFlags(m_uFlags);
}

// Applies the same flags again, since no earlier value is kept to go back to.
CCFiniteTimeAction* CCTouchFlags::reverse() { return CCTouchFlags::create(m_uFlags); }

// ---- CCCallFuncX ----

CCCallFuncX::~CCCallFuncX() { delete m_pCall; }

// Takes ownership of the call, which the destructor deletes. It must come from new and must not be
// deleted or given to another action by the caller.
CCCallFuncX* CCCallFuncX::create(KDX::AsynchInvoke* call) {
    // A null call gives an action that does nothing, so a null-terminated
    // action list is not cut short.
    CCCallFuncX* pRet = new CCCallFuncX();
    pRet->m_pCall = call;
    pRet->autorelease();
    return pRet;
}

// Clears the flag so that an action started again makes its call again.
void CCCallFuncX::startWithTarget(CCNode* pTarget) {
    CCActionInstant::startWithTarget(pTarget);
    m_bInvoked = false;
}

void CCCallFuncX::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_bInvoked || !m_pCall) return;
    // Set before the call, so that an update reached from inside Invoke does not fire it a second
    // time.
    m_bInvoked = true;
    // The call may drop the last reference to this action (and so to itself).
    retain();
    m_pCall->Invoke();
    release();
}

// Cannot be copied: two actions holding the same call would both delete it. The reverse inherited
// from CCActionInstant copies, so it gives null as well.
CCObject* CCCallFuncX::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    return nullptr;
}

// ---- CCToggleVisibility ----

CCToggleVisibility* CCToggleVisibility::create() {
    CCToggleVisibility* pRet = new CCToggleVisibility();
    pRet->autorelease();
    return pRet;
}

void CCToggleVisibility::update(float time) {
    CC_UNUSED_PARAM(time);
    // Depends on the node's state at that moment, so running it twice brings back the first state.
    if (m_pTarget) m_pTarget->setVisible(!m_pTarget->isVisible());
}

CCObject* CCToggleVisibility::copyWithZone(CCZone* pZone) {
    CCToggleVisibility* pCopy = ccactioninstant_detail::instantCopyTarget<CCToggleVisibility>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

// ---- CCPlace ----

CCPlace* CCPlace::create(const CCPoint& pos) {
    CCPlace* pRet = new CCPlace();
    pRet->initWithPosition(pos);
    pRet->autorelease();
    return pRet;
}

// Stores the point by value, so the caller's object need not outlive this call.
bool CCPlace::initWithPosition(const CCPoint& pos) {
    m_tPosition = pos;
    return true;
}

void CCPlace::update(float time) {
    CC_UNUSED_PARAM(time);
    // Jumps to the position without remembering the old one.
    if (m_pTarget) m_pTarget->setPosition(m_tPosition);
}

CCObject* CCPlace::copyWithZone(CCZone* pZone) {
    CCPlace* pCopy = ccactioninstant_detail::instantCopyTarget<CCPlace>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithPosition(m_tPosition);
    return pCopy;
}

// ---- CCFlipX / CCFlipY ----

CCFlipX* CCFlipX::create(bool x) {
    CCFlipX* pRet = new CCFlipX();
    pRet->initWithFlipX(x);
    pRet->autorelease();
    return pRet;
}

bool CCFlipX::initWithFlipX(bool x) {
    m_bFlipX = x;
    return true;
}

void CCFlipX::update(float time) {
    CC_UNUSED_PARAM(time);
    // Flipping exists on sprites alone; a null target or another kind of node gives a null cast
    // and is left unchanged.
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget)) sprite->setFlipX(m_bFlipX);
}

// Sets the opposite flag instead of restoring the old state: after create(true) on a sprite that
// was already flipped, the reverse leaves it unflipped.
CCFiniteTimeAction* CCFlipX::reverse() { return CCFlipX::create(!m_bFlipX); }

CCObject* CCFlipX::copyWithZone(CCZone* pZone) {
    CCFlipX* pCopy = ccactioninstant_detail::instantCopyTarget<CCFlipX>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithFlipX(m_bFlipX);
    return pCopy;
}

CCFlipY* CCFlipY::create(bool y) {
    CCFlipY* pRet = new CCFlipY();
    pRet->initWithFlipY(y);
    pRet->autorelease();
    return pRet;
}

bool CCFlipY::initWithFlipY(bool y) {
    m_bFlipY = y;
    return true;
}

void CCFlipY::update(float time) {
    CC_UNUSED_PARAM(time);
    // As in CCFlipX, a target that is not a sprite is ignored.
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget)) sprite->setFlipY(m_bFlipY);
}

// Negates the stored flag, so reversing twice gives an action equal to the first.
CCFiniteTimeAction* CCFlipY::reverse() { return CCFlipY::create(!m_bFlipY); }

CCObject* CCFlipY::copyWithZone(CCZone* pZone) {
    CCFlipY* pCopy = ccactioninstant_detail::instantCopyTarget<CCFlipY>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    // The base copy knows nothing of the flag, so it is set here.
    pCopy->initWithFlipY(m_bFlipY);
    return pCopy;
}

}  // namespace cocos2d

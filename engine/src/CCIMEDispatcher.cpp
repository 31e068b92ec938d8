/*
 * Routes on-screen keyboard input to text-entry delegates through one shared dispatcher. A
 * delegate registers itself when constructed and unregisters when destroyed; in between it may ask
 * to attach, and at most one is attached at a time. Inserted text, deletions and content queries
 * go to the attached delegate only, while keyboard show and hide notices go to the whole list. An
 * attach or detach asks the delegate's can... method first, then changes m_pAttached, then calls
 * its did... method.
 */
#include "cocos2d/CCIMEDispatcher.h"

#include <algorithm>

namespace cocos2d {

// ---- delegate ----

CCIMEDelegate::CCIMEDelegate() {
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate() {
    CCIMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool CCIMEDelegate::attachWithIME() {
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME() {
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

// ---- dispatcher ----

CCIMEDispatcher::CCIMEDispatcher() : m_pAttached(nullptr) {}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher() {
    // Never destroyed: delegates may outlive static destruction order.
    static CCIMEDispatcher* s_dispatcher = new CCIMEDispatcher();
    return s_dispatcher;
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* pDelegate) {
    if (!pDelegate) return;
    // Duplicates are refused because removeDelegate erases a single entry: a second one would stay
    // behind as a dangling pointer, and would bring each keyboard notice twice until then.
    if (std::find(m_delegates.begin(), m_delegates.end(), pDelegate) != m_delegates.end()) return;
    m_delegates.push_back(pDelegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* pDelegate) {
    if (!pDelegate) return;
    auto it = std::find(m_delegates.begin(), m_delegates.end(), pDelegate);
    if (it == m_delegates.end()) return;
    // Cleared without asking or telling the delegate. The call comes from ~CCIMEDelegate, when the
    // derived part is already gone and its overrides can no longer run.
    if (m_pAttached == pDelegate) m_pAttached = nullptr;
    m_delegates.erase(it);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* pDelegate) {
    if (!pDelegate) return false;
    if (std::find(m_delegates.begin(), m_delegates.end(), pDelegate) == m_delegates.end()) return false;
    // Attaching the current delegate again succeeds without a second didAttachWithIME.
    if (m_pAttached == pDelegate) return true;
    if (m_pAttached) {
        // The attached one must agree to let the keyboard go.
        if (!m_pAttached->canDetachWithIME()) return false;
        CCIMEDelegate* old = m_pAttached;
        // Cleared before the callback, so code run from didDetachWithIME already finds nobody
        // attached.
        m_pAttached = nullptr;
        old->didDetachWithIME();
    }
    if (!pDelegate->canAttachWithIME()) return false;
    m_pAttached = pDelegate;
    pDelegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* pDelegate) {
    if (!pDelegate || m_pAttached != pDelegate) return false;
    if (!pDelegate->canDetachWithIME()) return false;
    m_pAttached = nullptr;
    pDelegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* pText, int nLen) {
    if (!m_pAttached || !pText || nLen <= 0) return;
    m_pAttached->insertText(pText, nLen);
}

void CCIMEDispatcher::dispatchDeleteBackward() {
    if (m_pAttached) m_pAttached->deleteBackward();
}

const char* CCIMEDispatcher::getContentText() {
    const char* text = m_pAttached ? m_pAttached->getContentText() : nullptr;
    // Callers get an empty string instead of null, both when nobody is attached and when the
    // delegate has no text.
    return text ? text : "";
}

// A delegate may detach or go away while being told; walk a copy.
void CCIMEDispatcher::tellDelegates(void (CCIMEDelegate::*notify)(CCIMEKeyboardNotificationInfo&),
                                    CCIMEKeyboardNotificationInfo& info) {
    std::vector<CCIMEDelegate*> list = m_delegates;
    // Each pointer is looked up in the live list before use. If A's callback destroys B, the copy
    // still holds B's pointer but the lookup fails and B is skipped. Delegates added during the
    // walk are not in the copy and miss this notice.
    for (CCIMEDelegate* d : list)
        if (std::find(m_delegates.begin(), m_delegates.end(), d) != m_delegates.end()) (d->*notify)(info);
}

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    tellDelegates(&CCIMEDelegate::keyboardWillShow, info);
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
    tellDelegates(&CCIMEDelegate::keyboardDidShow, info);
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    tellDelegates(&CCIMEDelegate::keyboardWillHide, info);
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
    tellDelegates(&CCIMEDelegate::keyboardDidHide, info);
}

}  // namespace cocos2d

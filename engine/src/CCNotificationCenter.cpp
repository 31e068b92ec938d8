/*
 * Delivers named messages to registered observers through one shared centre. addObserver stores a
 * target, a method, a name and an optional sender filter; postNotification copies the matching
 * observers and then calls them. Removing an observer marks it as well as unlisting it, so a post
 * already under way skips it.
 */
#include "cocos2d/CCNotificationCenter.h"

#include <cstring>

#include "cocos2d/CCCommon.h"

namespace cocos2d {

// The name is copied, but target and object are stored without a retain. A target must therefore
// remove its observers before it is destroyed.
CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* obj)
    : m_target(target), m_selector(selector), m_name(name ? name : ""), m_object(obj), m_bRemoved(false) {}

CCNotificationObserver::~CCNotificationObserver() {}

void CCNotificationObserver::performSelector(CCObject* obj) {
    if (m_bRemoved || !m_target || !m_selector) return;
    (m_target->*m_selector)(obj);
}

namespace ccnotificationcenter_detail {
CCNotificationCenter* g_sharedNotificationCenter = nullptr;
}

CCNotificationCenter::CCNotificationCenter() {}

CCNotificationCenter::~CCNotificationCenter() {
    std::vector<CCNotificationObserver*> old;
    // The list is emptied first, so nothing can find a half-released observer in it. The mark
    // stops any that a running post still holds.
    old.swap(m_observers);
    for (CCNotificationObserver* o : old) {
        o->m_bRemoved = true;
        o->release();
    }
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
    if (!ccnotificationcenter_detail::g_sharedNotificationCenter)
        ccnotificationcenter_detail::g_sharedNotificationCenter = new CCNotificationCenter();
    return ccnotificationcenter_detail::g_sharedNotificationCenter;
}

void CCNotificationCenter::purgeNotificationCenter() {
    CCNotificationCenter* c = ccnotificationcenter_detail::g_sharedNotificationCenter;
    // The shared pointer is cleared before the release, so a later call to
    // sharedNotificationCenter creates a new centre.
    ccnotificationcenter_detail::g_sharedNotificationCenter = nullptr;
    CC_SAFE_RELEASE(c);
}

bool CCNotificationCenter::observerExisted(CCObject* target, const char* name) const {
    for (const CCNotificationObserver* o : m_observers) {
        if (o->m_target == target && o->m_name == name) return true;
    }
    return false;
}

void CCNotificationCenter::detach(size_t index) {
    CCNotificationObserver* o = m_observers[index];
    m_observers.erase(m_observers.begin() + static_cast<long>(index));
    o->m_bRemoved = true;
    o->release();
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj) {
    if (!target || !selector || !name) {
        CCLog("CCNotificationCenter::addObserver: null target, selector or name");
        return;
    }
    // A target can have one observer per name. A second call with another selector or object is
    // ignored and the first stays.
    if (observerExisted(target, name)) return;
    m_observers.push_back(new CCNotificationObserver(target, selector, name, obj));
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    if (!name) return;
    for (size_t i = 0; i < m_observers.size(); ++i) {
        if (m_observers[i]->m_target == target && m_observers[i]->m_name == name) {
            detach(i);
            // One match is enough, since addObserver allows no duplicates.
            return;
        }
    }
}

int CCNotificationCenter::removeAllObservers(CCObject* target) {
    int removed = 0;
    // Goes backwards because detach erases the entry, which shifts only those already checked.
    for (size_t i = m_observers.size(); i-- > 0;) {
        if (m_observers[i]->m_target == target) {
            detach(i);
            ++removed;
        }
    }
    return removed;
}

void CCNotificationCenter::postNotification(const char* name) { postNotification(name, nullptr); }

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (!name) return;
    // A retained snapshot: callbacks may change the list, or purge the centre.
    std::vector<CCNotificationObserver*> snapshot;
    for (CCNotificationObserver* o : m_observers) {
        if (o->m_name != name) continue;
        // An observer registered with an object hears only posts carrying that object; one
        // registered with null hears every post of that name. A post without an object reaches
        // only the latter.
        if (o->m_object && o->m_object != object) continue;
        o->retain();
        snapshot.push_back(o);
    }
    for (CCNotificationObserver* o : snapshot) o->performSelector(object);
    for (CCNotificationObserver* o : snapshot) o->release();
}

}  // namespace cocos2d

#pragma once
// Named notifications delivered to the selectors of observing objects.

#include <string>
#include <vector>

#include "cocos2d/CCObject.h"

namespace cocos2d {

// One registration. The target and the sender filter are not retained: an
// object removes its registrations before it goes away.
class CCNotificationObserver : public CCObject {
public:
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    ~CCNotificationObserver() override;

    // Calls the target's selector with obj, unless the registration was removed.
    void performSelector(CCObject* obj);

    CCObject* getTarget() const { return m_target; }
    SEL_CallFuncO getSelector() const { return m_selector; }
    const char* getName() const { return m_name.c_str(); }
    CCObject* getObject() const { return m_object; }
    bool isRemoved() const { return m_bRemoved; }

private:
    friend class CCNotificationCenter;

    CCObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject* m_object;
    bool m_bRemoved;
};

class CCNotificationCenter : public CCObject {
public:
    CCNotificationCenter();
    ~CCNotificationCenter() override;

    static CCNotificationCenter* sharedNotificationCenter();
    static void purgeNotificationCenter();

    // obj, when not null, is the only sender whose posts reach the observer.
    // A second registration of the same target and name is ignored.
    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* obj);
    void removeObserver(CCObject* target, const char* name);
    // Returns the number of registrations removed.
    int removeAllObservers(CCObject* target);

    // Observers may add or remove registrations (their own or others') while
    // a post runs: the post walks the registrations present when it began and
    // skips those removed since.
    void postNotification(const char* name);
    void postNotification(const char* name, CCObject* object);

    unsigned int observerCount() const { return static_cast<unsigned int>(m_observers.size()); }

private:
    bool observerExisted(CCObject* target, const char* name) const;
    void detach(size_t index);

    std::vector<CCNotificationObserver*> m_observers;
};

}  // namespace cocos2d

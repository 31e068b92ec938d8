/*
 * Holds a set of distinct object pointers and one reference on each member, taken when the pointer
 * goes in and given back when it leaves or the set is destroyed.
 */
#include "cocos2d/CCSet.h"

namespace cocos2d {

CCSet::CCSet() {}

CCSet::CCSet(const CCSet& rSetObject) : CCObject(), m_set(rSetObject.m_set) {
    for (CCObject* o : m_set) o->retain();
}

CCSet::~CCSet() { removeAllObjects(); }

CCSet* CCSet::create() {
    CCSet* s = new CCSet();
    s->autorelease();
    return s;
}

// The caller owns the returned set; unlike the one from create(), it is not autoreleased.
CCSet* CCSet::copy() { return new CCSet(*this); }

CCSet* CCSet::mutableCopy() { return copy(); }

CCObject* CCSet::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    return copy();
}

void CCSet::addObject(CCObject* pObject) {
    if (!pObject) return;
    // Inserting a duplicate reports false, so a member is retained just once.
    if (m_set.insert(pObject).second) pObject->retain();
}

void CCSet::removeObject(CCObject* pObject) {
    if (!pObject) return;
    if (m_set.erase(pObject) > 0) pObject->release();
}

void CCSet::removeAllObjects() {
    // Emptied first: a released object's destructor may look at the set.
    std::set<CCObject*> old;
    old.swap(m_set);
    for (CCObject* o : old) o->release();
}

bool CCSet::containsObject(CCObject* pObject) const { return m_set.count(pObject) > 0; }

CCObject* CCSet::anyObject() const { return m_set.empty() ? nullptr : *m_set.begin(); }

}  // namespace cocos2d

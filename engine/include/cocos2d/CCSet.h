#pragma once
// An unordered set of retained objects (the touches of one event, for one).

#include <set>

#include "cocos2d/CCObject.h"

namespace cocos2d {

typedef std::set<CCObject*>::iterator CCSetIterator;

class CCSet : public CCObject {
public:
    CCSet();
    // Holds (and retains) the same objects.
    CCSet(const CCSet& rSetObject);
    ~CCSet() override;

    // Autoreleased.
    static CCSet* create();

    // A new set with the same objects; the caller owns its reference.
    CCSet* copy();
    CCSet* mutableCopy();
    CCObject* copyWithZone(CCZone* pZone) override;

    int count() const { return static_cast<int>(m_set.size()); }
    // Retains the object once; adding it again changes nothing.
    void addObject(CCObject* pObject);
    // Releases the object when it was in the set.
    void removeObject(CCObject* pObject);
    void removeAllObjects();
    bool containsObject(CCObject* pObject) const;

    // Removing objects while iterating invalidates the iterators.
    CCSetIterator begin() { return m_set.begin(); }
    CCSetIterator end() { return m_set.end(); }
    // Null when empty.
    CCObject* anyObject() const;

private:
    CCSet& operator=(const CCSet&) = delete;

    std::set<CCObject*> m_set;
};

}  // namespace cocos2d

#pragma once
// An ordered array of retained objects.

#include <vector>

#include "cocos2d/CCObject.h"

// Visits every object; the count is read again after each step, so removing
// the current object skips the next one, as with the API's array.
#define CCARRAY_FOREACH(__array__, __object__)                                                          \
    if ((__array__) && (__array__)->count() > 0)                                                        \
        for (unsigned int __idx_##__object__ = 0;                                                       \
             __idx_##__object__ < (__array__)->count() &&                                               \
             (((__object__) = (__array__)->objectAtIndex(__idx_##__object__)) != NULL);                 \
             ++__idx_##__object__)

#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                                                  \
    if ((__array__) && (__array__)->count() > 0)                                                        \
        for (unsigned int __idx_##__object__ = (__array__)->count();                                    \
             __idx_##__object__ > 0 && __idx_##__object__ <= (__array__)->count() &&                    \
             (((__object__) = (__array__)->objectAtIndex(__idx_##__object__ - 1)) != NULL);             \
             --__idx_##__object__)

namespace cocos2d {

class CCArray : public CCObject {
public:
    ~CCArray() override;

    static CCArray* create();
    static CCArray* createWithObject(CCObject* pObject);
    static CCArray* createWithArray(CCArray* otherArray);
    static CCArray* createWithCapacity(unsigned int capacity);

    bool init();
    bool initWithObject(CCObject* pObject);
    bool initWithArray(CCArray* otherArray);
    bool initWithCapacity(unsigned int capacity);

    unsigned int count() const { return static_cast<unsigned int>(m_items.size()); }
    unsigned int capacity() const { return static_cast<unsigned int>(m_items.capacity()); }
    // Index of the object, or UINT_MAX.
    unsigned int indexOfObject(CCObject* object) const;
    // Null when the index is out of range.
    CCObject* objectAtIndex(unsigned int index) const;
    CCObject* lastObject() const;
    CCObject* randomObject() const;
    bool containsObject(CCObject* object) const;
    bool isEqualToArray(CCArray* pOtherArray);

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* otherArray);
    void insertObject(CCObject* object, unsigned int index);
    void removeLastObject(bool bReleaseObj = true);
    // Removes the first occurrence.
    void removeObject(CCObject* object, bool bReleaseObj = true);
    void removeObjectAtIndex(unsigned int index, bool bReleaseObj = true);
    void removeObjectsInArray(CCArray* otherArray);
    void removeAllObjects();
    // Removes by moving the last object into the gap (order not kept).
    void fastRemoveObject(CCObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);
    void exchangeObject(CCObject* object1, CCObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    CCObject* copyWithZone(CCZone* pZone) override;

    // Direct access for sorting by the node tree.
    std::vector<CCObject*>& items() { return m_items; }
    const std::vector<CCObject*>& items() const { return m_items; }

protected:
    std::vector<CCObject*> m_items;
};

}  // namespace cocos2d

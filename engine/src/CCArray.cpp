/*
 * An ordered list of reference-counted objects kept in a std::vector. Each entry holds one
 * reference, taken when it is added and dropped when it is removed, unless the caller passes false
 * for bReleaseObj and so takes that reference over. Adding, inserting and replacing ignore null,
 * which lets the other methods use entries without a check. Removal takes the entry out of the
 * vector before releasing it, because the release may run a destructor that looks at this array.
 */
#include "cocos2d/CCArray.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace cocos2d {

CCArray::~CCArray() { removeAllObjects(); }

CCArray* CCArray::create() {
    CCArray* a = new CCArray();
    // The caller gets no reference of its own and must retain the array to keep it beyond the
    // current autorelease pool.
    a->autorelease();
    return a;
}

CCArray* CCArray::createWithObject(CCObject* pObject) {
    CCArray* a = create();
    a->initWithObject(pObject);
    return a;
}

CCArray* CCArray::createWithArray(CCArray* otherArray) {
    CCArray* a = create();
    a->initWithArray(otherArray);
    return a;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
    CCArray* a = create();
    a->initWithCapacity(capacity);
    return a;
}

bool CCArray::init() { return initWithCapacity(1); }

bool CCArray::initWithObject(CCObject* pObject) {
    removeAllObjects();
    addObject(pObject);
    return true;
}

bool CCArray::initWithArray(CCArray* otherArray) {
    removeAllObjects();
    addObjectsFromArray(otherArray);
    return true;
}

bool CCArray::initWithCapacity(unsigned int capacity) {
    removeAllObjects();
    m_items.reserve(capacity);
    return true;
}

// Compares pointers, not contents, and finds the first of several equal entries. UINT_MAX stands
// for "not found", and the methods that search by object test for it.
unsigned int CCArray::indexOfObject(CCObject* object) const {
    auto it = std::find(m_items.begin(), m_items.end(), object);
    return it == m_items.end() ? UINT_MAX : static_cast<unsigned int>(it - m_items.begin());
}

CCObject* CCArray::objectAtIndex(unsigned int index) const { return index < m_items.size() ? m_items[index] : nullptr; }

CCObject* CCArray::lastObject() const { return m_items.empty() ? nullptr : m_items.back(); }

CCObject* CCArray::randomObject() const {
    if (m_items.empty()) return nullptr;
    return m_items[static_cast<size_t>(std::rand()) % m_items.size()];
}

bool CCArray::containsObject(CCObject* object) const { return indexOfObject(object) != UINT_MAX; }

// Order matters: entries are compared pairwise with isEqual(), so the same objects in another
// order are not equal.
bool CCArray::isEqualToArray(CCArray* other) {
    if (!other || other->count() != count()) return false;
    for (unsigned int i = 0; i < count(); ++i)
        if (!m_items[i]->isEqual(other->m_items[i])) return false;
    return true;
}

void CCArray::addObject(CCObject* object) {
    if (!object) return;
    object->retain();
    m_items.push_back(object);
}

void CCArray::addObjectsFromArray(CCArray* otherArray) {
    if (!otherArray || otherArray == this) {
        if (otherArray == this) {
            // Appending to the vector while walking it would invalidate the iterators, so an array
            // added to itself goes through a copy: [A, B] becomes [A, B, A, B].
            std::vector<CCObject*> copy = m_items;
            for (CCObject* o : copy) addObject(o);
        }
        return;
    }
    for (CCObject* o : otherArray->m_items) addObject(o);
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    if (!object) return;
    // An index past the end appends: 9 in an array of 3 becomes 3.
    if (index > m_items.size()) index = static_cast<unsigned int>(m_items.size());
    object->retain();
    m_items.insert(m_items.begin() + index, object);
}

void CCArray::removeLastObject(bool bReleaseObj) {
    if (m_items.empty()) return;
    CCObject* o = m_items.back();
    m_items.pop_back();
    if (bReleaseObj) o->release();
}

void CCArray::removeObject(CCObject* object, bool bReleaseObj) {
    unsigned int i = indexOfObject(object);
    if (i != UINT_MAX) removeObjectAtIndex(i, bReleaseObj);
}

void CCArray::removeObjectAtIndex(unsigned int index, bool bReleaseObj) {
    if (index >= m_items.size()) return;
    CCObject* o = m_items[index];
    m_items.erase(m_items.begin() + index);
    if (bReleaseObj) o->release();
}

void CCArray::removeObjectsInArray(CCArray* otherArray) {
    if (!otherArray) return;
    // A copy, because the other array may be this one, and removing would then change the list
    // being walked. Each entry removes one occurrence: [A] taken from [A, B, A] leaves [B, A].
    std::vector<CCObject*> others = otherArray->m_items;
    for (CCObject* o : others) removeObject(o);
}

void CCArray::removeAllObjects() {
    // Releasing may run destructors that look at this array: empty it first.
    std::vector<CCObject*> old;
    old.swap(m_items);
    for (CCObject* o : old) o->release();
}

void CCArray::fastRemoveObjectAtIndex(unsigned int index) {
    if (index >= m_items.size()) return;
    CCObject* o = m_items[index];
    // Fills the gap with the last entry instead of shifting the rest, which is quick but changes
    // the order: removing index 0 of [A, B, C] leaves [C, B].
    m_items[index] = m_items.back();
    m_items.pop_back();
    o->release();
}

void CCArray::fastRemoveObject(CCObject* object) {
    unsigned int i = indexOfObject(object);
    if (i != UINT_MAX) fastRemoveObjectAtIndex(i);
}

void CCArray::exchangeObject(CCObject* object1, CCObject* object2) {
    unsigned int i1 = indexOfObject(object1), i2 = indexOfObject(object2);
    // If either object is absent, nothing moves.
    if (i1 != UINT_MAX && i2 != UINT_MAX) exchangeObjectAtIndex(i1, i2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
    if (index1 >= m_items.size() || index2 >= m_items.size()) return;
    std::swap(m_items[index1], m_items[index2]);
}

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* pObject, bool bReleaseObject) {
    if (index >= m_items.size() || !pObject) return;
    // Retained before the old entry is released, so that replacing an object with itself cannot
    // destroy it.
    pObject->retain();
    CCObject* old = m_items[index];
    m_items[index] = pObject;
    if (bReleaseObject) old->release();
}

void CCArray::reverseObjects() { std::reverse(m_items.begin(), m_items.end()); }

void CCArray::reduceMemoryFootprint() { m_items.shrink_to_fit(); }

// Copies the elements too, not just the list. The new array is not autoreleased: the caller owns
// it.
CCObject* CCArray::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCArray* a = new CCArray();
    a->initWithCapacity(count() > 0 ? count() : 1);
    // Elements are copied where they can be, as the API does.
    for (CCObject* o : m_items) {
        CCObject* c = o->copy();
        a->addObject(c);
        // addObject() took its own reference, so the one that came with the copy is dropped.
        c->release();
    }
    return a;
}

}  // namespace cocos2d

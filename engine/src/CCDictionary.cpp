/*
 * Maps string or integer keys to retained objects and remembers the order in which they were
 * added. The elements form a doubly linked list for walking, while one index per key kind points
 * to the same elements for lookup, so each insertion or removal has to update both. The first
 * setObject() settles the key kind; until removeAllObjects() resets it, calls with the other kind
 * find and change nothing. Objects are released only once their element is out of both structures.
 */
#include "cocos2d/CCDictionary.h"

#include <cstdlib>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCInteger.h"

namespace cocos2d {

CCDictionary::CCDictionary()
    : m_pElements(nullptr), m_eDictType(kCCDictUnknown), m_pLast(nullptr), m_uCount(0) {}

CCDictionary::~CCDictionary() { removeAllObjects(); }

CCDictionary* CCDictionary::create() {
    CCDictionary* d = new CCDictionary();
    d->autorelease();
    return d;
}

CCDictionary* CCDictionary::createWithDictionary(CCDictionary* srcDict) {
    if (!srcDict) return create();
    // The objects are copied as well, so the two dictionaries do not share their contents.
    CCObject* copy = srcDict->copyWithZone(nullptr);
    copy->autorelease();
    return static_cast<CCDictionary*>(copy);
}

// An undecided dictionary takes the kind of the first key. Removing the last element by its key
// does not undo this: a dictionary that once held string keys goes on refusing integer keys, with
// a log line.
bool CCDictionary::acceptKind(CCDictType kind, const char* what) {
    if (m_eDictType == kCCDictUnknown) m_eDictType = kind;
    if (m_eDictType == kind) return true;
    CCLog("CCDictionary::%s: the dictionary holds %s keys", what, m_eDictType == kCCDictStr ? "string" : "integer");
    return false;
}

// Touches only the list and the count. The caller must already have retained the object and
// entered the element in the index.
void CCDictionary::append(CCDictElement* element) {
    element->m_pPrev = m_pLast;
    element->m_pNext = nullptr;
    if (m_pLast) {
        m_pLast->m_pNext = element;
    } else {
        m_pElements = element;
    }
    m_pLast = element;
    ++m_uCount;
}

void CCDictionary::unlinkAndRelease(CCDictElement* element) {
    // Without a previous element this one was the head, and without a next one it was the tail;
    // m_pElements or m_pLast then has to move along.
    if (element->m_pPrev) {
        element->m_pPrev->m_pNext = element->m_pNext;
    } else {
        m_pElements = element->m_pNext;
    }
    if (element->m_pNext) {
        element->m_pNext->m_pPrev = element->m_pPrev;
    } else {
        m_pLast = element->m_pPrev;
    }
    --m_uCount;
    if (m_eDictType == kCCDictStr) {
        // Must come before the delete below, since the key is read from the element itself.
        m_strIndex.erase(element->m_strKey);
    } else {
        m_intIndex.erase(element->m_iKey);
    }
    // Released last: the object's destructor may look at this dictionary.
    CCObject* object = element->m_pObject;
    delete element;
    object->release();
}

CCArray* CCDictionary::allKeys() {
    CCArray* keys = CCArray::createWithCapacity(m_uCount > 0 ? m_uCount : 1);
    for (CCDictElement* e = m_pElements; e; e = e->m_pNext) {
        if (m_eDictType == kCCDictStr) {
            keys->addObject(CCString::create(e->m_strKey));
        } else {
            keys->addObject(CCInteger::create(static_cast<int>(e->m_iKey)));
        }
    }
    return keys;
}

CCArray* CCDictionary::allKeysForObject(CCObject* object) {
    CCArray* keys = CCArray::create();
    for (CCDictElement* e = m_pElements; e; e = e->m_pNext) {
        // Compares pointers, not contents. An object stored under several keys yields all of them,
        // in list order.
        if (e->m_pObject != object) continue;
        if (m_eDictType == kCCDictStr) {
            keys->addObject(CCString::create(e->m_strKey));
        } else {
            keys->addObject(CCInteger::create(static_cast<int>(e->m_iKey)));
        }
    }
    return keys;
}

CCObject* CCDictionary::objectForKey(const std::string& key) {
    // The wrong key kind looks just like a missing key to the caller: null in both cases.
    if (m_eDictType != kCCDictStr) return nullptr;
    auto it = m_strIndex.find(key);
    return it == m_strIndex.end() ? nullptr : it->second->m_pObject;
}

CCObject* CCDictionary::objectForKey(intptr_t key) {
    if (m_eDictType != kCCDictInt) return nullptr;
    auto it = m_intIndex.find(key);
    return it == m_intIndex.end() ? nullptr : it->second->m_pObject;
}

const CCString* CCDictionary::valueForKey(const std::string& key) {
    CCString* s = dynamic_cast<CCString*>(objectForKey(key));
    // A missing key and a value that is not a string both give an empty string, so callers need no
    // null check but cannot tell these cases from a stored empty text.
    return s ? s : CCString::create("");
}

const CCString* CCDictionary::valueForKey(intptr_t key) {
    CCString* s = dynamic_cast<CCString*>(objectForKey(key));
    return s ? s : CCString::create("");
}

void CCDictionary::setObject(CCObject* pObject, const std::string& key) {
    if (!pObject) {
        CCLog("CCDictionary::setObject: null object for key %s", key.c_str());
        return;
    }
    if (!acceptKind(kCCDictStr, "setObject")) return;
    auto it = m_strIndex.find(key);
    if (it != m_strIndex.end()) {
        // Storing the same object again changes nothing, and the element keeps its place in the
        // order.
        if (it->second->m_pObject == pObject) return;
        // Releasing the old object may drop the last other reference to the new one, so it is held
        // until it has been stored.
        pObject->retain();
        unlinkAndRelease(it->second);
        // The key is gone from the index now, so this second call takes the path for new keys and
        // appends. A replaced key therefore moves to the end: setting a again in a, b, c gives b,
        // c, a.
        setObject(pObject, key);
        pObject->release();
        return;
    }
    // This reference belongs to the element; unlinkAndRelease() or removeAllObjects() drops it.
    pObject->retain();
    CCDictElement* e = new CCDictElement(key, pObject);
    m_strIndex.emplace(key, e);
    append(e);
}

void CCDictionary::setObject(CCObject* pObject, intptr_t key) {
    if (!pObject) {
        CCLog("CCDictionary::setObject: null object for key %ld", static_cast<long>(key));
        return;
    }
    if (!acceptKind(kCCDictInt, "setObject")) return;
    auto it = m_intIndex.find(key);
    if (it != m_intIndex.end()) {
        if (it->second->m_pObject == pObject) return;
        // Same steps as for string keys: hold the new object, unlink the old element, then add at
        // the end.
        pObject->retain();
        unlinkAndRelease(it->second);
        setObject(pObject, key);
        pObject->release();
        return;
    }
    pObject->retain();
    CCDictElement* e = new CCDictElement(key, pObject);
    m_intIndex.emplace(key, e);
    append(e);
}

void CCDictionary::removeObjectForKey(const std::string& key) {
    if (m_eDictType != kCCDictStr) return;
    auto it = m_strIndex.find(key);
    if (it != m_strIndex.end()) unlinkAndRelease(it->second);
}

void CCDictionary::removeObjectForKey(intptr_t key) {
    if (m_eDictType != kCCDictInt) return;
    auto it = m_intIndex.find(key);
    if (it != m_intIndex.end()) unlinkAndRelease(it->second);
}

void CCDictionary::removeObjectsForKeys(CCArray* pKeyArray) {
    if (!pKeyArray) return;
    // The array may be one of ours (allKeys): read the keys first.
    std::vector<std::string> keys;
    for (CCObject* o : pKeyArray->items()) {
        if (CCString* s = dynamic_cast<CCString*>(o)) keys.push_back(s->m_sString);
    }
    for (const std::string& k : keys) removeObjectForKey(k);
}

void CCDictionary::removeObjectForElememt(CCDictElement* pElement) {
    if (!pElement) return;
    // Only an element of this dictionary.
    if (m_eDictType == kCCDictStr) {
        auto it = m_strIndex.find(pElement->m_strKey);
        // A matching key is not enough, as another dictionary may have an element with the same
        // key; the index must point to this very element.
        if (it != m_strIndex.end() && it->second == pElement) unlinkAndRelease(pElement);
    } else if (m_eDictType == kCCDictInt) {
        auto it = m_intIndex.find(pElement->m_iKey);
        if (it != m_intIndex.end() && it->second == pElement) unlinkAndRelease(pElement);
    }
}

void CCDictionary::removeAllObjects() {
    // Detach everything first: releasing may run code that looks at us.
    CCDictElement* e = m_pElements;
    m_pElements = nullptr;
    m_pLast = nullptr;
    m_uCount = 0;
    m_strIndex.clear();
    m_intIndex.clear();
    // An emptied dictionary may take either key kind again.
    m_eDictType = kCCDictUnknown;
    while (e) {
        // Read before the delete, because the element is gone afterwards. The walk needs only
        // local pointers, so objects added by a destructor during the loop are not touched.
        CCDictElement* next = e->m_pNext;
        CCObject* object = e->m_pObject;
        delete e;
        object->release();
        e = next;
    }
}

CCObject* CCDictionary::randomObject() {
    if (m_uCount == 0) return nullptr;
    // Gives a number of steps from 0 to m_uCount - 1: with 5 elements at most 4 steps, which ends
    // on the last one. The walk grows with the size of the dictionary.
    unsigned int n = static_cast<unsigned int>(std::rand()) % m_uCount;
    CCDictElement* e = m_pElements;
    while (n-- > 0) e = e->m_pNext;
    return e->m_pObject;
}

CCObject* CCDictionary::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCDictionary* d = new CCDictionary();
    for (CCDictElement* e = m_pElements; e; e = e->m_pNext) {
        CCObject* c = e->m_pObject->copy();
        // Objects that yield no copy are left out, so the result may hold fewer elements than the
        // source.
        if (!c) continue;
        if (m_eDictType == kCCDictStr) {
            d->setObject(c, e->m_strKey);
        } else {
            d->setObject(c, e->m_iKey);
        }
        // The new dictionary retained the copy in setObject(), so the reference from copy() is
        // given up.
        c->release();
    }
    return d;
}

}  // namespace cocos2d

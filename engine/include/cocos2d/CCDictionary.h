#pragma once
// A dictionary of retained objects under string keys or integer keys (one
// kind per dictionary), visited in insertion order.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCString.h"

namespace cocos2d {

class CCDictionary;

class CCDictElement {
public:
    // "" in an integer-keyed dictionary.
    const char* getStrKey() const { return m_strKey.c_str(); }
    // 0 in a string-keyed dictionary.
    intptr_t getIntKey() const { return m_iKey; }
    CCObject* getObject() const { return m_pObject; }
    CCDictElement* nextElement() const { return m_pNext; }

private:
    CCDictElement(const std::string& key, CCObject* object)
        : m_strKey(key), m_iKey(0), m_pObject(object), m_pPrev(nullptr), m_pNext(nullptr) {}
    CCDictElement(intptr_t key, CCObject* object)
        : m_iKey(key), m_pObject(object), m_pPrev(nullptr), m_pNext(nullptr) {}
    CCDictElement(const CCDictElement&) = delete;
    CCDictElement& operator=(const CCDictElement&) = delete;

    std::string m_strKey;
    intptr_t m_iKey;
    CCObject* m_pObject;
    CCDictElement* m_pPrev;
    CCDictElement* m_pNext;

    friend class CCDictionary;
};

// Visits every element in insertion order. The body may remove the element
// it is visiting, but no other element.
#define CCDICT_FOREACH(__dict__, __el__)                                                               \
    for (::cocos2d::CCDictElement* __next_##__el__ =                                                  \
             ((__el__) = ((__dict__) ? (__dict__)->m_pElements : NULL)) != NULL ? (__el__)->nextElement() \
                                                                                : NULL;               \
         (__el__) != NULL;                                                                              \
         (__el__) = __next_##__el__, __next_##__el__ = (__el__) ? (__el__)->nextElement() : NULL)

class CCDictionary : public CCObject {
public:
    enum CCDictType { kCCDictUnknown = 0, kCCDictStr, kCCDictInt };

    CCDictionary();
    ~CCDictionary() override;

    // Autoreleased.
    static CCDictionary* create();
    // An autoreleased copy (objects copied); an empty dictionary for null.
    static CCDictionary* createWithDictionary(CCDictionary* srcDict);

    unsigned int count() const { return m_uCount; }
    // Autoreleased array of CCString keys (or CCInteger keys), in order;
    // empty when there are none.
    CCArray* allKeys();
    // The keys under which this very object is stored.
    CCArray* allKeysForObject(CCObject* object);

    // Null when missing or when the key is of the other kind.
    CCObject* objectForKey(const std::string& key);
    CCObject* objectForKey(intptr_t key);
    // The stored string, or an empty (autoreleased) string when the key is
    // missing or holds something else.
    const CCString* valueForKey(const std::string& key);
    const CCString* valueForKey(intptr_t key);

    // Retains the object; an existing key is replaced and moves to the end.
    // A null object, or a key of the kind the dictionary does not hold, is
    // refused with a log line.
    void setObject(CCObject* pObject, const std::string& key);
    void setObject(CCObject* pObject, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    // Keys given as CCString objects.
    void removeObjectsForKeys(CCArray* pKeyArray);
    void removeObjectForElememt(CCDictElement* pElement);
    // Also forgets the kind of key.
    void removeAllObjects();

    // Null when empty.
    CCObject* randomObject();

    CCObject* copyWithZone(CCZone* pZone) override;

    // First element in insertion order (for CCDICT_FOREACH).
    CCDictElement* m_pElements;
    CCDictType m_eDictType;

private:
    CCDictionary(const CCDictionary&) = delete;
    CCDictionary& operator=(const CCDictionary&) = delete;

    bool acceptKind(CCDictType kind, const char* what);
    void append(CCDictElement* element);
    void unlinkAndRelease(CCDictElement* element);

    CCDictElement* m_pLast;
    unsigned int m_uCount;
    std::unordered_map<std::string, CCDictElement*> m_strIndex;
    std::unordered_map<intptr_t, CCDictElement*> m_intIndex;
};

}  // namespace cocos2d

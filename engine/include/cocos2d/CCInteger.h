#pragma once
// An integer that containers can hold (the keys of an integer-keyed dictionary).

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCInteger : public CCObject {
public:
    explicit CCInteger(int v) : m_nValue(v) {}
    int getValue() const { return m_nValue; }

    // Autoreleased.
    static CCInteger* create(int v) {
        CCInteger* p = new CCInteger(v);
        p->autorelease();
        return p;
    }

    CCObject* copyWithZone(CCZone* pZone) override {
        CC_UNUSED_PARAM(pZone);
        return new CCInteger(m_nValue);
    }

    bool isEqual(const CCObject* pObject) override {
        const CCInteger* other = dynamic_cast<const CCInteger*>(pObject);
        return other && other->m_nValue == m_nValue;
    }

private:
    int m_nValue;
};

}  // namespace cocos2d

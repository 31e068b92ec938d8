/*
 * A reference-counted byte buffer that owns its heap block and can hand it over. The create()
 * functions return null when the length is above the limit or memory runs out, and the object they
 * return is not autoreleased, so the caller must release it.
 */
#include "cocos2d/CCByteArray.h"

#include <cstring>
#include <new>

namespace cocos2d {

CCByteArray::CCByteArray() : m_pData(nullptr), m_uLength(0), m_uCapacity(0) {}

CCByteArray::~CCByteArray() { delete[] m_pData; }

bool CCByteArray::initWithLength(uint32_t length) {
    if (length > kMaxLength) return false;
    const uint32_t capacity = capacityForLength(length);
    unsigned char* p = new (std::nothrow) unsigned char[capacity];
    if (!p) return false;
    // The old block goes only after the new one has been allocated, so a failed call leaves the
    // object as it was.
    delete[] m_pData;
    m_pData = p;
    m_uLength = length;
    m_uCapacity = capacity;
    return true;
}

CCByteArray* CCByteArray::create(uint32_t length) {
    if (length > kMaxLength) return nullptr;
    CCByteArray* a = new (std::nothrow) CCByteArray();
    if (!a) return nullptr;
    if (!a->initWithLength(length)) {
        a->release();
        return nullptr;
    }
    return a;
}

CCByteArray* CCByteArray::create(const void* data, uint32_t length) {
    CCByteArray* a = create(length);
    if (a && data && length > 0) std::memcpy(a->m_pData, data, length);
    return a;
}

CCObject* CCByteArray::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    return create(m_pData, m_uLength);
}

// The caller becomes the owner of the block and must free it with delete[]; the object stays
// usable but empty.
unsigned char* CCByteArray::detach() {
    unsigned char* p = m_pData;
    m_pData = nullptr;
    m_uLength = 0;
    m_uCapacity = 0;
    return p;
}

bool CCByteArray::setLength(uint32_t length) {
    // The length can only shrink here; growing takes initWithLength(), which does not keep the
    // contents.
    if (length > m_uLength) return false;
    m_uLength = length;
    if (m_pData) m_pData[length] = 0;
    return true;
}

}  // namespace cocos2d

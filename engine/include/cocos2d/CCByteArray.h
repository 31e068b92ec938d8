#pragma once
// A reference-counted byte buffer: whole files and image data travel in one.
// The buffer always holds at least one byte beyond the length, so a reader may
// put a terminating zero there.

#include <cstdint>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCByteArray : public CCObject {
public:
    // Largest length whose buffer size still fits in 32 bits.
    static const uint32_t kMaxLength = 0xFFFFFFF7u;

    // The caller owns the one reference of the new array (it is never
    // autoreleased: worker threads create arrays too). Null when the length
    // is above kMaxLength or the memory is not there. Contents are not set.
    static CCByteArray* create(uint32_t length);
    // As above, then copies length bytes from data when data is not null.
    static CCByteArray* create(const void* data, uint32_t length);

    ~CCByteArray() override;

    // A new array (one reference, the caller's) with a copy of the bytes.
    CCObject* copyWithZone(CCZone* pZone) override;

    // Hands the buffer (allocated with new[]) to the caller, who frees it
    // with delete[]; the array is left with no data and length 0.
    unsigned char* detach();

    unsigned char* getData() const { return m_pData; }
    uint32_t getLength() const { return m_uLength; }
    // Bytes allocated: the length plus the spare room behind it.
    uint32_t getCapacity() const { return m_uCapacity; }
    // Lowers the length (after a short read) and puts a zero behind the new
    // end. A length above the current one is refused (false).
    bool setLength(uint32_t length);

    // Allocation size for a length: (length + 8) rounded down to a multiple of 8.
    static uint32_t capacityForLength(uint32_t length) { return (length + 8u) & ~7u; }

protected:
    CCByteArray();
    bool initWithLength(uint32_t length);

    unsigned char* m_pData;
    uint32_t m_uLength;
    uint32_t m_uCapacity;
};

}  // namespace cocos2d

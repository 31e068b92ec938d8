/*
 * Converts between bytes and Base64 text, keeping both sides in two buffers the object owns.
 * Encode stores a copy of its input in the decoded buffer and writes the text to the encoded one;
 * Decode first stores the text without white space through SetEncodeBuffer, then fills the decoded
 * buffer. Both buffers grow through Base64Alloc, which also clears them, so a new call overwrites
 * earlier results and pointers into the buffers may become invalid.
 */
#include "base/VBase64Coder.h"

#include <cstring>
#include <new>
#include <vector>

namespace vbase64_detail {

constexpr const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kBase64Invalid = 254;
constexpr unsigned char kBase64Pad = 255;

struct Base64DecodeTable {
    unsigned char v[256];
    constexpr Base64DecodeTable() : v() {
        for (int i = 0; i < 256; ++i) v[i] = kBase64Invalid;
        for (int i = 0; i < 64; ++i) {
            unsigned char c = static_cast<unsigned char>(kBase64Alphabet[i]);
            v[c] = static_cast<unsigned char>(i);
            // The upper half mirrors the lower, so a character with its high bit set decodes like
            // the plain one. The alphabet is ASCII, so c + 128 stays below 256.
            v[c + 128] = static_cast<unsigned char>(i);
        }
        v[static_cast<unsigned char>('=')] = kBase64Pad;
        v['=' + 128] = kBase64Pad;
    }
};

constexpr Base64DecodeTable kBase64DecodeTable{};

// Covers tab, line feed, carriage return and space among others, so wrapped text decodes like
// unbroken text.
inline bool Base64Skipped(unsigned char c) {
    return (c >= 7 && c <= 13) || c == 32;
}

// Bits of one character; anything that is not a 6-bit value adds nothing.
inline unsigned Base64Bits(unsigned char v) {
    return v < 64 ? v : 0;
}

// Replaces *buf by a zero-filled one of at least n bytes; false when the
// size does not fit the 32-bit capacity or memory runs out.
bool Base64Alloc(unsigned char*& buf, uint32_t& capacity, uint32_t& length, unsigned long n) {
    // Reset first, so that a failure leaves the buffer reported as empty.
    length = 0;
    // Leaves room for the rounding below, so that the capacity cannot overflow 32 bits.
    if (n > 0xFFFFFFFFul - 4096) {
        delete[] buf;
        buf = nullptr;
        capacity = 0;
        return false;
    }
    if (capacity < n || !buf) {
        // Rounds up to a multiple of 4096 above n: 0 gives 4096, 5000 gives 8192.
        uint32_t cap = static_cast<uint32_t>((n + 4096) & ~static_cast<unsigned long>(4095));
        delete[] buf;
        buf = new (std::nothrow) unsigned char[cap];
        capacity = buf ? cap : 0;
        if (!buf) return false;
    }
    // Clears the whole capacity, not just n bytes, so nothing of an earlier message stays behind a
    // shorter one.
    std::memset(buf, 0, capacity);
    return true;
}

// True when p lies inside [buf, buf + capacity).
inline bool Base64Inside(const unsigned char* p, const unsigned char* buf, uint32_t capacity) {
    return buf && p >= buf && p < buf + capacity;
}

}  // namespace vbase64_detail

// Binds the class member to the table built at compile time; nothing is copied.
const unsigned char (&VBase64Coder::m_DecodeTable)[256] = vbase64_detail::kBase64DecodeTable.v;

VBase64Coder::VBase64Coder()
    : m_pDecoded(nullptr),
      m_pEncoded(nullptr),
      m_nDecodedCapacity(0),
      m_nEncodedCapacity(0),
      m_nDecodedLength(0),
      m_nEncodedLength(0) {}

VBase64Coder::~VBase64Coder() {
    delete[] m_pDecoded;
    delete[] m_pEncoded;
}

bool VBase64Coder::AllocEncode(unsigned long n) {
    return vbase64_detail::Base64Alloc(m_pEncoded, m_nEncodedCapacity, m_nEncodedLength, n);
}

bool VBase64Coder::AllocDecode(unsigned long n) {
    return vbase64_detail::Base64Alloc(m_pDecoded, m_nDecodedCapacity, m_nDecodedLength, n);
}

// Ownership passes to the caller, who must release the block with delete[]. The decoded length
// stays readable, and the next allocation makes a new buffer.
unsigned char* VBase64Coder::DetachDecodedMessage() {
    unsigned char* p = m_pDecoded;
    m_pDecoded = nullptr;
    m_nDecodedCapacity = 0;
    return p;
}

void VBase64Coder::Encode(const unsigned char* data, unsigned long length) {
    using namespace vbase64_detail;
    if (!data) length = 0;
    // The input may be our own decoded buffer, which the resizing below clears.
    std::vector<unsigned char> own;
    if (length && Base64Inside(data, m_pDecoded, m_nDecodedCapacity)) {
        own.assign(data, data + length);
        data = own.data();
    }
    // The limit keeps 2 * length within what Base64Alloc accepts. If a step fails, both buffers
    // are reset to empty.
    if (length > (0xFFFFFFFFul - 4096) / 2 || !AllocDecode(length) || !AllocEncode(2 * length)) {
        AllocDecode(0);
        AllocEncode(0);
        return;
    }
    if (length) std::memcpy(m_pDecoded, data, length);
    m_nDecodedLength = static_cast<uint32_t>(length);

    // 2 * length (at least 4096) always holds the text and its NUL.
    unsigned char* out = m_pEncoded;
    unsigned long i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes become four 6-bit indexes: "Man" is 0x4D616E, which splits into 19, 22, 5
        // and 46 and gives "TWFu".
        unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        *out++ = kBase64Alphabet[(v >> 18) & 63];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = kBase64Alphabet[(v >> 6) & 63];
        *out++ = kBase64Alphabet[v & 63];
    }
    if (length - i == 1) {
        // One byte left fills two characters, the second padded with zero bits: "M" gives "TQ==".
        unsigned v = data[i] << 16;
        *out++ = kBase64Alphabet[(v >> 18) & 63];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (length - i == 2) {
        // Two bytes left fill three characters: "Ma" gives "TWE=".
        unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        *out++ = kBase64Alphabet[(v >> 18) & 63];
        *out++ = kBase64Alphabet[(v >> 12) & 63];
        *out++ = kBase64Alphabet[(v >> 6) & 63];
        *out++ = '=';
    }
    m_nEncodedLength = static_cast<uint32_t>(out - m_pEncoded);
}

void VBase64Coder::SetEncodeBuffer(const unsigned char* text, unsigned long length) {
    using namespace vbase64_detail;
    if (!text) length = 0;
    std::vector<unsigned char> own;
    // Text inside the encoded buffer is copied out first, because the allocation below clears that
    // buffer or replaces it.
    if (length && Base64Inside(text, m_pEncoded, m_nEncodedCapacity)) {
        own.assign(text, text + length);
        text = own.data();
    }
    if (!AllocEncode(length)) return;
    uint32_t n = 0;
    for (unsigned long i = 0; i < length; ++i)
        if (!Base64Skipped(text[i])) m_pEncoded[n++] = text[i];
    m_nEncodedLength = n;
}

void VBase64Coder::Decode(const unsigned char* text, unsigned long length) {
    using namespace vbase64_detail;
    if (!text) length = 0;
    // Must come before AllocDecode: the text may lie in the decoded buffer, which that call
    // clears.
    SetEncodeBuffer(text, length);
    if (!AllocDecode(length) || !m_pEncoded) {
        m_nDecodedLength = 0;
        return;
    }
    const unsigned char* in = m_pEncoded;
    uint32_t n = m_nEncodedLength;
    unsigned char* out = m_pDecoded;
    // A single character left over carries just 6 bits, too few for a byte, and is ignored.
    for (uint32_t i = 0; i + 1 < n; i += 4) {
        // A short last group reads as if padded: 2 characters give one byte, 3 give two.
        unsigned char v[4];
        for (int k = 0; k < 4; ++k) v[k] = i + k < n ? m_DecodeTable[in[i + k]] : kBase64Pad;
        // Characters outside the alphabet keep their place in the group but count as zero bits.
        // "TWFu" puts 19, 22, 5 and 46 back together as 0x4D616E.
        unsigned bits =
            (Base64Bits(v[0]) << 18) | (Base64Bits(v[1]) << 12) | (Base64Bits(v[2]) << 6) | Base64Bits(v[3]);
        *out++ = static_cast<unsigned char>(bits >> 16);
        // Padding ends this group, not the loop, so joined texts decode in one go: "TQ==TQ=="
        // gives "MM".
        if (v[2] == kBase64Pad) continue;
        *out++ = static_cast<unsigned char>(bits >> 8);
        if (v[3] == kBase64Pad) continue;
        *out++ = static_cast<unsigned char>(bits);
    }
    m_nDecodedLength = static_cast<uint32_t>(out - m_pDecoded);
}

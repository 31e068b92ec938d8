#pragma once
// Field encoding of protocol frames: prefix varints, zigzag integers, raw
// little-endian fields, strings and byte blocks.
#include <endian.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"

namespace Tessarine {

// Thresholds of the prefix varint: a value above the k-th one needs k+2 bytes.
extern const unsigned long long c_KeyPoint64[9];

// Size of the frame header: 16-bit id, 16-bit total length.
const unsigned long c_NetFrameHeaderSize = 4;

inline unsigned int NetZigzag32(int v) {
    return (static_cast<unsigned int>(v) << 1) ^ static_cast<unsigned int>(v >> 31);
}

inline int NetUnzigzag32(unsigned int v) {
    return static_cast<int>((v >> 1) ^ (0u - (v & 1u)));
}

inline unsigned long long NetZigzag64(long long v) {
    return (static_cast<unsigned long long>(v) << 1) ^ static_cast<unsigned long long>(v >> 63);
}

inline long long NetUnzigzag64(unsigned long long v) {
    return static_cast<long long>((v >> 1) ^ (0ULL - (v & 1ULL)));
}

// Read cursor over one received frame. Reads never pass `size`; a read that
// finds too few bytes sets `error`.
class NetReadStream {
public:
    NetReadStream(const void* frame, unsigned long length, unsigned long start = c_NetFrameHeaderSize);

    const char* data;
    unsigned long size;
    mutable unsigned long pos;
    mutable bool error;

    unsigned long Remaining() const { return size - pos; }

    // Copies min(n, Remaining()) bytes; does not set the error flag.
    unsigned long Read(void* dest, unsigned long n) const;
    // Exactly n bytes or the error flag (dest is zeroed then).
    bool ReadRaw(void* dest, unsigned long n) const;
    unsigned long long ReadUInt64() const {
        // When the longest form (9 bytes) fits, no byte needs a bounds check
        // and one unaligned load replaces the byte loop; inline, as every
        // field of a packet goes through here.
        if (pos <= size && size - pos >= 9) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(data) + pos;
            if (p[0] == 0xFF) {
                pos += 9;
                return LoadLittle64(p + 1);
            }
            // Trailing one bits of the first byte, plus the first byte: 1 to 8 bytes.
            const unsigned int n =
                static_cast<unsigned int>(__builtin_ctz(~static_cast<unsigned int>(p[0]))) + 1;
            pos += n;
            // Keep the low 8n bits, then drop the n length bits.
            return (LoadLittle64(p) << (64 - 8 * n)) >> (64 - 7 * n);
        }
        return ReadUInt64NearEnd();
    }
    unsigned int ReadUInt32() const { return static_cast<unsigned int>(ReadUInt64()); }
    int ReadInt() const { return NetUnzigzag32(static_cast<unsigned int>(ReadUInt64())); }
    long long ReadInt64() const { return NetUnzigzag64(ReadUInt64()); }
    // Points p at the block inside the frame; the length is cut to the bytes left.
    unsigned long ReadBinary(const char*& p) const;
    // Accepts a list count only if it is at most maxCount and that many items of
    // at least minItemBytes each can still fit in the frame; otherwise sets error.
    bool CheckCount(unsigned long long count, unsigned long minItemBytes, unsigned long maxCount) const;

private:
    static unsigned long long LoadLittle64(const unsigned char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return le64toh(v);
    }
    // A varint within 9 bytes of the end: byte by byte, each one checked.
    unsigned long long ReadUInt64NearEnd() const;
};

const NetReadStream& operator>>(const NetReadStream& in, kdx_singlebyte::XString& out);

// The bytes a write stream holds: a growable array with a vector's members
// as far as callers use them, and room past its end that the stream writes
// a whole field into before counting in the bytes the field takes.
class NetBuffer {
public:
    typedef char value_type;
    typedef size_t size_type;
    typedef char* iterator;
    typedef const char* const_iterator;

    NetBuffer() = default;
    NetBuffer(const NetBuffer& other);
    NetBuffer(NetBuffer&& other) noexcept;
    NetBuffer& operator=(const NetBuffer& other);
    NetBuffer& operator=(NetBuffer&& other) noexcept;
    ~NetBuffer();

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    char* begin() { return m_data; }
    const char* begin() const { return m_data; }
    char* end() { return m_data + m_size; }
    const char* end() const { return m_data + m_size; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    char& operator[](size_t i) { return m_data[i]; }
    const char& operator[](size_t i) const { return m_data[i]; }

    // Capacity stays.
    void clear() { m_size = 0; }
    void reserve(size_t n);
    // Bytes added are zero.
    void resize(size_t n);
    void push_back(char c) { Append(&c, 1); }
    // count copies of c, or the bytes first..last, in front of pos.
    char* insert(const char* pos, size_t count, char c);
    char* insert(const char* pos, const char* first, const char* last);

    void Append(const void* p, size_t n) {
        if (n == 0) return;
        std::memcpy(Room(n), p, n);
        m_size += n;
    }
    // At least n writable bytes past the end; Commit counts written ones in.
    char* Room(size_t n) {
        if (m_capacity - m_size < n) Grow(n);
        return m_data + m_size;
    }
    void Commit(size_t n) { m_size += n; }

private:
    // Room for more bytes past the end: at least double the capacity.
    void Grow(size_t more);
    // A gap of n bytes at offset at, the bytes behind it moved up.
    char* Open(size_t at, size_t n);

    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Growable buffer to which fields are appended.
class NetWriteStream {
public:
    typedef NetBuffer Buffer;
    Buffer buffer;

    void Write(const void* p, unsigned long n);
    void WriteUInt64(unsigned long long v) {
        // 1 to 8 bytes carry up to 56 bits, 7 a byte; more take 0xFF and 8
        // bytes. The field is stored whole into room of 9 bytes, of which n
        // count; inline, so a caller's choice between signed and unsigned
        // fields needs no branch.
        const unsigned int bits = 64 - static_cast<unsigned int>(__builtin_clzll(v | 1));
        const unsigned int n = bits > 56 ? 9 : (bits + 6) / 7;
        char* p = buffer.Room(9);
        if (n == 9) {
            p[0] = static_cast<char>(0xFF);
            StoreLittle64(p + 1, v);
        } else {
            // n - 1 one bits, a zero bit, then the value.
            StoreLittle64(p, (v << n) | ((1ULL << (n - 1)) - 1));
        }
        buffer.Commit(n);
    }
    void WriteBinary(const void* p, unsigned int n);
    void WriteInt(int v) { WriteUInt64(NetZigzag32(v)); }
    void WriteInt64(long long v) { WriteUInt64(NetZigzag64(v)); }
    void WriteUInt32(unsigned int v) { WriteUInt64(v); }
    void WriteString(const kdx_singlebyte::XString& s);

private:
    static void StoreLittle64(char* p, uint64_t v) {
        v = htole64(v);
        std::memcpy(p, &v, 8);
    }
};

}  // namespace Tessarine

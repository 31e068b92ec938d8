/*
 * Implements the bounds-checked side of reading a frame and the growable buffer behind writing
 * one. Reads advance a shared position, and a failed read sets an error flag that stays set, so a
 * caller can read a run of fields and test once at the end. Writes append to a NetBuffer, which
 * makes room first and counts the bytes in afterwards.
 */
#include "net/NetStream.h"

#include <cstring>
#include <new>

namespace Tessarine {

// The first entry is 127: 127 takes one byte and 128 takes two. Nothing exceeds the last entry, so
// nine bytes is the longest form.
const unsigned long long c_KeyPoint64[9] = {
    (1ULL << 7) - 1,  (1ULL << 14) - 1, (1ULL << 21) - 1, (1ULL << 28) - 1, (1ULL << 35) - 1,
    (1ULL << 42) - 1, (1ULL << 49) - 1, (1ULL << 56) - 1, ~0ULL,
};

// Clamping pos keeps Remaining from wrapping below zero: a 2-byte frame with start 4 gets pos 2
// and nothing left to read.
NetReadStream::NetReadStream(const void* frame, unsigned long length, unsigned long start)
    : data(static_cast<const char*>(frame)), size(frame ? length : 0), pos(start), error(false) {
    if (pos > size) pos = size;
}

unsigned long NetReadStream::Read(void* dest, unsigned long n) const {
    unsigned long take = n < Remaining() ? n : Remaining();
    if (take == 0) return 0;
    std::memcpy(dest, data + pos, take);
    pos += take;
    return take;
}

bool NetReadStream::ReadRaw(void* dest, unsigned long n) const {
    if (n == 0) return true;
    if (Read(dest, n) == n) return true;
    // No half-filled fields from a cut frame.
    std::memset(dest, 0, n);
    // The bytes that were left have been consumed by now, so later non-empty reads fail as well.
    error = true;
    return false;
}

unsigned long long NetReadStream::ReadUInt64NearEnd() const {
    unsigned char first = 0;
    if (Read(&first, 1) != 1) {
        error = true;
        return 0;
    }
    if (first == 0xFF) {
        unsigned char raw[8];
        if (!ReadRaw(raw, 8)) return 0;
        unsigned long long v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | raw[i];
        return v;
    }
    // The one bits at the low end of the first byte count the bytes that follow. For 300 the bytes
    // are B1 04: B1 ends in a single one bit, so extra is 1, the joined value is 0x04B1 = 1201,
    // and 1201 >> 2 = 300. At most 7 can follow, as 0xFF was handled above, so raw is large
    // enough.
    unsigned int extra = 0;
    while (extra < 7 && (first >> extra) & 1u) ++extra;
    unsigned char raw[8] = {first};
    if (!ReadRaw(raw + 1, extra)) return 0;
    unsigned long long v = 0;
    for (int i = static_cast<int>(extra); i >= 0; --i) v = (v << 8) | raw[i];
    return v >> (extra + 1);
}

// No copy is made, so p is valid only while the frame is. A length beyond the end is cut without
// setting error.
unsigned long NetReadStream::ReadBinary(const char*& p) const {
    unsigned long long n = ReadUInt64();
    if (n > Remaining()) n = Remaining();
    p = data ? data + pos : nullptr;
    pos += static_cast<unsigned long>(n);
    return static_cast<unsigned long>(n);
}

bool NetReadStream::CheckCount(unsigned long long count, unsigned long minItemBytes,
                               unsigned long maxCount) const {
    if (minItemBytes == 0) minItemBytes = 1;
    // Dividing instead of multiplying avoids overflow with a huge count. With 40 bytes left and
    // 8-byte items, 5 passes and 6 is refused.
    if (error || count > maxCount || count > Remaining() / minItemBytes) {
        error = true;
        return false;
    }
    return true;
}

const NetReadStream& operator>>(const NetReadStream& in, kdx_singlebyte::XString& out) {
    const char* p = nullptr;
    unsigned long n = in.ReadBinary(p);
    out = n ? kdx_singlebyte::XString(p, static_cast<long>(n)) : kdx_singlebyte::XString();
    return in;
}

NetBuffer::NetBuffer(const NetBuffer& other) {
    Append(other.m_data, other.m_size);
}

NetBuffer::NetBuffer(NetBuffer&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_capacity(other.m_capacity) {
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
}

NetBuffer& NetBuffer::operator=(const NetBuffer& other) {
    if (this == &other) return *this;
    // Keeps the allocated block, so it is reused when the new content fits.
    m_size = 0;
    Append(other.m_data, other.m_size);
    return *this;
}

NetBuffer& NetBuffer::operator=(NetBuffer&& other) noexcept {
    if (this == &other) return *this;
    ::operator delete(m_data);
    m_data = other.m_data;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_capacity = 0;
    return *this;
}

NetBuffer::~NetBuffer() {
    ::operator delete(m_data);
}

void NetBuffer::reserve(size_t n) {
    // Grow takes the room wanted past the current size, not a total. With size 10 and capacity 64,
    // reserve(100) asks for 90 and ends at 128.
    if (n > m_capacity) Grow(n - m_size);
}

void NetBuffer::resize(size_t n) {
    if (n > m_size) std::memset(Room(n - m_size), 0, n - m_size);
    m_size = n;
}

char* NetBuffer::insert(const char* pos, size_t count, char c) {
    // pos becomes an offset before the gap is opened, since growing may move the block and leave
    // pos dangling. Callers must use the returned pointer.
    char* at = Open(static_cast<size_t>(pos - m_data), count);
    if (count) std::memset(at, c, count);
    return at;
}

char* NetBuffer::insert(const char* pos, const char* first, const char* last) {
    const size_t n = static_cast<size_t>(last - first);
    // The bytes may lie in this buffer, which opening the gap moves.
    if (n && first >= m_data && first < m_data + m_size) {
        const NetBuffer copy(*this);
        return insert(pos, copy.m_data + (first - m_data), copy.m_data + (last - m_data));
    }
    char* at = Open(static_cast<size_t>(pos - m_data), n);
    if (n) std::memcpy(at, first, n);
    return at;
}

char* NetBuffer::Open(size_t at, size_t n) {
    if (n == 0) return m_data + at;
    Room(n);
    // Source and target overlap, hence memmove. It must run before m_size changes, as the old size
    // gives the tail length.
    std::memmove(m_data + at + n, m_data + at, m_size - at);
    m_size += n;
    return m_data + at;
}

void NetBuffer::Grow(size_t more) {
    if (more > static_cast<size_t>(-1) - m_size) throw std::bad_alloc();
    size_t capacity = m_capacity < 32 ? 64 : m_capacity;
    while (capacity - m_size < more) {
        // Another doubling would wrap, so the exact size needed is taken.
        if (capacity > static_cast<size_t>(-1) / 2) {
            capacity = m_size + more;
            break;
        }
        capacity *= 2;
    }
    // Allocated before the old block is freed, so a throw leaves the buffer unchanged.
    char* grown = static_cast<char*>(::operator new(capacity));
    if (m_size) std::memcpy(grown, m_data, m_size);
    ::operator delete(m_data);
    m_data = grown;
    m_capacity = capacity;
}

void NetWriteStream::Write(const void* p, unsigned long n) {
    if (n == 0 || !p) return;
    buffer.Append(p, n);
}

// Length as a varint, then the bytes, which is what ReadBinary expects. An empty block is a single
// zero byte.
void NetWriteStream::WriteBinary(const void* p, unsigned int n) {
    if (!p) n = 0;  // never announce bytes that are not there
    WriteUInt64(n);
    Write(p, n);
}

void NetWriteStream::WriteString(const kdx_singlebyte::XString& s) {
    WriteBinary(s.c_str(), static_cast<unsigned int>(s.GetLength()));
}

}  // namespace Tessarine

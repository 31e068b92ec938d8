#include "net/NetStream.h"

#include <endian.h>

#include <cstring>

namespace netstream_detail {

inline unsigned long long LoadLittle64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return le64toh(v);
}

}  // namespace netstream_detail

namespace Tessarine {

const unsigned long long c_KeyPoint64[9] = {
    (1ULL << 7) - 1,  (1ULL << 14) - 1, (1ULL << 21) - 1, (1ULL << 28) - 1, (1ULL << 35) - 1,
    (1ULL << 42) - 1, (1ULL << 49) - 1, (1ULL << 56) - 1, ~0ULL,
};

unsigned int NetZigzag32(int v) {
    return (static_cast<unsigned int>(v) << 1) ^ static_cast<unsigned int>(v >> 31);
}

int NetUnzigzag32(unsigned int v) {
    return static_cast<int>((v >> 1) ^ (0u - (v & 1u)));
}

unsigned long long NetZigzag64(long long v) {
    return (static_cast<unsigned long long>(v) << 1) ^ static_cast<unsigned long long>(v >> 63);
}

long long NetUnzigzag64(unsigned long long v) {
    return static_cast<long long>((v >> 1) ^ (0ULL - (v & 1ULL)));
}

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
    error = true;
    return false;
}

unsigned long long NetReadStream::ReadUInt64() const {
    // Fast path: the longest form (9 bytes) fits, so no byte needs a bounds
    // check; one unaligned load replaces the byte loop.
    if (pos <= size && size - pos >= 9) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data) + pos;
        if (p[0] == 0xFF) {
            pos += 9;
            return netstream_detail::LoadLittle64(p + 1);
        }
        // Trailing one bits of the first byte, plus the first byte: 1 to 8 bytes.
        const unsigned int n = static_cast<unsigned int>(__builtin_ctz(~static_cast<unsigned int>(p[0]))) + 1;
        pos += n;
        // Keep the low 8n bits, then drop the n length bits.
        return (netstream_detail::LoadLittle64(p) << (64 - 8 * n)) >> (64 - 7 * n);
    }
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
    unsigned int extra = 0;
    while (extra < 7 && (first >> extra) & 1u) ++extra;
    unsigned char raw[8] = {first};
    if (!ReadRaw(raw + 1, extra)) return 0;
    unsigned long long v = 0;
    for (int i = static_cast<int>(extra); i >= 0; --i) v = (v << 8) | raw[i];
    return v >> (extra + 1);
}

unsigned int NetReadStream::ReadUInt32() const {
    return static_cast<unsigned int>(ReadUInt64());
}

int NetReadStream::ReadInt() const {
    return NetUnzigzag32(static_cast<unsigned int>(ReadUInt64()));
}

long long NetReadStream::ReadInt64() const {
    return NetUnzigzag64(ReadUInt64());
}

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

void NetWriteStream::Write(const void* p, unsigned long n) {
    if (n == 0 || !p) return;
    const char* c = static_cast<const char*>(p);
    buffer.insert(buffer.end(), c, c + n);
}

void NetWriteStream::WriteUInt64(unsigned long long v) {
    unsigned int k = 0;
    while (k < 9 && c_KeyPoint64[k] < v) ++k;
    unsigned char out[9];
    if (k >= 8) {
        out[0] = 0xFF;
        for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<unsigned char>(v >> (8 * i));
        Write(out, 9);
        return;
    }
    unsigned long long e = (v << (k + 1)) | ((1ULL << k) - 1);
    for (unsigned int i = 0; i <= k; ++i) out[i] = static_cast<unsigned char>(e >> (8 * i));
    Write(out, k + 1);
}

void NetWriteStream::WriteBinary(const void* p, unsigned int n) {
    if (!p) n = 0;  // never announce bytes that are not there
    WriteUInt64(n);
    Write(p, n);
}

void NetWriteStream::WriteInt(int v) {
    WriteUInt64(NetZigzag32(v));
}

void NetWriteStream::WriteInt64(long long v) {
    WriteUInt64(NetZigzag64(v));
}

void NetWriteStream::WriteString(const kdx_singlebyte::XString& s) {
    WriteBinary(s.c_str(), static_cast<unsigned int>(s.GetLength()));
}

}  // namespace Tessarine

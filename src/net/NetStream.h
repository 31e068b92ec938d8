#pragma once
// Field encoding of protocol frames: prefix varints, zigzag integers, raw
// little-endian fields, strings and byte blocks.
#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"

namespace Tessarine {

// Thresholds of the prefix varint: a value above the k-th one needs k+2 bytes.
extern const unsigned long long c_KeyPoint64[9];

// Size of the frame header: 16-bit id, 16-bit total length.
const unsigned long c_NetFrameHeaderSize = 4;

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
    unsigned long long ReadUInt64() const;
    unsigned int ReadUInt32() const;
    int ReadInt() const;
    long long ReadInt64() const;
    // Points p at the block inside the frame; the length is cut to the bytes left.
    unsigned long ReadBinary(const char*& p) const;
    // Accepts a list count only if it is at most maxCount and that many items of
    // at least minItemBytes each can still fit in the frame; otherwise sets error.
    bool CheckCount(unsigned long long count, unsigned long minItemBytes, unsigned long maxCount) const;
};

const NetReadStream& operator>>(const NetReadStream& in, kdx_singlebyte::XString& out);

// Growable buffer to which fields are appended.
class NetWriteStream {
public:
    typedef std::vector<char, stl::kdx_allocator<char, false> > Buffer;
    Buffer buffer;

    void Write(const void* p, unsigned long n);
    void WriteUInt64(unsigned long long v);
    void WriteBinary(const void* p, unsigned int n);
    void WriteInt(int v);
    void WriteInt64(long long v);
    void WriteUInt32(unsigned int v) { WriteUInt64(v); }
    void WriteString(const kdx_singlebyte::XString& s);
};

unsigned int NetZigzag32(int v);
int NetUnzigzag32(unsigned int v);
unsigned long long NetZigzag64(long long v);
long long NetUnzigzag64(unsigned long long v);

}  // namespace Tessarine

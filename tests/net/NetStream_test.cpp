/*
 * Checks the wire encoding from the bottom up: varints and zigzag integers, the growing write
 * buffer, strings and binary blocks, raw reads and list counts, then whole packet frames. Most
 * tests write with NetWriteStream, compare the bytes, and feed them to NetReadStream, checking the
 * value, the position and the error flag together. A stream over bare bytes passes start 0, while
 * one over a frame leaves the start out and begins behind the 4-byte header. The packet tests run
 * from one table of cases, so a packet class added there gets both the round trip and the
 * truncation test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetPacket.h"
#include "net/NetStream.h"

using namespace Tessarine;

namespace netstream_test {

// Copies the buffer into a plain vector, so gtest can compare it with a byte list and print both
// on failure.
std::vector<unsigned char> Bytes(const NetWriteStream& w) {
    return std::vector<unsigned char>(w.buffer.begin(), w.buffer.end());
}

// A frame around the given payload: id 0x1234, correct length.
std::vector<unsigned char> Frame(const std::vector<unsigned char>& payload) {
    // The length counts the header too and is stored low byte first. For a 3-byte payload the
    // vector holds 7 bytes, giving 0x07 0x00. It can only be filled in once the payload is in
    // place, and 16 bits limit the whole frame to 65535 bytes.
    std::vector<unsigned char> f = {0x34, 0x12, 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    f[2] = static_cast<unsigned char>(f.size() & 0xFF);
    f[3] = static_cast<unsigned char>(f.size() >> 8);
    return f;
}

// A value and its shortest encoding. The trailing one bits of the first byte count the extra
// bytes, and the value sits above them, low byte first. 300 needs one extra byte: (300 << 2) | 1 =
// 1201 = 0x4b1, stored as 0xb1 0x04.
struct VarintCase {
    unsigned long long value;
    std::vector<unsigned char> bytes;
};

// A signed value and the bytes of its zigzag form, which is then written as an ordinary varint.
struct IntCase {
    int value;
    std::vector<unsigned char> bytes;
};

}  // namespace netstream_test

using netstream_test::Bytes;
using netstream_test::Frame;

// The values sit on both sides of the points where the length changes. An added byte brings seven
// more value bits, so 127 is the last value in one byte and 16383 the last in two. That ends at
// eight bytes with 56 bits; from 1 << 56 on, 0xff is followed by the value as eight raw bytes.
TEST(NetStreamVarint, TableBothDirections) {
    const netstream_test::VarintCase cases[] = {
        {0, {0x00}},
        {1, {0x02}},
        {127, {0xfe}},
        {128, {0x01, 0x02}},
        {300, {0xb1, 0x04}},
        {16383, {0xfd, 0xff}},
        {16384, {0x03, 0x00, 0x02}},
        {0x1fffff, {0xfb, 0xff, 0xff}},
        {2097152, {0x07, 0x00, 0x00, 0x02}},
        {0xfffffff, {0xf7, 0xff, 0xff, 0xff}},
        {0x10000000, {0x0f, 0x00, 0x00, 0x00, 0x02}},
        {0x7ffffffffULL, {0xef, 0xff, 0xff, 0xff, 0xff}},
        {0x800000000ULL, {0x1f, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {0x3ffffffffffULL, {0xdf, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {0x40000000000ULL, {0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {0x1ffffffffffffULL, {0xbf, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {0x2000000000000ULL, {0x7f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {4294967295ULL, {0xef, 0xff, 0xff, 0xff, 0x1f}},
        {(1ULL << 56) - 1, {0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
        {1ULL << 56, {0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {~0ULL, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NetWriteStream w;
        w.WriteUInt64(c.value);
        EXPECT_EQ(Bytes(w), c.bytes);
        // Start 0, because these are bare varints with no frame header to skip.
        NetReadStream r(c.bytes.data(), c.bytes.size(), 0);
        EXPECT_EQ(r.ReadUInt64(), c.value);
        EXPECT_FALSE(r.error);
        // The position matters as much as the value: a reader that took a byte too many or too few
        // would break the next field, not this one.
        EXPECT_EQ(r.pos, c.bytes.size());
    }
}

TEST(NetStreamVarint, ZigzagIntTableBothDirections) {
    // Zigzag maps n to 2n when n is not negative and to -2n - 1 otherwise, so small magnitudes
    // stay short: -1 becomes 1, 1 becomes 2. One byte therefore covers -64 to 63, and 64 becomes
    // 128, the first two-byte value. INT_MIN becomes 4294967295 and has the same five bytes as
    // that value in the unsigned table.
    const netstream_test::IntCase cases[] = {
        {0, {0x00}},       {-1, {0x02}},       {1, {0x04}},
        {-2, {0x06}},      {63, {0xfc}},       {-64, {0xfe}},
        {64, {0x01, 0x02}}, {INT_MIN, {0xef, 0xff, 0xff, 0xff, 0x1f}},
        {INT_MAX, {0xcf, 0xff, 0xff, 0xff, 0x1f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        NetWriteStream w;
        w.WriteInt(c.value);
        EXPECT_EQ(Bytes(w), c.bytes);
        NetReadStream r(c.bytes.data(), c.bytes.size(), 0);
        EXPECT_EQ(r.ReadInt(), c.value);
        EXPECT_FALSE(r.error);
    }
}

TEST(NetStreamVarint, Int64ZigzagAndLow32Bits) {
    // The extremes use the full 64 bits after zigzag. -4294967296 has only zero bits in its low
    // half, so a path that narrowed to 32 bits would turn it into 0.
    const long long values[] = {0, -1, 1, LLONG_MIN, LLONG_MAX, -4294967296LL, 1234567890123LL};
    for (long long v : values) {
        NetWriteStream w;
        w.WriteInt64(v);
        NetReadStream r(w.buffer.data(), w.buffer.size(), 0);
        EXPECT_EQ(r.ReadInt64(), v);
        EXPECT_FALSE(r.error);
    }
    // A 32-bit read keeps only the low 32 bits of a longer varint.
    NetWriteStream w;
    // Both varints are longer than a 32-bit value needs. The reader has to consume them whole and
    // drop the high bits only afterwards, or the second read would start in the middle of the
    // first varint. The value 0x123456789 is left as 0x23456789.
    w.WriteUInt64(0x123456789ULL);
    w.WriteUInt64(0x100000003ULL);  // zigzag 3 -> int -2 in the low bits
    NetReadStream r(w.buffer.data(), w.buffer.size(), 0);
    EXPECT_EQ(r.ReadUInt32(), 0x23456789u);
    EXPECT_EQ(r.ReadInt(), -2);
    EXPECT_FALSE(r.error);
}

// Fields of every length written one after another into one stream, past
// several growths of its buffer, come out as the fields written alone, in
// order, and read back.
TEST(NetStreamVarint, LongStreamIsTheFieldsInOrder) {
    // One pass over these values takes 91 bytes. The int and "row" add 5 or 6 more, so the 300
    // rounds come to 29035 bytes in one buffer.
    const unsigned long long values[] = {0,          1,           127,         128,          16383,
                                         16384,      0x1fffff,    0x200000,    0xfffffff,    0x10000000,
                                         0x7ffffffffULL, 0x800000000ULL, 0x3ffffffffffULL, 0x40000000000ULL,
                                         0x1ffffffffffffULL, 0x2000000000000ULL, (1ULL << 56) - 1, 1ULL << 56, ~0ULL};
    NetWriteStream all;
    std::vector<unsigned char> expected;
    for (int round = 0; round < 300; ++round) {
        for (unsigned long long v : values) {
            // A new stream for each value gives bytes that cannot depend on what was written
            // before. If growing the shared buffer lost or moved a byte, the two sequences would
            // differ.
            NetWriteStream one;
            one.WriteUInt64(v);
            const std::vector<unsigned char> bytes = Bytes(one);
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            all.WriteUInt64(v);
        }
        NetWriteStream one;
        one.WriteInt(-round);
        one.WriteString("row");
        const std::vector<unsigned char> bytes = Bytes(one);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        all.WriteInt(-round);
        all.WriteString("row");
    }
    // An ASSERT, since reading back a stream with wrong bytes would only bury the real failure
    // under later ones.
    ASSERT_EQ(Bytes(all), expected);

    NetReadStream r(all.buffer.data(), all.buffer.size(), 0);
    for (int round = 0; round < 300; ++round) {
        // Stops at the first mismatch, because once one length is misread the following fields are
        // read from the wrong offset. The round number is printed to show how far the stream was
        // good.
        for (unsigned long long v : values) ASSERT_EQ(r.ReadUInt64(), v) << round;
        ASSERT_EQ(r.ReadInt(), -round);
        kdx_singlebyte::XString s;
        r >> s;
        ASSERT_STREQ(s.c_str(), "row");
    }
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.pos, r.size);
}

// The write stream's buffer behaves as the vector it stands for in what
// callers do with it: frame headers opened in front of fields, cut back,
// copied and moved.
TEST(NetStreamBuffer, VectorMembersCallersUse) {
    // The steps build on each other: each expected string is the state the next call starts from.
    // Expected strings with embedded zeros are given an explicit length, as a plain literal would
    // end at the first zero.
    NetBuffer b;
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.begin(), b.end());
    b.insert(b.end(), 4, '\0');
    b.push_back('x');
    b.insert(b.begin() + 1, 2, 'y');
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string("\0yy\0\0\0x", 7));
    // The source range lies in the buffer that is being changed. The insert has to take the two
    // 'y' bytes before it shifts or reallocates the storage, or it would copy moved or freed
    // bytes.
    b.insert(b.begin(), b.begin() + 1, b.begin() + 3);  // its own bytes
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string("yy\0yy\0\0\0x", 9));
    // Before the cut, positions 3 and 4 both held 'y'. If growing merely moved the end forward,
    // those old bytes would come back in place of the zeros.
    b.resize(3);
    b.resize(5);  // added bytes are zero, not what stood there
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string("yy\0\0\0", 5));

    // Large enough to go well past the few bytes used so far: 5 + 10000 = 10005, with the last 'z'
    // at index 10004.
    std::string big(10000, 'z');
    b.insert(b.end(), big.data(), big.data() + big.size());
    b[0] = 'a';
    NetBuffer copy(b);
    // Changed after the copy was taken, so the 'a' still found in the copy shows that the two do
    // not share storage.
    b[0] = 'b';
    EXPECT_EQ(copy.size(), 10005u);
    EXPECT_EQ(copy[0], 'a');
    EXPECT_EQ(copy[10004], 'z');
    NetBuffer moved(std::move(copy));
    EXPECT_EQ(moved.size(), 10005u);
    EXPECT_TRUE(copy.empty());  // moved from
    // Assigning to a moved-from buffer has to work, and the next line then replaces a buffer that
    // already has contents. The 'a' and 'b' markers show which contents ended up where.
    copy = moved;
    moved = std::move(b);
    EXPECT_EQ(copy[0], 'a');
    EXPECT_EQ(moved[0], 'b');
    // clear() empties the buffer but keeps its storage, so a reused stream need not allocate
    // again. reserve() raises the capacity without changing the size.
    const size_t capacity = moved.capacity();
    moved.clear();
    EXPECT_EQ(moved.capacity(), capacity);
    moved.reserve(capacity + 1);
    EXPECT_GE(moved.capacity(), capacity + 1);
    EXPECT_TRUE(moved.empty());
}

TEST(NetStreamVarint, NonShortestFormIsAccepted) {
    const unsigned char bytes[] = {0x03, 0x00, 0x00};  // 0 in three bytes
    NetReadStream r(bytes, sizeof(bytes), 0);
    EXPECT_EQ(r.ReadUInt64(), 0u);
    EXPECT_EQ(r.pos, 3u);
    EXPECT_FALSE(r.error);
}

TEST(NetStreamStrings, EncodingAndCutting) {
    // A string is its length as an unsigned varint followed by the characters, with no terminator.
    // Length 3 is written as 3 << 1 = 0x06, and an empty string still takes its one length byte,
    // 0x00.
    NetWriteStream w;
    w.WriteString("abc");
    w.WriteString("");
    EXPECT_EQ(Bytes(w), (std::vector<unsigned char>{0x06, 'a', 'b', 'c', 0x00}));

    // Length 5 with only 2 bytes present: cut, no error by itself.
    const unsigned char cut[] = {0x0a, 'h', 'i'};
    // Length 5 is written as 0x0a. The string gets the two bytes that are there and the position
    // moves to the end, so the loss shows up only when another field is read.
    NetReadStream r(cut, sizeof(cut), 0);
    kdx_singlebyte::XString s;
    r >> s;
    EXPECT_STREQ(s.c_str(), "hi");
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.pos, 3u);
    // The next field then finds nothing.
    r >> s;
    EXPECT_TRUE(r.error);
    // A failed read also clears the target: "hi" from the first read must not survive as the value
    // of the second field.
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(r.pos, 3u);
}

TEST(NetStreamStrings, BinaryBlockPointsIntoFrameAndIsCut) {
    const unsigned char bytes[] = {0x06, 1, 2, 3, 0xfe, 9};  // 3 bytes, then length 127
    NetReadStream r(bytes, sizeof(bytes), 0);
    // ReadBinary hands out a pointer into the frame and copies nothing, so the pointer is good
    // only as long as the frame's bytes are. The return value is the number of bytes really
    // present, which can be less than the length written: the second block claims 127 and yields
    // 1.
    const char* p = nullptr;
    EXPECT_EQ(r.ReadBinary(p), 3u);
    EXPECT_EQ(p, reinterpret_cast<const char*>(bytes + 1));
    EXPECT_EQ(r.ReadBinary(p), 1u);
    EXPECT_EQ(p, reinterpret_cast<const char*>(bytes + 5));
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.pos, r.size);

    NetWriteStream w;
    w.WriteBinary(nullptr, 5);  // nothing to write: no length that lies
    w.WriteBinary("xy", 2);
    EXPECT_EQ(Bytes(w), (std::vector<unsigned char>{0x00, 0x04, 'x', 'y'}));
}

TEST(NetStreamRaw, ShortReadsSetErrorAndZero) {
    const unsigned char bytes[] = {1, 2, 3};
    NetReadStream r(bytes, sizeof(bytes), 0);
    unsigned char dest[4];
    EXPECT_EQ(r.Read(dest, 0), 0u);
    // Leaves one of the three bytes, so the 4-byte read below comes up short.
    EXPECT_EQ(r.Read(dest, 2), 2u);
    EXPECT_FALSE(r.error);  // Read alone never flags
    // Filled with a non-zero pattern, so the 0 expected below can only come from ReadRaw clearing
    // the target. The failed read still uses up the last byte and leaves the position at 3.
    unsigned int v = 0xAAAAAAAA;
    EXPECT_FALSE(r.ReadRaw(&v, 4));
    EXPECT_TRUE(r.error);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(r.pos, 3u);
    EXPECT_EQ(r.ReadUInt64(), 0u);  // varints after the error yield 0

    // The claimed size of 100 is dropped along with the start offset. Both end up 0, so later
    // reads fail on the ordinary end-of-data check and do not touch the null pointer.
    NetReadStream bad(nullptr, 100, 4);  // no data: nothing is readable
    EXPECT_EQ(bad.size, 0u);
    EXPECT_EQ(bad.pos, 0u);
    EXPECT_EQ(bad.ReadUInt64(), 0u);
    EXPECT_TRUE(bad.error);
}

TEST(NetStreamRaw, ListCountBounds) {
    std::vector<unsigned char> bytes(40, 0);
    // The arguments are the item count, the smallest size of one item and the upper bound for the
    // count. With 40 bytes left, ten items of 4 bytes fit exactly.
    NetReadStream r(bytes.data(), bytes.size(), 0);
    EXPECT_TRUE(r.CheckCount(0, 4, 10));
    EXPECT_TRUE(r.CheckCount(10, 4, 10));
    EXPECT_FALSE(r.error);
    // Eleven one-byte items would fit in the 40 bytes, so here only the bound can refuse.
    EXPECT_FALSE(r.CheckCount(11, 1, 10));  // over the sane bound
    EXPECT_TRUE(r.error);

    // The error flag stays set, so a refusal is tested on a fresh stream to show that this call
    // raised it. Here the bound allows 11 items, but 11 * 4 = 44 is more than the 40 bytes left.
    NetReadStream r2(bytes.data(), bytes.size(), 0);
    EXPECT_FALSE(r2.CheckCount(11, 4, 1000));  // cannot fit in what is left
    EXPECT_TRUE(r2.error);

    NetReadStream r3(bytes.data(), bytes.size(), 0);
    // Multiplying by an item size of 0 would make any count appear to fit.
    EXPECT_FALSE(r3.CheckCount(0xFFFFFFFFFFFFFFFFULL, 0, ~0UL));  // zero item size counts as one byte
    EXPECT_TRUE(r3.error);
}

namespace netstream_test {

// One packet class with its type erased, so the tests can loop over all cases. The two factories
// build a new packet on each call, which the truncation test needs for its many attempts. The
// comparison casts both arguments to the concrete class, so pass it only packets made by the same
// case.
struct PacketCase {
    const char* name;
    std::function<std::unique_ptr<NetPacket>()> filled;
    std::function<std::unique_ptr<NetPacket>()> empty;
    std::function<bool(const NetPacket&, const NetPacket&)> same;
};

// Builds a packet with the id the frame tests expect and lets fill set its fields; an empty fill
// leaves them as constructed. The result is owned and deleted through NetPacket, which requires a
// virtual destructor there.
template <class P>
std::unique_ptr<NetPacket> Make(std::function<void(P&)> fill) {
    std::unique_ptr<P> p(new P(0x1234));
    if (fill) fill(*p);
    return std::unique_ptr<NetPacket>(p.release());
}

// Wraps functions written for the concrete class P in ones that work on NetPacket. Callers name P
// explicitly, so their lambdas convert to std::function without template deduction.
template <class P>
PacketCase Case(const char* name, std::function<void(P&)> fill, std::function<bool(const P&, const P&)> eq) {
    return PacketCase{name, [fill] { return Make<P>(fill); }, [] { return Make<P>(nullptr); },
                      [eq](const NetPacket& a, const NetPacket& b) {
                          return eq(static_cast<const P&>(a), static_cast<const P&>(b));
                      }};
}

// Lengths are compared first, so memcmp stays within both strings. Unlike a C string compare, it
// also notices differences behind an embedded zero.
bool StrEq(const kdx_singlebyte::XString& a, const kdx_singlebyte::XString& b) {
    return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), a.GetLength()) == 0;
}

// The filled values should differ from a newly constructed packet in at least one field where
// there are fields, or a reader that did nothing would still compare equal.
std::vector<PacketCase> AllPackets() {
    std::vector<PacketCase> v;
    // With no fields to compare, this case rests on the id, the frame length and the final
    // position that the tests check themselves.
    v.push_back(Case<NetPacket_Null>("Null", [](NetPacket_Null&) {},
                                     [](const NetPacket_Null&, const NetPacket_Null&) { return true; }));
    v.push_back(Case<NetPacket_Int>("Int", [](NetPacket_Int& p) { p.n1 = -77; },
                                    [](const NetPacket_Int& a, const NetPacket_Int& b) { return a.n1 == b.n1; }));
    v.push_back(Case<NetPacket_IntInt>(
        "IntInt", [](NetPacket_IntInt& p) { p.n1 = INT_MIN; p.n2 = INT_MAX; },
        [](const NetPacket_IntInt& a, const NetPacket_IntInt& b) { return a.n1 == b.n1 && a.n2 == b.n2; }));
    v.push_back(Case<NetPacket_IntIntInt>(
        "IntIntInt", [](NetPacket_IntIntInt& p) { p.n1 = 1; p.n2 = -300; p.n3 = 70000; },
        [](const NetPacket_IntIntInt& a, const NetPacket_IntIntInt& b) {
            return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3;
        }));
    v.push_back(Case<NetPacket_Int64>("Int64", [](NetPacket_Int64& p) { p.n1 = LLONG_MIN; },
                                      [](const NetPacket_Int64& a, const NetPacket_Int64& b) { return a.n1 == b.n1; }));
    v.push_back(Case<NetPacket_IntInt64>(
        "IntInt64", [](NetPacket_IntInt64& p) { p.n1 = 1LL << 40; p.n2 = -(1LL << 50); },
        [](const NetPacket_IntInt64& a, const NetPacket_IntInt64& b) { return a.n1 == b.n1 && a.n2 == b.n2; }));
    v.push_back(Case<NetPacket_IntIntInt64>(
        "IntIntInt64", [](NetPacket_IntIntInt64& p) { p.n1 = LLONG_MAX; p.n2 = 5000000000LL; p.n3 = -5; },
        [](const NetPacket_IntIntInt64& a, const NetPacket_IntIntInt64& b) {
            return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3;
        }));
    v.push_back(Case<NetPacket_String>("String", [](NetPacket_String& p) { p.str1 = "hello"; },
                                       [](const NetPacket_String& a, const NetPacket_String& b) {
                                           return StrEq(a.str1, b.str1);
                                       }));
    // The empty string comes first on purpose: its single length byte has to be written and read,
    // or "x" would land in str1.
    v.push_back(Case<NetPacket_StringString>(
        "StringString", [](NetPacket_StringString& p) { p.str1 = ""; p.str2 = "x"; },
        [](const NetPacket_StringString& a, const NetPacket_StringString& b) {
            return StrEq(a.str1, b.str1) && StrEq(a.str2, b.str2);
        }));
    v.push_back(Case<NetPacket_3String>(
        "3String", [](NetPacket_3String& p) { p.str1 = "a"; p.str2 = "bb"; p.str3 = "ccc"; },
        [](const NetPacket_3String& a, const NetPacket_3String& b) {
            return StrEq(a.str1, b.str1) && StrEq(a.str2, b.str2) && StrEq(a.str3, b.str3);
        }));
    v.push_back(Case<NetPacket_4String>(
        "4String", [](NetPacket_4String& p) { p.str1 = "a"; p.str2 = ""; p.str3 = "c"; p.str4 = "dddd"; },
        [](const NetPacket_4String& a, const NetPacket_4String& b) {
            return StrEq(a.str1, b.str1) && StrEq(a.str2, b.str2) && StrEq(a.str3, b.str3) &&
                   StrEq(a.str4, b.str4);
        }));
    v.push_back(Case<NetPacket_5String>(
        "5String",
        [](NetPacket_5String& p) { p.str1 = "1"; p.str2 = "22"; p.str3 = "333"; p.str4 = "4444"; p.str5 = "5"; },
        [](const NetPacket_5String& a, const NetPacket_5String& b) {
            return StrEq(a.str1, b.str1) && StrEq(a.str2, b.str2) && StrEq(a.str3, b.str3) &&
                   StrEq(a.str4, b.str4) && StrEq(a.str5, b.str5);
        }));
    v.push_back(Case<NetPacket_IntString>(
        "IntString", [](NetPacket_IntString& p) { p.n1 = 9; p.str1 = "nine"; },
        [](const NetPacket_IntString& a, const NetPacket_IntString& b) {
            return a.n1 == b.n1 && StrEq(a.str1, b.str1);
        }));
    v.push_back(Case<NetPacket_IntIntString>(
        "IntIntString", [](NetPacket_IntIntString& p) { p.n1 = 1; p.n2 = -1; p.str1 = "abc"; },
        [](const NetPacket_IntIntString& a, const NetPacket_IntIntString& b) {
            return a.n1 == b.n1 && a.n2 == b.n2 && StrEq(a.str1, b.str1);
        }));
    v.push_back(Case<NetPacket_IntIntIntString>(
        "IntIntIntString", [](NetPacket_IntIntIntString& p) { p.n1 = 3; p.n2 = 4; p.n3 = 5; p.str1 = "z"; },
        [](const NetPacket_IntIntIntString& a, const NetPacket_IntIntIntString& b) {
            return a.n1 == b.n1 && a.n2 == b.n2 && a.n3 == b.n3 && StrEq(a.str1, b.str1);
        }));
    v.push_back(Case<NetPacket_IntStringString>(
        "IntStringString", [](NetPacket_IntStringString& p) { p.n1 = -9; p.str1 = "p"; p.str2 = "qq"; },
        [](const NetPacket_IntStringString& a, const NetPacket_IntStringString& b) {
            return a.n1 == b.n1 && StrEq(a.str1, b.str1) && StrEq(a.str2, b.str2);
        }));
    v.push_back(Case<NetPacket_Guid>(
        "Guid",
        [](NetPacket_Guid& p) {
            // The bytes are all different, so a part that is lost, shifted or stored in the wrong
            // member shows up.
            p.guid.Data1 = 0x01020304;
            p.guid.Data2 = 0x0506;
            p.guid.Data3 = 0x0708;
            for (int i = 0; i < 8; ++i) p.guid.Data4[i] = static_cast<uint8_t>(0x90 + i);
        },
        [](const NetPacket_Guid& a, const NetPacket_Guid& b) { return a.guid == b.guid; }));
    v.push_back(Case<NetPacket_Ping>("Ping", [](NetPacket_Ping& p) { p.value = 0x1122334455667788ULL; },
                                     [](const NetPacket_Ping& a, const NetPacket_Ping& b) {
                                         return a.value == b.value;
                                     }));
    return v;
}

}  // namespace netstream_test

TEST(NetPacketGeneric, EveryClassRoundTrips) {
    for (const auto& c : netstream_test::AllPackets()) {
        SCOPED_TRACE(c.name);
        auto src = c.filled();
        NetWriteStream w;
        ASSERT_TRUE(src->WriteFrame(w));
        ASSERT_GE(w.buffer.size(), 4u);
        EXPECT_EQ(static_cast<unsigned char>(w.buffer[0]), 0x34);
        EXPECT_EQ(static_cast<unsigned char>(w.buffer[1]), 0x12);
        EXPECT_EQ(static_cast<unsigned char>(w.buffer[2]) | (static_cast<unsigned char>(w.buffer[3]) << 8),
                  static_cast<int>(w.buffer.size()));
        auto dst = c.empty();
        // The factory already sets 0x1234. Clearing it makes the check below prove that ReadStream
        // takes the id from the frame.
        dst->id = 0;
        NetReadStream r(w.buffer.data(), w.buffer.size());
        EXPECT_TRUE(dst->ReadStream(r));
        EXPECT_EQ(dst->id, 0x1234);
        EXPECT_TRUE(c.same(*src, *dst));
        EXPECT_EQ(r.pos, r.size);
    }
}

TEST(NetPacketGeneric, TruncatedFramesFailWithoutOverrun) {
    for (const auto& c : netstream_test::AllPackets()) {
        SCOPED_TRACE(c.name);
        auto src = c.filled();
        NetWriteStream w;
        ASSERT_TRUE(src->WriteFrame(w));
        // Tries each length short of the full frame, including those that end inside the 4-byte
        // header. For the String case, 7 bytes are the header, the length byte and "he", which
        // still reads as a cut string; 4 bytes leave no length byte, and the packet fails.
        for (size_t len = 0; len < w.buffer.size(); ++len) {
            SCOPED_TRACE(len);
            // An exact-size heap copy so ASan sees any read past the end.
            std::unique_ptr<char[]> copy(new char[len ? len : 1]);
            if (len) std::memcpy(copy.get(), w.buffer.data(), len);
            NetReadStream r(copy.get(), len);
            auto dst = c.empty();
            bool ok = dst->ReadStream(r);
            // Holds for lengths below 4 as well, so the start position has to be limited to the
            // data that is there.
            EXPECT_LE(r.pos, len);
            // Only strings may be cut silently; a cut that loses a later field
            // or any fixed field fails the packet.
            if (ok) {
                EXPECT_GE(len, 4u);
                EXPECT_FALSE(r.error);
            } else {
                // A packet that fails must also leave the stream marked, so a caller looking at
                // either one sees the failure.
                EXPECT_TRUE(r.error);
            }
        }
    }
}

TEST(NetPacketGeneric, ExactFrameBytes) {
    NetPacket_IntIntString p(0x0102);
    p.n1 = 1;
    p.n2 = -1;
    p.str1 = "abc";
    NetWriteStream w;
    ASSERT_TRUE(p.WriteFrame(w));
    // The header is the id 0x0102 and the total length 10, both low byte first. Then follow zigzag
    // 1 as 0x04, zigzag -1 as 0x02, and length 3 as 0x06 before the characters. Fixed bytes catch
    // a mistake made alike in writer and reader, which a round trip cannot.
    EXPECT_EQ(Bytes(w), (std::vector<unsigned char>{0x02, 0x01, 0x0a, 0x00, 0x04, 0x02, 0x06, 'a', 'b', 'c'}));

    NetPacket_IntInt64 q(7);
    q.n1 = -1;
    q.n2 = 128;
    NetWriteStream w2;
    ASSERT_TRUE(q.WriteFrame(w2));
    // 128 becomes 256 by zigzag, and (256 << 2) | 1 = 1025 = 0x401 gives 0x01 0x04. With the
    // header and one byte for -1, the frame has 7 bytes.
    EXPECT_EQ(Bytes(w2), (std::vector<unsigned char>{0x07, 0x00, 0x07, 0x00, 0x02, 0x01, 0x04}));

    NetPacket_Null n(0xFFFF);
    NetWriteStream w3;
    ASSERT_TRUE(n.WriteFrame(w3));
    EXPECT_EQ(Bytes(w3), (std::vector<unsigned char>{0xff, 0xff, 0x04, 0x00}));
}

TEST(NetPacketGeneric, ShortPingFailsAndLongStringIsCut) {
    NetPacket_Ping ping(0);
    // Seven payload bytes. A varint starting with 0x01 would be satisfied with two of them, so the
    // refusal shows that Ping does not read its value as one.
    auto frame = Frame({1, 2, 3, 4, 5, 6, 7});
    NetReadStream r(frame.data(), frame.size());
    EXPECT_FALSE(ping.ReadStream(r));

    // A string running past the end is cut and the packet still reads.
    NetPacket_String s(0);
    // 0x14 announces 10 characters, but only two follow.
    auto f2 = Frame({0x14, 'a', 'b'});
    NetReadStream r2(f2.data(), f2.size());
    EXPECT_TRUE(s.ReadStream(r2));
    EXPECT_STREQ(s.str1.c_str(), "ab");

    // ...but a field after the cut string fails it.
    NetPacket_StringString ss(0);
    NetReadStream r3(f2.data(), f2.size());
    EXPECT_FALSE(ss.ReadStream(r3));

    // Extra bytes after the last field are ignored.
    NetPacket_Int i(0);
    // 0x04 is zigzag for 1; the two bytes behind it belong to no field.
    auto f4 = Frame({0x04, 0x99, 0x98});
    NetReadStream r4(f4.data(), f4.size());
    EXPECT_TRUE(i.ReadStream(r4));
    EXPECT_EQ(i.n1, 1);
}

TEST(NetPacketGeneric, OversizedFrameIsRefused) {
    NetPacket_String p(1);
    // 70000 characters cannot be described by the 16-bit frame length, which ends at 65535.
    std::string big(70000, 'x');
    p.str1 = big.c_str();
    NetWriteStream w;
    // Bytes already in the stream must survive the refusal. WriteFrame has to cut the buffer back
    // to where its own frame began, not clear it.
    w.Write("keep", 4);
    EXPECT_FALSE(p.WriteFrame(w));
    EXPECT_EQ(w.buffer.size(), 4u);  // nothing half-written
}

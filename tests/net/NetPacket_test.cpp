/*
 * Fixes the wire format of three packet classes by comparing them with bytes written out by hand,
 * in both directions. The helpers build the expected frames without the production writer, so an
 * error shared by the reader and writer cannot hide. The remaining cases cut frames short or
 * announce excessive counts, and settle which of these drop the packet and which only shorten a
 * field. Two integer forms appear: fixed-width little-endian fields, and packed numbers whose
 * first byte tells how many bytes follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetPacket.h"

using namespace Tessarine;

namespace netpacket_test {

typedef std::vector<unsigned char> ByteVec;

// The length field covers the header as well, so an empty payload gives a length of 4. It is
// filled in last, when the size is known.
ByteVec Frame(unsigned short id, const ByteVec& payload) {
    ByteVec f = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8), 0, 0};
    f.insert(f.end(), payload.begin(), payload.end());
    f[2] = static_cast<unsigned char>(f.size() & 0xFF);
    f[3] = static_cast<unsigned char>(f.size() >> 8);
    return f;
}

ByteVec Written(NetPacket& p) {
    NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return ByteVec(w.buffer.begin(), w.buffer.end());
}

// The stream refers to the caller's bytes without owning them. A download packet keeps a pointer
// into them, so after reading a temporary frame only its lengths may be examined.
template <class P>
bool ReadInto(P& p, const ByteVec& frame) {
    NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    return p.ReadStream(in);
}

ByteVec Cat(std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const ByteVec& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Fixed four bytes with the low byte first, unlike the packed numbers: 8080 becomes 0x90, 0x1f, 0,
// 0.
ByteVec U32(unsigned int v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// The length is a packed number whose clear low bit marks a single byte, so "ios" starts with
// 0x06. One byte has seven bits for the value, which limits s to 127 characters.
ByteVec Str(const std::string& s) {
    ByteVec out = {static_cast<unsigned char>(s.size() << 1)};  // short strings only
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

// One server "a" at h:8080 with id 5 on "all" and "ios", default index 1.
ByteVec OneServerPayload() {
    // The 27 bytes are the index at 0, the count at 2, the two strings at 6 and 8, the port at 10,
    // the id at 14, the name count at 15 and the names from 19. The truncation test cuts at these
    // offsets.
    return Cat({{0x01, 0x00}, U32(1), Str("a"), Str("h"), U32(8080), {0x05}, U32(2), Str("all"), Str("ios")});
}

TEST(NetPacketDownloadFile, HandMadeBytesAndRoundTrip) {
    // -2, offset 300, request 7, block "abc".
    const ByteVec frame = Frame(2, {0x06, 0xb1, 0x04, 0x0e, 0x06, 'a', 'b', 'c'});
    // The packet starts with id 0, so the 2 checked below can only come from the frame header.
    NetPacket_DownloadFile p(0);
    ASSERT_TRUE(ReadInto(p, frame));
    EXPECT_EQ(p.id, 2);
    // 0x06 shifted right by one is 3, the zigzag form of -2. The offset takes two bytes because
    // 0xb1 ends in the bits 01: its upper six bits give 44, and 0x04 adds 4 * 64 = 256, which
    // makes 300.
    EXPECT_EQ(p.fileSize, -2);
    EXPECT_EQ(p.offset, 300u);
    EXPECT_EQ(p.requestId, 7u);
    ASSERT_EQ(p.dataLength, 3u);
    EXPECT_EQ(std::string(p.data, p.dataLength), "abc");
    // The chunk is not copied: it points into the frame.
    EXPECT_EQ(p.data, reinterpret_cast<const char*>(frame.data() + 9));
    EXPECT_EQ(Written(p), frame);
}

TEST(NetPacketDownloadFile, Truncations) {
    // A block cut by the end of the frame is cut, not an error.
    NetPacket_DownloadFile cut(0);
    // 0x0a announces 5 bytes of data, but only x and y are present.
    ASSERT_TRUE(ReadInto(cut, Frame(2, {0x04, 0x00, 0x02, 0x0a, 'x', 'y'})));
    EXPECT_EQ(cut.dataLength, 2u);
    // A number cut short drops the packet.
    NetPacket_DownloadFile shortNum(0);
    // The low bits of 0x01 announce a two-byte number, and the second byte is missing.
    EXPECT_FALSE(ReadInto(shortNum, Frame(2, {0x04, 0x01})));
    NetPacket_DownloadFile noBlock(0);
    EXPECT_FALSE(ReadInto(noBlock, Frame(2, {0x04, 0x00, 0x02})));
}

TEST(NetPacketListGameServer, HandMadeBytesRead) {
    NetPacket_ListGameServer p(0);
    ASSERT_TRUE(ReadInto(p, Frame(8, netpacket_test::OneServerPayload())));
    EXPECT_EQ(p.id, 8);
    EXPECT_EQ(p.defaultIndex, 1);
    ASSERT_EQ(p.servers.size(), 1u);
    const NetPacket_ListGameServer::ServerRecord& s = p.servers[0];
    EXPECT_STREQ(s.name.c_str(), "a");
    EXPECT_STREQ(s.host.c_str(), "h");
    EXPECT_EQ(s.port, 8080u);
    EXPECT_EQ(s.serverId, 5);
    ASSERT_EQ(s.platforms.size(), 2u);
    EXPECT_EQ(s.platforms.count("all"), 1u);
    EXPECT_EQ(s.platforms.count("ios"), 1u);
}

TEST(NetPacketListGameServer, WriteIsTheWireLayoutAndReadsBack) {
    NetPacket_ListGameServer p(8);
    p.defaultIndex = 1;
    p.servers.resize(1);
    p.servers[0].name = "a";
    p.servers[0].host = "h";
    p.servers[0].port = 8080;
    p.servers[0].serverId = 5;
    // Given in the opposite order to the expected bytes: the set sorts the names, so the frame has
    // "all" before "ios".
    p.servers[0].platforms = {"ios", "all"};
    EXPECT_EQ(Written(p), Frame(8, netpacket_test::OneServerPayload()));

    NetPacket_ListGameServer empty(8);
    EXPECT_EQ(Written(empty), Frame(8, Cat({{0, 0}, U32(0)})));
    NetPacket_ListGameServer back(0);
    ASSERT_TRUE(ReadInto(back, Written(empty)));
    EXPECT_TRUE(back.servers.empty());
}

TEST(NetPacketListGameServer, MoreThan500NamesAreWrittenAsNone) {
    NetPacket_ListGameServer p(8);
    p.servers.resize(2);
    // Numbers serve as names because they must all differ, or the set would merge them and stay
    // below the limit. At 501 the whole list is dropped rather than cut to 500, and the record
    // after it still reads correctly.
    for (int i = 0; i < 501; ++i) p.servers[0].platforms.insert(std::to_string(i).c_str());
    for (int i = 0; i < 500; ++i) p.servers[1].platforms.insert(std::to_string(i).c_str());
    NetPacket_ListGameServer back(0);
    ASSERT_TRUE(ReadInto(back, Written(p)));
    ASSERT_EQ(back.servers.size(), 2u);
    EXPECT_TRUE(back.servers[0].platforms.empty());
    EXPECT_EQ(back.servers[1].platforms.size(), 500u);
}

TEST(NetPacketListGameServer, CountsAreCheckedBeforeAllocating) {
    struct Case {
        const char* label;
        ByteVec payload;
    };
    // The smallest server record takes 1 + 1 + 4 + 1 + 4 = 11 bytes. The second case supplies all
    // 4097 of them, so only the upper limit can reject it. In the same way, the 501 zero bytes are
    // 501 complete empty names.
    const Case cases[] = {
        {"server count 0xFFFFFFFF", Cat({{0, 0}, U32(0xFFFFFFFFu)})},
        {"server count beyond the bound", Cat({{0, 0}, U32(4097), ByteVec(4097 * 11, 0)})},
        {"two servers, bytes for one", Cat({{0, 0}, U32(2), Str("a"), Str("h"), U32(1), {1}, U32(0)})},
        {"name count 0xFFFFFFFF", Cat({{0, 0}, U32(1), Str("a"), Str("h"), U32(1), {1}, U32(0xFFFFFFFFu)})},
        {"name count beyond the bound",
         Cat({{0, 0}, U32(1), Str("a"), Str("h"), U32(1), {1}, U32(501), ByteVec(501, 0)})},
        {"name count past the bytes",
         Cat({{0, 0}, U32(1), Str("a"), Str("h"), U32(1), {1}, U32(3), Str("x")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NetPacket_ListGameServer p(0);
        EXPECT_FALSE(ReadInto(p, Frame(8, c.payload)));
        // At most one record may exist after a failure, so the announced count was not used to
        // size the list.
        EXPECT_LE(p.servers.size(), 1u);
    }
    // Exactly at the bound with the bytes present is fine.
    NetPacket_ListGameServer atBound(0);
    ASSERT_TRUE(ReadInto(
        atBound,
        Frame(8, Cat({{0, 0}, U32(1), Str("a"), Str("h"), U32(1), {1}, U32(500), ByteVec(500, 0)}))));
    // 500 empty names collapse into one member of the set.
    EXPECT_EQ(atBound.servers[0].platforms.size(), 1u);
}

TEST(NetPacketListGameServer, TruncationsInFixedFieldsFail) {
    const ByteVec full = netpacket_test::OneServerPayload();
    // Payload lengths that end inside: the index, the count, the port, the id,
    // the name count.
    const size_t cuts[] = {1, 3, 12, 14, 16};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        NetPacket_ListGameServer p(0);
        EXPECT_FALSE(ReadInto(p, Frame(8, ByteVec(full.begin(), full.begin() + cut))));
    }
    // Cut inside the last name: the string is cut, the packet still reads.
    NetPacket_ListGameServer lastCut(0);
    EXPECT_TRUE(ReadInto(lastCut, Frame(8, ByteVec(full.begin(), full.end() - 1))));
}

TEST(NetPacketSynchPet, HandMadeBytesAndRoundTrip) {
    ByteVec payload;
    // 0xef ends in four set bits and a clear one, so four more bytes follow. Its upper 3 bits, 24
    // bits from the three 0xff bytes and 5 from 0x1f make up all 32.
    const ByteVec maxU32 = {0xef, 0xff, 0xff, 0xff, 0x1f};
    payload.push_back(0x00);                                      // w0 = 0
    payload.insert(payload.end(), maxU32.begin(), maxU32.end());  // w1 = 0xFFFFFFFF, no zigzag
    // Values 2 to 10 fit in one byte each, shifted left past the clear low bit. They are unsigned,
    // so no zigzag is applied: 10 is written as 20.
    for (int i = 2; i < 11; ++i) payload.push_back(static_cast<unsigned char>(i << 1));
    // The signed values use zigzag first: -1 becomes 1 and is written as 0x02. 64 becomes 128,
    // which needs more than seven bits, so it takes the two bytes 0x01, 0x02.
    payload.insert(payload.end(), {0x02, 0x00, 0x04, 0x01, 0x02});  // -1, 0, 1, 64
    const ByteVec frame = Frame(307, payload);

    NetPacketSynchPet p(0);
    ASSERT_TRUE(ReadInto(p, frame));
    EXPECT_EQ(p.id, 307);
    EXPECT_EQ(p.w[0], 0u);
    EXPECT_EQ(p.w[1], 0xFFFFFFFFu);
    for (unsigned int i = 2; i < 11; ++i) EXPECT_EQ(p.w[i], i);
    EXPECT_EQ(p.d[0], -1);
    EXPECT_EQ(p.d[1], 0);
    EXPECT_EQ(p.d[2], 1);
    EXPECT_EQ(p.d[3], 64);
    EXPECT_EQ(Written(p), frame);

    // Without the last int the packet is dropped.
    NetPacketSynchPet cut(0);
    // Two bytes are removed because the last value, 64, occupies two. The header still announces
    // the full length.
    EXPECT_FALSE(ReadInto(cut, ByteVec(frame.begin(), frame.end() - 2)));
}

}  // namespace netpacket_test

/*
 * Tests the packets exchanged while connecting: handshake, heartbeat, authentication answer,
 * operation result and the server-list request. Samples are filled, encoded, compared with bytes
 * given by hand and read back, including from cut-off input. Ids are looked up by connection as
 * well as by direction, because the game connection and the server-list connection have separate
 * registrations; a trailing true in a row selects the server-list one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/packets/LoginPackets.h"
#include "PacketTestSupport.h"

namespace loginpackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_DownloadFile;
using Tessarine::NetPacket_IntInt;
using Tessarine::NetPacket_IntIntString;
using Tessarine::NetPacket_IntString;
using Tessarine::NetPacket_IntStringString;
using Tessarine::NetPacket_ListGameServer;
using Tessarine::NetPacket_Null;
using Tessarine::NetPacket_Ping;
using Tessarine::NetPacket_String;
using Tessarine::NetPacket_StringString;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::IdClass;
using packet_test_support::IsA;
using packet_test_support::MakeCase;
using packet_test_support::Str;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// Client and protocol version of this client.
const int c_LoginTestVersion = 916;

void FillHandshake(NetPacket_IntIntString& p) {
    p.n1 = c_LoginTestVersion;
    p.n2 = c_LoginTestVersion;
    p.str1 = "zh_CN";
}
void FillServerListRequest(NetPacket_IntIntString& p) {
    // Large enough to need the three-byte form: zigzag gives 0x20000, and 0x20000 << 3 | 3 =
    // 0x100003 is stored as 03 00 10.
    p.n1 = 0x10000;
    p.n2 = c_LoginTestVersion;
    p.str1 = "ios";
}
void SameIntIntString(const NetPacket_IntIntString& a, const NetPacket_IntIntString& b) {
    EXPECT_EQ(a.n1, b.n1);
    EXPECT_EQ(a.n2, b.n2);
    EXPECT_EQ(a.str1, b.str1);
}

void FillVersionReply(NetPacket_IntInt& p) {
    p.n1 = c_LoginTestVersion;
    // Differs from n1 so that a codec swapping the two numbers would be caught.
    p.n2 = 917;
}
void SameIntInt(const NetPacket_IntInt& a, const NetPacket_IntInt& b) {
    EXPECT_EQ(a.n1, b.n1);
    EXPECT_EQ(a.n2, b.n2);
}

// Nothing to fill: the value keeps its default of zero, and it travels as eight raw bytes however
// small it is, not as a variable-length number.
void FillPing(NetPacket_Ping&) {}
void SamePing(const NetPacket_Ping& a, const NetPacket_Ping& b) {
    EXPECT_EQ(a.value, b.value);
}

void FillAuthAnswer(NetPacket_StringString& p) {
    p.str1 = "tok";
    p.str2 = "sig";
}
void SameStringString(const NetPacket_StringString& a, const NetPacket_StringString& b) {
    EXPECT_EQ(a.str1, b.str1);
    EXPECT_EQ(a.str2, b.str2);
}

// Operation 7 failed: bit 31 and the operation number.
void FillFailedResult(NetPacket_IntString& p) {
    // The constant does not fit an int, so it is built as unsigned and converted, which makes it
    // negative. Zigzag turns it into 0xfffffff1, and 0xfffffff1 << 5 | 0x0f gives the expected 2f
    // fe ff ff 1f.
    p.n1 = static_cast<int>(0x80000007u);
    p.str1 = "bad";
}
void SameIntString(const NetPacket_IntString& a, const NetPacket_IntString& b) {
    EXPECT_EQ(a.n1, b.n1);
    EXPECT_EQ(a.str1, b.str1);
}

// The frames of the handshake, heartbeat, result and server-list exchanges,
// read by the class each connection and direction gives the id.
std::vector<CodecCase> LoginCases() {
    // The version as a signed variable-length number: 916 zigzags to 1832, and 1832 << 2 | 1 =
    // 0x1ca1, stored low byte first. It must be changed together with c_LoginTestVersion; 917
    // gives a9 1c in the same way.
    const Bytes v916 = {0xa1, 0x1c};
    const Bytes zeros8(8, 0x00);
    // The number after the comparison function is the length of the string that ends the payload,
    // such as 5 for "zh_CN". The failed result appears twice with equal bytes, once for each
    // connection, since both register id 9.
    return {
        MakeCase<NetPacket_IntIntString>("handshake", Out, 6, &FillHandshake, Cat({v916, v916, Str("zh_CN")}),
                                         &SameIntIntString, 5),
        MakeCase<NetPacket_IntInt>("version reply", In, 6, &FillVersionReply, Cat({v916, {0xa9, 0x1c}}), &SameIntInt,
                                   0),
        MakeCase<NetPacket_Ping>("ping", Out, 10, &FillPing, zeros8, &SamePing, 0),
        MakeCase<NetPacket_Ping>("ping reply", In, 10, &FillPing, zeros8, &SamePing, 0),
        MakeCase<NetPacket_StringString>("auth answer", In, 5, &FillAuthAnswer, Cat({Str("tok"), Str("sig")}),
                                         &SameStringString, 3),
        MakeCase<NetPacket_IntString>("failed result", In, 9, &FillFailedResult,
                                      Cat({{0x2f, 0xfe, 0xff, 0xff, 0x1f}, Str("bad")}), &SameIntString, 3),
        MakeCase<NetPacket_IntString>("failed result, server list", In, 9, &FillFailedResult,
                                      Cat({{0x2f, 0xfe, 0xff, 0xff, 0x1f}, Str("bad")}), &SameIntString, 3,
                                      true),
        MakeCase<NetPacket_IntIntString>("server-list request", Out, 17, &FillServerListRequest,
                                         Cat({{0x03, 0x00, 0x10}, v916, Str("ios")}), &SameIntIntString, 3, true),
    };
}

TEST(LoginPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : LoginCases()) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(LoginPacketsCodec, IdsUseTheClassOfTheirConnectionAndDirection) {
    // Id 9 is listed for both connections with the same class, while id 6 has one class when
    // received and another when sent. The text name and the C++ type in a row describe the same
    // class and change together.
    const IdClass rows[] = {
        {In, 2, "NetPacket_DownloadFile", &IsA<NetPacket_DownloadFile>, false},
        {In, 5, "NetPacket_StringString", &IsA<NetPacket_StringString>, false},
        {In, 6, "NetPacket_IntInt", &IsA<NetPacket_IntInt>, false},
        {In, 9, "NetPacket_IntString", &IsA<NetPacket_IntString>, false},
        {In, 10, "NetPacket_Ping", &IsA<NetPacket_Ping>, false},
        {In, 33, "NetPacket_IntStringString", &IsA<NetPacket_IntStringString>, false},
        {In, 35, "NetPacket_StringString", &IsA<NetPacket_StringString>, false},
        {In, 37, "NetPacket_IntStringString", &IsA<NetPacket_IntStringString>, false},
        {In, 39, "NetPacket_Null", &IsA<NetPacket_Null>, false},
        {In, 363, "NetPacket_Null", &IsA<NetPacket_Null>, false},
        {In, 392, "NetPacket_String", &IsA<NetPacket_String>, false},
        {Out, 6, "NetPacket_IntIntString", &IsA<NetPacket_IntIntString>, false},
        {Out, 10, "NetPacket_Ping", &IsA<NetPacket_Ping>, false},
        {In, 8, "NetPacket_ListGameServer", &IsA<NetPacket_ListGameServer>, true},
        {In, 9, "NetPacket_IntString", &IsA<NetPacket_IntString>, true},
        {Out, 17, "NetPacket_IntIntString", &IsA<NetPacket_IntIntString>, true},
    };
    CheckIdClasses(rows);

    // The server list arrives on its own connection only, and the handshake
    // and heartbeat belong to the game connection.
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    // Without a third argument the lookup concerns the game connection, where id 8 must be
    // unknown.
    EXPECT_EQ(reg.Find(In, 8), nullptr);
    // Passing true asks for the server-list connection. These lookups must give null and not fall
    // back to the game connection's class for the same id.
    EXPECT_EQ(reg.Find(In, 6, true), nullptr);
    EXPECT_EQ(reg.Find(In, 10, true), nullptr);
    EXPECT_EQ(reg.Find(Out, 6, true), nullptr);
}

}  // namespace loginpackets_test

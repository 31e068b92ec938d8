/*
 * Checks the packets for chat, voice, tips and mail. Fill functions set up samples, comparison
 * functions match two packets field by field, and a table joins them with the exact bytes expected
 * on the wire. The same samples are reused by the test of the describer text. Further tests build
 * payloads by hand to probe the optional voice block, mail counts larger than the data, and
 * requests sent with nothing set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/ChatPackets.h"
#include "PacketTestSupport.h"

namespace chatpackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_Int;
using Tessarine::NetPacket_Int64;
using Tessarine::NetPacket_MailList;
using Tessarine::NetPacket_Msg;
using Tessarine::NetPacket_Null;
using Tessarine::NetPacket_String;
using Tessarine::NetPacket_Tipinfo;
using Tessarine::NetPacket_VoiceChat;
using Tessarine::NetPacket_VoiceChat_RequestData;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::IsA;
using packet_test_support::MakeCase;
using packet_test_support::ReadFrame;
using packet_test_support::Str;
using packet_test_support::U32;
using packet_test_support::Written;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples and their comparisons ----

void FillBroadcast(NetPacket_Msg& p) {
    // The receiver stays empty, so the payload must still hold a zero byte for it between the
    // sender and the VIP level.
    p.channel = 4;
    p.text = "hi";
    p.sender = "Ann";
    p.vipLevel = 7;
}
// The mirror of the broadcast sample: here the receiver is set and the VIP level stays 0.
void FillPrivateSay(NetPacket_Msg& p) {
    p.channel = 1;
    p.text = "yo";
    p.sender = "Me";
    p.receiver = "Bo";
}
// Covers unset fields too, so a value that slips into a neighbouring empty field is caught. A
// field added to the packet needs a line here, or the round trip will not notice its loss.
void SameMsg(const NetPacket_Msg& a, const NetPacket_Msg& b) {
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.sender, b.sender);
    EXPECT_EQ(a.receiver, b.receiver);
    EXPECT_EQ(a.vipLevel, b.vipLevel);
}

// dataLength and data are set separately because the wire carries both: the announced length as a
// fixed word, then the block with its own varint length.
void FillVoiceWithData(NetPacket_VoiceChat& p) {
    p.channel = 2;
    p.sender = "Ann";
    p.unused = 9;
    // Four different byte values, expected as 0x04 0x03 0x02 0x01, pin down the byte order.
    p.voiceId = 0x01020304;
    p.recordTime = 3;
    p.dataLength = 3;
    p.data = {'a', 'b', 'c'};
}
// A dataLength of 0 means that no block follows at all, not even a zero length byte. The unused
// word is left at 0 but is still sent.
void FillVoiceNoData(NetPacket_VoiceChat& p) {
    p.channel = 0;
    p.sender = "Bo";
    p.voiceId = 12;
    p.recordTime = 1;
}
void SameVoice(const NetPacket_VoiceChat& a, const NetPacket_VoiceChat& b) {
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_EQ(a.sender, b.sender);
    EXPECT_EQ(a.unused, b.unused);
    EXPECT_EQ(a.voiceId, b.voiceId);
    EXPECT_EQ(a.recordTime, b.recordTime);
    EXPECT_EQ(a.dataLength, b.dataLength);
    EXPECT_EQ(a.data, b.data);
}

// The same class serves as request and reply under id 373. A request leaves the length and record
// time at 0.
void FillVoiceRequest(NetPacket_VoiceChat_RequestData& p) {
    p.voiceId = 77;
    p.channel = 1;
}
// The record time is nonzero because it comes after the block, so a misjudged block length would
// show up in it.
void FillVoiceReply(NetPacket_VoiceChat_RequestData& p) {
    p.voiceId = 77;
    p.channel = 1;
    p.dataLength = 2;
    p.data = {0x10, 0x20};
    p.recordTime = 5;
}
void SameVoiceData(const NetPacket_VoiceChat_RequestData& a, const NetPacket_VoiceChat_RequestData& b) {
    EXPECT_EQ(a.voiceId, b.voiceId);
    EXPECT_EQ(a.channel, b.channel);
    EXPECT_EQ(a.dataLength, b.dataLength);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.recordTime, b.recordTime);
}

void FillTip(NetPacket_Tipinfo& p) {
    // Eight different bytes show the order of the raw 64-bit id and would reveal a cut to 32 bits.
    p.tipId = 0x0102030405060708ULL;
    p.flag = 1;
    p.kind = "LossItem";
    // data2 is skipped on purpose: it must go out as a zero byte in its place, or "x" would be
    // read back as the second text.
    p.data1 = "2";
    p.data3 = "x";
}
void SameTip(const NetPacket_Tipinfo& a, const NetPacket_Tipinfo& b) {
    EXPECT_EQ(a.tipId, b.tipId);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.data1, b.data1);
    EXPECT_EQ(a.data2, b.data2);
    EXPECT_EQ(a.data3, b.data3);
}

void FillMailList(NetPacket_MailList& p) {
    p.entries.resize(2);
    // Ids are zigzag varints. -1 maps to 1 and is sent as 0x02; 300 maps to 600, and (600 << 2) |
    // 1 = 2401 gives 0x61 0x09.
    p.entries[0].id = -1;
    p.entries[0].kind = "SystemAward";
    p.entries[0].data = "d1";
    p.entries[1].id = 300;
    p.refresh = 1;
}
// MakeCase takes a fill function, so the empty list uses one that leaves the packet as
// constructed.
void FillEmptyMailList(NetPacket_MailList&) {}
void SameMailList(const NetPacket_MailList& a, const NetPacket_MailList& b) {
    // Stops here when the sizes differ, since the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(a.entries.size(), b.entries.size());
    for (size_t i = 0; i < a.entries.size(); ++i) {
        EXPECT_EQ(a.entries[i].id, b.entries[i].id);
        EXPECT_EQ(a.entries[i].kind, b.entries[i].kind);
        EXPECT_EQ(a.entries[i].data, b.entries[i].data);
    }
    EXPECT_EQ(a.refresh, b.refresh);
}

// The packets of chat, voice chat, tips and mail, each with the bytes it must
// produce; raw fields are spelled out byte by byte.
std::vector<CodecCase> ChatCases() {
    // Each row joins a fill function, the payload it must produce and the matching comparison. The
    // two voice classes place the record time differently: before the data length in 372, after
    // the block in 373.
    return {
        MakeCase<NetPacket_Msg>("broadcast", In, 57, &FillBroadcast,
                                Cat({U32(4), Str("hi"), Str("Ann"), {0x00}, {0x07}}), &SameMsg, 0),
        MakeCase<NetPacket_Msg>("private say", Out, 57, &FillPrivateSay,
                                Cat({{0x01, 0x00, 0x00, 0x00}, Str("yo"), Str("Me"), Str("Bo"), {0x00}}), &SameMsg,
                                0),
        // Data length 3, then the block with its own varint length.
        MakeCase<NetPacket_VoiceChat>("voice with data", In, 372, &FillVoiceWithData,
                                      Cat({U32(2), Str("Ann"), U32(9), {0x04, 0x03, 0x02, 0x01}, U32(3), U32(3),
                                           {0x06, 'a', 'b', 'c'}}),
                                      &SameVoice, 0),
        MakeCase<NetPacket_VoiceChat>("voice without data", In, 372, &FillVoiceNoData,
                                      Cat({U32(0), Str("Bo"), U32(0), U32(12), U32(1), U32(0)}), &SameVoice, 0),
        MakeCase<NetPacket_VoiceChat_RequestData>("voice data request", Out, 373, &FillVoiceRequest,
                                                  Cat({U32(77), U32(1), U32(0), U32(0)}), &SameVoiceData, 0),
        // The block sits between the length and the record time.
        MakeCase<NetPacket_VoiceChat_RequestData>("voice data reply", In, 373, &FillVoiceReply,
                                                  Cat({U32(77), U32(1), U32(2), {0x04, 0x10, 0x20}, U32(5)}),
                                                  &SameVoiceData, 0),
        MakeCase<NetPacket_Tipinfo>(
            "tip", In, 135, &FillTip,
            Cat({{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, {0x01}, Str("LossItem"), Str("2"), {0x00}, Str("x")}),
            &SameTip, 1),
        // Per entry: zigzag id, then the data text before the kind.
        MakeCase<NetPacket_MailList>(
            "mail list", In, 137, &FillMailList,
            Cat({{0x04}, {0x02}, Str("d1"), Str("SystemAward"), {0x61, 0x09}, {0x00}, {0x00}, {0x01}}),
            &SameMailList, 0),
        MakeCase<NetPacket_MailList>("empty mail list", In, 137, &FillEmptyMailList, {0x00, 0x00}, &SameMailList,
                                     0),
    };
}

TEST(ChatPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : ChatCases()) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(ChatPacketsCodec, IdsUseTheClassOfTheirDirection) {
    // Several ids share a general class, such as NetPacket_String for 151, 152 and 391. Others
    // change with direction: 137 is the mail list when received and a single integer when sent.
    const IdClass rows[] = {
        {In, 57, "NetPacket_Msg", &IsA<NetPacket_Msg>, false},
        {In, 135, "NetPacket_Tipinfo", &IsA<NetPacket_Tipinfo>, false},
        {In, 136, "NetPacket_Int64", &IsA<NetPacket_Int64>, false},
        {In, 137, "NetPacket_MailList", &IsA<NetPacket_MailList>, false},
        {In, 151, "NetPacket_String", &IsA<NetPacket_String>, false},
        {In, 152, "NetPacket_String", &IsA<NetPacket_String>, false},
        {In, 372, "NetPacket_VoiceChat", &IsA<NetPacket_VoiceChat>, false},
        {In, 373, "NetPacket_VoiceChat_RequestData", &IsA<NetPacket_VoiceChat_RequestData>, false},
        {In, 391, "NetPacket_String", &IsA<NetPacket_String>, false},
        {Out, 57, "NetPacket_Msg", &IsA<NetPacket_Msg>, false},
        {Out, 135, "NetPacket_Null", &IsA<NetPacket_Null>, false},
        {Out, 136, "NetPacket_Int64", &IsA<NetPacket_Int64>, false},
        {Out, 137, "NetPacket_Int", &IsA<NetPacket_Int>, false},
        {Out, 373, "NetPacket_VoiceChat_RequestData", &IsA<NetPacket_VoiceChat_RequestData>, false},
    };
    CheckIdClasses(rows);
    // The client only receives the voice notice.
    EXPECT_EQ(NetPacketRegistry::Instance().Find(Out, 372), nullptr);
}

// ---- the voice data block ----

TEST(ChatPacketsVoice, DataBlockLayouts) {
    // One table for both voice classes. For rows with ok false, the last two values are not
    // compared.
    struct Row {
        const char* label;
        unsigned short id;
        Bytes payload;
        bool ok;
        std::string data;
        unsigned int recordTime;
    } const rows[] = {
        // The block's own length counts, not the announced data length.
        {"notice, block shorter than announced", 372,
         Cat({U32(1), Str("A"), U32(0), U32(5), U32(9), U32(5), {0x06, 'x', 'y', 'z'}}), true, "xyz", 9},
        {"notice, huge announced length, small block", 372,
         Cat({U32(1), Str("A"), U32(0), U32(5), U32(9), U32(0xFFFFFFFF), {0x02, 'q'}}), true, "q", 9},
        {"notice, block past the frame", 372,
         Cat({U32(1), Str("A"), U32(0), U32(5), U32(9), U32(3), {0x08, 'x', 'y', 'z'}}), false, "", 0},
        {"notice, block length missing", 372, Cat({U32(1), Str("A"), U32(0), U32(5), U32(9), U32(3)}), false, "", 0},
        // No block when the length is 0: the next bytes are the record time.
        {"data, length 0", 373, Cat({U32(5), U32(1), U32(0), U32(0x0000002A)}), true, "", 42},
        {"data, block past the frame", 373, Cat({U32(5), U32(1), U32(4), {0x10, 'a', 'b'}, U32(7)}), false, "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const Bytes frame = Frame(r.id, r.payload);
        std::string data;
        unsigned int recordTime = 0;
        bool ok = false;
        // The two classes are separate types, so each branch reads its own and copies the results
        // into shared locals for the checks below.
        if (r.id == 372) {
            NetPacket_VoiceChat p(0);
            ok = ReadFrame(p, frame);
            // Copied by its actual size, not by dataLength, which may announce 5 or even 2^32 - 1
            // bytes where the block holds 3 or 1.
            data.assign(p.data.begin(), p.data.end());
            recordTime = p.recordTime;
        } else {
            NetPacket_VoiceChat_RequestData p(0);
            ok = ReadFrame(p, frame);
            data.assign(p.data.begin(), p.data.end());
            recordTime = p.recordTime;
        }
        // In the failing rows the block wants more than is left: 0x08 asks for 4 bytes with 3
        // present, and 0x10 asks for 8 where 'a', 'b' and the four bytes of the record time make
        // 6.
        EXPECT_EQ(ok, r.ok);
        if (r.ok) {
            EXPECT_EQ(data, r.data);
            EXPECT_EQ(recordTime, r.recordTime);
        }
    }
}

// ---- list counts ----

TEST(ChatPacketsMailList, OversizedCountsFail) {
    // The count is given as raw bytes next to the number of entries really present. 0x08 is 4, the
    // five-byte form ending in 0x0f is 2^31 - 1, and 0x0b 0x00 0x02 is 0x02000b >> 3 = 16385.
    struct Row {
        const char* label;
        Bytes count;
        unsigned int present;
    } const rows[] = {
        {"count beyond the entries present", {0x08}, 2},      // 4 announced
        {"count far beyond the frame", {0xef, 0xff, 0xff, 0xff, 0x0f}, 3},
        {"count above the bound", {0x0b, 0x00, 0x02}, 20},  // 16385
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Bytes payload = r.count;
        // An empty entry is three zero bytes: the id, the data text and the kind.
        for (unsigned int i = 0; i < r.present; ++i) payload.insert(payload.end(), {0x00, 0x00, 0x00});
        // The refresh byte that closes a list, so the payload would be complete if the count
        // matched the entries.
        payload.push_back(0x01);
        NetPacket_MailList p(0);
        EXPECT_FALSE(ReadFrame(p, Frame(137, payload)));
        // Even after a failed read the list may not have grown to the announced count, so a tiny
        // frame cannot make the reader create millions of entries.
        EXPECT_LE(p.entries.size(), r.present);
    }
}

// ---- unset fields and transcript lines ----

TEST(ChatPacketsRequests, UnsetFieldsAreSentAsZero) {
    NetPacket_Msg msg(57);
    // Eight zero bytes: four for the fixed channel word, one for each of the three empty strings
    // and one for the raw VIP level.
    EXPECT_EQ(Written(msg), Frame(57, Cat({U32(0), {0x00, 0x00, 0x00}, {0x00}})));
    NetPacket_VoiceChat_RequestData ask(373);
    // Four fixed words and nothing between them, because a data length of 0 leaves the block out.
    EXPECT_EQ(Written(ask), Frame(373, Cat({U32(0), U32(0), U32(0), U32(0)})));
}

TEST(ChatPacketsDescribe, TranscriptLinesRedactStrings) {
    NetPacket_Msg msg(57);
    FillPrivateSay(msg);
    EXPECT_EQ(Describe(msg, Out, false), "channel=1 text=\"yo\" sender=\"Me\" receiver=\"Bo\" vipLevel=0");
    // The last argument turns on redaction: texts shrink to their byte counts while numbers such
    // as the channel stay readable.
    EXPECT_EQ(Describe(msg, Out, true), "channel=1 text=<2 bytes> sender=<2 bytes> receiver=<2 bytes> vipLevel=0");

    NetPacket_VoiceChat_RequestData ask(373);
    FillVoiceReply(ask);
    // The voice block is shown as a byte count as well, next to the announced length it normally
    // equals.
    EXPECT_EQ(Describe(ask, Out, true), "voiceId=77 channel=1 dataLength=2 data=<2 bytes> recordTime=5");

    NetPacket_MailList mail(137);
    mail.entries.resize(10);
    const std::string line = Describe(mail, In, true);
    // Ten entries exceed the eight that are printed, and the refresh flag must still follow the
    // shortened list.
    EXPECT_NE(line.find("...(2 more)] refresh=0"), std::string::npos) << line;

    for (const char* name : {"NetPacket_VoiceChat", "NetPacket_Tipinfo"}) {
        // Looked up by class name instead of id, to confirm that these two classes are registered
        // with a describer; the null check has to come first because the next line dereferences
        // the result.
        const NetPacketClass* cls = NetPacketRegistry::Instance().FindClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_NE(cls->describe, nullptr) << name;
    }
}

}  // namespace chatpackets_test

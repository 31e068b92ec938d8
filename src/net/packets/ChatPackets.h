#pragma once
// Packets of chat, voice chat, tips, mail and notices.

#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One chat message (57, both directions).
class NetPacket_Msg : public NetPacket {
public:
    explicit NetPacket_Msg(unsigned short packetId) : NetPacket(packetId), channel(0), vipLevel(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int channel;  // raw u32: 0 world, 1 private, 2 guild, 3 system, 4 broadcast (received only)
    kdx_singlebyte::XString text;
    kdx_singlebyte::XString sender;    // the sender's show name
    kdx_singlebyte::XString receiver;  // private channel only
    unsigned char vipLevel;            // raw u8; 0 when the client sends
};

// A voice message is available (372, server to client). The voice data
// follows only when dataLength is not 0; its own block length is what counts.
class NetPacket_VoiceChat : public NetPacket {
public:
    explicit NetPacket_VoiceChat(unsigned short packetId)
        : NetPacket(packetId), channel(0), unused(0), voiceId(0), recordTime(0), dataLength(0) {}
    // A data block longer than the bytes left fails the read.
    bool OnRead(const NetReadStream& in) override;
    // The block is written when dataLength is not 0.
    bool OnWrite(NetWriteStream& out) override;

    unsigned int channel;  // raw u32
    kdx_singlebyte::XString sender;
    unsigned int unused;   // raw u32
    unsigned int voiceId;  // raw u32
    unsigned int recordTime;  // raw u32
    unsigned int dataLength;  // raw u32; 0 = no data block
    std::vector<char> data;
};

// The data of one voice message (373, both directions). The request carries
// the voice id and channel only.
class NetPacket_VoiceChat_RequestData : public NetPacket {
public:
    explicit NetPacket_VoiceChat_RequestData(unsigned short packetId)
        : NetPacket(packetId), voiceId(0), channel(0), dataLength(0), recordTime(0) {}
    // A data block longer than the bytes left fails the read.
    bool OnRead(const NetReadStream& in) override;
    // The block is written when dataLength is not 0.
    bool OnWrite(NetWriteStream& out) override;

    unsigned int voiceId;     // raw u32
    unsigned int channel;     // raw u32
    unsigned int dataLength;  // raw u32; 0 = no data block
    std::vector<char> data;
    unsigned int recordTime;  // raw u32
};

// One tip for the hero's tip list (135, server to client).
class NetPacket_Tipinfo : public NetPacket {
public:
    explicit NetPacket_Tipinfo(unsigned short packetId) : NetPacket(packetId), tipId(0), flag(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned long long tipId;  // 8 raw bytes
    unsigned char flag;        // handed to the tip list, unused there
    kdx_singlebyte::XString kind;  // the name of the action that executes it
    kdx_singlebyte::XString data1;
    kdx_singlebyte::XString data2;
    kdx_singlebyte::XString data3;
};

// One mailbox entry. On the wire the data text precedes the kind.
struct MailListUnit {
    MailListUnit() : id(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    long long id;  // tip id
    kdx_singlebyte::XString kind;
    kdx_singlebyte::XString data;  // first data text
};

// The tips of the mailbox (137, server to client).
class NetPacket_MailList : public NetPacket {
public:
    // Counts beyond this are refused on reading.
    static constexpr unsigned long c_MaxEntries = 16384;

    explicit NetPacket_MailList(unsigned short packetId) : NetPacket(packetId), refresh(0) {}
    bool OnRead(const NetReadStream& in) override;
    // Writes at most c_MaxEntries entries.
    bool OnWrite(NetWriteStream& out) override;

    std::vector<MailListUnit> entries;
    unsigned char refresh;  // raw u8; non-zero makes the mailbox redraw its lists
};

}  // namespace Tessarine

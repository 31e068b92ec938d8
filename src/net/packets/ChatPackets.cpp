/*
 * Moves chat, voice, tip and mailbox packets to and from bytes, and prints their fields for a
 * transcript. Each OnRead takes the fields in the order its OnWrite puts them out, and nothing on
 * the wire names a field, so the two change together. A failed read shows up in the stream's error
 * flag, which the OnRead methods turn into their result. RegisterChatPackets ties each class to a
 * factory and to a describer built from its field function.
 */
#include "net/packets/ChatPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace chatpackets_detail {

// Smallest mailbox entry on the wire: a one-byte varint and two empty strings.
const unsigned long c_MinMailEntryBytes = 3;
// Mailbox entries shown in a transcript line before the rest is summarised.
const size_t c_MaxShownMailEntries = 8;

// Raw fields lie on the wire as they lie in memory (little-endian).
template <class T>
void ReadRawField(const NetReadStream& in, T& v) {
    // The member's declared type sets the width on the wire: an unsigned int takes 4 bytes, an
    // unsigned char 1. Changing a type in the header therefore changes the format.
    in.ReadRaw(&v, sizeof(v));
}

// T must be a plain number: the object's own bytes go out, so a string or vector would send its
// internals instead of its content.
template <class T>
void WriteRawField(NetWriteStream& out, const T& v) {
    out.Write(&v, sizeof(v));
}

// The voice data block: a block that claims more bytes than the frame still
// holds is a broken packet, not a shorter voice.
void ReadVoiceData(const NetReadStream& in, std::vector<char>& data) {
    // Cleared before anything can fail, so a broken block leaves no bytes of an earlier voice
    // behind.
    data.clear();
    unsigned long long n = in.ReadUInt64();
    if (in.error) return;
    // Tested before the resize, so a false length allocates nothing. A length of 5 with 3 bytes
    // left fails; a length equal to the rest is accepted.
    if (n > in.Remaining()) {
        // The function returns nothing, so the flag is the only way the callers learn of the
        // failure.
        in.error = true;
        return;
    }
    data.resize(static_cast<size_t>(n));
    // An empty vector may give a null data pointer, so a block of length 0 skips the read.
    if (n) in.Read(data.data(), static_cast<unsigned long>(n));
}

void WriteVoiceData(NetWriteStream& out, const std::vector<char>& data) {
    // A block the length field cannot carry is sent empty, never cut.
    const unsigned int n = data.size() <= 0xFFFFFFFFul ? static_cast<unsigned int>(data.size()) : 0;
    out.WriteBinary(data.data(), n);
}

}  // namespace chatpackets_detail

bool NetPacket_Msg::OnRead(const NetReadStream& in) {
    chatpackets_detail::ReadRawField(in, channel);
    in >> text >> sender >> receiver;
    chatpackets_detail::ReadRawField(in, vipLevel);
    // One test at the end covers all five fields.
    return !in.error;
}

bool NetPacket_Msg::OnWrite(NetWriteStream& out) {
    chatpackets_detail::WriteRawField(out, channel);
    out.WriteString(text);
    out.WriteString(sender);
    out.WriteString(receiver);
    chatpackets_detail::WriteRawField(out, vipLevel);
    return true;
}

bool NetPacket_VoiceChat::OnRead(const NetReadStream& in) {
    using chatpackets_detail::ReadRawField;
    ReadRawField(in, channel);
    in >> sender;
    ReadRawField(in, unused);
    ReadRawField(in, voiceId);
    ReadRawField(in, recordTime);
    ReadRawField(in, dataLength);
    data.clear();
    // The error test comes first because dataLength means nothing after a failed read. Its value
    // only tells that a block follows: dataLength 10 before a block of 4 bytes gives 4 bytes in
    // data.
    if (!in.error && dataLength > 0) chatpackets_detail::ReadVoiceData(in, data);
    return !in.error;
}

bool NetPacket_VoiceChat::OnWrite(NetWriteStream& out) {
    using chatpackets_detail::WriteRawField;
    WriteRawField(out, channel);
    out.WriteString(sender);
    WriteRawField(out, unused);
    WriteRawField(out, voiceId);
    WriteRawField(out, recordTime);
    WriteRawField(out, dataLength);
    // Tests dataLength, as the reader does, not the size of data. With dataLength 10 and empty
    // data an empty block must still go out, or the reader would take the following bytes for its
    // length.
    if (dataLength > 0) chatpackets_detail::WriteVoiceData(out, data);
    return true;
}

bool NetPacket_VoiceChat_RequestData::OnRead(const NetReadStream& in) {
    using chatpackets_detail::ReadRawField;
    ReadRawField(in, voiceId);
    ReadRawField(in, channel);
    ReadRawField(in, dataLength);
    data.clear();
    if (!in.error && dataLength > 0) chatpackets_detail::ReadVoiceData(in, data);
    // Here recordTime lies behind the voice block, while NetPacket_VoiceChat has it in front.
    ReadRawField(in, recordTime);
    return !in.error;
}

bool NetPacket_VoiceChat_RequestData::OnWrite(NetWriteStream& out) {
    using chatpackets_detail::WriteRawField;
    WriteRawField(out, voiceId);
    WriteRawField(out, channel);
    WriteRawField(out, dataLength);
    if (dataLength > 0) chatpackets_detail::WriteVoiceData(out, data);
    WriteRawField(out, recordTime);
    return true;
}

bool NetPacket_Tipinfo::OnRead(const NetReadStream& in) {
    chatpackets_detail::ReadRawField(in, tipId);
    chatpackets_detail::ReadRawField(in, flag);
    in >> kind >> data1 >> data2 >> data3;
    return !in.error;
}

bool NetPacket_Tipinfo::OnWrite(NetWriteStream& out) {
    chatpackets_detail::WriteRawField(out, tipId);
    chatpackets_detail::WriteRawField(out, flag);
    out.WriteString(kind);
    out.WriteString(data1);
    out.WriteString(data2);
    out.WriteString(data3);
    return true;
}

bool MailListUnit::Read(const NetReadStream& in) {
    // Goes through ReadInt64, not ReadRawField as the tip id of NetPacket_Tipinfo does, so the two
    // ids differ on the wire.
    id = in.ReadInt64();
    in >> data >> kind;
    return !in.error;
}

void MailListUnit::Write(NetWriteStream& out) const {
    out.WriteInt64(id);
    out.WriteString(data);
    out.WriteString(kind);
}

bool NetPacket_MailList::OnRead(const NetReadStream& in) {
    entries.clear();
    unsigned int n = in.ReadUInt32();
    // Must stay ahead of the resize, so that a refused count allocates nothing. At 3 bytes an
    // entry, 10 entries need at least 30 bytes.
    if (!in.CheckCount(n, chatpackets_detail::c_MinMailEntryBytes, c_MaxEntries)) return false;
    entries.resize(n);
    // The result of Read can be dropped because the loop tests the same flag. After a failure the
    // remaining entries keep their default values and the packet is reported as broken.
    for (unsigned int i = 0; i < n && !in.error; ++i) entries[i].Read(in);
    chatpackets_detail::ReadRawField(in, refresh);
    return !in.error;
}

bool NetPacket_MailList::OnWrite(NetWriteStream& out) {
    // The count sent and the loop share this capped number. With 20000 entries, 16384 is written,
    // then that many records, so refresh still lies where the reader expects it.
    const size_t n = entries.size() < c_MaxEntries ? entries.size() : c_MaxEntries;
    out.WriteUInt32(static_cast<unsigned int>(n));
    for (size_t i = 0; i < n; ++i) entries[i].Write(out);
    chatpackets_detail::WriteRawField(out, refresh);
    return true;
}

// ---- describers ----

namespace chatpackets_detail {

// The field function is a template argument, which gives every instance the same plain signature
// for the registry. A packet of another class makes the cast null: the result is false and the
// line stays untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void MsgFields(const NetPacket_Msg& p, NetFieldLine& l) {
    l.UInt("channel", p.channel);
    l.Str("text", p.text);
    l.Str("sender", p.sender);
    l.Str("receiver", p.receiver);
    l.UInt("vipLevel", p.vipLevel);
}

void VoiceChatFields(const NetPacket_VoiceChat& p, NetFieldLine& l) {
    l.UInt("channel", p.channel);
    l.Str("sender", p.sender);
    l.UInt("unused", p.unused);
    l.UInt("voiceId", p.voiceId);
    l.UInt("recordTime", p.recordTime);
    l.UInt("dataLength", p.dataLength);
    l.Bytes("data", p.data.data(), static_cast<unsigned long>(p.data.size()));
}

void VoiceChatRequestDataFields(const NetPacket_VoiceChat_RequestData& p, NetFieldLine& l) {
    l.UInt("voiceId", p.voiceId);
    l.UInt("channel", p.channel);
    l.UInt("dataLength", p.dataLength);
    l.Bytes("data", p.data.data(), static_cast<unsigned long>(p.data.size()));
    l.UInt("recordTime", p.recordTime);
}

void TipinfoFields(const NetPacket_Tipinfo& p, NetFieldLine& l) {
    l.UInt("tipId", p.tipId);
    l.UInt("flag", p.flag);
    l.Str("kind", p.kind);
    l.Str("data1", p.data1);
    l.Str("data2", p.data2);
    l.Str("data3", p.data3);
}

void MailListFields(const NetPacket_MailList& p, NetFieldLine& l) {
    l.Open("entries");
    for (size_t i = 0; i < p.entries.size(); ++i) {
        // Reached only when a ninth entry exists. With 11 entries, 0 to 7 are printed and More
        // gets 3; with 8 the loop simply ends.
        if (i == c_MaxShownMailEntries) {
            l.More(static_cast<unsigned long>(p.entries.size() - i));
            break;
        }
        const MailListUnit& e = p.entries[i];
        l.Open(nullptr, '{');
        l.Int("id", e.id);
        l.Str("data", e.data);
        l.Str("kind", e.kind);
        l.Close('}');
    }
    l.Close();
    l.UInt("refresh", p.refresh);
}

}  // namespace chatpackets_detail

void RegisterChatPackets(NetPacketRegistry& registry) {
    namespace d = chatpackets_detail;
// Class supplies the registered name, the factory and the cast target together, so they cannot
// disagree. Renaming a class also changes its registered name.
#define TESSARINE_REGISTER_CHAT_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_CHAT_PACKET(NetPacket_Msg, MsgFields);
    TESSARINE_REGISTER_CHAT_PACKET(NetPacket_VoiceChat, VoiceChatFields);
    TESSARINE_REGISTER_CHAT_PACKET(NetPacket_VoiceChat_RequestData, VoiceChatRequestDataFields);
    TESSARINE_REGISTER_CHAT_PACKET(NetPacket_Tipinfo, TipinfoFields);
    TESSARINE_REGISTER_CHAT_PACKET(NetPacket_MailList, MailListFields);
#undef TESSARINE_REGISTER_CHAT_PACKET
}

}  // namespace Tessarine

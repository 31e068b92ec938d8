/*
 * Reads, writes and describes the packets that load a hero, its subjects, scene, buddies and
 * wallet pages. Two encodings are mixed: raw fields copied at their memory size, and varints from
 * the stream's own integer calls, so a field must use the same one in OnRead and OnWrite. The
 * reads run on after a failed field and give their verdict at the end from the stream's error
 * flag, except where a value decides what follows. The field functions print the members for a
 * transcript line, and the registration function ties them to their classes.
 */
#include "net/packets/HeroPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace heropackets_detail {

// Smallest goods record on the wire: three one-byte varints and an empty string.
const unsigned long c_MinGoodsBytes = 4;
// Goods shown in a transcript line before the rest is summarised.
const unsigned int c_MaxShownGoods = 4;

// Raw fields lie on the wire as they lie in memory (little-endian).
template <class T>
void ReadRawField(const NetReadStream& in, T& v) {
    // The number of bytes comes from the member's type, so changing that type in the header
    // changes the wire format. Only types that can be copied byte by byte may be used here.
    // Nothing is returned; the caller tests in.error.
    in.ReadRaw(&v, sizeof(v));
}

template <class T>
void WriteRawField(NetWriteStream& out, const T& v) {
    out.Write(&v, sizeof(v));
}

}  // namespace heropackets_detail

// On false the record may be partly filled. Its smallest form is the 4 bytes of c_MinGoodsBytes,
// so that constant has to follow any change of these fields.
bool GoodsNetDefine::Read(const NetReadStream& in) {
    itemId = in.ReadUInt32();
    slot = in.ReadUInt32();
    count = in.ReadUInt32();
    in >> xml;
    return !in.error;
}

void GoodsNetDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(itemId);
    out.WriteUInt32(slot);
    out.WriteUInt32(count);
    out.WriteString(xml);
}

bool NetPacket_NewHero::OnRead(const NetReadStream& in) {
    in >> roleName;
    heropackets_detail::ReadRawField(in, profession);
    return !in.error;
}

bool NetPacket_NewHero::OnWrite(NetWriteStream& out) {
    out.WriteString(roleName);
    heropackets_detail::WriteRawField(out, profession);
    return true;
}

bool NetPacket_LoadHero::OnRead(const NetReadStream& in) {
    using heropackets_detail::ReadRawField;
    in >> roleName >> showName;
    // One raw byte, then three raw words of 4 bytes: 13 bytes in all between showName and xml.
    // These are not varints, unlike the numbers of a goods record.
    ReadRawField(in, profession);
    ReadRawField(in, currency0);
    ReadRawField(in, currency1);
    ReadRawField(in, level);
    in >> xml;
    // The server number precedes the GUID on the wire.
    ReadRawField(in, serverNumber);
    ReadRawField(in, guid);
    in >> paymentText >> secondText;
    return !in.error;
}

bool NetPacket_LoadHero::OnWrite(NetWriteStream& out) {
    using heropackets_detail::WriteRawField;
    out.WriteString(roleName);
    out.WriteString(showName);
    WriteRawField(out, profession);
    WriteRawField(out, currency0);
    WriteRawField(out, currency1);
    WriteRawField(out, level);
    out.WriteString(xml);
    WriteRawField(out, serverNumber);
    WriteRawField(out, guid);
    out.WriteString(paymentText);
    out.WriteString(secondText);
    return true;
}

bool NetPacket_SynchSubject::OnRead(const NetReadStream& in) {
    // Two raw bytes for each sequence keep the sign, which matters because negative values mark
    // the end of the exchange.
    heropackets_detail::ReadRawField(in, sequenceA);
    heropackets_detail::ReadRawField(in, sequenceB);
    in >> name >> xml;
    return !in.error;
}

bool NetPacket_SynchSubject::OnWrite(NetWriteStream& out) {
    heropackets_detail::WriteRawField(out, sequenceA);
    heropackets_detail::WriteRawField(out, sequenceB);
    out.WriteString(name);
    out.WriteString(xml);
    return true;
}

bool NetPacket_EnableSubject::OnRead(const NetReadStream& in) {
    // The owner is a varint but the index after it is a raw 2-byte value, so the two calls cannot
    // be swapped for one another.
    owner = in.ReadUInt32();
    heropackets_detail::ReadRawField(in, minorIndex);
    in >> name >> xml;
    return !in.error;
}

bool NetPacket_EnableSubject::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(owner);
    heropackets_detail::WriteRawField(out, minorIndex);
    out.WriteString(name);
    out.WriteString(xml);
    return true;
}

bool NetPacket_DeleteSubject::OnRead(const NetReadStream& in) {
    in >> name;
    return !in.error;
}

bool NetPacket_DeleteSubject::OnWrite(NetWriteStream& out) {
    out.WriteString(name);
    return true;
}

bool NetPacket_EnterScene::OnRead(const NetReadStream& in) {
    using heropackets_detail::ReadRawField;
    in >> sceneName >> packKey >> command;
    // Three raw 4-byte values close the packet, 12 bytes after the last string.
    ReadRawField(in, x);
    ReadRawField(in, y);
    ReadRawField(in, unitId);
    return !in.error;
}

bool NetPacket_EnterScene::OnWrite(NetWriteStream& out) {
    using heropackets_detail::WriteRawField;
    out.WriteString(sceneName);
    out.WriteString(packKey);
    out.WriteString(command);
    WriteRawField(out, x);
    WriteRawField(out, y);
    WriteRawField(out, unitId);
    return true;
}

bool NetPacket_SynchBuddy::OnRead(const NetReadStream& in) {
    using heropackets_detail::ReadRawField;
    recordId = in.ReadUInt32();
    // This one return serves two cases: a failed read gives false, while a record id of 0 is a
    // complete packet and gives true. In both, the other members keep what they held before, so a
    // reader must test recordId first.
    if (in.error || recordId == 0) return !in.error;
    ReadRawField(in, slot);
    ReadRawField(in, keptByte);
    ReadRawField(in, mode);
    level = in.ReadUInt32();
    exp = in.ReadUInt32();
    unused = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_SynchBuddy::OnWrite(NetWriteStream& out) {
    using heropackets_detail::WriteRawField;
    out.WriteUInt32(recordId);
    // Must stop at the same point as OnRead; further fields after a zero id would be left unread.
    if (recordId == 0) return true;
    WriteRawField(out, slot);
    WriteRawField(out, keptByte);
    WriteRawField(out, mode);
    out.WriteUInt32(level);
    out.WriteUInt32(exp);
    out.WriteUInt32(unused);
    return true;
}

bool NetPacket_WalletSynchClient::OnRead(const NetReadStream& in) {
    heropackets_detail::ReadRawField(in, unit);
    heropackets_detail::ReadRawField(in, wallet);
    // The number is held in a local until it has passed the check, so count never exceeds the
    // array through a read. At 4 bytes or more for a record, a full page of 16 takes at least 64
    // bytes.
    unsigned int n = in.ReadUInt32();
    // The page holds c_MaxGoods records; a larger count is not a page of ours.
    if (!in.CheckCount(n, heropackets_detail::c_MinGoodsBytes, c_MaxGoods)) {
        // Without this a reused packet would still offer the records of its previous page.
        count = 0;
        return false;
    }
    count = n;
    // Stops at the first record that fails. count already holds the full number by then, so the
    // later slots may be stale and the page is usable only when this method returns true.
    for (unsigned int i = 0; i < count && !in.error; ++i) goods[i].Read(in);
    return !in.error;
}

bool NetPacket_WalletSynchClient::OnWrite(NetWriteStream& out) {
    heropackets_detail::WriteRawField(out, unit);
    heropackets_detail::WriteRawField(out, wallet);
    // count is a public member and may be set too high. With 20, both the number sent and the loop
    // use 16, so they agree and the array is not overrun.
    const unsigned int n = count < c_MaxGoods ? count : c_MaxGoods;
    out.WriteUInt32(n);
    for (unsigned int i = 0; i < n; ++i) goods[i].Write(out);
    return true;
}

// ---- describers ----

namespace heropackets_detail {

// Turns a typed field function into the untyped describer that the registry takes. The checked
// cast returns false for a packet of a different class instead of reading it as the wrong type.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void NewHeroFields(const NetPacket_NewHero& p, NetFieldLine& l) {
    l.Str("roleName", p.roleName);
    l.UInt("profession", p.profession);
}

void LoadHeroFields(const NetPacket_LoadHero& p, NetFieldLine& l) {
    l.Str("roleName", p.roleName);
    l.Str("showName", p.showName);
    l.UInt("profession", p.profession);
    l.UInt("currency0", p.currency0);
    l.UInt("currency1", p.currency1);
    l.UInt("level", p.level);
    l.Str("xml", p.xml);
    l.UInt("serverNumber", p.serverNumber);
    l.Hex("guid", &p.guid, sizeof(p.guid));
    l.Str("paymentText", p.paymentText);
    l.Str("secondText", p.secondText);
}

void SynchSubjectFields(const NetPacket_SynchSubject& p, NetFieldLine& l) {
    // The sequences are printed as signed numbers, so that an end marker shows as negative.
    l.Int("sequenceA", p.sequenceA);
    l.Int("sequenceB", p.sequenceB);
    l.Str("name", p.name);
    l.Str("xml", p.xml);
}

void EnableSubjectFields(const NetPacket_EnableSubject& p, NetFieldLine& l) {
    l.UInt("owner", p.owner);
    l.Int("minorIndex", p.minorIndex);
    l.Str("name", p.name);
    l.Str("xml", p.xml);
}

void DeleteSubjectFields(const NetPacket_DeleteSubject& p, NetFieldLine& l) {
    l.Str("name", p.name);
}

void EnterSceneFields(const NetPacket_EnterScene& p, NetFieldLine& l) {
    l.Str("sceneName", p.sceneName);
    l.Str("packKey", p.packKey);
    l.Str("command", p.command);
    l.Int("x", p.x);
    l.Int("y", p.y);
    l.UInt("unitId", p.unitId);
}

void SynchBuddyFields(const NetPacket_SynchBuddy& p, NetFieldLine& l) {
    l.UInt("recordId", p.recordId);
    // After a zero id the remaining members were not on the wire, so they are left out of the line
    // too.
    if (p.recordId == 0) return;
    l.UInt("slot", p.slot);
    l.UInt("keptByte", p.keptByte);
    l.UInt("mode", p.mode);
    l.UInt("level", p.level);
    l.UInt("exp", p.exp);
    l.UInt("unused", p.unused);
}

void WalletSynchClientFields(const NetPacket_WalletSynchClient& p, NetFieldLine& l) {
    l.UInt("unit", p.unit);
    l.UInt("wallet", p.wallet);
    // Limited to the array size as in OnWrite, because the loop below indexes goods with it.
    const unsigned int n =
        p.count < NetPacket_WalletSynchClient::c_MaxGoods ? p.count : NetPacket_WalletSynchClient::c_MaxGoods;
    l.Open("goods");
    for (unsigned int i = 0; i < n; ++i) {
        // For a page of 10 goods, four are printed and More gets 6. Four or fewer are printed in
        // full.
        if (i == c_MaxShownGoods) {
            l.More(n - i);
            break;
        }
        const GoodsNetDefine& g = p.goods[i];
        // A null label opens a group without a name; the closing call has to pass the matching
        // brace.
        l.Open(nullptr, '{');
        l.UInt("itemId", g.itemId);
        l.UInt("slot", g.slot);
        l.UInt("count", g.count);
        l.Str("xml", g.xml);
        l.Close('}');
    }
    l.Close();
}

}  // namespace heropackets_detail

void RegisterHeroPackets(NetPacketRegistry& registry) {
    namespace d = heropackets_detail;
// #Class turns the class name into the registered string, so renaming a class also changes the
// name the registry knows it by. The address of the field function is bound at compile time.
#define TESSARINE_REGISTER_HERO_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_NewHero, NewHeroFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_LoadHero, LoadHeroFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_SynchSubject, SynchSubjectFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_EnableSubject, EnableSubjectFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_DeleteSubject, DeleteSubjectFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_EnterScene, EnterSceneFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_SynchBuddy, SynchBuddyFields);
    TESSARINE_REGISTER_HERO_PACKET(NetPacket_WalletSynchClient, WalletSynchClientFields);
#undef TESSARINE_REGISTER_HERO_PACKET
}

}  // namespace Tessarine

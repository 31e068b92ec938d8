/*
 * Reads and writes the packets that put players, other units, their goods and their buddies into
 * the scene, and describes and registers them. The wire has no field tags, so each OnRead depends
 * on taking fields in exactly the order and encoding its OnWrite uses. Most numbers are varints,
 * while some fields are copied raw at the size of their member. Battle data goes through one
 * shared pair of helpers with a fixed number of values. Registration ties each class name to a
 * creator and to a Describe instance that calls the matching field function.
 */
#include "net/packets/ScenePackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace scenepackets_detail {

// Smallest goods record: three one-byte varints and an empty string.
const unsigned long c_MinGoodsBytes = 4;

// No count is sent, so both ends must agree on n, and stats must have room for n values. A failed
// read doesn't stop the loop; the calling OnRead checks the error flag afterwards.
void ReadBattleData(const NetReadStream& in, unsigned int* stats, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) stats[i] = in.ReadUInt32();
}

void WriteBattleData(NetWriteStream& out, const unsigned int* stats, unsigned int n) {
    for (unsigned int i = 0; i < n; ++i) out.WriteUInt32(stats[i]);
}

}  // namespace scenepackets_detail

bool NetPacket_LoadPlayer::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    level = in.ReadUInt32();
    x = in.ReadInt();
    y = in.ReadInt();
    in >> roleName >> showName >> guildName;
    // Copied raw, so the declared width of profession is part of the wire format. Changing its
    // type would shift every field after it.
    in.ReadRaw(&profession, sizeof(profession));
    carriedPetId = in.ReadUInt32();
    petLabelValue = in.ReadUInt32();
    fashionKind = in.ReadUInt32();
    vipLevel = in.ReadUInt32();
    return !in.error;
}

// The strings written here are taken back with the stream operator in OnRead; their order among
// the numbers matters as much as that of the numbers.
bool NetPacket_LoadPlayer::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteUInt32(level);
    out.WriteInt(x);
    out.WriteInt(y);
    out.WriteString(roleName);
    out.WriteString(showName);
    out.WriteString(guildName);
    out.Write(&profession, sizeof(profession));
    out.WriteUInt32(carriedPetId);
    out.WriteUInt32(petLabelValue);
    out.WriteUInt32(fashionKind);
    out.WriteUInt32(vipLevel);
    return true;
}

bool NetPacket_LoadPopulace::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    npcId = in.ReadUInt32();
    x = in.ReadInt();
    y = in.ReadInt();
    // Scale and flags are raw bytes at their members' own sizes, unlike the varints before them.
    in.ReadRaw(&scale, sizeof(scale));
    in.ReadRaw(&flags, sizeof(flags));
    return !in.error;
}

bool NetPacket_LoadPopulace::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteUInt32(npcId);
    out.WriteInt(x);
    out.WriteInt(y);
    out.Write(&scale, sizeof(scale));
    out.Write(&flags, sizeof(flags));
    return true;
}

// The array's declared size sets how many raw values are read, with no count in the frame.
bool NetPacket_LoadBuddy::OnRead(const NetReadStream& in) {
    for (unsigned int& v : values) in.ReadRaw(&v, sizeof(v));
    return !in.error;
}

bool NetPacket_LoadBuddy::OnWrite(NetWriteStream& out) {
    for (const unsigned int& v : values) out.Write(&v, sizeof(v));
    return true;
}

// Carries many of the fields of NetPacket_LoadPlayer in another order: the names come first, and
// profession sits between showName and guildName. The two layouts can't share reading code as they
// stand.
bool NetPacket_SynchPlayer::OnRead(const NetReadStream& in) {
    in >> roleName >> showName;
    in.ReadRaw(&profession, sizeof(profession));
    in >> guildName;
    unitId = in.ReadUInt32();
    level = in.ReadUInt32();
    vipLevel = in.ReadUInt32();
    carriedPetId = in.ReadUInt32();
    fashionKind = in.ReadUInt32();
    // Ratings and battle data are fixed runs of varints, so changing either array's length changes
    // the frame.
    for (unsigned int& v : ratings) v = in.ReadUInt32();
    scenepackets_detail::ReadBattleData(in, battleData, c_BattleDataStats);
    return !in.error;
}

bool NetPacket_SynchPlayer::OnWrite(NetWriteStream& out) {
    out.WriteString(roleName);
    out.WriteString(showName);
    out.Write(&profession, sizeof(profession));
    out.WriteString(guildName);
    out.WriteUInt32(unitId);
    out.WriteUInt32(level);
    out.WriteUInt32(vipLevel);
    out.WriteUInt32(carriedPetId);
    out.WriteUInt32(fashionKind);
    for (unsigned int v : ratings) out.WriteUInt32(v);
    scenepackets_detail::WriteBattleData(out, battleData, c_BattleDataStats);
    return true;
}

bool NetPacket_SynchPlayersItems::OnRead(const NetReadStream& in) {
    // Reset first, so a refused count leaves the page empty and not with the goods of an earlier
    // read.
    goodsCount = 0;
    unit = in.ReadInt();
    // The count is checked against the least size of a record, so 10 goods call for at least 40
    // bytes, and against the capacity of the goods array.
    unsigned int count = in.ReadUInt32();
    // More records than the packet holds would overrun it: refuse the page.
    if (!in.CheckCount(count, scenepackets_detail::c_MinGoodsBytes, c_MaxGoods)) return false;
    for (unsigned int i = 0; i < count; ++i) {
        // The slot may still hold a record of an earlier page, so it is set to a fresh one before
        // reading.
        goods[i] = GoodsNetDefine();
        if (!goods[i].Read(in)) return false;
        // Raised only after a record was read in full. If the third of five fails, goodsCount
        // stays 2 and covers just the complete records.
        goodsCount = i + 1;
    }
    return !in.error;
}

bool NetPacket_SynchPlayersItems::OnWrite(NetWriteStream& out) {
    // Limits the loop to the array even when goodsCount was set higher. The limited number is also
    // the one written, so the count and the records that follow agree.
    const unsigned int count = goodsCount < c_MaxGoods ? goodsCount : c_MaxGoods;
    out.WriteInt(unit);
    out.WriteUInt32(count);
    for (unsigned int i = 0; i < count; ++i) goods[i].Write(out);
    return true;
}

// A buddyId of 0 is a terminator that makes the whole packet a single field; any other id is
// followed by the full record.
bool NetPacket_SynchBuddyOfPlayer::OnRead(const NetReadStream& in) {
    buddyId = in.ReadUInt32();
    if (buddyId == 0) {
        // End of the buddies: nothing follows, nothing of an earlier read stays.
        *this = NetPacket_SynchBuddyOfPlayer(id);
        // The error flag still decides here, since a zero id may also be the result of a failed
        // read.
        return !in.error;
    }
    in.ReadRaw(&slot, sizeof(slot));
    in.ReadRaw(&reserved1, sizeof(reserved1));
    level = in.ReadUInt32();
    reserved2 = in.ReadUInt32();
    reserved3 = in.ReadUInt32();
    // Uses the player packet's stat count, so changing that constant alters both frames.
    scenepackets_detail::ReadBattleData(in, battleData, NetPacket_SynchPlayer::c_BattleDataStats);
    return !in.error;
}

bool NetPacket_SynchBuddyOfPlayer::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(buddyId);
    // Mirrors the early return of OnRead: anything written after a zero id would be left unread.
    if (buddyId == 0) return true;
    out.Write(&slot, sizeof(slot));
    out.Write(&reserved1, sizeof(reserved1));
    out.WriteUInt32(level);
    out.WriteUInt32(reserved2);
    out.WriteUInt32(reserved3);
    scenepackets_detail::WriteBattleData(out, battleData, NetPacket_SynchPlayer::c_BattleDataStats);
    return true;
}

bool NetPacket_SynchEquipExterior::OnRead(const NetReadStream& in) {
    for (unsigned int& v : values) in.ReadRaw(&v, sizeof(v));
    return !in.error;
}

bool NetPacket_SynchEquipExterior::OnWrite(NetWriteStream& out) {
    for (const unsigned int& v : values) out.Write(&v, sizeof(v));
    return true;
}

// ---- describers ----

namespace scenepackets_detail {

// Goods records shown per page before the rest is summarised.
const unsigned int c_MaxShownGoods = 4;

// Checks the packet's real class before calling Fields, and returns false without adding to the
// line when it is a different one.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// Prints all n values with no cut-off, so n must not exceed the array's length.
void UIntList(NetFieldLine& l, const char* name, const unsigned int* v, unsigned int n) {
    l.Open(name);
    for (unsigned int i = 0; i < n; ++i) l.UInt(nullptr, v[i]);
    l.Close();
}

void LoadPlayerFields(const NetPacket_LoadPlayer& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.UInt("level", p.level);
    l.Int("x", p.x);
    l.Int("y", p.y);
    l.Str("roleName", p.roleName);
    l.Str("showName", p.showName);
    l.Str("guildName", p.guildName);
    l.UInt("profession", p.profession);
    l.UInt("carriedPetId", p.carriedPetId);
    l.UInt("petLabelValue", p.petLabelValue);
    l.UInt("fashionKind", p.fashionKind);
    l.UInt("vipLevel", p.vipLevel);
}

void LoadPopulaceFields(const NetPacket_LoadPopulace& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.UInt("npcId", p.npcId);
    l.Int("x", p.x);
    l.Int("y", p.y);
    // Shown as the bytes of the member rather than as a number, which is why its address and size
    // are passed.
    l.Hex("scale", &p.scale, sizeof(p.scale));
    l.UInt("flags", p.flags);
}

void LoadBuddyFields(const NetPacket_LoadBuddy& p, NetFieldLine& l) {
    // The 4 is written out by hand and has to follow the size of the values array.
    UIntList(l, "values", p.values, 4);
}

void SynchPlayerFields(const NetPacket_SynchPlayer& p, NetFieldLine& l) {
    l.Str("roleName", p.roleName);
    l.Str("showName", p.showName);
    l.UInt("profession", p.profession);
    l.Str("guildName", p.guildName);
    l.UInt("unitId", p.unitId);
    l.UInt("level", p.level);
    l.UInt("vipLevel", p.vipLevel);
    l.UInt("carriedPetId", p.carriedPetId);
    l.UInt("fashionKind", p.fashionKind);
    UIntList(l, "ratings", p.ratings, NetPacket_SynchPlayer::c_RatingCount);
    UIntList(l, "battleData", p.battleData, NetPacket_SynchPlayer::c_BattleDataStats);
}

void SynchPlayersItemsFields(const NetPacket_SynchPlayersItems& p, NetFieldLine& l) {
    // The same limit as in OnWrite, so describing a packet never indexes past the goods array.
    const unsigned int count = p.goodsCount < NetPacket_SynchPlayersItems::c_MaxGoods
                                   ? p.goodsCount
                                   : NetPacket_SynchPlayersItems::c_MaxGoods;
    l.Int("unit", p.unit);
    l.Open("goods");
    for (unsigned int i = 0; i < count; ++i) {
        // With 10 goods, the first 4 are printed and the rest is reported as 6 more; a page of 4
        // or fewer gets no summary.
        if (i == c_MaxShownGoods) {
            l.More(count - i);
            break;
        }
        l.Open(nullptr, '{');
        l.UInt("itemId", p.goods[i].itemId);
        l.UInt("slot", p.goods[i].slot);
        l.UInt("count", p.goods[i].count);
        l.Str("xml", p.goods[i].xml);
        l.Close('}');
    }
    l.Close();
}

void SynchBuddyOfPlayerFields(const NetPacket_SynchBuddyOfPlayer& p, NetFieldLine& l) {
    l.UInt("buddyId", p.buddyId);
    // The other fields aren't part of a terminating packet, so they are left out of its
    // description too.
    if (p.buddyId == 0) return;
    l.UInt("slot", p.slot);
    l.UInt("reserved1", p.reserved1);
    l.UInt("level", p.level);
    l.UInt("reserved2", p.reserved2);
    l.UInt("reserved3", p.reserved3);
    UIntList(l, "battleData", p.battleData, NetPacket_SynchPlayer::c_BattleDataStats);
}

void SynchEquipExteriorFields(const NetPacket_SynchEquipExterior& p, NetFieldLine& l) {
    UIntList(l, "values", p.values, 2);
}

}  // namespace scenepackets_detail

// The field functions are looked up in the detail namespace through the alias d, which the macro
// relies on.
void RegisterScenePackets(NetPacketRegistry& registry) {
    namespace d = scenepackets_detail;
// One line per class keeps the registered name, the creator and the describer on the same type; a
// mismatched field function would not compile.
#define TESSARINE_REGISTER_SCENE_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_LoadPlayer, LoadPlayerFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_LoadPopulace, LoadPopulaceFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_LoadBuddy, LoadBuddyFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_SynchPlayer, SynchPlayerFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_SynchPlayersItems, SynchPlayersItemsFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_SynchBuddyOfPlayer, SynchBuddyOfPlayerFields);
    TESSARINE_REGISTER_SCENE_PACKET(NetPacket_SynchEquipExterior, SynchEquipExteriorFields);
#undef TESSARINE_REGISTER_SCENE_PACKET
}

}  // namespace Tessarine

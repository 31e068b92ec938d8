/*
 * Converts the battle packets to and from their wire form and describes them for a transcript:
 * entering and leaving scenes, monster waves, results, awards and activity state. Each OnRead
 * mirrors its OnWrite field by field, and the choice between varint and raw bytes has to match as
 * well, since both kinds are mixed within one packet. Monster waves go through one shared pair of
 * helpers, which bound the count on both sides. Errors collect in the stream's flag and decide the
 * result of OnRead. RegisterBattlePackets finally binds each class name to its factory and
 * describer.
 */
#include "net/packets/BattlePackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace battlepackets_detail {

// Smallest monster record: four one-byte varints.
const unsigned long c_MinMonsterFlashBytes = 4;
// Smallest award item: two raw u32.
const unsigned long c_AwardItemBytes = 8;

// The list is emptied first, so a refused count leaves no monsters from an earlier read. If a
// record breaks off, the list keeps its announced size with the later records unread, so it may be
// used only when this returns true.
bool ReadMonsters(const NetReadStream& in, MonsterFlashList& monsters) {
    monsters.clear();
    const unsigned int count = in.ReadUInt32();
    // Tested before the resize, because the count comes from the wire and would otherwise set the
    // size of the allocation.
    if (!in.CheckCount(count, c_MinMonsterFlashBytes, MonsterFlash::c_MaxPerWave)) return false;
    monsters.resize(count);
    for (MonsterFlash& m : monsters) {
        if (!m.Read(in)) return false;
    }
    return !in.error;
}

// Never more than a reader accepts: the rest of a too-long wave is not sent.
void WriteMonsters(NetWriteStream& out, const MonsterFlashList& monsters) {
    // The full size is compared before it is narrowed, so a huge list cannot wrap round to a small
    // count. The capped number is both sent and used as the loop's limit, which keeps the two in
    // step.
    const unsigned int count = monsters.size() < MonsterFlash::c_MaxPerWave
                                   ? static_cast<unsigned int>(monsters.size())
                                   : MonsterFlash::c_MaxPerWave;
    out.WriteUInt32(count);
    for (unsigned int i = 0; i < count; ++i) monsters[i].Write(out);
}

// Gives the smaller of the list's size and the limit, compared before narrowing: 5 elements with a
// limit of 3 give 3, and 2 elements give 2. Used for the award lists, which write their counts
// raw.
template <class T>
unsigned int CappedCount(const std::vector<T>& v, unsigned int max) {
    return v.size() < max ? static_cast<unsigned int>(v.size()) : max;
}

}  // namespace battlepackets_detail

// Four varints, so a record takes at least the four bytes that ReadMonsters passes to its count
// check. A new field here means raising c_MinMonsterFlashBytes too.
bool MonsterFlash::Read(const NetReadStream& in) {
    battleId = in.ReadUInt32();
    monsterId = in.ReadUInt32();
    x = in.ReadUInt32();
    y = in.ReadUInt32();
    return !in.error;
}

// The coordinates are unsigned here, unlike the signed ones in the packet for leaving a battle.
void MonsterFlash::Write(NetWriteStream& out) const {
    out.WriteUInt32(battleId);
    out.WriteUInt32(monsterId);
    out.WriteUInt32(x);
    out.WriteUInt32(y);
}

// The tutorial member is copied as raw bytes between varints, so its size is part of the wire
// format: changing its type would shift the monster list behind it.
bool NetPacket_EnterBattleScene::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    levelId = in.ReadUInt32();
    sceneId = in.ReadUInt32();
    in.ReadRaw(&tutorial, sizeof(tutorial));
    if (!battlepackets_detail::ReadMonsters(in, monsters)) return false;
    return !in.error;
}

// A wave above the limit is cut by WriteMonsters, yet the result is still true, so the caller gets
// no sign of the cut.
bool NetPacket_EnterBattleScene::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(levelId);
    out.WriteUInt32(sceneId);
    out.Write(&tutorial, sizeof(tutorial));
    battlepackets_detail::WriteMonsters(out, monsters);
    return true;
}

// The two reserved values are kept, not skipped, so that a packet read and written again carries
// them unchanged.
bool NetPacket_EnterNextBattleScene::OnRead(const NetReadStream& in) {
    sceneId = in.ReadUInt32();
    reserved1 = in.ReadUInt32();
    reserved2 = in.ReadUInt32();
    if (!battlepackets_detail::ReadMonsters(in, monsters)) return false;
    return !in.error;
}

bool NetPacket_EnterNextBattleScene::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(sceneId);
    out.WriteUInt32(reserved1);
    out.WriteUInt32(reserved2);
    battlepackets_detail::WriteMonsters(out, monsters);
    return true;
}

// The reserved values follow the monster list, whose length varies, so they can be found only
// after the whole wave has been read.
bool NetPacket_EnterTimePrision::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    sceneId = in.ReadUInt32();
    floor = in.ReadUInt32();
    if (!battlepackets_detail::ReadMonsters(in, monsters)) return false;
    // Runs over the whole array without a count on the wire, so the array's length is part of the
    // format.
    for (unsigned int& v : reserved) v = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_EnterTimePrision::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(sceneId);
    out.WriteUInt32(floor);
    battlepackets_detail::WriteMonsters(out, monsters);
    for (unsigned int v : reserved) out.WriteUInt32(v);
    return true;
}

// The position is raw and the two advice values are varints. The sizes of x and y therefore fix
// how many bytes come before the first varint.
bool NetPacket_LeaveBattleScene::OnRead(const NetReadStream& in) {
    in.ReadRaw(&x, sizeof(x));
    in.ReadRaw(&y, sizeof(y));
    adviceA = in.ReadUInt32();
    adviceB = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_LeaveBattleScene::OnWrite(NetWriteStream& out) {
    out.Write(&x, sizeof(x));
    out.Write(&y, sizeof(y));
    out.WriteUInt32(adviceA);
    out.WriteUInt32(adviceB);
    return true;
}

// Only a wave, with no scene or battle id to say where it belongs. An empty wave is accepted: a
// count of 0 skips the loop and the result is the stream's state.
bool NetPacket_FlashMonster::OnRead(const NetReadStream& in) {
    if (!battlepackets_detail::ReadMonsters(in, monsters)) return false;
    return !in.error;
}

bool NetPacket_FlashMonster::OnWrite(NetWriteStream& out) {
    battlepackets_detail::WriteMonsters(out, monsters);
    return true;
}

// The reserved groups lie between the used fields and have to be read to reach the ones behind
// them. One of them is 64 bits wide and needs the wider read.
bool NetPacket_BattleCompleteResult::OnRead(const NetReadStream& in) {
    result = in.ReadUInt32();
    reserved64 = in.ReadUInt64();
    for (unsigned int& v : reservedA) v = in.ReadUInt32();
    duration = in.ReadUInt32();
    for (unsigned int& v : reservedB) v = in.ReadUInt32();
    customCoin1 = in.ReadUInt32();
    customCoin2 = in.ReadUInt32();
    resultExtra = in.ReadUInt32();
    return !in.error;
}

// Writes the reserved groups back where they were read; leaving one out would shift the duration
// or the coins.
bool NetPacket_BattleCompleteResult::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(result);
    out.WriteUInt64(reserved64);
    for (unsigned int v : reservedA) out.WriteUInt32(v);
    out.WriteUInt32(duration);
    for (unsigned int v : reservedB) out.WriteUInt32(v);
    out.WriteUInt32(customCoin1);
    out.WriteUInt32(customCoin2);
    out.WriteUInt32(resultExtra);
    return true;
}

// The win member is raw, the rest are varints.
bool NetPacket_JJCBattleCompleteResult::OnRead(const NetReadStream& in) {
    in.ReadRaw(&win, sizeof(win));
    duration = in.ReadUInt32();
    customCoin = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_JJCBattleCompleteResult::OnWrite(NetWriteStream& out) {
    out.Write(&win, sizeof(win));
    out.WriteUInt32(duration);
    out.WriteUInt32(customCoin);
    return true;
}

// Every field is raw, so the packet has a fixed length, set by the sizes of the members alone.
bool NetPacket_ResultAward::OnRead(const NetReadStream& in) {
    in.ReadRaw(&itemId, sizeof(itemId));
    in.ReadRaw(&itemCount, sizeof(itemCount));
    in.ReadRaw(&chestKind, sizeof(chestKind));
    in.ReadRaw(&chestIndex, sizeof(chestIndex));
    in.ReadRaw(&openedCount, sizeof(openedCount));
    return !in.error;
}

bool NetPacket_ResultAward::OnWrite(NetWriteStream& out) {
    out.Write(&itemId, sizeof(itemId));
    out.Write(&itemCount, sizeof(itemCount));
    out.Write(&chestKind, sizeof(chestKind));
    out.Write(&chestIndex, sizeof(chestIndex));
    out.Write(&openedCount, sizeof(openedCount));
    return true;
}

// Both lists are cleared before anything can fail. A refused string count leaves both empty; a
// refused item count leaves the strings already read and no items. Unlike the monster waves, the
// two counts are raw and not varints.
bool NetPacket_BattleAward::OnRead(const NetReadStream& in) {
    strings.clear();
    items.clear();
    in.ReadRaw(&copper, sizeof(copper));
    in.ReadRaw(&reserved, sizeof(reserved));
    in.ReadRaw(&secondAmount, sizeof(secondAmount));
    in.ReadRaw(&experience, sizeof(experience));
    in.ReadRaw(&kind, sizeof(kind));
    // Set to 0 because ReadRaw fills it through a pointer, and the value is used as a count
    // straight after, before the error flag is looked at.
    unsigned int stringCount = 0;
    in.ReadRaw(&stringCount, sizeof(stringCount));
    // An empty string is one byte.
    if (!in.CheckCount(stringCount, 1, c_MaxStrings)) return false;
    strings.resize(stringCount);
    for (kdx_singlebyte::XString& s : strings) in >> s;
    unsigned int itemCount = 0;
    in.ReadRaw(&itemCount, sizeof(itemCount));
    // An item always takes 8 bytes, so 10 items need 80 bytes behind the count.
    if (!in.CheckCount(itemCount, battlepackets_detail::c_AwardItemBytes, c_MaxItems)) return false;
    items.resize(itemCount);
    // The members are read one by one, so the layout of Item in memory, with its order and
    // padding, does not matter to the wire format.
    for (Item& item : items) {
        in.ReadRaw(&item.itemId, sizeof(item.itemId));
        in.ReadRaw(&item.count, sizeof(item.count));
    }
    return !in.error;
}

// Each capped count is stored in a local first, because Write needs an address and the loop has to
// use the very number that was sent. Entries beyond a limit are left out and the result is still
// true.
bool NetPacket_BattleAward::OnWrite(NetWriteStream& out) {
    using battlepackets_detail::CappedCount;
    out.Write(&copper, sizeof(copper));
    out.Write(&reserved, sizeof(reserved));
    out.Write(&secondAmount, sizeof(secondAmount));
    out.Write(&experience, sizeof(experience));
    out.Write(&kind, sizeof(kind));
    const unsigned int stringCount = CappedCount(strings, c_MaxStrings);
    out.Write(&stringCount, sizeof(stringCount));
    for (unsigned int i = 0; i < stringCount; ++i) out.WriteString(strings[i]);
    const unsigned int itemCount = CappedCount(items, c_MaxItems);
    out.Write(&itemCount, sizeof(itemCount));
    for (unsigned int i = 0; i < itemCount; ++i) {
        out.Write(&items[i].itemId, sizeof(items[i].itemId));
        out.Write(&items[i].count, sizeof(items[i].count));
    }
    return true;
}

// Two varints, then doubleMode as raw bytes at the very end, so a short packet shows up in the
// error flag checked last.
bool NetPacket_BattleActivityServer::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    activityId = in.ReadUInt32();
    in.ReadRaw(&doubleMode, sizeof(doubleMode));
    return !in.error;
}

bool NetPacket_BattleActivityServer::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteUInt32(activityId);
    out.Write(&doubleMode, sizeof(doubleMode));
    return true;
}

// ---- describers ----

namespace battlepackets_detail {

// List entries shown before the rest is summarised.
const size_t c_MaxShownEntries = 8;

// Adapts a fields function for one packet class to the common describer signature. A packet of
// another class gives a null cast, so the result is false and the line is untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// The array arrives as a bare pointer, so its length has to be passed by hand. Callers give 3 or 2
// to match the reserved arrays; if one of those changes, its call has to follow.
void UIntList(NetFieldLine& l, const char* name, const unsigned int* v, unsigned int n) {
    l.Open(name);
    for (unsigned int i = 0; i < n; ++i) l.UInt(nullptr, v[i]);
    l.Close();
}

void MonsterFields(const MonsterFlashList& monsters, NetFieldLine& l) {
    l.Open("monsters");
    for (size_t i = 0; i < monsters.size(); ++i) {
        // Tested before the entry is shown, so exactly 8 monsters print without a summary, while
        // 20 print 8 and then report 20 - 8 = 12 more. Only the transcript is shortened; the
        // packet keeps the whole wave.
        if (i == c_MaxShownEntries) {
            l.More(static_cast<unsigned long>(monsters.size() - i));
            break;
        }
        const MonsterFlash& m = monsters[i];
        l.Open(nullptr, '{');
        l.UInt("battleId", m.battleId);
        l.UInt("monsterId", m.monsterId);
        l.UInt("x", m.x);
        l.UInt("y", m.y);
        l.Close('}');
    }
    l.Close();
}

void EnterBattleSceneFields(const NetPacket_EnterBattleScene& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("levelId", p.levelId);
    l.UInt("sceneId", p.sceneId);
    l.UInt("tutorial", p.tutorial);
    MonsterFields(p.monsters, l);
}

void EnterNextBattleSceneFields(const NetPacket_EnterNextBattleScene& p, NetFieldLine& l) {
    l.UInt("sceneId", p.sceneId);
    l.UInt("reserved1", p.reserved1);
    l.UInt("reserved2", p.reserved2);
    MonsterFields(p.monsters, l);
}

// Keeps the wire order, with the reserved values after the monsters, which makes the line easy to
// compare with the bytes.
void EnterTimePrisionFields(const NetPacket_EnterTimePrision& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("sceneId", p.sceneId);
    l.UInt("floor", p.floor);
    MonsterFields(p.monsters, l);
    UIntList(l, "reserved", p.reserved, 3);
}

void LeaveBattleSceneFields(const NetPacket_LeaveBattleScene& p, NetFieldLine& l) {
    l.Int("x", p.x);
    l.Int("y", p.y);
    l.UInt("adviceA", p.adviceA);
    l.UInt("adviceB", p.adviceB);
}

void FlashMonsterFields(const NetPacket_FlashMonster& p, NetFieldLine& l) {
    MonsterFields(p.monsters, l);
}

// Shows the reserved values too, so a server that starts to fill them can be noticed in a
// transcript.
void BattleCompleteResultFields(const NetPacket_BattleCompleteResult& p, NetFieldLine& l) {
    l.UInt("result", p.result);
    l.UInt("reserved64", p.reserved64);
    UIntList(l, "reservedA", p.reservedA, 3);
    l.UInt("duration", p.duration);
    UIntList(l, "reservedB", p.reservedB, 2);
    l.UInt("customCoin1", p.customCoin1);
    l.UInt("customCoin2", p.customCoin2);
    l.UInt("resultExtra", p.resultExtra);
}

void JJCBattleCompleteResultFields(const NetPacket_JJCBattleCompleteResult& p, NetFieldLine& l) {
    l.UInt("win", p.win);
    l.UInt("duration", p.duration);
    l.UInt("customCoin", p.customCoin);
}

void ResultAwardFields(const NetPacket_ResultAward& p, NetFieldLine& l) {
    l.UInt("itemId", p.itemId);
    l.UInt("itemCount", p.itemCount);
    l.UInt("chestKind", p.chestKind);
    l.UInt("chestIndex", p.chestIndex);
    l.UInt("openedCount", p.openedCount);
}

// The four amounts are shown as signed numbers and can appear negative; the kind and the items are
// unsigned. Strings and items are cut separately, each after its own 8 entries.
void BattleAwardFields(const NetPacket_BattleAward& p, NetFieldLine& l) {
    l.Int("copper", p.copper);
    l.Int("reserved", p.reserved);
    l.Int("secondAmount", p.secondAmount);
    l.Int("experience", p.experience);
    l.UInt("kind", p.kind);
    l.Open("strings");
    for (size_t i = 0; i < p.strings.size(); ++i) {
        if (i == c_MaxShownEntries) {
            l.More(static_cast<unsigned long>(p.strings.size() - i));
            break;
        }
        l.Str(nullptr, p.strings[i]);
    }
    l.Close();
    l.Open("items");
    for (size_t i = 0; i < p.items.size(); ++i) {
        // Same cut as for the strings, but measured on the items: 9 items show 8 and report 1
        // more.
        if (i == c_MaxShownEntries) {
            l.More(static_cast<unsigned long>(p.items.size() - i));
            break;
        }
        l.Open(nullptr, '{');
        l.UInt("itemId", p.items[i].itemId);
        l.UInt("count", p.items[i].count);
        l.Close('}');
    }
    l.Close();
}

void BattleActivityServerFields(const NetPacket_BattleActivityServer& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.UInt("activityId", p.activityId);
    l.UInt("doubleMode", p.doubleMode);
}

}  // namespace battlepackets_detail

// Adds the ten battle packet classes to the given registry. A class left out of this list has no
// factory or describer from here, even if its OnRead and OnWrite are complete.
void RegisterBattlePackets(NetPacketRegistry& registry) {
    namespace d = battlepackets_detail;
// Name, factory and describer all come from the one class argument. A fields function written for
// another class does not compile, since Describe expects one that takes exactly this class.
#define TESSARINE_REGISTER_BATTLE_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_EnterBattleScene, EnterBattleSceneFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_EnterNextBattleScene, EnterNextBattleSceneFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_EnterTimePrision, EnterTimePrisionFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_LeaveBattleScene, LeaveBattleSceneFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_FlashMonster, FlashMonsterFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_BattleCompleteResult, BattleCompleteResultFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_JJCBattleCompleteResult, JJCBattleCompleteResultFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_ResultAward, ResultAwardFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_BattleAward, BattleAwardFields);
    TESSARINE_REGISTER_BATTLE_PACKET(NetPacket_BattleActivityServer, BattleActivityServerFields);
#undef TESSARINE_REGISTER_BATTLE_PACKET
}

}  // namespace Tessarine

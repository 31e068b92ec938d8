/*
 * Reads, writes and describes the pet packets: a new pet, the pet shown with a unit, pets and eggs
 * given up by index, attribute resets and a ranking list. Numbers travel through the stream's
 * integer calls, and lists carry a 64-bit count that is checked before memory is reserved. A read
 * goes on after a failed field and reports at the end from the error flag, but a refused count
 * ends it at once. The second half prints the same fields by name and registers each class with
 * its printer. Field order has to stay equal in OnRead and OnWrite.
 */
#include "net/packets/PetPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace petpackets_detail {

// Smallest encoded ranking entry: two empty strings and two one-byte varints.
const unsigned long c_MinTopEntryBytes = 4;

// Replaces the list's contents, so old items are gone even when the read fails. True with an empty
// list is the normal result for a count of 0.
bool ReadIndexList(const NetReadStream& in, std::vector<unsigned int>& list) {
    list.clear();
    unsigned long long n = in.ReadUInt64();
    // The check sees the full 64-bit count, before the cast below. Where size_t has 32 bits, a
    // count of 4294967297 would otherwise shrink to 1. An item takes one byte at least, hence the
    // second argument.
    if (!in.CheckCount(n, 1, NetPacket_GobbleUpArray::c_MaxItems)) return false;
    list.reserve(static_cast<size_t>(n));
    // The error test ends the loop after the first failed item, but the value of that failed read
    // has already been added. The list is meaningful only if the result is true.
    for (unsigned long long i = 0; i < n && !in.error; ++i) list.push_back(in.ReadUInt32());
    return !in.error;
}

void WriteIndexList(NetWriteStream& out, const std::vector<unsigned int>& list) {
    // Must stay the 64-bit call, to match the count that ReadIndexList takes.
    out.WriteUInt64(list.size());
    for (unsigned int v : list) out.WriteUInt32(v);
}

}  // namespace petpackets_detail

// ---- NetPacket_AddPet ----

NetPacket_AddPet::NetPacket_AddPet(unsigned short packetId)
    : NetPacket(packetId),
      petRecordId(0),
      experience(0),
      level(0),
      quality(0),
      star(0),
      strengthGrowth(0),
      intelligenceGrowth(0),
      muscleGrowth(0),
      carried(0),
      petEggRecordId(0),
      danSlots() {}

// Reads ten unsigned numbers and then the dan slots. The order here is the wire order, and nothing
// in the packet names or counts the fields, so one left out would shift all that follow.
bool NetPacket_AddPet::OnRead(const NetReadStream& in) {
    petRecordId = in.ReadUInt32();
    experience = in.ReadUInt32();
    level = in.ReadUInt32();
    quality = in.ReadUInt32();
    star = in.ReadUInt32();
    strengthGrowth = in.ReadUInt32();
    intelligenceGrowth = in.ReadUInt32();
    muscleGrowth = in.ReadUInt32();
    carried = in.ReadUInt32();
    petEggRecordId = in.ReadUInt32();
    // The number of slots is fixed by the array and is not sent. The slots are signed, so they use
    // ReadInt, and the loop variable is a reference so that the array itself is filled.
    for (int& d : danSlots) d = in.ReadInt();
    return !in.error;
}

bool NetPacket_AddPet::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(petRecordId);
    out.WriteUInt32(experience);
    out.WriteUInt32(level);
    out.WriteUInt32(quality);
    out.WriteUInt32(star);
    out.WriteUInt32(strengthGrowth);
    out.WriteUInt32(intelligenceGrowth);
    out.WriteUInt32(muscleGrowth);
    out.WriteUInt32(carried);
    out.WriteUInt32(petEggRecordId);
    for (int d : danSlots) out.WriteInt(d);
    return true;
}

// ---- NetPacket_SynchPlayerPet ----

NetPacket_SynchPlayerPet::NetPacket_SynchPlayerPet(unsigned short packetId)
    : NetPacket(packetId), unitId(0), petRecordId(0), labelValue(0) {}

bool NetPacket_SynchPlayerPet::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    petRecordId = in.ReadUInt32();
    // There is no test between the fields; the single look at the error flag below covers all
    // three. On false some members may hold new values and others not.
    labelValue = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_SynchPlayerPet::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteUInt32(petRecordId);
    out.WriteUInt32(labelValue);
    return true;
}

// ---- NetPacket_GobbleUpArray ----

NetPacket_GobbleUpArray::NetPacket_GobbleUpArray(unsigned short packetId) : NetPacket(packetId), petIndex(0) {}

bool NetPacket_GobbleUpArray::OnRead(const NetReadStream& in) {
    petIndex = in.ReadUInt32();
    // Cleared here because a failure in pets returns before the call that would clear eggSlots,
    // and slots of an earlier packet would remain. pets needs no such line, since its own read
    // starts by clearing it.
    eggSlots.clear();
    if (!petpackets_detail::ReadIndexList(in, pets)) return false;
    if (!petpackets_detail::ReadIndexList(in, eggSlots)) return false;
    return !in.error;
}

bool NetPacket_GobbleUpArray::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(petIndex);
    // The two lists have the same form and no tag, so only their order tells them apart: pets
    // first, then egg slots.
    petpackets_detail::WriteIndexList(out, pets);
    petpackets_detail::WriteIndexList(out, eggSlots);
    return true;
}

// ---- NetPacket_PetResetAtt ----

NetPacket_PetResetAtt::NetPacket_PetResetAtt(unsigned short packetId)
    : NetPacket(packetId), petIndex(0), strengthGrowth(0), intelligenceGrowth(0), muscleGrowth(0) {}

// Reads the pet's index and then its three growth values: strength, intelligence, muscle.
bool NetPacket_PetResetAtt::OnRead(const NetReadStream& in) {
    petIndex = in.ReadUInt32();
    strengthGrowth = in.ReadUInt32();
    intelligenceGrowth = in.ReadUInt32();
    muscleGrowth = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_PetResetAtt::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(petIndex);
    out.WriteUInt32(strengthGrowth);
    out.WriteUInt32(intelligenceGrowth);
    out.WriteUInt32(muscleGrowth);
    return true;
}

// ---- NetPacket_PetSureReset ----

NetPacket_PetSureReset::NetPacket_PetSureReset(unsigned short packetId)
    : NetPacket(packetId), petIndex(0), strengthGrowth(0), intelligenceGrowth(0), muscleGrowth(0) {}

// Same four numbers in the same order as NetPacket_PetResetAtt. It is still a class of its own, so
// the registry can hold the two under different names; a change in one does not reach the other.
bool NetPacket_PetSureReset::OnRead(const NetReadStream& in) {
    petIndex = in.ReadUInt32();
    strengthGrowth = in.ReadUInt32();
    intelligenceGrowth = in.ReadUInt32();
    muscleGrowth = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_PetSureReset::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(petIndex);
    out.WriteUInt32(strengthGrowth);
    out.WriteUInt32(intelligenceGrowth);
    out.WriteUInt32(muscleGrowth);
    return true;
}

// ---- NetPacket_PetSoltTopList ----

NetPacket_PetSoltTopList::NetPacket_PetSoltTopList(unsigned short packetId)
    : NetPacket(packetId),
      unused1(0),
      petRank(0),
      unused4(0),
      leaderProfession(0),
      leaderFashionKind(0) {}

bool NetPacket_PetSoltTopList::OnRead(const NetReadStream& in) {
    // Done before anything is read, so a refused count leaves an empty ranking and not the
    // previous one.
    entries.clear();
    unused1 = in.ReadUInt32();
    in >> unusedText;
    petRank = in.ReadUInt32();
    unused4 = in.ReadUInt32();
    leaderProfession = in.ReadUInt32();
    leaderFashionKind = in.ReadUInt32();
    unsigned long long n = in.ReadUInt64();
    // An entry takes at least 4 bytes, so a count of 100 needs 400 bytes or more. The check comes
    // before reserve, which would otherwise allocate whatever the frame asks for.
    if (!in.CheckCount(n, petpackets_detail::c_MinTopEntryBytes, c_MaxEntries)) return false;
    entries.reserve(static_cast<size_t>(n));
    for (unsigned long long i = 0; i < n && !in.error; ++i) {
        // The entry is appended first and filled in place, which avoids copying its strings. If a
        // field then fails, the last entry stays in the list half filled and the method returns
        // false.
        entries.emplace_back();
        Entry& e = entries.back();
        in >> e.ownerName >> e.petName;
        e.quality = in.ReadUInt32();
        e.value = in.ReadUInt32();
    }
    return !in.error;
}

bool NetPacket_PetSoltTopList::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unused1);
    out.WriteString(unusedText);
    out.WriteUInt32(petRank);
    out.WriteUInt32(unused4);
    out.WriteUInt32(leaderProfession);
    out.WriteUInt32(leaderFashionKind);
    // The count follows the header fields and has to equal the number of entries written after it,
    // as the reader has no other sign of the list's end.
    out.WriteUInt64(entries.size());
    for (const Entry& e : entries) {
        out.WriteString(e.ownerName);
        out.WriteString(e.petName);
        out.WriteUInt32(e.quality);
        out.WriteUInt32(e.value);
    }
    return true;
}

// ---- describers and registration ----

namespace petpackets_detail {

// Items of a list shown before the rest is summarised.
const size_t c_MaxShownItems = 16;

// The registry takes one describer signature for all classes; this template supplies it and passes
// the packet on as its real type. If the packet is not a P, it returns false and leaves the line
// untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void UIntList(NetFieldLine& l, const char* name, const std::vector<unsigned int>& list) {
    l.Open(name);
    for (size_t i = 0; i < list.size(); ++i) {
        // For 20 items the line shows 16 and More gets 4; a list of 16 or fewer is shown whole.
        // The break still leads to Close, so the group is always ended.
        if (i == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(list.size() - i));
            break;
        }
        l.UInt(nullptr, list[i]);
    }
    l.Close();
}

// Taking the array by reference keeps its size in the type, so an array of another length does not
// compile. All slots are shown, without a limit.
void DanList(NetFieldLine& l, const int (&dan)[c_PetDanSlotCount]) {
    l.Open("danSlots");
    for (int d : dan) l.Int(nullptr, d);
    l.Close();
}

void AddPetFields(const NetPacket_AddPet& p, NetFieldLine& l) {
    l.UInt("petRecordId", p.petRecordId);
    l.UInt("experience", p.experience);
    l.UInt("level", p.level);
    l.UInt("quality", p.quality);
    l.UInt("star", p.star);
    l.UInt("strengthGrowth", p.strengthGrowth);
    l.UInt("intelligenceGrowth", p.intelligenceGrowth);
    l.UInt("muscleGrowth", p.muscleGrowth);
    l.UInt("carried", p.carried);
    l.UInt("petEggRecordId", p.petEggRecordId);
    DanList(l, p.danSlots);
}

// This class keeps its numbers in arrays, so the labels are tied to positions. Index 0 is labelled
// owner, and 1 to 10 follow the order of the ten numbers in AddPetFields, one place later. A
// change in that order must be repeated here by hand.
void SynchPetFields(const NetPacketSynchPet& p, NetFieldLine& l) {
    l.UInt("owner", p.w[0]);
    l.UInt("petRecordId", p.w[1]);
    l.UInt("experience", p.w[2]);
    l.UInt("level", p.w[3]);
    l.UInt("quality", p.w[4]);
    l.UInt("star", p.w[5]);
    l.UInt("strengthGrowth", p.w[6]);
    l.UInt("intelligenceGrowth", p.w[7]);
    l.UInt("muscleGrowth", p.w[8]);
    l.UInt("carried", p.w[9]);
    l.UInt("petEggRecordId", p.w[10]);
    DanList(l, p.d);
}

void SynchPlayerPetFields(const NetPacket_SynchPlayerPet& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.UInt("petRecordId", p.petRecordId);
    l.UInt("labelValue", p.labelValue);
}

void GobbleUpArrayFields(const NetPacket_GobbleUpArray& p, NetFieldLine& l) {
    l.UInt("petIndex", p.petIndex);
    UIntList(l, "pets", p.pets);
    UIntList(l, "eggSlots", p.eggSlots);
}

void PetResetAttFields(const NetPacket_PetResetAtt& p, NetFieldLine& l) {
    l.UInt("petIndex", p.petIndex);
    l.UInt("strengthGrowth", p.strengthGrowth);
    l.UInt("intelligenceGrowth", p.intelligenceGrowth);
    l.UInt("muscleGrowth", p.muscleGrowth);
}

void PetSureResetFields(const NetPacket_PetSureReset& p, NetFieldLine& l) {
    l.UInt("petIndex", p.petIndex);
    l.UInt("strengthGrowth", p.strengthGrowth);
    l.UInt("intelligenceGrowth", p.intelligenceGrowth);
    l.UInt("muscleGrowth", p.muscleGrowth);
}

void PetSoltTopListFields(const NetPacket_PetSoltTopList& p, NetFieldLine& l) {
    l.UInt("unused1", p.unused1);
    l.Str("unusedText", p.unusedText);
    l.UInt("petRank", p.petRank);
    l.UInt("unused4", p.unused4);
    l.UInt("leaderProfession", p.leaderProfession);
    l.UInt("leaderFashionKind", p.leaderFashionKind);
    l.Open("entries");
    // Uses the same limit as UIntList, but prints a braced group of four fields for each entry. A
    // ranking of 18 shows 16 groups and passes 2 to More.
    for (size_t i = 0; i < p.entries.size(); ++i) {
        if (i == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.entries.size() - i));
            break;
        }
        const NetPacket_PetSoltTopList::Entry& e = p.entries[i];
        l.Open(nullptr, '{');
        l.Str("ownerName", e.ownerName);
        l.Str("petName", e.petName);
        l.UInt("quality", e.quality);
        l.UInt("value", e.value);
        l.Close('}');
    }
    l.Close();
}

}  // namespace petpackets_detail

void RegisterPetPackets(NetPacketRegistry& registry) {
    namespace d = petpackets_detail;
// Builds the registered name from the class name itself and picks the describer for that class.
// Pairing a class with the field function of another does not compile, because the function's
// parameter type must match.
#define TESSARINE_REGISTER_PET_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_PET_PACKET(NetPacket_AddPet, AddPetFields);
    // Shared class; registered again here with its fields named.
    TESSARINE_REGISTER_PET_PACKET(NetPacketSynchPet, SynchPetFields);
    TESSARINE_REGISTER_PET_PACKET(NetPacket_SynchPlayerPet, SynchPlayerPetFields);
    TESSARINE_REGISTER_PET_PACKET(NetPacket_GobbleUpArray, GobbleUpArrayFields);
    TESSARINE_REGISTER_PET_PACKET(NetPacket_PetResetAtt, PetResetAttFields);
    TESSARINE_REGISTER_PET_PACKET(NetPacket_PetSureReset, PetSureResetFields);
    TESSARINE_REGISTER_PET_PACKET(NetPacket_PetSoltTopList, PetSoltTopListFields);
#undef TESSARINE_REGISTER_PET_PACKET
}

}  // namespace Tessarine

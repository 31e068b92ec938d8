/*
 * Encodes, decodes and describes the wallet packets. Each OnRead takes its fields from the stream
 * in the order in which the matching OnWrite puts them there, so the two must change together.
 * Read failures collect in the stream's error flag, which OnRead turns into its result; OnWrite
 * returns true in every case. Beside each packet stands a field function that prints its values
 * into a NetFieldLine, and Describe wraps it in a common signature. RegisterWalletPackets hands
 * the registry each class's name, creator and describer, and nothing here is tied to the registry
 * until it runs.
 */
#include "net/packets/WalletPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace walletpackets_detail {

// Raw fields travel as they lie in memory.
template <class T>
T WalletReadRaw(const NetReadStream& in) {
    // Starting from zero means that a read which stores nothing gives 0 and not an indeterminate
    // value.
    T v = 0;
    in.ReadRaw(&v, sizeof(v));
    return v;
}

// T comes from the argument, so the declared type of the field sets how many bytes go out: one for
// an unsigned char. The reading side names its type explicitly, so changing a field's type means
// changing its WalletReadRaw call as well.
template <class T>
void WalletWriteRaw(NetWriteStream& out, T v) {
    out.Write(&v, sizeof(v));
}

const unsigned long c_MinAwardItemBytes = 2;  // two one-byte numbers
// Limits the printed text only; a packet may hold up to c_MaxItems items.
const size_t c_MaxShownAwardItems = 16;

// The field function is a template argument, not a parameter, so each instance is a plain function
// with one shared signature that the registry can take by pointer.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    // The pointer form of dynamic_cast gives null for a packet of another class; the line is then
    // left untouched and false reports the mismatch.
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void WalletQuerySlotFields(const NetPacket_WalletQuerySlot& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.Int("slotCount", p.slotCount);
}

void WalletSlotChangedFields(const NetPacket_WalletSlotChanged& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.UInt("hasGoods", p.hasGoods ? 1 : 0);
    l.UInt("stackChange", p.stackChange);
    l.UInt("slot", p.slot);
    // Without the flag, goods holds no data from the wire, so the line ends here. With it, the
    // goods record prints a slot of its own beside the packet's slot.
    if (!p.hasGoods) return;
    l.Open("goods", '{');
    l.UInt("itemId", p.goods.itemId);
    l.UInt("slot", p.goods.slot);
    l.UInt("count", p.goods.count);
    l.Str("xml", p.goods.xml);
    l.Close('}');
}

void WalletSlotNumberFields(const NetPacket_WalletSlotNumber& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.UInt("stackChange", p.stackChange);
    l.Int("slot", p.slot);
    // Uses the same condition as OnRead and OnWrite, so a count is shown only when one travels.
    if (p.slot >= 0) l.UInt("stackCount", p.stackCount);
}

void WalletRemoveSlotFields(const NetPacket_WalletRemoveSlot& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.UInt("slot", p.slot);
}

void AwardItemsShowTipFields(const NetPacket_AwardItemsShowTip& p, NetFieldLine& l) {
    l.Int("showWhere", p.showWhere);
    l.Open("items");
    size_t shown = 0;
    for (const AwardItemNetDefine& item : p.items) {
        // The comparison uses the value before the increment, so it first holds at the seventeenth
        // item. With 20 items, 16 are printed and More gets 4; with exactly 16 the loop ends by
        // itself and no remainder is noted. The break still reaches the Close that ends the list.
        if (shown++ == c_MaxShownAwardItems) {
            l.More(static_cast<unsigned long>(p.items.size() - c_MaxShownAwardItems));
            break;
        }
        l.Open(nullptr, '{');
        l.UInt("itemId", item.itemId);
        l.UInt("count", item.count);
        l.Close('}');
    }
    l.Close();
}

void WalletUseGoodsFields(const NetPacket_WalletUseGoods& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.UInt("operation", p.operation);
    l.UInt("slot", p.slot);
    l.UInt("parameter", p.parameter);
    l.UInt("parameter2", p.parameter2);
}

void InalyGemFields(const NetPacket_InalyGem& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("mode", p.mode);
    l.UInt("equipSlot", p.equipSlot);
    l.UInt("secondSlot", p.secondSlot);
}

void ForgeMagicEquipFields(const NetPacket_ForgeMagicEquip& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("flag1", p.flag1);
    l.UInt("flag2", p.flag2);
    l.UInt("slot", p.slot);
}

void AdvancedFields(const NetPacket_Advanced& p, NetFieldLine& l) {
    l.UInt("unitIndex", p.unitIndex);
    l.UInt("walletNumber", p.walletNumber);
    l.UInt("slot", p.slot);
}

}  // namespace walletpackets_detail

using walletpackets_detail::WalletReadRaw;
using walletpackets_detail::WalletWriteRaw;

bool NetPacket_WalletQuerySlot::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    walletNumber = WalletReadRaw<unsigned char>(in);
    slotCount = in.ReadInt();
    // The reads above are not checked one by one; this single test covers them all, so the fields
    // mean something only when the result is true.
    return !in.error;
}

bool NetPacket_WalletQuerySlot::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, walletNumber);
    out.WriteInt(slotCount);
    return true;
}

bool NetPacket_WalletSlotChanged::OnRead(const NetReadStream& in) {
    // A packet object that is read twice would otherwise keep the goods of the earlier read when
    // the new one carries none.
    goods = GoodsNetDefine();
    unitIndex = WalletReadRaw<unsigned char>(in);
    unsigned char walletByte = WalletReadRaw<unsigned char>(in);
    // A byte of 0x83 splits into wallet number 3 with goods following; 0x03 is the same wallet
    // with no goods.
    walletNumber = static_cast<unsigned char>(walletByte & ~c_GoodsFollowBit);
    hasGoods = (walletByte & c_GoodsFollowBit) != 0;
    stackChange = WalletReadRaw<unsigned char>(in);
    slot = in.ReadUInt32();
    // The goods record is the last part and is there only if the flag bit was set. Its outcome is
    // judged through in.error below.
    if (hasGoods && !in.error) goods.Read(in);
    return !in.error;
}

bool NetPacket_WalletSlotChanged::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    // A wallet number never sets the flag by itself.
    unsigned char walletByte = static_cast<unsigned char>((walletNumber & ~c_GoodsFollowBit) |
                                                          (hasGoods ? c_GoodsFollowBit : 0));
    // Wallet 5 with goods goes out as 0x85 and without goods as 0x05. A walletNumber of 0x85
    // without goods also gives 0x05, since the mask drops its top bit.
    WalletWriteRaw(out, walletByte);
    WalletWriteRaw(out, stackChange);
    out.WriteUInt32(slot);
    // Must follow the same hasGoods that set the flag bit, or the reader would expect a record
    // that is not there, or leave one unread.
    if (hasGoods) goods.Write(out);
    return true;
}

bool NetPacket_WalletSlotNumber::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    walletNumber = WalletReadRaw<unsigned char>(in);
    stackChange = WalletReadRaw<unsigned char>(in);
    // Read as a signed number because a negative slot has its own meaning and decides whether a
    // count follows.
    slot = in.ReadInt();
    // Clears any count left from an earlier read, so a negative slot or a failed read leaves 0.
    stackCount = 0;
    if (slot >= 0 && !in.error) stackCount = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_WalletSlotNumber::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, walletNumber);
    WalletWriteRaw(out, stackChange);
    out.WriteInt(slot);
    if (slot >= 0) out.WriteUInt32(stackCount);
    return true;
}

bool NetPacket_WalletRemoveSlot::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    walletNumber = WalletReadRaw<unsigned char>(in);
    slot = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_WalletRemoveSlot::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, walletNumber);
    out.WriteUInt32(slot);
    return true;
}

bool NetPacket_AwardItemsShowTip::OnRead(const NetReadStream& in) {
    // Emptied first, so a rejected count leaves no items from an earlier read.
    items.clear();
    showWhere = in.ReadInt();
    unsigned long long count = in.ReadUInt64();
    // The count comes from the stream and must pass this check before it sizes the vector. At two
    // bytes an item, the largest permitted count of 65535 stands for at least 131070 bytes.
    if (!in.CheckCount(count, walletpackets_detail::c_MinAwardItemBytes, c_MaxItems)) return false;
    items.resize(static_cast<size_t>(count));
    for (AwardItemNetDefine& item : items) {
        item.itemId = in.ReadUInt32();
        item.count = in.ReadUInt32();
    }
    return !in.error;
}

bool NetPacket_AwardItemsShowTip::OnWrite(NetWriteStream& out) {
    out.WriteInt(showWhere);
    // The count is written as a 64-bit number because OnRead takes it with ReadUInt64.
    out.WriteUInt64(items.size());
    for (const AwardItemNetDefine& item : items) {
        out.WriteUInt32(item.itemId);
        out.WriteUInt32(item.count);
    }
    return true;
}

bool NetPacket_WalletUseGoods::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    walletNumber = WalletReadRaw<unsigned char>(in);
    operation = WalletReadRaw<unsigned char>(in);
    // The slot sits between the operation and the two parameter bytes, and OnWrite keeps the same
    // order.
    slot = in.ReadUInt32();
    parameter = WalletReadRaw<unsigned char>(in);
    parameter2 = WalletReadRaw<unsigned char>(in);
    return !in.error;
}

bool NetPacket_WalletUseGoods::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, walletNumber);
    WalletWriteRaw(out, operation);
    out.WriteUInt32(slot);
    WalletWriteRaw(out, parameter);
    WalletWriteRaw(out, parameter2);
    return true;
}

bool NetPacket_InalyGem::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    mode = WalletReadRaw<unsigned char>(in);
    equipSlot = in.ReadUInt32();
    secondSlot = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_InalyGem::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, mode);
    out.WriteUInt32(equipSlot);
    out.WriteUInt32(secondSlot);
    return true;
}

bool NetPacket_ForgeMagicEquip::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    flag1 = WalletReadRaw<unsigned char>(in);
    flag2 = WalletReadRaw<unsigned char>(in);
    slot = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_ForgeMagicEquip::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, flag1);
    WalletWriteRaw(out, flag2);
    out.WriteUInt32(slot);
    return true;
}

bool NetPacket_Advanced::OnRead(const NetReadStream& in) {
    unitIndex = WalletReadRaw<unsigned char>(in);
    walletNumber = WalletReadRaw<unsigned char>(in);
    // Here the slot travels as the raw bytes of an unsigned int, while the other packets in this
    // group use ReadUInt32, which can take as little as one byte. The two forms cannot be swapped
    // on one side alone.
    slot = WalletReadRaw<unsigned int>(in);
    return !in.error;
}

bool NetPacket_Advanced::OnWrite(NetWriteStream& out) {
    WalletWriteRaw(out, unitIndex);
    WalletWriteRaw(out, walletNumber);
    WalletWriteRaw(out, slot);
    return true;
}

void RegisterWalletPackets(NetPacketRegistry& registry) {
    namespace d = walletpackets_detail;
// The class name is turned into the registered string, so renaming a class also changes the name
// it is registered under. The field function becomes part of the Describe instance, and pairing it
// with the wrong class fails to compile.
#define TESSARINE_REGISTER_WALLET_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_WalletQuerySlot, WalletQuerySlotFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_WalletSlotChanged, WalletSlotChangedFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_WalletSlotNumber, WalletSlotNumberFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_WalletRemoveSlot, WalletRemoveSlotFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_AwardItemsShowTip, AwardItemsShowTipFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_WalletUseGoods, WalletUseGoodsFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_InalyGem, InalyGemFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_ForgeMagicEquip, ForgeMagicEquipFields);
    TESSARINE_REGISTER_WALLET_PACKET(NetPacket_Advanced, AdvancedFields);
#undef TESSARINE_REGISTER_WALLET_PACKET
}

}  // namespace Tessarine

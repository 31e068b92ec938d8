/*
 * Checks the byte layout of wallet packets: slot contents, stack counts, removals, awards and the
 * requests that act on a slot. Make functions fill the packets, codec rows pair them with ids,
 * directions and expected bodies, and Check functions compare what was read back. Some bodies
 * change length with a flag or a special slot value, so separate rows cover both forms. Other
 * tables list bodies that must fail to read and the class expected for each id. Fields mix raw
 * bytes, four-byte words and packed numbers, where a value below 128 is doubled into one byte.
 */
#include <gtest/gtest.h>

#include "net/packets/WalletPackets.h"
#include "PacketTestSupport.h"

namespace walletpackets_test {

using Tessarine::AwardItemNetDefine;
using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_Advanced;
using Tessarine::NetPacket_AwardItemsShowTip;
using Tessarine::NetPacket_ForgeMagicEquip;
using Tessarine::NetPacket_InalyGem;
using Tessarine::NetPacket_WalletQuerySlot;
using Tessarine::NetPacket_WalletRemoveSlot;
using Tessarine::NetPacket_WalletSlotChanged;
using Tessarine::NetPacket_WalletSlotNumber;
using Tessarine::NetPacket_WalletUseGoods;
using Tessarine::NetWriteStream;
using packet_test_support::As;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::IdClass;
using packet_test_support::RefusedCase;
using packet_test_support::Str;
using packet_test_support::Text;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// Used where another row already checks the same class field by field, as for the deleted stack
// and the plain use request.
void CheckNothing(const NetPacket&) {}

std::unique_ptr<NetPacket> MakeSlotCount(unsigned short id) {
    std::unique_ptr<NetPacket_WalletQuerySlot> p(new NetPacket_WalletQuerySlot(id));
    p->unitIndex = 1;
    p->walletNumber = 4;
    // Signed and packed: 60 folds to 120 and is sent as 0xf0. From 64 on the count would need a
    // second byte. The two fields before it are raw bytes.
    p->slotCount = 60;
    return p;
}
void CheckSlotCount(const NetPacket& q) {
    const NetPacket_WalletQuerySlot& p = As<NetPacket_WalletQuerySlot>(q);
    EXPECT_EQ(p.unitIndex, 1);
    EXPECT_EQ(p.walletNumber, 4);
    EXPECT_EQ(p.slotCount, 60);
}

std::unique_ptr<NetPacket> MakeSlotFilled(unsigned short id) {
    std::unique_ptr<NetPacket_WalletSlotChanged> p(new NetPacket_WalletSlotChanged(id));
    p->walletNumber = 1;
    // The flag has no byte of its own. It is the top bit of the wallet byte, so wallet 1 with
    // goods is sent as 0x81, and the goods record then follows the slot.
    p->hasGoods = true;
    p->stackChange = 2;
    p->slot = 5;
    p->goods.itemId = 1001;
    // The slot travels twice, once for the change and once inside the goods, so 0x0a appears at
    // two places in the body.
    p->goods.slot = 5;
    p->goods.count = 3;
    p->goods.xml = "<g/>";
    return p;
}
void CheckSlotFilled(const NetPacket& q) {
    const NetPacket_WalletSlotChanged& p = As<NetPacket_WalletSlotChanged>(q);
    EXPECT_EQ(p.unitIndex, 0);
    EXPECT_EQ(p.walletNumber, 1);
    EXPECT_TRUE(p.hasGoods);
    EXPECT_EQ(p.stackChange, 2);
    EXPECT_EQ(p.slot, 5u);
    EXPECT_EQ(p.goods.itemId, 1001u);
    EXPECT_EQ(p.goods.count, 3u);
    EXPECT_EQ(Text(p.goods.xml), "<g/>");
}

// Without the flag the goods stay home.
std::unique_ptr<NetPacket> MakeSlotEmptied(unsigned short id) {
    std::unique_ptr<NetPacket_WalletSlotChanged> p(new NetPacket_WalletSlotChanged(id));
    p->unitIndex = 2;
    p->walletNumber = 4;
    p->slot = 9;
    p->goods.itemId = 77;
    return p;
}
void CheckSlotEmptied(const NetPacket& q) {
    const NetPacket_WalletSlotChanged& p = As<NetPacket_WalletSlotChanged>(q);
    EXPECT_EQ(p.walletNumber, 4);
    EXPECT_FALSE(p.hasGoods);
    EXPECT_EQ(p.slot, 9u);
    // The sender held 77, but the body ends after the slot byte 0x12, so the goods keep their
    // initial values.
    EXPECT_EQ(p.goods.itemId, 0u);
}

// The slot decides whether a count is sent. With -1, folded and sent as 0x02, the body ends at the
// slot and the whole wallet is meant. With slot 3, sent as 0x0c, the count comes next.
std::unique_ptr<NetPacket> MakeStack(unsigned short id, int slot, unsigned int count) {
    std::unique_ptr<NetPacket_WalletSlotNumber> p(new NetPacket_WalletSlotNumber(id));
    p->walletNumber = 1;
    p->stackChange = 2;
    p->slot = slot;
    p->stackCount = count;
    return p;
}
std::unique_ptr<NetPacket> MakeWalletEmptied(unsigned short id) { return MakeStack(id, -1, 7); }
std::unique_ptr<NetPacket> MakeStackSet(unsigned short id) { return MakeStack(id, 3, 7); }
// A count of zero is still sent, as a closing 0x00. Leaving it out would be a failed read, as the
// "stack count missing" row shows.
std::unique_ptr<NetPacket> MakeStackDeleted(unsigned short id) { return MakeStack(id, 3, 0); }
void CheckWalletEmptied(const NetPacket& q) {
    const NetPacket_WalletSlotNumber& p = As<NetPacket_WalletSlotNumber>(q);
    EXPECT_EQ(p.slot, -1);
    // The maker passed 7, which is not sent for slot -1.
    EXPECT_EQ(p.stackCount, 0u);
    EXPECT_EQ(p.stackChange, 2);
}
void CheckStackSet(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_WalletSlotNumber>(q).slot, 3);
    EXPECT_EQ(As<NetPacket_WalletSlotNumber>(q).stackCount, 7u);
}

std::unique_ptr<NetPacket> MakeRemoveSlot(unsigned short id) {
    std::unique_ptr<NetPacket_WalletRemoveSlot> p(new NetPacket_WalletRemoveSlot(id));
    p->unitIndex = 1;
    // Bit 7 is not masked off in this packet, unlike in the slot-changed one, so 0x85 is also the
    // expected byte in the body.
    p->walletNumber = 0x85;
    p->slot = 300;
    return p;
}
void CheckRemoveSlot(const NetPacket& q) {
    const NetPacket_WalletRemoveSlot& p = As<NetPacket_WalletRemoveSlot>(q);
    // The byte as sent; the handler takes bits 0-6.
    EXPECT_EQ(p.walletNumber, 0x85);
    EXPECT_EQ(p.slot, 300u);
}

std::unique_ptr<NetPacket> MakeAward(unsigned short id) {
    std::unique_ptr<NetPacket_AwardItemsShowTip> p(new NetPacket_AwardItemsShowTip(id));
    // Signed, so 3 folds to 6 and is sent as 0x0c. The item count after it is unsigned, so 2 is
    // sent as 0x04.
    p->showWhere = 3;
    AwardItemNetDefine a;
    // Takes two packed bytes: 1001 % 64 = 41 gives 41 * 4 + 1 = 0xa5, then 1001 / 64 = 15 = 0x0f.
    // The second item has an id of one byte, so the list mixes both lengths.
    a.itemId = 1001;
    a.count = 2;
    AwardItemNetDefine b;
    b.itemId = 5;
    b.count = 1;
    p->items = {a, b};
    return p;
}
void CheckAward(const NetPacket& q) {
    const NetPacket_AwardItemsShowTip& p = As<NetPacket_AwardItemsShowTip>(q);
    EXPECT_EQ(p.showWhere, 3);
    ASSERT_EQ(p.items.size(), 2u);
    EXPECT_EQ(p.items[0].itemId, 1001u);
    EXPECT_EQ(p.items[0].count, 2u);
    EXPECT_EQ(p.items[1].itemId, 5u);
}
std::unique_ptr<NetPacket> MakeEmptyAward(unsigned short id) {
    std::unique_ptr<NetPacket_AwardItemsShowTip> p(new NetPacket_AwardItemsShowTip(id));
    p->showWhere = -1;
    return p;
}
void CheckEmptyAward(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_AwardItemsShowTip>(q).showWhere, -1);
    EXPECT_TRUE(As<NetPacket_AwardItemsShowTip>(q).items.empty());
}

// Requests: only what the sender sets; the rest stays as constructed.
std::unique_ptr<NetPacket> MakeForge(unsigned short id) {
    std::unique_ptr<NetPacket_WalletUseGoods> p(new NetPacket_WalletUseGoods(id));
    p->unitIndex = 1;
    p->operation = 6;
    p->slot = 12;
    // Operation and parameter are raw bytes, sent as 0x06 and 0x03, while slot 12 is packed as
    // 0x18. The unset wallet number and second parameter still take a zero byte each.
    p->parameter = 3;
    return p;
}
void CheckForge(const NetPacket& q) {
    const NetPacket_WalletUseGoods& p = As<NetPacket_WalletUseGoods>(q);
    EXPECT_EQ(p.unitIndex, 1);
    EXPECT_EQ(p.walletNumber, 0);
    EXPECT_EQ(p.operation, 6);
    EXPECT_EQ(p.slot, 12u);
    EXPECT_EQ(p.parameter, 3);
    EXPECT_EQ(p.parameter2, 0);
}
std::unique_ptr<NetPacket> MakeUse(unsigned short id) {
    std::unique_ptr<NetPacket_WalletUseGoods> p(new NetPacket_WalletUseGoods(id));
    p->walletNumber = 1;
    p->operation = 2;
    // Large enough for a two-byte slot, which the forge row does not cover: 200 % 64 = 8 gives 8 *
    // 4 + 1 = 0x21, then 200 / 64 = 3.
    p->slot = 200;
    return p;
}

std::unique_ptr<NetPacket> MakeInlay(unsigned short id) {
    std::unique_ptr<NetPacket_InalyGem> p(new NetPacket_InalyGem(id));
    p->mode = 1;
    p->equipSlot = 2;
    // Differs from equipSlot so that swapped slots would show. They are packed as 0x04 and 0x22,
    // after a zero byte and the raw mode.
    p->secondSlot = 17;
    return p;
}
void CheckInlay(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_InalyGem>(q).mode, 1);
    EXPECT_EQ(As<NetPacket_InalyGem>(q).equipSlot, 2u);
    EXPECT_EQ(As<NetPacket_InalyGem>(q).secondSlot, 17u);
}

std::unique_ptr<NetPacket> MakeMagicForge(unsigned short id) {
    std::unique_ptr<NetPacket_ForgeMagicEquip> p(new NetPacket_ForgeMagicEquip(id));
    p->unitIndex = 2;
    // Only the first of the two neighbouring flag bytes is raised, so reading them in the wrong
    // order fails the check.
    p->flag1 = 1;
    p->slot = 4;
    return p;
}
void CheckMagicForge(const NetPacket& q) {
    const NetPacket_ForgeMagicEquip& p = As<NetPacket_ForgeMagicEquip>(q);
    EXPECT_EQ(p.unitIndex, 2);
    EXPECT_EQ(p.flag1, 1);
    EXPECT_EQ(p.flag2, 0);
    EXPECT_EQ(p.slot, 4u);
}

std::unique_ptr<NetPacket> MakeAdvanced(unsigned short id) {
    std::unique_ptr<NetPacket_Advanced> p(new NetPacket_Advanced(id));
    p->unitIndex = 1;
    // A fixed four-byte word here, not a packed number: 05 01 00 00, lowest byte first. A value
    // above 255 makes that order visible.
    p->slot = 0x105;
    return p;
}
void CheckAdvanced(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_Advanced>(q).unitIndex, 1);
    EXPECT_EQ(As<NetPacket_Advanced>(q).slot, 0x105u);
}

// The number that closes the "slot filled" row is the byte length of the string at the end of its
// body, 4 for "<g/>", and has to change with it.
const CodecCase kWalletCases[] = {
    {"slot count", kIn, 62, MakeSlotCount, {0x01, 0x04, 0xf0}, CheckSlotCount},
    {"slot filled", kIn, 63, MakeSlotFilled, Cat({{0x00, 0x81, 0x02, 0x0a, 0xa5, 0x0f, 0x0a, 0x06}, Str("<g/>")}),
     CheckSlotFilled, 4},
    {"slot emptied", kIn, 63, MakeSlotEmptied, {0x02, 0x04, 0x00, 0x12}, CheckSlotEmptied},
    {"whole wallet emptied", kIn, 64, MakeWalletEmptied, {0x00, 0x01, 0x02, 0x02}, CheckWalletEmptied},
    {"stack set", kIn, 64, MakeStackSet, {0x00, 0x01, 0x02, 0x0c, 0x0e}, CheckStackSet},
    {"stack deleted", kIn, 64, MakeStackDeleted, {0x00, 0x01, 0x02, 0x0c, 0x00}, CheckNothing},
    {"slot removed", kIn, 66, MakeRemoveSlot, {0x01, 0x85, 0xb1, 0x04}, CheckRemoveSlot},
    {"award items", kIn, 79, MakeAward, {0x0c, 0x04, 0xa5, 0x0f, 0x04, 0x0a, 0x02}, CheckAward},
    {"no award items", kIn, 79, MakeEmptyAward, {0x02, 0x00}, CheckEmptyAward},
    {"forge", kOut, 69, MakeForge, {0x01, 0x00, 0x06, 0x18, 0x03, 0x00}, CheckForge},
    {"use", kOut, 69, MakeUse, {0x00, 0x01, 0x02, 0x21, 0x03, 0x00, 0x00}, CheckNothing},
    {"inlay gem", kOut, 73, MakeInlay, {0x00, 0x01, 0x04, 0x22}, CheckInlay},
    {"forge magic equipment", kOut, 75, MakeMagicForge, {0x02, 0x01, 0x00, 0x08}, CheckMagicForge},
    {"advance", kOut, 77, MakeAdvanced, {0x01, 0x00, 0x05, 0x01, 0x00, 0x00}, CheckAdvanced},
};

TEST(WalletPacketsCodec, ValuesBytesValues) {
    for (const CodecCase& c : kWalletCases) CheckRoundTrip(c);
}

TEST(WalletPacketsCodec, EveryCutFailsOrStopsInTheTrailingString) {
    for (const CodecCase& c : kWalletCases) CheckEveryCut(c);
}

TEST(WalletPacketsCodec, WalletNumberNeverRaisesTheGoodsFlag) {
    NetPacket_WalletSlotChanged p(63);
    p.walletNumber = 0x85;
    NetWriteStream out;
    ASSERT_TRUE(p.WriteFrame(out));
    // Four bytes of frame header, then one byte each for unit, wallet, stack change and slot,
    // which puts the wallet byte at index 5. There 0x85 has become 0x05 because hasGoods is false;
    // if bit 7 came through, a reader would expect a goods record that was never written.
    ASSERT_EQ(out.buffer.size(), 8u);
    EXPECT_EQ(static_cast<unsigned char>(out.buffer[5]), 0x05);
}

void CheckNoAwardItems(const NetPacket& p) { EXPECT_TRUE(As<NetPacket_AwardItemsShowTip>(p).items.empty()); }

// In the award row 0x06 announces three items and two complete ones follow, yet none may remain
// after the failure. In the goods row the top bit of 0x81 promises a record, but the body ends at
// slot 5.
const RefusedCase kWalletRefused[] = {
    {"award count 2^32-1", kIn, 79, {0x00, 0xef, 0xff, 0xff, 0xff, 0x1f}, CheckNoAwardItems},
    {"three award items, two sent", kIn, 79, {0x00, 0x06, 0x02, 0x02, 0x04, 0x04}, CheckNoAwardItems},
    {"goods flagged, none sent", kIn, 63, {0x00, 0x81, 0x00, 0x0a}, nullptr},
    {"stack count missing", kIn, 64, {0x00, 0x01, 0x00, 0x0c}, nullptr},
};

TEST(WalletPacketsCodec, OversizedAndMissingInputsFail) {
    for (const RefusedCase& c : kWalletRefused) CheckRefused(c);
}

// The ids and classes as the wallet feature gives them.
const IdClass kWalletIds[] = {
    {kIn, 62, "NetPacket_WalletQuerySlot"},
    {kIn, 63, "NetPacket_WalletSlotChanged"},
    {kIn, 64, "NetPacket_WalletSlotNumber"},
    {kIn, 65, "NetPacket_Int"},
    {kIn, 66, "NetPacket_WalletRemoveSlot"},
    {kIn, 70, "NetPacket_Int"},
    {kIn, 76, "NetPacket_IntInt"},
    {kIn, 79, "NetPacket_AwardItemsShowTip"},
    {kOut, 65, "NetPacket_Int"},
    {kOut, 69, "NetPacket_WalletUseGoods"},
    {kOut, 70, "NetPacket_Int"},
    {kOut, 71, "NetPacket_Null"},
    {kOut, 72, "NetPacket_IntInt"},
    {kOut, 73, "NetPacket_InalyGem"},
    {kOut, 74, "NetPacket_IntInt"},
    {kOut, 75, "NetPacket_ForgeMagicEquip"},
    {kOut, 76, "NetPacket_IntInt"},
    {kOut, 77, "NetPacket_Advanced"},
    {kOut, 81, "NetPacket_Int"},
};

// Ids 65, 70 and 76 are listed in both directions with the same class, so a change to one side
// alone fails here.
TEST(WalletPacketsIds, BothDirections) {
    CheckIdClasses(kWalletIds);
}

}  // namespace walletpackets_test

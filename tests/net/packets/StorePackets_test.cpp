/*
 * Checks the byte layout and the id-to-class mapping of packets for the store, payments, hero
 * states and achievements. A Make function builds a packet with known values, a table row pairs it
 * with a direction, an id and the expected body, and a Check function looks at the packet that was
 * read. The round-trip and cut tests walk one shared table, so a new row is covered by both. A
 * second table holds bodies that must be refused, and a third lists class names by id and
 * direction. Further tests build frames by hand for negative counts and repeated keys.
 */
#include <gtest/gtest.h>

#include "net/packets/StorePackets.h"
#include "PacketTestSupport.h"

namespace storepackets_test {

using Tessarine::AchievementNetDefine;
using Tessarine::AchievementProgressNetDefine;
using Tessarine::AchievementStepNetDefine;
using Tessarine::AuthGoodsNetDefine;
using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_Achievement;
using Tessarine::NetPacket_AchievementAwardGift;
using Tessarine::NetPacket_AchievementProgress;
using Tessarine::NetPacket_AchievementUpdate;
using Tessarine::NetPacket_AddHeroState;
using Tessarine::NetPacket_AuthGoodsInfo;
using Tessarine::NetPacket_NotifyPointMainScenne;
using Tessarine::NetPacket_PaymentOrderId;
using Tessarine::NetPacket_StoreAll;
using Tessarine::NetPacket_StoreBuy;
using Tessarine::NetPacket_Store_Version;
using Tessarine::NetPacket_VIPStore_Buy;
using Tessarine::StoreGoodsNetDefine;
using Tessarine::StorePageNetDefine;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::ReadNew;
using packet_test_support::RefusedCase;
using packet_test_support::Str;
using packet_test_support::Text;
using packet_test_support::U32;
using packet_test_support::U64;

// The direction is part of a packet's identity, because one id can stand for different classes:
// 335 is NetPacket_IntInt when received and NetPacket_Null when sent.
const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// ---- sample packets ----

std::unique_ptr<NetPacket> MakeVersionAnswer(unsigned short id) {
    // The values cover both short sizes of a packed number. A value below 128 is doubled into one
    // byte, so 1 becomes 0x02. A larger one of up to 14 bits puts its low six bits above the
    // marker bits 01 and the rest into the next byte: 300 % 64 = 44 gives 44 * 4 + 1 = 0xb1, then
    // 300 / 64 = 4. In the same way 128 gives 0x01, 0x02.
    std::unique_ptr<NetPacket_Store_Version> p(new NetPacket_Store_Version(id));
    p->storeVersionA = 1;
    p->storeVersionB = 128;
    p->goodsVersionC = 300;
    p->goodsVersionD = 0;
    return p;
}
void CheckVersionAnswer(const NetPacket& q) {
    const NetPacket_Store_Version& p = As<NetPacket_Store_Version>(q);
    EXPECT_EQ(p.storeVersionA, 1u);
    EXPECT_EQ(p.storeVersionB, 128u);
    EXPECT_EQ(p.goodsVersionC, 300u);
    EXPECT_EQ(p.goodsVersionD, 0u);
}

// Requests: only what the sender sets; the rest stays as constructed.
std::unique_ptr<NetPacket> MakeVersionRequest(unsigned short id) {
    // With nothing set, the row expects four zero bytes, one packed byte for each version field.
    return std::unique_ptr<NetPacket>(new NetPacket_Store_Version(id));
}
std::unique_ptr<NetPacket> MakeStoreAllRequest(unsigned short id) {
    // The request shares its layout with the answer, so the two zero versions are followed by a
    // page count and a goods count of zero, each four bytes wide: ten bytes in all.
    return std::unique_ptr<NetPacket>(new NetPacket_StoreAll(id));
}
void CheckStoreAllRequest(const NetPacket& q) {
    const NetPacket_StoreAll& p = As<NetPacket_StoreAll>(q);
    EXPECT_EQ(p.goodsVersionC, 0u);
    EXPECT_TRUE(p.pages.empty());
    EXPECT_TRUE(p.goods.empty());
}
// For request rows where the expected bytes are the point and the packet read back needs no look
// at its fields.
void CheckNothing(const NetPacket&) {}

std::unique_ptr<NetPacket> MakeStoreAll(unsigned short id) {
    std::unique_ptr<NetPacket_StoreAll> p(new NetPacket_StoreAll(id));
    p->goodsVersionC = 5;
    p->goodsVersionD = 6;
    StorePageNetDefine page;
    page.tabIndex = 3;
    page.name = "ab";
    page.value2 = 4;
    // A raw byte, not a packed number: 0x81 stands unchanged in the expected body, while 129 as a
    // packed number would take two bytes.
    page.flag3 = 0x81;
    // The largest value that still fits one packed byte: 127 * 2 = 0xfe.
    page.value5 = 127;
    p->pages.push_back(page);
    StoreGoodsNetDefine g;
    g.goodsId = 9;
    g.gameItemId = 10;
    g.price = 11;
    g.isHot = 1;
    // Signed values are folded before packing so that small negatives stay short: n from zero up
    // becomes 2n, and a negative n becomes -2n - 1. So -1 folds to 1 and is sent as 0x02, and the
    // value -2 further down folds to 3 and is sent as 0x06.
    g.timeLimitStart = -1;
    // Folds to 7200 and needs two bytes: 7200 % 64 = 32 gives 32 * 4 + 1 = 0x81, then 7200 / 64 =
    // 112 = 0x70.
    g.limitLastTime = 3600;
    g.buyCount = 5;
    g.buyCountPerDay = 3;
    g.boughtToday = 1;
    g.boughtTotal = 2;
    g.buyPlayerLevel = 30;
    g.buyVipLevel = 4;
    g.page = 3;
    g.index = 7;
    g.value = -2;
    // The key has to equal goodsId. The expected body has no separate key in front of a goods
    // record, so after reading, the record can only be found under the id it carries itself.
    p->goods[9] = g;
    StoreGoodsNetDefine h;
    h.goodsId = 20;
    h.gameItemId = 1;
    // Goods 9 raises isHot and goods 20 raises this flag instead, so two flags read in the wrong
    // order would show up in the check.
    h.isTimeLimit = 1;
    h.value = 1;
    p->goods[20] = h;
    return p;
}
void CheckStoreAll(const NetPacket& q) {
    const NetPacket_StoreAll& p = As<NetPacket_StoreAll>(q);
    EXPECT_EQ(p.goodsVersionC, 5u);
    EXPECT_EQ(p.goodsVersionD, 6u);
    // An ASSERT, since pages[0] must not be touched when the list is empty. On failure it leaves
    // this function only; the calling test goes on.
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_EQ(p.pages[0].tabIndex, 3u);
    EXPECT_EQ(Text(p.pages[0].name), "ab");
    EXPECT_EQ(p.pages[0].flag3, 0x81);
    EXPECT_EQ(p.pages[0].value5, 127u);
    ASSERT_EQ(p.goods.size(), 2u);
    const StoreGoodsNetDefine& g = p.goods.at(9);
    EXPECT_EQ(g.goodsId, 9u);
    EXPECT_EQ(g.isHot, 1);
    EXPECT_EQ(g.timeLimitStart, -1);
    EXPECT_EQ(g.limitLastTime, 3600);
    // The player level travels before the VIP level.
    EXPECT_EQ(g.buyPlayerLevel, 30u);
    EXPECT_EQ(g.buyVipLevel, 4u);
    EXPECT_EQ(g.page, 3u);
    EXPECT_EQ(g.index, 7u);
    EXPECT_EQ(g.value, -2);
    EXPECT_EQ(p.goods.at(20).isTimeLimit, 1);
}

std::unique_ptr<NetPacket> MakeBuyRequest(unsigned short id) {
    std::unique_ptr<NetPacket_StoreBuy> p(new NetPacket_StoreBuy(id));
    p->goodsId = 9;
    // Quantity is the last of five four-byte fields. Result, count1 and count2 go out as zeros
    // before it, so a dropped or added field would move the 99 to another place.
    p->quantity = 99;
    return p;
}
std::unique_ptr<NetPacket> MakeBuyAnswer(unsigned short id) {
    std::unique_ptr<NetPacket_StoreBuy> p(new NetPacket_StoreBuy(id));
    // Four different byte values make the byte order visible. The row spells them out as 04 03 02
    // 01, lowest byte first, instead of building them with U32.
    p->goodsId = 0x01020304;
    p->result = 1;
    p->count2 = 7;
    return p;
}
void CheckBuyAnswer(const NetPacket& q) {
    const NetPacket_StoreBuy& p = As<NetPacket_StoreBuy>(q);
    EXPECT_EQ(p.goodsId, 0x01020304u);
    EXPECT_EQ(p.result, 1u);
    EXPECT_EQ(p.count1, 0u);
    EXPECT_EQ(p.count2, 7u);
    EXPECT_EQ(p.quantity, 0u);
}

// Serves the answer row and the request row alike, because both directions expect the same two
// four-byte words.
std::unique_ptr<NetPacket> MakeVipBuy(unsigned short id) {
    std::unique_ptr<NetPacket_VIPStore_Buy> p(new NetPacket_VIPStore_Buy(id));
    p->bagId = 3;
    p->result = 8;
    return p;
}
void CheckVipBuy(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_VIPStore_Buy>(q).bagId, 3u);
    EXPECT_EQ(As<NetPacket_VIPStore_Buy>(q).result, 8u);
}

std::unique_ptr<NetPacket> MakeOrder(unsigned short id) {
    std::unique_ptr<NetPacket_PaymentOrderId> p(new NetPacket_PaymentOrderId(id));
    // Folds to 3998 and takes two bytes: 3998 % 64 = 30 gives 30 * 4 + 1 = 0x79, then 3998 / 64 =
    // 62 = 0x3e. The amount is not negative, so the three texts follow it.
    p->amount = 1999;
    p->orderText1 = "o1";
    p->orderText2 = "o2";
    return p;
}
void CheckOrder(const NetPacket& q) {
    const NetPacket_PaymentOrderId& p = As<NetPacket_PaymentOrderId>(q);
    EXPECT_EQ(p.amount, 1999);
    EXPECT_EQ(Text(p.orderText1), "o1");
    EXPECT_EQ(Text(p.orderText2), "o2");
    // A text that was never set is still sent as an empty string, which is why the row ends with a
    // third Str.
    EXPECT_EQ(Text(p.orderText3), "");
}
// A negative amount carries no order texts, whatever the fields hold.
std::unique_ptr<NetPacket> MakeOrderRefused(unsigned short id) {
    std::unique_ptr<NetPacket_PaymentOrderId> p(new NetPacket_PaymentOrderId(id));
    // Folds to 1 and is sent as 0x02, and that single byte is the whole expected body.
    p->amount = -1;
    p->orderText1 = "unsent";
    return p;
}
void CheckOrderRefused(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_PaymentOrderId>(q).amount, -1);
    // The sender held "unsent", so an empty text here shows that the field did not travel.
    EXPECT_EQ(Text(As<NetPacket_PaymentOrderId>(q).orderText1), "");
}

std::unique_ptr<NetPacket> MakeAuthGoods(unsigned short id) {
    std::unique_ptr<NetPacket_AuthGoodsInfo> p(new NetPacket_AuthGoodsInfo(id));
    AuthGoodsNetDefine a;
    a.icon = "i.png";
    a.title = "Gold";
    a.description = "desc";
    a.priceText = "6";
    a.productId = "gold60";
    a.extra = "x";
    a.price = 6;
    a.mark = 1;
    a.sortKey = 2;
    // Without the offer flag the offer fields stay home.
    a.offerGoodsNumber = 99;
    a.offerText = "unsent";
    p->entries.push_back(a);
    AuthGoodsNetDefine b;
    b.icon = "m.png";
    b.title = "Card";
    b.description = "d";
    b.priceText = "30";
    b.productId = "month30";
    b.price = 30;
    b.sortKey = 1;
    // The raised flag adds two fields to the entry: sort key 1, flag 1 and number 7 are sent as
    // 0x02, 0x02, 0x0e, and then comes the text. In the first entry the flag byte 0x00 is followed
    // directly by this entry's icon, so a reader that ignored the flag would lose its place in the
    // list.
    b.offerFlag = 1;
    b.offerGoodsNumber = 7;
    b.offerText = "first!";
    p->entries.push_back(b);
    return p;
}
void CheckAuthGoods(const NetPacket& q) {
    const NetPacket_AuthGoodsInfo& p = As<NetPacket_AuthGoodsInfo>(q);
    ASSERT_EQ(p.entries.size(), 2u);
    const AuthGoodsNetDefine& a = p.entries[0];
    EXPECT_EQ(Text(a.icon), "i.png");
    EXPECT_EQ(Text(a.priceText), "6");
    EXPECT_EQ(Text(a.productId), "gold60");
    EXPECT_EQ(Text(a.extra), "x");
    EXPECT_EQ(a.price, 6u);
    EXPECT_EQ(a.mark, 1u);
    EXPECT_EQ(a.sortKey, 2u);
    EXPECT_EQ(a.offerFlag, 0u);
    // The sender held 99 and "unsent"; what is seen here are the initial values of a fresh entry.
    EXPECT_EQ(a.offerGoodsNumber, 0u);
    EXPECT_EQ(Text(a.offerText), "");
    const AuthGoodsNetDefine& b = p.entries[1];
    EXPECT_EQ(Text(b.productId), "month30");
    EXPECT_EQ(b.offerFlag, 1u);
    EXPECT_EQ(b.offerGoodsNumber, 7u);
    EXPECT_EQ(Text(b.offerText), "first!");
}

std::unique_ptr<NetPacket> MakeHeroState(unsigned short id) {
    std::unique_ptr<NetPacket_AddHeroState> p(new NetPacket_AddHeroState(id));
    p->stateId = 7;
    // Signed, unlike the state id before it: -3 folds to 5 and is sent as 0x0a.
    p->stateKind = -3;
    p->count = 2;
    p->secondsLeft = 0;
    p->value1 = -1;
    // This field and value3 are fixed four-byte words, although the five fields before them are
    // packed.
    p->value2 = 0x11223344;
    p->value3 = 5;
    return p;
}
void CheckHeroState(const NetPacket& q) {
    const NetPacket_AddHeroState& p = As<NetPacket_AddHeroState>(q);
    EXPECT_EQ(p.stateId, 7u);
    EXPECT_EQ(p.stateKind, -3);
    EXPECT_EQ(p.count, 2u);
    EXPECT_EQ(p.secondsLeft, 0);
    EXPECT_EQ(p.value1, -1);
    EXPECT_EQ(p.value2, 0x11223344u);
    EXPECT_EQ(p.value3, 5u);
}

std::unique_ptr<NetPacket> MakeAchievement(unsigned short id) {
    std::unique_ptr<NetPacket_Achievement> p(new NetPacket_Achievement(id));
    AchievementNetDefine e;
    e.value1 = 2;
    e.value2 = 40;
    e.text = "n";
    AchievementStepNetDefine step;
    step.value1 = 1;
    step.value2 = 2;
    step.value3 = 3;
    step.value4 = 4;
    // A fixed four-byte word after four packed step values. The entry and step counts of this
    // packet are packed without folding, so a count of 1 is 0x02; the signed count of the
    // real-money goods would make it 0x04.
    step.value5 = 0xA0B0C0D0;
    e.steps.push_back(step);
    p->entries.push_back(e);
    return p;
}
void CheckAchievement(const NetPacket& q) {
    const NetPacket_Achievement& p = As<NetPacket_Achievement>(q);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].value2, 40u);
    EXPECT_EQ(Text(p.entries[0].text), "n");
    ASSERT_EQ(p.entries[0].steps.size(), 1u);
    EXPECT_EQ(p.entries[0].steps[0].value4, 4u);
    EXPECT_EQ(p.entries[0].steps[0].value5, 0xA0B0C0D0u);
}

std::unique_ptr<NetPacket> MakeAchievementUpdate(unsigned short id) {
    std::unique_ptr<NetPacket_AchievementUpdate> p(new NetPacket_AchievementUpdate(id));
    p->oldState.achievementType = 3;
    p->oldState.secondValue = 9;
    p->oldState.progressValue = 20;
    p->oldState.text = "a";
    // Copying first leaves just the progress value and the text different, so the check on the new
    // state catches a reader that fills both states from the same bytes.
    p->newState = p->oldState;
    p->newState.progressValue = 25;
    p->newState.text = "bc";
    return p;
}
void CheckAchievementUpdate(const NetPacket& q) {
    const NetPacket_AchievementUpdate& p = As<NetPacket_AchievementUpdate>(q);
    EXPECT_EQ(p.oldState.achievementType, 3);
    // The second value comes before the progress value on the wire.
    EXPECT_EQ(p.oldState.secondValue, 9);
    EXPECT_EQ(p.oldState.progressValue, 20);
    EXPECT_EQ(p.newState.progressValue, 25);
    EXPECT_EQ(Text(p.newState.text), "bc");
    // The gift flags are not part of this body and keep their initial value. The progress records
    // of id 341 do carry them, as eight bytes after the text.
    EXPECT_EQ(p.newState.giftFlags, 0u);
}

std::unique_ptr<NetPacket> MakeAchievementProgress(unsigned short id) {
    std::unique_ptr<NetPacket_AchievementProgress> p(new NetPacket_AchievementProgress(id));
    AchievementProgressNetDefine a;
    a.achievementType = 3;
    a.progressValue = 7;
    // Eight different bytes, so that a lost or swapped half of the 64-bit field cannot go
    // unnoticed.
    a.giftFlags = 0x0102030405060708ull;
    // Here the map key is sent in front of the record, unlike the goods of the whole store. The 3
    // therefore appears twice in a row, first as the key and then as achievementType.
    p->progress[3] = a;
    AchievementProgressNetDefine b;
    b.achievementType = 5;
    b.secondValue = 1;
    b.progressValue = 2;
    b.text = "t";
    b.giftFlags = 1;
    p->progress[5] = b;
    return p;
}
void CheckAchievementProgress(const NetPacket& q) {
    const NetPacket_AchievementProgress& p = As<NetPacket_AchievementProgress>(q);
    ASSERT_EQ(p.progress.size(), 2u);
    EXPECT_EQ(p.progress.at(3).progressValue, 7);
    EXPECT_EQ(p.progress.at(3).giftFlags, 0x0102030405060708ull);
    EXPECT_EQ(p.progress.at(5).secondValue, 1);
    EXPECT_EQ(Text(p.progress.at(5).text), "t");
}

std::unique_ptr<NetPacket> MakeAwardRequest(unsigned short id) {
    std::unique_ptr<NetPacket_AchievementAwardGift> p(new NetPacket_AchievementAwardGift(id));
    p->achievementType = 2;
    p->awardIndex = 1;
    // This field has a fixed width and is not folded, so -1 goes out as four 0xff bytes.
    p->result = -1;
    return p;
}
void CheckAwardRequest(const NetPacket& q) {
    const NetPacket_AchievementAwardGift& p = As<NetPacket_AchievementAwardGift>(q);
    EXPECT_EQ(p.result, -1);
    EXPECT_EQ(p.giftFlags, 0u);
}
std::unique_ptr<NetPacket> MakeAwardAnswer(unsigned short id) {
    std::unique_ptr<NetPacket_AchievementAwardGift> p(new NetPacket_AchievementAwardGift(id));
    p->achievementType = 2;
    p->awardIndex = 1;
    p->result = 2;
    // Sets bit 63 together with low bits: a reader that kept only 32 bits would return 5.
    p->giftFlags = 0x8000000000000005ull;
    return p;
}
void CheckAwardAnswer(const NetPacket& q) {
    const NetPacket_AchievementAwardGift& p = As<NetPacket_AchievementAwardGift>(q);
    EXPECT_EQ(p.achievementType, 2);
    EXPECT_EQ(p.awardIndex, 1);
    EXPECT_EQ(p.result, 2);
    EXPECT_EQ(p.giftFlags, 0x8000000000000005ull);
}

std::unique_ptr<NetPacket> MakeRedPoint(unsigned short id) {
    std::unique_ptr<NetPacket_NotifyPointMainScenne> p(new NetPacket_NotifyPointMainScenne(id));
    // The first and last bytes differ, so the expected 02 00 00 01 fixes the order as lowest byte
    // first.
    p->value = 0x01000002;
    return p;
}
void CheckRedPoint(const NetPacket& q) { EXPECT_EQ(As<NetPacket_NotifyPointMainScenne>(q).value, 0x01000002u); }

// ---- the table ----

const Bytes kGoods9 = {0x12, 0x14, 0x16, 0x00, 0x01, 0x00, 0x02, 0x81, 0x70, 0x0a, 0x06,
                         0x02, 0x04, 0x3c, 0x08, 0x06, 0x0e, 0x06};
// Seventeen fields of one byte each; goods 9 takes 18 bytes because its limitLastTime needs two.
// After goods id, item id and price come three flag bytes, isHot second and isTimeLimit third.
// Then follow the two time values, the four buy counts, player level, VIP level, page, index and
// value. The closing value 1 is signed, so it folds to 2 and is sent as 0x04, while the item id 1
// is unsigned and is sent as 0x02.
const Bytes kGoods20 = {0x28, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};

// A row holds a name, direction, id, maker, expected body and checker. The optional last number
// equals the byte length of the string that ends the body, 6 for "first!" and 2 for "bc", and has
// to follow any change to that string. The payment order ends in an empty string and so gives no
// number. Bodies are put together field by field, which means that a change in field order or
// width must be made here too.
const CodecCase kStoreCases[] = {
    {"version answer", kIn, 374, MakeVersionAnswer, {0x02, 0x01, 0x02, 0xb1, 0x04, 0x00}, CheckVersionAnswer},
    {"version request", kOut, 374, MakeVersionRequest, {0x00, 0x00, 0x00, 0x00}, CheckNothing},
    {"whole store", kIn, 377, MakeStoreAll,
     Cat({{0x0a, 0x0c}, U32(1), U32(2), {0x06}, Str("ab"), {0x08, 0x81, 0x00, 0xfe}, kGoods9, kGoods20}),
     CheckStoreAll},
    {"whole store request", kOut, 377, MakeStoreAllRequest, Cat({{0x00, 0x00}, U32(0), U32(0)}),
     CheckStoreAllRequest},
    {"buy request", kOut, 378, MakeBuyRequest, Cat({U32(9), U32(0), U32(0), U32(0), U32(99)}), CheckNothing},
    {"buy answer", kIn, 378, MakeBuyAnswer, Cat({{0x04, 0x03, 0x02, 0x01}, U32(1), U32(0), U32(7), U32(0)}),
     CheckBuyAnswer},
    {"vip bag answer", kIn, 379, MakeVipBuy, Cat({U32(3), U32(8)}), CheckVipBuy},
    {"vip bag request", kOut, 379, MakeVipBuy, Cat({U32(3), U32(8)}), CheckVipBuy},
    {"payment order", kIn, 13, MakeOrder, Cat({{0x79, 0x3e}, Str("o1"), Str("o2"), Str("")}), CheckOrder},
    {"payment order refused", kIn, 13, MakeOrderRefused, {0x02}, CheckOrderRefused},
    {"real-money goods", kIn, 380, MakeAuthGoods,
     Cat({{0x08}, Str("i.png"), Str("Gold"), Str("desc"), Str("6"), Str("gold60"), Str("x"), {0x0c, 0x02, 0x04, 0x00},
          Str("m.png"), Str("Card"), Str("d"), Str("30"), Str("month30"), Str(""), {0x3c, 0x00, 0x02, 0x02, 0x0e},
          Str("first!")}),
     CheckAuthGoods, 6},
    {"hero state", kIn, 153, MakeHeroState, Cat({{0x0e, 0x0a, 0x04, 0x00, 0x02}, U32(0x11223344), U32(5)}),
     CheckHeroState},
    {"achievement data", kIn, 339, MakeAchievement,
     Cat({{0x02, 0x04, 0x50}, Str("n"), {0x02, 0x02, 0x04, 0x06, 0x08}, U32(0xA0B0C0D0)}), CheckAchievement},
    {"achievement update", kIn, 340, MakeAchievementUpdate,
     Cat({U32(3), U32(9), U32(20), Str("a"), U32(3), U32(9), U32(25), Str("bc")}), CheckAchievementUpdate, 2},
    {"achievement progress", kIn, 341, MakeAchievementProgress,
     Cat({U32(2), U32(3), U32(3), U32(0), U32(7), Str(""), U64(0x0102030405060708ull), U32(5), U32(5), U32(1),
          U32(2), Str("t"), U64(1)}),
     CheckAchievementProgress},
    {"award request", kOut, 342, MakeAwardRequest, Cat({U32(2), U32(1), {0xff, 0xff, 0xff, 0xff}, U64(0)}),
     CheckAwardRequest},
    {"award answer", kIn, 342, MakeAwardAnswer, Cat({U32(2), U32(1), U32(2), U64(0x8000000000000005ull)}),
     CheckAwardAnswer},
    {"red point", kIn, 343, MakeRedPoint, {0x02, 0x00, 0x00, 0x01}, CheckRedPoint},
};

TEST(StorePacketsCodec, ValuesBytesValues) {
    for (const CodecCase& c : kStoreCases) CheckRoundTrip(c);
}

TEST(StorePacketsCodec, EveryCutFailsOrStopsInTheTrailingString) {
    for (const CodecCase& c : kStoreCases) CheckEveryCut(c);
}

TEST(StorePacketsCodec, CountsBelowOneMeanEmptyLists) {
    // Page count -1 and goods count 0x80000000 (negative when read as signed).
    bool ok = false;
    // Both counts are signed, so these patterns are -1 and the lowest 32-bit value. Taken as
    // unsigned they would announce billions of records and the read would run out of bytes. The
    // leading 0x02 and 0x04 are the versions 1 and 2.
    Bytes frame = Frame(377, Cat({{0x02, 0x04}, U32(0xFFFFFFFFu), U32(0x80000000u)}));
    std::unique_ptr<NetPacket> all = ReadNew(kIn, frame, &ok);
    // Has to stop the test on failure, because the lines below dereference the packet.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(As<NetPacket_StoreAll>(*all).pages.empty());
    EXPECT_TRUE(As<NetPacket_StoreAll>(*all).goods.empty());
    EXPECT_EQ(As<NetPacket_StoreAll>(*all).goodsVersionD, 2u);

    // Entry count -1 of the real-money goods.
    frame = Frame(380, {0x02});
    // As an unsigned packed number the byte 0x02 would mean one entry. This count is signed, so
    // the same byte unfolds to -1 and the read succeeds without looking for an entry.
    std::unique_ptr<NetPacket> auth = ReadNew(kIn, frame, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(As<NetPacket_AuthGoodsInfo>(*auth).entries.empty());
}

TEST(StorePacketsCodec, RepeatedKeysKeepTheLaterRecord) {
    bool ok = false;
    Bytes goodsA = kGoods9;
    Bytes goodsB = kGoods9;
    // Index 1 is the item id, because goods id 9 takes up just one byte before it. The packed form
    // is 16 * 2 = 0x20.
    goodsB[1] = 0x20;  // item 16
    Bytes frame = Frame(377, Cat({{0x00, 0x00}, U32(0), U32(2), goodsA, goodsB}));
    std::unique_ptr<NetPacket> all = ReadNew(kIn, frame, &ok);
    ASSERT_TRUE(ok);
    // Both announced records are read, but they share goods id 9, so the map ends up smaller than
    // the count.
    ASSERT_EQ(As<NetPacket_StoreAll>(*all).goods.size(), 1u);
    EXPECT_EQ(As<NetPacket_StoreAll>(*all).goods.at(9).gameItemId, 16u);

    // The fields are type, second value, progress value, text and gift flags. The two records
    // differ only in their progress value, 1 and 2, so finding 2 at the end shows that the later
    // one replaced the earlier. The frame below puts the key 3 before each.
    Bytes rec = Cat({U32(3), U32(0), U32(1), Str(""), U64(0)});
    Bytes rec2 = Cat({U32(3), U32(0), U32(2), Str(""), U64(0)});
    frame = Frame(341, Cat({U32(2), U32(3), rec, U32(3), rec2}));
    std::unique_ptr<NetPacket> prog = ReadNew(kIn, frame, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(As<NetPacket_AchievementProgress>(*prog).progress.size(), 1u);
    EXPECT_EQ(As<NetPacket_AchievementProgress>(*prog).progress.at(3).progressValue, 2);
}

void CheckNoPages(const NetPacket& p) { EXPECT_TRUE(As<NetPacket_StoreAll>(p).pages.empty()); }
void CheckNoAuthEntries(const NetPacket& p) { EXPECT_TRUE(As<NetPacket_AuthGoodsInfo>(p).entries.empty()); }
// One entry is allowed because the step-count row announces a valid single entry and fails inside
// it, when that entry may already be in the list.
void CheckNoAchievements(const NetPacket& p) { EXPECT_LE(As<NetPacket_Achievement>(p).entries.size(), 1u); }
void CheckNoProgress(const NetPacket& p) { EXPECT_TRUE(As<NetPacket_AchievementProgress>(p).progress.empty()); }

// Bodies whose read must fail; the last member checks what the packet holds afterwards, or is
// nullptr for no such check. The page count 0x7FFFFFFF is the largest signed value, so the rule
// for counts below one does not apply. The pattern 0xFFFFFFFF means no pages as a page count, yet
// is refused as a progress count. The million is a three-byte packed number: 0xf424 * 32 =
// 2000000, which unfolds to 1000000.
const RefusedCase kStoreRefused[] = {
    {"page count beyond the frame", kIn, 377, Cat({{0x00, 0x00}, U32(0x7FFFFFFF), U32(0)}), CheckNoPages},
    {"goods count beyond the frame", kIn, 377, Cat({{0x00, 0x00}, U32(0), U32(2), kGoods20}), nullptr},
    {"one page announced, none sent", kIn, 377, Cat({{0x00, 0x00}, U32(1), U32(0)}), CheckNoPages},
    {"a million real-money goods", kIn, 380, {0x03, 0x24, 0xf4}, CheckNoAuthEntries},
    {"achievement count 2^32-1", kIn, 339, {0xef, 0xff, 0xff, 0xff, 0x1f}, CheckNoAchievements},
    {"step count beyond the frame", kIn, 339, Cat({{0x02, 0x04, 0x50}, Str("n"), {0xc8}}), CheckNoAchievements},
    {"progress count 2^32-1", kIn, 341, U32(0xFFFFFFFFu), CheckNoProgress},
    {"two progress entries, one sent", kIn, 341, Cat({U32(2), U32(3), U32(3), U32(0), U32(1), Str(""), U64(0)}),
     CheckNoProgress},
    {"empty payment order", kIn, 13, {}, nullptr},
};

// The payment row without a single byte shows that a missing amount is a failure and is not taken
// as 0.
TEST(StorePacketsCodec, OversizedAndMissingInputsFail) {
    for (const RefusedCase& c : kStoreRefused) CheckRefused(c);
}

// The ids and classes as the store, payment, hero state and achievement
// features give them.
const IdClass kStoreIds[] = {
    {kIn, 12, "NetPacket_StringString"},
    {kIn, 13, "NetPacket_PaymentOrderId"},
    {kIn, 14, "NetPacket_IntStringString"},
    {kIn, 153, "NetPacket_AddHeroState"},
    {kIn, 154, "NetPacket_IntInt"},
    {kIn, 155, "NetPacket_Int"},
    {kIn, 335, "NetPacket_IntInt"},
    {kIn, 336, "NetPacket_IntInt"},
    {kIn, 337, "NetPacket_Int"},
    {kIn, 338, "NetPacket_IntString"},
    {kIn, 339, "NetPacket_Achievement"},
    {kIn, 340, "NetPacket_AchievementUpdate"},
    {kIn, 341, "NetPacket_AchievementProgress"},
    {kIn, 342, "NetPacket_AchievementAwardGift"},
    {kIn, 343, "NetPacket_NotifyPointMainScenne"},
    {kIn, 374, "NetPacket_Store_Version"},
    {kIn, 377, "NetPacket_StoreAll"},
    {kIn, 378, "NetPacket_StoreBuy"},
    {kIn, 379, "NetPacket_VIPStore_Buy"},
    {kIn, 380, "NetPacket_AuthGoodsInfo"},
    {kOut, 335, "NetPacket_Null"},
    {kOut, 342, "NetPacket_AchievementAwardGift"},
    {kOut, 374, "NetPacket_Store_Version"},
    {kOut, 377, "NetPacket_StoreAll"},
    {kOut, 378, "NetPacket_StoreBuy"},
    {kOut, 379, "NetPacket_VIPStore_Buy"},
};

// Ids with general classes such as NetPacket_IntInt have no codec row above, so here they are
// covered by class name alone.
TEST(StorePacketsIds, BothDirections) {
    CheckIdClasses(kStoreIds);
}

TEST(StorePacketsDescribe, ConditionalFieldsShowOnlyWhenSent) {
    NetPacket_PaymentOrderId refused(13);
    refused.amount = -1;
    refused.orderText1 = "x";
    // orderText1 is set but absent from the text, because a negative amount keeps it off the wire.
    EXPECT_EQ(Describe(refused, kIn), "amount=-1");
    std::unique_ptr<NetPacket> order = MakeOrder(13);
    // Texts appear as byte counts, not as content. The unset orderText3 is listed with 0 bytes,
    // since amount 1999 means that all three texts are sent.
    EXPECT_EQ(Describe(*order, kIn, true),
              "amount=1999 orderText1=<2 bytes> orderText2=<2 bytes> orderText3=<0 bytes>");
}

}  // namespace storepackets_test

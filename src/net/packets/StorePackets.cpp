/*
 * Turns store, payment, hero-state and achievement packets into bytes and back, and lays out their
 * fields for readable transcript lines. OnRead and OnWrite handle a packet's own fields and hand
 * list items to the record types' Read and Write. The two directions must go through the fields in
 * the same order and encoding, because no field names travel. List counts come before the items
 * and are checked before the items are read. RegisterStorePackets joins class name, creator and
 * describer, so the registry knows these packets only after that call.
 */
#include "net/packets/StorePackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace storepackets_detail {

// Raw fields travel as they lie in memory.
template <class T>
T StoreReadRaw(const NetReadStream& in) {
    // Starting at 0 gives the caller a defined value even if the read stores nothing; whether it
    // worked shows only in the stream's error flag.
    T v = 0;
    in.ReadRaw(&v, sizeof(v));
    return v;
}

// T is taken from the argument, so a field's declared type sets its width on the wire. Widening an
// unsigned char member to unsigned int would send four bytes where the reader still takes one.
template <class T>
void StoreWriteRaw(NetWriteStream& out, T v) {
    out.Write(&v, sizeof(v));
}

// Smallest encodings of the list items, for the count checks.
const unsigned long c_MinPageBytes = 5 + 1;         // five numbers and an empty name
// An encoded number or an empty text counts as one byte here, a 64-bit value too. That makes 17
// bytes, so three goods need at least 51. When a field is added to the record this must grow with
// it, but a value above the true minimum could turn away valid lists.
const unsigned long c_MinGoodsBytes = 12 + 2 + 3;   // twelve numbers, two flags, three 64-bit values
const unsigned long c_MinAuthGoodsBytes = 6 + 4;    // six empty texts, four numbers
// The fourth byte is the step count, which travels even when it is 0.
const unsigned long c_MinAchievementBytes = 4;      // two numbers, an empty text, no steps
const unsigned long c_MinStepBytes = 4 + 4;         // four numbers and a raw one
// The key and the three numbers are raw and take their full four bytes each, so the sum is 25 and
// not the 14 that encoded numbers would give.
const unsigned long c_MinProgressEntryBytes = 4 + 12 + 1 + 8;  // key, three numbers, empty text, flags

// List items shown in a transcript line before the rest is summarised.
const size_t c_MaxShownItems = 16;

// Fields is a template argument, so each packet class gets its own plain function that the
// registry can hold as a pointer. A packet of another class fails the cast and returns false with
// nothing added to the line.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void StoreVersionFields(const NetPacket_Store_Version& p, NetFieldLine& l) {
    l.UInt("storeVersionA", p.storeVersionA);
    l.UInt("storeVersionB", p.storeVersionB);
    l.UInt("goodsVersionC", p.goodsVersionC);
    l.UInt("goodsVersionD", p.goodsVersionD);
}

void StoreAllFields(const NetPacket_StoreAll& p, NetFieldLine& l) {
    l.UInt("goodsVersionC", p.goodsVersionC);
    l.UInt("goodsVersionD", p.goodsVersionD);
    l.Open("pages");
    // Counts the items already begun. The test below compares the old value and then raises it.
    size_t shown = 0;
    for (const StorePageNetDefine& page : p.pages) {
        // With 20 pages, items 1 to 16 are printed; at the 17th the old value is 16, so More gets
        // 20 - 16 = 4 and the loop ends. With exactly 16 pages the test never holds and no
        // remainder is printed.
        if (shown++ == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.pages.size() - c_MaxShownItems));
            break;
        }
        l.Open(nullptr, '{');
        l.UInt("tabIndex", page.tabIndex);
        l.Str("name", page.name);
        l.UInt("value2", page.value2);
        l.UInt("flag3", page.flag3);
        l.UInt("value4", page.value4);
        l.UInt("value5", page.value5);
        l.Close('}');
    }
    l.Close();
    l.Open("goods");
    // The counter is shared with the page loop and must restart. After a shortened page list it
    // stands at 17, the equality test would never hold, and the whole goods list would be printed.
    shown = 0;
    for (const auto& entry : p.goods) {
        if (shown++ == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.goods.size() - c_MaxShownItems));
            break;
        }
        const StoreGoodsNetDefine& g = entry.second;
        l.Open(nullptr, '{');
        l.UInt("goodsId", g.goodsId);
        l.UInt("gameItemId", g.gameItemId);
        l.UInt("price", g.price);
        l.UInt("discountedPrice", g.discountedPrice);
        l.UInt("isHot", g.isHot);
        l.UInt("isTimeLimit", g.isTimeLimit);
        l.Int("timeLimitStart", g.timeLimitStart);
        l.Int("limitLastTime", g.limitLastTime);
        l.UInt("buyCount", g.buyCount);
        l.UInt("buyCountPerDay", g.buyCountPerDay);
        l.UInt("boughtToday", g.boughtToday);
        l.UInt("boughtTotal", g.boughtTotal);
        l.UInt("buyPlayerLevel", g.buyPlayerLevel);
        l.UInt("buyVipLevel", g.buyVipLevel);
        l.UInt("page", g.page);
        l.UInt("index", g.index);
        l.Int("value", g.value);
        l.Close('}');
    }
    l.Close();
}

void StoreBuyFields(const NetPacket_StoreBuy& p, NetFieldLine& l) {
    l.UInt("goodsId", p.goodsId);
    l.UInt("result", p.result);
    l.UInt("count1", p.count1);
    l.UInt("count2", p.count2);
    l.UInt("quantity", p.quantity);
}

void VIPStoreBuyFields(const NetPacket_VIPStore_Buy& p, NetFieldLine& l) {
    l.UInt("bagId", p.bagId);
    l.UInt("result", p.result);
}

void PaymentOrderIdFields(const NetPacket_PaymentOrderId& p, NetFieldLine& l) {
    l.Int("amount", p.amount);
    // A negative amount comes without order texts, so the line ends here as the packet does.
    if (p.amount < 0) return;
    l.Str("orderText1", p.orderText1);
    l.Str("orderText2", p.orderText2);
    l.Str("orderText3", p.orderText3);
}

void AuthGoodsInfoFields(const NetPacket_AuthGoodsInfo& p, NetFieldLine& l) {
    l.Open("entries");
    size_t shown = 0;
    for (const AuthGoodsNetDefine& e : p.entries) {
        if (shown++ == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.entries.size() - c_MaxShownItems));
            break;
        }
        l.Open(nullptr, '{');
        l.Str("icon", e.icon);
        l.Str("title", e.title);
        l.Str("description", e.description);
        l.Str("priceText", e.priceText);
        l.Str("productId", e.productId);
        l.Str("extra", e.extra);
        l.UInt("price", e.price);
        l.UInt("mark", e.mark);
        l.UInt("sortKey", e.sortKey);
        l.UInt("offerFlag", e.offerFlag);
        // Without the flag the two offer fields did not travel; leaving them out keeps the line
        // true to what was on the wire.
        if (e.offerFlag != 0) {
            l.UInt("offerGoodsNumber", e.offerGoodsNumber);
            l.Str("offerText", e.offerText);
        }
        l.Close('}');
    }
    l.Close();
}

void AddHeroStateFields(const NetPacket_AddHeroState& p, NetFieldLine& l) {
    l.UInt("stateId", p.stateId);
    l.Int("stateKind", p.stateKind);
    l.UInt("count", p.count);
    l.Int("secondsLeft", p.secondsLeft);
    l.Int("value1", p.value1);
    l.UInt("value2", p.value2);
    l.UInt("value3", p.value3);
}

// Shared by the update packet, which names its two records, and the progress map, which passes a
// null name. withGiftFlags must match the value used to read the record, or the line would show
// flags that never travelled.
void ProgressRecordFields(const char* name, const AchievementProgressNetDefine& r, bool withGiftFlags,
                          NetFieldLine& l) {
    l.Open(name, '{');
    l.Int("achievementType", r.achievementType);
    l.Int("secondValue", r.secondValue);
    l.Int("progressValue", r.progressValue);
    l.Str("text", r.text);
    if (withGiftFlags) l.UInt("giftFlags", r.giftFlags);
    l.Close('}');
}

void AchievementFields(const NetPacket_Achievement& p, NetFieldLine& l) {
    l.Open("entries");
    size_t shown = 0;
    for (const AchievementNetDefine& e : p.entries) {
        if (shown++ == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.entries.size() - c_MaxShownItems));
            break;
        }
        l.Open(nullptr, '{');
        l.UInt("value1", e.value1);
        l.UInt("value2", e.value2);
        l.Str("text", e.text);
        // Only the number of steps is shown. An entry may hold up to 65535 of them, which would
        // swamp the line.
        l.UInt("steps", e.steps.size());
        l.Close('}');
    }
    l.Close();
}

void AchievementUpdateFields(const NetPacket_AchievementUpdate& p, NetFieldLine& l) {
    ProgressRecordFields("oldState", p.oldState, false, l);
    ProgressRecordFields("newState", p.newState, false, l);
}

void AchievementProgressFields(const NetPacket_AchievementProgress& p, NetFieldLine& l) {
    l.Open("progress");
    size_t shown = 0;
    for (const auto& entry : p.progress) {
        if (shown++ == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.progress.size() - c_MaxShownItems));
            break;
        }
        // The key is printed apart from the record because it travels separately, and nothing here
        // ties it to the record's achievementType.
        l.Int(nullptr, entry.first);
        ProgressRecordFields(nullptr, entry.second, true, l);
    }
    l.Close();
}

void AchievementAwardGiftFields(const NetPacket_AchievementAwardGift& p, NetFieldLine& l) {
    l.Int("achievementType", p.achievementType);
    l.Int("awardIndex", p.awardIndex);
    l.Int("result", p.result);
    l.UInt("giftFlags", p.giftFlags);
}

void NotifyPointMainScenneFields(const NetPacket_NotifyPointMainScenne& p, NetFieldLine& l) {
    l.UInt("value", p.value);
}

}  // namespace storepackets_detail

using storepackets_detail::StoreReadRaw;
using storepackets_detail::StoreWriteRaw;

// ---- records ----

bool StorePageNetDefine::Read(const NetReadStream& in) {
    tabIndex = in.ReadUInt32();
    in >> name;
    value2 = in.ReadUInt32();
    // One raw byte among encoded numbers; reading it with ReadUInt32 would apply a different
    // encoding and could shift the fields after it.
    flag3 = StoreReadRaw<unsigned char>(in);
    value4 = in.ReadUInt32();
    value5 = in.ReadUInt32();
    // Errors are looked at once, after the last field. On false the members may be partly filled,
    // so the caller has to drop the record.
    return !in.error;
}

void StorePageNetDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(tabIndex);
    out.WriteString(name);
    out.WriteUInt32(value2);
    StoreWriteRaw(out, flag3);
    out.WriteUInt32(value4);
    out.WriteUInt32(value5);
}

// The order of these statements is the wire format. The two flags are raw single bytes, while the
// other fields use the stream's number encodings.
bool StoreGoodsNetDefine::Read(const NetReadStream& in) {
    goodsId = in.ReadUInt32();
    gameItemId = in.ReadUInt32();
    price = in.ReadUInt32();
    discountedPrice = in.ReadUInt32();
    isHot = StoreReadRaw<unsigned char>(in);
    isTimeLimit = StoreReadRaw<unsigned char>(in);
    timeLimitStart = in.ReadInt64();
    limitLastTime = in.ReadInt64();
    buyCount = in.ReadUInt32();
    buyCountPerDay = in.ReadUInt32();
    boughtToday = in.ReadUInt32();
    boughtTotal = in.ReadUInt32();
    buyPlayerLevel = in.ReadUInt32();
    buyVipLevel = in.ReadUInt32();
    page = in.ReadUInt32();
    index = in.ReadUInt32();
    value = in.ReadInt64();
    return !in.error;
}

// A new field has to go in at the same place here and in Read, and c_MinGoodsBytes has to count
// it.
void StoreGoodsNetDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(goodsId);
    out.WriteUInt32(gameItemId);
    out.WriteUInt32(price);
    out.WriteUInt32(discountedPrice);
    StoreWriteRaw(out, isHot);
    StoreWriteRaw(out, isTimeLimit);
    out.WriteInt64(timeLimitStart);
    out.WriteInt64(limitLastTime);
    out.WriteUInt32(buyCount);
    out.WriteUInt32(buyCountPerDay);
    out.WriteUInt32(boughtToday);
    out.WriteUInt32(boughtTotal);
    out.WriteUInt32(buyPlayerLevel);
    out.WriteUInt32(buyVipLevel);
    out.WriteUInt32(page);
    out.WriteUInt32(index);
    out.WriteInt64(value);
}

// Carries a wire entry over to the signed fields of the purchase lists under other names: price
// becomes amount, offerFlag becomes boughtCheck and sortKey becomes order.
IAPSaleAttribute::IAPSaleAttribute(const AuthGoodsNetDefine& entry)
    : icon(entry.icon),
      title(entry.title),
      description(entry.description),
      priceText(entry.priceText),
      productId(entry.productId),
      extra(entry.extra),
      amount(static_cast<int32_t>(entry.price)),
      mark(static_cast<int32_t>(entry.mark)),
      boughtCheck(static_cast<int32_t>(entry.offerFlag)),
      goodsId(0),
      order(static_cast<int32_t>(entry.sortKey)) {
    // Without an offer goodsId stays 0 and firstBuyDescription stays empty, so leftover offer
    // values in the entry are not passed on.
    if (entry.offerFlag) {
        goodsId = static_cast<int32_t>(entry.offerGoodsNumber);
        firstBuyDescription = entry.offerText;
    }
}

// Six texts and four numbers are read for any entry; offerFlag, the last of the numbers, decides
// whether two more fields follow.
bool AuthGoodsNetDefine::Read(const NetReadStream& in) {
    in >> icon >> title >> description >> priceText >> productId >> extra;
    price = in.ReadUInt32();
    mark = in.ReadUInt32();
    sortKey = in.ReadUInt32();
    offerFlag = in.ReadUInt32();
    // Cleared before the flag is tested, so that a record object read a second time does not keep
    // the offer of the entry before it.
    offerGoodsNumber = 0;
    offerText = kdx_singlebyte::XString();
    if (offerFlag != 0) {
        offerGoodsNumber = in.ReadUInt32();
        in >> offerText;
    }
    return !in.error;
}

void AuthGoodsNetDefine::Write(NetWriteStream& out) const {
    out.WriteString(icon);
    out.WriteString(title);
    out.WriteString(description);
    out.WriteString(priceText);
    out.WriteString(productId);
    out.WriteString(extra);
    out.WriteUInt32(price);
    out.WriteUInt32(mark);
    out.WriteUInt32(sortKey);
    out.WriteUInt32(offerFlag);
    // Must be the same test as in Read: sending the offer fields with a flag of 0 would make the
    // reader take them for the start of the next entry.
    if (offerFlag != 0) {
        out.WriteUInt32(offerGoodsNumber);
        out.WriteString(offerText);
    }
}

// The stream holds no sign of whether gift flags follow, so the caller must know it from the
// packet. Asking for them wrongly would eat the next eight bytes.
bool AchievementProgressNetDefine::Read(const NetReadStream& in, bool withGiftFlags) {
    achievementType = StoreReadRaw<int>(in);
    secondValue = StoreReadRaw<int>(in);
    progressValue = StoreReadRaw<int>(in);
    in >> text;
    // Set to 0 when the flags do not travel, so a reused record shows no old award bits.
    giftFlags = withGiftFlags ? StoreReadRaw<unsigned long long>(in) : 0;
    return !in.error;
}

void AchievementProgressNetDefine::Write(NetWriteStream& out, bool withGiftFlags) const {
    StoreWriteRaw(out, achievementType);
    StoreWriteRaw(out, secondValue);
    StoreWriteRaw(out, progressValue);
    out.WriteString(text);
    if (withGiftFlags) StoreWriteRaw(out, giftFlags);
}

// The first four values use the number encoding and value5 is raw, which is why the smallest step
// is 4 + 4 = 8 bytes.
bool AchievementStepNetDefine::Read(const NetReadStream& in) {
    value1 = in.ReadUInt32();
    value2 = in.ReadUInt32();
    value3 = in.ReadUInt32();
    value4 = in.ReadUInt32();
    value5 = StoreReadRaw<unsigned int>(in);
    return !in.error;
}

void AchievementStepNetDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(value1);
    out.WriteUInt32(value2);
    out.WriteUInt32(value3);
    out.WriteUInt32(value4);
    StoreWriteRaw(out, value5);
}

// Reads the fixed fields, then a counted list of steps. It stops at the first step that fails and
// leaves the steps read so far in place.
bool AchievementNetDefine::Read(const NetReadStream& in) {
    steps.clear();
    value1 = in.ReadUInt32();
    value2 = in.ReadUInt32();
    in >> text;
    unsigned long long count = in.ReadUInt64();
    // This must come before the resize: the count is taken from the stream, and the vector would
    // otherwise be sized by whatever arrived.
    if (!in.CheckCount(count, storepackets_detail::c_MinStepBytes, c_MaxSteps)) return false;
    // The cast relies on the check above. With a 32-bit size_t an unchecked count of 4294967297
    // would shrink to 1.
    steps.resize(static_cast<size_t>(count));
    for (AchievementStepNetDefine& step : steps) {
        if (!step.Read(in)) return false;
    }
    return !in.error;
}

void AchievementNetDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(value1);
    out.WriteUInt32(value2);
    out.WriteString(text);
    // The count goes out as a 64-bit number to match ReadUInt64 in Read, even though the reader's
    // limit is 65535.
    out.WriteUInt64(steps.size());
    for (const AchievementStepNetDefine& step : steps) step.Write(out);
}

// ---- packets ----

bool NetPacket_Store_Version::OnRead(const NetReadStream& in) {
    storeVersionA = in.ReadUInt32();
    storeVersionB = in.ReadUInt32();
    goodsVersionC = in.ReadUInt32();
    goodsVersionD = in.ReadUInt32();
    return !in.error;
}

// Writing has no case to refuse, so the result is true whatever the values are.
bool NetPacket_Store_Version::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(storeVersionA);
    out.WriteUInt32(storeVersionB);
    out.WriteUInt32(goodsVersionC);
    out.WriteUInt32(goodsVersionD);
    return true;
}

// Reads the versions, both counts, the pages and then the goods. On false the packet may hold some
// pages and goods already, so its contents are not to be used.
bool NetPacket_StoreAll::OnRead(const NetReadStream& in) {
    // Both containers are emptied first. The goods are added one by one to the map, so old records
    // would otherwise stay beside the new ones.
    pages.clear();
    goods.clear();
    goodsVersionC = in.ReadUInt32();
    goodsVersionD = in.ReadUInt32();
    // Both counts precede the lists; a count below 1 means an empty list.
    int pageCount = StoreReadRaw<int>(in);
    int goodsCount = StoreReadRaw<int>(in);
    // Counts are signed, and the check takes an unsigned value: a count of -1 cast directly would
    // become 18446744073709551615. Setting it to 0 gives an empty list instead.
    if (pageCount < 1) pageCount = 0;
    if (goodsCount < 1) goodsCount = 0;
    // The goods count has been read by now but is checked only after the pages, when the stream
    // stands at the first goods record.
    if (!in.CheckCount(static_cast<unsigned long long>(pageCount), storepackets_detail::c_MinPageBytes,
                       c_MaxPages))
        return false;
    pages.resize(static_cast<size_t>(pageCount));
    for (StorePageNetDefine& page : pages) {
        if (!page.Read(in)) return false;
    }
    if (!in.CheckCount(static_cast<unsigned long long>(goodsCount), storepackets_detail::c_MinGoodsBytes,
                       c_MaxGoods))
        return false;
    for (int i = 0; i < goodsCount; ++i) {
        StoreGoodsNetDefine record;
        // The record is filled as a local first, so one that breaks off never enters the map.
        if (!record.Read(in)) return false;
        // A repeated id overwrites the earlier record, so goods.size() can be smaller than
        // goodsCount.
        goods[record.goodsId] = record;
    }
    return !in.error;
}

bool NetPacket_StoreAll::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(goodsVersionC);
    out.WriteUInt32(goodsVersionD);
    // The cast fixes the width: the reader takes a raw int, while size_t is eight bytes on 64-bit
    // platforms and would push everything after it out of place.
    StoreWriteRaw(out, static_cast<unsigned int>(pages.size()));
    StoreWriteRaw(out, static_cast<unsigned int>(goods.size()));
    for (const StorePageNetDefine& page : pages) page.Write(out);
    // The key is the goods id: a record filed under another key travels under its key.
    for (const auto& entry : goods) {
        // Works on a copy, so setting the id for the wire does not change the packet's own map.
        StoreGoodsNetDefine record = entry.second;
        record.goodsId = entry.first;
        record.Write(out);
    }
    return true;
}

// All five fields are raw, so with a 4-byte int the body is always 20 bytes, whatever the values.
bool NetPacket_StoreBuy::OnRead(const NetReadStream& in) {
    goodsId = StoreReadRaw<unsigned int>(in);
    result = StoreReadRaw<unsigned int>(in);
    count1 = StoreReadRaw<unsigned int>(in);
    count2 = StoreReadRaw<unsigned int>(in);
    quantity = StoreReadRaw<unsigned int>(in);
    return !in.error;
}

bool NetPacket_StoreBuy::OnWrite(NetWriteStream& out) {
    StoreWriteRaw(out, goodsId);
    StoreWriteRaw(out, result);
    StoreWriteRaw(out, count1);
    StoreWriteRaw(out, count2);
    StoreWriteRaw(out, quantity);
    return true;
}

// Two raw values of fixed width, as in the goods purchase, not the encoded numbers of the store
// lists.
bool NetPacket_VIPStore_Buy::OnRead(const NetReadStream& in) {
    bagId = StoreReadRaw<unsigned int>(in);
    result = StoreReadRaw<unsigned int>(in);
    return !in.error;
}

bool NetPacket_VIPStore_Buy::OnWrite(NetWriteStream& out) {
    StoreWriteRaw(out, bagId);
    StoreWriteRaw(out, result);
    return true;
}

bool NetPacket_PaymentOrderId::OnRead(const NetReadStream& in) {
    // Emptied up front, because a negative amount ends the read without touching them.
    orderText1 = orderText2 = orderText3 = kdx_singlebyte::XString();
    amount = in.ReadInt();
    // The amount must be known good before it decides whether three texts follow.
    if (in.error) return false;
    if (amount >= 0) in >> orderText1 >> orderText2 >> orderText3;
    return !in.error;
}

// Texts held beside a negative amount are dropped here; the reader would not expect them.
bool NetPacket_PaymentOrderId::OnWrite(NetWriteStream& out) {
    out.WriteInt(amount);
    if (amount >= 0) {
        out.WriteString(orderText1);
        out.WriteString(orderText2);
        out.WriteString(orderText3);
    }
    return true;
}

bool NetPacket_AuthGoodsInfo::OnRead(const NetReadStream& in) {
    entries.clear();
    int count = in.ReadInt();
    // A count of 0 or less is a valid empty list, and the result then depends only on whether the
    // count itself was read. This also keeps negative values out of the unsigned cast below.
    if (count < 1) return !in.error;
    if (!in.CheckCount(static_cast<unsigned long long>(count), storepackets_detail::c_MinAuthGoodsBytes,
                       c_MaxEntries))
        return false;
    entries.resize(static_cast<size_t>(count));
    for (AuthGoodsNetDefine& e : entries) {
        if (!e.Read(in)) return false;
    }
    return !in.error;
}

// The count is an encoded signed int, as OnRead expects, unlike the raw counts of the whole-store
// packet.
bool NetPacket_AuthGoodsInfo::OnWrite(NetWriteStream& out) {
    out.WriteInt(static_cast<int>(entries.size()));
    for (const AuthGoodsNetDefine& e : entries) e.Write(out);
    return true;
}

// The first five fields are encoded and the last two raw. The mix is part of the format and has to
// stay the same in OnWrite.
bool NetPacket_AddHeroState::OnRead(const NetReadStream& in) {
    stateId = in.ReadUInt32();
    stateKind = in.ReadInt();
    count = in.ReadUInt32();
    secondsLeft = in.ReadInt();
    value1 = in.ReadInt();
    value2 = StoreReadRaw<unsigned int>(in);
    value3 = StoreReadRaw<unsigned int>(in);
    return !in.error;
}

bool NetPacket_AddHeroState::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(stateId);
    out.WriteInt(stateKind);
    out.WriteUInt32(count);
    out.WriteInt(secondsLeft);
    out.WriteInt(value1);
    StoreWriteRaw(out, value2);
    StoreWriteRaw(out, value3);
    return true;
}

// Lists are nested here: each entry brings its own step count, checked by the entry's Read, so a
// bad count deep inside fails the whole packet.
bool NetPacket_Achievement::OnRead(const NetReadStream& in) {
    entries.clear();
    unsigned long long count = in.ReadUInt64();
    if (!in.CheckCount(count, storepackets_detail::c_MinAchievementBytes, c_MaxEntries)) return false;
    entries.resize(static_cast<size_t>(count));
    for (AchievementNetDefine& e : entries) {
        if (!e.Read(in)) return false;
    }
    return !in.error;
}

bool NetPacket_Achievement::OnWrite(NetWriteStream& out) {
    out.WriteUInt64(entries.size());
    for (const AchievementNetDefine& e : entries) e.Write(out);
    return true;
}

// The results of the two reads are not tested one by one; the stream's error flag after the second
// record decides. Both pass false, as no gift flags travel here.
bool NetPacket_AchievementUpdate::OnRead(const NetReadStream& in) {
    oldState.Read(in, false);
    newState.Read(in, false);
    return !in.error;
}

bool NetPacket_AchievementUpdate::OnWrite(NetWriteStream& out) {
    oldState.Write(out, false);
    newState.Write(out, false);
    return true;
}

// The count is unsigned and raw, so no test for negative values is needed before the check.
bool NetPacket_AchievementProgress::OnRead(const NetReadStream& in) {
    progress.clear();
    unsigned int count = StoreReadRaw<unsigned int>(in);
    if (!in.CheckCount(count, storepackets_detail::c_MinProgressEntryBytes, c_MaxEntries)) return false;
    for (unsigned int i = 0; i < count; ++i) {
        // The key stands before its record and must be taken first, even if the record then fails.
        int key = StoreReadRaw<int>(in);
        AchievementProgressNetDefine record;
        if (!record.Read(in, true)) return false;
        // Stored under the key as it came, without comparing it with the record's achievementType.
        // Of two records with the key 7, the second stays.
        progress[key] = record;
    }
    return !in.error;
}

// Keys go out in ascending order, which need not be the order in which they arrived. Unlike the
// goods map, the record is sent unchanged beside its key.
bool NetPacket_AchievementProgress::OnWrite(NetWriteStream& out) {
    StoreWriteRaw(out, static_cast<unsigned int>(progress.size()));
    for (const auto& entry : progress) {
        StoreWriteRaw(out, entry.first);
        entry.second.Write(out, true);
    }
    return true;
}

// Three raw ints and a raw 64-bit value make 20 bytes with a 4-byte int. Being signed, result
// brings the request's -1 through unchanged.
bool NetPacket_AchievementAwardGift::OnRead(const NetReadStream& in) {
    achievementType = StoreReadRaw<int>(in);
    awardIndex = StoreReadRaw<int>(in);
    result = StoreReadRaw<int>(in);
    giftFlags = StoreReadRaw<unsigned long long>(in);
    return !in.error;
}

bool NetPacket_AchievementAwardGift::OnWrite(NetWriteStream& out) {
    StoreWriteRaw(out, achievementType);
    StoreWriteRaw(out, awardIndex);
    StoreWriteRaw(out, result);
    StoreWriteRaw(out, giftFlags);
    return true;
}

// The body is a single raw value, so a bare number encoding in its place would not be read
// correctly.
bool NetPacket_NotifyPointMainScenne::OnRead(const NetReadStream& in) {
    value = StoreReadRaw<unsigned int>(in);
    return !in.error;
}

bool NetPacket_NotifyPointMainScenne::OnWrite(NetWriteStream& out) {
    StoreWriteRaw(out, value);
    return true;
}

// Needs to be called once per registry that is to create or describe these packets. The alias d
// keeps the macro's template arguments short.
void RegisterStorePackets(NetPacketRegistry& registry) {
    namespace d = storepackets_detail;
// The class name itself becomes the registered text through #Class, so renaming a class also
// changes the name it is registered under. The field function must take that same class, or
// Describe will not compile.
#define TESSARINE_REGISTER_STORE_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    // A new packet class needs a line in this list besides its OnRead, OnWrite and field function.
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_Store_Version, StoreVersionFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_StoreAll, StoreAllFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_StoreBuy, StoreBuyFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_VIPStore_Buy, VIPStoreBuyFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_PaymentOrderId, PaymentOrderIdFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_AuthGoodsInfo, AuthGoodsInfoFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_AddHeroState, AddHeroStateFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_Achievement, AchievementFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_AchievementUpdate, AchievementUpdateFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_AchievementProgress, AchievementProgressFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_AchievementAwardGift, AchievementAwardGiftFields);
    TESSARINE_REGISTER_STORE_PACKET(NetPacket_NotifyPointMainScenne, NotifyPointMainScenneFields);
#undef TESSARINE_REGISTER_STORE_PACKET
}

}  // namespace Tessarine

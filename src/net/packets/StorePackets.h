#pragma once
// Packets of the gold store, the VIP gift bags, payments, timed hero states
// and achievements.

#include <cstdint>
#include <map>
#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One page (tab) of the gold store as it travels; the store keeps it as its
// page record.
struct StorePageNetDefine {
    StorePageNetDefine() : tabIndex(0), value2(0), flag3(0), value4(0), value5(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int tabIndex;  // the store tab that shows the page
    kdx_singlebyte::XString name;
    // Kept with the page for the server; the client only passes them on.
    unsigned int value2;
    unsigned char flag3;
    unsigned int value4;
    unsigned int value5;
};

// The members of a store goods record that travel in the whole-store packet.
struct StoreGoodsNetDefine {
    StoreGoodsNetDefine()
        : goodsId(0), gameItemId(0), price(0), discountedPrice(0), isHot(0), isTimeLimit(0),
          timeLimitStart(0), limitLastTime(0), buyCount(0), buyCountPerDay(0), boughtToday(0),
          boughtTotal(0), buyPlayerLevel(0), buyVipLevel(0), page(0), index(0), value(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int goodsId;
    unsigned int gameItemId;
    unsigned int price;
    unsigned int discountedPrice;
    unsigned char isHot;
    unsigned char isTimeLimit;
    long long timeLimitStart;
    long long limitLastTime;
    unsigned int buyCount;        // total purchase limit; 0 = none
    unsigned int buyCountPerDay;  // daily purchase limit; 0 = none
    unsigned int boughtToday;
    unsigned int boughtTotal;
    unsigned int buyPlayerLevel;  // travels before the VIP level
    unsigned int buyVipLevel;
    unsigned int page;  // tab index of the page that lists the goods
    unsigned int index;
    long long value;  // kept with the goods for the server
};

// Store and goods versions (id 374, both directions; the request sends zeros).
class NetPacket_Store_Version : public NetPacket {
public:
    explicit NetPacket_Store_Version(unsigned short packetId)
        : NetPacket(packetId), storeVersionA(0), storeVersionB(0), goodsVersionC(0), goodsVersionD(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int storeVersionA;
    unsigned int storeVersionB;
    unsigned int goodsVersionC;
    unsigned int goodsVersionD;
};

// The whole store (id 377, both directions; the request is empty with versions 0).
class NetPacket_StoreAll : public NetPacket {
public:
    static constexpr unsigned long c_MaxPages = 65535;
    static constexpr unsigned long c_MaxGoods = 65535;

    explicit NetPacket_StoreAll(unsigned short packetId)
        : NetPacket(packetId), goodsVersionC(0), goodsVersionD(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int goodsVersionC;
    unsigned int goodsVersionD;
    std::vector<StorePageNetDefine> pages;
    // Keyed by goods id; of two goods with one id the later one stays.
    std::map<unsigned int, StoreGoodsNetDefine> goods;
};

// A goods purchase (id 378, both directions). The request carries the goods id
// and the quantity; the answer the goods id, the result and the two counts.
class NetPacket_StoreBuy : public NetPacket {
public:
    explicit NetPacket_StoreBuy(unsigned short packetId)
        : NetPacket(packetId), goodsId(0), result(0), count1(0), count2(0), quantity(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int goodsId;
    unsigned int result;  // 1 = bought, 2-12 the reasons for a refusal
    unsigned int count1;  // the new purchase count when not 0
    unsigned int count2;  // shown when count1 is 0
    unsigned int quantity;
};

// A VIP gift bag purchase (id 379, both directions; the request's result is 0).
class NetPacket_VIPStore_Buy : public NetPacket {
public:
    explicit NetPacket_VIPStore_Buy(unsigned short packetId) : NetPacket(packetId), bagId(0), result(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int bagId;
    unsigned int result;  // 1 = bought, 2-8 the reasons for a refusal
};

// The payment order answer (id 13): the order texts travel only with an
// amount of 0 or more.
class NetPacket_PaymentOrderId : public NetPacket {
public:
    explicit NetPacket_PaymentOrderId(unsigned short packetId) : NetPacket(packetId), amount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int amount;  // in hundredths
    kdx_singlebyte::XString orderText1;
    kdx_singlebyte::XString orderText2;
    kdx_singlebyte::XString orderText3;
};

// One goods that can be bought with real money. The offer number and text
// travel only when the offer flag is not 0.
struct AuthGoodsNetDefine {
    AuthGoodsNetDefine() : price(0), mark(0), sortKey(0), offerFlag(0), offerGoodsNumber(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    kdx_singlebyte::XString icon;         // text 1: the icon path
    kdx_singlebyte::XString title;        // text 2: the product name for the payment
    kdx_singlebyte::XString description;  // text 3
    kdx_singlebyte::XString priceText;    // text 5
    kdx_singlebyte::XString productId;    // text 6: "month" in it marks a monthly card
    kdx_singlebyte::XString extra;        // text 7
    unsigned int price;      // number 1: whole units
    unsigned int mark;       // number 2: 1 = two extra marks on the entry
    unsigned int sortKey;    // number 5
    unsigned int offerFlag;  // number 3
    unsigned int offerGoodsNumber;     // number 4: goods number in the charge records
    kdx_singlebyte::XString offerText;  // text 4
};

// One purchasable money product, as the purchase lists and their cells take
// it: from the goods-info packet or from a platform-store product answer.
struct IAPSaleAttribute {
    IAPSaleAttribute() : amount(0), mark(0), boughtCheck(0), goodsId(0), order(0) {}
    // The record of one goods-info entry (the offer fields only with its flag).
    explicit IAPSaleAttribute(const AuthGoodsNetDefine& entry);

    kdx_singlebyte::XString icon;
    kdx_singlebyte::XString title;  // also the product name of a payment
    kdx_singlebyte::XString description;
    kdx_singlebyte::XString firstBuyDescription;  // shown until goodsId is bought
    kdx_singlebyte::XString priceText;
    kdx_singlebyte::XString productId;  // "month" in it marks a monthly card
    kdx_singlebyte::XString extra;      // handed to the payment as it came
    int32_t amount;       // yuan from the server; hundredths from the platform store
    int32_t mark;         // 1 shows the cell's highlight mark
    int32_t boughtCheck;  // non-zero: the description depends on the bought marks
    int32_t goodsId;      // key in the hero's bought marks
    int32_t order;        // sort key of server products
};

// The goods that can be bought with real money (id 380).
class NetPacket_AuthGoodsInfo : public NetPacket {
public:
    static constexpr unsigned long c_MaxEntries = 65535;

    explicit NetPacket_AuthGoodsInfo(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    std::vector<AuthGoodsNetDefine> entries;
};

// A timed state of the hero (id 153).
class NetPacket_AddHeroState : public NetPacket {
public:
    explicit NetPacket_AddHeroState(unsigned short packetId)
        : NetPacket(packetId), stateId(0), stateKind(0), count(0), secondsLeft(0), value1(0), value2(0),
          value3(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int stateId;  // the instance
    int stateKind;         // 1-18 change the hero's battle data
    unsigned int count;
    int secondsLeft;  // 0 = no end
    // Kept with the state.
    int value1;
    unsigned int value2;
    unsigned int value3;
};

// The progress of one achievement type as it travels: the second value comes
// before the progress value. The gift flags travel only in the progress map.
struct AchievementProgressNetDefine {
    AchievementProgressNetDefine() : achievementType(0), secondValue(0), progressValue(0), giftFlags(0) {}
    bool Read(const NetReadStream& in, bool withGiftFlags);
    void Write(NetWriteStream& out, bool withGiftFlags) const;

    int achievementType;
    int secondValue;
    int progressValue;
    kdx_singlebyte::XString text;
    unsigned long long giftFlags;  // one bit per award already taken
};

// One step of an achievement record in the achievement data.
struct AchievementStepNetDefine {
    AchievementStepNetDefine() : value1(0), value2(0), value3(0), value4(0), value5(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int value1;
    unsigned int value2;
    unsigned int value3;
    unsigned int value4;
    unsigned int value5;  // raw on the wire
};

// One achievement record of the achievement data.
struct AchievementNetDefine {
    static constexpr unsigned long c_MaxSteps = 65535;

    AchievementNetDefine() : value1(0), value2(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int value1;
    unsigned int value2;
    kdx_singlebyte::XString text;
    std::vector<AchievementStepNetDefine> steps;
};

// The achievement data (id 339); the client reads it and does nothing with it.
class NetPacket_Achievement : public NetPacket {
public:
    static constexpr unsigned long c_MaxEntries = 65535;

    explicit NetPacket_Achievement(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    std::vector<AchievementNetDefine> entries;
};

// The old and the new state of one achievement (id 340), without gift flags.
class NetPacket_AchievementUpdate : public NetPacket {
public:
    explicit NetPacket_AchievementUpdate(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    AchievementProgressNetDefine oldState;
    AchievementProgressNetDefine newState;
};

// The whole progress map (id 341), each record with its gift flags.
class NetPacket_AchievementProgress : public NetPacket {
public:
    static constexpr unsigned long c_MaxEntries = 65535;

    explicit NetPacket_AchievementProgress(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    // Keyed by the raw key that precedes each record; a repeated key keeps the later record.
    std::map<int, AchievementProgressNetDefine> progress;
};

// Taking an achievement award (id 342, both directions). The request carries
// result -1 and no flags.
class NetPacket_AchievementAwardGift : public NetPacket {
public:
    explicit NetPacket_AchievementAwardGift(unsigned short packetId)
        : NetPacket(packetId), achievementType(0), awardIndex(0), result(0), giftFlags(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int achievementType;
    int awardIndex;
    int result;  // 0 done; 1, 2, 3 or -1 the reasons for a refusal
    unsigned long long giftFlags;
};

// The main scene's red-point notice (id 343); the client ignores it.
class NetPacket_NotifyPointMainScenne : public NetPacket {
public:
    explicit NetPacket_NotifyPointMainScenne(unsigned short packetId) : NetPacket(packetId), value(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int value;
};

}  // namespace Tessarine

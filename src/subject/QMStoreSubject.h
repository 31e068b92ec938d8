#pragma once
// The hero's purchase limits that the server sends with its state: "Store"
// the per-goods limits of the gold store, "VIPStore" the VIP gift bags
// already bought. Both only load, hold and answer.

#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

struct SLimitGoodsInfo {
    uint32_t goodsId = 0;
    uint32_t validCountToday = 0;
    uint32_t currentCount = 0;
    int64_t timeLeft = 0;  // as received
};

class QMStoreSubject : public QMSubject {
public:
    QMStoreSubject();
    ~QMStoreSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char load, signed char flag) override;
    // "StoreGoodsLCount", then "SGL_<i>_ID", "SGL_<i>_ValidCountToday",
    // "SGL_<i>_LeftTime", "SGL_<i>_CurrentCount" per record. Loading appends.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "Store"; }
    int get_Version() const override { return 1; }

    std::vector<SLimitGoodsInfo> limits;
};

struct VIPBag {
    uint32_t level = 0;
    uint32_t buyTime = 1;
};

class QMSubjectVIPBag : public QMSubject {
public:
    // What GetBuyTime answers for a level never bought.
    static constexpr uint32_t c_NeverBought = 13;

    QMSubjectVIPBag();
    ~QMSubjectVIPBag() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "BuyVIPBagsCount", then "VIP_<i>_Lv" and "VIP_<i>_BuyTime". Loading appends.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "VIPStore"; }
    int get_Version() const override { return 1; }

    // The level's bag is bought (buy time 0); a new level is appended.
    void InsertVIPbagBuyTime(unsigned level);
    // The first record's buy time for the level; c_NeverBought without one.
    uint32_t GetBuyTime(unsigned level) const;

    std::vector<VIPBag> bags;
};

}  // namespace Tessarine

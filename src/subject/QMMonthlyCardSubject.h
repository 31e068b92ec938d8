#pragma once
// The monthly card: while card days remain, a day's gold may be collected
// once. The server's answers keep the days and the collected flag current.

#include <cstdint>

#include "base/Delegate.h"
#include "base/XmlParse.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMMonthlyCardSubject : public QMSubject {
public:
    // Second argument: 0 full refresh, 1 card added, 2 day's gold collected.
    typedef KDX::MultDelegate<void(QMMonthlyCardSubject*, int)> CardEvent;

    static constexpr unsigned short c_GetDayGoldPacket = 335;
    static constexpr int c_EventRefreshAll = 0;
    static constexpr int c_EventAddCard = 1;
    static constexpr int c_EventGetDayGold = 2;

    QMMonthlyCardSubject();
    ~QMMonthlyCardSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "Geted" (collected today), "CanGetNum" (card days left).
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "MonthlyCard"; }
    int get_Version() const override { return 1; }

    // Whether a new card may be bought: the first "MonthlyCardAttribute" row's
    // day limit (its fourth number) is at least the days left; no row, none.
    bool CanAddCard() const;
    // The first row's day limit, 0 without a row.
    static int GetAddCardDayLimit();
    // Asks for the day's gold when there is something to collect.
    bool GetDayGold();
    void RefreshAll(const NetPacket_IntInt& packet);
    void RefreshAddCard(const NetPacket_Int& packet);
    void RefreshGetDayGold(const NetPacket_IntInt& packet);

    CardEvent event;
    uint8_t Geted;
    int32_t CanGetNum;
};

}  // namespace Tessarine

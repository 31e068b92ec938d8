#pragma once
// The daily sign-in: a choice among the day's rewards, and two series prizes
// for the login days counted this week ("LandReward" rows of the global table).

#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"
#include "tables/GlobalTables.h"

namespace Tessarine {

struct LoginDayReward {
    // 0 experience, 1 money, 2 vitality.
    uint32_t bIndex = 0;
    uint32_t bNum = 0;
};

class QMLoginReward : public QMSubject {
public:
    static constexpr unsigned short c_LandRewardPacket = 239;
    // 239's kinds.
    static constexpr uint32_t c_KindDayReward = 0;
    static constexpr uint32_t c_KindSeriesReward = 1;
    static constexpr uint32_t c_KindShowAward = 2;

    QMLoginReward();
    ~QMLoginReward() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // Attributes "RewardNum", "AccumulateDay", "flg", "DaynIndex", "m_bShowAward";
    // children "DayReward" ("bIndex", "bNum", and "bNumWeek" read from them).
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "RewardSubject"; }
    int get_Version() const override { return 0; }

    // Takes today's reward at that index (239 {index, 0}).
    bool GetDayReward(uint32_t index);
    // Asks for the series prize of that many days (239 {days, 1}).
    bool GetSeriesReward(uint32_t days);
    // Kind 1 or 2: that series prize is not taken and its days are reached.
    bool IsOpenSeriesReward(int kind) const;
    // 0: no rewards left today; 1, 2: the series prize taken; other kinds true.
    bool GetRewardFlg(int kind) const;
    void SynRewardNum(uint32_t n);
    // Sends 239 {0, 2}, then keeps the flag.
    bool SetShowAwardFlg(bool show);

    // The "LandReward" row of series card 0 or 1 (row 0 when there is only
    // one; null without rows): days needed, prize item, count.
    static const LandRewardAtt* GetSeriesRow(uint32_t card);

    uint32_t RewardNum;
    std::vector<LoginDayReward> DayReward;
    uint32_t AccumulateDay;
    uint32_t flg;
    uint32_t bNumWeek;
    uint32_t DaynIndex;
    bool m_bShowAward;
};

}  // namespace Tessarine

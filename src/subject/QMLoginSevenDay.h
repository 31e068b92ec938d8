#pragma once
// The seven-day login event: one item per login day of the event, claimable
// only on its own day. The server keeps the day and the claimed bits.

#include <cstdint>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMLoginSevenDay : public QMSubject {
public:
    static constexpr unsigned short c_LoginSevenDayPacket = 384;
    // 384's kinds: the server's day and claimed bits, the client's claim.
    static constexpr uint32_t c_KindDay = 0;
    static constexpr uint32_t c_KindClaim = 1;
    static constexpr uint32_t c_KindFlags = 2;
    static constexpr uint32_t c_Days = 7;
    // isGetFlag's answers.
    static constexpr int c_StateToday = 0;
    static constexpr int c_StateTaken = 1;
    static constexpr int c_StatePast = 2;
    static constexpr int c_StateLater = 3;

    QMLoginSevenDay();
    ~QMLoginSevenDay() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "m_GetFlg", "m_CurDay", "m_LastTime".
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "LoginSevenSubject"; }
    int get_Version() const override { return 0; }

    // The current day is below seven.
    bool isStartActivity() const;
    // c_StateTaken, else c_StatePast / c_StateToday / c_StateLater by the day.
    int isGetFlag(uint32_t day) const;
    // Claims the day's item (384 {1, day}) after the toasts' tests.
    bool getReward(uint32_t day);
    // Today's item can be claimed: level of open rule 36, day at most 6, not taken.
    bool isGetReward() const;
    void synDay(uint32_t day);
    void synGetFlg(uint32_t bits);

    uint8_t m_GetFlg;
    uint32_t m_CurDay;
    int64_t m_LastTime;
};

}  // namespace Tessarine

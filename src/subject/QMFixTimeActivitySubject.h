#pragma once
// Free stamina handed out in three fixed periods of the day: whether a
// period is open now, which one, and which periods were already taken today.
// The server opens and closes the periods (323) and tells the taken set (324).

#include <cstdint>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMFixTimeActivitySubject : public QMSubject {
public:
    static constexpr unsigned short c_PacketGetStamina = 322;
    // The periods the server names, and their bit in the taken set.
    static constexpr int32_t c_FirstPeriod = 1;
    static constexpr int32_t c_SecondPeriod = 4;
    static constexpr int32_t c_ThirdPeriod = 7;
    static constexpr unsigned int c_LogKind = 16;

    QMFixTimeActivitySubject();
    ~QMFixTimeActivitySubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "StartStamina" and "bGetRewardFlg"; the period comes from the server only.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char, signed char) override {}
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "FixTime"; }
    int get_Version() const override { return 0; }

    void StartFixTimeActivity(int32_t state, int32_t currentPeriod);
    // Whether the current period's stamina was taken; false outside 1, 4, 7.
    bool GetRewardFlg() const;
    void SetRewardFlg(int32_t flags) { bGetRewardFlg = flags; }
    // Asks for the current period's stamina (322); false with a toast when no
    // period is open or it was taken, false without an owner.
    bool GetStaminaValue();
    // Whether a period is open now.
    bool IsStaminaRunning() const { return StartStamina == 1; }

    int32_t StartStamina;
    int32_t bGetRewardFlg;
    int32_t period;
};

}  // namespace Tessarine

#pragma once
// The hero's state in the two draws of the lottery screen: the normal draw
// (free draws, a cooldown, a daily limit by VIP level) and the luxury draw
// that also collects points redeemed for items. Packet handlers write the
// fields directly.

#include <cstdint>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMLotteryDrawSubject : public QMSubject {
public:
    static constexpr unsigned short c_DrawPacket = 351;
    static constexpr unsigned short c_InfoPacket = 352;
    // Index 1 draws ten times, index 0 once.
    static constexpr unsigned int c_TenDrawIndex = 1;
    static constexpr unsigned int c_TenDrawCount = 10;

    QMLotteryDrawSubject();
    ~QMLotteryDrawSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char load, signed char flag) override;
    // "Free", "Times", "CD" (seconds left in the page, the end time in CD).
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "LotteryDraw"; }
    int get_Version() const override { return 1; }

    // Whether draw index may be made now: the price table, the VIP day limit,
    // a free draw or the price (gold only tested when pay is set).
    bool TestShoot(unsigned int index, bool pay);
    // Tests, sends the draw and logs it; true when sent.
    bool Shoot(unsigned int index);
    void SynchInfo();

    // The free draw's cool-down. The page and the replies carry the seconds
    // left; CD keeps the end time on the clock, so it runs out on its own.
    void SetCoolDownLeft(int64_t secondsLeft);
    // Seconds until the end time, 0 once it has passed (or with none).
    int64_t CoolDownLeft() const;

    uint32_t Free;
    uint32_t Times;
    int64_t CD;
};

class QMShootSunSubject : public QMSubject {
public:
    static constexpr unsigned short c_DrawPacket = 344;
    static constexpr unsigned short c_InfoPacket = 346;
    static constexpr unsigned short c_RedeemPacket = 350;
    // Redeem ids a 32-bit set can mark.
    static constexpr unsigned int c_RedeemBits = 32;

    QMShootSunSubject();
    ~QMShootSunSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    void PrepareSerializeXml(signed char load, signed char flag) override;
    // "Free", "Shoots", "Award", "redeemItem", "FirstDrawLottery"; "Time"
    // (seconds left in the page, the end time in Time) is only read.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "ShootSun"; }
    int get_Version() const override { return 1; }

    bool TestShoot(unsigned int index, bool pay);
    bool Shoot(unsigned int index);
    void SynchInfo();
    // Whether redeem offer id can be taken now; toasts why not.
    bool TestRedeemItem(unsigned int id);
    bool RedeemItem(unsigned int id);
    // Whether redeem offer id was already taken (false past the bit set).
    bool IsRedeemed(unsigned int id) const;
    // The event's time. The page and packet 346 carry the seconds left (0: the
    // event is closed); Time keeps the end time, so the count-down runs on.
    void SetTimeLeft(uint32_t secondsLeft);
    // Seconds until the event's end, 0 once it has passed (or when closed).
    uint32_t TimeLeft() const;

    uint32_t Free;
    uint32_t Shoots;
    int32_t Award;
    uint32_t redeemItem;
    uint32_t FirstDrawLottery;
    uint32_t Time;
};

}  // namespace Tessarine

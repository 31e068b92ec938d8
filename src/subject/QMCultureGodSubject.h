#pragma once
// The original spirit's training: the confirmed bonuses of six stats (the
// subject's battle data), today's training count, and the roll the server
// sent that waits for the player to accept or drop it.

#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "net/NetPacket.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

struct GodConsumeAtt;

class QMCultureGodSubject : public QMSubject {
public:
    static constexpr unsigned short c_CulturePacket = 326;
    // 326's mode that accepts the pending roll.
    static constexpr unsigned int c_AcceptMode = 4;
    // Training modes 0..3: one or ten trainings, paid in copper or gold.
    static constexpr unsigned int c_ModeCount = 4;
    static constexpr unsigned int c_TenTimes = 10;
    // Stat kinds of a roll.
    enum AttriKind : uint32_t {
        Kind_MaxLife = 0,
        Kind_MaxMana = 1,
        Kind_PhysicDamage = 2,
        Kind_PhysicDefence = 3,
        Kind_MagicDamage = 4,
        Kind_MagicDefence = 5,
    };

    struct attri {
        attri() : kind(0), value(0) {}
        attri(uint32_t k, int32_t v) : kind(k), value(v) {}
        uint32_t kind;
        int32_t value;
    };

    QMCultureGodSubject();
    ~QMCultureGodSubject() override;

    // Level 1, and the culture value of the culture table's row 1 (row 0 for
    // a one-row table, 0 for an empty one).
    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "nMaxLife" .. "nMagicDefence", "nLastUseProficiency", "nTodayCultureGodTimes".
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "CultureGod"; }
    int get_Version() const override { return 0; }

    bool Startculture(const unsigned int& mode);
    // Tests pills and the mode's price, then sends 326 with the mode.
    bool RandAttri(const unsigned int& mode);
    // Sends 326 with c_AcceptMode; always false.
    bool SureCulture();
    void SetPktAttri(const std::vector<attri>& changes);
    // Adds the pending roll to the confirmed bonuses and empties it.
    bool CultureOk();
    bool AddSelfBD();
    int GetChangeAttriValue(const unsigned int& kind) const;
    int GetAddAttributeValue() const;
    int GetSubTractAttributeValue() const;
    // Some mode can be trained now (pills and money enough).
    bool IsShowNotify() const;

    // Shared with the screen: the "consume" entry of a mode (the last entry
    // past the list; null for an empty list), and a mode's prices (0 for a
    // mode outside 0..3, a cost table without rows, or the other currency).
    static const GodConsumeAtt* ConsumeOf(unsigned int mode);
    static uint64_t CopperCostOf(unsigned int mode, unsigned int todayTimes);
    static uint64_t GoldCostOf(unsigned int mode, unsigned int todayTimes);
    // The progress the culture level needs (the last row past the table; 0 for an empty table).
    static uint32_t ProgressNeedOf(unsigned int level);

    // The confirmed bonus of a stat kind (0 for an unknown kind).
    int32_t GetAttriValue(unsigned int kind) const;

    uint32_t todayCultureGodTimes;
    uint32_t cultureLevel;
    uint32_t cultureValue;
    std::vector<attri> pending;
    uint32_t lastUseProficiency;
};

void ProcessPacket_OriginalSpiritExpSyn(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_OriginalSpiritAttri(Iocp::Android::TcpClient* client, NetPacket_OriginalSpiritAttri& packet);
void ProcessPacket_OriginalSpiritSure(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_OriginalSpiriSyn(Iocp::Android::TcpClient* client, NetPacket_OriginalSpiritSyn& packet);
void RegisterCultureGodPacketHandlers();

}  // namespace Tessarine

#pragma once
// The battle activities' daily entry counts: one entry per battle of
// db/BattleActivityUnit.xml, and the lowest practice-room grade the hero may
// still enter today. The server keeps both current (packets 381 and 382).

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "battle/BattleActivityAttribute.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

struct BattleActivityEntry {
    // Entries made today.
    uint32_t nNum = 0;
    REF<BattleActivityUnit> record;
};

class QMBattleActivitySubject : public QMSubject {
public:
    static constexpr unsigned short c_PacketEntryCount = 381;
    static constexpr unsigned short c_PacketNextDay = 382;

    QMBattleActivitySubject();
    ~QMBattleActivitySubject() override;

    // One entry per battle record with count 0, then the base's.
    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "TodayLianGongFang", and a "BattleActivity" child with one
    // "BattleActivityUnit" (nID, nNum) per entry.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    // Every count back to 0.
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "BattleActivity"; }
    int get_Version() const override { return 1; }

    BattleActivityEntry* getBattleActivityUnit(uint32_t id);
    const BattleActivityEntry* getBattleActivityUnit(uint32_t id) const;
    // Needs an owner; an unknown id changes nothing.
    void SynBattleActivityNum(uint32_t id, uint32_t count);

    std::vector<BattleActivityEntry> entries;
    uint32_t TodayLianGongFang;
};

void ProcessPacket_BattleActivityNum(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SynchNextDayBattleActivityInfo(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void RegisterBattleActivityPacketHandlers();

}  // namespace Tessarine

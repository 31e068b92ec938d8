#pragma once
// The daily missions: the server's 25 daily counters, the missions whose
// award was taken, and the award test and request.

#include <cstdint>
#include <unordered_set>

#include "base/Delegate.h"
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

class QMMissionDailySubject : public QMSubject {
public:
    static constexpr int kCounterCount = 25;
    // (this subject, 0 counters changed / 1 awards changed).
    typedef KDX::MultDelegate<void(QMMissionDailySubject*, int)> DailyEvent;

    QMMissionDailySubject();
    ~QMMissionDailySubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // The page carries nothing for this kind.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "MissionDaily"; }
    int get_Version() const override { return 1; }

    // Packet 241: asks for every counter.
    void QueryFlushAll();
    void FlushAll(NetPacket_MissionDaily_FlushAll& packet);
    // Packet 242: (counter index, value); an index outside 0..24 is ignored.
    void FlushSingle(NetPacket_IntInt& packet);
    // Every goal of the mission met; false without its record.
    bool CanAward(int id) const;
    // The amount the mission pays at the owner's level bracket; 0 when unknown.
    int GetAwardNum(int id) const;
    // Packet 243, only when CanAward(id).
    void QueryAward(int id);
    // Packet 243 from the server: the awarded set is replaced.
    void FlushAward(NetPacket_MissionDaily_Award& packet);

    DailyEvent event;
    int32_t counters[kCounterCount];
    std::unordered_set<int32_t> awarded;
};

void ProcessPacket_MissionDaily_FlushAll(Iocp::Android::TcpClient* client, NetPacket_MissionDaily_FlushAll& packet);
void ProcessPacket_MissionDaily_FlushSingle(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_MissionDaily_FlushAward(Iocp::Android::TcpClient* client, NetPacket_MissionDaily_Award& packet);
void RegisterMissionDailyPacketHandlers();

}  // namespace Tessarine

#pragma once
// The server's count-downs, one timer a kind: the pet house, the farm fields
// and the cemetery stays. End times are absolute seconds on the engine clock.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XmlParse.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 1 the pet house, 2 + n farm field n, 11 and 12 the two cemetery stays.
enum TimePoolClassify : int32_t {
    TPC_PetHouse = 1,
    TPC_FarmField0 = 2,
    TPC_CemeteryAway = 11,
    TPC_CemeteryHome = 12,
};

struct TimePool_TimerUnit {
    TimePoolClassify kind;
    int64_t endTime;
    bool synch;
    int32_t length;
    bool loop;
};

class QMTimePoolSubject : public QMSubject {
public:
    // (kind, seconds when started or 0, full length when stopped or 0).
    typedef KDX::MultDelegate<void(TimePoolClassify, int, int)> TimerEvent;

    QMTimePoolSubject();
    ~QMTimePoolSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // Loading replaces the timers with the page's "t" children; writing only
    // writes "bitClient".
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "TimePool"; }
    int get_Version() const override { return 1; }

    // Replaces the kind's timer (kind 0 is never replaced) and fires (kind, seconds, 0).
    void AddTimer(TimePoolClassify kind, int seconds, bool synch, bool loop);
    // Removes the kind's first timer and fires (kind, 0, its length).
    void DelTimer(TimePoolClassify kind, bool = false);
    // Seconds left, negative once run out; 0 without a timer or a clock.
    int GetTimerLastSecs(TimePoolClassify kind) const;
    // Seconds elapsed; -1 without a timer.
    int GetTimerPassedSecs(TimePoolClassify kind) const;
    bool HasTimer(TimePoolClassify kind) const;
    // Packet 103: 0 seconds stops the timer, anything else restarts it.
    void OnServerSynch(TimePoolClassify kind, int seconds);

    std::vector<TimePool_TimerUnit> timers;
    int32_t clientBits;
    TimerEvent event;
};

// Packet 103 (kind, seconds) for the lead hero's time pool.
void ProcessPacket_TimerSecsChg(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void RegisterTimePoolPacketHandlers();

}  // namespace Tessarine

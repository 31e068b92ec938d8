#pragma once
// Awards for time spent online, taken in the order of the online-award
// table: the index of the next one, its countdown and the server's time,
// kept current by the server's answers.

#include <cstdint>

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

struct OnlineAwardAttribute;

class QMOnlineAwardSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(QMOnlineAwardSubject*)> AwardEvent;

    static constexpr unsigned short c_NextAwardPacket = 369;
    static constexpr unsigned short c_SynchInfoPacket = 370;
    static constexpr unsigned short c_SynchTimePacket = 371;

    QMOnlineAwardSubject();
    ~QMOnlineAwardSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "LT" (time), "NA" (next award index), "CD" (countdown), as received.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "OnlineAward"; }
    int get_Version() const override { return 1; }

    // The table row at the next award index; null without an owner or past the table.
    const OnlineAwardAttribute* get_NextAward() const;
    // Take the award (369) / ask for the state (370).
    void NextOnlineAward();
    void SynchInfo();

    // The server's answers: each stores its values and raises the event.
    void OnNextAward(long long countdown, long long index, long long time);
    void OnSynchInfo(int countdown, int index);
    void OnSynchTime(int countdown);

    int64_t LT;
    uint32_t NA;
    int32_t CD;
    AwardEvent event;
};

void ProcessPacket_NextOnlineAward(Iocp::Android::TcpClient* client, NetPacket_IntIntInt64& packet);
void ProcessPacket_NextOnlineAwardSynchInfo(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_NextOnlineAwardSynchTime(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void RegisterOnlineAwardPacketHandlers();

}  // namespace Tessarine

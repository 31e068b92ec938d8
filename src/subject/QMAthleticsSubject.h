#pragma once
// The hero's arena standing: ranks, today's challenges, the cool-down after a
// lost fight, the six rivals on offer, the fight history and the rank awards
// taken. Times are absolute seconds on the engine clock.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "net/packets/ArenaPackets.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class QMAthleticsSubject : public QMSubject {
public:
    // Event codes: 0 the rank changed, 1 the record came with the same rank,
    // 2 rivals refreshed, 3 history refreshed.
    typedef KDX::MultDelegate<void(QMAthleticsSubject*, int)> AthleticsEvent;

    static constexpr unsigned int c_RivalCount = 6;
    static constexpr unsigned int c_ChallengesPerDay = 5;
    // The award flags are one 32-bit mask.
    static constexpr unsigned int c_AwardBits = 32;

    QMAthleticsSubject();
    ~QMAthleticsSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // The current rank lives in the hero's rank value while the page is written.
    void PrepareSerializeXml(signed char load, signed char flag) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "Athletics"; }
    int get_Version() const override { return 1; }

    // Requests: each tests first and shows its refusal as a toast.
    bool Challenge(unsigned int rival);
    bool AddChallengeCount();
    // The purchase box's answer (mask of pressed buttons); also called directly.
    static void SendAddChallengeCount(unsigned int buttons);
    bool ResetCoolDown();
    bool ReceiveAward(unsigned int index);
    void QueryForward() const;
    void QueryHistory() const;
    void QueryTopList() const;

    // Answers (139, 140, 144).
    void FlushRecord(const NetPacket_AthleticsRecord& record);
    void FlushForward(const NetPacket_AthleticsForward& list);
    void FlushHistory(const NetPacket_AthleticsHistory& list);

    // Gold for one more challenge after `bought` today.
    static unsigned int ChallengePrice(unsigned int bought) { return 2 * bought + 2; }
    // Gold to end a cool-down with that many seconds left: one per started
    // minute (0 when none is left).
    static unsigned int CoolDownPrice(int64_t secondsLeft);

    AthleticsEvent event;
    unsigned int currentRank;
    unsigned int lastRank;         // "LR"
    unsigned int bestRank;         // "MaxR"; 0 none yet, smaller is better
    unsigned int challengesUsed;   // "CC"
    unsigned int challengesBought; // "AC"
    int64_t coolDownEnd;           // "CD"
    NetPacket_AthleticsForward::AthleticsUnit rivals[c_RivalCount];
    std::vector<kdx_singlebyte::XString> history;
    int64_t refreshTime;           // "ST"
    unsigned int cw;               // "CW"
    uint32_t awardFlags;           // "RTA": bit i = award i taken
};

void ProcessPacket_AthleticsRecord(Iocp::Android::TcpClient* client, NetPacket_AthleticsRecord& packet);
void ProcessPacket_AthleticsForward(Iocp::Android::TcpClient* client, NetPacket_AthleticsForward& packet);
void ProcessPacket_AthleticsHistory(Iocp::Android::TcpClient* client, NetPacket_AthleticsHistory& packet);
// 145: read and dropped.
void ProcessPacket_AthleticsAward(Iocp::Android::TcpClient* client, NetPacket_AthleticsAward& packet);
// 146: the top list's nine rows, for the ranking screen.
void ProcessPacket_AthleticsTopList(Iocp::Android::TcpClient* client, NetPacket_AthleticsTopList& packet);
// 147 (award index taken, the new mask of taken awards).
void ProcessPacket_AthleticsTopListAward(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void RegisterAthleticsPacketHandlers();

}  // namespace Tessarine

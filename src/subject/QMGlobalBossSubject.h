#pragma once
// The hero's view of the world boss event: its status and circle, the boss
// values, the damage ranking with the hero's own rank, and the protection
// shells the hero's boss controller uses up.

#include <cstdint>
#include <map>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "net/NetPacket.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

enum WorldBossEvent : int32_t {
    WBE_RankChanged = 0,    // one rank entry changed (rank)
    WBE_MyListChanged = 1,  // my list, or a top list with my rank 8 or better (my rank)
    WBE_TopListChanged = 2, // the top list changed (my rank, or the climbing rank)
    WBE_StatusChanged = 3,  // (status)
    WBE_InfoArrived = 4,    // (the info's second value)
};

struct GlobalBossRankEntry {
    unsigned int rank;
    unsigned long long damage;
    kdx_singlebyte::XString name;  // empty: the hero
};

class QMGlobalBossSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(QMGlobalBossSubject*, WorldBossEvent, int)> GlobalBossEvent;

    static constexpr int c_MaxStatus = 6;
    static constexpr unsigned int c_NoRank = 0xFFFFFFFFu;

    QMGlobalBossSubject();
    ~QMGlobalBossSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "GlobalBoss"; }
    int get_Version() const override { return 1; }

    // Asks to enter the boss scene (215).
    bool EnterScene();
    void FlushInfo(const NetPacket_GlobalBoss_Info& info);
    void FlushCircle(const NetPacket_IntInt& packet);
    // Statuses outside 0..6 are ignored.
    void SetStatus(int newStatus);
    void SetMyRankList(const NetPacket_GlobalBoss_MyRankList& list);
    void SetTopList(const NetPacket_GlobalBoss_TopList& list);
    void SetUnitRank(const NetPacket_GlobalBoss_RankUnit& unit);
    // A zero damage or an empty name leaves that field of an existing rank.
    void OnRankDamageChanged(unsigned int rank, unsigned long long damage, const kdx_singlebyte::XString& name);
    // The player at rank climbed count places.
    void SetTop10Up(unsigned int rank, unsigned int count);
    // The stored rank of the first entry (in rank order) that is the hero's;
    // c_NoRank when none is.
    unsigned int GetMyRank() const;

    void SetShellCount(unsigned int n) { shells = n; }
    unsigned int GetShellCount() const { return shells; }
    // False, with nothing changed, when no shell is left.
    bool DecShellCount();

    GlobalBossEvent event;
    int32_t circle;
    int32_t bossValueA;
    bool freeRevive;
    std::map<unsigned int, GlobalBossRankEntry> ranking;
    // c_NoRank until a list names the hero: rank 0 is the first place.
    unsigned int myRank;
    int32_t bossValueB;
    int status;
    unsigned int shells;  // "Shell"

private:
    kdx_singlebyte::XString HeroShowName() const;
};

void ProcessPacket_GlobalBossRankDamage(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_RankDamage& packet);
void ProcessPacket_GlobalBossRankName(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_RankName& packet);
void ProcessPacket_GlobalBossRankUnit(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_RankUnit& packet);
void ProcessPacket_GlobalBossTopRankUp(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_TopRankUp& packet);
void ProcessPacket_GlobalBossMyRankList(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_MyRankList& packet);
void ProcessPacket_GlobalBossTopList(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_TopList& packet);
void ProcessPacket_GlobalBossCircle(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void RegisterGlobalBossPacketHandlers();

}  // namespace Tessarine

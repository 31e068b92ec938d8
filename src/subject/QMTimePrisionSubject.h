#pragma once
// The tower: the floors reached (ever and today), today's reset, the floors
// completed, and the stat buffs the floors climbed today and the server give
// inside the tower battles.

#include <cstdint>
#include <map>
#include <vector>

#include "base/Delegate.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_TimePrisionTopList;

// The event's codes; the second argument is in brackets.
enum TimePrisionEvent : int {
    TPE_HighestChanged = 0,  // (floor)
    TPE_TodayChanged = 1,    // (floor)
    TPE_Reset = 2,           // (reset used, 0 or 1)
    TPE_FloorComplete = 3,   // (floor)
    TPE_ExtraBuff = 4,       // (value)
};

class QMTimePrisionSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(TimePrisionEvent, int)> TowerEvent;

    QMTimePrisionSubject();
    ~QMTimePrisionSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    // A new day: OnReset(true).
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "TimePrision"; }
    int get_Version() const override { return 1; }

    // Packet 355; refused at the top floor.
    bool AttackNextFloor();
    // Today's floor + 1, or -1 at the top.
    int GetNextFloor() const;
    // Packet 356, the one-key attack of the next floors, with or without the boxes.
    bool AttackRandomFloor(bool withBoxes);
    // The base price of the one-key attack; 0 when it is not configured.
    int GetAttackRandomFloorGold() const;
    // The gold of the boxes of the floors the one-key attack passes.
    int GetRandomFloorGoldBox() const;
    bool TestReset(bool pay) const;
    // Packet 357 once TestReset(true) passes.
    bool Reset();
    void QueryTopList() const;
    void QueryPetTopList() const;
    void QueryCommonTopList(int kind) const;

    void OnReset(bool clear);
    void HighestChanged(bool today, unsigned int floor);
    // Floors are counted from 1; 0 and floors past the table are ignored.
    void CompleteFloor(unsigned int floor, unsigned int unused);
    void OnAddExtraBuff(BattleDataClassify kind, unsigned int value);
    bool HasFloorComplete(unsigned int floor) const;
    // The tower's bonus to life (1), physical attack (4) and defence (5); 0 for other kinds.
    int GetBuffValue(BattleDataClassify kind) const;
    // Sums the buffs of floor rows 0 to today's floor.
    void UpdateBuffValue();

    TowerEvent event;
    unsigned int highestFloor;
    unsigned int todayFloor;
    unsigned int tFloor;
    bool resetUsed;
    std::map<int, int> extraBuffs;
    std::map<int, int> floorBuffs;
    // Floor f is bit (f - 1) % 32 of word (f - 1) / 32.
    std::vector<uint32_t> completed;
};

void ProcessPacket_TimePrision_Reset(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_TimePrision_HistoryHighest(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_TimePrision_DayHighest(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_TimePrision_CompleteFloor(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_TimePrision_ExtraBuff(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 361: keeps the hero's ranking value and passes the list to the ranking page.
void ProcessPacket_TimePrision_TopList(Iocp::Android::TcpClient* client, NetPacket_TimePrisionTopList& packet);
void RegisterTimePrisionPacketHandlers();

}  // namespace Tessarine

#pragma once
// The hero's timed states (buffs): stat bonuses summed into the subject's
// battle data, a money bonus the hero reads, and an event the buff bar
// listens to.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/TPoint.h"
#include "base/XmlParse.h"
#include "battle/SkillAttribute.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

class NetPacket_AddHeroState;

// One state as the server gave it.
struct HeroStateField {
    HeroStateField() : id(0), kind(PSS_None), count(0), endTime(0), value(0), bonus(0), extra(0) {}

    uint32_t id;
    PassiveSkillState kind;
    int32_t count;
    // Device-clock seconds at which the state ends; 0 when no end was set.
    int64_t endTime;
    int32_t value;
    // Per mille on the stat.
    int32_t bonus;
    // Kept, not interpreted.
    int32_t extra;
};

class QMHeroStateSubject : public QMSubject {
public:
    typedef KDX::MultDelegate<void(PassiveSkillState, int, int, int)> StateEvent;

    // Never stored: the event's kind when only the list changed.
    static const int c_ListChangedState = 204;

    QMHeroStateSubject();
    ~QMHeroStateSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // Loading replaces the whole list; writing keeps nothing.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void FinishSerializeXml(signed char load, signed char flag) override {}
    const char* get_SubjectName() const override { return "HeroState"; }
    int get_Version() const override { return 1; }

    void OnAddState(const NetPacket_AddHeroState& packet);
    void OnChangeStateCount(unsigned int id, unsigned int count);
    // index: the state's position in the list, 0-based.
    void OnTimeOver(unsigned int index);
    // Sums of value (x) and bonus (y) over the states of that kind; (0, 0)
    // and false when there is none.
    bool GetStateValue(PassiveSkillState kind, TPoint<long>& out) const;
    // The battle data from the list, then the hero is told.
    void UpdateBD();

    // The effect key of a state on the hero: "BBuff<id>".
    static kdx_singlebyte::XString EffectName(uint32_t id);

    std::vector<HeroStateField> states;
    StateEvent event;
};

// Packets 153, 154 and 155: the lead hero's "HeroState" subject, if any.
void ProcessPacket_SynchHeroStateAdd(Iocp::Android::TcpClient* client, NetPacket_AddHeroState& packet);
void ProcessPacket_SynchHeroStateChageCount(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SynchHeroStateTimeOver(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void RegisterHeroStatePacketHandlers();

}  // namespace Tessarine

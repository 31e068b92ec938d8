/*
 * Keeps the hero's buffs in `states`, in order of arrival, and derives the battle data from that
 * list alone. A page load replaces the list; afterwards three server packets add a state, change a
 * count or end a state, each handler finding the lead hero's subject and passing the packet on.
 * Adding and removing also raise `event`, put the state's figure on the hero or take it off, and
 * rebuild the sums through UpdateBD for kinds that count in battle. Since packet 155 names a state
 * by its position, the list must not be sorted or thinned out locally.
 */
#include "subject/QMHeroStateSubject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "battle/BattleData.h"
#include "net/NetDispatch.h"
#include "net/packets/StorePackets.h"
#include "subject/ClockSeconds.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmherostatesubject_detail {

// A page's state: kind, seconds left, count, extra, value, bonus, id.
const size_t c_PageGroupSize = 7;

// Kinds that touch the battle data (15-18 change nothing, yet rebuild it).
const int c_FirstBattleKind = 1;
const int c_LastBattleKind = 18;

// Event reasons: added, removed or list changed, count changed.
const int c_EventAdded = 1;
const int c_EventRemoved = 2;
const int c_EventCountChanged = 3;
// The kind an expiry announces, whatever the state was.
const int c_TimeOverKind = 1;

const unsigned short c_PacketAddState = 153;
const unsigned short c_PacketChangeCount = 154;
const unsigned short c_PacketTimeOver = 155;

// Kind 7 lies in this range but has no row in c_KindPairs, so it too causes a rebuild without
// adding anything.
bool IsBattleKind(int kind) {
    return kind >= c_FirstBattleKind && kind <= c_LastBattleKind;
}

// now + left without wrapping: a page may carry any 64-bit number.
int64_t EndTime(int64_t now, int64_t left) {
    // The room left is found by subtracting from the limit, because now + left could itself
    // overflow, which is undefined for signed numbers. With left = 10 the result is clamped as
    // soon as now exceeds the maximum minus 10; the negative case mirrors this.
    if (left > 0 && now > std::numeric_limits<int64_t>::max() - left)
        return std::numeric_limits<int64_t>::max();
    if (left < 0 && now < std::numeric_limits<int64_t>::min() - left)
        return std::numeric_limits<int64_t>::min();
    return now + left;
}

// Decimal, stopping at the first non-digit; nothing readable is 0.
int64_t Decimal64(const std::string& item) {
    return static_cast<int64_t>(std::strtoll(item.c_str(), nullptr, 10));
}
// Read at 64 bits first, so a number too big for 32 is clamped to the limit and not cut to its low
// bits.
int32_t Decimal32(const std::string& item) {
    return _kdxClampToInt32(std::strtoll(item.c_str(), nullptr, 10));
}

// The items of a page's text between "," and ";", empty ones left out.
std::vector<std::string> PageItems(const char* text) {
    std::vector<std::string> items;
    std::string item;
    // The terminator counts as a separator too, so a last item without a trailing mark is kept:
    // "1,2;3" gives three items. A null text is read as empty and gives none.
    for (const char* p = text ? text : "";; ++p) {
        if (*p == ',' || *p == ';' || *p == '\0') {
            if (!item.empty()) items.push_back(item);
            item.clear();
            if (*p == '\0') break;
        } else {
            item.push_back(*p);
        }
    }
    return items;
}

// The pair positions a kind adds to; 0 ends the list.
struct KindPairs {
    int kind;
    int pairs[3];
};
// A kind without a row here adds nothing to the battle data. Kind 13 is the one row that raises
// three stats at once.
const KindPairs c_KindPairs[] = {
    {1, {BDC_PhysicDamage, 0, 0}},  {2, {BDC_PhysicDefence, 0, 0}},
    {3, {BDC_MagicDamage, 0, 0}},   {4, {BDC_MagicDefence, 0, 0}},
    {5, {BDC_MaxLife, 0, 0}},       {6, {BDC_MaxMana, 0, 0}},
    {8, {BDC_Critical, 0, 0}},      {9, {BDC_Stiff, 0, 0}},
    {10, {BDC_Strenth, 0, 0}},      {11, {BDC_Dexterity, 0, 0}},
    {12, {BDC_Intelligence, 0, 0}}, {13, {BDC_Strenth, BDC_Dexterity, BDC_Intelligence}},
    {14, {BDC_Injury, 0, 0}},
};

const KindPairs* PairsOf(int kind) {
    for (const KindPairs& entry : c_KindPairs)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// Null when there is no app, no lead hero or no such subject; the packet handlers then drop the
// packet.
stl::shared_ptr<QMHeroStateSubject> LeadHeroStates() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return stl::shared_ptr<QMHeroStateSubject>();
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return stl::shared_ptr<QMHeroStateSubject>();
    return hero->QuerySubject<QMHeroStateSubject>("HeroState");
}

}  // namespace qmherostatesubject_detail

QMHeroStateSubject::QMHeroStateSubject() {}

QMHeroStateSubject::~QMHeroStateSubject() {}

bool QMHeroStateSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

bool QMHeroStateSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    using namespace qmherostatesubject_detail;
    if (!load) return true;
    states.clear();
    int64_t now = 0;
    // The clock is read once for the whole page, so its states all count from the same moment. If
    // it cannot be read, their end times become 0.
    const bool clockRead = ClockSeconds(now);
    const std::vector<std::string> items = PageItems(node.m_NameText.value.c_str());
    // A trailing group of fewer than seven items is dropped.
    for (size_t at = 0; at + c_PageGroupSize <= items.size(); at += c_PageGroupSize) {
        HeroStateField state;
        state.kind = static_cast<PassiveSkillState>(Decimal32(items[at]));
        const int64_t left = Decimal64(items[at + 1]);
        state.count = Decimal32(items[at + 2]);
        state.extra = Decimal32(items[at + 3]);
        state.value = Decimal32(items[at + 4]);
        state.bonus = Decimal32(items[at + 5]);
        // The id goes through 64 bits and not through Decimal32: 3000000000 fits uint32_t but
        // would be clamped to 2147483647 there.
        state.id = static_cast<uint32_t>(Decimal64(items[at + 6]));
        state.endTime = clockRead ? EndTime(now, left) : 0;
        states.push_back(state);
    }
    UpdateBD();
    return true;
}

void QMHeroStateSubject::OnAddState(const NetPacket_AddHeroState& packet) {
    using namespace qmherostatesubject_detail;
    HeroStateField state;
    state.id = packet.stateId;
    state.kind = static_cast<PassiveSkillState>(packet.stateKind);
    state.count = static_cast<int32_t>(packet.count);
    state.extra = packet.value1;
    state.value = static_cast<int32_t>(packet.value2);
    state.bonus = static_cast<int32_t>(packet.value3);
    int64_t now = 0;
    // With zero seconds left, or an unreadable clock, the end time keeps the constructor's 0.
    if (packet.secondsLeft != 0 && ClockSeconds(now)) state.endTime = EndTime(now, packet.secondsLeft);
    states.push_back(state);

    // Listeners run with the new state already in the list, but before the battle data takes it
    // in.
    event(state.kind, state.count, packet.secondsLeft, c_EventAdded);
    if (IsBattleKind(state.kind)) UpdateBD();
    // The state's figure goes on the hero, from the buff display row of its
    // kind (read only once the table loader has published the rows).
    if (owner && theAtt.isGlobalDatabaseLoaded()) {
        const BuffStateShowMap::const_iterator row =
            theAtt.buffStateShows.find(static_cast<uint32_t>(state.kind));
        if (row != theAtt.buffStateShows.end()) owner->AddEffect(EffectName(state.id), row->second.text4, 0, 1000);
    }
}

void QMHeroStateSubject::OnChangeStateCount(unsigned int id, unsigned int count) {
    using namespace qmherostatesubject_detail;
    const PassiveSkillState listChanged = static_cast<PassiveSkillState>(c_ListChangedState);
    size_t at = 0;
    while (at < states.size() && states[at].id != id) ++at;
    // An unknown id alters nothing here, yet listeners are still told that the list changed.
    if (at == states.size()) {
        event(listChanged, 0, 0, c_EventRemoved);
        return;
    }
    // Copied before the erase below, after which this position holds another state or none.
    const PassiveSkillState kind = states[at].kind;
    // A new count leaves the stats alone, because UpdateBD sums value and bonus without regard to
    // count. Two events follow, one for the kind and one for the list.
    if (count != 0) {
        states[at].count = static_cast<int32_t>(count);
        event(kind, static_cast<int>(count), 0, c_EventCountChanged);
        event(listChanged, 0, 0, c_EventRemoved);
        return;
    }
    states.erase(states.begin() + static_cast<std::ptrdiff_t>(at));
    if (owner) owner->DelEffect(EffectName(id));
    if (IsBattleKind(kind)) UpdateBD();
    event(kind, 0, 0, c_EventRemoved);
}

void QMHeroStateSubject::OnTimeOver(unsigned int index) {
    using namespace qmherostatesubject_detail;
    // Positions move down after each erase: with three states, ending 0 turns the former 1 into
    // the new 0. An index past the end is ignored without an event.
    if (index >= states.size()) return;
    // An expired state's figure must leave too, or it stays on the hero for good.
    if (owner) owner->DelEffect(EffectName(states[index].id));
    states.erase(states.begin() + static_cast<std::ptrdiff_t>(index));
    // Listeners are called before the rebuild here, so battleData still holds the expired bonus
    // during the event; OnChangeStateCount rebuilds first and announces afterwards.
    event(static_cast<PassiveSkillState>(c_TimeOverKind), 0, 0, c_EventRemoved);
    UpdateBD();
}

bool QMHeroStateSubject::GetStateValue(PassiveSkillState kind, TPoint<long>& out) const {
    // Cleared first, so a caller that ignores the result still reads (0, 0). Two states of the
    // kind with value 10, bonus 50 and value 5, bonus 20 give (15, 70).
    out = TPoint<long>();
    bool found = false;
    for (const HeroStateField& state : states) {
        if (state.kind != kind) continue;
        out.x += state.value;
        out.y += state.bonus;
        found = true;
    }
    return found;
}

void QMHeroStateSubject::UpdateBD() {
    using namespace qmherostatesubject_detail;
    // Summing from zero means a removed state needs no subtraction; without this line each call
    // would add the whole list again. A kind 13 state with value 10 and bonus 50 adds (10, 50) to
    // strength, dexterity and intelligence alike.
    battleData.Zero();
    for (const HeroStateField& state : states) {
        const KindPairs* entry = PairsOf(state.kind);
        if (!entry) continue;
        for (int position : entry->pairs) {
            TPoint<long>* pair = battleData.Pair(position);
            if (!pair) continue;
            pair->x += state.value;
            pair->y += state.bonus;
        }
    }
    // Comes after the loop, so that whoever reads the data in response finds complete sums.
    StrikeDirty(this);
}

// Adding and both ways of removing must build the key here, or DelEffect would not find the figure
// that AddEffect put up. Id 42 gives "BBuff42".
kdx_singlebyte::XString QMHeroStateSubject::EffectName(uint32_t id) {
    return kdx_singlebyte::XString(("BBuff" + std::to_string(id)).c_str());
}

// ---- packets ----

void ProcessPacket_SynchHeroStateAdd(Iocp::Android::TcpClient*, NetPacket_AddHeroState& packet) {
    const stl::shared_ptr<QMHeroStateSubject> subject = qmherostatesubject_detail::LeadHeroStates();
    if (subject) subject->OnAddState(packet);
}

void ProcessPacket_SynchHeroStateChageCount(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    const stl::shared_ptr<QMHeroStateSubject> subject = qmherostatesubject_detail::LeadHeroStates();
    if (subject)
        subject->OnChangeStateCount(static_cast<unsigned int>(packet.n1),
                                    static_cast<unsigned int>(packet.n2));
}

void ProcessPacket_SynchHeroStateTimeOver(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<QMHeroStateSubject> subject = qmherostatesubject_detail::LeadHeroStates();
    if (subject) subject->OnTimeOver(static_cast<unsigned int>(packet.n1));
}

// Ties each packet number to the body type it is read into and to the handler that takes that
// type; the two must agree.
void RegisterHeroStatePacketHandlers() {
    using namespace qmherostatesubject_detail;
    NetDispatch::SetGamePacketHandler(
        c_PacketAddState, &NetDispatch::ReadThen<NetPacket_AddHeroState, &ProcessPacket_SynchHeroStateAdd>);
    NetDispatch::SetGamePacketHandler(
        c_PacketChangeCount,
        &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_SynchHeroStateChageCount>);
    NetDispatch::SetGamePacketHandler(
        c_PacketTimeOver, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_SynchHeroStateTimeOver>);
}

}  // namespace Tessarine

/*
 * Mirrors the lead hero's daily mission counters and awarded ids, and works out from the tables
 * whether a mission's goals are met and what it pays. The registered handlers pass incoming
 * packets to the lead hero's subject, whose Flush methods store the data and then raise event,
 * with 0 for counters and 1 for awarded ids. In the other direction, QueryFlushAll and QueryAward
 * send requests; they change nothing locally, so the state moves when a packet arrives.
 */
#include "subject/QMMissionDailySubject.h"

#include <algorithm>
#include <cstddef>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmmissiondailysubject_detail {

// 241 and 243 are used both ways: a request goes out and data comes in under the same id, but with
// different packet types. 242 is only received here.
const unsigned short c_PacketFlushAll = 241;
const unsigned short c_PacketFlushSingle = 242;
const unsigned short c_PacketAward = 243;
const size_t c_AwardedBuckets = 100;

const _AttributeList<MissionDailyAttribute>& Missions() {
    return AttributeContent::__LoadAttributeList__<MissionDailyAttribute>("db/MissionDailyAttribute.xml");
}

const _AttributeList<MissionDailyAwardAttribute>& Awards() {
    return AttributeContent::__LoadAttributeList__<MissionDailyAwardAttribute>(
        "db/MissionDailyAwardAttribute.xml");
}

void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The lead hero's subject, found by its fixed name; without a lead hero the
// packet goes to a subject nobody keeps.
template <class Apply>
void ApplyToLeadSubject(Apply apply) {
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> hero;
    if (app) hero = app->getLeadHero();
    if (!hero) {
        stl::shared_ptr<QMMissionDailySubject> scratch = stl::shared_ptr<QMMissionDailySubject>::make();
        apply(*scratch);
        return;
    }
    stl::shared_ptr<QMMissionDailySubject> subject = hero->QuerySubject<QMMissionDailySubject>("MissionDaily");
    // A lead hero without this subject drops the packet.
    if (subject) apply(*subject);
}

}  // namespace qmmissiondailysubject_detail

QMMissionDailySubject::QMMissionDailySubject()
    : event(), awarded(qmmissiondailysubject_detail::c_AwardedBuckets) {
    // Counters start at 0, so a goal with a positive Num stays unmet until a flush raises its
    // counter.
    std::fill(counters, counters + kCounterCount, 0);
}

QMMissionDailySubject::~QMMissionDailySubject() {}

bool QMMissionDailySubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    return true;
}

// Nothing is read or written, so a page neither restores nor saves the counters and awarded ids;
// the Flush methods fill them.
bool QMMissionDailySubject::SerializeXml(kdx_singlebyte::XmlNode&, signed char, signed char) {
    return true;
}

void QMMissionDailySubject::QueryFlushAll() {
    NetPacket_Null request(qmmissiondailysubject_detail::c_PacketFlushAll);
    qmmissiondailysubject_detail::Send(request);
}

void QMMissionDailySubject::FlushAll(NetPacket_MissionDaily_FlushAll& packet) {
    // A longer packet is cut at the array's end, and a shorter one leaves the remaining counters
    // at their old values: 3 values change counters 0 to 2 only.
    const size_t count = std::min(packet.values.size(), static_cast<size_t>(kCounterCount));
    for (size_t i = 0; i < count; ++i) counters[i] = packet.values[i];
    event(this, 0);
}

void QMMissionDailySubject::FlushSingle(NetPacket_IntInt& packet) {
    // n1 is the counter's index and n2 its new total, not an increment. An index outside the array
    // is ignored without raising event.
    if (packet.n1 < 0 || packet.n1 >= kCounterCount) return;
    counters[packet.n1] = packet.n2;
    event(this, 0);
}

// All goals must be met, and each ActionType is used directly as an index into counters. A mission
// whose goals are all of type none, or that has no goals, passes. The awarded set is not
// consulted, so true speaks of the goals alone.
bool QMMissionDailySubject::CanAward(int id) const {
    if (id < 0) return false;
    const MissionDailyAttribute* mission = qmmissiondailysubject_detail::Missions().FindAttribute(
        static_cast<uint32_t>(id));
    if (!mission) return false;
    for (const MissionDaily_SingleAttribute& goal : mission->Goals) {
        const int type = static_cast<int>(goal.ActionType);
        if (type == DailyMission_Action_None) continue;
        // A goal naming no counter can never be met.
        if (type < 0 || type >= kCounterCount) return false;
        if (counters[type] < goal.Num) return false;
    }
    return true;
}

int QMMissionDailySubject::GetAwardNum(int id) const {
    using namespace qmmissiondailysubject_detail;
    if (!owner || id < 0) return 0;
    const MissionDailyAttribute* mission = Missions().FindAttribute(static_cast<uint32_t>(id));
    if (!mission) return 0;
    const int level = owner->get_Level();
    // Ten levels share a bracket: level 37 gives 3 and level 9 gives 0. A negative level is caught
    // first, as its cast to unsigned could name a huge bracket.
    const uint32_t bracket = level > 0 ? static_cast<uint32_t>(level / 10) : 0u;
    const _AttributeList<MissionDailyAwardAttribute>& awards = Awards();
    const MissionDailyAwardAttribute* row = awards.FindAttribute(bracket);
    if (!row) {
        // Past the table the last row pays; a gap inside it pays nothing.
        if (awards.records.size() >= bracket || awards.records.empty()) return 0;
        // The last record in list order stands in for higher brackets, so the table has to keep
        // its top bracket at the end.
        row = awards.records.back().get();
        if (!row) return 0;
    }
    return row->GetAward(mission->Award);
}

void QMMissionDailySubject::QueryAward(int id) {
    if (!CanAward(id)) return;
    NetPacket_Int request(qmmissiondailysubject_detail::c_PacketAward);
    request.n1 = id;
    qmmissiondailysubject_detail::Send(request);
}

void QMMissionDailySubject::FlushAward(NetPacket_MissionDaily_Award& packet) {
    // The packet's list replaces the whole set, so an id it leaves out no longer counts as
    // awarded. event follows the insert so that listeners see the new set.
    awarded.clear();
    awarded.insert(packet.awardIds.begin(), packet.awardIds.end());
    event(this, 1);
}

// The lambda runs before ApplyToLeadSubject returns, so it can hold packet by reference. The two
// handlers below work the same way.
void ProcessPacket_MissionDaily_FlushAll(Iocp::Android::TcpClient*, NetPacket_MissionDaily_FlushAll& packet) {
    qmmissiondailysubject_detail::ApplyToLeadSubject(
        [&packet](QMMissionDailySubject& subject) { subject.FlushAll(packet); });
}

void ProcessPacket_MissionDaily_FlushSingle(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    qmmissiondailysubject_detail::ApplyToLeadSubject(
        [&packet](QMMissionDailySubject& subject) { subject.FlushSingle(packet); });
}

void ProcessPacket_MissionDaily_FlushAward(Iocp::Android::TcpClient*, NetPacket_MissionDaily_Award& packet) {
    qmmissiondailysubject_detail::ApplyToLeadSubject(
        [&packet](QMMissionDailySubject& subject) { subject.FlushAward(packet); });
}

// Each id is paired with the packet type it is read as and the handler that receives it, so these
// three must be changed together. This has to run before such packets arrive for them to reach the
// subject.
void RegisterMissionDailyPacketHandlers() {
    using namespace qmmissiondailysubject_detail;
    NetDispatch::SetGamePacketHandler(
        c_PacketFlushAll,
        &NetDispatch::ReadThen<NetPacket_MissionDaily_FlushAll, &ProcessPacket_MissionDaily_FlushAll>);
    NetDispatch::SetGamePacketHandler(
        c_PacketFlushSingle, &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_MissionDaily_FlushSingle>);
    NetDispatch::SetGamePacketHandler(
        c_PacketAward, &NetDispatch::ReadThen<NetPacket_MissionDaily_Award, &ProcessPacket_MissionDaily_FlushAward>);
}

}  // namespace Tessarine

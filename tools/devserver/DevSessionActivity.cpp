// The session's timed game activities (329).
//
// The rules the devserver plays (the real server's are its own):
// - the activities activities.xml names run all day: every activity states'
//   request (329 {0, 6}) is answered 329 {id, 0} for each;
// - an entry (329 {id, 1}) needs a record, the hero's level and, for a
//   record with a daily limit, an entry left (the limit plus those bought);
//   it is answered 329 {id, 1}. A battle-type entry (0) is remembered: when
//   the battle the client then starts at the activity's NPC (364) is won, it
//   counts and 329 {id, 2} goes. Other entries count when answered: their
//   course (the world boss's 215, the thief's 366, the dialogs of the tower
//   and the stamina) does not come back to the activity;
// - one more entry (329 {id, 4}) needs a record that allows it and 50 gold:
//   the gold goes (113) and 329 {id, 5};
// - the days are kept across logins and shown in the "Activity" page; the
//   day never turns here.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"

namespace devserver {

namespace devsessionactivity_detail {

const unsigned short c_Activity = 329;
// 329's kinds: requests 1, 4, 6; answers 0, 1, 2, 5.
const int c_Start = 0;
const int c_Enter = 1;
const int c_Finish = 2;
const int c_Buy = 4;
const int c_Bought = 5;
const int c_AskStates = 6;
const int c_Gold = 1;

const char* const c_TextUnknown = "活动不存在";
const char* const c_TextLevel = "级别不够";
const char* const c_TextFull = "活动次数己满";
const char* const c_TextNotBuyable = "该活动不能增加次数";
const char* const c_TextGold = "元宝不足";

void PushActivity(std::vector<DevOutput>* out, uint32_t id, int kind) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt p(c_Activity);
    p.n1 = static_cast<int>(id);
    p.n2 = kind;
    d::PushFrame(out, d::SessionFrameOf(p));
}

}  // namespace devsessionactivity_detail

void DevSession::SetActivityLedger(ActivityLedger* ledger) {
    m_activityLedger = ledger ? ledger : &m_ownActivities;
    m_activities = nullptr;
    if (m_hero) StartActivities();
}

void DevSession::SetActivityTables(const ActivityTables& tables) {
    m_activityTables = tables;
    m_activityTablesRead = true;
    // Days of ids the new tables lack are not checked against them.
}

void DevSession::StartActivities() {
    if (!m_activityTablesRead) {
        m_activityTablesRead = true;
        std::string error;
        if (!LoadActivityTables(m_world, &m_activityTables, &error)) m_activityTables = ActivityTables();
    }
    m_enteredActivity = 0;
    ActivityLedger& ledger = *m_activityLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        ActivityState state;
        const WorldSubject* page = Start().FindSubject("Activity");
        // A page that does not read starts the days afresh.
        if (!page || !state.ReadPage(page->xml, m_activityTables)) state = ActivityState();
        if (ledger.heroes.size() >= ActivityLedger::c_MaxHeroes)
            found = m_ownActivities.heroes.emplace(m_heroName, state).first;  // this connection only
        else
            found = ledger.heroes.emplace(m_heroName, state).first;
    }
    m_activities = &found->second;
}

bool DevSession::ActivityPage(const std::string& name, std::string* xml) const {
    if (name != "Activity" || !m_activities) return false;
    *xml = m_activities->PageXml();
    return true;
}

void DevSession::OnGameActivity(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace a = devsessionactivity_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask)) return;
    if (ask.n2 == a::c_AskStates) {
        // Also asked on the way into the town before the hero is set: quietly.
        if (!m_hero || !m_activities) return;
        for (uint32_t id : m_activityTables.running) a::PushActivity(out, id, a::c_Start);
        return;
    }
    if (ask.n2 != a::c_Enter && ask.n2 != a::c_Buy) {
        PushNote(out, "game activity request kind " + std::to_string(ask.n2) + " not served: ignored");
        return;
    }
    if (!NeedsHero("a game activity request (329)", out) || !m_activities) return;
    // A negative id names no record.
    const uint32_t id = ask.n1 > 0 ? static_cast<uint32_t>(ask.n1) : 0;
    if (ask.n2 == a::c_Enter)
        EnterGameActivity(id, out);
    else
        BuyActivityEntry(id, out);
}

// Checked in this order: the record, the hero's level, an entry left.
void DevSession::EnterGameActivity(uint32_t id, std::vector<DevOutput>* out) {
    namespace a = devsessionactivity_detail;
    const GameActivityRow* row = id != 0 ? m_activityTables.Find(id) : nullptr;
    const char* refusal = !row                                ? a::c_TextUnknown
                          : m_heroLevel < row->level          ? a::c_TextLevel
                          : !m_activities->HasEntryLeft(*row) ? a::c_TextFull
                                                              : nullptr;
    const std::string name = "game activity " + std::to_string(id);
    if (refusal) {
        PushNote(out, name + " entry: " + refusal);
        Refuse(a::c_Activity, refusal, out);
        return;
    }
    if (row->type == ActivityTables::c_BattleType) {
        m_enteredActivity = id;
    } else {
        CountActivityEntry(id);
    }
    a::PushActivity(out, id, a::c_Enter);
    PushNote(out, name + " entered");
}

// Checked in this order: the record, that it sells entries, the gold.
void DevSession::BuyActivityEntry(uint32_t id, std::vector<DevOutput>* out) {
    namespace a = devsessionactivity_detail;
    const GameActivityRow* row = id != 0 ? m_activityTables.Find(id) : nullptr;
    const char* refusal = !row                                   ? a::c_TextUnknown
                          : !row->buyable                        ? a::c_TextNotBuyable
                          : m_gold < ActivityTables::c_EntryGold ? a::c_TextGold
                                                                 : nullptr;
    const std::string name = "game activity " + std::to_string(id);
    if (refusal) {
        PushNote(out, name + " entry bought: " + refusal);
        Refuse(a::c_Activity, refusal, out);
        return;
    }
    m_gold -= ActivityTables::c_EntryGold;
    SendValue(a::c_Gold, m_gold, out);
    uint32_t& bought = m_activities->days[id].bought;  // ids of the records only
    if (bought < ActivityTables::c_MaxTableValue) ++bought;
    a::PushActivity(out, id, a::c_Bought);
    PushNote(out, name + ": one more entry for " + std::to_string(ActivityTables::c_EntryGold) + " gold");
}

void DevSession::FinishEnteredActivity(std::vector<DevOutput>* out) {
    namespace a = devsessionactivity_detail;
    if (m_enteredActivity == 0 || !m_activities) return;
    const uint32_t id = m_enteredActivity;
    m_enteredActivity = 0;
    CountActivityEntry(id);
    a::PushActivity(out, id, a::c_Finish);
    PushNote(out, "game activity " + std::to_string(id) + " finished");
}

void DevSession::CountActivityEntry(uint32_t id) {
    if (!m_activities || !m_activityTables.Find(id)) return;
    uint32_t& entries = m_activities->days[id].entries;
    if (entries < ActivityTables::c_MaxTableValue) ++entries;
}

}  // namespace devserver

// The session's tower (the time prison) and battle activities.
//
// The rules the devserver plays (the real server's are its own):
// - the next floor (355) is today's floor + 1 while it is a row of the
//   tower table; it is fought as tower.xml's fight for the floor (267) and,
//   won, becomes today's floor (360, 359; 358 when it beats the history);
// - the one-key challenge (356 {0 or 1}) needs a history above 10 and
//   today's floor + 10 below it, and gold for the "TimePrisionAttack" price
//   (with 1, plus the gold boxes as the client reckons them); it settles the
//   next ten floors (360, 359 each), gives their award item sets (63/64, 79
//   kind 2) and, with 1, the box gold of each settled floor;
// - the reset (357) is once a day for 30 gold: 357 {1}, then 359 {0};
// - the ranking (361) holds tower.xml's rows and the hero's history, best
//   first, in 70 rows;
// - the first activity states' request of a login (329 {0, 6}) brings the
//   training-room value 1 (382) and the entries counted today (381);
// - a battle activity (364, 365) is checked against its unit record (level,
//   copper, gold, stamina, today's entries below nNum unless 0), paid and
//   fought as a stage battle: the level its "mapid" names, else the town
//   gate's level, else the first one; won, it counts (381) and the level's
//   win is kept as a stage win (the client was told with 112).
// The day never turns here.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessiontower_detail {

const unsigned short c_Reset = 357;
const unsigned short c_History = 358;
const unsigned short c_Today = 359;
const unsigned short c_Completed = 360;
const unsigned short c_Ranking = 361;
const unsigned short c_ActivityCount = 381;
const unsigned short c_ActivityDay = 382;
const int c_Gold = 1;
const int c_Copper = 0;
// The client's "no floor" marker of today's floor.
const uint32_t c_NoFloor = 0xFFFFFFFE;
// The lowest training-room grade the hero may enter today.
const int c_TodayLianGongFang = 1;
const uint32_t c_OneKeyHistory = 10;
const int c_AskActivityStates = 6;


}  // namespace devsessiontower_detail

void DevSession::SetTowerLedger(TowerLedger* ledger) {
    m_towerLedger = ledger ? ledger : &m_ownTower;
    m_tower = nullptr;
    if (m_hero) StartTower();
}

void DevSession::SetTowerTables(const TowerTables& tables) {
    m_towerTables = tables;
    m_towerTablesRead = true;
}

void DevSession::StartTower() {
    if (!m_towerTablesRead) {
        m_towerTablesRead = true;
        std::string error;
        if (!LoadTowerTables(m_world, &m_towerTables, &error)) m_towerTables = TowerTables();
    }
    m_activityDaySent = false;
    m_activityUnit = 0;
    TowerLedger& ledger = *m_towerLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        TowerState state;
        const WorldSubject* page = Start().FindSubject("TimePrision");
        // A page that does not read starts the tower afresh.
        if (!page || !state.ReadPage(page->xml)) state = TowerState();
        if (ledger.heroes.size() >= TowerLedger::c_MaxHeroes)
            found = m_ownTower.heroes.emplace(m_heroName, state).first;  // this connection only
        else
            found = ledger.heroes.emplace(m_heroName, state).first;
    }
    m_tower = &found->second;
}

bool DevSession::TowerPage(const std::string& name, std::string* xml) const {
    if (name != "TimePrision" || !m_tower) return false;
    *xml = m_tower->PageXml();
    return true;
}

bool DevSession::Fighting() const {
    return m_battle.InBattle() || m_arena.InFight() || m_worldBoss.InScene();
}

void DevSession::ResetBattleChests() {
    for (int kind = 0; kind < 2; ++kind) {
        m_chestsTaken[kind] = 0;
        for (bool& opened : m_chestOpened[kind]) opened = false;
    }
    m_winRecorded = false;
}

void DevSession::OnActivityDay(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || ask.n2 != t::c_AskActivityStates || !m_hero || !m_tower ||
        m_activityDaySent)
        return;
    m_activityDaySent = true;
    PushInt(out, t::c_ActivityDay, t::c_TodayLianGongFang);
    for (const auto& counted : m_tower->activityCounts) {
        if (counted.second == 0) continue;
        Tessarine::NetPacket_IntInt entries(t::c_ActivityCount);
        entries.n1 = static_cast<int>(counted.first);
        entries.n2 = static_cast<int>(counted.second);
        d::PushFrame(out, d::SessionFrameOf(entries));
    }
}

// ---- the tower ----

void DevSession::ReachFloor(uint32_t floor, std::vector<DevOutput>* out) {
    namespace t = devsessiontower_detail;
    TowerState& s = *m_tower;
    s.today = floor;
    if (s.Complete(floor)) PushInt(out, t::c_Completed, static_cast<int>(floor));
    PushInt(out, t::c_Today, static_cast<int>(floor));
    if (floor > s.history) {
        s.history = floor;
        PushInt(out, t::c_History, static_cast<int>(floor));
    }
}

void DevSession::OnTowerNext(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a tower floor (355)", out) || !m_tower) return;
    const uint64_t next = uint64_t(m_tower->today) + 1;
    const WorldBattleLevel* fight =
        next <= TowerTables::c_MaxFloors ? m_towerTables.FightOf(static_cast<uint32_t>(next)) : nullptr;
    const char* refusal = Fighting() ? "the hero is fighting"
                          : m_tower->today == t::c_NoFloor || next >= m_towerTables.floors.size()
                              ? "the top floor is reached"
                          : !fight ? "tower.xml has no fight"
                                   : nullptr;
    if (refusal) {
        PushNote(out, "tower floor " + std::to_string(next) + ": " + refusal + ", ignored");
        return;
    }
    ResetBattleChests();
    m_activityUnit = 0;
    m_battle.OnEnterTower(*fight, static_cast<uint32_t>(next), out);
}

bool DevSession::TowerWon(std::vector<DevOutput>* out) {
    namespace t = devsessiontower_detail;
    if (!m_tower) return false;
    if (m_battle.IsTower()) {
        ReachFloor(m_battle.TowerFloor(), out);
        PushNote(out, "tower floor " + std::to_string(m_battle.TowerFloor()) + " won");
        return true;
    }
    if (m_activityUnit == 0 || m_battle.InstanceId() != m_activityInstance) return false;
    const uint32_t unit = m_activityUnit;
    m_activityUnit = 0;
    uint32_t& count = m_tower->activityCounts[unit];  // room checked at the entry
    if (count < TowerTables::c_MaxTableValue) ++count;
    Tessarine::NetPacket_IntInt counted(t::c_ActivityCount);
    counted.n1 = static_cast<int>(unit);
    counted.n2 = static_cast<int>(count);
    devsession_detail::PushFrame(out, devsession_detail::SessionFrameOf(counted));
    // The stage level's win (112 went out) is kept as any stage win is.
    return false;
}

// Checked in this order: the flag, not fighting, the history, today's
// floors, the floors left in the table, the gold, the bag's room.
void DevSession::OnTowerOneKey(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a one-key challenge (356)", out) || !m_tower)
        return;
    TowerState& s = *m_tower;
    const bool boxes = ask.n1 == 1;
    const uint64_t price =
        uint64_t(m_towerTables.attackGold) + (boxes ? m_towerTables.BoxGold(s.today, s.history) : 0);
    // The floors settled: today's + 1 to + 10, within the table.
    const uint64_t first = uint64_t(s.today) + 1;
    const uint64_t last =
        std::min<uint64_t>(uint64_t(s.today) + TowerTables::c_OneKeyFloors, m_towerTables.floors.size() - 1);
    RewardItems items;
    uint64_t boxGold = 0;
    for (uint64_t f = first; f <= last && !m_towerTables.floors.empty(); ++f) {
        const TowerFloor& floor = m_towerTables.floors[f];
        items.insert(items.end(), floor.award.begin(), floor.award.end());
        boxGold += floor.boxGold;
    }
    const char* refusal = ask.n1 != 0 && !boxes             ? "not a flag (0 or 1)"
                          : Fighting()                      ? "the hero is fighting"
                          : s.history <= t::c_OneKeyHistory ? "the history is 10 or less"
                          : uint64_t(s.today) + TowerTables::c_OneKeyFloors >= s.history
                              ? "today's floors are used up"
                          : m_towerTables.floors.empty() || first > last ? "the top floor is reached"
                          : m_gold < price                               ? "not enough gold"
                          : !BagTakesAll(items)                          ? "the bag is full"
                                                                         : nullptr;
    if (refusal) {
        PushNote(out, "one-key challenge " + std::to_string(ask.n1) + ": " + refusal + ", ignored");
        return;
    }
    m_gold -= static_cast<uint32_t>(price);
    SendValue(t::c_Gold, m_gold, out);
    for (uint64_t f = first; f <= last; ++f) ReachFloor(static_cast<uint32_t>(f), out);
    if (!items.empty()) {
        GiveShown(items, out);
    }
    if (boxes && boxGold != 0) {
        m_gold = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_gold) + boxGold, c_MaxValue));
        SendValue(t::c_Gold, m_gold, out);
    }
    PushNote(out, "one-key challenge: floors " + std::to_string(first) + " to " + std::to_string(last) +
                      " for " + std::to_string(price) + " gold");
}

void DevSession::OnTowerReset(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a tower reset (357)", out) || !m_tower) return;
    TowerState& s = *m_tower;
    const char* refusal = Fighting()                          ? "the hero is fighting"
                          : s.reset                           ? "today's reset is used"
                          : m_gold < TowerTables::c_ResetGold ? "not enough gold"
                                                              : nullptr;
    if (refusal) {
        PushNote(out, "tower reset: " + std::string(refusal) + ", ignored");
        return;
    }
    m_gold -= TowerTables::c_ResetGold;
    SendValue(t::c_Gold, m_gold, out);
    s.reset = true;
    s.today = 0;
    s.complete.clear();
    s.extraBuffs.clear();
    PushInt(out, t::c_Reset, 1);
    PushInt(out, t::c_Today, 0);
}

void DevSession::OnTowerRanking(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the tower ranking (361)", out) || !m_tower) return;
    std::vector<TowerRankRow> rows = m_towerTables.rankRows;
    if (m_tower->history != 0) {
        TowerRankRow own;
        own.name = m_showName.empty() ? m_heroName : m_showName;
        own.floor = m_tower->history;
        rows.push_back(own);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TowerRankRow& a, const TowerRankRow& b) { return a.floor > b.floor; });
    Tessarine::NetPacket_TimePrisionTopList list(t::c_Ranking);
    list.secondsToSettle = m_towerTables.rankSeconds;
    list.ownValue = m_tower->history;
    for (size_t i = 0; i < rows.size() && i < Tessarine::NetPacket_TimePrisionTopList::c_EntryCount; ++i) {
        list.entries[i].playerName = rows[i].name.c_str();
        list.entries[i].value = rows[i].floor;
    }
    d::PushFrame(out, d::SessionFrameOf(list));
}

// ---- the battle activities ----

// Checked in this order: the request, not fighting, the unit, the hero's
// level, copper, gold and stamina, today's entries, a stage to fight on.
void DevSession::OnBattleActivity(unsigned short id, const uint8_t* frame, size_t length,
                                  std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontower_detail;
    uint32_t unitId = 0;
    uint32_t copperTimes = 1;
    if (id == 364) {
        Tessarine::NetPacket_BattleActivityServer ask(0);
        if (!d::ReadPacket(frame, length, &ask)) return;
        unitId = ask.unitId;
        if (ask.doubleMode > 1) unitId = 0;  // refused below as no such unit
        copperTimes = ask.doubleMode == 1 ? 2 : 1;
    } else {
        Tessarine::NetPacket_Int ask(0);
        if (!d::ReadPacket(frame, length, &ask)) return;
        unitId = ask.n1 > 0 ? static_cast<uint32_t>(ask.n1) : 0;
    }
    if (!NeedsHero("a battle activity", out) || !m_tower) return;
    const BattleActivityUnitRow* unit = unitId != 0 ? m_towerTables.FindUnit(unitId) : nullptr;
    const auto counted = m_tower->activityCounts.find(unitId);
    const uint32_t today = counted == m_tower->activityCounts.end() ? 0 : counted->second;
    const uint64_t copper = unit ? uint64_t(unit->copper) * copperTimes : 0;
    const WorldBattle& battle = m_world.battle;
    const WorldBattleLevel* level = !unit ? nullptr
                                    : unit->stage != 0 && battle.FindLevel(unit->stage)
                                        ? battle.FindLevel(unit->stage)
                                    : battle.FindLevel(battle.gateLevel) ? battle.FindLevel(battle.gateLevel)
                                    : battle.levels.empty()              ? nullptr
                                                                         : &battle.levels.front();
    const char* refusal = Fighting()                             ? "the hero is fighting"
                          : !unit                                ? "no such unit"
                          : m_heroLevel < unit->level            ? "level too low"
                          : m_copper < copper                    ? "not enough copper"
                          : m_gold < unit->gold                  ? "not enough gold"
                          : m_stamina < unit->stamina            ? "not enough stamina"
                          : unit->num != 0 && today >= unit->num ? "today's entries are used up"
                          : counted == m_tower->activityCounts.end() &&
                                  m_tower->activityCounts.size() >= TowerState::c_MaxCounted
                              ? "too many units counted today"
                          : !level ? "battle.xml has no level"
                                   : nullptr;
    const std::string name =
        "battle activity unit " + std::to_string(unitId) + " (" + std::to_string(id) + ")";
    if (refusal) {
        PushNote(out, name + ": " + refusal + ", ignored");
        return;
    }
    if (copper != 0) {
        m_copper -= static_cast<uint32_t>(copper);
        SendValue(t::c_Copper, m_copper, out);
    }
    if (unit->gold != 0) {
        m_gold -= unit->gold;
        SendValue(t::c_Gold, m_gold, out);
    }
    if (unit->stamina != 0) {
        m_stamina -= unit->stamina;
        SendValue(c_StaminaKind, m_stamina, out);
    }
    m_tower->activityCounts.emplace(unitId, 0);
    ResetBattleChests();
    m_battle.OnEnter(level->levelId, 1, out, GradeOf(level->levelId));
    m_activityUnit = unitId;
    m_activityInstance = m_battle.InstanceId();
    PushNote(out, name + ": level " + std::to_string(level->levelId) + " entered");
}

}  // namespace devserver

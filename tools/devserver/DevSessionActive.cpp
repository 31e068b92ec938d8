// The session's day: the activeness counts and chests, the daily missions'
// counters and awards, and the world map's transfers between towns.
//
// The rules the devserver plays (the real server's are its own):
// - a stage battle won counts activeness type 0 and daily counter 9, a
//   lottery draw (one request, whatever its size) type 10 and counter 10, an
//   arena fight begun type 12 and counter 7; each count is told at once
//   (386 kind 0, 242);
// - the day's points are the sum of the counts; chest i opens once when they
//   reach its threshold and the hero is at least the bands' base level;
//   the chest gives every item of its band's item set;
// - a daily award is given once when every goal with an action type is
//   reached; gold and copper amounts are paid, other kinds only noted;
// - a transfer goes to a map entry the hero's level and missions open.
// The day never turns here.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessionactive_detail {

const unsigned short c_Active = 386;
const unsigned short c_DailySingle = 242;
const unsigned short c_DailyAll = 241;
const unsigned short c_DailyAward = 243;
const uint32_t c_Gold = 1;
const uint32_t c_Copper = 0;
// Daily award kinds paid in money.
const uint32_t c_AwardGold = 2;
const uint32_t c_AwardCopper = 3;

void PushActive(std::vector<DevOutput>* out, uint32_t type, uint32_t value, uint32_t kind) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Active packet(c_Active);
    packet.activityType = type;
    packet.value = value;
    packet.kind = kind;
    d::PushFrame(out, d::SessionFrameOf(packet));
}


}  // namespace devsessionactive_detail

void DevSession::SetActiveLedger(ActiveLedger* ledger) {
    m_activeLedger = ledger ? ledger : &m_ownActive;
    m_active = nullptr;
    if (m_hero) StartActive();
}

void DevSession::SetActiveTables(const ActiveTables& tables) {
    m_activeTables = tables;
    m_activeTablesRead = true;
}

void DevSession::StartActive() {
    if (!m_activeTablesRead) {
        m_activeTablesRead = true;
        std::string error;
        if (!LoadActiveTables(m_world, &m_activeTables, &error)) m_activeTables = ActiveTables();
    }
    ActiveLedger& ledger = *m_activeLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        ActiveState state;
        const WorldSubject* page = Start().FindSubject("Active");
        // A page that does not read starts the day afresh.
        if (!page || !state.ReadPage(page->xml)) state = ActiveState();
        if (state.tasks.empty())
            for (uint32_t type : m_activeTables.activityTypes)
                if (state.tasks.size() < ActiveState::c_MaxTasks) state.tasks.emplace_back(type, 0);
        state.counters = Start().daily.counters;
        state.awarded = Start().daily.awarded;
        if (ledger.heroes.size() >= ActiveLedger::c_MaxHeroes) {
            // A full ledger keeps the hero on this connection only.
            found = m_ownActive.heroes.emplace(m_heroName, state).first;
        } else {
            found = ledger.heroes.emplace(m_heroName, state).first;
        }
    }
    m_active = &found->second;
}

bool DevSession::ActivePage(const std::string& name, std::string* xml) const {
    if (name != "Active" || !m_active) return false;
    *xml = m_active->PageXml();
    return true;
}

void DevSession::CountDay(int64_t activeType, int64_t dailyIndex, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace a = devsessionactive_detail;
    if (!m_active) return;
    if (activeType >= 0) {
        const uint32_t type = static_cast<uint32_t>(activeType);
        const uint32_t count = m_active->Count(type);
        if (count != 0) a::PushActive(out, type, count, Tessarine::NetPacket_Active::c_TypeCount);
    }
    if (dailyIndex >= 0 && static_cast<size_t>(dailyIndex) < ActiveState::c_DailyCounters) {
        Tessarine::NetPacket_IntInt single(a::c_DailySingle);
        single.n1 = static_cast<int>(dailyIndex);
        single.n2 = m_active->CountDaily(static_cast<uint32_t>(dailyIndex));
        d::PushFrame(out, d::SessionFrameOf(single));
    }
}

void DevSession::OnArenaFightBegun(std::vector<DevOutput>* out) {
    CountDay(c_ArenaActiveType, c_ArenaDailyIndex, out);
}

// ---- daily missions ----

void DevSession::OnDailyCounters(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace a = devsessionactive_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("daily counters", out) || !m_active) return;
    Tessarine::NetPacket_MissionDaily_FlushAll reply(a::c_DailyAll);
    reply.values = m_active->counters;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Given once when every goal with an action type is reached (as the client
// checks it), then paid; answered with the whole set taken.
void DevSession::OnDailyAward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace a = devsessionactive_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a daily award", out) || !m_active) return;
    ActiveState& s = *m_active;
    const std::string name = "daily award " + std::to_string(ask.n1);
    if (std::find(s.awarded.begin(), s.awarded.end(), ask.n1) != s.awarded.end()) {
        PushNote(out, name + " already taken: ignored");
        return;
    }
    if (s.awarded.size() >= ActiveState::c_MaxAwarded) {
        PushNote(out, name + ": too many awards taken, ignored");
        return;
    }
    const DailyMission* mission = m_activeTables.FindDaily(ask.n1);
    if (!mission) {
        PushNote(out, name + ": no such daily mission, ignored");
        return;
    }
    for (const auto& goal : mission->goals) {
        if (goal.first == 0) continue;
        const int32_t value = goal.first < s.counters.size() ? s.counters[goal.first] : 0;
        if (goal.first >= ActiveState::c_DailyCounters || value < 0 || static_cast<uint32_t>(value) < goal.second) {
            PushNote(out, name + ": counter " + std::to_string(goal.first) + " below " + std::to_string(goal.second) +
                              ", ignored");
            return;
        }
    }
    s.awarded.push_back(ask.n1);
    const uint32_t amount = m_activeTables.DailyAwardAmount(m_heroLevel, mission->award);
    if (amount != 0 && (mission->award == a::c_AwardGold || mission->award == a::c_AwardCopper)) {
        const uint32_t currency = mission->award == a::c_AwardGold ? a::c_Gold : a::c_Copper;
        uint32_t& purse = currency == a::c_Gold ? m_gold : m_copper;
        purse = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(purse) + amount, c_MaxValue));
        SendValue(static_cast<int>(currency), purse, out);
    } else if (amount != 0) {
        PushNote(out, name + ": award kind " + std::to_string(mission->award) + " (" + std::to_string(amount) +
                          ") is not paid by the devserver");
    }
    Tessarine::NetPacket_MissionDaily_Award reply(a::c_DailyAward);
    reply.awardIds = s.awarded;
    d::PushFrame(out, d::SessionFrameOf(reply));
    PushNote(out, name + " given");
}

// ---- the day's chests ----

// Checked in this order: the request's kind, the chest index, the points,
// not opened yet, the hero's band and its item set, the bag's room.
void DevSession::OnActiveChest(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace a = devsessionactive_detail;
    Tessarine::NetPacket_Active ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an activeness chest", out) || !m_active) return;
    ActiveState& s = *m_active;
    const uint32_t chest = ask.value;
    const std::string name = "activeness chest " + std::to_string(chest);
    const RewardItems* items = chest < ActiveTables::c_Chests ? m_activeTables.ChestItems(m_heroLevel, chest) : nullptr;
    const char* refusal = ask.kind != Tessarine::NetPacket_Active::c_AwardFlags ? "not a chest request"
                          : chest >= ActiveTables::c_Chests                    ? "no such chest"
                          : !m_activeTables.hasThresholds ||
                                  s.Points() < m_activeTables.thresholds[chest] ? "points not reached"
                          : (s.chests >> chest) & 1u                            ? "already opened"
                          : !items                                              ? "nothing for the hero's level"
                          : !BagTakesAll(*items)                                ? "the bag is full"
                                                                                : nullptr;
    if (refusal) {
        PushNote(out, name + ": " + refusal + ", ignored");
        return;
    }
    s.chests |= 1u << chest;
    a::PushActive(out, 0, s.chests, Tessarine::NetPacket_Active::c_AwardFlags);
    GiveShown(*items, out);
    PushNote(out, name + " opened");
}

// ---- the world map ----

const WorldTown& DevSession::CurrentTown() const {
    static const WorldTown c_NoTown;
    if (m_townAt == 0) return m_world.town;
    return m_townAt - 1 < m_world.otherTowns.size() ? m_world.otherTowns[m_townAt - 1] : c_NoTown;
}

const std::string& DevSession::TownScene() const {
    if (m_townAt != 0) return m_townScene;
    return m_world.town.scene.empty() ? m_world.hero.entry.scene : m_world.town.scene;
}

// Checked: the hero stands in a town, the entry exists, the hero's level
// and missions open it, the text fits; then the map entry (44) of its town.
void DevSession::OnTransfer(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntString ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a world-map transfer", out)) return;
    const std::string name = "transfer to map entry " + std::to_string(ask.n1);
    const WorldMapEntry* entry = ask.n1 > 0 ? m_activeTables.FindMapEntry(static_cast<uint32_t>(ask.n1)) : nullptr;
    const char* refusal = m_battle.InBattle() || m_arena.InFight() || m_worldBoss.InScene() ? "the hero is fighting"
                          : !entry                                                          ? "no such entry"
                          : m_heroLevel < entry->minLevel                                   ? "level too low"
                          : entry->mission != 0 && m_completed.count(entry->mission) == 0  ? "mission not completed"
                          : static_cast<size_t>(ask.str1.GetLength()) > DevWorldLimits::c_MaxText
                              ? "command too long"
                              : nullptr;
    if (refusal) {
        PushNote(out, name + ": " + refusal + ", ignored");
        return;
    }
    WorldEntry e = m_world.hero.entry;
    e.scene = entry->scene;
    e.x = entry->x;
    e.y = entry->y;
    e.command.assign(ask.str1.c_str(), static_cast<size_t>(ask.str1.GetLength()));
    const std::string first = m_world.town.scene.empty() ? m_world.hero.entry.scene : m_world.town.scene;
    size_t at = m_world.otherTowns.size() + 1;  // a scene without units of its own
    if (entry->scene == first) {
        at = 0;
    } else {
        for (size_t k = 0; k < m_world.otherTowns.size(); ++k)
            if (m_world.otherTowns[k].scene == entry->scene) at = k + 1;
    }
    m_townAt = at;
    m_townScene = at == 0 ? std::string() : entry->scene;
    const size_t units = CurrentTown().units.size();
    if (at != 0) {
        m_otherLeft.assign(units, false);
        m_otherRouteAt.assign(units, 0);
    }
    // The client asks for the new town's units once it stands.
    m_townShown = false;
    m_nextStepMs = -1;
    m_steps = 0;
    m_heroX = e.x;
    m_heroY = e.y;
    d::PushFrame(out, EnterSceneFrame(e));
    PushNote(out, name + ": the hero goes to " + entry->scene + " with " + d::Printable(ask.str1));
}

}  // namespace devserver

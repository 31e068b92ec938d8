/*
 * Plays the server's side of a world boss event for one hero, turning client requests and elapsed
 * time into packets and notes appended to an output list. The handlers change state at once but
 * have no clock, so they leave pending flags that Step turns into time origins. NextStepIn tells
 * the caller how long it may wait before calling Step. An entry goes through Enter, then
 * OnEntered, then OnRevive before hits on the boss count. Boss life, the rank rows and the event
 * status outlast an entry, while ghost, return and leave state is set afresh by each one.
 */
#include "devserver/DevWorldBoss.h"

#include <algorithm>

#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/WorldBossPackets.h"

namespace devserver {

namespace devworldboss_detail {

const unsigned short c_PacketStatus = 214;
const unsigned short c_PacketInfo = 216;
const unsigned short c_PacketRankDamage = 221;
const unsigned short c_PacketRankName = 222;
const unsigned short c_PacketRankUnit = 223;
const unsigned short c_PacketTopRankUp = 224;
const unsigned short c_PacketDamages = 225;
const unsigned short c_PacketMyRankList = 226;
const unsigned short c_PacketTopList = 227;
const unsigned short c_PacketGhostOver = 228;
const unsigned short c_PacketPlayerLeave = 229;
const unsigned short c_PacketLife = 231;
const unsigned short c_PacketVisible = 232;
const unsigned short c_PacketShell = 233;
const unsigned short c_PacketOtherReturn = 234;
const unsigned short c_PacketEnter = 263;
const unsigned short c_PacketPlayer = 51;
const unsigned short c_PacketLeave = 262;
const unsigned short c_PacketRevive = 279;
// These two end the event through End: survived when the time limit runs out, driven off when the
// boss's life reaches 0. Other statuses come from the world's schedule.
const int c_StatusSurvived = 2;
const int c_StatusDrivenOff = 3;

kdx_singlebyte::XString XStr(const std::string& s) {
    return kdx_singlebyte::XString(s.data(), static_cast<long>(s.size()));
}

// The earliest of two due times, -1 standing for none.
int64_t Earliest(int64_t a, int64_t b) {
    // Without these two checks std::min would prefer -1 to a real time. Earliest(-1, 500) gives
    // 500, and two times of -1 give -1.
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

}  // namespace devworldboss_detail

// Gives 0 while the hero has no row, which is the case until AddHeroDamage has run once.
uint64_t DevWorldBoss::HeroDamage() const {
    for (const Row& r : m_rows)
        if (r.hero) return r.damage;
    return 0;
}

// Counts from 1 so that 0 can mean unranked. The packets count ranks from 0, so callers must test
// for 0 before they subtract 1.
uint32_t DevWorldBoss::HeroRank() const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].hero) return static_cast<uint32_t>(i + 1);
    return 0;
}

DevWorldBoss::DevWorldBoss(const WorldBoss& world) : m_world(world), m_life(world.life) {
    // The other players' rows stand from the start; the hero's comes with
    // its first damage.
    for (const WorldBossRank& r : m_world.ranks) {
        Row row;
        row.name = r.name;
        row.damage = r.damage;
        m_rows.push_back(row);
    }
    // Highest damage first, equal rows in the world's order. AddHeroDamage moves one row at a time
    // and relies on the rest already being sorted.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.damage > b.damage; });
}

// There is no clock here, so the request is only flagged. NextStepIn then returns 0, and Step
// sends the answer.
void DevWorldBoss::OnStateAsk() {
    if (m_world.Present()) m_askPending = true;
}

// The status is stored as well as sent, because Running(m_status) decides whether entry, hits, the
// time limit and the periodic damages go ahead.
void DevWorldBoss::SendStatus(int status, std::vector<DevOutput>* out) {
    m_status = status;
    PushInt(out, devworldboss_detail::c_PacketStatus, status);
}

// Setting m_over stops the rest of the schedule and the time limit. The hero stays in the scene
// until OnLeave.
void DevWorldBoss::End(int status, std::vector<DevOutput>* out) {
    m_over = true;
    m_startMs = -1;
    SendStatus(status, out);
}

void DevWorldBoss::OnEnterAsk(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    if (!m_world.Present()) {
        PushNote(out, "world boss entry (215): the world has no world boss");
        return;
    }
    Enter(out);
}

void DevWorldBoss::OnTalk(std::vector<DevOutput>* out) {
    Enter(out);
}

// Refuses a second entry and one outside the event, then resets the state of the entry and sends
// only the enter packet. The contents of the scene wait for OnEntered.
void DevWorldBoss::Enter(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    if (m_inScene) {
        PushNote(out, "world boss entry while in the boss scene: ignored");
        return;
    }
    if (!Running(m_status)) {
        PushNote(out, "world boss entry while the event does not run (status " + std::to_string(m_status) +
                             "): ignored");
        return;
    }
    m_inScene = true;
    m_entered = false;
    m_enterPending = false;
    m_enterMs = -1;
    // Each entry starts as a ghost. The flag is not cleared by time, only by OnRevive or by
    // leaving.
    m_ghost = true;
    m_ghostOver = false;
    // One flag for each player, by the same index as m_world.players. NextDueMs and Step index
    // them without a size check, so they must be sized before m_entered is set.
    m_returned.assign(m_world.players.size(), false);
    m_left.assign(m_world.players.size(), false);
    m_nextDamagesMs = -1;
    // A new number for each entry lets OnAttack tell hits of an earlier entry from those of this
    // one. It must be raised before the packet below copies it.
    ++m_instance;
    Tessarine::NetPacket_EnterWroldBoss enter(d::c_PacketEnter);
    enter.heroBattleId = m_world.heroBattleId;
    enter.battleInstanceId = m_instance;
    enter.serverValue = m_world.cycle;
    enter.battleSceneId = m_world.sceneId;
    enter.bossRecordId = m_world.bossId;
    enter.bossX = m_world.bossX;
    enter.bossY = m_world.bossY;
    PushPacket(out, enter);
}

// Accepted once for each entry. Sends the scene as it stands now, so a hero who comes back sees
// the reduced boss life and the earlier ranking.
void DevWorldBoss::OnEntered(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    if (!m_inScene || m_entered) {
        PushNote(out, "boss scene entered (268) with no entry waiting: ignored");
        return;
    }
    m_entered = true;
    // m_enterMs is still -1 here, so no entry timer runs until the next Step takes its own time as
    // the origin.
    m_enterPending = true;
    PushNote(out, "the hero entered the boss scene; a ghost for " + std::to_string(m_world.ghostMs) + " ms");
    Tessarine::NetPacket_GlobalBoss_Info info(d::c_PacketInfo);
    info.cycle = static_cast<int>(m_world.cycle);
    info.announcedValue = static_cast<unsigned int>(m_world.players.size());
    info.bossLife = m_life;
    info.bossMaxLife = m_world.life;
    info.freeReturn = 0;
    PushPacket(out, info);
    PushInt(out, d::c_PacketVisible, Running(m_status) && m_life > 0 ? 1 : 0);
    SendLists(out);
    // A hero without damage has no row and gets no packet. Otherwise the place is turned back to a
    // count from 0, so place 1 goes out as rank 0.
    if (const uint32_t place = HeroRank()) {
        Tessarine::NetPacket_GlobalBoss_RankUnit own(d::c_PacketRankUnit);
        own.rank = place - 1;
        own.damage = HeroDamage();
        own.roleName = d::XStr(m_heroName);
        PushPacket(out, own);
    }
    for (const WorldBossPlayer& p : m_world.players) {
        Tessarine::NetPacket_LoadBattlePlayer player(d::c_PacketPlayer);
        player.battleId = p.battleId;
        player.roleName = d::XStr(p.name);
        player.profession = static_cast<unsigned char>(p.profession);
        player.fashionId = p.fashion;
        player.stateBits = (p.dead ? Tessarine::NetPacket_LoadBattlePlayer::c_StateDead : 0) |
                           (p.shield ? Tessarine::NetPacket_LoadBattlePlayer::c_StateShielded : 0);
        for (unsigned i = 0; i < Tessarine::NetPacket_LoadBattlePlayer::c_KeySkillCount; ++i)
            player.keySkillIds[i] = p.skills[i];
        PushPacket(out, player);
    }
    // The state bits above only say that a shield exists; its amount follows here, after every
    // player has been sent.
    for (const WorldBossPlayer& p : m_world.players) {
        if (p.shield == 0) continue;
        Tessarine::NetPacket_IntInt shell(d::c_PacketShell);
        shell.n1 = static_cast<int>(p.battleId);
        shell.n2 = static_cast<int>(p.shield);
        PushPacket(out, shell);
    }
}

void DevWorldBoss::SendLists(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    const auto rowOf = [this](size_t i, bool ownNameless) {
        Tessarine::DefineGlobeBossRank row;
        row.rank = static_cast<unsigned int>(i);
        row.damage = m_rows[i].damage;
        // The list around the hero marks the hero's own row by an empty name.
        if (!(ownNameless && m_rows[i].hero)) row.roleName = d::XStr(m_rows[i].name);
        // Records which ranks the client has been given. AddHeroDamage reads this to decide
        // whether a short move packet is enough.
        m_known.insert(row.rank);
        return row;
    };
    Tessarine::NetPacket_GlobalBoss_TopList top(d::c_PacketTopList);
    for (size_t i = 0; i < m_rows.size() && i < c_TopRows; ++i) top.ranks.push_back(rowOf(i, false));
    PushPacket(out, top);
    // Around the hero's rank, or where an unranked hero would come in.
    const size_t mine = HeroRank() != 0 ? HeroRank() - 1 : m_rows.size();
    // The values are unsigned, so near the top a plain subtraction would wrap to a huge index. The
    // list then starts at 0.
    const size_t first = mine > c_RowsAbove ? mine - c_RowsAbove : 0;
    Tessarine::NetPacket_GlobalBoss_MyRankList around(d::c_PacketMyRankList);
    // For an unranked hero mine is one past the last row, so the size check ends the loop and the
    // list holds just the lowest rows.
    for (size_t i = first; i < m_rows.size() && i <= mine + c_RowsBelow; ++i) around.ranks.push_back(rowOf(i, true));
    PushPacket(out, around);
}

// Unreadable reports, and those that come before OnEntered, are dropped without a note.
void DevWorldBoss::OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    Tessarine::NetPacket_SkillAttack attack(0);
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    if (!attack.ReadStream(in) || !m_entered) return;
    // The boss's and the players' hits on the hero are the client's affair.
    if (attack.casterBattleId != m_world.heroBattleId) return;
    if (attack.battleInstanceId != m_instance) {
        PushNote(out, "hits of battle " + std::to_string(attack.battleInstanceId) + " in the boss scene " +
                             std::to_string(m_instance) + ": ignored");
        return;
    }
    // The count comes from the client's report, so it is capped before it is used to index the
    // targets.
    const unsigned n = std::min(attack.targetCount, Tessarine::NetPacket_SkillAttack::c_MaxTargets);
    bool onBoss = false;
    for (unsigned i = 0; i < n; ++i) onBoss = onBoss || attack.targets[i].battleId == c_BossBattleId;
    if (!onBoss || m_life == 0 || !Running(m_status)) return;
    if (m_ghost) {
        PushNote(out, "hits of a ghost on the boss: ignored");
        return;
    }
    // One hit a report, however often the boss stands in it.
    const uint32_t dealt = std::min(m_life, m_world.hitDamage);
    // The cap on dealt keeps the unsigned life from wrapping below 0. With 30 life left and a hit
    // of 100, dealt is 30, life becomes 0 and the hero is credited with 30.
    m_life -= dealt;
    AddHeroDamage(dealt, out);
    PushInt(out, d::c_PacketLife, static_cast<int>(m_life));
    // Last, so that the final hit's ranking and life packets go out before the status that ends
    // the event.
    if (m_life == 0) End(d::c_StatusDrivenOff, out);
}

// Ranks go out from 0 for the best. The hero's row: a new one comes in
// last (222), takes its damage where it stands (221), climbs past the rows
// it now beats (224, or both lists again when the client lacks rows in
// between), then the hero's own row (223). The damage goes first so that
// the row carries it when it moves.
void DevWorldBoss::AddHeroDamage(uint64_t damage, std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    // The size stands for no hero row yet. After the push below, the same value is the index of
    // the new row.
    size_t at = m_rows.size();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].hero) at = i;
    if (at == m_rows.size()) {
        Row row;
        row.name = m_heroName;
        row.hero = true;
        m_rows.push_back(row);
        Tessarine::NetPacket_GlobalBoss_RankName name(d::c_PacketRankName);
        name.rank = static_cast<unsigned int>(at);
        name.roleName = d::XStr(m_heroName);
        PushPacket(out, name);
        m_known.insert(name.rank);
    }
    m_rows[at].damage += damage;
    Tessarine::NetPacket_GlobalBoss_RankDamage changed(d::c_PacketRankDamage);
    changed.rank = static_cast<unsigned int>(at);
    changed.damage = m_rows[at].damage;
    PushPacket(out, changed);
    // With rows 900, 500, 300 and the hero fourth, raised to 600, at is 3 and to stops at 1. The
    // packet then carries rank 3 and places 2.
    size_t to = at;
    // Ties keep the row that got there first above.
    while (to > 0 && m_rows[to - 1].damage < m_rows[at].damage) --to;
    if (to < at) {
        // Lifts the hero's row to its new place and shifts the rows passed down by one, keeping
        // their order among themselves.
        std::rotate(m_rows.begin() + static_cast<std::ptrdiff_t>(to), m_rows.begin() + static_cast<std::ptrdiff_t>(at),
                    m_rows.begin() + static_cast<std::ptrdiff_t>(at + 1));
        bool known = true;
        // Every rank from the new place to the old one changes its row, so the client must hold
        // all of them to follow the move.
        for (size_t r = to; r <= at; ++r) known = known && m_known.count(static_cast<uint32_t>(r));
        if (known) {
            Tessarine::NetPacket_GlobalBoss_TopRankUp up(d::c_PacketTopRankUp);
            up.rank = static_cast<unsigned int>(at);
            up.places = static_cast<unsigned int>(at - to);
            PushPacket(out, up);
        } else {
            // Must come after the rotation, since the lists are read from m_rows in its new order.
            SendLists(out);
        }
    }
    Tessarine::NetPacket_GlobalBoss_RankUnit own(d::c_PacketRankUnit);
    own.rank = static_cast<unsigned int>(to);
    own.damage = m_rows[to].damage;
    own.roleName = d::XStr(m_heroName);
    PushPacket(out, own);
}

void DevWorldBoss::OnRevive(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    if (!m_entered) {
        PushNote(out, "revive (279) outside the boss scene: ignored");
        return;
    }
    // Before the ghost time is over the return is a paid one (the client
    // takes the gold); either way the hero fights from now on.
    if (m_ghost && !m_ghostOver) PushNote(out, "the hero returns before the server's ghost time is over");
    // From here OnAttack lets hits through. The ghost deadline also drops out of NextDueMs and
    // Step, so an early return is not followed by packet 228.
    m_ghost = false;
    Tessarine::NetPacket_Null revive(d::c_PacketRevive);
    PushPacket(out, revive);
}

// Ends the entry but not the event: life, rows, status and the time limit carry on. Clearing
// m_enterMs and m_entered stops the entry's timers.
void DevWorldBoss::Drop() {
    m_inScene = false;
    m_entered = false;
    m_enterPending = false;
    m_enterMs = -1;
    m_ghost = false;
    m_nextDamagesMs = -1;
}

void DevWorldBoss::OnLeave(std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    // Tests m_inScene rather than m_entered, so the hero can also leave between Enter and
    // OnEntered.
    if (!m_inScene) {
        PushNote(out, "leave (262) outside the boss scene: ignored");
        return;
    }
    Drop();
    Tessarine::NetPacket_LeaveBattleScene leave(d::c_PacketLeave);
    leave.x = m_world.townX;
    leave.y = m_world.townY;
    PushPacket(out, leave);
}

// These conditions must match those in Step. A deadline reported here that Step does not act on
// would keep NextStepIn at 0 for good.
int64_t DevWorldBoss::NextDueMs() const {
    using devworldboss_detail::Earliest;
    int64_t due = -1;
    if (!m_over && m_townMs >= 0 && m_nextStatus < m_world.schedule.size())
        due = m_townMs + m_world.schedule[m_nextStatus].atMs;
    if (!m_over && Running(m_status) && m_startMs >= 0) due = Earliest(due, m_startMs + m_world.limitMs);
    if (m_entered && m_enterMs >= 0) {
        if (m_ghost && !m_ghostOver) due = Earliest(due, m_enterMs + m_world.ghostMs);
        for (size_t i = 0; i < m_world.players.size(); ++i) {
            const WorldBossPlayer& p = m_world.players[i];
            // Once a player has left, a return still outstanding is dropped too. For the times
            // below, 0 means that the event never happens.
            if (m_left[i]) continue;
            if (p.leaveAfterMs != 0) due = Earliest(due, m_enterMs + p.leaveAfterMs);
            if (p.dead && !m_returned[i] && p.returnAfterMs != 0) due = Earliest(due, m_enterMs + p.returnAfterMs);
        }
        if (m_nextDamagesMs >= 0 && Running(m_status) && m_life > 0) due = Earliest(due, m_nextDamagesMs);
    }
    return due;
}

// Gives -1 when nothing is due, 0 for a step at once, otherwise the wait. With due 5000, a clock
// at 4200 gives 800 and one at 5600 gives 0.
int64_t DevWorldBoss::NextStepIn(int64_t nowMs) const {
    if (m_askPending || m_enterPending) return 0;
    const int64_t due = NextDueMs();
    if (due < 0) return -1;
    return due > nowMs ? due - nowMs : 0;
}

void DevWorldBoss::Step(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace d = devworldboss_detail;
    // Origins noted between steps are taken at the first step after them.
    bool answered = false;
    // Kept in a local because the flag is cleared now, while the fallback answer further down
    // still needs it.
    const bool asked = m_askPending;
    m_askPending = false;
    // Only the first request sets the origin of the schedule; later ones must not restart it.
    if (asked && m_townMs < 0) m_townMs = nowMs;
    if (m_enterPending) {
        m_enterPending = false;
        m_enterMs = nowMs;
        if (m_world.damagesPeriodMs != 0) m_nextDamagesMs = nowMs + m_world.damagesPeriodMs;
    }
    // A loop, so that a late step sends every status already due, in schedule order.
    while (!m_over && m_townMs >= 0 && m_nextStatus < m_world.schedule.size() &&
           nowMs >= m_townMs + m_world.schedule[m_nextStatus].atMs) {
        const WorldBossStatus& s = m_world.schedule[m_nextStatus++];
        const int status = static_cast<int>(s.status);
        // The start is the scheduled time, not the current one, so a late step does not lengthen
        // the limit. With an origin of 10000 and atMs 2000, a step at 12300 still sets 12000.
        if (Running(status) && m_startMs < 0) m_startMs = m_townMs + s.atMs;
        SendStatus(status, out);
        answered = true;
        if (m_entered && Running(status)) PushInt(out, d::c_PacketVisible, m_life > 0 ? 1 : 0);
    }
    // An ask the schedule did not answer gets the status as it stands.
    if (asked && !answered && m_status != c_NoStatus) SendStatus(m_status, out);
    // Comes after the schedule so that a start set in this same step counts. It runs whether or
    // not the hero is in the scene.
    if (!m_over && Running(m_status) && m_startMs >= 0 && nowMs >= m_startMs + m_world.limitMs)
        End(d::c_StatusSurvived, out);
    if (!m_entered || m_enterMs < 0) return;
    // Tells the client once that the ghost time has passed. m_ghost stays set, so hits are still
    // ignored until OnRevive.
    if (m_ghost && !m_ghostOver && nowMs >= m_enterMs + m_world.ghostMs) {
        m_ghostOver = true;
        Tessarine::NetPacket_Null over(d::c_PacketGhostOver);
        PushPacket(out, over);
    }
    for (size_t i = 0; i < m_world.players.size(); ++i) {
        const WorldBossPlayer& p = m_world.players[i];
        if (m_left[i]) continue;
        // The flags make each return and each leave go out once. If both are due in the same step,
        // the return is sent first.
        if (p.dead && !m_returned[i] && p.returnAfterMs != 0 && nowMs >= m_enterMs + p.returnAfterMs) {
            m_returned[i] = true;
            PushInt(out, d::c_PacketOtherReturn, static_cast<int>(p.battleId));
        }
        if (p.leaveAfterMs != 0 && nowMs >= m_enterMs + p.leaveAfterMs) {
            m_left[i] = true;
            PushInt(out, d::c_PacketPlayerLeave, static_cast<int>(p.battleId));
        }
    }
    if (m_nextDamagesMs >= 0 && Running(m_status) && m_life > 0 && nowMs >= m_nextDamagesMs) {
        // Counted from now rather than from the missed time, so a late step sends one packet and
        // not a burst. With a period of 1000, due at 5000 and stepped at 7200, the next is at
        // 8200.
        m_nextDamagesMs = nowMs + m_world.damagesPeriodMs;
        Tessarine::NetPacket_GlobalBoss_Damages damages(d::c_PacketDamages);
        damages.damages = m_world.damages;
        PushPacket(out, damages);
    }
}

}  // namespace devserver

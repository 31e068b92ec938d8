/*
 * Runs a stage or tower fight as a state machine moved by the client's packets and the session's
 * clock. Start resets the state and numbers the first wave, OnReady lets the fighting begin, and
 * hits from OnAttack or OnXPAttack wear down m_alive. Once a death empties that map, AfterDeath
 * picks the next area, the door or the win. Requests carry no time, so OnReady only marks the time
 * limit as pending, and Step fixes it and later declares the loss. A won or lost battle still
 * counts as a battle until OnLeave or Drop ends it.
 */
#include "devserver/DevBattle.h"

#include <algorithm>
#include <set>

#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"

namespace devserver {

namespace devbattle_detail {

// Pairs monsters with ids by position, so ids must come from AddWave for the same wave; the
// shorter of the two lists sets the length.
Tessarine::MonsterFlashList Flashes(const WorldBattleWave& wave, const std::vector<unsigned int>& ids) {
    Tessarine::MonsterFlashList list;
    for (size_t i = 0; i < wave.monsters.size() && i < ids.size(); ++i) {
        Tessarine::MonsterFlash m;
        m.battleId = ids[i];
        m.monsterId = wave.monsters[i].npcId;
        m.x = wave.monsters[i].x;
        m.y = wave.monsters[i].y;
        list.push_back(m);
    }
    return list;
}

const unsigned short c_PacketEnter = 260;
const unsigned short c_PacketEnterTower = 267;
const unsigned short c_PacketNextScene = 261;
const unsigned short c_PacketLeave = 262;
const unsigned short c_PacketXP = 275;
const unsigned short c_PacketDead = 278;
const unsigned short c_PacketRevive = 279;
const unsigned short c_PacketPotion = 280;
const unsigned short c_PacketDoor = 283;
const unsigned short c_PacketWin = 284;
const unsigned short c_PacketPhase = 285;
const unsigned short c_PacketTimeOut = 286;
const unsigned short c_PacketSucState = 292;
const unsigned short c_PacketWave = 293;
const unsigned short c_PacketNextArea = 297;
const unsigned short c_PacketSchedule = 112;
const int c_PhaseRun = 0;

}  // namespace devbattle_detail

// Ids go out in the wave's own order, which Flashes relies on. m_nextBattleId runs on through
// waves and scenes: with a hero id of 1, a first wave of three gets 2, 3 and 4, and the next wave
// starts at 5, so a late hit on a dead monster can't strike a new one.
void DevBattle::AddWave(size_t w, std::vector<unsigned int>* ids) {
    for (const WorldBattleMonster& m : Scene().waves[w].monsters) {
        const uint32_t id = m_nextBattleId++;
        m_alive[id] = m.hits;
        m_npcOf[id] = m.npcId;
        ids->push_back(id);
    }
}

// Serves two requests: {0, 0} walks through an open door, and isNew 1 starts a battle on the
// level. The instance id and the running time limit carry over through a door, while a new battle
// gets both afresh.
void DevBattle::OnEnter(uint32_t level, uint32_t isNew, std::vector<DevOutput>* out, uint32_t grade) {
    namespace d = devbattle_detail;
    if (level == 0 && isNew == 0) {
        // Through the door: the next scene of the level.
        if (m_phase != kDoorOpen) {
            PushNote(out, "next scene asked for with no open door: ignored");
            return;
        }
        // The index stays in range because AfterDeath opens the door only when another scene
        // follows.
        ++m_scene;
        m_wave = 0;
        m_alive.clear();
        m_npcOf.clear();
        m_goalDeaths = 0;
        m_waitingArea = false;
        std::vector<unsigned int> ids;
        AddWave(0, &ids);
        Tessarine::NetPacket_EnterNextBattleScene next(d::c_PacketNextScene);
        next.sceneId = Scene().sceneId;
        next.monsters = d::Flashes(Scene().waves[0], ids);
        PushPacket(out, next);
        // Hits are dropped again until the client reports the new scene ready with 295.
        m_phase = kLoading;
        return;
    }
    if (isNew != 1) {
        PushNote(out, "battle request (" + std::to_string(level) + ", " + std::to_string(isNew) +
                             ") is neither a new battle nor the next scene: ignored");
        return;
    }
    // Also true after a win or a loss, so the client has to leave before it can enter again.
    if (InBattle()) {
        PushNote(out, "battle request for level " + std::to_string(level) + " during a battle: ignored");
        return;
    }
    const WorldBattleLevel* found = m_world.FindLevel(level);
    if (!found) {
        PushNote(out, "level " + std::to_string(level) + " is not in battle.xml: no battle");
        return;
    }
    std::vector<unsigned int> ids;
    // Must come before the packet is filled: Scene(), m_level and m_instance all speak of the new
    // battle only after Start.
    Start(*found, grade, 0, &ids);
    Tessarine::NetPacket_EnterBattleScene enter(d::c_PacketEnter);
    enter.heroBattleId = m_world.heroBattleId;
    enter.battleInstanceId = m_instance;
    enter.levelId = m_level->levelId;
    enter.sceneId = Scene().sceneId;
    enter.tutorial = 0;
    enter.monsters = d::Flashes(Scene().waves[0], ids);
    PushPacket(out, enter);
}

void DevBattle::OnEnterTower(const WorldBattleLevel& level, uint32_t floor, std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (InBattle()) {
        PushNote(out, "tower floor " + std::to_string(floor) + " asked for during a battle: ignored");
        return;
    }
    // Start reads the first wave of the first scene without a check, and floor 0 would mark the
    // fight as a stage level.
    if (floor == 0 || level.scenes.empty() || level.scenes[0].waves.empty()) {
        PushNote(out, "tower floor " + std::to_string(floor) + " has no fight: no battle");
        return;
    }
    std::vector<unsigned int> ids;
    Start(level, 0, floor, &ids);
    Tessarine::NetPacket_EnterTimePrision enter(d::c_PacketEnterTower);
    enter.heroBattleId = m_world.heroBattleId;
    enter.battleInstanceId = m_instance;
    enter.sceneId = Scene().sceneId;
    enter.floor = floor;
    enter.monsters = d::Flashes(Scene().waves[0], ids);
    PushPacket(out, enter);
}

// Keeps only the address of the level. Every counter of the last battle is cleared here, since
// Drop leaves several of them standing.
void DevBattle::Start(const WorldBattleLevel& level, uint32_t grade, uint32_t towerFloor,
                      std::vector<unsigned int>* ids) {
    m_level = &level;
    m_towerFloor = towerFloor;
    m_grade = grade;
    m_scene = 0;
    m_wave = 0;
    // A new number for each battle lets OnAttack drop hits that still belong to the one before.
    ++m_instance;
    // Monsters are numbered from just above the hero, so no monster shares the hero's id.
    m_nextBattleId = m_world.heroBattleId + 1;
    m_alive.clear();
    m_npcOf.clear();
    m_goalDeaths = 0;
    m_waitingArea = false;
    m_deadlineMs = kNoTimer;
    m_xpOn = false;
    m_xpAttacks = 0;
    m_potionsUsed = 0;
    AddWave(0, ids);
    m_phase = kLoading;
}

void DevBattle::OnTalk(uint32_t unit, std::vector<DevOutput>* out) {
    // A gateUnit of 0 means there is no gate, so even a talk to unit 0 is turned away.
    if (m_world.gateUnit == 0 || unit != m_world.gateUnit) {
        PushNote(out, "talk to unit " + std::to_string(unit) + ": nothing to answer");
        return;
    }
    // No grade is passed, so the battle counts as not cleared before and its win goes out with
    // resultExtra 1.
    OnEnter(m_world.gateLevel, 1, out);
}

void DevBattle::OnReady(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (m_phase != kLoading) {
        PushNote(out, "battle start (295) while no scene is loading: ignored");
        return;
    }
    m_phase = kFighting;
    PushInt(out, d::c_PacketPhase, d::c_PhaseRun);
    // The count is 0 at this point, as each new scene resets it; this gives the client its
    // starting value.
    PushInt(out, d::c_PacketSucState, m_goalDeaths);
    // The limit holds for the whole level, from its first run.
    if (m_deadlineMs == kNoTimer) m_deadlineMs = kStartPending;
}

void DevBattle::OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    Tessarine::NetPacket_SkillAttack attack(0);
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    if (!attack.ReadStream(in)) return;
    if (m_phase != kFighting) return;  // hits after the end change nothing
    if (attack.battleInstanceId != m_instance) {
        PushNote(out, "hits of battle " + std::to_string(attack.battleInstanceId) + " in battle " +
                             std::to_string(m_instance) + ": ignored");
        return;
    }
    // Monsters hitting the hero are the client's own affair.
    if (m_npcOf.count(attack.casterBattleId)) return;
    // One packet takes at most one hit from a monster, however often it lists it: targets 2, 2, 3
    // cost monsters 2 and 3 one hit each.
    std::set<uint32_t> hit;
    bool died = false;
    // The count comes from the client, so it is capped before it indexes the targets.
    const unsigned n = std::min(attack.targetCount, Tessarine::NetPacket_SkillAttack::c_MaxTargets);
    for (unsigned i = 0; i < n; ++i) {
        const uint32_t id = attack.targets[i].battleId;
        auto it = m_alive.find(id);
        if (it == m_alive.end() || !hit.insert(id).second) continue;
        // Counts down the hits left: a monster with 3 survives two packets and dies on the third.
        if (--it->second > 0) continue;
        m_alive.erase(it);
        Died(id, out);
        died = true;
    }
    // The died test matters: while the next wave waits for its area, m_alive is empty and the
    // phase is still kFighting, so a packet that kills nothing must not run AfterDeath again.
    if (died && m_alive.empty()) AfterDeath(out);
}

// A monster's hits are spent: its death, and the success state when it
// counts for the scene's goal.
void DevBattle::Died(uint32_t id, std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    Tessarine::NetPacket_RoleDead dead(d::c_PacketDead);
    dead.battleId = id;
    PushPacket(out, dead);
    // With goalNpc 0 every death counts. The lookup works after the monster has left m_alive
    // because m_npcOf keeps its dead until the scene changes.
    if (Scene().goalNpc == 0 || m_npcOf[id] == Scene().goalNpc) {
        ++m_goalDeaths;
        PushInt(out, d::c_PacketSucState, m_goalDeaths);
    }
}

// Needs an empty m_alive. Takes the first that applies: another wave, another scene, the win. A
// stage with two waves in its first scene and one in its second sends 297, then 283, then 284.
void DevBattle::AfterDeath(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    // A tower scene has no areas and no door: its one wave decides.
    if (!IsTower() && m_wave + 1 < Scene().waves.size()) {
        m_waitingArea = true;
        PushInt(out, d::c_PacketNextArea, Scene().waves[m_wave + 1].area);
        return;
    }
    if (!IsTower() && m_scene + 1 < m_level->scenes.size()) {
        m_phase = kDoorOpen;
        PushNull(out, d::c_PacketDoor);
        return;
    }
    m_phase = kWon;
    // Stops the clock, or a later Step would turn the win into a loss.
    m_deadlineMs = kNoTimer;
    Tessarine::NetPacket_BattleCompleteResult win(d::c_PacketWin);
    win.result = m_level->evaluation;
    // Measured up to the last Step, not to the killing hit: a start at 10000 and a last step at
    // 75900 give 65 seconds.
    const int64_t ms = m_lastNowMs > m_startMs ? m_lastNowMs - m_startMs : 0;
    win.duration = static_cast<unsigned int>(std::min<int64_t>(ms / 1000, 0x7FFFFFFF));
    // The first paid chest's price; the client works out the later ones.
    win.customCoin1 = m_level->chests.GoldPrice(0);
    win.customCoin2 = m_level->chests.CopperPrice(0);
    win.resultExtra = m_grade == 0 ? 1 : 0;
    PushPacket(out, win);
    if (IsTower()) return;  // the session tells the tower's floors
    Tessarine::NetPacket_IntInt schedule(d::c_PacketSchedule);
    schedule.n1 = static_cast<int>(m_level->levelId);
    // A worse run doesn't lower the grade: a best of 3 and an evaluation of 2 send 3.
    schedule.n2 = static_cast<int>(std::max(m_grade, m_level->evaluation));
    PushPacket(out, schedule);
}

void DevBattle::OnArea(uint32_t area, std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    // The client repeats it while the hero stands in the area.
    if (m_phase != kFighting || !m_waitingArea || area != Scene().waves[m_wave + 1].area) {
        PushNote(out, "area " + std::to_string(area) + " reached with no wave waiting there: ignored");
        return;
    }
    // Cleared before the wave goes out, so the repeated reports of the same area fall into the
    // branch above.
    m_waitingArea = false;
    ++m_wave;
    std::vector<unsigned int> ids;
    AddWave(m_wave, &ids);
    Tessarine::NetPacket_FlashMonster wave(d::c_PacketWave);
    wave.monsters = d::Flashes(Scene().waves[m_wave], ids);
    PushPacket(out, wave);
}

// m_level, m_instance and the tower floor stay, so Level() and TowerFloor() still answer for the
// last battle.
void DevBattle::Drop() {
    m_phase = kNoBattle;
    m_deadlineMs = kNoTimer;
    m_alive.clear();
    m_npcOf.clear();
    m_xpOn = false;
}

DevBattle::Phase DevBattle::OnLeave(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    // Read before Drop resets it; it tells the caller whether the battle was won, lost or given
    // up.
    const Phase was = m_phase;
    if (!InBattle()) {
        PushNote(out, "leave (262) outside a battle: ignored");
        return was;
    }
    Drop();
    Tessarine::NetPacket_LeaveBattleScene leave(d::c_PacketLeave);
    leave.x = m_world.townX;
    leave.y = m_world.townY;
    PushPacket(out, leave);
    return was;
}

void DevBattle::OnXPSkill(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (m_phase != kFighting || m_xpOn) {
        PushNote(out, m_xpOn ? "XP skill asked for while it runs: ignored" : "XP skill outside a fight: ignored");
        return;
    }
    m_xpOn = true;
    m_xpAttacks = 0;
    PushInt(out, d::c_PacketXP, 1);
}

// An XP attack strikes every monster once; the activation ends after its
// allowance of attacks.
void DevBattle::OnXPAttack(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (m_phase != kFighting || !m_xpOn) {
        PushNote(out, "XP attack (277) with no XP skill running: ignored");
        return;
    }
    bool died = false;
    // Entries are erased while walking the map, so the iterator moves on either by hand or through
    // what erase returns.
    for (auto it = m_alive.begin(); it != m_alive.end();) {
        if (--it->second > 0) {
            ++it;
            continue;
        }
        const uint32_t id = it->first;
        it = m_alive.erase(it);
        Died(id, out);
        died = true;
    }
    // An attack uses up the allowance even when it meets no monster. The switch-off goes out
    // before AfterDeath can send the door or the win.
    if (++m_xpAttacks >= m_world.xpAttacks) {
        m_xpOn = false;
        PushInt(out, d::c_PacketXP, 0);
    }
    if (died && m_alive.empty()) AfterDeath(out);
}

void DevBattle::OnRevive(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (m_phase != kFighting && m_phase != kDoorOpen) {
        PushNote(out, "revive (279) outside a fight: ignored");
        return;
    }
    // The hero's life isn't kept here, so a revive is only answered and changes no state.
    PushNull(out, d::c_PacketRevive);
}

void DevBattle::OnPotion(std::vector<DevOutput>* out) {
    namespace d = devbattle_detail;
    if (m_phase != kFighting && m_phase != kDoorOpen) {
        PushNote(out, "potion (280) outside a fight: ignored");
        return;
    }
    // Counted over the whole battle, through all its scenes: with potions at 2, the third request
    // is only noted.
    if (m_potionsUsed >= m_world.potions) {
        PushNote(out, "potion (280): the " + std::to_string(m_world.potions) + " of this battle are used");
        return;
    }
    ++m_potionsUsed;
    Tessarine::NetPacket_IntInt potion(d::c_PacketPotion);
    potion.n1 = static_cast<int>(m_world.potionLife);
    potion.n2 = static_cast<int>(m_world.potionMana);
    PushPacket(out, potion);
}

int64_t DevBattle::NextStepIn(int64_t nowMs) const {
    // Has to be tested first, as kStartPending is negative too and would pass for no timer below.
    if (m_deadlineMs == kStartPending) return 0;
    if (m_deadlineMs < 0) return -1;
    return m_deadlineMs > nowMs ? m_deadlineMs - nowMs : 0;
}

void DevBattle::Step(int64_t nowMs, std::vector<DevOutput>* out) {
    // Kept even when no timer runs, because the win's duration is reckoned from it.
    m_lastNowMs = nowMs;
    if (m_deadlineMs == kStartPending) {
        m_startMs = nowMs;
        // Widened before multiplying so that long limits can't overflow: 180 seconds from 1000 end
        // at 181000.
        m_deadlineMs = nowMs + static_cast<int64_t>(m_level->seconds) * 1000;
        return;
    }
    // The phase isn't asked, so time also runs out while a scene loads or a door stands open.
    if (m_deadlineMs < 0 || nowMs < m_deadlineMs) return;
    m_deadlineMs = kNoTimer;
    m_phase = kLost;
    m_xpOn = false;
    PushNull(out, devbattle_detail::c_PacketTimeOut);
}

}  // namespace devserver

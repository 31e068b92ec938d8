#pragma once
// One connection's stage battle on the devserver: entered by a request
// (260 {level, 1}) or by talking to the town's stage gate (82), run by the
// client's reports (295 ready, 276 hits, 296 areas, 260 {0, 0} door) and by
// its time limit, which the session's clock steps. The server decides deaths,
// waves, the door, the win and the loss; the battle state lives here so that
// each connection fights its own.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "devserver/DevWorld.h"

namespace devserver {

class DevBattle {
public:
    enum Phase {
        kNoBattle,
        kLoading,   // an enter packet went out; waiting for the client's 295
        kFighting,
        kDoorOpen,  // the scene is cleared and the door shown (283)
        kWon,       // 284 and 112 went out
        kLost,      // 286 went out
    };

    explicit DevBattle(const WorldBattle& world) : m_world(world) {}

    // The requests; anything outside its place in the flow is only noted.
    // A new battle's access and costs are the session's; grade is the
    // hero's best on the level so far (0: not cleared), which the win tells
    // as a first clear and keeps when it is better.
    void OnEnter(uint32_t level, uint32_t isNew, std::vector<DevOutput>* out,
                 uint32_t grade = 0);                                           // 260
    void OnTalk(uint32_t unit, std::vector<DevOutput>* out);                    // 82
    // A tower floor's fight (267): the level's first scene is a tower scene,
    // fought on its first wave alone; clearing it wins (284, without the
    // stage's 112). The level must outlive the battle.
    void OnEnterTower(const WorldBattleLevel& level, uint32_t floor, std::vector<DevOutput>* out);
    void OnReady(std::vector<DevOutput>* out);                                  // 295
    void OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);  // 276
    void OnArea(uint32_t area, std::vector<DevOutput>* out);                    // 296
    // The phase the battle was in, kNoBattle when there was none.
    Phase OnLeave(std::vector<DevOutput>* out);                                 // 262
    void OnXPSkill(std::vector<DevOutput>* out);                                // 275
    void OnXPAttack(std::vector<DevOutput>* out);                               // 277
    void OnRevive(std::vector<DevOutput>* out);                                 // 279
    void OnPotion(std::vector<DevOutput>* out);                                 // 280
    // Ends the battle without a word: the hero is back in the town another
    // way (a resumed session enters the map again).
    void Drop();

    // The time limit: -1 when no timer runs, else the milliseconds until
    // Step has something to do (0: now).
    int64_t NextStepIn(int64_t nowMs) const;
    // Starts the timer of a battle that began to run, or ends it in a loss
    // (286) when its time is up.
    void Step(int64_t nowMs, std::vector<DevOutput>* out);

    Phase GetPhase() const { return m_phase; }
    bool InBattle() const { return m_phase != kNoBattle; }
    uint32_t InstanceId() const { return m_instance; }
    // The level of the running or last battle; null before the first.
    const WorldBattleLevel* Level() const { return m_level; }
    // The running or last battle is a tower floor, and which (0: none).
    bool IsTower() const { return m_towerFloor != 0; }
    uint32_t TowerFloor() const { return m_towerFloor; }
    // Living monsters of the current scene by battle id, with the hits each
    // still takes.
    const std::map<uint32_t, uint32_t>& Alive() const { return m_alive; }

private:
    const WorldBattleScene& Scene() const { return m_level->scenes[m_scene]; }
    // A new battle on a level (towerFloor 0: a stage level): its state
    // afresh and the first wave numbered into ids.
    void Start(const WorldBattleLevel& level, uint32_t grade, uint32_t towerFloor, std::vector<unsigned int>* ids);
    // Numbers the monsters of wave w of the current scene and keeps them.
    void AddWave(size_t w, std::vector<unsigned int>* ids);
    // After a death: the next area (297), the door (283) or the win.
    void Died(uint32_t id, std::vector<DevOutput>* out);
    void AfterDeath(std::vector<DevOutput>* out);

    const WorldBattle& m_world;
    Phase m_phase = kNoBattle;
    const WorldBattleLevel* m_level = nullptr;
    size_t m_scene = 0;
    size_t m_wave = 0;  // the last wave sent in this scene
    uint32_t m_instance = 0;
    uint32_t m_nextBattleId = 0;
    std::map<uint32_t, uint32_t> m_alive;
    std::map<uint32_t, uint32_t> m_npcOf;  // battle id -> monster record, this scene
    uint32_t m_goalDeaths = 0;              // this scene's, for 292
    bool m_waitingArea = false;             // 297 went out, the wave not yet
    uint32_t m_grade = 0;
    uint32_t m_towerFloor = 0;  // a tower floor's fight (0: a stage level)
    // The clock: kStartPending until Step sees the first run phase.
    static constexpr int64_t kNoTimer = -1;
    static constexpr int64_t kStartPending = -2;
    int64_t m_deadlineMs = kNoTimer;
    int64_t m_startMs = 0;
    int64_t m_lastNowMs = 0;
    bool m_xpOn = false;
    uint32_t m_xpAttacks = 0;
    uint32_t m_potionsUsed = 0;
};

}  // namespace devserver

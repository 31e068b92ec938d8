#pragma once
// One connection's world boss on the devserver: the event's statuses on the
// world file's schedule (214), counted from the client's first ask for the
// state (214, on its way into the town) and answering each later ask; the
// boss scene entered by a request (215) or by talking to the town's
// world-boss gate (82) while the event runs (263); the client's report that
// it entered (268) brings the boss's values (216, 232), the ranking (227,
// 226, 223) and the scripted players (51, 233). The hero's hits (276) lower
// the boss's life (231) and climb the ranking (222, 221, 224, 223); the boss
// falling ends the event (214 with 3), the time limit too (214 with 2). The
// hero starts as a ghost: the ghost time ends with 228 and a revive (279) is
// answered in kind. Scripted players return (234) and leave (229), and
// others' damages (225) show over the boss, on the session's clock.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "devserver/DevWorld.h"

namespace devserver {

class DevWorldBoss {
public:
    static constexpr uint32_t c_BossBattleId = 1;
    // Rows of the top list (227), and above and below the hero's own rank
    // in the list around it (226): the window the client's panel shows.
    static constexpr uint32_t c_TopRows = 10;
    static constexpr uint32_t c_RowsAbove = 4;
    static constexpr uint32_t c_RowsBelow = 3;
    static constexpr int c_NoStatus = -1;

    explicit DevWorldBoss(const WorldBoss& world);

    // The name the hero's ranking rows carry (its show name).
    void SetHeroName(const std::string& name) { m_heroName = name; }
    // The client asks for the event's state (214): the first ask starts the
    // schedule; the answer goes out at the next step.
    void OnStateAsk();

    // The requests; anything outside its place in the flow is only noted.
    void OnEnterAsk(std::vector<DevOutput>* out);                              // 215
    bool IsGate(uint32_t unit) const { return m_world.Present() && unit == m_world.gateUnit; }
    void OnTalk(std::vector<DevOutput>* out);                                  // 82 to the gate
    void OnEntered(std::vector<DevOutput>* out);                               // 268
    void OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);  // 276
    void OnRevive(std::vector<DevOutput>* out);                                // 279
    void OnLeave(std::vector<DevOutput>* out);                                 // 262
    // Out of the boss scene without a word (a resumed session enters the
    // town's map again).
    void Drop();

    // -1 when nothing is due, else the milliseconds until Step has
    // something to do (0: now).
    int64_t NextStepIn(int64_t nowMs) const;
    void Step(int64_t nowMs, std::vector<DevOutput>* out);

    int Status() const { return m_status; }
    bool InScene() const { return m_inScene; }
    bool Ghost() const { return m_ghost; }
    uint32_t BossLife() const { return m_life; }
    uint32_t InstanceId() const { return m_instance; }
    // The hero's damage and place, 1 for the best (0: not ranked yet); the
    // packets count ranks from 0.
    uint64_t HeroDamage() const;
    uint32_t HeroRank() const;

private:
    struct Row {
        std::string name;
        uint64_t damage = 0;
        bool hero = false;
    };

    static bool Running(int status) { return status == 1 || status == 4; }
    void Enter(std::vector<DevOutput>* out);
    void SendStatus(int status, std::vector<DevOutput>* out);
    void End(int status, std::vector<DevOutput>* out);
    // The top list and the list around the hero's rank, as they stand.
    void SendLists(std::vector<DevOutput>* out);
    void AddHeroDamage(uint64_t damage, std::vector<DevOutput>* out);
    // The next time a step is due, or -1.
    int64_t NextDueMs() const;

    const WorldBoss& m_world;
    std::string m_heroName;

    // The event: its status, where the schedule stands, and its clocks.
    int m_status = c_NoStatus;
    size_t m_nextStatus = 0;
    bool m_over = false;      // ended by the fall or the limit
    bool m_askPending = false;
    int64_t m_townMs = -1;    // schedule origin: the first ask
    int64_t m_startMs = -1;   // the first running status
    uint32_t m_life;

    // The boss scene.
    bool m_inScene = false;   // 263 went out
    bool m_entered = false;   // 268 came
    bool m_enterPending = false;
    int64_t m_enterMs = -1;
    bool m_ghost = false;
    bool m_ghostOver = false;  // 228 went out
    uint32_t m_instance = 0;
    std::vector<bool> m_returned;
    std::vector<bool> m_left;
    int64_t m_nextDamagesMs = -1;

    // The ranking, best first (rank i at index i); the ranks the client holds rows for.
    std::vector<Row> m_rows;
    std::set<uint32_t> m_known;
};

}  // namespace devserver

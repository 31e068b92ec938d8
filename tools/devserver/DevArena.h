#pragma once
// One connection's arena and duel on the devserver. The arena is a ladder of
// places (arena.xml) with the hero's among them: the record (139), the six
// opponents nearest above the hero (140), the fight history (144), the top
// nine (146), the three leaders (148), the rank awards (147) and the
// rankings (157, 387, 388). A challenge (141) enters a fight against an NPC
// rival (264) or a player's copy (265); the hero's hits (276) on the rival
// win it, the rival's hits on the hero, the time limit or a surrender (271)
// lose it (288), and the ladder, the history and the record follow. The
// duel starts by talking to the town's duel gate (266); its rival walks
// (396) on the session's clock. What needs the time (the record, the
// challenge's cooldown, the cooldown's price) is answered at the next step.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "devserver/DevWorld.h"

namespace devserver {

// What the arena takes from and gives to the hero of the session.
class DevArenaPurse {
public:
    virtual ~DevArenaPurse() {}
    virtual uint32_t Gold() const = 0;
    // Takes the gold and tells the client the new amount (113).
    virtual void PayGold(uint32_t gold, std::vector<DevOutput>* out) = 0;
    virtual void GainCopper(uint32_t copper, std::vector<DevOutput>* out) = 0;
    virtual bool BagHasRoom() = 0;
    virtual bool GiveToBag(uint32_t item, uint32_t count, std::vector<DevOutput>* out) = 0;
    // The result packet (9) with the failure bit.
    virtual void Refuse(unsigned short id, const char* text, std::vector<DevOutput>* out) = 0;
    // An arena challenge was granted and its fight begins.
    virtual void OnArenaFightBegun(std::vector<DevOutput>* out) { (void)out; }
};

class DevArena {
public:
    enum Fight { kNoFight, kArenaFight, kDuelFight };
    enum Phase {
        kIdle,
        kLoading,  // the enter packet went out; waiting for the client's 295
        kFighting,
        kOver,  // 288 went out; waiting for the leave (262)
    };

    // The client numbers the arena rival it builds as the first unit of the
    // opponents' party.
    static constexpr uint32_t c_RivalBattleId = 1;
    static constexpr uint32_t c_ChallengesPerDay = 5;
    static constexpr uint32_t c_Opponents = 6;
    static constexpr uint32_t c_TopRows = 9;
    static constexpr uint32_t c_RankingRows = 10;
    // Requests waiting for the next step; more are noted and dropped.
    static constexpr size_t c_MaxPending = 16;

    // Both must outlive the arena.
    DevArena(const WorldArena& world, const WorldBattle& battle);

    // The signed-in hero: the ladder and the counts start over, the history
    // and the pet's place from where the hero started (the world's arena for
    // its own hero).
    void SetHero(const WorldHero& hero, const WorldArena& start);
    // The hero's combat value as it now stands (the snapshot's at SetHero).
    void SetCombat(uint32_t combat) { m_combat = combat; }
    void SetPurse(DevArenaPurse* purse) { m_purse = purse; }

    // The arena's requests.
    void OnRecordAsk(std::vector<DevOutput>* out);                 // 139
    void OnOpponentsAsk(std::vector<DevOutput>* out);              // 140
    void OnChallenge(int place, std::vector<DevOutput>* out);      // 141
    void OnResetCooldown(std::vector<DevOutput>* out);             // 142
    void OnAddChallenge(std::vector<DevOutput>* out);              // 143
    void OnHistoryAsk(std::vector<DevOutput>* out);                // 144
    void OnTopListAsk(std::vector<DevOutput>* out);                // 146
    void OnTakeAward(int index, std::vector<DevOutput>* out);      // 147
    void OnLeadersAsk(std::vector<DevOutput>* out);                // 148
    void OnGeneralTopList(int kind, std::vector<DevOutput>* out);  // 157
    void OnPetRanking(std::vector<DevOutput>* out);                // 387
    void OnRanking(int kind, std::vector<DevOutput>* out);         // 388

    // The duel.
    bool IsDuelGate(uint32_t unit) const {
        return m_world.duel.gateUnit != 0 && unit == m_world.duel.gateUnit;
    }
    void OnDuelTalk(std::vector<DevOutput>* out);                    // 82 to the gate
    void OnDuelPosition(int x, int y, std::vector<DevOutput>* out);  // 394

    // The fight of either kind.
    bool InFight() const { return m_phase != kIdle; }
    void OnReady(std::vector<DevOutput>* out);                                        // 295
    void OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out);  // 276
    void OnXPSkill(std::vector<DevOutput>* out);                                      // 275
    void OnXPAttack(std::vector<DevOutput>* out);                                     // 277
    void OnSurrender(std::vector<DevOutput>* out);                                    // 271
    // Back to the town at (x, y); leaving a running fight gives it up.
    void OnLeave(int32_t x, int32_t y, std::vector<DevOutput>* out);  // 262
    // Out of the fight without a word (a resumed session enters the town).
    void Drop();

    // -1 when nothing is due, else the milliseconds until Step has
    // something to do (0: now).
    int64_t NextStepIn(int64_t nowMs) const;
    void Step(int64_t nowMs, std::vector<DevOutput>* out);

    Fight GetFight() const { return m_fight; }
    // An arena fight won and not left yet: its chests may be opened.
    bool ArenaWon() const { return m_fight == kArenaFight && m_phase == kOver && m_won; }
    Phase GetPhase() const { return m_phase; }
    uint32_t InstanceId() const { return m_instance; }
    // The hero's place, 1 for the best.
    uint32_t Rank() const;
    uint32_t BestRank() const { return m_bestRank; }
    uint32_t Used() const { return m_used; }
    uint32_t Bought() const { return m_bought; }
    uint32_t AwardMask() const { return m_awardMask; }
    const std::vector<std::string>& History() const { return m_history; }
    // The name at a place (1 for the best); empty past the ladder.
    std::string NameAt(uint32_t rank) const;

private:
    struct Pending {
        unsigned short id;
        int value;
    };
    // The ladder's entries by place; c_Hero stands for the hero.
    static constexpr int c_Hero = -1;
    struct RankingRow {
        std::string name;
        uint32_t value;
        uint32_t profession;
        uint32_t fashion;
    };

    bool Queue(unsigned short id, int value, std::vector<DevOutput>* out);
    void SendRecord(int64_t nowMs, std::vector<DevOutput>* out);
    void Challenge(int place, int64_t nowMs, std::vector<DevOutput>* out);
    // A new fight instance of that kind, loading, with nothing counted yet.
    void BeginFight(Fight fight);
    void ResetCooldown(int64_t nowMs, std::vector<DevOutput>* out);
    uint32_t CooldownLeft(int64_t nowMs) const;
    // The ladder entries of the opponents as they stand now.
    std::vector<int> Opponents() const;
    size_t HeroPlace() const;
    // Rows of a ranking kind with the hero's among them, and its place.
    std::vector<RankingRow> Ranking(int kind, uint32_t* mine) const;
    void End(bool win, bool fell, std::vector<DevOutput>* out);
    uint32_t RivalId() const;

    const WorldArena& m_world;
    const WorldBattle& m_battle;
    DevArenaPurse* m_purse = nullptr;

    // The hero.
    std::string m_heroName;
    uint32_t m_profession = 1;
    uint32_t m_level = 1;
    uint32_t m_combat = 0;
    uint32_t m_totalGold = 0;

    // The arena on this connection.
    std::vector<int> m_places;
    std::vector<int> m_shown;  // the opponents as last sent (140)
    uint32_t m_bestRank = 0;
    uint32_t m_used = 0;
    uint32_t m_bought = 0;
    uint32_t m_awardMask = 0;
    std::vector<std::string> m_history;
    uint32_t m_petRank = 0;
    std::deque<Pending> m_pending;
    bool m_cooldownPending = false;  // a lost fight: the cooldown starts at the next step
    int64_t m_cooldownEndMs = -1;
    int64_t m_refreshOriginMs = -1;

    // The running fight.
    Fight m_fight = kNoFight;
    Phase m_phase = kIdle;
    uint32_t m_instance = 0;
    int m_opponent = 0;  // the ladder entry fought
    bool m_won = false;
    uint32_t m_rivalHits = 0;
    uint32_t m_heroHits = 0;
    bool m_xpOn = false;
    uint32_t m_xpAttacks = 0;
    static constexpr int64_t kNoTimer = -1;
    static constexpr int64_t kStartPending = -2;
    int64_t m_deadlineMs = kNoTimer;
    int64_t m_startMs = -1;
    int64_t m_lastNowMs = 0;
    int64_t m_nextWalkMs = -1;
    size_t m_walkAt = 0;
};

}  // namespace devserver

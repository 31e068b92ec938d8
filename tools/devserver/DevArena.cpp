/*
 * Plays the arena for one hero: keeps the ladder order, answers record, opponent, award and
 * ranking requests, and decides an arena fight or a duel by counting reported hits. SetHero must
 * run first, since it builds m_places, the list of ladder indices in which c_Hero marks the hero.
 * The request handlers get no clock, so work that needs the time waits in m_pending or behind a
 * pending marker until Step does it; NextStepIn tells how long Step may wait. A fight goes from
 * BeginFight (kLoading) through OnReady (kFighting) to End (kOver), and Drop returns it to kIdle.
 */
#include "devserver/DevArena.h"

#include <algorithm>

#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/FriendBattlePackets.h"
#include "net/packets/PetPackets.h"

namespace devserver {

namespace devarena_detail {

// Ids 141, 142 and 143 name requests and refusals only: an accepted challenge is answered with 264
// or 265, an accepted cooldown reset or purchase with the record, 139.
const unsigned short c_PacketRecord = 139;
const unsigned short c_PacketOpponents = 140;
const unsigned short c_PacketChallenge = 141;
const unsigned short c_PacketResetCooldown = 142;
const unsigned short c_PacketAddChallenge = 143;
const unsigned short c_PacketHistory = 144;
const unsigned short c_PacketTopList = 146;
const unsigned short c_PacketAward = 147;
const unsigned short c_PacketLeaders = 148;
const unsigned short c_PacketGeneralTopList = 157;
const unsigned short c_PacketNpcRival = 264;
const unsigned short c_PacketHeroRival = 265;
const unsigned short c_PacketDuel = 266;
const unsigned short c_PacketLeave = 262;
const unsigned short c_PacketXP = 275;
const unsigned short c_PacketDead = 278;
const unsigned short c_PacketPhase = 285;
const unsigned short c_PacketResult = 288;
const unsigned short c_PacketPetRanking = 387;
const unsigned short c_PacketRanking = 388;
const unsigned short c_PacketRivalWalk = 396;
const int c_PhaseRun = 0;

kdx_singlebyte::XString XStr(const std::string& s) {
    return kdx_singlebyte::XString(s.data(), static_cast<long>(s.size()));
}

// A negative time means no timer, so it must not win the comparison: Earliest(-1, 500) is 500, and
// only two negative times give a negative result.
int64_t Earliest(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// True means the request is finished and the caller must return; the client gets no packet, only
// the note is written.
bool NoArena(const WorldArena& world, unsigned short id, std::vector<DevOutput>* out) {
    if (world.Present()) return false;
    PushNote(out, "arena request " + std::to_string(id) + ": the world has no arena");
    return true;
}

// A template because the arena and the duel enter packets are different types with the same rival
// field names. A renamed field in either one breaks the build here.
template <class P>
void CopyRival(const WorldArenaRival& r, P* enter) {
    enter->rivalName = XStr(r.name);
    enter->rivalProfession = r.profession;
    enter->rivalFashionId = r.fashion;
    for (unsigned i = 0; i < WorldArenaRival::c_StatCount; ++i) enter->rivalStats[i] = r.stats[i];
    enter->rivalSkills = r.skills;
}

}  // namespace devarena_detail

DevArena::DevArena(const WorldArena& world, const WorldBattle& battle) : m_world(world), m_battle(battle) {}

// Puts the hero on a fresh ladder and clears the day's counters. The ladder comes from m_world,
// while the history and the pet rank come from start. m_instance and m_refreshOriginMs keep their
// values, so fight numbers go on counting and the refresh period does not start anew.
void DevArena::SetHero(const WorldHero& hero, const WorldArena& start) {
    m_heroName = hero.showName.empty() ? hero.roleName : hero.showName;
    m_profession = hero.profession;
    m_level = hero.level;
    m_combat = hero.combat;
    m_totalGold = hero.totalGold;
    m_places.clear();
    // An entry is an index into m_world.ladder, not a rank. It goes on naming the same rival after
    // places have been swapped.
    for (size_t i = 0; i < m_world.ladder.size(); ++i) m_places.push_back(static_cast<int>(i));
    // A rank the ladder cannot hold puts the hero last.
    const size_t last = m_places.size();
    // hero.rank counts from 1, and 0 means unranked. With ten rivals, rank 3 gives index 2, rank
    // 11 gives index 10 behind them, and rank 0 or 50 also ends at index 10. The test for 0 comes
    // first because 0 - 1 would wrap.
    const size_t at = hero.rank == 0 || hero.rank - 1 > last ? last : hero.rank - 1;
    m_places.insert(m_places.begin() + static_cast<std::ptrdiff_t>(at), c_Hero);
    m_shown.clear();
    m_bestRank = Rank();
    m_used = 0;
    m_bought = 0;
    m_awardMask = 0;
    m_history = start.history;
    m_petRank = start.petRank;
    m_pending.clear();
    m_cooldownPending = false;
    m_cooldownEndMs = -1;
    Drop();
}

// Searches for the marker instead of keeping a second copy of the position, so a swap in m_places
// is all that moves the hero. Without a marker it returns the size of the list.
size_t DevArena::HeroPlace() const {
    for (size_t i = 0; i < m_places.size(); ++i)
        if (m_places[i] == c_Hero) return i;
    return m_places.size();
}

// Ranks count from 1; 0 stands for a world without an arena, and OnTakeAward relies on that when
// it tests m_bestRank.
uint32_t DevArena::Rank() const {
    return m_world.Present() ? static_cast<uint32_t>(HeroPlace() + 1) : 0;
}

// A rank of 0 or past the end gives an empty name, so OnLeadersAsk can ask for three names on a
// shorter ladder.
std::string DevArena::NameAt(uint32_t rank) const {
    if (rank == 0 || rank > m_places.size()) return std::string();
    const int entry = m_places[rank - 1];
    return entry == c_Hero ? m_heroName : m_world.ladder[static_cast<size_t>(entry)].name;
}

// The places nearest above the hero, filled up from just below when too
// few stand above; best first.
std::vector<int> DevArena::Opponents() const {
    const size_t hero = HeroPlace();
    std::vector<int> opponents;
    // The test keeps the unsigned subtraction from wrapping near the top. With six cards, a hero
    // at index 9 gets indices 3 to 8; a hero at index 2 gets 0 and 1, and the loop below adds 3 to
    // 6.
    const size_t first = hero > c_Opponents ? hero - c_Opponents : 0;
    for (size_t i = first; i < hero; ++i) opponents.push_back(m_places[i]);
    for (size_t i = hero + 1; i < m_places.size() && opponents.size() < c_Opponents; ++i)
        opponents.push_back(m_places[i]);
    return opponents;
}

// Holds a request until Step can give it the time. The cap keeps a client that asks faster than
// Step runs from growing the list; a request over the cap is dropped with a note and gets no
// reply.
bool DevArena::Queue(unsigned short id, int value, std::vector<DevOutput>* out) {
    if (m_pending.size() >= c_MaxPending) {
        PushNote(out, "arena request " + std::to_string(id) + ": too many waiting, dropped");
        return false;
    }
    m_pending.push_back(Pending{id, value});
    return true;
}

void DevArena::OnRecordAsk(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketRecord, out)) return;
    Queue(devarena_detail::c_PacketRecord, 0, out);
}

// The place is not checked here. Challenge does that when Step runs it, against the opponents and
// the cooldown of that moment.
void DevArena::OnChallenge(int place, std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketChallenge, out)) return;
    Queue(devarena_detail::c_PacketChallenge, place, out);
}

void DevArena::OnResetCooldown(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketResetCooldown, out)) return;
    Queue(devarena_detail::c_PacketResetCooldown, 0, out);
}

uint32_t DevArena::CooldownLeft(int64_t nowMs) const {
    // The cooldown has been earned but Step has not stamped its end yet, so the full length
    // counts. Returning 0 here would let a challenge through in between.
    if (m_cooldownPending) return m_world.cooldownSecs;
    if (m_cooldownEndMs < 0 || nowMs >= m_cooldownEndMs) return 0;
    // Rounds up, so the client does not see 0 while the cooldown still blocks: 1 ms left gives 1
    // second, 1500 ms give 2.
    return static_cast<uint32_t>((m_cooldownEndMs - nowMs + 999) / 1000);
}

void DevArena::SendRecord(int64_t nowMs, std::vector<DevOutput>* out) {
    // The first record sent fixes the start of the refresh period; later ones count from the same
    // origin.
    if (m_refreshOriginMs < 0) m_refreshOriginMs = nowMs;
    const int64_t period = static_cast<int64_t>(m_world.refreshSecs);
    const int64_t elapsed = (nowMs - m_refreshOriginMs) / 1000;
    Tessarine::NetPacket_AthleticsRecord record(devarena_detail::c_PacketRecord);
    record.rank = Rank();
    record.challengesUsed = m_used;
    record.challengesBought = m_bought;
    record.cooldownSecs = CooldownLeft(nowMs);
    // The result runs from the full period down to 1. With a period of 600 and 650 seconds
    // elapsed, 650 % 600 is 50 and 550 are left.
    record.refreshSecs = static_cast<unsigned int>(period - elapsed % period);
    PushPacket(out, record);
}

void DevArena::OnOpponentsAsk(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketOpponents, out)) return;
    // Remembers what the client is shown, because a later challenge names only a card and
    // Challenge looks it up in this list.
    m_shown = Opponents();
    Tessarine::NetPacket_AthleticsForward list(devarena_detail::c_PacketOpponents);
    for (const int entry : m_shown) {
        const WorldArenaRival& r = m_world.ladder[static_cast<size_t>(entry)];
        Tessarine::NetPacket_AthleticsForward::AthleticsUnit& u = list.units[list.count++];
        // The value is the rival's fixed ladder index plus one, while rank is its present place.
        // The two differ once the hero stands above the rival or places have been swapped.
        u.value = static_cast<unsigned int>(entry) + 1;
        for (size_t i = 0; i < m_places.size(); ++i)
            if (m_places[i] == entry) u.rank = static_cast<unsigned short>(std::min<size_t>(i + 1, 0xFFFF));
        // An NPC rival sends its id in the field that otherwise holds the level, and its fashion
        // is sent as 0.
        u.levelOrNpcId = r.npcId != 0 ? r.npcId : r.level;
        u.combatPower = r.power;
        u.roleName = devarena_detail::XStr(r.name);
        u.profession = static_cast<unsigned char>(r.profession);
        u.fashionId = r.npcId != 0 ? 0 : r.fashion;
    }
    PushPacket(out, list);
}

// Checks a challenge and starts the fight. Step calls it with the time, since the cooldown has to
// be compared with it. A refusal changes no counter and no fight state.
void DevArena::Challenge(int place, int64_t nowMs, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    // A challenge can come before the list was asked for, or after End cleared it; the opponents
    // of the present ladder are taken then.
    if (m_shown.empty()) m_shown = Opponents();
    const char* refusal = nullptr;
    // The first matching reason wins. The place must be in range before it is subtracted from
    // c_Opponents, or the index would wrap. With six cards and four opponents shown, places 6 to 3
    // give indices 0 to 3, and place 2 gives index 4 and is refused.
    if (InFight())
        refusal = "正在战斗中";
    else if (place < 1 || place > static_cast<int>(c_Opponents) ||
             c_Opponents - static_cast<size_t>(place) >= m_shown.size())
        refusal = "对手不存在";
    else if (m_used >= c_ChallengesPerDay)
        refusal = "挑战次数已经使用完毕";
    else if (CooldownLeft(nowMs) != 0)
        refusal = "你之前挑战失败，请稍等";
    if (refusal) {
        PushNote(out, "challenge of place " + std::to_string(place) + ": " + refusal);
        // The purse is optional: without one a refusal stays a note, and the gold checks and
        // payments of the other requests are skipped.
        if (m_purse) m_purse->Refuse(d::c_PacketChallenge, refusal, out);
        return;
    }
    // The challenge is spent when the fight starts, so giving up or leaving does not return it.
    ++m_used;
    // The client counts places from the last card: place 6 is the first
    // opponent of the list.
    m_opponent = m_shown[c_Opponents - static_cast<size_t>(place)];
    const WorldArenaRival& r = m_world.ladder[static_cast<size_t>(m_opponent)];
    // Must come before the enter packet is filled, because it raises m_instance, the number the
    // client has to repeat in its hit reports.
    BeginFight(kArenaFight);
    PushNote(out, "the hero challenges " + r.name + " (place " + std::to_string(place) + ")");
    if (r.npcId != 0) {
        Tessarine::NetPacket_EnterJJC_NpcRival enter(d::c_PacketNpcRival);
        enter.heroBattleId = m_world.heroBattleId;
        enter.battleInstanceId = m_instance;
        enter.battleSceneId = m_world.sceneId;
        enter.rivalRecordId = r.npcId;
        PushPacket(out, enter);
        if (m_purse) m_purse->OnArenaFightBegun(out);
        return;
    }
    Tessarine::NetPacket_EnterJJC_HeroRival enter(d::c_PacketHeroRival);
    enter.heroBattleId = m_world.heroBattleId;
    enter.battleInstanceId = m_instance;
    enter.battleSceneId = m_world.sceneId;
    d::CopyRival(r, &enter);
    PushPacket(out, enter);
    if (m_purse) m_purse->OnArenaFightBegun(out);
}

// One gold a started minute of the cooldown left.
void DevArena::ResetCooldown(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    const uint32_t left = CooldownLeft(nowMs);
    // Rounds up to whole minutes: 60 seconds left cost 1, 61 cost 2, and no cooldown costs
    // nothing.
    const uint32_t price = left / 60 + (left % 60 != 0 ? 1 : 0);
    const char* refusal = nullptr;
    if (!m_world.resetCooldown)
        refusal = "vip级别过低,无法冷却时间";
    else if (m_purse && m_purse->Gold() < price)
        refusal = "元宝数量不足";
    if (refusal) {
        PushNote(out, std::string("cooldown reset: ") + refusal);
        if (m_purse) m_purse->Refuse(d::c_PacketResetCooldown, refusal, out);
        return;
    }
    if (left == 0) PushNote(out, "cooldown reset with no cooldown running: the record only");
    if (price != 0 && m_purse) m_purse->PayGold(price, out);
    // Both forms of the cooldown must go, the one still waiting for its end time and the one
    // already running; otherwise the record sent next would still show it.
    m_cooldownPending = false;
    m_cooldownEndMs = -1;
    SendRecord(nowMs, out);
}

// A bought challenge gives a used one back; it costs 2 gold a challenge
// bought before, and 2.
void DevArena::OnAddChallenge(std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (d::NoArena(m_world, d::c_PacketAddChallenge, out)) return;
    // The first purchase of the day costs 2, the second 4, the third 6.
    const uint32_t price = 2 * m_bought + 2;
    const char* refusal = nullptr;
    if (m_used == 0)
        refusal = "无须购买挑战次数";
    else if (m_bought >= m_world.buyLimit)
        refusal = "购买挑战次数达到上限";
    else if (m_purse && m_purse->Gold() < price)
        refusal = "元宝数量不足";
    if (refusal) {
        PushNote(out, std::string("challenge purchase: ") + refusal);
        if (m_purse) m_purse->Refuse(d::c_PacketAddChallenge, refusal, out);
        return;
    }
    if (m_purse) m_purse->PayGold(price, out);
    // Cannot wrap below zero, since m_used == 0 was refused above. Lowering the used count is what
    // grants the challenge; the daily limit itself stays fixed.
    --m_used;
    ++m_bought;
    // The record holds times and there is no clock here, so it is queued for Step.
    Queue(d::c_PacketRecord, 0, out);
}

void DevArena::OnHistoryAsk(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketHistory, out)) return;
    Tessarine::NetPacket_AthleticsHistory list(devarena_detail::c_PacketHistory);
    // The history is kept newest first, so the lines cut at the packet's limit are the oldest.
    for (size_t i = 0; i < m_history.size() && list.count < Tessarine::NetPacket_AthleticsHistory::c_MaxLines;
         ++i)
        list.lines[list.count++] = devarena_detail::XStr(m_history[i]);
    PushPacket(out, list);
}

void DevArena::OnTopListAsk(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketTopList, out)) return;
    Tessarine::NetPacket_AthleticsTopList top(devarena_detail::c_PacketTopList);
    // Always nine rows; places past the ladder stay empty.
    for (size_t i = 0; i < c_TopRows && i < m_places.size(); ++i) {
        Tessarine::NetPacket_AthleticsTopList::TopListUnit& row = top.units[i];
        row.value = static_cast<unsigned int>(i + 1);
        // The marker has to be handled before the ladder is indexed, as c_Hero is not a ladder
        // index. The hero's row is filled from the hero's own values instead.
        if (m_places[i] == c_Hero) {
            row.fashionOrNpcId = m_world.heroFashion;
            row.combatPower = m_combat;
            row.roleName = devarena_detail::XStr(m_heroName);
            row.profession = static_cast<unsigned char>(m_profession);
            continue;
        }
        const WorldArenaRival& r = m_world.ladder[static_cast<size_t>(m_places[i])];
        row.fashionOrNpcId = r.npcId != 0 ? r.npcId : r.fashion;
        row.combatPower = r.power;
        row.roleName = devarena_detail::XStr(r.name);
        row.profession = static_cast<unsigned char>(r.profession);
    }
    PushPacket(out, top);
}

void DevArena::OnTakeAward(int index, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (d::NoArena(m_world, d::c_PacketAward, out)) return;
    // The index comes from the client and is checked for both ends before use. A null award means
    // there is no such entry and leads to the first refusal below.
    const WorldRankAward* award = index >= 0 && static_cast<size_t>(index) < m_world.awards.size()
                                      ? &m_world.awards[static_cast<size_t>(index)]
                                      : nullptr;
    const uint32_t bit = award ? 1u << static_cast<unsigned>(index) : 0;
    const char* refusal = nullptr;
    if (!award)
        refusal = "奖励不存在";
    else if (m_bestRank == 0 || m_bestRank > award->rank)
        refusal = "排名未达到";
    else if (m_awardMask & bit)
        refusal = "已经领取过该奖励了";
    else if (award->itemId != 0 && m_purse && !m_purse->BagHasRoom())
        refusal = "你的背包空间不足";
    if (refusal) {
        PushNote(out, "rank award " + std::to_string(index) + ": " + refusal);
        if (m_purse) m_purse->Refuse(d::c_PacketAward, refusal, out);
        return;
    }
    m_awardMask |= bit;
    if (m_purse) {
        if (award->copper != 0) m_purse->GainCopper(award->copper, out);
        if (award->itemId != 0) m_purse->GiveToBag(award->itemId, 1, out);
    }
    Tessarine::NetPacket_IntInt taken(d::c_PacketAward);
    taken.n1 = index;
    // The client gets the whole mask, not just the new bit: taking index 2 after index 0 sends 5.
    taken.n2 = static_cast<int>(m_awardMask);
    PushPacket(out, taken);
}

void DevArena::OnLeadersAsk(std::vector<DevOutput>* out) {
    if (devarena_detail::NoArena(m_world, devarena_detail::c_PacketLeaders, out)) return;
    Tessarine::NetPacket_3String leaders(devarena_detail::c_PacketLeaders);
    leaders.str1 = devarena_detail::XStr(NameAt(1));
    leaders.str2 = devarena_detail::XStr(NameAt(2));
    leaders.str3 = devarena_detail::XStr(NameAt(3));
    PushPacket(out, leaders);
}

// The world's rows and the hero's by its own value, best first; the hero
// comes after the rows of an equal value.
std::vector<DevArena::RankingRow> DevArena::Ranking(int kind, uint32_t* mine) const {
    std::vector<RankingRow> rows;
    // The kind indexes the rankings directly, so callers must have checked that it is 0, 1 or 2.
    for (const WorldRankingRow& r : m_world.rankings[kind])
        rows.push_back({r.name, r.value, r.profession, r.fashion});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RankingRow& a, const RankingRow& b) { return a.value > b.value; });
    // The hero's own value has to be of the same sort as the rows: combat for kind 0, level for
    // kind 1, total gold for kind 2.
    const uint32_t own = kind == 0 ? m_combat : kind == 1 ? m_level : m_totalGold;
    size_t at = 0;
    while (at < rows.size() && rows[at].value >= own) ++at;
    // With rows of 90, 70, 70 and 40 and an own value of 70, the hero is inserted at index 3 and
    // *mine becomes 4.
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at),
                RankingRow{m_heroName, own, m_profession, m_world.heroFashion});
    *mine = static_cast<uint32_t>(at + 1);
    return rows;
}

void DevArena::OnRanking(int kind, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (d::NoArena(m_world, d::c_PacketRanking, out)) return;
    if (kind < 0 || kind > 2) {
        PushNote(out, "ranking of kind " + std::to_string(kind) + ": no such ranking");
        if (m_purse) m_purse->Refuse(d::c_PacketRanking, "排行榜不存在", out);
        return;
    }
    uint32_t mine = 0;
    const std::vector<RankingRow> rows = Ranking(kind, &mine);
    Tessarine::NetPacket_SoltTopList list(d::c_PacketRanking);
    list.rankingKind = static_cast<unsigned int>(kind);
    // front() needs no check, as Ranking inserts the hero even when the world has no rows.
    list.firstProfession = rows.front().profession;
    list.firstFashion = rows.front().fashion;
    // The rank is counted over the whole ranking, so it can lie past the rows that are sent.
    list.myRank = mine;
    for (size_t i = 0; i < rows.size() && i < c_RankingRows; ++i) {
        Tessarine::NetPacket_SoltTopList::Entry e;
        e.playerName = d::XStr(rows[i].name);
        e.value = rows[i].value;
        list.entries.push_back(e);
    }
    PushPacket(out, list);
}

// The client reads and drops it; the rows are the ranking of that kind.
void DevArena::OnGeneralTopList(int kind, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (d::NoArena(m_world, d::c_PacketGeneralTopList, out)) return;
    if (kind < 0 || kind > 2) {
        PushNote(out, "top list of kind " + std::to_string(kind) + ": no such list, ignored");
        return;
    }
    uint32_t mine = 0;
    const std::vector<RankingRow> rows = Ranking(kind, &mine);
    Tessarine::NetPacket_TopList list(d::c_PacketGeneralTopList);
    list.listKind = kind;
    for (size_t i = 0; i < rows.size() && i < c_RankingRows; ++i) {
        Tessarine::NetPacket_TopList::UnitInfo row;
        row.value1 = static_cast<int>(i + 1);
        row.value2 = static_cast<int>(rows[i].value);
        row.roleName = d::XStr(rows[i].name);
        row.value3 = rows[i].profession;
        list.rows.push_back(row);
    }
    PushPacket(out, list);
}

void DevArena::OnPetRanking(std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (d::NoArena(m_world, d::c_PacketPetRanking, out)) return;
    Tessarine::NetPacket_PetSoltTopList list(d::c_PacketPetRanking);
    list.petRank = m_petRank;
    // A world without pets leaves the leader fields at the packet's defaults; the reply is still
    // sent.
    if (!m_world.pets.empty()) {
        list.leaderProfession = m_world.pets.front().profession;
        list.leaderFashionKind = m_world.pets.front().fashion;
    }
    for (size_t i = 0; i < m_world.pets.size() && i < c_RankingRows; ++i) {
        Tessarine::NetPacket_PetSoltTopList::Entry e;
        e.ownerName = d::XStr(m_world.pets[i].owner);
        e.petName = d::XStr(m_world.pets[i].pet);
        e.quality = m_world.pets[i].quality;
        e.value = m_world.pets[i].value;
        list.entries.push_back(e);
    }
    PushPacket(out, list);
}

// ---- the duel ----

void DevArena::BeginFight(Fight fight) {
    m_fight = fight;
    m_phase = kLoading;
    m_won = false;
    // A new number for the new fight lets OnAttack tell late hit reports of the previous one
    // apart.
    ++m_instance;
    m_rivalHits = 0;
    m_heroHits = 0;
    m_xpOn = false;
    m_deadlineMs = kNoTimer;
    m_startMs = -1;
}

// Starts a duel at once, with no clock needed. It does not ask for an arena in the world and
// spends no challenge.
void DevArena::OnDuelTalk(std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    if (InFight()) {
        PushNote(out, "duel asked for during a fight: ignored");
        return;
    }
    const WorldDuel& duel = m_world.duel;
    BeginFight(kDuelFight);
    m_nextWalkMs = -1;
    m_walkAt = 0;
    Tessarine::NetPacket_EnterPK_HeroRival enter(d::c_PacketDuel);
    enter.heroBattleId = m_world.heroBattleId;
    enter.heroX = duel.heroX;
    enter.heroY = duel.heroY;
    enter.battleInstanceId = m_instance;
    enter.battleSceneId = duel.sceneId;
    enter.rivalBattleId = duel.rivalBattleId;
    enter.rivalX = duel.rivalX;
    enter.rivalY = duel.rivalY;
    d::CopyRival(duel.rival, &enter);
    PushPacket(out, enter);
}

// The client's own view of where its hero stands; nothing to correct.
void DevArena::OnDuelPosition(int x, int y, std::vector<DevOutput>* out) {
    if (m_fight != kDuelFight || m_phase == kIdle) {
        PushNote(out, "duel position (394) outside a duel: ignored");
        return;
    }
    PushNote(out, "the hero stands at (" + std::to_string(x) + ", " + std::to_string(y) + ") in the duel");
}

// ---- the fight ----

uint32_t DevArena::RivalId() const {
    // The duel's rival has its own battle id from the world, while the arena's rival uses a fixed
    // one. Hit reports and the death packet both have to go by this id.
    return m_fight == kDuelFight ? m_world.duel.rivalBattleId : c_RivalBattleId;
}

void DevArena::OnReady(std::vector<DevOutput>* out) {
    if (m_phase != kLoading) {
        PushNote(out, "fight start (295) while no fight is loading: ignored");
        return;
    }
    m_phase = kFighting;
    // There is no clock here, so the marker asks Step to set the start and the deadline.
    // NextStepIn returns 0 while it stands.
    m_deadlineMs = kStartPending;
    PushInt(out, devarena_detail::c_PacketPhase, devarena_detail::c_PhaseRun);
}

void DevArena::OnAttack(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_SkillAttack attack(0);
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    // The frame is read before the phase is tested; an unreadable report, or one outside a running
    // fight, is dropped without a note.
    if (!attack.ReadStream(in) || m_phase != kFighting) return;
    if (attack.battleInstanceId != m_instance) {
        PushNote(out, "hits of battle " + std::to_string(attack.battleInstanceId) + " in fight " +
                          std::to_string(m_instance) + ": ignored");
        return;
    }
    // The target count comes from the client, so it is cut to the size of the target array before
    // the loop.
    const unsigned n = std::min(attack.targetCount, Tessarine::NetPacket_SkillAttack::c_MaxTargets);
    const uint32_t hero = m_world.heroBattleId;
    const uint32_t rival = RivalId();
    // One hit a report, however often a target stands in it.
    bool onRival = false, onHero = false;
    for (unsigned i = 0; i < n; ++i) {
        onRival = onRival || attack.targets[i].battleId == rival;
        onHero = onHero || attack.targets[i].battleId == hero;
    }
    // Hits are counted, damage is not looked at: with 3 hits needed, the third report ends the
    // fight. Hits on the hero count in the arena only, so a duel is lost by giving up, leaving or
    // running out of time.
    if (attack.casterBattleId == hero && onRival) {
        const uint32_t needed = m_fight == kDuelFight ? m_world.duel.hits : m_world.rivalHits;
        if (++m_rivalHits >= needed) End(true, true, out);
    } else if (m_fight == kArenaFight && attack.casterBattleId == rival && onHero) {
        if (++m_heroHits >= m_world.heroHits) End(false, true, out);
    }
}

void DevArena::OnXPSkill(std::vector<DevOutput>* out) {
    if (m_phase != kFighting || m_xpOn) {
        PushNote(out,
                 m_xpOn ? "XP skill asked for while it runs: ignored" : "XP skill outside a fight: ignored");
        return;
    }
    // Only the attacks of this run are counted, so the counter starts again with the skill.
    m_xpOn = true;
    m_xpAttacks = 0;
    PushInt(out, devarena_detail::c_PacketXP, 1);
}

// An XP attack strikes the rival once.
void DevArena::OnXPAttack(std::vector<DevOutput>* out) {
    if (m_phase != kFighting || !m_xpOn) {
        PushNote(out, "XP attack (277) with no XP skill running: ignored");
        return;
    }
    // The attack that uses up the skill still strikes: the skill is switched off first, then the
    // hit is counted, so the client gets the switch-off before a possible result.
    if (++m_xpAttacks >= m_battle.xpAttacks) {
        m_xpOn = false;
        PushInt(out, devarena_detail::c_PacketXP, 0);
    }
    const uint32_t needed = m_fight == kDuelFight ? m_world.duel.hits : m_world.rivalHits;
    if (++m_rivalHits >= needed) End(true, true, out);
}

void DevArena::OnSurrender(std::vector<DevOutput>* out) {
    if (m_phase != kLoading && m_phase != kFighting) {
        PushNote(out, "surrender (271) with no fight running: ignored");
        return;
    }
    PushNote(out, "the hero gives up the fight");
    // Nobody has fallen, so End sends the result without a death packet.
    End(false, false, out);
}

// Leaving a fight that still loads or runs counts as a loss, with the arena's cooldown and history
// line. End must run before Drop, because it reads m_fight to tell an arena fight from a duel. The
// position from the request is sent back unchanged.
void DevArena::OnLeave(int32_t x, int32_t y, std::vector<DevOutput>* out) {
    if (m_phase == kLoading || m_phase == kFighting) {
        PushNote(out, "leave (262) before the fight is over: given up");
        End(false, false, out);
    }
    Drop();
    Tessarine::NetPacket_LeaveBattleScene leave(devarena_detail::c_PacketLeave);
    leave.x = x;
    leave.y = y;
    PushPacket(out, leave);
}

// Ends the fight state without a result or a packet. Ladder, counters and cooldown are not
// touched, and m_instance stays so that its numbers are not used again.
void DevArena::Drop() {
    m_fight = kNoFight;
    m_phase = kIdle;
    m_deadlineMs = kNoTimer;
    m_nextWalkMs = -1;
    m_xpOn = false;
}

// The fallen one dies (278) when hits decided it; the result (288); in the
// arena the ladder, the history and the record follow.
void DevArena::End(bool win, bool fell, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    m_phase = kOver;
    m_won = win;
    m_deadlineMs = kNoTimer;
    m_nextWalkMs = -1;
    m_xpOn = false;
    if (fell) {
        Tessarine::NetPacket_RoleDead dead(d::c_PacketDead);
        dead.battleId = win ? RivalId() : m_world.heroBattleId;
        PushPacket(out, dead);
    }
    Tessarine::NetPacket_JJCBattleCompleteResult result(d::c_PacketResult);
    result.win = win ? 1 : 0;
    // There is no clock here, so the time of the last Step stands in for now. The duration is 0
    // when the fight never started or no Step came after its start.
    const int64_t ms = m_startMs >= 0 && m_lastNowMs > m_startMs ? m_lastNowMs - m_startMs : 0;
    result.duration = static_cast<unsigned int>(std::min<int64_t>(ms / 1000, 0x7FFFFFFF));
    result.customCoin = m_world.coin;
    PushPacket(out, result);
    if (m_fight != kArenaFight) {
        PushNote(out, win ? "the duel is won" : "the duel is lost");
        return;
    }
    const std::string& name = m_world.ladder[static_cast<size_t>(m_opponent)].name;
    const size_t hero = HeroPlace();
    // Starts as the hero's own place, so an opponent that is not found counts as not above the
    // hero and nothing is swapped.
    size_t theirs = hero;
    for (size_t i = 0; i < m_places.size(); ++i)
        if (m_places[i] == m_opponent) theirs = i;
    std::string line;
    // Only a win over someone above changes the ladder, and the two trade places: a hero at rank 6
    // who beats rank 3 becomes 3 and the rival 6. Those between keep their ranks.
    if (win && theirs < hero) {
        std::swap(m_places[hero], m_places[theirs]);
        m_bestRank = m_bestRank == 0 ? Rank() : std::min(m_bestRank, Rank());
        line = "你挑战了" + name + "，胜利，排名升至第" + std::to_string(Rank()) + "名";
    } else {
        line = "你挑战了" + name + (win ? "，胜利，排名不变" : "，失败，排名不变");
    }
    m_history.insert(m_history.begin(), line);
    // One line was added, so dropping one, the oldest, is enough to hold the limit.
    if (m_history.size() > DevWorldLimits::c_MaxHistory) m_history.pop_back();
    // Only marked here, as the end time needs the clock; the next Step sets it.
    if (!win && m_world.cooldownSecs != 0) m_cooldownPending = true;
    // The opponents move with the ladder.
    m_shown.clear();
    PushNote(out, line);
    Queue(d::c_PacketRecord, 0, out);
}

// Milliseconds until Step has something to do: 0 for at once, -1 for nothing due. With a deadline
// at 90000, a walk at 5000 and the time at 4000 it returns 1000; an overdue timer gives 0, not a
// negative wait.
int64_t DevArena::NextStepIn(int64_t nowMs) const {
    if (!m_pending.empty() || m_cooldownPending || m_deadlineMs == kStartPending) return 0;
    const int64_t due = devarena_detail::Earliest(m_deadlineMs, m_nextWalkMs);
    if (due < 0) return -1;
    return due > nowMs ? due - nowMs : 0;
}

void DevArena::Step(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace d = devarena_detail;
    // Kept for End, which takes the fight's duration from it.
    m_lastNowMs = nowMs;
    if (m_cooldownPending) {
        m_cooldownPending = false;
        m_cooldownEndMs = nowMs + static_cast<int64_t>(m_world.cooldownSecs) * 1000;
    }
    // The fight's time starts here, not when the client reported ready, so the wait for this Step
    // is not charged to the hero. The rival's first walk comes one period later, and only if the
    // duel has a path.
    if (m_deadlineMs == kStartPending) {
        const uint32_t secs = m_fight == kDuelFight ? m_world.duel.seconds : m_world.seconds;
        m_startMs = nowMs;
        m_deadlineMs = nowMs + static_cast<int64_t>(secs) * 1000;
        if (m_fight == kDuelFight && !m_world.duel.walk.empty()) m_nextWalkMs = nowMs + m_world.duel.periodMs;
    }
    while (!m_pending.empty()) {
        // Copied before it is removed, since a reference to the front would not outlive pop_front.
        // Requests run in the order they came, so a cooldown reset queued before a challenge
        // already counts for it.
        const Pending p = m_pending.front();
        m_pending.pop_front();
        if (p.id == d::c_PacketRecord)
            SendRecord(nowMs, out);
        else if (p.id == d::c_PacketChallenge)
            Challenge(p.value, nowMs, out);
        else
            ResetCooldown(nowMs, out);
    }
    if (m_phase != kFighting) return;
    if (m_nextWalkMs >= 0 && nowMs >= m_nextWalkMs) {
        const std::pair<int32_t, int32_t>& to = m_world.duel.walk[m_walkAt];
        // The path repeats: with three points the index runs 0, 1, 2, 0.
        m_walkAt = (m_walkAt + 1) % m_world.duel.walk.size();
        // Counted from now and not from the missed time, so a late Step sends one walk instead of
        // several at once.
        m_nextWalkMs = nowMs + m_world.duel.periodMs;
        Tessarine::NetPacket_IntIntInt walk(d::c_PacketRivalWalk);
        walk.n1 = to.first;
        walk.n2 = to.second;
        walk.n3 = static_cast<int>(m_world.duel.rivalBattleId);
        PushPacket(out, walk);
    }
    // Comes last, so a walk due in the same Step still goes out before the result. Running out of
    // time is a loss without a death packet, in the arena and in the duel.
    if (m_deadlineMs >= 0 && nowMs >= m_deadlineMs) {
        PushNote(out, "the fight's time is up");
        End(false, false, out);
    }
}

}  // namespace devserver

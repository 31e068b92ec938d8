// The session's timed rewards: the fixed-time stamina, the online award, the
// monthly card, and the thief event's transfer into its town.
//
// The rules the devserver plays (the real server's are its own):
// - the fixed-time period is the one timed.xml names, open all day; each
//   period's stamina is given once (the day never turns here);
// - the online award's countdown runs on the session clock from the hero's
//   first sign-in on this server; a taken award gives every goods of its
//   drop list, which the client's award popup lists as all it holds, and
//   nothing more, and starts the next row's countdown; when a countdown ends
//   after the hero entered a town, 371 says so;
// - the monthly card's gold is given once (the days do not count down);
// - the thief transfer goes through the world map entry timed.xml names.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessiontimed_detail {

const unsigned short c_StaminaClaim = 322;
const unsigned short c_FixTimeState = 323;
const unsigned short c_FixTimeFlags = 324;
const unsigned short c_CardGold = 335;
const unsigned short c_CardState = 336;
const unsigned short c_ThiefTransfer = 366;
const unsigned short c_WorldTransfer = 120;
const unsigned short c_NextAward = 369;
const unsigned short c_AwardState = 370;
const unsigned short c_AwardDue = 371;
const uint32_t c_Gold = 1;
const int64_t c_SecondMs = 1000;

void PushIntInt(std::vector<DevOutput>* out, unsigned short id, int n1, int n2) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt p(id);
    p.n1 = n1;
    p.n2 = n2;
    d::PushFrame(out, d::SessionFrameOf(p));
}


bool HasFrame(const std::vector<DevOutput>& out) {
    return std::any_of(out.begin(), out.end(), [](const DevOutput& o) { return !o.frame.empty(); });
}

}  // namespace devsessiontimed_detail

void DevSession::SetTimedLedger(TimedLedger* ledger) {
    m_timedLedger = ledger ? ledger : &m_ownTimed;
    m_timed = nullptr;
    if (m_hero) StartTimed();
}

void DevSession::SetTimedTables(const TimedTables& tables) {
    m_timedTables = tables;
    m_timedTablesRead = true;
}

void DevSession::StartTimed() {
    if (!m_timedTablesRead) {
        m_timedTablesRead = true;
        std::string error;
        if (!LoadTimedTables(m_world, &m_timedTables, &error)) m_timedTables = TimedTables();
    }
    m_townEntered = false;
    m_entryTold = true;
    m_cardSent = false;
    m_awardNoticed = false;
    TimedLedger& ledger = *m_timedLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        const int64_t now = NowMs();
        TimedState state;
        // A new hero has bought no card.
        const uint32_t cardDays = Start().newHeroStart ? 0 : m_timedTables.cardDays;
        state.cardDays = cardDays;
        const WorldSubject* fix = Start().FindSubject("FixTime");
        const WorldSubject* award = Start().FindSubject("OnlineAward");
        const WorldSubject* card = Start().FindSubject("MonthlyCard");
        // A page that does not read starts its part afresh.
        if (!state.ReadFixTimePage(fix ? fix->xml : std::string())) state.fixTimeFlags = 0;
        if (!award || !state.ReadOnlineAwardPage(award->xml, now)) {
            state.ReadOnlineAwardPage(std::string(), now);
            const std::vector<OnlineAwardRow>& rows = m_timedTables.onlineAwards;
            if (!rows.empty()) state.awardDueMs = now + int64_t(rows[0].seconds) * devsessiontimed_detail::c_SecondMs;
        }
        if (m_timedTables.onlineAwardDue) state.awardDueMs = now;
        if (!state.ReadMonthlyCardPage(card ? card->xml : std::string())) {
            state.cardDays = cardDays;
            state.cardCollected = false;
        }
        if (ledger.heroes.size() >= TimedLedger::c_MaxHeroes) {
            // A full ledger keeps the hero on this connection only.
            found = m_ownTimed.heroes.emplace(m_heroName, state).first;
        } else {
            found = ledger.heroes.emplace(m_heroName, state).first;
        }
    }
    m_timed = &found->second;
}

bool DevSession::TimedPage(const std::string& name, std::string* xml) const {
    if (!m_timed) return false;
    if (name == "FixTime") {
        *xml = m_timed->FixTimePageXml(m_timedTables.fixTimeOpen);
    } else if (name == "OnlineAward") {
        *xml = m_timed->OnlineAwardPageXml(NowMs());
    } else if (name == "MonthlyCard") {
        *xml = m_timed->MonthlyCardPageXml();
    } else {
        return false;
    }
    return true;
}

// The client's rob-soul state request (209) comes at each entry of its main
// scene. The request itself stays unanswered; the next step tells the
// fixed-time period's state (323), and after the sign-in the monthly card's
// (336), once the scene and the subjects stand.
void DevSession::OnTownEntered(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Null ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !NeedsHero("a town entry (209)", out) || !m_timed)
        return;
    m_townEntered = true;
    m_entryTold = false;
}

// Checked: the request's value, the period open, its stamina not taken.
void DevSession::OnFixTimeStamina(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontimed_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a fixed-time stamina claim (322)", out) || !m_timed)
        return;
    const int32_t bit = TimedState::PeriodBit(m_timedTables.fixTimePeriod);
    const char* refusal = ask.n1 != 0                                      ? "not a claim"
                          : m_timedTables.fixTimeOpen != 1 || bit == 0    ? "no period is open"
                          : (m_timed->fixTimeFlags & bit) != 0             ? "the period's stamina was taken"
                                                                           : nullptr;
    if (refusal) {
        PushNote(out, "fixed-time stamina: " + std::string(refusal) + ", ignored");
        return;
    }
    m_timed->fixTimeFlags |= bit;
    m_stamina = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_stamina) + m_timedTables.fixTimeStamina, c_MaxValue));
    SendValue(c_StaminaKind, m_stamina, out);
    Tessarine::NetPacket_Int flags(t::c_FixTimeFlags);
    flags.n1 = m_timed->fixTimeFlags;
    d::PushFrame(out, d::SessionFrameOf(flags));
    PushNote(out, "fixed-time stamina of period " + std::to_string(m_timedTables.fixTimePeriod) + " given");
}

// Checked: card days left, not collected today; answered with the state.
void DevSession::OnMonthlyCardGold(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontimed_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the monthly card's gold (335)", out) || !m_timed) return;
    const char* refusal = m_timed->cardDays <= 0    ? "no card days left"
                          : m_timed->cardCollected ? "already collected today"
                                                   : nullptr;
    if (refusal) {
        PushNote(out, "monthly card gold: " + std::string(refusal) + ", ignored");
        return;
    }
    m_timed->cardCollected = true;
    if (m_timedTables.cardDailyGold != 0) {
        m_gold = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_gold) + m_timedTables.cardDailyGold, c_MaxValue));
        SendValue(static_cast<int>(t::c_Gold), m_gold, out);
    }
    t::PushIntInt(out, t::c_CardGold, m_timed->cardDays, 1);
    PushNote(out, "monthly card gold " + std::to_string(m_timedTables.cardDailyGold) + " given");
}

// The world map's transfer (120) to the entry timed.xml names does the move;
// 366 {1, 0} goes first, so that the client closes its screens before the
// map entry, or {0, 0} when the transfer was refused.
void DevSession::OnThiefTransfer(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontimed_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the thief transfer (366)", out) || !m_timed) return;
    if (ask.n1 != 0 || ask.n2 != 0) {
        PushNote(out, "thief transfer {" + std::to_string(ask.n1) + ", " + std::to_string(ask.n2) +
                          "}: not a transfer, ignored");
        return;
    }
    if (m_timedTables.thiefMapEntry == 0) {
        PushNote(out, "thief transfer: no map entry in timed.xml, ignored");
        t::PushIntInt(out, t::c_ThiefTransfer, 0, 0);
        return;
    }
    Tessarine::NetPacket_IntString transfer(t::c_WorldTransfer);
    transfer.n1 = static_cast<int>(m_timedTables.thiefMapEntry);
    const DevFrame request = d::SessionFrameOf(transfer);
    std::vector<DevOutput> moved;
    OnTransfer(reinterpret_cast<const uint8_t*>(request.data()), request.size(), &moved);
    const bool went = t::HasFrame(moved);
    t::PushIntInt(out, t::c_ThiefTransfer, went ? 1 : 0, 0);
    out->insert(out->end(), moved.begin(), moved.end());
}

void DevSession::SendOnlineAwardState(std::vector<DevOutput>* out) {
    devsessiontimed_detail::PushIntInt(out, devsessiontimed_detail::c_AwardState,
                                       static_cast<int>(m_timed->AwardCountdown(NowMs())),
                                       static_cast<int>(m_timed->awardIndex));
}

void DevSession::OnOnlineAwardState(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Null ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !NeedsHero("the online award's state (370)", out) ||
        !m_timed)
        return;
    SendOnlineAwardState(out);
}

// Checked: an award left, its countdown over, the bag's room; refusals
// answer the state again.
void DevSession::OnOnlineAward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace t = devsessiontimed_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an online award (369)", out) || !m_timed) return;
    TimedState& s = *m_timed;
    const std::vector<OnlineAwardRow>& rows = m_timedTables.onlineAwards;
    const int64_t now = NowMs();
    const std::string name = "online award " + std::to_string(s.awardIndex);
    const OnlineAwardRow* row = s.awardIndex < rows.size() ? &rows[s.awardIndex] : nullptr;
    const char* refusal = !row                        ? "no award left"
                          : s.AwardCountdown(now) > 0 ? "its countdown is not over"
                          : !BagTakesAll(row->items)  ? "the bag is full"
                                                      : nullptr;
    if (refusal) {
        PushNote(out, name + ": " + refusal + ", ignored");
        SendOnlineAwardState(out);
        return;
    }
    if (!row->items.empty()) GiveShown(row->items, out);
    ++s.awardIndex;
    m_awardNoticed = false;
    s.awardDueMs = s.awardIndex < rows.size() ? now + int64_t(rows[s.awardIndex].seconds) * t::c_SecondMs : now;
    Tessarine::NetPacket_IntIntInt64 reply(t::c_NextAward);
    reply.n1 = s.AwardCountdown(now);
    reply.n2 = s.awardIndex;
    reply.n3 = s.OnlineTime(now);
    d::PushFrame(out, d::SessionFrameOf(reply));
    PushNote(out, name + " given");
}

int64_t DevSession::TimedStepIn(int64_t nowMs) const {
    if (!m_timed || !m_townEntered) return -1;
    if (!m_entryTold) return 0;
    if (m_awardNoticed || m_timed->awardIndex >= m_timedTables.onlineAwards.size()) return -1;
    return m_timed->awardDueMs > nowMs ? m_timed->awardDueMs - nowMs : 0;
}

void DevSession::StepTimed(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace t = devsessiontimed_detail;
    if (TimedStepIn(nowMs) != 0) return;
    if (!m_entryTold) {
        m_entryTold = true;
        t::PushIntInt(out, t::c_FixTimeState, m_timedTables.fixTimeOpen, m_timedTables.fixTimePeriod);
        if (!m_cardSent) {
            m_cardSent = true;
            t::PushIntInt(out, t::c_CardState, m_timed->cardDays, m_timed->cardCollected ? 1 : 0);
        }
        if (TimedStepIn(nowMs) != 0) return;
    }
    m_awardNoticed = true;
    Tessarine::NetPacket_Int due(t::c_AwardDue);
    due.n1 = 0;
    devsession_detail::PushFrame(out, devsession_detail::SessionFrameOf(due));
}

}  // namespace devserver

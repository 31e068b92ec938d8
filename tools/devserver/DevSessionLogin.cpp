// The session's login rewards: the daily sign-in (239, 320), the seven-day
// login gifts (384), the cumulative login gifts (238, single values 38 and
// 64-bit 1) and the redeem codes (213).
//
// The rules the devserver plays (the real server's are its own):
// - the day never turns: the sign-in screen opens (239) at the first town
//   entry the server sees of a hero, and each town entry tells the login
//   values again;
// - a day card pays its experience, copper or vitality, counts today's
//   sign-in once (AccumulateDay + 1), and answers with the page as it now
//   stands, then 320 with the sign-ins left (the open screen draws itself
//   again on the count, so the page comes first);
// - a series prize is asked for by its days: the first "LandReward" row with
//   those days uses bit 0, the second bit 1; paid, it is answered with the
//   page and the count as a card is;
// - the seven-day gift can be taken on its own day only, one of the day's item;
// - a cumulative gift once its login days are reached;
// - a redeem code once per hero.
// Refusals of what the client checks itself answer the result packet (9)
// with the client's own texts; a day card refused tells the sign-ins left.
#include <algorithm>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/ProgressPackets.h"

namespace devserver {

namespace devsessionlogin_detail {

const unsigned short c_RedeemCode = 213;
const unsigned short c_TotalLoginGift = 238;
const unsigned short c_LandReward = 239;
const unsigned short c_RewardNum = 320;
const unsigned short c_SevenDay = 384;
const unsigned short c_SingleValue64 = 114;
const unsigned short c_Result = 9;
const int c_LoginDaysValue = 38;
const int c_TotalLoginTakenValue = 1;
// GainCrop's kinds.
const uint32_t c_YieldCopper = 0;
const uint32_t c_YieldExp = 1;
const uint32_t c_YieldVitality = 2;
const uint32_t c_SeriesBits = 2;
const uint32_t c_GiftBits = 64;

// The client's own texts, and the devserver's for what the client never asks.
const char* const c_TextSeriesTaken = "你已经领取此物品";
const char* const c_TextSevenTaken = "你已经领取过奖励";
const char* const c_TextSevenPast = "此奖励已经过期";
const char* const c_TextSevenLater = "此奖励还不到时候领取";
const char* const c_TextSevenBagFull = "背包空间不足";
const char* const c_TextGiftTaken = "你已经领过这个奖励了";
const char* const c_TextGiftBad = "错误的奖品数据";
const char* const c_TextGiftBagFull = "你的背包空间不足";
const char* const c_TextGiftDays = "累计登录天数不足";
const char* const c_TextNoPrize = "没有这个奖励";
const char* const c_TextDaysShort = "累计签到天数不足";
const char* const c_TextCodeUnknown = "兑换码无效";
const char* const c_TextCodeUsed = "该兑换码已经使用过了";
const char* const c_TextCodeDone = "兑换成功";

void PushInt(std::vector<DevOutput>* out, unsigned short id, int n1) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Int p(id);
    p.n1 = n1;
    d::PushFrame(out, d::SessionFrameOf(p));
}

void PushSevenDay(std::vector<DevOutput>* out, uint32_t kind, uint32_t value) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_LoginSevenDay p(c_SevenDay);
    p.kind = kind;
    p.value = value;
    d::PushFrame(out, d::SessionFrameOf(p));
}

void PushTotalLoginTaken(std::vector<DevOutput>* out, uint64_t mask) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt64 p(c_SingleValue64);
    p.n1 = c_TotalLoginTakenValue;
    p.n2 = static_cast<long long>(mask);
    d::PushFrame(out, d::SessionFrameOf(p));
}

}  // namespace devsessionlogin_detail

void DevSession::SetLoginRewardLedger(LoginRewardLedger* ledger) {
    m_loginLedger = ledger ? ledger : &m_ownLogin;
    m_login = nullptr;
    if (m_hero) StartLoginRewards();
}

void DevSession::SetLoginRewardTables(const LoginRewardTables& tables) {
    m_loginTables = tables;
    m_loginTablesRead = true;
}

void DevSession::StartLoginRewards() {
    if (!m_loginTablesRead) {
        m_loginTablesRead = true;
        std::string error;
        if (!LoadLoginRewardTables(m_world, &m_loginTables, &error)) m_loginTables = LoginRewardTables();
    }
    m_loginEntryPending = false;
    LoginRewardLedger& ledger = *m_loginLedger;
    auto found = ledger.heroes.find(m_heroName);
    if (found == ledger.heroes.end()) {
        LoginRewardState state;
        // A new hero logs in for its first day and has taken nothing.
        state.loginDays = Start().newHeroStart ? 1 : m_loginTables.loginDays;
        state.totalLoginTaken = Start().newHeroStart ? 0 : m_loginTables.totalLoginTaken;
        state.signInOpened = !m_loginTables.signInOnEntry;
        const WorldSubject* reward = Start().FindSubject("RewardSubject");
        const WorldSubject* seven = Start().FindSubject("LoginSevenSubject");
        // A page that does not read starts its part afresh.
        if (reward && !state.ReadRewardPage(reward->xml)) {
            const LoginRewardState fresh;
            state.rewardNum = fresh.rewardNum;
            state.dayRewards.clear();
        }
        if (seven && !state.ReadSevenDayPage(seven->xml)) {
            state.sevenDay = 0;
            state.sevenFlags = 0;
        }
        if (ledger.heroes.size() >= LoginRewardLedger::c_MaxHeroes) {
            // A full ledger keeps the hero on this connection only.
            found = m_ownLogin.heroes.emplace(m_heroName, state).first;
        } else {
            found = ledger.heroes.emplace(m_heroName, state).first;
        }
    }
    m_login = &found->second;
}

bool DevSession::LoginRewardPage(const std::string& name, std::string* xml) const {
    if (!m_login) return false;
    if (name == "RewardSubject") {
        *xml = m_login->RewardPageXml();
    } else if (name == "LoginSevenSubject") {
        *xml = m_login->SevenDayPageXml();
    } else {
        return false;
    }
    return true;
}

void DevSession::PushRewardPage(std::vector<DevOutput>* out) {
    WorldSubject page;
    page.name = "RewardSubject";
    page.ack = false;
    LoginRewardPage(page.name, &page.xml);
    // Sequence A -1: the client loads the page and asks for nothing more.
    int number = 0;
    for (size_t i = 0; i < Start().subjects.size() && i < 0x7FFF; ++i)
        if (Start().subjects[i].name == page.name) number = static_cast<int>(i);
    devsession_detail::PushFrame(out, SubjectPageFrame(page, -1, number));
}

// The entry's request stays unanswered: the next step tells, once the
// client's main scene stands.
void DevSession::OnLoginTownEntered(const uint8_t* frame, size_t length) {
    Tessarine::NetPacket_Null ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !m_hero || !m_login || !m_loginTables.present) return;
    m_loginEntryPending = true;
}

int64_t DevSession::LoginStepIn(int64_t) const {
    return m_loginEntryPending && m_login ? 0 : -1;
}

void DevSession::StepLogin(int64_t nowMs, std::vector<DevOutput>* out) {
    namespace g = devsessionlogin_detail;
    if (LoginStepIn(nowMs) != 0) return;
    m_loginEntryPending = false;
    LoginRewardState& s = *m_login;
    // Announced: the client's login-gift screens refresh on it.
    SendNotedValue(g::c_LoginDaysValue, s.loginDays, out);
    g::PushTotalLoginTaken(out, s.totalLoginTaken);
    g::PushSevenDay(out, Tessarine::NetPacket_LoginSevenDay::c_CurrentDay, s.sevenDay);
    g::PushSevenDay(out, Tessarine::NetPacket_LoginSevenDay::c_CollectedFlags, s.sevenFlags);
    if (!s.signInOpened) {
        s.signInOpened = true;
        g::PushInt(out, g::c_LandReward, 0);
    }
}

void DevSession::OnLandReward(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessionlogin_detail;
    Tessarine::NetPacket_LandRewardServer ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a sign-in reward (239)", out) || !m_login) return;
    LoginRewardState& s = *m_login;
    const std::string name = "sign-in {" + std::to_string(ask.index) + ", " + std::to_string(ask.kind) + "}";
    if (ask.kind == Tessarine::NetPacket_LandRewardServer::c_AwardFlag) {
        // Only a report: the client keeps the flag itself.
        PushNote(out, name + ": the award flag, noted");
        return;
    }
    if (ask.kind == Tessarine::NetPacket_LandRewardServer::c_DayReward) {
        const char* refusal = s.rewardNum == 0                   ? "no sign-in left today"
                              : ask.index >= s.dayRewards.size() ? "no such card"
                                                                 : nullptr;
        if (refusal) {
            PushNote(out, name + ": " + refusal + ", ignored");
            g::PushInt(out, g::c_RewardNum, static_cast<int>(std::min<uint32_t>(s.rewardNum, c_MaxValue)));
            return;
        }
        const std::pair<uint32_t, uint32_t> card = s.dayRewards[ask.index];
        const uint32_t yield = card.first == LoginRewardState::c_CardExp     ? g::c_YieldExp
                               : card.first == LoginRewardState::c_CardMoney ? g::c_YieldCopper
                                                                             : g::c_YieldVitality;
        GainCrop(yield, card.second, out);
        --s.rewardNum;
        s.chosen = true;
        s.chosenIndex = ask.index;
        if (!s.signedToday) {
            s.signedToday = true;
            s.accumulateDay = std::min<uint32_t>(s.accumulateDay + 1, LoginRewardTables::c_MaxTableValue);
        }
        PushRewardPage(out);
        g::PushInt(out, g::c_RewardNum, static_cast<int>(s.rewardNum));
        PushNote(out, name + ": card " + std::to_string(ask.index) + " paid");
        return;
    }
    if (ask.kind != Tessarine::NetPacket_LandRewardServer::c_SeriesReward) {
        PushNote(out, name + ": not a kind of 239, ignored");
        return;
    }
    // The series prize whose days were asked for: row 0 is bit 0, row 1 bit 1.
    const std::vector<LandRewardRow>& rows = m_loginTables.landRewards;
    uint32_t bit = g::c_SeriesBits;
    for (uint32_t r = 0; r < g::c_SeriesBits && r < rows.size() && bit == g::c_SeriesBits; ++r)
        if (rows[r].days == ask.index) bit = r;
    const LandRewardRow* row = bit < g::c_SeriesBits ? &rows[bit] : nullptr;
    const RewardItems goods = row ? RewardItems{{row->item, row->count}} : RewardItems();
    const char* refusal = !row || row->item == 0 || row->count == 0 ? g::c_TextNoPrize
                          : s.accumulateDay < row->days             ? g::c_TextDaysShort
                          : (s.flg >> bit) & 1u                     ? g::c_TextSeriesTaken
                          : !BagTakesAll(goods)                     ? g::c_TextSevenBagFull
                                                                    : nullptr;
    if (refusal) {
        Refuse(g::c_LandReward, refusal, out);
        return;
    }
    GiveShown(goods, out);
    s.flg |= 1u << bit;
    PushRewardPage(out);
    g::PushInt(out, g::c_RewardNum, static_cast<int>(std::min<uint32_t>(s.rewardNum, c_MaxValue)));
    PushNote(out, name + ": series prize " + std::to_string(bit) + " paid");
}

void DevSession::OnLoginSevenDay(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessionlogin_detail;
    Tessarine::NetPacket_LoginSevenDay ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a seven-day gift (384)", out) || !m_login) return;
    LoginRewardState& s = *m_login;
    if (ask.kind != Tessarine::NetPacket_LoginSevenDay::c_Collect) {
        PushNote(out, "seven-day {" + std::to_string(ask.kind) + ", " + std::to_string(ask.value) +
                          "}: not a claim, ignored");
        return;
    }
    const uint32_t day = ask.value;
    const std::vector<uint32_t>& items = m_loginTables.sevenDayItems;
    const bool inEvent = day < LoginRewardTables::c_SevenDays && day < items.size() && items[day] != 0;
    const RewardItems goods = inEvent ? RewardItems{{items[day], 1}} : RewardItems();
    const char* refusal = inEvent && ((s.sevenFlags >> day) & 1u) ? g::c_TextSevenTaken
                          : day < s.sevenDay                       ? g::c_TextSevenPast
                          : day > s.sevenDay || !inEvent           ? g::c_TextSevenLater
                          : !BagTakesAll(goods)                    ? g::c_TextSevenBagFull
                                                                   : nullptr;
    if (refusal) {
        Refuse(g::c_SevenDay, refusal, out);
        return;
    }
    GiveShown(goods, out);
    s.sevenFlags |= 1u << day;
    g::PushSevenDay(out, Tessarine::NetPacket_LoginSevenDay::c_CollectedFlags, s.sevenFlags);
    PushNote(out, "seven-day gift of day " + std::to_string(day) + " given");
}

void DevSession::OnTotalLoginGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessionlogin_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a login gift (238)", out) || !m_login) return;
    LoginRewardState& s = *m_login;
    const std::vector<TotalLoginGiftRow>& rows = m_loginTables.totalLoginGifts;
    const uint32_t index = static_cast<uint32_t>(ask.n1);
    const TotalLoginGiftRow* row = ask.n1 >= 0 && index < g::c_GiftBits && index < rows.size() ? &rows[index] : nullptr;
    const RewardItems goods = row ? RewardItems{{row->item, row->count}} : RewardItems();
    const char* refusal = !row || row->item == 0 || row->count == 0      ? g::c_TextGiftBad
                          : s.loginDays < row->days                      ? g::c_TextGiftDays
                          : (s.totalLoginTaken >> index) & 1u            ? g::c_TextGiftTaken
                          : !BagTakesAll(goods)                          ? g::c_TextGiftBagFull
                                                                         : nullptr;
    if (refusal) {
        Refuse(g::c_TotalLoginGift, refusal, out);
        return;
    }
    GiveShown(goods, out);
    s.totalLoginTaken |= uint64_t(1) << index;
    g::PushTotalLoginTaken(out, s.totalLoginTaken);
    PushNote(out, "login gift " + std::to_string(index) + " given");
}

void DevSession::OnRedeemCode(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace g = devsessionlogin_detail;
    Tessarine::NetPacket_String ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a redeem code (213)", out) || !m_login) return;
    LoginRewardState& s = *m_login;
    const std::string code(ask.str1.c_str(), static_cast<size_t>(std::max<long>(0, ask.str1.GetLength())));
    const RedeemCodeRow* row = m_loginTables.FindCode(code);
    const RewardItems goods = row ? RewardItems{{row->item, row->count}} : RewardItems();
    const char* refusal = !row                     ? g::c_TextCodeUnknown
                          : s.redeemed.count(code) ? g::c_TextCodeUsed
                          : !BagTakesAll(goods)    ? g::c_TextGiftBagFull
                                                   : nullptr;
    if (refusal) {
        Refuse(g::c_RedeemCode, refusal, out);
        PushNote(out, "redeem code of " + std::to_string(code.size()) + " bytes: " + refusal);
        return;
    }
    GiveShown(goods, out);
    s.redeemed.insert(code);
    Tessarine::NetPacket_IntString done(g::c_Result);
    done.n1 = g::c_RedeemCode;
    done.str1 = g::c_TextCodeDone;
    d::PushFrame(out, d::SessionFrameOf(done));
    // The code stays out of the transcript, as the sign-in tokens do.
    PushNote(out, "redeem code of " + std::to_string(code.size()) + " bytes paid");
}

}  // namespace devserver

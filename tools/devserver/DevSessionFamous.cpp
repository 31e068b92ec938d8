// The session's famous persons: gifts that raise a recruited person's
// relation, visits and bought visits, the visit times, formation upgrades,
// and the goods whose use introduces a person.
//
// The relation rule the devserver plays (the real server's is its own): a
// gift or a meeting adds its "Relation" to the person's; then, while the
// person is below state 4 and its relation reaches "nStateValue<state>", the
// state rises by one and the goods flag of the state left behind (bit
// state - 1 of the new state) is set when the record has that "skillgoods"
// entry. An entry whose skill is an assist skill is learned then (299,
// before the relation change 252 kind 16).
//
// A visit's outcome is drawn from the visitor's record with the session's
// generator: the kind by the weights nRandEvent0..3; a meeting names one of
// FamousGuidVect and succeeds with nRandFamousSuccess per cent (result 1: the
// person becomes acquainted, found by visiting the visitor; 2: it was, and
// its relation rises by the visitor's "Relation"; 0: failed); goods are one
// "goodsvect" entry, nMin..nMax of them (nothing when the bag has no room);
// bad luck loses nStartMoney..nEndMoney copper, at most what the hero has.
// Visit times run on the session clock; a page's running visit keeps what is
// left of it by its wall-clock "VisitStartTime".
#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/FamousPackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessionfamous_detail {

const unsigned short c_Gift = 251;
const unsigned short c_Change = 252;
const unsigned short c_Visit = 255;
const unsigned short c_VisitTime = 256;
const unsigned short c_VisitData = 257;
const unsigned short c_Formation = 258;
const unsigned short c_UseGoods = 69;
const uint32_t c_DataBought = 25;
const uint32_t c_DataCountdown = 26;
const uint32_t c_Copper = 0;
const uint32_t c_Gold = 1;
const unsigned c_Bag = 1;
const int64_t c_SecondMs = 1000;
const uint64_t c_MinuteSeconds = 60;
const uint32_t c_AssistSkill = 6;

// The client's own texts, and the devserver's for what the client never asks.
const char* const c_TextNoItem = "你背包的物品不足";
const char* const c_TextNoGold = "元宝不足";
const char* const c_TextTop = "你已经拥有最大关系值";
const char* const c_TextBuyLimit = "已经到达最大购买次数,请升级VIP进行增加次数";
const char* const c_TextNotMet = "尚未结识该名人";
const char* const c_TextNoGift = "没有这件礼物";
const char* const c_TextKnown = "已经结识";
const char* const c_TextLevel = "级别不够不能寻访";
const char* const c_TextNoVisits = "已经到达最大寻访次数";
const char* const c_TextVisiting = "该名人正在寻访中";
const char* const c_TextNotVisiting = "该名人没有在寻访";
const char* const c_TextVisitKind = "未知的寻访请求";
const char* const c_TextFormation = "阵型不能升级";
const char* const c_TextData = "名人数据错误";

void PushChange(std::vector<DevOutput>* out, uint32_t kind, const FamousMember& m, uint32_t valueB, uint32_t valueA,
                bool show) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_ChangeFamous change(c_Change);
    change.changeKind = kind;
    change.famousId = m.id;
    change.relationState = m.state;
    change.giftFlags = m.flags;
    change.relationValue = m.relation;
    change.valueB = valueB;
    change.valueA = valueA;
    change.showFlag = show ? 1 : 0;
    d::PushFrame(out, d::SessionFrameOf(change));
}

void PushIntInt(std::vector<DevOutput>* out, unsigned short id, uint32_t n1, uint32_t n2) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt reply(id);
    reply.n1 = static_cast<int>(std::min<uint32_t>(n1, DevSession::c_MaxValue));
    reply.n2 = static_cast<int>(std::min<uint32_t>(n2, DevSession::c_MaxValue));
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Seconds from now to the devserver's next local midnight (1 .. 86400): the
// visit page's count-down to the day's new visits.
uint32_t SecondsToMidnight() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    if (!localtime_r(&now, &local)) return 86400;
    const long passed = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    return static_cast<uint32_t>(std::max(1L, std::min(86400L, 86400L - passed)));
}

// What is left of a page's visit of `seconds` started at `start` (wall-clock
// seconds): 0 once over, never more than the whole visit.
uint32_t VisitLeft(int64_t start, uint32_t seconds) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (start > now) return seconds;
    // Compared before subtracting: a page's start may be any 64-bit value.
    if (start <= now - int64_t(seconds)) return 0;
    return static_cast<uint32_t>(seconds - (now - start));
}

// Whole seconds from now to `dueMs`, a started second counting whole.
uint32_t SecondsLeft(int64_t dueMs, int64_t nowMs) {
    if (dueMs <= nowMs) return 0;
    const int64_t seconds = (dueMs - nowMs + c_SecondMs - 1) / c_SecondMs;
    return static_cast<uint32_t>(std::min<int64_t>(seconds, DevSession::c_MaxValue));
}

// The speed-up price: `gold` per started minute left, saturating at the
// largest value a packet carries.
uint32_t SpeedUpPrice(uint32_t gold, uint32_t seconds) {
    const uint64_t minutes = (uint64_t(seconds) + c_MinuteSeconds - 1) / c_MinuteSeconds;
    const uint64_t price = minutes * gold;  // both below 2^32: no overflow
    return static_cast<uint32_t>(std::min<uint64_t>(price, DevSession::c_MaxValue));
}

void PushVisit(std::vector<DevOutput>* out, uint32_t kind, uint32_t id, uint32_t type = 0, uint32_t result = 0,
               uint32_t amount = 0, const _GUID& guid = _GUID(), uint32_t valueR = 0) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_FamousVisit visit(c_Visit);
    visit.famousId = id;
    visit.kind = kind;
    visit.eventType = type;
    visit.valueP = result;
    visit.valueQ = amount;
    visit.guid = guid;
    visit.valueR = valueR;
    d::PushFrame(out, d::SessionFrameOf(visit));
}

}  // namespace devsessionfamous_detail

void DevSession::StartFamous() {
    m_famous = FamousPage();
    m_visitRandom.seed(m_world.famous.visitSeed);
    const WorldSubject* page = Start().FindSubject("Famous");
    if (page && !m_famous.Read(page->xml)) m_famous = FamousPage();
    ScheduleVisits();
}

void DevSession::ScheduleVisits() {
    namespace f = devsessionfamous_detail;
    m_visitDueMs.clear();
    const int64_t now = NowMs();
    for (auto& dynasty : m_famous.recruited)
        for (FamousMember& m : dynasty.second) {
            if (!m.visiting) continue;
            const FamousPerson* person = m_world.famous.Find(m.id);
            const uint32_t left = f::VisitLeft(m.visitStart, person ? person->visitSeconds : 0);
            m_visitDueMs[m.id] = now + int64_t(left) * f::c_SecondMs;
        }
}

uint64_t DevSession::DrawVisitNumber(uint64_t n) {
    if (n <= 1) return 0;
    // Two draws of 31 bits each cover any count the tables allow.
    const uint64_t high = m_visitRandom() - std::minstd_rand::min();
    const uint64_t low = m_visitRandom() - std::minstd_rand::min();
    return ((high << 31) | low) % n;
}

void DevSession::RaiseRelation(const FamousPerson& person, FamousMember& member, uint32_t amount,
                               std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    member.relation = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(member.relation) + amount, c_MaxValue));
    while (member.state < WorldFamous::c_TopState && member.relation >= person.stateValue[member.state]) {
        const uint32_t entry = member.state++;
        if (entry >= person.skills.size() || entry >= WorldFamous::c_FlagBits) continue;
        member.flags |= 1u << entry;
        const uint32_t skill = person.skills[entry].skill;
        const WorldSkill* record = skill ? m_world.FindSkill(skill) : nullptr;
        if (!record || record->classify != f::c_AssistSkill) continue;
        std::vector<SkillAnswer> answers;
        std::string why;
        if (!m_skills.Learn(skill, &answers, &why)) {
            PushNote(out, "famous person: assist skill " + std::to_string(skill) + " not taught: " + why);
            continue;
        }
        for (const SkillAnswer& a : answers) {
            if (a.two) {
                f::PushIntInt(out, a.id, a.n1, a.n2);
            } else {
                Tessarine::NetPacket_Int reply(a.id);
                reply.n1 = static_cast<int>(a.n1);
                d::PushFrame(out, d::SessionFrameOf(reply));
            }
        }
    }
}

// Checked in this order: the person is recruited, the gift is one of its
// record's, the relation is not at its top, then the price: one of the
// gift's item from the bag when it holds one, else the record's gold price
// (never the client's value).
void DevSession::OnFamousGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    Tessarine::NetPacket_FamousConnect ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a famous person's gift", out)) return;
    const FamousPerson* person = m_world.famous.Find(ask.famousId);
    FamousMember* member = person ? m_famous.Recruited(ask.famousId) : nullptr;
    if (!member) {
        PushNote(out, "famous gift: person " + std::to_string(ask.famousId) + " is not recruited");
        Refuse(f::c_Gift, f::c_TextNotMet, out);
        return;
    }
    if (ask.giftIndex >= person->gifts.size()) {
        PushNote(out, "famous gift: " + person->name + " has no gift " + std::to_string(ask.giftIndex));
        Refuse(f::c_Gift, f::c_TextNoGift, out);
        return;
    }
    if (member->state >= WorldFamous::c_TopState &&
        member->relation >= person->stateValue[WorldFamous::c_TopState]) {
        Refuse(f::c_Gift, f::c_TextTop, out);
        return;
    }
    const FamousGift& gift = person->gifts[ask.giftIndex];
    const bool fromBag = gift.item != 0 && HeldCount(gift.item) > 0;
    if (!fromBag) {
        if (gift.item != 0 && gift.gold == 0) {
            Refuse(f::c_Gift, f::c_TextNoItem, out);
            return;
        }
        if (Currency(f::c_Gold) < gift.gold) {
            Refuse(f::c_Gift, f::c_TextNoGold, out);
            return;
        }
    }
    if (fromBag)
        TakeItems(gift.item, 1, out);
    else if (gift.gold > 0)
        PayCurrency(f::c_Gold, gift.gold, out);

    const uint32_t before = member->state;
    RaiseRelation(*person, *member, gift.relation, out);
    PushNote(out, "famous gift: " + person->name + " took gift " + std::to_string(ask.giftIndex) +
                      (fromBag ? " from the bag" : " for " + std::to_string(gift.gold) + " gold") + ", relation " +
                      std::to_string(member->relation) + ", state " + std::to_string(before) + " -> " +
                      std::to_string(member->state));
    f::PushChange(out, Tessarine::NetPacket_ChangeFamous::c_KindRelation, *member, 0, 0, false);
}

void DevSession::OnFamousVisit(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    typedef Tessarine::NetPacket_FamousVisit V;
    V ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a famous visit request", out)) return;
    switch (ask.kind) {
        case V::c_KindStart:
            StartVisit(ask.famousId, out);
            return;
        case V::c_KindEnd:
            // The client names nobody: the due visits ended before this frame.
            PushNote(out, "famous visit: an end asked for; no other visit is due");
            return;
        case V::c_KindFinishForGold:
            SpeedUpVisit(ask.famousId, out);
            return;
        case V::c_KindBuyVisit:
            BuyVisits(out);
            return;
        default:
            PushNote(out, "famous visit: kind " + std::to_string(ask.kind) + " not served");
            Refuse(f::c_Visit, f::c_TextVisitKind, out);
    }
}

// Checked in the client's order: a person of the table, the hero's level,
// the visits left today (free, the VIP's extra and bought ones, less those
// made), the person recruited and not visiting yet.
void DevSession::StartVisit(uint32_t id, std::vector<DevOutput>* out) {
    namespace f = devsessionfamous_detail;
    const FamousPerson* visitor = m_world.famous.Find(id);
    FamousMember* member = visitor ? m_famous.Recruited(id) : nullptr;
    const uint64_t allowed =
        uint64_t(m_famous.visits) + m_world.famous.ExtraVisits(m_vipLevel) + uint64_t(m_famous.bought);
    const char* refusal = !visitor                                   ? f::c_TextNotMet
                          : m_heroLevel < WorldFamous::c_VisitMinLevel ? f::c_TextLevel
                          : m_famous.visitsMade >= allowed             ? f::c_TextNoVisits
                          : !member                                    ? f::c_TextNotMet
                          : member->visiting                           ? f::c_TextVisiting
                                                                       : nullptr;
    if (refusal) {
        PushNote(out, "famous visit: person " + std::to_string(id) + " cannot set out");
        Refuse(f::c_Visit, refusal, out);
        return;
    }
    FamousVisitDraw draw = DrawVisit(*visitor, [this](uint64_t n) { return DrawVisitNumber(n); });
    FamousVisitEvent event;
    event.id = id;
    const FamousPerson* met = draw.kind == 0 ? m_world.famous.Find(draw.person) : nullptr;
    FamousMember* metMember = met ? m_famous.Recruited(met->id) : nullptr;
    if (draw.kind == 1) {
        const auto record = m_world.items.find(draw.goods->item);
        const unsigned wallet = record == m_world.items.end() ? f::c_Bag : record->second.wallet;
        if (draw.amount == 0 || wallet != f::c_Bag || !BagRoomFor(draw.goods->item, draw.amount)) {
            PushNote(out, "famous visit: goods " + std::to_string(draw.goods->item) + " x" +
                              std::to_string(draw.amount) + " find no room in the bag: nothing brought");
            draw = FamousVisitDraw();
        }
    } else if (draw.kind == 3) {
        draw.amount = std::min(draw.amount, Currency(f::c_Copper));
    }
    event.event = draw.kind;
    if (met) {
        event.goods = met->guid;
        event.success = !draw.success ? 0 : metMember ? 2 : 1;
    } else if (draw.kind == 1) {
        event.goods = draw.goods->guid;
        event.money = draw.amount;
        event.goodsType = draw.goods->type;
    } else if (draw.kind == 3) {
        event.money = draw.amount;
    }

    m_famous.visitsMade = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_famous.visitsMade) + 1, c_MaxValue));
    member->visiting = true;
    member->visitStart = static_cast<int64_t>(std::time(nullptr));
    m_visitDueMs[id] = NowMs() + int64_t(visitor->visitSeconds) * f::c_SecondMs;
    m_famous.Log(event);
    PushNote(out, "famous visit: " + visitor->name + " sets out for " + std::to_string(visitor->visitSeconds) +
                      " s: kind " + std::to_string(event.event) + ", result " + std::to_string(event.success) +
                      ", amount " + std::to_string(event.money));
    f::PushVisit(out, Tessarine::NetPacket_FamousVisit::c_KindStart, id, event.event, event.success, event.money,
                 event.goods, event.goodsType);

    if (met && event.success == 1) {
        FamousMember* joined = m_famous.Recruit(*met);
        joined->type = 1;
        joined->mid = id;
        f::PushChange(out, Tessarine::NetPacket_ChangeFamous::c_KindJoin, *joined, joined->type, joined->mid, false);
    } else if (met && event.success == 2) {
        RaiseRelation(*met, *metMember, visitor->relation, out);
        f::PushChange(out, Tessarine::NetPacket_ChangeFamous::c_KindRelation, *metMember, 0, 0, false);
    } else if (draw.kind == 1) {
        PutInBag(draw.goods->item, draw.amount, out);
    } else if (draw.kind == 3) {
        PayCurrency(f::c_Copper, draw.amount, out);
    }
}

// The price is the server's own, from the time left on its clock; the
// client's request carries none.
void DevSession::SpeedUpVisit(uint32_t id, std::vector<DevOutput>* out) {
    namespace f = devsessionfamous_detail;
    const FamousPerson* visitor = m_world.famous.Find(id);
    FamousMember* member = visitor ? m_famous.Recruited(id) : nullptr;
    const auto due = m_visitDueMs.find(id);
    if (!member || !member->visiting || due == m_visitDueMs.end()) {
        Refuse(f::c_Visit, member ? f::c_TextNotVisiting : f::c_TextNotMet, out);
        return;
    }
    const uint32_t seconds = f::SecondsLeft(due->second, NowMs());
    const uint32_t price = f::SpeedUpPrice(visitor->speedGold, seconds);
    if (Currency(f::c_Gold) < price) {
        Refuse(f::c_Visit, f::c_TextNoGold, out);
        return;
    }
    PayCurrency(f::c_Gold, price, out);
    PushNote(out, "famous visit: " + visitor->name + " hurries back, " + std::to_string(seconds) + " s early, for " +
                      std::to_string(price) + " gold");
    EndVisit(*member, out);
}

void DevSession::EndVisit(FamousMember& member, std::vector<DevOutput>* out) {
    namespace f = devsessionfamous_detail;
    member.visiting = false;
    m_visitDueMs.erase(member.id);
    f::PushVisit(out, Tessarine::NetPacket_FamousVisit::c_KindEnd, member.id);
}

void DevSession::EndDueVisits(int64_t nowMs, std::vector<DevOutput>* out) {
    if (m_visitDueMs.empty()) return;
    for (auto& dynasty : m_famous.recruited)
        for (FamousMember& m : dynasty.second) {
            const auto due = m_visitDueMs.find(m.id);
            if (!m.visiting || due == m_visitDueMs.end() || due->second > nowMs) continue;
            PushNote(out, "famous visit: person " + std::to_string(m.id) + " is back");
            EndVisit(m, out);
        }
    // A time left over without a visiting person would keep the step due.
    for (auto due = m_visitDueMs.begin(); due != m_visitDueMs.end();) {
        const FamousMember* m = m_famous.Recruited(due->first);
        if (due->second <= nowMs && !(m && m->visiting))
            due = m_visitDueMs.erase(due);
        else
            ++due;
    }
}

int64_t DevSession::FamousStepIn(int64_t nowMs) const {
    int64_t next = -1;
    for (const auto& due : m_visitDueMs) {
        const int64_t in = due.second > nowMs ? due.second - nowMs : 0;
        if (next < 0 || in < next) next = in;
    }
    return next;
}

void DevSession::BuyVisits(std::vector<DevOutput>* out) {
    namespace f = devsessionfamous_detail;
    const uint32_t limit = m_world.famous.BuyLimit(m_vipLevel);
    if (m_famous.bought >= limit) {
        Refuse(f::c_Visit, f::c_TextBuyLimit, out);
        return;
    }
    uint32_t price = 0;
    if (!m_world.famous.VisitPrice(m_famous.bought, &price)) {
        PushNote(out, "famous visit: db/csv/forgepapermoney.csv has no price rows: purchase refused");
        Refuse(f::c_Visit, f::c_TextData, out);
        return;
    }
    if (Currency(f::c_Gold) < price) {
        Refuse(f::c_Visit, f::c_TextNoGold, out);
        return;
    }
    if (price > 0) PayCurrency(f::c_Gold, price, out);
    m_famous.bought = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t(m_famous.bought) + WorldFamous::c_VisitsPerPurchase, c_MaxValue));
    PushNote(out, "famous visit: bought " + std::to_string(WorldFamous::c_VisitsPerPurchase) + " visits for " +
                      std::to_string(price) + " gold, " + std::to_string(m_famous.bought) + " bought today");
    f::PushIntInt(out, f::c_VisitData, f::c_DataBought, m_famous.bought);
}

void DevSession::OnFamousVisitTimes(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    Tessarine::NetPacket_Null ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the famous visit times", out)) return;
    const int64_t now = NowMs();
    for (const auto& dynasty : m_famous.recruited)
        for (const FamousMember& m : dynasty.second) {
            const auto due = m_visitDueMs.find(m.id);
            if (!m.visiting || due == m_visitDueMs.end()) continue;
            f::PushIntInt(out, f::c_VisitTime, m.id, f::SecondsLeft(due->second, now));
        }
    f::PushIntInt(out, f::c_VisitData, f::c_DataCountdown, f::SecondsToMidnight());
}

// Checked as the client's upgrade test: the level is the owned level of its
// chain, or a first level of a chain not owned; its next level exists; every
// person the next level lists is recruited at least at the listed state.
void DevSession::OnFamousFormation(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a formation upgrade", out)) return;
    const uint32_t id = static_cast<uint32_t>(ask.n1);
    const WorldFamous& tables = m_world.famous;
    const FormationLevel* level = tables.FindFormation(id);
    const uint32_t owned = level ? m_famous.OwnedFormation(tables, level->first) : 0;
    const FormationLevel* next = level ? tables.FindFormation(level->next) : nullptr;
    std::string why;
    if (!level) {
        why = "no such level";
    } else if (owned != id && !(owned == 0 && level->IsFirst())) {
        why = owned == 0 ? "the chain is not owned" : "the chain is owned at level " + std::to_string(owned);
    } else if (!next) {
        why = "the last level of its chain";
    } else {
        for (const auto& need : next->members) {
            const FamousMember* m = need.first ? m_famous.Recruited(need.first) : nullptr;
            if (!m || m->state < need.second) {
                why = "person " + std::to_string(need.first) + " is not recruited at state " +
                      std::to_string(need.second);
                break;
            }
        }
    }
    if (!why.empty()) {
        PushNote(out, "formation " + std::to_string(id) + " not upgraded: " + why);
        Refuse(f::c_Formation, f::c_TextFormation, out);
        return;
    }
    std::vector<uint32_t>& list = m_famous.formations;
    const auto at = std::find(list.begin(), list.end(), owned);
    if (owned != 0 && at != list.end())
        *at = next->id;
    else
        list.push_back(next->id);
    PushNote(out, "formation " + std::to_string(id) + " upgraded to " + std::to_string(next->id));
    Tessarine::NetPacket_Int reply(f::c_Formation);
    reply.n1 = static_cast<int>(std::min<uint32_t>(next->id, c_MaxValue));
    d::PushFrame(out, d::SessionFrameOf(reply));
}

bool DevSession::UseFamousItem(unsigned wallet, uint32_t slot, uint32_t item, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    const auto introduction = m_world.famous.introductions.find(item);
    if (introduction == m_world.famous.introductions.end()) return false;
    const FamousPerson* person = m_world.famous.Find(introduction->second);
    WorldGoods* goods = HeroGoods(wallet, slot);
    if (!person || !goods || goods->count == 0) return false;
    if (m_famous.Recruited(person->id)) {
        Refuse(f::c_UseGoods, f::c_TextKnown, out);
        return true;
    }
    goods->count -= 1;
    Tessarine::NetPacket_WalletSlotNumber taken(64);
    taken.unitIndex = 0;
    taken.walletNumber = static_cast<int>(wallet);
    taken.slot = static_cast<int>(slot);
    taken.stackCount = goods->count;
    if (goods->count == 0) {
        std::vector<WorldGoods>& list = m_heroUnit.wallets[wallet];
        list.erase(list.begin() + (goods - list.data()));
    }
    d::PushFrame(out, d::SessionFrameOf(taken));
    const FamousMember* member = m_famous.Recruit(*person);
    PushNote(out, "famous person " + person->name + " recruited by item " + std::to_string(item));
    f::PushChange(out, Tessarine::NetPacket_ChangeFamous::c_KindJoin, *member, person->type, person->mid, true);
    return true;
}

}  // namespace devserver

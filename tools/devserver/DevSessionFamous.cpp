// The session's famous persons: gifts that raise a recruited person's
// relation, bought visits, the visit times, and the goods whose use
// introduces a person. Visits themselves (255 kinds 19, 20, 22) are not
// served yet: they are refused with a text the player can read.
//
// The relation rule the devserver plays (the real server's is its own): a
// gift adds its "Relation" to the person's; then, while the person is below
// state 4 and its relation reaches "nStateValue<state>", the state rises by
// one and the goods flag of the state left behind (bit state - 1 of the new
// state) is set when the record has that "skillgoods" entry. An entry whose
// skill is an assist skill is learned then (299, before the relation change
// 252 kind 16).
#include <algorithm>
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
const unsigned short c_UseGoods = 69;
const uint32_t c_DataBought = 25;
const uint32_t c_DataCountdown = 26;
const uint32_t c_Gold = 1;
const uint32_t c_AssistSkill = 6;

// The client's own texts, and the devserver's for what the client never asks.
const char* const c_TextNoItem = "你背包的物品不足";
const char* const c_TextNoGold = "元宝不足";
const char* const c_TextTop = "你已经拥有最大关系值";
const char* const c_TextBuyLimit = "已经到达最大购买次数,请升级VIP进行增加次数";
const char* const c_TextNotMet = "尚未结识该名人";
const char* const c_TextNoGift = "没有这件礼物";
const char* const c_TextKnown = "已经结识";
const char* const c_TextVisitClosed = "寻访尚未开放";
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

// What is left of a visit of `seconds` started at `start` (server seconds):
// 0 once over, never more than the whole visit.
uint32_t VisitLeft(int64_t start, uint32_t seconds) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (start > now) return seconds;
    const int64_t passed = now - start;
    return passed >= seconds ? 0 : static_cast<uint32_t>(seconds - passed);
}

}  // namespace devsessionfamous_detail

void DevSession::StartFamous() {
    m_famous = FamousPage();
    const WorldSubject* page = m_world.FindSubject("Famous");
    if (page && !m_famous.Read(page->xml)) m_famous = FamousPage();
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

    member->relation = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(member->relation) + gift.relation, c_MaxValue));
    const uint32_t before = member->state;
    while (member->state < WorldFamous::c_TopState && member->relation >= person->stateValue[member->state]) {
        const uint32_t entry = member->state++;
        if (entry >= person->skills.size() || entry >= WorldFamous::c_FlagBits) continue;
        member->flags |= 1u << entry;
        const uint32_t skill = person->skills[entry].skill;
        const WorldSkill* record = skill ? m_world.FindSkill(skill) : nullptr;
        if (!record || record->classify != f::c_AssistSkill) continue;
        std::vector<SkillAnswer> answers;
        std::string why;
        if (!m_skills.Learn(skill, &answers, &why)) {
            PushNote(out, "famous gift: assist skill " + std::to_string(skill) + " not taught: " + why);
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
    PushNote(out, "famous gift: " + person->name + " took gift " + std::to_string(ask.giftIndex) +
                      (fromBag ? " from the bag" : " for " + std::to_string(gift.gold) + " gold") + ", relation " +
                      std::to_string(member->relation) + ", state " + std::to_string(before) + " -> " +
                      std::to_string(member->state));
    f::PushChange(out, Tessarine::NetPacket_ChangeFamous::c_KindRelation, *member, 0, 0, false);
}

void DevSession::OnFamousVisit(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionfamous_detail;
    Tessarine::NetPacket_FamousVisit ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a famous visit request", out)) return;
    if (ask.kind != Tessarine::NetPacket_FamousVisit::c_KindBuyVisit) {
        PushNote(out, "famous visit: kind " + std::to_string(ask.kind) + " not served");
        Refuse(f::c_Visit, f::c_TextVisitClosed, out);
        return;
    }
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
    for (const auto& dynasty : m_famous.recruited)
        for (const FamousMember& m : dynasty.second) {
            if (!m.visiting) continue;
            const FamousPerson* person = m_world.famous.Find(m.id);
            f::PushIntInt(out, f::c_VisitTime, m.id, f::VisitLeft(m.visitStart, person ? person->visitSeconds : 0));
        }
    f::PushIntInt(out, f::c_VisitData, f::c_DataCountdown, f::SecondsToMidnight());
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

// The session's pet requests: carrying and resting a pet, re-rolling its
// growth values, which the client then accepts or lets go, devouring, the
// star-up, and the acupoints and internal dans.
#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"

namespace devserver {

namespace devsessionpets_detail {

const unsigned short c_SynchPet = 307;
const unsigned short c_Carry = 309;
const unsigned short c_Rest = 310;
const unsigned short c_ResetAtt = 312;
const unsigned short c_ResetOffer = 313;
const unsigned short c_SureReset = 314;
const unsigned short c_GobbleUp = 308;
const unsigned short c_UpStar = 319;
const unsigned short c_OpenAcupoint = 315;
const unsigned short c_GatherDan = 316;
const unsigned short c_InlayDan = 317;
const unsigned short c_PickDan = 318;
const unsigned c_Bag = 1;
const uint32_t c_OwnerLeadHero = 0;
// From this star on the second pet must be of the main pet's own kind.
const uint32_t c_SameKindFrom = 3;
// A pet with this many inlaid dans cannot be consumed by a star-up.
const unsigned c_DansKept = 2;
// The client shows growth values in whole hundreds and refuses to accept a
// value shown as 0.
const uint32_t c_Hundred = 100;

std::string Values(uint32_t s, uint32_t i, uint32_t p) {
    return std::to_string(s) + "/" + std::to_string(i) + "/" + std::to_string(p);
}

// A value in [range.low, range.high], at least 100 when the range reaches it.
uint32_t Roll(std::mt19937& random, const PetAptitudeRange& range) {
    uint32_t low = range.low;
    if (low < c_Hundred && range.high >= c_Hundred) low = c_Hundred;
    if (range.high <= low) return low;
    std::uniform_int_distribution<uint32_t> pick(low, range.high);
    return pick(random);
}

}  // namespace devsessionpets_detail

// The lead hero's list needs no end marker: the client acts on it only for
// another player's list.
void DevSession::SendPets(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    for (const WorldPet& pet : m_pets) {
        Tessarine::NetPacketSynchPet s(p::c_SynchPet);
        s.w[0] = p::c_OwnerLeadHero;
        s.w[1] = pet.record;
        s.w[2] = pet.exp;
        s.w[3] = pet.level;
        s.w[4] = pet.quality;
        s.w[5] = pet.star;
        s.w[6] = pet.strength;
        s.w[7] = pet.intelligence;
        s.w[8] = pet.physique;
        s.w[9] = pet.carried ? 1 : 0;
        s.w[10] = pet.egg;
        for (int k = 0; k < WorldPet::c_DanSlots; ++k) s.d[k] = pet.dans[k];
        d::PushFrame(out, d::SessionFrameOf(s));
    }
}

// A carry (309) puts every other pet back; a rest (310) is for the carried
// pet only. Granted requests are answered with the same packet.
void DevSession::OnCarryPet(unsigned short id, const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a pet carry", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(id, "宠物不存在！", out);
        return;
    }
    WorldPet& pet = m_pets[static_cast<size_t>(ask.n1) - 1];
    if (id == p::c_Carry) {
        if (pet.carried) {
            Refuse(id, "宠物已出战！", out);
            return;
        }
        for (WorldPet& other : m_pets) other.carried = false;
        pet.carried = true;
    } else {
        if (!pet.carried) {
            Refuse(id, "宠物已取消出战！", out);
            return;
        }
        pet.carried = false;
    }
    Tessarine::NetPacket_Int reply(id);
    reply.n1 = ask.n1;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// The material goes first (63 for each slot it leaves), then the offer
// (313): each value within the range the client's dialog shows for the
// pet's egg, quality and star. A new roll replaces an offer not taken.
void DevSession::OnPetReroll(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a pet re-roll", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(p::c_ResetAtt, "宠物不存在！", out);
        return;
    }
    const uint32_t index = static_cast<uint32_t>(ask.n1);
    PetAptitudeRange ranges[3];
    if (!PetRanges(m_world.pets, m_pets[index - 1], ranges)) {
        PushNote(out, "pet " + std::to_string(index) + ": no egg record or star pair for its ranges");
        Refuse(p::c_ResetAtt, "宠物资质无法洗练", out);
        return;
    }
    if (m_world.pets.resetItem == 0 || !TakeItems(1, m_world.pets.resetItem, m_world.pets.resetCount, out)) {
        Refuse(p::c_ResetAtt, "材料不足！", out);
        return;
    }
    SeedPetRandom(out);
    PetOffer offer;
    offer.strength = p::Roll(m_petRandom, ranges[0]);
    offer.intelligence = p::Roll(m_petRandom, ranges[1]);
    offer.physique = p::Roll(m_petRandom, ranges[2]);
    m_petOffers[index] = offer;
    PushNote(out, "pet " + std::to_string(index) + " re-rolled " +
                      p::Values(offer.strength, offer.intelligence, offer.physique) + " within " +
                      p::Values(ranges[0].low, ranges[1].low, ranges[2].low) + " .. " +
                      p::Values(ranges[0].high, ranges[1].high, ranges[2].high));
    Tessarine::NetPacket_IntIntInt reply(p::c_ResetOffer);
    reply.n1 = static_cast<int>(offer.strength);
    reply.n2 = static_cast<int>(offer.intelligence);
    reply.n3 = static_cast<int>(offer.physique);
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// The client sends the offered values as it shows them: whole hundreds. Only
// the offer last made for that pet is taken, and only as shown; the pet then
// keeps the accepted values (312).
void DevSession::OnPetSureReset(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_PetSureReset ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a pet re-roll acceptance", out)) return;
    const auto offer = m_petOffers.find(ask.petIndex);
    if (ask.petIndex < 1 || ask.petIndex > m_pets.size() || offer == m_petOffers.end()) {
        Refuse(p::c_SureReset, "没有可替换的资质", out);
        return;
    }
    const PetOffer& o = offer->second;
    const auto shown = [](uint32_t v) { return v / p::c_Hundred * p::c_Hundred; };
    if (ask.strengthGrowth != shown(o.strength) || ask.intelligenceGrowth != shown(o.intelligence) ||
        ask.muscleGrowth != shown(o.physique)) {
        PushNote(out, "pet " + std::to_string(ask.petIndex) + ": accepted " +
                          p::Values(ask.strengthGrowth, ask.intelligenceGrowth, ask.muscleGrowth) +
                          " is not the offer " + p::Values(o.strength, o.intelligence, o.physique));
        Refuse(p::c_SureReset, "资质数据不符", out);
        return;
    }
    WorldPet& pet = m_pets[ask.petIndex - 1];
    pet.strength = ask.strengthGrowth;
    pet.intelligence = ask.intelligenceGrowth;
    pet.physique = ask.muscleGrowth;
    m_petOffers.erase(offer);
    Tessarine::NetPacket_PetResetAtt reply(p::c_ResetAtt);
    reply.petIndex = ask.petIndex;
    reply.strengthGrowth = pet.strength;
    reply.intelligenceGrowth = pet.intelligence;
    reply.muscleGrowth = pet.physique;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Checked as the client checks it before sending (something chosen, the
// eating pet there and below the hero's level), then what the client does
// not check: each eaten pet there, not the eater, not carried, named once;
// each bag slot within the bag, named once and holding a pet egg or dan.
// Granted: the experience as the client computes it, then the echo, on
// which the client applies the same change. The client empties each eaten
// bag slot whole, while one item's experience is counted; only one of a
// stack is eaten here, and the rest is told back after the echo (63).
void DevSession::OnPetGobbleUp(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_GobbleUpArray ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a pet devouring", out)) return;
    if (ask.pets.empty() && ask.eggSlots.empty()) {
        Refuse(p::c_GobbleUp, "请选择要吞噬的宠物或宠物蛋", out);
        return;
    }
    if (ask.petIndex < 1 || ask.petIndex > m_pets.size()) {
        Refuse(p::c_GobbleUp, "宠物初始化错误", out);
        return;
    }
    if (m_pets[ask.petIndex - 1].level >= m_heroLevel) {
        Refuse(p::c_GobbleUp, "宠物等级不能超过玩家等级！", out);
        return;
    }
    // Distinct names bound both lists: no more than the pets and the bag hold.
    if (ask.pets.size() >= m_pets.size() || ask.eggSlots.size() > m_bagSlots) {
        Refuse(p::c_GobbleUp, "吞噬的目标不合法", out);
        return;
    }
    uint64_t gained = 0;
    std::set<uint32_t> eaten;
    for (uint32_t index : ask.pets) {
        if (index < 1 || index > m_pets.size() || index == ask.petIndex || !eaten.insert(index).second) {
            PushNote(out,
                     "devouring: pet " + std::to_string(index) + " is not another pet of the list, once");
            Refuse(p::c_GobbleUp, "吞噬的宠物不存在", out);
            return;
        }
        const WorldPet& pet = m_pets[index - 1];
        if (pet.carried) {
            Refuse(p::c_GobbleUp, "出战状态的宠物不能被吞噬", out);
            return;
        }
        gained += PetDevourExp(m_world.pets, pet);
    }
    std::set<uint32_t> slots;
    for (uint32_t slot : ask.eggSlots) {
        const WorldGoods* goods = slot < m_bagSlots ? HeroGoods(1, slot) : nullptr;
        const auto food = goods ? m_world.pets.foods.find(goods->itemId) : m_world.pets.foods.end();
        if (!goods || goods->count == 0 || food == m_world.pets.foods.end() || !slots.insert(slot).second) {
            PushNote(out, "devouring: bag slot " + std::to_string(slot) +
                              " holds no pet egg or dan, or is named twice");
            Refuse(p::c_GobbleUp, "宠物蛋错误", out);
            return;
        }
        gained += food->second.exp;
    }
    // The client sums in 32 bits: more would reach it as a different amount.
    if (gained > UINT32_MAX) {
        PushNote(out, "devouring: " + std::to_string(gained) + " experience is more than the client counts");
        Refuse(p::c_GobbleUp, "吞噬的经验过多", out);
        return;
    }

    WorldPet& eater = m_pets[ask.petIndex - 1];
    AddPetExp(m_world.pets, &eater, static_cast<uint32_t>(gained), m_heroLevel);
    PushNote(out, "pet " + std::to_string(ask.petIndex) + " devoured " + std::to_string(eaten.size()) +
                      " pets and " + std::to_string(slots.size()) + " goods for " + std::to_string(gained) +
                      " experience: level " + std::to_string(eater.level) + ", experience " +
                      std::to_string(eater.exp));
    std::vector<uint32_t> leftOver;
    std::vector<WorldGoods>& bag = m_heroUnit.wallets[1];
    for (uint32_t slot : slots) {
        WorldGoods* goods = HeroGoods(1, slot);
        goods->count -= 1;
        if (goods->count > 0)
            leftOver.push_back(slot);
        else
            bag.erase(bag.begin() + (goods - bag.data()));
    }
    RemovePets(eaten);

    Tessarine::NetPacket_GobbleUpArray reply(p::c_GobbleUp);
    reply.petIndex = ask.petIndex;
    reply.pets = ask.pets;
    reply.eggSlots = ask.eggSlots;
    d::PushFrame(out, d::SessionFrameOf(reply));
    for (uint32_t slot : leftOver) PushSlot(1, slot, out);
}

// Checked as the client checks it, in its order and with its texts, and the
// two pets must differ; the rising pet then changes by the rule the
// client's answer applies, so both sides hold the same values.
void DevSession::OnPetUpStar(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a pet star-up", out)) return;
    const auto valid = [this](int index) {
        return index >= 1 && static_cast<size_t>(index) <= m_pets.size();
    };
    if (!valid(ask.n1) || !valid(ask.n2)) {
        Refuse(p::c_UpStar, "未选中宠物", out);
        return;
    }
    const uint32_t mainIndex = static_cast<uint32_t>(ask.n1);
    const uint32_t fedIndex = static_cast<uint32_t>(ask.n2);
    WorldPet& rising = m_pets[mainIndex - 1];
    const WorldPet& fed = m_pets[fedIndex - 1];
    if (rising.star >= WorldPets::c_MaxStar) {
        Refuse(p::c_UpStar, "主宠星级已满，请选择其他宠物", out);
        return;
    }
    const bool matches = mainIndex != fedIndex && fed.star == rising.star && fed.quality == rising.quality &&
                         (rising.star < p::c_SameKindFrom || fed.record == rising.record);
    if (!matches) {
        Refuse(p::c_UpStar, "副宠不符合条件，请重新选择", out);
        return;
    }
    if (fed.carried) {
        Refuse(p::c_UpStar, "出战状态的宠物不能成为副宠，请取消出战", out);
        return;
    }
    if (PetDanCount(fed) >= p::c_DansKept) {
        Refuse(p::c_UpStar, "当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹", out);
        return;
    }
    // The client's answer changes nothing without these: refused here.
    if (!RaisePetStar(m_world.pets, &rising, fed)) {
        PushNote(out, "pet " + std::to_string(mainIndex) + ": no egg record or star pair for its next star");
        Refuse(p::c_UpStar, "宠物升星数据错误", out);
        return;
    }
    PushNote(out, "pet " + std::to_string(mainIndex) + " rose to star " + std::to_string(rising.star) +
                      " with " + p::Values(rising.strength, rising.intelligence, rising.physique) +
                      ", consuming pet " + std::to_string(fedIndex));
    RemovePets(std::set<uint32_t>{fedIndex});
    Tessarine::NetPacket_IntInt reply(p::c_UpStar);
    reply.n1 = ask.n1;
    reply.n2 = ask.n2;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

void DevSession::SeedPetRandom(std::vector<DevOutput>* out) {
    if (m_petSeeded) return;
    const uint32_t seed = std::random_device()();
    m_petRandom.seed(seed);
    m_petSeeded = true;
    PushNote(out, "pet re-rolls seeded with " + std::to_string(seed));
}

// ---- acupoints and internal dans ----

// Checked as the client checks it (the acupoint's row: the pet's level, the
// material in the bag) and, beyond, only acupoints 1 to 3 still closed: the
// client's answer would otherwise empty a slot holding a dan. The answer
// takes the material on the client without a word from here, so it goes
// silently here too.
void DevSession::OnPetOpenAcupoint(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an acupoint opening", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(p::c_OpenAcupoint, "宠物不存在！", out);
        return;
    }
    WorldPet& pet = m_pets[static_cast<size_t>(ask.n1) - 1];
    if (ask.n2 < 1 || ask.n2 >= WorldPet::c_DanSlots) {
        Refuse(p::c_OpenAcupoint, "灵穴不存在！", out);
        return;
    }
    const uint32_t acupoint = static_cast<uint32_t>(ask.n2);
    if (pet.dans[acupoint] >= 0) {
        Refuse(p::c_OpenAcupoint, "灵穴已开启！", out);
        return;
    }
    const WorldAcupointRule rule = m_world.pets.AcupointRule(acupoint);
    if (static_cast<int64_t>(pet.level) < rule.level) {
        const std::string text = "宠物 " + std::to_string(rule.level) + " 级才能开启";
        Refuse(p::c_OpenAcupoint, text.c_str(), out);
        return;
    }
    const bool paid = rule.material && rule.count > 0;
    if (paid && (rule.item == 0 || CountItems(p::c_Bag, rule.item) < static_cast<uint32_t>(rule.count))) {
        Refuse(p::c_OpenAcupoint, "材料不足！", out);
        return;
    }
    if (paid) {
        std::vector<DevOutput> unsaid;
        TakeItems(p::c_Bag, rule.item, static_cast<uint32_t>(rule.count), &unsaid);
    }
    pet.dans[acupoint] = 0;
    PushNote(out, "pet " + std::to_string(ask.n1) + " opened acupoint " + std::to_string(acupoint));
    Tessarine::NetPacket_IntInt reply(p::c_OpenAcupoint);
    reply.n1 = ask.n1;
    reply.n2 = ask.n2;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Checked as the client checks it (the gathering cost in the bag, a free
// bag slot). The client's answer only shows the dan, so the cost (63) and
// the dan (63 or 64) are told first; the dan is one of the pet record's
// item set, picked by the session's seeded generator.
void DevSession::OnPetGatherDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_Int ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a dan gathering", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(p::c_GatherDan, "宠物不存在！", out);
        return;
    }
    const WorldPet& pet = m_pets[static_cast<size_t>(ask.n1) - 1];
    const WorldPetCost& cost = m_world.pets.gatherCost;
    const bool paid = cost.count > 0;
    if (paid && (cost.item == 0 || CountItems(p::c_Bag, cost.item) < static_cast<uint32_t>(cost.count))) {
        Refuse(p::c_GatherDan, "材料不足！", out);
        return;
    }
    if (!BagHasRoom()) {
        Refuse(p::c_GatherDan, "背包已满！", out);
        return;
    }
    const auto produce = m_world.pets.produce.find(pet.record);
    if (produce == m_world.pets.produce.end() || produce->second.empty()) {
        PushNote(out, "pet record " + std::to_string(pet.record) + " names no item set of dans");
        Refuse(p::c_GatherDan, "该宠物无法聚丹！", out);
        return;
    }
    SeedPetRandom(out);
    const std::vector<uint32_t>& dans = produce->second;
    std::uniform_int_distribution<size_t> pick(0, dans.size() - 1);
    const uint32_t dan = dans[pick(m_petRandom)];
    if (paid) TakeItems(p::c_Bag, cost.item, static_cast<uint32_t>(cost.count), out);
    PutInBag(dan, 1, out);
    PushNote(out, "pet " + std::to_string(ask.n1) + " gathered dan " + std::to_string(dan));
    Tessarine::NetPacket_Int reply(p::c_GatherDan);
    reply.n1 = static_cast<int>(dan);
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// The client sends the dan's item id. Checked: the slot open and empty, the
// dan (Classify 11) in the bag. The client's answer takes one from its bag,
// so it goes silently here too.
void DevSession::OnPetInlayDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_IntIntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a dan inlay", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(p::c_InlayDan, "宠物不存在！", out);
        return;
    }
    WorldPet& pet = m_pets[static_cast<size_t>(ask.n1) - 1];
    if (ask.n2 < 0 || ask.n2 >= WorldPet::c_DanSlots || pet.dans[ask.n2] < 0) {
        Refuse(p::c_InlayDan, "灵穴未开启！", out);
        return;
    }
    if (pet.dans[ask.n2] > 0) {
        Refuse(p::c_InlayDan, "该灵穴已镶嵌内丹！", out);
        return;
    }
    const auto food =
        ask.n3 > 0 ? m_world.pets.foods.find(static_cast<uint32_t>(ask.n3)) : m_world.pets.foods.end();
    if (food == m_world.pets.foods.end() || food->second.classify != WorldPetFood::c_InternalDan ||
        CountItems(p::c_Bag, food->first) < 1) {
        Refuse(p::c_InlayDan, "背包中没有该内丹！", out);
        return;
    }
    std::vector<DevOutput> unsaid;
    TakeItems(p::c_Bag, food->first, 1, &unsaid);
    pet.dans[ask.n2] = ask.n3;
    PushNote(out, "pet " + std::to_string(ask.n1) + " inlaid dan " + std::to_string(ask.n3) + " in slot " +
                      std::to_string(ask.n2));
    Tessarine::NetPacket_IntIntInt reply(p::c_InlayDan);
    reply.n1 = ask.n1;
    reply.n2 = ask.n2;
    reply.n3 = ask.n3;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Checked as the client checks it, in its order. The client's answer only
// empties the slot and tests again for a free bag slot, so the echo goes
// first and the dan reaches the bag after it (63 or 64).
void DevSession::OnPetPickDan(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace p = devsessionpets_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a dan pick", out)) return;
    if (ask.n1 < 1 || static_cast<size_t>(ask.n1) > m_pets.size()) {
        Refuse(p::c_PickDan, "宠物不存在！", out);
        return;
    }
    WorldPet& pet = m_pets[static_cast<size_t>(ask.n1) - 1];
    if (ask.n2 == 0) {
        Refuse(p::c_PickDan, "宠物初始内丹不可摘取哦！", out);
        return;
    }
    if (ask.n2 < 0 || ask.n2 >= WorldPet::c_DanSlots || pet.dans[ask.n2] < 1) {
        Refuse(p::c_PickDan, "该灵穴没有内丹！", out);
        return;
    }
    if (!BagHasRoom()) {
        Refuse(p::c_PickDan, "背包已满！", out);
        return;
    }
    const uint32_t dan = static_cast<uint32_t>(pet.dans[ask.n2]);
    pet.dans[ask.n2] = 0;
    PushNote(out, "pet " + std::to_string(ask.n1) + " gave back dan " + std::to_string(dan) + " from slot " +
                      std::to_string(ask.n2));
    Tessarine::NetPacket_IntInt reply(p::c_PickDan);
    reply.n1 = ask.n1;
    reply.n2 = ask.n2;
    d::PushFrame(out, d::SessionFrameOf(reply));
    PutInBag(dan, 1, out);
}

void DevSession::RemovePets(const std::set<uint32_t>& indexes) {
    std::vector<WorldPet> kept;
    std::map<uint32_t, PetOffer> offers;
    uint32_t removedBefore = 0;
    for (uint32_t index = 1; index <= m_pets.size(); ++index) {
        if (indexes.count(index)) {
            ++removedBefore;
            continue;
        }
        kept.push_back(m_pets[index - 1]);
        const auto offer = m_petOffers.find(index);
        if (offer != m_petOffers.end()) offers[index - removedBefore] = offer->second;
    }
    m_pets.swap(kept);
    m_petOffers.swap(offers);
}

}  // namespace devserver

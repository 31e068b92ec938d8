// The session's pet requests: carrying and resting a pet, and re-rolling
// its growth values, which the client then accepts or lets go.
#include <random>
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
const uint32_t c_OwnerLeadHero = 0;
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
    if (!m_petSeeded) {
        const uint32_t seed = std::random_device()();
        m_petRandom.seed(seed);
        m_petSeeded = true;
        PushNote(out, "pet re-rolls seeded with " + std::to_string(seed));
    }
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

}  // namespace devserver

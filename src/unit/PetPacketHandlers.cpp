/*
 * Turns decoded pet packets into changes on the lead hero, on another unit of its scene or on the
 * pet dialog. RegisterPetPacketHandlers binds each packet type and handler to an id; the dispatch
 * then reads the packet and calls the handler. Most answers go straight to a Pet_ operation of the
 * hero, while growth re-rolls and star rises write the pet's fields here and then raise pet
 * events, so fields have to be complete before the event. Handlers that only feed a dialog go
 * through the scene hooks and leave the pets alone.
 */
#include "unit/PetPacketHandlers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "map/SceneWithRole.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace petpackethandlers_detail {

const unsigned short c_PacketSubjectOfUnit = 56;
// Sent with the shown player's name once that player's pet list has ended, which makes the skills
// the next part requested.
const char* const c_NextSubjectOfShownPlayer = "Skill";
// Stands in w[1] of a list packet in place of a pet, so such a packet must not be used to
// initialize one.
const uint32_t c_PetListEnd = 0xFFFFFFFFu;
// The owner field that names the player on show and ends its pet list.
const uint32_t c_OwnerShownPlayer = 1;
// The up-star table holds percentages: 150 divided by this gives the ratio 1.5.
const float c_PercentDivisor = 100.0f;

// Gives an empty pointer both without an application and without a lead hero, so callers need a
// single test.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Packet fields are signed while the hero's pet operations take unsigned indices; -1 becomes
// 4294967295, a very large index rather than a negative one.
unsigned Index(int value) {
    return static_cast<unsigned>(value);
}

// A growth computed in single precision as an unsigned value: negative or
// not a number gives 0, beyond the range the largest value.
uint32_t SaturatedGrowth(float value) {
    if (!(value > 0.0f)) return 0;
    // The bound is 2^32, which a float holds exactly; UINT32_MAX itself would round up to it.
    // Converting a float at or above it to uint32_t is undefined, so the test has to come before
    // the cast.
    if (value >= 4294967296.0f) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// Adds in 64 bits so the total cannot wrap before it is compared: 4000000000 + 400000000 + 0 is
// 4400000000 and is stored as 4294967295.
uint32_t Sum3(uint32_t a, uint32_t b, uint32_t c) {
    const unsigned long long sum = static_cast<unsigned long long>(a) + b + c;
    return sum > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sum);
}

// The handler is a template argument whose signature contains P, so pairing a handler with the
// wrong packet type does not compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace petpackethandlers_detail

void ProcessPacket_AddPet(Iocp::Android::TcpClient*, NetPacket_AddPet& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMPetUnit> pet = stl::shared_ptr<QMPetUnit>::make();
    // The pet is filled from the packet before the hero receives it, so Pet_Add is never handed a
    // blank pet.
    pet->Initialize(hero, packet);
    hero->Pet_Add(pet, false);
}

// Handles both the entries of a pet list and its end marker. The owner field w[0] picks the hero
// first: 0 takes the lead hero, any other value the player on show. An entry becomes a new pet of
// that hero; the end marker creates none and may lead to a follow-up request.
void ProcessPacket_SynchPet(Iocp::Android::TcpClient*, NetPacketSynchPet& packet) {
    using namespace petpackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    stl::shared_ptr<QMHeroUnit> owner;
    if (packet.w[0] == 0) {
        owner = app->getLeadHero();
    } else {
        CMainGameLayer* layer = app->getMainGameLayer();
        if (!layer) return;
        owner = AppDelegate::getSceneHooks()->getShownPlayerHero(layer);
    }
    if (!owner) return;
    if (packet.w[1] != c_PetListEnd) {
        const stl::shared_ptr<QMPetUnit> pet = stl::shared_ptr<QMPetUnit>::make();
        pet->Initialize(owner, packet);
        owner->Pet_Add(pet, false);
        return;
    }
    // The end of the lead hero's own list (owner 0) needs no follow-up; only owner 1 goes on to
    // request the next part.
    if (packet.w[0] != c_OwnerShownPlayer) return;
    NetPacket_StringString next(c_PacketSubjectOfUnit);
    next.str1 = owner->get_Name();
    next.str2 = c_NextSubjectOfShownPlayer;
    app->netSend(next);
}

void ProcessPacket_PetGobbleUp(Iocp::Android::TcpClient*, NetPacket_GobbleUpArray& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (!hero) return;
    const std::vector<unsigned> pets(packet.pets.begin(), packet.pets.end());
    const std::vector<unsigned> slots(packet.eggSlots.begin(), packet.eggSlots.end());
    hero->Pet_GobbleUp(packet.petIndex, pets, slots, false);
}

void ProcessPacket_PetCarry(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (hero) hero->Pet_Carry(petpackethandlers_detail::Index(packet.n1), false);
}

void ProcessPacket_PetCancelCarry(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (hero) hero->Pet_CancelCarry(petpackethandlers_detail::Index(packet.n1), false);
}

void ProcessPacket_SynchPlayerPet(Iocp::Android::TcpClient*, NetPacket_SynchPlayerPet& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (!hero || !hero->scene) return;
    const SceneWithRole::UnitMap& units = hero->scene->m_Units;
    const SceneWithRole::UnitMap::const_iterator found = units.find(packet.unitId);
    // The unit may not be in the scene's map when the packet arrives; the packet is then dropped.
    if (found == units.end() || !found->second) return;
    // The new pet shape points weakly back at the unit it follows.
    found->second->SetPetActionShape(packet.petRecordId, packet.labelValue, hero->scene);
}

void ProcessPacket_PetResetAtt(Iocp::Android::TcpClient*, NetPacket_PetResetAtt& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMPetUnit> pet = hero->get_PetUnit(packet.petIndex);
    if (!pet) return;
    pet->strengthGrowth = packet.strengthGrowth;
    pet->intelligenceGrowth = packet.intelligenceGrowth;
    pet->muscleGrowth = packet.muscleGrowth;
    // growthSum is derived from the three growths, so it is recomputed whenever they change, and
    // before the event that announces the reset.
    pet->growthSum = petpackethandlers_detail::Sum3(pet->strengthGrowth, pet->intelligenceGrowth, pet->muscleGrowth);
    hero->petEvent(pet, PetEvent_Reset, 0, 0);
}

void ProcessPacket_PetResetSynchData(Iocp::Android::TcpClient*, NetPacket_IntIntInt& packet) {
    // The pet dialog's reset page shows the offered values; the model keeps
    // its values until 312 confirms.
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->setPetResetChangeDatas(layer, packet.n1, packet.n2, packet.n3);
}

void ProcessPacket_PetOpenAcupoint(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using petpackethandlers_detail::Index;
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (hero) hero->Pet_OpenAcupoint(Index(packet.n1), Index(packet.n2), false);
}

void ProcessPacket_PetGatherInternalDan(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // The pet dialog's gather page shows the gathered dan; the model is not
    // touched.
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    // The lead hero is only a condition here: without one the page is not filled, even if the
    // layer exists.
    if (layer && app->getLeadHero()) AppDelegate::getSceneHooks()->setGatherInternalDanData(layer, packet.n1);
}

void ProcessPacket_PetInlayInternalDan(Iocp::Android::TcpClient*, NetPacket_IntIntInt& packet) {
    using petpackethandlers_detail::Index;
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (hero) hero->Pet_InlayInternalDan(Index(packet.n1), Index(packet.n2), Index(packet.n3), false);
}

void ProcessPacket_PetPickInternalDan(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using petpackethandlers_detail::Index;
    const stl::shared_ptr<QMHeroUnit> hero = petpackethandlers_detail::LeadHero();
    if (hero) hero->Pet_PickInternalDan(Index(packet.n1), Index(packet.n2), false);
}

// Raises one pet by a star and consumes another. Everything that can refuse the rise (missing
// pets, egg record, table) is tested before the first write, so a refused packet leaves both pets
// as they were.
void ProcessPacket_PetUpStar(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace petpackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMPetUnit> rising = hero->get_PetUnit(Index(packet.n1));
    const stl::shared_ptr<QMPetUnit> fed = hero->get_PetUnit(Index(packet.n2));
    // A pet cannot be consumed by its own rise.
    if (!rising || !fed || rising == fed) return;
    const PetEggAttribute* egg =
        AttributeContent::__LoadAttributeList__<PetEggAttribute>("db/PetEggAttribute.xml").FindAttribute(rising->eggId);
    if (!egg) return;
    // Without the up-star table there is no percentage to apply.
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petUpStarTables.empty()) return;
    const std::vector<PetUpStarTable>& rows = theAtt.petUpStarTables;
    // Raised before the pair is chosen, so the percentage is that of the new star count: a pet
    // going from 2 to 3 stars looks up pair 3, or the last pair if the row is shorter.
    rising->stars += 1;
    // A quality beyond the table takes the last row. The empty table was ruled out above;
    // otherwise size() - 1 would wrap around.
    const PetUpStarTable& row = rows[std::min(static_cast<size_t>(rising->quality), rows.size() - 1)];
    // Stars past the row's pairs take its last pair.
    const size_t pair = std::min(static_cast<size_t>(rising->stars), static_cast<size_t>(PetUpStarTable::kPairs - 1));
    const float ratio = static_cast<float>(row.first[pair]) / c_PercentDivisor;
    // Pairs each growth field with the egg's maximum for it, so one loop treats all three alike.
    const struct {
        uint32_t QMPetUnit::*growth;
        uint32_t eggMax;
    } values[] = {
        {&QMPetUnit::strengthGrowth, egg->StrengthAptMaxValue},
        {&QMPetUnit::intelligenceGrowth, egg->IntelligenceAptMaxValue},
        {&QMPetUnit::muscleGrowth, egg->PhysiqueAptMaxValue},
    };
    // Each growth becomes the largest of three values: the rising pet's, the consumed pet's and
    // the table's share of the egg maximum. With 50 percent of 1800 the share is 900; growths of
    // 700 and 800 give 900, while 700 and 950 give 950.
    for (const auto& v : values) {
        const uint32_t kept = std::max((*rising).*(v.growth), (*fed).*(v.growth));
        (*rising).*(v.growth) = std::max(kept, SaturatedGrowth(ratio * static_cast<float>(v.eggMax)));
    }
    rising->growthSum = Sum3(rising->strengthGrowth, rising->intelligenceGrowth, rising->muscleGrowth);
    // Removed only after its growths were read, and before the count event, so that event carries
    // the number of pets left.
    hero->Del_Pet(fed);
    hero->petCountEvent(PetEvent_Count, static_cast<int>(hero->pets.size()));
    hero->petEvent(rising, PetEvent_StarUp, 0, 0);
    // The pet dialog's star-up page redraws.
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->setPetUpStarAttDatas(layer, rising);
}

// Passes the whole ranking to the layer; no lead hero is needed.
void ProcessPacket_Pet_TopList(Iocp::Android::TcpClient*, NetPacket_PetSoltTopList& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->showPetTopList(layer, packet);
}

// Has to run before pet packets can reach their handlers. Ids 309 and 310 share a packet type, as
// do 313 and 317, so there the compiler would not notice swapped ids or handlers.
void RegisterPetPacketHandlers() {
    using petpackethandlers_detail::Register;
    Register<NetPacket_AddPet, &ProcessPacket_AddPet>(306);
    Register<NetPacketSynchPet, &ProcessPacket_SynchPet>(307);
    Register<NetPacket_GobbleUpArray, &ProcessPacket_PetGobbleUp>(308);
    Register<NetPacket_Int, &ProcessPacket_PetCarry>(309);
    Register<NetPacket_Int, &ProcessPacket_PetCancelCarry>(310);
    Register<NetPacket_SynchPlayerPet, &ProcessPacket_SynchPlayerPet>(311);
    Register<NetPacket_PetResetAtt, &ProcessPacket_PetResetAtt>(312);
    Register<NetPacket_IntIntInt, &ProcessPacket_PetResetSynchData>(313);
    Register<NetPacket_IntInt, &ProcessPacket_PetOpenAcupoint>(315);
    Register<NetPacket_Int, &ProcessPacket_PetGatherInternalDan>(316);
    Register<NetPacket_IntIntInt, &ProcessPacket_PetInlayInternalDan>(317);
    Register<NetPacket_IntInt, &ProcessPacket_PetPickInternalDan>(318);
    Register<NetPacket_IntInt, &ProcessPacket_PetUpStar>(319);
    Register<NetPacket_PetSoltTopList, &ProcessPacket_Pet_TopList>(387);
}

}  // namespace Tessarine

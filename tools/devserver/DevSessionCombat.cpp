// The hero's combat value on a connection: summed as the client sums it and
// told as single value 24, so that the HUD, the role screen, the arena and
// the rankings show one number.
#include <vector>

#include "devserver/DevCombat.h"
#include "devserver/DevSession.h"

namespace devserver {

namespace devsessioncombat_detail {

const int c_CombatKind = 24;
// Bits 16-30 of the kind word ask the client to announce the change.
const int c_Announce = 1 << 16;

}  // namespace devsessioncombat_detail

uint32_t DevSession::HeroCombat() const {
    if (!m_hero) return 0;
    CombatHero hero;
    hero.profession = m_profession;
    hero.level = m_heroLevel;
    hero.vip = m_vipLevel;
    hero.wallets = &m_heroUnit;
    hero.pets = &m_pets;
    hero.hasCulture = m_world.FindSubject("CultureGod") != nullptr;
    for (size_t k = 0; k < WorldCulture::c_Kinds; ++k) hero.culture[k] = m_culture.page.bonus[k];
    // The client reads the dynasties 0 to 6 only.
    for (const auto& dynasty : m_famous.recruited)
        if (dynasty.first <= 6)
            for (const FamousMember& m : dynasty.second) hero.famous.push_back(m.id);
    hero.formations = m_famous.formations;
    for (unsigned s = 0; s < DevSkillBook::c_PassiveSlots; ++s)
        if (m_skills.Passive(s) != DevSkillBook::c_NoSkill) hero.passives.push_back(m_skills.Passive(s));
    const int32_t total = HeroCombatValues(m_world, hero).Total();
    return total < 0 ? 0u : static_cast<uint32_t>(total);
}

void DevSession::TellCombat(std::vector<DevOutput>* out, bool quiet) {
    namespace c = devsessioncombat_detail;
    if (!m_hero || !m_loaded) return;
    const uint32_t value = HeroCombat();
    m_arena.SetCombat(value);
    if (m_combatTold && value == m_combatValue) return;
    // At the loading's end it replaces the snapshot's quietly; later ones are
    // changes.
    SendValue(quiet ? c::c_CombatKind : c::c_CombatKind | c::c_Announce, value, out);
    m_combatTold = true;
    m_combatValue = value;
}

}  // namespace devserver

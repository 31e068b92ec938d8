/*
 * Keeps a hero's learned skills and the slots they sit in, from the stored page to the page
 * written back. Load fills the two learned lists first and the slots after them, since a slot may
 * only name a learned skill. A request makes all its checks before it touches the book, then
 * appends its answers to the caller's list; a refusal leaves just a reason. Learn and Raise go
 * through the same CheckLearn and CheckRaise that a caller can ask beforehand. Records come from
 * the world handed to Load, so before that no skill is found.
 */
#include "devserver/DevSkills.h"

#include <algorithm>

#include "base/XString.h"
#include "base/XmlParse.h"

namespace devserver {

namespace devskills_detail {

const unsigned short c_PacketKey = 298;
// Answers a raise as well as a learn: Raise sends the new skill's id under this number too.
const unsigned short c_PacketLearn = 299;
const unsigned short c_PacketPassive = 302;
const unsigned short c_PacketXP = 303;
const unsigned short c_PacketAssist = 304;

// The client's own refusal texts.
const char* const c_TextLearnLevel = "你的等级与该技能要求不符";
const char* const c_TextRaiseLevel = "你的等级未达到升级技能的要求";
const char* const c_TextProfession = "你的职业与该技能要求不符";

// Two values of classify count as active, 0 and 2. Load, Learn and SetKey decide by this test.
bool IsActiveKind(uint32_t k) {
    return k == DevSkillBook::c_Active || k == DevSkillBook::c_ActiveToo;
}
bool IsPassiveKind(uint32_t k) {
    return k == DevSkillBook::c_Passive;
}
bool IsXPKind(uint32_t k) {
    return k == DevSkillBook::c_XP;
}
// Learned skills of this kind, like those of the XP kind, sit in the passive list, because Learn
// puts whatever is not active there.
bool IsAssistKind(uint32_t k) {
    return k == DevSkillBook::c_Assist;
}


// Joins the ids with semicolons and no trailing one: 3 and 7 give "3;7", an empty list gives "".
std::string IdList(const std::vector<uint32_t>& ids) {
    std::string text;
    for (uint32_t id : ids) text += (text.empty() ? "" : ";") + std::to_string(id);
    return text;
}

SkillAnswer Two(unsigned short id, uint32_t n1, uint32_t n2) {
    SkillAnswer a;
    a.id = id;
    a.n1 = n1;
    a.n2 = n2;
    return a;
}

// Clears `two`, so that the 0 in n2 does not count as a number of the packet.
SkillAnswer One(unsigned short id, uint32_t n1) {
    SkillAnswer a = Two(id, n1, 0);
    a.two = false;
    return a;
}

std::string Named(uint32_t skill) {
    return "skill " + std::to_string(skill);
}

}  // namespace devskills_detail

void DevSkillBook::Load(const DevWorld& world, const std::string& page, unsigned profession, uint32_t level) {
    namespace d = devskills_detail;
    *this = DevSkillBook();
    // Just the pointer is kept, so the world must outlive the book or its next Load.
    m_world = &world;
    m_profession = profession;
    m_level = level;
    kdx_singlebyte::XmlParse node;
    // An empty or unreadable page gives a hero without skills. World, profession and level are set
    // by now, so Learn still works on such a book.
    if (page.empty() || !node.Parse(page.data(), static_cast<unsigned long>(page.size()))) return;

    for (uint32_t id : kdx_singlebyte::AttribUInt32List(node, "Active")) {
        const WorldSkill* record = world.FindSkill(id);
        // The IsLearned test drops an id the page lists twice.
        if (record && d::IsActiveKind(record->classify) && !IsLearned(id)) m_active.push_back(id);
    }
    // Any kind of record is taken here, since XP and assist skills share this list. An id already
    // kept from "Active" is not added again.
    for (uint32_t id : kdx_singlebyte::AttribUInt32List(node, "Passive"))
        if (world.FindSkill(id) && !IsLearned(id)) m_passive.push_back(id);

    // Works only once both lists are filled. It asks whether the skill is learned, not whether its
    // kind suits the slot; 0 counts as empty.
    auto slot = [&](const char* key) {
        const uint32_t id = kdx_singlebyte::AttribUInt32(node, key);
        return id != 0 && IsLearned(id) ? id : c_NoSkill;
    };
    // These names must stay those PageXml builds from a letter and the slot number, or a written
    // page would lose its slots when read back.
    static const char* const c_KeyNames[c_Keys] = {"c0", "c1", "c2", "c3", "c4"};
    static const char* const c_PassiveNames[c_PassiveSlots] = {"p0", "p1", "p2", "p3", "p4"};
    static const char* const c_AssistNames[c_AssistSlots] = {"f0", "f1"};
    for (unsigned k = 0; k < c_Keys; ++k) m_keys[k] = slot(c_KeyNames[k]);
    for (unsigned s = 0; s < c_PassiveSlots; ++s) m_passives[s] = slot(c_PassiveNames[s]);
    for (unsigned s = 0; s < c_AssistSlots; ++s) m_assists[s] = slot(c_AssistNames[s]);
    m_xp = slot("XP");
}

std::string DevSkillBook::PageXml() const {
    namespace d = devskills_detail;
    std::string xml = "<Skill Active=\"" + d::IdList(m_active) + "\" Passive=\"" + d::IdList(m_passive) + "\"";
    // An empty slot is left out rather than written as c_NoSkill. With skills 3 and 7 active and 3
    // on key 0 alone, the attributes are Active="3;7" Passive="" c0="3".
    auto put = [&xml](const std::string& key, uint32_t id) {
        if (id != c_NoSkill) xml += " " + key + "=\"" + std::to_string(id) + "\"";
    };
    for (unsigned k = 0; k < c_Keys; ++k) put("c" + std::to_string(k), m_keys[k]);
    for (unsigned s = 0; s < c_PassiveSlots; ++s) put("p" + std::to_string(s), m_passives[s]);
    for (unsigned s = 0; s < c_AssistSlots; ++s) put("f" + std::to_string(s), m_assists[s]);
    put("XP", m_xp);
    return xml + "/>";
}

bool DevSkillBook::IsLearned(uint32_t skill) const {
    return std::find(m_active.begin(), m_active.end(), skill) != m_active.end() ||
           std::find(m_passive.begin(), m_passive.end(), skill) != m_passive.end();
}

const WorldSkill* DevSkillBook::LearnedOfKind(uint32_t skill, bool (*kind)(uint32_t), const char* kindName,
                                              std::string* why) const {
    namespace d = devskills_detail;
    // m_world is null until Load has run; such a book refuses here instead of following the
    // pointer.
    const WorldSkill* record = m_world && skill != c_NoSkill ? m_world->FindSkill(skill) : nullptr;
    if (!record || !IsLearned(skill)) {
        *why = d::Named(skill) + " is not learned";
        return nullptr;
    }
    if (!kind(record->classify)) {
        *why = d::Named(skill) + " is not " + kindName + " skill";
        return nullptr;
    }
    return record;
}

void DevSkillBook::PlaceInSlots(uint32_t* slots, unsigned count, unsigned at, uint32_t skill, unsigned short id,
                                std::vector<SkillAnswer>* out) {
    // Clears the skill's other slots first and answers each, then fills `at`. With 5 in slot 0 and
    // 9 in slot 2, placing 9 at 0 answers (c_NoSkill, 2) and then (9, 0). The 5 pushed out gets no
    // answer of its own.
    for (unsigned s = 0; s < count; ++s) {
        if (s == at || slots[s] != skill) continue;
        slots[s] = c_NoSkill;
        out->push_back(devskills_detail::Two(id, c_NoSkill, s));
    }
    slots[at] = skill;
    out->push_back(devskills_detail::Two(id, skill, at));
}

bool DevSkillBook::CanLearn(const WorldSkill& record, const char* levelText, std::string* why,
                           const char** text) const {
    // The client's order: the level, then the profession.
    if (m_level < record.requireLevel) {
        *why = devskills_detail::Named(record.id) + " needs level " + std::to_string(record.requireLevel);
        *text = levelText;
        return false;
    }
    // requireProf holds one bit per profession: the value 5 admits professions 0 and 2 and refuses
    // 1. A shift by 32 or more is undefined in C++, so such a profession gets no bit and is
    // refused.
    const uint32_t bit = m_profession < 32 ? 1u << m_profession : 0;
    if ((record.requireProf & bit) == 0) {
        *why = devskills_detail::Named(record.id) + " is not for profession " + std::to_string(m_profession);
        *text = devskills_detail::c_TextProfession;
        return false;
    }
    return true;
}

bool DevSkillBook::SetKey(uint32_t skill, uint32_t key, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    // Key 0 can be neither set nor cleared by a request; it changes through Load, or through Raise
    // when its skill goes up a level.
    if (key == 0 || key >= c_Keys) {
        *why = "key " + std::to_string(key) + " is not one of 1..4";
        return false;
    }
    // Clearing a key that is empty already succeeds and is answered, unlike in SetPassive and
    // SetAssist.
    if (skill == c_NoSkill) {
        m_keys[key] = c_NoSkill;
        out->push_back(d::Two(d::c_PacketKey, c_NoSkill, key));
        return true;
    }
    if (!LearnedOfKind(skill, &d::IsActiveKind, "an active", why)) return false;
    // The skill on key 0 may not sit on a second key. An empty key 0 cannot match, because
    // c_NoSkill was handled above.
    if (skill == m_keys[0]) {
        *why = d::Named(skill) + " is the normal attack";
        return false;
    }
    // One answer: the client takes the skill off its other key itself.
    for (unsigned k = 1; k < c_Keys; ++k)
        if (m_keys[k] == skill) m_keys[k] = c_NoSkill;
    m_keys[key] = skill;
    out->push_back(d::Two(d::c_PacketKey, skill, key));
    return true;
}

const WorldSkill* DevSkillBook::CheckLearn(uint32_t skill, std::string* why, const char** text) const {
    namespace d = devskills_detail;
    *text = nullptr;
    const WorldSkill* record = m_world ? m_world->FindSkill(skill) : nullptr;
    if (!record) {
        *why = "no " + d::Named(skill);
        return nullptr;
    }
    if (IsLearned(skill)) {
        *why = d::Named(skill) + " is learned already";
        return nullptr;
    }
    // A higher level is reached through Raise only.
    if (record->level != 1) {
        *why = d::Named(skill) + " is not the first level of its line";
        return nullptr;
    }
    // An lv1 equal to this means the record belongs to no line, so two such records do not shut
    // each other out below.
    const _GUID none = {};
    for (const std::vector<uint32_t>* list : {&m_active, &m_passive}) {
        for (uint32_t id : *list) {
            // Compares lines rather than ids: with level 3 of a line learned, its level 1 is
            // refused although that id is in neither list.
            const WorldSkill* other = m_world->FindSkill(id);
            if (other && !(record->lv1 == none) && other->lv1 == record->lv1) {
                *why = d::Named(skill) + ": its line is learned already (" + d::Named(id) + ")";
                return nullptr;
            }
        }
    }
    return CanLearn(*record, d::c_TextLearnLevel, why, text) ? record : nullptr;
}

const WorldSkill* DevSkillBook::CheckRaise(uint32_t skill, std::string* why, const char** text) const {
    namespace d = devskills_detail;
    *text = nullptr;
    const WorldSkill* record = m_world ? m_world->FindSkill(skill) : nullptr;
    const _GUID none = {};
    if (!record) {
        *why = "no " + d::Named(skill);
        return nullptr;
    }
    // A record without a line must be refused before LearnedBelow, which would take any two
    // records with an empty lv1 for one line.
    if (record->level < 2 || record->lv1 == none) {
        *why = d::Named(skill) + " is not a higher level of a line";
        return nullptr;
    }
    if (LearnedBelow(*record) == c_NoSkill) {
        *why = d::Named(skill) + ": the level below it is not learned";
        return nullptr;
    }
    return CanLearn(*record, d::c_TextRaiseLevel, why, text) ? record : nullptr;
}

uint32_t DevSkillBook::LearnedBelow(const WorldSkill& record) const {
    for (const std::vector<uint32_t>* list : {&m_active, &m_passive}) {
        for (uint32_t id : *list) {
            const WorldSkill* other = m_world->FindSkill(id);
            // Only the level directly below counts: for a record of level 3 a learned level 2
            // matches, a learned level 1 does not.
            if (other && other->lv1 == record.lv1 && other->level + 1 == record.level) return id;
        }
    }
    return c_NoSkill;
}

// Takes no price: a caller that charges for the skill has to do so itself, and can ask CheckLearn
// first.
bool DevSkillBook::Learn(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    const char* text = nullptr;
    const WorldSkill* record = CheckLearn(skill, why, &text);
    if (!record) return false;
    (d::IsActiveKind(record->classify) ? m_active : m_passive).push_back(skill);
    out->push_back(d::One(d::c_PacketLearn, skill));
    return true;
}

bool DevSkillBook::Raise(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    const char* text = nullptr;
    const WorldSkill* record = CheckRaise(skill, why, &text);
    if (!record) return false;
    // The client raises its unit in place: the slots that held it keep it.
    const uint32_t old = LearnedBelow(*record);
    // Replaced in place, so the skill keeps its position in the list and in the page.
    for (std::vector<uint32_t>* list : {&m_active, &m_passive})
        std::replace(list->begin(), list->end(), old, skill);
    // `old` is a real skill here, as CheckRaise refuses when LearnedBelow finds none. With
    // c_NoSkill this would put the new skill into every empty slot.
    auto follow = [old, skill](uint32_t* slots, unsigned count) {
        for (unsigned s = 0; s < count; ++s)
            if (slots[s] == old) slots[s] = skill;
    };
    follow(m_keys, c_Keys);
    follow(m_passives, c_PassiveSlots);
    follow(m_assists, c_AssistSlots);
    if (m_xp == old) m_xp = skill;
    out->push_back(d::One(d::c_PacketLearn, skill));
    return true;
}

bool DevSkillBook::SetPassive(uint32_t skill, uint32_t slot, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    if (slot >= c_PassiveSlots) {
        *why = "passive slot " + std::to_string(slot) + " is not one of 0..4";
        return false;
    }
    if (skill == c_NoSkill) {
        // Emptying a slot that holds nothing is refused, so no answer goes out for it.
        if (m_passives[slot] == c_NoSkill) {
            *why = "passive slot " + std::to_string(slot) + " is empty";
            return false;
        }
        m_passives[slot] = c_NoSkill;
        out->push_back(d::Two(d::c_PacketPassive, c_NoSkill, slot));
        return true;
    }
    if (!LearnedOfKind(skill, &d::IsPassiveKind, "a passive", why)) return false;
    PlaceInSlots(m_passives, c_PassiveSlots, slot, skill, d::c_PacketPassive, out);
    return true;
}

bool DevSkillBook::SetXP(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    // c_NoSkill is refused here as not learned, so a request can replace the XP skill but not
    // clear it.
    if (!LearnedOfKind(skill, &d::IsXPKind, "an XP", why)) return false;
    m_xp = skill;
    out->push_back(d::One(d::c_PacketXP, skill));
    return true;
}

bool DevSkillBook::SetAssist(uint32_t skill, uint32_t slot, std::vector<SkillAnswer>* out, std::string* why) {
    namespace d = devskills_detail;
    if (slot >= c_AssistSlots) {
        *why = "assist slot " + std::to_string(slot) + " is not 0 or 1";
        return false;
    }
    if (skill == c_NoSkill) {
        if (m_assists[slot] == c_NoSkill) {
            *why = "assist slot " + std::to_string(slot) + " is empty";
            return false;
        }
        m_assists[slot] = c_NoSkill;
        out->push_back(d::Two(d::c_PacketAssist, c_NoSkill, slot));
        return true;
    }
    if (!LearnedOfKind(skill, &d::IsAssistKind, "an assist", why)) return false;
    // With two slots, moving a skill from one to the other gives two answers: the old slot
    // emptied, then the new one filled.
    PlaceInSlots(m_assists, c_AssistSlots, slot, skill, d::c_PacketAssist, out);
    return true;
}

}  // namespace devserver

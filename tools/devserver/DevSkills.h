#pragma once
// The hero's skills on one connection of the devserver: started from the
// world's "Skill" page, changed by the skill requests (298-304) as the
// server grants them, and written back as that page. No packets here: a
// request either changes the book and gives its answers, or is refused with
// a reason for the transcript.
#include <cstdint>
#include <string>
#include <vector>

#include "devserver/DevWorld.h"

namespace devserver {

// One answer of a skill request: the packet id and its one or two numbers
// (two = false: the packet carries one).
struct SkillAnswer {
    unsigned short id = 0;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    bool two = true;
};

class DevSkillBook {
public:
    static constexpr uint32_t c_NoSkill = 0xFFFFFFFFu;
    static constexpr unsigned c_Keys = 5;  // key 0 is the normal attack
    static constexpr unsigned c_PassiveSlots = 5;
    static constexpr unsigned c_AssistSlots = 2;

    // The skill kinds ("Classify") the requests tell apart.
    static constexpr uint32_t c_Active = 0;
    static constexpr uint32_t c_Passive = 1;
    static constexpr uint32_t c_ActiveToo = 2;
    static constexpr uint32_t c_XP = 5;
    static constexpr uint32_t c_Assist = 6;

    // Reads the page as the client does: ids that name no record (and, in
    // "Active", records of other kinds than active) are dropped, a slot that
    // names no learned skill stays empty. The hero's profession and level are
    // what learning is checked against.
    void Load(const DevWorld& world, const std::string& page, unsigned profession, uint32_t level);

    // The requests; false with *why set when refused (nothing changes).
    // Learn and Raise check what the book knows (the line, the profession,
    // the level), not the price: the session holds the money and goods (see
    // CheckLearn/CheckRaise).
    bool SetKey(uint32_t skill, uint32_t key, std::vector<SkillAnswer>* out, std::string* why);
    bool Learn(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why);
    bool Raise(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why);
    // The record a learn (299) or raise (300) would reach, nothing changed;
    // null when refused, with *why and, for the cases the client words
    // itself (level, profession), *text the client's own refusal text (else
    // null: the client never asks so).
    const WorldSkill* CheckLearn(uint32_t skill, std::string* why, const char** text) const;
    const WorldSkill* CheckRaise(uint32_t skill, std::string* why, const char** text) const;
    bool SetPassive(uint32_t skill, uint32_t slot, std::vector<SkillAnswer>* out, std::string* why);
    bool SetXP(uint32_t skill, std::vector<SkillAnswer>* out, std::string* why);
    bool SetAssist(uint32_t skill, uint32_t slot, std::vector<SkillAnswer>* out, std::string* why);

    // The page as the skills stand now.
    std::string PageXml() const;

    bool IsLearned(uint32_t skill) const;
    uint32_t Key(unsigned k) const { return k < c_Keys ? m_keys[k] : c_NoSkill; }
    uint32_t Passive(unsigned s) const { return s < c_PassiveSlots ? m_passives[s] : c_NoSkill; }
    uint32_t Assist(unsigned s) const { return s < c_AssistSlots ? m_assists[s] : c_NoSkill; }
    uint32_t XP() const { return m_xp; }

private:
    // The learned record of that id with the given kind; else null and *why.
    const WorldSkill* LearnedOfKind(uint32_t skill, bool (*kind)(uint32_t), const char* kindName,
                                    std::string* why) const;
    // Puts skill into slot `at` of `slots`, first emptying the slot that held
    // it (answered too, so that the client's slots stay as here).
    void PlaceInSlots(uint32_t* slots, unsigned count, unsigned at, uint32_t skill, unsigned short id,
                      std::vector<SkillAnswer>* out);
    // The learned skill one level below `record` in its line, or c_NoSkill.
    uint32_t LearnedBelow(const WorldSkill& record) const;
    // The hero's level and profession against the record; levelText is the
    // client's refusal text for a level short.
    bool CanLearn(const WorldSkill& record, const char* levelText, std::string* why, const char** text) const;

    const DevWorld* m_world = nullptr;
    unsigned m_profession = 0;
    uint32_t m_level = 0;
    // The learned skills in the page's two lists, in their order.
    std::vector<uint32_t> m_active;
    std::vector<uint32_t> m_passive;
    uint32_t m_keys[c_Keys] = {c_NoSkill, c_NoSkill, c_NoSkill, c_NoSkill, c_NoSkill};
    uint32_t m_passives[c_PassiveSlots] = {c_NoSkill, c_NoSkill, c_NoSkill, c_NoSkill, c_NoSkill};
    uint32_t m_assists[c_AssistSlots] = {c_NoSkill, c_NoSkill};
    uint32_t m_xp = c_NoSkill;
};

}  // namespace devserver

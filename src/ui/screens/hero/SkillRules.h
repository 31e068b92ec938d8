#pragma once
// The skill screens' rules: whether the player's hero can learn a family
// now, how far a learned skill can be raised, the order of the families not
// yet learned, and the value texts the description panels show.

#include <vector>

#include "base/XString.h"
#include "battle/SkillAttribute.h"

namespace Tessarine {

class QMHeroUnit;

// The player's hero can learn the record now: level reached and, when the
// record names an upgrade item, the backpack holds it (one in any slot for a
// count below 2, else at least the count). Coins and gold are not asked.
bool checkSkillCanLearn(const SkillAttribute* record);

// True when a sorts before b among the families not yet learned: a learnable
// record before one that is not, any record before a null one.
bool _SortNotLearnSkillHelper(const SkillAttribute* a, const SkillAttribute* b);

namespace skillrules {

// The raise state of a learned record against the record after it.
struct LevelUpState {
    const SkillAttribute* next = nullptr;
    bool reachable = false;   // a next level the hero's level reaches
    bool affordable = false;  // reachable, and coins, gold and item are at hand
};

// The record named by record's "NextSkill"; null on the last level (or null record).
const SkillAttribute* NextRecord(const SkillAttribute* record);
// The record of that id in the skill table; null for none.
const SkillAttribute* RecordOf(unsigned int id);
// The record of that GUID in the skill table; null for none.
const SkillAttribute* RecordOf(const _GUID& guid);

// The backpack (wallet 1) of hero holds the record's upgrade item as the
// rules ask; true without an upgrade item.
bool HasUpItem(const QMHeroUnit& hero, const SkillAttribute& record);
// The raise state of learned for hero (null hero or record: nothing reachable).
LevelUpState LevelUpStateOf(const QMHeroUnit* hero, const SkillAttribute* learned);

// Sorts the not-learned families (unstable, as the screen always did).
void SortNotLearned(std::vector<const SkillAttribute*>& records);

// Value texts of the description panels; all formats are translated through
// the checked format translation.
// "DamageMul" (per mille) as "%d%%" of value / 10.
kdx_singlebyte::XString DamageMulText(int32_t perMille);
// "Mana": from 10000 on a share, "%d%%" of (value - 10000) / 1000; else "%d".
kdx_singlebyte::XString ManaText(uint32_t mana, bool share);
inline bool IsManaShare(uint32_t mana) { return mana > 9999; }
// "CD" in whole seconds: "%ds" of ms / 1000.
kdx_singlebyte::XString CDText(uint32_t ms);
// A plain "%d".
kdx_singlebyte::XString NumberText(int value);
// "%d级" of a level.
kdx_singlebyte::XString LevelText(uint32_t level);
// "%d/%d" of have and need.
kdx_singlebyte::XString CountText(uint32_t have, uint32_t need);

}  // namespace skillrules

}  // namespace Tessarine

// The fighter record base includes the role record first. The role record's
// header defines RoleAttribute and only then includes this header (for the
// hero and buddy records built on BattleAttribute), so the include sits
// outside the guard: whichever header a file names first, RoleAttribute is
// complete before BattleAttribute derives from it.
#include "tables/RoleAttribute.h"

#ifndef TESSARINE_BATTLE_BATTLEDATA_H
#define TESSARINE_BATTLE_BATTLEDATA_H
// The fourteen battle stats every fighter, item, pet, formation, fashion and
// subject carries; the buff layer a battle controller keeps over a unit's
// stats; and the fighter record base.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XmlParse.h"

namespace Tessarine {

// Position of a stat in BattleData, counted from 1; 0 is no stat.
enum BattleDataClassify : int {
    BDC_None = 0,
    BDC_MaxLife = 1,
    BDC_MaxMana = 2,
    BDC_OriginAnger = 3,
    BDC_PhysicDamage = 4,
    BDC_PhysicDefence = 5,
    BDC_MagicDamage = 6,
    BDC_MagicDefence = 7,
    BDC_Critical = 8,
    BDC_Injury = 9,
    BDC_MoveSpeed = 10,
    BDC_Stiff = 11,
    BDC_Strenth = 12,
    BDC_Dexterity = 13,
    BDC_Intelligence = 14,
    BDC_Count = 14,
};

// Target of a buff effect and index of a buffed stat read: 1..14 as
// BattleDataClassify, then the groups and special pairs below.
enum BattleDataExClassify : int {
    BDEC_None = 0,
    BDEC_AllDamage = 50,     // pairs 4 and 6
    BDEC_AllDefence = 51,    // pairs 5 and 7
    BDEC_AllPrimary = 52,    // pairs 12, 13 and 14
    BDEC_SkillCD = 53,       // special pair 15: a skill's cooldown
    BDEC_Special54 = 54,     // special pair 16: carried, read by nothing
    BDEC_SkillStiff = 55,    // special pair 17: a skill's hit-stun power
    BDEC_SuperMan = 101,     // the invincible flag
    BDEC_TimePrison = 102,   // a time-prison floor: the tower's own bonuses apply
};

// A Stiff value above this makes the unit immune to hit-stun.
const long c_StiffImmuneThreshold = 999998;

// Fourteen stat pairs: first the value, second a per-mille bonus on it. A
// resolved pair holds the final value in both components.
class BattleData {
public:
    BattleData() {}

    TPoint<long> MaxLife;
    TPoint<long> MaxMana;
    TPoint<long> OriginAnger;
    TPoint<long> PhysicDamage;
    TPoint<long> PhysicDefence;
    TPoint<long> MagicDamage;
    TPoint<long> MagicDefence;
    TPoint<long> Critical;
    TPoint<long> Injury;
    TPoint<long> MoveSpeed;
    TPoint<long> Stiff;
    TPoint<long> Strenth;
    TPoint<long> Dexterity;
    TPoint<long> Intelligence;

    // The pair at a BattleDataClassify position (1..14); null outside.
    TPoint<long>* Pair(int classify);
    const TPoint<long>* Pair(int classify) const;
    // The XML name of a position (1..14); null outside.
    static const char* XmlName(int classify);

    // Reads (load non-zero) or writes the eleven role stats as attributes of
    // node; the result of the last attribute's conversion.
    signed char SerializeRoleXml(kdx_singlebyte::XmlNode& node, signed char load);
    // The same for the primary stats "Strenth", "Dexterity", "Intelligence".
    signed char SerializeHeroXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Adds all 28 numbers of other, pair by pair, component by component.
    BattleData& operator+=(const BattleData& other);

    // Zero-fills the block (owners clear a block so before summing into it).
    void Zero();

    // value × (1000 + bonus) / 1000 into both components (64-bit product,
    // truncating division).
    static void ResolvePair(TPoint<long>& pair);
    // Resolves all fourteen pairs.
    void Resolve();

    // The primary-stat rule: adds to the first components of physical and
    // magic attack and defence and of maximum life what strength S,
    // constitution C and wisdom W give.
    void AddPrimaryStats(long strength, long constitution, long wisdom);

    bool operator==(const BattleData& other) const;
    bool operator!=(const BattleData& other) const { return !(*this == other); }
};

// One effect of a buff record: target, added amount, per-mille bonus.
struct SingleBuffEffect {
    int32_t Classify = 0;  // a BattleDataExClassify value
    int32_t Amount = 0;
    int32_t Bonus = 0;

    // The translated stat name with the signed amount and bonus percentage;
    // empty for classify 0.
    kdx_singlebyte::XString GetDescription() const;
};

// The buff layer over a unit's stats: pairs 1..14 match BattleData, 15..17
// are the special pairs of classify 53, 54 and 55; then the invincible flag.
class BattleData_Buff {
public:
    static const int c_PairCount = 17;

    BattleData_Buff() { Clear(); }

    // Pairs by position 1..17 (first: added amount, second: per-mille bonus).
    TPoint<long> Pairs[c_PairCount];
    bool SuperMan;

    TPoint<long>* Pair(int position);
    const TPoint<long>* Pair(int position) const;

    // Zeroes every pair and the flag.
    void Clear();

    // Adds one buff effect (amount to the first, bonus to the second
    // component of each pair the classify names; 101 sets the flag; any
    // other classify changes nothing).
    void AddEffect(const SingleBuffEffect& effect);

    // Resolves the layer over the unit's base block once every buff has been
    // added: the primary pairs, then the primary-stat rule on the buffed
    // primary amounts, then pairs 1 to 11. Special pairs stay unresolved.
    void Resolve(const BattleData& base);

    // A buffed stat of classify 1..14: the unit's own first component plus
    // the layer's (buff may be null); 0 without a block or outside 1..14.
    static long GetBattleValue(const BattleData* base, const BattleData_Buff* buff, int classify);
    // A special value from base value b: 53..55 scale b by their pair, 50..52
    // (or no layer) give b, anything else 0.
    static long GetSpecialValue(const BattleData_Buff* buff, int classify, long b);
};

}  // namespace Tessarine

#endif  // TESSARINE_BATTLE_BATTLEDATA_H

#ifndef TESSARINE_BATTLE_BATTLEATTRIBUTE_H
#define TESSARINE_BATTLE_BATTLEATTRIBUTE_H
namespace Tessarine {

// Base of every fighter record: the role record, its battle data, skills and
// AI record.
class BattleAttribute : public RoleAttribute {
public:
    BattleAttribute();
    explicit BattleAttribute(_Ctor);
    BattleAttribute(const BattleAttribute& other) = default;
    BattleAttribute& operator=(const BattleAttribute& other) = default;
    ~BattleAttribute() override;

    // The role keys, the "BD" child's role stats, then "SkillId", "HpCount",
    // "BR", "BH", "AI", "Skills". Returns 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    _GUID SkillId;
    BattleData BD;
    uint32_t HpCount;  // life bars shown; the screen uses 1 for 0 and at most 5
    uint32_t BR;       // body width, added to a skill's range width
    uint32_t BH;       // body height; the hit box is centred at half of it
    _GUID AI;          // the BattleAIAttribute driving the unit
    std::vector<_GUID> Skills;
    uint32_t Reserved;  // a further value no table sets; 0
};

}  // namespace Tessarine
#endif

/*
 * Creates, copies, loads, saves and runs the two skill effectors, a heal and a battle buff.
 * RegisterEffectors files a creator for each kind under its class id, and CreateEffector looks ids
 * up there, so registration has to come first. SerializeXml then fills the new object from its XML
 * node, and DoEffector runs it on the units it is handed. Only the heal changes a unit; the buff
 * kind just answers whether it applies.
 */
#include "battle/SkillEffector.h"

#include <climits>

#include "base/XString.h"
#include "battle/BattleData.h"
#include "cocos2d/CCCommon.h"
#include "map/UnitMoveInBattle.h"
#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

namespace skilleffector_detail {

using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;

typedef KDXFactoryT<unsigned long long, SkillEffector> EffectorFactory;

// A new copy of an effector, holding its only reference.
template <class Kind>
REF<SkillEffector> CloneOf(const Kind& source) {
    REF<Kind> copy;
    copy.CreateInstance(source);
    return REF<SkillEffector>(copy.get());
}

}  // namespace skilleffector_detail

// ---- SkillEffector ----

void SkillEffector::RegisterEffectors() {
    using skilleffector_detail::EffectorFactory;
    // The class id is the lookup key in CreateEffector, so a kind left out here cannot be created
    // from a record even though its class compiles.
    EffectorFactory* factory = EffectorFactory::GetInstance();
    factory->Register(SkillEffector_Recover::CLASS_ID,
                      &KDXFactoryCreatorImplT<SkillEffector_Recover, SkillEffector>::sm_Factory, "治疗");
    factory->Register(SkillEffector_BattleBuff::CLASS_ID,
                      &KDXFactoryCreatorImplT<SkillEffector_BattleBuff, SkillEffector>::sm_Factory,
                      "战斗内BUFF");
}

REF<SkillEffector> SkillEffector::CreateEffector(unsigned long long id) {
    return skilleffector_detail::EffectorFactory::GetInstance()->Create(id);
}

// ---- SkillEffector_Recover ----

REF<SkillEffector> SkillEffector_Recover::Clone() const {
    return skilleffector_detail::CloneOf(*this);
}

// One body serves both directions: with load set the attributes fill the fields, otherwise the
// fields are written to the node. The result is true in either case, so it tells the caller
// nothing about missing attributes.
bool SkillEffector_Recover::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace skilleffector_detail;
    const signed char bRead = load ? 1 : 0;
    SerializeXmlEnumAtt(bRead, node, "Target", Target);
    SerializeXmlEnumAtt(bRead, node, "Type", Type);
    SerializeXmlAttCvtEx(bRead, node, "Value", Value, PropertyConvert<TPoint<long>, XString>());
    return true;
}

// With value (200, 150) and life 3000 the share is 3000 * 150 / 1000 = 450 and the heal is 650.
// The division truncates, so life 5 at 150 per mille adds 0.
unsigned long SkillEffector_Recover::HealAmount(const TPoint<long>& value, long life) {
    long long share = 0;
    if (value.y != 0) {
        long long product = 0;
        // On overflow the product is pinned to the limit its sign calls for: negative when exactly
        // one factor is negative, otherwise positive.
        if (__builtin_mul_overflow(static_cast<long long>(life), static_cast<long long>(value.y), &product))
            product = ((life < 0) != (value.y < 0)) ? LLONG_MIN : LLONG_MAX;
        share = product / 1000;
    }
    long long heal = 0;
    // A sum can only overflow when both parts have the same sign, so the sign of share alone picks
    // the limit.
    if (__builtin_add_overflow(static_cast<long long>(value.x), share, &heal))
        heal = share < 0 ? LLONG_MIN : LLONG_MAX;
    // A negative heal would wrap to a huge one as an unsigned number.
    if (heal < 0) {
        cocos2d::CCLog("SkillEffector_Recover: negative heal %lld (value %ld, %ld, life %ld) counted as 0",
                       heal, value.x, value.y, life);
        return 0;
    }
    return static_cast<unsigned long>(heal);
}

bool SkillEffector_Recover::DoEffector(QMBattleUnit* first, QMBattleUnit* second, const SkillAttribute* skill,
                                       const stl::shared_ptr<BattleUnitsManager>& battle) {
    (void)second;
    (void)skill;
    (void)battle;
    // The heal goes to the owner; without one there is nobody to heal.
    if (!first) return false;
    const unsigned long heal = HealAmount(Value, first->GetBattleDataWithBuff(BDC_MaxLife));
    // AddLife and the damage display get an int, so the heal is capped first; narrowing a larger
    // value could turn it negative.
    const int amount = heal > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(heal);
    first->AddLife(amount);
    first->battleSkill.ShowSingleDamage(amount, false, 0.0f, true, 0);
    return true;
}

bool SkillEffector_Recover::QueryInterface(KDX_IID iid, void** out) {
    if (QueryOwnInterface(CLASS_ID, iid, out)) return true;
    return SkillEffector::QueryInterface(iid, out);
}

// ---- SkillEffector_BattleBuff ----

REF<SkillEffector> SkillEffector_BattleBuff::Clone() const {
    return skilleffector_detail::CloneOf(*this);
}

bool SkillEffector_BattleBuff::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    using namespace skilleffector_detail;
    const signed char bRead = load ? 1 : 0;
    SerializeXmlAttCvt(bRead, node, "Buff", Buff, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvt(bRead, node, "Secs", Secs, PropertyConvert<unsigned int, XString>());
    // Loading has to write into Target itself; a value read into the int copy used for saving
    // would be lost.
    if (bRead) {
        SerializeXmlEnumAtt(bRead, node, "T", Target);
    } else {
        // Written even when 0, as the other two keys.
        int trigger = static_cast<int>(Target);
        SerializeXmlAttCvt(bRead, node, "T", trigger, PropertyConvert<int, XString>());
    }
    return true;
}

// Needs a skill and a second unit that has a controller; first is ignored. For an effector run on
// attack the owner is passed as both units, so second is then the owner.
bool SkillEffector_BattleBuff::DoEffector(QMBattleUnit* first, QMBattleUnit* second,
                                          const SkillAttribute* skill,
                                          const stl::shared_ptr<BattleUnitsManager>& battle) {
    (void)first;
    (void)battle;
    // The server adds the buff itself; this only tells whether it applies.
    return skill && second && second->controller;
}

bool SkillEffector_BattleBuff::QueryInterface(KDX_IID iid, void** out) {
    if (QueryOwnInterface(CLASS_ID, iid, out)) return true;
    return SkillEffector::QueryInterface(iid, out);
}

}  // namespace Tessarine

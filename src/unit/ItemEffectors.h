/*
 * Defines the effects an item can have when used, each a subclass of ItemEffector with its own
 * 64-bit CLASS_ID. The fields are the effect's parameters and are passed through SerializeXml;
 * Clone hands out a further effector by REF. TestDoEffector takes the unit as const and answers
 * with an int, while DoEffector may change the unit and answers with a bool, so the two results
 * are not interchangeable. Item_Combo_Effector holds two further effectors, which lets one item
 * carry several effects.
 */
#pragma once
// The item effector classes: the rules of using an item (may it be used,
// what the client does itself, what it is described as). The server applies
// every lasting change.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/SkillAttribute.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"

namespace Tessarine {

// Kinds of value an Item_AddValue_Effector adds: 0..7 currencies, 20..28
// single values, 34..37 pet and cultivation values.
enum ItemAddValueClassify : int {
    // Only three kinds have enumerators. Because int is fixed as the underlying type, any other
    // kind, such as 34, can still be held by casting the number.
    ItemAddValue_Copper = 0,
    ItemAddValue_Stamina = 20,
    ItemAddValue_Exp = 23,
};

// 0: the egg hatches a pet; 1: the egg feeds pet upgrades.
enum PetEggClassify : int {
    PetEggClassify_Hatch = 0,
    PetEggClassify_UpgradeFood = 1,
};

// The name of a value kind for descriptions (source text); empty for kinds
// without one.
const char* ItemAddValueName(long long kind);

// Duration text of whole hours, minutes and (below an hour) seconds.
kdx_singlebyte::XString ItemDurationText(uint32_t secs);

// Whether adding amount to the stamina goes beyond the maximum plus 10000
// (the server's margin), compared as unsigned numbers.
bool ItemStaminaExceeds(long long amount, uint32_t stamina, uint32_t maxStamina);

// Joins two effectors into one. A part may itself be a combo, so more than two effects can be
// nested.
class Item_Combo_Effector : public ItemEffector {
public:
    // Must differ from the CLASS_ID of every other effector. Before C++17, binding it to a const
    // reference or taking its address also needs a definition outside the class.
    static constexpr unsigned long long CLASS_ID = 0xF2AD357C512D6D14ULL;
    Item_Combo_Effector() : Part0(), Part1(), Part0ClassID(0), Part1ClassID(0) {}
    // Copying is declared by hand here, whereas the other effectors here rely on memberwise
    // copying. A field added to this class must therefore be added to both the copy constructor
    // and the assignment.
    Item_Combo_Effector(const Item_Combo_Effector& other);
    Item_Combo_Effector& operator=(const Item_Combo_Effector& other);
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    // goods comes by value, so the callee owns a share and the stack stays alive until the call
    // returns, even if its other owners let go of it meanwhile.
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;

    REF<ItemEffector> Part0;
    REF<ItemEffector> Part1;
    // The ids sit beside the parts as separate fields, and assigning Part0 or Part1 directly does
    // not update them. Set each part and its id together.
    unsigned long long Part0ClassID;
    unsigned long long Part1ClassID;
};

// Adds an amount of the kind named by Classify; the same fields serve currencies, single values
// and pet values, so Value means nothing without Classify.
class Item_AddValue_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x1FBFB3A9512C247FULL;
    Item_AddValue_Effector() : Classify(ItemAddValue_Exp), Value(), ValueM(), AutoUse(true) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    bool IsAutoUse() const override { return AutoUse; }
    // One non-zero coordinate is enough: (0, 5) is valid and (0, 0) is not. ValueM and Classify
    // are not looked at, and a negative amount counts as valid.
    virtual bool IsValid() const { return Value.x != 0 || Value.y != 0; }

    ItemAddValueClassify Classify;
    // long has 32 bits on 32-bit Android and 64 bits on 64-bit Android, so the largest amount
    // depends on the build.
    TPoint<long> Value;
    TPoint<long> ValueM;
    bool AutoUse;
};

// Is both an effector and a drop record through two bases. Converting between the base pointers
// can shift the address, so use static_cast or dynamic_cast, never a cast through void*.
class Item_Drop_Effector : public ItemEffector, public GoodsDropInstance {
public:
    static constexpr unsigned long long CLASS_ID = 0xA12A856F5184B2B1ULL;
    Item_Drop_Effector() : GoodsDropInstance(), FreeSlot(0), AutoUse(true) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    // desc is inherited and returned as it stands; FreeSlot and AutoUse do not affect the text.
    kdx_singlebyte::XString GetDescription() override { return desc; }
    bool IsAutoUse() const override { return AutoUse; }

    uint32_t FreeSlot;
    bool AutoUse;
};

// Covers both uses of a pet egg, with Classify choosing between them. GetPetAtt is not const, so
// the const methods TestDoEffector and IsValid cannot call it on this object, while DoEffector and
// GetDescription can.
class Item_Pet_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xF418F571525D028FULL;
    Item_Pet_Effector();
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    virtual bool IsValid() const;

    // The egg record, cached once found; empty while PetEgg names none.
    REF<PetEggAttribute> GetPetAtt();

    PetEggClassify Classify;
    _GUID PetEgg;
    int32_t Exp;

private:
    // A plain assignment to PetEgg leaves this cache untouched. Copying the object copies both
    // fields, so a copy starts with the same pairing.
    REF<PetEggAttribute> m_pPetAtt;
};

// Refers to its skill by GUID alone and keeps no skill record.
class Item_UseSkill_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xF858E45353047AA7ULL;
    Item_UseSkill_Effector() : Skill() {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    virtual bool IsValid() const;

    _GUID Skill;
};

// Has the same single field as Item_UseSkill_Effector, so the two are told apart by CLASS_ID and
// their overrides, not by their data.
class Item_LearnSkill_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xC097BB3152D66546ULL;
    Item_LearnSkill_Effector() : Skill() {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    virtual bool IsValid() const;

    _GUID Skill;
};

// Offers no IsValid, so a default object with FashionType 0 cannot be told from a loaded one that
// holds 0.
class Item_GetFashion_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xED564E3454195084ULL;
    Item_GetFashion_Effector() : FashionType(0) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;

    int32_t FashionType;
};

class Item_AddState_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x7B038E7453047E66ULL;
    // Count starts at 1, so a fresh object already passes IsValid, although its State is still the
    // zero value.
    Item_AddState_Effector() : State(static_cast<PassiveSkillState>(0)), Count(1), Secs(0), value(), Mark(0) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    // Fails only when both are zero: Count 0 with Secs 30 passes, and so does Count 1 with Secs 0.
    virtual bool IsValid() const { return Count != 0 || Secs != 0; }

    PassiveSkillState State;
    uint32_t Count;
    uint32_t Secs;
    TPoint<long> value;
    int32_t Mark;
};

class Item_InternalDan_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x18FF4DE6539FBAD6ULL;
    Item_InternalDan_Effector() : Buff(), Odds(0), Exp(0), CombatValue(0) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
    virtual bool IsValid() const;

    _GUID Buff;
    // For example, 250 is a 25 percent chance and 1000 is certainty.
    int32_t Odds;  // thousandths
    int32_t Exp;
    int32_t CombatValue;
};

// Pairs an item GUID with an unsigned count, which starts at zero.
class Item_Fragment_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x9B5121CB540684D9ULL;
    Item_Fragment_Effector() : nNum(0), guidItem() {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    // Gives an empty string, so code that joins effect texts, as for a combo, has to allow for a
    // part without one.
    kdx_singlebyte::XString GetDescription() override { return kdx_singlebyte::XString(); }

    uint32_t nNum;
    _GUID guidItem;
};

// Declares its fields in the opposite order to Item_Fragment_Effector. Members are initialised in
// declaration order, so keep the initialiser list in step when moving them.
class Item_Famous_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x484F3C495423CA24ULL;
    Item_Famous_Effector() : guidItem(), nValue(0) {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override { return kdx_singlebyte::XString(); }

    _GUID guidItem;
    uint32_t nValue;
};

// Has no fields of its own; what sets it apart is its CLASS_ID and its overrides.
class Item_ChangeNameCard_Effector : public ItemEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x7DD44EAE54574D66ULL;
    Item_ChangeNameCard_Effector() {}
    REF<ItemEffector> Clone() const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int TestDoEffector(const QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) const override;
    bool DoEffector(QMEquipableUnit* unit, stl::shared_ptr<QMGoods> goods) override;
    kdx_singlebyte::XString GetDescription() override;
};

}  // namespace Tessarine

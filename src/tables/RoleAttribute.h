#pragma once
// Character records: the role record every character record starts from, the
// hero profession record, the hireable buddy and the pet.
//
// RoleAttribute is defined before the battle header is included: that header
// derives the fighter record base from it, and the hero and buddy records
// below derive from the fighter record base.

#include <cstdint>
#include <map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "tables/Attributes.h"

namespace Tessarine {

// Defined with the item records; only its width matters here.
enum ProfessionClassify : unsigned int;
// Defined with the skill records; the learnable-skill map is keyed by it.
enum SkillClassify : int;

// Base of every character record.
class RoleAttribute : public Attributes {
public:
    RoleAttribute();
    explicit RoleAttribute(_Ctor tag);
    // Every field, the VIP level included; the copy has its own count of 1.
    RoleAttribute(const RoleAttribute& other) = default;
    RoleAttribute& operator=(const RoleAttribute& other) = default;
    ~RoleAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // Empty when the unit should show Name instead.
    kdx_singlebyte::XString ShowName;
    kdx_singlebyte::XString Title;
    kdx_singlebyte::XString Action;
    kdx_singlebyte::XString HeadIcon;
    kdx_singlebyte::XString HeadIcon2;
    ProfessionClassify Profession;
    int32_t Level;
    kdx_singlebyte::XString Info;
    kdx_singlebyte::XString Sound;
    kdx_singlebyte::XString BeAttackSound;
    float ShapeColorH;
    float ShapeColorS;
    float ShapeColorL;
    // Set on a unit's own copy, never by a table file.
    uint32_t VipLevel;
};

}  // namespace Tessarine

#include "battle/BattleData.h"

namespace Tessarine {

// Skill kinds the learnable-skill map of a profession holds, with their keys.
const int c_LearnSkillKindActive = 0;
const int c_LearnSkillKindPassive = 1;
const int c_LearnSkillKindXP = 5;
const int c_LearnSkillKindFamous = 6;

// One record per hero profession.
class HeroAttribute : public BattleAttribute {
public:
    typedef std::map<SkillClassify, std::vector<_GUID>> LearnSkillMap;

    HeroAttribute();
    explicit HeroAttribute(_Ctor tag);
    HeroAttribute(const HeroAttribute& other) = default;
    HeroAttribute& operator=(const HeroAttribute& other) = default;
    ~HeroAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // The first-level skill GUIDs of one kind; empty for a kind the map lacks.
    const std::vector<_GUID>& GetLearnSkills(int kind) const;

    kdx_singlebyte::XString ProfessionSexDesc;
    kdx_singlebyte::XString ProfessionSexIcon;
    kdx_singlebyte::XString ProfessionSexImage;
    int32_t Money;
    int32_t Gold;
    kdx_singlebyte::XString Scene;
    TPoint<long> Location;
    int32_t Backpack;
    std::vector<_GUID> Goods;
    uint32_t Interval;
    LearnSkillMap LearnSkills;
};

// A companion the hero can hire; its level travels as "Lv".
class BuddyAttribute : public BattleAttribute {
public:
    BuddyAttribute();
    explicit BuddyAttribute(_Ctor tag);
    BuddyAttribute(const BuddyAttribute& other) = default;
    BuddyAttribute& operator=(const BuddyAttribute& other) = default;
    ~BuddyAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // Copper (money kind 0) hiring needs.
    uint32_t Cost;
    // Lowest single value of kind 26 hiring needs.
    uint32_t Quality;
    // Lowest VIP level hiring needs.
    uint32_t Vip;
    // Missions to complete before hiring.
    std::vector<uint32_t> CompleteMission;
    std::vector<_GUID> Goods;
    // The buddy's town NPC record.
    _GUID RefPopulace;
};

class PetAttribute : public Attributes {
public:
    // Scale 100: pets made from packets are drawn at their natural size.
    PetAttribute();
    explicit PetAttribute(_Ctor tag);
    ~PetAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    kdx_singlebyte::XString Action;
    kdx_singlebyte::XString HeadIcon;
    kdx_singlebyte::XString Info;
    // Shape scale in percent.
    uint32_t Scale;
    _GUID RandomItemList;
    _GUID ProduceItemList;
};

}  // namespace Tessarine

#pragma once
// Famous persons, formations, helper pages with their entries, and
// achievements with their steps.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "tables/Attributes.h"

namespace Tessarine {

// The function a helper entry leads to; the helper screen knows 1 to 23.
enum HelperOptionClassify : int {
    HelperOption_None = 0,
    HelperOption_First = 1,
    HelperOption_Last = 23,
};

// Kind of progress an achievement counts (1 to 39).
enum Achievement_Type : int {
    Achievement_Type_None = 0,
    Achievement_Type_First = 1,
    Achievement_Type_Last = 39,
};

// Group the achievement screen lists an achievement under (1 to 5).
enum Achievement_Group : int {
    Achievement_Group_None = 0,
    Achievement_Group_First = 1,
    Achievement_Group_Last = 5,
};

// An item a famous person accepts: the relation it gives and a gold value.
struct FamousGiftItem {
    _GUID GuidItem{};
    uint32_t Relation = 0;
    uint32_t Gold = 0;
};

// Goods of a famous person: type, count and range, in that order.
struct FamousGoods {
    _GUID goodguid{};
    uint32_t nType = 0;
    uint32_t nNum = 0;
    uint32_t nMax = 0;
    uint32_t nMin = 0;
};

// Goods that teach a skill, with the number needed.
struct FamousSkillGoods {
    _GUID goodguid{};
    _GUID skillguid{};
    uint32_t nGoodsNum = 0;
};

class FamousAttribute : public Attributes {
public:
    FamousAttribute();
    explicit FamousAttribute(_Ctor tag);
    ~FamousAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // The animation of a relation state: 0 and 1 the first, 2 to 4 the next
    // three; the null GUID for any other state.
    _GUID GetStateAnimate(uint32_t state) const;
    // The relation value of state 0 to 4; 0 for any other state.
    uint32_t GetStateValue(uint32_t state) const;

    kdx_singlebyte::XString ICONWAYS;
    uint32_t Relation;
    uint32_t Quality;
    uint32_t Experience;
    uint32_t Exchange;
    uint32_t UseGold;
    uint32_t Reputation;
    uint32_t MaxReputation;
    uint32_t nRandGoods;
    uint32_t nRandEvent[4];
    uint32_t nRandFamousSuccess;
    uint32_t nVisitAddSpeedGold;
    uint32_t nStartMoney;
    uint32_t nEndMoney;
    // Era 0 to 6; the roster's era tab is 6 minus it.
    uint32_t nChaoDai;
    uint32_t nTime;
    kdx_singlebyte::XString Like;
    kdx_singlebyte::XString sSdesc;
    uint32_t m_nID;
    uint32_t m_nType;
    uint32_t nState;
    uint32_t nStateValue[5];
    _GUID m_Animate[4];
    _GUID m_FamousAnimate;
    kdx_singlebyte::XString sFindStr;
    std::vector<FamousGiftItem> ItemGuids;
    std::vector<_GUID> FamousGuids;
    std::vector<FamousGoods> GoodsVect;
    std::vector<FamousSkillGoods> SkillGoods;
    BattleData BD;
};

// A famous person of a formation and the relation state it must reach.
struct FamousFormationMember {
    _GUID GUID{};
    uint32_t state = 0;
};

class FormationAttribute : public Attributes {
public:
    FormationAttribute();
    explicit FormationAttribute(_Ctor tag);
    ~FormationAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // The stat pair at position index - 1 of the bonus block; (0, 0) outside
    // positions 1 to 14.
    TPoint<long> getValueByIndex(unsigned long index) const;
    // Positions 1 to 14, ascending, whose pair is not zero; never 6 (the
    // magic attack pair).
    std::vector<uint32_t> getValueIndex() const;

    kdx_singlebyte::XString strFormationName;
    kdx_singlebyte::XString Icon;
    uint32_t nLv;
    std::vector<FamousFormationMember> Members;
    BattleData BD;
    _GUID nextFormation;
    uint32_t nQuality;
    // A first-level record names itself.
    _GUID FormationLev1;
};

// One entry of a helper page: the GUID of a HelperOptionAttribute.
class HelperOptionUnit : public Attributes {
public:
    HelperOptionUnit() : Attributes(), OptionGrid() {}
    explicit HelperOptionUnit(_Ctor tag) : Attributes(tag), OptionGrid() {}
    ~HelperOptionUnit() override {}

    // "OptionGrid" alone.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    _GUID OptionGrid;
};

class HelperAttribute : public Attributes {
public:
    HelperAttribute() : Attributes(), Options() {}
    explicit HelperAttribute(_Ctor tag) : Attributes(tag), Options() {}
    ~HelperAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    std::vector<REF<HelperOptionUnit>> Options;
};

class HelperOptionAttribute : public Attributes {
public:
    HelperOptionAttribute() : HelperOptionAttribute(_Ctor()) {}
    explicit HelperOptionAttribute(_Ctor tag) : Attributes(tag), Classify(HelperOption_None), Icon(), Des() {}
    ~HelperOptionAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // True for the kinds 1 to 23 the helper screen can lead to.
    static bool IsKnownClassify(HelperOptionClassify classify) {
        return classify >= HelperOption_First && classify <= HelperOption_Last;
    }

    HelperOptionClassify Classify;
    kdx_singlebyte::XString Icon;
    kdx_singlebyte::XString Des;
};

// One step of an achievement; its name travels as "name".
class Achievement_SubAttribute : public Attributes {
public:
    Achievement_SubAttribute();
    explicit Achievement_SubAttribute(_Ctor tag);
    ~Achievement_SubAttribute() override {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    int32_t Num;
    int32_t SpecialValue;
    _GUID Monster;
    int32_t BattleStage;
    int32_t Gold;
    _GUID good1;
    int32_t good1Num;
    _GUID good2;
    int32_t Coin;
    int32_t Drug;
    int32_t Potential;
};

// Its id travels as "Id".
class AchievementAttribute : public Attributes {
public:
    AchievementAttribute();
    explicit AchievementAttribute(_Ctor tag);
    AchievementAttribute(const AchievementAttribute& other);
    ~AchievementAttribute() override {}

    // Copies the id, GUID, name, group, type, order and the steps.
    AchievementAttribute& operator=(const AchievementAttribute& other);

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    Achievement_Group group;
    Achievement_Type type;
    int32_t OrderId;
    std::vector<REF<Achievement_SubAttribute>> Steps;
};

}  // namespace Tessarine

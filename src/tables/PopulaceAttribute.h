#pragma once
// Town NPC records: how an NPC looks and talks, its missions, where it stands
// and the functions it offers; the show/hide rules of NPC shapes in scene
// files; and the NPC functions, made by class id from "Effector" children.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/RoleAttribute.h"

namespace Tessarine {

class QMHeroUnit;
class QMPopulaceUnit;

// What an NPC show/hide rule tests.
enum PopulaceHideClassify : int {
    PopulaceHide_Always = 0,
    PopulaceHide_MissionHeld = 1,
    PopulaceHide_MissionPayable = 2,
    PopulaceHide_MissionCompleted = 3,
    PopulaceHide_BattleScheduled = 4,
};

// The kind of an NPC function, by which the interaction dialog labels it.
enum PopulaceEffectorClassify : int {
    PopulaceEffector_None = 0,
    PopulaceEffector_AcceptMission = 1,
    PopulaceEffector_MissionUnderway = 2,
    PopulaceEffector_CompleteMission = 3,
    PopulaceEffector_Shop = 4,
    PopulaceEffector_BattleActivity = 5,
    PopulaceEffector_FixTimeBattleActivity = 6,
    PopulaceEffector_TreasureShop = 7,
};

// One "rule" child of an NPC shape: when the rule matches, Show decides.
class PopulaceShowHideRule {
public:
    PopulaceShowHideRule() : Classify(PopulaceHide_Always), Mission(0), Battle(0), Show(1) {}

    // Every key reads as 0 when absent, so a rule without "Show" hides. 1.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Kind 0 always; kinds 1 to 3 need a mission, kind 4 a battle.
    bool IsValid() const;

    PopulaceHideClassify Classify;
    uint32_t Mission;
    uint32_t Battle;
    signed char Show;
};

// An NPC function. The base answers no interface id of its own; each
// registered class answers its class id and 0. What the functions do for the
// hero (CheckInteraction, OnInteraction) lives with the units
// (unit/PopulaceFunctionEffectors.cpp).
class PopulaceFunctionEffector : public AuxIUnknown<PopulaceFunctionEffector, VIUnknown, true, _AuxAllocator> {
public:
    PopulaceFunctionEffector();
    PopulaceFunctionEffector(const PopulaceFunctionEffector& other) = default;
    PopulaceFunctionEffector& operator=(const PopulaceFunctionEffector& other) = default;
    ~PopulaceFunctionEffector() override {}

    // A new function of the same class with count 1 and every field copied.
    virtual REF<PopulaceFunctionEffector> Clone() const = 0;
    // The base keys, then the class's own; 1.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);
    // 0 when the hero may use the function, -1 when not.
    virtual int CheckInteraction(stl::shared_ptr<QMHeroUnit> hero) const;
    // 1 when the function acted, 0 when it did nothing.
    virtual int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const;
    // For functions that change an NPC's look; none does.
    virtual void FlushPopulace(QMPopulaceUnit* npc) const;
    virtual const kdx_singlebyte::XString& GetIconName() const;
    virtual int GetEffectorClassify() const;

    // The nine classes in their fixed order; once, at start-up.
    static void RegisterEffectors();
    // A new function of the class registered under id; empty (no log) otherwise.
    static REF<PopulaceFunctionEffector> CreateEffector(unsigned long long id);

    int32_t R_Level;
    int32_t R_VIP;
    // Bit p allows profession p.
    uint32_t R_Prof;
    uint32_t R_Mission;
    _GUID R_nActivityID;
    kdx_singlebyte::XString Title;
    kdx_singlebyte::XString Icon;
    // The id the record created the function from; 0 for a scene entry's.
    unsigned long long ClassID;
    // Position in the record's function list; 0 for a scene entry's.
    int32_t Index;
};

// Opens the shop with this function's sale list.
class PopulaceFunction_Shop_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x4A019FA450F110BDULL;

    PopulaceFunction_Shop_Effector() : Wallet(Wallet_0), Sales() {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    // "Wallet" mapped to the wallet bought goods go to, then the sale list.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    int GetEffectorClassify() const override { return PopulaceEffector_Shop; }

    WalletClassify Wallet;
    ItemSaleSetAttribute Sales;
};

class PopulaceFunction_BattleActivityLayer_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x229D6C7952FD9B7BULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_BattleActivity; }
};

class PopulaceFunction_TreasureShop_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x753AF0D7510F920CULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_TreasureShop; }
};

// Leads to another town; its Scene also guides navigation across scenes.
class PopulaceFunction_SwitchScene_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x1B12FE81510278C6ULL;

    PopulaceFunction_SwitchScene_Effector() : Scene(), Location() {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The destination scene file.
    kdx_singlebyte::XString Scene;
    // The arrival position; the server decides where the hero lands.
    cocos2d::CCPoint Location;
};

class PopulaceFunction_BattleStage_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x233C88475284571EULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
};

class PopulaceFunction_GotoBattleScene_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xECDC4C6C52576BE7ULL;

    PopulaceFunction_GotoBattleScene_Effector() : Battle(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // Carried for the server, which runs the battle entry.
    uint32_t Battle;
};

class PopulaceFunction_RedeemCode_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x3E2C33B875C148FFULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
};

class PopulaceFunction_GlobalMap_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0xD7661B2E5305873CULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
};

class PopulaceFunction_BattleActivityFixTimeLayer_Effector : public PopulaceFunctionEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x3B5999A4530F15E3ULL;

    bool QueryInterface(KDX_IID iid, void** out) override;
    REF<PopulaceFunctionEffector> Clone() const override;
    int OnInteraction(stl::shared_ptr<QMHeroUnit> hero, stl::shared_ptr<QMPopulaceUnit> npc) const override;
    int GetEffectorClassify() const override { return PopulaceEffector_FixTimeBattleActivity; }
};

// Where an NPC stands in one scene.
struct PopulaceNavigate {
    PopulaceNavigate() : Scene(), Location() {}

    // A scene file path.
    kdx_singlebyte::XString Scene;
    cocos2d::CCPoint Location;
};

// A town NPC. Copies share the function objects (one more count each).
class PopulaceAttribute : public RoleAttribute {
public:
    PopulaceAttribute();
    explicit PopulaceAttribute(_Ctor tag);
    PopulaceAttribute(const PopulaceAttribute& other) = default;
    PopulaceAttribute& operator=(const PopulaceAttribute& other) = default;
    ~PopulaceAttribute() override {}

    // Loading appends the "Effector" functions (unregistered ids skipped) and
    // the "Navigate" entries; saving writes the entries but no functions.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // OR-ed into the NPC unit's flags.
    int32_t Flags;
    NpcClassify Classify;
    // The figure's action when the town scene creates it.
    kdx_singlebyte::XString ActName;
    kdx_singlebyte::XString Talk;
    std::vector<unsigned int> AcceptMission;
    std::vector<unsigned int> CompleteMission;
    std::vector<PopulaceNavigate> Navigates;
    std::vector<REF<PopulaceFunctionEffector>> Effectors;
};

}  // namespace Tessarine

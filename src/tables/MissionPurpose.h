/*
 * Defines an abstract goal interface, a class for each goal kind and a fallback class without
 * parameters. CreatePurpose picks the class and SerializeXml then loads its parameters, so a goal
 * straight from the factory holds just its constructor defaults. After that, IsPayable,
 * GetDescription and GetNavigateRefs work from those parameters and from the mission, subject or
 * NPC map passed in; the classes have no field for a player's progress. GetDescription is the one
 * query that may change the goal, because it keeps the built text in Desc. NavigateRefPopulace
 * carries the navigation answer back to the caller.
 */
#pragma once
// The goal object a mission record owns, chosen by the record's goal kind: it
// tells whether an accepted mission may be handed in, builds the goal text and
// says where the player has to go. Progress is a counter the server keeps, so
// the event hooks have nothing to do on the client.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleStageAttribute.h"
#include "tables/ItemAttribute.h"

namespace Tessarine {

// The signatures below use these classes through pointers or shared_ptr references, so
// declarations are enough. An inline body that used a member of one of them would need the full
// class.
class QMMission;
class QMMissionSubject;
class QMPopulaceUnit;
class QMBattleUnit;
class BattleUnitsManager;
class QMUnit;
class QMPetUnit;
class QMFamousUnit;
class QMSkillUnit;

// Kinds of a formation change, as the formation screen reports them.
enum FormationEvent : int;
// Pet quality 0 to 5, named by c_vPegQualityClassify.
enum PetQualityClassify : int;

// Goal kinds of "PurposeType"; every value outside 1 to 18 means None.
enum MissionPurposeClassify : unsigned int {
    // These numbers come from the data files, so renumbering an entry would turn existing missions
    // into another kind. The unsigned base type also covers negative input: -1 converts to
    // 4294967295, which is outside 1 to 18 and so counts as None. A new kind needs a class and a
    // wider accepted range as well as an entry here.
    MissionPurposeClassify_None = 0,
    MissionPurposeClassify_KillMonster = 1,
    MissionPurposeClassify_HaveItems = 2,
    MissionPurposeClassify_TalkWithNpc = 3,
    MissionPurposeClassify_HireBuddy = 4,
    MissionPurposeClassify_UseFormat = 5,
    MissionPurposeClassify_EquipmentForge = 6,
    MissionPurposeClassify_Building = 7,
    MissionPurposeClassify_Athletics = 8,
    MissionPurposeClassify_HellRoad = 9,
    MissionPurposeClassify_CompleteBattle = 10,
    MissionPurposeClassify_EquipmentAdvanced = 11,
    MissionPurposeClassify_PetHatch = 12,
    MissionPurposeClassify_PetSpirit = 13,
    MissionPurposeClassify_FamousRelation = 14,
    MissionPurposeClassify_SkillLev = 15,
    MissionPurposeClassify_PetGatherDan = 16,
    MissionPurposeClassify_EquipmentMakeHole = 17,
    MissionPurposeClassify_HaveItemsLevel = 18,
};

// Where the navigation takes the player for a goal.
struct NavigateRefPopulace {
    // Navigation kinds the goals set.
    enum Kind : uint32_t {
        // A freshly constructed NavigateRefPopulace has this kind. The values 1 and 2 have no name
        // in this enum, so code that switches on the kind needs a default branch.
        Kind_None = 0,
        Kind_KillInStage = 3,
        Kind_TalkToNpc = 4,
        Kind_HireBuddy = 5,
        Kind_ItemSupplier = 6,
        Kind_OpenFunction = 7,
        Kind_ClearStage = 8,
        Kind_CollectInStage = 9,
        // Set by the screens, not by goals: a counterpart NPC (the activity
        // dialog instead), and a difficulty level's NPC whose talk opens the
        // stage choice on the material or the potential page.
        Kind_Counterpart = 10,
        Kind_Material = 11,
        Kind_Potential = 12,
    };

    // Zeroes both GUIDs and leaves the tag empty, which is the state for "no destination".
    // GetNavigateRefs leaves the fields a goal does not name as they were, so start each query
    // from a new object; a reused one could mix the previous goal's target or value with the new
    // kind.
    NavigateRefPopulace() : target(), kind(Kind_None), tag(), value() {}

    // The value as a number (its first word); the rest of the value is zeroed.
    void SetValueNumber(uint32_t number);
    // Counterpart of SetValueNumber: after setting 250 this returns 250. If the value holds a GUID
    // instead, the result is merely that GUID's first 32 bits, and nothing reports the mix-up. The
    // struct has no flag for which form it holds, so the reader must already know it.
    uint32_t GetValueNumber() const;

    // The town NPC to walk to; null = none.
    _GUID target;
    // Holds a Kind value as a plain integer. Assigning a Kind converts by itself, but turning the
    // number back into a Kind needs a cast, and numbers without a name in the enum can be stored
    // too.
    uint32_t kind;
    // Given to the NPC interaction.
    kdx_singlebyte::XString tag;
    // A number in its first word, or a GUID.
    _GUID value;
};

// The iteration order is unspecified, so a search that stops at the first match may pick a
// different unit when several fit. The shared pointers keep the units alive as long as the map
// holds them.
typedef std::unordered_map<unsigned int, stl::shared_ptr<QMPopulaceUnit>> NavigateNpcMap;
// An output list that the battle hooks take by reference. The hook bodies in this header add
// nothing, so the caller gets the list back as it was. Being a vector of pairs, it can hold the
// same GUID more than once, and entries are not merged.
typedef std::vector<std::pair<_GUID, int>> MissionDropList;

// Counted like a record, without the record's id, GUID and name.
class MissionPurpose : public AuxIUnknown<MissionPurpose, VIUnknown, true, _AuxAllocator> {
public:
    // Desc starts empty, which leaves GetDescription to build the text unless the data file
    // supplies it.
    MissionPurpose() : Desc() {}
    // The override shows that the counted base has a virtual destructor, so deleting a goal
    // through a base pointer also frees the strings and vectors of the derived class. Goals live
    // by their reference count: hold them in a REF and do not delete them directly.
    ~MissionPurpose() override {}

    // A new goal of the kind's class (count 1); kinds outside 1 to 18 give None.
    static REF<MissionPurpose> CreatePurpose(MissionPurposeClassify kind);
    // The names of stage difficulties, "（name）" joined by "或"; empty for none.
    static kdx_singlebyte::XString GetBattleStageDLevelDesc(const std::vector<unsigned int>& ids);

    // Reads (load != 0) or writes the goal's keys of the "Purpose" element.
    virtual signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) = 0;
    // Whether the accepted mission may be handed in; a null mission has progress 0.
    virtual bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const = 0;
    // The default accepts the completion without touching the mission or the subject.
    virtual bool ExecuteComplete(QMMission* mission, QMMissionSubject* subject) const { return true; }
    // The goal text; built once into Desc, then only the progress is added.
    virtual kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) = 0;
    // Fills the navigation fields the goal names; the others stay as given.
    virtual void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const = 0;

    // Game events; progress comes from the server, so none has an effect here.
    virtual void OnKillUnit(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMBattleUnit>&,
                            const stl::shared_ptr<BattleUnitsManager>&) const {}
    // Carries no item, so an override that wants to know what changed has to ask the subject.
    virtual void OnGoodsChanged(QMMission*, QMMissionSubject*) const {}
    virtual void OnTalkWithNpc(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMUnit>&,
                               const kdx_singlebyte::XString&) const {}
    virtual void OnBuddyChanged(QMMission*, QMMissionSubject*) const {}
    virtual void OnFormatChanged(QMMission*, QMMissionSubject*, FormationEvent) const {}
    virtual void OnBuildingChanged(QMMission*, QMMissionSubject*, int) const {}
    virtual void OnEquipmentForged(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const {}
    virtual void OnEquipmentAdvanced(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const {}
    virtual void OnAthleticsChanged(QMMission*, QMMissionSubject*, int, int) const {}
    virtual void OnHellRoadChanged(QMMission*, QMMissionSubject*) const {}
    // The first of two overloads, for a battle whose units manager is at hand; the other takes a
    // number in that position. A derived class that declares either one hides both for calls made
    // through its own type, so it should override both or add a using declaration. Calls through
    // MissionPurpose are not affected.
    virtual void OnBattleComplete(QMMission*, QMMissionSubject*, BattleEvaluation,
                                  const stl::shared_ptr<BattleUnitsManager>&, MissionDropList&) const {}
    virtual void OnBattleComplete(QMMission*, QMMissionSubject*, BattleEvaluation, unsigned int,
                                  MissionDropList&) const {}
    virtual void OnPetHatched(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const {}
    virtual void OnFamourChanged(QMMission*, QMMissionSubject*, const QMFamousUnit*) const {}
    virtual void OnSkillChanged(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMSkillUnit>&) const {}
    virtual void OnPetLevelUp(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const {}
    virtual void OnPetOpenAcupoint(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const {}
    virtual void OnEquipmentMakeHole(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const {}
    virtual void OnPetGatherDan(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const {}

    // The goal text; given by the data file or built on first use.
    kdx_singlebyte::XString Desc;
};

// Stands in for unknown goal kinds, so the code that uses a record gets a real object and not a
// null pointer. It has no parameters and overrides no event hook, but it must still define the
// four pure virtual methods, or it could not be created.
class MissionPurpose_None : public MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
};

// Goal about a monster, a count and a list of stage difficulties. A zero Monster and a Count of 0
// are the state before loading.
class MissionPurpose_KillMonster : public MissionPurpose {
public:
    MissionPurpose_KillMonster() : Monster(), Count(0), DLvels() {}
    // One method serves both directions, with load choosing between them, so a new field is added
    // to reading and writing in the same place. Give the field a constructor default too, since a
    // plain number left out there would start with an indeterminate value.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    // Not const, because the first call may fill Desc. Later calls reuse that text, so changing
    // Monster, Count or DLvels afterwards does not show until Desc is cleared. Progress must stay
    // out of Desc: if "3" were stored with the text, a later call at progress 4 would still show
    // the 3.
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    // Const and free of results of its own: what it finds goes into out, and fields it does not
    // set keep the caller's values.
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    // The override keyword ties this to the base hook. If the base signature changes, the compiler
    // rejects this line; without the keyword it would quietly become a separate function that
    // calls through MissionPurpose never reach.
    void OnKillUnit(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMBattleUnit>&,
                    const stl::shared_ptr<BattleUnitsManager>&) const override {}

    _GUID Monster;
    int32_t Count;
    // Has the type GetBattleStageDLevelDesc takes, so the list can be passed as it is. Two
    // difficulties named A and B give "（A）或（B）", and an empty list gives no text.
    std::vector<unsigned int> DLvels;
};

// Goal about owning an item. It overrides both the goods hook and one battle hook, since the goods
// may also come from battle drops.
class MissionPurpose_HaveItems : public MissionPurpose {
public:
    MissionPurpose_HaveItems() : Goods(), Count(0), Keep(false), DLvels(), DropPercent(0), Min(0), Max(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    // Returns the same result as the base and does not look at Keep, so no goods are removed here
    // when the mission is handed in.
    bool ExecuteComplete(QMMission* mission, QMMissionSubject* subject) const override { return true; }
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnGoodsChanged(QMMission*, QMMissionSubject*) const override {}
    // Overrides just the overload with the units manager. Declaring it hides both base versions of
    // the name, so the using declaration below brings back the one that takes a number; without
    // it, a call with a number on this type would not compile.
    void OnBattleComplete(QMMission*, QMMissionSubject*, BattleEvaluation, const stl::shared_ptr<BattleUnitsManager>&,
                          MissionDropList&) const override {}
    using MissionPurpose::OnBattleComplete;

    _GUID Goods;
    int32_t Count;
    // A bool without an initial value would be indeterminate, so the constructor sets it to false.
    bool Keep;
    std::vector<unsigned int> DLvels;
    // The battle hook above neither reads this nor rolls a drop, and it leaves the drop list
    // alone. The same holds for Min and Max.
    int32_t DropPercent;
    int32_t Min;
    int32_t Max;
};

// Goal about talking to one NPC. Until loading, NPC is the zero GUID and Tag is empty.
class MissionPurpose_TalkWithNpc : public MissionPurpose {
public:
    MissionPurpose_TalkWithNpc() : NPC(), Tag() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnTalkWithNpc(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMUnit>&,
                       const kdx_singlebyte::XString&) const override {}

    _GUID NPC;
    // Has the same type as NavigateRefPopulace::tag, the text that is given to the NPC
    // interaction.
    kdx_singlebyte::XString Tag;
};

// Goal about a buddy and a count. Its completion step accepts without reading Fire, so no buddy is
// dismissed here.
class MissionPurpose_HireBuddy : public MissionPurpose {
public:
    MissionPurpose_HireBuddy() : Buddy(), Count(0), Fire(false) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    bool ExecuteComplete(QMMission* mission, QMMissionSubject* subject) const override { return true; }
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnBuddyChanged(QMMission*, QMMissionSubject*) const override {}

    // Starts as the zero GUID, which names no particular buddy.
    _GUID Buddy;
    int32_t Count;
    bool Fire;
};

// Has no parameters of its own, so the sole stored state is the Desc it inherits, and the implicit
// constructor is enough.
class MissionPurpose_UseFormat : public MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    // FormationEvent can be passed by value although its enumerators are not listed here, because
    // its declaration fixes the underlying type as int. The full definition must use the same
    // type.
    void OnFormatChanged(QMMission*, QMMissionSubject*, FormationEvent) const override {}
};

// Goal about forging equipment in a set of slots. The hook reports a single EquipSlotClassify,
// while Slot can select several slots at once.
class MissionPurpose_EquipmentForge : public MissionPurpose {
public:
    // A mask of 0 has no bit set, so it selects no slot until the data is loaded. For example, 5
    // is binary 101 and selects two slots; test such a mask with a bitwise and, not with an
    // equality check.
    MissionPurpose_EquipmentForge() : Slot(0), Count(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnEquipmentForged(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const override {}

    // Bit mask of equipment slots.
    uint32_t Slot;
    // Unsigned here, while KillMonster and HaveItems use a signed count. Take care when comparing
    // it with a signed number: -1 would convert to 4294967295 and pass any "at least Count" check.
    uint32_t Count;
};

// Goal about a building slot and a signed count. Its hook receives a single int and does nothing
// with it.
class MissionPurpose_Building : public MissionPurpose {
public:
    MissionPurpose_Building() : Slot(0), Count(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnBuildingChanged(QMMission*, QMMissionSubject*, int) const override {}

    uint32_t Slot;
    int32_t Count;
};

// Goal with a rank, a count and a win flag. All three start at zero or false, so the loaded data
// decides which of them matter.
class MissionPurpose_Athletics : public MissionPurpose {
public:
    MissionPurpose_Athletics() : Rank(0), Count(0), Win(false) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnAthleticsChanged(QMMission*, QMMissionSubject*, int, int) const override {}

    int32_t Rank;
    int32_t Count;
    bool Win;
};

// Goal about one road number. The hook passes no road, so an override with a body would have to
// get the current one from the subject.
class MissionPurpose_HellRoad : public MissionPurpose {
public:
    MissionPurpose_HellRoad() : Road(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnHellRoadChanged(QMMission*, QMMissionSubject*) const override {}

    int32_t Road;
};

// Goal about finishing battles with a given evaluation, optionally tied to stage difficulties.
class MissionPurpose_CompleteBattle : public MissionPurpose {
public:
    MissionPurpose_CompleteBattle() : Evaluation(BE_None), Count(0), DLvels() {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    // Both overloads are overridden in this class, so neither is hidden and no using declaration
    // is needed, unlike in MissionPurpose_HaveItems.
    void OnBattleComplete(QMMission*, QMMissionSubject*, BattleEvaluation, const stl::shared_ptr<BattleUnitsManager>&,
                          MissionDropList&) const override {}
    void OnBattleComplete(QMMission*, QMMissionSubject*, BattleEvaluation, unsigned int,
                          MissionDropList&) const override {}

    // Starts as BE_None, so a goal that has not been loaded asks for no particular evaluation.
    BattleEvaluation Evaluation;
    int32_t Count;
    std::vector<unsigned int> DLvels;
};

// Has the same fields as the forging goal but overrides a different hook, so forging and advancing
// equipment are reported separately.
class MissionPurpose_EquipmentAdvanced : public MissionPurpose {
public:
    MissionPurpose_EquipmentAdvanced() : Slot(0), Count(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnEquipmentAdvanced(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const override {}

    uint32_t Slot;
    uint32_t Count;
};

// Goal about a pet's quality, level and acupoints. Each of the three can change at a different
// moment, which is why the class overrides three hooks: hatching, level up and acupoint opening.
class MissionPurpose_PetHatch : public MissionPurpose {
public:
    // Quality starts at 1, not at the lowest value 0. The cast is needed because
    // PetQualityClassify is declared above without its enumerators, so no name is available here.
    MissionPurpose_PetHatch() : Quality(static_cast<PetQualityClassify>(1)), Level(0), Acupoint(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnPetHatched(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const override {}
    void OnPetLevelUp(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const override {}
    void OnPetOpenAcupoint(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const override {}

    PetQualityClassify Quality;
    uint32_t Level;
    uint32_t Acupoint;
};

// Has neither parameters nor a hook of its own, so the hook calls it receives end in the empty
// base versions.
class MissionPurpose_PetSpirit : public MissionPurpose {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
};

// Goal about a famous person and a relation state.
class MissionPurpose_FamousRelation : public MissionPurpose {
public:
    MissionPurpose_FamousRelation() : Famous(), m_nState(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    // The unit comes as a plain const pointer, not as a shared one, so an override must not keep
    // it after the call.
    void OnFamourChanged(QMMission*, QMMissionSubject*, const QMFamousUnit*) const override {}

    _GUID Famous;
    uint32_t m_nState;
};

// Goal about a skill level that can name several skills.
class MissionPurpose_SkillLev : public MissionPurpose {
public:
    // Level starts at 1, while the other goals with a level start at 0. SkillBase starts empty, so
    // code must not read its first element without checking the size.
    MissionPurpose_SkillLev() : SkillBase(), Level(1) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnSkillChanged(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMSkillUnit>&) const override {}

    std::vector<_GUID> SkillBase;
    uint32_t Level;
};

// Goal defined by a count alone. The hook passes the pet concerned, but the class has no field to
// ask for a particular one.
class MissionPurpose_PetGatherDan : public MissionPurpose {
public:
    MissionPurpose_PetGatherDan() : Count(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnPetGatherDan(QMMission*, QMMissionSubject*, const stl::shared_ptr<QMPetUnit>&) const override {}

    uint32_t Count;
};

// Its fields match those of the forging and advancing goals; the separate class gives hole making
// its own hook and its own text.
class MissionPurpose_EquipmentMakeHole : public MissionPurpose {
public:
    MissionPurpose_EquipmentMakeHole() : Slot(0), Count(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    void OnEquipmentMakeHole(QMMission*, QMMissionSubject*, EquipSlotClassify, unsigned int) const override {}

    uint32_t Slot;
    uint32_t Count;
};

// Goal about an item class and a level, not about one item GUID as in MissionPurpose_HaveItems. It
// has no count and no battle hook.
class MissionPurpose_HaveItemsLevel : public MissionPurpose {
public:
    MissionPurpose_HaveItemsLevel() : Classify(ItemClassify_0), Level(0) {}
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool IsPayable(QMMission* mission, const QMMissionSubject* subject) const override;
    kdx_singlebyte::XString GetDescription(QMMission* mission, QMMissionSubject* subject, bool flag) override;
    void GetNavigateRefs(const NavigateNpcMap& npcs, NavigateRefPopulace& out) const override;
    // MissionPurpose_HaveItems overrides the same hook, so a change to when it is called or to its
    // signature concerns both classes.
    void OnGoodsChanged(QMMission*, QMMissionSubject*) const override {}

    ItemClassify Classify;
    uint32_t Level;
};

}  // namespace Tessarine

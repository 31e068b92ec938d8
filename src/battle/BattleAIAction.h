#pragma once
// AI actions: one step of a fighter's own behaviour (move toward skill range,
// run away, stand still, cast a weighted skill choice, or start two actions
// at once), created by 64-bit class id. The controller wraps a record in a
// running step and calls the hooks below as the step goes on.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "battle/BattleTypes.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"

namespace Tessarine {

class SkillAttribute;

// "Move" of a move action.
enum BattleAIMoveClassify : int {
    BAMC_Escape = 0,        // run away
    BAMC_ToSkillRange = 2,  // come into the range of the step's skill
};

// State of a running step.
enum BattleAIStepState : int {
    BAIS_Running = 0,
    BAIS_Staying = 1,
    BAIS_Done = 2,
};

class BattleAIAction : public Attributes {
public:
    BattleAIAction() : Rate(1000) {}
    BattleAIAction(const BattleAIAction& other) = default;
    BattleAIAction& operator=(const BattleAIAction& other) = default;
    ~BattleAIAction() override {}

    // Moves "Rate" only; an absent "Rate" reads 0 (the action never runs).
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    // Whether the step stays queued.
    virtual bool ActionCreated(QMAIAction* step, BattleManager* controller);
    // Whether the step started.
    virtual bool ActionStart(QMAIAction* step, BattleManager* controller) = 0;
    virtual bool IsComplete(const QMAIAction* step, const BattleManager* controller) const = 0;
    virtual void OnSkillCast(BattleManager* controller, const SkillAttribute* skill);
    // The On* hooks answer whether the step is complete (to be removed).
    virtual bool OnMove(QMAIAction* step, BattleManager* controller);
    // failed is the walk's own end flag as the controller hears it: true
    // when the walk could not start or find a path, false at its end.
    virtual bool OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed);
    virtual bool OnStayEnd(QMAIAction* step, BattleManager* controller);
    virtual bool OnSkillEnd(QMAIAction* step, BattleManager* controller);
    // A new record with the same values (embedded actions copied too).
    virtual REF<BattleAIAction> Clone() const = 0;
    // Whether the record can be queued.
    virtual bool IsValid() const = 0;

    // Registers the five kinds in their fixed order; once, at start-up.
    static void RegisterActions();
    // A new action of the kind registered under id; null (and a log line)
    // for an unknown id.
    static REF<BattleAIAction> CreateAction(unsigned long long id);

    // Reads the embedded action in the first child called name: its "ID" is
    // the class id (kept in id), its other keys the kind's. No child, or an
    // unknown id, gives null.
    static REF<BattleAIAction> ReadEmbedded(kdx_singlebyte::XmlNode& parent, const char* name,
                                            unsigned long long& id);
    // Writes action (when there is one) as a child called name with "ID" =
    // id, or the kind's own class id when id is 0 (a record made in code).
    static void WriteEmbedded(kdx_singlebyte::XmlNode& parent, const char* name, BattleAIAction* action,
                              unsigned long long id);
    // The class id of action's kind (asked through QueryInterface); 0 for none.
    static unsigned long long KindClassID(BattleAIAction* action);

    // One chance in per mille: a draw of 0..999 below Rate.
    bool Roll() const;
    // The state a step takes when its part is over: staying when there is a
    // stay time, else done.
    static int StayOrFinishState(uint32_t stayMilliseconds) {
        return stayMilliseconds != 0 ? BAIS_Staying : BAIS_Done;
    }
    // Complete from this step state on (the Idol kind finishes earlier).
    static bool IsFinishedState(int state) { return state > BAIS_Staying; }

    // Chance per mille that the action runs when it starts.
    int32_t Rate;

protected:
    // Answers the kind's own class id and 0 with self; every other id goes to
    // the record base.
    template <class Kind>
    bool QueryKindInterface(Kind* self, KDX_IID iid, void** out) {
        if (QueryOwnInterface(Kind::CLASS_ID, iid, out)) {
            // The helper stores the record base; callers expect the kind.
            if (out) *out = self;
            return true;
        }
        return Attributes::QueryInterface(iid, out);
    }
};

// Starts A0 and then A1: A0 is queued last so it runs first.
class BattleAIAction_Multi : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0x49817A5A528B3E11ULL;

    BattleAIAction_Multi() : A0ID(0), A1ID(0) {}
    BattleAIAction_Multi(const BattleAIAction_Multi& other);

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionCreated(QMAIAction* step, BattleManager* controller) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    REF<BattleAIAction> A0;
    unsigned long long A0ID;
    REF<BattleAIAction> A1;
    unsigned long long A1ID;
};

// Runs away or walks into the range of the step's skill, then stays "Idol" ms.
class BattleAIAction_Move : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0x47BB23BF528B2F44ULL;

    BattleAIAction_Move() : Move(BAMC_Escape), Idol(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    bool OnMove(QMAIAction* step, BattleManager* controller) override;
    bool OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) override;
    bool OnStayEnd(QMAIAction* step, BattleManager* controller) override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    BattleAIMoveClassify Move;
    uint32_t Idol;  // ms of stay afterwards
};

// Escapes, then stays "Idol" ms.
class BattleAIAction_Dodge : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0x2A55D1F2528B2AEFULL;

    BattleAIAction_Dodge() : Idol(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    bool OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) override;
    bool OnStayEnd(QMAIAction* step, BattleManager* controller) override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    uint32_t Idol;  // ms of stay after the escape
};

// Casts a skill picked by weight from its choice list, optionally after
// "ABefore" (a move into the skill's range, say), then stays "IdolTime" ms.
class BattleAIAction_Skill : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0xAD8B5F3C528B3A23ULL;

    BattleAIAction_Skill() : IdolTime(0), ABeforeID(0) {}
    BattleAIAction_Skill(const BattleAIAction_Skill& other);

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    // Loading keeps the choices of non-zero weight with their weights made
    // cumulative in document order; saving writes each entry's own weight.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionCreated(QMAIAction* step, BattleManager* controller) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    bool OnStayEnd(QMAIAction* step, BattleManager* controller) override;
    bool OnSkillEnd(QMAIAction* step, BattleManager* controller) override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    // The sum of the weights (the last cumulative weight); 0 when empty.
    uint32_t TotalWeight() const;
    // The draw for a pick: Next() % total, or 0 when the total is below 1.
    uint32_t DrawChoice() const;
    // The first entry whose cumulative weight is not below draw; -1 for none.
    int PickChoice(unsigned draw) const;
    // A weighted pick with a fresh draw; -1 when the list is empty.
    int ChooseEntry() const;
    // The skill record of a choice's GUID in the skill table; null for the
    // null GUID (the configured skill applies then) or an unknown one.
    static const SkillAttribute* FindTableSkill(const _GUID& skill);
    // Slots 0 and 1 are the player's famous-person skill keys; anything else
    // (-1 included, compared unsigned) is none.
    static bool IsFamousSlot(int slot) { return static_cast<unsigned>(slot) <= 1u; }

    uint32_t IdolTime;  // ms of stay after the cast
    std::vector<SkillChooseRate> Skills;
    REF<BattleAIAction> ABefore;
    unsigned long long ABeforeID;
};

// Stands still for "Idol" ms.
class BattleAIAction_Idol : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0x43B03AB65295744BULL;

    BattleAIAction_Idol() : Idol(0) {}

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    bool OnStayEnd(QMAIAction* step, BattleManager* controller) override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    // The stay is the whole action: complete from the staying state on.
    static bool IsFinishedState(int state) { return state > BAIS_Running; }

    uint32_t Idol;  // ms
};

// Walks the hero to a point of the next area, then stays; made in code only
// (never registered, never read from a table).
class BattleAIAction_MoveLocation : public BattleAIAction {
public:
    static constexpr unsigned long long CLASS_ID = 0x7C3EE1BE53C8E70CULL;

    BattleAIAction_MoveLocation() : Location(), Stay(0) {}
    BattleAIAction_MoveLocation(const cocos2d::CCPoint& location, uint32_t stay)
        : Location(location), Stay(stay) {}

    bool QueryInterface(KDX_IID iid, void** out) override { return QueryKindInterface(this, iid, out); }
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool ActionStart(QMAIAction* step, BattleManager* controller) override;
    bool IsComplete(const QMAIAction* step, const BattleManager* controller) const override;
    bool OnMove(QMAIAction* step, BattleManager* controller) override;
    bool OnMoveEnd(QMAIAction* step, BattleManager* controller, bool failed) override;
    bool OnStayEnd(QMAIAction* step, BattleManager* controller) override;
    REF<BattleAIAction> Clone() const override;
    bool IsValid() const override;

    // The owner has not yet passed the point: walk on.
    bool NeedsFurtherMove(float ownerX) const { return ownerX < Location.x; }

    cocos2d::CCPoint Location;
    uint32_t Stay;  // ms
};

}  // namespace Tessarine

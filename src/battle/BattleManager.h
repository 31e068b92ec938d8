#pragma once
// The per-unit battle controller: every fighting unit holds one and the
// battle field drives it once per frame through the unit. It owns the
// unit's timed battle states and server buffs with the buff layer they
// build, its cast skills and flying sprites, its AI queue, and the action
// states shown on the unit.

#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleData.h"
#include "battle/BattleTypes.h"
#include "battle/QMBattleStateUnit.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class Layer;
class NetPacket_BattleBuffAdd;
class NetPacket_SkillAttack;
class QMSkillUnit;
class SkillAttribute;
class SkillSegmentAttribute;

// The controller's event codes (the int argument in brackets).
enum BattleEvent : int {
    BattleEvent_Combo = 0,           // (count; 0 when the combo lapses)
    BattleEvent_BestCombo = 1,       // (count)
    BattleEvent_HeroStopped = 2,     // (0)
    BattleEvent_BuffsChanged = 3,    // (the new stack count, 1 on add)
    BattleEvent_XPMode = 5,          // (on)
    BattleEvent_ClassSixCast = 6,    // (skill id)
    BattleEvent_CanAct = 7,          // (0) while auto fight is off
    BattleEvent_AutoFight = 10,      // (the new value)
};

// The owner's action state.
enum BattleActionState : int32_t {
    BAS_Idle = 0,
    BAS_Running = 1,
    BAS_Casting = 2,
    BAS_LeavingByDoor = 4,
    BAS_Ghost = 6,
};

// One attack on one target: per-hit damage, the critical hits (bit i for
// hit i), the total and the number of hits.
struct SkillDamageAttribute {
    SkillDamageAttribute() : damage(0), criticalMask(0), total(0), hits(0) {}
    SkillDamageAttribute(int32_t d, uint32_t mask, int32_t t, uint32_t n)
        : damage(d), criticalMask(mask), total(t), hits(n) {}

    int32_t damage;
    uint32_t criticalMask;
    int32_t total;
    uint32_t hits;
};

// A running step of a controller's AI, made from an AI action record.
class QMAIAction {
public:
    // Empty for a null record.
    static stl::shared_ptr<QMAIAction> make(BattleAIAction* record);

    QMAIAction()
        : timer(-1.0f),
          record(nullptr),
          counter0(0),
          counter1(0),
          counter2(0),
          keyIndex(-1),
          skill(nullptr),
          rangeSkill(nullptr) {}

    kdx_singlebyte::XString text;
    float timer;
    BattleAIAction* record;
    // The step's state (BattleAIStepState).
    int32_t counter0;
    int32_t counter1;
    int32_t counter2;
    // 0 or 1 for a step queued by one of the famous-person skill keys.
    int32_t keyIndex;
    // The skill the step casts, and the skill whose range a walk aims at.
    const SkillAttribute* skill;
    const SkillAttribute* rangeSkill;
};

// AI phases.
enum BattleAIPhase : int32_t {
    BAP_Idle = 0,
    BAP_Staying = 1,
    BAP_Moving = 2,
    BAP_Casting = 3,
};

class BattleManager {
public:
    static stl::shared_ptr<BattleManager> make();

    BattleManager();
    virtual ~BattleManager();

    // ---- the controller's operations, in slot order ----
    // Binds the controller to its unit and field; false without either.
    virtual bool Initialize(QMBattleUnit* owner, const stl::shared_ptr<BattleUnitsManager>& battle, Layer* layer,
                            bool heroControlled);
    // The owner's battle movement and skill display; an immobile owner
    // carries battle state 4 for good.
    virtual void InitAction(Layer* layer);
    virtual void OpenOrCloseAutoFight(bool on);
    // Per frame: the owner, the states, the active skills, the AI, the shows.
    virtual void update_Client(float dt);
    // Per frame: the flying skill sprites.
    virtual void update_Sprite(float dt);
    virtual void RebornInit();
    virtual void BattleComplete(bool win);
    virtual void BattleFailed(bool) {}
    virtual bool BattleResultAward(int index, int cost) { return true; }
    virtual void OnFinalDestroy();
    virtual QMBattleUnit* get_Owner() const { return m_pOwner; }
    virtual bool TestBeAtkBySkill(const SkillAttribute* skill) const;
    virtual bool CastXPSkill(bool on, bool fromServer) { return false; }
    virtual bool XPSkillAttack() { return false; }
    virtual int GetReviveGold() const { return 0; }
    virtual bool HeroMove(float angle, bool keepAuto) { return false; }
    // Walks the owner to point; false when it cannot move or is dead.
    virtual bool HeroMove(const cocos2d::CCPoint& point);
    virtual bool HeroStopMove() { return false; }
    virtual void HeroMoveToTarget(const stl::shared_ptr<QMBattleUnit>& unit);
    virtual void EscapeMove();
    virtual bool MoveToSkillRange(const SkillSegmentAttribute* segment);
    // The owner's walk has ended: true when it could not start or find a
    // path, false when it reached the end of its path.
    virtual void OnMoveEnd(bool failed);
    virtual int CastSkill(stl::shared_ptr<QMSkillUnit> skill);
    virtual int CastSkill(const SkillAttribute* skill);
    virtual int CastSkillByConfigIndex(unsigned index);
    virtual int CastSkillByAI(const SkillAttribute* skill);
    virtual int _CastSkillWithContinuous(stl::shared_ptr<QMSkillUnit> skill);
    virtual void OnServerCastSkill(unsigned skillId);
    virtual void OnPlayerCastSkill(unsigned skillId, const TPoint<long>& cell);
    virtual void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill);
    virtual void SkillSpriteAttack(const stl::shared_ptr<QMSkillSpriteUnit>& sprite);
    virtual void CountContinuous(unsigned hits) {}
    virtual bool BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                          const SkillDamageAttribute& damage, const QMBattleUnit* attacker, int showCode);
    virtual bool UseItemSkill(const SkillAttribute* skill) { return false; }
    virtual void OnRevive() {}
    virtual void OnUseRegain(int life, int mana) {}
    // The owner's death action has played; show asks for the death effect.
    virtual void OnDeadActionComplete(bool show);
    virtual void SetAttackPhase(float seconds) {}
    virtual unsigned SpriteAttackEffect(const stl::shared_ptr<QMSkillSpriteUnit>& sprite);
    // Each buff, after its effects are added; the hero's controller adds its own.
    virtual void UpdateSpecialBuffBD(const stl::shared_ptr<QMBattleBuffUnit>& buff) {}
    virtual int CountDamage(const SkillAttribute* skill, const QMBattleUnit* attacker, const QMBattleUnit* target,
                            bool arena);
    virtual bool AttackTarget(const SkillAttribute* skill, const SkillSegmentAttribute* segment, QMBattleUnit* target,
                              unsigned hits, int showCode);
    virtual void OnDead();
    virtual void Revive() {}
    virtual void updateAI(float dt);
    virtual bool TestEnemyInCastRange(const SkillSegmentAttribute* segment, const stl::shared_ptr<QMBattleUnit>& enemy);
    virtual stl::shared_ptr<QMBattleUnit> FindEnemy(bool moving);
    virtual bool SetStay(unsigned ms);
    // The record of the owner's configured skill slot; null for none.
    virtual const SkillAttribute* GetConfigSkill(unsigned index) const;

    // ---- binding ----
    // The unit this controller drives; set when the unit takes the
    // controller and cleared when the unit lets it go.
    void SetOwner(QMBattleUnit* owner) { m_pOwner = owner; }
    // The field; empty once it is gone.
    stl::shared_ptr<BattleUnitsManager> get_Battle() const { return m_wpBattle.lock(); }
    // The owner was re-made from another record: its AI table again.
    void ReInitAfterOwnerChanged();
    bool IsHeroControlled() const { return m_bHeroControlled; }

    // Set once the death action has completed: the unit then leaves the field.
    bool IsFinished() const { return m_bFinished; }

    // ---- action states ----
    // Nothing when unchanged; leaving "running" stops the walk; "浮空" greys
    // the figure; "跑" only while the unit can act and lives, "待机".
    void ChangeActionState(BattleActionState state);
    // The named form: running to running changes nothing; an empty name
    // plays nothing.
    void ChangeActionState(BattleActionState state, const kdx_singlebyte::XString& actName, bool loop, bool async,
                           int durationMs);
    BattleActionState GetActionState() const;
    // Plays a named action on the owner's figure; an empty name plays nothing.
    void SetOwnerAction(const kdx_singlebyte::XString& actName, bool loop, bool async, int durationMs);
    // Cannot-act flag clear and owner alive / can-move flag set and owner alive.
    bool IsCanAction() const;
    bool IsCanMove() const;
    // The buff layer's invincible flag.
    bool IsSuperMan() const { return m_BuffLayer.SuperMan; }

    // ---- battle states ----
    // False when both ms and stack are 0. A new state is made; an existing
    // one stacks (stack non-zero) or runs again; either way the state's
    // effect on the owner follows.
    bool AddBattleState(BattleBuffState state, int ms, const SkillAttribute* skill, unsigned stack);
    // Present and not timed out.
    bool HasBattleState(BattleBuffState state) const;
    void RemoveBattleState(BattleBuffState state);
    stl::shared_ptr<QMBattleStateUnit> GetBattleState(BattleBuffState state) const;

    // ---- buffs ----
    // The server's buff: its record by numeric id, its effect "BBuff<key>"
    // on the unit, the layer rebuilt, event 3 with 1. A missing record adds
    // nothing but still rebuilds and tells.
    void AddBuff(const NetPacket_BattleBuffAdd& packet);
    // The first buff of the key takes the count, or goes with count 0 (its
    // effect goes even when no buff matched); the layer is rebuilt and
    // event 3 tells the count.
    void BuffCount(unsigned key, unsigned count);
    bool HasBuff(unsigned key) const;
    // Rebuilds the buff layer from the buffs over the owner's base values;
    // a changed maximum life or mana sets the owner's life or mana to it.
    void UpdateBuffBD();
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& GetBuffs() const { return m_vBuffs; }

    // ---- skills ----
    bool AddSkillSprite(const stl::shared_ptr<QMSkillUnit>& skill);
    void CastSkillManualStop();
    const std::vector<stl::weak_ptr<QMSkillUnit>>& GetActiveSkills() const { return m_vActiveSkills; }
    stl::shared_ptr<QMSkillUnit> GetCurrentSkill() const { return m_wpCurrentSkill.lock(); }
    stl::shared_ptr<QMSkillUnit> GetComboSkill() const { return m_wpComboSkill.lock(); }
    const std::vector<stl::shared_ptr<QMSkillSpriteUnit>>& GetSprites() const { return m_vSprites; }
    // The next record of skill's combo chain; null when none is remembered.
    const SkillAttribute* GetComboNext(const stl::shared_ptr<QMSkillUnit>& skill) const;

    // ---- damage rules ----
    // Per mille chance of a critical hit for a buffed "Critical" (a negative
    // one counts as 0).
    static int CriticalChance(long long critical);
    // Whether a hit of stun power d stuns a unit of buffed "Stiff" e; roll
    // is a random draw (taken only when needed).
    static bool RollHitStun(int d, int e, int (*roll)());

    // ---- AI ----
    bool IsAutoFight() const { return m_bAutoFight; }
    BattleAIPhase GetAIPhase() const { return m_nAIPhase; }
    void SetAIPhase(BattleAIPhase phase) { m_nAIPhase = phase; }
    // The AI table of the owner's record; null when it has none.
    const BattleAIAttribute* GetAITable() const { return m_pAITable; }
    stl::shared_ptr<QMAIAction> GetPersentAIAction() const;
    void RemovePresentAction();
    void StartNewAction();
    stl::shared_ptr<QMAIAction> AddAIAction(BattleAIAction* record);
    stl::shared_ptr<QMAIAction> AddAIActionInFront(BattleAIAction* record);
    stl::shared_ptr<QMAIAction> AddAIAction_SkillFamous(BattleAIAction* record, int key);
    void DoSkillFamousKeyTouchInAI(int key);
    bool CheckAndRemoveAction();
    // Walks the owner to point ahead of every other step; the step's record
    // is held by counted reference while any queued step may use it.
    void AddGoToNextAreaAI(const cocos2d::CCPoint& point);
    void InitBTRule();
    void CheckBTRule();
    void UpdateBTRule();

    KDX::MultDelegate<void(BattleEvent, int)> event;

    // The buff layer over the owner's values: pairs 1..14 add to the stats,
    // 15..17 are the (add, per-mille) pairs of kinds 53..55.
    BattleData_Buff& GetBuffLayer() { return m_BuffLayer; }
    const BattleData_Buff& GetBuffLayer() const { return m_BuffLayer; }

protected:
    // The effect of adding a state / of its end, on the owner.
    void OnBattleStateAdded(BattleBuffState state);
    void OnBattleStateEnded(BattleBuffState state);
    // Runs the states on; each end effect runs once, in the frame it ends.
    void UpdateBattleStates(float dt);
    // The active skills' phases, then the AI.
    void UpdateActiveSkills(float dt);
    // The current skill's last segment is over while auto fight is on: the
    // present AI step decides whether it is done.
    void FinishSkillAIAction();
    // Locks the owner where it stands: cannot act, cannot move, walk
    // stopped, idle without a new animation.
    void LockOwner();
    // The owner may act again; event 7 tells it while auto fight is off.
    void ReleaseOwner();
    void StopOwnerMove();
    // The AI table of the owner's record "AI" GUID; null for none.
    void LookUpAITable();
    // The super-armour effects under and over the unit.
    static constexpr const char* kSuperArmourEffect = "BT";
    static constexpr const char* kSuperArmourEffect02 = "BT02";
    // The ghost look (action state 6); show adds the rising ghost on the
    // figure for 0.5 s, at its middle or at its origin.
    void ShowGhost(bool show, bool centred);
    // The show code of a hit: the face bit, and for a hero its profession
    // above it.
    static int ShowCodeOf(const QMBattleUnit& owner, bool faceLeft);
    // The attack report (276) of a skill from an origin cell, without targets.
    static NetPacket_SkillAttack MakeAttackReport(unsigned source, const BattleUnitsManager& battle,
                                                  const QMBattleUnit& owner, const SkillAttribute& skill,
                                                  long originX, long originY);
    // Notes a target; false once the report is full.
    static bool RecordTarget(NetPacket_SkillAttack& report, const QMBattleUnit& target);
    // Record milliseconds as a state's length (int), capped.
    static int StateLengthMs(unsigned long long ms) {
        return ms > static_cast<unsigned long long>(INT32_MAX) ? INT32_MAX : static_cast<int>(ms);
    }
    // At the skill's first segment: no hit-stun for the acting record's
    // "Duration" - "Cast" milliseconds (nothing when the cast fills it).
    void AddFirstSegmentSuperArmour(const QMSkillUnit& skill);

    QMBattleUnit* m_pOwner;
    stl::weak_ptr<BattleUnitsManager> m_wpBattle;
    bool m_bFinished;
    std::vector<stl::shared_ptr<QMBattleBuffUnit>> m_vBuffs;
    BattleData_Buff m_BuffLayer;
    std::vector<stl::weak_ptr<QMSkillUnit>> m_vActiveSkills;
    stl::weak_ptr<QMSkillUnit> m_wpCurrentSkill;
    stl::weak_ptr<QMSkillUnit> m_wpComboSkill;
    std::unordered_map<uint32_t, stl::shared_ptr<QMBattleStateUnit>> m_States;
    std::vector<stl::shared_ptr<QMSkillSpriteUnit>> m_vSprites;
    // Per first skill of a combo chain, the record it casts next.
    std::vector<std::pair<stl::weak_ptr<QMSkillUnit>, const SkillAttribute*>> m_vComboNext;
    REF<BattleAIAction> m_pAreaAction;
    bool m_bAutoFight;
    BattleAIPhase m_nAIPhase;
    std::list<stl::shared_ptr<QMAIAction>> m_AIActions;
    const BattleAIAttribute* m_pAITable;
    int32_t m_nRotationIndex;
    float m_fMoveTimer;
    float m_fStayTimer;
    bool m_bHeroControlled;
    BTShowRule m_BTRule;
    float m_fBTCheckTimer;
    float m_fBTRepeatTimer;

private:
    BattleManager(const BattleManager&) = delete;
    BattleManager& operator=(const BattleManager&) = delete;
};

// The controller of another player shown in a battle (and of a monster that
// stands for one): it stays on the field after its death action.
class BattleManager_Player : public BattleManager {
public:
    static stl::shared_ptr<BattleManager> make();

    BattleManager_Player();

    void BattleComplete(bool win) override;
    // False when dead or under the effect "shell".
    bool TestBeAtkBySkill(const SkillAttribute* skill) const override;
    // The cast as the other client made it: no toast, no super armour.
    int CastSkill(stl::shared_ptr<QMSkillUnit> skill) override;
    using BattleManager::CastSkill;
    // Where the server saw that player cast: the walk there, or its end.
    void OnPlayerCastSkill(unsigned skillId, const TPoint<long>& cell) override;
    // Shown only: nobody is hit and nothing is sent.
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void OnDeadActionComplete(bool show) override;
    unsigned SpriteAttackEffect(const stl::shared_ptr<QMSkillSpriteUnit>& sprite) override;
    void OnDead() override;
};

// The controller of the world boss: its hits are lethal to the players'
// side; the server decides what really happens.
class BattleManager_WorldBoss : public BattleManager {
public:
    static constexpr int32_t kDamagePerHit = 9999999;

    static stl::shared_ptr<BattleManager> make();

    // Every accepting unit of party 1 is hit; no range test, no report.
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override;

    // perHit x hits, held within the 32-bit total.
    static long long SaturatedTotal(int32_t perHit, uint32_t hits);
};

}  // namespace Tessarine

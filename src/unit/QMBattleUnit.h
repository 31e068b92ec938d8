#pragma once
// A unit that fights: battle values, life and mana with their event, its
// place on the battle field, its battle controller, state flags driven by
// the controller, and the timed queues that play delayed skill and show
// actions.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/TPoint.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "map/UnitMoveInBattle.h"
#include "net/NetStream.h"
#include "unit/QMUnit.h"

namespace Tessarine {

class BattleManager;
class QMSkillUnit;

enum BattleUnitEvent : int {
    BUE_LifeChanged = 0,  // argument: the change
    BUE_ManaChanged = 1,  // argument: the change
    BUE_Visible = 2,      // argument: the new flag
};

class QMBattleUnit : public QMUnit {
public:
    typedef KDX::MultDelegate<void(QMBattleUnit*, BattleUnitEvent, int)> BattleEvent;

    // A delayed hit reaction.
    struct DamageEntry {
        float elapsed;  // ms
        SkillActionAtt* action;
        int a;
        int b;
        int c;
        float x;
        float y;
    };
    // A delayed attacker action.
    struct AttackEntry {
        float elapsed;
        SkillActionAtt* action;
        const SkillSegmentAttribute* segment;
        cocos2d::CCPoint position;
        bool faceLeft;
    };
    // A delayed cast action.
    struct CastEntry {
        float elapsed;
        SkillActionAtt* action;
        const SkillAttribute* skill;
    };
    // A monster-show step.
    struct ShowEntry {
        float elapsed;
        MonsterShowActionAtt* action;
    };

    QMBattleUnit();
    ~QMBattleUnit() override;

    // The unit's walk, then the battle movement.
    void update(float dt) override;
    // The base's, then the battle values and the controller are dropped.
    void OnFinalDestroy() override;

    // The unit's definition in a packet after its kind byte.
    virtual bool WriteBattleUnitDefine(NetWriteStream& stream) { return false; }
    virtual bool ReadBattleUnitDefine(NetReadStream& stream) { return false; }
    virtual void AddExp(unsigned exp, bool show) {}
    virtual unsigned get_Exp() const { return 0; }
    virtual unsigned get_LvlDamage() const { return 0; }
    // Each frame on the battle field; false once the unit may leave it.
    virtual bool updateBattle(float dt);
    virtual void resetAtt();
    virtual bool IsDead() const { return life == 0; }
    virtual bool TestCastSkill(const SkillAttribute* skill) { return false; }
    virtual stl::shared_ptr<QMSkillUnit> GetSkillUnit(const SkillAttribute* skill);
    virtual stl::shared_ptr<QMSkillUnit> GetSkillUnit(unsigned skillId);
    virtual stl::shared_ptr<QMSkillUnit> GetConfigSkill(unsigned index);
    virtual void SetLife(unsigned value);
    virtual void SetMana(unsigned value);
    virtual bool IsFaceLeft() const;
    virtual void GetSkillHitPos(const SkillSegmentAttribute* segment, cocos2d::CCPoint& point);
    virtual void SetDead();
    virtual bool AddLife(int delta);
    virtual bool AddMana(int delta);
    virtual void set_BattleID(unsigned id) { battleId = id; }
    virtual void set_Party(int value) { party = value; }
    virtual void PreloadSkillEffect() {}

    // Monster show, then the cast, attack and damage queues.
    void updateActionShow(float dt);
    void Show_AddCastSkillUnit(const SkillAttribute* skill);
    void Show_AddAttackUnit(const SkillSegmentAttribute* segment, bool force);
    void Show_AddDamageUnit(const SkillSegmentAttribute* segment, int a, int b, const QMBattleUnit* attacker, int c);
    void BattleShow_AddUnit(const MonsterShowAttribute* show);

    // A buffed stat (kind 1..14); 0 otherwise.
    int GetBattleDataWithBuff(int kind) const;
    // A special value (kind 50..55) over base.
    int GetSecialBattleDataWithBuff(int kind, int base) const;

    void set_Location(const cocos2d::CCPoint& point, bool moveShape, bool moveCamera);
    void setVisible(bool visible);
    bool isVisible() const { return visible; }
    stl::shared_ptr<QMBattleUnit> get_BattleUnitMaster() const { return stl::shared_ptr<QMBattleUnit>(master); }
    void PreloadAllBattleSource();

    BattleData* battleData;
    BattleEvent battleEvent;
    stl::shared_ptr<BattleManager> controller;
    UnitMoveInBattle battleMove;
    cocos2d::CCPoint battlePos;
    UnitSkillInBattle battleSkill;
    uint32_t battleId;
    int32_t party;
    uint32_t life;
    uint32_t mana;
    bool visible;
    stl::weak_ptr<QMBattleUnit> master;
    bool stunProof;
    bool actionLocked;
    bool displaceable;
    bool canMove;
    bool moving;
    int32_t floatState;
    // The navigation cell under the unit (-1: none) and its grid x and y.
    int32_t cellIndex;
    TPoint<long> cell;
    // Copied from the controller when auto fight is switched.
    bool autoFight;
    // Potions used in the present battle.
    uint32_t regainCount;
    std::vector<DamageEntry> damageQueue;
    std::vector<AttackEntry> attackQueue;
    std::vector<CastEntry> castQueue;
    std::vector<ShowEntry> showQueue;
    float showTimer;
};

}  // namespace Tessarine

#pragma once
// The eleven skill action kinds, each with its class id, keys and hooks.

#include <cstdint>
#include <vector>

#include "base/XString.h"
#include "battle/SkillActionAtt.h"

namespace Tessarine {

// The attacker's shape plays a named action.
class SkillActionAtt_ChgAct : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x7F85CCCE531E8E40ULL;

    SkillActionAtt_ChgAct() : MSecs(0), Times(0) {}

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override;
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    float OnSpriteDead(QMSkillSpriteUnit* sprite) override;
    float OnSpriteHit(QMSkillSpriteUnit* sprite) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // Seconds a sprite lingers once its shape plays the action, whose one
    // play lasts actionSecs: Times plays, or MSecs when Times is 0.
    float SpriteLingerSecs(float actionSecs) const;

    uint32_t MSecs;
    uint32_t Times;
    kdx_singlebyte::XString Action;
};

// Where an effect sprite goes and how it drifts.
struct SkillEffectPlacement {
    cocos2d::CCPoint position;
    bool mirrored = false;  // x scale negated
    bool drifts = false;
    cocos2d::CCPoint drift;
    float driftSecs = 0;
};

// An effect animation shown at the unit, its hit point or the scene.
class SkillActionAtt_ShowEffect : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x626D4741531E9006ULL;

    // Pos values.
    static constexpr int kPosUnit = 0;
    static constexpr int kPosHitPoint = 1;
    static constexpr int kPosSceneOffset = 2;

    SkillActionAtt_ShowEffect()
        : M(0), E(), Times(0), Pos(0), ZOrder(0), X(0), Y(0), MX(0), MY(0), MD(0), SC(false) {}

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override;
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    float OnSpriteDead(QMSkillSpriteUnit* sprite) override;
    float OnSpriteHit(QMSkillSpriteUnit* sprite) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // Milliseconds the effect lives: Times plays of onePlayMs, or M when Times is 0.
    float LifeMs(float onePlayMs) const;
    // Seconds a sprite lingers for the effect: Times plays of onePlaySecs, or
    // M / 1000 when Times is 0; 0 when no animation was made.
    float SpriteLingerSecs(bool animationMade, float onePlaySecs) const;
    // Placement at a cast: shapePos is the unit's shape position.
    SkillEffectPlacement PlaceOnCast(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& sceneOffset,
                                     bool faceLeft) const;
    // Placement at an attack: location and faceLeft as captured at the
    // trigger, hitOffset the segment's hit point offset.
    SkillEffectPlacement PlaceOnAttack(const cocos2d::CCPoint& location, const cocos2d::CCPoint& hitOffset,
                                       const cocos2d::CCPoint& sceneOffset, bool faceLeft) const;
    // Placement at a sprite's end: from the sprite's position and facing.
    SkillEffectPlacement PlaceOnSprite(const cocos2d::CCPoint& spritePos, bool spriteFaceLeft) const;

    uint32_t M;
    kdx_singlebyte::XString E;
    uint32_t Times;
    int32_t Pos;
    int32_t ZOrder;
    int32_t X;
    int32_t Y;
    int32_t MX;
    int32_t MY;
    uint32_t MD;
    bool SC;

private:
    // X toward the facing, Y, and the drift.
    void AddOffsetAndDrift(SkillEffectPlacement& placement, bool faceLeft) const;
};

// Pushes the attacker.
class SkillActionAtt_AttackerMove : public SkillActionAtt_Move {
public:
    static constexpr unsigned long long CLASS_ID = 0xC56530EE531E9037ULL;

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override;
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;
};

// Damage numbers over a target.
class SkillActionAtt_Injured : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x76365D1B531EB5CCULL;

    SkillActionAtt_Injured() : MSecs(0), Times(0) {}

    bool IsTargeterAction() const override { return true; }
    void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    uint32_t MSecs;
    uint32_t Times;
};

// Pushes a target in hit stun, turning it to face the attacker first.
class SkillActionAtt_InjuredMove : public SkillActionAtt_Move {
public:
    static constexpr unsigned long long CLASS_ID = 0x90351732531EB7A5ULL;

    bool IsTargeterAction() const override { return true; }
    void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // Whether the target must turn first: it faces the way the attacker faces.
    static bool MustTurnToAttacker(bool targetFaceLeft, int showCode);
};

// Lifts a target in hit stun Times times and drops it back.
class SkillActionAtt_FlashFloat : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x63BC05AF53327BAFULL;
    // Points a drop between lifts falls per second of interval.
    static constexpr float kDropPointsPerSecond = 128;
    // Points per second of the final drop.
    static constexpr float kFinalDropPointsPerSecond = 256;

    SkillActionAtt_FlashFloat() : MSecs(0), Times(0), Heigth(0), Interval(0) {}

    bool IsTargeterAction() const override { return true; }
    void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // The lift and drop legs for a shape at shapePos of a unit at location.
    std::vector<SkillMoveStep> PlanLifts(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& location) const;

    uint32_t MSecs;
    uint32_t Times;
    uint32_t Heigth;
    uint32_t Interval;
};

// The legs of a lift sequence and the location it leaves the unit at.
struct SkillLiftPlan {
    std::vector<SkillMoveStep> steps;
    bool setsLocation = false;
    cocos2d::CCPoint location;
};

// Lifts a target in hit stun Times times, pushing it away each time.
class SkillActionAtt_ForceFlashFloat : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x8481615D534F8893ULL;
    static constexpr float kFinalDropPointsPerSecond = 256;

    SkillActionAtt_ForceFlashFloat() : Times(0), UX(0), UY(0), USecs(0), DY(0), DSecs(0) {}

    bool IsTargeterAction() const override { return true; }
    void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // The lifts for a shape at shapePos of a unit at location, pushed to the
    // left when pushLeft (the attacker faces left).
    SkillLiftPlan PlanLifts(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& location, bool pushLeft,
                            const SkillPosCorrector& corrector) const;

    uint32_t Times;
    uint32_t UX;
    uint32_t UY;
    uint32_t USecs;
    uint32_t DY;
    uint32_t DSecs;
};

// A knock-away: rise, fall, land further off.
struct SkillFlyAwayPlan {
    cocos2d::CCPoint top;
    float riseSecs = 0;
    cocos2d::CCPoint landing;
    float fallSecs = 0;
    float deathMs = 0;  // how long the shape plays its death action
};

// Knocks a target in hit stun away.
class SkillActionAtt_FlyAwary : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0xF83405CD534FA217ULL;
    // The action the shape plays while knocked away.
    static constexpr const char* kDeathAction = "死亡";

    SkillActionAtt_FlyAwary() : UX(0), UY(0), USecs(0), DX(0), DSecs(0) {}

    bool IsTargeterAction() const override { return true; }
    void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    SkillFlyAwayPlan PlanFlight(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& location, bool pushLeft,
                                const SkillPosCorrector& corrector) const;

    uint32_t UX;
    uint32_t UY;
    uint32_t USecs;
    uint32_t DX;
    uint32_t DSecs;
};

// Shakes the battle scene.
class SkillActionAtt_Shake : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x1E57B6FF531EB9F5ULL;

    SkillActionAtt_Shake() : MSecs(0), ShakeStyle(0), ShakeTimes(0), ShakeLength(0) {}

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override;
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // The pause before the shake (ShakeTimes milliseconds) and the shake's length.
    float PauseSecs() const { return ShakeTimes / 1000.0f; }
    float ShakeSecs() const { return MSecs / 1000.0f; }

    int32_t MSecs;
    unsigned char ShakeStyle;
    unsigned char ShakeTimes;
    unsigned char ShakeLength;
};

// Plays a sound, at once or after MSecs.
class SkillActionAtt_Sound : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0x1943B3FE53672ED5ULL;

    SkillActionAtt_Sound() : MSecs(0), Path() {}

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override;
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    float OnSpriteDead(QMSkillSpriteUnit* sprite) override;
    float OnSpriteHit(QMSkillSpriteUnit* sprite) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    uint32_t MSecs;
    kdx_singlebyte::XString Path;

private:
    void Play();
};

// A short hit pause of the attacker or its sprite.
class SkillActionAtt_AttackPhase : public SkillActionAtt {
public:
    static constexpr unsigned long long CLASS_ID = 0xF276649E5386E9BFULL;

    SkillActionAtt_AttackPhase() : MSecs(0) {}

    float GetDuration() const override;
    bool IsAttackerAction() const override { return true; }
    bool IsAttackedTarget() const override { return true; }
    void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment, const cocos2d::CCPoint& location,
                  bool faceLeft) override;
    float OnSpriteHit(QMSkillSpriteUnit* sprite) override;
    REF<SkillActionAtt> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // Seconds of the pause.
    float PauseSecs() const { return MSecs / 1000.0f; }

    uint32_t MSecs;
};

}  // namespace Tessarine

#pragma once
// Movement of a battle unit on the battle scene's navigation mesh (a found
// path to a point, or joystick steps that slide along walls), the camera on
// the hero and, in a duel, the hero's position reports; and the skill display
// of a battle unit: range markers, damage and healing numbers, hit effects,
// effects bound to the unit and the push of a unit a skill drags along.

#include <cstdint>
#include <list>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {
class CCNode;
class CCObject;
}  // namespace cocos2d

namespace Tessarine {

class CCTpxmlAnimate;
class Layer;
class NavigateMeth;
class QMBattleUnit;
class SkillSegmentAttribute;

class UnitMoveInBattle {
public:
    // Speed of a unit whose buffed move speed is 0, points a second.
    static int32_t sn_Speed;
    // The open list of a battle path search: a small budget, the walk takes
    // the partial path when it runs out.
    static const uint32_t kMaxOpen = 64;
    // Milliseconds between two duel position reports.
    static const long long kSyncInterval = 200;
    // The duel position report.
    static const unsigned short kSyncPacketId = 394;

    UnitMoveInBattle();
    ~UnitMoveInBattle();
    UnitMoveInBattle(const UnitMoveInBattle&) = delete;
    UnitMoveInBattle& operator=(const UnitMoveInBattle&) = delete;

    // The unit's own constructor binds it before Init runs.
    void SetUnit(QMBattleUnit* unit) { m_pUnit = unit; }
    // False without a unit, its scene or its figure; else the figure idles
    // and the unit's cell follows the figure.
    bool Init(QMBattleUnit* unit, bool followCamera);
    // Each frame: the duel report, then the walk while the unit moves.
    void update(float dt);
    // Starts a walk to target; the controller hears OnMoveEnd(true) when it
    // cannot start or find a path, OnMoveEnd(false) on arrival.
    void SetMoveTargetPos(const cocos2d::CCPoint& target);
    // The joystick direction (radians) of the manual move.
    bool SetMoveAngle(float angle);
    // The joystick takes over from any walk along a path: manual steps in
    // angle from now on. False without unit or shape.
    bool StartManualMove(float angle);
    void Stop();
    // The unit's cell and its grid x and y from a layer point.
    void UpdateCellPos(const cocos2d::CCPoint& p);
    // The camera on the unit (only when it follows this unit).
    void UpdateCameraPos();
    // The unit stands on a cell outside every walkable group.
    bool IsImmobile() const;
    bool IsValidPos(const cocos2d::CCPoint& p) const;
    // p is reachable from the unit's cell.
    bool TestPosMovable(const cocos2d::CCPoint& p) const;
    // From p, |n| + 1 points a cell apart (toward smaller x when n >= 0): the
    // first reachable one in out, true; false when none is (out then lies a
    // step beyond the last tested point).
    bool FindValidPosInDirection(const cocos2d::CCPoint& p, int n, cocos2d::CCPoint& out) const;

    QMBattleUnit* GetUnit() const { return m_pUnit; }
    bool IsAutoMove() const { return m_bAutoMove; }
    bool IsFollowCamera() const { return m_bFollowCamera; }
    float GetMoveAngle() const { return m_fMoveAngle; }
    float GetStopMark() const { return m_fStopMark; }
    const cocos2d::CCPoint& GetTargetPos() const { return m_TargetPos; }
    // The auto-move path in layer coordinates, start first.
    const std::vector<cocos2d::ccVertex2F>& GetPoints() const { return m_vPoints; }
    int32_t GetIndex() const { return m_nIndex; }
    const cocos2d::CCPoint& GetLastSyncPos() const { return m_LastSyncPos; }
    uint64_t GetLastSyncTime() const { return m_nLastSyncTime; }

protected:
    void updateAutoMove(float dt);
    void updateManualMove(float dt);
    // Reports the lead hero's position (packet 394) when it moved; force
    // skips the interval.
    void SynPos(bool force);
    // The ground layer's mesh; null without one.
    NavigateMeth* Mesh() const;
    Layer* Ground() const;
    // The buffed move speed, sn_Speed when that is 0.
    float Speed() const;
    void EndMove(bool failed);

    QMBattleUnit* m_pUnit;
    cocos2d::CCPoint m_ptReserved;
    float m_fStopMark;
    float m_fReserved;
    std::list<cocos2d::CCPoint> m_lstReserved;
    float m_fMoveAngle;
    bool m_bFollowCamera;
    cocos2d::CCPoint m_TargetPos;
    bool m_bAutoMove;
    std::vector<cocos2d::ccVertex2F> m_vPoints;
    int32_t m_nIndex;
    cocos2d::CCPoint m_LastSyncPos;
    uint64_t m_nLastSyncTime;
    bool m_bWasMoving;
};

// Skill display of a battle unit: ranges, damage numbers, effects.
class UnitSkillInBattle {
public:
    // Label kinds of the battle screen's damage labels.
    enum DamageLabelKind : int { kHealLabel = 0, kDamageLabel = 1, kHeroDamageLabel = 2, kCriticalLabel = 3 };
    // Depth of a hit effect on the battle layer.
    static const int kHitEffectZ = 99999;
    // Depth of an effect placed over the figure's own layer.
    static const int kTopEffectZ = 9999999;
    // Tag offsets of the range markers' removals (after battle id * 1000).
    static const unsigned kRangeTag = 1;
    static const unsigned kSpriteRangeTag = 2;

    UnitSkillInBattle();
    ~UnitSkillInBattle();
    UnitSkillInBattle(const UnitSkillInBattle&) = delete;
    UnitSkillInBattle& operator=(const UnitSkillInBattle&) = delete;

    // The unit's own constructor binds it before Init runs.
    void SetUnit(QMBattleUnit* unit) { m_pUnit = unit; }
    // False without a unit; else keeps the layer and loads the hit animation.
    bool Init(QMBattleUnit* unit, Layer* layer, bool flag);

    // The segment's range, for its attack phase (only with the application's
    // skill-range switch on).
    void ShowSkillRange(const SkillSegmentAttribute* segment);
    // A flying segment's range at p, for half a second.
    void ShowSpriteSkillRange(const SkillSegmentAttribute* segment, const cocos2d::CCPoint& p);
    void StopSkill(bool stopActions);
    // value below 1: damage (critical shows one and a half times it); 1 or
    // more: healing.
    void ShowSingleDamage(int value, bool critical, float delay, bool fromRight, int effect);
    // count hits of damage spread over totalMs (0.1 s apart when 0); bit i of
    // criticalMask marks hit i critical.
    void ShowDamages(int damage, int criticalMask, unsigned count, unsigned totalMs, bool fromRight, int effect);
    // placement: 0 battle layer at the figure's depth, 1 just behind it, 2
    // and 3 under and over the figure's own layer; bound to the unit, 1 puts
    // it behind the body.
    void ShowEffect(cocos2d::CCNode* node, bool bindToUnit, unsigned delayMs, int placement);
    // A sweep from origin.x over distance in duration seconds picks the unit
    // up and carries it to the end (or the nearest reachable point before).
    void PastedSkill(const cocos2d::CCPoint& origin, float distance, float duration, bool towardLeft);

    QMBattleUnit* GetUnit() const { return m_pUnit; }
    Layer* GetLayer() const { return m_pLayer; }
    cocos2d::CCNode* GetRangeNode() const { return m_pRangeNode; }
    CCTpxmlAnimate* GetHitAnimate() const { return m_pHitAnimate; }

protected:
    // The battle layer's engine node; null without one.
    cocos2d::CCNode* LayerNode() const;
    // Builds (once) the marker, places it at p and adds it for seconds; the
    // removal runs on the marker tagged battle id * 1000 + tagOffset.
    void ShowRangeAt(const SkillSegmentAttribute* segment, const cocos2d::CCPoint& p, float seconds,
                     unsigned tagOffset);

    QMBattleUnit* m_pUnit;
    bool m_bFlag;
    cocos2d::CCPoint m_ptReserved;
    Layer* m_pLayer;
    cocos2d::CCNode* m_pRangeNode;
    cocos2d::CCObject* m_pReserved;
    CCTpxmlAnimate* m_pHitAnimate;
};

}  // namespace Tessarine

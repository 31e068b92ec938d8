#pragma once
// Base of every figure that stands in a scene: the hero, other players,
// buddies, monsters and town NPCs.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/AsynchDelegate.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/UnitMove.h"
#include "tables/RoleAttribute.h"
#include "unit/QMObject.h"

namespace cocos2d {
class CCLabelTTF;
class CCNode;
class CCProgressTimer;
class CCSprite;
}  // namespace cocos2d

namespace Tessarine {

class QMPetUnit;
class SceneWithRole;

// The pet walks at this speed when the lead hero's profession has no entry.
const float c_PetFollowDefaultSpeed = 450.0f;
// Seconds between two pet-follow steps.
const float c_PetFollowInterval = 0.5f;

// The unit kind word; casts test it before converting a unit pointer.
enum QMUnitClassify : int {
    QMUC_Unit = 0,
    QMUC_Populace = 1,
    QMUC_Battle = 2,
    QMUC_BattleNpc = 3,
    QMUC_Buddy = 4,
    QMUC_Hero = 5,
    QMUC_Player = 6,
};

class QMUnit;

namespace qmunit_detail {
// An action's call into a unit that holds the unit weakly: a unit that is
// gone by then is not called.
class UnitCallback : public KDX::AsynchInvoke {
public:
    // node (not retained) is the one the action runs on, or null.
    UnitCallback(const stl::weak_ptr<QMUnit>& unit, cocos2d::CCNode* node, void (*call)(cocos2d::CCNode*, void*));
    void Invoke() override;

private:
    stl::weak_ptr<QMUnit> m_wpUnit;
    cocos2d::CCNode* m_pNode;
    void (*m_pfnCall)(cocos2d::CCNode*, void*);
};
}  // namespace qmunit_detail

class QMUnit : public QMNode {
public:
    // A named effect on the body and where its figure follows the frame:
    // 0 the feet, 1 the hit point, 2 the head point; others stay put.
    typedef std::pair<REF<ImageShape>, int32_t> EffectEntry;
    typedef std::unordered_map<kdx_singlebyte::XString, EffectEntry, KDX::hash_string, KDX::equal_string>
        EffectMap;
    enum EffectPlacement : int32_t { kEffectAtFeet = 0, kEffectAtHit = 1, kEffectAtHead = 2 };

    QMUnit();
    ~QMUnit() override;

    void update(float dt) override;
    // Called by the scene with the unit's own pointer when the player
    // touches its figure.
    virtual void OnSelect(const stl::shared_ptr<QMUnit>& self) {}
    virtual kdx_singlebyte::XString GetGuildName() const { return kdx_singlebyte::XString(); }
    virtual kdx_singlebyte::XString GetGuildPosition(kdx_singlebyte::XString& out) const {
        return kdx_singlebyte::XString();
    }
    virtual uint32_t GetAthleticsRank() const { return 0; }

    // The record's "Name"; "ShowName" when that is not empty.
    const kdx_singlebyte::XString& get_Name() const;
    const kdx_singlebyte::XString& get_ShowName() const;
    uint32_t GetVipLevel() const;

    void SetActionShape(ActionShape* shape);
    ActionShape* GetActionShape() { return actionShape.get(); }
    const ActionShape* GetActionShape() const { return actionShape.get(); }
    ActionShape* GetPetActionShape() { return petActionShape.get(); }
    int GetShapeZOrder() const;

    // ---- presentation: what the unit draws beyond its body ----
    typedef std::unordered_map<int32_t, REF<ImageShape>> IndicatorMap;
    // Tags and depths of the overhead container's children.
    enum NameLabelTag : int { kVipIconTag = 1001, kRankMedalTag = 1002, kVipEffectTag = 10001, kTitleEffectTag = 10002 };
    // Tags of the pet's move and its shadow's.
    enum PetMoveTag : int { kPetMoveTag = 100, kPetShadowMoveTag = 200 };
    // Tags of the short-lived effects on the body.
    enum CommonEffectTag : int { kShellEffectTag = 1000, kBoostEffectTag = 1001, kOtherEffectTag = 1002 };

    // Builds or refreshes the overhead label; a rebuild replaces the icon,
    // medal, VIP effect and title rather than stacking them.
    void ShowNameLabel();
    void ClearNameLabel();
    void SetNameColor(unsigned color);
    void RefreshGuildColor();
    static kdx_singlebyte::XString GetVipSpritePath(unsigned level);
    // A sprite playing the .tpxml animation forever; null when it can't load.
    static cocos2d::CCNode* CreateFromTpxml(const kdx_singlebyte::XString& path);
    // The VIP effect's number for a VIP level: how many leading entries of
    // the list are at most the level; 0 for none.
    static int VipTitleNumber(const std::vector<int>& titles, unsigned vip);
    void ShowBlood();
    void RefreshBlood(int life, int maxLife);
    // Sets the life bar on top of the name line (as tall as the name or its VIP icon).
    void PlaceBloodBar();

    void ShowPetNameLabel(unsigned stars);
    void SetPetActionShape(const stl::shared_ptr<QMPetUnit>& pet);
    void SetPetActionShape(unsigned petId, unsigned stars, SceneWithRole* scene);
    void ClearPetActionShape();

    bool AddEffect(const kdx_singlebyte::XString& name, const kdx_singlebyte::XString& file, int placement, int z);
    void DelEffect(const kdx_singlebyte::XString& name);
    bool HasEffect(const kdx_singlebyte::XString& name) const;
    void ClearAllEffect();

    ImageShape* AddIndicatorEffect(int key, const kdx_singlebyte::XString& file, int z);
    void DelIndicatorEffect(int key);
    void ReloadIndicatorEffect();

    void ShowEffect(int kind);
    void AddCommonEffect(cocos2d::CCNode* node, unsigned ms, unsigned tag, bool behind);
    static void RemoveCommonEffect(cocos2d::CCNode* node, void* unit);
    void AddBattleEffect(cocos2d::CCNode* node, bool behind);
    void RemoveBattleEffect(cocos2d::CCNode* node);
    void pauseBattleEffects();
    void resumeBattleEffects();

    void ClearShow();
    void ClearOtherShow();
    void GetNamePos(cocos2d::CCPoint& p) const;
    void GetNameWorldPos(cocos2d::CCPoint& p) const;

    // Kind casts: empty unless the unit exists, kind is 0 or the unit's own
    // kind word, and the unit is a T; the result shares p's ownership.
    template <bool Unused>
    struct _CastSelector {
        template <class T, class P>
        static stl::shared_ptr<T> _SAFE_UNITCASTP_(const P& p, QMUnitClassify kind) {
            if (!p) return stl::shared_ptr<T>();
            if (kind != QMUC_Unit && kind != p->kind) return stl::shared_ptr<T>();
            return stl::dynamic_pointer_cast<T>(p);
        }
        template <class T, class P>
        static stl::weak_ptr<T> _SAFE_UNITCASTWP_(const P& p, QMUnitClassify kind) {
            return stl::weak_ptr<T>(_SAFE_UNITCASTP_<T>(p.lock(), kind));
        }
    };

    // Where the pet walks next and how long it takes.
    struct PetFollowPlan {
        cocos2d::CCPoint target;
        bool faceLeft;
        float duration;
    };
    // The lead hero's town speed by profession; the default speed without a
    // record, for a profession above 3 or an unconfigured entry.
    static float PetFollowSpeed(const RoleAttribute* leadRecord);
    // Beside the body, behind it as it faces; false when the pet already
    // stands at the target x (no turn, no move).
    static bool PlanPetFollow(const cocos2d::CCPoint& bodyLocation, bool bodyFaceLeft, float bodyWidth,
                              float petWidth, uint32_t petScalePercent, const cocos2d::CCPoint& petPosition,
                              float speed, PetFollowPlan& out);
    // End of a pet move: the pet takes the body's facing and idles.
    static void actionCallback(cocos2d::CCNode* node, void* unit);

    uint32_t flags;
    QMUnitClassify kind;
    REF<RoleAttribute> attribute;
    uint32_t unitId;
    SceneWithRole* scene;
    REF<ActionShape> actionShape;
    REF<ActionShape> petActionShape;
    cocos2d::CCPoint namePoint;
    // The overhead container on the body node and the pet's on the pet node
    // (both retained); null until the presentation makes them. The figures
    // keep them unmirrored, scaled and shown with themselves.
    cocos2d::CCNode* nameContainer;
    // The overhead parts (retained while the label stands).
    cocos2d::CCLabelTTF* nameLabel;
    cocos2d::CCLabelTTF* guildLabel;
    // Red in bits 16..23, green 8..15, blue 0..7; 0 keeps the label's colour.
    uint32_t nameColor;
    cocos2d::CCProgressTimer* bloodBar;
    cocos2d::CCNode* rankIcon;
    cocos2d::CCSprite* vipIcon;
    // The head point of the pet's current frame, in pet coordinates.
    cocos2d::CCPoint petNamePoint;
    cocos2d::CCNode* petLabelContainer;
    UnitMove move;
    EffectMap effects;
    // Marks over the name (the scene's mission marks over NPCs).
    IndicatorMap indicators;
    // Effect nodes on the body, paused and resumed together; not owned.
    std::vector<cocos2d::CCNode*> battleEffects;
    float petFollowTimer;

protected:
    void PetFollowStep();
    // The shared steps of both SetPetActionShape forms.
    void BuildPetShape(const PetAttribute* record, unsigned stars, SceneWithRole* shadowScene);
    // The overhead container on the body node, made when missing; null
    // when the body can't carry one.
    cocos2d::CCNode* EnsureNameContainer();
};

}  // namespace Tessarine

/*
 * Turns the data of each skill action into visible effects on a unit, an effect sprite or the
 * battle scene. A cast, attack, damage or sprite event calls the matching handler, which checks
 * its pointers and acts at once; the delay only enters the reported durations here. Effects, lifts
 * and flights are first worked out by const planning methods from plain positions, and only then
 * applied to the shape, the display or the unit's location. Because one action object serves many
 * units, the handlers leave its fields alone, and SerializeXml is what writes them on loading.
 */
#include "battle/SkillActionAttEx.h"

#include <algorithm>
#include <climits>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleSceneEffects.h"
#include "battle/QMSkillSpriteUnit.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/SceneWithRole.h"
#include "tables/AttributeConverters.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace skillactionattex_detail {

using kdx_singlebyte::XString;
using kdx_singlebyte::XmlNode;

// Each converter fixes how an attribute's text maps to one member type. The small helpers below
// bind one each, so a SerializeXml body needs just the key and the field.
typedef PropertyGridEditor::PropertyConvert<unsigned int, XString> UIntCvt;
typedef PropertyGridEditor::PropertyConvert<int, XString> IntCvt;
typedef PropertyGridEditor::PropertyConvert<unsigned char, XString> ByteCvt;
typedef PropertyGridEditor::PropertyConvert<bool, XString> BoolCvt;
typedef PropertyGridEditor::PropertyConvert<XString, XString> TextCvt;

// Lift sequences come from data; more lifts than this are not shown.
constexpr uint32_t kMaxLifts = 64;
// Damage numbers of one hit come from data too; more than this are not shown.
constexpr uint32_t kMaxDamageNumbers = 64;

// A copy with its own reference count, handed over to the holder.
template <class Kind>
REF<SkillActionAtt> CopyOf(const Kind& source) {
    // The new object starts with a reference of its own and the REF adds a second. Releasing the
    // first only after the REF exists leaves the holder as sole owner; releasing earlier would
    // destroy the copy.
    Kind* copy = new Kind(source);
    REF<SkillActionAtt> result(copy);
    copy->Release();
    return result;
}

// (delay + milliseconds) / 1000 without unsigned wrap-around.
inline float DurationSecs(uint32_t delay, double msecs) {
    // The sum is made in double, so a delay near the top of the 32-bit range still adds up
    // correctly. A delay of 250 with 500 milliseconds gives 0.75 seconds.
    return static_cast<float>((static_cast<double>(delay) + msecs) / 1000.0);
}

// The load flag decides the direction, so one SerializeXml body serves both reading and writing
// and the two cannot drift apart in their keys.
inline void UInt(signed char load, XmlNode& node, const char* key, uint32_t& value) {
    SerializeXmlAttCvtEx(load, node, key, value, UIntCvt());
}
inline void Int(signed char load, XmlNode& node, const char* key, int32_t& value) {
    SerializeXmlAttCvtEx(load, node, key, value, IntCvt());
}
inline void Byte(signed char load, XmlNode& node, const char* key, unsigned char& value) {
    SerializeXmlAttCvtEx(load, node, key, value, ByteCvt());
}
inline void Text(signed char load, XmlNode& node, const char* key, XString& value) {
    SerializeXmlAttCvtEx(load, node, key, value, TextCvt());
}

// NaN fails the comparison as well and comes out as 0, so a leg never gets a negative or undefined
// time.
inline float NonNegative(float value) {
    return value > 0 ? value : 0.0f;
}

// Milliseconds as the effect display takes them, held in range.
inline unsigned WholeMs(float ms) {
    // Written as a negated test so that NaN lands here together with zero and negative times.
    if (!(ms > 0)) return 0;
    // UINT_MAX rounds up to 4294967296 as a float, so whatever passes this test fits an unsigned.
    // Converting a larger float would be undefined behaviour.
    if (ms >= static_cast<float>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned>(ms);
}

// The shape plays the action; the one-play animation, or null.
inline cocos2d::CCFiniteTimeAction* PlayAction(ActionShape* shape, const XString& name, uint32_t msecs,
                                               uint32_t times) {
    if (!shape) return nullptr;
    // The shape takes signed numbers, so values above INT_MAX are capped; a plain cast would turn
    // them negative.
    const int ms = msecs > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(msecs);
    const int repeats = times > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(times);
    return shape->set_ActName(name, ms, repeats);
}

// The current offset of the unit's scene.
inline cocos2d::CCPoint SceneOffsetOf(const QMBattleUnit& unit) {
    // A unit outside a scene gets the zero point, which adds nothing to a placement.
    return unit.scene ? unit.scene->Offset : cocos2d::CCPoint();
}

// An effect sprite playing file, or null when the file gives no animation.
struct EffectSprite {
    // Both pointers are set or both are null, so callers test the sprite alone before they use the
    // animation.
    cocos2d::CCSprite* sprite = nullptr;
    CCTpxmlAnimate* animation = nullptr;
};

// The sprite from create() is autoreleased, so the early returns need no cleanup. For the same
// reason a finished effect has to reach the display in the same frame, before the pool lets go of
// it.
inline EffectSprite MakeEffect(const XString& file, uint32_t ms, uint32_t times) {
    EffectSprite made;
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create();
    if (!sprite) return made;
    CCTpxmlAnimate* animation = CCTpxmlAnimate::CreateWithFile(file, sprite, ms, times);
    if (!animation) return made;
    made.sprite = sprite;
    made.animation = animation;
    return made;
}

// Hands the effect to the unit's display at its placement; an effect the
// display did not take stops its actions, which would otherwise wait for good
// on a node outside the tree.
inline void ShowPlacedEffect(QMBattleUnit& unit, const EffectSprite& effect, const SkillEffectPlacement& placement,
                             bool bindToUnit, unsigned lifeMs, int zOrder) {
    cocos2d::CCSprite* sprite = effect.sprite;
    sprite->setPosition(placement.position);
    // Negating the current scale, not setting -1, flips the sprite and keeps whatever size it
    // already has.
    if (placement.mirrored) sprite->setScaleX(-sprite->getScaleX());
    unit.battleSkill.ShowEffect(sprite, bindToUnit, lifeMs, zOrder);
    // ShowEffect reports nothing back, so a missing parent afterwards is the sign that the display
    // did not take the sprite. This test must therefore stay behind that call.
    if (!sprite->getParent()) {
        sprite->stopAllActions();
        return;
    }
    // CCMoveBy is relative, so the drift starts from wherever the sprite stands once the display
    // has taken it.
    if (placement.drifts) sprite->runAction(cocos2d::CCMoveBy::create(placement.driftSecs, placement.drift));
}

}  // namespace skillactionattex_detail

// ---- ChgAct ----

float SkillActionAtt_ChgAct::GetDuration() const {
    return skillactionattex_detail::DurationSecs(Delay, MSecs);
}

void SkillActionAtt_ChgAct::OnCast(QMBattleUnit* unit, const SkillAttribute*) {
    if (!unit) return;
    skillactionattex_detail::PlayAction(unit->GetActionShape(), Action, MSecs, Times);
}

void SkillActionAtt_ChgAct::OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute*, const cocos2d::CCPoint&,
                                     bool) {
    if (!unit) return;
    skillactionattex_detail::PlayAction(unit->GetActionShape(), Action, MSecs, Times);
}

// Plays the action on the effect sprite's own shape and asks for enough time to see it through.
// Without a shape or an animation the answer is 0 and the sprite need not stay.
float SkillActionAtt_ChgAct::OnSpriteDead(QMSkillSpriteUnit* sprite) {
    if (!sprite) return 0;
    cocos2d::CCFiniteTimeAction* played =
        skillactionattex_detail::PlayAction(sprite->get_Shape(), Action, MSecs, Times);
    return played ? SpriteLingerSecs(played->getDuration()) : 0.0f;
}

float SkillActionAtt_ChgAct::OnSpriteHit(QMSkillSpriteUnit* sprite) {
    return OnSpriteDead(sprite);
}

// A play count wins over the time field: 3 plays of 0.4 seconds give 1.2 seconds. With a count of
// 0 the configured time is used, so 500 milliseconds give 0.5 seconds.
float SkillActionAtt_ChgAct::SpriteLingerSecs(float actionSecs) const {
    if (Times != 0) return Times * actionSecs;
    return MSecs / 1000.0f;
}

REF<SkillActionAtt> SkillActionAtt_ChgAct::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

// The key strings are the attribute names in the stored data. A field may be renamed freely, but
// changing its key would make existing data miss that value.
bool SkillActionAtt_ChgAct::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "MSecs", MSecs);
    UInt(load, node, "Times", Times);
    Text(load, node, "Action", Action);
    return true;
}

// The action's own class id is tried first and the base answers for the rest; the || stops at the
// first match, so out is not offered to the base after a hit.
bool SkillActionAtt_ChgAct::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- ShowEffect ----

float SkillActionAtt_ShowEffect::GetDuration() const {
    // Only the delay and M count; the number of plays and the drift time MD do not lengthen the
    // reported duration.
    return skillactionattex_detail::DurationSecs(Delay, M);
}

// Places the effect by the shape's current position, so a unit without a shape shows nothing. SC
// goes to the display as the bind flag, and PlaceOnCast leaves the shape's position out of the
// placement in that case.
void SkillActionAtt_ShowEffect::OnCast(QMBattleUnit* unit, const SkillAttribute*) {
    using namespace skillactionattex_detail;
    if (!unit) return;
    ActionShape* shape = unit->GetActionShape();
    if (!shape) return;
    const EffectSprite effect = MakeEffect(E, M, Times);
    if (!effect.sprite) return;
    const SkillEffectPlacement placement = PlaceOnCast(shape->get_Location(), SceneOffsetOf(*unit), unit->IsFaceLeft());
    ShowPlacedEffect(*unit, effect, placement, SC, WholeMs(LifeMs(effect.animation->getDuration() * 1000.0f)),
                     ZOrder);
}

// Position and facing come from the caller's attack data, not from the unit's present state, so
// the effect appears where the attack was made even if the unit has since turned.
void SkillActionAtt_ShowEffect::OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment,
                                         const cocos2d::CCPoint& location, bool faceLeft) {
    using namespace skillactionattex_detail;
    if (!unit || !unit->GetActionShape()) return;
    const EffectSprite effect = MakeEffect(E, M, Times);
    if (!effect.sprite) return;
    // Stays at zero unless the effect is placed at the hit point, and PlaceOnAttack ignores it in
    // the other modes.
    cocos2d::CCPoint hitOffset;
    if (Pos == kPosHitPoint) unit->GetSkillHitPos(segment, hitOffset);
    const SkillEffectPlacement placement = PlaceOnAttack(location, hitOffset, SceneOffsetOf(*unit), faceLeft);
    ShowPlacedEffect(*unit, effect, placement, SC, WholeMs(LifeMs(effect.animation->getDuration() * 1000.0f)),
                     ZOrder);
}

// The dying sprite supplies position and facing, while its owner's display shows the effect. The
// bind flag is fixed to false because the placement already holds the sprite's full position,
// whatever SC says.
float SkillActionAtt_ShowEffect::OnSpriteDead(QMSkillSpriteUnit* sprite) {
    using namespace skillactionattex_detail;
    if (!sprite) return 0;
    stl::shared_ptr<QMBattleUnit> owner = sprite->get_Owner();
    if (!owner) return 0;
    const EffectSprite effect = MakeEffect(E, M, Times);
    if (!effect.sprite) return 0;
    // Read before the effect is shown, since showing may stop the sprite's actions and so release
    // the animation.
    const float onePlaySecs = effect.animation->getDuration();
    const SkillEffectPlacement placement = PlaceOnSprite(sprite->get_Position(), sprite->IsFaceLeft());
    ShowPlacedEffect(*owner, effect, placement, false, WholeMs(LifeMs(onePlaySecs * 1000.0f)), ZOrder);
    return SpriteLingerSecs(true, onePlaySecs);
}

float SkillActionAtt_ShowEffect::OnSpriteHit(QMSkillSpriteUnit* sprite) {
    return OnSpriteDead(sprite);
}

// Same rule as the sprite linger time but in milliseconds: 3 plays of 400 give 1200, and a play
// count of 0 falls back to M.
float SkillActionAtt_ShowEffect::LifeMs(float onePlayMs) const {
    if (Times != 0) return Times * onePlayMs;
    return static_cast<float>(M);
}

float SkillActionAtt_ShowEffect::SpriteLingerSecs(bool animationMade, float onePlaySecs) const {
    if (!animationMade) return 0;
    if (Times != 0) return Times * onePlaySecs;
    return M / 1000.0f;
}

// Offsets are authored for a unit facing right, so x changes sign when facing left and y does not.
// With X at 30, a base of 200 becomes 170 facing left. An MD of 0 means no drift, and MX and MY
// are then not read; an MD of 500 spreads them over half a second.
void SkillActionAtt_ShowEffect::AddOffsetAndDrift(SkillEffectPlacement& placement, bool faceLeft) const {
    placement.position.x += faceLeft ? -static_cast<float>(X) : static_cast<float>(X);
    placement.position.y += static_cast<float>(Y);
    if (MD != 0) {
        placement.drifts = true;
        placement.drift = cocos2d::CCPoint(faceLeft ? -static_cast<float>(MX) : static_cast<float>(MX),
                                           static_cast<float>(MY));
        placement.driftSecs = MD / 1000.0f;
    }
}

SkillEffectPlacement SkillActionAtt_ShowEffect::PlaceOnCast(const cocos2d::CCPoint& shapePos,
                                                            const cocos2d::CCPoint& sceneOffset,
                                                            bool faceLeft) const {
    SkillEffectPlacement placement;
    // With SC set the position starts from zero and holds the offsets alone, and the sprite is not
    // mirrored. The x offset and drift below still follow the facing in both cases.
    if (!SC) {
        placement.position = placement.position + (Pos == kPosSceneOffset ? sceneOffset : shapePos);
        placement.mirrored = faceLeft;
    }
    AddOffsetAndDrift(placement, faceLeft);
    return placement;
}

// The hit offset is added to the attack location, or stands alone when SC is set. For a location
// of (300, 100), a hit offset of (20, 50), an X of 10 and a Y of 0 facing right, the effect lands
// at (330, 150).
SkillEffectPlacement SkillActionAtt_ShowEffect::PlaceOnAttack(const cocos2d::CCPoint& location,
                                                              const cocos2d::CCPoint& hitOffset,
                                                              const cocos2d::CCPoint& sceneOffset,
                                                              bool faceLeft) const {
    SkillEffectPlacement placement;
    if (Pos == kPosHitPoint) placement.position = hitOffset;
    if (!SC) {
        placement.position = placement.position + (Pos == kPosSceneOffset ? sceneOffset : location);
        placement.mirrored = faceLeft;
    }
    AddOffsetAndDrift(placement, faceLeft);
    return placement;
}

// Neither Pos nor SC matters here. The sprite's facing flips the x offset and the drift, but the
// effect image itself stays unmirrored.
SkillEffectPlacement SkillActionAtt_ShowEffect::PlaceOnSprite(const cocos2d::CCPoint& spritePos,
                                                              bool spriteFaceLeft) const {
    SkillEffectPlacement placement;
    placement.position = spritePos;
    AddOffsetAndDrift(placement, spriteFaceLeft);
    return placement;
}

REF<SkillActionAtt> SkillActionAtt_ShowEffect::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_ShowEffect::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    // This kind stores its delay under "D", unlike the others here, which use "Delay".
    SerializeDelay(node, load, "D");
    UInt(load, node, "M", M);
    Text(load, node, "E", E);
    UInt(load, node, "Times", Times);
    Int(load, node, "Pos", Pos);
    Int(load, node, "ZOrder", ZOrder);
    Int(load, node, "X", X);
    Int(load, node, "Y", Y);
    Int(load, node, "MX", MX);
    Int(load, node, "MY", MY);
    UInt(load, node, "MD", MD);
    SerializeXmlAttCvtEx(load, node, "SC", SC, BoolCvt());
    return true;
}

bool SkillActionAtt_ShowEffect::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- AttackerMove ----

float SkillActionAtt_AttackerMove::GetDuration() const {
    return skillactionattex_detail::DurationSecs(Delay, MSecs);
}

// An attacker has no target point to pass; the two zeros fill parameters that belong to move kind
// 3.
void SkillActionAtt_AttackerMove::OnCast(QMBattleUnit* unit, const SkillAttribute*) {
    MoveUnit(unit, 0, 0);
}

void SkillActionAtt_AttackerMove::OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute*,
                                           const cocos2d::CCPoint&, bool) {
    MoveUnit(unit, 0, 0);
}

REF<SkillActionAtt> SkillActionAtt_AttackerMove::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_AttackerMove::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    return SerializeMoveXml(node, load);
}

bool SkillActionAtt_AttackerMove::QueryInterface(KDX_IID iid, void** out) {
    // The call goes straight to SkillActionAtt because the shared move base declares no
    // QueryInterface of its own.
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- Injured ----

void SkillActionAtt_Injured::OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float,
                                      float) {
    if (!target) return;
    // The count from the data is capped at 64 so that one hit cannot flood the display. The show
    // code carries two values: 7 unpacks to an attacker facing left and effect code 3. Unlike the
    // displacement kinds, this one does not ask for hit stun.
    target->battleSkill.ShowDamages(damage, criticalMask, std::min(Times, skillactionattex_detail::kMaxDamageNumbers),
                                    MSecs, ShowCodeFaceLeft(showCode), ShowCodeEffect(showCode));
}

REF<SkillActionAtt> SkillActionAtt_Injured::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_Injured::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "MSecs", MSecs);
    UInt(load, node, "Times", Times);
    return true;
}

bool SkillActionAtt_Injured::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- InjuredMove ----

void SkillActionAtt_InjuredMove::OnDamage(QMBattleUnit* target, int, int, int showCode, float x, float y) {
    // Only a stunned target is displaced. The lines below use target without a check of their own,
    // so this gate has to stay first.
    if (!IsHitStunned(target)) return;
    ActionShape* shape = target->GetActionShape();
    // Turning comes before the move because the direction of a push is planned from the unit's
    // facing. After the turn the target looks the opposite way to the attacker.
    if (shape && MustTurnToAttacker(target->IsFaceLeft(), showCode))
        shape->SetFaceLeftOrRight(!ShowCodeFaceLeft(showCode));
    MoveUnit(target, x, y);
}

// Equal facings mean the two look the same way, so the target has to turn. With a show code of 1
// the attacker faces left, and a target that also faces left must turn while one facing right
// stays.
bool SkillActionAtt_InjuredMove::MustTurnToAttacker(bool targetFaceLeft, int showCode) {
    return targetFaceLeft == ShowCodeFaceLeft(showCode);
}

REF<SkillActionAtt> SkillActionAtt_InjuredMove::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_InjuredMove::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    return SerializeMoveXml(node, load);
}

bool SkillActionAtt_InjuredMove::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- FlashFloat ----

void SkillActionAtt_FlashFloat::OnDamage(QMBattleUnit* target, int, int, int, float, float) {
    if (!IsHitStunned(target)) return;
    ActionShape* shape = target->GetActionShape();
    if (!shape) return;
    const cocos2d::CCPoint location = target->battlePos;
    // The lifts go straight up and down over the unit's location and end on it, so the location
    // needs no update. The follow-camera flag is set for heroes only.
    RunDisplacement(shape, PlanLifts(shape->get_Location(), location), target->kind == QMUC_Hero, location.y);
}

// Builds two legs per lift, a rise to the top and a drop. Two lifts give top, between, top,
// location: inner drops stop partway and the last one returns to the unit's location. The time of
// that last drop comes from the shape's height when it was hit, not from the top of the lift. Zero
// lifts give no legs, which leaves the shape alone.
std::vector<SkillMoveStep> SkillActionAtt_FlashFloat::PlanLifts(const cocos2d::CCPoint& shapePos,
                                                                const cocos2d::CCPoint& location) const {
    using namespace skillactionattex_detail;
    std::vector<SkillMoveStep> steps;
    const uint32_t lifts = std::min(Times, kMaxLifts);
    if (lifts == 0) return steps;
    steps.reserve(lifts * 2);
    const float height = static_cast<float>(Heigth);
    const float riseSecs = MSecs / 1000.0f;
    const float intervalSecs = Interval / 1000.0f;
    const cocos2d::CCPoint top(location.x, location.y + height);
    // The partial drop grows with the interval but is held to the full height, so the shape never
    // sinks below its ground between lifts.
    const cocos2d::CCPoint between(location.x, top.y - std::min(height, intervalSecs * kDropPointsPerSecond));
    // A grounded shape (or one below its ground) drops back at once.
    const float finalSecs = NonNegative((shapePos.y - location.y) / kFinalDropPointsPerSecond);
    for (uint32_t i = 0; i < lifts; ++i) {
        steps.push_back(SkillMoveStep{top, riseSecs});
        if (i + 1 < lifts)
            steps.push_back(SkillMoveStep{between, intervalSecs});
        else
            steps.push_back(SkillMoveStep{location, finalSecs});
    }
    return steps;
}

REF<SkillActionAtt> SkillActionAtt_FlashFloat::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_FlashFloat::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "MSecs", MSecs);
    UInt(load, node, "Times", Times);
    UInt(load, node, "Heigth", Heigth);
    UInt(load, node, "Interval", Interval);
    return true;
}

bool SkillActionAtt_FlashFloat::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- ForceFlashFloat ----

void SkillActionAtt_ForceFlashFloat::OnDamage(QMBattleUnit* target, int, int, int showCode, float, float) {
    if (!IsHitStunned(target)) return;
    ActionShape* shape = target->GetActionShape();
    if (!shape) return;
    const cocos2d::CCPoint location = target->battlePos;
    const SkillLiftPlan plan =
        PlanLifts(shape->get_Location(), location, ShowCodeFaceLeft(showCode), WalkTestOf(target));
    // The plan is made before this point because it reads the old location and the walk test from
    // the target.
    RunDisplacement(shape, plan.steps, target->kind == QMUC_Hero, location.y);
    // The location jumps to the end of the push at once while the shape is still travelling there.
    // Without a sideways push it is left as it was.
    if (plan.setsLocation) target->set_Location(plan.location, false, false);
}

// Each lift starts where the previous drop ended, so pushes and heights add up. From ground 0 with
// a UY of 80 and a DY of 30, two lifts go up to 80, down to 50, up to 130 and then down to 0. The
// push follows the attacker's facing, not the target's.
SkillLiftPlan SkillActionAtt_ForceFlashFloat::PlanLifts(const cocos2d::CCPoint& shapePos,
                                                        const cocos2d::CCPoint& location, bool pushLeft,
                                                        const SkillPosCorrector& corrector) const {
    using namespace skillactionattex_detail;
    SkillLiftPlan plan;
    const uint32_t lifts = std::min(Times, kMaxLifts);
    if (lifts == 0) return plan;
    plan.steps.reserve(lifts * 2);
    // UX is unsigned, so it is converted to float before the sign is changed; negating it first
    // would wrap to a huge positive number.
    const float push = pushLeft ? -static_cast<float>(UX) : static_cast<float>(UX);
    // A UX of 40 covers (40 + 31) / 32 = 2 cells, or -2 when pushed left.
    const int cells = ShiftCellCount(UX, pushLeft);
    cocos2d::CCPoint at = shapePos;
    for (uint32_t i = 0; i < lifts; ++i) {
        cocos2d::CCPoint rise = at;
        // The walk test sees the point before the rise is added, so the lift height does not
        // influence it. When no cell is valid the lift goes straight up from where the shape is.
        if (UX != 0) rise = CorrectShift(corrector, cocos2d::CCPoint(at.x + push, at.y), cells, at);
        rise.y += static_cast<float>(UY);
        plan.steps.push_back(SkillMoveStep{rise, USecs / 1000.0f});
        SkillMoveStep drop;
        if (i + 1 < lifts) {
            // An inner drop larger than the height reached stops at the ground line, so the next
            // lift never starts below it.
            drop.to = cocos2d::CCPoint(rise.x, std::max(rise.y - static_cast<float>(DY), location.y));
            drop.secs = DSecs / 1000.0f;
        } else {
            drop.to = cocos2d::CCPoint(rise.x, location.y);
            // The last drop falls at a fixed speed, so its time grows with the height reached. A
            // shape that is still below its ground gets 0 instead of a negative time.
            drop.secs = NonNegative((rise.y - location.y) / kFinalDropPointsPerSecond);
        }
        plan.steps.push_back(drop);
        at = drop.to;
    }
    // Only x is taken from the last drop; the unit keeps its own y, since the lifts change height
    // on screen and not its place on the map.
    if (UX != 0) {
        plan.setsLocation = true;
        plan.location = cocos2d::CCPoint(at.x, location.y);
    }
    return plan;
}

REF<SkillActionAtt> SkillActionAtt_ForceFlashFloat::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_ForceFlashFloat::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "Times", Times);
    UInt(load, node, "UX", UX);
    UInt(load, node, "UY", UY);
    UInt(load, node, "USecs", USecs);
    UInt(load, node, "DY", DY);
    UInt(load, node, "DSecs", DSecs);
    return true;
}

bool SkillActionAtt_ForceFlashFloat::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- FlyAwary ----

void SkillActionAtt_FlyAwary::OnDamage(QMBattleUnit* target, int, int, int showCode, float, float) {
    if (!IsHitStunned(target)) return;
    ActionShape* shape = target->GetActionShape();
    if (!shape) return;
    const cocos2d::CCPoint location = target->battlePos;
    const SkillFlyAwayPlan plan =
        PlanFlight(shape->get_Location(), location, ShowCodeFaceLeft(showCode), WalkTestOf(target));
    // Exactly two legs: up to the top, then over to the landing point, with no stop between them.
    const std::vector<SkillMoveStep> legs{SkillMoveStep{plan.top, plan.riseSecs},
                                          SkillMoveStep{plan.landing, plan.fallSecs}};
    RunDisplacement(shape, legs, target->kind == QMUC_Hero, location.y);
    // The unit counts as being at the landing point from now on, although the shape is still in
    // flight.
    target->set_Location(plan.landing, false, false);
    // The action is given the length of the whole flight and a play count of 0, so it is timed by
    // milliseconds and not by repeats.
    skillactionattex_detail::PlayAction(shape, kdx_singlebyte::XString(kDeathAction),
                                        skillactionattex_detail::WholeMs(plan.deathMs), 0);
}

// Works out the flight from the unit's location, not from the shape. With location (200, 50), a
// push to the left, UX 40, UY 100 and DX 64, and both points walkable, the top is (160, 150) and
// the landing (96, 50).
SkillFlyAwayPlan SkillActionAtt_FlyAwary::PlanFlight(const cocos2d::CCPoint& shapePos,
                                                     const cocos2d::CCPoint& location, bool pushLeft,
                                                     const SkillPosCorrector& corrector) const {
    SkillFlyAwayPlan plan;
    const float rise = static_cast<float>(UY);
    if (UX != 0) {
        const cocos2d::CCPoint shifted(location.x + (pushLeft ? -static_cast<float>(UX) : static_cast<float>(UX)),
                                       location.y);
        // Here a failed walk test keeps the shifted point.
        plan.top = CorrectShift(corrector, shifted, ShiftCellCount(UX, pushLeft), shifted);
        plan.top.y += rise;
    } else {
        plan.top = cocos2d::CCPoint(location.x, location.y + rise);
    }

    plan.riseSecs = USecs / 1000.0f;
    // With a rise of 100 and the shape already 30 up, 70 of 100 remain, so a USecs of 300 shrinks
    // to 210 milliseconds. This keeps the speed of the rise the same as from the ground.
    const float height = shapePos.y - location.y;
    // A shape already in the air only rises the rest of the way.
    if (height > 0 && rise > height && rise != 0) plan.riseSecs *= (rise - height) / rise;

    const cocos2d::CCPoint ground(plan.top.x + (pushLeft ? -static_cast<float>(DX) : static_cast<float>(DX)),
                                 location.y);
    plan.landing = CorrectShift(corrector, ground, ShiftCellCount(DX, pushLeft), plan.top);
    plan.fallSecs = DSecs / 1000.0f;
    // Uses the shortened rise, so the action ends with the fall: 210 plus a DSecs of 400 gives 610
    // milliseconds.
    plan.deathMs = plan.riseSecs * 1000.0f + static_cast<float>(DSecs);
    return plan;
}

REF<SkillActionAtt> SkillActionAtt_FlyAwary::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_FlyAwary::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "UX", UX);
    UInt(load, node, "UY", UY);
    UInt(load, node, "USecs", USecs);
    UInt(load, node, "DX", DX);
    UInt(load, node, "DSecs", DSecs);
    return true;
}

bool SkillActionAtt_FlyAwary::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- Shake ----

float SkillActionAtt_Shake::GetDuration() const {
    return skillactionattex_detail::DurationSecs(Delay, MSecs);
}

// The shake belongs to the scene, so neither argument is used and a null unit does no harm.
// OnAttack relies on this when it passes null for the skill.
void SkillActionAtt_Shake::OnCast(QMBattleUnit*, const SkillAttribute*) {
    ShakeBattleScene(PauseSecs(), ShakeSecs(), ShakeLength, ShakeStyle, ShakeTimes);
}

void SkillActionAtt_Shake::OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute*, const cocos2d::CCPoint&,
                                    bool) {
    OnCast(unit, nullptr);
}

REF<SkillActionAtt> SkillActionAtt_Shake::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_Shake::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    // MSecs is signed in this kind and so needs the int helper, while the three shake settings are
    // single bytes with a range of 0 to 255.
    Int(load, node, "MSecs", MSecs);
    Byte(load, node, "ShakeStyle", ShakeStyle);
    Byte(load, node, "ShakeTimes", ShakeTimes);
    Byte(load, node, "ShakeLength", ShakeLength);
    return true;
}

bool SkillActionAtt_Shake::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- Sound ----

float SkillActionAtt_Sound::GetDuration() const {
    return skillactionattex_detail::DurationSecs(Delay, MSecs);
}

// A non-zero time sends the sound through the battle scene together with its length in seconds.
// With a time of 0 the application plays it directly, and an empty path or a missing application
// then means silence.
void SkillActionAtt_Sound::Play() {
    if (MSecs != 0) {
        PlayBattleSceneSound(MSecs / 1000.0f, Path);
        return;
    }
    if (Path.IsEmpty()) return;
    if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(Path.c_str(), false);
}

void SkillActionAtt_Sound::OnCast(QMBattleUnit*, const SkillAttribute*) {
    Play();
}

void SkillActionAtt_Sound::OnAttack(QMBattleUnit*, const SkillSegmentAttribute*, const cocos2d::CCPoint&, bool) {
    Play();
}

// Returns 0 because the sound does not depend on the sprite, which may vanish while it still
// plays.
float SkillActionAtt_Sound::OnSpriteDead(QMSkillSpriteUnit*) {
    Play();
    return 0;
}

float SkillActionAtt_Sound::OnSpriteHit(QMSkillSpriteUnit*) {
    Play();
    return 0;
}

REF<SkillActionAtt> SkillActionAtt_Sound::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_Sound::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "MSecs", MSecs);
    Text(load, node, "Path", Path);
    return true;
}

bool SkillActionAtt_Sound::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

// ---- AttackPhase ----

float SkillActionAtt_AttackPhase::GetDuration() const {
    return skillactionattex_detail::DurationSecs(Delay, MSecs);
}

// The pause is set on the unit's controller, so a unit without one is skipped.
void SkillActionAtt_AttackPhase::OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute*,
                                          const cocos2d::CCPoint&, bool) {
    if (!unit || !unit->controller) return;
    unit->controller->SetAttackPhase(PauseSecs());
}

// The sprite is paused and the same time is returned, so it lingers for as long as its pause
// lasts. A sprite without a shape gets neither.
float SkillActionAtt_AttackPhase::OnSpriteHit(QMSkillSpriteUnit* sprite) {
    if (!sprite || !sprite->get_Shape()) return 0;
    sprite->SetAttackPhase(PauseSecs());
    return PauseSecs();
}

REF<SkillActionAtt> SkillActionAtt_AttackPhase::Clone() const {
    return skillactionattex_detail::CopyOf(*this);
}

bool SkillActionAtt_AttackPhase::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionattex_detail;
    SerializeDelay(node, load, "Delay");
    UInt(load, node, "MSecs", MSecs);
    return true;
}

bool SkillActionAtt_AttackPhase::QueryInterface(KDX_IID iid, void** out) {
    return QueryOwnInterface(CLASS_ID, iid, out) || SkillActionAtt::QueryInterface(iid, out);
}

}  // namespace Tessarine

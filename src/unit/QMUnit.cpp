/*
 * Looks up a unit's name and VIP level in its record, swaps its body figure and walks its pet
 * along behind it. update passes the time on to the mover and adds it to a timer; when that
 * reaches c_PetFollowInterval, PetFollowStep gets a target from PlanPetFollow and starts a tagged
 * move on the pet's node. The move ends in actionCallback, reached through a UnitCallback that
 * holds the unit weakly, so the unit may be destroyed while its pet still walks. Because moves are
 * found again by tag, a new step replaces the running one.
 */
#include "unit/QMUnit.h"

#include <cmath>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCSprite.h"
#include "map/Layer.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace qmunit_detail {
// A unit without a record reads as nameless.
const kdx_singlebyte::XString& EmptyUnitText() {
    // The getters return references, so the empty text has to outlive the call.
    static const kdx_singlebyte::XString s_qmunitEmpty;
    return s_qmunitEmpty;
}
UnitCallback::UnitCallback(const stl::weak_ptr<QMUnit>& unit, cocos2d::CCNode* node,
                           void (*call)(cocos2d::CCNode*, void*))
    : m_wpUnit(unit), m_pNode(node), m_pfnCall(call) {}

// The locked pointer is held through the call, so the unit stays alive even if the call drops its
// last other owner.
void UnitCallback::Invoke() {
    // A unit gone before the action ends is left alone.
    if (stl::shared_ptr<QMUnit> unit = m_wpUnit.lock()) m_pfnCall(m_pNode, unit.get());
}

}  // namespace qmunit_detail

QMUnit::QMUnit()
    : flags(0),
      kind(QMUC_Unit),
      unitId(0),
      scene(nullptr),
      namePoint(0.0f, 0.0f),
      nameContainer(nullptr),
      nameLabel(nullptr),
      guildLabel(nullptr),
      nameColor(0),
      bloodBar(nullptr),
      rankIcon(nullptr),
      vipIcon(nullptr),
      petNamePoint(0.0f, 0.0f),
      petLabelContainer(nullptr),
      petFollowTimer(0.0f) {
    move.SetUnit(this);
    // Both are hash maps; buckets for 100 entries up front spare them rehashing until they grow
    // past that.
    effects.reserve(100);
    indicators.reserve(100);
}

QMUnit::~QMUnit() {
    ClearShow();
    // ClearShow drops the pet figure but keeps petLabelContainer's reference, which is given back
    // here.
    CC_SAFE_RELEASE_NULL(petLabelContainer);
}

const kdx_singlebyte::XString& QMUnit::get_Name() const {
    if (!attribute) return qmunit_detail::EmptyUnitText();
    return attribute->Name;
}

const kdx_singlebyte::XString& QMUnit::get_ShowName() const {
    if (!attribute) return qmunit_detail::EmptyUnitText();
    if (attribute->ShowName.IsEmpty()) return attribute->Name;
    return attribute->ShowName;
}

uint32_t QMUnit::GetVipLevel() const {
    return attribute ? attribute->VipLevel : 0;
}

void QMUnit::SetActionShape(ActionShape* shape) {
    // The name label is rebuilt by the scene once the new body is in place.
    ClearNameLabel();
    // GetNamePos starts from namePoint, so the old body's offset would misplace the new name.
    namePoint = cocos2d::CCPoint(0.0f, 0.0f);
    actionShape = shape;
}

int QMUnit::GetShapeZOrder() const {
    if (!actionShape || !actionShape->GetNode()) return 0;
    return actionShape->GetNode()->getZOrder();
}

void QMUnit::update(float dt) {
    QMNode::update(dt);
    move.update(dt);
    petFollowTimer += dt;
    if (petFollowTimer < c_PetFollowInterval) return;
    // The overshoot is dropped, so a long frame gives one step: 0.4 plus a dt of 0.3 makes 0.7,
    // one step, and the count restarts at 0.
    petFollowTimer = 0.0f;
    PetFollowStep();
}

float QMUnit::PetFollowSpeed(const RoleAttribute* leadRecord) {
    if (!leadRecord) return c_PetFollowDefaultSpeed;
    // As unsigned, a negative profession turns into a huge number, so the one comparison below
    // rejects both ends.
    unsigned profession = static_cast<unsigned>(leadRecord->Profession);
    if (profession > 3) return c_PetFollowDefaultSpeed;
    float speed = static_cast<float>(UnitMove::sn_Speed[profession]);
    // An entry the configuration has not filled would freeze the pet.
    if (!(speed > 0.0f)) return c_PetFollowDefaultSpeed;
    return speed;
}

bool QMUnit::PlanPetFollow(const cocos2d::CCPoint& bodyLocation, bool bodyFaceLeft, float bodyWidth,
                           float petWidth, uint32_t petScalePercent, const cocos2d::CCPoint& petPosition,
                           float speed, PetFollowPlan& out) {
    // A pet 80 wide at 50 percent beside a body 60 wide gives 40 + 60 = 100, half 50. With the
    // body at x 300, the target is 350 when it faces left and 250 when it faces right.
    float width = petWidth * static_cast<float>(petScalePercent) / 100.0f + bodyWidth;
    float half = width * 0.5f;
    cocos2d::CCPoint target(bodyFaceLeft ? bodyLocation.x + half : bodyLocation.x - half, bodyLocation.y);
    if (target.x == petPosition.x) return false;
    out.target = target;
    out.faceLeft = target.x < petPosition.x;
    float dx = target.x - petPosition.x;
    float dy = target.y - petPosition.y;
    float distance = std::sqrt(dx * dx + dy * dy);
    // A speed of 0 gives a move of no length in time instead of a division by zero.
    out.duration = speed > 0.0f ? distance / speed : 0.0f;
    return true;
}

void QMUnit::actionCallback(cocos2d::CCNode* node, void* unit) {
    (void)node;
    QMUnit* self = static_cast<QMUnit*>(unit);
    if (!self || !self->petActionShape) return;
    ActionShape* pet = self->petActionShape.get();
    if (self->actionShape) pet->SetFlip(self->actionShape->IsFlip());
    pet->set_ActName(__language_translate_utf8("待机"), true, true, 0);
}

void QMUnit::PetFollowStep() {
    ActionShape* pet = petActionShape.get();
    cocos2d::CCNode* petNode = pet ? pet->GetNode() : nullptr;
    if (!petNode || !actionShape) return;
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> lead = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!lead) return;
    stl::shared_ptr<QMPetUnit> carried = lead->carriedPet.lock();
    if (!carried) return;

    // Whichever unit this is, speed and scale come from the lead hero's record and its carried
    // pet.
    const float speed = PetFollowSpeed(lead->attribute.get());
    const uint32_t scale = carried->petAttribute ? carried->petAttribute->Scale : 100;
    PetFollowPlan plan;
    if (!PlanPetFollow(actionShape->get_Location(), actionShape->IsFlip(), actionShape->IdleSize.width,
                       pet->IdleSize.width, scale, petNode->getPosition(), speed, plan))
        return;
    pet->SetFlip(plan.faceLeft);
    pet->set_ActName(__language_translate_utf8("待机"), true, true, 0);
    // Stopping the old sequence also drops its pending callback, which would otherwise idle the
    // pet in the middle of the new walk.
    petNode->stopActionByTag(kPetMoveTag);
    cocos2d::CCAction* walk = cocos2d::CCSequence::create(
        cocos2d::CCMoveTo::create(plan.duration, plan.target),
        cocos2d::CCCallFuncX::create(new qmunit_detail::UnitCallback(actionShape->GetUnit(), petNode, &actionCallback)),
        nullptr);
    if (walk) {
        walk->setTag(kPetMoveTag);
        petNode->runAction(walk);
    }
    pet->set_ActName(__language_translate_utf8("跑"), true, true, 0);

    const int bodyZ = GetShapeZOrder();
    Layer* layer = actionShape->GetOwnerLayer();
    cocos2d::CCNode* layerNode = layer ? layer->GetNode() : nullptr;
    // reorderChild expects a child of that very node, hence the parent test.
    if (layerNode && petNode->getParent() == layerNode) layerNode->reorderChild(petNode, bodyZ);
    if (cocos2d::CCSprite* shadow = pet->GetShadow()) {
        shadow->stopActionByTag(kPetShadowMoveTag);
        // The shadow is a node of its own; the same target and duration keep it with the pet.
        cocos2d::CCAction* glide = cocos2d::CCMoveTo::create(plan.duration, plan.target);
        if (glide) {
            glide->setTag(kPetShadowMoveTag);
            shadow->runAction(glide);
        }
        if (cocos2d::CCNode* parent = shadow->getParent()) parent->reorderChild(shadow, bodyZ + 0x100000);
    }
}

}  // namespace Tessarine

#include "unit/QMUnit.h"

#include <cmath>

#include "app/Language.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"

namespace Tessarine {

namespace qmunit_detail {
// A unit without a record reads as nameless.
const kdx_singlebyte::XString& EmptyUnitText() {
    static const kdx_singlebyte::XString s_qmunitEmpty;
    return s_qmunitEmpty;
}
}  // namespace qmunit_detail

QMUnit::QMUnit()
    : flags(0),
      kind(QMUC_Unit),
      unitId(0),
      scene(nullptr),
      namePoint(0.0f, 0.0f),
      nameContainer(nullptr),
      petNamePoint(0.0f, 0.0f),
      petLabelContainer(nullptr),
      petFollowTimer(0.0f) {
    move.SetUnit(this);
    effects.reserve(100);
}

QMUnit::~QMUnit() {
    CC_SAFE_RELEASE_NULL(nameContainer);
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
    namePoint = cocos2d::CCPoint(0.0f, 0.0f);
    actionShape = shape;
}

// The unit's presentation fills these.
void QMUnit::ShowNameLabel() {}

void QMUnit::ReloadIndicatorEffect() {}

void QMUnit::ClearOtherShow() {}

void QMUnit::ClearAllEffect() {}

int QMUnit::GetShapeZOrder() const {
    if (!actionShape || !actionShape->GetNode()) return 0;
    return actionShape->GetNode()->getZOrder();
}

void QMUnit::update(float dt) {
    QMNode::update(dt);
    move.update(dt);
    petFollowTimer += dt;
    if (petFollowTimer < c_PetFollowInterval) return;
    petFollowTimer = 0.0f;
    PetFollowStep();
}

float QMUnit::PetFollowSpeed(const RoleAttribute* leadRecord) {
    if (!leadRecord) return c_PetFollowDefaultSpeed;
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
    float width = petWidth * static_cast<float>(petScalePercent) / 100.0f + bodyWidth;
    float half = width * 0.5f;
    cocos2d::CCPoint target(bodyFaceLeft ? bodyLocation.x + half : bodyLocation.x - half, bodyLocation.y);
    if (target.x == petPosition.x) return false;
    out.target = target;
    out.faceLeft = target.x < petPosition.x;
    float dx = target.x - petPosition.x;
    float dy = target.y - petPosition.y;
    float distance = std::sqrt(dx * dx + dy * dy);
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
    if (!petActionShape || !petActionShape->GetNode()) return;
    // The rest of the step needs the lead hero's carried pet (its record
    // gives the scale) and the shapes' layers; until the hero exists there
    // is no pet to follow.
}

}  // namespace Tessarine

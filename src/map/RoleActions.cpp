#include "map/RoleActions.h"

#include "cocos2d/CCObject.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/ParticleShape.h"

namespace roleactions_detail {

// The object a copy goes into: the subclass's (given through the zone) or a new one.
template <class T>
T* CopyTarget(cocos2d::CCZone* pZone) {
    return (pZone && pZone->m_pCopyObject) ? static_cast<T*>(pZone->m_pCopyObject) : new T();
}

}  // namespace roleactions_detail

namespace Tessarine {

// ---- SetActionShapeActAction ----

SetActionShapeActAction::SetActionShapeActAction() : m_pShape(nullptr), m_bFlip(false), m_bKeepFlip(false) {}

SetActionShapeActAction::~SetActionShapeActAction() {}

SetActionShapeActAction* SetActionShapeActAction::create(ActionShape* shape,
                                                         const kdx_singlebyte::XString& name, bool flip,
                                                         bool keepFlip) {
    SetActionShapeActAction* action = new SetActionShapeActAction();
    action->m_pShape = shape;
    action->m_strName = name;
    action->m_bFlip = flip;
    action->m_bKeepFlip = keepFlip;
    action->autorelease();
    return action;
}

cocos2d::CCObject* SetActionShapeActAction::copyWithZone(cocos2d::CCZone* pZone) {
    SetActionShapeActAction* copy = roleactions_detail::CopyTarget<SetActionShapeActAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

void SetActionShapeActAction::update(float time) {
    (void)time;
    if (!m_pShape) return;
    m_pShape->set_ActName(m_strName, true, true, 0);
    if (!m_bKeepFlip) m_pShape->SetFlip(m_bFlip);
}

// ---- RemoveShapeAction ----

RemoveShapeAction::RemoveShapeAction() {}

RemoveShapeAction::~RemoveShapeAction() {}

RemoveShapeAction* RemoveShapeAction::create(ImageShape* shape) {
    RemoveShapeAction* action = new RemoveShapeAction();
    action->m_pShape = shape;
    action->autorelease();
    return action;
}

cocos2d::CCObject* RemoveShapeAction::copyWithZone(cocos2d::CCZone* pZone) {
    RemoveShapeAction* copy = roleactions_detail::CopyTarget<RemoveShapeAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

void RemoveShapeAction::update(float time) {
    (void)time;
    // Dropped first: the shape may go with this reference.
    REF<ImageShape> shape = m_pShape;
    m_pShape = nullptr;
    if (shape && shape->GetSprite()) shape->GetSprite()->removeFromParentAndCleanup(true);
}

// ---- RemoveParticleShapeAction ----

RemoveParticleShapeAction::RemoveParticleShapeAction() {}

RemoveParticleShapeAction::~RemoveParticleShapeAction() {}

RemoveParticleShapeAction* RemoveParticleShapeAction::create(ParticleShape* shape) {
    RemoveParticleShapeAction* action = new RemoveParticleShapeAction();
    action->m_pShape = shape;
    action->autorelease();
    return action;
}

cocos2d::CCObject* RemoveParticleShapeAction::copyWithZone(cocos2d::CCZone* pZone) {
    RemoveParticleShapeAction* copy = roleactions_detail::CopyTarget<RemoveParticleShapeAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

void RemoveParticleShapeAction::update(float time) {
    (void)time;
    REF<ParticleShape> shape = m_pShape;
    m_pShape = nullptr;
    if (shape && shape->GetParticle()) shape->GetParticle()->removeFromParentAndCleanup(true);
}

}  // namespace Tessarine

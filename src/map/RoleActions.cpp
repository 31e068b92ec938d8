/*
 * Cocos2d actions that let a sequence change shapes, units, the scene and sound. create() fills in
 * a new action and returns it autoreleased, so it must be run or retained to survive. The instant
 * ones do their work in a single update; the interval ones get update() with a time from 0 to 1,
 * and their start and stop calls matter as well. Targets can disappear while an action waits, so
 * update() tests its pointer, or locks its weak pointer, before acting.
 */
#include "map/RoleActions.h"

#include <cmath>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "base/RandomSource.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/ImageShape.h"
#include "map/ParticleShape.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMUnit.h"

namespace roleactions_detail {

// The object a copy goes into: the subclass's (given through the zone) or a new one.
template <class T>
T* CopyTarget(cocos2d::CCZone* pZone) {
    // Each copyWithZone passes its result down in a zone, so the base classes fill that same
    // object instead of making their own. The cast is unchecked and relies on the object in the
    // zone being a T or derived from it.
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
    // With m_bKeepFlip set, m_bFlip is not read and the shape keeps its present flip.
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
    // Cleanup stops the actions running on the sprite, and this action may be one of them, so no
    // member is used after this call.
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

// Takes the system out of its parent but leaves the shape's own reference to it.
// ParticleShape::ReleaseParticle later finds no parent and calls cleanup() instead, and until then
// onEnter builds no new system because m_pParticle is still set.
void RemoveParticleShapeAction::update(float time) {
    (void)time;
    REF<ParticleShape> shape = m_pShape;
    m_pShape = nullptr;
    if (shape && shape->GetParticle()) shape->GetParticle()->removeFromParentAndCleanup(true);
}

// ---- MoveUnitAction ----

MoveUnitAction::MoveUnitAction() : m_pShape(nullptr), m_bFollowCamera(false), m_fGroundY(0) {}

MoveUnitAction::~MoveUnitAction() {}

// Sets what place() needs beyond the move itself. The create functions call it after
// initWithDuration, which sets the duration and the end point.
void MoveUnitAction::init(ActionShape* shape, bool followCamera, float groundY) {
    m_pShape = shape;
    m_bFollowCamera = followCamera;
    m_fGroundY = groundY;
}

MoveUnitAction* MoveUnitAction::create(float duration, const cocos2d::CCPoint& end, ActionShape* shape,
                                       bool followCamera, float groundY) {
    MoveUnitAction* action = new MoveUnitAction();
    action->initWithDuration(duration, end);
    action->init(shape, followCamera, groundY);
    action->autorelease();
    return action;
}

void MoveUnitAction::place(const cocos2d::CCPoint& p, ActionShape* shape, cocos2d::CCNode* node,
                           bool followCamera, float groundY) {
    // The offset is the distance from p.y up to the ground line, cut to a whole number: groundY
    // 300 and p.y 259.5 give 40. A groundY within 0.001 of zero means no ground line and gives 0.
    const int heightOffset = std::fabs(groundY) < 0.001f ? 0 : static_cast<int>(groundY - p.y);
    // The shape moves before the camera is looked at, so a missing unit, scene or camera costs
    // nothing but the camera's follow.
    shape->set_Location(p, heightOffset);
    if (!followCamera) return;
    stl::shared_ptr<QMUnit> unit = shape->GetUnit().lock();
    if (!unit || !unit->scene) return;
    Camera* camera = unit->scene->get_Camera();
    if (!camera) return;
    // The view aims above the feet by 0.8 of the node's height: at p.y = 260 and a height of 100
    // it goes to 340. Without a node it aims at p itself.
    const float height = node ? node->getContentSize().height : 0.0f;
    // The scene's own update brings the view there.
    camera->m_ptPosition = cocos2d::CCPoint(p.x, p.y + 0.8f * height);
}

// Places a shape in the same way as a step of the action, without running one. The shape's sprite
// takes the role the action's target has in update().
void MoveUnitAction::setShapePosition(const cocos2d::CCPoint& p, ActionShape* shape, bool followCamera,
                                      float groundY) {
    if (!shape) return;
    place(p, shape, shape->GetSprite(), followCamera, groundY);
}

cocos2d::CCObject* MoveUnitAction::copyWithZone(cocos2d::CCZone* pZone) {
    MoveUnitAction* copy = roleactions_detail::CopyTarget<MoveUnitAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCMoveTo::copyWithZone(&zone);
    return copy;
}

// Works out the point itself and moves the shape through set_Location, so the shape is told of the
// move and not just its node. CCMoveTo took the start from the target when the action began: from
// x = 100 with a delta of 200, time 0.25 gives 150.
void MoveUnitAction::update(float time) {
    if (!m_pShape) return;
    const cocos2d::CCPoint p(m_startPosition.x + time * m_positionDelta.x,
                             m_startPosition.y + time * m_positionDelta.y);
    place(p, m_pShape, m_pTarget, m_bFollowCamera, m_fGroundY);
}

// ---- MoveUnitActionAutoChangeFace ----

MoveUnitActionAutoChangeFace* MoveUnitActionAutoChangeFace::create(float duration, const cocos2d::CCPoint& end,
                                                                   ActionShape* shape, bool followCamera,
                                                                   float groundY) {
    MoveUnitActionAutoChangeFace* action = new MoveUnitActionAutoChangeFace();
    action->initWithDuration(duration, end);
    action->init(shape, followCamera, groundY);
    action->autorelease();
    return action;
}

cocos2d::CCObject* MoveUnitActionAutoChangeFace::copyWithZone(cocos2d::CCZone* pZone) {
    MoveUnitActionAutoChangeFace* copy = roleactions_detail::CopyTarget<MoveUnitActionAutoChangeFace>(pZone);
    cocos2d::CCZone zone(copy);
    // The new object passes through MoveUnitAction and on to CCMoveTo, which copies the duration
    // and end point into it.
    MoveUnitAction::copyWithZone(&zone);
    return copy;
}

void MoveUnitActionAutoChangeFace::update(float time) {
    if (!m_pShape) return;
    // Read before the base update, which changes the shape's location.
    const float oldX = m_pShape->get_Location().x;
    MoveUnitAction::update(time);
    // Passes true when x has fallen, as from 120 to 110. An unchanged x, as in a purely vertical
    // step, passes false.
    m_pShape->SetFaceLeftOrRight(oldX > m_pShape->get_Location().x);
}

// ---- PopulaceInteractionAction ----

PopulaceInteractionAction::PopulaceInteractionAction() {}

PopulaceInteractionAction::~PopulaceInteractionAction() {}

PopulaceInteractionAction* PopulaceInteractionAction::create(const stl::weak_ptr<QMPopulaceUnit>& npc) {
    PopulaceInteractionAction* action = new PopulaceInteractionAction();
    // Held weakly, so a waiting action does not keep the NPC alive.
    action->m_pNpc = npc;
    action->autorelease();
    return action;
}

cocos2d::CCObject* PopulaceInteractionAction::copyWithZone(cocos2d::CCZone* pZone) {
    PopulaceInteractionAction* copy = roleactions_detail::CopyTarget<PopulaceInteractionAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

void PopulaceInteractionAction::update(float time) {
    (void)time;
    const stl::shared_ptr<QMPopulaceUnit> npc = m_pNpc.lock();
    // The locked pointer keeps the NPC alive until OnInteraction returns, even if the call drops
    // the other references to it.
    if (npc) npc->OnInteraction(npc);
}

// ---- ReMoveChildAction ----

ReMoveChildAction::ReMoveChildAction() : m_pNode(nullptr) {}

ReMoveChildAction::~ReMoveChildAction() {}

ReMoveChildAction* ReMoveChildAction::create(cocos2d::CCNode* node) {
    ReMoveChildAction* action = new ReMoveChildAction();
    action->m_pNode = node;
    action->autorelease();
    return action;
}

cocos2d::CCObject* ReMoveChildAction::copyWithZone(cocos2d::CCZone* pZone) {
    ReMoveChildAction* copy = roleactions_detail::CopyTarget<ReMoveChildAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

void ReMoveChildAction::update(float time) {
    (void)time;
    // The node removed is the one given to create(), which need not be the node the action runs
    // on.
    if (m_pNode) m_pNode->removeFromParentAndCleanup(true);
}

// ---- RemoveSkillEffectAction ----

RemoveSkillEffectAction::RemoveSkillEffectAction() : m_pNode(nullptr) {}

RemoveSkillEffectAction::~RemoveSkillEffectAction() {}

RemoveSkillEffectAction* RemoveSkillEffectAction::create(cocos2d::CCNode* node,
                                                         const stl::shared_ptr<QMUnit>& unit) {
    RemoveSkillEffectAction* action = new RemoveSkillEffectAction();
    action->m_pNode = node;
    action->m_pUnit = unit;
    action->autorelease();
    return action;
}

cocos2d::CCObject* RemoveSkillEffectAction::copyWithZone(cocos2d::CCZone* pZone) {
    RemoveSkillEffectAction* copy = roleactions_detail::CopyTarget<RemoveSkillEffectAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInstant::copyWithZone(&zone);
    return copy;
}

// Leaves the removal to the unit, which is given the node to drop. If the unit has gone, nothing
// happens and the node is not touched.
void RemoveSkillEffectAction::update(float time) {
    (void)time;
    stl::shared_ptr<QMUnit> unit = m_pUnit.lock();
    if (unit) unit->RemoveBattleEffect(m_pNode);
}

// ---- SceneShakeAction ----

SceneShakeAction::SceneShakeAction()
    : m_pScene(nullptr), m_nAmplitude(0), m_nType(0), m_nCount(0), m_pNode(nullptr), m_nPhase(0) {}

SceneShakeAction::~SceneShakeAction() {}

// Runs count shake cycles over the duration. The type picks the direction: 0 is random, 1 and -1
// are vertical, 2 and -2 are horizontal, and the sign says which way the first push goes.
SceneShakeAction* SceneShakeAction::create(float duration, cocos2d::CCNode* node, Scene* scene,
                                           unsigned amplitude, int type, unsigned count) {
    SceneShakeAction* action = new SceneShakeAction();
    action->initWithDuration(duration);
    action->m_pNode = node;
    action->m_pScene = scene;
    action->m_nAmplitude = amplitude;
    action->m_nType = type;
    action->m_nCount = count;
    action->autorelease();
    return action;
}

cocos2d::CCObject* SceneShakeAction::copyWithZone(cocos2d::CCZone* pZone) {
    SceneShakeAction* copy = roleactions_detail::CopyTarget<SceneShakeAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    return copy;
}

void SceneShakeAction::update(float time) {
    // A count of zero would divide by zero below. The node is tested but not moved; the offset
    // goes to the scene.
    if (!m_pNode || !m_pScene || m_nCount == 0) return;
    const float period = 1.0f / static_cast<float>(m_nCount);
    // The position within the current cycle picks one of four quarters. With 4 cycles the period
    // is 0.25, so time 0.35 leaves 0.10, which lies between 0.0625 and 0.125 and gives phase 2.
    const float x = fmodf(time, period);
    int phase = 0;
    if (x < period * 0.25f)
        phase = 1;
    else if (x < period * 0.5f)
        phase = 2;
    else if (x < period * 0.75f)
        phase = 3;
    // The scene is told of a new offset when the quarter changes, not on every frame. This also
    // holds a random offset steady for its whole quarter.
    if (phase == m_nPhase) return;
    m_nPhase = phase;

    cocos2d::CCPoint offset(0, 0);
    // Phases 1 and 3 push the scene, while 2 and 0 bring it back to rest. With type 1 and an
    // amplitude of 6, y goes 6, 0, -6, 0 in a cycle.
    if (phase == 1 || phase == 3) {
        const float a = static_cast<float>(m_nAmplitude);
        switch (m_nType) {
            case 0:
                // Guards the remainder below against an amplitude of zero.
                if (m_nAmplitude != 0) {
                    // The cast to unsigned keeps the remainder from being negative. An amplitude
                    // of 5 gives 0 to -4 here, and phase 3 turns its own new draw into 0 to 4.
                    offset.x = -static_cast<float>(static_cast<unsigned>(KDX::RandomSource::Next()) % m_nAmplitude);
                    offset.y = -static_cast<float>(static_cast<unsigned>(KDX::RandomSource::Next()) % m_nAmplitude);
                }
                break;
            case 1:
                offset.y = a;
                break;
            case 2:
                offset.x = a;
                break;
            case -1:
                offset.y = -a;
                break;
            case -2:
                offset.x = -a;
                break;
            default:
                break;
        }
        if (phase == 3) offset = cocos2d::CCPoint(-offset.x, -offset.y);
    }
    m_pScene->set_Shake(offset);
}

// Puts the scene back to rest. The last update can leave it pushed: with 4 cycles, time 1 has a
// remainder of 0, which counts as phase 1 again.
void SceneShakeAction::stop() {
    if (m_pScene) m_pScene->set_Shake(cocos2d::CCPoint(0, 0));
    cocos2d::CCActionInterval::stop();
}

// ---- PlaySoundAction ----

PlaySoundAction::PlaySoundAction() : m_nSoundId(0) {}

PlaySoundAction::~PlaySoundAction() {}

// The duration sets when the sound is stopped, whatever the length of the file.
PlaySoundAction* PlaySoundAction::create(float duration, const kdx_singlebyte::XString& file) {
    PlaySoundAction* action = new PlaySoundAction();
    action->initWithDuration(duration);
    action->m_strFile = file;
    action->autorelease();
    return action;
}

cocos2d::CCObject* PlaySoundAction::copyWithZone(cocos2d::CCZone* pZone) {
    PlaySoundAction* copy = roleactions_detail::CopyTarget<PlaySoundAction>(pZone);
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    return copy;
}

void PlaySoundAction::startWithTarget(cocos2d::CCNode* pTarget) {
    // The base call comes first: it stores the target and resets the elapsed time.
    cocos2d::CCActionInterval::startWithTarget(pTarget);
    AppDelegate* app = sharedAppDelegate();
    // An id of 0 means there is no sound to stop, as with an empty file name or no app delegate.
    m_nSoundId = (app && !m_strFile.IsEmpty()) ? app->PlaySound(m_strFile.c_str(), true) : 0;
}

void PlaySoundAction::update(float time) {
    // Waits for the end of the interval, where time reaches 1. Clearing the id below keeps a
    // further update from stopping the same id twice.
    if (time < 1.0f || m_nSoundId == 0) return;
    if (AppDelegate* app = sharedAppDelegate()) app->StopSound(m_nSoundId);
    m_nSoundId = 0;
}

}  // namespace Tessarine

#pragma once
// Small engine actions that let timed sequences act on the game's own objects
// (action shapes, image and particle shapes). Each is made by a static create
// that returns an autoreleased object. A copy keeps only the engine's timing:
// the object the original acts on is not carried over.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class ActionShape;
class ImageShape;
class ParticleShape;
class QMPopulaceUnit;
class QMUnit;
class Scene;

// Switches an action shape to an action (looped, restarted) and, unless
// keepFlip, sets its facing. The shape is not retained.
class SetActionShapeActAction : public cocos2d::CCActionInstant {
public:
    SetActionShapeActAction();
    ~SetActionShapeActAction() override;

    static SetActionShapeActAction* create(ActionShape* shape, const kdx_singlebyte::XString& name, bool flip,
                                           bool keepFlip);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    ActionShape* m_pShape;
    kdx_singlebyte::XString m_strName;
    bool m_bFlip;
    bool m_bKeepFlip;
};

// Takes an image shape's sprite out of its parent (with cleanup) and lets go
// of the shape, which it kept alive until then.
class RemoveShapeAction : public cocos2d::CCActionInstant {
public:
    RemoveShapeAction();
    ~RemoveShapeAction() override;

    static RemoveShapeAction* create(ImageShape* shape);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    REF<ImageShape> m_pShape;
};

// The same for a particle shape's system.
class RemoveParticleShapeAction : public cocos2d::CCActionInstant {
public:
    RemoveParticleShapeAction();
    ~RemoveParticleShapeAction() override;

    static RemoveParticleShapeAction* create(ParticleShape* shape);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    REF<ParticleShape> m_pShape;
};

// Moves an action shape from its node's position to end. A unit lifted above
// its ground line (groundY not 0) is placed with its height over that line,
// so that its shadow stays on the ground. With followCamera the scene camera
// aims at the shape. The shape is not retained.
class MoveUnitAction : public cocos2d::CCMoveTo {
public:
    MoveUnitAction();
    ~MoveUnitAction() override;

    static MoveUnitAction* create(float duration, const cocos2d::CCPoint& end, ActionShape* shape,
                                  bool followCamera, float groundY);
    // The placement of one step, at once; nothing without a shape.
    static void setShapePosition(const cocos2d::CCPoint& p, ActionShape* shape, bool followCamera, float groundY);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    ActionShape* m_pShape;
    bool m_bFollowCamera;
    float m_fGroundY;

protected:
    void init(ActionShape* shape, bool followCamera, float groundY);
    // Places the shape at p; node gives the height the camera aims above it.
    static void place(const cocos2d::CCPoint& p, ActionShape* shape, cocos2d::CCNode* node, bool followCamera,
                      float groundY);
};

// The same move, turning the shape toward where it goes.
class MoveUnitActionAutoChangeFace : public MoveUnitAction {
public:
    static MoveUnitActionAutoChangeFace* create(float duration, const cocos2d::CCPoint& end, ActionShape* shape,
                                                bool followCamera, float groundY);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;
};

// Opens the conversation of an NPC the hero has walked to, when the NPC still
// exists.
class PopulaceInteractionAction : public cocos2d::CCActionInstant {
public:
    PopulaceInteractionAction();
    ~PopulaceInteractionAction() override;

    static PopulaceInteractionAction* create(const stl::weak_ptr<QMPopulaceUnit>& npc);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    stl::weak_ptr<QMPopulaceUnit> m_pNpc;
};

// Removes a node from its parent with cleanup. The node is not retained: it
// stays a child of its layer until then.
class ReMoveChildAction : public cocos2d::CCActionInstant {
public:
    ReMoveChildAction();
    ~ReMoveChildAction() override;

    static ReMoveChildAction* create(cocos2d::CCNode* node);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    cocos2d::CCNode* m_pNode;
};

// Takes a battle effect node off its unit, when the unit still exists.
class RemoveSkillEffectAction : public cocos2d::CCActionInstant {
public:
    RemoveSkillEffectAction();
    ~RemoveSkillEffectAction() override;

    static RemoveSkillEffectAction* create(cocos2d::CCNode* node, const stl::shared_ptr<QMUnit>& unit);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;

    cocos2d::CCNode* m_pNode;
    stl::weak_ptr<QMUnit> m_pUnit;
};

// Shakes a scene count times over the duration: out by amplitude along the
// type's direction, back, to the opposite side, back. Type 0 shakes by
// random amounts, 1 and -1 up and down, 2 and -2 sideways. Stopping puts
// the scene back. Neither node nor scene is retained.
class SceneShakeAction : public cocos2d::CCActionInterval {
public:
    SceneShakeAction();
    ~SceneShakeAction() override;

    static SceneShakeAction* create(float duration, cocos2d::CCNode* node, Scene* scene, unsigned amplitude,
                                    int type, unsigned count);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;
    void stop() override;

    Scene* m_pScene;
    unsigned m_nAmplitude;
    int m_nType;
    unsigned m_nCount;
    cocos2d::CCNode* m_pNode;
    int m_nPhase;
};

// Plays a sound (looped) for the action's duration.
class PlaySoundAction : public cocos2d::CCActionInterval {
public:
    PlaySoundAction();
    ~PlaySoundAction() override;

    static PlaySoundAction* create(float duration, const kdx_singlebyte::XString& file);

    cocos2d::CCObject* copyWithZone(cocos2d::CCZone* pZone) override;
    void update(float time) override;
    void startWithTarget(cocos2d::CCNode* pTarget) override;

    kdx_singlebyte::XString m_strFile;
    unsigned int m_nSoundId;
};

}  // namespace Tessarine

#pragma once
// Small engine actions that let timed sequences act on the game's own objects
// (action shapes, image and particle shapes). Each is made by a static create
// that returns an autoreleased object. A copy keeps only the engine's timing:
// the object the original acts on is not carried over.

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"

namespace Tessarine {

class ActionShape;
class ImageShape;
class ParticleShape;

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

}  // namespace Tessarine

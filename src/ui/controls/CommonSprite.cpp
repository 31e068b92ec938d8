/*
 * Hands a sprite's colour and opacity on to its direct children, and keeps one animation object
 * that is given out as copies. The two setters share a flag, because setting the opacity can come
 * back through the virtual setColor. The kept animation holds one reference, given up when it is
 * replaced or the sprite is destroyed.
 */
#include "ui/controls/CommonSprite.h"

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCProtocols.h"

using namespace cocos2d;

namespace Tessarine {

CommonSprite::CommonSprite() : manualAnimation(nullptr), m_bApplyingOpacity(false) {}

CommonSprite::~CommonSprite() {
    CC_SAFE_RELEASE(manualAnimation);
}

CommonSprite* CommonSprite::create() {
    CommonSprite* sprite = new CommonSprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    cocos2d::CCReleaseFailedInit(sprite);
    return nullptr;
}

CommonSprite* CommonSprite::create(const char* file) {
    CommonSprite* sprite = new CommonSprite();
    if (file && sprite->initWithFile(file)) {
        sprite->autorelease();
        return sprite;
    }
    cocos2d::CCReleaseFailedInit(sprite);
    return nullptr;
}

void CommonSprite::setOpacity(GLubyte opacity) {
    // While this is up, setColor stops after the sprite itself, so children with a tint of their
    // own keep it when only the opacity changes.
    m_bApplyingOpacity = true;
    CCSprite::setOpacity(opacity);
    m_bApplyingOpacity = false;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setOpacity(opacity);
    }
}

void CommonSprite::setColor(const ccColor3B& color) {
    CCSprite::setColor(color);
    if (m_bApplyingOpacity) return;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setColor(color);
    }
}

void CommonSprite::setManualAnimation(CCObject* animation) {
    if (animation == manualAnimation) return;
    // The new object is retained before the old one is released, as the old one may hold the last
    // reference to it.
    CC_SAFE_RETAIN(animation);
    CC_SAFE_RELEASE(manualAnimation);
    manualAnimation = animation;
}

cocos2d::CCFiniteTimeAction* CommonSprite::copyManualAnimationOnce() {
    if (cocos2d::CCAnimation* animation = dynamic_cast<cocos2d::CCAnimation*>(manualAnimation)) {
        // The loop count is set on a copy, so the kept animation keeps its own.
        cocos2d::CCAnimation* once = static_cast<cocos2d::CCAnimation*>(animation->copy());
        once->autorelease();
        once->setLoops(1);
        return cocos2d::CCAnimate::create(once);
    }
    if (cocos2d::CCFiniteTimeAction* action = dynamic_cast<cocos2d::CCFiniteTimeAction*>(manualAnimation)) {
        // An action is copied as it stands; a repeat built into it still runs.
        cocos2d::CCFiniteTimeAction* copy = static_cast<cocos2d::CCFiniteTimeAction*>(action->copy());
        if (copy) copy->autorelease();
        return copy;
    }
    return nullptr;
}

CommonSprite9::CommonSprite9() {}

CommonSprite9::~CommonSprite9() {}

CommonSprite9* CommonSprite9::create(const char* file, const CCRect& rect, const CCRect& capInsets) {
    CommonSprite9* sprite = new CommonSprite9();
    if (file && sprite->initWithFile(file, rect, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    cocos2d::CCReleaseFailedInit(sprite);
    return nullptr;
}

}  // namespace Tessarine

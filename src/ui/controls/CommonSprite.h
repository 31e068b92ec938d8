#pragma once
// The layout's sprites: CommonSprite passes its colour and opacity one level
// down to the children that take them and keeps the animation a screen
// replays by hand; CommonSprite9 is the nine-slice sprite with a layout tag.

#include "cocos2d/CCAction.h"
#include "cocos2d/CCSprite.h"
#include "extensions/CCScale9Sprite.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonSprite : public cocos2d::CCSprite, public UITagProtocol {
public:
    CommonSprite();
    ~CommonSprite() override;

    // Autoreleased; the white texture.
    static CommonSprite* create();
    // Autoreleased; null when the file cannot be loaded.
    static CommonSprite* create(const char* file);

    void setOpacity(GLubyte opacity) override;
    void setColor(const cocos2d::ccColor3B& color) override;

    // The animation a screen replays by hand (a copy of it), retained; null for none.
    cocos2d::CCObject* getManualAnimation() { return manualAnimation; }
    void setManualAnimation(cocos2d::CCObject* animation);
    // One run of a copy of the kept animation (a frame animation or any
    // finite action), autoreleased; null without one.
    cocos2d::CCFiniteTimeAction* copyManualAnimationOnce();

protected:
    cocos2d::CCObject* manualAnimation;

private:
    // The sprite's opacity re-applies its own colour; that must not reach the children.
    bool m_bApplyingOpacity;
};

class CommonSprite9 : public cocos2d::extension::CCScale9Sprite, public UITagProtocol {
public:
    CommonSprite9();
    ~CommonSprite9() override;

    // Autoreleased; null when the file does not load.
    static CommonSprite9* create(const char* file, const cocos2d::CCRect& rect, const cocos2d::CCRect& capInsets);
};

}  // namespace Tessarine

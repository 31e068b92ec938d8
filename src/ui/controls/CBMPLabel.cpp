/*
 * Creates an autoreleased bitmap-font label and filters what may be added to it: a sprite on the
 * label's own font texture goes on to the engine class, anything else is logged and dropped.
 */
#include "ui/controls/CBMPLabel.h"

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"

namespace Tessarine {

CBMPLabel::CBMPLabel() {}

CBMPLabel::~CBMPLabel() {}

CBMPLabel* CBMPLabel::create(const char* text, const char* fntFile) {
    CBMPLabel* label = new CBMPLabel();
    if (label->initWithString(text, fntFile)) {
        label->autorelease();
        return label;
    }
    cocos2d::CCReleaseFailedInit(label);
    return nullptr;
}

void CBMPLabel::addChild(cocos2d::CCNode* child, int zOrder, int tag) {
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(child);
    // The cast gives null for a node that is no sprite, so that test must come before getTexture
    // is called.
    if (!sprite || sprite->getTexture() != getTexture()) {
        cocos2d::CCLog("CBMPLabel::addChild: a bitmap-font label holds only glyphs of its font page");
        return;
    }
    cocos2d::CCLabelBMFont::addChild(child, zOrder, tag);
}

}  // namespace Tessarine

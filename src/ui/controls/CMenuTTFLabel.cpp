/*
 * Makes a label button's background image follow the button's state: opacity is passed on to it,
 * and disabling tints it gray.
 */
#include "ui/controls/CMenuTTFLabel.h"

#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace cmenuttflabel_detail {

const cocos2d::ccColor3B kGrayBackground = {120, 120, 120};
const cocos2d::ccColor3B kWhiteBackground = {255, 255, 255};

// Null when there is no background or it has no colour interface; callers then leave it alone.
cocos2d::CCRGBAProtocol* background(CMenuTTFLabel* button) {
    cocos2d::CCNode* image = NodeUtil::getBgImg(button, CMenuTTFLabel::kBgImageTag);
    return image ? dynamic_cast<cocos2d::CCRGBAProtocol*>(image) : nullptr;
}

}  // namespace cmenuttflabel_detail

CMenuTTFLabel::CMenuTTFLabel() {}

CMenuTTFLabel::~CMenuTTFLabel() {}

CMenuTTFLabel* CMenuTTFLabel::create(cocos2d::CCNode* label) {
    CMenuTTFLabel* button = new CMenuTTFLabel();
    // No target or selector is set, so a tap does nothing until the caller assigns them.
    button->initWithLabel(label, nullptr, nullptr);
    button->autorelease();
    return button;
}

void CMenuTTFLabel::addChild(cocos2d::CCNode* child, int zOrder, int tag) {
    cocos2d::CCMenuItemLabel::addChild(child, zOrder, tag);
    // The child may be the background itself, added after the button was disabled.
    if (!m_bEnabled) setGray(true);
}

void CMenuTTFLabel::setEnabled(bool enabled) {
    cocos2d::CCMenuItemLabel::setEnabled(enabled);
    setGray(!enabled);
}

void CMenuTTFLabel::setOpacity(GLubyte opacity) {
    cocos2d::CCMenuItemLabel::setOpacity(opacity);
    if (cocos2d::CCRGBAProtocol* image = cmenuttflabel_detail::background(this)) image->setOpacity(opacity);
}

void CMenuTTFLabel::setGray(bool gray) {
    using namespace cmenuttflabel_detail;
    // The tint multiplies the image's colours: 120 of 255 leaves about 47% brightness, and white
    // restores them.
    if (cocos2d::CCRGBAProtocol* image = background(this))
        image->setColor(gray ? kGrayBackground : kWhiteBackground);
}

}  // namespace Tessarine

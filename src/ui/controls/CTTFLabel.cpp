/*
 * Fits a label's box to its wrapped text whenever the text is set, and hands its opacity down to
 * its children. With autoHeight off, setString is just the engine's; with it on, the text is set
 * first, then measured at the label's width, and the box, the dimensions and the background
 * follow.
 */
#include "ui/controls/CTTFLabel.h"

#include "base/KdxHelper.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCImage.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace cttflabel_detail {

// The layout's background child of a label.
const int kBgImageTag = -3;

}  // namespace cttflabel_detail

CTTFLabel::CTTFLabel() : autoHeight(false), extraHeight(0.0f), layoutColor(cocos2d::ccc3(255, 255, 255)) {}

CTTFLabel::~CTTFLabel() {}

CTTFLabel* CTTFLabel::create(const char* text, const char* fontName, float fontSize) {
    CTTFLabel* label = new CTTFLabel();
    if (label->initWithString(text, fontName, fontSize)) {
        label->autorelease();
        return label;
    }
    cocos2d::CCReleaseFailedInit(label);
    return nullptr;
}

void CTTFLabel::setOpacity(cocos2d::GLubyte opacity) {
    cocos2d::CCLabelTTF::setOpacity(opacity);
    cocos2d::CCArray* children = getChildren();
    // The child array may not exist while the label has no children.
    if (!children) return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(children->objectAtIndex(i));
        if (rgba) rgba->setOpacity(opacity);
    }
}

void CTTFLabel::setString(const char* text) {
    // Taken before the base call, which may change the size; the failure branch below restores it.
    const cocos2d::CCSize before = getContentSize();
    cocos2d::CCLabelTTF::setString(text);
    if (!autoHeight) return;

    const cocos2d::CCSize current = getContentSize();
    int measuredWidth = 0;
    int measuredHeight = 0;
    if (!cocos2d::CCImage::getTextDrawSize(measuredWidth, measuredHeight, getString(),
                                           _kdxTruncToInt32(current.width), getFontName(),
                                           _kdxTruncToInt32(getFontSize()))) {
        // Nothing to measure (an empty text, no font): the box stays as it
        // was, though the engine drops an undrawable label's size to zero.
        if (!current.equals(before)) setContentSize(before);
        return;
    }
    // The width stays and only the height follows: a text measured 42 high with extraHeight 6 in a
    // 200 wide label gives 200 x 48.
    const cocos2d::CCSize fitted(current.width, static_cast<float>(measuredHeight) + extraHeight);
    if (fitted.equals(current)) return;
    setContentSize(fitted);
    setDimensions(fitted);
    // The label already has its new size here, so the helper is given the one from before the fit.
    NodeUtil::updateBgImageSize(this, current, cttflabel_detail::kBgImageTag);
}

}  // namespace Tessarine

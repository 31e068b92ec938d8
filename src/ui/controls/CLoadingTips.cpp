/*
 * Keeps a label and its icon together by placing the icon again whenever the text is set. create
 * and init leave the icon unplaced, so setString has to follow them.
 */
#include "ui/controls/CLoadingTips.h"

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCSprite.h"

using namespace cocos2d;

namespace Tessarine {

CLoadingTips::CLoadingTips() : icon(nullptr), iconOffsetRatio(1.0f) {}

CLoadingTips::~CLoadingTips() {}

CLoadingTips* CLoadingTips::create(const char* fontName, float fontSize, const char* iconFile, float offsetRatio) {
    CLoadingTips* tips = new CLoadingTips();
    if (tips->init(fontName, fontSize, iconFile, offsetRatio)) {
        tips->autorelease();
        return tips;
    }
    // Releases the half-built label, so the caller gets null and owns nothing.
    cocos2d::CCReleaseFailedInit(tips);
    return nullptr;
}

bool CLoadingTips::init(const char* fontName, float fontSize, const char* iconFile, float offsetRatio) {
    if (!initWithString(" ", fontName, fontSize)) return false;
    CCSprite* sprite = iconFile ? CCSprite::create(iconFile) : nullptr;
    if (!sprite) return false;
    // A repeated init replaces the former icon.
    if (icon) removeChild(icon, true);
    icon = sprite;
    addChild(icon);
    iconOffsetRatio = offsetRatio;
    return true;
}

void CLoadingTips::setString(const char* text) {
    CCLabelTTF::setString(text);
    // Null until init has loaded the image.
    if (icon) icon->setPosition(getOffsetPosition());
}

CCPoint CLoadingTips::getOffsetPosition() {
    const float windowWidth = CCDirector::sharedDirector()->getWinSize().width;
    // Ratio 0.1, window width 960 and font size 24 give (-96, 12).
    return CCPoint(-(iconOffsetRatio * windowWidth), getFontSize() * 0.5f);
}

}  // namespace Tessarine

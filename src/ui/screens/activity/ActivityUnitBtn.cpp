/*
 * Fills and restyles one column button by looking its child controls up by tag on each call, so a
 * control the layout lacks is skipped. setData starts an asynchronous picture load that ends in
 * asynchIconShow, and iconPath is the state that ties the two together. onSelect changes the look
 * and the selected flag without touching the picture.
 */
#include "ui/screens/activity/ActivityUnitBtn.h"

#include <string>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace activityunitbtn_detail {

// The selection background under the button, drawn a little larger than it.
const cocos2d::CCRect kSelectMargins(-2.0f, -3.0f, -2.0f, -3.0f);
constexpr int kSelectZ = -2;
constexpr int kSelectTag = -4;
const cocos2d::ccColor3B kSelectedColour = {255, 246, 0};
const cocos2d::ccColor3B kUnselectedColour = {207, 207, 207};

}  // namespace activityunitbtn_detail

ActivityUnitBtn::ActivityUnitBtn() : kind(ActivityList_None), group(0), selected(false) {}

ActivityUnitBtn::~ActivityUnitBtn() {}

ActivityUnitBtn* ActivityUnitBtn::create() {
    ActivityUnitBtn* btn = new ActivityUnitBtn();
    if (btn->init()) {
        // The caller gets no reference of its own, so the button must be added to a parent or
        // retained before the autorelease pool drains.
        btn->autorelease();
        return btn;
    }
    cocos2d::CCReleaseFailedInit(btn);
    return nullptr;
}

void ActivityUnitBtn::setData(ActivityListClassify newKind, const std::string& name, const std::string& newIcon,
                              const std::string& newLayout) {
    // Resets the flag alone; the background and caption colour are drawn by onSelect.
    selected = false;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kButtonTag);
    if (CTTFLabel* caption = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(button ? button : this, kCaptionTag)) {
        caption->setString(name.c_str());
        caption->setVisible(true);
    }
    // Stored before the load starts, because a texture already in the cache can be delivered
    // during the addImageAsync call itself. An empty path is stored too, which makes
    // asynchIconShow drop a picture still on its way.
    iconPath = newIcon;
    if (CommonSprite* icon = NodeUtil::getDeepChildOfClassByTag<CommonSprite>(button ? button : this, kIconTag)) {
        icon->setVisible(!newIcon.empty());
        if (!newIcon.empty()) {
            // Retains this button until the picture is there.
            cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
                newIcon.c_str(), this, callfuncO_selector(ActivityUnitBtn::asynchIconShow));
        }
    }
    layoutPath = newLayout;
    kind = newKind;
}

void ActivityUnitBtn::setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler selector) {
    if (cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kButtonTag)))
        button->setTarget(target, selector);
}

void ActivityUnitBtn::onSelect(bool isSelected) {
    using namespace activityunitbtn_detail;
    // Set ahead of the button lookup, so isSelected() is right even when there is no button to
    // restyle.
    selected = isSelected;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kButtonTag);
    if (!button) return;
    NodeUtil::createBgImage(button, isSelected ? kSelectedImage : kUnselectedImage, kSelectMargins, kSelectZ,
                            kSelectTag, false, false);
    if (CTTFLabel* caption = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(button, kCaptionTag))
        caption->setColor(isSelected ? kSelectedColour : kUnselectedColour);
}

void ActivityUnitBtn::asynchIconShow(cocos2d::CCObject* object) {
    cocos2d::CCTexture2D* texture = dynamic_cast<cocos2d::CCTexture2D*>(object);
    if (!texture) {
        cocos2d::CCLog("ActivityUnitBtn::asynchIconShow cannot find texture");
        return;
    }
    // A row set again meanwhile asked for another picture: this one is stale.
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    // If setData asked for a.png and then for b.png, the late a.png has a key that differs from
    // that of b.png and is dropped.
    if (iconPath.empty() ||
        cache->keyForTexture(texture) != cocos2d::CCTextureCache::cacheKey(iconPath.c_str(), nullptr))
        return;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kButtonTag);
    CommonSprite* icon = NodeUtil::getDeepChildOfClassByTag<CommonSprite>(button ? button : this, kIconTag);
    if (!icon) return;
    icon->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    // Setting a texture leaves the sprite's old rectangle in place, so a picture of another size
    // would be cropped without this.
    icon->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
}

}  // namespace Tessarine

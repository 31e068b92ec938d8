/*
 * Shows a forge level as a tier text and a row of stars. The layout supplies two template stars;
 * once its parts exist, onAfterChildPrepared builds the row from the unlit one. Later setData
 * calls find those stars by tag and swap only their textures, so the row has to be built first.
 */
#include "ui/controls/MagicEquipLevCtl.h"

#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

MagicEquipLevCtl* MagicEquipLevCtl::create() {
    MagicEquipLevCtl* ctl = new MagicEquipLevCtl();
    if (ctl->init()) {
        ctl->autorelease();
        return ctl;
    }
    cocos2d::CCReleaseFailedInit(ctl);
    return nullptr;
}

bool MagicEquipLevCtl::onAfterChildPrepared() {
    CommonSprite* unlit = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kUnlitStarTag));
    CommonSprite* lit = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kLitStarTag));
    if (!unlit || !lit || !unlit->getTexture() || !lit->getTexture()) return false;
    // The step is the drawn width, so stars stand edge to edge: a picture 40 wide at scale 0.5 and
    // x 100 gives x = 100, 120, 140, 160, 180.
    const float step = unlit->getContentSize().width * unlit->getScaleX();
    const cocos2d::CCPoint origin = unlit->getPosition();
    for (int i = 0; i < kStarCount; ++i) {
        cocos2d::CCSprite* star = cocos2d::CCSprite::createWithTexture(unlit->getTexture());
        if (!star) return false;
        star->setScaleX(unlit->getScaleX());
        star->setScaleY(unlit->getScaleY());
        star->setPosition(cocos2d::CCPoint(origin.x + step * static_cast<float>(i), origin.y));
        // The running tag is how setData finds star i again.
        addChild(star, 0, kFirstStarTag + i);
    }
    return true;
}

bool MagicEquipLevCtl::setData(unsigned int forgeLevel) {
    CommonSprite* unlit = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kUnlitStarTag));
    CommonSprite* lit = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kLitStarTag));
    // Level 15 gives 15 % 6 = 3 lit stars and tier 15 / 6 + 1 = 3; level 0 gives tier 1 with none
    // lit. The remainder is at most 5, which matches the five stars.
    const unsigned int litCount = forgeLevel % kLevelsPerTier;
    for (int i = 0; i < kStarCount; ++i) {
        cocos2d::CCSprite* star = dynamic_cast<cocos2d::CCSprite*>(getChildByTag(kFirstStarTag + i));
        CommonSprite* from = static_cast<unsigned int>(i) < litCount ? lit : unlit;
        // A missing star or template texture leaves that star as it was, and setData still returns
        // true.
        if (star && from && from->getTexture()) star->setTexture(from->getTexture());
    }
    if (CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTierTextTag))) {
        kdx_singlebyte::XString tier;
        tier.Format(__language_translate_format_utf8("%d阶"), static_cast<int>(forgeLevel / kLevelsPerTier + 1));
        text->setString(tier.c_str());
    }
    return true;
}

}  // namespace Tessarine

/*
 * Shows the state of one farm field: open or closed, what opening it takes, and how far its crop
 * has grown. The setters look their parts up by tag and switch them on or off, skipping those that
 * are absent. Several setters touch the same parts, so the last call decides what is seen and the
 * order of calls matters. Clicks reach the listener only through the hit area, which is looked up
 * once the children are prepared.
 */
#include "ui/controls/FarmCells.h"

#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCGeometry.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace farmcells_detail {

// showGrowthPicture finds the overlay's image again by this tag to start its pulse.
const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const float kOverlayFadeSeconds = 0.7f;
const char* const kOpenLevelFormat = "%u级开放";

void setPartVisible(cocos2d::CCNode* cell, int tag, bool visible) {
    if (cocos2d::CCNode* part = NodeUtil::getDeepChildByTag(cell, tag)) part->setVisible(visible);
}

}  // namespace farmcells_detail

// ---- CFarmlandUnitCtl ----

CFarmlandUnitCtl::CFarmlandUnitCtl() : listener(nullptr), listenerSelector(nullptr), hitArea(nullptr) {
    // Added to the flags already set; the touch handler answers with the bits an event shares with
    // them.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

CFarmlandUnitCtl::~CFarmlandUnitCtl() {}

CFarmlandUnitCtl* CFarmlandUnitCtl::create() {
    CFarmlandUnitCtl* cell = new CFarmlandUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool CFarmlandUnitCtl::onAfterChildPrepared() {
    // Without such a part this stays null, and clicks then notify nobody. A hit area swapped later
    // is not noticed until this runs again.
    hitArea = NodeUtil::getDeepChildByTag(this, kHitAreaTag);
    return true;
}

void CFarmlandUnitCtl::setFieldIndex(unsigned int index) {
    using namespace farmcells_detail;
    const std::vector<FarmfieldOpenAttribute>& rows = theAtt.farmfieldOpens;
    // With an index past the table, no application or no lead hero, the cell stays as it was.
    if (index >= rows.size()) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getLeadHero()) return;
    const FarmfieldOpenAttribute& row = rows[index];
    const int heroLevel = app->getLeadHero()->get_Level();
    IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kOpenPriceTag));
    CTTFLabel* levelText = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kOpenLevelTag));
    // With value1 = 20, a hero of level 19 sees the level text and one of level 20 sees the price,
    // value2. One part is hidden as the other is shown.
    if (heroLevel < row.value1) {
        if (levelText) {
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8(kOpenLevelFormat), static_cast<unsigned int>(row.value1));
            levelText->setString(text.c_str());
            levelText->setVisible(true);
        }
        if (price) price->setVisible(false);
    } else {
        if (price) {
            price->setValue(row.value2);
            price->setVisible(true);
        }
        if (levelText) levelText->setVisible(false);
    }
}

void CFarmlandUnitCtl::setLastSecs(unsigned int secs) {
    using namespace farmcells_detail;
    // kRipeSecs is a marker and not a duration. 0 hides all the parts below, 90 shows the
    // countdown, its button and the seedling, and kRipeSecs shows the crop and the ripe mark.
    const bool growing = secs != 0 && secs != kRipeSecs;
    const bool ripe = secs == kRipeSecs;
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kCountdownTag))) {
        // The marker never reaches the countdown as a time; a field that is not growing passes 0.
        countdown->setSecs(growing ? secs : 0, 1, 0);
        countdown->setVisible(growing);
    }
    setPartVisible(this, kGrowingButtonTag, growing);
    setPartVisible(this, kSeedlingTag, growing);
    setPartVisible(this, kCropTag, ripe);
    // setStealAvailable switches this same mark, so a caller that wants another state must call it
    // after this method.
    setPartVisible(this, kRipeMarkTag, ripe);
}

// The target is passed straight to the countdown and not kept here, so a call made before that
// child exists has no effect.
void CFarmlandUnitCtl::setTimerCallback(cocos2d::CCObject* target, cocos2d::SEL_CallFunc selector) {
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kCountdownTag)))
        countdown->setListener(target, static_cast<TimeCountCtl::EndHandler>(selector));
}

void CFarmlandUnitCtl::showGrowthPicture(int partTag, int overlayTag, const kdx_singlebyte::XString& picture,
                                         const kdx_singlebyte::XString& overlay) {
    using namespace farmcells_detail;
    cocos2d::CCNode* part = NodeUtil::getDeepChildByTag(this, partTag);
    if (!part) return;
    // Setting a picture also shows its part. A seedling set after setLastSecs(kRipeSecs) would
    // appear together with the crop, so setLastSecs belongs last.
    part->setVisible(true);
    NodeUtil::createBgImageNoDelay(part, picture.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
    // Only a direct child of the part counts as its overlay, not a node with that tag elsewhere in
    // the cell.
    cocos2d::CCNode* overlayNode = part->getChildByTag(overlayTag);
    if (!overlayNode) return;
    // The image has to exist at once, since the next line looks it up to animate it.
    NodeUtil::createBgImageNoDelay(overlayNode, overlay.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
    cocos2d::CCNode* image = overlayNode->getChildByTag(kImageTag);
    if (!image) return;
    // One pulse at a time, also when the same picture is set again.
    image->stopAllActions();
    // One pulse lasts 1.4 s, 0.7 s out and 0.7 s in, and repeats until the image's actions are
    // stopped.
    image->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCFadeOut::create(kOverlayFadeSeconds), cocos2d::CCFadeIn::create(kOverlayFadeSeconds))));
}

void CFarmlandUnitCtl::setSeedling(const kdx_singlebyte::XString& picture, const kdx_singlebyte::XString& overlay) {
    showGrowthPicture(kSeedlingTag, kSeedlingOverlayTag, picture, overlay);
}

void CFarmlandUnitCtl::setPlant(const kdx_singlebyte::XString& picture, const kdx_singlebyte::XString& overlay) {
    showGrowthPicture(kCropTag, kCropOverlayTag, picture, overlay);
}

void CFarmlandUnitCtl::setOpend(bool opened) {
    farmcells_detail::setPartVisible(this, kOpenedTag, opened);
    farmcells_detail::setPartVisible(this, kClosedTag, !opened);
}

// Price and level text both follow the flag here, while setFieldIndex leaves one of them visible,
// so setFieldIndex has to come after this.
void CFarmlandUnitCtl::setExpandAvailable(bool available) {
    farmcells_detail::setPartVisible(this, kExpandTag, available);
    farmcells_detail::setPartVisible(this, kOpenPriceTag, available);
    farmcells_detail::setPartVisible(this, kOpenLevelTag, available);
}

void CFarmlandUnitCtl::setStealAvailable(bool available) {
    farmcells_detail::setPartVisible(this, kRipeMarkTag, available);
}

void CFarmlandUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector) {
    listener = target;
    listenerSelector = selector;
}

unsigned int CFarmlandUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                    cocos2d::CCTouch*) {
    const unsigned int taken = event & getTouchFlags();
    // The event is compared whole, so a click that carries the hooked flag does not reach the
    // listener.
    if (event != static_cast<unsigned int>(cocos2d::kCCTouchEventClick) || !hitArea) return taken;
    // The way through world space works however deep the hit area is nested. With an unscaled cell
    // at (100, 50) and the hit area at (20, 10) in it, point (30, 25) becomes (130, 75) and then
    // (10, 15).
    const cocos2d::CCPoint local = hitArea->convertToNodeSpace(convertToWorldSpace(point));
    const cocos2d::CCSize size = hitArea->getContentSize();
    if (!cocos2d::CCRect(0, 0, size.width, size.height).containsPoint(local)) return taken;
    // The listener gets the cell itself, so one selector can serve many fields. The return value
    // is the same whether the tap hit the area or missed it.
    if (listener && listenerSelector) (listener->*listenerSelector)(this);
    return taken;
}

// ---- CFarmHuntCtl ----

CFarmHuntCtl::CFarmHuntCtl() {}

CFarmHuntCtl::~CFarmHuntCtl() {}

// The node is autoreleased, so the caller must add it to a parent or retain it to keep it; null
// when init fails.
CFarmHuntCtl* CFarmHuntCtl::create() {
    CFarmHuntCtl* node = new CFarmHuntCtl();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    cocos2d::CCReleaseFailedInit(node);
    return nullptr;
}

}  // namespace Tessarine

/*
 * Shows activities and shop offers in list cells and passes presses on to whoever owns the list.
 * Parts of a cell are found by tag in its layout, and a missing part or record is skipped, not
 * treated as an error. Button names in the layout are matched to handlers through
 * getMenuSelectorFunc. The activity and store cells raise an event carrying their own id or index,
 * while the newbie shop cell calls one registered listener straight from its touch handler.
 */
#include "ui/controls/ActivityCells.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "cocos2d/CCNode.h"
#include "subject/QMGameActivity.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace activitycells_detail {

// Setting and clearing a picture pass the same tag, so both act on the same child of the part.
const int kImageTag = -3;
// cocos2d draws children with a negative z order before their parent, which puts the picture
// beneath the part's own content.
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

// A picture loaded at once as the part's background, and the part shown;
// an empty path takes a reused cell's old picture away.
void showPicture(cocos2d::CCNode* part, const kdx_singlebyte::XString& path) {
    if (!part) return;
    if (path.IsEmpty())
        NodeUtil::createBgImage(part, "", kNoMargins, kImageZOrder, kImageTag, false, false);
    else
        NodeUtil::createBgImageNoDelay(part, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
    part->setVisible(true);
}

// The cast gives null both for a missing part and for one that is not a label, and either way
// nothing happens. Null text clears the label.
void setText(cocos2d::CCNode* owner, int tag, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(owner, tag)))
        label->setString(text ? text : "");
}

}  // namespace activitycells_detail

// ---- GameActivityCtl ----

GameActivityCtl::GameActivityCtl() : activityId(0) {}

GameActivityCtl::~GameActivityCtl() {}

// The new cell's only reference goes to the autorelease pool, so a caller has to retain it or add
// it to a parent to keep it. A failed init gives null.
GameActivityCtl* GameActivityCtl::create() {
    GameActivityCtl* cell = new GameActivityCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

// The match is exact, including case; a name not listed gives null. The null test comes first
// because strcmp must not be given a null pointer.
cocos2d::SEL_MenuHandler GameActivityCtl::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnEnter") == 0) return menu_selector(GameActivityCtl::btnEnter);
    if (std::strcmp(name, "btnAddNum") == 0) return menu_selector(GameActivityCtl::btnAddNum);
    return nullptr;
}

void GameActivityCtl::SetActivityUnit(const unsigned int& id) {
    activityId = id;
    // Without a hero, subject or entry only the id is kept.
    AppDelegate* app = sharedAppDelegate();
    // The shared pointer keeps the hero alive while its activity entry is being read.
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !hero->gameActivity) return;
    if (const GameActivity* entry = hero->gameActivity->GetGameActivity(activityId)) ShowActivity(entry->record);
}

// Changes the pictures only; activityId, which the button events carry, is set in SetActivityUnit.
void GameActivityCtl::ShowActivity(const CounterpartData& entry) {
    using namespace activitycells_detail;
    // A copy, because the fallback below may replace it while the entry itself is const.
    kdx_singlebyte::XString icon = entry.Icon;
    if (icon.IsEmpty()) {
        // If the fallback record is missing too, the icon stays empty and showPicture clears the
        // old one. The award picture has no such fallback.
        const CounterpartData* fallback =
            AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml")
                .FindAttribute(kFallbackActivityId);
        if (fallback) icon = fallback->Icon;
    }
    showPicture(NodeUtil::getDeepChildByTag(this, kIconTag), icon);
    showPicture(NodeUtil::getDeepChildByTag(this, kAwardTag), entry.AwardIcon);
}

void GameActivityCtl::SetSign(bool sign) {
    if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kSignTag)) mark->setVisible(sign);
}

void GameActivityCtl::fire(unsigned int code) {
    // Held: a subscriber may rebuild the list this cell is in.
    retain();
    buttonEvent(static_cast<int>(activityId), code);
    // This may destroy the cell, so no member may be used after it.
    release();
}

void GameActivityCtl::btnEnter(cocos2d::CCObject*) {
    fire(kEnterCode);
}

void GameActivityCtl::btnAddNum(cocos2d::CCObject*) {
    fire(kAddNumCode);
}

unsigned int GameActivityCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // Only the flags the layout gives (its "child" passes presses on to the buttons).
    return event & getTouchFlags();
}

// ---- StoreGoodsInfoCtl ----

StoreGoodsInfoCtl::StoreGoodsInfoCtl() : goodsIndex(0) {}

StoreGoodsInfoCtl::~StoreGoodsInfoCtl() {}

StoreGoodsInfoCtl* StoreGoodsInfoCtl::create() {
    StoreGoodsInfoCtl* cell = new StoreGoodsInfoCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

cocos2d::SEL_MenuHandler StoreGoodsInfoCtl::getMenuSelectorFunc(const char* name) {
    // The layout's name for the handler differs from the method's name, and it is the string here
    // that layouts must use.
    if (name && std::strcmp(name, "storeItemClicked") == 0)
        return menu_selector(StoreGoodsInfoCtl::btnStoreGoodsClicked);
    return nullptr;
}

void StoreGoodsInfoCtl::btnStoreGoodsClicked(cocos2d::CCObject*) {
    // Holds the cell for the same reason as in GameActivityCtl::fire, so the release has to stay
    // last.
    retain();
    clickEvent(0, goodsIndex, false);
    release();
}

// ---- NewbicActivityShopGoodsCtl ----

NewbicActivityShopGoodsCtl::NewbicActivityShopGoodsCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), goods(nullptr) {
    // Adds the click flags to those already set, because rnOnNativeTouchEvent reports only events
    // covered by the cell's flags.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

NewbicActivityShopGoodsCtl::~NewbicActivityShopGoodsCtl() {}

NewbicActivityShopGoodsCtl* NewbicActivityShopGoodsCtl::create() {
    NewbicActivityShopGoodsCtl* cell = new NewbicActivityShopGoodsCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool NewbicActivityShopGoodsCtl::getEnable() {
    return enabled;
}

void NewbicActivityShopGoodsCtl::setEnable(bool enable) {
    enabled = enable;
}

// Stores the pointer, not a copy, so the offer must outlive its use by this cell. A null offer
// changes nothing. With an unknown item, goods already points at the new offer while the parts
// keep what they showed.
void NewbicActivityShopGoodsCtl::SetGoods(const NewbieSaleAttribute* offer) {
    using namespace activitycells_detail;
    if (!offer) return;
    goods = offer;
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(offer->Item);
    if (!item) return;

    kdx_singlebyte::XString picture = item->IconPath;
    // An item without an icon gets a stock picture, so the part is not left blank.
    if (picture.IsEmpty()) picture = UIXMLMgr::sharedUIXMLMgr()->get_BattleDlevChooseImgPath(0);
    showPicture(NodeUtil::getDeepChildByTag(this, kPictureTag), picture);
    setText(this, kDescTag, item->strDesc1.c_str());
    setText(this, kNameTag, item->Name.c_str());
    // The cap is applied before the cast: a price of 3000000000 becomes 2147483647, where a bare
    // cast to a 32-bit int would give a negative number.
    if (IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kPriceTag))) {
        // A price past the int range is shown as the largest one.
        price->setString(MoneyConvert(offer->Money > static_cast<uint32_t>(INT_MAX) ? INT_MAX
                                                                                   : static_cast<int>(offer->Money)));
    }
}

// The sold-out mark and the enabled state move together: true hides the mark and lets clicks
// through, false does the reverse.
void NewbicActivityShopGoodsCtl::SetGoodsState(bool available) {
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kSoldOutTag);
    if (!mark) return;
    mark->setVisible(!available);
    setEnable(available);
}

// No reference is taken on the target, so it must stay alive for as long as the cell can be
// clicked. Passing null for either argument turns the callback off.
void NewbicActivityShopGoodsCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

unsigned int NewbicActivityShopGoodsCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                              cocos2d::CCTouch*) {
    // Worked out before the callback, as the listener may remove this cell; after the call only
    // this local value is used.
    const unsigned int taken = event & getTouchFlags();
    // Compares the whole event value, not a single bit. A disabled cell still returns the flags it
    // takes but does not call the listener.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && getEnable() && listener &&
        listenerSelector)
        (listener->*listenerSelector)(this);
    return taken;
}

}  // namespace Tessarine

/*
 * Fills and drives three kinds of reward cell: a lottery prize, an item of a prize list, and a
 * points-exchange offer. Each SetUnit resolves a GUID to an item or item set, then writes pictures
 * and text into child parts found by tag; a part the layout lacks is skipped. Prize cells report
 * clicks to a listener, while offers go through their button to the lead hero's lottery subject.
 * An offer cell needs both its engine tag and its offer before setBtnState, since the tag picks
 * the redeemed bit and the offer gives the price.
 */
#include "ui/controls/RewardCells.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMLotteryDrawSubject.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace rewardcells_detail {

const int kImageTag = -3;
// Negative, so cocos2d draws the picture before the part's own content and before its children of
// z-order 0 and up.
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const char* const kInvalidItemName = "无效物品";
// Goes through the language table before use, so a translation must keep exactly one int
// conversion.
const char* const kPointsFormat = "%d积分";
const char* const kRedeemedCaption = "已领取";

// Callers must expect null for an unknown GUID: SetItemAtt then shows the invalid name, and
// RedeemItemUnitCtl::SetUnit stops early.
const ItemAttribute* findItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

// The cast yields null both for a missing part and for one that is not a CTTFLabel, and either way
// nothing happens. With show false the label keeps the visibility it already had.
void setText(cocos2d::CCNode* owner, int tag, const char* text, bool show) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(owner, tag))) {
        label->setString(text ? text : "");
        if (show) label->setVisible(true);
    }
}

// The lead hero's luxury-draw subject, or null.
QMShootSunSubject* leadShootSun() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // The raw pointer owns nothing, and the local hero reference ends on return. Use the result at
    // once and never store it.
    return hero ? hero->shootSunSubject.get() : nullptr;
}

}  // namespace rewardcells_detail

// ---- ShootDayItemsUnitCtrl ----

ShootDayItemsUnitCtrl::ShootDayItemsUnitCtrl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), shootDayItem(nullptr), lotteryItem(nullptr) {
    // Adds to the flags already set instead of replacing them, so those from the base class stay.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

ShootDayItemsUnitCtrl::~ShootDayItemsUnitCtrl() {}

// The cell comes back autoreleased: the caller must add it to a parent or retain it to keep it.
// Null is returned when init fails.
ShootDayItemsUnitCtrl* ShootDayItemsUnitCtrl::create() {
    ShootDayItemsUnitCtrl* cell = new ShootDayItemsUnitCtrl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool ShootDayItemsUnitCtrl::initAfterCreate() {
    shootDayItem = nullptr;
    lotteryItem = nullptr;
    return true;
}

bool ShootDayItemsUnitCtrl::getEnable() {
    return enabled;
}

void ShootDayItemsUnitCtrl::setEnable(bool enable) {
    enabled = enable;
}

void ShootDayItemsUnitCtrl::SetUnit(const ShootDayItemAttribute* prize) {
    if (!prize) return;
    // Stored before the item set is looked up, so getShootDayItem returns this prize even when its
    // set is unknown.
    shootDayItem = prize;
    showItemSet(prize->Item);
}

void ShootDayItemsUnitCtrl::SetUnit(const LotteryDrawItemAttribute* prize) {
    if (!prize) return;
    lotteryItem = prize;
    showItemSet(prize->Item);
}

void ShootDayItemsUnitCtrl::showItemSet(const _GUID& setGuid) {
    using namespace rewardcells_detail;
    const ItemSetAttribute* set =
        AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml").FindAttributeByGuid(setGuid);
    if (!set) return;

    if (cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(this, kPictureTag)) {
        // A set without a picture of its own clears the one a reused cell had.
        if (set->Image.IsEmpty())
            NodeUtil::createBgImage(picture, "", kNoMargins, kImageZOrder, kImageTag, false, false);
        else
            NodeUtil::createBgImageNoDelay(picture, set->Image.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
        picture->setVisible(true);
    }
    if (cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(this, kQualityFrameTag)) {
        // Quality is unsigned, so this means exactly 0, and the empty path clears the frame's
        // picture. Higher values are clamped to INT_MAX before they fill the path's int:
        // 3000000000 would become 2147483647, while 4 stays 4.
        if (set->Quality < 1) {
            NodeUtil::createBgImage(frame, "", kNoMargins, kImageZOrder, kImageTag, false, false);
        } else if (!UIXMLMgr::sharedUIXMLMgr()->get_PathFormat(kQualityFrameFormatIndex).IsEmpty()) {
            // The entry is data used as a format: the checked fill only.
            const int quality = set->Quality > static_cast<unsigned int>(INT_MAX) ? INT_MAX
                                                                                 : static_cast<int>(set->Quality);
            const kdx_singlebyte::XString path =
                UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kQualityFrameFormatIndex, quality);
            frame->setVisible(true);
            NodeUtil::createBgImage(frame, path.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
        }
    }
    setText(this, kNameTag, set->Name.c_str(), true);
}

void ShootDayItemsUnitCtrl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

unsigned int ShootDayItemsUnitCtrl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                         cocos2d::CCTouch*) {
    // Computed before the callback, which may release this cell; reading the flags afterwards
    // could touch a destroyed object.
    const unsigned int taken = event & getTouchFlags();
    // Compares the whole event value, so only a plain click reaches the listener. A disabled cell
    // still reports the event as taken and merely stays silent.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && getEnable() && listener &&
        listenerSelector)
        (listener->*listenerSelector)(this);
    return taken;
}

// ---- ShootSunSingleItemCtl ----

ShootSunSingleItemCtl::ShootSunSingleItemCtl() : enabled(true) {
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

ShootSunSingleItemCtl::~ShootSunSingleItemCtl() {}

ShootSunSingleItemCtl* ShootSunSingleItemCtl::create() {
    ShootSunSingleItemCtl* cell = new ShootSunSingleItemCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool ShootSunSingleItemCtl::getEnable() {
    return enabled;
}

void ShootSunSingleItemCtl::setEnable(bool enable) {
    enabled = enable;
}

// Both SetUnit overloads end here. Icon and name are filled independently, so a layout may leave
// out either one. A count of 5 reaches the icon as 5, while 1 reaches it as 0.
void ShootSunSingleItemCtl::SetItemAtt(const ItemAttribute* item, unsigned int count, cocos2d::CCNode* descParent) {
    using namespace rewardcells_detail;
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag))) {
        // A single item shows no count.
        icon->setItemAtt(item, count > 1 ? count : 0);
        icon->setDescLayerParent(descParent);
    }
    setText(this, kNameTag, item ? item->Name.c_str() : __language_translate_utf8(kInvalidItemName), false);
}

void ShootSunSingleItemCtl::SetUnit(const ItemCountDroprate& entry, cocos2d::CCNode* descParent) {
    SetItemAtt(rewardcells_detail::findItem(entry.GuidItem), entry.ItemCount, descParent);
}

// An entry with count -3 is passed on as 0; without the test the cast would turn it into a huge
// unsigned count.
void ShootSunSingleItemCtl::SetUnit(const std::pair<_GUID, int>& entry, cocos2d::CCNode* descParent) {
    // A negative count from data shows as none.
    SetItemAtt(rewardcells_detail::findItem(entry.first), entry.second > 0 ? static_cast<unsigned int>(entry.second) : 0,
               descParent);
}

unsigned int ShootSunSingleItemCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                         cocos2d::CCTouch* touch) {
    // Returns before the base class handler, which would otherwise process the click, yet still
    // claims the event like an enabled cell.
    if (!getEnable()) return event & getTouchFlags();
    return CommonClickedNode::rnOnNativeTouchEvent(point, event, touch);
}

// ---- RedeemItemUnitCtl ----

RedeemItemUnitCtl::RedeemItemUnitCtl() : enabled(true), entry(nullptr) {}

RedeemItemUnitCtl::~RedeemItemUnitCtl() {}

RedeemItemUnitCtl* RedeemItemUnitCtl::create() {
    RedeemItemUnitCtl* cell = new RedeemItemUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

cocos2d::SEL_MenuHandler RedeemItemUnitCtl::getMenuSelectorFunc(const char* name) {
    // menu_selector casts away the class, so the handler must be called on a RedeemItemUnitCtl.
    // Other names, and null, give no handler.
    if (name && std::strcmp(name, "btnReceive") == 0) return menu_selector(RedeemItemUnitCtl::btnCallback);
    return nullptr;
}

bool RedeemItemUnitCtl::getEnable() {
    return enabled;
}

void RedeemItemUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

void RedeemItemUnitCtl::SetUnit(const RedeemItemAttribute* offer, cocos2d::CCNode* descParent) {
    using namespace rewardcells_detail;
    if (!offer) {
        setVisible(false);
        return;
    }
    // Kept before the item lookup, so the button can still be priced when the item is unknown. The
    // button is not updated here: call setBtnState after each new offer.
    entry = offer;
    setVisible(true);
    const ItemAttribute* item = findItem(offer->Item);
    if (!item) return;
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag))) {
        icon->setItemAtt(item, 0);
        icon->setDescLayerParent(descParent);
        icon->setVisible(true);
    }
    kdx_singlebyte::XString points;
    // The cast matches the %d of the format. An offer of 500 points reads "500积分" when the text is
    // left untranslated.
    points.Format(__language_translate_format_utf8(kPointsFormat), static_cast<int>(offer->Integral));
    setText(this, kPointsTag, points.c_str(), true);
}

bool RedeemItemUnitCtl::IsRedeemed(int tag, uint32_t redeemedBits) {
    // Tag 257 is masked to 1 and tests bit 1, so the word 2 marks it as redeemed. Tag 35 stays 35,
    // and tag -1 becomes 255; both are past the word and count as not redeemed.
    const unsigned int bit = static_cast<unsigned int>(tag) & 0xFFu;
    // The word holds 32 offers; a shift past it would be undefined.
    return bit < kRedeemBits && ((redeemedBits >> bit) & 1u) != 0;
}

void RedeemItemUnitCtl::setBtnState() {
    if (!entry) return;
    // Without a hero or subject the button stays as it is.
    const QMShootSunSubject* lottery = rewardcells_detail::leadShootSun();
    if (lottery) setBtnState(lottery->redeemItem, lottery->Shoots);
}

void RedeemItemUnitCtl::setBtnState(uint32_t redeemedBits, int64_t points) {
    using namespace rewardcells_detail;
    if (!entry) return;
    cocos2d::CCMenuItemLabel* button =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(NodeUtil::getDeepChildByTag(this, kButtonTag));
    if (!button) return;
    const bool redeemed = IsRedeemed(getTag(), redeemedBits);
    if (redeemed) button->setString(__language_translate_utf8(kRedeemedCaption));
    // Having exactly the price is enough: an offer of 300 is enabled at 300 points and disabled at
    // 299. A redeemed offer stays disabled whatever the points.
    button->setEnabled(points >= static_cast<int64_t>(entry->Integral) && !redeemed);
    button->setVisible(true);
}

// Sends the engine tag, not the offer record, so the tag must match the offer's index. The
// button's look does not change here; that takes another setBtnState call.
void RedeemItemUnitCtl::btnCallback(cocos2d::CCObject*) {
    // The subject tests the offer locally (and refuses a tag past its bits)
    // before it sends the exchange request.
    if (QMShootSunSubject* lottery = rewardcells_detail::leadShootSun())
        lottery->RedeemItem(static_cast<unsigned int>(getTag()));
}

unsigned int RedeemItemUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                     cocos2d::CCTouch*) {
    // The cell itself does nothing on a click; the exchange starts only from its button through
    // btnCallback.
    return event & getTouchFlags();
}

}  // namespace Tessarine

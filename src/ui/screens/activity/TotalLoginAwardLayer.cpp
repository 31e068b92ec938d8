/*
 * Shows the gifts earned by accumulated login days and lets the player take them. updateShow reads
 * the lead hero's login days and taken mask, has StateOf judge each row, and creates missing cells
 * in the grid or restyles those already there. The dialog listens to two hero events: the 64-bit
 * values from set-up until destruction, the plain values only while visible. A cell's button asks
 * the hero for the gift and leaves the cell as it is, since the redraw comes with the hero's
 * event. Until initAfterCreate has found the scroll layer and grid, updateShow does nothing.
 */
#include "ui/screens/activity/TotalLoginAwardLayer.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace totalloginawardlayer_detail {

const char* const kMissingPartLog = "CTotalLoginAwardLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kDaysFormat = "目前累计登录 %d 天";
const char* const kCountFormat = "x%d";
const char* const kGiftDaysFormat = "%d";
// The item's icon behind the item button, as every layout background.
const cocos2d::CCRect kNoMargins(0.0f, 0.0f, 0.0f, 0.0f);
constexpr int kIconZ = -2;
constexpr int kIconTag = -3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Read on the loader thread: empty until it is done.
const std::vector<TotalLoginGiftAtt>* GiftRows() {
    // Null stands for "not loaded yet"; updateShow treats it as zero rows and so draws an empty
    // list instead of reading a table still being filled.
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.totalLoginGifts : nullptr;
}

const ItemAttribute* FindItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

void SetText(cocos2d::CCNode* node, const char* format, int value) {
    // The cast gives null for a missing node as well as for one of another type, so callers can
    // pass the result of a tag lookup unchecked.
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(node);
    if (!label) return;
    kdx_singlebyte::XString text;
    // The format is translated first and filled in afterwards, so a translation has to keep the
    // single integer placeholder.
    text.Format(__language_translate_format_utf8(format), value);
    label->setString(text.c_str());
}

// Leaves the sprite's present picture alone when the path is empty or the texture cannot be
// loaded.
void SetPicture(cocos2d::CCNode* node, const kdx_singlebyte::XString& path) {
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
    if (!sprite || path.IsEmpty()) return;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) return;
    sprite->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    // setTexture alone keeps the old rectangle, which would crop or stretch a new picture of
    // another size.
    sprite->setTextureRect(cocos2d::CCRect(0.0f, 0.0f, size.width, size.height));
}

TotalLoginAwardUnit* MakeUnit() {
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<TotalLoginAwardUnit>(TotalLoginAwardUnit::kTemplate,
                                                                                      nullptr);
}

}  // namespace totalloginawardlayer_detail

// ---- one gift ----

const char* const TotalLoginAwardUnit::kTemplate = "total_login_award_ctl";

TotalLoginAwardUnit::TotalLoginAwardUnit()
    : giftIndex(0), state(State_None), enabled(true), item(nullptr), descParent(nullptr) {
    // Added to the inherited flags, so the touches the base class already takes are kept.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

TotalLoginAwardUnit::~TotalLoginAwardUnit() {}

TotalLoginAwardUnit* TotalLoginAwardUnit::create() {
    TotalLoginAwardUnit* unit = new TotalLoginAwardUnit();
    // On success the new object's own reference goes to the autorelease pool, so the caller has to
    // add the cell to a parent or retain it to keep it.
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

int TotalLoginAwardUnit::StateOf(const TotalLoginGiftAtt& row, unsigned int index, long long loginDays,
                                 unsigned long long takenMask) {
    // Tested before the mask, so a gift whose days are not reached counts as closed whatever its
    // bit says. With row.days 7, six login days give State_Closed and seven go on to the mask.
    if (loginDays < static_cast<long long>(row.days)) return State_Closed;
    // The index is checked before the shift, because shifting a 64-bit value by 64 or more is
    // undefined. A mask of 5 (binary 101) marks gifts 0 and 2 as taken and leaves gift 1 takeable.
    const bool taken = index < CTotalLoginAwardLayer::kMaxGifts && ((takenMask >> index) & 1ULL) != 0;
    return taken ? State_Taken : State_Takeable;
}

void TotalLoginAwardUnit::initData(const TotalLoginGiftAtt& row, cocos2d::CCNode* parent) {
    using namespace totalloginawardlayer_detail;
    descParent = parent;
    const ItemAttribute* found = FindItem(row.itemGuid);
    if (!found) return;
    // Kept for openItemDesc, which does nothing while item is null.
    item = found;
    if (found->IconPath.IsEmpty()) return;
    if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kItemButtonTag))
        NodeUtil::createBgImage(button, found->IconPath.c_str(), kNoMargins, kIconZ, kIconTag, false, false);
    SetText(NodeUtil::getDeepChildByTag(this, kCountTag), kCountFormat, row.count);
    SetText(NodeUtil::getDeepChildByTag(this, kDaysTag), kGiftDaysFormat, row.days);
}

// Besides choosing the picture, the stored state decides what btnAwardCallBack does on the next
// press.
void TotalLoginAwardUnit::setUnitState(int newState) {
    using namespace totalloginawardlayer_detail;
    state = newState;
    // The list entry is data: used only when it takes the one number.
    const kdx_singlebyte::XString path = UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kStatePathFormat, newState);
    SetPicture(NodeUtil::getDeepChildByTag(this, kStateTag), path);
    if (cocos2d::CCNode* taken = NodeUtil::getDeepChildByTag(this, kTakenTag)) taken->setVisible(newState == State_Taken);
}

cocos2d::SEL_MenuHandler TotalLoginAwardUnit::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnAward") == 0) return menu_selector(TotalLoginAwardUnit::btnAwardCallBack);
    return nullptr;
}

void TotalLoginAwardUnit::btnAwardCallBack(cocos2d::CCObject*) {
    if (state != State_Takeable) {
        openItemDesc();
        return;
    }
    // The cell changes when the hero's taken mask does.
    if (const stl::shared_ptr<QMHeroUnit> hero = totalloginawardlayer_detail::LeadHero())
        hero->AwardTotalLoginGift(giftIndex);
}

void TotalLoginAwardUnit::openItemDesc() {
    if (!item) return;
    ItemDescCtl* desc = ItemIconCtl::getDescLayerUnder(descParent);
    if (!desc) return;
    // A gift on show: the popup offers no functions.
    std::vector<ItemDescFuncClassify> funcs;
    desc->setItem(item, stl::shared_ptr<QMGoods>(), this, funcs);
}

// ---- the dialog ----

CTotalLoginAwardLayer::CTotalLoginAwardLayer()
    : scrollLayer(nullptr), scrollSize(), container(nullptr), grid(nullptr), daysLabel(nullptr) {}

// Both handlers carry a plain pointer to this dialog and the hero may outlive it, so they are
// removed here. A hero that is already gone locks to null and needs nothing.
CTotalLoginAwardLayer::~CTotalLoginAwardLayer() {
    subscribeSingleValue(false);
    if (const stl::shared_ptr<QMHeroUnit> hero = hero64.lock())
        hero->singleValue64Event -= QMHeroUnit::SingleValue64Event::DelegateType(
            this, &CTotalLoginAwardLayer::onSingleValueInt64Changed);
}

CTotalLoginAwardLayer* CTotalLoginAwardLayer::create() {
    CTotalLoginAwardLayer* layer = new CTotalLoginAwardLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The parts are looked up in turn and the first missing one ends the set-up before the hero is
// subscribed to. The pointers not reached stay null, which updateShow checks for the scroll layer
// and the grid.
bool CTotalLoginAwardLayer::initAfterCreate() {
    using namespace totalloginawardlayer_detail;
    scrollLayer = NodeUtil::getDeepChildOfClassByTag<CommonScrollLayer>(this, kScrollTag);
    if (!scrollLayer) {
        cocos2d::CCLog(kMissingPartLog, kScrollTag);
        return true;
    }
    scrollSize = scrollLayer->getContentSize();
    container = scrollLayer->getContainer();
    if (!container) {
        cocos2d::CCLog(kMissingPartLog, kContainerTag);
        return true;
    }
    grid = CommonGrid::FindInScroll(scrollLayer, kGridTag);
    if (!grid) {
        cocos2d::CCLog(kMissingPartLog, kGridTag);
        return true;
    }
    daysLabel = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kDaysLabelTag);
    if (!daysLabel) {
        cocos2d::CCLog(kMissingPartLog, kDaysLabelTag);
        return true;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        hero->singleValue64Event += QMHeroUnit::SingleValue64Event::DelegateType(
            this, &CTotalLoginAwardLayer::onSingleValueInt64Changed);
        // Remembered weakly so that the destructor unsubscribes from this very hero, even if
        // another has become the lead hero by then.
        hero64 = hero;
    }
    SetText(daysLabel, kDaysFormat, hero ? static_cast<int>(hero->get_SingleValue(SVC_LoginDays)) : 0);
    updateShow();
    return true;
}

void CTotalLoginAwardLayer::setVisible(bool visible) {
    // The plain layer's show and hide: this dialog opens without the sound.
    CommonLayer::setVisible(visible);
    // Changes of the login days are not heard while the dialog is hidden, so showing it has to
    // catch up with a full refresh.
    if (visible) updateShow();
    subscribeSingleValue(visible);
}

// Drops the previous subscription before making a new one. Repeated calls with true therefore keep
// a single handler, and it moves to whichever hero leads now.
void CTotalLoginAwardLayer::subscribeSingleValue(bool on) {
    const QMHeroUnit::SingleValueEvent::DelegateType handler(this, &CTotalLoginAwardLayer::onSingleValueChanged);
    if (const stl::shared_ptr<QMHeroUnit> had = heroSingle.lock())
        had->singleValueEvent -= handler;
    heroSingle = stl::weak_ptr<QMHeroUnit>();
    if (!on) return;
    const stl::shared_ptr<QMHeroUnit> hero = totalloginawardlayer_detail::LeadHero();
    if (!hero) return;
    hero->singleValueEvent += handler;
    heroSingle = hero;
}

cocos2d::SEL_MenuHandler CTotalLoginAwardLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0) return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
    return nullptr;
}

void CTotalLoginAwardLayer::updateShow() {
    using namespace totalloginawardlayer_detail;
    if (!grid || !scrollLayer) return;
    long long days = 0;
    unsigned long long taken = 0;
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        days = hero->get_SingleValue(SVC_LoginDays);
        taken = hero->get_SingleValueUint64(SVC64_TotalLoginAward);
    }
    const std::vector<TotalLoginGiftAtt>* rows = GiftRows();
    size_t count = rows ? rows->size() : 0;
    if (count > kMaxGifts) count = kMaxGifts;
    unsigned int afterLastTaken = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned int index = static_cast<unsigned int>(i);
        const TotalLoginGiftAtt& row = (*rows)[i];
        // An existing cell is reused and gets only a new state; icon, count and days are set once,
        // when the cell is created.
        TotalLoginAwardUnit* unit = dynamic_cast<TotalLoginAwardUnit*>(grid->getUnit(index));
        if (!unit) {
            unit = MakeUnit();
            if (!unit) continue;
            unit->initData(row, this);
            unit->setGiftIndex(index);
            unit->setDescParent(this);
            grid->addUnit(unit, grid->getUnitCount(), 0, false);
        }
        const int state = TotalLoginAwardUnit::StateOf(row, index, days, taken);
        unit->setUnitState(state);
        // Rows are visited in ascending order, so the last assignment wins: this ends as the
        // highest taken index plus one, or 0 when nothing is taken.
        if (state == TotalLoginAwardUnit::State_Taken) afterLastTaken = index + 1;
    }
    // The cells are placed before the grid's content size is read, as that size sets both the
    // scroll range and the offset below.
    grid->placeUnits(true);
    scrollLayer->setContentSize(grid->getContentSize());
    // Open at the row after the last gift taken.
    const float rowsAbove = static_cast<float>(afterLastTaken / kGiftsPerRow) * kRowHeight;
    // An offset of view height minus grid height shows the top row, and each row above adds 80.
    // With gift 6 the last taken, afterLastTaken is 7 and 7 / 5 gives one row; a 240-point grid in
    // a 160-point view then gets 80 + 160 - 240 = 0.
    scrollLayer->setContentOffset(
        cocos2d::CCPoint(0.0f, rowsAbove + scrollSize.height - grid->getContentSize().height), false);
}

void CTotalLoginAwardLayer::onSingleValueInt64Changed(SingleValueUint64Classify kind, long long, long long) {
    if (kind == SVC64_TotalLoginAward) updateShow();
}

// After the redraw, a hero with goods to collect also lights two buttons on the main screen. This
// handler only switches the effects on; nothing here turns them off.
void CTotalLoginAwardLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    if (kind != SVC_LoginDays) return;
    updateShow();
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = totalloginawardlayer_detail::LeadHero();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    if (!hero || !main || !hero->TestGetAwardGoods()) return;
    main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kGiftButtonEffect), true);
    main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kActivityButtonEffect), true);
}

}  // namespace Tessarine

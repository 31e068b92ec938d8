/*
 * Fills a scrolling grid with gift rows and keeps each row's stamp and button in step with the
 * lead hero's level and taken mask. LevelGiftList::find has to locate the grid first, since update
 * returns at once without one. After subscribe, the hero's value events reach the page, which
 * calls update; that makes the rows the grid lacks and passes each through StateOf and
 * setBtnState. A tap runs the other way: it sends a request to the hero, and the row changes only
 * when a later value event comes back.
 */
#include "ui/screens/activity/ActivityLevelGift.h"

#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "extensions/CCScrollView.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace activitylevelgift_detail {

const char* const kMissingPartLog = "%s::initAfterCreate faild : cannot find node by tag[%d]";
// Doubles as the pattern for layout captions: initData accepts a layout's text only if its
// conversions match the ones here, so changing the %d changes which layouts are accepted.
const char* const kDefaultCaption = "%d级";
// The effect's depth above the page's content.
constexpr int kEffectZ = 1000;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Null until the database is loaded, which update treats as a table of no rows. The pointer leads
// into the store itself, not to a copy.
const std::vector<LevelGiftAtt>* GiftRows() {
    AttributeContent& store = theAtt;
    return store.isGlobalDatabaseLoaded() ? &store.levelGifts : nullptr;
}

}  // namespace activitylevelgift_detail

// ---- one row ----

const char* const LevelGiftRow::kTemplate = "level_gift_ctl";

LevelGiftRow::LevelGiftRow() : giftIndex(0), state(State_None) {}

LevelGiftRow::~LevelGiftRow() {}

// The level is tested first, so a set bit does not show while the hero is too low. For a row of
// level 10 at index 2 with mask binary 100, level 9 gives State_Closed and level 10 State_Taken;
// with mask 0, level 10 gives State_Takeable.
int LevelGiftRow::StateOf(const LevelGiftAtt& row, unsigned int index, int level, uint32_t takenMask) {
    if (level < row.level) return State_Closed;
    // The range test must come before the shift: shifting a 32-bit value by 32 or more is
    // undefined in C++.
    const bool taken = index < kMaskBits && ((takenMask >> index) & 1u) != 0;
    return taken ? State_Taken : State_Takeable;
}

void LevelGiftRow::initData(const LevelGiftAtt& row, cocos2d::CCNode* descParent) {
    using namespace activitylevelgift_detail;
    AwardItemsUnit::initData(row, descParent);
    CTTFLabel* caption = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kCaptionTag);
    if (!caption) return;
    // The layout's text is a printf format: used only when it takes the one
    // number the caption gives it.
    const char* layoutText = caption->getString();
    const char* format = nullptr;
    if (layoutText && *layoutText) {
        format = __language_translate_format_utf8(layoutText);
        // The translated text is checked, not the layout's original, because the translation is
        // what Format receives. A mismatched conversion there would read an argument that was not
        // passed.
        if (!__language_format_conversions_match(kDefaultCaption, format)) format = nullptr;
    }
    if (!format) format = __language_translate_format_utf8(kDefaultCaption);
    kdx_singlebyte::XString text;
    text.Format(format, row.level);
    caption->setString(text.c_str());
}

void LevelGiftRow::setBtnState(int newState, cocos2d::CCNode* effectParent) {
    using namespace activitylevelgift_detail;
    cocos2d::CCNode* stamp = NodeUtil::getDeepChildByTag(this, kStampTag);
    if (stamp) {
        stamp->setVisible(newState == State_Taken);
        // The member state still holds the previous state here, which limits the landing to the
        // change into State_Taken. Repeated refreshes of a taken row leave its stamp at rest.
        if (newState == State_Taken && effectParent && state != State_Taken) {
            // Ends a landing still in progress, so that two scale actions do not work on the stamp
            // at once.
            stamp->stopAllActions();
            stamp->setScale(kStampStartScale);
            // The ease raises elapsed time to the power 5, so the stamp hangs large and then drops
            // fast: halfway through, 0.5^5 is about 0.03 and the scale has only gone from 2.0 to
            // about 1.97.
            stamp->runAction(cocos2d::CCEaseIn::create(cocos2d::CCScaleTo::create(kStampSeconds, 1.0f), kStampEaseRate));
            // The stamp's position is relative to its own parent, so it goes through world space
            // to reach effectParent's coordinates.
            const cocos2d::CCPoint at = effectParent->convertToNodeSpace(
                stamp->getParent() ? stamp->getParent()->convertToWorldSpace(stamp->getPosition())
                                   : stamp->getPosition());
            ShapeFunction::AddDelayRemoveShape(effectParent, UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kTakenEffectImage),
                                               at, kEffectZ, 1.0f, false);
        }
    }
    if (CMenuTTFLabel* button = NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(this, kTakeButtonTag)) {
        button->setEnabled(newState == State_Takeable);
        const char* label = newState == State_Taken ? "已领取" : newState == State_Takeable ? "可领取" : "未开启";
        button->setString(__language_translate_utf8(label));
    }
    // Has to stay last, as the stamp test above compares against the old value.
    state = newState;
}

cocos2d::SEL_MenuHandler LevelGiftRow::getMenuSelectorFunc(const char* name) {
    // The null test comes first because building a std::string from a null pointer is undefined.
    if (name && std::string(name) == "btnAward") return menu_selector(LevelGiftRow::btnAwardCallBack);
    return nullptr;
}

void LevelGiftRow::btnAwardCallBack(cocos2d::CCObject*) {
    // The row changes when the hero's taken mask does.
    takeGift();
}

bool LevelGiftRow::takeGift() {
    const stl::shared_ptr<QMHeroUnit> hero = activitylevelgift_detail::LeadHero();
    return hero && hero->AwardLevelGift(giftIndex);
}

// The new object's one reference goes to the autorelease pool, so a caller that wants to keep the
// row must add it to a parent or retain it.
LevelGiftUnit* LevelGiftUnit::create() {
    LevelGiftUnit* unit = new LevelGiftUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

// ---- the grid of rows ----

LevelGiftList::LevelGiftList() : scroll(nullptr), grid(nullptr) {}

LevelGiftList::~LevelGiftList() {
    unsubscribe();
}

bool LevelGiftList::find(cocos2d::CCNode* root, const char* className, int scrollTag, int containerTag,
                         int gridTag) {
    using namespace activitylevelgift_detail;
    // Cleared first, so a failed search leaves no grid from an earlier one and update does
    // nothing.
    grid = nullptr;
    scroll = dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(root, scrollTag));
    cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
    if (!scroll) {
        cocos2d::CCLog(kMissingPartLog, className, scrollTag);
        return false;
    }
    if (!container) {
        cocos2d::CCLog(kMissingPartLog, className, containerTag);
        return false;
    }
    grid = CommonGrid::FindInScroll(scroll, gridTag);
    if (!grid) cocos2d::CCLog(kMissingPartLog, className, gridTag);
    return grid != nullptr;
}

void LevelGiftList::subscribe(const KDX::Delegate<void(SingleValueClassify, int, int)>& handler) {
    // Drops the earlier subscription, so one list never holds two handlers and unsubscribe has a
    // single one to remove.
    unsubscribe();
    const stl::shared_ptr<QMHeroUnit> hero = activitylevelgift_detail::LeadHero();
    if (!hero) return;
    hero->singleValueEvent += handler;
    // Kept weakly, so the list does not prolong the hero's life, and unsubscribe reaches this same
    // hero even if the lead hero has changed since.
    subscribedHero = hero;
    subscribed = handler;
}

void LevelGiftList::unsubscribe() {
    if (const stl::shared_ptr<QMHeroUnit> hero = subscribedHero.lock()) hero->singleValueEvent -= subscribed;
    subscribedHero = stl::weak_ptr<QMHeroUnit>();
    subscribed = KDX::Delegate<void(SingleValueClassify, int, int)>();
}

void LevelGiftList::update(bool animate, cocos2d::CCNode* descParent, LevelGiftRow* (*make)()) {
    using namespace activitylevelgift_detail;
    if (!grid || !make) return;
    int level = 0;
    // These defaults stand in when there is no hero: level 0 closes rows that ask for level 1 or
    // more, and the set bits mark any of the first 32 rows that ask for less as taken.
    uint32_t mask = 0xFFFFFFFFu;
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        level = hero->get_Level();
        mask = hero->get_SingleValue(SVC_LevelAward);
    }
    const std::vector<LevelGiftAtt>* rows = GiftRows();
    const size_t count = rows ? rows->size() : 0;
    bool created = false;
    for (size_t i = 0; i < count; ++i) {
        const unsigned int index = static_cast<unsigned int>(i);
        LevelGiftRow* row = dynamic_cast<LevelGiftRow*>(grid->getUnit(index));
        if (!row) {
            row = make();
            if (!row) continue;
            row->initData((*rows)[i], descParent);
            // The table index serves both as the bit number in the taken mask and as the number
            // takeGift sends.
            row->setGiftIndex(index);
            grid->addUnit(row, grid->getUnitCount(), 0, false);
            created = true;
        }
        // A null parent is what turns the landing off in setBtnState; the state itself is applied
        // either way.
        row->setBtnState(LevelGiftRow::StateOf((*rows)[i], index, level, mask), animate ? descParent : nullptr);
    }
    // State changes need no new layout, so the grid is placed only after rows were added. The
    // scroll takes its size from the grid, hence after placeUnits.
    if (created) {
        grid->placeUnits(true);
        if (scroll) scroll->setContentSize(grid->getContentSize());
    }
}

// ---- the activity list's gift page ----

namespace activitylevelgift_detail {

LevelGiftRow* MakeUnit() {
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<LevelGiftUnit>(LevelGiftRow::kTemplate, nullptr);
}

}  // namespace activitylevelgift_detail

CActivityLevelGiftLayer::CActivityLevelGiftLayer() {}

CActivityLevelGiftLayer::~CActivityLevelGiftLayer() {
    // The handler is bound to this page and must be off the hero's event before the page is gone.
    list.unsubscribe();
}

CActivityLevelGiftLayer* CActivityLevelGiftLayer::create() {
    CActivityLevelGiftLayer* layer = new CActivityLevelGiftLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CActivityLevelGiftLayer::initAfterCreate() {
    if (!list.find(this, "CActivityLevelGiftLayer", kScrollTag, kContainerTag, kGridTag)) return true;
    list.subscribe(KDX::Delegate<void(SingleValueClassify, int, int)>(
        this, &CActivityLevelGiftLayer::onSingleValueChanged));
    // The first fill is not animated, so gifts taken earlier simply show their stamps.
    updateShow(false);
    return true;
}

void CActivityLevelGiftLayer::updateShow(bool animate) {
    list.update(animate, this, &activitylevelgift_detail::MakeUnit);
}

// Reaching a level can open rows but takes no gift, so only a mask change animates. With the
// levels reached, a mask going from binary 001 to 011 lands the stamp on row 1 alone, since row 0
// was already State_Taken.
void CActivityLevelGiftLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    if (kind == SVC_Level) {
        updateShow(false);
    } else if (kind == SVC_LevelAward) {
        updateShow(true);
    }
}

}  // namespace Tessarine

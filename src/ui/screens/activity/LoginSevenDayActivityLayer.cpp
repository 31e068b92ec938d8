/*
 * Builds the seven day cells of the login event and paints each one from the hero's seven-day
 * subject. Initialisation keeps the hero, finds the page scroll and clones the cell template per
 * day. InitUnit can then find a cell by its day tag and choose which of its parts show. UpdateUnit
 * turns to the current day's page and repaints all the cells. A press on a take button only
 * forwards the day to the subject, so a cell changes when something repaints it.
 */
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMLoginSevenDay.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace loginsevendayactivitylayer_detail {

// The pictures are numbered from 1 and the icons from 0, so the first day uses 1.png here and
// qitian0.png below.
const char* const kPictureFormat = "ui/image/function/activitysevenday/%d.png";
const char* const kIconFormat = "icon/other/qitian%d.png";
const cocos2d::CCRect kNoMargins(0.0f, 0.0f, 0.0f, 0.0f);
// In cocos2d a child with a negative z order is drawn before its parent's own content.
constexpr int kImageZ = -2;
constexpr int kImageTag = -3;

// Format must hold exactly one integer placeholder, because number is the only argument given to
// it. A null node is skipped, so callers pass the result of a tag lookup straight in.
void SetImage(cocos2d::CCNode* node, const char* format, int number) {
    if (!node) return;
    kdx_singlebyte::XString path;
    path.Format(format, number);
    NodeUtil::createBgImageNoDelay(node, path.c_str(), kNoMargins, kImageZ, kImageTag, false);
}

// Accepting null lets InitUnit treat the missed part and the button as optional.
void Show(cocos2d::CCNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The day's item: row min(day, last) of the event's table. An empty table
// has no item for any day.
const ItemAttribute* DayItem(int day) {
    AttributeContent& store = theAtt;
    // The empty check has to come before size() - 1 below, which would wrap around to a huge row
    // on an empty table. A negative day is refused here because it is cast to an unsigned type
    // later.
    if (!store.isGlobalDatabaseLoaded() || store.sevenDays.empty() || day < 0) return nullptr;
    const size_t last = store.sevenDays.size() - 1;
    // With five rows, day 2 reads row 2 and day 6 reads row 4, the last one.
    const size_t row = static_cast<size_t>(day) < last ? static_cast<size_t>(day) : last;
    const int id = store.sevenDays[row].value;
    // Ids of zero or below mean no item, which also keeps a negative id from turning into a large
    // unsigned one.
    if (id <= 0) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttribute(static_cast<uint32_t>(id));
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

}  // namespace loginsevendayactivitylayer_detail

const char* const CLoginSevenDayActivityLayer::kCellTemplate = "loginsevenday";

// The scroll stays null until initAfterCreate finds it; the page and cell methods test for that
// and do nothing before then.
CLoginSevenDayActivityLayer::CLoginSevenDayActivityLayer() : pageScroll(nullptr) {}

CLoginSevenDayActivityLayer::~CLoginSevenDayActivityLayer() {}

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it. Null
// means that init failed.
CLoginSevenDayActivityLayer* CLoginSevenDayActivityLayer::create() {
    CLoginSevenDayActivityLayer* layer = new CLoginSevenDayActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The order matters: InitUnit, called in the loop, needs both the hero and the page scroll to be
// set already.
bool CLoginSevenDayActivityLayer::initAfterCreate() {
    AppDelegate* app = sharedAppDelegate();
    // Held weakly, so the dialog does not keep the hero alive. Each method locks it anew and copes
    // with a hero that is gone.
    hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    pageScroll = NodeUtil::getChildOfClassByTag<CommonPageScroll>(this, kPageScrollTag);
    if (!pageScroll) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (int day = 0; day < kDays; ++day) {
        cocos2d::CCNode* cell = mgr->createNodeFromCommonCtlName<CommonNode>(kCellTemplate, nullptr);
        // A day whose template cannot be built is left out, and the other days are still added.
        if (!cell) continue;
        pageScroll->addUnit(cell, static_cast<unsigned long>(day), true, false);
        // InitUnit and getCell look the cell up by this tag, so it has to be set before InitUnit
        // runs below.
        cell->setTag(day);
        if (cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(cell, kButtonTag)) {
            // The new tag carries the day to btnCallback: day 3 gets 1003. From here on the button
            // is found by this tag and no longer by kButtonTag, which is how InitUnit looks for
            // it.
            button->setTag(kButtonBaseTag + day);
            if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(button))
                item->setTarget(this, menu_selector(CLoginSevenDayActivityLayer::btnCallback));
        }
        InitUnit(day);
    }
    // Pages are laid out once, after every cell has been added.
    pageScroll->placePages(true, false, 0);
    return true;
}

cocos2d::CCNode* CLoginSevenDayActivityLayer::getCell(int day) const {
    return pageScroll ? pageScroll->getUnitByTag(day) : nullptr;
}

// Showing repaints through UpdateUnit without touching the main-screen effect. Hiding sets that
// effect from isGetReward, so it is switched off as well as on.
void CLoginSevenDayActivityLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        UpdateUnit(false);
        return;
    }
    CMainGameLayer* main = loginsevendayactivitylayer_detail::MainLayer();
    // This local reference keeps the hero alive while the raw subject pointer taken from it is in
    // use.
    const stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    QMLoginSevenDay* subject = owner ? owner->loginSevenDay.get() : nullptr;
    if (main && subject)
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kSevenDayButtonEffect), subject->isGetReward());
}

// Only the two arrows are resolved by name here. The day buttons get their target in
// initAfterCreate, since their handler needs the tag assigned there.
cocos2d::SEL_MenuHandler CLoginSevenDayActivityLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "leftbtnCallBack") == 0) return menu_selector(CLoginSevenDayActivityLayer::leftbtnCallBack);
    if (std::strcmp(name, "rightbtnCallBack") == 0)
        return menu_selector(CLoginSevenDayActivityLayer::rightbtnCallBack);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void CLoginSevenDayActivityLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    const stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    if (!button || !owner || !owner->loginSevenDay) return;
    // Undoes the retagging of initAfterCreate: tag 1004 gives day 4. The range check comes before
    // the unsigned cast, so a sender with a foreign tag sends nothing.
    const int day = button->getTag() - kButtonBaseTag;
    if (day < 0 || day >= kDays) return;
    owner->loginSevenDay->getReward(static_cast<uint32_t>(day));
}

// The page is not range-checked here; callers pass an index below the page count.
void CLoginSevenDayActivityLayer::choosePage(unsigned int page) {
    if (pageScroll) pageScroll->setChoosedPageIndex(page, true, true);
}

// Steps back one page and wraps: with three pages, page 0 leads to page 2. Without pages it
// returns early, because the count minus one would wrap around in unsigned arithmetic.
void CLoginSevenDayActivityLayer::leftbtnCallBack(cocos2d::CCObject*) {
    if (!pageScroll || pageScroll->getPageCount() == 0) return;
    const unsigned int current = pageScroll->getChoosedPageIndex();
    choosePage(current == 0 ? pageScroll->getPageCount() - 1 : current - 1);
}

void CLoginSevenDayActivityLayer::rightbtnCallBack(cocos2d::CCObject*) {
    if (!pageScroll || pageScroll->getPageCount() == 0) return;
    // With three pages, 2 + 1 reaches the count and goes back to page 0.
    const unsigned int next = pageScroll->getChoosedPageIndex() + 1;
    choosePage(next >= pageScroll->getPageCount() ? 0 : next);
}

void CLoginSevenDayActivityLayer::InitUnit(int day) {
    using namespace loginsevendayactivitylayer_detail;
    const stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    QMLoginSevenDay* subject = owner ? owner->loginSevenDay.get() : nullptr;
    cocos2d::CCNode* cell = getCell(day);
    if (!subject || !cell || day < 0) return;
    cocos2d::CCNode* past = NodeUtil::getDeepChildByTag(cell, kPastTag);
    cocos2d::CCNode* open = NodeUtil::getDeepChildByTag(cell, kOpenTag);
    cocos2d::CCNode* taken = NodeUtil::getDeepChildByTag(cell, kTakenTag);
    cocos2d::CCNode* missed = NodeUtil::getDeepChildByTag(cell, kMissedTag);
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(cell, kTakenMarkTag);
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(cell, kButtonBaseTag + day);
    // These four parts are required, and a cell without one of them stays as the template made it,
    // with no picture, icon or name set.
    if (!past || !open || !taken || !mark) return;

    switch (subject->isGetFlag(static_cast<uint32_t>(day))) {
        case QMLoginSevenDay::c_StateTaken:
            Show(past, false);
            Show(open, false);
            Show(taken, true);
            Show(missed, false);
            Show(mark, true);
            Show(button, false);
            break;
        case QMLoginSevenDay::c_StatePast:
            Show(past, true);
            Show(open, false);
            Show(taken, false);
            Show(missed, true);
            Show(button, false);
            break;
        // Today is the only state that shows the take button.
        case QMLoginSevenDay::c_StateToday:
            Show(past, false);
            Show(open, true);
            Show(taken, false);
            Show(missed, false);
            Show(button, true);
            break;
        // A day still to come looks like today except for the hidden button.
        default:  // later
            Show(past, false);
            Show(open, true);
            Show(taken, false);
            Show(missed, false);
            Show(button, false);
            break;
    }

    // The picture does not depend on the item table, so it is set before the lookup that may end
    // the method. Day 0 uses picture 1 and day 6 picture 7.
    SetImage(NodeUtil::getDeepChildByTag(cell, kPictureTag), kPictureFormat, day + 1);
    const ItemAttribute* item = DayItem(day);
    if (!item) return;
    SetImage(NodeUtil::getDeepChildByTag(cell, kIconTag), kIconFormat, day);
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(cell, kNameTag)))
        name->setString(item->Name.c_str());
}

// With effect set, the main-screen effect is switched on without asking the subject; setVisible,
// by contrast, asks isGetReward when the dialog hides.
void CLoginSevenDayActivityLayer::UpdateUnit(bool effect) {
    const stl::shared_ptr<QMHeroUnit> owner = hero.lock();
    QMLoginSevenDay* subject = owner ? owner->loginSevenDay.get() : nullptr;
    if (subject && pageScroll && pageScroll->getPageCount() > 0) {
        // A day past the event's end (the server's number) shows the last page.
        const unsigned int last = pageScroll->getPageCount() - 1;
        // With three days to a page, day 4 gives page 1. Day 10 gives page 3, which is cut to page
        // 2 when there are three pages.
        const uint32_t page = subject->m_CurDay / kDaysPerPage;
        choosePage(page < last ? page : last);
    }
    // This runs even without a subject or pages, since InitUnit checks for both itself.
    for (int day = 0; day < kDays; ++day) InitUnit(day);
    if (!effect) return;
    if (CMainGameLayer* main = loginsevendayactivitylayer_detail::MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kSevenDayButtonEffect), true);
}

}  // namespace Tessarine

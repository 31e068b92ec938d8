/*
 * Lists the rows of a downloaded table as buttons and shows the chosen row's page in a host node.
 * Entering the screen fetches the table; its completion refills the shared rows, rebuilds the
 * buttons and opens the first one through openDescLayer, the same path a tap takes. openDescLayer
 * checks the row's names, may fetch a list file and call itself again, then swaps the page.
 * Completions can come late, so each tests the alive token before it touches the screen, and the
 * one holding a button also compares buttonsGeneration. The paged description is one of the pages
 * and redraws itself on buddy and mission events.
 */
#include "ui/screens/activity/ActivityListLayer.h"

#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "extensions/CCScrollView.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "tables/CsvTables.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMBuddyUnit.h"

namespace Tessarine {

namespace activitylistlayer_detail {

using kdx_singlebyte::XString;

const char* const kMissingPartLog = "CActivityListLayer::initAfterCreate faild : cannot find node by tag[%d]";
typedef KDX::Delegate<void(bool, const XString&)> Completion;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Without the pushed-file manager nothing would ever answer: the request
// ends at once, unanswered, so the screen does not wait for ever.
void Fetch(const char* name, bool list, const Completion& done) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getDownFileManager()) {
        // Here done runs before Fetch returns. Callers must therefore put up their loading screen
        // before calling; one shown afterwards would have no completion left to take it down.
        done(false, XString(name));
        return;
    }
    if (list) {
        app->DownListFile(name, done);
    } else {
        app->DownFile(name, done);
    }
}

}  // namespace activitylistlayer_detail

// ---- the paged description ----

CActivityCommonPageScroll::CActivityCommonPageScroll() : pageScroll(nullptr) {}

// Both events hold delegates bound to this layer, so they must be removed before it is gone.
CActivityCommonPageScroll::~CActivityCommonPageScroll() {
    unsubscribe();
}

CActivityCommonPageScroll* CActivityCommonPageScroll::create() {
    CActivityCommonPageScroll* layer = new CActivityCommonPageScroll();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CActivityCommonPageScroll::initAfterCreate() {
    pageScroll = NodeUtil::getDeepChildOfClassByTag<CommonPageScroll>(this, kPageScrollTag);
    const stl::shared_ptr<QMHeroUnit> hero = activitylistlayer_detail::LeadHero();
    if (hero) {
        hero->buddyEvent += QMHeroUnit::BuddyEventT::DelegateType(this, &CActivityCommonPageScroll::onBuddyChanged);
        // The hero and the mission subject are remembered separately and weakly: unsubscribe then
        // works on the very objects subscribed to, even if the lead hero has been replaced, and
        // skips one that no longer exists.
        subscribedHero = hero;
        if (hero->missionSubject) {
            hero->missionSubject->event += QMMissionSubject::MissionEventT::DelegateType(
                this, &CActivityCommonPageScroll::onSingleValueChanged);
            subscribedMissions = hero->missionSubject;
        }
    }
    return true;
}

void CActivityCommonPageScroll::unsubscribe() {
    // Each delegate is rebuilt from the same object and method as the one added in
    // initAfterCreate, so a change to either place has to be made in both.
    if (const stl::shared_ptr<QMHeroUnit> hero = subscribedHero.lock())
        hero->buddyEvent -= QMHeroUnit::BuddyEventT::DelegateType(this, &CActivityCommonPageScroll::onBuddyChanged);
    if (const stl::shared_ptr<QMMissionSubject> missions = subscribedMissions.lock())
        missions->event -= QMMissionSubject::MissionEventT::DelegateType(
            this, &CActivityCommonPageScroll::onSingleValueChanged);
    subscribedHero = stl::weak_ptr<QMHeroUnit>();
    subscribedMissions = stl::weak_ptr<QMMissionSubject>();
}

void CActivityCommonPageScroll::updateShow() {
    if (!pageScroll) return;
    // The layout's own children sit on the scroll, not among its pages: they stay.
    const unsigned int chosen = pageScroll->getChoosedPageIndex();
    // The chosen index was read beforehand, so the value restored below does not depend on what
    // clearing does to it.
    pageScroll->clear();
    pageScroll->setChoosedPageIndex(chosen, true, true);
    pageScroll->placePages(true, true, -2);
}

// Kind and value are ignored: any buddy event places the pages again, and the mission handler
// below does the same.
void CActivityCommonPageScroll::onBuddyChanged(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent, int) {
    updateShow();
}

void CActivityCommonPageScroll::onSingleValueChanged(QMMissionSubject*, MissionEvent, unsigned int, long) {
    updateShow();
}

// ---- the list ----

const char* const CActivityListLayer::kLayoutPath = "ui/config/activity/ui_config_activity_list.xml";
const char* const CActivityListLayer::kTablePath = "db/csv/activity_list.csv";
const char* const CActivityListLayer::kButtonTemplate = "activity_btn";
const char* const CActivityListLayer::kPageFolder = "ui/config/";

// The byte behind alive is never read; only its lifetime counts. Completions hold weak pointers to
// it, which expire with the screen.
CActivityListLayer::CActivityListLayer()
    : scroll(nullptr),
      grid(nullptr),
      currentPage(nullptr),
      pageHost(nullptr),
      loading(nullptr),
      alive(std::make_shared<char>(0)),
      buttonsGeneration(0) {}

CActivityListLayer::~CActivityListLayer() {
    // Expires the tokens first, so a completion that runs from here on returns before using this
    // screen.
    alive.reset();
    // A download still running would otherwise leave its loading screen up.
    hideLoading();
}

CActivityListLayer* CActivityListLayer::create() {
    CActivityListLayer* layer = new CActivityListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// A missing part leaves its pointer null and the screen still opens: without the grid initBtns
// returns at once, and without the page host openDescLayer does.
bool CActivityListLayer::initAfterCreate() {
    using namespace activitylistlayer_detail;
    currentPage = nullptr;
    grid = nullptr;
    pageHost = NodeUtil::getDeepChildByTag(this, kPageHostTag);
    scroll = dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
    if (!scroll) {
        cocos2d::CCLog(kMissingPartLog, kScrollTag);
    } else if (!container) {
        cocos2d::CCLog(kMissingPartLog, kContainerTag);
    } else {
        grid = CommonGrid::FindInScroll(scroll, kGridTag);
        if (!grid) cocos2d::CCLog(kMissingPartLog, kGridTag);
    }
    return true;
}

void CActivityListLayer::onEnter() {
    using namespace activitylistlayer_detail;
    CommonFullScreenFuncLayer::onEnter();
    showLoading();
    // The lambda captures this as a plain pointer that keeps nothing alive. The token is copied
    // beside it so that it can be tested without touching the screen.
    const std::weak_ptr<char> token = alive;
    Fetch(kTablePath, false, Completion([this, token](bool, const XString&) {
              if (token.expired()) return;
              onTableDownloaded();
          }));
}

void CActivityListLayer::onTableDownloaded() {
    hideLoading();
    // Whatever became of the request, the copy there is now is the table.
    CSVStringTable table;
    // A file that fails to load, or a table of one row or none, leaves the rows already in theAtt
    // in place, and the buttons are built from those.
    if (LoadCSVFromFile(table, kTablePath) && table.size() > 1) theAtt.RefillActivityLists(table);
    initBtns();
    ActivityUnitBtn* first = grid && grid->getUnitCount() > 0 ? dynamic_cast<ActivityUnitBtn*>(grid->getUnit(0))
                                                               : nullptr;
    if (first) openDescLayer(first, true);
}

void CActivityListLayer::showLoading() {
    // At most one loading screen is held at a time; overwriting the pointer would lose the
    // reference retained for the earlier one.
    hideLoading();
    LoadingLayer* made = LoadingLayer::create(nullptr, 0.5f, nullptr);
    if (!made) return;
    // Stays until the request ends.
    made->m_ProgressDelegate = LoadingLayer::ProgressDelegate([](int&, int&) { return false; });
    // Keeps the object valid until hideLoading, even if something else takes it off the screen
    // before then.
    made->retain();
    loading = made;
}

void CActivityListLayer::hideLoading() {
    LoadingLayer* shown = loading;
    if (!shown) return;
    // Cleared before the removal, so a nested call finds nothing to hide and the reference is
    // released once.
    loading = nullptr;
    // The shared pointer may by now belong to another loading screen. In that case only this one
    // is removed and the other stays up.
    if (LoadingLayer::s_pLoading == shown) {
        LoadingLayer::Clean_s_LoadingLayer();
    } else {
        shown->removeFromParentAndCleanup(true);
    }
    // Balances the retain in showLoading, and comes last because shown is used until here.
    shown->release();
}

void CActivityListLayer::initBtns() {
    if (!grid) return;
    grid->clear();
    // Pending list downloads belong to the buttons just removed.
    ++buttonsGeneration;
    const stl::shared_ptr<QMHeroUnit> hero = activitylistlayer_detail::LeadHero();
    // Without a hero this is false, so the first-charge rows are listed.
    const bool recharged = hero && hero->get_SingleValue(SVC_TotalGold) != 0;
    const std::vector<ActivityList>& rows = theAtt.activityLists;
    unsigned int added = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ActivityList& row = rows[i];
        if (row.kind == ActivityList_FirstCharge && recharged) continue;
        ActivityUnitBtn* button =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ActivityUnitBtn>(kButtonTemplate, nullptr);
        if (!button) continue;
        button->setListFileName(row.listFileName.c_str());
        button->setData(static_cast<ActivityListClassify>(row.kind), row.name.c_str(), row.iconPath.c_str(),
                        row.layoutPath.c_str());
        // The position counts the buttons added, not the table rows, so skipped rows leave no gap:
        // if row 1 of rows 0 to 2 is skipped, row 2 becomes unit 1.
        grid->addUnit(button, added, added, false);
        ++added;
        button->setListener(this, menu_selector(CActivityListLayer::onActivityUnitClicked));
    }
    grid->placeUnits(true);
    // Follows placeUnits, so that the scroll range fits the new column.
    if (scroll) scroll->setContentSize(grid->getContentSize());
}

void CActivityListLayer::onActivityUnitClicked(cocos2d::CCObject* sender) {
    cocos2d::CCNode* item = dynamic_cast<cocos2d::CCNode*>(sender);
    // The button's parent is the activity unit (a menu may sit in between).
    for (cocos2d::CCNode* node = item ? item->getParent() : nullptr; node; node = node->getParent()) {
        // The nearest enclosing activity unit wins. The climb ends at the grid, since nothing
        // above it can be the button's unit.
        if (ActivityUnitBtn* button = dynamic_cast<ActivityUnitBtn*>(node)) {
            openDescLayer(button, true);
            return;
        }
        if (node == grid) return;
    }
}

// Splits the name at '/' and refuses any segment that is exactly two dots. "a/../b" fails at its
// second slash, where p - segment is 2, while "a/..b" passes because its last segment is three
// characters long.
bool CActivityListLayer::IsSafeRowName(const kdx_singlebyte::XString& name) {
    const char* text = name.c_str();
    if (!text || !*text) return false;
    // strlen stops at the first NUL while GetLength gives the string's own count, so "ab", a NUL
    // and "c" compare as 2 against 4.
    if (std::strlen(text) != static_cast<size_t>(name.GetLength())) return false;  // NUL inside
    // A leading slash would make the path absolute, and a backslash is a separator on some
    // platforms that the split below does not look for.
    if (text[0] == '/' || std::strchr(text, '\\')) return false;
    const char* segment = text;
    for (const char* p = text;; ++p) {
        // The terminator passes this test as a slash does, so the last segment is checked too
        // before the loop breaks.
        if (*p && *p != '/') continue;
        if (p - segment == 2 && segment[0] == '.' && segment[1] == '.') return false;
        if (!*p) break;
        segment = p + 1;
    }
    return true;
}

bool CActivityListLayer::IsSafePagePath(const kdx_singlebyte::XString& path) {
    // The length test refuses the bare folder: "ui/config/" has 10 characters, so a page path
    // needs at least 11.
    return IsSafeRowName(path) && std::strncmp(path.c_str(), kPageFolder, std::strlen(kPageFolder)) == 0 &&
           path.GetLength() > static_cast<long>(std::strlen(kPageFolder));
}

// The page is not retained here, so removal may destroy it; the pointer is cleared to avoid a
// second use.
void CActivityListLayer::removeCurrentPage() {
    if (currentPage) currentPage->removeFromParentAndCleanup(true);
    currentPage = nullptr;
}

void CActivityListLayer::openDescLayer(ActivityUnitBtn* button, bool fetchFirst) {
    using namespace activitylistlayer_detail;
    if (!button || !pageHost) return;
    const XString layout(button->getLayoutPath().c_str());
    const XString list(button->getListFileName().c_str());
    // The table comes from the server: its names must stay inside the game's
    // folders before anything is fetched or loaded.
    if (!IsSafePagePath(layout) || (!list.IsEmpty() && !IsSafeRowName(list))) {
        cocos2d::CCLog("CActivityListLayer::openDescLayer refused the page [%s] with the list [%s]", layout.c_str(),
                       list.c_str());
        removeCurrentPage();
        return;
    }
    // With a list file this runs in two passes: the first only starts the fetch and leaves the old
    // page showing, the second comes from the completion with fetchFirst false and builds the
    // page.
    if (fetchFirst && !list.IsEmpty()) {
        showLoading();
        const std::weak_ptr<char> token = alive;
        // The button is captured as a plain pointer, valid only while the buttons stay as they
        // are. If initBtns raises the count from 3 to 4 during the fetch, the captured 3 no longer
        // matches and the pointer is not used.
        const unsigned int generation = buttonsGeneration;
        Fetch(list.c_str(), true, Completion([this, token, generation, button](bool, const XString&) {
                  // Comes before everything else, because hideLoading and the generation test both
                  // read members of the screen.
                  if (token.expired()) return;
                  hideLoading();
                  // The buttons were rebuilt meanwhile: this one is gone.
                  if (generation != buttonsGeneration) return;
                  // A failed fetch gets here as well, as the result flag is not looked at; the
                  // page then opens with whatever files are present.
                  openDescLayer(button, false);
              }));
        return;
    }
    removeCurrentPage();
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    switch (button->getKind()) {
    case ActivityList_LevelGift:
        currentPage = mgr->createLayerWithXmlByPath<CActivityLevelGiftLayer>(layout.c_str(), pageHost);
        break;
    case ActivityList_PagedA:
    // The braces limit paged to this case; without them the jump to default would cross its
    // initialisation, which C++ does not allow.
    case ActivityList_PagedB: {
        CActivityCommonPageScroll* paged =
            mgr->createLayerWithXmlByPath<CActivityCommonPageScroll>(layout.c_str(), pageHost);
        // initAfterCreate only finds the scroll and subscribes, so this call does the first
        // placement instead of leaving it to the next buddy or mission event.
        if (paged) paged->updateShow();
        currentPage = paged;
        break;
    }
    default:
        currentPage = mgr->createLayerWithXmlByPath<CommonLayer>(layout.c_str(), pageHost);
        break;
    }
}

cocos2d::SEL_MenuHandler CActivityListLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it handles cannot be redefined below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    const std::string n(name);
    if (n == "btnCharge") return menu_selector(CActivityListLayer::btnChargeCallback);
    if (n == "btnLogin") return menu_selector(CActivityListLayer::btnLoginCallback);
    // These two names get a real but empty handler, so looking them up does not return null as an
    // unknown name does.
    if (n == "btnHunNeng" || n == "btnBaigui") return menu_selector(CActivityListLayer::btnNothingCallback);
    return nullptr;
}

void CActivityListLayer::btnChargeCallback(cocos2d::CCObject*) {
    // Without a main layer the press does nothing; btnLoginCallback follows the same rule and
    // hands its sender on.
    if (CMainGameLayer* main = activitylistlayer_detail::MainLayer()) main->openVIPDialog();
}

void CActivityListLayer::btnLoginCallback(cocos2d::CCObject* sender) {
    if (CMainGameLayer* main = activitylistlayer_detail::MainLayer()) main->btnLoginAwardCallback(sender);
}

void CActivityListLayer::btnNothingCallback(cocos2d::CCObject*) {}

}  // namespace Tessarine

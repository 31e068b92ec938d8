#pragma once
// The activity list: a column of activity buttons, one per row of the
// activity table (fetched afresh from the game server on each entry), and
// the description page of the chosen row, a layout the row names. Kind 3
// rows open the level-gift page, kinds 8 and 9 a paged description, any
// other kind a plain page. A row may name a list of files to fetch before
// its page is shown.

#include <memory>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityUnitBtn.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
namespace extension {
class CCScrollView;
}
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid;
class CommonPageScroll;
class LoadingLayer;
class QMBuddyUnit;

// The paged description of kind 8 and 9 rows.
class CActivityCommonPageScroll : public CommonLayer {
public:
    static constexpr int kPageScrollTag = 100;

    CActivityCommonPageScroll();
    ~CActivityCommonPageScroll() override;
    static CActivityCommonPageScroll* create();

    // The page scroll may be missing; follows the hero's buddies and missions.
    bool initAfterCreate() override;
    // Empties the page scroll and places it again, keeping the chosen index.
    void updateShow();
    void onBuddyChanged(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent kind, int value);
    void onSingleValueChanged(QMMissionSubject* subject, MissionEvent kind, unsigned int id, long value);

    CommonPageScroll* getPageScroll() const { return pageScroll; }

protected:
    void unsubscribe();

    CommonPageScroll* pageScroll;
    stl::weak_ptr<QMHeroUnit> subscribedHero;
    stl::weak_ptr<QMMissionSubject> subscribedMissions;
};

class CActivityListLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;     // "ui/config/activity/ui_config_activity_list.xml"
    static const char* const kTablePath;      // "db/csv/activity_list.csv"
    static const char* const kButtonTemplate; // "activity_btn"
    // Pages load only from here (bundle or download folder).
    static const char* const kPageFolder;     // "ui/config/"
    static constexpr int kScrollTag = 30001;
    static constexpr int kContainerTag = 30002;
    static constexpr int kGridTag = 30003;
    static constexpr int kPageHostTag = 30010;

    CActivityListLayer();
    ~CActivityListLayer() override;
    static CActivityListLayer* create();

    // Always succeeds; missing parts are logged.
    bool initAfterCreate() override;
    // Fetches the activity table, then lists it and opens the first row.
    void onEnter() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The button column from the table; kind 1 rows only while the hero has
    // never recharged.
    void initBtns();
    void onActivityUnitClicked(cocos2d::CCObject* sender);
    // A row's page; with fetchFirst its list file (if any) is fetched first.
    void openDescLayer(ActivityUnitBtn* button, bool fetchFirst);

    void btnChargeCallback(cocos2d::CCObject* sender);
    void btnLoginCallback(cocos2d::CCObject* sender);
    void btnNothingCallback(cocos2d::CCObject* sender);

    // Names from the downloaded table: relative, no "..", "\" or NUL.
    static bool IsSafeRowName(const kdx_singlebyte::XString& name);
    // A page layout: a safe name under kPageFolder.
    static bool IsSafePagePath(const kdx_singlebyte::XString& path);

    CommonGrid* getGrid() const { return grid; }
    cocos2d::CCNode* getCurrentPage() const { return currentPage; }
    cocos2d::CCNode* getPageHost() const { return pageHost; }
    LoadingLayer* getLoading() const { return loading; }

protected:
    void onTableDownloaded();
    void showLoading();
    void hideLoading();
    void removeCurrentPage();

    cocos2d::extension::CCScrollView* scroll;
    CommonGrid* grid;
    cocos2d::CCNode* currentPage;
    cocos2d::CCNode* pageHost;
    LoadingLayer* loading;  // retained while shown
    // Downloads finish after the screen may be gone or its buttons rebuilt.
    std::shared_ptr<char> alive;
    unsigned int buttonsGeneration;
};

}  // namespace Tessarine

#pragma once
// The seven-day login dialog: a cell per day of the event in a page scroll,
// three to a page, each showing the day's item and whether it was taken,
// missed, is today's (the only one with a take button) or still to come.
// The seven-day packet refreshes it; it follows nothing by itself.

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CommonPageScroll;
class QMHeroUnit;

class CLoginSevenDayActivityLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kPageScrollTag = 102100;
    static constexpr int kDays = 7;
    static constexpr unsigned int kDaysPerPage = 3;
    static const char* const kCellTemplate;  // "loginsevenday"
    // Parts of a cell.
    static constexpr int kPictureTag = 1;
    static constexpr int kIconTag = 2;
    static constexpr int kNameTag = 3;
    static constexpr int kButtonTag = 5;
    static constexpr int kPastTag = 6;
    static constexpr int kOpenTag = 7;
    static constexpr int kTakenTag = 8;
    static constexpr int kMissedTag = 9;
    static constexpr int kTakenMarkTag = 10;
    // The take button of day d is retagged kButtonBaseTag + d.
    static constexpr int kButtonBaseTag = 1000;
    // The main-screen button effect of the seven-day event.
    static constexpr int kSevenDayButtonEffect = 36;

    CLoginSevenDayActivityLayer();
    ~CLoginSevenDayActivityLayer() override;
    static CLoginSevenDayActivityLayer* create();

    // False without the page scroll.
    bool initAfterCreate() override;
    // Showing redraws the cells; hiding leaves the main-screen button lit
    // while today's item can still be taken.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void btnCallback(cocos2d::CCObject* sender);
    void leftbtnCallBack(cocos2d::CCObject* sender);
    void rightbtnCallBack(cocos2d::CCObject* sender);

    // One day's cell from the subject's state of that day.
    void InitUnit(int day);
    // The page of today, every cell, and the main-screen effect when asked.
    void UpdateUnit(bool effect);

    CommonPageScroll* getPageScroll() const { return pageScroll; }
    // The cell of a day, or null.
    cocos2d::CCNode* getCell(int day) const;

protected:
    void choosePage(unsigned int page);

    stl::weak_ptr<QMHeroUnit> hero;
    CommonPageScroll* pageScroll;
};

}  // namespace Tessarine

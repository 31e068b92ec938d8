#pragma once
// The cumulative login award dialog: one gift per row of
// db/csv/total_login_gift.csv (the first 64, one bit each of the hero's
// 64-bit taken mask), takeable once the hero's login days (single value 38)
// reach the row's days. Rows of five gifts, 80 points high; the list opens
// at the row after the last gift taken.

#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CommonGrid;
class CommonScrollLayer;
class CTTFLabel;
class ItemAttribute;
struct TotalLoginGiftAtt;

// One gift: 1 state sprite, 2 item button (the item's icon behind it),
// 3 count, 4 days, 5 the taken marker.
class TotalLoginAwardUnit : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kStateTag = 1;
    static constexpr int kItemButtonTag = 2;
    static constexpr int kCountTag = 3;
    static constexpr int kDaysTag = 4;
    static constexpr int kTakenTag = 5;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    // The layout framework's path format of the state sprite, by state.
    static constexpr unsigned int kStatePathFormat = 14;
    static const char* const kTemplate;  // "total_login_award_ctl"

    enum State { State_None = -1, State_Closed = 0, State_Takeable = 1, State_Taken = 2 };

    TotalLoginAwardUnit();
    ~TotalLoginAwardUnit() override;
    static TotalLoginAwardUnit* create();

    // The state of gift index for a hero with those login days and taken mask.
    static int StateOf(const TotalLoginGiftAtt& row, unsigned int index, long long loginDays,
                       unsigned long long takenMask);

    // Icon, count and days of the row's gift; nothing without the item.
    void initData(const TotalLoginGiftAtt& row, cocos2d::CCNode* descParent);
    void setUnitState(int newState);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Takes a takeable gift; any other shows the gift's description.
    void btnAwardCallBack(cocos2d::CCObject* sender);
    void openItemDesc();

    unsigned int getGiftIndex() const { return giftIndex; }
    void setGiftIndex(unsigned int index) { giftIndex = index; }
    int getState() const { return state; }
    bool getEnable() const { return enabled; }
    void setEnable(bool enable) { enabled = enable; }
    const ItemAttribute* getItem() const { return item; }
    cocos2d::CCNode* getDescParent() const { return descParent; }
    void setDescParent(cocos2d::CCNode* parent) { descParent = parent; }

protected:
    unsigned int giftIndex;
    int state;
    bool enabled;
    const ItemAttribute* item;
    // Not held: the dialog that owns this cell.
    cocos2d::CCNode* descParent;
};

class CTotalLoginAwardLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kScrollTag = 2000;
    static constexpr int kContainerTag = 2001;
    static constexpr int kGridTag = 2002;
    static constexpr int kDaysLabelTag = 1000;
    // The taken mask has one bit per gift.
    static constexpr unsigned int kMaxGifts = 64;
    static constexpr unsigned int kGiftsPerRow = 5;
    static constexpr float kRowHeight = 80.0f;
    // Main-screen button effects lit while a gift waits.
    static constexpr int kGiftButtonEffect = 28;
    static constexpr int kActivityButtonEffect = 39;

    CTotalLoginAwardLayer();
    ~CTotalLoginAwardLayer() override;
    static CTotalLoginAwardLayer* create();

    // Always true; a dialog missing a part logs it and stays empty.
    bool initAfterCreate() override;
    // Showing refreshes and follows the login days until hidden.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void updateShow();
    void onSingleValueInt64Changed(SingleValueUint64Classify kind, long long value, long long previous);
    void onSingleValueChanged(SingleValueClassify kind, int value, int previous);

    CommonScrollLayer* getScrollLayer() const { return scrollLayer; }
    CommonGrid* getGrid() const { return grid; }
    const cocos2d::CCSize& getScrollSize() const { return scrollSize; }

protected:
    void subscribeSingleValue(bool on);

    CommonScrollLayer* scrollLayer;
    cocos2d::CCSize scrollSize;
    cocos2d::CCNode* container;
    CommonGrid* grid;
    CTTFLabel* daysLabel;
    stl::weak_ptr<QMHeroUnit> hero64;
    stl::weak_ptr<QMHeroUnit> heroSingle;
};

}  // namespace Tessarine

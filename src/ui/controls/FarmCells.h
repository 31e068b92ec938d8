#pragma once
// Cells of the home farm: one field (own or a friend's) and the plain
// container of the farm screen.
//
// Field parts by layout tag (searched in depth): 1 the opened field, 2 the
// closed field, 3 the seedling (its direct child 12 the overlay), 4 the
// countdown (TimeCountCtl), 5 the button shown while growing, 6/10/11 the
// expand controls (10 the opening price, IconValueCtl; 11 the opening level
// text, CTTFLabel), 7 the crop (its direct child 13 the overlay), 8 the
// ripe / steal mark, 9 the hit area for clicks.

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CFarmlandUnitCtl : public CommonNode {
public:
    static constexpr int kOpenedTag = 1;
    static constexpr int kClosedTag = 2;
    static constexpr int kSeedlingTag = 3;
    static constexpr int kCountdownTag = 4;
    static constexpr int kGrowingButtonTag = 5;
    static constexpr int kExpandTag = 6;
    static constexpr int kCropTag = 7;
    static constexpr int kRipeMarkTag = 8;
    static constexpr int kHitAreaTag = 9;
    static constexpr int kOpenPriceTag = 10;
    static constexpr int kOpenLevelTag = 11;
    static constexpr int kSeedlingOverlayTag = 12;
    static constexpr int kCropOverlayTag = 13;
    // setLastSecs: a ripe field.
    static constexpr unsigned int kRipeSecs = 0xFFFFFFFFu;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    CFarmlandUnitCtl();
    ~CFarmlandUnitCtl() override;

    static CFarmlandUnitCtl* create();

    // The layout's after-children hook: finds the hit area. Always true.
    bool onAfterChildPrepared();

    // The opening level or price of the field with this index (FarmfieldOpen
    // rows of db/global.xml); an index beyond the rows or no lead hero
    // changes nothing.
    void setFieldIndex(unsigned int index);
    // 0 empty, kRipeSecs ripe, anything else growing with that countdown.
    void setLastSecs(unsigned int secs);
    // The listener of the countdown's end.
    void setTimerCallback(cocos2d::CCObject* target, cocos2d::SEL_CallFunc selector);
    void setSeedling(const kdx_singlebyte::XString& picture, const kdx_singlebyte::XString& overlay);
    void setPlant(const kdx_singlebyte::XString& picture, const kdx_singlebyte::XString& overlay);
    void setOpend(bool opened);
    void setExpandAvailable(bool available);
    void setStealAvailable(bool available);
    // target is not retained; a click inside the hit area calls
    // (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    cocos2d::CCNode* getHitArea() const { return hitArea; }

protected:
    // The picture on `partTag` and the pulsing overlay on its direct child.
    void showGrowthPicture(int partTag, int overlayTag, const kdx_singlebyte::XString& picture,
                           const kdx_singlebyte::XString& overlay);

    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncN listenerSelector;
    // Not retained: a descendant of this cell.
    cocos2d::CCNode* hitArea;
};

// A plain container of the farm screen, a node class of its own.
class CFarmHuntCtl : public CommonNode {
public:
    CFarmHuntCtl();
    ~CFarmHuntCtl() override;
    static CFarmHuntCtl* create();
};

}  // namespace Tessarine

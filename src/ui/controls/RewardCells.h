#pragma once
// Cells of the lottery and reward screens: one prize of the two lottery
// wheels, one item of a prize or drop list, and one offer of the lottery
// points exchange.

#include <cstdint>
#include <utility>

#include "base/KdxHelper.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// Parts (in depth): 1 the prize picture, 102 the name (CTTFLabel), 202 the
// quality frame.
class ShootDayItemsUnitCtrl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kPictureTag = 1;
    static constexpr int kNameTag = 102;
    static constexpr int kQualityFrameTag = 202;
    // The PathFormat entry of the quality frame, filled with the quality.
    static constexpr uint32_t kQualityFrameFormatIndex = 12;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    ShootDayItemsUnitCtrl();
    ~ShootDayItemsUnitCtrl() override;

    static ShootDayItemsUnitCtrl* create();

    // Called by the loader after the children: no prize yet. Always true.
    bool initAfterCreate();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Null changes nothing; the prize's item set is shown. Both records are
    // kept by the long-lived lottery tables.
    void SetUnit(const ShootDayItemAttribute* prize);
    void SetUnit(const LotteryDrawItemAttribute* prize);
    // target is not retained; a click calls (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const ShootDayItemAttribute* getShootDayItem() const { return shootDayItem; }
    const LotteryDrawItemAttribute* getLotteryItem() const { return lotteryItem; }

protected:
    void showItemSet(const _GUID& setGuid);

    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    const ShootDayItemAttribute* shootDayItem;
    const LotteryDrawItemAttribute* lotteryItem;
};

// Parts (in depth): 1 the item icon (ItemIconCtl), 2 the name (CTTFLabel).
class ShootSunSingleItemCtl : public CommonClickedNode {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    ShootSunSingleItemCtl();
    ~ShootSunSingleItemCtl() override;

    static ShootSunSingleItemCtl* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Counts 0 and 1 show no count; a null item is named as invalid.
    void SetItemAtt(const ItemAttribute* item, unsigned int count, cocos2d::CCNode* descParent);
    void SetUnit(const ItemCountDroprate& entry, cocos2d::CCNode* descParent);
    void SetUnit(const std::pair<_GUID, int>& entry, cocos2d::CCNode* descParent);

    // The listener hears clicks only while the cell is enabled.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    bool enabled;
};

// Parts (in depth): 101 the item icon (ItemIconCtl), 102 the points text
// (CTTFLabel), 103 the exchange button (CCMenuItemLabel). The engine tag is
// the offer's index in the lottery's redeemed-item bits and the value sent
// when exchanging; the exchange screen sets it.
class RedeemItemUnitCtl : public cocos2d::CCNode, public UITagProtocol, public CallbackNodeProtocol {
public:
    static constexpr int kIconTag = 101;
    static constexpr int kPointsTag = 102;
    static constexpr int kButtonTag = 103;
    // Bits the redeemed-item word holds.
    static constexpr unsigned int kRedeemBits = 32;

    RedeemItemUnitCtl();
    ~RedeemItemUnitCtl() override;

    static RedeemItemUnitCtl* create();

    // "btnReceive".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Null hides the cell; otherwise the offer (a record of the long-lived
    // exchange table) is kept and shown.
    void SetUnit(const RedeemItemAttribute* entry, cocos2d::CCNode* descParent);
    // The button from the lead hero's lottery subject.
    void setBtnState();
    // The button from the lottery's redeemed-item bits and collected points.
    void setBtnState(uint32_t redeemedBits, int64_t points);
    // Whether the offer of this engine tag is marked in the bits: only the
    // low 8 bits of the tag count, and 32 or more is never marked.
    static bool IsRedeemed(int tag, uint32_t redeemedBits);

    void btnCallback(cocos2d::CCObject* sender);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const RedeemItemAttribute* getEntry() const { return entry; }

protected:
    bool enabled;
    const RedeemItemAttribute* entry;
};

}  // namespace Tessarine

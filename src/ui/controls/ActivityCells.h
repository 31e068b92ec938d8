#pragma once
// Cells of the activity and shop lists: one activity with its enter and
// add-count buttons, one goods entry of the charge and store lists, and one
// goods entry of the newbie shop.

#include <cstdint>

#include "base/Delegate.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/ItemSetAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// Parts (in depth): 1 the activity icon, 2 the award picture, 101 the sign.
class GameActivityCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kAwardTag = 2;
    static constexpr int kSignTag = 101;
    // Codes the button event carries after the activity id.
    static constexpr unsigned int kEnterCode = 6;
    static constexpr unsigned int kAddNumCode = 9;
    // The activity whose icon stands in for an entry without one.
    static constexpr uint32_t kFallbackActivityId = 1;

    GameActivityCtl();
    ~GameActivityCtl() override;

    static GameActivityCtl* create();

    // "btnEnter" and "btnAddNum".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Stores the id and shows the lead hero's activity of that id.
    void SetActivityUnit(const unsigned int& id);
    // The pictures of one activity entry: its icon (the fallback activity's
    // when empty) and its award picture.
    void ShowActivity(const CounterpartData& entry);
    void SetSign(bool sign);

    void btnEnter(cocos2d::CCObject* sender);
    void btnAddNum(cocos2d::CCObject* sender);

    // The cell takes no touches of its own; its buttons do.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    unsigned int getActivityId() const { return activityId; }

    // (activity id, kEnterCode or kAddNumCode).
    KDX::MultDelegate<void(int, unsigned int)> buttonEvent;

protected:
    void fire(unsigned int code);

    unsigned int activityId;
};

// One goods entry of the charge and store lists.
class StoreGoodsInfoCtl : public CommonNode, public CallbackNodeProtocol {
public:
    StoreGoodsInfoCtl();
    ~StoreGoodsInfoCtl() override;

    static StoreGoodsInfoCtl* create();

    // "storeItemClicked".
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Fires the click event with (0, goods index, false).
    void btnStoreGoodsClicked(cocos2d::CCObject* sender);

    // (0, goods index, false).
    KDX::MultDelegate<void(int, unsigned int, bool)> clickEvent;
    // The goods' index in the owning screen's list.
    unsigned int goodsIndex;
};

// Parts (in depth): 1 the name (CTTFLabel), 2 the picture, 3 the description
// (CTTFLabel), 4 the price (IconValueCtl), 5 the sold-out mark. A common node,
// so that a `node` template can make it.
class NewbicActivityShopGoodsCtl : public CommonNode {
public:
    static constexpr int kNameTag = 1;
    static constexpr int kPictureTag = 2;
    static constexpr int kDescTag = 3;
    static constexpr int kPriceTag = 4;
    static constexpr int kSoldOutTag = 5;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    NewbicActivityShopGoodsCtl();
    ~NewbicActivityShopGoodsCtl() override;

    static NewbicActivityShopGoodsCtl* create();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Null changes nothing; the offer is kept (a record of the long-lived
    // newbie-shop table) and its item shown.
    void SetGoods(const NewbieSaleAttribute* goods);
    // Sold out: the mark shown and clicks ignored; only with a mark part.
    void SetGoodsState(bool available);
    // target is not retained; a click calls (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const NewbieSaleAttribute* getGoods() const { return goods; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    const NewbieSaleAttribute* goods;
};

}  // namespace Tessarine

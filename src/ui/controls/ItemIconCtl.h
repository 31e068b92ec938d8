#pragma once
// The item icon: one item's picture, quality background and frame, stack
// count, forge text and lock mark, bound to an item record (items the player
// does not own) or to owned goods. A click opens the shared item description
// popup (tag 9250 under the popup parent) with the functions the icon class
// and the bag mode allow. ItemIconCtlWithCount is an icon with a count line.
//
// Parts by layout tag: 1 count (CTTFLabel), 3 picture (CCSprite, made when
// absent), 4 lock mark (from the "icon_locked" template), 6 forge text,
// 8 quality background, 9 kept hidden, 10 forge number, 11 quality frame.

#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CTTFLabel;
class ItemAttribute;
class ItemDescCtl;
class QMGoods;

// Icon classes 1 to 15 (layout attribute icon_type); they choose the
// popup's functions and whether it lists obtain ways (1, 14, 15).
typedef unsigned int ItemIconClassify;
typedef unsigned int ItemIconBgState;

// The popup's functions; captions in c_vFuncNames.
enum ItemDescFuncClassify : unsigned int {
    ItemDescFunc_None = 0,
    ItemDescFunc_Use = 1,
    ItemDescFunc_Sell = 2,
    ItemDescFunc_Equip = 3,
    ItemDescFunc_TakeOff = 4,
    ItemDescFunc_Discard = 5,
    ItemDescFunc_Inlay = 6,
    ItemDescFunc_Compose = 7,
    ItemDescFunc_DismountGem = 8,
    ItemDescFunc_EquipMagicEquip = 9,
    ItemDescFunc_UnequipMagicEquip = 10,
    ItemDescFunc_MagicEquipUp = 11,
    ItemDescFunc_MagicEquipStarUp = 12,
    ItemDescFunc_Hatch = 13,
    ItemDescFunc_GobbleUp = 14,
    ItemDescFunc_GobbleUpCancel = 15,
    ItemDescFunc_ShootSunReceive = 16,
    ItemDescFunc_LearnSkill = 17,
    ItemDescFunc_GemComposeInlay = 18,
    ItemDescFunc_GemAllCompose = 19,
    ItemDescFunc_ComposeFragment = 20,
    ItemDescFunc_UseAndClose = 21,
    ItemDescFunc_GoToNpc = 22,
    ItemDescFunc_Count = 23,
};

extern const char* const c_vFuncNames[ItemDescFunc_Count];

class ItemIconCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kCountTag = 1;
    static constexpr int kPictureTag = 3;
    static constexpr int kLockTag = 4;
    static constexpr int kForgeTextTag = 6;
    static constexpr int kQualityBgTag = 8;
    static constexpr int kHiddenTag = 9;
    static constexpr int kForgeNumberTag = 10;
    static constexpr int kQualityFrameTag = 11;
    static constexpr int kDescLayerTag = 9250;
    static constexpr unsigned int kDefaultTouchFlags = 0x20000E01u;
    static const char* const kDescLayoutPath;  // "ui/config/ui_config_itemdesc.xml"

    ItemIconCtl();
    ~ItemIconCtl() override;
    static ItemIconCtl* create();

    bool init() override;
    // 1 to 15; anything else fails the element with a log line.
    virtual bool initWithIconClassify(ItemIconClassify classify);
    virtual bool setItemIcon(const kdx_singlebyte::XString& path);
    virtual void updateIconShow();
    virtual void openItemDesc();
    virtual ItemIconClassify getIconClassify() const { return iconClassify; }
    virtual void setIconClassify(ItemIconClassify classify) { iconClassify = classify; }
    virtual ItemIconBgState getBgState() { return bgState; }
    virtual void setBgState(ItemIconBgState) {}

    // A record (null clears); count 0 hides the count.
    bool setItemAtt(const ItemAttribute* item, unsigned int count);
    bool setItem(stl::shared_ptr<QMGoods> goods);
    bool setItem1(stl::shared_ptr<QMGoods> goods, ItemIconCtl* pictureIcon);
    // The null GUID stands for the value item of class 0.
    bool setItemAttGuid(const _GUID& guid);
    bool setValueItem(ValueIconShow show, unsigned int count);
    static _GUID getValueItemGuid(ValueIconShow show);

    void setItemCount(unsigned int count);
    void setItemForgeLev(const kdx_singlebyte::XString& text);
    void updateItemData();
    void asynchUpdateIconShow(cocos2d::CCObject* texture);
    void setLocked(bool locked);
    void setEnable(bool enable) { enabled = enable; }
    bool getEnable() const { return enabled; }
    void setDescLayerParent(cocos2d::CCNode* parent) { descLayerParent = parent; }
    cocos2d::CCNode* getDescLayerParent() const { return descLayerParent; }

    // The popup under the icon's popup parent, else layer 1 of the running
    // common scene; built on first use. Null when there is no parent or the
    // build fails.
    static ItemDescCtl* getDescLayer(ItemIconCtl* icon);
    // The same popup for any host node: under host, else layer 1 of the
    // running common scene.
    static ItemDescCtl* getDescLayerUnder(cocos2d::CCNode* host);
    // The popup's functions for an item on an icon of this class in a bag
    // mode; false when the popup must not open at all.
    static bool getDescFuncs(ItemIconClassify classify, int bagMode, const ItemAttribute* item, bool hasGoods,
                             std::vector<ItemDescFuncClassify>& funcs);
    // Runs the named handler of the nearest ancestor that answers it, with
    // the icon as sender.
    void CallBackDescLayer(const kdx_singlebyte::XString& name);

    const ItemAttribute* getItemAttribute() const { return itemAttribute; }
    const stl::shared_ptr<QMGoods>& getGoods() const { return bindGoods; }

    void onExit() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Raised on a click with (engine tag, 1).
    KDX::MultDelegate<void(int, unsigned int)> clickEvent;
    // A click is reported as not taken, so the cell below also gets it.
    bool clickThrough;

protected:
    const ItemAttribute* itemAttribute;
    stl::shared_ptr<QMGoods> bindGoods;
    ItemIconClassify iconClassify;
    ItemIconBgState bgState;
    cocos2d::CCPoint iconInset;
    CTTFLabel* countLabel;
    CTTFLabel* forgeLabel;
    cocos2d::CCNode* descLayerParent;
    bool enabled;
};

// An item icon (part 101) with a count line (part 102, "x" + amount).
class ItemIconCtlWithCount : public CommonNode {
public:
    static constexpr int kIconTag = 101;
    static constexpr int kCountTag = 102;

    static ItemIconCtlWithCount* create();
    ItemIconCtl* GetItemIconCtl();
    void SetCount(int count);
};

}  // namespace Tessarine

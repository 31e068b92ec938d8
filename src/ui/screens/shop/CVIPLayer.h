#pragma once
// The VIP screen: the hero's VIP badge and charging progress, a row of level
// buttons, and for the chosen level the capabilities it adds or improves, its
// gift bag with contents and price, and the gift's buy button.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class CommonGrid;
class CVIPLayer;

// One VIP level button ("vip_btn_unit"): child 1 shows the level's badge,
// child 2 is the chosen frame, made from "choose_frame" on first use. Its tag
// is its index in the grid.
class VipBtnUnitCtl : public cocos2d::CCNode, public UITagProtocol {
public:
    typedef void (CVIPLayer::*Handler)(cocos2d::CCObject* sender);

    static constexpr int kBadgeTag = 1;
    static constexpr int kChooseFrameTag = 2;
    static constexpr int kChooseFrameZOrder = 100;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;
    static const char* const kChooseFrameTemplate;  // "choose_frame"

    VipBtnUnitCtl();
    ~VipBtnUnitCtl() override;
    static VipBtnUnitCtl* create();

    // Child 1 gets badge index as its background and is shown.
    void SetUnit(unsigned int index);
    void setChoose(bool choose);
    bool isChosen() const { return chosen; }
    virtual bool getEnable();
    virtual void setEnable(bool enable);
    // The target is not retained: it owns the grid that holds the button.
    void setTarget(CVIPLayer* target, Handler handler);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    bool enabled;
    CVIPLayer* target;
    Handler handler;
    bool chosen;
};

// One capability line ("vip_desc"): 1 icon sprite, 2 text label, 3 the
// new-capability mark, 4 the increase label.
class VipInfoCtl : public CommonNode {
public:
    static constexpr int kIconTag = 1;
    static constexpr int kTextTag = 2;
    static constexpr int kNewMarkTag = 3;
    static constexpr int kIncreaseTag = 4;
    // The colour kind drawn green; every other kind is dark brown.
    static constexpr int kGreenColourKind = 2;

    VipInfoCtl();
    ~VipInfoCtl() override;
    static VipInfoCtl* create();

    void setData(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& iconPath,
                 int colourKind);
    // "%+d", hidden for 0.
    void setNumber(int number);
    void asynchIconShow(cocos2d::CCObject* texture);
};

class CVIPLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;      // "ui/config/ui_config_vip.xml"
    static const char* const kButtonTemplate;  // "vip_btn_unit"
    static const char* const kInfoTemplate;    // "vip_desc"
    static const char* const kButtonCtlType;   // the layout element type of the level button
    static const char* const kInfoCtlType;     // the layout element type of the capability line
    static constexpr int kLevelScrollTag = 30001;
    static constexpr int kLevelContainerTag = 30002;
    static constexpr int kLevelGridTag = 30003;
    static constexpr int kHeroBadgeTag = 20001;
    static constexpr int kRequirementTag = 20021;
    static constexpr int kInfoScrollTag = 20022;
    static constexpr int kInfoGridTag = 20024;
    static constexpr int kCurrentBadgeTag = 20030;
    static constexpr int kProgressTag = 20031;
    static constexpr int kNextBadgeTag = 20033;
    static constexpr int kProgressLabelTag = 20034;
    static constexpr int kSelectedBadgeTag = 20038;
    static constexpr int kGiftIconFirstTag = 20040;
    static constexpr int kGiftIconCount = 4;
    static constexpr int kStillToChargeTag = 20050;
    static constexpr int kGiftPriceTag = 20051;
    static constexpr int kBuyButtonTag = 20063;
    static constexpr int kCloseSenderTag = 13701;
    static constexpr float kProgressSeconds = 1.0f;
    // A table of exactly this many records lists one button fewer.
    static constexpr unsigned int kFullTableRecords = 13;
    // Description rows past this index are never read.
    static constexpr int kLastDescRow = 16;

    CVIPLayer();
    ~CVIPLayer() override;
    static CVIPLayer* create();

    // The layout element types of the two controls, registered once per
    // layout manager.
    static void registerLoaders();

    // Logs the first missing part of the level list; true in every case.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void btnCallback(cocos2d::CCObject* sender);
    void btnLevelInfoCallback(cocos2d::CCObject* sender);
    void btnRechargeCallback(cocos2d::CCObject* sender);
    void btnAwardCallback(cocos2d::CCObject* sender);
    void btnMarketCallback(cocos2d::CCObject* sender);
    void btnBuyGiftCallback(cocos2d::CCObject* sender);

    // Shows level (0 is taken as 1); a level beyond the table changes nothing.
    void setInfo(unsigned long level);
    void setVipBtnList();
    void reset();
    // False without sprite 20030 or without a hero.
    bool initVip();

    void OnBuyVIPGift(unsigned int level, unsigned int result);
    void onSingleValueChanged(SingleValueClassify kind, int value, int change);

    CommonGrid* getLevelGrid() const { return m_pLevelGrid; }
    unsigned long getSelectedLevel() const { return m_ulSelected; }

protected:
    void subscribeHero();
    void unsubscribeHero();
    // The running index of the capability list.
    void insertNumberLine(CommonGrid* grid, unsigned int& index, int row, int value, int increase, bool mark);
    void insertTextLine(CommonGrid* grid, unsigned int& index, int row, const kdx_singlebyte::XString& text);

    CommonGrid* m_pLevelGrid;
    unsigned long m_ulSelected;
    stl::weak_ptr<QMHeroUnit> m_pSubscribedHero;
    bool m_bStoreSubscribed;
};

}  // namespace Tessarine

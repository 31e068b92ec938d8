#pragma once
// The wardrobe: the costumes of the hero's profession (number 0 is its own
// look), a preview figure of the chosen one, its stat bonuses beside the
// hero's stats without the costume bonus, and the wear, take-off or charge
// button that fits it.

#include "base/VIUnknown.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "map/ActionShape.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonGrid;
class FashionAttribute;

// One costume of the list (the layout's plain node kind). Its nodes: 1 shown while not chosen, 2 while chosen,
// 3 the name, 4 "VIP%d" (CTTFLabel each; 4 keeps its layout text for a
// costume open to all).
class FashionUnitCtl : public CommonNode {
public:
    static constexpr int kPlainFrameTag = 1;
    static constexpr int kChosenFrameTag = 2;
    static constexpr int kNameTag = 3;
    static constexpr int kVipTag = 4;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    FashionUnitCtl();
    ~FashionUnitCtl() override;
    static FashionUnitCtl* create();

    bool initAfterCreate();

    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // target is not retained; a click on an enabled cell calls
    // (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);
    // The record is the table's; null leaves the labels alone.
    void SetUnit(const FashionAttribute* record);
    void setChoose(bool choose);

    bool isChosen() const { return chosen; }
    const FashionAttribute* getFashion() const { return fashion; }

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    bool chosen;
    const FashionAttribute* fashion;
};

class FashionLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_fashion_layer.xml"
    static const char* const kCellTemplate;  // "common_fashion_unit"
    static constexpr int kGridTag = 7000;
    static constexpr int kStageTag = 3000;
    static constexpr int kChargeButtonTag = 3001;
    static constexpr int kDressButtonTag = 3002;
    static constexpr int kUndressButtonTag = 3003;
    static constexpr int kHeroVipTag = 1000;
    // The hero's six stats without the costume bonus: 1001..1006; the chosen
    // costume's bonuses: 1101..1106 (physical attack, physical defence,
    // magic attack, magic defence, life, critical).
    static constexpr int kHeroStatFirstTag = 1001;
    static constexpr int kBonusFirstTag = 1101;
    static constexpr int kStatCount = 6;
    static constexpr int kFigureZOrder = 10;
    static constexpr float kFigureLift = 20.0f;
    static constexpr float kFigureRaise = 5.0f;
    static constexpr float kFigureScale = 1.5f;

    // Which of the three buttons shows (ShowBTType).
    enum ButtonKind { BT_None = 0, BT_Charge = 1, BT_Dress = 2, BT_Undress = 3 };

    FashionLayer();
    ~FashionLayer() override;
    static FashionLayer* create();

    // False only without a lead hero; a missing grid is logged and leaves
    // the list empty.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    void keyBackClicked() override;

    void btnChargeCallBack(cocos2d::CCObject* sender);
    void btnDressCallBack(cocos2d::CCObject* sender);
    void btnUndressCallBack(cocos2d::CCObject* sender);
    // Listener of every cell.
    void btnFashionChoosedCallBack(cocos2d::CCObject* cell);

    void InitDatas();
    void updateChooseFrame();
    void ShowActionShape();
    void UpdateDatas();
    void UpdateShowBTType();
    void ShowBTType(int kind);

    CommonGrid* getGrid() const { return m_pGrid; }
    FashionUnitCtl* getChosenCell() const { return m_pChosen; }
    ActionShape* getFigure() const { return m_pFigure.get(); }

protected:
    void removeFigure();

    CommonGrid* m_pGrid;
    FashionUnitCtl* m_pChosen;
    REF<ActionShape> m_pFigure;
};

}  // namespace Tessarine

#pragma once
// The points exchange of the luxury wheel: six prizes, each taken once, for
// the points the draws collect. A popup inside the luxury wheel, not on the
// UI stack.

#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class RedeemItemUnitCtl;

class CRedeemItemLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_activity_redeem_item_layer.xml"

    static constexpr int kPointsTag = 1001;
    static constexpr int kFirstRowTag = 2001;
    static constexpr int kRowCount = 6;

    CRedeemItemLayer();
    ~CRedeemItemLayer() override;
    static CRedeemItemLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;
    void btnCloseCallback(cocos2d::CCObject* sender) override;

    // The points and every row's button from the luxury subject.
    void InitData();
    // A row's exchange button: asks the luxury subject for the prize.
    void btnReceiveCallback(cocos2d::CCObject* sender);

    // Row i (1 to kRowCount), or null.
    RedeemItemUnitCtl* getRow(int index) const;

protected:
    RedeemItemUnitCtl* m_pRows[kRowCount];
};

}  // namespace Tessarine

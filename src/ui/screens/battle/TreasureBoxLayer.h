#pragma once
// The chests after a won battle: four free and four paid chests, each opened
// at once with a click (the hero's battle manager asks the server), each
// award popping up as it arrives; then leave, again (the next floor in the
// time prison) or close.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class BattleChestCtl;
class CBattleMainLayer;
class ItemAttribute;
class NetPacket_ResultAward;

class CTreasureBoxLayer : public CommonLayer {
public:
    static constexpr int kChestsPerKind = 4;
    static constexpr int kFirstFreeChestTag = 12001;
    static constexpr int kFirstPaidChestTag = 12005;
    static constexpr int kFreeHintTag = 106;
    static constexpr int kPaidHintTag = 107;
    static constexpr int kPartTag = 104;
    static constexpr int kPartTag2 = 105;
    static constexpr int kAgainTag = 11001;
    static constexpr int kLeaveTag = 11002;
    // Actions that enable a pressed button again.
    static constexpr int kLeaveWaitActionTag = 10002;
    static constexpr int kAgainWaitActionTag = 1002;
    static constexpr float kButtonWaitSeconds = 10.0f;
    // Guide steps of the chests: pick one, pick another, leave.
    static constexpr unsigned int kFirstGuideStep = 10;
    static constexpr unsigned int kSecondGuideStep = 11;
    static constexpr unsigned int kLastGuideStep = 12;

    CTreasureBoxLayer();
    ~CTreasureBoxLayer() override;
    static CTreasureBoxLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // The price of the four paid chests.
    void setCost(int gold, int copper);
    void StartAction();
    void onNormalChestCtlClicked(cocos2d::CCNode* sender);
    void onGoldChestCtlClicked(cocos2d::CCNode* sender);
    void onOpenChestCallback(unsigned int flags);
    void setSelAdwardEffectShow(int paid, int index, const ItemAttribute* item, int count);
    void setResultAward(const NetPacket_ResultAward& award);
    void callbackShowAward();
    void callbackAwardLayerClosed(cocos2d::CCNode* sender);

    void keyBackClicked() override;
    virtual void callbackAnimeEnd();

    void btnLeaveCallback(cocos2d::CCObject* sender);
    void btnCloseCallback(cocos2d::CCObject* sender);
    void btnAgainCallback(cocos2d::CCObject* sender);

    BattleChestCtl* getChest(bool paid, int index) const;
    int getSelectedIndex() const { return m_nSelIndex; }
    unsigned int getSelectedPrice() const { return m_nSelPrice; }
    unsigned int getAwardItem() const { return m_nAwardItem; }
    unsigned int getAwardCount() const { return m_nAwardCount; }

protected:
    cocos2d::CCNode* part(int tag) const;
    int indexOf(bool paid, cocos2d::CCNode* chest) const;
    void setHints();
    // The paid chests' price for the next paid chest, after an award.
    void updatePaidPrice();
    // A pressed button waits before it can be pressed again.
    void holdButton(cocos2d::CCObject* sender, int actionTag);
    void enableButton(cocos2d::CCNode* button);
    CBattleMainLayer* hud() const;

    BattleChestCtl* m_pChests[2][kChestsPerKind];
    int m_nSelIndex;
    unsigned int m_nSelPrice;
    unsigned int m_nAwardItem;
    unsigned int m_nAwardCount;
    cocos2d::CCNode* m_pFreeHint;
    cocos2d::CCNode* m_pPaidHint;

private:
    // Places given by the layout, which the entry moves from and back to.
    struct Home {
        cocos2d::CCNode* node;
        cocos2d::CCPoint at;
    };
    static constexpr int kMovingParts = 2 * kChestsPerKind + 2;
    Home m_Homes[kMovingParts];
};

}  // namespace Tessarine

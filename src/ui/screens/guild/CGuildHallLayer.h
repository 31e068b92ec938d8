#pragma once
// The guild hall: members pray for the guild with one of three offerings
// (gold or copper, a VIP-limited number of times a day), which adds spiritual
// energy to the guild and contribution to the member. It also shows the
// guild's level and experience with the level-up button, the tip of the
// level, today's stamina and gold with the button that takes them, and what
// the next level hands out. A child of the activity tab, which refreshes it.

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CMenuTTFLabel;
class CTTFLabel;
class IconValueCtl;
class QMHeroUnit;

class CGuildHallLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_hall.xml"
    static constexpr int kOfferingCount = 3;
    static constexpr int kInfoNodeTag = 1001;
    static constexpr int kLevelTag = 3;
    static constexpr int kExpTag = 5;
    static constexpr int kTipTag = 102;
    static constexpr int kTipHeadingTag = 103;
    static constexpr int kOfferingsNodeTag = 1002;
    // Offering k is the node k + kFirstOfferingTag under node 1002.
    static constexpr int kFirstOfferingTag = 2;
    static constexpr int kOfferingLabelTag = 2;
    static constexpr int kOfferingButtonTag = 3;
    static constexpr int kOfferingPriceTag = 5;
    // Under the last offering's node: the VIP prayer count.
    static constexpr int kPrayerCountTag = 6;
    static constexpr int kLevelUpTag = 101;
    static constexpr int kStaminaTag = 4114;
    static constexpr int kNextHeadTag = 4111;
    static constexpr int kStaminaTodayTag = 4113;
    static constexpr int kGoldTodayTag = 4123;
    static constexpr int kNextLevelTag = 4115;
    static constexpr int kNextStaminaTag = 104;
    static constexpr int kNextGoldTag = 105;
    static constexpr int kTakenTag = 4116;
    // Above this guild level there is no next level to show.
    static constexpr int kLastShownLevel = 9;

    CGuildHallLayer();
    ~CGuildHallLayer() override;
    static CGuildHallLayer* create();

    // Takes the lead hero, finds every part (a missing one fails the build),
    // disables both buttons and writes the three offerings.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    // "btnContribution0..2", "btnOkUp", "btnOkGet" after the base's buttons.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void UpdateUI();

    void btnContribution0(cocos2d::CCObject* sender);
    void btnContribution1(cocos2d::CCObject* sender);
    void btnContribution2(cocos2d::CCObject* sender);
    void btnOkUp(cocos2d::CCObject* sender);
    void btnOkGetTiLi(cocos2d::CCObject* sender);

    int getChosenOffering() const { return m_nChosen; }

protected:
    // The prayer of offering k, when the table has that row.
    void pray(int offering);
    void updatePrayerCount();

    int m_nChosen;
    stl::shared_ptr<QMHeroUnit> m_spHero;
    CTTFLabel* m_pLevelLabel;
    CTTFLabel* m_pExpLabel;
    CTTFLabel* m_pTipLabel;
    CTTFLabel* m_pOfferingLabels[kOfferingCount];
    IconValueCtl* m_pPrices[kOfferingCount];
    CMenuTTFLabel* m_pLevelUpButton;
    CMenuTTFLabel* m_pStaminaButton;
};

}  // namespace Tessarine

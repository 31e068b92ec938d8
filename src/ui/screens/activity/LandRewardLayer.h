#pragma once
// The daily sign-in screen: three face-down day cards, one of which the
// player turns for today's reward (experience, money or vitality), two
// series cards whose prizes open once enough days of the week were signed,
// and the week's count. It is a picture of the lead hero's sign-in subject,
// drawn when built and again when the server tells the sign-ins left.

#include <cstdint>

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class QMHeroUnit;
class QMLoginReward;

class CLandRewardLayer : public CommonFullScreenFuncLayer, public ActionCallbackProtocol {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_landreward.xml"
    // Day cards (index 0..2) and their parts.
    static constexpr int kFirstDayCardTag = 1127;
    static constexpr unsigned int kDayCardCount = 3;
    static constexpr int kDayIconTag = 2;
    static constexpr int kDayButtonTag = 3;
    static constexpr int kDayNameTag = 4;
    static constexpr int kDayAmountTag = 5;
    static constexpr int kDayPartTag = 10;
    static constexpr int kDayTakenTag = 11;
    // Series cards (1 and 2) and their parts.
    static constexpr int kFirstSeriesCardTag = 1138;
    static constexpr unsigned int kSeriesCardCount = 2;
    static constexpr int kSeriesIconTag = 2;
    static constexpr int kSeriesDaysTag = 4;
    static constexpr int kSeriesNameTag = 5;
    static constexpr int kSeriesButtonTag = 7;
    static constexpr int kSeriesTakenTag = 9;
    static constexpr int kWeekLabelTag = 1140;
    // The buttons that fade in once the screen shows.
    static constexpr int kFadeButtonTags[2] = {1150, 7001};
    static constexpr float kFadeDelay = 1.0f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr int kFadeActionTag = 11500;
    // The big-icon entry of the card face and the icons' class.
    static constexpr unsigned int kCardFaceIcon = 1;
    static constexpr unsigned int kIconClassify = 4;
    // Guide steps: the cards, and closing the screen.
    static constexpr unsigned int kCardGuideStep = 4;
    static constexpr unsigned int kCloseGuideStep = 42;
    static constexpr int kStoppedActionTag = 1;
    static constexpr int kMainMissionGuideStep = 5;

    CLandRewardLayer();
    ~CLandRewardLayer() override;
    static CLandRewardLayer* create();

    // Binds the card buttons and draws the screen once; always succeeds.
    bool initAfterCreate() override;
    // Shown: the fade-in buttons appear after a wait.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    cocos2d::SEL_CallFunc getActionCallBackFunc(const char* name) override;
    void keyBackClicked() override;

    // Closing also finishes the screen's guide step and hands over to the
    // main-mission guide.
    void btnCloseCallback(cocos2d::CCObject* sender) override;
    // A day card: takes today's reward of that card.
    void btnscard(cocos2d::CCObject* sender);
    // A series card's take button.
    void GetRewardBtn(cocos2d::CCObject* sender);
    // The end of the opening animation: the guide points at the cards while
    // today's card is still to be taken.
    void callbackShow();

    // Stores the sign-ins left and draws the screen again with the subject's
    // values, so a card taken turns over.
    void SynRewardNum(unsigned int count);

    void InitCard();

protected:
    QMLoginReward* subject() const;

    stl::shared_ptr<QMHeroUnit> m_pHero;
};

}  // namespace Tessarine

#pragma once
// The fixed-time stamina screen: a lamp that is dark while the open period's
// stamina is untaken and lit once it was taken; taking it plays the oil can
// pouring into the lamp.

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class QMFixTimeActivitySubject;
class QMHeroUnit;

class CFixTimeActivityLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_fixtimeactivity.xml"

    static constexpr int kAddLightTag = 1001;    // adds the oil; enabled while the lamp is dark
    static constexpr int kDarkTag = 1002;        // shown while the lamp is dark
    static constexpr int kOilCanTag = 1003;      // the can the animation tilts
    static constexpr int kAddStaminaTag = 1008;  // enabled while the period is untaken
    static constexpr int kPourTag = 2001;        // the pour, a sprite with a kept animation
    static constexpr int kFlameTag = 2002;       // shown while lit
    static constexpr int kLitTag = 2003;         // shown while lit
    // The can tilts this far and back, each way taking kTiltSeconds.
    static constexpr float kTiltDegrees = 30.0f;
    static constexpr float kTiltSeconds = 0.5f;

    CFixTimeActivityLayer();
    ~CFixTimeActivityLayer() override;
    static CFixTimeActivityLayer* create();

    // Fails without a lead hero.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Showing enables the stamina button only while the period is untaken.
    void setVisible(bool visible) override;

    // The lamp as the subject says.
    void InitLayer();
    void SetCandleLight(bool lit);
    // The taken set changed (already stored in the subject): the oil is
    // poured, and the stamina button follows the current period.
    void synGetRewardFlg(int value);

    void btnAddStamina(cocos2d::CCObject* sender);
    void btnAddLight(cocos2d::CCObject* sender);

    void playAnimation();
    void callbackAddOilAnim();
    void callbackAnimEnd();

protected:
    QMFixTimeActivitySubject* subject() const;
    void takeStamina();
    void enableButton(int tag, bool enabled);
    void showPart(int tag, bool shown);

    stl::shared_ptr<QMHeroUnit> m_pHero;
};

}  // namespace Tessarine

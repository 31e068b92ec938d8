#pragma once
// Containers of the famous-person screens: the person's card (progress bar,
// quality frame and its buttons), the formation slot and the visit card.
// Their buttons are bound by name to the widget; the screen listens to the
// widget's event and tells cards apart by the eventId it wrote into them.
//
// FamousItemIconCtl parts: 9 progress bar (CProgressTimer), 151 quality frame.

#include "base/Delegate.h"
#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class FamousItemIconCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kProgressTag = 9;
    static constexpr int kQualityTag = 151;
    static constexpr float kProgressSeconds = 0.5f;
    static constexpr float kProgressDelaySeconds = 1.0f;

    FamousItemIconCtl();
    ~FamousItemIconCtl() override;
    static FamousItemIconCtl* create();

    void onExit() override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Fills the bar from its current percentage to percent in 0.5 s, after
    // 1 s when delayed.
    void SetPorgress(float percent, bool delayed);
    void SetQualityStr(kdx_singlebyte::XString path);
    // Recolours the bar by giving it the picture at path.
    void SetProgressColor(kdx_singlebyte::XString path);

    void btnFamousHeadPhotoCallback(cocos2d::CCObject* sender);
    void btnFamousExchange(cocos2d::CCObject* sender);
    void btnFamousIcon0(cocos2d::CCObject* sender);
    void btnFamousIcon1(cocos2d::CCObject* sender);
    void btnFamousIcon2(cocos2d::CCObject* sender);
    void btnFamousAddSpeed(cocos2d::CCObject* sender);
    void btnMeet(cocos2d::CCObject* sender);
    void btnGetReward(cocos2d::CCObject* sender);

    // Raised with (eventId, action): 1 head or card click, 2 exchange,
    // 3-5 the three icons, 10 speed-up, 11 reward, 12 meet.
    KDX::MultDelegate<void(int, unsigned int)> clickEvent;
    int eventId;
};

// A formation slot: buttons inside it go to the formation screen, which
// reads formationId from the pressed button's parent.
class FamousFormationIconCtl : public CommonNode, public CallbackNodeProtocol {
public:
    FamousFormationIconCtl();
    ~FamousFormationIconCtl() override;
    static FamousFormationIconCtl* create();

    // Answers no name.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    int formationId;
};

// The visit card: never takes a touch itself, only its buttons do.
class VistFamousInfoCtl : public CommonNode, public CallbackNodeProtocol {
public:
    VistFamousInfoCtl();
    ~VistFamousInfoCtl() override;
    static VistFamousInfoCtl* create();

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void btnVisitAddSpeed(cocos2d::CCObject* sender);
    void btnVisit(cocos2d::CCObject* sender);

    // Raised with (eventId, 1) for speed-up and (eventId, 0) for visit.
    KDX::MultDelegate<void(int, int)> buttonEvent;
    int eventId;
};

}  // namespace Tessarine

/*
 * Shows a lamp that follows the hero's "FixTime" subject: dark while the reward flag is unset, lit
 * once it is set. Both buttons end in the same call on the subject, and that call lights nothing
 * by itself. The lamp changes when synGetRewardFlg is called: the oil can tilts, the pour starts
 * halfway through that sequence, and its last step lights the lamp. Layout parts are looked up by
 * tag at each use, and an absent part is passed over.
 */
#include "ui/screens/activity/FixTimeActivityLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace fixtimeactivity_detail {

const char kNoHeroLog[] = "CFixTimeActivityLayer::initAfterCreate failed: no lead hero";

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

}  // namespace fixtimeactivity_detail

const char* const CFixTimeActivityLayer::kLayoutPath = "ui/config/activity/ui_config_fixtimeactivity.xml";

CFixTimeActivityLayer::CFixTimeActivityLayer() {}

CFixTimeActivityLayer::~CFixTimeActivityLayer() {}

CFixTimeActivityLayer* CFixTimeActivityLayer::create() {
    CFixTimeActivityLayer* layer = new CFixTimeActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFixTimeActivityLayer::initAfterCreate() {
    m_pHero = fixtimeactivity_detail::LeadHero();
    if (!m_pHero) {
        cocos2d::CCLog(fixtimeactivity_detail::kNoHeroLog);
        return false;
    }
    return true;
}

cocos2d::SEL_MenuHandler CFixTimeActivityLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnAddStamina") == 0) return menu_selector(CFixTimeActivityLayer::btnAddStamina);
    if (std::strcmp(name, "btnAddLight") == 0) return menu_selector(CFixTimeActivityLayer::btnAddLight);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

// Looked up anew at each call; null without a hero or the subject. The raw pointer holds no
// reference, so use it within the calling method and do not store it.
QMFixTimeActivitySubject* CFixTimeActivityLayer::subject() const {
    return m_pHero ? m_pHero->QuerySubject<QMFixTimeActivitySubject>("FixTime").get() : nullptr;
}

void CFixTimeActivityLayer::enableButton(int tag, bool enabled) {
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, tag)))
        item->setEnabled(enabled);
}

void CFixTimeActivityLayer::showPart(int tag, bool shown) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, tag)) node->setVisible(shown);
}

// Only the stamina button is refreshed here; the lamp's parts keep the state InitLayer or the last
// animation gave them.
void CFixTimeActivityLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    if (QMFixTimeActivitySubject* fixTime = subject()) enableButton(kAddStaminaTag, !fixTime->GetRewardFlg());
}

void CFixTimeActivityLayer::InitLayer() {
    if (QMFixTimeActivitySubject* fixTime = subject()) SetCandleLight(fixTime->GetRewardFlg());
}

// The four parts change together, so the dark picture and the oil button are never left on beside
// the flame.
void CFixTimeActivityLayer::SetCandleLight(bool lit) {
    showPart(kFlameTag, lit);
    showPart(kLitTag, lit);
    enableButton(kAddLightTag, !lit);
    showPart(kDarkTag, !lit);
}

// The argument is ignored because the subject already holds the new state. The lamp is not lit
// here but by the animation's end.
void CFixTimeActivityLayer::synGetRewardFlg(int) {
    playAnimation();
    if (QMFixTimeActivitySubject* fixTime = subject()) enableButton(kAddStaminaTag, !fixTime->GetRewardFlg());
}

// Shared by both buttons. The oil button goes off when the subject's call returns true, and
// SetCandleLight(false) turns it on again.
void CFixTimeActivityLayer::takeStamina() {
    QMFixTimeActivitySubject* fixTime = subject();
    if (!fixTime) return;
    if (fixTime->GetStaminaValue()) enableButton(kAddLightTag, false);
}

void CFixTimeActivityLayer::btnAddStamina(cocos2d::CCObject*) { takeStamina(); }

void CFixTimeActivityLayer::btnAddLight(cocos2d::CCObject*) { takeStamina(); }

void CFixTimeActivityLayer::playAnimation() {
    showPart(kDarkTag, false);
    cocos2d::CCNode* can = NodeUtil::getDeepChildByTag(this, kOilCanTag);
    if (!can) {
        // Without the can nothing would ever light the lamp.
        callbackAnimEnd();
        return;
    }
    // Stopping also drops the callbacks still pending from an earlier sequence, so a restarted
    // pour lights the lamp once, at its own end.
    can->stopAllActions();
    // A pour cut short must not leave the can tilted for the next one.
    can->setRotation(0.0f);
    // The can turns by -30 degrees in 0.5 s, starts the pour, and turns back in another 0.5 s, so
    // the lamp is lit after about 1 s. The pour runs on its own node and does not lengthen this.
    can->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCRotateBy::create(kTiltSeconds, -kTiltDegrees),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFixTimeActivityLayer::callbackAddOilAnim)),
        cocos2d::CCRotateBy::create(kTiltSeconds, kTiltDegrees), cocos2d::CCHide::create(),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFixTimeActivityLayer::callbackAnimEnd)), nullptr));
}

void CFixTimeActivityLayer::callbackAddOilAnim() {
    CommonSprite* pour = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kPourTag));
    if (!pour || !pour->getManualAnimation()) return;
    cocos2d::CCFiniteTimeAction* once = pour->copyManualAnimationOnce();
    if (!once) return;
    pour->stopAllActions();
    pour->setVisible(false);
    pour->runAction(cocos2d::CCSequence::create(cocos2d::CCShow::create(), once, cocos2d::CCHide::create(), nullptr));
}

void CFixTimeActivityLayer::callbackAnimEnd() { SetCandleLight(true); }

}  // namespace Tessarine

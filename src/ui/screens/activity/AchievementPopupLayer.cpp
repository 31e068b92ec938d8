/*
 * Shows one achievement notice at a time and counts down until it closes. A static pointer holds
 * the popup together with one reference of its own, so the popup can leave its parent and still be
 * reused. create either builds it from the layout or detaches and refills the existing one, then
 * sets its touch bits. The two ways off the screen differ: closeTip keeps the instance for the
 * next create, while onCloseLayer and purgeData give up the shared reference.
 */
#include "ui/screens/activity/AchievementPopupLayer.h"

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace achievementpopuplayer_detail {

Tessarine::AchievementPopupLayer* s_pSharedAchievementPopup = nullptr;

const char* const kInitFailed = "AchievementPopupLayer::create faild: s_pSharedAchievementPopup->init failed by content[%s]";

}  // namespace achievementpopuplayer_detail

namespace Tessarine {

const char* const AchievementPopupLayer::kLayoutPath = "ui/config/ui_config_achievement_popup.xml";

AchievementPopupLayer::AchievementPopupLayer() : m_fRemainTime(0.0f) {}

// Clears the shared pointer if it still names this popup, so sharedPopup cannot hand out a
// destroyed one.
AchievementPopupLayer::~AchievementPopupLayer() {
    if (achievementpopuplayer_detail::s_pSharedAchievementPopup == this)
        achievementpopuplayer_detail::s_pSharedAchievementPopup = nullptr;
}

AchievementPopupLayer* AchievementPopupLayer::sharedPopup() {
    return achievementpopuplayer_detail::s_pSharedAchievementPopup;
}

AchievementPopupLayer* AchievementPopupLayer::create(const char* text, unsigned int seconds, bool modal) {
    using namespace achievementpopuplayer_detail;
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    AchievementPopupLayer* popup = s_pSharedAchievementPopup;
    if (popup) {
        // Detaching must come first: a node may not be added while it has a parent, and the
        // cleanup also stops the old countdown before init starts a new one.
        closeTip();
        if (!popup->init(text, seconds)) {
            purgeData();
            cocos2d::CCLog(kInitFailed, text ? text : "");
            return nullptr;
        }
        if (scene) scene->addChild(popup, popup->getUIZOrder(), popup->getUITag());
    } else {
        popup = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<AchievementPopupLayer>(kLayoutPath, scene);
        if (!popup) {
            cocos2d::CCLog("AchievementPopupLayer::create faild: cannot createLayerWithXmlByPath[%s]", kLayoutPath);
            return nullptr;
        }
        if (!popup->init(text, seconds)) {
            popup->removeFromParentAndCleanup(true);
            cocos2d::CCLog(kInitFailed, text ? text : "");
            return nullptr;
        }
        // This is the shared reference, separate from the parent's. It is taken only after init
        // succeeded, so the failure path above has nothing of its own to release.
        popup->retain();
        s_pSharedAchievementPopup = popup;
    }
    // The mask is the exact complement of the modal bits, so other touch bits survive. Both cases
    // must be written because a reused popup still carries the previous notice's setting.
    if (modal)
        popup->setTouchFlags(popup->getTouchFlags() | kModalTouchBits);
    else
        popup->setTouchFlags(popup->getTouchFlags() & kPassThroughMask);
    return popup;
}

// With seconds 0 no update is scheduled, so the notice stays until something closes it.
bool AchievementPopupLayer::init(const char* text, unsigned int seconds) {
    if (seconds != 0) {
        m_fRemainTime = static_cast<float>(seconds);
        scheduleUpdate();
    }
    return setConentData(text);
}

bool AchievementPopupLayer::setConentData(const char* text) {
    if (!text || !text[0]) return false;
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kTextTag));
    if (!label) return false;
    label->setString(text);
    return true;
}

// With 3 seconds and steps of 0.5 the sixth call reaches 0 and closes. Closing may destroy the
// popup, so nothing may touch a member after it.
void AchievementPopupLayer::update(float dt) {
    m_fRemainTime -= dt;
    if (m_fRemainTime <= 0.0f) onCloseLayer();
}

void AchievementPopupLayer::onCloseLayer() {
    unscheduleUpdate();
    if (cocos2d::CCDirector::hasSharedDirector()) {
        if (cocos2d::CCTouchDispatcher* touches = cocos2d::CCDirector::sharedDirector()->getTouchDispatcher())
            touches->removeDelegate(this);
    }
    // Kept alive across the removal: the shared reference may be the last one.
    retain();
    removeFromParentAndCleanup(true);
    // The pointer is cleared before its reference is released; the last release then balances the
    // retain above and may destroy the popup. The next create builds a new one.
    if (achievementpopuplayer_detail::s_pSharedAchievementPopup == this) {
        achievementpopuplayer_detail::s_pSharedAchievementPopup = nullptr;
        release();
    }
    release();
}

void AchievementPopupLayer::keyBackClicked() {
    onCloseLayer();
}

void AchievementPopupLayer::closeTip() {
    AchievementPopupLayer* popup = achievementpopuplayer_detail::s_pSharedAchievementPopup;
    if (!popup) return;
    cocos2d::CCNode* parent = popup->getParent();
    if (!parent) return;
    // The popup's own layout tag; a popup that lost it goes by itself.
    if (parent->getChildByTag(kLayoutTag) == popup)
        parent->removeChildByTag(kLayoutTag, true);
    else
        parent->removeChild(popup, true);
}

void AchievementPopupLayer::purgeData() {
    AchievementPopupLayer* popup = achievementpopuplayer_detail::s_pSharedAchievementPopup;
    if (!popup) return;
    closeTip();
    // Cleared before the release, so the pointer never names a popup that is already gone.
    achievementpopuplayer_detail::s_pSharedAchievementPopup = nullptr;
    popup->release();
}

}  // namespace Tessarine

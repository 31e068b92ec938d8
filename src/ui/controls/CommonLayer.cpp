/*
 * Shows and hides a layer, either at once or with a popup animation run on two tagged children: a
 * panel that scales and a mask that fades. setVisible chooses the way: the plain path sets the
 * node's flag directly, while popupAnimation runs actions that end in callbackVisibleTrue or
 * callbackVisibleFalse. An animated hide therefore leaves the node visible until the panel's
 * sequence has ended. The back and menu keys arrive as touch events and go on to the key handlers.
 */
#include "ui/controls/CommonLayer.h"

#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "ui/controls/AlphaAction.h"

namespace Tessarine {

namespace commonlayer_detail {

const float kPopupSeconds = 0.2f;
const float kPanelStartScale = 0.1f;
const float kPanelHiddenScale = 0.2f;
const float kMaskHideSeconds = 0.1f;
const cocos2d::GLubyte kMaskShownOpacity = 100;

}  // namespace commonlayer_detail

CommonLayer::CommonLayer() : releaseOnClose(true), popupEnabled(false), skipNextHideAnimation(true) {
    setTouchFlags(kDefaultTouchFlags);
}

CommonLayer::~CommonLayer() {}

CommonLayer* CommonLayer::create() {
    CommonLayer* layer = new CommonLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CommonLayer::initAfterCreate() {
    return true;
}

void CommonLayer::callbackVisibleFalse() {
    // The plain node call: no animation and no way back into setVisible.
    cocos2d::CCNode::setVisible(false);
}

void CommonLayer::callbackVisibleTrue() {
    cocos2d::CCNode::setScale(1.0f);
}

cocos2d::SEL_MenuHandler CommonLayer::getMenuSelectorFunc(const char*) {
    return nullptr;
}

void CommonLayer::setVisible(bool visible) {
    if (visible) {
        if (popupEnabled)
            popupAnimation(true);
        else
            cocos2d::CCNode::setVisible(true);
        return;
    }
    if (!popupEnabled) {
        callbackVisibleFalse();
    } else if (skipNextHideAnimation) {
        // Used up by the first hide, so later hides animate unless the flag is set again.
        skipNextHideAnimation = false;
        callbackVisibleFalse();
    } else {
        popupAnimation(false);
    }
}

void CommonLayer::popupAnimation(bool show) {
    using namespace commonlayer_detail;
    cocos2d::CCNode* panel = getChildByTag(kPopupPanelTag);
    cocos2d::CCNode* mask = getChildByTag(kPopupMaskTag);

    if (show) {
        // Visible before the actions start, or the panel's growth from 0.1 to full size would not
        // be drawn.
        cocos2d::CCNode::setVisible(true);
        if (!panel || !mask) {
            callbackVisibleTrue();
            return;
        }
        // Stops a hide still in progress, whose closing callback would otherwise hide the layer
        // again after this show.
        panel->stopAllActions();
        panel->setScale(kPanelStartScale);
        // Bound through the virtual, so a subclass's override ends the show.
        panel->runAction(cocos2d::CCSequence::create(
            cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(kPopupSeconds, 1.0f)),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CommonLayer::callbackVisibleTrue)), nullptr));
        mask->stopAllActions();
        // The mask waits 0.2 s while the panel grows, then fades from 0 to 100 in another 0.2 s.
        // The whole show takes 0.4 s, and callbackVisibleTrue fires halfway through it.
        mask->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kPopupSeconds),
                                                    AlphaAction::create(kPopupSeconds, 0, kMaskShownOpacity),
                                                    nullptr));
        return;
    }

    // Nothing to animate without both children, but the callback still runs, so an override sees
    // the end of the hide.
    if (!panel || !mask) {
        callbackVisibleFalse();
        return;
    }
    panel->stopAllActions();
    panel->runAction(cocos2d::CCSequence::create(
        cocos2d::CCEaseBackIn::create(cocos2d::CCScaleTo::create(kPopupSeconds, kPanelHiddenScale)),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CommonLayer::callbackVisibleFalse)), nullptr));
    // At 0.1 s the fade is half as long as the panel's shrinking, so the mask is gone before the
    // layer is hidden.
    mask->stopAllActions();
    mask->runAction(AlphaAction::create(kMaskHideSeconds, kMaskShownOpacity, 0));
}

void CommonLayer::onExit() {
    // No popup callback may fire on a layer that has left the scene.
    if (cocos2d::CCNode* panel = getChildByTag(kPopupPanelTag)) panel->stopAllActions();
    if (cocos2d::CCNode* mask = getChildByTag(kPopupMaskTag)) mask->stopAllActions();
    cocos2d::CCLayer::onExit();
}

void CommonLayer::keyBackClicked() {
    // The base lookup returns null, so the key does nothing until a subclass supplies a handler
    // for this name.
    if (cocos2d::SEL_MenuHandler close = getMenuSelectorFunc("btnClose")) (this->*close)(this);
}

unsigned int CommonLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // Worked out first: a key handler may close the layer, and no member is read after it.
    const unsigned int taken = event & getTouchFlags();
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyMenu))
        keyMenuClicked();
    else if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack))
        keyBackClicked();
    return taken;
}

}  // namespace Tessarine

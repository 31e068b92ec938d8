/*
 * Turns finished clicks and slides into an on/off state and moves a thumb to match it. Touch
 * events, setChecked and the hook run after the children are built all go through activateBtn,
 * which updates state, indicator and thumb together. The thumb is null until that hook has run, so
 * earlier changes of state do not move it.
 */
#include "ui/controls/CheckBoxButton.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCTouch.h"

namespace Tessarine {

namespace checkboxbutton_detail {

const float kStillSlide = 0.0001f;
const float kCheckedRotation = 0.0f;
const float kUncheckedRotation = 180.0f;

}  // namespace checkboxbutton_detail

CheckBoxButton::CheckBoxButton() : checked(false), thumb(nullptr) {
    m_uTouchFlags = kTouchFlags;
}

CheckBoxButton::~CheckBoxButton() {
    if (thumb) thumb->release();
}

CheckBoxButton* CheckBoxButton::create() {
    CheckBoxButton* button = new CheckBoxButton();
    button->autorelease();
    return button;
}

bool CheckBoxButton::getChecked() {
    return checked;
}

void CheckBoxButton::setChecked(bool value) {
    activateBtn(value, false, false);
}

bool CheckBoxButton::activateBtn(bool value, bool activate, bool animated) {
    using namespace checkboxbutton_detail;
    // Stored before the handler runs at the end, so a handler that asks for the state gets the new
    // one.
    checked = value;
    if (cocos2d::CCNode* indicator = getChildByTag(kIndicatorTag))
        indicator->setRotation(value ? kCheckedRotation : kUncheckedRotation);

    cocos2d::CCPoint target(0, 0);
    if (cocos2d::CCNode* marker = getChildByTag(value ? kOnPositionTag : kOffPositionTag))
        target = marker->getPosition();
    if (thumb) {
        // Needed without animation too: a move still running would pull the thumb away from the
        // position set below.
        thumb->stopActionByTag(kThumbMoveTag);
        if (animated) {
            cocos2d::CCAction* move = cocos2d::CCMoveTo::create(kThumbMoveDuration, target);
            move->setTag(kThumbMoveTag);
            thumb->runAction(move);
        } else {
            thumb->setPosition(target);
        }
    }
    if (activate) this->activate();
    return true;
}

bool CheckBoxButton::onAfterChildPrepared() {
    checked = false;
    cocos2d::CCNode* found = getChildByTag(kThumbTag);
    // Retained before the old one is released, so finding the same thumb again cannot free it in
    // between.
    if (found) found->retain();
    if (thumb) thumb->release();
    thumb = found;
    setChecked(false);
    return true;
}

void CheckBoxButton::playClickSound() {
    if (clickSound.empty()) return;
    if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(clickSound.c_str(), false);
}

unsigned int CheckBoxButton::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                  cocos2d::CCTouch* touch) {
    using checkboxbutton_detail::kStillSlide;
    const unsigned int answer = event & m_uTouchFlags;
    if (event != cocos2d::kCCTouchEventDragEnd && event != cocos2d::kCCTouchEventClick) return answer;
    // The handler may drop the last other reference to the box.
    retain();
    if (event == cocos2d::kCCTouchEventDragEnd) {
        const float dx = touch ? touch->getLocation().x - touch->getPreviousLocation().x : 0.0f;
        // A slide from x 100 to 130 gives dx 30 and checks the box, even if it was checked
        // already; the handler runs again then. A null touch counts as dx 0 and toggles.
        if (dx > -kStillSlide && dx < kStillSlide)
            activateBtn(!checked, true, true);
        else
            activateBtn(dx > 0, true, true);
    } else {
        activateBtn(!checked, true, true);
    }
    playClickSound();
    release();
    return answer;
}

}  // namespace Tessarine

/*
 * Turns a click into a checked button and a handler call. The flag and the mark's visibility
 * change together in setChecked, which both the touch path and activateBtn run before activate(),
 * so a handler already reads the new state.
 */
#include "ui/controls/CRadioBtn.h"

#include "app/AppDelegate.h"

namespace Tessarine {

CRadioBtn::CRadioBtn() : checked(false) {}

CRadioBtn::~CRadioBtn() {}

CRadioBtn* CRadioBtn::create() {
    CRadioBtn* button = new CRadioBtn();
    button->autorelease();
    return button;
}

bool CRadioBtn::getChecked() {
    return checked;
}

void CRadioBtn::setChecked(bool value) {
    // A mark added later keeps its own visibility until the next call.
    if (cocos2d::CCNode* mark = getChildByTag(kCheckMarkTag)) mark->setVisible(value);
    checked = value;
}

bool CRadioBtn::activateBtn(bool value, bool activate) {
    setChecked(value);
    if (activate) this->activate();
    return true;
}

unsigned int CRadioBtn::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                             cocos2d::CCTouch* touch) {
    const unsigned int answer = event & m_uTouchFlags;
    // An exact match: a click combined with other event bits is only answered.
    if (event != cocos2d::kCCTouchEventClick) return answer;
    // The handler may drop the last other reference to the button.
    retain();
    setChecked(true);
    activate();
    if (!clickSound.empty()) {
        if (AppDelegate* app = sharedAppDelegate()) app->PlaySound(clickSound.c_str(), false);
    }
    release();
    return answer;
}

}  // namespace Tessarine

#pragma once
// The layout's sliding check box: a click toggles it, a slide to the right
// checks it and one to the left unchecks it; the thumb child moves to the
// marker child of the new state.

#include <string>

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CheckBoxButton : public cocos2d::CCMenuItem, public UITagProtocol {
public:
    // Children with a fixed meaning.
    static constexpr int kOnPositionTag = 10;
    static constexpr int kOffPositionTag = 11;
    static constexpr int kThumbTag = 12;
    // Optional: turned to 0 degrees when checked, 180 when not.
    static constexpr int kIndicatorTag = 13;
    // Hit-test, click, slide and slide end, touch-down and leave.
    static constexpr unsigned int kTouchFlags = 0x20000E0Du;
    // Tag of the thumb's move, so a newer state wins over a move under way.
    static constexpr int kThumbMoveTag = 0x0C4EC0B0;
    static constexpr float kThumbMoveDuration = 0.4f;

    // Disabled and without a handler until the layout binds one.
    CheckBoxButton();
    ~CheckBoxButton() override;

    static CheckBoxButton* create();

    // Slide end: dx = location x - previous location x; |dx| < 0.0001 toggles,
    // dx > 0 checks, dx < 0 unchecks. Click toggles. Either way the handler
    // runs (through activate()) and clickSound plays. Answers the event masked
    // by the touch flags.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    virtual bool getChecked();
    // Without the handler and without animation.
    virtual void setChecked(bool value);

    // Stores the state, turns the indicator, moves the thumb to the marker of
    // the state ((0, 0) without one; over 0.4 s when animated) and, when
    // activate is set, runs activate(). True.
    bool activateBtn(bool checked, bool activate, bool animated);
    // After the children are built: takes the thumb (child 12) and starts
    // unchecked. True.
    bool onAfterChildPrepared();

    bool checked;
    // Played through the application on every change by touch; empty: none.
    std::string clickSound;
    // Child 12, held while the box holds it.
    cocos2d::CCNode* thumb;

protected:
    void playClickSound();
};

}  // namespace Tessarine

#pragma once
// The layout's radio button: a click checks it (it stays checked when clicked
// again) and runs its handler. It checks only itself: the owning screen keeps
// the group, usually buttons with consecutive layout tags, and its handler
// calls activateBtn(tag == chosen, false) on each of them.

#include <string>

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CRadioBtn : public cocos2d::CCMenuItem, public UITagProtocol {
public:
    // The check mark child, shown while checked.
    static constexpr int kCheckMarkTag = 99;

    // Unchecked, disabled and without a handler until the layout binds one.
    CRadioBtn();
    ~CRadioBtn() override;

    static CRadioBtn* create();

    // Click: checked, activate(), then clickSound. Answers the event masked by
    // the touch flags.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    virtual bool getChecked();
    virtual void setChecked(bool value);

    // setChecked(value), then activate() when asked. True.
    bool activateBtn(bool value, bool activate);

    bool checked;
    // Played through the application on a click; empty: none.
    std::string clickSound;
};

}  // namespace Tessarine

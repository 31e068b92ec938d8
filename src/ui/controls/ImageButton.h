#pragma once
// The layout's image button, which squashes briefly when pressed, and the
// command button, which fires as soon as the finger goes down.

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class ImageButton : public cocos2d::CCMenuItemImage, public UITagProtocol {
public:
    // Tag of the press squash and of the scale-back after release.
    static constexpr unsigned int kPressActionTag = 0xC0C05002u;

    // Not initialised: the layout runs initWithNormalImage (disabled until then).
    ImageButton();
    ~ImageButton() override;

    // Autoreleased; null when the normal image can't be loaded.
    static ImageButton* create(const char* normalImage, const char* selectedImage, const char* disabledImage);

    // While enabled: the selected image, then (with pressEffect) a squash to
    // 1.1 x 0.7 of the saved scale and back, 0.1 s each. A press during the
    // squash keeps the scale saved by the first press.
    void selected() override;
    // While enabled: the normal image, then (with pressEffect) back to the
    // saved scale over 0.1 s. A button at rest takes its current scale as the
    // one to return to, so a release without a press changes nothing.
    void unselected() override;
    // A squash that something else stopped half way ends at the saved scale
    // before the button is drawn.
    void visit() override;

    // The scale a press returns to (the scale at construction until then).
    float savedScaleX;
    float savedScaleY;
    // The press squash; on by default, the layout's click_action switches it.
    bool pressEffect;

private:
    // Stops a running squash (the saved scale stays), or saves the scale at rest.
    void stopPressOrSaveScale();
    // The squash or the way back ran to its end.
    void pressSettled();

    // From a press or release until its scale action ends or is found stopped.
    bool pressUnderway;
};

// Runs its handler on touch-down; the click that follows does nothing.
class CommandButton : public ImageButton {
public:
    CommandButton();
    ~CommandButton() override;

    // Autoreleased; null when the normal image can't be loaded.
    static CommandButton* create(const char* normalImage, const char* selectedImage,
                                 const char* disabledImage);

    // While enabled: touch-down selects and activates, leave unselects.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
};

}  // namespace Tessarine

#pragma once
// The stand-alone level-up gift dialog: the level gifts of the activity
// list's gift page in a dialog of their own, which logs each take.

#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/screens/activity/ActivityLevelGift.h"

namespace Tessarine {

// A row of the dialog: also writes operation log 19 with its index.
class LevelUpgradeGiftUnit : public LevelGiftRow {
public:
    static constexpr unsigned int kTakeLog = 19;
    static LevelUpgradeGiftUnit* create();

protected:
    bool takeGift() override;
};

class CLevelUpGiftLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_level_up_gift.xml"
    static constexpr int kScrollTag = 2000;
    static constexpr int kContainerTag = 2001;
    static constexpr int kGridTag = 2002;
    // The main-screen button effect of the game activities.
    static constexpr int kActivityButtonEffect = 34;

    CLevelUpGiftLayer();
    ~CLevelUpGiftLayer() override;
    static CLevelUpGiftLayer* create();

    // Always succeeds; a dialog without its grid stays empty.
    bool initAfterCreate() override;
    // Showing closes the guide overlay; hiding turns the activity button's
    // effect off when no game activity runs and refreshes the ranking button.
    void setVisible(bool visible) override;
    void keyBackClicked() override;

    void updateShow(bool animate);
    void onSingleValueChanged(SingleValueClassify kind, int value, int previous);

    CommonGrid* getGrid() const { return list.getGrid(); }

protected:
    LevelGiftList list;
    bool shown;  // shown since the last hide
};

}  // namespace Tessarine

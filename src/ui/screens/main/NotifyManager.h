#pragma once
// The red dots of the main screen's function buttons: five functions can say
// that something waits for the player there; a summary dot on the total
// button shows while any of them does. Owned by the main game layer.

#include <map>

#include "cocos2d/CCObject.h"

namespace Tessarine {

class CMainGameLayer;
class NotifyRedPoint;

class NotifyManager : public cocos2d::CCObject {
public:
    static constexpr unsigned int kMaxDots = 5;
    // The function ids that can carry a dot, in the order they are decided.
    static const unsigned int kNotifyFuncs[kMaxDots];  // 2, 8, 12, 17, 20

    // Autoreleased; the owner retains it and outlives it.
    static NotifyManager* create(CMainGameLayer* owner);

    // Attaches the missing dots to the owner's buttons, then refreshes.
    void AutoAddAllMainBtnNotify();
    // Asks each function's state whether its dot is due; then the summary.
    void RefreshAllVisible();
    // Shows or hides one dot (when there is one), then the summary.
    void SetNotifyVisible(unsigned int id, bool visible);

    const std::map<unsigned int, NotifyRedPoint*>& getDots() const { return dots; }

protected:
    explicit NotifyManager(CMainGameLayer* owner);
    ~NotifyManager() override;
    // Shows the summary dot exactly when some function dot is visible.
    void refreshSummary();

    CMainGameLayer* owner;
    // Each dot is its button's child; the map also retains it.
    std::map<unsigned int, NotifyRedPoint*> dots;
};

}  // namespace Tessarine

#pragma once
// The daily timed activity list (class 1): stamina slots, the world boss,
// the thief hunt, the monthly card, the login rewards and the newbie shop
// and treasure bowl, each row coloured by whether it runs now.

#include "ui/screens/activity/GameActivityListLayer.h"

namespace Tessarine {

class CGameEveryDayActivityLayer : public GameActivityListLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_game_activity.xml"
    // The activity class this list shows.
    static constexpr uint32_t kActivityClass = 1;
    // The main screen button whose effect hiding turns off.
    static constexpr int kMainButton = 28;

    CGameEveryDayActivityLayer();
    ~CGameEveryDayActivityLayer() override;
    static CGameEveryDayActivityLayer* create();

    void setVisible(bool visible) override;
    void InitLayer() override;
    bool UpdateUI(int id) override;
    void OnActivity(int id) override;
};

}  // namespace Tessarine

#pragma once
// The player's notices on the game's own panels: toasts on TipInfoLayer,
// questions on MessageLayer and MessageWithValueLayer.

#include "app/PlayerNotices.h"

namespace Tessarine {

class ScreenNotices : public PlayerNotices {
public:
    void Toast(const char* text, unsigned int seconds, bool modal) override;
    void CloseToast() override;
    void PurgeToast() override;
    bool Ask(const PlayerQuestion& question, const PlayerAnswer& answer) override;
    bool ShowDamagedFile(const char* file) override;
    cocos2d::CCScene* CreateDamagedFileScene(const char* file) override;
};

// Installs one process-wide ScreenNotices; installing again changes nothing.
void InstallScreenNotices();

}  // namespace Tessarine

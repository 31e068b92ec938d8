#pragma once
// The short notice of a newly reached achievement over the running scene.
// One shared instance: a new notice replaces the one on show at once, and
// each closes by itself when its seconds run out (or on the back key).

#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class AchievementPopupLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_achievement_popup.xml"
    static constexpr int kLayoutTag = 9101;
    static constexpr int kTextTag = 9110;
    // Touch-word bits a modal popup takes; a plain one clears them.
    static constexpr unsigned int kModalTouchBits = 0x20000E0Du;
    static constexpr unsigned int kPassThroughMask = 0xDFFFF1F2u;

    AchievementPopupLayer();
    ~AchievementPopupLayer() override;

    // Shows text for seconds on the shared popup; null when the text is null
    // or empty or the popup cannot be made.
    static AchievementPopupLayer* create(const char* text, unsigned int seconds, bool modal);
    // Takes the shared popup off its parent; it stays for the next notice.
    static void closeTip();
    // Takes it off and destroys it.
    static void purgeData();
    static AchievementPopupLayer* sharedPopup();

    using CommonLayer::init;
    bool init(const char* text, unsigned int seconds);
    bool setConentData(const char* text);
    void update(float dt) override;
    void onCloseLayer();
    void keyBackClicked() override;

    float getRemainingTime() const { return m_fRemainTime; }

protected:
    float m_fRemainTime;
};

}  // namespace Tessarine

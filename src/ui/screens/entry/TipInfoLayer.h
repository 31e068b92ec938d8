#pragma once
// The toast of the whole game: short notices over the running scene that
// vanish by themselves. One shared panel shows up to four lines, the newest
// on the first line and earlier ones moved down while they are still shown;
// the panel closes when the time of the latest notice runs out. A notice that
// follows the last accepted one within 200 ms is dropped.

#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class TipInfoLayer : public CommonLayer {
public:
    static constexpr int kLayoutTag = 9100;
    static constexpr int kFirstLineTag = 9110;
    static constexpr int kLineCount = 4;
    static constexpr long long kRepeatWindowMs = 200;
    // Touch-word bits a modal panel takes (taps and slides) and that a
    // non-modal one clears, so touches pass through it.
    static constexpr unsigned int kModalTouchBits = 0x20000E0Du;
    static const char* const kLayoutPath;  // "ui/config/ui_config_tipinfo.xml"

    // Shows text on the shared panel (attached to the running scene) and
    // returns it; null when the text is null or empty or the panel cannot be
    // made. seconds 0 keeps the running time of an earlier notice.
    static TipInfoLayer* create(const char* text, unsigned int seconds, bool modal);
    // Clears and detaches the shared panel; it stays for the next notice.
    static void closeTip();
    // Clears, detaches and destroys the shared panel.
    static void purgeData();
    // The shared panel, or null.
    static TipInfoLayer* sharedTipInfo();

    TipInfoLayer();
    ~TipInfoLayer() override;

    using CommonLayer::init;
    // Takes one notice (unless it comes within the 200 ms window); false when
    // the text cannot be shown.
    bool init(const char* text, unsigned int seconds);
    bool setConentData(const char* text);
    // Every found line emptied and hidden.
    void CloseShow();
    // Removes the panel; the shared one is released and forgotten.
    void onCloseLayer();

    void update(float dt) override;
    void keyBackClicked() override;
    void onExit() override;

    // Line index (0 the newest) once found, else null.
    CTTFLabel* getLine(int index) const;
    int visibleLineCount() const;
    float getRemainingTime() const { return m_fRemainTime; }

protected:
    float m_fRemainTime;
    CTTFLabel* m_pLines[kLineCount];
};

}  // namespace Tessarine

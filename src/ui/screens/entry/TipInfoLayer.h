#pragma once
// The toast of the whole game: short notices over the running scene that
// vanish by themselves. One shared panel shows up to four lines, the newest
// on the first line and earlier ones moved down while they are still shown;
// the panel closes when the time of the latest notice runs out. A notice that
// follows the last accepted one within 200 ms is dropped.
//
// This form draws the lines on a plain dark panel; the layout file takes over
// the look later, the behaviour stays.

#include "cocos2d/CCLayer.h"

namespace cocos2d {
class CCLabelTTF;
class CCLayerColor;
}  // namespace cocos2d

namespace Tessarine {

class TipInfoLayer : public cocos2d::CCLayer {
public:
    static constexpr int kLayoutTag = 9100;
    static constexpr int kFirstLineTag = 9110;
    static constexpr int kLineCount = 4;
    static constexpr int kZOrder = 10000;
    static constexpr long long kRepeatWindowMs = 200;
    // Touch-word bits a modal panel takes (taps and slides) and that a
    // non-modal one clears, so touches pass through it.
    static constexpr unsigned int kModalTouchBits = 0x20000E0Du;
    static const char* const kLayoutPath;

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

    using cocos2d::CCLayer::init;
    // Takes one notice (unless it comes within the 200 ms window); false when
    // the text cannot be shown.
    bool init(const char* text, unsigned int seconds);
    bool setConentData(const char* text);
    // Every line emptied and hidden.
    void CloseShow();
    // Removes the panel; the shared one is released and forgotten.
    void onCloseLayer();

    void update(float dt) override;
    void keyBackClicked() override;
    void onExit() override;

    // Line index (0 the newest) once found, else null.
    cocos2d::CCLabelTTF* getLine(int index) const;
    int visibleLineCount() const;
    float getRemainingTime() const { return m_fRemainTime; }

protected:
    TipInfoLayer();
    ~TipInfoLayer() override;
    // The plain look: a dark panel behind four line labels.
    bool buildPanel();
    // Sizes the panel to the lines shown.
    void layoutPanel();

    float m_fRemainTime;
    cocos2d::CCLabelTTF* m_pLines[kLineCount];
    cocos2d::CCLayerColor* m_pPanel;
};

}  // namespace Tessarine

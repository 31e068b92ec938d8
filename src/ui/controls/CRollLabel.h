#pragma once
// A marquee: every setString runs the text once from the right edge of the
// parent to past its left edge at a steady speed, then hides the label and
// its parent until the next text.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CRollLabel : public cocos2d::CCLabelTTF, public UITagProtocol {
public:
    CRollLabel();
    ~CRollLabel() override;

    // Autoreleased; null when the label can't be initialised.
    static CRollLabel* create(const char* text, const char* fontName, float fontSize,
                              const cocos2d::ccColor3B& color, float speed);

    using cocos2d::CCLabelTTF::init;
    // speed in points per second.
    bool init(const char* text, const char* fontName, float fontSize, const cocos2d::ccColor3B& color,
              float speed);
    // The layout position; used for the vertical line and when there is no parent.
    void setOrigin(const cocos2d::CCPoint& origin);

    // Starts a new run with this text.
    void setString(const char* text) override;
    void update(float dt) override;
    // This frame's velocity; (0, 0), and the run over, once the end is reached.
    cocos2d::CCPoint seek();

    bool rolling;
    cocos2d::CCPoint endPoint;
    float speed;
    cocos2d::CCPoint origin;
};

}  // namespace Tessarine

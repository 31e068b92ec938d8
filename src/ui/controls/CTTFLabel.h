#pragma once
// The layout's text label: a TTF label that can grow to the height of its
// text (plus a fixed slack), passes its opacity to its children and remembers
// the colour the layout gave it.

#include "cocos2d/CCLabelTTF.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CTTFLabel : public cocos2d::CCLabelTTF, public UITagProtocol {
public:
    CTTFLabel();
    ~CTTFLabel() override;

    static CTTFLabel* create(const char* text, const char* fontName, float fontSize);

    void setOpacity(GLubyte opacity) override;
    void setString(const char* text) override;

    // Height follows the measured text plus extraHeight.
    bool autoHeight;
    float extraHeight;
    // The colour the layout gave; widgets restore it after colouring a state.
    cocos2d::ccColor3B layoutColor;
};

}  // namespace Tessarine

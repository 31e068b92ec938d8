#pragma once
// The animated value icon: after a change the amount keeps the old value
// while a "+n" or "-n" label counts the change up in steps.
//
// Parts by layout tag, besides the value icon's: 10 a further picture
// (its background image follows the opacity), 11 the plus label and 12 the
// minus label (CBMPLabel each).

#include "cocos2d/ccTypes.h"
#include "ui/controls/IconValueCtl.h"

namespace Tessarine {

class CBMPLabel;

class IconValueCtl_Anime : public IconValueCtl {
public:
    static constexpr int kExtraPictureTag = 10;
    static constexpr int kPlusLabelTag = 11;
    static constexpr int kMinusLabelTag = 12;
    static constexpr int kAnimeActionTag = 22;

    IconValueCtl_Anime();
    ~IconValueCtl_Anime() override;
    static IconValueCtl_Anime* create();

    bool onAfterChildPrepared() override;

    // Shows value - delta and counts the change up to delta.
    void addValue(int value, int delta);
    void setAddValueLabel(int shown);
    void callbackAnimeStart();
    void updateValue(float dt);

    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;

    GLubyte opacity;
    int targetValue;
    int startValue;
    int step;
    int delta;
    int shownDelta;
    float stepInterval;
    CBMPLabel* plusLabel;
    CBMPLabel* minusLabel;
};

}  // namespace Tessarine

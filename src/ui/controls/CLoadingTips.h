#pragma once
// A loading hint: a text label with an icon to its left at half the font's
// height.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
class CCSprite;
}

namespace Tessarine {

class CLoadingTips : public cocos2d::CCLabelTTF, public UITagProtocol {
public:
    CLoadingTips();
    ~CLoadingTips() override;

    // Autoreleased; null when the label or the icon can't be made.
    static CLoadingTips* create(const char* fontName, float fontSize, const char* iconFile, float offsetRatio);

    using cocos2d::CCLabelTTF::init;
    // False when the icon image can't be loaded.
    bool init(const char* fontName, float fontSize, const char* iconFile, float offsetRatio);

    // The text, then the icon back beside it.
    void setString(const char* text) override;
    // Where the icon sits, in the label's own space.
    cocos2d::CCPoint getOffsetPosition();

    cocos2d::CCSprite* icon;  // a child of the label
    float iconOffsetRatio;
};

}  // namespace Tessarine

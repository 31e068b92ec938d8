#pragma once
// The layout's bitmap-font label: the engine label with a layout tag.

#include "cocos2d/CCLabelBMFont.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CBMPLabel : public cocos2d::CCLabelBMFont, public UITagProtocol {
public:
    CBMPLabel();
    ~CBMPLabel() override;

    // Autoreleased; null when the font or its page can't be loaded.
    static CBMPLabel* create(const char* text, const char* fntFile);

    // The label draws its children from its font page only: any other child
    // (a layout background, a child element) is logged and left out instead
    // of stopping the engine.
    using cocos2d::CCLabelBMFont::addChild;
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
};

}  // namespace Tessarine

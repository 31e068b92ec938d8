#pragma once
// The layout's text button: a label menu item whose background image (the
// layout's background child) turns grey while the button is disabled and
// follows the button's opacity.

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CMenuTTFLabel : public cocos2d::CCMenuItemLabel, public UITagProtocol {
public:
    // Tag of the layout's background child.
    static constexpr int kBgImageTag = -3;

    // Not initialised: the layout runs initWithLabel (disabled until then).
    CMenuTTFLabel();
    ~CMenuTTFLabel() override;

    // Autoreleased, enabled, without a handler.
    static CMenuTTFLabel* create(cocos2d::CCNode* label);

    using cocos2d::CCMenuItemLabel::addChild;
    // A background added to a disabled button is greyed at once.
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
    void setEnabled(bool enabled) override;
    // The label's and the background's.
    void setOpacity(GLubyte opacity) override;

    // Background colour (120, 120, 120) when grey, white otherwise; nothing
    // without a background that takes a colour.
    virtual void setGray(bool gray);
};

}  // namespace Tessarine

#pragma once
// The container of a layout's menu element; also the application's ten
// layout anchor nodes, which the layout library makes for it.

#include "cocos2d/CCMenu.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CMenuFrame : public cocos2d::CCMenu, public UITagProtocol {
public:
    CMenuFrame() = default;

    static CMenuFrame* create() {
        CMenuFrame* menu = new CMenuFrame();
        if (menu->init()) {
            menu->autorelease();
            return menu;
        }
        cocos2d::CCReleaseFailedInit(menu);
        return nullptr;
    }
};

}  // namespace Tessarine

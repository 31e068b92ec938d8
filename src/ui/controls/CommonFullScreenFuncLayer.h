#pragma once
// The base of the full-screen feature dialogs: "btnClose" pops the dialog off
// the UI stack, "btnQuestion" asks for the guide, and opening plays the
// configured sound.

#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CommonFullScreenFuncLayer : public CommonLayer {
public:
    static CommonFullScreenFuncLayer* create();

    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    virtual void btnCloseCallback(cocos2d::CCObject* sender);
    virtual void btnQuestionCallback(cocos2d::CCObject* sender);
};

}  // namespace Tessarine

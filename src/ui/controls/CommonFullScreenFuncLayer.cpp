/*
 * Gives full-screen dialogs their opening sound and their close and help buttons. The button names
 * are mapped to handlers by getMenuSelectorFunc, and the handlers pass the request on to the
 * application or its scene hooks. Without an application object, sound and buttons do nothing.
 */
#include "ui/controls/CommonFullScreenFuncLayer.h"

#include <cstring>

#include "app/AppDelegate.h"

namespace Tessarine {

CommonFullScreenFuncLayer* CommonFullScreenFuncLayer::create() {
    CommonFullScreenFuncLayer* layer = new CommonFullScreenFuncLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void CommonFullScreenFuncLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Hiding is silent, while each call with true plays the sound, even if the dialog was already
    // visible.
    if (!visible) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // The local string keeps the characters alive while PlaySound uses the pointer.
    const kdx_singlebyte::XString sound = app->getConfig().FindAttribValueEx("Sound/OpenUI");
    app->PlaySound(sound.c_str(), false);
}

cocos2d::SEL_MenuHandler CommonFullScreenFuncLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    // Bound through the virtuals, so a dialog's own override is what runs.
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(CommonFullScreenFuncLayer::btnCloseCallback);
    if (std::strcmp(name, "btnQuestion") == 0) return menu_selector(CommonFullScreenFuncLayer::btnQuestionCallback);
    return nullptr;
}

void CommonFullScreenFuncLayer::btnCloseCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void CommonFullScreenFuncLayer::btnQuestionCallback(cocos2d::CCObject*) {
    // The help request goes to the main game layer's guide.
    AppDelegate* app = sharedAppDelegate();
    // A missing application and a missing game layer both end up as null here, so one test covers
    // the two.
    if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
        AppDelegate::getSceneHooks()->openNewbieGuidLayer(layer, this, false, 0);
}

}  // namespace Tessarine

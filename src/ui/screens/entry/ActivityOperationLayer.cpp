#include "ui/screens/entry/ActivityOperationLayer.h"

#include <cstring>

#include "ui/screens/entry/LoadingLayer.h"

namespace Tessarine {

CActivityOperationLayer::CActivityOperationLayer() {}

bool CActivityOperationLayer::initAfterCreate() {
    return true;
}

void CActivityOperationLayer::keyBackClicked() {
    setVisible(false);
}

cocos2d::SEL_MenuHandler CActivityOperationLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0) return menu_selector(CActivityOperationLayer::btnCloseCallBack);
    return nullptr;
}

void CActivityOperationLayer::btnCloseCallBack(cocos2d::CCObject*) {
    keyBackClicked();
    // The shared loading layer is made ready behind the login screen and
    // kept out of sight.
    if (LoadingLayer* loading = LoadingLayer::create(nullptr, 0, nullptr)) loading->setVisible(false);
}

}  // namespace Tessarine

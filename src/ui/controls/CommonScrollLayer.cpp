/*
 * Works the scroll offset out again after the engine has taken a new content size, so that the
 * offset rests on the new height and not on the old one.
 */
#include "ui/controls/CommonScrollLayer.h"

namespace Tessarine {

CommonScrollLayer::CommonScrollLayer() {}

CommonScrollLayer::~CommonScrollLayer() {}

CommonScrollLayer* CommonScrollLayer::create() {
    CommonScrollLayer* layer = new CommonScrollLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

CommonScrollLayer* CommonScrollLayer::create(const cocos2d::CCSize& viewSize) {
    CommonScrollLayer* layer = new CommonScrollLayer();
    if (layer->initWithViewSize(viewSize, nullptr)) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void CommonScrollLayer::setContentSize(const cocos2d::CCSize& size) {
    cocos2d::extension::CCScrollView::setContentSize(size);
    if (getContainer()) updateDefaultOffset();
}

void CommonScrollLayer::updateDefaultOffset() {
    const float contentHeight = getContentSize().height;
    // A view 200 high over content 500 high gets y = -300; content 120 high gets y = 80, which
    // lifts it to the top.
    setContentOffset(cocos2d::CCPoint(0.0f, getViewSize().height - contentHeight), false);
}

}  // namespace Tessarine

/*
 * Hangs a marker node on a host near its top-right corner. create() gives a dot without a host;
 * initialization() then stores host and shape, places the dot and adds it, and may be called again
 * to change either.
 */
#include "ui/controls/NotifyRedPoint.h"

#include <climits>

namespace Tessarine {

namespace notifyredpoint_detail {

const float kInsetRight = 35.0f;
const float kInsetTop = 28.0f;
const float kCornerRight = 5.0f;
const float kCornerTop = 5.0f;

}  // namespace notifyredpoint_detail

NotifyRedPoint::NotifyRedPoint() : host(nullptr), shape(CtrlShape_Inset) {}

NotifyRedPoint::~NotifyRedPoint() {}

NotifyRedPoint* NotifyRedPoint::create() {
    NotifyRedPoint* point = new NotifyRedPoint();
    if (point->init()) {
        point->autorelease();
        return point;
    }
    cocos2d::CCReleaseFailedInit(point);
    return nullptr;
}

bool NotifyRedPoint::initialization(cocos2d::CCNode* newHost, CtrlShape newShape) {
    if (!newHost || newHost == this) return false;
    if (newShape != CtrlShape_Inset && newShape != CtrlShape_Corner) return false;
    host = newHost;
    shape = newShape;
    _setPosition();
    const int hostZ = host->getZOrder();
    // INT_MAX + 1 would overflow, so a host at that order shares it with the dot.
    const int z = hostZ == INT_MAX ? hostZ : hostZ + 1;
    if (getParent() == host) {
        // Already on this host: only the order and tag are brought up to date.
        host->reorderChild(this, z);
        setTag(kRedPointTag);
    } else {
        // A dot moves from an old host rather than being added twice.
        retain();
        // The old parent may hold the last reference; the retain above bridges the gap until
        // addChild takes its own.
        if (getParent()) removeFromParentAndCleanup(false);
        host->addChild(this, z, kRedPointTag);
        release();
    }
    setVisible(true);
    return true;
}

void NotifyRedPoint::_setPosition() {
    using namespace notifyredpoint_detail;
    if (!host) return;
    // On a 100 x 80 host the corner shape gives (95, 75), the inset one (65, 52). Call again after
    // the host is resized.
    const cocos2d::CCSize& size = host->getContentSize();
    if (shape == CtrlShape_Corner)
        setPosition(cocos2d::CCPoint(size.width - kCornerRight, size.height - kCornerTop));
    else
        setPosition(cocos2d::CCPoint(size.width - kInsetRight, size.height - kInsetTop));
}

}  // namespace Tessarine

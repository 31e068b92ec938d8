#pragma once
// Touches given as the window reports them: points with y down, through the
// director's native touch dispatcher, the path the shell feeds mouse presses.

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"

namespace test_support {

// The window point at the centre of node (which must have a parent).
inline cocos2d::CCPoint WindowPointOf(cocos2d::CCNode* node) {
    const cocos2d::CCRect box = node->boundingBox();
    const cocos2d::CCPoint world =
        node->getParent()->convertToWorldSpace(cocos2d::CCPoint(box.getMidX(), box.getMidY()));
    return cocos2d::CCDirector::sharedDirector()->convertToUI(world);
}

// One finger pressed and released at a window point.
inline void PressAndRelease(const cocos2d::CCPoint& at) {
    cocos2d::rnNativeTouchDispatcher* dispatcher = cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher();
    ASSERT_NE(nullptr, dispatcher);
    int ids[] = {0};
    float xs[] = {at.x};
    float ys[] = {at.y};
    dispatcher->handleTouchesBegin(1, ids, xs, ys);
    dispatcher->handleTouchesEnd(1, ids, xs, ys);
}

}  // namespace test_support

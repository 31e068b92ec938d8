#pragma once
// The game's own touch dispatcher interface: the GL view hands it raw touches
// and keys instead of running the engine's delegate-based touch handling.
// The operations do nothing here; the game's dispatcher overrides them.

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCNode;

class rnNativeTouchDispatcher : public CCObject {
public:
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {}
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]) {}
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {}
    // With num 0 and null arrays: drop every touch in progress.
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {}
    virtual void handleKeypad(int key) {}
    virtual void hookEvents(CCNode* node, unsigned int mask) {}
    virtual void unhookEvents(CCNode* node) {}
    virtual void setSlidingDistance(float distance) {}
};

}  // namespace cocos2d

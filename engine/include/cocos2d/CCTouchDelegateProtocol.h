#pragma once
// What the engine's touch dispatcher calls: targeted delegates get one touch at
// a time and claim it in ccTouchBegan; standard delegates get sets of touches.

namespace cocos2d {

class CCTouch;
class CCEvent;
class CCSet;

class CCTouchDelegate {
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate() {}

    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) { return false; }
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) {}
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) {}
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) {}

    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) {}
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) {}
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) {}
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) {}
};

class CCTargetedTouchDelegate : public CCTouchDelegate {};
class CCStandardTouchDelegate : public CCTouchDelegate {};

}  // namespace cocos2d

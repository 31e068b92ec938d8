#pragma once
// What the keypad dispatcher calls: the back and menu keys.

namespace cocos2d {

class CCKeypadDelegate {
public:
    virtual ~CCKeypadDelegate() {}
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace cocos2d

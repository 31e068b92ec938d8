/*
 * Pairs public attach and detach calls with protected hooks, which CCIMEDispatcher can reach as a
 * friend; the default hooks refuse both requests and ignore text, so a subclass overrides what it
 * needs.
 */
#pragma once
// An input-method client: may attach to the keyboard, receives inserted text
// and deletions while attached.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration;
};

class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class CCIMEDispatcher;
    CCIMEDelegate();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, int len) {}
    virtual void deleteBackward() {}
    // The default is null, not an empty string, so callers must allow for it.
    virtual const char* getContentText() { return 0; }

    // info is a mutable reference, so a delegate's changes reach the caller's struct.
    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) {}
};

}  // namespace cocos2d

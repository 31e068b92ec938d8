#pragma once
// Keyboard text input: the dispatcher keeps the IME delegates and the one
// attached to the keyboard; the GL view feeds it typed text and deletions.

#include <string>
#include <vector>

#include "cocos2d/CCIMEDelegate.h"

namespace cocos2d {

class CCIMEDispatcher {
public:
    static CCIMEDispatcher* sharedDispatcher();

    // Called by the GL view: UTF-8 text (a "\n" for the return key), and the
    // backspace key.
    void dispatchInsertText(const char* pText, int nLen);
    void dispatchDeleteBackward();
    // The attached delegate's text, or "" with none.
    const char* getContentText();

    // Keyboard show/hide notifications to every delegate.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

protected:
    friend class CCIMEDelegate;
    void addDelegate(CCIMEDelegate* pDelegate);
    bool attachDelegateWithIME(CCIMEDelegate* pDelegate);
    bool detachDelegateWithIME(CCIMEDelegate* pDelegate);
    void removeDelegate(CCIMEDelegate* pDelegate);

private:
    CCIMEDispatcher();
    void tellDelegates(void (CCIMEDelegate::*notify)(CCIMEKeyboardNotificationInfo&),
                       CCIMEKeyboardNotificationInfo& info);
    std::vector<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pAttached;
};

}  // namespace cocos2d

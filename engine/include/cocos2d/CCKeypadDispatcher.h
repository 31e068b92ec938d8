#pragma once
// The engine's keypad dispatcher: hands the back and menu keys to every
// registered delegate, used while no native touch dispatcher takes keys.

#include <vector>

#include "cocos2d/CCKeypadDelegate.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

typedef enum {
    kTypeBackClicked = 1,
    kTypeMenuClicked,
} ccKeypadMSGType;

class CCKeypadDispatcher : public CCObject {
public:
    CCKeypadDispatcher();
    ~CCKeypadDispatcher() override;

    // Additions and removals made while dispatching take effect afterwards.
    void addDelegate(CCKeypadDelegate* pDelegate);
    void removeDelegate(CCKeypadDelegate* pDelegate);
    void forceAddDelegate(CCKeypadDelegate* pDelegate);
    void forceRemoveDelegate(CCKeypadDelegate* pDelegate);
    // true when the message was handed out.
    bool dispatchKeypadMSG(ccKeypadMSGType nMsgType);

private:
    struct Entry {
        CCKeypadDelegate* delegate;
        CCObject* object;  // the delegate's CCObject side, retained; may be null
    };
    // An addition or removal asked for during a dispatch, applied in order afterwards.
    struct Pending {
        bool add;
        CCKeypadDelegate* delegate;
        CCObject* object;  // retained for an add, so it can't go while waiting
    };

    std::vector<Entry> m_delegates;
    std::vector<Pending> m_pending;
    // Nested dispatches apply changes only when the outermost one ends.
    int m_nDispatchDepth;
};

}  // namespace cocos2d

#pragma once
// The engine's own touch dispatcher: targeted delegates (by priority, lower
// first; a claiming delegate may swallow the touch) before standard delegates.
// Used while no native touch dispatcher is installed on the GL view.

#include <vector>

#include "cocos2d/CCObject.h"
#include "cocos2d/CCTouchDelegateProtocol.h"

namespace cocos2d {

class CCSet;
class CCEvent;

enum {
    CCTOUCHBEGAN,
    CCTOUCHMOVED,
    CCTOUCHENDED,
    CCTOUCHCANCELLED,
    ccTouchMax,
};

// Priority of menus: before ordinary layers.
enum {
    kCCMenuHandlerPriority = -128,
};

class CCTouchDispatcher : public CCObject {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;
    bool init();

    bool isDispatchEvents() const;
    void setDispatchEvents(bool bDispatchEvents);

    // The delegate's CCObject side (when it has one) is retained while registered.
    void addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority);
    void addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches);
    void removeDelegate(CCTouchDelegate* pDelegate);
    void removeAllDelegates();
    void setPriority(int nPriority, CCTouchDelegate* pDelegate);

    // index is CCTOUCHBEGAN .. CCTOUCHCANCELLED.
    void touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex);
    void touchesBegan(CCSet* touches, CCEvent* pEvent);
    void touchesMoved(CCSet* touches, CCEvent* pEvent);
    void touchesEnded(CCSet* touches, CCEvent* pEvent);
    void touchesCancelled(CCSet* touches, CCEvent* pEvent);

private:
    struct Handler {
        CCTouchDelegate* delegate;
        CCObject* object;  // the delegate's CCObject side, retained; may be null
        int priority;
        bool swallows;
        std::vector<CCTouch*> claimed;  // targeted only; retained
    };
    enum PendingKind {
        kPendingAddStandard,
        kPendingAddTargeted,
        kPendingRemove,
        kPendingRemoveAll,
        kPendingPriority,
    };
    // A change asked for during a dispatch, applied in order when it ends.
    struct Pending {
        PendingKind kind;
        CCTouchDelegate* delegate;
        CCObject* object;  // retained for an add
        int priority;
        bool swallows;
    };

    void forceAdd(CCTouchDelegate* pDelegate, CCObject* pObject, int nPriority, bool bSwallows, bool bTargeted);
    void forceRemove(CCTouchDelegate* pDelegate);
    void forceRemoveAll();
    void forceSetPriority(int nPriority, CCTouchDelegate* pDelegate);
    void applyPending();

    std::vector<Handler> m_targeted;
    std::vector<Handler> m_standard;
    std::vector<Pending> m_pending;
    bool m_bDispatchEvents;
    // Nested dispatches (a delegate feeding touches again) apply changes only
    // when the outermost one ends.
    int m_nDispatchDepth;
};

}  // namespace cocos2d

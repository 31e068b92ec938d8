#include "cocos2d/CCKeypadDispatcher.h"

#include <algorithm>

namespace cocos2d {

namespace cckeypaddispatcher_detail {
CCObject* keypadObjectOf(CCKeypadDelegate* pDelegate) {
    return dynamic_cast<CCObject*>(pDelegate);
}
}  // namespace cckeypaddispatcher_detail

CCKeypadDispatcher::CCKeypadDispatcher() : m_nDispatchDepth(0) {}

CCKeypadDispatcher::~CCKeypadDispatcher() {
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (Pending& p : pending)
        if (p.object) p.object->release();
    std::vector<Entry> entries;
    entries.swap(m_delegates);
    for (Entry& e : entries)
        if (e.object) e.object->release();
}

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* pDelegate) {
    if (!pDelegate) return;
    if (m_nDispatchDepth > 0) {
        CCObject* object = cckeypaddispatcher_detail::keypadObjectOf(pDelegate);
        if (object) object->retain();
        m_pending.push_back(Pending{true, pDelegate, object});
        return;
    }
    forceAddDelegate(pDelegate);
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* pDelegate) {
    if (!pDelegate) return;
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{false, pDelegate, nullptr});
        return;
    }
    forceRemoveDelegate(pDelegate);
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* pDelegate) {
    if (!pDelegate) return;
    // Registered once: a second add would hand every key to it twice.
    for (const Entry& e : m_delegates)
        if (e.delegate == pDelegate) return;
    CCObject* object = cckeypaddispatcher_detail::keypadObjectOf(pDelegate);
    if (object) object->retain();
    m_delegates.push_back(Entry{pDelegate, object});
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* pDelegate) {
    if (!pDelegate) return;
    auto it = std::find_if(m_delegates.begin(), m_delegates.end(),
                           [pDelegate](const Entry& e) { return e.delegate == pDelegate; });
    if (it == m_delegates.end()) return;
    // Out of the list before the release: the delegate's destructor may call back.
    CCObject* object = it->object;
    m_delegates.erase(it);
    if (object) object->release();
}

bool CCKeypadDispatcher::dispatchKeypadMSG(ccKeypadMSGType nMsgType) {
    if (nMsgType != kTypeBackClicked && nMsgType != kTypeMenuClicked) return false;

    retain();
    ++m_nDispatchDepth;
    // The forced operations may change the list under us: walk a held copy
    // and skip delegates that left it meanwhile.
    std::vector<Entry> snapshot = m_delegates;
    for (Entry& e : snapshot)
        if (e.object) e.object->retain();
    for (const Entry& e : snapshot) {
        bool registered = std::any_of(m_delegates.begin(), m_delegates.end(),
                                      [&e](const Entry& o) { return o.delegate == e.delegate; });
        if (!registered) continue;
        if (nMsgType == kTypeBackClicked)
            e.delegate->keyBackClicked();
        else
            e.delegate->keyMenuClicked();
    }
    for (Entry& e : snapshot)
        if (e.object) e.object->release();
    --m_nDispatchDepth;

    if (m_nDispatchDepth == 0) {
        while (!m_pending.empty()) {
            std::vector<Pending> pending;
            pending.swap(m_pending);
            for (const Pending& p : pending) {
                if (p.add) {
                    forceAddDelegate(p.delegate);
                    if (p.object) p.object->release();
                } else {
                    forceRemoveDelegate(p.delegate);
                }
            }
        }
    }
    release();
    return true;
}

}  // namespace cocos2d

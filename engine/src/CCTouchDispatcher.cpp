/*
 * Delivers touch events to delegates kept in two lists sorted by priority. Targeted delegates come
 * first, get one touch at a time and may claim it when it begins; a claim brings them that touch's
 * later events. Standard delegates then get the set of touches that were not swallowed. While a
 * dispatch runs, m_nDispatchDepth is above zero and changes to the lists wait in m_pending until
 * the outermost dispatch ends.
 */
#include "cocos2d/CCTouchDispatcher.h"

#include <algorithm>

#include "cocos2d/CCSet.h"
#include "cocos2d/CCTouch.h"

namespace cocos2d {

namespace cctouchdispatcher_detail {

// Null when the delegate is not a CCObject. Such a delegate is stored without a reference, so its
// owner must remove it before destroying it.
CCObject* objectOf(CCTouchDelegate* pDelegate) {
    return dynamic_cast<CCObject*>(pDelegate);
}

bool holdsTouch(const std::vector<CCTouch*>& claimed, CCTouch* touch) {
    return std::find(claimed.begin(), claimed.end(), touch) != claimed.end();
}

// Releases what a handler holds: its claimed touches and its delegate.
template <typename H>
void releaseHandler(H& h) {
    std::vector<CCTouch*> claimed;
    // Taken out of the handler first, so the loop walks a list that code run by a release can't
    // reach.
    claimed.swap(h.claimed);
    for (CCTouch* t : claimed) t->release();
    if (h.object) h.object->release();
    h.object = nullptr;
}

// Matches by delegate address, so one delegate has at most one handler per list.
template <typename H>
typename std::vector<H>::iterator findHandler(std::vector<H>& list, CCTouchDelegate* pDelegate) {
    return std::find_if(list.begin(), list.end(), [pDelegate](const H& h) { return h.delegate == pDelegate; });
}

// Lower priority first; equal priorities keep their arrival order.
template <typename H>
void sortByPriority(std::vector<H>& list) {
    std::stable_sort(list.begin(), list.end(), [](const H& a, const H& b) { return a.priority < b.priority; });
}

}  // namespace cctouchdispatcher_detail

CCTouchDispatcher::CCTouchDispatcher() : m_bDispatchEvents(true), m_nDispatchDepth(0) {}

CCTouchDispatcher::~CCTouchDispatcher() {
    // Waiting additions each hold a reference to their delegate that no handler has taken over
    // yet; it is given back here.
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (Pending& p : pending)
        if (p.object) p.object->release();
    forceRemoveAll();
}

bool CCTouchDispatcher::init() {
    m_bDispatchEvents = true;
    return true;
}

bool CCTouchDispatcher::isDispatchEvents() const {
    return m_bDispatchEvents;
}

// Read when a dispatch starts, so switching it off from a delegate doesn't cut short the one that
// is running.
void CCTouchDispatcher::setDispatchEvents(bool bDispatchEvents) {
    m_bDispatchEvents = bDispatchEvents;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority) {
    if (!pDelegate) return;
    CCObject* object = cctouchdispatcher_detail::objectOf(pDelegate);
    // Taken at once, even if the addition has to wait, so the delegate can't vanish before the
    // list gets it. forceAdd takes this reference over.
    if (object) object->retain();
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{kPendingAddStandard, pDelegate, object, nPriority, false});
        return;
    }
    forceAdd(pDelegate, object, nPriority, false, false);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches) {
    if (!pDelegate) return;
    CCObject* object = cctouchdispatcher_detail::objectOf(pDelegate);
    if (object) object->retain();
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{kPendingAddTargeted, pDelegate, object, nPriority, bSwallowsTouches});
        return;
    }
    forceAdd(pDelegate, object, nPriority, bSwallowsTouches, true);
}

// During a dispatch the removal waits, so the delegate can still be called until the outermost
// dispatch has ended.
void CCTouchDispatcher::removeDelegate(CCTouchDelegate* pDelegate) {
    if (!pDelegate) return;
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{kPendingRemove, pDelegate, nullptr, 0, false});
        return;
    }
    forceRemove(pDelegate);
}

void CCTouchDispatcher::removeAllDelegates() {
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{kPendingRemoveAll, nullptr, nullptr, 0, false});
        return;
    }
    forceRemoveAll();
}

void CCTouchDispatcher::setPriority(int nPriority, CCTouchDelegate* pDelegate) {
    if (!pDelegate) return;
    // Re-sorting now would reorder the lists under the running dispatch.
    if (m_nDispatchDepth > 0) {
        m_pending.push_back(Pending{kPendingPriority, pDelegate, nullptr, nPriority, false});
        return;
    }
    forceSetPriority(nPriority, pDelegate);
}

// Takes over the caller's reference to pObject.
void CCTouchDispatcher::forceAdd(CCTouchDelegate* pDelegate, CCObject* pObject, int nPriority, bool bSwallows,
                                 bool bTargeted) {
    using namespace cctouchdispatcher_detail;
    std::vector<Handler>& list = bTargeted ? m_targeted : m_standard;
    // A delegate is in a list once; a second add changes nothing.
    if (findHandler(list, pDelegate) != list.end()) {
        if (pObject) pObject->release();
        return;
    }
    Handler h{pDelegate, pObject, nPriority, bSwallows, {}};
    // Finds the first handler with a higher number, so a newcomer goes behind its equals. Adding
    // priority 0 to -1, 0, 0, 5 puts it just before the 5. This relies on the list being sorted
    // already.
    auto pos = std::find_if(list.begin(), list.end(), [nPriority](const Handler& o) { return o.priority > nPriority; });
    list.insert(pos, std::move(h));
}

void CCTouchDispatcher::forceRemove(CCTouchDelegate* pDelegate) {
    using namespace cctouchdispatcher_detail;
    // Out of the lists before the release: the delegate's destructor may call back.
    for (std::vector<Handler>* list : {&m_targeted, &m_standard}) {
        auto it = findHandler(*list, pDelegate);
        if (it == list->end()) continue;
        // Moved out with its claimed touches, which releaseHandler then gives back: no ended or
        // cancelled event is sent for them.
        Handler h = std::move(*it);
        list->erase(it);
        releaseHandler(h);
    }
}

void CCTouchDispatcher::forceRemoveAll() {
    std::vector<Handler> targeted, standard;
    // Both lists are emptied before the first release, so code run by a delegate's destructor
    // finds no handlers here.
    targeted.swap(m_targeted);
    standard.swap(m_standard);
    for (Handler& h : targeted) cctouchdispatcher_detail::releaseHandler(h);
    for (Handler& h : standard) cctouchdispatcher_detail::releaseHandler(h);
}

void CCTouchDispatcher::forceSetPriority(int nPriority, CCTouchDelegate* pDelegate) {
    using namespace cctouchdispatcher_detail;
    for (std::vector<Handler>* list : {&m_targeted, &m_standard}) {
        auto it = findHandler(*list, pDelegate);
        // With an unchanged priority the handler keeps its place among its equals.
        if (it == list->end() || it->priority == nPriority) continue;
        it->priority = nPriority;
        // The sort is stable, so the handler keeps its side of its new equals: with A at 0 and B
        // and C at 1, raising A to 1 leaves A first, whereas removing and adding it would put it
        // last.
        sortByPriority(*list);
    }
}

void CCTouchDispatcher::applyPending() {
    // Changes made by the changes themselves (a released delegate's destructor) queue behind.
    while (!m_pending.empty()) {
        std::vector<Pending> pending;
        // Swapped out so that a push_back to m_pending can't disturb the loop. Entries run in the
        // order they were requested: adding a delegate and then removing it leaves it out.
        pending.swap(m_pending);
        for (Pending& p : pending) {
            switch (p.kind) {
                case kPendingAddStandard:
                    forceAdd(p.delegate, p.object, p.priority, false, false);
                    break;
                case kPendingAddTargeted:
                    forceAdd(p.delegate, p.object, p.priority, p.swallows, true);
                    break;
                case kPendingRemove:
                    forceRemove(p.delegate);
                    break;
                case kPendingRemoveAll:
                    forceRemoveAll();
                    break;
                case kPendingPriority:
                    forceSetPriority(p.priority, p.delegate);
                    break;
            }
        }
    }
}

void CCTouchDispatcher::touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex) {
    using namespace cctouchdispatcher_detail;
    // The enabled flag is tested before anything is retained or counted, so returning here needs
    // no undoing.
    if (!pTouches || uIndex >= ccTouchMax || !m_bDispatchEvents) return;

    // Held for the dispatch: a delegate may release the dispatcher.
    retain();
    ++m_nDispatchDepth;

    // Both answers hold for the whole dispatch, since list changes wait. The set is copied only if
    // standard delegates will read it after targeted ones may have swallowed from it.
    const bool hasTargeted = !m_targeted.empty();
    const bool hasStandard = !m_standard.empty();
    // Swallowed touches leave a copy; the caller's set stays as given.
    CCSet* remaining = (hasTargeted && hasStandard) ? pTouches->mutableCopy() : pTouches;

    if (hasTargeted) {
        // The caller's set may change under the delegates: walk a held copy.
        std::vector<CCTouch*> touchList;
        for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
            CCTouch* touch = dynamic_cast<CCTouch*>(*it);
            if (!touch) continue;
            // Keeps the touch alive for the loop below, even if a delegate empties the caller's
            // set.
            touch->retain();
            touchList.push_back(touch);
        }
        for (CCTouch* touch : touchList) {
            // The lists don't change while dispatching (changes wait), so indexes hold.
            for (size_t i = 0; i < m_targeted.size(); ++i) {
                CCTouchDelegate* delegate = m_targeted[i].delegate;
                bool claimed = false;
                if (uIndex == CCTOUCHBEGAN) {
                    claimed = delegate->ccTouchBegan(touch, pEvent);
                    // A repeated began for a touch already claimed must not store it twice, or one
                    // ended event would leave a stale entry and reference behind.
                    if (claimed && !holdsTouch(m_targeted[i].claimed, touch)) {
                        touch->retain();
                        m_targeted[i].claimed.push_back(touch);
                    }
                } else if (holdsTouch(m_targeted[i].claimed, touch)) {
                    // Later events reach just the handlers that claimed the touch when it began;
                    // for others claimed stays false.
                    claimed = true;
                    if (uIndex == CCTOUCHMOVED) {
                        delegate->ccTouchMoved(touch, pEvent);
                    } else {
                        if (uIndex == CCTOUCHENDED)
                            delegate->ccTouchEnded(touch, pEvent);
                        else
                            delegate->ccTouchCancelled(touch, pEvent);
                        // Searched again after the call, because the delegate may have started a
                        // nested dispatch that already dropped this touch.
                        std::vector<CCTouch*>& held = m_targeted[i].claimed;
                        auto it = std::find(held.begin(), held.end(), touch);
                        if (it != held.end()) {
                            held.erase(it);
                            touch->release();
                        }
                    }
                }
                // Applies to the later events of a claimed touch as well as to its began. Targeted
                // handlers further down don't see the touch, and neither do the standard ones.
                if (claimed && m_targeted[i].swallows) {
                    if (remaining != pTouches) remaining->removeObject(touch);
                    break;
                }
            }
        }
        for (CCTouch* touch : touchList) touch->release();
    }

    // If A and B begin and a swallowing delegate claims A, standard delegates get B alone; had A
    // been the only touch, they would not be called.
    if (hasStandard && remaining->count() > 0) {
        for (size_t i = 0; i < m_standard.size(); ++i) {
            CCTouchDelegate* delegate = m_standard[i].delegate;
            switch (uIndex) {
                case CCTOUCHBEGAN:
                    delegate->ccTouchesBegan(remaining, pEvent);
                    break;
                case CCTOUCHMOVED:
                    delegate->ccTouchesMoved(remaining, pEvent);
                    break;
                case CCTOUCHENDED:
                    delegate->ccTouchesEnded(remaining, pEvent);
                    break;
                // Takes the remaining index below ccTouchMax, as the targeted branch does with its
                // final else.
                default:
                    delegate->ccTouchesCancelled(remaining, pEvent);
                    break;
            }
        }
    }

    if (remaining != pTouches) remaining->release();

    --m_nDispatchDepth;
    // A nested dispatch leaves the waiting changes alone, because the outer one is still walking
    // the lists by index.
    if (m_nDispatchDepth == 0) applyPending();
    // Balances the retain above and may destroy the dispatcher, so it has to stay last.
    release();
}

// The parameter hides the method of the same name, hence the explicit this->.
void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* pEvent) {
    if (m_bDispatchEvents) this->touches(touches, pEvent, CCTOUCHBEGAN);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* pEvent) {
    if (m_bDispatchEvents) this->touches(touches, pEvent, CCTOUCHMOVED);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* pEvent) {
    if (m_bDispatchEvents) this->touches(touches, pEvent, CCTOUCHENDED);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* pEvent) {
    if (m_bDispatchEvents) this->touches(touches, pEvent, CCTOUCHCANCELLED);
}

}  // namespace cocos2d

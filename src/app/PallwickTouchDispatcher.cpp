/*
 * Turns raw finger and key input into touch events for nodes. The input handlers map a finger id
 * to one of two slots, step that slot's code through press, drag, click, long press and long drag,
 * and hand each step to invokeTouchEvent, which asks the hooks first and then the scene or a given
 * root. The node that took a press or drag stays retained in m_pCurrentNode, which both fingers
 * share. update, scheduled by a touch-down, adds what depends on time: long presses, and clicks
 * held back for a possible double click.
 */
#include "app/PallwickTouchDispatcher.h"

#include <cmath>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

// Shared by all dispatchers. create only ever raises it, so 16 remains the floor on small frames.
float c_fSlidingDistance = 16.0f;

namespace pallwick_dispatcher_detail {

// Slots 0 and 1 are fingers, slot 2 is the keypad. handleTouchesBegin finds the other finger as 1
// - s, which works for exactly two finger slots.
const int kFingerSlots = 2;
const int kKeySlot = 2;
// The click mask of the hit search: enter containers, find nodes that want click.
const unsigned int kClickSearchMask = kCCNodeTouchPassOn | kCCTouchEventClick;
const double kLongPressMs = 1000.0;
const double kDoubleClickMs = 300.0;
const unsigned int kLongPressWanted = kCCTouchEventLongPressRelease | kCCTouchEventLongPress;

double elapsedMs(const cc_timeval& since) {
    cc_timeval now;
    CCTime::gettimeofdayCocos2d(&now, nullptr);
    cc_timeval start = since;
    return CCTime::timersubCocos2d(&start, &now);
}

// Keeps an object alive for the rest of a scope: handlers may drop the last
// other reference (a node removing itself, a screen replacing the dispatcher).
class HoldRef {
public:
    explicit HoldRef(CCObject* obj) : m_obj(obj) {
        if (m_obj) m_obj->retain();
    }
    ~HoldRef() {
        if (m_obj) m_obj->release();
    }
    // A copy would release the object a second time.
    HoldRef(const HoldRef&) = delete;
    HoldRef& operator=(const HoldRef&) = delete;

private:
    CCObject* m_obj;
};

// The frame of the view the touches come from: the director's, else the shared one.
CCEGLView* currentView() {
    if (CCDirector::hasSharedDirector()) {
        if (CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView()) return view;
    }
    return CCEGLView::hasSharedOpenGLView() ? CCEGLView::sharedOpenGLView() : nullptr;
}

}  // namespace pallwick_dispatcher_detail

PallwickTouchDispatcher* PallwickTouchDispatcher::create() {
    PallwickTouchDispatcher* dispatcher = new PallwickTouchDispatcher();
    if (!dispatcher->init()) {
        cocos2d::CCReleaseFailedInit(dispatcher);
        return nullptr;
    }
    dispatcher->autorelease();
    // The threshold follows the screen at 2.5% of the frame's diagonal: an 800 by 600 frame has a
    // diagonal of 1000 and gives 25. Without a view the earlier value stands.
    if (CCEGLView* view = pallwick_dispatcher_detail::currentView()) {
        const CCSize& frame = view->getFrameSize();
        float distance = std::sqrt(frame.width * frame.width + frame.height * frame.height) * 0.025f;
        if (distance > c_fSlidingDistance) c_fSlidingDistance = distance;
    }
    return dispatcher;
}

// The negative sliding distance means no threshold of its own; hasSlid ignores it until it is
// positive.
PallwickTouchDispatcher::PallwickTouchDispatcher()
    : m_touchInfo(),
      m_emptyInfo(),
      m_nAssignedIds(0),
      m_bScheduled(false),
      m_pTouches{nullptr, nullptr, nullptr},
      m_pCurrentNode(nullptr),
      m_fSlidingDistance(-1.0f),
      m_bGestureSwallowed{false, false} {}

PallwickTouchDispatcher::~PallwickTouchDispatcher() {
    for (CCTouch*& touch : m_pTouches) CC_SAFE_RELEASE_NULL(touch);
    CC_SAFE_RELEASE_NULL(m_pCurrentNode);
    // Each entry holds one reference, also an unhooked one that update has not removed yet.
    for (auto& entry : m_hooked) entry.first->release();
    m_hooked.clear();
    m_idToSlot.clear();
}

bool PallwickTouchDispatcher::init() {
    for (CCTouch*& touch : m_pTouches) {
        // Existing touch objects are kept, so calling init again leaks nothing. Each slot reuses
        // its one object for every event.
        if (!touch) touch = new CCTouch();
    }
    return true;
}

// ---- hooks and settings ----

void PallwickTouchDispatcher::hookEvents(CCNode* node, unsigned int mask) {
    // A zero mask is ignored, not taken as an unhook. Hooking a node again replaces its mask
    // without a second retain, which also revives an entry that unhookEvents has zeroed but update
    // has not yet removed.
    if (!node || mask == 0) return;
    for (auto& entry : m_hooked) {
        if (entry.first == node) {
            entry.second = mask;
            return;
        }
    }
    node->retain();
    m_hooked.emplace_back(node, mask);
}

// Delivery stops at once, because a zero mask fails the test in invokeTouchEvent; the reference is
// given up later, in update.
void PallwickTouchDispatcher::unhookEvents(CCNode* node) {
    if (!node) return;
    for (auto& entry : m_hooked) {
        if (entry.first == node) {
            // Removed by the next tick, so a list being walked keeps its entries.
            entry.second = 0;
            return;
        }
    }
}

// Works beside the shared threshold, and passing either counts as a slide. A value above the
// shared one therefore changes nothing; a smaller positive one makes drags start sooner.
void PallwickTouchDispatcher::setSlidingDistance(float distance) {
    m_fSlidingDistance = distance;
}

// ---- helpers ----

int PallwickTouchDispatcher::id_2_index(int id) {
    // Ids take slots in the order they are first seen and keep them. A third distinct id gets -1,
    // and the handlers skip it.
    auto found = m_idToSlot.find(id);
    if (found != m_idToSlot.end()) return found->second;
    if (m_nAssignedIds >= pallwick_dispatcher_detail::kFingerSlots) return -1;
    int slot = m_nAssignedIds++;
    m_idToSlot[id] = slot;
    return slot;
}

// Measures from the slot's recorded position, which small moves do not renew, so slow creeping
// adds up. With a shared threshold of 25 and an own one of 10, a move by (6, 8) is exactly 10 and
// does not count, while (9, 12) is 15 and does.
bool PallwickTouchDispatcher::hasSlid(const TouchInfo& info, float x, float y) const {
    float dx = x - info.x;
    float dy = y - info.y;
    float d = std::sqrt(dx * dx + dy * dy);
    return (m_fSlidingDistance > 0 && d > m_fSlidingDistance) || d > c_fSlidingDistance;
}

// Also restarts the clock that update measures from. Where the press position must stand, callers
// set info.code directly instead.
void PallwickTouchDispatcher::record(TouchInfo& info, int slot, int id, float x, float y, unsigned int code) {
    info.x = x;
    info.y = y;
    info.id = id;
    info.slot = slot;
    info.code = code;
    CCTime::gettimeofdayCocos2d(&info.time, nullptr);
}

void PallwickTouchDispatcher::setCurrentNode(CCNode* node, const CCPoint& point, CCTouch* touch) {
    // The same node keeps its one reference and hears no leave. A null node merely leaves the
    // current one.
    if (node == m_pCurrentNode) return;
    // Retained before the old node's leave handler runs, since that handler may drop the last
    // other reference to the new node.
    CC_SAFE_RETAIN(node);
    leaveTouch(point, touch);
    // A leave handler that started an event of its own may have set a node
    // meanwhile; the node that took this event replaces it.
    CCNode* installed = m_pCurrentNode;
    m_pCurrentNode = node;
    if (installed) installed->autorelease();
}

void PallwickTouchDispatcher::leaveTouch(const CCPoint& point, CCTouch* touch) {
    CCNode* node = m_pCurrentNode;
    if (!node) return;
    // Detached before the handler runs: a reset from inside it must not drop
    // the same reference a second time.
    m_pCurrentNode = nullptr;
    // A hidden node loses the touch without being told.
    if (node->isVisible()) node->rnOnNativeTouchEvent(point, kCCTouchEventLeave, touch);
    // Not released outright: the node's own handler may still be on the call stack.
    node->autorelease();
}

// A pure lookup at the recorded position: no event is sent and m_pCurrentNode plays no part. Null
// without a director or a running scene.
CCNode* PallwickTouchDispatcher::getTouchNode(const TouchInfo& info, unsigned int mask) const {
    if (!CCDirector::hasSharedDirector()) return nullptr;
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director->getRunningScene();
    if (!scene) return nullptr;
    CCPoint p = director->convertToGL(CCPoint(info.x, info.y));
    return scene->rnGetChildNodeFromPoint(scene->convertToNodeSpace(p), mask);
}

// Sends the record's code once, to the hooks and then, unless one swallowed it, to root. A null
// root stands for the running scene, so passing an empty m_pCurrentNode falls back to the scene.
void PallwickTouchDispatcher::invokeTouchEvent(CCNode* root, TouchInfo& info) {
    using namespace pallwick_dispatcher_detail;
    // The touch object follows the record's place: a slot cancelled before
    // anything was recorded on it still has 0 in its slot field.
    int slot = info.slot;
    for (int i = 0; i <= kKeySlot; ++i) {
        if (&info == &m_touchInfo[i]) slot = i;
    }
    if (slot < 0 || slot > kKeySlot || !CCDirector::hasSharedDirector()) return;
    // One event: what handlers change on the slot meanwhile belongs to later ones.
    const unsigned int code = info.code;
    const float x = info.x;
    const float y = info.y;
    CCTouch* touch = m_pTouches[slot];
    if (!touch) return;
    HoldRef holdTouch(touch);
    touch->setTouchInfo(info.id, x, y);

    CCDirector* director = CCDirector::sharedDirector();
    CCPoint p = director->convertToGL(CCPoint(x, y));

    // Hooks added by these handlers join from the next event on. Every hook
    // hears the event, even when an earlier one swallows it.
    bool swallowed = false;
    const size_t hookedCount = m_hooked.size();
    // The second test covers a list that became shorter meanwhile. Access by index stays valid
    // when a handler adds a hook, where an iterator might not.
    for (size_t i = 0; i < hookedCount && i < m_hooked.size(); ++i) {
        CCNode* hooked = m_hooked[i].first;
        if ((m_hooked[i].second & code) == 0) continue;
        HoldRef holdHooked(hooked);
        // Hooks get the point in their own node space, and the extra kCCTouchEventHooked bit lets
        // a node tell this call from an ordinary one.
        const unsigned int answer =
            hooked->rnOnNativeTouchEvent(hooked->convertToNodeSpace(p), code | kCCTouchEventHooked, touch);
        if (answer & kCCTouchEventSwallowed) swallowed = true;
    }
    if (swallowed) {
        // A swallowed touch-down takes its whole gesture along: its release
        // must not click what lies below either.
        if (slot < kFingerSlots && (code == kCCTouchEventPress || code == kCCTouchEventDoubleClick))
            m_bGestureSwallowed[slot] = true;
        return;
    }

    if (!root) root = director->getRunningScene();
    if (!root) return;
    HoldRef holdRoot(root);
    p = root->convertToNodeSpace(p);

    switch (code) {
        // A click ends the gesture, so the node that held the press is told to leave afterwards.
        case kCCTouchEventClick:
        case kCCTouchEventDoubleClick:
            root->rnDisptchTouchEvent(p, code, touch, CCNode::rnDisptchChildrenFirst);
            leaveTouch(p, touch);
            break;
        // A drag passes the node-first order, where a press passes children-first. Whatever node
        // the dispatch returns becomes the current one, and null clears it.
        case kCCTouchEventDrag:
            setCurrentNode(root->rnDisptchTouchEvent(p, code, touch, CCNode::rnDisptchNodeFirst), p, touch);
            break;
        case kCCTouchEventLongDragOver:
        case kCCTouchEventLongDrop:
        case kCCTouchEventPress:
            setCurrentNode(root->rnDisptchTouchEvent(p, code, touch, CCNode::rnDisptchChildrenFirst), p, touch);
            break;
        case kCCTouchEventDragEnd:
            root->rnOnNativeTouchEvent(p, code, touch);
            leaveTouch(p, touch);
            break;
        // Told to root alone, with no search through its children. This route does not change
        // m_pCurrentNode, so the long press sequence can go on with the same node.
        case kCCTouchEventLongPressRelease:
        case kCCTouchEventLongPress:
        case kCCTouchEventLongDragStart:
        case kCCTouchEventLeave:
            root->rnOnNativeTouchEvent(p, code, touch);
            break;
        // The returned node is not kept, so a key does not disturb a finger's gesture.
        case kCCTouchEventKeyBack:
        case kCCTouchEventKeyMenu:
            root->rnDisptchTouchEvent(p, code, touch, CCNode::rnDisptchChildrenFirst);
            break;
        default:
            break;
    }
}

// ---- input ----

void PallwickTouchDispatcher::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) return;
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    for (int i = 0; i < num; ++i) {
        // The first touch-down starts the tick, with interval 0 for every frame. The flag prevents
        // scheduling it twice, and the reset in handleTouchesCancel clears it.
        if (!m_bScheduled && CCDirector::hasSharedDirector()) {
            if (CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler()) {
                m_bScheduled = true;
                scheduler->scheduleSelector(schedule_selector(PallwickTouchDispatcher::update), this, 0.0f,
                                            kCCRepeatForever, 0.0f, false);
            }
        }
        int s = id_2_index(ids[i]);
        if (s < 0) continue;
        TouchInfo& info = m_touchInfo[s];
        // A click still pending on this slot means that update has not delivered it yet, so this
        // touch-down makes it a double click. Recording the new code overwrites the pending click,
        // which is then not sent as well. If the other slot is not idle, it is a plain press.
        const unsigned int other = m_touchInfo[1 - s].code;
        unsigned int code =
            (info.code == kCCTouchEventClick && other == 0) ? kCCTouchEventDoubleClick : kCCTouchEventPress;
        // Cleared before the event goes out, because invokeTouchEvent sets it again when a hook
        // swallows this touch-down.
        m_bGestureSwallowed[s] = false;
        record(info, s, ids[i], xs[i], ys[i], code);
        invokeTouchEvent(nullptr, info);
        // Swallowed: the slot idles until the finger lifts.
        if (m_bGestureSwallowed[s]) info.code = 0;
    }
}

void PallwickTouchDispatcher::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) return;
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    for (int i = 0; i < num; ++i) {
        int s = id_2_index(ids[i]);
        if (s < 0) continue;
        if (m_bGestureSwallowed[s]) continue;
        TouchInfo& info = m_touchInfo[s];
        const float x = xs[i], y = ys[i];
        switch (info.code) {
            case kCCTouchEventDrag:
                // With no node holding the drag, the event starts from the scene, and a node there
                // can still take it midway.
                record(info, s, ids[i], x, y, kCCTouchEventDrag);
                invokeTouchEvent(m_pCurrentNode, info);
                break;
            case kCCTouchEventLongPressRelease:
                // update has already reported the long press; until the finger slides, the gesture
                // can still end as a plain release.
                if (!hasSlid(info, x, y)) break;
                // Drag start is told at the press position, which still stands.
                info.code = kCCTouchEventLongDragStart;
                invokeTouchEvent(m_pCurrentNode, info);
                // While a node is still held, drag-over is dispatched from the scene, so the
                // current node can change as the finger moves. If the start handler caused the
                // node to be dropped, the gesture continues as an ordinary drag.
                if (m_pCurrentNode) {
                    record(info, s, ids[i], x, y, kCCTouchEventLongDragOver);
                    invokeTouchEvent(nullptr, info);
                } else {
                    record(info, s, ids[i], x, y, kCCTouchEventDrag);
                    invokeTouchEvent(m_pCurrentNode, info);
                }
                break;
            case kCCTouchEventLongDragOver:
                record(info, s, ids[i], x, y, kCCTouchEventLongDragOver);
                invokeTouchEvent(nullptr, info);
                break;
            // Both a press and a double click reach this branch, and sliding far enough turns
            // either into a drag.
            default:
                if (!hasSlid(info, x, y)) break;
                // The node taking the drag is found at the press position.
                info.code = kCCTouchEventDrag;
                invokeTouchEvent(nullptr, info);
                // The second event brings the taker up to the finger. With a threshold of 25, a
                // press at x = 100 and a move to 140 tell the drag at 100 first and then at 140.
                record(info, s, ids[i], x, y, kCCTouchEventDrag);
                invokeTouchEvent(m_pCurrentNode, info);
                break;
        }
    }
}

void PallwickTouchDispatcher::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) return;
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    for (int i = 0; i < num; ++i) {
        int s = id_2_index(ids[i]);
        if (s < 0) continue;
        // The release ends a swallowed gesture silently and frees the slot for the next
        // touch-down.
        if (m_bGestureSwallowed[s]) {
            m_bGestureSwallowed[s] = false;
            continue;
        }
        TouchInfo& info = m_touchInfo[s];
        switch (info.code) {
            case kCCTouchEventPress: {
                record(info, s, ids[i], xs[i], ys[i], kCCTouchEventClick);
                // If the node under the release wants double clicks, the slot keeps its click code
                // and nothing is sent yet: either update delivers the click later or a new
                // touch-down turns it into a double click. Otherwise the click goes out at once,
                // starting at the node that holds the press.
                CCNode* n = getTouchNode(info, pallwick_dispatcher_detail::kClickSearchMask);
                if (n && (n->getTouchFlags() & kCCTouchEventDoubleClick)) break;  // click pending
                invokeTouchEvent(m_pCurrentNode, info);
                info.code = 0;
                break;
            }
            case kCCTouchEventDrag:
                // A drag that no node holds ends without a drag end event.
                if (!m_pCurrentNode) break;
                record(info, s, ids[i], xs[i], ys[i], kCCTouchEventDragEnd);
                invokeTouchEvent(m_pCurrentNode, info);
                break;
            case kCCTouchEventLongPressRelease:
                // A long press that never slid ends with its release event, and no click follows.
                record(info, s, ids[i], xs[i], ys[i], kCCTouchEventLongPressRelease);
                invokeTouchEvent(m_pCurrentNode, info);
                break;
            case kCCTouchEventLongDragOver:
                // The drop is dispatched from the scene, not sent straight to the held node, so
                // the node that accepts it at the release point takes it.
                record(info, s, ids[i], xs[i], ys[i], kCCTouchEventLongDrop);
                invokeTouchEvent(nullptr, info);
                break;
            // A double click was already delivered at touch-down, so lifting the finger adds
            // nothing.
            default:
                break;
        }
    }
}

void PallwickTouchDispatcher::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    // A count of 0 resets both fingers and needs no arrays. Otherwise just the ids are read; the
    // coordinates are not used.
    if (num == 0) {
        // Reset: nothing is told, the tick stops until the next press.
        CC_SAFE_RELEASE_NULL(m_pCurrentNode);
        m_touchInfo[0].code = 0;
        m_touchInfo[1].code = 0;
        m_bGestureSwallowed[0] = m_bGestureSwallowed[1] = false;
        if (m_bScheduled) {
            m_bScheduled = false;
            if (CCDirector::hasSharedDirector()) {
                if (CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler())
                    scheduler->unscheduleSelector(schedule_selector(PallwickTouchDispatcher::update), this);
            }
        }
        return;
    }
    if (num < 0 || !ids) return;
    for (int i = 0; i < num; ++i) {
        int s = id_2_index(ids[i]);
        if (s < 0) continue;
        m_bGestureSwallowed[s] = false;
        TouchInfo& info = m_touchInfo[s];
        // Leave at the slot's last recorded position.
        info.code = kCCTouchEventLeave;
        invokeTouchEvent(m_pCurrentNode, info);
        // The leave route of invokeTouchEvent does not clear the held node, so its reference is
        // dropped here.
        CC_SAFE_RELEASE_NULL(m_pCurrentNode);
        info.code = 0;
    }
}

// Key 1 is back and key 2 is menu; others are ignored. The key number travels as the touch id, and
// no position is recorded for it.
void PallwickTouchDispatcher::handleKeypad(int key) {
    unsigned int code;
    if (key == 1)
        code = kCCTouchEventKeyBack;
    else if (key == 2)
        code = kCCTouchEventKeyMenu;
    else
        return;
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    TouchInfo& info = m_touchInfo[pallwick_dispatcher_detail::kKeySlot];
    info.id = key;
    info.slot = pallwick_dispatcher_detail::kKeySlot;
    info.code = code;
    CCTime::gettimeofdayCocos2d(&info.time, nullptr);
    invokeTouchEvent(nullptr, info);
}

void PallwickTouchDispatcher::update(float dt) {
    using namespace pallwick_dispatcher_detail;
    pallwick_dispatcher_detail::HoldRef holdSelf(this);
    for (size_t i = 0; i < m_hooked.size();) {
        if (m_hooked[i].second == 0) {
            CCNode* node = m_hooked[i].first;
            // Erasing moves the next entry to index i, so i advances only when the entry is kept.
            m_hooked.erase(m_hooked.begin() + static_cast<std::ptrdiff_t>(i));
            node->autorelease();
        } else {
            ++i;
        }
    }
    for (int s = 0; s < kFingerSlots; ++s) {
        TouchInfo& info = m_touchInfo[s];
        // Small moves leave the recorded time alone, so a finger resting with slight jitter still
        // reaches the 1000 ms. Once it has slid, the code is no longer a press and this cannot
        // fire.
        if (info.code == kCCTouchEventPress && m_pCurrentNode &&
            (m_pCurrentNode->getTouchFlags() & kLongPressWanted) && elapsedMs(info.time) > kLongPressMs) {
            info.code = kCCTouchEventLongPress;
            invokeTouchEvent(m_pCurrentNode, info);
            // The new code makes the long press fire once, and tells the move and end handlers
            // that a long press has already happened.
            info.code = kCCTouchEventLongPressRelease;
        } else if (info.code == kCCTouchEventClick && elapsedMs(info.time) > kDoubleClickMs) {
            // No second touch-down claimed the click in time. With ticks at 290 and 310 ms after
            // the release, the later one sends it, from the scene and at the release position;
            // clearing the code keeps it from being sent again.
            invokeTouchEvent(nullptr, info);
            info.code = 0;
        }
    }
}

}  // namespace cocos2d

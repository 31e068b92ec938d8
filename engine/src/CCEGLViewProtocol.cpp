/*
 * Keeps the mapping between frame pixels and design points, and routes touches and keys that
 * arrive in frame pixels. setFrameSize stores the frame, then setDesignResolutionSize derives the
 * scale and centred viewport that viewToDesign uses for each incoming touch. If a delegate is set,
 * touches go to it with renumbered ids. Otherwise the view tracks fingers itself, through an
 * id-to-index map, a bit mask and an array of CCTouch objects that have to stay in step, and sends
 * sets of touches to the director's dispatcher.
 */
#include "cocos2d/CCEGLViewProtocol.h"

#include <algorithm>
#include <cstring>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCKeypadDispatcher.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos2d/rnNativeTouchDispatcher.h"

namespace cocos2d {

namespace cceglviewprotocol_detail {
// The game's dispatcher is given at most this many touches of a call.
const int kMaxForwardedTouches = 8;
}  // namespace cceglviewprotocol_detail

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_eResolutionPolicy(kResolutionUnKnown),
      m_uIndexBitsUsed(0) {
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    std::strncpy(m_szViewName, "Cocos2dxWin32", sizeof(m_szViewName) - 1);
    m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    for (CCTouch*& t : m_pTouches) t = nullptr;
}

// Drops the references to touches still down. No cancel is sent from here; resetTouchBookkeeping
// does that.
CCEGLViewProtocol::~CCEGLViewProtocol() {
    for (CCTouch*& t : m_pTouches) {
        if (t) t->release();
        t = nullptr;
    }
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height,
                                                ResolutionPolicy resolutionPolicy) {
    CCAssert(resolutionPolicy != kResolutionUnKnown, "should set resolutionPolicy");
    // A zero side would be divided by below; the earlier mapping stays in force instead.
    if (width == 0.0f || height == 0.0f) return;

    m_obDesignResolutionSize.setSize(width, height);
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    // The larger scale fills the frame and lets the design run over its edges: 1.333 in the
    // example makes the viewport about 1280 x 853, with its y origin near -67.
    if (resolutionPolicy == kResolutionNoBorder) m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
    // The smaller scale fits the whole design in and leaves bars: 1.125 gives 1080 x 720 with its
    // x origin at 100.
    if (resolutionPolicy == kResolutionShowAll) m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
    if (resolutionPolicy == kResolutionFixedHeight && m_fScaleY > 0.0f) {
        m_fScaleX = m_fScaleY;
        // The height fixes the scale and the design width grows or shrinks to fit: 1280 / 1.125 is
        // 1137.8, rounded up to 1138 so that the design is not narrower than the frame.
        m_obDesignResolutionSize.width = ceilf(m_obScreenSize.width / m_fScaleX);
    }
    if (resolutionPolicy == kResolutionFixedWidth && m_fScaleX > 0.0f) {
        m_fScaleY = m_fScaleX;
        m_obDesignResolutionSize.height = ceilf(m_obScreenSize.height / m_fScaleY);
    }

    // The design area in frame pixels, centred.
    float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    // The origin is negative when the design is larger than the frame, and half of the spare space
    // when it is smaller.
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2,
                             viewPortW, viewPortH);
    m_eResolutionPolicy = resolutionPolicy;
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const {
    return m_obDesignResolutionSize;
}

const CCSize& CCEGLViewProtocol::getFrameSize() const {
    return m_obScreenSize;
}

// Sets the design size equal to the frame as well. Scale, viewport and policy keep their old
// values until setDesignResolutionSize is called, so that call has to follow.
void CCEGLViewProtocol::setFrameSize(float width, float height) {
    m_obDesignResolutionSize = m_obScreenSize = CCSize(width, height);
}

// With no border, part of the design lies outside the frame. What can be seen is the frame divided
// by the scale: 1280 x 720 at 1.333 shows 960 x 540 of a 960 x 640 design.
CCSize CCEGLViewProtocol::getVisibleSize() const {
    // Without a usable scale (empty frame) the design area is all there is.
    if (m_eResolutionPolicy == kResolutionNoBorder && m_fScaleX > 0.0f && m_fScaleY > 0.0f)
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    return m_obDesignResolutionSize;
}

// Where the visible part starts in design points. In the same example (640 - 540) / 2 puts it at y
// 50. For the other policies it is the zero point.
CCPoint CCEGLViewProtocol::getVisibleOrigin() const {
    if (m_eResolutionPolicy == kResolutionNoBorder && m_fScaleX > 0.0f && m_fScaleY > 0.0f)
        return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
                       (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
    return CCPointZero;
}

// The pointer is stored without a reference, so the delegate must be taken off before it goes
// away. Null returns touches to the engine path. Touches tracked so far are cancelled, because
// their later moves and ends would take the new route.
void CCEGLViewProtocol::setTouchDelegate(rnNativeTouchDispatcher* pDelegate) {
    m_pDelegate = pDelegate;
    resetTouchBookkeeping();
}

// Moves all tracked touches into one set and empties the table before anything is dispatched, so a
// handler that calls back into the view finds it without touches.
void CCEGLViewProtocol::resetTouchBookkeeping() {
    CCSet* dropped = new CCSet();
    for (CCTouch*& t : m_pTouches) {
        if (!t) continue;
        dropped->addObject(t);
        // Gives up the table's reference; the set holds its own until after the dispatch.
        t->release();
        t = nullptr;
    }
    m_touchIndexById.clear();
    m_uIndexBitsUsed = 0;
    // Delegates that claimed these touches would otherwise wait for an end forever.
    if (dropped->count() > 0) dispatchToEngine(kTouchPhaseCancel, dropped);
    dropped->release();
}

// ---- touches ----

CCPoint CCEGLViewProtocol::viewToDesign(float x, float y) const {
    // An empty frame has no scale: keep the offset alone rather than divide by 0.
    float sx = m_fScaleX != 0.0f ? m_fScaleX : 1.0f;
    float sy = m_fScaleY != 0.0f ? m_fScaleY : 1.0f;
    // Takes off the viewport origin, then divides by the scale: with origin 100 and scale 1.125,
    // pixel 325 becomes point 200. The y axis is not flipped.
    return CCPoint((x - m_obViewPortRect.origin.x) / sx, (y - m_obViewPortRect.origin.y) / sy);
}

// Converts the touches to design points in local arrays, so the caller's arrays are not changed,
// and passes them on under new ids. Fingers 7 and 3 in one call arrive as 0 and 1. Nothing is
// recorded in the touch table on this route.
void CCEGLViewProtocol::forwardToDelegate(TouchPhase phase, int num, int ids[], float xs[], float ys[]) {
    using cceglviewprotocol_detail::kMaxForwardedTouches;
    (void)ids;
    // The local arrays have a fixed size, so touches beyond the eighth are left out. A call with
    // no touches is still passed on with a count of 0.
    int count = std::min(num, kMaxForwardedTouches);
    int localIds[kMaxForwardedTouches];
    float localXs[kMaxForwardedTouches];
    float localYs[kMaxForwardedTouches];
    for (int i = 0; i < count; ++i) {
        // The game's dispatcher knows a finger by its place in the list.
        localIds[i] = i;
        CCPoint p = viewToDesign(xs[i], ys[i]);
        localXs[i] = p.x;
        localYs[i] = p.y;
    }
    // Held for the call: the dispatcher may replace itself on the director.
    rnNativeTouchDispatcher* delegate = m_pDelegate;
    delegate->retain();
    switch (phase) {
        case kTouchPhaseBegin:
            delegate->handleTouchesBegin(count, localIds, localXs, localYs);
            break;
        case kTouchPhaseMove:
            delegate->handleTouchesMove(count, localIds, localXs, localYs);
            break;
        case kTouchPhaseEnd:
            delegate->handleTouchesEnd(count, localIds, localXs, localYs);
            break;
        case kTouchPhaseCancel:
            delegate->handleTouchesCancel(count, localIds, localXs, localYs);
            break;
    }
    delegate->release();
}

// Takes the lowest free index and marks it used: with indices 0 and 2 taken (mask 101) it returns
// 1 and the mask becomes 111. The result is -1 when all are taken. One unsigned holds the mask, so
// CC_MAX_TOUCHES cannot exceed its number of bits.
int CCEGLViewProtocol::takeUnusedTouchIndex() {
    for (int i = 0; i < CC_MAX_TOUCHES; ++i) {
        if (!(m_uIndexBitsUsed & (1u << i))) {
            m_uIndexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

// Starts following new fingers and adds them to the set. The id is entered in the map inside the
// loop, so an id given twice in one call begins only once.
void CCEGLViewProtocol::collectBegin(CCSet* set, int num, int ids[], float xs[], float ys[]) {
    for (int i = 0; i < num; ++i) {
        // A finger already followed doesn't begin again.
        if (m_touchIndexById.count(ids[i])) continue;
        int index = takeUnusedTouchIndex();
        if (index < 0) {
            CCLog("CCEGLView: more than %d touches, touch %d ignored", CC_MAX_TOUCHES, ids[i]);
            continue;
        }
        CCTouch* touch = new CCTouch();
        CCPoint p = viewToDesign(xs[i], ys[i]);
        touch->setTouchInfo(index, p.x, p.y);
        // The table keeps the reference that came with new. collectEndOrCancel,
        // resetTouchBookkeeping or the destructor releases it.
        m_pTouches[index] = touch;
        m_touchIndexById[ids[i]] = index;
        set->addObject(touch);
    }
}

// Updates the same CCTouch object that began, so handlers can recognise a finger by its pointer.
// Ids that are not followed, such as those turned away for lack of an index, are skipped.
void CCEGLViewProtocol::collectMove(CCSet* set, int num, int ids[], float xs[], float ys[]) {
    for (int i = 0; i < num; ++i) {
        auto it = m_touchIndexById.find(ids[i]);
        if (it == m_touchIndexById.end()) continue;
        CCTouch* touch = m_pTouches[it->second];
        if (!touch) continue;
        CCPoint p = viewToDesign(xs[i], ys[i]);
        touch->setTouchInfo(it->second, p.x, p.y);
        set->addObject(touch);
    }
}

// Frees map entry, slot and bit before the dispatch, so a handler may already begin a new touch
// with the same id or index.
void CCEGLViewProtocol::collectEndOrCancel(CCSet* set, int num, int ids[], float xs[], float ys[]) {
    for (int i = 0; i < num; ++i) {
        auto it = m_touchIndexById.find(ids[i]);
        if (it == m_touchIndexById.end()) continue;
        // Copied out first, because erasing makes the iterator unusable.
        int index = it->second;
        m_touchIndexById.erase(it);
        CCTouch* touch = m_pTouches[index];
        m_pTouches[index] = nullptr;
        m_uIndexBitsUsed &= ~(1u << index);
        if (!touch) continue;
        CCPoint p = viewToDesign(xs[i], ys[i]);
        touch->setTouchInfo(index, p.x, p.y);
        // The set keeps the touch alive through the dispatch.
        set->addObject(touch);
        touch->release();
    }
}

// Without a director or dispatcher the touches go no further, though the table has already been
// updated by then.
void CCEGLViewProtocol::dispatchToEngine(TouchPhase phase, CCSet* set) {
    if (!CCDirector::hasSharedDirector()) return;
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    if (!dispatcher) return;
    // Held for the call, since a handler may replace or drop the director's dispatcher.
    dispatcher->retain();
    CCEvent* event = new CCEvent();
    switch (phase) {
        case kTouchPhaseBegin:
            dispatcher->touchesBegan(set, event);
            break;
        case kTouchPhaseMove:
            dispatcher->touchesMoved(set, event);
            break;
        case kTouchPhaseEnd:
            dispatcher->touchesEnded(set, event);
            break;
        case kTouchPhaseCancel:
            dispatcher->touchesCancelled(set, event);
            break;
    }
    event->release();
    dispatcher->release();
}

// Updates the table first and dispatches second. If no touch in the call counted, nothing is sent.
void CCEGLViewProtocol::handleEngineTouches(TouchPhase phase, int num, int ids[], float xs[], float ys[]) {
    CCSet* set = new CCSet();
    switch (phase) {
        case kTouchPhaseBegin:
            collectBegin(set, num, ids, xs, ys);
            break;
        case kTouchPhaseMove:
            collectMove(set, num, ids, xs, ys);
            break;
        case kTouchPhaseEnd:
        case kTouchPhaseCancel:
            collectEndOrCancel(set, num, ids, xs, ys);
            break;
    }
    if (set->count() > 0) dispatchToEngine(phase, set);
    // For ended and cancelled touches this lets go of the view's last hold, so handlers that want
    // to keep one must retain it.
    set->release();
}

// The arrays may be null only when num is 0; other bad input is ignored. The delegate, if there is
// one, takes the touches instead of the engine, not in addition to it.
void CCEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
    if (num < 0 || (num > 0 && (!ids || !xs || !ys))) return;
    if (m_pDelegate)
        forwardToDelegate(kTouchPhaseBegin, num, ids, xs, ys);
    else
        handleEngineTouches(kTouchPhaseBegin, num, ids, xs, ys);
}

void CCEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
    if (num < 0 || (num > 0 && (!ids || !xs || !ys))) return;
    if (m_pDelegate)
        forwardToDelegate(kTouchPhaseMove, num, ids, xs, ys);
    else
        handleEngineTouches(kTouchPhaseMove, num, ids, xs, ys);
}

// On the engine route the last position is stored in the touch before it is let go, so handlers
// see where the finger was lifted.
void CCEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
    if (num < 0 || (num > 0 && (!ids || !xs || !ys))) return;
    if (m_pDelegate)
        forwardToDelegate(kTouchPhaseEnd, num, ids, xs, ys);
    else
        handleEngineTouches(kTouchPhaseEnd, num, ids, xs, ys);
}

// Shares its bookkeeping with the end of a touch; only the message to the receiver differs.
void CCEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
    if (num < 0 || (num > 0 && (!ids || !xs || !ys))) return;
    if (m_pDelegate)
        forwardToDelegate(kTouchPhaseCancel, num, ids, xs, ys);
    else
        handleEngineTouches(kTouchPhaseCancel, num, ids, xs, ys);
}

// A delegate gets any key number as it is and the engine is then not asked. Without one, only the
// two keys below are turned into messages.
void CCEGLViewProtocol::handleKeypad(int key) {
    if (m_pDelegate) {
        rnNativeTouchDispatcher* delegate = m_pDelegate;
        // Held because the handler may drop the delegate while it runs.
        delegate->retain();
        delegate->handleKeypad(key);
        delegate->release();
        return;
    }
    // 1 is the back key, 2 the menu key; nothing else has a message.
    if (key != 1 && key != 2) return;
    if (!CCDirector::hasSharedDirector()) return;
    CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
    if (dispatcher) dispatcher->dispatchKeypadMSG(key == 1 ? kTypeBackClicked : kTypeMenuClicked);
}

// A null or empty name keeps the current one, so the view always has a name. One that is too long
// is cut to the buffer, by bytes.
void CCEGLViewProtocol::setViewName(const char* pszViewName) {
    if (pszViewName && pszViewName[0] != '\0') {
        std::strncpy(m_szViewName, pszViewName, sizeof(m_szViewName) - 1);
        m_szViewName[sizeof(m_szViewName) - 1] = '\0';
    }
}

}  // namespace cocos2d

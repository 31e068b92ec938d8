/*
 * Shows a window onto a larger container node and moves or zooms the container by touch, by
 * inertia or by animated calls. The container's position is the scroll offset: it runs from
 * minContainerOffset up to zero, and a bouncing view may pass both by the inset margin. Touches
 * arrive by two paths, the ccTouch methods and rnOnNativeTouchEvent. Both leave their last step in
 * m_tScrollDistance, which deaccelerateScrolling then runs down frame by frame. Changes of scale,
 * view size or content size must be followed by updateInset. Drawing clips the children with the
 * scissor.
 */
#include "extensions/CCScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

NS_CC_EXT_BEGIN

namespace ccscrollview_detail {

// Inertia keeps this much of its speed from one frame to the next.
const float kDeaccelRate = 0.95f;
// Inertia below this many points per frame stops.
const float kDeaccelDist = 1.0f;
// Animated offsets and zooms take this long.
const float kBounceDuration = 0.15f;
// The insets lie this fraction of the view beyond the content's edges.
const float kInsetRatio = 0.2f;
// A touch becomes a drag after 7/160 inch; the screen is taken as 160 dpi,
// so that is 7 frame pixels.
const float kMoveThresholdPixels = 7.0f;
// Tag of the animated scroll among the container's actions.
const int kAnimatedScrollActionTag = 0x5C0011;

// When lo exceeds hi, as with content smaller than the view, lo wins.
CCPoint clampPoint(const CCPoint& p, const CCPoint& lo, const CCPoint& hi) {
    return CCPoint(std::max(std::min(p.x, hi.x), lo.x), std::max(std::min(p.y, hi.y), lo.y));
}

// Frame pixels per point of the view the director draws into (1 without one).
float pixelsPerPoint() {
    CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    if (!view) return 1.0f;
    // The two scales may differ, so their mean serves for both axes.
    const float factor = (view->getScaleX() + view->getScaleY()) / 2;
    return factor > 0 ? factor : 1.0f;
}

CCPoint touchInNode(CCNode* node, CCTouch* touch) {
    return node->convertToNodeSpace(touch->getLocation());
}

}  // namespace ccscrollview_detail

// Holds only neutral values; bouncing, clipping, the scale limits and the container come from
// initWithViewSize, which has to run before use.
CCScrollView::CCScrollView()
    : m_pDelegate(nullptr),
      m_eDirection(kCCScrollViewDirectionBoth),
      m_bDragging(false),
      m_pContainer(nullptr),
      m_bTouchMoved(false),
      m_tScrollDistance(CCPointZero),
      m_tTouchPoint(CCPointZero),
      m_fTouchLength(0.0f),
      m_pTouches(nullptr),
      m_tViewSize(CCSizeZero),
      m_bBounceable(false),
      m_bClippingToBounds(false),
      m_fMinScale(0.0f),
      m_fMaxScale(0.0f),
      m_fMinInset(CCPointZero),
      m_fMaxInset(CCPointZero),
      m_tParentScissorRect(CCRectZero),
      m_bScissorRestored(false),
      m_bScissorActive(false),
      m_fZoomFrom(1.0f),
      m_fZoomTo(1.0f),
      m_fZoomDuration(0.0f),
      m_fZoomElapsed(0.0f) {}

CCScrollView::~CCScrollView() {
    CC_SAFE_RELEASE(m_pTouches);
    CC_SAFE_RELEASE(m_pContainer);
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container) {
    CCScrollView* view = new CCScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    CCReleaseFailedInit(view);
    return nullptr;
}

CCScrollView* CCScrollView::create() {
    CCScrollView* view = new CCScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    CCReleaseFailedInit(view);
    return nullptr;
}

bool CCScrollView::init() {
    return initWithViewSize(CCSize(200.0f, 200.0f), nullptr);
}

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container) {
    if (!CCLayer::init()) return false;
    // Without a container of the caller's, a plain layer takes its place, so later code finds one
    // after a successful init.
    if (!container) {
        container = CCLayer::create();
        if (!container) return false;
    }
    // Retained before the old one is released, as both may be the same node.
    container->retain();
    CC_SAFE_RELEASE(m_pContainer);
    m_pContainer = container;
    // With its anchor at the lower left corner, the container's position is the offset of the
    // content's lower left corner in the view.
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPointZero);

    // Needs m_pContainer, since the insets computed inside depend on the container's size and
    // scale.
    setViewSize(size);
    setTouchEnabled(true);
    if (!m_pTouches) {
        m_pTouches = CCArray::create();
        m_pTouches->retain();
    }
    m_pTouches->removeAllObjects();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_pContainer->setPosition(CCPointZero);
    m_eDirection = kCCScrollViewDirectionBoth;
    m_fTouchLength = 0.0f;
    // Equal limits lock the zoom: setZoomScale clamps to 1 until the range is widened.
    m_fMinScale = m_fMaxScale = 1.0f;
    // addChild sends this node to the layer itself because it equals m_pContainer, which must
    // therefore be set already.
    if (m_pContainer->getParent() != this) addChild(m_pContainer);
    updateInset();
    return true;
}

void CCScrollView::registerWithTouchDispatcher() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    // The last argument leaves touches unswallowed, so nodes inside or behind the view can receive
    // them as well.
    if (dispatcher) dispatcher->addTargetedDelegate(this, getTouchPriority(), false);
}

void CCScrollView::setTouchEnabled(bool e) {
    CCLayer::setTouchEnabled(e);
    // Touches in progress are forgotten. A leftover m_bTouchMoved would make ccTouchBegan turn
    // down every later touch.
    if (!e) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches) m_pTouches->removeAllObjects();
    }
}

// ---- offsets ----

void CCScrollView::setContentOffset(CCPoint offset, bool animated) {
    if (!m_pContainer) return;
    // The animated way goes to the given offset unclamped, even when the view does not bounce.
    if (animated) {
        setContentOffsetInDuration(offset, ccscrollview_detail::kBounceDuration);
        return;
    }
    // A bouncing view takes the offset as it is; callers that want a limit apply it themselves.
    if (!m_bBounceable) offset = ccscrollview_detail::clampPoint(offset, minContainerOffset(), maxContainerOffset());
    m_pContainer->setPosition(offset);
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

CCPoint CCScrollView::getContentOffset() {
    return m_pContainer ? m_pContainer->getPosition() : CCPointZero;
}

void CCScrollView::setContentOffsetInDuration(CCPoint offset, float dt) {
    if (!m_pContainer) return;
    // A new slide replaces one still running.
    m_pContainer->stopActionByTag(ccscrollview_detail::kAnimatedScrollActionTag);
    // The container moves itself through this action, without setContentOffset, so the delegate
    // would hear nothing of it. performedAnimatedScroll reports during the slide and
    // stoppedAnimatedScroll at its end.
    CCFiniteTimeAction* scroll = CCMoveTo::create(dt, offset);
    CCFiniteTimeAction* expire = CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    CCAction* slide = CCSequence::createWithTwoActions(scroll, expire);
    if (!slide) return;
    slide->setTag(ccscrollview_detail::kAnimatedScrollActionTag);
    m_pContainer->runAction(slide);
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

void CCScrollView::performedAnimatedScroll(float dt) {
    CC_UNUSED_PARAM(dt);
    // A drag reports its own steps through setContentOffset, so the reports for the slide end
    // here.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::stoppedAnimatedScroll(CCNode* node) {
    CC_UNUSED_PARAM(node);
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    // One last report, so the delegate also sees the final position.
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

// At zero the content's lower left corner lies on that of the view; the container cannot go
// further right or up without showing a gap.
CCPoint CCScrollView::maxContainerOffset() {
    return CCPointZero;
}

// Here the content's upper right corner meets that of the view. A view 200 wide with content 500
// wide gives -300 at scale 1 and -800 at scale 2. Content narrower than the view gives a positive
// value, above the maximum: 100 wide gives 100.
CCPoint CCScrollView::minContainerOffset() {
    if (!m_pContainer) return CCPointZero;
    const CCSize& content = m_pContainer->getContentSize();
    return CCPoint(m_tViewSize.width - content.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - content.height * m_pContainer->getScaleY());
}

void CCScrollView::updateInset() {
    if (!m_pContainer) return;
    using ccscrollview_detail::kInsetRatio;
    const CCPoint maxOffset = maxContainerOffset();
    const CCPoint minOffset = minContainerOffset();
    // A view 200 wide with content 500 wide gets a margin of 40: the offset may run from -340 to
    // 40 while bouncing, against -300 to 0 at rest.
    m_fMaxInset = CCPoint(maxOffset.x + m_tViewSize.width * kInsetRatio, maxOffset.y + m_tViewSize.height * kInsetRatio);
    m_fMinInset = CCPoint(minOffset.x - m_tViewSize.width * kInsetRatio, minOffset.y - m_tViewSize.height * kInsetRatio);
}

// Brings the container back within its resting limits, on the axes the direction allows. If it is
// there already, nothing is moved and the delegate is not called.
void CCScrollView::relocateContainer(bool animated) {
    if (!m_pContainer) return;
    const CCPoint oldPoint = m_pContainer->getPosition();
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    // The upper bound is applied last, so content smaller than the view ends at 0, its lower left
    // corner on that of the view.
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal)
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical)
        newY = std::min(std::max(newY, minOffset.y), maxOffset.y);
    if (newX != oldPoint.x || newY != oldPoint.y) setContentOffset(CCPoint(newX, newY), animated);
}

// One inertia step, scheduled when a drag ends. It moves by the last step, limits the position,
// shrinks the step, and unschedules itself when the motion is slow or at a limit. The step counts
// per call, not per second, so the frame rate decides how long the glide lasts.
void CCScrollView::deaccelerateScrolling(float dt) {
    CC_UNUSED_PARAM(dt);
    using namespace ccscrollview_detail;
    // A new finger on the view stops the glide, because ccTouchBegan sets m_bDragging.
    if (m_bDragging || !m_pContainer) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);

    // A bouncing view may glide into the margin; any other stops at its resting limits.
    const CCPoint maxInset = m_bBounceable ? m_fMaxInset : maxContainerOffset();
    const CCPoint minInset = m_bBounceable ? m_fMinInset : minContainerOffset();
    const CCPoint position = m_pContainer->getPosition();
    const float newX = std::max(std::min(position.x, maxInset.x), minInset.x);
    const float newY = std::max(std::min(position.y, maxInset.y), minInset.y);

    // What the clamp cut off is no longer carried on.
    m_tScrollDistance = m_tScrollDistance - CCPoint(newX - position.x, newY - position.y);
    // A step of 10 points has fallen below 1 after 45 calls, where the glide ends.
    m_tScrollDistance = m_tScrollDistance * kDeaccelRate;
    // Sets the limited position and lets the delegate know.
    setContentOffset(CCPoint(newX, newY));

    const bool slow = std::fabs(m_tScrollDistance.x) <= kDeaccelDist && std::fabs(m_tScrollDistance.y) <= kDeaccelDist;
    // Reaching a limit on either axis ends the glide for both.
    const bool atEdge = newY > maxInset.y || newY < minInset.y || newX > maxInset.x || newX < minInset.x ||
                        newX == maxInset.x || newX == minInset.x || newY == maxInset.y || newY == minInset.y;
    if (slow || atEdge) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        // Slides back from the margin if the glide ended there; within the limits this does
        // nothing.
        relocateContainer(true);
    }
}

// ---- zoom ----

void CCScrollView::setZoomScale(float s) {
    // Zooms about a fixed point: the content under center before scaling is moved back under it
    // afterwards.
    if (!m_pContainer || m_pContainer->getScaleX() == s) return;
    CCPoint center;
    // A length of zero means no pinch is going on, so the middle of the view stays fixed; during a
    // pinch it is the point midway between the fingers.
    if (m_fTouchLength == 0.0f)
        center = convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
    else
        center = convertToWorldSpace(m_tTouchPoint);
    const CCPoint oldCenter = m_pContainer->convertToNodeSpace(center);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, s)));
    const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
    // In a view at the origin and unscaled, with center at 100 and the container at 0, going from
    // scale 1 to 2 moves content point 100 to 200. The offset is -100 and the container goes to
    // -100.
    const CCPoint offset = center - newCenter;
    if (m_pDelegate) m_pDelegate->scrollViewDidZoom(this);
    // The container offsets follow the container's scale.
    updateInset();
    // Comes after updateInset and the new scale, so a view that does not bounce clamps against
    // limits that match the new size.
    setContentOffset(m_pContainer->getPosition() + offset);
}

void CCScrollView::setZoomScale(float s, bool animated) {
    if (animated)
        setZoomScaleInDuration(s, ccscrollview_detail::kBounceDuration);
    else
        setZoomScale(s);
}

float CCScrollView::getZoomScale() {
    return m_pContainer ? m_pContainer->getScaleX() : 1.0f;
}

// Starts a zoom from the present scale. One still running is replaced, since both use the same
// members and the same scheduled step.
void CCScrollView::setZoomScaleInDuration(float s, float dt) {
    if (dt <= 0) {
        // An immediate zoom must also end a running one, whose next step would overwrite it.
        unschedule(schedule_selector(CCScrollView::animatedZoomStep));
        setZoomScale(s);
        return;
    }
    if (getZoomScale() == s) return;
    m_fZoomFrom = getZoomScale();
    m_fZoomTo = s;
    m_fZoomDuration = dt;
    m_fZoomElapsed = 0.0f;
    schedule(schedule_selector(CCScrollView::animatedZoomStep));
}

void CCScrollView::animatedZoomStep(float dt) {
    m_fZoomElapsed += dt;
    // Limited to 1, so the last step asks for exactly m_fZoomTo however late the frame comes. From
    // 1 to 2 in 0.15 seconds, t is 1/3 after 0.05 seconds and the scale about 1.33.
    const float t = m_fZoomDuration > 0 ? std::min(1.0f, m_fZoomElapsed / m_fZoomDuration) : 1.0f;
    setZoomScale(m_fZoomFrom + (m_fZoomTo - m_fZoomFrom) * t);
    if (t >= 1.0f) unschedule(schedule_selector(CCScrollView::animatedZoomStep));
}

// ---- view and container ----

void CCScrollView::setViewSize(CCSize size) {
    m_tViewSize = size;
    // Calls the base method on purpose: the override in this class resizes the container instead
    // of the view.
    CCNode::setContentSize(size);
    // The insets are measured in view sizes.
    updateInset();
}

// The reference taken here becomes the one m_pContainer holds. A null container is ignored, and
// the former one is removed together with the view's other direct children.
void CCScrollView::setContainer(CCNode* pContainer) {
    if (!pContainer) return;
    // Held: it may be the container now, removed with the other children below.
    pContainer->retain();
    if (m_pContainer) m_pContainer->stopActionByTag(ccscrollview_detail::kAnimatedScrollActionTag);
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(m_pContainer);
    // Has to be set before addChild, which would otherwise put the new container inside the old
    // one.
    m_pContainer = pContainer;
    // The container may come from another parent; its actions and schedules go on, as no cleanup
    // is asked for.
    if (m_pContainer->getParent()) m_pContainer->removeFromParentAndCleanup(false);
    addChild(m_pContainer);
    // The size is unchanged; the call recomputes the insets for the new container.
    setViewSize(m_tViewSize);
}

// The size of the content, not of the view, which setViewSize sets. getContentSize answers with
// the container's size to match.
void CCScrollView::setContentSize(const CCSize& size) {
    if (!m_pContainer) return;
    m_pContainer->setContentSize(size);
    updateInset();
}

const CCSize& CCScrollView::getContentSize() const {
    return m_pContainer ? m_pContainer->getContentSize() : m_obContentSize;
}

// Children given to the view land in the container and scroll with it; the container itself
// becomes a direct child. In both cases the child's anchor is reset to its lower left corner.
void CCScrollView::addChild(CCNode* child, int zOrder, int tag) {
    if (!child) return;
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(CCPointZero);
    if (m_pContainer && child != m_pContainer)
        m_pContainer->addChild(child, zOrder, tag);
    else
        CCLayer::addChild(child, zOrder, tag);
}

// The view's rectangle in world space, used for clipping and for touch tests. It multiplies the
// scales up the parent chain and takes no account of rotation.
CCRect CCScrollView::getViewRect() {
    CCPoint screenPos = convertToWorldSpace(CCPointZero);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (CCNode* p = m_pParent; p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view starts at its other edge.
    if (scaleX < 0) {
        // scaleX is still negative here, so this moves left: an origin of 300 with width 200 and
        // scale -1 becomes 100, with the width staying 200.
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

bool CCScrollView::isNodeVisible(CCNode* node) {
    if (!node) return false;
    const CCPoint offset = getContentOffset();
    const float scale = getZoomScale();
    if (scale == 0.0f) return false;
    // The visible part in the container's own coordinates: offset -300 at scale 2 in a view 200
    // wide shows 150 to 250. boundingBox is in the space of the node's parent, so the node has to
    // be a direct child of the container.
    const CCRect viewRect(-offset.x / scale, -offset.y / scale, m_tViewSize.width / scale, m_tViewSize.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

void CCScrollView::pause(CCObject* sender) {
    CC_UNUSED_PARAM(sender);
    if (!m_pContainer) return;
    // Reaches the container and its direct children, not nodes deeper down. Inertia and animated
    // zoom are scheduled on the view itself and are not paused by this.
    m_pContainer->pauseSchedulerAndActions();
    CCArray* children = m_pContainer->getChildren();
    if (!children) return;
    CCObject* object;
    CCARRAY_FOREACH(children, object) {
        static_cast<CCNode*>(object)->pauseSchedulerAndActions();
    }
}

void CCScrollView::resume(CCObject* sender) {
    CC_UNUSED_PARAM(sender);
    if (!m_pContainer) return;
    CCArray* children = m_pContainer->getChildren();
    if (children) {
        CCObject* object;
        CCARRAY_FOREACH(children, object) {
            static_cast<CCNode*>(object)->resumeSchedulerAndActions();
        }
    }
    m_pContainer->resumeSchedulerAndActions();
}

// ---- drawing ----

void CCScrollView::beforeDraw() {
    // Tells afterDraw whether a clip was set; it stays false on the early returns below, so
    // afterDraw then leaves the scissor alone.
    m_bScissorActive = false;
    if (!m_bClippingToBounds || !ccGLIsAvailable()) return;
    CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    if (!view) return;
    const CCRect frame = getViewRect();
    // Whatever is queued was meant for the old clip.
    ccGLFlushBatch();
    m_bScissorActive = true;
    if (view->isScissorEnabled()) {
        // Inside another clip: only what both show.
        m_bScissorRestored = true;
        // Saved so that afterDraw can put the outer clip back.
        m_tParentScissorRect = view->getScissorRect();
        // The overlap of both rectangles: an outer clip from 0 to 100 and a view from 60 to 200
        // leave 60 to 100. Without overlap the width or height would turn negative, so it is held
        // at 0 and nothing is drawn.
        const float x0 = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
        const float y0 = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
        const float x1 = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
        const float y1 = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
        view->setScissorInPoints(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    } else {
        m_bScissorRestored = false;
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CCScrollView::afterDraw() {
    if (!m_bScissorActive) return;
    m_bScissorActive = false;
    if (!ccGLIsAvailable()) return;
    // The children's queued quads must be drawn while the clip still holds, so this comes before
    // the scissor changes.
    ccGLFlushBatch();
    CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    if (m_bScissorRestored && view) {
        view->setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                 m_tParentScissorRect.size.width, m_tParentScissorRect.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Draws the children between beforeDraw and afterDraw, so that they and nothing else are clipped.
// An early return added between these steps would leave the matrix stack or the scissor out of
// balance.
void CCScrollView::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    transform();
    beforeDraw();
    visitChildrenAndDraw();
    afterDraw();
    kmGLPopMatrix();
}

// ---- the engine's touch path ----

bool CCScrollView::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    using ccscrollview_detail::touchInNode;
    if (!isVisible() || !pTouch || !m_pContainer || !m_pTouches) return false;
    // The dispatcher knows nothing of the clip: touches outside the view are not ours.
    if (m_pTouches->count() > 2 || m_bTouchMoved || !getViewRect().containsPoint(pTouch->getLocation()))
        return false;
    if (!m_pTouches->containsObject(pTouch)) m_pTouches->addObject(pTouch);

    // The first finger may become a drag. Setting m_bDragging also halts a glide, and clearing the
    // distance keeps its old speed out of the new drag.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = touchInNode(this, pTouch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = CCPointZero;
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        CCTouch* first = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* second = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        // The midpoint is kept in view space and becomes the fixed point in setZoomScale. The
        // finger distance is measured in container space, which the pinch in ccTouchMoved relies
        // on.
        m_tTouchPoint = ccpMidpoint(touchInNode(this, first), touchInNode(this, second));
        m_fTouchLength = ccpDistance(touchInNode(m_pContainer, first), touchInNode(m_pContainer, second));
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    using namespace ccscrollview_detail;
    if (!isVisible() || !pTouch || !m_pContainer || !m_pTouches || !m_pTouches->containsObject(pTouch)) return;

    if (m_pTouches->count() == 1 && m_bDragging) {
        const CCRect frame = getViewRect();
        const CCPoint newPoint = touchInNode(this, pTouch);
        CCPoint moveDistance = newPoint - m_tTouchPoint;

        // With a single direction only that axis counts towards the threshold, so a sideways move
        // in a vertical view starts no drag. At 2 pixels per point the 7 pixels are 3.5 points.
        float dis;
        if (m_eDirection == kCCScrollViewDirectionVertical)
            dis = moveDistance.y;
        else if (m_eDirection == kCCScrollViewDirectionHorizontal)
            dis = moveDistance.x;
        else
            dis = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        // A finger resting on the view is not a drag yet.
        if (!m_bTouchMoved && std::fabs(dis) * pixelsPerPoint() < kMoveThresholdPixels) return;
        // The step that starts the drag only takes the finger up.
        if (!m_bTouchMoved) moveDistance = CCPointZero;

        // Not reached below the threshold, so small moves add up from the point first touched.
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;

        // Outside the view the content stands still, yet m_tTouchPoint follows the finger, so the
        // content does not jump when it returns.
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            if (m_eDirection == kCCScrollViewDirectionVertical)
                moveDistance = CCPoint(0.0f, moveDistance.y);
            else if (m_eDirection == kCCScrollViewDirectionHorizontal)
                moveDistance = CCPoint(moveDistance.x, 0.0f);
            // The latest step is also the speed the glide starts with.
            m_tScrollDistance = moveDistance;
            setContentOffset(m_pContainer->getPosition() + moveDistance);
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        CCTouch* first = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* second = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        // Container space shrinks as the scale grows, so the ratio is relative to the present
        // scale. Fingers going from 100 to 150 apart at scale 1 ask for 1.5; at that scale they
        // measure 100 again and the zoom rests.
        const float len = ccpDistance(touchInNode(m_pContainer, first), touchInNode(m_pContainer, second));
        if (m_fTouchLength > 0.0f) setZoomScale(getZoomScale() * len / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (!isVisible() || !m_pTouches) return;
    if (pTouch && m_pTouches->containsObject(pTouch)) {
        // Tested before the touch is removed: a count of 1 means the last finger is leaving.
        // Without a real drag there is no glide.
        if (m_pTouches->count() == 1 && m_bTouchMoved) schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        m_pTouches->removeObject(pTouch);
    }
    if (m_pTouches->count() == 0) {
        // Cleared before the scheduled glide first runs, which would otherwise stop itself at
        // once.
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// Ends the touch as ccTouchEnded does, but starts no glide.
void CCScrollView::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) {
    CC_UNUSED_PARAM(pEvent);
    if (!isVisible() || !m_pTouches) return;
    if (pTouch) m_pTouches->removeObject(pTouch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// ---- the game's touch path ----

unsigned int CCScrollView::rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) {
    CC_UNUSED_PARAM(point);
    if (code & kCCTouchEventDrag) {
        m_bTouchMoved = true;
        if (touch && m_pContainer) {
            // This path needs neither m_pTouches nor the drag threshold: each drag event moves the
            // container by the touch's own last step, along the allowed axes.
            CCPoint delta = touch->getLocation() - touch->getPreviousLocation();
            if (m_eDirection == kCCScrollViewDirectionHorizontal)
                delta.y = 0.0f;
            else if (m_eDirection == kCCScrollViewDirectionVertical)
                delta.x = 0.0f;
            m_pContainer->setPosition(m_pContainer->getPosition() + delta);
            const CCPoint position = m_pContainer->getPosition();
            // Limits to the bounce margin in every case; setContentOffset below narrows it further
            // when the view does not bounce.
            const CCPoint clamped = ccscrollview_detail::clampPoint(position, m_fMinInset, m_fMaxInset);
            // The inertia carries on what the finger moved, plus what the clamp cut off.
            m_tScrollDistance = delta - (clamped - position);
            setContentOffset(clamped, false);
        }
    } else if (code & kCCTouchEventDragEnd) {
        schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    }
    // The flags decide only the answer to the caller; the scrolling above takes place whatever
    // they hold.
    return m_uTouchFlags & code;
}

NS_CC_EXT_END

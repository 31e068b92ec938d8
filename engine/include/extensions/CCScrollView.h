#pragma once
// A scroll view: a view rectangle (the node's own content size, drawn with
// its content clipped to it) over a container node that is moved by touches,
// by its offset setters, and by the inertia left when a drag ends. The
// container's position is the content offset: (0, 0) shows the container's
// bottom-left corner at the view's bottom-left; minContainerOffset() shows
// its top-right corner at the view's top-right.
//
// While bounceable, drags and inertia may carry the content up to a fifth of
// the view beyond its edges (the insets); when the inertia stops there the
// content slides back inside.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "extensions/ExtensionMacros.h"

namespace cocos2d {
class CCArray;
}

NS_CC_EXT_BEGIN

enum CCScrollViewDirection {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth
};

class CCScrollView;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() {}
    // After every change of the content offset.
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    // After every change of the zoom scale.
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

class CCScrollView : public CCLayer {
public:
    CCScrollView();
    ~CCScrollView() override;

    // Autoreleased; a null container gives a plain layer as container.
    static CCScrollView* create(CCSize size, CCNode* container = nullptr);
    // A 200 x 200 view.
    static CCScrollView* create();

    bool init() override;
    // Touch enabled, bounceable, clipping, both directions, container at (0, 0).
    bool initWithViewSize(CCSize size, CCNode* container = nullptr);
    // A targeted delegate at the layer's touch priority that does not swallow.
    void registerWithTouchDispatcher() override;

    // Moves the container; not animated it is clamped to the container
    // offsets unless bounceable, animated it slides there in 0.15 s.
    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    // Slides the container to offset in dt seconds; the delegate hears of
    // every frame of the slide.
    void setContentOffsetInDuration(CCPoint offset, float dt);

    // The container's scale, kept between the minimum and maximum scale; the
    // point under the zoom centre (the view's centre, or the pinch's) stays.
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float s, float dt);
    float getMinScale() const { return m_fMinScale; }
    void setMinScale(float s) { m_fMinScale = s; }
    float getMaxScale() const { return m_fMaxScale; }
    void setMaxScale(float s) { m_fMaxScale = s; }

    // The smallest and largest offsets that keep the view inside the content.
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    // Puts the container back between the container offsets along the
    // scroll directions.
    void relocateContainer(bool animated);

    // Whether the node (a child of the container) overlaps what the view shows.
    bool isNodeVisible(CCNode* node);
    // Pause / resume the schedulers and actions of the container and its children.
    void pause(CCObject* sender);
    void resume(CCObject* sender);

    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bBounceable) { m_bBounceable = bBounceable; }

    // The view rectangle's size, also the node's own content size.
    CCSize getViewSize() { return m_tViewSize; }
    void setViewSize(CCSize size);

    CCNode* getContainer() { return m_pContainer; }
    // Replaces every child of the scroll view by the container (anchor (0, 0)).
    void setContainer(CCNode* pContainer);

    CCScrollViewDirection getDirection() { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection eDirection) { m_eDirection = eDirection; }

    CCScrollViewDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate* pDelegate) { m_pDelegate = pDelegate; }

    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool bClippingToBounds) { m_bClippingToBounds = bClippingToBounds; }

    // The view rectangle in world space.
    CCRect getViewRect();

    // ---- the engine's touch path ----
    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    // Turning touches off also ends a drag in progress.
    void setTouchEnabled(bool e) override;

    // ---- the game's touch path ----
    // Drag (4) moves the container by the touch's movement along the scroll
    // directions, kept between the insets; drag end (8) starts the inertia.
    unsigned int rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) override;

    // The container's content size, set here.
    void setContentSize(const CCSize& size) override;
    const CCSize& getContentSize() const override;
    // Recomputes the insets from the view and container sizes.
    void updateInset();

    // Clips the children to the view rectangle.
    void visit() override;
    // Children other than the container go into the container, anchored at (0, 0).
    using CCLayer::addChild;
    void addChild(CCNode* child, int zOrder, int tag) override;

    // End of an animated scroll (the container is the node).
    void stoppedAnimatedScroll(CCNode* node);

protected:
    // One frame of inertia: the scroll distance carries on, decaying, until
    // it is small or the content reaches the insets; then the content slides
    // back inside. Scheduled every frame when a drag ends.
    virtual void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void animatedZoomStep(float dt);
    void beforeDraw();
    void afterDraw();

    CCScrollViewDelegate* m_pDelegate;
    CCScrollViewDirection m_eDirection;
    bool m_bDragging;
    CCNode* m_pContainer;  // retained; also a child
    bool m_bTouchMoved;
    // Movement of the last drag step; the inertia continues it.
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength;  // pinch distance, 0 without a pinch
    CCArray* m_pTouches;   // retained
    CCSize m_tViewSize;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    float m_fMinScale;
    float m_fMaxScale;
    CCPoint m_fMinInset;
    CCPoint m_fMaxInset;
    CCRect m_tParentScissorRect;
    bool m_bScissorRestored;
    bool m_bScissorActive;
    float m_fZoomFrom;
    float m_fZoomTo;
    float m_fZoomDuration;
    float m_fZoomElapsed;
};

NS_CC_EXT_END

// The scroll view: sizes, container and offsets; the game's drag events
// (direction filter, clamp at the insets, the scroll distance the clamp
// leaves); the inertia frame by frame on the stepped clock; the engine's own
// touch path; zoom; and offscreen renders of the clip to the view rectangle.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos-ext.h"

using namespace cocos2d;
USING_NS_CC_EXT;

namespace ccscrollview_test {

const float kWinHeight = 720.0f;  // the none view's frame, used as design size

// Opens up what subclasses of the scroll view work with.
class ProbeScrollView : public CCScrollView {
public:
    // Returns an autoreleased view, so a caller has to add it to a parent or retain it before the
    // pool is emptied. With no container given, the view provides its own, which the tests reach
    // through getContainer.
    static ProbeScrollView* make(const CCSize& viewSize, CCNode* container = nullptr) {
        ProbeScrollView* view = new ProbeScrollView();
        if (!view->initWithViewSize(viewSize, container)) {
            delete view;
            return nullptr;
        }
        view->autorelease();
        return view;
    }
    CCPoint scrollDistance() const { return m_tScrollDistance; }
    // Sets the bare flag without any touch, which lets a test see how the running inertia reacts
    // to the flag alone.
    void setDragging(bool dragging) { m_bDragging = dragging; }
    CCPoint minInset() const { return m_fMinInset; }
    CCPoint maxInset() const { return m_fMaxInset; }
    int inertiaSteps = 0;

protected:
    // Counts the inertia frames and leaves the work to the base class. A test can thus tell that
    // no step ran, which an unchanged offset alone would not prove.
    void deaccelerateScrolling(float dt) override {
        ++inertiaSteps;
        CCScrollView::deaccelerateScrolling(dt);
    }
};

class RecordingDelegate : public CCScrollViewDelegate {
public:
    void scrollViewDidScroll(CCScrollView* view) override {
        ++scrolls;
        // Keeps the whole path, because some offsets are reached and left again within a run, such
        // as the inset before the content slides back.
        offsets.push_back(view->getContentOffset());
    }
    void scrollViewDidZoom(CCScrollView* view) override {
        ++zooms;
        lastZoom = view->getZoomScale();
    }
    int scrolls = 0;
    int zooms = 0;
    float lastZoom = 0;
    std::vector<CCPoint> offsets;
};

// A touch that moved from one GL point to another (the touch keeps view
// coordinates). Held by the array given, as a dispatcher holds its touches.
CCTouch* touchMoving(CCArray* holder, const CCPoint& fromGL, const CCPoint& toGL, int id = 0) {
    CCTouch* touch = new CCTouch();
    holder->addObject(touch);
    // The array's reference is now the only one, so the returned pointer is good for as long as
    // the array holds the touch.
    touch->release();
    // The first call sets the starting point and the second turns it into the previous point, so
    // the touch's delta is toGL minus fromGL. View coordinates count y downwards: GL y 300 is
    // stored as 720 - 300 = 420.
    touch->setTouchInfo(id, fromGL.x, kWinHeight - fromGL.y);
    touch->setTouchInfo(id, toGL.x, kWinHeight - toGL.y);
    return touch;
}

// Keeps the touch's id. The point it had becomes the previous one, so successive calls describe a
// path and each delta covers just the last stretch.
void moveTouchTo(CCTouch* touch, const CCPoint& toGL) {
    touch->setTouchInfo(touch->getID(), toGL.x, kWinHeight - toGL.y);
}

std::string str(const CCPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

bool near(const CCPoint& a, const CCPoint& b, float tolerance = 1e-3f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

// A running scene on the none view (1280 x 720) and a stepped clock. Views
// are 200 x 100 over 600 x 400 of content: container offsets from
// (-400, -300) to (0, 0), insets from (-440, -320) to (40, 20).
class ScrollViewTest : public ::testing::Test {
protected:
    // The stepped clock is set before the director is used, so that frame times come from it. One
    // frame is run to make the scene current, since views added to a running scene become active
    // at once.
    void SetUp() override {
        engine_test_support::useSteppedClock();
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        m_scene = CCScene::create();
        director->runWithScene(m_scene);
        frames(1);
        m_touches = CCArray::create();
        // The array comes autoreleased and the main loop empties the pool after a frame, so
        // without this reference the touches would be lost at the first call of frames.
        m_touches->retain();
    }
    // The touches are released before the engine is purged, and the pool is emptied after that, so
    // objects handed to it during the purge go as well. The clock is put back last.
    void TearDown() override {
        CC_SAFE_RELEASE_NULL(m_touches);
        engine_test_support::purgeEngine();
        CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::restoreClock();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the loop runs, so a frame sees a delta of 1/60 second. Ten
            // frames are about 0.17 seconds, slightly more than the 0.15 second slide.
            CCClock::advance(1.0 / 60.0);
            CCDirector::sharedDirector()->mainLoop();
        }
    }
    ProbeScrollView* addView(CCScrollViewDirection direction) {
        ProbeScrollView* view = ProbeScrollView::make(CCSize(200, 100));
        // Sets the container's size, from which the limits follow: 200 - 600 = -400 and 100 - 400
        // = -300. The insets lie a fifth of the view size further out, 40 across and 20 up.
        view->setContentSize(CCSize(600, 400));
        view->setDirection(direction);
        m_scene->addChild(view);
        return view;
    }

    CCTouch* touchMoving(const CCPoint& fromGL, const CCPoint& toGL, int id = 0) {
        return ccscrollview_test::touchMoving(m_touches, fromGL, toGL, id);
    }

    CCScene* m_scene = nullptr;
    CCArray* m_touches = nullptr;
};

}  // namespace ccscrollview_test

using ccscrollview_test::ProbeScrollView;
using ccscrollview_test::RecordingDelegate;
using ccscrollview_test::ScrollViewTest;
using ccscrollview_test::near;
using ccscrollview_test::str;

TEST_F(ScrollViewTest, ViewContainerAndOffsetLimits) {
    CCScrollView* plain = CCScrollView::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getViewSize().equals(CCSize(200, 200)));

    ProbeScrollView* view = addView(kCCScrollViewDirectionBoth);
    CCNode* container = view->getContainer();
    ASSERT_NE(container, nullptr);
    container->retain();  // looked at after it is replaced
    EXPECT_EQ(container->getParent(), view);
    EXPECT_TRUE(container->getAnchorPoint().equals(CCPointZero));
    EXPECT_FALSE(container->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_TRUE(view->isBounceable());
    EXPECT_TRUE(view->isClippingToBounds());
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());

    // The content size is the container's; the node's own box is the view.
    EXPECT_TRUE(view->getContentSize().equals(CCSize(600, 400)));
    EXPECT_TRUE(container->getContentSize().equals(CCSize(600, 400)));
    EXPECT_TRUE(view->boundingBox().size.equals(CCSize(200, 100)));
    EXPECT_TRUE(near(view->minContainerOffset(), CCPoint(-400, -300)));
    EXPECT_TRUE(near(view->maxContainerOffset(), CCPointZero));
    EXPECT_TRUE(near(view->minInset(), CCPoint(-440, -320))) << str(view->minInset());
    EXPECT_TRUE(near(view->maxInset(), CCPoint(40, 20))) << str(view->maxInset());

    // A new view size moves the limits and the insets with it.
    view->setViewSize(CCSize(300, 200));
    EXPECT_TRUE(view->boundingBox().size.equals(CCSize(300, 200)));
    EXPECT_TRUE(near(view->minContainerOffset(), CCPoint(-300, -200)));
    // The insets follow the new view: a fifth of 300 is 60 and of 200 is 40, so the minimum is
    // -300 - 60 = -360 and -200 - 40 = -240.
    EXPECT_TRUE(near(view->minInset(), CCPoint(-360, -240))) << str(view->minInset());
    EXPECT_TRUE(near(view->maxInset(), CCPoint(60, 40))) << str(view->maxInset());

    // Other children go into the container, anchored at their corner.
    CCNode* child = CCNode::create();
    // Set to the middle beforehand so that the check below shows addChild resetting it to the
    // corner.
    child->setAnchorPoint(CCPoint(0.5f, 0.5f));
    view->addChild(child, 3, 9);
    EXPECT_EQ(child->getParent(), container);
    EXPECT_EQ(container->getChildByTag(9), child);
    EXPECT_TRUE(child->getAnchorPoint().equals(CCPointZero));

    // A new container replaces every child.
    CCNode* other = CCNode::create();
    other->setContentSize(CCSize(1000, 200));
    view->setContainer(other);
    EXPECT_EQ(view->getContainer(), other);
    EXPECT_EQ(view->getChildrenCount(), 1u);
    EXPECT_EQ(container->getParent(), nullptr);
    // The limit is taken from the new container: 300 - 1000 = -700 across, and 200 - 200 = 0
    // leaves no room to scroll up or down.
    EXPECT_TRUE(near(view->minContainerOffset(), CCPoint(-700, 0)));
    // Null leaves the current container in place. Passing the current one again must also not
    // detach it, since replacing a container removes the view's children.
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), other);
    view->setContainer(other);  // the same one again
    EXPECT_EQ(view->getContainer(), other);
    EXPECT_EQ(other->getParent(), view);
    container->release();
}

TEST_F(ScrollViewTest, OffsetsReachTheDelegateAndClampUnlessBounceable) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionBoth);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    EXPECT_EQ(view->getDelegate(), &delegate);

    // A view is bounceable from the start, and then an offset beyond the limits is taken as given.
    // Once that is off, the same request is cut to -400 and 0.
    view->setContentOffset(CCPoint(-500, 30));
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-500, 30)));
    EXPECT_EQ(delegate.scrolls, 1);

    view->setBounceable(false);
    view->setContentOffset(CCPoint(-500, 30));
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-400, 0)));
    EXPECT_EQ(delegate.scrolls, 2);

    // Animated: a slide of 0.15 s, the delegate told of each frame and of the end.
    view->setContentOffset(CCPoint(-100, -50), true);
    // The animated call moves nothing by itself; the slide happens in the frames that follow. Four
    // of them are about 0.07 of the 0.15 seconds, hence an offset strictly between start and goal.
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-400, 0)));
    frames(4);
    const CCPoint midway = view->getContentOffset();
    EXPECT_GT(midway.x, -400);
    EXPECT_LT(midway.x, -100);
    frames(10);
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-100, -50))) << str(view->getContentOffset());
    EXPECT_GE(delegate.scrolls, 2 + 5);
    // The count must stay put once the slide is done, which shows that the view stops reporting
    // when the animation ends.
    const int afterSlide = delegate.scrolls;
    frames(3);
    EXPECT_EQ(delegate.scrolls, afterSlide);
    EXPECT_TRUE(near(delegate.offsets.back(), CCPoint(-100, -50)));

    // relocateContainer brings an offset past the ends back, along the scroll directions only.
    view->setBounceable(true);
    view->setDirection(kCCScrollViewDirectionHorizontal);
    view->setContentOffset(CCPoint(30, 15));
    view->relocateContainer(false);
    // Only x is brought back, from 30 to 0. The 15 in y lies past its limit too but stays, because
    // the view scrolls horizontally.
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(0, 15)));
}

TEST_F(ScrollViewTest, NativeDragFollowsTheDirectionAndStopsAtTheInsets) {
    struct Case {
        const char* label;
        CCScrollViewDirection direction;
        CCPoint start;
        CCPoint delta;
        CCPoint offset;
        // The distance the inertia would start from. When the offset is cut, the part cut off is
        // added to the movement: 10 + 25 = 35 is cut to 20, so the distance becomes 25 + 15 = 40.
        CCPoint distance;
    };
    const Case cases[] = {
        {"horizontal ignores vertical movement", kCCScrollViewDirectionHorizontal, CCPoint(0, 0), CCPoint(-30, 25),
         CCPoint(-30, 0), CCPoint(-30, 0)},
        {"vertical ignores horizontal movement", kCCScrollViewDirectionVertical, CCPoint(0, -100), CCPoint(-30, 25),
         CCPoint(0, -75), CCPoint(0, 25)},
        {"both keeps the whole movement", kCCScrollViewDirectionBoth, CCPoint(-100, -100), CCPoint(-30, 15),
         CCPoint(-130, -85), CCPoint(-30, 15)},
        {"none moves as the engine's default does", kCCScrollViewDirectionNone, CCPoint(-100, -100), CCPoint(-30, 15),
         CCPoint(-130, -85), CCPoint(-30, 15)},
        // -430 - 30 = -460 is cut to -440: the distance is the movement plus the 20 cut off.
        {"past the end stays at the inset", kCCScrollViewDirectionHorizontal, CCPoint(-430, 0), CCPoint(-30, 0),
         CCPoint(-440, 0), CCPoint(-50, 0)},
        {"past the start stays at the inset", kCCScrollViewDirectionVertical, CCPoint(0, 10), CCPoint(0, 25),
         CCPoint(0, 20), CCPoint(0, 40)},
        {"both axes cut", kCCScrollViewDirectionBoth, CCPoint(30, -310), CCPoint(20, -20), CCPoint(40, -320),
         CCPoint(30, -30)},
    };
    for (const Case& c : cases) {
        ProbeScrollView* view = addView(c.direction);
        view->setTouchFlags(0x2000000C);
        RecordingDelegate delegate;
        view->setDelegate(&delegate);
        view->setContentOffset(c.start);
        // The point (300, 300) is outside the 200 x 100 view at the origin. Native events are not
        // checked against the view's rectangle here, so the drag works all the same.
        CCTouch* touch = touchMoving(CCPoint(300, 300), CCPoint(300, 300) + c.delta);

        // The answer 4 is the drag's bit, which 0x2000000C contains; with no flags set the same
        // event answers 0.
        EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, touch), 4u) << c.label;
        EXPECT_TRUE(near(view->getContentOffset(), c.offset)) << c.label << " offset " << str(view->getContentOffset());
        EXPECT_TRUE(near(view->scrollDistance(), c.distance)) << c.label << " distance " << str(view->scrollDistance());
        EXPECT_TRUE(view->isTouchMoved()) << c.label;
        EXPECT_FALSE(view->isDragging()) << c.label;
        // One report comes from setting the start offset and one from the drag, so even a drag
        // that is cut at the inset reports a single time.
        EXPECT_EQ(delegate.scrolls, 2) << c.label;
        // The delegate is local to this round of the loop, so it is taken off the view before it
        // is destroyed.
        view->setDelegate(nullptr);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, NativeEventsAnswerWithTheFlagsTheyShare) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    CCTouch* touch = touchMoving(CCPoint(300, 300), CCPoint(290, 300));
    // Without the flags the drag still moves the content; the answer is what the flags name.
    EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, touch), 0u);
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-10, 0)));
    // Holds the bits 4, 8 and 0x200, so the drag, its end and the press answer with these. The
    // click shares no bit with it and answers 0.
    view->setTouchFlags(0x20000E0C);
    EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDragEnd, touch), 8u);
    EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventClick, touch), 0u);
    EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventPress, touch), 0x200u);
    // A drag without a touch only marks the drag.
    EXPECT_EQ(view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, nullptr), 4u);
    EXPECT_TRUE(view->isTouchMoved());
}

TEST_F(ScrollViewTest, InertiaDecaysUntilSlow) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    view->setContentOffset(CCPoint(-200, 0));
    CCTouch* touch = touchMoving(CCPoint(300, 300), CCPoint(290, 300));
    view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, touch);
    view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDragEnd, touch);
    // Ending the drag only sets the inertia going; its first step comes with a later frame.
    EXPECT_EQ(view->inertiaSteps, 0);

    // Each frame moves by the distance, which then keeps 95 %; it stops once at most 1.
    float x = -210, d = -10;
    int steps = 0;
    do {
        x += d;
        d *= 0.95f;
        ++steps;
    } while (std::fabs(d) > 1.0f);
    // The additional frames leave room for the timer's starting frame and show that no step
    // follows once the inertia has stopped.
    frames(steps + 20);
    EXPECT_EQ(view->inertiaSteps, steps);
    // The tolerance covers rounding that adds up over the steps.
    EXPECT_NEAR(view->getContentOffset().x, x, 0.05);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, 0);
    EXPECT_LE(std::fabs(view->scrollDistance().x), 1.0f);
    // Each step told the delegate.
    EXPECT_GE(delegate.scrolls, 2 + steps);
    const CCPoint resting = view->getContentOffset();
    frames(5);
    EXPECT_TRUE(near(view->getContentOffset(), resting));
}

TEST_F(ScrollViewTest, InertiaStopsAtTheInsetAndSlidesBackInside) {
    struct Case {
        const char* label;
        CCScrollViewDirection direction;
        CCPoint start;
        CCPoint delta;
        CCPoint inset;  // where the inertia stops
        CCPoint home;   // where the content slides back to
    };
    // In the first case the drag leads to -410 with a distance of -30, and one step lands on the
    // inset at -440. In the last one the drag leads to 5, a step of 25 to 30, and the next of
    // 23.75 would pass 40 and is cut there. Two steps are therefore the most that a case needs.
    const Case cases[] = {
        {"horizontal end", kCCScrollViewDirectionHorizontal, CCPoint(-380, 0), CCPoint(-30, 0), CCPoint(-440, 0),
         CCPoint(-400, 0)},
        {"vertical end", kCCScrollViewDirectionVertical, CCPoint(0, -290), CCPoint(0, -20), CCPoint(0, -320),
         CCPoint(0, -300)},
        {"horizontal start", kCCScrollViewDirectionHorizontal, CCPoint(-20, 0), CCPoint(25, 0), CCPoint(40, 0),
         CCPoint(0, 0)},
    };
    for (const Case& c : cases) {
        ProbeScrollView* view = addView(c.direction);
        RecordingDelegate delegate;
        view->setDelegate(&delegate);
        view->setContentOffset(c.start);
        CCTouch* touch = touchMoving(CCPoint(300, 300), CCPoint(300, 300) + c.delta);
        view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, touch);
        view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDragEnd, touch);
        frames(30);
        bool reachedInset = false;
        // The content has already slid home when the frames are over, so the stop at the inset can
        // be found only among the offsets recorded on the way.
        for (const CCPoint& p : delegate.offsets) reachedInset = reachedInset || near(p, c.inset);
        EXPECT_TRUE(reachedInset) << c.label;
        EXPECT_LE(view->inertiaSteps, 2) << c.label;
        EXPECT_TRUE(near(view->getContentOffset(), c.home)) << c.label << " " << str(view->getContentOffset());
        view->setDelegate(nullptr);
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ANewDragStopsTheInertiaAndSoDoesANonBounceableEdge) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    view->setContentOffset(CCPoint(-200, 0));
    CCTouch* touch = touchMoving(CCPoint(300, 300), CCPoint(280, 300));
    view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, touch);
    view->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDragEnd, touch);
    frames(2);
    const CCPoint moving = view->getContentOffset();
    // The drag alone brought the content to -220, so a smaller value proves that the inertia was
    // running before it is stopped.
    EXPECT_LT(moving.x, -220);
    // No touch is involved: the dragging flag by itself is enough to end the inertia at the next
    // step, and the content stays where it was.
    view->setDragging(true);
    frames(5);
    EXPECT_TRUE(near(view->getContentOffset(), moving));

    // Not bounceable: the inertia ends at the content's edge itself.
    ProbeScrollView* stiff = addView(kCCScrollViewDirectionHorizontal);
    stiff->setBounceable(false);
    stiff->setContentOffset(CCPoint(-370, 0));
    CCTouch* push = touchMoving(CCPoint(300, 300), CCPoint(280, 300));
    stiff->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDrag, push);
    EXPECT_TRUE(near(stiff->getContentOffset(), CCPoint(-390, 0)));
    stiff->rnOnNativeTouchEvent(CCPointZero, kCCTouchEventDragEnd, push);
    frames(10);
    EXPECT_TRUE(near(stiff->getContentOffset(), CCPoint(-400, 0))) << str(stiff->getContentOffset());
    // The drag ends at -390 with a distance of -20. The first step would reach -410, is cut to the
    // edge at -400 and ends the inertia, with no slide back to follow.
    EXPECT_EQ(stiff->inertiaSteps, 1);
}

TEST_F(ScrollViewTest, EngineTouchesDragAfterTheThresholdAndThenCoast) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    view->setPosition(CCPoint(100, 100));  // the view covers (100, 100) - (300, 200)

    // A touch that begins outside the view's rectangle is refused, so the dispatcher can offer it
    // to others.
    EXPECT_FALSE(view->ccTouchBegan(touchMoving(CCPoint(50, 50), CCPoint(50, 50), 7), nullptr));

    CCTouch* touch = touchMoving(CCPoint(150, 150), CCPoint(150, 150));
    ASSERT_TRUE(view->ccTouchBegan(touch, nullptr));
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());

    struct Step {
        float x, y;
        float offsetX;
        bool moved;
        const char* what;
    };
    // The threshold counts movement along the scroll axis: the first step goes 8 up but only 4
    // across and does not start a drag. The second is 10 from the start, and the drag begins from
    // there, which leaves the offset at 0. From 140 to 120 the content then moves by -20, and to
    // 110 by another -10.
    const Step steps[] = {
        {146, 158, 0, false, "4 points along the axis is not a drag yet"},
        {140, 150, 0, true, "past 7 the drag starts without a jump"},
        {120, 170, -20, true, "then the content follows along x only"},
        {110, 150, -30, true, "and again"},
    };
    for (const Step& s : steps) {
        ccscrollview_test::moveTouchTo(touch, CCPoint(s.x, s.y));
        view->ccTouchMoved(touch, nullptr);
        EXPECT_NEAR(view->getContentOffset().x, s.offsetX, 1e-3) << s.what;
        EXPECT_FLOAT_EQ(view->getContentOffset().y, 0) << s.what;
        EXPECT_EQ(view->isTouchMoved(), s.moved) << s.what;
    }
    // Holds the last movement alone, 110 - 120 = -10, not the sum of the drag. This is what the
    // inertia starts from.
    EXPECT_TRUE(near(view->scrollDistance(), CCPoint(-10, 0)));

    view->ccTouchEnded(touch, nullptr);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FALSE(view->isTouchMoved());
    // The first frame starts the timer and three steps follow: -30 goes to -40, -49.5 and about
    // -58.5, so the check against -50 needs all three.
    frames(4);
    EXPECT_LT(view->getContentOffset().x, -50);
    EXPECT_GT(view->inertiaSteps, 0);

    // A cancelled touch ends the drag without inertia; so does switching touches off.
    ProbeScrollView* other = addView(kCCScrollViewDirectionVertical);
    CCTouch* second = touchMoving(CCPoint(20, 20), CCPoint(20, 20), 1);
    ASSERT_TRUE(other->ccTouchBegan(second, nullptr));
    ccscrollview_test::moveTouchTo(second, CCPoint(35, 60));
    other->ccTouchMoved(second, nullptr);
    ccscrollview_test::moveTouchTo(second, CCPoint(40, 80));
    other->ccTouchMoved(second, nullptr);
    // The move to y 60 only starts the drag, and the one to y 80 shifts the content by 20. That is
    // past the limit of 0, which a bounceable view allows while it is dragged.
    EXPECT_TRUE(near(other->getContentOffset(), CCPoint(0, 20)));
    other->ccTouchCancelled(second, nullptr);
    EXPECT_FALSE(other->isDragging());
    frames(3);
    EXPECT_EQ(other->inertiaSteps, 0);
    // The cancelled touch can begin anew, which also shows that the view let go of it.
    ASSERT_TRUE(other->ccTouchBegan(second, nullptr));
    other->setTouchEnabled(false);
    EXPECT_FALSE(other->isDragging());

    other->setVisible(false);
    EXPECT_FALSE(other->ccTouchBegan(second, nullptr));
}

TEST_F(ScrollViewTest, TwoTouchesPinchTheZoom) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionBoth);
    view->setMaxScale(4);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    CCTouch* a = touchMoving(CCPoint(40, 50), CCPoint(40, 50), 1);
    CCTouch* b = touchMoving(CCPoint(100, 50), CCPoint(100, 50), 2);
    ASSERT_TRUE(view->ccTouchBegan(a, nullptr));
    ASSERT_TRUE(view->ccTouchBegan(b, nullptr));
    // The second touch turns the drag into a pinch, so the view no longer counts as dragged.
    EXPECT_FALSE(view->isDragging());
    // The fingers were 60 apart and are now 120, which doubles the zoom; the maximum of 4 does not
    // interfere. The midpoint is the one from the start of the pinch: 70 - 70 * 2 = -70 and 50 -
    // 50 * 2 = -50.
    ccscrollview_test::moveTouchTo(b, CCPoint(160, 50));
    view->ccTouchMoved(b, nullptr);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    EXPECT_EQ(delegate.zooms, 1);
    // The pinch's midpoint (70, 50) keeps the content under it.
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-70, -50))) << str(view->getContentOffset());
}

TEST_F(ScrollViewTest, ZoomKeepsTheCentreAndStaysInItsRange) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionBoth);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    EXPECT_FLOAT_EQ(view->getMinScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->getMaxScale(), 2.0f);

    view->setZoomScale(3.0f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    // The content point (100, 50) under the view's centre stays there.
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-100, -50))) << str(view->getContentOffset());
    EXPECT_EQ(delegate.zooms, 1);
    EXPECT_FLOAT_EQ(delegate.lastZoom, 2.0f);
    EXPECT_GE(delegate.scrolls, 1);
    // The limits use the scaled content, 1200 x 800 at a zoom of 2. The insets still add a fifth
    // of the unscaled view, so x goes from -1000 to -1040.
    EXPECT_TRUE(near(view->minContainerOffset(), CCPoint(200 - 1200, 100 - 800)));
    EXPECT_TRUE(near(view->minInset(), CCPoint(-1040, -720))) << str(view->minInset());

    view->setZoomScale(0.1f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.5f);
    // The zoom is already 0.5, so nothing changes and the delegate is not told. The two reports
    // are those for 2.0 and 0.5.
    view->setZoomScale(0.5f);
    EXPECT_EQ(delegate.zooms, 2);

    view->setZoomScale(1.0f, true);
    // As with an animated offset, the value stays until frames run, then passes through the range
    // and arrives after the slide.
    EXPECT_FLOAT_EQ(view->getZoomScale(), 0.5f);
    frames(4);
    EXPECT_GT(view->getZoomScale(), 0.5f);
    EXPECT_LT(view->getZoomScale(), 1.0f);
    frames(10);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.0f);
}

TEST_F(ScrollViewTest, VisibleNodesAndPausedContent) {
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    CCNode* item = CCNode::create();
    item->setContentSize(CCSize(50, 50));
    item->setPosition(CCPoint(250, 10));
    view->addChild(item);
    // The item covers x 250 to 300 while the view shows 0 to 200. Scrolled by -100 it covers 150
    // to 200 and comes into sight.
    EXPECT_FALSE(view->isNodeVisible(item));
    view->setContentOffset(CCPoint(-100, 0));
    EXPECT_TRUE(view->isNodeVisible(item));
    EXPECT_FALSE(view->isNodeVisible(nullptr));

    item->runAction(CCMoveBy::create(1.0f, CCPoint(60, 0)));
    // Pausing the view reaches the nodes inside its container, so the item's action stands still.
    // After resuming, 70 frames are about 1.17 seconds and let the one second move finish with its
    // full 60 points.
    view->pause(nullptr);
    frames(10);
    EXPECT_FLOAT_EQ(item->getPositionX(), 250);
    view->resume(nullptr);
    frames(70);
    EXPECT_NEAR(item->getPositionX(), 310, 1e-3);
}

TEST_F(ScrollViewTest, TheEngineDispatcherDeliversTouchesOnceRunning) {
    // The scene is already running, so adding the view is enough to have the dispatcher deliver
    // touches to it. No frame is run in this test, so the autoreleased set below also stays alive
    // to the end.
    ProbeScrollView* view = addView(kCCScrollViewDirectionHorizontal);
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    ASSERT_NE(dispatcher, nullptr);
    CCTouch* touch = touchMoving(CCPoint(50, 50), CCPoint(50, 50), 3);
    CCSet* touches = CCSet::create();
    touches->addObject(touch);
    dispatcher->touchesBegan(touches, nullptr);
    EXPECT_TRUE(view->isDragging());
    // The first move passes the threshold and only starts the drag; the second, from 20 to 10, is
    // the one that moves the content by -10.
    ccscrollview_test::moveTouchTo(touch, CCPoint(20, 50));
    dispatcher->touchesMoved(touches, nullptr);
    ccscrollview_test::moveTouchTo(touch, CCPoint(10, 50));
    dispatcher->touchesMoved(touches, nullptr);
    EXPECT_TRUE(near(view->getContentOffset(), CCPoint(-10, 0))) << str(view->getContentOffset());
    dispatcher->touchesEnded(touches, nullptr);
    EXPECT_FALSE(view->isDragging());
}

// ---- render ----

namespace ccscrollview_test {

class ScrollViewRenderTest : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so nothing is drawn without a
    // context.
    void SetUp() override { ASSERT_TRUE(m_renderer.start(320, 240, 160, 120)) << "no offscreen GL ES 2.0 context"; }
    void TearDown() override { m_renderer.stop(); }
    bool rgbAt(float x, float y, int r, int g, int b) const {
        const ccColor4B got = m_renderer.pixelAtPoint(x, y);
        // The expected colour borrows the alpha that was read, so only red, green and blue are
        // compared, each with a little tolerance for rounding.
        return render_test_support::OffscreenRenderer::colorNear(got, ccc4(r, g, b, got.a), 3);
    }
    struct Probe {
        float x, y;
        int r, g, b;
        const char* what;
    };
    void expectProbes(const Probe* probes, size_t n, const char* step) {
        for (size_t i = 0; i < n; ++i) {
            const Probe& p = probes[i];
            const ccColor4B got = m_renderer.pixelAtPoint(p.x, p.y);
            EXPECT_TRUE(rgbAt(p.x, p.y, p.r, p.g, p.b))
                << step << ": " << p.what << " got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ")";
        }
    }

    render_test_support::OffscreenRenderer m_renderer;
};

}  // namespace ccscrollview_test

using ccscrollview_test::ScrollViewRenderTest;

TEST_F(ScrollViewRenderTest, ContentOutsideTheViewIsClipped) {
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(ccc4(0, 0, 0, 255)));
    CCScrollView* view = CCScrollView::create(CCSize(80, 60));
    view->setPosition(CCPoint(40, 30));  // shows (40, 30) - (120, 90)
    view->setContentSize(CCSize(160, 120));
    // Twice the view in both directions, so without the clip the red would also cover the probes
    // to the right of the view and above it.
    view->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 160, 120));
    scene->addChild(view);
    // Drawn after the view: the clip must be over by then.
    CCLayerColor* after = CCLayerColor::create(ccc4(0, 255, 0, 255), 20, 20);
    // Lies wholly beyond the view's right and upper edges. If the clip were still in force when
    // this sibling is drawn, nothing of it would show.
    after->setPosition(CCPoint(130, 95));
    scene->addChild(after);
    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("ScrollView", "clipped"));
    const Probe probes[] = {
        {45, 35, 255, 0, 0, "inside, bottom-left"},   {115, 85, 255, 0, 0, "inside, top-right"},
        {125, 60, 0, 0, 0, "right of the view"},      {60, 95, 0, 0, 0, "above the view"},
        {35, 60, 0, 0, 0, "left of the view"},        {60, 25, 0, 0, 0, "below the view"},
        {140, 105, 0, 255, 0, "a later sibling draws"},
    };
    expectProbes(probes, sizeof probes / sizeof probes[0], "clipped");

    // Scrolled: the content's right part fills the left of the view only.
    view->setContentOffset(CCPoint(-100, 0));
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("ScrollView", "scrolled"));
    const Probe scrolled[] = {
        {50, 60, 255, 0, 0, "content end inside"},
        {110, 60, 0, 0, 0, "past the content's end"},
    };
    expectProbes(scrolled, sizeof scrolled / sizeof scrolled[0], "scrolled");

    view->setClippingToBounds(false);
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    // The point x 20 is left of the view but within the content's span from -60 to 100, so it
    // turns red as soon as the clip is off.
    EXPECT_TRUE(rgbAt(20, 60, 255, 0, 0)) << "without the clip the content shows outside";
}

TEST_F(ScrollViewRenderTest, AViewInsideAnotherShowsOnlyWhatBothShow) {
    CCScene* scene = CCScene::create();
    scene->addChild(CCLayerColor::create(ccc4(0, 0, 0, 255)));
    // The two views overlap in x 40 to 100 and y 30 to 90, and red may appear only there. The
    // probe at x 110 is inside the inner view but past the outer one's edge, so the inner clip
    // must narrow the outer clip and not replace it.
    CCScrollView* outer = CCScrollView::create(CCSize(100, 120));  // shows x 0 - 100
    outer->setContentSize(CCSize(160, 120));
    CCScrollView* inner = CCScrollView::create(CCSize(80, 60));
    inner->setPosition(CCPoint(40, 30));  // shows (40, 30) - (120, 90)
    inner->setContentSize(CCSize(160, 120));
    inner->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255), 160, 120));
    outer->addChild(inner, 0, 1);
    // After the inner view, inside the outer: the outer clip holds again.
    outer->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255), 160, 20), 1, 2);
    scene->addChild(outer);
    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("ScrollView", "nested"));
    const Probe probes[] = {
        {90, 60, 255, 0, 0, "inside both"},
        {110, 60, 0, 0, 0, "inside the inner view only"},
        {10, 10, 0, 0, 255, "the outer view's later child"},
        {110, 10, 0, 0, 0, "the later child outside the outer view"},
    };
    expectProbes(probes, sizeof probes / sizeof probes[0], "nested");
}

// The page scroll and its page dots: set-up, children and pages, cells over
// grid pages by one running index (and their moves when a cell goes),
// placement and inner size, the chosen page, the paged release (page and
// snap target) and its easing frame by frame on the stepped clock, free
// scrolling clamped at the insets with the engine's inertia after, releases
// with no elapsed time or no view width, the vertical page index, dots and
// arrows in the scroll's parent, and the page event with its arguments.

#include "ui/controls/CommonPageScroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/controls/CommonGrid.h"

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using cocos2d::extension::CCScrollViewDirection;
using cocos2d::extension::kCCScrollViewDirectionBoth;
using cocos2d::extension::kCCScrollViewDirectionHorizontal;
using cocos2d::extension::kCCScrollViewDirectionVertical;
using Tessarine::CommonGrid;
using Tessarine::CommonPage;
using Tessarine::CommonPageScroll;
using Tessarine::GridScrollMode;
using Tessarine::kGridScrollModeFree;
using Tessarine::kGridScrollModePage;

namespace commonpagescroll_test {

// finger() and moveFinger() subtract a GL y from this height because the touch keeps y growing
// downwards: GL 200 is stored as view 520. Both must use the same height, or a plain move would
// gain a false vertical step.
const float kWinHeight = 720.0f;  // the none view's frame
const unsigned int kTouchDown = 0x200;
const unsigned int kSlideMove = 4;
const unsigned int kSlideEnd = 8;
// Holds the three event bits above (0x200 + 8 + 4) plus bit 1 and a high bit. With these flags a
// send() of the three events is answered with the event itself; tests that want the answer 0
// replace the flags.
const unsigned int kScrollFlags = 0x2000020Du;

// A global because the log hook is a plain function without a context pointer. SetUp empties it,
// and lines then pile up for the whole test, so a test that expects the same line twice has to
// clear it in between.
std::vector<std::string> g_scrollLogLines;

// A null line is stored as an empty string, since building a std::string from a null pointer is
// undefined.
void recordScrollLog(const char* line) {
    g_scrollLogLines.push_back(line ? line : "");
}

// Opens up the state the scroll keeps from the engine's scroll view.
class ProbePageScroll : public CommonPageScroll {
public:
    // Gives an autoreleased scroll, or null when the init refuses the data. A caller that runs
    // frames must first add it to a node, because the frame drains the pool and would free a
    // scroll nobody holds.
    static ProbePageScroll* make(CCScrollViewDirection direction, GridScrollMode mode, const CCSize& view,
                                 const CCSize& margin = CCSize(0, 0), unsigned int pageSpace = 0) {
        ProbePageScroll* scroll = new ProbePageScroll();
        if (!scroll->initWithData(direction, mode, margin, pageSpace)) {
            // The object is not in the autorelease pool yet, so a failed init has to be cleaned up
            // by hand.
            delete scroll;
            return nullptr;
        }
        scroll->autorelease();
        // The init makes a view of 100 x 100, so the wanted size can be set after it and not
        // before.
        scroll->setViewSize(view);
        scroll->setTouchFlags(kScrollFlags);
        return scroll;
    }
    using CommonPageScroll::snapToTarget;
    // The scroll distance and the two insets are engine state without a public getter. They are
    // returned by value, so a test sees the state at the moment of the call.
    CCPoint scrollDistance() const { return m_tScrollDistance; }
    CCPoint minInset() const { return m_fMinInset; }
    CCPoint maxInset() const { return m_fMaxInset; }
    // Number of inertia frames run so far; it tells coasting apart from a scroll that merely
    // stands still.
    int inertiaSteps = 0;

protected:
    // Counts first and then runs the engine's step unchanged, so the frame in which the inertia
    // ends is counted too and the motion stays the real one.
    void deaccelerateScrolling(float dt) override {
        ++inertiaSteps;
        CommonPageScroll::deaccelerateScrolling(dt);
    }
};

// Every page event with its arguments.
class PageEvents {
public:
    // Keeps the bare pointer without a retain. Entries may outlive their scroll, so compare the
    // pointer and do not call through it once the scroll has been removed.
    void onPage(CommonPageScroll* scroll, int page) { seen.push_back(std::make_pair(scroll, page)); }
    // The page numbers in the order they were reported, -1 for a touch-down included, so one
    // comparison checks the number, order and values of the events.
    std::vector<int> pages() const {
        std::vector<int> out;
        for (const auto& e : seen) out.push_back(e.second);
        return out;
    }
    std::vector<std::pair<CommonPageScroll*, int>> seen;
};

// The node is autoreleased. A cell that a scroll refuses has no owner and goes when the pool is
// next drained, so it may be used up to the next frame but not after it.
CCNode* cell(float w, float h) {
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(w, h));
    return node;
}

// Runs a real director on a clock that moves only when a test steps it, which makes easing and
// release speeds repeatable. Tests build a scroll, send touch events straight to it, step frames,
// and read the offset, the snap target and the recorded events.
class PageScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty engine, and the stepped clock goes in before the director is used,
        // so the director's first time reading already comes from that clock.
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; the first main loop makes it the running one.
        // Without this frame, nodes added by a test would not be entered and their scheduled
        // easing would not run.
        frames(1);
        touches = cocos2d::CCArray::create();
        // Created after the frame above and retained, because the next frame drains the pool that
        // would otherwise own the array.
        touches->retain();
        g_scrollLogLines.clear();
        cocos2d::CCSetLogHandler(recordScrollLog);
        // The images have known sizes so that scales can be worked out: a 20 x 20 dot shown at 10
        // x 10 has scale 0.5, and so has a 20 x 40 arrow shown at 10 x 20.
        bundle.reset(new image_test_support::TempBundle());
        bundle->write("dots/on.png", image_test_support::solidPng(20, 20, 255, 255, 255));
        bundle->write("dots/off.png", image_test_support::solidPng(20, 20, 90, 90, 90));
        bundle->write("dots/wide.png", image_test_support::solidPng(30, 10, 255, 0, 0));
        bundle->write("arrows/left.png", image_test_support::solidPng(20, 40, 0, 255, 0));
        bundle->write("arrows/right.png", image_test_support::solidPng(20, 40, 0, 0, 255));
    }
    void TearDown() override {
        // The hook is taken off first, so lines logged while the engine is torn down are not
        // recorded. The engine is purged while the image files and the stepped clock are still
        // there, and those two go last.
        cocos2d::CCSetLogHandler(nullptr);
        CC_SAFE_RELEASE_NULL(touches);
        engine_test_support::purgeEngine();
        bundle.reset();
        engine_test_support::restoreClock();
    }
    // Steps the clock before the main loop, so the director sees exactly `dt` as the frame's time.
    // Each loop also drains the autorelease pool, which frees nodes that nothing else holds.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            cocos2d::CCClock::advance(dt);
            director->mainLoop();
        }
    }
    // Compares the whole line, so the number or path inside the brackets is checked along with the
    // wording.
    bool logged(const std::string& line) const {
        for (const std::string& l : g_scrollLogLines)
            if (l == line) return true;
        return false;
    }
    // The delegate points at a member of the fixture. TearDown purges the engine before the
    // fixture is destroyed, so no scroll is left to call it afterwards.
    void listen(CommonPageScroll* scroll) {
        scroll->OnPageChanged += KDX::Delegate<void(CommonPageScroll*, int)>(&events, &PageEvents::onPage);
    }
    // A running scroll of `pages` grid pages of one full-page cell each.
    ProbePageScroll* pagedScroll(CCScrollViewDirection direction, const CCSize& view, unsigned pages,
                                 GridScrollMode mode = kGridScrollModePage, unsigned pageSpace = 0) {
        ProbePageScroll* scroll = ProbePageScroll::make(direction, mode, view, CCSize(0, 0), pageSpace);
        // A unit as large as the view makes one cell fill a page, so `pages` cells give `pages`
        // pages.
        scroll->setGridUnitSize(view);
        // Joins the running scene before the cells are placed, since scheduled easing runs only on
        // a running node.
        scene->addChild(scroll);
        for (unsigned i = 0; i < pages; ++i) scroll->addUnit(cell(view.width, view.height), CommonPageScroll::kAppendIndex, false, false);
        // Placing with index 0 reports page 0. The listener is added one line later so that this
        // first report stays out of the recorded events.
        scroll->placePages(true, false, 0);
        listen(scroll);
        return scroll;
    }

    // A finger at a GL point (the touch keeps view coordinates).
    cocos2d::CCTouch* finger(float x, float y) {
        // The array becomes the sole owner once the creating reference is released. The touch
        // therefore lives through frames that drain the pool, until TearDown drops the array.
        cocos2d::CCTouch* touch = new cocos2d::CCTouch();
        touches->addObject(touch);
        touch->release();
        // Set twice on purpose: each call moves the current point into the previous one, so after
        // the second both are equal and a fresh finger has a movement of zero. One call would
        // leave the previous point at the origin.
        touch->setTouchInfo(0, x, kWinHeight - y);
        touch->setTouchInfo(0, x, kWinHeight - y);
        return touch;
    }
    // The point set before becomes the previous one, so the next slide event carries the
    // difference between the two.
    void moveFinger(cocos2d::CCTouch* touch, float x, float y) { touch->setTouchInfo(0, x, kWinHeight - y); }
    // The position argument stays at the origin because the scroll reads the movement from the
    // touch. The result is the event bit if the scroll took the event, or 0.
    unsigned send(CommonPageScroll* scroll, unsigned event, cocos2d::CCTouch* touch) {
        return scroll->rnOnNativeTouchEvent(CCPoint(0, 0), event, touch);
    }
    // Down, a first move that starts the measure, `seconds` later a move by
    // (dx, dy), release.
    void gesture(CommonPageScroll* scroll, float dx, float dy, double seconds) {
        cocos2d::CCTouch* touch = finger(300, 200);
        send(scroll, kTouchDown, touch);
        // Sent without movement: it starts the time measure that the release speed is worked out
        // from. The speed is then the later move divided by `seconds`, for example -80 over 0.1
        // seconds is 800 points a second to the left.
        send(scroll, kSlideMove, touch);
        // Moves the clock without a main loop, so no easing or inertia runs in the middle of the
        // gesture. The same time is part of the next frame's step; tests that count whole frames
        // pass 0.
        if (seconds > 0) cocos2d::CCClock::advance(seconds);
        moveFinger(touch, 300 + dx, 200 + dy);
        send(scroll, kSlideMove, touch);
        send(scroll, kSlideEnd, touch);
    }

    // The director and the scene are borrowed: the director keeps its scene, and neither pointer
    // may be used after the purge in TearDown.
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    // Owns the fingers made by finger(); TearDown releases it.
    cocos2d::CCArray* touches = nullptr;
    // Shared by the scrolls of one test, so tests that loop over cases clear it between them.
    PageEvents events;
    std::unique_ptr<image_test_support::TempBundle> bundle;
};

// ---- page dots ----

TEST_F(PageScrollTest, PageDotsAreTaggedSpritesWithTheChosenImage) {
    // Dots of 10 x 10 with a gap of 4. Before a page count is set, the content is the size of one
    // dot.
    CommonPage* dots = CommonPage::createWithData("dots/on.png", "dots/off.png", CCSize(10, 10), 4);
    ASSERT_NE(dots, nullptr);
    EXPECT_TRUE(dots->getContentSize().equals(CCSize(10, 10)));
    scene->addChild(dots);

    // A count of 0 and a choice beyond the count are both refused before any dot is made, which
    // the child count of 0 confirms.
    dots->setPage(0, 0);
    EXPECT_TRUE(logged("CommonPage::setPage failed: invalid nCount[0]"));
    dots->setPage(2, 3);  // chosen beyond the count
    EXPECT_EQ(dots->getChildrenCount(), 0u);

    struct Step {
        unsigned count, chosen;
        std::vector<bool> visible;
    };
    // The steps run one after another on the same object. Going from 3 to 2 hides the third dot
    // instead of removing it, and the next step shows it again. The chosen dot counts from 1, so a
    // choice of 0 leaves no dot highlighted.
    const Step steps[] = {
        {3, 2, {true, true, true}},
        {2, 1, {true, true, false}},
        {3, 3, {true, true, true}},
        {1, 0, {true, false, false}},
    };
    for (const Step& s : steps) {
        dots->setPage(s.count, s.chosen);
        EXPECT_EQ(dots->getCount(), s.count);
        EXPECT_EQ(dots->getChosen(), s.chosen);
        // Stays at three even in the steps with one or two dots, because surplus dots are kept
        // hidden for reuse.
        ASSERT_EQ(dots->getChildrenCount(), 3u);
        for (unsigned k = 1; k <= 3; ++k) {
            cocos2d::CCSprite* dot = dynamic_cast<cocos2d::CCSprite*>(dots->getChildByTag(static_cast<int>(k)));
            ASSERT_NE(dot, nullptr) << k;
            EXPECT_EQ(dot->isVisible(), s.visible[k - 1]) << s.count << "/" << s.chosen << " dot " << k;
            // Hidden dots keep whatever image and place they had, so only the shown ones are
            // checked further.
            if (k > s.count) continue;
            EXPECT_EQ(dot->getTexture(), k == s.chosen ? dots->getChooseTexture() : dots->getDischooseTexture())
                << s.count << "/" << s.chosen << " dot " << k;
            EXPECT_FLOAT_EQ(dot->getScaleX(), 0.5f);
            // count x 10 + (count - 1) x 4 wide, dots centred on 5, 19, 33.
            EXPECT_FLOAT_EQ(dot->getPositionX(), 5.0f + (k - 1) * 14.0f);
            EXPECT_FLOAT_EQ(dot->getPositionY(), 5.0f);
        }
        // Three dots give 3 x 10 + 2 x 4 = 38, two give 24 and one gives 10: the gaps lie between
        // the dots, with none at the ends.
        EXPECT_FLOAT_EQ(dots->getContentSize().width, s.count * 10.0f + (s.count - 1) * 4.0f);
    }
    // Unlike a smaller count, a reset really takes the sprites away.
    dots->resetPage();
    EXPECT_EQ(dots->getChildrenCount(), 0u);
    EXPECT_EQ(dots->getCount(), 0u);
}

TEST_F(PageScrollTest, PageDotsOfImagesOfDifferentSizesKeepTheDotSize) {
    // The two images are 30 x 10 and 20 x 20, so switching a dot between them has to change its
    // scale as well as its texture.
    CommonPage* dots = CommonPage::createWithData("dots/wide.png", "dots/off.png", CCSize(10, 10), 0);
    ASSERT_NE(dots, nullptr);
    // Not attached: dots are made but not laid out.
    dots->setPage(2, 1);
    // The size is still that of one dot although there are two, because the row's width is worked
    // out in the layout.
    EXPECT_TRUE(dots->getContentSize().equals(CCSize(10, 10)));
    cocos2d::CCSprite* first = dynamic_cast<cocos2d::CCSprite*>(dots->getChildByTag(1));
    ASSERT_NE(first, nullptr);
    // The first dot is the chosen one and shows the image 30 wide, so its scale is one third.
    EXPECT_FLOAT_EQ(first->getContentSize().width * first->getScaleX(), 10.0f);
    // Choosing the second dot gives the first the image 20 wide. Its scale must go from a third to
    // a half; with the old scale it would be about 6.7 wide.
    dots->setPage(2, 2);
    // The narrower image shows whole, at the dot size.
    EXPECT_FLOAT_EQ(first->getContentSize().width, 20.0f);
    EXPECT_FLOAT_EQ(first->getContentSize().width * first->getScaleX(), 10.0f);
    // The texture rectangle has to shrink with the image. A leftover width of 30 would reach past
    // a texture that is 20 wide.
    EXPECT_FLOAT_EQ(first->getTextureRect().size.width, 20.0f);
}

TEST_F(PageScrollTest, PageDotsWithAMissingImageAreNotMade) {
    // A failure of either image yields null and not a half-made object. Both cases log the same
    // wording, with the path that failed in the brackets.
    EXPECT_EQ(CommonPage::createWithData("dots/none.png", "dots/off.png", CCSize(10, 10), 0), nullptr);
    EXPECT_TRUE(logged("CommonPage::initWithData failed: cannot create choose img from path[dots/none.png]"));
    EXPECT_EQ(CommonPage::createWithData("dots/on.png", "", CCSize(10, 10), 0), nullptr);
    EXPECT_TRUE(logged("CommonPage::initWithData failed: cannot create choose img from path[]"));
}

// ---- set-up, children, pages ----

TEST_F(PageScrollTest, InitMakesAHundredPointViewAndKeepsThePageGapInFreeModeOnly) {
    struct Case {
        CCScrollViewDirection direction;
        GridScrollMode mode;
        unsigned pageSpace, wantSpace;
    };
    // The third row casts 2 to the mode: the scroll keeps the value as given and still drops the
    // gap. A gap of 12 survives only in the free-mode row.
    const Case cases[] = {
        {kCCScrollViewDirectionHorizontal, kGridScrollModePage, 12, 0},
        {kCCScrollViewDirectionVertical, kGridScrollModeFree, 12, 12},
        {kCCScrollViewDirectionHorizontal, static_cast<GridScrollMode>(2), 12, 0},
    };
    for (const Case& c : cases) {
        CommonPageScroll* scroll = CommonPageScroll::create(c.direction, c.mode, CCSize(5, 10), c.pageSpace);
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(scroll->getViewSize().equals(CCSize(100, 100)));
        EXPECT_EQ(scroll->getDirection(), c.direction);
        EXPECT_EQ(scroll->getMode(), c.mode);
        EXPECT_EQ(scroll->getPageSpace(), c.wantSpace);
        EXPECT_EQ(scroll->getUnitCountsPerGridPage(), 0u);
        // Masks out two bits and asks for both; other flags the container may carry do not matter
        // here.
        EXPECT_EQ(scroll->getContainer()->getTouchFlags() & 0x60000000u, 0x60000000u);
        // The margin counts on both sides: 100 - 2 x 5 = 90 wide and 100 - 2 x 10 = 80 high. The
        // page size is worked out from the current view, as the checks after setViewSize show.
        EXPECT_TRUE(scroll->getPageSize().equals(CCSize(90, 80)));
        scroll->setViewSize(CCSize(300, 200));
        EXPECT_TRUE(scroll->getViewSize().equals(CCSize(300, 200)));
        EXPECT_TRUE(scroll->getPageSize().equals(CCSize(290, 180)));
        // Margins wider than the view leave an empty page, not a negative one.
        scroll->setViewSize(CCSize(8, 200));
        // 8 - 2 x 5 would be -2, which is cut to 0, while the height is still 200 - 20 = 180.
        EXPECT_TRUE(scroll->getPageSize().equals(CCSize(0, 180)));
        EXPECT_EQ(scroll->getChoosedPageIndex(), 0u);
    }
}

TEST_F(PageScrollTest, ChildrenFromOutsideStayOnTheScrollAndOnlyPagesScroll) {
    // The engine's own scroll view hands added children to its container. This one keeps them on
    // itself, so frames and decorations stand still while the pages move.
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(200, 100));
    CCNode* one = cell(1, 1);
    one->setZOrder(4);
    one->setTag(44);
    CCNode* two = cell(1, 1);
    two->setTag(55);
    CCNode* three = cell(1, 1);
    // The overload without numbers must take the z order and tag the node already has, here 4 and
    // 44.
    scroll->addChild(one);
    scroll->addChild(two, 6);
    scroll->addChild(three, 7, 77);
    for (CCNode* n : {one, two, three}) EXPECT_EQ(n->getParent(), scroll);
    EXPECT_EQ(one->getZOrder(), 4);
    EXPECT_EQ(one->getTag(), 44);
    EXPECT_EQ(two->getZOrder(), 6);
    EXPECT_EQ(two->getTag(), 55);
    EXPECT_EQ(three->getTag(), 77);
    // The container holds pages and nothing else; a stray child in it would scroll along with
    // them.
    EXPECT_EQ(scroll->getContainer()->getChildrenCount(), 0u);
    // Nothing is expected of a null child except that the call returns.
    scroll->addChild(nullptr);
}

TEST_F(PageScrollTest, PagesGoIntoTheContainerAtAnIndexScaledToThePageSize) {
    CommonPageScroll* scroll =
        ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(200, 100), CCSize(10, 0));
    // The anchor starts in the middle so that the reset to the corner can be seen. Pages are
    // placed by their lower left corner, so another anchor would shift them.
    CCNode* a = cell(90, 50);
    a->setAnchorPoint(CCPoint(0.5f, 0.5f));
    CCNode* b = cell(0, 100);
    CCNode* c = cell(180, 100);
    ASSERT_TRUE(scroll->addPage(a, 0, 7, true));
    // Inserting at 0 pushes the first page to index 1. Index 2 then equals the page count, which
    // is still accepted and appends.
    ASSERT_TRUE(scroll->addPage(b, 0, 8, true));
    ASSERT_TRUE(scroll->addPage(c, 2, 9, false));
    EXPECT_EQ(scroll->getPage(0), b);
    EXPECT_EQ(scroll->getPage(1), a);
    EXPECT_EQ(scroll->getPage(2), c);
    EXPECT_EQ(a->getParent(), scroll->getContainer());
    EXPECT_EQ(a->getTag(), 7);
    EXPECT_TRUE(a->getAnchorPoint().equals(CCPoint(0, 0)));
    EXPECT_FLOAT_EQ(a->getScaleX(), 2.0f);  // page 180 x 100
    EXPECT_FLOAT_EQ(a->getScaleY(), 2.0f);
    // The width of 0 cannot be divided by, so that axis keeps the scale 1. The height already
    // fits: 100 / 100 = 1.
    EXPECT_FLOAT_EQ(b->getScaleX(), 1.0f);  // empty axis unscaled
    EXPECT_FLOAT_EQ(b->getScaleY(), 1.0f);

    // Index 5 lies beyond the count of 3. This refusal, the null page and the page added twice all
    // leave the count as it was.
    EXPECT_FALSE(scroll->addPage(cell(1, 1), 5, 0, false));
    EXPECT_TRUE(logged("CommonPageScroll::addPage failed: invaild nPage[5]"));
    EXPECT_FALSE(scroll->addPage(nullptr, 0, 0, false));
    EXPECT_FALSE(scroll->addPage(a, 0, 0, false));
    EXPECT_TRUE(logged("CommonPageScroll::addPage failed: already has pUnit"));
    EXPECT_EQ(scroll->getPageCount(), 3u);

    EXPECT_FALSE(scroll->removePage(3));
    EXPECT_TRUE(logged("CommonPageScroll::removePage failed: invalid nPage[3]"));
    EXPECT_TRUE(scroll->removePageByTag(7));
    // Reading the removed node still works because its creation reference sits in the autorelease
    // pool, and no frame has run since.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FALSE(scroll->removePageByTag(7));
    // After the removal by tag the order is b, c, so index 0 takes b and leaves c.
    EXPECT_TRUE(scroll->removePage(0));
    EXPECT_EQ(scroll->getPageCount(), 1u);
    EXPECT_EQ(scroll->getPage(0), c);
    EXPECT_EQ(scroll->getContainer()->getChildrenCount(), 1u);
}

// ---- cells ----

// Which running-index tags each page holds.
std::vector<std::vector<int>> pageTags(CommonPageScroll* scroll) {
    // One list per page in page order. A page that is not a grid gives an empty list, just like a
    // grid without cells, so use getPageCount() or getUnits() where the difference matters.
    std::vector<std::vector<int>> out;
    for (unsigned p = 0; p < scroll->getPageCount(); ++p) {
        std::vector<int> tags;
        if (CommonGrid* grid = dynamic_cast<CommonGrid*>(scroll->getPage(p))) {
            for (CCNode* unit : grid->getUnits()) tags.push_back(unit->getTag());
        }
        out.push_back(tags);
    }
    return out;
}

TEST_F(PageScrollTest, CellsSpreadOverGridPagesAndRemovalMovesTheLaterOnesUp) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    scroll->setGridCols(3);
    scroll->setGridUnitSize(CCSize(100, 100));
    std::vector<CCNode*> cells;
    // Three columns of 100 fill the width of 300, so a page holds three cells and seven cells need
    // pages of 3, 3 and 1. Each appended cell is tagged with its running index.
    for (int i = 0; i < 7; ++i) {
        cells.push_back(cell(50, 50));
        ASSERT_TRUE(scroll->addUnit(cells.back(), CommonPageScroll::kAppendIndex, true, false));
    }
    EXPECT_EQ(scroll->getUnitCountsPerGridPage(), 3u);
    ASSERT_EQ(scroll->getPageCount(), 3u);
    for (unsigned p = 0; p < 3; ++p) {
        EXPECT_EQ(scroll->getPage(p)->getTag(), static_cast<int>(p));
        EXPECT_TRUE(scroll->getPage(p)->getContentSize().equals(CCSize(300, 100)));
    }
    EXPECT_EQ(pageTags(scroll), (std::vector<std::vector<int>>{{0, 1, 2}, {3, 4, 5}, {6}}));
    // Cells of 50 in units of 100 are scaled by 2, which the third argument of addUnit asks for.
    EXPECT_FLOAT_EQ(cells[0]->getScaleX(), 2.0f);
    EXPECT_EQ(scroll->getUnitCounts(), 7u);
    // Running index 4 is page 4 / 3 = 1, place 4 % 3 = 1. Index 7 is place 1 of the last page,
    // which holds a single cell, so the result is null.
    EXPECT_EQ(scroll->getUnit(4), cells[4]);
    EXPECT_EQ(scroll->getUnit(7), nullptr);
    EXPECT_EQ(scroll->getUnitByTag(6), cells[6]);
    EXPECT_EQ(scroll->getUnitByTag(9), nullptr);

    CCNode* third = scroll->getPage(2);
    // Held by the test so that its parent can still be read after the scroll has dropped the
    // emptied page.
    third->retain();
    // The gap at index 1 is filled from the following page, whose gap is in turn filled from the
    // one after. The moved cells change parent, keep their scale and get their new position at
    // once.
    ASSERT_TRUE(scroll->removeUnit(1));
    // 3 moves to the first page, 6 to the second, the third page goes; tags stay.
    EXPECT_EQ(pageTags(scroll), (std::vector<std::vector<int>>{{0, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(third->getParent(), nullptr);
    third->release();
    EXPECT_EQ(cells[3]->getParent(), scroll->getPage(0));
    EXPECT_EQ(cells[6]->getParent(), scroll->getPage(1));
    EXPECT_FLOAT_EQ(cells[3]->getScaleX(), 2.0f);
    // Moved cells are placed: the first page's third place.
    EXPECT_FLOAT_EQ(cells[3]->getPositionX(), 200.0f);
    EXPECT_FLOAT_EQ(cells[6]->getPositionX(), 200.0f);
    // Index and tag part ways after a removal: the cell with tag 3 now has index 2. Look cells up
    // by tag if they must be found again later.
    EXPECT_EQ(scroll->getUnit(2), cells[3]);

    struct Removal {
        unsigned long index;
        bool ok;
        std::vector<std::vector<int>> want;
    };
    const Removal removals[] = {
        {5, true, {{0, 2, 3}, {4, 5}}},   // the last cell of the full last page
        {6, false, {{0, 2, 3}, {4, 5}}},  // beyond the pages
        {5, false, {{0, 2, 3}, {4, 5}}},  // beyond the cells of the last page
        {0, true, {{2, 3, 4}, {5}}},
        {3, true, {{2, 3, 4}}},           // the emptied page goes
        {0, true, {{3, 4}}},
    };
    // The removals build on each other, and the numbers are running indexes and not tags. The
    // first takes index 5, which is place 2 of page 1 and holds the cell tagged 6.
    for (const Removal& r : removals) {
        EXPECT_EQ(scroll->removeUnit(r.index), r.ok) << r.index;
        EXPECT_EQ(pageTags(scroll), r.want) << r.index;
    }
    // The gap in the last page is closed at once.
    EXPECT_FLOAT_EQ(scroll->getUnitByTag(3)->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(scroll->getUnitByTag(4)->getPositionX(), 100.0f);
}

TEST_F(PageScrollTest, AddUnitInsertsByRunningIndexAndRefusesWhatWouldLeaveGaps) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    scroll->setGridCols(3);
    struct Add {
        unsigned long index;
        bool ok;
        const char* line;
        unsigned wantPages;
    };
    // The cells of a refused index must not cost a page: the first row asks for place 2 of page 1
    // while there are no pages, and none is made. With four cells held, index 5 is refused because
    // the next free place is 4.
    const Add adds[] = {
        {5, false, "CommonPageScroll::addUnit failed: invaild nIndex[5]", 0},  // nothing made for it
        {0, true, nullptr, 1},
        {1, true, nullptr, 1},
        {3, false, "CommonPageScroll::addUnit failed: invaild nIndex[3]", 1},
        {2, true, nullptr, 1},
        {3, true, nullptr, 2},
        {5, false, "CommonPageScroll::addUnit failed: invaild nIndex[5]", 2},
        {1, true, nullptr, 2},  // inserts into the first page, which then holds four
    };
    for (const Add& a : adds) {
        // Index 5 is refused twice with the same text, so an old line would make the second check
        // pass without a new one.
        g_scrollLogLines.clear();
        EXPECT_EQ(scroll->addUnit(cell(10, 10), a.index, false, false), a.ok) << a.index;
        if (a.line) {
            EXPECT_TRUE(logged(a.line)) << a.line;
        }
        EXPECT_EQ(scroll->getPageCount(), a.wantPages) << a.index;
    }
    // Tags are the indexes asked for at insertion and may repeat. The insert at 1 leaves the first
    // page with four cells and does not push one on to the next page.
    EXPECT_EQ(pageTags(scroll), (std::vector<std::vector<int>>{{0, 1, 1, 2}, {3}}));

    CCNode* held = cell(10, 10);
    CCNode* holder = CCNode::create();
    holder->addChild(held);
    // The cell stays with its present parent. It has to be taken out there before a scroll will
    // accept it.
    EXPECT_FALSE(scroll->addUnit(held, CommonPageScroll::kAppendIndex, false, false));
    EXPECT_TRUE(logged("CommonPageScroll::addUnit failed: pUnit already has a parent"));
    EXPECT_FALSE(scroll->addUnit(nullptr, 0, false, false));

    // The last page is not a grid: no append.
    ASSERT_TRUE(scroll->addPage(cell(300, 100), 2, 2, false));
    EXPECT_FALSE(scroll->addUnit(cell(10, 10), CommonPageScroll::kAppendIndex, false, false));
    EXPECT_TRUE(logged("CommonPageScroll::addUnit failed: !pGrid"));
    // Four cells in the first page and one in the second. The refused cells are not counted, and
    // the plain page adds nothing.
    EXPECT_EQ(scroll->getUnitCounts(), 5u);
}

// Reserved pages are empty grids that cells may fill later from their
// first place on, whatever the pages before them hold.
TEST_F(PageScrollTest, ReservedPagesTakeCellsFromTheirFirstPlace) {
    CommonPageScroll* scroll =
        ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    scroll->setGridCols(3);
    // Creates the pages without cells, so the units per page are known (3) while the cell count is
    // still 0.
    ASSERT_TRUE(scroll->reserveGridPages(4));
    EXPECT_EQ(scroll->getPageCount(), 4u);
    EXPECT_EQ(scroll->getUnitCountsPerGridPage(), 3u);
    EXPECT_EQ(scroll->getUnitCounts(), 0u);
    struct Add {
        unsigned long index;
        bool ok;
    };
    // 7 and 10 are not the next place of their page; 12 is past the pages.
    const Add adds[] = {{7, false}, {6, true}, {7, true}, {0, true}, {12, false}, {10, false}};
    // Each index is judged inside its own page: 7 is place 1 of page 2 and must wait until 6 has
    // filled place 0. Pages 0 and 1 may stay empty meanwhile.
    for (const Add& a : adds)
        EXPECT_EQ(scroll->addUnit(cell(10, 10), a.index, false, false), a.ok) << a.index;
    EXPECT_EQ(pageTags(scroll), (std::vector<std::vector<int>>{{0}, {}, {6, 7}, {}}));
    // Found on its third page although there are holes before it, since the lookup divides the
    // index and does not count cells.
    EXPECT_NE(scroll->getUnit(7), nullptr);
    EXPECT_EQ(scroll->getUnit(3), nullptr);
    // Fewer than held: nothing taken away.
    ASSERT_TRUE(scroll->reserveGridPages(2));
    EXPECT_EQ(scroll->getPageCount(), 4u);
}

TEST_F(PageScrollTest, ACellWhosePageIsNotAGridIsRefused) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    scroll->setGridCols(3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(scroll->addUnit(cell(10, 10), i, false, false));
    // The plain page stands where the cells 3 to 5 would go. The scroll refuses index 3 and does
    // not slip a new grid in front of it.
    ASSERT_TRUE(scroll->addPage(cell(300, 100), 1, 1, false));
    CCNode* refused = cell(10, 10);
    EXPECT_FALSE(scroll->addUnit(refused, 3, false, false));
    // A refused cell is left without a parent, so the caller can still use it elsewhere.
    EXPECT_EQ(refused->getParent(), nullptr);
    EXPECT_EQ(scroll->getUnitCounts(), 3u);
    EXPECT_EQ(scroll->getUnit(3), nullptr);
    EXPECT_TRUE(logged("CommonPageScroll::getUnit failed: pages are not grids"));
    EXPECT_FALSE(scroll->removeUnit(3));
    EXPECT_TRUE(logged("CommonPageScroll::removeUnit failed: pages are not grids"));
    EXPECT_EQ(scroll->getPageCount(), 2u);
}

TEST_F(PageScrollTest, PagesThatAreNotGridsTakeNoCells) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    // No grid page has been made, so the number of cells per page is 0. The index is divided by
    // that number, which is why addUnit, getUnit and removeUnit must turn back before they use it.
    ASSERT_TRUE(scroll->addPage(cell(300, 100), 0, 0, false));
    EXPECT_FALSE(scroll->addUnit(cell(10, 10), 0, false, false));
    EXPECT_TRUE(logged("CommonPageScroll::addUnit failed: m_unUnitCountsPerGridPage==0"));
    EXPECT_EQ(scroll->getUnit(0), nullptr);
    EXPECT_FALSE(scroll->removeUnit(0));
    EXPECT_EQ(scroll->getUnitCounts(), 0u);
}

// ---- placement and the chosen page ----

TEST_F(PageScrollTest, HorizontalPagesSitSideBySideAndALastSingleRowIsFitted) {
    CommonPageScroll* scroll =
        ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(320, 100), CCSize(10, 10));
    scene->addChild(scroll);
    listen(scroll);
    // Index 0 would be reported as the chosen page, but without pages there is nothing to choose
    // and no event.
    scroll->placePages(true, true, 0);  // nothing to place yet
    EXPECT_TRUE(events.seen.empty());
    scroll->setGridCols(3);
    scroll->setGridUnitSize(CCSize(100, 80));
    for (int i = 0; i < 7; ++i) scroll->addUnit(cell(100, 80), CommonPageScroll::kAppendIndex, false, false);
    scroll->placePages(true, true, 0);
    // Page size 300 x 80; the last page holds one cell of 100.
    const float wantX[] = {10, 310, 610};
    for (unsigned p = 0; p < 3; ++p) {
        EXPECT_FLOAT_EQ(scroll->getPage(p)->getPositionX(), wantX[p]) << p;
        EXPECT_FLOAT_EQ(scroll->getPage(p)->getPositionY(), 10.0f) << p;
    }
    // The last page holds one cell, so its width shrinks from 300 to the single column of 100. The
    // content loses the unused part: 960 - 220 = 740.
    EXPECT_FLOAT_EQ(scroll->getPage(2)->getContentSize().width, 100.0f);
    EXPECT_FLOAT_EQ(scroll->getContainer()->getContentSize().width, 3 * 320.0f - (320.0f - 100.0f));
    EXPECT_FLOAT_EQ(scroll->getContainer()->getContentSize().height, 100.0f);
    ASSERT_EQ(events.pages(), (std::vector<int>{0}));
    EXPECT_EQ(events.seen[0].first, scroll);
    EXPECT_TRUE(scroll->getContentOffset().equals(CCPoint(0, 0)));

    // -1 in paged mode shows the last page.
    scroll->placePages(false, false, -1);
    EXPECT_EQ(events.pages(), (std::vector<int>{0, 2}));
    // The third page is index 2 at 2 x 300 = 600 to the left, a step of the page width and not of
    // the view width.
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -600.0f);
    // Other negative indexes leave the position alone.
    scroll->placePages(false, false, -2);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -600.0f);
    // A lone page is never fitted.
    CommonPageScroll* lone = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(320, 100));
    lone->setGridCols(3);
    lone->setGridUnitSize(CCSize(100, 80));
    // With a single page there is nothing to scroll to, so it keeps the full width of 320 although
    // it holds one column.
    lone->addUnit(cell(100, 80), 0, false, true);
    EXPECT_FLOAT_EQ(lone->getPage(0)->getContentSize().width, 320.0f);
}

TEST_F(PageScrollTest, VerticalPagesStackFromTheTopAndTheViewStartsThere) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionVertical, kGridScrollModePage, CCSize(300, 300));
    scene->addChild(scroll);
    scroll->setGridRows(2);
    scroll->setGridUnitSize(CCSize(300, 150));
    for (int i = 0; i < 5; ++i) scroll->addUnit(cell(300, 150), CommonPageScroll::kAppendIndex, false, false);
    // Offsets count from the bottom, so the last page sits at 0 and earlier pages are stacked on
    // it: 150 above a last page of 150, then 450. To show the top, the content of 750 in a view of
    // 300 is moved to 300 - 750 = -450.
    scroll->placePages(true, true, -2);
    // Single-column pages are fitted: the last one holds one row of 150.
    const float wantY[] = {450, 150, 0};
    for (unsigned p = 0; p < 3; ++p) EXPECT_FLOAT_EQ(scroll->getPage(p)->getPositionY(), wantY[p]) << p;
    EXPECT_FLOAT_EQ(scroll->getContainer()->getContentSize().height, 750.0f);
    EXPECT_TRUE(scroll->getContentOffset().equals(CCPoint(0, -450)));
    // A page inserted in front comes first on screen too.
    CommonGrid* front = CommonGrid::createWithData(CCSize(300, 150), 2, 1, CCSize(0, 0), 0, 0);
    front->setContentSize(CCSize(300, 300));
    ASSERT_TRUE(scroll->addPage(front, 0, 9, false));
    scroll->placePages(false, false, -2);
    // The three older pages take 150 + 300 + 300 = 750, and the new first page stands on top of
    // them.
    EXPECT_FLOAT_EQ(front->getPositionY(), 750.0f);
    EXPECT_FLOAT_EQ(scroll->getPage(3)->getPositionY(), 0.0f);
}

TEST_F(PageScrollTest, SetChoosedPageIndexMovesTheContentAndReports) {
    struct Case {
        CCScrollViewDirection direction;
        GridScrollMode mode;
        unsigned pageSpace;
        CCSize margin;
        unsigned index;
        CCPoint want;
    };
    // Three pages of a 480 x 300 view.
    const Case cases[] = {
        {kCCScrollViewDirectionHorizontal, kGridScrollModePage, 0, CCSize(0, 0), 2, CCPoint(-960, 0)},
        {kCCScrollViewDirectionHorizontal, kGridScrollModePage, 0, CCSize(0, 0), 1, CCPoint(-480, 0)},
        {kCCScrollViewDirectionHorizontal, kGridScrollModeFree, 10, CCSize(10, 0), 2, CCPoint(-(2 * 460 + 10), 0)},
        {kCCScrollViewDirectionVertical, kGridScrollModePage, 0, CCSize(0, 0), 1, CCPoint(0, 300 - 900 + 300)},
        {kCCScrollViewDirectionVertical, kGridScrollModePage, 0, CCSize(0, 0), 0, CCPoint(0, -600)},
    };
    for (const Case& c : cases) {
        // The event list belongs to the fixture, so reports of the previous case have to go.
        events.seen.clear();
        ProbePageScroll* scroll = ProbePageScroll::make(c.direction, c.mode, CCSize(480, 300), c.margin, c.pageSpace);
        scroll->setGridUnitSize(CCSize(100, 100));
        for (int i = 0; i < 3; ++i) scroll->addUnit(cell(10, 10), CommonPageScroll::kAppendIndex, false, false);
        // Index -2 places the pages without choosing one, which leaves setChoosedPageIndex as the
        // source of the events below.
        scroll->placePages(true, false, -2);
        listen(scroll);
        // In the horizontal paged rows index 2 moves the content by 2 x 480 = 960 to the left. In
        // the vertical ones page 0 lies at 300 - 900 = -600, and page 1 is 300 further up at -300.
        scroll->setChoosedPageIndex(c.index, true, true);
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, c.want.x) << c.index;
        EXPECT_FLOAT_EQ(scroll->getContentOffset().y, c.want.y) << c.index;
        EXPECT_EQ(events.pages(), (std::vector<int>{static_cast<int>(c.index)}));
        // The page count is out of range: nothing at all.
        scroll->setChoosedPageIndex(3, true, true);
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, c.want.x);
        EXPECT_EQ(events.seen.size(), 1u);
        // Without notify or scroll.
        scroll->setChoosedPageIndex(0, false, false);
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, c.want.x);
        EXPECT_EQ(events.seen.size(), 1u);
        // No dots: always page 0.
        EXPECT_EQ(scroll->getChoosedPageIndex(), 0u);
    }
}

TEST_F(PageScrollTest, WithNoPagesAnyIndexActsAsTheOnlyPage) {
    CommonPageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 0);
    ASSERT_TRUE(scroll->createPageCtl(5, "dots/on.png", "dots/off.png", CCSize(10, 10), 2));
    // Index 5 is out of range, but with no pages it is treated as page 0 and reported as such. The
    // dots then show one dot, and it is the chosen one: dots count from 1, page indexes from 0.
    scroll->setChoosedPageIndex(5, true, true);
    EXPECT_EQ(events.pages(), (std::vector<int>{0}));
    EXPECT_EQ(scroll->getPageCtl()->getCount(), 1u);
    EXPECT_EQ(scroll->getPageCtl()->getChosen(), 1u);
    EXPECT_EQ(scroll->getChoosedPageIndex(), 0u);
}

TEST_F(PageScrollTest, ChoosingByTagFindsTheGridPageOfTheCell) {
    CommonPageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(300, 100));
    listen(scroll);
    scroll->setGridCols(3);
    scroll->addPage(cell(300, 100), 0, 50, false);  // a plain page first: skipped
    CommonGrid* grid = CommonGrid::createWithData(CCSize(100, 100), 1, 3, CCSize(0, 0), 0, 0);
    scroll->addPage(grid, 1, 51, false);
    grid->addUnit(cell(10, 10), 0, 4, false);
    // The tag searched for belongs to the cell inside the grid and not to the page, whose tag is
    // 51. False moves the content without an event.
    scroll->setChoosedPageIndexByPageTag(4, false);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -300.0f);
    EXPECT_TRUE(events.seen.empty());
    scroll->setChoosedPageIndexByPageTag(4, true);
    EXPECT_EQ(events.pages(), (std::vector<int>{1}));
    // No cell has this tag, so nothing moves and nothing is reported.
    scroll->setChoosedPageIndexByPageTag(99, true);
    EXPECT_EQ(events.seen.size(), 1u);
}

TEST_F(PageScrollTest, ClearTakesEveryPageAndTheDotsAndReportsPageZero) {
    CommonPageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
    ASSERT_TRUE(scroll->createPageCtl(5, "dots/on.png", "dots/off.png", CCSize(10, 10), 2));
    scroll->setChoosedPageIndex(2, false, true);
    EXPECT_EQ(scroll->getPageCtl()->getChildrenCount(), 3u);
    events.seen.clear();
    // Drops the pages, resets the dots to none and brings the content back to the origin. It
    // reports page 0 even though no page is left, so listeners must not look that page up
    // unchecked.
    scroll->clear();
    EXPECT_EQ(scroll->getPageCount(), 0u);
    EXPECT_EQ(scroll->getContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(scroll->getUnitCounts(), 0u);
    EXPECT_EQ(events.pages(), (std::vector<int>{0}));
    EXPECT_EQ(scroll->getPageCtl()->getCount(), 0u);
    EXPECT_EQ(scroll->getPageCtl()->getChosen(), 0u);
    EXPECT_EQ(scroll->getPageCtl()->getChildrenCount(), 0u);
    EXPECT_TRUE(scroll->getContentOffset().equals(CCPoint(0, 0)));
    // Cells arrive again on fresh grid pages.
    EXPECT_TRUE(scroll->addUnit(cell(10, 10), 0, false, true));
    EXPECT_EQ(scroll->getPageCount(), 1u);
}

// A list emptied after a long one must not scroll over the pages it had.
TEST_F(PageScrollTest, WithEveryPageGoneTheContentIsTheViewsSizeAgain) {
    enum Way { kRemoveAndPlace, kClear };
    // The two ways of emptying must end with the same content size. They differ in the events:
    // placing no pages stays silent, while clear() reports page 0.
    for (Way way : {kRemoveAndPlace, kClear}) {
        SCOPED_TRACE(way == kClear ? "clear" : "removePage, placePages");
        CommonPageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
        ASSERT_FLOAT_EQ(scroll->getContainer()->getContentSize().width, 3 * 480.0f);
        events.seen.clear();
        if (way == kClear) {
            scroll->clear();
        } else {
            while (scroll->getPageCount() > 0) ASSERT_TRUE(scroll->removePage(scroll->getPageCount() - 1));
            scroll->placePages(true, true, -2);
            EXPECT_TRUE(events.seen.empty());  // no page to report
        }
        // A leftover width of 1440 would let the user drag over empty space.
        EXPECT_FLOAT_EQ(scroll->getContainer()->getContentSize().width, 480.0f);
        EXPECT_FLOAT_EQ(scroll->getContainer()->getContentSize().height, 300.0f);
        scroll->removeFromParent();
    }
}

TEST_F(PageScrollTest, AHandlerThatDropsTheScrollDoesNotPullItAwayMidCall) {
    CommonPageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 2);
    // The scene's child list becomes the only holder.
    frames(1);
    struct Dropper {
        void onPage(CommonPageScroll* s, int) { s->removeFromParent(); }
    } dropper;
    scroll->OnPageChanged += KDX::Delegate<void(CommonPageScroll*, int)>(&dropper, &Dropper::onPage);
    scroll->setChoosedPageIndex(1, true, true);
    // The recording listener was added first and has run before the one that removes the scroll.
    // The `scroll` pointer must not be used from here on.
    EXPECT_EQ(events.pages(), (std::vector<int>{1}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// ---- paged release ----

struct ReleaseCase {
    const char* label;
    float startX;   // container x before the gesture
    float moveBy;   // finger movement after the first move
    double seconds; // between the first move and the release
    // The page is the one the release position points at, pushed on by the speed and cut to 0..2.
    // At offset -400 the nearest page is 1 (400 / 480 = 0.83), yet a flick right at 1000 a second
    // ends on page 0.
    int wantPage;
    // Minus the page index times 480.
    float wantTargetX;
};

// Two cases are let go at the same offset, -500: at 800 points a second the scroll stays on page
// 1, at 8000 it goes to page 2. Where no time has passed the speed cannot be a quotient, and the
// position alone decides.
TEST_F(PageScrollTest, APagedReleaseSnapsToThePageItsPositionAndSpeedPointAt) {
    // View 480 wide, three 480-wide pages (content 1440).
    const ReleaseCase cases[] = {
        {"no speed", -500, 0, 0.1, 1, -480},
        {"flick left at 800 per second", -420, -80, 0.1, 1, -480},
        {"strongest flick left", 300, -800, 0.1, 2, -960},
        {"flick right", -500, 100, 0.1, 0, 0},
        {"beyond the last page", -1100, -100, 0.1, 2, -960},
        {"before the first page", 1000, 0, 0.1, 0, 0},
        {"moved with no time passed", -300, -200, 0.0, 1, -480},
        {"still with no time passed", -500, 0, 0.0, 1, -480},
    };
    for (const ReleaseCase& c : cases) {
        events.seen.clear();
        ProbePageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
        ASSERT_FLOAT_EQ(scroll->getContainer()->getContentSize().width, 1440.0f);
        events.seen.clear();
        // Some start offsets lie outside the content on purpose. They stay as set, since a paged
        // scroll does not hold the offset within bounds.
        scroll->setContentOffset(CCPoint(c.startX, 0), false);
        gesture(scroll, c.moveBy, 0, c.seconds);
        // Checked before a frame has run: the content has followed the finger one to one and the
        // snap has not begun.
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, c.startX + c.moveBy) << c.label;
        EXPECT_FALSE(scroll->isDragging()) << c.label;
        EXPECT_TRUE(scroll->isTouchMoved()) << c.label;
        EXPECT_FLOAT_EQ(scroll->getSnapTarget().x, c.wantTargetX) << c.label;
        EXPECT_FLOAT_EQ(scroll->getSnapTarget().y, 0.0f) << c.label;
        // The touch-down reports -1, which is no page, and the release reports the page it has
        // chosen.
        EXPECT_EQ(events.pages(), (std::vector<int>{-1, c.wantPage})) << c.label;
        // The easing takes it there.
        frames(60);
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, c.wantTargetX) << c.label;
        scroll->removeFromParent();
    }
}

TEST_F(PageScrollTest, TheSnapEasesByPointEightyFivePerFrameAndLandsExactly) {
    ProbePageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
    // 380 / 480 is nearest to page 1, so the target is -480 and exactly 100 points remain.
    scroll->setContentOffset(CCPoint(-380, 0), false);
    // No time passes, so the frames below are whole 60 Hz frames.
    gesture(scroll, 0, 0, 0);
    ASSERT_FLOAT_EQ(scroll->getSnapTarget().x, -480.0f);
    // A selector scheduled between frames first runs on the frame after next.
    frames(1);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -380.0f);
    // 100 points away at 60 frames a second.
    const double firstFrames[] = {85.0, 72.25, 61.4125, 52.200625, 44.37053125};
    double rest = 100.0;
    // After 28 frames about 1.06 points remain, still above the limit of 1 point at which the snap
    // jumps to its target.
    for (int frame = 1; frame <= 28; ++frame) {
        frames(1);
        rest *= 0.85;
        if (frame <= 5) {
            EXPECT_NEAR(firstFrames[frame - 1], rest, 1e-9);
        }
        EXPECT_NEAR(scroll->getContentOffset().x, -480.0 + rest, 0.02) << "frame " << frame;
    }
    // 100 x 0.85^29 < 1: the 29th frame lands on the target and stops.
    frames(1);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -480.0f);
    // Moves the content by hand after the landing. If the easing were still scheduled, it would
    // pull the offset back to -480 within these frames.
    scroll->setContentOffset(CCPoint(-470, 0), false);
    frames(3);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, -470.0f);
}

TEST_F(PageScrollTest, TheSnapFollowsTheFrameTimeAndNeverKeepsMoreThanNinetyNinePercent) {
    ProbePageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
    scroll->setContentOffset(CCPoint(-380, 0), false);
    // Sets the target and the remaining 100 points. No frame runs afterwards, so the direct calls
    // below are the only steps taken.
    gesture(scroll, 0, 0, 0);
    struct Step {
        float dt;
        double keep;
    };
    const Step steps[] = {
        {0.0f, 0.99},                        // no time: the cap, no division
        {1.0f / 30.0f, 0.85 * 0.85},         // one frame of 30 Hz = two of 60
        {0.016667f, 0.85},
    };
    double rest = 100.0;
    for (const Step& s : steps) {
        // The part kept is 0.85 to the power of dt x 60, at most 0.99. The three steps leave 99,
        // then 71.5275, then about 60.8 points.
        scroll->snapToTarget(s.dt);
        rest *= s.keep;
        EXPECT_NEAR(scroll->getContentOffset().x, -480.0 + rest, 0.01) << s.dt;
    }
}

TEST_F(PageScrollTest, ANewDragStopsTheSnapOnItsNextFrame) {
    ProbePageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(480, 300), 3);
    scroll->setContentOffset(CCPoint(-380, 0), false);
    gesture(scroll, 0, 0, 0);
    // The first frame only arms the selector and the second takes 15 of the 100 points, so the
    // snap is caught at -395, well short of its target.
    frames(2);
    const float eased = scroll->getContentOffset().x;
    EXPECT_NEAR(eased, -395.0f, 0.02f);
    cocos2d::CCTouch* touch = finger(100, 100);
    send(scroll, kTouchDown, touch);
    send(scroll, kSlideMove, touch);
    moveFinger(touch, 130, 100);
    send(scroll, kSlideMove, touch);
    EXPECT_TRUE(scroll->isDragging());
    // Five more frames of easing would have carried the content on towards -480. It stays where
    // the finger put it, 30 right of where the snap was caught.
    frames(5);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, eased + 30.0f);
    // Paged drags follow the finger with no bounds, on the scroll axis only.
    moveFinger(touch, 2130, 900);
    // 2000 further right than the last point, 2030 in all. The 800 upwards is dropped because the
    // scroll is horizontal.
    send(scroll, kSlideMove, touch);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().x, eased + 2030.0f);
    EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 0.0f);
}

TEST_F(PageScrollTest, AViewWithNoWidthOrHeightReleasesOntoPageZero) {
    struct Case {
        CCScrollViewDirection direction;
        // The third case has a view smaller than one point but not zero, where a division gives a
        // huge page number and not an infinite one.
        CCSize view;
        float dx, dy;
    };
    const Case cases[] = {
        {kCCScrollViewDirectionHorizontal, CCSize(0, 300), -40, 0},
        {kCCScrollViewDirectionVertical, CCSize(300, 0), 0, 40},
        {kCCScrollViewDirectionHorizontal, CCSize(0.5f, 0.5f), -40, 0},
    };
    for (const Case& c : cases) {
        events.seen.clear();
        ProbePageScroll* scroll = ProbePageScroll::make(c.direction, kGridScrollModePage, c.view);
        scene->addChild(scroll);
        listen(scroll);
        // Pages without a size, so neither the view nor the pages offer a length to divide by.
        scroll->addPage(cell(0, 0), 0, 0, false);
        scroll->addPage(cell(0, 0), 1, 1, false);
        scroll->placePages(false, false, -2);
        gesture(scroll, c.dx, c.dy, 0.1);
        EXPECT_EQ(events.pages(), (std::vector<int>{-1, 0})) << c.view.width << "x" << c.view.height;
        // A division by zero would leave infinity or NaN in the target, and the easing would pass
        // it on to the offset, which is checked again after 40 frames.
        EXPECT_TRUE(std::isfinite(scroll->getSnapTarget().x));
        EXPECT_TRUE(std::isfinite(scroll->getSnapTarget().y));
        frames(40);
        EXPECT_TRUE(std::isfinite(scroll->getContentOffset().x));
        scroll->removeFromParent();
    }
}

struct VerticalCase {
    const char* label;
    int cells;  // of 150 high, two to a 300-high page
    // Container y before the gesture; the top of the list is at the view height minus the content
    // height, 300 - 900 = -600 for six cells.
    float startY;
    float moveBy;
    double seconds;
    // Counted from the top, opposite to the way y grows: the offset 0 shows the last page.
    int wantPage;
    float wantTargetY;
};

// A slow drag by 250 ends at -350, which is 250 / 300 = 0.83 pages below the top and so page 1.
// The quick one covers only 0.33 of a page and reaches page 1 through its speed of 1000 a second.
// Ten seconds make the speed of the slow cases too small to matter.
TEST_F(PageScrollTest, AVerticalReleaseReportsThePageCountedFromTheTop) {
    // View 300 x 300, two rows of 150 per page. Six cells: three full pages
    // (content 900, top at -600); five: the last page is fitted to one row
    // (content 750, top at -450).
    const VerticalCase cases[] = {
        {"full pages, at the top", 6, -600, 0, 10, 0, -600},
        {"full pages, dragged up most of a page", 6, -600, 250, 10, 1, -300},
        {"full pages, a flick up", 6, -600, 100, 0.1, 1, -300},
        {"full pages, at the bottom", 6, 0, 0, 10, 2, 0},
        {"short last page, at the top", 5, -450, 0, 10, 0, -450},
    };
    for (const VerticalCase& c : cases) {
        events.seen.clear();
        ProbePageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionVertical, kGridScrollModePage, CCSize(300, 300));
        scene->addChild(scroll);
        // The dots are needed here because getChoosedPageIndex() reads the page from them; without
        // them it returns 0 and the last check would fail for the other pages.
        ASSERT_TRUE(scroll->createPageCtl(5, "dots/on.png", "dots/off.png", CCSize(10, 10), 2));
        scroll->setGridRows(2);
        scroll->setGridUnitSize(CCSize(300, 150));
        for (int i = 0; i < c.cells; ++i) scroll->addUnit(cell(300, 150), CommonPageScroll::kAppendIndex, false, false);
        scroll->placePages(true, true, 0);
        listen(scroll);
        scroll->setContentOffset(CCPoint(0, c.startY), false);
        gesture(scroll, 0, c.moveBy, c.seconds);
        EXPECT_FLOAT_EQ(scroll->getSnapTarget().y, c.wantTargetY) << c.label;
        EXPECT_EQ(events.pages(), (std::vector<int>{-1, c.wantPage})) << c.label;
        EXPECT_EQ(scroll->getChoosedPageIndex(), static_cast<unsigned>(c.wantPage)) << c.label;
        scroll->removeFromParent();
    }
}

TEST_F(PageScrollTest, AShortLastPageSnapsEveryPageToTheTopAndTheLastToTheBottom) {
    ProbePageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionVertical, kGridScrollModePage, CCSize(300, 300));
    scene->addChild(scroll);
    listen(scroll);
    scroll->setGridRows(2);
    scroll->setGridUnitSize(CCSize(300, 150));
    for (int i = 0; i < 5; ++i) scroll->addUnit(cell(300, 150), CommonPageScroll::kAppendIndex, false, false);
    scroll->placePages(true, true, 0);
    ASSERT_FLOAT_EQ(scroll->getContainer()->getContentSize().height, 750.0f);
    // The target lines up a page's top edge with the view's: page 1 ends at 450, so 300 - 450 =
    // -150. For the last page that would be 300 - 150 = 150 with empty space below it, so it stops
    // at 0 with its bottom edge on the view's.
    struct Case {
        float y;
        int page;
        float target;
    };
    // Pages: [450, 750], [150, 450], [0, 150].
    const Case cases[] = {{-450, 0, -450}, {-150, 1, -150}, {-160, 1, -150}, {0, 2, 0}, {40, 2, 0}};
    for (const Case& c : cases) {
        events.seen.clear();
        scroll->setContentOffset(CCPoint(0, c.y), false);
        // Ten seconds without movement: the speed is 0 and the start offset alone selects the
        // page.
        gesture(scroll, 0, 0, 10);
        EXPECT_FLOAT_EQ(scroll->getSnapTarget().y, c.target) << c.y;
        EXPECT_EQ(events.pages(), (std::vector<int>{-1, c.page})) << c.y;
    }
}

TEST_F(PageScrollTest, BothDirectionsKeepTheSnapTargetAndReportTheHorizontalPage) {
    ProbePageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionBoth, kGridScrollModePage, CCSize(480, 300));
    scene->addChild(scroll);
    scroll->setGridUnitSize(CCSize(480, 300));
    for (int i = 0; i < 3; ++i) scroll->addUnit(cell(480, 300), CommonPageScroll::kAppendIndex, false, false);
    scroll->placePages(true, false, -2);
    listen(scroll);
    scroll->setContentOffset(CCPoint(-500, 0), false);
    gesture(scroll, 0, 0, 0.5);
    // With both axes free there is no single axis to snap along, so the target stays at its
    // starting value. The page is still worked out from x: 500 / 480 gives 1.
    EXPECT_TRUE(scroll->getSnapTarget().equals(CCPoint(0, 0)));
    EXPECT_EQ(events.pages(), (std::vector<int>{-1, 1}));
}

// ---- free mode ----

TEST_F(PageScrollTest, FreeDragsStayBetweenTheInsetsAndThenCoast) {
    // View 200 x 100, three pages and two gaps of 10: content 620, offsets
    // -420..0, insets -460..40.
    struct Move {
        float startX;
        float dx, dy;
        // Offset after the move, cut to the insets. These reach 40 beyond the content at both
        // ends, a fifth of the view's width.
        float wantX;
        // What the inertia starts from. It is the move minus the clamp's correction: from 0 by 100
        // the clamp takes the content from 100 back to 40, a correction of -60, so 100 + 60 = 160.
        float wantDistance;
    };
    const Move moves[] = {
        {-100, -50, 0, -150, -50},
        {0, 100, 0, 40, 160},  // the distance carries what the clamp cut off
        {-400, -100, 0, -460, -140},
        {-50, -30, 70, -80, -30},  // across the scroll axis: nothing
    };
    for (const Move& m : moves) {
        events.seen.clear();
        ProbePageScroll* scroll =
            pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(200, 100), 3, kGridScrollModeFree, 10);
        ASSERT_FLOAT_EQ(scroll->getContainer()->getContentSize().width, 620.0f);
        ASSERT_FLOAT_EQ(scroll->minInset().x, -460.0f);
        ASSERT_FLOAT_EQ(scroll->maxInset().x, 40.0f);
        events.seen.clear();
        scroll->setContentOffset(CCPoint(m.startX, 0), false);
        // This finger moves in its first slide event, unlike in gesture(), because the distance of
        // a single step is what is being checked.
        cocos2d::CCTouch* touch = finger(100, 100);
        EXPECT_EQ(send(scroll, kTouchDown, touch), kTouchDown);
        moveFinger(touch, 100 + m.dx, 100 + m.dy);
        EXPECT_EQ(send(scroll, kSlideMove, touch), kSlideMove);
        EXPECT_TRUE(scroll->isDragging());
        EXPECT_TRUE(scroll->isTouchMoved());
        EXPECT_FLOAT_EQ(scroll->getContentOffset().x, m.wantX) << m.startX << " " << m.dx;
        EXPECT_FLOAT_EQ(scroll->getContentOffset().y, 0.0f);
        EXPECT_FLOAT_EQ(scroll->scrollDistance().x, m.wantDistance) << m.startX << " " << m.dx;
        EXPECT_FLOAT_EQ(scroll->scrollDistance().y, 0.0f);
        EXPECT_EQ(send(scroll, kSlideEnd, touch), kSlideEnd);
        EXPECT_FALSE(scroll->isDragging());
        // Touch-down only reports -1; the release chooses no page.
        EXPECT_EQ(events.pages(), (std::vector<int>{-1}));
        frames(2);
        // The release schedules the inertia. As with the snap, the first frame only arms it, so
        // two frames make one step.
        EXPECT_EQ(scroll->inertiaSteps, 1);
        frames(120);
        // The inertia and the bounce end inside the content.
        EXPECT_GE(scroll->getContentOffset().x, -420.0f);
        EXPECT_LE(scroll->getContentOffset().x, 0.0f);
        scroll->removeFromParent();
    }
}

TEST_F(PageScrollTest, FreeModeShowsTheEndByOffsetOnlyWhenVertical) {
    ProbePageScroll* vertical = pagedScroll(kCCScrollViewDirectionVertical, CCSize(200, 100), 3, kGridScrollModeFree, 10);
    EXPECT_FLOAT_EQ(vertical->getContainer()->getContentSize().height, 320.0f);
    // The end of a vertical list is the offset 0, where the last page's bottom meets the view's.
    // In free mode the index -1 only moves the content and reports no page.
    vertical->placePages(false, false, -1);
    EXPECT_TRUE(vertical->getContentOffset().equals(CCPoint(0, 0)));
    EXPECT_EQ(events.pages(), (std::vector<int>{}));  // listened after the first placement
    ProbePageScroll* horizontal =
        pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(200, 100), 3, kGridScrollModeFree, 10);
    // An arbitrary offset that no page position matches, so a move by placePages would show.
    horizontal->setContentOffset(CCPoint(-77, 0), false);
    horizontal->placePages(false, false, -1);
    EXPECT_FLOAT_EQ(horizontal->getContentOffset().x, -77.0f);
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(PageScrollTest, EveryTouchDownReportsMinusOneAndAnswersByTheTouchFlags) {
    const GridScrollMode modes[] = {kGridScrollModePage, kGridScrollModeFree};
    for (GridScrollMode mode : modes) {
        events.seen.clear();
        ProbePageScroll* scroll = pagedScroll(kCCScrollViewDirectionHorizontal, CCSize(200, 100), 2, mode);
        events.seen.clear();
        cocos2d::CCTouch* touch = finger(10, 10);
        EXPECT_EQ(send(scroll, kTouchDown, touch), kTouchDown);
        // A touch-down without a touch object must be handled as well, and it still reports -1.
        EXPECT_EQ(send(scroll, kTouchDown, nullptr), kTouchDown);
        ASSERT_EQ(events.seen.size(), 2u);
        EXPECT_EQ(events.seen[0].first, scroll);
        EXPECT_EQ(events.pages(), (std::vector<int>{-1, -1}));
        // Events outside the flags are handled but not taken.
        scroll->setTouchFlags(0x20000000u);
        EXPECT_EQ(send(scroll, kTouchDown, touch), 0u);
        EXPECT_EQ(events.seen.size(), 3u);
        EXPECT_EQ(send(scroll, 1, touch), 0u);
        scroll->removeFromParent();
    }
}

// ---- dots and arrows ----

TEST_F(PageScrollTest, DotsSitCentredBelowTheViewInTheParentAndFollowThePage) {
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(100, 50));
    scene->addChild(parent);
    ProbePageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModePage, CCSize(480, 300));
    scroll->setPosition(CCPoint(20, 30));
    parent->addChild(scroll, 7);
    // A failed creation leaves the scroll without dots, so a later call can try again.
    EXPECT_FALSE(scroll->createPageCtl(12, "dots/none.png", "dots/off.png", CCSize(10, 10), 4));
    EXPECT_TRUE(logged("CommonPageScroll::createPageCtl failed with img[dots/none.png] and [dots/off.png]"));
    EXPECT_EQ(scroll->getPageCtl(), nullptr);
    ASSERT_TRUE(scroll->createPageCtl(12, "dots/on.png", "dots/off.png", CCSize(10, 10), 4));
    CommonPage* dots = scroll->getPageCtl();
    EXPECT_EQ(dots->getParent(), parent);
    EXPECT_EQ(dots->getZOrder(), 7);
    EXPECT_TRUE(dots->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    // Centred under the view, 12 below its lower edge, in the parent's own coordinates. The
    // parent's position (100, 50) must not be added, because the dots are its child.
    EXPECT_TRUE(dots->getPosition().equals(CCPoint(20 + 240, 30 - 12)));

    scroll->setGridUnitSize(CCSize(480, 300));
    for (int i = 0; i < 3; ++i) scroll->addUnit(cell(480, 300), CommonPageScroll::kAppendIndex, false, false);
    scroll->placePages(true, false, 0);
    EXPECT_EQ(dots->getCount(), 3u);
    EXPECT_EQ(dots->getChosen(), 1u);
    EXPECT_TRUE(dots->getContentSize().equals(CCSize(38, 10)));
    // 900 / 480 = 1.875 is nearest to page 2, which is dot 3.
    scroll->setContentOffset(CCPoint(-900, 0), false);
    gesture(scroll, 0, 0, 1);
    EXPECT_EQ(dots->getChosen(), 3u);
    EXPECT_EQ(scroll->getChoosedPageIndex(), 2u);
    cocos2d::CCSprite* third = dynamic_cast<cocos2d::CCSprite*>(dots->getChildByTag(3));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getTexture(), dots->getChooseTexture());

    // The dots are a sibling of the scroll and would not be hidden with it by the engine, so the
    // scroll passes its visibility on.
    scroll->setVisible(false);
    EXPECT_FALSE(dots->isVisible());
    scroll->setVisible(true);
    EXPECT_TRUE(dots->isVisible());
    // The dots stay in the parent when the scroll goes.
    dots->retain();
    scroll->removeFromParent();
    EXPECT_EQ(dots->getParent(), parent);
    // Drains the pool, so a scroll held only by it is destroyed here. Its destruction must not
    // take the dots out of the parent either.
    frames(1);
    EXPECT_EQ(dots->getParent(), parent);
    dots->release();
}

TEST_F(PageScrollTest, ArrowsSitOutsideTheEndsOfTheViewInTheParent) {
    struct Case {
        CCScrollViewDirection direction;
        // Each anchor is the side facing the view, so the gap of 5 is measured from the arrow's
        // edge whatever its size. Horizontally this gives x = 20 - 5 = 15 and 20 + 480 + 5 = 505,
        // vertically y = 30 + 300 + 5 = 335 and 30 - 5 = 25.
        CCPoint firstAnchor, firstAt, secondAnchor, secondAt;
    };
    // Scroll at (20, 30) in the parent, view 480 x 300, space 5.
    const Case cases[] = {
        {kCCScrollViewDirectionHorizontal, CCPoint(1, 0.5f), CCPoint(15, 180), CCPoint(0, 0.5f), CCPoint(505, 180)},
        {kCCScrollViewDirectionVertical, CCPoint(0.5f, 0), CCPoint(260, 335), CCPoint(0.5f, 1), CCPoint(260, 25)},
    };
    for (const Case& c : cases) {
        CCNode* parent = CCNode::create();
        scene->addChild(parent);
        ProbePageScroll* scroll = ProbePageScroll::make(c.direction, kGridScrollModeFree, CCSize(480, 300));
        scroll->setPosition(CCPoint(20, 30));
        parent->addChild(scroll, 3);
        ASSERT_TRUE(scroll->createArrowImg(5, "arrows/left.png", "arrows/right.png", CCSize(10, 20)));
        // The scroll itself and the two arrows.
        ASSERT_EQ(parent->getChildrenCount(), 3u);
        cocos2d::CCSprite* arrows[2] = {nullptr, nullptr};
        int found = 0;
        for (unsigned i = 0; i < parent->getChildrenCount(); ++i) {
            // The cast passes over the scroll. All three share the z order 3, so the arrows come
            // in the order they were added, the first image before the second.
            cocos2d::CCSprite* s = dynamic_cast<cocos2d::CCSprite*>(parent->getChildren()->objectAtIndex(i));
            if (s && found < 2) arrows[found++] = s;
        }
        ASSERT_EQ(found, 2);
        EXPECT_TRUE(arrows[0]->getAnchorPoint().equals(c.firstAnchor));
        EXPECT_TRUE(arrows[0]->getPosition().equals(c.firstAt)) << arrows[0]->getPositionX() << "," << arrows[0]->getPositionY();
        EXPECT_TRUE(arrows[1]->getAnchorPoint().equals(c.secondAnchor));
        EXPECT_TRUE(arrows[1]->getPosition().equals(c.secondAt)) << arrows[1]->getPositionX() << "," << arrows[1]->getPositionY();
        for (cocos2d::CCSprite* a : arrows) {
            EXPECT_EQ(a->getZOrder(), 3);
            EXPECT_FLOAT_EQ(a->getScaleX(), 0.5f);
            EXPECT_FLOAT_EQ(a->getScaleY(), 0.5f);
        }
    }
    // A second image that cannot be loaded leaves the first arrow.
    CCNode* parent = CCNode::create();
    scene->addChild(parent);
    ProbePageScroll* scroll = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModeFree, CCSize(480, 300));
    parent->addChild(scroll);
    EXPECT_FALSE(scroll->createArrowImg(5, "arrows/left.png", "arrows/none.png", CCSize(10, 20)));
    EXPECT_TRUE(logged("CommonPageScroll::createArrowImg failed: cannot create sprite from [arrows/none.png]"));
    // The scroll and the first arrow. A result of false therefore does not mean that nothing was
    // added to the parent.
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    // No parent, no arrows.
    ProbePageScroll* loose = ProbePageScroll::make(kCCScrollViewDirectionHorizontal, kGridScrollModeFree, CCSize(480, 300));
    // Arrows and dots are placed in the scroll's parent, so the scroll must be added to a node
    // before either is created.
    EXPECT_FALSE(loose->createArrowImg(5, "arrows/left.png", "arrows/right.png", CCSize(10, 20)));
    EXPECT_FALSE(loose->createPageCtl(5, "dots/on.png", "dots/off.png", CCSize(10, 10), 0));
}

}  // namespace commonpagescroll_test

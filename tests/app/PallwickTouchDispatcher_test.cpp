/*
 * Drives a touch dispatcher over a fixed scene and checks which node hears which event, in what
 * order and at what point. Recording nodes append what they are offered to one global log, and
 * tests compare that log with an expected list of names and codes. Gestures are written as steps
 * that move a stepped clock, call the dispatcher and then run a frame, so that time limits and
 * autoreleased references behave as between real inputs. Tests that need to look between a
 * delivery and the frame call the dispatcher directly and drain the pool themselves. The sliding
 * distance is a global that creating a dispatcher may change, so the fixtures save and restore it.
 */
#include "app/PallwickTouchDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "engine/EngineTestSupport.h"

using namespace cocos2d;

namespace pallwick_test {

// Event codes, short for the tables.
const unsigned kClick = 0x1;
const unsigned kDouble = 0x2;
const unsigned kDrag = 0x4;
const unsigned kDragEnd = 0x8;
const unsigned kLpRelease = 0x10;
const unsigned kLongPress = 0x20;
const unsigned kLdStart = 0x40;
const unsigned kLdOver = 0x80;
const unsigned kLdDrop = 0x100;
const unsigned kPress = 0x200;
const unsigned kLeave = 0x800;
const unsigned kBack = 0x100000;
const unsigned kMenu = 0x200000;
// Added to the code when an event goes to a hooked node. One press can thus appear twice in the
// log: as kPress | kHooked for the hook and as plain kPress for the node in the tree.
const unsigned kHooked = 0x80000000u;
const unsigned kChild = 0x20000000;
const unsigned kPassOn = 0x40000000;

// Turns GL heights into view positions, whose y runs down. It must match the height given to
// setBackend in SetUp, or the positions below miss their nodes.
const float kWinHeight = 720.0f;

// One delivery. For key events, which come without a touch, and for the "tick" markers, the touch
// positions stay at zero.
struct LogEntry {
    std::string name;
    unsigned code;
    CCPoint point;      // in the node's space
    CCPoint location;   // the touch's, GL
    CCPoint previous;   // the touch's, GL
};
// Shared by all recorders, so the order between nodes is kept. It outlives each test: SetUp clears
// it, and tests clear it again to look at later events alone.
std::vector<LogEntry> g_events;

typedef std::vector<std::pair<std::string, unsigned> > EventList;

// Drops the points, so whole sequences can be compared by name and code. The comparison is exact
// in order and length, so an extra event fails a test just as a missing one does.
EventList loggedEvents() {
    EventList out;
    for (const LogEntry& e : g_events) out.emplace_back(e.name, e.code);
    return out;
}

// A node that logs every event offered to it and accepts what its flags want,
// or a fixed answer; onEvent runs after logging for side effects.
template <class Base>
class Recorder : public Base {
public:
    // The flag belongs to the test, so it can still be read once the node is gone.
    ~Recorder() override {
        if (destroyed) *destroyed = true;
    }
    // Logs first, then settles the answer, then runs the handler. A handler that changes
    // fixedResult therefore affects the next event only, which the swallow tests depend on.
    unsigned int rnOnNativeTouchEvent(const CCPoint& point, unsigned int code, CCTouch* touch) override {
        LogEntry e{name, code, point, CCPoint(), CCPoint()};
        if (touch) {
            e.location = touch->getLocation();
            e.previous = touch->getPreviousLocation();
        }
        g_events.push_back(e);
        // A non-zero answer accepts. A node with flags 0xE01 offered kPress (0x200) answers 0x200;
        // a fixed answer of 0 refuses even an event that the flags want.
        unsigned int result = hasResult ? fixedResult : (this->getTouchFlags() & code);
        // The handler may free this node: nothing of it is used afterwards.
        std::function<void(unsigned)> fn = onEvent;
        // Calls a local copy, because freeing the node also destroys its onEvent member, which
        // must not happen to a function that is still running.
        if (fn) fn(code);
        return result;
    }

    std::string name;
    // Chooses between fixedResult and the answer taken from the flags. It is needed because a
    // fixed answer of 0 is meaningful.
    bool hasResult = false;
    unsigned fixedResult = 0;
    std::function<void(unsigned)> onEvent;
    bool* destroyed = nullptr;
};

typedef Recorder<CCNode> RecNode;
typedef Recorder<CCScene> RecScene;

// The node comes back autoreleased: unless it is added to a parent, retained or hooked before the
// next pool drain, it is destroyed.
RecNode* makeNode(const char* name, unsigned flags, float x, float y, float size = 100.0f) {
    RecNode* n = new RecNode();
    n->init();
    n->autorelease();
    n->name = name;
    n->setTouchFlags(flags);
    n->setPosition(x, y);
    n->setContentSize(CCSize(size, size));
    return n;
}

// A view position (y down) at the centre of a 100 x 100 node placed at GL (x, y).
struct P {
    float x;
    float y;
};
// For example, centreOf(100, 100) is GL (150, 150), which gives the view position (150, 570).
P centreOf(float glX, float glY) {
    return P{glX + 50.0f, kWinHeight - (glY + 50.0f)};
}
// The offset is in view space, so a negative dy moves up: off(pButton, 10, -20) is view (160,
// 550), which is GL (160, 170).
P off(P p, float dx, float dy) {
    return P{p.x + dx, p.y + dy};
}

// These repeat the positions given to makeNode in SetUp; a node moved there has to be moved here
// too.
const P pButton = centreOf(100, 100);
const P pDouble = centreOf(300, 100);
const P pPush = centreOf(500, 100);
const P pSlider = centreOf(100, 300);
const P pSource = centreOf(300, 300);
const P pTarget = centreOf(500, 300);
// GL (750, 350) lies inside both the row and the list around it, so a touch here shows which of
// the two is asked first.
const P pRow = centreOf(700, 300);
// GL (1000, 150) lies between the push node, which ends at x = 600, and the back node, which
// starts at 1100, so no node of the tree is hit.
const P pEmpty = P{1000.0f, kWinHeight - 150.0f};

enum Act { kBegin, kMove, kEnd, kCancel, kKey, kTick };

struct Touch {
    int id;
    P at;
};

// Only the fields that fit the act are read: touches for the four touch acts, key for kKey. A
// kTick step has neither and just lets time pass.
struct Step {
    Act act;
    std::vector<Touch> touches;
    double wait;  // seconds the clock moves before the step
    int key;
};

Step begin(P p, int id = 0) {
    return Step{kBegin, {Touch{id, p}}, 0.0, 0};
}
Step move(P p, int id = 0) {
    return Step{kMove, {Touch{id, p}}, 0.0, 0};
}
Step end(P p, int id = 0) {
    return Step{kEnd, {Touch{id, p}}, 0.0, 0};
}
Step cancel(P p, int id = 0) {
    return Step{kCancel, {Touch{id, p}}, 0.0, 0};
}
// Puts several fingers into one dispatcher call, where separate steps would make one call each
// with a frame in between.
Step many(Act act, std::vector<Touch> touches) {
    return Step{act, std::move(touches), 0.0, 0};
}
Step key(int k) {
    return Step{kKey, {}, 0.0, k};
}
// Moves the clock, then runs a frame (the scheduler calls the dispatcher's tick).
Step tick(double seconds) {
    return Step{kTick, {}, seconds, 0};
}

// The tree of every test (GL positions, 100 x 100 unless said):
//   button (100,100) click; double (300,100) click + double click;
//   push (500,100) click + long press; slider (100,300) drag;
//   source (300,300) long press + long-press drag; target (500,300) long-press drag;
//   list (700,300, 300 x 300) container wanting drag, with row (0,0) wanting press and drag;
//   back (1100,100) back key; menu (1100,600) menu key.
class PallwickDispatcherTest : public ::testing::Test {
protected:
    // The order matters: the view exists before the dispatcher is created, the scene is already
    // running when events arrive, and the sliding distance is set after create(), which may raise
    // it.
    void SetUp() override {
        engine_test_support::useSteppedClock();
        g_events.clear();
        // Saved before create() can change it, so TearDown can hand the old value to the next
        // test.
        m_savedDistance = c_fSlidingDistance;
        CCEGLView::setBackend(kCCViewBackendNone, 1280, 720);
        CCDirector* d = director();
        d->setOpenGLView(CCEGLView::sharedOpenGLView());

        scene = new RecScene();
        scene->init();
        scene->autorelease();
        scene->name = "scene";
        // The scene wants no event itself. It shows up in the log only where the dispatcher turns
        // to it because no node is current.
        scene->setTouchFlags(kPassOn);
        // 0xE01 is 0x800 + 0x400 + 0x200 + 0x1, so it contains kLeave, kPress and kClick. The
        // masks below keep the 0xE00 part and differ in the gesture bits.
        button = add(makeNode("button", kChild | 0xE01, 100, 100));
        // The extra kDouble bit is what makes a click wait: after a release the node may still get
        // a double click, so kClick is held back for 300 ms.
        dbl = add(makeNode("double", kChild | 0xE03, 300, 100));
        push = add(makeNode("push", kChild | 0xE31, 500, 100));
        slider = add(makeNode("slider", kChild | 0xE0C, 100, 300));
        // 0xFF0 covers the long press, its release and the start, over and drop of a long-press
        // drag, but neither kClick nor kDrag.
        source = add(makeNode("source", kChild | 0xFF0, 300, 300));
        // 0xFC0 lacks kLongPress and kLpRelease: the target can receive a long-press drag, but
        // holding it starts none.
        target = add(makeNode("target", kChild | 0xFC0, 500, 300));
        // Has no kPress bit, so a press on the row goes to the row, while a later drag can still
        // be taken by the list.
        list = add(makeNode("list", kChild | kPassOn | kDrag | kDragEnd, 700, 300, 300));
        row = makeNode("row", kChild | 0xE0C, 0, 0);
        list->addChild(row);
        back = add(makeNode("back", kChild | kBack, 1100, 100));
        menu = add(makeNode("menu", kChild | kMenu, 1100, 600));
        d->runWithScene(scene);
        d->mainLoop();

        dispatcher = PallwickTouchDispatcher::create();
        // The test's own reference. Several tests take the dispatcher away from the director and
        // go on using it.
        dispatcher->retain();
        d->setNativeTouchDispatcher(dispatcher);
        // Needed after create(): for a 1280 x 720 view that raises the distance to about 36.7, and
        // the 16 and 17 unit moves in the tables would then both be too short.
        c_fSlidingDistance = 16.0f;
        frame();  // drains what set-up autoreleased, so reference counts are settled
        g_events.clear();
    }

    // The engine goes first, while the dispatcher is still held here; the last reference is
    // dropped after that, and the pop destroys what was only autoreleased.
    void TearDown() override {
        engine_test_support::purgeEngine();
        CC_SAFE_RELEASE_NULL(dispatcher);
        CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::restoreClock();
        c_fSlidingDistance = m_savedDistance;
    }

    CCDirector* director() { return CCDirector::sharedDirector(); }
    void frame() { director()->mainLoop(); }
    // Tree walks hold nodes with autorelease; counts are compared after a drain.
    void drain() { CCPoolManager::sharedPoolManager()->pop(); }
    RecNode* add(RecNode* n) {
        scene->addChild(n);
        return n;
    }

    // Splits the touches into the parallel arrays that the dispatcher takes. No frame runs here,
    // so the tick does not fire and the pool is not drained. The dispatcher is a parameter because
    // some tests use one of their own.
    void send(PallwickTouchDispatcher* d, Act act, const std::vector<Touch>& touches) {
        std::vector<int> ids;
        std::vector<float> xs, ys;
        for (const Touch& t : touches) {
            ids.push_back(t.id);
            xs.push_back(t.at.x);
            ys.push_back(t.at.y);
        }
        int n = static_cast<int>(touches.size());
        switch (act) {
            case kBegin: d->handleTouchesBegin(n, ids.data(), xs.data(), ys.data()); break;
            case kMove: d->handleTouchesMove(n, ids.data(), xs.data(), ys.data()); break;
            case kEnd: d->handleTouchesEnd(n, ids.data(), xs.data(), ys.data()); break;
            case kCancel: d->handleTouchesCancel(n, ids.data(), xs.data(), ys.data()); break;
            default: break;
        }
    }

    // Each step is followed by a frame, as input arrives between frames.
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            // Time moves before the input, so a press after tick(0.2) is seen 0.2 s after the
            // release that came before it.
            if (s.wait > 0) CCClock::advance(s.wait);
            if (s.act == kKey)
                dispatcher->handleKeypad(s.key);
            else if (s.act == kTick)
                g_events.push_back(LogEntry{"tick", 0, CCPoint(), CCPoint(), CCPoint()});
            else
                send(dispatcher, s.act, s.touches);
            // Runs the scheduled tick and drains the pool. A "tick" marker is logged before this,
            // so a delayed click or long press stands after the marker of the step that caused it.
            frame();
        }
    }

    void press(P p, int id = 0) { send(dispatcher, kBegin, {Touch{id, p}}); }
    void release(P p, int id = 0) { send(dispatcher, kEnd, {Touch{id, p}}); }

    // nth counts from 0 and goes down only on entries that match both name and code, so nth = 1
    // finds the second match. The pointer goes into g_events and is good only until the log grows
    // or is cleared.
    const LogEntry* find(const std::string& name, unsigned code, int nth = 0) const {
        for (const LogEntry& e : g_events)
            if (e.name == name && e.code == code && nth-- == 0) return &e;
        return nullptr;
    }

    float m_savedDistance = 16.0f;
    PallwickTouchDispatcher* dispatcher = nullptr;
    RecScene* scene = nullptr;
    RecNode* button = nullptr;
    RecNode* dbl = nullptr;
    RecNode* push = nullptr;
    RecNode* slider = nullptr;
    RecNode* source = nullptr;
    RecNode* target = nullptr;
    RecNode* list = nullptr;
    RecNode* row = nullptr;
    RecNode* back = nullptr;
    RecNode* menu = nullptr;
};

// ---- gesture scenarios ----

struct Scenario {
    // Also used as the name of the generated test, so it must be unique and made of letters and
    // digits.
    const char* name;
    float global;    // c_fSlidingDistance
    // A slide begins once the finger passes either distance, so the smaller one in force decides:
    // a move of 6 is enough with 30 and 5, a move of 20 with 16 and 50. Zero or a negative value
    // switches this one off.
    float instance;  // setSlidingDistance
    std::vector<Step> steps;
    // When the current node changes, the new node hears its event first and the former one its
    // leave after that: pressing the slider with a second finger logs the slider's press, then the
    // button's leave.
    EventList expected;
};

std::vector<Scenario> scenarios() {
    // A double click is sent on the second press, not on its release, and replaces the pending
    // click. Another finger's press drops the pending click, so the node hears only a leave. A
    // long press that ends without a drag closes with kLpRelease, and a drop with kLdDrop; neither
    // is followed by a leave. A drag that no node takes sends the leave at once, and the release
    // then logs nothing.
    return {
        {"Tap", 16, -1, {begin(pButton), end(pButton)},
         {{"button", kPress}, {"button", kClick}, {"button", kLeave}}},
        {"SmallMoveIsStillATap", 16, -1, {begin(pButton), move(off(pButton, 10, 0)), end(off(pButton, 10, 0))},
         {{"button", kPress}, {"button", kClick}, {"button", kLeave}}},
        {"PendingClickFiresAfterMoreThan300ms", 16, -1,
         {begin(pDouble), end(pDouble), tick(0.3), tick(0.001)},
         {{"double", kPress}, {"tick", 0}, {"tick", 0}, {"double", kClick}, {"double", kLeave}}},
        {"SecondPressWithin300msIsDoubleClick", 16, -1,
         {begin(pDouble), end(pDouble), tick(0.2), begin(pDouble), end(pDouble), tick(0.5)},
         {{"double", kPress}, {"tick", 0}, {"double", kDouble}, {"double", kLeave}, {"tick", 0}}},
        {"PressAfterPendingClickFiredIsNewPress", 16, -1,
         {begin(pDouble), end(pDouble), tick(0.35), begin(pDouble)},
         {{"double", kPress}, {"tick", 0}, {"double", kClick}, {"double", kLeave}, {"double", kPress}}},
        {"NoDoubleClickWhileOtherFingerDown", 16, -1,
         {begin(pDouble, 0), end(pDouble, 0), begin(pButton, 1), begin(pDouble, 0)},
         {{"double", kPress},
          {"button", kPress},
          {"double", kLeave},
          {"double", kPress},
          {"button", kLeave}}},
        {"LongPressAfterMoreThan1000ms", 16, -1,
         {begin(pPush), tick(1.0), tick(0.001), tick(0.5), end(pPush)},
         {{"push", kPress},
          {"tick", 0},
          {"tick", 0},
          {"push", kLongPress},
          {"tick", 0},
          {"push", kLpRelease}}},
        {"HoldWithoutLongPressBitsIsAClick", 16, -1, {begin(pButton), tick(1.5), end(pButton)},
         {{"button", kPress}, {"tick", 0}, {"button", kClick}, {"button", kLeave}}},
        {"LongPressSmallMoveKeepsTheHold", 16, -1,
         {begin(pPush), tick(1.1), move(off(pPush, 5, 5)), end(off(pPush, 5, 5))},
         {{"push", kPress}, {"tick", 0}, {"push", kLongPress}, {"push", kLpRelease}}},
        {"LongPressDragAndDrop", 16, -1,
         {begin(pSource), tick(1.1), move(off(pSource, 20, 0)), move(pTarget), move(off(pTarget, 5, 0)),
          end(off(pTarget, 5, 0))},
         {{"source", kPress},
          {"tick", 0},
          {"source", kLongPress},
          {"source", kLdStart},
          {"source", kLdOver},
          {"target", kLdOver},
          {"source", kLeave},
          {"target", kLdOver},
          {"target", kLdDrop}}},
        {"LongPressDragOverNothingLeavesTheSource", 16, -1,
         {begin(pPush), tick(1.1), move(pEmpty), move(off(pEmpty, 5, 0)), end(off(pEmpty, 5, 0))},
         {{"push", kPress}, {"tick", 0}, {"push", kLongPress}, {"push", kLdStart}, {"push", kLeave}}},
        {"LongPressSlideWithoutCurrentNodeBecomesDrag", 16, -1,
         {begin(pPush, 0), tick(1.1), begin(pEmpty, 1), move(pSlider, 0)},
         {{"push", kPress},
          {"tick", 0},
          {"push", kLongPress},
          {"push", kLeave},
          {"scene", kLdStart},
          {"slider", kDrag}}},
        {"DragAndDragEnd", 16, -1,
         {begin(pSlider), move(off(pSlider, 16, 0)), move(off(pSlider, 17, 0)), move(off(pSlider, 40, 0)),
          end(off(pSlider, 40, 0))},
         {{"slider", kPress},
          {"slider", kDrag},
          {"slider", kDrag},
          {"slider", kDrag},
          {"slider", kDragEnd},
          {"slider", kLeave}}},
        {"DragTakenByContainerBeforeItsChild", 16, -1, {begin(pRow), move(off(pRow, 0, 30))},
         {{"row", kPress}, {"list", kDrag}, {"row", kLeave}, {"list", kDrag}}},
        {"DragWithoutTakerLeavesAndEndsSilently", 16, -1,
         {begin(pButton), move(off(pButton, 30, 0)), end(off(pButton, 30, 0)), begin(pButton)},
         {{"button", kPress}, {"button", kLeave}, {"button", kPress}}},
        {"InstanceDistanceBelowGlobal", 30, 5, {begin(pSlider), move(off(pSlider, 6, 0))},
         {{"slider", kPress}, {"slider", kDrag}, {"slider", kDrag}}},
        {"InstanceDistanceOffLeavesGlobal", 30, -1,
         {begin(pSlider), move(off(pSlider, 6, 0)), move(off(pSlider, 30, 0)), end(off(pSlider, 30, 0))},
         {{"slider", kPress}, {"slider", kLeave}}},
        {"InstanceDistanceZeroIsOff", 30, 0, {begin(pSlider), move(off(pSlider, 6, 0)), end(pSlider)},
         {{"slider", kPress}, {"slider", kLeave}}},
        {"GlobalStillCountsAboveInstance", 16, 50, {begin(pSlider), move(off(pSlider, 20, 0))},
         {{"slider", kPress}, {"slider", kDrag}, {"slider", kDrag}}},
        {"BackAndMenuKeysOthersNothing", 16, -1, {key(1), key(2), key(3), key(0), key(-1)},
         {{"back", kBack}, {"menu", kMenu}}},
        {"KeyLeavesTheCurrentNode", 16, -1, {begin(pButton), key(1), end(pButton)},
         {{"button", kPress}, {"back", kBack}, {"button", kClick}, {"button", kLeave}}},
        {"CancelSendsLeave", 16, -1,
         {begin(pButton), move(off(pButton, 5, 0)), cancel(off(pButton, 5, 0)), end(pButton), tick(1.5)},
         {{"button", kPress}, {"button", kLeave}, {"tick", 0}}},
        {"CancelWithoutCurrentNodeTellsTheScene", 16, -1, {begin(pEmpty), cancel(pEmpty)}, {{"scene", kLeave}}},
        {"ThirdFingerIgnoredSlotsReused", 16, -1,
         {many(kBegin, {{0, pButton}, {1, pSlider}, {2, pPush}}),
          many(kEnd, {{0, pButton}, {1, pSlider}, {2, pPush}}),
          many(kBegin, {{0, pPush}, {1, pButton}, {2, pSlider}})},
         {{"button", kPress},
          {"slider", kPress},
          {"button", kLeave},
          {"slider", kLeave},
          {"push", kPress},
          {"button", kPress},
          {"push", kLeave}}},
    };
}

// GoogleTest finds this through the argument's namespace and prints the name on failure, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Scenario& sc, std::ostream* os) {
    *os << sc.name;
}

// The fixture already derives from Test, so only the parameter interface is added here.
class PallwickDispatcherScenario : public PallwickDispatcherTest,
                                   public ::testing::WithParamInterface<Scenario> {};

TEST_P(PallwickDispatcherScenario, DeliversExpectedEvents) {
    const Scenario& sc = GetParam();
    // Set after SetUp, which has put the distance at 16 for the tests that do not choose their
    // own.
    c_fSlidingDistance = sc.global;
    dispatcher->setSlidingDistance(sc.instance);
    run(sc.steps);
    EXPECT_EQ(loggedEvents(), sc.expected);
}

// The last argument names each test after its scenario instead of its index, so a single gesture
// can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Gestures, PallwickDispatcherScenario, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// ---- points and touch objects ----

TEST_F(PallwickDispatcherTest, PointsAreInTheNodesSpace) {
    press(off(pButton, 10, -20));  // GL (160, 170)
    ASSERT_EQ(g_events.size(), 1u);
    // The node stands at GL (100, 100) unscaled, so GL (160, 170) becomes (60, 70) in its space.
    EXPECT_FLOAT_EQ(g_events[0].point.x, 60.0f);
    EXPECT_FLOAT_EQ(g_events[0].point.y, 70.0f);
    EXPECT_FLOAT_EQ(g_events[0].location.x, 160.0f);
    EXPECT_FLOAT_EQ(g_events[0].location.y, 170.0f);
    // The slot keeps the view position with y down, unlike the points handed to nodes and the
    // touch's GL location.
    EXPECT_EQ(dispatcher->getTouchInfo(0).x, off(pButton, 10, -20).x);
    EXPECT_EQ(dispatcher->getTouchInfo(0).y, off(pButton, 10, -20).y);
    EXPECT_EQ(dispatcher->getTouchInfo(0).code, kPress);
    EXPECT_EQ(dispatcher->getTouchInfo(0).slot, 0);
}

TEST_F(PallwickDispatcherTest, FirstSlideIsToldAtThePressThenAtTheNewPosition) {
    // One move call yields both drags: the first at the press position, 150 - 100 = 50 in the
    // slider's space, the second at the new one, 170 - 100 = 70.
    run({begin(pSlider), move(off(pSlider, 20, 0))});
    const LogEntry* first = find("slider", kDrag, 0);
    const LogEntry* second = find("slider", kDrag, 1);
    ASSERT_TRUE(first && second);
    EXPECT_FLOAT_EQ(first->point.x, 50.0f);
    EXPECT_FLOAT_EQ(first->location.x, 150.0f);
    EXPECT_FLOAT_EQ(second->point.x, 70.0f);
    // The touch object carries the step: previous is the press position.
    EXPECT_FLOAT_EQ(second->previous.x, 150.0f);
    EXPECT_FLOAT_EQ(second->location.x, 170.0f);
    EXPECT_FLOAT_EQ(second->location.y, 350.0f);
    // After the slide the slot holds the drag in place of the press, together with the new
    // position.
    EXPECT_EQ(dispatcher->getTouchInfo(0).code, kDrag);
    EXPECT_EQ(dispatcher->getTouchInfo(0).x, off(pSlider, 20, 0).x);
}

TEST_F(PallwickDispatcherTest, LongPressDragStartIsToldAtThePressPosition) {
    run({begin(pSource), tick(1.1), move(off(pSource, 30, 0))});
    const LogEntry* start = find("source", kLdStart);
    const LogEntry* over = find("source", kLdOver);
    ASSERT_TRUE(start && over);
    // The start is told at the press, x = 50 in the node, and the over event from the same move at
    // 50 + 30 = 80.
    EXPECT_FLOAT_EQ(start->point.x, 50.0f);
    EXPECT_FLOAT_EQ(over->point.x, 80.0f);
}

TEST_F(PallwickDispatcherTest, CancelLeavesAtTheLastRecordedPosition) {
    run({begin(pButton), move(off(pButton, 8, 0)), cancel(off(pButton, 8, 0))});
    const LogEntry* leave = find("button", kLeave);
    ASSERT_NE(leave, nullptr);
    // A move of 8 is within the distance of 16 and is not recorded, so the leave comes at the
    // press position, 50, and not at 58. The position passed to the cancel does not count either.
    EXPECT_FLOAT_EQ(leave->point.x, 50.0f);
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
    EXPECT_EQ(dispatcher->getTouchInfo(0).code, 0u);
}

TEST_F(PallwickDispatcherTest, ThirdFingerGetsNoSlot) {
    // Ids are arbitrary numbers, not indices: 5 takes slot 0 and 9 takes slot 1, which leaves none
    // for 7.
    send(dispatcher, kBegin, {{5, pButton}, {9, pSlider}, {7, pPush}});
    EXPECT_EQ(dispatcher->getTouchInfo(0).id, 5);
    EXPECT_EQ(dispatcher->getTouchInfo(1).id, 9);
    EXPECT_EQ(dispatcher->getTouchInfo(1).slot, 1);
    EXPECT_EQ(find("push", kPress), nullptr);
    // Slots belong to the ids seen first, for good.
    send(dispatcher, kEnd, {{5, pButton}, {9, pSlider}});
    g_events.clear();
    // Both fingers are up by now, yet 7 still gets no slot, so the button hears nothing, while 9
    // goes on using slot 1.
    send(dispatcher, kBegin, {{9, pPush}, {7, pButton}});
    EXPECT_EQ(loggedEvents(), (EventList{{"push", kPress}}));
    EXPECT_EQ(dispatcher->getTouchInfo(1).x, pPush.x);
    // Out-of-range slots read as empty.
    EXPECT_EQ(dispatcher->getTouchInfo(3).code, 0u);
    EXPECT_EQ(dispatcher->getTouchInfo(-1).id, 0);
}

TEST_F(PallwickDispatcherTest, CancelOnAnUnusedSlotUsesThatSlotsTouch) {
    press(pButton, 0);
    g_events.clear();
    send(dispatcher, kCancel, {{4, pSlider}});  // second id ever: slot 1, nothing recorded there
    // The current node hears the leave at slot 1's position (still the view's
    // origin) on slot 1's own touch, which has seen no press.
    ASSERT_EQ(loggedEvents(), (EventList{{"button", kLeave}}));
    // The view's origin is its top left corner, so y = 0 there is 720 in GL. Previous and current
    // positions agree because this touch has never moved.
    EXPECT_FLOAT_EQ(g_events[0].location.y, kWinHeight);
    EXPECT_FLOAT_EQ(g_events[0].previous.y, kWinHeight);
    EXPECT_EQ(dispatcher->getTouchInfo(1).code, 0u);
}

TEST_F(PallwickDispatcherTest, MalformedCallsAreIgnored) {
    int ids[1] = {0};
    float xs[1] = {pButton.x};
    float ys[1] = {pButton.y};
    dispatcher->handleTouchesBegin(1, nullptr, xs, ys);
    dispatcher->handleTouchesBegin(1, ids, nullptr, ys);
    dispatcher->handleTouchesMove(1, ids, xs, nullptr);
    dispatcher->handleTouchesEnd(-3, ids, xs, ys);
    // A count of two with null arrays is malformed. A count of zero with null arrays is not: other
    // tests use that call as a reset.
    dispatcher->handleTouchesCancel(2, nullptr, nullptr, nullptr);
    dispatcher->handleTouchesCancel(-1, ids, xs, ys);
    EXPECT_TRUE(g_events.empty());
    // A press that is taken schedules the tick, so this shows that none got through even without
    // an event in the log.
    EXPECT_FALSE(dispatcher->isScheduled());
}

TEST_F(PallwickDispatcherTest, LeaveSkipsAnInvisibleNode) {
    press(pButton);
    button->setVisible(false);
    release(pButton);
    // The click goes to the node that took the press; the leave does not.
    EXPECT_EQ(loggedEvents(), (EventList{{"button", kPress}, {"button", kClick}}));
    // The node is given up even though its leave was not delivered, so the next press starts
    // fresh.
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
}

TEST_F(PallwickDispatcherTest, KeysGoTopmostFirstUntilOneAccepts) {
    // Added after the back node and therefore above it: it is asked first, and its answer of 0
    // passes the key on. Where a node stands does not matter for keys.
    RecNode* refuser = add(makeNode("refuser", kChild | kBack, 0, 600));
    refuser->hasResult = true;
    refuser->fixedResult = 0;
    RecNode* hidden = add(makeNode("hidden", kChild | kBack, 0, 500));
    hidden->setVisible(false);
    dispatcher->handleKeypad(1);
    EXPECT_EQ(loggedEvents(), (EventList{{"refuser", kBack}, {"back", kBack}}));
    // Keys use a third slot, apart from the two for fingers: its id is the key number, and the
    // position stays at zero.
    EXPECT_EQ(dispatcher->getTouchInfo(2).id, 1);
    EXPECT_EQ(dispatcher->getTouchInfo(2).slot, 2);
    EXPECT_EQ(dispatcher->getTouchInfo(2).code, kBack);
    EXPECT_EQ(dispatcher->getTouchInfo(2).x, 0.0f);
}

// ---- hooked nodes ----

class PallwickDispatcherHookTest : public PallwickDispatcherTest {
protected:
    void SetUp() override {
        PallwickDispatcherTest::SetUp();
        // An invisible popup at GL (100, 500), scaled 2: GL (200, 600) is its (50, 50).
        popup = add(makeNode("popup", kChild | 0xE01, 100, 500));
        // With the scale of 2, GL (200, 600) gives ((200 - 100) / 2, (600 - 500) / 2) = (50, 50).
        popup->setScale(2.0f);
        // The tree passes over invisible nodes, so what the popup logs can only have come through
        // its hook.
        popup->setVisible(false);
        // Drains the reference left by makeNode, so the retain counts that tests read first are
        // settled.
        frame();
    }
    const P pPopup = P{200.0f, kWinHeight - 600.0f};
    RecNode* popup = nullptr;
};

TEST_F(PallwickDispatcherHookTest, HookedNodeSeesMaskedEventsInItsOwnSpace) {
    unsigned before = popup->retainCount();
    dispatcher->hookEvents(popup, kPress | kBack);
    EXPECT_EQ(popup->retainCount(), before + 1);
    // The release is missing from the log because kClick is not in the mask. The press on the
    // button is outside the popup but is heard all the same, and before the button hears it.
    run({begin(pPopup), end(pPopup), key(1), begin(pButton)});
    EXPECT_EQ(loggedEvents(), (EventList{{"popup", kPress | kHooked},
                                         {"popup", kBack | kHooked},
                                         {"back", kBack},
                                         {"popup", kPress | kHooked},
                                         {"button", kPress}}));
    EXPECT_FLOAT_EQ(g_events[0].point.x, 50.0f);
    EXPECT_FLOAT_EQ(g_events[0].point.y, 50.0f);
}

TEST_F(PallwickDispatcherHookTest, HookingAgainReplacesTheMask) {
    unsigned before = popup->retainCount();
    dispatcher->hookEvents(popup, kPress);
    dispatcher->hookEvents(popup, kBack);
    // A mask of 0 does not unhook: the back key below still reaches the popup.
    dispatcher->hookEvents(popup, 0);        // ignored
    dispatcher->hookEvents(nullptr, kPress);  // ignored
    // A node has one entry with one reference, however often it is hooked. The press below no
    // longer reaches the popup, since the second mask took the place of the first.
    EXPECT_EQ(popup->retainCount(), before + 1);
    run({begin(pButton), key(1)});
    EXPECT_EQ(loggedEvents(),
              (EventList{{"button", kPress}, {"popup", kBack | kHooked}, {"back", kBack}}));
}

TEST_F(PallwickDispatcherHookTest, AnAnswerThatIsTheHookedEventSwallowsNothing) {
    // A handler that hands back what it was given, hook bit and all.
    popup->hasResult = true;
    // The answer is not zero, yet the button still gets its press. Stopping an event takes
    // kCCTouchEventSwallowed, so echoing the code is harmless.
    popup->fixedResult = kPress | kHooked;
    dispatcher->hookEvents(popup, kPress);
    run({begin(pButton), end(pButton)});
    EXPECT_EQ(loggedEvents(), (EventList{{"popup", kPress | kHooked},
                                         {"button", kPress},
                                         {"button", kClick},
                                         {"button", kLeave}}));
}

TEST_F(PallwickDispatcherHookTest, UnhookedEntryStaysUntilTheNextTick) {
    unsigned before = popup->retainCount();
    dispatcher->hookEvents(popup, kPress);
    run({begin(pButton), end(pButton)});  // schedules the tick
    dispatcher->unhookEvents(popup);
    dispatcher->unhookEvents(nullptr);
    dispatcher->unhookEvents(button);  // not hooked: ignored
    g_events.clear();
    press(pButton);
    // Gives up what the press left in the pool, so the count below shows the hook's reference
    // alone.
    drain();
    // A cleared mask matches no event; the entry and its reference remain.
    EXPECT_EQ(loggedEvents(), (EventList{{"button", kPress}}));
    EXPECT_EQ(popup->retainCount(), before + 1);
    // Hooked again before the tick: the entry is live once more.
    dispatcher->hookEvents(popup, kClick);
    release(pButton);
    drain();
    EXPECT_NE(find("popup", kClick | kHooked), nullptr);
    EXPECT_EQ(popup->retainCount(), before + 1);

    dispatcher->unhookEvents(popup);
    frame();  // the tick drops the entry (autoreleased), the frame drains the pool
    EXPECT_EQ(popup->retainCount(), before);
    g_events.clear();
    // No visible node lies at this point, so an empty log means that the hook is really gone.
    press(pPopup);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(PallwickDispatcherHookTest, HooksAddedDuringDeliveryJoinFromTheNextEvent) {
    RecNode* late = makeNode("late", 0, 0, 0);
    // Never added to the tree, so this reference keeps it alive whatever happens to the pool.
    late->retain();
    popup->onEvent = [this, late](unsigned) { dispatcher->hookEvents(late, kPress); };
    dispatcher->hookEvents(popup, kPress);
    press(pEmpty);
    EXPECT_EQ(loggedEvents(), (EventList{{"popup", kPress | kHooked}}));
    g_events.clear();
    // The handler hooks the late node a second time here. That only sets the same mask again, so
    // it still hears the press once.
    press(pEmpty);
    EXPECT_EQ(loggedEvents(), (EventList{{"popup", kPress | kHooked}, {"late", kPress | kHooked}}));
    late->release();
}

// A popup that closes on a press outside swallows that press: neither the
// press nor the click or drag of the same finger reaches the tree, while every
// hook still hears it; the next gesture is delivered as usual.
struct SwallowCase {
    const char* name;
    std::vector<Step> steps;
    EventList expected;
};

class PallwickDispatcherSwallowTest : public PallwickDispatcherHookTest,
                                      public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(PallwickDispatcherSwallowTest, NothingOfTheGestureReachesTheTree) {
    const SwallowCase& c = GetParam();
    // Hooked after the popup, so it is told after the popup has already swallowed the event. Its
    // entries show that swallowing keeps an event from the tree but not from the other hooks.
    RecNode* watcher = add(makeNode("watcher", 0, 0, 0));
    popup->hasResult = true;
    // The recorder settles its answer before running onEvent, so the first event still returns
    // this value and later ones return 0.
    popup->fixedResult = kCCTouchEventSwallowed;
    // Swallows once, as a popup that closes itself.
    popup->onEvent = [this](unsigned) { popup->fixedResult = 0; };
    dispatcher->hookEvents(popup, kPress | kBack);
    dispatcher->hookEvents(watcher, kPress | kBack);
    run(c.steps);
    EXPECT_EQ(loggedEvents(), c.expected);
}

// Swallowing lasts for one finger's gesture. In TapOnAButton the second tap arrives complete; in
// HeldOnALongPressButton the tick sends no long press, since the push node never got its press; in
// OtherFingerGoesOn the second finger clicks normally while the first one's release stays silent.
std::vector<SwallowCase> swallowCases() {
    return {
        {"TapOnAButton", {begin(pButton), end(pButton), tick(0.5), begin(pButton), end(pButton)},
         {{"popup", kPress | kHooked},
          {"watcher", kPress | kHooked},
          {"tick", 0},
          {"popup", kPress | kHooked},
          {"watcher", kPress | kHooked},
          {"button", kPress},
          {"button", kClick},
          {"button", kLeave}}},
        {"SlideOnASlider", {begin(pSlider), move(off(pSlider, 40, 0)), end(off(pSlider, 40, 0))},
         {{"popup", kPress | kHooked}, {"watcher", kPress | kHooked}}},
        {"HeldOnALongPressButton", {begin(pPush), tick(1.1), end(pPush)},
         {{"popup", kPress | kHooked}, {"watcher", kPress | kHooked}, {"tick", 0}}},
        {"BackKey", {key(1), key(1)},
         {{"popup", kBack | kHooked},
          {"watcher", kBack | kHooked},
          {"popup", kBack | kHooked},
          {"watcher", kBack | kHooked},
          {"back", kBack}}},
        {"OtherFingerGoesOn", {begin(pButton, 0), begin(pPush, 1), end(pButton, 0), end(pPush, 1)},
         {{"popup", kPress | kHooked},
          {"watcher", kPress | kHooked},
          {"popup", kPress | kHooked},
          {"watcher", kPress | kHooked},
          {"push", kPress},
          {"push", kClick},
          {"push", kLeave}}},
    };
}

INSTANTIATE_TEST_SUITE_P(Gestures, PallwickDispatcherSwallowTest, ::testing::ValuesIn(swallowCases()),
                         [](const ::testing::TestParamInfo<SwallowCase>& info) { return info.param.name; });

TEST_F(PallwickDispatcherHookTest, HookedNodesAreReleasedWithTheDispatcher) {
    PallwickTouchDispatcher* own = PallwickTouchDispatcher::create();
    // Makes the test the last holder once the pool is drained. No press is sent, so the scheduler
    // never takes a reference, and the release below destroys the dispatcher.
    own->retain();
    unsigned before = popup->retainCount();
    own->hookEvents(popup, kPress);
    EXPECT_EQ(popup->retainCount(), before + 1);
    frame();  // drains create()'s autorelease
    own->release();
    // Compared without a drain: the destructor gives the hooked node up directly, not through the
    // pool.
    EXPECT_EQ(popup->retainCount(), before);
}

// ---- references, reset and scheduling ----

TEST_F(PallwickDispatcherTest, CurrentNodeIsHeldWhileSet) {
    unsigned before = button->retainCount();
    // press and release run no frame, so the count can be read both before and after the pool is
    // drained.
    press(pButton);
    drain();
    EXPECT_EQ(dispatcher->getCurrentNode(), button);
    EXPECT_EQ(button->retainCount(), before + 1);
    release(pButton);
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
    drain();  // the leave gave it up with autorelease
    EXPECT_EQ(button->retainCount(), before);

    // A cancel gives it up at once.
    press(pButton);
    drain();
    EXPECT_EQ(button->retainCount(), before + 1);
    send(dispatcher, kCancel, {{0, pButton}});
    EXPECT_EQ(button->retainCount(), before);
}

TEST_F(PallwickDispatcherTest, TickIsScheduledOnTheFirstPressAndStopsOnReset) {
    unsigned before = dispatcher->retainCount();
    EXPECT_FALSE(dispatcher->isScheduled());
    press(pPush);
    EXPECT_TRUE(dispatcher->isScheduled());
    EXPECT_EQ(dispatcher->retainCount(), before + 1);  // the scheduler holds it

    unsigned buttonBefore = push->retainCount();
    // A count of zero resets the dispatcher: the tick is unscheduled, the slots are cleared and
    // the current node is released with no leave sent.
    dispatcher->handleTouchesCancel(0, nullptr, nullptr, nullptr);
    EXPECT_FALSE(dispatcher->isScheduled());
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
    // buttonBefore is the count of the push node. No drain lies between the two readings, so a
    // drop of exactly one is the current node's reference.
    EXPECT_EQ(push->retainCount(), buttonBefore - 1);
    EXPECT_EQ(dispatcher->getTouchInfo(0).code, 0u);
    frame();
    EXPECT_EQ(dispatcher->retainCount(), before);
    // No long press without the tick, and no leave from the reset.
    run({tick(1.5), end(pPush)});
    EXPECT_EQ(loggedEvents(), (EventList{{"push", kPress}, {"tick", 0}}));

    // The next press schedules it again.
    g_events.clear();
    // Shows that a reset is not final: the long press works again, which it can do only with the
    // tick running.
    run({begin(pPush), tick(1.1)});
    EXPECT_TRUE(dispatcher->isScheduled());
    EXPECT_EQ(loggedEvents(), (EventList{{"push", kPress}, {"tick", 0}, {"push", kLongPress}}));
}

TEST_F(PallwickDispatcherTest, ReplacingTheDirectorsDispatcherResetsTheOld) {
    struct Case {
        const char* name;
        bool withReplacement;
    };
    const Case cases[] = {{"none", false}, {"another", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the dispatcher back for the second case, since the first one has left the director
        // with none.
        director()->setNativeTouchDispatcher(dispatcher);
        g_events.clear();
        unsigned nodeBefore = button->retainCount();
        press(pButton);
        drain();
        ASSERT_EQ(dispatcher->getCurrentNode(), button);
        PallwickTouchDispatcher* next = c.withReplacement ? PallwickTouchDispatcher::create() : nullptr;
        director()->setNativeTouchDispatcher(next);
        EXPECT_EQ(director()->getNativeTouchDispatcher(), next);
        EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
        EXPECT_FALSE(dispatcher->isScheduled());
        // Taking the dispatcher away acts like a reset: the node is released at once, without a
        // drain.
        EXPECT_EQ(button->retainCount(), nodeBefore);
        EXPECT_EQ(loggedEvents(), (EventList{{"button", kPress}}));  // no leave
        frame();
        EXPECT_EQ(dispatcher->retainCount(), 1u);  // only the test holds it now
    }
}

TEST_F(PallwickDispatcherTest, NodeRemovingItselfInItsHandlerStaysValid) {
    bool gone = false;
    button->destroyed = &gone;
    // Removal takes away the parent's reference during the press. From then on the dispatcher's
    // hold on its current node is all that keeps the button alive through the click and the leave.
    button->onEvent = [this](unsigned code) {
        if (code == kPress) button->removeFromParentAndCleanup(true);
    };
    press(pButton);
    frame();
    EXPECT_FALSE(gone);  // still the current node
    release(pButton);
    EXPECT_EQ(loggedEvents(), (EventList{{"button", kPress}, {"button", kClick}, {"button", kLeave}}));
    frame();
    EXPECT_TRUE(gone);
}

TEST_F(PallwickDispatcherTest, NodeDroppedByItsLeaveHandlerStaysValid) {
    bool gone = false;
    slider->destroyed = &gone;
    // Here the parent's reference goes during the leave itself, just as the dispatcher gives the
    // node up. The reference it leaves in the pool keeps the node alive until the frame at the end
    // of that step.
    slider->onEvent = [this](unsigned code) {
        if (code == kLeave) slider->removeFromParentAndCleanup(true);
    };
    run({begin(pSlider), move(off(pSlider, 20, 0)), end(off(pSlider, 20, 0))});
    EXPECT_TRUE(gone);
    EXPECT_EQ(loggedEvents(), (EventList{{"slider", kPress},
                                         {"slider", kDrag},
                                         {"slider", kDrag},
                                         {"slider", kDragEnd},
                                         {"slider", kLeave}}));
}

// Reports its own destruction through a flag in the test, since the object cannot be asked once it
// is gone.
class ObservedDispatcher : public PallwickTouchDispatcher {
public:
    explicit ObservedDispatcher(bool* gone) : m_gone(gone) {}
    ~ObservedDispatcher() override { *m_gone = true; }

private:
    bool* m_gone;
};

TEST_F(PallwickDispatcherTest, DispatcherRemovedByAHandlerFinishesTheEvent) {
    bool gone = false;
    ObservedDispatcher* own = new ObservedDispatcher(&gone);
    ASSERT_TRUE(own->init());
    director()->setNativeTouchDispatcher(own);
    own->release();  // the director (and soon the scheduler) hold it
    // Drops the director's reference and, through the reset, the scheduler's, while
    // handleTouchesBegin is still running. The dispatcher has to last until that call returns.
    button->onEvent = [this](unsigned code) {
        if (code == kPress) director()->setNativeTouchDispatcher(nullptr);
    };
    send(own, kBegin, {{0, pButton}});
    // Checked with no frame or drain in between, so the dispatcher must be gone as soon as the
    // call ends.
    EXPECT_TRUE(gone);
    EXPECT_EQ(loggedEvents(), (EventList{{"button", kPress}}));
}

TEST_F(PallwickDispatcherTest, ResetFromAHandlerDuringLeaveIsSafe) {
    unsigned before = button->retainCount();
    // The reset gives up the current node while the release is already doing so.
    button->onEvent = [this](unsigned code) {
        if (code == kLeave) dispatcher->handleTouchesCancel(0, nullptr, nullptr, nullptr);
    };
    run({begin(pButton), end(pButton)});
    EXPECT_EQ(dispatcher->getCurrentNode(), nullptr);
    // A reference dropped twice would leave the count one too low, and one forgotten would leave
    // it one too high.
    EXPECT_EQ(button->retainCount(), before);
    EXPECT_FALSE(dispatcher->isScheduled());
}

// ---- creation ----

class PallwickDispatcherCreate : public ::testing::Test {
protected:
    void SetUp() override { m_saved = c_fSlidingDistance; }
    void TearDown() override {
        engine_test_support::purgeEngine();
        // One test changes the view size, so the usual one is put back for the tests that follow.
        CCEGLView::setBackend(kCCViewBackendNone, 1280, 720);
        c_fSlidingDistance = m_saved;
    }
    float m_saved = 16.0f;
};

TEST_F(PallwickDispatcherCreate, StartsEmpty) {
    PallwickTouchDispatcher* d = PallwickTouchDispatcher::create();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCurrentNode(), nullptr);
    EXPECT_FALSE(d->isScheduled());
    // Slots 0 and 1 are for fingers, slot 2 for keys.
    for (int slot = 0; slot < 3; ++slot) {
        const PallwickTouchDispatcher::TouchInfo& info = d->getTouchInfo(slot);
        EXPECT_EQ(info.x, 0.0f);
        EXPECT_EQ(info.y, 0.0f);
        EXPECT_EQ(info.id, 0);
        EXPECT_EQ(info.code, 0u);
        EXPECT_EQ(info.time.tv_sec, 0);
    }
}

// The distance becomes 2.5 % of the view's diagonal if that is more than the present value. For
// 1280 x 720 the diagonal is about 1468.6, which gives 36.7; for 320 x 240 it is 400, which gives
// 10 and changes nothing.
TEST_F(PallwickDispatcherCreate, RaisesTheGlobalDistanceToTheViewDiagonal) {
    struct Case {
        float width, height, before, after;
    };
    const Case cases[] = {
        {1280, 720, 16.0f, std::sqrt(1280.0f * 1280.0f + 720.0f * 720.0f) * 0.025f},
        {1280, 720, 50.0f, 50.0f},  // never lowered
        {320, 240, 16.0f, 16.0f},   // 10 is below 16
    };
    for (const Case& c : cases) {
        CCEGLView::setBackend(kCCViewBackendNone, c.width, c.height);
        // The view has to exist before create(), which takes the size from it and leaves the
        // distance alone without one.
        CCEGLView::sharedOpenGLView();
        c_fSlidingDistance = c.before;
        PallwickTouchDispatcher::create();
        EXPECT_NEAR(c_fSlidingDistance, c.after, 1e-3) << c.width << "x" << c.height;
        // Removes this view, so that the next pass gets one of its own size.
        engine_test_support::purgeEngine();
    }
}

TEST_F(PallwickDispatcherCreate, LeavesTheGlobalDistanceWithoutAView) {
    ASSERT_FALSE(CCEGLView::hasSharedOpenGLView());
    c_fSlidingDistance = 16.0f;
    PallwickTouchDispatcher::create();
    EXPECT_EQ(c_fSlidingDistance, 16.0f);
    // create() must look for a view without asking for the shared one, as that would bring it into
    // being.
    EXPECT_FALSE(CCEGLView::hasSharedOpenGLView());
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(PallwickDispatcherCreate, EventsWithoutARunningSceneReachOnlyHooks) {
    // This fixture does not touch the clock, so the test also has to restore it at its end.
    engine_test_support::useSteppedClock();
    CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
    PallwickTouchDispatcher* d = PallwickTouchDispatcher::create();
    RecNode* hooked = makeNode("hooked", kChild | 0xE01, 0, 0);
    d->hookEvents(hooked, kPress | kBack);
    // Needed here, since this fixture's SetUp does not clear the shared log.
    g_events.clear();
    int ids[1] = {0};
    float xs[1] = {10.0f};
    float ys[1] = {700.0f};
    d->handleTouchesBegin(1, ids, xs, ys);
    d->handleTouchesEnd(1, ids, xs, ys);
    d->handleKeypad(1);
    // The release is missing because kClick is not in the mask. With no scene running there is no
    // tree to search, and the hook still gets the press and the key.
    EXPECT_EQ(loggedEvents(), (EventList{{"hooked", kPress | kHooked}, {"hooked", kBack | kHooked}}));
    // Stops the tick that the press has scheduled, so the scheduler lets go of the dispatcher.
    d->handleTouchesCancel(0, nullptr, nullptr, nullptr);
    CCPoolManager::sharedPoolManager()->pop();
    engine_test_support::restoreClock();
}

}  // namespace pallwick_test

// Touches and keys through the GL view: to the game's dispatcher (first eight
// touches, ids by position, design coordinates) or through the engine's own
// bookkeeping to the director's dispatchers; and SDL events of an offscreen
// window reaching them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "cocos2d/CCKeypadDispatcher.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos2d/rnNativeTouchDispatcher.h"

using namespace cocos2d;

namespace cceglviewtouch_test {

// One recorded call. The three vectors run in parallel, one entry for each touch; a key call
// leaves them empty, and a touch call leaves key at 0.
struct NativeCall {
    std::string op;
    std::vector<int> ids;
    std::vector<float> xs, ys;
    int key;
};

// The game's dispatcher as the view sees it: records every call.
class RecordingNative : public rnNativeTouchDispatcher {
public:
    void handleTouchesBegin(int n, int ids[], float xs[], float ys[]) override { record("begin", n, ids, xs, ys); }
    void handleTouchesMove(int n, int ids[], float xs[], float ys[]) override { record("move", n, ids, xs, ys); }
    void handleTouchesEnd(int n, int ids[], float xs[], float ys[]) override { record("end", n, ids, xs, ys); }
    void handleTouchesCancel(int n, int ids[], float xs[], float ys[]) override {
        record("cancel", n, ids, xs, ys);
    }
    // The code is stored as it arrives, so a test can see whether the view translated or filtered
    // it.
    void handleKeypad(int key) override { calls.push_back(NativeCall{"key", {}, {}, {}, key}); }

    std::vector<NativeCall> calls;

private:
    // Copies the entries out, since the arrays need only live as long as the call. With n = 0 the
    // loop doesn't run and the pointers may be null.
    void record(const char* op, int n, int ids[], float xs[], float ys[]) {
        NativeCall c{op, {}, {}, {}, 0};
        for (int i = 0; i < n; ++i) {
            c.ids.push_back(ids[i]);
            c.xs.push_back(xs[i]);
            c.ys.push_back(ys[i]);
        }
        calls.push_back(c);
    }
};

// Shared by the touch and key recorders below, so the order between the two kinds shows as well.
// Fixtures clear it in SetUp, and tests clear it again between steps.
std::vector<std::string> g_engineLog;

// One call's touches come in no fixed order: sorts the entries from index `from` on.
std::vector<std::string> sortedFrom(std::vector<std::string> log, size_t from) {
    // Works on its own copy of the log. A start index past the end leaves that copy unsorted,
    // where forming the iterator would be undefined.
    if (from < log.size()) std::sort(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
    return log;
}

// An engine touch delegate that claims every touch and logs "<phase> <id> <x>,<y>" in view coordinates.
class ClaimAll : public CCObject, public CCTouchDelegate {
public:
    // Returning true claims the touch; a targeted delegate gets the later phases only of touches
    // it has claimed.
    bool ccTouchBegan(CCTouch* t, CCEvent* e) override {
        log("began", t);
        sawEvent = e != nullptr;
        return true;
    }
    void ccTouchMoved(CCTouch* t, CCEvent*) override { log("moved", t); }
    void ccTouchEnded(CCTouch* t, CCEvent*) override { log("ended", t); }
    void ccTouchCancelled(CCTouch* t, CCEvent*) override { log("cancelled", t); }
    bool sawEvent = false;

private:
    static void log(const char* phase, CCTouch* t) {
        CCPoint p = t->getLocationInView();
        char buf[96];
        // %g drops trailing zeros, so 100.0 is logged as 100 and the expected strings can stay
        // short.
        std::snprintf(buf, sizeof(buf), "%s %d %g,%g", phase, t->getID(), p.x, p.y);
        g_engineLog.push_back(buf);
    }
};

class KeyRecorder : public CCObject, public CCKeypadDelegate {
public:
    void keyBackClicked() override { g_engineLog.push_back("back"); }
    void keyMenuClicked() override { g_engineLog.push_back("menu"); }
};

// A frame of 1000 x 600 showing a 500 x 200 design: scale 2, bars of 100
// pixels above and below, so (x, y) in the frame is ((x - 0) / 2, (y - 100) / 2).
class ViewTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paired with restoreClock() in TearDown, so the stepped clock doesn't reach other tests.
        engine_test_support::useSteppedClock();
        g_engineLog.clear();
        view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(1000, 600);
        // Show-all takes the smaller of 1000 / 500 = 2 and 600 / 200 = 3. The design then fills
        // 400 of the 600 rows, which leaves (600 - 400) / 2 = 100 above and below.
        view->setDesignResolutionSize(500, 200, kResolutionShowAll);
        director = CCDirector::sharedDirector();
        director->setOpenGLView(view);
        native = new RecordingNative();
    }
    void TearDown() override {
        // The engine goes first, while the dispatcher and delegates it was given are still alive;
        // the test's own references are dropped after that.
        engine_test_support::purgeEngine();
        native->release();
        for (CCObject* o : owned) o->release();
        engine_test_support::restoreClock();
    }
    ClaimAll* engineDelegate() {
        ClaimAll* d = new ClaimAll();
        owned.push_back(d);
        // Priority 0, and swallowing, so a touch it claims goes to no later delegate. The
        // reference from new stays with the fixture until TearDown.
        director->getTouchDispatcher()->addTargetedDelegate(d, 0, true);
        return d;
    }
    // Takes the lists by value, so literals can be passed and still give the view writable arrays.
    // The count comes from ids alone: xs and ys must be at least as long. An unknown op calls
    // nothing.
    void touch(const char* op, std::vector<int> ids, std::vector<float> xs, std::vector<float> ys) {
        int n = static_cast<int>(ids.size());
        std::string o = op;
        if (o == "begin") view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data());
        if (o == "move") view->handleTouchesMove(n, ids.data(), xs.data(), ys.data());
        if (o == "end") view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data());
        if (o == "cancel") view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data());
    }

    CCEGLView* view = nullptr;
    CCDirector* director = nullptr;
    RecordingNative* native = nullptr;
    std::vector<CCObject*> owned;
};

// Pins down the scale and the bar that the coordinates in the tests below are worked out from.
TEST_F(ViewTouchTest, ViewPortHasAnOffset) {
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(view->getViewPortRect().origin.y, 100.0f);
}

// The parameter is a phase name: it picks the call that touch() makes and is also the op the
// recorder must report.
class ViewTouchPhaseTest : public ViewTouchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ViewTouchPhaseTest, NativeGetsFirstEightTouchesByPositionInDesignPoints) {
    const std::string op = GetParam();
    director->setNativeTouchDispatcher(native);
    // Setting the dispatcher on the director also makes it the view's touch delegate.
    EXPECT_EQ(view->getTouchDelegate(), native);
    // Drops whatever installing the dispatcher may have recorded, so the counts below start from
    // zero.
    native->calls.clear();

    std::vector<int> ids;
    std::vector<float> xs, ys;
    // Ten touches, two more than get through. For i = 3 the id is 1021 at (300, 220), which must
    // arrive as id 3 at (300 / 2, (220 - 100) / 2) = (150, 60).
    for (int i = 0; i < 10; ++i) {
        ids.push_back(1000 + 7 * i);
        xs.push_back(100.0f * i);
        ys.push_back(100.0f + 40.0f * i);
    }
    touch(op.c_str(), ids, xs, ys);
    ASSERT_EQ(native->calls.size(), 1u);
    const NativeCall& c = native->calls[0];
    EXPECT_EQ(c.op, op);
    ASSERT_EQ(c.ids.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.ids[i], i);
        EXPECT_FLOAT_EQ(c.xs[i], 50.0f * i);
        EXPECT_FLOAT_EQ(c.ys[i], 20.0f * i);
    }
    // The caller's arrays are left as they were.
    EXPECT_EQ(ids[3], 1021);
    EXPECT_FLOAT_EQ(xs[3], 300.0f);
}

INSTANTIATE_TEST_SUITE_P(Phases, ViewTouchPhaseTest, ::testing::Values("begin", "move", "end", "cancel"));

TEST_F(ViewTouchTest, NativeGetsShortListsWholeAndNonsenseIsDropped) {
    director->setNativeTouchDispatcher(native);
    native->calls.clear();
    // Opposite corners of the viewport: (0, 100) becomes (0, 0) and (1000, 500) becomes (500,
    // 200), the whole design size. Ids 42 and 9 turn into 0 and 1, in the order given and not
    // sorted.
    touch("begin", {42, 9}, {0, 1000}, {100, 500});
    ASSERT_EQ(native->calls.size(), 1u);
    EXPECT_EQ(native->calls[0].ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(native->calls[0].xs, (std::vector<float>{0, 500}));
    EXPECT_EQ(native->calls[0].ys, (std::vector<float>{0, 200}));

    // A count of 0 is the dispatcher's reset and goes through as such.
    view->handleTouchesCancel(0, nullptr, nullptr, nullptr);
    ASSERT_EQ(native->calls.size(), 2u);
    EXPECT_EQ(native->calls[1].op, "cancel");
    EXPECT_TRUE(native->calls[1].ids.empty());

    // A negative count or missing arrays are not touches.
    int id = 1;
    float x = 1, y = 1;
    // Each of these four calls has just one bad argument, so each check is tried alone, and the
    // recorder must still hold the two earlier calls.
    view->handleTouchesBegin(-1, &id, &x, &y);
    view->handleTouchesMove(1, nullptr, &x, &y);
    view->handleTouchesEnd(1, &id, nullptr, &y);
    view->handleTouchesCancel(1, &id, &x, nullptr);
    EXPECT_EQ(native->calls.size(), 2u);
}

TEST_F(ViewTouchTest, KeysGoToNativeWhenSetElseToTheKeypadDispatcher) {
    KeyRecorder* keys = new KeyRecorder();
    owned.push_back(keys);
    director->getKeypadDispatcher()->addDelegate(keys);

    // Without a native dispatcher, 1 is back and 2 is menu; 7 means nothing to the keypad
    // dispatcher and leaves no entry.
    view->handleKeypad(1);
    view->handleKeypad(2);
    view->handleKeypad(7);
    EXPECT_EQ(g_engineLog, (std::vector<std::string>{"back", "menu"}));

    director->setNativeTouchDispatcher(native);
    native->calls.clear();
    // The key delegate stays registered. An empty log below therefore shows that the native
    // dispatcher replaces it and doesn't merely get a copy.
    g_engineLog.clear();
    view->handleKeypad(1);
    view->handleKeypad(2);
    view->handleKeypad(7);
    EXPECT_TRUE(g_engineLog.empty());
    ASSERT_EQ(native->calls.size(), 3u);
    EXPECT_EQ(native->calls[0].key, 1);
    EXPECT_EQ(native->calls[1].key, 2);
    // A code that the engine's path drops still reaches the native dispatcher unchanged.
    EXPECT_EQ(native->calls[2].key, 7);
}

TEST_F(ViewTouchTest, EngineBookkeepingFollowsTouchesBySlot) {
    ClaimAll* d = engineDelegate();
    // Id 42 takes slot 0 and keeps it while it is down. Delegates see the slot as the touch's id,
    // not the 42.
    touch("begin", {42}, {200}, {300});
    touch("begin", {42}, {0}, {0});  // already down: ignored
    touch("move", {42, 77}, {220, 9}, {340, 9});  // 77 isn't down
    // Slot 0 is still taken, so 77 gets slot 1. Ending 42 below frees slot 0, and id 5 then moves
    // into it.
    touch("begin", {77}, {0}, {100});
    touch("end", {42}, {240}, {360});
    touch("move", {42}, {1}, {1});  // gone: ignored
    // The freed slot is used again.
    touch("begin", {5}, {10}, {110});
    touch("cancel", {77, 5}, {2, 12}, {102, 112});
    EXPECT_TRUE(d->sawEvent);
    // Slots, in view coordinates after the viewport: ((x - 0) / 2, (y - 100) / 2).
    EXPECT_EQ(sortedFrom(g_engineLog, 5),
              (std::vector<std::string>{"began 0 100,100", "moved 0 110,120", "began 1 0,0", "ended 0 120,130",
                                        "began 0 5,5", "cancelled 0 6,6", "cancelled 1 1,1"}));
}

TEST_F(ViewTouchTest, EngineFollowsAtMostFiveTouches) {
    ClaimAll* d = engineDelegate();
    (void)d;
    // Ids 1 to 5 fill slots 0 to 4; 6 and 7 find none free and are dropped, so their moves below
    // are ignored too.
    touch("begin", {1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 0, 0, 0, 0}, {100, 100, 100, 100, 100, 100, 100});
    EXPECT_EQ(g_engineLog.size(), 5u);
    g_engineLog.clear();
    touch("move", {6, 7}, {0, 0}, {100, 100});
    EXPECT_TRUE(g_engineLog.empty());
    touch("end", {3}, {0}, {100});
    touch("begin", {6}, {0}, {100});
    // Id 3 held slot 2. Once it ends, id 6 can begin, and it gets that same slot.
    EXPECT_EQ(g_engineLog, (std::vector<std::string>{"ended 2 0,0", "began 2 0,0"}));
}

TEST_F(ViewTouchTest, SettingATouchDelegateStartsTheBookkeepingAfresh) {
    engineDelegate();
    // These become (100, 100) in slot 0 and (200, 100) in slot 1, the places where the cancels
    // must report them.
    touch("begin", {42, 43}, {200, 400}, {300, 300});
    g_engineLog.clear();

    // Touches the engine followed are cancelled to their holders and forgotten.
    director->setNativeTouchDispatcher(native);
    EXPECT_EQ(sortedFrom(g_engineLog, 0),
              (std::vector<std::string>{"cancelled 0 100,100", "cancelled 1 200,100"}));
    native->calls.clear();
    touch("move", {42}, {200}, {300});
    // The native path keeps no list of touches that are down: a move without a begin of its own
    // still goes through.
    ASSERT_EQ(native->calls.size(), 1u);

    g_engineLog.clear();
    director->setNativeTouchDispatcher(nullptr);
    EXPECT_EQ(view->getTouchDelegate(), nullptr);
    // Back on the engine's path with every slot free: the same id begins again.
    touch("move", {42}, {200}, {300});
    // Begun in the reverse order of the first time: 43 now gets slot 0 and 42 slot 1, which would
    // fail if an old assignment had survived. The move before it left no entry because 42 was
    // forgotten.
    touch("begin", {43}, {0}, {100});
    touch("begin", {42}, {200}, {300});
    EXPECT_EQ(g_engineLog, (std::vector<std::string>{"began 0 0,0", "began 1 100,100"}));
    // Nothing is cancelled when nothing is followed.
    touch("end", {43, 42}, {0, 200}, {100, 300});
    g_engineLog.clear();
    view->setTouchDelegate(nullptr);
    EXPECT_TRUE(g_engineLog.empty());
}

TEST_F(ViewTouchTest, ViewEndedWithTouchesDownFreesThem) {
    engineDelegate();
    // Both touches are still held when the engine is purged. TearDown purges once more, so
    // purgeEngine() must cope with an engine that is already gone.
    touch("begin", {1, 2}, {0, 0}, {100, 100});
    // The leak checker finds the touch objects if the view kept them.
    engine_test_support::purgeEngine();
    EXPECT_FALSE(CCEGLView::hasSharedOpenGLView());
}

// ---- SDL events of an offscreen window ----

std::vector<std::string> g_imeLog;

// Agrees to being attached and detached, and logs what the input method sends. The text is built
// from the given length, so the log shows exactly the bytes counted.
class TextField : public CCIMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int len) override { g_imeLog.push_back("insert " + std::string(text, len)); }
    void deleteBackward() override { g_imeLog.push_back("delete"); }
};

// 640 x 480 pixels showing 320 x 200: scale 2, bars of 40 pixels above and below.
class ViewSdlEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_engineLog.clear();
        g_imeLog.clear();
        // TearDown runs even after a skip here. That is why native starts out null and is checked
        // there before its release.
        if (!renderer.start(640, 480, 320, 200, kResolutionShowAll))
            GTEST_SKIP() << "the offscreen SDL video driver could not make a GL window here";
        view = CCEGLView::sharedOpenGLView();
        director = CCDirector::sharedDirector();
        native = new RecordingNative();
        // What the window's creation queued is not ours.
        SDL_PumpEvents();
        // Pumping comes first: it moves pending system events into the queue, where the flush can
        // then drop them. The other order would let them mix with the pushed ones.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        renderer.stop();
        if (native) native->release();
        for (CCObject* o : owned) o->release();
    }
    // SDL returns 1 only when the event was queued; 0 means a filter dropped it and a negative
    // value is an error.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The event is a union, so it is zeroed whole before the button part is filled. `which` tells
    // a real mouse from one that SDL makes up out of touches, and the state follows from the type.
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = type;
        e.button.which = which;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        // The mask says the left button is held in every motion made here, even one pushed after
        // the release. A view that went by this field would take that one for a move.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Finger positions are fractions of the window, not pixels: 0.5, 0.5 is pixel (320, 240),
    // hence ((320 - 0) / 2, (240 - 40) / 2) = (160, 100) in the design.
    static SDL_Event finger(Uint32 type, SDL_TouchID device, SDL_FingerID id, float x, float y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        // Nonzero marks a press that the system repeats while the key is held.
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    render_test_support::OffscreenRenderer renderer;
    CCEGLView* view = nullptr;
    CCDirector* director = nullptr;
    RecordingNative* native = nullptr;
    std::vector<CCObject*> owned;
};

TEST_F(ViewSdlEventsTest, MouseFingersAndKeysReachTheNativeDispatcher) {
    director->setNativeTouchDispatcher(native);
    native->calls.clear();
    // With scale 2 and a bar of 40, (100, 140) becomes (100 / 2, (140 - 40) / 2) = (50, 50).
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 140));
    push(mouseMotion(120, 160));
    push(mouseButton(SDL_MOUSEBUTTONUP, 130, 170));
    push(mouseMotion(1, 1));  // button up: not a touch
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, 0, SDL_BUTTON_RIGHT));
    // Made by SDL from fingers / from the mouse: the real ones come on their own.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 7, 7, SDL_TOUCH_MOUSEID));
    push(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f));
    push(finger(SDL_FINGERDOWN, 5, 3, 0.5f, 0.5f));
    // Pixel (160, 360), so (80, 160) in the design; the finger is lifted at the same place.
    push(finger(SDL_FINGERMOTION, 5, 3, 0.25f, 0.75f));
    push(finger(SDL_FINGERUP, 5, 3, 0.25f, 0.75f));
    push(key(SDLK_ESCAPE));
    push(key(SDLK_ESCAPE, 1));  // held: one press
    push(key(SDLK_AC_BACK));
    push(key(SDLK_F1));
    push(key(SDLK_MENU));
    push(key(SDLK_a));
    // One poll must drain the whole queue and keep its order, since the expected list below covers
    // all that was pushed.
    view->pollEvents();

    struct Want {
        const char* op;
        float x, y;
        int key;
    };
    // Escape and the back key both give 1, F1 and the menu key both give 2. The ignored events
    // have no row here.
    const Want want[] = {
        {"begin", 50, 50, 0},   {"move", 60, 60, 0},    {"end", 65, 65, 0},     {"begin", 160, 100, 0},
        {"move", 80, 160, 0},   {"end", 80, 160, 0},    {"key", 0, 0, 1},       {"key", 0, 0, 1},
        {"key", 0, 0, 2},       {"key", 0, 0, 2},
    };
    // Fatal on a mismatch: the loop uses the same index for both lists and would otherwise read
    // past the end of want.
    ASSERT_EQ(native->calls.size(), sizeof(want) / sizeof(want[0]));
    for (size_t i = 0; i < native->calls.size(); ++i) {
        const NativeCall& c = native->calls[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.op, want[i].op);
        if (c.op == "key") {
            EXPECT_EQ(c.key, want[i].key);
            // A key record has no ids or coordinates to compare.
            continue;
        }
        ASSERT_EQ(c.ids.size(), 1u);
        EXPECT_EQ(c.ids[0], 0);
        EXPECT_FLOAT_EQ(c.xs[0], want[i].x);
        EXPECT_FLOAT_EQ(c.ys[0], want[i].y);
    }
    // Escape is only a key for the game; it must not count as a request to close the window.
    EXPECT_FALSE(view->isCloseRequested());
}

TEST_F(ViewSdlEventsTest, FocusLostWhileTheButtonIsDownCancelsTheTouch) {
    director->setNativeTouchDispatcher(native);
    native->calls.clear();
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));  // nothing down: nothing to cancel
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 140));
    push(mouseMotion(110, 150));
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    push(mouseButton(SDL_MOUSEBUTTONUP, 110, 150));  // already cancelled
    view->pollEvents();
    ASSERT_EQ(native->calls.size(), 3u);
    EXPECT_EQ(native->calls[0].op, "begin");
    EXPECT_EQ(native->calls[1].op, "move");
    EXPECT_EQ(native->calls[2].op, "cancel");
    ASSERT_EQ(native->calls[2].xs.size(), 1u);
    // A focus event has no position, so the cancel carries the last one known: (110, 150) becomes
    // (55, 55).
    EXPECT_FLOAT_EQ(native->calls[2].xs[0], 55.0f);
    EXPECT_FLOAT_EQ(native->calls[2].ys[0], 55.0f);
}

TEST_F(ViewSdlEventsTest, WithoutNativeTheDirectorsDispatchersGetThem) {
    ClaimAll* d = new ClaimAll();
    owned.push_back(d);
    director->getTouchDispatcher()->addTargetedDelegate(d, 0, true);
    KeyRecorder* keys = new KeyRecorder();
    owned.push_back(keys);
    director->getKeypadDispatcher()->addDelegate(keys);

    push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 140));
    push(mouseButton(SDL_MOUSEBUTTONUP, 130, 170));
    push(key(SDLK_ESCAPE));
    push(key(SDLK_F1));
    // Through the director's frame, as the game runs it.
    renderer.runFrames(1);
    // Nothing is handled by the pushes themselves; the frame polls the queue. Touches and keys
    // share one log, so this also checks that they keep the order they were pushed in.
    EXPECT_EQ(g_engineLog, (std::vector<std::string>{"began 0 50,50", "ended 0 65,65", "back", "menu"}));
}

TEST_F(ViewSdlEventsTest, TypedTextBackspaceAndReturnReachTheAttachedField) {
    TextField field;
    ASSERT_TRUE(field.attachWithIME());
    // Attaching the field chooses who gets the text; this switches on SDL's text input, which is
    // checked further down.
    view->setIMEKeyboardState(true);
    SDL_Event text;
    std::memset(&text, 0, sizeof(text));
    text.type = SDL_TEXTINPUT;
    // An h and a two-byte UTF-8 character: three bytes in all, which must arrive in one insert and
    // not be split.
    std::strcpy(text.text.text, "h\xC3\xA9");
    push(text);
    push(key(SDLK_BACKSPACE));
    // Return and keypad Enter come as key events, not as text, and both must be turned into an
    // inserted newline.
    push(key(SDLK_RETURN));
    push(key(SDLK_KP_ENTER));
    view->pollEvents();
    EXPECT_EQ(g_imeLog, (std::vector<std::string>{"insert h\xC3\xA9", "delete", "insert \n", "insert \n"}));
    EXPECT_TRUE(SDL_IsTextInputActive());
    view->setIMEKeyboardState(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The field lives on the stack, so it is detached before it goes out of scope and the
    // dispatcher is left with no pointer to it.
    field.detachWithIME();
}

TEST_F(ViewSdlEventsTest, WindowCloseStillEndsTheDirector) {
    // Judged by the view's own flag after a poll, with no frame of the director run.
    push(window(SDL_WINDOWEVENT_CLOSE));
    view->pollEvents();
    EXPECT_TRUE(view->isCloseRequested());
}

}  // namespace cceglviewtouch_test

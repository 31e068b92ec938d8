// The engine's touch dispatcher (priorities, claims, swallowing, deferred
// changes), the keypad dispatcher, and how layers register with both.

#include "cocos2d/CCTouchDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCKeypadDispatcher.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCTouch.h"

using namespace cocos2d;

namespace cctouchdispatcher_test {

// Shared by all delegates, so that the order of calls across several of them can be compared. The
// fixtures clear it, and tests clear it again between steps.
std::vector<std::string> g_touchLog;

// A targeted delegate that logs "<name> <phase>" and claims when told to.
class Targeted : public CCObject, public CCTouchDelegate {
public:
    Targeted(const char* name, bool claims) : m_name(name), m_claims(claims) {}
    // Reports the destruction through a flag owned by the test, as the object itself can no longer
    // be asked.
    ~Targeted() override {
        if (m_destroyed) *m_destroyed = true;
    }
    // The one-shot callback runs before the claim is returned, so what it changes in the
    // dispatcher happens in the middle of a dispatch.
    bool ccTouchBegan(CCTouch* t, CCEvent* e) override {
        g_touchLog.push_back(m_name + " began");
        lastEvent = e;
        // One shot: taken out before the call, which may set a new one.
        if (onBegan) {
            std::function<void(CCTouch*)> once;
            once.swap(onBegan);
            once(t);
        }
        return m_claims;
    }
    // A delegate that did not claim the touch gets none of these three; their absence from the log
    // is what many tests check.
    void ccTouchMoved(CCTouch*, CCEvent*) override { g_touchLog.push_back(m_name + " moved"); }
    void ccTouchEnded(CCTouch*, CCEvent*) override { g_touchLog.push_back(m_name + " ended"); }
    void ccTouchCancelled(CCTouch*, CCEvent*) override { g_touchLog.push_back(m_name + " cancelled"); }

    // Runs at the next ccTouchBegan only.
    std::function<void(CCTouch*)> onBegan;
    CCEvent* lastEvent = nullptr;
    bool* m_destroyed = nullptr;

private:
    std::string m_name;
    bool m_claims;
};

// A standard delegate that logs "<name> <phase> <touch count>".
class Standard : public CCObject, public CCTouchDelegate {
public:
    explicit Standard(const char* name) : m_name(name) {}
    void ccTouchesBegan(CCSet* s, CCEvent*) override { log("began", s); }
    void ccTouchesMoved(CCSet* s, CCEvent*) override { log("moved", s); }
    void ccTouchesEnded(CCSet* s, CCEvent*) override { log("ended", s); }
    void ccTouchesCancelled(CCSet* s, CCEvent*) override { log("cancelled", s); }
    // Plain pointers without a reference, to be compared while the fixture still holds its
    // touches.
    std::vector<CCObject*> lastTouches;

private:
    void log(const char* phase, CCSet* s) {
        // The count is that of the set handed to this delegate, which is smaller than the caller's
        // when touches were swallowed.
        g_touchLog.push_back(m_name + " " + phase + " " + std::to_string(s->count()));
        lastTouches.assign(s->begin(), s->end());
    }
    std::string m_name;
};

class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_touchLog.clear();
        // A dispatcher of its own, not the director's, so each test starts with no handlers and no
        // claims.
        dispatcher = new CCTouchDispatcher();
        dispatcher->init();
        touch = new CCTouch();
        touch->setTouchInfo(0, 10, 20);
        other = new CCTouch();
        other->setTouchInfo(1, 30, 40);
        event = new CCEvent();
    }
    void TearDown() override {
        // The dispatcher goes first and gives back its references and claims; the touches and
        // delegates are still alive then, held by the fixture.
        dispatcher->release();
        touch->release();
        other->release();
        event->release();
        for (CCObject* o : owned) o->release();
        engine_test_support::purgeEngine();
    }
    // Takes over the reference from new and releases it in TearDown. An owned delegate therefore
    // has count 1 when unregistered and 2 while the dispatcher holds it.
    template <typename T>
    T* own(T* o) {
        owned.push_back(o);
        return o;
    }
    // A fresh set of the given touches for one call.
    void send(unsigned int phase, std::initializer_list<CCTouch*> touches) {
        CCSet* set = new CCSet();
        for (CCTouch* t : touches) set->addObject(t);
        dispatcher->touches(set, event, phase);
        // Read after the dispatch, so a dispatcher that took swallowed touches out of the caller's
        // own set would be noticed. In a nested call the outer value is written last.
        lastCallerSetCount = set->count();
        set->release();
    }

    CCTouchDispatcher* dispatcher = nullptr;
    CCTouch* touch = nullptr;
    CCTouch* other = nullptr;
    CCEvent* event = nullptr;
    std::vector<CCObject*> owned;
    int lastCallerSetCount = 0;
};

// Five delegates are added out of order. The lowest number goes first, and the three with priority
// 5 keep the order in which they were added: a5, c5, e5.
TEST_F(TouchDispatcherTest, TargetedByPriorityLowerFirstAndEqualInArrivalOrder) {
    dispatcher->addTargetedDelegate(own(new Targeted("a5", false)), 5, false);
    dispatcher->addTargetedDelegate(own(new Targeted("b-1", false)), -1, false);
    dispatcher->addTargetedDelegate(own(new Targeted("c5", false)), 5, false);
    dispatcher->addTargetedDelegate(own(new Targeted("d0", false)), 0, false);
    dispatcher->addTargetedDelegate(own(new Targeted("e5", false)), 5, false);
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"b-1 began", "d0 began", "a5 began", "c5 began", "e5 began"}));
}

TEST_F(TouchDispatcherTest, SetPriorityReorders) {
    Targeted* a = own(new Targeted("a", false));
    Targeted* b = own(new Targeted("b", false));
    dispatcher->addTargetedDelegate(a, 0, false);
    dispatcher->addTargetedDelegate(b, 1, false);
    // The move takes a from 0 to 2, behind b at 1.
    dispatcher->setPriority(2, a);
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"b began", "a began"}));

    // Asked during a dispatch: that dispatch keeps its order, every handler once.
    Targeted* c = own(new Targeted("c", false));
    dispatcher->addTargetedDelegate(c, 3, false);
    // Asked while b handles the touch. c must neither be skipped nor called twice in this round;
    // from the next one on the order is c at -1, b at 1, a at 2.
    b->onBegan = [&](CCTouch*) { dispatcher->setPriority(-1, c); };
    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"b began", "a began", "c began"}));
    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"c began", "b began", "a began"}));
}

TEST_F(TouchDispatcherTest, OnlyClaimersGetTheRestOfATouchUntilItEnds) {
    Targeted* claimer = own(new Targeted("claimer", true));
    dispatcher->addTargetedDelegate(claimer, 0, false);
    dispatcher->addTargetedDelegate(own(new Targeted("passer", false)), 1, false);
    // Counts are compared with this start value, since the test cares just about the reference
    // added by a claim.
    unsigned int before = touch->retainCount();

    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(claimer->lastEvent, event);
    // The claim holds the touch.
    EXPECT_EQ(touch->retainCount(), before + 1);
    send(CCTOUCHMOVED, {touch});
    send(CCTOUCHENDED, {touch});
    EXPECT_EQ(touch->retainCount(), before);
    // An ended touch is nobody's any more.
    send(CCTOUCHMOVED, {touch});
    EXPECT_EQ(g_touchLog,
              (std::vector<std::string>{"claimer began", "passer began", "claimer moved", "claimer ended"}));

    g_touchLog.clear();
    // The same touch object can begin again after it ended. A cancel closes the claim just as an
    // end does, so the ENDED that follows reaches nobody.
    send(CCTOUCHBEGAN, {touch});
    send(CCTOUCHCANCELLED, {touch});
    send(CCTOUCHENDED, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"claimer began", "passer began", "claimer cancelled"}));
    EXPECT_EQ(touch->retainCount(), before);
}

// One row of the swallow test: how the first delegate answers and registers, and the whole log
// expected from a began and a moved.
struct SwallowCase {
    const char* name;
    bool firstClaims;
    bool firstSwallows;
    std::vector<std::string> expected;
};

// Joins the dispatcher fixture with the table, so each row runs on a fresh dispatcher.
class TouchDispatcherSwallowTest : public TouchDispatcherTest, public ::testing::WithParamInterface<SwallowCase> {};

// The first delegate sits at -5, before the second at 5, so its answer decides what the others
// see. The second one always claims, which shows whether the touch reached it.
TEST_P(TouchDispatcherSwallowTest, SwallowedTouchesSkipLaterHandlersAndStandardOnes) {
    const SwallowCase& c = GetParam();
    Targeted* first = own(new Targeted("first", c.firstClaims));
    Targeted* second = own(new Targeted("second", true));
    dispatcher->addTargetedDelegate(first, -5, c.firstSwallows);
    dispatcher->addTargetedDelegate(second, 5, false);
    dispatcher->addStandardDelegate(own(new Standard("std")), 0);
    send(CCTOUCHBEGAN, {touch});
    send(CCTOUCHMOVED, {touch});
    EXPECT_EQ(g_touchLog, c.expected);
    // The caller's set is never changed.
    EXPECT_EQ(lastCallerSetCount, 1);
}

// A claimed and swallowed touch ends with the first delegate for its moved phase too. Without
// swallowing all three get both phases. A swallower that does not claim sees the beginning, then
// drops out while the others go on.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchDispatcherSwallowTest,
    ::testing::Values(
        SwallowCase{"ClaimAndSwallow", true, true,
                    {"first began", "first moved"}},
        SwallowCase{"ClaimWithoutSwallow", true, false,
                    {"first began", "second began", "std began 1", "first moved", "second moved", "std moved 1"}},
        // Swallowing needs a claim.
        SwallowCase{"SwallowerThatDoesNotClaim", false, true,
                    {"first began", "second began", "std began 1", "second moved", "std moved 1"}}),
    [](const ::testing::TestParamInfo<SwallowCase>& info) { return std::string(info.param.name); });

TEST_F(TouchDispatcherTest, StandardHandlersGetTheTouchesLeftAfterTargetedOnes) {
    Targeted* picky = own(new Targeted("picky", false));
    // Claims and swallows `touch` only.
    class Chooser : public Targeted {
    public:
        Chooser(CCTouch* wanted) : Targeted("chooser", false), m_wanted(wanted) {}
        bool ccTouchBegan(CCTouch* t, CCEvent* e) override {
            // Called for its log entry; its result is dropped, and the comparison below decides
            // the claim.
            Targeted::ccTouchBegan(t, e);
            return t == m_wanted;
        }
        CCTouch* m_wanted;
    };
    Chooser* chooser = own(new Chooser(touch));
    Standard* late = own(new Standard("late"));
    Standard* early = own(new Standard("early"));
    dispatcher->addStandardDelegate(late, 10);
    dispatcher->addStandardDelegate(early, -10);
    // Registered as swallowing and ahead of picky, so touch stops here and only other goes on to
    // picky and the standard delegates.
    dispatcher->addTargetedDelegate(chooser, 0, true);
    dispatcher->addTargetedDelegate(picky, 1, true);

    // The five entries are two from chooser, one for each touch, one from picky for other, and one
    // from each standard delegate. The first three depend on the order of touches in the set, so
    // only the last two are compared by position.
    send(CCTOUCHBEGAN, {touch, other});
    // Targeted first (per touch), then standard by priority with the touch left over.
    ASSERT_EQ(g_touchLog.size(), 5u);
    EXPECT_EQ(g_touchLog[3], "early began 1");
    EXPECT_EQ(g_touchLog[4], "late began 1");
    ASSERT_EQ(early->lastTouches.size(), 1u);
    EXPECT_EQ(early->lastTouches[0], other);
    EXPECT_EQ(lastCallerSetCount, 2);

    // Without targeted handlers the standard ones get the caller's whole set.
    dispatcher->removeDelegate(chooser);
    dispatcher->removeDelegate(picky);
    g_touchLog.clear();
    send(CCTOUCHENDED, {touch, other});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"early ended 2", "late ended 2"}));
}

// While switched off, the phase methods and touches() alike reach no delegate. Switching back on
// needs no new registration.
TEST_F(TouchDispatcherTest, DispatchCanBeSwitchedOff) {
    dispatcher->addTargetedDelegate(own(new Targeted("t", true)), 0, false);
    dispatcher->addStandardDelegate(own(new Standard("s")), 0);
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    dispatcher->setDispatchEvents(false);
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    CCSet* set = new CCSet();
    set->addObject(touch);
    dispatcher->touchesBegan(set, event);
    dispatcher->touchesMoved(set, event);
    dispatcher->touches(set, event, CCTOUCHENDED);
    EXPECT_TRUE(g_touchLog.empty());
    dispatcher->setDispatchEvents(true);
    dispatcher->touchesBegan(set, event);
    // The targeted delegate claims but does not swallow, so the standard one gets the touch as
    // well.
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"t began", "s began 1"}));
    // Nonsense input is ignored.
    dispatcher->touches(nullptr, event, CCTOUCHBEGAN);
    dispatcher->touches(set, event, ccTouchMax);
    EXPECT_EQ(g_touchLog.size(), 2u);
    set->release();
}

TEST_F(TouchDispatcherTest, DelegatesAreHeldWhileRegisteredAndOnce) {
    bool destroyed = false;
    // Not given to own(), because the test itself releases it to see whether the dispatcher keeps
    // it alive.
    Targeted* t = new Targeted("t", false);
    t->m_destroyed = &destroyed;
    Standard* s = own(new Standard("s"));
    dispatcher->addTargetedDelegate(t, 0, true);
    // A second registration neither adds a reference nor makes the delegate run twice; the count
    // below stays at 2.
    dispatcher->addTargetedDelegate(t, 3, false);  // already there: no change
    dispatcher->addStandardDelegate(s, 0);
    EXPECT_EQ(t->retainCount(), 2u);
    EXPECT_EQ(s->retainCount(), 2u);
    // From here the dispatcher holds the last reference.
    t->release();
    EXPECT_FALSE(destroyed);
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"t began", "s began 1"}));

    // Outside a dispatch a removal takes effect at once, and so the delegate is destroyed inside
    // this call.
    dispatcher->removeDelegate(t);
    EXPECT_TRUE(destroyed);
    dispatcher->removeAllDelegates();
    EXPECT_EQ(s->retainCount(), 1u);
    // Not registered: nothing to do.
    dispatcher->removeDelegate(s);
    dispatcher->addTargetedDelegate(nullptr, 0, true);
    EXPECT_EQ(s->retainCount(), 1u);
}

TEST_F(TouchDispatcherTest, ChangesDuringADispatchWaitForItsEnd) {
    Targeted* first = own(new Targeted("first", false));
    Targeted* late = own(new Targeted("late", false));
    Targeted* added = own(new Targeted("added", false));
    Standard* s = own(new Standard("s"));
    dispatcher->addTargetedDelegate(first, 0, false);
    dispatcher->addTargetedDelegate(late, 5, false);
    dispatcher->addStandardDelegate(s, 0);
    // The delegate with priority 0 runs first, so the changes are asked for while late and s are
    // still waiting for their turn.
    first->onBegan = [&](CCTouch*) {
        dispatcher->addTargetedDelegate(added, -10, false);
        dispatcher->removeDelegate(late);
        dispatcher->removeDelegate(s);
        // Held from the call on, even before it is applied.
        EXPECT_EQ(added->retainCount(), 2u);
    };
    send(CCTOUCHBEGAN, {touch});
    // Removed ones still got this touch; the added one did not.
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"first began", "late began", "s began 1"}));
    // The removals have been applied by the time the dispatch returns, not at the next one, so
    // only the fixture's references are left.
    EXPECT_EQ(late->retainCount(), 1u);
    EXPECT_EQ(s->retainCount(), 1u);

    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    // The added delegate has priority -10 and goes before the one at 0.
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"added began", "first began"}));
}

// The order matters for a delegate that removes and adds itself: with the add applied first it
// would be ignored as a duplicate, and the removal would then leave the delegate unregistered.
TEST_F(TouchDispatcherTest, ChangesDuringADispatchApplyInTheOrderAsked) {
    Targeted* first = own(new Targeted("first", false));
    Targeted* mover = own(new Targeted("mover", false));
    dispatcher->addTargetedDelegate(first, 0, false);
    dispatcher->addTargetedDelegate(mover, 5, false);
    // A layer changing its priority mid-dispatch: removal, then the add with the new priority.
    mover->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(mover);
        dispatcher->addTargetedDelegate(mover, -5, false);
    };
    // This round still runs with the old priorities, 0 and 5; its log is dropped and the next
    // round shows the new order.
    send(CCTOUCHBEGAN, {touch});
    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"mover began", "first began"}));
    // One reference from the fixture and one from the dispatcher: the removal and the add cancel
    // out.
    EXPECT_EQ(mover->retainCount(), 2u);

    // Removing everyone mid-dispatch: this dispatch finishes, then nobody is left.
    first->onBegan = [&](CCTouch*) {
        dispatcher->removeAllDelegates();
    };
    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"mover began", "first began"}));
    g_touchLog.clear();
    send(CCTOUCHBEGAN, {touch});
    EXPECT_TRUE(g_touchLog.empty());
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(mover->retainCount(), 1u);
}

// The end of an inner dispatch must not apply waiting changes, as the outer one is still going
// through its handlers.
TEST_F(TouchDispatcherTest, NestedDispatchKeepsChangesUntilTheOuterOneEnds) {
    Targeted* outer = own(new Targeted("outer", true));
    Targeted* after = own(new Targeted("after", false));
    dispatcher->addTargetedDelegate(outer, 0, false);
    dispatcher->addTargetedDelegate(after, 1, false);
    outer->onBegan = [&](CCTouch*) {
        dispatcher->removeDelegate(after);
        // A delegate feeding touches again from inside a dispatch.
        send(CCTOUCHBEGAN, {other});
    };
    send(CCTOUCHBEGAN, {touch});
    // Both rounds reach after although its removal was asked for first: once for other inside,
    // once for touch when the outer round goes on.
    EXPECT_EQ(g_touchLog,
              (std::vector<std::string>{"outer began", "outer began", "after began", "after began"}));
    EXPECT_EQ(after->retainCount(), 1u);
}

// The touch never ended, so only the removal can give back the reference that the claim took.
TEST_F(TouchDispatcherTest, RemovedDelegateGivesUpItsClaimedTouches) {
    Targeted* claimer = own(new Targeted("claimer", true));
    dispatcher->addTargetedDelegate(claimer, 0, true);
    unsigned int before = other->retainCount();
    send(CCTOUCHBEGAN, {other});
    EXPECT_EQ(other->retainCount(), before + 1);
    dispatcher->removeDelegate(claimer);
    EXPECT_EQ(other->retainCount(), before);
}

// ---- keypad dispatcher ----

std::vector<std::string> g_keyLog;

class KeyListener : public CCObject, public CCKeypadDelegate {
public:
    explicit KeyListener(const char* name) : m_name(name) {}
    // Like Targeted, takes the callback out before calling it, so that it can change the
    // dispatcher in the middle of a dispatch just once.
    void keyBackClicked() override {
        g_keyLog.push_back(m_name + " back");
        if (onKey) {
            std::function<void()> once;
            once.swap(onKey);
            once();
        }
    }
    void keyMenuClicked() override { g_keyLog.push_back(m_name + " menu"); }
    // Runs at the next back key only.
    std::function<void()> onKey;

private:
    std::string m_name;
};

class KeypadDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { g_keyLog.clear(); }
    // The dispatcher lets go of its listeners before the fixture gives up its own references.
    void TearDown() override {
        keypad->release();
        for (CCObject* o : owned) o->release();
    }
    // The fixture keeps the reference from new, so a listener has count 2 while registered and 1
    // otherwise.
    KeyListener* listener(const char* name) {
        KeyListener* l = new KeyListener(name);
        owned.push_back(l);
        return l;
    }
    CCKeypadDispatcher* keypad = new CCKeypadDispatcher();
    std::vector<CCObject*> owned;
};

TEST_F(KeypadDispatcherTest, BackAndMenuGoToEveryDelegateInOrder) {
    KeyListener* a = listener("a");
    KeyListener* b = listener("b");
    keypad->addDelegate(a);
    keypad->addDelegate(b);
    // The second add is ignored: no further reference, no second call, and a keeps its place
    // before b.
    keypad->addDelegate(a);  // once only
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_TRUE(keypad->dispatchKeypadMSG(kTypeBackClicked));
    EXPECT_TRUE(keypad->dispatchKeypadMSG(kTypeMenuClicked));
    // A message that is neither back nor menu is reported as not handled and reaches nobody, as
    // the log below shows.
    EXPECT_FALSE(keypad->dispatchKeypadMSG(static_cast<ccKeypadMSGType>(3)));
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"a back", "b back", "a menu", "b menu"}));

    keypad->removeDelegate(a);
    EXPECT_EQ(a->retainCount(), 1u);
    g_keyLog.clear();
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"b back"}));
}

// The keypad dispatcher follows the same rule as the touch dispatcher: b still gets the key during
// which it is removed, and c waits for the next one.
TEST_F(KeypadDispatcherTest, ChangesDuringADispatchWaitForItsEnd) {
    KeyListener* a = listener("a");
    KeyListener* b = listener("b");
    KeyListener* c = listener("c");
    keypad->addDelegate(a);
    keypad->addDelegate(b);
    a->onKey = [&] {
        keypad->addDelegate(c);
        keypad->removeDelegate(b);
    };
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"a back", "b back"}));
    g_keyLog.clear();
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"a back", "c back"}));
    EXPECT_EQ(b->retainCount(), 1u);
}

// The counterpart to the deferred removal: a forced one works at once, so b, which comes after a,
// no longer gets the key being dispatched.
TEST_F(KeypadDispatcherTest, ForcedRemovalDuringADispatchSkipsTheDelegate) {
    KeyListener* a = listener("a");
    KeyListener* b = listener("b");
    keypad->addDelegate(a);
    keypad->addDelegate(b);
    a->onKey = [&] {
        keypad->forceRemoveDelegate(b);
    };
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"a back"}));
    EXPECT_EQ(b->retainCount(), 1u);
}

// ---- layers ----

class InputLayer : public CCLayer {
public:
    // Made with new rather than a create function, so it has to call init() itself.
    explicit InputLayer(const char* name) : m_name(name) { init(); }
    // Claims each touch it is offered. Together with swallowing, this makes the log show just the
    // first layer in priority order.
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        g_touchLog.push_back(m_name + " targeted");
        return true;
    }
    void ccTouchesBegan(CCSet*, CCEvent*) override { g_touchLog.push_back(m_name + " standard"); }
    void keyBackClicked() override { g_keyLog.push_back(m_name + " back"); }
    void keyMenuClicked() override { g_keyLog.push_back(m_name + " menu"); }

private:
    std::string m_name;
};

class LayerInputRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        g_touchLog.clear();
        g_keyLog.clear();
        director = CCDirector::sharedDirector();
        scene = CCScene::create();
        // The scene belongs to the director from here on; the first frame of the main loop is what
        // sets it running, and layers register only when they enter a running scene.
        director->runWithScene(scene);
        director->mainLoop();
        ASSERT_TRUE(scene->isRunning());
        touch = new CCTouch();
        touch->setTouchInfo(0, 1, 1);
    }
    void TearDown() override {
        // Gives up the fixture's references first; a layer still in the scene stays alive until
        // the engine is purged.
        for (InputLayer* l : layers) l->release();
        touch->release();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    InputLayer* layer(const char* name) {
        InputLayer* l = new InputLayer(name);
        layers.push_back(l);
        return l;
    }
    void touchBegan() {
        CCSet* set = new CCSet();
        set->addObject(touch);
        // Asks the director each time, so a dispatcher that was replaced in between would be the
        // one used.
        director->getTouchDispatcher()->touchesBegan(set, nullptr);
        set->release();
    }

    CCDirector* director = nullptr;
    CCScene* scene = nullptr;
    CCTouch* touch = nullptr;
    std::vector<InputLayer*> layers;
};

TEST_F(LayerInputRegistrationTest, DirectorMakesBothDispatchers) {
    CCTouchDispatcher* touchDispatcher = director->getTouchDispatcher();
    CCKeypadDispatcher* keypad = director->getKeypadDispatcher();
    ASSERT_NE(touchDispatcher, nullptr);
    ASSERT_NE(keypad, nullptr);
    EXPECT_TRUE(touchDispatcher->isDispatchEvents());

    // A dispatcher handed to the director is retained by it, so the count is 2 next to the test's
    // own reference.
    CCTouchDispatcher* replacement = new CCTouchDispatcher();
    replacement->init();
    director->setTouchDispatcher(replacement);
    EXPECT_EQ(director->getTouchDispatcher(), replacement);
    EXPECT_EQ(replacement->retainCount(), 2u);
    CCKeypadDispatcher* keys = new CCKeypadDispatcher();
    director->setKeypadDispatcher(keys);
    EXPECT_EQ(director->getKeypadDispatcher(), keys);
    // The purge has to give back the director's references. TearDown purges again, so the call
    // must stand being repeated.
    engine_test_support::purgeEngine();
    EXPECT_EQ(replacement->retainCount(), 1u);
    EXPECT_EQ(keys->retainCount(), 1u);
    replacement->release();
    keys->release();
}

// One touch mode and the single log line it should lead to. The name ends up in the name of the
// test.
struct LayerModeCase {
    const char* name;
    int mode;
    const char* expected;
};

class LayerTouchModeTest : public LayerInputRegistrationTest, public ::testing::WithParamInterface<LayerModeCase> {};

// The layer implements both kinds of callback, so the single entry in the log shows which kind it
// registered as.
TEST_P(LayerTouchModeTest, OnEnterRegistersByModeAndOnExitLeaves) {
    const LayerModeCase& c = GetParam();
    InputLayer* l = layer("l");
    l->setTouchMode(c.mode);
    l->setTouchEnabled(true);
    // Not running: not registered yet.
    touchBegan();
    EXPECT_TRUE(g_touchLog.empty());
    // Taken before the layer enters the scene, so the references added on entering can be told
    // apart from the fixture's own.
    unsigned int before = l->retainCount();

    scene->addChild(l);
    EXPECT_EQ(l->retainCount(), before + 2);  // the scene and the dispatcher
    touchBegan();
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{c.expected}));

    // Leaving the scene gives back both references, the scene's and the dispatcher's, and no touch
    // arrives afterwards.
    scene->removeChild(l, true);
    EXPECT_EQ(l->retainCount(), before);
    g_touchLog.clear();
    touchBegan();
    EXPECT_TRUE(g_touchLog.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, LayerTouchModeTest,
                         ::testing::Values(LayerModeCase{"OneByOne", kCCTouchesOneByOne, "l targeted"},
                                           LayerModeCase{"AllAtOnce", kCCTouchesAllAtOnce, "l standard"}),
                         [](const ::testing::TestParamInfo<LayerModeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LayerInputRegistrationTest, TouchSettingsReRegisterWhileRunning) {
    InputLayer* a = layer("a");
    InputLayer* b = layer("b");
    a->setTouchMode(kCCTouchesOneByOne);
    b->setTouchMode(kCCTouchesOneByOne);
    a->setTouchPriority(1);
    b->setTouchPriority(2);
    scene->addChild(a);
    scene->addChild(b);
    // The scene is already running, so enabling touches registers the layers here and not on
    // entering.
    a->setTouchEnabled(true);
    b->setTouchEnabled(true);
    // a claims and swallows first.
    touchBegan();
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"a targeted"}));

    g_touchLog.clear();
    // With 0 against 1, b now comes first and swallows the touch, so a is left out. The change
    // works without leaving the scene.
    b->setTouchPriority(0);
    touchBegan();
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"b targeted"}));

    g_touchLog.clear();
    // As a standard handler b comes after a whatever its priority, and a swallows the touch before
    // it gets there.
    b->setTouchMode(kCCTouchesAllAtOnce);
    touchBegan();
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"a targeted"}));

    g_touchLog.clear();
    // With a gone nothing swallows the touch any more, and b gets it through the standard
    // callback.
    a->setTouchEnabled(false);
    touchBegan();
    EXPECT_EQ(g_touchLog, (std::vector<std::string>{"b standard"}));
    unsigned int held = a->retainCount();
    // Switching on again registers the layer once, which adds one reference.
    a->setTouchEnabled(true);
    EXPECT_EQ(a->retainCount(), held + 1);
}

TEST_F(LayerInputRegistrationTest, KeypadRegistrationFollowsRunningAndTheFlag) {
    InputLayer* l = layer("l");
    CCKeypadDispatcher* keypad = director->getKeypadDispatcher();
    // The flag is set before the layer is in the scene, so it is only remembered and the key below
    // reaches nobody.
    l->setKeypadEnabled(true);
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_TRUE(g_keyLog.empty());

    scene->addChild(l);
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    keypad->dispatchKeypadMSG(kTypeMenuClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"l back", "l menu"}));

    g_keyLog.clear();
    // While the layer runs, the flag alone takes it out of the dispatcher and puts it back.
    l->setKeypadEnabled(false);
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_TRUE(g_keyLog.empty());
    l->setKeypadEnabled(true);
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_EQ(g_keyLog, (std::vector<std::string>{"l back"}));

    g_keyLog.clear();
    unsigned int running = l->retainCount();
    scene->removeChild(l, true);
    // The two references are the scene's and the keypad dispatcher's; touches were never enabled
    // here.
    EXPECT_EQ(l->retainCount(), running - 2);
    keypad->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_TRUE(g_keyLog.empty());
}

TEST_F(LayerInputRegistrationTest, PurgeDropsTheDispatchersHoldOnLayers) {
    InputLayer* l = layer("l");
    l->setTouchEnabled(true);
    l->setKeypadEnabled(true);
    scene->addChild(l);
    EXPECT_EQ(l->retainCount(), 4u);  // ours, the scene, both dispatchers
    engine_test_support::purgeEngine();
    // The layer survives the purge through the fixture's reference alone, and it has been stopped
    // on the way.
    EXPECT_EQ(l->retainCount(), 1u);
    EXPECT_FALSE(l->isRunning());
}

TEST_F(LayerInputRegistrationTest, LayerWithoutADispatcherStillRuns) {
    // With no dispatchers set, entering, changing the priority and leaving must do without
    // registration. The final count of 1 shows that no reference was left behind.
    director->setTouchDispatcher(nullptr);
    director->setKeypadDispatcher(nullptr);
    InputLayer* l = layer("l");
    l->setTouchEnabled(true);
    l->setKeypadEnabled(true);
    scene->addChild(l);
    l->setTouchPriority(3);
    scene->removeChild(l, true);
    EXPECT_EQ(l->retainCount(), 1u);
}

}  // namespace cctouchdispatcher_test

/*
 * Checks action timing and ownership without drawing anything. Small logging actions write their
 * starts, stops and t values to a log in the fixture, and a table compares that log with the exact
 * order expected for sequences, spawns and repeats. The remaining tests cover refused input,
 * reversal, copies, callbacks and deferred calls, using reference counts and destruction counters
 * to see who holds what. Most of them step an action directly through drive; a few go through the
 * fixture's own action manager or the director's scheduler. Draining the autorelease pool is what
 * makes temporary actions go away at a known point.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "base/AsynchDelegate.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScheduler.h"

using namespace cocos2d;

namespace ccactions_test {

// An ordered list of events; comparing two of them whole catches missing, extra and misplaced
// calls alike.
typedef std::vector<std::string> Log;

// An interval action that logs start, stop and every t it is given.
struct Span : CCActionInterval {
    Span(Log* log, const std::string& name) : log(log), name(name) {}
    // new gives one reference and autorelease passes it to the pool, so callers must not release
    // the result and it is gone after a drain unless something retained it.
    static Span* make(Log* log, const std::string& name, float duration) {
        Span* s = new Span(log, name);
        s->initWithDuration(duration);
        s->autorelease();
        return s;
    }
    // The base class goes first so that the target and clock are set before the start is logged.
    void startWithTarget(CCNode* target) override {
        CCActionInterval::startWithTarget(target);
        log->push_back(name + ".start");
    }
    void stop() override {
        log->push_back(name + ".stop");
        CCActionInterval::stop();
    }
    // Logs t with three decimals, so a third appears as "A 0.333"; the expected strings must use
    // the same form.
    void update(float t) override {
        char text[64];
        std::snprintf(text, sizeof(text), "%s %.3f", name.c_str(), t);
        log->push_back(text);
    }
    // Follows the zone protocol: a subclass passes its own new object in the zone and it is filled
    // in, otherwise a new Span is made. The base class then gets the same object through a second
    // zone and copies its own fields into it. The caller receives one reference.
    CCObject* copyWithZone(CCZone* pZone) override {
        Span* copy = (pZone && pZone->m_pCopyObject) ? static_cast<Span*>(pZone->m_pCopyObject) : new Span(log, name);
        CCZone zone(copy);
        CCActionInterval::copyWithZone(&zone);
        return copy;
    }
    // Marks the name with a prime, so the log tells a reversed "A'" from the original "A".
    CCActionInterval* reverse() override { return make(log, name + "'", m_fDuration); }

    // Borrowed, not owned: the log must outlive the action. Copies and reversed actions write to
    // the same log.
    Log* log;
    std::string name;
};

// An instant action that logs "name!" each time it runs.
struct Mark : CCActionInstant {
    Mark(Log* log, const std::string& name) : log(log), name(name) {}
    static Mark* make(Log* log, const std::string& name) {
        Mark* m = new Mark(log, name);
        m->autorelease();
        return m;
    }
    // Ignores t, because an instant action has just one moment; the number of entries shows how
    // often it ran.
    void update(float) override { log->push_back(name + "!"); }
    CCObject* copyWithZone(CCZone* pZone) override {
        Mark* copy = (pZone && pZone->m_pCopyObject) ? static_cast<Mark*>(pZone->m_pCopyObject) : new Mark(log, name);
        CCZone zone(copy);
        CCActionInstant::copyWithZone(&zone);
        return copy;
    }
    CCFiniteTimeAction* reverse() override { return make(log, name + "'"); }

    Log* log;
    std::string name;
};

// Target for the four callback forms. They share one counter, and each form that has arguments
// also keeps the last one, so a test can check both how often and with what it was called.
struct Receiver : CCObject {
    void onCall() { ++calls; }
    void onNode(CCNode* node) {
        ++calls;
        lastNode = node;
    }
    void onNodeData(CCNode* node, void* data) {
        ++calls;
        lastNode = node;
        lastData = data;
    }
    void onObject(CCObject* object) {
        ++calls;
        lastObject = object;
    }
    int calls = 0;
    CCNode* lastNode = nullptr;
    void* lastData = nullptr;
    CCObject* lastObject = nullptr;
};

// The kind of object the game defers calls to.
struct Handler {
    // Joins both arguments into one string, such as "5:ready". The null check is needed because a
    // std::string cannot be built from a null pointer.
    void take(int n, const char* text) { calls.push_back(std::to_string(n) + ":" + (text ? text : "(null)")); }
    std::vector<std::string> calls;
};

// Counts through pointers into the test, so the destruction count can still be read after the
// object itself is gone.
struct CountedCall : KDX::AsynchInvoke {
    CountedCall(int* invoked, int* destroyed) : invoked(invoked), destroyed(destroyed) {}
    ~CountedCall() override { ++*destroyed; }
    void Invoke() override { ++*invoked; }
    int* invoked;
    int* destroyed;
};

// Supplies a bare node, an action manager separate from the director's, and the log. The node
// isn't entered, so tests that need a running node call onEnter themselves.
class CCActionsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        node = new CCNode();
        node->init();
        manager = new CCActionManager();
    }
    void TearDown() override {
        // The manager goes first so that it lets go of actions and targets while the node still
        // exists; the engine and the clock are put back last.
        manager->release();
        node->release();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // Popping the pool releases the autoreleased objects made so far. Pointers from create are not
    // to be used after this unless something else holds them.
    void drain() { CCPoolManager::sharedPoolManager()->pop(); }
    // Starts the action on the node and steps it with each dt in turn.
    void drive(CCAction* action, const std::vector<float>& dts) {
        // Does not stop the action at the end, so a log can finish without a final ".stop".
        action->startWithTarget(node);
        for (float dt : dts) action->step(dt);
    }

    CCNode* node = nullptr;
    CCActionManager* manager = nullptr;
    Log log;
};

// The first step after start only starts the clock, so dts[0] is not counted.
struct TimingCase {
    // Also used as the name of the generated test, so it must be unique.
    const char* name;
    // Takes the log as argument because it belongs to the fixture, which doesn't exist yet when
    // the table is built.
    CCFiniteTimeAction* (*build)(Log* log);
    // The sum after the first entry must reach the action's duration, since the test also expects
    // isDone.
    std::vector<float> dts;
    Log expected;
};

// In the first case the parts last 1 and 3 s, so A owns the first quarter of the time. At 1 s A
// gets 1.000 and stops, and B starts at 0.000 in the same step. At 2 s B has (2 - 1) / 3 = 0.333,
// and at 4 s it has 1.000. B is never stopped there, because it is the last part and drive doesn't
// stop the sequence.
const TimingCase kTimingCases[] = {
    {"SequenceSplitsTime",
     [](Log* l) -> CCFiniteTimeAction* { return CCSequence::create(Span::make(l, "A", 1), Span::make(l, "B", 3), NULL); },
     {0, 0.5f, 0.5f, 1, 2},
     {"A.start", "A 0.000", "A 0.500", "A 1.000", "A.stop", "B.start", "B 0.000", "B 0.333", "B 1.000"}},
    {"SkippedFirstActionStillRunsWhole",
     [](Log* l) -> CCFiniteTimeAction* {
         // The first step starts X, then one step of 3 s jumps from the beginning to the end. A
         // and B are passed over completely, yet each must still be started and given its final
         // 1.000; without that, an action's end state would be lost in a long frame.
         return CCSequence::create(Span::make(l, "X", 1),
                                   CCSequence::create(Span::make(l, "A", 1), Span::make(l, "B", 1), NULL), NULL);
     },
     {0, 3},
     {"X.start", "X 0.000", "X 1.000", "X.stop", "A.start", "A 1.000", "A.stop", "B.start", "B 1.000"}},
    {"InstantBetweenSpansFiresOnceAtItsMoment",
     [](Log* l) -> CCFiniteTimeAction* {
         // The mark has no duration and sits at exactly 1 s, the border between A and B. The last
         // step goes beyond 2 s: B receives a clamped 1.000 again, but the mark must not fire a
         // second time.
         return CCSequence::create(Span::make(l, "A", 1), Mark::make(l, "M"), Span::make(l, "B", 1), NULL);
     },
     {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
     {"A.start", "A 0.000", "A 0.500", "A 1.000", "A.stop", "M!", "B.start", "B 0.000", "B 0.500", "B 1.000",
      "B 1.000"}},
    {"TwoInstantsFireOnceEach",
     [](Log* l) -> CCFiniteTimeAction* { return CCSequence::create(Mark::make(l, "M1"), Mark::make(l, "M2"), NULL); },
     {0, 0.25f, 0.25f},
     {"M1!", "M2!"}},
    {"InstantFirstRunsOnTheFirstStep",
     [](Log* l) -> CCFiniteTimeAction* { return CCSequence::create(Mark::make(l, "M"), Span::make(l, "A", 1), NULL); },
     {0, 0.5f, 0.5f},
     {"M!", "A.start", "A 0.000", "A 0.500", "A 1.000"}},
    {"InstantLastRunsOnceEvenWhenSteppedAgain",
     [](Log* l) -> CCFiniteTimeAction* { return CCSequence::create(Span::make(l, "A", 1), Mark::make(l, "M"), NULL); },
     {0, 0.5f, 0.25f, 0.25f, 0.5f},
     {"A.start", "A 0.000", "A 0.500", "A 0.750", "A 1.000", "A.stop", "M!"}},
    {"SequenceOfOneAction",
     [](Log* l) -> CCFiniteTimeAction* { return CCSequence::create(Span::make(l, "A", 1), NULL); },
     {0, 1},
     {"A.start", "A 0.000", "A 1.000", "A.stop"}},
    {"SpawnPadsTheShorterAction",
     [](Log* l) -> CCFiniteTimeAction* { return CCSpawn::create(Span::make(l, "A", 1), Span::make(l, "B", 2), NULL); },
     {0, 0.5f, 0.5f, 0.5f, 0.5f},
     {"B.start", "A.start", "A 0.000", "B 0.000", "A 0.500", "B 0.250", "A 1.000", "A.stop", "B 0.500", "B 0.750",
      "B 1.000"}},
    {"SpawnOfInstantsFiresEachOnce",
     [](Log* l) -> CCFiniteTimeAction* { return CCSpawn::create(Mark::make(l, "M1"), Mark::make(l, "M2"), NULL); },
     {0, 0.25f, 0.25f},
     {"M1!", "M2!"}},
    {"RepeatRestartsTheInnerAction",
     [](Log* l) -> CCFiniteTimeAction* { return CCRepeat::create(Span::make(l, "A", 1), 2); },
     {0, 0.5f, 0.5f, 0.5f, 0.5f},
     {"A.start", "A 0.000", "A 0.500", "A 1.000", "A.stop", "A.start", "A 0.000", "A 0.500", "A 1.000", "A.stop"}},
    {"RepeatOfAnInstantRunsItEveryTime",
     [](Log* l) -> CCFiniteTimeAction* { return CCRepeat::create(Mark::make(l, "M"), 3); },
     {0, 0.25f},
     {"M!", "M!", "M!"}},
    {"RepeatCatchesUpInOneLongFrame",
     [](Log* l) -> CCFiniteTimeAction* {
         // One 10 s step covers three rounds of 1 s. Each round is finished with 1.000 and its
         // mark; the rounds after the first get no 0.000, because no step falls at their start.
         return CCRepeat::create(CCSequence::create(Span::make(l, "A", 1), Mark::make(l, "M"), NULL), 3);
     },
     {0, 10},
     {"A.start", "A 0.000", "A 1.000", "A.stop", "M!", "A.start", "A 1.000", "A.stop", "M!", "A.start", "A 1.000",
      "A.stop", "M!"}},
    {"DelayTimeDoesNothing",
     [](Log*) -> CCFiniteTimeAction* { return CCDelayTime::create(1); },
     {0, 0.5f, 0.5f},
     {}},
};

// Adds only the table row to the fixture, so each case has a fresh node and an empty log.
class CCActionsTimingTable : public CCActionsFixture, public ::testing::WithParamInterface<TimingCase> {};

}  // namespace ccactions_test

using ccactions_test::CCActionsFixture;
using ccactions_test::CCActionsTimingTable;
using ccactions_test::CountedCall;
using ccactions_test::Handler;
using ccactions_test::Log;
using ccactions_test::Mark;
using ccactions_test::Receiver;
using ccactions_test::Span;
using ccactions_test::TimingCase;

TEST_P(CCActionsTimingTable, UpdatesSeenAtSteppedTimes) {
    const TimingCase& c = GetParam();
    CCFiniteTimeAction* action = c.build(&log);
    // Must stop the test here, as drive would call through the null pointer.
    ASSERT_NE(action, nullptr);
    drive(action, c.dts);
    EXPECT_EQ(log, c.expected);
    EXPECT_TRUE(action->isDone());
}

INSTANTIATE_TEST_SUITE_P(CCActionTiming, CCActionsTimingTable, ::testing::ValuesIn(ccactions_test::kTimingCases),
                         [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

TEST_F(CCActionsFixture, ActionBaseKeepsTagAndTargets) {
    CCAction* action = CCAction::create();
    EXPECT_EQ(action->getTag(), kCCActionTagInvalid);
    EXPECT_STREQ(action->description(), "<CCAction | Tag = -1>");
    action->setTag(899);
    action->startWithTarget(node);
    EXPECT_EQ(action->getTarget(), node);
    // stop clears the current target but leaves the original one, so it can still be asked for
    // afterwards.
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), node);
    // The plain base action has no notion of time and counts as done from the beginning.
    EXPECT_TRUE(action->isDone());
    CCAction* copy = static_cast<CCAction*>(action->copy());
    EXPECT_EQ(copy->getTag(), 899);
    copy->release();
}

TEST_F(CCActionsFixture, IntervalClampsAndTreatsZeroDurationAsTiny) {
    Span* span = Span::make(&log, "A", 2);
    // The first step, 5, only starts the clock. The next gives 1 / 2 = 0.5, and the last brings
    // the elapsed time to 5, clamped to 1.000 in the log while getElapsed still reports 5.
    drive(span, {5, 1, 4});
    EXPECT_EQ(log, Log({"A.start", "A 0.000", "A 0.500", "A 1.000"}));
    EXPECT_FLOAT_EQ(span->getElapsed(), 5);
    EXPECT_TRUE(span->isDone());

    log.clear();
    // A duration of zero is replaced by FLT_EPSILON, so dividing the elapsed time by it stays
    // defined.
    Span* zero = Span::make(&log, "Z", 0);
    EXPECT_FLOAT_EQ(zero->getDuration(), FLT_EPSILON);
    // With no time elapsed the action is not done yet; it needs one more step, however short.
    drive(zero, {0});
    EXPECT_FALSE(zero->isDone());
    zero->step(0.016f);
    EXPECT_TRUE(zero->isDone());
    EXPECT_EQ(log, Log({"Z.start", "Z 0.000", "Z 1.000"}));
    // The interval base class has nothing to reverse and returns null, so callers have to check
    // before using the result.
    EXPECT_EQ(CCActionInterval::create(1)->reverse(), nullptr);
}

TEST_F(CCActionsFixture, SequenceAndSpawnDurationsAndCreationForms) {
    CCSequence* seq = CCSequence::create(CCDelayTime::create(1), CCDelayTime::create(2), CCDelayTime::create(0.5f), NULL);
    ASSERT_NE(seq, nullptr);
    EXPECT_FLOAT_EQ(seq->getDuration(), 3.5f);
    EXPECT_FLOAT_EQ(CCSequence::create(CCDelayTime::create(2), NULL)->getDuration(), 2);

    CCArray* list = CCArray::create();
    list->addObject(CCDelayTime::create(1));
    // An instant action adds no time: the sequence sums to 1 + 0 + 1.5 = 2.5, and the spawn takes
    // the longest part, 1.5.
    list->addObject(CCShow::create());
    list->addObject(CCDelayTime::create(1.5f));
    EXPECT_FLOAT_EQ(CCSequence::create(list)->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(CCSpawn::create(list)->getDuration(), 1.5f);
    EXPECT_FLOAT_EQ(CCSpawn::create(CCDelayTime::create(1), CCDelayTime::create(3), CCShow::create(), NULL)->getDuration(),
                    3);

    EXPECT_EQ(CCSequence::create(CCArray::create()), nullptr);
    // The cast picks the array overload; a bare nullptr would not say which form of create is
    // meant.
    EXPECT_EQ(CCSpawn::create(static_cast<CCArray*>(nullptr)), nullptr);
    CCArray* notActions = CCArray::create();
    // A node in the list is an object but not an action, and the whole sequence is refused.
    notActions->addObject(node);
    EXPECT_EQ(CCSequence::create(notActions), nullptr);
    EXPECT_EQ(CCSequence::create(static_cast<CCFiniteTimeAction*>(nullptr), NULL), nullptr);
    // A missing part on either side makes creation fail as a whole instead of leaving half an
    // action.
    EXPECT_EQ(CCSequence::createWithTwoActions(nullptr, CCShow::create()), nullptr);
    EXPECT_EQ(CCSpawn::createWithTwoActions(CCShow::create(), nullptr), nullptr);
    EXPECT_EQ(CCRepeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(CCRepeatForever::create(nullptr), nullptr);
}

TEST_F(CCActionsFixture, SequenceHoldsItsActionsWithoutCopying) {
    Span* a = Span::make(&log, "A", 1);
    CCSequence* seq = CCSequence::create(a, CCDelayTime::create(1), NULL);
    // One reference belongs to the pool and one to the sequence.
    EXPECT_EQ(a->retainCount(), 2u);
    drive(seq, {0});
    EXPECT_EQ(a->getTarget(), node);  // the very object runs
}

TEST_F(CCActionsFixture, ReverseRunsPartsBackwards) {
    CCSequence* seq = CCSequence::create(Span::make(&log, "A", 1), Span::make(&log, "B", 2), NULL);
    CCActionInterval* rev = seq->reverse();
    ASSERT_NE(rev, nullptr);
    EXPECT_FLOAT_EQ(rev->getDuration(), 3);
    // The order is swapped and each part reversed. B' lasts 2 of the 3 s; the single long step
    // finishes it and takes A' straight to 1.000.
    drive(rev, {0, 3});
    EXPECT_EQ(log, Log({"B'.start", "B' 0.000", "B' 1.000", "B'.stop", "A'.start", "A' 1.000"}));

    CCActionInterval* spawnRev = CCSpawn::create(CCDelayTime::create(1), CCDelayTime::create(2), NULL)->reverse();
    ASSERT_NE(spawnRev, nullptr);
    EXPECT_FLOAT_EQ(spawnRev->getDuration(), 2);
    // The count stays and the inner action is reversed: 3 * 1 s.
    CCRepeat* repeatRev = dynamic_cast<CCRepeat*>(CCRepeat::create(CCDelayTime::create(1), 3)->reverse());
    ASSERT_NE(repeatRev, nullptr);
    EXPECT_FLOAT_EQ(repeatRev->getDuration(), 3);
    EXPECT_NE(dynamic_cast<CCRepeatForever*>(CCRepeatForever::create(CCDelayTime::create(1))->reverse()), nullptr);
    EXPECT_FLOAT_EQ(CCDelayTime::create(0.5f)->reverse()->getDuration(), 0.5f);
    EXPECT_NE(dynamic_cast<CCHide*>(CCShow::create()->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCShow*>(CCHide::create()->reverse()), nullptr);
}

TEST_F(CCActionsFixture, CopiesRunOnTheirOwn) {
    CCSequence* seq = CCSequence::create(Span::make(&log, "A", 1), Mark::make(&log, "M"), NULL);
    seq->setTag(100);
    CCSequence* copy = static_cast<CCSequence*>(seq->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTag(), 100);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1);
    // Only the copy is driven; its parts carry the same log pointer, so their entries land in the
    // fixture's log.
    drive(copy, {0, 1});
    EXPECT_EQ(log, Log({"A.start", "A 0.000", "A 1.000", "A.stop", "M!"}));
    copy->release();

    CCSpawn* spawn = CCSpawn::create(CCDelayTime::create(1), CCDelayTime::create(2), NULL);
    CCObject* spawnCopy = spawn->copy();
    EXPECT_FLOAT_EQ(static_cast<CCSpawn*>(spawnCopy)->getDuration(), 2);
    spawnCopy->release();
    CCObject* repeatCopy = CCRepeat::create(CCDelayTime::create(1), 4)->copy();
    EXPECT_FLOAT_EQ(static_cast<CCRepeat*>(repeatCopy)->getDuration(), 4);
    repeatCopy->release();
    CCObject* foreverCopy = CCRepeatForever::create(CCDelayTime::create(1))->copy();
    EXPECT_NE(static_cast<CCRepeatForever*>(foreverCopy)->getInnerAction(), nullptr);
    foreverCopy->release();
}

TEST_F(CCActionsFixture, RepeatOfZeroTimesIsDoneAtOnce) {
    CCRepeat* repeat = CCRepeat::create(Span::make(&log, "A", 1), 0);
    // Starting the repeat starts the inner action whatever the count, but with zero rounds it gets
    // no update, so its start is the only entry.
    drive(repeat, {0});
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(log, Log({"A.start"}));
}

TEST_F(CCActionsFixture, RepeatForeverRestartsAndNeverEnds) {
    CCRepeatForever* forever =
        CCRepeatForever::create(CCSequence::create(CCDelayTime::create(1), Mark::make(&log, "M"), NULL));
    // Nine of the ten steps count, 4.5 s in total. That makes four full rounds of 1 s, with the
    // fifth half done.
    drive(forever, std::vector<float>(10, 0.5f));
    // The first step starts the clock; then every second (two steps) the mark runs.
    EXPECT_EQ(log, Log(4, "M!"));
    EXPECT_FALSE(forever->isDone());
}

TEST_F(CCActionsFixture, SpeedScalesTheInnerSteps) {
    CCSpeed* speed = CCSpeed::create(Span::make(&log, "A", 1), 2);
    ASSERT_NE(speed, nullptr);
    // Each step of 0.25 s reaches the inner action as 0.5 s, so the 1 s span is finished after
    // half a second.
    drive(speed, {0, 0.25f, 0.25f});
    EXPECT_EQ(log, Log({"A.start", "A 0.000", "A 0.500", "A 1.000"}));
    EXPECT_TRUE(speed->isDone());
    CCSpeed* rev = speed->reverse();
    ASSERT_NE(rev, nullptr);
    // The reverse keeps the factor; only the inner action changes direction.
    EXPECT_FLOAT_EQ(rev->getSpeed(), 2);
    CCObject* copy = speed->copy();
    EXPECT_FLOAT_EQ(static_cast<CCSpeed*>(copy)->getSpeed(), 2);
    copy->release();
    EXPECT_EQ(CCSpeed::create(nullptr, 1), nullptr);
}

TEST_F(CCActionsFixture, ShowAndHideSetVisibility) {
    // Hidden first, so that showing the node is a visible change.
    node->setVisible(false);
    drive(CCShow::create(), {0});
    EXPECT_TRUE(node->isVisible());
    drive(CCHide::create(), {0});
    EXPECT_FALSE(node->isVisible());
    CCObject* copy = CCShow::create()->copy();
    drive(static_cast<CCAction*>(copy), {0});
    EXPECT_TRUE(node->isVisible());
    copy->release();
}

TEST_F(CCActionsFixture, CallFuncFamilyCallsAndRetainsTargets) {
    Receiver* receiver = new Receiver();
    Receiver* payload = new Receiver();
    int data = 0;
    CCCallFunc* call = CCCallFunc::create(receiver, callfunc_selector(Receiver::onCall));
    // One reference from new and one held by the action, so a receiver can't disappear before its
    // call is made.
    EXPECT_EQ(receiver->retainCount(), 2u);
    drive(call, {0});
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_TRUE(call->isDone());

    drive(CCCallFuncN::create(receiver, callfuncN_selector(Receiver::onNode)), {0});
    EXPECT_EQ(receiver->lastNode, node);
    drive(CCCallFuncND::create(receiver, callfuncND_selector(Receiver::onNodeData), &data), {0});
    EXPECT_EQ(receiver->lastData, &data);
    CCCallFuncO* withObject = CCCallFuncO::create(receiver, callfuncO_selector(Receiver::onObject), payload);
    EXPECT_EQ(payload->retainCount(), 2u);
    drive(withObject, {0});
    EXPECT_EQ(receiver->lastObject, payload);
    // One call from each of the four forms: plain, with node, with node and data, with object.
    EXPECT_EQ(receiver->calls, 4);

    // Copies keep the target and the selector.
    CCObject* copies[] = {call->copy(),
                          CCCallFuncND::create(receiver, callfuncND_selector(Receiver::onNodeData), &data)->copy(),
                          withObject->copy()};
    // Each copy makes one call, taking the count from 4 to 7, and is released by hand because
    // copy() passes on a reference.
    for (CCObject* copy : copies) {
        drive(static_cast<CCAction*>(copy), {0});
        copy->release();
    }
    EXPECT_EQ(receiver->calls, 7);

    // A null selector target gives an action that does nothing.
    drive(CCCallFunc::create(nullptr, callfunc_selector(Receiver::onCall)), {0});
    // Destroys the temporary actions, which drop their references; only the test's own remain,
    // hence the counts of 1.
    drain();
    EXPECT_EQ(receiver->retainCount(), 1u);
    EXPECT_EQ(payload->retainCount(), 1u);
    receiver->release();
    payload->release();
}

TEST_F(CCActionsFixture, CallFuncInASequenceRunsOnceAtItsTime) {
    Receiver* receiver = new Receiver();
    CCSequence* seq =
        CCSequence::create(CCDelayTime::create(1), CCCallFuncN::create(receiver, callfuncN_selector(Receiver::onNode)),
                           CCDelayTime::create(1), NULL);
    // The last argument means not paused, so the node need not be running.
    manager->addAction(seq, node, false);
    // 0 starts the clock and the rest adds up to 0.75 s, still short of the call at 1 s.
    const float dts[] = {0, 0.5f, 0.25f};
    for (float dt : dts) manager->update(dt);
    EXPECT_EQ(receiver->calls, 0);
    manager->update(0.25f);
    EXPECT_EQ(receiver->calls, 1);
    // Another 1.5 s takes the clock to 2.5 s, past the end at 2 s; the call isn't repeated and the
    // manager drops the finished sequence.
    for (int i = 0; i < 6; ++i) manager->update(0.25f);
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
    // Lets the actions give up their references, so that the release below is the last one.
    drain();
    receiver->release();
}

TEST_F(CCActionsFixture, TouchFlagsSetTheNodeWordAtTheirMoment) {
    node->setTouchFlags(0x20000E00u);
    manager->addAction(CCSequence::create(CCDelayTime::create(1), CCTouchFlags::create(0x60000E01u), NULL), node, false);
    manager->update(0);
    // Halfway through the delay the node must still have its old word.
    manager->update(0.5f);
    EXPECT_EQ(node->getTouchFlags(), 0x20000E00u);
    manager->update(0.5f);
    EXPECT_EQ(node->getTouchFlags(), 0x60000E01u);

    CCTouchFlags* flags = CCTouchFlags::create(0xDFFFF1F2u);
    CCTouchFlags* copy = static_cast<CCTouchFlags*>(flags->copy());
    EXPECT_EQ(copy->getFlags(), 0xDFFFF1F2u);
    // The word is replaced, not merged: bit 0x20000000 is set in the node's old value and clear in
    // the new one, so a bitwise OR would fail the exact comparison.
    drive(copy, {0});
    EXPECT_EQ(node->getTouchFlags(), 0xDFFFF1F2u);
    copy->release();
    CCTouchFlags* rev = dynamic_cast<CCTouchFlags*>(flags->reverse());
    ASSERT_NE(rev, nullptr);
    // The reverse is a new object that sets the same word, since the action doesn't know what the
    // node had before.
    EXPECT_NE(rev, flags);
    EXPECT_EQ(rev->getFlags(), 0xDFFFF1F2u);
}

TEST_F(CCActionsFixture, CallFuncXRunsTheDeferredCallOnceAndLater) {
    Handler handler;
    char text[16];
    std::strcpy(text, "ready");
    CCCallFuncX* call =
        CCCallFuncX::create(new KDX::AsynchDelegate<void(int, const char*)>(&handler, &Handler::take, 5, text));
    std::strcpy(text, "gone");  // the stored argument is a copy
    EXPECT_TRUE(handler.calls.empty());
    // Creation alone calls nothing; the call is made when the action is stepped.
    drive(call, {0});
    EXPECT_EQ(handler.calls, std::vector<std::string>({"5:ready"}));
    // Further steps and a direct update must not repeat the call, which is meant for one run.
    call->step(0.25f);
    call->update(1);
    EXPECT_EQ(handler.calls.size(), 1u);
    EXPECT_TRUE(call->isDone());
    // The deferred call has a single owner and can't be shared with a second action, so copy and
    // reverse both give null. Code that copies actions must expect this.
    EXPECT_EQ(call->copy(), nullptr);
    EXPECT_EQ(call->reverse(), nullptr);
}

TEST_F(CCActionsFixture, CallFuncXDeletesItsCallRunOrNot) {
    int invoked = 0, destroyed = 0;
    // This action is never run, and its call must still be deleted.
    CCCallFuncX::create(new CountedCall(&invoked, &destroyed));
    CCCallFuncX* ran = CCCallFuncX::create(new CountedCall(&invoked, &destroyed));
    drive(ran, {0});
    EXPECT_EQ(invoked, 1);
    // Running does not delete the call; it lives as long as the action that owns it, which the
    // pool releases in the drain.
    EXPECT_EQ(destroyed, 0);
    drain();
    EXPECT_EQ(invoked, 1);
    EXPECT_EQ(destroyed, 2);
    drive(CCCallFuncX::create(nullptr), {0});  // nothing to call
}

TEST_F(CCActionsFixture, CompositesWithACallFuncXCannotBeCopied) {
    int invoked = 0, destroyed = 0;
    CCSequence* seq =
        CCSequence::create(CCDelayTime::create(0.1f), CCCallFuncX::create(new CountedCall(&invoked, &destroyed)), NULL);
    ASSERT_NE(seq, nullptr);
    // One part that can't be copied makes the copy of the whole fail, at whatever depth: the
    // repeat-forever further down fails because of this same sequence.
    EXPECT_EQ(seq->copy(), nullptr);
    EXPECT_EQ(seq->reverse(), nullptr);
    EXPECT_EQ(CCSpawn::create(CCDelayTime::create(1), CCCallFuncX::create(new CountedCall(&invoked, &destroyed)), NULL)
                  ->copy(),
              nullptr);
    EXPECT_EQ(CCRepeat::create(CCCallFuncX::create(new CountedCall(&invoked, &destroyed)), 2)->copy(), nullptr);
    EXPECT_EQ(CCRepeatForever::create(seq)->copy(), nullptr);
    // The failed copies must leave the original untouched, so it still waits 0.1 s and makes its
    // call once.
    drive(seq, {0, 0.1f});
    EXPECT_EQ(invoked, 1);
    drain();
    // One destruction for each of the three calls made here, those in the sequence, the spawn and
    // the repeat, so the failed copies neither kept nor deleted one twice.
    EXPECT_EQ(destroyed, 3);
}

// A subclass copying into its own object gets that object back even when a
// part cannot be copied; the partless sequence runs as nothing.
TEST_F(CCActionsFixture, SubclassCopyOfAnUncopyableSequenceIsInert) {
    struct OwnSequence : CCSequence {
        CCObject* copyWithZone(CCZone*) override {
            OwnSequence* copy = new OwnSequence();
            CCZone zone(copy);
            // The base result is ignored on purpose of the case: even when the parts can't be
            // copied, this object is returned, without parts.
            CCSequence::copyWithZone(&zone);
            return copy;
        }
    };
    int invoked = 0, destroyed = 0;
    OwnSequence* seq = new OwnSequence();
    seq->initWithTwoActions(CCDelayTime::create(1), CCCallFuncX::create(new CountedCall(&invoked, &destroyed)));
    CCSequence* copy = static_cast<CCSequence*>(seq->copy());
    ASSERT_NE(copy, nullptr);
    // Starting, stepping and stopping must all cope with the absent parts, and the counter must
    // stay at 0.
    drive(copy, {0, 1, 1});
    copy->stop();
    EXPECT_EQ(copy->reverse(), nullptr);
    EXPECT_EQ(invoked, 0);
    copy->release();
    // The sequence lets go of its parts here, but the pool still holds them; only the drain below
    // destroys the deferred call.
    seq->release();
    drain();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(CCActionsFixture, DeferredCallThroughTheDirectorRunsAfterTheDelay) {
    Handler handler;
    node->onEnter();  // a running node's actions are not paused
    node->runAction(CCSequence::create(
        CCDelayTime::create(0.1f),
        CCCallFuncX::create(new KDX::AsynchDelegate<void(int, const char*)>(&handler, &Handler::take, 7, "later")),
        NULL));
    // The pool's references are gone after this, so the sequence survives only because the action
    // manager holds it.
    drain();
    // The director's scheduler drives the shared action manager, so these updates take the same
    // path as real frames.
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    scheduler->update(0.05f);  // the first frame starts the clock
    scheduler->update(0.05f);
    EXPECT_TRUE(handler.calls.empty());
    // Brings the elapsed time to 0.1 s, where the call runs and the finished sequence is removed
    // in the same frame.
    scheduler->update(0.05f);
    EXPECT_EQ(handler.calls, std::vector<std::string>({"7:later"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    scheduler->update(0.05f);
    EXPECT_EQ(handler.calls.size(), 1u);
    node->onExit();
    // Clears what the node still has in the shared scheduler and action manager before TearDown
    // releases it.
    node->cleanup();
}

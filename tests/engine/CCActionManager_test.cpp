/*
 * Checks how the action manager starts, steps, pauses and drops actions, above all when an action
 * changes the manager from within its own step. Probes write their start, step and stop calls to a
 * log shared by the test, and a global counter tells how many are alive. The fixture's add() hands
 * each probe over to the manager, so a probe's pointer is good only while the manager keeps it;
 * after that the tests turn to the log and the counter.
 */
#include "cocos2d/CCActionManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCNode.h"

using namespace cocos2d;

namespace ccactionmanager_test {

// Raised by Probe's constructor and lowered by its destructor, so a test can tell that a probe is
// gone without touching its memory.
int g_probesAlive = 0;

// An action that ends after `steps` steps and can act on the manager while it steps.
struct Probe : CCAction {
    // The log is borrowed and must outlive the probe. With the default of 1000 steps a probe does
    // not finish by itself in these tests.
    explicit Probe(std::vector<std::string>* log, const char* name, int steps = 1000)
        : log(log), name(name), stepsToDone(steps) {
        ++g_probesAlive;
    }
    ~Probe() override { --g_probesAlive; }

    void startWithTarget(CCNode* target) override {
        CCAction::startWithTarget(target);
        log->push_back(name + ".start");
    }
    void stop() override {
        log->push_back(name + ".stop");
        CCAction::stop();
    }
    // The count goes up before onStep runs, so the callback sees 1 in the first step. The callback
    // is stored in the probe and may remove that probe from the manager, which therefore has to
    // keep it alive until this method returns; otherwise the running function would be destroyed
    // under itself.
    void step(float dt) override {
        ++steps;
        lastDt = dt;
        log->push_back(name + ".step");
        if (onStep) onStep();
        EXPECT_GT(g_probesAlive, 0);
    }
    bool isDone() override { return steps >= stepsToDone; }

    std::vector<std::string>* log;
    std::string name;
    int stepsToDone;
    int steps = 0;
    float lastDt = 0;
    std::function<void()> onStep;
};

class CCActionManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        // A manager of the test's own, apart from the director's, so updates happen just when a
        // test calls them.
        manager = new CCActionManager();
        nodeA = new CCNode();
        nodeA->init();
        nodeB = new CCNode();
        nodeB->init();
    }
    void TearDown() override {
        // The manager goes first, giving up its probes and its hold on the nodes. The nodes use
        // the null-tolerant release because one test gives nodeA away, and the count is checked
        // last, when nothing should hold a probe any more.
        manager->release();
        CC_SAFE_RELEASE(nodeA);
        CC_SAFE_RELEASE(nodeB);
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
        EXPECT_EQ(g_probesAlive, 0);
    }
    // The manager holds the probe from here on.
    Probe* add(const char* name, CCNode* target, int steps = 1000, bool paused = false) {
        Probe* p = new Probe(&log, name, steps);
        manager->addAction(p, target, paused);
        // Gives up the creator's reference, so the manager's is the one left and removal destroys
        // the probe at once.
        p->release();
        return p;
    }

    CCActionManager* manager = nullptr;
    CCNode* nodeA = nullptr;
    CCNode* nodeB = nullptr;
    std::vector<std::string> log;
};

}  // namespace ccactionmanager_test

using ccactionmanager_test::CCActionManagerFixture;
using ccactionmanager_test::Probe;

TEST_F(CCActionManagerFixture, AddStartsAndRetainsActionAndTarget) {
    unsigned int nodeRefs = nodeA->retainCount();
    Probe* p = add("p", nodeA);
    EXPECT_EQ(log, std::vector<std::string>({"p.start"}));
    EXPECT_EQ(p->getTarget(), nodeA);
    EXPECT_EQ(p->getOriginalTarget(), nodeA);
    EXPECT_EQ(p->retainCount(), 1u);
    EXPECT_EQ(nodeA->retainCount(), nodeRefs + 1);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 1u);
    manager->addAction(p, nodeA, false);  // already running there: ignored
    // A null action or a null target is ignored too: the count below stays at 1.
    manager->addAction(nullptr, nodeA, false);
    manager->addAction(p, nullptr, false);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 1u);
    manager->removeAllActionsFromTarget(nodeA);
    EXPECT_EQ(nodeA->retainCount(), nodeRefs);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 0u);
}

TEST_F(CCActionManagerFixture, UpdateStepsUntilDoneThenStopsAndReleases) {
    unsigned int nodeRefs = nodeA->retainCount();
    Probe* p = add("p", nodeA, 2);
    manager->update(0.25f);
    EXPECT_FLOAT_EQ(p->lastDt, 0.25f);
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 1);
    manager->update(0.5f);
    // The probe has been destroyed by now, so the log is read instead of p. The second step meets
    // the limit of 2, and stop follows in the same update.
    EXPECT_EQ(log, std::vector<std::string>({"p.start", "p.step", "p.step", "p.stop"}));
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 0);
    EXPECT_EQ(nodeA->retainCount(), nodeRefs);
    manager->update(0.5f);
}

TEST_F(CCActionManagerFixture, TagsFindAndRemoveTheFirstMatch) {
    Probe* first = add("first", nodeA);
    Probe* second = add("second", nodeA);
    Probe* other = add("other", nodeB);
    // One tag on all three shows that removal takes a single action, the one added first, and
    // leaves the other target's action alone.
    first->setTag(-2);
    second->setTag(-2);
    other->setTag(-2);
    EXPECT_EQ(manager->getActionByTag(-2, nodeA), first);
    EXPECT_EQ(manager->getActionByTag(7, nodeA), nullptr);
    EXPECT_EQ(manager->getActionByTag(-2, nullptr), nullptr);
    manager->removeActionByTag(-2, nodeA);
    EXPECT_EQ(manager->getActionByTag(-2, nodeA), second);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 1u);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeB), 1u);
    manager->removeAction(second);
    manager->removeAction(CCAction::create());  // never added
    manager->removeAction(nullptr);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 0u);
    manager->removeAllActions();
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeB), 0u);
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 0);
}

TEST_F(CCActionManagerFixture, PausedTargetsAreNotStepped) {
    Probe* p = add("p", nodeA, 1000, true);
    add("q", nodeA, 1000, false);  // the target is paused already: stays paused
    EXPECT_TRUE(manager->isTargetPaused(nodeA));
    manager->update(1);
    EXPECT_EQ(p->steps, 0);
    manager->resumeTarget(nodeA);
    manager->update(1);
    EXPECT_EQ(p->steps, 1);
    manager->pauseTarget(nodeA);
    manager->update(1);
    EXPECT_EQ(p->steps, 1);
    // nodeA has to be running again here, so that pausing everything finds two targets, nodeA and
    // nodeB.
    manager->resumeTarget(nodeA);

    Probe* b = add("b", nodeB);
    CCSet* paused = manager->pauseAllRunningActions();
    EXPECT_EQ(paused->count(), 2);
    manager->update(1);
    EXPECT_EQ(b->steps, 0);
    manager->resumeTargets(paused);
    manager->update(1);
    EXPECT_EQ(b->steps, 1);
    // One step from before plus the one after resumeTargets; the update in between found nodeA
    // paused as well.
    EXPECT_EQ(p->steps, 2);
    manager->removeAllActions();
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(CCActionManagerFixture, ActionRemovingItselfDuringItsStepIsNotSteppedAgain) {
    Probe* p = add("p", nodeA);
    Probe* q = add("q", nodeA);
    // Removing itself drops the manager's normal hold on p in the middle of p's own step.
    p->onStep = [&] {
        manager->removeAction(p);
        EXPECT_EQ(ccactionmanager_test::g_probesAlive, 2);  // kept alive until the step returns
    };
    manager->update(1);
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 1);
    EXPECT_EQ(q->steps, 1);  // the next action still steps in the same frame
    manager->update(1);
    EXPECT_EQ(q->steps, 2);
    manager->removeAllActions();
}

TEST_F(CCActionManagerFixture, StopAllFromAStepSkipsTheRestAndKeepsTheTargetUntilAfter) {
    Probe* p = add("p", nodeA);
    Probe* q = add("q", nodeA);
    CCNode* node = nodeA;
    // Clearing the member keeps TearDown from releasing the node a second time; the local pointer
    // stays usable while the manager holds the node.
    nodeA = nullptr;
    node->release();  // only the manager holds it now
    p->onStep = [&] {
        node->stopAllActions();  // the node's own manager is the director's
        manager->removeAllActionsFromTarget(node);
        // Even with its actions gone, the target must survive until the step returns, because the
        // update is still working on it.
        EXPECT_EQ(node->retainCount(), 1u);
    };
    (void)q;
    manager->update(1);
    // q was removed before its turn, so it has no step. No stop is logged either: removal releases
    // actions without calling stop, unlike an action that finishes.
    EXPECT_EQ(log, std::vector<std::string>({"p.start", "q.start", "p.step"}));
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 0);
}

TEST_F(CCActionManagerFixture, StepRemovingALaterActionOrAnotherTargetIsSafe) {
    Probe* p = add("p", nodeA);
    Probe* q = add("q", nodeA);
    Probe* r = add("r", nodeA);
    Probe* b = add("b", nodeB);
    p->onStep = [&] {
        // Limited to the first step because q is destroyed by the removal, and a second pass would
        // hand the manager a dangling pointer.
        if (p->steps == 1) {
            manager->removeAction(q);
            manager->removeAllActionsFromTarget(nodeB);
        }
    };
    manager->update(1);
    // Taking q out of the list must not make the loop skip r, which moves into its place. b has no
    // step since its target was emptied before its turn.
    EXPECT_EQ(log, std::vector<std::string>({"p.start", "q.start", "r.start", "b.start", "p.step", "r.step"}));
    (void)b;
    manager->update(1);
    EXPECT_EQ(r->steps, 2);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeB), 0u);
    manager->removeAllActions();
}

TEST_F(CCActionManagerFixture, ActionsAddedDuringAFrameRunAndEmptiedTargetsCanBeRefilled) {
    Probe* p = add("p", nodeA, 1);
    Probe* late = nullptr;
    p->onStep = [&] {
        // p finishes in this step; a new action keeps the target's entry.
        late = new Probe(&log, "late");
        manager->addAction(late, nodeA, false);
        late->release();
        // nodeB has no actions at this point, so this also covers removal from a target the
        // manager does not know.
        manager->removeAllActionsFromTarget(nodeB);
    };
    manager->update(1);
    ASSERT_NE(late, nullptr);
    // p finished and was dropped after its step, leaving late as the single action.
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(nodeA), 1u);
    manager->update(1);
    // At least 1, because the test leaves open whether late already steps in the frame that added
    // it.
    EXPECT_GE(late->steps, 1);
    manager->removeAllActions();
}

TEST_F(CCActionManagerFixture, ReleasingTheManagerReleasesEverything) {
    unsigned int nodeRefs = nodeA->retainCount();
    add("p", nodeA);
    add("b", nodeB);
    manager->release();
    // TearDown releases the manager, so a new one has to take the place of the one just destroyed.
    manager = new CCActionManager();
    EXPECT_EQ(ccactionmanager_test::g_probesAlive, 0);
    EXPECT_EQ(nodeA->retainCount(), nodeRefs);
}

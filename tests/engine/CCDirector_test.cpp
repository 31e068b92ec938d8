/*
 * Steps the director frame by frame on a clock the tests move by hand, and checks what each step
 * does to scenes, time, actions, memory, touch dispatchers and caches. A test makes a request,
 * such as a scene change or an end, then calls frame(), whose mainLoop() carries it out; checks
 * made between the two see the old state. Scenes, dispatchers and the application write into one
 * shared log, so the order of calls across different objects can be compared as a single list. The
 * director is made on first use and purged after each test, so every test starts without one.
 */
#include "cocos2d/CCDirector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "cocos2d/CCAccelerometer.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCApplication.h"
#include "cocos2d/CCConfiguration.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNotificationCenter.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/rnNativeTouchDispatcher.h"

using namespace cocos2d;

namespace ccdirector_test {

// Shared by the scenes, the dispatchers and the application, so that their calls keep their
// relative order. Tests clear it right before the step they check, or earlier entries would be
// part of the comparison.
std::vector<std::string> g_log;

// A scene that writes each life cycle call to the log before passing it to the base class, so its
// own entry stands ahead of whatever the base call sets off. Its update() counts steps instead of
// logging them, and runs only once the test has called scheduleUpdate().
class LogScene : public CCScene {
public:
    explicit LogScene(const std::string& name) : m_name(name) {}
    // Returns the scene autoreleased: hand it to the director or retain it before the next frame
    // drains the pool, or the pointer is stale.
    static LogScene* make(const std::string& name) {
        LogScene* s = new LogScene(name);
        s->init();
        s->autorelease();
        return s;
    }
    void onEnter() override {
        g_log.push_back("enter " + m_name);
        CCScene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        g_log.push_back("entered " + m_name);
        CCScene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        g_log.push_back("leaving " + m_name);
        CCScene::onExitTransitionDidStart();
    }
    void onExit() override {
        g_log.push_back("exit " + m_name);
        CCScene::onExit();
    }
    void cleanup() override {
        g_log.push_back("cleanup " + m_name);
        CCScene::cleanup();
    }
    // Keeps every step's time, not just the last, so a test can tell a missing step from a merged
    // one.
    void update(float dt) override {
        ++updates;
        dts.push_back(dt);
    }
    std::string m_name;
    int updates = 0;
    std::vector<float> dts;
};

// Stands in for a native dispatcher and reports two things: the reset, which arrives as a cancel
// call, and its own destruction. The latter goes to a flag owned by the test, since the object
// can't be asked once it is gone; the flag has to outlive the dispatcher.
class CountingDispatcher : public rnNativeTouchDispatcher {
public:
    explicit CountingDispatcher(bool* destroyed) : m_destroyed(destroyed) {}
    ~CountingDispatcher() override { *m_destroyed = true; }
    // Doesn't call the base class: the call is recorded and goes no further.
    void handleTouchesCancel(int num, int ids[], float xs[], float ys[]) override {
        ++resets;
        g_log.push_back("reset dispatcher");
        lastNum = num;
        nullArrays = (ids == nullptr && xs == nullptr && ys == nullptr);
    }
    int resets = 0;
    // Starts at -1 so that a reset with 0 touches can be told from no reset at all.
    int lastNum = -1;
    bool nullArrays = false;

private:
    bool* m_destroyed;
};

// An application that records how the engine calls it.
class TestApp : public CCApplication {
public:
    // Counts the launch before it can be refused, so refused launches are counted too. The view is
    // given to the director before the first scene is made, because scenes take their size from
    // the window size at that time.
    bool applicationDidFinishLaunching() override {
        ++launches;
        if (!launchResult) return false;
        CCDirector* director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        CCEGLView::sharedOpenGLView()->setDesignResolutionSize(1280, 720, kResolutionShowAll);
        scene = LogScene::make("first");
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    // Notes whether the scene is still on the stage at this moment, which fixes the application's
    // exit before the scene's own in the purge.
    void onExit() override {
        g_log.push_back("app exit");
        CCDirector* director = CCDirector::sharedDirector();
        sceneAttachedAtExit =
            director->getRunningScene() != nullptr && director->getRunningScene()->isRunning();
    }
    int launches = 0;
    bool launchResult = true;
    bool sceneAttachedAtExit = false;
    // Not retained: valid as long as the director holds the scene.
    LogScene* scene = nullptr;
};

// Puts the stepped clock in place before a test can make its director, and takes it away only
// after the purge, so a director lives its whole life on one clock. The purge also runs for tests
// that have already ended their director.
class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::useSteppedClock();
        g_log.clear();
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    CCDirector* director() { return CCDirector::sharedDirector(); }
    // Runs a frame with no time passing on the stepped clock.
    void frame() { director()->mainLoop(); }
    // Moves the clock first, so the frame that follows measures these seconds as its delta time.
    void frame(double seconds) {
        CCClock::advance(seconds);
        director()->mainLoop();
    }
};

TEST_F(DirectorTest, SharedDirectorDefaults) {
    // Has to come before the first director() call, which would create the instance.
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    CCDirector* d = director();
    EXPECT_TRUE(CCDirector::hasSharedDirector());
    EXPECT_EQ(d, CCDirector::sharedDirector());
    EXPECT_NE(dynamic_cast<CCDisplayLinkDirector*>(d), nullptr);
    EXPECT_NE(d->getScheduler(), nullptr);
    EXPECT_NE(d->getActionManager(), nullptr);
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getNativeTouchDispatcher(), nullptr);
    EXPECT_EQ(d->getOpenGLView(), nullptr);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_FALSE(d->isPaused());
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(d->getTotalFrames(), 0u);
    EXPECT_FLOAT_EQ(d->getDeltaTime(), 0.0f);
    d->setDisplayStats(true);
    EXPECT_TRUE(d->isDisplayStats());
}

// Fixes the order of a scene change: the old scene leaves and exits, is cleaned up if it is
// dropped from the stack, and only then does the new one enter. Each request is followed by one
// frame, since the change happens there.
TEST_F(DirectorTest, SceneStackRunPushPopReplace) {
    // Scenes made for later would go with the first frame's pool: each is made when used.
    LogScene* a = LogScene::make("a");
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), nullptr);  // switched on the next frame
    frame();
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter a", "entered a"}));

    g_log.clear();
    LogScene* b = LogScene::make("b");
    director()->pushScene(b);
    frame();
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneStackCount(), 2u);
    EXPECT_FALSE(a->isRunning());
    // A pushed-over scene is left, not cleaned up.
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaving a", "exit a", "enter b", "entered b"}));

    g_log.clear();
    director()->popScene();
    frame();
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaving b", "exit b", "cleanup b", "enter a", "entered a"}));

    g_log.clear();
    LogScene* c = LogScene::make("c");
    // Replacing swaps the top of the stack, so the count stays 1 and the old scene is cleaned up,
    // unlike with a push.
    director()->replaceScene(c);
    frame();
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneStackCount(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaving a", "exit a", "cleanup a", "enter c", "entered c"}));

    // Popping the last scene ends the director; the next frame purges it.
    g_log.clear();
    director()->popScene();
    EXPECT_TRUE(CCDirector::hasSharedDirector());
    frame();
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaving c", "exit c", "cleanup c"}));
}

// The scene in the middle already left and exited when the top one came over it, so all that
// remains for it is the cleanup. The top scene is still running and gets all three calls. Logging
// "exit mid" here would mean it was left twice.
TEST_F(DirectorTest, PopToRootLeavesEachSceneOnce) {
    LogScene* root = LogScene::make("root");
    director()->runWithScene(root);
    frame();
    // A frame after each push lets the scene really enter before the next one covers it.
    director()->pushScene(LogScene::make("mid"));
    frame();
    director()->pushScene(LogScene::make("top"));
    frame();
    g_log.clear();

    director()->popToRootScene();
    frame();
    EXPECT_EQ(director()->getRunningScene(), root);
    EXPECT_EQ(director()->getSceneStackCount(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"cleanup mid", "leaving top", "exit top", "cleanup top",
                                               "enter root", "entered root"}));

    // Already at the root: nothing happens.
    g_log.clear();
    director()->popToRootScene();
    frame();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(DirectorTest, ReplaceBeforeAnySceneStartsWithIt) {
    LogScene* a = LogScene::make("a");
    // With an empty stack there is nothing to replace, so the scene is added and the count goes
    // from 0 to 1.
    director()->replaceScene(a);
    frame();
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(director()->getSceneStackCount(), 1u);

    // After the last scene was popped (the end is pending) a replacement still takes its place.
    director()->popScene();
    EXPECT_EQ(director()->getSceneStackCount(), 0u);
    LogScene* b = LogScene::make("b");
    // The scene takes a place on the stack but never enters: the log after the next frame has no
    // entry for it, while the one still running is taken down in full.
    director()->replaceScene(b);
    EXPECT_EQ(director()->getSceneStackCount(), 1u);
    g_log.clear();
    frame();  // the pending end wins: the director is purged with what it holds
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaving a", "exit a", "cleanup a"}));
}

TEST_F(DirectorTest, FrameTimeComesFromTheClock) {
    LogScene* a = LogScene::make("a");
    // Scheduled before the scene runs; the updates start once it is on the stage.
    a->scheduleUpdate();
    director()->runWithScene(a);
    frame();  // the scene enters after the scheduler ran: no update yet
    EXPECT_EQ(a->updates, 0);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 0.0f);

    frame(0.1);
    EXPECT_NEAR(director()->getDeltaTime(), 0.1f, 1e-6);
    frame(0.25);
    // Three frames have run but the first gave no update, so the two steps are those of 0.1 s and
    // 0.25 s.
    ASSERT_EQ(a->dts.size(), 2u);
    EXPECT_NEAR(a->dts[0], 0.1f, 1e-6);
    EXPECT_NEAR(a->dts[1], 0.25f, 1e-6);
    EXPECT_EQ(director()->getTotalFrames(), 3u);

    // Drops the time of one coming frame: the clock moves on by 5 s, yet the delta is 0. This is
    // how a long load is kept from turning into one huge step.
    director()->setNextDeltaTimeZero(true);
    frame(5.0);
    EXPECT_FLOAT_EQ(director()->getDeltaTime(), 0.0f);

    // Paused: frames go on, the scheduler doesn't; the paused time is not handed on.
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);
    // Taken after the frame with zero delta, so the check below doesn't depend on whether that
    // frame called update().
    int updatesBefore = a->updates;
    frame(1.0);
    frame(1.0);
    EXPECT_EQ(a->updates, updatesBefore);
    // Four frames before the pause and two during it: paused frames are counted although the
    // scheduler stands still.
    EXPECT_EQ(director()->getTotalFrames(), 6u);
    director()->resume();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    // The scene gets 0.05 s, not 2.05 s: resuming starts the measuring anew.
    frame(0.05);
    EXPECT_EQ(a->updates, updatesBefore + 1);
    EXPECT_NEAR(a->dts.back(), 0.05f, 1e-6);
}

TEST_F(DirectorTest, StoppedAnimationRunsNoFrames) {
    director()->runWithScene(LogScene::make("a"));
    frame();
    // The cast holds because the shared director is a CCDisplayLinkDirector, which
    // SharedDirectorDefaults checks.
    CCDisplayLinkDirector* d = static_cast<CCDisplayLinkDirector*>(director());
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimationRunning());
    // mainLoop() is still called but does nothing while stopped, so the frame count stays at 1 and
    // this second is not handed on later.
    frame(1.0);
    EXPECT_EQ(d->getTotalFrames(), 1u);
    d->startAnimation();
    frame(0.5);
    EXPECT_EQ(d->getTotalFrames(), 2u);
    EXPECT_NEAR(d->getDeltaTime(), 0.5f, 1e-6);  // measured from the restart
}

TEST_F(DirectorTest, ActionsStepEveryFrame) {
    LogScene* a = LogScene::make("a");
    director()->runWithScene(a);
    frame();
    CCNode* n = CCNode::create();
    // Added to a running scene before it gets its action; on a node off the stage the action would
    // wait, paused.
    a->addChild(n);
    n->runAction(CCDelayTime::create(0.5f));
    frame(0.1);  // starts the action's clock
    // Brings the delay to 0.3 s of 0.5 s, so it still runs. The next frame makes it 0.6 s, past
    // the end, and the finished action is removed.
    frame(0.3);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frame(0.3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(DirectorTest, FramesDrainTheAutoreleasePool) {
    LogScene* a = LogScene::make("a");
    director()->runWithScene(a);
    frame();
    // The node counter is global and the scene is already in it, so the test compares differences,
    // not absolute values.
    uint32_t before = s_globalNumberOfNode.load();
    CCNode* added = CCNode::create();
    // The parent's reference is what carries this node past the drain. The node made next has no
    // holder but the pool and goes with the frame, which leaves one more node than before and a
    // retain count of 1.
    a->addChild(added);
    CCNode::create();
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 2);
    frame();
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 1);
    EXPECT_EQ(added->retainCount(), 1u);
}

TEST_F(DirectorTest, LiveNodeCountReturnsAfterSceneIsFreed) {
    director()->runWithScene(LogScene::make("first"));
    frame();
    // Includes "first". At the end "last" takes its place in the sum, so an equal count means that
    // the whole tree was freed.
    uint32_t before = s_globalNumberOfNode.load();

    LogScene* s = LogScene::make("tree");
    for (int i = 0; i < 3; ++i) {
        CCLayer* layer = CCLayer::create();
        s->addChild(layer, i);
        for (int j = 0; j < 4; ++j) layer->addChild(CCNode::create(), j, j);
    }
    // One scene, three layers and four nodes in each layer: 16 more than before.
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 1 + 3 + 12);
    director()->replaceScene(s);
    frame();
    EXPECT_GT(s_globalNumberOfNode.load(), before);
    director()->replaceScene(LogScene::make("last"));
    frame();
    // "first" went when "tree" came in; "tree" and its 15 nodes now; "last" is up.
    EXPECT_EQ(s_globalNumberOfNode.load(), before);
}

// A node off the stage that was given an action (it waits, paused) is freed
// with the director: the purge drops the actions that hold it.
TEST_F(DirectorTest, ThePurgeFreesNodesThatOnlyTheirActionsHold) {
    director()->runWithScene(LogScene::make("first"));
    frame();
    const uint32_t before = s_globalNumberOfNode.load();
    CCNode* offStage = CCNode::create();
    // A repeating action that never finishes, so it can't let go of the node by coming to its end;
    // only dropping the action frees it.
    offStage->runAction(CCRepeatForever::create(CCDelayTime::create(1.0f)));
    frame();  // drains the pool: the action is its only holder now
    EXPECT_EQ(s_globalNumberOfNode.load(), before + 1);
    engine_test_support::purgeEngine();
    // The count before included the running scene, so with both gone it is one lower.
    EXPECT_EQ(s_globalNumberOfNode.load(), before - 1) << "the scene and the node are gone";
}

// Off unless switched on. Switched on, four labels in "Arial" stand one above
// the other from the visible origin, and their texts change once more than
// 0.1 s of frame time has gathered; the draw calls are counted per frame.
TEST_F(DirectorTest, StatisticsWhenSwitchedOn) {
    image_test_support::TempBundle bundle;
    bundle.link("font/default.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(1024, 768);
    director()->setOpenGLView(view);
    view->setDesignResolutionSize(1280, 720, kResolutionNoBorder);  // visible origin (160, 0)
    director()->runWithScene(LogScene::make("stats"));
    frame();
    frame(0.05);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(director()->getStatsLabel(i), nullptr) << i;

    // The ASSERT inside leaves the lambda, not the test, so a missing label fails without a null
    // access and the test goes on. Each label's left edge is at x 160; its centre is half a height
    // up for label 0 and 3.5 heights up for label 3, so they stack without gaps.
    const auto expectTexts = [&](const std::vector<std::string>& texts) {
        for (int i = 0; i < 4; ++i) {
            CCLabelTTF* label = director()->getStatsLabel(i);
            ASSERT_NE(label, nullptr) << i;
            EXPECT_EQ(std::string(label->getString()), texts[static_cast<size_t>(i)]) << i;
            EXPECT_STREQ(label->getFontName(), "Arial");
            EXPECT_FLOAT_EQ(label->getFontSize(), 54.0f);  // 720 / 320 x 24
            const CCSize size = label->getContentSize();
            EXPECT_GT(size.height, 0.0f) << i;
            const CCRect box = label->boundingBox();
            EXPECT_NEAR(box.getMidX(), 160.0f + size.width / 2, 1e-3) << i;
            EXPECT_NEAR(box.getMidY(), size.height * (static_cast<float>(i) + 0.5f), 1e-3) << i;
        }
    };
    // Time gathers from here on. Were the 0.05 s frame before the switch counted, the second frame
    // below would reach 0.15 s and the texts would change too early.
    director()->setDisplayStats(true);
    frame(0.05);
    expectTexts({"00.0", "0.000", "0000 / 0000", "00.00"});
    frame(0.05);  // 0.1 s gathered: not more than 0.1 yet
    expectTexts({"00.0", "0.000", "0000 / 0000", "00.00"});

    g_uNumberOfDraws = 7;  // counted outside a frame: not this frame's
    frame(0.05);
    EXPECT_EQ(g_uNumberOfDraws, 0u);  // no renderer: nothing drawn
    // Three frames in 0.15 s, each of 0.05 s.
    expectTexts({"20.0", "0.050", "0 / " + std::to_string(s_globalNumberOfNode.load()), "00.00"});
}

TEST_F(DirectorTest, AccelerometerHolder) {
    CCAccelerometer* first = director()->getAccelerometer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDelegate(), nullptr);
    // Setting the accelerometer already held must not delete it, or the director would be left
    // with a dead pointer.
    director()->setAccelerometer(first);  // the one held: kept
    EXPECT_EQ(director()->getAccelerometer(), first);
    CCAccelerometer* second = new CCAccelerometer();
    // From here on "first" is a dangling pointer, so it is no longer used.
    director()->setAccelerometer(second);  // the first is deleted, the second goes with the director
    EXPECT_EQ(director()->getAccelerometer(), second);
}

TEST_F(DirectorTest, NativeDispatcherSlot) {
    bool firstGone = false, secondGone = false;
    CountingDispatcher* first = new CountingDispatcher(&firstGone);
    CountingDispatcher* second = new CountingDispatcher(&secondGone);
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    director()->setOpenGLView(view);

    director()->setNativeTouchDispatcher(first);
    // One reference from new and one from the director. The view is given the dispatcher as its
    // touch delegate but adds no reference of its own.
    EXPECT_EQ(first->retainCount(), 2u);
    EXPECT_EQ(director()->getNativeTouchDispatcher(), first);
    EXPECT_EQ(view->getTouchDelegate(), first);

    // The same one again: no reset, no second reference.
    director()->setNativeTouchDispatcher(first);
    EXPECT_EQ(first->resets, 0);
    EXPECT_EQ(first->retainCount(), 2u);

    // A new one: the old one is reset, then let go.
    first->release();
    // The test has given up its reference, so the director's is the last one and letting go
    // destroys the old dispatcher at once.
    director()->setNativeTouchDispatcher(second);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(view->getTouchDelegate(), second);
    EXPECT_EQ(second->retainCount(), 2u);

    // None: the view goes back to the engine's own touch handling.
    second->retain();
    director()->setNativeTouchDispatcher(nullptr);
    // The reset comes as a cancel with 0 touches and null for all three arrays, so a dispatcher
    // must not read them without looking at the count.
    EXPECT_EQ(second->resets, 1);
    EXPECT_EQ(second->lastNum, 0);
    EXPECT_TRUE(second->nullArrays);
    EXPECT_EQ(view->getTouchDelegate(), nullptr);
    EXPECT_EQ(director()->getNativeTouchDispatcher(), nullptr);
    // The references from new and from the retain above are left once the director has let go;
    // dropping both destroys the object.
    second->release();
    second->release();
    EXPECT_TRUE(secondGone);
}

TEST_F(DirectorTest, FirstDispatcherIsResetBeforeRelease) {
    bool gone = false;
    CountingDispatcher* first = new CountingDispatcher(&gone);
    director()->setNativeTouchDispatcher(first);
    first->release();  // only the director holds it now
    // Without a view the dispatcher is still kept; a view set later gets it.
    bool otherGone = false;
    CountingDispatcher* other = new CountingDispatcher(&otherGone);
    director()->setNativeTouchDispatcher(other);
    other->release();
    EXPECT_TRUE(gone);
    // A single entry: the first dispatcher was reset when it was replaced, and the one taking over
    // is not reset on arrival.
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset dispatcher"}));
    director()->setOpenGLView(CCEGLView::sharedOpenGLView());
    EXPECT_EQ(CCEGLView::sharedOpenGLView()->getTouchDelegate(), other);
    EXPECT_FALSE(otherGone);
    // It outlives the purge (reset once more) and goes with the director.
    engine_test_support::purgeEngine();
    EXPECT_TRUE(otherGone);
}

TEST_F(DirectorTest, PurgeOrderWithApplication) {
    TestApp app;
    bool gone = false;
    CountingDispatcher* dispatcher = new CountingDispatcher(&gone);
    // The first frame also launches the application, which sets the view and the scene; the
    // dispatcher can then be put in front of a running scene.
    ASSERT_EQ(app.runFrames(1), 1);
    director()->setNativeTouchDispatcher(dispatcher);
    dispatcher->release();
    g_log.clear();

    // Only marks the end; the purge is done by the next frame.
    director()->end();
    EXPECT_EQ(app.runFrames(5), 1);  // the purge frame, then no director
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    EXPECT_FALSE(CCEGLView::hasSharedOpenGLView());
    EXPECT_TRUE(app.sceneAttachedAtExit);
    // Touches are reset first, then the application exits while its scene is still attached, and
    // the scene is taken down last. An application may therefore still use the running scene in
    // onExit().
    EXPECT_EQ(g_log, (std::vector<std::string>{"reset dispatcher", "app exit", "leaving first", "exit first",
                                               "cleanup first"}));
    EXPECT_TRUE(gone);  // released with the director
}

TEST_F(DirectorTest, ApplicationLaunchAndRun) {
    {
        TestApp failing;
        failing.launchResult = false;
        EXPECT_EQ(CCApplication::sharedApplication(), &failing);
        // A refused launch gives -1 here and 0 from run(), and it isn't tried again: the launch
        // count stays 1.
        EXPECT_EQ(failing.runFrames(3), -1);
        EXPECT_EQ(failing.run(), 0);
        EXPECT_EQ(failing.launches, 1);
    }
    // Destroying the application clears the shared pointer, so the next one can take its place.
    EXPECT_EQ(CCApplication::sharedApplication(), nullptr);

    TestApp app;
    EXPECT_EQ(app.getTargetPlatform(), kTargetLinux);
    EXPECT_EQ(app.runFrames(2), 2);
    // A later call goes on where the last one stopped: four frames in all, one launch.
    EXPECT_EQ(app.runFrames(2), 2);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(director()->getTotalFrames(), 4u);
    EXPECT_EQ(director()->getRunningScene(), app.scene);

    // run() loops until the director ends: here a scheduled end after a few frames.
    struct Ender : public CCObject {
        int frames = 0;
        void update(float) override {
            // Ends the director from within a frame, on the third update.
            if (++frames == 3) CCDirector::sharedDirector()->end();
        }
    };
    // The test keeps its own reference, so the counter can still be read after the purge has
    // dropped the scheduler.
    Ender* ender = new Ender();
    director()->getScheduler()->scheduleUpdateForTarget(ender, 0, false);
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(CCDirector::hasSharedDirector());
    // The frame that purges runs no scheduler update, so the count doesn't reach 4.
    EXPECT_EQ(ender->frames, 3);
    EXPECT_EQ(app.launches, 1);
    ender->release();
}

TEST_F(DirectorTest, FrameIntervalSharedWithApplication) {
    // Makes the director first, so there is one to receive the application's interval.
    director();
    TestApp app;
    app.setAnimationInterval(0.05);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.05);
    director()->setAnimationInterval(1.0 / 30);
    EXPECT_DOUBLE_EQ(app.getAnimationInterval(), 1.0 / 30);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30);
}

TEST_F(DirectorTest, CurrentLanguageFromEnvironment) {
    TestApp app;
    const char* saved = std::getenv("LANG");
    // Copied because the setenv() calls below may invalidate the pointer that getenv() returned.
    std::string savedValue = saved ? saved : "";
    struct Case {
        const char* lang;
        ccLanguageType expected;
    };
    // Just the language part counts: both Chinese regions give Chinese, while a language without a
    // case of its own and an empty value fall back to English.
    const Case cases[] = {{"zh_CN.UTF-8", kLanguageChinese},
                          {"zh_TW", kLanguageChinese},
                          {"en_US.UTF-8", kLanguageEnglish},
                          {"fr_FR", kLanguageEnglish},
                          {"", kLanguageEnglish}};
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(app.getCurrentLanguage(), c.expected) << c.lang;
    }
    // Unset is not the same as empty: getenv() then returns null, which has to give English too.
    unsetenv("LANG");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageEnglish);
    // If the variable wasn't set at the start, it stays unset.
    if (saved) setenv("LANG", savedValue.c_str(), 1);
    EXPECT_EQ(app.PlaySound("x.ogg", false), 0u);
}

TEST_F(DirectorTest, WindowSizesComeFromTheView) {
    EXPECT_TRUE(director()->getWinSize().equals(CCSizeZero));
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(1024, 768);
    director()->setOpenGLView(view);
    // Until a design resolution is set, the window size is the frame size.
    EXPECT_TRUE(director()->getWinSize().equals(CCSize(1024, 768)));

    // The larger of the two scales is used: 1024 / 1280 = 0.8 and 768 / 720 = 1.067. At 1.067 the
    // frame shows 1024 / 1.067 = 960 of the 1280 units in width, which leaves (1280 - 960) / 2 =
    // 160 cut off on each side, and the full 720 in height.
    view->setDesignResolutionSize(1280, 720, kResolutionNoBorder);
    EXPECT_TRUE(director()->getWinSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(director()->getWinSizeInPixels().equals(CCSize(1280, 720)));
    EXPECT_NEAR(director()->getVisibleSize().width, 960, 1e-3);
    EXPECT_NEAR(director()->getVisibleSize().height, 720, 1e-3);
    EXPECT_NEAR(director()->getVisibleOrigin().x, 160, 1e-3);
    EXPECT_NEAR(director()->getVisibleOrigin().y, 0, 1e-3);

    // Only y is turned over, within the design height: 720 - 20 = 700. The visible origin plays no
    // part, and the same sum converts back.
    EXPECT_TRUE(director()->convertToGL(CCPoint(10, 20)).equals(CCPoint(10, 700)));
    EXPECT_TRUE(director()->convertToUI(CCPoint(10, 700)).equals(CCPoint(10, 20)));

    // Scenes and layers take the window size.
    CCScene* scene = CCScene::create();
    EXPECT_TRUE(scene->getContentSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(scene->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    // The anchor is in the centre but is ignored for the position, so the box starts at (0, 0) and
    // not at (-640, -360).
    EXPECT_TRUE(scene->boundingBox().equals(CCRect(0, 0, 1280, 720)));
}

TEST_F(DirectorTest, LayerFlagsAndColorLayer) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    director()->setOpenGLView(view);
    view->setDesignResolutionSize(1280, 720, kResolutionShowAll);

    CCLayer* layer = CCLayer::create();
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(1280, 720)));
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeypadEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    layer->setTouchPriority(-129);
    layer->setTouchMode(kCCTouchesOneByOne);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    EXPECT_EQ(layer->getTouchPriority(), -129);
    EXPECT_EQ(layer->getTouchMode(), kCCTouchesOneByOne);

    // Without arguments the layer fills the window and is fully transparent.
    CCLayerColor* full = CCLayerColor::create();
    EXPECT_TRUE(full->getContentSize().equals(CCSize(1280, 720)));
    EXPECT_EQ(full->getOpacity(), 0);

    CCLayerColor* c = CCLayerColor::create(ccc4(255, 0, 51, 128), 200, 100);
    EXPECT_TRUE(c->getContentSize().equals(CCSize(200, 100)));
    EXPECT_TRUE(ccc3BEqual(c->getColor(), ccc3(255, 0, 51)));
    EXPECT_EQ(c->getOpacity(), 128);
    EXPECT_EQ(c->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    EXPECT_EQ(c->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE_MINUS_SRC_ALPHA));
    // The bytes are stored as fractions of 255, so a blue of 51 becomes 0.2. Index 3 is the corner
    // away from the origin, at (200, 100).
    EXPECT_NEAR(c->getSquareColors()[3].r, 1.0f, 1e-6);
    EXPECT_NEAR(c->getSquareColors()[3].b, 0.2f, 1e-6);
    EXPECT_NEAR(c->getSquareColors()[3].a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(c->getSquareVertices()[3].x, 200);
    EXPECT_EQ(c->getSquareVertices()[3].y, 100);

    c->changeWidth(50);
    EXPECT_TRUE(c->getContentSize().equals(CCSize(50, 100)));
    c->changeHeight(60);
    EXPECT_TRUE(c->getContentSize().equals(CCSize(50, 60)));
    c->changeWidthAndHeight(10, 20);
    // Corner 1 carries the width and corner 2 the height, so the two checks together cover both
    // sides.
    EXPECT_EQ(c->getSquareVertices()[1].x, 10);
    EXPECT_EQ(c->getSquareVertices()[2].y, 20);

    // Goes through the interface, as code that knows nothing of the layer type would; the corner
    // colours have to follow at once.
    CCRGBAProtocol* rgba = c;
    rgba->setColor(ccc3(0, 255, 0));
    rgba->setOpacity(255);
    EXPECT_NEAR(c->getSquareColors()[0].g, 1.0f, 1e-6);
    EXPECT_NEAR(c->getSquareColors()[0].a, 1.0f, 1e-6);
    CCBlendProtocol* blend = c;
    ccBlendFunc additive = {CC_GL_SRC_ALPHA, CC_GL_ONE};
    blend->setBlendFunc(additive);
    EXPECT_EQ(c->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE));
}



// Records, at the application's exit, whether the caches are still the ones set up before.
class CacheCheckApp : public TestApp {
public:
    // The shared getters make a new instance when there is none, so a non-null pointer would prove
    // nothing. The values set up before are read instead: a new instance wouldn't have them.
    void onExit() override {
        TestApp::onExit();
        rootAtExit = CCFileUtils::sharedFileUtils()->getBundleRoot();
        frameAtExit = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("probe") != nullptr;
    }
    std::string rootAtExit;
    bool frameAtExit = false;
};

class NotifyTarget : public CCObject {
public:
    void onPing(CCObject*) { ++pings; }
    int pings = 0;
};


TEST_F(DirectorTest, CachesArePurgedAfterTheApplicationExit) {
    CacheCheckApp app;
    ASSERT_EQ(app.runFrames(1), 1);
    // Remembered to show at the end that the changed root went away with the old instance.
    const std::string defaultRoot = CCFileUtils::sharedFileUtils()->getBundleRoot();
    CCFileUtils::sharedFileUtils()->setBundleRoot("/tmp");
    NotifyTarget* target = new NotifyTarget();
    CCNotificationCenter::sharedNotificationCenter()->addObserver(target, callfuncO_selector(NotifyTarget::onPing),
                                                                  "ping", nullptr);

    const unsigned char pixels[4] = {255, 255, 255, 255};
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1)));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 1, 1)), "probe");
    // The cached sprite frame keeps the texture alive from here on.
    texture->release();
    // Creates the instance, so that finding none after the purge means it was removed.
    CCConfiguration::sharedConfiguration();

    director()->end();
    app.runFrames(2);
    EXPECT_FALSE(CCConfiguration::hasSharedConfiguration());
    EXPECT_EQ(app.rootAtExit, "/tmp");  // still set up while the application exits
    EXPECT_TRUE(app.frameAtExit);
    // This call makes a fresh, empty cache; the null shows that the old frames were not carried
    // over.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("probe"), nullptr);
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getBundleRoot(), defaultRoot);
    CCNotificationCenter::sharedNotificationCenter()->postNotification("ping");
    EXPECT_EQ(target->pings, 0);  // the old observers went with the old centre
    target->release();
}

}  // namespace ccdirector_test

// The loading screen built from the sample bundle: its parts, the one-time
// completion, the default progress of the file and texture caches, the
// progress display, the tip and background rules (also with no tips at all),
// a new screen replacing the old one, the application's loading state, and
// layouts that lack parts or the tips document.

#include "ui/screens/entry/LoadingLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/QMCacheFileUtils.h"
#include "base/RandomSource.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace loadinglayer_test {

using Tessarine::LoadingLayer;

// The application object with a file cache whose queue the test fills.
class LoadingTestApp : public Tessarine::AppDelegate {
public:
    // Creates the cache on the first call and returns the same object afterwards, so a test can
    // set the pending count on the very cache the application holds.
    Tessarine::QMCacheFileUtils* makeFileCache() {
        if (!m_pFileCache) m_pFileCache = new Tessarine::QMCacheFileUtils();
        return m_pFileCache;
    }
};

// What a scripted progress function answers.
struct Progress {
    // By default the answer is 0 of 100 and unfinished, which keeps a screen up until the test
    // sets finished.
    int done = 0;
    int total = 100;
    bool finished = false;
};

// One completion as a handler received it. Comparing whole vectors of these checks the order of
// the handlers, how often they ran and the numbers they were given.
struct Call {
    std::string who;
    int done;
    int total;
    bool operator==(const Call& o) const { return who == o.who && done == o.done && total == o.total; }
};

// Lets gtest print a failed comparison as "a 7/9" instead of raw bytes. It has to stay in the
// namespace of Call to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.who << " " << c.done << "/" << c.total;
}

// The lambda shares ownership of p, so the answers outlive the test's own pointer, and a change to
// *p shows at the next poll. The numbers are written before finished is returned, so the finishing
// poll delivers them too.
LoadingLayer::ProgressDelegate Scripted(std::shared_ptr<Progress> p) {
    return LoadingLayer::ProgressDelegate([p](int& done, int& total) {
        done = p->done;
        total = p->total;
        return p->finished;
    });
}

// The handler keeps just the address of calls, so the vector must still exist when the screen
// fires. The name is copied into a string of its own.
LoadingLayer::ProgressDelegate Recorder(std::vector<Call>* calls, const char* who) {
    const std::string name(who);
    return LoadingLayer::ProgressDelegate([calls, name](int& done, int& total) {
        calls->push_back(Call{name, done, total});
        return true;
    });
}

// Gives each test a purged engine, a clock that the test steps, a running scene, an application
// object and known values in the static state of LoadingLayer. That state outlives a test, so it
// is saved first and put back afterwards.
class LoadingLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        // Saving comes before the assignments below and before setTips, which overwrites both the
        // tips and the loaded flag.
        saved.rand = LoadingLayer::m_bRand;
        saved.first = LoadingLayer::m_bFirst;
        saved.nRand = LoadingLayer::m_nRand;
        saved.bg = LoadingLayer::m_nbgRand;
        saved.tips = Tessarine::theAtt.loadingTexts;
        saved.loaded = Tessarine::theAtt.globalDatabaseLoaded.load();
        // With m_bRand true a screen draws its background and tip at random; false stands for a
        // battle entry, which repeats the last ones.
        LoadingLayer::m_bRand = true;
        // True means that the first loading of the run is already over. With false, the next
        // screen that has tips shows row 0 and sets the flag to true.
        LoadingLayer::m_bFirst = true;
        LoadingLayer::m_nRand = 0;
        LoadingLayer::m_nbgRand = 0;
        setTips({"t0", "t1", "t2", "t3"});
        startDirector();
    }
    void TearDown() override {
        // The screen has to leave while the application and the director still exist, because its
        // leaving gives back the frame interval lock.
        LoadingLayer::Clean_s_LoadingLayer();
        Tessarine::UIXMLMgr::purgeData();
        delete app;
        app = nullptr;
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCFileUtils::purgeFileUtils();
        engine_test_support::restoreClock();
        // The statics are restored after the cleaning above, since a leaving screen sets m_bRand
        // to true and would overwrite a value restored earlier.
        LoadingLayer::m_bRand = saved.rand;
        LoadingLayer::m_bFirst = saved.first;
        LoadingLayer::m_nRand = saved.nRand;
        LoadingLayer::m_nbgRand = saved.bg;
        Tessarine::theAtt.loadingTexts = saved.tips;
        Tessarine::theAtt.globalDatabaseLoaded.store(saved.loaded);
    }

    void startDirector() {
        director = cocos2d::CCDirector::sharedDirector();
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        view->setDesignResolutionSize(1280, 720, cocos2d::kResolutionExactFit);
        director->setOpenGLView(view);
        app = new LoadingTestApp();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // In cocos2d-x runWithScene just queues the scene. This frame makes it the running one,
        // which is where create() puts the screen.
        frame();
    }

    // Replaces the tip rows and also marks the tables as loaded. A test that wants them unloaded
    // must store false after this call, not before it.
    static void setTips(const std::vector<std::string>& texts) {
        Tessarine::theAtt.loadingTexts.clear();
        for (const std::string& t : texts) {
            Tessarine::LoadingText row;
            row.text = t.c_str();
            Tessarine::theAtt.loadingTexts.push_back(row);
        }
        Tessarine::theAtt.globalDatabaseLoaded.store(true);
    }

    void frame(float seconds = 1.0f / 30.0f) {
        // The clock moves before the loop runs, so this very frame already sees the elapsed time.
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // A screen that reports progress from p and is never done by itself.
    LoadingLayer* busyLoading(std::shared_ptr<Progress> p) {
        LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
        // The scripted answer goes in before a frame has polled the screen. Left with the default
        // function and idle caches, the screen would complete on its first frame.
        if (layer) layer->m_ProgressDelegate = Scripted(p);
        return layer;
    }

    // A missing label gives "<no label>", so it can't be mistaken for a label with an empty text,
    // which several tip cases expect.
    static std::string tipOf(LoadingLayer* layer) {
        Tessarine::CTTFLabel* tip = layer->getTipLabel();
        return tip && tip->getString() ? tip->getString() : "<no label>";
    }
    // Reads the node's own visible flag and not that of its parents. A missing node counts as not
    // shown, so a check for true also proves that the part exists.
    static bool shown(LoadingLayer* layer, int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(layer, tag);
        return node && node->isVisible();
    }

    struct Saved {
        bool rand, first;
        int nRand, bg;
        std::vector<Tessarine::LoadingText> tips;
        bool loaded;
    } saved;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    LoadingTestApp* app = nullptr;
};

TEST_F(LoadingLayerTest, BuildsFromTheSampleLayoutAndHoldsTheLoadingState) {
    app->customAnimationInterval();
    // Taken after the application has chosen its usual interval and before the screen changes it,
    // as the value that must be back once the screen has gone.
    const double normal = director->getAnimationInterval();
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    LoadingLayer* layer = LoadingLayer::create("kept", 0.5f, nullptr);
    ASSERT_NE(nullptr, layer);
    layer->m_ProgressDelegate = Scripted(p);

    EXPECT_EQ(scene, layer->getParent());
    EXPECT_EQ(layer, LoadingLayer::s_pLoading);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_STREQ("kept", layer->getText().c_str());
    EXPECT_EQ(scene->getContentSize().width, layer->getContentSize().width);
    // Every part the screen uses is in the sample layout.
    EXPECT_NE(nullptr, layer->getTipLabel());
    ASSERT_NE(nullptr, layer->getProgressBar());
    ASSERT_NE(nullptr, layer->getPointer());
    for (int tag : {LoadingLayer::kTagBackground, LoadingLayer::kTagBackgroundAlt, LoadingLayer::kTagSpinner})
        EXPECT_NE(nullptr, Tessarine::NodeUtil::getDeepChildByTag(layer, tag)) << tag;
    EXPECT_FLOAT_EQ(0.0f, layer->getProgressBar()->getPercentage());

    // Ten frames a second while it is up, and the frame-rate check keeps off.
    EXPECT_TRUE(app->isFrameIntervalLocked());
    EXPECT_DOUBLE_EQ(LoadingLayer::kLoadingFrameInterval, director->getAnimationInterval());
    app->customAnimationInterval();
    EXPECT_DOUBLE_EQ(LoadingLayer::kLoadingFrameInterval, director->getAnimationInterval());

    // The spinner turns once every 3 s.
    cocos2d::CCNode* spinner = Tessarine::NodeUtil::getDeepChildByTag(layer, LoadingLayer::kTagSpinner);
    ASSERT_NE(nullptr, spinner);
    // A cocos2d action spends its first tick on starting, so one frame passes before the start
    // angle is read.
    frame(0.1f);
    const float start = spinner->getRotation();
    for (int i = 0; i < 15; ++i) frame(0.1f);
    // Fifteen frames of 0.1 s are 1.5 s, half of a 3 s turn, so 180 degrees. Adding 360 before
    // fmod covers a rotation that wrapped: from 350 to 170 the difference is -180, which becomes
    // 180.
    EXPECT_NEAR(180.0f, std::fmod(spinner->getRotation() - start + 360.0f, 360.0f), 0.5f);

    p->finished = true;
    frame();
    EXPECT_EQ(nullptr, LoadingLayer::s_pLoading);
    EXPECT_FALSE(app->isFrameIntervalLocked());
    EXPECT_DOUBLE_EQ(normal, director->getAnimationInterval());
}

TEST_F(LoadingLayerTest, CompletionRemovesTheScreenAndFiresEveryHandlerOnce) {
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    p->done = 5;
    p->total = 10;
    LoadingLayer* layer = busyLoading(p);
    ASSERT_NE(nullptr, layer);
    std::vector<Call> calls;
    layer->m_LoadedEvent += Recorder(&calls, "a");
    layer->m_LoadedEvent += Recorder(&calls, "b");
    // Completion takes the screen off its scene, which would otherwise destroy it before the
    // checks below.
    layer->retain();  // to look at it afterwards

    frames(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(scene, layer->getParent());

    // The numbers change together with finished. The handlers must get 7/9 from the finishing poll
    // and not the 5/10 of the frames before.
    p->done = 7;
    p->total = 9;
    p->finished = true;
    frame();
    const std::vector<Call> once = {{"a", 7, 9}, {"b", 7, 9}};
    EXPECT_EQ(once, calls);
    EXPECT_EQ(nullptr, layer->getParent());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(nullptr, LoadingLayer::s_pLoading);
    EXPECT_TRUE(layer->m_LoadedEvent.empty());

    // Further frames with finished still true would fire the handlers again if the screen were
    // still being polled.
    frames(3);
    EXPECT_EQ(once, calls);
    EXPECT_EQ(1u, layer->retainCount()) << "only the test holds it now";
    layer->release();
}

TEST_F(LoadingLayerTest, NothingToLoadFiresOnTheFirstFrameWithTheTextureCount) {
    LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
    ASSERT_NE(nullptr, layer);
    std::vector<Call> calls;
    unsigned int texturesThen = 0;
    unsigned int* seen = &texturesThen;
    // The count is taken inside the handler, at the moment of completion, because it may differ
    // once the screen and its pictures are gone. The default progress reports this count as both
    // done and total.
    layer->m_LoadedEvent += LoadingLayer::ProgressDelegate([&calls, seen](int& done, int& total) {
        *seen = cocos2d::CCTextureCache::sharedTextureCache()->getTextureCount();
        calls.push_back(Call{"x", done, total});
        return true;
    });
    frame();
    ASSERT_EQ(1u, calls.size());
    EXPECT_GT(texturesThen, 0u) << "the layout's pictures are cached";
    EXPECT_EQ(static_cast<int>(texturesThen), calls[0].done);
    EXPECT_EQ(calls[0].done, calls[0].total);
}

TEST_F(LoadingLayerTest, BusyFileCacheKeepsTheBarAtZeroUntilItIsIdle) {
    Tessarine::QMCacheFileUtils* files = app->makeFileCache();
    // Sets the count directly, so two files seem to be pending without a real load that could
    // finish in the middle of the test.
    files->m_nPendingCount = 2;
    // Odd negative values make a write visible: while files are pending, CachedFileProgress
    // returns false and leaves both arguments alone.
    int done = -7;
    int total = -9;
    EXPECT_FALSE(Tessarine::CachedFileProgress(done, total));
    EXPECT_EQ(-7, done);
    EXPECT_EQ(-9, total);

    LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
    ASSERT_NE(nullptr, layer);
    std::vector<Call> calls;
    layer->m_LoadedEvent += Recorder(&calls, "a");
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_TRUE(calls.empty());
        EXPECT_FLOAT_EQ(0.0f, layer->getProgressBar()->getPercentage());
        EXPECT_FLOAT_EQ(0.0f, layer->getPointer()->getPosition().x);
    }
    // With no file pending the default progress moves on to the textures, and the next frame
    // completes the screen.
    files->m_nPendingCount = 0;
    frame();
    EXPECT_EQ(1u, calls.size());
}

TEST_F(LoadingLayerTest, BarAndPointerShowDoneOverTotal) {
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    LoadingLayer* layer = busyLoading(p);
    ASSERT_NE(nullptr, layer);
    const float width = layer->getProgressBar()->getContentSize().width;
    // Fixes the scale for the pointer checks: on a bar 600 wide, 50 of 200 is 25 percent and puts
    // the pointer at x = 150.
    ASSERT_FLOAT_EQ(600.0f, width);
    const float y = layer->getPointer()->getPosition().y;
    struct Case {
        int done;
        int total;
        float percent;
    } cases[] = {
        {0, 100, 0.0f},    {25, 100, 25.0f}, {50, 200, 25.0f}, {100, 100, 100.0f},
        {150, 100, 100.0f},  // more than the whole stays at the end of the bar
        {5, 0, 0.0f},        // no total: nothing to divide by
        {-5, 100, 0.0f},
    };
    for (const Case& c : cases) {
        p->done = c.done;
        p->total = c.total;
        frame();
        EXPECT_FLOAT_EQ(c.percent, layer->getProgressBar()->getPercentage()) << c.done << "/" << c.total;
        EXPECT_FLOAT_EQ(c.percent / 100.0f * width, layer->getPointer()->getPosition().x)
            << c.done << "/" << c.total;
        EXPECT_FLOAT_EQ(y, layer->getPointer()->getPosition().y);
    }
}

TEST_F(LoadingLayerTest, TipAndBackgroundRules) {
    const std::vector<std::string> four = {"t0", "t1", "t2", "t3"};
    struct Case {
        const char* what;
        std::vector<std::string> tips;
        bool tablesLoaded;
        bool rand;
        bool first;
        int nRand;
        int bg;
        // The background is drawn first and the tip second, each used as a remainder. With four
        // tips, {4, 6} gives background 4 % 2 = 0 and tip 6 % 4 = 2, so "t2"; {3, 8} gives
        // background 1 and tip 0, which is raised to 1. A first loading, or one without tips,
        // draws just the background, and a battle entry draws nothing.
        std::vector<int> draws;  // what the random source answers, in order
        const char* tip;
        bool firstAfter;
        int nRandAfter;
        int bgAfter;
    } cases[] = {
        {"first loading of the run", four, true, true, false, 0, 0, {1}, "t0", true, 0, 1},
        {"later loading: a random tip", four, true, true, true, 0, 1, {4, 6}, "t2", true, 2, 0},
        {"a random 0 becomes 1", four, true, true, true, 3, 0, {3, 8}, "t1", true, 1, 1},
        {"battle entry repeats tip and background", four, true, false, true, 3, 1, {}, "t3", true, 3, 1},
        {"repeated tip beyond a shorter list", {"t0", "t1"}, true, false, true, 3, 0, {}, "t1", true, 3, 0},
        {"first loading during a battle entry", four, true, false, false, 2, 0, {}, "t0", true, 2, 0},
        {"one tip only", {"only"}, true, true, true, 0, 0, {0, 5}, "only", true, 1, 0},
        {"no tips at the first loading", {}, true, true, false, 0, 0, {1}, "", false, 0, 1},
        {"no tips later", {}, true, true, true, 2, 1, {0}, "", true, 2, 0},
        {"tables still loading", four, false, true, false, 0, 0, {1}, "", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTips(c.tips);
        // Comes after setTips, which has just set the flag to true.
        Tessarine::theAtt.globalDatabaseLoaded.store(c.tablesLoaded);
        LoadingLayer::m_bRand = c.rand;
        LoadingLayer::m_bFirst = c.first;
        LoadingLayer::m_nRand = c.nRand;
        LoadingLayer::m_nbgRand = c.bg;
        // Lives for one case, so numbers left over from one row can't reach the next.
        KDX::ScopedRandomScript script(c.draws);
        LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
        ASSERT_NE(nullptr, layer);
        // Checks the number of draws as well as their effect. An extra or a missing draw would
        // shift the meaning of the numbers that follow it.
        EXPECT_EQ(c.draws.size(), script.Used());
        EXPECT_EQ(std::string(c.tip), tipOf(layer));
        EXPECT_EQ(c.firstAfter, LoadingLayer::m_bFirst);
        EXPECT_EQ(c.nRandAfter, LoadingLayer::m_nRand);
        EXPECT_EQ(c.bgAfter, LoadingLayer::m_nbgRand);
        // Together with the next check this shows that exactly one of the two backgrounds is
        // visible, and that the remembered value decides which: nonzero shows kTagBackground and 0
        // shows kTagBackgroundAlt.
        EXPECT_EQ(c.bgAfter != 0, shown(layer, LoadingLayer::kTagBackground));
        EXPECT_EQ(c.bgAfter == 0, shown(layer, LoadingLayer::kTagBackgroundAlt));
        // Ends the case, so the next row doesn't begin with an old screen in place. The battle
        // rows enter with m_bRand false, which gives the check below its meaning.
        LoadingLayer::Clean_s_LoadingLayer();
        EXPECT_TRUE(LoadingLayer::m_bRand) << "leaving sets it back";
    }
}

TEST_F(LoadingLayerTest, BattleEntryShowsAFullBarThatDoesNotMove) {
    LoadingLayer::m_bRand = false;
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    // The script reports 10 of 100, so a bar that followed it would drop to 10 percent at the
    // first poll.
    p->done = 10;
    LoadingLayer* layer = busyLoading(p);
    ASSERT_NE(nullptr, layer);
    const float width = layer->getProgressBar()->getContentSize().width;
    for (int i = 0; i < 3; ++i) {
        // Checked before the frame, so the first pass sees the bar as create() left it and the
        // later passes see it after polls.
        EXPECT_FLOAT_EQ(100.0f, layer->getProgressBar()->getPercentage());
        EXPECT_FLOAT_EQ(width, layer->getPointer()->getPosition().x);
        frame();
    }
    // Another screen leaving meanwhile does not make this one move.
    LoadingLayer::m_bRand = true;
    frame();
    EXPECT_FLOAT_EQ(100.0f, layer->getProgressBar()->getPercentage());
}

// A new screen becomes the remembered one. One it replaces whose completion
// has yet to run stays on its scene and runs it once its own loading is
// done: dropped, the switch it carries (the town's map after a battle, when
// a kept screen of the town puts up its own loading as the town comes back)
// was never made. One with nothing to run goes at once.
TEST_F(LoadingLayerTest, ANewScreenLeavesTheOldOneToRunItsCompletion) {
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    LoadingLayer* first = busyLoading(p);
    ASSERT_NE(nullptr, first);
    std::vector<Call> calls;
    first->m_LoadedEvent += Recorder(&calls, "old");

    LoadingLayer* second = busyLoading(p);
    ASSERT_NE(nullptr, second);
    second->m_LoadedEvent += Recorder(&calls, "new");
    EXPECT_EQ(scene, first->getParent());
    EXPECT_EQ(scene, second->getParent());
    EXPECT_EQ(second, LoadingLayer::s_pLoading);
    EXPECT_TRUE(app->isFrameIntervalLocked());
    EXPECT_DOUBLE_EQ(LoadingLayer::kLoadingFrameInterval, director->getAnimationInterval());

    // Both screens share p, so they become ready together, and the expected list then fixes the
    // order: the older screen completes first.
    p->finished = true;
    frames(2);
    const std::vector<Call> both = {{"old", 0, 100}, {"new", 0, 100}};
    EXPECT_EQ(both, calls);
    EXPECT_EQ(nullptr, LoadingLayer::s_pLoading);
    EXPECT_FALSE(app->isFrameIntervalLocked());
    cocos2d::CCArray* children = scene->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i)
        EXPECT_EQ(nullptr, dynamic_cast<LoadingLayer*>(children->objectAtIndex(i))) << "a screen stays";
}

TEST_F(LoadingLayerTest, ANewScreenReplacesAnOldOneWithNothingToRun) {
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    LoadingLayer* first = busyLoading(p);
    ASSERT_NE(nullptr, first);
    // Replacement takes this screen off the scene at once, and the test still asks for its parent
    // afterwards.
    first->retain();
    std::vector<Call> calls;
    // The old screen has no handler, so it is dropped inside this create() call, before the new
    // one gets its own.
    LoadingLayer* second = busyLoading(p);
    ASSERT_NE(nullptr, second);
    second->m_LoadedEvent += Recorder(&calls, "new");
    EXPECT_EQ(nullptr, first->getParent());
    EXPECT_EQ(second, LoadingLayer::s_pLoading);
    // The old one leaving does not end the new one's loading state.
    EXPECT_TRUE(app->isFrameIntervalLocked());

    p->finished = true;
    frames(2);
    const std::vector<Call> onlyNew = {{"new", 0, 100}};
    EXPECT_EQ(onlyNew, calls);
    EXPECT_FALSE(app->isFrameIntervalLocked());
    first->release();
}

TEST_F(LoadingLayerTest, AHandlerMayOpenTheNextLoadingScreen) {
    std::shared_ptr<Progress> p = std::make_shared<Progress>();
    p->finished = true;
    LoadingLayer* first = busyLoading(p);
    ASSERT_NE(nullptr, first);
    LoadingLayer* next = nullptr;
    // The handler writes through this pointer, so the test can see the screen that was created in
    // the middle of the first one's completion.
    LoadingLayer** made = &next;
    first->m_LoadedEvent += LoadingLayer::ProgressDelegate([made](int&, int&) {
        *made = LoadingLayer::create(nullptr, 0, nullptr);
        return true;
    });
    // Just one frame: the next screen has the default progress and would complete on a later one.
    // The first screen, still finishing here, must not clear the remembered pointer or the
    // interval lock that now belong to the next.
    frame();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(next, LoadingLayer::s_pLoading);
    EXPECT_EQ(scene, next->getParent());
    EXPECT_TRUE(next->isVisible());
    EXPECT_TRUE(app->isFrameIntervalLocked());
}

TEST_F(LoadingLayerTest, WithoutAScenePlaceNothingIsBuilt) {
    LoadingLayer::Clean_s_LoadingLayer();
    engine_test_support::purgeEngine();
    // Purging the engine does away with the director the fixture had stored, so the member is
    // fetched anew. The new director has no running scene, and create() must then return null.
    director = cocos2d::CCDirector::sharedDirector();
    EXPECT_EQ(nullptr, director->getRunningScene());
    EXPECT_EQ(nullptr, LoadingLayer::create(nullptr, 0, nullptr));
    EXPECT_EQ(nullptr, LoadingLayer::s_pLoading);
}

// Layouts the sample cannot show: one without any part, and a bundle without
// the tips document.
class LoadingLayerBundleTest : public LoadingLayerTest {
protected:
    void SetUp() override {
        LoadingLayerTest::SetUp();
        // Drops the layouts that may have been read from the sample, so the documents of the
        // temporary bundle are read instead.
        Tessarine::UIXMLMgr::purgeData();
        // Made after the base SetUp, which points the file utilities at the sample bundle.
        bundle.reset(new image_test_support::TempBundle());
        const std::string real = TESSARINE_BUNDLE_DIR;
        for (const char* file : {"ui/config/ui_config_common.xml", "ui/config/ui_data.xml",
                                 "ui/config/scene_path_config.xml"})
            bundle->link(file, real + "/" + file);
        // Replaces the loading layout with a bare layer. The tips document is left out on purpose:
        // the test that needs one writes it.
        bundle->write("ui/config/ui_config_loading.xml", Text("<layer csize=\"0,0,1,1\"/>"));
    }
    void TearDown() override {
        // The screen and the cached layouts go before the bundle they were read from. The base
        // TearDown then repeats both steps with nothing left to remove.
        LoadingLayer::Clean_s_LoadingLayer();
        Tessarine::UIXMLMgr::purgeData();
        bundle.reset();
        LoadingLayerTest::TearDown();
    }
    static image_test_support::Bytes Text(const std::string& text) {
        return image_test_support::Bytes(text.begin(), text.end());
    }
    std::unique_ptr<image_test_support::TempBundle> bundle;
};

TEST_F(LoadingLayerBundleTest, ALayoutWithoutPartsStillLoadsAndCompletes) {
    bundle->write("db/tips.xml", Text("<tips/>"));
    // A battle entry draws no background either, so neither of the two scripted numbers below may
    // be used.
    LoadingLayer::m_bRand = false;
    KDX::ScopedRandomScript script({1, 1});
    LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(nullptr, layer->getTipLabel());
    EXPECT_EQ(nullptr, layer->getProgressBar());
    EXPECT_EQ(nullptr, layer->getPointer());
    EXPECT_EQ(0u, script.Used()) << "no tip label: no tip drawn";
    std::vector<Call> calls;
    layer->m_LoadedEvent += Recorder(&calls, "a");
    // The poll has no bar or pointer to update here and must still reach the completion.
    frame();
    EXPECT_EQ(1u, calls.size());
}

TEST_F(LoadingLayerBundleTest, NoTipsDocumentNoScreen) {
    // An equal count afterwards shows that a failed create() leaves no half-built screen on the
    // scene.
    const unsigned int children = scene->getChildrenCount();
    EXPECT_EQ(nullptr, LoadingLayer::create(nullptr, 0, nullptr));
    EXPECT_EQ(children, scene->getChildrenCount());
    EXPECT_EQ(nullptr, LoadingLayer::s_pLoading);
    EXPECT_FALSE(app->isFrameIntervalLocked());
}

// Drawn offscreen with the sample's own tip list: the first tip, the blue
// background, a half-filled gold bar.
TEST(LoadingLayerRender, SampleScreenShowsTipBackgroundAndBar) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
    cocos2d::CCImage::purgeFontCached();
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    // This test doesn't use the fixture, so it saves and restores by itself what it changes in the
    // table store and the first-loading flag.
    const std::vector<Tessarine::LoadingText> savedTips = Tessarine::theAtt.loadingTexts;
    const bool savedLoaded = Tessarine::theAtt.globalDatabaseLoaded.load();
    const bool savedFirst = LoadingLayer::m_bFirst;
    // The sample's tip table, read as the table store reads it.
    Tessarine::AttributeCsvTables sample;
    sample.LoadCsvTablesAfterVip();
    ASSERT_FALSE(sample.loadingTexts.empty());
    Tessarine::theAtt.loadingTexts = sample.loadingTexts;
    Tessarine::theAtt.globalDatabaseLoaded.store(true);
    // Makes the screen show row 0 of the sample's tips, which the text check below relies on, and
    // leaves the single scripted number for the background. That number is drawn just while
    // m_bRand is true, which this test doesn't set.
    LoadingLayer::m_bFirst = false;

    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    renderer.runFrames(1);
    {
        KDX::ScopedRandomScript script({1});
        LoadingLayer* layer = LoadingLayer::create(nullptr, 0, nullptr);
        ASSERT_NE(nullptr, layer);
        std::shared_ptr<Progress> p = std::make_shared<Progress>();
        // 50 of the default total of 100 gives the half-filled bar.
        p->done = 50;
        layer->m_ProgressDelegate = Scripted(p);
        EXPECT_STREQ(sample.loadingTexts[0].text.c_str(), layer->getTipLabel()->getString());
    }
    // The bar takes its percentage during a frame, so frames must run before the pixels are read.
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("LoadingLayerRender", "half_loaded");

    const cocos2d::ccColor4B back = renderer.pixelAtPoint(100, 600);
    EXPECT_GT(back.b, back.g) << "the blue background (202)";
    // Gold shows as much red with little blue. On the half-filled bar, x = 440 lies in the filled
    // part and x = 840 in the empty one, where red must stay low.
    const cocos2d::ccColor4B filled = renderer.pixelAtPoint(440, 68);
    EXPECT_GT(filled.r, 180);
    EXPECT_LT(filled.b, 120);
    const cocos2d::ccColor4B empty = renderer.pixelAtPoint(840, 68);
    EXPECT_LT(empty.r, 110);
    // The tip is drawn in its light colour above the bar.
    int bright = 0;
    // Samples an area of 400 by 40 points, 16000 in all. More than 50 bright ones are enough to
    // prove that text is there without depending on the exact shapes of the glyphs.
    for (float x = 440; x < 840; x += 1.0f)
        for (float y = 100; y < 140; y += 1.0f) {
            const cocos2d::ccColor4B px = renderer.pixelAtPoint(x, y);
            if (px.r > 200 && px.g > 200) ++bright;
        }
    EXPECT_GT(bright, 50);

    LoadingLayer::Clean_s_LoadingLayer();
    Tessarine::UIXMLMgr::purgeData();
    renderer.stop();
    cocos2d::CCTextureCache::purgeSharedTextureCache();
    cocos2d::CCFileUtils::purgeFileUtils();
    cocos2d::CCImage::purgeFontCached();
    Tessarine::theAtt.loadingTexts = savedTips;
    Tessarine::theAtt.globalDatabaseLoaded.store(savedLoaded);
    LoadingLayer::m_bFirst = savedFirst;
}

}  // namespace loadinglayer_test

// The application object's launch on the none view, step by step through what
// each step leaves behind, the game preparation that ends it, the launch
// notice, the frame-rate check's battery reading, the background notices and
// the exit sequence, with the hooks that the shell sets in place of the
// libraries above the application core.

#include <gtest/gtest.h>
#include <semaphore.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "app/QMCacheFileUtils.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/PackTestSupport.h"
#include "map/UnitMove.h"
#include "net/TcpClient.h"

namespace appstartup_test {

using Tessarine::AppDelegate;

// ---- what the hooks saw ----

struct Record {
    // Hooks append a short name here as they run, so comparing the whole vector checks order,
    // count and absence together. Tests clear it before the phase they examine.
    std::vector<std::string> events;
    AppDelegate* app = nullptr;
    std::string packedDuringRegistrations;
    bool fileCacheDuringRegistrations = false;
    bool configEmptyDuringRegistrations = false;
    // Non-zero, so the launch finds a network and posts its notice unless a test sets 0.
    unsigned int netState = 0x10000;
    // One number carries two values: the level in the low byte and the charging state above it. 81
    // is level 81 with state 0; 2 * 256 + 81 = 593 is level 81 with state 2.
    unsigned int battery = 81;
    std::vector<std::string> notice;  // url, json, platform
    // Not retained here. The tests use it only to compare addresses with the director's running
    // scene.
    cocos2d::CCScene* updateScene = nullptr;
    // Makes the update scene hook return null, which has to fail the start.
    bool updateSceneFails = false;
    // Sampled by the exit hooks.
    bool cacheGoneAtHeroDestroy = false;
    // The exit flags all start false, so a hook that is never called fails the test just as one
    // called at the wrong moment does.
    bool touchGoneAtHeroDestroy = false;
    bool profileSavedAtHeroDestroy = false;
    bool sceneForgottenAtHeroDestroy = false;
    bool anchorsThereAtHeroDestroy = false;
    Tessarine::QMHeroUnit* destroyedHero = nullptr;
    bool anchorsGoneAtRegistryExit = false;
    bool heroGoneAtRegistryExit = false;
    bool packsOpenAtRegistryExit = false;
    bool translationsThereAtRegistryExit = false;
    bool cacheThereAtExitAuth = false;
};

// The hooks are plain function pointers with no user argument, so they reach the current test's
// record through this global. They use it unchecked: it must be set before a hook can run and
// outlive the last call.
Record* g_record = nullptr;
// Guards g_log, because the application's worker thread may log while the test thread reads.
std::mutex g_logMutex;
std::vector<std::string> g_log;
// Counts table loader starts that no check has taken yet. It is posted from the loader's own
// thread, so a test must wait for it and can't expect the count right after a frame.
sem_t g_tablesStarted;

void CaptureLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.push_back(line);
}

// Index of the first log line equal to line, or -1.
int LogIndex(const std::string& line) {
    // Held for the whole scan, since a push_back from another thread could move the strings while
    // they are being compared.
    std::lock_guard<std::mutex> lock(g_logMutex);
    for (size_t i = 0; i < g_log.size(); ++i)
        if (g_log[i] == line) return static_cast<int>(i);
    return -1;
}

// Counts whole-line matches only; a longer line that merely contains the text is not counted.
int LogCount(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    int n = 0;
    for (const std::string& l : g_log)
        if (l == line) ++n;
    return n;
}

std::string ReadPacked(const char* path) {
    cocos2d::CCByteArray* bytes = cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path, "rb", false);
    if (!bytes) return "<none>";
    // The length is passed explicitly because raw file bytes need not end in a zero.
    std::string s(reinterpret_cast<const char*>(bytes->getData()), bytes->getLength());
    // The caller owns the array it gets, and the text has to be copied out before this release.
    bytes->release();
    return s;
}

// Runs in the middle of the launch and samples the state at that moment; after the launch, the
// configuration is filled and its earlier emptiness could no longer be seen.
void OnRegistrations() {
    g_record->events.push_back("registrations");
    g_record->fileCacheDuringRegistrations = g_record->app->getFileCache() != nullptr;
    g_record->configEmptyDuringRegistrations = g_record->app->getConfig().m_Nodes.empty();
    g_record->packedDuringRegistrations = ReadPacked("marker/packed.txt");
}

unsigned int OnNetState() {
    return g_record->netState;
}

unsigned int OnBattery() {
    return g_record->battery;
}

// A fixed text, so a test can compare the notice's second argument exactly.
std::string OnDeviceDescript() {
    return "{Type:\"Linux\"}";
}

// Copies the three arguments into strings, so the record doesn't depend on the caller's buffers
// after the call.
void OnNotifyRunMe(const char* url, const char* json, const char* platform) {
    g_record->events.push_back("notice");
    g_record->notice = {url, json, platform};
}

cocos2d::CCScene* OnCreateUpdateScene() {
    // Recorded before the failure switch is looked at, so a failed attempt shows up in the events
    // too.
    g_record->events.push_back("update scene");
    if (g_record->updateSceneFails) return nullptr;
    g_record->updateScene = cocos2d::CCScene::create();
    return g_record->updateScene;
}

void OnReloadCommonLayouts() {
    g_record->events.push_back("common layouts");
}

void OnGamePaused() {
    g_record->events.push_back("paused");
}

void OnGameExitAuth(bool flag) {
    // The flag becomes part of the event name, so one comparison of the events covers both the
    // order and the argument.
    g_record->events.push_back(flag ? "exit auth true" : "exit auth false");
    g_record->cacheThereAtExitAuth = cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils() != nullptr;
}

// A snapshot taken halfway through the exit: the file cache, touch dispatcher and scene pointers
// should be gone already, the anchors not yet. The hero pointer is only stored for comparison and
// never followed.
void OnDestroyLeadHero(Tessarine::QMHeroUnit* hero) {
    Record& r = *g_record;
    r.events.push_back("destroy hero");
    r.destroyedHero = hero;
    r.cacheGoneAtHeroDestroy = cocos2d::CCFileUtils::sharedFileUtils()->getCacheFileUtils() == nullptr;
    r.touchGoneAtHeroDestroy = cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher() == nullptr;
    // Looks at the file on disk and not at the application's profile object, because the point is
    // that the save has happened by now. A missing file reads as empty text and leaves the flag
    // false.
    std::ifstream profile(cocos2d::CCFileUtils::sharedFileUtils()->getWritablePath() + "/rn_profile.xml");
    // The extra parentheses around the first iterator are needed; without them the line would
    // declare a function instead of a string.
    const std::string saved((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
    r.profileSavedAtHeroDestroy = saved.find("Exit Server") != std::string::npos;
    r.sceneForgottenAtHeroDestroy = r.app->getMainScene() == nullptr && r.app->getMainGameLayer() == nullptr;
    r.anchorsThereAtHeroDestroy = r.app->getAnchorNode(0) != nullptr;
}

// The second exit snapshot: by now the anchors and the hero must be gone, while the packs and the
// translations must still answer, since they are taken down after this step.
void OnExitRegistrations() {
    Record& r = *g_record;
    r.events.push_back("exit registrations");
    r.anchorsGoneAtRegistryExit = r.app->getAnchorNode(0) == nullptr && r.app->getAnchorNode(9) == nullptr;
    r.heroGoneAtRegistryExit = !r.app->getLeadHero();
    r.packsOpenAtRegistryExit = ReadPacked("marker/packed.txt") == "packed";
    r.translationsThereAtRegistryExit = std::string(__language_translate_utf8("你好")) == "Hello";
}

// The table loader's stand-in: counts and detaches itself, as the real one does.
void* OnTablesThread(void*) {
    // Nobody joins this thread, so it has to release its own resources when it ends.
    pthread_detach(pthread_self());
    // The last use of shared state in the thread; once a waiter has seen this post, the thread
    // touches nothing of the test any more.
    sem_post(&g_tablesStarted);
    return nullptr;
}

// Waits (bounded, so a missing start fails instead of hanging) for n starts.
bool TablesStarted(int n) {
    for (int i = 0; i < n; ++i) {
        // sem_timedwait takes an absolute time on the real-time clock. The deadline is computed
        // outside the retry loop, so a wait interrupted by a signal continues towards the same
        // end. Each start gets its own 10 seconds, so n starts can take up to n * 10.
        struct timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += 10;
        int rc;
        while ((rc = sem_timedwait(&g_tablesStarted, &until)) != 0 && errno == EINTR) {
        }
        // Anything but an interruption, normally the timeout, ends the wait as a failure.
        if (rc != 0) return false;
    }
    return true;
}

// Takes the pending starts without waiting and uses them up, so a second call reports only newer
// ones. Zero means no start has been posted yet; a thread that is still coming up isn't seen.
int TablesStartedSoFar() {
    int n = 0;
    while (sem_trywait(&g_tablesStarted) == 0) ++n;
    return n;
}

// Creates the parent folders first, because an output stream doesn't create them, and replaces a
// file that is already there.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// mkdtemp overwrites the six X characters in place, so it needs a writable, zero-terminated copy
// of the pattern. Failure gives an empty string, which SetUp() asserts against before the folders
// are used.
std::string MakeTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/appstartup_") + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// The values come back in the launch checks: "tst" selects the language/tst folder in the pack,
// the three speeds land in sn_Speed[1] to [3], and the Url is the first argument of the notice.
const char* const kBaseConfig =
    "<client language=\"tst\">"
    "<svrlist_net address=\"127.0.0.1\" port=\"7101\"/>"
    "<UnitMove Speed_LiSha=\"450\" Speed_WuHun=\"460\" Speed_MingYan=\"470\"/>"
    "<NotifyRunMe Url=\"http://notice.example/run\"/>"
    "</client>";

// A fresh bundle and data folder, the stepped clock, every hook set to a
// recorder, and one application object per test.
class AppStartupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an engine without state from an earlier test. It has to come before
        // useFolders(), which sets the folders on the shared file utilities.
        engine_test_support::purgeEngine();
        // Time moves only when frame() advances it, so timers fire after a known number of frames
        // and not by the speed of the machine.
        cocos2d::CCClock::useSteppedTime();
        ASSERT_EQ(0, sem_init(&g_tablesStarted, 0, 0));
        bundle = MakeTempDir("bundle");
        data = MakeTempDir("data");
        ASSERT_FALSE(bundle.empty());
        ASSERT_FALSE(data.empty());
        useFolders();
        {
            // Emptied before the handler is installed, so every index and count found in the log
            // belongs to this test.
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        cocos2d::CCSetLogHandler(CaptureLog);
        record.reset(new Record());
        g_record = record.get();
        // The earlier worker is kept and put back in TearDown(), whereas the other hooks simply
        // return to null.
        savedWorker = AppDelegate::s_pfnGlobalAttWorker;
        for (int i = 0; i < 4; ++i) savedSpeed[i] = Tessarine::UnitMove::sn_Speed[i];
        AppDelegate::s_pfnGlobalAttWorker = &OnTablesThread;
        // s_pfnCreateUpdateScene is deliberately absent from this list: without it the launch goes
        // on to the login scene and the table loader. Tests of the update scene set it themselves.
        AppDelegate::s_pfnStartupRegistrations = &OnRegistrations;
        AppDelegate::s_pfnGetNetState = &OnNetState;
        AppDelegate::s_pfnGetBatteryState = &OnBattery;
        AppDelegate::s_pfnGetDeviceDescript = &OnDeviceDescript;
        AppDelegate::s_pfnNotifyRunMe = &OnNotifyRunMe;
        AppDelegate::s_pfnReloadCommonLayoutData = &OnReloadCommonLayouts;
        AppDelegate::s_pfnGamePaused = &OnGamePaused;
        AppDelegate::s_pfnGameExitAuth = &OnGameExitAuth;
        AppDelegate::s_pfnDestroyLeadHero = &OnDestroyLeadHero;
        AppDelegate::s_pfnExitRegistrations = &OnExitRegistrations;
        // Comes after the hooks, so the object never exists without them.
        newApp();
    }

    void TearDown() override {
        // The application and the engine go while the hooks and the record are still in place, so
        // a hook called during their destruction finds valid data. The hooks are cleared next and
        // g_record only after them.
        app.reset();
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCSetLogHandler(nullptr);
        __language_destroy();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        cocos2d::CCClock::useRealTime();
        AppDelegate::s_pfnGlobalAttWorker = savedWorker;
        // The start-up writes the configured walking speeds into the shared table.
        for (int i = 0; i < 4; ++i) Tessarine::UnitMove::sn_Speed[i] = savedSpeed[i];
        AppDelegate::s_pfnStartupRegistrations = nullptr;
        AppDelegate::s_pfnCreateUpdateScene = nullptr;
        AppDelegate::s_pfnGetNetState = nullptr;
        AppDelegate::s_pfnGetBatteryState = nullptr;
        AppDelegate::s_pfnGetDeviceDescript = nullptr;
        AppDelegate::s_pfnNotifyRunMe = nullptr;
        AppDelegate::s_pfnReloadCommonLayoutData = nullptr;
        AppDelegate::s_pfnGamePaused = nullptr;
        AppDelegate::s_pfnGameExitAuth = nullptr;
        AppDelegate::s_pfnDestroyLeadHero = nullptr;
        AppDelegate::s_pfnExitRegistrations = nullptr;
        // Threads still starting post to it; they hold no pointer to it after.
        TablesStartedSoFar();
        g_record = nullptr;
        // The overload with an error code doesn't throw, so a folder that can't be deleted doesn't
        // turn into a test failure.
        std::error_code ec;
        std::filesystem::remove_all(bundle, ec);
        std::filesystem::remove_all(data, ec);
    }

    // The old object is destroyed in a separate step first. With a single reset(new ...) the new
    // one would be constructed while the old one still existed.
    void newApp() {
        app.reset();
        app.reset(new AppDelegate());
        record->app = app.get();
    }
    // The exit tests call this again after purging the engine, because TearDown() and their own
    // last checks go on using the shared file utilities.
    void useFolders() {
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
    }
    void writeBundle(const std::string& rel, const std::string& bytes) { WriteFile(bundle + "/" + rel, bytes); }
    void writeData(const std::string& rel, const std::string& bytes) { WriteFile(data + "/" + rel, bytes); }

    // The base configuration in the bundle, and a resource pack in the
    // writable folder with a marker file and the translation table: the
    // translations load only when the packs open before the configuration
    // starts their worker.
    void writeBundleAndPack() {
        writeBundle("config/rn_client.xml", kBaseConfig);
        // The folder is different in each run, so the pack and the list that names its full path
        // have to be written per test.
        const std::string pack = data + "/download/1/totalinnerdata.zip";
        ASSERT_NO_FATAL_FAILURE(pack_test_support::MakePack(
            pack, {{"marker/packed.txt", "packed"},
                   {"language/tst/list.xml", "<list><file>t.txt</file></list>"},
                   {"language/tst/t.txt", ":你好\n>Hello\n"}}));
        writeData(cocos2d::CCFileUtils::kPak2FileListName, pack_test_support::PackList("1", "1", {{1, pack}}));
    }
    // A fatal assertion only leaves the function it stands in, so callers must wrap this in
    // ASSERT_NO_FATAL_FAILURE or they would carry on after a failed launch.
    void launch(float w, float h) {
        // The view size is fixed before the launch, which reads it and logs it, for example as
        // "FrameSize:1136.000000,640.000000".
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, w, h);
        const bool launched = app->applicationDidFinishLaunching();
        // Locked only after the launch has returned. CaptureLog() takes the same non-recursive
        // mutex, so holding it during the launch would block on the first log line.
        std::lock_guard<std::mutex> lock(g_logMutex);
        std::string log;
        for (const std::string& line : g_log) log += line + "\n";
        ASSERT_TRUE(launched) << log;
    }
    // One frame of the director on the stepped clock.
    void frame(double seconds = 1.0 / 30.0) {
        // The clock has to move before the loop runs, so that this frame sees the time as elapsed.
        cocos2d::CCClock::advance(seconds);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
    }

    std::string bundle;
    std::string data;
    std::unique_ptr<Record> record;
    std::unique_ptr<AppDelegate> app;
    void* (*savedWorker)(void*) = nullptr;
    int32_t savedSpeed[4] = {0, 0, 0, 0};
};

// ---------------------------------------------------------------------------
// The launch

typedef AppStartupFixture AppStartupOrder;

TEST_F(AppStartupOrder, EveryStepLeavesItsMarkInOrder) {
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    writeData("rn_profile.xml",
              "<profile><set_up low_energy=\"1\" music=\"0\"/>"
              "<lastloginserver name=\"Local\" host=\"10.0.0.5\" port=\"7002\"/></profile>");
    // Given in upper case on purpose: the notice is expected to carry "kz".
    app->SetAuth("KZ");
    // Without this the tables would still load, but no login scene would come up.
    app->setShellReady(true);
    app->getSvrlistClient().SetCaptureMode(true);
    ASSERT_NO_FATAL_FAILURE(launch(1136, 640));

    // Step 1 and 2 come before the registrations, the configuration after them.
    EXPECT_EQ(1, std::count(record->events.begin(), record->events.end(), "registrations"));
    EXPECT_TRUE(record->fileCacheDuringRegistrations);
    EXPECT_EQ("packed", record->packedDuringRegistrations);
    EXPECT_TRUE(record->configEmptyDuringRegistrations);

    // The configuration, and the translation worker on its language (its
    // table is in the pack).
    EXPECT_STREQ("tst", app->getConfig().FindAttribValue("language").c_str());
    // The table is read on the worker thread; without the join the lookup below could run before
    // "你好" has its translation.
    app->joinWorkerThread();
    EXPECT_STREQ("Hello", __language_translate_utf8("你好"));

    // Profile: low energy sets the frame interval, music off, the last server.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    EXPECT_TRUE(app->isLowEnergyModel());
    // 0.05 s is 20 frames a second. It applies because the recorder reports battery level 81, not
    // charging.
    EXPECT_NEAR(0.05, director->getAnimationInterval(), 1e-9);
    EXPECT_FALSE(app->isMusicEnabled());
    EXPECT_STREQ("Local", app->getServerName().c_str());
    EXPECT_STREQ("10.0.0.5", app->getServerHost().c_str());
    EXPECT_EQ(7002, app->getServerPort());

    // Touch dispatcher, design resolution, anchors.
    EXPECT_NE(nullptr, dynamic_cast<cocos2d::PallwickTouchDispatcher*>(director->getNativeTouchDispatcher()));
    EXPECT_EQ(cocos2d::kResolutionNoBorder, app->getResolutionPolicy());
    EXPECT_EQ(1280, cocos2d::CCEGLView::sharedOpenGLView()->getDesignResolutionSize().width);
    // The visible area is wider than 16:10: the box is as high as it, at the right.
    const cocos2d::CCSize visible = cocos2d::CCEGLView::sharedOpenGLView()->getVisibleSize();
    const cocos2d::CCPoint origin = cocos2d::CCEGLView::sharedOpenGLView()->getVisibleOrigin();
    ASSERT_NE(nullptr, app->getAnchorNode(9));
    // The box is 16:10, so its width follows from the visible height, rounded down: a height of
    // 720 would give 1152. It ends at the right edge, so its x is the right edge less its width.
    EXPECT_FLOAT_EQ(std::floor(visible.height * 1.6f), app->getAnchorNode(9)->getContentSize().width);
    EXPECT_FLOAT_EQ(origin.x + visible.width - app->getAnchorNode(9)->getContentSize().width,
                    app->getAnchorNode(9)->getPosition().x);

    // The log keeps the order: configuration, view, then the game's launch notice.
    const int config = LogIndex("init Config finished");
    const int view = LogIndex("FrameSize:1136.000000,640.000000");
    const int notice = LogIndex("NotifyRunMe");
    // Only the first index needs its own check for -1: the two comparisons after it make the
    // others larger than it, and so found as well.
    ASSERT_GE(config, 0);
    EXPECT_LT(config, view);
    EXPECT_LT(view, notice);

    // The game: move speeds, receive delegates, the launch notice.
    EXPECT_EQ(450, Tessarine::UnitMove::sn_Speed[1]);
    EXPECT_EQ(460, Tessarine::UnitMove::sn_Speed[2]);
    EXPECT_EQ(470, Tessarine::UnitMove::sn_Speed[3]);
    // The expected delegates are built on the NetDispatch base pointer, so that they match in both
    // object and method.
    Tessarine::NetDispatch* dispatch = app.get();
    EXPECT_TRUE(app->getGameClient().m_ReceiveDelegate ==
                Iocp::Android::TcpClient::EventDelegate(dispatch, &Tessarine::NetDispatch::onReceiveClientData));
    EXPECT_TRUE(app->getSvrlistClient().m_ReceiveDelegate ==
                Iocp::Android::TcpClient::EventDelegate(dispatch, &Tessarine::NetDispatch::onReceiveSvrlistData));
    EXPECT_EQ((std::vector<std::string>{"http://notice.example/run", "{Type:\"Linux\"}", "kz"}), record->notice);
    EXPECT_EQ(0, app->getBagMode());

    // The update scene's hand-over comes on a later frame: the login scene
    // and the table loader; the server list is asked where the remembered
    // server is now.
    EXPECT_EQ(nullptr, director->getRunningScene());
    // The launch itself must not start the loader; it comes with the hand-over on a later frame.
    EXPECT_EQ(0, TablesStartedSoFar());
    frame();
    frame();
    EXPECT_NE(nullptr, director->getRunningScene());
    // This takes the one expected start, so the zero after the next frame shows that the hand-over
    // didn't start the loader twice.
    EXPECT_TRUE(TablesStarted(1));
    frame();
    EXPECT_EQ(0, TablesStartedSoFar());
    EXPECT_NE(Iocp::Android::TcpClient::kStateIdle, app->getSvrlistClient().GetState());

    // The 2 s frame-rate check runs from the scheduler.
    director->setAnimationInterval(1.0 / 30.0);
    // The interval was just set to 1/30, so 0.05 can only come from the check. 25 frames of 0.1 s
    // make 2.5 s, enough to pass its 2 s once.
    for (int i = 0; i < 25; ++i) frame(0.1);
    EXPECT_NEAR(0.05, director->getAnimationInterval(), 1e-9);
    EXPECT_EQ(1, std::count(record->events.begin(), record->events.end(), "notice"));
}

// No profile file is written, so the server name stays empty and music takes its default, on. The
// server list must be asked for in this case too.
TEST_F(AppStartupOrder, WithoutARememberedServerTheHandOverAsksTheServerList) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    app->setShellReady(true);
    app->getSvrlistClient().SetCaptureMode(true);
    ASSERT_NO_FATAL_FAILURE(launch(1280, 720));
    EXPECT_TRUE(app->isMusicEnabled());
    EXPECT_TRUE(app->getServerName().IsEmpty());
    frame();
    frame();
    EXPECT_NE(Iocp::Android::TcpClient::kStateIdle, app->getSvrlistClient().GetState());
}

// setShellReady() is left out, which holds back the scene but not the loader.
TEST_F(AppStartupOrder, BeforeTheShellIsReadyNoSceneComesButTheTablesLoad) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    ASSERT_NO_FATAL_FAILURE(launch(1280, 720));
    frame();
    frame();
    EXPECT_EQ(nullptr, cocos2d::CCDirector::sharedDirector()->getRunningScene());
    EXPECT_TRUE(TablesStarted(1));
}

// The bundle is left empty. launch() can't be used because it asserts success. The touch
// dispatcher and the anchors are made after the configuration step, so both must still be null.
TEST_F(AppStartupOrder, AMissingConfigurationStopsAfterTheRegistrations) {
    EXPECT_FALSE(app->applicationDidFinishLaunching());
    EXPECT_EQ(std::vector<std::string>{"registrations"}, record->events);
    EXPECT_EQ(nullptr, cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher());
    EXPECT_EQ(nullptr, app->getAnchorNode(0));
}

// ---------------------------------------------------------------------------
// initializeGame and the launch notice

typedef AppStartupFixture AppStartupGame;

TEST_F(AppStartupGame, TheUpdateSceneRunsFirstAndIsReplacedOnAReload) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    AppDelegate::s_pfnCreateUpdateScene = &OnCreateUpdateScene;
    app->setShellReady(true);
    ASSERT_NO_FATAL_FAILURE(launch(1280, 720));
    frame();
    frame();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    ASSERT_NE(nullptr, record->updateScene);
    EXPECT_EQ(record->updateScene, director->getRunningScene());
    // The update scene hands over by itself: no login scene, no tables yet.
    EXPECT_EQ(0, TablesStartedSoFar());
    // The first start has no "common layouts" event; that one belongs to a reload.
    EXPECT_EQ((std::vector<std::string>{"registrations", "notice", "update scene"}), record->events);

    // New configuration: the common layouts again, a new update scene in
    // place of the running one, no second launch notice.
    cocos2d::CCScene* first = record->updateScene;
    // Any value but 0 would do: it makes the 0 at the end proof that initializeGame() resets the
    // mode.
    app->setBagMode(3);
    record->events.clear();
    ASSERT_TRUE(app->initializeGame(false));
    EXPECT_EQ((std::vector<std::string>{"common layouts", "update scene"}), record->events);
    frame();
    EXPECT_NE(first, director->getRunningScene());
    EXPECT_EQ(record->updateScene, director->getRunningScene());
    // One scene on the stack means the new scene replaced the old one and wasn't pushed on top of
    // it.
    EXPECT_EQ(1u, director->getSceneStackCount());
    EXPECT_EQ(0, app->getBagMode());
}

// The failure must come through both ways in: the whole launch, and a direct call to
// initializeGame().
TEST_F(AppStartupGame, AnUpdateSceneThatCannotBeMadeFailsTheStart) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    AppDelegate::s_pfnCreateUpdateScene = &OnCreateUpdateScene;
    record->updateSceneFails = true;
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    EXPECT_FALSE(app->applicationDidFinishLaunching());
    EXPECT_FALSE(app->initializeGame(false));
}

TEST_F(AppStartupGame, MusicSwitchFollowsTheProfile) {
    struct Case {
        const char* profile;  // the profile's set_up element, or null for none
        bool music;
    };
    // A missing element, a missing attribute and an empty value all mean on. Otherwise only "1"
    // among these switches it on; "x" counts as off, like "0". Sound is expected to follow the
    // same value.
    const Case cases[] = {
        {nullptr, true}, {"<set_up/>", true}, {"<set_up music=\"\"/>", true},
        {"<set_up music=\"0\"/>", false}, {"<set_up music=\"1\"/>", true}, {"<set_up music=\"x\"/>", false},
    };
    for (const Case& c : cases) {
        // One application object serves all the cases, so the previous case's profile has to be
        // cleared first.
        app->getProfile().Clear();
        if (c.profile) {
            const std::string text = std::string("<profile>") + c.profile + "</profile>";
            ASSERT_NE(nullptr, app->getProfile().Parse(text.c_str(), text.size()));
        }
        ASSERT_TRUE(app->initializeGame(false));
        EXPECT_EQ(c.music, app->isMusicEnabled()) << (c.profile ? c.profile : "(none)");
        EXPECT_EQ(c.music, app->isSoundEnabled()) << (c.profile ? c.profile : "(none)");
    }
}

TEST_F(AppStartupGame, LaunchNoticeNeedsANetworkAndGoesOncePerRun) {
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    // Only the configuration is read here, as a full launch would already post the notice and use
    // up the one allowed per run.
    ASSERT_TRUE(app->initializeConfig());
    record->netState = 0;
    app->PostRunMeNotify();
    EXPECT_TRUE(record->notice.empty());
    EXPECT_EQ(-1, LogIndex("NotifyRunMe"));

    // The local Wi-Fi alone counts as a network.
    record->netState = 1;
    app->PostRunMeNotify();
    // The second call must do nothing. The earlier attempt without a network hadn't counted, or
    // the first call here would have been silent too.
    app->PostRunMeNotify();
    EXPECT_EQ(1, std::count(record->events.begin(), record->events.end(), "notice"));
    EXPECT_EQ(1, LogCount("NotifyRunMe"));
    // No SetAuth() call was made in this test, so the platform falls back to "unknown".
    EXPECT_EQ("unknown", record->notice.at(2));

    // Without the shell nothing is known of a network: nothing is posted.
    newApp();
    AppDelegate::s_pfnGetNetState = nullptr;
    record->events.clear();
    app->PostRunMeNotify();
    EXPECT_TRUE(record->events.empty());
}

// A configuration without a notice address (the sample bundle's) posts nothing.
TEST_F(AppStartupGame, LaunchNoticeWithoutAnAddressPostsNothing) {
    // Two ways to have no address: an empty Url, and no NotifyRunMe element at all.
    const char* const configs[] = {
        "<client><NotifyRunMe Url=\"\"/></client>",
        "<client><svrlist_net address=\"127.0.0.1\" port=\"7101\"/></client>",
    };
    for (const char* config : configs) {
        // A new object for each configuration, so nothing remembered from the previous one can
        // influence the result.
        newApp();
        record->events.clear();
        writeBundle("config/rn_client.xml", config);
        ASSERT_TRUE(app->initializeConfig()) << config;
        record->netState = 1;
        app->PostRunMeNotify();
        EXPECT_TRUE(record->events.empty()) << config;
        EXPECT_TRUE(record->notice.empty()) << config;
    }
}

// ---------------------------------------------------------------------------
// Timers and life-cycle notices

typedef AppStartupFixture AppStartupTimers;

TEST_F(AppStartupTimers, FrameRateCheckReadsTheBatteryFromTheShell) {
    struct Case {
        unsigned int battery;
        double interval;
    };
    // The expected value goes through float as the interval does; the rounding differs from the
    // double 1/30 by more than EXPECT_DOUBLE_EQ allows.
    const double full = static_cast<double>(static_cast<float>(1.0 / 30.0));
    // Only 2 * 256 + 81 = 593 (state 2, level 81) and 5 * 256 + 100 = 1380 (state 5, level 100)
    // give the full rate. 3 * 256 + 50 = 818 (state 3, level 50) stays at 0.05, as do level 81
    // with state 0, plain 0, and 256, which is state 1 with level 0.
    const Case cases[] = {
        {81, 0.05}, {2 * 256 + 81, full}, {5 * 256 + 100, full}, {3 * 256 + 50, 0.05}, {0, 0.05}, {1 * 256, 0.05},
    };
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The battery only matters in low energy mode, so it is switched on for every case.
    app->set_LowEnergyModel(true);
    for (const Case& c : cases) {
        record->battery = c.battery;
        // 1.0 is neither of the possible results, so a call that sets nothing fails the case.
        director->setAnimationInterval(1.0);
        app->customAnimationInterval();
        EXPECT_DOUBLE_EQ(c.interval, director->getAnimationInterval()) << c.battery;
    }
    // Without the shell the level is 81, not charging.
    AppDelegate::s_pfnGetBatteryState = nullptr;
    record->battery = 2 * 256;
    app->customAnimationInterval();
    EXPECT_DOUBLE_EQ(0.05, director->getAnimationInterval());
}

TEST_F(AppStartupTimers, BackgroundStopsTheAnimationAndTellsTheShell) {
    // isAnimationRunning() is reached through the display link subclass, hence the cast and the
    // null check after it.
    cocos2d::CCDisplayLinkDirector* director =
        dynamic_cast<cocos2d::CCDisplayLinkDirector*>(cocos2d::CCDirector::sharedDirector());
    ASSERT_NE(nullptr, director);
    // Nothing was launched in this test, so the animation has to be started by hand before it can
    // be stopped.
    director->startAnimation();
    app->applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimationRunning());
    EXPECT_EQ(std::vector<std::string>{"paused"}, record->events);
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimationRunning());
    // Unchanged events: coming back to the foreground doesn't call the pause hook again.
    EXPECT_EQ(std::vector<std::string>{"paused"}, record->events);
}

// ---------------------------------------------------------------------------
// Exit

typedef AppStartupFixture AppStartupExit;

TEST_F(AppStartupExit, ExitRunsItsStepsInOrder) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    ASSERT_NO_FATAL_FAILURE(launch(1280, 720));
    // The translations must be loaded before the exit begins, because the registry hook checks
    // that they are still there.
    app->joinWorkerThread();
    // "Exit Server" is the text that OnDestroyLeadHero() looks for in the saved profile.
    app->setChosenServer("Exit Server", "127.0.0.1", 7003, 2);
    // A stand-in hero: the pointer is only handed to the hook, never used.
    static int heroStandIn = 0;
    Tessarine::QMHeroUnit* hero = reinterpret_cast<Tessarine::QMHeroUnit*>(&heroStandIn);
    stl::shared_ptr<int> owner = stl::shared_ptr<int>::make(1);
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>(owner, hero));
    EXPECT_EQ(2, owner.use_count());
    record->events.clear();

    // The director runs the exit sequence as it ends.
    engine_test_support::purgeEngine();
    // The purge took the engine's state with it, so the folders are set again for what follows.
    useFolders();

    EXPECT_EQ((std::vector<std::string>{"exit auth true", "destroy hero", "exit registrations"}), record->events);
    EXPECT_TRUE(record->cacheThereAtExitAuth);
    EXPECT_EQ(hero, record->destroyedHero);
    EXPECT_TRUE(record->cacheGoneAtHeroDestroy);
    EXPECT_TRUE(record->touchGoneAtHeroDestroy);
    EXPECT_TRUE(record->profileSavedAtHeroDestroy);
    EXPECT_TRUE(record->sceneForgottenAtHeroDestroy);
    EXPECT_TRUE(record->anchorsThereAtHeroDestroy);
    EXPECT_TRUE(record->anchorsGoneAtRegistryExit);
    EXPECT_TRUE(record->heroGoneAtRegistryExit);
    EXPECT_TRUE(record->packsOpenAtRegistryExit);
    EXPECT_TRUE(record->translationsThereAtRegistryExit);
    // Back to 1: the exit dropped the application's reference, and only this variable is left.
    EXPECT_EQ(1, owner.use_count());

    // Then the translations go.
    EXPECT_STREQ("你好", __language_translate_utf8("你好"));
}

// The rest of the exit must still run in the same order, with only the hero's event missing.
TEST_F(AppStartupExit, WithoutAHeroItsHookIsNotCalled) {
    ASSERT_NO_FATAL_FAILURE(writeBundleAndPack());
    ASSERT_NO_FATAL_FAILURE(launch(1280, 720));
    record->events.clear();
    engine_test_support::purgeEngine();
    useFolders();
    EXPECT_EQ((std::vector<std::string>{"exit auth true", "exit registrations"}), record->events);
}

}  // namespace appstartup_test

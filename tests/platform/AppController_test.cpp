/*
 * Runs the application shell from launch through its frame loop to exit without a visible window,
 * and checks the helpers around it: SDL event mapping, window system detection and PNG output.
 * Most tests use a fixture that sets the folders, builds a controller on the application object
 * and calls didFinishLaunching; runLoop then steps frames and shutdown takes everything down. The
 * director, the view, the notification centre, the publisher and the registries are shared by the
 * whole process. Tests therefore reset them, or compare with a count taken beforehand, and tear
 * down in a fixed order.
 */
#include "platform/AppController.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "battle/BattleAIAction.h"
#include "battle/BattlePassCondition.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillActionAttEx.h"
#include "battle/SkillEffector.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "kazmath/GL/matrix.h"
#include "platform/AppStore.h"
#include "platform/ChannelService.h"
#include "platform/LocalNotifications.h"
#include "platform/ShellTestSupport.h"
#include "platform/PublisherService.h"
#include "platform/ShellScreenshot.h"
#include "platform/StartupRegistrations.h"
#include "subject/QMSubjectFactory.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMTipinfo.h"

namespace appcontroller_test {

using Tessarine::AppController;
using Tessarine::AppDelegate;
using Tessarine::ShellNotice;
using Tessarine::ShellOptions;

// A PNG read back whole (RGBA, rows top-down); width 0 when it can't be read.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Uses libpng's simplified read API in two steps: begin reads the header, finish decodes the
// pixels. The size is filled in only after both succeed, so every failure returns the default
// picture with width 0.
PngPicture ReadPng(const std::string& path) {
    PngPicture picture;
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the first call.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
    // Has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: four
    // bytes a pixel for RGBA. The row stride of 0 passed below means tightly packed rows, top row
    // first.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.swap(pixels);
    return picture;
}

// stat follows links, so a link whose target is missing counts as not existing; the font check
// relies on that. Folders count as existing too.
bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Each test gets a fresh data folder, the sample bundle the build
// assembles, the stepped clock and one application object; TearDown takes
// the engine down again whatever the test left running.
class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps SDL from opening a real window, and makes HasWindowSystem answer false for the
        // tests that depend on it.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/shell_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder_ = made;
        app_.reset(new AppDelegate());
    }

    // The controller goes before the application object it was built on, and the folder goes last
    // because the exit still saves the profile there. Some tests have already run the exit
    // themselves, so shutdown must bear being called a second time.
    void TearDown() override {
        if (controller_) controller_->shutdown();
        controller_.reset();
        app_.reset();
        shell_test_support::TakeDownEngine();
        // With an error code remove_all does not throw, so a failed clean-up can't end the test
        // run.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Tests that call runLoop themselves pass 0 for frames and give the number to runLoop instead;
    // those that go through RunShell set it here.
    ShellOptions Options(Tessarine::ShellViewMode view, int frames) const {
        ShellOptions options;
        options.view = view;
        options.frames = frames;
        options.bundleDir = TESSARINE_BUNDLE_DIR;
        options.dataDir = folder_;
        return options;
    }

    // The folders as RunShell sets them, then the launch sequence.
    bool Launch(const ShellOptions& options) {
        // Both folders have to be known before didFinishLaunching, which reads the configuration
        // from the bundle and fails without it.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(options.bundleDir);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(options.dataDir);
        // reset builds the new controller before it destroys an old one, so a test that already
        // holds a controller must drop it before calling Launch.
        controller_.reset(new AppController(*app_));
        return controller_->didFinishLaunching(options);
    }

    std::string folder_;
    std::unique_ptr<AppDelegate> app_;
    // Declared after app_, so it is destroyed first even if TearDown did not clear it.
    std::unique_ptr<AppController> controller_;
};

// ---- the program ----

TEST(ShellBundle, HoldsTheAssetsAndTheFont) {
    const std::string bundle = TESSARINE_BUNDLE_DIR;
    EXPECT_TRUE(FileExists(bundle + "/config/rn_client.xml"));
    EXPECT_TRUE(FileExists(bundle + "/ui/config"));
    // A link to the system's CJK font, which a face loads from.
    struct stat link;
    // lstat looks at the link itself while FileExists follows it. Together the checks tell a
    // missing link from a link whose font is not installed.
    ASSERT_EQ(0, lstat((bundle + "/font/default.ttf").c_str(), &link));
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_TRUE(FileExists(bundle + "/font/default.ttf")) << "the CJK font is not installed";
}

TEST_F(ShellFixture, OffscreenRunWritesTheLastFrameAsPng) {
    ShellOptions options = Options(Tessarine::kShellViewOffscreen, 3);
    options.screenshot = folder_ + "/shot.png";
    ASSERT_EQ(0, Tessarine::RunShell(options, *app_));

    const PngPicture picture = ReadPng(options.screenshot);
    EXPECT_EQ(AppController::kFrameWidth, picture.width);
    EXPECT_EQ(AppController::kFrameHeight, picture.height);
    // The picture must end up under its final name with no temporary file left beside it.
    EXPECT_FALSE(FileExists(options.screenshot + ".tmp"));
    // The exit ran: the profile was saved, the director and view are gone.
    EXPECT_TRUE(FileExists(folder_ + "/rn_profile.xml"));
    EXPECT_FALSE(cocos2d::CCDirector::hasSharedDirector());
    EXPECT_FALSE(cocos2d::CCEGLView::hasSharedOpenGLView());
}

TEST_F(ShellFixture, DebugLinesAreWrittenOnlyWhenTheCommandLineAsks) {
    // Asking first and then not asking shows that the second run switches the setting off again;
    // it is process-wide and would otherwise carry over.
    for (bool asked : {true, false}) {
        ShellOptions options = Options(Tessarine::kShellViewNone, 1);
        options.debugLog = asked;
        ASSERT_EQ(0, Tessarine::RunShell(options, *app_));
        EXPECT_EQ(asked, cocos2d::CCIsDebugLogEnabled());
        // One application object at a time.
        app_.reset();
        // A single reset(new AppDelegate()) would create the second object while the first is
        // still alive, hence the separate reset before it.
        app_.reset(new AppDelegate());
    }
}

// The bundle folder does not exist at all here. The next test covers a folder that exists but
// lacks the configuration; both end with exit code 1 and an application that never launched.
TEST_F(ShellFixture, RunWithoutABundleFailsBeforeStarting) {
    ShellOptions options = Options(Tessarine::kShellViewNone, 1);
    options.bundleDir = folder_ + "/no-such-bundle";
    EXPECT_EQ(1, Tessarine::RunShell(options, *app_));
    EXPECT_FALSE(app_->isLaunched());
}

TEST_F(ShellFixture, BundleWithoutConfigurationDoesNotStart) {
    ShellOptions options = Options(Tessarine::kShellViewNone, 1);
    options.bundleDir = folder_;  // an empty folder: no config/rn_client.xml
    EXPECT_EQ(1, Tessarine::RunShell(options, *app_));
    EXPECT_FALSE(app_->isLaunched());
    EXPECT_FALSE(cocos2d::CCDirector::hasSharedDirector());
}

TEST_F(ShellFixture, WindowThatWouldNotBeSeenStopsTheStart) {
    // SDL_VIDEODRIVER=offscreen: a window would not be seen.
    ASSERT_FALSE(Tessarine::HasWindowSystem());
    EXPECT_FALSE(Launch(Options(Tessarine::kShellViewWindow, 0)));
    EXPECT_FALSE(app_->isLaunched());
    // Shutting down after a failed launch must work as well and leave no view behind.
    controller_->shutdown();
    EXPECT_FALSE(cocos2d::CCEGLView::hasSharedOpenGLView());
}

TEST_F(ShellFixture, NoViewRunsFramesWithoutGL) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    const unsigned before = director->getTotalFrames();
    // runLoop returns the number of frames it ran, and the director's own counter has to grow by
    // the same amount. Without a view backend there are no pixels, so the screenshot below is
    // refused and no file is created.
    EXPECT_EQ(5, controller_->runLoop(5));
    EXPECT_EQ(before + 5, director->getTotalFrames());
    EXPECT_EQ(cocos2d::kCCViewBackendNone, cocos2d::CCEGLView::sharedOpenGLView()->getViewBackend());
    EXPECT_FALSE(controller_->saveScreenshot(folder_ + "/none.png"));
    EXPECT_FALSE(FileExists(folder_ + "/none.png"));
}

TEST_F(ShellFixture, FramesRunOnTheApplicationsFrameInterval) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    const int64_t start = cocos2d::CCClock::nowMicros();
    ASSERT_EQ(6, controller_->runLoop(6));
    // Six frames at 1/30 second are 200000 microseconds on the stepped clock, whatever the real
    // time. The tolerance of 10 leaves room for rounding in each frame: six steps of 33333 would
    // give 199998.
    const int64_t expected = static_cast<int64_t>(6 * app_->getAnimationInterval() * 1e6);
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(cocos2d::CCClock::nowMicros() - start),
                10.0);
    EXPECT_NEAR(1.0 / 30.0, app_->getAnimationInterval(), 1e-6);
}

TEST_F(ShellFixture, QuitRequestRunsTheExit) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    ASSERT_EQ(2, controller_->runLoop(2));
    // The request is a process-wide flag. The loop sees it before running a frame, so it returns 0
    // out of 100, having already run the exit. The flag must be cleared by then, or the next
    // launch in this process would quit at once.
    AppController::requestQuit();
    EXPECT_EQ(0, controller_->runLoop(100));
    EXPECT_FALSE(cocos2d::CCDirector::hasSharedDirector());
    EXPECT_FALSE(AppController::isQuitRequested());
    EXPECT_TRUE(FileExists(folder_ + "/rn_profile.xml"));
}

// ---- the launch sequence ----

TEST_F(ShellFixture, LaunchSchedulesThreeDailyRemindersAndClearsTheBadge) {
    Tessarine::LocalNotificationCenter& center = Tessarine::LocalNotificationCenter::shared();
    center.setApplicationIconBadgeNumber(5);
    // The notification centre outlives each launch and may already hold reminders from earlier
    // tests, so the checks count from here and index from this offset.
    const size_t before = center.scheduledLocalNotifications().size();
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    EXPECT_EQ(0, center.applicationIconBadgeNumber());
    const std::vector<Tessarine::LocalNotification>& all = center.scheduledLocalNotifications();
    ASSERT_EQ(before + 3, all.size());
    // Only the hour tells the three reminders apart. The date is the same fixed day in the past
    // for each, and the daily repeat is what makes them come up again.
    const int hours[3] = {12, 18, 21};
    for (size_t i = 0; i < 3; ++i) {
        const Tessarine::LocalNotification& reminder = all[before + i];
        EXPECT_EQ(hours[i], reminder.hour);
        EXPECT_EQ(0, reminder.minute);
        EXPECT_EQ(0, reminder.second);
        EXPECT_EQ(2000, reminder.year);
        EXPECT_EQ(1, reminder.month);
        EXPECT_EQ(1, reminder.day);
        EXPECT_TRUE(reminder.timeZone.empty());
        EXPECT_EQ(Tessarine::LocalNotification::kRepeatDay, reminder.repeatInterval);
        EXPECT_EQ(Tessarine::LocalNotificationCenter::kDefaultSoundName, reminder.soundName);
        EXPECT_EQ(1, reminder.applicationIconBadgeNumber);
        EXPECT_FALSE(reminder.alertBody.empty());
        EXPECT_EQ(all[before].alertBody, reminder.alertBody);
        EXPECT_FALSE(reminder.alertAction.empty());
    }
    // A second launch adds three more; the earlier ones stay.
    controller_->shutdown();
    controller_.reset();
    app_.reset();
    app_.reset(new AppDelegate());
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    // Nothing removes the first three, so two launches leave 3 + 3 = 6 on top of the starting
    // count.
    EXPECT_EQ(before + 6, center.scheduledLocalNotifications().size());
}

TEST_F(ShellFixture, LaunchSetsTheServicesAndTheAuthName) {
    ShellOptions options = Options(Tessarine::kShellViewNone, 0);
    options.serverHost = "127.0.0.1";
    options.serverPort = 40123;
    ASSERT_TRUE(Launch(options));
    EXPECT_TRUE(app_->isLaunched());
    EXPECT_STREQ("kz", app_->getChannelAuthName().c_str());
    EXPECT_FALSE(Tessarine::ChannelService::shared().isDataLogging());
    EXPECT_TRUE(Tessarine::ChannelService::shared().isRechargeEntry());
    EXPECT_STREQ("127.0.0.1", app_->getConfig().FindAttribValueEx("svrlist_net/address").c_str());
    // The port is given as a number but stored in the configuration as text, so it is compared as
    // text.
    EXPECT_STREQ("40123", app_->getConfig().FindAttribValueEx("svrlist_net/port").c_str());
}

TEST_F(ShellFixture, LaunchInitialisesThePublisherAndThenMarksTheShellReady) {
    Tessarine::PublisherService& publisher = Tessarine::PublisherService::shared();
    // The service is shared by the process and may have been initialised by an earlier test.
    // Without the reset the checks below could pass on old state.
    publisher.reset();
    EXPECT_FALSE(app_->isShellReady());
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    EXPECT_TRUE(app_->isShellReady());
    EXPECT_TRUE(Tessarine::AppStore::defaultStore()->isObserving());
    EXPECT_TRUE(publisher.isInitialized());
    // The sample bundle's configuration names the game.
    EXPECT_FALSE(publisher.gameId().empty());
    // The custom info is searched for quoted pieces and not compared whole, so other entries or a
    // different order do not break the test.
    EXPECT_NE(std::string::npos, publisher.customInfo().find("\"orientation\""));
    EXPECT_NE(std::string::npos, publisher.customInfo().find("\"1.0.1\""));
    // The completion switched rotation on and debugging off.
    EXPECT_TRUE(publisher.autoRotation());
    EXPECT_FALSE(publisher.debugMode());
    EXPECT_TRUE(publisher.hasLeavePlatformCallback());
    EXPECT_TRUE(publisher.hasLogoutCallback());
}

TEST_F(ShellFixture, PublisherLogoutReturnsToTheLoginScene) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    // The first frames hand over to the login scene.
    ASSERT_EQ(2, controller_->runLoop(2));
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* before = director->getRunningScene();
    ASSERT_NE(nullptr, before);
    before->retain();  // so a new scene can't take its address
    Tessarine::PublisherService::shared().logout("logout");
    // The logout alone is not checked for an effect: the scene change is expected once the next
    // frame has run.
    ASSERT_EQ(1, controller_->runLoop(1));
    EXPECT_NE(before, director->getRunningScene());
    EXPECT_NE(nullptr, director->getRunningScene());
    before->release();
}

TEST_F(ShellFixture, CommandLineServicesReplaceTheConfigurationsAlsoAfterAReload) {
    ShellOptions options = Options(Tessarine::kShellViewNone, 0);
    options.serverHost = "127.0.0.1";
    options.serverPort = 40124;
    options.updateUrl = "http://127.0.0.1:40125/";
    ASSERT_TRUE(Launch(options));
    // The first round checks the configuration as launched, the second the one reloaded at the end
    // of the first. The options must be applied again on each reload, since reading the file
    // brings its own values back.
    for (int round = 0; round < 2; ++round) {
        kdx_singlebyte::XmlParse& config = app_->getConfig();
        // The cursor for FindNextNode, which moves on with each call until no Download node is
        // left. Collecting every address shows that exactly one remains and that none from the
        // file survives next to it.
        long position = 0;
        std::vector<std::string> urls;
        while (kdx_singlebyte::XmlNode* download = config.FindNextNode(position, "Download"))
            urls.push_back(download->FindAttribValue("Url").c_str());
        EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1:40125/"}, urls) << round;
        EXPECT_STREQ("40124", config.FindAttribValueEx("svrlist_net/port").c_str()) << round;
        // An installed update reloads the configuration.
        ASSERT_TRUE(app_->initializeConfig());
    }
}

// The counterpart of the test above: with no options given, the values of the sample bundle's
// configuration must come through unchanged.
TEST_F(ShellFixture, WithoutServerOptionTheConfigurationsServerStays) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    EXPECT_STREQ("127.0.0.1", app_->getConfig().FindAttribValueEx("svrlist_net/address").c_str());
    EXPECT_STREQ("7101", app_->getConfig().FindAttribValueEx("svrlist_net/port").c_str());
    EXPECT_STREQ("http://127.0.0.1:7102/", app_->getConfig().FindAttribValueEx("Download/Url").c_str());
}

// ---- start-up registrations ----

std::vector<std::string>& RecordedRegistrations() {
    // The recorder is handed over as a plain function pointer and gets only a name, so it has no
    // object to write to. This function static is the place it shares with the test.
    static std::vector<std::string> s_recordedShellRegistrations;
    return s_recordedShellRegistrations;
}

void RecordRegistration(const char* name) {
    RecordedRegistrations().push_back(name);
}

TEST(ShellRegistrations, RunInStartUpOrder) {
    // The list lives as long as the process, so names from an earlier run have to go first.
    RecordedRegistrations().clear();
    Tessarine::RunStartupRegistrations(&RecordRegistration);
    // Compared as a whole list, so a missing, extra or moved registration fails. A new
    // registration has to be added here at the place where it runs.
    const std::vector<std::string> expected = {
        "PopulaceFunctionEffector::RegisterEffectors",
        "ItemEffector::RegisterEffectors",
        "QMSubjectFactory::RegisterAllFactory",
        "QMTipinfo::_RegisterAllExecutor",
        "SkillEffector::RegisterEffectors",
        "SkillActionAtt::Register",
        "BattleAIAction::RegisterActions",
        "BattlePassCondition::RegisterEffectors",
        "BattleHeroInAreaEffector::RegisterEffectors",
        "MonsterShowActionAtt::Register",
    };
    EXPECT_EQ(expected, RecordedRegistrations());
    // The run really filled the subject factories, so they are emptied again for the tests that
    // follow.
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

TEST_F(ShellFixture, RegistriesAnswerAfterStartUpAndSubjectsGoAtExit) {
    // Starts from an empty registry, so the factories found below must come from this launch.
    Tessarine::QMSubjectFactory::ClearAllFactory();
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    // The application ran them through the hook the shell gave it.
    EXPECT_NE(nullptr, Tessarine::AppDelegate::s_pfnStartupRegistrations);
    EXPECT_NE(nullptr, Tessarine::AppDelegate::s_pfnExitRegistrations);
    EXPECT_TRUE(Tessarine::QMSubjectFactory::FindFactory("HeroState"));
    const size_t kinds = Tessarine::QMSubjectFactory::GetFactories().size();
    EXPECT_GT(kinds, 0u);
    EXPECT_EQ(1u, Tessarine::QMTipinfo::_GetTipinfoExecutorFactory().count("_ForgeEquip"));
    // One known kind is looked up in each registry. That is enough to show that its registration
    // ran; the full list and its order are checked in the test above.
    EXPECT_TRUE(Tessarine::SkillEffector::CreateEffector(Tessarine::SkillEffector_Recover::CLASS_ID));
    EXPECT_TRUE(Tessarine::SkillActionAtt::Create(Tessarine::SkillActionAtt_ChgAct::CLASS_ID));
    EXPECT_TRUE(Tessarine::BattleAIAction::CreateAction(Tessarine::BattleAIAction_Move::CLASS_ID));
    EXPECT_TRUE(
        Tessarine::BattlePassCondition::CreateCondition(Tessarine::BattlePassCondition_TimeLimit::CLASS_ID));
    EXPECT_TRUE(Tessarine::BattleHeroInAreaEffector::CreateEffector(
        Tessarine::BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID));
    EXPECT_TRUE(Tessarine::MonsterShowActionAtt::Create(Tessarine::MonsterShowActionAtt_Shake::CLASS_ID));
    EXPECT_TRUE(Tessarine::PopulaceFunctionEffector::CreateEffector(
        Tessarine::PopulaceFunction_GlobalMap_Effector::CLASS_ID));
    // The exit empties the subject factories; the other registries are not checked after it.
    controller_->shutdown();
    EXPECT_TRUE(Tessarine::QMSubjectFactory::GetFactories().empty());
}

// Atomic because the loader thread sets them while the test thread polls them.
std::atomic<bool> g_shellSlowLoaderStarted(false);
std::atomic<bool> g_shellSlowLoaderDone(false);

// A table loader that is still busy when the game is told to end.
void* SlowTableLoader(void*) {
    // A detached thread can't be joined, so the exit needs the count of running loaders to know
    // when it may go on.
    pthread_detach(pthread_self());
    g_shellSlowLoaderStarted.store(true);
    // Long enough that shutdown begins while this loader is still busy; the done flag is set only
    // after the wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_shellSlowLoaderDone.store(true);
    return nullptr;
}

TEST_F(ShellFixture, ExitWaitsForTableLoadersStillReadingFiles) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    EXPECT_EQ(&Tessarine::TrackedTableLoader, AppDelegate::s_pfnGlobalAttWorker);
    // Swaps only the work inside the tracked loader. The tracking around it stays in use, and that
    // is what this test is about. The old body is kept so it can be put back at the end.
    void* (*previous)(void*) = Tessarine::SetTableLoaderBody(&SlowTableLoader);
    g_shellSlowLoaderStarted.store(false);
    g_shellSlowLoaderDone.store(false);
    AppDelegate::initializeGlobalAtt();
    // Waits at most 1000 * 10 ms = 10 seconds. Shutdown must not begin before the loader is really
    // running, or there would be nothing to wait for.
    for (int i = 0; i < 1000 && !g_shellSlowLoaderStarted.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(g_shellSlowLoaderStarted.load());
    controller_->shutdown();
    // Were shutdown to return early, this flag would still be false, as the loader sets it 100 ms
    // after it starts.
    EXPECT_TRUE(g_shellSlowLoaderDone.load());
    EXPECT_EQ(0, Tessarine::RunningTableLoaders());

    // One that only starts after the end leaves the files alone.
    g_shellSlowLoaderStarted.store(false);
    // The counter only has to grow by one, so skips from earlier tests do not matter.
    const int skipped = Tessarine::SkippedTableLoaders();
    AppDelegate::initializeGlobalAtt();
    // Waits for the skip to be counted; the started flag checked afterwards then proves that the
    // body was never entered.
    for (int i = 0; i < 1000 && Tessarine::SkippedTableLoaders() == skipped; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(skipped + 1, Tessarine::SkippedTableLoaders());
    EXPECT_FALSE(g_shellSlowLoaderStarted.load());
    Tessarine::SetTableLoaderBody(previous);
}

// ---- life cycle ----

struct NoticeCase {
    uint32_t type;
    // Has a meaning only when type is SDL_WINDOWEVENT; most other rows leave it 0.
    uint8_t windowEvent;
    ShellNotice notice;
};

// Losing or gaining focus gives no notice, so the game keeps running behind another window.
// Minimised and hidden both count as background, restored and shown both as foreground. Neither
// closing the window nor SDL_QUIT gives a notice.
const NoticeCase kNoticeCases[] = {
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, Tessarine::kShellNoticeNone},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, Tessarine::kShellNoticeNone},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, Tessarine::kShellNoticeDidEnterBackground},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, Tessarine::kShellNoticeDidEnterBackground},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, Tessarine::kShellNoticeWillEnterForeground},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, Tessarine::kShellNoticeWillEnterForeground},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, Tessarine::kShellNoticeNone},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, Tessarine::kShellNoticeNone},
    {SDL_APP_WILLENTERBACKGROUND, 0, Tessarine::kShellNoticeWillResignActive},
    {SDL_APP_DIDENTERBACKGROUND, 0, Tessarine::kShellNoticeDidEnterBackground},
    {SDL_APP_WILLENTERFOREGROUND, 0, Tessarine::kShellNoticeWillEnterForeground},
    {SDL_APP_DIDENTERFOREGROUND, 0, Tessarine::kShellNoticeDidBecomeActive},
    {SDL_APP_LOWMEMORY, 0, Tessarine::kShellNoticeMemoryWarning},
    {SDL_APP_TERMINATING, 0, Tessarine::kShellNoticeWillTerminate},
    // Only window events read the window event byte.
    {SDL_KEYDOWN, SDL_WINDOWEVENT_MINIMIZED, Tessarine::kShellNoticeNone},
    {SDL_QUIT, 0, Tessarine::kShellNoticeNone},
};

TEST(ShellNoticeMapping, TableOfSDLEvents) {
    for (const NoticeCase& c : kNoticeCases)
        EXPECT_EQ(c.notice, Tessarine::ShellNoticeForSDLEvent(c.type, c.windowEvent))
            << "event " << c.type << "/" << static_cast<int>(c.windowEvent);
}

// Sets or unsets one environment variable for the scope, then puts it back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    // Tells a variable that was unset from one that was set but empty, so the destructor restores
    // the right one of the two.
    bool had_ = false;
};

struct WindowSystemCase {
    // In all three fields nullptr means that the variable is unset, while "" sets it to an empty
    // text.
    const char* driver;
    const char* display;
    const char* wayland;
    bool expected;
};

TEST(ShellWindowSystem, FromTheEnvironment) {
    // The driver decides first: "offscreen" and "dummy" mean no window even with a display, and
    // the other named drivers mean one, as "kmsdrm" shows without any display. With the driver
    // unset or empty, a DISPLAY or WAYLAND_DISPLAY that is not empty is needed.
    const WindowSystemCase cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},
        {nullptr, "", "", false},
        {"offscreen", ":0", nullptr, false},
        {"dummy", ":0", nullptr, false},
        {"x11", ":0", nullptr, true},
        {"kmsdrm", nullptr, nullptr, true},
        {"", ":1", nullptr, true},
    };
    for (const WindowSystemCase& c : cases) {
        // The three guards live for one pass of the loop, so each case starts from the real
        // environment again.
        ScopedEnv driver("SDL_VIDEODRIVER", c.driver);
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(c.expected, Tessarine::HasWindowSystem())
            << (c.driver ? c.driver : "-") << " " << (c.display ? c.display : "-") << " "
            << (c.wayland ? c.wayland : "-");
    }
}

TEST(ShellRootViewController, LandscapeOnly) {
    Tessarine::RootViewController controller;
    for (int orientation = 0; orientation <= 5; ++orientation)
        EXPECT_EQ(orientation == 3 || orientation == 4,
                  controller.shouldAutorotateToInterfaceOrientation(orientation))
            << orientation;
    // The mask has one bit for each allowed orientation: (1 << 3) | (1 << 4) = 8 + 16 = 24.
    EXPECT_EQ(24u, controller.supportedInterfaceOrientations());
    EXPECT_TRUE(controller.shouldAutorotate());
}

// The running state belongs to the display link director, so the shared director has to be cast
// down to it; a director of another type counts as not running.
bool AnimationRunning() {
    cocos2d::CCDisplayLinkDirector* link =
        dynamic_cast<cocos2d::CCDisplayLinkDirector*>(cocos2d::CCDirector::sharedDirector());
    return link && link->isAnimationRunning();
}

TEST_F(ShellFixture, NoticesReachTheDirectorAndTheApplication) {
    // Before the launch there is nothing to tell.
    controller_.reset(new AppController(*app_));
    controller_->handleNotice(Tessarine::kShellNoticeDidEnterBackground);
    EXPECT_FALSE(controller_->isInBackground());
    // Dropped here because Launch would otherwise build its controller while this one still
    // exists.
    controller_.reset();

    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewNone, 0)));
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    ASSERT_TRUE(AnimationRunning());

    // Two separate states are checked in turn: resigning active pauses the director, while
    // entering the background stops the animation. Each is undone by its own counterpart.
    controller_->handleNotice(Tessarine::kShellNoticeWillResignActive);
    EXPECT_TRUE(director->isPaused());
    EXPECT_FALSE(controller_->isActive());
    controller_->handleNotice(Tessarine::kShellNoticeDidBecomeActive);
    EXPECT_FALSE(director->isPaused());

    controller_->handleNotice(Tessarine::kShellNoticeDidEnterBackground);
    EXPECT_TRUE(controller_->isInBackground());
    EXPECT_FALSE(AnimationRunning());
    controller_->handleNotice(Tessarine::kShellNoticeWillEnterForeground);
    EXPECT_TRUE(AnimationRunning());
    // A foreground notice without a background before it (a window shown
    // again without having been hidden) is not passed on.
    director->stopAnimation();
    controller_->handleNotice(Tessarine::kShellNoticeWillEnterForeground);
    EXPECT_FALSE(AnimationRunning());
    director->startAnimation();

    // The rest change no state: the game goes on.
    controller_->handleNotice(Tessarine::kShellNoticeMemoryWarning);
    controller_->handleNotice(Tessarine::kShellNoticeWillTerminate);
    controller_->handleNotice(Tessarine::kShellNoticeNone);
    EXPECT_EQ(3, controller_->runLoop(3));
}

TEST_F(ShellFixture, WindowEventsOfTheOffscreenViewArriveAsNotices) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewOffscreen, 0)));
    ASSERT_NE(cocos2d::kCCViewBackendNone, cocos2d::CCEGLView::sharedOpenGLView()->getViewBackend())
        << "no offscreen GL context";
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // SDL_PushEvent returns 1 once the event is queued. The state is checked right after it with
    // no frame in between, so the notice has to arrive during the push itself and not when the
    // loop polls events.
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(controller_->isInBackground());
    EXPECT_FALSE(AnimationRunning());

    event.window.event = SDL_WINDOWEVENT_RESTORED;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_FALSE(controller_->isInBackground());
    EXPECT_TRUE(AnimationRunning());
    // The pushed events must not end or shorten the loop.
    EXPECT_EQ(2, controller_->runLoop(2));
}

TEST_F(ShellFixture, LastFrameIsDrawnAgainForAWindowsScreenshot) {
    ASSERT_TRUE(Launch(Options(Tessarine::kShellViewOffscreen, 0)));
    ASSERT_TRUE(cocos2d::CCEGLView::sharedOpenGLView()->isOpenGLReady()) << "no offscreen GL context";
    ASSERT_EQ(2, controller_->runLoop(2));
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    ASSERT_NE(nullptr, scene);
    // An opaque red layer gives the frame a known colour, so the pixel read at the end can only be
    // red if the scene was drawn again.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(255, 0, 0, 255)));
    ASSERT_EQ(1, controller_->runLoop(1));
    // What a window leaves in its back buffer after presenting: anything.
    GLfloat clear[4] = {0, 0, 0, 0};
    // The clear colour is saved and put back, so that the redraw works with the engine's own
    // setting and not with the green used here.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    // Has to draw the scene over the green without running another frame.
    Tessarine::RedrawLastFrame();
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(AppController::kFrameWidth / 2, AppController::kFrameHeight / 2, 1, 1, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
}

// ---- the PNG writer ----

TEST(ShellScreenshotPng, RowsComeOutTopDown) {
    char pattern[] = "/tmp/shell_png_XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    const std::string folder = pattern;
    // Two rows, bottom-up: red below, blue above.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
    ASSERT_TRUE(Tessarine::WritePngRgbaBottomUp(folder + "/p.png", rgba, 2, 2));
    const PngPicture picture = ReadPng(folder + "/p.png");
    ASSERT_EQ(2, picture.width);
    ASSERT_EQ(2, picture.height);
    const std::vector<uint8_t> topDown = {0, 0, 255, 255, 0, 0, 255, 128, 255, 0, 0, 255, 255, 0, 0, 255};
    EXPECT_EQ(topDown, picture.rgba);

    // Three by two pixels need 3 * 2 * 4 = 24 bytes and only 16 are there, so the size is refused.
    // A width of 0 and a folder that does not exist are refused as well.
    EXPECT_FALSE(Tessarine::WritePngRgbaBottomUp(folder + "/short.png", rgba, 3, 2));
    EXPECT_FALSE(Tessarine::WritePngRgbaBottomUp(folder + "/zero.png", rgba, 0, 2));
    EXPECT_FALSE(Tessarine::WritePngRgbaBottomUp(folder + "/no/such/dir.png", rgba, 2, 2));
    EXPECT_FALSE(FileExists(folder + "/short.png"));
    // A write that fails must not leave its temporary file behind either.
    EXPECT_FALSE(FileExists(folder + "/no/such/dir.png.tmp"));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace appcontroller_test

#include "platform/AppController.h"

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCTime.h"
#include "platform/AppStore.h"
#include "platform/ChannelBridge.h"
#include "platform/ChannelService.h"
#include "platform/InputView.h"
#include "platform/LocalNotifications.h"
#include "platform/PublisherService.h"
#include "platform/ShellScreenshot.h"
#include "platform/StartupRegistrations.h"
#include "ui/controls/CTextField.h"

namespace Tessarine {

namespace appcontroller_detail {

std::atomic<bool> g_shellQuitRequested(false);

// The reminder's texts: the goddess has a stamina feast ready; and the key of
// the action text (the screen is locked: open the game to collect stamina).
const char* const kReminderAlertBody = "女神已为你备好丰盛的体力大餐，快来享用吧！";
const char* const kReminderAlertActionKey = "锁屏中，打开游戏即可领取体力";
const int kReminderHours[3] = {12, 18, 21};

// The publisher's game id and app key are read before the application loads
// its configuration: from the base file (a downloaded update first).
const char* const kPublisherConfigFile = "config/rn_client.xml";

void OnPublisherInitialized(const char* result) {
    cocos2d::CCLogDebug("%s", result ? result : "");
    PublisherService::shared().setAutoRotation(true);
    PublisherService::shared().setDebugMode(false);
}

void OnPublisherLeavePlatform(const char* text) {
    cocos2d::CCLog("%s", text ? text : "");
}

void OnPublisherLogout(const char* text) {
    cocos2d::CCLog("%s", text ? text : "");
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(true);
}

// The director purges itself on the turn after end(); the flag that says so
// is the director's own, read through a member pointer its subclass may take.
struct DirectorEndPeek : cocos2d::CCDirector {
    static bool willPurge(cocos2d::CCDirector* director) {
        bool cocos2d::CCDirector::*flag = &DirectorEndPeek::m_bPurgeDirecotorInNextLoop;
        return director->*flag;
    }
};

// Table loaders still reading files when the director takes the file
// utilities down would read freed memory.
const double kTableLoaderWaitSeconds = 30.0;

void CloseTableLoadersBeforeEnd() {
    if (!CloseTableLoaders(kTableLoaderWaitSeconds))
        cocos2d::CCLog("AppController: %d table loaders still run at exit", RunningTableLoaders());
}

int OnShellSDLEvent(void* userdata, SDL_Event* event) {
    if (userdata && event) {
        const uint8_t windowEvent = event->type == SDL_WINDOWEVENT ? event->window.event : 0;
        static_cast<AppController*>(userdata)->handleWindowSystemEvent(event->type, windowEvent);
    }
    return 0;
}

void OnShellQuitSignal(int) {
    AppController::requestQuit();
}

// SIGINT and SIGTERM end the game the way closing its window does, so the
// exit sequence still runs; the previous handlers come back afterwards.
class QuitSignalScope {
public:
    QuitSignalScope() {
        struct sigaction action = {};
        action.sa_handler = &OnShellQuitSignal;
        sigemptyset(&action.sa_mask);
        m_bInstalled =
            sigaction(SIGINT, &action, &m_OldInt) == 0 && sigaction(SIGTERM, &action, &m_OldTerm) == 0;
    }
    ~QuitSignalScope() {
        if (!m_bInstalled) return;
        sigaction(SIGINT, &m_OldInt, nullptr);
        sigaction(SIGTERM, &m_OldTerm, nullptr);
    }

private:
    struct sigaction m_OldInt = {};
    struct sigaction m_OldTerm = {};
    bool m_bInstalled = false;
};

bool IsFolder(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The command line's replacements of configuration values, applied again
// after every load of the configuration (an update may reload it).
struct ShellConfigOverrides {
    std::string serverHost;
    int serverPort = 0;
    std::string updateUrl;
};
ShellConfigOverrides g_shellConfigOverrides;

void ApplyShellConfigOverrides(kdx_singlebyte::XmlParse& config) {
    const ShellConfigOverrides& overrides = g_shellConfigOverrides;
    if (!overrides.serverHost.empty()) {
        config.AddAttribEx("svrlist_net/address") = overrides.serverHost.c_str();
        config.AddAttribEx("svrlist_net/port").Format("%d", overrides.serverPort);
        cocos2d::CCLog("AppController: server list at %s:%d", overrides.serverHost.c_str(), overrides.serverPort);
    }
    if (!overrides.updateUrl.empty()) {
        // Every layer's update servers give way to the one named.
        config.DelNode("Download", 1);
        config.AddNode("Download")->AddAttrib("Url") = overrides.updateUrl.c_str();
        cocos2d::CCLog("AppController: update service at %s", overrides.updateUrl.c_str());
    }
}

}  // namespace appcontroller_detail

// ---------------------------------------------------------------------------
// Notices

ShellNotice ShellNoticeForSDLEvent(uint32_t eventType, uint8_t windowEvent) {
    switch (eventType) {
        case SDL_WINDOWEVENT:
            // Focus is left alone: a desktop window without it is still on
            // screen, and a paused director would stop polling the server.
            switch (windowEvent) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return kShellNoticeDidEnterBackground;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    return kShellNoticeWillEnterForeground;
                default:
                    return kShellNoticeNone;
            }
        case SDL_APP_WILLENTERBACKGROUND:
            return kShellNoticeWillResignActive;
        case SDL_APP_DIDENTERBACKGROUND:
            return kShellNoticeDidEnterBackground;
        case SDL_APP_WILLENTERFOREGROUND:
            return kShellNoticeWillEnterForeground;
        case SDL_APP_DIDENTERFOREGROUND:
            return kShellNoticeDidBecomeActive;
        case SDL_APP_LOWMEMORY:
            return kShellNoticeMemoryWarning;
        case SDL_APP_TERMINATING:
            return kShellNoticeWillTerminate;
        default:
            return kShellNoticeNone;
    }
}

const char* ShellNoticeName(ShellNotice notice) {
    switch (notice) {
        case kShellNoticeWillResignActive:
            return "applicationWillResignActive";
        case kShellNoticeDidBecomeActive:
            return "applicationDidBecomeActive";
        case kShellNoticeDidEnterBackground:
            return "applicationDidEnterBackground";
        case kShellNoticeWillEnterForeground:
            return "applicationWillEnterForeground";
        case kShellNoticeWillTerminate:
            return "applicationWillTerminate";
        case kShellNoticeMemoryWarning:
            return "applicationDidReceiveMemoryWarning";
        case kShellNoticeNone:
            break;
    }
    return "none";
}

// ---------------------------------------------------------------------------
// RootViewController

bool RootViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == kOrientationLandscapeRight || orientation == kOrientationLandscapeLeft;
}

void RootViewController::didReceiveMemoryWarning() {
    if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->purgeCachedData();
}

// ---------------------------------------------------------------------------
// AppController

AppController::AppController(AppDelegate& app)
    : m_App(app),
      m_MainThread(std::this_thread::get_id()),
      m_bLaunched(false),
      m_bActive(true),
      m_bInBackground(false),
      m_bWatching(false) {}

AppController::~AppController() {
    removeEventWatch();
}

void AppController::requestQuit() {
    appcontroller_detail::g_shellQuitRequested.store(true);
}

bool AppController::isQuitRequested() {
    return appcontroller_detail::g_shellQuitRequested.load();
}

void AppController::clearQuitRequest() {
    appcontroller_detail::g_shellQuitRequested.store(false);
}

bool AppController::didFinishLaunching(const ShellOptions& options) {
    // The daily reminders, and the icon badge cleared.
    scheduleDailyReminders();
    LocalNotificationCenter::shared().setApplicationIconBadgeNumber(0);

    // The window with the GL view; the root view controller keeps the game
    // in landscape (the frame is landscape and never rotates here).
    if (!createView(options.view)) return false;

    // The platform store's observer. (A desktop window has no status bar to
    // hide.)
    AppStore::defaultStore()->loadStore();

    // The publisher's and the channel store's services.
    initPublisher();
    ChannelService& channel = ChannelService::shared();
    channel.setDataLogging(false);
    channel.setRechargeEntry(true);

    // The channel authentication name.
    m_App.SetAuth(kChannelAuthName);

    // A tap on a text field opens the text input of the window.
    InstallPlatformInput();

    // The application's start, with its hooks into the libraries above it
    // (it runs the start-up registrations itself). Frames come later.
    InstallApplicationHooks();
    applyConfigOverrides(options);
    OpenTableLoaders();
    if (m_App.runFrames(0) < 0) {
        cocos2d::CCLog("AppController::didFinishLaunching() faild: the application did not start");
        return false;
    }
    m_bLaunched = true;

    // The publisher's logout returns to the login scene; from now on the
    // login scene may be shown (the first frame hands over to it).
    registerPublisherLogout();
    m_App.setShellReady(true);
    return true;
}

void AppController::scheduleDailyReminders() {
    using namespace appcontroller_detail;
    LocalNotification reminder;
    reminder.year = 2000;
    reminder.month = 1;
    reminder.day = 1;
    reminder.minute = 0;
    reminder.second = 0;
    reminder.timeZone.clear();
    reminder.repeatInterval = LocalNotification::kRepeatDay;
    reminder.soundName = LocalNotificationCenter::kDefaultSoundName;
    reminder.applicationIconBadgeNumber = 1;
    reminder.alertBody = kReminderAlertBody;
    reminder.alertAction = LocalizedBundleString(kReminderAlertActionKey);
    // One notification, rescheduled with each hour; earlier launches' stay.
    for (int hour : kReminderHours) {
        reminder.hour = hour;
        LocalNotificationCenter::shared().scheduleLocalNotification(reminder);
    }
}

bool AppController::createView(ShellViewMode mode) {
    cocos2d::CCViewBackend backend = mode == kShellViewWindow      ? cocos2d::kCCViewBackendWindow
                                     : mode == kShellViewOffscreen ? cocos2d::kCCViewBackendOffscreen
                                                                   : cocos2d::kCCViewBackendNone;
    if (backend == cocos2d::kCCViewBackendWindow && !HasWindowSystem()) {
        cocos2d::CCLog(
            "AppController::createView() faild: no display for a window; try --offscreen or --no-view");
        return false;
    }
    cocos2d::CCEGLView::setBackend(backend, static_cast<float>(kFrameWidth),
                                   static_cast<float>(kFrameHeight));
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    view->setWindowTitle("Tessarine");
    // A game asked to show itself that can't would run unseen: it stops. SDL
    // puts a window on its offscreen driver when there is no display.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    const bool unseenWindow =
        backend == cocos2d::kCCViewBackendWindow && driver && std::strcmp(driver, "offscreen") == 0;
    if (backend != cocos2d::kCCViewBackendNone && (view->getViewBackend() != backend || unseenWindow)) {
        cocos2d::CCLog("AppController::createView() faild: no %s view (%s)",
                       backend == cocos2d::kCCViewBackendWindow ? "window" : "offscreen",
                       backend == cocos2d::kCCViewBackendWindow ? "no display? try --offscreen or --no-view"
                                                                : "no OpenGL ES 2.0; try --no-view");
        return false;
    }
    if (view->getViewBackend() != cocos2d::kCCViewBackendNone) installEventWatch();
    return true;
}

void AppController::initPublisher() {
    using namespace appcontroller_detail;
    // The game id and app key are the publisher's; the configuration holds them.
    kdx_singlebyte::XmlParse config;
    LoadXmlFromFile(config, kPublisherConfigFile, false, false);
    std::string gameId;
    std::string appKey;
    if (!PublisherService::ReadConfig(config, gameId, appKey))
        cocos2d::CCLog("AppController::initPublisher() faild: no %s or %s in %s",
                       PublisherService::kConfigGameId, PublisherService::kConfigAppKey,
                       kPublisherConfigFile);
    const std::string customInfo = PublisherService::BuildCustomInfo(appKey.c_str());
    PublisherService& publisher = PublisherService::shared();
    publisher.initialize(gameId.c_str(), customInfo.c_str(),
                         PublisherService::TextCallback(&OnPublisherInitialized));
    publisher.setLeavePlatformCallback(PublisherService::TextCallback(&OnPublisherLeavePlatform));
}

void AppController::registerPublisherLogout() {
    PublisherService::shared().setLogoutCallback(
        PublisherService::TextCallback(&appcontroller_detail::OnPublisherLogout));
}

void AppController::applyConfigOverrides(const ShellOptions& options) {
    using namespace appcontroller_detail;
    g_shellConfigOverrides.serverHost = options.serverHost;
    g_shellConfigOverrides.serverPort = options.serverPort;
    g_shellConfigOverrides.updateUrl = options.updateUrl;
    AppDelegate::s_pfnConfigLoaded = &ApplyShellConfigOverrides;
}

void AppController::installEventWatch() {
    if (m_bWatching) return;
    SDL_AddEventWatch(&appcontroller_detail::OnShellSDLEvent, this);
    m_bWatching = true;
}

void AppController::removeEventWatch() {
    if (!m_bWatching) return;
    SDL_DelEventWatch(&appcontroller_detail::OnShellSDLEvent, this);
    m_bWatching = false;
}

int AppController::runLoop(int frames) {
    int drawn = 0;
    while (cocos2d::CCDirector::hasSharedDirector()) {
        if (frames > 0 && drawn >= frames) break;
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        if (isQuitRequested()) {
            clearQuitRequest();
            cocos2d::CCLog("AppController: quit requested");
            director->end();
        }
        cocos2d::CCDisplayLinkDirector* link = dynamic_cast<cocos2d::CCDisplayLinkDirector*>(director);
        const bool animating = !link || link->isAnimationRunning();
        // In the background the director draws nothing and reads no events:
        // the window is read here so the way back (or a close) is heard.
        if (!animating && cocos2d::CCEGLView::hasSharedOpenGLView())
            cocos2d::CCEGLView::sharedOpenGLView()->pollEvents();
        double interval = animating ? m_App.getAnimationInterval() : kBackgroundPollSeconds;
        if (!(interval > 0.0) || interval > 1.0) interval = 1.0 / 60.0;
        const bool stepped = cocos2d::CCClock::isStepped();
        if (stepped) cocos2d::CCClock::advance(interval);
        const int64_t frameStart = cocos2d::CCClock::nowMicros();
        // This turn purges the director (a closed window, a quit, the game's
        // own end): the exit runs and the file utilities go.
        if (appcontroller_detail::DirectorEndPeek::willPurge(director)) prepareForEnd();
        director->mainLoop();
        if (animating && cocos2d::CCDirector::hasSharedDirector()) ++drawn;
        if (stepped) continue;
        const int64_t spent = cocos2d::CCClock::nowMicros() - frameStart;
        const int64_t wanted = static_cast<int64_t>(interval * 1e6);
        if (spent >= 0 && spent < wanted)
            std::this_thread::sleep_for(std::chrono::microseconds(wanted - spent));
    }
    return drawn;
}

bool AppController::saveScreenshot(const std::string& path) {
    if (!cocos2d::CCDirector::hasSharedDirector()) {
        cocos2d::CCLog("AppController::saveScreenshot(%s) faild: the game has ended", path.c_str());
        return false;
    }
    return SaveViewScreenshot(path);
}

void AppController::shutdown() {
    if (cocos2d::CCDirector::hasSharedDirector()) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        prepareForEnd();
        director->end();
        // The next turn purges it: the application's exit runs, the view goes.
        director->mainLoop();
    }
    m_bLaunched = false;
    InputView::CloseCurrent();
    CTextField::setShowInputFunc(nullptr);
    removeEventWatch();
    if (cocos2d::CCEGLView::hasSharedOpenGLView()) cocos2d::CCEGLView::sharedOpenGLView()->end();
}

void AppController::prepareForEnd() {
    // The window's teardown reports it hidden: that is no trip to the
    // background for a game that has ended.
    removeEventWatch();
    m_bLaunched = false;
    appcontroller_detail::CloseTableLoadersBeforeEnd();
}

// ---- life-cycle notices ----

void AppController::applicationWillResignActive() {
    if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->pause();
}

void AppController::applicationDidBecomeActive() {
    if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->resume();
}

void AppController::applicationDidEnterBackground() {
    m_App.applicationDidEnterBackground();
}

void AppController::applicationWillEnterForeground() {
    m_App.applicationWillEnterForeground();
}

void AppController::applicationWillTerminate() {}

void AppController::applicationDidReceiveMemoryWarning() {
    if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->purgeCachedData();
    // The view controller hears the warning too, as on the phone.
    m_RootViewController.didReceiveMemoryWarning();
}

void AppController::handleNotice(ShellNotice notice) {
    // Before the start and after the end there is no game to tell.
    if (!m_bLaunched || !cocos2d::CCDirector::hasSharedDirector()) return;
    switch (notice) {
        case kShellNoticeWillResignActive:
            if (!m_bActive) return;
            m_bActive = false;
            applicationWillResignActive();
            break;
        case kShellNoticeDidBecomeActive:
            if (m_bActive) return;
            m_bActive = true;
            applicationDidBecomeActive();
            break;
        case kShellNoticeDidEnterBackground:
            if (m_bInBackground) return;
            m_bInBackground = true;
            applicationDidEnterBackground();
            break;
        case kShellNoticeWillEnterForeground:
            if (!m_bInBackground) return;
            m_bInBackground = false;
            applicationWillEnterForeground();
            break;
        case kShellNoticeWillTerminate:
            applicationWillTerminate();
            break;
        case kShellNoticeMemoryWarning:
            applicationDidReceiveMemoryWarning();
            break;
        case kShellNoticeNone:
            return;
    }
    cocos2d::CCLog("AppController: %s", ShellNoticeName(notice));
}

void AppController::handleWindowSystemEvent(uint32_t eventType, uint8_t windowEvent) {
    if (std::this_thread::get_id() != m_MainThread) return;
    handleNotice(ShellNoticeForSDLEvent(eventType, windowEvent));
}

// ---------------------------------------------------------------------------
// The program

bool HasWindowSystem() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && driver[0])
        return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

std::string DefaultBundleDir() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size() - 1) return "build/bundle";
    std::string exe(buffer.data(), static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "build/bundle";
    // <build>/bin/tessarine -> <build>/bundle
    return exe.substr(0, slash) + "/../bundle";
}

int RunShell(const ShellOptions& options, AppDelegate& app) {
    cocos2d::CCSetDebugLogEnabled(options.debugLog);
    const std::string bundle = options.bundleDir.empty() ? DefaultBundleDir() : options.bundleDir;
    if (!appcontroller_detail::IsFolder(bundle)) {
        std::fprintf(stderr, "tessarine: no application bundle at %s\n", bundle.c_str());
        return 1;
    }
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    files->setBundleRoot(bundle);
    // An empty folder is the default one under $XDG_DATA_HOME.
    files->setWritablePath(options.dataDir);

    appcontroller_detail::QuitSignalScope signals;
    AppController::clearQuitRequest();
    AppController controller(app);
    int status = 0;
    if (!controller.didFinishLaunching(options)) {
        std::fprintf(stderr, "tessarine: the game could not start (see the log above)\n");
        status = 1;
    } else {
        controller.runLoop(options.frames);
        if (!options.screenshot.empty() && !controller.saveScreenshot(options.screenshot)) {
            std::fprintf(stderr, "tessarine: no screenshot written to %s\n", options.screenshot.c_str());
            status = 1;
        }
    }
    controller.shutdown();
    return status;
}

int ShellMain(int argc, const char* const* argv) {
    ShellOptions options;
    std::string error;
    if (!ParseShellOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tessarine: %s\n%s", error.c_str(), ShellUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(ShellUsage(), stdout);
        return 0;
    }
    // Made here rather than as a static: its constructor reaches other
    // files' statics, which are only certain to exist once main runs.
    AppDelegate app;
    return RunShell(options, app);
}

}  // namespace Tessarine

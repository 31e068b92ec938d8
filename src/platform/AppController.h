#pragma once
// The Linux shell around the engine, in place of the phone's application
// controller: it prepares the daily reminders, the GL view (an SDL window,
// offscreen, or none), the platform services' stand-ins and the channel auth
// name, hands control to the application object, and afterwards only turns
// the window system's notices into the application's life-cycle calls.
//
//   Tessarine::AppDelegate app;           // bundle and data folders set first
//   Tessarine::AppController shell(app);
//   if (shell.didFinishLaunching(options)) {
//       shell.runLoop(options.frames);
//       shell.saveScreenshot("last.png");
//   }
//   shell.shutdown();

#include <cstdint>
#include <string>
#include <thread>

#include "platform/ShellOptions.h"

namespace Tessarine {

class AppDelegate;

// The phone's life-cycle notices, as the window system gives them here.
enum ShellNotice {
    kShellNoticeNone,
    kShellNoticeWillResignActive,
    kShellNoticeDidBecomeActive,
    kShellNoticeDidEnterBackground,
    kShellNoticeWillEnterForeground,
    kShellNoticeWillTerminate,
    kShellNoticeMemoryWarning,
};

// The notice an SDL event stands for: a window minimised or hidden is the
// background, restored or shown the way back (focus changes are no notice:
// the window stays on screen); SDL's own application events, which mobile
// systems send, map one to one. kShellNoticeNone for every other event.
// windowEvent is read only for SDL_WINDOWEVENT.
ShellNotice ShellNoticeForSDLEvent(uint32_t eventType, uint8_t windowEvent);
const char* ShellNoticeName(ShellNotice notice);

// The controller of the game's view: landscape only.
class RootViewController {
public:
    // Interface orientations: 3 landscape right, 4 landscape left.
    static constexpr int kOrientationLandscapeRight = 3;
    static constexpr int kOrientationLandscapeLeft = 4;
    // The mask of both landscape orientations.
    static constexpr unsigned kLandscapeMask = 24;

    bool shouldAutorotateToInterfaceOrientation(int orientation) const;
    unsigned supportedInterfaceOrientations() const { return kLandscapeMask; }
    bool shouldAutorotate() const { return true; }
    // The director's cached data goes.
    void didReceiveMemoryWarning();
};

class AppController {
public:
    // The frame the window is made with, in pixels (landscape).
    static constexpr int kFrameWidth = 1280;
    static constexpr int kFrameHeight = 720;
    // While the animation is stopped (in the background) the window is still
    // read this often, so the way back is heard.
    static constexpr double kBackgroundPollSeconds = 0.1;

    explicit AppController(AppDelegate& app);
    ~AppController();

    // The launch sequence: reminders, badge, view, store, publisher, channel,
    // SetAuth, the application's start, the logout notice, the shell-ready
    // flag. False when the view asked for can't be made or the application
    // did not start (nothing runs then).
    bool didFinishLaunching(const ShellOptions& options);

    // Runs frames at the application's frame interval (or, on the stepped
    // clock, advances it by that interval per frame without waiting) until the
    // director ends, a quit is requested, or `frames` frames ran (0: no
    // limit). Returns the number of frames drawn.
    int runLoop(int frames);

    // The last frame as PNG; false without a GL view or when writing fails.
    bool saveScreenshot(const std::string& path);

    // Ends the director when it still runs (the application's exit runs,
    // the view goes) and stops listening to the window. Safe to call twice.
    void shutdown();

    // Asks the loop to end the director at its next turn (safe from a signal
    // handler).
    static void requestQuit();
    static bool isQuitRequested();
    static void clearQuitRequest();

    // ---- life-cycle notices ----

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();
    // Delivers one notice. Resign and become active alternate, as do
    // background and foreground: a repeated notice (a window minimised and
    // then hidden) is delivered once.
    void handleNotice(ShellNotice notice);
    // An event of the window system: its notice, when it has one, is
    // delivered; events from other threads than the controller's are ignored.
    void handleWindowSystemEvent(uint32_t eventType, uint8_t windowEvent);

    bool isActive() const { return m_bActive; }
    bool isInBackground() const { return m_bInBackground; }
    bool isLaunched() const { return m_bLaunched; }
    RootViewController& getRootViewController() { return m_RootViewController; }

private:
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    void scheduleDailyReminders();
    // False when a window or offscreen view was asked for and none could be made.
    bool createView(ShellViewMode mode);
    void initPublisher();
    void registerPublisherLogout();
    // The server-list service and the update service of the command line,
    // applied whenever the application loads its configuration.
    void applyConfigOverrides(const ShellOptions& options);
    // Before the director's end: no more notices, and no table loader left
    // reading through the file utilities the end takes down.
    void prepareForEnd();
    void installEventWatch();
    void removeEventWatch();

    AppDelegate& m_App;
    RootViewController m_RootViewController;
    std::thread::id m_MainThread;
    bool m_bLaunched;
    bool m_bActive;
    bool m_bInBackground;
    bool m_bWatching;
};

// The program: options, launch, frames, screenshot and exit; the process's
// exit status (0 done, 1 the game could not start or the screenshot failed,
// 2 a bad command line).
int ShellMain(int argc, const char* const* argv);

// The program after its options were read, with the application object the
// caller made (the folders are set here). Returns the exit status.
int RunShell(const ShellOptions& options, AppDelegate& app);

// Whether a window can be shown: SDL_VIDEODRIVER names a driver other than
// "offscreen" and "dummy", or, without it, DISPLAY or WAYLAND_DISPLAY is set.
bool HasWindowSystem();

// The bundle next to the program (<program folder>/../bundle), or
// "build/bundle" when the program's path can't be read.
std::string DefaultBundleDir();

}  // namespace Tessarine

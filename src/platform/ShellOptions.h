#pragma once
// The client program's command line:
//   tessarine [--offscreen | --no-view] [--frames N] [--screenshot FILE]
//             [--bundle DIR] [--data-dir DIR] [--server HOST:PORT]
//             [--update URL] [--debug-log]
// Each option also takes its value after "=" (--frames=60).

#include <string>

namespace Tessarine {

enum ShellViewMode {
    kShellViewWindow,     // an SDL window on the display (the default)
    kShellViewOffscreen,  // the same GL path without a display
    kShellViewNone,       // no GL at all: the game runs, nothing is drawn
};

struct ShellOptions {
    ShellViewMode view = kShellViewWindow;
    // Quit after this many frames; 0 runs until the window closes.
    int frames = 0;
    // A PNG of the last frame is written here when not empty.
    std::string screenshot;
    // Empty: the program's default (the bundle beside build/bin, the data
    // folder under $XDG_DATA_HOME).
    std::string bundleDir;
    std::string dataDir;
    // The server-list service; empty host: the configuration's.
    std::string serverHost;
    int serverPort = 0;
    // The update service; empty: the configuration's "Download" elements.
    std::string updateUrl;
    // The engine's debug lines (step markers, cache housekeeping) are written too.
    bool debugLog = false;
    bool help = false;
};

// Fills out from argv[1..argc-1]. False with a one-line reason in error for
// an unknown option, a missing or malformed value, or options that exclude
// each other (--offscreen with --no-view, --screenshot with --no-view).
bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& out, std::string& error);

// The usage text printed for --help and after a bad command line.
const char* ShellUsage();

// "http://" followed by a host, without blanks, quotes or angle brackets.
bool IsUpdateServiceUrl(const std::string& text);

// "HOST:PORT" or "[HOST]:PORT" (IPv6), port 1..65535. False when malformed.
bool ParseHostPort(const std::string& text, std::string& host, int& port);

}  // namespace Tessarine

/*
 * Turns the command line into a ShellOptions or a one-line error. ParseShellOptions looks each
 * argument up in kShellOptionNames, takes a value from the text after "=" or from the next
 * argument, and has numbers, host and port pairs and addresses checked by the small parsers above
 * it. Results are collected in a local copy and reach the caller's object only when the whole line
 * is good. Checks that involve two options come after the loop, so the order on the command line
 * does not matter.
 */
#include "platform/ShellOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Tessarine {

namespace shelloptions_detail {

// A whole decimal number in [minValue, maxValue]; no sign, blanks or suffix.
bool ParseBoundedInt(const std::string& text, long minValue, long maxValue, int& out) {
    // Ten digits are enough for INT_MAX, and leading zeros count: "0060" is 60, while the eleven
    // characters of "00000000060" are refused.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // strtol sets errno when a number overflows but does not clear it on success, so an older
    // error would make a good number fail.
    errno = 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0 || value < minValue || value > maxValue) return false;
    out = static_cast<int>(value);
    return true;
}

// A new option needs a kind here, a row in kShellOptionNames, a case in the switch of
// ParseShellOptions and a line in ShellUsage.
enum OptionKind {
    kFlagOffscreen,
    kFlagNoView,
    kFlagHelp,
    kFlagDebugLog,
    kValueFrames,
    kValueScreenshot,
    kValueBundle,
    kValueDataDir,
    kValueServer,
    kValueUpdate
};

struct OptionName {
    const char* name;
    OptionKind kind;
    bool takesValue;
};

const OptionName kShellOptionNames[] = {
    {"--offscreen", kFlagOffscreen, false}, {"--no-view", kFlagNoView, false},
    {"--help", kFlagHelp, false},           {"-h", kFlagHelp, false},
    {"--debug-log", kFlagDebugLog, false},
    {"--frames", kValueFrames, true},       {"--screenshot", kValueScreenshot, true},
    {"--bundle", kValueBundle, true},       {"--data-dir", kValueDataDir, true},
    {"--server", kValueServer, true},       {"--update", kValueUpdate, true},
};

}  // namespace shelloptions_detail

const char* ShellUsage() {
    return "usage: tessarine [options]\n"
           "  --offscreen          draw without a display (SDL offscreen driver)\n"
           "  --no-view            no renderer at all\n"
           "  --frames N           quit after N frames\n"
           "  --screenshot FILE    write the last frame as PNG (needs a view)\n"
           "  --bundle DIR         the application bundle (default: <build>/bundle beside bin/)\n"
           "  --data-dir DIR       the writable folder (default: $XDG_DATA_HOME/tessarine)\n"
           "  --server HOST:PORT   the server-list service (default: from configuration)\n"
           "  --update URL         the update service, http://HOST[:PORT]/... (default: from configuration)\n"
           "  --debug-log          also write the debug lines (off by default)\n"
           "  --help               this text\n";
}

// Splits the text first, then checks both halves the same way. "[a:b]:80" has its closing bracket
// at 4 and gives "a:b" and "80"; "host:80" splits at 4 and gives "host" and "80".
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    std::string h;
    std::string p;
    if (!text.empty() && text[0] == '[') {
        size_t close = text.find(']');
        // A colon must follow the bracket directly. "[a:b]" fails the length test, which also
        // keeps the index in the last test within the text.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
        // An unbracketed IPv6 address can't be told from its port.
        if (h.find(':') != std::string::npos) return false;
    }
    // Stops ":80" and "[]:80", which both leave an empty host.
    if (h.empty() || h.find_first_of(" \t\r\n") != std::string::npos) return false;
    int value = 0;
    if (!shelloptions_detail::ParseBoundedInt(p, 1, 65535, value)) return false;
    host = h;
    port = value;
    return true;
}

bool IsUpdateServiceUrl(const std::string& text) {
    static const char kScheme[] = "http://";
    const size_t schemeLength = sizeof(kScheme) - 1;
    if (text.compare(0, schemeLength, kScheme) != 0) return false;
    const size_t hostEnd = text.find_first_of("/:", schemeLength);
    if (hostEnd == schemeLength || text.size() == schemeLength) return false;
    return text.find_first_of(" \t\r\n\"<>") == std::string::npos;
}

bool ParseShellOptions(int argc, const char* const* argv, ShellOptions& out, std::string& error) {
    using namespace shelloptions_detail;
    ShellOptions parsed;
    // Kept apart until the end, because the single view field could not show that both were given.
    bool offscreen = false;
    bool noView = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        std::string name = arg;
        std::string value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        // The first "=" ends the name, so "--bundle=a=b" has the value "a=b". Short options are
        // not split: "-h=1" is unknown.
        if (name.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const OptionName* option = nullptr;
        for (const OptionName& candidate : kShellOptionNames)
            if (name == candidate.name) option = &candidate;
        if (!option) {
            error = "unknown argument: " + std::string(arg);
            return false;
        }
        if (!option->takesValue && inlineValue) {
            error = name + " takes no value";
            return false;
        }
        if (option->takesValue && !inlineValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, so "--bundle --help" sets
            // bundleDir to "--help"; the increment keeps the loop from reading it again.
            value = argv[++i];
        }
        // An empty value counts as missing, because an empty field in ShellOptions means that the
        // option was not given.
        if (option->takesValue && value.empty()) {
            error = name + " needs a value";
            return false;
        }
        // A repeated option overwrites the earlier one, so the last "--frames" counts.
        switch (option->kind) {
            case kFlagOffscreen:
                offscreen = true;
                break;
            case kFlagNoView:
                noView = true;
                break;
            case kFlagHelp:
                // Parsing goes on, so a bad argument after --help still ends in an error.
                parsed.help = true;
                break;
            case kFlagDebugLog:
                parsed.debugLog = true;
                break;
            case kValueFrames:
                if (!ParseBoundedInt(value, 1, INT_MAX, parsed.frames)) {
                    error =
                        "--frames wants a whole number from 1 to " + std::to_string(INT_MAX) + ": " + value;
                    return false;
                }
                break;
            case kValueScreenshot:
                parsed.screenshot = value;
                break;
            case kValueBundle:
                parsed.bundleDir = value;
                break;
            case kValueDataDir:
                parsed.dataDir = value;
                break;
            case kValueServer:
                if (!ParseHostPort(value, parsed.serverHost, parsed.serverPort)) {
                    error = "--server wants HOST:PORT with a port from 1 to 65535: " + value;
                    return false;
                }
                break;
            case kValueUpdate:
                if (!IsUpdateServiceUrl(value)) {
                    error = "--update wants an http://HOST[:PORT]/... address: " + value;
                    return false;
                }
                parsed.updateUrl = value;
                break;
        }
    }
    if (offscreen && noView) {
        error = "--offscreen and --no-view exclude each other";
        return false;
    }
    parsed.view = noView ? kShellViewNone : offscreen ? kShellViewOffscreen : kShellViewWindow;
    if (noView && !parsed.screenshot.empty()) {
        error = "--screenshot needs a view (drop --no-view)";
        return false;
    }
    out = parsed;
    error.clear();
    return true;
}

}  // namespace Tessarine

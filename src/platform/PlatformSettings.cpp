/*
 * Looks up named settings and turns the network one into a state word. Get goes from the values
 * set in code through the application's configuration to a table of defaults, while Set and Reset
 * change the first of these layers alone. The table also decides which keys exist, as Get and Set
 * consult it before anything else. A lock guards the values set in code.
 */
#include "platform/PlatformSettings.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"

namespace Tessarine {

const char* const PlatformSettings::kNetState = "NetState";
const char* const PlatformSettings::kIPInterface = "IPInterface";
const char* const PlatformSettings::kLinkInterface = "LinkInterface";
const char* const PlatformSettings::kSignIn = "SignIn";
const char* const PlatformSettings::kSignInUid = "SignInUid";
const char* const PlatformSettings::kSignInToken = "SignInToken";

namespace platformsettings_detail {

struct KnownSetting {
    const char* key;
    const char* fallback;
};

// A new setting needs a row here; without one Get returns "" and Set does nothing.
const KnownSetting kKnownSettings[] = {
    {"NetState", "connected"}, {"IPInterface", ""},   {"LinkInterface", ""},
    {"SignIn", "success"},     {"SignInUid", "demo"}, {"SignInToken", "demo-token"},
};

// Null marks an unknown key, so callers test the pointer and not the text.
const char* FallbackOf(const char* key) {
    for (const KnownSetting& s : kKnownSettings)
        if (std::strcmp(s.key, key) == 0) return s.fallback;
    return nullptr;
}

std::mutex g_settingsLock;
std::map<std::string, std::string> g_settingsInCode;

const unsigned int kNetInternet = 0x10000u;
const unsigned int kNetLocalWifi = 1u;

}  // namespace platformsettings_detail

std::string PlatformSettings::Get(const char* key) {
    using namespace platformsettings_detail;
    if (!key) return std::string();
    const char* fallback = FallbackOf(key);
    if (!fallback) return std::string();
    {
        // The value is copied out under the lock, which is released before the configuration is
        // searched.
        std::lock_guard<std::mutex> lock(g_settingsLock);
        auto it = g_settingsInCode.find(key);
        if (it != g_settingsInCode.end()) return it->second;
    }
    if (AppDelegate* app = sharedAppDelegate()) {
        if (kdx_singlebyte::XmlNode* node = app->getConfig().FindFirstNode("Platform"))
            if (const kdx_singlebyte::XString* value = node->FindAttrib(key)) return value->c_str();
    }
    return fallback;
}

void PlatformSettings::Set(const char* key, const char* value) {
    using namespace platformsettings_detail;
    if (!key || !FallbackOf(key)) return;
    std::lock_guard<std::mutex> lock(g_settingsLock);
    // An empty text is still a value and hides the configuration; null is what removes the entry.
    if (value)
        g_settingsInCode[key] = value;
    else
        g_settingsInCode.erase(key);
}

void PlatformSettings::Reset() {
    using namespace platformsettings_detail;
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settingsInCode.clear();
}

unsigned int PlatformSettings::NetStateWord() {
    using namespace platformsettings_detail;
    const std::string state = Get(kNetState);
    if (state == "connected" || state == "wifi") return kNetInternet | kNetLocalWifi;
    if (state == "mobile") return kNetInternet;
    if (state == "offline") return 0;
    // A number: decimal, or hexadecimal with 0x.
    const char* text = state.c_str();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    // The whole text must be a number that fits 32 bits: "0x10001" gives the same word as
    // "connected", while "12abc" stops early and is refused. The minus is tested separately
    // because strtoull accepts it and wraps the result around.
    if (end != text && *end == '\0' && text[0] != '-' && value <= 0xFFFFFFFFull)
        return static_cast<unsigned int>(value);
    cocos2d::CCLog("PlatformSettings: unknown %s \"%s\", taken as connected", kNetState, text);
    return kNetInternet | kNetLocalWifi;
}

}  // namespace Tessarine

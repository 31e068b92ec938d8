#pragma once
// Small platform services the game asks of the engine.

#include <string>

namespace cocos2d {

// The clipboard lives in the engine; the other device facts are the platform
// shell's (src/platform), which every program with a shell links.
class CCUtil {
public:
    // text <- the clipboard's UTF-8 text: the system clipboard while a video
    // subsystem runs, else the process's own. Left unchanged when the
    // clipboard holds no text.
    static void getClipboardText(std::string& text);
    // Puts text on the clipboard getClipboardText reads; null or "" empties it.
    static void setClipboardText(const char* text);

    // 0x10000 when the internet is reachable, plus 1 when the local Wi-Fi
    // is; 0 offline.
    static unsigned int getNetState();
    // Nothing on this platform.
    static void showWirelessSettings();
    // The charge level in the low 8 bits, the charging state above them
    // (2 charging, 5 full); here always level 81, state 0.
    static unsigned int getBatteryState();
    // 32 lower-case hex digits, kept across runs.
    static std::string getDeviceId();
    // Writes the 6-byte hardware address as 12 lower-case hex digits into
    // buffer (at least 13 bytes, cleared by the caller); untouched when the
    // address cannot be read.
    static void macaddress(char* buffer);
    // The one-line device description sent with the account requests.
    static std::string getDeviceDescript();
};

}  // namespace cocos2d

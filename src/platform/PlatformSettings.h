#pragma once
// Settings of the platform stand-ins (network state, interface names, the
// publisher's scripted sign-in). Each is looked up in this order: a value set
// in code (the shell's options, tests), the attribute of the same name on the
// element "Platform" of the running application's configuration, then the
// default below. Lookups that reach the configuration belong to the main
// thread.
//
//   <Platform NetState="offline" IPInterface="eth0" SignIn="ask"/>

#include <string>

namespace Tessarine {

class PlatformSettings {
public:
    // "connected" (default) or "wifi": internet and local Wi-Fi; "mobile":
    // internet only; "offline": nothing; or the state word as a number.
    static const char* const kNetState;
    // The interface whose IPv4 address goes with the user id; empty (default):
    // the first non-loopback interface with one.
    static const char* const kIPInterface;
    // The interface whose hardware address makes the device id; empty
    // (default): the first non-loopback interface with one.
    static const char* const kLinkInterface;
    // The publisher's sign-in: "ask" shows the player its panel (account
    // name and password); otherwise a scripted result at once: "success"
    // (default, with the two keys below), "cancel" or "malformed".
    static const char* const kSignIn;
    static const char* const kSignInUid;    // default "demo"
    static const char* const kSignInToken;  // default "demo-token"

    // The value in force; "" for an unknown key.
    static std::string Get(const char* key);
    // Sets a value in code; null clears it so the configuration counts again.
    static void Set(const char* key, const char* value);
    // Clears every value set in code.
    static void Reset();

    // The network state word that kNetState names.
    static unsigned int NetStateWord();
};

}  // namespace Tessarine

#pragma once
// How game code reaches the platform's services: the publisher's sign-in,
// user centre and payment, the system's web pages and the start notice, and
// the native forms; results go back to the application object. Main thread.
// Several functions do nothing on this platform.

#include <string>

#include "base/Delegate.h"

namespace Tessarine {

// The channel authentication name the sign-in reports with.
extern const char* const kChannelAuthName;

// ---- the bridge functions ----

// Opens the publisher's sign-in; its result reaches LoginThirdAuth. The
// arguments are not used.
void ShowLoginDialog(bool, bool, int);
// Registers a leave-platform callback that logs its argument.
void GameExitAuth(bool);
void GamePaused();
// Opens the publisher's user centre with the parameter "0".
void ShowUserCenter(int, ...);
// The account form: mode 1 (bind) when a, else 3 (change the remembered
// account's password) when b, else 2 (change password), with the application
// object's remembered account name (its user id).
void ShowChangePasswordDialog(bool a, bool b);
// The text input for a game text field (a cocos2d::CCTextFieldTTF*) with
// its current text.
void ShowInput(void* target, const char* text);
void PaymentAuth(const char*, int, const char*, const char*, const char*, const char*);
// Starts a publisher payment: server id, amount as "%d.00", product name and
// the custom info (the application object's payment user id, order id, ext).
// The other arguments are not used.
void PaymentAuthEx(const char*, int amount, const char*, const char*, const char* serverId, const char*,
                   const char*, const char* productName);
// Open the forum page, or the store page of a newer version; nothing for an
// empty address. Here the address is only logged.
void ShowAppBBS(const char* url);
void UpdateAppInMarket(const char* url);
// The server's payment token update (packet 12); nothing to do here.
void UpdateToken(const char*, const char*);
// The game server accepted or refused the login of the last sign-in: the
// publisher's service keeps a sign-in from its panel only once accepted.
void SignInAnswered(bool accepted);
// Posts the start notice to url on a worker; the answer is only logged.
void NotifyRunMe(const char* url, const char* json, const char* platform);

// The account forms' requests to the application object.
void _App_LoginAuth(const char* name, const char* password);
void _App_CreateAuth(const char* name, const char* password);
void _App_BindAccount(const char* name, const char* password);
void _App_ChangePassword(const char* name, const char* password);
void _App_ChangePasswordOutGame(const char* name);

// ---- the pieces, for the shell and tests ----

class ChannelBridge {
public:
    // What a sign-in result makes of LoginThirdAuth's arguments. Without
    // texts the call passes null for url, token and platform.
    struct ThirdAuth {
        int code = -1;
        bool hasTexts = false;
        std::string url;
        std::string token;
        std::string platform;
    };
    typedef KDX::Delegate<void(int, const char*, const char*, const char*)> ThirdAuthHandler;

    // "login-cancel" gives code -1 without texts; any other result is read as
    // a JSON object whose "uid" and "token" (missing or not JSON: empty) give
    // code 1, url uid#address, the token and the channel auth name. Texts
    // that are not ASCII become empty.
    static ThirdAuth SignInResultToThirdAuth(const char* result, const std::string& address);
    // The sign-in completion: reads the address and hands the result on.
    static void OnSignInResult(const char* result);
    // Where sign-in results go until the application object takes them.
    static void SetThirdAuthHandler(const ThirdAuthHandler& handler);

    // "%d.00".
    static std::string FormatAmount(int amount);
    // The payment custom info, pretty-printed JSON: userId, orderId (decimal
    // Unix seconds), ext "111".
    static std::string BuildPaymentCustomInfo(const std::string& userId, long long unixSeconds);

    // The start notice's body: "json=" and "&platform=" with both values
    // form-encoded.
    static std::string BuildRunMeBody(const char* json, const char* platform);
    // Characters other than letters, digits and "-._~" as %XX.
    static std::string FormEncode(const char* text);
    // Waits for every start notice under way (tests, and before exit).
    static void WaitForRunMeNotices();
};

}  // namespace Tessarine

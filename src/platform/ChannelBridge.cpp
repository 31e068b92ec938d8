/*
 * Connects game calls to the publisher's service, the native forms and the application object, and
 * posts start notices over plain sockets. A sign-in result arrives as text, is turned into a code
 * with optional texts, and goes to one installed handler. Payments travel the other way, gathered
 * into a request whose completion is only logged. Each start notice gets its own thread, kept in a
 * shared locked list until WaitForRunMeNotices() joins it or the process ends. The account form
 * requests are plain forwards that do nothing without an application object.
 */
#include "platform/ChannelBridge.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "base/HttpConnect.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCTextFieldTTF.h"
#include "cocos2d/CCTime.h"
#include "platform/AppStore.h"
#include "platform/CreateAccountView.h"
#include "platform/InputView.h"
#include "platform/PlatformJson.h"
#include "platform/PublisherService.h"

namespace Tessarine {

const char* const kChannelAuthName = "KZ";

namespace channelbridge_detail {

// Set by SetThirdAuthHandler() and read by OnSignInResult() without a lock, so both belong on the
// same thread.
ChannelBridge::ThirdAuthHandler g_thirdAuthHandler;

// The start notices under way. Waited for by WaitForRunMeNotices; at exit
// the ones still running are let go with the process.
struct RunMeWorkers {
    std::mutex lock;
    std::vector<std::thread> threads;
    // Destroying a std::thread that is still joinable ends the process through std::terminate, so
    // the remaining ones are detached first.
    ~RunMeWorkers() {
        for (std::thread& t : threads)
            if (t.joinable()) t.detach();
    }
};
RunMeWorkers g_runMeWorkers;

// The answer read is cut here; only its size is logged.
const size_t kMaxRunMeAnswer = 64 * 1024;
// Applies to each single receive or send, not to the whole exchange. It is set after the
// connection is made, so connecting is not covered by it.
const int kRunMeTimeoutSeconds = 5;

// Texts that are not ASCII cannot be sent as single-byte text.
std::string AsciiOrEmpty(const std::string& text) {
    // One byte of 0x80 or above drops the whole text, not just that character.
    for (unsigned char c : text)
        if (c >= 0x80) return std::string();
    return text;
}

void LogRunMeError(const char* description, int code) {
    // The code follows the description without a space, so a bad address is logged as "NotifyRunMe
    // error:bad URL-1".
    cocos2d::CCLog("NotifyRunMe error:%s%d", description, code);
}

// Only the text is folded to lower case, so the prefix must be given in lower case. A text shorter
// than the prefix fails at its terminator, before anything is read past its end.
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *prefix) return false;
    }
    return true;
}

// One POST and its answer, logged; runs on its own thread.
void PostRunMe(std::string url, std::string body) {
    using kdx_singlebyte::XString;
    if (!StartsWithNoCase(url.c_str(), "http://")) {
        LogRunMeError("unsupported URL", -1);
        return;
    }
    // The address goes into the request line: no blanks or line breaks.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            LogRunMeError("bad URL", -1);
            return;
        }
    }
    XString host, user, password, directory, file;
    int port = 80;
    bool parsed = __ParseHttpUrl(url.c_str(), host, port, user, password, directory, file);
    // An address without a path means the root.
    if (!parsed) parsed = __ParseHttpUrl((url + "/").c_str(), host, port, user, password, directory, file);
    if (!parsed || host.GetLength() == 0) {
        LogRunMeError("bad URL", -1);
        return;
    }
    // Directory and file are joined with single slashes: "api" and "run" give "/api/run", and
    // without a directory the path is "/run". With both empty the leading slash alone remains.
    std::string path = "/";
    if (directory.GetLength() > 0) {
        path += directory.c_str();
        path += "/";
    }
    path += file.c_str();

    // HTTP/1.0 with "Connection: close" lets the end of the connection mark the end of the answer,
    // which is what the read loop below relies on.
    std::string request = "POST " + path + " HTTP/1.0\r\nHost: " + host.c_str();
    // The port is named in the Host header only when it is not the HTTP default.
    if (port != 80) request += ":" + std::to_string(port);
    request += "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n";
    request += body;

    HttpConnect connection;
    // Cleared so that a failure that sets no errno is not reported with an older error. Such a
    // failure logs "cannot connect" with -1, the others the system's text with the negated errno.
    errno = 0;
    const int fd = connection.ConnectTo(host.c_str(), port);
    if (fd < 0) {
        const int code = errno;
        LogRunMeError(code ? std::strerror(code) : "cannot connect", code ? -code : -1);
        return;
    }
    timeval timeout;
    timeout.tv_sec = kRunMeTimeoutSeconds;
    timeout.tv_usec = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    // The request is passed as a C string, so it must hold no zero byte. BuildRunMeBody() ensures
    // this for the body, since its values are form-encoded.
    if (!connection.SendCommand(request.c_str())) {
        LogRunMeError("send failed", -1);
        connection.Close();
        return;
    }

    std::string answer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
        // An interrupted receive is repeated. The end of the connection, a timeout or another
        // error leaves the loop, and whatever arrived by then is still examined.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk, static_cast<size_t>(n));
        // The last chunk can overshoot the limit, so the text is cut back to it and reading stops.
        if (answer.size() >= kMaxRunMeAnswer) {
            answer.resize(kMaxRunMeAnswer);
            break;
        }
    }
    connection.Close();

    // Also gives the logged body size: a 300-byte answer whose head ends at 180 counts as 120
    // bytes. A negative value means no complete head arrived, which is logged as no answer.
    const long headEnd = KDX::http::FindHeadEnd(answer.data(), static_cast<long>(answer.size()));
    unsigned long status = 0;
    if (headEnd < 0 || !KDX::http::QueryNumber(answer.data(), headEnd, 19, status)) {
        LogRunMeError("no answer", -1);
        return;
    }
    cocos2d::CCLog("NotifyRunMe ResponseCode:%d", static_cast<int>(status));
    // The answer is the service's to fill (it may hold tokens): its size only.
    cocos2d::CCLog("NotifyRunMe ResponseBody %lu bytes", static_cast<unsigned long>(answer.size() - headEnd));
}

}  // namespace channelbridge_detail

// ---- the pieces ----

ChannelBridge::ThirdAuth ChannelBridge::SignInResultToThirdAuth(const char* result, const std::string& address) {
    using namespace channelbridge_detail;
    ThirdAuth auth;
    // The cancel text is compared before any parsing. The untouched defaults, code -1 and no
    // texts, are the cancel result.
    if (result && std::strcmp(result, PublisherService::kLoginCancel) == 0) return auth;
    // Not JSON, or without the members: empty texts, sent on as they are.
    PlatformJson answer;
    jsonToDictionary(result, answer);
    const std::string uid = answer.memberText("uid");
    auth.code = 1;
    auth.hasTexts = true;
    // The check runs on the joined text, so a uid with non-ASCII characters empties the whole url,
    // address included. With uid "42" and an unreadable address the url is "42#error".
    auth.url = AsciiOrEmpty(uid + "#" + address);
    auth.token = AsciiOrEmpty(answer.memberText("token"));
    auth.platform = kChannelAuthName;
    return auth;
}

void ChannelBridge::OnSignInResult(const char* result) {
    // The address is read at the moment the result arrives, not when the sign-in was opened.
    const ThirdAuth auth = SignInResultToThirdAuth(result, AppStore::getIPAddress());
    // The application object's LoginThirdAuth receives the result once the
    // login is built; until then the installed handler does.
    const ThirdAuthHandler& handler = channelbridge_detail::g_thirdAuthHandler;
    if (!handler) {
        cocos2d::CCLog("ShowLoginDialog: sign-in result %d not taken", auth.code);
        return;
    }
    // The texts belong to the local result, so the handler must copy what it wants to keep after
    // the call. Null pointers, rather than empty texts, tell a cancel from a result with missing
    // members.
    if (auth.hasTexts)
        handler(auth.code, auth.url.c_str(), auth.token.c_str(), auth.platform.c_str());
    else
        handler(auth.code, nullptr, nullptr, nullptr);
}

void ChannelBridge::SetThirdAuthHandler(const ThirdAuthHandler& handler) {
    channelbridge_detail::g_thirdAuthHandler = handler;
}

std::string ChannelBridge::FormatAmount(int amount) {
    char text[32];
    // The amount is taken as whole units: 30 becomes "30.00". The buffer has ample room for the
    // longest int with its sign and the suffix.
    std::snprintf(text, sizeof(text), "%d.00", amount);
    return text;
}

std::string ChannelBridge::BuildPaymentCustomInfo(const std::string& userId, long long unixSeconds) {
    // All three members are added as text, the seconds included, so a reader must not expect a
    // JSON number for orderId.
    PlatformJson info = PlatformJson::MakeObject();
    info.addString("userId", userId);
    info.addString("orderId", std::to_string(unixSeconds));
    info.addString("ext", "111");
    std::string text;
    toJSONData(info, text);
    return text;
}

std::string ChannelBridge::FormEncode(const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    if (!text) return out;
    // Works on bytes, so a UTF-8 character becomes one %XX group per byte: "é" gives "%C3%A9". The
    // bytes must be unsigned, or those from 0x80 up would index the digit table with a negative
    // number. A blank becomes "%20", not "+".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string ChannelBridge::BuildRunMeBody(const char* json, const char* platform) {
    // Encoding keeps "&" and "=" inside a value from being read as field separators: "a&b" is sent
    // as "a%26b". A null value leaves its field present but empty.
    return "json=" + FormEncode(json) + "&platform=" + FormEncode(platform);
}

void ChannelBridge::WaitForRunMeNotices() {
    using namespace channelbridge_detail;
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(g_runMeWorkers.lock);
        // The list is emptied under the lock and joined outside it, so NotifyRunMe() is not held
        // up by a slow server. Notices started after the swap are not waited for.
        threads.swap(g_runMeWorkers.threads);
    }
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

// ---- the bridge functions ----

void ShowLoginDialog(bool, bool, int) {
    PublisherService::shared().login("", PublisherService::TextCallback(&ChannelBridge::OnSignInResult));
}

void GameExitAuth(bool) {
    PublisherService::shared().setLeavePlatformCallback(
        PublisherService::TextCallback([](const char* text) { cocos2d::CCLog("%s", text ? text : ""); }));
}

void GamePaused() {}

void ShowUserCenter(int, ...) {
    PublisherService::shared().showUserCenter("0");
}

void ShowChangePasswordDialog(bool a, bool b) {
    // The first flag wins: with both set, the bind form opens.
    const int mode = a ? AccountFormCheck::kModeBind
                       : (b ? AccountFormCheck::kModeChangeRememberedPassword : AccountFormCheck::kModeChangePassword);
    // The remembered account's name: the user id, never the token a
    // publisher sign-in keeps as the account.
    AppDelegate* app = sharedAppDelegate();
    CreateAccountView::Show(mode, app ? app->getUserId().c_str() : "");
}

void ShowInput(void* target, const char* text) {
    // The cast from void* checks nothing, so callers must pass a pointer that really is a
    // CCTextFieldTTF*.
    InputView::Show(static_cast<cocos2d::CCTextFieldTTF*>(target), text);
}

void PaymentAuth(const char*, int, const char*, const char*, const char*, const char*) {}

void PaymentAuthEx(const char*, int amount, const char*, const char*, const char* serverId, const char*, const char*,
                   const char* productName) {
    PublisherService::Payment payment;
    payment.serverId = serverId ? serverId : "";
    payment.money = ChannelBridge::FormatAmount(amount);
    payment.productName = productName ? productName : "";
    // The user id is the one the server sent (packet 12), not the argument.
    AppDelegate* app = sharedAppDelegate();
    // Without an application object the payment still goes out, with an empty user id in its
    // custom info.
    const std::string userId = app ? app->getPaymentToken().c_str() : "";
    // Whole seconds; the integer division drops the rest.
    const long long now = cocos2d::CCClock::nowMicros() / 1000000;
    payment.customInfo = ChannelBridge::BuildPaymentCustomInfo(userId, now);
    // The callback captures nothing, so it can run long after this function has returned. A
    // successful payment has its result text logged a second time.
    PublisherService::shared().pay(payment, PublisherService::PayCallback([](bool ok, const char* result) {
                                       const char* text = result ? result : "";
                                       cocos2d::CCLog("AndPayFinishCallBack -- %s", text);
                                       if (ok) cocos2d::CCLog("%s", text);
                                   }));
}

void ShowAppBBS(const char* url) {
    if (!url || !*url) return;
    // No browser is started from the game: the address is logged.
    cocos2d::CCLog("ShowAppBBS: open %s", url);
}

void UpdateAppInMarket(const char* url) {
    if (!url || !*url) return;
    cocos2d::CCLog("UpdateAppInMarket: open %s", url);
}

void UpdateToken(const char*, const char*) {}

void SignInAnswered(bool accepted) {
    PublisherService::shared().signInAnswered(accepted);
}

void NotifyRunMe(const char* url, const char* json, const char* platform) {
    using namespace channelbridge_detail;
    // The worker gets its own copies, because the caller's pointers need not outlive this call. A
    // null url becomes an empty text, which PostRunMe() logs as unsupported.
    std::string target = url ? url : "";
    std::string body = ChannelBridge::BuildRunMeBody(json, platform);
    std::lock_guard<std::mutex> lock(g_runMeWorkers.lock);
    try {
        // The lock is held while the thread is added, so the list cannot be swapped out at the
        // same time. A finished worker keeps its entry until WaitForRunMeNotices() collects it.
        g_runMeWorkers.threads.emplace_back(&PostRunMe, std::move(target), std::move(body));
    } catch (const std::exception&) {
        // Starting a thread can throw when the system has no resources left. The notice is then
        // dropped and logged, and the game goes on.
        LogRunMeError("no thread", -1);
    }
}

// The account forms' requests go to the application object's account
// operations; without one (the shell's own tests) they are dropped.
void _App_LoginAuth(const char* name, const char* password) {
    // Null arguments are passed on as empty texts, here and in the four forwards below.
    if (AppDelegate* app = sharedAppDelegate()) app->loginGameServer(name ? name : "", password ? password : "");
}

void _App_CreateAuth(const char* name, const char* password) {
    if (AppDelegate* app = sharedAppDelegate()) app->createNewAccount(name ? name : "", password ? password : "");
}

void _App_BindAccount(const char* name, const char* password) {
    if (AppDelegate* app = sharedAppDelegate()) app->BindAccount(name ? name : "", password ? password : "");
}

void _App_ChangePassword(const char* name, const char* password) {
    if (AppDelegate* app = sharedAppDelegate()) app->ChangePassword(name ? name : "", password ? password : "");
}

void _App_ChangePasswordOutGame(const char* name) {
    if (AppDelegate* app = sharedAppDelegate()) app->changePasswordOutGame(name ? name : "");
}

}  // namespace Tessarine

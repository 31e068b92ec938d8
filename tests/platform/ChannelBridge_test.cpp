// The bridge to the publisher and the system: the sign-in's cancel, success
// and malformed results as they reach LoginThirdAuth, the payment's texts,
// the user centre, web pages, and the start notice as it goes over the wire.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCTime.h"
#include "platform/ChannelBridge.h"
#include "platform/PlatformJson.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/PublisherService.h"

namespace channelbridge_test {

using capturing_app_support::CapturingApp;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using platform_standin_support::FakeInterfaces;
using platform_standin_support::LogCapture;
using platform_standin_support::TypicalInterfaces;
using Tessarine::ChannelBridge;
using Tessarine::NetInterfaceEntry;
using Tessarine::PlatformJson;
using Tessarine::PlatformSettings;
using Tessarine::PublisherService;

// What LoginThirdAuth was called with.
struct AuthCall {
    // Zero is neither of the codes these tests expect, which are -1 for a cancel and 1 for a
    // sign-in result.
    int code = 0;
    // Kept beside the texts because std::string can't hold a null: RecordAuth stores both null and
    // "" as "". The cancel test needs null, while the malformed result must bring a token that is
    // empty but not null.
    bool urlNull = true, tokenNull = true, platformNull = true;
    std::string url, token, platform;
};

// Global because RecordAuth is a plain function with no context argument to carry a fixture. It
// outlives each test, so SetUp empties it before the size checks.
std::vector<AuthCall> g_authCalls;

// Copies the texts while the call is still running, so the later checks don't depend on how long
// the caller keeps its pointers valid.
void RecordAuth(int code, const char* url, const char* token, const char* platform) {
    AuthCall call;
    call.code = code;
    call.urlNull = url == nullptr;
    call.tokenNull = token == nullptr;
    call.platformNull = platform == nullptr;
    call.url = url ? url : "";
    call.token = token ? token : "";
    call.platform = platform ? platform : "";
    g_authCalls.push_back(call);
}

// The handler and the publisher service are process-wide, so both are put back after each test as
// well as prepared before it.
class ChannelBridgeSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        g_authCalls.clear();
        PublisherService::shared().reset();
        ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler(&RecordAuth));
    }
    void TearDown() override {
        // An empty handler takes RecordAuth out again; otherwise sign-ins in later tests of this
        // process would still land in g_authCalls.
        ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler());
        PublisherService::shared().reset();
    }
};

// The result arrives before ShowLoginDialog returns, so the record can be checked without waiting.
// A cancelled sign-in still counts as one login.
TEST_F(ChannelBridgeSignIn, CancelCallsWithMinusOneAndNoTexts) {
    FakeInterfaces interfaces(TypicalInterfaces());
    PlatformSettings::Set(PlatformSettings::kSignIn, "cancel");
    Tessarine::ShowLoginDialog(false, false, 18);
    ASSERT_EQ(g_authCalls.size(), 1u);
    EXPECT_EQ(g_authCalls[0].code, -1);
    EXPECT_TRUE(g_authCalls[0].urlNull);
    EXPECT_TRUE(g_authCalls[0].tokenNull);
    EXPECT_TRUE(g_authCalls[0].platformNull);
    EXPECT_EQ(PublisherService::shared().loginCount(), 1);
}

TEST_F(ChannelBridgeSignIn, DefaultSuccessIsTheDemoAccount) {
    FakeInterfaces interfaces(TypicalInterfaces());
    LogCapture log;
    Tessarine::ShowLoginDialog(false, false, 18);
    ASSERT_EQ(g_authCalls.size(), 1u);
    EXPECT_EQ(g_authCalls[0].code, 1);
    EXPECT_EQ(g_authCalls[0].url, "demo#192.168.1.7");
    EXPECT_EQ(g_authCalls[0].token, "demo-token");
    EXPECT_EQ(g_authCalls[0].platform, "KZ");
    // The token is never logged.
    EXPECT_FALSE(log.contains("demo-token"));
}

TEST_F(ChannelBridgeSignIn, ScriptedUidAndTokenOnTheNamedInterface) {
    FakeInterfaces interfaces(TypicalInterfaces());
    PlatformSettings::Set(PlatformSettings::kSignInUid, "12345");
    PlatformSettings::Set(PlatformSettings::kSignInToken, "t0k3n");
    PlatformSettings::Set(PlatformSettings::kIPInterface, "wlan0");
    Tessarine::ShowLoginDialog(true, true, 0);
    ASSERT_EQ(g_authCalls.size(), 1u);
    EXPECT_EQ(g_authCalls[0].url, "12345#10.0.0.5");
    EXPECT_EQ(g_authCalls[0].token, "t0k3n");
}

TEST_F(ChannelBridgeSignIn, WithoutAnAddressTheUserIdSaysError) {
    // The loopback is the one interface here and its address is not accepted, so the word "error"
    // takes the address's place after the '#'. The sign-in is still passed on.
    FakeInterfaces interfaces({NetInterfaceEntry::IPv4("lo", 127, 0, 0, 1, true)});
    PlatformSettings::Set(PlatformSettings::kSignInUid, "12345");
    Tessarine::ShowLoginDialog(false, false, 18);
    ASSERT_EQ(g_authCalls.size(), 1u);
    EXPECT_EQ(g_authCalls[0].url, "12345#error");
}

// An unreadable result is not treated as a cancel: the code stays 1, the uid before the '#' is
// empty and the address still follows it.
TEST_F(ChannelBridgeSignIn, MalformedResultSendsEmptyTextsOn) {
    FakeInterfaces interfaces(TypicalInterfaces());
    PlatformSettings::Set(PlatformSettings::kSignIn, "malformed");
    Tessarine::ShowLoginDialog(false, false, 18);
    ASSERT_EQ(g_authCalls.size(), 1u);
    EXPECT_EQ(g_authCalls[0].code, 1);
    EXPECT_EQ(g_authCalls[0].url, "#192.168.1.7");
    EXPECT_FALSE(g_authCalls[0].tokenNull);
    EXPECT_EQ(g_authCalls[0].token, "");
    EXPECT_EQ(g_authCalls[0].platform, "KZ");
}

TEST_F(ChannelBridgeSignIn, WithoutReceiverNothingBreaks) {
    FakeInterfaces interfaces(TypicalInterfaces());
    // Replaces the recorder SetUp installed, so the sign-in ends with nobody to call. It must
    // return normally and still keep the token out of the log.
    ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler());
    LogCapture log;
    Tessarine::ShowLoginDialog(false, false, 18);
    EXPECT_TRUE(g_authCalls.empty());
    EXPECT_FALSE(log.contains("demo-token"));
}

// One row: the raw sign-in text and the arguments it has to become. The name turns into the test's
// suffix, so it must be unique and alphanumeric.
struct ResultCase {
    const char* name;
    const char* result;
    int code;
    // False for the cancel alone, where the handler gets nulls. It also decides the expected
    // platform, which is why the rows have no column for it.
    bool hasTexts;
    const char* url;
    const char* token;
};

class ChannelBridgeResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ChannelBridgeResult, BecomesTheseArguments) {
    const ResultCase& c = GetParam();
    const ChannelBridge::ThirdAuth auth = ChannelBridge::SignInResultToThirdAuth(c.result, "192.168.1.7");
    EXPECT_EQ(auth.code, c.code);
    EXPECT_EQ(auth.hasTexts, c.hasTexts);
    EXPECT_EQ(auth.url, c.url);
    EXPECT_EQ(auth.token, c.token);
    EXPECT_EQ(auth.platform, c.hasTexts ? "KZ" : "");
}

// Only the exact text "login-cancel" cancels: with a trailing space it is read as a result, fails
// to parse and gives code 1 with an empty uid. The same happens to null, to plain text and to JSON
// that isn't an object. A numeric uid becomes its digits. In the non-ASCII row the whole first
// text is empty, address included, not just the uid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelBridgeResult,
    ::testing::Values(
        ResultCase{"Cancel", "login-cancel", -1, false, "", ""},
        ResultCase{"Success", "{\"uid\":\"12345\",\"token\":\"abc\"}", 1, true, "12345#192.168.1.7", "abc"},
        ResultCase{"NumericUid", "{\"uid\":12345,\"token\":\"abc\"}", 1, true, "12345#192.168.1.7", "abc"},
        ResultCase{"ExtraMembers", "{\"code\":0,\"token\":\"abc\",\"uid\":\"u\",\"nick\":{\"a\":[1,2]}}", 1, true,
                   "u#192.168.1.7", "abc"},
        ResultCase{"NoToken", "{\"uid\":\"12345\"}", 1, true, "12345#192.168.1.7", ""},
        ResultCase{"NotJson", "uid=12345&token=abc", 1, true, "#192.168.1.7", ""},
        ResultCase{"Array", "[\"12345\",\"abc\"]", 1, true, "#192.168.1.7", ""},
        ResultCase{"Null", nullptr, 1, true, "#192.168.1.7", ""},
        ResultCase{"CancelWithSpace", "login-cancel ", 1, true, "#192.168.1.7", ""},
        ResultCase{"NonAscii", "{\"uid\":\"\\u7528\",\"token\":\"\xE4\xB8\xAD\"}", 1, true, "", ""}),
    [](const ::testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// ---- payment, user centre, pages ----

// The payment's user id is the one the server's update-token packet (12)
// brought to the application, not the argument the caller passes.
class ChannelBridgePaymentApp : public ::testing::Test, public CapturingApp {
protected:
    void SetUp() override {
        PublisherService::shared().reset();
        ASSERT_NO_FATAL_FAILURE(Start("channelbridge_pay"));
    }
    void TearDown() override {
        // The application stops before the service is reset, the reverse of the order in SetUp.
        Stop();
        PublisherService::shared().reset();
    }
};

TEST_F(ChannelBridgePaymentApp, AmountAndCustomInfoWithTheServersUserId) {
    // The packet carries two strings and the first is the user id. The second doesn't appear in
    // the payment's info.
    Receive(Frame(12, Cat(Str("pay-uid-7"), Str("second"))));
    // The clock is set in microseconds, to 1700000000.25 seconds. The order id is the whole
    // seconds, so the quarter is dropped and the expected text can be fixed.
    cocos2d::CCClock::useSteppedTime(1700000000LL * 1000000LL + 250000);
    LogCapture log;
    Tessarine::PaymentAuthEx("role", 6, "text", "text6", "3", "payuser", "text7", "Gold 60");
    ASSERT_EQ(PublisherService::shared().paymentCount(), 1);
    const PublisherService::Payment& p = PublisherService::shared().lastPayment();
    EXPECT_EQ(p.serverId, "3");
    EXPECT_EQ(p.money, "6.00");
    EXPECT_EQ(p.productName, "Gold 60");
    // Compares the text byte for byte, so member order, spacing and line breaks count too. Parsing
    // it below shows that it also reads back as JSON.
    EXPECT_EQ(p.customInfo,
              "{\n  \"userId\" : \"pay-uid-7\",\n  \"orderId\" : \"1700000000\",\n  \"ext\" : \"111\"\n}");
    PlatformJson info;
    ASSERT_TRUE(Tessarine::jsonToDictionary(p.customInfo.c_str(), info));
    EXPECT_EQ(info.memberText("ext"), "111");
    // The completion logs the result, and again on success.
    EXPECT_TRUE(log.has("AndPayFinishCallBack -- pay-success"));
    EXPECT_TRUE(log.has("pay-success"));

    // A later update is the one the next payment carries.
    Receive(Frame(12, Cat(Str("pay-uid-8"), Str(""))));
    Tessarine::PaymentAuthEx("role", 6, "text", "text6", "3", "payuser", "text7", "Gold 60");
    ASSERT_TRUE(Tessarine::jsonToDictionary(PublisherService::shared().lastPayment().customInfo.c_str(), info));
    // The id is looked up when the payment is made, so the second packet takes effect without a
    // new sign-in or a restart.
    EXPECT_EQ(info.memberText("userId"), "pay-uid-8");
}

// The amount is a whole number and gets ".00" appended with its sign and digits untouched, up to
// the largest int.
TEST(ChannelBridgePayment, AmountFormats) {
    EXPECT_EQ(ChannelBridge::FormatAmount(6), "6.00");
    EXPECT_EQ(ChannelBridge::FormatAmount(0), "0.00");
    EXPECT_EQ(ChannelBridge::FormatAmount(648), "648.00");
    EXPECT_EQ(ChannelBridge::FormatAmount(-5), "-5.00");
    EXPECT_EQ(ChannelBridge::FormatAmount(2147483647), "2147483647.00");
    // The quote inside the user id must come out escaped, or it would end the JSON string early.
    EXPECT_EQ(ChannelBridge::BuildPaymentCustomInfo("u\"1", 42),
              "{\n  \"userId\" : \"u\\\"1\",\n  \"orderId\" : \"42\",\n  \"ext\" : \"111\"\n}");
}

TEST(ChannelBridgePayment, NullTextsAreEmpty) {
    PublisherService::shared().reset();
    Tessarine::PaymentAuthEx(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(PublisherService::shared().lastPayment().serverId, "");
    EXPECT_EQ(PublisherService::shared().lastPayment().productName, "");
    Tessarine::PaymentAuth(nullptr, 1, nullptr, nullptr, nullptr, nullptr);
    // The count is still the 1 that PaymentAuthEx left above.
    EXPECT_EQ(PublisherService::shared().paymentCount(), 1) << "PaymentAuth does nothing";
    PublisherService::shared().reset();
}

TEST(ChannelBridgeServices, UserCenterAndLeavePlatform) {
    PublisherService::shared().reset();
    Tessarine::ShowUserCenter(7, 1, 2);
    EXPECT_EQ(PublisherService::shared().userCenterCount(), 1);
    // The arguments 7, 1 and 2 don't reach the publisher, which is given the fixed text "0".
    EXPECT_EQ(PublisherService::shared().lastUserCenterParam(), "0");

    EXPECT_FALSE(PublisherService::shared().hasLeavePlatformCallback());
    // This call is what registers the callback, as the check before it shows. The log capture
    // starts afterwards, so it sees what leaving the platform writes.
    Tessarine::GameExitAuth(true);
    ASSERT_TRUE(PublisherService::shared().hasLeavePlatformCallback());
    LogCapture log;
    PublisherService::shared().leavePlatform("left the platform");
    EXPECT_TRUE(log.has("left the platform"));
    Tessarine::GamePaused();
    Tessarine::UpdateToken("a", "b");
    PublisherService::shared().reset();
}

TEST(ChannelBridgeServices, PagesOpenOnlyWithAnAddress) {
    LogCapture log;
    Tessarine::ShowAppBBS(nullptr);
    Tessarine::ShowAppBBS("");
    Tessarine::UpdateAppInMarket(nullptr);
    Tessarine::UpdateAppInMarket("");
    // Checked before the real addresses are opened, because the same capture collects their lines
    // next.
    EXPECT_TRUE(log.lines().empty());
    Tessarine::ShowAppBBS("http://bbs.example/forum");
    Tessarine::UpdateAppInMarket("http://store.example/app");
    EXPECT_TRUE(log.contains("http://bbs.example/forum"));
    EXPECT_TRUE(log.contains("http://store.example/app"));
}

TEST(ChannelBridgeServices, PublisherCustomInfoAndConfiguration) {
    EXPECT_EQ(PublisherService::BuildCustomInfo("0123456789abcdef0123456789abcdef"),
              "{\n  \"appKey\" : \"0123456789abcdef0123456789abcdef\",\n  \"orientation\" : \"3\",\n"
              "  \"versionCode\" : \"1.0.1\"\n}");
    kdx_singlebyte::XmlParse config;
    const char* const text = "<client><Publisher GameId=\"1001\" AppKey=\"abc\"/></client>";
    ASSERT_NE(config.Parse(text, static_cast<unsigned long>(std::strlen(text))), nullptr);
    std::string gameId, appKey;
    EXPECT_TRUE(PublisherService::ReadConfig(config, gameId, appKey));
    EXPECT_EQ(gameId, "1001");
    EXPECT_EQ(appKey, "abc");
    // A parser that was given no document has no Publisher element to read, so ReadConfig reports
    // false.
    kdx_singlebyte::XmlParse empty;
    EXPECT_FALSE(PublisherService::ReadConfig(empty, gameId, appKey));
}

// ---- the start notice ----

TEST(ChannelBridgeRunMe, BodyIsFormEncoded) {
    // Braces, quotes and the colon are escaped: { is %7B, " is %22, : is %3A and } is %7D.
    EXPECT_EQ(ChannelBridge::BuildRunMeBody("{\"a\":1}", "kz"), "json=%7B%22a%22%3A1%7D&platform=kz");
    // An & or = inside a value is escaped, so the text can't start a second platform field. A
    // space becomes %20, not a plus.
    EXPECT_EQ(ChannelBridge::BuildRunMeBody("a&platform=evil", "k z"), "json=a%26platform%3Devil&platform=k%20z");
    EXPECT_EQ(ChannelBridge::BuildRunMeBody(nullptr, nullptr), "json=&platform=");
    // Letters, digits and - . _ ~ pass unchanged. Other text is escaped byte by byte, so one
    // three-byte UTF-8 character gives three escapes.
    EXPECT_EQ(ChannelBridge::FormEncode("Az09-._~\xE4\xB8\xAD"), "Az09-._~%E4%B8%AD");
}

// A one-shot HTTP server on the loopback: reads one request (head and
// Content-Length body), answers, closes.
class OneShotServer {
public:
    // Listens before the thread starts, so a client may connect as soon as the constructor
    // returns: the connection queues until Serve accepts it.
    explicit OneShotServer(const std::string& answer) : answer_(answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back below.
        addr.sin_port = 0;
        // On failure port_ stays 0 and no thread is started. The tests assert on the port before
        // they use the server.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
            ::listen(listener_, 1) != 0)
            return;
        socklen_t len = sizeof(addr);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // On Linux this also limits accept, so Serve gives up after five seconds if no client
        // comes and the joins can't hang.
        timeval timeout = {5, 0};
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        // Started last, once the listener and the port are set. The thread uses this object, so
        // the destructor has to join it.
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        // Joined before the listener is closed, because Serve may still be waiting on that socket.
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    int port() const { return port_; }
    // Valid after the notice was waited for.
    std::string request() {
        // After the join Serve no longer writes request_, so it can be read without a lock. A
        // second call finds nothing to join and returns the same text.
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    void Serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        timeval timeout = {5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        char buf[4096];
        // Reads until the whole request is in, since closing a socket with unread bytes can reset
        // the connection and lose the answer. The head may arrive in pieces, so each round
        // searches everything received so far.
        for (int rounds = 0; rounds < 100; ++rounds) {
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            request_.append(buf, static_cast<size_t>(n));
            const size_t headEnd = request_.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            const size_t lengthAt = request_.find("Content-Length: ");
            // The 16 skips "Content-Length: ", and strtoul stops at the line's end. Without the
            // header the request is complete at the end of its head.
            const size_t length =
                lengthAt == std::string::npos ? 0 : std::strtoul(request_.c_str() + lengthAt + 16, nullptr, 10);
            // The 4 is the blank line's "\r\n\r\n". With the 51-byte body of the first notice
            // below, reading goes on until headEnd + 55 bytes are there.
            if (request_.size() >= headEnd + 4 + length) break;
        }
        ::send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        ::close(fd);
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::string request_;
};

TEST(ChannelBridgeRunMe, PostsTheNoticeAndLogsTheAnswersStatusAndLength) {
    // The answer may carry anything the service likes; only its size is logged.
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\nsession=Zq81xT0kens");
    ASSERT_NE(server.port(), 0);
    LogCapture log;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/stat/runme.php?v=1";
    Tessarine::NotifyRunMe(url.c_str(), "{\"DeviceId\":\"a&b\"}", "kz");
    // The request and the log are read only after this wait, when the notice has finished.
    ChannelBridge::WaitForRunMeNotices();
    const std::string body = "json=%7B%22DeviceId%22%3A%22a%26b%22%7D&platform=kz";
    // Checks the entire request: the query stays in the request line, the Host carries the port,
    // and the length is that of the encoded body.
    EXPECT_EQ(server.request(), "POST /stat/runme.php?v=1 HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                    "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_TRUE(log.has("NotifyRunMe ResponseCode:200"));
    // "session=Zq81xT0kens" is 19 bytes long.
    EXPECT_TRUE(log.has("NotifyRunMe ResponseBody 19 bytes"));
    EXPECT_FALSE(log.contains("Zq81xT0kens"));
}

TEST(ChannelBridgeRunMe, AddressWithoutPathPostsToTheRoot) {
    // An answer with neither a length nor a body still has its status logged.
    OneShotServer server("HTTP/1.0 404 Not Found\r\n\r\n");
    ASSERT_NE(server.port(), 0);
    LogCapture log;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    Tessarine::NotifyRunMe(url.c_str(), "", "");
    ChannelBridge::WaitForRunMeNotices();
    // Sixteen characters cover the request line up to its carriage return, so the path must be
    // exactly "/".
    EXPECT_EQ(server.request().compare(0, 16, "POST / HTTP/1.0\r"), 0) << server.request();
    EXPECT_TRUE(log.has("NotifyRunMe ResponseCode:404"));
}

TEST(ChannelBridgeRunMe, FailuresAreOnlyLogged) {
    // A port nobody listens on.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 yields a port that was just free. The socket never listens and is closed,
    // so a connection to that port is refused.
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(probe);

    LogCapture log;
    const std::string refused = "http://127.0.0.1:" + std::to_string(port) + "/runme";
    Tessarine::NotifyRunMe(refused.c_str(), "{}", "kz");
    Tessarine::NotifyRunMe("", "{}", "kz");
    Tessarine::NotifyRunMe(nullptr, nullptr, nullptr);
    Tessarine::NotifyRunMe("https://127.0.0.1/runme", "{}", "kz");
    // The line breaks in this address would add a header line of their own if they were copied
    // into the request.
    const std::string injected = "http://127.0.0.1:" + std::to_string(port) + "/a HTTP/1.0\r\nX-Evil: 1\r\n";
    Tessarine::NotifyRunMe(injected.c_str(), "{}", "kz");
    // The port is above 65535, the highest there is.
    Tessarine::NotifyRunMe("http://127.0.0.1:99999/runme", "{}", "kz");
    ChannelBridge::WaitForRunMeNotices();
    int errors = 0;
    for (const std::string& line : log.lines())
        if (line.compare(0, 18, "NotifyRunMe error:") == 0) ++errors;
    // One error line for each of the six notices: refused, empty, null, https, line breaks and
    // port out of range.
    EXPECT_EQ(errors, 6);
    EXPECT_TRUE(log.contains("NotifyRunMe error:bad URL-1"));
    EXPECT_FALSE(log.contains("ResponseCode"));
}

}  // namespace channelbridge_test

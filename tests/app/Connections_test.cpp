// The application's two connections against real sockets on loopback: the
// scene events of connect, refusal, loss and reconnect, the handshake, the
// heartbeat on the stepped clock and the version check.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppPingScheduler.h"
#include "support/GameTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"

namespace connections_test {

using Iocp::Android::TcpClient;
using Tessarine::AppDelegate;
using Tessarine::AppPingScheduler;

typedef std::vector<unsigned char> Bytes;
typedef std::vector<std::string> Events;

const char* const kConnCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The handshake as the server reads it: id 6, 916, 916, "chs".
const Bytes kHandshake = {0x06, 0x00, 0x0C, 0x00, 0xA1, 0x1C, 0xA1, 0x1C, 0x06, 'c', 'h', 's'};

// Polls pred until it holds; the deadline is a safety net, not a timing.
bool WaitFor(const std::function<bool()>& pred, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A listening socket on 127.0.0.1 with an ephemeral port.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            CloseAll();
            return;
        }
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() { CloseAll(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    unsigned short Port() const { return port_; }
    bool Ok() const { return fd_ >= 0; }

    // The next connection, or -1 when none came in time.
    int Accept() {
        pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return -1;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0) accepted_.push_back(c);
        return c;
    }
    // Stops listening; accepted connections stay.
    void StopListening() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void CloseAll() {
        StopListening();
        for (int c : accepted_) ::close(c);
        accepted_.clear();
    }
    // Resets every accepted connection: the client's next read fails. (A plain
    // close is only the end of the peer's sending; the client waits for the
    // heartbeat to give up on such a connection.)
    void ResetAll() {
        StopListening();
        for (int c : accepted_) {
            linger l = {1, 0};
            ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
            ::close(c);
        }
        accepted_.clear();
    }

private:
    int fd_ = -1;
    unsigned short port_ = 0;
    std::vector<int> accepted_;
};

// A port nothing listens on: a listener's, closed again.
unsigned short RefusingPort() {
    Listener l;
    return l.Port();
}

// Reads exactly n bytes from fd (empty on end or time-out).
Bytes ReadBytes(int fd, size_t n) {
    Bytes out;
    while (out.size() < n) {
        pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return Bytes();
        unsigned char buf[256];
        const ssize_t got = ::read(fd, buf, std::min(sizeof(buf), n - out.size()));
        if (got <= 0) return Bytes();
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

Bytes FrameOf(Tessarine::NetPacket& packet) { return test_support::PacketFrame(packet); }

// A scene the hooks below call a CommonScene; it records its events and, like
// the login scene, runs the pending completion on (0, 0).
class EventScene : public cocos2d::CCScene {
public:
    static EventScene* create() {
        EventScene* s = new EventScene();
        s->init();
        s->autorelease();
        return s;
    }
    Events events;
    std::function<void(int, int)> react;
};

class EventSceneHooks : public Tessarine::AppSceneHooks {
public:
    bool isCommonScene(cocos2d::CCScene* scene) override { return dynamic_cast<EventScene*>(scene) != nullptr; }
    void onNetEvent(cocos2d::CCScene* scene, int kind, int code) override {
        EventScene* s = static_cast<EventScene*>(scene);
        s->events.push_back(std::to_string(kind) + "," + std::to_string(code));
        if (kind == 0 && code == 0) {
            KDX::Delegate<void()> pending = Tessarine::sharedAppDelegate()->getPendingConnect();
            if (pending) pending();
        }
        if (s->react) s->react(kind, code);
    }
};

// The application with a way into the world for the heartbeat.
class WorldApp : public AppDelegate {
public:
    void EnterWorld(cocos2d::CCScene* scene) { m_pMainScene = scene; }
};

std::atomic<int> g_connTableLoads(0);
// Every loader run in this process, never reset.
std::atomic<unsigned> g_connTableLoadsEver(0);

void* CountingTableLoader(void*) {
    pthread_detach(pthread_self());
    ++g_connTableLoads;
    ++g_connTableLoadsEver;
    return nullptr;
}

class AppConnectionsBase : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        bundle.reset(new image_test_support::TempBundle());
        bundle->link("font/default.ttf", kConnCjkFont);
        // The toast and the message box are built from their layouts.
        bundle->link("ui/config", std::string(TEST_FIXTURES_DIR) + "/ui/config");
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        AppDelegate::setSceneHooks(&hooks);
        g_connTableLoads = 0;
        loadsBefore = g_connTableLoadsEver.load();
        startsBefore = AppDelegate::globalAttThreadsStarted();
        AppDelegate::s_pfnGlobalAttWorker = &CountingTableLoader;
        app.reset(new WorldApp());
        app->getConfig().AddAttrib("language") = "chs";
        ASSERT_TRUE(app->initializeGame(false));
        scene = EventScene::create();
        director->runWithScene(scene);
        // The start-up hand-over (the interim update scene) runs on the
        // second frame and starts the table loader once.
        Frame(0.0);
        Frame(0.0);
        ASSERT_TRUE(WaitFor([] { return g_connTableLoads.load() == 1; }));
        g_connTableLoads = 0;
    }
    void TearDown() override {
        app.reset();
        // The loaders this test started run on detached threads: none may
        // count into the next test.
        EXPECT_TRUE(WaitFor([this] {
            return g_connTableLoadsEver.load() - loadsBefore == AppDelegate::globalAttThreadsStarted() - startsBefore;
        }));
        AppDelegate::s_pfnGlobalAttWorker = nullptr;
        AppDelegate::setSceneHooks(nullptr);
        // The shared toast panel would outlive this test's engine.
        Tessarine::TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        bundle.reset();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        engine_test_support::restoreClock();
    }
    void Frame(double seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Updates the connections until pred holds.
    bool PumpUntil(const std::function<bool()>& pred) {
        return WaitFor([&] {
            app->mainLoop();
            return pred();
        });
    }
    // A few more updates, for events that must not come.
    void PumpSome() {
        for (int i = 0; i < 20; ++i) {
            app->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    TcpClient& Game() { return app->getGameClient(); }
    bool GameIdle() { return Game().GetState() == TcpClient::kStateIdle; }

    std::unique_ptr<image_test_support::TempBundle> bundle;
    EventSceneHooks hooks;
    cocos2d::CCDirector* director = nullptr;
    std::unique_ptr<WorldApp> app;
    EventScene* scene = nullptr;
    unsigned loadsBefore = 0;
    unsigned startsBefore = 0;
};

// ---------------------------------------------------------------------------
// Scene events over loopback

typedef AppConnectionsBase AppConnections;

// How a game connection goes after its first connect.
enum class Then { Nothing, ServerCloses, ReconnectOk, ReconnectRefused };

struct SequenceCase {
    const char* name;
    bool refuse;
    Then then;
    Events events;
    bool heartbeatAtEnd;
};

class AppConnectionSequences : public AppConnectionsBase, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(AppConnectionSequences, GameEventsArriveOnceEach) {
    const SequenceCase& c = GetParam();
    Listener server;
    ASSERT_TRUE(server.Ok());
    const unsigned short port = c.refuse ? RefusingPort() : server.Port();
    app->setChosenServer("dev", "127.0.0.1", port, 1);
    int completions = 0;
    ASSERT_TRUE(app->connectToServer([&completions] { ++completions; }));
    ASSERT_TRUE(PumpUntil([&] { return !scene->events.empty(); }));

    AppPingScheduler* first = AppPingScheduler::sharedPing();
    if (c.refuse) {
        EXPECT_EQ(0, completions);
        EXPECT_EQ(nullptr, first);
        ASSERT_TRUE(PumpUntil([&] { return GameIdle(); }));
    } else {
        EXPECT_EQ(1, completions);
        ASSERT_NE(nullptr, first);
        const int peer = server.Accept();
        ASSERT_GE(peer, 0);
        // The handshake is the first frame on the connection.
        EXPECT_EQ(kHandshake, ReadBytes(peer, kHandshake.size()));
        first->idle = 7;
        switch (c.then) {
            case Then::Nothing:
                break;
            case Then::ServerCloses:
                server.ResetAll();
                ASSERT_TRUE(PumpUntil([&] { return GameIdle(); }));
                break;
            case Then::ReconnectOk:
                ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
                ASSERT_TRUE(PumpUntil([&] { return scene->events.size() >= 2; }));
                EXPECT_EQ(kHandshake, ReadBytes(server.Accept(), kHandshake.size()));
                // The heartbeat of the first connection goes on with its counters.
                EXPECT_EQ(first, AppPingScheduler::sharedPing());
                EXPECT_EQ(7, first->idle);
                break;
            case Then::ReconnectRefused:
                app->setChosenServer("dev", "127.0.0.1", RefusingPort(), 1);
                ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
                ASSERT_TRUE(PumpUntil([&] { return scene->events.size() >= 2 && GameIdle(); }));
                break;
        }
    }
    PumpSome();
    EXPECT_EQ(c.events, scene->events);
    EXPECT_EQ(c.heartbeatAtEnd, AppPingScheduler::sharedPing() != nullptr);
    EXPECT_EQ(1, completions + (c.refuse ? 1 : 0));
    // The pending completion never outlives its announcement.
    EXPECT_FALSE(app->getPendingConnect());
}

const SequenceCase kSequenceCases[] = {
    {"Ok", false, Then::Nothing, {"0,0"}, true},
    {"Refused", true, Then::Nothing, {"0,-1"}, false},
    {"Lost", false, Then::ServerCloses, {"0,0", "0,1"}, false},
    {"ReconnectWhileConnected", false, Then::ReconnectOk, {"0,0", "0,0"}, true},
    {"ReconnectRefusedWhileConnected", false, Then::ReconnectRefused, {"0,0", "0,-1"}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, AppConnectionSequences, ::testing::ValuesIn(kSequenceCases),
                         [](const ::testing::TestParamInfo<SequenceCase>& i) { return std::string(i.param.name); });

TEST_F(AppConnections, ServerListEventsOkRefusedLost) {
    Listener list;
    ASSERT_TRUE(list.Ok());
    app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
    app->getConfig().AddAttribEx("svrlist_net/port") = std::to_string(list.Port()).c_str();
    TcpClient& client = app->getSvrlistClient();
    EXPECT_TRUE(app->connectToSvrlist());
    ASSERT_TRUE(PumpUntil([&] { return scene->events.size() == 1; }));
    ASSERT_GE(list.Accept(), 0);
    // Connecting again drops the old connection without a word.
    EXPECT_TRUE(app->connectToSvrlist());
    ASSERT_TRUE(PumpUntil([&] { return scene->events.size() == 2; }));
    ASSERT_GE(list.Accept(), 0);
    list.ResetAll();
    ASSERT_TRUE(PumpUntil([&] { return client.GetState() == TcpClient::kStateIdle; }));
    app->getConfig().DelNode("svrlist_net", 1);
    app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
    app->getConfig().AddAttribEx("svrlist_net/port") = std::to_string(RefusingPort()).c_str();
    EXPECT_TRUE(app->connectToSvrlist());
    ASSERT_TRUE(PumpUntil([&] { return scene->events.size() >= 4 && client.GetState() == TcpClient::kStateIdle; }));
    PumpSome();
    EXPECT_EQ((Events{"1,0", "1,0", "1,1", "1,-1"}), scene->events);
    // The server list has no heartbeat.
    EXPECT_EQ(nullptr, AppPingScheduler::sharedPing());
}

TEST_F(AppConnections, OtherScenesHearNothingButTheConnectionComesUp) {
    scene->retain();  // no longer running, still asked below
    director->replaceScene(cocos2d::CCScene::create());
    Frame(0.0);
    Listener server;
    app->setChosenServer("dev", "127.0.0.1", server.Port(), 1);
    ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
    ASSERT_TRUE(PumpUntil([&] { return Game().GetState() == TcpClient::kStateConnected; }));
    const int peer = server.Accept();
    EXPECT_EQ(kHandshake, ReadBytes(peer, kHandshake.size()));
    EXPECT_NE(nullptr, AppPingScheduler::sharedPing());
    server.ResetAll();
    ASSERT_TRUE(PumpUntil([&] { return GameIdle(); }));
    EXPECT_EQ(nullptr, AppPingScheduler::sharedPing());
    EXPECT_TRUE(scene->events.empty());
    scene->release();
}

TEST_F(AppConnections, NoChosenServerToastsAndStillLoadsTheTables) {
    // The toast's 200 ms repeat window outlives the test; a notice well ahead
    // on the stepped clock cannot swallow the next test's first toast.
    cocos2d::CCClock::advance(1000.0);
    EXPECT_FALSE(app->connectToServer(KDX::Delegate<void()>()));
    EXPECT_TRUE(GameIdle());
    Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(scene, tip->getParent());
    ASSERT_TRUE(WaitFor([] { return g_connTableLoads.load() == 1; }));
    // Every call starts the loader, also one that connects.
    Listener server;
    app->setChosenServer("dev", "127.0.0.1", server.Port(), 1);
    EXPECT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
    ASSERT_TRUE(WaitFor([] { return g_connTableLoads.load() == 2; }));
    // The announcement closes the toast.
    ASSERT_TRUE(PumpUntil([&] { return !scene->events.empty(); }));
    EXPECT_EQ(nullptr, tip->getParent());
}

TEST_F(AppConnections, NetSendBeforeTheConnectionLeavesTheHeartbeatAlone) {
    Game().SetCaptureMode(true);
    app->setChosenServer("dev", "127.0.0.1", 1, 1);
    ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
    Tessarine::NetPacket_Int early(46);
    app->netSend(early);  // still connecting: dropped
    app->mainLoop();
    AppPingScheduler* ping = AppPingScheduler::sharedPing();
    ASSERT_NE(nullptr, ping);
    // The handshake alone went out, and it counts as a request.
    EXPECT_EQ((std::vector<Bytes>{kHandshake}), Game().GetCapturedFrames());
    EXPECT_EQ(1, ping->sent);
    Tessarine::NetPacket_String huge(57);
    huge.str1 = std::string(70000, 'x').c_str();
    Game().ClearCapturedFrames();
    app->netSend(huge);  // too long for the 16-bit length
    EXPECT_TRUE(Game().GetCapturedFrames().empty());
}

// ---------------------------------------------------------------------------
// The heartbeat on the stepped clock (capture connection, no socket)

class AppHeartbeat : public AppConnectionsBase {
protected:
    void SetUp() override {
        AppConnectionsBase::SetUp();
        Game().SetCaptureMode(true);
        app->setChosenServer("dev", "127.0.0.1", 1, 1);
        ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
        app->mainLoop();
        ASSERT_EQ(Events{"0,0"}, scene->events);
        ASSERT_NE(nullptr, AppPingScheduler::sharedPing());
        Game().ClearCapturedFrames();
        // The frame that starts the heartbeat's timer.
        Frame(0.0);
        Answer();
    }
    // A frame from the server.
    void Answer() {
        Bytes f = {0x03, 0x00, 0x04, 0x00};
        app->onReceiveClientData(&Game(), f.data(), static_cast<long>(f.size()));
    }
    void Request() {
        Tessarine::NetPacket_Int q(46);
        app->netSend(q);
        Game().ClearCapturedFrames();
    }
    // Seconds of the stepped clock, one frame each; the pings sent meanwhile.
    int Seconds(int n) {
        int pings = 0;
        for (int i = 0; i < n; ++i) {
            Frame(1.0);
            for (const Bytes& f : Game().GetCapturedFrames()) pings += f == kPing ? 1 : 0;
            Game().ClearCapturedFrames();
        }
        return pings;
    }

    const Bytes kPing = {0x0A, 0x00, 0x0C, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
};

TEST_F(AppHeartbeat, QuietConnectionPingsEverySixtySeconds) {
    AppPingScheduler* ping = AppPingScheduler::sharedPing();
    EXPECT_EQ(0, Seconds(59));
    EXPECT_EQ(59, ping->idle);
    EXPECT_EQ(1, Seconds(1));
    EXPECT_EQ(0, ping->idle);
    // Outside the world an unanswered request (the ping itself) never escalates.
    EXPECT_EQ(1, ping->sent);
    EXPECT_EQ(0, Seconds(59));
    EXPECT_EQ(1, Seconds(1));
    EXPECT_EQ(0, ping->wait);
    EXPECT_EQ((Events{"0,0"}), scene->events);
}

TEST_F(AppHeartbeat, UnansweredRequestInTheWorldPingsFourTimesThenCutsOff) {
    app->EnterWorld(scene);
    AppPingScheduler* ping = AppPingScheduler::sharedPing();
    Request();
    const int expected[] = {0, 1, 1, 1, 1};  // wait 1 .. 5
    for (int w = 0; w < 5; ++w) {
        EXPECT_EQ(expected[w], Seconds(1)) << "wait " << (w + 1);
        EXPECT_EQ(w + 1, ping->wait);
    }
    EXPECT_TRUE(ping->stage1 && ping->stage2 && ping->stage3 && ping->stage4);
    // Wait 6: cut inside the tick; the close removes the heartbeat there.
    EXPECT_EQ(0, Seconds(1));
    EXPECT_TRUE(GameIdle());
    EXPECT_EQ(nullptr, AppPingScheduler::sharedPing());
    EXPECT_EQ((Events{"0,0", "0,1"}), scene->events);
    EXPECT_EQ(0, Seconds(70));
    app->EnterWorld(nullptr);
}

TEST_F(AppHeartbeat, AnAnswerResetsTheEscalation) {
    app->EnterWorld(scene);
    AppPingScheduler* ping = AppPingScheduler::sharedPing();
    // Answered within one tick: never a ping.
    for (int i = 0; i < 10; ++i) {
        Request();
        EXPECT_EQ(0, Seconds(1));
        Answer();
    }
    // Two pings, then an answer: the next request starts from the beginning.
    Request();
    EXPECT_EQ(2, Seconds(3));
    EXPECT_TRUE(ping->stage2);
    Answer();
    EXPECT_FALSE(ping->stage1 || ping->stage2 || ping->sent || ping->wait || ping->idle);
    EXPECT_EQ(1, ping->received);
    Request();
    EXPECT_EQ(0, Seconds(1));
    EXPECT_EQ(4, Seconds(4));
    EXPECT_EQ(Game().GetState(), TcpClient::kStateConnected);
    app->EnterWorld(nullptr);
}

// ---------------------------------------------------------------------------
// The version check

typedef AppHeartbeat AppVersionCheck;

TEST(AppVersionText, MajorMinorPatch) {
    EXPECT_EQ("0.9.16", Tessarine::_to_version(916));
    EXPECT_EQ("1.2.3", Tessarine::_to_version(10203));
    EXPECT_EQ("0.0.0", Tessarine::_to_version(0));
    EXPECT_EQ("214748.36.47", Tessarine::_to_version(2147483647));
}

TEST_F(AppVersionCheck, OnlyTheProtocolVersionDecides) {
    struct Case {
        int client;
        int protocol;
        bool closes;
        const char* text;
    };
    const Case cases[] = {
        {916, 916, false, nullptr},
        {12345, 916, false, nullptr},
        {916, 917, true,
         "当前 客户端版本 0.9.16\n网络协议版本 0.9.16\n需求 客户端版本: 0.9.16\n网络协议版本 0.9.17"},
        {10203, 0, true,
         "当前 客户端版本 0.9.16\n网络协议版本 0.9.16\n需求 客户端版本: 1.2.3\n网络协议版本 0.0.0"},
        // A malformed answer's numbers are no versions: said so, never shown
        // with negative parts.
        {-5741, -5741, true,
         "当前 客户端版本 0.9.16\n网络协议版本 0.9.16\n需求 客户端版本: 无法识别\n网络协议版本 无法识别"},
        {-1, 917, true,
         "当前 客户端版本 0.9.16\n网络协议版本 0.9.16\n需求 客户端版本: 无法识别\n网络协议版本 0.9.17"},
    };
    // A reply without its fields is no verdict.
    Bytes cut = {0x06, 0x00, 0x04, 0x00};
    app->onReceiveClientData(&Game(), cut.data(), static_cast<long>(cut.size()));
    EXPECT_FALSE(GameIdle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        if (GameIdle()) {
            scene->events.clear();
            ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>()));
            app->mainLoop();
            ASSERT_EQ(Events{"0,0"}, scene->events);
        }
        scene->events.clear();
        Tessarine::NetPacket_IntInt reply(6);
        reply.n1 = c.client;
        reply.n2 = c.protocol;
        Bytes f = FrameOf(reply);
        app->onReceiveClientData(&Game(), f.data(), static_cast<long>(f.size()));
        EXPECT_EQ(c.closes, GameIdle());
        cocos2d::CCNode* box = scene->getChildByTag(Tessarine::MessageLayer::kBoxTag);
        if (!c.closes) {
            EXPECT_TRUE(scene->events.empty());
            EXPECT_EQ(nullptr, box);
            continue;
        }
        EXPECT_EQ(Events{"0,1"}, scene->events);
        ASSERT_NE(nullptr, box);
        Tessarine::MessageLayer* layer = static_cast<Tessarine::MessageLayer*>(box);
        cocos2d::CCLabelTTF* content =
            dynamic_cast<cocos2d::CCLabelTTF*>(layer->findPart(Tessarine::MessageLayer::kTagContent));
        ASSERT_NE(nullptr, content);
        EXPECT_STREQ(c.text, content->getString());
        cocos2d::CCLabelTTF* title =
            dynamic_cast<cocos2d::CCLabelTTF*>(layer->findPart(Tessarine::MessageLayer::kTagTitle));
        ASSERT_NE(nullptr, title);
        EXPECT_STREQ("版本错误", title->getString());
        box->removeFromParentAndCleanup(true);
    }
}

TEST_F(AppVersionCheck, APingReplyIsOnlyAnAnswer) {
    app->EnterWorld(scene);
    AppPingScheduler* ping = AppPingScheduler::sharedPing();
    Request();
    EXPECT_EQ(1, Seconds(2));
    Tessarine::NetPacket_Ping reply(10);
    Bytes f = FrameOf(reply);
    app->onReceiveClientData(&Game(), f.data(), static_cast<long>(f.size()));
    EXPECT_FALSE(ping->sent || ping->wait || ping->stage1);
    EXPECT_EQ(TcpClient::kStateConnected, Game().GetState());
    app->EnterWorld(nullptr);
}

}  // namespace connections_test

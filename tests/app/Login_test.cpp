// Account requests by their bytes, the delayed password change, the server
// list reply and choice, the sign-in completion and the login replies.
#include <gtest/gtest.h>
#include <semaphore.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "engine/EngineTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"

namespace login_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::VarInt;
using capturing_app_support::ZigZag;
using Tessarine::AppDelegate;

// The tag is how a test tells which scene is running. No tag is 0, because runningTag() answers 0
// when there is no running scene.
enum SceneTag { kTagPlain = 1, kTagLogin = 11, kTagServerSelect = 12, kTagRoleCreation = 13, kTagComic = 14 };

cocos2d::CCScene* TaggedScene(int tag) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    scene->setTag(tag);
    return scene;
}

// Each hook returns an otherwise empty scene with its own tag, so the tag of the running scene
// tells which hook the application called, without building any real screen.
class LoginSceneHooks : public Tessarine::AppSceneHooks {
public:
    cocos2d::CCScene* createLoginScene() override { return TaggedScene(kTagLogin); }
    cocos2d::CCScene* createServerSelectScene() override { return TaggedScene(kTagServerSelect); }
    cocos2d::CCScene* createRoleCreationScene() override { return TaggedScene(kTagRoleCreation); }
    cocos2d::CCScene* createNewbieComicScene() override { return TaggedScene(kTagComic); }
};

// A fixed text makes the account packets the same on every machine, so whole frames can be
// compared byte for byte.
std::string DeviceText() {
    return "dev-desc";
}

// The log handler is a plain function pointer and cannot carry the fixture along, hence a global
// list. SetUp empties it, since it lives on from test to test.
std::vector<std::string> g_loginLog;
void CaptureLoginLog(const char* line) {
    g_loginLog.push_back(line);
}

// The platform callbacks are plain function pointers too, so their calls are gathered here in
// order, one text per call.
std::vector<std::string> g_platformCalls;
// std::to_string turns a bool into 0 or 1, so the arguments false, false and 18 are recorded as
// "login 00 18".
void RecordLoginDialog(bool a, bool b, int c) {
    g_platformCalls.push_back("login " + std::to_string(a) + std::to_string(b) + " " + std::to_string(c));
}
void RecordPasswordDialog(bool a, bool b) {
    g_platformCalls.push_back("password " + std::to_string(a) + std::to_string(b));
}
void RecordAppBBS(const char* url) {
    g_platformCalls.push_back(std::string("bbs ") + url);
}
// Both pointers must be non-null, as they are appended to a std::string; an empty second text
// simply leaves a trailing space in the entry.
void RecordUpdateToken(const char* a, const char* b) {
    g_platformCalls.push_back(std::string("token ") + a + " " + b);
}


// A server entry in plain standard types, so that the tables in the tests can be written as brace
// lists. ListReply turns it into the packet's own record type.
struct Record {
    std::string name;
    std::string host;
    unsigned int port;
    unsigned char id;
    std::vector<std::string> platforms;
};

// Builds the reply as an object and not as bytes, so the server list tests exercise the handling
// of the list and not its decoding. The records keep the given order, which matters because
// defaultIndex counts positions.
Tessarine::NetPacket_ListGameServer ListReply(unsigned short defaultIndex,
                                              const std::vector<Record>& records) {
    Tessarine::NetPacket_ListGameServer reply(8);
    reply.defaultIndex = defaultIndex;
    for (const Record& r : records) {
        Tessarine::NetPacket_ListGameServer::ServerRecord rec;
        rec.name = r.name.c_str();
        rec.host = r.host.c_str();
        rec.port = r.port;
        rec.serverId = r.id;
        for (const std::string& p : r.platforms) rec.platforms.insert(kdx_singlebyte::XString(p.c_str()));
        reply.servers.push_back(rec);
    }
    return reply;
}

// Sets up a connected application with a tagged plain scene, recording callbacks and a list
// connection that keeps its frames. The tests then drive it by direct calls or received frames,
// step time with frame(), and read the result from captured frames, the running scene's tag and
// the two global lists.
class LoginFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("login"));
        app = capture.App();
        g_loginLog.clear();
        g_platformCalls.clear();
        cocos2d::CCSetLogHandler(CaptureLoginLog);
        AppDelegate::setSceneHooks(&hooks);
        // These callbacks are static members of AppDelegate and outlast the fixture, so each one
        // set here is reset in TearDown.
        AppDelegate::s_pfnGetDeviceDescript = &DeviceText;
        AppDelegate::s_pfnShowLoginDialog = &RecordLoginDialog;
        AppDelegate::s_pfnShowChangePasswordDialog = &RecordPasswordDialog;
        AppDelegate::s_pfnShowAppBBS = &RecordAppBBS;
        AppDelegate::s_pfnUpdateToken = &RecordUpdateToken;
        // Given in upper case on purpose: the frames expected below carry "kz", so the application
        // must lower the name before it sends it or compares it with a server's platforms.
        app->SetAuth("KZ");
        app->setShellReady(true);
        app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
        app->getConfig().AddAttribEx("svrlist_net/port") = "7101";
        // The list connection is a separate client with a capture of its own. Its frames are read
        // through GetCapturedFrames() and do not appear in capture.TakeFrames().
        app->getSvrlistClient().SetCaptureMode(true);
        cocos2d::CCDirector::sharedDirector()->runWithScene(TaggedScene(kTagPlain));
        // A scene handed to the director becomes the running one during its loop, so one frame
        // without any time passing is needed before a test may ask for the tag.
        frame(0.0);
    }
    void TearDown() override {
        // The shared toast outlives the application; later tests start without it.
        Tessarine::TipInfoLayer::purgeData();
        // The application stops while the hooks and callbacks are still in place, so a call it
        // makes on its way down still finds them. They are cleared only afterwards.
        capture.Stop();
        AppDelegate::setSceneHooks(nullptr);
        AppDelegate::s_pfnGetDeviceDescript = nullptr;
        AppDelegate::s_pfnShowLoginDialog = nullptr;
        AppDelegate::s_pfnShowChangePasswordDialog = nullptr;
        AppDelegate::s_pfnShowAppBBS = nullptr;
        AppDelegate::s_pfnUpdateToken = nullptr;
        cocos2d::CCSetLogHandler(nullptr);
    }

    // The clock moves first, so the director and the application both see the new time in the same
    // frame. Passing 0.0 handles waiting work, such as a scene change, without letting any delay
    // run on.
    void frame(double seconds) {
        cocos2d::CCClock::advance(seconds);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
        app->mainLoop();
    }
    int runningTag() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? running->getTag() : 0;
    }
    // Looks only among the direct children of the running scene. Null means either no box or no
    // running scene, so a box put on another scene is not found.
    cocos2d::CCNode* messageBox() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? running->getChildByTag(Tessarine::MessageLayer::kBoxTag) : nullptr;
    }
    bool logged(const std::string& part) {
        for (const std::string& l : g_loginLog)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // The handler is called directly with a copy, so it is free to change the packet while the
    // caller's const object stays as it was.
    void receiveList(const Tessarine::NetPacket_ListGameServer& reply) {
        Tessarine::NetPacket_ListGameServer copy = reply;
        Tessarine::ProcessPacket_ListServer(&app->getSvrlistClient(), copy);
    }
    // Packet 34 carries account, credential, platform, device text and channel name, in that
    // order. The bind, change and create packets have the same first four strings but no channel.
    Bytes loginFrame(const std::string& account, const std::string& credential) {
        return Frame(34, Cat(Cat(Cat(Str(account), Str(credential)), Cat(Str("kz"), Str("dev-desc"))),
                             Str(app->getChannelName().c_str())));
    }

    capturing_app_support::CapturingApp capture;
    AppDelegate* app = nullptr;
    LoginSceneHooks hooks;
};

// ---------------------------------------------------------------------------
// Requests

typedef LoginFixture LoginRequests;

// The fixture leaves the game connection up, so the login goes out within the call itself. The
// empty pending delegate shows that nothing was put off as well.
TEST_F(LoginRequests, LoginWhileConnectedSendsAtOnceWithoutANewConnection) {
    EXPECT_TRUE(app->loginGameServer("tok", "demo#10.0.0.2"));
    EXPECT_EQ(std::vector<Bytes>{loginFrame("tok", "demo#10.0.0.2")}, capture.TakeFrames());
    EXPECT_EQ(Iocp::Android::TcpClient::kStateConnected, app->getGameClient().GetState());
    EXPECT_TRUE(app->getPendingConnect().IsEmpty());
    EXPECT_STREQ("tok", app->getAccount().c_str());
    EXPECT_STREQ("demo#10.0.0.2", app->getCredential().c_str());

    // An empty account changes nothing.
    EXPECT_FALSE(app->loginGameServer("", "x"));
    EXPECT_FALSE(app->loginGameServer(nullptr, "x"));
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_STREQ("tok", app->getAccount().c_str());
}

TEST_F(LoginRequests, LoginWhileDisconnectedWaitsForTheConnection) {
    app->getGameClient().Close();
    // One loop lets the application deal with the closed connection. The frames are then thrown
    // away, so that only what the login itself causes is counted.
    app->mainLoop();
    capture.TakeFrames();
    // The login needs a server to connect to; the pending delegate it leaves behind is checked
    // below.
    app->setChosenServer("Local", "127.0.0.1", 1, 1);
    EXPECT_TRUE(app->loginGameServer("acc", "pw"));
    EXPECT_TRUE(capture.TakeFrames().empty());
    // What the login scene does on the game connection's (0, 0).
    KDX::Delegate<void()> pending = app->getPendingConnect();
    ASSERT_FALSE(pending.IsEmpty());
    // The connection is completed in the application's loop, and its handshake frame must be taken
    // out before the pending login is run, or the comparison would find two frames.
    app->mainLoop();
    capture.TakeFrames();  // the handshake
    pending();
    EXPECT_EQ(std::vector<Bytes>{loginFrame("acc", "pw")}, capture.TakeFrames());
}

TEST_F(LoginRequests, AccountPacketsCarryTheirStringsPlatformAndDevice) {
    struct Case {
        const char* what;
        unsigned short id;
        const char* a;
        const char* b;
        bool sent;
    };
    // A request goes out only when both strings have text; an empty or null one on either side
    // stops it without a frame.
    const Case cases[] = {
        {"bind", 35, "name", "pw", true},       {"change", 36, "old", "new", true},
        {"create", 37, "name", "pw", true},     {"bind", 35, "", "pw", false},
        {"change", 36, "old", "", false},       {"create", 37, nullptr, "pw", false},
        {"create", 37, "name", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + (c.a ? c.a : "(null)") + "/" + (c.b ? c.b : "(null)"));
        const std::string what = c.what;
        if (what == "bind") app->BindAccount(c.a, c.b);
        if (what == "change") app->ChangePassword(c.a, c.b);
        if (what == "create") app->createNewAccount(c.a, c.b);
        // The expectation stays empty for a refused request. The frame is built only for a sent
        // one, which also keeps the null strings of the table away from Str().
        std::vector<Bytes> expected;
        if (c.sent)
            expected.push_back(Frame(c.id, Cat(Cat(Str(c.a), Str(c.b)), Cat(Str("kz"), Str("dev-desc")))));
        EXPECT_EQ(expected, capture.TakeFrames());
    }
    // A new account becomes the stored one.
    EXPECT_STREQ("name", app->getAccount().c_str());
    // The create cases with a null string come after the good one, so this also shows that a
    // refused request does not wipe the stored account.
    EXPECT_STREQ("pw", app->getCredential().c_str());
}

// Unlike a login, these two requests do not wait for a connection: no frame goes out and no
// pending delegate is left to send them later.
TEST_F(LoginRequests, BindAndChangeAreLostWhileTheConnectionIsDown) {
    app->getGameClient().Close();
    app->mainLoop();
    capture.TakeFrames();
    app->BindAccount("name", "pw");
    app->ChangePassword("old", "new");
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_TRUE(app->getPendingConnect().IsEmpty());
}

TEST_F(LoginRequests, PasswordChangeBeforeTheGameSendsTheLoginThenThePasswordFiveSecondsLater) {
    app->loginGameServer("acc", "oldpw");
    capture.TakeFrames();
    app->changePasswordOutGame("newpw");
    EXPECT_EQ(std::vector<Bytes>{loginFrame("acc", "oldpw")}, capture.TakeFrames());
    // This frame passes no time; it lets the delay get going before the clock moves. Then 4.9
    // seconds is still too early, and a further 0.2 makes 5.1 and passes the five seconds.
    frame(0.0);
    frame(4.9);
    EXPECT_TRUE(capture.TakeFrames().empty());
    frame(0.2);
    // The old password is not passed in by the caller; it is the credential stored by the login at
    // the start.
    const Bytes change = Frame(36, Cat(Cat(Str("oldpw"), Str("newpw")), Cat(Str("kz"), Str("dev-desc"))));
    EXPECT_EQ(std::vector<Bytes>{change}, capture.TakeFrames());
    // Once only.
    frame(10.0);
    EXPECT_TRUE(capture.TakeFrames().empty());

    // An empty new password does nothing.
    app->changePasswordOutGame("");
    app->changePasswordOutGame(static_cast<const char*>(nullptr));
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// Without an account the user gets a message box and the platform is not called. With one, the
// dialog is asked for with false and true, recorded as "password 01".
TEST_F(LoginRequests, PasswordFormOpensOnlyWithARememberedAccount) {
    app->changePasswordOutGame();
    EXPECT_TRUE(g_platformCalls.empty());
    EXPECT_NE(nullptr, messageBox());
    app->loginGameServer("acc", "pw");
    app->changePasswordOutGame();
    EXPECT_EQ(std::vector<std::string>{"password 01"}, g_platformCalls);
}

TEST_F(LoginRequests, ServerListRequestIsFramedByHandOnTheListConnection) {
    // In capture mode a connection to this port is enough to bring the client to the connected
    // state after one loop, so no server has to listen.
    ASSERT_TRUE(app->getSvrlistClient().Connect("127.0.0.1", 1));
    app->mainLoop();
    app->getServerList();
    const Bytes expected = Frame(17, Cat(Cat(ZigZag(65536), ZigZag(916)), Str("kz")));
    EXPECT_EQ(std::vector<Bytes>{expected}, app->getSvrlistClient().GetCapturedFrames());
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// Only the start of a connection is checked, by the state having left idle. The request itself
// must not be written before there is a connection to carry it.
TEST_F(LoginRequests, ServerListRequestWithoutAConnectionConnectsFirst) {
    app->getServerList();
    EXPECT_TRUE(app->getSvrlistClient().GetCapturedFrames().empty());
    EXPECT_NE(Iocp::Android::TcpClient::kStateIdle, app->getSvrlistClient().GetState());
}

TEST_F(LoginRequests, QuickLoginNeedsNameHostAndPort) {
    // Port 0 counts as no port, so the quick login fails and leads to the server selection instead
    // of opening the login dialog.
    app->setChosenServer("S1", "10.0.0.1", 0, 1);
    EXPECT_FALSE(app->quickLoginGameServer());
    EXPECT_TRUE(g_platformCalls.empty());
    frame(0.0);
    EXPECT_EQ(kTagServerSelect, runningTag());

    app->setChosenServer("S1", "10.0.0.1", 7000, 1);
    EXPECT_TRUE(app->quickLoginGameServer());
    EXPECT_EQ(std::vector<std::string>{"login 00 18"}, g_platformCalls);
}

// ---------------------------------------------------------------------------
// The sign-in completion

typedef LoginFixture LoginThirdAuthTest;

TEST_F(LoginThirdAuthTest, ASignInLogsInWithTheTokenAsAccountAndNeverLogsIt) {
    const engine_test_support::DebugLogLines debugLines;
    // Code 1 is a success. The second argument becomes the credential and the third, the token,
    // the account, so the two change places compared with the order in which they arrive.
    app->LoginThirdAuth(1, "demo#10.0.0.2", "secret-token", "kz");
    EXPECT_EQ(std::vector<Bytes>{loginFrame("secret-token", "demo#10.0.0.2")}, capture.TakeFrames());
    EXPECT_TRUE(logged("Login kz:Url=demo#10.0.0.2"));
    EXPECT_TRUE(logged("Login kz:[1]"));
    // The token works as a secret, so no captured line may hold it, not even as part of a longer
    // text.
    EXPECT_FALSE(logged("secret-token"));
}

// Three outcomes are told apart: -1 without a text shows nothing, -2 shows its text as a passing
// toast and 0 shows it in a message box. None of them sends a login.
TEST_F(LoginThirdAuthTest, OtherCodesShowTheTextOrCloseTheTip) {
    app->LoginThirdAuth(-1, nullptr, nullptr, nullptr);
    EXPECT_TRUE(capture.TakeFrames().empty());
    EXPECT_EQ(nullptr, messageBox());

    // Away from the start of the stepped clock: the toast's repeat guard
    // remembers its time beyond this test.
    frame(5.0);
    app->LoginThirdAuth(-2, "busy", nullptr, "kz");
    EXPECT_EQ(nullptr, messageBox());
    // This must be a fatal check, since the next line calls a method on the same pointer.
    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::sharedTipInfo());
    EXPECT_NE(nullptr, Tessarine::TipInfoLayer::sharedTipInfo()->getParent());

    app->LoginThirdAuth(0, "refused", nullptr, "kz");
    EXPECT_NE(nullptr, messageBox());
    EXPECT_TRUE(capture.TakeFrames().empty());
}

// ---------------------------------------------------------------------------
// Server list and choice

typedef LoginFixture LoginServerList;

TEST_F(LoginServerList, RecordsAreKeptForThisPlatformOrAll) {
    // The platform match is exact, so "KZ" is left out although "kz" is kept, and one matching
    // name among several is enough for E. The id 250 checks that a byte above 127 does not turn
    // negative.
    receiveList(ListReply(0, {{"A", "h1", 1, 1, {"all"}},
                              {"B", "h2", 2, 2, {"ios"}},
                              {"C", "h3", 3, 3, {"kz"}},
                              {"D", "h4", 4, 4, {"KZ"}},
                              {"E", "h5", 5, 250, {"ios", "kz"}}}));
    const std::vector<AppDelegate::ServerInfo>& list = app->getServerListEntries();
    // The size check is fatal because the lines below index the list.
    ASSERT_EQ(3u, list.size());
    EXPECT_STREQ("A", list[0].name.c_str());
    EXPECT_STREQ("C", list[1].name.c_str());
    EXPECT_STREQ("E", list[2].name.c_str());
    EXPECT_STREQ("h5", list[2].host.c_str());
    EXPECT_EQ(5, list[2].port);
    EXPECT_EQ(250, list[2].id);
}

TEST_F(LoginServerList, TheChosenServerFollowsTheFilteredList) {
    struct Case {
        const char* what;
        const char* remembered;  // null: none
        unsigned short defaultIndex;
        const char* name;
        const char* host;
        int port;
        int id;
    };
    // Filtering for "kz" leaves A, B, C, since X is for another platform. Default index 1 is
    // therefore B, where the unfiltered list would give X. Index 5 is past the three entries and
    // falls back to A.
    const Case cases[] = {
        {"remembered and listed: the list says where it is now", "B", 0, "B", "hb", 2, 7},
        {"remembered and gone: id 0", "Z", 0, "Z", "old-host", 9, 0},
        {"none: the default counts in the filtered list", nullptr, 1, "B", "hb", 2, 7},
        {"none: past the end takes entry 0", nullptr, 5, "A", "ha", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a known choice. The old id 99 is never expected back: it is
        // replaced by the id from the list, or by 0 when the remembered name is no longer listed.
        if (c.remembered)
            app->setChosenServer(c.remembered, "old-host", 9, 99);
        else
            app->setChosenServer("", "", 0, 0);
        receiveList(ListReply(c.defaultIndex, {{"A", "ha", 1, 3, {"all"}},
                                               {"X", "hx", 8, 8, {"ios"}},
                                               {"B", "hb", 2, 7, {"kz"}},
                                               {"C", "hc", 3, 9, {"all"}}}));
        EXPECT_STREQ(c.name, app->getServerName().c_str());
        EXPECT_STREQ(c.host, app->getServerHost().c_str());
        EXPECT_EQ(c.port, app->getServerPort());
        EXPECT_EQ(c.id, app->getServerId());
    }
}

// Here the reply had records and the filter removed them all, so the old list is replaced by an
// empty one. A reply with no records at all is treated differently: it keeps the old list and
// shows a box.
TEST_F(LoginServerList, AListForOtherPlatformsOnlyLeavesItEmptyWithoutABox) {
    receiveList(ListReply(0, {{"A", "ha", 1, 3, {"all"}}}));
    receiveList(ListReply(0, {{"X", "hx", 8, 8, {"ios"}}}));
    EXPECT_TRUE(app->getServerListEntries().empty());
    EXPECT_EQ(nullptr, messageBox());
}

TEST_F(LoginServerList, AnEmptyReplyShowsABoxThatReturnsToLoginAfterThreeSeconds) {
    receiveList(ListReply(0, {{"A", "ha", 1, 3, {"all"}}}));
    receiveList(ListReply(0, {}));
    // The earlier list stays.
    EXPECT_EQ(1u, app->getServerListEntries().size());
    ASSERT_NE(nullptr, messageBox());
    frame(0.0);
    // After 2.5 seconds the box must still be waiting. The next 0.6 brings the total to 3.1, past
    // the three seconds, and one more frame without time lets the login scene become the running
    // one.
    frame(2.5);
    EXPECT_EQ(kTagPlain, runningTag());
    frame(0.6);
    frame(0.0);
    EXPECT_EQ(kTagLogin, runningTag());
}

TEST_F(LoginServerList, ChoosingAServerRemembersSavesConnectsAndReturnsToLogin) {
    receiveList(ListReply(0, {{"A", "ha", 1, 3, {"all"}}, {"B", "127.0.0.1", 7002, 7, {"kz"}}}));
    // A name that is not listed, an empty one and null are all ignored: the choice stays on A, the
    // default from the reply, and the scene does not change.
    app->chooseServer("nope");
    app->chooseServer("");
    app->chooseServer(nullptr);
    EXPECT_STREQ("A", app->getServerName().c_str());
    EXPECT_EQ(kTagPlain, runningTag());

    app->chooseServer("B");
    EXPECT_STREQ("B", app->getServerName().c_str());
    EXPECT_STREQ("127.0.0.1", app->getServerHost().c_str());
    EXPECT_EQ(7002, app->getServerPort());
    EXPECT_EQ(7, app->getServerId());
    frame(0.0);
    EXPECT_EQ(kTagLogin, runningTag());

    // The file is read back while the application is still running, so the choice itself must have
    // saved it and not the shutdown.
    std::ifstream in(capture.WritableFolder() + "/rn_profile.xml", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, saved.find("name=\"B\""));
    EXPECT_NE(std::string::npos, saved.find("port=\"7002\""));
}

// The name asked for is the one already remembered, which shows that the lookup goes by the
// received list alone. The missing profile file proves that nothing was saved either.
TEST_F(LoginServerList, ChoosingFromAnEmptyListDoesNothing) {
    app->setChosenServer("S", "h", 1, 1);
    app->chooseServer("S");
    EXPECT_EQ(kTagPlain, runningTag());
    std::ifstream in(capture.WritableFolder() + "/rn_profile.xml");
    EXPECT_FALSE(in.good());
}

// ---------------------------------------------------------------------------
// Account state

typedef LoginFixture LoginAccountState;

TEST_F(LoginAccountState, ClearingForgetsTheAccountAndTheProfileEntry) {
    app->loginGameServer("acc", "pw");
    // The profile entry is set by hand, so that its removal is checked on its own and does not
    // depend on the login having written it.
    app->getProfile().AddAttribEx("account/name") = "acc";
    EXPECT_TRUE(app->clearAccountInfo());
    EXPECT_TRUE(app->getAccount().IsEmpty());
    EXPECT_TRUE(app->getCredential().IsEmpty());
    EXPECT_TRUE(app->getProfile().FindAttribValueEx("account/name").IsEmpty());
}

// Account and credential may hold a password or a token; the user id is the
// one account text a screen may show.
TEST_F(LoginAccountState, TheUserIdIsTheAccountNameOrTheUidNeverASecret) {
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* userId;
    };
    const Case cases[] = {
        {"account form login", [this] { app->loginGameServer("player1", "secret1"); }, "player1"},
        {"new account", [this] { app->createNewAccount("player2", "secret2"); }, "player2"},
        {"publisher sign-in", [this] { app->LoginThirdAuth(1, "12345#10.0.0.2", "tok", "kz"); }, "12345"},
        {"sign-in without an address", [this] { app->LoginThirdAuth(1, "12345", "tok", "kz"); }, "12345"},
        {"sign-in without a uid", [this] { app->LoginThirdAuth(1, "#10.0.0.2", "tok", "kz"); }, ""},
        // Refused requests leave the last user id alone.
        {"empty login", [this] { app->loginGameServer("", "secret3"); }, "x"},
        {"empty token", [this] { app->LoginThirdAuth(1, "777#10.0.0.2", "", "kz"); }, "x"},
        {"new account without a password", [this] { app->createNewAccount("player4", ""); }, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round first logs in as "x", so a refused request is recognised by "x" still being
        // there and an accepted one by its own id.
        app->loginGameServer("x", "pw");
        c.call();
        capture.TakeFrames();
        EXPECT_STREQ(c.userId, app->getUserId().c_str());
    }
    app->clearAccountInfo();
    EXPECT_TRUE(app->getUserId().IsEmpty());
}

TEST_F(LoginAccountState, AnAuthorisationReplyIsStoredThenAnnounced) {
    sem_t* sem = app->getAuthSemaphore();
    ASSERT_NE(nullptr, sem);
    // sem_trywait returns 0 only if it could take a count, so a failure here means that nothing
    // was announced yet. After the post it must succeed once and then fail again, which proves
    // exactly one announcement per result.
    EXPECT_NE(0, sem_trywait(sem));
    app->PostAuthResult("one", nullptr);
    ASSERT_EQ(0, sem_trywait(sem));
    kdx_singlebyte::XString first, second;
    app->GetAuthResult(first, second);
    // The null second argument comes back as an empty string, so a reader need not handle null.
    EXPECT_STREQ("one", first.c_str());
    EXPECT_STREQ("", second.c_str());
    EXPECT_NE(0, sem_trywait(sem));
}

// ---------------------------------------------------------------------------
// Replies of the game connection

typedef LoginFixture LoginReplies;

TEST_F(LoginReplies, EachReplyHasItsEffect) {
    struct Case {
        unsigned short id;
        Bytes fields;
        bool handled;
        int scene;  // running scene afterwards
        std::vector<std::string> platform;
    };
    // The two replies that change the scene stand last, because nothing in the loop brings the
    // plain scene back. A new case that expects kTagPlain must go before them. Id 40 is the one
    // not handled here, so the dispatcher returns false for it.
    const Case cases[] = {
        {33, Cat(ZigZag(1), Cat(Str("a"), Str("b"))), true, kTagPlain, {}},
        {35, Cat(Str("a"), Str("b")), true, kTagPlain, {}},
        {37, Cat(ZigZag(0), Cat(Str("a"), Str("b"))), true, kTagPlain, {}},
        {392, Str("https://example.org/bug"), true, kTagPlain, {"bbs https://example.org/bug"}},
        {392, Str("file:///etc/passwd"), true, kTagPlain, {}},
        {392, Str("http://"), true, kTagPlain, {}},
        {40, {}, false, kTagPlain, {}},
        {39, {}, true, kTagRoleCreation, {}},
        {363, {}, true, kTagComic, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_platformCalls.clear();
        // The bytes get a name of their own so that the pointer given to the stream stays valid
        // while the packet is dispatched.
        const Bytes frameBytes = Frame(c.id, c.fields);
        Tessarine::NetReadStream stream(frameBytes.data(), static_cast<unsigned long>(frameBytes.size()));
        EXPECT_EQ(c.handled, app->DispatchLoginPacket(&app->getGameClient(), c.id, stream));
        frame(0.0);
        EXPECT_EQ(c.scene, runningTag());
        EXPECT_EQ(c.platform, g_platformCalls);
        EXPECT_TRUE(capture.TakeFrames().empty());
    }
}

// The game connection's receive entry reaches the login replies before the
// protocol's own cases.
TEST_F(LoginReplies, RepliesArriveThroughTheReceiveEntry) {
    g_platformCalls.clear();
    // The frames are taken by value, which gives the receive entry a buffer it may write to; the
    // elements of an initializer list are const.
    for (Bytes one : {Frame(392, Str("https://example.org/bug")), Frame(39, {})})
        app->onReceiveClientData(&app->getGameClient(), one.data(), static_cast<long>(one.size()));
    frame(0.0);
    EXPECT_EQ(std::vector<std::string>{"bbs https://example.org/bug"}, g_platformCalls);
    EXPECT_EQ(kTagRoleCreation, runningTag());
}

// Once the hero is in the world the account has its role: a late "no role
// yet" or intro comic leaves the town running and pointed at.
TEST_F(LoginReplies, NewHeroAndComicAreIgnoredInTheWorld) {
    Tessarine::NetPacket_EnterScene enter(44);
    enter.sceneName = "town01";
    // The hero enters the world here, and the frame after it makes the town the running scene.
    // Frames sent on the way in are thrown away, so the empty check in the loop concerns only the
    // two late replies.
    app->SwitchTo_GameMainScene(enter, false);
    frame(0.0);
    cocos2d::CCScene* town = app->getMainScene();
    ASSERT_NE(nullptr, town);
    ASSERT_EQ(town, cocos2d::CCDirector::sharedDirector()->getRunningScene());
    capture.TakeFrames();
    struct Case {
        unsigned short id;
        const char* line;
    };
    const Case cases[] = {
        {39, "NewHero: the hero is in the world, ignored"},
        {363, "NewbieComic: the hero is in the world, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied for each case, so that the expected line must come from this reply and not from
        // the one before.
        g_loginLog.clear();
        capture.Receive(Frame(c.id, {}));
        frame(0.0);
        EXPECT_EQ(town, cocos2d::CCDirector::sharedDirector()->getRunningScene());
        EXPECT_EQ(town, app->getMainScene());
        // Both pointers must stay null: it is not enough that the town is still running if a
        // second scene has been made and remembered.
        EXPECT_EQ(nullptr, app->getRoleCreationScene());
        EXPECT_EQ(nullptr, app->getNewbieComicScene());
        EXPECT_TRUE(logged(c.line));
        EXPECT_TRUE(capture.TakeFrames().empty());
    }
}

TEST_F(LoginReplies, ReportBugOpensOnlyAPlainWebAddress) {
    struct Case {
        const char* what;
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"http", "http://bbs.example.org/forum?id=3", true},
        {"https", "https://bbs.example.org/", true},
        {"upper-case scheme, no path", "HTTPS://bbs.example.org", true},
        {"port", "http://bbs.example.org:8080/bug", true},
        {"ftp", "ftp://files.example.org/bug", false},
        {"javascript", "javascript:alert(1)", false},
        {"scheme without slashes", "http:bbs.example.org", false},
        {"no host", "http:///forum", false},
        {"only the scheme", "https://", false},
        {"user but no host", "http://a:b@/forum", false},
        {"space", "http://bbs.example.org/a b", false},
        {"tab", "http://bbs.example.org/\tx", false},
        {"newline", "http://bbs.example.org/\nx", false},
        {"control character", std::string("http://bbs.example.org/") + '\x01', false},
        {"delete", std::string("http://bbs.example.org/") + '\x7F', false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_platformCalls.clear();
        g_loginLog.clear();
        capture.Receive(Frame(392, Str(c.url)));
        const std::vector<std::string> expected =
            c.opened ? std::vector<std::string>{"bbs " + c.url} : std::vector<std::string>{};
        EXPECT_EQ(expected, g_platformCalls);
        // Exactly one of the two things happens: the address is opened, or the refusal is logged.
        // Without this check an address could be dropped with no trace in the log.
        EXPECT_EQ(!c.opened, logged("ReportBug: not a web address, refused"));
    }
}

// The first string of packet 12 is kept as the payment token, while both strings are handed to the
// platform callback in their order.
TEST_F(LoginReplies, TheAuthTokenUpdateGoesToTheShellAndKeepsThePaymentUserId) {
    EXPECT_TRUE(app->getPaymentToken().IsEmpty());
    capture.Receive(Frame(12, Cat(Str("pay-uid-7"), Str("second"))));
    EXPECT_EQ(std::vector<std::string>{"token pay-uid-7 second"}, g_platformCalls);
    EXPECT_STREQ("pay-uid-7", app->getPaymentToken().c_str());
    // A later update replaces it; a cut one changes nothing.
    capture.Receive(Frame(12, Cat(Str("pay-uid-8"), Str(""))));
    // This frame has one string where the packet needs two. The reply is therefore dropped whole,
    // and "pay-uid-9" is not stored although it could be read.
    capture.Receive(Frame(12, Str("pay-uid-9")));
    EXPECT_STREQ("pay-uid-8", app->getPaymentToken().c_str());
    EXPECT_TRUE(capture.TakeFrames().empty());
}

TEST_F(LoginReplies, ACutReplyIsDropped) {
    // The length in front of the string announces more bytes than the single one that follows, so
    // reading the packet fails partway.
    const Bytes cut = Frame(392, {0x40, 'h'});
    Tessarine::NetReadStream stream(cut.data(), static_cast<unsigned long>(cut.size()));
    // The reply still counts as handled, since its id belongs to the login replies; the damage
    // shows only in the platform callback not being called.
    EXPECT_TRUE(app->DispatchLoginPacket(&app->getGameClient(), 392, stream));
    EXPECT_TRUE(g_platformCalls.empty());
}

}  // namespace login_test

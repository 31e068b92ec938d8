/*
 * Exercises the devserver end to end: most tests run one on a thread inside this process, two
 * groups start it as a separate program, and the others call its option, world and transcript
 * functions directly. Tests build frames from packet types, send them through the real client or a
 * raw socket, and judge the server by the frames that come back, by connections closing and by the
 * transcript file. The server works on its own thread, so outcomes are waited for by reading a
 * reply or polling. The server must be stopped and its thread joined before it is destroyed, which
 * the fixture does.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevServer.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"

using devserver::DevServer;
using devserver::DevServerOptions;
using Iocp::Android::TcpClient;
using namespace Tessarine;

namespace devserver_test {

typedef std::vector<unsigned char> ByteVec;
using devloop_support::ProgramRun;
using devloop_support::RawSocket;
using devloop_support::ReadFrame;

// Polls pred until it holds or the deadline (a safety net, not a timing) passes.
bool PollUntil(const std::function<bool()>& pred, int ms = 90000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::string TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/devserver_test.XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// A file that does not exist yet reads as an empty string. TranscriptHas relies on that: "not
// written yet" and "not there yet" both just mean another round of polling.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

ByteVec FrameOf(NetPacket& p) {
    NetWriteStream w;
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and so cannot be
    // used in a function that returns one. ReadList has the same limit.
    EXPECT_TRUE(p.WriteFrame(w));
    return ByteVec(w.buffer.begin(), w.buffer.end());
}

ByteVec ServerListRequest(const char* platform) {
    // Packet 17 asks for the server list. The two numbers show up again as n1=65536 n2=916 in the
    // transcript test, so changing them here breaks the line expected there.
    NetPacket_IntIntString ask(17);
    ask.n1 = 65536;
    ask.n2 = 916;
    ask.str1 = platform;
    return FrameOf(ask);
}

// The real client against the devserver; frames kept as they arrive.
class Client {
public:
    // Both delegates capture this, so a Client must stay where it was built: a copy's delegates
    // would still write to the first object. Received bytes are copied into frames, which lets a
    // test compare them long after the callback has returned.
    Client() {
        tcp.m_ConnectDelegate = [this](TcpClient*, void*, long up) { connected = up != 0; };
        tcp.m_ReceiveDelegate = [this](TcpClient*, void* data, long length) {
            const unsigned char* b = static_cast<const unsigned char*>(data);
            frames.push_back(ByteVec(b, b + length));
        };
    }
    // A true result from tcp.Connect is not yet a connection. The loop keeps calling Update until
    // the connect delegate has reported a non-zero value and set connected.
    bool Connect(int port) {
        if (!tcp.Connect("127.0.0.1", static_cast<unsigned short>(port))) return false;
        return PollUntil([this] {
            tcp.Update();
            return connected;
        });
    }
    bool Send(const ByteVec& frame) { return tcp.SendBuffer(frame.data(), static_cast<long>(frame.size())); }
    // Here n is the total received since the Client was built, not the number still to come. After
    // two requests on one connection a test waits for 2, even if the first answer has already
    // arrived.
    bool WaitFrames(size_t n) {
        return PollUntil([this, n] {
            tcp.Update();
            return frames.size() >= n;
        });
    }

    TcpClient tcp;
    bool connected = false;
    std::vector<ByteVec> frames;
};

NetPacket_ListGameServer ReadList(const ByteVec& frame) {
    NetPacket_ListGameServer list(0);
    // The stream is given the whole frame, header included, since ReadStream reads from the header
    // on.
    NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    EXPECT_TRUE(list.ReadStream(in));
    return list;
}

// A devserver on free ports, served by a thread of the test.
class DevServerFixture : public ::testing::Test {
protected:
    // Start comes before the thread, so both ports are known and can be connected to as soon as
    // SetUp returns. If Start fails, the ASSERT leaves with runner not yet started; TearDown still
    // runs, and StopServer copes because it checks joinable.
    void SetUp() override {
        dir = TempDir();
        transcript = dir + "/transcript.txt";
        DevServerOptions options;
        options.transcript = transcript;  // world: the default folder of the repository
        server.reset(new DevServer(options));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        runner = std::thread([this] { server->Run(); });
    }
    void TearDown() override {
        StopServer();
        std::remove(transcript.c_str());
        rmdir(dir.c_str());
    }
    // The order matters: Stop makes Run return, join waits for that, and only then may the server
    // be destroyed, as the thread uses it until the end. Tests call this early to get a finished
    // transcript; the call from TearDown then finds a null server and returns.
    void StopServer() {
        if (!server) return;
        server->Stop();
        if (runner.joinable()) runner.join();
        server.reset();
    }
    // Reads the whole file again on every round, because the server thread writes its lines in its
    // own time. A reply reaching the client does not prove that the matching line is already in
    // the file.
    bool TranscriptHas(const std::string& text) {
        return PollUntil([&] { return ReadText(transcript).find(text) != std::string::npos; });
    }

    std::string dir;
    std::string transcript;
    std::unique_ptr<DevServer> server;
    std::thread runner;
};

// The repository's world gives port 0 for its first server, as the world test below checks, so a
// port equal to GamePort() in the answer shows that the server filled it in. The first byte of a
// frame is the low byte of its id, here 8.
TEST_F(DevServerFixture, AnswersTheServerListWithTheGamePortFilledIn) {
    EXPECT_NE(server->ListPort(), 0);
    EXPECT_NE(server->GamePort(), 0);
    EXPECT_NE(server->ListPort(), server->GamePort());

    Client c;
    ASSERT_TRUE(c.Connect(server->ListPort()));
    ASSERT_TRUE(c.Send(ServerListRequest("ios")));
    ASSERT_TRUE(c.WaitFrames(1));
    ASSERT_EQ(c.frames[0][0], 8);
    NetPacket_ListGameServer list = ReadList(c.frames[0]);
    EXPECT_EQ(list.defaultIndex, 0);
    ASSERT_EQ(list.servers.size(), 2u);
    EXPECT_STREQ(list.servers[0].name.c_str(), "Local");
    EXPECT_STREQ(list.servers[1].name.c_str(), "Local (ios)");
    for (const auto& s : list.servers) {
        EXPECT_STREQ(s.host.c_str(), "127.0.0.1");
        EXPECT_EQ(s.port, static_cast<unsigned int>(server->GamePort()));
        EXPECT_EQ(s.platforms.count("all"), 1u);
    }
    EXPECT_EQ(list.servers[0].serverId, 1);
    EXPECT_EQ(list.servers[1].serverId, 2);
    EXPECT_EQ(list.servers[1].platforms.count("ios"), 1u);
}

TEST_F(DevServerFixture, ServesSeveralConnectionsAtOnce) {
    // One client leaves half a request pending while the others are answered.
    RawSocket slow(server->ListPort());
    ASSERT_TRUE(slow.ok);
    const ByteVec ask = ServerListRequest("android");
    // Five bytes are the 4-byte header and one byte of the body. The server therefore knows how
    // long the frame will be but cannot answer it yet, and must keep the piece while it serves a
    // and b.
    ASSERT_TRUE(slow.Send(ByteVec(ask.begin(), ask.begin() + 5)));

    Client a, b;
    ASSERT_TRUE(a.Connect(server->ListPort()));
    ASSERT_TRUE(b.Connect(server->ListPort()));
    ASSERT_TRUE(a.Send(ServerListRequest("ios")));
    ASSERT_TRUE(b.Send(ServerListRequest("ios")));
    ASSERT_TRUE(b.Send(ServerListRequest("ios")));
    ASSERT_TRUE(a.WaitFrames(1));
    ASSERT_TRUE(b.WaitFrames(2));
    EXPECT_EQ(a.frames[0], b.frames[0]);
    EXPECT_EQ(b.frames[0], b.frames[1]);

    // The rest of the slow request gets the same answer.
    ASSERT_TRUE(slow.Send(ByteVec(ask.begin() + 5, ask.end())));
    // The expected size is taken from a's answer, since this request must get the same one. TCP
    // may deliver it in pieces, so the loop reads until the buffer is full; the poll turns a
    // silent server into a failure after 10 seconds instead of a hang.
    ByteVec got(a.frames[0].size());
    size_t have = 0;
    while (have < got.size()) {
        pollfd p = {slow.fd, POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 10000), 0);
        ssize_t n = recv(slow.fd, got.data() + have, got.size() - have, 0);
        ASSERT_GT(n, 0);
        have += static_cast<size_t>(n);
    }
    EXPECT_EQ(got, a.frames[0]);
}

TEST_F(DevServerFixture, GarbageLengthClosesThatConnectionOnly) {
    Client good;
    ASSERT_TRUE(good.Connect(server->ListPort()));

    struct Case {
        const char* label;
        bool list;
        ByteVec bytes;
    };
    // A header is a 2-byte id and a 2-byte length, low byte first, and the length counts the
    // header itself, so 4 is the smallest valid value. In the last case {100, 0, 4, 0} is a
    // complete frame with no body, and {6, 0, 2, 0} right behind it claims a length of 2.
    const Case cases[] = {
        {"length 0 on the game port", false, {5, 0, 0, 0}},
        {"length 3 on the list port", true, {17, 0, 3, 0, 1, 2}},
        {"after a good frame", true, {100, 0, 4, 0, 6, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RawSocket bad(c.list ? server->ListPort() : server->GamePort());
        ASSERT_TRUE(bad.ok);
        ASSERT_TRUE(bad.Send(c.bytes));
        EXPECT_TRUE(bad.WaitClosed());
    }
    // The other connection is still served.
    ASSERT_TRUE(good.Send(ServerListRequest("ios")));
    ASSERT_TRUE(good.WaitFrames(1));
    EXPECT_EQ(good.frames[0][0], 8);
    EXPECT_TRUE(TranscriptHas("close: frame length below 4"));
    // The good frame before the bad one was still logged.
    EXPECT_TRUE(TranscriptHas(" c>s id=100 len=4 "));
}

TEST_F(DevServerFixture, TranscriptHasEveryFrameAndNoCredentials) {
    Client list;
    ASSERT_TRUE(list.Connect(server->ListPort()));
    ASSERT_TRUE(list.Send(ServerListRequest("ios")));
    ASSERT_TRUE(list.WaitFrames(1));

    Client game;
    ASSERT_TRUE(game.Connect(server->GamePort()));
    NetPacket_5String login(34);
    login.str1 = "player-one";
    login.str2 = "hunter2-credential";
    login.str3 = "ios";
    login.str4 = "device";
    login.str5 = "channel";
    NetPacket_4String create(37);
    create.str1 = "player-two";
    create.str2 = "swordfish-password";
    NetPacket_Int query(46);
    query.n1 = -7;
    ASSERT_TRUE(game.Send(FrameOf(login)));
    ASSERT_TRUE(game.Send(FrameOf(create)));
    ASSERT_TRUE(game.Send(FrameOf(query)));
    // The query was sent last on this connection and frames are read in order, so once its line is
    // there the sign-in and the account request have been logged too. Stopping then ends all
    // writing before the text is checked.
    ASSERT_TRUE(TranscriptHas("QueryAllUnit"));
    StopServer();

    const std::string text = ReadText(transcript);
    // The server object is gone after StopServer, so the port is taken from the "listening" line.
    // stoi stops at the first character that is not a digit, which leaves just the number.
    const std::string gamePort = std::to_string(std::stoi(text.substr(text.find("game=") + 5)));
    const std::string expected[] = {
        "listening list=",
        "c>s id=17 len=" + std::to_string(ServerListRequest("ios").size()) +
            " getServerList n1=65536 n2=916 str1=\"ios\"",
        "s>c id=8 len=",
        "ListServer defaultIndex=0 servers=[{name=\"Local\" host=\"127.0.0.1\" port=" + gamePort +
            " id=1 platforms=[\"all\"]}",
        "c>s id=34 len=",
        "loginGameServer str1=<10 bytes> str2=<18 bytes> str3=<3 bytes> str4=<6 bytes> str5=<7 bytes>",
        // A uid the world does not know is a new account: the result, then the intro comic.
        "s>c id=9 len=",
        "s>c id=363 len=4",
        "c>s id=37 len=",
        "createNewAccount str1=<10 bytes> str2=<18 bytes>",
        "c>s id=46 len=5 QueryAllUnit n1=-7",
    };
    for (const std::string& e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    for (const char* secret : {"hunter2", "swordfish", "player-one", "player-two"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // One line per frame, plus the open, close and listening lines.
    std::istringstream lines(text);
    std::string line;
    // Only frame lines contain " len=". Seven are expected: 17 and its answer 8 on the list port,
    // then 34 with its answers 9 and 363, then 37 and 46, which get no answer here.
    int frames = 0;
    while (std::getline(lines, line)) frames += line.find(" len=") != std::string::npos;
    EXPECT_EQ(frames, 7);
}

// Redeem codes (213) and payment orders (13) are as secret as the sign-in:
// their lines and notes tell lengths and outcomes, never the texts.
TEST_F(DevServerFixture, RedeemCodesAndPaymentOrdersStayOutOfTheTranscript) {
    Client game;
    ASSERT_TRUE(game.Connect(server->GamePort()));
    NetPacket_5String login(34);
    login.str1 = "demo-token";
    login.str2 = "demo#127.0.0.1";
    login.str3 = "ios";
    login.str4 = "device";
    login.str5 = "";
    ASSERT_TRUE(game.Send(FrameOf(login)));
    // Frame 380 ends the answer to a sign-in, so from here on the account is loaded and the codes
    // are handled for a signed-in player.
    ASSERT_TRUE(TranscriptHas("s>c id=380 "));
    for (const char* code : {"XINSHOU888", "NOT-A-CODE-77"}) {
        NetPacket_String redeem(213);
        redeem.str1 = code;
        ASSERT_TRUE(game.Send(FrameOf(redeem)));
    }
    // This is the second code's line: 4 bytes of header, 1 for the text's length and 13 of text
    // make 18. The first code has 10 bytes and gives 15. Waiting for the later one covers both.
    ASSERT_TRUE(TranscriptHas("c>s id=213 len=18 "));
    // Called from the test's thread while the server runs on its own, so the order packet is
    // waited for in the transcript and not expected at once.
    ASSERT_TRUE(server->CompletePayment(30, 1));
    ASSERT_TRUE(TranscriptHas("s>c id=13 "));
    StopServer();

    const std::string text = ReadText(transcript);
    for (const char* shown :
         {"c>s id=213 len=15 SubmitRedeemCode str1=<10 bytes>", "redeem code of 10 bytes paid",
          "redeem code of 13 bytes: 兑换码无效", "UpdatePaymentOrderId"})
        EXPECT_NE(std::string::npos, text.find(shown)) << shown << "\n" << text;
    for (const char* secret : {"XINSHOU888", "NOT-A-CODE-77", "dev-order-1"})
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret << "\n" << text;
}

// The expected ports and paths count only for rows with ok true; a refused command line must give
// an error text, and the loop then moves on. 65535 and 65536 sit on either side of the highest
// port, and "12x" shows that a number followed by other characters is refused as a whole.
TEST(DevServerOptions, ParsesTheCommandLine) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int listPort;
        int gamePort;
        const char* world;
        const char* transcript;
    };
    const Case cases[] = {
        {{"devserver"}, true, 0, 0, "assets/devserver/", ""},
        {{"devserver", "--list-port", "7000", "--game-port", "7001", "--world", "/w", "--transcript",
          "t.txt"},
         true,
         7000,
         7001,
         "/w",
         "t.txt"},
        {{"devserver", "--list-port", "65535"}, true, 65535, 0, "assets/devserver/", ""},
        {{"devserver", "--list-port", "65536"}, false, 0, 0, "", ""},
        {{"devserver", "--game-port", "-1"}, false, 0, 0, "", ""},
        {{"devserver", "--game-port", "12x"}, false, 0, 0, "", ""},
        {{"devserver", "--game-port"}, false, 0, 0, "", ""},
        {{"devserver", "--world", ""}, false, 0, 0, "", ""},
        {{"devserver", "--port", "1"}, false, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        DevServerOptions o;
        std::string error;
        // Starts as true so that the check below proves the parser sets it to false itself, on
        // failure as well as on success.
        bool help = true;
        const bool ok = devserver::ParseDevServerOptions(static_cast<int>(c.args.size()), c.args.data(), &o,
                                                         &error, &help);
        EXPECT_EQ(ok, c.ok);
        EXPECT_FALSE(help);
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.listPort, c.listPort);
        EXPECT_EQ(o.gamePort, c.gamePort);
        EXPECT_EQ(o.world, c.world);
        EXPECT_EQ(o.transcript, c.transcript);
    }
}

TEST(DevServerWorld, ServerListFileIsCheckedWhenLoaded) {
    const std::string dir = TempDir();
    const std::string file = dir + "/servers.xml";
    struct Case {
        const char* label;
        std::string xml;
        bool ok;
    };
    // Builds a list of 65 servers that are each valid on their own, so only their number can be
    // the reason for the refusal.
    std::string many = "<servers>";
    for (int i = 0; i < 65; ++i) many += "<server name=\"s\"/>";
    many += "</servers>";
    // The bad rows sit just past a limit where there is one: 65536 does not fit a 16-bit port and
    // 256 does not fit a byte. An empty list is valid. The last row is well-formed XML with
    // 307,200 blanks in it, so it is refused for its size alone.
    const Case cases[] = {
        {"minimal", "<servers><server name=\"a\"/></servers>", true},
        {"empty list", "<servers/>", true},
        {"not xml", "<servers><server", false},
        {"wrong root", "<list><server name=\"a\"/></list>", false},
        {"no name", "<servers><server port=\"1\"/></servers>", false},
        {"port too big", "<servers><server name=\"a\" port=\"65536\"/></servers>", false},
        {"id too big", "<servers><server name=\"a\" id=\"256\"/></servers>", false},
        {"default not a number", "<servers default=\"x\"/>", false},
        {"65 servers", many, false},
        {"too large", "<servers>" + std::string(300 * 1024, ' ') + "</servers>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteText(file, c.xml);
        devserver::WorldServerList list;
        std::string error;
        EXPECT_EQ(devserver::LoadWorldServerList(dir, &list, &error), c.ok) << error;
    }
    // With the file removed the folder still exists, so this tests a world without a server list,
    // which must be an error and not an empty list.
    std::remove(file.c_str());
    devserver::WorldServerList list;
    std::string error;
    EXPECT_FALSE(devserver::LoadWorldServerList(dir, &list, &error));  // missing
    rmdir(dir.c_str());

    // The repository's world: defaults filled in, read from any working folder.
    ASSERT_TRUE(
        devserver::LoadWorldServerList(devserver::ResolveWorldDir("assets/devserver/"), &list, &error))
        << error;
    ASSERT_EQ(list.servers.size(), 2u);
    EXPECT_EQ(list.servers[0].port, 0u);
    EXPECT_EQ(list.servers[0].platforms, std::vector<std::string>{"all"});

    // Start has to report the bad world itself, naming the file it wanted. Since it fails, Run is
    // never called and no thread is needed.
    DevServerOptions bad;
    bad.world = "/nonexistent/devserver-world";
    DevServer server(bad);
    EXPECT_FALSE(server.Start(&error));
    EXPECT_NE(error.find("servers.xml"), std::string::npos);
}

TEST(DevServerProgram, PrintsTheListeningLineAndStopsOnSigterm) {
    const std::string dir = TempDir();
    const std::string transcript = dir + "/t.txt";
    // Port 0 asks the system for free ports, so the real numbers are known only from the line the
    // program prints. The world is given as an absolute path so that it does not depend on the
    // folder the program runs in.
    ProgramRun run({"--list-port", "0", "--game-port", "0", "--world",
                    std::string(DEVSERVER_REPO_ROOT) + "/assets/devserver", "--transcript", transcript});
    ASSERT_GT(run.pid, 0);
    const std::string line = run.FirstLine();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("listening list=([0-9]+) game=([0-9]+)"))) << line;
    const int listPort = std::stoi(m[1]);
    EXPECT_GT(listPort, 0);
    EXPECT_GT(std::stoi(m[2]), 0);

    Client c;
    ASSERT_TRUE(c.Connect(listPort));
    ASSERT_TRUE(c.Send(ServerListRequest("ios")));
    ASSERT_TRUE(c.WaitFrames(1));
    EXPECT_EQ(ReadList(c.frames[0]).servers.size(), 2u);

    // SIGTERM must lead to an orderly end: Wait returns exit status 0, and only after that is the
    // transcript read, when the program can no longer write to it.
    ASSERT_EQ(kill(run.pid, SIGTERM), 0);
    EXPECT_EQ(run.Wait(), 0);
    // Nothing else was printed.
    EXPECT_EQ(run.FirstLine(), "");
    EXPECT_NE(ReadText(transcript).find("getServerList"), std::string::npos);
    std::remove(transcript.c_str());
    rmdir(dir.c_str());
}

TEST(DevServerProgram, BadOptionsExitWithStatus2) {
    ProgramRun run({"--list-port", "70000"});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(run.FirstLine(), "");
    EXPECT_EQ(run.Wait(), 2);
}

// "soon" is not a number. Taken from the environment it makes the program exit with status 2
// before it prints anything; with --silent-after on the command line the variable is not used, so
// the same bad value does no harm and the server starts.
TEST(DevServerProgram, TheSilenceSwitchComesFromTheEnvironmentUnlessGiven) {
    const std::string world = std::string(DEVSERVER_REPO_ROOT) + "/assets/devserver";
    {
        ProgramRun bad({"--world", world}, {"DEVSERVER_SILENT_AFTER=soon"});
        ASSERT_GT(bad.pid, 0);
        EXPECT_EQ(bad.FirstLine(), "");
        EXPECT_EQ(bad.Wait(), 2);
    }
    ProgramRun given({"--world", world, "--silent-after", "5"}, {"DEVSERVER_SILENT_AFTER=soon"});
    ASSERT_GT(given.pid, 0);
    EXPECT_EQ(0u, given.FirstLine().find("listening list="));
    ASSERT_EQ(kill(given.pid, SIGTERM), 0);
    EXPECT_EQ(given.Wait(), 0);
}

// ---- many connections, idle ones, refusals ----

ByteVec Handshake() {
    // The server answers this packet with one of the same id, so tests read a frame with id 6 to
    // know that the connection has been accepted and served.
    NetPacket_IntIntString hello(6);
    hello.n1 = 916;
    hello.n2 = 916;
    hello.str1 = "zh-Hans";
    return FrameOf(hello);
}

ByteVec Ping() {
    NetPacket_Ping ping(10);
    return FrameOf(ping);
}

unsigned short IdOf(const ByteVec& frame) {
    // Gives 0 for anything shorter than a header. ReadFrame returns an empty frame when none
    // comes, so callers can treat id 0 as "no frame".
    return frame.size() >= c_NetFrameHeaderSize ? NetFrameId(frame.data()) : 0;
}

// True while the peer has not closed: nothing to read right now.
bool StillOpen(int fd) {
    // A zero timeout makes this a look at the present moment, not a wait. Unread data also makes
    // poll return 1, so a test must read every answer it is owed before calling this, or an open
    // connection will look closed.
    pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

TEST_F(DevServerFixture, ManyConnectionsAtOnceAreAllServed) {
    const size_t kClients = 100;
    std::vector<std::unique_ptr<RawSocket>> clients;
    for (size_t i = 0; i < kClients; ++i) {
        clients.emplace_back(new RawSocket(server->GamePort()));
        ASSERT_TRUE(clients.back()->ok) << i;
    }
    // All are open at once; each one's handshake is answered.
    for (auto& c : clients) ASSERT_TRUE(c->Send(Handshake()));
    for (size_t i = 0; i < kClients; ++i) EXPECT_EQ(6, IdOf(ReadFrame(clients[i]->fd))) << "client " << i;
    EXPECT_EQ(std::string::npos, ReadText(transcript).find("refused"));
}

// A frame of the largest length, followed by a small one, both read whole.
TEST_F(DevServerFixture, TheLargestFrameIsReadWhole) {
    // The longest platform name that still fits one frame.
    NetPacket_IntIntString ask(17);
    ByteVec big;
    // Starts with a text as long as a whole frame, which cannot fit beside the header, and
    // shortens it by one until WriteFrame accepts it. The first success is thus the longest that
    // fits, and the ASSERT below checks that it fills the frame to the last byte.
    for (size_t n = c_NetMaxFrameLength; big.empty() && n > 0; --n) {
        ask.str1 = std::string(n, 'x').c_str();
        NetWriteStream w;
        if (ask.WriteFrame(w)) big.assign(w.buffer.begin(), w.buffer.end());
    }
    ASSERT_EQ(c_NetMaxFrameLength, big.size());
    ByteVec both = big;
    const ByteVec small = ServerListRequest("ios");
    // Both go out in one send, so the end of the large frame and the start of the small one can
    // reach the server in the same read. Two answers show that it split them at the right byte.
    both.insert(both.end(), small.begin(), small.end());

    RawSocket c(server->ListPort());
    ASSERT_TRUE(c.ok);
    ASSERT_TRUE(c.Send(both));
    EXPECT_EQ(8, IdOf(ReadFrame(c.fd)));
    EXPECT_EQ(8, IdOf(ReadFrame(c.fd)));
}

// A devserver on a clock the test steps.
class DevServerSteppedClock : public DevServerFixture {
protected:
    // Empty on purpose: each test picks its own limits and calls Start itself. The inherited
    // TearDown still stops the server and removes the files.
    void SetUp() override {}
    // Waits and limits off but the idle time; the sign-in's wait and the
    // limit of connections not signed in when given.
    void Start(int64_t idleMs, size_t maxUnsigned = 0, int64_t signInMs = 0) {
        DevServerOptions options;
        options.idleTimeoutMs = idleMs;
        options.maxUnsignedConnections = maxUnsigned;
        options.signInTimeoutMs = signInMs;
        Start(options);
    }
    // An ASSERT in here only leaves this method, not the test that called it, which is why callers
    // wrap the call in ASSERT_NO_FATAL_FAILURE. Without that a test would go on with a server that
    // never started.
    void Start(DevServerOptions options) {
        dir = TempDir();
        transcript = dir + "/transcript.txt";
        options.transcript = transcript;
        options.clock = [this] { return nowMs.load(); };
        server.reset(new DevServer(options));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        runner = std::thread([this] { server->Run(); });
    }
    // Moving the clock does not by itself disturb a server that is waiting for traffic, so Wake
    // follows to make it look at the new time. The time must be changed first, or the server could
    // wake up and still see the old one.
    void Step(int64_t ms) {
        nowMs += ms;
        server->Wake();
    }

    // Atomic because the test's thread adds to it while the server's thread reads it through the
    // clock option.
    std::atomic<int64_t> nowMs{50000};
};

TEST_F(DevServerSteppedClock, ConnectionsQuietForTheIdleTimeAreClosed) {
    const int64_t kIdle = 1000;
    ASSERT_NO_FATAL_FAILURE(Start(kIdle));
    const ByteVec hello = Handshake();
    struct Case {
        const char* what;
        bool list;
        ByteVec sent;
    };
    const Case cases[] = {
        {"game, nothing sent", false, {}},
        {"list, nothing sent", true, {}},
        {"game, half a frame", false, ByteVec(hello.begin(), hello.begin() + 5)},
        {"game, quiet after the handshake", false, hello},
    };
    std::vector<std::unique_ptr<RawSocket>> quiet;
    for (const Case& c : cases) {
        quiet.emplace_back(new RawSocket(c.list ? server->ListPort() : server->GamePort()));
        ASSERT_TRUE(quiet.back()->ok) << c.what;
        if (!c.sent.empty()) ASSERT_TRUE(quiet.back()->Send(c.sent)) << c.what;
    }
    // The last quiet connection is the one that sent a full handshake. Its answer is read here so
    // that no unread data is left to make StillOpen report it as closed.
    ASSERT_EQ(6, IdOf(ReadFrame(quiet.back()->fd)));
    RawSocket busy(server->GamePort());
    ASSERT_TRUE(busy.ok);
    ASSERT_TRUE(busy.Send(hello));
    ASSERT_EQ(6, IdOf(ReadFrame(busy.fd)));

    // Just short of the idle time every connection stays.
    Step(kIdle - 1);
    ASSERT_TRUE(busy.Send(Ping()));
    ASSERT_EQ(10, IdOf(ReadFrame(busy.fd)));
    for (size_t i = 0; i < quiet.size(); ++i) EXPECT_TRUE(StillOpen(quiet[i]->fd)) << cases[i].what;

    // At the idle time the quiet ones go; the one that pinged stays served.
    Step(1);
    for (size_t i = 0; i < quiet.size(); ++i) EXPECT_TRUE(quiet[i]->WaitClosed()) << cases[i].what;
    ASSERT_TRUE(busy.Send(Ping()));
    EXPECT_EQ(10, IdOf(ReadFrame(busy.fd)));
    ASSERT_TRUE(TranscriptHas("list#"));
    std::istringstream lines(ReadText(transcript));
    std::string line;
    size_t idleGame = 0, idleList = 0;
    while (std::getline(lines, line)) {
        if (line.find(" close: idle") == std::string::npos) continue;
        // The conditional picks which counter to raise: lines of list connections start with
        // "list#", the rest belong to the game port. Three game cases and one list case were left
        // quiet.
        ++(line.compare(0, 5, "list#") == 0 ? idleList : idleGame);
    }
    EXPECT_EQ(3u, idleGame);
    EXPECT_EQ(1u, idleList);
}


// Connections not signed in: past their limit a new one closes the oldest
// of them (a signed-in one is not counted), and each waits for its sign-in
// a while from its opening, pings or not.
TEST_F(DevServerSteppedClock, ConnectionsNotSignedInMakeRoomAndWaitBriefly) {
    const int64_t kSignIn = 1000;
    ASSERT_NO_FATAL_FAILURE(Start(0, 2, kSignIn));
    RawSocket first(server->GamePort());
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(first.Send(Handshake()));
    ASSERT_EQ(6, IdOf(ReadFrame(first.fd)));
    // Gives the first connection an earlier opening time than the second, 50000 against 50001, so
    // it is clear which one is the oldest.
    Step(1);
    RawSocket second(server->ListPort());
    ASSERT_TRUE(second.ok);
    ASSERT_TRUE(second.Send(ServerListRequest("ios")));
    ASSERT_EQ(8, IdOf(ReadFrame(second.fd)));

    // The limit is 2 and connections on the list port count as well. With this one there are three
    // not signed in, so the first has to go.
    RawSocket third(server->GamePort());
    ASSERT_TRUE(third.ok);
    ASSERT_TRUE(third.Send(Handshake()));
    EXPECT_EQ(6, IdOf(ReadFrame(third.fd)));
    EXPECT_TRUE(first.WaitClosed());
    EXPECT_TRUE(StillOpen(second.fd));
    EXPECT_TRUE(TranscriptHas(" close: room made for a new connection: too many not signed in"));

    // Signed in, a connection no longer counts: the next one closes the list
    // connection only while this one signs in, and no one after it.
    RawSocket player(server->GamePort());
    ASSERT_TRUE(player.ok);
    ASSERT_TRUE(player.Send(Handshake()));
    ASSERT_EQ(6, IdOf(ReadFrame(player.fd)));
    EXPECT_TRUE(second.WaitClosed());
    ASSERT_TRUE(player.Send(devloop_support::DemoLogin()));
    ASSERT_EQ(9, IdOf(ReadFrame(player.fd)));
    // The sign-in is answered with 13 frames; the first, with id 9, was read above and these are
    // the other 12. Reading them all leaves the ping's answer as the next frame when it is asked
    // for below.
    for (int i = 1; i < 13; ++i) ASSERT_NE(0, IdOf(ReadFrame(player.fd))) << i;
    // Only the third connection and this one are now not signed in, which is exactly the limit of
    // 2, so nothing is closed.
    RawSocket fifth(server->GamePort());
    ASSERT_TRUE(fifth.ok);
    ASSERT_TRUE(fifth.Send(Handshake()));
    ASSERT_EQ(6, IdOf(ReadFrame(fifth.fd)));
    EXPECT_TRUE(StillOpen(third.fd));

    // Pings do not stretch the wait for a sign-in; the signed-in one stays.
    Step(kSignIn - 1);
    ASSERT_TRUE(third.Send(Ping()));
    ASSERT_EQ(10, IdOf(ReadFrame(third.fd)));
    EXPECT_TRUE(StillOpen(fifth.fd));
    Step(1);
    EXPECT_TRUE(third.WaitClosed());
    EXPECT_TRUE(fifth.WaitClosed());
    ASSERT_TRUE(player.Send(Ping()));
    EXPECT_EQ(10, IdOf(ReadFrame(player.fd)));
    EXPECT_TRUE(TranscriptHas(" close: not signed in in time"));
}

// Every local player comes from one address: 1,100 connections that never
// sign in, half of them pinging, keep no player out with the default limits.
TEST_F(DevServerSteppedClock, IdleConnectionsKeepNoPlayerOut) {
    const size_t kIdle = 1100;
    // Both ends of each connection are in this process, and a reserve.
    rlimit files;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &files));
    // Each connection takes two descriptors here, one for either end, so 1100 of them need 2200,
    // plus twice the server's reserve and 64 for everything else. The soft limit is raised only if
    // the hard limit allows it; otherwise the test is skipped, as it would run out for reasons of
    // its own.
    const rlim_t need = 2 * kIdle + 2 * DevServer::c_ReservedDescriptors + 64;
    if (files.rlim_cur < need && files.rlim_max >= need) {
        files.rlim_cur = need;
        ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &files));
    }
    if (files.rlim_cur < need) GTEST_SKIP() << "needs " << need << " descriptors";
    ASSERT_NO_FATAL_FAILURE(Start(DevServerOptions()));
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (size_t i = 0; i < kIdle; ++i) {
        idle.emplace_back(new RawSocket(server->GamePort()));
        ASSERT_TRUE(idle.back()->ok) << i;
        if (i % 2) ASSERT_TRUE(idle.back()->Send(Handshake()));
    }
    for (size_t i = 1; i < kIdle; i += 2) {
        ASSERT_TRUE(idle[i]->Send(Ping()));
    }
    RawSocket player(server->GamePort());
    ASSERT_TRUE(player.ok);
    ASSERT_TRUE(player.Send(Handshake()));
    ASSERT_TRUE(player.Send(devloop_support::DemoLogin()));
    ASSERT_EQ(6, IdOf(ReadFrame(player.fd)));
    const ByteVec result = ReadFrame(player.fd);
    NetPacket_IntString signedIn(0);
    NetReadStream in(result.data(), static_cast<unsigned long>(result.size()));
    ASSERT_TRUE(signedIn.ReadStream(in));
    EXPECT_EQ(2, signedIn.n1);
    EXPECT_EQ(12, IdOf(ReadFrame(player.fd)));
    EXPECT_EQ(40, IdOf(ReadFrame(player.fd)));

    // Past the wait for a sign-in none of them is left; the player plays on.
    Step(DevServerOptions().signInTimeoutMs);
    // The odd connections were never read from, so their answers still lie in front of the close.
    // A plain check for closing would meet that data first.
    for (size_t i = 0; i < kIdle; ++i) ASSERT_TRUE(idle[i]->WaitClosedAfterFrames()) << i;
    ASSERT_TRUE(player.Send(Ping()));
    // The rest of the sign-in's frames come before the ping's answer, so they are read past until
    // id 10 appears. An empty frame fails the test, which keeps the loop from running forever.
    for (ByteVec f = ReadFrame(player.fd); IdOf(f) != 10; f = ReadFrame(player.fd)) ASSERT_FALSE(f.empty());
}

// Lowers this process's descriptor limit for a while.
class DescriptorLimit {
public:
    // The soft limit is one more than the highest descriptor number the process may get. Lowering
    // it leaves descriptors that are already open alone, so a running server keeps its sockets and
    // only new ones are affected.
    explicit DescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() {
        // Gives back what Fill took and then restores the saved limit, so the code after the scope
        // has descriptors again even if an ASSERT left it early.
        for (int fd : fillers) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    // Takes every descriptor left.
    void Fill() {
        // Opens until open fails. The limit is for the whole process, so the server's thread finds
        // nothing left either.
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers.push_back(fd);
    }
    // Gives one back.
    void FreeOne() {
        if (fillers.empty()) return;
        close(fillers.back());
        fillers.pop_back();
    }

    std::vector<int> fillers;

private:
    rlimit m_saved;
};

TEST_F(DevServerFixture, RunningOutOfDescriptorsRefusesNewConnectionsAndGoesOn) {
    RawSocket served(server->GamePort());
    ASSERT_TRUE(served.ok);
    ASSERT_TRUE(served.Send(Handshake()));
    ASSERT_EQ(6, IdOf(ReadFrame(served.fd)));
    {
        // The next two descriptors go to the client's socket and the
        // accepted one, which would eat into the reserve.
        const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(next, 0);
        close(next);
        // If next is 20 and the reserve is R, the highest number allowed is 20 + R. The client's
        // socket takes 20 and the accepted one 21, which leaves 22 to 20 + R, or R - 1
        // descriptors: one fewer than the reserve, so the server must refuse.
        DescriptorLimit limit(static_cast<rlim_t>(next + DevServer::c_ReservedDescriptors + 1));
        RawSocket low(server->GamePort());
        ASSERT_TRUE(low.ok);
        EXPECT_TRUE(low.WaitClosed());

        // None left at all: accept itself fails, and the connection is still refused.
        limit.Fill();
        // The single descriptor given back goes to the client's own socket on the next line, so
        // the server has none when it tries to accept. The client still connects, because the
        // system completes a TCP connection before the program accepts it.
        limit.FreeOne();
        RawSocket none(server->GamePort());
        ASSERT_TRUE(none.ok);
        EXPECT_TRUE(none.WaitClosed());
    }
    // Checked only after the scope has ended, since reading the transcript needs a descriptor of
    // its own.
    EXPECT_TRUE(TranscriptHas("game connection from 127.0.0.1 refused: out of descriptors"));
    // With descriptors back, connections are served as before.
    ASSERT_TRUE(served.Send(Ping()));
    EXPECT_EQ(10, IdOf(ReadFrame(served.fd)));
    RawSocket later(server->GamePort());
    ASSERT_TRUE(later.ok);
    ASSERT_TRUE(later.Send(Handshake()));
    EXPECT_EQ(6, IdOf(ReadFrame(later.fd)));
    const std::string text = ReadText(transcript);
    size_t refusals = 0;
    for (size_t at = text.find("refused: out of descriptors"); at != std::string::npos;
         at = text.find("refused: out of descriptors", at + 1))
        ++refusals;
    EXPECT_EQ(2u, refusals);
}

// ---- one live session an account ----

// The frames of the demo login's answer, up to the goods bought with money
// (380) that end it; false when one does not come.
bool ReadDemoLogin(int fd) {
    // The bound keeps a server that sends other frames without end from holding the test up. Any
    // frame that does not come gives id 0 and ends the loop at once.
    for (int i = 0; i < 32; ++i) {
        const unsigned short id = IdOf(ReadFrame(fd));
        if (id == 0) return false;
        if (id == 380) return true;
    }
    return false;
}

// The copper (113 of kind 0) told after a purchase; -1 when it is not.
int CopperAfterPurchase(int fd) {
    // Skips frames with other ids, and also a 113 that tells of another kind, for up to 8 frames.
    // An empty frame means nothing more is coming, so it gives up straight away.
    for (int i = 0; i < 8; ++i) {
        const ByteVec f = ReadFrame(fd);
        if (IdOf(f) != 113) {
            if (f.empty()) return -1;
            continue;
        }
        NetPacket_IntInt value(0);
        NetReadStream in(f.data(), static_cast<unsigned long>(f.size()));
        if (value.ReadStream(in) && value.n1 == 0) return value.n2;
    }
    return -1;
}

// The shopkeeper's (unit 101) first row: a potion for 50 copper.
ByteVec BuyPotion() {
    NetPacket_IntInt p(83);
    p.n1 = 101;
    p.n2 = 0;
    return FrameOf(p);
}

// A second sign-in of an account saves the first one's state and closes it:
// what the newer session bought is what the account keeps, and the older
// connection can spend nothing again.
TEST_F(DevServerFixture, ASecondSignInTakesTheAccountOver) {
    RawSocket older(server->GamePort());
    ASSERT_TRUE(older.ok);
    ASSERT_TRUE(older.Send(Handshake()));
    ASSERT_TRUE(older.Send(devloop_support::DemoLogin()));
    ASSERT_EQ(6, IdOf(ReadFrame(older.fd)));
    ASSERT_TRUE(ReadDemoLogin(older.fd));
    ASSERT_TRUE(older.Send(BuyPotion()));
    // The account starts with 12000 copper, and one potion for 50 leaves 11950.
    ASSERT_EQ(11950, CopperAfterPurchase(older.fd));

    RawSocket newer(server->GamePort());
    ASSERT_TRUE(newer.ok);
    ASSERT_TRUE(newer.Send(Handshake()));
    ASSERT_TRUE(newer.Send(devloop_support::DemoLogin()));
    ASSERT_EQ(6, IdOf(ReadFrame(newer.fd)));
    ASSERT_TRUE(ReadDemoLogin(newer.fd));
    EXPECT_TRUE(older.WaitClosedAfterFrames());
    // The first value is 11900 and not 11950, which shows that the older session's purchase had
    // been saved before this one loaded the account.
    for (int copper : {11900, 11850, 11800}) {
        ASSERT_TRUE(newer.Send(BuyPotion()));
        EXPECT_EQ(copper, CopperAfterPurchase(newer.fd));
    }
    // Whatever the older connection still sends is not served.
    older.Send(BuyPotion());
    EXPECT_TRUE(TranscriptHas(" close: signed in elsewhere"));

    RawSocket later(server->GamePort());
    ASSERT_TRUE(later.ok);
    ASSERT_TRUE(later.Send(Handshake()));
    ASSERT_TRUE(later.Send(devloop_support::DemoLogin()));
    ASSERT_EQ(6, IdOf(ReadFrame(later.fd)));
    ASSERT_EQ(9, IdOf(ReadFrame(later.fd)));
    ASSERT_EQ(12, IdOf(ReadFrame(later.fd)));
    const ByteVec heroFrame = ReadFrame(later.fd);
    NetPacket_LoadHero hero(0);
    NetReadStream in(heroFrame.data(), static_cast<unsigned long>(heroFrame.size()));
    ASSERT_TRUE(hero.ReadStream(in));
    // Four potions were paid for, one by the older session and three by the newer: 12000 - 4 * 50
    // = 11800. A lower value would mean that the late purchase on the closed connection had been
    // served.
    EXPECT_EQ(11800u, hero.currency0);
    EXPECT_TRUE(newer.WaitClosedAfterFrames());
}

// Whatever the order the server reads them in, many sign-ins of one account
// at once leave one live session.
TEST_F(DevServerFixture, ManySignInsOfOneAccountLeaveOneLiveSession) {
    const size_t kClients = 200;
    std::vector<std::unique_ptr<RawSocket>> clients;
    // Handshake and sign-in go out together, so no client waits for an answer and all 200 sign-ins
    // can be pending at the server at once.
    ByteVec both = Handshake();
    const ByteVec login = devloop_support::DemoLogin();
    both.insert(both.end(), login.begin(), login.end());
    for (size_t i = 0; i < kClients; ++i) {
        clients.emplace_back(new RawSocket(server->GamePort()));
        ASSERT_TRUE(clients.back()->ok) << i;
    }
    for (auto& c : clients) ASSERT_TRUE(c->Send(both));
    // Each sign-in but the first ends the one before it.
    ASSERT_TRUE(PollUntil([&] {
        const std::string text = ReadText(transcript);
        size_t ended = 0;
        for (size_t at = text.find(" close: signed in elsewhere"); at != std::string::npos;
             at = text.find(" close: signed in elsewhere", at + 1))
            ++ended;
        return ended == kClients - 1;
    }));
    size_t open = 0;
    RawSocket* live = nullptr;
    for (auto& c : clients) {
        // Answers may lie unread before the close, so they have to be passed over first. Whatever
        // is not closed is counted, and with a count of one, live points to the only session left,
        // which must still answer a ping.
        if (c->WaitClosedAfterFrames(0)) continue;
        ++open;
        live = c.get();
    }
    EXPECT_EQ(1u, open);
    ASSERT_NE(nullptr, live);
    ASSERT_TRUE(live->Send(Ping()));
    for (ByteVec f = ReadFrame(live->fd); IdOf(f) != 10; f = ReadFrame(live->fd)) ASSERT_FALSE(f.empty());
}

TEST(DevServerTranscript, GuidsAreHidden) {
    struct Case {
        const char* line;
        const char* shown;
    };
    // A GUID shows up as 32 hex digits in a row or as dashed text. The 31-digit row is one short
    // and is kept. The cut one is still hidden, as its eight digits and a dash begin like a GUID,
    // while the date starts with only four and "12345678" has no dash after it.
    const Case cases[] = {
        // A GUID field's bytes.
        {"s>c id=40 len=90 LoadHero guid=0100005d000000000000000000000001 paymentText=<10 bytes>",
         "s>c id=40 len=90 LoadHero guid=<guid> paymentText=<10 bytes>"},
        // A GUID's text, in either case, with or without braces.
        {"str2=\"5D000001-0000-0000-0000-000000000001\"", "str2=\"<guid>\""},
        {"item {1a000008-0000-0000-0000-000000000008} given", "item {<guid>} given"},
        // One cut short where a long text is cut.
        {"xml=\"<a g=5D000001-0000-00\"...(300 bytes)", "xml=\"<a g=<guid>\"...(300 bytes)"},
        // Numbers, short hex and words are kept.
        {"c>s id=46 len=5 QueryAllUnit n1=-7", "c>s id=46 len=5 QueryAllUnit n1=-7"},
        {"scale=0000803f faded 12345678 2024-01-01", "scale=0000803f faded 12345678 2024-01-01"},
        {"0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcde"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, devserver::WithoutGuids(c.line)) << c.line;
}

}  // namespace devserver_test

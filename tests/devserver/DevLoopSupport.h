#pragma once
// The devserver's tests over loopback: a devserver on free ports run from a
// thread, a scripted client on the project's own TCP client and packet
// classes, and the request frames most exchanges start with. Also one
// session of the sample world fed frame by frame, bare sockets, the
// devserver program run on its own, and world files written and loaded case
// by case.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevLogin.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"

namespace devloop_support {

using namespace Tessarine;
namespace fs = std::filesystem;
typedef std::vector<unsigned char> Bytes;

// Polls pred until it holds; the deadline is a safety net, not a timing,
// long enough for a loaded two-core machine running sanitized builds. The
// server answers most requests in a fraction of a millisecond: longer naps
// would leave the core idle for the rest of each one.
inline bool WaitUntil(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

inline Bytes FrameOf(NetPacket& p) {
    NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return Bytes(w.buffer.begin(), w.buffer.end());
}

template <class P>
inline P Parse(const Bytes& frame, unsigned short id) {
    P p(0);
    EXPECT_GE(frame.size(), 4u);
    if (frame.size() < 4) return p;
    EXPECT_EQ(id, NetFrameId(frame.data()));
    NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    EXPECT_TRUE(p.ReadStream(in)) << "frame id " << NetFrameId(frame.data());
    return p;
}

inline unsigned short IdOf(const Bytes& frame) {
    return frame.size() >= 4 ? NetFrameId(frame.data()) : 0;
}

// The frames without the hero's combat value (113 of single value 24), which
// the devserver tells at the loading's end and after every change that moves
// it; for tests about something else.
inline std::vector<Bytes> WithoutCombat(std::vector<Bytes> frames) {
    const auto combat = [](const Bytes& f) {
        if (IdOf(f) != 113) return false;
        NetPacket_IntInt v(0);
        NetReadStream in(f.data(), static_cast<unsigned long>(f.size()));
        return v.ReadStream(in) && (v.n1 & 0xFFFF) == 24;
    };
    frames.erase(std::remove_if(frames.begin(), frames.end(), combat), frames.end());
    return frames;
}

inline std::string Str(const kdx_singlebyte::XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string RepoPath(const char* relative) {
    return std::string(DEVSERVER_REPO_ROOT) + "/" + relative;
}

// The sample world of assets/devserver as its loader reads it. It is read
// once per test program and each caller gets its own copy: most tests start
// from it, and reading it is a fifth of the program's time.
inline bool LoadSampleWorld(devserver::DevWorld* out, std::string* error) {
    struct Sample {
        bool loaded = false;
        std::string error;
        devserver::DevWorld world;
    };
    static const Sample sample = [] {
        Sample s;
        s.loaded = devserver::LoadDevWorld(RepoPath("assets/devserver"), &s.world, &s.error);
        return s;
    }();
    if (!sample.loaded) {
        if (error) *error = sample.error;
        return false;
    }
    *out = sample.world;
    return true;
}

inline Bytes Handshake() {
    NetPacket_IntIntString p(6);
    p.n1 = 916;
    p.n2 = 916;
    p.str1 = "zh-Hans";
    return FrameOf(p);
}

inline Bytes Ping() {
    NetPacket_Ping p(10);
    return FrameOf(p);
}

// The demo login's answer: 9, 12, 40, the hired buddy (58), the eight pets
// (307 each) and the goods bought with real money (380).
const size_t kDemoPets = 8;
const size_t kDemoLoginFrames = 5 + kDemoPets;

inline Bytes DemoLogin() {
    NetPacket_5String p(34);
    p.str1 = "demo-token";
    p.str2 = "demo#127.0.0.1";
    p.str3 = "ios";
    p.str4 = "device";
    p.str5 = "";
    return FrameOf(p);
}

inline Bytes IntRequest(unsigned short id, int value) {
    NetPacket_Int p(id);
    p.n1 = value;
    return FrameOf(p);
}

inline Bytes NullRequest(unsigned short id) {
    NetPacket_Null p(id);
    return FrameOf(p);
}

inline Bytes IntInt(unsigned short id, int n1, int n2) {
    NetPacket_IntInt p(id);
    p.n1 = n1;
    p.n2 = n2;
    return FrameOf(p);
}

// The packet ids of frames, in order.
inline std::vector<unsigned> Ids(const std::vector<Bytes>& frames) {
    std::vector<unsigned> ids;
    for (const Bytes& f : frames) ids.push_back(IdOf(f));
    return ids;
}

// The frames of a session's output; its notes replace `notes` unless null.
inline std::vector<Bytes> FramesOf(const std::vector<devserver::DevOutput>& out, std::vector<std::string>* notes) {
    std::vector<Bytes> frames;
    if (notes) notes->clear();
    for (const devserver::DevOutput& o : out) {
        if (o.note.empty())
            frames.push_back(Bytes(o.frame.begin(), o.frame.end()));
        else if (notes)
            notes->push_back(o.note);
    }
    return frames;
}

// The frames a session answers one frame with; its notes replace `notes`.
inline std::vector<Bytes> Feed(devserver::DevSession& session, const Bytes& frame, std::vector<std::string>& notes) {
    std::vector<devserver::DevOutput> out;
    session.OnFrame(frame.data(), frame.size(), &out);
    return FramesOf(out, &notes);
}

// One session of the sample world with the demo hero signed in; `notes`
// holds the notes of the last frame fed.
class SampleSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        SignIn();
    }
    void LoadSample() {
        std::string error;
        ASSERT_TRUE(LoadSampleWorld(&world, &error)) << error;
        ASSERT_TRUE(devserver::LoadWorldAccounts(RepoPath("assets/devserver"), &accounts, &error)) << error;
    }
    // A new connection with the demo hero signed in (after changes to the world).
    void SignIn() {
        session.reset(new devserver::DevSession(world, accounts));
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
    }
    std::vector<Bytes> Feed(const Bytes& frame) { return devloop_support::Feed(*session, frame, notes); }

    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::unique_ptr<devserver::DevSession> session;
    std::vector<std::string> notes;
};

// ---- the scripted client ----

// The real client connection; frames are taken one at a time, in order.
class LoopClient {
public:
    LoopClient() {
        tcp.m_ConnectDelegate = [this](Iocp::Android::TcpClient*, void*, long up) { connected = up != 0; };
        tcp.m_ReceiveDelegate = [this](Iocp::Android::TcpClient*, void* data, long length) {
            const unsigned char* b = static_cast<const unsigned char*>(data);
            frames.push_back(Bytes(b, b + length));
        };
    }
    bool Connect(int port) {
        if (!tcp.Connect("127.0.0.1", static_cast<unsigned short>(port))) return false;
        return WaitUntil([this] {
            tcp.Update();
            return connected;
        });
    }
    void Send(const Bytes& frame) {
        EXPECT_TRUE(tcp.SendBuffer(frame.data(), static_cast<long>(frame.size())));
    }
    // The next frame; empty (and a failure) when none comes.
    Bytes Next() {
        const bool got = WaitUntil([this] {
            tcp.Update();
            return !frames.empty();
        });
        EXPECT_TRUE(got) << "no frame from the devserver";
        if (!got) return Bytes();
        Bytes f = frames.front();
        frames.pop_front();
        return f;
    }

    Iocp::Android::TcpClient tcp;
    bool connected = false;
    std::deque<Bytes> frames;
};

// A devserver on free ports serving the given world from a thread.
class RunningServer {
public:
    bool Start(const std::string& world, const std::string& transcriptPath) {
        devserver::DevServerOptions options;
        options.world = world;
        options.transcript = transcriptPath;
        return Start(options);
    }
    bool Start(const devserver::DevServerOptions& options) {
        server.reset(new devserver::DevServer(options));
        std::string error;
        if (!server->Start(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        runner = std::thread([this] { server->Run(); });
        return true;
    }
    ~RunningServer() { Stop(); }
    void Stop() {
        if (!server) return;
        server->Stop();
        if (runner.joinable()) runner.join();
        server.reset();
    }
    int GamePort() const { return server->GamePort(); }

    std::unique_ptr<devserver::DevServer> server;
    std::thread runner;
};

// ---- bare sockets and the program itself ----

// A bare socket, for bytes no real client would send.
class RawSocket {
public:
    explicit RawSocket(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~RawSocket() {
        if (fd >= 0) close(fd);
    }
    bool Send(const Bytes& b) {
        return send(fd, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size());
    }
    // True when the peer closed after whatever it sent, within waitMs of
    // quiet (a safety net).
    bool WaitClosedAfterFrames(int waitMs = 10000) {
        char buffer[4096];
        for (;;) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0) return false;
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
            if (n < 0) return false;
        }
    }
    // True when the peer closed: a zero-byte read within the deadline.
    bool WaitClosed() {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        char c;
        ssize_t n = recv(fd, &c, 1, 0);
        // A close with bytes still unread shows as a reset instead.
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

    int fd = -1;
    bool ok = false;
};

// The next whole frame on a bare socket; empty when the peer closed or
// nothing came before the deadline (a safety net).
inline Bytes ReadFrame(int fd) {
    Bytes frame;
    size_t want = c_NetFrameHeaderSize;
    while (frame.size() < want) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return Bytes();
        unsigned char buffer[4096];
        const ssize_t n = recv(fd, buffer, std::min(sizeof(buffer), want - frame.size()), 0);
        if (n <= 0) return Bytes();
        frame.insert(frame.end(), buffer, buffer + n);
        if (frame.size() == c_NetFrameHeaderSize) {
            want = NetFrameLength(frame.data());
            if (want < c_NetFrameHeaderSize) return Bytes();
        }
    }
    return frame;
}

// Starts the built program; its first output line is returned.
class ProgramRun {
public:
    // env: "NAME=value" entries added to the program's environment.
    explicit ProgramRun(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        // Built before the fork: the child only execs.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(DEVSERVER_PROGRAM));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> extraEnv;
        for (const std::string& e : env) extraEnv.push_back(const_cast<char*>(e.c_str()));
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            for (char* e : extraEnv) putenv(e);
            execv(DEVSERVER_PROGRAM, argv.data());
            _exit(127);
        }
        close(out[1]);
        stdoutFd = out[0];
    }
    ~ProgramRun() {
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (stdoutFd >= 0) close(stdoutFd);
    }
    std::string FirstLine() {
        std::string line;
        char c;
        while (true) {
            pollfd p = {stdoutFd, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            if (read(stdoutFd, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        return line;
    }
    // The exit status, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t pid = -1;
    int stdoutFd = -1;
    bool reaped = false;
};

// ---- world files ----

// Writes a file whole, making its folder.
inline void WriteAll(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Writes `text` as the world file `name` in dir and loads the world from
// there: it loads as `ok` says (the case named `what`), and a refusal names
// the file.
inline void LoadWithFile(const fs::path& dir, const char* name, const std::string& text, bool ok,
                         const std::string& what, devserver::DevWorld* world) {
    WriteAll(dir / name, text);
    std::string error;
    EXPECT_EQ(ok, devserver::LoadDevWorld(dir.string(), world, &error)) << what << ": " << error;
    if (!ok) {
        EXPECT_NE(std::string::npos, error.find(name)) << what << ": " << error;
    }
}

// Takes the world file `name` out of dir: the world still loads from there.
inline void LoadWithoutFile(const fs::path& dir, const char* name, devserver::DevWorld* world) {
    fs::remove(dir / name);
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld(dir.string(), world, &error)) << error;
}

inline fs::path MakeTempDir(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string(tag) + ".XXXXXX")).string();
    const char* made = mkdtemp(&pattern[0]);
    return made ? fs::path(made) : fs::path();
}

// The attributes of the record with that ID in a table of the sample
// bundle; empty when there is none.
inline std::string RecordOf(const std::string& table, uint32_t id) {
    const std::string text = ReadAll(RepoPath(("assets/db/" + table).c_str()));
    std::smatch m;
    const std::regex record("<item ID=\"" + std::to_string(id) + "\"([^>]*)>");
    return std::regex_search(text, m, record) ? m[1].str() : std::string();
}

inline std::string Attribute(const std::string& attributes, const char* name) {
    std::smatch m;
    const std::regex value(std::string("\\b") + name + "=\"([^\"]*)\"");
    return std::regex_search(attributes, m, value) ? m[1].str() : std::string();
}

}  // namespace devloop_support

// HTTP client tests, all on 127.0.0.1: a real nginx for the common download
// paths, a scripted socket server for exact bytes and unusual answers.

#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/HttpConnect.h"

using kdx_singlebyte::XString;

namespace httpconnect_test {
// Atomic because downloads also run on threads of their own in some tests, and those may resolve
// names too.
std::atomic<int> g_resolveCalls{0};
}

// Counts name resolutions so a test can tell that dotted addresses skip the
// resolver; everything else goes on to the real function.
extern "C" int getaddrinfo(const char* name, const char* service, const struct addrinfo* req,
                           struct addrinfo** pai) {
    typedef int (*RealFn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    // A definition in the test program takes the place of the library's for calls bound at run
    // time. RTLD_NEXT finds the next definition in search order, which avoids calling this
    // function again; the static keeps the lookup to one time.
    static RealFn real = reinterpret_cast<RealFn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    ++httpconnect_test::g_resolveCalls;
    // The call has been counted by now, so an attempt that cannot be passed on still shows in the
    // counter.
    if (!real) return EAI_FAIL;
    return real(name, service, req, pai);
}

namespace httpconnect_test {

// One call of the progress delegate. As the tests expect them, pairs with two non-negative numbers
// are position and total. A negative first number is an event: -1 starts a request, -2 a redirect,
// -3 a restart from zero, -99 the end of a full answer. A zero followed by a negative number is a
// failure: -1 no usable answer, -2 no redirect target, -3 offset behind the local file's end, -4
// write failure, -5 a re-request that did not help, -6 closed during the body.
typedef std::pair<long, long> Event;
typedef std::vector<Event> Events;

const char kAcceptLine[] = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n";
const char kAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; .NET CLR "
    "2.0.50727)\n";

// The client ends its request lines with a bare line feed, and the comparison is byte for byte, so
// header order counts as well. rangeLine is either empty or brings its own line feed. The last
// "\n" forms the blank line that closes the head.
std::string ExpectedGet(const std::string& path, const std::string& rangeLine) {
    return "GET " + path + " HTTP/1.1\n" + kAcceptLine + "Cache-Control: no-cache\nConnection: keep-alive\n" +
           "Host: 127.0.0.1\nPragma: no-cache\n" + rangeLine + kAgentLine + "\n";
}

// ---- files and folders ----------------------------------------------------

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp replaces the X characters in place, so the name must be a writable array and not
        // a literal.
        char name[] = "/tmp/httpconnect_test.XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~TempDir() {
        // FTW_DEPTH visits the contents before their folder, since remove fails on a folder that
        // is not empty. FTW_PHYS keeps the walk from following symbolic links out of the tree. An
        // empty path means that no folder was created, so there is nothing to walk.
        if (!path.empty()) nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail only when they are flushed.
    return std::fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string ReadBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A marker instead of an empty string, so that a missing file does not pass for an empty one.
    if (!f) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

std::string PatternBytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned x = seed;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so a seed gives the same bytes on each run. The
        // byte is taken from bits 16 to 23 because the lowest bits of such a generator repeat
        // after a few steps, and a repeating pattern could hide bytes written at the wrong place.
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

int CountOpenFds() {
    int n = 0;
    // Linux lists one entry per open descriptor of this process here; the dot test skips "." and
    // "..". A result of -1 means that the folder could not be read.
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (struct dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory stream itself
}

// A port nobody listens on right now.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket never
    // listens and is closed before returning, so the port is not reserved: another process could
    // take it before the caller does. Any failure gives -1.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool PortAccepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // The kernel completes the connection for a listening socket, so success shows that the port
    // is being listened on and not that a request would be answered.
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return ok;
}

// ---- progress recorder -----------------------------------------------------

struct Recorder {
    std::mutex lock;
    Events events;
    std::function<bool(long, long)> answer;  // true cancels

    // The delegate keeps a pointer to this recorder, which must therefore outlive the download
    // that reports to it.
    HttpConnect::ProgressDelegate Delegate() {
        return HttpConnect::ProgressDelegate([this](long a, long b) {
            std::function<bool(long, long)> f;
            {
                std::lock_guard<std::mutex> g(lock);
                events.push_back(Event(a, b));
                // The answer is copied under the lock and called after the lock is released. It
                // may then block, take other locks or call Get without a deadlock on this
                // non-recursive mutex.
                f = answer;
            }
            // With no answer set the result is false, so the download goes on.
            return f ? f(a, b) : false;
        });
    }
    Events Get() {
        std::lock_guard<std::mutex> g(lock);
        return events;
    }
};

// ---- scripted server -------------------------------------------------------

struct Reply {
    std::vector<std::string> chunks;  // sent one after the other
    int delayMs = 0;                  // pause between chunks
    int holdMs = 0;                   // after the first chunk: wait for the client to leave, at most this long
    bool readRest = false;            // keep reading what the client sends after the reply
};

Reply Answer(const std::string& bytes) {
    Reply r;
    r.chunks.push_back(bytes);
    return r;
}

// One thread serves connections strictly one after another: read a request head, record it, send
// the next Reply, close. Replies go out in order of arrival, and a connection that comes after the
// last Reply is closed without an answer. m_lock guards the requests, the trailing bytes and the
// position in the replies, which the test thread reads while the server runs.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<Reply> replies) : m_replies(std::move(replies)) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        // The port in addr is zero, so the kernel chooses one and getsockname reads it back for
        // Url.
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(m_listen, 8) == 0 &&
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
        // Started last, when the socket is already listening. A client can connect as soon as the
        // constructor returns, even if this thread has not run yet.
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedServer() { Stop(); }

    void Stop() {
        // Makes a second call harmless, so a test may stop the server early and leave the
        // destructor nothing to do.
        if (!m_thread.joinable()) return;
        m_stop = true;
        // Joining before the close keeps the listening socket valid for as long as Run polls it.
        // After the join no connection is in progress, which is why tests stop the server before
        // they check the final list of requests.
        m_thread.join();
        close(m_listen);
    }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }
    // Holds whatever arrived behind the request heads: the body of an upload, or nothing when a
    // client sends just its head.
    std::string Trailing() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_trailing;
    }
    // Waits until n requests have arrived (or a generous bound passes).
    bool WaitForRequests(size_t n) {
        std::unique_lock<std::mutex> g(m_lock);
        // The condition is tested before waiting, so a request that arrived earlier is not missed.
        // A timeout returns false.
        return m_changed.wait_for(g, std::chrono::seconds(10), [&] { return m_requests.size() >= n; });
    }

private:
    bool Readable(int fd, int ms) {
        pollfd p = {fd, POLLIN, 0};
        // A closed or broken connection counts as readable as well; the recv that follows tells
        // the difference by returning zero or less.
        return poll(&p, 1, ms) > 0;
    }

    void Run() {
        while (!m_stop) {
            // The short wait lets the loop notice m_stop within about 20 ms when no client comes.
            if (!Readable(m_listen, 20)) continue;
            int conn = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            Handle(conn);
            close(conn);
        }
    }

    void Handle(int conn) {
        std::string got;
        char buf[4096];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        // Reads until the blank line, the stop flag or the three-second limit. Two bare line feeds
        // are enough as a mark because the client does not send carriage returns in its requests.
        while (got.find("\n\n") == std::string::npos && !m_stop && std::chrono::steady_clock::now() < until) {
            if (!Readable(conn, 20)) continue;
            ssize_t n = recv(conn, buf, sizeof(buf), 0);
            // A client that leaves before its head is complete is not recorded as a request.
            if (n <= 0) return;
            got.append(buf, static_cast<size_t>(n));
        }
        size_t headEnd = got.find("\n\n");
        if (headEnd == std::string::npos) return;
        Reply reply;
        bool have = false;
        {
            std::lock_guard<std::mutex> g(m_lock);
            // The blank line stays with the head, so the recorded text can be compared with
            // ExpectedGet. Bytes that came in the same read but lie behind the head go to
            // m_trailing.
            m_requests.push_back(got.substr(0, headEnd + 2));
            m_trailing += got.substr(headEnd + 2);
            if (m_next < m_replies.size()) {
                reply = m_replies[m_next++];
                have = true;
            }
        }
        // The request is announced before anything is sent, so a test waiting in WaitForRequests
        // can act while the client is still waiting for its answer.
        m_changed.notify_all();
        if (!have) return;
        for (size_t i = 0; i < reply.chunks.size(); ++i) {
            const std::string& c = reply.chunks[i];
            // An empty chunk sends nothing but still counts as the first chunk, so a hold can
            // begin before the client has seen a single byte. MSG_NOSIGNAL turns a send to a
            // departed client into an error; otherwise SIGPIPE would end the test program.
            if (!c.empty() && send(conn, c.data(), c.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(c.size())) return;
            // If the client leaves during the hold, the remaining chunks are dropped. If the time
            // runs out first, they are sent and the download can complete.
            if (i == 0 && reply.holdMs > 0 && ClientLeft(conn, reply.holdMs)) return;
            if (reply.delayMs > 0 && i + 1 < reply.chunks.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        }
        // Used for uploads: what follows the reply is collected until the client closes, the
        // server stops or three seconds pass. The lock is taken for each read and not across the
        // wait, so Trailing and Requests stay available meanwhile.
        if (reply.readRest) {
            until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!m_stop && std::chrono::steady_clock::now() < until) {
                if (!Readable(conn, 20)) continue;
                ssize_t n = recv(conn, buf, sizeof(buf), 0);
                if (n <= 0) break;
                std::lock_guard<std::mutex> g(m_lock);
                m_trailing.append(buf, static_cast<size_t>(n));
            }
        }
    }

    // True when the client closed its side within ms milliseconds.
    bool ClientLeft(int conn, int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buf[256];
        while (!m_stop && std::chrono::steady_clock::now() < until) {
            if (!Readable(conn, 10)) continue;
            // Zero or an error means that the client has gone. Bytes that still arrive are thrown
            // away, and the wait goes on.
            if (recv(conn, buf, sizeof(buf), 0) <= 0) return true;
        }
        // A stopping server reports the client as gone, so that Handle gives up the rest of the
        // reply and Stop does not have to wait for it.
        return m_stop;
    }

    std::vector<Reply> m_replies;
    size_t m_next = 0;
    std::vector<std::string> m_requests;
    std::string m_trailing;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::atomic<bool> m_stop{false};
    int m_listen = -1;
    int m_port = -1;
    std::thread m_thread;
};

std::string RangeLineOf(const std::string& request) {
    size_t p = request.find("Range: ");
    if (p == std::string::npos) return "";
    // The line feed is part of the result, as in "Range: bytes=5-\n". A request without a range
    // gives an empty string, which the tables use for a plain request.
    return request.substr(p, request.find('\n', p) + 1 - p);
}

// Each header passed in must bring its own "\r\n"; the final one added here is the blank line.
std::string Head(const std::string& statusLine, const std::string& headers) {
    return statusLine + "\r\n" + headers + "\r\n";
}

// ---- nginx -----------------------------------------------------------------

const char kNginx[] = "/usr/sbin/nginx";

// One nginx process serves the whole suite and is started before its first test. A problem during
// the start is stored in s_problem, and SetUp then fails each test with that text. The downloads
// go to m_local, which is new for each test.
class HttpNginxTest : public ::testing::Test {
protected:
    static TempDir* s_dir;
    static pid_t s_pid;
    static int s_port;
    static std::string s_big;
    static std::string s_problem;

    static void SetUpTestSuite() {
        s_dir = new TempDir();
        s_big = PatternBytes(100000, 7);
        if (access(kNginx, X_OK) != 0) {
            s_problem = "nginx is not installed (scripts/deps.sh installs nginx-light)";
            return;
        }
        const std::string root = *s_dir / "www";
        mkdir(root.c_str(), 0755);
        mkdir((*s_dir / "www/files").c_str(), 0755);
        WriteBytes(*s_dir / "www/files/big.bin", s_big);
        WriteBytes(*s_dir / "www/small.txt", "small file\n");
        WriteBytes(*s_dir / "www/files/empty.bin", "");

        s_port = FreePort();
        std::string conf;
        // With both settings nginx stays in the foreground as a single process. The forked pid is
        // then the server itself, so it can be signalled and waited for directly.
        conf += "daemon off;\nmaster_process off;\n";
        // mkdtemp gives access to the folder's owner alone. When the tests run as root, the
        // configuration names root as well, so that nginx can read the files it has to serve.
        if (geteuid() == 0) conf += "user root;\n";
        conf += "error_log " + (*s_dir / "error.log") + ";\n";
        conf += "pid " + (*s_dir / "nginx.pid") + ";\n";
        conf += "events { worker_connections 64; }\n";
        conf += "http {\n";
        conf += "  access_log " + (*s_dir / "access.log") + ";\n";
        // Keeps nginx's scratch folders inside the temporary folder, since its built-in locations
        // may not be writable for the user running the tests.
        for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf += std::string("  ") + t + "_temp_path " + (*s_dir / (std::string(t) + "_temp")) + ";\n";
        conf += "  server {\n    listen 127.0.0.1:" + std::to_string(s_port) + ";\n    root " + root + ";\n  }\n";
        conf += "}\n";
        WriteBytes(*s_dir / "nginx.conf", conf);

        std::string prefix = s_dir->path + "/";
        std::string confPath = *s_dir / "nginx.conf";
        std::string errorLog = *s_dir / "error.log";
        // The pointers refer to the named strings above, which must stay alive and unchanged until
        // execv. Everything is built before the fork, so the child has nothing to allocate.
        std::vector<char*> argv = {const_cast<char*>(kNginx),         const_cast<char*>("-p"),
                                   const_cast<char*>(prefix.c_str()), const_cast<char*>("-c"),
                                   const_cast<char*>(confPath.c_str()), const_cast<char*>("-e"),
                                   const_cast<char*>(errorLog.c_str()), nullptr};
        s_pid = fork();
        if (s_pid == 0) {
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execv(kNginx, argv.data());
            // Reached when execv fails. _exit skips the exit handlers and the buffered output that
            // the child inherited, which would otherwise run or be printed a second time. The
            // parent sees the exit in its waiting loop.
            _exit(127);
        }
        if (s_pid < 0) {
            s_problem = "fork failed";
            return;
        }
        // Up to 500 rounds of 10 ms, about five seconds. An accepted connection means ready;
        // otherwise waitpid without blocking checks whether nginx has already ended, for example
        // because of a bad configuration.
        for (int i = 0; i < 500; ++i) {
            if (PortAccepts(s_port)) return;
            int status = 0;
            if (waitpid(s_pid, &status, WNOHANG) == s_pid) {
                // The process has been reaped, so its pid may be reused. Resetting it keeps
                // TearDownTestSuite from signalling a stranger.
                s_pid = -1;
                s_problem = "nginx exited: " + ReadBytes(errorLog);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        s_problem = "nginx did not start listening";
    }

    static void TearDownTestSuite() {
        if (s_pid > 0) {
            kill(s_pid, SIGTERM);
            int status = 0;
            bool gone = false;
            // nginx gets about two seconds to end after SIGTERM, then SIGKILL and a blocking wait.
            // Either way the process is reaped before the folder with its logs and files is
            // deleted.
            for (int i = 0; i < 200 && !gone; ++i) {
                gone = waitpid(s_pid, &status, WNOHANG) == s_pid;
                if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!gone) {
                kill(s_pid, SIGKILL);
                waitpid(s_pid, &status, 0);
            }
            s_pid = -1;
        }
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_problem.empty()) << s_problem; }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(s_port) + path;
    }

    TempDir m_local;
};

TempDir* HttpNginxTest::s_dir = nullptr;
pid_t HttpNginxTest::s_pid = -1;
int HttpNginxTest::s_port = -1;
std::string HttpNginxTest::s_big;
std::string HttpNginxTest::s_problem;

// Progress reports (not events) are non-decreasing and end at the total.
void ExpectProgressReaches(const Events& events, long total) {
    // Starting at -1 lets a first report of 0 pass. Equal positions may follow each other, because
    // the closing report of a partial answer repeats the last one. The total has to be seen
    // somewhere and not in the last pair, since a full answer closes with (-99, 0).
    long last = -1;
    bool reached = false;
    for (const Event& e : events) {
        if (e.first < 0 || e.second < 0) continue;
        EXPECT_EQ(e.second, total);
        EXPECT_GE(e.first, last);
        last = e.first;
        reached = reached || e.first == total;
    }
    EXPECT_TRUE(reached);
}

TEST_F(HttpNginxTest, PlainGetWritesTheFile) {
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "big.bin";
    ASSERT_TRUE(conn.GetFile(Url("/files/big.bin").c_str(), local.c_str(), 0, rec.Delegate()));
    EXPECT_TRUE(ReadBytes(local) == s_big);
    Events ev = rec.Get();
    // Start, size and end are certain; how many position reports lie between them depends on how
    // the bytes arrive, so the exact list is not compared.
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev.front(), Event(-1, 0));
    EXPECT_EQ(ev[1], Event(0, 100000));
    EXPECT_EQ(ev.back(), Event(-99, 0));
    ExpectProgressReaches(ev, 100000);
    EXPECT_EQ(conn.GetAddress(), "127.0.0.1");
    EXPECT_EQ(conn.GetPort(), s_port);
    // GetFile has let go of its response by the time it returns, which leaves the connection free
    // for the next download below.
    EXPECT_EQ(conn.GetResponse(), nullptr);

    // A file directly under the root, on the same connection, with no delegate.
    ASSERT_TRUE(conn.GetFile(Url("/small.txt").c_str(), (m_local / "small.txt").c_str(), 0,
                             HttpConnect::ProgressDelegate()));
    EXPECT_EQ(ReadBytes(m_local / "small.txt"), "small file\n");
}

TEST_F(HttpNginxTest, ResumeAppendsBehindTheOffset) {
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "big.bin";
    // The local file already holds the first 30000 bytes, so the server sends the other 70000 and
    // the reports begin at (30000, 100000).
    ASSERT_TRUE(WriteBytes(local, s_big.substr(0, 30000)));
    ASSERT_TRUE(conn.GetFile(Url("/files/big.bin").c_str(), local.c_str(), 30000, rec.Delegate()));
    EXPECT_TRUE(ReadBytes(local) == s_big);
    Events ev = rec.Get();
    ASSERT_GE(ev.size(), 3u);
    EXPECT_EQ(ev[0], Event(-1, 0));
    EXPECT_EQ(ev[1], Event(30000, 100000));
    // A partial answer ends with (total, total).
    EXPECT_EQ(ev.back(), Event(100000, 100000));
    ExpectProgressReaches(ev, 100000);
}

TEST_F(HttpNginxTest, ResumeOfACompleteFileLeavesItAlone) {
    // nginx answers 416 with "Content-Range: bytes */100000": the start read
    // from it equals the offset, so the file counts as complete.
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "big.bin";
    ASSERT_TRUE(WriteBytes(local, s_big));
    EXPECT_TRUE(conn.GetFile(Url("/files/big.bin").c_str(), local.c_str(), 100000, rec.Delegate()));
    EXPECT_TRUE(ReadBytes(local) == s_big);
    // Nothing is transferred, so neither a size nor an end event follows the start of the request.
    EXPECT_EQ(rec.Get(), Events({{-1, 0}}));
}

TEST_F(HttpNginxTest, OffsetBeyondTheFileRestartsFromZero) {
    // 416 "bytes */100000" against an offset of 100010: restart and rewrite.
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "big.bin";
    // The ten extra bytes make the local length equal to the offset of 100010. They must be gone
    // afterwards, so the restart has to cut the file and not just overwrite its beginning.
    ASSERT_TRUE(WriteBytes(local, s_big + "0123456789"));
    EXPECT_TRUE(conn.GetFile(Url("/files/big.bin").c_str(), local.c_str(), 100010, rec.Delegate()));
    EXPECT_TRUE(ReadBytes(local) == s_big);
    Events ev = rec.Get();
    ASSERT_GE(ev.size(), 4u);
    EXPECT_EQ(ev[0], Event(-1, 0));
    // The restart shows as -3, then a second request begins from zero. That one is a full answer,
    // hence -99 at the end and not (100000, 100000).
    EXPECT_EQ(ev[1], Event(-3, 0));
    EXPECT_EQ(ev[2], Event(-1, 0));
    EXPECT_EQ(ev[3], Event(0, 100000));
    EXPECT_EQ(ev.back(), Event(-99, 0));
}

TEST_F(HttpNginxTest, MissingFileFails) {
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "nope.bin";
    EXPECT_FALSE(conn.GetFile(Url("/files/nope.bin").c_str(), local.c_str(), 0, rec.Delegate()));
    // A plain error status is told by the return value alone, without a failure report, and no
    // local file is created.
    EXPECT_EQ(rec.Get(), Events({{-1, 0}}));
    EXPECT_FALSE(FileExists(local));
}

TEST_F(HttpNginxTest, EmptyFileGivesAnEmptyLocalFile) {
    HttpConnect conn;
    Recorder rec;
    const std::string local = m_local / "empty.bin";
    // Old content must disappear although no body byte arrives, so the local file has to be
    // emptied when the answer is accepted.
    ASSERT_TRUE(WriteBytes(local, "stale bytes"));
    EXPECT_TRUE(conn.GetFile(Url("/files/empty.bin").c_str(), local.c_str(), 0, rec.Delegate()));
    EXPECT_EQ(ReadBytes(local), "");
    // The size report (0, 0) is the last one; the -99 of other full downloads does not follow an
    // empty body.
    EXPECT_EQ(rec.Get(), Events({{-1, 0}, {0, 0}}));
}

TEST_F(HttpNginxTest, TrueFromAReportCancels) {
    HttpConnect conn;
    Recorder rec;
    // Negative events give false here, so the first position at or beyond 20000 stops the
    // download. That report stays the last one: no failure report follows a cancel.
    rec.answer = [](long a, long b) { return a >= 20000; };
    const std::string local = m_local / "big.bin";
    EXPECT_FALSE(conn.GetFile(Url("/files/big.bin").c_str(), local.c_str(), 0, rec.Delegate()));
    Events ev = rec.Get();
    ASSERT_FALSE(ev.empty());
    EXPECT_GE(ev.back().first, 20000);
    EXPECT_LT(ev.back().first, 100000);
    EXPECT_EQ(ev.back().second, 100000);
    // What was written is an intact prefix.
    std::string got = ReadBytes(local);
    // The file is as long as the last reported position, so a position is reported after its bytes
    // were handed to the file and not before.
    EXPECT_EQ(static_cast<long>(got.size()), ev.back().first);
    EXPECT_TRUE(s_big.compare(0, got.size(), got) == 0);
}

TEST_F(HttpNginxTest, DescriptorsAreReleased) {
    const int before = CountOpenFds();
    {
        HttpConnect conn;
        // Repeated because a descriptor left open by one download would add up over the rounds and
        // show in the count.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(conn.GetFile(Url("/small.txt").c_str(), (m_local / "s.txt").c_str(), 0,
                                     HttpConnect::ProgressDelegate()));
            EXPECT_EQ(CountOpenFds(), before);
        }
        EXPECT_FALSE(conn.GetFile(Url("/files/nope.bin").c_str(), (m_local / "n.bin").c_str(), 0,
                                  HttpConnect::ProgressDelegate()));
        EXPECT_EQ(CountOpenFds(), before);
        // A failed connect keeps nothing open.
        EXPECT_EQ(conn.ConnectTo("127.0.0.1", FreePort()), -1);
        EXPECT_EQ(CountOpenFds(), before);
        // An open socket goes with the connection.
        EXPECT_GE(conn.ConnectTo("127.0.0.1", s_port), 0);
        EXPECT_EQ(CountOpenFds(), before + 1);
    }
    EXPECT_EQ(CountOpenFds(), before);
}

TEST_F(HttpNginxTest, WriteFailureIsReported) {
    // /dev/full takes buffered writes and fails when they are flushed.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    HttpConnect conn;
    Recorder rec;
    // small.txt has 11 bytes, which fit into the file buffer. The error can therefore appear as
    // late as the final flush, and a download judged by its writes alone would count as a success.
    EXPECT_FALSE(conn.GetFile(Url("/small.txt").c_str(), "/dev/full", 0, rec.Delegate()));
    ASSERT_FALSE(rec.Get().empty());
    EXPECT_EQ(rec.Get().back(), Event(0, -4));
}

// ---- scripted answers --------------------------------------------------------

struct ScriptCase {
    const char* name;
    std::vector<Reply> replies;
    const char* initial;  // local file before the download; null: none
    // Passed on unchanged and not tied to the length of initial, so rows can resume in the middle
    // of a longer file or behind the end of a shorter one.
    long offset;
    bool result;
    Events events;
    const char* final;                     // local file afterwards; null: must not exist
    std::vector<std::string> rangeLines;  // one per expected request ("" for none)
};

std::string BigHead(size_t totalLength) {
    // A 200 head with padding headers, exactly totalLength bytes long.
    std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    std::string end = "\r\n";
    std::string pad = "X-Pad: ";
    // Start has 36 bytes, end 2, pad 7 and the line break 2, so 16384 leaves 16337 filler
    // characters. Below 47 the unsigned subtraction would wrap.
    size_t fill = totalLength - start.size() - end.size() - pad.size() - 2;
    return start + pad + std::string(fill, 'p') + "\r\n" + end;
}

// The pauses make it likely that the client receives the pieces in separate reads. That puts a cut
// inside a header name, between "\r" and "\n", or between head and body.
Reply Split(std::vector<std::string> chunks, int delayMs) {
    Reply r;
    r.chunks = std::move(chunks);
    r.delayMs = delayMs;
    return r;
}

// The length matches the five bytes of the body, which is why so many rows end with (0, 5), (5, 5)
// and (-99, 0).
const std::string kOk5 = Head("HTTP/1.1 200 OK", "Content-Length: 5\r\n") + "hello";

// A body that ends early is asked for again from the position reached. In
// ShortPartialBodyIsAskedForAgain "he" plus "llo" reaches 5 of 11, so the second request asks for
// "bytes=5-" and " world" completes the file. The re-request reports (5, 11) again but no new (-1,
// 0). A re-request that brings no byte, or starts elsewhere, ends the download with (0, -5), and
// the bytes already written stay.
std::vector<ScriptCase> ScriptCases() {
    // Three redirects are followed and the fourth is refused: FourRedirectsFail expects four
    // requests, so its fifth reply stays unused. A failure before the body is accepted leaves the
    // local file as it was, or absent, which is what the final column shows. A full answer to a
    // range request, as in FullAnswerToARangeRewritesFromZero, discards the old local content.
    return {
        {"RelativeRedirect",
         {Answer(Head("HTTP/1.1 302 Found", "Location: /other/place.bin\r\nContent-Length: 0\r\n")), Answer(kOk5)},
         nullptr, 0, true, {{-1, 0}, {-2, 0}, {-1, 0}, {0, 5}, {5, 5}, {-99, 0}}, "hello", {"", ""}},
        {"FourRedirectsFail",
         {Answer(Head("HTTP/1.1 302 Found", "Location: /a\r\n")), Answer(Head("HTTP/1.1 302 Found", "Location: /b\r\n")),
          Answer(Head("HTTP/1.1 302 Found", "Location: /c\r\n")), Answer(Head("HTTP/1.1 302 Found", "Location: /d\r\n")),
          Answer(kOk5)},
         nullptr, 0, false, {{-1, 0}, {-2, 0}, {-1, 0}, {-2, 0}, {-1, 0}, {-2, 0}, {-1, 0}, {-2, 0}}, nullptr,
         {"", "", "", ""}},
        {"RedirectWithoutLocation",
         // Only the head counts: a "Location:" in the body is no header.
         {Answer(Head("HTTP/1.1 302 Found", "Content-Length: 17\r\n") + "Location: /body\r\n")},
         nullptr, 0, false, {{-1, 0}, {-2, 0}, {0, -2}}, nullptr, {""}},
        {"ResetContentRestarts",
         {Answer(Head("HTTP/1.1 205 Reset Content", "Content-Length: 0\r\n")), Answer(kOk5)},
         "abc", 3, true, {{-1, 0}, {-3, 0}, {-1, 0}, {0, 5}, {5, 5}, {-99, 0}}, "hello",
         {"Range: bytes=3-\n", ""}},
        {"RangeNotSatisfiableElsewhereRestarts",
         {Answer(Head("HTTP/1.1 416 Requested Range Not Satisfiable", "Content-Range: bytes */5\r\nContent-Length: 0\r\n")),
          Answer(kOk5)},
         "abcdefg", 7, true, {{-1, 0}, {-3, 0}, {-1, 0}, {0, 5}, {5, 5}, {-99, 0}}, "hello",
         {"Range: bytes=7-\n", ""}},
        {"RangeNotSatisfiableAtOffsetIsComplete",
         {Answer(Head("HTTP/1.1 416 Requested Range Not Satisfiable", "Content-Range: bytes */5\r\nContent-Length: 0\r\n"))},
         "hello", 5, true, {{-1, 0}}, "hello", {"Range: bytes=5-\n"}},
        {"ShortPartialBodyIsAskedForAgain",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 2-10/11\r\nContent-Length: 9\r\n") + "llo"),
          Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 5-10/11\r\nContent-Length: 6\r\n") + " world")},
         "he", 2, true, {{-1, 0}, {2, 11}, {5, 11}, {5, 11}, {11, 11}, {11, 11}},
         "hello world", {"Range: bytes=2-\n", "Range: bytes=5-\n"}},
        {"ShortFullBodyIsAskedForAgain",
         {Answer(Head("HTTP/1.1 200 OK", "Content-Length: 10\r\n") + "hello"),
          Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 5-9/10\r\nContent-Length: 5\r\n") + "world")},
         nullptr, 0, true, {{-1, 0}, {0, 10}, {5, 10}, {5, 10}, {10, 10}, {10, 10}}, "helloworld",
         {"", "Range: bytes=5-\n"}},
        {"RoundWithoutProgressFails",
         {Answer(Head("HTTP/1.1 200 OK", "Content-Length: 10\r\n") + "hello"),
          Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 5-9/10\r\nContent-Length: 5\r\n"))},
         nullptr, 0, false, {{-1, 0}, {0, 10}, {5, 10}, {5, 10}, {0, -5}}, "hello", {"", "Range: bytes=5-\n"}},
        // A resume writes from the offset on: a longer local file loses its
        // tail instead of keeping it in front of the new bytes.
        {"ResumeIntoALongerLocalFile",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 2-4/5\r\nContent-Length: 3\r\n") + "llo")},
         "he-stale-tail", 2, true, {{-1, 0}, {2, 5}, {5, 5}, {5, 5}}, "hello", {"Range: bytes=2-\n"}},
        {"ResumeBehindTheLocalFileEndFails",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 2-4/5\r\nContent-Length: 3\r\n") + "llo")},
         "h", 2, false, {{-1, 0}, {0, -3}}, "h", {"Range: bytes=2-\n"}},
        // A partial answer from anywhere but the offset is refused, and
        // nothing of it is written.
        {"PartialAnswerFromAnotherStartFails",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 0-4/5\r\nContent-Length: 5\r\n") +
                 "hello")},
         "he", 2, false, {{-1, 0}, {0, -1}}, "he", {"Range: bytes=2-\n"}},
        {"PartialAnswerWithoutRangeFails",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Length: 3\r\n") + "llo")}, "he", 2, false,
         {{-1, 0}, {0, -1}}, "he", {"Range: bytes=2-\n"}},
        {"PartialAnswerToNoRangeFromElsewhereFails",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 3-4/5\r\nContent-Length: 2\r\n") + "lo")},
         nullptr, 0, false, {{-1, 0}, {0, -1}}, nullptr, {""}},
        {"ReRequestAnsweredFromAnotherStartFails",
         {Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 2-10/11\r\nContent-Length: 9\r\n") + "llo"),
          Answer(Head("HTTP/1.1 206 Partial Content", "Content-Range: bytes 0-10/11\r\nContent-Length: 11\r\n") +
                 "hello world")},
         "he", 2, false, {{-1, 0}, {2, 11}, {5, 11}, {0, -5}}, "hello", {"Range: bytes=2-\n", "Range: bytes=5-\n"}},
        {"FullAnswerToARangeRewritesFromZero",
         {Answer(kOk5)}, "stale", 5, true, {{-1, 0}, {0, 5}, {5, 5}, {-99, 0}}, "hello", {"Range: bytes=5-\n"}},
        {"MissingContentLength",
         {Answer(Head("HTTP/1.1 200 OK", "Connection: close\r\n") + "hello")}, nullptr, 0, false,
         {{-1, 0}, {0, -1}}, nullptr, {""}},
        {"NegativeContentLengthCountsAsMissing",
         {Answer(Head("HTTP/1.1 200 OK", "Content-Length: -5\r\n") + "hello")}, nullptr, 0, false,
         {{-1, 0}, {0, -1}}, nullptr, {""}},
        {"AbsurdContentLengthIsClamped",
         // The server closes after five bytes and has nothing for the re-request.
         {Answer(Head("HTTP/1.1 200 OK", "Content-Length: 99999999999999999999\r\n") + "hello")}, nullptr, 0, false,
         {{-1, 0}, {0, 2147483647}, {5, 2147483647}, {0, -5}}, "hello", {"", "Range: bytes=5-\n"}},
        {"ExtraBytesBehindTheBodyAreIgnored",
         {Answer(Head("HTTP/1.1 200 OK", "Content-Length: 3\r\n") + "abcdef")}, nullptr, 0, true,
         {{-1, 0}, {0, 3}, {3, 3}, {-99, 0}}, "abc", {""}},
        {"LineFeedOnlyHead",
         // The first blank line ends the head even when the body holds "\r\n\r\n".
         {Answer("HTTP/1.1 200 OK\nContent-Length: 6\n\nx\r\n\r\ny")}, nullptr, 0, true,
         {{-1, 0}, {0, 6}, {6, 6}, {-99, 0}}, "x\r\n\r\ny", {""}},
        {"NoStatusLine", {Answer("garbage\r\n\r\n")}, nullptr, 0, false, {{-1, 0}, {0, -1}}, nullptr, {""}},
        {"ServerClosesWithoutAnswer", {}, nullptr, 0, false, {{-1, 0}, {0, -1}}, nullptr, {""}},
        {"NotFound", {Answer(Head("HTTP/1.1 404 Not Found", "Content-Length: 9\r\n") + "not found")}, nullptr, 0,
         false, {{-1, 0}}, nullptr, {""}},
        {"HeadOverSeveralSends",
         {Split({"HTTP/1.1 200 OK\r\nCont", "ent-Length: 5\r\n", "\r", "\nhe", "llo"}, 15)}, nullptr, 0, true,
         {{-1, 0}, {0, 5}, {5, 5}, {-99, 0}}, "hello", {""}},
        {"HeadAtTheLimit", {Answer(BigHead(16384) + "ok")}, nullptr, 0, true, {{-1, 0}, {0, 2}, {2, 2}, {-99, 0}},
         "ok", {""}},
        {"HeadOverTheLimit", {Answer(BigHead(16385) + "ok")}, nullptr, 0, false, {{-1, 0}, {0, -1}}, nullptr, {""}},
    };
}

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// a dump of its bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class HttpScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(HttpScriptTest, Download) {
    const ScriptCase& c = GetParam();
    TempDir dir;
    const std::string local = dir / "file.bin";
    if (c.initial) {
        ASSERT_TRUE(WriteBytes(local, c.initial));
    }
    ScriptedServer server(c.replies);
    HttpConnect conn;
    Recorder rec;
    // Runs on this thread, while the server answers from its own, so rec holds the complete list
    // when the call returns.
    EXPECT_EQ(conn.GetFile(server.Url("/dir/file.bin").c_str(), local.c_str(), c.offset, rec.Delegate()), c.result);
    // The whole list is compared, order included. HeadOverSeveralSends receives its body as "he"
    // and "llo", yet expects a single (5, 5) and no report at 2.
    EXPECT_EQ(rec.Get(), c.events);
    if (c.final) {
        EXPECT_EQ(ReadBytes(local), c.final);
    } else {
        EXPECT_FALSE(FileExists(local));
    }
    server.Stop();
    std::vector<std::string> requests = server.Requests();
    // Must stop the test on a mismatch, because the loop below indexes rangeLines with the
    // positions of requests.
    ASSERT_EQ(requests.size(), c.rangeLines.size());
    for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(RangeLineOf(requests[i]), c.rangeLines[i]) << i;
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Answers, HttpScriptTest, ::testing::ValuesIn(ScriptCases()),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

TEST(HttpScriptRequestTest, RequestBytesAreExact) {
    // Five replies for four calls: the fourth is a redirect, and the fifth answers the request
    // that follows from it.
    ScriptedServer server({Answer(kOk5), Answer(kOk5), Answer(kOk5),
                           Answer(Head("HTTP/1.1 302 Found", "Location: relative/x.bin\r\n")), Answer(kOk5)});
    TempDir dir;
    HttpConnect conn;
    ASSERT_TRUE(conn.GetFile(server.Url("/dir/sub/file.bin").c_str(), (dir / "a").c_str(), 0,
                             HttpConnect::ProgressDelegate()));
    // Seven bytes match the offset of 7 used next. The reply is a full answer, so the file is
    // rewritten; what matters here is the range line that was sent.
    ASSERT_TRUE(WriteBytes(dir / "b", "1234567"));
    ASSERT_TRUE(conn.GetFile(server.Url("/root.bin?v=1").c_str(), (dir / "b").c_str(), 7,
                             HttpConnect::ProgressDelegate()));
    // A range with a length, straight through OpenFile.
    HttpFile* f = conn.OpenFile("x.bin", 10, 1, 20);
    ASSERT_NE(f, nullptr);
    // The caller owns the response: Close ends its use of the connection, and the object still has
    // to be deleted.
    f->Close();
    delete f;
    ASSERT_TRUE(conn.GetFile(server.Url("/r/file.bin").c_str(), (dir / "c").c_str(), 0,
                             HttpConnect::ProgressDelegate()));
    server.Stop();
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0], ExpectedGet("/dir/sub/file.bin", ""));
    // A file right under the root goes out with two slashes; queries stay.
    EXPECT_EQ(requests[1], ExpectedGet("//root.bin?v=1", "Range: bytes=7-\n"));
    // Start 10 and length 20 go out as 10-30, so the end is start plus length. The name given
    // without a slash gets one in front.
    EXPECT_EQ(requests[2], ExpectedGet("/x.bin", "Range: bytes=10-30\n"));
    EXPECT_EQ(requests[3], ExpectedGet("/r/file.bin", ""));
    // A redirect target without a leading slash is taken from the root and not from /r/, the
    // folder of the redirecting file.
    EXPECT_EQ(requests[4], ExpectedGet("/relative/x.bin", ""));
    EXPECT_EQ(server.Trailing(), "");
}

TEST(HttpScriptRequestTest, AbsoluteRedirectChangesHostAndPort) {
    // Created first because its port goes into the redirect that the other server sends.
    ScriptedServer target({Answer(kOk5)});
    ScriptedServer first({Answer(Head("HTTP/1.1 302 Found", "Location: " + target.Url("/moved/file.bin") + "\r\n"))});
    TempDir dir;
    HttpConnect conn;
    Recorder rec;
    ASSERT_TRUE(conn.GetFile(first.Url("/old/file.bin").c_str(), (dir / "f").c_str(), 0, rec.Delegate()));
    EXPECT_EQ(ReadBytes(dir / "f"), "hello");
    // The connection now points to the second server, so a later OpenFile would go there too.
    EXPECT_EQ(conn.GetPort(), target.Port());
    EXPECT_EQ(rec.Get(), Events({{-1, 0}, {-2, 0}, {-1, 0}, {0, 5}, {5, 5}, {-99, 0}}));
    target.Stop();
    ASSERT_EQ(target.Requests().size(), 1u);
    EXPECT_EQ(target.Requests()[0], ExpectedGet("/moved/file.bin", ""));
}

TEST(HttpScriptRequestTest, UploadSendsHeadThenBody) {
    Reply ok = Answer("HTTP/1.0 200 OK\r\n\r\n");
    // Without this the server would close right after its reply, and the bytes written afterwards
    // would not be collected.
    ok.readRest = true;
    ScriptedServer server({Answer(kOk5), ok, Answer("HTTP/1.0 403 Forbidden\r\n\r\n")});
    TempDir dir;
    HttpConnect conn;
    // A download sets the host and port that OpenFile talks to.
    ASSERT_TRUE(conn.GetFile(server.Url("/x").c_str(), (dir / "x").c_str(), 0, HttpConnect::ProgressDelegate()));
    // With a third argument of 0 the request goes out as PUT, with 1 as GET. The path is sent as
    // given: this one has no slash in front, and the expected request line below has none either.
    HttpFile* f = conn.OpenFile("up/file.bin", 0, 0, 0);
    ASSERT_NE(f, nullptr);
    // A length of 0 sets no limit, so the end is the largest 32-bit signed value.
    EXPECT_EQ(f->GetEnd(), 2147483647);
    char buf[8];
    EXPECT_EQ(f->Read(buf, sizeof(buf)), -1);
    char data[] = "data";
    EXPECT_EQ(f->Write(data, 4), 4);
    // A negative count gives -1, while writing after Close gives the smallest 32-bit signed value.
    // The two results tell a bad argument from a response that can no longer be written.
    EXPECT_EQ(f->Write(data, -1), -1);
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(f->Write(data, 4), -2147483647L - 1);
    delete f;
    // Anything but 200 refuses the upload.
    EXPECT_EQ(conn.OpenFile("up/file.bin", 0, 0, 0), nullptr);
    // The 403 above could be sent only after the server had finished with the upload's connection,
    // because it serves one at a time. The uploaded bytes are therefore complete here.
    server.Stop();
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string put = std::string("PUT up/file.bin HTTP/1.0\nHost: 127.0.0.1\nPragma: no-cache\n") +
                            kAcceptLine + "Connection: keep-alive\n\n";
    EXPECT_EQ(requests[1], put);
    EXPECT_EQ(server.Trailing(), "data");
}

TEST(HttpScriptRequestTest, ResponseReadsBodyOnly) {
    ScriptedServer server({Answer(kOk5),
                           Split({Head("HTTP/1.1 200 OK", "Content-Length: 10\r\nServer: scripted\r\n") + "0123",
                                  "456789XYZ"},
                                 15)});
    TempDir dir;
    HttpConnect conn;
    unsigned long n = 0;
    XString text;
    // Before the first response there is no head to search, so the query fails.
    EXPECT_FALSE(conn.QueryInfo(19, n));
    ASSERT_TRUE(conn.GetFile(server.Url("/x").c_str(), (dir / "x").c_str(), 0, HttpConnect::ProgressDelegate()));
    HttpFile* f = conn.OpenFile("/body", 0, 1, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(conn.GetResponse(), f);
    EXPECT_EQ(f->GetConnection(), &conn);
    // One response at a time.
    EXPECT_EQ(conn.OpenFile("/other", 0, 1, 0), nullptr);
    EXPECT_TRUE(conn.QueryInfo(19, n));
    EXPECT_EQ(n, 200u);
    EXPECT_TRUE(conn.QueryInfo(5, n));
    EXPECT_EQ(n, 10u);
    EXPECT_TRUE(conn.QueryInfo(37, text));
    EXPECT_EQ(text, "scripted");
    EXPECT_TRUE(conn.QueryInfo(18, text));
    EXPECT_EQ(text, "1.1");

    char buf[64];
    EXPECT_EQ(f->Read(buf, -1), -1);
    EXPECT_EQ(f->Read(buf, 0), 0);
    // A read smaller than what has already arrived must keep the remainder for the next call.
    ASSERT_EQ(f->Read(buf, 3), 3);
    std::string body(buf, 3);
    // The number of bytes per read depends on timing, so the loop collects until a read returns 0,
    // the end of the body. The bound of 20 keeps a faulty end condition from looping without
    // limit.
    for (int i = 0; i < 20; ++i) {
        long got = f->Read(buf, sizeof(buf));
        ASSERT_GE(got, 0);
        if (got == 0) break;
        body.append(buf, static_cast<size_t>(got));
    }
    EXPECT_EQ(body, "0123456789");
    EXPECT_EQ(f->Read(buf, sizeof(buf)), 0);
    char data[] = "x";
    // The response was opened for reading, so a write gives the same value as a write after Close.
    EXPECT_EQ(f->Write(data, 1), -2147483647L - 1);
    EXPECT_TRUE(f->Close());
    // Close undoes the link in both directions: the connection can open a new response, and the
    // closed object answers reads with -1 instead of touching the connection.
    EXPECT_EQ(conn.GetResponse(), nullptr);
    EXPECT_EQ(f->GetConnection(), nullptr);
    EXPECT_EQ(f->Read(buf, sizeof(buf)), -1);
    delete f;
}

TEST(HttpScriptRequestTest, ResponseOutlivingItsConnection) {
    ScriptedServer server({Answer(kOk5), Answer(kOk5)});
    TempDir dir;
    HttpFile* f = nullptr;
    {
        // The inner scope destroys the connection while the response is still open. The response
        // must be detached by that, since its later calls would otherwise use a connection that no
        // longer exists.
        HttpConnect conn;
        ASSERT_TRUE(conn.GetFile(server.Url("/x").c_str(), (dir / "x").c_str(), 0, HttpConnect::ProgressDelegate()));
        f = conn.OpenFile("/x", 0, 1, 0);
        ASSERT_NE(f, nullptr);
    }
    char buf[8];
    EXPECT_EQ(f->GetConnection(), nullptr);
    EXPECT_EQ(f->Read(buf, sizeof(buf)), -1);
    // Ending a response that has lost its connection counts as success, and the object must still
    // be deleted by its owner.
    EXPECT_TRUE(f->Abort());
    delete f;
}

TEST(HttpScriptRequestTest, CloseFromAnotherThreadBreaksOffTheBody) {
    // The server sends part of the body and then waits (at most 4 s) for the
    // client to leave; without a working Close the rest would arrive and the
    // download would succeed. Close comes once the body is being read.
    const int fdsBefore = CountOpenFds();
    {
        Reply slow;
        // Three bytes now and seven later make up the announced ten, so the download would be
        // complete if the second chunk arrived.
        slow.chunks = {Head("HTTP/1.1 200 OK", "Content-Length: 10\r\n") + "abc", "defghij"};
        slow.holdMs = 4000;
        ScriptedServer server({slow});
        TempDir dir;
        HttpConnect conn;
        Recorder rec;
        std::mutex m;
        std::condition_variable cv;
        bool bytesArrived = false;
        rec.answer = [&](long a, long b) {
            // The report (0, 10) comes once the head has been read, so waiting for it places Close
            // in the body phase. The flag is set under m, which the waiting test thread also holds
            // when it tests the flag.
            if (a == 0 && b == 10) {
                std::lock_guard<std::mutex> g(m);
                bytesArrived = true;
                cv.notify_all();
            }
            // Returning false keeps the report itself from cancelling; the download has to end
            // because of Close.
            return false;
        };
        // Starts as true so that a false can come from GetFile alone. The download thread writes
        // it, and join makes it readable here.
        bool result = true;
        std::thread download([&] {
            result = conn.GetFile(server.Url("/slow.bin").c_str(), (dir / "slow.bin").c_str(), 0, rec.Delegate());
        });
        {
            std::unique_lock<std::mutex> g(m);
            ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(10), [&] { return bytesArrived; }));
        }
        EXPECT_EQ(conn.Close(), -1);
        download.join();
        EXPECT_FALSE(result);
        Events ev = rec.Get();
        ASSERT_FALSE(ev.empty());
        // Closed during the body gives -6. The next test closes while waiting for the head, where
        // the report is -1.
        EXPECT_EQ(ev.back(), Event(0, -6));
        // Whatever reached the file is an intact prefix.
        std::string got = ReadBytes(dir / "slow.bin");
        EXPECT_LT(got.size(), 10u);
        EXPECT_EQ(std::string("abcdefghij").compare(0, got.size(), got), 0);
        server.Stop();
    }
    // Checked after the scope has ended, when server and connection are gone, so both sides'
    // sockets must have been closed.
    EXPECT_EQ(CountOpenFds(), fdsBefore);
}

TEST(HttpScriptRequestTest, CloseFromAnotherThreadBreaksOffTheHead) {
    Reply late;
    // The empty first chunk starts the hold before anything is sent. The client is then waiting
    // for the first byte of the head when Close comes.
    late.chunks = {"", kOk5};
    late.holdMs = 4000;
    ScriptedServer server({late});
    TempDir dir;
    HttpConnect conn;
    Recorder rec;
    bool result = true;
    std::thread download([&] {
        result = conn.GetFile(server.Url("/late.bin").c_str(), (dir / "late.bin").c_str(), 0, rec.Delegate());
    });
    // Makes sure that the request has reached the server, so Close meets a client that waits for
    // an answer and not one that is still connecting.
    ASSERT_TRUE(server.WaitForRequests(1));
    conn.Close();
    download.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(rec.Get(), Events({{-1, 0}, {0, -1}}));
    EXPECT_FALSE(FileExists(dir / "late.bin"));
}

TEST(HttpScriptRequestTest, BadUrlFetchesNothing) {
    ScriptedServer server({Answer(kOk5), Answer(kOk5)});
    TempDir dir;
    HttpConnect conn;
    // Gives the connection a host, a port and a path from a good URL, which the failed parse below
    // must not fall back on.
    ASSERT_TRUE(conn.GetFile(server.Url("/a/b.bin").c_str(), (dir / "one").c_str(), 0,
                             HttpConnect::ProgressDelegate()));
    Recorder rec;
    // Not the previous URL again.
    EXPECT_FALSE(conn.GetFile("no scheme here", (dir / "two").c_str(), 0, rec.Delegate()));
    // The address is rejected before a request begins, so the usual (-1, 0) is absent.
    EXPECT_EQ(rec.Get(), Events({{0, -1}}));
    EXPECT_FALSE(FileExists(dir / "two"));
    server.Stop();
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpScriptRequestTest, DottedAddressIsNotResolved) {
    // Needs no replies: a completed connect is enough for this test.
    ScriptedServer server({});
    HttpConnect conn;
    int before = g_resolveCalls;
    int fd = conn.ConnectTo("127.0.0.1", server.Port());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(g_resolveCalls, before);
    EXPECT_EQ(conn.GetAddress(), "127.0.0.1");
    conn.ConnectTo("localhost", server.Port());
    // Exactly one more call, so the name goes to the resolver once and the dotted address above
    // added nothing.
    EXPECT_EQ(g_resolveCalls, before + 1);
    // A null host, port 0 and a port above 65535 each give -1.
    EXPECT_EQ(conn.ConnectTo(nullptr, server.Port()), -1);
    EXPECT_EQ(conn.ConnectTo("127.0.0.1", 0), -1);
    EXPECT_EQ(conn.ConnectTo("127.0.0.1", 70000), -1);
}

// A listening socket whose accept queue is full: the kernel drops further
// connection requests, so a connect to it is answered by nobody.
class FullBacklog {
public:
    FullBacklog() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // This connection is never accepted. It stays open for the lifetime of the object so that
        // it keeps occupying the queue.
        m_filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        // One connection fills a queue of length 0.
        m_ok = m_listen >= 0 && m_filler >= 0 &&
               bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && listen(m_listen, 0) == 0 &&
               getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
               connect(m_filler, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
        // Meaningful only when m_ok is true, so the test asserts Ok before it uses the port.
        m_port = ntohs(addr.sin_port);
    }
    ~FullBacklog() {
        if (m_filler >= 0) close(m_filler);
        if (m_listen >= 0) close(m_listen);
    }
    bool Ok() const { return m_ok; }
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_filler = -1;
    int m_port = 0;
    bool m_ok = false;
};

TEST(HttpConnectTimeoutTest, AConnectNobodyAnswersEndsAtTheTimeout) {
    FullBacklog silent;
    ASSERT_TRUE(silent.Ok());
    TempDir dir;
    HttpConnect conn;
    conn.SetTimeout(50);
    // Cleared so that the ETIMEDOUT below must come from this connect and not from an earlier
    // call.
    errno = 0;
    EXPECT_EQ(conn.ConnectTo("127.0.0.1", silent.Port()), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    Recorder rec;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/a/b.bin";
    // The same limit has to hold inside a download, where the failed connect ends as (0, -1) and
    // leaves no local file.
    EXPECT_FALSE(conn.GetFile(url.c_str(), (dir / "b.bin").c_str(), 0, rec.Delegate()));
    EXPECT_EQ(rec.Get(), Events({{-1, 0}, {0, -1}}));
    EXPECT_FALSE(FileExists(dir / "b.bin"));
    // A refused connect still fails at once, with its own reason.
    errno = 0;
    // Nobody listens on this port, so the system refuses the connection. The different errno shows
    // that the timeout does not cover up other failures.
    EXPECT_EQ(conn.ConnectTo("127.0.0.1", FreePort()), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
}

// ---- URL parsing -------------------------------------------------------------

struct UrlCase {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* user;
    const char* password;
    const char* directory;
    const char* file;
};

// Readable case names for test listings: letters and digits only.
std::string Plain(const char* text) {
    std::string out;
    // Stops at 48 characters to keep the names short, and stands in "null" for a null pointer. The
    // cast in the loop body matters because isalnum is undefined for negative char values.
    for (const char* p = text ? text : "null"; *p && out.size() < 48; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

void PrintTo(const UrlCase& c, std::ostream* os) { *os << Plain(c.url); }

class HttpUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(HttpUrlTest, Parse) {
    const UrlCase& c = GetParam();
    // The preset values make untouched outputs visible. The port of 1234 has a second use: a URL
    // without a port leaves it alone, so successful rows expect 1234 there.
    XString host = "keep", user = "keep", password = "keep", directory = "keep", file = "keep";
    int port = 1234;
    EXPECT_EQ(__ParseHttpUrl<XString>(c.url, host, port, user, password, directory, file), c.ok);
    if (!c.ok) {
        // A failed parse changes nothing.
        EXPECT_EQ(host, "keep");
        EXPECT_EQ(port, 1234);
        EXPECT_EQ(user, "keep");
        EXPECT_EQ(file, "keep");
        return;
    }
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(file, c.file);
}

// The last slash separates directory and file, even inside a query: "a/b?q=c/d" becomes "a/b?q=c"
// and "d". Backslashes count as slashes. The user ends at the first colon and the host begins
// after the last "@" before the path, so "pa:ss" and "p@x" stay whole. An oversized port is
// clamped to 2147483647. A URL without a slash behind the host, or a user without a password, is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Urls, HttpUrlTest,
    ::testing::Values(
        UrlCase{"http://example.com/dir/sub/file.bin", true, "example.com", 1234, "", "", "dir/sub", "file.bin"},
        UrlCase{"http://example.com:8080/file.bin", true, "example.com", 8080, "", "", "", "file.bin"},
        UrlCase{"http://user:pa:ss@host:81/a/b.txt", true, "host", 81, "user", "pa:ss", "a", "b.txt"},
        UrlCase{"ftp://u:p@x@host/f", true, "host", 1234, "u", "p@x", "", "f"},
        UrlCase{"http://host/", true, "host", 1234, "", "", "", ""},
        UrlCase{"http://host/dir/", true, "host", 1234, "", "", "dir", ""},
        UrlCase{"http://host/get.php?a=1&t=12:30&m=x@y", true, "host", 1234, "", "", "", "get.php?a=1&t=12:30&m=x@y"},
        UrlCase{"http://host/a/b?q=c/d", true, "host", 1234, "", "", "a/b?q=c", "d"},
        UrlCase{"http://host\\dir\\file.txt", true, "host", 1234, "", "", "dir", "file.txt"},
        UrlCase{"http://host:99999999999/f", true, "host", 2147483647, "", "", "", "f"},
        UrlCase{"http://host", false, "", 0, "", "", "", ""},
        UrlCase{"http://user@host/f", false, "", 0, "", "", "", ""},
        UrlCase{"http://u:p@", false, "", 0, "", "", "", ""},
        UrlCase{"http://", false, "", 0, "", "", "", ""},
        UrlCase{"host/file", false, "", 0, "", "", "", ""},
        UrlCase{nullptr, false, "", 0, "", "", "", ""}));

// ---- head queries --------------------------------------------------------------

struct QueryCase {
    const char* head;
    unsigned int code;
    // Number and text are judged separately: a header may be present as text while its value is no
    // number, as with "Partial Content".
    bool numberOk;
    unsigned long number;
    bool textOk;
    const char* text;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << "code_" << c.code << "_" << Plain(c.head); }

class HttpQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(HttpQueryTest, Query) {
    const QueryCase& c = GetParam();
    // An exact-size copy, so that a read past the end is caught.
    const long n = static_cast<long>(std::strlen(c.head));
    // The vector holds no terminating zero, so the queries have to stop at n by themselves.
    std::vector<char> bytes(c.head, c.head + n);
    unsigned long number = 77;
    XString text = "none";
    EXPECT_EQ(KDX::http::QueryNumber(bytes.data(), n, c.code, number), c.numberOk);
    // The output is compared only after a success; what a failed query leaves in it is not fixed
    // by this test.
    if (c.numberOk) {
        EXPECT_EQ(number, c.number);
    }
    EXPECT_EQ(KDX::http::QueryText(bytes.data(), n, c.code, text), c.textOk);
    if (c.textOk) {
        EXPECT_EQ(text, c.text);
    }
}

// The three spaces after "Location:" are intended: the expected text begins directly with the
// value.
const char kFullHead[] =
    "HTTP/1.1 206 Partial Content\r\nServer: nginx/1.22.1\r\nDate: Sat, 01 Jan 2000 00:00:00 GMT\r\n"
    "Content-Type: text/plain\r\nContent-Length: 1000\r\nLast-Modified: yesterday\r\nConnection: keep-alive\r\n"
    "Content-Range: bytes 4000-4999/5000\r\nLocation:   http://h/x\r\nAccept-Ranges: bytes\r\n"
    "Set-Cookie: a=b\r\nExpires: never\r\nMime-Version: 1.0\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Heads, HttpQueryTest,
    ::testing::Values(QueryCase{kFullHead, 5, true, 1000, true, "1000"},
                      QueryCase{kFullHead, 19, true, 206, true, "206"},
                      QueryCase{kFullHead, 20, false, 0, true, "Partial Content"},
                      QueryCase{kFullHead, 18, false, 0, true, "1.1"},
                      QueryCase{kFullHead, 33, false, 0, true, "http://h/x"},
                      QueryCase{kFullHead, 53, true, 4000, true, "bytes 4000-4999/5000"},
                      QueryCase{kFullHead, 0, false, 0, true, "1.0"},
                      QueryCase{kFullHead, 1, false, 0, true, "text/plain"},
                      QueryCase{kFullHead, 9, false, 0, true, "Sat, 01 Jan 2000 00:00:00 GMT"},
                      QueryCase{kFullHead, 10, false, 0, true, "never"},
                      QueryCase{kFullHead, 11, false, 0, true, "yesterday"},
                      QueryCase{kFullHead, 23, false, 0, true, "keep-alive"},
                      QueryCase{kFullHead, 37, false, 0, true, "nginx/1.22.1"},
                      QueryCase{kFullHead, 42, false, 0, true, "bytes"},
                      QueryCase{kFullHead, 43, false, 0, true, "a=b"},
                      QueryCase{kFullHead, 2, false, 0, false, ""},
                      QueryCase{kFullHead, 1000, false, 0, false, ""},
                      // nginx's answer to a range behind the end.
                      QueryCase{"HTTP/1.1 416 X\r\nContent-Range: bytes */5000\r\n\r\n", 53, true, 5000, true,
                                "bytes */5000"},
                      QueryCase{"HTTP/1.1 416 X\r\nContent-Range: bytes */\r\n\r\n", 53, false, 0, true, "bytes */"},
                      // A value must end with a line feed.
                      QueryCase{"HTTP/1.1 200 OK\r\nContent-Length: 12", 5, false, 0, false, ""},
                      QueryCase{"HTTP/1.1 200 OK\nContent-Length: 12\n", 5, true, 12, true, "12"},
                      // Names are case-sensitive.
                      QueryCase{"HTTP/1.1 200 OK\r\ncontent-length: 12\r\n\r\n", 5, false, 0, false, ""},
                      QueryCase{"HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\n", 5, false, 0, true, "-3"},
                      QueryCase{"HTTP/1.1 200 OK\r\nContent-Length: 123456789012345\r\n\r\n", 5, true, 2147483647,
                                true, "123456789012345"},
                      QueryCase{"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", 5, true, 0, true, ""},
                      // A status line without a reason.
                      QueryCase{"HTTP/1.1 200\r\n\r\n", 19, true, 200, true, "200"},
                      QueryCase{"HTTP/1.1 200\r\n\r\n", 20, false, 0, false, ""},
                      QueryCase{"HTTP/1.1\r\nServer: a b\r\n\r\n", 19, false, 0, false, ""},
                      QueryCase{"HTTP/1.0 404 Not Found\n\n", 20, false, 0, true, "Not Found"},
                      QueryCase{"HTTP/1.0 -404 X\n\n", 19, false, 0, true, "-404"},
                      QueryCase{"no status here\r\n\r\n", 19, false, 0, false, ""},
                      QueryCase{"HTTP/", 18, false, 0, false, ""}));

struct HeadEndCase {
    const char* bytes;
    // The offset just behind the blank line, where the body begins: 15 characters of status line
    // plus "\r\n\r\n" give 19, and with "\n\n" 17. Without a complete blank line it is -1.
    long end;
};

void PrintTo(const HeadEndCase& c, std::ostream* os) { *os << "end_" << c.end << "_" << Plain(c.bytes); }

class HttpHeadEndTest : public ::testing::TestWithParam<HeadEndCase> {};

TEST_P(HttpHeadEndTest, FindsTheFirstBlankLine) {
    const HeadEndCase& c = GetParam();
    const long n = static_cast<long>(std::strlen(c.bytes));
    // Copied to the exact size, so the search has to stop at n. For the empty text data() may be
    // null, and a length of 0 must be enough to give -1.
    std::vector<char> bytes(c.bytes, c.bytes + n);
    EXPECT_EQ(KDX::http::FindHeadEnd(bytes.data(), n), c.end);
}

INSTANTIATE_TEST_SUITE_P(Heads, HttpHeadEndTest,
                         ::testing::Values(HeadEndCase{"HTTP/1.1 200 OK\r\n\r\nbody", 19},
                                           HeadEndCase{"HTTP/1.1 200 OK\n\nbody\r\n\r\n", 17},
                                           HeadEndCase{"A\r\nB\r\n\r\n\n\n", 8},
                                           HeadEndCase{"HTTP/1.1 200 OK\r\n\r", -1},
                                           HeadEndCase{"\n\n", 2}, HeadEndCase{"\n", -1}, HeadEndCase{"", -1}));

}  // namespace httpconnect_test

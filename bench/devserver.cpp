// Many players at once on the local server: N clients on loopback open their
// game connections together, then each one shakes hands (6), signs in as an
// account of its own that the world does not know (34: answered with the
// result and the intro comic or the role creation) and pings (10), one step
// after the other's answer. Beside them stand M connections that never sign
// in (opened before each run, half of them shaking hands and pinging), as
// anyone on the machine may open. A run counts the clients served to the end
// ("served", of "clients"); the rate is clients a second; "latency_ms" and
// "latency_max_ms" are the mean and the longest time from a client's connect
// to its ping's answer; "rss_mb" is this process's resident memory after the
// runs (the server and both ends of every connection). The server runs in
// this process on its own thread, with its default options and the
// repository's world.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"

namespace devserver_bench {

using namespace Tessarine;
typedef std::vector<char> Bytes;

// Ends a run that does not finish; a safety net, far above any run's length.
const int kGiveUpMs = 60000;

Bytes FrameOf(NetPacket& p) {
    NetWriteStream w;
    if (!p.WriteFrame(w)) return Bytes();
    return Bytes(w.buffer.begin(), w.buffer.end());
}

Bytes Handshake() {
    NetPacket_IntIntString p(6);
    p.n1 = 916;
    p.n2 = 916;
    p.str1 = "zh-Hans";
    return FrameOf(p);
}

// The publisher's sign-in: the token as the account, "uid#address" beside it.
Bytes Login(unsigned long account) {
    const std::string uid = "bench-" + std::to_string(account);
    NetPacket_5String p(34);
    p.str1 = (uid + "-token").c_str();
    p.str2 = (uid + "#127.0.0.1").c_str();
    p.str3 = "ios";
    p.str4 = "bench";
    p.str5 = "";
    return FrameOf(p);
}

Bytes Ping() {
    NetPacket_Ping p(10);
    return FrameOf(p);
}

struct Client {
    int fd = -1;
    Bytes in;
    std::chrono::steady_clock::time_point start;
    double latencyMs = 0;
    // 0: waits for the handshake's answer, 1: for the sign-in's, 2: for the
    // ping's, 3: served; -1: failed.
    int stage = 0;
};

bool SendAll(int fd, const Bytes& b) {
    size_t sent = 0;
    while (sent < b.size()) {
        const ssize_t n = send(fd, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// One client's next step on a frame from the server.
void OnFrame(Client& c, unsigned short id, unsigned long account) {
    if (c.stage == 0 && id == 6) {
        c.stage = SendAll(c.fd, Login(account)) ? 1 : -1;
    } else if (c.stage == 1 && (id == 363 || id == 39)) {
        c.stage = SendAll(c.fd, Ping()) ? 2 : -1;
    } else if (c.stage == 2 && id == 10) {
        c.stage = 3;
        c.latencyMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c.start).count();
    } else if (id != 9) {  // 9: the sign-in's result, before the comic
        c.stage = -1;
    }
}

sockaddr_in Loopback(int port) {
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// Opens m connections that never sign in; every second one shakes hands
// and pings. Their descriptors (-1 where a connect failed).
std::vector<int> OpenIdle(int port, size_t m) {
    std::vector<int> fds;
    sockaddr_in addr = Loopback(port);
    Bytes both = Handshake();
    const Bytes ping = Ping();
    both.insert(both.end(), ping.begin(), ping.end());
    for (size_t i = 0; i < m; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            close(fd);
            fd = -1;
        }
        if (fd >= 0 && i % 2 && !SendAll(fd, both)) {
            close(fd);
            fd = -1;
        }
        fds.push_back(fd);
    }
    return fds;
}

// The clients' latencies, summed and the longest.
struct Latency {
    double sumMs = 0;
    double maxMs = 0;
    size_t count = 0;
};

// Connects n clients, runs them to the end, closes them; the clients served.
size_t RunClients(int port, size_t n, unsigned long* nextAccount, Latency* latency) {
    std::vector<Client> clients(n);
    sockaddr_in addr = Loopback(port);
    for (Client& c : clients) {
        c.start = std::chrono::steady_clock::now();
        c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c.fd < 0 || connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) c.stage = -1;
    }
    const unsigned long firstAccount = *nextAccount;
    *nextAccount += n;
    const Bytes hello = Handshake();
    for (Client& c : clients)
        if (c.stage == 0 && !SendAll(c.fd, hello)) c.stage = -1;

    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (;;) {
        fds.clear();
        which.clear();
        for (size_t i = 0; i < n; ++i) {
            if (clients[i].stage < 0 || clients[i].stage == 3) continue;
            fds.push_back({clients[i].fd, POLLIN, 0});
            which.push_back(i);
        }
        if (fds.empty() || poll(fds.data(), fds.size(), kGiveUpMs) <= 0) break;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            Client& c = clients[which[k]];
            char buffer[8192];
            const ssize_t got = recv(c.fd, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                c.stage = -1;
                continue;
            }
            c.in.insert(c.in.end(), buffer, buffer + got);
            size_t at = 0;
            while (c.stage >= 0 && c.in.size() - at >= c_NetFrameHeaderSize) {
                const uint8_t* frame = reinterpret_cast<const uint8_t*>(c.in.data() + at);
                const size_t length = NetFrameLength(frame);
                if (length < c_NetFrameHeaderSize) c.stage = -1;
                if (c.stage < 0 || length > c.in.size() - at) break;
                OnFrame(c, NetFrameId(frame), firstAccount + which[k]);
                at += length;
            }
            c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    size_t served = 0;
    for (Client& c : clients) {
        if (c.stage == 3) {
            ++served;
            latency->sumMs += c.latencyMs;
            latency->maxMs = std::max(latency->maxMs, c.latencyMs);
            ++latency->count;
        }
        if (c.fd >= 0) close(c.fd);
    }
    return served;
}

// This process's resident memory in MiB; 0 when it cannot be read.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void BM_SignInAndPing(benchmark::State& state) {
    devserver::DevServerOptions options;
    devserver::DevServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread runner([&server] { server.Run(); });
    const size_t n = static_cast<size_t>(state.range(0));
    const size_t m = static_cast<size_t>(state.range(1));
    static unsigned long nextAccount = 1;
    size_t served = 0, asked = 0;
    Latency latency;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<int> idle = OpenIdle(server.GamePort(), m);
        state.ResumeTiming();
        served += RunClients(server.GamePort(), n, &nextAccount, &latency);
        asked += n;
        state.PauseTiming();
        for (int fd : idle)
            if (fd >= 0) close(fd);
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = ResidentMiB();
    server.Stop();
    runner.join();
    // Clients served of those asked in a run: all of them, or the run fails.
    state.counters["served"] = static_cast<double>(served) / static_cast<double>(state.iterations());
    state.counters["clients"] = static_cast<double>(n);
    state.counters["idle"] = static_cast<double>(m);
    state.counters["latency_ms"] = latency.count ? latency.sumMs / static_cast<double>(latency.count) : 0;
    state.counters["latency_max_ms"] = latency.maxMs;
    state.SetItemsProcessed(static_cast<int64_t>(asked));
    if (served != asked) state.SkipWithError("not every client was served");
}

BENCHMARK(BM_SignInAndPing)
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({200, 1100})
    ->Args({1000, 1100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace devserver_bench

int main(int argc, char** argv) {
    // Both ends of every connection are in this process.
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/TcpClient.h"

using Iocp::Android::TcpClient;

namespace tcpclient_test {

typedef std::vector<unsigned char> Bytes;

// Polls pred until it holds or a few seconds have passed.
bool PollUntil(const std::function<bool()>& pred, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131u + seed * 7u) >> 1);
    return b;
}

Bytes MakeFrame(unsigned short id, size_t length, unsigned seed) {
    Bytes f = Pattern(length, seed);
    f[0] = static_cast<unsigned char>(id & 0xFF);
    f[1] = static_cast<unsigned char>(id >> 8);
    f[2] = static_cast<unsigned char>(length & 0xFF);
    f[3] = static_cast<unsigned char>(length >> 8);
    return f;
}

void Append(Bytes& to, const Bytes& b) {
    to.insert(to.end(), b.begin(), b.end());
}

// Everything the three delegates saw, in order.
struct Recorder {
    std::vector<std::string> log;
    std::vector<long> connects;
    std::vector<long> closes;
    std::vector<Bytes> frames;
    std::function<void(TcpClient*, const Bytes&)> onFrame;
    std::function<void(TcpClient*, long)> onConnect;
    std::function<void(TcpClient*, long)> onClose;

    void Bind(TcpClient& client) {
        client.m_ConnectDelegate = [this](TcpClient* c, void* data, long ok) {
            EXPECT_EQ(nullptr, data);
            connects.push_back(ok);
            log.push_back("connect " + std::to_string(ok));
            if (onConnect) onConnect(c, ok);
        };
        client.m_CloseDelegate = [this](TcpClient* c, void* data, long had) {
            EXPECT_EQ(nullptr, data);
            closes.push_back(had);
            log.push_back("close " + std::to_string(had));
            if (onClose) onClose(c, had);
        };
        client.m_ReceiveDelegate = [this](TcpClient* c, void* data, long length) {
            const unsigned char* p = static_cast<const unsigned char*>(data);
            frames.push_back(Bytes(p, p + length));
            log.push_back("frame " + std::to_string(length));
            if (onFrame) onFrame(c, frames.back());
        };
    }
};

// A listening socket on 127.0.0.1 with one accepted connection, so the test
// controls every byte the client sees.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int backlog = 8) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && listen(m_listener, backlog) == 0) {
            socklen_t len = sizeof(a);
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
            m_port = ntohs(a.sin_port);
        }
    }
    ~LoopbackPeer() {
        CloseConnection();
        if (m_listener >= 0) close(m_listener);
    }

    static sockaddr_in Loopback(unsigned short port) {
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    unsigned short Port() const { return m_port; }
    int Connection() const { return m_conn; }

    bool Accept() {
        CloseConnection();
        pollfd p = {m_listener, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        m_conn = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_conn < 0) return false;
        int one = 1;
        setsockopt(m_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        return true;
    }

    // Reads exactly n bytes (bounded wait).
    bool Receive(size_t n, Bytes& out) {
        out.clear();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (out.size() < n) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p = {m_conn, POLLIN, 0};
            if (poll(&p, 1, 10) != 1) continue;
            unsigned char buf[65536];
            size_t want = n - out.size() < sizeof(buf) ? n - out.size() : sizeof(buf);
            ssize_t r = recv(m_conn, buf, want, 0);
            if (r <= 0) return false;
            out.insert(out.end(), buf, buf + r);
        }
        return true;
    }

    // Bytes queued at the peer that the client's kernel has not acknowledged.
    int Unacked() const {
        int n = 0;
        return ioctl(m_conn, SIOCOUTQ, &n) == 0 ? n : -1;
    }

    // tcp state of the peer's side.
    int TcpState() const {
        tcp_info info = {};
        socklen_t len = sizeof(info);
        return getsockopt(m_conn, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 ? info.tcpi_state : -1;
    }

    void ShutdownWrite() { shutdown(m_conn, SHUT_WR); }
    void CloseConnection() {
        if (m_conn >= 0) close(m_conn);
        m_conn = -1;
    }

private:
    int m_listener = -1;
    int m_conn = -1;
    unsigned short m_port = 0;
};

// A client, its recorder and its peer.
struct Session {
    LoopbackPeer peer;
    TcpClient client;
    Recorder rec;

    Session() { rec.Bind(client); }

    bool Connect() {
        if (!client.Connect("127.0.0.1", peer.Port())) return false;
        if (!peer.Accept()) return false;
        return WaitConnectEvent() && rec.connects.back() == 1;
    }

    bool WaitConnectEvent() {
        size_t had = rec.connects.size();
        return PollUntil([&] {
            client.Update();
            return rec.connects.size() > had;
        });
    }

    // The peer sends b; pump lets the client read while the peer waits (for
    // chunks larger than the socket buffers).
    bool PeerSend(const Bytes& b, bool pump) {
        size_t sent = 0;
        return PollUntil([&] {
            while (sent < b.size()) {
                ssize_t r = send(peer.Connection(), b.data() + sent, b.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (r <= 0) break;
                sent += static_cast<size_t>(r);
            }
            if (sent < b.size() && pump) client.Update();
            return sent == b.size();
        });
    }

    // Sends a chunk, waits until it sits in the client's kernel, then runs one
    // Update: that Update reads the whole chunk in one recv.
    bool Deliver(const Bytes& b) {
        const bool pump = b.size() > 16384;
        if (!PeerSend(b, pump)) return false;
        if (!PollUntil([&] {
                if (pump) client.Update();
                return peer.Unacked() == 0;
            }))
            return false;
        client.Update();
        return true;
    }
};

struct SplitCase {
    const char* name;
    std::vector<size_t> lengths;  // frame lengths in stream order
    std::vector<size_t> cuts;     // offsets where one read ends; empty = one byte per read
};


// ---------------------------------------------------------------------------
// Connecting

TEST(TcpClientConnect, ConnectDelegateOnceUpdateHasSeenIt) {
    Session s;
    EXPECT_FALSE(s.client.Update());  // idle
    ASSERT_TRUE(s.client.Connect("127.0.0.1", s.peer.Port()));
    EXPECT_EQ(TcpClient::kStateConnecting, s.client.GetState());
    ASSERT_TRUE(s.peer.Accept());
    EXPECT_TRUE(s.rec.connects.empty());  // only Update reports it
    ASSERT_TRUE(s.WaitConnectEvent());
    EXPECT_EQ(std::vector<long>{1}, s.rec.connects);
    EXPECT_EQ(TcpClient::kStateConnected, s.client.GetState());
    EXPECT_TRUE(s.client.Update());
    EXPECT_TRUE(s.rec.closes.empty());
    s.client.Close();
    EXPECT_EQ((std::vector<std::string>{"connect 1", "close 1"}), s.rec.log);
}

TEST(TcpClientConnect, FailedAttemptReportsZeroThenClosesOnNextUpdate) {
    // A port nothing listens on: bind one, read it, release it.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = LoopbackPeer::Loopback(0);
    ASSERT_EQ(0, bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t len = sizeof(a);
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    const unsigned short closedPort = ntohs(a.sin_port);
    close(probe);

    struct Case {
        const char* name;
        const char* host;
        unsigned short port;
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", closedPort},
        {"unresolvable", "nohost.invalid", 80},
        {"empty host", "", 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpClient client;
        Recorder rec;
        rec.Bind(client);
        ASSERT_TRUE(client.Connect(c.host, c.port));
        ASSERT_TRUE(PollUntil([&] {
            client.Update();
            return !rec.connects.empty();
        }));
        EXPECT_EQ((std::vector<std::string>{"connect 0"}), rec.log);
        EXPECT_EQ(TcpClient::kStateClosing, client.GetState());
        EXPECT_FALSE(client.SendBuffer("x", 1));
        EXPECT_TRUE(client.Update());
        EXPECT_EQ((std::vector<std::string>{"connect 0", "close 0"}), rec.log);
        EXPECT_FALSE(client.Update());
        EXPECT_EQ(TcpClient::kStateIdle, client.GetState());
    }
}

TEST(TcpClientConnect, ConnectOnConnectedClientClosesItFirst) {
    Session s;
    ASSERT_TRUE(s.Connect());
    LoopbackPeer second;
    ASSERT_TRUE(s.client.Connect("127.0.0.1", second.Port()));
    // The old connection's close runs inside Connect.
    EXPECT_EQ((std::vector<std::string>{"connect 1", "close 1"}), s.rec.log);
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(s.WaitConnectEvent());
    EXPECT_EQ((std::vector<std::string>{"connect 1", "close 1", "connect 1"}), s.rec.log);
    // The new connection carries the bytes.
    ASSERT_TRUE(s.client.SendBuffer("new", 3));
    Bytes got;
    ASSERT_TRUE(second.Receive(3, got));
    EXPECT_EQ((Bytes{'n', 'e', 'w'}), got);
}

int OpenDescriptors() {
    int n = 0;
    for (int fd = 0; fd < 4096; ++fd)
        if (fcntl(fd, F_GETFD) != -1) ++n;
    return n;
}

// Every attempt's descriptor is released when the connection ends.
TEST(TcpClientConnect, ClosingReleasesTheDescriptor) {
    const int before = OpenDescriptors();
    {
        TcpClient client;
        Recorder rec;
        rec.Bind(client);
        for (int round = 0; round < 3; ++round) {
            LoopbackPeer peer;
            ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port()));
            ASSERT_TRUE(peer.Accept());
            ASSERT_TRUE(PollUntil([&] {
                client.Update();
                return client.GetState() == TcpClient::kStateConnected;
            }));
            client.Close();
        }
        ASSERT_TRUE(client.Connect("nohost.invalid", 1));
        ASSERT_TRUE(PollUntil([&] { return client.Update() && client.GetState() == TcpClient::kStateIdle; }));
        EXPECT_EQ(4u, rec.closes.size());
    }
    EXPECT_EQ(before, OpenDescriptors());
}

// A close delegate that connects again: its attempt is the one that runs, and
// no second sender thread or descriptor is left behind.
TEST(TcpClientConnect, CloseDelegateThatConnectsWins) {
    const int before = OpenDescriptors();
    {
        Session s;
        ASSERT_TRUE(s.Connect());
        LoopbackPeer second;
        s.rec.onClose = [&](TcpClient* c, long) {
            s.rec.onClose = nullptr;
            EXPECT_TRUE(c->Connect("127.0.0.1", second.Port()));
        };
        EXPECT_TRUE(s.client.Connect("127.0.0.1", s.peer.Port()));
        ASSERT_TRUE(second.Accept());
        ASSERT_TRUE(s.WaitConnectEvent());
        EXPECT_EQ((std::vector<std::string>{"connect 1", "close 1", "connect 1"}), s.rec.log);
        ASSERT_TRUE(s.client.SendBuffer("two", 3));
        Bytes got;
        ASSERT_TRUE(second.Receive(3, got));
        s.client.Close();
    }
    EXPECT_EQ(before, OpenDescriptors());
}

TEST(TcpClientConnect, CloseOnIdleCallsNothing) {
    TcpClient client;
    Recorder rec;
    rec.Bind(client);
    client.Close();
    client.Close();
    EXPECT_TRUE(rec.log.empty());
    EXPECT_FALSE(client.Update());
}

// A connect() that the peer never answers (its accept queue is full) must not
// hold Close: the shutdown aborts it, also when the sender thread reaches
// connect() only after the first shutdown.
TEST(TcpClientConnect, CloseDuringUnansweredConnectReturns) {
    LoopbackPeer full(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a = LoopbackPeer::Loopback(full.Port());
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        fillers.push_back(f);
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        TcpClient client;
        Recorder rec;
        rec.Bind(client);
        ASSERT_TRUE(client.Connect("127.0.0.1", full.Port()));
        if (round % 2) {
            for (int i = 0; i < 5; ++i) {
                client.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        client.Close();
        ASSERT_EQ(1u, rec.closes.size());
        EXPECT_EQ(TcpClient::kStateIdle, client.GetState());
    }
    for (int f : fillers) close(f);
}

TEST(TcpClientConnect, TwoClientsDoNotShareWakeUps) {
    Session a;
    Session b;
    ASSERT_TRUE(a.Connect());
    ASSERT_TRUE(b.Connect());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        Session& to = round % 2 ? a : b;
        Session& other = round % 2 ? b : a;
        Bytes msg = Pattern(5 + round, round);
        ASSERT_TRUE(to.client.SendBuffer(msg.data(), static_cast<long>(msg.size())));
        Bytes got;
        ASSERT_TRUE(to.peer.Receive(msg.size(), got));
        EXPECT_EQ(msg, got);
        int pending = 0;
        ioctl(other.peer.Connection(), FIONREAD, &pending);
        EXPECT_EQ(0, pending);
    }
}

// ---------------------------------------------------------------------------
// Sending

TEST(TcpClientSend, LengthLimitAndState) {
    Session s;
    Bytes big = Pattern(65536, 3);
    EXPECT_FALSE(s.client.SendBuffer(big.data(), 10));  // idle
    ASSERT_TRUE(s.Connect());
    EXPECT_FALSE(s.client.SendBuffer(big.data(), 65536));
    EXPECT_FALSE(s.client.SendBuffer(big.data(), -1));
    EXPECT_FALSE(s.client.SendBuffer(nullptr, 4));
    ASSERT_TRUE(s.client.SendBuffer(big.data(), 65535));
    Bytes got;
    ASSERT_TRUE(s.peer.Receive(65535, got));
    EXPECT_EQ(Bytes(big.begin(), big.begin() + 65535), got);
    // Nothing of the refused calls was queued.
    int pending = 0;
    ioctl(s.peer.Connection(), FIONREAD, &pending);
    EXPECT_EQ(0, pending);
}

TEST(TcpClientSend, BytesArriveInOrderFromTheConnectDelegateOn) {
    Session s;
    Bytes expected;
    const size_t sizes[] = {4, 1, 700, 65535, 3, 20000, 9};
    unsigned seed = 0;
    // The state is connected when the delegate runs: the handshake goes at once.
    s.rec.onConnect = [&](TcpClient* c, long ok) {
        Bytes hello = Pattern(12, 99);
        EXPECT_TRUE(c->SendBuffer(hello.data(), 12));
        Append(expected, hello);
    };
    ASSERT_TRUE(s.Connect());
    for (size_t n : sizes) {
        Bytes b = Pattern(n, ++seed);
        ASSERT_TRUE(s.client.SendBuffer(b.data(), static_cast<long>(n)));
        Append(expected, b);
    }
    Bytes got;
    ASSERT_TRUE(s.peer.Receive(expected.size(), got));
    EXPECT_EQ(expected, got);
}

// A peer that has gone away: the first send after its reset fails, and the
// client closes instead of staying up with the stream out of step. No SIGPIPE.
TEST(TcpClientSend, SendErrorClosesTheConnection) {
    Session s;
    ASSERT_TRUE(s.Connect());
    s.peer.CloseConnection();
    Bytes ping = Pattern(16, 5);
    ASSERT_TRUE(PollUntil([&] {
        if (s.client.GetState() == TcpClient::kStateConnected)
            s.client.SendBuffer(ping.data(), static_cast<long>(ping.size()));
        s.client.Update();
        return !s.rec.closes.empty();
    }));
    EXPECT_EQ((std::vector<std::string>{"connect 1", "close 1"}), s.rec.log);
    EXPECT_EQ(TcpClient::kStateIdle, s.client.GetState());
}

// ---------------------------------------------------------------------------
// Receiving

TEST(TcpClientFrames, CutFromArbitrarySplits) {
    std::vector<size_t> many;
    for (size_t i = 0; i < 150; ++i) many.push_back(4 + (i * 7) % 60);
    const SplitCase cases[] = {
        {"one byte per read", {6, 4, 9}, {}},
        {"many frames in one read", many, {}},
        {"frame across reads", {300, 5}, {1, 3, 4, 150, 302}},
        {"two frames and half of a third", {10, 20, 30}, {45}},
        {"header-only frames", {4, 4, 4}, {6}},
        {"largest frames back to back", {65535, 65535, 8}, {131069, 131073}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.Connect());
        Bytes stream;
        std::vector<Bytes> frames;
        std::vector<size_t> ends;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            frames.push_back(MakeFrame(static_cast<unsigned short>(100 + i), c.lengths[i], static_cast<unsigned>(i)));
            Append(stream, frames.back());
            ends.push_back(stream.size());
        }
        std::vector<size_t> cuts = c.cuts;
        if (c.name == std::string("one byte per read"))
            for (size_t i = 1; i < stream.size(); ++i) cuts.push_back(i);
        cuts.push_back(stream.size());
        size_t fed = 0;
        for (size_t cut : cuts) {
            ASSERT_TRUE(s.Deliver(Bytes(stream.begin() + fed, stream.begin() + cut)));
            fed = cut;
            size_t complete = 0;
            while (complete < ends.size() && ends[complete] <= fed) ++complete;
            ASSERT_EQ(complete, s.rec.frames.size()) << "after " << fed << " bytes";
        }
        EXPECT_EQ(frames, s.rec.frames);
        EXPECT_EQ(TcpClient::kStateConnected, s.client.GetState());
    }
}

// A length below the header cannot be resynchronised: everything held is
// dropped and the connection closes.
TEST(TcpClientFrames, LengthBelowHeaderDropsAndCloses) {
    for (unsigned bad = 0; bad < 4; ++bad) {
        SCOPED_TRACE(bad);
        Session s;
        ASSERT_TRUE(s.Connect());
        Bytes good = MakeFrame(7, 8, 1);
        Bytes stream = good;
        Bytes broken = MakeFrame(9, 12, 2);
        broken[2] = static_cast<unsigned char>(bad);
        broken[3] = 0;
        Append(stream, broken);
        Append(stream, MakeFrame(8, 6, 3));
        ASSERT_TRUE(s.Deliver(stream));
        EXPECT_EQ(std::vector<Bytes>{good}, s.rec.frames);
        EXPECT_EQ(TcpClient::kStateClosing, s.client.GetState());
        EXPECT_TRUE(s.client.Update());
        EXPECT_EQ((std::vector<std::string>{"connect 1", "frame 8", "close 1"}), s.rec.log);
        EXPECT_FALSE(s.client.Update());
    }
}

// A peer that ends the connection is a lost connection at once: the frames
// it sent before are handed out first, a frame it left half-sent is dropped,
// then the close event (had-connected) follows within the next Updates.
TEST(TcpClientFrames, PeerCloseIsALostConnectionAfterItsLastFrames) {
    struct Case {
        const char* name;
        std::vector<size_t> whole;  // frame lengths sent in full before the close
        size_t halfOf;              // a frame of that length cut in half last; 0: none
        bool halfClose;             // the peer only shuts its sending side
    };
    const Case cases[] = {
        {"nothing before", {}, 0, false},
        {"two frames before", {10, 7}, 0, false},
        {"a frame and half of another", {10}, 20, false},
        {"two frames, then a half-close", {10, 7}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        ASSERT_TRUE(s.Connect());
        Bytes stream;
        std::vector<std::string> expected = {"connect 1"};
        for (size_t i = 0; i < c.whole.size(); ++i) {
            Append(stream, MakeFrame(static_cast<unsigned short>(20 + i), c.whole[i], static_cast<unsigned>(i)));
            expected.push_back("frame " + std::to_string(c.whole[i]));
        }
        if (c.halfOf) {
            const Bytes half = MakeFrame(30, c.halfOf, 9);
            stream.insert(stream.end(), half.begin(), half.begin() + static_cast<long>(c.halfOf / 2));
        }
        expected.push_back("close 1");
        if (!stream.empty()) ASSERT_TRUE(s.PeerSend(stream, false));
        ASSERT_TRUE(PollUntil([&] { return s.peer.Unacked() == 0; }));
        if (c.halfClose)
            s.peer.ShutdownWrite();
        else
            s.peer.CloseConnection();
        ASSERT_TRUE(PollUntil([&] {
            s.client.Update();
            return !s.rec.closes.empty();
        }));
        EXPECT_EQ(expected, s.rec.log);
        EXPECT_EQ(TcpClient::kStateIdle, s.client.GetState());
        EXPECT_FALSE(s.client.Update());
    }
}

// A peer that says nothing and keeps the connection is no event for the
// client: the heartbeat above it decides. Close reports it had been up.
TEST(TcpClientFrames, SilentPeerGivesNoEventUntilClose) {
    Session s;
    ASSERT_TRUE(s.Connect());
    Bytes last = MakeFrame(5, 10, 4);
    ASSERT_TRUE(s.Deliver(last));
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(s.client.Update());
    EXPECT_EQ((std::vector<std::string>{"connect 1", "frame 10"}), s.rec.log);
    EXPECT_EQ(TcpClient::kStateConnected, s.client.GetState());
    ASSERT_TRUE(s.client.SendBuffer("still", 5));
    Bytes got;
    ASSERT_TRUE(s.peer.Receive(5, got));
    EXPECT_EQ((Bytes{'s', 't', 'i', 'l', 'l'}), got);
    s.client.Close();
    EXPECT_EQ((std::vector<std::string>{"connect 1", "frame 10", "close 1"}), s.rec.log);
}

// A handler that closes or reconnects its own client: the close delegate runs
// inside the handler and no further frame of that read is delivered.
TEST(TcpClientFrames, HandlerThatEndsItsClientStopsTheWalk) {
    for (int reconnect = 0; reconnect < 2; ++reconnect) {
        SCOPED_TRACE(reconnect ? "Reconnect" : "Close");
        Session s;
        ASSERT_TRUE(s.Connect());
        s.rec.onFrame = [&](TcpClient* c, const Bytes&) {
            if (reconnect)
                c->Reconnect();
            else
                c->Close();
            s.rec.log.push_back("handler done");
        };
        Bytes stream = MakeFrame(1, 6, 1);
        Append(stream, MakeFrame(2, 7, 2));
        Append(stream, MakeFrame(3, 8, 3));
        ASSERT_TRUE(s.PeerSend(stream, false));
        ASSERT_TRUE(PollUntil([&] { return s.peer.Unacked() == 0; }));
        EXPECT_TRUE(s.client.Update());
        EXPECT_EQ((std::vector<std::string>{"connect 1", "frame 6", "close 1", "handler done"}), s.rec.log);
        if (!reconnect) {
            EXPECT_FALSE(s.client.Update());
            continue;
        }
        EXPECT_EQ(TcpClient::kStateConnecting, s.client.GetState());
        ASSERT_TRUE(s.peer.Accept());
        ASSERT_TRUE(s.WaitConnectEvent());
        EXPECT_EQ(1u, s.rec.frames.size());
        EXPECT_EQ(TcpClient::kStateConnected, s.client.GetState());
    }
}

TEST(TcpClientFrames, NestedUpdateReturnsFalse) {
    Session s;
    std::vector<bool> nested;
    s.rec.onConnect = [&](TcpClient* c, long) { nested.push_back(c->Update()); };
    s.rec.onFrame = [&](TcpClient* c, const Bytes&) { nested.push_back(c->Update()); };
    ASSERT_TRUE(s.Connect());
    Bytes stream = MakeFrame(1, 5, 1);
    Bytes second = MakeFrame(2, 9, 2);
    Append(stream, second);
    ASSERT_TRUE(s.Deliver(stream));
    EXPECT_EQ((std::vector<bool>{false, false, false}), nested);
    // The nested calls did nothing: both frames came, each once.
    ASSERT_EQ(2u, s.rec.frames.size());
    EXPECT_EQ(second, s.rec.frames[1]);
}

// ---------------------------------------------------------------------------
// Capture mode (the recording sink of the tests)

TEST(TcpClientCapture, ConnectsOnNextUpdateAndKeepsWholeFrames) {
    TcpClient client;
    Recorder rec;
    rec.Bind(client);
    client.SetCaptureMode(true);
    EXPECT_FALSE(client.SendBuffer("x", 1));  // not connected yet
    ASSERT_TRUE(client.Connect("nowhere.invalid", 1));
    EXPECT_EQ(TcpClient::kStateConnecting, client.GetState());
    EXPECT_TRUE(rec.connects.empty());
    EXPECT_TRUE(client.Update());
    EXPECT_EQ(std::vector<long>{1}, rec.connects);
    ASSERT_EQ(TcpClient::kStateConnected, client.GetState());

    // Two frames in one buffer, a frame of its own, and a tail that is no frame.
    Bytes a = MakeFrame(6, 9, 1), b = MakeFrame(10, 12, 2), c = MakeFrame(300, 4, 3);
    Bytes ab = a;
    Append(ab, b);
    EXPECT_TRUE(client.SendBuffer(ab.data(), static_cast<long>(ab.size())));
    EXPECT_TRUE(client.SendBuffer(c.data(), static_cast<long>(c.size())));
    Bytes tail = {1, 2, 3};
    EXPECT_TRUE(client.SendBuffer(tail.data(), 3));
    Bytes tooLong(TcpClient::c_MaxSendLength + 1, 0);
    EXPECT_FALSE(client.SendBuffer(tooLong.data(), static_cast<long>(tooLong.size())));
    EXPECT_EQ((std::vector<Bytes>{a, b, c, tail}), client.GetCapturedFrames());

    // Updates read nothing; closing announces a connection that was up and
    // leaves the record for the test.
    EXPECT_TRUE(client.Update());
    EXPECT_TRUE(rec.frames.empty());
    client.Close();
    EXPECT_EQ(std::vector<long>{1}, rec.closes);
    EXPECT_EQ(TcpClient::kStateIdle, client.GetState());
    EXPECT_FALSE(client.SendBuffer(a.data(), static_cast<long>(a.size())));
    EXPECT_EQ(4u, client.GetCapturedFrames().size());
    client.ClearCapturedFrames();
    EXPECT_TRUE(client.GetCapturedFrames().empty());

    // Connecting again works the same way; a Connect while up first closes
    // the connection (announced as usual), then connects on the next Update.
    ASSERT_TRUE(client.Connect("127.0.0.1", 2));
    EXPECT_TRUE(client.Update());
    EXPECT_EQ((std::vector<long>{1, 1}), rec.connects);
    ASSERT_TRUE(client.Connect("127.0.0.1", 3));
    EXPECT_EQ((std::vector<long>{1, 1}), rec.closes);
    EXPECT_TRUE(client.Update());
    EXPECT_EQ(TcpClient::kStateConnected, client.GetState());
}

// ---------------------------------------------------------------------------
// Tessarine::Thread

TEST(TessarineThread, StartRunsOnceAndReleasesTheCallable) {
    Tessarine::Thread thread;
    std::atomic<int> runs(0);
    std::weak_ptr<int> watch;
    {
        auto token = std::make_shared<int>(1);
        watch = token;
        KDX::Delegate<void()> fn = [&runs, token] { runs += *token; };
        EXPECT_FALSE(thread.Start(KDX::Delegate<void()>()));
        ASSERT_TRUE(thread.Start(fn));
        EXPECT_FALSE(thread.Start(fn));  // one thread at a time
    }
    thread.Join();
    EXPECT_EQ(1, runs.load());
    EXPECT_TRUE(watch.expired());
    thread.Join();  // nothing to wait for
    // After Join the wrapper can run another.
    ASSERT_TRUE(thread.Start(KDX::Delegate<void()>([&runs] { runs += 10; })));
    thread.Join();
    EXPECT_EQ(11, runs.load());
}

TEST(TessarineThread, DestructorDetachesARunningThread) {
    auto gate = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        Tessarine::Thread thread;
        ASSERT_TRUE(thread.Start(KDX::Delegate<void()>([gate, done] {
            while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            done->store(true);
        })));
    }
    gate->store(true);
    EXPECT_TRUE(PollUntil([&] { return done->load(); }));
}

}  // namespace tcpclient_test

#include "net/TcpClient.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "cocos2d/CCCommon.h"
#include "net/NetFrame.h"
#include "net/NetStream.h"

namespace tcpclient_detail {

// How long one wait for the sender thread lasts before the socket is shut
// down again.
const long c_JoinSliceNs = 20 * 1000 * 1000;

bool JoinWithin(pthread_t thread, long ns) {
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_nsec += ns;
    while (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    return pthread_timedjoin_np(thread, nullptr, &deadline) == 0;
}

}  // namespace tcpclient_detail

namespace Iocp {
namespace Android {

TcpClient::TcpClient()
    : m_nPort(0),
      m_bInUpdate(0),
      m_bQuit(0),
      m_bHadConnected(0),
      m_bPeerClosed(0),
      m_nSocket(-1),
      m_nState(kStateIdle),
      m_hThread(),
      m_bThreadStarted(false),
      m_nEpoch(0),
      m_pSendSem(SEM_FAILED),
      m_nThreadPort(0),
      m_RecvBuffer(c_ReceiveBufferSize),
      m_nRecvCount(0),
      m_bCaptureMode(false) {
    // Process id and address: parallel processes and clients never share one.
    char name[96];
    std::snprintf(name, sizeof(name), "/TcpClient.sem.%ld.%p", static_cast<long>(getpid()),
                  static_cast<void*>(this));
    m_strSemName = name;
    m_pSendSem = sem_open(name, O_CREAT, 0644, 0);
    if (m_pSendSem == SEM_FAILED) cocos2d::CCLog("TcpClient: sem_open %s failed (%d)", name, errno);
}

TcpClient::~TcpClient() {
    if (m_nSocket >= 0) shutdown(m_nSocket, SHUT_RDWR);
    StopSenderThread();
    if (m_nSocket >= 0) close(m_nSocket);
    m_nSocket = -1;
    if (m_pSendSem != SEM_FAILED) {
        sem_close(m_pSendSem);
        sem_unlink(m_strSemName.c_str());
    }
}

bool TcpClient::Connect(const char* host, unsigned short port) {
    m_strHost = host ? host : "";
    m_nPort = port;
    return Reconnect();
}

bool TcpClient::Reconnect() {
    _closesocket();
    // The close delegate may itself have started an attempt; that one stands
    // (a second sender thread would overwrite its handle and descriptor).
    if (m_nState != kStateIdle) return m_bThreadStarted || m_bCaptureMode;
    ClearResults();
    if (m_bCaptureMode) {
        // No socket: the attempt succeeds at once and Update announces it.
        m_nState = kStateConnecting;
        m_bQuit = 0;
        PostResult(kResultConnectDone, kConnectOk, 0);
        return true;
    }
    m_nSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The thread reads its own copies: Connect may store a new target while
    // an older thread is still being stopped.
    m_strThreadHost = m_strHost.c_str();
    m_nThreadPort = m_nPort;
    m_nState = kStateConnecting;
    m_bQuit = 0;
    m_bThreadStarted = pthread_create(&m_hThread, nullptr, _StartSocketThread_, this) == 0;
    if (!m_bThreadStarted) cocos2d::CCLog("TcpClient: the sender thread could not be started");
    return m_bThreadStarted;
}

void TcpClient::Close() {
    if (m_nState != kStateIdle) m_nState = kStateClosing;
    _closesocket();
}

bool TcpClient::SendBuffer(const void* data, long length) {
    if (m_nState != kStateConnected || length < 0 || length > c_MaxSendLength) return false;
    if (length > 0 && !data) return false;
    if (m_bCaptureMode) {
        CaptureFrames(static_cast<const unsigned char*>(data), length);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        const unsigned char* p = static_cast<const unsigned char*>(data);
        if (length > 0) m_SendBuffer.insert(m_SendBuffer.end(), p, p + length);
    }
    if (m_pSendSem != SEM_FAILED) sem_post(m_pSendSem);
    return true;
}

bool TcpClient::Update() {
    if (m_bInUpdate || m_nState == kStateIdle) return false;
    m_bInUpdate = 1;
    if (m_nState == kStateClosing) {
        m_bInUpdate = 0;
        _closesocket();
        return true;
    }

    const unsigned int epoch = m_nEpoch;
    bool skipReceive = false;
    if (m_Result.bits.load() != 0) {
        unsigned int bits;
        int connectResult;
        int sendError;
        {
            std::lock_guard<std::mutex> lock(m_ResultMutex);
            bits = m_Result.bits.load();
            connectResult = m_Result.connectResult;
            sendError = m_Result.sendError;
            m_Result.bits = 0;
            m_Result.connectResult = 0;
            m_Result.endResult = 0;
            m_Result.sendError = 0;
        }
        if (bits & kResultConnectDone) {
            // The state is set first so a connect delegate can queue bytes at once.
            long ok = connectResult == kConnectOk ? 1 : 0;
            if (ok) {
                m_nState = kStateConnected;
                m_bHadConnected = 1;
            } else {
                m_nState = kStateClosing;
            }
            EventDelegate d = m_ConnectDelegate;
            if (d) d(this, nullptr, ok);
            if (m_nEpoch != epoch) {  // the delegate closed or reconnected this client
                m_bInUpdate = 0;
                return true;
            }
        }
        if (bits & kResultSendFailed) cocos2d::CCLog("TcpClient: send failed (%d), closing", sendError);
        if (bits & (kResultThreadEnded | kResultSendFailed)) {
            m_nState = kStateClosing;
            skipReceive = true;
        }
    }

    if (!skipReceive && m_nState == kStateConnected && !m_bPeerClosed && !m_bCaptureMode) ReadAvailable();
    if (m_nRecvCount >= static_cast<int>(Tessarine::c_NetFrameHeaderSize)) CutFrames();
    // The peer ended the connection: once what it sent before is handed out,
    // it is lost now rather than when the heartbeat gives up; the close
    // follows on the next Update as for a receive error.
    if (m_nEpoch == epoch && m_bPeerClosed && m_nState == kStateConnected) {
        cocos2d::CCLog("TcpClient: the peer closed the connection");
        m_nState = kStateClosing;
    }

    m_bInUpdate = 0;
    return true;
}

void TcpClient::CaptureFrames(const unsigned char* data, long length) {
    long at = 0;
    while (at < length) {
        long rest = length - at;
        long frame = rest;
        if (rest >= static_cast<long>(Tessarine::c_NetFrameHeaderSize)) {
            long declared = Tessarine::NetFrameLength(data + at);
            if (declared >= static_cast<long>(Tessarine::c_NetFrameHeaderSize) && declared <= rest) frame = declared;
        }
        m_CapturedFrames.emplace_back(data + at, data + at + frame);
        at += frame;
    }
}

void TcpClient::ReadAvailable() {
    pollfd p;
    p.fd = m_nSocket;
    p.events = POLLIN;
    p.revents = 0;
    int ready = poll(&p, 1, 0);
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) m_nState = kStateClosing;
        return;
    }
    if (ready == 0) return;
    // Cannot happen with 16-bit lengths (two frames fit), but never recv into nothing.
    long room = c_ReceiveBufferSize - m_nRecvCount;
    if (room <= 0) return;
    ssize_t n = recv(m_nSocket, m_RecvBuffer.data() + m_nRecvCount, static_cast<size_t>(room), MSG_DONTWAIT);
    if (n > 0) {
        m_nRecvCount += static_cast<int>(n);
    } else if (n == 0) {
        // The peer ended its side; Update closes once the frames are out.
        m_bPeerClosed = 1;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        m_nState = kStateClosing;
    }
}

void TcpClient::CutFrames() {
    const unsigned int epoch = m_nEpoch;
    unsigned char* buffer = m_RecvBuffer.data();
    Tessarine::NetFrameCut cut = Tessarine::NetCutFrames(
        buffer, static_cast<size_t>(m_nRecvCount), [this, epoch](const uint8_t* frame, size_t length) {
            EventDelegate d = m_ReceiveDelegate;
            if (d) d(this, const_cast<uint8_t*>(frame), static_cast<long>(length));
            // A handler that closed or reconnected this client emptied the buffer.
            return m_nEpoch == epoch && m_nRecvCount != 0;
        });
    if (m_nEpoch != epoch) return;
    if (cut.dropAll) {
        // A length below the header: the stream is out of step and cannot resync.
        cocos2d::CCLog("TcpClient: bad frame length, %d bytes dropped, closing", m_nRecvCount);
        m_nRecvCount = 0;
        m_nState = kStateClosing;
        return;
    }
    size_t rest = static_cast<size_t>(m_nRecvCount) - cut.consumed;
    if (cut.consumed > 0 && rest > 0) std::memmove(buffer, buffer + cut.consumed, rest);
    m_nRecvCount = static_cast<int>(rest);
}

void TcpClient::_closesocket() {
    // Shutting down first wakes a sender blocked in connect() or send().
    if (m_nSocket >= 0) shutdown(m_nSocket, SHUT_RDWR);
    StopSenderThread();
    if (m_nSocket >= 0) close(m_nSocket);
    m_nSocket = -1;

    ClearResults();
    {
        std::lock_guard<std::mutex> lock(m_SendMutex);
        m_SendBuffer.clear();
    }
    m_nRecvCount = 0;
    m_bQuit = 0;
    m_bPeerClosed = 0;
    long hadConnected = m_bHadConnected;
    m_bHadConnected = 0;
    ++m_nEpoch;

    if (m_nState != kStateIdle) {
        m_nState = kStateIdle;
        EventDelegate d = m_CloseDelegate;
        if (d) d(this, nullptr, hadConnected);
    }
}

void TcpClient::StopSenderThread() {
    if (!m_bThreadStarted) return;
    m_bQuit = 1;
    if (m_pSendSem != SEM_FAILED) sem_post(m_pSendSem);
    // A connect() that began after the shutdown above still blocks; a further
    // shutdown aborts it.
    while (!tcpclient_detail::JoinWithin(m_hThread, tcpclient_detail::c_JoinSliceNs)) {
        if (m_nSocket >= 0) shutdown(m_nSocket, SHUT_RDWR);
    }
    m_bThreadStarted = false;
    // Surplus wake-ups of the ended connection would only wake the next sender
    // to an empty buffer.
    if (m_pSendSem != SEM_FAILED) {
        while (sem_trywait(m_pSendSem) == 0) {
        }
    }
}

void TcpClient::ClearResults() {
    std::lock_guard<std::mutex> lock(m_ResultMutex);
    m_Result.bits = 0;
    m_Result.connectResult = 0;
    m_Result.endResult = 0;
    m_Result.sendError = 0;
}

void TcpClient::PostResult(unsigned int bit, int connectResult, int sendError) {
    std::lock_guard<std::mutex> lock(m_ResultMutex);
    if (bit & kResultConnectDone) m_Result.connectResult = connectResult;
    if (bit & kResultThreadEnded) m_Result.endResult = 0;
    if (bit & kResultSendFailed) m_Result.sendError = sendError;
    m_Result.bits = m_Result.bits.load() | bit;
}

bool TcpClient::WaitSemaphore() {
    if (m_pSendSem == SEM_FAILED) return false;
    for (;;) {
        if (sem_wait(m_pSendSem) == 0) return true;
        if (errno != EINTR) return false;
    }
}

void* TcpClient::_StartSocketThread_(void* client) {
    static_cast<TcpClient*>(client)->_socketthread();
    return nullptr;
}

void TcpClient::_socketthread() {
    const int fd = m_nSocket;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(m_nThreadPort);
    if (inet_aton(m_strThreadHost.c_str(), &address.sin_addr) == 0) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(m_strThreadHost.c_str(), nullptr, &hints, &found) != 0 || !found) {
            if (found) freeaddrinfo(found);
            PostResult(kResultConnectDone, kConnectNoHost, 0);
            return;
        }
        bool usable = found->ai_family == AF_INET && found->ai_addr &&
                      found->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in));
        if (usable) address.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
        if (!usable) {
            PostResult(kResultConnectDone, kConnectFailed, 0);
            return;
        }
    }

    int r = fd >= 0 ? connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) : -1;
    if (r < 0 && !(fd >= 0 && errno == EINPROGRESS)) {
        PostResult(kResultConnectDone, kConnectFailed, 0);
        return;
    }
    PostResult(kResultConnectDone, kConnectOk, 0);

    std::vector<unsigned char> taken;
    while (WaitSemaphore()) {
        if (m_bQuit) break;
        {
            std::lock_guard<std::mutex> lock(m_SendMutex);
            if (m_SendBuffer.empty()) continue;
            taken.swap(m_SendBuffer);
        }
        size_t sent = 0;
        int error = 0;
        while (sent < taken.size()) {
            // MSG_NOSIGNAL: a dead peer must not raise SIGPIPE in the game.
            ssize_t n = send(fd, taken.data() + sent, taken.size() - sent, MSG_NOSIGNAL);
            if (n >= 0) {
                sent += static_cast<size_t>(n);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                if (m_bQuit) break;
            } else {
                error = errno;
                break;
            }
        }
        taken.clear();
        if (error != 0) {
            // Part of a frame may be on the wire: the stream is out of step.
            PostResult(kResultSendFailed, 0, error);
            break;
        }
    }
    PostResult(kResultThreadEnded, 0, 0);
}

}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

Thread::Thread() : m_hThread(), m_bStarted(false) {}

Thread::~Thread() {
    if (m_bStarted) pthread_detach(m_hThread);
}

bool Thread::Start(const KDX::Delegate<void()>& fn) {
    if (m_bStarted || fn.IsEmpty()) return false;
    KDX::Delegate<void()>* own = new KDX::Delegate<void()>(fn);
    if (pthread_create(&m_hThread, nullptr, Entry, own) != 0) {
        delete own;
        cocos2d::CCLog("Thread: could not be started");
        return false;
    }
    m_bStarted = true;
    return true;
}

void Thread::Join() {
    if (!m_bStarted) return;
    pthread_join(m_hThread, nullptr);
    m_bStarted = false;
}

void* Thread::Entry(void* fn) {
    KDX::Delegate<void()>* own = static_cast<KDX::Delegate<void()>*>(fn);
    (*own)();
    delete own;
    return nullptr;
}

}  // namespace Tessarine

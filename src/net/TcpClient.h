#pragma once
// The TCP client of both connections (game server, server list), and a small
// thread wrapper. A client has a sender thread that connects and then writes
// what the main thread queued; the main thread polls the receive side once per
// frame with Update, which hands out complete frames and connection events.
// Every delegate runs on the main thread, inside Update or Close.

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"

namespace Iocp {
namespace Android {

class TcpClient {
public:
    // (client, data, value): connect (null, 1 up / 0 failed), close (null,
    // had-connected), receive (frame start, frame length).
    typedef KDX::Delegate<void(TcpClient*, void*, long)> EventDelegate;

    enum State { kStateIdle = 0, kStateConnecting = 1, kStateConnected = 2, kStateClosing = 3 };

    // Result bits written by the sender thread.
    enum {
        kResultConnectDone = 0x10,  // connect result says how
        kResultThreadEnded = 0x20,  // end result 0
        kResultSendFailed = 0x40,   // the stream is out of step; send error holds errno
    };
    // Connect results.
    enum { kConnectOk = 0, kConnectNoHost = 1, kConnectFailed = 61 };

    static const long c_MaxSendLength = 65535;
    static const int c_ReceiveBufferSize = 131070;  // two of the largest frame

    TcpClient();
    ~TcpClient();

    bool Connect(const char* host, unsigned short port);
    bool Reconnect();
    void Close();
    bool SendBuffer(const void* data, long length);
    bool Update();

    int GetState() const { return m_nState; }

    // Recording sink for tests that compare the bytes the game sends: no
    // socket and no sender thread. Connect reports success on the next Update;
    // SendBuffer keeps every whole frame it is given (a tail that is not a
    // whole frame is kept as one entry) instead of sending it. Set it before
    // Connect; the frames stay until cleared.
    void SetCaptureMode(bool on) { m_bCaptureMode = on; }
    bool IsCaptureMode() const { return m_bCaptureMode; }
    const std::vector<std::vector<unsigned char> >& GetCapturedFrames() const { return m_CapturedFrames; }
    void ClearCapturedFrames() { m_CapturedFrames.clear(); }

    EventDelegate m_ConnectDelegate;
    EventDelegate m_CloseDelegate;
    EventDelegate m_ReceiveDelegate;

private:
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    struct ResultBlock {
        std::atomic<unsigned int> bits{0};  // peeked at by the main thread without the lock
        int connectResult = 0;
        int endResult = 0;
        int sendError = 0;
    };

    void _closesocket();
    void _socketthread();
    static void* _StartSocketThread_(void* client);

    // Ends the sender thread; shuts the socket down again while waiting so that
    // a connect() begun after the first shutdown cannot hold the join.
    void StopSenderThread();
    void ClearResults();
    void PostResult(unsigned int bit, int connectResult, int sendError);
    bool WaitSemaphore();
    void ReadAvailable();
    void CutFrames();

    kdx_singlebyte::XString m_strHost;
    unsigned short m_nPort;
    unsigned char m_bInUpdate;
    std::atomic<unsigned char> m_bQuit;
    unsigned char m_bHadConnected;
    // The peer ended its side (a zero-byte read): stop polling for readability.
    unsigned char m_bPeerClosed;
    int m_nSocket;  // -1 when none: 0 is a valid descriptor
    int m_nState;
    pthread_t m_hThread;
    bool m_bThreadStarted;
    // Bumped whenever the connection is torn down, so a walk in progress can
    // tell that a delegate closed or reconnected this client.
    unsigned int m_nEpoch;

    ResultBlock m_Result;
    std::mutex m_ResultMutex;
    std::mutex m_SendMutex;
    sem_t* m_pSendSem;
    std::string m_strSemName;
    std::vector<unsigned char> m_SendBuffer;

    // The sender thread's copies of the target, written before it starts.
    std::string m_strThreadHost;
    unsigned short m_nThreadPort;

    std::vector<unsigned char> m_RecvBuffer;
    int m_nRecvCount;

    bool m_bCaptureMode;
    std::vector<std::vector<unsigned char> > m_CapturedFrames;
    void CaptureFrames(const unsigned char* data, long length);
};

}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

// Runs one delegate on a new thread.
class Thread {
public:
    Thread();
    // Detaches a thread that was started and not joined.
    ~Thread();

    bool Start(const KDX::Delegate<void()>& fn);
    void Join();

private:
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    static void* Entry(void* fn);

    pthread_t m_hThread;
    bool m_bStarted;
};

}  // namespace Tessarine

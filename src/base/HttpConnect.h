#pragma once
// Minimal HTTP/1.1 client over a blocking socket: one request and one
// response at a time. GetFile downloads a URL into a local file with resume,
// redirects and restarts, reporting through one progress delegate.

#include <cstring>
#include <mutex>
#include <vector>

#include "base/Delegate.h"
#include "base/VFile_Base.h"
#include "base/XString.h"

// Response-head parsing, kept free of sockets so that it can be fed any bytes.
// Every lookup stays inside [head, head + length).
namespace KDX {
namespace http {

// The largest response head accepted.
constexpr long kMaxHeadLength = 16 * 1024;

// Offset of the body: behind the first blank line ("\r\n\r\n" or "\n\n",
// whichever ends first); -1 when the bytes hold none.
long FindHeadEnd(const char* data, long length);

// C atoi over [p, end), clamped to the int range instead of overflowing.
long ParseAtoi(const char* p, const char* end);

// The number and text forms of a head query by WinINet code number; a
// negative number answers false.
bool QueryNumber(const char* head, long length, unsigned int code, unsigned long& value);
bool QueryText(const char* head, long length, unsigned int code, kdx_singlebyte::XString& value);

}  // namespace http
}  // namespace KDX

// Splits "scheme://[user:password@]host[:port]/dir/file"; writes the outputs
// only on success. The port is left alone when the URL names none.
template <class XString>
bool __ParseHttpUrl(const char* url, XString& host, int& port, XString& user, XString& password,
                    XString& directory, XString& file) {
    if (!url) return false;
    const char* scheme = std::strstr(url, "://");
    if (!scheme || scheme[3] == '\0') return false;
    const char* rest = scheme + 3;
    const char* restEnd = rest + std::strlen(rest);

    // "@" and ":" count only in front of the path: queries may hold them too.
    const char* authorityEnd = std::strchr(rest, '/');
    if (!authorityEnd) authorityEnd = std::strchr(rest, '\\');
    if (!authorityEnd) authorityEnd = restEnd;
    XString newUser, newPassword;
    const char* hostPart = rest;
    const char* at = nullptr;
    for (const char* p = rest; p < authorityEnd; ++p)
        if (*p == '@') at = p;
    if (at) {
        const char* colon = static_cast<const char*>(std::memchr(rest, ':', static_cast<size_t>(at - rest)));
        if (!colon) return false;
        newUser = XString(rest, static_cast<long>(colon - rest));
        newPassword = XString(colon + 1, static_cast<long>(at - colon - 1));
        hostPart = at + 1;
    }
    if (*hostPart == '\0') return false;
    const char* firstSep = std::strchr(hostPart, '/');
    if (!firstSep) firstSep = std::strchr(hostPart, '\\');
    if (!firstSep) return false;

    int newPort = port;
    const char* colon =
        static_cast<const char*>(std::memchr(hostPart, ':', static_cast<size_t>(firstSep - hostPart)));
    XString newHost;
    if (colon) {
        newHost = XString(hostPart, static_cast<long>(colon - hostPart));
        newPort = static_cast<int>(KDX::http::ParseAtoi(colon + 1, firstSep));
    } else {
        newHost = XString(hostPart, static_cast<long>(firstSep - hostPart));
    }

    const char* path = firstSep + 1;
    const char* last = nullptr;
    for (const char* p = path; p < restEnd; ++p)
        if (*p == '/') last = p;
    if (!last)
        for (const char* p = path; p < restEnd; ++p)
            if (*p == '\\') last = p;
    XString newDirectory, newFile;
    if (last) {
        newDirectory = XString(path, static_cast<long>(last - path));
        newFile = XString(last + 1, static_cast<long>(restEnd - last - 1));
    } else {
        newFile = XString(path, static_cast<long>(restEnd - path));
    }

    host = newHost;
    port = newPort;
    user = newUser;
    password = newPassword;
    directory = newDirectory;
    file = newFile;
    return true;
}

class HttpConnect;

// The body of one response, read (download) or written (upload) on the
// connection's socket.
class HttpFile : public InternetFile {
public:
    HttpFile(HttpConnect* connection, int socket, long received, long headLength, long end, bool download);
    ~HttpFile() override;

    long Read(void* buffer, long count) override;
    long Write(void* data, long count) override;
    bool Abort() override;
    bool Close() override;

    HttpConnect* GetConnection() const { return m_connection; }
    long GetEnd() const { return m_end; }

private:
    friend class HttpConnect;
    void Detach();

    HttpConnect* m_connection;
    int m_socket;
    long m_received;  // bytes received with the head
    long m_position;  // bytes consumed, counted from the start of the head
    long m_end;       // head length + Content-Length, or 2147483647
    bool m_download;
};

class HttpConnect {
public:
    typedef KDX::Delegate<bool(long, long)> ProgressDelegate;

    // How long a connect, and each receive, may wait for the peer.
    static constexpr int kDefaultTimeoutMs = 5000;

    HttpConnect();
    virtual ~HttpConnect();
    HttpConnect(const HttpConnect&) = delete;
    HttpConnect& operator=(const HttpConnect&) = delete;

    // Connects to host:port and makes the result this connection's socket;
    // -1 (errno ETIMEDOUT) when the peer does not answer within the timeout.
    int ConnectTo(const char* host, int port);
    // The connect and receive timeout of later requests, at least 1 ms.
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds < 1 ? 1 : milliseconds; }
    int GetTimeout() const { return m_timeoutMs; }
    bool SendCommand(const char* text) const;
    HttpFile* OpenFile(const char* path, long offset, signed char get, long length);
    // Safe from any thread: a blocked receive on the socket returns, and a
    // connect under way ends without a socket.
    int Close();
    bool QueryInfo(unsigned int code, unsigned long& value);
    bool QueryInfo(unsigned int code, kdx_singlebyte::XString& value);
    bool GetFile(const char* url, const char* localPath, long offset, const ProgressDelegate& progress);

    const kdx_singlebyte::XString& GetHost() const { return m_host; }
    const kdx_singlebyte::XString& GetUser() const { return m_user; }
    const kdx_singlebyte::XString& GetPassword() const { return m_password; }
    const kdx_singlebyte::XString& GetAddress() const { return m_address; }
    int GetPort() const { return m_port; }
    HttpFile* GetResponse() const { return m_response; }

private:
    friend class HttpFile;

    // The socket for one send or receive, or -1; EndIo must follow a
    // successful BeginIo. Descriptors closed meanwhile by another thread are
    // only shut down and released here, once no call is using them.
    int BeginIo() const;
    void EndIo() const;
    bool SocketIs(int fd) const;
    void SetSocket(int fd);
    // Makes fd the socket unless Close() has run since closesBefore was read
    // (closes fd and returns false then).
    bool AdoptSocket(int fd, unsigned closesBefore);
    bool ReceiveHead(int fd);

    int m_socket;
    kdx_singlebyte::XString m_host;
    kdx_singlebyte::XString m_user;
    kdx_singlebyte::XString m_password;
    kdx_singlebyte::XString m_address;
    int m_port;
    int m_timeoutMs;
    HttpFile* m_response;
    long m_received;    // bytes in m_buffer
    long m_headLength;  // head bytes in m_buffer, 0 when there is no head
    char m_buffer[KDX::http::kMaxHeadLength + 1];

    mutable std::mutex m_socketLock;
    mutable int m_ioCount;               // sends and receives in progress
    mutable std::vector<int> m_retired;  // shut down, closed when m_ioCount is 0
    unsigned m_closes;                   // Close() calls so far
};

/*
 * Downloads and uploads files over plain HTTP on an IPv4 socket. OpenFile connects, sends one
 * request and receives the answer's head into m_buffer; QueryInfo reads the status and headers
 * from there, and the HttpFile it returns passes on the body, first the bytes that came with the
 * head, then those still in the socket. GetFile drives this in two loops, one that settles
 * redirects and refused ranges and one that writes the body and resumes it. Sends and receives run
 * between BeginIo and EndIo, so that a Close from another thread can end them without the
 * descriptor's number being reused under them.
 */
#include "base/HttpConnect.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>

using kdx_singlebyte::XString;

namespace httpconnect_detail {

// The body's end when an answer announces no length: reads then go on until the peer closes the
// connection.
const long kNoContentLength = 2147483647;
const long kBodyChunk = 1024;

const char kAccept[] = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n";
const char kUserAgent[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; .NET CLR "
    "2.0.50727)\n";

struct HeaderName {
    unsigned int code;
    const char* name;
};

// The codes QueryText answers from a header line. Codes 18 to 20 come from the status line
// instead, and a code found in neither place makes the query fail.
const HeaderName kHeaderNames[] = {
    {0, "Mime-Version:"}, {1, "Content-Type:"},   {5, "Content-Length:"}, {9, "Date:"},
    {10, "Expires:"},     {11, "Last-Modified:"}, {23, "Connection:"},    {33, "Location:"},
    {37, "Server:"},      {42, "Accept-Ranges:"}, {43, "Set-Cookie:"},    {53, "Content-Range:"},
};

// The search goes by length, not by a terminating zero. The size test in front keeps p + n from
// being formed beyond the end when the text is shorter than what is looked for.
const char* FindBytes(const char* data, const char* end, const char* what) {
    size_t n = std::strlen(what);
    if (n == 0 || end - data < static_cast<long>(n)) return nullptr;
    for (const char* p = data; p + n <= end; ++p)
        if (*p == *what && std::memcmp(p, what, n) == 0) return p;
    return nullptr;
}

const char* FindChar(const char* p, const char* end, char c) {
    for (; p < end; ++p)
        if (*p == c) return p;
    return nullptr;
}

bool IsAtoiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A header's value: behind the name and any spaces, up to the line feed
// (without a carriage return in front of it); false without a line feed.
bool HeaderValue(const char* head, long length, const char* name, const char** begin, const char** end) {
    const char* headEnd = head + length;
    const char* p = FindBytes(head, headEnd, name);
    if (!p) return false;
    p += std::strlen(name);
    while (p < headEnd && *p == ' ') ++p;
    const char* lf = FindChar(p, headEnd, '\n');
    if (!lf) return false;
    // For "Location:\r\n" the trim leaves begin equal to end, an empty value that still counts as
    // found. With a bare line feed e equals p, and the test keeps the byte before the value from
    // being looked at.
    const char* e = lf;
    if (e > p && e[-1] == '\r') --e;
    *begin = p;
    *end = e;
    return true;
}

// The status line behind the first "HTTP/": its start, end (without the line
// break) and the first two spaces on it (null when missing).
struct StatusLine {
    const char* begin = nullptr;
    const char* end = nullptr;
    const char* space1 = nullptr;
    const char* space2 = nullptr;
};

// For "HTTP/1.1 404 Not Found" begin is at "1.1", space1 in front of "404" and space2 in front of
// "Not". A line without a line feed runs to the end of the head.
bool FindStatusLine(const char* head, long length, StatusLine& line) {
    const char* headEnd = head + length;
    const char* p = FindBytes(head, headEnd, "HTTP/");
    if (!p) return false;
    line.begin = p + 5;
    const char* lf = FindChar(line.begin, headEnd, '\n');
    line.end = lf ? lf : headEnd;
    if (lf && line.end > line.begin && line.end[-1] == '\r') --line.end;
    line.space1 = FindChar(line.begin, line.end, ' ');
    line.space2 = line.space1 ? FindChar(line.space1 + 1, line.end, ' ') : nullptr;
    return true;
}

// A negative number, as from "Content-Length: -5", fails the query and leaves value as it was.
bool StoreNumber(long n, unsigned long& value) {
    if (n < 0) return false;
    value = static_cast<unsigned long>(n);
    return true;
}

// The kernel may take less than asked, so this loops until all bytes are out. On failure sent
// tells how many went before it. MSG_NOSIGNAL turns a send to a closed peer into an error;
// otherwise SIGPIPE would by default end the process.
bool SendAll(int fd, const char* data, long count, long* sent) {
    long done = 0;
    while (done < count) {
        ssize_t n = ::send(fd, data + done, static_cast<size_t>(count - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (sent) *sent = done;
            return false;
        }
        done += n;
    }
    if (sent) *sent = done;
    return true;
}

// Returns 0 when the peer has ended the stream and a negative value on an error, which includes
// the receive timeout OpenFile sets. Only an interrupted call is repeated.
ssize_t ReceiveSome(int fd, char* buffer, long count) {
    for (;;) {
        ssize_t n = ::recv(fd, buffer, static_cast<size_t>(count), 0);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

// Connects a non-blocking socket, waiting at most timeoutMs for the peer, and
// makes it blocking again. False with errno set (ETIMEDOUT when the peer was
// silent): a peer that never answers would otherwise hold the caller for
// the system's minutes of retries.
bool ConnectWithin(int fd, const sockaddr_in& addr, int timeoutMs) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        // Interrupted, the connection goes on in the background as well.
        if (errno != EINPROGRESS && errno != EINTR) return false;
        // The end is fixed once and the rest recomputed on each turn, so signals that interrupt
        // poll cannot stretch the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now())
                                       .count();
            if (left <= 0) {
                errno = ETIMEDOUT;
                return false;
            }
            pollfd p = {fd, POLLOUT, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
            if (n > 0) break;
            if (n < 0 && errno != EINTR) return false;
        }
        // A failed connection also wakes poll, so a ready socket proves nothing yet: SO_ERROR
        // holds the real outcome of the connect.
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
        if (error != 0) {
            errno = error;
            return false;
        }
    }
    // Sends and receives block as before, the receive with its timeout.
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Shuts a descriptor down and closes it, or leaves the close to the thread
// whose send or receive is still using it.
void ReleaseLocked(int fd, int ioCount, std::vector<int>& retired) {
    // The caller holds m_socketLock. The shutdown wakes a thread blocked on the socket. Closing at
    // once would let the system give the same number to a new descriptor, which that thread could
    // then read or write by mistake.
    if (fd < 0) return;
    ::shutdown(fd, SHUT_RDWR);
    if (ioCount > 0)
        retired.push_back(fd);
    else
        ::close(fd);
}

}  // namespace httpconnect_detail

namespace KDX {
namespace http {

// Returns the offset just behind the blank line, which is the head's length and the body's start,
// or -1 while there is none: "A\r\n\r\n" gives 5 and "A\n\n" gives 3.
long FindHeadEnd(const char* data, long length) {
    if (!data || length <= 0) return -1;
    // The earliest blank line ends the head, whichever line breaks it uses.
    for (long i = 1; i < length; ++i) {
        if (data[i] != '\n') continue;
        if (data[i - 1] == '\n') return i + 1;
        if (i >= 3 && data[i - 1] == '\r' && data[i - 2] == '\n' && data[i - 3] == '\r') return i + 1;
    }
    return -1;
}

// Works like atoi, but stops at end instead of a terminating zero and clamps to the range of int:
// "200 OK" gives 200, "2147483648" gives 2147483647, and text without leading digits gives 0.
long ParseAtoi(const char* p, const char* end) {
    if (!p) return 0;
    while (p < end && httpconnect_detail::IsAtoiSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    long long n = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Clamping after each digit keeps n small enough that the next multiplication cannot
        // overflow, however long the digit string is.
        if (n > limit) n = limit;
    }
    return static_cast<long>(negative ? -n : n);
}

// On false, value is untouched, so a caller's initial value survives a header that is not there.
bool QueryNumber(const char* head, long length, unsigned int code, unsigned long& value) {
    using namespace httpconnect_detail;
    if (!head || length <= 0) return false;
    const char* b = nullptr;
    const char* e = nullptr;
    switch (code) {
        case 5:
            if (!HeaderValue(head, length, "Content-Length:", &b, &e)) return false;
            return StoreNumber(ParseAtoi(b, e), value);
        case 19: {
            StatusLine line;
            if (!FindStatusLine(head, length, line) || !line.space1) return false;
            return StoreNumber(ParseAtoi(line.space1 + 1, line.end), value);
        }
        case 53: {
            if (!HeaderValue(head, length, "Content-Range:", &b, &e)) return false;
            while (b < e && !(*b >= '0' && *b <= '9')) ++b;
            if (b == e) return false;
            return StoreNumber(ParseAtoi(b, e), value);
        }
        default:
            return false;
    }
}

// From "HTTP/1.1 404 Not Found" code 18 gives "1.1", 19 gives "404" and 20 gives "Not Found".
// Without a second space code 19 runs to the end of the line and code 20 fails.
bool QueryText(const char* head, long length, unsigned int code, XString& value) {
    using namespace httpconnect_detail;
    if (!head || length <= 0) return false;
    if (code == 18 || code == 19 || code == 20) {
        StatusLine line;
        if (!FindStatusLine(head, length, line)) return false;
        const char* b = nullptr;
        const char* e = nullptr;
        if (code == 18) {
            if (!line.space1) return false;
            b = line.begin;
            e = line.space1;
        } else if (code == 19) {
            if (!line.space1) return false;
            b = line.space1 + 1;
            e = line.space2 ? line.space2 : line.end;
        } else {
            if (!line.space2) return false;
            b = line.space2 + 1;
            e = line.end;
        }
        value = XString(b, static_cast<long>(e - b));
        return true;
    }
    for (const HeaderName& h : kHeaderNames) {
        if (h.code != code) continue;
        const char* b = nullptr;
        const char* e = nullptr;
        if (!HeaderValue(head, length, h.name, &b, &e)) return false;
        value = XString(b, static_cast<long>(e - b));
        return true;
    }
    return false;
}

}  // namespace http
}  // namespace KDX

// ---------------------------------------------------------------------------
// HttpFile

HttpFile::HttpFile(HttpConnect* connection, int socket, long received, long headLength, long end,
                   bool download)
    : m_connection(connection),
      m_socket(socket),
      m_received(received),
      m_position(headLength),
      m_end(end),
      m_download(download) {}

HttpFile::~HttpFile() {
    Detach();
}

// Unlinks both sides, which lets the connection open its next file. The test for this keeps a
// stale HttpFile from unlinking a newer one. The socket stays open; closing it is up to Close.
void HttpFile::Detach() {
    if (m_connection && m_connection->m_response == this) m_connection->m_response = nullptr;
    m_connection = nullptr;
}

// Returns the bytes delivered, 0 at the end of the body and -1 on failure. A call makes at most
// one receive, so it may give less than count with more to come; callers repeat it until 0.
long HttpFile::Read(void* buffer, long count) {
    if (!m_download || count < 0 || !m_connection) return -1;
    if (count > 0 && !buffer) return -1;
    HttpConnect* c = m_connection;
    if (!c->SocketIs(m_socket)) return -1;
    char* out = static_cast<char*>(buffer);
    long delivered = 0;

    // Body bytes that came with the head, never beyond the announced end.
    long buffered = std::min(m_received, m_end) - m_position;
    if (buffered > 0 && count > 0) {
        long n = std::min(buffered, count);
        std::memcpy(out, c->m_buffer + m_position, static_cast<size_t>(n));
        m_position += n;
        delivered += n;
    }
    // With a 200-byte head, a 1000-byte body and 700 bytes received so far, a read of 1024 copies
    // 500 from the buffer and asks the socket for min(524, 500) = 500. Asking beyond the announced
    // end would wait on a connection that is kept open.
    long wanted = std::min(count - delivered, m_end - m_position);
    if (wanted <= 0) return delivered;

    int fd = c->BeginIo();
    if (fd < 0) return -1;
    // The socket may have been replaced since the SocketIs test above, so the one actually
    // obtained is compared again. The count BeginIo took must be given back on this way out too.
    if (fd != m_socket) {
        c->EndIo();
        return -1;
    }
    ssize_t n = httpconnect_detail::ReceiveSome(fd, out + delivered, wanted);
    c->EndIo();
    if (n < 0) return -1;
    // A socket shut down by Close() on another thread reads as the end of
    // the stream; that is a broken-off download, not a complete one.
    if (n == 0 && !c->SocketIs(fd)) return -1;
    // Once this passes m_received, the buffered amount above is no longer positive and later reads
    // go straight to the socket.
    m_position += n;
    return delivered + static_cast<long>(n);
}

// Returns count when everything was sent and -1 for a negative count. Any other failure gives
// nothingSent plus the bytes that did go out: 100 of 300 sent returns -2147483648 + 100 =
// -2147483548.
long HttpFile::Write(void* data, long count) {
    const long nothingSent = -2147483647L - 1;
    if (count < 0) return -1;
    if (m_download || !m_connection || (count > 0 && !data)) return nothingSent;
    if (count == 0) return 0;
    HttpConnect* c = m_connection;
    if (!c->SocketIs(m_socket)) return nothingSent;
    int fd = c->BeginIo();
    if (fd < 0) return nothingSent;
    if (fd != m_socket) {
        c->EndIo();
        return nothingSent;
    }
    long sent = 0;
    bool ok = httpconnect_detail::SendAll(fd, static_cast<const char*>(data), count, &sent);
    c->EndIo();
    if (ok) return count;
    // The bytes sent with the top bit set.
    return nothingSent + std::min(sent, 2147483647L);
}

bool HttpFile::Abort() {
    return Close();
}

// Closes the connection's socket too, so the connection needs a new OpenFile afterwards. A second
// call finds no connection and does nothing. The object itself remains for its owner to delete.
bool HttpFile::Close() {
    if (m_connection) {
        m_connection->Close();
        Detach();
    }
    return true;
}

// ---------------------------------------------------------------------------
// HttpConnect

HttpConnect::HttpConnect()
    : m_socket(-1),
      m_port(80),
      m_timeoutMs(kDefaultTimeoutMs),
      m_response(nullptr),
      m_received(0),
      m_headLength(0),
      m_ioCount(0),
      m_closes(0) {
    // With a head length of 0 both QueryInfo forms fail until a first answer has been received.
    m_buffer[0] = '\0';
}

// Detaching first lets an HttpFile outlive the connection: its reads then fail instead of reaching
// into a destroyed object. The retired descriptors are closed whatever m_ioCount says, so no other
// thread may be sending or receiving any more.
HttpConnect::~HttpConnect() {
    if (m_response) m_response->Detach();
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
    for (int fd : m_retired) ::close(fd);
    m_retired.clear();
}

// Registers the calling thread as a user of the socket; until its EndIo, a release by another
// thread shuts the descriptor down but puts off the close. Each call that returned a descriptor
// needs exactly one EndIo, a call that returned -1 none.
int HttpConnect::BeginIo() const {
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_socket < 0) return -1;
    ++m_ioCount;
    return m_socket;
}

// The last user out closes what was retired meanwhile. Earlier ones must not, as another thread
// may still be blocked on one of these descriptors.
void HttpConnect::EndIo() const {
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (--m_ioCount > 0) return;
    for (int fd : m_retired) ::close(fd);
    m_retired.clear();
}

// The answer can be outdated as soon as the lock is released, so code that goes on to use the
// socket gets it from BeginIo and compares again.
bool HttpConnect::SocketIs(int fd) const {
    std::lock_guard<std::mutex> lock(m_socketLock);
    return fd >= 0 && m_socket == fd;
}

// Unlike Close this leaves m_closes alone: the connection's own clean-up must not look like a
// request to stop.
void HttpConnect::SetSocket(int fd) {
    std::lock_guard<std::mutex> lock(m_socketLock);
    httpconnect_detail::ReleaseLocked(m_socket, m_ioCount, m_retired);
    m_socket = fd;
}

// Takes ownership of fd either way. A changed m_closes means that Close ran while the connection
// was being made; the new descriptor has had no other user yet, so it can be closed directly.
bool HttpConnect::AdoptSocket(int fd, unsigned closesBefore) {
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_closes != closesBefore) {
        ::close(fd);
        return false;
    }
    httpconnect_detail::ReleaseLocked(m_socket, m_ioCount, m_retired);
    m_socket = fd;
    return true;
}

// The count goes up even when there is no socket, since that is how a connect still in progress
// learns that it was cancelled. An attached HttpFile stays attached, but its reads fail from here
// on.
int HttpConnect::Close() {
    std::lock_guard<std::mutex> lock(m_socketLock);
    httpconnect_detail::ReleaseLocked(m_socket, m_ioCount, m_retired);
    m_socket = -1;
    ++m_closes;
    return -1;
}

// Returns the connected descriptor, or -1. It is also stored in m_socket, which owns it, so the
// caller must not close it and should use it through BeginIo.
int HttpConnect::ConnectTo(const char* host, int port) {
    SetSocket(-1);
    // A Close() from another thread while this connects (a stopped download)
    // finds no socket yet: it must still end this request, not leave it to
    // block until the receive times out.
    unsigned closesBefore;
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        closesBefore = m_closes;
    }
    if (!host || port <= 0 || port > 65535) return -1;
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Dotted IPv4 text needs no resolver.
    if (::inet_pton(AF_INET, host, &addr.sin_addr) != 1) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof(hints));
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return -1;
        addr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    char text[INET_ADDRSTRLEN] = {0};
    // Set before connecting, so the address tried is known even when the connection fails.
    if (::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof(text))) m_address = text;

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (!httpconnect_detail::ConnectWithin(fd, addr, m_timeoutMs)) {
        // Callers log the reason.
        const int reason = errno;
        ::close(fd);
        // The close may have changed errno, so the reason is put back after it.
        errno = reason;
        return -1;
    }
    if (!AdoptSocket(fd, closesBefore)) {
        errno = ECONNABORTED;
        return -1;
    }
    return fd;
}

bool HttpConnect::SendCommand(const char* text) const {
    if (!text) return false;
    int fd = BeginIo();
    if (fd < 0) return false;
    bool ok = httpconnect_detail::SendAll(fd, text, static_cast<long>(std::strlen(text)), nullptr);
    EndIo();
    return ok;
}

// Receives until the blank line that ends the head, at most kMaxHeadLength
// bytes; the body bytes that came along stay in the buffer behind the head.
bool HttpConnect::ReceiveHead(int fd) {
    const long limit = KDX::http::kMaxHeadLength;
    // A different descriptor, or none, means the socket was closed or replaced since the request
    // went out. Its count is given back only if there was one to take.
    int current = BeginIo();
    if (current != fd) {
        if (current >= 0) EndIo();
        return false;
    }
    bool ok = false;
    for (;;) {
        ssize_t n = httpconnect_detail::ReceiveSome(fd, m_buffer + m_received, limit - m_received);
        if (n <= 0) break;
        // The search steps back three bytes because the blank line may be split between two
        // receives. If 100 bytes end in "\r\n\r" and the next one is "\n", it starts at 97, finds
        // the end at 4 and gives a head of 101 bytes.
        long from = std::max(0L, m_received - 3);
        m_received += n;
        // m_received can reach the limit here, so m_buffer needs at least one byte more than
        // kMaxHeadLength for this zero.
        m_buffer[m_received] = '\0';
        long end = KDX::http::FindHeadEnd(m_buffer + from, m_received - from);
        if (end >= 0) {
            m_headLength = from + end;
            ok = true;
            break;
        }
        if (m_received >= limit) break;
    }
    EndIo();
    return ok && SocketIs(fd);
}

// A non-zero get sends a GET, zero a PUT. The caller owns the HttpFile returned and must close or
// delete it before the next call, as a connection has one response at a time. A PUT is answered
// before its body is sent: only status 200 yields a file to write to.
HttpFile* HttpConnect::OpenFile(const char* path, long offset, signed char get, long length) {
    if (m_response || !path) return nullptr;
    m_received = 0;
    m_headLength = 0;
    m_buffer[0] = '\0';
    int fd = ConnectTo(m_host, m_port);
    if (fd < 0) return nullptr;

    // Through BeginIo: a Close() from another thread may already have taken
    // the socket away, and its number may belong to something else by now.
    int current = BeginIo();
    if (current >= 0) {
        if (current == fd) {
            // From now on a silent peer makes a receive fail instead of blocking for good. 2500 ms
            // becomes 2 s and 500000 us.
            timeval timeout;
            timeout.tv_sec = m_timeoutMs / 1000;
            timeout.tv_usec = (m_timeoutMs % 1000) * 1000;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        }
        EndIo();
    }
    if (current != fd) return nullptr;

    XString request;
    if (get) {
        if (offset < 0) offset = 0;
        request = "GET ";
        if (path[0] != '/') request += "/";
        request += path;
        request += " HTTP/1.1\n";
        request += httpconnect_detail::kAccept;
        request += "Cache-Control: no-cache\n";
        request += "Connection: keep-alive\n";
        XString line;
        line.Format("Host: %s\n", m_host.c_str());
        request += line;
        request += "Pragma: no-cache\n";
        // Without an offset or a length no Range line is sent and the whole resource is asked for.
        // Resuming at 500 asks for "bytes=500-", everything from there on.
        if (offset > 0 || length > 0) {
            if (length > 0)
                line.Format("Range: bytes=%ld-%ld\n", offset, offset + length);
            else
                line.Format("Range: bytes=%ld-\n", offset);
            request += line;
        }
        request += httpconnect_detail::kUserAgent;
        request += "\n";
    } else {
        request = "PUT ";
        request += path;
        XString rest;
        rest.Format(
            " HTTP/1.0\nHost: %s\nPragma: no-cache\nAccept: "
            "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\nConnection: keep-alive\n\n",
            m_host.c_str());
        request += rest;
    }
    // A failed request leaves no half-used connection behind.
    if (!SendCommand(request) || !ReceiveHead(fd)) {
        m_headLength = 0;
        SetSocket(-1);
        return nullptr;
    }

    long end = httpconnect_detail::kNoContentLength;
    if (get) {
        unsigned long contentLength = 0;
        // The end is counted from the start of the head, like m_position: a 200-byte head and a
        // length of 1000 end at 1200.
        if (QueryInfo(5, contentLength)) end = m_headLength + static_cast<long>(contentLength);
    } else {
        unsigned long status = 0;
        if (!QueryInfo(19, status) || status != 200) {
            SetSocket(-1);
            return nullptr;
        }
    }
    m_response = new HttpFile(this, fd, m_received, m_headLength, end, get != 0);
    return m_response;
}

// The head stays in the buffer after its response is closed, so it can be queried until the next
// OpenFile clears it.
bool HttpConnect::QueryInfo(unsigned int code, unsigned long& value) {
    return KDX::http::QueryNumber(m_buffer, m_headLength, code, value);
}

bool HttpConnect::QueryInfo(unsigned int code, XString& value) {
    return KDX::http::QueryText(m_buffer, m_headLength, code, value);
}

namespace httpconnect_detail {

// The local file being written; closed on every way out.
struct LocalFile {
    FILE* f = nullptr;
    ~LocalFile() { Close(); }
    // From byte 0 a new file; from an offset the bytes before it kept and
    // the rest replaced: a longer file is cut there (appending would land
    // behind its end), a shorter one cannot be resumed.
    bool Open(const char* path, long offset) {
        Close();
        if (offset <= 0) {
            f = std::fopen(path, "wb");
            return f != nullptr;
        }
        // This mode neither creates nor empties a file, so resuming a file that does not exist
        // fails here.
        f = std::fopen(path, "r+b");
        if (!f) return false;
        struct stat st;
        const int fd = fileno(f);
        const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= offset &&
                        (st.st_size == offset || ::ftruncate(fd, offset) == 0) &&
                        std::fseek(f, offset, SEEK_SET) == 0;
        if (!ok) {
            std::fclose(f);
            f = nullptr;
        }
        return ok;
    }
    // False when buffered bytes could not be written out.
    bool Close() {
        if (!f) return true;
        bool ok = std::fclose(f) == 0;
        // Cleared even after a failed fclose, because the stream is gone either way and must not
        // be closed twice.
        f = nullptr;
        return ok;
    }
};

// Closes (and so detaches) a response on every way out.
struct ResponseGuard {
    HttpFile* file = nullptr;
    ~ResponseGuard() { Reset(); }
    // Call this without an argument before passing it a new OpenFile: the argument is evaluated
    // first, and OpenFile returns null while the old response is still attached.
    void Reset(HttpFile* next = nullptr) {
        if (file) {
            file->Close();
            delete file;
        }
        file = next;
    }
};

}  // namespace httpconnect_detail

// Downloads url to localPath, keeping the first offset bytes already there. The first loop makes
// up to four requests until an answer is neither a redirect nor a refused range. The second writes
// the body and, when it breaks off early, opens a new connection for the rest. Progress gets the
// bytes done and the total, or a negative code in one of its two arguments.
bool HttpConnect::GetFile(const char* url, const char* localPath, long offset,
                          const ProgressDelegate& progress) {
    using httpconnect_detail::LocalFile;
    using httpconnect_detail::ResponseGuard;
    // Without a delegate this counts as "go on". The result matters only while a body is being
    // written: true there ends the download, and the bytes written so far stay in the local file.
    auto report = [&progress](long a, long b) { return progress ? progress(a, b) : false; };
    // A partial answer must start where it was asked to: bytes from anywhere
    // else would be written at the wrong place of the local file.
    auto partialStartsAt = [this](unsigned long answer, long at) {
        if (answer != 206) return true;
        unsigned long start = 0;
        return QueryInfo(53, start) && static_cast<long>(start) == at;
    };

    // A response still attached would make OpenFile refuse. It is closed and detached but not
    // deleted, as it belongs to whoever opened it.
    if (m_response) m_response->Close();
    Close();
    if (offset < 0) offset = 0;
    if (!localPath) {
        report(0, -3);
        return false;
    }

    // A URL that does not parse must not fetch the previous one again.
    XString directory, file;
    int port = 80;
    if (!__ParseHttpUrl<XString>(url, m_host, port, m_user, m_password, directory, file)) {
        report(0, -1);
        return false;
    }
    m_port = port;
    XString path = "/" + directory + "/" + file;

    ResponseGuard response;
    unsigned long status = 0;
    long knownTotal = 0;
    bool settled = false;
    for (int attempt = 0; attempt < 4 && !settled; ++attempt) {
        report(-1, 0);
        response.Reset(OpenFile(path, offset, 1, 0));
        if (!response.file) {
            report(0, -1);
            return false;
        }
        if (!QueryInfo(19, status)) {
            response.Reset();
            report(0, -1);
            return false;
        }
        unsigned long rangeStart = 0;
        bool hasRange = QueryInfo(53, rangeStart);
        if (status == 205 || (status == 416 && (!hasRange || static_cast<long>(rangeStart) != offset))) {
            response.Reset();
            report(-3, 0);
            // The old offset is kept to compare with the full length. If 1000 bytes were there and
            // the new answer announces 1000, the file counts as complete and its body is not
            // fetched again.
            knownTotal = offset;
            offset = 0;
            continue;
        }
        if (status == 416) {
            // The local file is already complete.
            response.Reset();
            return true;
        }
        if (status == 302) {
            report(-2, 0);
            XString location;
            if (!QueryInfo(33, location)) {
                response.Reset();
                report(0, -2);
                return false;
            }
            response.Reset();
            if (location.GetLength() >= 4 && KDX::strcasecmp(location.Left(4), "http") == 0) {
                // The parse writes nothing when it fails: the same path is asked again.
                int newPort = 80;
                if (__ParseHttpUrl<XString>(location, m_host, newPort, m_user, m_password, directory, file)) {
                    m_port = newPort;
                    path = "/" + directory + "/" + file;
                }
            } else {
                // Anything that does not begin with "http" is taken as a path on the same host and
                // port; OpenFile puts a slash in front if it has none.
                path = location;
            }
            continue;
        }
        settled = true;
    }
    if (!settled) return false;

    unsigned long contentLength = 0;
    // The length is required here, because it is what later tells a complete body from one that
    // broke off.
    if (!QueryInfo(5, contentLength)) {
        response.Reset();
        report(0, -1);
        return false;
    }
    if (!partialStartsAt(status, offset)) {
        response.Reset();
        report(0, -1);
        return false;
    }
    long length = static_cast<long>(contentLength);
    const bool success = status >= 200 && status <= 299;
    LocalFile local;
    // Holds for a file found complete after a refused range, and also for an empty resource, as
    // knownTotal is 0 when no range was refused.
    if (offset == 0 && length == knownTotal) {
        response.Reset();
        // An empty resource still leaves an empty local file, not stale bytes.
        if (success && length == 0 && (!local.Open(localPath, 0) || !local.Close())) {
            report(0, -3);
            return false;
        }
        report(knownTotal, knownTotal);
        return success;
    }
    if (!success) return false;

    long total = offset + length;
    // Below any real offset, so the first round that ends early always counts as progress.
    long lastRoundEnd = -1;
    int resets = 0;
    char chunk[httpconnect_detail::kBodyChunk];
    for (;;) {
        // A full answer to a ranged request starts over at byte 0.
        if (offset > 0 && status != 206 && status != 205) {
            offset = 0;
            total = length;
        }
        if (!local.Open(localPath, offset)) {
            response.Reset();
            report(0, -3);
            return false;
        }
        if (report(offset, total)) return false;
        for (;;) {
            long n = response.file->Read(chunk, sizeof(chunk));
            if (n < 0) {
                local.Close();
                response.Reset();
                report(0, -6);
                return false;
            }
            // Read gives 0 both at the announced end and when the peer closes early; comparing
            // offset with total below tells the two apart.
            if (n == 0) break;
            if (std::fwrite(chunk, 1, static_cast<size_t>(n), local.f) != static_cast<size_t>(n)) {
                local.Close();
                response.Reset();
                report(0, -4);
                return false;
            }
            offset += n;
            if (report(offset, total)) return false;
        }
        // The response must be gone before the next OpenFile, and closing it drops the connection,
        // so each round uses a new one.
        response.Reset();
        // Buffered bytes may reach the disk only at this point, so a full disk can show up here
        // although each fwrite succeeded.
        if (!local.Close()) {
            report(0, -4);
            return false;
        }

        // Only a follow-up answer can have this status, since the first loop asks again on 205.
        // The body just written is dropped by emptying the file; three resets are accepted, and a
        // fourth gives up.
        if (status == 205) {
            // Reset content: start the local file over, a bounded number of times.
            if (++resets > 3 || !local.Open(localPath, 0) || !local.Close()) {
                report(0, -5);
                return false;
            }
            offset = 0;
            lastRoundEnd = -1;
        } else if (offset >= total) {
            if (status == 206)
                report(total, total);
            else
                report(-99, 0);
            return true;
        } else {
            // A body that ended early is asked for again from where it
            // stopped, as long as every round gets further than the last.
            if (offset <= lastRoundEnd) {
                report(0, -5);
                return false;
            }
            lastRoundEnd = offset;
        }

        response.Reset(OpenFile(path, offset, 1, 0));
        if (!response.file || !QueryInfo(19, status)) {
            response.Reset();
            report(0, -5);
            return false;
        }
        if (!QueryInfo(5, contentLength) || !partialStartsAt(status, offset)) {
            response.Reset();
            report(0, -5);
            return false;
        }
        length = static_cast<long>(contentLength);
        // Resuming at 400 with 600 bytes to come gives 1000 again. If the server sent the whole
        // resource instead of a 206, the top of the loop sets offset and total anew.
        total = offset + length;
        if (status < 200 || status > 299) {
            response.Reset();
            return false;
        }
    }
}

/*
 * Runs a TCP server on the loopback address with two listeners, one that answers a server list and
 * one that carries game sessions, both served by a single poll loop in Run. Start has to succeed
 * first: it loads the world, merges its accounts with the database and opens the listeners last. A
 * frame read from a socket goes to the connection's session, the result is saved, and only then
 * are the answers queued and sent. Requests made through the public methods wait in locked queues
 * or atomics, and a byte in a pipe wakes the loop to take them. Closing a connection only marks
 * it; the loop removes marked ones at the end of a round, so references held during the round stay
 * good.
 */
#include "devserver/DevServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "base/XmlParse.h"
#include "devserver/DevFiles.h"
#include "devserver/DevSession.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/NetPacketRegistry.h"
#include "net/PacketIds.h"

#ifndef DEVSERVER_SOURCE_ROOT
// Without a root set by the build, the second lookup in ResolveWorldDir is relative to the working
// directory as well.
#define DEVSERVER_SOURCE_ROOT "."
#endif

namespace devserver {

namespace devserver_detail {

// The steady clock never jumps when the wall clock is set, so timeouts neither fire early nor
// stretch. Its values mean nothing outside this process and must not be stored.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The world files are small; anything larger is not ours.
const long c_MaxWorldFileBytes = 256 * 1024;
// The error text in LoadWorldServerList spells this number out, so change the two together.
const size_t c_MaxWorldServers = 64;
// Twice the largest frame, as the client holds; a connection's buffer
// starts small and grows to it only when its frames need it, so that many
// connections cost little.
const size_t c_ReceiveBufferBytes = 2 * Tessarine::c_NetMaxFrameLength;
const size_t c_FirstReceiveBytes = 4096;
// Accepting waits this long after a failure that refusing could not cure.
const int64_t c_AcceptPauseMs = 100;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Takes the address as the socket calls fill it in, without ntohl. If the conversion fails the
// text stays "?".
std::string AddressText(uint32_t networkOrder) {
    char text[INET_ADDRSTRLEN] = "?";
    in_addr a;
    a.s_addr = networkOrder;
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}

// Accepts plain decimal digits only: a sign, a space or an empty text is refused, leading zeros
// are not. The limit is tested after every digit, so v is never above maxValue before it is
// multiplied and a long text cannot wrap round. With a limit of 65535, "70000" passes 7000 and
// fails at the fifth digit. *out is written only on success.
bool ParseUnsigned(const char* text, unsigned long maxValue, unsigned long* out) {
    if (!text || !*text) return false;
    unsigned long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        if (v > maxValue) return false;
    }
    *out = v;
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder; a missing path is simply
// false.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


// Copies by length rather than up to the first NUL. Resume depends on this to notice a NUL inside
// a GUID text.
std::string Str(const kdx_singlebyte::XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

kdx_singlebyte::XString XStr(const std::string& s) {
    return kdx_singlebyte::XString(s.data(), static_cast<long>(s.size()));
}

// An optional unsigned attribute; false when present and not a number in range.
bool UnsignedAttrib(const kdx_singlebyte::XmlNode& node, const char* name, unsigned long maxValue,
                    unsigned long* out) {
    // A missing attribute leaves *out as it was, so the value the caller put there is the default.
    // Callers must therefore initialise it.
    const kdx_singlebyte::XString* v = node.FindAttrib(name);
    if (!v) return true;
    return ParseUnsigned(v->c_str(), maxValue, out);
}

// Adds the flag to those already set instead of replacing them.
void SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace devserver_detail

// ---- options ----

const char* DevServerUsage() {
    // The range 0..86400 is typed out here, while the parser takes its limit from
    // DevServer::c_MaxSilentAfterSeconds; keep the two in step.
    return "usage: devserver [--list-port N] [--game-port N] [--world DIR] [--data-dir DIR]\n"
           "                 [--transcript FILE] [--silent-after S] [--notice-after S] [--private-after S]\n"
           "  --list-port N     server-list service port on 127.0.0.1 (0 = any free port)\n"
           "  --game-port N     game server port on 127.0.0.1 (0 = any free port)\n"
           "  --world DIR       world folder (default assets/devserver/)\n"
           "  --data-dir DIR    keep the players' accounts, heroes and progress in the SQLite\n"
           "                    database DIR/devserver.sqlite (made when missing; the world\n"
           "                    folder only seeds it and never overwrites it); delete DIR to\n"
           "                    start the world over. DIR and the database are made the\n"
           "                    owner's alone (0700, 0600). What the database does not take\n"
           "                    (a full disk) is refused to the client, not answered as done.\n"
           "                    Without it the database is in memory and nothing survives a\n"
           "                    stop.\n"
           "  --transcript FILE write one line per frame to FILE\n"
           "  --silent-after S  test switch: S seconds (0..86400) after the first map entry of\n"
           "                    the run, that game connection stops answering, so the client's\n"
           "                    heartbeat cuts it and offers to reconnect; later connections\n"
           "                    answer as usual. The environment variable\n"
           "                    DEVSERVER_SILENT_AFTER=S does the same (the option wins).\n"
           "  --notice-after S  test switch: S seconds (0..86400) after the first map entry of\n"
           "                    the run, that connection gets one system broadcast (151) and\n"
           "                    one module notice (152). DEVSERVER_NOTICE_AFTER=S likewise.\n"
           "  --private-after S test switch: S seconds (0..86400) after the first map entry of\n"
           "                    the run, that connection is told to open the private chat\n"
           "                    with the town's chat partner (391). DEVSERVER_PRIVATE_AFTER=S\n"
           "                    likewise.\n"
           "A connection that drops with a hero signed in is held: a new connection may\n"
           "resume it after the handshake with packet 156 (the hero's name and GUID), until\n"
           "that hero logs in again. Each hero has its own random GUID, told only to the\n"
           "client it signs in on, and a new one each run: the database keeps only its\n"
           "salted hash.\n";
}

// Reads argv from index 1. An option takes the next argument as its value whatever it looks like,
// so "--list-port --help" fails with "not a port: --help" instead of showing the help. A repeated
// option overwrites the earlier one. Options before a failure or before --help have already been
// stored in *out, so a caller should not use *out after false.
bool ParseDevServerOptions(int argc, const char* const* argv, DevServerOptions* out, std::string* error,
                           bool* help) {
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] ? argv[i] : "";
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return true;
        }
        // The name is checked before the value, so a misspelt last option is reported as unknown
        // and not as lacking a value. A new option has to be added here and also needs its own
        // branch below, since the final else takes whatever is left as the transcript.
        const bool known = arg == "--list-port" || arg == "--game-port" || arg == "--world" ||
                           arg == "--data-dir" || arg == "--transcript" || arg == "--silent-after" ||
                           arg == "--notice-after" || arg == "--private-after";
        if (!known) {
            *error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc || !argv[i + 1]) {
            *error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--list-port" || arg == "--game-port") {
            unsigned long port = 0;
            if (!devserver_detail::ParseUnsigned(value, 65535, &port)) {
                *error = arg + ": not a port: " + value;
                return false;
            }
            (arg == "--list-port" ? out->listPort : out->gamePort) = static_cast<int>(port);
        } else if (arg == "--silent-after" || arg == "--notice-after" || arg == "--private-after") {
            // 0 is a real setting and means at once after the map entry; Deliver treats only
            // values below 0 as switched off.
            unsigned long seconds = 0;
            if (!devserver_detail::ParseUnsigned(value, DevServer::c_MaxSilentAfterSeconds, &seconds)) {
                *error = arg + ": not a number of seconds 0.." +
                         std::to_string(DevServer::c_MaxSilentAfterSeconds) + ": " + value;
                return false;
            }
            (arg == "--silent-after"   ? out->silentAfterSeconds
             : arg == "--notice-after" ? out->noticeAfterSeconds
                                       : out->privateAfterSeconds) = static_cast<int>(seconds);
        } else if (arg == "--world") {
            if (!*value) {
                *error = "--world needs a folder";
                return false;
            }
            out->world = value;
        } else if (arg == "--data-dir") {
            if (!*value) {
                *error = "--data-dir needs a folder";
                return false;
            }
            out->dataDir = value;
        } else {
            // An empty value is accepted here, unlike for the folders: Start then opens no
            // transcript.
            out->transcript = value;
        }
    }
    return true;
}

// Copies the line and replaces GUID-like runs of hex digits and dashes. A run goes when it has 32
// digits or more, or when it starts like a dashed GUID, which also catches one that was cut short.
// So "12345678-9" becomes "<guid>", while "12345678" and "2024-10-11" stay. Log passes its lines
// through here.
std::string WithoutGuids(const std::string& line) {
    namespace d = devserver_detail;
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    while (i < line.size()) {
        if (!d::IsHexDigit(line[i])) {
            out += line[i++];
            continue;
        }
        // One run of hex digits and dashes.
        size_t end = i, digits = 0, leading = 0;
        bool inLead = true;
        while (end < line.size() && (d::IsHexDigit(line[end]) || line[end] == '-')) {
            if (line[end] == '-') {
                inLead = false;
            } else {
                ++digits;
                if (inLead) ++leading;
            }
            ++end;
        }
        // A run that opens with eight digits, a dash and another digit. The test for more than 9
        // characters comes before line[i + 9] is read, which keeps that index inside the run.
        const bool guidText = leading == 8 && end - i > 9 && line[i + 8] == '-' && d::IsHexDigit(line[i + 9]);
        if (digits >= 32 || guidText)
            out += "<guid>";
        else
            out.append(line, i, end - i);
        i = end;
    }
    return out;
}

// ---- world ----

std::string ResolveWorldDir(const std::string& dir) {
    // Tries the folder from the working directory first and from the source root second. When
    // neither exists the name comes back unchanged, so the loaders' error messages show what the
    // user typed.
    if (dir.empty() || dir[0] == '/') return dir;
    if (devserver_detail::IsDirectory(dir)) return dir;
    std::string fromRoot = std::string(DEVSERVER_SOURCE_ROOT) + "/" + dir;
    if (devserver_detail::IsDirectory(fromRoot)) return fromRoot;
    return dir;
}

// Builds the list in a local and moves it to *out at the very end, so a bad file leaves *out
// untouched. One bad entry fails the whole file rather than being skipped.
bool LoadWorldServerList(const std::string& dir, WorldServerList* out, std::string* error) {
    namespace d = devserver_detail;
    const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "servers.xml";
    std::string text;
    if (ReadBoundedFile(path, static_cast<size_t>(d::c_MaxWorldFileBytes), &text) != kReadOk) {
        *error = "cannot read " + path + " (missing or larger than 256 KiB)";
        return false;
    }
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.data(), static_cast<unsigned long>(text.size())) ||
        !(doc.m_NameText.name == "servers")) {
        *error = path + ": not a <servers> document";
        return false;
    }
    WorldServerList list;
    unsigned long value = 0;
    // value starts at 0, so a file without the attribute makes the first server the default.
    if (!d::UnsignedAttrib(doc, "default", 65535, &value)) {
        *error = path + ": bad default index";
        return false;
    }
    list.defaultIndex = static_cast<unsigned int>(value);
    for (const auto& child : doc.m_Nodes) {
        const kdx_singlebyte::XmlNode* node = child.get();
        // Elements with other names are passed over without an error and do not count toward the
        // limit.
        if (!node || !(node->m_NameText.name == "server")) continue;
        if (list.servers.size() >= d::c_MaxWorldServers) {
            *error = path + ": more than 64 servers";
            return false;
        }
        WorldServer s;
        s.name = d::Str(node->FindAttribValue("name"));
        // Only a missing host falls back to this machine; a host attribute that is present but
        // empty is kept empty.
        s.host = node->FindAttrib("host") ? d::Str(node->FindAttribValue("host")) : "127.0.0.1";
        unsigned long port = 0, id = 0;
        // Port and id may be left out and are then 0. AnswerServerList replaces port 0 with the
        // port the game listener really got, and sends the id as one byte, hence the limit of 255.
        if (s.name.empty() || !d::UnsignedAttrib(*node, "port", 65535, &port) ||
            !d::UnsignedAttrib(*node, "id", 255, &id)) {
            *error = path + ": server entry needs a name, a port 0..65535 and an id 0..255";
            return false;
        }
        s.port = static_cast<unsigned int>(port);
        s.id = static_cast<unsigned int>(id);
        for (const auto& p : node->m_Nodes) {
            if (!p || !(p->m_NameText.name == "platform")) continue;
            if (s.platforms.size() >= Tessarine::NetPacket_ListGameServer::c_MaxPlatformNames) {
                *error = path + ": too many platform names";
                return false;
            }
            s.platforms.push_back(d::Str(p->FindAttribValue("name")));
        }
        list.servers.push_back(std::move(s));
    }
    *out = std::move(list);
    return true;
}

// ---- connections ----

struct DevServer::Connection {
    // -1 once CloseConnection has closed it, so the number cannot be used again after the system
    // hands it to another socket.
    int fd = -1;
    bool list = false;
    int number = 0;
    // The entry stays in the connection list until the end of the round, so every loop over the
    // list has to test this.
    bool closed = false;
    std::vector<uint8_t> in;  // grows up to c_ReceiveBufferBytes
    // How many bytes at the front of the buffer are received and not yet cut into frames; the rest
    // of the buffer is free room.
    size_t inCount = 0;
    int64_t lastActivityMs = 0;  // the last frame either way
    // Since when it is not signed in: its opening, or the login that left
    // it signed out; whether it was signed in after its last frame.
    int64_t unsignedSinceMs = 0;
    // The state NoteSignedIn last saw. It is compared with the present one to notice a sign-out.
    bool signedIn = false;
    std::vector<char> out;
    // Bytes of the output buffer the socket has taken already. What is pending is the buffer's
    // size less this, and both return to zero together in Flush.
    size_t outSent = 0;
    std::unique_ptr<DevSession> session;  // game connections only
    // The silence requests counted when it was accepted.
    unsigned silenceMark = 0;
    bool silent = false;
    int64_t silentAtMs = -1;  // the --silent-after moment, once armed
    int64_t noticeAtMs = -1;  // the --notice-after moment, once armed
    int64_t privateAtMs = -1;  // the --private-after moment, once armed
    bool closing = false;     // CloseWhenFlushed: nothing more is read
    // Not owned: it has to outlive the wait for the flush, so pass a string literal and not a
    // buffer such as the one strerror returns.
    const char* closeWhy = "";
    // Steps wait until then after one the database did not keep; the
    // client is told of the first of them.
    int64_t stepsWaitUntilMs = -1;
    bool unsavedStepTold = false;

    // List and game connections draw from one counter, so list#1 may be followed by game#2 and a
    // number never names two connections in one run.
    std::string Name() const { return (list ? "list#" : "game#") + std::to_string(number); }
};

// LogFrame asks this before it writes a packet's fields to the transcript. The id alone decides,
// whichever way the frame travels. Ids not named here are written out in full, so a new packet
// that carries a secret must be added.
bool DevServer::IsSecretPacket(unsigned short id) {
    // Auth info, auth token, a payment's order, quick login, login, bind,
    // change password, new account, the hero, whose texts go with every
    // payment request, and a redeem code, which pays whoever sends it first.
    switch (id) {
        case 5:
        case 12:
        case 13:
        case 33:
        case 34:
        case 35:
        case 36:
        case 37:
        case 40:
        // Name and GUID resume a lost session.
        case 156:
        case 213:
            return true;
        default:
            return false;
    }
}

DevServer::DevServer(const DevServerOptions& options) : m_options(options) {}

// The connections are closed first because closing logs a line, and the transcript is closed last
// for the same reason.
DevServer::~DevServer() {
    CloseAll();
    if (m_listFd >= 0) close(m_listFd);
    if (m_gameFd >= 0) close(m_gameFd);
    for (int& fd : m_wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (m_spareFd >= 0) close(m_spareFd);
    if (m_transcript) std::fclose(m_transcript);
}

// Holds the ports read back from the system, so with port 0 it shows the ones that were picked. It
// is meaningful only after the listeners are open.
std::string DevServer::ListeningLine() const {
    return "listening list=" + std::to_string(m_listPort) + " game=" + std::to_string(m_gamePort);
}

// Writes *fd and *boundPort only when everything worked; on failure its socket is closed again and
// the caller's values stay.
bool DevServer::OpenListener(int port, int* fd, int* boundPort, std::string* error) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int one = 1;
    // Lets a restarted server bind a fixed port while connections of the run before are still in
    // TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from outside
    socklen_t len = sizeof(addr);
    // getsockname fills addr with the port the system chose when 0 was asked for. The error text
    // is built before close, which could overwrite errno.
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s, SOMAXCONN) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        *error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        close(s);
        return false;
    }
    // Accept keeps accepting until the call reports EAGAIN. On a blocking listener that last call
    // would stop the whole loop.
    devserver_detail::SetNonBlocking(s);
    *fd = s;
    *boundPort = ntohs(addr.sin_port);
    return true;
}

// The files are loaded first, then the store is opened, and the listeners come last, so no client
// can connect before the accounts are in place. An open list listener marks the server as started.
// A null error pointer is allowed.
bool DevServer::Start(std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (m_listFd >= 0) {
        *error = "already started";
        return false;
    }
    m_worldDir = ResolveWorldDir(m_options.world);
    if (!LoadWorldServerList(m_worldDir, &m_world, error)) return false;
    if (!LoadWorldAccounts(m_worldDir, &m_accounts, error)) return false;
    if (!LoadDevWorld(m_worldDir, &m_devWorld, error)) return false;
    // Read once here rather than at every sign-in.
    m_sessionTables.Load(m_devWorld);
    if (!m_devWorld.hasHero) {
        for (const WorldAccount& a : m_accounts) {
            if (!a.hero) continue;
            *error = "account " + a.uid + " has a hero but " + m_worldDir + " has no hero.xml";
            return false;
        }
    }
    // The reply must fit one frame; find out now rather than per request.
    {
        // Writes a trial reply with the texts of the world file and throws it away.
        // AnswerServerList relies on this check and drops a reply that does not fit without
        // telling anyone.
        Tessarine::NetPacket_ListGameServer probe(8);
        probe.servers.resize(m_world.servers.size());
        for (size_t i = 0; i < m_world.servers.size(); ++i) {
            const WorldServer& w = m_world.servers[i];
            probe.servers[i].name = devserver_detail::XStr(w.name);
            probe.servers[i].host = devserver_detail::XStr(w.host);
            for (const std::string& p : w.platforms)
                probe.servers[i].platforms.insert(devserver_detail::XStr(p));
        }
        Tessarine::NetWriteStream w;
        if (!probe.WriteFrame(w)) {
            *error = "the server list does not fit one frame";
            return false;
        }
    }
    // Both ends have to be non-blocking: the read end so that Run can drain it until it is empty,
    // the write end so that Wake never waits on a full pipe.
    if (pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (!m_options.transcript.empty()) {
        m_transcript = std::fopen(m_options.transcript.c_str(), "w");
        if (!m_transcript) {
            *error = "cannot write " + m_options.transcript + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!OpenStore(error)) return false;
    // Held open for Accept, which gives it up when descriptors run out. Failing to open it is no
    // error, since Accept then pauses instead.
    if (m_spareFd < 0) m_spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!OpenListener(m_options.listPort, &m_listFd, &m_listPort, error) ||
        !OpenListener(m_options.gamePort, &m_gameFd, &m_gamePort, error)) {
        // When only the game port failed, the list listener is already open. It is closed and set
        // back to -1, as otherwise the server would look started.
        if (m_listFd >= 0) close(m_listFd);
        m_listFd = -1;
        m_store.Close();
        return false;
    }
    Log(ListeningLine());
    return true;
}

// Merges the world's accounts into those of the database, and the database wins. If it holds a and
// b and the files name b and c, only c is written, and the log says 2 kept and 1 added. The merged
// list then replaces m_accounts, so this has to run after the files are loaded and before any
// session exists.
bool DevServer::OpenStore(std::string* error) {
    std::vector<WorldAccount> stored;
    if (!m_store.Open(m_options.dataDir, error)) return false;
    if (!m_store.LoadAccounts(&stored, error)) {
        m_store.Close();
        return false;
    }
    // What the database holds stays as it is; an account the world files
    // name and the database does not hold yet starts there, its token sealed
    // and its hero given its own GUID.
    size_t added = 0;
    for (WorldAccount& a : m_accounts) {
        if (FindAccount(stored, a.uid)) continue;
        // A full database does not stop the start: the account is left out with a log line and the
        // remaining ones are still looked at.
        if (stored.size() >= m_options.maxAccounts) {
            Log("database full: account " + a.uid + " of the world files is not added");
            continue;
        }
        if (a.hero && !NewHeroGuid(&a.guid)) {
            *error = "no random source for the heroes' GUIDs";
            m_store.Close();
            return false;
        }
        if (!m_store.Save(&a, SavedParts(), error)) {
            m_store.Close();
            return false;
        }
        // Copied after Save and not before, so the kept copy is the account as it stands once
        // saved.
        stored.push_back(a);
        ++added;
    }
    Log("database " + (m_store.Path().empty() ? std::string("in memory") : m_store.Path()) + ": " +
        std::to_string(stored.size() - added) + " accounts kept, " + std::to_string(added) + " added from " +
        m_worldDir + (m_worldDir.empty() || m_worldDir.back() == '/' ? "" : "/") + "accounts.xml");
    m_accounts = std::move(stored);
    return true;
}

// Saves the session's account after the session has acted and before its answers go out, so a
// client is not told of something the database refused. True also covers having nothing to save,
// such as no account signed in. On failure the session is set back through Unsaved, which gets the
// answers to change, so the caller should still deliver them. An id of 0 means no packet asked for
// it and is left out of the log line.
bool DevServer::Keep(Connection& c, const char* what, unsigned short id, std::vector<DevOutput>* replies) {
    if (!c.session || c.session->AccountUid().empty()) return true;
    WorldAccount* account = FindAccount(m_accounts, c.session->AccountUid());
    if (!account) return true;
    SavedParts parts;
    c.session->SaveParts(&parts);
    std::string error;
    if (m_store.Save(account, parts, &error)) return true;
    Log(c.Name() + " " + what + (id ? " " + std::to_string(id) : std::string()) +
        " refused, the database did not keep it: " + error);
    // What the database holds stands: an account it never wrote was made by
    // this request and goes again.
    if (m_store.Restore(account)) {
        c.session->Unsaved(id, account->saved, replies);
    } else {
        // account points into the vector, so its distance from the start is the index to erase.
        // After the erase the pointer no longer names this account, which is why Unsaved gets
        // empty parts here and not account->saved.
        m_accounts.erase(m_accounts.begin() + (account - m_accounts.data()));
        c.session->Unsaved(id, SavedParts(), replies);
    }
    return false;
}

// One byte is enough to end the poll in Run, and several bytes are drained together. With no pipe
// open it does nothing.
void DevServer::Wake() {
    if (m_wake[1] < 0) return;
    const char b = 1;
    ssize_t n = write(m_wake[1], &b, 1);
    (void)n;  // a full pipe already holds a wake-up
}

// The flag is set before the wake-up. The other way round, Run could drain the byte, find the flag
// still clear and sleep again.
void DevServer::Stop() {
    m_stop.store(true);
    Wake();
}

// Only raises a counter; each game connection notices by comparing it with the mark taken when it
// was accepted. With the counter going from 0 to 1, a connection marked 0 falls silent, while one
// accepted later is marked 1 and keeps answering.
void DevServer::SilenceGameConnections() {
    m_silenceRequests.fetch_add(1);
    Wake();
}

// More than a question: the first call after a silence request sets the flag and logs it, and
// nothing here clears the flag again. List connections are never silent. A silent connection stays
// open and is still read, but its frames get no answer.
bool DevServer::Silent(Connection& c) {
    if (c.list || c.closed) return false;
    if (!c.silent && m_silenceRequests.load() != c.silenceMark) {
        c.silent = true;
        Log(c.Name() + " silent: answers nothing from now on");
    }
    return c.silent;
}

// True means queued, not credited: CreditPayments does the work in the next round of Run. Zero
// yuan, an amount above the limit and a full queue are refused.
bool DevServer::CompletePayment(unsigned yuan, unsigned goodsNumber) {
    if (yuan == 0 || yuan > c_MaxPaymentYuan) return false;
    {
        std::lock_guard<std::mutex> hold(m_paymentsLock);
        if (m_payments.size() >= c_MaxPendingPayments) return false;
        m_payments.emplace_back(yuan, goodsNumber);
    }
    Wake();
    return true;
}

bool DevServer::BroadcastNotice(const std::string& text) {
    return QueueServerText(151, text);
}

bool DevServer::ModuleNotice(const std::string& text) {
    return QueueServerText(152, text);
}

bool DevServer::OpenPrivateDialog(const std::string& name) {
    return QueueServerText(391, name);
}

// Hands a text to the loop and returns at once; true says nothing about whether any session
// received it. The lock is released before the wake-up, so the loop does not wake only to wait for
// it.
bool DevServer::QueueServerText(unsigned short id, const std::string& text) {
    if (text.empty() || text.size() > c_MaxServerTextBytes) return false;
    {
        std::lock_guard<std::mutex> hold(m_textsLock);
        if (m_texts.size() >= c_MaxPendingTexts) return false;
        m_texts.emplace_back(id, text);
    }
    Wake();
    return true;
}

// The size is checked before the header is read, so a short buffer is never read past its end. The
// length in the header must equal the real size, because a mismatch would put the receiver's
// cutting of the stream out of step.
bool DevServer::SendRawFrame(const std::vector<char>& frame) {
    if (frame.size() < Tessarine::c_NetFrameHeaderSize || frame.size() > 65535 ||
        Tessarine::NetFrameLength(reinterpret_cast<const uint8_t*>(frame.data())) != frame.size())
        return false;
    {
        std::lock_guard<std::mutex> hold(m_textsLock);
        if (m_rawFrames.size() >= c_MaxPendingTexts) return false;
        m_rawFrames.push_back(frame);
    }
    Wake();
    return true;
}

// Swaps the queues out under the lock and sends without it, so a caller never waits for sockets.
// What is queued meanwhile goes out in a later round. All texts go before the raw frames, whatever
// order they were queued in.
void DevServer::SendServerTexts() {
    std::vector<std::pair<unsigned short, std::string>> texts;
    std::vector<std::vector<char>> rawFrames;
    {
        std::lock_guard<std::mutex> hold(m_textsLock);
        texts.swap(m_texts);
        rawFrames.swap(m_rawFrames);
    }
    for (const auto& text : texts) {
        unsigned sent = 0;
        for (const auto& c : m_connections) {
            // Sending may close a connection in the middle of this loop. That only marks it, so
            // the iteration stays valid and the next text skips it. Silent stands last because it
            // can change the connection and write to the log.
            if (c->closed || c->closing || !c->session || !c->session->HasHero() || Silent(*c)) continue;
            std::vector<DevOutput> outputs;
            c->session->OnServerText(text.first, text.second, &outputs);
            Deliver(*c, outputs);
            ++sent;
        }
        Log("server text " + std::to_string(text.first) + " of " + std::to_string(text.second.size()) +
            " bytes: " + std::to_string(sent) + " sessions");
    }
    for (const std::vector<char>& frame : rawFrames) {
        unsigned sent = 0;
        for (const auto& c : m_connections) {
            if (c->closed || c->closing || !c->session || !c->session->HasHero() || Silent(*c)) continue;
            Send(*c, frame);
            ++sent;
        }
        Log("raw frame id=" + std::to_string(Tessarine::NetFrameId(reinterpret_cast<const uint8_t*>(frame.data()))) +
            " of " + std::to_string(frame.size()) + " bytes: " + std::to_string(sent) + " sessions");
    }
}

// Sends the texts of the two timed switches once they are due. Each moment is set back to -1
// before its text is made, so it fires only once. The caller has to make sure that the connection
// has a session.
void DevServer::SendSwitchTexts(Connection& c, int64_t nowMs) {
    std::vector<DevOutput> outputs;
    if (c.noticeAtMs >= 0 && nowMs >= c.noticeAtMs) {
        c.noticeAtMs = -1;
        Log(c.Name() + " notices after " + std::to_string(m_options.noticeAfterSeconds) + " s");
        c.session->OnServerText(151, c_SwitchNoticeText, &outputs);
        c.session->OnServerText(152, c_SwitchModuleNoticeText, &outputs);
    }
    if (c.privateAtMs >= 0 && nowMs >= c.privateAtMs) {
        c.privateAtMs = -1;
        if (m_devWorld.chat.present) {
            Log(c.Name() + " private chat opened after " + std::to_string(m_options.privateAfterSeconds) + " s");
            c.session->OnServerText(391, m_devWorld.chat.name, &outputs);
        } else {
            Log(c.Name() + " no chat partner in the town: no private chat to open");
        }
    }
    Deliver(c, outputs);
}

// Credits a payment to every session with a hero, not to one payer: with two heroes signed in,
// both get it. A session whose save failed is not counted, but it is still sent its answers, which
// Keep has changed by then.
void DevServer::CreditPayments() {
    std::vector<std::pair<unsigned, unsigned>> payments;
    {
        std::lock_guard<std::mutex> hold(m_paymentsLock);
        payments.swap(m_payments);
    }
    for (const auto& payment : payments) {
        unsigned credited = 0;
        for (const auto& c : m_connections) {
            if (c->closed || c->closing || !c->session || !c->session->HasHero() || Silent(*c)) continue;
            std::vector<DevOutput> outputs;
            c->session->OnPayment(payment.first, payment.second, &outputs);
            const bool kept = Keep(*c, "payment", 0, &outputs);
            Deliver(*c, outputs);
            if (kept) ++credited;
        }
        Log("payment of " + std::to_string(payment.first) + " yuan for goods " + std::to_string(payment.second) +
            ": " + std::to_string(credited) + " sessions credited");
    }
}

// Each round sets up the poll, waits, takes the queued requests, serves the sockets, runs the due
// steps, closes idle connections, accepts new ones and at last removes the closed. It returns at
// once when Start has not opened the listeners, and it blocks its thread until Stop or a failed
// poll.
void DevServer::Run() {
    if (m_listFd < 0 || m_gameFd < 0) return;
    std::vector<pollfd> fds;
    while (!m_stop.load()) {
        fds.clear();
        const int64_t now = NowMs();
        if (m_acceptPausedUntilMs >= 0 && now >= m_acceptPausedUntilMs) m_acceptPausedUntilMs = -1;
        // Listeners wait while accepting is paused.
        const short accepting = m_acceptPausedUntilMs < 0 ? POLLIN : 0;
        // The positions are fixed: 0 is the wake pipe, 1 the list listener, 2 the game listener,
        // and 3 + i is connection i. That holds because the connection list grows only in Accept
        // and shrinks only at the end of the round.
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listFd, accepting, 0});
        fds.push_back({m_gameFd, accepting, 0});
        for (const auto& c : m_connections) {
            // Writing is polled only while something waits to be sent; an idle socket is nearly
            // always writable and would make poll return at once for ever. A closing connection
            // asks for no input, but poll still reports its hang-up.
            short events = c->closing ? 0 : POLLIN;
            if (c->outSent < c->out.size() || (c->session && c->session->HasFileChunk())) events |= POLLOUT;
            fds.push_back({c->fd, events, 0});
        }
        // The town's wanderers wake the loop when their next step is due,
        // and so does a connection about to fall silent or idle, and the end
        // of a pause in accepting.
        int64_t wait = m_acceptPausedUntilMs >= 0 ? m_acceptPausedUntilMs - now : -1;
        for (const auto& c : m_connections) {
            for (int64_t at : {m_options.idleTimeoutMs > 0 ? c->lastActivityMs + m_options.idleTimeoutMs : -1,
                               SignInDueMs(*c)}) {
                if (at < 0) continue;
                // A moment already past counts as 0, because a negative timeout would make poll
                // wait without end. With the last activity at 10000, an idle limit of 60000 and
                // now at 65000, the wait is 5000 ms.
                const int64_t due = std::max<int64_t>(0, at - now);
                if (wait < 0 || due < wait) wait = due;
            }
        }
        int timeout = wait < 0 ? -1 : static_cast<int>(std::min<int64_t>(wait, INT32_MAX));
        for (const auto& c : m_connections) {
            if (c->closed || !c->session || c->silent) continue;
            // After a step the database did not keep, the retry time replaces the session's own.
            // The step is still due, and asking for it would give no wait and turn the loop into a
            // busy one.
            int64_t in = c->stepsWaitUntilMs > now ? c->stepsWaitUntilMs - now : c->session->NextStepIn(now);
            for (const int64_t at : {c->silentAtMs, c->noticeAtMs, c->privateAtMs}) {
                if (at < 0) continue;
                const int64_t due = at > now ? at - now : 0;
                if (in < 0 || due < in) in = due;
            }
            if (in >= 0 && (timeout < 0 || in < timeout))
                timeout = static_cast<int>(std::min<int64_t>(in, INT32_MAX));
        }
        int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
        if (ready < 0) {
            // A signal only interrupted the wait: the next round tests the stop flag and works out
            // its timeouts afresh.
            if (errno == EINTR) continue;
            Log(std::string("poll failed: ") + std::strerror(errno));
            break;
        }
        if (fds[0].revents) {
            // The pipe is emptied before the queues are read. A request that arrives in between
            // leaves its byte for the next poll, so it cannot be overlooked.
            char drain[64];
            while (read(m_wake[0], drain, sizeof(drain)) > 0) {
            }
        }
        if (m_stop.load()) break;
        CreditPayments();
        SendServerTexts();
        // Connections accepted now are polled from the next round on.
        const size_t served = m_connections.size();
        for (size_t i = 0; i < served; ++i) {
            Connection& c = *m_connections[i];
            const short re = fds[3 + i].revents;
            if (c.closed || !re) continue;
            // The peer is gone and the rest of the output cannot reach it. Without closing here,
            // poll would report the hang-up again at once in every round.
            if (c.closing && (re & (POLLHUP | POLLERR))) {
                CloseConnection(c, c.closeWhy);
                continue;
            }
            // Hang-ups and errors go through the read as well, so bytes still waiting are handled
            // and recv supplies the reason for the close.
            if (!c.closing && (re & (POLLIN | POLLHUP | POLLERR))) ReadFrom(c);
            if (!c.closed && (re & POLLOUT)) {
                // Sending frees room in the output, and the next pieces of a file are then added.
                Flush(c);
                PumpFiles(c);
            }
        }
        // Read after the sockets were served, because that work takes time; it is then the one
        // time used for the steps and the idle check of this round.
        const int64_t stepTime = NowMs();
        for (size_t i = 0; i < served; ++i) {
            Connection& c = *m_connections[i];
            if (c.silentAtMs >= 0 && stepTime >= c.silentAtMs && !c.silent) {
                c.silent = true;
                Log(c.Name() + " silent after " + std::to_string(m_options.silentAfterSeconds) +
                    " s: answers nothing from now on");
            }
            if (c.closed || c.closing || !c.session || Silent(c)) continue;
            SendSwitchTexts(c, stepTime);
            if (c.closed || c.closing || stepTime < c.stepsWaitUntilMs) continue;
            std::vector<DevOutput> steps;
            c.session->Step(stepTime, &steps);
            // A step that tells nothing changed nothing the client knows.
            if (!steps.empty()) {
                if (Keep(c, "step", 0, &steps)) {
                    c.unsavedStepTold = false;
                } else {
                    c.stepsWaitUntilMs = stepTime + c_UnsavedStepRetryMs;
                    // While the database keeps refusing, the client is told only of the first
                    // failure. The retries stay quiet until a step is kept, which clears the mark.
                    if (c.unsavedStepTold) steps.clear();
                    c.unsavedStepTold = true;
                }
            }
            Deliver(c, steps);
        }
        // At the steps' time: a later reading could find idle a connection
        // that the steps due by then would have talked to.
        CloseIdle(stepTime);
        if (fds[1].revents & POLLIN) Accept(m_listFd, true);
        if (fds[2].revents & POLLIN) Accept(m_gameFd, false);
        // The index moves on only when nothing was erased, since an erase brings the next
        // connection to the same place.
        for (size_t i = 0; i < m_connections.size();) {
            if (m_connections[i]->closed)
                m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    CloseAll();
    // A clean stop leaves nothing waiting in the log.
    std::string error;
    if (!m_store.Checkpoint(&error)) Log("database not checkpointed at the stop: " + error);
}

// Takes every waiting connection in one go and returns when none is left. Each one is refused or
// given its state, and game connections get their session here, fully set up before their first
// frame can be read.
void DevServer::Accept(int listenFd, bool list) {
    const std::string kind = list ? "list" : "game";
    for (;;) {
        sockaddr_in addr;
        socklen_t addrLen = sizeof(addr);
        std::memset(&addr, 0, sizeof(addr));
        int fd =
            accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &addrLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && m_spareFd >= 0) {
            // Out of descriptors: the spare lets the waiting connection in
            // only to refuse it, or the listener would stay readable for ever.
            close(m_spareFd);
            addrLen = sizeof(addr);
            fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &addrLen, SOCK_CLOEXEC);
            // Saved because Log, close and open below may change errno. If this second accept
            // failed too, the value is put back, so the checks further down see the reason:
            // EAGAIN, for one, means the waiting client has left.
            const int acceptError = errno;
            if (fd >= 0) {
                Log(kind + " connection from " + devserver_detail::AddressText(addr.sin_addr.s_addr) +
                    " refused: out of descriptors");
                close(fd);
            }
            m_spareFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd >= 0) continue;
            errno = acceptError;
        }
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // none left
            // Nothing to refuse with: wait a little rather than spin.
            Log(kind + " accept failed: " + std::strerror(errno) + "; accepting again shortly");
            // Run polls the listeners for nothing until this time. CloseConnection lifts the pause
            // early, as it frees a descriptor.
            m_acceptPausedUntilMs = NowMs() + devserver_detail::c_AcceptPauseMs;
            return;
        }
        if (const char* why = RefusalOf(fd)) {
            Log(kind + " connection from " + devserver_detail::AddressText(addr.sin_addr.s_addr) +
                " refused: " + why);
            close(fd);
            continue;
        }
        std::unique_ptr<Connection> c(new Connection());
        c->fd = fd;
        c->list = list;
        c->number = m_nextConnection++;
        c->silenceMark = m_silenceRequests.load();
        c->lastActivityMs = NowMs();
        c->unsignedSinceMs = c->lastActivityMs;
        // Called before the new connection joins the list, which is why the count inside adds one
        // for it.
        MakeRoomForUnsigned();
        if (!list) {
            c->session.reset(new DevSession(m_devWorld, m_accounts));
            DevSession* session = c->session.get();
            // Runs before this session signs in and ends the others on the same account. The raw
            // pointer stays right when Resume moves the session to another connection, because
            // moving a unique_ptr does not move the object.
            session->SetBeforeSignIn([this, session](const std::string& uid) { EndOtherSessions(session, uid); });
            session->SetAccountLimit(m_options.maxAccounts);
            // The ledgers belong to the server and are shared by its sessions, so a hero who comes
            // back on another connection finds the same entries.
            c->session->SetRewardLedger(&m_rewardLedger);
            c->session->SetActiveLedger(&m_activeLedger);
            c->session->SetTowerLedger(&m_towerLedger);
            c->session->SetActivityLedger(&m_activityLedger);  // the game activities
            c->session->SetTimedLedger(&m_timedLedger);
            c->session->SetLoginRewardLedger(&m_loginRewardLedger);
            m_sessionTables.HandTo(*c->session);
        }
        Log(c->Name() + " open");
        m_connections.push_back(std::move(c));
    }
}

// The system hands out the lowest free descriptor, so a high number means that nearly all are in
// use. With a limit of 1024, numbers from 1024 less the reserve upward are refused, which leaves
// some for the database and other files. Null means the connection may stay.
const char* DevServer::RefusalOf(int fd) const {
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(fd) + c_ReservedDescriptors >= files.rlim_cur)
        return "out of descriptors";
    return nullptr;
}

// List connections count as not signed in for as long as they are open, and so does a game
// connection whose session has been taken away.
bool DevServer::Unsigned(const Connection& c) {
    return !c.closed && (c.list || !c.session || c.session->AccountUid().empty());
}

// Keeps the connections that are not signed in, the coming one included, within the limit; 0
// switches the limit off. Signed-in players are never closed for this.
void DevServer::MakeRoomForUnsigned() {
    if (m_options.maxUnsignedConnections == 0) return;
    std::vector<Connection*> waiting;
    for (const auto& c : m_connections)
        if (Unsigned(*c)) waiting.push_back(c.get());
    if (waiting.size() < m_options.maxUnsignedConnections) return;
    // The oldest waits go first: a player's sign-in follows its connection
    // at once.
    std::sort(waiting.begin(), waiting.end(), [](const Connection* a, const Connection* b) {
        return a->unsignedSinceMs != b->unsignedSinceMs ? a->unsignedSinceMs < b->unsignedSinceMs
                                                        : a->number < b->number;
    });
    // The one added stands for the connection about to join. With a limit of 3 and 3 waiting, 3 +
    // 1 - 3 = 1 is closed, so 2 and the new one remain. The early return above keeps the
    // subtraction from going below zero.
    const size_t excess = waiting.size() + 1 - m_options.maxUnsignedConnections;
    for (size_t i = 0; i < excess; ++i)
        CloseConnection(*waiting[i], "room made for a new connection: too many not signed in");
}

// The sign-in wait starts again only when a signed-in connection becomes signed out. Failed logins
// on one that never signed in do not renew it, so repeated tries cannot put off the timeout.
void DevServer::NoteSignedIn(Connection& c) {
    const bool signedIn = !Unsigned(c);
    if (c.signedIn && !signedIn) c.unsignedSinceMs = NowMs();
    c.signedIn = signedIn;
}

// The moment the connection is closed unless it signs in, or -1 when there is none. Opened at 2000
// with a timeout of 30000, it is due at 32000. List connections have no such moment and fall only
// under the idle limit.
int64_t DevServer::SignInDueMs(const Connection& c) const {
    if (c.list || m_options.signInTimeoutMs <= 0 || !Unsigned(c)) return -1;
    return c.unsignedSinceMs + m_options.signInTimeoutMs;
}

// Ends the other live sessions of an account and forgets its held ones, so that one session at a
// time changes it. The save comes first, while the old session still has its state, and happens
// before the new sign-in goes on.
void DevServer::EndOtherSessions(const DevSession* self, const std::string& uid) {
    for (const auto& o : m_connections) {
        if (o->closed || !o->session || o->session.get() == self || o->session->AccountUid() != uid) continue;
        std::vector<DevOutput> dropped;  // it is closed: nothing more is told
        Keep(*o, "last save", 0, &dropped);
        Log(o->Name() + " signed in elsewhere: saved and closed");
        // Not held for a resume: the account goes on where it signed in now.
        o->session.reset();
        CloseConnection(*o, "signed in elsewhere");
    }
    m_lost.erase(std::remove_if(m_lost.begin(), m_lost.end(),
                                [&](const LostSession& l) { return l.session->AccountUid() == uid; }),
                 m_lost.end());
}

// Every moment kept in this class is compared with this clock. If the options supply one, all the
// timers follow it, though poll still sleeps in real time.
int64_t DevServer::NowMs() const {
    return m_options.clock ? m_options.clock() : devserver_detail::SteadyMs();
}

// Frames in either direction renew the activity time, so a client that pings is not idle. The
// sign-in limit does not look at activity and closes even a busy connection that never signs in.
// When both are due the log says idle.
void DevServer::CloseIdle(int64_t nowMs) {
    for (auto& c : m_connections) {
        if (c->closed) continue;
        const int64_t signInDue = SignInDueMs(*c);
        if (m_options.idleTimeoutMs > 0 && nowMs - c->lastActivityMs >= m_options.idleTimeoutMs)
            CloseConnection(*c, "idle");
        else if (signInDue >= 0 && nowMs >= signInDue)
            CloseConnection(*c, "not signed in in time");
    }
}

void DevServer::ReadFrom(Connection& c) {
    if (c.closed || c.closing) return;
    // Grows only when full, doubling from 4096 to 8192 and on up to the cap. There has to be room
    // left after this: recv asked for 0 bytes returns 0, which would be taken for the peer
    // closing.
    if (c.inCount == c.in.size() && c.in.size() < devserver_detail::c_ReceiveBufferBytes)
        c.in.resize(std::min(devserver_detail::c_ReceiveBufferBytes,
                             std::max(devserver_detail::c_FirstReceiveBytes, 2 * c.in.size())));
    const size_t room = c.in.size() - c.inCount;
    ssize_t n = recv(c.fd, c.in.data() + c.inCount, room, 0);
    if (n < 0) {
        // Nothing was lost in these cases; the next poll reports the socket again when there is
        // data.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        CloseConnection(c, std::strerror(errno));
        return;
    }
    if (n == 0) {
        CloseConnection(c, "peer closed");
        return;
    }
    c.inCount += static_cast<size_t>(n);
    Tessarine::NetFrameCut cut = Tessarine::NetCutFrames(
        c.in.data(), c.inCount,
        [&](const uint8_t* frame, size_t length) { return OnFrame(c, frame, length); });
    // A frame's handler may have closed the connection, so its leftover bytes no longer matter.
    if (c.closed || c.closing) return;
    if (cut.dropAll) {
        // The stream is out of step; nothing after this can be trusted.
        CloseConnection(c, "frame length below 4");
        return;
    }
    if (cut.consumed) {
        // The start of an unfinished frame moves to the front, where the next read continues it.
        // The two ranges may overlap, which memcpy does not allow.
        std::memmove(c.in.data(), c.in.data() + cut.consumed, c.inCount - cut.consumed);
        c.inCount -= cut.consumed;
    }
}

// Returns whether the cutting of further frames may go on: false once this one has closed the
// connection or started its closing. A frame on a silent connection is logged and counts as
// activity, but does nothing else.
bool DevServer::OnFrame(Connection& c, const uint8_t* frame, size_t length) {
    c.lastActivityMs = NowMs();
    LogFrame(c, true, frame, length);
    const unsigned short id = Tessarine::NetFrameId(frame);
    if (c.list) {
        // The list port answers this one request and ignores other ids. A request whose body
        // cannot be read gets no answer either.
        if (id == 17) {
            Tessarine::NetPacket_IntIntString ask(0);
            Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
            if (ask.ReadStream(in)) AnswerServerList(c);
        }
    } else if (c.session && !Silent(c)) {
        // Handled here and not by the session, because a resume replaces the session itself.
        if (id == 156) {
            Resume(c, frame, length);
            return !c.closed && !c.closing;
        }
        std::vector<DevOutput> replies;
        c.session->OnFrame(frame, length, &replies);
        // Pings and the handshake change nothing to keep.
        if (id != 10 && id != 6) Keep(c, "request", id, &replies);
        // After the write: a login it did not keep left the session signed out.
        NoteSignedIn(c);
        Deliver(c, replies);
        // The hero is now live on this connection, so an older held session must not be resumed
        // beside it. The session is tested again because delivering the answers may have closed
        // the connection and moved it away.
        if (id == 34 && c.session && c.session->HasHero())
            DropLostSessions(c.session->HeroName(), c.session->HeroGuid());
        PumpFiles(c);
    }
    return !c.closed && !c.closing;
}

// Gives a new connection the session of one that dropped, if both the hero's name and GUID match.
// The connection must have done the handshake and have no hero yet. The refusals differ in the log
// but get the same frame.
void DevServer::Resume(Connection& c, const uint8_t* frame, size_t length) {
    Tessarine::NetPacket_StringString ask(0);
    Tessarine::NetReadStream in(frame, static_cast<unsigned long>(length));
    const char* why = nullptr;
    std::string name;
    _GUID guid = {};
    if (!ask.ReadStream(in)) {
        why = "unreadable";
    } else if (!c.session->Handshaken()) {
        why = "before the handshake";
    } else if (c.session->HasHero()) {
        why = "a hero is signed in on this connection";
    } else {
        name = devserver_detail::Str(ask.str1);
        const std::string guidText = devserver_detail::Str(ask.str2);
        // A text with a NUL inside is not the GUID it starts with.
        if (guidText.find('\0') == std::string::npos) guid = _String2Guid(guidText.c_str());
    }
    auto lost = m_lost.end();
    if (!why && !(guid == _GUID())) {
        lost = std::find_if(m_lost.begin(), m_lost.end(),
                            [&](const LostSession& l) { return l.name == name && l.guid == guid; });
    }
    if (!why && lost == m_lost.end()) why = "no lost session of that hero name and GUID";
    if (why) {
        Log(c.Name() + " resume refused: " + why);
        Send(c, ResumeRefusedFrame());
        // Closing at once could throw away the refusal just queued, so the close waits until it
        // has been sent.
        CloseWhenFlushed(c, "resume refused");
        return;
    }
    // The connection's own fresh session is destroyed here and the held one takes its place,
    // ledgers and sign-in callback included. The entry is erased after the move, since that
    // invalidates the iterator.
    c.session = std::move(lost->session);
    m_lost.erase(lost);
    NoteSignedIn(c);
    Log(c.Name() + " resumes the lost session of " + name);
    std::vector<DevOutput> replies;
    c.session->Resume(&replies);
    Deliver(c, replies);
}

// Moves the session out of a closing connection, whose own pointer is null afterwards, so code
// that may have closed a connection must test it. A hero has at most one held session, and a full
// list drops its front entry, which is the oldest.
void DevServer::HoldLostSession(Connection& c) {
    DevSession& s = *c.session;
    for (const auto& other : m_connections) {
        if (other.get() == &c || other->closed || !other->session || !other->session->HasHero()) continue;
        if (other->session->HeroName() == s.HeroName() && other->session->HeroGuid() == s.HeroGuid()) {
            Log(c.Name() + " hero not held: signed in on " + other->Name());
            return;
        }
    }
    DropLostSessions(s.HeroName(), s.HeroGuid());
    if (m_lost.size() >= c_MaxLostSessions) m_lost.erase(m_lost.begin());
    LostSession held;
    held.name = s.HeroName();
    held.guid = s.HeroGuid();
    held.session = std::move(c.session);
    m_lost.push_back(std::move(held));
    Log(c.Name() + " hero held for a resume");
}

void DevServer::DropLostSessions(const std::string& name, const _GUID& guid) {
    m_lost.erase(std::remove_if(m_lost.begin(), m_lost.end(),
                                [&](const LostSession& l) { return l.name == name && l.guid == guid; }),
                 m_lost.end());
}

// An output is either a note, which only goes to the log, or a frame to send. The loop stops once
// the connection is closed, because a send can close it partway through.
void DevServer::Deliver(Connection& c, const std::vector<DevOutput>& outputs) {
    for (const DevOutput& r : outputs) {
        if (c.closed) break;
        if (!r.note.empty()) {
            Log(c.Name() + " " + r.note);
            continue;
        }
        Send(c, r.frame);
        // The first map entry of the run arms the --silent-after,
        // --notice-after and --private-after switches.
        if (c.closed || r.frame.size() < Tessarine::c_NetFrameHeaderSize ||
            Tessarine::NetFrameId(reinterpret_cast<const uint8_t*>(r.frame.data())) != 44)
            continue;
        const int64_t now = NowMs();
        // The used marks belong to the server and not to the connection, so a client that
        // reconnects and enters a map again is not cut a second time. With 5 seconds set and the
        // entry at 20000, the moment is 25000.
        if (m_options.silentAfterSeconds >= 0 && !m_silenceTimerUsed) {
            m_silenceTimerUsed = true;
            c.silentAtMs = now + static_cast<int64_t>(m_options.silentAfterSeconds) * 1000;
        }
        if (m_options.noticeAfterSeconds >= 0 && !m_noticeTimerUsed) {
            m_noticeTimerUsed = true;
            c.noticeAtMs = now + static_cast<int64_t>(m_options.noticeAfterSeconds) * 1000;
        }
        if (m_options.privateAfterSeconds >= 0 && !m_privateTimerUsed) {
            m_privateTimerUsed = true;
            c.privateAtMs = now + static_cast<int64_t>(m_options.privateAfterSeconds) * 1000;
        }
    }
}

void DevServer::AnswerServerList(Connection& c) {
    Tessarine::NetPacket_ListGameServer reply(8);
    reply.defaultIndex = static_cast<unsigned short>(m_world.defaultIndex);
    for (const WorldServer& w : m_world.servers) {
        Tessarine::NetPacket_ListGameServer::ServerRecord rec;
        rec.name = devserver_detail::XStr(w.name);
        rec.host = devserver_detail::XStr(w.host);
        // A port of 0 in the world file means this server's own game port, which may differ from
        // run to run.
        rec.port = w.port ? w.port : static_cast<unsigned int>(m_gamePort);
        rec.serverId = static_cast<unsigned char>(w.id);
        for (const std::string& p : w.platforms) rec.platforms.insert(devserver_detail::XStr(p));
        reply.servers.push_back(rec);
    }
    Tessarine::NetWriteStream out;
    if (!reply.WriteFrame(out)) return;  // checked at start; ports never grow a frame
    Send(c, std::vector<char>(out.buffer.begin(), out.buffer.end()));
}

// Adds pieces of a file only while the pending output is below the mark, so a large file does not
// run into the limit in Send. Run continues it when the socket can take more. NextFileChunk stands
// last in the condition, so no piece is taken that could not be sent.
void DevServer::PumpFiles(Connection& c) {
    DevFrame chunk;
    while (!c.closed && !c.closing && !Silent(c) && c.session &&
           c.out.size() - c.outSent < c_FileChunkHighWater && c.session->NextFileChunk(&chunk))
        Send(c, chunk);
}

void DevServer::Send(Connection& c, const std::vector<char>& frame) {
    if (c.closed || frame.size() < Tessarine::c_NetFrameHeaderSize) return;
    // Counts only unsent bytes. A client that stops reading is cut here instead of making the
    // buffer grow without limit.
    if (c.out.size() - c.outSent + frame.size() > c_MaxPendingOutput) {
        CloseConnection(c, "client does not read");
        return;
    }
    c.lastActivityMs = NowMs();
    LogFrame(c, false, reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    c.out.insert(c.out.end(), frame.begin(), frame.end());
    Flush(c);
}

// Sends as much as the socket takes; the rest stays and Run polls for writing. Because it is
// called from Send, most answers leave without waiting for another round. It may close the
// connection, so callers have to check afterwards.
void DevServer::Flush(Connection& c) {
    while (!c.closed && c.outSent < c.out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the process.
        ssize_t n = send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            CloseConnection(c, std::strerror(errno));
            return;
        }
        c.outSent += static_cast<size_t>(n);
    }
    if (c.outSent == c.out.size()) {
        c.out.clear();
        c.outSent = 0;
        if (c.closing) CloseConnection(c, c.closeWhy);
    }
}

// Stops reading and closes as soon as the output is empty, which may be during this very call if
// nothing is pending.
void DevServer::CloseWhenFlushed(Connection& c, const char* why) {
    if (c.closed || c.closing) return;
    c.closing = true;
    c.closeWhy = why;
    Flush(c);
}

// Repeated calls do nothing. The entry stays in the list, but its session may be moved to the held
// ones when it has a hero. During a stop nothing is held, as nobody could resume it.
void DevServer::CloseConnection(Connection& c, const char* why) {
    if (c.closed) return;
    c.closed = true;
    close(c.fd);
    c.fd = -1;
    Log(c.Name() + " close: " + why);
    // A descriptor came free.
    m_acceptPausedUntilMs = -1;
    if (!c.list && c.session && c.session->HasHero() && !m_stop.load()) HoldLostSession(c);
}

void DevServer::CloseAll() {
    for (auto& c : m_connections) CloseConnection(*c, "server stopping");
    m_connections.clear();
}

void DevServer::LogFrame(const Connection& c, bool fromClient, const uint8_t* frame, size_t length) {
    if (!m_transcript) return;
    using namespace Tessarine;
    const unsigned short id = NetFrameId(frame);
    // Directions are named from the client's side, so what the client sends is looked up as sent.
    // The list port has its own table, because the same id can mean another packet there.
    const NetDirection dir = fromClient ? NetDirection_Sent : NetDirection_Received;
    const PacketIdInfo* info = c.list ? FindSvrlistPacketId(dir, id) : FindPacketId(dir, id);
    std::string line = c.Name() + (fromClient ? " c>s" : " s>c") + " id=" + std::to_string(id) +
                       " len=" + std::to_string(length) + " " + (info ? info->name : "?");
    const NetPacketClass* cls = NetPacketRegistry::Instance().Find(dir, id, c.list);
    if (cls && cls->describe) {
        std::unique_ptr<NetPacket> packet = cls->create(id);
        NetReadStream in(frame, static_cast<unsigned long>(length));
        if (packet && packet->ReadStream(in)) {
            // The flag tells the field writer that the packet is a secret one.
            NetFieldLine fields(IsSecretPacket(id));
            if (cls->describe(*packet, fields) && !fields.Text().empty()) line += " " + fields.Text();
        } else {
            line += " (unreadable)";
        }
    }
    Log(line);
}

// The one way into the transcript, so that no line skips WithoutGuids. Flushing after each line
// keeps what was written even if the process dies, at the cost of a write per line.
void DevServer::Log(const std::string& line) {
    if (!m_transcript) return;
    std::fputs(WithoutGuids(line).c_str(), m_transcript);
    std::fputc('\n', m_transcript);
    std::fflush(m_transcript);
}

}  // namespace devserver

#pragma once
// The local game server and server-list service: two listening sockets on
// 127.0.0.1, one poll() loop serving every connection, frames cut both ways,
// the server list answered from the world folder, every game frame handed to
// the connection's session (DevSession), and a transcript line for every
// frame. A tool for tests and the demo: plain, deterministic, bounded.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevLogin.h"
#include "devserver/DevSession.h"
#include "devserver/DevStore.h"
#include "devserver/DevWorld.h"

namespace devserver {

struct DevServerOptions {
    int listPort = 0;  // 0: any free port
    int gamePort = 0;
    std::string world = "assets/devserver/";
    std::string transcript;  // empty: no transcript
    // The folder of the database that keeps the players' progress
    // (DevStore); empty: a database in memory, gone when the server stops.
    std::string dataDir;
    // Seconds after its first map entry (44) the first game connection to
    // reach the town stops answering (once a run), so that the client's
    // heartbeat cuts it; -1: never.
    int silentAfterSeconds = -1;
    // Seconds after its first map entry (44) the first game connection to
    // reach the town gets a system broadcast (151) and a module notice
    // (152), or the private chat with the town's chat partner opened (391);
    // once a run each; -1: never.
    int noticeAfterSeconds = -1;
    int privateAfterSeconds = -1;
    // A connection with no frame either way for this long is closed; 0:
    // never. The client pings only after 60 s without a frame from us (one
    // tick a second, 60 quiet ticks), so a client that hears nothing from us
    // speaks at least once a minute, while one we keep talking to may stay
    // quiet: 180 s leaves room for two missed pings.
    int64_t idleTimeoutMs = 180000;
    // Every local player connects from the same address, so what bounds the
    // connections is whether they signed in. A game connection not signed in
    // (a login, 34, accepted, or a session resumed, 156) this long after it
    // opened, or after a login that left it signed out, is closed whatever it
    // sends, pings included; 0: never.
    int64_t signInTimeoutMs = 30000;
    // Connections not signed in held at once (the server-list ones and the
    // game ones before their login): a new one past it closes the oldest of
    // them, logged, so that idle connections cannot keep a player out;
    // 0: no limit. A signed-in account has one connection (a new login of it
    // ends the older one).
    size_t maxUnsignedConnections = 1024;
    // Accounts kept at most; a login that would make one more is refused.
    size_t maxAccounts = c_MaxAccounts;
    // The server's clock in milliseconds, for tests that step it; empty: the
    // steady clock.
    std::function<int64_t()> clock;
};

// Parses the command line (argv[0] is the program). False with a message for
// an unknown option, a missing value or a port outside 0..65535; *help is set
// for --help.
bool ParseDevServerOptions(int argc, const char* const* argv, DevServerOptions* out, std::string* error,
                           bool* help);
const char* DevServerUsage();

// One entry of servers.xml. Port 0 stands for this devserver's game port.
struct WorldServer {
    std::string name;
    std::string host;
    unsigned int port = 0;
    unsigned int id = 0;
    std::vector<std::string> platforms;
};

struct WorldServerList {
    unsigned int defaultIndex = 0;
    std::vector<WorldServer> servers;
};

// Reads <dir>/servers.xml. False with a message when the file is missing,
// too large, malformed or holds values out of range.
bool LoadWorldServerList(const std::string& dir, WorldServerList* out, std::string* error);

// The line with every GUID-shaped run hidden: 32 or more hex digits (a GUID
// field's bytes), or hex digits and dashes starting "XXXXXXXX-" (a GUID's
// text, also one cut short). GUIDs open sessions, so no log shows one.
std::string WithoutGuids(const std::string& line);

// The folder the world is read from: an absolute path as it is; a relative
// one against the working directory, else against the repository.
std::string ResolveWorldDir(const std::string& dir);

class DevServer {
public:
    // Descriptors left free for the transcript, the store and the like: an
    // accepted connection that would use one of them is refused.
    static const int c_ReservedDescriptors = 32;
    // Unsent bytes a connection may hold before it is dropped as stuck.
    static const size_t c_MaxPendingOutput = 1u << 20;
    // Pushed-file chunks are queued only while less than this is unsent.
    static const size_t c_FileChunkHighWater = 64 * 1024;
    // Sessions held after their connection dropped, for a resume (156);
    // the oldest goes first.
    static const size_t c_MaxLostSessions = 16;
    // A connection whose step the database did not keep steps again after
    // this long, not at once: the step would be due again at once.
    static const int64_t c_UnsavedStepRetryMs = 2000;
    static const int c_MaxSilentAfterSeconds = 86400;
    // Ids whose string fields are credentials, tokens, payment orders or
    // redeem codes: lengths only.
    static bool IsSecretPacket(unsigned short id);

    explicit DevServer(const DevServerOptions& options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Loads the world (server list, accounts, hero, subjects, tips), opens
    // the database (the accounts of accounts.xml it does not hold yet are
    // added to it; what it holds stays), the transcript and both listeners.
    // False with a message (and nothing left open) on failure.
    bool Start(std::string* error);
    // Serves until Stop(); closes every connection on the way out.
    void Run();
    // Safe from another thread and from a signal handler.
    void Stop();
    // Ends the loop's wait, from any thread: so a test that stepped the
    // clock has the loop look at it again.
    void Wake();
    // The game connections open now stop answering until they close: what
    // they send is logged and nothing else (a test switch: the client's
    // heartbeat then cuts the connection). Later connections answer as
    // usual. Safe from another thread.
    void SilenceGameConnections();

    // A payment made outside the game (a test, the demo): on the next loop
    // turn every signed-in game session is credited with it
    // (DevSession::OnPayment). False for 0 yuan, more than c_MaxPaymentYuan
    // or while c_MaxPendingPayments wait. Safe from another thread.
    bool CompletePayment(unsigned yuan, unsigned goodsNumber);
    static const unsigned c_MaxPaymentYuan = 100000;
    static const size_t c_MaxPendingPayments = 64;

    // Texts the server sends on its own (a test, the demo): on the next loop
    // turn every signed-in game session gets a system broadcast (151), a
    // module notice (152) or the private chat with that name opened (391).
    // False for an empty text, one above c_MaxServerTextBytes or while
    // c_MaxPendingTexts wait. Safe from another thread.
    bool BroadcastNotice(const std::string& text);
    bool ModuleNotice(const std::string& text);
    bool OpenPrivateDialog(const std::string& name);
    static const size_t c_MaxServerTextBytes = 1024;
    static const size_t c_MaxPendingTexts = 64;
    // A whole frame the server sends on its own (a test, the demo), after
    // the texts that wait: on the next loop turn every signed-in game
    // session gets it byte for byte. False unless its length field counts
    // exactly its bytes (4 to 65535), or while c_MaxPendingTexts wait.
    // Safe from another thread.
    bool SendRawFrame(const std::vector<char>& frame);

    int ListPort() const { return m_listPort; }
    int GamePort() const { return m_gamePort; }
    // "listening list=N game=M"
    std::string ListeningLine() const;
    const std::string& WorldDir() const { return m_worldDir; }

private:
    struct Connection;

    bool OpenListener(int port, int* fd, int* boundPort, std::string* error);
    void Accept(int listenFd, bool list);
    // The reason a new connection is refused, or null.
    const char* RefusalOf(int fd) const;
    // Whether a connection is open and not signed in.
    static bool Unsigned(const Connection& c);
    // Closes the oldest connections not signed in while a new one would
    // pass maxUnsignedConnections.
    void MakeRoomForUnsigned();
    // Notes when a game connection's session signed out (a refused login),
    // from which its sign-in time counts again.
    void NoteSignedIn(Connection& c);
    // When the connection's wait for its sign-in ends, or -1 when it has none.
    int64_t SignInDueMs(const Connection& c) const;
    // A login of that account is about to sign it in on the session `self`:
    // the account's session on any other connection is saved and ended (not
    // held for a resume), and so is a lost one.
    void EndOtherSessions(const DevSession* self, const std::string& uid);
    // The clock of every timer of the loop (options.clock when given).
    int64_t NowMs() const;
    // Closes the connections that were quiet both ways for the idle timeout,
    // and those whose wait for their sign-in is over.
    void CloseIdle(int64_t nowMs);
    void ReadFrom(Connection& c);
    // Handles one complete frame; false when the connection was closed.
    bool OnFrame(Connection& c, const uint8_t* frame, size_t length);
    // Credits the payments that wait to the signed-in sessions.
    void CreditPayments();
    bool QueueServerText(unsigned short id, const std::string& text);
    // Sends the server texts that wait to the signed-in sessions.
    void SendServerTexts();
    // The --notice-after and --private-after switches of one connection, when due.
    void SendSwitchTexts(Connection& c, int64_t nowMs);
    // A resume (156): the lost session of that hero name and GUID goes on
    // on this connection; anything else is refused and the connection closed.
    void Resume(Connection& c, const uint8_t* frame, size_t length);
    // A dropped connection's signed-in hero is held for a resume.
    void HoldLostSession(Connection& c);
    // A new login of a hero ends any lost session of it.
    void DropLostSessions(const std::string& name, const _GUID& guid);
    // Whether the connection stays silent, noting when it became so.
    bool Silent(Connection& c);
    // Opens the database and takes its accounts, adding the world's new ones.
    bool OpenStore(std::string* error);
    // Writes what the connection's session changed to the database, before
    // its replies go out. When the database does not take it, the log names
    // what was lost (`what`, and the request's id unless 0), the account and
    // the hero go back to what the database holds and `replies` become the
    // refusal (DevSession::Unsaved); false then.
    bool Keep(Connection& c, const char* what, unsigned short id, std::vector<DevOutput>* replies);
    // Sends a session's reply frames and logs its notes.
    void Deliver(Connection& c, const std::vector<DevOutput>& outputs);
    void AnswerServerList(Connection& c);
    // Sends pushed-file chunks while the connection keeps up.
    void PumpFiles(Connection& c);
    void Send(Connection& c, const std::vector<char>& frame);
    void Flush(Connection& c);
    void CloseConnection(Connection& c, const char* why);
    // Reads nothing more, sends what is queued, then closes.
    void CloseWhenFlushed(Connection& c, const char* why);
    void LogFrame(const Connection& c, bool fromClient, const uint8_t* frame, size_t length);
    void Log(const std::string& line);
    void CloseAll();

    DevServerOptions m_options;
    std::string m_worldDir;
    WorldServerList m_world;
    std::vector<WorldAccount> m_accounts;
    DevStore m_store;
    DevWorld m_devWorld;
    DevSessionTables m_sessionTables;
    // Every hero's rewards, shared by the sessions so a new login keeps them.
    RewardLedger m_rewardLedger;
    // Every hero's day (activeness, daily missions), shared likewise.
    ActiveLedger m_activeLedger;
    // Every hero's tower and battle-activity counts, likewise.
    TowerLedger m_towerLedger;
    // Every hero's game-activity entries today, likewise.
    ActivityLedger m_activityLedger;
    // Every hero's stamina periods, online awards and card, likewise.
    TimedLedger m_timedLedger;
    // Every hero's login rewards and redeem codes, likewise.
    LoginRewardLedger m_loginRewardLedger;
    int m_listFd = -1;
    int m_gameFd = -1;
    int m_listPort = 0;
    int m_gamePort = 0;
    int m_wake[2] = {-1, -1};
    // Held open so that a connection can still be accepted, and refused,
    // when the descriptors run out (a listener left unaccepted stays readable).
    int m_spareFd = -1;
    // Accepting waits until then after a failure the spare could not cure.
    int64_t m_acceptPausedUntilMs = -1;
    std::atomic<bool> m_stop{false};
    FILE* m_transcript = nullptr;
    int m_nextConnection = 1;
    std::vector<std::unique_ptr<Connection>> m_connections;
    // Each call of SilenceGameConnections counts one up; a connection
    // accepted before the count changed is silent.
    std::atomic<unsigned> m_silenceRequests{0};
    bool m_silenceTimerUsed = false;
    // Payments (yuan, goods number) waiting for the loop.
    std::mutex m_paymentsLock;
    std::vector<std::pair<unsigned, unsigned>> m_payments;
    // Server texts (packet id, text) waiting for the loop.
    std::mutex m_textsLock;
    std::vector<std::pair<unsigned short, std::string>> m_texts;
    // Raw frames waiting for the loop, under the same lock.
    std::vector<std::vector<char>> m_rawFrames;
    bool m_noticeTimerUsed = false;
    bool m_privateTimerUsed = false;

    struct LostSession {
        std::string name;
        _GUID guid = {};
        std::unique_ptr<DevSession> session;
    };
    std::vector<LostSession> m_lost;
};

}  // namespace devserver

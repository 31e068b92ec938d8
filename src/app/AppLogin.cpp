// Account state, sign-in, account requests, the server list and the server
// choice of the application object, and the handlers of their replies.
#include <cctype>
#include <mutex>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/AsynchDelegate.h"
#include "base/HttpConnect.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "net/NetPacket.h"

namespace applogin_detail {

// The client version the server list is asked with (the handshake's too).
const int kListRequestTag = 65536;
const int kClientVersion = 916;
// The old-password request follows the login after this long.
const float kPasswordChangeDelay = 5.0f;
// The empty server-list box presses its button by itself after this long.
const float kEmptyListAutoPress = 3.0f;
// Only a starting capacity for the frame buffer in getServerList. It sets no upper limit, so a
// longer frame still goes out whole.
const size_t kSendReserve = 512;

// Turns a null C string into an empty one, so optional arguments such as a credential or a sign-in
// address can be stored without a test at each caller.
kdx_singlebyte::XString Text(const char* text) {
    return kdx_singlebyte::XString(text ? text : "");
}

// The platform hook is optional; without it the description is empty and the requests still go
// out. The result is a temporary: its c_str() may be used only inside the statement that makes the
// call, because the pointer dangles after that.
std::string DeviceDescription() {
    return Tessarine::AppDelegate::s_pfnGetDeviceDescript ? Tessarine::AppDelegate::s_pfnGetDeviceDescript()
                                                          : std::string();
}

// The deferred half of the password change before the game: packet 36 with
// the credential stored at the time it runs.
void SendDeferredPasswordChange(const char* newPassword) {
    // This runs seconds after it was scheduled, so the application object is looked up now and not
    // carried along; if it is gone by then, nothing is sent.
    Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate();
    if (!app || !newPassword) return;
    Tessarine::NetPacket_4String packet(36);
    packet.str1 = app->getCredential();
    packet.str2 = newPassword;
    packet.str3 = app->GetPlatformName();
    packet.str4 = DeviceDescription().c_str();
    app->netSend(packet);
}

// Only a plain web address is handed to the system browser: http or https,
// a host, and nothing a browser or shell could read another way.
bool IsWebAddress(const kdx_singlebyte::XString& url) {
    // Built with the explicit length, so a zero byte inside the text is copied too and the loop
    // below refuses it. A copy from c_str() alone would stop there and hide whatever follows.
    const std::string s(url.c_str(), static_cast<size_t>(url.GetLength()));
    // The bytes are read as unsigned char so that UTF-8 bytes from 0x80 up compare as large values
    // and pass. As signed characters they would be negative and be refused along with the control
    // characters and the space.
    for (unsigned char c : s) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    std::string scheme;
    for (size_t i = 0; i < s.size() && i < 8; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    size_t hostAt = 0;
    if (scheme.compare(0, 7, "http://") == 0)
        hostAt = 7;
    else if (scheme.compare(0, 8, "https://") == 0)
        hostAt = 8;
    else
        return false;
    kdx_singlebyte::XString host, user, password, directory, file;
    int port = 0;
    // An address without a path means the root.
    const std::string rooted = s.find('/', hostAt) == std::string::npos ? s + "/" : s;
    return __ParseHttpUrl(rooted.c_str(), host, port, user, password, directory, file) && !host.IsEmpty();
}

// The user id of a publisher sign-in: its "uid#address" up to "#".
kdx_singlebyte::XString UserIdOfSignIn(const char* url) {
    // "12#addr" gives "12", a text without "#" is returned whole, and a null or a text starting
    // with "#" gives an empty id.
    const kdx_singlebyte::XString text = Text(url);
    const long hash = text.Find('#');
    return hash >= 0 ? text.Left(hash) : text;
}

// The empty server-list box's button.
void BackToLoginScene(unsigned int) {
    // The answer's value is ignored, because a press by the player and the automatic one lead to
    // the same place. The application is looked up when the answer arrives, as it may have ended
    // while the box was open.
    if (Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate()) app->SwitchTo_LoginScene(false);
}

}  // namespace applogin_detail

namespace Tessarine {

// The hooks all start as null and are filled from outside. A call site has to test its hook first,
// as those in this file do; an action whose hook is not set is then skipped.
void (*AppDelegate::s_pfnShowLoginDialog)(bool, bool, int) = nullptr;
void (*AppDelegate::s_pfnShowChangePasswordDialog)(bool, bool) = nullptr;
void (*AppDelegate::s_pfnShowAppBBS)(const char*) = nullptr;
void (*AppDelegate::s_pfnShowUserCenter)(int) = nullptr;
void (*AppDelegate::s_pfnUpdateToken)(const char*, const char*) = nullptr;
void (*AppDelegate::s_pfnSignInAnswered)(bool) = nullptr;
void (*AppDelegate::s_pfnPaymentAuth)(const char*, int, const char*, const char*, const char*, const char*) = nullptr;
void (*AppDelegate::s_pfnPaymentAuthEx)(const char*, int, const char*, const char*, const char*, const char*,
                                        const char*, const char*) = nullptr;

// The result is lower case on both branches, and it goes into the sign-in, account and server-list
// requests alike. The lower-casing is done on the local value, so m_strAuthName keeps its own
// letter case.
kdx_singlebyte::XString AppDelegate::GetPlatformName() const {
    kdx_singlebyte::XString name = IsNimboPlatform() ? m_strAuthName : kdx_singlebyte::XString("nimbo");
    name.MakeLower();
    return name;
}

// The meaning of url depends on code. From 1 up it is the sign-in string, stored as the
// credential, and its part before "#" becomes the user id. Below 1 it is a text for the player:
// with code 0 it is shown in a message box, with a negative code as a toast for 3 seconds. When
// there is no text to show, any toast still open is closed. A null or empty token with code 1
// sends nothing, because signIn refuses it.
void AppDelegate::LoginThirdAuth(int code, const char* url, const char* token, const char* platformName) {
    const char* platform = platformName ? platformName : "";
    // The token itself never reaches the log.
    if (token) cocos2d::CCLogDebug("Login %s:[%d]TokenId=<hidden>", platform, code);
    if (url) cocos2d::CCLogDebug("Login %s:Url=%s", platform, url);
    const bool hasUrl = url && url[0];
    if (code >= 1) {
        // The token stands as the account: only the uid is the player's name.
        signIn(token, url, applogin_detail::UserIdOfSignIn(url));
    } else if (code == 0 && hasUrl) {
        PlayerNotices::Message(url, __language_translate_utf8("登 录"));
    } else if (hasUrl) {
        PlayerNotices::Get().Toast(url, 3, false);
    } else {
        PlayerNotices::Get().CloseToast();
    }
}

// The plain sign-in: the account name is also the user id, unlike in LoginThirdAuth, where the
// account is a token and the id comes from elsewhere.
bool AppDelegate::loginGameServer(const char* account, const char* credential) {
    return signIn(account, credential, applogin_detail::Text(account));
}

bool AppDelegate::signIn(const char* account, const char* credential, const kdx_singlebyte::XString& userId) {
    // Refused before anything is stored, so a call without an account leaves the previous sign-in
    // data as they were. An empty credential is let through.
    if (!account || !account[0]) return false;
    m_strAccount = account;
    m_strCredential = applogin_detail::Text(credential);
    m_strUserId = userId;
    // The action reads the stored account when it runs.
    KDX::Delegate<void()> login([] {
        // Nothing is captured, since the action may run much later, after the connection is up. It
        // finds the application again and sends whatever account is stored at that moment.
        AppDelegate* app = sharedAppDelegate();
        if (!app) return;
        NetPacket_5String packet(34);
        packet.str1 = app->m_strAccount;
        packet.str2 = app->m_strCredential;
        packet.str3 = app->GetPlatformName();
        packet.str4 = applogin_detail::DeviceDescription().c_str();
        packet.str5 = app->m_strChannelName;
        app->netSend(packet);
    });
    // With the connection up the request goes out at once; otherwise it is handed to
    // connectToServer as the action for the new connection. The account creation and the password
    // change before the game follow the same pattern.
    if (m_GameClient.GetState() == Iocp::Android::TcpClient::kStateConnected)
        login();
    else
        connectToServer(login);
    // True means only that the sign-in was started. Whether the server accepts it is not known
    // here.
    return true;
}

bool AppDelegate::quickLoginGameServer() {
    // A server counts as known only when name, host and port are all set; if one is missing the
    // player is sent to the server selection and the result is false. The result is true for a
    // known server even when no dialog hook is set.
    if (!m_strServerName.IsEmpty() && !m_strServerHost.IsEmpty() && m_nServerPort != 0) {
        if (s_pfnShowLoginDialog) s_pfnShowLoginDialog(false, false, 18);
        return true;
    }
    SwitchTo_ServerSelectScene(false);
    return false;
}

void AppDelegate::createNewAccount(const char* account, const char* password) {
    if (!account || !account[0] || !password || !password[0]) return;
    // The account is stored when the request is made, without waiting for the server's answer.
    m_strAccount = account;
    m_strCredential = password;
    m_strUserId = account;
    // The request carries its own copies, where signIn reads the stored fields. A sign-in made
    // before the connection is up therefore cannot change which account gets created, and the
    // caller's pointers need not outlive this call.
    const kdx_singlebyte::XString a(account);
    const kdx_singlebyte::XString p(password);
    KDX::Delegate<void()> create([a, p] {
        AppDelegate* app = sharedAppDelegate();
        if (!app) return;
        NetPacket_4String packet(37);
        packet.str1 = a;
        packet.str2 = p;
        packet.str3 = app->GetPlatformName();
        packet.str4 = applogin_detail::DeviceDescription().c_str();
        app->netSend(packet);
    });
    if (m_GameClient.GetState() == Iocp::Android::TcpClient::kStateConnected)
        create();
    else
        connectToServer(create);
}

void AppDelegate::changePasswordOutGame() {
    // Both values are needed, because the overload that takes the new password first signs in with
    // them. Without them the player gets a message instead of the dialog.
    if (!m_strAccount.IsEmpty() && !m_strCredential.IsEmpty()) {
        if (s_pfnShowChangePasswordDialog) s_pfnShowChangePasswordDialog(false, true);
        return;
    }
    PlayerNotices::Message(__language_translate_utf8("您未曾留下任何登录记录，无法修改帐号密码"));
}

// Changes the password in two steps on the game connection: first a sign-in with the stored
// account, then, after kPasswordChangeDelay, packet 36 from SendDeferredPasswordChange. The delay
// counts from the sending of the sign-in; no reply is waited for.
void AppDelegate::changePasswordOutGame(const char* newPassword) {
    if (!newPassword || !newPassword[0]) return;
    // A copy for the lambda, which may run after the caller's text is gone.
    const kdx_singlebyte::XString fresh(newPassword);
    KDX::Delegate<void()> change([fresh] {
        AppDelegate* app = sharedAppDelegate();
        if (!app) return;
        NetPacket_5String login(34);
        login.str1 = app->m_strAccount;
        login.str2 = app->m_strCredential;
        login.str3 = app->GetPlatformName();
        login.str4 = applogin_detail::DeviceDescription().c_str();
        login.str5 = app->m_strChannelName;
        app->netSend(login);
        // A node of its own carries the delay, so no scene switch cuts it short.
        cocos2d::CCNode* carrier = cocos2d::CCNode::create();
        cocos2d::CCCallFuncX* later = cocos2d::CCCallFuncX::create(new KDX::AsynchDelegate<void(const char*)>(
            &applogin_detail::SendDeferredPasswordChange, fresh.c_str()));
        // The sign-in has already been sent here. If one of these objects cannot be made, only the
        // password change is dropped.
        if (!carrier || !later) return;
        cocos2d::CCSequence* sequence = cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCDelayTime::create(applogin_detail::kPasswordChangeDelay), later);
        if (!sequence) return;
        // The action manager retains both the action and its target, so the carrier node, which
        // has no parent, lives until the sequence has ended. The last argument is the paused flag:
        // false lets the delay start right away.
        cocos2d::CCDirector::sharedDirector()->getActionManager()->addAction(sequence, carrier, false);
    });
    if (m_GameClient.GetState() == Iocp::Android::TcpClient::kStateConnected)
        change();
    else
        connectToServer(change);
}

// Sends at once on the game connection and, unlike signIn, neither opens one nor changes the
// stored account. A missing or empty account or password sends nothing.
void AppDelegate::BindAccount(const char* account, const char* password) {
    if (!account || !account[0] || !password || !password[0]) return;
    NetPacket_4String packet(35);
    packet.str1 = account;
    packet.str2 = password;
    packet.str3 = GetPlatformName();
    packet.str4 = applogin_detail::DeviceDescription().c_str();
    netSend(packet);
}

// The old password comes from the caller, where SendDeferredPasswordChange takes the stored
// credential; the packet is otherwise filled the same way. No connection is opened here, so the
// game connection has to be up already.
void AppDelegate::ChangePassword(const char* oldPassword, const char* newPassword) {
    if (!oldPassword || !oldPassword[0] || !newPassword || !newPassword[0]) return;
    NetPacket_4String packet(36);
    packet.str1 = oldPassword;
    packet.str2 = newPassword;
    packet.str3 = GetPlatformName();
    packet.str4 = applogin_detail::DeviceDescription().c_str();
    netSend(packet);
}

void AppDelegate::getServerList() {
    if (m_SvrlistClient.GetState() != Iocp::Android::TcpClient::kStateConnected) {
        // The server selection asks again once the connection is announced.
        connectToSvrlist();
        return;
    }
    NetPacket_IntIntString request(17);
    request.n1 = applogin_detail::kListRequestTag;
    request.n2 = applogin_detail::kClientVersion;
    request.str1 = GetPlatformName();
    // Framed as netSend frames game packets; netSend serves the game connection only.
    NetWriteStream out;
    out.buffer.reserve(applogin_detail::kSendReserve);
    // A packet that cannot be framed is dropped whole, so no partial frame reaches the server.
    if (!request.WriteFrame(out)) return;
    m_SvrlistClient.SendBuffer(out.buffer.data(), static_cast<long>(out.buffer.size()));
}

// Works on the stored list, so the new entries must be in place before the call. A remembered
// server is matched by name and takes its host and port from the list; without one, the entry at
// defaultIndex is chosen. The views are refreshed last, so that they show the new choice.
void AppDelegate::updateServerList(unsigned int defaultIndex) {
    m_bServerListAnswered = true;
    if (!m_strServerName.IsEmpty()) {
        // A server started again may listen elsewhere: the remembered name
        // says which server, the list where it is now.
        m_nServerId = 0;
        // The id was cleared just above, so if the remembered name is no longer listed the id
        // stays 0, while the name, host and port keep their remembered values.
        for (const ServerInfo& entry : m_vServerList) {
            if (entry.name == m_strServerName) {
                setChosenServer(entry.name.c_str(), entry.host.c_str(), entry.port,
                                static_cast<unsigned char>(entry.id));
                break;
            }
        }
    } else if (!m_vServerList.empty()) {
        // An index beyond the list falls back to the first entry: with three servers, 1 picks the
        // second and 5 picks the first. The branch condition guarantees that entry 0 exists.
        const ServerInfo& entry = m_vServerList[defaultIndex < m_vServerList.size() ? defaultIndex : 0];
        setChosenServer(entry.name.c_str(), entry.host.c_str(), entry.port,
                        static_cast<unsigned char>(entry.id));
    }
    // Asking for the shared director would create one, so its existence is tested first. Without a
    // director, or with no scene running, the hooks are given a null scene.
    cocos2d::CCScene* running = cocos2d::CCDirector::hasSharedDirector()
                                    ? cocos2d::CCDirector::sharedDirector()->getRunningScene()
                                    : nullptr;
    getSceneHooks()->refreshServerSelectList(running);
    if (m_strServerName.IsEmpty()) {
        // A list with no server for this channel: asking again (the login
        // layer's refresh) would bring the same list back for ever.
        getSceneHooks()->refreshLoginServerButton(running);
        return;
    }
    updateLoginLayerState();
}

void AppDelegate::updateLoginLayerState() {
    if (!cocos2d::CCDirector::hasSharedDirector()) return;
    getSceneHooks()->refreshLoginLayer(cocos2d::CCDirector::sharedDirector()->getRunningScene());
}

void AppDelegate::chooseServer(const char* name) {
    if (!name || !name[0] || m_vServerList.empty()) return;
    for (const ServerInfo& entry : m_vServerList) {
        // The first entry with the name wins, and a name that is not in the list changes nothing:
        // no save, no connection and no scene switch.
        if (!(entry.name == name)) continue;
        // Copies first: the entry lives in the list the next reply replaces.
        const ServerInfo chosen = entry;
        setChosenServer(chosen.name.c_str(), chosen.host.c_str(), chosen.port,
                        static_cast<unsigned char>(chosen.id));
        saveProfile();
        // The empty action means there is nothing to send yet. The connection is only opened
        // early, so that a later signIn can find it up and send directly.
        connectToServer(KDX::Delegate<void()>());
        SwitchTo_LoginScene(true);
        return;
    }
}

// Clears the account both in the fields and in the profile object. The chosen server is kept, and
// saveProfile is not called here.
bool AppDelegate::clearAccountInfo() {
    m_strAccount.Empty();
    m_strCredential.Empty();
    m_strUserId.Empty();
    m_xmlProfile.DelNode("account", 1);
    return true;
}

void AppDelegate::PostAuthResult(const char* first, const char* second) {
    {
        // Both strings are written under one lock, so GetAuthResult cannot pick up a pair mixed
        // from two results. The lock ends with the inner block, before the post, so a thread woken
        // by the semaphore does not run straight into a held mutex.
        std::lock_guard<std::mutex> lock(m_AuthMutex);
        m_strAuthResult[0] = applogin_detail::Text(first);
        m_strAuthResult[1] = applogin_detail::Text(second);
    }
    // Posting to a semaphore that was never initialised is undefined, hence the flag; the result
    // is stored either way. Two results before a wait raise the count twice, but only the later
    // pair is kept.
    if (m_bAuthSemaphoreMade) sem_post(&m_AuthSemaphore);
}

void AppDelegate::ProcessPacket_QueryAuthInfo(Iocp::Android::TcpClient*, NetPacket_StringString& packet) {
    PostAuthResult(packet.str1.c_str(), packet.str2.c_str());
}

// Copies the latest pair and does not wait for one. A caller that needs a fresh result has to wait
// on the semaphore first, and reading does not clear the pair.
void AppDelegate::GetAuthResult(kdx_singlebyte::XString& first, kdx_singlebyte::XString& second) {
    std::lock_guard<std::mutex> lock(m_AuthMutex);
    first = m_strAuthResult[0];
    second = m_strAuthResult[1];
}

void AppDelegate::SwitchTo_CreateAccountScene() {
    // The same dialog with the same arguments as in quickLoginGameServer, but without its check
    // for a known server.
    if (s_pfnShowLoginDialog) s_pfnShowLoginDialog(false, false, 18);
}

bool AppDelegate::DispatchLoginPacket(Iocp::Android::TcpClient* client, unsigned short id,
                                      const NetReadStream& stream) {
    // True means the id belongs to this group, even if its handler then does nothing; false leaves
    // the packet to the caller. Ids are counted per direction: 37 goes out as four strings but
    // comes in as a number and two strings. The packet type named in a case must be the one its
    // handler takes.
    switch (id) {
        case 9:
            ReadAndHandle<NetPacket_IntString>(client, stream, &ProcessPacket_Error);
            return true;
        case 12:
            ReadAndHandle<NetPacket_StringString>(client, stream, &ProcessPacket_UpdateAuthToken);
            return true;
        case 33:
            ReadAndHandle<NetPacket_IntStringString>(client, stream, &ProcessPacket_QuickLoginServer);
            return true;
        case 35:
            ReadAndHandle<NetPacket_StringString>(client, stream, &ProcessPacket_BindUserPassword);
            return true;
        case 37:
            ReadAndHandle<NetPacket_IntStringString>(client, stream, &ProcessPacket_CreateNewAccount);
            return true;
        case 39:
            ReadAndHandle<NetPacket_Null>(client, stream, &ProcessPacket_NewHero);
            return true;
        case 363:
            ReadAndHandle<NetPacket_Null>(client, stream, &ProcessPacket_NewbieComic);
            return true;
        case 392:
            ReadAndHandle<NetPacket_String>(client, stream, &ProcessPacket_ReportBug);
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Replies

void ProcessPacket_ListServer(Iocp::Android::TcpClient*, NetPacket_ListGameServer& packet) {
    PlayerNotices::Get().CloseToast();
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    if (packet.servers.empty()) {
        PlayerQuestion question;
        question.text = __language_translate_utf8("未获得有效的服务器列表");
        question.firstCaption = __language_translate_utf8("返回登录");
        // The box answers itself after this time, so the player returns to the login scene even
        // without pressing.
        question.firstSeconds = applogin_detail::kEmptyListAutoPress;
        PlayerNotices::Get().Ask(question, PlayerAnswer(&applogin_detail::BackToLoginScene));
        PlayerNotices::Get().CloseToast();
        return;
    }
    // Only servers meant for this channel are kept: those whose platform set holds the lower-cased
    // channel name or the word for all channels. For channel "abc", a record with "abc" or the
    // "all" word stays and one with only "xyz" is left out. The word is compared in its translated
    // form.
    std::vector<AppDelegate::ServerInfo> kept;
    kdx_singlebyte::XString platform = app->getChannelAuthName();
    platform.MakeLower();
    const kdx_singlebyte::XString all(__language_translate_utf8("all"));
    for (const NetPacket_ListGameServer::ServerRecord& record : packet.servers) {
        if (record.platforms.count(platform) == 0 && record.platforms.count(all) == 0) continue;
        AppDelegate::ServerInfo entry;
        entry.name = record.name;
        entry.host = record.host;
        entry.port = static_cast<int32_t>(record.port);
        entry.id = record.serverId;
        kept.push_back(entry);
    }
    // The entries go in first, because updateServerList chooses from the stored list. When the
    // filter has dropped everything, the empty list is passed on too and replaces the old one.
    app->setServerListEntries(kept);
    app->updateServerList(packet.defaultIndex);
}

// This reply and the next two are read and then dropped; their ids still count as handled in
// DispatchLoginPacket.
void ProcessPacket_QuickLoginServer(Iocp::Android::TcpClient*, NetPacket_IntStringString&) {}

void ProcessPacket_BindUserPassword(Iocp::Android::TcpClient*, NetPacket_StringString&) {}

void ProcessPacket_CreateNewAccount(Iocp::Android::TcpClient*, NetPacket_IntStringString&) {}

// A hero in the world or a battle has its role: a late "no role yet" or
// intro comic is no reason to pull the town out from under it. The
// application to switch with, or null when the reply is left.
static AppDelegate* AppForEntryReply(const char* what) {
    AppDelegate* app = sharedAppDelegate();
    if (app && app->isInWorldOrBattle()) {
        cocos2d::CCLog("%s: the hero is in the world, ignored", what);
        return nullptr;
    }
    return app;
}

void ProcessPacket_NewHero(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (AppDelegate* app = AppForEntryReply("NewHero")) app->SwitchTo_RoleCreationScene();
}

void ProcessPacket_NewbieComic(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (AppDelegate* app = AppForEntryReply("NewbieComic")) app->SwitchTo_NewbieComicScene();
}

void ProcessPacket_ReportBug(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    // A server text is no reason to open anything but a web page.
    if (!applogin_detail::IsWebAddress(packet.str1)) {
        cocos2d::CCLog("ReportBug: not a web address, refused");
        return;
    }
    // The page gets the address exactly as received; the lower-casing and the added slash in
    // IsWebAddress are only for its check.
    if (AppDelegate::s_pfnShowAppBBS) AppDelegate::s_pfnShowAppBBS(packet.str1.c_str());
}

void ProcessPacket_UpdateAuthToken(Iocp::Android::TcpClient*, NetPacket_StringString& packet) {
    if (AppDelegate::s_pfnUpdateToken)
        AppDelegate::s_pfnUpdateToken(packet.str1.c_str(), packet.str2.c_str());
    // The first string is also kept as the payment token, whether or not a hook took the pair.
    if (AppDelegate* app = sharedAppDelegate()) app->setPaymentToken(packet.str1.c_str());
}

}  // namespace Tessarine

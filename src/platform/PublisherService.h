#pragma once
// Stand-in for the publisher's platform service, a closed package on the
// phone: initialisation with the game id and a custom-info text, sign-in,
// user centre, payment, and the leave-platform and logout notices. Its
// sign-in either asks the player (SignInView: account name and password,
// the last account filled in) or answers at once with the result the
// settings script (PlatformSettings::kSignIn); a payment always succeeds.
// What it was given stays readable for tests.
//
// The password never leaves the sign-in: the service signs in with a token
// made from it, which the keychain keeps for the last account the game
// server accepted. Neither the password nor the token is ever logged.

#include <string>

#include "base/Delegate.h"

namespace kdx_singlebyte {
class XmlNode;
}

namespace Tessarine {

class PublisherService {
public:
    typedef KDX::Delegate<void(const char*)> TextCallback;
    typedef KDX::Delegate<void(bool, const char*)> PayCallback;

    // The sign-in result of a player who closed the sign-in.
    static const char* const kLoginCancel;
    // What the "malformed" setting answers: not JSON.
    static const char* const kMalformedResult;
    // The configuration keys of the game id and app key the publisher assigned.
    static const char* const kConfigGameId;
    static const char* const kConfigAppKey;

    struct Payment {
        std::string serverId;
        std::string money;
        std::string productName;
        std::string customInfo;
    };

    static PublisherService& shared();

    // Keeps the game id and custom info; the completion hears "init-success".
    void initialize(const char* gameId, const char* customInfo, const TextCallback& completion);
    bool isInitialized() const { return m_bInitialized; }
    const std::string& gameId() const { return m_strGameId; }
    const std::string& customInfo() const { return m_strCustomInfo; }
    void setAutoRotation(bool on) { m_bAutoRotation = on; }
    void setDebugMode(bool on) { m_bDebugMode = on; }
    bool autoRotation() const { return m_bAutoRotation; }
    bool debugMode() const { return m_bDebugMode; }

    void setLeavePlatformCallback(const TextCallback& callback) { m_LeavePlatform = callback; }
    void setLogoutCallback(const TextCallback& callback) { m_Logout = callback; }
    bool hasLeavePlatformCallback() const { return !m_LeavePlatform.IsEmpty(); }
    bool hasLogoutCallback() const { return !m_Logout.IsEmpty(); }

    // Opens the sign-in: the completion hears the player's answer once the
    // panel closes, or the scripted result at once.
    void login(const char* param, const TextCallback& completion);
    // Opens the user centre (nothing to show here).
    void showUserCenter(const char* param);
    // Starts a payment; the completion hears success at once.
    void pay(const Payment& payment, const PayCallback& completion);

    // The player leaving the service's screens, or logging out in them.
    void leavePlatform(const char* text);
    void logout(const char* text);

    // The scripted sign-in result: a JSON object with "uid" and "token", the
    // cancel text, or a text that is not JSON.
    static std::string ScriptedSignInResult();
    // What a sign-in answers for an account and its token: a JSON object
    // with "uid" and "token".
    static std::string SignInResult(const std::string& uid, const std::string& token);

    // The keychain item of the last sign-in: the account, a line break and
    // its token.
    static const char* const kSignInItem;
    // The key of the platform's settings (CCUserDefault) that names the last
    // account.
    static const char* const kLastAccountKey;
    // The token the service signs an account in with: PBKDF2-HMAC-SHA256 of
    // the password, salted with the account name, as 64 lower-case hex
    // digits; empty when the digest cannot be made.
    static std::string SignInToken(const std::string& account, const std::string& password);
    // The account signed in last; empty for none (or a stored name that is no
    // account name).
    static std::string LastAccount();
    // The token the keychain keeps for that account; empty for none.
    static std::string RememberedToken(const std::string& account);
    // Keeps the account as the last one and its token in the keychain.
    static void RememberSignIn(const std::string& account, const std::string& token);
    // A sign-in the panel answered, held until the game server answers its
    // login: accepted, it is remembered (RememberSignIn); refused, it is
    // forgotten, and the sign-in remembered before stays. A later sign-in
    // replaces one still held.
    void holdSignIn(const std::string& account, const std::string& token);
    void signInAnswered(bool accepted);
    // The game id and app key of the configuration ("Publisher/GameId" and
    // "Publisher/AppKey"); false when either is missing or empty.
    static bool ReadConfig(const kdx_singlebyte::XmlNode& config, std::string& gameId, std::string& appKey);
    // The custom info handed over at initialisation: appKey, orientation "3"
    // and versionCode "1.0.1", pretty-printed JSON.
    static std::string BuildCustomInfo(const char* appKey);

    int loginCount() const { return m_nLogins; }
    int userCenterCount() const { return m_nUserCenters; }
    const std::string& lastUserCenterParam() const { return m_strUserCenterParam; }
    int paymentCount() const { return m_nPayments; }
    const Payment& lastPayment() const { return m_LastPayment; }

    // Back to the state before initialisation (tests).
    void reset();

private:
    PublisherService();

    bool m_bInitialized;
    bool m_bAutoRotation;
    bool m_bDebugMode;
    std::string m_strGameId;
    std::string m_strCustomInfo;
    TextCallback m_LeavePlatform;
    TextCallback m_Logout;
    int m_nLogins;
    int m_nUserCenters;
    std::string m_strUserCenterParam;
    int m_nPayments;
    Payment m_LastPayment;
    std::string m_strHeldAccount;
    std::string m_strHeldToken;
};

}  // namespace Tessarine

#pragma once
// Stand-in for the publisher's platform service, a closed package on the
// phone: initialisation with the game id and a custom-info text, sign-in,
// user centre, payment, and the leave-platform and logout notices. It shows
// no screens; its sign-in answers at once with the result the settings script
// (PlatformSettings::kSignIn), and a payment always succeeds. What it was given
// stays readable for tests.
//
// The sign-in token passes through here but is never logged.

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

    // Opens the sign-in; the completion hears the scripted result at once.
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
};

}  // namespace Tessarine

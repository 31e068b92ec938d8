#include "platform/PublisherService.h"

#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "platform/PlatformJson.h"
#include "platform/PlatformSettings.h"

namespace Tessarine {

const char* const PublisherService::kLoginCancel = "login-cancel";
const char* const PublisherService::kMalformedResult = "{\"uid\":";
const char* const PublisherService::kConfigGameId = "Publisher/GameId";
const char* const PublisherService::kConfigAppKey = "Publisher/AppKey";

PublisherService::PublisherService()
    : m_bInitialized(false),
      m_bAutoRotation(false),
      m_bDebugMode(false),
      m_nLogins(0),
      m_nUserCenters(0),
      m_nPayments(0) {}

PublisherService& PublisherService::shared() {
    // Main thread only, like the service it stands for; lives for the run.
    static PublisherService* s_service = new PublisherService();
    return *s_service;
}

void PublisherService::initialize(const char* gameId, const char* customInfo, const TextCallback& completion) {
    m_strGameId = gameId ? gameId : "";
    m_strCustomInfo = customInfo ? customInfo : "";
    m_bInitialized = true;
    cocos2d::CCLog("PublisherService: initialised for game %s", m_strGameId.c_str());
    if (completion) completion("init-success");
}

void PublisherService::login(const char* param, const TextCallback& completion) {
    ++m_nLogins;
    const std::string result = ScriptedSignInResult();
    if (completion) completion(result.c_str());
}

void PublisherService::showUserCenter(const char* param) {
    ++m_nUserCenters;
    m_strUserCenterParam = param ? param : "";
    cocos2d::CCLog("PublisherService: user centre (%s)", m_strUserCenterParam.c_str());
}

void PublisherService::pay(const Payment& payment, const PayCallback& completion) {
    ++m_nPayments;
    m_LastPayment = payment;
    cocos2d::CCLog("PublisherService: payment of %s for %s on server %s", payment.money.c_str(),
                   payment.productName.c_str(), payment.serverId.c_str());
    if (completion) completion(true, "pay-success");
}

void PublisherService::leavePlatform(const char* text) {
    if (m_LeavePlatform) m_LeavePlatform(text ? text : "");
}

void PublisherService::logout(const char* text) {
    if (m_Logout) m_Logout(text ? text : "");
}

std::string PublisherService::ScriptedSignInResult() {
    const std::string mode = PlatformSettings::Get(PlatformSettings::kSignIn);
    if (mode == "cancel") return kLoginCancel;
    if (mode == "malformed") return kMalformedResult;
    if (mode != "success") cocos2d::CCLog("PublisherService: unknown sign-in \"%s\", taken as success", mode.c_str());
    PlatformJson result = PlatformJson::MakeObject();
    result.addString("uid", PlatformSettings::Get(PlatformSettings::kSignInUid));
    result.addString("token", PlatformSettings::Get(PlatformSettings::kSignInToken));
    return result.ToPrettyText();
}

bool PublisherService::ReadConfig(const kdx_singlebyte::XmlNode& config, std::string& gameId, std::string& appKey) {
    gameId = config.FindAttribValueEx(kConfigGameId).c_str();
    appKey = config.FindAttribValueEx(kConfigAppKey).c_str();
    return !gameId.empty() && !appKey.empty();
}

std::string PublisherService::BuildCustomInfo(const char* appKey) {
    PlatformJson info = PlatformJson::MakeObject();
    info.addString("appKey", appKey ? appKey : "");
    info.addString("orientation", "3");
    info.addString("versionCode", "1.0.1");
    std::string text;
    toJSONData(info, text);
    return text;
}

void PublisherService::reset() {
    m_bInitialized = false;
    m_bAutoRotation = false;
    m_bDebugMode = false;
    m_strGameId.clear();
    m_strCustomInfo.clear();
    m_LeavePlatform = TextCallback();
    m_Logout = TextCallback();
    m_nLogins = 0;
    m_nUserCenters = 0;
    m_strUserCenterParam.clear();
    m_nPayments = 0;
    m_LastPayment = Payment();
}

}  // namespace Tessarine

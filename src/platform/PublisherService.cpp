/*
 * Answers the game's sign-in, user-centre, payment and logout calls inside the process. login()
 * either passes its completion to SignInView or answers at once from the settings. A sign-in from
 * the panel goes through three steps: SignInToken derives a token, holdSignIn keeps it in the
 * shared instance, and signInAnswered later stores it through RememberSignIn or drops it.
 * LastAccount and RememberedToken read the stored name and token back to prefill the next panel.
 */
#include "platform/PublisherService.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCUserDefault.h"
#include "platform/CreateAccountView.h"
#include "platform/Keychain.h"
#include "platform/PlatformJson.h"
#include "platform/PlatformSettings.h"
#include "platform/SignInView.h"

namespace Tessarine {

const char* const PublisherService::kLoginCancel = "login-cancel";
const char* const PublisherService::kMalformedResult = "{\"uid\":";
const char* const PublisherService::kConfigGameId = "Publisher/GameId";
const char* const PublisherService::kConfigAppKey = "Publisher/AppKey";
const char* const PublisherService::kSignInItem = "pallwick_signin";
const char* const PublisherService::kLastAccountKey = "PublisherLastAccount";

namespace publisherservice_detail {

// Joined with the account name to make the salt. A change here or to the rounds gives an account a
// different token for the same password, so a kept one no longer matches a newly derived one.
const char* const kSignInSalt = "pallwick_signin:";
const int kSignInRounds = 10000;
const size_t kSignInTokenBytes = 32;
// An account name, a line break and a token, with room to spare.
const size_t kMaxSignInItem = 256;

bool IsTokenText(const std::string& text) {
    if (text.size() != 2 * kSignInTokenBytes) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsAccountName(const std::string& text) {
    return AccountFormCheck::CharacterCount(text) <= static_cast<size_t>(AccountFormCheck::kMaxAccountLength) &&
           AccountFormCheck::MatchesAccountPattern(text);
}

}  // namespace publisherservice_detail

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
    cocos2d::CCLogDebug("PublisherService: initialised for game %s", m_strGameId.c_str());
    if (completion) completion("init-success");
}

void PublisherService::login(const char* param, const TextCallback& completion) {
    ++m_nLogins;
    if (PlatformSettings::Get(PlatformSettings::kSignIn) == "ask") {
        // A panel that is shown has taken the completion and calls it when it finishes; calling it
        // here too would answer one login twice.
        if (SignInView::Show(completion)) return;
        // Nothing to show it on: as if the player closed it.
        cocos2d::CCLog("PublisherService: the sign-in cannot be shown");
        if (completion) completion(kLoginCancel);
        return;
    }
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

// A mode other than the three known ones is logged and taken as success. That includes "ask" when
// a caller comes here directly, since login() deals with it earlier.
std::string PublisherService::ScriptedSignInResult() {
    const std::string mode = PlatformSettings::Get(PlatformSettings::kSignIn);
    if (mode == "cancel") return kLoginCancel;
    if (mode == "malformed") return kMalformedResult;
    if (mode != "success") cocos2d::CCLog("PublisherService: unknown sign-in \"%s\", taken as success", mode.c_str());
    return SignInResult(PlatformSettings::Get(PlatformSettings::kSignInUid),
                        PlatformSettings::Get(PlatformSettings::kSignInToken));
}

std::string PublisherService::SignInResult(const std::string& uid, const std::string& token) {
    PlatformJson result = PlatformJson::MakeObject();
    result.addString("uid", uid);
    result.addString("token", token);
    return result.ToPrettyText();
}

// The same account and password give the same token each time, which lets a kept token stand in
// for the password. Two accounts with one password get different tokens, as the name is part of
// the salt.
std::string PublisherService::SignInToken(const std::string& account, const std::string& password) {
    using namespace publisherservice_detail;
    const std::string salt = std::string(kSignInSalt) + account;
    unsigned char digest[kSignInTokenBytes];
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          kSignInRounds, EVP_sha256(), static_cast<int>(sizeof(digest)), digest) != 1)
        return std::string();
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    // With the full length reserved, the text does not grow into new buffers and leave parts of
    // the token in freed memory.
    token.reserve(2 * sizeof(digest));
    for (unsigned char b : digest) {
        // High half first: the byte 0xA7 gives kHex[10] and kHex[7], so "a7".
        token += kHex[b >> 4];
        token += kHex[b & 0x0F];
    }
    OPENSSL_cleanse(digest, sizeof(digest));
    return token;
}

std::string PublisherService::LastAccount() {
    const std::string name = cocos2d::CCUserDefault::sharedUserDefault()->getStringForKey(kLastAccountKey);
    return publisherservice_detail::IsAccountName(name) ? name : std::string();
}

std::string PublisherService::RememberedToken(const std::string& account) {
    using namespace publisherservice_detail;
    std::string item;
    // An empty name is refused first, because an item that starts with a line break would
    // otherwise match it.
    if (account.empty() || !Keychain::Read(kSignInItem, kMaxSignInItem, item)) return std::string();
    const size_t lineBreak = item.find('\n');
    std::string token;
    // The first line has to be the whole name: with an item of "ann", a line break and a token,
    // lineBreak is 3, which fits "ann" but not "anna".
    if (lineBreak != std::string::npos && item.compare(0, lineBreak, account) == 0 && lineBreak == account.size())
        token = item.substr(lineBreak + 1);
    OPENSSL_cleanse(&item[0], item.size());
    return IsTokenText(token) ? token : std::string();
}

// Keeps one account at a time. The name is stored with the token so that RememberedToken finds no
// match if the settings and the keychain come to name different accounts, as after a failed
// keychain write. The name must hold no line break, since the item is split at the first one.
void PublisherService::RememberSignIn(const std::string& account, const std::string& token) {
    cocos2d::CCUserDefault::sharedUserDefault()->setStringForKey(kLastAccountKey, account);
    std::string item = account + "\n" + token;
    // A failure is only missed at the next sign-in, where the password is asked.
    if (!Keychain::Write(kSignInItem, item)) cocos2d::CCLog("PublisherService: the sign-in cannot be kept");
    OPENSSL_cleanse(&item[0], item.size());
}

void PublisherService::holdSignIn(const std::string& account, const std::string& token) {
    // Wiped before the assignment, which may move to a new buffer and leave the old token in freed
    // memory.
    OPENSSL_cleanse(&m_strHeldToken[0], m_strHeldToken.size());
    m_strHeldAccount = account;
    m_strHeldToken = token;
}

void PublisherService::signInAnswered(bool accepted) {
    // An empty held account means that nothing is waiting, so a second answer to the same sign-in
    // does nothing.
    if (m_strHeldAccount.empty()) return;
    if (accepted) RememberSignIn(m_strHeldAccount, m_strHeldToken);
    OPENSSL_cleanse(&m_strHeldToken[0], m_strHeldToken.size());
    m_strHeldToken.clear();
    m_strHeldAccount.clear();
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
    // Drops a held sign-in without storing it. The last account in the settings and the keychain
    // item are not part of this object and stay.
    signInAnswered(false);
}

}  // namespace Tessarine

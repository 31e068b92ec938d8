/*
 * Reads the account list from accounts.xml, decides whether a login or a new role is accepted, and
 * builds the packet frames that say so. A login packet becomes a uid and token in ReadLoginClaim,
 * JudgeLogin turns those into a verdict against the caller's list, and LoginReplyFrames turns the
 * verdict into frames. Tokens are held either in clear or as salt and hash, and TokenMatches hides
 * the difference. Nothing is kept here between calls: accounts and world belong to the caller.
 */
#include "devserver/DevLogin.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>

#include "base/XmlParse.h"
#include "devserver/DevFiles.h"
#include "net/NetPacket.h"

namespace devserver {

namespace devlogin_detail {

// The error texts of LoadWorldAccounts spell out these three limits as 256 KiB, 256 accounts and
// 128 bytes, so change them together.
const long c_MaxAccountsFileBytes = 256 * 1024;
const size_t c_MaxFileAccounts = 256;
const size_t c_MaxAccountText = 128;
// The result packet's failure bit and the login's operation number.
const unsigned int c_ResultFailed = 0x80000000u;
const int c_LoginOperation = 2;
const int c_NewHeroOperation = 7;
const int c_BackToLoginOperation = 16;
// The sealed token: a 16-byte salt and 32 bytes of PBKDF2-HMAC-SHA256.
const size_t c_SaltBytes = 16;
const size_t c_HashBytes = 32;
// The round count is not stored beside a hash. Another value here makes each hash sealed earlier
// stop matching its secret.
const int c_HashRounds = 10000;

// The same token and salt give the same 32 bytes, which is what lets SecretMatches check by
// hashing again. On failure *hash is left as it was.
bool HashToken(const std::string& token, const std::string& salt, std::string* hash) {
    unsigned char out[c_HashBytes];
    if (PKCS5_PBKDF2_HMAC(token.data(), static_cast<int>(token.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          c_HashRounds, EVP_sha256(), static_cast<int>(sizeof(out)), out) != 1)
        return false;
    hash->assign(reinterpret_cast<const char*>(out), sizeof(out));
    return true;
}

std::string Text(const kdx_singlebyte::XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}


// An empty vector means the packet could not be written.
std::vector<char> FrameOf(Tessarine::NetPacket& packet) {
    Tessarine::NetWriteStream out;
    if (!packet.WriteFrame(out)) return std::vector<char>();
    return std::vector<char>(out.buffer.begin(), out.buffer.end());
}

// The result (9) of an operation with the failure bit and the text.
std::vector<char> FailedFrame(int operation, const char* text) {
    Tessarine::NetPacket_IntString result(9);
    // The bit is combined as unsigned because it is the sign bit of a 32-bit int: a refused login
    // sends 0x80000000 | 2 = 0x80000002, which the signed field holds as a negative number.
    result.n1 = static_cast<int>(c_ResultFailed | static_cast<unsigned int>(operation));
    result.str1 = text ? text : "";
    return FrameOf(result);
}

}  // namespace devlogin_detail

const char* const kLoginRefusedText = "帐号或密码错误";
const char* const kAccountsFullText = "服务器帐号已满，无法创建新帐号";
const char* const kNewHeroEmptyName = "角色名称不能为空";
// The text names the limit that c_MaxRoleNameWidth sets, so both must change together.
const char* const kNewHeroNameTooLong = "角色名称过长，最多6个中文或12个英文字母";
const char* const kNewHeroBadCharacter = "角色名称含有非法字符";
const char* const kNewHeroClosedProfession = "该职业尚未开放";
const char* const kNewHeroNameTaken = "该角色名称已被使用";
const char* const kNewHeroHasHero = "该帐号已有角色";
const char* const kNewHeroNoTemplate = "服务器无法创建角色";
const char* const kResumeRefusedText = "角色已不在线，请重新登录";

bool LoadWorldAccounts(const std::string& dir, std::vector<WorldAccount>* out, std::string* error) {
    namespace d = devlogin_detail;
    // "world" and "world/" both give "world/accounts.xml"; an empty dir gives a path relative to
    // the working directory.
    const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "accounts.xml";
    std::string text;
    const BoundedRead read = ReadBoundedFile(path, static_cast<size_t>(d::c_MaxAccountsFileBytes), &text);
    if (read == kReadTooLarge || read == kReadFailed) {
        *error = "cannot read " + path + " (not readable, or larger than 256 KiB)";
        return false;
    }
    // A file that cannot be read leaves the caller's list alone. From here on it is empty until
    // the whole document has been accepted.
    out->clear();
    if (read == kReadMissing) return true;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.data(), static_cast<unsigned long>(text.size())) ||
        !(doc.m_NameText.name == "accounts")) {
        *error = path + ": not an <accounts> document";
        return false;
    }
    // Entries are gathered aside, so a bad one halfway through never leaves the caller with part
    // of the list.
    std::vector<WorldAccount> accounts;
    for (const auto& child : doc.m_Nodes) {
        const kdx_singlebyte::XmlNode* node = child.get();
        if (!node || !(node->m_NameText.name == "account")) continue;
        // Tested before the entry is added: 256 accounts load, the 257th fails the whole file.
        // Other elements are skipped above and do not count.
        if (accounts.size() >= d::c_MaxFileAccounts) {
            *error = path + ": more than 256 accounts";
            return false;
        }
        WorldAccount a;
        a.uid = d::Text(node->FindAttribValue("uid"));
        a.token = d::Text(node->FindAttribValue("token"));
        // Exactly "1" means a hero; "true" or "01" does not.
        a.hero = d::Text(node->FindAttribValue("hero")) == "1";
        if (a.uid.empty() || a.token.empty() || a.uid.size() > d::c_MaxAccountText ||
            a.token.size() > d::c_MaxAccountText) {
            *error = path + ": an account needs a uid and a token of 1 to 128 bytes";
            return false;
        }
        accounts.push_back(a);
    }
    *out = std::move(accounts);
    return true;
}

// getrandom may deliver fewer bytes than asked, so the loop moves on by what came until the buffer
// is full. After a failure the buffer may be partly filled and must not be used.
bool SecureRandom(void* buf, size_t length) {
    unsigned char* at = static_cast<unsigned char*>(buf);
    while (length > 0) {
        const ssize_t n = getrandom(at, length, 0);
        if (n < 0) {
            // A signal interrupted the call before it gave any bytes; that is a retry, not a
            // failure.
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool NewHeroGuid(_GUID* guid) {
    _GUID made = {};
    // An all-zero GUID stands for "no GUID yet", so one drawn by chance is thrown away and drawn
    // again.
    do {
        if (!SecureRandom(&made, sizeof(made))) return false;
    } while (made == _GUID());
    *guid = made;
    return true;
}

bool SealSecret(const std::string& secret, std::string* salt, std::string* hash) {
    namespace d = devlogin_detail;
    std::string made(d::c_SaltBytes, '\0');
    // HashToken writes *hash only on success and the salt is handed out after it, so a failure
    // leaves both outputs unchanged.
    if (!SecureRandom(&made[0], made.size()) || !d::HashToken(secret, made, hash)) return false;
    *salt = made;
    return true;
}

bool SecretMatches(const std::string& secret, const std::string& salt, const std::string& hash) {
    namespace d = devlogin_detail;
    // The length check keeps the comparison below within both buffers. An account that was never
    // sealed has an empty salt and matches nothing.
    if (hash.size() != d::c_HashBytes || salt.empty()) return false;
    std::string made;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so the duration does not tell
    // how much of a hash was right.
    return d::HashToken(secret, salt, &made) && CRYPTO_memcmp(made.data(), hash.data(), made.size()) == 0;
}

bool SealToken(WorldAccount* account) {
    // With no clear token, an account already sealed counts as success, so sealing twice is
    // harmless; one with neither token nor hash fails.
    if (account->token.empty()) return !account->tokenHash.empty();
    std::string salt, hash;
    if (!SealSecret(account->token, &salt, &hash)) return false;
    account->tokenSalt = salt;
    account->tokenHash = hash;
    // Cleared last, since TokenMatches uses the clear token for as long as there is one.
    account->token.clear();
    return true;
}

bool TokenMatches(const WorldAccount& account, const std::string& token) {
    if (!account.token.empty()) return account.token == token;
    return SecretMatches(token, account.tokenSalt, account.tokenHash);
}

LoginClaim ReadLoginClaim(const Tessarine::NetPacket_5String& login) {
    const std::string account = devlogin_detail::Text(login.str1);
    const std::string credential = devlogin_detail::Text(login.str2);
    LoginClaim claim;
    // The first '#' picks the form. Account "abc" with credential "7#host" gives uid "7" and token
    // "abc"; account "bob" with credential "pw" gives uid "bob" and token "pw".
    const size_t mark = credential.find('#');
    if (mark != std::string::npos) {
        claim.uid = credential.substr(0, mark);
        claim.token = account;
    } else {
        claim.uid = account;
        claim.token = credential;
    }
    return claim;
}

LoginVerdict JudgeLogin(const std::vector<WorldAccount>& accounts, const LoginClaim& claim) {
    if (claim.uid.empty() || claim.token.empty()) return kLoginRefused;
    // The first entry with the uid decides, even if a later one repeats it. An unknown uid is
    // accepted with any non-empty token, but the list is not changed here: adding the account is
    // up to the caller.
    for (const WorldAccount& a : accounts) {
        if (a.uid != claim.uid) continue;
        if (!TokenMatches(a, claim.token)) return kLoginRefused;
        return a.hero ? kLoginHero : kLoginNewAccount;
    }
    return kLoginNewAccount;
}

std::vector<char> LoginRefusedFrame(const char* text) {
    return devlogin_detail::FailedFrame(devlogin_detail::c_LoginOperation, text);
}

// A refusal or a hero's login gives one frame, a login without a role two, with the result ahead
// of the scene packet.
std::vector<std::vector<char>> LoginReplyFrames(LoginVerdict verdict, bool introShown) {
    namespace d = devlogin_detail;
    std::vector<std::vector<char>> frames;
    if (verdict == kLoginRefused) {
        frames.push_back(LoginRefusedFrame(kLoginRefusedText));
        return frames;
    }
    Tessarine::NetPacket_IntString result(9);
    result.n1 = d::c_LoginOperation;
    frames.push_back(d::FrameOf(result));
    if (verdict == kLoginNewAccount) {
        // The comic ends in the role creation on the client.
        Tessarine::NetPacket_Null next(introShown ? 39 : 363);
        frames.push_back(d::FrameOf(next));
    }
    return frames;
}

// The pointer goes into the vector, so it is no longer valid once an account is added or removed.
WorldAccount* FindAccount(std::vector<WorldAccount>& accounts, const std::string& uid) {
    for (WorldAccount& a : accounts)
        if (a.uid == uid) return &a;
    return nullptr;
}

// Counts UTF-8 characters by their first byte: "Li李" is 1 + 1 + 2 = 4, although it takes five
// bytes.
unsigned RoleNameWidth(const std::string& name) {
    unsigned width = 0;
    for (unsigned char c : name) {
        if (c < 0x80)
            width += 1;
        else if (c >= 0xC0)
            width += 2;  // a lead byte; its continuation bytes add nothing
    }
    return width;
}

// The first failing check picks the text, so a name both too long and taken is reported as too
// long.
const char* JudgeNewHero(const std::vector<WorldAccount>& accounts, const DevWorld& world,
                         const std::string& name, unsigned profession) {
    if (name.empty()) return kNewHeroEmptyName;
    if (RoleNameWidth(name) > c_MaxRoleNameWidth) return kNewHeroNameTooLong;
    // Read as unsigned char, since the bytes of a multibyte character could be negative as plain
    // char and fall below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return kNewHeroBadCharacter;
    if (profession != 2 && profession != 3) return kNewHeroClosedProfession;
    if (world.hasHero && (name == world.hero.roleName || name == world.hero.showName))
        return kNewHeroNameTaken;
    // Accounts without a created hero have an empty heroName and are passed over; the world's own
    // hero was compared above.
    for (const WorldAccount& a : accounts)
        if (!a.heroName.empty() && a.heroName == name) return kNewHeroNameTaken;
    return nullptr;
}

std::vector<char> NewHeroRefusedFrame(const char* text) {
    return devlogin_detail::FailedFrame(devlogin_detail::c_NewHeroOperation, text);
}

std::vector<char> ResumeRefusedFrame() {
    return devlogin_detail::FailedFrame(devlogin_detail::c_BackToLoginOperation, kResumeRefusedText);
}

// Returns a reference, not a copy, so it must not be kept longer than the world it came from.
const DevWorld& StartWorldOf(const DevWorld& world, const WorldAccount& account) {
    if (account.heroName.empty()) return world;
    const DevWorld* start = world.NewHeroWorld(account.profession);
    return start ? *start : world;
}

WorldHero HeroOfAccount(const DevWorld& world, const WorldAccount& account) {
    // A copy, so the account's name and GUID never reach the start world that other accounts
    // share.
    WorldHero hero = StartWorldOf(world, account).hero;
    if (!account.heroName.empty()) {
        hero.roleName = account.heroName;
        hero.showName = account.heroName;
        hero.profession = account.profession;
    }
    // Set for the world's own hero too; it is the null GUID until the account has been given one.
    hero.guid = account.guid;
    return hero;
}

}  // namespace devserver

#pragma once
// The devserver's accounts, its answer to the login (34) and to the role
// creation (39) of an account without a hero.
#include <map>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "devserver/DevWorld.h"

namespace Tessarine {
class NetPacket_5String;
}

namespace devserver {

// What the store keeps of a hero: its state in named parts (DevSession::SaveParts).
typedef std::map<std::string, std::string> SavedParts;

struct WorldAccount {
    WorldAccount() = default;
    WorldAccount(const std::string& u, const std::string& t, bool h) : uid(u), token(t), hero(h) {}

    std::string uid;
    // The token in clear (accounts.xml, or a new account not stored yet), or
    // once stored only its salted hash (SealToken); TokenMatches checks either.
    std::string token;
    std::string tokenSalt;
    std::string tokenHash;
    bool hero = false;
    // A hero created while the devserver runs (never written to the world
    // files); empty for the world's own hero.
    std::string heroName;
    unsigned profession = 0;
    // The intro comic was sent to this account.
    bool introShown = false;
    // The hero's own GUID, a secret between the server and the client it
    // signs in on (a resume, 156, proves the session's owner with it); null
    // until the hero is made or first signs in while the devserver runs.
    _GUID guid = {};
    // What the store keeps of the GUID: a salt and its salted hash
    // (SealSecret), empty before the hero has one. The GUID itself is never
    // written, so each run gives a hero a new one at its first sign-in.
    std::string guidSalt;
    std::string guidHash;
    // The hero's state as the store last wrote it; empty: as the world starts it.
    SavedParts saved;
};

// Fills buf with bytes of the kernel's random source; false when it fails.
bool SecureRandom(void* buf, size_t length);
// A new random hero GUID (never the null one); false when no random bytes came.
bool NewHeroGuid(_GUID* guid);
// A secret as a new random salt and the salted hash of it
// (PBKDF2-HMAC-SHA256); false when no random bytes came. SecretMatches
// checks a secret against them.
bool SealSecret(const std::string& secret, std::string* salt, std::string* hash);
bool SecretMatches(const std::string& secret, const std::string& salt, const std::string& hash);
// Replaces an account's token in clear by a new salt and the salted hash of
// it (SealSecret); false, the account unchanged, on failure.
bool SealToken(WorldAccount* account);
// Whether the token is the account's, in clear or sealed.
bool TokenMatches(const WorldAccount& account, const std::string& token);

// Reads <dir>/accounts.xml. A missing file means no known accounts (true,
// empty list); false with a message when it is too large, malformed or holds
// too many or too long entries.
bool LoadWorldAccounts(const std::string& dir, std::vector<WorldAccount>* out, std::string* error);

// What the login asks for: the publisher sign-in sends the token as the
// account and "uid#address" as the credential; the account forms send the
// name and the password.
struct LoginClaim {
    std::string uid;
    std::string token;
};
LoginClaim ReadLoginClaim(const Tessarine::NetPacket_5String& login);

enum LoginVerdict {
    kLoginRefused,     // empty uid or token, or a known uid with another token
    kLoginHero,        // a known account with a hero
    kLoginNewAccount,  // signed in, no role yet
};
LoginVerdict JudgeLogin(const std::vector<WorldAccount>& accounts, const LoginClaim& claim);

// The frames the devserver answers a login with: the result (9) of
// operation 2, failed or not, then for an account without a role the intro
// comic (363), whose end opens the role creation on the client, or, once the
// account has seen the comic, the role creation itself (39). The hero of an
// account that has one follows from the hero loading, not from here.
std::vector<std::vector<char>> LoginReplyFrames(LoginVerdict verdict, bool introShown = false);

// The failure texts of a refused login: a wrong token, or no room for a new
// account.
extern const char* const kLoginRefusedText;
extern const char* const kAccountsFullText;
// The result (9) of operation 2 with the failure bit and the text.
std::vector<char> LoginRefusedFrame(const char* text);

// Accounts the devserver keeps at most (those of accounts.xml included): a
// login that would make one more is refused with kAccountsFullText and
// makes nothing, so that every account it answered stays in the database.
const size_t c_MaxAccounts = 10000;
// The widest role name: 12 letters or 6 CJK characters (any character
// beyond ASCII counts twice).
const unsigned c_MaxRoleNameWidth = 12;

// The account of uid, or null.
WorldAccount* FindAccount(std::vector<WorldAccount>& accounts, const std::string& uid);

// Why a role of that name and profession cannot be created, or null when it
// can: an empty name, a name wider than c_MaxRoleNameWidth, a control
// character, a profession other than 2 and 3, or a name the world's hero or
// another account's hero already has.
const char* JudgeNewHero(const std::vector<WorldAccount>& accounts, const DevWorld& world,
                         const std::string& name, unsigned profession);
// The width of a role name as c_MaxRoleNameWidth counts it.
unsigned RoleNameWidth(const std::string& name);

// The refusal of a role creation: the result (9) of operation 7 with the
// failure bit and the text.
std::vector<char> NewHeroRefusedFrame(const char* text);

// The refusal of a resume (156): the result (9) of operation 16 with the
// failure bit, which sends the client back to the login scene.
std::vector<char> ResumeRefusedFrame();
extern const char* const kResumeRefusedText;

// Where the account's hero starts: the world itself for the world's own
// hero, the start of its profession (DevWorld::NewHeroWorld) for a hero the
// account created; the world when that profession has none.
const DevWorld& StartWorldOf(const DevWorld& world, const WorldAccount& account);
// The hero an account loads: the hero of its start under the account's own
// hero name and profession when it created one, with the account's GUID.
WorldHero HeroOfAccount(const DevWorld& world, const WorldAccount& account);

// The refusal texts of a role creation.
extern const char* const kNewHeroEmptyName;
extern const char* const kNewHeroNameTooLong;
extern const char* const kNewHeroBadCharacter;
extern const char* const kNewHeroClosedProfession;
extern const char* const kNewHeroNameTaken;
extern const char* const kNewHeroHasHero;
extern const char* const kNewHeroNoTemplate;

}  // namespace devserver

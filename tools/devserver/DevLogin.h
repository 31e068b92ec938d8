#pragma once
// The devserver's accounts and its answer to the login (34).
#include <string>
#include <vector>

namespace Tessarine {
class NetPacket_5String;
}

namespace devserver {

struct WorldAccount {
    std::string uid;
    std::string token;
    bool hero = false;
};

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
// operation 2, failed or not, then for an account without a role the
// role-creation request (39). The hero of an account that has one follows
// from the hero loading, not from here.
std::vector<std::vector<char>> LoginReplyFrames(LoginVerdict verdict);

// The failure text of a refused login.
extern const char* const kLoginRefusedText;

}  // namespace devserver

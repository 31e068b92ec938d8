// The devserver's accounts and its answer to the login (34).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevLogin.h"
#include "devserver/DevServer.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/StorePackets.h"
#include "net/TcpClient.h"

namespace devlogin_test {

// Checks how the devserver judges a login and what it sends back, first through the judging, reply
// and account loading functions alone, then through a running server and a real TCP client. The
// small builders below turn expected packets into raw frame bytes, so the tests compare whole
// frames rather than single fields. The server test reads the same world directory as the server
// and builds the hero and goods frames it expects from it, while the buddy and pet values are
// written out by hand.
typedef std::vector<unsigned char> LoginBytes;

// The first two strings trade roles with the login form: token then "uid#suffix" for the publisher
// sign-in, uid then token for the account form. The other three are the same for every case here.
Tessarine::NetPacket_5String LoginPacket(const char* account, const char* credential) {
    Tessarine::NetPacket_5String login(34);
    login.str1 = account;
    login.str2 = credential;
    login.str3 = "kz";
    login.str4 = "device";
    login.str5 = "";
    return login;
}

// A failed write is reported without ending the test, so the caller still goes on to compare
// whatever bytes were written.
LoginBytes FrameBytes(Tessarine::NetPacket& p) {
    Tessarine::NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return LoginBytes(w.buffer.begin(), w.buffer.end());
}

// Converts char to unsigned char, so reply frames have the same element type as the expected ones
// and can be compared directly.
std::vector<LoginBytes> AsBytes(const std::vector<std::vector<char>>& frames) {
    std::vector<LoginBytes> out;
    for (const std::vector<char>& f : frames) out.push_back(LoginBytes(f.begin(), f.end()));
    return out;
}

// Code 2 goes with both accepted verdicts, so a hero login and a new account differ only in the
// frames that follow this one.
LoginBytes Result(int code, const char* text) {
    Tessarine::NetPacket_IntString result(9);
    result.n1 = code;
    result.str1 = text;
    return FrameBytes(result);
}

LoginBytes NewHero() {
    Tessarine::NetPacket_Null p(39);
    return FrameBytes(p);
}

LoginBytes PaymentUserId(const char* id) {
    Tessarine::NetPacket_StringString p(12);
    p.str1 = id;
    return FrameBytes(p);
}

LoginBytes NewbieComic() {
    Tessarine::NetPacket_Null p(363);
    return FrameBytes(p);
}

// The top bit is set, so as a 32-bit int this is -2147483646, the signed form that n1 carries in
// Result.
const int kLoginRefusedCode = static_cast<int>(0x80000002u);

TEST(DevLoginJudge, TheVerdictFollowsTheAccounts) {
    const std::vector<devserver::WorldAccount> accounts = {{"demo", "demo-token", true},
                                                           {"fresh", "fresh-token", false}};
    struct Case {
        const char* account;
        const char* credential;
        devserver::LoginVerdict verdict;
    };
    // In the first row the credential has a '#', so "demo" before it is the uid and the account
    // string is the token. In the second there is no '#', and the uid and token are read the other
    // way round. An unknown uid counts as a new account whatever its token, while a known uid with
    // a wrong token is refused.
    const Case cases[] = {
        {"demo-token", "demo#10.0.0.2", devserver::kLoginHero},          // publisher sign-in
        {"demo", "demo-token", devserver::kLoginHero},                   // account form
        {"other-token", "demo#10.0.0.2", devserver::kLoginRefused},      // wrong token
        {"fresh-token", "fresh#error", devserver::kLoginNewAccount},     // known, no hero
        {"anything", "stranger#10.0.0.2", devserver::kLoginNewAccount},  // unknown uid
        {"tok", "#10.0.0.2", devserver::kLoginRefused},                  // no uid
        {"", "demo#10.0.0.2", devserver::kLoginRefused},                 // no token
        {"demo", "", devserver::kLoginRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.credential);
        const Tessarine::NetPacket_5String login = LoginPacket(c.account, c.credential);
        EXPECT_EQ(c.verdict, devserver::JudgeLogin(accounts, devserver::ReadLoginClaim(login)));
    }
}

// The optional second argument tells whether the account has already seen the comic; left out, the
// new account gets the comic.
TEST(DevLoginJudge, RepliesAreTheResultThenTheIntroOrTheRoleCreationForANewAccount) {
    EXPECT_EQ(std::vector<LoginBytes>{Result(2, "")},
              AsBytes(devserver::LoginReplyFrames(devserver::kLoginHero)));
    // The comic first; it ends in the role creation on the client.
    EXPECT_EQ((std::vector<LoginBytes>{Result(2, ""), NewbieComic()}),
              AsBytes(devserver::LoginReplyFrames(devserver::kLoginNewAccount)));
    // An account that saw the comic goes to the role creation at once.
    EXPECT_EQ((std::vector<LoginBytes>{Result(2, ""), NewHero()}),
              AsBytes(devserver::LoginReplyFrames(devserver::kLoginNewAccount, true)));
    EXPECT_EQ(std::vector<LoginBytes>{Result(kLoginRefusedCode, devserver::kLoginRefusedText)},
              AsBytes(devserver::LoginReplyFrames(devserver::kLoginRefused)));
    // The comic flag must not change a refusal: the single result frame stays the same.
    EXPECT_EQ(std::vector<LoginBytes>{Result(kLoginRefusedCode, devserver::kLoginRefusedText)},
              AsBytes(devserver::LoginReplyFrames(devserver::kLoginRefused, true)));
}

// Gives each test its own empty temporary directory to act as the world directory, with no
// accounts file until Write makes one.
class DevLoginWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/devlogin_test.XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        dir = made;
    }
    void TearDown() override {
        // rmdir removes only empty directories, so the file goes first. If the test never wrote
        // one, this call just fails and nothing is lost.
        std::remove((dir + "/accounts.xml").c_str());
        rmdir(dir.c_str());
    }
    // Truncation makes each call replace the previous text, and the stream closes on return, so
    // the loader sees the full content.
    void Write(const std::string& text) {
        std::ofstream f(dir + "/accounts.xml", std::ios::binary | std::ios::trunc);
        f << text;
    }
    std::string dir;
};

TEST_F(DevLoginWorld, AccountsFileIsOptionalAndCheckedWhenPresent) {
    // Starts with an entry in the list, so the empty check below proves that loading without a
    // file clears old accounts.
    std::vector<devserver::WorldAccount> accounts = {{"x", "y", false}};
    std::string error;
    EXPECT_TRUE(devserver::LoadWorldAccounts(dir, &accounts, &error)) << error;
    EXPECT_TRUE(accounts.empty());

    struct Case {
        std::string text;
        bool ok;
        size_t count;
    };
    const std::string tooLong(129, 'u');
    std::string many = "<accounts>";
    // The uids run from u0 to u256, all different, so a duplicate uid cannot be the reason this
    // list is refused.
    for (int i = 0; i < 257; ++i) many += "<account uid=\"u" + std::to_string(i) + "\" token=\"t\"/>";
    many += "</accounts>";
    // An unknown element beside an account is skipped, which is why the first row loads with a
    // count of 1. The count is compared only for rows that load; in the others the 0 is a filler.
    const Case cases[] = {
        {"<accounts><account uid=\"a\" token=\"b\" hero=\"1\"/><other/></accounts>", true, 1},
        {"<users/>", false, 0},
        {"<accounts><account uid=\"a\"/></accounts>", false, 0},
        {"<accounts><account uid=\"" + tooLong + "\" token=\"b\"/></accounts>", false, 0},
        {many, false, 0},
        {std::string(300 * 1024, ' '), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Write(c.text);
        // Cleared for each case, so a message found after a failure comes from this load and not
        // from an earlier one.
        error.clear();
        EXPECT_EQ(c.ok, devserver::LoadWorldAccounts(dir, &accounts, &error));
        if (c.ok) {
            EXPECT_EQ(c.count, accounts.size());
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(DevLoginWorldDefault, TheSampleWorldKnowsTheDemoAccount) {
    std::vector<devserver::WorldAccount> accounts;
    std::string error;
    ASSERT_TRUE(
        devserver::LoadWorldAccounts(devserver::ResolveWorldDir("assets/devserver/"), &accounts, &error))
        << error;
    // Fatal on purpose: the lines below index the first account and must not run on an empty list.
    ASSERT_EQ(1u, accounts.size());
    EXPECT_EQ("demo", accounts[0].uid);
    EXPECT_EQ("demo-token", accounts[0].token);
    EXPECT_TRUE(accounts[0].hero);
}

// Polls until pred holds; the deadline is a safety net, not a timing.
bool WaitFor(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!pred()) {
        // The condition is tested before the deadline, so it runs at least once, and a timeout
        // returns false for the caller to report.
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(DevLoginServer, AnswersTheLoginOverTheGameConnection) {
    devserver::DevServerOptions options;
    devserver::DevServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // Run occupies its thread until the server is stopped, so it gets its own while the test acts
    // as the client.
    std::thread runner([&server] { server.Run(); });
    // A login with a hero goes on with the hero itself.
    devserver::DevWorld world;
    ASSERT_TRUE(devserver::LoadDevWorld(server.WorldDir(), &world, &error)) << error;
    const devserver::DevFrame hero = devserver::LoadHeroFrame(world);
    // The sample hero's hired buddy follows it (58).
    const auto HiredBuddy = [](unsigned record, unsigned char slot, unsigned level, unsigned exp) {
        Tessarine::NetPacket_SynchBuddy p(58);
        p.recordId = record;
        p.slot = slot;
        p.level = level;
        p.exp = exp;
        return FrameBytes(p);
    };
    ASSERT_FALSE(hero.empty());
    // Then its pets (307, owner 0), in the order hero.xml lists them.
    const auto Pet = [](unsigned record, unsigned egg, unsigned level, unsigned exp, unsigned quality,
                        unsigned star, unsigned s, unsigned i, unsigned p, unsigned carried, int dan0 = -1,
                        int dan1 = -1, int dan2 = -1, int dan3 = -1) {
        Tessarine::NetPacketSynchPet pet(307);
        // The order here differs from the parameters: exp comes before level, and egg moves to the
        // end. Pet(1, 2, 12, 300, 1, 0, 1120, 860, 930, 1, 46, 0) gives w = {0, 1, 300, 12, 1, 0,
        // 1120, 860, 930, 1, 2} and d = {46, 0, -1, -1}.
        const unsigned w[11] = {0, record, exp, level, quality, star, s, i, p, carried, egg};
        std::copy(w, w + 11, pet.w);
        // Arguments left out stay -1, which is distinct from an explicit 0; the rows below use
        // both.
        const int d[4] = {dan0, dan1, dan2, dan3};
        std::copy(d, d + 4, pet.d);
        return FrameBytes(pet);
    };
    // Then the goods bought with real money (380), as the world lists them.
    const auto MoneyProducts = [&world]() {
        Tessarine::NetPacket_AuthGoodsInfo p(380);
        for (const devserver::WorldProduct& product : world.shop.products) {
            Tessarine::AuthGoodsNetDefine e;
            e.icon = product.icon.c_str();
            e.title = product.title.c_str();
            e.description = product.description.c_str();
            e.priceText = product.priceText.c_str();
            e.productId = product.productId.c_str();
            e.extra = product.extra.c_str();
            e.price = product.price;
            e.mark = product.mark;
            e.sortKey = product.order;
            e.offerFlag = product.offer;
            e.offerGoodsNumber = product.offerGoods;
            e.offerText = product.offerText.c_str();
            p.entries.push_back(e);
        }
        return FrameBytes(p);
    };
    ASSERT_EQ(4u, world.shop.products.size());

    struct Case {
        const char* account;
        const char* credential;
        std::vector<LoginBytes> replies;
    };
    // The order of the rows matters. They share one server, which remembers between connections
    // that "newbie" got the comic, so the last row depends on the one before it. The first row
    // expects 13 frames: result, payment id, hero, buddy, eight pets and the goods.
    const Case cases[] = {
        {"demo-token", "demo#127.0.0.1",
         {Result(2, ""), PaymentUserId("pay-demo"), LoginBytes(hero.begin(), hero.end()), HiredBuddy(2, 1, 12, 300),
          Pet(1, 2, 12, 300, 1, 0, 1120, 860, 930, 1, 46, 0), Pet(2, 1, 8, 150, 2, 1, 1040, 780, 1310, 0, 47),
          Pet(1, 2, 15, 900, 3, 2, 1500, 900, 1100, 0, 13, 48, 0),
          Pet(2, 1, 20, 1200, 4, 3, 1700, 1600, 1800, 0, 13, 0), Pet(1, 1, 5, 40, 1, 0, 760, 820, 700, 0, 46),
          Pet(2, 1, 10, 300, 2, 1, 1200, 980, 1150, 0, 13, 13),
          Pet(1, 2, 16, 600, 3, 4, 1900, 1300, 1500, 0, 48, 13, 46, 0),
          Pet(1, 2, 9, 100, 3, 4, 1750, 1200, 1650, 0, 46),
          MoneyProducts()}},
        {"bad-token", "demo#127.0.0.1", {Result(kLoginRefusedCode, devserver::kLoginRefusedText)}},
        {"new-token", "newbie#127.0.0.1", {Result(2, ""), NewbieComic()}},
        // The same new account again: it saw the comic, so the role creation.
        {"new-token", "newbie#127.0.0.1", {Result(2, ""), NewHero()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credential);
        Iocp::Android::TcpClient tcp;
        bool up = false;
        std::vector<LoginBytes> frames;
        tcp.m_ConnectDelegate = [&up](Iocp::Android::TcpClient*, void*, long ok) { up = ok != 0; };
        tcp.m_ReceiveDelegate = [&frames](Iocp::Android::TcpClient*, void* data, long length) {
            const unsigned char* b = static_cast<const unsigned char*>(data);
            // Copies the bytes out, so the stored frame does not depend on the client's buffer
            // after the callback returns. Each callback is counted as one frame.
            frames.push_back(LoginBytes(b, b + length));
        };
        ASSERT_TRUE(tcp.Connect("127.0.0.1", static_cast<unsigned short>(server.GamePort())));
        ASSERT_TRUE(WaitFor([&] {
            tcp.Update();
            return up;
        }));
        Tessarine::NetPacket_5String login = LoginPacket(c.account, c.credential);
        const LoginBytes bytes = FrameBytes(login);
        ASSERT_TRUE(tcp.SendBuffer(bytes.data(), static_cast<long>(bytes.size())));
        // Not fatal, so after a timeout the comparison below still shows which frames did arrive.
        EXPECT_TRUE(WaitFor([&] {
            tcp.Update();
            return frames.size() >= c.replies.size();
        }));
        // The hero comes under a GUID of its own, never the world file's: the
        // rest of it is the world's hero.
        std::vector<LoginBytes> expected = c.replies;
        // Bounded by both lists, since a timeout can leave fewer frames than expected and a
        // surplus can leave more.
        for (size_t i = 0; i < frames.size() && i < expected.size(); ++i) {
            // The size is checked before the id is read; only the hero frame (40) needs its
            // expectation rebuilt.
            if (frames[i].size() < 4 || Tessarine::NetFrameId(frames[i].data()) != 40) continue;
            Tessarine::NetPacket_LoadHero sent(0);
            Tessarine::NetReadStream in(frames[i].data(), static_cast<unsigned long>(frames[i].size()));
            ASSERT_TRUE(sent.ReadStream(in));
            EXPECT_FALSE(sent.guid == world.hero.guid);
            // A value-initialised _GUID is all zeros, so this rules out a GUID that was never
            // filled in.
            EXPECT_FALSE(sent.guid == _GUID());
            // Puts the received GUID into a copy of the world's hero and encodes it again, so the
            // comparison below still covers every other byte of the hero frame.
            devserver::WorldHero own = world.hero;
            own.guid = sent.guid;
            const devserver::DevFrame ownFrame = devserver::LoadHeroFrame(own);
            expected[i] = LoginBytes(ownFrame.begin(), ownFrame.end());
        }
        // Compares the whole lists, so a missing, extra or reordered frame fails as well as a
        // changed byte.
        EXPECT_EQ(expected, frames);
        tcp.Close();
    }
    // Stop has to come before join, because join waits for Run to return.
    server.Stop();
    runner.join();
}

}  // namespace devlogin_test

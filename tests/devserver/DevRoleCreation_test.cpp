// The devserver's road for a new account: the intro comic at the first
// login, the role creation (39) refused with a failed result of operation 7
// or accepted with the hero and the loading exchange that follows, the
// account remembering its hero for later logins, and the role creation
// request at later logins of an account that has seen the comic.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevLogin.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/HeroPackets.h"

namespace devrolecreation_test {

using namespace Tessarine;
namespace fs = std::filesystem;
// Checks how an account without a hero gets one, at three levels. The first fixture runs a real
// server on a thread and talks to it through a polled TCP client, taking the answers strictly in
// order. A plain test then judges names and professions by calling the rule itself. The last
// fixture feeds frames directly to sessions that share one list of accounts, which shows what a
// login or a creation leaves behind for later sessions.
typedef std::vector<unsigned char> RoleBytes;

// The low part is the operation, 7, and the top bit marks failure; a refused login is 0x80000002
// in the same way. The cast is needed because the packet's value is a signed int.
const int kNewHeroFailed = static_cast<int>(0x80000007u);

// Polls pred until it holds; the deadline is a safety net, not a timing.
bool WaitFor(const std::function<bool()>& pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // The predicate is tried again after each nap and before the clock is looked at, so a
    // condition met during the last nap still counts. Client waits also pump the connection from
    // inside it.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

RoleBytes BytesOf(NetPacket& p) {
    NetWriteStream w;
    EXPECT_TRUE(p.WriteFrame(w));
    return RoleBytes(w.buffer.begin(), w.buffer.end());
}

// A frame too short for a header gives 0, so the empty result of a timed-out wait fails an id
// check instead of being read past its end.
unsigned short IdOf(const RoleBytes& frame) {
    return frame.size() >= 4 ? NetFrameId(frame.data()) : 0;
}

template <class P>
P Read(const RoleBytes& frame, unsigned short id) {
    // The packet starts with id 0 because the expected id is compared with the frame's own. A
    // short frame is reported and yields an unfilled packet, so a caller goes on with failed
    // checks rather than a bad read.
    P p(0);
    EXPECT_EQ(id, IdOf(frame));
    if (frame.size() < 4) return p;
    NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
    EXPECT_TRUE(p.ReadStream(in)) << "frame id " << IdOf(frame);
    return p;
}

std::string Text(const kdx_singlebyte::XString& s) {
    // Copies by length, so a zero byte inside the text does not end it early.
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

RoleBytes Login(const char* uid, const char* token) {
    NetPacket_5String p(34);
    p.str1 = token;
    p.str2 = (std::string(uid) + "#127.0.0.1").c_str();
    p.str3 = "ios";
    p.str4 = "device";
    p.str5 = "";
    return BytesOf(p);
}

// The Combat attribute of a hero's snapshot.
std::string CombatOf(const std::string& xml) {
    // The leading space keeps a longer attribute name that ends in Combat from matching. The
    // searched text is 9 characters long, so the value starts at 9 past the match and runs to the
    // next quote.
    const size_t at = xml.find(" Combat=\"");
    if (at == std::string::npos) return "";
    const size_t from = at + 9;
    return xml.substr(from, xml.find('"', from) - from);
}

RoleBytes NewHero(const std::string& name, unsigned char profession) {
    NetPacket_NewHero p(39);
    // Passes the name with its length, so control characters and empty names reach the server as
    // given.
    p.roleName = kdx_singlebyte::XString(name.data(), static_cast<long>(name.size()));
    p.profession = profession;
    return BytesOf(p);
}

RoleBytes IntAsk(unsigned short id, int value) {
    NetPacket_Int p(id);
    p.n1 = value;
    return BytesOf(p);
}

// The real client connection; frames are taken one at a time, in order.
class RoleClient {
public:
    // Both callbacks capture this, so a client must stay where it was built. Received bytes are
    // copied into the queue, and the waits below call Update and then look at what the callbacks
    // left.
    RoleClient() {
        tcp.m_ConnectDelegate = [this](Iocp::Android::TcpClient*, void*, long up) { connected = up != 0; };
        tcp.m_ReceiveDelegate = [this](Iocp::Android::TcpClient*, void* data, long length) {
            const unsigned char* b = static_cast<const unsigned char*>(data);
            frames.push_back(RoleBytes(b, b + length));
        };
    }
    // Closes while the queue and the flag still exist: members are destroyed in reverse order, so
    // both would be gone before tcp, which is declared first.
    ~RoleClient() { tcp.Close(); }
    bool Connect(int port) {
        if (!tcp.Connect("127.0.0.1", static_cast<unsigned short>(port))) return false;
        return WaitFor([this] {
            tcp.Update();
            return connected;
        });
    }
    void Send(const RoleBytes& frame) {
        EXPECT_TRUE(tcp.SendBuffer(frame.data(), static_cast<long>(frame.size())));
    }
    // Blocks until a frame is queued and takes the oldest. On a timeout it records a failure and
    // returns an empty frame, which the id checks then reject. The frame is copied out before the
    // pop destroys it.
    RoleBytes Next() {
        const bool got = WaitFor([this] {
            tcp.Update();
            return !frames.empty();
        });
        EXPECT_TRUE(got) << "no frame from the devserver";
        if (!got) return RoleBytes();
        RoleBytes f = frames.front();
        frames.pop_front();
        return f;
    }

    Iocp::Android::TcpClient tcp;
    bool connected = false;
    std::deque<RoleBytes> frames;
};

class DevRoleCreation : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "devrolecreation.XXXXXX").string();
        // mkdtemp writes the final name into pattern itself, so dir may be set only after it.
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        dir = pattern;
        transcript = (dir / "transcript.txt").string();
        devserver::DevServerOptions options;
        options.world = std::string(DEVSERVER_REPO_ROOT) + "/assets/devserver";
        options.transcript = transcript;
        server.reset(new devserver::DevServer(options));
        std::string error;
        // Start runs on the test's own thread, so a failure is reported here and no thread is
        // made. The port must be known before a client connects.
        ASSERT_TRUE(server->Start(&error)) << error;
        runner = std::thread([this] { server->Run(); });
    }
    // The order matters: stop the server, wait for the thread that is still using it, then destroy
    // it, and only then remove the folder holding its transcript. The guards cover a SetUp that
    // failed halfway, since TearDown runs then too.
    void TearDown() override {
        if (server) server->Stop();
        if (runner.joinable()) runner.join();
        server.reset();
        fs::remove_all(dir);
    }
    std::string TranscriptText() {
        std::ifstream f(transcript, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    bool TranscriptHas(const std::string& text) {
        // The server writes from another thread, so the whole file is read again on each try until
        // the text shows up.
        return WaitFor([&] { return TranscriptText().find(text) != std::string::npos; });
    }
    // Signs in on a new connection and checks the login's result.
    void SignIn(RoleClient& client, const char* uid, const char* token) {
        // A failed assertion leaves only this method, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The result frame is consumed here, and the
        // caller's first Next gives what follows it.
        ASSERT_TRUE(client.Connect(server->GamePort()));
        client.Send(Login(uid, token));
        const NetPacket_IntString result = Read<NetPacket_IntString>(client.Next(), 9);
        EXPECT_EQ(2, result.n1);
    }

    fs::path dir;
    std::string transcript;
    std::unique_ptr<devserver::DevServer> server;
    std::thread runner;
};

// One long conversation, where each Next takes the oldest unread frame. A step that leaves a frame
// unread would shift the checks after it.
TEST_F(DevRoleCreation, ANewAccountSeesTheComicCreatesItsRoleAndLoadsIt) {
    RoleClient client;
    ASSERT_NO_FATAL_FAILURE(SignIn(client, "newbie", "newbie-token"));
    EXPECT_EQ(363, IdOf(client.Next()));

    // Refusals: the result of operation 7 with the failure bit and a text.
    struct Refusal {
        std::string name;
        unsigned char profession;
        const char* text;
    };
    const Refusal refusals[] = {
        {"", 2, devserver::kNewHeroEmptyName},
        {"七个中文的名字", 2, devserver::kNewHeroNameTooLong},  // 7 CJK: width 14
        {"abcdefghijklm", 3, devserver::kNewHeroNameTooLong},   // 13 letters
        {"bad\nname", 2, devserver::kNewHeroBadCharacter},
        {"小明", 1, devserver::kNewHeroClosedProfession},  // shown, not open
        {"小明", 4, devserver::kNewHeroClosedProfession},
        {"演示英雄", 2, devserver::kNewHeroNameTaken},  // the world's hero
        {"演示英雄", 3, devserver::kNewHeroNameTaken},
    };
    // All refusals go over the same connection: a refused creation leaves the account free to try
    // again, which the accepted one below relies on.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name + " / " + std::to_string(r.profession));
        client.Send(NewHero(r.name, r.profession));
        const NetPacket_IntString refused = Read<NetPacket_IntString>(client.Next(), 9);
        EXPECT_EQ(kNewHeroFailed, refused.n1);
        EXPECT_EQ(r.text, Text(refused.str1));
    }

    // Accepted: the hero with the new name and profession, as its
    // profession's record says; no buddy (58) and no pets (307), only the
    // goods bought with real money (380).
    const std::string record = devloop_support::RecordOf("heroattribute.xml", 3);
    // Stops here when the record is missing, because the number conversion below throws on an
    // empty attribute.
    ASSERT_NE("", record);
    const auto recorded = [&record](const char* name) {
        return static_cast<unsigned>(std::stoul(devloop_support::Attribute(record, name)));
    };
    // Six CJK characters at width 2 each make 12, exactly the widest name allowed.
    client.Send(NewHero("六个中文名字", 3));
    EXPECT_EQ("pay-newbie", Text(Read<NetPacket_StringString>(client.Next(), 12).str1));
    const NetPacket_LoadHero hero = Read<NetPacket_LoadHero>(client.Next(), 40);
    EXPECT_EQ(380, IdOf(client.Next()));
    EXPECT_EQ("六个中文名字", Text(hero.roleName));
    EXPECT_EQ("六个中文名字", Text(hero.showName));
    EXPECT_EQ(3, hero.profession);
    EXPECT_EQ(recorded("Level"), hero.level);
    EXPECT_EQ(1u, hero.level);
    EXPECT_EQ(recorded("Money"), hero.currency0);
    EXPECT_EQ(0u, hero.currency1);
    EXPECT_EQ(0, hero.profession & NetPacket_LoadHero::c_NoWalletRequestBit);
    // Nothing earned or charged (VIP 0); the bag of the record's size.
    const std::string snapshot = Text(hero.xml);
    for (const char* zero : {" Exp=\"0\"", " TotalGold=\"0\"", " Drug=\"0\"", " Proficiency=\"0\""})
        EXPECT_NE(std::string::npos, snapshot.find(zero)) << zero << " in " << snapshot;
    // The snapshot holds only the room beyond 20 places: a record's Backpack of 25 would appear as
    // 5.
    EXPECT_NE(std::string::npos, snapshot.find(" backpackAdd=\"" + std::to_string(recorded("Backpack") - 20) + "\""))
        << snapshot;
    for (const char* none : {"Rank=", "Days=", "LoginDays=", "SP="})
        EXPECT_EQ(std::string::npos, snapshot.find(none)) << none << " in " << snapshot;
    // Its combat value is its own profession's sum, not the world hero's.
    const std::string combat = CombatOf(snapshot);
    EXPECT_NE("", combat);
    EXPECT_NE("9016", combat) << "the world hero's";

    // Its wallets: the record's goods in the bag, one each; nothing worn.
    NetPacket_WalletSynchClient wallets(67);
    wallets.unit = 0;
    // The same packet class serves as request and answer, so one object is reused with just the
    // wallet changed.
    for (unsigned char w : {0, 1, 4, 5}) {
        wallets.wallet = w;
        client.Send(BytesOf(wallets));
        std::vector<unsigned> items;
        // Pages are read until one carries the complete bit, and that page's goods are not
        // collected. The bound keeps a server that does not finish from holding the test in this
        // loop.
        for (int guard = 0; guard < 8; ++guard) {
            const NetPacket_WalletSynchClient page = Read<NetPacket_WalletSynchClient>(client.Next(), 67);
            if (page.wallet & NetPacket_WalletSynchClient::c_WalletCompleteBit) break;
            for (unsigned i = 0; i < page.count; ++i) items.push_back(page.goods[i].itemId);
        }
        EXPECT_EQ(w == 1 ? std::vector<unsigned>({1, 2}) : std::vector<unsigned>(), items) << "wallet " << int(w);
    }
    // Its pages: none of the world hero's progress.
    const std::map<std::string, std::string> fresh = {
        {"HeroState", "<HeroState></HeroState>"},
        {"BattleSchedule", "<BattleSchedule></BattleSchedule>"},
        {"Mission", "<Mission></Mission>"},
        {"Society", "<Society></Society>"},
    };
    std::map<std::string, std::string> pages;
    client.Send(IntAsk(41, 0));
    for (int guard = 0; guard < 64; ++guard) {
        const NetPacket_SynchSubject page = Read<NetPacket_SynchSubject>(client.Next(), 41);
        // Both sequences negative mark the end of the pages.
        if (page.sequenceA < 0 && page.sequenceB < 0) break;
        pages[Text(page.name)] = Text(page.xml);
        // Asks for the page after this one, with A in the upper 16 bits and B plus one below: A 2
        // and B 3 ask for 0x20004. A page with a negative A is not answered, and the loop just
        // reads on.
        if (page.sequenceA >= 0) client.Send(IntAsk(41, (page.sequenceB + 1) | (page.sequenceA << 16)));
    }
    for (const auto& f : fresh) EXPECT_EQ(f.second, pages[f.first]) << f.first;
    EXPECT_EQ(std::string::npos, pages["Famous"].find("nID=")) << pages["Famous"];
    EXPECT_NE(std::string::npos, pages["TimePrision"].find("HFloor=\"0\" DFloor=\"0\"")) << pages["TimePrision"];
    // Only the level's achievement, which follows the hero's level.
    EXPECT_EQ(std::string::npos, pages["Achievement"].find("APC_1_")) << pages["Achievement"];
    EXPECT_NE(std::string::npos, pages["Achievement"].find("APC_0_APData_Type=\"1\"")) << pages["Achievement"];
    EXPECT_EQ(std::string::npos, pages["Home"].find("State=\"2\"")) << pages["Home"];  // nothing growing
    EXPECT_NE(std::string::npos, pages["RewardSubject"].find("AccumulateDay=\"0\"")) << pages["RewardSubject"];
    EXPECT_NE(std::string::npos, pages["ShootSun"].find("Shoots=\"0\"")) << pages["ShootSun"];
    EXPECT_EQ(std::string::npos, pages["Active"].find("curnum=\"4\"")) << pages["Active"];
    // Of the world hero's notices only those every hero gets: the login
    // notice and the welcome gift, no arena award it never ranked for.
    NetPacket_Null askTips(135);
    client.Send(BytesOf(askTips));
    client.Send(IntAsk(137, 0));
    std::vector<std::string> tips;
    RoleBytes frame = client.Next();
    // The notices come ahead of the mail list, so its id ends the loop. Frames with other ids are
    // passed over. The assertion on 0 is needed because a timed-out Next returns an empty frame,
    // and the loop would otherwise keep waiting.
    for (; IdOf(frame) != 137; frame = client.Next()) {
        ASSERT_NE(0, IdOf(frame));
        if (IdOf(frame) == 135) tips.push_back(Text(Read<NetPacket_Tipinfo>(frame, 135).kind));
    }
    EXPECT_EQ(std::vector<std::string>{"SystemAward"}, tips);
    const NetPacket_MailList mail = Read<NetPacket_MailList>(frame, 137);
    ASSERT_EQ(1u, mail.entries.size());
    EXPECT_EQ("SystemGift", Text(mail.entries[0].kind));
    const NetPacket_EnterScene enter = Read<NetPacket_EnterScene>(client.Next(), 44);
    EXPECT_EQ(devloop_support::Attribute(record, "Scene"), Text(enter.sceneName));
    // The record keeps the position as one text, "x, y" with a comma and a space, so the two
    // numbers are joined the same way.
    EXPECT_EQ(devloop_support::Attribute(record, "Location"),
              std::to_string(enter.x) + ", " + std::to_string(enter.y));

    // One hero per account.
    client.Send(NewHero("再来一个", 2));
    const NetPacket_IntString again = Read<NetPacket_IntString>(client.Next(), 9);
    EXPECT_EQ(kNewHeroFailed, again.n1);
    EXPECT_EQ(devserver::kNewHeroHasHero, Text(again.str1));

    // A later login of the account loads its hero; its token still counts.
    {
        // Signs in while the first client is still connected. Neither the comic nor a role request
        // comes before the hero, and the equal combat value shows that the created hero was kept.
        RoleClient later;
        ASSERT_NO_FATAL_FAILURE(SignIn(later, "newbie", "newbie-token"));
        EXPECT_EQ("pay-newbie", Text(Read<NetPacket_StringString>(later.Next(), 12).str1));
        const NetPacket_LoadHero loaded = Read<NetPacket_LoadHero>(later.Next(), 40);
        EXPECT_EQ(380, IdOf(later.Next()));
        EXPECT_EQ(1u, loaded.level);
        EXPECT_EQ("六个中文名字", Text(loaded.roleName));
        EXPECT_EQ(3, loaded.profession);
        EXPECT_EQ(combat, CombatOf(Text(loaded.xml)));
    }
    {
        RoleClient thief;
        // Connects by hand because SignIn expects a successful login.
        ASSERT_TRUE(thief.Connect(server->GamePort()));
        thief.Send(Login("newbie", "other-token"));
        EXPECT_EQ(static_cast<int>(0x80000002u), Read<NetPacket_IntString>(thief.Next(), 9).n1);
    }

    // Another new account: the name is taken now; at its next login it is
    // asked for its role at once, the comic seen.
    {
        RoleClient other;
        ASSERT_NO_FATAL_FAILURE(SignIn(other, "second", "second-token"));
        EXPECT_EQ(363, IdOf(other.Next()));
        // The refusal leaves this account without a hero but with the comic seen, which is the
        // state the next login needs.
        other.Send(NewHero("六个中文名字", 2));
        const NetPacket_IntString taken = Read<NetPacket_IntString>(other.Next(), 9);
        EXPECT_EQ(kNewHeroFailed, taken.n1);
        EXPECT_EQ(devserver::kNewHeroNameTaken, Text(taken.str1));
    }
    {
        RoleClient other;
        ASSERT_NO_FATAL_FAILURE(SignIn(other, "second", "second-token"));
        EXPECT_EQ(39, IdOf(other.Next()));
        other.Send(NewHero("小红", 2));
        EXPECT_EQ("pay-second", Text(Read<NetPacket_StringString>(other.Next(), 12).str1));
        EXPECT_EQ("小红", Text(Read<NetPacket_LoadHero>(other.Next(), 40).roleName));
        EXPECT_EQ(380, IdOf(other.Next()));
    }

    // The transcript tells the road without the tokens.
    ASSERT_TRUE(TranscriptHas("role \"小红\" created as profession 2"));
    const std::string text = TranscriptText();
    for (const char* line :
         {"s>c id=363 ", "c>s id=39 ", "new account: intro comic (363)", "new account: role creation (39)",
          "role creation refused: the account has a hero", "as profession 2 refused: 该角色名称已被使用"})
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    for (const char* secret : {"newbie-token", "second-token", "other-token"})
        EXPECT_EQ(std::string::npos, text.find(secret)) << secret;
}

// ---- the rules and the session on their own ----

TEST(DevRoleCreationRules, NamesAreJudgedPlainly) {
    devserver::DevWorld world;
    world.hasHero = true;
    world.hero.roleName = "demo";
    world.hero.showName = "演示英雄";
    std::vector<devserver::WorldAccount> accounts(2);
    accounts[0].uid = "a";
    accounts[0].heroName = "已有";
    accounts[1].uid = "b";  // no hero: its empty name takes nothing
    struct Case {
        std::string name;
        unsigned profession;
        const char* verdict;
        unsigned width;
    };
    // A null verdict means accepted. CJK characters count 2 and the others here 1, control
    // characters included: "中文abcdefgh" is 4 + 8 = 12 and passes. The name with a zero byte needs
    // its explicit length, or it would end at "nul". "Demo" passes beside "demo", so case tells
    // names apart.
    const Case cases[] = {
        {"", 2, devserver::kNewHeroEmptyName, 0},
        {"abcdefghijkl", 2, nullptr, 12},
        {"abcdefghijklm", 2, devserver::kNewHeroNameTooLong, 13},
        {"六个中文名字", 3, nullptr, 12},
        {"七个中文的名字", 3, devserver::kNewHeroNameTooLong, 14},
        {"中文abcdefgh", 2, nullptr, 12},
        {"tab\tname", 2, devserver::kNewHeroBadCharacter, 8},
        {std::string("nul\0x", 5), 2, devserver::kNewHeroBadCharacter, 5},
        {"del\x7f", 2, devserver::kNewHeroBadCharacter, 4},
        {"小明", 0, devserver::kNewHeroClosedProfession, 4},
        {"小明", 1, devserver::kNewHeroClosedProfession, 4},
        {"小明", 255, devserver::kNewHeroClosedProfession, 4},
        {"demo", 2, devserver::kNewHeroNameTaken, 4},
        {"演示英雄", 2, devserver::kNewHeroNameTaken, 8},
        {"已有", 3, devserver::kNewHeroNameTaken, 4},
        {"Demo", 2, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + std::to_string(c.profession));
        const char* verdict = devserver::JudgeNewHero(accounts, world, c.name, c.profession);
        if (c.verdict) {
            EXPECT_STREQ(c.verdict, verdict);
        } else {
            // The message is built only when the check fails, and verdict is not null then.
            EXPECT_EQ(nullptr, verdict) << verdict;
        }
        // The width is checked for refused names too, since it does not depend on the verdict.
        EXPECT_EQ(c.width, devserver::RoleNameWidth(c.name));
    }
}

// Sessions without a server. The world's own hero has profession 1, while only 2 and 3 get a
// start, so a created hero cannot be mistaken for the world's.
class DevRoleCreationSession : public ::testing::Test {
protected:
    void SetUp() override {
        world.hasHero = true;
        world.hero.roleName = "demo";
        world.hero.showName = "演示英雄";
        world.hero.profession = 1;
        world.hero.level = 12;
        world.hero.snapshot = "<Hero/>";
        world.hero.entry.scene = "town1";
        world.hero.units.assign(1, devserver::WorldUnit());
        // The professions a role may be created of, each with a start.
        for (uint32_t profession : {2u, 3u}) {
            world.professions[profession].money = 1000;
            auto start = std::make_shared<devserver::DevWorld>();
            // The start is derived from the world as it stands, so the hero and this profession's
            // record must be filled in before the call.
            ASSERT_TRUE(devserver::MakeNewHeroWorld(world, profession, start.get()));
            world.newHeroWorlds[profession] = start;
        }
    }
    // Returns the frames answered and keeps the notes aside. An output with an empty note is a
    // frame. The notes are cleared on each call, so Noted speaks of the last frame fed only.
    std::vector<RoleBytes> Feed(devserver::DevSession& session, const RoleBytes& frame) {
        std::vector<devserver::DevOutput> out;
        session.OnFrame(frame.data(), frame.size(), &out);
        std::vector<RoleBytes> frames;
        notes.clear();
        for (const devserver::DevOutput& o : out) {
            if (o.note.empty())
                frames.push_back(RoleBytes(o.frame.begin(), o.frame.end()));
            else
                notes.push_back(o.note);
        }
        return frames;
    }
    bool Noted(const std::string& part) const {
        for (const std::string& n : notes)
            if (n.find(part) != std::string::npos) return true;
        return false;
    }

    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::vector<std::string> notes;
};

TEST_F(DevRoleCreationSession, CreationNeedsASignedInAccountWithoutAHero) {
    accounts.push_back({"demo", "demo-token", true});
    devserver::DevSession session(world, accounts);
    EXPECT_TRUE(Feed(session, NewHero("小明", 2)).empty());
    EXPECT_TRUE(Noted("role creation before a login: ignored"));
    // A garbled request is dropped.
    RoleBytes cut = NewHero("小明", 2);
    cut.resize(cut.size() - 1);
    // Puts the new size into the frame's third byte, so the frame agrees with its own length and
    // it is the body that ends early. One byte is enough for a frame this small.
    cut[2] = static_cast<unsigned char>(cut.size());
    EXPECT_TRUE(Feed(session, cut).empty());

    // The login still works after the dropped request, so a garbled frame does not spoil the
    // session.
    ASSERT_EQ(3u, Feed(session, Login("demo", "demo-token")).size());  // 9, 12, 40
    const std::vector<RoleBytes> refused = Feed(session, NewHero("小明", 2));
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(devserver::kNewHeroHasHero, Text(Read<NetPacket_IntString>(refused[0], 9).str1));

    // A world without a hero cannot make one.
    world.hasHero = false;
    devserver::DevSession bare(world, accounts);
    ASSERT_EQ(2u, Feed(bare, Login("fresh", "t")).size());
    const std::vector<RoleBytes> none = Feed(bare, NewHero("小明", 2));
    ASSERT_EQ(1u, none.size());
    EXPECT_EQ(devserver::kNewHeroNoTemplate, Text(Read<NetPacket_IntString>(none[0], 9).str1));
}

// Every account a login answers is kept, however many there are, and its
// token counts from then on; a server that may keep no more refuses the new
// account at its login and makes nothing.
TEST_F(DevRoleCreationSession, EveryAccountAnsweredIsKeptAndAFullServerSaysSo) {
    const size_t kEarlier = 300;
    // These accounts have no hero, so the login of u7 at the end starts with the comic.
    for (size_t i = 0; i < kEarlier; ++i) accounts.push_back({"u" + std::to_string(i), "t", false});
    devserver::DevSession session(world, accounts);
    const std::vector<RoleBytes> login = Feed(session, Login("stranger", "s-token"));
    ASSERT_EQ(2u, login.size());
    EXPECT_EQ(2, Read<NetPacket_IntString>(login[0], 9).n1);
    EXPECT_EQ(363, IdOf(login[1]));
    const std::vector<RoleBytes> hero = Feed(session, NewHero("过客", 2));
    // At least two frames, since what follows the hero is not this test's concern.
    ASSERT_LE(2u, hero.size());
    EXPECT_EQ("pay-stranger", Text(Read<NetPacket_StringString>(hero[0], 12).str1));
    EXPECT_EQ("过客", Text(Read<NetPacket_LoadHero>(hero[1], 40).roleName));
    // One more than before: the login added the account, and the creation filled in that entry
    // instead of adding another.
    ASSERT_EQ(kEarlier + 1, accounts.size());
    // Points into the list, so it is read before further logins, as a growing vector may move its
    // entries.
    const devserver::WorldAccount* kept = devserver::FindAccount(accounts, "stranger");
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->hero);
    EXPECT_EQ("过客", kept->heroName);

    // Its token counts: another one is refused, its own loads the hero.
    devserver::DevSession thief(world, accounts);
    const std::vector<RoleBytes> refused = Feed(thief, Login("stranger", "other-token"));
    ASSERT_EQ(1u, refused.size());
    EXPECT_EQ(static_cast<int>(0x80000002u), Read<NetPacket_IntString>(refused[0], 9).n1);
    devserver::DevSession again(world, accounts);
    const std::vector<RoleBytes> loaded = Feed(again, Login("stranger", "s-token"));
    ASSERT_LE(3u, loaded.size());
    EXPECT_EQ("过客", Text(Read<NetPacket_LoadHero>(loaded[2], 40).roleName));

    // Full: a new account is refused at its login with a text and nothing is
    // made; its role creation is then a request before a login.
    devserver::DevSession full(world, accounts);
    // The limit equals the 301 accounts already held, the 300 earlier ones and the stranger, so
    // there is no room for one more.
    full.SetAccountLimit(accounts.size());
    const std::vector<RoleBytes> late = Feed(full, Login("latecomer", "l-token"));
    ASSERT_EQ(1u, late.size());
    const NetPacket_IntString no = Read<NetPacket_IntString>(late[0], 9);
    EXPECT_EQ(static_cast<int>(0x80000002u), no.n1);
    EXPECT_EQ(devserver::kAccountsFullText, Text(no.str1));
    EXPECT_TRUE(Noted("accounts limit of 301 reached"));
    EXPECT_EQ(kEarlier + 1, accounts.size());
    EXPECT_EQ(nullptr, devserver::FindAccount(accounts, "latecomer"));
    EXPECT_TRUE(Feed(full, NewHero("迟到", 2)).empty());
    EXPECT_EQ(kEarlier + 1, accounts.size());
    // Known accounts still sign in on it.
    EXPECT_EQ(363, IdOf(Feed(full, Login("u7", "t"))[1]));
    EXPECT_EQ(39, IdOf(Feed(full, Login("u7", "t"))[1]));
}

}  // namespace devrolecreation_test

// The devserver's game connection after the login: handshake, ping, the hero
// loading exchange, tips, mail, map entry and pushed files, driven over
// loopback by a scripted client that uses the project's packet classes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DevLoopSupport.h"
#include "base/CRC32.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/EquipPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/PetPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsession_test {

using namespace Tessarine;
using namespace devloop_support;
namespace fs = std::filesystem;
// Id 67 uses one packet class in both directions: WalletRequest fills in the unit and wallet, and
// the answers parsed from it also carry goods.
typedef NetPacket_WalletSynchClient WalletPage;

// ---- request frames ----

Bytes IntIntRequest(unsigned short id, int n1, int n2) {
    NetPacket_IntInt p(id);
    p.n1 = n1;
    p.n2 = n2;
    return FrameOf(p);
}

// The tests use operation 2 on wallet 1, the hero's bag, to consume one of a stack; operation 0 is
// among the requests expected to be refused.
Bytes UseGoods(unsigned char unit, unsigned char wallet, unsigned char operation, unsigned slot) {
    NetPacket_WalletUseGoods p(69);
    p.unitIndex = unit;
    p.walletNumber = wallet;
    p.operation = operation;
    p.slot = slot;
    return FrameOf(p);
}

// The slot names the bag goods that pay for the rename, not the thing renamed. It is signed so
// that a test can also send -1. The name goes in through c_str(), so it would end at a NUL.
Bytes Rename(int slot, const std::string& name) {
    Tessarine::NetPacket_IntString p(390);
    p.n1 = slot;
    p.str1 = name.c_str();
    return FrameOf(p);
}

// The wallet byte holds the number in its low seven bits and may carry the complete bit above
// them, so 0x81 can be sent to ask for wallet 1 as an echoed complete page would.
Bytes WalletRequest(unsigned char unit, unsigned char wallet) {
    WalletPage p(67);
    p.unit = unit;
    p.wallet = wallet;
    return FrameOf(p);
}

// The checksum travels through the signed n2 with its bits unchanged. The name is built from
// pointer and length rather than c_str(), so a name with a NUL inside reaches the server whole;
// the case "NUL inside" depends on that.
Bytes FileRequest(int requestId, unsigned int crc, const std::string& name) {
    NetPacket_IntIntString p(2);
    p.n1 = requestId;
    p.n2 = static_cast<int>(crc);
    p.str1 = kdx_singlebyte::XString(name.data(), static_cast<long>(name.size()));
    return FrameOf(p);
}

// The checksum runs over the whole content in one call from start value 0. Sent in a file request,
// it tells the server which copy the client has: a match brings status -2, and any other value
// brings the data.
unsigned int Crc(const std::string& bytes) {
    return CRC32_Generate(0, reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<unsigned long>(bytes.size()));
}

// The frames of one pushed file, as the client's download handler takes them.
struct PushedFile {
    int status = 0;  // 0 when the data came, else the negative status
    std::string bytes;
    // One entry for each data frame, in step with chunkSizes. Both stay empty when a status came
    // instead of data, while an empty file still leaves one entry with length 0.
    std::vector<unsigned int> offsets;
    std::vector<size_t> chunkSizes;
};

// Sends one request and collects its frames until the data is complete, a status arrives or Next
// gives an empty frame. Every frame must carry the request's own id, so frames left over from an
// earlier request fail here. The expectations don't stop the function; the caller gets whatever
// was collected.
PushedFile FetchFile(LoopClient& client, int requestId, unsigned int crc, const std::string& name) {
    PushedFile result;
    client.Send(FileRequest(requestId, crc, name));
    for (;;) {
        const Bytes f = client.Next();
        // Without a frame there is nothing to parse. The loop ends with status 0 and the bytes
        // received so far, so a cut-off transfer shows up in the caller's comparison of the
        // content.
        if (f.empty()) break;
        const NetPacket_DownloadFile chunk = Parse<NetPacket_DownloadFile>(f, 2);
        EXPECT_EQ(static_cast<unsigned int>(requestId), chunk.requestId);
        // A negative size is a status and ends the transfer in a single frame: -1 for a file that
        // isn't served, -2 for a copy that is up to date. Handling it first also keeps the
        // unsigned cast of fileSize below meaningful.
        if (chunk.fileSize < 0) {
            result.status = chunk.fileSize;
            break;
        }
        // The offset must equal the bytes already collected, so a gap, a repeat or a swapped chunk
        // fails even where the content would look alike.
        EXPECT_EQ(result.bytes.size(), chunk.offset);
        result.offsets.push_back(chunk.offset);
        result.chunkSizes.push_back(chunk.dataLength);
        result.bytes.append(chunk.data, chunk.dataLength);
        // For 10000 bytes the chunks start at 0, 4096 and 8192; the last has 1808 bytes, and 8192
        // + 1808 reaches the size. For an empty file 0 + 0 >= 0 ends the loop after its one chunk.
        if (chunk.offset + chunk.dataLength >= static_cast<unsigned int>(chunk.fileSize)) {
            EXPECT_EQ(static_cast<size_t>(chunk.fileSize), result.bytes.size());
            break;
        }
    }
    return result;
}

// ---- the sample world, as the demo plays it ----

class DevSessionDemo : public ::testing::Test {
protected:
    // The server starts first because the client needs its game port. Nothing is signed in yet:
    // tests that need a hero call SignIn, and pushed files are fetched without it.
    void SetUp() override {
        dir = MakeTempDir("devsession_demo");
        ASSERT_FALSE(dir.empty());
        transcript = (dir / "transcript.txt").string();
        ASSERT_TRUE(server.Start(RepoPath("assets/devserver"), transcript));
        ASSERT_TRUE(client.Connect(server.GamePort()));
    }
    // The folder goes last, after the server that writes the transcript into it has stopped.
    void TearDown() override {
        client.tcp.Close();
        server.Stop();
        fs::remove_all(dir);
    }
    // Reads every frame the login brings, in order: 9, 12, 40, 58, one 307 for each pet, then 380.
    // None may be left unread, or the next call of Next would return it in place of the answer a
    // test waits for. The parsed hero stays in the fixture for later checks.
    void SignIn() {
        client.Send(DemoLogin());
        const NetPacket_IntString result = Parse<NetPacket_IntString>(client.Next(), 9);
        EXPECT_EQ(2, result.n1);
        // The payment user id comes before the hero.
        const NetPacket_StringString payment = Parse<NetPacket_StringString>(client.Next(), 12);
        EXPECT_EQ("pay-demo", Str(payment.str1));
        hero = Parse<NetPacket_LoadHero>(client.Next(), 40);
        EXPECT_EQ(58, IdOf(client.Next()));
        for (size_t i = 0; i < kDemoPets; ++i) EXPECT_EQ(307, IdOf(client.Next()));
        EXPECT_EQ(380, IdOf(client.Next()));
    }
    // Rereads the whole transcript until the text appears or WaitUntil gives up, so a line that
    // reaches the file a little after the client's frame still counts.
    bool TranscriptHas(const std::string& text) {
        return WaitUntil([&] { return ReadAll(transcript).find(text) != std::string::npos; });
    }

    fs::path dir;
    std::string transcript;
    RunningServer server;
    LoopClient client;
    // Filled by SignIn; before that it is just the constructed packet.
    NetPacket_LoadHero hero{0};
};

// Item ids and professions the client's tables know.
std::set<unsigned> TableIds(const char* file, const char* attribute) {
    // Collects one numeric attribute from the table's top-level items. Callers use count() on the
    // set to check that a value the server sent exists in the client's data.
    std::set<unsigned> ids;
    const std::string text = ReadAll(RepoPath(file));
    kdx_singlebyte::XmlParse doc;
    EXPECT_TRUE(doc.Parse(text.data(), static_cast<unsigned long>(text.size()))) << file;
    // The value must begin with a number: std::stoul throws otherwise, and the test then fails
    // with an exception instead of a missing id.
    for (const auto& item : doc.m_Nodes)
        if (item && item->m_NameText.name == "item")
            ids.insert(static_cast<unsigned>(std::stoul(Str(item->FindAttribValue(attribute)))));
    return ids;
}

// One long script over a single connection. Later steps build on what earlier ones left behind,
// such as the free bag slots, the stack counts, and the missions accepted and completed, so
// inserting or moving a request changes the numbers expected further down.
TEST_F(DevSessionDemo, RunsTheWholeLoadingExchangeForTheDemoAccount) {
    client.Send(Handshake());
    const NetPacket_IntInt versions = Parse<NetPacket_IntInt>(client.Next(), 6);
    EXPECT_EQ(916, versions.n1);
    EXPECT_EQ(916, versions.n2);

    SignIn();
    EXPECT_EQ("演示英雄", Str(hero.roleName));
    EXPECT_EQ("演示英雄", Str(hero.showName));
    // The profession field also carries this flag bit. It has to be clear both for the wallet
    // requests below to make sense and for the raw value to be looked up in the profession table.
    EXPECT_EQ(0, hero.profession & NetPacket_LoadHero::c_NoWalletRequestBit);
    EXPECT_EQ(1u, TableIds("assets/db/heroattribute.xml", "Profession").count(hero.profession));
    EXPECT_EQ(12000u, hero.currency0);
    EXPECT_EQ(300u, hero.currency1);
    EXPECT_EQ(20u, hero.level);
    EXPECT_EQ(1u, hero.serverNumber);
    // The hero's GUID is its own, not the world file's.
    EXPECT_NE("5D000001-0000-0000-0000-000000000001", Str(_Guid2StringA(hero.guid)));
    // A GUID of all zeros would also differ from the world file's, so it is ruled out separately.
    EXPECT_FALSE(hero.guid == _GUID());
    EXPECT_EQ("demo-order", Str(hero.paymentText));
    EXPECT_EQ("demo", Str(hero.secondText));
    kdx_singlebyte::XmlParse snapshot;
    ASSERT_TRUE(snapshot.Parse(hero.xml.c_str(), static_cast<unsigned long>(hero.xml.GetLength())));
    EXPECT_EQ("10", Str(snapshot.FindAttribValue("backpackAdd")));
    // The snapshot is the element's text and nothing behind it.
    const std::string xml = Str(hero.xml);
    EXPECT_EQ(0u, xml.find("<Hero "));
    // The closing "/>" is two characters long, so finding its last occurrence at size - 2 proves
    // that the text ends with it.
    EXPECT_EQ(xml.size() - 2, xml.rfind("/>"));

    // Wallets as the client asks for them: each completed wallet echoed with
    // the next unit and wallet, until the page of unit 255.
    const std::set<unsigned> items = TableIds("assets/db/itemattribute.xml", "ID");
    std::vector<std::pair<int, int>> completed;
    // One count for each wallet of unit 0, numbers 0 to 5.
    std::vector<size_t> goodsPerWallet(6, 0);
    size_t backpackPages = 0;
    client.Send(WalletRequest(0, 0));
    int askedUnit = 0, askedWallet = 0;
    // The expected exchange needs far fewer than 64 frames. A server that kept sending pages would
    // run out of rounds here instead of hanging the test, and the totals checked after the loop
    // would show it.
    for (int guard = 0; guard < 64; ++guard) {
        const Bytes f = client.Next();
        ASSERT_FALSE(f.empty());
        const WalletPage page = Parse<WalletPage>(f, 67);
        // Unit 255 is no real unit but the answer to a request for a unit that doesn't exist,
        // which tells the client that all wallets were sent.
        if (page.unit == WalletPage::c_AllWalletsUnit) {
            EXPECT_EQ(0u, page.count);
            break;
        }
        ASSERT_EQ(askedUnit, page.unit);
        // The top bit is a flag, so the number is compared without it: 0x81 is wallet 1, complete.
        ASSERT_EQ(askedWallet, page.wallet & 0x7F);
        // The completing page has no goods of its own; it follows the pages that do, or comes
        // alone when the wallet is empty, as for wallet 3 here.
        if (page.wallet & WalletPage::c_WalletCompleteBit) {
            EXPECT_EQ(0u, page.count);
            completed.push_back({page.unit, page.wallet & 0x7F});
            askedWallet = (page.wallet & 0x7F) + 1;
            // Unit 0 is asked for wallets 0 to 5, and any other unit for one wallet. After 0/5 the
            // next number would be 6, so the request becomes 1/0. The demo has no unit 1, and the
            // page of unit 255 ends the loop.
            if (page.unit != 0 || askedWallet >= 6) {
                ++askedUnit;
                askedWallet = 0;
            }
            client.Send(WalletRequest(static_cast<unsigned char>(askedUnit), static_cast<unsigned char>(askedWallet)));
            continue;
        }
        ASSERT_GE(page.count, 1u);
        ASSERT_LE(page.count, WalletPage::c_MaxGoods);
        // The complete bit is clear on this path and the number was compared with askedWallet,
        // which stays below 6, so the raw byte is a valid index.
        goodsPerWallet[page.wallet] += page.count;
        // Adds 1 for a page of wallet 1 and 0 otherwise. Its 28 goods are more than the 16 that
        // fit one page, hence the two pages expected below.
        backpackPages += page.wallet == 1;
        for (unsigned i = 0; i < page.count; ++i) EXPECT_EQ(1u, items.count(page.goods[i].itemId));
    }
    const std::vector<std::pair<int, int>> wallets = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}};
    EXPECT_EQ(wallets, completed);
    // The loop moved on to unit 1 after wallet 5 and got the end page for it, so no wallet of that
    // unit was completed.
    EXPECT_EQ(1, askedUnit);  // the demo hero's buddy wears nothing
    EXPECT_EQ((std::vector<size_t>{7, 28, 1, 0, 2, 2}), goodsPerWallet);
    EXPECT_EQ(2u, backpackPages);

    // Subjects: every page that asks for it is acknowledged, as the client does.
    client.Send(IntRequest(41, 0));
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> sequences;
    // The exchange should end with its marker after 21 pages; the bound stops a server that never
    // sends one.
    for (int guard = 0; guard < 64; ++guard) {
        const NetPacket_SynchSubject page = Parse<NetPacket_SynchSubject>(client.Next(), 41);
        // The marker has both sequences negative. A page that merely wants no acknowledgement has
        // a negative sequence A but still its own sequence B, so testing A alone would end the
        // loop at the third page.
        if (page.sequenceA < 0 && page.sequenceB < 0) break;
        names.push_back(Str(page.name));
        sequences.push_back({page.sequenceA, page.sequenceB});
        kdx_singlebyte::XmlParse state;
        EXPECT_TRUE(state.Parse(page.xml.c_str(), static_cast<unsigned long>(page.xml.GetLength())));
        // The acknowledgement holds the next sequence B in its low 16 bits and the page's sequence
        // A above them. Page (0, 4) is answered with 5, and page (1, 0) would be answered with
        // 65537. Answering a page that doesn't ask would send a value the server isn't waiting
        // for.
        if (page.sequenceA >= 0) client.Send(IntRequest(41, (page.sequenceB + 1) | (page.sequenceA << 16)));
    }
    EXPECT_EQ((std::vector<std::string>{
                  "HeroState",  "BattleSchedule", "Mission",       "TimePool",          "Skill",
                  "Society",    "Home",           "MissionDaily",  "TimePrision",       "GlobalBoss",
                  "CultureGod", "Famous",         "Achievement",   "Activity",          "LotteryDraw",
                  "ShootSun",   "Active",         "RewardSubject", "LoginSevenSubject", "FixTime",
                  "VIPStore"}),
              names);
    // Sequence B is the page's position, 0 to 20. Sequence A is 0 for this first exchange and -1
    // for the two pages sent without waiting, Mission at 2 and MissionDaily at 7.
    const std::vector<std::pair<int, int>> expectedSequences = {
        {0, 0},  {0, 1},  {-1, 2}, {0, 3},  {0, 4},  {0, 5},  {0, 6},  {-1, 7}, {0, 8},  {0, 9}, {0, 10},
        {0, 11}, {0, 12}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {0, 17}, {0, 18}, {0, 19}, {0, 20}};
    EXPECT_EQ(expectedSequences, sequences);

    // The end of the loading: tips, then the mail list and the map entry.
    client.Send(NullRequest(135));
    const NetPacket_Tipinfo tip1 = Parse<NetPacket_Tipinfo>(client.Next(), 135);
    const NetPacket_Tipinfo tip2 = Parse<NetPacket_Tipinfo>(client.Next(), 135);
    EXPECT_EQ(1001u, tip1.tipId);
    EXPECT_EQ("SystemAward", Str(tip1.kind));
    EXPECT_EQ(1002u, tip2.tipId);
    EXPECT_EQ("LossItem", Str(tip2.kind));
    EXPECT_EQ("2", Str(tip2.data1));
    const NetPacket_Tipinfo tip3 = Parse<NetPacket_Tipinfo>(client.Next(), 135);
    EXPECT_EQ(1003u, tip3.tipId);
    EXPECT_EQ("_ForgeEquip", Str(tip3.kind));

    // The argument 0 makes the server send the map entry behind the mail list; with 1, as the
    // mailbox asks, the list comes alone.
    client.Send(IntRequest(137, 0));
    const NetPacket_MailList mail = Parse<NetPacket_MailList>(client.Next(), 137);
    ASSERT_EQ(2u, mail.entries.size());
    EXPECT_EQ(2001, mail.entries[0].id);
    EXPECT_EQ("SystemGift", Str(mail.entries[0].kind));
    EXPECT_EQ("新手礼包", Str(mail.entries[0].data));
    EXPECT_EQ("AthleticsAward", Str(mail.entries[1].kind));
    EXPECT_EQ(0, mail.refresh);
    const NetPacket_EnterScene enter = Parse<NetPacket_EnterScene>(client.Next(), 44);
    EXPECT_EQ("town1", Str(enter.sceneName));
    EXPECT_EQ("", Str(enter.packKey));
    EXPECT_EQ("", Str(enter.command));
    EXPECT_EQ(560, enter.x);
    EXPECT_EQ(285, enter.y);
    EXPECT_EQ(1u, enter.unitId);

    // The town of the world: four pages of units.
    client.Send(IntRequest(46, 0));
    std::vector<unsigned> unitIds;
    // A page's units come first and one frame 46 closes them. With four units to a page, four
    // frames are read here before the closing one.
    for (int i = 0; i < 4; ++i) unitIds.push_back(IdOf(client.Next()));
    EXPECT_EQ((std::vector<unsigned>{49, 49, 48, 48}), unitIds);
    // The closing frame repeats the page number while more pages follow and holds -1 after the
    // last one, so pages 0, 1 and 2 are echoed and page 3 gives -1.
    EXPECT_EQ(0, Parse<NetPacket_Int>(client.Next(), 46).n1);
    client.Send(IntRequest(46, 1));
    const NetPacket_LoadPlayer rich = Parse<NetPacket_LoadPlayer>(client.Next(), 48);
    EXPECT_EQ(203u, rich.unitId);
    EXPECT_EQ(10u, rich.vipLevel);
    EXPECT_EQ(103u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(104u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(105u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(1, Parse<NetPacket_Int>(client.Next(), 46).n1);
    client.Send(IntRequest(46, 2));
    EXPECT_EQ(106u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(107u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(108u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(109u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(2, Parse<NetPacket_Int>(client.Next(), 46).n1);
    client.Send(IntRequest(46, 3));
    EXPECT_EQ(110u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(111u, Parse<NetPacket_LoadPopulace>(client.Next(), 49).unitId);
    EXPECT_EQ(-1, Parse<NetPacket_Int>(client.Next(), 46).n1);

    // Daily missions: the counters of the world, then an award whose goals
    // they reach taken once: its copper (113), then the awards taken.
    client.Send(NullRequest(241));
    EXPECT_EQ((std::vector<int>{0, 3, 1, 1, 0, 2}),
              Parse<NetPacket_MissionDaily_FlushAll>(client.Next(), 241).values);
    client.Send(IntRequest(243, 1));
    EXPECT_EQ(113u, IdOf(client.Next()));
    EXPECT_EQ(std::vector<int>{1}, Parse<NetPacket_MissionDaily_Award>(client.Next(), 243).awardIds);
    // The second try gets no answer, only a note. It isn't checked here; the ping further down
    // shows the silence, and the list of notes shows the reason.
    client.Send(IntRequest(243, 1));
    // Missions: (npc, id) in, the progress out; the page's mission 3 keeps its
    // progress, a new one starts at 0.
    client.Send(IntIntRequest(84, 7, 3));
    NetPacket_IntInt accepted = Parse<NetPacket_IntInt>(client.Next(), 84);
    EXPECT_EQ(3, accepted.n1);
    EXPECT_EQ(3, accepted.n2);
    client.Send(IntIntRequest(84, 7, 1));
    accepted = Parse<NetPacket_IntInt>(client.Next(), 84);
    EXPECT_EQ(1, accepted.n1);
    EXPECT_EQ(0, accepted.n2);
    // 0x100001 is 1048577, one past the highest mission id accepted in the world files. It gets no
    // answer, so the next frame read belongs to the hand-in of mission 3.
    client.Send(IntIntRequest(84, 7, 0x100001));
    client.Send(IntIntRequest(86, 7, 3));
    EXPECT_EQ(3, Parse<NetPacket_Int>(client.Next(), 86).n1);
    // Its awards follow: copper, experience, a potion onto its stack.
    for (unsigned id : {113u, 116u, 64u}) EXPECT_EQ(id, IdOf(client.Next()));
    // A completed mission is neither accepted again nor handed in twice.
    client.Send(IntIntRequest(84, 7, 3));
    client.Send(IntIntRequest(86, 7, 3));
    // Dropping mission 1 is answered once with its id. The same request again finds it no longer
    // held and is only noted.
    client.Send(IntRequest(85, 1));
    EXPECT_EQ(1, Parse<NetPacket_Int>(client.Next(), 85).n1);
    client.Send(IntRequest(85, 1));
    // Nothing answered the refused requests: the ping's answer comes next.
    client.Send(Ping());
    // Answers come in the order of the requests, so reading the ping's answer first proves that
    // none of the refused requests before it produced a frame.
    EXPECT_EQ(10, IdOf(client.Next()));
    // Talking to the messenger (102) is mission 4's goal: its progress comes
    // once, and only while it is held.
    client.Send(IntIntRequest(82, 102, -1));
    // The talk sent just before this went unanswered because mission 4 wasn't held yet. Its
    // progress therefore starts at 0 here and not at 1.
    client.Send(IntIntRequest(84, 7, 4));
    accepted = Parse<NetPacket_IntInt>(client.Next(), 84);
    EXPECT_EQ(4, accepted.n1);
    EXPECT_EQ(0, accepted.n2);
    client.Send(IntIntRequest(82, 102, -1));
    accepted = Parse<NetPacket_IntInt>(client.Next(), 84);
    EXPECT_EQ(4, accepted.n1);
    EXPECT_EQ(1, accepted.n2);
    // The goal is already reached, so this talk brings no frame; the next one read answers the
    // request that follows.
    client.Send(IntIntRequest(82, 102, -1));
    // Accepting a mission that is held repeats its present progress instead of setting it back to
    // 0.
    client.Send(IntIntRequest(84, 7, 4));
    EXPECT_EQ(1, Parse<NetPacket_IntInt>(client.Next(), 84).n2) << "the goal stays reached";
    // One reason for each kind of request that stayed unanswered above. Since the client sees
    // nothing in those cases, the transcript is where they can be told apart.
    for (const char* note : {"daily award 1 already taken", "mission 1048577: no such mission",
                             "mission 3 already completed", "mission 3 not accepted: hand-in ignored",
                             "mission 1 not accepted: drop ignored", "talk to unit 102: mission 4 not accepted",
                             "talk to unit 102: mission 4 already reached its goal"})
        EXPECT_TRUE(TranscriptHas(note)) << note;

    // Goods: a use takes one of the stack; the box also gives iron into the
    // first free bag slot (23) and shows it as an award.
    client.Send(UseGoods(0, 1, 2, 18));
    NetPacket_WalletSlotNumber potion = Parse<NetPacket_WalletSlotNumber>(client.Next(), 64);
    EXPECT_EQ(18, potion.slot);
    EXPECT_EQ(2u, potion.stackCount);
    client.Send(UseGoods(0, 1, 2, 19));
    EXPECT_EQ(1u, Parse<NetPacket_WalletSlotNumber>(client.Next(), 64).stackCount);
    const NetPacket_WalletSlotChanged iron = Parse<NetPacket_WalletSlotChanged>(client.Next(), 63);
    EXPECT_TRUE(iron.hasGoods);
    EXPECT_EQ(1, iron.walletNumber);
    EXPECT_EQ(23u, iron.slot);
    EXPECT_EQ(8u, iron.goods.itemId);
    EXPECT_EQ(2u, iron.goods.count);
    const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(client.Next(), 79);
    ASSERT_EQ(1u, shown.items.size());
    EXPECT_EQ(8u, shown.items[0].itemId);
    // The last box leaves its slot, where its iron goes.
    client.Send(UseGoods(0, 1, 2, 19));
    EXPECT_EQ(0u, Parse<NetPacket_WalletSlotNumber>(client.Next(), 64).stackCount);
    // The new iron goes into the slot that has just become free, 19, although slot 23 already
    // holds iron from the first box.
    EXPECT_EQ(19u, Parse<NetPacket_WalletSlotChanged>(client.Next(), 63).slot);
    EXPECT_EQ(1u, Parse<NetPacket_AwardItemsShowTip>(client.Next(), 79).items.size());
    // Five more slots, then the egg in slot 20 hatches and the new pet is carried.
    client.Send(IntRequest(81, 5));
    // The answer gives the new total and not the number added: 30 slots before, 35 now.
    EXPECT_EQ(35, Parse<NetPacket_WalletQuerySlot>(client.Next(), 62).slotCount);
    client.Send(IntRequest(305, 20));
    const NetPacket_AddPet fox = Parse<NetPacket_AddPet>(client.Next(), 306);
    EXPECT_EQ(1u, fox.petRecordId);
    EXPECT_EQ(2u, fox.petEggRecordId);
    EXPECT_EQ(-1, fox.danSlots[3]);
    client.Send(IntRequest(309, 9));  // after the hero's eight
    EXPECT_EQ(9, Parse<NetPacket_Int>(client.Next(), 309).n1);
    // The pet's strength counts in the hero's combat value, announced.
    EXPECT_EQ(24 | (1 << 16), Parse<NetPacket_IntInt>(client.Next(), 113).n1);
    // A rename takes one of the goods in its bag slot (the potions, one of
    // them the mission's) and answers the name.
    client.Send(Rename(0, "新名字"));
    // The price is taken first, so the stack's new count comes before the name. Reading them the
    // other way round would fail on the packet id.
    EXPECT_EQ(5u, Parse<NetPacket_WalletSlotNumber>(client.Next(), 64).stackCount);
    EXPECT_STREQ("新名字", Parse<NetPacket_String>(client.Next(), 390).str1.c_str());
    // Refusals come as failed results naming the request.
    for (const Bytes& refused : {UseGoods(0, 1, 2, 24), UseGoods(1, 1, 2, 18), UseGoods(0, 1, 0, 18),
                                 IntRequest(305, 18), IntRequest(310, 2), IntRequest(81, 4), Rename(0, ""),
                                 Rename(24, "新名字"), Rename(-1, "新名字"), Rename(0, std::string(65, 'x'))}) {
        // Each request is sent only after the previous answer was read, so a missing or additional
        // answer shows up close to the request that caused it.
        client.Send(refused);
        const NetPacket_IntString result = Parse<NetPacket_IntString>(client.Next(), 9);
        // A refusal has the top bit set and the request's id in the low 16 bits. For request 305
        // that gives 0x80000131. The cast is needed because 0x80000000 doesn't fit a signed int.
        EXPECT_NE(0, result.n1 & static_cast<int>(0x80000000u));
        EXPECT_EQ(IdOf(refused), result.n1 & 0xFFFF);
    }

    // Every frame has its line; the hero's texts show as lengths only.
    ASSERT_TRUE(TranscriptHas("s>c id=44 "));
    const std::string text = ReadAll(transcript);
    // The space after each id matters: without it "id=6" would also be found in "id=67".
    for (const char* line : {"c>s id=6 ", "s>c id=6 ", "s>c id=40 ", "c>s id=67 ", "s>c id=67 ", "c>s id=41 ",
                             "s>c id=41 ", "s>c id=135 ", "s>c id=137 "})
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    EXPECT_EQ(std::string::npos, text.find("demo-order"));
    EXPECT_EQ(std::string::npos, text.find("演示英雄"));
}

// The server sends a page that asks for an acknowledgement and then waits for exactly one value.
// This test answers with a wrong one and checks that the exchange stops, that the connection lives
// on, and that a new exchange can begin.
TEST_F(DevSessionDemo, AWrongAcknowledgementEndsTheSubjectExchange) {
    SignIn();
    client.Send(IntRequest(41, 0));
    NetPacket_SynchSubject page = Parse<NetPacket_SynchSubject>(client.Next(), 41);
    EXPECT_EQ(0, page.sequenceA);
    EXPECT_EQ(0, page.sequenceB);
    client.Send(IntRequest(41, 5));  // 1 was due
    EXPECT_TRUE(TranscriptHas("subject acknowledgement 5, expected 1: the subject exchange ends"));

    // Nothing more of that exchange: the ping's answer is the next frame.
    client.Send(Ping());
    const Bytes pong = client.Next();
    // The whole frame is 12 bytes. The comparison below skips the first four and expects the other
    // eight to be zero.
    ASSERT_EQ(12u, pong.size());
    EXPECT_EQ(10, IdOf(pong));
    EXPECT_EQ(Bytes(8, 0), Bytes(pong.begin() + 4, pong.end()));
    // The right value now comes too late.
    client.Send(IntRequest(41, 1));
    EXPECT_TRUE(TranscriptHas("subject acknowledgement 1 while no page waits for one: ignored"));

    // Asking again starts over under the next sequence A.
    client.Send(IntRequest(41, 0));
    page = Parse<NetPacket_SynchSubject>(client.Next(), 41);
    // Sequence A counts the exchanges of the session. The acknowledgement now due is 1 | (1 << 16)
    // = 65537, so a late answer meant for the first exchange, 1, can't be mistaken for it.
    EXPECT_EQ(1, page.sequenceA);
    EXPECT_EQ(0, page.sequenceB);
    EXPECT_EQ("HeroState", Str(page.name));
}

// Fetches the list as an ordinary pushed file, then every file it names, and compares each with
// the copy in the assets. An entry in the list without its file would come back with a negative
// status.
TEST_F(DevSessionDemo, TheSampleListFileNamesFilesThatAreServed) {
    const PushedFile list = FetchFile(client, 1, 0, "activity/list.txt");
    ASSERT_EQ(0, list.status);
    std::vector<kdx_singlebyte::XString> names;
    _kdxSplitStringA(list.bytes.c_str(), "\r\n", names, 1);
    ASSERT_EQ(2u, names.size());
    // The list itself used request id 1; each file gets an id of its own so that FetchFile can
    // tell its frames apart.
    int id = 2;
    for (const kdx_singlebyte::XString& name : names) {
        SCOPED_TRACE(Str(name));
        const PushedFile f = FetchFile(client, id++, 0, Str(name));
        EXPECT_EQ(0, f.status);
        EXPECT_EQ(ReadAll(RepoPath("assets/devserver/files/") + Str(name)), f.bytes);
        kdx_singlebyte::XmlParse doc;
        EXPECT_TRUE(doc.Parse(f.bytes.data(), static_cast<unsigned long>(f.bytes.size())));
    }
}

// ---- pushed files from a world of the test's own ----

TEST(DevSessionFiles, ServesChunksStatusesAndRefusals) {
    // This world has nothing but servers.xml and the files folder, and the client sends no login:
    // pushed files need neither a hero nor an account.
    const fs::path world = MakeTempDir("devsession_files");
    ASSERT_FALSE(world.empty());
    WriteAll(world / "servers.xml", "<servers/>");
    std::string big(10000, '\0');
    // The factor 7 is odd, so the pattern runs through all 256 byte values, NUL included. Content
    // treated as text anywhere on the way would come out short.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
    // The two files made from this sit on either side of the limit: limit.bin has exactly the
    // largest size served, over.bin one byte more.
    const std::string whole(devserver::c_MaxPushedFileBytes, 'm');
    WriteAll(world / "files/big.bin", big);
    WriteAll(world / "files/limit.bin", whole);
    WriteAll(world / "files/over.bin", whole + "x");
    WriteAll(world / "files/empty.txt", "");
    WriteAll(world / "files/sub/small.xml", "<a/>");
    // The file exists right beside the files folder, so "../outside.txt" has to be refused for its
    // path. Without it the case would pass merely because there is nothing to find.
    WriteAll(world / "outside.txt", "not for the client");

    RunningServer server;
    ASSERT_TRUE(server.Start(world.string(), ""));
    LoopClient client;
    ASSERT_TRUE(client.Connect(server.GamePort()));

    struct Case {
        const char* label;
        std::string name;
        unsigned int crc;
        int status;                // 0: served
        const std::string* bytes;  // what is served
        std::vector<size_t> chunks;
    };
    // The table below keeps pointers to these strings and to the two larger ones above, so they
    // have to live as long as it does.
    const std::string small = "<a/>", empty;
    // One full chunk for every 4096 bytes, 256 of them for 1 MiB. The size divides evenly, and no
    // empty chunk may follow the last full one.
    const std::vector<size_t> limitChunks(devserver::c_MaxPushedFileBytes / 4096, 4096);
    // The cases go from files that are served to names that are refused. Several refused names
    // point at something that exists, such as "sub/../big.bin" and "sub\\small.xml", which shows
    // that the form of the name decides. The name with the NUL is given its length, 9, because a
    // plain literal would end after "big.bin".
    const Case cases[] = {
        {"in chunks of 4096", "big.bin", 0, 0, &big, {4096, 4096, 1808}},
        {"up to date", "big.bin", Crc(big), -2, nullptr, {}},
        {"another copy", "big.bin", Crc(big) ^ 1, 0, &big, {4096, 4096, 1808}},
        {"in a folder", "sub/small.xml", 0, 0, &small, {4}},
        {"up to date in a folder", "sub/small.xml", Crc(small), -2, nullptr, {}},
        // An empty file's checksum is 0, which also means "no copy".
        {"empty", "empty.txt", 0, 0, &empty, {0}},
        {"exactly 1 MiB", "limit.bin", 0, 0, &whole, limitChunks},
        {"above 1 MiB", "over.bin", 0, -1, nullptr, {}},
        {"missing", "missing.xml", 0, -1, nullptr, {}},
        {"a folder", "sub", 0, -1, nullptr, {}},
        {"parent", "../outside.txt", 0, -1, nullptr, {}},
        {"parent inside", "sub/../big.bin", 0, -1, nullptr, {}},
        {"absolute", "/etc/hostname", 0, -1, nullptr, {}},
        {"backslash", "sub\\small.xml", 0, -1, nullptr, {}},
        {"empty name", "", 0, -1, nullptr, {}},
        {"NUL inside", std::string("big.bin\0x", 9), 0, -1, nullptr, {}},
    };
    // Every request gets a new id, so a late frame of one case would fail the id check in the
    // next.
    int requestId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PushedFile f = FetchFile(client, requestId++, c.crc, c.name);
        EXPECT_EQ(c.status, f.status);
        if (c.bytes) {
            // Compared inside EXPECT_TRUE so that a mismatch reports one line instead of printing
            // up to 1 MiB of content.
            EXPECT_TRUE(*c.bytes == f.bytes);
        }
        EXPECT_EQ(c.chunks, f.chunkSizes);
        if (!f.offsets.empty()) {
            EXPECT_EQ(0u, f.offsets[0]);
        }
    }
    // Still the same connection: nothing was dropped on the way.
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next()));
    client.tcp.Close();
    server.Stop();
    fs::remove_all(world);
}

// ---- world files ----

// A complete small world; each case replaces one file.
struct WorldFile {
    // Path relative to the world folder.
    const char* name;
    const char* text;
};
// The account is marked hero="1", which is why this world needs its hero.xml: the case that
// removes the file must fail. The optional subjects.xml is here to be replaced or removed, while
// items.xml and town.xml are absent and are added by the cases that test them.
const WorldFile c_GoodWorld[] = {
    {"servers.xml", "<servers><server name=\"s\"/></servers>"},
    {"accounts.xml", "<accounts><account uid=\"u\" token=\"t\" hero=\"1\"/></accounts>"},
    {"hero.xml",
     "<hero roleName=\"r\" showName=\"s\" profession=\"2\" level=\"1\" guid=\"5D000001-0000-0000-0000-000000000001\">"
     "<snapshot><Hero Exp=\"1\"/></snapshot><enter scene=\"town1\" x=\"-5\" y=\"7\" unit=\"3\"/>"
     "<wallet number=\"1\"><goods item=\"2\" slot=\"0\" count=\"3\"/></wallet></hero>"},
    {"subjects.xml", "<subjects><subject name=\"Skill\"><Skill/></subject></subjects>"},
    {"tips.xml", "<tips><tip id=\"1\" kind=\"K\"/><mail><entry id=\"2\" kind=\"K\"/></mail></tips>"},
};

// An empty name leaves the good world as it is. Otherwise the file is removed or written with the
// given text, and a name that isn't part of the good world is simply added to it.
void WriteWorld(const fs::path& dir, const std::string& replaced, const std::string& text, bool remove) {
    // Starting from nothing matters for files outside the good world: a broken town.xml left by
    // one case would make every later one fail for the wrong reason.
    fs::remove_all(dir);
    for (const WorldFile& f : c_GoodWorld) WriteAll(dir / f.name, f.text);
    if (replaced.empty()) return;
    if (remove)
        fs::remove(dir / replaced);
    else
        WriteAll(dir / replaced, text);
}

// Builds a hero with everything valid except a profession, which the caller passes among the
// attributes. The cases can so vary one attribute or child while the rest stays acceptable.
std::string HeroWith(const std::string& attributes, const std::string& children) {
    return "<hero roleName=\"r\" showName=\"s\" level=\"1\" guid=\"5D000001-0000-0000-0000-000000000001\" " +
           attributes + ">" + children + "</hero>";
}

// The two children a hero can't do without, a snapshot and a map entry. Cases that leave one out
// write the other themselves.
const char* const c_HeroBody = "<snapshot><Hero/></snapshot><enter scene=\"a\" x=\"0\" y=\"0\" unit=\"1\"/>";

TEST(DevWorldFiles, MalformedWorldFilesFailStart) {
    const fs::path dir = MakeTempDir("devworld_files");
    ASSERT_FALSE(dir.empty());
    std::string manyGoods = "<wallet number=\"1\">";
    // Every goods gets its own slot, 0 to 256, so the number of goods is what fails and not a slot
    // used twice.
    for (int i = 0; i < 257; ++i) manyGoods += "<goods item=\"2\" slot=\"" + std::to_string(i) + "\"/>";
    manyGoods += "</wallet>";
    std::string manySubjects = "<subjects>";
    for (int i = 0; i < 257; ++i) manySubjects += "<subject name=\"s\"/>";
    manySubjects += "</subjects>";
    // Gives "0;1;2" and so on up to 24, which is 25 values and the most accepted. The case that
    // appends ";7" makes it 26.
    std::string counters25 = "0";
    for (int i = 1; i < 25; ++i) counters25 += ";" + std::to_string(i);
    const std::string body = c_HeroBody;

    struct Case {
        const char* label;
        const char* file;
        std::string text;
        bool remove;
        const char* error;  // null: Start succeeds
    };
    // Where a bound is tested, the value lies just past it: 2147483648 for a signed and 4294967296
    // for an unsigned 32-bit number, 1048577 for a mission id, 257 for goods and subjects.
    // Profession 129 is 1 with bit 7 set, the bit that the hero packet uses as a flag. Each error
    // text is a piece of the message, chosen to tell the intended refusal from another.
    const Case cases[] = {
        {"the good world", "", "", false, nullptr},
        {"no subjects, no tips", "subjects.xml", "", true, nullptr},
        {"goods without state, with their own state", "hero.xml",
         HeroWith("profession=\"1\"", body + "<wallet unit=\"2\" number=\"0\"><goods item=\"1\" slot=\"0\"/>"
                                             "<goods item=\"1\" slot=\"1\"><Goods Forge=\"2\"/></goods></wallet>"),
         false, nullptr},
        {"a hero account without hero.xml", "hero.xml", "", true, "has no hero.xml"},
        {"not xml", "hero.xml", "<hero", false, "hero.xml: not a <hero> document"},
        {"wrong root", "subjects.xml", "<hero/>", false, "subjects.xml: not a <subjects> document"},
        {"too large", "tips.xml", "<tips>" + std::string(300 * 1024, ' ') + "</tips>", false, "tips.xml"},
        {"profession 0", "hero.xml", HeroWith("profession=\"0\"", body), false, "hero.xml: the hero needs"},
        {"profession with bit 7", "hero.xml", HeroWith("profession=\"129\"", body), false, "hero.xml"},
        {"level not a number", "hero.xml",
         "<hero roleName=\"r\" showName=\"s\" profession=\"1\" level=\"x\" guid=\"5D000001-0000-0000-0000-000000000001\">" +
             body + "</hero>",
         false, "hero.xml: the hero needs"},
        {"currency above 32 bits", "hero.xml", HeroWith("profession=\"1\" currency0=\"4294967296\"", body), false,
         "hero.xml"},
        {"bad guid", "hero.xml",
         "<hero roleName=\"r\" showName=\"s\" profession=\"1\" level=\"1\" guid=\"nope\">" + body + "</hero>", false,
         "guid"},
        {"no snapshot", "hero.xml", HeroWith("profession=\"1\"", "<enter scene=\"a\" x=\"0\" y=\"0\" unit=\"1\"/>"),
         false, "<snapshot>"},
        {"no map entry", "hero.xml", HeroWith("profession=\"1\"", "<snapshot><Hero/></snapshot>"), false, "<enter"},
        {"x beyond 32 bits", "hero.xml",
         HeroWith("profession=\"1\"", "<snapshot><Hero/></snapshot><enter scene=\"a\" x=\"2147483648\" y=\"0\" "
                                      "unit=\"1\"/>"),
         false, "<enter"},
        {"wallet 6", "hero.xml", HeroWith("profession=\"1\"", body + "<wallet number=\"6\"/>"), false,
         "a wallet needs"},
        {"unit 255", "hero.xml", HeroWith("profession=\"1\"", body + "<wallet unit=\"255\" number=\"0\"/>"), false,
         "a wallet needs"},
        {"a wallet twice", "hero.xml",
         HeroWith("profession=\"1\"", body + "<wallet number=\"1\"><goods item=\"2\" slot=\"0\"/></wallet>"
                                             "<wallet number=\"1\"><goods item=\"2\" slot=\"1\"/></wallet>"),
         false, "given twice"},
        {"two goods in a slot", "hero.xml",
         HeroWith("profession=\"1\"", body + "<wallet number=\"1\"><goods item=\"2\" slot=\"3\"/>"
                                             "<goods item=\"4\" slot=\"3\"/></wallet>"),
         false, "two goods in slot 3"},
        {"item 0", "hero.xml",
         HeroWith("profession=\"1\"", body + "<wallet number=\"1\"><goods item=\"0\" slot=\"0\"/></wallet>"), false,
         "goods need"},
        {"257 goods", "hero.xml", HeroWith("profession=\"1\"", body + manyGoods), false, "more than 256 goods"},
        {"a snapshot too large for a frame", "hero.xml",
         HeroWith("profession=\"1\"", "<snapshot><Hero a=\"" + std::string(70000, 'x') +
                                          "\"/></snapshot><enter scene=\"a\" x=\"0\" y=\"0\" unit=\"1\"/>"),
         false, "does not fit one frame"},
        {"goods state too large for a page", "hero.xml",
         HeroWith("profession=\"1\"", body + "<wallet number=\"1\"><goods item=\"2\" slot=\"0\"><G a=\"" +
                                          std::string(70000, 'x') + "\"/></goods></wallet>"),
         false, "does not fit one frame"},
        {"subject without a name", "subjects.xml", "<subjects><subject ack=\"1\"/></subjects>", false,
         "a subject needs"},
        {"ack 2", "subjects.xml", "<subjects><subject name=\"a\" ack=\"2\"/></subjects>", false, "a subject needs"},
        {"257 subjects", "subjects.xml", manySubjects, false, "more than 256 subjects"},
        {"25 daily counters", "subjects.xml", "<subjects><daily counters=\"" + counters25 + "\"/></subjects>", false,
         nullptr},
        {"26 daily counters", "subjects.xml", "<subjects><daily counters=\"" + counters25 + ";7\"/></subjects>",
         false, "<daily> needs"},
        {"a daily counter not a number", "subjects.xml", "<subjects><daily counters=\"1;x\"/></subjects>", false,
         "<daily> needs"},
        {"a daily counter past 32 bits", "subjects.xml", "<subjects><daily counters=\"2147483648\"/></subjects>",
         false, "<daily> needs"},
        {"mission id 0 in the page", "subjects.xml",
         "<subjects><subject name=\"Mission\"><Mission><M ID=\"0\"/></Mission></subject></subjects>", false,
         "the mission page"},
        {"mission id past the bound", "subjects.xml",
         "<subjects><subject name=\"Mission\"><Mission><M ID=\"1048577\"/></Mission></subject></subjects>", false,
         "the mission page"},
        {"a use of item 0", "items.xml", "<items><use item=\"0\"/></items>", false, "up to 64 uses"},
        {"a give of count 0", "items.xml", "<items><use item=\"11\"><give item=\"8\" count=\"0\"/></use></items>",
         false, "up to 8 gives"},
        {"an egg without its pet", "items.xml", "<items><egg item=\"12\" egg=\"2\"/></items>", false,
         "up to 64 eggs"},
        {"a town page of 0", "town.xml", "<town page=\"0\"/>", false, "<town> needs"},
        {"a player without a profession", "town.xml", "<town><player unit=\"1\" name=\"n\" x=\"0\" y=\"0\"/></town>",
         false, "up to 256 units"},
        {"a unit twice", "town.xml",
         "<town><npc unit=\"5\" npc=\"1\" x=\"0\" y=\"0\"/><npc unit=\"5\" npc=\"2\" x=\"0\" y=\"0\"/></town>", false,
         "unit 5 given twice"},
        {"a goal on a unit that does not report talks", "town.xml",
         "<town><npc unit=\"5\" npc=\"1\" x=\"0\" y=\"0\"/><goal unit=\"5\" mission=\"4\"/></town>", false,
         "<goal unit= mission=>"},
        {"a goal on no unit", "town.xml", "<town><goal unit=\"5\" mission=\"4\"/></town>", false,
         "<goal unit= mission=>"},
        {"a goal of mission 0", "town.xml",
         "<town><npc unit=\"5\" npc=\"1\" x=\"0\" y=\"0\" flags=\"32\"/><goal unit=\"5\" mission=\"0\"/></town>",
         false, "<goal unit= mission=>"},
        {"tip without kind", "tips.xml", "<tips><tip id=\"1\"/></tips>", false, "a tip needs"},
        {"tip id not a number", "tips.xml", "<tips><tip id=\"1x\" kind=\"K\"/></tips>", false, "a tip needs"},
        {"two mail lists", "tips.xml", "<tips><mail/><mail/></tips>", false, "more than one <mail>"},
        {"negative mail id", "tips.xml", "<tips><mail><entry id=\"-1\" kind=\"K\"/></mail></tips>", false,
         "a mail entry needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteWorld(dir, c.file, c.text, c.remove);
        devserver::DevServerOptions options;
        options.world = dir.string();
        // A new server for every case, since the world is read on Start. It goes out of scope at
        // the end of the round, before the next case rewrites the folder.
        devserver::DevServer server(options);
        std::string error;
        const bool started = server.Start(&error);
        if (!c.error) {
            EXPECT_TRUE(started) << error;
            continue;
        }
        EXPECT_FALSE(started);
        // The message must give the reason and, as checked next, also name the file, so that a
        // mistake in a world can be found from the message alone.
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        if (*c.file) {
            EXPECT_NE(std::string::npos, error.find(c.file)) << error;
        }
    }
    fs::remove_all(dir);
}

// A world file or table that is there but cannot be read stops the start,
// naming it, rather than leaving its part of the world out as if it were
// missing (no shops, no hero).
TEST(DevWorldFiles, FilesThatCannotBeReadFailStart) {
    const fs::path root = MakeTempDir("devworld_unreadable");
    ASSERT_FALSE(root.empty());
    // The two folders lie side by side because the server looks for the tables at ../db, seen from
    // the world; the last case expects that very path in its message.
    const fs::path world = root / "world", db = root / "db";
    // The sample world and its tables, file by file, so that one can go.
    const std::pair<std::string, fs::path> trees[] = {{RepoPath("assets/devserver"), world},
                                                      {RepoPath("assets/db"), db},
                                                      {RepoPath("assets/db/csv"), db / "csv"}};
    // Links instead of copies: one can be replaced by a broken file without touching the assets. A
    // relative link target would be resolved from the link's own folder, so RepoPath has to give
    // absolute paths here.
    for (const auto& tree : trees) {
        fs::create_directories(tree.second);
        // The listing doesn't go into subfolders and skips them, which is why the csv folder has
        // an entry of its own in the list above.
        for (const auto& entry : fs::directory_iterator(tree.first))
            if (!entry.is_directory())
                fs::create_symlink(entry.path(), tree.second / entry.path().filename());
    }
    // Builds a server, starts it and lets it go again on return, so every call reads the world and
    // the tables afresh.
    const auto Start = [&](std::string* error) {
        devserver::DevServerOptions options;
        options.world = world.string();
        devserver::DevServer server(options);
        return server.Start(error);
    };
    std::string error;
    // The untouched copy has to start first. Only then does a later failure say something about
    // the one file that was changed.
    ASSERT_TRUE(Start(&error)) << error;
    // The last field is the part of the path that the error has to contain. The tables' folder is
    // reached through the world, hence "world/../db".
    const struct {
        const char* what;
        fs::path file;
        const char* named;
    } cases[] = {
        {"a world file", world / "hero.xml", "world/hero.xml"},
        {"the NPC shops' table", db / "populaceattribute.xml", "db/populaceattribute.xml"},
        {"a CSV table", db / "csv" / "vip.csv", "db/csv/vip.csv"},
        {"the tables' folder", db, "world/../db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A link to itself: nobody can read it, root included.
        const fs::path aside = c.file.string() + ".aside";
        // The real entry is kept under another name for the time of one case; for the folder this
        // moves all tables at once.
        fs::rename(c.file, aside);
        // The target is the bare file name, which is resolved in the link's own folder and leads
        // back to the link. The name therefore exists, but opening it fails, unlike a file that is
        // missing.
        fs::create_symlink(c.file.filename(), c.file);
        error.clear();
        EXPECT_FALSE(Start(&error));
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
        // Removing takes away the link itself and doesn't follow it. The original then returns to
        // its name, so the next case again has one broken entry and no more.
        fs::remove(c.file);
        fs::rename(aside, c.file);
    }
    // Tables that are not there leave their parts out, as before.
    fs::remove_all(db);
    EXPECT_TRUE(Start(&error)) << error;
    fs::remove_all(root);
}

// ---- the session on its own: the cases the demo never meets ----

class DevSessionAlone : public ::testing::Test {
protected:
    // Sets up the world in memory, without world files or a connection: the tests hand frames
    // straight to a session and look at what it returns. It has one hero, one account that matches
    // DemoLogin, one mail, and neither subjects nor town units, which the tests add as they need
    // them.
    void SetUp() override {
        world.hasHero = true;
        world.hero.roleName = "r";
        world.hero.showName = "s";
        world.hero.profession = 3;
        world.hero.level = 1;
        world.hero.snapshot = "<Hero/>";
        world.hero.entry.scene = "town1";
        world.hero.units.assign(1, devserver::WorldUnit());
        // 17 goods are one more than a page holds, so wallet 1 comes as a page of 16 and a page of
        // 1.
        for (uint32_t slot = 0; slot < 17; ++slot)
            world.hero.units[0].wallets[1].push_back({2, slot, 1, ""});
        world.mail.push_back({7, "K", "d", "", "", {}});
        accounts.push_back({"demo", "demo-token", true});
    }
    // Returns the frames that answer one request. The notes are those of this call alone, so a
    // test can check for exactly one note, or none, right after it.
    std::vector<Bytes> Feed(devserver::DevSession& session, const Bytes& frame) {
        return devloop_support::Feed(session, frame, notes);
    }

    // The tests finish their changes to the world before they build a session on it.
    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::vector<std::string> notes;
};

// Each of these requests needs a signed-in hero. None may be answered, and each leaves one note,
// so the silence can be explained from the transcript.
TEST_F(DevSessionAlone, HeroRequestsBeforeTheLoginAreIgnored) {
    devserver::DevSession session(world, accounts);
    const Bytes requests[] = {WalletRequest(0, 0), IntRequest(41, 0), NullRequest(135), IntRequest(137, 0)};
    for (const Bytes& r : requests) {
        SCOPED_TRACE(IdOf(r));
        EXPECT_TRUE(Feed(session, r).empty());
        ASSERT_EQ(1u, notes.size());
        EXPECT_NE(std::string::npos, notes[0].find("before a hero signed in: ignored"));
    }
    // The handshake and the ping need no login.
    EXPECT_EQ(1u, Feed(session, Handshake()).size());
    EXPECT_EQ(1u, Feed(session, Ping()).size());
}

// A request is answered with all pages of one wallet and its completing page at once. Wallets that
// are empty or don't exist give the completing page alone, and a unit that doesn't exist gives the
// page of unit 255.
TEST_F(DevSessionAlone, WalletPagesFollowTheRequest) {
    devserver::DevSession session(world, accounts);
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());  // 9, 12, 40

    struct Case {
        unsigned char unit;
        unsigned char wallet;
        std::vector<std::pair<int, unsigned>> pages;  // wallet byte, record count
    };
    // In the wallet byte 0x80 marks the completing page: 0x81 closes wallet 1, 0x89 closes the
    // wallet 9 that doesn't exist. The complete bit in a request is disregarded, so asking for
    // 0x81 brings the same pages as asking for 1.
    const Case cases[] = {
        {0, 1, {{1, 16}, {1, 1}, {0x81, 0}}},
        {0, 0x81, {{1, 16}, {1, 1}, {0x81, 0}}},  // the echo of a complete page
        {0, 3, {{0x83, 0}}},
        {0, 9, {{0x89, 0}}},                      // no such wallet: complete at once
        {1, 0, {{0, 0}}},                         // no such unit: all wallets sent
        {255, 0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unit) + "/" + std::to_string(c.wallet));
        const std::vector<Bytes> frames = Feed(session, WalletRequest(c.unit, c.wallet));
        ASSERT_EQ(c.pages.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const WalletPage page = Parse<WalletPage>(frames[i], 67);
            // This world has just unit 0. For any other unit the answer carries 255 and not the
            // number asked for.
            const bool known = c.unit == 0;
            EXPECT_EQ(known ? c.unit : 255, page.unit);
            EXPECT_EQ(c.pages[i].first, page.wallet);
            EXPECT_EQ(c.pages[i].second, page.count);
        }
    }
}

// The limit counts pages over the whole session and not per request, so repeating one wallet uses
// it up as well.
TEST_F(DevSessionAlone, AClientThatKeepsAskingIsServedUpToTheLimit) {
    devserver::DevSession session(world, accounts);
    Feed(session, DemoLogin());
    const Bytes ask = WalletRequest(0, 1);
    const std::vector<Bytes> first = Feed(session, ask);
    ASSERT_EQ(3u, first.size());
    unsigned served = 3;
    // Asks again as long as a whole answer of three pages fits under the limit. With a limit of
    // 10, for example, it would stop at 9 pages, and the request after the loop would find too
    // little left and get nothing.
    while (served + 3 <= devserver::DevSession::c_MaxWalletPages) {
        ASSERT_EQ(first, Feed(session, ask));  // the same wallet again
        served += 3;
    }
    EXPECT_TRUE(Feed(session, ask).empty());
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("limit"));
    // Further requests stay unanswered too, but without another note, so a client that keeps
    // asking can't fill the transcript.
    EXPECT_TRUE(Feed(session, ask).empty());
    EXPECT_TRUE(notes.empty());  // said once
}

// Pages that want no acknowledgement go out one after the other, ending in the marker. The first
// page that wants one stops the flow until it is acknowledged, which never happens here.
TEST_F(DevSessionAlone, SubjectPagesWithoutAcknowledgementsRunToTheEndMarker) {
    struct Case {
        const char* label;
        std::vector<bool> acks;
        size_t framesAtOnce;  // pages and marker sent for 41(0)
    };
    // Without subjects the marker comes alone. Two pages that don't ask give three frames with the
    // marker. In the last case page 0 goes out, page 1 asks and is waited for, so page 2 and the
    // marker are held back and two frames remain.
    const Case cases[] = {
        {"no subjects", {}, 1},
        {"none asks", {false, false}, 3},
        {"the second asks", {false, true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world.subjects.clear();
        for (bool ack : c.acks) world.subjects.push_back({"Skill", "<Skill/>", ack});
        // A new session for each case, since the subjects have changed and sequence A has to start
        // at 0 again.
        devserver::DevSession session(world, accounts);
        Feed(session, DemoLogin());
        const std::vector<Bytes> frames = Feed(session, IntRequest(41, 0));
        ASSERT_EQ(c.framesAtOnce, frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const NetPacket_SynchSubject page = Parse<NetPacket_SynchSubject>(frames[i], 41);
            // Frames within the list of subjects are pages, and their sequence A shows whether
            // they ask. A frame past that list can only be the marker, with -1 in both fields.
            if (i < c.acks.size()) {
                EXPECT_EQ(c.acks[i] ? 0 : -1, page.sequenceA);
                EXPECT_EQ(static_cast<int>(i), page.sequenceB);
            } else {
                EXPECT_EQ(-1, page.sequenceA);
                EXPECT_EQ(-1, page.sequenceB);
            }
        }
    }
}

// The mail request's argument returns in the refresh field. It also decides about the map entry:
// 0, from the loading, is followed by frame 44, while 1 must not be, or opening the mailbox would
// send the hero into the map again.
TEST_F(DevSessionAlone, TheMailboxGetsTheMailListWithoutTheMapEntry) {
    devserver::DevSession session(world, accounts);
    Feed(session, DemoLogin());
    std::vector<Bytes> frames = Feed(session, IntRequest(137, 1));
    ASSERT_EQ(1u, frames.size());
    NetPacket_MailList mail = Parse<NetPacket_MailList>(frames[0], 137);
    EXPECT_EQ(1, mail.refresh);
    ASSERT_EQ(1u, mail.entries.size());
    EXPECT_EQ(7, mail.entries[0].id);

    frames = Feed(session, IntRequest(137, 0));
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(0, Parse<NetPacket_MailList>(frames[0], 137).refresh);
    EXPECT_EQ("town1", Str(Parse<NetPacket_EnterScene>(frames[1], 44).sceneName));
}

// A file request is normally not answered by Feed but put into a queue, from which NextFileChunk
// takes one chunk at a time. The queue has a fixed length, and a request beyond it is refused at
// once.
TEST_F(DevSessionAlone, QueuedFilesAreBounded) {
    const fs::path dir = MakeTempDir("devsession_queue");
    ASSERT_FALSE(dir.empty());
    WriteAll(dir / "files/a.txt", "abc");
    // The folder needs its slash at the end; files are looked for under "files/" inside it.
    world.dir = dir.string() + "/";
    devserver::DevSession session(world, accounts);
    // Filling the queue yields no frames. The request ids count up from 0, so the order can be
    // checked when the chunks are taken out.
    for (size_t i = 0; i < devserver::DevSession::c_MaxQueuedFiles; ++i)
        EXPECT_TRUE(Feed(session, FileRequest(static_cast<int>(i), 0, "a.txt")).empty());
    // The refusal overtakes the files still waiting and uses status -1, as for a file that can't
    // be served. It carries its own request id, 99, so the client can tell which download failed.
    const std::vector<Bytes> refused = Feed(session, FileRequest(99, 0, "a.txt"));
    ASSERT_EQ(1u, refused.size());
    const NetPacket_DownloadFile status = Parse<NetPacket_DownloadFile>(refused[0], 2);
    EXPECT_EQ(-1, status.fileSize);
    EXPECT_EQ(99u, status.requestId);

    // The queued ones go out in order, one chunk each.
    devserver::DevFrame chunk;
    // Each file fits into one chunk, so every call finishes one request and moves on to the next,
    // in the order they were asked for.
    for (unsigned i = 0; i < devserver::DevSession::c_MaxQueuedFiles; ++i) {
        ASSERT_TRUE(session.NextFileChunk(&chunk));
        const Bytes frame(chunk.begin(), chunk.end());  // the chunk's bytes point into it
        const NetPacket_DownloadFile f = Parse<NetPacket_DownloadFile>(frame, 2);
        EXPECT_EQ(i, f.requestId);
        EXPECT_EQ(3, f.fileSize);
        EXPECT_EQ("abc", std::string(f.data, f.dataLength));
    }
    // Once the queue is empty, both calls say so, and the sender has nothing left to wait for.
    EXPECT_FALSE(session.HasFileChunk());
    EXPECT_FALSE(session.NextFileChunk(&chunk));
    fs::remove_all(dir);
}

// The town: pages of units, a unit asked for again, the hero's walk noted,
// and the wanderers' steps on the schedule (the clock given by the test).
TEST_F(DevSessionAlone, TheTownComesInPagesAndItsPlayersWalkOnSchedule) {
    // Two units to a page and a step every second. The three units below thus fill page 0 with 101
    // and 201 and leave 202 alone on page 1.
    world.town.pageSize = 2;
    world.town.periodMs = 1000;
    auto unit = [](bool npc, uint32_t id) {
        devserver::WorldTownUnit u;
        u.npc = npc;
        u.unitId = id;
        u.npcId = npc ? 1 : 0;
        u.roleName = "p" + std::to_string(id);
        u.profession = 1;
        return u;
    };
    world.town.units = {unit(true, 101), unit(false, 201), unit(false, 202)};
    world.town.units[1].route = {{10, 20}, {30, 40}};
    // Unit 202 has no route and leaves the town on the second step, at 7000 in the schedule below.
    world.town.units[2].leaveAfter = 2;
    devserver::DevSession session(world, accounts);
    // Nothing walks before the client has asked for the town.
    EXPECT_EQ(-1, session.NextStepIn(0));
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());

    std::vector<Bytes> page = Feed(session, IntRequest(46, 0));
    ASSERT_EQ(3u, page.size());
    EXPECT_EQ(49u, IdOf(page[0]));
    EXPECT_EQ(48u, IdOf(page[1]));
    EXPECT_EQ(0, Parse<NetPacket_Int>(page[2], 46).n1);
    page = Feed(session, IntRequest(46, 1));
    ASSERT_EQ(2u, page.size());
    EXPECT_EQ(202u, Parse<NetPacket_LoadPlayer>(page[0], 48).unitId);
    EXPECT_EQ(-1, Parse<NetPacket_Int>(page[1], 46).n1);
    // A page past the end is only the end marker.
    page = Feed(session, IntRequest(46, 7));
    ASSERT_EQ(1u, page.size());
    EXPECT_EQ(-1, Parse<NetPacket_Int>(page[0], 46).n1);

    EXPECT_EQ(101u, Parse<NetPacket_LoadPopulace>(Feed(session, IntRequest(45, 101)).at(0), 49).unitId);
    // A unit that isn't in the town gets no frame, only a note. Later the same holds for a unit
    // that has left.
    EXPECT_TRUE(Feed(session, IntRequest(45, 999)).empty());
    EXPECT_EQ(std::vector<std::string>{"unit 999 is not in the town"}, notes);
    // Id 107 has a different packet in each direction: here the client reports its own walk, which
    // is only noted, and in the schedule below the server uses it to move other units.
    NetPacket_Client_MoveTo walk(107);
    walk.x = 100;
    walk.y = -3;
    EXPECT_TRUE(Feed(session, FrameOf(walk)).empty());
    EXPECT_EQ(std::vector<std::string>{"the hero walks to (100, -3)"}, notes);

    // Runs the session's schedule at a given time and turns the frames into short texts:
    // "201>10,20" for a move, "gone 202" for a unit leaving. Anything that is neither 107 nor 47
    // fails in Parse.
    auto step = [&](int64_t now) {
        std::vector<devserver::DevOutput> out;
        session.Step(now, &out);
        std::vector<std::string> seen;
        for (const devserver::DevOutput& o : out) {
            const Bytes f(o.frame.begin(), o.frame.end());
            if (IdOf(f) == 107) {
                const NetPacket_Server_MoveTo m = Parse<NetPacket_Server_MoveTo>(f, 107);
                seen.push_back(std::to_string(m.unitId) + ">" + std::to_string(m.x) + "," + std::to_string(m.y));
            } else {
                seen.push_back("gone " + std::to_string(Parse<NetPacket_Int>(f, 47).n1));
            }
        }
        return seen;
    };
    // The first call starts the schedule; steps follow a period apart.
    EXPECT_EQ(0, session.NextStepIn(5000));
    EXPECT_TRUE(step(5000).empty());
    // The next step is due at 5000 + 1000 = 6000, so at 5600 there are 400 ms left, and calling
    // Step that early changes nothing.
    EXPECT_EQ(400, session.NextStepIn(5600));
    EXPECT_TRUE(step(5600).empty());
    EXPECT_EQ(std::vector<std::string>{"201>10,20"}, step(6000));
    // The second step takes 201 to the last point of its route, and 202 leaves. At 8000 the route
    // begins again with its first point.
    EXPECT_EQ((std::vector<std::string>{"201>30,40", "gone 202"}), step(7000));
    EXPECT_EQ(std::vector<std::string>{"201>10,20"}, step(8000));
    // Who left is neither sent again nor in the pages.
    EXPECT_TRUE(Feed(session, IntRequest(45, 202)).empty());
    // Page 1 held nobody but 202, so its closing frame is all that remains of it.
    EXPECT_EQ(1u, Feed(session, IntRequest(46, 1)).size());
}

// ---- the hero's skills: requests 298-304 against the session's own book ----

class DevSessionSkills : public DevSessionAlone {
protected:
    // Adds a small skill table and a Skill page to the base fixture. The hero's level 12 and
    // profession 1 are chosen so that one record is out of reach by level (9 needs 20) and one by
    // profession (7 has mask 4).
    void SetUp() override {
        DevSessionAlone::SetUp();
        world.hero.profession = 1;  // mask bit 2
        world.hero.level = 12;
        // requireProf is a mask: 2 allows profession 1, 4 excludes it, 6 allows it along with
        // another, and 0 asks for none.
        struct Record {
            uint32_t id, lv1, classify, level, requireLevel, requireProf;
        };
        // The classify column decides where a skill may go, as the cases below show: 0 on an
        // active key, 1 in a passive slot, 5 as the XP skill, 6 in an assist slot. Records 2, 3
        // and 19 share lv1 = 2 and are levels 1, 2 and 3 of one skill.
        const Record records[] = {
            {1, 1, 0, 1, 0, 2},    {14, 14, 0, 1, 0, 2},  {2, 2, 0, 1, 5, 2},   {3, 2, 0, 2, 10, 2},
            {4, 4, 0, 1, 10, 2},   {5, 5, 1, 1, 10, 6},   {17, 17, 1, 1, 0, 2}, {16, 16, 5, 1, 10, 2},
            {11, 11, 6, 1, 0, 0},  {6, 6, 0, 1, 5, 2},    {18, 18, 1, 1, 0, 2}, {7, 7, 0, 1, 5, 4},
            {9, 9, 0, 1, 20, 2},   {19, 2, 0, 3, 10, 2},
        };
        for (const Record& r : records) {
            devserver::WorldSkill skill;
            skill.id = r.id;
            skill.lv1 = _GUID();
            // Levels of one skill get the same GUID through their common lv1, and different skills
            // get different ones. This is what links a level to the next when a skill is raised.
            skill.lv1.Data1 = 0x5C000000u + r.lv1;
            skill.classify = r.classify;
            skill.level = r.level;
            skill.requireLevel = r.requireLevel;
            skill.requireProf = r.requireProf;
            world.skills.push_back(skill);
        }
        // 99 names no record; the passive 5 counts in "Passive", not in
        // "Active"; 19 is a third level whose second is not learned.
        world.subjects.push_back({"Skill",
                                  "<Skill Active=\"1;14;2;4;5;99\" Passive=\"5;16;11;17\" c0=\"1\" c1=\"2\" "
                                  "c2=\"4\" c3=\"99\" p0=\"5\" XP=\"16\" Points=\"3\"/>",
                                  false});
    }
    // Asks for the subjects anew and returns the Skill page's text, so a test can compare the
    // session's present state as a whole. The page wants no acknowledgement, so it and the end
    // marker arrive together as two frames.
    std::string Page(devserver::DevSession& session) {
        const std::vector<Bytes> frames = Feed(session, IntRequest(41, 0));
        EXPECT_EQ(2u, frames.size());
        if (frames.empty()) return "";
        return Str(Parse<NetPacket_SynchSubject>(frames[0], 41).xml);
    }
};

// Takes unsigned values so that the mark for "empty", 0xFFFFFFFF, can be passed directly; the cast
// turns it into -1. The result is a whole frame, to be compared byte for byte.
Bytes IntIntAnswer(unsigned short id, uint32_t n1, uint32_t n2) {
    NetPacket_IntInt p(id);
    p.n1 = static_cast<int>(n1);
    p.n2 = static_cast<int>(n2);
    return FrameOf(p);
}

Bytes IntAnswer(unsigned short id, uint32_t n1) {
    NetPacket_Int p(id);
    p.n1 = static_cast<int>(n1);
    return FrameOf(p);
}

// The result packet refusing request `id` with the client's own text.
Bytes Refusal(unsigned short id, const char* text) {
    // The number sets the top bit over the refused request's id: 299 gives 0x8000012B.
    NetPacket_IntString p(9);
    p.n1 = static_cast<int>(0x80000000u | id);
    p.str1 = text;
    return FrameOf(p);
}

// Every request goes to the same session, so the cases form one history and can't be reordered. A
// granted request is answered with the values as granted; a refused one leaves a note and, in two
// cases, a text for the player.
TEST_F(DevSessionSkills, RequestsAreAnsweredAsGrantedAndRefusalsOnlyNoted) {
    devserver::DevSession session(world, accounts);
    EXPECT_TRUE(Feed(session, IntIntRequest(298, 4, 3)).empty());
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("before a hero signed in"));
    ASSERT_EQ(3u, Feed(session, DemoLogin()).size());
    // The page as the client's subject keeps it: unknown ids and an active
    // list's passive skill dropped, a key naming no learned skill empty.
    EXPECT_EQ("<Skill Active=\"1;14;2;4\" Passive=\"5;16;11;17\" c0=\"1\" c1=\"2\" c2=\"4\" p0=\"5\" XP=\"16\"/>",
              Page(session));

    // In these requests and answers -1 stands for no skill, which empties the key or slot named
    // beside it.
    const uint32_t none = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        Bytes request;
        std::vector<Bytes> answers;  // none or a result packet (9): refused with a note
    };
    // The keys start as 1, 2, 4 on 0 to 2. Skill 4 moves to key 3, which is then emptied; raising
    // 2 to 3 replaces it in the list and on key 1, and the next request puts 3 on key 2. That
    // leaves c0=1 and c2=3. Moving an active skill has one answer, while a passive or assist skill
    // has two, first the old slot emptied, then the new one filled.
    const Case cases[] = {
        {"a key moves", IntIntRequest(298, 4, 3), {IntIntAnswer(298, 4, 3)}},
        {"key 0 is the normal attack's", IntIntRequest(298, 2, 0), {}},
        {"key 5 is past the keys", IntIntRequest(298, 2, 5), {}},
        {"an unknown skill", IntIntRequest(298, 99, 1), {}},
        {"the normal attack keeps key 0", IntIntRequest(298, 1, 1), {}},
        {"a passive skill is no key's", IntIntRequest(298, 5, 1), {}},
        {"a key is emptied", IntIntRequest(298, -1, 3), {IntIntAnswer(298, none, 3)}},
        {"learning above the hero's level", IntRequest(299, 9), {Refusal(299, "你的等级与该技能要求不符")}},
        {"learning another profession's skill", IntRequest(299, 7), {Refusal(299, "你的职业与该技能要求不符")}},
        {"learning an unknown skill", IntRequest(299, 99), {}},
        {"learning a second level", IntRequest(299, 3), {}},
        {"learning a learned skill", IntRequest(299, 2), {}},
        {"learning", IntRequest(299, 6), {IntAnswer(299, 6)}},
        {"learning a passive skill", IntRequest(299, 18), {IntAnswer(299, 18)}},
        {"raising a first level", IntRequest(300, 2), {}},
        {"raising past the next level", IntRequest(300, 19), {}},
        {"raising an unknown skill", IntRequest(300, 99), {}},
        {"raising answers with 299", IntRequest(300, 3), {IntAnswer(299, 3)}},
        {"the raised skill is on its key", IntIntRequest(298, 3, 2), {IntIntAnswer(298, 3, 2)}},
        {"a passive slot", IntIntRequest(302, 17, 1), {IntIntAnswer(302, 17, 1)}},
        {"a passive moves slots", IntIntRequest(302, 5, 2), {IntIntAnswer(302, none, 0), IntIntAnswer(302, 5, 2)}},
        {"an active skill is not passive", IntIntRequest(302, 1, 3), {}},
        {"passive slot 5", IntIntRequest(302, 17, 5), {}},
        {"emptying an empty slot", IntIntRequest(302, -1, 4), {}},
        {"emptying a slot", IntIntRequest(302, -1, 1), {IntIntAnswer(302, none, 1)}},
        {"the XP skill", IntRequest(303, 16), {IntAnswer(303, 16)}},
        {"a passive skill is no XP skill", IntRequest(303, 5), {}},
        {"an unknown XP skill", IntRequest(303, 99), {}},
        {"an assist slot", IntIntRequest(304, 11, 0), {IntIntAnswer(304, 11, 0)}},
        {"an assist moves slots", IntIntRequest(304, 11, 1), {IntIntAnswer(304, none, 0), IntIntAnswer(304, 11, 1)}},
        {"assist slot 2", IntIntRequest(304, 11, 2), {}},
        {"a passive skill is no assist", IntIntRequest(304, 5, 0), {}},
        {"emptying an empty assist slot", IntIntRequest(304, -1, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole frames, so the ids, the values, the number of answers and their order are
        // all checked at once.
        EXPECT_EQ(c.answers, Feed(session, c.request));
        // A result packet with id 9 is a refusal the player can read, so it needs its note just as
        // a silent refusal does. A granted request must leave no note.
        if (c.answers.empty() || IdOf(c.answers[0]) == 9) {
            ASSERT_FALSE(notes.empty());
            EXPECT_NE(std::string::npos, notes[0].find("refused")) << notes[0];
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
    // A reload gets the skills as they stand now.
    EXPECT_EQ("<Skill Active=\"1;14;3;4;6\" Passive=\"5;16;11;17;18\" c0=\"1\" c2=\"3\" p2=\"5\" f1=\"11\" "
              "XP=\"16\"/>",
              Page(session));
}

}  // namespace devsession_test

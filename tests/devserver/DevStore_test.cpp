// The devserver's store: a role created, goods bought and money spent
// survive a stop and a restart; a kill in the middle of the writes leaves a
// database that opens whole; a newer world file seeds new accounts but does
// not overwrite a player's progress; a damaged or foreign database stops the
// start with a message; and a hero's state comes back from its saved parts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "FullDiskSupport.h"
#include "devserver/DevLogin.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevStore.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devstore_test {

using namespace Tessarine;
using namespace devloop_support;
typedef NetPacket_WalletSynchClient WalletPage;

const char* const kWorldGuid = "5D000001-0000-0000-0000-000000000001";

Bytes Login(const std::string& uid, const std::string& token) {
    NetPacket_5String p(34);
    p.str1 = token.c_str();
    p.str2 = (uid + "#127.0.0.1").c_str();
    p.str3 = "ios";
    p.str4 = "device";
    p.str5 = "";
    return FrameOf(p);
}

Bytes NewHero(const std::string& name, unsigned char profession) {
    NetPacket_NewHero p(39);
    p.roleName = kdx_singlebyte::XString(name.data(), static_cast<long>(name.size()));
    p.profession = profession;
    return FrameOf(p);
}

// A row of an NPC shop (83): the shopkeeper of the sample town is unit 101.
Bytes ShopRow(uint32_t unit, uint32_t position, uint32_t index) {
    return IntInt(83, static_cast<int>(unit), static_cast<int>(position | (index << 16)));
}

Bytes WalletRequest(unsigned char unit, unsigned char wallet) {
    WalletPage p(67);
    p.unit = unit;
    p.wallet = wallet;
    return FrameOf(p);
}

// The daily sign-in's day card (239 of kind 0).
Bytes DayCard(unsigned card) {
    NetPacket_LandRewardServer p(239);
    p.index = card;
    p.kind = 0;
    return FrameOf(p);
}

// A value told (113): kind and value.
std::pair<int, int> Value(const Bytes& frame) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
    return std::make_pair(p.n1, p.n2);
}

std::string GuidText(const _GUID& guid) {
    return Str(_Guid2StringA(guid));
}

std::string GuidBytes(const _GUID& guid) {
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
}

// Runs sql on the database file (the devserver stopped); the first column of
// its first row, as bytes.
std::string SqlValue(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string value;
    EXPECT_EQ(SQLITE_OK, sqlite3_open(file.string().c_str(), &db));
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr)) << sql;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(stmt, 0);
        value.assign(bytes ? static_cast<const char*>(bytes) : "",
                     static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Whether the account's stored GUID is the seal of that one.
bool SealsGuid(const std::string& sealed, const _GUID& guid) {
    return sealed.size() == 48 &&
           devserver::SecretMatches(GuidBytes(guid), sealed.substr(0, 16), sealed.substr(16));
}

// The sample world in a folder of its own, its files linked but those the
// test writes; its tables beside it as in the repository.
fs::path SampleWorldCopy(const fs::path& root, const std::vector<std::string>& own) {
    const fs::path dir = root / "world";
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(RepoPath("assets/devserver"))) {
        const std::string name = entry.path().filename().string();
        if (std::find(own.begin(), own.end(), name) == own.end()) fs::create_symlink(entry.path(), dir / name);
    }
    fs::create_symlink(RepoPath("assets/db"), root / "db");
    return dir;
}

class DevStoreLoop : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir("devstore");
        ASSERT_FALSE(root.empty());
        data = root / "data";
        transcript = (root / "transcript.txt").string();
        world = RepoPath("assets/devserver");
    }
    void TearDown() override {
        server.Stop();
        fs::remove_all(root);
    }
    void StartServer() {
        devserver::DevServerOptions options;
        options.world = world;
        options.dataDir = data.string();
        options.transcript = transcript;
        if (clock) {
            options.clock = clock;
            options.idleTimeoutMs = 0;  // an hour stepped is no idle hour
        }
        ASSERT_TRUE(server.Start(options));
    }
    // A login on a new connection that loads a hero: 9, 12, 40, the demo
    // hero's buddy and pets, and the goods bought with money; answers the hero.
    NetPacket_LoadHero LoadHero(LoopClient& client, const std::string& uid, const std::string& token,
                                bool demoHero = true) {
        NetPacket_LoadHero hero(0);
        EXPECT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        EXPECT_EQ(6, IdOf(client.Next()));
        client.Send(Login(uid, token));
        EXPECT_EQ(2, Parse<NetPacket_IntString>(client.Next(), 9).n1);
        EXPECT_EQ("pay-" + uid, Str(Parse<NetPacket_StringString>(client.Next(), 12).str1));
        hero = Parse<NetPacket_LoadHero>(client.Next(), 40);
        if (demoHero) {
            EXPECT_EQ(58, IdOf(client.Next()));
            for (size_t i = 0; i < kDemoPets; ++i) EXPECT_EQ(307, IdOf(client.Next()));
        }
        EXPECT_EQ(380, IdOf(client.Next()));
        return hero;
    }
    // A new account's login and role creation (of profession 2) on a new
    // connection; answers the hero.
    NetPacket_LoadHero CreateRole(LoopClient& client, const std::string& uid, const std::string& name) {
        EXPECT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        EXPECT_EQ(6, IdOf(client.Next()));
        client.Send(Login(uid, uid + "-token"));
        EXPECT_EQ(9, IdOf(client.Next()));
        EXPECT_EQ(363, IdOf(client.Next()));
        client.Send(NewHero(name, 2));
        EXPECT_EQ(12, IdOf(client.Next()));
        const NetPacket_LoadHero hero = Parse<NetPacket_LoadHero>(client.Next(), 40);
        EXPECT_EQ(380, IdOf(client.Next()));
        return hero;
    }
    // A potion for 50 copper, onto the one of a new hero's bag (slot 1).
    void BuyPotion(LoopClient& client, int copperAfter) {
        client.Send(ShopRow(101, 0, 0));
        EXPECT_EQ(std::make_pair(0, copperAfter), Value(client.Next()));
        EXPECT_EQ(64, IdOf(client.Next()));
        client.Send(Ping());
        EXPECT_EQ(10, IdOf(client.Next()));
    }
    // The goods of wallet 1 (the bag) by slot: item and count.
    std::map<unsigned, std::pair<unsigned, unsigned>> Bag(LoopClient& client) {
        std::map<unsigned, std::pair<unsigned, unsigned>> bag;
        client.Send(WalletRequest(0, 1));
        for (int guard = 0; guard < 16; ++guard) {
            const WalletPage page = Parse<WalletPage>(client.Next(), 67);
            if (page.wallet & WalletPage::c_WalletCompleteBit) break;
            for (unsigned i = 0; i < page.count; ++i)
                bag[page.goods[i].slot] = std::make_pair(page.goods[i].itemId, page.goods[i].count);
        }
        return bag;
    }
    // A box for 15 gold (onto the stack of two in slot 19) and a potion for
    // 50 copper (onto the stack of five in slot 0).
    void BuyBoxAndPotion(LoopClient& client, int goldAfter, int copperAfter) {
        client.Send(ShopRow(101, 0, 3));
        EXPECT_EQ(std::make_pair(1, goldAfter), Value(client.Next()));
        EXPECT_EQ(64, IdOf(client.Next()));
        client.Send(ShopRow(101, 0, 0));
        EXPECT_EQ(std::make_pair(0, copperAfter), Value(client.Next()));
        EXPECT_EQ(64, IdOf(client.Next()));
        // A ping after the purchases: the server has gone past them.
        client.Send(Ping());
        EXPECT_EQ(10, IdOf(client.Next()));
    }
    // A first run: the demo hero buys the box and the potion, then the
    // server stops.
    void BuyAndStop() {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        {
            LoopClient client;
            LoadHero(client, "demo", "demo-token");
            ASSERT_NO_FATAL_FAILURE(BuyBoxAndPotion(client, 285, 11950));
        }
        server.Stop();
    }
    // Every byte the database keeps, its log included.
    std::string DatabaseBytes() {
        return ReadAll((data / devserver::DevStore::c_FileName).string()) +
               ReadAll((data / (std::string(devserver::DevStore::c_FileName) + "-wal")).string());
    }

    fs::path DatabaseFile() const { return data / devserver::DevStore::c_FileName; }
    bool Logged(const std::string& text) {
        return WaitUntil([&] { return ReadAll(transcript).find(text) != std::string::npos; });
    }

    fs::path root;
    fs::path data;
    std::string transcript;
    std::string world;
    // The server's clock when the test steps it.
    std::function<int64_t()> clock;
    RunningServer server;
};

TEST_F(DevStoreLoop, ARoleItsGoodsAndItsMoneySurviveARestart) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::string guid;
    _GUID told = {};
    {
        LoopClient client;
        const NetPacket_LoadHero hero = CreateRole(client, "keeper", "存档英雄");
        guid = GuidText(hero.guid);
        told = hero.guid;
        EXPECT_NE(kWorldGuid, guid);
        ASSERT_EQ(1000u, hero.currency0);
        ASSERT_NO_FATAL_FAILURE(BuyPotion(client, 950));
    }
    server.Stop();
    // Neither the token nor the GUID is in the file in clear, only their
    // seals; the GUID is in no transcript line.
    const std::string bytes = DatabaseBytes();
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(std::string::npos, bytes.find("keeper-token"));
    EXPECT_EQ(std::string::npos, bytes.find(GuidBytes(told)));
    EXPECT_TRUE(SealsGuid(
        SqlValue(data / devserver::DevStore::c_FileName, "SELECT guid FROM account WHERE uid = 'keeper'"),
        told));
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find(guid));

    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient again;
    const NetPacket_LoadHero hero = LoadHero(again, "keeper", "keeper-token", false);
    EXPECT_EQ("存档英雄", Str(hero.roleName));
    EXPECT_EQ(2, hero.profession);
    // The file held no GUID to give back: this run's is the hero's own.
    EXPECT_NE(guid, GuidText(hero.guid));
    EXPECT_NE(kWorldGuid, GuidText(hero.guid));
    EXPECT_EQ(950u, hero.currency0);
    EXPECT_EQ(2u, Bag(again).at(1).second);  // the potion bought, on the record's one
    // A wrong token is still refused.
    LoopClient thief;
    ASSERT_TRUE(thief.Connect(server.GamePort()));
    thief.Send(Login("keeper", "other-token"));
    EXPECT_EQ(static_cast<int>(0x80000002u), Parse<NetPacket_IntString>(thief.Next(), 9).n1);
    // The world's own account is there too, its hero as the world starts it.
    LoopClient demo;
    const NetPacket_LoadHero demoHero = LoadHero(demo, "demo", "demo-token");
    EXPECT_EQ(300u, demoHero.currency1);
    EXPECT_NE(kWorldGuid, GuidText(demoHero.guid));
}

TEST_F(DevStoreLoop, ANewerWorldAddsAccountsButKeepsProgress) {
    world = SampleWorldCopy(root, {"hero.xml", "accounts.xml"}).string();
    const std::string heroXml = ReadAll(RepoPath("assets/devserver/hero.xml"));
    const std::string accountsXml = ReadAll(RepoPath("assets/devserver/accounts.xml"));
    WriteAll(fs::path(world) / "hero.xml", heroXml);
    WriteAll(fs::path(world) / "accounts.xml", accountsXml);
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::string guid;
    {
        LoopClient client;
        guid = GuidText(LoadHero(client, "demo", "demo-token").guid);
        ASSERT_NO_FATAL_FAILURE(BuyBoxAndPotion(client, 285, 11950));
    }
    server.Stop();

    // The world files change after the database: more money for the hero,
    // another token for the demo account and a new account. The database's
    // accounts and heroes stay as they are; the new account is added.
    std::string richer = heroXml;
    for (const std::string& attribute : {std::string("currency0=\""), std::string("currency1=\"")}) {
        const size_t at = richer.find(attribute);
        ASSERT_NE(std::string::npos, at);
        richer.replace(at + attribute.size(), richer.find('"', at + attribute.size()) - at - attribute.size(), "99999");
    }
    WriteAll(fs::path(world) / "hero.xml", richer);
    std::string more = accountsXml;
    const size_t end = more.find("</accounts>");
    ASSERT_NE(std::string::npos, end);
    more.insert(end, "\t<account uid=\"later\" token=\"later-token\" hero=\"1\"/>\n");
    const size_t token = more.find("demo-token");
    more.replace(token, 10, "new-token!");
    WriteAll(fs::path(world) / "accounts.xml", more);

    ASSERT_NO_FATAL_FAILURE(StartServer());
    {
        LoopClient client;
        const NetPacket_LoadHero hero = LoadHero(client, "demo", "demo-token");
        EXPECT_EQ(285u, hero.currency1);
        EXPECT_EQ(11950u, hero.currency0);
        EXPECT_EQ(3u, Bag(client).at(19).second);
    }
    {
        LoopClient client;
        const NetPacket_LoadHero hero = LoadHero(client, "later", "later-token");
        EXPECT_EQ(99999u, hero.currency1);
        EXPECT_NE(guid, GuidText(hero.guid));
    }
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(transcript).find("1 accounts kept, 1 added") != std::string::npos; }));
}

// However many accounts the database holds, one a login answers as
// created comes back after a restart with its role and what it bought, and
// refuses another token.
TEST_F(DevStoreLoop, EveryAccountAnsweredComesBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    server.Stop();
    {
        // Accounts made earlier, more than the 256 of earlier days.
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open((data / devserver::DevStore::c_FileName).string().c_str(), &db));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        for (int i = 0; i < 300; ++i) {
            const std::string sql = "INSERT INTO account VALUES ('earlier" + std::to_string(i) +
                                    "', zeroblob(16), zeroblob(32), 0, '', 0, 1, x'')";  // no hero, no GUID
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr));
        }
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    ASSERT_NO_FATAL_FAILURE(StartServer());
    {
        LoopClient client;
        EXPECT_EQ(1000u, CreateRole(client, "late", "后来者").currency0);
        ASSERT_NO_FATAL_FAILURE(BuyPotion(client, 950));
    }
    server.Stop();

    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient again;
    const NetPacket_LoadHero hero = LoadHero(again, "late", "late-token", false);
    EXPECT_EQ("后来者", Str(hero.roleName));
    EXPECT_EQ(950u, hero.currency0);
    EXPECT_EQ(2u, Bag(again).at(1).second);
    LoopClient thief;
    ASSERT_TRUE(thief.Connect(server.GamePort()));
    thief.Send(Login("late", "other-token"));
    EXPECT_EQ(static_cast<int>(0x80000002u), Parse<NetPacket_IntString>(thief.Next(), 9).n1);
}

// A database that is not this devserver's, is damaged or out of bounds, or
// is held by another devserver stops the start with a message naming the
// file; nothing crashes and nothing is overwritten.
TEST_F(DevStoreLoop, ADatabaseItCannotTakeStopsTheStart) {
    const fs::path file = data / devserver::DevStore::c_FileName;
    // A good database first, to damage.
    ASSERT_NO_FATAL_FAILURE(BuyAndStop());
    const std::string good = ReadAll(file.string());
    ASSERT_GT(good.size(), 4096u);
    const auto Sql = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(file.string().c_str(), &db));
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sql;
        sqlite3_close(db);
    };
    const struct {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"garbage bytes", [&] { WriteAll(file, std::string(8192, 'x')); },
         "not a database this devserver can read"},
        {"cut in half", [&] { WriteAll(file, good.substr(0, good.size() / 2)); },
         "not a database this devserver can read"},
        {"a page overwritten",
         [&] {
             std::string bad = good;
             for (size_t i = 4096; i < 4096 + 200; ++i) bad[i] = static_cast<char>(i * 7);
             WriteAll(file, bad);
         },
         "not a database this devserver can read"},
        {"another program's database",
         [&] {
             fs::remove(file);
             Sql("CREATE TABLE notes (text TEXT)");
         },
         "not a database of this devserver"},
        {"a GUID of the wrong size",
         [&] {
             WriteAll(file, good);
             Sql("UPDATE account SET guid = x'00'");
         },
         "out of bounds"},
        {"a newer schema",
         [&] {
             WriteAll(file, good);
             Sql("PRAGMA user_version = 7");
         },
         "another version"},
        // The devserver never leaves an empty file: one lost what it held.
        {"an empty file", [&] { WriteAll(file, ""); }, "an empty file"},
        {"its log without it",
         [&] {
             fs::remove(file);
             WriteAll(file.string() + "-wal", good.substr(0, 4096));
         },
         "missing, while its log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file.string() + "-wal");
        c.make();
        devserver::DevServerOptions options;
        options.world = world;
        options.dataDir = data.string();
        devserver::DevServer refused(options);
        std::string error;
        EXPECT_FALSE(refused.Start(&error));
        EXPECT_NE(std::string::npos, error.find(file.string())) << error;
        EXPECT_NE(std::string::npos, error.find(c.says)) << error;
        EXPECT_NE(std::string::npos, error.find("--reset-world")) << error;
        EXPECT_EQ(0, refused.GamePort()) << "nothing listens";
    }

    // One devserver at a time on a folder.
    WriteAll(file, good);
    fs::remove(file.string() + "-wal");
    ASSERT_NO_FATAL_FAILURE(StartServer());
    devserver::DevServerOptions options;
    options.world = world;
    options.dataDir = data.string();
    devserver::DevServer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_NE(std::string::npos, error.find("in use by another devserver")) << error;
}

TEST_F(DevStoreLoop, AHeroWhosePartsDoNotReadIsRefusedAndLeftAsStored) {
    ASSERT_NO_FATAL_FAILURE(BuyAndStop());
    const auto Sql = [&](const std::string& sql) { return SqlValue(DatabaseFile(), sql); };
    Sql("UPDATE hero_part SET data = x'00' WHERE part = 'core'");
    const std::string wallets = Sql("SELECT data FROM hero_part WHERE part = 'wallets'");

    ASSERT_NO_FATAL_FAILURE(StartServer());
    {
        LoopClient client;
        ASSERT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        ASSERT_EQ(6, IdOf(client.Next()));
        client.Send(Login("demo", "demo-token"));
        const NetPacket_IntString refused = Parse<NetPacket_IntString>(client.Next(), 9);
        EXPECT_EQ(static_cast<int>(0x80000002u), refused.n1);
        EXPECT_EQ(devserver::DevSession::c_UnreadableHeroText, Str(refused.str1));
        client.Send(Ping());
        EXPECT_EQ(10, IdOf(client.Next())) << "no hero after the refusal";
    }
    EXPECT_TRUE(Logged("the saved core of the hero does not read: sign-in refused"));
    server.Stop();
    EXPECT_EQ(std::string(1, '\0'), Sql("SELECT data FROM hero_part WHERE part = 'core'"));
    EXPECT_EQ(wallets, Sql("SELECT data FROM hero_part WHERE part = 'wallets'"));
}

// The folder is the owner's alone, and so are the database and its log,
// also when an earlier devserver left them open to all.
TEST_F(DevStoreLoop, TheDatabaseAndItsFolderAreTheOwnersAlone) {
    const auto Mode = [](const fs::path& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
    };
    const mode_t mask = umask(022);
    const struct {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"a new folder", [] {}},
        {"open to all before",
         [&] {
             fs::permissions(data, fs::perms(0755));
             for (const char* end : {"", "-wal"}) {
                 const fs::path file = DatabaseFile().string() + end;
                 if (fs::exists(file)) fs::permissions(file, fs::perms(0644));
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ASSERT_NO_FATAL_FAILURE(StartServer());
        LoopClient client;
        LoadHero(client, "demo", "demo-token");
        client.Send(ShopRow(101, 0, 0));
        EXPECT_EQ(113, IdOf(client.Next()));
        EXPECT_EQ(0700, Mode(data));
        EXPECT_EQ(0600, Mode(DatabaseFile()));
        EXPECT_EQ(0600, Mode(DatabaseFile().string() + "-wal"));
        server.Stop();
    }
    umask(mask);
    // Nothing is left of the file's making.
    EXPECT_FALSE(fs::exists(DatabaseFile().string() + ".new"));
}

// A database of the first version holds the heroes' GUIDs in clear: it is
// brought to the seals when it opens, and its progress stays.
TEST_F(DevStoreLoop, ADatabaseWithGuidsInClearIsSealedWhenItOpens) {
    ASSERT_NO_FATAL_FAILURE(BuyAndStop());
    // As the first version wrote it.
    const _GUID clear = {0x5EA1ED01, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(DatabaseFile().c_str(), &db));
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "UPDATE account SET guid = ?", -1, &stmt, nullptr));
        sqlite3_bind_blob(stmt, 1, &clear, sizeof(clear), SQLITE_STATIC);
        EXPECT_EQ(SQLITE_DONE, sqlite3_step(stmt));
        sqlite3_finalize(stmt);
        EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr));
        sqlite3_close(db);
    }
    ASSERT_NE(std::string::npos, DatabaseBytes().find(GuidBytes(clear)));

    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_EQ(std::string::npos, DatabaseBytes().find(GuidBytes(clear))) << "no GUID in clear once open";
    {
        LoopClient client;
        const NetPacket_LoadHero hero = LoadHero(client, "demo", "demo-token");
        EXPECT_EQ(285u, hero.currency1);
        EXPECT_EQ(3u, Bag(client).at(19).second);
    }
    server.Stop();
    EXPECT_EQ(48u, SqlValue(DatabaseFile(), "SELECT guid FROM account").size());
    EXPECT_EQ(std::to_string(devserver::DevStore::c_SchemaVersion),
              SqlValue(DatabaseFile(), "SELECT CAST(user_version AS TEXT) FROM pragma_user_version"));
}

// What was committed does not wait in the log: a clean stop moves it all
// into the file, and so does a log past a few pages while it runs. The file
// alone then holds the progress, whatever becomes of the log.
TEST_F(DevStoreLoop, TheFileAloneHoldsWhatACleanStopOrAFullLogMovedIntoIt) {
    // The accounts a copy of the file alone holds.
    const auto FileAlone = [&](const fs::path& file, const char* name) {
        const fs::path copy = root / name;
        fs::create_directories(copy);
        fs::copy_file(file, copy / devserver::DevStore::c_FileName);
        devserver::DevStore store;
        std::string error;
        std::vector<devserver::WorldAccount> accounts;
        EXPECT_TRUE(store.Open(copy.string(), &error)) << error;
        EXPECT_TRUE(store.LoadAccounts(&accounts, &error)) << error;
        return accounts;
    };
    ASSERT_NO_FATAL_FAILURE(StartServer());
    {
        LoopClient client;
        LoadHero(client, "demo", "demo-token");
        ASSERT_NO_FATAL_FAILURE(BuyBoxAndPotion(client, 285, 11950));
    }
    // Stopped, the server still there: its log is empty.
    server.server->Stop();
    server.runner.join();
    const fs::path log = DatabaseFile().string() + "-wal";
    EXPECT_TRUE(!fs::exists(log) || fs::file_size(log) == 0);
    const std::vector<devserver::WorldAccount> stopped = FileAlone(DatabaseFile(), "stopped");
    ASSERT_EQ(1u, stopped.size());
    EXPECT_FALSE(stopped[0].saved.empty()) << "the purchases are in the file";
    server.server.reset();

    // Saves of a hero of some size, the store open all along.
    const fs::path folder = root / "running";
    devserver::DevStore store;
    std::string error;
    ASSERT_TRUE(store.Open(folder.string(), &error)) << error;
    devserver::WorldAccount account("busy", "busy-token", true);
    const unsigned kSaves = 40;
    for (unsigned n = 0; n < kSaves; ++n) {
        devserver::SavedParts parts;
        parts["core"] = std::to_string(n) + ";" + std::string(40 * 1024, static_cast<char>('a' + n % 26));
        ASSERT_TRUE(store.Save(&account, parts, &error)) << error;
    }
    const std::vector<devserver::WorldAccount> running =
        FileAlone(folder / devserver::DevStore::c_FileName, "running-file");
    ASSERT_EQ(1u, running.size());
    const auto core = running[0].saved.find("core");
    // 64 pages of log are some six of these saves.
    ASSERT_NE(running[0].saved.end(), core) << "no save in the file alone";
    EXPECT_GE(std::stoul(core->second), kSaves - 10) << "the file alone is that far behind";
}

// ---- writes the disk does not take ----

// A devserver whose disk fills up when the test says, on a clock it steps.
class DevStoreFullDisk : public DevStoreLoop {
protected:
    void SetUp() override {
        DevStoreLoop::SetUp();
        clock = [this] { return nowMs.load(); };
    }
    void Step(int64_t ms) {
        nowMs += ms;
        server.server->Wake();
    }
    // The refusal of what the disk did not take: that operation's result,
    // failed, with the text.
    void ExpectUnsaved(const Bytes& frame, unsigned operation) {
        const NetPacket_IntString result = Parse<NetPacket_IntString>(frame, 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | operation), result.n1);
        EXPECT_EQ(devserver::DevSession::c_UnsavedText, Str(result.str1));
    }
    size_t TimesLogged(const std::string& text) {
        const std::string log = ReadAll(transcript);
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }

    fulldisk_support::FullDisk disk;
    std::atomic<int64_t> nowMs{1000000};
};

TEST_F(DevStoreFullDisk, APurchaseOrAPaymentItDoesNotTakeIsRefusedAndUndone) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient client;
    LoadHero(client, "demo", "demo-token");
    disk.Fill();
    client.Send(ShopRow(101, 0, 3));
    ExpectUnsaved(client.Next(), 83);
    ASSERT_TRUE(server.server->CompletePayment(6, 1));
    ExpectUnsaved(client.Next(), 0);
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next())) << "nothing else was told";
    EXPECT_TRUE(Logged("request 83 refused, the database did not keep it: " + DatabaseFile().string()));
    EXPECT_TRUE(Logged("payment refused, the database did not keep it"));
    EXPECT_TRUE(Logged("payment of 6 yuan for goods 1: 0 sessions credited"));

    // The session is what the database holds: the same purchases again, at
    // the same prices, from the same money.
    disk.Free();
    EXPECT_EQ(2u, Bag(client).at(19).second);
    ASSERT_NO_FATAL_FAILURE(BuyBoxAndPotion(client, 285, 11950));
    server.Stop();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient again;
    const NetPacket_LoadHero hero = LoadHero(again, "demo", "demo-token");
    EXPECT_EQ(285u, hero.currency1);
    EXPECT_EQ(11950u, hero.currency0);
}

TEST_F(DevStoreFullDisk, AStepItDoesNotTakeIsToldOnceAndTriedAgainLater) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient client;
    LoadHero(client, "demo", "demo-token");
    // The treasure list, drawn: it is drawn again on the hour, as a
    // purchase stores with the rest.
    client.Send(IntRequest(70, 0));
    for (int i = 0; i < 8; ++i) ASSERT_FALSE(client.Next().empty());
    client.Send(Ping());
    ASSERT_EQ(10, IdOf(client.Next()));
    client.Send(ShopRow(101, 0, 0));
    ASSERT_EQ(113, IdOf(client.Next()));
    ASSERT_EQ(64, IdOf(client.Next()));

    disk.Fill();
    Step(3600 * 1000);
    ExpectUnsaved(client.Next(), 0);
    ASSERT_TRUE(Logged("step refused, the database did not keep it"));
    // Due again at once, it is tried again only later: two pings answered,
    // the loop has gone round after the first.
    Step(devserver::DevServer::c_UnsavedStepRetryMs - 1);
    for (int i = 0; i < 2; ++i) {
        client.Send(Ping());
        EXPECT_EQ(10, IdOf(client.Next()));
    }
    EXPECT_EQ(1u, TimesLogged("step refused"));
    // Then tried again, and not told again.
    Step(1);
    ASSERT_TRUE(WaitUntil([&] { return TimesLogged("step refused") == 2; }));
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next()));

    disk.Free();
    Step(devserver::DevServer::c_UnsavedStepRetryMs);
    // The list drawn again after all: the stack count, six goods, the hour.
    std::vector<unsigned> ids;
    while (ids.empty() || ids.back() != 70) {
        const Bytes f = client.Next();
        ASSERT_FALSE(f.empty());
        ids.push_back(IdOf(f));
    }
    EXPECT_EQ((std::vector<unsigned>{64, 63, 63, 63, 63, 63, 63, 70}), ids);
    EXPECT_EQ(2u, TimesLogged("step refused"));
}

TEST_F(DevStoreFullDisk, ALoginOrARoleItDoesNotTakeIsUndone) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    LoopClient client;
    ASSERT_TRUE(client.Connect(server.GamePort()));
    client.Send(Handshake());
    ASSERT_EQ(6, IdOf(client.Next()));
    disk.Fill();
    client.Send(Login("newcomer", "newcomer-token"));
    ExpectUnsaved(client.Next(), 2);
    disk.Free();
    // Not remembered: its first login again, the intro comic and all.
    client.Send(Login("newcomer", "newcomer-token"));
    EXPECT_EQ(2, Parse<NetPacket_IntString>(client.Next(), 9).n1);
    EXPECT_EQ(363, IdOf(client.Next()));

    disk.Fill();
    client.Send(NewHero("满盘英雄", 2));
    ExpectUnsaved(client.Next(), 7);
    disk.Free();
    // The account has still to make its role, and the name is free.
    client.Send(NewHero("满盘英雄", 2));
    EXPECT_EQ(12, IdOf(client.Next()));
    EXPECT_EQ("满盘英雄", Str(Parse<NetPacket_LoadHero>(client.Next(), 40).roleName));

    // A hero's first sign-in writes its parts: refused on a full disk.
    disk.Fill();
    LoopClient demo;
    ASSERT_TRUE(demo.Connect(server.GamePort()));
    demo.Send(Handshake());
    ASSERT_EQ(6, IdOf(demo.Next()));
    demo.Send(Login("demo", "demo-token"));
    ExpectUnsaved(demo.Next(), 2);
    disk.Free();
    LoopClient again;
    LoadHero(again, "demo", "demo-token");
}

// ---- killed while it writes ----

// Players buy while the devserver program is killed at random moments;
// after each restart every purchase a player was answered is there.
TEST_F(DevStoreLoop, NothingAnsweredIsLostToAKill) {
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    struct Player {
        std::string uid;
        std::unique_ptr<RawSocket> socket;
        int copper = -1;       // as last answered
        bool pending = false;  // a purchase sent, not answered
    };
    std::vector<Player> players(3);
    for (size_t i = 0; i < players.size(); ++i) players[i].uid = "durable" + std::to_string(i);
    const int kKills = 3;
    for (int run = 0; run <= kKills; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ProgramRun program(
            {"--list-port", "0", "--game-port", "0", "--world", world, "--data-dir", data.string()});
        std::smatch m;
        const std::string line = program.FirstLine();
        ASSERT_TRUE(std::regex_match(line, m, std::regex("listening list=[0-9]+ game=([0-9]+)"))) << line;
        const int port = std::stoi(m[1]);
        for (size_t i = 0; i < players.size(); ++i) {
            Player& p = players[i];
            p.socket.reset(new RawSocket(port));
            ASSERT_TRUE(p.socket->ok);
            ASSERT_TRUE(p.socket->Send(Handshake()));
            ASSERT_EQ(6, IdOf(ReadFrame(p.socket->fd)));
            ASSERT_TRUE(p.socket->Send(Login(p.uid, p.uid + "-token")));
            ASSERT_EQ(9, IdOf(ReadFrame(p.socket->fd)));
            if (run == 0) {
                ASSERT_EQ(363, IdOf(ReadFrame(p.socket->fd)));
                ASSERT_TRUE(p.socket->Send(NewHero("坚守" + std::to_string(i), 2)));
            }
            ASSERT_EQ(12, IdOf(ReadFrame(p.socket->fd)));
            const int copper =
                static_cast<int>(Parse<NetPacket_LoadHero>(ReadFrame(p.socket->fd), 40).currency0);
            if (run > 0) {
                EXPECT_TRUE(copper == p.copper || (p.pending && copper == p.copper - 50))
                    << p.uid << " has " << copper << ", was answered " << p.copper;
            }
            p.copper = copper;
            p.pending = false;
            for (Bytes f = ReadFrame(p.socket->fd); IdOf(f) != 380; f = ReadFrame(p.socket->fd))
                ASSERT_FALSE(f.empty());
        }
        if (run == kKills) break;
        // Killed after some answers, while the others' purchases are on
        // their way. A new hero's 1,000 copper pays for 20 potions: at most
        // 15 answers a run, about six a player, leave every purchase paid.
        const int answers = std::uniform_int_distribution<int>(1, 15)(random);
        int answered = 0;
        for (bool alive = true; alive;) {
            for (Player& p : players) p.pending = p.socket->Send(ShopRow(101, 0, 0));
            for (Player& p : players) {
                const Bytes value = ReadFrame(p.socket->fd);
                if (IdOf(value) != 113) {
                    alive = false;
                    continue;
                }
                p.copper = Value(value).second;
                p.pending = false;
                if (++answered == answers) kill(program.pid, SIGKILL);
                ReadFrame(p.socket->fd);  // the stack's count
            }
        }
        if (answered < answers) {
            // Something other than a purchase's answer came: stop it rather than wait on it.
            ADD_FAILURE() << "the devserver stopped answering purchases after " << answered;
            kill(program.pid, SIGKILL);
        }
        program.Wait();
    }
}

// A process killed while it writes leaves a database that opens whole, each
// save either all there or not at all, and the devserver starts on it.
TEST(DevStoreKill, AKillDuringTheWritesLeavesADatabaseThatOpens) {
    const fs::path root = MakeTempDir("devstore_kill");
    ASSERT_FALSE(root.empty());
    const fs::path data = root / "data";
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Saves two parts of one hero at a time, each with the save's number,
        // and tells the parent after each save; until it is killed.
        close(ready[0]);
        devserver::DevStore store;
        std::string error;
        if (!store.Open(data.string(), &error)) _exit(2);
        devserver::WorldAccount account("demo", "demo-token", true);
        account.guid = _GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        for (unsigned n = 0; n < 100000; ++n) {
            const std::string mark = std::to_string(n) + ";";
            devserver::SavedParts parts;
            parts["core"] = mark + std::string(48 * 1024 + n % 4096, static_cast<char>('a' + n % 26));
            parts["wallets"] = mark + std::string(16 * 1024, static_cast<char>('A' + n % 26));
            if (!store.Save(&account, parts, &error)) _exit(3);
            const char b = 1;
            if (write(ready[1], &b, 1) != 1) _exit(4);
        }
        _exit(0);
    }
    close(ready[1]);
    // Some saves have been made, more are under way: now.
    char b = 0;
    for (int i = 0; i < 25; ++i) ASSERT_EQ(1, read(ready[0], &b, 1));
    ASSERT_EQ(0, kill(child, SIGKILL));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    close(ready[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before the kill: " << status;

    const std::string file = (data / devserver::DevStore::c_FileName).string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr));
        ASSERT_EQ(SQLITE_ROW, sqlite3_step(check));
        EXPECT_STREQ("ok", reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
        sqlite3_close(db);
    }
    devserver::DevStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data.string(), &error)) << error;
    std::vector<devserver::WorldAccount> accounts;
    ASSERT_TRUE(store.LoadAccounts(&accounts, &error)) << error;
    ASSERT_EQ(1u, accounts.size());
    const devserver::SavedParts& saved = accounts[0].saved;
    ASSERT_EQ(2u, saved.size());
    const std::string core = saved.at("core"), wallets = saved.at("wallets");
    const std::string mark = core.substr(0, core.find(';') + 1);
    EXPECT_GE(std::stoul(mark), 24u);
    EXPECT_EQ(0u, wallets.find(mark)) << "both parts of one save";
    const unsigned n = static_cast<unsigned>(std::stoul(mark));
    EXPECT_EQ(mark.size() + 48 * 1024 + n % 4096, core.size());
    EXPECT_TRUE(devserver::TokenMatches(accounts[0], "demo-token"));
    store.Close();

    // The devserver starts on it.
    devserver::DevServerOptions options;
    options.world = RepoPath("assets/devserver");
    options.dataDir = data.string();
    devserver::DevServer server(options);
    EXPECT_TRUE(server.Start(&error)) << error;
    fs::remove_all(root);
}

// ---- a hero's state from its saved parts ----

class DevStoreParts : public SampleSessionTest {
protected:
    devserver::SavedParts Saved() {
        devserver::SavedParts parts;
        session->SaveParts(&parts);
        return parts;
    }
    NetPacket_LoadHero HeroOfSignIn() {
        session.reset(new devserver::DevSession(world, accounts));
        devloop_support::Feed(*session, Handshake(), notes);
        const std::vector<Bytes> frames = devloop_support::Feed(*session, DemoLogin(), notes);
        EXPECT_EQ(kDemoLoginFrames, frames.size());
        return frames.size() > 2 ? Parse<NetPacket_LoadHero>(frames[2], 40) : NetPacket_LoadHero(0);
    }
};

// Past a thousand heroes a hero's saved rewards still come back at its
// sign-in: the ledgers hold one entry for every account kept.
TEST_F(DevStoreParts, ManyHeroesKeepTheirRewards) {
    devserver::RewardLedger ledger;
    session.reset(new devserver::DevSession(world, accounts));
    session->SetRewardLedger(&ledger);
    devloop_support::Feed(*session, Handshake(), notes);
    ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
    ledger.heroes.at("演示英雄").points = 777;
    const devserver::SavedParts parts = Saved();

    // The next run's ledger is full of other heroes by the time it signs in.
    devserver::RewardLedger busy;
    for (size_t i = 0; busy.heroes.size() < 1100; ++i) busy.heroes["hero" + std::to_string(i)];
    devserver::FindAccount(accounts, "demo")->saved = parts;
    session.reset(new devserver::DevSession(world, accounts));
    session->SetRewardLedger(&busy);
    devloop_support::Feed(*session, Handshake(), notes);
    ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
    ASSERT_NE(nullptr, session->Rewards());
    EXPECT_EQ(777u, session->Rewards()->points);
}

TEST_F(DevStoreParts, TheHeroComesBackAsItWasSaved) {
    const std::string snapshot = Str(HeroOfSignIn().xml);
    // Some of everything a player changes: money and goods, the bag's size,
    // a mission handed in or accepted.
    Feed(ShopRow(101, 0, 3));
    Feed(IntRequest(81, 5));
    Feed(ShopRow(101, 0, 0));
    const devserver::SavedParts first = Saved();
    for (const char* part :
         {"core", "wallets", "buddies", "pets", "missions", "shop", "mail", "newbie", "skills", "culture", "famous",
          "guild", "home", "rewards", "active", "tower", "activity", "timed", "login"})
        EXPECT_EQ(1u, first.count(part)) << part;
    accounts[0].saved = first;

    const NetPacket_LoadHero hero = HeroOfSignIn();
    for (const std::string& n : notes) EXPECT_EQ(std::string::npos, n.find("does not read")) << n;
    EXPECT_EQ(285u, hero.currency1);
    EXPECT_EQ(11950u, hero.currency0);
    // The snapshot tells the bag's new size; the rest of it as it was.
    std::string expected = snapshot;
    expected.replace(expected.find("backpackAdd=\"10\""), 16, "backpackAdd=\"15\"");
    EXPECT_EQ(expected, Str(hero.xml));
    // Read back, it saves the same bytes: nothing was lost on the way.
    EXPECT_EQ(first, Saved());

    // A part that does not read refuses the sign-in, each such part noted:
    // served from the world, the hero would be saved over what is stored.
    accounts[0].saved["core"] = "not a part";
    accounts[0].saved["wallets"] = first.at("wallets").substr(0, first.at("wallets").size() - 1);
    const devserver::SavedParts damaged = accounts[0].saved;
    session.reset(new devserver::DevSession(world, accounts));
    Feed(Handshake());
    const std::vector<Bytes> refused = Feed(DemoLogin());
    ASSERT_EQ(1u, refused.size());
    const NetPacket_IntString result = Parse<NetPacket_IntString>(refused[0], 9);
    EXPECT_EQ(static_cast<int>(0x80000002u), result.n1);
    EXPECT_EQ(devserver::DevSession::c_UnreadableHeroText, Str(result.str1));
    size_t unread = 0;
    for (const std::string& n : notes) unread += n.find("does not read") != std::string::npos;
    EXPECT_EQ(2u, unread);
    EXPECT_FALSE(session->HasHero());
    EXPECT_TRUE(Saved().empty());
    EXPECT_EQ(damaged, accounts[0].saved);
}

// The store did not keep what a request changed: the hero goes back to what
// the store holds, ledger entries included, and the answer is the refusal.
TEST_F(DevStoreParts, AnUnkeptRequestPutsTheHeroBackAsStored) {
    HeroOfSignIn();
    Feed(ShopRow(101, 0, 3));
    const devserver::SavedParts stored = Saved();
    struct Case {
        const char* what;
        Bytes request;
        unsigned short operation;
        const char* part;  // one it changes
    };
    const Case cases[] = {
        {"a purchase", ShopRow(101, 0, 0), 83, "wallets"},
        {"five more bag slots", IntRequest(81, 5), 81, "core"},
        // The login rewards' ledger entry.
        {"a day card of the sign-in", DayCard(0), 239, "login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<devserver::DevOutput> out;
        session->OnFrame(c.request.data(), c.request.size(), &out);
        ASSERT_NE(stored.at(c.part), Saved().at(c.part)) << "the request changes the hero";
        session->Unsaved(c.operation, stored, &out);
        const std::vector<Bytes> frames = FramesOf(out, &notes);
        ASSERT_EQ(1u, frames.size());
        const NetPacket_IntString result = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | c.operation), result.n1);
        EXPECT_EQ(devserver::DevSession::c_UnsavedText, Str(result.str1));
        EXPECT_EQ(stored, Saved());
        EXPECT_TRUE(session->HasHero());
    }
    // What the store holds lacks a part: the hero is signed out, its client
    // sent back to the login.
    devserver::SavedParts partial = stored;
    partial.erase("core");
    std::vector<devserver::DevOutput> out;
    session->Unsaved(83, partial, &out);
    EXPECT_EQ(static_cast<int>(0x80000010u), Parse<NetPacket_IntString>(FramesOf(out, nullptr).at(0), 9).n1);
    EXPECT_FALSE(session->HasHero());
    EXPECT_TRUE(session->AccountUid().empty());
}

// The "Mission" and "BattleSchedule" pages a hero's state is sent in read
// back, by the world's own reader, as the state they were written from: ids
// on both sides of a byte and of a word; ids the client does not keep are
// left out.
TEST(DevStorePages, MissionAndGradePagesReadBackAsTheyWereWritten) {
    const std::map<uint32_t, int32_t> accepted = {{3, 3}, {8, -1}, {100, 7}};
    const std::set<uint32_t> completed = {1, 7, 8, 31, 32, 100};
    const std::map<uint32_t, uint32_t> grades = {{1, 1}, {2, 5}, {8, 3}, {9, 4}, {101, 15}};
    const fs::path root = MakeTempDir("devstore_pages");
    ASSERT_FALSE(root.empty());
    WriteAll(root / "subjects.xml", "<subjects><subject name=\"Mission\">" +
                                        devserver::DevWorld::MissionPage(accepted, completed) +
                                        "</subject><subject name=\"BattleSchedule\">" +
                                        devserver::DevWorld::SchedulePage(grades) + "</subject></subjects>");
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld(root.string(), &world, &error)) << error;
    EXPECT_EQ((std::vector<std::pair<uint32_t, int32_t>>(accepted.begin(), accepted.end())),
              world.acceptedMissions);
    EXPECT_EQ(completed, world.completedMissions);
    EXPECT_EQ(grades, world.grades);
    fs::remove_all(root);

    const uint32_t pastMissions = devserver::DevWorldLimits::c_MaxMissionId + 1;
    const uint32_t pastLevels = devserver::DevWorldLimits::c_MaxStageLevel + 1;
    EXPECT_EQ(devserver::DevWorld::MissionPage(accepted, {1}),
              devserver::DevWorld::MissionPage(accepted, {1, pastMissions}));
    EXPECT_EQ(devserver::DevWorld::SchedulePage({{1, 1}}),
              devserver::DevWorld::SchedulePage({{1, 1}, {pastLevels, 1}, {0, 3}, {5, 0}}));
    // Nothing completed or graded: no text at all.
    EXPECT_EQ("<Mission></Mission>", devserver::DevWorld::MissionPage({}, {}));
    EXPECT_EQ("<BattleSchedule></BattleSchedule>", devserver::DevWorld::SchedulePage({}));
}

}  // namespace devstore_test

// The devserver's guild world as it loads: the sample guild.xml, every
// refusal of a bad file, and the client's guild rows read beside the world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevGuild.h"
#include "devserver/DevWorld.h"

namespace devguild_test {

using namespace devloop_support;

// This loads the sample world itself, not the small town of the fixture below, so its numbers
// follow the sample guild.xml: a guild added there changes the counts here.
TEST(DevGuildWorld, TheSampleWorldHasNineGuildsTheFirstGuildAndATitle) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    const devserver::WorldGuild& g = world.guild;
    ASSERT_TRUE(g.present);
    // Two pages of seven, one guild closed to applications.
    ASSERT_EQ(9u, g.list.size());
    size_t closed = 0;
    for (const devserver::WorldGuildRow& row : g.list) closed += row.Closed() ? 1 : 0;
    EXPECT_EQ(1u, closed);
    EXPECT_FALSE(g.ranking.empty());
    // The founded guild's skills are the three families' first records.
    EXPECT_EQ((std::vector<uint32_t>{9101, 9111, 9121}), g.skills);
    // The first guild and the title name players of the town, so their labels show.
    ASSERT_TRUE(g.first);
    EXPECT_EQ("逍遥客", g.firstMaster);
    EXPECT_EQ((std::vector<std::string>{"富甲一方"}), g.firstElders);
    ASSERT_EQ(1u, g.titles.size());
    // A title is kept as a pair: its index, then the name of the player who holds it. The file
    // gives a unit, and loading turns that into the name.
    EXPECT_EQ(0u, g.titles[0].first);
    EXPECT_EQ("逍遥客", g.titles[0].second);
    EXPECT_TRUE(g.applicant);
    // The client's rows are there to pray with.
    EXPECT_FALSE(g.offers.empty());
    EXPECT_FALSE(g.vipPrayers.empty());
    EXPECT_FALSE(g.levels.empty());
}

// Each test gets a directory of its own with a small town, and puts its guild.xml beside town.xml.
// The guild file refers to players by their unit in the town, so the refusals below depend on what
// units 1 to 4 are.
class DevGuildFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeTempDir("devguild_files");
        // With an empty root, dir would be the relative path "world", and the writes below would
        // land in the working directory.
        ASSERT_FALSE(root.empty());
        dir = root / "world";
        // Unit 1 is an NPC, unit 2 has a show name and is the chat player, unit 3 leaves the town
        // again, and unit 4 has a role name alone. The good file uses units 2 and 4; bad ones name
        // 1, 3, or 9, which is not there.
        WriteAll(dir / "town.xml",
                 "<town><npc unit=\"1\" npc=\"1\" x=\"0\" y=\"0\"/>"
                 "<player unit=\"2\" name=\"w\" showName=\"行者\" profession=\"1\" x=\"0\" y=\"0\"/>"
                 "<player unit=\"3\" name=\"p\" profession=\"1\" leaveAfter=\"2\" x=\"0\" y=\"0\"/>"
                 "<player unit=\"4\" name=\"elder\" profession=\"2\" x=\"0\" y=\"0\"/>"
                 "<chat unit=\"2\" world=\"w\" private=\"p\"/></town>");
    }
    void TearDown() override { fs::remove_all(root); }

    // The parent of the world directory. The client's tables go into its db directory, beside the
    // world and not inside it.
    fs::path root;
    fs::path dir;
};

// The attributes replace the default ones as a whole: a case that passes just a stamp has no
// ranking. Nothing is escaped, so the parts must already be written as XML.
std::string Guild(const std::string& inner, const std::string& attributes = "stamp=\"7\" ranking=\"甲;乙\"") {
    return "<guild " + attributes + ">" + inner + "</guild>";
}

// The extra attributes follow the closing quote of members directly, so they must begin with a
// space. The name goes in as it stands, which lets a case give an empty or an overlong one.
std::string Row(const std::string& name, const std::string& extra = "") {
    return "<row name=\"" + name + "\" master=\"m\" level=\"3\" members=\"12\"" + extra + "/>";
}

TEST_F(DevGuildFiles, AGoodFileLoadsWhole) {
    devserver::DevWorld world;
    LoadWithFile(dir, "guild.xml",
                 Guild(Row("甲", " shown=\"99\"") + Row("Abc", " flags=\"1\"") +
                       "<found rank=\"4\" exp=\"50\" announcement=\"欢迎\" skills=\"9101,9111\"/>"
                       "<need record=\"9101\" progress=\"10\"/><applicant afterMs=\"0\" combat=\"77\"/>"
                       "<first name=\"青云门\" master=\"2\" elders=\"4\" members=\"4,2\"/><title index=\"3\" "
                       "unit=\"4\"/>"),
                 true, "a good file", &world);
    const devserver::WorldGuild& g = world.guild;
    ASSERT_TRUE(g.present);
    EXPECT_EQ(7u, g.stamp);
    EXPECT_EQ("甲;乙", g.ranking);
    ASSERT_EQ(2u, g.list.size());
    EXPECT_EQ(99u, g.list[0].shown);
    // The flags tell the two rows apart: the first row has none and is open, the second has flags
    // 1 and is closed.
    EXPECT_FALSE(g.list[0].Closed());
    EXPECT_TRUE(g.list[1].Closed());
    // Guild names are found whatever their letter case.
    EXPECT_EQ(&g.list[1], g.Find("aBC"));
    // The whole name has to match: a part of "Abc" finds nothing, and a miss is a null pointer.
    EXPECT_EQ(nullptr, g.Find("Ab"));
    EXPECT_EQ(4u, g.rank);
    EXPECT_EQ(50u, g.exp);
    EXPECT_EQ("欢迎", g.announcement);
    EXPECT_EQ((std::vector<uint32_t>{9101, 9111}), g.skills);
    EXPECT_EQ(10u, g.needs.at(9101));
    // The file gives afterMs 0, which is a valid delay: there is an applicant all the same.
    EXPECT_TRUE(g.applicant);
    EXPECT_EQ(77u, g.applicantCombat);
    // A player without a show name goes by its role name.
    EXPECT_EQ("行者", g.firstMaster);
    EXPECT_EQ((std::vector<std::string>{"elder"}), g.firstElders);
    // The names keep the order of the units in the file: "4,2" puts elder before 行者, though unit 2
    // stands first in the town.
    EXPECT_EQ((std::vector<std::string>{"elder", "行者"}), g.firstMembers);
    ASSERT_EQ(1u, g.titles.size());
    EXPECT_EQ(3u, g.titles[0].first);

    // A missing guild.xml is no error: the guild is just not present. A second world is used so
    // that nothing from the first load can show through.
    devserver::DevWorld none;
    LoadWithoutFile(dir, "guild.xml", &none);
    EXPECT_FALSE(none.guild.present);
    EXPECT_TRUE(none.guild.list.empty());
}

TEST_F(DevGuildFiles, ABadFileIsRefusedNamingIt) {
    std::string rows;
    // The loop includes c_MaxListed itself, so it makes one row more than the bound. The number
    // keeps the names apart, since a repeated name is refused for a reason of its own.
    for (size_t i = 0; i <= devserver::WorldGuild::c_MaxListed; ++i) rows += Row("g" + std::to_string(i));
    // Grown by short names until the whole is longer than c_MaxRanking, so the total length is
    // what breaks the rule and not one name.
    std::string longRanking;
    while (longRanking.size() <= devserver::WorldGuild::c_MaxRanking) longRanking += "名字;";
    const std::string name65(65, 'n');
    // Several cases lie just past a limit: level 256, a name of 65 bytes, title index 4 where the
    // good file has 3. The label says which rule a failing case was about.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not a guild document", "<guilds/>"},
        {"a stamp that is no number", Guild("", "stamp=\"x\"")},
        {"a ranking name over 64 bytes", Guild("", "ranking=\"a;" + name65 + "\"")},
        {"a ranking over its bound", Guild("", "ranking=\"" + longRanking + "\"")},
        {"a guild name over 64 bytes", Guild(Row(name65))},
        {"an empty guild name", Guild(Row(""))},
        {"two guilds of one name in another case", Guild(Row("Abc") + Row("aBC"))},
        {"a row without a master", Guild("<row name=\"a\" level=\"1\" members=\"1\"/>")},
        {"a level above 255", Guild("<row name=\"a\" master=\"m\" level=\"256\" members=\"1\"/>")},
        {"members above 255", Guild("<row name=\"a\" master=\"m\" level=\"1\" members=\"300\"/>")},
        {"too many rows", Guild(rows)},
        {"a skill record 0", Guild("<found skills=\"9101,0\"/>")},
        {"a skill that is no number", Guild("<found skills=\"9101,x\"/>")},
        {"too many skills", Guild("<found skills=\"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\"/>")},
        {"an announcement over its bound", Guild("<found announcement=\"" + std::string(513, 'a') + "\"/>")},
        {"two founding rules", Guild("<found/><found/>")},
        {"a need of 0", Guild("<need record=\"9101\" progress=\"0\"/>")},
        {"a need above its bound", Guild("<need record=\"9101\" progress=\"1000000001\"/>")},
        {"two needs of one record",
         Guild("<need record=\"9101\" progress=\"1\"/><need record=\"9101\" progress=\"2\"/>")},
        {"an applicant too late", Guild("<applicant afterMs=\"60001\"/>")},
        {"two applicants", Guild("<applicant afterMs=\"1\"/><applicant afterMs=\"1\"/>")},
        {"a first guild led by an NPC", Guild("<first name=\"f\" master=\"1\"/>")},
        {"a first guild led by a player who leaves", Guild("<first name=\"f\" master=\"3\"/>")},
        {"an elder nobody is", Guild("<first name=\"f\" master=\"2\" elders=\"9\"/>")},
        {"a first guild without a name", Guild("<first master=\"2\"/>")},
        {"two first guilds", Guild("<first name=\"f\" master=\"2\"/><first name=\"f\" master=\"2\"/>")},
        {"a title index 4", Guild("<title index=\"4\" unit=\"2\"/>")},
        {"a title twice", Guild("<title index=\"0\" unit=\"2\"/><title index=\"0\" unit=\"4\"/>")},
        {"a title held by an NPC", Guild("<title index=\"0\" unit=\"1\"/>")},
    };
    for (const auto& c : cases) {
        // A new world for each case, so that what one file left behind cannot affect the next.
        devserver::DevWorld world;
        LoadWithFile(dir, "guild.xml", c.text, false, c.what, &world);
    }
    // The applicant is the town's chat player: a town without one has none to send.
    WriteAll(dir / "town.xml",
             "<town><player unit=\"2\" name=\"w\" profession=\"1\" x=\"0\" y=\"0\"/></town>");
    // This case stands after the table because it needs another town.xml, while the cases above
    // rely on the town with four units.
    devserver::DevWorld world;
    LoadWithFile(dir, "guild.xml", Guild("<applicant afterMs=\"1\"/>"), false,
                 "an applicant without a chat player", &world);
}

TEST_F(DevGuildFiles, TheClientsRowsAreReadAsFarAsTheyRead) {
    // Offers are four numbers joined by "&", parted here by a comma or a semicolon. The first two
    // read, the second in spite of its leading space; "x&1&1&1" does not, so the 9s after it are
    // dropped too.
    WriteAll(
        root / "db" / "global.xml",
        "<global><GuildContributionAtt>1&amp;2&amp;10&amp;5, 3&amp;4&amp;-250&amp;30;x&amp;1&amp;1&amp;1,"
        "9&amp;9&amp;9&amp;9</GuildContributionAtt><GuildQiFuList>100,200</GuildQiFuList></global>");
    // The exp of level 2 is no number, which ends the reading there: levels 0 and 1 are kept, and
    // level 3 is lost although its own row is good.
    WriteAll(root / "db" / "csv" / "guild_level.csv",
             "level,exp,members,stamina,gold\r\n0,100,10,,\r\n1,500,20,30,40\r\n"
             "2,bad,30,30,40\r\n3,900,40,50,60\r\n");
    // Fifty-eight rows of zeros put the prayer row at index 58, counted from 0. Taking a wrong row
    // would give 0 prayers below instead of 1, 2 and 5.
    std::string vip;
    for (int row = 0; row < 58; ++row) vip += "row" + std::to_string(row) + ",0,0,0\n";
    vip += "祈福,1,2,5\n";
    WriteAll(root / "db" / "csv" / "vip.csv", vip);
    devserver::DevWorld world;
    LoadWithFile(dir, "guild.xml", Guild(""), true, "rows beside the world", &world);
    const devserver::WorldGuild& g = world.guild;
    // The offers stop at the first token that does not read.
    ASSERT_EQ(2u, g.offers.size());
    EXPECT_EQ(3, g.offers[1].contribution);
    EXPECT_EQ(-250, g.offers[1].price);
    EXPECT_EQ(30, g.offers[1].added);
    ASSERT_EQ(2u, g.levels.size());
    EXPECT_EQ(100u, g.levels[0].need);
    // The empty stamina cell of level 0 reads as 0 and does not end the reading, unlike the word
    // in level 2.
    EXPECT_EQ(0u, g.levels[0].stamina);
    EXPECT_EQ(20u, g.levels[1].maxMembers);
    EXPECT_EQ(40u, g.levels[1].gold);
    // Prayers a day by VIP level, the last column for higher levels.
    const struct {
        uint32_t vip;
        uint32_t allowed;
    } vips[] = {{0, 1}, {1, 2}, {2, 5}, {12, 5}};
    for (const auto& v : vips) EXPECT_EQ(v.allowed, g.PrayersAllowed(v.vip)) << v.vip;
    // The first prayer of a day costs the offer's price, the n-th the n-th
    // entry of the price list, past the list the offer's price again.
    const struct {
        // kind is the index of the offer, prayed the number of prayers already made that day. With
        // the list 100,200: after one prayer the price is 100, after two 200, after three the
        // offer's own price again. There is no offer 2, so its price is 0.
        size_t kind;
        uint32_t prayed;
        int32_t price;
    } prices[] = {{0, 0, 10}, {1, 0, -250}, {1, 1, 100}, {0, 2, 200}, {1, 3, -250}, {2, 0, 0}};
    for (const auto& p : prices)
        EXPECT_EQ(p.price, g.PrayerPrice(p.kind, p.prayed)) << p.kind << " after " << p.prayed;

    // Without the tables nobody may pray.
    fs::remove_all(root / "db");
    // guild.xml still loads without the client's tables; the offers are empty and the allowance is
    // 0 at VIP level 3 too.
    devserver::DevWorld bare;
    LoadWithFile(dir, "guild.xml", Guild(""), true, "no tables", &bare);
    EXPECT_TRUE(bare.guild.offers.empty());
    EXPECT_EQ(0u, bare.guild.PrayersAllowed(3));
}

}  // namespace devguild_test

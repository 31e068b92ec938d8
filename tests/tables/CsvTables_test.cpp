/*
 * Loads the attribute tables through their two load calls and checks row counts, the member each
 * column lands in, and what remains after a missing, short or broken file. A test first picks a
 * bundle, either the fixture database or a temporary directory it writes to, then loads, then
 * reads the public tables; captured log lines show whether a load complained. Further tests hand
 * cells straight to single records, without any file. The last one compares two ways of finding
 * level rows, one level at a time and in bulk.
 */
#include "tables/CsvTables.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using Tessarine::AttributeCsvTables;

namespace csvtables_test {

// Takes the length explicitly, so a zero byte inside the text would show up in a comparison.
std::string Str(const kdx_singlebyte::XString& s) { return std::string(s.c_str(), s.GetLength()); }

// The last byte of the fixtures' item GUIDs numbers them.
int GuidNo(const _GUID& g) { return g == _GUID{} ? 0 : g.Data4[7]; }

class CsvTablesFixture : public ::testing::Test {
protected:
    // Sets no bundle root, so each test has to call useFixtureDb() or useTempBundle() before it
    // loads anything.
    void SetUp() override {
        char tmpl[] = "/tmp/csvtables_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        std::filesystem::create_directories(m_root + "/bundle/db/csv");
        std::filesystem::create_directories(m_root + "/data");
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(m_root + "/data");
        // Shared by all tests of the fixture, so it is emptied before the handler can add to it.
        s_lines.clear();
        cocos2d::CCSetLogHandler(CaptureLog);
        // A new object per test matters because loading does not clear every table: tipInfoByKey
        // keeps the entries it already has.
        m_tables.reset(new AttributeCsvTables());
    }
    // Undoes the global state before the directory disappears, so the next test starts with
    // neither this handler nor these paths.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    // Only the bundle root moves to the fixtures; the writable path stays in the temporary
    // directory.
    void useFixtureDb() { cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR); }
    void useTempBundle() { cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(m_root + "/bundle"); }
    // Writes below the temporary bundle whichever root is active, so the file is found only after
    // useTempBundle().
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(m_root + "/bundle/" + rel, std::ios::binary) << bytes;
    }
    // Keeps the order of the two steps. The level tables come from the first call, so a test that
    // needs just those can make that call alone.
    void loadAll() {
        m_tables->LoadCsvTablesBeforeVip();
        m_tables->LoadCsvTablesAfterVip();
    }
    static void CaptureLog(const char* line) { s_lines.push_back(line); }

    std::string m_root;
    std::unique_ptr<AttributeCsvTables> m_tables;
    static std::vector<std::string> s_lines;
};

std::vector<std::string> CsvTablesFixture::s_lines;

// A second name for the same class makes gtest list the fixture database tests as their own suite,
// which can be filtered separately.
typedef CsvTablesFixture CsvTablesFixtureDb;

TEST_F(CsvTablesFixtureDb, EveryTableHasItsRecordRows) {
    useFixtureDb();
    loadAll();
    const AttributeCsvTables& t = *m_tables;
    // Header rows skipped per table; culture, profession_evaluate, comic_des
    // and activeitem keep their first row; global_boss_award drops two.
    const struct {
        // Used only in the failure message, to tell which of the many sizes is wrong.
        const char* table;
        size_t size;
        size_t expected;
    } sizes[] = {
        {"heroLevels", t.heroLevels.size(), 10},
        {"activityLists", t.activityLists.size(), 3},
        {"buffStateShows", t.buffStateShows.size(), 3},
        {"mainBtnOpenRules", t.mainBtnOpenRules.size(), 4},
        {"tipInfoByKey", t.tipInfoByKey.size(), 2},
        {"totalLoginGifts", t.totalLoginGifts.size(), 3},
        {"levelGifts", t.levelGifts.size(), 3},
        {"chargeReturns", t.chargeReturns.size(), 3},
        {"guildLevels", t.guildLevels.size(), 3},
        {"petLevels", t.petLevels.size(), 7},
        {"shootSunAwards", t.shootSunAwards.size(), 3},
        {"timePrisions", t.timePrisions.size(), 3},
        {"plants", t.plants.size(), 3},
        {"farmfieldUpLevels", t.farmfieldUpLevels.size(), 3},
        {"cultures", t.cultures.size(), 3},
        {"leadInfos", t.leadInfos.size(), 2},
        {"guildTips", t.guildTips.size(), 3},
        {"topListAwards", t.topListAwards.size(), 3},
        {"onlineAwards", t.onlineAwards.size(), 3},
        {"sortListAwards", t.sortListAwards.size(), 3},
        {"globalBossAwards", t.globalBossAwards.size(), 3},
        {"globalBossAwardGoods", t.globalBossAwardGoods.size(), 8},
        {"professionEvaluates", t.professionEvaluates.size(), 3},
        {"comicDescs", t.comicDescs.size(), 3},
        {"sevenDays", t.sevenDays.size(), 7},
        {"loadingTexts", t.loadingTexts.size(), 3},
        {"activeTables", t.activeTables.size(), 3},
        {"activeItems", t.activeItems.size(), 3},
        {"firstPays", t.firstPays.size(), 2},
        {"cultureGods", t.cultureGods.size(), 3},
    };
    // Compares counts only; whether cells reach the right members is left to the tests below. The
    // eight globalBossAwardGoods all come from one row, with one record per item column.
    for (const auto& s : sizes) EXPECT_EQ(s.size, s.expected) << s.table;
    // The streamed part is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(s_lines.empty()) << s_lines.front();
}

// One file is read into four tables: the hero levels and one level table for each of the
// professions 1, 2 and 3. All four have the same ten rows.
TEST_F(CsvTablesFixtureDb, LevelFileFeedsHeroAndThreeProfessions) {
    useFixtureDb();
    m_tables->LoadCsvTablesBeforeVip();
    ASSERT_EQ(m_tables->heroLevels.size(), 10u);
    EXPECT_EQ(m_tables->heroLevels[0].exp, 100);
    EXPECT_EQ(m_tables->heroLevels[9].exp, 10000);
    // Every row keeps the level of its first column: the file starts at 1.
    EXPECT_EQ(m_tables->heroLevels[0].level, 1);
    // The position in the vector counts from 0 but the stored level from 1, so index 9 holds level
    // 10. Code that looks up a level must not use it as an index.
    EXPECT_EQ(m_tables->heroLevels[9].level, 10);
    EXPECT_EQ(m_tables->attFromLevelByProfession.at(2)[0].level, 1);
    EXPECT_EQ(m_tables->attFromLevelByProfession.at(3)[9].level, 10);
    ASSERT_EQ(m_tables->attFromLevelByProfession.size(), 3u);
    const std::vector<Tessarine::AttFromLevel>& p2 = m_tables->attFromLevelByProfession.at(2);
    ASSERT_EQ(p2.size(), 10u);
    EXPECT_EQ(p2[0].value1, 95);
    EXPECT_EQ(p2[0].value2, 18);
    EXPECT_EQ(p2[0].value3, 4);
    const std::vector<Tessarine::AttFromLevel>& p3 = m_tables->attFromLevelByProfession.at(3);
    EXPECT_EQ(p3[9].value1, 260);
    EXPECT_EQ(p3[9].value3, 24);
    EXPECT_EQ(m_tables->attFromLevelByProfession.at(1)[0].value1, 120);
}

TEST_F(CsvTablesFixtureDb, RecordsTakeTheirMappedColumns) {
    useFixtureDb();
    m_tables->LoadCsvTablesAfterVip();
    const AttributeCsvTables& t = *m_tables;

    // The comma belongs to the text, so this also shows that a quoted cell stays one field and
    // does not shift the columns after it.
    EXPECT_EQ(Str(t.activityLists[1].iconPath), "12:00,20:00");

    // Columns 2, 3, 4 are the numbers, 1 and 5 the texts; column 0 unread.
    const Tessarine::MainBtnOpenRuleAtt& forge = t.mainBtnOpenRules[1];
    EXPECT_EQ(forge.finishMission, 1003);
    EXPECT_EQ(forge.acceptMission, 0);
    EXPECT_EQ(forge.requireLevel, 5);
    EXPECT_EQ(Str(forge.text1), "锻造");
    EXPECT_EQ(Str(forge.text5), "完成任务后开启锻造");

    // Repeated keys: the last battle_buff row wins, the first tipinfo row.
    EXPECT_EQ(Str(t.buffStateShows.at(2).text1), "剧毒");
    // The record stores its key as well, and it has to agree with the key it is filed under.
    EXPECT_EQ(t.buffStateShows.at(2).key, 2u);
    EXPECT_EQ(t.tipInfoByKey.at(kdx_singlebyte::XString("MailMax")).value, 50);

    EXPECT_EQ(t.totalLoginGifts[2].days, 7);
    EXPECT_EQ(GuidNo(t.totalLoginGifts[2].itemGuid), 3);
    EXPECT_EQ(t.totalLoginGifts[2].count, 5);

    // Only the first two inputs are mapped.
    EXPECT_EQ(t.chargeReturns[0].value1, 100);
    EXPECT_EQ(t.chargeReturns[0].value2, 10);
    // Members without a mapped column keep their defaults, so zero and empty here mean that
    // nothing was read.
    EXPECT_EQ(t.chargeReturns[0].value3, 0);
    EXPECT_TRUE(t.chargeReturns[0].text.IsEmpty());
    EXPECT_TRUE(t.chargeReturns[0].desc.IsEmpty());

    EXPECT_EQ(t.guildLevels[2].maxMembers, 30);
    EXPECT_EQ(t.guildLevels[2].value1, 20000);
    EXPECT_EQ(t.petLevels[6].exp, 560);
    // The pet levels keep the level of their first column: the file starts at 1.
    EXPECT_EQ(t.petLevels[0].level, 1);
    EXPECT_EQ(t.petLevels[6].level, 7);
    EXPECT_EQ(t.shootSunAwards[1].value, 30);
    EXPECT_EQ(GuidNo(t.shootSunAwards[1].itemGuid), 8);
    EXPECT_EQ(t.plants[2].value4, 60u);
    EXPECT_EQ(t.farmfieldUpLevels[1].value1, 5000);
    EXPECT_EQ(t.cultures[0].value1, 1);
    EXPECT_EQ(t.guildTips[1].value2, 3);
    EXPECT_EQ(Str(t.guildTips[1].text), "帮会祈福");
    EXPECT_EQ(t.topListAwards[2].value1, 10);
    EXPECT_EQ(GuidNo(t.topListAwards[2].itemGuid), 23);

    // Durations in both written forms.
    EXPECT_EQ(t.onlineAwards[0].seconds, 300);
    EXPECT_EQ(t.onlineAwards[1].seconds, 1800);
    EXPECT_EQ(t.onlineAwards[2].seconds, 3600);
    EXPECT_EQ(GuidNo(t.onlineAwards[2].itemGuid), 26);

    EXPECT_EQ(t.sortListAwards[0].rank, 1);
    EXPECT_EQ(GuidNo(t.sortListAwards[0].item4), 33);
    EXPECT_EQ(t.sortListAwards[0].count2, 3);
    // GuidNo gives 0 for the zero GUID, so this award has nothing in its second item slot.
    EXPECT_EQ(GuidNo(t.sortListAwards[2].item2), 0);

    // Row 1 names the eight items, the rows after it count them.
    EXPECT_EQ(t.globalBossAwards[0].rank, 1);
    EXPECT_EQ(t.globalBossAwards[0].counts[0], 10);
    EXPECT_EQ(t.globalBossAwards[0].counts[7], 3);
    // The rank is a value from the file and not the position: the third row holds rank 100.
    EXPECT_EQ(t.globalBossAwards[2].rank, 100);
    // The order of the goods has to match the order of counts, since position k in both refers to
    // the same item column.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(GuidNo(t.globalBossAwardGoods[k].itemGuid), 0x28 + k);

    EXPECT_EQ(t.professionEvaluates[0].value1, 5);
    EXPECT_EQ(t.professionEvaluates[0].value3, 4);
    EXPECT_EQ(Str(t.comicDescs[0].text), "很久很久以前……");
    EXPECT_EQ(t.sevenDays[6].day, 7);
    EXPECT_EQ(t.sevenDays[6].value, 1007);
    EXPECT_EQ(Str(t.loadingTexts[1].text), "锻造装备可以大幅提升战斗力");
    EXPECT_EQ(t.activeTables[2].value4, 10);
    EXPECT_EQ(Str(t.activeTables[2].text3), "参加世界BOSS");
    EXPECT_EQ(Str(t.activeItems[0].text), "活跃宝箱");
    EXPECT_EQ(t.activeItems[2].value3, 1);
    EXPECT_EQ(t.firstPays[1].value, 100);
    EXPECT_EQ(GuidNo(t.firstPays[1].itemGuid), 51);
    EXPECT_EQ(t.cultureGods[2].value3, 20);
}

TEST_F(CsvTablesFixtureDb, TimePrisionPairsAndLeadInfoColumns) {
    useFixtureDb();
    m_tables->LoadCsvTablesAfterVip();
    const Tessarine::TimePrisionAtt& floor = m_tables->timePrisions[1];
    EXPECT_EQ(Str(floor.name), "第2层");
    EXPECT_EQ(floor.buffKind, 1);
    EXPECT_EQ(floor.buffValue, 100);
    EXPECT_EQ(floor.randomBuffKind, 2);
    EXPECT_EQ(floor.randomBuffMin, 10);
    EXPECT_EQ(floor.randomBuffMax, 60);
    EXPECT_EQ(GuidNo(floor.itemGuid), 12);
    EXPECT_EQ(Str(floor.text2), "层2描述");
    EXPECT_EQ(floor.goldBox, 200);
    // The cells come in pairs. The first four pairs alternate between groupA and groupB, the next
    // four between groupC and groupD. For k = 3 that gives 216 and 217, then 224 and 225, so a
    // swapped pair or a shift by one column would be noticed.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(floor.groupA[k], 210 + 2 * k) << k;
        EXPECT_EQ(floor.groupB[k], 211 + 2 * k) << k;
        EXPECT_EQ(floor.groupC[k], 218 + 2 * k) << k;
        EXPECT_EQ(floor.groupD[k], 219 + 2 * k) << k;
    }
    EXPECT_EQ(floor.value26, 2026);
    EXPECT_EQ(floor.value29, 2029);

    const Tessarine::LeadInfoAttribute& step = m_tables->leadInfos[0];
    EXPECT_EQ(step.id, 1);
    EXPECT_EQ(step.value2, 10);
    EXPECT_EQ(step.value3, 3);
    EXPECT_EQ(Str(step.text4), "点击这里打开背包");
    EXPECT_EQ(step.value5, 5);
    // Some cells hold the number in their member's name, such as 5 and 13 here, so a column map
    // that is off by one shows at once.
    EXPECT_EQ(step.value13, 13);
    EXPECT_EQ(Str(step.text14), "背包说明");
    EXPECT_EQ(GuidNo(step.guid), 0x14);
    EXPECT_EQ(step.value17, 1);
    // An empty GUID cell gives the zero GUID.
    EXPECT_EQ(m_tables->leadInfos[1].guid, _GUID{});
}

// ---------------------------------------------------------------------------
// Files missing, too short or broken.

TEST_F(CsvTablesFixture, MissingFilesLeaveEveryTableEmpty) {
    useTempBundle();
    loadAll();
    EXPECT_TRUE(m_tables->heroLevels.empty());
    // Without the file the map has no entries at all, not even empty ones, so at() would throw for
    // every profession. A file with a short row behaves differently, as tested below.
    EXPECT_TRUE(m_tables->attFromLevelByProfession.empty());
    EXPECT_TRUE(m_tables->activityLists.empty());
    EXPECT_TRUE(m_tables->buffStateShows.empty());
    EXPECT_TRUE(m_tables->tipInfoByKey.empty());
    EXPECT_TRUE(m_tables->globalBossAwardGoods.empty());
    EXPECT_TRUE(m_tables->cultureGods.empty());
    // A missing file is not reported, so the log cannot be used to tell that a table was never
    // loaded.
    EXPECT_TRUE(s_lines.empty());
}

TEST_F(CsvTablesFixture, HeaderOnlyFileLeavesTableEmptyEvenWithoutSkip) {
    useTempBundle();
    // The single row is well formed and culture skips no header, yet the file is refused because
    // one row is too few.
    write("db/csv/culture.csv", "1,100,5\n");
    write("db/csv/activity_list.csv", "编号,名称,时间,说明,图标\n");
    // Two rows: enough for the goods row, too few for the award rows.
    write("db/csv/global_boss_award.csv", "h,1,2,3,4,5,6,7,8\nitems,a,b,c,d,e,f,g,h\n");
    m_tables->LoadCsvTablesAfterVip();
    EXPECT_TRUE(m_tables->cultures.empty());
    EXPECT_TRUE(m_tables->activityLists.empty());
    EXPECT_TRUE(m_tables->globalBossAwards.empty());
    // The item cells are plain letters and no GUIDs, but a cell that cannot be converted does not
    // reduce the number of records.
    EXPECT_EQ(m_tables->globalBossAwardGoods.size(), 8u);
}

TEST_F(CsvTablesFixture, ShortLevelRowEmptiesEveryLevelTableAndIsLogged) {
    useTempBundle();
    // The last line is empty and becomes a row with one empty field, too short for the column
    // maps. It is row 4 counting the header, and it costs the two good rows before it as well.
    write("db/csv/level.csv",
          "lv,exp,a,b,c,d,e,f,g,h,i\n"
          "1,100,1,2,3,4,5,6,7,8,9\n"
          "2,400,1,2,3,4,5,6,7,8,9\n"
          "\n");
    m_tables->LoadCsvTablesBeforeVip();
    EXPECT_TRUE(m_tables->heroLevels.empty());
    // Each profession's entry exists, empty.
    ASSERT_EQ(m_tables->attFromLevelByProfession.size(), 3u);
    for (uint32_t k = 1; k <= 3; ++k) EXPECT_TRUE(m_tables->attFromLevelByProfession.at(k).empty()) << k;
    // Each of the four tables fills itself from the file and reports the bad row on its own, once
    // for the hero levels and once per profession.
    ASSERT_EQ(s_lines.size(), 4u);
    for (const std::string& line : s_lines) {
        EXPECT_NE(line.find("db/csv/level.csv"), std::string::npos) << line;
        EXPECT_NE(line.find("row 4"), std::string::npos) << line;
    }
}

TEST_F(CsvTablesFixture, KeyedTablesKeepOrReplaceExistingEntries) {
    useTempBundle();
    write("db/csv/battle_buff.csv", "k,a,b,c,d\n5,x,y,z,w\n");
    write("db/csv/tipinfo.csv", "k,v\nMailMax,50\nNew,3\n");
    // An entry the file does not contain; it must be gone after the load, otherwise old rows would
    // mix with new ones.
    m_tables->buffStateShows[99].text1 = "stale";
    m_tables->tipInfoByKey[kdx_singlebyte::XString("MailMax")].value = 7;
    m_tables->LoadCsvTablesAfterVip();
    // battle_buff is cleared first; tipinfo is added to, the existing entry kept.
    EXPECT_EQ(m_tables->buffStateShows.size(), 1u);
    EXPECT_EQ(Str(m_tables->buffStateShows.at(5).text4), "w");
    // The 7 set beforehand wins over the file's 50. It is the same rule by which the first of two
    // repeated rows wins within a file.
    EXPECT_EQ(m_tables->tipInfoByKey.at(kdx_singlebyte::XString("MailMax")).value, 7);
    EXPECT_EQ(m_tables->tipInfoByKey.at(kdx_singlebyte::XString("New")).value, 3);
}

// ---------------------------------------------------------------------------
// Records on their own.

TEST(CsvTablesRecords, UnknownOrDroppedInputsChangeNothing) {
    // The cell is a nonzero number, so a value stored by mistake would differ from the default 0.
    const kdx_singlebyte::XString cell("9");
    Tessarine::HeroLevelTable level;
    // The result false means that the record did not keep the input. Index 2 is beyond what this
    // record takes.
    EXPECT_FALSE(level.FromCSV(2, cell));
    EXPECT_EQ(level.exp, 0);
    EXPECT_EQ(level.level, 0);
    Tessarine::PetLevelTable petLevel;
    EXPECT_FALSE(petLevel.FromCSV(2, cell));
    EXPECT_EQ(petLevel.exp, 0);
    EXPECT_EQ(petLevel.level, 0);

    Tessarine::LeadInfoAttribute step;
    EXPECT_FALSE(step.FromCSV(15, cell));  // column 16: read, not kept
    EXPECT_FALSE(step.FromCSV(17, cell));
    // Inputs count from 0 while the member names follow the file's columns, so input 16 lands in
    // value17.
    EXPECT_TRUE(step.FromCSV(16, cell));
    EXPECT_EQ(step.value17, 9);

    Tessarine::TimePrisionAtt floor;
    // Index 29 is the first one past the end, since the inputs run from 0 to 28.
    EXPECT_FALSE(floor.FromCSV(29, cell));
    EXPECT_TRUE(floor.FromCSV(16, cell));
    EXPECT_EQ(floor.groupB[3], 9);
    EXPECT_TRUE(floor.FromCSV(24, cell));
    // Input 24 is eight after input 16, four pairs further on, so it reaches the last place of
    // groupD just as 16 reaches that of groupB.
    EXPECT_EQ(floor.groupD[3], 9);

    Tessarine::GlobalBossAwardAtt award;
    EXPECT_FALSE(award.FromCSV(9, cell));
    // Input k fills counts[k - 1], so 8 is the last valid index and 9 would fall outside the
    // array.
    EXPECT_TRUE(award.FromCSV(8, cell));
    EXPECT_EQ(award.counts[7], 9);
}

TEST(CsvTablesRecords, ChargeReturnFifthInputIsALanguageText) {
    // Both inputs get the same cell to show the difference: index 3 stores the text unchanged,
    // while index 4 takes the part after LL@ as a key and looks it up.
    Tessarine::ChargeReturnAtt row;
    EXPECT_TRUE(row.FromCSV(3, kdx_singlebyte::XString("LL@abc")));
    EXPECT_TRUE(row.FromCSV(4, kdx_singlebyte::XString("LL@abc")));
    EXPECT_EQ(Str(row.text), "LL@abc");
    // No translation loaded: the key itself.
    EXPECT_EQ(Str(row.desc), "abc");
    EXPECT_FALSE(row.FromCSV(5, kdx_singlebyte::XString("x")));
}

TEST(CsvTablesRecords, UnsignedKeysAndLenientCells) {
    Tessarine::BuffStateShowAttribute buff;
    // The sign wraps around in the unsigned key: 4294967296 - 1 = 4294967295.
    EXPECT_TRUE(buff.FromCSV(0, kdx_singlebyte::XString("-1")));
    EXPECT_EQ(buff.key, 4294967295u);
    Tessarine::FirstPayAttribute pay;
    EXPECT_TRUE(pay.FromCSV(0, kdx_singlebyte::XString("12abc")));
    EXPECT_EQ(pay.value, 12);
    // True says that the input is known, not that the cell was well formed. Bad text still
    // succeeds and leaves the zero GUID.
    EXPECT_TRUE(pay.FromCSV(1, kdx_singlebyte::XString("not a guid")));
    EXPECT_EQ(pay.itemGuid, _GUID{});
}

// The rows levels 0 .. level - 1 are priced by, visited in bulk, are the
// ones FindLevelRowUpToLast finds for each of those levels in turn.
TEST(CsvTablesRecords, LevelRowsBelowALevelAreTheRowsItsLevelsFind) {
    // Each pair is a level and its exp, covering no rows, a start at 1, a start at 0, a repeated
    // level and a gap.
    const std::vector<std::vector<std::pair<int, int>>> tables = {
        {},
        {{1, 80}, {2, 160}, {3, 240}},
        {{0, 5}, {1, 80}, {2, 160}},
        {{1, 80}, {1, 90}, {2, 160}},  // a repeated level: its first row
        {{1, 80}, {3, 240}},           // a gap: level 2 has no row
    };
    for (size_t t = 0; t < tables.size(); ++t) {
        std::vector<Tessarine::PetLevelTable> rows;
        for (const auto& r : tables[t]) {
            Tessarine::PetLevelTable row;
            row.level = r.first;
            row.exp = r.second;
            rows.push_back(row);
        }
        // Carried from one level to the next: on reaching a level it holds the exp of the rows
        // found for all lower levels, which is why it is compared first and added to afterwards.
        uint64_t expected = 0;
        // Runs past the last row of every table, so the repeated use of the last row is covered.
        // In the second table the sum below level 5 is 80 + 160 + 240 + 240 = 720, as level 0
        // finds no row and level 4 finds the last.
        for (uint64_t level = 0; level <= 8; ++level) {
            uint64_t sum = 0;
            // The callback gets a row together with the number of levels that use it, so the exp
            // has to be multiplied and not just added.
            Tessarine::ForEachLevelRowBelow(rows, level, [&sum](const Tessarine::PetLevelTable& row,
                                                                uint64_t times) { sum += times * row.exp; });
            EXPECT_EQ(expected, sum) << "table " << t << ", level " << level;
            const Tessarine::PetLevelTable* row = Tessarine::FindLevelRowUpToLast(rows, static_cast<long>(level));
            // A level without a row, such as one in a gap or any level of an empty table, adds
            // nothing.
            if (row) expected += static_cast<uint64_t>(row->exp);
        }
    }
    // Far past the table the last row is counted once, with the count.
    std::vector<Tessarine::PetLevelTable> rows(1);
    rows[0].level = 1;
    rows[0].exp = 10;
    std::vector<uint64_t> counts;
    // Visiting 2^40 levels one at a time would not finish in reasonable time, so this also shows
    // that the repeats are counted and not looped over. The braces make the 1 a 64-bit value; an
    // int cannot be shifted that far.
    Tessarine::ForEachLevelRowBelow(rows, uint64_t{1} << 40,
                                    [&counts](const Tessarine::PetLevelTable&, uint64_t times) { counts.push_back(times); });
    // Of the 2^40 levels from 0 up, level 0 has no row and level 1 uses the row once, which leaves
    // 2^40 - 2 for the single call covering the rest.
    EXPECT_EQ((std::vector<uint64_t>{1, (uint64_t{1} << 40) - 2}), counts);
}

}  // namespace csvtables_test

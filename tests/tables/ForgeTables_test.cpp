/*
 * Checks how AttributeForgeTables turns CSV files into row lists, maps grouped by slot, scene or
 * id, and lookups. Most tests write small files into a temporary bundle, call the matching load
 * method and then read the public containers and the Get methods; the order matters, because a
 * lookup only sees what the last load left behind. Lines logged during a load are caught in one
 * global list, which the fixture empties before each test. The last test loads the shared fixture
 * files instead and expects a silent log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/ForgeTables.h"

using Tessarine::AttributeForgeTables;
using Tessarine::EquipSlotClassify;

namespace forgetables_test {

// Global because the log handler is a plain function that receives only the line and has no way to
// reach the running test object.
std::vector<std::string> g_forgeLog;

void CaptureForgeLog(const char* line) {
    // Building a std::string from a null pointer is undefined, so a null line is stored as an
    // empty one.
    g_forgeLog.push_back(line ? line : "");
}

// Lets a test ask for any number as a slot, including one for which the file has no rows.
EquipSlotClassify Slot(unsigned value) {
    return static_cast<EquipSlotClassify>(value);
}

// Creates a new directory under /tmp and returns its path, or an empty string on failure, which
// SetUp turns into a failed test.
std::string MakeForgeTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/forgetables_") + tag + "_XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. The
    // string's range leaves out the terminator, which is why it is added by hand.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// Both parts must occur in the same logged line. A file name in one line and a row number in
// another do not count as a match.
bool LogMentions(const char* a, const char* b) {
    for (const std::string& line : g_forgeLog) {
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
}

// A fresh bundle (the db/csv/ files a test writes) and data folder, one
// empty set of tables and a captured log per test.
class ForgeTablesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = MakeForgeTempDir("bundle");
        data = MakeForgeTempDir("data");
        // A fatal failure in SetUp skips the test body, so no test writes its files to a path
        // built from an empty bundle name. TearDown still runs.
        ASSERT_FALSE(bundle.empty());
        ASSERT_FALSE(data.empty());
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
        // Cleared before the handler is installed, so lines from an earlier test in the same
        // process cannot satisfy or spoil a check here.
        g_forgeLog.clear();
        cocos2d::CCSetLogHandler(CaptureForgeLog);
    }
    void TearDown() override {
        // The handler goes first, so nothing logged during the cleanup is captured. Purging the
        // file utilities drops the shared object with this test's paths in it. The error_code
        // overload of remove_all keeps a failed deletion from throwing.
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(bundle, ec);
        std::filesystem::remove_all(data, ec);
    }
    void writeCsv(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(bundle) / "db" / "csv" / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before a load reads them. Binary mode keeps line endings such as \r\n exactly as
        // the test gave them.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string bundle;
    std::string data;
    AttributeForgeTables tables;
};

}  // namespace forgetables_test

using forgetables_test::ForgeTablesFiles;
using forgetables_test::LogMentions;
using forgetables_test::Slot;

TEST_F(ForgeTablesFiles, ForgeRowsGroupBySlotAndFirstRowIsARecord) {
    // No title row is skipped here; two rows share slot 1, forge level 1,
    // item level 0, and the first one must answer.
    writeCsv("forge_data.csv",
             "9,1,0,10,100,0,100\n"
             "9,1,1,20,200,0,95\n"
             "9,2,0,8,80,0,70\n"
             "9,1,1,99,999,0,1\n"
             "9,1,2,30,300,0,90\n");
    tables.LoadItemForgeData();

    ASSERT_EQ(tables.itemForges.size(), 5u);
    ASSERT_EQ(tables.itemForgeBySlot.size(), 2u);
    // The map keeps all four rows of slot 1, the duplicate included. Only the lookup picks between
    // them, so the row with 99 is stored but never returned.
    EXPECT_EQ(tables.itemForgeBySlot[1].size(), 4u);
    EXPECT_EQ(tables.itemForgeBySlot[2].size(), 1u);

    // The arguments are slot, forge level and item level, found in columns 1, 2 and 5. Slot 1,
    // level 0, item level 0 matches the first row, with 10 in column 3 and 100 in column 4.
    const Tessarine::ItemForgeAttribute* first = tables.GetItemForgeData(Slot(1), 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->slot, 1u);
    EXPECT_EQ(first->forgeValue, 10u);
    EXPECT_EQ(first->copperCost, 100u);
    EXPECT_EQ(first->value6, 100u);

    const Tessarine::ItemForgeAttribute* dup = tables.GetItemForgeData(Slot(1), 1, 0);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->forgeValue, 20u);

    EXPECT_NE(tables.GetItemForgeData(Slot(1), 2, 0), nullptr);
    EXPECT_EQ(tables.GetItemForgeData(Slot(1), 3, 0), nullptr) << "one past the highest step";
    EXPECT_EQ(tables.GetItemForgeData(Slot(1), 0, 1), nullptr) << "no row of that item level";
    EXPECT_EQ(tables.GetItemForgeData(Slot(3), 0, 0), nullptr) << "slot without rows";
}

TEST_F(ForgeTablesFiles, AForgeTitleRowBecomesASlotZeroRecord) {
    // The words in the title row read as 0, so it becomes a record with slot, forge level and item
    // level 0. The list holds two records, and a lookup for slot 0 finds the title.
    writeCsv("forge_data.csv", "id,slot,level,value,copper,itemlevel,rate\n1,4,0,10,100,0,100\n");
    tables.LoadItemForgeData();
    ASSERT_EQ(tables.itemForges.size(), 2u);
    EXPECT_EQ(tables.itemForgeBySlot[0].size(), 1u);
    EXPECT_NE(tables.GetItemForgeData(Slot(0), 0, 0), nullptr);
    EXPECT_NE(tables.GetItemForgeData(Slot(4), 0, 0), nullptr);
}

// Files that leave the forge rows and their map empty, whatever the map held.
struct ForgeEmptyCase {
    const char* name;
    const char* content;  // null: no file
    bool logsShortRow;
};

class ForgeTablesEmpty : public ForgeTablesFiles, public ::testing::WithParamInterface<ForgeEmptyCase> {};

TEST_P(ForgeTablesEmpty, LeavesNoRowsAndNoSlots) {
    const ForgeEmptyCase& c = GetParam();
    if (c.content) writeCsv("forge_data.csv", c.content);
    // An old entry is planted so that an empty map afterwards proves that the load cleared it,
    // even when there is no file to read.
    tables.itemForgeBySlot[1].push_back(Tessarine::ItemForgeAttribute());
    tables.LoadItemForgeData();
    EXPECT_TRUE(tables.itemForges.empty());
    EXPECT_TRUE(tables.itemForgeBySlot.empty());
    EXPECT_EQ(tables.GetItemForgeData(Slot(1), 0, 0), nullptr);
    EXPECT_EQ(LogMentions("forge_data.csv", "row 2"), c.logsShortRow);
}

// One valid row alone still gives no records. One short row discards the whole file, so the good
// rows 1 and 3 around it are lost too. A blank line counts as a short row, but the newline that
// ends the last row does not. Rows are numbered from 1 in the log.
const ForgeEmptyCase kForgeEmptyCases[] = {
    {"Missing", nullptr, false},
    {"EmptyFile", "", false},
    {"OneRowOnly", "1,1,0,10,100,0,100\n", false},
    {"ShortSecondRow", "1,1,0,10,100,0,100\n2,1,1,20\n3,1,2,30,300,0,90\n", true},
    {"StrayBlankLine", "1,1,0,10,100,0,100\n\n", true},
};

// The generator puts the case name into the test name, so names must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, ForgeTablesEmpty, ::testing::ValuesIn(kForgeEmptyCases),
                         [](const ::testing::TestParamInfo<ForgeEmptyCase>& info) { return info.param.name; });

// A run is a stretch of neighbouring rows with the same slot. When slot 1 returns after slot 2,
// its new run replaces the steps 10 and 20, so step 0 gives 40 and step 1 does not exist. The
// title is row 1, which makes the returning line row 5.
TEST_F(ForgeTablesFiles, MagicForgeStepsAreTheSlotsLastRun) {
    // Slot rows 1, 1, 2, 1: slot 1 ends with its last run only.
    writeCsv("magic_equip_forge.csv",
             "slot,name,rank,star,crystal,bonus\n"
             "1,a,10,11,12,13\n"
             "1,b,20,21,22,23\n"
             "2,c,30,31,32,33\n"
             "1,d,40,41,42,43\n");
    tables.LoadMagicEquipForgeData();

    ASSERT_EQ(tables.magicEquipForgeBySlot.size(), 2u);
    const Tessarine::MagicEquipForgeAttribute* step = tables.GetMagicEquipForgeData(Slot(1), 0);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->value1, 40);
    EXPECT_EQ(step->value4, 43);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(1), 1), nullptr);
    ASSERT_NE(tables.GetMagicEquipForgeData(Slot(2), 0), nullptr);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(2), 0)->value2, 31);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(3), 0), nullptr);
    EXPECT_TRUE(LogMentions("magic_equip_forge.csv", "slot 1 comes back at row 5")) << "the replaced run is logged";
}

// 263 is 256 + 7, so as a byte it becomes slot 7 and continues the run of the two rows before it.
// The steps are therefore 100, 200 and 300, and no returning slot is logged.
TEST_F(ForgeTablesFiles, MagicForgeReadsItsColumnsAndIndexesSteps) {
    // Column 1 is never read; the slot is a byte (263 keeps its low 8 bits).
    writeCsv("magic_equip_forge.csv",
             "slot,name,rank,star,crystal,bonus\n"
             "7,x,100,50,10,5\n"
             "7,y,200,100,20,10\n"
             "263,z,300,150,30,15\n");
    tables.LoadMagicEquipForgeData();

    const Tessarine::MagicEquipForgeAttribute* first = tables.GetMagicEquipForgeData(Slot(7), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->slot, 7);
    EXPECT_EQ(first->value1, 100);
    EXPECT_EQ(first->value2, 50);
    EXPECT_EQ(first->value3, 10);
    EXPECT_EQ(first->value4, 5);
    ASSERT_NE(tables.GetMagicEquipForgeData(Slot(7), 2), nullptr);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(7), 2)->value1, 300);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(7), 3), nullptr);
    EXPECT_FALSE(LogMentions("magic_equip_forge.csv", "comes back"));
}

TEST_F(ForgeTablesFiles, MagicForgeWithoutUsableRowsBuildsNoSlots) {
    tables.magicEquipForgeBySlot[7].push_back(Tessarine::MagicEquipForgeAttribute());
    // The second data row has three cells and is row 3 of the file, title included. It rejects the
    // complete row before it as well, and the entry planted for slot 7 is gone.
    writeCsv("magic_equip_forge.csv", "slot,name,rank,star,crystal,bonus\n7,x,100,50,10,5\n7,y,200\n");
    tables.LoadMagicEquipForgeData();
    EXPECT_TRUE(tables.magicEquipForgeBySlot.empty());
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(7), 0), nullptr);
    EXPECT_TRUE(LogMentions("magic_equip_forge.csv", "row 3"));
}

TEST_F(ForgeTablesFiles, GuildSkillsGroupByIdWithFirstRows) {
    writeCsv("guildskill.csv", "id,guildlevel,skilllevel\n5,1,1\n5,3,2\n7,2,1\n");
    tables.LoadGuildSkillAtt();

    ASSERT_EQ(tables.guildSkills.size(), 3u);
    ASSERT_EQ(tables.guildSkillsById.size(), 2u);
    ASSERT_EQ(tables.guildSkillsById[5].size(), 2u);
    EXPECT_EQ(tables.guildSkillsById[5][1].value2, 3);
    EXPECT_EQ(tables.guildSkillsById[5][1].value3, 2);
    ASSERT_EQ(tables.guildSkillsById[7].size(), 1u);
    // There is one first row for each id, in the order the ids appear: 5 with its guild level 1,
    // then 7. The second row of id 5 is found only through the full list and the map.
    ASSERT_EQ(tables.guildSkillFirstRows.size(), 2u);
    EXPECT_EQ(tables.guildSkillFirstRows[0].id, 5);
    EXPECT_EQ(tables.guildSkillFirstRows[0].value2, 1);
    EXPECT_EQ(tables.guildSkillFirstRows[1].id, 7);
}

TEST_F(ForgeTablesFiles, SceneCoordinatesCarryTheirPositionInTheWholeFile) {
    // The name has a blank before ".csv".
    writeCsv("randscenecoordinate .csv", "scene,x,y\n101,10,20\n102,5,6\n101,30,40\n");
    tables.sceneRandCoordinatesByScene[999].push_back(Tessarine::SceneRandCoordinate());
    tables.LoadSceneRandCoordinate();

    ASSERT_EQ(tables.sceneRandCoordinates.size(), 3u);
    EXPECT_EQ(tables.sceneRandCoordinates[2].index, 2u);
    // count is used because operator[] would insert an empty entry for 999 and so change the map
    // under test.
    EXPECT_EQ(tables.sceneRandCoordinatesByScene.count(999), 0u) << "the map is rebuilt";
    ASSERT_EQ(tables.sceneRandCoordinatesByScene[101].size(), 2u);
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[101][0].index, 0u);
    // The index counts data rows from 0 over all scenes. Scene 101 owns rows 0 and 2, so its
    // second entry has index 2 and not 1, its place within the scene.
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[101][1].index, 2u);
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[101][1].x, 30);
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[101][1].y, 40);
    ASSERT_EQ(tables.sceneRandCoordinatesByScene[102].size(), 1u);
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[102][0].index, 1u);
}

TEST_F(ForgeTablesFiles, ForgeCsvTablesReadTheirColumnsAndSkips) {
    writeCsv("forgegoldcoin.csv", "level,gold\n0,5\n1,10\n");
    writeCsv("forgepapermoney.csv", "visits,gold\n3,20\n4,50\n");
    writeCsv("baoshicompose.csv", "1,1000,10\n2,2000,20\n");
    // This file ends its lines with \r\n, and the last cell must still read as 50. Column 0 is
    // skipped: the 9 appears in no field, and the slot comes from column 1.
    writeCsv("advanced_data.csv",
             "id,slot,level,forge,material,guid,count,copper,price\r\n"
             "9,1,2,4,1,1A2B3C4D-0001-00ab-0102-030405060708,3,1000,50\r\n");
    writeCsv("advanced.csv", "a,b,c,d,e,f,g,h,i,j\n0,1,2,3,4,5,6,7,8,-9\n");
    tables.LoadForgeCsvTables();

    // Gold: price from column 1, level from column 0.
    ASSERT_EQ(tables.itemForgeGolds.size(), 2u);
    EXPECT_EQ(tables.itemForgeGolds[1].goldCost, 10);
    EXPECT_EQ(tables.itemForgeGolds[1].level, 1);

    ASSERT_EQ(tables.itemForgeMoneys.size(), 2u);
    EXPECT_EQ(tables.itemForgeMoneys[0].value1, 3);
    EXPECT_EQ(tables.itemForgeMoneys[0].goldPrice, 20);

    // No title row skipped for the gem table.
    ASSERT_EQ(tables.gemComposeUses.size(), 2u);
    EXPECT_EQ(tables.gemComposeUses[0].level, 1);
    EXPECT_EQ(tables.gemComposeUses[0].copperCost, 1000);
    EXPECT_EQ(tables.gemComposeUses[0].goldCost, 10);

    ASSERT_EQ(tables.itemAdvances.size(), 1u);
    const Tessarine::ItemAdvanced& adv = tables.itemAdvances[0];
    EXPECT_EQ(adv.slot, 1u);
    EXPECT_EQ(adv.itemLevel, 2u);
    EXPECT_EQ(adv.needForgeLevel, 4u);
    EXPECT_EQ(adv.needMaterial, 1u);
    // The text comparison respects case, so it also fixes how the GUID is printed: the first group
    // in upper case and the "ab" of the third in lower case.
    EXPECT_STREQ(_Guid2StringA(adv.materialGuid).c_str(), "1A2B3C4D-0001-00ab-0102-030405060708");
    EXPECT_EQ(adv.materialCount, 3u);
    EXPECT_EQ(adv.value7, 1000u);
    EXPECT_EQ(adv.value8, 50u);

    ASSERT_EQ(tables.advancedValues.size(), 1u);
    EXPECT_EQ(tables.advancedValues[0].value0, 0);
    EXPECT_EQ(tables.advancedValues[0].value5, 5);
    EXPECT_EQ(tables.advancedValues[0].value9, -9);
}

TEST_F(ForgeTablesFiles, AdvanceLookupTakesTheFirstMatchInFileOrder) {
    writeCsv("advanced_data.csv",
             "id,slot,level,forge,material,guid,count,copper,price\n"
             "1,1,1,2,0,,0,100,1\n"
             "2,2,1,2,0,,0,200,2\n"
             "3,1,1,9,0,,0,300,3\n"
             "4,1,2,4,0,not-a-guid,0,400,4\n");
    // Only one of the files read by this call exists in the fresh bundle, so a missing file must
    // not keep the others from loading.
    tables.LoadForgeCsvTables();

    // The arguments are slot and item level. Rows 1 and 3 of the data both match 1 and 1, and the
    // earlier one with 100 wins over the one with 300.
    const Tessarine::ItemAdvanced* row = tables.GetItemAdvancedData(1, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->value7, 100u);
    ASSERT_NE(tables.GetItemAdvancedData(1, 2), nullptr);
    EXPECT_EQ(tables.GetItemAdvancedData(1, 2)->materialGuid, _GUID{}) << "an unreadable GUID reads as zero";
    EXPECT_EQ(tables.GetItemAdvancedData(1, 3), nullptr);
    EXPECT_EQ(tables.GetItemAdvancedData(3, 1), nullptr);
}

TEST_F(ForgeTablesFiles, ClampedRowsStopAtTheLastRowAndAnEmptyTableGivesNone) {
    // Asked before any load, while the lists are empty. Clamping to the last row has no row to
    // stop at here, so the answer has to be null.
    EXPECT_EQ(tables.GetItemForgeGoldRow(0), nullptr);
    EXPECT_EQ(tables.GetItemForgeMoneyRow(0), nullptr);
    EXPECT_EQ(tables.GetGemComposeRow(0), nullptr);

    writeCsv("forgegoldcoin.csv", "level,gold\n0,5\n1,10\n2,20\n");
    writeCsv("forgepapermoney.csv", "visits,gold\n0,10\n1,20\n");
    writeCsv("baoshicompose.csv", "1,1000,10\n2,2000,20\n");
    tables.LoadForgeCsvTables();

    ASSERT_NE(tables.GetItemForgeGoldRow(1), nullptr);
    EXPECT_EQ(tables.GetItemForgeGoldRow(1)->goldCost, 10);
    // The number is a position in the list: 500 is past the end and stops at the last row, whose
    // price is 20.
    EXPECT_EQ(tables.GetItemForgeGoldRow(500)->goldCost, 20);
    // Visits bought are counted in fives.
    EXPECT_EQ(tables.GetItemForgeMoneyRow(4)->goldPrice, 10);
    EXPECT_EQ(tables.GetItemForgeMoneyRow(5)->goldPrice, 20);
    // 4 / 5 is 0 and 5 / 5 is 1, which select the prices 10 and 20. 4000000000 / 5 is 800000000
    // and is clamped to row 1. The count does not fit a signed 32-bit number, so it has to stay
    // unsigned throughout.
    EXPECT_EQ(tables.GetItemForgeMoneyRow(4000000000u)->goldPrice, 20);
    // Row 1 is the second row, whose level is 2. The argument is a position and not the level in
    // column 0.
    EXPECT_EQ(tables.GetGemComposeRow(1)->copperCost, 2000);
    EXPECT_EQ(tables.GetGemComposeRow(7)->copperCost, 2000);
}

TEST_F(ForgeTablesFiles, TheSharedFixtureDbLoads) {
    // Only the file utilities are pointed at the shared folder. The member bundle must keep its
    // temporary path, because TearDown deletes whatever directory it names.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    tables.LoadItemForgeData();
    tables.LoadSceneRandCoordinate();
    tables.LoadForgeCsvTables();
    tables.LoadGuildSkillAtt();
    tables.LoadMagicEquipForgeData();

    EXPECT_EQ(tables.itemForges.size(), 7u);
    ASSERT_NE(tables.GetItemForgeData(Slot(1), 1, 1), nullptr);
    EXPECT_EQ(tables.GetItemForgeData(Slot(1), 1, 1)->copperCost, 250u);
    EXPECT_EQ(tables.GetItemForgeData(Slot(1), 3, 0), nullptr);
    EXPECT_EQ(tables.itemForgeGolds.size(), 3u);
    EXPECT_EQ(tables.itemForgeMoneys.size(), 3u);
    EXPECT_EQ(tables.gemComposeUses.size(), 3u);
    ASSERT_NE(tables.GetItemAdvancedData(1, 1), nullptr);
    EXPECT_EQ(tables.GetItemAdvancedData(1, 1)->materialCount, 3u);
    EXPECT_EQ(tables.advancedValues.size(), 2u);
    ASSERT_NE(tables.GetMagicEquipForgeData(Slot(7), 2), nullptr);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(7), 2)->value4, 15);
    EXPECT_EQ(tables.GetMagicEquipForgeData(Slot(8), 2), nullptr);
    EXPECT_EQ(tables.guildSkillsById[5].size(), 2u);
    EXPECT_EQ(tables.sceneRandCoordinatesByScene[101].size(), 2u);
    // The fixture files have to load without a single logged line, so a short row or a returning
    // slot added to them would fail here.
    EXPECT_TRUE(forgetables_test::g_forgeLog.empty());
}

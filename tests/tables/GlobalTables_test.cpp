/*
 * Checks the parsing beneath the global database: token lists, sub-row records, the XML list
 * loaders, the VIP records with their CSV loader, and the paid chest prices. Text is cut into
 * tokens at separators; a record token is cut again at '&', for pet up-star tables first at '-',
 * and a Serialize() result of 0 keeps that sub-row out of the list. The VIP table is turned on its
 * side: each level column becomes one VipCapability, fed cell by cell through FromCSV(). Only the
 * VIP CSV fixture writes a bundle and captures the log.
 */
#include "tables/GlobalTables.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using namespace Tessarine;

namespace globaltables_test {

// The log handler is a plain function without a context argument, so the captured lines need a
// global. It outlives a single test and has to be cleared before each check that searches it.
std::vector<std::string> g_globalTablesLog;
void CaptureGlobalTablesLog(const char* line) { g_globalTablesLog.push_back(line); }

bool GlobalTablesLogged(const char* part) {
    for (const std::string& l : g_globalTablesLog)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Parses `xml` into `doc`; the test fails when it does not parse.
void ParseXml(XmlParse& doc, const std::string& xml) {
    // ASSERT_NE returns only from this helper. The failure is recorded, but the calling test goes
    // on with the document as it is.
    ASSERT_NE(doc.Parse(xml.c_str(), static_cast<unsigned long>(xml.size())), nullptr) << xml;
}

const char kGuidText[] = "1A2B3C4D-0001-00ab-0102-030405060708";

// Builds a table whose cell at row r and level l holds r * 100 + l, so a value tells where it came
// from. `rows` counts the header as row 0: VipCsv(3, 72) ends with row 71, and its row 5 reads
// "row5,500,501,502".
std::string VipCsv(int levels, int rows) {
    std::string text = "VIP";
    for (int l = 0; l < levels; ++l) text += ",VIP" + std::to_string(l);
    text += "\n";
    for (int r = 1; r < rows; ++r) {
        text += "row" + std::to_string(r);
        for (int l = 0; l < levels; ++l) text += "," + std::to_string(r * 100 + l);
        text += "\n";
    }
    return text;
}

}  // namespace globaltables_test

using namespace globaltables_test;

// ---------------------------------------------------------------------------
// The two list readers

struct IntListCase {
    const char* xml;  // the root element's content
    // Nonzero leaves out tokens that read as 0. The single 0 standing for a missing element is
    // added regardless.
    int dropZeros;
    std::vector<int> expected;
};

class GlobalTablesIntList : public ::testing::TestWithParam<IntListCase> {};

TEST_P(GlobalTablesIntList, ReadsTokensOfTheFirstChild) {
    const IntListCase& c = GetParam();
    XmlParse doc;
    ParseXml(doc, std::string("<global>") + c.xml + "</global>");
    std::vector<int> list;
    LoadIntArrayFromString(list, doc, "L", c.dropZeros);
    EXPECT_EQ(list, c.expected);
}

// Comma, semicolon, space, tab, line breaks and backspace all separate tokens, and a run of them
// yields no empty token. "0,5;10 0" therefore has four tokens: all four are kept with dropZeros 0,
// and 5 and 10 remain with 1. An absent element and an empty one differ: the first gives one 0,
// the second nothing.
const IntListCase kIntListCases[] = {
    {"<L>0,5;10 0</L>", 1, {5, 10}},
    {"<L>0,5;10 0</L>", 0, {0, 5, 10, 0}},
    {"", 0, {0}},                     // missing element: one 0
    {"", 1, {0}},                     // also when zeros are dropped
    {"<L></L>", 0, {}},               // present without tokens: empty
    {"<L> ,;\t</L>", 0, {}},          // only separators
    {"<L>1\r\n2\t3\b4</L>", 0, {1, 2, 3, 4}},
    {"<L>7x,abc,-3</L>", 0, {7, 0, -3}},  // atoi: digits up to the first other byte
    {"<L>abc,8</L>", 1, {8}},         // a non-number reads 0 and is dropped
    {"<L>1</L><L>2</L>", 0, {1}},     // the first element of the name
    {"<l>1</l>", 0, {0}},             // names compare exactly
};

INSTANTIATE_TEST_SUITE_P(Cases, GlobalTablesIntList, ::testing::ValuesIn(kIntListCases));

// The reader does not clear its target, so loading the same document twice into one table would
// double its integer lists.
TEST(GlobalTablesLists, IntListAppendsToWhatItHolds) {
    XmlParse doc;
    ParseXml(doc, "<g><L>3,4</L></g>");
    std::vector<int> list = {1, 2};
    LoadIntArrayFromString(list, doc, "L", 0);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4}));
}

TEST(GlobalTablesLists, StringListGivesTokensOrOneEmptyText) {
    XmlParse doc;
    // The parser turns the entity into '&', which does not separate tokens at this level, so "a&b"
    // stays whole. The double semicolon adds no empty text.
    ParseXml(doc, "<g><S>a&amp;b, c;;d</S><E></E></g>");
    std::vector<XString> list;
    LoadStringArrayFromString(list, doc, "S");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].c_str(), "a&b");
    EXPECT_STREQ(list[1].c_str(), "c");
    EXPECT_STREQ(list[2].c_str(), "d");

    // As with the integer lists, an absent element leaves one default entry, here an empty text,
    // while an element that is present but empty leaves none.
    std::vector<XString> missing;
    LoadStringArrayFromString(missing, doc, "Missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_TRUE(missing[0].IsEmpty());

    std::vector<XString> empty;
    LoadStringArrayFromString(empty, doc, "E");
    EXPECT_TRUE(empty.empty());
}

// ---------------------------------------------------------------------------
// Sub-row records

struct SubRowCase {
    const char* text;
    int expected;
};

// Empty parts are dropped before counting: "1&&2&3" has only three and is rejected, while
// "&1&2&&3&4&" has exactly four. Parts after the fourth are ignored.
TEST(GlobalTablesSubRow, FourIntRecordsNeedFourParts) {
    const SubRowCase cases[] = {
        {"", 0}, {"1&2", 0}, {"1&2&3", 0}, {"1&&2&3", 0}, {"1&2&3&4", 1}, {"1&2&3&4&5", 1}, {"&1&2&&3&4&", 1},
    };
    for (const SubRowCase& c : cases) {
        GodConsumeAtt rec;
        EXPECT_EQ(rec.Serialize(c.text), c.expected) << c.text;
        if (c.expected) {
            EXPECT_EQ(rec.value1, 1);
            EXPECT_EQ(rec.value4, 4);
        } else {
            EXPECT_EQ(rec.value1, 0) << "a rejected sub-row leaves the record as it was";
        }
    }
}

// Only the number of parts decides whether a sub-row is accepted. The order of the parts is fixed
// per record: number, GUID, count for two of these types, and GUID, count for PetOptionConsume.
TEST(GlobalTablesSubRow, GuidRecordsReadNumberGuidCount) {
    LandRewardAtt land;
    EXPECT_EQ(land.Serialize((std::string("3&") + kGuidText + "&7").c_str()), 1);
    EXPECT_EQ(land.value1, 3);
    EXPECT_EQ(land.itemGuid, _String2Guid(kGuidText));
    EXPECT_EQ(land.count, 7);
    LandRewardAtt shortLand;
    EXPECT_EQ(shortLand.Serialize((std::string("3&") + kGuidText).c_str()), 0);

    PetOptionConsume option;
    EXPECT_EQ(option.Serialize((std::string(kGuidText) + "&2").c_str()), 1);
    EXPECT_EQ(option.itemGuid, _String2Guid(kGuidText));
    EXPECT_EQ(option.count, 2);

    // Text that is no GUID does not reject the sub-row; the GUID reads as all zeros and the
    // numbers around it are still taken.
    PetOpenAcupointRequest acupoint;
    EXPECT_EQ(acupoint.Serialize((std::string("4&not-a-guid&9").c_str())), 1);
    EXPECT_EQ(acupoint.value1, 4);
    EXPECT_EQ(acupoint.itemGuid, _GUID{});
    EXPECT_EQ(acupoint.count, 9);
}

// All five parts are required, the text included, so four numbers alone are rejected.
TEST(GlobalTablesSubRow, ChargeRtKeepsItsFifthPartAsText) {
    ChargeRtAtt rec;
    EXPECT_EQ(rec.Serialize("1&2&3&4"), 0);
    EXPECT_EQ(rec.Serialize("100&10&1&2&first"), 1);
    EXPECT_EQ(rec.value1, 100);
    EXPECT_EQ(rec.value4, 2);
    EXPECT_STREQ(rec.text.c_str(), "first");
}

TEST(GlobalTablesSubRow, HeatRatesAreFloats) {
    JJCHeatRate rec;
    EXPECT_EQ(rec.Serialize("0.5&1.25&2"), 1);
    EXPECT_FLOAT_EQ(rec.value1, 0.5f);
    EXPECT_FLOAT_EQ(rec.value2, 1.25f);
    EXPECT_FLOAT_EQ(rec.value3, 2.0f);
    // Two parts are one short. The record keeps its earlier values, and the next call overwrites
    // them.
    EXPECT_EQ(rec.Serialize("0.5&1.25"), 0);
    EXPECT_EQ(rec.Serialize("1e999&x&-1e999"), 1);  // out of range: infinities, never undefined
    EXPECT_TRUE(std::isinf(rec.value1));
    // "x" is no number and reads as 0, yet it still counts as one of the three parts.
    EXPECT_EQ(rec.value2, 0.0f);
}

// The text is cut at '-' into pieces first, then each piece at '&' into its two numbers. In
// "3-4&40" the 3 stands alone as a piece without a second number, which rejects the whole sub-row,
// not just that pair.
TEST(GlobalTablesSubRow, PetUpStarTableNeedsSixPairs) {
    const SubRowCase cases[] = {
        {"1&10-2&20-3&30-4&40-5&50-6&60", 1},
        {"1&10-2&20-3&30-4&40-5&50-6&60-7&70", 1},  // pieces after the sixth are ignored
        {"1&10--2&20-3&30-4&40-5&50-6&60", 1},      // empty pieces are dropped
        {"1&10-2&20-3&30-4&40-5&50", 0},            // five pieces
        {"1&10-2&20-3-4&40-5&50-6&60", 0},          // a piece without its '&' part
        {"", 0},
    };
    for (const SubRowCase& c : cases) {
        PetUpStarTable rec;
        EXPECT_EQ(rec.Serialize(c.text), c.expected) << c.text;
        if (c.expected) {
            for (int k = 0; k < PetUpStarTable::kPairs; ++k) {
                // The accepted texts all hold k + 1 and (k + 1) * 10 in pair k, so 3&30 is
                // expected at index 2. Swapped halves or a shifted pair would show.
                EXPECT_EQ(rec.first[k], k + 1) << c.text;
                EXPECT_EQ(rec.second[k], (k + 1) * 10) << c.text;
            }
        } else {
            EXPECT_EQ(rec.first[0], 0) << "a rejected sub-row leaves the record as it was: " << c.text;
        }
    }
}

// This record is not split at '&': "nonsense&1" is taken as one GUID text, which fails to parse
// and gives the zero GUID. Only an empty text is rejected.
TEST(GlobalTablesSubRow, FirstDrawAwardIsTheWholeToken) {
    FirstDrawLotteryAward rec;
    EXPECT_EQ(rec.Serialize(kGuidText), 1);
    EXPECT_EQ(rec.itemGuid, _String2Guid(kGuidText));
    EXPECT_EQ(rec.Serialize("nonsense&1"), 1);
    EXPECT_EQ(rec.itemGuid, _GUID{});
    EXPECT_EQ(rec.Serialize(""), 0);
}

// ---------------------------------------------------------------------------
// The lists of db/global.xml and db/vip.xml

TEST(GlobalTablesXmlLists, EveryListFollowsItsKind) {
    XmlParse doc;
    ParseXml(doc,
             "<root>"
             "<ChestCost>0,5;10 0</ChestCost>"
             "<HpRegainList>0,5;10 0</HpRegainList>"
             "<HomeFarm_ChickenGold></HomeFarm_ChickenGold>"
             "<consume>1&amp;2,1&amp;2&amp;3&amp;4&amp;5</consume>"
             "<LandReward>1&amp;1A2B3C4D-0001-00ab-0102-030405060708&amp;3,2&amp;1A2B3C4D-0001-00ab-0102-030405060708"
             "</LandReward>"
             "<PetUpStarTable>1&amp;10-2&amp;20-3&amp;30-4&amp;40-5&amp;50-6&amp;60,1&amp;10</PetUpStarTable>"
             "<Unknown>9</Unknown>"
             "</root>");
    AttributeGlobalTables t;
    // The three blank records would make the size 4 if the loader appended; the test expects 1.
    // Integer lists behave differently and keep what they hold.
    t.godConsumes.resize(3);  // a record list is emptied before it is read
    t.LoadGlobalXmlLists(doc);

    EXPECT_EQ(t.chestCost, (std::vector<int>{5, 10}));
    EXPECT_EQ(t.hpRegainList, (std::vector<int>{0, 5, 10, 0}));
    EXPECT_EQ(t.homeFarmChickenCD, (std::vector<int>{0}));  // missing
    EXPECT_TRUE(t.homeFarmChickenGold.empty());             // present, empty
    EXPECT_EQ(t.timeActivity, (std::vector<int>{0}));       // missing, zeros dropped: still one 0
    ASSERT_EQ(t.godConsumes.size(), 1u);
    EXPECT_EQ(t.godConsumes[0].value1, 1);
    EXPECT_EQ(t.godConsumes[0].value2, 2);
    EXPECT_EQ(t.godConsumes[0].value3, 3);
    EXPECT_EQ(t.godConsumes[0].value4, 4);
    ASSERT_EQ(t.landRewards.size(), 1u);
    EXPECT_EQ(t.landRewards[0].count, 3);
    EXPECT_EQ(t.petUpStarTables.size(), 1u);
    // An absent element gives no record at all, unlike the integer lists, which then hold one 0.
    EXPECT_TRUE(t.farmfieldOpens.empty());  // missing record list
    EXPECT_TRUE(t.firstDrawLotteryAwards.empty());
    // The vip.xml lists are not touched.
    EXPECT_TRUE(t.buyStamina.empty());
}

TEST(GlobalTablesXmlLists, VipListsDropZeros) {
    XmlParse doc;
    ParseXml(doc, "<vip><HometownCostGold>0,10,20</HometownCostGold><BuyStamina></BuyStamina></vip>");
    AttributeGlobalTables t;
    t.LoadVipXmlLists(doc);
    EXPECT_EQ(t.hometownCostGold, (std::vector<int>{10, 20}));
    // The element is absent, so the list holds the single 0 although zeros are dropped; the empty
    // BuyStamina below gives no entry.
    EXPECT_EQ(t.hometownExchangeCopper, (std::vector<int>{0}));
    EXPECT_TRUE(t.buyStamina.empty());
}

// ---------------------------------------------------------------------------
// VIP records

TEST(GlobalTablesVipRecord, InputsLandInTheirFields) {
    VipCapability v;
    // Each cell holds 1000 plus its input number, so the expected values below name the input that
    // fills each field.
    for (unsigned long i = 0; i < VipCapability::kInputs; ++i) {
        const std::string cell = std::to_string(1000 + i);
        EXPECT_TRUE(v.FromCSV(i, cell.c_str())) << i;
    }
    // Inputs run from 0 to 62; the first number past the end is refused with false.
    EXPECT_FALSE(v.FromCSV(63, "1"));
    EXPECT_EQ(v.chargeGold, 1001);
    EXPECT_EQ(v.buyStaminaCount, 1003);
    EXPECT_EQ(v.athleticsBuyCount, 1005);
    EXPECT_EQ(v.normalLotteryCount, 1009);
    EXPECT_EQ(v.value22, 1022);
    EXPECT_EQ(v.value42, 1042);
    EXPECT_EQ(v.value45, 1045);
    EXPECT_EQ(v.famousVisitBuyCount, 1047);
    EXPECT_EQ(v.famousVisitCount, 1048);
    EXPECT_EQ(v.guildContributionCount, 1049);
    EXPECT_EQ(v.value53, 1053);
    EXPECT_EQ(v.value58, 1058);
    EXPECT_EQ(v.extraChest1, 1059);
    EXPECT_EQ(v.value62, 1062);
    EXPECT_STREQ(v.text50.c_str(), "1050");
    EXPECT_STREQ(v.text51.c_str(), "1051") << "input 51 replaces the column title";
    EXPECT_STREQ(v.text52.c_str(), "1052");
    EXPECT_EQ(v.flags, (1u << 20) - 1) << "bits 0-19 set, the others clear";
    EXPECT_TRUE(v.athleticsResetCoolDown && v.magicEquipGoldStar && v.magicEquipGoldRank && v.originalSpiritHatch);
}

// A flag depends on whether its cell has text, not on the number in it, so "0" sets the bit and
// only the empty text clears it. Inputs 23 and 40 lie 17 apart, as do their bits 0 and 17; inputs
// 44 and 46 use bits 18 and 19.
TEST(GlobalTablesVipRecord, FlagsAreSetByAnyTextAndClearedByNone) {
    struct FlagCase {
        unsigned long input;
        uint32_t bit;
    };
    const FlagCase cases[] = {{23, 1u << 0}, {40, 1u << 17}, {44, 1u << 18}, {46, 1u << 19}};
    for (const FlagCase& c : cases) {
        VipCapability v;
        v.FromCSV(c.input, "0");
        EXPECT_EQ(v.flags, c.bit) << c.input;
        v.FromCSV(c.input, "");
        EXPECT_EQ(v.flags, 0u) << c.input;
    }
    VipCapability v;
    // Input 54 follows the same rule but fills a bool of its own, not a bit in flags.
    v.FromCSV(54, "0");
    EXPECT_TRUE(v.originalSpiritHatch);
    v.FromCSV(54, "");
    EXPECT_FALSE(v.originalSpiritHatch);
    // Input 41 lies between two flag inputs but is read as a GUID and has no bit.
    v.FromCSV(41, kGuidText);
    EXPECT_EQ(v.guid41, _String2Guid(kGuidText));
}

// Each number is set to the kind that should return it, such as buyStaminaCount = 7 for kind 7, so
// a lookup wired to the wrong field fails.
TEST(GlobalTablesVipRecord, DescLookupsFollowTheKindTable) {
    VipCapability v;
    v.text50 = "t50";
    v.text51 = "t51";
    v.text52 = "a&b";
    v.originalSpiritHatch = true;
    v.flag56 = true;
    v.guildContributionCount = 6;
    v.buyStaminaCount = 7;
    v.athleticsBuyCount = 8;
    v.famousVisitBuyCount = 9;
    v.normalLotteryCount = 10;
    v.value53 = 12;
    v.extraChest1 = 13;
    v.extraChest2 = 14;
    v.extraChest3 = 15;
    v.value62 = 16;
    struct DescCase {
        int kind;
        int value;
        const char* text;
    };
    // Kinds 0, 1 and 11 answer with text and the value 0; the others give an empty text. Kinds 2
    // and 4 report the two bools set above as 1. Numbers outside the table, here 17 and -1, give 0
    // and an empty text.
    const DescCase cases[] = {
        {0, 0, "t50"},  {1, 0, "t51"},  {2, 1, ""},     {3, 0, ""},   {4, 1, ""},   {5, 0, ""},
        {6, 6, ""},     {7, 7, ""},     {8, 8, ""},     {9, 9, ""},   {10, 10, ""}, {11, 0, "a&b"},
        {12, 12, ""},   {13, 13, ""},   {14, 14, ""},   {15, 15, ""}, {16, 16, ""}, {17, 0, ""},
        {-1, 0, ""},
    };
    for (const DescCase& c : cases) {
        const VipDescClassify kind = static_cast<VipDescClassify>(c.kind);
        EXPECT_EQ(v.GetValueForDesc(kind), c.value) << c.kind;
        EXPECT_STREQ(v.GetStrValueForDesc(kind).c_str(), c.text) << c.kind;
    }
}

// With three records, level 99 is clamped to index 2 and level -4 to index 0. An empty table has
// nothing to clamp to, so the result is nullptr and callers must be ready for it.
TEST(GlobalTablesVipRecord, LevelLookupClampsAndNeverIndexesAnEmptyTable) {
    AttributeGlobalTables t;
    EXPECT_EQ(t.GetVipCapability(0), nullptr);
    EXPECT_EQ(t.GetVipCapability(5), nullptr);
    t.vipCapabilities.resize(3);
    t.vipCapabilities[0].chargeGold = 0;
    t.vipCapabilities[1].chargeGold = 100;
    t.vipCapabilities[2].chargeGold = 500;
    EXPECT_EQ(t.GetVipCapability(1)->chargeGold, 100);
    EXPECT_EQ(t.GetVipCapability(99)->chargeGold, 500);
    EXPECT_EQ(t.GetVipCapability(-4)->chargeGold, 0);
}

// ---------------------------------------------------------------------------
// The VIP CSV files

class GlobalTablesVipCsv : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/globaltables_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(root + "/bundle");
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(root + "/data");
        // Lines captured by an earlier test are dropped before the handler is installed, so a
        // search finds only what this test logged.
        g_globalTablesLog.clear();
        cocos2d::CCSetLogHandler(CaptureGlobalTablesLog);
    }
    // The log handler is process-wide, so it is taken out again here; otherwise later tests would
    // keep adding to the captured lines.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // SetUp does not create the bundle folder, so the parents are made here. The temporary stream
    // is closed at the end of its statement, which puts the text on disk before a loader opens it,
    // and binary mode keeps the line ends as given.
    void write(const std::string& rel, const std::string& text) {
        const std::string path = root + "/bundle/" + rel;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string root;
};

TEST_F(GlobalTablesVipCsv, ColumnsBecomeLevels) {
    write("db/csv/vip.csv", VipCsv(3, 72));
    // The first line is a header and gives no record. The quoted cell shows that a comma inside
    // quotes does not start a new column.
    write("db/csv/vip_desc.csv", "kind,a,b,value\n7,stamina,per day,2\n11,gifts,\"x, y\",0\n");
    AttributeGlobalTables t;
    t.LoadVipCsvTables();
    // The title column is not a level: four columns in the file give three records.
    ASSERT_EQ(t.vipCapabilities.size(), 3u);
    for (int l = 0; l < 3; ++l) {
        const VipCapability& v = t.vipCapabilities[static_cast<size_t>(l)];
        EXPECT_EQ(v.chargeGold, 100 + l);            // row 1
        EXPECT_EQ(v.value2, 300 + l);                // row 3: row 2 is not read
        EXPECT_EQ(v.normalLotteryCount, 1100 + l);   // row 11: row 10 is not read
        EXPECT_EQ(v.value62, 7100 + l);              // row 71, the last
        // Input 51 is row 60, so level 2 expects the text "6002".
        EXPECT_STREQ(v.text51.c_str(), std::to_string(6000 + l).c_str());
    }
    ASSERT_EQ(t.vipCapabilityDescs.size(), 2u);
    EXPECT_EQ(t.vipCapabilityDescs[0].kind, VIP_DESC_BUY_STAMINA_COUNT);
    EXPECT_STREQ(t.vipCapabilityDescs[0].text1.c_str(), "stamina");
    EXPECT_EQ(t.vipCapabilityDescs[0].value, 2);
    EXPECT_STREQ(t.vipCapabilityDescs[1].text2.c_str(), "x, y");
}

// A fault anywhere in the table leaves no levels at all instead of a partial set, so
// GetVipCapability() returns nullptr rather than a half-filled record.
TEST_F(GlobalTablesVipCsv, BrokenFilesLeaveTheTableEmpty) {
    struct BrokenCase {
        const char* what;
        std::string text;
        const char* logged;
    };
    std::string shortRow = VipCsv(3, 72);
    // The 16 characters replaced are the whole line "row5,500,501,502"; the new text lacks the
    // last cell. The expected message says row 6 because it counts the header as row 1.
    shortRow.replace(shortRow.find("row5,500,501,502"), 16, "row5,500,501");
    const BrokenCase cases[] = {
        {"fewer than 72 rows", VipCsv(3, 71), "the VIP table needs 72"},
        {"a row shorter than the first", shortRow, "row 6 lacks"},
        {"only a header", "VIP,VIP0\n", nullptr},
        {"empty", "", nullptr},
    };
    for (const BrokenCase& c : cases) {
        g_globalTablesLog.clear();
        write("db/csv/vip.csv", c.text);
        AttributeGlobalTables t;
        t.LoadVipCsvTables();
        EXPECT_TRUE(t.vipCapabilities.empty()) << c.what;
        EXPECT_EQ(t.GetVipCapability(0), nullptr) << c.what;
        // A null entry means that the case makes no demand on the log, not that the log must stay
        // silent.
        if (c.logged) {
            EXPECT_TRUE(GlobalTablesLogged(c.logged)) << c.what;
        }
    }
    AttributeGlobalTables missing;
    // The last case left an empty vip.csv behind; it is removed so that the loader meets an absent
    // file instead of an empty one.
    std::filesystem::remove(root + "/bundle/db/csv/vip.csv");
    missing.LoadVipCsvTables();
    EXPECT_TRUE(missing.vipCapabilities.empty());
    EXPECT_TRUE(missing.vipCapabilityDescs.empty());
}

// Rows are kept for stage types 2 to 5 (row = type - 2, the last row for a
// short list); four prices each; nothing outside those types or without rows.
TEST(GlobalTablesLists, PaidChestPercentReadsOnlyRowsThatExist) {
    AttributeGlobalTables t;
    // Starting from -1 makes it visible that the output is written even when the answer is false:
    // it must come back as 0.
    int percent = -1;
    EXPECT_FALSE(t.PaidChestPercent(2, 0, percent)) << "no rows";
    EXPECT_EQ(0, percent);
    ActivityOpenBoxCost first;
    first.value1 = 50;
    first.value2 = 100;
    first.value3 = 150;
    first.value4 = 200;
    // The second row leaves its middle prices at their defaults; only its first and last are
    // looked up below.
    ActivityOpenBoxCost second;
    second.value1 = 7;
    second.value4 = 9;
    t.activityOpenBoxCosts = {first, second};
    // Type 5 would be row 3, but only two rows exist, so the last one answers with 7. Opening
    // counts 0 to 3 pick the four prices; from 4 on, the type is still known but the percent is 0.
    // The smallest int, written as -2147483647 - 1, requires the type to be checked before 2 is
    // subtracted, since that subtraction would overflow.
    struct Case {
        int type;
        uint32_t opened;
        bool known;
        int percent;
    } const cases[] = {
        {2, 0, true, 50}, {2, 3, true, 200}, {2, 4, true, 0},    {2, 0xFFFFFFFFu, true, 0}, {3, 0, true, 7},
        {3, 3, true, 9},  {5, 0, true, 7},   {1, 0, false, 0},   {6, 0, false, 0},          {-2147483647 - 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        percent = -1;
        EXPECT_EQ(c.known, t.PaidChestPercent(c.type, c.opened, percent)) << c.type << " " << c.opened;
        EXPECT_EQ(c.percent, percent) << c.type << " " << c.opened;
    }
}

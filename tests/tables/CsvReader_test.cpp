/*
 * Exercises the CSV layer step by step: splitting text into rows and fields, transposing, filling
 * records through a column map, loading a table from a file, converting single cells and clamping
 * a row index. Tables are turned into plain vectors of strings before comparison, so a whole
 * result can be checked in one expectation. The file tests build a temporary bundle, point the
 * shared file utils at it and collect log lines in a static vector; this global state is set
 * before a load and taken down after each test. Fill tests use a record that stores every index
 * and cell it receives, which makes order and repeats visible.
 */
#include "tables/CsvReader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using Tessarine::CSVStringRow;
using Tessarine::CSVStringTable;

namespace csvreader_test {

typedef std::vector<std::vector<std::string>> Rows;

// Copies each field with its explicit length, because c_str() alone would cut a field at its first
// zero byte and hide the difference.
Rows ToRows(const CSVStringTable& table) {
    Rows rows;
    for (const CSVStringRow& row : table) {
        std::vector<std::string> out;
        for (const kdx_singlebyte::XString& field : row) out.emplace_back(field.c_str(), field.GetLength());
        rows.push_back(out);
    }
    return rows;
}

Rows Parse(const std::string& text) {
    CSVStringTable table;
    // The size is passed along, so zero bytes in the text do not end it early.
    Tessarine::LoadCSVFromString(table, text.data(), text.size());
    return ToRows(table);
}

// An empty inner list gives a row with no fields at all, which is not the same as {""}, a row with
// one empty field. The transpose test relies on this difference.
CSVStringTable MakeTable(const Rows& rows) {
    CSVStringTable table;
    for (const std::vector<std::string>& row : rows) {
        CSVStringRow out;
        for (const std::string& field : row) out.emplace_back(field.c_str());
        table.push_back(out);
    }
    return table;
}

struct ParseCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    Rows rows;
};

// A line feed closes a row, so a final one opens no new row, while a second in a row yields one
// empty field: "x,y\n\n" gives {"x","y"} and {""}. A comma at the very end of the text adds no
// field, but a comma before a line feed does. The character after a closing quote is swallowed and
// the next one starts a new field, so "ab"xcd gives ab and cd. A carriage return is dropped even
// inside quotes, whereas a line feed there is kept.
const ParseCase kParseCases[] = {
    {"PlainRow", "a,b,c\n", {{"a", "b", "c"}}},
    {"QuotedComma", "a,\"b,c\",d\n", {{"a", "b,c", "d"}}},
    {"QuotedLineFeedAndDoubledQuote", "\"x\ny\"\"z\",w\n", {{"x\ny\"z", "w"}}},
    {"CrLfLikeLf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"CrLfAfterQuotedField", "\"a\",\"b\"\r\n\"c\",d\r\n", {{"a", "b"}, {"c", "d"}}},
    {"CrAfterClosingQuoteAloneIsSkipped", "\"a\"\rb\n", {{"a", "b"}}},
    {"CrInsideFieldDropped", "a\rb,\"c\rd\"\n", {{"ab", "cd"}}},
    {"LetterAfterClosingQuoteSkipped", "\"ab\"xcd,e\n", {{"ab", "cd", "e"}}},
    {"TwoLineFeedsGiveEmptyRow", "x,y\n\n", {{"x", "y"}, {""}}},
    {"TrailingCommaAddsNothing", "x,", {{"x"}}},
    {"LineFeedAfterCommaGivesEmptyField", "x,\ny\n", {{"x", ""}, {"y"}}},
    {"EmptyText", "", {}},
    {"FinalLineFeedNoEmptyRow", "a\nb\n", {{"a"}, {"b"}}},
    {"NoFinalLineFeed", "a\nb", {{"a"}, {"b"}}},
    {"EmptyLineBetweenRows", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
    {"UnclosedQuoteRunsToEnd", "a,\"b,c\nd", {{"a", "b,c\nd"}}},
    {"LoneQuoteInUnquotedFieldStays", "a\"b,c\n", {{"a\"b", "c"}}},
    {"DoubledQuoteInUnquotedField", "a\"\"b,c\n", {{"a\"b", "c"}}},
    {"EmptyQuotedField", "\"\",x\n", {{"", "x"}}},
    {"QuoteAlone", "\"", {{""}}},
    {"ClosingQuoteAtEnd", "a,\"b\"", {{"a", "b"}}},
    {"NoTrimming", " a , b \n", {{" a ", " b "}}},
    {"Utf8AndBomPassThrough", "\xEF\xBB\xBF名称,值\n", {{"\xEF\xBB\xBF名称", "值"}}},
    {"RaggedRows", "a\nb,c,d\ne,f\n", {{"a"}, {"b", "c", "d"}, {"e", "f"}}},
};

class CsvReaderParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CsvReaderParse, GivesRows) {
    EXPECT_EQ(Parse(GetParam().text), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvReaderParse, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(CsvReaderString, EmptiesTableFirstAndIgnoresNonPositiveLength) {
    CSVStringTable table = MakeTable({{"old"}});
    Tessarine::LoadCSVFromString(table, "a,b\n", 4);
    EXPECT_EQ(ToRows(table), (Rows{{"a", "b"}}));

    Tessarine::LoadCSVFromString(table, "a,b\n", 0);
    EXPECT_TRUE(table.empty());

    // The table is filled again first; otherwise it would still be empty from the call above and
    // the check would prove nothing.
    table = MakeTable({{"old"}});
    // Negative as a signed value: nothing is read past the text.
    Tessarine::LoadCSVFromString(table, "a", static_cast<unsigned long>(-1));
    EXPECT_TRUE(table.empty());
}

TEST(CsvReaderString, ReadsExactlyTheGivenLength) {
    const char text[] = "a,b\nc,d\n";
    CSVStringTable table;
    // Five bytes are "a,b\n" and "c", so the cut falls in the middle of the second line and the
    // field read so far still makes a row.
    Tessarine::LoadCSVFromString(table, text, 5);
    EXPECT_EQ(ToRows(table), (Rows{{"a", "b"}, {"c"}}));
}

TEST(CsvReaderString, KeepsZeroBytesInsideFields) {
    // The length 6 is needed because a string built from the literal alone would stop at the zero
    // byte and hold just "a". The expected field gives its length 3 for the same reason.
    const std::string text("a\0b,c\n", 6);
    EXPECT_EQ(Parse(text), (Rows{{std::string("a\0b", 3), "c"}}));
}

// ---------------------------------------------------------------------------

class CsvReaderFile : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the template has to be a writable array. A
    // fatal failure here skips the test body.
    void SetUp() override {
        char tmpl[] = "/tmp/csvreader_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        std::filesystem::create_directories(m_root + "/bundle/db/csv");
        std::filesystem::create_directories(m_root + "/data");
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(m_root + "/bundle");
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(m_root + "/data");
        // The vector is static and outlives each test, so lines from an earlier test would
        // otherwise be counted in this one.
        s_lines.clear();
        cocos2d::CCSetLogHandler(CaptureLog);
    }
    // The log handler goes first, then the shared file utils with the paths set on them, so no
    // later test inherits a root whose directory is about to be deleted.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        // The overload with an error code does not throw for file system errors, so a failed
        // clean-up cannot fail the test.
        std::filesystem::remove_all(m_root, ec);
    }
    // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
    // statement, so the bytes are on disk before the next line loads them. Only db/csv exists
    // below the bundle, and a stream creates no directories.
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(m_root + "/bundle/" + rel, std::ios::binary) << bytes;
    }
    // Static so that it can be passed as a plain function pointer, which is also why it has to
    // store into a static vector.
    static void CaptureLog(const char* line) { s_lines.push_back(line); }

    std::string m_root;
    static std::vector<std::string> s_lines;
};

std::vector<std::string> CsvReaderFile::s_lines;

TEST_F(CsvReaderFile, MissingFileLeavesTableAndLogsNothing) {
    CSVStringTable table = MakeTable({{"kept"}});
    EXPECT_FALSE(Tessarine::LoadCSVFromFile(table, "db/csv/none.csv"));
    EXPECT_EQ(ToRows(table), (Rows{{"kept"}}));
    EXPECT_TRUE(s_lines.empty());
}

TEST_F(CsvReaderFile, ReadsWholeFile) {
    write("db/csv/t.csv", "h1,h2\r\n1,\"a,b\"\r\n");
    CSVStringTable table;
    EXPECT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/t.csv"));
    EXPECT_EQ(ToRows(table), (Rows{{"h1", "h2"}, {"1", "a,b"}}));
}

// An existing file without bytes is a success and clears the old rows, whereas a missing file is a
// failure and keeps them.
TEST_F(CsvReaderFile, EmptyFileGivesNoRows) {
    write("db/csv/empty.csv", "");
    CSVStringTable table = MakeTable({{"old"}});
    EXPECT_TRUE(Tessarine::LoadCSVFromFile(table, "db/csv/empty.csv"));
    EXPECT_TRUE(table.empty());
}

// ---------------------------------------------------------------------------

TEST(CsvReaderTranspose, TurnsRowsIntoColumns) {
    CSVStringTable target;
    // The first row sets the width: its three fields make three result rows, and the surplus
    // fourth field of the second row is ignored.
    ASSERT_TRUE(Tessarine::TransposeTwoDimensional(MakeTable({{"a", "b", "c"}, {"1", "2", "3", "extra"}}), target));
    EXPECT_EQ(ToRows(target), (Rows{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

// With one table as source and target, writing results directly would destroy rows still to be
// read. Three rows of two become two rows of three, so both dimensions change.
TEST(CsvReaderTranspose, InPlace) {
    CSVStringTable table = MakeTable({{"a", "b"}, {"1", "2"}, {"x", "y"}});
    ASSERT_TRUE(Tessarine::TransposeTwoDimensional(table, table));
    EXPECT_EQ(ToRows(table), (Rows{{"a", "1", "x"}, {"b", "2", "y"}}));
}

// A row longer than the first is tolerated, but a shorter one leaves a hole and fails the call.
// The target must then be untouched, also when it is the source itself.
TEST(CsvReaderTranspose, ShortRowFailsAndLeavesTarget) {
    CSVStringTable target = MakeTable({{"kept"}});
    EXPECT_FALSE(Tessarine::TransposeTwoDimensional(MakeTable({{"a", "b", "c"}, {"1", "2"}}), target));
    EXPECT_EQ(ToRows(target), (Rows{{"kept"}}));

    CSVStringTable table = MakeTable({{"a", "b"}, {"1"}});
    EXPECT_FALSE(Tessarine::TransposeTwoDimensional(table, table));
    EXPECT_EQ(ToRows(table), (Rows{{"a", "b"}, {"1"}}));
}

TEST(CsvReaderTranspose, EmptySourceOrEmptyFirstRowEmptiesTarget) {
    CSVStringTable target = MakeTable({{"old"}});
    EXPECT_TRUE(Tessarine::TransposeTwoDimensional(CSVStringTable(), target));
    EXPECT_TRUE(target.empty());

    target = MakeTable({{"old"}});
    // The width comes from the empty first row and is zero, so the call succeeds with no rows and
    // the "a" in the second row is not looked at.
    EXPECT_TRUE(Tessarine::TransposeTwoDimensional(MakeTable({{}, {"a"}}), target));
    EXPECT_TRUE(target.empty());
}

// ---------------------------------------------------------------------------
// Fill templates, with a record that remembers what it was given.

struct Probe {
    std::vector<std::pair<unsigned long, std::string>> inputs;
    // The index is the position in the column map, not the column number in the file.
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
        inputs.emplace_back(index, cell.c_str());
        return true;
    }
};
typedef std::vector<std::pair<unsigned long, std::string>> Inputs;

TEST(CsvReaderFill, ColumnMapChoosesOrderRepeatsAndSkips) {
    const CSVStringTable table = MakeTable({{"a0", "a1", "a2"}, {"b0", "b1", "b2"}});
    // Input k takes the cell in column columns[k], so the first row arrives as a2, a0, a2 and
    // column 1 is never read.
    const unsigned long columns[3] = {2, 0, 2};
    std::vector<Probe> records;
    // Starts at a value other than -1 to prove that success writes it too.
    long bad = 7;
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    ASSERT_TRUE((Tessarine::InitCSVContent<Probe, 3>(records, table.begin(), table.end(), columns, &bad)));
    EXPECT_EQ(bad, -1);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].inputs, (Inputs{{0, "a2"}, {1, "a0"}, {2, "a2"}}));
    EXPECT_EQ(records[1].inputs, (Inputs{{0, "b2"}, {1, "b0"}, {2, "b2"}}));
}

TEST(CsvReaderFill, EmptyRangeGivesEmptyTable) {
    const CSVStringTable table = MakeTable({{"h"}});
    // Column 5 does not exist in the table, which does no harm because an empty range reads no
    // row.
    const unsigned long columns[1] = {5};
    std::vector<Probe> records(3);
    EXPECT_TRUE((Tessarine::InitCSVContent<Probe, 1>(records, table.end(), table.end(), columns)));
    EXPECT_TRUE(records.empty());
}

TEST(CsvReaderFill, ShortRowEmptiesWholeTable) {
    // The third row has a single empty field, so column 1 is absent there. The two good rows
    // before it are thrown away as well.
    const CSVStringTable table = MakeTable({{"a", "b"}, {"c", "d"}, {""}, {"e", "f"}});
    const unsigned long columns[2] = {0, 1};
    std::vector<Probe> records(5);
    long bad = -1;
    EXPECT_FALSE((Tessarine::InitCSVContent<Probe, 2>(records, table.begin(), table.end(), columns, &bad)));
    EXPECT_TRUE(records.empty());
    // Checks that the storage is released too, which clear() alone would not do.
    EXPECT_EQ(records.capacity(), 0u);
    // Counts from 0 at the start of the range passed in, not from the start of a file.
    EXPECT_EQ(bad, 2);
}

TEST(CsvReaderFill, ByColumnsGivesOneRecordPerColumn) {
    const CSVStringTable table = MakeTable({{"h", "x", "y"}, {"r", "g1", "g2"}, {"s", "h1", "h2"}});
    const unsigned long columns[2] = {1, 2};
    std::vector<Probe> records;
    // Each mapped column becomes a record and each row of the range an input, numbered from the
    // range start. Beginning at row 1, column 1 yields g1 as input 0 and h1 as input 1.
    ASSERT_TRUE((Tessarine::InitCSVContentVert<Probe, 2>(records, table.begin() + 1, table.end(), columns)));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].inputs, (Inputs{{0, "g1"}, {1, "h1"}}));
    EXPECT_EQ(records[1].inputs, (Inputs{{0, "g2"}, {1, "h2"}}));

    // An empty range still gives N default records.
    ASSERT_TRUE((Tessarine::InitCSVContentVert<Probe, 2>(records, table.end(), table.end(), columns)));
    ASSERT_EQ(records.size(), 2u);
    // No inputs remain from the previous fill, so the records were replaced rather than reused.
    EXPECT_TRUE(records[0].inputs.empty());

    const CSVStringTable shortRow = MakeTable({{"h", "x"}});
    EXPECT_FALSE((Tessarine::InitCSVContentVert<Probe, 2>(records, shortRow.begin(), shortRow.end(), columns)));
    EXPECT_TRUE(records.empty());
}

// ---------------------------------------------------------------------------
// Loading one table from a file.

TEST_F(CsvReaderFile, LoadTableSkipsHeaderRows) {
    write("db/csv/t.csv", "title,value\nx,1\ny,2\n");
    // Swaps the two columns, so the row y,2 arrives as "2" then "y".
    const unsigned long columns[2] = {1, 0};
    std::vector<Probe> records;
    Tessarine::CSVStringTable scratch;
    ASSERT_TRUE(Tessarine::LoadCSVTable(records, scratch, "db/csv/t.csv", 1, 2, columns));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].inputs, (Inputs{{0, "2"}, {1, "y"}}));
}

// Failing before the fill begins keeps the two old records; failing during the fill, as in the
// next test, empties them.
TEST_F(CsvReaderFile, LoadTableMissingOrTooShortLeavesMember) {
    write("db/csv/header.csv", "title,value\n");
    const unsigned long columns[1] = {0};
    std::vector<Probe> records(2);
    Tessarine::CSVStringTable scratch;
    EXPECT_FALSE(Tessarine::LoadCSVTable(records, scratch, "db/csv/none.csv", 1, 2, columns));
    EXPECT_EQ(records.size(), 2u);
    // Only the header: too few rows, also for a table that skips none.
    EXPECT_FALSE(Tessarine::LoadCSVTable(records, scratch, "db/csv/header.csv", 0, 2, columns));
    EXPECT_EQ(records.size(), 2u);
    EXPECT_TRUE(s_lines.empty());
}

TEST_F(CsvReaderFile, LoadTableShortRowEmptiesAndLogsFileAndRow) {
    // Row 4 of the file (counting from 1) is the stray empty line.
    write("db/csv/short.csv", "title,value\nx,1\ny,2\n\n");
    const unsigned long columns[2] = {0, 1};
    std::vector<Probe> records(1);
    Tessarine::CSVStringTable scratch;
    EXPECT_FALSE(Tessarine::LoadCSVTable(records, scratch, "db/csv/short.csv", 1, 2, columns));
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(s_lines.size(), 1u);
    EXPECT_NE(s_lines[0].find("db/csv/short.csv"), std::string::npos) << s_lines[0];
    // The bad row has index 2 within the range; adding the one skipped header row and counting
    // from 1 gives 4.
    EXPECT_NE(s_lines[0].find("row 4"), std::string::npos) << s_lines[0];
}

TEST_F(CsvReaderFile, LoadTableByColumnsReadsOnlyItsRows) {
    write("db/csv/v.csv", "h,h,h\nname,g1,g2\n1,2\n");
    const unsigned long columns[2] = {1, 2};
    std::vector<Probe> records;
    Tessarine::CSVStringTable scratch;
    // The short row 3 lies outside the one row read.
    ASSERT_TRUE(Tessarine::LoadCSVTableVert(records, scratch, "db/csv/v.csv", 1, 1, 2, columns));
    ASSERT_EQ(records.size(), 2u);
    // One row read means one input per record, here the g2 from column 2.
    EXPECT_EQ(records[1].inputs, (Inputs{{0, "g2"}}));
}

// ---------------------------------------------------------------------------

struct CellCase {
    const char* text;
    int32_t asInt;
    uint32_t asUInt;
    uint8_t asByte;
};

// Leading blanks and a sign are accepted and reading stops at the first other character, so "0x1F"
// ends at the x with 0. Negative values wrap: -7 is 4294967296 - 7 = 4294967289 unsigned, and its
// low byte is 256 - 7 = 249. In the same way 300 - 256 leaves 44.
const CellCase kCellCases[] = {
    {"12", 12, 12u, 12},
    {"  -7x", -7, 4294967289u, 249},
    {"+5", 5, 5u, 5},
    {"", 0, 0u, 0},
    {"abc", 0, 0u, 0},
    {"010", 10, 10u, 10},     // decimal only, no octal
    {"0x1F", 0, 0u, 0},       // no hexadecimal
    {"300", 300, 300u, 44},   // a byte keeps the low 8 bits
    {"4294967295", -1, 4294967295u, 255},
};

TEST(CsvReaderCells, IntUIntByte) {
    for (const CellCase& c : kCellCases) {
        const kdx_singlebyte::XString cell(c.text);
        EXPECT_EQ(Tessarine::CSVCellInt(cell), c.asInt) << c.text;
        EXPECT_EQ(Tessarine::CSVCellUInt(cell), c.asUInt) << c.text;
        EXPECT_EQ(Tessarine::CSVCellByte(cell), c.asByte) << c.text;
    }
}

TEST(CsvReaderCells, FlagAndGuid) {
    // The flag asks whether the cell has text, not whether its number is nonzero, so "0" counts as
    // set.
    EXPECT_TRUE(Tessarine::CSVCellFlag(kdx_singlebyte::XString("0")));
    EXPECT_FALSE(Tessarine::CSVCellFlag(kdx_singlebyte::XString("")));

    const _GUID guid = Tessarine::CSVCellGuid(kdx_singlebyte::XString("6A1C0E00-0001-4a2b-9C00-00000000000B"));
    EXPECT_EQ(guid.Data1, 0x6A1C0E00u);
    EXPECT_EQ(guid.Data3, 0x4a2b);
    EXPECT_EQ(guid.Data4[7], 0x0B);
    // A GUID that is cut short gives the zero GUID, not one filled in part.
    EXPECT_EQ(Tessarine::CSVCellGuid(kdx_singlebyte::XString("6A1C0E00-0001")), _GUID{});
    EXPECT_EQ(Tessarine::CSVCellGuid(kdx_singlebyte::XString("")), _GUID{});
}

// The result is a pointer, null for an empty table, so callers have to check it. Otherwise the
// index is pulled into 0 to size - 1: with three rows, 9 becomes 2 and -4 becomes 0.
TEST(CsvReaderClamp, EmptyTableGivesNoRowNeverBelowZero) {
    const std::vector<int> empty;
    EXPECT_EQ(Tessarine::ClampedCSVRow(empty, 0), nullptr);
    EXPECT_EQ(Tessarine::ClampedCSVRow(empty, 5), nullptr);
    const std::vector<int> rows = {10, 20, 30};
    EXPECT_EQ(*Tessarine::ClampedCSVRow(rows, 1), 20);
    EXPECT_EQ(*Tessarine::ClampedCSVRow(rows, 9), 30);
    EXPECT_EQ(*Tessarine::ClampedCSVRow(rows, -4), 10);
}

}  // namespace csvreader_test

/*
 * Pins down the exact results of helpers for path splitting, path normalising, directory creation,
 * GUID text, string splitting, UTF-8 checking and byte order marks, and of a JSON object that
 * stands for no value. Most path, split and UTF-8 rules live in tables: a parameterised test body
 * runs once per row, and a row holds the input next to the expected output. Directory and symlink
 * tests work on the real file system, inside a temporary directory that their fixture creates
 * before a test and removes after it. Results held in XString pass through one conversion helper
 * in most checks, so they compare as std::string.
 */
#include "base/KdxHelper.h"

#include "base/JsonInvalid.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using kdx_singlebyte::XString;

namespace kdxhelper_test {

// Copies by the stored length instead of stopping at a NUL, so a stray zero byte inside a result
// shows up as a mismatch.
std::string Str(const XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// One path and the four pieces expected from it. Where ext is not empty, name equals title + "." +
// ext; ".profile" therefore has an empty title and the ext "profile".
struct PartsCase {
    const char* path;
    const char* root;
    const char* name;
    const char* ext;
    const char* title;
};

// A trailing separator is dropped before the split, so "a/b/" splits like "a/b" into root "a" and
// name "b". The extension starts after the last dot of the name only: "b.tar.gz" gives "gz" and
// "b.tar", while the dot in "a.b/c" belongs to the directory and yields no extension. Root keeps
// the separators as written, so "a\\b\\c" gives "a\\b".
const PartsCase kPartsCases[] = {
    {"a/b/c.txt", "a/b", "c.txt", "txt", "c"},
    {"/c.txt", "/", "c.txt", "txt", "c"},
    {"c.txt", "", "c.txt", "txt", "c"},
    {"a/b/", "a", "b", "", "b"},
    {"a\\b\\c", "a\\b", "c", "", "c"},
    {"a/b.tar.gz", "a", "b.tar.gz", "gz", "b.tar"},
    {"a.b/c", "a.b", "c", "", "c"},
    {"a.b/", "", "a.b", "b", "a"},
    {".profile", "", ".profile", "profile", ""},
    {"", "", "", "", ""},
    // A server name is never a directory of its own.
    {"//server/share/x.y", "//server/share", "x.y", "y", "x"},
    {"\\\\server\\x", "\\\\server", "x", "", "x"},
    {"//server", "", "", "", ""},
    {"//server/", "", "", "", ""},
    // The '/' inside a three-byte character is not a separator.
    {"d\xE3/\x80/f.t", "d\xE3/\x80", "f.t", "t", "f"},
    // A lead byte at the end takes only what is left.
    {"a/b\xE3", "a", "b\xE3", "", "b\xE3"},
    {"a\xE3/", "", "a\xE3/", "", "a\xE3/"},
};

class KdxHelperPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(KdxHelperPartsTest, SplitsPath) {
    const PartsCase& c = GetParam();
    // An exactly sized heap copy lets the sanitizer see any read past the end.
    std::vector<char> buf(c.path, c.path + std::strlen(c.path) + 1);
    EXPECT_EQ(Str(_kdxFileGetRootA(buf.data())), c.root);
    EXPECT_EQ(Str(_kdxFileGetNameA(buf.data())), c.name);
    EXPECT_EQ(Str(_kdxFileGetExtA(buf.data())), c.ext);
    EXPECT_EQ(Str(_kdxFileGetTitleA(buf.data())), c.title);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperPartsTest, ::testing::ValuesIn(kPartsCases));

TEST(KdxHelperPathTest, NullPathGivesEmpty) {
    EXPECT_TRUE(_kdxFileGetRootA(nullptr).IsEmpty());
    EXPECT_TRUE(_kdxFileGetNameA(nullptr).IsEmpty());
    EXPECT_TRUE(_kdxFileGetExtA(nullptr).IsEmpty());
    EXPECT_TRUE(_kdxFileGetTitleA(nullptr).IsEmpty());
    EXPECT_TRUE(_kdxFileFixupPathA(nullptr).IsEmpty());
}

struct FixCase {
    const char* in;
    bool lower;
    const char* out;
};

// A ".." cancels the name before it and is kept when there is none. In "a/../../b" the first ".."
// removes "a", the second finds nothing left and stays, which gives "../b". In "//server/../x" the
// server name itself is cancelled and only the double slash remains. Lower casing touches ASCII
// letters and leaves the bytes C3 84 as they are.
const FixCase kFixCases[] = {
    {"a//b\\c", false, "a/b/c"},
    {"a/./b", false, "a/b"},
    {"a/b/../c", false, "a/c"},
    {"/b/../c", false, "/c"},
    {"b/../c", false, "c"},
    {"../a", false, "../a"},
    {"../../a", false, "../../a"},
    {"a/../../b", false, "../b"},
    {"/../a", false, "/../a"},
    {"a/b/..", false, "a"},
    {"a/b/", false, "a/b"},
    {"a/./", false, "a"},
    {"a/.x", false, "a/.x"},
    // "..name" is a name, not a step up.
    {"a/..b", false, "a/..b"},
    {"a/.../b", false, "a/.../b"},
    // The server prefix survives everything.
    {"//srv//a", false, "//srv/a"},
    {"//server/../x", false, "//x"},
    {"\\\\Srv\\A", true, "//srv/a"},
    {"A/B.PNG", true, "a/b.png"},
    {"A/B.PNG", false, "A/B.PNG"},
    {"X\xC3\x84/Y", true, "x\xC3\x84/y"},
    {"a\xE3/", false, "a\xE3/"},
    {"", true, ""},
};

class KdxHelperFixupTest : public ::testing::TestWithParam<FixCase> {};

TEST_P(KdxHelperFixupTest, Normalises) {
    const FixCase& c = GetParam();
    EXPECT_EQ(Str(_kdxFileFixupPathExA(c.in, c.lower)), c.out);
    // The short form folds to lower case, so it can be compared only on rows that expect that.
    if (c.lower) {
        EXPECT_EQ(Str(_kdxFileFixupPathA(c.in)), c.out);
    }
    // The raw normaliser needs no more room than the input.
    long n = static_cast<long>(std::strlen(c.in));
    // The source is copied without its terminating NUL, so the normaliser has to stop at n.
    std::vector<char> src(c.in, c.in + n);
    // One byte more than the input leaves room for the terminator. The 'Z' fill makes a missing
    // terminator visible, because the string comparison would then run on into the filler.
    std::vector<char> out(static_cast<size_t>(n) + 1, 'Z');
    EXPECT_EQ(__gc_fix_pathname(out.data(), src.data(), n, c.lower), static_cast<long>(std::strlen(c.out)));
    EXPECT_STREQ(out.data(), c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperFixupTest, ::testing::ValuesIn(kFixCases));

// A length of 3 takes "A/B" out of "A/B/C", 0 means empty text, and -1 means read up to the NUL.
TEST(KdxHelperPathTest, FixupHonoursLength) {
    EXPECT_EQ(Str(_kdxFileFixupPathA("A/B/C", 3)), "a/b");
    EXPECT_EQ(Str(_kdxFileFixupPathExA("A/B/C", false, 0)), "");
    EXPECT_EQ(Str(_kdxFileFixupPathExA("A/B/C", false, -1)), "A/B/C");
}

// Shared by two tables with different meanings. For the full path test, relative is resolved
// against base; for the relative path test it holds the target path and out is the way there from
// base.
struct FullCase {
    const char* base;
    const char* relative;
    const char* out;
};

// Leading ".." steps are taken off the base: "../c" removes "b" from "a/b" and gives "a/c". With
// "../../c" the first step leaves "a", which has no directory part to remove, so the result is the
// remaining "../c" without any base. An absolute path takes over just the drive: "c:/dir" and "/x"
// give "c:/x".
const FullCase kFullCases[] = {
    {"a/b", "../c", "a/c"},
    {"a/b", "./c", "a/b/c"},
    {"a/b/", "c", "a/b/c"},
    {"", "../data/", "../data/"},
    {"a/b", "..", "a"},
    {"a/b", "", "a/b"},
    {"a/b", ".x", "a/b/.x"},
    {"a/b", "..x", "a/b/..x"},
    // A base without a directory part gives up and keeps the "..".
    {"a/b", "../../c", "../c"},
    {"a/b", "\\\\srv\\x", "\\\\srv\\x"},
    {"a/b", "c:/x", "c:/x"},
    {"a/b", "//x", "//x"},
    {"c:/dir", "/x", "c:/x"},
    // Without a drive in the base an absolute path stands as it is.
    {"/home/u", "/x", "/x"},
};

class KdxHelperFullPathTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(KdxHelperFullPathTest, Resolves) {
    const FullCase& c = GetParam();
    EXPECT_EQ(Str(_kdxFileGetFullPathA(c.base, c.relative)), c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperFullPathTest, ::testing::ValuesIn(kFullCases));

// The common start must end at a whole component, compared without regard to case or separator
// style. "a/b/c" and "a/x/y" share "a", so the two leftover base components become "../../" before
// "x/y". "scene" is only a textual prefix of "scenery" and needs a step up. Paths with no common
// start, such as "x" and "a/b", return the target unchanged.
const FullCase kRelativeCases[] = {
    {"scene/", "scene/town/a.xml", "town/a.xml"},
    {"a/b", "a/b/x", "x"},
    {"a/b/c", "a/b", "../"},
    {"a/b/c", "a/x/y", "../../x/y"},
    {"scene", "scenery/x", "../scenery/x"},
    {"", "x/y", "x/y"},
    {"a/b", "a/b", ""},
    {"A/B", "a/b/x", "x"},
    {"a\\b", "a/b\\x", "x"},
    {"x", "a/b", "a/b"},
    {"a/x", "a/b/c", "../b/c"},
    {"a/b", "ab", "../../ab"},
    // A separator in the path must be one in the base as well.
    {"ab", "a/x", "a/x"},
};

class KdxHelperRelativePathTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(KdxHelperRelativePathTest, Relates) {
    const FullCase& c = GetParam();
    EXPECT_EQ(Str(_kdxFileGetRelativePathA(c.base, c.relative)), c.out);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperRelativePathTest, ::testing::ValuesIn(kRelativeCases));

class KdxHelperFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/kdxhelper_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // dir_ stays empty when mkdtemp failed, and then there is nothing to remove. The
        // error_code overload keeps a failed removal from throwing out of the teardown.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool IsDir(const std::string& p) {
        struct stat st;
        return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    std::string dir_;
};

TEST_F(KdxHelperFsTest, MakeSurePathExistsCreatesNested) {
    EXPECT_TRUE(_kdxFileMakeSurePathExists((dir_ + "/a/b/c").c_str()));
    EXPECT_TRUE(IsDir(dir_ + "/a/b/c"));
    // Both separators, doubled separators and a trailing one.
    EXPECT_TRUE(_kdxFileMakeSurePathExists((dir_ + "\\x\\\\y/").c_str()));
    EXPECT_TRUE(IsDir(dir_ + "/x/y"));
    // Already there.
    EXPECT_TRUE(_kdxFileMakeSurePathExists((dir_ + "/a/b").c_str()));
    EXPECT_TRUE(_kdxFileMakeSurePathExists((dir_ + "/a/./b/../q").c_str()));
    EXPECT_TRUE(IsDir(dir_ + "/a/q"));
    EXPECT_FALSE(_kdxFileMakeSurePathExists(nullptr));
}

TEST_F(KdxHelperFsTest, MakeSurePathExistsFailsUnderFile) {
    std::string file = dir_ + "/f";
    // The temporary stream is closed at the end of this statement, so the file exists on disk
    // before the checks below.
    std::ofstream(file) << "x";
    // Creating a sibling succeeds, which shows that the failures below come from the regular file
    // in the path and not from the temporary directory.
    EXPECT_TRUE(_kdxFileMakeSurePathExists((dir_ + "/d").c_str()));
    EXPECT_FALSE(_kdxFileMakeSurePathExists((file + "/sub/deeper").c_str()));
    EXPECT_FALSE(IsDir(file + "/sub"));
    // A file where the directory should be is not a success.
    EXPECT_FALSE(_kdxFileMakeSurePathExists(file.c_str()));
}

TEST_F(KdxHelperFsTest, ModulePathReadsLink) {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(Str(_kdxFileGetModulePathA()), self.parent_path().string());

    std::string link = dir_ + "/link";
    // The target does not exist. The helper must read the link text and strip its last component
    // without resolving it.
    ASSERT_EQ(::symlink("/some/dir/file", link.c_str()), 0);
    EXPECT_EQ(Str(_kdxFileGetModulePathA(link.c_str())), "/some/dir");

    EXPECT_EQ(Str(_kdxFileGetModulePathA((dir_ + "/missing").c_str())), "");

    // A target longer than 1024 bytes is cut there: 512 times "d/".
    std::string longTarget;
    // 750 times two bytes is 1500, well past the 1024 that are read.
    for (int i = 0; i < 750; ++i) longTarget += "d/";
    std::string longLink = dir_ + "/long";
    ASSERT_EQ(::symlink(longTarget.c_str(), longLink.c_str()), 0);
    // The cut text ends in "d/" with its last "d" at index 1022. The trailing slash is ignored and
    // that "d" is the name, so the root stops before the slash at index 1021 and is 1021 bytes
    // long.
    EXPECT_EQ(Str(_kdxFileGetModulePathA(longLink.c_str())), longTarget.substr(0, 1021));
}

TEST(KdxHelperGuidTest, RoundTrip) {
    _GUID g = {0x12345678u, 0xABCDu, 0xEF01u, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}};
    XString text = _Guid2StringA(g);
    // 32 hex digits plus four dashes.
    EXPECT_EQ(text.GetLength(), 36);
    // The third field is printed in lower case and the others in upper case; the comparison fixes
    // that mix exactly. Reading accepts either case, as the checks below show.
    EXPECT_EQ(Str(text), "12345678-ABCD-ef01-2345-6789ABCDEF01");
    EXPECT_EQ(_String2Guid(text), g);
    EXPECT_EQ(_String2Guid("12345678-abcd-EF01-2345-6789abcdef01"), g);
    // Text after the last field is ignored.
    EXPECT_EQ(_String2Guid("12345678-ABCD-ef01-2345-6789ABCDEF01}tail"), g);

    _GUID zero = {};
    EXPECT_EQ(Str(_Guid2StringA(zero)), "00000000-0000-0000-0000-000000000000");
    // Guards the equality checks above: a comparison that answered true for everything would pass
    // them but fail here.
    EXPECT_NE(g, zero);
}

TEST(KdxHelperGuidTest, BadTextGivesZero) {
    _GUID zero = {};
    // A brace in front stops the very first field, whereas one after the last field is ignored. A
    // failure in any later field also yields the all-zero GUID, not a partly filled one.
    EXPECT_EQ(_String2Guid("{12345678-ABCD-ef01-2345-6789ABCDEF01}"), zero);
    EXPECT_EQ(_String2Guid("12345678-ABCD-ef01-2345-6789ABCDEF"), zero);
    EXPECT_EQ(_String2Guid("12345678+ABCD-ef01-2345-6789ABCDEF01"), zero);
    EXPECT_EQ(_String2Guid(""), zero);
    EXPECT_EQ(_String2Guid(nullptr), zero);
}

// GUID text is read the way "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x" reads it:
// white space before a field, signs, "0x" and short fields are taken, and
// a field ends at the first byte that is no hex digit.
TEST(KdxHelperGuidTest, LooseFormsReadAsTheFormatReadsThem) {
    const _GUID g = {0x12345678u, 0xABCDu, 0xEF01u, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}};
    const _GUID lastZero = {0x12345678u, 0xABCDu, 0xEF01u, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00}};
    const _GUID zero = {};
    struct Case {
        const char* text;
        _GUID guid;
    };
    // Field widths count signs and the "0x" prefix. "-0000001" is eight characters and reads as
    // minus one, stored as 0xFFFFFFFF; "0x345678" leaves six digits. In "23-45" the second byte
    // field takes "-4" as a signed number, then finds "5" where a dash must be, so the result is
    // zero. White space is skipped before a field but not before a dash, which is why "12345678 -"
    // fails.
    const Case cases[] = {
        {" \t12345678-ABCD-ef01-2345-6789ABCDEF01", g},
        {"12345678-ABCD-ef01-2345- 6789ABCDEF01", g},
        {"1-2-3-0405-060708090A0B", {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}},
        {"+2345678-ABCD-ef01-2345-6789ABCDEF01",
         {0x02345678u, 0xABCDu, 0xEF01u, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}}},
        {"-0000001-0000-0000-0000-000000000000", {0xFFFFFFFFu, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}},
        {"0x345678-ABCD-ef01-2345-6789ABCDEF01",
         {0x00345678u, 0xABCDu, 0xEF01u, {0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}}},
        {"12345678-ABCD-ef01-2345-6789ABCDEF0", lastZero},
        {"12345678-ABCD-ef01-2345-6789ABCDEF0G", lastZero},
        {"12345678-ABCD-ef01-2345-6789ABCDEF012", g},
        {"1234567G-ABCD-ef01-2345-6789ABCDEF01", zero},
        {"12345678-ABCD-ef01-23-45-6789ABCDEF01", zero},
        {"12345678 -ABCD-ef01-2345-6789ABCDEF01", zero},
        {"12345678-ABCD-ef01-2345-6789ABCDEF\x00"
         "01",
         zero},
    };
    for (const Case& c : cases) EXPECT_EQ(_String2Guid(c.text), c.guid) << c.text;
}

struct SplitCase {
    const char* text;
    signed char skipEmpty;
    std::vector<std::string> fields;
};

// A separator at the very end closes the last field and opens no new one, so "a,b," gives two
// fields even when empty ones are kept. A lone "," therefore gives one empty field, the one before
// it.
const SplitCase kSplitCases[] = {
    {"a,,b", 0, {"a", "", "b"}},
    {"a,,b", 1, {"a", "b"}},
    {"a,b,", 0, {"a", "b"}},
    {"a,b,", 1, {"a", "b"}},
    {"abc", 0, {"abc"}},
    {",a", 0, {"", "a"}},
    {",a", 1, {"a"}},
    {",", 0, {""}},
    {",", 1, {}},
};

class KdxHelperSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(KdxHelperSplitTest, Splits) {
    const SplitCase& c = GetParam();
    std::vector<XString> out;
    // The count equals the number of fields here only because out starts empty; the return value
    // is the size of the whole vector.
    EXPECT_EQ(_kdxSplitStringA(c.text, ',', out, c.skipEmpty), static_cast<int>(c.fields.size()));
    std::vector<std::string> got;
    for (const XString& s : out) got.push_back(Str(s));
    EXPECT_EQ(got, c.fields);

    // The set overload with one separator agrees.
    std::vector<XString> out2;
    _kdxSplitStringA(c.text, ",", out2, c.skipEmpty);
    ASSERT_EQ(out2.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out2[i], out[i]);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperSplitTest, ::testing::ValuesIn(kSplitCases));

TEST(KdxHelperSplitMiscTest, AppendsAndCountsPriorElements) {
    std::vector<XString> out = {XString("p"), XString("q")};
    // Two elements already there plus two new ones make 4.
    EXPECT_EQ(_kdxSplitStringA("x,y", ',', out, 0), 4);
    EXPECT_EQ(Str(out[2]), "x");
    EXPECT_EQ(Str(out[3]), "y");

    // Empty or null text: nothing appended, 0 returned.
    EXPECT_EQ(_kdxSplitStringA("", ',', out, 0), 0);
    // The return is 0 although the vector still holds its four elements, so callers cannot take
    // the return value as the vector size in this case.
    EXPECT_EQ(_kdxSplitStringA(nullptr, ",", out, 0), 0);
    EXPECT_EQ(out.size(), 4u);
}

TEST(KdxHelperSplitMiscTest, AnyOfSeparators) {
    std::vector<XString> out;
    EXPECT_EQ(_kdxSplitStringA("a;b c", "; ", out, 0), 3);
    EXPECT_EQ(Str(out[2]), "c");
    out.clear();
    // Each character of the set separates on its own. In "a; b" the ';' and the space stand next
    // to each other and enclose an empty field.
    EXPECT_EQ(_kdxSplitStringA("a; b", "; ", out, 0), 3);
    EXPECT_EQ(Str(out[1]), "");
    out.clear();
    // With no separators in the set the whole text is one field.
    EXPECT_EQ(_kdxSplitStringA("a;b", "", out, 0), 1);
    EXPECT_EQ(Str(out[0]), "a;b");
}

struct Utf8Case {
    const char* bytes;
    long length;
    bool ok;
};

// Length decides where the text ends, so a zero byte in the middle is just another character. In
// "\xF0\x9F\x98\x80" the first three bytes pass as one sequence, and the leftover 80 then lacks
// its two continuation bytes.
const Utf8Case kUtf8Cases[] = {
    {"abc", 3, true},
    {"", 0, true},
    {"\xC3\xA4", 2, true},
    {"\xE3\x81\x82x", 4, true},
    {"\xC3", 1, false},
    {"\xC3\xA4", 1, false},  // cut by the length
    {"\xE3\x81", 2, false},
    {"\xC3"
     "A",
     2, false},
    {"\x80", 1, false},
    // Every other byte from 0x80 up needs two continuation bytes, so four-byte
    // sequences do not pass.
    {"\x80\x80\x80", 3, true},
    {"\xF0\x9F\x98\x80", 4, false},
    {"a\0\xC3\xA4", 4, true},
};

class KdxHelperUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(KdxHelperUtf8Test, Checks) {
    const Utf8Case& c = GetParam();
    std::vector<char> buf(c.bytes, c.bytes + c.length);
    // An empty vector may return a null data pointer, and null input yields null, which would look
    // like a failure. The empty row passes the literal's own address instead.
    const char* p = buf.empty() ? c.bytes : buf.data();
    const char* r = _kdxCheckUtf8(p, c.length);
    EXPECT_EQ(r, c.ok ? p : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, KdxHelperUtf8Test, ::testing::ValuesIn(kUtf8Cases));

TEST(KdxHelperUtf8MiscTest, NegativeLengthStopsAtNul) {
    // With -1 the check ends at the zero after "ok" and succeeds. With 4 it goes on to the C3,
    // whose continuation byte would lie outside the length, and fails.
    const char text[] = "ok\0\xC3";
    EXPECT_EQ(_kdxCheckUtf8(text, -1), text);
    EXPECT_EQ(_kdxCheckUtf8(text, 4), nullptr);
    EXPECT_EQ(_kdxCheckUtf8(nullptr, 0), nullptr);
}

TEST(KdxHelperPlainFileNameTest, OnlyOneComponentThatStaysInItsFolder) {
    struct Case {
        const char* text;
        long length;
        bool plain;
    };
    // Only the exact names "." and ".." are refused, so "..." and "a..b.zip" pass. The length
    // applies first: "..x" cut to 2 is judged as "..". An embedded zero within an explicit length
    // is refused, while -1 ends the same text at "x".
    const Case cases[] = {
        {"notice.xml", -1, true}, {"a..b.zip", -1, true},  {".hidden", -1, true},
        {"...", -1, true},        {"", -1, false},         {".", -1, false},
        {"..", -1, false},        {"../x.xml", -1, false}, {"sub/x.xml", -1, false},
        {"sub\\x.xml", -1, false}, {"/abs", -1, false},     {"x.xml/", -1, false},
        {"x\0y", 3, false},        {"x\0y", -1, true},      {"..x", 2, false},
        {nullptr, -1, false},
    };
    // Streaming a null char pointer is undefined, so the failure message replaces it with a
    // printable text.
    for (const Case& c : cases)
        EXPECT_EQ(c.plain, _kdxIsPlainFileName(c.text, c.length)) << (c.text ? c.text : "(null)") << " " << c.length;
}

TEST(KdxHelperParseStringTest, StripsUtf8BomOnly) {
    // The literals are split after the byte escapes because a following "a" would otherwise be
    // read as another hex digit. Only the complete three-byte mark is removed; its first two bytes
    // alone stay in the text.
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xFF\xFE"
         "a",
         "\xFF\xFE"
         "a"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Starts with old text, so rows with an empty result also prove that out is overwritten.
        // The result arrives both in out and as the return value.
        XString out("stale");
        XString r = _kdxParseString(out, c.in.data(), c.in.size());
        EXPECT_EQ(Str(r), c.out);
        EXPECT_EQ(Str(out), c.out);
    }
    XString out("stale");
    EXPECT_TRUE(_kdxParseString(out, nullptr, 5).IsEmpty());
    EXPECT_TRUE(out.IsEmpty());
}

TEST(KdxHelperJsonInvalidTest, AnswersNothing) {
    JsonNullptr* v = &sm_InvalidJsonObject;
    EXPECT_FALSE(v->IsValid());
    EXPECT_TRUE(v->IsNull());
    EXPECT_EQ(v->AsInt(), 0);
    EXPECT_EQ(v->AsInt64(), 0);
    EXPECT_EQ(v->AsDouble(), 0.0);
    EXPECT_FALSE(v->AsBool());
    EXPECT_STREQ(v->AsString(), "");
    EXPECT_EQ(v->GetSize(), 0);
    // Lookups return the same object, so a chain of them on a missing value needs no null check
    // between the steps.
    EXPECT_EQ(v->GetMember("a")->GetItem(3), v);
    EXPECT_EQ(Str(v->ToString()), "null");
    // Starts non-null so that the check below proves the failed query clears it.
    void* out = v;
    EXPECT_FALSE(v->QueryInterface(0, &out));
    EXPECT_EQ(out, nullptr);
    // Counting never frees the global object.
    for (int i = 0; i < 3; ++i) v->Release();
    v->AddRef();
    EXPECT_EQ(Str(v->ToString()), "null");
}

}  // namespace kdxhelper_test

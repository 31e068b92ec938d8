// The attribute converters: integer bases and widths, bools, floats, points,
// GUIDs, lists, arrays, byte buffers, dates and durations, and the templates
// that read and write one attribute.

#include "tables/AttributeConverters.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace attributeconverters_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using PropertyGridEditor::PropertyConvert;
using Tessarine::SerializeXmlAttCvt;
using Tessarine::SerializeXmlAttCvtEx;
using Tessarine::SerializeXmlEnumAtt;


// One row of a conversion table: the attribute text and the value it must give. T is also the
// converter's type, so an array of ReadCase<signed char> handed to ExpectReads runs the signed
// char converter.
template <class T>
struct ReadCase {
    const char* text;
    T expected;
};

// Taking the array by reference lets the compiler deduce both T and N, so a table needs no
// separate length and a row can't be left out by a wrong count.
template <class T, std::size_t N>
void ExpectReads(const ReadCase<T> (&cases)[N]) {
    // The converter call stands in its own parentheses because the comma between its template
    // arguments would otherwise split the macro's arguments. The text is added to the message,
    // since the values alone don't tell which row failed.
    for (const ReadCase<T>& c : cases)
        EXPECT_EQ((PropertyConvert<T, XString>::FromString(c.text)), c.expected) << "text \"" << c.text << "\"";
}

// Runs the writing half of the converter on an empty XString. The result is copied into a
// std::string because the pointer from c_str() would not outlive the local.
template <class T>
std::string Written(const T& value) {
    XString out;
    PropertyConvert<T, XString>::ToString(value, out);
    return out.c_str();
}

// Text of an attribute, or "<absent>".
std::string Attr(const XmlNode& node, const char* name) {
    // A null pointer means there is no such attribute. One that exists with empty text still gives
    // "", so the tests can tell an omitted value from an empty one.
    const XString* v = node.FindAttrib(name);
    return v ? std::string(v->c_str()) : std::string("<absent>");
}

// Builds a GUID from its fields. d4 may hold up to eight bytes; if it holds fewer, the rest stay
// zero because g is zeroed first.
_GUID MakeGuid(uint32_t d1, uint16_t d2, uint16_t d3, std::initializer_list<uint8_t> d4) {
    _GUID g{};
    g.Data1 = d1;
    g.Data2 = d2;
    g.Data3 = d3;
    int i = 0;
    for (uint8_t b : d4) g.Data4[i++] = b;
    return g;
}

// Written exactly as the converter writes it: the third group in small letters, the others in
// capitals. Four of the five groups contain letters, so a wrong letter case shows in the
// comparison.
const char* const kGuidText = "0123ABCD-4567-abcd-89EF-0123456789AB";
// The last eight bytes follow the text order of the fourth and fifth groups: 89 EF, then 01 23 45
// 67 89 AB.
const _GUID kGuid = MakeGuid(0x0123ABCD, 0x4567, 0xABCD, {0x89, 0xEF, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB});

// The fixed int type matches the signed decimal form in which enums are stored. The zero member is
// what an absent attribute must read as.
enum AttConvTestKind : int { kAttConvNone = 0, kAttConvSeven = 7 };

// Dates are local times: pin the zone and give the old one back.
class AttConvDate : public ::testing::Test {
protected:
    void SetUp() override {
        // The text behind getenv's pointer may change once setenv runs, so it is copied before TZ
        // is replaced.
        const char* old = getenv("TZ");
        hadTz_ = old != nullptr;
        if (old) oldTz_ = old;
        // In TZ strings the sign counts westward, so CST-8 means eight hours ahead of UTC. No
        // daylight-saving part is given, which keeps the offset the same all year.
        setenv("TZ", "CST-8", 1);
        // Makes the C library take up the new TZ before a test converts a date.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed again after the restore, or later tests in this process could still work with the
        // pinned zone.
        tzset();
    }

private:
    // An unset TZ and an empty one are different settings, so the text alone can't say which of
    // them to restore.
    bool hadTz_ = false;
    std::string oldTz_;
};

// The int converter takes a base from the prefix only if the text begins with it: "010" is octal
// 8, but " 010" and "-010" are decimal 10 and -10. Enum text is decimal throughout, so "0x1F"
// stops at the x and gives 0, while "09" gives 9 where the octal reading stops at once and gives
// 0.
TEST(AttConvInteger, IntAndEnumReadDifferentBases) {
    struct Case {
        const char* text;
        int asInt;
        int asEnum;
    };
    // Trailing characters end the number without spoiling it, and text with no digits gives 0.
    // Values outside int stop at INT_MAX or INT_MIN. The nine- and ten-digit rows check that
    // numbers stay exact right up to 2147483647.
    const Case cases[] = {
        {"010", 8, 10},
        {"0x1F", 31, 0},
        {"0X1f", 31, 0},
        {"09", 0, 9},
        {" 010", 10, 10},
        {"-010", -10, -10},
        {"abc", 0, 0},
        {"", 0, 0},
        {"0", 0, 0},
        {"12abc", 12, 12},
        {"+7", 7, 7},
        {"\t42", 42, 42},
        {"2147483648", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, INT_MIN},
        {"0xFFFFFFFFF", INT_MAX, 0},
        {"999999999", 999999999, 999999999},
        {"1000000000", 1000000000, 1000000000},
        {"2147483647", INT_MAX, INT_MAX},
        {"123456789x", 123456789, 123456789},
    };
    // Each text goes through the int converter, the decimal helper and the enum attribute reader;
    // the last two must agree.
    for (const Case& c : cases) {
        EXPECT_EQ((PropertyConvert<int, XString>::FromString(c.text)), c.asInt) << c.text;
        EXPECT_EQ(PropertyGridEditor::StringToDecimalInt32(c.text), c.asEnum) << c.text;
        XmlNode node;
        node.AddAttrib("v") = c.text;
        // No row expects 99, so a reader that leaves the variable untouched fails even on the rows
        // that expect 0.
        int e = 99;
        // The result 1 says only that the attribute is there. It is 1 for "abc" and for "" as
        // well.
        EXPECT_EQ(SerializeXmlEnumAtt(1, node, "v", e), 1);
        EXPECT_EQ(e, c.asEnum) << c.text;
    }
}

// The 8-bit types keep the low eight bits of the number, while the wider types stop at their
// limits. A change to one group must not carry over to the other.
TEST(AttConvInteger, NarrowAndWideTypesCutOrSaturate) {
    // 200 does not fit a signed char and becomes 200 - 256 = -56; 256 has no low bits set and
    // becomes 0.
    const ReadCase<signed char> schar[] = {{"200", -56}, {"-1", -1}, {"0x7F", 127}, {"256", 0}, {"010", 8}};
    // Plain char is read as a number and not as a letter: 321 - 256 = 65, which is 'A'.
    const ReadCase<char> plainChar[] = {{"65", 'A'}, {"0x41", 'A'}, {"321", 'A'}};
    // 300 - 256 = 44, and -1 becomes 255.
    const ReadCase<unsigned char> uchar[] = {{"300", 44}, {"-1", 255}, {"0xFF", 255}};
    // A minus sign wraps modulo 2^32, so "-1" gives 4294967295 and "-4294967295" gives 1. A
    // magnitude over the limit saturates instead: "4294967296" gives 4294967295 and not 0. In "-
    // 5" the blank after the sign ends the number before a digit is seen.
    const ReadCase<unsigned int> uint[] = {{"-1", 4294967295u},
                                           {"4294967295", 4294967295u},
                                           {"4294967296", 4294967295u},
                                           {"0xFFFFFFFF", 4294967295u},
                                           {"-4294967295", 1u},
                                           {"010", 8u},
                                           {"- 5", 0u},
                                           {" 42", 42u},
                                           {"x", 0u},
                                           {"999999999", 999999999u},
                                           {"1000000000", 1000000000u},
                                           {"123456789.5", 123456789u},
                                           {"0", 0u}};
    // long is the 32-bit number the files were written for.
    const ReadCase<long> slong[] = {{"0x7FFFFFFF", 2147483647L}, {"4294967296", 2147483647L}, {"-010", -10L}};
    // The 32-bit limit holds even where unsigned long has 64 bits: "-1" gives 4294967295, and
    // "99999999999" stops there too.
    const ReadCase<unsigned long> ulong[] = {{"-1", 4294967295UL}, {"99999999999", 4294967295UL}, {"7", 7UL}};
    // The 64-bit types have their own limits, so "4294967296" passes unchanged here although the
    // 32-bit types cut it to their maximum. Prefixes work as for int.
    const ReadCase<long long> sll[] = {{"0x7FFFFFFFFFFFFFFF", LLONG_MAX},
                                       {"-9223372036854775808", LLONG_MIN},
                                       {"99999999999999999999", LLONG_MAX},
                                       {"010", 8},
                                       {"4294967296", 4294967296LL}};
    // "020" is octal, two times eight, and so equals the hexadecimal "0x10".
    const ReadCase<unsigned long long> ull[] = {
        {"18446744073709551615", ULLONG_MAX}, {"-1", ULLONG_MAX}, {"0x10", 16}, {"020", 16}};
    ExpectReads(schar);
    ExpectReads(plainChar);
    ExpectReads(uchar);
    ExpectReads(uint);
    ExpectReads(slong);
    ExpectReads(ulong);
    ExpectReads(sll);
    ExpectReads(ull);
}

// The character types are written as numbers, 'A' as "65", which is the form their readers take
// back.
TEST(AttConvInteger, WrittenInDecimal) {
    EXPECT_EQ(Written<signed char>(-56), "-56");
    EXPECT_EQ(Written<char>('A'), "65");
    EXPECT_EQ(Written<unsigned char>(200), "200");
    EXPECT_EQ(Written<int>(-8), "-8");
    EXPECT_EQ(Written<long>(-2147483647L), "-2147483647");
    EXPECT_EQ(Written<unsigned int>(4294967295u), "4294967295");
    EXPECT_EQ(Written<unsigned long>(4294967295UL), "4294967295");
    // LLONG_MIN has no positive counterpart in long long, so a writer that negates the number
    // before printing its digits would overflow here.
    EXPECT_EQ(Written<long long>(LLONG_MIN), "-9223372036854775808");
    EXPECT_EQ(Written<unsigned long long>(ULLONG_MAX), "18446744073709551615");
}

TEST(AttConvInteger, LeavesErrnoAlone) {
    // The strtol family reports overflow by setting errno. Both texts below overflow their type,
    // so 1234 survives only if the converters avoid errno or put it back.
    errno = 1234;
    PropertyConvert<int, XString>::FromString("99999999999999999999");
    PropertyConvert<unsigned int, XString>::FromString("99999999999999999999");
    EXPECT_EQ(errno, 1234);
}

// The word true counts in any letter case, and so does any number other than zero. Other text is
// false: "yes" is no known word, and the blank at the end of "true " keeps it from matching.
TEST(AttConvBool, ReadsWordsAndNumbers) {
    const ReadCase<bool> cases[] = {{"TRUE", true},  {"true", true},   {"tRuE", true},  {"1", true},
                                    {"2", true},     {"-1", true},     {"False", false}, {"FALSE", false},
                                    {"0", false},    {"yes", false},   {"", false},      {"true ", false}};
    ExpectReads(cases);
}

// The Ex form leaves out a value equal to zero, which for bool is false; the plain form writes it.
// Reading gives zero for an absent attribute, so leaving it out loses nothing.
TEST(AttConvBool, ExOmitsFalsePlainWritesIt) {
    XmlNode node;
    bool t = true, f = false;
    // The first argument gives the direction for all these templates: 0 writes the variable to the
    // node, 1 reads the node into the variable.
    EXPECT_EQ(SerializeXmlAttCvtEx(0, node, "t", t), 1);
    // Writing returns 1 even when the value is left out, so the result doesn't tell whether the
    // attribute now exists.
    EXPECT_EQ(SerializeXmlAttCvtEx(0, node, "f", f), 1);
    EXPECT_EQ(Attr(node, "t"), "True");
    EXPECT_EQ(Attr(node, "f"), "<absent>");
    EXPECT_EQ(SerializeXmlAttCvt(0, node, "f", f), 1);
    EXPECT_EQ(Attr(node, "f"), "False");
    // Starts as true, so that the false below must come from the text "False".
    bool back = true;
    EXPECT_EQ(SerializeXmlAttCvt(1, node, "f", back), 1);
    EXPECT_FALSE(back);
}

// Floats are written in plain decimal without an exponent. Zeros at the end of the fraction are
// dropped down to one digit, so 12.25 stays as it is and 2 becomes "2.0". Six digits after the
// point are kept: 0.000001 survives, but 1e-7 becomes "0.0".
TEST(AttConvFloat, WrittenWithOneDigitAfterThePointAtLeast) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.1"}, {-3.0f, "-3.0"}, {1.5f, "1.5"}, {2.0f, "2.0"}, {100.0f, "100.0"},
                 {0.000001f, "0.000001"}, {1e-7f, "0.0"}, {12.25f, "12.25"}};
    for (const auto& c : cases) EXPECT_EQ(Written(c.value), c.text) << c.value;
}

TEST(AttConvFloat, ReadsAndZeroIsNotWritten) {
    EXPECT_FLOAT_EQ((PropertyConvert<float, XString>::FromString("1.5")), 1.5f);
    // A leading blank is skipped and the x ends the number, as with the integers.
    EXPECT_FLOAT_EQ((PropertyConvert<float, XString>::FromString(" -2.25x")), -2.25f);
    EXPECT_EQ((PropertyConvert<float, XString>::FromString("abc")), 0.0f);
    // Out of float's range: infinity, not an undefined conversion.
    EXPECT_TRUE(std::isinf(PropertyConvert<float, XString>::FromString("1e300")));
    XmlNode node;
    float zero = 0.0f;
    SerializeXmlAttCvtEx(0, node, "z", zero);
    EXPECT_EQ(Attr(node, "z"), "<absent>");
}

// A run of commas, semicolons, blanks and tabs counts as one separator between the numbers.
// Another character such as x ends the reading, so "12.5x7" leaves y at 0. A separator in front of
// the first number spoils both: ",7" gives (0, 0), not (0, 7).
TEST(AttConvPoint, ReadsTwoNumbersWithAnySeparators) {
    const struct {
        const char* text;
        float x, y;
    } cases[] = {{"12.5, 7", 12.5f, 7.0f}, {"12.5;7", 12.5f, 7.0f},  {"12.5 \t7", 12.5f, 7.0f},
                 {"12.5,;, 7", 12.5f, 7.0f}, {"12.5", 12.5f, 0.0f}, {"12.5x7", 12.5f, 0.0f},
                 {"abc", 0.0f, 0.0f},      {",7", 0.0f, 0.0f},     {"", 0.0f, 0.0f},
                 {"-1;abc", -1.0f, 0.0f}};
    for (const auto& c : cases) {
        cocos2d::CCPoint p = PropertyConvert<cocos2d::CCPoint, XString>::FromString(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
        // Sizes must follow the same text rules as points, with width in the place of x and height
        // in the place of y.
        cocos2d::CCSize s = PropertyConvert<cocos2d::CCSize, XString>::FromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.x) << c.text;
        EXPECT_FLOAT_EQ(s.height, c.y) << c.text;
    }
}

TEST(AttConvPoint, WrittenWithSemicolonAndZeroOmitted) {
    EXPECT_EQ(Written(cocos2d::CCPoint(12.5f, 7.0f)), "12.5;7.0");
    EXPECT_EQ(Written(cocos2d::CCSize(3.0f, 0.25f)), "3.0;0.25");
    XmlNode node;
    // The rule for leaving out a point looks at the stored numbers and not at their printed form.
    // A y of 1e-9 is too small for six decimals, yet its attribute must appear.
    cocos2d::CCPoint zero, nearZero(0.0f, 1e-9f);
    SerializeXmlAttCvtEx(0, node, "zero", zero);
    SerializeXmlAttCvtEx(0, node, "near", nearZero);
    EXPECT_EQ(Attr(node, "zero"), "<absent>");
    // Only an exact (0, 0) is the zero value.
    EXPECT_NE(Attr(node, "near"), "<absent>");
}

// Integer points differ from float points in two ways: a blank follows the semicolon when they are
// written, and their numbers are decimal, so "010" is 10. In "0x10 3" the first number stops after
// its 0, and since x is no separator the second stays 0.
TEST(AttConvPoint, IntegerPointRoundTrip) {
    EXPECT_EQ(Written(TPoint<long>(3, 0)), "3; 0");
    TPoint<long> back = PropertyConvert<TPoint<long>, XString>::FromString("3; 0");
    EXPECT_EQ(back, TPoint<long>(3, 0));
    EXPECT_EQ((PropertyConvert<TPoint<long>, XString>::FromString("5,-6")), TPoint<long>(5, -6));
    EXPECT_EQ((PropertyConvert<TPoint<long>, XString>::FromString("010\t9")), TPoint<long>(10, 9));
    EXPECT_EQ((PropertyConvert<TPoint<long>, XString>::FromString("0x10 3")), TPoint<long>(0, 0));
    EXPECT_EQ((PropertyConvert<TPoint<long>, XString>::FromString("99999999999;1")), TPoint<long>(INT32_MAX, 1));
    // Leading zeros, signs and a leading blank are accepted, and a second part without digits
    // gives 0. The large numbers must come out exact, as 1234567890 still fits 32 bits.
    const struct {
        const char* text;
        TPoint<long> point;
    } pairs[] = {
        {"123456789,987654321", TPoint<long>(123456789, 987654321)},
        {"1234567890;5", TPoint<long>(1234567890, 5)},
        {"007,08", TPoint<long>(7, 8)},
        {"12 abc", TPoint<long>(12, 0)},
        {" 3,4", TPoint<long>(3, 4)},
        {"+3,-4", TPoint<long>(3, -4)},
    };
    for (const auto& c : pairs)
        EXPECT_EQ((PropertyConvert<TPoint<long>, XString>::FromString(c.text)), c.point) << c.text;
    XmlNode node;
    TPoint<long> zero;
    SerializeXmlAttCvtEx(0, node, "p", zero);
    EXPECT_EQ(Attr(node, "p"), "<absent>");
}

TEST(AttConvGuid, ThirdGroupSmallOthersCapital) {
    EXPECT_EQ(Written(kGuid), kGuidText);
    EXPECT_EQ((PropertyConvert<_GUID, XString>::FromString(kGuidText)), kGuid);
    // Reading ignores letter case, so GUID text with other capitals still finds the same record.
    EXPECT_EQ((PropertyConvert<_GUID, XString>::FromString("0123abcd-4567-ABCD-89ef-0123456789ab")), kGuid);
    // Text that breaks off after the third group gives the zero GUID, not one filled in half.
    EXPECT_EQ((PropertyConvert<_GUID, XString>::FromString("0123ABCD-4567-abcd")), _GUID{});
    XmlNode node;
    _GUID zero{};
    SerializeXmlAttCvtEx(0, node, "ex", zero);
    // The plain form writes even the zero GUID in full, while the Ex form above leaves it out.
    SerializeXmlAttCvt(0, node, "plain", zero);
    EXPECT_EQ(Attr(node, "ex"), "<absent>");
    EXPECT_EQ(Attr(node, "plain"), "00000000-0000-0000-0000-000000000000");
}

// The text puts the count first and the pair puts the GUID first, so "3*" plus the GUID becomes
// P(guid, 3). Blanks around the star are accepted but not written.
TEST(AttConvGuid, CountedGuidPair) {
    typedef std::pair<_GUID, int> P;
    const std::string withGuid = std::string("3*") + kGuidText;
    const std::string spaced = std::string("3 * ") + kGuidText;
    EXPECT_EQ((PropertyConvert<P, XString>::FromString(withGuid.c_str())), P(kGuid, 3));
    EXPECT_EQ((PropertyConvert<P, XString>::FromString(spaced.c_str())), P(kGuid, 3));
    // Without a star the whole text is the count and the GUID stays zero.
    EXPECT_EQ((PropertyConvert<P, XString>::FromString("3")), P(_GUID{}, 3));
    // The count is decimal, so "0x3" stops at the x and counts as 0.
    EXPECT_EQ((PropertyConvert<P, XString>::FromString("0x3*")), P(_GUID{}, 0));
    EXPECT_EQ(Written(P(kGuid, -2)), std::string("-2*") + kGuidText);
}

// Empty pieces between semicolons add no element, but a written 0 does: "0;1" gives two elements
// and ";;9" gives one. Each piece follows the prefix rules of the single number, so "0x10;010"
// gives 16 and 8.
TEST(AttConvVector, UnsignedListsSkipEmptyPieces) {
    const struct {
        const char* text;
        std::vector<unsigned int> expected;
    } cases[] = {{"5;;7;", {5, 7}},     {"1;;3;", {1, 3}}, {"", {}},     {";", {}},
                 {"0x10;010", {16, 8}}, {"4", {4}},        {";;9", {9}}, {"0;1", {0, 1}}};
    for (const auto& c : cases) {
        EXPECT_EQ((PropertyGridEditor::UIntVectorConvert<XString>::FromString(c.text)), c.expected) << c.text;
        XmlNode node;
        node.AddAttrib("v") = c.text;
        // The 99 must be gone afterwards: reading replaces the list and doesn't append to it.
        std::vector<unsigned int> v{99};
        EXPECT_EQ(SerializeXmlAttCvtEx(1, node, "v", v), 1);
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

// A zero element is written as nothing but its semicolon, and the reader skips empty pieces, so
// {1, 0, 3} becomes "1;;3;" and comes back as {1, 3}. Don't store lists this way if the positions
// or the number of elements matter.
TEST(AttConvVector, ZeroElementsWrittenAsBareSeparators) {
    XmlNode node;
    std::vector<unsigned int> v{1, 0, 3};
    SerializeXmlAttCvtEx(0, node, "u", v);
    EXPECT_EQ(Attr(node, "u"), "1;;3;");
    std::vector<unsigned int> back;
    SerializeXmlAttCvtEx(1, node, "u", back);
    EXPECT_EQ(back, (std::vector<unsigned int>{1, 3}));

    std::vector<unsigned int> empty;
    SerializeXmlAttCvtEx(0, node, "e", empty);
    EXPECT_EQ(Attr(node, "e"), "<absent>");
    // The empty list wrote no attribute, so this reads an absent one: the result is 0 and the old
    // element is cleared.
    std::vector<unsigned int> stale{4};
    EXPECT_EQ(SerializeXmlAttCvtEx(1, node, "e", stale), 0);
    EXPECT_TRUE(stale.empty());

    // For strings the zero value is the empty string, so the middle name leaves just its
    // semicolon.
    std::vector<XString> names{"a", "", "b"};
    SerializeXmlAttCvtEx(0, node, "s", names);
    EXPECT_EQ(Attr(node, "s"), "a;;b;");

    std::vector<int> signedList{-1, 0, 2};
    SerializeXmlAttCvtEx(0, node, "i", signedList);
    EXPECT_EQ(Attr(node, "i"), "-1;;2;");
}

TEST(AttConvVector, GuidAndPairListsRoundTrip) {
    // Small distinct bytes show the order in the written text: 4 and 5 form the fourth group, 6 to
    // 11 the last one.
    const _GUID other = MakeGuid(1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11});
    XmlNode node;
    std::vector<_GUID> guids{kGuid, _GUID{}, other};
    // The GUID list names its converter as a further argument, and the reading call must name the
    // same one. The pair and string lists below work without it.
    SerializeXmlAttCvtEx(0, node, "g", guids, PropertyGridEditor::GuidVectorConvert<XString>());
    EXPECT_EQ(Attr(node, "g"), std::string(kGuidText) + ";;00000001-0002-0003-0405-060708090A0B;");
    std::vector<_GUID> backGuids;
    SerializeXmlAttCvtEx(1, node, "g", backGuids, PropertyGridEditor::GuidVectorConvert<XString>());
    // The zero GUID in the middle was written as an empty piece and is skipped on reading, so
    // other moves from index 2 to index 1.
    ASSERT_EQ(backGuids.size(), 2u);
    EXPECT_EQ(backGuids[0], kGuid);
    EXPECT_EQ(backGuids[1], other);

    // No element here is a zero pair, so the list comes back with the same length and order.
    std::vector<std::pair<_GUID, int>> drops{{kGuid, 3}, {other, 1}};
    SerializeXmlAttCvtEx(0, node, "d", drops);
    std::vector<std::pair<_GUID, int>> backDrops;
    EXPECT_EQ(SerializeXmlAttCvtEx(1, node, "d", backDrops), 1);
    EXPECT_EQ(backDrops, drops);

    std::vector<XString> names;
    node.AddAttrib("n") = "a;b;;c";
    SerializeXmlAttCvtEx(1, node, "n", names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], "c");
}

// In arrays an empty piece keeps its position and gives 0, unlike in lists: ";;3" puts 3 at index
// 2. Short text leaves the remaining entries 0, and pieces after the sixth are ignored.
TEST(AttConvArray, SixEntriesFromShortOrLongText) {
    typedef std::array<int, 6> A;
    const struct {
        const char* text;
        A expected;
    } cases[] = {{"1;2", {{1, 2, 0, 0, 0, 0}}},          {";;3", {{0, 0, 3, 0, 0, 0}}},
                 {"1;2;3;4;5;6;7", {{1, 2, 3, 4, 5, 6}}}, {"", {{0, 0, 0, 0, 0, 0}}},
                 {"0x10;;-1", {{16, 0, -1, 0, 0, 0}}},  {"1;;;;;2;", {{1, 0, 0, 0, 0, 2}}}};
    for (const auto& c : cases) {
        XmlNode node;
        node.AddAttrib("a") = c.text;
        // The nines must all be overwritten, including the entries for which the text has no
        // piece.
        A a{{9, 9, 9, 9, 9, 9}};
        SerializeXmlAttCvtEx(1, node, "a", a);
        EXPECT_EQ(a, c.expected) << c.text;
    }
}

// One non-zero entry is enough to write all six. The array {1, 0, 0, 0, 0, 2} gives "1;;;;;2;",
// with a semicolon after each entry, and since empty pieces hold their place it reads back
// unchanged.
TEST(AttConvArray, WrittenUnlessAllZero) {
    XmlNode node;
    std::array<int, 6> a{{1, 0, 0, 0, 0, 2}}, zero{};
    SerializeXmlAttCvtEx(0, node, "a", a);
    SerializeXmlAttCvtEx(0, node, "z", zero);
    EXPECT_EQ(Attr(node, "a"), "1;;;;;2;");
    EXPECT_EQ(Attr(node, "z"), "<absent>");
    std::array<int, 6> back{};
    SerializeXmlAttCvtEx(1, node, "a", back);
    EXPECT_EQ(back, a);
}

TEST(AttConvBuffer, Base64BytesHandedToTheCaller) {
    typedef std::pair<void*, long> B;
    char hello[] = "hello";
    // Five bytes make one full group of three and a rest of two, hence eight characters with one =
    // at the end.
    EXPECT_EQ(Written(B(hello, 5)), "aGVsbG8=");
    // A null pointer or a negative length gives empty text, and the memory is not read.
    EXPECT_EQ(Written(B(nullptr, 5)), "");
    EXPECT_EQ(Written(B(hello, -1)), "");

    // The converter allocates the bytes and hands them over. The caller must release them with
    // delete[] as unsigned char, as below, since void* can't be deleted.
    B back = PropertyConvert<B, XString>::FromString("aGVsbG8=");
    ASSERT_NE(back.first, nullptr);
    ASSERT_EQ(back.second, 5);
    EXPECT_EQ(std::memcmp(back.first, "hello", 5), 0);
    delete[] static_cast<unsigned char*>(back.first);

    // Empty text gives a null pointer with length 0, so there is nothing to release.
    B none = PropertyConvert<B, XString>::FromString("");
    EXPECT_EQ(none.first, nullptr);
    EXPECT_EQ(none.second, 0);
}

// The variables start with other values because reading an absent attribute must return 0 and also
// overwrite them with zero. Callers can't keep a default by setting it before the read.
TEST(AttConvSerialize, AbsentGivesZeroNotTheOldValue) {
    XmlNode node;
    int i = 5;
    XString s("x");
    cocos2d::CCPoint p(1, 2);
    EXPECT_EQ(SerializeXmlAttCvtEx(1, node, "i", i), 0);
    EXPECT_EQ(SerializeXmlAttCvt(1, node, "s", s), 0);
    EXPECT_EQ(SerializeXmlAttCvtEx(1, node, "p", p), 0);
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(p.x, 0.0f);
    AttConvTestKind k = kAttConvSeven;
    EXPECT_EQ(SerializeXmlEnumAtt(1, node, "k", k), 0);
    EXPECT_EQ(k, kAttConvNone);
}

TEST(AttConvSerialize, NamesAreCaseSensitiveAndMalformedTextCountsAsPresent) {
    XmlParse doc;
    const char* text = "<r Level=\"010\" bad=\"abc\" name=\"Ann\" kind=\"7\" pos=\"1.5,2\"/>";
    // The length -1 goes with text that ends at its NUL. TextEndsAtANul passes a real length,
    // because its text has a NUL inside.
    ASSERT_NE(doc.Parse(text, static_cast<unsigned long>(-1)), nullptr);
    int level = 0, lower = 3, bad = 3;
    EXPECT_EQ(SerializeXmlAttCvtEx(1, doc, "Level", level), 1);
    EXPECT_EQ(level, 8);
    // The lookup for "level" must not find "Level", so lower goes from 3 to 0.
    EXPECT_EQ(SerializeXmlAttCvtEx(1, doc, "level", lower), 0);
    EXPECT_EQ(lower, 0);
    // Text that is no number still returns 1 with the value 0, so a caller can't detect bad input
    // from the result.
    EXPECT_EQ(SerializeXmlAttCvtEx(1, doc, "bad", bad), 1);
    EXPECT_EQ(bad, 0);
    XString name;
    SerializeXmlAttCvtEx(1, doc, "name", name);
    EXPECT_EQ(name, "Ann");
    AttConvTestKind k = kAttConvNone;
    EXPECT_EQ(SerializeXmlEnumAtt(1, doc, "kind", k), 1);
    EXPECT_EQ(k, kAttConvSeven);
    cocos2d::CCPoint pos;
    SerializeXmlAttCvtEx(1, doc, "pos", pos);
    EXPECT_FLOAT_EQ(pos.x, 1.5f);
    EXPECT_FLOAT_EQ(pos.y, 2.0f);
}

// A text attribute holding a NUL reads as the text before it, as the
// converter of C strings reads it.
TEST(AttConvSerialize, TextEndsAtANul) {
    XmlParse doc;
    // An array and not a pointer, so that sizeof counts past the inner NUL; the 1 taken off below
    // is the terminator. The escape ends before b, which is no octal digit.
    const char text[] = "<r n=\"a\0b\" m=\"plain\"/>";
    ASSERT_NE(doc.Parse(text, sizeof(text) - 1), nullptr);
    // The parser keeps all three characters, so the cut to "a" below is the work of the
    // conversion.
    ASSERT_EQ(doc.FindAttrib("n")->GetLength(), 3);
    XString n("old"), m;
    EXPECT_EQ(SerializeXmlAttCvtEx(1, doc, "n", n), 1);
    EXPECT_EQ(n.GetLength(), 1);
    EXPECT_EQ(n, "a");
    EXPECT_EQ(SerializeXmlAttCvtEx(1, doc, "m", m), 1);
    EXPECT_EQ(m, "plain");
}

TEST(AttConvSerialize, WritingReplacesAndZeroRules) {
    XmlNode node;
    node.AddAttrib("n") = "old";
    int n = 12, zero = 0;
    SerializeXmlAttCvtEx(0, node, "n", n);
    EXPECT_EQ(Attr(node, "n"), "12");
    // Writing to a name that exists replaces its text and adds no second attribute.
    EXPECT_EQ(node.m_Attribs.size(), 1u);
    SerializeXmlAttCvtEx(0, node, "z", zero);
    EXPECT_EQ(Attr(node, "z"), "<absent>");
    // The same zero that the Ex form left out appears as "0" through the plain form.
    SerializeXmlAttCvt(0, node, "z", zero);
    EXPECT_EQ(Attr(node, "z"), "0");

    AttConvTestKind none = kAttConvNone, seven = kAttConvSeven;
    SerializeXmlEnumAtt(0, node, "k0", none);
    SerializeXmlEnumAtt(0, node, "k7", seven);
    EXPECT_EQ(Attr(node, "k0"), "<absent>");
    EXPECT_EQ(Attr(node, "k7"), "7");
    // Enum values are written as signed 32-bit numbers, so 4294967295 becomes "-1". Reading gives
    // back the same 32 bits, and the unsigned variable holds the old value again.
    unsigned int big = 4294967295u;
    SerializeXmlEnumAtt(0, node, "u", big);
    EXPECT_EQ(Attr(node, "u"), "-1");
    unsigned int back = 0;
    SerializeXmlEnumAtt(1, node, "u", back);
    EXPECT_EQ(back, 4294967295u);
}

TEST_F(AttConvDate, ThreeDateFormsGiveTheSameLocalTime) {
    // 2014-05-20 08:30:00 at UTC+8.
    const long long t = 1400545800LL;
    // The 30600 seconds are 8 h 30 min, 8 * 3600 + 30 * 60. The 28800 are the eight hours of the
    // zone, which turn midnight UTC into local midnight. Missing time parts count as 0. Day 0
    // means the day before the first, so "2014/5/0" is April 30.
    const struct {
        const char* text;
        long long expected;
    } cases[] = {
        {"2014/5/20 8:30:00", t},
        {"2014-5-20 8:30:00", t},
        {"2014.5.20 8:30:00", t},
        {"2014/5/20 \t 8:30:00", t},
        {"2014/05/20 08:30", t},
        {"2014/5/20", t - 30600},                 // midnight
        {"2014/5/0", 1398816000LL - 28800},       // day 0: the last day of April
        {"", -2209075200LL - 28800},              // the year 1900, day 0: 1899-12-31
        {"1800/1/1 0:0:0", -2208988800LL - 28800},  // years up to 1900 give 1900
    };
    for (const auto& c : cases)
        EXPECT_EQ((PropertyGridEditor::DateConvert<XString>::FromString(c.text)), c.expected) << c.text;
}

// Durations don't depend on the time zone, so this test does without the date fixture.
TEST(AttConvDuration, DaysHoursMinutesSeconds) {
    // 86400 + 7200 + 180 + 4 = 93784 seconds, the value of one day, 2 hours, 3 minutes and 4
    // seconds.
    const int full = 86400 + 2 * 3600 + 3 * 60 + 4;
    // The parts are taken in order, days first, so a lone "90" means 90 days and not seconds, and
    // missing parts count as 0. With 99999999 days the seconds exceed int and stop at INT_MAX; the
    // negative row stops at INT_MIN.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"1天2时3分4秒", full}, {"1 02:03:04", full}, {"1\t\t02:03:04", full}, {"90", 90 * 86400},
        {"", 0},               {"0 0:0:59", 59},      {"1天2时", 93600},        {"-1 00:00:00", -86400},
        {"99999999", INT_MAX}, {"-99999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ((PropertyGridEditor::TimeSecondConvert<int, XString>::FromString(c.text)), c.expected) << c.text;
}

}  // namespace attributeconverters_test

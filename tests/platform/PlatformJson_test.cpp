// The shell's JSON: what parses and what does not, the bounds, the members as
// texts, and the pretty-printed writing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/PlatformJson.h"

namespace platformjson_test {

using Tessarine::PlatformJson;

// Feeds texts to the parser and checks accepted and rejected input, member lookup, and writing
// followed by parsing again. Each table row runs as its own test and is passed with its length, so
// a NUL byte counts as content. jsonToDictionary takes a C string instead and also demands an
// object at the top.
struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
};

class PlatformJsonParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PlatformJsonParse, AcceptsOnlyJson) {
    const ParseCase& c = GetParam();
    PlatformJson value;
    EXPECT_EQ(PlatformJson::Parse(c.text.data(), c.text.size(), value), c.ok) << c.text;
    // A rejected text must leave the value null, so a caller never sees the part read before the
    // error, such as the object begun in {"uid":.
    if (!c.ok) {
        EXPECT_EQ(value.type(), PlatformJson::kNull);
    }
}

// Row names become test name suffixes, so they must be unique and alphanumeric. NulInside spans 8
// bytes: 7 of valid JSON, then a NUL that does not pass as trailing space. TooLong is two quotes
// longer than kMaxTextLength.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlatformJsonParse,
    ::testing::Values(ParseCase{"Object", "{\"uid\":\"1\",\"token\":\"t\"}", true},
                      ParseCase{"Spaces", " \r\n\t{ \"a\" : [ 1 , -2.5e3 , true , false , null ] } \n", true},
                      ParseCase{"EmptyObject", "{}", true}, ParseCase{"EmptyArray", "[]", true},
                      ParseCase{"Scalar", "\"text\"", true}, ParseCase{"Number", "0", true},
                      ParseCase{"Empty", "", false}, ParseCase{"OnlySpace", "  ", false},
                      ParseCase{"Cut", "{\"uid\":", false}, ParseCase{"TrailingComma", "{\"a\":1,}", false},
                      ParseCase{"SingleQuotes", "{'a':1}", false}, ParseCase{"BareName", "{a:1}", false},
                      ParseCase{"TwoValues", "{} {}", false}, ParseCase{"LeadingZero", "01", false},
                      ParseCase{"BadEscape", "\"\\x\"", false}, ParseCase{"ControlInString", "\"a\nb\"", false},
                      ParseCase{"ShortUnicode", "\"\\u12\"", false}, ParseCase{"Cancel", "login-cancel", false},
                      ParseCase{"NulInside", std::string("{\"a\":1}\0", 8), false},
                      ParseCase{"Deep", std::string(PlatformJson::kMaxDepth, '[') +
                                            std::string(PlatformJson::kMaxDepth, ']'),
                                true},
                      ParseCase{"TooDeep", std::string(PlatformJson::kMaxDepth + 1, '[') +
                                               std::string(PlatformJson::kMaxDepth + 1, ']'),
                                false},
                      ParseCase{"VeryDeep", std::string(100000, '['), false},
                      ParseCase{"TooLong", "\"" + std::string(PlatformJson::kMaxTextLength, 'a') + "\"", false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(PlatformJsonMembers, TextsOfStringsAndNumbers) {
    PlatformJson value;
    const std::string text =
        "{\"s\":\"a\\\"b\\\\c\\/d\\n\",\"n\":-12.5,\"b\":true,\"o\":{},\"u\":\"\\u4e2d\\ud83d\\ude00\\ud800x\",\"s\":\"second\"}";
    ASSERT_TRUE(PlatformJson::Parse(text.data(), text.size(), value));
    EXPECT_EQ(value.memberText("s"), "a\"b\\c/d\n") << "the first of a repeated name";
    EXPECT_EQ(value.memberText("n"), "-12.5");
    // A boolean or an object gives the same empty text as a missing name; only member() tells them
    // apart.
    EXPECT_EQ(value.memberText("b"), "");
    EXPECT_TRUE(value.member("b")->boolValue());
    EXPECT_EQ(value.memberText("o"), "");
    EXPECT_EQ(value.memberText("missing"), "");
    EXPECT_EQ(value.memberText("u"), "\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBDx");
}

TEST(PlatformJsonDictionary, OnlyObjects) {
    PlatformJson value;
    EXPECT_TRUE(Tessarine::jsonToDictionary("{\"uid\":\"1\"}", value));
    EXPECT_EQ(value.memberText("uid"), "1");
    // Valid JSON, but an array. The value still holds the object parsed above, so the null type
    // checked next shows that a refusal also clears earlier content.
    EXPECT_FALSE(Tessarine::jsonToDictionary("[1]", value));
    EXPECT_EQ(value.type(), PlatformJson::kNull);
    EXPECT_FALSE(Tessarine::jsonToDictionary("login-cancel", value));
    EXPECT_FALSE(Tessarine::jsonToDictionary(nullptr, value));
}

TEST(PlatformJsonWrite, PrettyPrinted) {
    PlatformJson object = PlatformJson::MakeObject();
    object.addString("appKey", "k");
    object.addString("ctl", std::string("\t\x01\"", 3));
    std::string text;
    ASSERT_TRUE(Tessarine::toJSONData(object, text));
    EXPECT_EQ(text, "{\n  \"appKey\" : \"k\",\n  \"ctl\" : \"\\t\\u0001\\\"\"\n}");
    PlatformJson back;
    // Reading back works only because the writer escaped the control characters: the parser
    // refuses a raw one inside a string.
    ASSERT_TRUE(Tessarine::jsonToDictionary(text.c_str(), back));
    EXPECT_EQ(back.memberText("ctl"), std::string("\t\x01\"", 3));

    const std::string nested = "{\"a\":[1,{\"b\":[]}],\"c\":{}}";
    PlatformJson value;
    ASSERT_TRUE(PlatformJson::Parse(nested.data(), nested.size(), value));
    // Each level indents by two spaces, while empty arrays and objects stay closed on one line.
    EXPECT_EQ(value.ToPrettyText(), "{\n  \"a\" : [\n    1,\n    {\n      \"b\" : []\n    }\n  ],\n  \"c\" : {}\n}");
}

}  // namespace platformjson_test

/*
 * Checks how a visit to a famous person becomes text: the log line, the scene text, the progress
 * step of a meeting and the talks rewritten in an animation script. The text functions fetch their
 * templates through a lookup that reads the fixture's map, so a test changes a template by writing
 * to the map before the call. Two records, the visitor and the person met, supply names, pictures
 * and relation values. A template whose conversions don't fit the arguments must give empty text
 * and a log entry naming its key. The talk tests compare whole talks joined into one string.
 */
#include "ui/screens/hero/FamousVisitTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/VIUnknown.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "tables/MissionAttribute.h"

namespace {

using kdx_singlebyte::XString;
using namespace Tessarine::famous_visit_texts;

// GoogleTest builds a new fixture for each test, so changed templates and records don't reach the
// next one. Only the static log text lives on, and SetUp empties it.
class FamousVisitTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The conversions match the arguments in number and kind: talk2 takes a name, an amount
        // and an item name. The prefixes get, ok and fail show in a rewritten talk which result
        // chose the template, and the digit shows which talk.
        texts = {
            {"Record/talk0/words0", "%s访%s不遇"},
            {"Record/talk1/words1", "%s遇%s，%s好感大增"},
            {"Record/talk2/words2", "%s带回%d个%s"},
            {"Record/talk3/words3", "%s一无所获"},
            {"Record/talk4/words4", "%s损失%d铜钱"},
            {"Record/talk5/words5", "%s结识%s，%s愿结交"},
            {"Visit/famousget/talk/Words0", "get0 %s"},
            {"Visit/famousget/talk1/Words1", "get1 %s"},
            {"Visit/famoussuccess/talk/Words0", "ok0 %s"},
            {"Visit/famoussuccess/talk1/Words1", "ok1 %s"},
            {"Visit/famoussuccess/talk3/Words3", "ok3 %s"},
            {"Visit/famousfail/talk/Words0", "fail0 %s"},
            {"Visit/famousfail/talk1/Words1", "fail1 %s"},
            {"VisitScene/talk0/famous0", "%s出发"},
            {"VisitScene/talk1/famous1", "%s到了%s"},
            {"VisitScene/talk2/famous2", "100%s"},
        };
        // The map is searched at call time, and a key it lacks gives an empty string. The closure
        // holds this, so it must not outlive the fixture.
        config = [this](const char* key) {
            auto found = texts.find(key);
            return found == texts.end() ? XString() : XString(found->second.c_str());
        };
        visitor.CreateInstance(Tessarine::_Ctor());
        visitor->Name = "李白";
        visitor->ICONWAYS = "head/libai.png";
        // The visitor's relation is the gain of one meeting, and the met person's is the least
        // value that shows a step. 30 and 20 differ so that MeetStep can tell them apart.
        visitor->Relation = 30;
        met.CreateInstance(Tessarine::_Ctor());
        met->Name = "杜甫";
        met->ICONWAYS = "head/dufu.png";
        met->Relation = 20;
        met->nStateValue[0] = 100;
        // The lambda captures nothing, which is why the text it appends to has to be static.
        cocos2d::CCSetLogHandler([](const char* line) { logged += line; });
        logged.clear();
    }
    void TearDown() override { cocos2d::CCSetLogHandler(nullptr); }

    // The amount serves two types: a count of goods for type 1 and coins for type 3.
    Tessarine::VisitEventInfo Entry(uint32_t type, uint32_t result, uint32_t amount = 0) {
        Tessarine::VisitEventInfo e;
        e.nEvent = type;
        e.nSuccess = result;
        e.nMoney = amount;
        return e;
    }

    std::map<std::string, std::string> texts;
    ConfigLookup config;
    REF<Tessarine::FamousAttribute> visitor;
    REF<Tessarine::FamousAttribute> met;
    static std::string logged;
};

std::string FamousVisitTextsTest::logged;

// For type 0 the result picks the template: 2 takes talk1, 1 takes talk5 and 0 takes talk0. Types
// 1, 2 and 3 take talk2, talk3 and talk4 with icons 4, 5 and 6, and type 4 has neither icon nor
// text.
TEST_F(FamousVisitTextsTest, LogLineByTypeAndResult) {
    struct Case {
        uint32_t type, result, amount;
        bool acquainted;
        int icon;
        const char* text;
    } cases[] = {
        {0, 2, 0, true, 2, "李白遇杜甫，杜甫好感大增"},
        {0, 1, 0, true, 2, "李白结识杜甫，杜甫愿结交"},
        // The recruiting line names the meeting only for an acquainted visitor.
        {0, 1, 0, false, 2, ""},
        {0, 0, 0, true, 3, "李白访杜甫不遇"},
        {1, 0, 3, true, 4, "李白带回3个竹叶青"},
        {2, 0, 0, true, 5, "李白一无所获"},
        {3, 0, 250, true, 6, "李白损失250铜钱"},
        {4, 0, 0, true, kNoIcon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.result));
        const LogLine line =
            VisitLogLine(Entry(c.type, c.result, c.amount), visitor.get(), met.get(), "竹叶青", c.acquainted, config);
        EXPECT_EQ(line.icon, c.icon);
        EXPECT_STREQ(line.text.c_str(), c.text);
    }
}

TEST_F(FamousVisitTextsTest, LogLineWithoutRecordsStaysEmpty) {
    // A meeting whose person has no record shows nothing at all.
    LogLine line = VisitLogLine(Entry(0, 2), visitor.get(), nullptr, nullptr, true, config);
    EXPECT_EQ(line.icon, kNoIcon);
    EXPECT_TRUE(line.text.IsEmpty());
    // Goods without an item record keep the icon, not the text.
    line = VisitLogLine(Entry(1, 0, 2), visitor.get(), nullptr, nullptr, true, config);
    EXPECT_EQ(line.icon, 4);
    EXPECT_TRUE(line.text.IsEmpty());
    // Type 2 names nobody but the visitor, and without that record even the icon goes.
    line = VisitLogLine(Entry(2, 0), nullptr, met.get(), nullptr, true, config);
    EXPECT_EQ(line.icon, kNoIcon);
}

TEST_F(FamousVisitTextsTest, TemplatesWithOtherConversionsAreNotUsed) {
    struct Case {
        const char* key;
        const char* format;
        uint32_t type, result;
    } cases[] = {
        {"Record/talk0/words0", "%s%s%s", 0, 0},       // one argument too many
        {"Record/talk2/words2", "%s%s%s", 1, 0},       // a number read as text
        {"Record/talk4/words4", "%s%n", 3, 0},         // writes through an argument
        {"Record/talk3/words3", "%2$s", 2, 0},         // a slot beyond the arguments
        {"Record/talk1/words1", "%s%s%s%s", 0, 2},     // reads past the arguments
        {"Record/talk2/words2", "%s%++*s", 1, 0},      // the amount as a field width
        {"Record/talk4/words4", "%s%999d", 3, 0},      // a field too wide to print
        {"Record/talk2/words2", "%3$s%1$s", 1, 0},     // the amount left unread
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The map is not reset between cases, so a bad template stays in it; each case writes its
        // own key before the call.
        texts[c.key] = c.format;
        // Three cases share the talk2 key, so an entry left from an earlier one would satisfy the
        // search below.
        logged.clear();
        const LogLine line = VisitLogLine(Entry(c.type, c.result, 7), visitor.get(), met.get(), "酒", true, config);
        EXPECT_TRUE(line.text.IsEmpty());
        EXPECT_NE(logged.find(c.key), std::string::npos);
    }
    // "%%" is no conversion; widths are kept.
    texts["Record/talk4/words4"] = "%s少了%5d%%";
    // 42 in a field of five gets three leading spaces, and "%%" prints one percent sign.
    EXPECT_STREQ(VisitLogLine(Entry(3, 0, 42), visitor.get(), met.get(), nullptr, true, config).text.c_str(),
                 "李白少了   42%");
    // Slots in another order, when every argument is read.
    texts["Record/talk2/words2"] = "%3$s×%2$d：%1$s";
    EXPECT_STREQ(VisitLogLine(Entry(1, 0, 3), visitor.get(), met.get(), "酒", true, config).text.c_str(),
                 "酒×3：李白");
}

TEST_F(FamousVisitTextsTest, NumbersAboveIntStayPositive) {
    // 4294967295 doesn't fit the int that %d reads and would print as -1, so the amount is capped
    // at 2147483647.
    EXPECT_STREQ(VisitLogLine(Entry(3, 0, 0xFFFFFFFFu), visitor.get(), met.get(), nullptr, true, config).text.c_str(),
                 "李白损失2147483647铜钱");
}

// Every line ends in a line break, even an empty one: when the second template is refused, the
// third line still stands third. The third is copied as it is, so its %s survives.
TEST_F(FamousVisitTextsTest, SceneTextHasThreeLinesAndTheLastIsNoFormat) {
    EXPECT_STREQ(VisitSceneText(*visitor, "集市", config).c_str(), "李白出发\r\n李白到了集市\r\n100%s\r\n");
    texts["VisitScene/talk1/famous1"] = "%d";
    EXPECT_STREQ(VisitSceneText(*visitor, "集市", config).c_str(), "李白出发\r\n\r\n100%s\r\n");
}

// The step ends at relation / threshold and starts one gain of 30 earlier, but not below 0: 80 of
// 100 runs from 0.5 to 0.8, and 20 of 100 from 0 to 0.2. For an acquainted person it runs from 1 -
// 0.3 to 1, whatever the relation of 500 would give.
TEST_F(FamousVisitTextsTest, MeetStep) {
    struct Case {
        uint32_t relation;
        bool acquainted;
        uint32_t threshold;
        float from, to;
        const char* text;
    } cases[] = {
        // Not acquainted yet, at or past the person's own relation: the gain.
        {80, false, 100, 0.5f, 0.8f, "80/100"},
        {20, false, 100, 0.0f, 0.2f, "20/100"},
        // Below it: an empty step.
        {10, false, 100, 0.0f, 0.0f, ""},
        // Acquainted: the last gain up to full.
        {500, true, 100, 0.7f, 1.0f, "100/100"},
        // No threshold: nothing to divide by.
        {80, false, 0, 0.0f, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation);
        // State value 0 of the met person is the divisor and the second number of the text.
        met->nStateValue[0] = c.threshold;
        const MeetStep step = VisitMeetStep(*visitor, *met, c.relation, c.acquainted);
        EXPECT_FLOAT_EQ(step.from, c.from);
        EXPECT_FLOAT_EQ(step.to, c.to);
        EXPECT_STREQ(step.text.c_str(), c.text);
    }
}

// Adds scripts whose talks start as "w0|black|n", "w1|black|n" and so on, so a field that was not
// rewritten can be recognised.
class VisitTalksTest : public FamousVisitTextsTest {
protected:
    REF<Tessarine::MissionAnimateAttribute> Script(size_t talks) {
        REF<Tessarine::MissionAnimateAttribute> s;
        s.CreateInstance(Tessarine::_Ctor());
        for (size_t i = 0; i < talks; ++i) {
            Tessarine::MissionAnimateAttribute_SingleTalk t;
            t.Words = ("w" + std::to_string(i)).c_str();
            t.Head = "black";
            t.Name = "n";
            s->talks.push_back(t);
        }
        return s;
    }
    std::string Talk(const Tessarine::MissionAnimateAttribute& s, size_t i) {
        const auto& t = s.talks[i];
        return std::string(t.Words.c_str()) + "|" + t.Head.c_str() + "|" + t.Name.c_str();
    }
};

// Talk 0 gets the visitor's face and name, talk 2 those of the person met. Talks 1 and 3 get the
// head "hero" but keep their name. Talk 4 changes only for result 2, which also gives talk 3 new
// words with the visitor's name.
TEST_F(VisitTalksTest, RewritesByResult) {
    REF<Tessarine::MissionAnimateAttribute> s = Script(5);
    RewriteVisitTalks(*s, 1, *visitor, *met, config);
    EXPECT_EQ(Talk(*s, 0), "get0 杜甫|head/libai.png|李白");
    EXPECT_EQ(Talk(*s, 1), "get1 杜甫|hero|n");
    EXPECT_EQ(Talk(*s, 2), "w2|head/dufu.png|杜甫");
    EXPECT_EQ(Talk(*s, 3), "w3|hero|n");
    EXPECT_EQ(Talk(*s, 4), "w4|black|n");

    s = Script(5);
    RewriteVisitTalks(*s, 2, *visitor, *met, config);
    EXPECT_EQ(Talk(*s, 0), "ok0 杜甫|head/libai.png|李白");
    EXPECT_EQ(Talk(*s, 3), "ok3 李白|hero|n");
    EXPECT_EQ(Talk(*s, 4), "w4|head/libai.png|李白");

    s = Script(4);
    RewriteVisitTalks(*s, 0, *visitor, *met, config);
    EXPECT_EQ(Talk(*s, 1), "fail1 杜甫|hero|n");
    EXPECT_EQ(Talk(*s, 3), "w3|hero|n");
}

// The rewrite is all or nothing. Results 0 and 1 write up to index 3 and result 2 up to index 4,
// so three and four talks are one too few, and not even talk 0 may change.
TEST_F(VisitTalksTest, TooFewTalksAreLeftAlone) {
    struct Case {
        unsigned int result;
        size_t talks;
    } cases[] = {{1, 3}, {2, 4}, {0, 3}, {7, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        REF<Tessarine::MissionAnimateAttribute> s = Script(c.talks);
        RewriteVisitTalks(*s, c.result, *visitor, *met, config);
        for (size_t i = 0; i < c.talks; ++i) EXPECT_EQ(Talk(*s, i), "w" + std::to_string(i) + "|black|n");
    }
}

// The rewrite edits the script in place, so the original talks must be saved before it and put
// back after it. Restoring also lets go of the script.
TEST_F(VisitTalksTest, BackupPutsTheSharedScriptBack) {
    REF<Tessarine::MissionAnimateAttribute> s = Script(5);
    TalkBackup backup;
    backup.save(s.get());
    EXPECT_TRUE(backup.holds());
    RewriteVisitTalks(*s, 2, *visitor, *met, config);
    backup.restore();
    EXPECT_FALSE(backup.holds());
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Talk(*s, i), "w" + std::to_string(i) + "|black|n");
    // A script that changed its talk count is not written.
    backup.save(s.get());
    // Five talks were saved and four remain, so restore must leave "changed" alone instead of
    // writing w0 back.
    s->talks.pop_back();
    s->talks[0].Words = "changed";
    backup.restore();
    EXPECT_EQ(Talk(*s, 0), "changed|black|n");
}

}  // namespace

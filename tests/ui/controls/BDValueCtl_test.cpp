// The battle statistic line: its title, signed and plain values, and the
// flash on a rise (green) or a fall (red) that ends on the label's colour.

#include "ui/controls/BDValueCtl.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ValueWidgetsTestSupport.h"

namespace bdvaluectl_test {

using cocos2d::ccColor3B;
using Tessarine::BattleDataClassify;
using Tessarine::BDValueCtl;
using Tessarine::CTTFLabel;
using value_widgets_test_support::ValueWidgetsFixture;

// Checks a line that shows one battle statistic and flashes when it changes. Data enters through
// setData, either as a value alone or together with a kind that also sets the title. The line
// compares the new value with lastValue to choose between a green flash, a red flash and none, so
// a first value has to be set before a change can be seen. Tests advance time with frame() and
// read the label's text and colour. The title and sign switches are plain fields, set before the
// setData call that should follow them.
class BDValueCtlTest : public ValueWidgetsFixture {
protected:
    BDValueCtl* makeLine(const char* tmpl = "vw_bd_value") { return build<BDValueCtl>(tmpl); }
    static CTTFLabel* part(BDValueCtl* line, int tag) {
        return dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(line, tag));
    }
    // Dereferences the label unchecked, as title does, so both are only for templates that have
    // the two labels.
    static std::string value(BDValueCtl* line) { return part(line, BDValueCtl::kValueTag)->getString(); }
    static std::string title(BDValueCtl* line) { return part(line, BDValueCtl::kTitleTag)->getString(); }
    // Allows 3 steps per channel, since a tint sampled partway through its frames may land
    // slightly beside the exact colour. On failure the actual colour is printed.
    static ::testing::AssertionResult colourIs(const ccColor3B& c, const ccColor3B& want) {
        const int slack = 3;
        if (std::abs(c.r - want.r) <= slack && std::abs(c.g - want.g) <= slack && std::abs(c.b - want.b) <= slack)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    }
};

TEST_F(BDValueCtlTest, FlashesOnlyOnAChangeGreenUpRedDown) {
    const ccColor3B kLayout = cocos2d::ccc3(200, 180, 160);
    const ccColor3B kGreen = cocos2d::ccc3(20, 255, 20);
    const ccColor3B kRed = cocos2d::ccc3(255, 20, 20);
    const struct {
        const char* what;
        int first;
        int second;
        bool flash;
        bool flashes;
        ccColor3B colour;
    } cases[] = {
        {"rise", 10, 25, true, true, kGreen},
        {"fall", 25, 10, true, true, kRed},
        {"same value", 10, 10, true, false, kLayout},
        {"no flash asked", 10, 25, false, false, kLayout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BDValueCtl* line = makeLine();
        EXPECT_TRUE(colourIs(line->labelColor, kLayout));
        // Sets the value to compare against without a flash, so that only the next call can start
        // one.
        line->setData(c.first, false);
        line->setData(c.second, c.flash);
        EXPECT_EQ(std::to_string(c.second), value(line));
        EXPECT_EQ(c.second, line->lastValue);
        CTTFLabel* label = part(line, BDValueCtl::kValueTag);
        // Checked before time advances, so a flash that was wrongly started is caught even if it
        // would not change the colour.
        EXPECT_EQ(c.flashes ? 1u : 0u, label->numberOfRunningActions());
        frame(0.0f);  // an action's first frame starts its clock
        // A flash is two rounds of 0.3 s to the flash colour and 0.3 s back, 1.2 s in all. In the
        // rows without a flash the expected colour is the layout's own at each step.
        for (int pair = 0; pair < 2; ++pair) {
            frame(0.3f);
            EXPECT_TRUE(colourIs(label->getColor(), c.colour)) << "pair " << pair;
            frame(0.3f);
            EXPECT_TRUE(colourIs(label->getColor(), kLayout)) << "pair " << pair;
        }
        // Steps a little past 1.2 s, so rounding in the summed frame times cannot leave the action
        // just short of its end.
        frame(0.1f);
        EXPECT_EQ(0u, label->numberOfRunningActions());
        line->removeFromParent();
    }
}

TEST_F(BDValueCtlTest, ValuesWithAndWithoutSign) {
    BDValueCtl* line = makeLine();
    const struct {
        bool sign;
        int value;
        const char* text;
    } cases[] = {
        {false, 5, "5"}, {false, -3, "-3"}, {true, 5, "+5"}, {true, -3, "-3"}, {true, 0, "+0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The switch takes effect at the next setData. Only values from 0 up gain a plus, so 0
        // becomes +0 and -3 keeps its single minus.
        line->signedFormat = c.sign;
        line->setData(c.value, false);
        EXPECT_EQ(c.text, value(line));
    }
}

TEST_F(BDValueCtlTest, TitlesByKindWithTheUnifiedAttack) {
    BDValueCtl* line = makeLine();
    // With unifyAttack on, kinds 4 and 6 share one title while 5 keeps its own. Kinds outside the
    // range, here 15 and -2, are stored as 0 and get the title of that kind.
    const struct {
        bool unify;
        int kind;
        int stored;
        std::string text;
    } cases[] = {
        {false, 4, 4, Tessarine::BattleDataTitle(Tessarine::BDC_PhysicDamage, false, false).c_str()},
        {true, 4, 4, "攻击"},
        {true, 6, 6, "攻击"},
        {true, 5, 5, Tessarine::BattleDataTitle(Tessarine::BDC_PhysicDefence, false, false).c_str()},
        {false, 15, 0, "无"},
        {false, -2, 0, "无"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        line->unifyAttack = c.unify;
        line->setData(static_cast<BattleDataClassify>(c.kind), 7, false);
        EXPECT_EQ(c.text, title(line));
        EXPECT_EQ(c.stored, static_cast<int>(line->dataClassify));
        EXPECT_EQ("7", value(line));
    }
    line->setTitle(kdx_singlebyte::XString("自定义"));
    EXPECT_EQ("自定义", title(line));
}

// Without labels there is no layout colour to read, so labelColor is white. Both forms of setData
// must still record the value and the kind, and the requested flash starts no action on the line.
TEST_F(BDValueCtlTest, WithoutLabelsNothingShowsAndTheColourIsWhite) {
    BDValueCtl* line = makeLine("vw_bd_value_bare");
    EXPECT_TRUE(colourIs(line->labelColor, cocos2d::ccc3(255, 255, 255)));
    line->setData(Tessarine::BDC_MaxLife, 12, true);
    line->setData(15, true);
    EXPECT_EQ(15, line->lastValue);
    EXPECT_EQ(Tessarine::BDC_MaxLife, line->dataClassify);
    EXPECT_EQ(0u, line->numberOfRunningActions());
}

}  // namespace bdvaluectl_test

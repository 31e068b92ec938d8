// The layout's text label: growing to the height of its text (and its
// background with it), leaving the size alone when there is nothing to
// measure, and passing its opacity to its children.

#include "ui/controls/CTTFLabel.h"

#include <gtest/gtest.h>

#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CTTFLabel;

namespace cttflabel_test {

// SetUp links this file into the test bundle as font/default.ttf, so the name in kLabelFont leads
// to a face that can draw the Chinese line of kThreeLines.
const char* const kCjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kLabelFont = "default.ttf";
const int kLabelFontSize = 20;
const char* const kThreeLines = "first line\nsecond\n\xE7\xAC\xAC\xE4\xB8\x89\xE8\xA1\x8C";  // 第三行

class CTTFLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        cocos2d::CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFontFile);
    }
    // Runs before the bundle member is destroyed, so the cached fonts are dropped while the linked
    // file still exists.
    void TearDown() override {
        engine_test_support::purgeEngine();
        cocos2d::CCImage::purgeFontCached();
    }
    // Height of text as the label's font draws it at a width.
    int measuredHeight(const char* text, int width) {
        int w = 0;
        int h = 0;
        // A failed measurement is reported but does not stop the test, and h is returned
        // regardless. That is why the height test checks that the line height is above zero before
        // building on it.
        EXPECT_TRUE(cocos2d::CCImage::getTextDrawSize(w, h, text, width, kLabelFont, kLabelFontSize)) << text;
        return h;
    }
    // A 200-wide auto-height label with a background child (margins 10).
    CTTFLabel* autoLabel() {
        CTTFLabel* label = CTTFLabel::create("one", kLabelFont, static_cast<float>(kLabelFontSize));
        EXPECT_NE(nullptr, label);
        // ASSERT macros cannot be used in a function that returns a value, so the null case is
        // reported above and handed to the caller, which has to assert it again.
        if (!label) return nullptr;
        label->setDimensions(cocos2d::CCSize(200, 30));
        label->autoHeight = true;
        // Added to the measured text height: a text 24 high would give a label 34 high.
        label->extraHeight = 10;
        // The 30-high label plus a margin of 10 on each side gives 220 by 50.
        bg = cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 255), 220, 50);
        label->addChild(bg, -2, -3);
        return label;
    }

    image_test_support::TempBundle bundle;
    // Set by autoLabel() and null until then. It is not retained here; the label holds it as a
    // child.
    cocos2d::CCLayerColor* bg = nullptr;
};

TEST_F(CTTFLabelTest, StartsWithoutAutoHeight) {
    CTTFLabel* label = CTTFLabel::create("text", kLabelFont, 18);
    ASSERT_NE(nullptr, label);
    EXPECT_FALSE(label->autoHeight);
    EXPECT_FLOAT_EQ(0.0f, label->extraHeight);
    EXPECT_STREQ("text", label->getString());
    EXPECT_EQ(0, label->getUITag());
}

TEST_F(CTTFLabelTest, AutoHeightTakesThreeLinesPlusExtraAndTheBackgroundFollows) {
    CTTFLabel* label = autoLabel();
    ASSERT_NE(nullptr, label);
    // Turning autoHeight on resizes nothing by itself. The layout height of 30 stands until the
    // next setString measures the text.
    ASSERT_FLOAT_EQ(30.0f, label->getContentSize().height);
    const int lineHeight = measuredHeight("first line", 200);
    const int threeHeight = measuredHeight(kThreeLines, 200);
    ASSERT_GT(lineHeight, 0);
    // Shows that none of the three lines wraps at width 200 and that no extra space is added
    // between lines.
    EXPECT_EQ(3 * lineHeight, threeHeight);

    label->setString(kThreeLines);
    const float expected = static_cast<float>(threeHeight) + 10.0f;
    EXPECT_FLOAT_EQ(200.0f, label->getContentSize().width);
    EXPECT_FLOAT_EQ(expected, label->getContentSize().height);
    EXPECT_FLOAT_EQ(200.0f, label->getDimensions().width);
    EXPECT_FLOAT_EQ(expected, label->getDimensions().height);
    EXPECT_FLOAT_EQ(220.0f, bg->getContentSize().width);
    EXPECT_FLOAT_EQ(50.0f + expected - 30.0f, bg->getContentSize().height);

    // The same text again: nothing is rebuilt or resized.
    const unsigned int builds = label->getTextureUpdateCount();
    label->setString(kThreeLines);
    EXPECT_EQ(builds, label->getTextureUpdateCount());
    EXPECT_FLOAT_EQ(expected, label->getContentSize().height);
    EXPECT_FLOAT_EQ(50.0f + expected - 30.0f, bg->getContentSize().height);

    // Back to one line: it shrinks again.
    label->setString("one");
    EXPECT_FLOAT_EQ(static_cast<float>(lineHeight) + 10.0f, label->getContentSize().height);
    EXPECT_FLOAT_EQ(50.0f + static_cast<float>(lineHeight) + 10.0f - 30.0f, bg->getContentSize().height);
}

TEST_F(CTTFLabelTest, NothingToMeasureLeavesTheSize) {
    CTTFLabel* label = autoLabel();
    ASSERT_NE(nullptr, label);
    label->setString(kThreeLines);
    // Both sizes are copies taken at three lines, so the loop checks that this grown size is kept,
    // not that the label falls back to its layout height of 30.
    const cocos2d::CCSize size = label->getContentSize();
    const cocos2d::CCSize bgSize = bg->getContentSize();

    const char* const unmeasurable[] = {"", nullptr};
    for (const char* text : unmeasurable) {
        // A null text ends up as an empty string, just like "", and neither one shrinks the label
        // or its background to the extra height alone.
        label->setString(text);
        EXPECT_STREQ("", label->getString());
        EXPECT_TRUE(size.equals(label->getContentSize())) << label->getContentSize().height;
        EXPECT_TRUE(size.equals(label->getDimensions()));
        EXPECT_TRUE(bgSize.equals(bg->getContentSize()));
    }
}

TEST_F(CTTFLabelTest, WithoutAutoHeightTheLayoutSizeStands) {
    CTTFLabel* label = autoLabel();
    ASSERT_NE(nullptr, label);
    label->autoHeight = false;
    label->setString(kThreeLines);
    EXPECT_FLOAT_EQ(30.0f, label->getDimensions().height);
    EXPECT_FLOAT_EQ(30.0f, label->getContentSize().height);
    EXPECT_FLOAT_EQ(50.0f, bg->getContentSize().height);
}

TEST_F(CTTFLabelTest, OpacityReachesChildrenThatTakeIt) {
    CTTFLabel* label = CTTFLabel::create("text", kLabelFont, 18);
    ASSERT_NE(nullptr, label);
    cocos2d::CCLabelTTF* child = cocos2d::CCLabelTTF::create("child", kLabelFont, 12);
    // A plain node has no opacity of its own and hands none down, so the label below it keeps the
    // default of 255.
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    cocos2d::CCLabelTTF* underPlain = cocos2d::CCLabelTTF::create("deep", kLabelFont, 12);
    label->addChild(child);
    label->addChild(plain);
    plain->addChild(underPlain);

    label->setOpacity(70);
    EXPECT_EQ(70, label->getOpacity());
    EXPECT_EQ(70, child->getOpacity());
    EXPECT_EQ(255, underPlain->getOpacity()) << "one level only";
}

}  // namespace cttflabel_test

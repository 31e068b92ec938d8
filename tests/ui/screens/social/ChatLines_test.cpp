// Chat line cutting in the bundled font (no bytes lost or repeated, widths
// within the list, line breaks dropped, unmeasurable fonts end the cut) and
// the message line's badge place and click.

#include "ui/screens/social/ChatLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Language.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "unit/QMChat.h"

namespace chatlines_test {

namespace CL = Tessarine::ChatLines;
using Tessarine::MsgUnitCtl;

const char* const kFont = "default.ttf";
const int kSize = 20;

// State lives in process-wide singletons, so both hooks reset it. One test points the bundle root
// at a directory that does not exist, and without the purges in TearDown that root would carry
// over into the next test.
class ChatLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        // Cached fonts are dropped before the bundle root is set, so that text is measured with
        // the font of this bundle and not one loaded earlier.
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCFileUtils::purgeFileUtils();
    }
};

// Glues the cut lines together with nothing between them, so a byte lost or repeated at a cut
// shows up as a difference from the source text. This only works for texts without line breaks,
// since the cut drops those.
std::string Joined(const std::vector<CL::Line>& lines) {
    std::string all;
    for (const CL::Line& line : lines) all += line.text.c_str();
    return all;
}

TEST_F(ChatLinesTest, CutKeepsEveryByteOnceAndEachLineWithinTheWidth) {
    struct Case {
        const char* text;
        // Widest line allowed, in the same unit as Line::width; 0 means no limit, so the whole
        // text must stay on one line.
        long width;
        // A lower bound, not the exact count, because the real number of lines depends on the
        // font's glyph widths.
        size_t minLines;
    };
    const Case cases[] = {
        {"短句", 400, 1},
        {"【世界】云游客:今天的天气真好，我们一起去城外的山谷里打怪升级吧，听说那里有稀有的宝物掉落", 200, 3},
        {"abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz", 120, 3},
        {"没有宽度就不折行，再长也只是一行", 0, 1},
    };
    for (const Case& c : cases) {
        const std::vector<CL::Line> lines = CL::Cut(c.text, kFont, kSize, c.width);
        // Must be an ASSERT: each minLines is at least 1, so passing it guarantees that
        // lines.front() below has an element to read.
        ASSERT_GE(lines.size(), c.minLines) << c.text;
        if (c.width == 0) {
            EXPECT_EQ(1u, lines.size()) << c.text;
        }
        EXPECT_EQ(std::string(c.text), Joined(lines)) << c.text;
        for (const CL::Line& line : lines) {
            EXPECT_FALSE(line.text.IsEmpty()) << c.text;
            if (c.width > 0) {
                EXPECT_LE(line.width, c.width) << line.text.c_str();
            }
            // The stored width has to agree with a separate measurement of the same text,
            // otherwise the width limit checked above would prove nothing.
            EXPECT_EQ(CL::TextWidth(line.text.c_str(), kFont, kSize), line.width) << line.text.c_str();
            EXPECT_GT(line.height, 0) << c.text;
        }
        // FirstLine must cut at the same place as Cut, so callers can use either one for the same
        // text.
        EXPECT_EQ(lines.front().text, CL::FirstLine(c.text, kFont, kSize, c.width)) << c.text;
    }
}

TEST_F(ChatLinesTest, LineBreaksEndLinesAndAreDropped) {
    // The "\r\n" counts as one break and leaves no "\r" in the text, while "\n\n" is two breaks
    // with an empty line between them. That gives 第一行, 第二行, an empty line and 末行: four lines, none
    // of them split by the width of 500.
    const std::vector<CL::Line> lines = CL::Cut("第一行\r\n第二行\n\n末行", kFont, kSize, 500);
    ASSERT_EQ(4u, lines.size());
    EXPECT_STREQ("第一行", lines[0].text.c_str());
    EXPECT_STREQ("第二行", lines[1].text.c_str());
    EXPECT_STREQ("", lines[2].text.c_str());
    EXPECT_STREQ("末行", lines[3].text.c_str());
    EXPECT_STREQ("第一行", CL::FirstLine("第一行\n第二行", kFont, kSize, 500).c_str());
}

TEST_F(ChatLinesTest, NothingToMeasureGivesNothing) {
    EXPECT_TRUE(CL::Cut(nullptr, kFont, kSize, 100).empty());
    EXPECT_TRUE(CL::Cut("", kFont, kSize, 100).empty());
    EXPECT_TRUE(CL::FirstLine("", kFont, kSize, 100).IsEmpty());
    EXPECT_EQ(0, CL::TextWidth("", kFont, kSize));
    // Without any font of the bundle (not even its default) the engine's own
    // font measures, and the cut still ends: characters it cannot draw are
    // blanks of half the size.
    cocos2d::CCImage::purgeFontCached();
    // Dropping the shared instance first makes the next call build a new one, which then gets the
    // missing root. The font cache was emptied above, so the bundled font cannot be served from
    // there either.
    cocos2d::CCFileUtils::purgeFileUtils();
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot("/nonexistent-bundle");
    const std::vector<CL::Line> lines = CL::Cut("文字", "no-such-font.ttf", kSize, 100);
    ASSERT_EQ(1u, lines.size());
    EXPECT_STREQ("文字", lines[0].text.c_str());
    // Two characters, each a blank of half the size: 2 * 10 = 20, which equals kSize.
    EXPECT_EQ(kSize, lines[0].width);
    EXPECT_STREQ("文字", CL::FirstLine("文字", "no-such-font.ttf", kSize, 100).c_str());
    EXPECT_GT(CL::BadgeSpaces("no-such-font.ttf", kSize), 0u);
}

TEST_F(ChatLinesTest, BadgeSpacesFillTheBadgeRoom) {
    // This width is the divisor below, so the test stops here if it is not positive. The integer
    // division rounds down, so the spaces never take more than kBadgeRoom.
    const long space = CL::TextWidth(" ", kFont, kSize);
    ASSERT_GT(space, 0);
    EXPECT_EQ(static_cast<unsigned int>(CL::kBadgeRoom / space), CL::BadgeSpaces(kFont, kSize));
    EXPECT_GT(CL::LineHeight(kFont, kSize), 0);
}

class ClickNoter : public cocos2d::CCObject {
public:
    void onClicked(cocos2d::CCNode* node) { clicked.push_back(node); }
    std::vector<cocos2d::CCNode*> clicked;
};

TEST_F(ChatLinesTest, MessageLineBadgeFollowsItsTag) {
    const cocos2d::CCSize dim(400, 28);
    const char* world = Tessarine::c_vMsgNames[Tessarine::ChatType_World];
    const char* priv = Tessarine::c_vMsgNames[Tessarine::ChatType_Private];
    struct Case {
        const char* what;
        MsgUnitCtl* line;
        // The badge's expected x is the measured width of this text.
        std::string before;  // the text the badge follows; empty: no badge
    };
    // A VIP level of 0 gives no badge with either factory. A player's own tagged line has 我对 after
    // the tag, which moves the badge further right. For createVip the expected place is measured
    // from the world channel's name, not from the tag passed in.
    const Case cases[] = {
        {"plain", MsgUnitCtl::create("文字", kFont, kSize, dim), ""},
        {"tagged without VIP", MsgUnitCtl::createTagged(priv, "文字", kFont, kSize, dim, false, 0), ""},
        {"tagged", MsgUnitCtl::createTagged(priv, "文字", kFont, kSize, dim, false, 3), priv},
        {"own tagged", MsgUnitCtl::createTagged(priv, "文字", kFont, kSize, dim, true, 3),
         std::string(priv) + "我对"},
        {"VIP", MsgUnitCtl::createVip("【宗门】", "文字", kFont, kSize, dim, 5), world},
        {"VIP 0", MsgUnitCtl::createVip("【宗门】", "文字", kFont, kSize, dim, 0), ""},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.line) << c.what;
        EXPECT_EQ(MsgUnitCtl::kTouchFlags, c.line->getTouchFlags()) << c.what;
        cocos2d::CCSprite* badge = c.line->getBadge();
        if (c.before.empty()) {
            EXPECT_EQ(nullptr, badge) << c.what;
            // Lines without a badge end here, because the checks below dereference it.
            continue;
        }
        ASSERT_NE(nullptr, badge) << c.what;
        EXPECT_EQ(badge, c.line->getChildByTag(MsgUnitCtl::kBadgeTag)) << c.what;
        EXPECT_EQ(MsgUnitCtl::kBadgeZOrder, badge->getZOrder()) << c.what;
        EXPECT_FLOAT_EQ(static_cast<float>(CL::TextWidth(c.before.c_str(), kFont, kSize)), badge->getPosition().x)
            << c.what;
        EXPECT_FLOAT_EQ(0.0f, badge->getPosition().y) << c.what;
    }
}

TEST_F(ChatLinesTest, OnlyAClickReachesTheTarget) {
    MsgUnitCtl* line = MsgUnitCtl::create("文字", kFont, kSize, cocos2d::CCSize(200, 28));
    ASSERT_NE(nullptr, line);
    const cocos2d::CCPoint at(1, 1);
    // Without a target a click is still taken.
    EXPECT_EQ(1u, line->rnOnNativeTouchEvent(at, cocos2d::kCCTouchEventClick, nullptr));
    ClickNoter noter;
    line->setClickTarget(&noter, callfuncN_selector(ClickNoter::onClicked));
    // A touch event without the click flag must return 0 and leave the target uncalled, even
    // though one is now set.
    EXPECT_EQ(0u, line->rnOnNativeTouchEvent(at, 0x10000000u, nullptr));
    EXPECT_TRUE(noter.clicked.empty());
    line->rnOnNativeTouchEvent(at, cocos2d::kCCTouchEventClick, nullptr);
    // Exactly one call is expected, from the click just sent: the earlier click came before the
    // target was set. The target receives the line itself as the node.
    ASSERT_EQ(1u, noter.clicked.size());
    EXPECT_EQ(line, noter.clicked[0]);
}

}  // namespace chatlines_test

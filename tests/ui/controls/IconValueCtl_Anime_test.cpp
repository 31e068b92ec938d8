// The animated value icon: the amount keeps the old value while the change
// label counts up in steps on the stepped clock; steps by size of change;
// a new change or a missing label; opacity of its extra parts.

#include "ui/controls/IconValueCtl_Anime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cocos2d/CCProtocols.h"
#include "ui/controls/CBMPLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ValueWidgetsTestSupport.h"

namespace iconvaluectl_anime_test {

using Tessarine::CBMPLabel;
using Tessarine::IconValueCtl_Anime;
using value_widgets_test_support::ValueWidgetsFixture;

class IconValueCtlAnimeTest : public ValueWidgetsFixture {
protected:
    // The default layout has both change labels; another layout name is passed to test an icon
    // that lacks one.
    IconValueCtl_Anime* makeIcon(const char* tmpl = "vw_anime_icon") { return build<IconValueCtl_Anime>(tmpl); }
    static std::string amount(IconValueCtl_Anime* icon) { return icon->valueLabel->getString(); }
    // The visible change label's text, or "" when none shows.
    static std::string change(IconValueCtl_Anime* icon) {
        std::string shown;
        // Both labels are read and their texts joined, so if plus and minus ever showed together
        // the result, such as "+5-1", would match no expected text.
        for (CBMPLabel* label : {icon->plusLabel, icon->minusLabel})
            if (label && label->isVisible()) shown += label->getString();
        return shown;
    }
    // The change texts frame by frame (0.1 s each) until nothing changes for
    // a while; the first entry is the text right after addValue.
    std::vector<std::string> run(IconValueCtl_Anime* icon, float step = 0.1f) {
        // Only a text that differs from the last one is recorded, so the result lists the counting
        // steps without their repeats. Ten unchanged frames in a row, 1 s at the default step, end
        // the run; the limit of 200 frames stops a count that never settles.
        std::vector<std::string> seen{change(icon)};
        int quiet = 0;
        for (int i = 0; i < 200 && quiet < 10; ++i) {
            frame(step);
            const std::string now = change(icon);
            if (now == seen.back()) {
                ++quiet;
            } else {
                quiet = 0;
                seen.push_back(now);
            }
        }
        return seen;
    }
};

TEST_F(IconValueCtlAnimeTest, ChangeCountsUpWhileTheAmountKeepsTheOldValue) {
    // The old amount is value - delta: 150 - 50 = 100, 100 + 3 = 103, 7 - 25 = -18. The step is a
    // tenth of the change, rounded toward zero but at least 1 in size: 25 / 10 gives 2, and the
    // last step from +24 is cut to end on +25.
    const struct {
        int value;
        int delta;
        const char* before;
        std::vector<std::string> counts;
    } cases[] = {
        {150, 50, "100", {"+5", "+10", "+15", "+20", "+25", "+30", "+35", "+40", "+45", "+50"}},
        {100, -3, "103", {"-1", "-2", "-3"}},
        {7, 25, "-18", {"+2", "+4", "+6", "+8", "+10", "+12", "+14", "+16", "+18", "+20", "+22", "+24", "+25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.delta));
        IconValueCtl_Anime* icon = makeIcon();
        icon->addValue(c.value, c.delta);
        EXPECT_EQ(c.before, amount(icon));
        EXPECT_EQ(c.counts, run(icon));
        EXPECT_EQ(c.before, amount(icon));  // the amount is the screen's to set
        // shownDelta holds the whole change, not the part counted so far.
        EXPECT_EQ(c.delta, icon->shownDelta);
        icon->removeFromParent();
    }
}

TEST_F(IconValueCtlAnimeTest, StepAndIntervalFollowTheSizeOfTheChange) {
    IconValueCtl_Anime* icon = makeIcon();
    // Below 1000 the step is a tenth every 0.1 s, below 10000 a twentieth every 0.05 s, and from
    // there a twenty-fifth every 0.04 s, so larger counts all last about a second. The values sit
    // on both sides of each limit. INT_MIN + 1 is the lowest change whose size still fits an int.
    const struct {
        int delta;
        int step;
        float interval;
    } cases[] = {
        {1, 1, 0.1f},        {9, 1, 0.1f},          {-9, -1, 0.1f},     {10, 1, 0.1f},
        {999, 99, 0.1f},     {-999, -99, 0.1f},     {1000, 50, 0.05f},  {9999, 499, 0.05f},
        {10000, 400, 0.04f}, {-20000, -800, 0.04f}, {INT_MIN + 1, (INT_MIN + 1) / 25, 0.04f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        // The same icon takes one change after another without finishing a count, so each call has
        // to work out step and interval afresh.
        icon->addValue(0, c.delta);
        EXPECT_EQ(c.step, icon->step);
        EXPECT_FLOAT_EQ(c.interval, icon->stepInterval);
    }
}

TEST_F(IconValueCtlAnimeTest, ANewChangeStopsTheRunningCount) {
    IconValueCtl_Anime* icon = makeIcon();
    icon->addValue(150, 50);
    // The zero-length frames let the action start its clock without counting; the two 0.1 s frames
    // then take the text from "+5" to "+15".
    frame(0.0f);
    frame(0.0f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ("+15", change(icon));

    icon->addValue(20, -2);
    EXPECT_EQ("22", amount(icon));
    // If the first count were still running, its plus texts would turn up in this list.
    EXPECT_EQ((std::vector<std::string>{"-1", "-2"}), run(icon));

    icon->addValue(20, 0);  // no change clears the labels
    EXPECT_EQ("", change(icon));
    EXPECT_EQ(0, icon->shownDelta);
    // A lone empty entry means that no text appeared during the quiet frames either.
    EXPECT_EQ((std::vector<std::string>{""}), run(icon));
}

TEST_F(IconValueCtlAnimeTest, WithoutBothChangeLabelsOnlyTheAmountShows) {
    IconValueCtl_Anime* icon = makeIcon("vw_anime_icon_noplus");
    // This layout has the plus label, the one a change of +50 would use, yet nothing may count:
    // the animation needs both labels.
    ASSERT_NE(nullptr, icon->plusLabel);
    EXPECT_EQ(nullptr, icon->minusLabel);
    icon->addValue(150, 50);
    EXPECT_EQ("100", amount(icon));
    EXPECT_EQ((std::vector<std::string>{""}), run(icon));
    // Beyond the empty text, no action may have been started at all.
    EXPECT_EQ(nullptr, icon->getActionByTag(IconValueCtl_Anime::kAnimeActionTag));
}

TEST_F(IconValueCtlAnimeTest, OpacityReachesTheChangeLabelAndTheExtraPicture) {
    IconValueCtl_Anime* icon = makeIcon();
    // The picture node with tag -3 is looked up below, so the pictures must be delivered first.
    ASSERT_TRUE(deliverPictures());
    cocos2d::CCNode* extra = Tessarine::NodeUtil::getDeepChildByTag(icon, IconValueCtl_Anime::kExtraPictureTag);
    // CCRGBAProtocol is a separate base from CCNode, so reaching it takes a dynamic_cast, which
    // gives null for a node without colour and opacity.
    cocos2d::CCRGBAProtocol* image = dynamic_cast<cocos2d::CCRGBAProtocol*>(extra->getChildByTag(-3));
    ASSERT_NE(nullptr, image);

    icon->setOpacity(90);
    EXPECT_EQ(90, icon->getOpacity());
    EXPECT_EQ(90, icon->plusLabel->getOpacity());
    EXPECT_EQ(90, icon->valueLabel->getOpacity());
    EXPECT_EQ(90, image->getOpacity());

    extra->setVisible(false);  // a hidden picture keeps its opacity
    icon->setOpacity(40);
    // The icon's own opacity changes even though the hidden picture is skipped.
    EXPECT_EQ(40, icon->getOpacity());
    EXPECT_EQ(90, image->getOpacity());
}

}  // namespace iconvaluectl_anime_test

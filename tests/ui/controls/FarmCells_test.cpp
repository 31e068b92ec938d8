// The farm field: its parts by state (closed, empty, growing, ripe), the
// opening level or price of a field, the pulsing overlays, the countdown's
// end listener and clicks only inside the hit area.

#include "ui/controls/FarmCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCObject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FeatureCellsTestSupport.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"

namespace farmcells_test {

using cells_test_support::cellsLog;
using cocos2d::CCNode;
using cocos2d::CCObject;
using cocos2d::CCPoint;
using feature_cells_test_support::FeatureCellsFixture;
using Tessarine::CFarmlandUnitCtl;
using Tessarine::CTTFLabel;
using Tessarine::IconValueCtl;
using Tessarine::TimeCountCtl;
using Tessarine::NodeUtil::getDeepChildByTag;

// Derives from CCObject because cocos2d selectors are member function pointers of that class,
// called on a CCObject target. It lives on the test's stack, so the counts can be read directly.
struct FieldListener : CCObject {
    void onClick(CCNode* cell) { clicks.push_back(cell); }
    void onTimer() { ++timerEnds; }
    std::vector<CCNode*> clicks;
    int timerEnds = 0;
};

class FarmCellsTest : public FeatureCellsFixture {
protected:
    // The default template has all the parts. The fc_farmland_nohit template used by some tests
    // lacks the hit area, the seedling's overlay and the crop part.
    CFarmlandUnitCtl* makeField(const char* tmpl = "fc_farmland") { return build<CFarmlandUnitCtl>(tmpl); }
    // A missing part is recorded as a failure of its own. Without that it would read as hidden and
    // satisfy the rows that expect it to be hidden.
    static bool shown(CFarmlandUnitCtl* cell, int tag) {
        CCNode* part = getDeepChildByTag(cell, tag);
        EXPECT_NE(nullptr, part) << tag;
        return part && part->isVisible();
    }
    // The placeholder text makes a missing label show up as a readable mismatch in the comparison
    // instead of a null string.
    static std::string text(CFarmlandUnitCtl* cell, int tag) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(getDeepChildByTag(cell, tag));
        return label ? label->getString() : std::string("(no label)");
    }
    static std::string priceText(CFarmlandUnitCtl* cell) {
        IconValueCtl* price = dynamic_cast<IconValueCtl*>(getDeepChildByTag(cell, 10));
        return price && price->valueLabel ? price->valueLabel->getString() : std::string("(no price)");
    }
};

TEST_F(FarmCellsTest, PartsFollowTheFieldState) {
    CFarmlandUnitCtl* cell = makeField();
    TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(getDeepChildByTag(cell, 4));
    ASSERT_NE(nullptr, countdown);
    struct Case {
        unsigned int secs;
        bool growing;  // parts 3, 4, 5
        bool ripe;     // parts 7, 8
        const char* countdown;  // its label
    };
    // In order: each row starts from what the row before left.
    const Case cases[] = {
        {120, true, false, "00:02:00"}, {0xFFFFFFFFu, false, true, "00:00:00"}, {0, false, false, "00:00:00"},
        {1, true, false, "00:00:01"},   {0, false, false, "00:00:00"},          {0xFFFFFFFFu, false, true, "00:00:00"},
    };
    for (const Case& c : cases) {
        cell->setLastSecs(c.secs);
        for (int tag : {3, 4, 5}) EXPECT_EQ(c.growing, shown(cell, tag)) << c.secs << " part " << tag;
        for (int tag : {7, 8}) EXPECT_EQ(c.ripe, shown(cell, tag)) << c.secs << " part " << tag;
        ASSERT_NE(nullptr, countdown->timeLabel);
        EXPECT_STREQ(c.countdown, countdown->timeLabel->getString()) << c.secs;
    }

    // The switches of the other parts.
    struct Switch {
        void (CFarmlandUnitCtl::*set)(bool);
        std::vector<int> on;
        std::vector<int> off;  // shown exactly when switched off
    };
    // Parts 1 and 2 swap with setOpend, so exactly one of them is visible. Part 8 is also shown
    // and hidden by setLastSecs in the rows above, so whichever of the two setters runs last
    // decides.
    const Switch switches[] = {
        {&CFarmlandUnitCtl::setOpend, {1}, {2}},
        {&CFarmlandUnitCtl::setExpandAvailable, {6, 10, 11}, {}},
        {&CFarmlandUnitCtl::setStealAvailable, {8}, {}},
    };
    for (const Switch& s : switches) {
        // Starting with false makes the result independent of what the template shows at first,
        // and the sequence then covers switching on as well as switching off again.
        for (bool value : {false, true, false}) {
            (cell->*s.set)(value);
            for (int tag : s.on) EXPECT_EQ(value, shown(cell, tag)) << tag;
            for (int tag : s.off) EXPECT_EQ(!value, shown(cell, tag)) << tag;
        }
    }
}

TEST_F(FarmCellsTest, ClicksCountOnlyInsideTheHitArea) {
    CFarmlandUnitCtl* cell = makeField();
    // The mask covers five bits: 0x1, 0x200, 0x400, 0x800 and 0x20000000. Other flags may be set
    // as well, and the test does not look at them.
    EXPECT_EQ(0x20000E01u, cell->getTouchFlags() & 0x20000E01u);
    CCNode* hit = cell->getHitArea();
    ASSERT_NE(nullptr, hit);  // found by the layout's after-children step
    EXPECT_EQ(getDeepChildByTag(cell, 9), hit);
    // With a scale other than 1 the cell's own units and world units differ, so a hit test that
    // mixed the two spaces would misjudge the points near the edges.
    cell->setScale(1.5f);

    FieldListener listener;
    cell->setListener(&listener, callfuncN_selector(FieldListener::onClick));
    // Points of the hit area, carried into the cell's space.
    auto inCell = [&](float x, float y) { return cell->convertToNodeSpace(hit->convertToWorldSpace(CCPoint(x, y))); };
    struct Case {
        CCPoint point;
        unsigned int event;
        size_t clicks;  // listener calls so far
    };
    // The counts add up over the rows. The first three points lie inside, two of them one unit
    // from a corner; the next three lie just outside the left, upper and right edges. The next two
    // are inside but carry other events, and the last is in the cell but off the hit area, so the
    // count stays at 3.
    const Case cases[] = {
        {inCell(25, 20), 0x1, 1},    {inCell(1, 1), 0x1, 2},       {inCell(49, 39), 0x1, 3},
        {inCell(-2, 20), 0x1, 3},    {inCell(25, 41), 0x1, 3},     {inCell(51, 20), 0x1, 3},
        {inCell(25, 20), 0x200, 3},  {inCell(25, 20), 0x4, 3},     {CCPoint(2, 2), 0x1, 3},
    };
    for (const Case& c : cases) {
        // The answer depends on the event and the touch flags alone, so a touch that misses the
        // hit area gets the same return value as one that lands in it.
        EXPECT_EQ(c.event & cell->getTouchFlags(), cell->rnOnNativeTouchEvent(c.point, c.event, nullptr))
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.clicks, listener.clicks.size()) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(cell, listener.clicks.front());

    // Without a hit area a field never reports clicks.
    CFarmlandUnitCtl* bare = makeField("fc_farmland_nohit");
    ASSERT_EQ(nullptr, bare->getHitArea());
    bare->setListener(&listener, callfuncN_selector(FieldListener::onClick));
    // The touch is still answered as usual. The shared listener already holds three clicks from
    // above, so an unchanged 3 means that none was added.
    EXPECT_EQ(0x1u, bare->rnOnNativeTouchEvent(CCPoint(5, 5), 0x1, nullptr));
    EXPECT_EQ(3u, listener.clicks.size());
}

TEST_F(FarmCellsTest, FieldIndexShowsOpeningLevelOrPrice) {
    // For each row value1 is the level needed and value2 the price. The hero of level 10 used
    // below lies between the two levels: row 0 needs 5 and shows its price, row 1 needs 20 and
    // shows the level text.
    Tessarine::FarmfieldOpenAttribute low, high;
    low.value1 = 5;
    low.value2 = 300;
    high.value1 = 20;
    high.value2 = 5000;
    Tessarine::theAtt.farmfieldOpens = {low, high};
    CFarmlandUnitCtl* cell = makeField();
    // Taken from the untouched template, so the check below can show that without a lead hero the
    // price is left alone without naming the template's text.
    const std::string priceBefore = priceText(cell);

    // No lead hero: nothing changes.
    cell->setFieldIndex(1);
    EXPECT_EQ("-", text(cell, 11));
    EXPECT_EQ(priceBefore, priceText(cell));

    useLeadHero(10);
    struct Case {
        unsigned int index;
        bool levelShown;
        bool priceShown;
        const char* levelText;
        const char* price;
    };
    // In order; an index at or beyond the rows leaves what the row before showed.
    const Case cases[] = {
        {1, true, false, "20级开放", nullptr}, {0, false, true, nullptr, "300"},
        {2, false, true, nullptr, "300"},      {0xFFFFFFFFu, false, true, nullptr, "300"},
        {1, true, false, "20级开放", nullptr},
    };
    for (const Case& c : cases) {
        cell->setFieldIndex(c.index);
        EXPECT_EQ(c.levelShown, shown(cell, 11)) << c.index;
        EXPECT_EQ(c.priceShown, shown(cell, 10)) << c.index;
        if (c.levelText) {
            EXPECT_EQ(c.levelText, text(cell, 11)) << c.index;
        }
        if (c.price) {
            EXPECT_EQ(c.price, priceText(cell)) << c.index;
        }
    }

    // The level text goes through the checked translation: a translation
    // that asks for other arguments is not used.
    struct Translation {
        const char* translated;
        const char* shownText;
    };
    const Translation translations[] = {{"Lv.%u", "Lv.20"}, {"Lv.%s", "20级开放"}};
    for (const Translation& t : translations) {
        // The table still holds the entry from the previous round for the same source text.
        // Clearing it first means that the Chinese text in the second round comes from refusing %s
        // and not from a leftover.
        __language_destroy();
        translate({{"%u级开放", t.translated}});
        cell->setFieldIndex(1);
        EXPECT_EQ(t.shownText, text(cell, 11)) << t.translated;
    }
}

TEST_F(FarmCellsTest, SeedlingAndCropPulseTheirOverlays) {
    CFarmlandUnitCtl* cell = makeField();
    struct Case {
        void (CFarmlandUnitCtl::*set)(const kdx_singlebyte::XString&, const kdx_singlebyte::XString&);
        int part;
        int overlay;
    };
    const Case cases[] = {{&CFarmlandUnitCtl::setSeedling, 3, 12}, {&CFarmlandUnitCtl::setPlant, 7, 13}};
    for (const Case& c : cases) {
        CCNode* part = getDeepChildByTag(cell, c.part);
        ASSERT_NE(nullptr, part);
        // Hidden first, so the setter itself has to bring the part back into view.
        part->setVisible(false);
        (cell->*c.set)("cells/value_0.png", "cells/value_1.png");
        // Set twice: still one pulse.
        (cell->*c.set)("cells/value_0.png", "cells/value_1.png");
        EXPECT_TRUE(part->isVisible()) << c.part;
        EXPECT_EQ(5, pictureSize(part)) << c.part;  // loaded at once
        CCNode* overlay = part->getChildByTag(c.overlay);
        ASSERT_NE(nullptr, overlay);
        // The two pictures differ in size, 5 and 6, which shows that the first argument goes to
        // the part and the second to its overlay.
        EXPECT_EQ(6, pictureSize(overlay)) << c.part;
        cocos2d::CCRGBAProtocol* image = dynamic_cast<cocos2d::CCRGBAProtocol*>(overlay->getChildByTag(-3));
        ASSERT_NE(nullptr, image);
        // The pulse runs on the image inside the overlay, not on the overlay node. A second action
        // there would compete with the first for the same opacity.
        EXPECT_EQ(1u, overlay->getChildByTag(-3)->numberOfRunningActions()) << c.part;
        // Out over 0.7 s, in over the next 0.7 s, and again (from the frame
        // that starts the pulse).
        frame(0.0f);
        // Halfway through the first fade, at 0.35 s, the opacity is near 127. It is near 0 at 0.7
        // s, back to 255 at 1.4 s and near 0 again at 2.1 s, and this last step shows that the
        // pulse repeats. The ranges leave room for rounding.
        const struct {
            float seconds;
            int low, high;
        } steps[] = {{0.35f, 100, 155}, {0.35f, 0, 5}, {0.7f, 250, 255}, {0.7f, 0, 5}};
        for (const auto& s : steps) {
            frame(s.seconds);
            EXPECT_GE(image->getOpacity(), s.low) << c.part;
            EXPECT_LE(image->getOpacity(), s.high) << c.part;
        }
    }

    // A seedling without its overlay child takes the picture alone.
    CFarmlandUnitCtl* bare = makeField("fc_farmland_nohit");
    bare->setSeedling("cells/value_0.png", "cells/value_1.png");
    EXPECT_EQ(5, pictureSize(getDeepChildByTag(bare, 3)));
    // Without the crop part nothing happens.
    bare->setPlant("cells/value_0.png", "cells/value_1.png");
}

TEST_F(FarmCellsTest, CountdownEndReachesTheTimerListener) {
    CFarmlandUnitCtl* cell = makeField();
    FieldListener listener;
    cell->setTimerCallback(&listener, callfunc_selector(FieldListener::onTimer));
    cell->setLastSecs(2);
    // Two of the four one-second frames fall after the countdown of 2 has run out, so a count of 1
    // shows that the end is reported once and not again on later frames.
    for (int i = 0; i < 4; ++i) frame(1.0f);
    EXPECT_EQ(1, listener.timerEnds);
}

}  // namespace farmcells_test

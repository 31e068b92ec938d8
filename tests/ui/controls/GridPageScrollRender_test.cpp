// Offscreen frames of a grid of coloured cells on its grey backdrop and of a
// paged scroll with two grid pages and its dots below the view: the first
// page shown with the second clipped away, then the second page chosen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "engine/ImageTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"

using cocos2d::CCPoint;
using cocos2d::CCSize;
using Tessarine::CommonGrid;
using Tessarine::CommonPageScroll;

namespace gridpagescrollrender_test {

// The colours all differ clearly, so a probe that hits the wrong cell, the backdrop or the
// background fails instead of matching by chance. kWhite and kDotOff repeat the levels 255 and 110
// of the two dot pictures written in the test.
const cocos2d::ccColor4B kBackground = {0, 0, 64, 255};
const cocos2d::ccColor4B kBackdrop = {60, 60, 60, 255};
const cocos2d::ccColor4B kRed = {255, 0, 0, 255};
const cocos2d::ccColor4B kGreen = {0, 200, 0, 255};
const cocos2d::ccColor4B kBlue = {40, 80, 255, 255};
const cocos2d::ccColor4B kYellow = {255, 230, 0, 255};
const cocos2d::ccColor4B kMagenta = {230, 0, 230, 255};
const cocos2d::ccColor4B kOrange = {255, 140, 0, 255};
const cocos2d::ccColor4B kCyan = {0, 220, 220, 255};
const cocos2d::ccColor4B kWhite = {255, 255, 255, 255};
const cocos2d::ccColor4B kPurple = {120, 40, 160, 255};
const cocos2d::ccColor4B kDotOff = {110, 110, 110, 255};

// One pixel to check: the point, the colour expected there, and a label for the failure message.
struct Probe {
    float x, y;
    cocos2d::ccColor4B colour;
    const char* what;
};

// std::to_string promotes the byte channels to int, so they print as numbers; streamed as they
// are, they would come out as characters.
std::string describe(const cocos2d::ccColor4B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

cocos2d::CCLayerColor* colourCell(const cocos2d::ccColor4B& colour, float w, float h) {
    return cocos2d::CCLayerColor::create(colour, w, h);
}

class GridPageScrollRender : public ::testing::Test {
protected:
    // Teardown reverses the setup: the renderer stops first, then the bundle with the dot pictures
    // goes.
    void TearDown() override {
        renderer.stop();
        bundle.reset();
    }
    void expectProbes(const Probe* probes, size_t count, const char* step) {
        renderer.runFrames(2);
        // An ASSERT in a helper leaves just the helper, so after a failed read the test itself
        // still goes on to its next step.
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("GridPageScroll", step));
        for (size_t i = 0; i < count; ++i) {
            const cocos2d::ccColor4B got = renderer.pixelAtPoint(probes[i].x, probes[i].y);
            // A failed EXPECT does not end the loop, so one run reports all wrong points with the
            // colours found there.
            EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(got, probes[i].colour))
                << step << ": " << probes[i].what << " at (" << probes[i].x << ", " << probes[i].y << ") got "
                << describe(got);
        }
    }

    render_test_support::OffscreenRenderer renderer;
    std::unique_ptr<image_test_support::TempBundle> bundle;
};

TEST_F(GridPageScrollRender, AGridOfCellsAndAPagedScrollWithItsDots) {
    ASSERT_TRUE(renderer.start(320, 240, 320, 240));
    // The renderer's start resets the file utilities: the bundle comes after.
    bundle.reset(new image_test_support::TempBundle());
    bundle->write("dots/on.png", image_test_support::solidPng(16, 16, 255, 255, 255));
    bundle->write("dots/off.png", image_test_support::solidPng(16, 16, 110, 110, 110));

    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    // Order -1 keeps the background behind the grid and the scroll, which are added at the default
    // order 0.
    scene->addChild(cocos2d::CCLayerColor::create(kBackground), -1);
    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);

    // 2 x 3 grid of 40 x 30 cells, margin 4, gaps 4: 136 x 72 at (10, 150),
    // five cells, the sixth place empty.
    CommonGrid* grid = CommonGrid::createWithData(CCSize(40, 30), 2, 3, CCSize(4, 4), 4, 4);
    ASSERT_NE(grid, nullptr);
    grid->setColor(cocos2d::ccc3(kBackdrop.r, kBackdrop.g, kBackdrop.b));
    // The qualified name runs CCLayerColor's own setOpacity, past any override in CommonGrid.
    grid->cocos2d::CCLayerColor::setOpacity(255);
    // The backdrop has to span the whole grid, 3 * 40 + 2 * 4 + 2 * 4 = 136 by 2 * 30 + 4 + 2 * 4
    // = 72, because the margin, gap and empty-place probes expect its colour.
    grid->setContentSize(grid->getGridSize());
    grid->setPosition(CCPoint(10, 150));
    const cocos2d::ccColor4B gridColours[] = {kRed, kGreen, kBlue, kYellow, kMagenta};
    for (unsigned i = 0; i < 5; ++i) ASSERT_TRUE(grid->addUnit(colourCell(gridColours[i], 40, 30), i, i, false));
    // Cells run from the top left, row by row: column centres are 10 + 4 + 20 = 34, then 78 and
    // 122; row centres are 150 + 72 - 4 - 15 = 203 and 203 - 34 = 169.
    grid->placeUnits(false);
    scene->addChild(grid);

    // Paged scroll: view 160 x 100 at (150, 60); grid pages of one row of two
    // 70 x 80 cells with margin 5 x 10 and a gap of 10; four cells, two pages.
    CommonPageScroll* scroll = CommonPageScroll::create(cocos2d::extension::kCCScrollViewDirectionHorizontal,
                                                        Tessarine::kGridScrollModePage, CCSize(0, 0), 0);
    ASSERT_NE(scroll, nullptr);
    scroll->setPosition(CCPoint(150, 60));
    scene->addChild(scroll);
    scroll->setViewSize(CCSize(160, 100));
    // With these settings a page fills the view exactly: 5 + 70 + 10 + 70 + 5 = 160 wide and 10 +
    // 80 + 10 = 100 high.
    scroll->setGridCols(2);
    scroll->setGridUnitSize(CCSize(70, 80));
    scroll->setGridMargin(CCSize(5, 10));
    scroll->setGridColSpace(10);
    // Two 10-point dots with a gap of 6 span 26 points, from 217 to 243 around the view's middle
    // at 230. Their y of 48 lies 12 below the view's bottom edge at 60.
    ASSERT_TRUE(scroll->createPageCtl(12, "dots/on.png", "dots/off.png", CCSize(10, 10), 6));
    const cocos2d::ccColor4B pageColours[] = {kOrange, kCyan, kWhite, kPurple};
    // Appended in this order, orange and cyan make page 0, white and purple page 1.
    for (const cocos2d::ccColor4B& colour : pageColours)
        ASSERT_TRUE(scroll->addUnit(colourCell(colour, 70, 80), CommonPageScroll::kAppendIndex, false, false));
    scroll->placePages(true, false, 0);
    ASSERT_EQ(scroll->getPageCount(), 2u);

    // Dots centred at (230, 48): 26 wide, dot centres at 222 and 238.
    const Probe first[] = {
        {34, 203, kRed, "grid cell 0"},
        {78, 203, kGreen, "grid cell 1"},
        {122, 203, kBlue, "grid cell 2"},
        {34, 169, kYellow, "grid cell 3"},
        {78, 169, kMagenta, "grid cell 4"},
        {122, 169, kBackdrop, "empty sixth place"},
        {56, 203, kBackdrop, "gap between columns"},
        {34, 186, kBackdrop, "gap between rows"},
        {12, 160, kBackdrop, "grid margin"},
        {5, 160, kBackground, "outside the grid"},
        {190, 110, kOrange, "page 0 cell 0"},
        {270, 110, kCyan, "page 0 cell 1"},
        {230, 110, kBackground, "gap between page cells"},
        {190, 65, kBackground, "page margin"},
        {317, 110, kBackground, "page 1 clipped by the view"},
        {222, 48, kWhite, "chosen dot 1"},
        {238, 48, kDotOff, "dot 2"},
        {230, 48, kBackground, "between the dots"},
    };
    // Page 1 starts at x = 310, so its white cell would cover 315 to 385; the probe at 317 reads
    // background because the view clips there.
    expectProbes(first, sizeof(first) / sizeof(first[0]), "page0");

    // Moving on by one page width of 160 puts page 0's cyan cell at 75 to 145, so the probe at 140
    // checks the left clip. Two frames run before the probes, and the new page has to be in place
    // by then.
    scroll->setChoosedPageIndex(1, true, true);
    const Probe second[] = {
        {190, 110, kWhite, "page 1 cell 0"},
        {270, 110, kPurple, "page 1 cell 1"},
        {140, 110, kBackground, "page 0 clipped by the view"},
        {222, 48, kDotOff, "dot 1"},
        {238, 48, kWhite, "chosen dot 2"},
        {34, 203, kRed, "grid unchanged"},
    };
    expectProbes(second, sizeof(second) / sizeof(second[0]), "page1");
}

}  // namespace gridpagescrollrender_test

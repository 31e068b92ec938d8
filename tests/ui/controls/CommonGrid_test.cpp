// The grid: creation and its grid size, adding and removing cells (bad
// indexes, duplicates, scaling, cleanup only of cells nobody else holds),
// the placement row by row from the top left with and without fitting the
// content to the cells, cell sizes shared out of the content, Resize, the
// cell anchor and the opacity passed to the cells.

#include "ui/controls/CommonGrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "engine/EngineTestSupport.h"

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using Tessarine::CommonGrid;

namespace commongrid_test {

// Global because the engine's log handler is a plain function pointer and carries no fixture with
// it. Lines pile up until a test or SetUp clears them.
std::vector<std::string> g_gridLogLines;

void recordGridLog(const char* line) {
    g_gridLogLines.push_back(line ? line : "");
}

// Counts the cleanups it goes through.
class CleanupProbe : public CCNode {
public:
    static CleanupProbe* make(float w, float h) {
        CleanupProbe* node = new CleanupProbe();
        node->init();
        node->autorelease();
        node->setContentSize(CCSize(w, h));
        return node;
    }
    // Counts first, then lets the node do its normal cleanup, which also stops its actions. The
    // removal test uses both signs: the count and the actions still running.
    void cleanup() override {
        ++s_cleanups;
        CCNode::cleanup();
    }
    // Static so that it can still be read after the probe itself has been freed by its removal. It
    // carries over between tests, so a test that uses it resets it first.
    static int s_cleanups;
};
int CleanupProbe::s_cleanups = 0;

CCNode* cell(float w, float h) {
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(w, h));
    return node;
}

class CommonGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        // The director takes its window size from this view, and a new grid's content size is
        // compared with that window size.
        cocos2d::CCDirector::sharedDirector()->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        g_gridLogLines.clear();
        cocos2d::CCSetLogHandler(recordGridLog);
    }
    // The handler goes first, so nothing logged while the engine is torn down is recorded.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // 100 x 50 cells, 3 rows, 4 columns, margin 5 x 8, gaps 6 (rows) and 4 (columns).
    CommonGrid* grid3x4() {
        return CommonGrid::createWithData(CCSize(100, 50), 3, 4, CCSize(5, 8), 6, 4);
    }
    // Compares whole lines and accepts a match anywhere in the list, so other lines logged by the
    // same call do no harm.
    bool logged(const std::string& line) const {
        for (const std::string& l : g_gridLogLines)
            if (l == line) return true;
        return false;
    }
};

TEST_F(CommonGridTest, CreationCountsZeroRowsAndColumnsAsOneAndMeasuresTheGrid) {
    struct Case {
        unsigned rows, cols;
        CCSize unit, margin;
        unsigned rowSpace, colSpace;
        unsigned wantRows, wantCols;
        CCSize wantGrid;
    };
    // Each side of the grid is twice the margin, plus the cells, plus one gap fewer than there are
    // cells. The first row gives 2 * 5 + 4 * 100 + 3 * 4 = 422 wide and 2 * 8 + 3 * 50 + 2 * 6 =
    // 178 high. With zero rows and columns counted as one, the gaps of 9 in the second row drop
    // out and one bare 60 x 40 cell remains.
    const Case cases[] = {
        {3, 4, CCSize(100, 50), CCSize(5, 8), 6, 4, 3, 4, CCSize(10 + 400 + 12, 16 + 150 + 12)},
        {0, 0, CCSize(60, 40), CCSize(0, 0), 9, 9, 1, 1, CCSize(60, 40)},
        {0, 2, CCSize(10, 10), CCSize(1, 2), 3, 5, 1, 2, CCSize(2 + 20 + 5, 4 + 10)},
        {2, 1, CCSize(0, 0), CCSize(0, 0), 7, 7, 2, 1, CCSize(0, 7)},
    };
    const CCSize window = cocos2d::CCDirector::sharedDirector()->getWinSize();
    for (const Case& c : cases) {
        CommonGrid* grid = CommonGrid::createWithData(c.unit, c.rows, c.cols, c.margin, c.rowSpace, c.colSpace);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getRows(), c.wantRows);
        EXPECT_EQ(grid->getCols(), c.wantCols);
        EXPECT_FLOAT_EQ(grid->getGridSize().width, c.wantGrid.width) << c.rows << "x" << c.cols;
        EXPECT_FLOAT_EQ(grid->getGridSize().height, c.wantGrid.height) << c.rows << "x" << c.cols;
        // The content size is the colour layer's, not the grid size.
        EXPECT_TRUE(grid->getContentSize().equals(window));
        // Masked, so the test asks only for these two bits and allows others.
        EXPECT_EQ(grid->getTouchFlags() & 0x60000000u, 0x60000000u);
        EXPECT_TRUE(grid->getUnitAnchor().equals(CCPoint(0, 0)));
        EXPECT_EQ(grid->getUnitCount(), 0u);
        // The grid is a colour layer, and an opacity of 0 keeps its own colour from being drawn.
        EXPECT_EQ(grid->getOpacity(), 0);
    }
    // Built by the constructor alone, without createWithData: it already counts one row and one
    // column but has measured nothing. It lives on the stack, so it must not be retained or
    // autoreleased.
    CommonGrid fresh;
    EXPECT_EQ(fresh.getRows(), 1u);
    EXPECT_EQ(fresh.getCols(), 1u);
    EXPECT_TRUE(fresh.getGridSize().equals(CCSize(0, 0)));
}

TEST_F(CommonGridTest, AddUnitInsertsAtAnIndexUpToTheCountAndRefusesTheRest) {
    CommonGrid* grid = grid3x4();
    // Set before the cells are added, because addUnit hands this anchor to each new cell, as the
    // check on c shows.
    grid->setAnchorPoint(CCPoint(0.5f, 1.0f));
    CCNode* a = cell(100, 50);
    CCNode* b = cell(100, 50);
    CCNode* c = cell(100, 50);
    // Given before adding, to show that addUnit keeps a cell's own z-order.
    a->setZOrder(3);
    ASSERT_TRUE(grid->addUnit(a, 0, 10, false));
    ASSERT_TRUE(grid->addUnit(b, 1, 11, false));  // index = count appends
    ASSERT_TRUE(grid->addUnit(c, 1, 12, false));  // inserts, b moves up
    EXPECT_EQ(grid->getUnit(0), a);
    EXPECT_EQ(grid->getUnit(1), c);
    EXPECT_EQ(grid->getUnit(2), b);
    // The count is a valid index for adding but not for reading: with three cells, index 3 yields
    // null.
    EXPECT_EQ(grid->getUnit(3), nullptr);
    EXPECT_EQ(a->getParent(), grid);
    EXPECT_EQ(a->getZOrder(), 3);
    EXPECT_EQ(c->getTag(), 12);
    EXPECT_TRUE(c->getAnchorPoint().equals(CCPoint(0.5f, 1.0f)));
    // Tags stay with their cells: b was added at index 1, sits at index 2 now and is still found
    // by 11.
    EXPECT_EQ(grid->getUnitByTag(11), b);
    EXPECT_EQ(grid->getUnitByTag(99), nullptr);

    struct Refusal {
        CCNode* unit;
        unsigned index;
        const char* line;  // null: silent
    };
    CCNode* elsewhere = cell(1, 1);
    CCNode* holder = CCNode::create();
    holder->addChild(elsewhere);
    // The grid holds three cells, so 4 is the first index refused. The index is logged as a signed
    // number, which turns 0xFFFFFFFF into -1. Cell b is already in the grid and so also has a
    // parent; its message shows that the duplicate check comes before the parent check.
    const Refusal refusals[] = {
        {cell(1, 1), 4, "CommonGrid::addUnit failed: invaild nIndex[4]"},
        {cell(1, 1), 0xFFFFFFFFu, "CommonGrid::addUnit failed: invaild nIndex[-1]"},
        {nullptr, 0, nullptr},
        {b, 0, "CommonGrid::addUnit failed: already has pUnit"},
        {elsewhere, 0, "CommonGrid::addUnit failed: pUnit already has a parent"},
    };
    for (const Refusal& r : refusals) {
        // Emptied for each case, since the null cell must be shown to log nothing at all.
        g_gridLogLines.clear();
        EXPECT_FALSE(grid->addUnit(r.unit, r.index, 0, false)) << r.index;
        if (r.line) {
            EXPECT_TRUE(logged(r.line)) << r.line;
        } else {
            EXPECT_TRUE(g_gridLogLines.empty());
        }
        EXPECT_EQ(grid->getUnitCount(), 3u);
    }
    // The refused cell was not taken away from its holder.
    EXPECT_EQ(elsewhere->getParent(), holder);
}

TEST_F(CommonGridTest, AddUnitScalesEachAxisToTheUnitSizeUnlessItIsEmpty) {
    struct Case {
        CCSize content;
        bool scale;
        float wantX, wantY;
    };
    // The factor on each axis is the unit size divided by the content size: 100 / 50 = 2 and 50 /
    // 25 = 2 in the first row, 100 / 200 = 0.5 and 50 / 50 = 1 in the second. An axis of length 0
    // keeps the scale 1, as there is nothing to divide by, while the other axis is still scaled.
    const Case cases[] = {
        {CCSize(50, 25), true, 2.0f, 2.0f},
        {CCSize(200, 50), true, 0.5f, 1.0f},
        {CCSize(0, 100), true, 1.0f, 0.5f},
        {CCSize(0, 0), true, 1.0f, 1.0f},
        {CCSize(50, 25), false, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        CommonGrid* grid = grid3x4();
        CCNode* unit = cell(c.content.width, c.content.height);
        ASSERT_TRUE(grid->addUnit(unit, 0, 0, c.scale));
        EXPECT_FLOAT_EQ(unit->getScaleX(), c.wantX) << c.content.width << "x" << c.content.height;
        EXPECT_FLOAT_EQ(unit->getScaleY(), c.wantY) << c.content.width << "x" << c.content.height;
    }
}

TEST_F(CommonGridTest, RemoveUnitCleansUpOnlyCellsNobodyElseHolds) {
    CommonGrid* grid = grid3x4();
    // The grid is autoreleased too, so without this reference draining the pool below would free
    // it.
    grid->retain();
    CleanupProbe::s_cleanups = 0;
    CleanupProbe* kept = CleanupProbe::make(10, 10);
    CleanupProbe* dropped = CleanupProbe::make(10, 10);
    ASSERT_TRUE(grid->addUnit(kept, 0, 0, false));
    ASSERT_TRUE(grid->addUnit(dropped, 1, 1, false));
    // Drain the pool: the grid's child list is the only holder from here.
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    // The second reference is what makes the difference: removeUnit sees that someone else still
    // holds this cell and leaves out the cleanup.
    kept->retain();
    // A running action that cleanup would stop, so its survival confirms that none took place.
    kept->runAction(cocos2d::CCMoveBy::create(1.0f, CCPoint(10, 0)));
    EXPECT_TRUE(grid->removeUnit(0));
    EXPECT_EQ(CleanupProbe::s_cleanups, 0);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->numberOfRunningActions(), 1u);
    // The remaining cell has moved from index 1 to 0, which is why the next removal uses index 0
    // again.
    EXPECT_EQ(grid->getUnit(0), dropped);
    // The grid held the last reference, so this cell is cleaned up and freed; dropped must not be
    // used after this line.
    EXPECT_TRUE(grid->removeUnit(0));
    EXPECT_EQ(CleanupProbe::s_cleanups, 1);
    EXPECT_EQ(grid->getUnitCount(), 0u);
    // The removal left the action running, so it is stopped by hand before the reference is given
    // back.
    kept->stopAllActions();
    kept->release();

    g_gridLogLines.clear();
    // With no cells left even index 0 is out of range; it is refused and logged.
    EXPECT_FALSE(grid->removeUnit(0));
    EXPECT_TRUE(logged("CommonGrid::removeUnit failed: invaild nIndex[0]"));
    grid->release();
}

TEST_F(CommonGridTest, ACellTakenOutByOtherMeansLeavesTheCellList) {
    CommonGrid* grid = grid3x4();
    CCNode* a = cell(10, 10);
    CCNode* b = cell(10, 10);
    CCNode* background = cell(10, 10);
    // Added as an ordinary child, so it is never counted as a cell.
    grid->addChild(background, -2, CommonGrid::kBgImageTag);
    ASSERT_TRUE(grid->addUnit(a, 0, 0, false));
    ASSERT_TRUE(grid->addUnit(b, 1, 1, false));
    // This bypasses removeUnit, so the grid has to notice the child leaving and drop it from its
    // own list.
    a->removeFromParent();
    ASSERT_EQ(grid->getUnitCount(), 1u);
    EXPECT_EQ(grid->getUnit(0), b);
    // Placing walks the cell list, so a stale entry for the removed cell would be touched here.
    grid->placeUnits(true);
    // The engine's remove-all empties the list as well.
    grid->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(grid->getUnitCount(), 0u);

    // clear() takes the cells only.
    CommonGrid* other = grid3x4();
    other->addChild(cell(10, 10), -2, CommonGrid::kBgImageTag);
    other->addUnit(cell(10, 10), 0, 0, false);
    other->addUnit(cell(10, 10), 1, 1, false);
    other->clear();
    EXPECT_EQ(other->getUnitCount(), 0u);
    // Only the background is left: clear() goes by the cell list and not by all the children.
    EXPECT_EQ(other->getChildrenCount(), 1u);
    EXPECT_NE(other->getChildByTag(CommonGrid::kBgImageTag), nullptr);
}

TEST_F(CommonGridTest, PlaceUnitsFitsTheContentToTheRowsAndColumnsInUse) {
    struct Case {
        unsigned rows, cols, units;
        CCSize want;
    };
    // 100 x 50 cells, margin 5 x 8, gaps 6 and 4: full grid 10 + 100c + 4(c-1) by 16 + 50r + 6(r-1).
    const Case cases[] = {
        {3, 4, 5, CCSize(422, 16 + 100 + 6)},   // two rows of three
        {3, 4, 12, CCSize(422, 178)},           // full
        {3, 4, 14, CCSize(422, 178)},           // more than full
        {1, 4, 3, CCSize(10 + 300 + 8, 66)},    // one row, three columns
        {1, 4, 4, CCSize(422, 66)},
        {3, 4, 1, CCSize(422, 66)},             // one row of a taller grid keeps its width
    };
    // The rows in use are the cells divided by the columns, rounded up, but no more than the grid
    // has: 5 cells in 4 columns take 2 rows, 2 * 8 + 2 * 50 + 6 = 122 high, and 14 cells stay at 3
    // rows. The width shrinks only in a grid of a single row, where 3 cells give 10 + 300 + 8 =
    // 318; in the taller grid one cell still leaves 422.
    for (const Case& c : cases) {
        CommonGrid* grid = CommonGrid::createWithData(CCSize(100, 50), c.rows, c.cols, CCSize(5, 8), 6, 4);
        grid->setContentSize(CCSize(1000, 1000));
        // Larger than the content by 20 and 30. With 5 cells the content goes from 1000 to 422
        // wide, a change of -578, and the background from 1020 to 442, so the same 20 remain.
        CCNode* background = cell(1000 + 20, 1000 + 30);
        grid->addChild(background, -2, CommonGrid::kBgImageTag);
        for (unsigned i = 0; i < c.units; ++i) grid->addUnit(cell(100, 50), i, i, false);
        grid->placeUnits(true);
        EXPECT_FLOAT_EQ(grid->getContentSize().width, c.want.width) << c.rows << "x" << c.cols << " " << c.units;
        EXPECT_FLOAT_EQ(grid->getContentSize().height, c.want.height) << c.rows << "x" << c.cols << " " << c.units;
        // The background follows by the same difference.
        EXPECT_FLOAT_EQ(background->getContentSize().width, c.want.width + 20);
        EXPECT_FLOAT_EQ(background->getContentSize().height, c.want.height + 30);
    }
    // Not fitting keeps the content size; an empty grid does nothing.
    CommonGrid* grid = grid3x4();
    grid->setContentSize(CCSize(700, 300));
    // Asks for fitting, but there are no cells, so the window-independent size set above must
    // survive.
    grid->placeUnits(true);
    EXPECT_TRUE(grid->getContentSize().equals(CCSize(700, 300)));
    grid->addUnit(cell(100, 50), 0, 0, false);
    grid->placeUnits(false);
    EXPECT_TRUE(grid->getContentSize().equals(CCSize(700, 300)));
}

TEST_F(CommonGridTest, PlaceUnitsGoesRowByRowFromTheTopLeftWithTheCellAnchor) {
    CommonGrid* grid = grid3x4();
    grid->setContentSize(CCSize(500, 300));
    // Passed to the cells as their anchor; it is what adds half a cell, 50 and 25, to the
    // positions below.
    grid->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Two cells more than the 12 places, to reach a fourth row.
    for (unsigned i = 0; i < 14; ++i) grid->addUnit(cell(100, 50), i, i, false);
    grid->placeUnits(false);
    // x = 5 + c * 104 + 50; y = (300 - 8 - 50) - r * 56 + 25; extra rows go on downwards.
    struct Where {
        unsigned index;
        float x, y;
    };
    // Index 7 is row 1, column 3: x = 5 + 312 + 50 = 367 and y = 242 - 56 + 25 = 211. Index 13 is
    // row 3, column 1: x = 5 + 104 + 50 = 159 and y = 242 - 168 + 25 = 99. Unlike the fitted size,
    // the placement does not stop at the grid's third row.
    const Where where[] = {
        {0, 55, 267}, {1, 159, 267}, {3, 367, 267}, {4, 55, 211}, {7, 367, 211}, {11, 367, 155}, {12, 55, 99}, {13, 159, 99},
    };
    for (const Where& w : where) {
        EXPECT_FLOAT_EQ(grid->getUnit(w.index)->getPositionX(), w.x) << w.index;
        EXPECT_FLOAT_EQ(grid->getUnit(w.index)->getPositionY(), w.y) << w.index;
    }
    // The grid's own anchor stayed the layer's.
    EXPECT_TRUE(grid->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(grid->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(grid->getUnitAnchor().equals(CCPoint(0.5f, 0.5f)));
}

TEST_F(CommonGridTest, SetUnitSizeSharesTheContentOutWhenASideIsNotPositive) {
    struct Case {
        unsigned rows, cols, rowSpace, colSpace;
        CCSize content, given, want;
    };
    // A side that is zero or negative is worked out from the content less the gaps: (430 - 3 * 10)
    // / 4 = 100 wide, (310 - 2 * 5) / 3 = 100 high. Each side is decided on its own, so the 40 and
    // the 60 given next to them are kept. In the last row both sides are positive and the content
    // plays no part.
    const Case cases[] = {
        {1, 4, 0, 10, CCSize(430, 80), CCSize(0, 40), CCSize(100, 40)},
        {3, 1, 5, 0, CCSize(60, 310), CCSize(60, -1), CCSize(60, 100)},
        {2, 2, 10, 10, CCSize(210, 110), CCSize(0, 0), CCSize(100, 50)},
        {2, 2, 10, 10, CCSize(210, 110), CCSize(70, 30), CCSize(70, 30)},
    };
    for (const Case& c : cases) {
        CommonGrid* grid = CommonGrid::createWithData(CCSize(1, 1), c.rows, c.cols, CCSize(0, 0), c.rowSpace, c.colSpace);
        // Has to come before setUnitSize, which shares out the content size it finds at that
        // moment.
        grid->setContentSize(c.content);
        grid->setUnitSize(c.given);
        EXPECT_FLOAT_EQ(grid->getUnitSize().width, c.want.width);
        EXPECT_FLOAT_EQ(grid->getUnitSize().height, c.want.height);
        // Setting the cell size measures the grid anew: the first case gives 4 * 100 + 3 * 10 =
        // 430.
        EXPECT_FLOAT_EQ(grid->getGridSize().width,
                        c.cols * c.want.width + (c.cols - 1) * static_cast<float>(c.colSpace));
    }
}

TEST_F(CommonGridTest, ResizeMeasuresTheRowsInUseAndAnEmptyGridHasNoNegativeHeight) {
    struct Case {
        unsigned units;
        float wantHeight;
    };
    // 3 x 4 grid of 100 x 50 cells, margin 5 x 8, row gap 6: 16 + 50r + 6(r - 1).
    const Case cases[] = {
        {0, 16},  // no rows, no gaps
        {1, 66},
        {4, 66},
        {5, 122},
        {13, 16 + 200 + 18},  // four rows: more than the grid's three
    };
    // Rows are rounded up from the cells and, unlike in placeUnits, not limited to the grid's own:
    // 13 cells in 4 columns make 4 rows, 16 + 200 + 18 = 234. With no cells the formula's gap term
    // would be 6 * (0 - 1), so that case must come out as the two margins alone.
    for (const Case& c : cases) {
        CommonGrid* grid = grid3x4();
        grid->setContentSize(CCSize(10, 10));
        CCNode* background = cell(30, 40);
        grid->addChild(background, -2, CommonGrid::kBgImageTag);
        for (unsigned i = 0; i < c.units; ++i) grid->addUnit(cell(100, 50), i, i, false);
        grid->Resize();
        EXPECT_FLOAT_EQ(grid->getContentSize().height, c.wantHeight) << c.units;
        // The width counts all four columns, even with one cell or none.
        EXPECT_FLOAT_EQ(grid->getContentSize().width, 422) << c.units;
        EXPECT_TRUE(grid->getGridSize().equals(grid->getContentSize()));
        // The background grows by the same amount as the content: with one cell that is 66 - 10 =
        // 56, from 40 to 96.
        EXPECT_FLOAT_EQ(background->getContentSize().height, 40 + c.wantHeight - 10);
        // Nothing is placed.
        if (c.units > 0) {
            // Cells keep their starting position, so a caller that wants them laid out still has
            // to call placeUnits.
            EXPECT_TRUE(grid->getUnit(0)->getPosition().equals(CCPoint(0, 0)));
        }
    }
}

TEST_F(CommonGridTest, OpacityGoesToTheColouredChildrenAndNotToTheGridItself) {
    CommonGrid* grid = grid3x4();
    cocos2d::CCLayerColor* coloured = cocos2d::CCLayerColor::create(cocos2d::ccc4(10, 20, 30, 255), 10, 10);
    CCNode* plain = cell(10, 10);
    grid->addUnit(coloured, 0, 0, false);
    grid->addUnit(plain, 1, 1, false);
    // Reaches the coloured cell; the plain node in the list has no opacity to set and must simply
    // be passed over.
    grid->setOpacity(90);
    EXPECT_EQ(coloured->getOpacity(), 90);
    EXPECT_EQ(grid->getOpacity(), 0);
}

}  // namespace commongrid_test

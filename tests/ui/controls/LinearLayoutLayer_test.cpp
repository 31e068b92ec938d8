// The linear layout layer: rows, columns and both wrapping directions
// (positions after the flip and the layer's resulting size, the wrapping
// ones spanning every row or column), the dirty flag and the relayout on the
// next frame.

#include "ui/controls/LinearLayoutLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"

using Tessarine::LinearLayoutLayer;

namespace linearlayoutlayer_test {

// Width and height in plain floats, used alike for a child's size, the spacing, the wrap limit and
// the expected extent. The test body turns them into CCSize.
struct Box {
    float w, h;
};

// The lower left corner expected for a child. It can be compared with the node position directly
// because the layout leaves the child's anchor at zero.
struct Pos {
    float x, y;
};

// One row of the table. The name also becomes the suffix of the gtest name, so it has to be unique
// and made of letters, digits or underscores.
struct LayoutCase {
    const char* name;
    int direction;
    Box spacing;
    // Wrapping rows read w and wrapping columns read h; a 0 there means no limit, as the two cases
    // without a limit show.
    Box layerSize;  // the wrap limit
    std::vector<Box> children;
    // One entry per child in the order of adding; the counts must match, since both lists are
    // walked with one index.
    std::vector<Pos> expected;  // after the flip
    Box expectedSize;
};

// Row: x runs 0, 30 + 10 = 40, 40 + 40 + 10 = 90, and the width ends at 90 + 50 = 140. The tallest
// child gives height 20, so the first child's y is 20 - 10 = 10. WrapRows: 40 + 5 + 40 = 85 fits
// into 100, but a third child would need 130 and opens a second row. The rows are 20 and 30 high
// with a gap of 4, which makes 54; the first child lands at 54 - 10 = 44, the third at 54 - 24 -
// 10 = 20.
const LayoutCase kLayoutCases[] = {
    // Three children in a row, top-aligned after the flip.
    {"Row", LinearLayoutLayer::kDirectionRow, {10, 0}, {0, 0},
     {{30, 10}, {40, 20}, {50, 15}}, {{0, 10}, {40, 0}, {90, 5}}, {140, 20}},
    // A column: the first child at the top.
    {"Column", LinearLayoutLayer::kDirectionColumn, {0, 5}, {0, 0},
     {{10, 20}, {30, 20}, {20, 20}}, {{0, 50}, {0, 25}, {0, 0}}, {30, 70}},
    // Rows of at most 100: two rows, and the layer as tall as both.
    {"WrapRows", LinearLayoutLayer::kDirectionWrapRows, {5, 4}, {100, 0},
     {{40, 10}, {40, 20}, {40, 10}, {40, 30}}, {{0, 44}, {45, 34}, {0, 20}, {45, 0}}, {85, 54}},
    // A child wider than the limit keeps its row; the next one wraps.
    {"WrapRowsWideFirst", LinearLayoutLayer::kDirectionWrapRows, {0, 0}, {50, 0},
     {{80, 10}, {20, 10}, {20, 10}}, {{0, 10}, {0, 0}, {20, 0}}, {80, 20}},
    // Columns of at most 50: the layer as wide as both columns.
    {"WrapColumns", LinearLayoutLayer::kDirectionWrapColumns, {5, 5}, {0, 50},
     {{10, 20}, {30, 20}, {20, 20}}, {{0, 25}, {0, 0}, {35, 25}}, {55, 45}},
    // Without a width the wrapping rows are one row.
    {"WrapRowsNoWidth", LinearLayoutLayer::kDirectionWrapRows, {10, 3}, {0, 30},
     {{30, 10}, {40, 20}}, {{0, 10}, {40, 0}}, {80, 20}},
    // Without a height the wrapping columns are one column.
    {"WrapColumnsNoHeight", LinearLayoutLayer::kDirectionWrapColumns, {3, 5}, {30, 0},
     {{10, 20}, {10, 20}}, {{0, 25}, {0, 0}}, {10, 45}},
    {"Empty", LinearLayoutLayer::kDirectionRow, {10, 10}, {0, 0}, {}, {}, {0, 0}},
};

// Runs each table row as its own test. No scene is needed here, because the test calls Relayout
// itself instead of waiting for a frame.
class LinearLayoutLayerLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
    }
    // The engine is purged while the stepped clock is still in place; the clock is given back
    // last.
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
};

TEST_P(LinearLayoutLayerLayout, PlacesChildrenAndTakesTheirExtent) {
    const LayoutCase& c = GetParam();
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    ASSERT_NE(layer, nullptr);
    layer->setDirection(c.direction);
    layer->spacing = cocos2d::CCSize(c.spacing.w, c.spacing.h);
    // The content size is both input and output: Relayout reads the wrap limit from it and then
    // overwrites it with the extent of the children. It therefore has to be set before the layout
    // runs.
    layer->setContentSize(cocos2d::CCSize(c.layerSize.w, c.layerSize.h));
    std::vector<cocos2d::CCNode*> nodes;
    for (const Box& b : c.children) {
        cocos2d::CCNode* child = cocos2d::CCNode::create();
        child->setContentSize(cocos2d::CCSize(b.w, b.h));
        // A centred anchor to begin with, so that the anchor check below can pass only if the
        // layout reset it to zero.
        child->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        layer->addChild(child);
        nodes.push_back(child);
    }
    layer->Relayout();
    EXPECT_FALSE(layer->layoutDirty);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, c.expectedSize.w);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, c.expectedSize.h);
    // Fatal on purpose: the loop below indexes the expected positions by the child's number.
    ASSERT_EQ(nodes.size(), c.expected.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_FLOAT_EQ(nodes[i]->getPositionX(), c.expected[i].x) << "child " << i;
        EXPECT_FLOAT_EQ(nodes[i]->getPositionY(), c.expected[i].y) << "child " << i;
        EXPECT_TRUE(nodes[i]->getAnchorPoint().equals(cocos2d::CCPointZero)) << "child " << i;
    }
    // The same layout again (the size it took is not a change).
    layer->Relayout();
    // The second pass starts from the size the first one left. WrapRows now has a limit of 85
    // instead of 100, exactly its widest row (40 + 5 + 40), so the rows break at the same places.
    // The y values also show that positions are computed afresh and not flipped a second time.
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_FLOAT_EQ(nodes[i]->getPositionY(), c.expected[i].y);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinearLayoutLayerLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Gives the tests a running scene, so that a layer can be laid out by the main loop as well as by
// a direct Relayout call.
class LinearLayoutLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        // Fetched after the purge, so the pointer kept for the test is not one from before it.
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; the first pass of the main loop makes it the running
        // one.
        frame();
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // The clock moves before the loop runs, so every frame sees a step of 1/60 second without any
    // real waiting.
    void frame() {
        cocos2d::CCClock::advance(1.0 / 60);
        director->mainLoop();
    }
    // The node is autoreleased: a test has to add it to a parent before the next frame if it wants
    // to keep it.
    static cocos2d::CCNode* box(float w, float h) {
        cocos2d::CCNode* node = cocos2d::CCNode::create();
        node->setContentSize(cocos2d::CCSize(w, h));
        return node;
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

TEST_F(LinearLayoutLayerTest, StartsAsAnUntouchedColumn) {
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    EXPECT_EQ(layer->getDirection(), LinearLayoutLayer::kDirectionColumn);
    EXPECT_FALSE(layer->layoutDirty);
    EXPECT_FLOAT_EQ(layer->spacing.width, 0);
    EXPECT_FLOAT_EQ(layer->spacing.height, 0);
}

// Relayout clears the flag between the steps, so each check depends on the calls made since the
// last layout. Setting a value that is already there must leave the flag alone.
TEST_F(LinearLayoutLayerTest, OnlyRealChangesMarkTheLayoutDirty) {
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    layer->setContentSize(cocos2d::CCSize(100, 50));
    layer->Relayout();  // the layer is now 0 x 0
    ASSERT_FALSE(layer->layoutDirty);

    layer->setDirection(LinearLayoutLayer::kDirectionColumn);
    EXPECT_FALSE(layer->layoutDirty);
    // Equal to the 0 x 0 that Relayout left behind for a layer without children, not to the 100 x
    // 50 set at first; hence no change.
    layer->setContentSize(cocos2d::CCSize(0, 0));
    EXPECT_FALSE(layer->layoutDirty);

    // A difference in one dimension is enough. The Relayout after it takes the size back to 0 x 0.
    layer->setContentSize(cocos2d::CCSize(0, 1));
    EXPECT_TRUE(layer->layoutDirty);
    layer->Relayout();
    layer->setDirection(LinearLayoutLayer::kDirectionRow);
    EXPECT_TRUE(layer->layoutDirty);
    layer->Relayout();

    cocos2d::CCNode* child = box(10, 10);
    layer->addChild(child);  // the one-argument form too
    EXPECT_TRUE(layer->layoutDirty);
    layer->Relayout();
    layer->removeChild(child);
    EXPECT_TRUE(layer->layoutDirty);
    layer->Relayout();
    // The child is laid out before the removal, so the flag seen at the end comes from
    // removeAllChildren and not from addChild.
    layer->addChild(box(5, 5), 0);
    layer->Relayout();
    layer->removeAllChildren();
    EXPECT_TRUE(layer->layoutDirty);
}

// The children's changes only set the flag; positions and size stay as they were until the main
// loop visits the layer in its scene.
TEST_F(LinearLayoutLayerTest, NextFrameLaysOutAnAddedChildLast) {
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    layer->setDirection(LinearLayoutLayer::kDirectionRow);
    layer->spacing = cocos2d::CCSize(10, 0);
    cocos2d::CCNode* first = box(30, 10);
    cocos2d::CCNode* second = box(40, 20);
    layer->addChild(first);
    layer->addChild(second);
    scene->addChild(layer);
    frame();
    EXPECT_FALSE(layer->layoutDirty);
    // 30 + 10 = 40 for the second child, and 40 + 40 = 80 for the layer's width.
    EXPECT_FLOAT_EQ(second->getPositionX(), 40);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 80);

    cocos2d::CCNode* third = box(50, 30);
    layer->addChild(third);
    EXPECT_TRUE(layer->layoutDirty);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 80);  // not before the frame
    frame();
    EXPECT_FALSE(layer->layoutDirty);
    // The new child follows the other two: 40 + 40 + 10 = 90, and the width becomes 90 + 50 = 140.
    EXPECT_FLOAT_EQ(third->getPositionX(), 90);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 140);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 30);
    // Top-aligned under the new tallest child.
    EXPECT_FLOAT_EQ(first->getPositionY(), 20);
    EXPECT_FLOAT_EQ(third->getPositionY(), 0);

    // The gap goes with the removed child: the second one moves to 0, the third to 40 + 10 = 50,
    // and the width is 50 + 50 = 100.
    layer->removeChild(first, true);
    frame();
    EXPECT_FLOAT_EQ(second->getPositionX(), 0);
    EXPECT_FLOAT_EQ(third->getPositionX(), 50);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 100);
}

TEST_F(LinearLayoutLayerTest, WrappingRowsGrowWhenAChildIsAdded) {
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    layer->setDirection(LinearLayoutLayer::kDirectionWrapRows);
    layer->setContentSize(cocos2d::CCSize(100, 0));
    // With no spacing the two children need exactly 100, which still counts as fitting: the limit
    // is inclusive.
    for (int i = 0; i < 2; ++i) layer->addChild(box(50, 20));
    layer->Relayout();
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 20);
    // The wrap width is now the row's 100: a third child opens a second row.
    cocos2d::CCNode* third = box(50, 20);
    layer->addChild(third);
    layer->Relayout();
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 40);
    EXPECT_FLOAT_EQ(third->getPositionX(), 0);
    EXPECT_FLOAT_EQ(third->getPositionY(), 0);
}

// No placing branch matches 7, so the extent stays 0 x 0 while the flip still runs over the
// children: y becomes 0 - 5 - 10 = -15 (height minus old y minus child height), and x keeps its 5.
TEST_F(LinearLayoutLayerTest, AnUnknownDirectionPlacesNothingButStillFlips) {
    LinearLayoutLayer* layer = LinearLayoutLayer::create();
    layer->setDirection(7);
    cocos2d::CCNode* child = box(10, 10);
    child->setPosition(cocos2d::CCPoint(5, 5));
    layer->addChild(child);
    layer->Relayout();
    EXPECT_FLOAT_EQ(layer->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 0);
    EXPECT_TRUE(child->getAnchorPoint().equals(cocos2d::CCPointZero));
    EXPECT_FLOAT_EQ(child->getPositionX(), 5);
    EXPECT_FLOAT_EQ(child->getPositionY(), -15);
}

}  // namespace linearlayoutlayer_test

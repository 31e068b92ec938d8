// The scroll layer that starts at the top of its content: the offset after
// every content-size change, taller and shorter content, and a column of
// cells as content.

#include "ui/controls/CommonScrollLayer.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "engine/EngineTestSupport.h"
#include "ui/controls/LinearLayoutLayer.h"

using Tessarine::CommonScrollLayer;

namespace commonscrolllayer_test {

class CommonScrollLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
};

struct OffsetCase {
    float viewHeight;
    float contentHeight;
    float expectedOffsetY;
};

TEST_F(CommonScrollLayerTest, EveryContentSizeShowsTheTopOfTheContent) {
    const OffsetCase cases[] = {
        {100, 300, -200},  // taller: scrolled so its top edge is the view's
        {100, 100, 0},
        {100, 40, 60},     // shorter: a positive offset puts it at the top
        {100, 0, 100},
        {250, 1000, -750},
    };
    for (const OffsetCase& c : cases) {
        CommonScrollLayer* layer = CommonScrollLayer::create(cocos2d::CCSize(200, c.viewHeight));
        ASSERT_NE(layer, nullptr);
        // A drag left the content somewhere else.
        layer->setContentOffset(cocos2d::CCPoint(-30, -10), false);
        layer->setContentSize(cocos2d::CCSize(200, c.contentHeight));
        EXPECT_FLOAT_EQ(layer->getContainer()->getContentSize().height, c.contentHeight);
        EXPECT_FLOAT_EQ(layer->getContentOffset().x, 0) << c.viewHeight << " / " << c.contentHeight;
        EXPECT_FLOAT_EQ(layer->getContentOffset().y, c.expectedOffsetY) << c.viewHeight << " / " << c.contentHeight;
        // The view keeps its size.
        EXPECT_FLOAT_EQ(layer->getViewSize().height, c.viewHeight);
    }
}

TEST_F(CommonScrollLayerTest, AChangedContentSizeScrollsBackToTheTop) {
    CommonScrollLayer* layer = CommonScrollLayer::create(cocos2d::CCSize(100, 100));
    layer->setContentSize(cocos2d::CCSize(100, 500));
    EXPECT_FLOAT_EQ(layer->getContentOffset().y, -400);
    layer->setContentOffset(cocos2d::CCPoint(0, -50), false);
    layer->setContentSize(cocos2d::CCSize(100, 300));
    EXPECT_FLOAT_EQ(layer->getContentOffset().y, -200);
    layer->updateDefaultOffset();
    EXPECT_FLOAT_EQ(layer->getContentOffset().y, -200);
}

TEST_F(CommonScrollLayerTest, WithoutAContainerNothingHappens) {
    CommonScrollLayer* layer = new CommonScrollLayer();
    layer->autorelease();
    ASSERT_EQ(layer->getContainer(), nullptr);
    layer->setContentSize(cocos2d::CCSize(10, 20));
    layer->updateDefaultOffset();
    EXPECT_TRUE(layer->getContentOffset().equals(cocos2d::CCPointZero));
}

TEST_F(CommonScrollLayerTest, AColumnOfCellsAsContentStartsWithItsFirstCellAtTheTop) {
    CommonScrollLayer* layer = CommonScrollLayer::create(cocos2d::CCSize(200, 400));
    Tessarine::LinearLayoutLayer* column = Tessarine::LinearLayoutLayer::create();
    cocos2d::CCNode* first = nullptr;
    for (int i = 0; i < 5; ++i) {
        cocos2d::CCNode* cell = cocos2d::CCNode::create();
        cell->setContentSize(cocos2d::CCSize(200, 100));
        column->addChild(cell);
        if (!first) first = cell;
    }
    column->Relayout();
    layer->setContainer(column);
    layer->setContentSize(column->getContentSize());
    EXPECT_FLOAT_EQ(layer->getContentSize().height, 500);
    EXPECT_FLOAT_EQ(layer->getContentOffset().y, -100);
    // The first cell's top edge is the view's top edge.
    EXPECT_FLOAT_EQ(layer->getContentOffset().y + first->getPositionY() + 100, 400);
}

}  // namespace commonscrolllayer_test

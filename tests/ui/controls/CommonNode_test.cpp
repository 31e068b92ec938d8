// The common node's colour and opacity passing, and the clicked node's
// listener.

#include "ui/controls/CommonNode.h"

#include <gtest/gtest.h>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCLayer.h"
#include "engine/EngineTestSupport.h"

using Tessarine::CommonClickedNode;
using Tessarine::CommonNode;

namespace commonnode_test {

class CommonNodeTest : public ::testing::Test {
protected:
    void TearDown() override { engine_test_support::purgeEngine(); }
};

bool SameColor(const cocos2d::ccColor3B& a, const cocos2d::ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(CommonNodeTest, FreshNodeIsBlackAndTransparent) {
    CommonNode* node = CommonNode::create();
    ASSERT_NE(nullptr, node);
    EXPECT_TRUE(SameColor(cocos2d::ccc3(0, 0, 0), node->getColor()));
    EXPECT_EQ(0, node->getOpacity());
    EXPECT_FALSE(node->isOpacityModifyRGB());
    node->setOpacityModifyRGB(true);
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_EQ(0u, node->getTouchFlags());
}

// Children that take colour get it, one level down unless they pass it on.
TEST_F(CommonNodeTest, ColourAndOpacityReachOnlyChildrenThatTakeThem) {
    CommonNode* node = CommonNode::create();
    cocos2d::CCLayerColor* direct = cocos2d::CCLayerColor::create(cocos2d::ccc4(1, 2, 3, 4));
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    cocos2d::CCLayerColor* underPlain = cocos2d::CCLayerColor::create(cocos2d::ccc4(1, 2, 3, 4));
    CommonNode* nested = CommonNode::create();
    cocos2d::CCLayerColor* underNested = cocos2d::CCLayerColor::create(cocos2d::ccc4(1, 2, 3, 4));
    node->addChild(direct);
    node->addChild(plain);
    plain->addChild(underPlain);
    node->addChild(nested);
    nested->addChild(underNested);

    const cocos2d::ccColor3B red = cocos2d::ccc3(200, 10, 20);
    node->setColor(red);
    node->setOpacity(90);

    EXPECT_TRUE(SameColor(red, node->getColor()));
    EXPECT_EQ(90, node->getOpacity());
    EXPECT_TRUE(SameColor(red, direct->getColor()));
    EXPECT_EQ(90, direct->getOpacity());
    EXPECT_TRUE(SameColor(red, nested->getColor()));
    EXPECT_EQ(90, nested->getOpacity());
    EXPECT_TRUE(SameColor(red, underNested->getColor())) << "a common node passes it on";
    EXPECT_EQ(90, underNested->getOpacity());
    EXPECT_TRUE(SameColor(cocos2d::ccc3(1, 2, 3), underPlain->getColor())) << "one level only";
    EXPECT_EQ(4, underPlain->getOpacity());
}

// Records which node a click was reported for.
class ClickListener : public cocos2d::CCObject {
public:
    void onClicked(cocos2d::CCNode* node) {
        ++clicks;
        last = node;
    }
    int clicks = 0;
    cocos2d::CCNode* last = nullptr;
};

TEST_F(CommonNodeTest, ClickedNodeReportsClicksToItsListener) {
    CommonClickedNode* cell = new CommonClickedNode();
    ASSERT_TRUE(cell->init());
    cell->autorelease();
    cell->setTouchFlags(0x60000000u | 0x1u | 0x200u);
    ClickListener listener;

    // No listener yet: the event is still answered.
    EXPECT_EQ(1u, cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, 1, nullptr));

    cell->setListener(&listener, callfuncN_selector(ClickListener::onClicked));
    struct Case {
        unsigned int event;
        unsigned int answer;
        int clicks;
    };
    const Case cases[] = {
        {0x200u, 0x200u, 0},  // touch-down: taken, no click
        {0x800u, 0u, 0},      // leave: not in the flags
        {0x1u, 0x1u, 1},
        {0x2u, 0u, 1},  // double click is no click
        {0x1u, 0x1u, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, c.event, nullptr)) << c.event;
        EXPECT_EQ(c.clicks, listener.clicks) << c.event;
    }
    EXPECT_EQ(cell, listener.last);

    // A click the node's flags do not hold still reaches the listener; the
    // answer says it was not taken.
    cell->setTouchFlags(0x60000000u);
    EXPECT_EQ(0u, cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, 1, nullptr));
    EXPECT_EQ(3, listener.clicks);

    cell->setListener(&listener, nullptr);
    cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, 1, nullptr);
    cell->setListener(nullptr, callfuncN_selector(ClickListener::onClicked));
    cell->rnOnNativeTouchEvent(cocos2d::CCPointZero, 1, nullptr);
    EXPECT_EQ(3, listener.clicks);
}

}  // namespace commonnode_test

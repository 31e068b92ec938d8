// The red dot: refused hosts and shapes, its place on the host per shape, and
// how it joins the host (tag, z-order one above the host's, shown).

#include "ui/controls/NotifyRedPoint.h"

#include <gtest/gtest.h>

#include <climits>

#include "cocos2d/CCScene.h"
#include "engine/EngineTestSupport.h"

namespace notifyredpoint_test {

using cocos2d::CCNode;
using cocos2d::CCSize;
using Tessarine::CtrlShape;
using Tessarine::NotifyRedPoint;

class NotifyRedPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Purged on both sides, so engine state from another test can't leak in and none is left
        // behind.
        engine_test_support::purgeEngine();
        root = CCNode::create();
        // create() returns an autoreleased node; the extra reference keeps root, and with it the
        // hosts below it, until TearDown.
        root->retain();
    }
    void TearDown() override {
        root->release();
        engine_test_support::purgeEngine();
    }
    // The returned node belongs to root, so the caller must not release it. z matters because the
    // dot's own z-order is derived from it.
    CCNode* host(float w, float h, int z) {
        CCNode* node = CCNode::create();
        node->setContentSize(CCSize(w, h));
        root->addChild(node, z);
        return node;
    }
    CCNode* root = nullptr;
};

TEST_F(NotifyRedPointTest, RefusesNoHostAndUnknownShapes) {
    CCNode* button = host(100, 60, 0);
    NotifyRedPoint* dot = NotifyRedPoint::create();
    const struct {
        CCNode* host;
        unsigned int shape;
    } cases[] = {{nullptr, 1}, {button, 0}, {button, 3}, {dot, 1}};
    for (const auto& c : cases) {
        EXPECT_FALSE(dot->initialization(c.host, static_cast<CtrlShape>(c.shape))) << c.shape;
        EXPECT_EQ(nullptr, dot->getParent());
        EXPECT_EQ(nullptr, dot->getHost());
    }
}

TEST_F(NotifyRedPointTest, PlacedByShapeOneAboveTheHost) {
    struct Case {
        float w, h;
        int hostZ;
        unsigned int shape;
        float x, y;
        int z;
    };
    // Shape 1 puts the dot at (w - 35, h - 28) and shape 2 at (w - 5, h - 5): 100 x 60 gives (65,
    // 32) and (95, 55). Small hosts aren't clamped, so 20 x 10 gives (-15, -18). The z-order is
    // the host's plus one, except at INT_MAX, where adding would overflow and the value stays.
    const Case cases[] = {
        {100, 60, 0, 1, 65, 32, 1},
        {100, 60, 7, 2, 95, 55, 8},
        {20, 10, -3, 1, -15, -18, -2},
        {0, 0, 0, 2, -5, -5, 1},
        {100, 60, INT_MAX, 1, 65, 32, INT_MAX},
    };
    for (const Case& c : cases) {
        CCNode* button = host(c.w, c.h, c.hostZ);
        NotifyRedPoint* dot = NotifyRedPoint::create();
        // Hidden first, so the visibility check below proves that initialization shows the dot.
        dot->setVisible(false);
        ASSERT_TRUE(dot->initialization(button, static_cast<CtrlShape>(c.shape)));
        EXPECT_EQ(button, dot->getParent());
        EXPECT_EQ(button, dot->getHost());
        EXPECT_EQ(c.shape, static_cast<unsigned int>(dot->getShape()));
        EXPECT_EQ(NotifyRedPoint::kRedPointTag, dot->getTag());
        // The tag is written out as a number, so changing the constant fails here as well.
        EXPECT_EQ(dot, button->getChildByTag(99887766));
        EXPECT_EQ(c.z, dot->getZOrder());
        EXPECT_TRUE(dot->isVisible());
        EXPECT_FLOAT_EQ(c.x, dot->getPositionX());
        EXPECT_FLOAT_EQ(c.y, dot->getPositionY());
    }
}

TEST_F(NotifyRedPointTest, InitialisingAgainMovesOrReordersTheDot) {
    CCNode* first = host(100, 60, 2);
    CCNode* second = host(50, 50, 5);
    NotifyRedPoint* dot = NotifyRedPoint::create();
    ASSERT_TRUE(dot->initialization(first, Tessarine::CtrlShape_Inset));

    // The same host with a new z-order and shape: still one dot there.
    first->setZOrder(9);
    ASSERT_TRUE(dot->initialization(first, Tessarine::CtrlShape_Corner));
    EXPECT_EQ(1u, first->getChildrenCount());
    EXPECT_EQ(10, dot->getZOrder());
    EXPECT_FLOAT_EQ(95, dot->getPositionX());

    // Another host takes it over.
    ASSERT_TRUE(dot->initialization(second, Tessarine::CtrlShape_Inset));
    EXPECT_EQ(0u, first->getChildrenCount());
    EXPECT_EQ(second, dot->getParent());
    EXPECT_EQ(6, dot->getZOrder());
    EXPECT_FLOAT_EQ(15, dot->getPositionX());
    EXPECT_FLOAT_EQ(22, dot->getPositionY());

    // _setPosition follows a host that changed size.
    second->setContentSize(CCSize(200, 100));
    // Recomputes the place from the host's current size and the stored shape: 200 - 35 = 165 and
    // 100 - 28 = 72.
    dot->_setPosition();
    EXPECT_FLOAT_EQ(165, dot->getPositionX());
    EXPECT_FLOAT_EQ(72, dot->getPositionY());
}

}  // namespace notifyredpoint_test

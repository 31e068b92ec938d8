// The text button's grey background while disabled and its opacity.

#include "ui/controls/CMenuTTFLabel.h"

#include <gtest/gtest.h>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCSprite.h"
#include "engine/EngineTestSupport.h"

namespace cmenuttflabel_test {

using Tessarine::CMenuTTFLabel;

// Grey of the background, deliberately compared apart from the label's own disabled grey, which is
// 126 per channel.
const cocos2d::ccColor3B kGrey = {120, 120, 120};
const cocos2d::ccColor3B kWhite = {255, 255, 255};
// Neither grey nor white, so a colour left untouched can be told from one the button has set.
const cocos2d::ccColor3B kTinted = {10, 20, 30};

void expectColor(const cocos2d::ccColor3B& got, const cocos2d::ccColor3B& want, const char* where) {
    EXPECT_EQ(got.r, want.r) << where;
    EXPECT_EQ(got.g, want.g) << where;
    EXPECT_EQ(got.b, want.b) << where;
}

// The nodes come from create and are autoreleased; since no test here runs a frame, the pool keeps
// label and background alive until TearDown. The button gets an extra reference, which TearDown
// gives back before it pops the pool, and the engine is purged last, once the nodes are gone.
class CMenuTTFLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        label = cocos2d::CCSprite::create();
        button = CMenuTTFLabel::create(label);
        button->retain();
        background = cocos2d::CCSprite::create();
        background->setColor(kTinted);
    }
    void TearDown() override {
        button->release();
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::purgeEngine();
    }

    cocos2d::CCSprite* label = nullptr;
    cocos2d::CCSprite* background = nullptr;
    CMenuTTFLabel* button = nullptr;
};

TEST_F(CMenuTTFLabelTest, DisabledGreysTheBackgroundAndEnabledWhitensIt) {
    // The tag is what marks a child as the background. Adding it to an enabled button must not
    // change its colour.
    button->addChild(background, -2, CMenuTTFLabel::kBgImageTag);
    expectColor(background->getColor(), kTinted, "enabled: untouched");
    button->setEnabled(false);
    expectColor(background->getColor(), kGrey, "disabled");
    // Enabling sets plain white; the tint from before the button was disabled is not brought back.
    button->setEnabled(true);
    expectColor(background->getColor(), kWhite, "enabled again");
}

TEST_F(CMenuTTFLabelTest, BackgroundAddedToADisabledButtonIsGrey) {
    button->setEnabled(false);
    button->addChild(background, -2, CMenuTTFLabel::kBgImageTag);
    expectColor(background->getColor(), kGrey, "added while disabled");
    // Through the shorter overloads as well.
    cocos2d::CCSprite* other = cocos2d::CCSprite::create();
    other->setColor(kTinted);
    // The first background goes away before the second arrives, so two children never share the
    // background tag.
    button->removeChild(background, true);
    // The one-argument addChild passes on the tag the node already carries, so the tag has to be
    // set before the call.
    other->setTag(CMenuTTFLabel::kBgImageTag);
    button->addChild(other);
    expectColor(other->getColor(), kGrey, "addChild(node)");
}

TEST_F(CMenuTTFLabelTest, OnlyTheBackgroundChildIsGreyed) {
    cocos2d::CCSprite* icon = cocos2d::CCSprite::create();
    icon->setColor(kTinted);
    // Any tag other than kBgImageTag would do here; the z order plays no part in the check.
    button->addChild(icon, 0, 7);
    button->setEnabled(false);
    expectColor(icon->getColor(), kTinted, "other child");
    // The engine greys the label itself.
    expectColor(label->getColor(), cocos2d::ccc3(126, 126, 126), "label");
    button->setEnabled(true);
    expectColor(label->getColor(), kWhite, "label enabled");
}

TEST_F(CMenuTTFLabelTest, BackgroundWithoutColourIsLeftAlone) {
    // A plain CCNode has no colour or opacity of its own, so the button must check what its
    // background can do before using it. The calls below go through setEnabled, setGray and
    // setOpacity with such a child, and the label must still get its opacity.
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    button->addChild(plain, -2, CMenuTTFLabel::kBgImageTag);
    button->setEnabled(false);
    button->setGray(false);
    button->setOpacity(40);
    EXPECT_EQ(label->getOpacity(), 40);
    EXPECT_EQ(button->getOpacity(), 40);
}

TEST_F(CMenuTTFLabelTest, OpacityReachesLabelAndBackground) {
    button->setOpacity(100);
    EXPECT_EQ(label->getOpacity(), 100);  // without a background: the label only
    button->addChild(background, -2, CMenuTTFLabel::kBgImageTag);
    // A second value, different from the 100 set earlier, proves that this call reached both nodes
    // and that the label is not just keeping its old opacity.
    button->setOpacity(60);
    EXPECT_EQ(label->getOpacity(), 60);
    EXPECT_EQ(background->getOpacity(), 60);
}

TEST_F(CMenuTTFLabelTest, SetGrayWithoutBackgroundDoesNothing) {
    // setGray concerns the background alone. The label's grey comes with setEnabled(false), so the
    // label stays white here even though no background is there to take the colour.
    button->setGray(true);
    button->setGray(false);
    expectColor(label->getColor(), kWhite, "label");
}

TEST_F(CMenuTTFLabelTest, NewButtonIsADisabledMenuItem) {
    // Constructed without create or init, which shows the state the constructor leaves: disabled,
    // with the touch flags already set. The fixture's button went through create and is enabled.
    CMenuTTFLabel* fresh = new CMenuTTFLabel();
    EXPECT_FALSE(fresh->isEnabled());
    EXPECT_EQ(fresh->getTouchFlags(), 0x60000E01u);
    fresh->release();
    EXPECT_TRUE(button->isEnabled());
}

}  // namespace cmenuttflabel_test

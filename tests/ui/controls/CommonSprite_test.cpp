// The layout sprites: colour and opacity handed to the children that take
// them, the retained hand-played animation, and the nine-slice sprite.

#include "ui/controls/CommonSprite.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CommonSprite;
using Tessarine::CommonSprite9;
using namespace cocos2d;

namespace commonsprite_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The purges on both sides of a test keep textures and fonts loaded by one test from being found
// by the next. Each test therefore reads the box picture and the font through its own bundle.
class CommonSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        bundle.write("ui/box.png", image_test_support::solidPng(30, 30, 0, 0, 255));
        CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
    }
    void TearDown() override {
        CCTextureCache::purgeSharedTextureCache();
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the files are still
    // there while the caches that read them are being purged.
    image_test_support::TempBundle bundle;
};

TEST_F(CommonSpriteTest, OpacityAndColourReachChildrenThatTakeThem) {
    struct Case {
        const char* what;
        bool premultiplied;
    };
    const Case cases[] = {{"plain colour", false}, {"opacity modifies colour", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonSprite* sprite = CommonSprite::create();
        ASSERT_NE(nullptr, sprite);
        sprite->setOpacityModifyRGB(c.premultiplied);
        CCLabelTTF* label = CCLabelTTF::create("tag", "default.ttf", 16);
        CCSprite* inner = CCSprite::create();
        // No colour or opacity of its own: skipped, never cast blindly.
        CCNode* plain = CCNode::create();
        sprite->addChild(label);
        sprite->addChild(inner);
        sprite->addChild(plain);
        // Red has no green, while a sprite starts out white. If setOpacity also handed down the
        // sprite's own colour, the label's green would turn from 0 to 255 and the check below
        // would catch it.
        label->setColor(ccc3(255, 0, 0));

        sprite->setOpacity(120);
        EXPECT_EQ(120, sprite->getOpacity());
        EXPECT_EQ(120, label->getOpacity());
        EXPECT_EQ(120, inner->getOpacity());
        EXPECT_EQ(sprite, plain->getParent());
        // Opacity never repaints the children with the sprite's own colour.
        EXPECT_EQ(255, label->getColor().r);
        EXPECT_EQ(0, label->getColor().g);

        // The reverse direction: a colour change reaches both children but must leave the opacity
        // of 120 set earlier alone. The three channels differ, so a swapped channel would show.
        sprite->setColor(ccc3(10, 20, 30));
        EXPECT_EQ(20, sprite->getColor().g);
        EXPECT_EQ(20, label->getColor().g);
        EXPECT_EQ(30, inner->getColor().b);
        EXPECT_EQ(120, label->getOpacity());
    }
}

TEST_F(CommonSpriteTest, ManualAnimationIsRetainedUntilTheSpriteGoes) {
    CCObject* first = new CCObject();
    CCObject* second = new CCObject();
    // Made with new instead of create, so the test holds the sole reference and the release
    // further down destroys the sprite at once, without waiting for an autorelease pool.
    CommonSprite* sprite = new CommonSprite();
    ASSERT_TRUE(sprite->init());
    EXPECT_EQ(nullptr, sprite->getManualAnimation());

    sprite->setManualAnimation(first);
    EXPECT_EQ(first, sprite->getManualAnimation());
    EXPECT_EQ(2u, first->retainCount());
    // Setting the object already held must leave its count at 2: one reference from new and one
    // from the sprite. A setter that retained without releasing the old value would reach 3.
    sprite->setManualAnimation(first);
    EXPECT_EQ(2u, first->retainCount());
    sprite->setManualAnimation(second);
    EXPECT_EQ(1u, first->retainCount());
    EXPECT_EQ(2u, second->retainCount());

    sprite->release();
    EXPECT_EQ(1u, second->retainCount());
    first->release();
    second->release();
}

TEST_F(CommonSpriteTest, CreateFromFilesAndKeepTheLayoutTag) {
    CommonSprite* sprite = CommonSprite::create("ui/box.png");
    ASSERT_NE(nullptr, sprite);
    EXPECT_FLOAT_EQ(30.0f, sprite->getContentSize().width);
    EXPECT_EQ(nullptr, CommonSprite::create("ui/missing.png"));
    EXPECT_EQ(nullptr, CommonSprite::create(nullptr));

    // The inner rectangle starts at 10 and is 10 wide in a 30 pixel picture, which leaves borders
    // of 10 on each side. At a width of 90 the middle has to cover 70.
    CommonSprite9* frame = CommonSprite9::create("ui/box.png", CCRectZero, CCRect(10, 10, 10, 10));
    ASSERT_NE(nullptr, frame);
    frame->setContentSize(CCSize(90, 60));
    EXPECT_FLOAT_EQ(90.0f, frame->getContentSize().width);
    frame->setUITag(7);
    frame->setUIZOrder(-1);
    EXPECT_EQ(7, frame->getUITag());
    EXPECT_EQ(-1, frame->getUIZOrder());
    EXPECT_EQ(nullptr, CommonSprite9::create("ui/missing.png", CCRectZero, CCRectZero));
}

}  // namespace commonsprite_test

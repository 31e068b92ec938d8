// The loading hint: the icon it needs, and where the icon goes after a text.

#include "ui/controls/CLoadingTips.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CLoadingTips;
using namespace cocos2d;

namespace cloadingtips_test {

// SetUp links this system font into the bundle as font/default.ttf, while the tests ask for plain
// default.ttf. The path is absolute, so the tests depend on this font being installed on the
// machine that runs them.
const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class CLoadingTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        // The size matters: InitNeedsTheIcon recognises this picture by its width of 8.
        bundle.write("ui/tips.png", image_test_support::solidPng(8, 6, 200, 100, 0));
        CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
    }
    void TearDown() override {
        // The texture cache outlives a single test, so it is emptied here; otherwise a later test
        // could be handed the picture loaded from this test's bundle.
        CCTextureCache::purgeSharedTextureCache();
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
    }

    image_test_support::TempBundle bundle;
};

TEST_F(CLoadingTipsTest, InitNeedsTheIcon) {
    struct Case {
        const char* icon;
        bool made;
    };
    const Case cases[] = {{"ui/tips.png", true}, {"ui/missing.png", false}, {nullptr, false}};
    for (const Case& c : cases) {
        // Built with new instead of create, so that the object can still be inspected after init
        // has answered false. The test therefore owns the reference and releases it in both
        // branches.
        CLoadingTips* tips = new CLoadingTips();
        EXPECT_EQ(c.made, tips->init("default.ttf", 24, c.icon, 0.05f)) << (c.icon ? c.icon : "null");
        if (c.made) {
            ASSERT_NE(nullptr, tips->icon);
            EXPECT_EQ(tips, tips->icon->getParent());
            EXPECT_FLOAT_EQ(8.0f, tips->icon->getContentSize().width);
            EXPECT_FLOAT_EQ(0.05f, tips->iconOffsetRatio);
            EXPECT_FLOAT_EQ(24.0f, tips->getFontSize());
        } else {
            EXPECT_EQ(nullptr, tips->icon);
        }
        tips->release();
    }
    // The same missing icon through create: the failed init comes out as a null pointer, not as a
    // label without an icon.
    EXPECT_EQ(nullptr, CLoadingTips::create("default.ttf", 24, "ui/missing.png", 1.0f));
}

TEST_F(CLoadingTipsTest, TextPutsTheIconLeftAtHalfTheFontHeight) {
    CLoadingTips* tips = CLoadingTips::create("default.ttf", 24, "ui/tips.png", 0.05f);
    ASSERT_NE(nullptr, tips);
    const float windowWidth = CCDirector::sharedDirector()->getWinSize().width;
    ASSERT_GT(windowWidth, 0.0f);
    tips->setString("loading");
    EXPECT_STREQ("loading", tips->getString());
    // The x offset is a share of the window width, to the left: with a window 1000 wide, a ratio
    // of 0.05 gives -50. The y offset is half the font size, 24 / 2 = 12.
    EXPECT_FLOAT_EQ(-0.05f * windowWidth, tips->icon->getPositionX());
    EXPECT_FLOAT_EQ(12.0f, tips->icon->getPositionY());

    // getOffsetPosition works from the current ratio, so the changed value shows at once; the
    // following setString then moves the icon to that offset.
    tips->iconOffsetRatio = 0.1f;
    const CCPoint offset = tips->getOffsetPosition();
    EXPECT_FLOAT_EQ(-0.1f * windowWidth, offset.x);
    EXPECT_FLOAT_EQ(12.0f, offset.y);
    tips->setString("next hint");
    EXPECT_FLOAT_EQ(offset.x, tips->icon->getPositionX());

    // A label without an icon takes its text all the same.
    CLoadingTips* bare = new CLoadingTips();
    // This initialiser takes no icon path, so setString has to cope with a label that never went
    // through init.
    ASSERT_TRUE(bare->initWithString("x", "default.ttf", 20));
    bare->setString("text");
    EXPECT_STREQ("text", bare->getString());
    bare->release();
}

}  // namespace cloadingtips_test

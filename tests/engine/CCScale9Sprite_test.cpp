// Nine-slice sprites: how an image is cut by its cap insets, where the pieces
// go and how far they stretch for a size, what zero rects and insets mean,
// the centre switch, colour, failures; and one offscreen render of a
// stretched frame with and without its centre.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos-ext.h"

using namespace cocos2d;
USING_NS_CC_EXT;

namespace ccscale9sprite_test {

typedef CCScale9Sprite S9;

// A w x h RGBA image: the border of the cut (left, top, right, bottom widths)
// in one colour per region so a render shows which piece lands where.
image_test_support::Bytes framePng(int w, int h, int left, int top, int right, int bottom) {
    // Rows are written from the top, as PNG stores them. A 30 x 24 image with borders 4, 6, 6 and
    // 8 gets border columns 0 to 3 and 24 to 29 and border rows 0 to 5 and 16 to 23, which leaves
    // a blue centre of 20 x 10.
    image_test_support::Bytes rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool edgeX = x < left || x >= w - right;
            const bool edgeY = y < top || y >= h - bottom;
            if (edgeX && edgeY)
                rgba.insert(rgba.end(), {255, 0, 0, 255});  // corners red
            else if (edgeX || edgeY)
                rgba.insert(rgba.end(), {0, 255, 0, 255});  // edges green
            else
                rgba.insert(rgba.end(), {0, 0, 255, 255});  // centre blue
        }
    }
    return image_test_support::encodeRgbaPng(w, h, rgba);
}

// What one piece should look like after layout: x and y are its bottom-left corner inside the
// sprite, with y going up, and the scales are relative to the piece's size in the image.
struct Placement {
    S9::Piece piece;
    float x, y, scaleX, scaleY;
};

// Checks only the pieces that are listed. A missing piece ends this helper, but the calling test
// carries on after it.
void expectPlacements(S9* sprite, const std::vector<Placement>& want, const std::string& label) {
    for (const Placement& p : want) {
        CCSprite* piece = sprite->getPiece(p.piece);
        ASSERT_NE(piece, nullptr) << label << " piece " << p.piece;
        EXPECT_NEAR(piece->getPositionX(), p.x, 1e-3) << label << " piece " << p.piece;
        EXPECT_NEAR(piece->getPositionY(), p.y, 1e-3) << label << " piece " << p.piece;
        EXPECT_NEAR(piece->getScaleX(), p.scaleX, 1e-4) << label << " piece " << p.piece;
        EXPECT_NEAR(piece->getScaleY(), p.scaleY, 1e-4) << label << " piece " << p.piece;
        EXPECT_TRUE(piece->getAnchorPoint().equals(CCPointZero)) << label;
    }
}

// The wanted rect is in texture space with y going down, unlike the placements. For a turned piece
// the width and height are those of the upright image.
void expectTextureRect(S9* sprite, S9::Piece piece, const CCRect& want, const std::string& label) {
    CCSprite* s = sprite->getPiece(piece);
    ASSERT_NE(s, nullptr) << label;
    const CCRect& got = s->getTextureRect();
    // Thirds are not exact in floats (20 / 3 gives 6.6667), so the rects are compared with a
    // tolerance.
    const bool near = std::fabs(got.origin.x - want.origin.x) < 1e-3f && std::fabs(got.origin.y - want.origin.y) < 1e-3f &&
                      std::fabs(got.size.width - want.size.width) < 1e-3f &&
                      std::fabs(got.size.height - want.size.height) < 1e-3f;
    EXPECT_TRUE(near)
        << label << " piece " << piece << " got (" << s->getTextureRect().origin.x << ","
        << s->getTextureRect().origin.y << "," << s->getTextureRect().size.width << ","
        << s->getTextureRect().size.height << ")";
}

class Scale9SpriteTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // Three cuts for different needs: equal thirds; borders where left differs from right and
        // top from bottom, so swapped sides show; and an image larger than the rects taken from
        // it, so a rect mistaken for the whole image shows.
        m_bundle.write("frame30.png", framePng(30, 30, 10, 10, 10, 10));
        m_bundle.write("frame30x24.png", framePng(30, 24, 4, 6, 6, 8));
        m_bundle.write("big.png", framePng(40, 40, 8, 8, 8, 8));
    }
    image_test_support::TempBundle m_bundle;
};

}  // namespace ccscale9sprite_test

using ccscale9sprite_test::Placement;
using ccscale9sprite_test::Scale9SpriteTest;
using ccscale9sprite_test::S9;

TEST_F(Scale9SpriteTest, PiecesStretchToThePreferredSizeAndCornersKeepTheirs) {
    struct Case {
        const char* label;
        const char* file;
        CCRect insets;
        CCSize size;
        std::vector<Placement> want;
    };
    // In the second case the middle gets 100 - 4 - 6 = 90 across, or 90 / 20 = 4.5, and 50 - 6 - 8
    // = 36 up, or 36 / 10 = 3.6. The right column starts at 4 + 90 = 94 and the top row at 8 + 36
    // = 44. Edges stretch along one axis, corners along none.
    const Case cases[] = {
        // Zero insets: the centre third (10 x 10); 90 x 60 leaves 70 x 40 to the middle.
        {"thirds",
         "frame30.png",
         CCRectZero,
         CCSize(90, 60),
         {{S9::kPieceBottomLeft, 0, 0, 1, 1},
          {S9::kPieceBottomRight, 80, 0, 1, 1},
          {S9::kPieceTopLeft, 0, 50, 1, 1},
          {S9::kPieceTopRight, 80, 50, 1, 1},
          {S9::kPieceLeft, 0, 10, 1, 4},
          {S9::kPieceRight, 80, 10, 1, 4},
          {S9::kPieceBottom, 10, 0, 7, 1},
          {S9::kPieceTop, 10, 50, 7, 1},
          {S9::kPieceCentre, 10, 10, 7, 4}}},
        // Left 4, top 6, centre 20 x 10: right 6, bottom 8.
        {"explicit insets",
         "frame30x24.png",
         CCRect(4, 6, 20, 10),
         CCSize(100, 50),
         {{S9::kPieceBottomLeft, 0, 0, 1, 1},
          {S9::kPieceBottomRight, 94, 0, 1, 1},
          {S9::kPieceTopLeft, 0, 44, 1, 1},
          {S9::kPieceTopRight, 94, 44, 1, 1},
          {S9::kPieceLeft, 0, 8, 1, 3.6f},
          {S9::kPieceRight, 94, 8, 1, 3.6f},
          {S9::kPieceBottom, 4, 0, 4.5f, 1},
          {S9::kPieceTop, 4, 44, 4.5f, 1},
          {S9::kPieceCentre, 4, 8, 4.5f, 3.6f}}},
        // The image's own size: nothing stretches.
        {"original size",
         "frame30.png",
         CCRectZero,
         CCSize(30, 30),
         {{S9::kPieceTopRight, 20, 20, 1, 1}, {S9::kPieceCentre, 10, 10, 1, 1}, {S9::kPieceTop, 10, 20, 1, 1}}},
    };
    for (const Case& c : cases) {
        S9* sprite = S9::create(c.file, CCRectZero, c.insets);
        ASSERT_NE(sprite, nullptr) << c.label;
        sprite->setPreferredSize(c.size);
        EXPECT_TRUE(sprite->getContentSize().equals(c.size)) << c.label;
        EXPECT_TRUE(sprite->getPreferredSize().equals(c.size)) << c.label;
        ccscale9sprite_test::expectPlacements(sprite, c.want, c.label);
    }
}

TEST_F(Scale9SpriteTest, ZeroRectMeansTheWholeImageAndZeroInsetsTheCentreThird) {
    S9* whole = S9::create("frame30.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->getOriginalSize().equals(CCSize(30, 30)));
    EXPECT_TRUE(whole->getContentSize().equals(CCSize(30, 30)));
    EXPECT_TRUE(whole->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    using ccscale9sprite_test::expectTextureRect;
    expectTextureRect(whole, S9::kPieceCentre, CCRect(10, 10, 10, 10), "whole");
    expectTextureRect(whole, S9::kPieceTopLeft, CCRect(0, 0, 10, 10), "whole");
    expectTextureRect(whole, S9::kPieceBottomRight, CCRect(20, 20, 10, 10), "whole");

    // A rect of the image: its size is the original size and the cut is inside it
    // (image space has y going down: the top row comes first).
    S9* part = S9::create("big.png", CCRect(4, 2, 30, 24), CCRect(4, 6, 20, 10));
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->getOriginalSize().equals(CCSize(30, 24)));
    EXPECT_TRUE(part->getCapInsets().equals(CCRect(4, 6, 20, 10)));
    // Insets count from the rect's corner, not the texture's: the centre starts at 4 + 4 = 8
    // across and 2 + 6 = 8 down. The last piece starts at (28, 18) and takes what is left, 30 - 24
    // = 6 by 24 - 16 = 8.
    expectTextureRect(part, S9::kPieceTopLeft, CCRect(4, 2, 4, 6), "part");
    expectTextureRect(part, S9::kPieceTop, CCRect(8, 2, 20, 6), "part");
    expectTextureRect(part, S9::kPieceCentre, CCRect(8, 8, 20, 10), "part");
    expectTextureRect(part, S9::kPieceBottomRight, CCRect(28, 18, 6, 8), "part");

    // The argument orders of the other forms.
    S9* insetsFirst = S9::create(CCRect(4, 6, 20, 10), "frame30x24.png");
    ASSERT_NE(insetsFirst, nullptr);
    expectTextureRect(insetsFirst, S9::kPieceCentre, CCRect(4, 6, 20, 10), "insets first");
    // With no insets the thirds are those of the 30 x 30 rect; thirds of the 40 x 40 image would
    // be 13.3333.
    S9* rectOnly = S9::create("big.png", CCRect(0, 0, 30, 30));
    ASSERT_NE(rectOnly, nullptr);
    expectTextureRect(rectOnly, S9::kPieceCentre, CCRect(10, 10, 10, 10), "rect only");
}

TEST_F(Scale9SpriteTest, SpriteFramesPlainAndRotated) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("big.png");
    ASSERT_NE(texture, nullptr);
    CCSpriteFrame* plain = CCSpriteFrame::createWithTexture(texture, CCRect(2, 3, 30, 24));
    S9* fromFrame = S9::createWithSpriteFrame(plain, CCRect(4, 6, 20, 10));
    ASSERT_NE(fromFrame, nullptr);
    EXPECT_TRUE(fromFrame->getOriginalSize().equals(CCSize(30, 24)));
    ccscale9sprite_test::expectTextureRect(fromFrame, S9::kPieceTopLeft, CCRect(2, 3, 4, 6), "frame");

    // A frame packed a quarter turn clockwise: shown 30 x 20, it takes 20 x 30 of the sheet at (5, 7).
    CCSpriteFrame* rotated =
        CCSpriteFrame::createWithTexture(texture, CCRect(5, 7, 30, 20), true, CCPointZero, CCSize(30, 20));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(rotated, "turned.png");
    S9* turned = S9::createWithSpriteFrameName("turned.png", CCRect(4, 5, 20, 10));
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->getOriginalSize().equals(CCSize(30, 20)));
    struct Case {
        S9::Piece piece;
        CCRect rect;
    };
    // The image's top row runs down the region's right column.
    const Case cases[] = {
        {S9::kPieceTopLeft, CCRect(20, 7, 4, 5)},
        {S9::kPieceBottomLeft, CCRect(5, 7, 4, 5)},
        {S9::kPieceTopRight, CCRect(20, 31, 6, 5)},
        {S9::kPieceBottomRight, CCRect(5, 31, 6, 5)},
        {S9::kPieceCentre, CCRect(10, 11, 20, 10)},
    };
    // For a piece at (x, y) of size w x h in the upright image, the sheet position is (5 + 20 - y
    // - h, 7 + x). The centre at (4, 5), 20 x 10, gives (5 + 20 - 5 - 10, 7 + 4) = (10, 11). The
    // rect keeps the upright width and height; the rotated flag says that they are swapped in the
    // sheet.
    for (const Case& c : cases) {
        ccscale9sprite_test::expectTextureRect(turned, c.piece, c.rect, "rotated");
        EXPECT_TRUE(turned->getPiece(c.piece)->isTextureRectRotated());
        EXPECT_TRUE(turned->getPiece(c.piece)->getContentSize().equals(c.rect.size));
    }

    // Zero insets cut the upright 30 x 20 into 10 x 6.6667 pieces, so the centre lies at 25 - 2 *
    // 6.6667 = 11.6667 across and 7 + 10 = 17 down.
    S9* byName = S9::createWithSpriteFrameName("turned.png");
    ASSERT_NE(byName, nullptr);
    ccscale9sprite_test::expectTextureRect(byName, S9::kPieceCentre, CCRect(11.6667f, 17, 10, 6.6667f), "thirds");
}

TEST_F(Scale9SpriteTest, WhatCannotLoadGivesNothing) {
    EXPECT_EQ(S9::create("missing.png"), nullptr);
    EXPECT_EQ(S9::create("missing.png", CCRectZero, CCRect(1, 1, 1, 1)), nullptr);
    EXPECT_EQ(S9::create(CCRectZero, "missing.png"), nullptr);
    EXPECT_EQ(S9::create(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(S9::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(S9::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(S9::createWithSpriteFrameName(nullptr), nullptr);

    // With new, a failed init leaves the object to its caller, who still has to release it.
    S9* sprite = new S9();
    EXPECT_FALSE(sprite->initWithFile("missing.png"));
    sprite->release();

    // Without an image: an empty node that ignores what needs one.
    S9* empty = S9::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getBatchNode(), nullptr);
    EXPECT_EQ(empty->getPiece(S9::kPieceCentre), nullptr);
    // These three have no pieces to act on and must simply return. The centre switch is still
    // remembered, which the last check of this test relies on.
    empty->setPreferredSize(CCSize(50, 50));
    empty->setCapInsets(CCRect(1, 1, 1, 1));
    empty->setShowCenter(false);
    EXPECT_EQ(empty->resizableSpriteWithCapInsets(CCRectZero), nullptr);
    // kPieceCount is one past the last piece, so the lookup has to check its range.
    EXPECT_EQ(empty->getPiece(S9::kPieceCount), nullptr);

    // An image given later.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("frame30.png");
    empty->setSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 30, 30)));
    ASSERT_NE(empty->getPiece(S9::kPieceCentre), nullptr);
    EXPECT_TRUE(empty->getOriginalSize().equals(CCSize(30, 30)));
    // Hidden because of the setShowCenter(false) above, made before there was any piece.
    EXPECT_FALSE(empty->getPiece(S9::kPieceCentre)->isVisible());
}

TEST_F(Scale9SpriteTest, ShowCenterHidesOnlyTheCentreAndOutlivesARecut) {
    S9* sprite = S9::create("frame30.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isShowCenter());
    sprite->setShowCenter(false);
    EXPECT_FALSE(sprite->isShowCenter());
    for (int p = 0; p < S9::kPieceCount; ++p)
        EXPECT_EQ(sprite->getPiece(static_cast<S9::Piece>(p))->isVisible(), p != S9::kPieceCentre) << p;

    // Changing the insets cuts the image again, and the switch has to hold for the new cut too.
    // The pieces are fetched anew afterwards instead of being kept in a variable.
    sprite->setCapInsets(CCRect(5, 5, 20, 20));
    EXPECT_FALSE(sprite->getPiece(S9::kPieceCentre)->isVisible());
    EXPECT_TRUE(sprite->getPiece(S9::kPieceTop)->isVisible());
    sprite->setShowCenter(true);
    EXPECT_TRUE(sprite->getPiece(S9::kPieceCentre)->isVisible());
}

TEST_F(Scale9SpriteTest, RecuttingKeepsSizeColourAndOtherChildren) {
    S9* sprite = S9::create("frame30.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPreferredSize(CCSize(100, 80));
    sprite->setColor(ccc3(10, 20, 30));
    sprite->setOpacity(100);
    CCNode* label = CCNode::create();
    sprite->addChild(label, 5, 77);

    // Insets from the four sides.
    sprite->setInsetLeft(3);
    sprite->setInsetTop(4);
    sprite->setInsetRight(5);
    sprite->setInsetBottom(6);
    // The rect is built from the four sides: 30 - 3 - 5 = 22 wide and 30 - 4 - 6 = 20 high.
    EXPECT_TRUE(sprite->getCapInsets().equals(CCRect(3, 4, 22, 20)));
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 3);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 6);
    ccscale9sprite_test::expectTextureRect(sprite, S9::kPieceBottomLeft, CCRect(0, 24, 3, 6), "insets");
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 80)));
    EXPECT_TRUE(sprite->getPreferredSize().equals(CCSize(100, 80)));
    EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(30, 30)));
    // The middle gets 100 - 3 - 5 = 92 by 80 - 4 - 6 = 70 and starts above the bottom inset of 6,
    // so the top-right corner sits at 3 + 92 = 95 and 6 + 70 = 76.
    ccscale9sprite_test::expectPlacements(sprite, {{S9::kPieceTopRight, 95, 76, 1, 1}, {S9::kPieceCentre, 3, 6, 92.0f / 22, 70.0f / 20}},
                                          "insets");

    for (int p = 0; p < S9::kPieceCount; ++p) {
        CCSprite* piece = sprite->getPiece(static_cast<S9::Piece>(p));
        EXPECT_EQ(piece->getColor().r, 10) << p;
        EXPECT_EQ(piece->getColor().b, 30) << p;
        EXPECT_EQ(piece->getOpacity(), 100) << p;
    }
    EXPECT_EQ(sprite->getColor().g, 20);
    EXPECT_EQ(sprite->getOpacity(), 100);
    // The sprite's own children are not the pieces': they stay.
    EXPECT_EQ(sprite->getChildByTag(77), label);

    // All four back to 0: the centre third again.
    sprite->setInsetLeft(0);
    sprite->setInsetTop(0);
    sprite->setInsetRight(0);
    sprite->setInsetBottom(0);
    // The getter reports the zero rect, not the (10, 10, 10, 10) that is cut for it.
    EXPECT_TRUE(sprite->getCapInsets().equals(CCRectZero));
    ccscale9sprite_test::expectTextureRect(sprite, S9::kPieceCentre, CCRect(10, 10, 10, 10), "zero insets");

    sprite->setOpacityModifyRGB(false);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
    EXPECT_FALSE(sprite->getPiece(S9::kPieceTop)->isOpacityModifyRGB());
    // Another recut: the flag has to hold after it as well, not just for the pieces present when
    // it was set.
    sprite->setCapInsets(CCRect(2, 2, 2, 2));
    EXPECT_FALSE(sprite->getPiece(S9::kPieceTop)->isOpacityModifyRGB());
}

TEST_F(Scale9SpriteTest, ResizableCopyHasItsOwnPieces) {
    S9* sprite = S9::create("big.png", CCRect(0, 0, 30, 30));
    ASSERT_NE(sprite, nullptr);
    S9* copy = sprite->resizableSpriteWithCapInsets(CCRect(5, 5, 20, 20));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getBatchNode(), sprite->getBatchNode());
    EXPECT_EQ(copy->getBatchNode()->getTexture(), sprite->getBatchNode()->getTexture());
    EXPECT_TRUE(copy->getOriginalSize().equals(CCSize(30, 30)));
    ccscale9sprite_test::expectTextureRect(copy, S9::kPieceCentre, CCRect(5, 5, 20, 20), "copy");
    // The original is untouched.
    ccscale9sprite_test::expectTextureRect(sprite, S9::kPieceCentre, CCRect(10, 10, 10, 10), "original");
    // A node has one parent at a time, so pieces or a batch node moved into the copy would be
    // missing here.
    EXPECT_EQ(sprite->getBatchNode()->getChildrenCount(), 9u);
    EXPECT_EQ(sprite->getBatchNode()->getParent(), sprite);
}

TEST_F(Scale9SpriteTest, OddSizesAndInsetsStayInsideTheImage) {
    // Smaller than the corners: nothing is stretched backwards.
    S9* small = S9::create("frame30.png");
    ASSERT_NE(small, nullptr);
    small->setPreferredSize(CCSize(12, 8));
    // 12 - 20 and 8 - 20 are negative, so the middle is held at 0 instead of being mirrored by a
    // negative scale. The corners keep their 10 x 10, so the top-right one starts at (10, 10) and
    // reaches past the asked size.
    ccscale9sprite_test::expectPlacements(small,
                                          {{S9::kPieceCentre, 10, 10, 0, 0},
                                           {S9::kPieceTopRight, 10, 10, 1, 1},
                                           {S9::kPieceLeft, 0, 10, 1, 0}},
                                          "small");

    // Insets reaching past the image are cut at its edges.
    S9* wide = S9::create("frame30.png", CCRectZero, CCRect(25, 2, 20, 40));
    ASSERT_NE(wide, nullptr);
    using ccscale9sprite_test::expectTextureRect;
    // Across, 25 + 20 = 45 passes the edge at 30, which leaves a centre 5 wide and no right
    // column. Down, 2 + 40 = 42 leaves 28 and no bottom row. The bottom-right piece still exists,
    // with an empty rect.
    expectTextureRect(wide, S9::kPieceTopLeft, CCRect(0, 0, 25, 2), "wide");
    expectTextureRect(wide, S9::kPieceCentre, CCRect(25, 2, 5, 28), "wide");
    expectTextureRect(wide, S9::kPieceBottomRight, CCRect(30, 30, 0, 0), "wide");
    wide->setPreferredSize(CCSize(60, 60));
    EXPECT_NEAR(wide->getPiece(S9::kPieceCentre)->getScaleX(), 35.0f / 5, 1e-4);
    EXPECT_NEAR(wide->getPiece(S9::kPieceCentre)->getScaleY(), 58.0f / 28, 1e-4);
}

// ---- render ----

namespace ccscale9sprite_test {

class Scale9SpriteRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_bundle.write("frame.png", framePng(30, 30, 10, 10, 10, 10));
        ASSERT_TRUE(m_renderer.start(320, 240, 160, 120)) << "no offscreen GL ES 2.0 context";
        CCFileUtils::sharedFileUtils()->setBundleRoot(m_bundle.root());
    }
    // The texture cache and the pool are shared by the whole process, so they are emptied here; a
    // cached texture would otherwise carry the name of a GL object from a stopped context into the
    // next test.
    void TearDown() override {
        m_renderer.stop();
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // The wanted alpha is copied from the pixel itself, so only red, green and blue are judged.
    bool rgbAt(float x, float y, int r, int g, int b) const {
        const ccColor4B got = m_renderer.pixelAtPoint(x, y);
        return render_test_support::OffscreenRenderer::colorNear(got, ccc4(r, g, b, got.a), 3);
    }

    image_test_support::TempBundle m_bundle;
    render_test_support::OffscreenRenderer m_renderer;
};

}  // namespace ccscale9sprite_test

using ccscale9sprite_test::Scale9SpriteRenderTest;

TEST_F(Scale9SpriteRenderTest, StretchedFrameKeepsCornersAndCanDropItsCentre) {
    CCScene* scene = CCScene::create();
    // White occurs in no piece, so it can stand for the background showing through.
    scene->addChild(CCLayerColor::create(ccc4(255, 255, 255, 255)));
    S9* sprite = S9::create("frame.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPreferredSize(CCSize(120, 90));
    // The default anchor is the centre; zero makes the position the frame's bottom-left corner,
    // which the probe numbers count from.
    sprite->setAnchorPoint(CCPointZero);
    sprite->setPosition(CCPoint(20, 15));
    scene->addChild(sprite);
    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("Scale9Sprite", "stretched"));

    struct Probe {
        float x, y;
        int r, g, b;
        const char* what;
    };
    // Frame from (20, 15) to (140, 105); corners 10 x 10 whatever the size.
    const Probe probes[] = {
        {24, 19, 255, 0, 0, "bottom-left corner"},
        {136, 101, 255, 0, 0, "top-right corner"},
        {136, 19, 255, 0, 0, "bottom-right corner"},
        {24, 101, 255, 0, 0, "top-left corner"},
        {38, 19, 0, 255, 0, "bottom edge just past the corner"},
        {122, 101, 0, 255, 0, "top edge just before the corner"},
        {24, 60, 0, 255, 0, "left edge"},
        {80, 60, 0, 0, 255, "centre"},
        {10, 10, 255, 255, 255, "outside"},
    };
    // The middle 10 texels spread over 120 - 20 = 100 points, 10 each, so linear filtering can mix
    // colours in the first 5 points past a corner. The edge probes at 38 and 122 stand 8 points
    // from the borders at 30 and 130 and see plain green.
    for (const Probe& p : probes) {
        EXPECT_TRUE(rgbAt(p.x, p.y, p.r, p.g, p.b)) << p.what;
    }

    sprite->setShowCenter(false);
    // The switch shows only in a newly drawn frame, so one is run before the pixels are read
    // again.
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("Scale9Sprite", "no_centre"));
    EXPECT_TRUE(rgbAt(80, 60, 255, 255, 255)) << "background through the missing centre";
    EXPECT_TRUE(rgbAt(24, 60, 0, 255, 0)) << "edges stay";
    EXPECT_TRUE(rgbAt(136, 101, 255, 0, 0)) << "corners stay";
}

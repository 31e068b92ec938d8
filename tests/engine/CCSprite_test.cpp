// Sprites and batch nodes: quad geometry and texture coordinates (rects,
// flips, rotated frames, trim offsets), colour and opacity, default blend
// functions, frames, batching into one atlas, and offscreen draws.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCAnimationCache.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTextureAtlas.h"
#include "cocos2d/ccGLStateCache.h"

using namespace cocos2d;

namespace ccsprite_test {

using sprite_test_support::solidTexture;

struct UV {
    float u, v;
};
struct XY {
    float x, y;
};

// Corners in the order tl, bl, tr, br.
void expectUVs(const ccV3F_C4B_T2F_Quad& q, const UV (&uv)[4], const std::string& what) {
    // This order has to match the names below and the rows of the expected tables: top before
    // bottom, left before right. Changing it in one place alone would compare the wrong corners.
    const ccV3F_C4B_T2F* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    const char* names[4] = {"tl", "bl", "tr", "br"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i]->texCoords.u, uv[i].u) << what << " " << names[i] << ".u";
        EXPECT_FLOAT_EQ(corners[i]->texCoords.v, uv[i].v) << what << " " << names[i] << ".v";
    }
}

// Compares within a fixed distance, not by relative precision as expectUVs does. Corners that went
// through a rotation carry rounding errors, since the cosine of a quarter turn is not exactly zero
// in floating point.
void expectXYs(const ccV3F_C4B_T2F_Quad& q, const XY (&xy)[4], const std::string& what) {
    const ccV3F_C4B_T2F* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    const char* names[4] = {"tl", "bl", "tr", "br"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i]->vertices.x, xy[i].x, 1e-4) << what << " " << names[i] << ".x";
        EXPECT_NEAR(corners[i]->vertices.y, xy[i].y, 1e-4) << what << " " << names[i] << ".y";
    }
}

// Checks all four corners, because a sprite has one tint and each vertex must carry it. The
// expected values are the stored vertex colours, with any scaling by opacity already applied.
void expectColor(const ccV3F_C4B_T2F_Quad& q, int r, int g, int b, int a) {
    for (const ccV3F_C4B_T2F* c : {&q.tl, &q.bl, &q.tr, &q.br}) {
        EXPECT_EQ(c->colors.r, r);
        EXPECT_EQ(c->colors.g, g);
        EXPECT_EQ(c->colors.b, b);
        EXPECT_EQ(c->colors.a, a);
    }
}

// Looks at x and y only; depth, colours and texture coordinates may hold anything. A quad with its
// four corners on one point covers no pixels, which is how a batched sprite is hidden while
// keeping its place in the atlas.
bool quadIsZero(const ccV3F_C4B_T2F_Quad& q) {
    for (const ccV3F_C4B_T2F* c : {&q.tl, &q.bl, &q.tr, &q.br}) {
        if (c->vertices.x != 0 || c->vertices.y != 0) return false;
    }
    return true;
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class CCSpriteTest : public sprite_test_support::SpriteFixture {};

// ---- texture coordinates ----

struct FlipCase {
    const char* name;
    bool rotated;
    bool flipX;
    bool flipY;
    UV uv[4];  // tl, bl, tr, br
};

// Texture 64 x 32, rect (16, 8, 32, 16): u .25 - .75, v .25 - .75.
// Rotated: texture 128 x 64, rect (8, 4, 16, 32) held turned in the sheet as 32 x 16:
// u .0625 - .3125, v .0625 - .3125.
const FlipCase kFlipCases[] = {
    {"plain", false, false, false, {{.25f, .25f}, {.25f, .75f}, {.75f, .25f}, {.75f, .75f}}},
    {"flipX", false, true, false, {{.75f, .25f}, {.75f, .75f}, {.25f, .25f}, {.25f, .75f}}},
    {"flipY", false, false, true, {{.25f, .75f}, {.25f, .25f}, {.75f, .75f}, {.75f, .25f}}},
    {"flipXY", false, true, true, {{.75f, .75f}, {.75f, .25f}, {.25f, .75f}, {.25f, .25f}}},
    {"rotated", true, false, false, {{.3125f, .0625f}, {.0625f, .0625f}, {.3125f, .3125f}, {.0625f, .3125f}}},
    {"rotatedFlipX",
     true,
     true,
     false,
     {{.3125f, .3125f}, {.0625f, .3125f}, {.3125f, .0625f}, {.0625f, .0625f}}},
    {"rotatedFlipY",
     true,
     false,
     true,
     {{.0625f, .0625f}, {.3125f, .0625f}, {.0625f, .3125f}, {.3125f, .3125f}}},
};

// For a rotated rect the sides swap in the sheet: with (8, 4, 16, 32) in 128 x 64, u runs from
// 8/128 = .0625 to (8 + 32)/128 = .3125 and v from 4/64 to (4 + 16)/64 = .3125. A horizontal flip
// of such a sprite therefore exchanges the v values and a vertical flip the u values, the reverse
// of the unrotated case.
TEST_F(CCSpriteTest, TextureCoordinatesFollowRectFlipsAndRotation) {
    for (const FlipCase& c : kFlipCases) {
        CCTexture2D* texture = c.rotated ? solidTexture(128, 64, false) : solidTexture(64, 32, false);
        CCRect rect = c.rotated ? CCRect(8, 4, 16, 32) : CCRect(16, 8, 32, 16);
        // Built with new because the init method with the rotation flag is called directly. The
        // test owns this reference and releases it at the end of each round.
        CCSprite* sprite = new CCSprite();
        ASSERT_TRUE(sprite->initWithTexture(texture, rect, c.rotated));
        // The flips are set after the init, so the setters themselves have to rebuild the texture
        // coordinates.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        EXPECT_EQ(sprite->isFlipX(), c.flipX);
        EXPECT_EQ(sprite->isFlipY(), c.flipY);
        EXPECT_EQ(sprite->isTextureRectRotated(), c.rotated);
        expectUVs(sprite->getQuad(), c.uv, c.name);
        // Flips never move the vertices of an untrimmed rect.
        const float w = rect.size.width, h = rect.size.height;
        const XY xy[4] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
        expectXYs(sprite->getQuad(), xy, c.name);
        sprite->release();
    }
}

TEST_F(CCSpriteTest, ContentSizeAndAnchorComeFromTheRect) {
    CCTexture2D* texture = solidTexture(64, 32, false);
    CCSprite* whole = CCSprite::createWithTexture(texture);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->getContentSize().equals(CCSize(64, 32)));
    EXPECT_TRUE(whole->getTextureRect().equals(CCRect(0, 0, 64, 32)));
    EXPECT_TRUE(whole->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    // The anchor in points is the relative anchor times the content size: 0.5 * 64 = 32 and 0.5 *
    // 32 = 16.
    EXPECT_TRUE(whole->getAnchorPointInPoints().equals(CCPoint(32, 16)));
    EXPECT_EQ(whole->getTexture(), texture);

    CCSprite* part = CCSprite::createWithTexture(texture, CCRect(4, 4, 10, 6));
    EXPECT_TRUE(part->getContentSize().equals(CCSize(10, 6)));
    // A node with the sprite at (100, 100) covers 95..105 x 97..103.
    part->setPosition(CCPoint(100, 100));
    CCRect box = part->boundingBox();
    EXPECT_TRUE(box.equals(CCRect(95, 97, 10, 6)));

    // A new rect also sets the content size, and the anchor in points has to follow: half of 20 x
    // 30 is 10 x 15. Were it left at the old 5 x 3, the sprite would turn and be placed around the
    // wrong point.
    part->setTextureRect(CCRect(0, 0, 20, 30));
    EXPECT_TRUE(part->getContentSize().equals(CCSize(20, 30)));
    EXPECT_TRUE(part->getAnchorPointInPoints().equals(CCPoint(10, 15)));
    const XY xy[4] = {{0, 30}, {0, 0}, {20, 30}, {20, 0}};
    expectXYs(part->getQuad(), xy, "after setTextureRect");
}

TEST_F(CCSpriteTest, SpriteWithoutTextureIsAWhiteRectangle) {
    CCSprite* sprite = CCSprite::create();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 2u);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSizeZero));
    // Both textureless sprites share one texture.
    EXPECT_EQ(CCSprite::create()->getTexture(), sprite->getTexture());

    // The rect is far larger than the texture, which does no harm: it fixes the size of the
    // rectangle, and the tint gives it its colour.
    sprite->setTextureRect(CCRect(0, 0, 50, 20));
    sprite->setColor(ccc3(10, 20, 30));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(50, 20)));
    expectColor(sprite->getQuad(), 10, 20, 30, 255);
}

TEST_F(CCSpriteTest, TrimOffsetPlacesTheRectInTheOriginalSize) {
    CCTexture2D* texture = solidTexture(64, 64, false);
    // 20 x 10 of a 30 x 20 image, 3 right and 2 down of centre.
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 20, 10), false,
                                                            CCPoint(3, -2), CCSize(30, 20));
    CCSprite* sprite = CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(30, 20)));
    // The offset is half the trimmed space plus the frame's own offset: x = (30 - 20) / 2 + 3 = 8
    // and y = (20 - 10) / 2 - 2 = 3. The quad then runs from there by the trimmed size, to 28 and
    // 13.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(8, 3)));
    const XY plain[4] = {{8, 13}, {8, 3}, {28, 13}, {28, 3}};
    expectXYs(sprite->getQuad(), plain, "trimmed");

    // Mirrored, the trim offset mirrors too.
    sprite->setFlipX(true);
    // Only the frame's own offset changes sign, not the centring part: x = 5 - 3 = 2. The vertical
    // flip below works alike, y = 5 + 2 = 7, and leaves x as it is.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(2, 3)));
    sprite->setFlipY(true);
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(2, 7)));
}

// ---- colour and blending ----

struct ColourCase {
    // Says which texture and which setting to use, and which vertex colour must result. The forced
    // rows show that the setting can be changed against the texture's default, and that the vertex
    // colour goes by the setting, not by the texture.
    const char* name;
    bool premultipliedTexture;
    bool forceModify;  // setOpacityModifyRGB(!default) afterwards
    int r, g, b, a;    // vertex colour for colour (200, 100, 50) at opacity 128
};

// The scaled rows are the colour times 128/255, with the fraction dropped: 200 gives 100.4, so
// 100; 100 gives 50; 50 gives 25. Alpha is 128 in each row, because only the colour channels are
// affected by the setting.
const ColourCase kColourCases[] = {
    {"straight", false, false, 200, 100, 50, 128},
    {"premultiplied", true, false, 100, 50, 25, 128},
    {"straightForcedModify", false, true, 100, 50, 25, 128},
    {"premultipliedForcedStraight", true, true, 200, 100, 50, 128},
};

TEST_F(CCSpriteTest, ColourAndOpacityWithAndWithoutOpacityModifyRGB) {
    for (const ColourCase& c : kColourCases) {
        SCOPED_TRACE(c.name);
        CCSprite* sprite = CCSprite::createWithTexture(solidTexture(4, 4, c.premultipliedTexture));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultipliedTexture);
        // Inverts the default that the line above has just confirmed, so the two forced rows turn
        // the setting on for straight alpha and off for premultiplied alpha.
        if (c.forceModify) sprite->setOpacityModifyRGB(!c.premultipliedTexture);

        // Either order of setting gives the same vertices.
        sprite->setOpacity(128);
        sprite->setColor(ccc3(200, 100, 50));
        expectColor(sprite->getQuad(), c.r, c.g, c.b, c.a);
        // Going up to 255 and back must restore the same vertices. That holds only if the scaling
        // starts from the colour that was set; working on the already scaled value would turn 100
        // into 50 the second time.
        sprite->setOpacity(255);
        sprite->setOpacity(128);
        expectColor(sprite->getQuad(), c.r, c.g, c.b, c.a);

        // The colour read back is the one set; the displayed one is in the quad.
        EXPECT_TRUE(ccc3BEqual(sprite->getColor(), ccc3(200, 100, 50)));
        // The displayed colour is the scaled one that the vertices carry, so it may differ from
        // getColor(). Code that wants to save and restore a tint needs getColor().
        EXPECT_TRUE(ccc3BEqual(sprite->getDisplayedColor(), ccc3(c.r, c.g, c.b)));
        EXPECT_EQ(sprite->getOpacity(), 128);
    }
}

TEST_F(CCSpriteTest, DefaultBlendFollowsPremultipliedAlpha) {
    // With premultiplied alpha the colour channels already include the opacity, so the source
    // factor must be one. Multiplying by source alpha again would darken translucent edges.
    CCSprite* premultiplied = CCSprite::createWithTexture(solidTexture(2, 2, true, 255, 0, 0, 128));
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<GLenum>(CC_GL_ONE));
    EXPECT_EQ(premultiplied->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE_MINUS_SRC_ALPHA));

    CCSprite* straight = CCSprite::createWithTexture(solidTexture(2, 2, false));
    EXPECT_EQ(straight->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    EXPECT_EQ(straight->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE_MINUS_SRC_ALPHA));

    // Changing the texture sets the default of the new one.
    straight->setTexture(premultiplied->getTexture());
    EXPECT_EQ(straight->getBlendFunc().src, static_cast<GLenum>(CC_GL_ONE));
    EXPECT_TRUE(straight->isOpacityModifyRGB());

    // Additive glow, as the game sets it.
    ccBlendFunc additive = {CC_GL_SRC_ALPHA, CC_GL_ONE};
    straight->setBlendFunc(additive);
    EXPECT_EQ(straight->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    EXPECT_EQ(straight->getBlendFunc().dst, static_cast<GLenum>(CC_GL_ONE));
}

// ---- frames ----

TEST_F(CCSpriteTest, DisplayFrameSwitchesTextureRectAndSize) {
    CCTexture2D* first = solidTexture(32, 32, false);
    CCTexture2D* second = solidTexture(64, 64, true);
    CCSprite* sprite = CCSprite::createWithTexture(first);
    sprite->setPosition(CCPoint(10, 10));

    // Differs from the sprite's present state in each respect that a frame can carry: texture,
    // rect, rotation, offset and original size. A field that setDisplayFrame failed to pass on
    // would show up in the checks below.
    CCSpriteFrame* frame =
        CCSpriteFrame::createWithTexture(second, CCRect(32, 0, 16, 32), true, CCPoint(1, 2), CCSize(20, 40));
    EXPECT_FALSE(sprite->isFrameDisplayed(frame));
    sprite->setDisplayFrame(frame);
    EXPECT_EQ(sprite->getTexture(), second);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(32, 0, 16, 32)));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(20, 40)));
    // The new texture's blend default applies.
    EXPECT_EQ(sprite->getBlendFunc().src, static_cast<GLenum>(CC_GL_ONE));
    // The top-left texture coordinate (read by hit tests): right edge of the turned region, top.
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.u, (32.f + 32.f) / 64.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.v, 0.f);

    // Reads the state back as a frame. The offset has to be the frame's own (1, 2), not the
    // position computed from it inside the original size.
    CCSpriteFrame* shown = sprite->displayFrame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTexture(), second);
    EXPECT_TRUE(shown->getRect().equals(frame->getRect()));
    EXPECT_TRUE(shown->getOffset().equals(CCPoint(1, 2)));
    EXPECT_TRUE(shown->getOriginalSize().equals(CCSize(20, 40)));
    EXPECT_TRUE(shown->isRotated());
    EXPECT_TRUE(sprite->isFrameDisplayed(shown));

    // Back to a frame of the first texture.
    sprite->setDisplayFrame(CCSpriteFrame::createWithTexture(first, CCRect(0, 0, 8, 8)));
    EXPECT_EQ(sprite->getTexture(), first);
    EXPECT_FALSE(sprite->isTextureRectRotated());
    EXPECT_FALSE(sprite->isFrameDisplayed(frame));
}

TEST_F(CCSpriteTest, FrameNamesAndAnimationFramesThatAreMissingGiveNothing) {
    CCTexture2D* texture = solidTexture(32, 32, false);
    // Two frames on one texture that differ only in their rect, so isFrameDisplayed has to compare
    // rects to tell them apart.
    CCSpriteFrame* a = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 16, 16));
    CCSpriteFrame* b = CCSpriteFrame::createWithTexture(texture, CCRect(16, 0, 16, 16));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(a, "a.png");

    CCSprite* sprite = CCSprite::createWithSpriteFrameName("a.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isFrameDisplayed(a));
    EXPECT_EQ(CCSprite::createWithSpriteFrameName("missing.png"), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrame(nullptr), nullptr);

    CCArray* frames = CCArray::create();
    frames->addObject(a);
    frames->addObject(b);
    CCAnimationCache::sharedAnimationCache()->addAnimation(CCAnimation::createWithSpriteFrames(frames, 0.1f),
                                                           "walk");
    // The index counts from zero, so 1 picks the second frame, b. That also moves the sprite off
    // frame a, which lets the failed calls below show that they leave b in place.
    sprite->setDisplayFrameWithAnimationName("walk", 1);
    EXPECT_TRUE(sprite->isFrameDisplayed(b));
    // Unknown animation or index: the sprite keeps its frame.
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(b));
}

TEST_F(CCSpriteTest, FilesLoadThroughTheTextureCache) {
    image_test_support::TempBundle bundle;
    bundle.write("ui/box.png", image_test_support::solidPng(8, 4, 255, 0, 0));

    CCSprite* whole = CCSprite::create("ui/box.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->getContentSize().equals(CCSize(8, 4)));
    CCSprite* part = CCSprite::create("ui/box.png", CCRect(2, 0, 4, 4));
    ASSERT_NE(part, nullptr);
    // The same texture pointer shows that the second sprite got the cached image and did not load
    // the file again.
    EXPECT_EQ(part->getTexture(), whole->getTexture());
    EXPECT_TRUE(part->getContentSize().equals(CCSize(4, 4)));

    EXPECT_EQ(CCSprite::create("ui/missing.png"), nullptr);
    // The cast picks the file name overload of create.
    EXPECT_EQ(CCSprite::create(static_cast<const char*>(nullptr)), nullptr);
    // Calls the init method directly to see its return value. A failed init does not free the
    // object, so the reference from new still has to be released below.
    CCSprite* plain = new CCSprite();
    EXPECT_FALSE(plain->initWithFile("ui/missing.png", CCRect(0, 0, 1, 1)));
    plain->release();
}

// ---- batch node ----

class CCSpriteBatchNodeTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        texture = solidTexture(64, 64, false);
        // Room for two quads: adding a third grows the atlas.
        batch = CCSpriteBatchNode::createWithTexture(texture, 2);
        ASSERT_NE(batch, nullptr);
        // The create function returns an autoreleased object, which would be gone once the pool is
        // popped. TearDown gives this reference back.
        batch->retain();
    }
    void TearDown() override {
        // Comes before the base class cleans up, so that the batch node goes while the shared
        // engine state it may use still exists.
        batch->release();
        SpriteFixture::TearDown();
    }

    // Uses the fixture's own texture object, because a batch node draws with a single texture and
    // its sprites have to share it.
    CCSprite* sprite16() { return CCSprite::createWithTexture(texture, CCRect(0, 0, 16, 16)); }

    unsigned int atlasIndexOf(CCSprite* s) { return s->getAtlasIndex(); }
    // Returns a copy, since the atlas may move its storage when it grows and a kept pointer would
    // then be stale. The index is not checked here, so it must be below getTotalQuads().
    ccV3F_C4B_T2F_Quad atlasQuad(unsigned int i) { return batch->getTextureAtlas()->getQuads()[i]; }

    CCTexture2D* texture = nullptr;
    CCSpriteBatchNode* batch = nullptr;
};

// Adds sprites in an order that differs from their z values, then checks that the atlas is sorted
// by z and that each quad holds final positions. Batched quads already include the sprite's
// transform: a 16 x 16 sprite centred at (100, 50) spans 92 to 108 and 42 to 58.
TEST_F(CCSpriteBatchNodeTest, QuadsAreInBatchSpaceInDrawingOrder) {
    CCSprite* moved = sprite16();
    moved->setPosition(CCPoint(100, 50));
    CCSprite* scaled = sprite16();
    scaled->setPosition(CCPoint(10, 10));
    scaled->setScale(2);
    CCSprite* turned = sprite16();
    turned->setRotation(90);

    batch->addChild(moved, 0);
    batch->addChild(scaled, -1);
    batch->addChild(turned, 1);
    // The quads are counted before any visit, so adding a child fills the atlas at once; only
    // their order and positions wait for the visit. The third quad also exceeds the capacity of
    // two, so the atlas has to have grown.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 3u);
    EXPECT_EQ(moved->getBatchNode(), batch);
    EXPECT_EQ(batch->getDescendants()->count(), 3u);

    // Keeps the count from before, because the counter is global and may not start at zero here.
    unsigned int drawsBefore = g_uNumberOfDraws;
    batch->visit();  // no GL here: geometry only
    EXPECT_EQ(g_uNumberOfDraws, drawsBefore);

    // z -1, 0, 1.
    EXPECT_EQ(atlasIndexOf(scaled), 0u);
    EXPECT_EQ(atlasIndexOf(moved), 1u);
    EXPECT_EQ(atlasIndexOf(turned), 2u);

    const XY movedXY[4] = {{92, 58}, {92, 42}, {108, 58}, {108, 42}};
    expectXYs(atlasQuad(1), movedXY, "moved");
    expectXYs(moved->getQuad(), movedXY, "moved sprite");
    // Scaling by 2 gives half a side of 16 around the centre (10, 10), so the corners lie at -6
    // and 26.
    const XY scaledXY[4] = {{-6, 26}, {-6, -6}, {26, 26}, {26, -6}};
    expectXYs(atlasQuad(0), scaledXY, "scaled");
    // A quarter turn clockwise: the top-left corner goes to the top right.
    const XY turnedXY[4] = {{8, 8}, {-8, 8}, {8, -8}, {-8, -8}};
    expectXYs(atlasQuad(2), turnedXY, "turned");

    // Moving one sprite rewrites its quad at the next draw.
    moved->setPosition(CCPoint(0, 0));
    batch->visit();
    const XY movedBackXY[4] = {{-8, 8}, {-8, -8}, {8, 8}, {8, -8}};
    expectXYs(atlasQuad(1), movedBackXY, "moved back");
}

TEST_F(CCSpriteBatchNodeTest, ReorderAndRemoveKeepAtlasAndIndexesInStep) {
    CCSprite* a = sprite16();
    CCSprite* b = sprite16();
    CCSprite* c = sprite16();
    // The sprites stand 100 apart so that a quad's left edge tells whose it is: 92 for a, 192 for
    // b and 292 for c.
    a->setPosition(CCPoint(100, 0));
    b->setPosition(CCPoint(200, 0));
    c->setPosition(CCPoint(300, 0));
    batch->addChild(a, 0);
    batch->addChild(b, 0);
    batch->addChild(c, 0);
    batch->visit();
    EXPECT_EQ(atlasIndexOf(a), 0u);
    EXPECT_EQ(atlasIndexOf(c), 2u);

    // The index and the quad have to move together. That is why the checks below read both the
    // sprite's index and the x found in that slot: c reports 0, and slot 0 starts at 300 - 8 =
    // 292.
    batch->reorderChild(c, -5);
    batch->visit();
    EXPECT_EQ(atlasIndexOf(c), 0u);
    EXPECT_EQ(atlasIndexOf(a), 1u);
    EXPECT_EQ(atlasIndexOf(b), 2u);
    EXPECT_FLOAT_EQ(atlasQuad(0).bl.vertices.x, 292);
    EXPECT_FLOAT_EQ(atlasQuad(2).bl.vertices.x, 192);

    // Removing b from its parent drops the batch node's reference, and the test still reads b
    // afterwards.
    b->retain();
    batch->removeChild(a, true);
    // No visit is needed after a removal: the quads behind the gap close up at once, and b's index
    // goes from 2 to 1 with its quad.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
    EXPECT_EQ(atlasIndexOf(c), 0u);
    EXPECT_EQ(atlasIndexOf(b), 1u);
    EXPECT_FLOAT_EQ(atlasQuad(1).bl.vertices.x, 192);

    // A sprite leaving the batch goes back to its own space.
    b->removeFromParentAndCleanup(true);
    EXPECT_EQ(b->getBatchNode(), nullptr);
    EXPECT_EQ(b->getAtlasIndex(), static_cast<unsigned int>(CCSpriteIndexNotInitialized));
    // Outside a batch the quad holds local coordinates again, so the left edge is 0 and no longer
    // 192. The position is then applied by the node's own transform.
    EXPECT_FLOAT_EQ(b->getQuad().bl.vertices.x, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    b->release();

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
}

TEST_F(CCSpriteBatchNodeTest, ChildSpritesOfBatchedSpritesJoinTheAtlas) {
    CCSprite* parent = sprite16();
    parent->setPosition(CCPoint(100, 50));
    // The parent joins the batch first, so its children are added to a sprite that is already
    // batched. They must enter the atlas by themselves, without being added to the batch node.
    batch->addChild(parent);
    CCSprite* front = sprite16();
    CCSprite* behind = sprite16();
    parent->addChild(front, 1);
    parent->addChild(behind, -1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3u);
    EXPECT_EQ(front->getBatchNode(), batch);

    batch->visit();
    // Behind the parent, parent, in front.
    EXPECT_EQ(atlasIndexOf(behind), 0u);
    EXPECT_EQ(atlasIndexOf(parent), 1u);
    EXPECT_EQ(atlasIndexOf(front), 2u);
    // The child at (0, 0) of its parent: the parent's lower-left corner (92, 42) is its centre.
    const XY frontXY[4] = {{84, 50}, {84, 34}, {100, 50}, {100, 34}};
    expectXYs(atlasQuad(2), frontXY, "child");

    // Colour changes reach the atlas at once.
    front->setOpacity(100);
    // No visit lies between the setter and this check. Colours are written straight into the
    // atlas, whereas positions wait for the next visit.
    EXPECT_EQ(atlasQuad(2).tl.colors.a, 100);

    // A hidden parent hides its children's quads too.
    parent->setVisible(false);
    batch->visit();
    // The hidden sprites keep their slots, so the indexes stay valid and showing them again only
    // has to rewrite the quads.
    EXPECT_TRUE(quadIsZero(atlasQuad(1)));
    EXPECT_TRUE(quadIsZero(atlasQuad(2)));
    parent->setVisible(true);
    batch->visit();
    expectXYs(atlasQuad(2), frontXY, "child shown again");

    // Removing the parent takes its children out of the atlas.
    batch->removeChild(parent, true);
    // The whole subtree goes with the parent, three quads in all. A child's quad left behind would
    // still be drawn and would shift the indexes of later sprites.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(front->getBatchNode(), nullptr);
}

TEST_F(CCSpriteBatchNodeTest, IndexQueriesAndInsertingIntoTheAtlasOnly) {
    CCSprite* a = sprite16();
    CCSprite* b = sprite16();
    batch->addChild(a, 0);
    batch->addChild(b, 2);
    CCSprite* behindA = sprite16();
    CCSprite* overA = sprite16();
    a->addChild(behindA, -1);
    a->addChild(overA, 1);
    batch->visit();
    EXPECT_EQ(atlasIndexOf(behindA), 0u);
    EXPECT_EQ(atlasIndexOf(a), 1u);
    EXPECT_EQ(atlasIndexOf(overA), 2u);
    EXPECT_EQ(atlasIndexOf(b), 3u);
    // A sprite and its descendants fill one unbroken run of slots: behindA at 0, a at 1 and overA
    // at 2. These two calls return the ends of that run.
    EXPECT_EQ(batch->lowestAtlasIndexInChild(a), 0u);
    EXPECT_EQ(batch->highestAtlasIndexInChild(a), 2u);
    EXPECT_EQ(batch->atlasIndexForChild(b, 2), 3u);
    EXPECT_EQ(batch->atlasIndexForChild(a, 0), 0u);
    EXPECT_EQ(batch->atlasIndexForChild(overA, 1), 2u);
    // The query returns the slot at which the child would be inserted, not the one it has. A first
    // child behind its parent goes in at the parent's index, here 1, and pushes the parent up;
    // behindA itself sits at 0.
    EXPECT_EQ(batch->atlasIndexForChild(behindA, -1), 1u);

    // A sprite put into the atlas only: later quads move up; sorting keeps it, last.
    CCSprite* loose = sprite16();
    loose->setPosition(CCPoint(500, 0));
    batch->insertChild(loose, 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 5u);
    EXPECT_EQ(atlasIndexOf(loose), 1u);
    EXPECT_EQ(atlasIndexOf(b), 4u);
    batch->visit();
    EXPECT_EQ(atlasIndexOf(loose), 4u);
    EXPECT_EQ(atlasIndexOf(b), 3u);
    batch->removeSpriteFromAtlas(loose);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4u);
    EXPECT_EQ(loose->getBatchNode(), nullptr);

    // The index counts the batch node's direct children, not atlas slots. Child 0 is a, whose two
    // children leave with it, so three of the four quads go and b moves from slot 3 to 0.
    batch->removeChildAtIndex(0, true);
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_EQ(atlasIndexOf(b), 0u);

    // A plain init without texture or file must still leave a usable node, and visiting it with no
    // children must work.
    CCSpriteBatchNode* bare = new CCSpriteBatchNode();
    EXPECT_TRUE(bare->init());
    EXPECT_NE(bare->getTexture(), nullptr);
    bare->visit();
    bare->release();
}

TEST_F(CCSpriteBatchNodeTest, BlendAndTextureFollowTheAtlas) {
    EXPECT_EQ(batch->getTexture(), texture);
    EXPECT_EQ(batch->getBlendFunc().src, static_cast<GLenum>(CC_GL_SRC_ALPHA));
    // No capacity is given here, so the default applies, which the check below compares with the
    // constant. The blend function follows the texture's alpha kind, as it does for a single
    // sprite.
    CCSpriteBatchNode* premultiplied = CCSpriteBatchNode::createWithTexture(solidTexture(4, 4, true));
    EXPECT_EQ(premultiplied->getBlendFunc().src, static_cast<GLenum>(CC_GL_ONE));
    EXPECT_EQ(premultiplied->getTextureAtlas()->getCapacity(),
              static_cast<unsigned>(kDefaultSpriteBatchCapacity));
    EXPECT_EQ(CCSpriteBatchNode::create("missing.png", 10), nullptr);
    EXPECT_EQ(CCSpriteBatchNode::createWithTexture(nullptr), nullptr);
}

TEST_F(CCSpriteBatchNodeTest, SpritesOutlivingTheBatchNodeForgetIt) {
    CCSprite* kept = sprite16();
    // The batch node releases its children when it is destroyed, so without this the sprite would
    // go with it.
    kept->retain();
    batch->addChild(kept);
    // Drops the fixture's reference only; the node may still be waiting in the autorelease pool
    // and is gone for certain after the pop below. A replacement is made and retained before that
    // pop, so that TearDown has a live node to release.
    batch->release();
    batch = CCSpriteBatchNode::createWithTexture(texture);
    batch->retain();
    CCPoolManager::sharedPoolManager()->pop();
    // A sprite holds plain pointers to its batch node and atlas. The node has to clear them as it
    // goes, or the sprite would later write into freed memory.
    EXPECT_EQ(kept->getBatchNode(), nullptr);
    EXPECT_EQ(kept->getTextureAtlas(), nullptr);
    kept->release();
}

// ---- texture atlas ----

TEST_F(CCSpriteTest, TextureAtlasInsertsMovesAndRemovesQuads) {
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(solidTexture(4, 4, false), 4);
    ASSERT_NE(atlas, nullptr);
    // The x of the bottom-left corner serves as a label for the quad. The rest is zeroed so that
    // no uninitialised bytes are copied into the atlas.
    auto quadWithX = [](float x) {
        ccV3F_C4B_T2F_Quad q;
        std::memset(&q, 0, sizeof q);
        q.bl.vertices.x = x;
        return q;
    };
    auto xs = [&]() {
        std::vector<float> out;
        for (unsigned int i = 0; i < atlas->getTotalQuads(); ++i)
            out.push_back(atlas->getQuads()[i].bl.vertices.x);
        return out;
    };
    for (float x : {1.f, 2.f, 3.f}) {
        ccV3F_C4B_T2F_Quad q = quadWithX(x);
        // Inserting at the current count appends. The total is read afresh on each round because
        // the insertion raises it.
        atlas->insertQuad(&q, atlas->getTotalQuads());
    }
    ccV3F_C4B_T2F_Quad first = quadWithX(0);
    // Inserting at the front moves the three quads up by one and fills the atlas to its capacity
    // of four.
    atlas->insertQuad(&first, 0);
    EXPECT_EQ(xs(), (std::vector<float>{0, 1, 2, 3}));
    // Takes the quad at the first index and puts it at the second, closing the gap: 0 leaves the
    // front, the others move down, and it lands at index 3. The call after it moves in the other
    // direction, from 3 to 1.
    atlas->insertQuadFromIndex(0, 3);
    EXPECT_EQ(xs(), (std::vector<float>{1, 2, 3, 0}));
    atlas->insertQuadFromIndex(3, 1);
    EXPECT_EQ(xs(), (std::vector<float>{1, 0, 2, 3}));
    // The arguments are the old index, the amount and the new index. The two quads 2 and 3 move to
    // the front in their own order, and 1 and 0 make room behind them.
    atlas->moveQuadsFromIndex(2, 2, 0);
    EXPECT_EQ(xs(), (std::vector<float>{2, 3, 1, 0}));
    atlas->removeQuadAtIndex(1);
    EXPECT_EQ(xs(), (std::vector<float>{2, 1, 0}));
    // Shrinking below the number of quads cuts off the tail, so the quad labelled 0 is lost.
    // Growing again does not bring it back.
    ASSERT_TRUE(atlas->resizeCapacity(2));
    EXPECT_EQ(xs(), (std::vector<float>{2, 1}));
    ASSERT_TRUE(atlas->resizeCapacity(100));
    ccV3F_C4B_T2F_Quad far = quadWithX(9);
    // Writing past the end raises the total to the index plus one, here from 2 to 5. Slots 2 and 3
    // were not written since the resize, so the test checks the count only. The capacity has to be
    // raised first.
    atlas->updateQuad(&far, 4);
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    atlas->removeQuadsAtIndex(0, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 0u);
    atlas->drawQuads();  // no GL: nothing, no fault
}

// ---- offscreen drawing ----

// 8 x 4 texture: left half red, right half blue, opaque.
CCTexture2D* twoColourTexture() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x < 4 ? 255 : 0), 0,
                                         static_cast<unsigned char>(x < 4 ? 0 : 255), 255});
    CCTexture2D* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 4, CCSize(8, 4));
    // Turns off smoothing. Scaled up with linear filtering, red and blue would blend along the
    // middle, and the pixel checks would depend on their distance from it.
    texture->setAliasTexParameters();
    // Makes the helper behave like the create functions: the caller owns nothing and must retain
    // the texture, or give it to a sprite, to keep it.
    texture->autorelease();
    return texture;
}

// Draws with real GL into an offscreen buffer, which the fixtures above do without. Each test
// starts the renderer itself, so that a failed start ends the test at once.
class CCSpriteRenderTest : public sprite_test_support::SpriteFixture {
protected:
    void TearDown() override {
        // Stops the renderer before the base class cleans up, and does so also when a test ended
        // early on a failed ASSERT.
        renderer.stop();
        SpriteFixture::TearDown();
    }
    render_test_support::OffscreenRenderer renderer;
};

TEST_F(CCSpriteRenderTest, SpriteOfTwoColourTextureDrawsBothHalvesAndFlips) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCScene* scene = CCScene::create();
    CCSprite* sprite = CCSprite::createWithTexture(twoColourTexture());
    sprite->setScale(4);  // 32 x 16, centred at (32, 32): x 16..48, y 24..40
    sprite->setPosition(CCPoint(32, 32));
    scene->addChild(sprite);
    CCSprite* flipped = CCSprite::createWithTexture(twoColourTexture());
    flipped->setScale(2);  // 16 x 8 at (32, 8): x 24..40, y 4..12
    flipped->setPosition(CCPoint(32, 8));
    flipped->setFlipX(true);
    scene->addChild(flipped);
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("CCSprite", "two_colours");

    // Two sprites give two draws although two frames were run, so the counter covers the last
    // frame and not the sum.
    EXPECT_EQ(g_uNumberOfDraws, 2u);
    // The points lie well inside each half: the large sprite changes colour at x = 32 and the
    // small one does too. The small one is flipped, so blue is expected at 26, on its left, and
    // red at 38.
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(20, 32), ccc4(255, 0, 0, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(44, 32), ccc4(0, 0, 255, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(26, 8), ccc4(0, 0, 255, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(38, 8), ccc4(255, 0, 0, 255)));
    // Outside the sprites nothing red or blue.
    ccColor4B outside = renderer.pixelAtPoint(5, 55);
    EXPECT_TRUE(outside.r < 10 && outside.b < 10);

    // Tinting multiplies the texels: green on red gives black.
    sprite->setColor(ccc3(0, 255, 0));
    // A sprite without texture is a rectangle of its colour; half opaque over black gives half of it.
    CCSprite* plain = CCSprite::create();
    plain->setTextureRect(CCRect(0, 0, 10, 10));
    plain->setPosition(CCPoint(10, 54));
    plain->setColor(ccc3(0, 255, 0));
    plain->setOpacity(128);
    scene->addChild(plain);
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    // The red texel (255, 0, 0) times the tint (0, 255, 0) leaves zero in each channel. The last
    // argument narrows the allowed difference to 3.
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(20, 32), ccc4(0, 0, 0, 255), 3));
    ccColor4B half = renderer.pixelAtPoint(10, 54);
    EXPECT_LE(half.r, 2);
    // Over black, 255 * 128 / 255 leaves 128 of green. The margin allows for rounding in the
    // blending.
    EXPECT_NEAR(half.g, 128, 3);
    EXPECT_LE(half.b, 2);
    EXPECT_EQ(g_uNumberOfDraws, 3u);
}

TEST_F(CCSpriteRenderTest, BatchNodeDrawsItsSpritesInOneCall) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCScene* scene = CCScene::create();
    // Kept in a variable because twoColourTexture() makes a new texture on each call, and the
    // batch node and its sprites must share one.
    CCTexture2D* texture = twoColourTexture();
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture);
    // Each value serves as both x and y, which places the sprites on a diagonal. They are 8 wide
    // and 12 apart, so none overlap: the first covers 2 to 10, the second 14 to 22.
    const float ys[] = {6, 18, 30, 42, 54};
    for (float y : ys) {
        CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(0, 0, 4, 4));  // red part
        sprite->setScale(2);
        sprite->setPosition(CCPoint(y, y));
        batch->addChild(sprite);
    }
    // Takes the other half of the same texture. Sprites with different rects can still go into one
    // draw, because the rect lives in each quad's texture coordinates.
    CCSprite* blue = CCSprite::createWithTexture(texture, CCRect(4, 0, 4, 4));
    blue->setScale(2);
    blue->setPosition(CCPoint(54, 6));
    batch->addChild(blue, -1);
    scene->addChild(batch);
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("CCSprite", "batch");

    // Six sprites and one draw call, which is the point of the batch node. Drawn singly they would
    // count as six.
    EXPECT_EQ(g_uNumberOfDraws, 1u);
    for (float y : ys) {
        EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(y, y), ccc4(255, 0, 0, 255)))
            << "sprite at " << y;
    }
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(54, 6), ccc4(0, 0, 255, 255)));
    // Lies on the same row as the first red sprite and the blue one, in the gap between them.
    // Colour here would mean that neighbouring quads are joined or stretched.
    ccColor4B between = renderer.pixelAtPoint(30, 6);
    EXPECT_TRUE(between.r < 10 && between.b < 10);
}

}  // namespace ccsprite_test

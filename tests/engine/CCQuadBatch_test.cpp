// Plain sprites queued into one draw call: drawing order against other
// draws, one call per run of alike sprites, the capacity bound, parent
// transforms applied on the CPU, and render textures catching their sprites.

#include <gtest/gtest.h>

#include <vector>

#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCDrawingPrimitives.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/CCRenderTexture.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccGLStateCache.h"

using namespace cocos2d;

namespace ccquadbatch_test {

using sprite_test_support::solidTexture;

// A filled rectangle drawn through the drawing primitives.
class SolidRectNode : public CCNode {
public:
    static SolidRectNode* create(const CCPoint& from, const CCPoint& to, const ccColor4F& color) {
        SolidRectNode* node = new SolidRectNode();
        node->m_from = from;
        node->m_to = to;
        node->m_color = color;
        node->autorelease();
        return node;
    }
    void draw() override { ccDrawSolidRect(m_from, m_to, m_color); }

private:
    CCPoint m_from, m_to;
    ccColor4F m_color = {0, 0, 0, 0};
};

// 8 x 4 pixels: red on the left half, blue on the right.
CCTexture2D* redBlueTexture() {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x < 4 ? 255 : 0), 0,
                                         static_cast<unsigned char>(x < 4 ? 0 : 255), 255});
    CCTexture2D* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 4, CCSize(8, 4));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

CCSprite* spriteAt(CCTexture2D* texture, float scale, float x, float y) {
    CCSprite* sprite = CCSprite::createWithTexture(texture);
    sprite->setScale(scale);
    sprite->setPosition(CCPoint(x, y));
    return sprite;
}

const ccColor4B kQbRed = {255, 0, 0, 255};
const ccColor4B kQbGreen = {0, 255, 0, 255};
const ccColor4B kQbBlue = {0, 0, 255, 255};
const ccColor4B kQbYellow = {255, 255, 0, 255};
const ccColor4B kQbBlack = {0, 0, 0, 255};

class CCQuadBatchTest : public sprite_test_support::SpriteFixture {
protected:
    void TearDown() override {
        renderer.stop();
        SpriteFixture::TearDown();
    }
    bool pixelIs(float x, float y, const ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(x, y), want, 3);
    }
    render_test_support::OffscreenRenderer renderer;
};

TEST(CCQuadBatchNoGL, WithoutAContextNothingIsQueued) {
    engine_test_support::purgeEngine();
    ASSERT_FALSE(ccGLIsAvailable());
    CCSprite* sprite = CCSprite::createWithTexture(solidTexture(2, 2, false));
    sprite->visit();
    EXPECT_EQ(ccGLBatchedQuadCount(), 0u);
    ccGLFlushBatch();  // harmless
    CCPoolManager::sharedPoolManager()->pop();
    kmGLFreeAll();
}

TEST_F(CCQuadBatchTest, SpritesKeepTheirPlaceAmongLayersAndPrimitives) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCTexture2D* red = solidTexture(4, 4, false, 255, 0, 0);
    CCTexture2D* blue = solidTexture(4, 4, false, 0, 0, 255);
    CCScene* scene = CCScene::create();
    // Rows 16..48, each covering the previous one from the right.
    scene->addChild(spriteAt(red, 8, 20, 32));   // x 4..36
    scene->addChild(spriteAt(blue, 8, 28, 32));  // x 12..44
    CCLayerColor* layer = CCLayerColor::create(kQbGreen, 32, 32);
    layer->setPosition(CCPoint(20, 16));  // x 20..52
    scene->addChild(layer);
    scene->addChild(SolidRectNode::create(CCPoint(28, 16), CCPoint(60, 48), ccc4f(1, 1, 0, 1)));  // x 28..60
    scene->addChild(spriteAt(red, 2, 40, 32));  // x 36..44, y 28..36
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("CCQuadBatch", "order");

    struct {
        float x;
        ccColor4B want;
    } const expected[] = {{8, kQbRed},  {16, kQbBlue},   {24, kQbGreen}, {32, kQbYellow},
                          {40, kQbRed}, {56, kQbYellow}, {62, kQbBlack}};
    for (const auto& e : expected) EXPECT_TRUE(pixelIs(e.x, 32, e.want)) << "x " << e.x;
    // Two sprite runs, the layer, the rectangle and the last sprite.
    EXPECT_EQ(g_uNumberOfDraws, 5u);
    EXPECT_EQ(ccGLBatchedQuadCount(), 0u);
}

TEST_F(CCQuadBatchTest, AlikeSpritesShareOneDrawAndDifferentBlendingSplitsIt) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCTexture2D* red = solidTexture(2, 2, false, 255, 0, 0);
    CCScene* scene = CCScene::create();
    CCLayer* layer = CCLayer::create();
    scene->addChild(layer);
    std::vector<CCSprite*> sprites;
    for (int i = 0; i < 10; ++i) {
        sprites.push_back(spriteAt(red, 2, 4.0f + 6.0f * i, 32));
        layer->addChild(sprites.back());
    }
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_EQ(g_uNumberOfDraws, 1u);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(pixelIs(4.0f + 6.0f * i, 32, kQbRed)) << "sprite " << i;
    EXPECT_TRUE(pixelIs(7, 32, kQbBlack));

    // Additive blending in the middle: the sprites apart from it, before and
    // after, share a call; it has its own.
    sprites[5]->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_EQ(g_uNumberOfDraws, 2u);
    EXPECT_TRUE(pixelIs(34, 32, kQbRed));

    // The sprite after it moved onto it: the order before, it, after is kept.
    sprites[6]->setPositionX(36);
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_EQ(g_uNumberOfDraws, 3u);
}

// Figures and their labels, each of their own texture, one after the other:
// a quad goes back to the call of its texture only when nothing drawn since
// overlaps it.
struct CrowdSprite {
    int texture;  // 0 red (figures), 1 blue (labels)
    float x, y;   // centre; figures are 8 x 8, labels 16 x 4
    float vertexZ;
};
struct CrowdProbe {
    float x, y;
    ccColor4B want;
};
struct CrowdCase {
    const char* name;
    std::vector<CrowdSprite> sprites;
    unsigned int draws;
    std::vector<CrowdProbe> probes;
};

TEST_F(CCQuadBatchTest, CrowdsOfTwoTexturesShareCallsWhereTheOrderAllows) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCTexture2D* textures[2] = {solidTexture(4, 4, false, 255, 0, 0), solidTexture(8, 2, false, 0, 0, 255)};
    const CrowdCase cases[] = {
        {"apart",
         {{0, 8, 8, 0}, {1, 8, 16, 0}, {0, 32, 8, 0}, {1, 32, 16, 0}, {0, 56, 8, 0}, {1, 56, 16, 0}},
         2,
         {{8, 8, kQbRed}, {8, 16, kQbBlue}, {56, 16, kQbBlue}}},
        {"a later figure over an earlier label",
         {{0, 8, 8, 0}, {1, 8, 16, 0}, {0, 14, 18, 0}, {1, 30, 30, 0}},
         3,
         {{12, 16, kQbRed}, {4, 16, kQbBlue}, {30, 30, kQbBlue}}},
        {"a later label over an earlier figure",
         {{0, 8, 8, 0}, {1, 8, 16, 0}, {0, 40, 8, 0}, {1, 40, 16, 0}, {1, 8, 8, 0}},
         2,
         {{8, 8, kQbBlue}, {8, 11, kQbRed}}},
        {"edges that only touch",
         {{0, 8, 8, 0}, {1, 8, 16, 0}, {0, 20, 14, 0}, {1, 40, 40, 0}},
         2,
         {{15, 16, kQbBlue}, {17, 16, kQbRed}}},
        {"off the plane in between",
         {{0, 8, 8, 0}, {1, 8, 16, 0}, {0, 32, 8, 0}, {1, 32, 16, 1}, {0, 56, 8, 0}, {1, 56, 16, 0}},
         3,
         {{56, 8, kQbRed}, {32, 16, kQbBlue}}},
    };
    for (const CrowdCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCScene* scene = CCScene::create();
        for (const CrowdSprite& s : c.sprites) {
            CCSprite* sprite = spriteAt(textures[s.texture], 2, s.x, s.y);
            sprite->setVertexZ(s.vertexZ);
            scene->addChild(sprite);
        }
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_EQ(g_uNumberOfDraws, c.draws);
        for (const CrowdProbe& p : c.probes) EXPECT_TRUE(pixelIs(p.x, p.y, p.want)) << p.x << ", " << p.y;
    }
}

// A call whose quads are all opaque white goes without the colour: the
// texture-only program, the same pixels. One tinted or faded quad keeps the
// colour for its whole call.
TEST_F(CCQuadBatchTest, OpaqueWhiteCallsDrawWithTheTextureOnlyProgramAndTheSamePixels) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    // 4 x 4 texels of varying colour and alpha, sampled between texels below.
    std::vector<unsigned char> texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {static_cast<unsigned char>(40 + i * 13), static_cast<unsigned char>(250 - i * 11),
                                     static_cast<unsigned char>(90 + i * 7), static_cast<unsigned char>(120 + i * 8)});
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(texels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    texture->autorelease();
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    const GLuint textureOnly = shaders->programForKey(kCCShader_PositionTexture)->getProgram();
    const GLuint withColour = shaders->programForKey(kCCShader_PositionTextureColor)->getProgram();

    struct Case {
        const char* name;
        ccColor3B rightColour;  // the second sprite's
        GLubyte rightOpacity;
        GLuint program;
    } const cases[] = {
        {"all opaque white", {255, 255, 255}, 255, textureOnly},
        {"one tinted", {0, 255, 0}, 255, withColour},
        {"one faded", {255, 255, 255}, 128, withColour},
    };
    std::vector<uint8_t> whiteLeft;  // the left sprite's pixels in the first case
    ccColor4B whiteRight = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCScene* scene = CCScene::create();
        scene->addChild(spriteAt(texture, 5.3f, 16.4f, 31.7f));
        CCSprite* other = spriteAt(texture, 5.3f, 47.6f, 31.7f);
        other->setColor(c.rightColour);
        other->setOpacity(c.rightOpacity);
        scene->addChild(other);
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        renderer.runFrames(2);
        EXPECT_EQ(g_uNumberOfDraws, 1u);
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), c.program);
        ASSERT_TRUE(renderer.readPixels());
        // The left sprite is white whatever the call: its pixels are the same.
        std::vector<uint8_t> left;
        for (int y = 16; y < 48; ++y)
            for (int x = 0; x < 32; ++x) {
                const ccColor4B p = renderer.pixelAt(x, y);
                left.insert(left.end(), {p.r, p.g, p.b, p.a});
            }
        const ccColor4B right = renderer.pixelAtPoint(47.6f, 31.7f);
        if (whiteLeft.empty()) {
            whiteLeft = left;
            whiteRight = right;
            EXPECT_GT(static_cast<int>(right.r), 0);
            EXPECT_GT(static_cast<int>(right.b), 0);
            continue;
        }
        EXPECT_EQ(left, whiteLeft);
        // The colour still applies to the other quad of the call.
        if (c.rightOpacity == 255) {
            EXPECT_EQ(static_cast<int>(right.r), 0);
            EXPECT_EQ(static_cast<int>(right.b), 0);
            EXPECT_NEAR(right.g, whiteRight.g, 1);
        } else {
            EXPECT_LT(static_cast<int>(right.g), whiteRight.g * 3 / 4);
        }
    }
}

TEST_F(CCQuadBatchTest, AFullBatchDrawsAndStartsAnother) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCTexture2D* blue = solidTexture(1, 1, false, 0, 0, 255);
    CCScene* scene = CCScene::create();
    for (unsigned int i = 0; i <= kCCQuadBatchCapacity; ++i)
        scene->addChild(
            spriteAt(blue, 1, static_cast<float>(i % 60) + 2, static_cast<float>(i / 60 % 60) + 2));
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_EQ(g_uNumberOfDraws, 2u);
    EXPECT_TRUE(pixelIs(10.5f, 10.5f, kQbBlue));
}

TEST_F(CCQuadBatchTest, ParentRotationAndScaleAreApplied) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCTexture2D* texture = redBlueTexture();
    CCScene* scene = CCScene::create();
    CCNode* parent = CCNode::create();
    parent->setPosition(CCPoint(32, 32));
    parent->setRotation(90);  // clockwise: the sprite's +x points down
    parent->setScale(2);
    parent->addChild(CCSprite::createWithTexture(texture));  // 16 x 8 after scaling, centred on the parent
    scene->addChild(parent);
    // Same texture, no transform: still the same draw.
    scene->addChild(spriteAt(texture, 1, 8, 56));
    CCDirector::sharedDirector()->runWithScene(scene);
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("CCQuadBatch", "rotated");

    EXPECT_EQ(g_uNumberOfDraws, 1u);
    // Standing upright: x 28..36, y 24..40, red above, blue below.
    EXPECT_TRUE(pixelIs(32, 37, kQbRed));
    EXPECT_TRUE(pixelIs(32, 27, kQbBlue));
    EXPECT_TRUE(pixelIs(25, 32, kQbBlack));
    EXPECT_TRUE(pixelIs(39, 32, kQbBlack));
    EXPECT_TRUE(pixelIs(32, 42, kQbBlack));
    EXPECT_TRUE(pixelIs(6, 56, kQbRed));
    EXPECT_TRUE(pixelIs(10, 56, kQbBlue));
}

TEST_F(CCQuadBatchTest, RenderTextureGetsTheSpritesDrawnBetweenBeginAndEnd) {
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCDirector::sharedDirector()->runWithScene(CCScene::create());
    renderer.runFrames(1);  // a cleared frame to draw on

    CCSprite* onScreen = spriteAt(solidTexture(4, 4, false, 255, 0, 0), 4, 48, 48);   // x, y 40..56
    CCSprite* inTexture = spriteAt(solidTexture(4, 4, false, 0, 255, 0), 4, 16, 16);  // 8..24 in the texture
    CCRenderTexture* rt = CCRenderTexture::create(32, 32);
    ASSERT_NE(rt, nullptr);
    onScreen->visit();  // queued for the screen
    rt->beginWithClear(0, 0, 0, 0);
    inTexture->visit();
    rt->end();

    CCImage* image = rt->newCCImage();
    ASSERT_NE(image, nullptr);
    auto texel = [image](int x, int y) {
        const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
        return ccc4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(texel(16, 16), kQbGreen));
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(texel(2, 2), ccc4(0, 0, 0, 0)));
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(texel(29, 29), ccc4(0, 0, 0, 0)));
    image->release();

    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(pixelIs(48, 48, kQbRed));
    EXPECT_TRUE(pixelIs(16, 16, kQbBlack));
}

}  // namespace ccquadbatch_test

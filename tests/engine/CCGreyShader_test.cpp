// The grey program: registered with the standard ones (and kept through a
// reload), it draws a sprite coloured (76, 150, 29) in its luminance; a
// sprite marked to use its own program draws with it inside a batch node too.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCTextureCache.h"

using namespace cocos2d;

namespace ccgreyshader_test {

// The colour serves as the weights of red, green and blue. They add up to 255, so a white texel
// stays at 255.
const ccColor3B kGreyColour = {76, 150, 29};

// The key is spelled out here and compared with the macro in the first test, so a change to the
// macro's text shows up.
CCGLProgram* greyProgram() {
    return CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTextureDot3Color");
}

// The grey value the program gives a texel under the grey colour.
int luminance(int r, int g, int b) {
    // For the texel (200, 100, 50) this is (15200 + 15000 + 1450) / 255 = 124.1, rounded to 124.
    return static_cast<int>(std::lround((76.0 * r + 150.0 * g + 29.0 * b) / 255.0));
}

// A 20 x 20 point sprite of one texel colour at (x, y).
CCSprite* spriteAt(CCTexture2D* texture, float x, float y) {
    CCSprite* sprite = CCSprite::createWithTexture(texture);
    sprite->setScale(5.0f);
    sprite->setPosition(CCPoint(x, y));
    return sprite;
}

// The colour carries the weights and the program applies them; the flag decides whether the sprite
// keeps that program inside a batch node.
void makeGrey(CCSprite* sprite, bool useShader) {
    sprite->setColor(kGreyColour);
    sprite->setShaderProgram(greyProgram());
    sprite->SetUseShader(useShader);
}

class GreyShaderRenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_renderer.start(160, 120, 160, 120)) << "no offscreen GL ES 2.0 context"; }
    void TearDown() override {
        m_renderer.stop();
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // RGB at a point, with the colour seen in the failure message.
    ::testing::AssertionResult rgbNear(float x, float y, int r, int g, int b, int tolerance = 3) const {
        // The default tolerance takes up rounding in blending and in the expected values, which
        // are cut down by integer division.
        const ccColor4B got = m_renderer.pixelAtPoint(x, y);
        if (std::abs(got.r - r) <= tolerance && std::abs(got.g - g) <= tolerance && std::abs(got.b - b) <= tolerance)
            return ::testing::AssertionSuccess();
        // The casts make the channels print as numbers; streamed as bytes they would come out as
        // characters.
        return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                             << ") want (" << r << "," << g << "," << b << ")";
    }
    // Over opaque black a blended pixel is just the colour scaled by its alpha, which keeps the
    // expected values simple.
    CCScene* blackScene() {
        CCScene* scene = CCScene::create();
        scene->addChild(CCLayerColor::create(ccc4(0, 0, 0, 255)));
        return scene;
    }

    render_test_support::OffscreenRenderer m_renderer;
};

}  // namespace ccgreyshader_test

using ccgreyshader_test::GreyShaderRenderTest;
using ccgreyshader_test::luminance;
using sprite_test_support::solidTexture;

TEST(GreyShaderTest, RegisteredUnderItsKeyWithTheStandardPrograms) {
    // Starts from a newly made cache, so the check covers registration and not a program left by
    // an earlier test.
    CCShaderCache::purgeSharedShaderCache();
    CCGLProgram* grey = ccgreyshader_test::greyProgram();
    ASSERT_NE(grey, nullptr);
    EXPECT_STREQ(kCCShader_PositionTextureDot3Color, "ShaderPositionTextureDot3Color");
    EXPECT_NE(grey, CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // The sprite program's vertex stage, its own fragment stage.
    CCGLProgram* normal = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    // With the same vertex stage the grey program takes the same vertex data as the sprite
    // program, so only the colour calculation differs.
    EXPECT_EQ(grey->getVertexSource(), normal->getVertexSource());
    EXPECT_NE(grey->getFragmentSource().find("dot("), std::string::npos);

    // A cache made again has it again.
    CCShaderCache::purgeSharedShaderCache();
    EXPECT_NE(ccgreyshader_test::greyProgram(), nullptr);
    CCShaderCache::purgeSharedShaderCache();

    CCSprite* sprite = new CCSprite();
    EXPECT_FALSE(sprite->IsUseShader());
    sprite->SetUseShader(true);
    EXPECT_TRUE(sprite->IsUseShader());
    sprite->release();
    CCShaderCache::purgeSharedShaderCache();
    CCTextureCache::purgeSharedTextureCache();
}

TEST_F(GreyShaderRenderTest, GreySpritesShowTheirLuminance) {
    struct Case {
        const char* label;
        unsigned char r, g, b, a;
        GLubyte opacity;
        int want;  // grey over black
    };
    // Alpha and opacity each scale the grey value over black: 124 * 128 / 255 gives 62. Pure blue
    // keeps only its weight, 29.
    const Case cases[] = {
        {"warm texel", 200, 100, 50, 255, 255, luminance(200, 100, 50)},
        {"white stays white", 255, 255, 255, 255, 255, 255},
        {"pure blue is dark", 0, 0, 255, 255, 255, luminance(0, 0, 255)},
        {"texel alpha scales it", 200, 100, 50, 128, 255, luminance(200, 100, 50) * 128 / 255},
        {"opacity scales it", 200, 100, 50, 255, 128, luminance(200, 100, 50) * 128 / 255},
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    CCScene* scene = blackScene();
    for (int i = 0; i < count; ++i) {
        const Case& c = cases[i];
        // Centres are 25 points apart and sprites 20 wide, so 5 points of black separate them and
        // each sampled centre belongs to one sprite.
        CCSprite* sprite = ccgreyshader_test::spriteAt(solidTexture(4, 4, false, c.r, c.g, c.b, c.a), 15.0f + i * 25, 80);
        ccgreyshader_test::makeGrey(sprite, true);
        sprite->setOpacity(c.opacity);
        scene->addChild(sprite);
    }
    // The same colour with the normal program: the texel times the colour.
    CCSprite* tinted = ccgreyshader_test::spriteAt(solidTexture(4, 4, false, 200, 100, 50, 255), 15, 30);
    // The same colour and texel as the first case, so any difference between the two comes from
    // the program.
    tinted->setColor(ccgreyshader_test::kGreyColour);
    scene->addChild(tinted);
    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("GreyShader", "sprites"));
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(rgbNear(15.0f + i * 25, 80, cases[i].want, cases[i].want, cases[i].want)) << cases[i].label;
    }
    // Each channel is scaled by itself, giving about (59, 58, 5), far from the even 124 of the
    // grey program.
    EXPECT_TRUE(rgbNear(15, 30, 200 * 76 / 255, 100 * 150 / 255, 50 * 29 / 255)) << "normal program";

    // A reload compiles the same program object again; it still draws grey.
    CCGLProgram* before = ccgreyshader_test::greyProgram();
    CCShaderCache::sharedShaderCache()->reloadDefaultShaders();
    // The program object must stay the same one, because sprites already in the scene still point
    // to it.
    EXPECT_EQ(ccgreyshader_test::greyProgram(), before);
    EXPECT_NE(before->getProgram(), 0u);
    // Another frame has to be drawn before reading, or the pixels would still be those from before
    // the reload.
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(rgbNear(15, 80, cases[0].want, cases[0].want, cases[0].want)) << "after reload";
}

TEST_F(GreyShaderRenderTest, MarkedSpritesKeepTheirProgramInsideABatchNode) {
    CCScene* scene = blackScene();
    // One texture serves the batch and its sprites, as a batch node requires of its children.
    CCTexture2D* texture = solidTexture(4, 4, false, 200, 100, 50, 255);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    struct Case {
        const char* label;
        bool grey;
        bool useShader;
    };
    // The order matters: plain and marked sprites alternate, so the batch has to switch to the
    // grey program and back again between neighbours, and then switch once more for the last one.
    const Case cases[] = {
        {"plain before", false, false},
        {"grey and marked", true, true},
        {"grey program, not marked: the batch's program", true, false},
        {"plain after a grey run", false, false},
        {"marked again", true, true},
    };
    const int count = static_cast<int>(sizeof cases / sizeof cases[0]);
    for (int i = 0; i < count; ++i) {
        CCSprite* sprite = ccgreyshader_test::spriteAt(texture, 15.0f + i * 25, 60);
        // Plain sprites get the grey colour too, so the program is the only thing that separates
        // the two expected results.
        sprite->setColor(ccgreyshader_test::kGreyColour);
        if (cases[i].grey) ccgreyshader_test::makeGrey(sprite, cases[i].useShader);
        batch->addChild(sprite);
    }
    scene->addChild(batch);
    CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("GreyShader", "batched"));
    const int grey = luminance(200, 100, 50);
    for (int i = 0; i < count; ++i) {
        // The program alone is not enough inside a batch: the unmarked sprite at index 2 is
        // expected in the tinted (59, 58, 5), not in grey.
        const bool drawnGrey = cases[i].grey && cases[i].useShader;
        if (drawnGrey)
            EXPECT_TRUE(rgbNear(15.0f + i * 25, 60, grey, grey, grey)) << cases[i].label;
        else
            EXPECT_TRUE(rgbNear(15.0f + i * 25, 60, 200 * 76 / 255, 100 * 150 / 255, 50 * 29 / 255)) << cases[i].label;
    }
}

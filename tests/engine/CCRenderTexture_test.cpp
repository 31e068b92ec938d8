/*
 * Checks creating, drawing into, reading back, saving and showing a render texture, both without a
 * GL context and with an offscreen one. The tests without a context look at sizes, matrix stack
 * depths and refused calls. The fixture tests start an offscreen renderer, run a scene for one
 * frame and then work on a 64 x 32 texture they hold a reference to. Several share one lopsided
 * picture, a red corner on blue, since a flipped or shifted result would put the wrong colour
 * under a probe.
 */
#include "cocos2d/CCRenderTexture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "EngineTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

using namespace cocos2d;

namespace ccrendertexture_test {

// The writable folder points at a fresh temporary folder for one test.
class ScopedWritableFolder {
public:
    ScopedWritableFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a local array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/rendertexture_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        // mkdtemp returns null on failure, and a std::string must not be built from null. The
        // empty string then tells the destructor that there is no folder to delete.
        m_dir = made ? made : "";
        CCFileUtils::sharedFileUtils()->setWritablePath(m_dir);
    }
    ~ScopedWritableFolder() {
        CCFileUtils::sharedFileUtils()->setWritablePath("");
        // With an error code remove_all reports a failed delete there instead of throwing, and a
        // throw out of a destructor would end the process.
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

// Expects 4 bytes per pixel, no padding between rows and a position inside the image; none of this
// is checked. In a 64 pixel wide image (5, 31) starts at byte (31 * 64 + 5) * 4 = 7956.
ccColor4B PixelOf(CCImage* image, int x, int y) {
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return ccc4(p[0], p[1], p[2], p[3]);
}

bool Near(const ccColor4B& got, const ccColor4B& want) {
    return render_test_support::OffscreenRenderer::colorNear(got, want, 2);
}

const ccColor4B kOpaqueRed = {255, 0, 0, 255};
const ccColor4B kOpaqueBlue = {0, 0, 255, 255};

TEST(RenderTextureNoGL, CreateChecksSizeAndFormat) {
    engine_test_support::purgeEngine();
    EXPECT_EQ(CCRenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(CCRenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(CCRenderTexture::create(CCRenderTexture::kMaxSide + 1, 4), nullptr);
    EXPECT_EQ(CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_A8), nullptr);
    EXPECT_EQ(CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_PVRTC4), nullptr);
    EXPECT_NE(CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGB565), nullptr);
    CCPoolManager::sharedPoolManager()->pop();
}

TEST(RenderTextureNoGL, WithoutAContextItKeepsItsSizeAndDrawsNothing) {
    engine_test_support::purgeEngine();
    ASSERT_FALSE(ccGLIsAvailable());
    ScopedWritableFolder folder;
    CCRenderTexture* rt = CCRenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    ASSERT_NE(rt->getSprite(), nullptr);
    EXPECT_FLOAT_EQ(rt->getSprite()->getContentSize().width, 64.f);
    EXPECT_FLOAT_EQ(rt->getSprite()->getContentSize().height, 32.f);
    // GL stores rows bottom-up while a sprite takes its image as top-down, so the sprite is
    // flipped to stand upright.
    EXPECT_TRUE(rt->getSprite()->isFlipY());
    EXPECT_FALSE(rt->hasFramebuffer());
    EXPECT_FALSE(rt->initWithWidthAndHeight(8, 8, kCCTexture2DPixelFormat_RGBA8888));  // once only

    // Depths are compared with the values found here, not with a fixed number, since the stacks
    // are global.
    const unsigned int projectionDepth = kmGLGetStackDepth(KM_GL_PROJECTION);
    const unsigned int modelviewDepth = kmGLGetStackDepth(KM_GL_MODELVIEW);
    rt->beginWithClear(1, 0, 0, 1);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), projectionDepth + 1);
    rt->begin();  // nested: ignored
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), projectionDepth + 1);
    rt->end();
    rt->end();  // unmatched: ignored
    // A spare end that popped a matrix would leave these below the starting depths.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), projectionDepth);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), modelviewDepth);

    // With no framebuffer there are no pixels to read, so saving fails and leaves no file behind.
    EXPECT_EQ(rt->newCCImage(), nullptr);
    EXPECT_FALSE(rt->saveToFile("none.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.dir() + "/none.png"));
    rt->visit();
    CCPoolManager::sharedPoolManager()->pop();
    kmGLFreeAll();
}

class RenderTextureGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_renderer.start(160, 120, 160, 120)) << "no offscreen GL ES 2.0 context";
        m_scene = CCScene::create();
        CCDirector::sharedDirector()->runWithScene(m_scene);
        m_renderer.runFrames(1);
        m_rt = CCRenderTexture::create(64, 32);
        ASSERT_NE(m_rt, nullptr);
        // create returns an autoreleased object; without this reference it would be gone once the
        // pool is drained.
        m_rt->retain();
    }
    // gtest calls this even when SetUp stopped early, so m_rt may still be null. The texture goes
    // before the renderer stops because its GL objects need a live context to be deleted.
    void TearDown() override {
        CC_SAFE_RELEASE(m_rt);
        m_rt = nullptr;
        m_renderer.stop();
    }

    // Blue background, a red 20 x 10 layer at the bottom-left corner.
    void paintRedCornerOnBlue() {
        // The layer is not added to a scene: visiting it by hand between begin and end is what
        // sends it into the texture.
        CCLayerColor* layer = CCLayerColor::create(kOpaqueRed, 20, 10);
        m_rt->beginWithClear(0, 0, 1, 1);
        layer->visit();
        m_rt->end();
    }

    render_test_support::OffscreenRenderer m_renderer;
    CCScene* m_scene = nullptr;
    CCRenderTexture* m_rt = nullptr;
};

TEST_F(RenderTextureGLTest, RendersIntoTheTextureAndRestoresFramebufferAndViewport) {
    ASSERT_TRUE(m_rt->hasFramebuffer());
    GLint fboBefore = -1;
    GLint viewportBefore[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboBefore);
    glGetIntegerv(GL_VIEWPORT, viewportBefore);

    const unsigned int projectionDepth = kmGLGetStackDepth(KM_GL_PROJECTION);
    paintRedCornerOnBlue();
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), projectionDepth);

    GLint fboAfter = -1;
    GLint viewportAfter[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboAfter);
    glGetIntegerv(GL_VIEWPORT, viewportAfter);
    EXPECT_EQ(fboAfter, fboBefore);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(viewportAfter[i], viewportBefore[i]) << i;

    // Top-down image: the red corner is in the last rows.
    CCImage* image = m_rt->newCCImage();
    // The layer covers columns 0 to 19 and, counted from the top, rows 22 to 31. (19, 22) is its
    // inner corner, while (20, 31) and (5, 21) are the first blue pixels beside and above it.
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 64);
    ASSERT_EQ(image->getHeight(), 32);
    EXPECT_TRUE(Near(PixelOf(image, 5, 31), kOpaqueRed));
    EXPECT_TRUE(Near(PixelOf(image, 19, 22), kOpaqueRed));
    EXPECT_TRUE(Near(PixelOf(image, 20, 31), kOpaqueBlue));
    EXPECT_TRUE(Near(PixelOf(image, 5, 21), kOpaqueBlue));
    EXPECT_TRUE(Near(PixelOf(image, 60, 2), kOpaqueBlue));
    image->release();

    // As GL keeps it: bottom-up.
    image = m_rt->newCCImage(false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(PixelOf(image, 5, 0), kOpaqueRed));
    EXPECT_TRUE(Near(PixelOf(image, 5, 31), kOpaqueBlue));
    image->release();
}

TEST_F(RenderTextureGLTest, ClearFillsEverythingAndNewTexturesStartTransparent) {
    CCImage* image = m_rt->newCCImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(PixelOf(image, 0, 0), ccc4(0, 0, 0, 0)));
    EXPECT_TRUE(Near(PixelOf(image, 63, 31), ccc4(0, 0, 0, 0)));
    image->release();

    // Called outside begin and end, so clear has to reach the texture's framebuffer by itself.
    m_rt->clear(0, 1, 0, 1);
    image = m_rt->newCCImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(Near(PixelOf(image, 0, 0), ccc4(0, 255, 0, 255)));
    EXPECT_TRUE(Near(PixelOf(image, 63, 31), ccc4(0, 255, 0, 255)));
    image->release();

    // The clear colour of the screen is left alone.
    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FALSE(clear[0] == 0 && clear[1] == 1 && clear[2] == 0);
}

TEST_F(RenderTextureGLTest, SaveToFileWritesAPngThatReadsBackTheSame) {
    ScopedWritableFolder folder;
    ASSERT_FALSE(folder.dir().empty());
    paintRedCornerOnBlue();
    ASSERT_TRUE(m_rt->saveToFile("frame.png"));
    const std::string path = folder.dir() + "/frame.png";
    ASSERT_TRUE(std::filesystem::exists(path));

    CCImage* loaded = new CCImage();
    ASSERT_TRUE(loaded->initWithImageFile(path.c_str()));
    CCImage* direct = m_rt->newCCImage();
    ASSERT_NE(direct, nullptr);
    ASSERT_EQ(loaded->getWidth(), direct->getWidth());
    ASSERT_EQ(loaded->getHeight(), direct->getHeight());
    int mismatches = 0;
    for (int y = 0; y < direct->getHeight(); ++y)
        for (int x = 0; x < direct->getWidth(); ++x)
            if (!Near(PixelOf(loaded, x, y), PixelOf(direct, x, y))) ++mismatches;
    EXPECT_EQ(mismatches, 0);
    // Two equally blank images would also match; this probe rules that out.
    EXPECT_TRUE(Near(PixelOf(loaded, 5, 31), kOpaqueRed));
    loaded->release();
    direct->release();

    // An absolute path is taken as it is; a JPEG when asked for.
    const std::string absolute = folder.dir() + "/absolute.png";
    EXPECT_TRUE(m_rt->saveToFile(absolute.c_str()));
    EXPECT_TRUE(std::filesystem::exists(absolute));
    EXPECT_TRUE(m_rt->saveToFile("frame.jpg", kCCImageFormatJPEG));
    EXPECT_TRUE(std::filesystem::exists(folder.dir() + "/frame.jpg"));
}

TEST_F(RenderTextureGLTest, SaveToFileRefusesNamesThatLeaveTheWritableFolderOrMismatchTheFormat) {
    ScopedWritableFolder folder;
    struct Case {
        const char* name;
        tCCImageFormat format;
    };
    // Null, empty, paths that climb out and extensions that disagree with the format.
    // sub/../../escape.png enters sub, returns to the folder and then reaches its parent, so
    // looking at the start of the name is not enough.
    const Case refused[] = {
        {nullptr, kCCImageFormatPNG},
        {"", kCCImageFormatPNG},
        {"../escape.png", kCCImageFormatPNG},
        {"sub/../../escape.png", kCCImageFormatPNG},
        {"..", kCCImageFormatPNG},
        {"shot.jpg", kCCImageFormatPNG},
        {"shot.png", kCCImageFormatJPEG},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(m_rt->saveToFile(c.name, c.format)) << (c.name ? c.name : "(null)");
    }
    const std::string parent = std::filesystem::path(folder.dir()).parent_path().string();
    EXPECT_FALSE(std::filesystem::exists(parent + "/escape.png"));
    // ".." inside a longer segment name is an ordinary name.
    EXPECT_TRUE(m_rt->saveToFile("a..b.png"));
}

TEST_F(RenderTextureGLTest, ItsSpriteShowsTheTextureTheRightWayUp) {
    paintRedCornerOnBlue();
    // The sprite is centred on the render texture's position.
    m_rt->setPosition(CCPoint(80, 60));
    m_scene->addChild(m_rt);
    m_renderer.runFrames(1);
    ASSERT_TRUE(m_renderer.readPixels());
    m_renderer.saveScreenshot("RenderTexture", "sprite_on_screen");
    // Texture spans x 48..112, y 44..76 on screen; the red corner is bottom-left.
    EXPECT_TRUE(Near(m_renderer.pixelAt(52, 48), kOpaqueRed));
    // The red part covers x 48 to 68 and y 44 to 54, so (52, 70) lies above it and (100, 48) to
    // its right. An upside-down sprite would swap the first two colours.
    EXPECT_TRUE(Near(m_renderer.pixelAt(52, 70), kOpaqueBlue));
    EXPECT_TRUE(Near(m_renderer.pixelAt(100, 48), kOpaqueBlue));
    EXPECT_TRUE(Near(m_renderer.pixelAt(20, 20), ccc4(0, 0, 0, 255)));
    // Drops the scene's reference, so the release in TearDown can destroy the texture while the
    // context is still there.
    m_rt->removeFromParent();
}

}  // namespace ccrendertexture_test

#pragma once
// Render tests: an offscreen GL view (SDL "offscreen" driver, GL ES 2.0 on
// Mesa) with a design resolution, director frames on the stepped clock,
// pixel read-back and PNG screenshots in <build>/screenshots/<test>/<step>.png.
//
//   render_test_support::OffscreenRenderer r;
//   ASSERT_TRUE(r.start(320, 240, 160, 120));   // fails (not skips) without a context
//   director->runWithScene(scene);
//   r.runFrames(2);
//   r.readPixels();
//   EXPECT_TRUE(r.colorNear(r.pixelAtPoint(10, 10), ccc4(255, 0, 0, 255)));
//   r.saveScreenshot("GLRender", "layers");
//   r.stop();                                   // also run by the destructor

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccTypes.h"
#include "kazmath/GL/matrix.h"

#ifndef SCREENSHOTS_DIR
#define SCREENSHOTS_DIR "screenshots"
#endif

namespace render_test_support {

// Writes tightly packed RGBA rows, given bottom-up (as glReadPixels returns
// them), as a top-down PNG. False on any failure.
inline bool writePngRgbaBottomUp(const std::string& path, const std::vector<uint8_t>& rgba, int width,
                                 int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(fp);
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba.data()) + static_cast<size_t>(height - 1 - y) * width * 4;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
}

// mkdir -p for the folders of a screenshot path.
inline bool makeDirs(const std::string& dir) {
    std::string cur;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < dir.size()) cur += dir[i];
    }
    return true;
}

class OffscreenRenderer {
public:
    ~OffscreenRenderer() { stop(); }

    // An offscreen view of width x height pixels with the given design size,
    // set on the director, and the stepped clock. False when no GL context
    // could be made (a render test must then fail).
    bool start(int width, int height, float designWidth, float designHeight,
               cocos2d::ResolutionPolicy policy = cocos2d::kResolutionExactFit) {
        stop();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendOffscreen, static_cast<float>(width),
                                       static_cast<float>(height));
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        m_started = true;
        if (!view->isOpenGLReady()) return false;
        view->setDesignResolutionSize(designWidth, designHeight, policy);
        cocos2d::CCDirector::sharedDirector()->setOpenGLView(view);
        m_width = width;
        m_height = height;
        return true;
    }

    // Runs frames through the director's main loop, stepping the clock by dt before each.
    // Only the last one writes pixels: the frames before it run whole (scheduler,
    // visits, every GL call) but a software renderer would spend most of a test
    // filling pixels nobody reads.
    void runFrames(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames && cocos2d::CCDirector::hasSharedDirector(); ++i) {
            cocos2d::CCClock::advance(dt);
            cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
            const bool was = director->isRasterizing();
            director->setRasterizing(was && i + 1 == frames);
            director->mainLoop();
            if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->setRasterizing(was);
        }
    }

    // From now on frames write pixels only when they are read: the director
    // stops rasterizing, and readPixels() first draws the scene as it stands in
    // a frame that advances no time. For fixtures that step many frames
    // between looks (most of a software renderer's time went on those).
    void drawOnlyWhenRead() {
        m_drawOnRead = true;
        if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->setRasterizing(false);
    }

    // Reads the whole frame (RGBA, rows bottom-up); false without a context.
    bool readPixels() {
        m_pixels.clear();
        if (!cocos2d::ccGLIsAvailable() || !cocos2d::CCEGLView::hasSharedOpenGLView()) return false;
        if (m_drawOnRead && cocos2d::CCDirector::hasSharedDirector() &&
            !cocos2d::CCDirector::sharedDirector()->isRasterizing()) {
            cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
            director->setRasterizing(true);
            director->mainLoop();
            if (cocos2d::CCDirector::hasSharedDirector()) cocos2d::CCDirector::sharedDirector()->setRasterizing(false);
        }
        // The frame may have been resized since start().
        const cocos2d::CCSize& frame = cocos2d::CCEGLView::sharedOpenGLView()->getFrameSize();
        m_width = static_cast<int>(frame.width);
        m_height = static_cast<int>(frame.height);
        if (m_width <= 0 || m_height <= 0) return false;
        m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4);
        // Sprites queued outside a frame are drawn before reading.
        cocos2d::ccGLFlushBatch();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
        return glGetError() == GL_NO_ERROR;
    }

    // The pixel at frame pixel (x, y), origin bottom-left, from the last
    // readPixels(); transparent black outside the frame.
    cocos2d::ccColor4B pixelAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty()) return cocos2d::ccc4(0, 0, 0, 0);
        const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
        return cocos2d::ccc4(p[0], p[1], p[2], p[3]);
    }

    // The pixel under a design point (through the view's scale and viewport).
    cocos2d::ccColor4B pixelAtPoint(float x, float y) const {
        cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
        const cocos2d::CCRect& vp = view->getViewPortRect();
        return pixelAt(static_cast<int>(std::floor(x * view->getScaleX() + vp.origin.x)),
                       static_cast<int>(std::floor(y * view->getScaleY() + vp.origin.y)));
    }

    static bool colorNear(const cocos2d::ccColor4B& got, const cocos2d::ccColor4B& want, int tolerance = 2) {
        return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
               std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
    }

    // Saves the last readPixels() as <build>/screenshots/<test>/<step>.png.
    bool saveScreenshot(const char* test, const char* step) const {
        std::string dir = std::string(SCREENSHOTS_DIR) + "/" + test;
        if (!makeDirs(dir)) return false;
        return writePngRgbaBottomUp(dir + "/" + step + ".png", m_pixels, m_width, m_height);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    // Ends the director and the view, drops the shader cache and the kmGL
    // stacks, and puts the clock and the backend choice back.
    void stop() {
        if (!m_started) return;
        m_started = false;
        m_drawOnRead = false;
        engine_test_support::purgeEngine();
        cocos2d::CCShaderCache::purgeSharedShaderCache();
        kmGLFreeAll();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        cocos2d::CCClock::useRealTime();
        m_pixels.clear();
        m_width = m_height = 0;
    }

private:
    bool m_started = false;
    bool m_drawOnRead = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

}  // namespace render_test_support

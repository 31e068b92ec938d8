/*
 * Reads the pixels of the shared GL view and writes them as a PNG. SaveViewScreenshot checks the
 * view and its size, lets RedrawLastFrame fill a window's back buffer, reads the pixels and passes
 * them to WritePngRgbaBottomUp, which owns the file and the row table and leaves the libpng calls
 * to WritePngFile. The GL steps need the view's context to be current.
 */
#include "platform/ShellScreenshot.h"

#include <png.h>

#include <cstdio>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

namespace Tessarine {

namespace shellscreenshot_detail {

// libpng reports errors by longjmp: nothing with a destructor may live in
// this frame.
bool WritePngFile(FILE* fp, const uint8_t* rgba, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns 0 at first. An error in one of the calls below comes back here with another
    // value, and both structs are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // PNG starts at the top and GL at the bottom, so the rows are pointed at in reverse. With
    // width 2 and height 3, row 0 starts at byte 16 and row 2 at byte 0.
    for (int y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(rgba) + static_cast<size_t>(height - 1 - y) * width * 4;
    png_init_io(png, fp);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A side GL and PNG both take without trouble.
const int kMaxScreenshotSide = 16384;

}  // namespace shellscreenshot_detail

void RedrawLastFrame() {
    if (!cocos2d::CCDirector::hasSharedDirector() || !cocos2d::ccGLIsAvailable()) return;
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // Drawing still in the batch has to go out before the clear, or it would land on the new
    // picture.
    cocos2d::ccGLFlushBatch();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    if (cocos2d::CCScene* scene = director->getRunningScene()) scene->visit();
    if (cocos2d::CCNode* notification = director->getNotificationNode()) notification->visit();
    cocos2d::ccGLFlushBatch();
    kmGLPopMatrix();
}

bool WritePngRgbaBottomUp(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    using shellscreenshot_detail::kMaxScreenshotSide;
    if (path.empty() || width <= 0 || height <= 0 || width > kMaxScreenshotSide ||
        height > kMaxScreenshotSide)
        return false;
    if (rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    const std::string temp = path + ".tmp";
    FILE* fp = std::fopen(temp.c_str(), "wb");
    if (!fp) return false;
    // The table lives here because a longjmp out of WritePngFile would skip its destructor there.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    bool ok = shellscreenshot_detail::WritePngFile(fp, rgba.data(), width, height, rows.data());
    // fclose stands first so that the file is closed after a failure too; its result also catches
    // writes that fail only when the buffer is flushed.
    ok = std::fclose(fp) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool SaveViewScreenshot(const std::string& path) {
    if (!cocos2d::CCEGLView::hasSharedOpenGLView() || !cocos2d::ccGLIsAvailable()) {
        cocos2d::CCLog("SaveViewScreenshot(%s) faild: no GL view", path.c_str());
        return false;
    }
    const cocos2d::CCSize& frame = cocos2d::CCEGLView::sharedOpenGLView()->getFrameSize();
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    if (width <= 0 || height <= 0 || width > shellscreenshot_detail::kMaxScreenshotSide ||
        height > shellscreenshot_detail::kMaxScreenshotSide) {
        cocos2d::CCLog("SaveViewScreenshot(%s) faild: frame %dx%d", path.c_str(), width, height);
        return false;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // An offscreen surface keeps what was drawn into it.
    if (cocos2d::CCEGLView::sharedOpenGLView()->getViewBackend() == cocos2d::kCCViewBackendWindow)
        RedrawLastFrame();
    // Without a redraw this is what sends the waiting batch, whose drawing would otherwise be
    // missing from the pixels.
    cocos2d::ccGLFlushBatch();
    // Rows must follow each other without gaps: an alignment of 8 would pad a 12-byte row of three
    // pixels to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        cocos2d::CCLog("SaveViewScreenshot(%s) faild: cannot read the frame", path.c_str());
        return false;
    }
    if (!WritePngRgbaBottomUp(path, pixels, width, height)) {
        cocos2d::CCLog("SaveViewScreenshot(%s) faild: cannot write the file", path.c_str());
        return false;
    }
    cocos2d::CCLog("SaveViewScreenshot: %dx%d to %s", width, height, path.c_str());
    return true;
}

}  // namespace Tessarine

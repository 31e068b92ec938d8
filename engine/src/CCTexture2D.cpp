/*
 * Holds a texture's pixels in main memory and hands them to GL the first time the texture's name
 * is asked for. The init functions check the input, convert it to the chosen format and need no GL
 * context; getName uploads, and does so again when the context generation has changed since the
 * last upload. A pixel source, such as the one set for text, can make the pixels again, so the
 * main-memory copy is freed after upload. Filters, mipmap wishes and the shader program are
 * remembered in members, so they outlive a lost context.
 */
#include "cocos2d/CCTexture2D.h"

#include <climits>
#include <cstring>
#include <vector>

#include "CCTextPixels.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

namespace cctexture2d_detail {

// Shared by the whole class: initWithImage reads it for images that have alpha.
CCTexture2DPixelFormat g_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;

// One RGBA8888 pixel in the target format (2 bytes for the 16-bit ones).
void convertRGBA(const unsigned char* src, size_t count, CCTexture2DPixelFormat format, unsigned char* dst) {
    for (size_t i = 0; i < count; ++i, src += 4) {
        // Widened to unsigned so that the shifts and the weighted sum below do not overflow a
        // byte.
        const unsigned r = src[0], g = src[1], b = src[2], a = src[3];
        uint16_t v16 = 0;
        switch (format) {
            case kCCTexture2DPixelFormat_RGB888:
                *dst++ = static_cast<unsigned char>(r);
                *dst++ = static_cast<unsigned char>(g);
                *dst++ = static_cast<unsigned char>(b);
                continue;
            case kCCTexture2DPixelFormat_A8:
                *dst++ = static_cast<unsigned char>(a);
                continue;
            // Integer weights that add up to 1000, so white stays 255; pure red gives 255 * 299 /
            // 1000 = 76.
            case kCCTexture2DPixelFormat_I8:
                *dst++ = static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000);
                continue;
            case kCCTexture2DPixelFormat_AI88:
                *dst++ = static_cast<unsigned char>((r * 299 + g * 587 + b * 114) / 1000);
                *dst++ = static_cast<unsigned char>(a);
                continue;
            case kCCTexture2DPixelFormat_RGB565:
                // Red takes the top 5 bits, green 6 and blue 5: 255, 128, 0 becomes 31 << 11 | 32
                // << 5 | 0, which is 0xFC00.
                v16 = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                break;
            case kCCTexture2DPixelFormat_RGBA4444:
                v16 = static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
                break;
            case kCCTexture2DPixelFormat_RGB5A1:
                // Alpha shrinks to one bit, so 127 becomes 0 and 128 becomes 1.
                v16 = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
                break;
            default:
                *dst++ = static_cast<unsigned char>(r);
                *dst++ = static_cast<unsigned char>(g);
                *dst++ = static_cast<unsigned char>(b);
                *dst++ = static_cast<unsigned char>(a);
                continue;
        }
        // Only the 16-bit formats get here, the others having left through continue. The value is
        // stored in the machine's byte order, which GL expects for its packed short types, and
        // memcpy asks no alignment of dst.
        std::memcpy(dst, &v16, 2);
        dst += 2;
    }
}

// GL upload format, type and row alignment of a pixel format.
bool glFormatOf(CCTexture2DPixelFormat format, GLenum& glFormat, GLenum& glType, GLint& alignment) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE, alignment = 4;
            return true;
        case kCCTexture2DPixelFormat_RGB888:
            // Rows are packed without padding: three RGB888 pixels take 9 bytes, and with an
            // alignment of 4 GL would look for the next row at byte 12.
            glFormat = GL_RGB, glType = GL_UNSIGNED_BYTE, alignment = 1;
            return true;
        case kCCTexture2DPixelFormat_RGB565:
            glFormat = GL_RGB, glType = GL_UNSIGNED_SHORT_5_6_5, alignment = 2;
            return true;
        case kCCTexture2DPixelFormat_RGBA4444:
            glFormat = GL_RGBA, glType = GL_UNSIGNED_SHORT_4_4_4_4, alignment = 2;
            return true;
        case kCCTexture2DPixelFormat_RGB5A1:
            glFormat = GL_RGBA, glType = GL_UNSIGNED_SHORT_5_5_5_1, alignment = 2;
            return true;
        case kCCTexture2DPixelFormat_A8:
            glFormat = GL_ALPHA, glType = GL_UNSIGNED_BYTE, alignment = 1;
            return true;
        case kCCTexture2DPixelFormat_I8:
            glFormat = GL_LUMINANCE, glType = GL_UNSIGNED_BYTE, alignment = 1;
            return true;
        case kCCTexture2DPixelFormat_AI88:
            glFormat = GL_LUMINANCE_ALPHA, glType = GL_UNSIGNED_BYTE, alignment = 2;
            return true;
        // The PVRTC formats end up here as well, so initWithData refuses them although
        // bitsPerPixelForFormat knows their size.
        default:
            return false;
    }
}

}  // namespace cctexture2d_detail

// Makes no GL call, so a texture can be built before there is a context. Clamping to the edge is
// also what GL ES 2.0 requires for sides that are not powers of two.
CCTexture2D::CCTexture2D()
    : m_uName(0),
      m_uGLGeneration(0),
      m_ePixelFormat(kCCTexture2DPixelFormat_Default),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_tContentSize(CCSizeZero),
      m_fMaxS(0),
      m_fMaxT(0),
      m_bHasPremultipliedAlpha(false),
      m_bHasMipmaps(false),
      m_bWantMipmaps(false),
      m_tTexParams{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
      m_pShaderProgram(nullptr),
      m_bShaderProgramSet(false) {}

CCTexture2D::~CCTexture2D() {
    releaseGLTexture();
    CC_SAFE_RELEASE(m_pShaderProgram);
}

void CCTexture2D::releaseGLTexture() {
    // A name from an earlier context is gone with that context.
    if (m_uName && ccGLIsAvailable() && m_uGLGeneration == ccGLContextGeneration())
        ccGLDeleteTexture(m_uName);
    // Forgotten even when nothing was deleted, because in a newer context the same number could
    // belong to another texture.
    m_uName = 0;
}

bool CCTexture2D::isUploaded() const {
    return m_uName != 0 && ccGLIsAvailable() && m_uGLGeneration == ccGLContextGeneration();
}

// ---- init ----

bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize) {
    // Checked before the state is touched, as is the format below, so a refused call leaves the
    // existing texture as it was.
    if (pixelsWide > static_cast<unsigned>(CCImage::kMaxImageSide) ||
        pixelsHigh > static_cast<unsigned>(CCImage::kMaxImageSide)) {
        CCLog("CCTexture2D: %ux%u is too large", pixelsWide, pixelsHigh);
        return false;
    }
    GLenum glFormat, glType;
    GLint alignment;
    if (!cctexture2d_detail::glFormatOf(pixelFormat, glFormat, glType, alignment)) {
        CCLog("CCTexture2D: unsupported pixel format %d", static_cast<int>(pixelFormat));
        return false;
    }
    releaseGLTexture();
    m_ePixelFormat = pixelFormat;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_tContentSize = contentSize;
    // The share of the texture that the content covers: 100 pixels of content in a width of 128
    // give 0.78125. A side of 0 gives 0 instead of a division by zero.
    m_fMaxS = pixelsWide ? contentSize.width / static_cast<float>(pixelsWide) : 0.0f;
    m_fMaxT = pixelsHigh ? contentSize.height / static_cast<float>(pixelsHigh) : 0.0f;
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    m_bWantMipmaps = false;
    // Everything tied to the old pixels goes: a leftover mask would answer hitTest for another
    // picture, and a leftover source would bring that picture back on the next upload.
    m_hitMask.clear();
    m_pixels.clear();
    m_pixelSource = nullptr;
    // Null data is accepted and leaves m_pixels empty; without a pixel source the upload then just
    // reserves storage with undefined content.
    if (data) {
        // The caller's buffer must hold this many bytes, with its rows packed. The bytes are
        // copied, so the buffer may go away afterwards.
        const size_t bytes =
            static_cast<size_t>(pixelsWide) * pixelsHigh * bitsPerPixelForFormat(pixelFormat) / 8;
        const unsigned char* src = static_cast<const unsigned char*>(data);
        m_pixels.assign(src, src + bytes);
    }
    return true;
}

bool CCTexture2D::initWithImage(CCImage* uiImage) {
    if (!uiImage) {
        CCLog("CCTexture2D. Can't create Texture. UIImage is nil");
        return false;
    }
    const unsigned int width = uiImage->getWidth();
    const unsigned int height = uiImage->getHeight();
    const unsigned char* rgba = uiImage->getData();
    // An image with a side of 0 may come without data; otherwise convertRGBA needs 4 readable
    // bytes for each pixel.
    if ((width && height && !rgba) || uiImage->getBitsPerComponent() > 8) {
        CCLog("CCTexture2D: the image has no 8-bit pixels");
        return false;
    }
    // Without alpha the fourth byte is dropped, which saves a quarter of the memory.
    CCTexture2DPixelFormat format =
        uiImage->hasAlpha() ? defaultAlphaPixelFormat() : kCCTexture2DPixelFormat_RGB888;
    GLenum glFormat, glType;
    GLint alignment;
    // The default alpha format can be set to anything, including one GL gets no upload format for
    // here; such a choice falls back to RGBA8888.
    if (!cctexture2d_detail::glFormatOf(format, glFormat, glType, alignment))
        format = kCCTexture2DPixelFormat_RGBA8888;

    const CCSize size(static_cast<float>(width), static_cast<float>(height));
    // Called with null data for its checks and its reset of the state; the pixels are filled in
    // afterwards.
    if (!initWithData(nullptr, format, width, height, size)) return false;
    const size_t count = static_cast<size_t>(width) * height;
    if (count) {
        m_pixels.resize(count * bitsPerPixelForFormat(format) / 8);
        cctexture2d_detail::convertRGBA(rgba, count, format, m_pixels.data());
        // Built from the RGBA source, since the stored format may have no alpha left.
        buildHitMask(rgba, width, height);
    }
    // Has to follow initWithData, which sets the flag to false.
    m_bHasPremultipliedAlpha = uiImage->isPremultipliedAlpha();
    return true;
}

void CCTexture2D::buildHitMask(const unsigned char* rgba, unsigned int width, unsigned int height) {
    const size_t count = static_cast<size_t>(width) * height;
    // One bit per pixel, rounded up to whole bytes: 10 pixels take 2 bytes.
    m_hitMask.assign((count + 7) / 8, 0);
    for (size_t i = 0; i < count; ++i) {
        // The lowest bit comes first: pixel 10 is bit 2 of byte 1. Even the faintest alpha above 0
        // counts as a hit.
        if (rgba[i * 4 + 3] > 0) m_hitMask[i >> 3] |= static_cast<uint8_t>(1u << (i & 7));
    }
}

// Takes pixel coordinates with row 0 at the start of the data. Points outside miss, and a texture
// without a mask, such as one made by initWithData, is hit everywhere inside.
bool CCTexture2D::hitTest(int x, int y) const {
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= m_uPixelsWide ||
        static_cast<unsigned>(y) >= m_uPixelsHigh)
        return false;
    if (m_hitMask.empty()) return true;
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * m_uPixelsWide;
    return (m_hitMask[i >> 3] >> (i & 7)) & 1u;
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter,
                          kCCVerticalTextAlignmentTop, false);
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize,
                                 const CCSize& dimensions, CCTextAlignment hAlignment,
                                 CCVerticalTextAlignment vAlignment) {
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment, false);
}

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize,
                                 const CCSize& dimensions, CCTextAlignment hAlignment,
                                 CCVerticalTextAlignment vAlignment, bool outline) {
    // The vertical choice goes into the high hex digit and the horizontal one into the low digit:
    // top and centred give 0x13.
    int align = vAlignment == kCCVerticalTextAlignmentTop      ? 0x10
                : vAlignment == kCCVerticalTextAlignmentBottom ? 0x20
                                                               : 0x30;
    align |= hAlignment == kCCTextAlignmentLeft ? 0x1 : hAlignment == kCCTextAlignmentRight ? 0x2 : 0x3;
    const float scale = textContentScaleFactor();
    CCImage* image = new CCImage();
    bool ok = image->initWithString(
        text, textPixels(dimensions.width * scale),
        textPixels(dimensions.height * scale), static_cast<CCImage::ETextAlign>(align), fontName,
        textPixels(fontSize * scale), outline);
    if (ok) ok = initWithImage(image);
    image->release();
    if (ok) {
        // Text and font name are copied because the source may run long after the caller's
        // pointers have become invalid.
        const std::string kept(text ? text : ""), font(fontName ? fontName : "");
        // The pixel sizes are worked out now and captured, so the repeated image does not depend
        // on a content scale that changes later; restorePixels insists on the same width and
        // height.
        const int width = textPixels(dimensions.width * scale);
        const int height = textPixels(dimensions.height * scale);
        const int size = textPixels(fontSize * scale);
        // Set after initWithImage, which clears the source on its way through initWithData. The
        // lambda captures values and not this, so it holds no pointer to the texture.
        setPixelSource([kept, font, width, height, align, size, outline](CCImage& again) {
            return again.initWithString(kept.c_str(), width, height, static_cast<CCImage::ETextAlign>(align),
                                        font.c_str(), size, outline);
        });
    }
    return ok;
}

// Call it after an init function, since those drop the source. With a source set, uploadPixels
// frees the main-memory pixels.
void CCTexture2D::setPixelSource(PixelSource source) {
    m_pixelSource = std::move(source);
}

bool CCTexture2D::restorePixels() {
    // With neither pixels nor a source there is nothing to restore, and that counts as success:
    // the upload then reserves empty storage.
    if (!m_pixels.empty() || !m_pixelSource) return true;
    const size_t count = static_cast<size_t>(m_uPixelsWide) * m_uPixelsHigh;
    if (!count) return true;
    CCImage* image = new CCImage();
    // The size must match because convertRGBA reads count pixels and the stored size and texture
    // coordinates stay as they are. On failure m_pixels stays empty and the upload is given up.
    bool ok = m_pixelSource(*image) && image->getWidth() == m_uPixelsWide && image->getHeight() == m_uPixelsHigh &&
              image->getData() && image->getBitsPerComponent() <= 8;
    if (ok) {
        m_pixels.resize(count * bitsPerPixelForFormat(m_ePixelFormat) / 8);
        cctexture2d_detail::convertRGBA(image->getData(), count, m_ePixelFormat, m_pixels.data());
    } else {
        CCLog("CCTexture2D: the pixels of a %ux%u texture could not be made again", m_uPixelsWide, m_uPixelsHigh);
    }
    image->release();
    return ok;
}

bool CCTexture2D::updateRegion(const unsigned char* rgba, unsigned int x, unsigned int y, unsigned int w,
                               unsigned int h, size_t rowBytes) {
    // Changes the main-memory copy first, so it needs one: a texture with a pixel source has none
    // after its upload, and this returns false.
    if (m_ePixelFormat != kCCTexture2DPixelFormat_RGBA8888 || m_pixels.empty() || !rgba) return false;
    // Subtracting instead of adding keeps the test free of wrap-around: with x = 10 and w =
    // 4294967295, x + w would come out as 9 and look valid.
    if (x > m_uPixelsWide || w > m_uPixelsWide - x || y > m_uPixelsHigh || h > m_uPixelsHigh - y)
        return false;
    if (!w || !h) return true;
    const size_t lineBytes = static_cast<size_t>(w) * 4;
    // rowBytes is the distance between row starts in the caller's buffer and may be larger than a
    // row, as when the region is cut from a wider picture.
    if (rowBytes < lineBytes) return false;
    for (unsigned int r = 0; r < h; ++r)
        std::memcpy(&m_pixels[((static_cast<size_t>(y) + r) * m_uPixelsWide + x) * 4], rgba + r * rowBytes,
                    lineBytes);
    // Not in GL yet, so the later upload will carry the change along.
    if (!isUploaded()) return true;
    // Batched drawing goes out before the texture's content changes.
    ccGLFlushBatch();
    ccGLBindTexture2D(m_uName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (rowBytes == lineBytes) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        // GL ES 2.0 reads rows packed.
        std::vector<unsigned char> packed(lineBytes * h);
        for (unsigned int r = 0; r < h; ++r)
            std::memcpy(&packed[r * lineBytes], rgba + r * rowBytes, lineBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                        static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE,
                        packed.data());
    }
    CHECK_GL_ERROR_DEBUG();
    return true;
}

// ---- GL ----

bool CCTexture2D::uploadPixels() {
    if (!ccGLIsAvailable()) return false;
    GLenum glFormat, glType;
    GLint alignment;
    if (!cctexture2d_detail::glFormatOf(m_ePixelFormat, glFormat, glType, alignment)) return false;
    // Done before a GL name is made, so a failure here leaves no texture behind in GL.
    if (!restorePixels()) return false;
    GLuint name = 0;
    glGenTextures(1, &name);
    if (!name) return false;
    m_uName = name;
    // Stored together with the name: the pair tells isUploaded and getName whether the name
    // belongs to the current context.
    m_uGLGeneration = ccGLContextGeneration();
    ccGLBindTexture2D(name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // GL ES 2.0 wants the internal format to equal the upload format, hence glFormat twice.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(m_uPixelsWide),
                 static_cast<GLsizei>(m_uPixelsHigh), 0, glFormat, glType,
                 m_pixels.empty() ? nullptr : m_pixels.data());
    // Back to GL's default, so that other uploads do not inherit this format's alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_bHasMipmaps = false;
    if (m_bWantMipmaps && m_uPixelsWide && m_uPixelsHigh) {
        // Needs the base level to be in place, so it follows glTexImage2D.
        glGenerateMipmap(GL_TEXTURE_2D);
        m_bHasMipmaps = true;
    }
    // Filters and wrap modes belong to the GL texture object, so a newly made name has to be given
    // them again.
    applyTexParameters();
    CHECK_GL_ERROR_DEBUG();
    // GL holds them now; the source makes them again for another context.
    if (m_pixelSource) std::vector<unsigned char>().swap(m_pixels);
    return true;
}

// Works on whichever texture is bound, so callers bind m_uName first.
void CCTexture2D::applyTexParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(m_tTexParams.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(m_tTexParams.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(m_tTexParams.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(m_tTexParams.wrapT));
}

// The first call in a context does the upload, so it can be slow and changes the bound texture. It
// returns 0 without GL or after a failed upload, and the next call then tries again.
GLuint CCTexture2D::getName() {
    if (!ccGLIsAvailable()) return 0;
    if (m_uName && m_uGLGeneration == ccGLContextGeneration()) return m_uName;
    m_uName = 0;  // made in a context that is gone
    uploadPixels();
    return m_uName;
}

// The size is stored in pixels and returned in points: 100 pixels at a scale factor of 2 are 50
// points.
CCSize CCTexture2D::getContentSize() {
    const float scale = textContentScaleFactor();
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

void CCTexture2D::setTexParameters(ccTexParams* texParams) {
    if (!texParams) return;
    // Kept even when GL has no texture yet; uploadPixels applies it later.
    m_tTexParams = *texParams;
    if (isUploaded()) {
        ccGLBindTexture2D(m_uName);
        applyTexParameters();
    }
}

void CCTexture2D::setAntiAliasTexParameters() {
    ccTexParams params = m_tTexParams;
    // A mipmap filter on a texture without mipmaps makes it incomplete in GL. A mere wish for them
    // is enough here, because the upload builds them before it applies the filters. Call
    // generateMipmap first: it does not change the filter itself.
    params.minFilter = (m_bHasMipmaps || m_bWantMipmaps) ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    params.magFilter = GL_LINEAR;
    setTexParameters(&params);
}

void CCTexture2D::setAliasTexParameters() {
    ccTexParams params = m_tTexParams;
    params.minFilter = (m_bHasMipmaps || m_bWantMipmaps) ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    params.magFilter = GL_NEAREST;
    setTexParameters(&params);
}

void CCTexture2D::generateMipmap() {
    // Remembered so that a later upload, also one into a new context, builds the mipmaps again.
    m_bWantMipmaps = true;
    if (isUploaded() && m_uPixelsWide && m_uPixelsHigh) {
        ccGLBindTexture2D(m_uName);
        glGenerateMipmap(GL_TEXTURE_2D);
        m_bHasMipmaps = true;
    }
}

CCGLProgram* CCTexture2D::getShaderProgram() {
    // A flag instead of a null test, so that a null program given to setShaderProgram stays in
    // force and is not replaced by the default.
    if (!m_bShaderProgramSet) {
        m_bShaderProgramSet = true;
        m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
        CC_SAFE_RETAIN(m_pShaderProgram);
    }
    return m_pShaderProgram;
}

void CCTexture2D::setShaderProgram(CCGLProgram* program) {
    // Retaining first matters when the same program is set again: releasing its last reference
    // first would destroy it.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
    m_bShaderProgramSet = true;
}

void CCTexture2D::drawAtPoint(const CCPoint& point) {
    // Works back to the content size in pixels: 128 * 0.78125 = 100. No scale factor is applied,
    // unlike in getContentSize.
    const float width = static_cast<float>(m_uPixelsWide) * m_fMaxS;
    const float height = static_cast<float>(m_uPixelsHigh) * m_fMaxT;
    drawInRect(CCRect(point.x, point.y, width, height));
}

void CCTexture2D::drawInRect(const CCRect& rect) {
    if (!ccGLIsAvailable()) return;
    CCGLProgram* program = getShaderProgram();
    // Fetched before the batch flush and the GL state set up below, because getName may upload and
    // bind textures on its way.
    const GLuint name = getName();
    if (!program || !name) return;
    ccGLFlushBatch();
    // Top row of the pixels at t = 0: the quad's top edge gets t = 0.
    const GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    const GLfloat left = rect.origin.x, bottom = rect.origin.y;
    const GLfloat right = left + rect.size.width, top = bottom + rect.size.height;
    // Triangle strip order: bottom left, bottom right, top left, top right. The texture
    // coordinates above follow the same order, so change both together.
    const GLfloat vertices[] = {left, bottom, right, bottom, left, top, right, top};
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    ccGLBindTexture2D(name);
    // With a buffer bound, GL would take the two array pointers below as offsets into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

// ---- formats ----

unsigned int CCTexture2D::bitsPerPixelForFormat() {
    return bitsPerPixelForFormat(m_ePixelFormat);
}

// Counted in bits because the PVRTC formats need less than a byte per pixel; callers multiply by
// the pixel count before dividing by 8. An unknown format gives 0.
unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return 32;
        case kCCTexture2DPixelFormat_RGB888:
            return 24;
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_AI88:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
            return 16;
        case kCCTexture2DPixelFormat_A8:
        case kCCTexture2DPixelFormat_I8:
            return 8;
        case kCCTexture2DPixelFormat_PVRTC4:
            return 4;
        case kCCTexture2DPixelFormat_PVRTC2:
            return 2;
        default:
            return 0;
    }
}

const char* CCTexture2D::stringForFormat() {
    switch (m_ePixelFormat) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return "RGBA8888";
        case kCCTexture2DPixelFormat_RGB888:
            return "RGB888";
        case kCCTexture2DPixelFormat_RGB565:
            return "RGB565";
        case kCCTexture2DPixelFormat_RGBA4444:
            return "RGBA4444";
        case kCCTexture2DPixelFormat_RGB5A1:
            return "RGB5A1";
        case kCCTexture2DPixelFormat_AI88:
            return "AI88";
        case kCCTexture2DPixelFormat_A8:
            return "A8";
        case kCCTexture2DPixelFormat_I8:
            return "I8";
        case kCCTexture2DPixelFormat_PVRTC4:
            return "PVRTC4";
        case kCCTexture2DPixelFormat_PVRTC2:
            return "PVRTC2";
        default:
            return "unknown";
    }
}

// Affects images with alpha that are loaded afterwards; existing textures keep the format stored
// in m_ePixelFormat, also when their pixels are made again.
void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) {
    cctexture2d_detail::g_defaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() {
    return cctexture2d_detail::g_defaultAlphaPixelFormat;
}

}  // namespace cocos2d

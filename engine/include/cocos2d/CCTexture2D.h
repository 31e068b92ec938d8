#pragma once
// A texture: pixels, their size and the GL name they upload to. Without a GL
// context (the "none" view) the texture keeps its pixels and never calls GL;
// with one, the pixels upload on the first getName() or draw, and again in a
// new context (the old name is only valid in the context that made it).

#include <cstdint>
#include <functional>
#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCImage;
class CCGLProgram;

typedef enum {
    kCCTexture2DPixelFormat_RGBA8888,
    kCCTexture2DPixelFormat_RGB888,
    kCCTexture2DPixelFormat_RGB565,
    kCCTexture2DPixelFormat_A8,
    kCCTexture2DPixelFormat_I8,
    kCCTexture2DPixelFormat_AI88,
    kCCTexture2DPixelFormat_RGBA4444,
    kCCTexture2DPixelFormat_RGB5A1,
    kCCTexture2DPixelFormat_PVRTC4,
    kCCTexture2DPixelFormat_PVRTC2,

    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,

    // Older names of the same formats.
    kTexture2DPixelFormat_RGBA8888 = kCCTexture2DPixelFormat_RGBA8888,
    kTexture2DPixelFormat_RGB888 = kCCTexture2DPixelFormat_RGB888,
    kTexture2DPixelFormat_RGB565 = kCCTexture2DPixelFormat_RGB565,
    kTexture2DPixelFormat_A8 = kCCTexture2DPixelFormat_A8,
    kTexture2DPixelFormat_RGBA4444 = kCCTexture2DPixelFormat_RGBA4444,
    kTexture2DPixelFormat_RGB5A1 = kCCTexture2DPixelFormat_RGB5A1,
    kTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_Default,
} CCTexture2DPixelFormat;

// GL filter and wrap values for setTexParameters.
typedef struct _ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
} ccTexParams;

class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    ~CCTexture2D() override;

    // Pixels in the given format, pixelsWide x pixelsHigh, rows top down
    // (copied). Null data makes a texture to render into (no pixels kept).
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);
    // Takes the image's pixels in the default alpha pixel format and builds
    // the hit mask (pixels with alpha > 0).
    bool initWithImage(CCImage* uiImage);

    // Text rendered by CCImage::initWithString.
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment, bool outline);

    // Rewrites a rectangle of an RGBA8888 texture from rows of w pixels
    // (top down, rowBytes apart): the kept pixels, and the GL texture when it
    // is uploaded (queued sprites are drawn first: they may sample it). False
    // for another format, a texture without kept pixels, or a rectangle
    // beyond the texture.
    bool updateRegion(const unsigned char* rgba, unsigned int x, unsigned int y, unsigned int w,
                      unsigned int h, size_t rowBytes);

    // The GL name; uploads the pixels first when a context exists and they are
    // not there yet. 0 without a context.
    GLuint getName();
    // Whether the pixels are in the current GL context.
    bool isUploaded() const;

    CCTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    unsigned int getPixelsWide() const { return m_uPixelsWide; }
    unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    // In points (pixels / content scale factor).
    CCSize getContentSize();
    const CCSize& getContentSizeInPixels() const { return m_tContentSize; }
    GLfloat getMaxS() const { return m_fMaxS; }
    void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    GLfloat getMaxT() const { return m_fMaxT; }
    void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }

    // Makes the pixels again into a fresh image. A texture with a source
    // keeps no copy of its pixels once they are in GL; a new context (the
    // old one took the GL copy with it) has them made again from the source.
    typedef std::function<bool(CCImage& image)> PixelSource;
    void setPixelSource(PixelSource source);

    // The pixels kept for upload (null for a render target, and once
    // uploaded for a texture with a pixel source).
    const unsigned char* getPixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    size_t getPixelsLength() const { return m_pixels.size(); }

    // Applied now when uploaded, else at upload.
    void setTexParameters(ccTexParams* texParams);
    void setAntiAliasTexParameters();  // linear filtering
    void setAliasTexParameters();      // nearest filtering
    const ccTexParams& getTexParameters() const { return m_tTexParams; }
    void generateMipmap();

    // Defaults to the position-texture program from the shader cache.
    CCGLProgram* getShaderProgram();
    void setShaderProgram(CCGLProgram* program);

    // Draw the whole texture (no-op without a context).
    void drawAtPoint(const CCPoint& point);
    void drawInRect(const CCRect& rect);

    // The pixel (x, y), counted from the top-left corner, is opaque. False
    // outside the texture; true when the texture keeps no mask.
    bool hitTest(int x, int y) const;
    bool hasHitMask() const { return !m_hitMask.empty(); }

    unsigned int bitsPerPixelForFormat();
    unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    const char* stringForFormat();

    // Format used by initWithImage for images with alpha.
    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();

protected:
    bool uploadPixels();
    void applyTexParameters();
    void releaseGLTexture();
    void buildHitMask(const unsigned char* rgba, unsigned int width, unsigned int height);
    bool restorePixels();

    GLuint m_uName;
    unsigned int m_uGLGeneration;  // context generation m_uName belongs to
    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    CCSize m_tContentSize;  // in pixels
    GLfloat m_fMaxS;
    GLfloat m_fMaxT;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    bool m_bWantMipmaps;
    ccTexParams m_tTexParams;
    CCGLProgram* m_pShaderProgram;
    bool m_bShaderProgramSet;

    std::vector<unsigned char> m_pixels;
    PixelSource m_pixelSource;
    std::vector<uint8_t> m_hitMask;  // one bit per pixel, row-major from the top
};

}  // namespace cocos2d

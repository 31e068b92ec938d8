#pragma once
// An offscreen target: nodes visited between begin() and end() draw into a
// texture (a framebuffer object with the texture attached) instead of the
// screen. The texture shows through getSprite(), reads back into a CCImage
// and saves as PNG or JPEG.
//
// Inside begin()/end() a point (x, y) lands on texture pixel (x, y) counted
// from the bottom-left corner, whatever the window size. Without a GL context
// the node still exists with its size, but nothing is drawn, read or saved.

#include <string>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCTexture2D.h"

namespace cocos2d {

class CCImage;
class CCSprite;

typedef enum eImageFormat {
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
} tCCImageFormat;

class CCRenderTexture : public CCNode {
public:
    // Largest width or height accepted.
    static const int kMaxSide = 8192;

    CCRenderTexture();
    ~CCRenderTexture() override;

    // w x h pixels, RGBA8888 unless a format is given; null for a side of 0,
    // a side above kMaxSide or a framebuffer GL refuses.
    static CCRenderTexture* create(int w, int h);
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat);
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat);

    // Draws into the texture until end(): binds the framebuffer, sets the
    // viewport to the texture and a projection of its pixels, and pushes the
    // projection and model-view matrices. Nested begin() calls are not
    // supported (the second is ignored).
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    // Back to the framebuffer, viewport and matrices that were there at begin().
    void end();
    // beginWithClear + end.
    void clear(float r, float g, float b, float a);

    // The texture's pixels, rows top down when flipImage (the default), else
    // as GL keeps them (bottom up). The caller releases it; null without a
    // context or when the read fails.
    CCImage* newCCImage(bool flipImage = true);

    // Writes a PNG of the texture with its alpha. Relative names are placed
    // under the writable folder and may not climb out of it ("..");
    // absolute paths are taken as they are. False when nothing was written.
    bool saveToFile(const char* szFilePath);
    // PNG or JPEG; a JPEG name must end in ".jpg" or ".jpeg" and a PNG name
    // must not.
    bool saveToFile(const char* name, tCCImageFormat format);

    // Shows the texture (flipped, so it appears the right way up).
    CCSprite* getSprite() { return m_pSprite; }
    void setSprite(CCSprite* sprite);

    // Visits the sprite (the render texture has no other content of its own).
    void visit() override;

    // Whether the framebuffer exists in the current GL context.
    bool hasFramebuffer() const;

protected:
    // Makes the framebuffer for the current context when it is missing.
    bool ensureFramebuffer();
    void releaseFramebuffer();
    // The full path a save goes to, or "" when the name is refused.
    static std::string savePathFor(const char* name);

    GLuint m_uFBO;
    unsigned int m_uFBOGeneration;
    GLint m_nOldFBO;
    GLint m_aOldViewport[4];
    bool m_bInBegin;
    bool m_bBound;  // the framebuffer was bound by begin()
    int m_nWidth;
    int m_nHeight;
    CCTexture2D* m_pTexture;
    CCSprite* m_pSprite;
    CCTexture2DPixelFormat m_ePixelFormat;
};

}  // namespace cocos2d

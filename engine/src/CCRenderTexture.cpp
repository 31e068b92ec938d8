/*
 * Redirects drawing into a texture through a GL framebuffer object and offers the result as a
 * sprite, as a CCImage or as a PNG or JPEG file. Initialisation makes the texture and the sprite
 * that shows it; the framebuffer is made when first needed and made again after the GL context
 * changes. Drawing goes between begin() and end(), which save and restore the caller's
 * framebuffer, viewport and matrices. Saving works out the path, reads the pixels back through
 * newCCImage() and passes them to the image writer.
 */
#include "cocos2d/CCRenderTexture.h"

#include <cstring>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

namespace cocos2d {

namespace ccrendertexture_detail {

// Only the characters of s are lowered, so the suffix must be given in lower case. "A.JPG" against
// ".jpg" compares from index 5 - 4 = 1 and matches.
bool endsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // Without this check the unsigned subtraction below would wrap round for names shorter than
    // the suffix.
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool isJpegName(const std::string& s) {
    return endsWithNoCase(s, ".jpg") || endsWithNoCase(s, ".jpeg");
}

// A relative name whose segments never step up a folder.
bool hasParentSegment(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a whole segment counts: "a/../b" matches at start 2, while "a..b" does not.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace ccrendertexture_detail

CCRenderTexture::CCRenderTexture()
    : m_uFBO(0),
      m_uFBOGeneration(0),
      m_nOldFBO(0),
      m_aOldViewport{0, 0, 0, 0},
      m_bInBegin(false),
      m_bBound(false),
      m_nWidth(0),
      m_nHeight(0),
      m_pTexture(nullptr),
      m_pSprite(nullptr),
      m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888) {}

CCRenderTexture::~CCRenderTexture() {
    // An object destroyed between begin() and end() would otherwise leave its framebuffer bound
    // and its matrices on the stacks.
    if (m_bInBegin) end();
    releaseFramebuffer();
    CC_SAFE_RELEASE(m_pSprite);
    CC_SAFE_RELEASE(m_pTexture);
}

CCRenderTexture* CCRenderTexture::create(int w, int h) {
    return create(w, h, kCCTexture2DPixelFormat_RGBA8888);
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat) {
    CCRenderTexture* ret = new CCRenderTexture();
    if (ret->initWithWidthAndHeight(w, h, eFormat)) {
        ret->autorelease();
        return ret;
    }
    CCReleaseFailedInit(ret);
    return nullptr;
}

// When a step fails after the texture is stored, the texture stays in m_pTexture and the
// destructor releases it.
bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat) {
    // Once only: a second init would orphan the texture and framebuffer.
    if (m_pTexture) return false;
    // Checked before the casts to unsigned, which would turn a negative side into a huge one.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        CCLog("CCRenderTexture: bad size %d x %d", w, h);
        return false;
    }
    // Only formats GL ES 2.0 can render into.
    if (eFormat != kCCTexture2DPixelFormat_RGBA8888 && eFormat != kCCTexture2DPixelFormat_RGB888 &&
        eFormat != kCCTexture2DPixelFormat_RGB565 && eFormat != kCCTexture2DPixelFormat_RGBA4444 &&
        eFormat != kCCTexture2DPixelFormat_RGB5A1) {
        CCLog("CCRenderTexture: pixel format %d can't be rendered into", static_cast<int>(eFormat));
        return false;
    }
    if (!CCNode::init()) return false;
    m_nWidth = w;
    m_nHeight = h;
    m_ePixelFormat = eFormat;

    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithData(nullptr, eFormat, static_cast<unsigned int>(w), static_cast<unsigned int>(h),
                               CCSize(static_cast<float>(w), static_cast<float>(h)))) {
        texture->release();
        return false;
    }
    // Takes over the reference from new, so there is no retain here, unlike for the sprite below.
    m_pTexture = texture;

    CCSprite* sprite = CCSprite::createWithTexture(m_pTexture);
    if (!sprite) return false;
    // GL keeps the rows bottom up; the sprite shows them the right way round.
    sprite->setFlipY(true);
    // What is drawn into the texture is premultiplied.
    sprite->setBlendFunc(ccBlendFunc{CC_GL_ONE, CC_GL_ONE_MINUS_SRC_ALPHA});
    sprite->retain();
    m_pSprite = sprite;

    // Without a GL context the init still succeeds; the first begin() or newCCImage() that has one
    // makes the framebuffer.
    if (ccGLIsAvailable()) {
        if (!ensureFramebuffer()) return false;
        // A new texture's contents are undefined in GL: start transparent.
        clear(0, 0, 0, 0);
    }
    return true;
}

// A framebuffer name means something only in the context that made it, so the stored generation
// must equal the current one.
bool CCRenderTexture::hasFramebuffer() const {
    return m_uFBO != 0 && ccGLIsAvailable() && m_uFBOGeneration == ccGLContextGeneration();
}

bool CCRenderTexture::ensureFramebuffer() {
    if (!ccGLIsAvailable() || !m_pTexture) return false;
    if (hasFramebuffer()) return true;
    // A name from an earlier context is gone with it: never delete it here.
    m_uFBO = 0;
    GLuint textureName = m_pTexture->getName();
    if (!textureName) return false;

    // The caller's binding is put back before returning, so this can run in the middle of other
    // drawing.
    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureName, 0);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("CCRenderTexture: framebuffer incomplete (0x%04X)", status);
        // The caller's framebuffer is bound again by now, so this delete does not disturb the
        // binding.
        glDeleteFramebuffers(1, &fbo);
        return false;
    }
    m_uFBO = fbo;
    m_uFBOGeneration = ccGLContextGeneration();
    return true;
}

void CCRenderTexture::releaseFramebuffer() {
    // After a context change the same number could name someone else's framebuffer, so an outdated
    // name is just forgotten.
    if (hasFramebuffer()) glDeleteFramebuffers(1, &m_uFBO);
    m_uFBO = 0;
}

// m_bInBegin says that the matrices were pushed, m_bBound that GL was redirected as well; end()
// undoes each part by its own flag.
void CCRenderTexture::begin() {
    if (m_bInBegin) {
        CCLog("CCRenderTexture: begin() inside begin() ignored");
        return;
    }
    m_bInBegin = true;
    // Quads queued for the old target go there, under the old projection.
    ccGLFlushBatch();

    // The matrices are pure maths: pushed with or without GL so end() matches.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmMat4 ortho;
    // One unit is one pixel with the origin in the lower left corner: in a 256 x 128 texture the
    // point (256, 128) lies at the upper right corner.
    kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(m_nWidth), 0, static_cast<float>(m_nHeight),
                                 -1024, 1024);
    kmGLLoadMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    ccSetProjectionMatrixDirty();

    if (!ensureFramebuffer()) return;
    // Each object saves its own previous target, so pairs of different render textures can nest if
    // the inner one ends first.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glGetIntegerv(GL_VIEWPORT, m_aOldViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glViewport(0, 0, m_nWidth, m_nHeight);
    m_bBound = true;
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    // With no framebuffer bound the clear would wipe the caller's target instead.
    if (!m_bBound) return;
    // The clear colour is global GL state, so the old one is read first and put back afterwards.
    GLfloat oldClear[4] = {0, 0, 0, 0};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClear);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(oldClear[0], oldClear[1], oldClear[2], oldClear[3]);
}

void CCRenderTexture::end() {
    if (!m_bInBegin) return;
    m_bInBegin = false;
    // What was drawn since begin() lands in the texture.
    ccGLFlushBatch();
    // The context may have gone since begin(): then there is nothing to restore.
    if (m_bBound && ccGLIsAvailable()) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
        glViewport(m_aOldViewport[0], m_aOldViewport[1], m_aOldViewport[2], m_aOldViewport[3]);
    }
    m_bBound = false;
    // The pops don't depend on m_bBound because begin() pushes even without GL. The mode is left
    // at modelview, just as begin() leaves it.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
    ccSetProjectionMatrixDirty();
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

// The caller owns the returned image and must release it. The pixels are read as 8-bit RGBA
// whatever the texture's format; without flipImage the bottom row comes first.
CCImage* CCRenderTexture::newCCImage(bool flipImage) {
    if (!ensureFramebuffer()) return nullptr;
    // Queued quads must reach GL first, or they would be missing from the pixels read.
    ccGLFlushBatch();
    // Worked out in size_t: 256 x 128 gives 1024 bytes a row and 131072 in total.
    const size_t rowBytes = static_cast<size_t>(m_nWidth) * 4;
    const size_t total = rowBytes * static_cast<size_t>(m_nHeight);
    std::vector<unsigned char> pixels(total);

    GLint oldFBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    if (glGetError() != GL_NO_ERROR) {
        CCLog("CCRenderTexture: reading the pixels failed");
        return nullptr;
    }

    if (flipImage) {
        std::vector<unsigned char> row(rowBytes);
        // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places, and row
        // 2 stays.
        for (int top = 0, bottom = m_nHeight - 1; top < bottom; ++top, --bottom) {
            unsigned char* a = &pixels[static_cast<size_t>(top) * rowBytes];
            unsigned char* b = &pixels[static_cast<size_t>(bottom) * rowBytes];
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }

    CCImage* image = new CCImage();
    if (!image->initWithImageData(pixels.data(), static_cast<int>(total), CCImage::kFmtRawData, m_nWidth,
                                  m_nHeight, 8)) {
        image->release();
        return nullptr;
    }
    return image;
}

// An empty result means that nothing may be saved. Absolute paths pass unchanged; with the
// writable folder "/data", "shots/a.png" becomes "/data/shots/a.png".
std::string CCRenderTexture::savePathFor(const char* name) {
    if (!name || !*name) return std::string();
    std::string s(name);
    if (s[0] == '/') return s;
    if (ccrendertexture_detail::hasParentSegment(s)) {
        CCLog("CCRenderTexture: refusing to save outside the writable folder: %s", name);
        return std::string();
    }
    std::string folder = CCFileUtils::sharedFileUtils()->getWritablePath();
    if (folder.empty()) return std::string();
    return folder + "/" + s;
}

bool CCRenderTexture::saveToFile(const char* szFilePath) {
    return saveToFile(szFilePath, kCCImageFormatPNG);
}

bool CCRenderTexture::saveToFile(const char* name, tCCImageFormat format) {
    if (format != kCCImageFormatPNG && format != kCCImageFormatJPEG) return false;
    std::string path = savePathFor(name);
    if (path.empty()) return false;
    // The image writer picks the format by the name: they must agree.
    if (ccrendertexture_detail::isJpegName(path) != (format == kCCImageFormatJPEG)) {
        CCLog("CCRenderTexture: file name %s doesn't match the image format", name);
        return false;
    }
    CCImage* image = newCCImage(true);
    if (!image) return false;
    // PNG keeps the alpha channel; JPEG has none.
    bool ok = image->saveToFile(path.c_str(), format == kCCImageFormatJPEG);
    image->release();
    return ok;
}

void CCRenderTexture::setSprite(CCSprite* sprite) {
    // Retaining first keeps the sprite alive when the current one is passed in again. Null is
    // allowed: visit() then skips the sprite.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

// The sprite is visited directly, under this node's transform; this method does not go through the
// node's children.
void CCRenderTexture::visit() {
    if (!m_bVisible) return;
    kmGLPushMatrix();
    transform();
    if (m_pSprite) m_pSprite->visit();
    draw();
    kmGLPopMatrix();
}

}  // namespace cocos2d

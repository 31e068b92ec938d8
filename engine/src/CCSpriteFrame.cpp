/*
 * Describes one image inside a texture: its rectangle, rotation, trim offset and untrimmed size.
 * The measures are kept both in pixels and in points, and the setters update the two together. The
 * texture is either held directly or known by filename and fetched through the texture cache when
 * asked for. The short create and init forms take points and convert them, while the long ones
 * expect pixels.
 */
#include "cocos2d/CCSpriteFrame.h"

#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

CCSpriteFrame::CCSpriteFrame()
    : m_obOffset(CCPointZero),
      m_obOriginalSize(CCSizeZero),
      m_obRectInPixels(CCRectZero),
      m_bRotated(false),
      m_obRect(CCRectZero),
      m_obOffsetInPixels(CCPointZero),
      m_obOriginalSizeInPixels(CCSizeZero),
      m_pobTexture(nullptr) {}

CCSpriteFrame::~CCSpriteFrame() {
    CC_SAFE_RELEASE(m_pobTexture);
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    // The file is not opened here, so a frame is returned even for a name that can't be loaded;
    // getTexture shows the outcome later.
    frame->initWithTextureFilename(filename, rect);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated,
                                     const CCPoint& offset, const CCSize& originalSize) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTextureFilename(filename, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* pobTexture, const CCRect& rect) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(pobTexture, rect);
    frame->autorelease();
    return frame;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* pobTexture, const CCRect& rect, bool rotated,
                                                const CCPoint& offset, const CCSize& originalSize) {
    CCSpriteFrame* frame = new CCSpriteFrame();
    frame->initWithTexture(pobTexture, rect, rotated, offset, originalSize);
    frame->autorelease();
    return frame;
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* pobTexture, const CCRect& rect) {
    // At a content scale factor of 2, a rect of 50 by 40 points becomes 100 by 80 pixels. The
    // frame counts as untrimmed: no offset, and an original size equal to the rect.
    CCRect rectInPixels = CC_RECT_POINTS_TO_PIXELS(rect);
    return initWithTexture(pobTexture, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* pobTexture, const CCRect& rect, bool rotated,
                                    const CCPoint& offset, const CCSize& originalSize) {
    // A texture held here takes precedence over a filename in getTexture.
    setTexture(pobTexture);
    m_obRectInPixels = rect;
    m_obRect = CC_RECT_PIXELS_TO_POINTS(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = CC_POINT_PIXELS_TO_POINTS(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = CC_SIZE_PIXELS_TO_POINTS(originalSize);
    m_bRotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect) {
    CCRect rectInPixels = CC_RECT_POINTS_TO_PIXELS(rect);
    return initWithTextureFilename(filename, rectInPixels, false, CCPointZero, rectInPixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize) {
    // Dropping the held texture makes getTexture turn to the new filename; otherwise it would go
    // on returning the old texture.
    CC_SAFE_RELEASE_NULL(m_pobTexture);
    // A null name is stored as an empty string, which getTexture treats as having no file.
    m_strTextureFilename = filename ? filename : "";
    m_obRectInPixels = rect;
    m_obRect = CC_RECT_PIXELS_TO_POINTS(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = CC_POINT_PIXELS_TO_POINTS(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = CC_SIZE_PIXELS_TO_POINTS(originalSize);
    m_bRotated = rotated;
    return true;
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels) {
    // Both units are written together, so readers of either one see the same rectangle.
    m_obRectInPixels = rectInPixels;
    m_obRect = CC_RECT_PIXELS_TO_POINTS(rectInPixels);
}

void CCSpriteFrame::setRect(const CCRect& rect) {
    m_obRect = rect;
    m_obRectInPixels = CC_RECT_POINTS_TO_PIXELS(rect);
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels) {
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = CC_POINT_PIXELS_TO_POINTS(offsetInPixels);
}

void CCSpriteFrame::setOffset(const CCPoint& offsets) {
    m_obOffset = offsets;
    m_obOffsetInPixels = CC_POINT_POINTS_TO_PIXELS(offsets);
}

// May load the image from disk on a call that finds it missing from the cache. Returns null if the
// frame has neither texture nor filename.
CCTexture2D* CCSpriteFrame::getTexture() {
    if (m_pobTexture) return m_pobTexture;
    if (!m_strTextureFilename.empty()) {
        // Not kept: the cache holds it, and a purge should be able to free it.
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    }
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* pobTexture) {
    if (m_pobTexture != pobTexture) {
        // Retaining before releasing keeps the new texture alive even if the old one held the last
        // link to it.
        CC_SAFE_RETAIN(pobTexture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = pobTexture;
    }
}

CCObject* CCSpriteFrame::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCSpriteFrame* copy = new CCSpriteFrame();
    copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated,
                                  m_obOffsetInPixels, m_obOriginalSizeInPixels);
    // Must come after the init above, which clears the texture. The copy shares the texture with
    // this frame, and the caller owns the one reference to the copy.
    copy->setTexture(m_pobTexture);
    return copy;
}

}  // namespace cocos2d

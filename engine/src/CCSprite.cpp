/*
 * Draws a textured, coloured rectangle, either by itself or as one quad in a batch node's atlas.
 * The init methods lead to a single one that resets the state, and frames, flips and rects go
 * through setTextureRect(), which derives content size, trim offset and texture coordinates.
 * Alone, the quad stays in the sprite's own space and draw() queues it. In a batch, the transform
 * setters only mark the sprite dirty, and updateTransform() later writes the quad to the atlas in
 * the batch node's space. The texture is retained, while the batch node and its atlas are
 * borrowed.
 */
#include "cocos2d/CCSprite.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCAnimationCache.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCQuadBatch.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureAtlas.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

namespace ccsprite_detail {

// The texture of sprites made without one: 2 x 2 opaque white pixels, so
// such a sprite draws as a rectangle of its colour.
const char* const kWhiteImageKey = "cc_2x2_white_image";

// Builds the image on first use and caches the texture under its key, so later sprites without a
// texture share it. Returns null if the image cannot be initialised.
CCTexture2D* whiteTexture() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    CCTexture2D* texture = cache->textureForKey(kWhiteImageKey);
    if (texture) return texture;
    // Four pixels of four 8-bit channels, 16 bytes in all.
    unsigned char pixels[2 * 2 * 4];
    std::memset(pixels, 0xFF, sizeof pixels);
    CCImage* image = new CCImage();
    if (image->initWithImageData(pixels, static_cast<int>(sizeof pixels), CCImage::kFmtRawData, 2, 2, 8))
        texture = cache->addUIImage(image, kWhiteImageKey);
    image->release();
    return texture;
}

// Calls fn on each child that is a sprite and skips other nodes. A null array does nothing. fn
// must not add or remove children, because the macro walks the array by raw pointers.
template <typename Fn>
void forEachSpriteChild(CCArray* children, Fn fn) {
    if (!children) return;
    CCObject* object;
    CCARRAY_FOREACH(children, object) {
        CCSprite* sprite = dynamic_cast<CCSprite*>(object);
        if (sprite) fn(sprite);
    }
}

}  // namespace ccsprite_detail

// ---- creation ----

CCSprite* CCSprite::create() {
    // The create functions share this pattern: the sprite goes to the autorelease pool only once
    // its init has succeeded. The caller gets a borrowed sprite, to be retained if kept, or null.
    CCSprite* sprite = new CCSprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::create(const char* pszFileName) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithFile(pszFileName)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::create(const char* pszFileName, const CCRect& rect) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithFile(pszFileName, rect)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithTexture(pTexture)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture, const CCRect& rect) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithTexture(pTexture, rect)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* pSpriteFrame) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithSpriteFrame(pSpriteFrame)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

CCSprite* CCSprite::createWithSpriteFrameName(const char* pszSpriteFrameName) {
    CCSprite* sprite = new CCSprite();
    if (sprite->initWithSpriteFrameName(pszSpriteFrameName)) {
        sprite->autorelease();
        return sprite;
    }
    CCReleaseFailedInit(sprite);
    return nullptr;
}

// The texture starts null so that the destructor is correct even when an init fails before setting
// one, as initWithFile() does for a file that cannot be loaded.
CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr),
      m_uAtlasIndex(CCSpriteIndexNotInitialized),
      m_pobBatchNode(nullptr),
      m_bDirty(false),
      m_bRecursiveDirty(false),
      m_bHasChildren(false),
      m_bShouldBeHidden(false),
      m_transformToBatch(CCAffineTransformIdentity),
      m_sBlendFunc{CC_BLEND_SRC, CC_BLEND_DST},
      m_pobTexture(nullptr),
      m_obRect(CCRectZero),
      m_bRectRotated(false),
      m_obOffsetPosition(CCPointZero),
      m_obUnflippedOffsetPositionFromCenter(CCPointZero),
      m_bOpacityModifyRGB(true),
      m_nOpacity(255),
      m_sColor(ccWHITE),
      m_sColorUnmodified(ccWHITE),
      m_bFlipX(false),
      m_bFlipY(false),
      m_bUseShader(false) {
    std::memset(&m_sQuad, 0, sizeof m_sQuad);
}

CCSprite::~CCSprite() {
    CC_SAFE_RELEASE(m_pobTexture);
}

bool CCSprite::init() {
    // setTexture() swaps the null for the white texture. The zero rect gives the sprite no area
    // until setTextureRect() is called.
    return initWithTexture(nullptr, CCRectZero);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture) {
    CCRect rect = CCRectZero;
    if (pTexture) rect.size = pTexture->getContentSize();
    return initWithTexture(pTexture, rect);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect) {
    return initWithTexture(pTexture, rect, false);
}

// The other init methods end here. It may run again on a used sprite, so it resets the state
// instead of relying on the constructor's values.
bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated) {
    // Cleared first, because setTexture() and updateBlendFunc() return early while a batch node is
    // set, and setTextureRect() would then leave the vertices for updateTransform().
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);

    m_bOpacityModifyRGB = true;
    m_nOpacity = 255;
    m_sColor = m_sColorUnmodified = ccWHITE;
    m_sBlendFunc.src = CC_BLEND_SRC;
    m_sBlendFunc.dst = CC_BLEND_DST;
    m_bFlipX = m_bFlipY = false;

    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPointZero;
    m_obUnflippedOffsetPositionFromCenter = CCPointZero;
    m_bHasChildren = false;

    std::memset(&m_sQuad, 0, sizeof m_sQuad);
    // Written directly, because with a premultiplied texture setOpacityModifyRGB(true) sees no
    // change from the default above and so never reaches updateColor().
    const ccColor4B white = {255, 255, 255, 255};
    m_sQuad.bl.colors = white;
    m_sQuad.br.colors = white;
    m_sQuad.tl.colors = white;
    m_sQuad.tr.colors = white;

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));

    setTexture(pTexture);
    // Also when the texture was already set (init again): the defaults above were reset.
    updateBlendFunc();
    // Runs after setTexture(), since the texture coordinates are fractions of that texture's size.
    // With the rect's own size as the untrimmed size and a zero frame offset, the quad starts at
    // 0, 0.
    setTextureRect(rect, rotated, rect.size);
    // Not in a batch node until one takes it.
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* pSpriteFrame) {
    if (!pSpriteFrame) return false;
    bool ok = initWithTexture(pSpriteFrame->getTexture(), pSpriteFrame->getRect());
    // The init above treats the rect as upright and untrimmed. This call adds the frame's offset,
    // rotation and original size.
    setDisplayFrame(pSpriteFrame);
    return ok;
}

bool CCSprite::initWithSpriteFrameName(const char* pszSpriteFrameName) {
    if (!pszSpriteFrameName) return false;
    CCSpriteFrame* frame =
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName);
    if (!frame) {
        CCLog("Invalid spriteFrameName: %s", pszSpriteFrameName);
        return false;
    }
    return initWithSpriteFrame(frame);
}

// The rect covers the whole texture. A null name or an image that cannot be loaded fails the init,
// which makes create() return null.
bool CCSprite::initWithFile(const char* pszFilename) {
    if (!pszFilename) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (!texture) return false;
    CCRect rect = CCRectZero;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const char* pszFilename, const CCRect& rect) {
    if (!pszFilename) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

// ---- texture and rect ----

void CCSprite::setTexture(CCTexture2D* texture) {
    // A batched sprite draws from the batch node's texture only.
    CCAssert(!m_pobBatchNode || texture == m_pobBatchNode->getTexture(),
             "CCSprite: Batched sprites should use the same texture as the batchnode");
    // The assert may be compiled out, so a batched sprite also leaves here with its texture
    // unchanged.
    if (m_pobBatchNode) return;
    if (!texture) texture = ccsprite_detail::whiteTexture();
    // Setting the same texture again touches neither the reference count nor the blend function.
    if (m_pobTexture != texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        updateBlendFunc();
    }
}

CCTexture2D* CCSprite::getTexture() {
    return m_pobTexture;
}

void CCSprite::updateBlendFunc() {
    // Inside a batch node the batch node's blend function applies.
    if (m_pobBatchNode) return;
    // With straight alpha, blending multiplies the colour by its alpha. Premultiplied pixels
    // already carry that factor, so the sprite's own colour has to be scaled by the opacity as
    // well, which setOpacityModifyRGB(true) switches on. A missing texture counts as straight
    // alpha.
    if (!m_pobTexture || !m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = CC_GL_SRC_ALPHA;
        m_sBlendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    } else {
        m_sBlendFunc.src = CC_BLEND_SRC;
        m_sBlendFunc.dst = CC_BLEND_DST;
        setOpacityModifyRGB(true);
    }
}

void CCSprite::setTextureRect(const CCRect& rect) {
    // Treats the rect as upright and untrimmed, which also clears a rotation left by an earlier
    // frame.
    setTextureRect(rect, false, rect.size);
}

// The rect says where the image lies in the texture, in points. untrimmedSize is the size before
// empty borders were cut off; it becomes the content size, so the anchor point does not shift with
// the trimming.
void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
    m_bRectRotated = rotated;

    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The offset is measured from the centre, so a flip mirrors it by changing its sign. Example:
    // content 100 wide, rect 60 wide, offset 5. Unflipped, the quad starts at 5 + (100 - 60) / 2 =
    // 25 and ends at 85, leaving 15 on the right. Flipped, it starts at -5 + 20 = 15, leaving the
    // same 15 on the left.
    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY) relativeOffset.y = -relativeOffset.y;

    // The trimmed rect sits centred in the untrimmed size, moved by the frame's offset.
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    if (m_pobBatchNode) {
        // updateTransform computes the quad in the batch node's space.
        setDirty(true);
    } else {
        // Outside a batch the quad does not depend on position, rotation or scale, so the
        // transform setters have nothing to rewrite.
        float x1 = m_obOffsetPosition.x;
        float y1 = m_obOffsetPosition.y;
        float x2 = x1 + m_obRect.size.width;
        float y2 = y1 + m_obRect.size.height;
        m_sQuad.bl.vertices = vertex3(x1, y1, 0);
        m_sQuad.br.vertices = vertex3(x2, y1, 0);
        m_sQuad.tl.vertices = vertex3(x1, y2, 0);
        m_sQuad.tr.vertices = vertex3(x2, y2, 0);
    }
}

void CCSprite::setVertexRect(const CCRect& rect) {
    m_obRect = rect;
}

// Taken by value because it is converted to pixels in place; the texture's size below is in pixels
// too.
void CCSprite::setTextureCoords(CCRect rect) {
    rect = CC_RECT_POINTS_TO_PIXELS(rect);

    // A batched sprite samples the batch node's atlas, so its coordinates must be fractions of
    // that texture.
    CCTexture2D* tex = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    if (!tex) return;
    const float atlasWidth = static_cast<float>(tex->getPixelsWide());
    const float atlasHeight = static_cast<float>(tex->getPixelsHigh());
    // An empty texture has no coordinates to speak of.
    if (atlasWidth <= 0 || atlasHeight <= 0) return;

    float left, right, top, bottom;
    if (m_bRectRotated) {
        // The sheet holds the image turned a quarter clockwise: its width runs down the sheet.
        left = rect.origin.x / atlasWidth;
        // The rect keeps the upright width and height, so the two swap roles here. Example: origin
        // 64, 0 and size 32 x 16 in a 128 x 128 sheet cover 16 pixels across and 32 down, giving
        // left 0.5, right 80 / 128 = 0.625, top 0 and bottom 0.25.
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;

        // The image's horizontal axis runs vertically in the sheet, so a horizontal flip swaps top
        // and bottom, and a vertical one swaps left and right.
        if (m_bFlipX) std::swap(top, bottom);
        if (m_bFlipY) std::swap(left, right);

        // The image's bottom edge lies along the left side of the sheet area and its left edge
        // along the top, which gives this assignment of corners.
        m_sQuad.bl.texCoords = tex2(left, top);
        m_sQuad.br.texCoords = tex2(left, bottom);
        m_sQuad.tl.texCoords = tex2(right, top);
        m_sQuad.tr.texCoords = tex2(right, bottom);
    } else {
        // Example: origin 64, 32 and size 64 x 32 in a 256 x 128 texture give left 0.25, right
        // 0.5, top 0.25 and bottom 0.5.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;

        if (m_bFlipX) std::swap(left, right);
        if (m_bFlipY) std::swap(top, bottom);

        // The rect's origin is its top edge and values grow downwards, while vertices grow
        // upwards. The lower corners therefore take bottom, the larger value unless flipped.
        m_sQuad.bl.texCoords = tex2(left, bottom);
        m_sQuad.br.texCoords = tex2(right, bottom);
        m_sQuad.tl.texCoords = tex2(left, top);
        m_sQuad.tr.texCoords = tex2(right, top);
    }
}

// ---- frames ----

void CCSprite::setDisplayFrame(CCSpriteFrame* pNewFrame) {
    if (!pNewFrame) return;
    // The offset and the texture are set before setTextureRect(), which reads the offset to place
    // the trimmed rect and the texture's size to compute the coordinates.
    m_obUnflippedOffsetPositionFromCenter = pNewFrame->getOffset();

    CCTexture2D* pNewTexture = pNewFrame->getTexture();
    if (pNewTexture != m_pobTexture) setTexture(pNewTexture);

    m_bRectRotated = pNewFrame->isRotated();
    setTextureRect(pNewFrame->getRect(), m_bRectRotated, pNewFrame->getOriginalSize());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* pFrame) {
    if (!pFrame) return false;
    // Compares rect, texture and offset. A frame that differs only in rotation or original size
    // still counts as displayed.
    return pFrame->getRect().equals(m_obRect) && pFrame->getTexture() == m_pobTexture &&
           pFrame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame* CCSprite::displayFrame() {
    // Builds a new frame from the current state rather than returning the one last set. The sprite
    // keeps points while this factory takes pixels, hence the conversions.
    return CCSpriteFrame::createWithTexture(m_pobTexture, CC_RECT_POINTS_TO_PIXELS(m_obRect), m_bRectRotated,
                                            CC_POINT_POINTS_TO_PIXELS(m_obUnflippedOffsetPositionFromCenter),
                                            CC_SIZE_POINTS_TO_PIXELS(m_obContentSize));
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
    if (!animationName) return;
    CCAnimation* animation = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!animation) {
        CCLog("CCSprite#setDisplayFrameWithAnimationName: Frame not found");
        return;
    }
    CCArray* frames = animation->getFrames();
    CCAnimationFrame* frame = nullptr;
    // A negative index is refused before the cast, which would turn -1 into the largest unsigned
    // value.
    if (frames && frameIndex >= 0)
        frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned int>(frameIndex)));
    if (!frame) {
        CCLog("CCSprite#setDisplayFrameWithAnimationName: Invalid frame index %d", frameIndex);
        return;
    }
    // An entry without a sprite frame changes nothing, since setDisplayFrame() ignores null.
    setDisplayFrame(frame->getSpriteFrame());
}

// ---- flips ----

void CCSprite::setFlipX(bool bFlipX) {
    if (m_bFlipX != bFlipX) {
        m_bFlipX = bFlipX;
        // A flip changes both the texture coordinates and the mirrored offset, so the whole rect
        // setup runs again. Passing the current content size keeps the untrimmed size of the
        // frame.
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

void CCSprite::setFlipY(bool bFlipY) {
    if (m_bFlipY != bFlipY) {
        m_bFlipY = bFlipY;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

// ---- colour ----

void CCSprite::updateColor() {
    // m_sColor is already scaled by the opacity when m_bOpacityModifyRGB is set.
    const ccColor4B color4 = {m_sColor.r, m_sColor.g, m_sColor.b, m_nOpacity};
    m_sQuad.bl.colors = color4;
    m_sQuad.br.colors = color4;
    m_sQuad.tl.colors = color4;
    m_sQuad.tr.colors = color4;

    // A batched quad is drawn from the atlas, so the copy there has to follow. Without a valid
    // slot the dirty flag leaves the write to updateTransform().
    if (m_pobBatchNode) {
        if (m_uAtlasIndex != CCSpriteIndexNotInitialized && m_pobTextureAtlas &&
            m_uAtlasIndex < m_pobTextureAtlas->getTotalQuads()) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void CCSprite::setOpacity(GLubyte opacity) {
    m_nOpacity = opacity;
    // Premultiplied colour depends on the opacity.
    if (m_bOpacityModifyRGB) {
        // Starts from the unmodified colour, because scaling m_sColor again would darken it with
        // each change. setColor() calls updateColor() itself.
        setColor(m_sColorUnmodified);
        return;
    }
    updateColor();
}

GLubyte CCSprite::getOpacity() {
    return m_nOpacity;
}

void CCSprite::setColor(const ccColor3B& color3) {
    m_sColor = m_sColorUnmodified = color3;
    if (m_bOpacityModifyRGB) {
        // The product is computed as int, so it does not overflow a byte, and the division rounds
        // down. Example: red 200 at opacity 128 gives 25600 / 255 = 100.
        m_sColor.r = static_cast<GLubyte>(color3.r * m_nOpacity / 255);
        m_sColor.g = static_cast<GLubyte>(color3.g * m_nOpacity / 255);
        m_sColor.b = static_cast<GLubyte>(color3.b * m_nOpacity / 255);
    }
    updateColor();
}

const ccColor3B& CCSprite::getColor() {
    // Returns the colour as it was set, not the scaled one in the quad.
    return m_sColorUnmodified;
}

void CCSprite::setOpacityModifyRGB(bool bValue) {
    if (m_bOpacityModifyRGB != bValue) {
        m_bOpacityModifyRGB = bValue;
        // Rebuilds m_sColor from the unmodified colour, so switching the flag off brings the full
        // values back.
        setColor(m_sColorUnmodified);
    }
}

bool CCSprite::isOpacityModifyRGB() {
    return m_bOpacityModifyRGB;
}

// ---- batch node ----

void CCSprite::setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode) {
    m_pobBatchNode = pobSpriteBatchNode;
    if (!m_pobBatchNode) {
        // The slot and the atlas have meaning only together with the batch node, so they are
        // dropped along with it.
        m_uAtlasIndex = CCSpriteIndexNotInitialized;
        m_pobTextureAtlas = nullptr;
        m_bRecursiveDirty = false;
        setDirty(false);
        // Back to the sprite's own space.
        float x1 = m_obOffsetPosition.x;
        float y1 = m_obOffsetPosition.y;
        float x2 = x1 + m_obRect.size.width;
        float y2 = y1 + m_obRect.size.height;
        m_sQuad.bl.vertices = vertex3(x1, y1, 0);
        m_sQuad.br.vertices = vertex3(x2, y1, 0);
        m_sQuad.tl.vertices = vertex3(x1, y2, 0);
        m_sQuad.tr.vertices = vertex3(x2, y2, 0);
    } else {
        // A placeholder until updateTransform() computes the real matrix. The atlas index is not
        // set here.
        m_transformToBatch = CCAffineTransformIdentity;
        m_pobTextureAtlas = m_pobBatchNode->getTextureAtlas();
    }
}

void CCSprite::setDirtyRecursively(bool bValue) {
    m_bRecursiveDirty = bValue;
    setDirty(bValue);
    // The children's matrices are built on this sprite's matrix, so their quads go stale with it.
    if (m_bHasChildren) {
        ccsprite_detail::forEachSpriteChild(m_pChildren,
                                            [](CCSprite* child) { child->setDirtyRecursively(true); });
    }
}

void CCSprite::setDirtyRecursivelyWhenTransformChanges() {
    // m_bRecursiveDirty says the subtree is already marked, so several setters called before the
    // next updateTransform() walk the children only once. Outside a batch there is nothing to
    // mark.
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren) setDirtyRecursively(true);
    }
}

// Works from the top down: a child combines its own transform with its parent's
// m_transformToBatch, which must be up to date before the child is visited.
void CCSprite::updateTransform() {
    if (!m_pobBatchNode) return;

    if (isDirty()) {
        // Null when the parent is the batch node itself; nodeToParentTransform() then already
        // leads into the batch node's space.
        CCSprite* parentSprite =
            (m_pParent && m_pParent != m_pobBatchNode) ? dynamic_cast<CCSprite*>(m_pParent) : nullptr;
        if (!m_bVisible || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            // Hidden inside a batch: a degenerate quad draws nothing.
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices =
                vertex3(0, 0, 0);
            // Children read this flag from their parent, so hiding reaches the whole subtree even
            // where m_bVisible is true.
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            if (!parentSprite) {
                m_transformToBatch = nodeToParentTransform();
            } else {
                m_transformToBatch =
                    CCAffineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);
            }

            const CCSize size = m_obRect.size;
            const float x1 = m_obOffsetPosition.x;
            const float y1 = m_obOffsetPosition.y;
            const float x2 = x1 + size.width;
            const float y2 = y1 + size.height;
            // The matrix maps a point to a * x + c * y + tx and b * x + d * y + ty. sr2 holds -c,
            // so subtracting y * sr2 below adds c * y.
            const float x = m_transformToBatch.tx;
            const float y = m_transformToBatch.ty;
            const float cr = m_transformToBatch.a;
            const float sr = m_transformToBatch.b;
            const float cr2 = m_transformToBatch.d;
            const float sr2 = -m_transformToBatch.c;

            // The corners run counter-clockwise from the lower left, so c is the top right and d
            // the top left. Example: a quarter turn with a = 0, b = 1, c = -1, d = 0 and
            // translation 10, 20 takes the corner x2 = 4, y1 = 0 to bx = 10 and by = 4 + 20 = 24.
            const float ax = x1 * cr - y1 * sr2 + x;
            const float ay = x1 * sr + y1 * cr2 + y;
            const float bx = x2 * cr - y1 * sr2 + x;
            const float by = x2 * sr + y1 * cr2 + y;
            const float cx = x2 * cr - y2 * sr2 + x;
            const float cy = x2 * sr + y2 * cr2 + y;
            const float dx = x1 * cr - y2 * sr2 + x;
            const float dy = x1 * sr + y2 * cr2 + y;

            m_sQuad.bl.vertices = vertex3(ax, ay, m_fVertexZ);
            m_sQuad.br.vertices = vertex3(bx, by, m_fVertexZ);
            m_sQuad.tl.vertices = vertex3(dx, dy, m_fVertexZ);
            m_sQuad.tr.vertices = vertex3(cx, cy, m_fVertexZ);
        }

        // The range check keeps a sprite without a slot among the atlas's quads from writing
        // outside them.
        if (m_pobTextureAtlas && m_uAtlasIndex < m_pobTextureAtlas->getTotalQuads())
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        m_bRecursiveDirty = false;
        setDirty(false);
    }

    // Done even when this sprite was clean, because a child can be dirty on its own.
    if (m_bHasChildren) {
        ccsprite_detail::forEachSpriteChild(m_pChildren, [](CCSprite* child) { child->updateTransform(); });
    }
}

// ---- drawing ----

void CCSprite::draw() {
    // Inside a batch node the batch node draws the quad.
    if (m_pobBatchNode || !ccGLIsAvailable() || !getShaderProgram()) return;
    // Queued with its neighbours: one draw call for a run of sprites that
    // share program, texture and blending.
    ccGLEnable(m_eGLServerState);
    // The quad already holds the current colours and texture coordinates, so nothing is computed
    // per draw. Name 0 stands for no texture.
    ccGLBatchQuad(getShaderProgram(), m_pobTexture ? m_pobTexture->getName() : 0, m_sBlendFunc, m_sQuad);
}

// ---- children ----

void CCSprite::addChild(CCNode* pChild, int zOrder, int tag) {
    CCAssert(pChild != nullptr, "Argument must be non-NULL");
    // Inside a batch the whole subtree is drawn from one atlas, so children must be sprites that
    // use the same texture.
    if (m_pobBatchNode) {
        CCSprite* childSprite = dynamic_cast<CCSprite*>(pChild);
        CCAssert(childSprite, "CCSprite only supports CCSprites as children when using CCSpriteBatchNode");
        CCAssert(childSprite->getTexture() == m_pobTextureAtlas->getTexture(),
                 "CCSprite is not using the same texture as the batch node");
        CCNode::addChild(pChild, zOrder, tag);
        m_pobBatchNode->appendChild(childSprite);
        if (!m_bReorderChildDirty) setReorderChildDirtyRecursively();
    } else {
        CCNode::addChild(pChild, zOrder, tag);
    }
    // Lets the recursive walks over dirty flags and transforms skip sprites that never had
    // children.
    m_bHasChildren = true;
}

void CCSprite::reorderChild(CCNode* pChild, int zOrder) {
    CCAssert(pChild != nullptr, "Child must be non-NULL");
    // An unchanged order costs nothing and leaves the batch node's order alone.
    if (zOrder == pChild->getZOrder()) return;
    if (m_pobBatchNode && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    CCNode::reorderChild(pChild, zOrder);
}

void CCSprite::removeChild(CCNode* pChild, bool bCleanup) {
    // A null child, or one that belongs to another parent, is ignored, so a foreign sprite's quad
    // is not taken out of the atlas.
    if (!pChild || pChild->getParent() != this) return;
    if (m_pobBatchNode) {
        CCSprite* childSprite = dynamic_cast<CCSprite*>(pChild);
        // Done before the base class drops the child, which may free it if the parent held the
        // last reference.
        if (childSprite) m_pobBatchNode->removeSpriteFromAtlas(childSprite);
    }
    CCNode::removeChild(pChild, bCleanup);
}

void CCSprite::removeAllChildrenWithCleanup(bool bCleanup) {
    if (m_pobBatchNode) {
        CCSpriteBatchNode* batch = m_pobBatchNode;
        // The quads leave the atlas while the children still exist; the base class then lets go of
        // the children themselves.
        ccsprite_detail::forEachSpriteChild(
            m_pChildren, [batch](CCSprite* child) { batch->removeSpriteFromAtlas(child); });
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    m_bHasChildren = false;
}

void CCSprite::sortAllChildren() {
    if (m_bReorderChildDirty) CCNode::sortAllChildren();
    // Inside a batch the walk goes on whatever this sprite's own flag says, so grandchildren that
    // are out of order get sorted too.
    if (m_pobBatchNode) {
        ccsprite_detail::forEachSpriteChild(m_pChildren, [](CCSprite* child) { child->sortAllChildren(); });
    }
}

void CCSprite::setReorderChildDirtyRecursively() {
    if (m_bReorderChildDirty) return;
    m_bReorderChildDirty = true;
    // Marks the sprite ancestors up to the batch node and stops at a parent that is not a sprite.
    // An ancestor already marked returns at once, which cuts short the repeated visits.
    for (CCNode* node = m_pParent; node && node != m_pobBatchNode; node = node->getParent()) {
        CCSprite* sprite = dynamic_cast<CCSprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
    if (m_pobBatchNode) m_pobBatchNode->reorderBatch(true);
}

// ---- transform setters: a batched sprite rewrites its quad ----

void CCSprite::setPosition(const CCPoint& pos) {
    CCNode::setPosition(pos);
    // No geometry is computed in the setter. Ten moves before the next updateTransform() cost a
    // single rewrite of the quad.
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setRotation(float fRotation) {
    CCNode::setRotation(fRotation);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setSkewX(float sx) {
    CCNode::setSkewX(sx);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setSkewY(float sy) {
    CCNode::setSkewY(sy);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setScaleX(float fScaleX) {
    CCNode::setScaleX(fScaleX);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setScaleY(float fScaleY) {
    CCNode::setScaleY(fScaleY);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setScale(float fScale) {
    CCNode::setScale(fScale);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setScale(float fScaleX, float fScaleY) {
    CCNode::setScale(fScaleX, fScaleY);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setVertexZ(float fVertexZ) {
    CCNode::setVertexZ(fVertexZ);
    // updateTransform() writes this depth into the four vertices, so a batched quad must be
    // rewritten for it as well.
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setAnchorPoint(const CCPoint& anchor) {
    CCNode::setAnchorPoint(anchor);
    // The anchor point shifts the translation in nodeToParentTransform(), so the quad moves
    // although the position stays the same.
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::ignoreAnchorPointForPosition(bool value) {
    CCNode::ignoreAnchorPointForPosition(value);
    setDirtyRecursivelyWhenTransformChanges();
}

void CCSprite::setVisible(bool bVisible) {
    CCNode::setVisible(bVisible);
    // Visibility is not part of the matrix, but updateTransform() has to collapse the batched quad
    // or bring it back, and those of the children with it.
    setDirtyRecursivelyWhenTransformChanges();
}

}  // namespace cocos2d

/*
 * Draws an image at any size by cutting it into nine sprites: corners keep their size, edges
 * stretch along one axis and the centre along both. The create and init variants lead to
 * updateWithBatchNode, which cuts the image and puts the pieces into one batch node, the child of
 * this node. updatePositions then places and scales them from the content size. Changing the
 * insets or the frame rebuilds the pieces, so colour, opacity and centre visibility are kept in
 * members and applied again. Without an image there are no pieces, and the setters must cope with
 * that.
 */
#include "extensions/CCScale9Sprite.h"

#include <algorithm>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteBatchNode.h"
#include "cocos2d/CCSpriteFrame.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTexture2D.h"

NS_CC_EXT_BEGIN

namespace ccscale9sprite_detail {

const unsigned int kPieceBatchCapacity = 9;

// The lower bound is applied last, so lo is the result when hi lies below it.
float clampTo(float v, float lo, float hi) {
    return std::max(lo, std::min(v, hi));
}

// A piece given in the image's own space (x from the left, y from the top)
// as the texture rect of a sprite. A rotated image lies in the texture turned
// a quarter clockwise: its top row runs down the region's right column.
CCRect pieceTextureRect(const CCRect& imageRect, bool rotated, float x, float y, float w, float h) {
    if (!rotated) return CCRect(imageRect.origin.x + x, imageRect.origin.y + y, w, h);
    // For a rotated image 100 wide and 40 high at the texture's origin, the piece x 10, y 0, w 30,
    // h 12 starts at x = 40 - 0 - 12 = 28, y = 10. Width and height stay in the image's own
    // orientation; the rotated flag given to the sprite accounts for the turn.
    return CCRect(imageRect.origin.x + (imageRect.size.height - y - h), imageRect.origin.y + x, w, h);
}

// Stretch of a piece of the given extent to fill room; nothing to stretch
// (or no room) gives 0 rather than a division by zero or a mirror image.
float stretchOf(float room, float extent) {
    // Room 150 for a piece of 30 gives 5; room -10 gives 0, so the piece vanishes.
    if (extent <= 0.0f || room <= 0.0f) return 0.0f;
    return room / extent;
}

// Common end of the create functions: the object comes back autoreleased when its init succeeded,
// otherwise it is disposed of and the caller gets nullptr.
template <typename T>
T* finishCreate(T* object, bool ok) {
    if (ok) {
        object->autorelease();
        return object;
    }
    CCReleaseFailedInit(object);
    return nullptr;
}

}  // namespace ccscale9sprite_detail

// Starts without an image. m_bOpacityModifyRGBSet stays false until setOpacityModifyRGB is called,
// which leaves the pieces with the setting their own init gave them.
CCScale9Sprite::CCScale9Sprite()
    : m_pScale9Image(nullptr),
      m_spriteRect(CCRectZero),
      m_bSpriteFrameRotated(false),
      m_capInsets(CCRectZero),
      m_capInsetsInternal(CCRectZero),
      m_originalSize(CCSizeZero),
      m_preferredSize(CCSizeZero),
      m_insetLeft(0),
      m_insetTop(0),
      m_insetRight(0),
      m_insetBottom(0),
      m_bShowCenter(true),
      m_bPositionsAreDirty(false),
      m_tColor(ccWHITE),
      m_cOpacity(255),
      m_bOpacityModifyRGB(false),
      m_bOpacityModifyRGBSet(false) {
    std::fill(m_pPieces, m_pPieces + kPieceCount, nullptr);
}

CCScale9Sprite::~CCScale9Sprite() {
    // This node holds a reference to each piece besides the one the batch node holds as parent.
    for (CCSprite*& piece : m_pPieces) CC_SAFE_RELEASE_NULL(piece);
    CC_SAFE_RELEASE(m_pScale9Image);
}

// ---- creation ----

CCScale9Sprite* CCScale9Sprite::create() {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->init());
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, const CCRect& rect, const CCRect& capInsets) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithFile(file, rect, capInsets));
}

CCScale9Sprite* CCScale9Sprite::create(const char* file, const CCRect& rect) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithFile(file, rect));
}

CCScale9Sprite* CCScale9Sprite::create(const CCRect& capInsets, const char* file) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithFile(capInsets, file));
}

CCScale9Sprite* CCScale9Sprite::create(const char* file) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithFile(file));
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithSpriteFrame(spriteFrame, capInsets));
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithSpriteFrame(spriteFrame));
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithSpriteFrameName(spriteFrameName, capInsets));
}

CCScale9Sprite* CCScale9Sprite::createWithSpriteFrameName(const char* spriteFrameName) {
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(sprite, sprite->initWithSpriteFrameName(spriteFrameName));
}

// Succeeds without an image; pieces appear once updateWithBatchNode or setSpriteFrame supplies
// one.
bool CCScale9Sprite::init() {
    return initWithBatchNode(nullptr, CCRectZero, CCRectZero);
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rect, bool rotated,
                                       const CCRect& capInsets) {
    // A null batch node is accepted and gives an empty sprite, while one that updateWithBatchNode
    // refuses makes the whole init fail.
    if (batchnode && !updateWithBatchNode(batchnode, rect, rotated, capInsets)) return false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    return true;
}

bool CCScale9Sprite::initWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rect, const CCRect& capInsets) {
    return initWithBatchNode(batchnode, rect, false, capInsets);
}

// The other file variants end here. A zero rect stands for the whole texture and zero insets for a
// cut into thirds; both are resolved in updateWithBatchNode.
bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets) {
    if (!file || !*file) return false;
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::create(file, ccscale9sprite_detail::kPieceBatchCapacity);
    if (!batchnode) {
        CCLog("CCScale9Sprite: cannot load %s", file);
        return false;
    }
    return initWithBatchNode(batchnode, rect, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file, const CCRect& rect) {
    return initWithFile(file, rect, CCRectZero);
}

bool CCScale9Sprite::initWithFile(const CCRect& capInsets, const char* file) {
    return initWithFile(file, CCRectZero, capInsets);
}

bool CCScale9Sprite::initWithFile(const char* file) {
    return initWithFile(file, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets) {
    if (!spriteFrame || !spriteFrame->getTexture()) return false;
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(),
                                                                        ccscale9sprite_detail::kPieceBatchCapacity);
    if (!batchnode) return false;
    // Of the frame, only texture, rect and rotation are used.
    return initWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), capInsets);
}

bool CCScale9Sprite::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
    return initWithSpriteFrame(spriteFrame, CCRectZero);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets) {
    if (!spriteFrameName) return false;
    CCSpriteFrame* frame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteFrameName);
    if (!frame) {
        CCLog("CCScale9Sprite: no sprite frame %s", spriteFrameName);
        return false;
    }
    return initWithSpriteFrame(frame, capInsets);
}

bool CCScale9Sprite::initWithSpriteFrameName(const char* spriteFrameName) {
    return initWithSpriteFrameName(spriteFrameName, CCRectZero);
}

// Makes a second sprite from the same image with other insets. Size, colour, opacity and centre
// visibility are not carried over: the new one starts at the image's own size. Gives nullptr when
// this sprite has no image.
CCScale9Sprite* CCScale9Sprite::resizableSpriteWithCapInsets(const CCRect& capInsets) {
    if (!m_pScale9Image || !m_pScale9Image->getTexture()) return nullptr;
    // A batch node of its own: the pieces of this sprite stay where they are.
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(m_pScale9Image->getTexture(),
                                                                        ccscale9sprite_detail::kPieceBatchCapacity);
    if (!batchnode) return nullptr;
    CCScale9Sprite* sprite = new CCScale9Sprite();
    return ccscale9sprite_detail::finishCreate(
        sprite, sprite->initWithBatchNode(batchnode, m_spriteRect, m_bSpriteFrameRotated, capInsets));
}

// ---- pieces ----

void CCScale9Sprite::releasePieces() {
    // Dropping these references does not yet remove the pieces from the batch node; the call below
    // does that.
    for (CCSprite*& piece : m_pPieces) CC_SAFE_RELEASE_NULL(piece);
    if (m_pScale9Image) {
        m_pScale9Image->removeAllChildrenWithCleanup(true);
        // The batch node may not have been added here, so the parent is checked first. Our own
        // reference goes last, keeping the node alive through the removal.
        if (m_pScale9Image->getParent() == this) removeChild(m_pScale9Image, true);
        CC_SAFE_RELEASE_NULL(m_pScale9Image);
    }
}

// Replaces image and pieces in one go. The checks come before any change, so a refused batch node
// leaves the present image as it was. On success content size and preferred size become the size
// of rect; a caller that wants to keep them must save and restore them, as setCapInsets does.
bool CCScale9Sprite::updateWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rectIn, bool rotated,
                                         const CCRect& capInsets) {
    using namespace ccscale9sprite_detail;
    if (!batchnode || !batchnode->getTexture()) return false;
    // A node has one parent, so a batch node in use elsewhere is refused. Having this node as
    // parent is fine: setCapInsets passes the present one back in.
    if (batchnode->getParent() && batchnode->getParent() != this) return false;

    // Held across the release: it may be the batch node in use now.
    batchnode->retain();
    releasePieces();
    m_pScale9Image = batchnode;  // takes the reference above
    // A batch node handed in by a caller may already hold sprites of its own; the nine pieces must
    // be its only children.
    m_pScale9Image->removeAllChildrenWithCleanup(true);

    CCTexture2D* texture = m_pScale9Image->getTexture();
    CCRect rect = rectIn;
    if (rect.equals(CCRectZero)) rect = CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height);

    m_spriteRect = rect;
    m_bSpriteFrameRotated = rotated;
    // The image's own size, before any stretching; with a rotated image this is the upright size,
    // not that of the region in the texture.
    m_originalSize = rect.size;
    m_preferredSize = m_originalSize;
    m_capInsets = capInsets;

    const float w = rect.size.width;
    const float h = rect.size.height;
    CCRect insets = capInsets;
    // Thirds: an image of 90 x 60 gets a centre of 30 x 20 starting at 30, 20.
    if (insets.equals(CCRectZero)) insets = CCRect(w / 3, h / 3, w / 3, h / 3);
    // Insets reaching outside the image are cut at its edges.
    const float leftW = clampTo(insets.origin.x, 0, w);
    // With w 100, an inset starting at 80 and 50 wide gives left 80, centre 20 and right 0. The
    // three widths add up to w, and none is negative.
    const float centreW = clampTo(insets.size.width, 0, w - leftW);
    const float rightW = w - leftW - centreW;
    const float topH = clampTo(insets.origin.y, 0, h);
    const float centreH = clampTo(insets.size.height, 0, h - topH);
    const float bottomH = h - topH - centreH;
    // m_capInsets keeps what was asked for, this one what was really cut.
    m_capInsetsInternal = CCRect(leftW, topH, centreW, centreH);

    // One piece in the image's own space, measured from its top left corner, with its drawing
    // order within the batch node.
    struct Cut {
        Piece piece;
        float x, y, w, h;
        int z;
    };
    const float midX = leftW, rightX = leftW + centreW;
    const float midY = topH, bottomY = topH + centreH;
    // Edges over the centre, corners over the edges.
    const Cut cuts[kPieceCount] = {
        {kPieceCentre, midX, midY, centreW, centreH, 0},     {kPieceTop, midX, 0, centreW, topH, 1},
        {kPieceLeft, 0, midY, leftW, centreH, 1},            {kPieceRight, rightX, midY, rightW, centreH, 1},
        {kPieceBottom, midX, bottomY, centreW, bottomH, 1},  {kPieceTopRight, rightX, 0, rightW, topH, 2},
        {kPieceTopLeft, 0, 0, leftW, topH, 2},               {kPieceBottomRight, rightX, bottomY, rightW, bottomH, 2},
        {kPieceBottomLeft, 0, bottomY, leftW, bottomH, 2},
    };
    for (const Cut& cut : cuts) {
        CCSprite* piece = new CCSprite();
        // Pieces of zero width or height are created as well, since updatePositions needs all nine
        // to be present.
        piece->initWithTexture(texture, pieceTextureRect(rect, rotated, cut.x, cut.y, cut.w, cut.h), rotated);
        // With the anchor at the lower left corner, updatePositions can place pieces by that
        // corner and scaling grows them right and up.
        piece->setAnchorPoint(CCPointZero);
        m_pScale9Image->addChild(piece, cut.z, cut.piece);
        m_pPieces[cut.piece] = piece;  // keeps the reference of new
    }
    m_pPieces[kPieceCentre]->setVisible(m_bShowCenter);

    // Applied only when someone chose a value; otherwise the pieces keep what initWithTexture gave
    // them.
    if (m_bOpacityModifyRGBSet) {
        for (CCSprite* piece : m_pPieces) piece->setOpacityModifyRGB(m_bOpacityModifyRGB);
    }
    // Colour and opacity may have been set before there was an image, or on the pieces just
    // released.
    for (CCSprite* piece : m_pPieces) {
        piece->setOpacity(m_cOpacity);
        piece->setColor(m_tColor);
    }

    addChild(m_pScale9Image);
    // Also places the pieces through updatePositions, so it has to come after all nine exist.
    setContentSize(rect.size);
    return true;
}

// Swaps the image, cutting the new one into thirds. Earlier insets are dropped, and the content
// size becomes that of the new frame.
void CCScale9Sprite::setSpriteFrame(CCSpriteFrame* spriteFrame) {
    if (!spriteFrame || !spriteFrame->getTexture()) return;
    CCSpriteBatchNode* batchnode = CCSpriteBatchNode::createWithTexture(spriteFrame->getTexture(),
                                                                        ccscale9sprite_detail::kPieceBatchCapacity);
    if (!batchnode) return;
    if (!updateWithBatchNode(batchnode, spriteFrame->getRect(), spriteFrame->isRotated(), CCRectZero)) return;
    // Cleared only after the swap worked; a later setInsetLeft then starts from zero on the other
    // sides.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0;
}

// The caller gets no reference of its own, and the next change of image or insets releases the
// piece. Without an image the result is nullptr.
CCSprite* CCScale9Sprite::getPiece(Piece piece) const {
    if (piece < kPieceCentre || piece >= kPieceCount) return nullptr;
    return m_pPieces[piece];
}

// ---- size ----

void CCScale9Sprite::setContentSize(const CCSize& size) {
    CCNode::setContentSize(size);
    // Stays set when there are no pieces yet, so visit tries again.
    m_bPositionsAreDirty = true;
    updatePositions();
}

void CCScale9Sprite::updatePositions() {
    using namespace ccscale9sprite_detail;
    for (CCSprite* piece : m_pPieces) {
        if (!piece) return;
    }
    m_bPositionsAreDirty = false;

    // Piece sizes are read unscaled, so repeated calls do not build on earlier stretching.
    // Positions count from the lower left corner, unlike the cuts, which count from the top.
    const CCSize size = m_obContentSize;
    const CCSize centre = m_pPieces[kPieceCentre]->getContentSize();
    const float leftW = m_pPieces[kPieceBottomLeft]->getContentSize().width;
    const float rightW = m_pPieces[kPieceTopRight]->getContentSize().width;
    const float bottomH = m_pPieces[kPieceBottomLeft]->getContentSize().height;
    const float topH = m_pPieces[kPieceTopLeft]->getContentSize().height;

    // An image of 90 x 60 cut into thirds and shown at 210 x 100 gets (210 - 60) / 30 = 5 across
    // and (100 - 40) / 20 = 3 up, which puts rightX at 30 + 150 = 180 and topY at 20 + 60 = 80.
    const float horizontalScale = stretchOf(size.width - leftW - rightW, centre.width);
    const float verticalScale = stretchOf(size.height - bottomH - topH, centre.height);
    // When the corners alone need more than the size offers, this is 0: the right corners stand
    // directly beside the left ones and the sprite is drawn larger than its content size. Corners
    // 30 wide in a width of 50 still cover 60.
    const float stretchedW = centre.width * horizontalScale;
    const float stretchedH = centre.height * verticalScale;
    const float rightX = leftW + stretchedW;
    const float topY = bottomH + stretchedH;

    m_pPieces[kPieceCentre]->setScaleX(horizontalScale);
    m_pPieces[kPieceCentre]->setScaleY(verticalScale);
    m_pPieces[kPieceCentre]->setPosition(CCPoint(leftW, bottomH));

    m_pPieces[kPieceBottomLeft]->setPosition(CCPoint(0, 0));
    m_pPieces[kPieceBottomRight]->setPosition(CCPoint(rightX, 0));
    m_pPieces[kPieceTopLeft]->setPosition(CCPoint(0, topY));
    m_pPieces[kPieceTopRight]->setPosition(CCPoint(rightX, topY));

    m_pPieces[kPieceLeft]->setPosition(CCPoint(0, bottomH));
    m_pPieces[kPieceLeft]->setScaleY(verticalScale);
    m_pPieces[kPieceRight]->setPosition(CCPoint(rightX, bottomH));
    m_pPieces[kPieceRight]->setScaleY(verticalScale);
    m_pPieces[kPieceBottom]->setPosition(CCPoint(leftW, 0));
    m_pPieces[kPieceBottom]->setScaleX(horizontalScale);
    m_pPieces[kPieceTop]->setPosition(CCPoint(leftW, topY));
    m_pPieces[kPieceTop]->setScaleX(horizontalScale);
}

void CCScale9Sprite::visit() {
    if (m_bPositionsAreDirty) updatePositions();
    CCNode::visit();
}

void CCScale9Sprite::setPreferredSize(const CCSize& size) {
    setContentSize(size);
    // Stored after the resize has gone through, and kept when setCapInsets rebuilds the pieces.
    m_preferredSize = size;
}

// Insets belong to the cut, so the pieces are made anew from the same batch node and rect. Without
// an image the call has no effect.
void CCScale9Sprite::setCapInsets(const CCRect& capInsets) {
    if (!m_pScale9Image) return;
    // Copies, because updateWithBatchNode resets both members to the image's size.
    const CCSize contentSize = m_obContentSize;
    const CCSize preferredSize = m_preferredSize;
    if (!updateWithBatchNode(m_pScale9Image, m_spriteRect, m_bSpriteFrameRotated, capInsets)) return;
    setContentSize(contentSize);
    m_preferredSize = preferredSize;
}

void CCScale9Sprite::updateCapInset() {
    CCRect insets = CCRectZero;
    if (m_insetLeft != 0 || m_insetTop != 0 || m_insetRight != 0 || m_insetBottom != 0) {
        // Turns the distances from the four sides into the centre's rect. On a 90 x 60 image, left
        // 10, right 20, top 5 and bottom 5 give a centre at 10, 5 of 60 x 50. If left and right
        // together exceed the width, the negative centre is cut to 0 and the right piece gets what
        // the left one leaves. Four zeros keep the zero rect, hence thirds.
        insets = CCRect(m_insetLeft, m_insetTop, m_spriteRect.size.width - m_insetLeft - m_insetRight,
                        m_spriteRect.size.height - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

void CCScale9Sprite::setInsetLeft(float value) {
    m_insetLeft = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetTop(float value) {
    m_insetTop = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetRight(float value) {
    m_insetRight = value;
    updateCapInset();
}

void CCScale9Sprite::setInsetBottom(float value) {
    m_insetBottom = value;
    updateCapInset();
}

void CCScale9Sprite::setShowCenter(bool show) {
    // Remembered even without pieces; updateWithBatchNode applies it to the next centre.
    m_bShowCenter = show;
    if (m_pPieces[kPieceCentre]) m_pPieces[kPieceCentre]->setVisible(show);
}

// ---- colour ----

void CCScale9Sprite::setColor(const ccColor3B& color) {
    m_tColor = color;
    for (CCSprite* piece : m_pPieces) {
        if (piece) piece->setColor(color);
    }
}

void CCScale9Sprite::setOpacity(GLubyte opacity) {
    m_cOpacity = opacity;
    for (CCSprite* piece : m_pPieces) {
        if (piece) piece->setOpacity(opacity);
    }
}

void CCScale9Sprite::setOpacityModifyRGB(bool bValue) {
    m_bOpacityModifyRGB = bValue;
    // Marks a deliberate choice, even of false, so that pieces made later receive it too.
    m_bOpacityModifyRGBSet = true;
    for (CCSprite* piece : m_pPieces) {
        if (piece) piece->setOpacityModifyRGB(bValue);
    }
}

NS_CC_EXT_END

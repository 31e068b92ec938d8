#pragma once
// A nine-slice sprite: an image cut by its cap insets into corners, edges and
// a centre. Resizing stretches the centre (both ways) and the edges (along
// their length); the corners keep their size. The nine pieces are sprites of
// one batch node, so the whole frame draws in one call.
//
// A zero texture rect means the whole texture (or frame); zero cap insets mean
// the centre third on each axis. Cap insets are in the image's own points,
// origin at its top-left (as images are read): origin.x is the left column's
// width, origin.y the top row's height, size the centre's size.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/ccTypes.h"
#include "extensions/ExtensionMacros.h"

namespace cocos2d {
class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;
}  // namespace cocos2d

NS_CC_EXT_BEGIN

class CCScale9Sprite : public CCNode, public CCRGBAProtocol {
public:
    // The pieces, also their tags inside the batch node.
    enum Piece {
        kPieceCentre = 0,
        kPieceTop,
        kPieceLeft,
        kPieceRight,
        kPieceBottom,
        kPieceTopRight,
        kPieceTopLeft,
        kPieceBottomRight,
        kPieceBottomLeft,
        kPieceCount
    };

    CCScale9Sprite();
    ~CCScale9Sprite() override;

    // Autoreleased; null when the file does not load or the frame is null or unknown.
    static CCScale9Sprite* create();
    static CCScale9Sprite* create(const char* file, const CCRect& rect, const CCRect& capInsets);
    static CCScale9Sprite* create(const char* file, const CCRect& rect);
    static CCScale9Sprite* create(const CCRect& capInsets, const char* file);
    static CCScale9Sprite* create(const char* file);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);

    // Without an image: an empty node until setSpriteFrame gives one.
    bool init() override;
    // A null batch node initialises an empty nine-slice sprite (true).
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rect, bool rotated,
                                   const CCRect& capInsets);
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rect, const CCRect& capInsets);
    // False when the file does not load.
    virtual bool initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets);
    virtual bool initWithFile(const char* file, const CCRect& rect);
    virtual bool initWithFile(const CCRect& capInsets, const char* file);
    virtual bool initWithFile(const char* file);
    // False for a null frame or an unknown frame name.
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);

    // A new autoreleased nine-slice sprite of the same image with other insets
    // (its own batch node), or null when this one has no image.
    CCScale9Sprite* resizableSpriteWithCapInsets(const CCRect& capInsets);

    // Rebuilds the nine pieces from the batch node's texture. The content size
    // becomes the rect's size. False for a null batch node, one without a
    // texture or one that belongs to another parent.
    virtual bool updateWithBatchNode(CCSpriteBatchNode* batchnode, const CCRect& rect, bool rotated,
                                     const CCRect& capInsets);
    // Takes the frame's image with centre-third insets; the inset values go to 0.
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);

    // Places and stretches the pieces to fill the size.
    void setContentSize(const CCSize& size) override;
    void visit() override;

    // The image rect's size.
    const CCSize& getOriginalSize() const { return m_originalSize; }
    // Sets the content size and remembers it.
    virtual void setPreferredSize(const CCSize& size);
    const CCSize& getPreferredSize() const { return m_preferredSize; }
    // Cuts the image again; content and preferred size stay.
    virtual void setCapInsets(const CCRect& capInsets);
    const CCRect& getCapInsets() const { return m_capInsets; }
    // Insets from each side of the image; all four 0 means centre thirds.
    virtual void setInsetLeft(float value);
    virtual void setInsetTop(float value);
    virtual void setInsetRight(float value);
    virtual void setInsetBottom(float value);
    float getInsetLeft() const { return m_insetLeft; }
    float getInsetTop() const { return m_insetTop; }
    float getInsetRight() const { return m_insetRight; }
    float getInsetBottom() const { return m_insetBottom; }

    // Hides or shows the centre piece (frames drawn without their middle); kept
    // when the pieces are rebuilt.
    void setShowCenter(bool show);
    bool isShowCenter() const { return m_bShowCenter; }

    // ---- colour (CCRGBAProtocol): given to every piece ----
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_tColor; }
    GLubyte getOpacity() override { return m_cOpacity; }
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool bValue) override;
    bool isOpacityModifyRGB() override { return m_bOpacityModifyRGB; }

    // The piece sprite, null before an image is set.
    CCSprite* getPiece(Piece piece) const;
    CCSpriteBatchNode* getBatchNode() const { return m_pScale9Image; }

protected:
    void updateCapInset();
    void updatePositions();
    void releasePieces();

    CCSpriteBatchNode* m_pScale9Image;  // retained; also a child
    CCSprite* m_pPieces[kPieceCount];   // retained; children of the batch node
    CCRect m_spriteRect;
    bool m_bSpriteFrameRotated;
    CCRect m_capInsets;          // as given
    CCRect m_capInsetsInternal;  // as cut
    CCSize m_originalSize;
    CCSize m_preferredSize;
    float m_insetLeft;
    float m_insetTop;
    float m_insetRight;
    float m_insetBottom;
    bool m_bShowCenter;
    bool m_bPositionsAreDirty;
    ccColor3B m_tColor;
    GLubyte m_cOpacity;
    bool m_bOpacityModifyRGB;
    bool m_bOpacityModifyRGBSet;  // only an explicit choice overrides the pieces' own
};

NS_CC_EXT_END

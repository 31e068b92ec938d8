#pragma once
// A textured quad: a rectangle of a texture (possibly a rotated, trimmed
// frame of a sprite sheet) with colour, opacity, flips and a blend function.
// A sprite draws itself, or, as a descendant of a CCSpriteBatchNode, keeps
// its quad in the batch node's atlas and is drawn with its siblings in one
// call. Geometry is computed with or without a GL context.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/ccQuadTypes.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

// Atlas index of a sprite that is not in a batch node.
#define CCSpriteIndexNotInitialized 0xffffffff

class CCSprite : public CCNode, public CCRGBAProtocol, public CCBlendProtocol {
public:
    // Autoreleased; null when the file cannot be loaded or the frame is
    // null or unknown. A null texture gives the white texture.
    static CCSprite* create();
    static CCSprite* create(const char* pszFileName);
    static CCSprite* create(const char* pszFileName, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* pTexture);
    static CCSprite* createWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    // The frame is looked up in CCSpriteFrameCache.
    static CCSprite* createWithSpriteFrameName(const char* pszSpriteFrameName);

    CCSprite();
    ~CCSprite() override;

    // The shared 2 x 2 white texture ("cc_2x2_white_image" in the texture
    // cache) and an empty rect: with setTextureRect and setColor it draws a
    // rectangle of its colour.
    bool init() override;
    // The whole texture.
    virtual bool initWithTexture(CCTexture2D* pTexture);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    // rect is in points and gives the size shown. With rotated the texture
    // holds that image turned a quarter clockwise (as sprite sheets pack it):
    // the region used starts at rect's origin and is rect.size.height wide
    // and rect.size.width high.
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    virtual bool initWithSpriteFrameName(const char* pszSpriteFrameName);
    // The texture comes from CCTextureCache::addImage.
    virtual bool initWithFile(const char* pszFilename);
    virtual bool initWithFile(const char* pszFilename, const CCRect& rect);

    // ---- node ----
    void draw() override;

    using CCNode::addChild;
    void addChild(CCNode* pChild, int zOrder, int tag) override;
    using CCNode::removeChild;
    void removeChild(CCNode* pChild, bool bCleanup) override;
    void removeAllChildrenWithCleanup(bool bCleanup) override;
    void reorderChild(CCNode* pChild, int zOrder) override;
    void sortAllChildren() override;

    using CCNode::setPosition;
    void setPosition(const CCPoint& pos) override;
    void setRotation(float fRotation) override;
    void setSkewX(float sx) override;
    void setSkewY(float sy) override;
    void setScaleX(float fScaleX) override;
    void setScaleY(float fScaleY) override;
    using CCNode::setScale;
    void setScale(float fScale) override;
    void setScale(float fScaleX, float fScaleY) override;
    void setVertexZ(float fVertexZ) override;
    void setAnchorPoint(const CCPoint& anchor) override;
    void ignoreAnchorPointForPosition(bool value) override;
    void setVisible(bool bVisible) override;

    // ---- texture ----
    // Null takes the white texture. A sprite in a batch node keeps the batch
    // node's texture (asking for another is a programming error).
    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture();

    // The rect of the texture shown, in points; content size becomes its size.
    virtual void setTextureRect(const CCRect& rect);
    // untrimmedSize becomes the content size; the rect sits in it by the
    // frame's offset.
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    // Only the vertex rectangle; texture coordinates stay.
    virtual void setVertexRect(const CCRect& rect);
    const CCRect& getTextureRect() { return m_obRect; }
    bool isTextureRectRotated() { return m_bRectRotated; }

    // ---- frames ----
    // Takes the frame's texture, rect, rotation, offset and original size.
    virtual void setDisplayFrame(CCSpriteFrame* pNewFrame);
    // Whether the sprite shows this frame's rect of this frame's texture.
    virtual bool isFrameDisplayed(CCSpriteFrame* pFrame);
    // A new autoreleased frame of what the sprite shows now.
    virtual CCSpriteFrame* displayFrame();
    // Frame frameIndex of the named animation of CCAnimationCache.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

    // ---- flips ----
    void setFlipX(bool bFlipX);
    bool isFlipX() { return m_bFlipX; }
    void setFlipY(bool bFlipY);
    bool isFlipY() { return m_bFlipY; }

    // ---- colour (CCRGBAProtocol) ----
    void setColor(const ccColor3B& color3) override;
    // The colour set, whatever the opacity.
    const ccColor3B& getColor() override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;
    // With it on the vertex colour is the colour times opacity / 255 (for
    // textures with premultiplied alpha). The default follows the texture.
    void setOpacityModifyRGB(bool bValue) override;
    bool isOpacityModifyRGB() override;
    // The colour written to the quad's vertices (premultiplied when opacity modifies RGB).
    const ccColor3B& getDisplayedColor() { return m_sColor; }
    GLubyte getDisplayedOpacity() { return m_nOpacity; }

    // ---- blend (CCBlendProtocol) ----
    // Default, set with each new texture: {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    // for a texture with premultiplied alpha, {GL_SRC_ALPHA,
    // GL_ONE_MINUS_SRC_ALPHA} otherwise (the white texture among them).
    // Ignored inside a batch node, which blends with its own function.
    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }

    // ---- own program ----
    // Marks the sprite as drawn with the program given to it (the grey look):
    // inside a batch node it then draws with that program rather than the
    // batch node's. A sprite on its own always draws with its program.
    void SetUseShader(bool bUseShader) { m_bUseShader = bUseShader; }
    bool IsUseShader() const { return m_bUseShader; }

    // ---- geometry ----
    // Standalone: in the sprite's own space. In a batch node: in the batch
    // node's space, current after updateTransform.
    ccV3F_C4B_T2F_Quad getQuad() { return m_sQuad; }
    // Where the rect's lower-left corner sits in the content (trim offset, flips).
    const CCPoint& getOffsetPosition() { return m_obOffsetPosition; }

    // ---- batch node ----
    CCSpriteBatchNode* getBatchNode() { return m_pobBatchNode; }
    // Null takes the sprite out of batch mode (its quad goes back to local space).
    virtual void setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode);
    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* pobTextureAtlas) { m_pobTextureAtlas = pobTextureAtlas; }
    unsigned int getAtlasIndex() { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int uAtlasIndex) { m_uAtlasIndex = uAtlasIndex; }
    // Dirty: the quad in the atlas must be rewritten by updateTransform.
    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool bDirty) { m_bDirty = bDirty; }
    // Marks this sprite and (when it has any) its sprite descendants dirty.
    virtual void setDirtyRecursively(bool bValue);
    // Batch mode: recomputes the quad in batch-node space when dirty and
    // writes it to the atlas; then its children. Standalone: nothing.
    virtual void updateTransform();
    const CCAffineTransform& getTransformToBatch() { return m_transformToBatch; }

protected:
    void updateColor();
    // Texture coordinates of m_obRect (in pixels) into the quad, with flips.
    virtual void setTextureCoords(CCRect rect);
    virtual void updateBlendFunc();
    // A reorder inside a batch node also makes the batch node re-sort.
    virtual void setReorderChildDirtyRecursively();
    void setDirtyRecursivelyWhenTransformChanges();

    // Batch node.
    CCTextureAtlas* m_pobTextureAtlas;  // weak: the batch node's atlas
    unsigned int m_uAtlasIndex;
    CCSpriteBatchNode* m_pobBatchNode;  // weak
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;  // an ancestor in the batch is hidden
    CCAffineTransform m_transformToBatch;

    // Self-drawing.
    ccBlendFunc m_sBlendFunc;
    CCTexture2D* m_pobTexture;  // retained

    // Texture.
    CCRect m_obRect;
    bool m_bRectRotated;
    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;

    ccV3F_C4B_T2F_Quad m_sQuad;

    // Colour.
    bool m_bOpacityModifyRGB;
    GLubyte m_nOpacity;
    ccColor3B m_sColor;            // as written to the vertices
    ccColor3B m_sColorUnmodified;  // as set

    bool m_bFlipX;
    bool m_bFlipY;

    bool m_bUseShader;

    friend class CCSpriteBatchNode;
};

}  // namespace cocos2d

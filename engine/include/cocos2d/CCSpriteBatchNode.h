#pragma once
// A node whose sprite descendants all use its texture and are drawn in one
// call from its texture atlas. Descendants keep atlas indexes in drawing
// order (children with negative z before their parent).

#include "cocos2d/CCArray.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

#define kDefaultSpriteBatchCapacity 29

class CCSpriteBatchNode : public CCNode, public CCBlendProtocol {
public:
    CCSpriteBatchNode();
    ~CCSpriteBatchNode() override;

    // Autoreleased; null when the texture cannot be had.
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex, unsigned int capacity);
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex);
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity);
    static CCSpriteBatchNode* create(const char* fileImage);

    bool initWithTexture(CCTexture2D* tex, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    bool init() override;

    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* textureAtlas);
    // Every sprite in the batch, in atlas order.
    CCArray* getDescendants() { return m_pobDescendants; }

    // Grows the atlas to (capacity + 1) * 4 / 3 quads.
    void increaseAtlasCapacity();
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    // Puts the sprite (and its sprite descendants) into the atlas at index.
    void insertChild(CCSprite* child, unsigned int index);
    void appendChild(CCSprite* sprite);
    void removeSpriteFromAtlas(CCSprite* sprite);
    // Gives parent and its descendants atlas indexes from index on, in drawing order.
    unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite* pSprite);
    unsigned int lowestAtlasIndexInChild(CCSprite* pSprite);
    unsigned int atlasIndexForChild(CCSprite* sprite, int z);
    // Marks that a descendant's order changed.
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }

    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* texture);
    void setBlendFunc(ccBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_blendFunc; }

    // Children must be CCSprite objects using this node's texture.
    void visit() override;
    using CCNode::addChild;
    void addChild(CCNode* child, int zOrder, int tag) override;
    void reorderChild(CCNode* child, int zOrder) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    // Brings every dirty descendant's quad up to date, then draws the atlas in one call.
    void draw() override;

protected:
    void updateBlendFunc();

    CCTextureAtlas* m_pobTextureAtlas;  // retained
    ccBlendFunc m_blendFunc;
    CCArray* m_pobDescendants;  // retained, in atlas order
};

}  // namespace cocos2d

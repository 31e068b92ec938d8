/*
 * Draws a tree of sprites that share one texture out of a single quad atlas, so the usual case
 * costs one draw call. Adding a sprite appends its quad, and those of its sprite children, to the
 * atlas and marks the order as dirty; visit() later sorts, applies the transform and draws. The
 * flat descendant list, the quads in the atlas and the atlas index stored in a sprite describe the
 * same sequence, so a change to one has to be carried into the other two. An init method must
 * succeed before sprites are added, because it creates the atlas and the list.
 */
#include "cocos2d/CCSpriteBatchNode.h"

#include <climits>
#include <unordered_set>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureAtlas.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

namespace cocos2d {

namespace ccspritebatchnode_detail {

// Sprites the batch node and its sprites hold, in drawing order: children
// with negative z before their parent, the others after it.
void collectInDrawingOrder(CCSprite* sprite, std::vector<CCSprite*>& out) {
    CCArray* children = sprite->getChildren();
    std::vector<CCSprite*> kids;
    if (children) {
        CCObject* object;
        CCARRAY_FOREACH(children, object) {
            // A child that is not a sprite has no quad, so it is passed over together with
            // whatever hangs below it.
            CCSprite* child = dynamic_cast<CCSprite*>(object);
            if (child) kids.push_back(child);
        }
    }
    // The children must already be sorted by z, because the first loop stops at the first one that
    // is not negative. With children at z -2, 0 and 3 the output is the subtree of the first, the
    // sprite itself, then the subtrees of the other two.
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getZOrder() < 0; ++i) collectInDrawingOrder(kids[i], out);
    out.push_back(sprite);
    for (; i < kids.size(); ++i) collectInDrawingOrder(kids[i], out);
}

}  // namespace ccspritebatchnode_detail

CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(nullptr), m_blendFunc{CC_BLEND_SRC, CC_BLEND_DST}, m_pobDescendants(nullptr) {}

CCSpriteBatchNode::~CCSpriteBatchNode() {
    // Sprites that outlive the batch node must not point back at it.
    if (m_pobDescendants) {
        CCObject* object;
        CCARRAY_FOREACH(m_pobDescendants, object) {
            static_cast<CCSprite*>(object)->setBatchNode(nullptr);
        }
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

// The result is autoreleased: a caller that wants to keep it must retain it or add it to a parent.
// A failed init gives null.
CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex, unsigned int capacity) {
    CCSpriteBatchNode* batchNode = new CCSpriteBatchNode();
    if (batchNode->initWithTexture(tex, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    CCReleaseFailedInit(batchNode);
    return nullptr;
}

CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex) {
    return createWithTexture(tex, kDefaultSpriteBatchCapacity);
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
    CCSpriteBatchNode* batchNode = new CCSpriteBatchNode();
    if (batchNode->initWithFile(fileImage, capacity)) {
        batchNode->autorelease();
        return batchNode;
    }
    CCReleaseFailedInit(batchNode);
    return nullptr;
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage) {
    return create(fileImage, kDefaultSpriteBatchCapacity);
}

// The capacity counts quads, and 0 selects the default. The new atlas is completed before the old
// one is released, so a failure leaves the earlier atlas and descendant list in place.
bool CCSpriteBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity) {
    if (!tex) return false;
    m_blendFunc.src = CC_BLEND_SRC;
    m_blendFunc.dst = CC_BLEND_DST;

    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (capacity == 0) capacity = kDefaultSpriteBatchCapacity;
    if (!atlas->initWithTexture(tex, capacity)) {
        atlas->release();
        return false;
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = atlas;
    // Has to follow the assignment above, since it reads the texture through the atlas.
    updateBlendFunc();

    // Room for the children and descendants the atlas has room for.
    if (!m_pChildren) childrenAlloc();
    CC_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = CCArray::createWithCapacity(capacity);
    // The array comes back autoreleased; without this retain it would vanish when the pool drains.
    m_pobDescendants->retain();

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// A texture that can't be loaded arrives in initWithTexture as null and is refused there, so no
// separate check is needed.
bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    if (!fileImage) return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(fileImage);
    return initWithTexture(texture, capacity);
}

// Starts from a texture object with no image in it, so that the atlas can exist at once;
// setTexture can put another in its place later. The 0 turns into the default capacity.
bool CCSpriteBatchNode::init() {
    CCTexture2D* texture = new CCTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
    // The incoming atlas is retained before the old one is let go. The descendant list and the
    // sprites' atlas indexes are not adjusted, so the caller must supply an atlas that matches
    // them.
    if (textureAtlas != m_pobTextureAtlas) {
        CC_SAFE_RETAIN(textureAtlas);
        CC_SAFE_RELEASE(m_pobTextureAtlas);
        m_pobTextureAtlas = textureAtlas;
    }
}

// ---- children ----

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
    CCAssert(child != nullptr, "child should not be null");
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    CCAssert(sprite != nullptr, "CCSpriteBatchNode only supports CCSprites as children");
    // The atlas is drawn with one texture, so a sprite cut from another would show the wrong
    // image.
    CCAssert(sprite->getTexture() == m_pobTextureAtlas->getTexture(),
             "CCSprite is not using the same texture");
    CCNode::addChild(child, zOrder, tag);
    // The quad goes to the end whatever the z order is; the next sort moves it to its drawing
    // position.
    appendChild(sprite);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder) {
    CCAssert(child != nullptr, "the child should not be null");
    // With an unchanged z the base class is not called, so the child keeps its place among
    // brothers of equal z.
    if (zOrder == child->getZOrder()) return;
    CCNode::reorderChild(child, zOrder);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    // Sprites deeper in the tree have another parent and are ignored here.
    if (!child || child->getParent() != this) return;
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    // The atlas is updated first, while the child list still holds the sprite; the base call below
    // may drop the last reference to it.
    if (sprite) removeSpriteFromAtlas(sprite);
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup) {
    if (!m_pChildren) return;
    CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(index));
    if (child) removeChild(child, doCleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // The list is flat, so this reaches nested sprites as well as direct children. It has to run
    // before the list is emptied further down.
    if (m_pobDescendants) {
        CCObject* object;
        CCARRAY_FOREACH(m_pobDescendants, object) {
            static_cast<CCSprite*>(object)->setBatchNode(nullptr);
        }
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    if (m_pobDescendants) m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    CCNode::sortAllChildren();

    std::vector<CCSprite*> order;
    order.reserve(m_pobDescendants->count());
    if (m_pChildren) {
        CCObject* object;
        CCARRAY_FOREACH(m_pChildren, object) {
            CCSprite* child = static_cast<CCSprite*>(object);
            // Grandchildren are put in z order before collecting, because collectInDrawingOrder
            // relies on sorted children.
            child->sortAllChildren();
            ccspritebatchnode_detail::collectInDrawingOrder(child, order);
        }
    }
    // Sprites put into the atlas without joining the tree (insertChild alone) keep their order, last.
    std::unordered_set<CCSprite*> reached(order.begin(), order.end());
    // This is a reference to the array's own storage, which is overwritten in place below.
    std::vector<CCObject*>& items = m_pobDescendants->items();
    for (CCObject* object : items) {
        CCSprite* sprite = static_cast<CCSprite*>(object);
        if (!reached.count(sprite)) order.push_back(sprite);
    }
    // Equal sizes mean that order is a rearrangement of the very same sprites. That keeps the
    // writes below within bounds, and lets the raw pointers be swapped around without touching
    // reference counts.
    CCAssert(order.size() == items.size(),
             "CCSpriteBatchNode: a sprite in the tree is missing from the atlas");

    // Descendants, atlas indexes and quads follow the drawing order.
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();
    for (size_t i = 0; i < order.size(); ++i) {
        items[i] = order[i];
        order[i]->setAtlasIndex(static_cast<unsigned int>(i));
        // Copied from the sprite's own quad and not from another atlas slot, so slots can be
        // overwritten in sequence without losing one that is still needed.
        quads[i] = order[i]->m_sQuad;
    }
    m_bReorderChildDirty = false;
}

// Numbers a subtree from index on and returns the next free number. A parent with children at z -1
// and 1, started at 5, gives 5 to the first child, 6 to itself and 7 to the other, and returns 8.
// Quads and the descendant list are not moved.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* parent, unsigned int index) {
    std::vector<CCSprite*> order;
    ccspritebatchnode_detail::collectInDrawingOrder(parent, order);
    for (CCSprite* sprite : order) {
        // The batch node itself never takes an index.
        if (static_cast<CCNode*>(sprite) == static_cast<CCNode*>(this)) continue;
        sprite->setAtlasIndex(index++);
    }
    return index;
}

// Follows the last child down, level by level, and returns the index of the sprite where the walk
// ends. A last child that is not a sprite ends it at the current one.
unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* pSprite) {
    CCArray* children = pSprite->getChildren();
    if (!children || children->count() == 0) return pSprite->getAtlasIndex();
    CCSprite* last = dynamic_cast<CCSprite*>(children->lastObject());
    return last ? highestAtlasIndexInChild(last) : pSprite->getAtlasIndex();
}

// The same walk through the first child of each level.
unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* pSprite) {
    CCArray* children = pSprite->getChildren();
    if (!children || children->count() == 0) return pSprite->getAtlasIndex();
    CCSprite* first = dynamic_cast<CCSprite*>(children->objectAtIndex(0));
    return first ? lowestAtlasIndexInChild(first) : pSprite->getAtlasIndex();
}

// Works out where a sprite belongs from its parent and the brother before it. The sprite must
// already be in the parent's child list, and those two must already have valid atlas indexes.
unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z) {
    CCNode* parent = sprite->getParent();
    if (!parent || !parent->getChildren()) return 0;
    CCArray* brothers = parent->getChildren();
    const unsigned int childIndex = brothers->indexOfObject(sprite);
    const bool ignoreParent = parent == this;
    CCSprite* previous = nullptr;
    if (childIndex > 0 && childIndex != UINT_MAX)
        previous = dynamic_cast<CCSprite*>(brothers->objectAtIndex(childIndex - 1));

    if (ignoreParent) {
        // Directly under the batch node there is no parent quad to consider: the first child
        // starts at 0, the others go behind the whole subtree of the previous brother.
        if (childIndex == 0 || !previous) return 0;
        return highestAtlasIndexInChild(previous) + 1;
    }

    CCSprite* parentSprite = dynamic_cast<CCSprite*>(parent);
    if (!parentSprite) return 0;
    // For a parent at index 4, a first child with negative z gets 4 and pushes the parent to 5,
    // while one with z 0 or more gets 5.
    if (childIndex == 0 || !previous)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // Same side of the parent as the previous brother: right behind it.
    if ((previous->getZOrder() < 0 && z < 0) || (previous->getZOrder() >= 0 && z >= 0))
        return highestAtlasIndexInChild(previous) + 1;
    // The previous brother lies on the other side of the parent, for example z -1 before z 2, so
    // this sprite comes directly behind the parent.
    return parentSprite->getAtlasIndex() + 1;
}

void CCSpriteBatchNode::increaseAtlasCapacity() {
    const unsigned int capacity = m_pobTextureAtlas->getCapacity();
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The added 1 makes small sizes grow too,
    // since 1 * 4 / 3 would stay 1 in integer arithmetic, whereas (1 + 1) * 4 / 3 is 2. A failed
    // resize is just logged, so callers compare the capacity afterwards.
    const unsigned int quantity = (capacity + 1) * 4 / 3;
    if (!m_pobTextureAtlas->resizeCapacity(quantity)) {
        CCLog("CCSpriteBatchNode: Can't enlarge the atlas from %u to %u quads", capacity, quantity);
    }
}

void CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned int index) {
    CCAssert(index <= m_pobDescendants->count(), "CCSpriteBatchNode::insertChild: index out of range");
    // The next sort puts the atlas back in drawing order whatever index was asked for.
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);

    // The assert stops a resize that gained nothing, which would otherwise keep this loop running.
    while (m_pobTextureAtlas->getTotalQuads() >= m_pobTextureAtlas->getCapacity()) {
        const unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        CCAssert(m_pobTextureAtlas->getCapacity() > before,
                 "CCSpriteBatchNode: not enough memory for the atlas");
    }
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    m_pobDescendants->insertObject(sprite, index);

    // Everything behind it moves up one.
    const unsigned int count = m_pobDescendants->count();
    // Starts behind the new sprite, which already has its index. After an insert at 1, the sprites
    // formerly at 1 and 2 carry 2 and 3.
    for (unsigned int i = index + 1; i < count; ++i) {
        CCSprite* later = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
        later->setAtlasIndex(later->getAtlasIndex() + 1);
    }

    CCArray* children = sprite->getChildren();
    if (children) {
        CCObject* object;
        CCARRAY_FOREACH(children, object) {
            CCSprite* child = dynamic_cast<CCSprite*>(object);
            // atlasIndexForChild reads the indexes of the parent and of earlier brothers, so the
            // shift above must be finished before the children go in.
            if (child) insertChild(child, atlasIndexForChild(child, child->getZOrder()));
        }
    }
}

// Unlike insertChild this shifts nothing, as the sprite and its subtree go to the end. With three
// quads present, the sprite gets 3 and two children 4 and 5, even if one has a negative z; the
// dirty flag leaves the proper order to the next sort.
void CCSpriteBatchNode::appendChild(CCSprite* sprite) {
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    while (m_pobTextureAtlas->getTotalQuads() >= m_pobTextureAtlas->getCapacity()) {
        const unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        CCAssert(m_pobTextureAtlas->getCapacity() > before,
                 "CCSpriteBatchNode: not enough memory for the atlas");
    }

    m_pobDescendants->addObject(sprite);
    // Taken after the sprite was added, so it equals the former count and is the first free slot
    // in the atlas as well.
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    CCArray* children = sprite->getChildren();
    if (children) {
        CCObject* object;
        CCARRAY_FOREACH(children, object) {
            CCSprite* child = dynamic_cast<CCSprite*>(object);
            if (child) appendChild(child);
        }
    }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite) {
    const unsigned int index = m_pobDescendants->indexOfObject(sprite);
    // A sprite that is not in the list is left alone, and so are its children.
    if (index != UINT_MAX) {
        // Descendants are kept in atlas order, so the quad is at the same place.
        m_pobTextureAtlas->removeQuadAtIndex(index);
        // Keeps the sprite alive once the list drops it, because its batch pointer and children
        // are still used below. The release at the end balances this.
        sprite->retain();
        m_pobDescendants->removeObjectAtIndex(index);
        const unsigned int count = m_pobDescendants->count();
        // Every later sprite moved down one place, so its index is set again from its position in
        // the list.
        for (unsigned int i = index; i < count; ++i) {
            CCSprite* later = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
            later->setAtlasIndex(i);
        }
        sprite->setBatchNode(nullptr);

        CCArray* children = sprite->getChildren();
        if (children) {
            CCObject* object;
            CCARRAY_FOREACH(children, object) {
                CCSprite* child = dynamic_cast<CCSprite*>(object);
                // Each child is looked up afresh, so the places that shifted when its parent left
                // do not matter.
                if (child) removeSpriteFromAtlas(child);
            }
        }
        sprite->release();
    }
}

// ---- texture and blending ----

void CCSpriteBatchNode::updateBlendFunc() {
    // Colours that are not premultiplied must be scaled by alpha while blending. For a
    // premultiplied texture the current function is left as it is, which within initWithTexture is
    // the CC_BLEND_SRC and CC_BLEND_DST pair set just before.
    CCTexture2D* texture = m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
    if (!texture || !texture->hasPremultipliedAlpha()) {
        m_blendFunc.src = CC_GL_SRC_ALPHA;
        m_blendFunc.dst = CC_GL_ONE_MINUS_SRC_ALPHA;
    }
}

CCTexture2D* CCSpriteBatchNode::getTexture() {
    return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    if (!m_pobTextureAtlas) return;
    m_pobTextureAtlas->setTexture(texture);
    // Runs after the swap, since the choice depends on the new texture's alpha format.
    updateBlendFunc();
}

// ---- drawing ----

void CCSpriteBatchNode::visit() {
    // Children are not visited one by one: their quads are in the atlas.
    if (!m_bVisible) return;
    kmGLPushMatrix();
    // Sorting comes before drawing, so that the sprites update their quads at their final indexes.
    // A hidden node returned above, and its pending sort waits until it is shown.
    sortAllChildren();
    transform();
    draw();
    kmGLPopMatrix();
}

void CCSpriteBatchNode::draw() {
    if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0) return;

    // Geometry is brought up to date with or without GL.
    if (m_pChildren) {
        CCObject* object;
        CCARRAY_FOREACH(m_pChildren, object) {
            // The unchecked cast rests on addChild, which asserts that children are sprites.
            static_cast<CCSprite*>(object)->updateTransform();
        }
    }

    if (!ccGLIsAvailable() || !getShaderProgram()) return;
    CC_NODE_DRAW_SETUP();
    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);

    // Sprites marked to use their own program (the grey look) split the atlas
    // into runs, each drawn with its program; the usual case is one call.
    CCGLProgram* batchProgram = getShaderProgram();
    const unsigned int total = m_pobTextureAtlas->getTotalQuads();
    const unsigned int sprites = m_pobDescendants ? m_pobDescendants->count() : 0;
    std::vector<CCGLProgram*> programs;
    for (unsigned int i = 0; i < sprites; ++i) {
        CCSprite* sprite = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
        CCGLProgram* own = sprite->IsUseShader() ? sprite->getShaderProgram() : nullptr;
        const unsigned int quad = sprite->getAtlasIndex();
        // The bounds check protects the write into programs, which has one entry per quad.
        if (own && own != batchProgram && quad < total) {
            // Filled at the first sprite that needs it, so an empty vector below means that one
            // call can draw everything.
            if (programs.empty()) programs.assign(total, batchProgram);
            programs[quad] = own;
        }
    }
    if (programs.empty()) {
        m_pobTextureAtlas->drawQuads();
        return;
    }
    unsigned int start = 0;
    while (start < total) {
        // Runs follow atlas order and are not grouped by program, because grouping would change
        // which sprite covers which. Programs A, A, B, A give three draws: two quads from 0, one
        // from 2 and one from 3.
        unsigned int end = start + 1;
        while (end < total && programs[end] == programs[start]) ++end;
        CCGLProgram* program = programs[start];
        program->use();
        // Uniform values belong to a program, so the built-in ones are uploaded again after every
        // switch.
        program->setUniformsForBuiltins();
        m_pobTextureAtlas->drawNumberOfQuads(end - start, start);
        start = end;
    }
}

}  // namespace cocos2d

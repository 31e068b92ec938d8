#pragma once
// A texture with an array of quads drawn from it in one call. Quads and
// indices live in client memory and are drawn from there, so no GL object
// outlives the context that drew them.

#include <string>
#include <vector>

#include "cocos2d/CCObject.h"
#include "cocos2d/ccQuadTypes.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCTexture2D;

class CCTextureAtlas : public CCObject {
public:
    CCTextureAtlas();
    ~CCTextureAtlas() override;

    // Autoreleased; null when the texture cannot be loaded.
    static CCTextureAtlas* create(const char* file, unsigned int capacity);
    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);

    bool initWithFile(const char* file, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // Overwrites the quad at index (index < capacity); totalQuads grows to cover it.
    void updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    // Inserts at index (index <= totalQuads < capacity), moving later quads up.
    void insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount);
    // Moves the quad at oldIndex to newIndex, shifting the ones between.
    void insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    void removeAllQuads();

    // New capacity; totalQuads is cut to it. False only when memory runs out.
    bool resizeCapacity(unsigned int newCapacity);
    // Adds amount zeroed quads at the end (within capacity).
    void increaseTotalQuadsWith(unsigned int amount);
    // Moves amount quads starting at oldIndex so they start at newIndex.
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    // Moves the quads from index to the end so they start at newIndex.
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    // One draw of the first n quads (or n quads from start), with the
    // texture bound; nothing without a GL context.
    void drawNumberOfQuads(unsigned int n);
    void drawNumberOfQuads(unsigned int n, unsigned int start);
    void drawQuads();

    unsigned int getTotalQuads() const { return m_uTotalQuads; }
    unsigned int getCapacity() const { return m_uCapacity; }
    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* texture);
    // Valid until the capacity changes.
    ccV3F_C4B_T2F_Quad* getQuads();
    // Copies totalQuads quads from quads.
    void setQuads(ccV3F_C4B_T2F_Quad* quads);

    // Set when the quads changed since the last upload.
    bool isDirty() const { return m_bDirty; }
    void setDirty(bool bDirty) { m_bDirty = bDirty; }

    std::string description() const;

protected:
    void setupIndices();

    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D* m_pTexture;
    std::vector<ccV3F_C4B_T2F_Quad> m_pQuads;
    std::vector<unsigned short> m_pIndices;
    bool m_bDirty;
};

}  // namespace cocos2d

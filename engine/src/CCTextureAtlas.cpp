/*
 * Keeps an array of quads that share one texture and draws them with as few GL calls as 16-bit
 * indices allow. The first m_uTotalQuads entries are the live ones, and m_uTotalQuads <=
 * m_uCapacity == m_pQuads.size() has to hold around each edit. Storage is sized by resizeCapacity;
 * the editing methods shift quads inside it and assert rather than grow it, so a caller makes room
 * first. Drawing reads the quads straight from this memory through a shared index pattern, in
 * array order.
 */
#include "cocos2d/CCTextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "cocos2d/CCGL.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccGLStateCache.h"

namespace cocos2d {

namespace cctextureatlas_detail {

// 16-bit indices reach 65536 vertices: larger atlases draw in runs of this many quads.
const unsigned int kMaxQuadsPerDraw = 65536 / 4;

}  // namespace cctextureatlas_detail

CCTextureAtlas::CCTextureAtlas() : m_uTotalQuads(0), m_uCapacity(0), m_pTexture(nullptr), m_bDirty(false) {}

CCTextureAtlas::~CCTextureAtlas() {
    CC_SAFE_RELEASE(m_pTexture);
}

// The returned atlas is autoreleased, so a caller who keeps it must retain it. A failed init
// returns null.
CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    CCReleaseFailedInit(atlas);
    return nullptr;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    CCReleaseFailedInit(atlas);
    return nullptr;
}

// addImage hands back a texture owned by the cache; initWithTexture takes the atlas's own
// reference to it through setTexture.
bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    CCTexture2D* texture = file ? CCTextureCache::sharedTextureCache()->addImage(file) : nullptr;
    if (!texture) {
        CCLog("Could not open file: %s", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

// Clearing the count, capacity and both vectors first lets an atlas be initialised again without
// old quads showing through. The texture may be null: drawing then does nothing.
bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    m_uTotalQuads = 0;
    m_uCapacity = 0;
    m_pQuads.clear();
    m_pIndices.clear();
    setTexture(texture);
    if (!resizeCapacity(capacity)) return false;
    m_bDirty = true;
    return true;
}

// Makes the index list cover min(capacity, kMaxQuadsPerDraw) quads. The pattern depends on
// position alone, so growing fills in just the new tail, and shrinking cuts the list and skips the
// loop.
void CCTextureAtlas::setupIndices() {
    const unsigned int quads = std::min(m_uCapacity, cctextureatlas_detail::kMaxQuadsPerDraw);
    const size_t have = m_pIndices.size() / 6;
    if (have == quads) return;
    m_pIndices.resize(static_cast<size_t>(quads) * 6);
    for (size_t i = have; i < quads; ++i) {
        // Quad 2 starts at vertex 8 and gets 8, 9, 10, 11, 10, 9. The largest start is 16383 * 4 =
        // 65532, whose last vertex 65535 still fits in 16 bits.
        const unsigned short v = static_cast<unsigned short>(i * 4);
        unsigned short* idx = &m_pIndices[i * 6];
        // Two triangles per quad: tl, bl, tr and br, tr, bl.
        idx[0] = v;
        idx[1] = static_cast<unsigned short>(v + 1);
        idx[2] = static_cast<unsigned short>(v + 2);
        idx[3] = static_cast<unsigned short>(v + 3);
        idx[4] = static_cast<unsigned short>(v + 2);
        idx[5] = static_cast<unsigned short>(v + 1);
    }
}

// The index may lie past the live quads, up to the capacity, and the count then grows to include
// it. With 3 live quads, updating index 5 makes the count 6, and slots 3 and 4 are drawn with
// whatever they hold.
void CCTextureAtlas::updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    CCAssert(index < m_uCapacity, "updateQuadWithTexture: Invalid index");
    m_uTotalQuads = std::max(index + 1, m_uTotalQuads);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    CCAssert(index < m_uCapacity, "insertQuadWithTexture: Invalid index");
    CCAssert(index <= m_uTotalQuads, "insertQuadWithTexture: Invalid index");
    CCAssert(m_uTotalQuads < m_uCapacity, "insertQuadWithTexture: atlas is full");
    const ccV3F_C4B_T2F_Quad copy = *quad;  // quad may point into the atlas
    ++m_uTotalQuads;
    // Copies from the back because source and destination overlap. Inserting at 1 with 4 live
    // quads moves quads 1..3 to 2..4; an index equal to the old count moves nothing and appends.
    std::copy_backward(m_pQuads.begin() + index, m_pQuads.begin() + (m_uTotalQuads - 1),
                       m_pQuads.begin() + m_uTotalQuads);
    m_pQuads[index] = copy;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount) {
    CCAssert(index <= m_uTotalQuads, "insertQuads: Invalid index");
    // Compared by subtraction, since m_uTotalQuads + amount could wrap around for a huge amount.
    CCAssert(amount <= m_uCapacity - m_uTotalQuads, "insertQuads: atlas is full");
    if (amount == 0) return;
    // The source may lie inside m_pQuads, where the shift below would overwrite it, so it is
    // copied out first.
    const std::vector<ccV3F_C4B_T2F_Quad> copy(quads, quads + amount);
    const unsigned int oldTotal = m_uTotalQuads;
    m_uTotalQuads += amount;
    std::copy_backward(m_pQuads.begin() + index, m_pQuads.begin() + oldTotal,
                       m_pQuads.begin() + m_uTotalQuads);
    std::copy(copy.begin(), copy.end(), m_pQuads.begin() + index);
    m_bDirty = true;
}

// Moves one quad and slides those between by one place, which changes the drawing order but not
// the count. For A B C D, moving 0 to 2 gives B C A D, and moving 2 to 0 gives C A B D.
void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex) {
    CCAssert(newIndex < m_uTotalQuads, "insertQuadFromIndex: Invalid index");
    CCAssert(oldIndex < m_uTotalQuads, "insertQuadFromIndex: Invalid index");
    if (oldIndex == newIndex) return;
    auto base = m_pQuads.begin();
    if (oldIndex < newIndex) {
        std::rotate(base + oldIndex, base + oldIndex + 1, base + newIndex + 1);
    } else {
        std::rotate(base + newIndex, base + oldIndex, base + oldIndex + 1);
    }
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    CCAssert(index < m_uTotalQuads, "removeQuadAtIndex: Invalid index");
    removeQuadsAtIndex(index, 1);
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
    CCAssert(index <= m_uTotalQuads && amount <= m_uTotalQuads - index,
             "removeQuadsAtIndex: index + amount out of bounds");
    if (amount == 0) return;
    // Closes the gap by moving the tail down; a forward copy is right as the destination lies
    // before the source. Slots past the new count keep their old contents.
    std::copy(m_pQuads.begin() + index + amount, m_pQuads.begin() + m_uTotalQuads, m_pQuads.begin() + index);
    m_uTotalQuads -= amount;
    m_bDirty = true;
}

// Resets the count alone: the storage and capacity stay for reuse.
void CCTextureAtlas::removeAllQuads() {
    m_uTotalQuads = 0;
    m_bDirty = true;
}

// Keeps the leading quads and cuts the count when shrinking: capacity 10 with 8 live quads resized
// to 5 leaves 5. Pointers obtained from getQuads may dangle afterwards.
bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity && m_pQuads.size() == newCapacity) return true;
    try {
        m_pQuads.resize(newCapacity);
        m_uCapacity = newCapacity;
        m_uTotalQuads = std::min(m_uTotalQuads, m_uCapacity);
        setupIndices();
    } catch (const std::bad_alloc&) {
        CCLog("CCTextureAtlas: not enough memory for %u quads", newCapacity);
        // Read back from the vector, so the capacity matches the storage really held.
        m_uCapacity = static_cast<unsigned int>(m_pQuads.size());
        m_uTotalQuads = std::min(m_uTotalQuads, m_uCapacity);
        return false;
    } catch (const std::length_error&) {
        // Thrown by the quad resize before the capacity or count was touched, so there is nothing
        // to restore.
        CCLog("CCTextureAtlas: %u quads are too many", newCapacity);
        return false;
    }
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    CCAssert(amount <= m_uCapacity - m_uTotalQuads, "increaseTotalQuadsWith: beyond capacity");
    // Slots past the count may hold removed quads, so they are reset before they become live.
    std::fill(m_pQuads.begin() + m_uTotalQuads, m_pQuads.begin() + m_uTotalQuads + amount,
              ccV3F_C4B_T2F_Quad());
    m_uTotalQuads += amount;
    m_bDirty = true;
}

// Moves a block so that it starts at newIndex once the others have slid into its place; the count
// is unchanged. For A B C D E, moving 2 quads from 0 to 3 gives C D E A B.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex) {
    CCAssert(oldIndex <= m_uTotalQuads && amount <= m_uTotalQuads - oldIndex,
             "moveQuadsFromIndex: invalid range");
    CCAssert(newIndex <= m_uTotalQuads && amount <= m_uTotalQuads - newIndex,
             "moveQuadsFromIndex: invalid index");
    if (oldIndex == newIndex || amount == 0) return;
    auto base = m_pQuads.begin();
    if (newIndex < oldIndex) {
        std::rotate(base + newIndex, base + oldIndex, base + oldIndex + amount);
    } else {
        std::rotate(base + oldIndex, base + oldIndex + amount, base + newIndex + amount);
    }
    m_bDirty = true;
}

// Copies the live tail starting at index to newIndex, through a temporary because the ranges may
// overlap. Unlike the three-argument form it overwrites what was there and may write up to the
// capacity. The count stays, so quads landing past it are not drawn until it is raised.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex) {
    CCAssert(index <= m_uTotalQuads, "moveQuadsFromIndex: invalid index");
    const unsigned int amount = m_uTotalQuads - index;
    CCAssert(newIndex <= m_uCapacity && amount <= m_uCapacity - newIndex,
             "moveQuadsFromIndex: beyond capacity");
    if (index == newIndex || amount == 0) return;
    std::vector<ccV3F_C4B_T2F_Quad> tmp(m_pQuads.begin() + index, m_pQuads.begin() + m_uTotalQuads);
    std::copy(tmp.begin(), tmp.end(), m_pQuads.begin() + newIndex);
    m_bDirty = true;
}

// Works on slots up to the capacity, live or not, and leaves the count alone.
void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
    CCAssert(index <= m_uCapacity && amount <= m_uCapacity - index,
             "fillWithEmptyQuadsFromIndex: beyond capacity");
    std::fill(m_pQuads.begin() + index, m_pQuads.begin() + index + amount, ccV3F_C4B_T2F_Quad());
    m_bDirty = true;
}

void CCTextureAtlas::drawQuads() {
    drawNumberOfQuads(m_uTotalQuads, 0);
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int n) {
    drawNumberOfQuads(n, 0);
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    // Has to come before the subtraction below, which would wrap around if start were past the
    // count.
    if (start >= m_uTotalQuads) return;
    n = std::min(n, m_uTotalQuads - start);
    if (n == 0 || !m_pTexture || !ccGLIsAvailable()) return;
    // Queued sprite quads were drawn before these.
    ccGLFlushBatch();

    ccGLBindTexture2D(m_pTexture->getName());
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Drawn from client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // Each run moves the vertex pointers to its own first quad, so the indices can start from 0
    // again. 40000 quads go out in three calls of 16384, 16384 and 7232.
    while (n > 0) {
        const unsigned int run = std::min(n, cctextureatlas_detail::kMaxQuadsPerDraw);
        const char* base = reinterpret_cast<const char*>(&m_pQuads[start]);
        glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV3F_C4B_T2F, vertices));
        glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              base + offsetof(ccV3F_C4B_T2F, colors));
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run * 6), GL_UNSIGNED_SHORT, m_pIndices.data());
        CC_INCREMENT_GL_DRAWS(1);
        start += run;
        n -= run;
    }
    m_bDirty = false;
    CHECK_GL_ERROR_DEBUG();
}

CCTexture2D* CCTextureAtlas::getTexture() {
    return m_pTexture;
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    if (texture != m_pTexture) {
        // Retained before the old one is released, in case the old texture held the last reference
        // to the new one.
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pTexture);
        m_pTexture = texture;
    }
}

// The pointer stays valid until the storage is resized, and is null at capacity 0.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads() {
    m_bDirty = true;  // the caller may write through the pointer
    return m_pQuads.empty() ? nullptr : m_pQuads.data();
}

// Reads m_uTotalQuads entries from the array, so the caller must supply at least that many; the
// count itself does not change.
void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) {
    if (quads && m_uTotalQuads) std::copy(quads, quads + m_uTotalQuads, m_pQuads.begin());
    m_bDirty = true;
}

std::string CCTextureAtlas::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<CCTextureAtlas | totalQuads = %u>", m_uTotalQuads);
    return buf;
}

}  // namespace cocos2d

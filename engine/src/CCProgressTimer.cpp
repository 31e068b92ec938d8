/*
 * Shows part of a sprite according to a percentage, either as a sweep around a midpoint or as a
 * bar. Setters store their value and rebuild the vertex array through updateProgress; drawing only
 * submits that array. Shapes are worked out in a unit square with (0, 0) at the bottom left and
 * then mapped onto the sprite's quad. Positions, texture coordinates and colours are therefore
 * copies, and a change made directly on the sprite shows up in them only after a rebuild, while
 * texture and blending are read at each draw.
 */
#include "cocos2d/CCProgressTimer.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <new>

#include "cocos2d/CCGL.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

namespace ccprogresstimer_detail {

const int kCornerCount = 4;
// Corners of the unit square, two bits (x, y) each.
const unsigned kCornerBits = 0x4b;
// An object with static lifetime, because getColor returns a reference even when there is no
// sprite.
const ccColor3B kWhite = {255, 255, 255};

// Where the lines AB and CD meet: A + s(B - A) = C + t(D - C). Parallel or
// degenerate lines do not meet.
bool lineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float& s,
                   float& t) {
    // Solved with cross products; s and t are left untouched when there is no meeting point. For A
    // (1, 1), B (1, 0), C (0.5, 0.5) and D (1, 0.5), denom is 0.5, s is 0.5 and t is 1: halfway
    // down the edge, exactly at D.
    const float bax = B.x - A.x, bay = B.y - A.y;
    const float dcx = D.x - C.x, dcy = D.y - C.y;
    const float acx = A.x - C.x, acy = A.y - C.y;
    const float denom = dcy * bax - dcx * bay;
    if (denom == 0.f) return false;
    s = (dcx * acy - dcy * acx) / denom;
    t = (bax * acy - bay * acx) / denom;
    return true;
}

// A positive angle turns counter-clockwise with y pointing up.
CCPoint rotateAround(const CCPoint& v, const CCPoint& pivot, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float x = v.x - pivot.x, y = v.y - pivot.y;
    return CCPoint(pivot.x + x * c - y * s, pivot.y + x * s + y * c);
}

}  // namespace ccprogresstimer_detail

CCProgressTimer::CCProgressTimer()
    : m_eType(kCCProgressTimerTypeRadial),
      m_fPercentage(0.f),
      m_pSprite(nullptr),
      m_nVertexDataCount(0),
      m_pVertexData(nullptr),
      m_tMidpoint(0.5f, 0.5f),
      m_tBarChangeRate(1.f, 1.f),
      m_bReverseDirection(false) {}

CCProgressTimer::~CCProgressTimer() {
    freeVertexData();
    CC_SAFE_RELEASE(m_pSprite);
}

CCProgressTimer* CCProgressTimer::create(CCSprite* sp) {
    if (!sp) return nullptr;
    CCProgressTimer* pRet = new CCProgressTimer();
    if (pRet->initWithSprite(sp)) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

bool CCProgressTimer::initWithSprite(CCSprite* sp) {
    m_fPercentage = 0.f;
    freeVertexData();
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    m_tMidpoint = CCPoint(0.5f, 0.5f);
    m_tBarChangeRate = CCPoint(1.f, 1.f);
    // Comes after the fields above because setting the sprite already builds vertices from them.
    setSprite(sp);
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

void CCProgressTimer::freeVertexData() {
    delete[] m_pVertexData;
    m_pVertexData = nullptr;
    m_nVertexDataCount = 0;
}

void CCProgressTimer::resizeVertexData(int count) {
    // An array of the right size is reused with its old contents, so callers have to write every
    // vertex again.
    if (m_pVertexData && m_nVertexDataCount == count) return;
    freeVertexData();
    m_pVertexData = new ccV2F_C4B_T2F[count]();
    m_nVertexDataCount = count;
}

void CCProgressTimer::setSprite(CCSprite* pSprite) {
    if (m_pSprite == pSprite) return;
    // Retained before the old sprite is released, in case the old one holds the last reference to
    // the new one.
    CC_SAFE_RETAIN(pSprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = pSprite;
    setContentSize(m_pSprite ? m_pSprite->getContentSize() : CCSizeZero);
    freeVertexData();
    updateProgress();
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    // Anything that is neither radial nor bar, unknown values included, becomes the horizontal
    // bar.
    if (type != kCCProgressTimerTypeRadial && type != kCCProgressTimerTypeBar) type = kCCProgressTimerTypeHorizontalBar;
    if (type == m_eType) return;
    // The types differ in vertex count and in how draw joins the vertices, so data of the old type
    // must not survive the switch.
    freeVertexData();
    m_eType = type;
    updateProgress();
}

void CCProgressTimer::setPercentage(float fPercentage) {
    // NaN reads as empty.
    if (!(fPercentage >= 0.f)) fPercentage = 0.f;
    if (fPercentage > 100.f) fPercentage = 100.f;
    // An unchanged percentage is skipped only while vertices exist; without them the call still
    // has to build.
    if (m_fPercentage == fPercentage && m_pVertexData) return;
    m_fPercentage = fPercentage;
    updateProgress();
}

void CCProgressTimer::setReverseDirection(bool reverse) {
    if (m_bReverseDirection == reverse) return;
    m_bReverseDirection = reverse;
    // For bars the direction decides between 4 and 8 vertices, and draw picks its calls by the
    // same flag.
    freeVertexData();
    updateProgress();
}

void CCProgressTimer::setMidpoint(const CCPoint& point) {
    CCPoint p = point;
    // Only NaN differs from itself. It is replaced before the clamp, whose comparisons could not
    // put it in range.
    if (!(p.x == p.x)) p.x = 0.f;
    if (!(p.y == p.y)) p.y = 0.f;
    m_tMidpoint = ccpClamp(p, CCPointZero, CCPoint(1.f, 1.f));
    updateProgress();
}

void CCProgressTimer::setColor(const ccColor3B& color) {
    // The colour goes through the sprite, and updateColor then copies what the sprite's quad
    // holds, so both stay alike.
    if (m_pSprite) m_pSprite->setColor(color);
    updateColor();
}

const ccColor3B& CCProgressTimer::getColor() {
    return m_pSprite ? m_pSprite->getColor() : ccprogresstimer_detail::kWhite;
}

GLubyte CCProgressTimer::getOpacity() { return m_pSprite ? m_pSprite->getOpacity() : 255; }

void CCProgressTimer::setOpacity(GLubyte opacity) {
    if (m_pSprite) m_pSprite->setOpacity(opacity);
    updateColor();
}

// Blends linearly between the bottom left and top right texture coordinates: with u from 0.25 to
// 0.75, an alpha.x of 0.5 gives 0.5. The point is passed by value because a rotated frame swaps
// its axes.
ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha) {
    if (!m_pSprite) return tex2(0.f, 0.f);
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CCPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated frame lies on its side in the texture.
    if (m_pSprite->isTextureRectRotated()) {
        const float x = alpha.x;
        alpha.x = alpha.y;
        alpha.y = x;
    }
    return tex2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

// Needs no swap for rotated frames, since only the texture side is turned. Using just two opposite
// corners assumes an upright rectangle.
ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha) {
    if (!m_pSprite) return vertex2(0.f, 0.f);
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
    const CCPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
    return vertex2(min.x * (1.f - alpha.x) + max.x * alpha.x, min.y * (1.f - alpha.y) + max.y * alpha.y);
}

void CCProgressTimer::updateColor() {
    if (!m_pSprite || !m_pVertexData) return;
    // The top left colour stands for the whole sprite; different colours per corner are not
    // carried over.
    const ccColor4B sc = m_pSprite->getQuad().tl.colors;
    for (int i = 0; i < m_nVertexDataCount; ++i) m_pVertexData[i].colors = sc;
}

CCPoint CCProgressTimer::boundaryTexCoord(int index) {
    using ccprogresstimer_detail::kCornerBits;
    if (index < 0 || index >= ccprogresstimer_detail::kCornerCount) return CCPointZero;
    // Clockwise from the top right; reversed, counter-clockwise from the top left.
    if (m_bReverseDirection) {
        // Reads the same bit pairs from the high end: index 0 takes bits 7 and 6 and gives (0, 1),
        // index 1 takes bits 5 and 4 and gives (0, 0).
        return CCPoint(static_cast<float>((kCornerBits >> (7 - (index << 1))) & 1),
                   static_cast<float>((kCornerBits >> (7 - ((index << 1) + 1))) & 1));
    }
    // The higher bit of each pair is x. In 0x4b, binary 01001011, index 0 gives (1, 1), index 1
    // (1, 0), index 2 (0, 0) and index 3 (0, 1).
    return CCPoint(static_cast<float>((kCornerBits >> ((index << 1) + 1)) & 1),
               static_cast<float>((kCornerBits >> (index << 1)) & 1));
}

void CCProgressTimer::updateProgress() {
    if (!m_pSprite) {
        // Without vertices draw does nothing, so no stale shape of a former sprite remains.
        freeVertexData();
        return;
    }
    if (m_eType == kCCProgressTimerTypeRadial) {
        updateRadial();
    } else {
        updateBar();
    }
}

// Builds a triangle fan by sending a ray from the midpoint through percentagePt and finding the
// edge where it leaves the square. The number of that edge equals the number of corners already
// swept. At 25 percent with a centred midpoint the ray hits the right edge at (1, 0.5), index is
// 1, and the fan has four vertices.
void CCProgressTimer::updateRadial() {
    using namespace ccprogresstimer_detail;
    const float alpha = m_fPercentage / 100.f;
    // The rotation is counter-clockwise, so a clockwise sweep uses the remainder: 25 percent turns
    // by 270 degrees and ends at three o'clock.
    const float angle = 2.f * static_cast<float>(M_PI) * (m_bReverseDirection ? alpha : 1.f - alpha);
    const CCPoint topMid(m_tMidpoint.x, 1.f);
    const CCPoint percentagePt = rotateAround(topMid, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit = topMid;
    if (alpha <= 0.f) {
        // Empty keeps the hit point at twelve o'clock, which gives three vertices without any
        // area. Full takes all four corners and closes the fan at the same point, without relying
        // on a ray that would run along its own start.
        index = 0;
    } else if (alpha >= 1.f) {
        index = kCornerCount;
    } else {
        float minT = FLT_MAX;
        // Five passes for four edges, because the top one is tried as two halves, first and last.
        // Clockwise with a centred midpoint, pass 0 covers x from 0.5 to 1 and pass 4 covers 0 to
        // 0.5.
        for (int i = 0; i <= kCornerCount; ++i) {
            const int prev = (i + (kCornerCount - 1)) % kCornerCount;
            CCPoint edgeA = boundaryTexCoord(i % kCornerCount);
            CCPoint edgeB = boundaryTexCoord(prev);
            // The top edge is split at twelve o'clock.
            if (i == 0) {
                edgeB = ccpLerp(edgeA, edgeB, 1.f - m_tMidpoint.x);
            } else if (i == kCornerCount) {
                edgeA = ccpLerp(edgeA, edgeB, 1.f - m_tMidpoint.x);
            }
            float s = 0.f, t = 0.f;
            if (!lineIntersect(edgeA, edgeB, m_tMidpoint, percentagePt, s, t)) continue;
            // Both halves lie on one line and give the same t, so only s tells which half was hit.
            // The other edges need no such test: from inside the square, the nearest line ahead is
            // the one the ray leaves through.
            if ((i == 0 || i == kCornerCount) && !(s >= 0.f && s <= 1.f)) continue;
            // A negative t lies behind the midpoint. On a tie, as at a corner, the earlier edge
            // stays.
            if (t >= 0.f && t < minT) {
                minT = t;
                index = i;
            }
        }
        // No edge is found when the midpoint lies on the top edge, since the ray then has no
        // length; the hit point falls back to the midpoint.
        if (minT == FLT_MAX) minT = 0.f;
        hit = ccpAdd(m_tMidpoint, ccpMult(ccpSub(percentagePt, m_tMidpoint), minT));
    }

    // Midpoint, twelve o'clock, the corners passed, the hit point.
    resizeVertexData(index + 3);
    m_pVertexData[0].texCoords = textureCoordFromAlphaPoint(m_tMidpoint);
    m_pVertexData[0].vertices = vertexFromAlphaPoint(m_tMidpoint);
    m_pVertexData[1].texCoords = textureCoordFromAlphaPoint(topMid);
    m_pVertexData[1].vertices = vertexFromAlphaPoint(topMid);
    for (int i = 0; i < index; ++i) {
        const CCPoint corner = boundaryTexCoord(i);
        m_pVertexData[i + 2].texCoords = textureCoordFromAlphaPoint(corner);
        m_pVertexData[i + 2].vertices = vertexFromAlphaPoint(corner);
    }
    m_pVertexData[m_nVertexDataCount - 1].texCoords = textureCoordFromAlphaPoint(hit);
    m_pVertexData[m_nVertexDataCount - 1].vertices = vertexFromAlphaPoint(hit);
    updateColor();
}

void CCProgressTimer::updateBar() {
    const float alpha = m_fPercentage / 100.f;
    CCPoint mid = m_tMidpoint;
    CCPoint rate = m_tBarChangeRate;
    // This type always fills from the left over the full height and ignores the stored midpoint
    // and rate.
    if (m_eType == kCCProgressTimerTypeHorizontalBar) {
        mid = CCPoint(0.f, 0.5f);
        rate = CCPoint(1.f, 0.f);
    }
    // A rate of 1 lets an axis follow the percentage and a rate of 0 keeps it at full extent. At
    // 25 percent with rate (1, 0), half is (0.125, 0.5).
    const CCPoint half = ccpMult(CCPoint((1.f - rate.x) + alpha * rate.x, (1.f - rate.y) + alpha * rate.y), 0.5f);
    CCPoint min = ccpSub(mid, half);
    CCPoint max = ccpAdd(mid, half);
    // Kept inside the sprite, shifted rather than cut.
    if (min.x < 0.f) {
        // With mid.x at 0 and a half width of 0.125, the range -0.125 to 0.125 becomes 0 to 0.25,
        // so the width still matches the percentage.
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        // The same shift from the other side: 0.65 to 1.15 becomes 0.5 to 1.
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    const CCPoint inner[4] = {CCPoint(min.x, max.y), CCPoint(min.x, min.y), CCPoint(max.x, max.y), CCPoint(max.x, min.y)};
    if (!m_bReverseDirection) {
        // One strip: top left, bottom left, top right, bottom right.
        resizeVertexData(4);
        for (int i = 0; i < 4; ++i) {
            m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(inner[i]);
            m_pVertexData[i].vertices = vertexFromAlphaPoint(inner[i]);
        }
    } else {
        // The outside of the bar: two strips, left of it and right of it.
        resizeVertexData(8);
        // Each strip runs from an outer side of the sprite to the nearer side of the bar. For a
        // bar from 0 to 0.25 the left strip has no width and the right one covers 0.25 to 1.
        const CCPoint all[8] = {CCPoint(0.f, 1.f), CCPoint(0.f, 0.f), inner[0], inner[1],
                                inner[2],      inner[3],      CCPoint(1.f, 1.f), CCPoint(1.f, 0.f)};
        for (int i = 0; i < 8; ++i) {
            m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(all[i]);
            m_pVertexData[i].vertices = vertexFromAlphaPoint(all[i]);
        }
    }
    updateColor();
}

void CCProgressTimer::draw() {
    if (!m_pVertexData || !m_pSprite || !ccGLIsAvailable() || !getShaderProgram()) return;
    CC_NODE_DRAW_SETUP();

    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    CCTexture2D* texture = m_pSprite->getTexture();
    // A sprite without a texture binds name 0 and so does not draw with whatever was bound before.
    ccGLBindTexture2D(texture ? texture->getName() : 0);
    // Drawn from client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(m_pVertexData);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, texCoords));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV2F_C4B_T2F, colors));

    if (m_eType == kCCProgressTimerTypeRadial) {
        // The fan needs the midpoint as vertex 0, which updateRadial guarantees.
        glDrawArrays(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);
        CC_INCREMENT_GL_DRAWS(1);
    } else if (!m_bReverseDirection) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount);
        CC_INCREMENT_GL_DRAWS(1);
    } else {
        // Two calls of four vertices each; a single strip of eight would also fill the bar between
        // them.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount / 2);
        glDrawArrays(GL_TRIANGLE_STRIP, 4, m_nVertexDataCount / 2);
        CC_INCREMENT_GL_DRAWS(2);
    }
}

}  // namespace cocos2d

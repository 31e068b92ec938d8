/*
 * Turns the live particles of a particle system into textured quads and draws them with one
 * indexed call from client memory. Initialisation sizes the quad and index arrays for the full
 * particle count and fills the indices once. Texture coordinates are written to every quad when
 * the texture or its rectangle is set, so the per-particle update only rewrites colour and
 * corners. Drawing then submits the first m_uParticleIdx quads, which is why the update must fill
 * them without gaps.
 */
#include "cocos2d/CCParticleSystemQuad.h"

#include <cmath>
#include <cstddef>

#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

namespace ccparticlesystemquad_detail {

// The negated test sends NaN to 0 along with zero and negatives, and values from 1 up are caught
// before the multiplication, so the cast stays in range. Fractions are cut, not rounded: 0.5 gives
// 127.5 and then 127.
GLubyte toByte(float v) {
    if (!(v > 0.f)) return 0;
    if (v >= 1.f) return 255;
    return static_cast<GLubyte>(v * 255.f);
}

}  // namespace ccparticlesystemquad_detail

CCParticleSystemQuad::CCParticleSystemQuad() {}

CCParticleSystemQuad::~CCParticleSystemQuad() {}

CCParticleSystemQuad* CCParticleSystemQuad::create() {
    CCParticleSystemQuad* pRet = new CCParticleSystemQuad();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

CCParticleSystemQuad* CCParticleSystemQuad::create(const char* plistFile) {
    CCParticleSystemQuad* pRet = new CCParticleSystemQuad();
    if (pRet->initWithFile(plistFile)) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

CCParticleSystemQuad* CCParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles) {
    CCParticleSystemQuad* pRet = new CCParticleSystemQuad();
    if (pRet->initWithTotalParticles(numberOfParticles)) {
        pRet->autorelease();
        return pRet;
    }
    CCReleaseFailedInit(pRet);
    return nullptr;
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles) {
    // The base has to run first, because the arrays below are sized by m_uTotalParticles and not
    // by the argument.
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    m_pQuads.assign(m_uTotalParticles, ccV3F_C4B_T2F_Quad());
    initIndices();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // The assignment above replaced every quad, texture coordinates included, so a texture that is
    // already set needs them written again.
    if (m_pTexture) initTexCoordsWithRect(CCRect(0, 0, m_pTexture->getContentSize().width,
                                                 m_pTexture->getContentSize().height));
    return true;
}

void CCParticleSystemQuad::releaseParticles() {
    CCParticleSystem::releaseParticles();
    // With no quads left, the bounds check in updateQuadWithParticle drops any further update.
    m_pQuads.clear();
    m_pIndices.clear();
}

void CCParticleSystemQuad::initIndices() {
    // Two triangles per quad; kCCParticleMaxTotal quads stay within 16-bit indices.
    m_pIndices.resize(static_cast<size_t>(m_uTotalParticles) * 6);
    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        const size_t i6 = static_cast<size_t>(i) * 6;
        const GLushort i4 = static_cast<GLushort>(i * 4);
        // The two triangles share the edge 1-2 and wind the same way. Quad 2 has i4 = 8 and gets
        // 8, 9, 10 and 11, 10, 9.
        m_pIndices[i6 + 0] = i4 + 0;
        m_pIndices[i6 + 1] = i4 + 1;
        m_pIndices[i6 + 2] = i4 + 2;
        m_pIndices[i6 + 3] = i4 + 3;
        m_pIndices[i6 + 4] = i4 + 2;
        m_pIndices[i6 + 5] = i4 + 1;
    }
}

// The rectangle is measured against the texture's size in pixels. A rectangle at (32, 0) of 32 x
// 64 in a 128 x 64 texture gives u from 0.25 to 0.5 and v from 0 to 1.
void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& rect) {
    if (!m_pTexture) return;
    const float wide = static_cast<float>(m_pTexture->getPixelsWide());
    const float high = static_cast<float>(m_pTexture->getPixelsHigh());
    // A texture without an area would mean a division by zero; the quads keep their old
    // coordinates.
    if (wide <= 0.f || high <= 0.f) return;
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    // v grows downwards in the image: the quad's top takes the smaller v.
    float top = rect.origin.y / high;
    float bottom = top + rect.size.height / high;
    if (m_nYCoordFlipped == -1) {
        const float t = top;
        top = bottom;
        bottom = t;
    }
    for (ccV3F_C4B_T2F_Quad& q : m_pQuads) {
        q.bl.texCoords = tex2(left, bottom);
        q.br.texCoords = tex2(right, bottom);
        q.tl.texCoords = tex2(left, top);
        q.tr.texCoords = tex2(right, top);
    }
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect) {
    // The qualified call matters: this class's own setTexture comes back here and would recurse
    // for a new texture. For the texture already set, only the coordinates are rewritten.
    if (!m_pTexture || m_pTexture != texture) CCParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
    const CCSize s = texture ? texture->getContentSize() : CCSizeZero;
    setTextureWithRect(texture, CCRect(0, 0, s.width, s.height));
}

void CCParticleSystemQuad::updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) {
    using ccparticlesystemquad_detail::toByte;
    // Live particles fill the first quads, in their order this step.
    const size_t index = m_uParticleIdx;
    // Writing past the array is ruled out here; a particle without a quad is skipped.
    if (index >= m_pQuads.size()) return;
    ccV3F_C4B_T2F_Quad& quad = m_pQuads[index];

    ccColor4B color;
    // Colour channels are multiplied by alpha before the conversion to bytes: red 1 with alpha 0.5
    // is stored as 127, 127. Otherwise both are converted independently.
    if (m_bOpacityModifyRGB) {
        const float a = particle->color.a;
        color = ccColor4B{toByte(particle->color.r * a), toByte(particle->color.g * a), toByte(particle->color.b * a),
                          toByte(a)};
    } else {
        color = ccColor4B{toByte(particle->color.r), toByte(particle->color.g), toByte(particle->color.b),
                          toByte(particle->color.a)};
    }
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

    const float size2 = particle->size / 2;
    const float x = newPosition.x, y = newPosition.y;
    if (particle->rotation != 0.f) {
        const float x1 = -size2, y1 = -size2, x2 = size2, y2 = size2;
        // The sign is turned because positive particle rotation is clockwise while the matrix
        // turns counter-clockwise. At 90 degrees and size 10 the top left corner (-5, 5) moves to
        // (5, 5).
        const float r = -CC_DEGREES_TO_RADIANS(particle->rotation);
        const float cr = std::cos(r), sr = std::sin(r);
        quad.bl.vertices = vertex3(x1 * cr - y1 * sr + x, x1 * sr + y1 * cr + y, 0);
        quad.br.vertices = vertex3(x2 * cr - y1 * sr + x, x2 * sr + y1 * cr + y, 0);
        quad.tr.vertices = vertex3(x2 * cr - y2 * sr + x, x2 * sr + y2 * cr + y, 0);
        quad.tl.vertices = vertex3(x1 * cr - y2 * sr + x, x1 * sr + y2 * cr + y, 0);
    } else {
        quad.bl.vertices = vertex3(x - size2, y - size2, 0);
        quad.br.vertices = vertex3(x + size2, y - size2, 0);
        quad.tl.vertices = vertex3(x - size2, y + size2, 0);
        quad.tr.vertices = vertex3(x + size2, y + size2, 0);
    }
}

void CCParticleSystemQuad::draw() {
    if (m_uParticleIdx == 0 || !m_pTexture || !ccGLIsAvailable() || !getShaderProgram()) return;
    CC_NODE_DRAW_SETUP();

    ccGLBindTexture2D(m_pTexture->getName());
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Drawn from client memory: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    // The stride is one vertex, not one quad: the four corners follow each other in memory, so the
    // array reads as a flat vertex list.
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(m_pQuads.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    // GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    // Six indices per live particle, so 10 particles draw 60. Quads behind them may still hold the
    // corners of earlier particles and must stay outside this count.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_uParticleIdx * 6), GL_UNSIGNED_SHORT, m_pIndices.data());
    CC_INCREMENT_GL_DRAWS(1);
}

}  // namespace cocos2d

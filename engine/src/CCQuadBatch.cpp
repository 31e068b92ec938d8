#include "cocos2d/CCQuadBatch.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "cocos2d/CCGLProgram.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

namespace cocos2d {

namespace ccquadbatch_detail {
std::vector<ccV3F_C4B_T2F_Quad> g_batchQuads;
// Two triangles per quad, built once for the whole capacity.
std::vector<GLushort> g_batchIndices;
// Retained while quads are queued, so it outlives a sprite released mid-frame.
CCGLProgram* g_batchProgram = nullptr;
GLuint g_batchTexture = 0;
ccBlendFunc g_batchBlend = {GL_ONE, GL_ZERO};
kmMat4 g_batchProjection;

static_assert(kCCQuadBatchCapacity * 4 <= 65536, "vertex indices are 16-bit");

void buildBatchIndices() {
    if (!g_batchIndices.empty()) return;
    g_batchIndices.resize(static_cast<size_t>(kCCQuadBatchCapacity) * 6);
    for (unsigned int i = 0; i < kCCQuadBatchCapacity; ++i) {
        const GLushort v = static_cast<GLushort>(i * 4);
        GLushort* idx = &g_batchIndices[static_cast<size_t>(i) * 6];
        // tl, bl, tr and br, tr, bl (the quad's memory order).
        idx[0] = v;
        idx[1] = static_cast<GLushort>(v + 1);
        idx[2] = static_cast<GLushort>(v + 2);
        idx[3] = static_cast<GLushort>(v + 3);
        idx[4] = static_cast<GLushort>(v + 2);
        idx[5] = static_cast<GLushort>(v + 1);
    }
}

void dropBatchProgram() {
    CCGLProgram* program = g_batchProgram;
    g_batchProgram = nullptr;
    CC_SAFE_RELEASE(program);
}

inline void transformBatchVertex(const kmMat4& m, const ccV3F_C4B_T2F& in, ccV3F_C4B_T2F* out) {
    const float x = in.vertices.x, y = in.vertices.y, z = in.vertices.z;
    out->vertices.x = m.mat[0] * x + m.mat[4] * y + m.mat[8] * z + m.mat[12];
    out->vertices.y = m.mat[1] * x + m.mat[5] * y + m.mat[9] * z + m.mat[13];
    out->vertices.z = m.mat[2] * x + m.mat[6] * y + m.mat[10] * z + m.mat[14];
    out->colors = in.colors;
    out->texCoords = in.texCoords;
}
}  // namespace ccquadbatch_detail

void ccGLBatchQuad(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                   const ccV3F_C4B_T2F_Quad& quad) {
    using namespace ccquadbatch_detail;
    if (!program || !ccGLIsAvailable()) return;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    if (!g_batchQuads.empty() &&
        (program != g_batchProgram || textureName != g_batchTexture || blendFunc.src != g_batchBlend.src ||
         blendFunc.dst != g_batchBlend.dst || g_batchQuads.size() >= kCCQuadBatchCapacity ||
         std::memcmp(&projection, &g_batchProjection, sizeof projection) != 0))
        ccGLFlushBatch();
    if (g_batchQuads.empty()) {
        program->retain();
        dropBatchProgram();
        g_batchProgram = program;
        g_batchTexture = textureName;
        g_batchBlend = blendFunc;
        g_batchProjection = projection;
    }
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    g_batchQuads.emplace_back();
    ccV3F_C4B_T2F_Quad& out = g_batchQuads.back();
    transformBatchVertex(modelView, quad.tl, &out.tl);
    transformBatchVertex(modelView, quad.bl, &out.bl);
    transformBatchVertex(modelView, quad.tr, &out.tr);
    transformBatchVertex(modelView, quad.br, &out.br);
}

unsigned int ccGLBatchedQuadCount() {
    return static_cast<unsigned int>(ccquadbatch_detail::g_batchQuads.size());
}

void ccGLFlushBatch() {
    using namespace ccquadbatch_detail;
    if (g_batchQuads.empty()) return;
    if (!ccGLIsAvailable() || !g_batchProgram) {
        g_batchQuads.clear();
        dropBatchProgram();
        return;
    }
    buildBatchIndices();
    CCGLProgram* program = g_batchProgram;
    program->use();
    // Vertices are in world space: identity model-view under the projection
    // they were queued with. Draws always run in model-view mode.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadMatrix(&g_batchProjection);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    program->setUniformsForBuiltins();
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);

    ccGLBlendFunc(g_batchBlend.src, g_batchBlend.dst);
    ccGLBindTexture2D(g_batchTexture);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Client-side arrays: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(g_batchQuads.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g_batchQuads.size() * 6), GL_UNSIGNED_SHORT,
                   g_batchIndices.data());
    CHECK_GL_ERROR_DEBUG();
    CC_INCREMENT_GL_DRAWS(1);
    g_batchQuads.clear();
    dropBatchProgram();
}

void ccGLReleaseBatch() {
    using namespace ccquadbatch_detail;
    std::vector<ccV3F_C4B_T2F_Quad>().swap(g_batchQuads);
    std::vector<GLushort>().swap(g_batchIndices);
    dropBatchProgram();
}

}  // namespace cocos2d

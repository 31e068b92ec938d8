#include "cocos2d/CCQuadBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

namespace cocos2d {

namespace ccquadbatch_detail {

struct Group {
    GLuint texture;
    ccBlendFunc blend;
    std::vector<ccV3F_C4B_T2F_Quad> quads;
    // Every vertex opaque white: the colour changes nothing.
    bool white;
};

// Groups in drawing order; the first g_groupCount are in use (the others
// keep their memory for the next batch).
std::vector<Group> g_groups;
unsigned int g_groupCount = 0;
unsigned int g_quadCount = 0;
// Two triangles per quad, built once for the whole capacity.
std::vector<GLushort> g_batchIndices;
// Retained while quads are queued, so it outlives a sprite released mid-frame.
CCGLProgram* g_batchProgram = nullptr;
kmMat4 g_batchProjection;
// No quad may join a group before this one: a quad that can't be placed on
// the grid below (off the batch's plane, huge, not finite) counts as covering
// everything.
int g_batchBarrier = -1;
// The plane (world z) of the batch's quads, set by its first quad. Quads
// apart on one plane stay apart on the screen, whatever the projection.
float g_batchPlaneZ = 0;
bool g_batchHasPlane = false;

// Where the queued quads lie: per 32-unit cell of the plane (wrapped onto a
// 64 x 64 table, so far apart cells may share an entry, which only costs a
// look), a list of the bounding boxes of the quads over it and their groups.
// A cell belongs to this batch when its stamp is the batch's.
const float kCellSide = 32.0f;
const int kGridSide = 64;
// A quad over more cells than this counts as covering everything.
const int kMaxQuadCells = 64;
struct Box {
    float minX, minY, maxX, maxY;
};
struct Cell {
    uint32_t stamp;
    int32_t head;  // into g_marks, -1 for none
};
struct Mark {
    Box box;
    int32_t group;
    int32_t next;
};
std::vector<Cell> g_cells;
std::vector<Mark> g_marks;
uint32_t g_stamp = 0;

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

void clearBatch() {
    for (unsigned int i = 0; i < g_groupCount; ++i) g_groups[i].quads.clear();
    g_marks.clear();
    g_groupCount = 0;
    g_quadCount = 0;
    g_batchBarrier = -1;
    g_batchHasPlane = false;
    dropBatchProgram();
}

void startBatch(CCGLProgram* program, const kmMat4& projection) {
    program->retain();
    dropBatchProgram();
    g_batchProgram = program;
    g_batchProjection = projection;
    g_batchBarrier = -1;
    g_batchHasPlane = false;
    g_marks.clear();
    if (g_cells.empty()) g_cells.assign(static_cast<size_t>(kGridSide) * kGridSide, Cell{0, -1});
    if (++g_stamp == 0) {
        std::fill(g_cells.begin(), g_cells.end(), Cell{0, -1});
        g_stamp = 1;
    }
}

inline void transformBatchVertex(const kmMat4& m, const ccV3F_C4B_T2F& in, ccV3F_C4B_T2F* out) {
    const float x = in.vertices.x, y = in.vertices.y, z = in.vertices.z;
    out->vertices.x = m.mat[0] * x + m.mat[4] * y + m.mat[8] * z + m.mat[12];
    out->vertices.y = m.mat[1] * x + m.mat[5] * y + m.mat[9] * z + m.mat[13];
    out->vertices.z = m.mat[2] * x + m.mat[6] * y + m.mat[10] * z + m.mat[14];
    out->colors = in.colors;
    out->texCoords = in.texCoords;
}

inline bool isWhite(const ccV3F_C4B_T2F_Quad& q) {
    const ccV3F_C4B_T2F* v[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    for (const ccV3F_C4B_T2F* c : v)
        if (c->colors.r != 255 || c->colors.g != 255 || c->colors.b != 255 || c->colors.a != 255) return false;
    return true;
}

// Makes the program current with the batch's projection and an identity
// model-view (vertices are in world space). Draws always run in model-view
// mode.
void useWithBatchMatrices(CCGLProgram* program) {
    program->use();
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
}

// The bounding box of a world-space quad and the cells it covers; false when
// it can't be placed on the grid (then it covers everything).
bool quadCells(const ccV3F_C4B_T2F_Quad& q, Box& box, int& x0, int& y0, int& x1, int& y1) {
    const ccV3F_C4B_T2F* v[4] = {&q.tl, &q.bl, &q.tr, &q.br};
    if (!g_batchHasPlane) {
        g_batchPlaneZ = q.tl.vertices.z;
        g_batchHasPlane = true;
    }
    box = Box{v[0]->vertices.x, v[0]->vertices.y, v[0]->vertices.x, v[0]->vertices.y};
    for (const ccV3F_C4B_T2F* c : v) {
        if (c->vertices.z != g_batchPlaneZ) return false;
        box.minX = std::min(box.minX, c->vertices.x);
        box.maxX = std::max(box.maxX, c->vertices.x);
        box.minY = std::min(box.minY, c->vertices.y);
        box.maxY = std::max(box.maxY, c->vertices.y);
    }
    const float limit = 1.0e7f;
    if (!(box.minX > -limit && box.maxX < limit && box.minY > -limit && box.maxY < limit)) return false;
    x0 = static_cast<int>(std::floor(box.minX / kCellSide));
    y0 = static_cast<int>(std::floor(box.minY / kCellSide));
    x1 = static_cast<int>(std::floor(box.maxX / kCellSide));
    y1 = static_cast<int>(std::floor(box.maxY / kCellSide));
    return static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxQuadCells;
}

inline Cell& cellAt(int x, int y) {
    return g_cells[static_cast<size_t>(y & (kGridSide - 1)) * kGridSide +
                   static_cast<size_t>(x & (kGridSide - 1))];
}

// Pixels are covered where their centres fall inside: quads whose boxes
// only touch share none.
inline bool overlap(const Box& a, const Box& b) {
    return a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY;
}

// Whether a quad of a group after `group` overlaps the box.
bool laterGroupCovers(int group, const Box& box, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Cell& cell = cellAt(x, y);
            if (cell.stamp != g_stamp) continue;
            for (int32_t m = cell.head; m >= 0; m = g_marks[static_cast<size_t>(m)].next) {
                const Mark& mark = g_marks[static_cast<size_t>(m)];
                if (mark.group > group && overlap(mark.box, box)) return true;
            }
        }
    return false;
}

void markCells(int group, const Box& box, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Cell& cell = cellAt(x, y);
            if (cell.stamp != g_stamp) {
                cell.stamp = g_stamp;
                cell.head = -1;
            }
            g_marks.push_back(Mark{box, group, cell.head});
            cell.head = static_cast<int32_t>(g_marks.size() - 1);
        }
}

// The group a world-space quad goes to, new or queued; -1 when the batch
// can't take another group.
int groupFor(GLuint texture, const ccBlendFunc& blend, const ccV3F_C4B_T2F_Quad& quad) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box box;
    const bool placed = quadCells(quad, box, x0, y0, x1, y1);
    int group = static_cast<int>(g_groupCount) - 1;
    while (group >= 0 && (g_groups[static_cast<size_t>(group)].texture != texture ||
                          g_groups[static_cast<size_t>(group)].blend.src != blend.src ||
                          g_groups[static_cast<size_t>(group)].blend.dst != blend.dst))
        --group;
    const int last = static_cast<int>(g_groupCount) - 1;
    if (group >= 0 && group != last &&
        (!placed || group < g_batchBarrier || laterGroupCovers(group, box, x0, y0, x1, y1)))
        group = -1;
    if (group < 0) {
        if (g_groupCount >= kCCQuadBatchGroups) return -1;
        if (g_groups.size() <= g_groupCount) g_groups.emplace_back();
        Group& added = g_groups[g_groupCount];
        added.texture = texture;
        added.blend = blend;
        added.quads.clear();
        added.white = true;
        group = static_cast<int>(g_groupCount++);
    }
    // Marks are asked for by groups before theirs (laterGroupCovers), and
    // nothing comes before the first group: its quads need none.
    if (!placed)
        g_batchBarrier = std::max(g_batchBarrier, group);
    else if (group > 0)
        markCells(group, box, x0, y0, x1, y1);
    return group;
}

}  // namespace ccquadbatch_detail

void ccGLBatchQuad(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                   const ccV3F_C4B_T2F_Quad& quad) {
    ccGLBatchQuads(program, textureName, blendFunc, &quad, 1);
}

namespace ccquadbatch_detail {
bool g_discarding = false;
}

void ccGLSetBatchDiscarding(bool on) {
    ccquadbatch_detail::g_discarding = on;
}

bool ccGLIsBatchDiscarding() {
    return ccquadbatch_detail::g_discarding;
}

void ccGLBatchQuads(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                    const ccV3F_C4B_T2F_Quad* quads, unsigned int count) {
    using namespace ccquadbatch_detail;
    if (!program || !quads || !count || !ccGLIsAvailable() || g_discarding) return;
    kmMat4 projection;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmMat4 modelView;
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    if (g_quadCount > 0 &&
        (program != g_batchProgram || std::memcmp(&projection, &g_batchProjection, sizeof projection) != 0))
        ccGLFlushBatch();
    if (g_quadCount == 0) startBatch(program, projection);
    for (unsigned int i = 0; i < count; ++i) {
        ccV3F_C4B_T2F_Quad out;
        transformBatchVertex(modelView, quads[i].tl, &out.tl);
        transformBatchVertex(modelView, quads[i].bl, &out.bl);
        transformBatchVertex(modelView, quads[i].tr, &out.tr);
        transformBatchVertex(modelView, quads[i].br, &out.br);
        int group = g_quadCount < kCCQuadBatchCapacity ? groupFor(textureName, blendFunc, out) : -1;
        if (group < 0) {
            ccGLFlushBatch();
            startBatch(program, projection);
            group = groupFor(textureName, blendFunc, out);
        }
        Group& into = g_groups[static_cast<size_t>(group)];
        if (into.white) into.white = isWhite(out);
        into.quads.push_back(out);
        ++g_quadCount;
    }
}

unsigned int ccGLBatchedQuadCount() {
    return ccquadbatch_detail::g_quadCount;
}

unsigned int ccGLBatchedGroupCount() {
    return ccquadbatch_detail::g_groupCount;
}

void ccGLFlushBatch() {
    using namespace ccquadbatch_detail;
    if (g_quadCount == 0) return;
    if (!ccGLIsAvailable() || !g_batchProgram) {
        clearBatch();
        return;
    }
    buildBatchIndices();
    // A group of the standard sprite program whose vertices are all opaque
    // white draws with the texture-only program: the same pixels, less work
    // per pixel on a software renderer.
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    CCGLProgram* textureOnly = g_batchProgram == shaders->programForKey(kCCShader_PositionTextureColor)
                                   ? shaders->programForKey(kCCShader_PositionTexture)
                                   : nullptr;
    CCGLProgram* current = nullptr;
    // Client-side arrays: no buffer object may be bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    for (unsigned int g = 0; g < g_groupCount; ++g) {
        const Group& group = g_groups[g];
        if (group.quads.empty()) continue;
        CCGLProgram* program = group.white && textureOnly ? textureOnly : g_batchProgram;
        if (program != current) {
            useWithBatchMatrices(program);
            ccGLEnableVertexAttribs(program == textureOnly
                                        ? (kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords)
                                        : kCCVertexAttribFlag_PosColorTex);
            current = program;
        }
        ccGLBlendFunc(group.blend.src, group.blend.dst);
        ccGLBindTexture2D(group.texture);
        const char* base = reinterpret_cast<const char*>(group.quads.data());
        glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV3F_C4B_T2F, vertices));
        if (program != textureOnly)
            glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  base + offsetof(ccV3F_C4B_T2F, colors));
        glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ccV3F_C4B_T2F, texCoords));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.quads.size() * 6), GL_UNSIGNED_SHORT,
                       g_batchIndices.data());
        CC_INCREMENT_GL_DRAWS(1);
    }
    CHECK_GL_ERROR_DEBUG();
    clearBatch();
}

void ccGLReleaseBatch() {
    using namespace ccquadbatch_detail;
    clearBatch();
    std::vector<Group>().swap(g_groups);
    std::vector<GLushort>().swap(g_batchIndices);
    std::vector<Cell>().swap(g_cells);
    std::vector<Mark>().swap(g_marks);
}

}  // namespace cocos2d

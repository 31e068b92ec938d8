#pragma once
// Consecutive plain sprites (those outside a batch node) are gathered here and
// drawn with few calls: the driver's cost is per draw call, not per quad.
// Quads are kept in world space (model-view applied on the CPU) with the
// projection they were queued under; anything else that draws or changes
// the render target calls ccGLFlushBatch() (declared in ccGLStateCache.h)
// first, so drawing order is kept.
//
// Quads of one program are grouped by texture and blending, one call per
// group. A quad joins the last group of its texture and blending while no
// quad queued in a later group overlaps it (drawing it earlier then changes
// nothing), so a figure and its name label, each of their own texture, cost
// two calls for a whole crowd rather than two each. Quads off the plane of
// the batch's first quad (turned in depth, a camera) keep their order
// strictly. A call of the sprite program whose quads are all opaque white
// draws with the texture-only program: the same pixels for less work each.

#include "cocos2d/CCGL.h"
#include "cocos2d/ccQuadTypes.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCGLProgram;

// Quads queued before the batch draws on its own.
static const unsigned int kCCQuadBatchCapacity = 4096;
// Groups (draw calls) one batch may hold.
static const unsigned int kCCQuadBatchGroups = 64;

// Queues one quad given in the current model-view space, drawn with the
// program, texture and blending given. Another program or projection than
// the queued quads' flushes them first. Nothing happens without a GL context.
void ccGLBatchQuad(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                   const ccV3F_C4B_T2F_Quad& quad);
// The same for count quads at once.
void ccGLBatchQuads(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                    const ccV3F_C4B_T2F_Quad* quads, unsigned int count);
// While on (the director's frames that write no pixel), queued quads are
// dropped at once: their pixels would fall outside an empty scissor box, and
// grouping and drawing them was most of such a frame's cost.
void ccGLSetBatchDiscarding(bool on);
bool ccGLIsBatchDiscarding();
// Quads waiting for the next flush.
unsigned int ccGLBatchedQuadCount();
// Draw calls the waiting quads will take.
unsigned int ccGLBatchedGroupCount();
// Drops queued quads without drawing and frees the batch's memory (the
// context is going, or the engine is purged).
void ccGLReleaseBatch();

}  // namespace cocos2d

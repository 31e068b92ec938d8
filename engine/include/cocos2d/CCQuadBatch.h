#pragma once
// Consecutive plain sprites (those outside a batch node) are gathered here and
// drawn with one call: the driver's cost is per draw call, not per quad.
// Quads are kept in world space (model-view applied on the CPU) with the
// projection they were queued under; anything else that draws or changes
// the render target calls ccGLFlushBatch() (declared in ccGLStateCache.h)
// first, so drawing order is kept.

#include "cocos2d/CCGL.h"
#include "cocos2d/ccQuadTypes.h"
#include "cocos2d/ccTypes.h"

namespace cocos2d {

class CCGLProgram;

// Quads queued before the batch draws on its own.
static const unsigned int kCCQuadBatchCapacity = 4096;

// Queues one quad given in the current model-view space, drawn with the
// program, texture and blending given. A different program, texture, blend
// function or projection than the queued quads' flushes them first.
// Nothing happens without a GL context.
void ccGLBatchQuad(CCGLProgram* program, GLuint textureName, const ccBlendFunc& blendFunc,
                   const ccV3F_C4B_T2F_Quad& quad);
// Quads waiting for the next flush.
unsigned int ccGLBatchedQuadCount();
// Drops queued quads without drawing and frees the batch's memory (the
// context is going, or the engine is purged).
void ccGLReleaseBatch();

}  // namespace cocos2d

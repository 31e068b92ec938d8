#pragma once
// Between 2D affine transforms and column-major 4x4 GL matrices.

#include "cocos2d/CCAffineTransform.h"

namespace cocos2d {

// m receives 16 floats: the affine transform in the x/y plane, identity elsewhere.
void CGAffineToGL(const CCAffineTransform* t, float* m);
// Reads the x/y part of a 4x4 matrix.
void GLToCGAffine(const float* m, CCAffineTransform* t);

}  // namespace cocos2d

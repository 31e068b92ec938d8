/*
 * Treats 2D transforms as plain values: functions take const references and return a new result,
 * leaving their inputs unchanged.
 */
#pragma once
// 2D affine transforms: x' = a*x + c*y + tx, y' = b*x + d*y + ty.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

// (a, b) is where the x axis lands and (c, d) where the y axis does: 0, 1, -1, 0 without offset
// sends (1, 0) to (0, 1). Members have no defaults.
struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
// The macro ignores namespaces, so a cocos2d:: prefix on the short name still works.
#define CCAffineTransformMake __CCAffineTransformMake

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
#define CCPointApplyAffineTransform __CCPointApplyAffineTransform

CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);
#define CCSizeApplyAffineTransform __CCSizeApplyAffineTransform

CCAffineTransform CCAffineTransformMakeIdentity();
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& anAffineTransform);
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& aTransform, float anAngle);
CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// t1 applied first, then t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
// Mathematically an inverse exists only when a*d - b*c is not 0; scaling an axis by 0 rules it
// out.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);

extern const CCAffineTransform CCAffineTransformIdentity;

}  // namespace cocos2d

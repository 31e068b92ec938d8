/*
 * Affine maths for 2D points, sizes and rectangles, where x' = a*x + c*y + tx and y' = b*x + d*y +
 * ty. The transform functions return new values, and those that translate, rotate or scale put the
 * new step before the given transform.
 */
#include "cocos2d/CCGeometry.h"

#include <algorithm>

#include "cocos2d/CCAffineTransform.h"

namespace cocos2d {

const CCPoint CCPointZero = CCPoint(0, 0);
const CCSize CCSizeZero = CCSize(0, 0);
const CCRect CCRectZero = CCRect(0, 0, 0, 0);
const CCAffineTransform CCAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    CCAffineTransform t = {a, b, c, d, tx, ty};
    return t;
}

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    return CCPoint(t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty);
}

// A size has no position, so tx and ty are left out; a rotation or mirror can make the results
// negative.
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t) {
    return CCSize(t.a * size.width + t.c * size.height, t.b * size.width + t.d * size.height);
}

CCAffineTransform CCAffineTransformMakeIdentity() { return CCAffineTransformIdentity; }

// Gives the upright box around the four moved corners. A quarter turn (a 0, b 1, c -1, d 0) takes
// the rectangle (0, 0, 2, 1) to x -1..0 and y 0..2, so to (-1, 0, 1, 2).
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t) {
    float top = rect.getMinY(), left = rect.getMinX(), right = rect.getMaxX(), bottom = rect.getMaxY();
    CCPoint tl = CCPointApplyAffineTransform(CCPoint(left, top), t);
    CCPoint tr = CCPointApplyAffineTransform(CCPoint(right, top), t);
    CCPoint bl = CCPointApplyAffineTransform(CCPoint(left, bottom), t);
    CCPoint br = CCPointApplyAffineTransform(CCPoint(right, bottom), t);
    float minX = std::min(std::min(tl.x, tr.x), std::min(bl.x, br.x));
    float maxX = std::max(std::max(tl.x, tr.x), std::max(bl.x, br.x));
    float minY = std::min(std::min(tl.y, tr.y), std::min(bl.y, br.y));
    float maxY = std::max(std::max(tl.y, tr.y), std::max(bl.y, br.y));
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

// The offset passes through t first: under a scale of 2, moving by 3 adds 6 to tx.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty) {
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

// The angle is in radians.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    return __CCAffineTransformMake(t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s,
                                   t.tx, t.ty);
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy) {
    return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

// The result applies t1 first and t2 after it; swapping them changes the outcome.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// Exact comparison without tolerance, so transforms that differ by rounding are unequal.
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    if (det == 0.f) return t;  // singular (a zero scale): nothing sensible to invert
    float inv = 1.f / det;
    // For a scale of 2 with tx 6, det is 4 and inv 0.25, giving a scale of 0.5 and tx -3, which
    // undoes 2x + 6.
    return __CCAffineTransformMake(inv * t.d, -inv * t.b, -inv * t.c, inv * t.a, inv * (t.c * t.ty - t.d * t.tx),
                                   inv * (t.b * t.tx - t.a * t.ty));
}

}  // namespace cocos2d

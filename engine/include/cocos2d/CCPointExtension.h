/*
 * Offers vector arithmetic as free functions, mostly thin forwards to CCPoint's operators and
 * methods. Inputs are left unchanged and results come back by value, so calls can be nested.
 */
#pragma once
// The ccp* helpers of the API.

#include "cocos2d/CCGeometry.h"

namespace cocos2d {

#define ccp(__X__, __Y__) cocos2d::CCPoint((float)(__X__), (float)(__Y__))

inline CCPoint ccpNeg(const CCPoint& v) { return -v; }
inline CCPoint ccpAdd(const CCPoint& v1, const CCPoint& v2) { return v1 + v2; }
inline CCPoint ccpSub(const CCPoint& v1, const CCPoint& v2) { return v1 - v2; }
inline CCPoint ccpMult(const CCPoint& v, float s) { return v * s; }
inline CCPoint ccpMidpoint(const CCPoint& v1, const CCPoint& v2) { return (v1 + v2) * 0.5f; }
inline float ccpDot(const CCPoint& v1, const CCPoint& v2) { return v1.dot(v2); }
inline float ccpCross(const CCPoint& v1, const CCPoint& v2) { return v1.cross(v2); }
// A quarter turn counterclockwise with y pointing up: (1, 0) becomes (0, 1).
inline CCPoint ccpPerp(const CCPoint& v) { return CCPoint(-v.y, v.x); }
inline CCPoint ccpRPerp(const CCPoint& v) { return CCPoint(v.y, -v.x); }
// v2 must not be the zero vector, as its squared length is the divisor. Projecting (3, 4) on (2,
// 0) scales v2 by 6 / 4 and gives (3, 0).
inline CCPoint ccpProject(const CCPoint& v1, const CCPoint& v2) { return v2 * (v1.dot(v2) / v2.dot(v2)); }
inline CCPoint ccpRotate(const CCPoint& v1, const CCPoint& v2) { return v1.rotate(v2); }
inline float ccpLengthSQ(const CCPoint& v) { return v.getLengthSq(); }
inline float ccpLength(const CCPoint& v) { return v.getLength(); }
inline float ccpDistance(const CCPoint& v1, const CCPoint& v2) { return v1.getDistance(v2); }
inline float ccpDistanceSQ(const CCPoint& v1, const CCPoint& v2) { return (v1 - v2).getLengthSq(); }
inline CCPoint ccpNormalize(const CCPoint& v) { return v.normalize(); }
// The angle is in radians; the result has length 1, and 0 gives (1, 0).
inline CCPoint ccpForAngle(float a) { return CCPoint(std::cos(a), std::sin(a)); }
inline float ccpToAngle(const CCPoint& v) { return v.getAngle(); }
inline CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) { return a.lerp(b, alpha); }
inline bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance) { return a.fuzzyEquals(b, variance); }
inline CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x * b.x, a.y * b.y); }
// Bounds given in the wrong order are swapped, so clampf(5, 10, 0) is 5. A NaN value fails both
// comparisons and yields the upper bound.
inline float clampf(float value, float min_inclusive, float max_inclusive) {
    if (min_inclusive > max_inclusive) {
        float t = min_inclusive;
        min_inclusive = max_inclusive;
        max_inclusive = t;
    }
    return value < min_inclusive ? min_inclusive : value < max_inclusive ? value : max_inclusive;
}
// Each axis is clamped separately, so the two corners may be swapped on one axis and not the
// other.
inline CCPoint ccpClamp(const CCPoint& p, const CCPoint& minInclusive, const CCPoint& maxInclusive) {
    return CCPoint(clampf(p.x, minInclusive.x, maxInclusive.x), clampf(p.y, minInclusive.y, maxInclusive.y));
}
inline CCPoint ccpFromSize(const CCSize& s) { return CCPoint(s.width, s.height); }

}  // namespace cocos2d

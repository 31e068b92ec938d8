/*
 * Supplies angle conversion, random numbers, swapping and limits for repeat counts and priorities;
 * points and pixels are the same unit here, so those conversions return their argument.
 */
#pragma once
// Arithmetic helpers and constants of the engine API.

#include <cmath>
#include <climits>
#include <cstdlib>

#include "cocos2d/CCPlatformMacros.h"

#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

#define CC_DEGREES_TO_RADIANS(__ANGLE__) ((__ANGLE__)*0.01745329252f)
#define CC_RADIANS_TO_DEGREES(__ANGLE__) ((__ANGLE__)*57.29577951f)

// rand() may return 0 or RAND_MAX, so both ends are included: 0 gives -1 and RAND_MAX gives 1.
#define CCRANDOM_MINUS1_1() ((2.0f * ((float)rand() / (float)RAND_MAX)) - 1.0f)
#define CCRANDOM_0_1() ((float)rand() / (float)RAND_MAX)

// Both arguments are evaluated twice, so pass plain variables without side effects.
#define CC_SWAP(x, y, type) \
    {                       \
        type temp = (x);    \
        x = y;              \
        y = temp;           \
    }

#define CC_CONTENT_SCALE_FACTOR() 1.0f
#define CC_POINT_PIXELS_TO_POINTS(p) (p)
#define CC_POINT_POINTS_TO_PIXELS(p) (p)
#define CC_SIZE_PIXELS_TO_POINTS(s) (s)
#define CC_SIZE_POINTS_TO_PIXELS(s) (s)
#define CC_RECT_PIXELS_TO_POINTS(r) (r)
#define CC_RECT_POINTS_TO_PIXELS(r) (r)

#define kCCRepeatForever (UINT_MAX - 1)
#define kCCPrioritySystem INT_MIN
#define kCCPriorityNonSystemMin (kCCPrioritySystem + 1)

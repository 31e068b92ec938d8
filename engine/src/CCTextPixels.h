#pragma once
// How a text's sizes in points become pixels, shared by the text texture and
// the label laid out from the glyph atlas so both take the same sizes.

#include <climits>

#include "cocos2d/CCDirector.h"

namespace cocos2d {

// NaN is 0 and values beyond the int range are held at its ends (a plain cast
// would be undefined); the image refuses what is too big.
inline int textPixels(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

inline float textContentScaleFactor() {
    return CCDirector::hasSharedDirector() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
}

}  // namespace cocos2d

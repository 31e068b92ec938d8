#pragma once
// What the model takes from the common layout, which the layout library
// loads: entries of its path lists and nodes built from its named controls.
// The layout library installs its source as it is linked; until then no path
// is known and no control is built. Main thread only.

#include <cstdint>

#include "base/XString.h"

namespace cocos2d {
class CCLabelTTF;
class CCNode;
class CCProgressTimer;
}  // namespace cocos2d

namespace Tessarine {

class CommonLayoutSource {
public:
    virtual ~CommonLayoutSource() {}

    // Entries of the UI image list and of the VIP ring list; empty past the end.
    virtual kdx_singlebyte::XString imagePath(uint32_t index);
    virtual kdx_singlebyte::XString vipRingImagePath(uint32_t index);
    // A new autoreleased plain common node from the named control; null when
    // it cannot be built.
    virtual cocos2d::CCNode* createCommonNode(const char* name);
    // A new autoreleased label or progress bar from the named control (the
    // layout's own label and bar classes); null when it cannot be built.
    virtual cocos2d::CCLabelTTF* createCommonLabel(const char* name);
    virtual cocos2d::CCProgressTimer* createCommonProgress(const char* name);
};

// Null puts back the plain answers. Not owned.
void SetCommonLayoutSource(CommonLayoutSource* source);
CommonLayoutSource& GetCommonLayout();

}  // namespace Tessarine

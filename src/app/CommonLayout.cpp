/*
 * Routes layout lookups through one replaceable source; the base class bodies answer with empty
 * paths and null nodes, so a source overrides only what it can supply.
 */
#include "app/CommonLayout.h"

#include "app/InstalledService.h"

namespace Tessarine {

kdx_singlebyte::XString CommonLayoutSource::imagePath(uint32_t) {
    return kdx_singlebyte::XString();
}

kdx_singlebyte::XString CommonLayoutSource::vipRingImagePath(uint32_t) {
    return kdx_singlebyte::XString();
}

// Callers must test for null before using the node, since this default builds nothing.
cocos2d::CCNode* CommonLayoutSource::createCommonNode(const char*) {
    return nullptr;
}

cocos2d::CCLabelTTF* CommonLayoutSource::createCommonLabel(const char*) {
    return nullptr;
}

cocos2d::CCProgressTimer* CommonLayoutSource::createCommonProgress(const char*) {
    return nullptr;
}

void SetCommonLayoutSource(CommonLayoutSource* source) {
    InstalledService<CommonLayoutSource>::Install(source);
}

// Being a reference, the source itself needs no null test.
CommonLayoutSource& GetCommonLayout() {
    return InstalledService<CommonLayoutSource>::Get();
}

}  // namespace Tessarine

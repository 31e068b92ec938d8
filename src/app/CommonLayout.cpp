#include "app/CommonLayout.h"

namespace Tessarine {

namespace commonlayout_detail {

CommonLayoutSource* g_pSource = nullptr;

CommonLayoutSource& PlainSource() {
    static CommonLayoutSource source;
    return source;
}

}  // namespace commonlayout_detail

kdx_singlebyte::XString CommonLayoutSource::imagePath(uint32_t) {
    return kdx_singlebyte::XString();
}

kdx_singlebyte::XString CommonLayoutSource::vipRingImagePath(uint32_t) {
    return kdx_singlebyte::XString();
}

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
    commonlayout_detail::g_pSource = source;
}

CommonLayoutSource& GetCommonLayout() {
    using namespace commonlayout_detail;
    return g_pSource ? *g_pSource : PlainSource();
}

}  // namespace Tessarine

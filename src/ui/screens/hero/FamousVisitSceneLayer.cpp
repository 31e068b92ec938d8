/*
 * Shows a randomly chosen place with a text about the visitor, then passes control back to the
 * owning page. The owner and m_nId have to be set before the scene is shown, because showing draws
 * the place and then fills the pictures and the label from it and m_nId. The first hide after a
 * show calls the owner's SetCloseUISec and VisitSceneClose; m_bShown turns any further hide into a
 * plain one.
 */
#include "ui/screens/hero/FamousVisitSceneLayer.h"

#include "app/Language.h"
#include "base/RandomSource.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/FamousVisitTexts.h"

namespace Tessarine {

namespace famousvisitscenelayer_detail {

const char* const kPlaceNames[CVistSceneLayer::kPlaceCount] = {"名山", "集市", "皇宫"};

void ShowChild(cocos2d::CCNode* root, int tag, bool shown) {
    if (cocos2d::CCNode* child = NodeUtil::getDeepChildByTag(root, tag)) child->setVisible(shown);
}

}  // namespace famousvisitscenelayer_detail

CVistSceneLayer::CVistSceneLayer() : m_nKind(0), m_nId(0), m_pOwner(nullptr), m_nPlace(0), m_bShown(false) {}

CVistSceneLayer::~CVistSceneLayer() {}

CVistSceneLayer* CVistSceneLayer::create() {
    CVistSceneLayer* layer = new CVistSceneLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CVistSceneLayer::initAfterCreate() {
    // Drops the owner, so SetParent has to come after this has run; with no owner, a hide ends
    // without a handover.
    m_pOwner = nullptr;
    m_nKind = 0;
    return true;
}

void CVistSceneLayer::setVisible(bool visible) {
    if (visible) {
        // The draw comes first because UpdateUI reads m_nPlace for both the pictures and the text.
        GetSceneManifestation();
        UpdateUI();
        m_bShown = true;
        CommonFullScreenFuncLayer::setVisible(true);
        return;
    }
    // The owner's close hides the scene again while it handles this hide:
    // only the first hide of a shown scene hands over.
    const bool handOver = m_bShown;
    // Cleared before the owner is called, so a nested hide reads false and returns instead of
    // calling the owner again.
    m_bShown = false;
    CommonFullScreenFuncLayer::setVisible(false);
    if (!handOver || !m_pOwner) return;
    m_pOwner->SetCloseUISec(0);
    m_pOwner->VisitSceneClose(0.0f);
}

cocos2d::SEL_MenuHandler CVistSceneLayer::getMenuSelectorFunc(const char* name) {
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void CVistSceneLayer::GetSceneManifestation() {
    // The cast comes before the modulo so that a negative draw cannot give a negative index.
    m_nPlace = static_cast<unsigned int>(KDX::RandomSource::Next()) % kPlaceCount;
}

void CVistSceneLayer::UpdateUI() {
    using namespace famousvisitscenelayer_detail;
    // Visits all three indexes so that the previous place is hidden too: with m_nPlace 1, nodes
    // 1004 and 1007 are shown and 1003, 1005, 1006 and 1008 hidden.
    for (unsigned int i = 0; i < kPlaceCount; ++i) {
        const bool shown = i == m_nPlace;
        ShowChild(this, kFirstPlaceTag + static_cast<int>(i), shown);
        ShowChild(this, kFirstDecorationTag + static_cast<int>(i), shown);
    }
    CTTFLabel* text = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kTextTag);
    if (!text) return;
    const FamousAttribute* visitor = CFamousPersonSubject::getAttriFamousById(m_nId);
    // Without a record for m_nId the label keeps its earlier text, although the pictures have
    // already changed.
    if (!visitor) return;
    const kdx_singlebyte::XString lines = famous_visit_texts::VisitSceneText(
        *visitor, GetVisitScene(m_nPlace), famous_visit_texts::AppConfig());
    text->setString(lines.c_str());
}

kdx_singlebyte::XString CVistSceneLayer::GetVisitScene(unsigned int index) {
    using namespace famousvisitscenelayer_detail;
    if (index >= kPlaceCount) return kdx_singlebyte::XString();
    return kdx_singlebyte::XString(__language_translate_utf8(kPlaceNames[index]));
}

}  // namespace Tessarine

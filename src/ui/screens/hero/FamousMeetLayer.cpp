/*
 * Presents one person on a card, filled from that person's table record each time the card is
 * shown. SetFamousUnit only stores the pointer, so it has to come before setVisible(true), which
 * runs UpdateUI; a person set while the card is already showing needs another UpdateUI. UpdateUI
 * writes the texts and the head picture itself and leaves the background to UpdateQuality, which
 * picks from the image names copied at set-up.
 */
#include "ui/screens/hero/FamousMeetLayer.h"

#include "app/AppDelegate.h"
#include "subject/QMSkillSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/FamousLayer.h"
#include "unit/QMFamousUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famousmeetlayer_detail {

// Qualities 0..5 have a head background.
constexpr unsigned int kQualityCount = 6;
// The pictures this card puts under its holders: negative, so that tag
// searches never enter them.
constexpr int kBackgroundImageTag = -3;
constexpr int kHeadImageTag = -4;
constexpr int kImageZ = -2;

CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(root, tag);
}

}  // namespace famousmeetlayer_detail

constexpr int CFamousMeetLayer::kExtraLabelTags[2];

CFamousMeetLayer::CFamousMeetLayer()
    : m_pPerson(nullptr), m_pName(nullptr), m_pDesc(nullptr), m_pExtra{nullptr, nullptr} {}

CFamousMeetLayer::~CFamousMeetLayer() {}

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it; a
// failed init gives null.
CFamousMeetLayer* CFamousMeetLayer::create() {
    CFamousMeetLayer* layer = new CFamousMeetLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFamousMeetLayer::initAfterCreate() {
    using namespace famousmeetlayer_detail;
    m_pPerson = nullptr;
    m_pName = Label(this, kNameTag);
    m_pDesc = Label(this, kDescTag);
    for (int i = 0; i < 2; ++i) m_pExtra[i] = Label(this, kExtraLabelTags[i]);
    if (!m_pName || !m_pDesc || !m_pExtra[0] || !m_pExtra[1]) return false;
    CFamousLayer::InitQualityColor();
    // The copy is taken once, so later changes to the class-wide list do not reach this card.
    m_QualityColorHeadBg = CFamousLayer::m_QualityColorHeadBg;
    return true;
}

void CFamousMeetLayer::setVisible(bool visible) {
    // Filling comes first, so the card does not appear with the previous person's data. Hiding
    // skips it and so never touches the person, who may be gone by then.
    if (visible) UpdateUI();
    CommonFullScreenFuncLayer::setVisible(visible);
}

cocos2d::SEL_MenuHandler CFamousMeetLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (name && kdx_singlebyte::XString(name) == "btnOk") return menu_selector(CFamousMeetLayer::btnOk);
    return nullptr;
}

void CFamousMeetLayer::UpdateUI() {
    using namespace famousmeetlayer_detail;
    const FamousAttribute* record = m_pPerson ? m_pPerson->record : nullptr;
    // These early returns clear nothing: the card keeps whatever it showed before.
    if (!record || !m_pName || !m_pDesc || !m_pExtra[0] || !m_pExtra[1]) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> lead = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // The lead hero only decides whether the card is filled; none of the hero's data appears on
    // it.
    if (!lead || !lead->skillSubject) return;

    UpdateQuality(record->Quality);
    if (!NodeUtil::getDeepChildByTag(this, kFrameTag) || !Label(this, kFrameLabelTag)) return;
    m_pDesc->setString(record->sSdesc.c_str());
    m_pName->setString(record->Name.c_str());
    m_pName->setColor(CFamousLayer::GetColorByQuality(record->Quality));
    if (cocos2d::CCNode* head = NodeUtil::getDeepChildByTag(this, kHeadTag))
        NodeUtil::createBgImageNoDelay(head, record->ICONWAYS.c_str(), cocos2d::CCRect(0, 0, 0, 0), kImageZ,
                                       kHeadImageTag, false);
}

void CFamousMeetLayer::UpdateQuality(unsigned int quality) {
    using namespace famousmeetlayer_detail;
    // Both bounds are needed: 6 is refused by the constant, and 5 is refused too if the copied
    // list holds only five names.
    if (quality >= kQualityCount || quality >= m_QualityColorHeadBg.size()) return;
    const kdx_singlebyte::XString& image = m_QualityColorHeadBg[quality];
    cocos2d::CCNode* holder = NodeUtil::getDeepChildByTag(this, kBackgroundTag);
    if (!holder) return;
    if (image.IsEmpty()) {
        // No picture for this quality: no other quality's picture either.
        if (cocos2d::CCNode* old = NodeUtil::getBgImg(holder, kBackgroundImageTag))
            old->removeFromParentAndCleanup(true);
        return;
    }
    NodeUtil::createBgImageNoDelay(holder, image.c_str(), cocos2d::CCRect(0, 0, 0, 0), kImageZ,
                                   kBackgroundImageTag, false);
}

void CFamousMeetLayer::btnOk(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

}  // namespace Tessarine

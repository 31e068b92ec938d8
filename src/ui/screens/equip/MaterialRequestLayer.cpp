/*
 * Fits a popup to the number of rows it lists. initAfterCreate must succeed first: it records the
 * layout's positions and sizes and finds the grid. Each updateData call then refills the grid,
 * sums the row heights into m_fTotalHeight, and has AutoUpdateSize and AutoUpdatePosition apply
 * that sum to the recorded values. Those two read only the sum and the recorded values, so they
 * can be repeated without drift.
 */
#include "ui/screens/equip/MaterialRequestLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace materialrequestlayer_detail {

// Logs the missing part; false, for the failed build.
bool Missing(int tag) {
    cocos2d::CCLog("MaterialRequestLayer::initAfterCreate faild : cannot find node by tag[%d]", tag);
    return false;
}

}  // namespace materialrequestlayer_detail

const char* const MaterialRequestLayer::kRowTemplate = "obtain_way_info_ctl2";

MaterialRequestLayer::MaterialRequestLayer() : m_pGrid(nullptr), m_fTotalHeight(0.0f) {}

// Searches at any depth below this layer on each call and may give null, so callers check the
// result.
cocos2d::CCNode* MaterialRequestLayer::part(int tag) {
    return NodeUtil::getDeepChildByTag(this, tag);
}

bool MaterialRequestLayer::initAfterCreate() {
    using materialrequestlayer_detail::Missing;
    skipNextHideAnimation = false;
    m_fTotalHeight = 0.0f;

    cocos2d::CCNode* node = part(kTitleBandTag);
    if (!node) return Missing(kTitleBandTag);
    m_tTitleBandPos = node->getPosition();
    // The cast makes a node with the right tag but another class count as missing too; the hint
    // label below is treated the same way.
    node = dynamic_cast<cocos2d::CCLabelTTF*>(part(kTitleLabelTag));
    if (!node) return Missing(kTitleLabelTag);
    m_tTitlePos = node->getPosition();
    node = dynamic_cast<cocos2d::CCLabelTTF*>(part(kHintLabelTag));
    if (!node) return Missing(kHintLabelTag);
    m_tHintPos = node->getPosition();
    node = part(kCloseHolderTag);
    if (!node) return Missing(kCloseHolderTag);
    m_tClosePos = node->getPosition();
    node = part(kFrameTag);
    if (!node) return Missing(kFrameTag);
    m_tFramePos = node->getPosition();
    m_tFrameSize = node->getContentSize();
    node = part(kInnerTag);
    if (!node) return Missing(kInnerTag);
    m_tInnerSize = node->getContentSize();
    node = part(kListBgTag);
    if (!node) return Missing(kListBgTag);
    m_tListBgPos = node->getPosition();
    m_tListBgSize = node->getContentSize();
    m_pGrid = dynamic_cast<CommonGrid*>(part(kGridTag));
    if (!m_pGrid) return Missing(kGridTag);
    m_tGridPos = m_pGrid->getPosition();
    return true;
}

void MaterialRequestLayer::updateData(const ItemAttribute* item) {
    if (!item || !m_pGrid) return;
    // Old rows and their height go together, because the loop below adds to m_fTotalHeight; a
    // leftover sum would stretch the popup.
    m_pGrid->clear();
    m_fTotalHeight = 0.0f;

    const _AttributeList<ObtainWayAttribute>& ways =
        AttributeContent::__LoadAttributeList__<ObtainWayAttribute>("db/ObtainWayAttribute.xml");
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (size_t i = 0; i < item->ObtainWays.size(); ++i) {
        ObtainWayInfoCtl* row = mgr->createNodeFromCommonCtlName<ObtainWayInfoCtl>(kRowTemplate, nullptr);
        // A skipped way adds no height. If the second of three ways fails here, the third takes
        // grid index 1 but is still added with its own number, i = 2.
        if (!row) continue;
        const ObtainWayUnit* unit = item->ObtainWays[i].get();
        // A GUID naming no record still gets its (empty) row.
        row->setData(unit ? ways.FindAttributeByGuid(unit->ObtainWayGuid) : nullptr);
        row->setVisible(true);
        // The next free index, so a row that could not be made leaves no gap
        // the grid would refuse.
        if (!m_pGrid->addUnit(row, m_pGrid->getUnitCount(), static_cast<unsigned int>(i), false)) continue;
        // Counted only once the grid has taken the row, so the popup never reserves room for a row
        // it doesn't hold.
        m_fTotalHeight += row->getContentSize().height;
    }
    // The grid gets its new height before placeUnits lays the rows out in it.
    m_pGrid->setContentSize(cocos2d::CCSize(m_tListBgSize.width, m_tListBgSize.height + m_fTotalHeight));
    m_pGrid->placeUnits(false);

    AutoUpdateSize();
    AutoUpdatePosition();
}

// The old size is read before it is overwritten, since updateBgImageSize needs it to refit the
// pictures. The new height starts from layoutSize, not from the current size: with a layout height
// of 200, rows totalling 180 give 380, and a later 60 gives 260, not 440.
void MaterialRequestLayer::growFromLayout(cocos2d::CCNode* node, const cocos2d::CCSize& layoutSize) {
    const cocos2d::CCSize before = node->getContentSize();
    node->setVisible(true);
    node->setContentSize(cocos2d::CCSize(layoutSize.width, layoutSize.height + m_fTotalHeight));
    NodeUtil::updateBgImageSize(node, before, kBgImageTag);
}

void MaterialRequestLayer::AutoUpdateSize() {
    cocos2d::CCNode* frame = part(kFrameTag);
    if (!frame) return;
    growFromLayout(frame, m_tFrameSize);
    cocos2d::CCNode* inner = part(kInnerTag);
    if (!inner) return;
    growFromLayout(inner, m_tInnerSize);
    if (cocos2d::CCNode* listBg = part(kListBgTag)) growFromLayout(listBg, m_tListBgSize);
}

// With rows totalling 180, the labels and title band rise 180, the close holder rises 90 and the
// frame drops 90. With no rows, everything returns to its layout place.
void MaterialRequestLayer::AutoUpdatePosition() {
    const cocos2d::CCPoint up(0.0f, m_fTotalHeight);
    if (cocos2d::CCNode* node = part(kTitleLabelTag)) node->setPosition(m_tTitlePos + up);
    if (cocos2d::CCNode* node = part(kHintLabelTag)) node->setPosition(m_tHintPos + up);
    if (cocos2d::CCNode* node = part(kTitleBandTag)) node->setPosition(m_tTitleBandPos + up);
    if (cocos2d::CCNode* node = part(kCloseHolderTag)) node->setPosition(m_tClosePos + up * 0.5f);
    if (cocos2d::CCNode* node = part(kFrameTag)) node->setPosition(m_tFramePos + up * -0.5f);
}

void MaterialRequestLayer::keyBackClicked() {
    btnCloseCallback(nullptr);
}

}  // namespace Tessarine

/*
 * Shows a row of item cells in a scroll view, filled either from an item set looked up by GUID or
 * from the drops of a drop list. Both setDatas overloads take the same path: title, cleared grid,
 * one templated cell per entry added at its index, then Resize and placeUnits before the scroll
 * view is given the grid's size. The title label is kept from initAfterCreate, while the scroll
 * view and the grid are looked up by tag on each call.
 */
#include "ui/screens/activity/ItemSetlistLayer.h"

#include "extensions/CCScrollView.h"
#include "tables/AttributeContent.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace itemsetlistlayer_detail {

constexpr const char* kNoNodeLog = "ShootDayAwardlistLayer::initAfterCreate faild : cannot find node by tag[%d]";
// A set or a roll lists at most this many cells.
constexpr size_t kMaxCells = 100;

}  // namespace itemsetlistlayer_detail

const char* const CItemSetlistLayer::kLayoutPath =
    "ui/config/activity/ui_config_activity_shootday_award_items_layer.xml";
const char* const CItemSetlistLayer::kCellTemplate = "common_shootday_single_item_unit";

CItemSetlistLayer::CItemSetlistLayer() : m_pTitle(nullptr) {}

CItemSetlistLayer::~CItemSetlistLayer() {}

CItemSetlistLayer* CItemSetlistLayer::create() {
    CItemSetlistLayer* layer = new CItemSetlistLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CItemSetlistLayer::initAfterCreate() {
    m_pTitle = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag));
    // A missing title is not fatal, because setTitle tests the pointer and the cells can still be
    // shown.
    if (!m_pTitle) cocos2d::CCLog(itemsetlistlayer_detail::kNoNodeLog, kTitleTag);
    return true;
}

CommonGrid* CItemSetlistLayer::getGrid() {
    return CommonGrid::FindInScroll(
        dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kScrollTag)), kGridTag);
}

void CItemSetlistLayer::setTitle(const char* text) {
    if (m_pTitle) m_pTitle->setString(text ? text : "");
}

void CItemSetlistLayer::setDatas(_GUID itemSet) {
    using namespace itemsetlistlayer_detail;
    const ItemSetAttribute* set =
        AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml").FindAttributeByGuid(
            itemSet);
    if (!set) return;
    setTitle(set->Name.c_str());
    CommonGrid* grid = getGrid();
    if (!grid) return;
    grid->clear();
    unsigned int index = 0;
    for (const ItemCountDroprate& entry : set->Entries) {
        // Indices run from 0 to 99, so a 101st entry is dropped without a message.
        if (index >= kMaxCells) break;
        ShootSunSingleItemCtl* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ShootSunSingleItemCtl>(kCellTemplate, nullptr);
        // Stopping rather than skipping keeps the indices without gaps and keeps index equal to
        // the number of cells added, which the width division below relies on.
        if (!cell) break;
        cell->SetUnit(entry, this);
        if (!grid->addUnit(cell, index, index, false)) break;
        ++index;
    }
    // With no cells the grid stays cleared under the new title; returning here also keeps index
    // from being a zero divisor below.
    if (index == 0) return;
    grid->Resize();
    grid->placeUnits(true);
    // Scroll only when the cells are wider than the view.
    cocos2d::extension::CCScrollView* scroll =
        dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    const cocos2d::CCSize& gridSize = grid->getContentSize();
    const float cellWidth = gridSize.width / static_cast<float>(index);
    // With cells 100 wide and a view 350 wide the view holds 3.5 cells: three leave the content
    // size alone, four set it to the grid's width.
    if (scroll && cellWidth > 0.0f && static_cast<float>(index) > scroll->getViewSize().width / cellWidth)
        scroll->setContentSize(gridSize);
}

void CItemSetlistLayer::setDatas(const ItemDropSumListAttribute* list) {
    using namespace itemsetlistlayer_detail;
    if (!list) return;
    setTitle(list->Name.c_str());
    CommonGrid* grid = getGrid();
    if (!grid) return;
    grid->clear();
    DropItemList drops;
    // The drops are asked for after the clear and are not stored, so each call replaces the row
    // with a new result; an empty one leaves only the title.
    list->DropItem(drops);
    if (drops.empty()) return;
    unsigned int index = 0;
    for (const std::pair<_GUID, int>& drop : drops) {
        if (index >= kMaxCells) break;
        ShootSunSingleItemCtl* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ShootSunSingleItemCtl>(kCellTemplate, nullptr);
        if (!cell) break;
        cell->SetUnit(drop, this);
        if (!grid->addUnit(cell, index, index, false)) break;
        ++index;
    }
    grid->Resize();
    grid->placeUnits(true);
    // Unlike the set overload, this one gives the scroll view the grid's size whether or not the
    // cells fill the view.
    if (cocos2d::extension::CCScrollView* scroll =
            dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kScrollTag)))
        scroll->setContentSize(grid->getContentSize());
}

}  // namespace Tessarine

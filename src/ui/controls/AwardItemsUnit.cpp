/*
 * Fills a grid with counted icons for the items a level gift drops. initData goes from the gift's
 * item record to its Item_Drop_Effector, looks up the record of each entry and builds a cell from
 * the layout template. An item with an Item_AddValue_Effector may be shown as a value icon, chosen
 * by transItemAddClassifyToIconClassify, and its count becomes the total value added.
 */
#include "ui/controls/AwardItemsUnit.h"

#include "base/KdxHelper.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/ItemEffectors.h"

namespace Tessarine {

namespace awarditemsunit_detail {

const ItemAttribute* findItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

}  // namespace awarditemsunit_detail

const char* const AwardItemsUnit::kCellTemplate = "lev_gift_icon_ctl";

AwardItemsUnit* AwardItemsUnit::create() {
    AwardItemsUnit* unit = new AwardItemsUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

void AwardItemsUnit::initData(const LevelGiftAtt& gift, cocos2d::CCNode* descParent) {
    using namespace awarditemsunit_detail;
    CommonGrid* grid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    // Without the grid part, the gift's record or a drop effector there is nothing to list, and
    // the method ends before the grid is touched.
    if (!grid) return;
    const ItemAttribute* giftItem = findItem(gift.itemGuid);
    if (!giftItem) return;
    const Item_Drop_Effector* drop = dynamic_cast<const Item_Drop_Effector*>(giftItem->m_pEffector.get());
    if (!drop) return;
    unsigned int index = 0;
    for (const ItemCountDroprate& entry : drop->Items) {
        const ItemAttribute* record = findItem(entry.GuidItem);
        if (!record) continue;
        ValueIconShow show = ValueIconShow_None;
        // Counts come from the data files: the product is held to the int range.
        long long count = entry.ItemCount;
        if (const Item_AddValue_Effector* add =
                dynamic_cast<const Item_AddValue_Effector*>(record->m_pEffector.get())) {
            show = transItemAddClassifyToIconClassify(add->Classify);
            // The number shown is the value gained, not the number of items: 3 items that add 500
            // each show 1500.
            count *= _kdxClampToInt32(add->Value.x);
        }
        ItemIconCtlWithCount* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtlWithCount>(kCellTemplate, nullptr);
        if (!cell) continue;
        if (ItemIconCtl* icon = cell->GetItemIconCtl()) {
            if (show == ValueIconShow_None) {
                icon->setItemAtt(record, 0);
            } else {
                icon->setValueItem(show, 0);
            }
            icon->setDescLayerParent(descParent);
        }
        cell->SetCount(_kdxClampToInt32(count));
        // index advances only for a cell that is added, so entries skipped above leave no gap in
        // the numbering.
        grid->addUnit(cell, index++, 0, false);
    }
    grid->placeUnits(false);
}

ValueIconShow AwardItemsUnit::transItemAddClassifyToIconClassify(int addClassify) {
    // The cast relies on both numberings agreeing from 0 to 7; a change to either has to keep that
    // range aligned.
    if (addClassify >= 0 && addClassify <= 7) return static_cast<ValueIconShow>(addClassify);
    if (addClassify == 20) return ValueIconShow_Stamina;
    return ValueIconShow_None;
}

}  // namespace Tessarine

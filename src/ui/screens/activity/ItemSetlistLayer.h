#pragma once
// The contents of an item set or of a drop list as a row of item cells.

#include "base/KdxHelper.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CommonGrid;
class CTTFLabel;
class ItemDropSumListAttribute;

class CItemSetlistLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kTitleTag = 1000;
    static constexpr int kScrollTag = 1001;
    static constexpr int kGridTag = 1002;
    static const char* const kLayoutPath;    // "ui/config/activity/ui_config_activity_shootday_award_items_layer.xml"
    static const char* const kCellTemplate;  // "common_shootday_single_item_unit"

    CItemSetlistLayer();
    ~CItemSetlistLayer() override;
    static CItemSetlistLayer* create();

    // Logs a missing title; always succeeds.
    bool initAfterCreate() override;

    // The set of that GUID; an unknown set changes nothing.
    void setDatas(_GUID itemSet);
    // One roll of the drop list; null changes nothing.
    void setDatas(const ItemDropSumListAttribute* list);

    CommonGrid* getGrid();

protected:
    void setTitle(const char* text);

    CTTFLabel* m_pTitle;
};

}  // namespace Tessarine

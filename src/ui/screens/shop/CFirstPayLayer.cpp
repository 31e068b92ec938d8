/*
 * Fills the first-charge gift dialog from the firstPays rows of theAtt and wires its two buttons.
 * Row k is matched to its icon and name label by tag alone, so the layout decides how many rows
 * appear. Closing and charging both go through the main layer reached from the application object,
 * and do nothing while there is none.
 */
#include "ui/screens/shop/CFirstPayLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace cfirstpaylayer_detail {

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

}  // namespace cfirstpaylayer_detail

bool CFirstPayLayer::initAfterCreate() {
    AttributeContent& store = theAtt;
    if (!store.isGlobalDatabaseLoaded()) return true;
    // The layout has as many icons as it has places: rows beyond them are
    // not shown (the count is not shown either).
    for (size_t k = 0; k < store.firstPays.size(); ++k) {
        // Row 2 looks for icon 43003 and name label 43007. From row 4 on the icon tags run into
        // the label tags (43005 is also the name label of row 0), where a node that is no
        // ItemIconCtl fails the cast and the row is skipped.
        const int iconTag = kFirstIconTag + static_cast<int>(k);
        ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, iconTag));
        if (!icon) continue;
        const stl::shared_ptr<QMGoods> goods = QMGoods::make(store.firstPays[k].itemGuid);
        icon->setIconClassify(0);
        icon->setItem(goods);
        // The icon is given the goods even when they are null or have no item; only the name is
        // skipped then, so its label keeps the text it had.
        if (!goods || !goods->item) continue;
        if (cocos2d::CCLabelProtocol* name = dynamic_cast<cocos2d::CCLabelProtocol*>(
                NodeUtil::getDeepChildByTag(this, iconTag + kNameTagOffset)))
            name->setString(goods->item->Name.c_str());
    }
    return true;
}

cocos2d::SEL_MenuHandler CFirstPayLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(CFirstPayLayer::btnCloseCallback);
    if (std::strcmp(name, "btnCharge") == 0) return menu_selector(CFirstPayLayer::btnCharge);
    return nullptr;
}

void CFirstPayLayer::btnCloseCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* main = cfirstpaylayer_detail::MainLayer()) main->popTopmostUI(this, false);
}

void CFirstPayLayer::btnCharge(cocos2d::CCObject*) {
    CMainGameLayer* main = cfirstpaylayer_detail::MainLayer();
    // Leaving before retain() keeps the reference count balanced.
    if (!main) return;
    // The main layer may release this dialog on closing.
    retain();
    main->popTopmostUI(this, false);
    main->openChargeInputDialog();
    release();
}

}  // namespace Tessarine

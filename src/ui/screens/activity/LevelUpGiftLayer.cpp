/*
 * Runs the level gift dialog on top of a shared LevelGiftList, which finds the grid, holds the
 * subscription and fills the rows. The dialog supplies its own row type, which adds an operation
 * log to each take, and refills the list when the level or the level award changes. Hiding it
 * after it was shown updates the main screen's activity button.
 */
#include "ui/screens/activity/LevelUpGiftLayer.h"

#include "app/AppDelegate.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace levelupgiftlayer_detail {

LevelGiftRow* MakeUnit() {
    // The layout template is the shared one, but the node is a LevelUpgradeGiftUnit, so a press
    // reaches the takeGift override that logs.
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<LevelUpgradeGiftUnit>(LevelGiftRow::kTemplate,
                                                                                        nullptr);
}

}  // namespace levelupgiftlayer_detail

LevelUpgradeGiftUnit* LevelUpgradeGiftUnit::create() {
    LevelUpgradeGiftUnit* unit = new LevelUpgradeGiftUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

bool LevelUpgradeGiftUnit::takeGift() {
    const bool sent = LevelGiftRow::takeGift();
    // Every press is logged, refused ones included.
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(kTakeLog, giftIndex, 0);
    return sent;
}

const char* const CLevelUpGiftLayer::kLayoutPath = "ui/config/activity/ui_config_level_up_gift.xml";

CLevelUpGiftLayer::CLevelUpGiftLayer() : shown(false) {}

CLevelUpGiftLayer::~CLevelUpGiftLayer() {
    // The subscribed delegate points at this layer, so it has to be removed before the layer is
    // gone.
    list.unsubscribe();
}

CLevelUpGiftLayer* CLevelUpGiftLayer::create() {
    CLevelUpGiftLayer* layer = new CLevelUpGiftLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CLevelUpGiftLayer::initAfterCreate() {
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;
    // Without its grid the dialog still opens, but it neither subscribes nor fills any rows.
    if (!list.find(this, "CActivityLevelGiftLayer", kScrollTag, kContainerTag, kGridTag)) return true;
    list.subscribe(KDX::Delegate<void(SingleValueClassify, int, int)>(this, &CLevelUpGiftLayer::onSingleValueChanged));
    updateShow(false);
    return true;
}

void CLevelUpGiftLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        shown = true;
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    // The hide that comes with building the dialog is not a closing.
    if (!shown) return;
    // Clearing the flag first makes a repeated hide do nothing until the dialog is shown again.
    shown = false;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    if (!main) return;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    // A missing hero or activity subject counts as nothing running, so the button effect is
    // switched off then too.
    const bool running = hero && hero->gameActivity && hero->gameActivity->IsStartOneActivity();
    if (!running) main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kActivityButtonEffect), false);
    main->UpdataSortBtnShow();
}

void CLevelUpGiftLayer::keyBackClicked() {
    // As the X: hidden alone, the screen would stay on the UI stack with the
    // town's HUD still put away under it.
    btnCloseCallback(nullptr);
}

void CLevelUpGiftLayer::updateShow(bool animate) {
    list.update(animate, this, &levelupgiftlayer_detail::MakeUnit);
}

void CLevelUpGiftLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    // Only the kind matters, not the two numbers: a new level refills the rows at once, a changed
    // award refills them with animation, and other kinds are ignored.
    if (kind == SVC_Level) {
        updateShow(false);
    } else if (kind == SVC_LevelAward) {
        updateShow(true);
    }
}

}  // namespace Tessarine

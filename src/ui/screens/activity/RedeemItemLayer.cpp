/*
 * Runs a prize exchange popup whose six rows are bound to offers 1 to 6 from a table. Setup finds
 * the rows in the layout, tags each with its offer number and points its button back at this
 * layer. Showing the popup then refreshes the points label and the row buttons from the lead
 * hero's shootSunSubject. A press climbs from the button to its row and hands that row's tag to
 * the subject, so setup must run before any of this works.
 */
#include "ui/screens/activity/RedeemItemLayer.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMLotteryDrawSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace redeemitem_detail {

const char kPointsFormat[] = "每次抽奖可获1积分，我的积分：%d";
const char kMissingLog[] = "CRedeemItemLayer::initAfterCreate faild : cannot find node by tag[%d]";

QMShootSunSubject* Subject() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    return hero ? hero->shootSunSubject.get() : nullptr;
}

}  // namespace redeemitem_detail

const char* const CRedeemItemLayer::kLayoutPath = "ui/config/activity/ui_config_activity_redeem_item_layer.xml";

// Nulls the table first, because InitData and getRow may read it before initAfterCreate has found
// the rows.
CRedeemItemLayer::CRedeemItemLayer() { std::fill(m_pRows, m_pRows + kRowCount, nullptr); }

CRedeemItemLayer::~CRedeemItemLayer() {}

CRedeemItemLayer* CRedeemItemLayer::create() {
    CRedeemItemLayer* layer = new CRedeemItemLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CRedeemItemLayer::initAfterCreate() {
    using namespace redeemitem_detail;
    const _AttributeList<RedeemItemAttribute>& offers =
        AttributeContent::__LoadAttributeList__<RedeemItemAttribute>("db/RedeemItemAttribute.xml");
    int missing = 0;
    for (int i = 1; i <= kRowCount; ++i) {
        // Tags run from 2001 to 2006: row 3 is looked up under 2003 and stored at index 2.
        RedeemItemUnitCtl* row =
            dynamic_cast<RedeemItemUnitCtl*>(NodeUtil::getDeepChildByTag(this, kFirstRowTag + i - 1));
        m_pRows[i - 1] = row;
        if (!row) {
            // A missing row stays null and the loop goes on, so the other rows still work. With
            // several missing, the log names just the last.
            missing = kFirstRowTag + i - 1;
            continue;
        }
        const RedeemItemAttribute* offer = offers.FindAttribute(static_cast<uint32_t>(i));
        // The row's tag is the offer's bit in the taken set and the id sent.
        row->setTag(i);
        row->SetUnit(offer, this);
        // The exchange button asks the subject through this popup.
        if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(
                NodeUtil::getDeepChildByTag(row, RedeemItemUnitCtl::kButtonTag)))
            button->setTarget(this, menu_selector(CRedeemItemLayer::btnReceiveCallback));
    }
    if (missing != 0) cocos2d::CCLog(kMissingLog, missing);
    return true;
}

void CRedeemItemLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Refreshes on showing, since the points and taken prizes may have changed while the popup was
    // hidden.
    if (visible) InitData();
}

cocos2d::SEL_MenuHandler CRedeemItemLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnReceive") == 0) return menu_selector(CRedeemItemLayer::btnReceiveCallback);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

// The popup is not on the UI stack: closing hides it inside the wheel.
void CRedeemItemLayer::keyBackClicked() { setVisible(false); }

void CRedeemItemLayer::btnCloseCallback(cocos2d::CCObject*) { setVisible(false); }

void CRedeemItemLayer::InitData() {
    using namespace redeemitem_detail;
    QMShootSunSubject* subject = Subject();
    if (!subject) return;
    if (cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kPointsTag))) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8(kPointsFormat), static_cast<int>(subject->Shoots));
        label->setString(text.c_str());
    }
    // Skips rows the layout lacks and rows without an entry to judge.
    for (RedeemItemUnitCtl* row : m_pRows)
        if (row && row->getEntry()) row->setBtnState(subject->redeemItem, subject->Shoots);
}

void CRedeemItemLayer::btnReceiveCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    RedeemItemUnitCtl* row = nullptr;
    // The sender may lie deep inside the row, so this climbs parent by parent and gives up on
    // reaching the popup itself.
    for (; node && node != this && !row; node = node->getParent()) row = dynamic_cast<RedeemItemUnitCtl*>(node);
    QMShootSunSubject* subject = redeemitem_detail::Subject();
    // A negative tag would turn into a huge id in the unsigned cast below.
    if (!row || !subject || row->getTag() < 0) return;
    subject->RedeemItem(static_cast<unsigned int>(row->getTag()));
}

RedeemItemUnitCtl* CRedeemItemLayer::getRow(int index) const {
    // Rows count from 1: index 1 gives m_pRows[0], while 0 and 7 give null.
    return index >= 1 && index <= kRowCount ? m_pRows[index - 1] : nullptr;
}

}  // namespace Tessarine

/*
 * Draws the sign-in screen from the lead hero's login reward subject and passes card and prize
 * presses back to it. initAfterCreate stores the hero and gives each take button the tag of the
 * node it was found under, then InitCard draws; the press handlers turn that tag back into an
 * index. The handlers do not redraw: SynRewardNum puts the new count into the subject and runs
 * InitCard again. Without a hero or its subject, drawing and reward presses do nothing.
 */
#include "ui/screens/activity/LandRewardLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMLoginReward.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace landrewardlayer_detail {

using kdx_singlebyte::XString;

const char* const kDaysFormat = "累计签到%d天";
const char* const kWeekFormat = "本周累计签到:%d天";
const char* const kAmountFormat = "%d";
// The day rewards' kinds, by index.
const char* const kKindNames[] = {"经验", "金钱", "元气"};
// Tags the series take buttons are looked for under.
const int kLastScannedTag = 1139;

int ClampToInt(uint32_t value) {
    // A count above INT_MAX would print as a negative number with %d; 3000000000 is shown as
    // 2147483647 instead.
    return static_cast<int>(std::min<uint32_t>(value, static_cast<uint32_t>(INT_MAX)));
}

XString FormatNumber(const char* format, int value) {
    XString text;
    // The format is translated before the number goes in, so a translation has to keep a single
    // %d.
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

void SetText(cocos2d::CCNode* node, const char* text) {
    // The cast gives null both for a missing node and for a node that is no label, so callers can
    // pass a lookup result without testing it.
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text ? text : "");
}

void SetShown(cocos2d::CCNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The menu button with that tag among the node's children, or among the
// children of a menu directly under it. A menu itself is not a card: an
// untagged menu would otherwise take a card's button.
cocos2d::CCMenuItem* MenuButtonUnder(cocos2d::CCNode* node, int tag) {
    if (!node || dynamic_cast<cocos2d::CCMenu*>(node)) return nullptr;
    // A direct child wins; menus are searched only when there is none, and the first menu holding
    // the tag ends the search.
    if (cocos2d::CCMenuItem* direct = NodeUtil::getChildOfClassByTag<cocos2d::CCMenuItem>(node, tag)) return direct;
    cocos2d::CCArray* children = node->getChildren();
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCMenu* menu = dynamic_cast<cocos2d::CCMenu*>(children->objectAtIndex(i));
        if (!menu) continue;
        if (cocos2d::CCMenuItem* item = NodeUtil::getChildOfClassByTag<cocos2d::CCMenuItem>(menu, tag)) return item;
    }
    return nullptr;
}

const ItemAttribute* FindItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

}  // namespace landrewardlayer_detail

namespace lrd = landrewardlayer_detail;

const char* const CLandRewardLayer::kLayoutPath = "ui/config/ui_config_landreward.xml";

CLandRewardLayer::CLandRewardLayer() {}

CLandRewardLayer::~CLandRewardLayer() {
    m_pHero.reset();
}

CLandRewardLayer* CLandRewardLayer::create() {
    CLandRewardLayer* layer = new CLandRewardLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

QMLoginReward* CLandRewardLayer::subject() const {
    // The pointer is borrowed from the hero, which m_pHero keeps alive for as long as this screen
    // holds it.
    return m_pHero ? m_pHero->loginReward.get() : nullptr;
}

bool CLandRewardLayer::initAfterCreate() {
    AppDelegate* app = sharedAppDelegate();
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    for (unsigned int i = 0; i < kDayCardCount; ++i) {
        const int cardTag = kFirstDayCardTag + static_cast<int>(i);
        cocos2d::CCNode* card = NodeUtil::getDeepChildByTag(this, cardTag);
        if (cocos2d::CCMenuItem* button = lrd::MenuButtonUnder(card, kDayButtonTag)) {
            // The layout gives the button of each card the same tag, 3. Taking the card's tag,
            // 1127 to 1129, is what lets btnscard tell which card was pressed.
            button->setTag(cardTag);
            button->setTarget(this, menu_selector(CLandRewardLayer::btnscard));
        }
    }
    // The scan runs over all tags up to the second series card, 1139, so a take button under a
    // node with another tag is bound as well; GetRewardBtn clamps the row such a tag leads to.
    for (int tag = 0; tag <= lrd::kLastScannedTag; ++tag) {
        cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, tag);
        cocos2d::CCMenuItem* button = lrd::MenuButtonUnder(node, kSeriesButtonTag);
        if (!button) continue;
        button->setTag(tag);
        button->setTarget(this, menu_selector(CLandRewardLayer::GetRewardBtn));
    }
    // Drawing has to follow the binding, because InitCard looks for a series button under its
    // card's tag, which the button has only after the loop above.
    InitCard();
    return true;
}

void CLandRewardLayer::InitCard() {
    QMLoginReward* reward = subject();
    if (!reward) return;
    // Any sign-in left keeps the whole row face down; only at zero are the rewards shown.
    const bool faceDown = reward->RewardNum != 0;
    const kdx_singlebyte::XString face = UIXMLMgr::sharedUIXMLMgr()->get_bigIconPath(kCardFaceIcon);
    for (unsigned int i = 0; i < kDayCardCount; ++i) {
        cocos2d::CCNode* card = NodeUtil::getDeepChildByTag(this, kFirstDayCardTag + static_cast<int>(i));
        if (!card) continue;
        // Only a card turned today carries the mark; a face-down row shows
        // nothing but its buttons.
        lrd::SetShown(NodeUtil::getDeepChildByTag(card, kDayTakenTag), !faceDown && i == reward->DaynIndex);
        ItemIconCtl* icon = NodeUtil::getDeepChildOfClassByTag<ItemIconCtl>(card, kDayIconTag);
        if (icon) {
            icon->setIconClassify(kIconClassify);
            icon->setItemIcon(face);
        }
        cocos2d::CCNode* name = NodeUtil::getDeepChildByTag(card, kDayNameTag);
        cocos2d::CCNode* amount = NodeUtil::getDeepChildByTag(card, kDayAmountTag);
        cocos2d::CCNode* parts[] = {icon, name, amount, NodeUtil::getDeepChildByTag(card, kDayPartTag)};
        // Visibility is written in both directions, so a redraw after a card is taken brings back
        // the parts an earlier draw had hidden.
        for (cocos2d::CCNode* part : parts) lrd::SetShown(part, !faceDown);
        // A face-up card beyond the end of DayReward keeps the texts it already had.
        if (faceDown || i >= reward->DayReward.size()) continue;
        const LoginDayReward& entry = reward->DayReward[i];
        // The bound guards the read of the name table: a bIndex of 1 gives the second name, while
        // 3 or more gives an empty text.
        const char* kind = entry.bIndex < sizeof(lrd::kKindNames) / sizeof(lrd::kKindNames[0])
                               ? __language_translate_utf8(lrd::kKindNames[entry.bIndex])
                               : "";
        lrd::SetText(name, kind);
        lrd::SetText(amount, lrd::FormatNumber(lrd::kAmountFormat, lrd::ClampToInt(entry.bNum)).c_str());
    }

    // Each series card shows its own row of the table.
    for (unsigned int c = 0; c < kSeriesCardCount; ++c) {
        const int cardTag = kFirstSeriesCardTag + static_cast<int>(c);
        cocos2d::CCNode* card = NodeUtil::getDeepChildByTag(this, cardTag);
        if (!card) continue;
        const LandRewardAtt* row = QMLoginReward::GetSeriesRow(c);
        // The subject counts series prizes from 1, while rows and tags count from 0: card 1138 is
        // row 0 and kind 1, card 1139 is row 1 and kind 2.
        const int kind = static_cast<int>(c) + 1;
        if (row) {
            lrd::SetText(NodeUtil::getDeepChildByTag(card, kSeriesDaysTag),
                         lrd::FormatNumber(lrd::kDaysFormat, row->value1).c_str());
            const ItemAttribute* item = lrd::FindItem(row->itemGuid);
            // An item that is not in the table blanks the name, so no earlier text stays on the
            // card.
            lrd::SetText(NodeUtil::getDeepChildByTag(card, kSeriesNameTag), item ? item->Name.c_str() : "");
            if (ItemIconCtl* icon = NodeUtil::getDeepChildOfClassByTag<ItemIconCtl>(card, kSeriesIconTag)) {
                icon->setIconClassify(kIconClassify);
                icon->setItemAtt(item, 0);
            }
        }
        // The button is found by the card's own tag, given to it in initAfterCreate. This is where
        // an unopened prize is held back on screen: GetRewardBtn sends its request without asking
        // IsOpenSeriesReward.
        if (cocos2d::CCMenuItem* button = lrd::MenuButtonUnder(card, cardTag))
            button->setEnabled(row && reward->IsOpenSeriesReward(kind));
        lrd::SetShown(NodeUtil::getDeepChildByTag(card, kSeriesTakenTag), reward->GetRewardFlg(kind));
    }

    lrd::SetText(NodeUtil::getDeepChildByTag(this, kWeekLabelTag),
                 lrd::FormatNumber(lrd::kWeekFormat, lrd::ClampToInt(reward->AccumulateDay)).c_str());
}

void CLandRewardLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    for (int tag : kFadeButtonTags) {
        cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, tag);
        if (!button) continue;
        // Showing again restarts the wait rather than stacking a second one.
        button->stopActionByTag(kFadeActionTag);
        button->setVisible(false);
        // The button stays hidden for one second, then fades in over half a second. CCShow has to
        // come before the fade, since CCFadeIn changes opacity only and a hidden node would stay
        // hidden. The closing null ends the argument list.
        cocos2d::CCAction* fade = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kFadeDelay),
                                                              cocos2d::CCShow::create(),
                                                              cocos2d::CCFadeIn::create(kFadeSeconds), nullptr);
        // The tag is what lets stopActionByTag find this sequence when the screen is shown again.
        fade->setTag(kFadeActionTag);
        button->runAction(fade);
    }
}

cocos2d::SEL_MenuHandler CLandRewardLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles keeps its handler.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (name && std::strcmp(name, "btnEnterGame") == 0) return menu_selector(CLandRewardLayer::btnCloseCallback);
    return nullptr;
}

cocos2d::SEL_CallFunc CLandRewardLayer::getActionCallBackFunc(const char* name) {
    if (name && std::strcmp(name, "animeEnd") == 0) return callfunc_selector(CLandRewardLayer::callbackShow);
    return nullptr;
}

void CLandRewardLayer::keyBackClicked() {
    // The back key takes the same route as the close button, so the guide step is saved and the
    // main-mission guide opens in both cases.
    btnCloseCallback(nullptr);
}

void CLandRewardLayer::btnCloseCallback(cocos2d::CCObject* sender) {
    // Closing releases the screen: it stays alive until this press is done.
    retain();
    autorelease();
    CommonFullScreenFuncLayer::btnCloseCallback(sender);
    CLeadInfoLayer::SaveLeadInfo(kCloseGuideStep);
    CLeadInfoLayer::Close(this);
    stopActionByTag(kStoppedActionTag);
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr)
        main->openLeadLayerForMainMissionTrack(kMainMissionGuideStep, 0);
}

void CLandRewardLayer::btnscard(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    QMLoginReward* reward = subject();
    if (!button || !reward) return;
    const int index = button->getTag() - kFirstDayCardTag;
    // The subject refuses an index outside today's rewards.
    if (index >= 0) reward->GetDayReward(static_cast<uint32_t>(index));
    // The guide step is saved after a press on a card whatever became of the request, as
    // GetDayReward's outcome is not looked at.
    CLeadInfoLayer::SaveLeadInfo(kCardGuideStep);
    CLeadInfoLayer::Close(this);
}

void CLandRewardLayer::GetRewardBtn(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    QMLoginReward* reward = subject();
    if (!button || !reward) return;
    const std::vector<LandRewardAtt>& rows = theAtt.landRewards;
    if (rows.empty()) return;
    const long long wanted = static_cast<long long>(button->getTag()) - kFirstSeriesCardTag;
    // The row is clamped into the table: with two rows, tag 1139 gives row 1 and tag 5 gives
    // -1133, which becomes row 0. The empty table was ruled out above, so the upper bound is at
    // least 0.
    const size_t row = static_cast<size_t>(std::min<long long>(std::max<long long>(wanted, 0),
                                                               static_cast<long long>(rows.size()) - 1));
    // The prize is asked for by the row's day count, not by its index or kind; a negative count is
    // sent as 0 rather than wrapping to a huge unsigned number.
    reward->GetSeriesReward(static_cast<uint32_t>(std::max<int32_t>(rows[row].value1, 0)));
}

void CLandRewardLayer::callbackShow() {
    QMLoginReward* reward = subject();
    // With no sign-in left there is no card to point at, so the guide stays closed.
    if (reward && reward->RewardNum != 0) CLeadInfoLayer::ShowLead(kCardGuideStep, this, this);
}

void CLandRewardLayer::SynRewardNum(unsigned int count) {
    QMLoginReward* reward = subject();
    if (!reward) return;
    // The subject must hold the new count before the redraw, since InitCard reads RewardNum from
    // it: 0 turns the row face up, anything else leaves it face down.
    reward->SynRewardNum(count);
    // The count answers a card or a prize taken: the player sees what the
    // press did (the card turned, the prize marked) without closing the screen.
    InitCard();
}

}  // namespace Tessarine

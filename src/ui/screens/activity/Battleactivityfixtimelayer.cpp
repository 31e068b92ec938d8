/*
 * Fills an entry screen with two difficulty panels from the attribute tables and asks the server
 * to start the chosen battle. The caller sets a counterpart id; that record leads to an activity
 * record, whose list of GUIDs leads to one unit per difficulty. IsEnterInterface and btnSelect
 * store the activity's ID, which btnEnterBattle later uses to find the unit again, so one of them
 * has to find the record before entering works. The index m_nChosen is shared by the costs, the
 * marks and the request. Showing the screen refills it and lifts the lock that an earlier press
 * put on the enter button.
 */
#include "ui/screens/activity/Battleactivityfixtimelayer.h"

#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleActivityAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/MoneyClassify.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace battleactivityfixtimelayer_detail {

using kdx_singlebyte::XString;

const char* const kNoHeroLog = "CBattleactivityfixtimelayer::initAfterCreate failed: LeadPlayer is null";
const char* const kLevelLowText = "等级不够不能进入";
const char* const kNoCopperText = "铜币不足";
const char* const kNoGoldText = "元宝不足";
const char* const kEnterSound = "Sound/OpenFight";
// In cocos2d a child with a negative z is drawn before its parent, so the picture lies behind the
// node's own content. The negative tag stays clear of the positive tags used for layout parts.
const int kImageZ = -1;
const int kImageTag = -3;
// The prize icon lies over the slot's own frame.
const int kItemImageZ = 1;

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

// Takes the result of a tag search as it is: a null node or one of another class fails the cast
// and is skipped.
void SetText(cocos2d::CCNode* node, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text ? text : "");
}

void SetImage(cocos2d::CCNode* node, const XString& path) {
    if (node)
        NodeUtil::createBgImage(node, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), kImageZ, kImageTag, false,
                                false);
}

void SetCost(cocos2d::CCNode* root, int tag, ValueIconShow show, uint32_t amount) {
    IconValueCtl* icon = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(root, tag);
    if (!icon) return;
    // Table amounts are unsigned while initData gets an int, so larger values are capped:
    // 3000000000 becomes 2147483647 instead of turning negative.
    const int value = amount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(amount);
    icon->initData(show, value);
    // A zero amount would keep the layout's text.
    if (value == 0) icon->setValue(0);
}

}  // namespace battleactivityfixtimelayer_detail

namespace bafl = battleactivityfixtimelayer_detail;

const char* const CBattleactivityfixtimelayer::kLayoutPath =
    "ui/config/activity/ui_config_battleactivityfixtime.xml";

CBattleactivityfixtimelayer::CBattleactivityfixtimelayer()
    : m_nCounterpartID(0), m_nActivityID(0), m_pHero(), m_nChosen(0) {}

CBattleactivityfixtimelayer::~CBattleactivityfixtimelayer() {
    m_pHero.reset();
}

CBattleactivityfixtimelayer* CBattleactivityfixtimelayer::create() {
    CBattleactivityfixtimelayer* layer = new CBattleactivityfixtimelayer();
    // The layer is handed out autoreleased, so a caller that wants to keep it has to retain it or
    // add it to a parent.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CBattleactivityfixtimelayer::initAfterCreate() {
    m_nCounterpartID = 0;
    m_nActivityID = 0;
    m_nChosen = 0;
    AppDelegate* app = sharedAppDelegate();
    // The hero is taken once and kept with the layer. The level and currency checks read this
    // pointer, so a lead hero set later is not seen unless this method runs again.
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!m_pHero) {
        cocos2d::CCLog(bafl::kNoHeroLog);
        return false;
    }
    for (unsigned int i = 0; i < kPanelCount; ++i) {
        const int tag = kFirstPanelTag + static_cast<int>(i);
        cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, tag);
        CMenuTTFLabel* button =
            panel ? NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(panel, kPanelChooseTag) : nullptr;
        if (!button) continue;
        button->setTarget(this, menu_selector(CBattleactivityfixtimelayer::btnSelect));
        // The choose button has the same tag, 5, in both panels, so each button takes over its
        // panel's tag, 1001 or 1002, and btnSelect turns that number back into an index. The
        // search by kPanelChooseTag has to come first, because the button no longer carries that
        // tag afterwards.
        button->setTag(tag);
    }
    return true;
}

void CBattleactivityfixtimelayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The records are looked up again on every show, since the counterpart id may have changed in
    // between. The choice marks are left alone here; UpdateChoose sets them.
    UpdateConsume();
    EnableEnterBt();
}

cocos2d::SEL_MenuHandler CBattleactivityfixtimelayer::getMenuSelectorFunc(const char* name) {
    // Inherited names win over this screen's own. btnSelect has no name here because
    // initAfterCreate wires it directly to the panel buttons.
    cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
    if (inherited || !name) return inherited;
    if (std::string(name) == "btnEnterBattle")
        return menu_selector(CBattleactivityfixtimelayer::btnEnterBattle);
    return nullptr;
}

const CounterpartData* CBattleactivityfixtimelayer::Counterpart() const {
    return AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml")
        .FindAttribute(m_nCounterpartID);
}

const BattleActivityAttribute* CBattleactivityfixtimelayer::ActivityOfCounterpart() const {
    const CounterpartData* counterpart = Counterpart();
    if (!counterpart) return nullptr;
    // nBattleID is matched by GUID, whereas btnEnterBattle searches the same table by ID, so the
    // two numbers must not be swapped.
    return AttributeContent::__LoadAttributeList__<BattleActivityAttribute>("db/BattleActivityAttribute.xml")
        .FindAttributeByGuid(counterpart->nBattleID);
}

const BattleActivityUnit* CBattleactivityfixtimelayer::UnitOf(const BattleActivityAttribute* activity,
                                                              unsigned int index) {
    // An activity with one GUID gives null for index 1, and a null activity gives null too, so
    // callers can pass on a failed lookup and test just the result.
    if (!activity || index >= activity->battleGUID.size()) return nullptr;
    return AttributeContent::__LoadAttributeList__<BattleActivityUnit>("db/BattleActivityUnit.xml")
        .FindAttributeByGuid(activity->battleGUID[index]);
}

void CBattleactivityfixtimelayer::TakeActivityID() {
    // A failed lookup leaves the earlier ID in place.
    if (const BattleActivityAttribute* activity = ActivityOfCounterpart()) m_nActivityID = activity->ID;
}

bool CBattleactivityfixtimelayer::IsEnterInterface() {
    if (!m_pHero) return false;
    const BattleActivityAttribute* activity = ActivityOfCounterpart();
    if (!activity) return false;
    // Stored before the level test, so the ID is set even when the hero is refused.
    m_nActivityID = activity->ID;
    const BattleActivityUnit* unit = UnitOf(activity, m_nChosen);
    if (!unit) return false;
    // A level equal to nLevel is enough. Missing records return false without a message; only this
    // refusal tells the player why.
    if (static_cast<long long>(m_pHero->get_Level()) < unit->nLevel) {
        bafl::Toast(bafl::kLevelLowText);
        return false;
    }
    return true;
}

void CBattleactivityfixtimelayer::UpdateChoose() {
    for (unsigned int i = 0; i < kPanelCount; ++i) {
        cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFirstPanelTag + static_cast<int>(i));
        cocos2d::CCNode* mark = panel ? NodeUtil::getDeepChildByTag(panel, kPanelMarkTag) : nullptr;
        // Both panels are visited so that the old mark goes out as the new one comes on: with
        // m_nChosen 1, the mark under 1001 is hidden and the one under 1002 shown.
        if (mark) mark->setVisible(i == m_nChosen);
    }
}

void CBattleactivityfixtimelayer::UpdateConsume() {
    const BattleActivityAttribute* activity = ActivityOfCounterpart();
    if (!activity) return;
    cocos2d::CCNode* desc = NodeUtil::getDeepChildByTag(this, kDescTag);
    if (!desc) return;
    bafl::SetText(desc, activity->Desc.c_str());
    const _AttributeList<ItemAttribute>& items =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    // Only the panels the screen has: a third difficulty has nowhere to go.
    for (unsigned int i = 0; i < activity->battleGUID.size() && i < kPanelCount; ++i) {
        const BattleActivityUnit* unit = UnitOf(activity, i);
        // A GUID without a unit record ends the whole refresh, so the costs and rules below keep
        // what they showed before. A missing panel node skips just that panel.
        if (!unit) return;
        cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFirstPanelTag + static_cast<int>(i));
        if (!panel) continue;
        bafl::SetText(NodeUtil::getDeepChildByTag(panel, kPanelNameTag), unit->Name.c_str());
        bafl::SetImage(NodeUtil::getDeepChildByTag(panel, kPanelIconTag), unit->sIconPath);
        bafl::SetImage(NodeUtil::getDeepChildByTag(panel, kPanelPictureTag), unit->sPicture0);
        const ItemAttribute* item = items.FindAttributeByGuid(unit->Itemid);
        cocos2d::CCNode* slot = NodeUtil::getDeepChildByTag(panel, kPanelItemTag);
        if (item && slot)
            NodeUtil::createBgImage(slot, item->IconPath.c_str(), cocos2d::CCRect(0, 0, 0, 0),
                                    bafl::kItemImageZ, kItemImageTag, false, false);
        bafl::SetText(NodeUtil::getDeepChildByTag(panel, kPanelDescTag), unit->strDesc0.c_str());
    }
    // The costs belong to the chosen difficulty and not to a panel, which is why btnSelect calls
    // this method again after changing m_nChosen.
    const BattleActivityUnit* chosen = UnitOf(activity, m_nChosen);
    if (!chosen) return;
    bafl::SetCost(this, kGoldTag, ValueIconShow_Gold, chosen->nGold);
    bafl::SetCost(this, kStaminaTag, ValueIconShow_Stamina, chosen->nPhysical);
    // The two arrays run in step: entry i supplies the picture and text of the rule node tagged
    // 1015 + i, so node 1017 gets strPath2 and Desc3.
    const kdx_singlebyte::XString* const paths[] = {&activity->strPath, &activity->strPath1,
                                                    &activity->strPath2};
    const kdx_singlebyte::XString* const texts[] = {&activity->Desc1, &activity->Desc2, &activity->Desc3};
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCNode* rule = NodeUtil::getDeepChildByTag(this, kFirstRuleTag + i);
        if (!rule) continue;
        bafl::SetImage(rule, *paths[i]);
        bafl::SetText(NodeUtil::getDeepChildByTag(rule, kRuleTextTag), texts[i]->c_str());
    }
}

void CBattleactivityfixtimelayer::EnableEnterBt() {
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, kEnterTag);
    if (!node) return;
    // An unlock still pending from an earlier press has to go first. Otherwise, with a press at 0
    // s, a new show at 6 s and a second press at 7 s, the old timer would free the button at 10 s,
    // just 3 s into the new lock.
    node->stopActionByTag(kEnterActionTag);
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

void CBattleactivityfixtimelayer::onEnterUnlocked(cocos2d::CCNode* node) {
    // CCCallFuncN passes the node that ran the action, which is the button itself.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

void CBattleactivityfixtimelayer::btnSelect(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!button) return;
    const int index = button->getTag() - kFirstPanelTag;
    // Only the two panels choose.
    if (index < 0 || index >= static_cast<int>(kPanelCount)) return;
    // Set before the calls below, since UpdateConsume and UpdateChoose both read it. Tag 1001 has
    // given index 0 and 1002 index 1.
    m_nChosen = static_cast<unsigned int>(index);
    UpdateConsume();
    UpdateChoose();
    TakeActivityID();
}

void CBattleactivityfixtimelayer::btnEnterBattle(cocos2d::CCObject* sender) {
    if (!m_pHero) return;
    const BattleActivityAttribute* activity =
        AttributeContent::__LoadAttributeList__<BattleActivityAttribute>("db/BattleActivityAttribute.xml")
            .FindAttribute(m_nActivityID);
    // m_nActivityID is 0 until a record has been found for the counterpart. A failed search passes
    // null through UnitOf and ends at the test below without a message.
    const BattleActivityUnit* unit = UnitOf(activity, m_nChosen);
    AppDelegate* app = sharedAppDelegate();
    if (!unit || !app) return;
    // The checks run level, copper, gold, stamina; the first that fails decides the prompt, and
    // nothing is sent. An amount equal to the price passes: 500 copper are enough for an nMoney of
    // 500.
    if (static_cast<long long>(m_pHero->get_Level()) < unit->nLevel) {
        bafl::Toast(bafl::kLevelLowText);
        return;
    }
    if (static_cast<long long>(m_pHero->GetCurrency(MoneyClassify_Copper)) <
        static_cast<long long>(unit->nMoney)) {
        app->notifyChargeCoin(__language_translate_format_utf8(bafl::kNoCopperText));
        return;
    }
    if (static_cast<long long>(m_pHero->GetCurrency(MoneyClassify_Gold)) <
        static_cast<long long>(unit->nGold)) {
        app->notifyChargeGold(__language_translate_format_utf8(bafl::kNoGoldText));
        return;
    }
    if (m_pHero->get_SingleValue(SVC_Stamina) < unit->nPhysical) {
        app->notifyBuyStamina(true);
        return;
    }
    NetPacket_Int request(kEnterPacket);
    request.n1 = static_cast<int>(unit->ID);
    app->netSend(request);
    app->WriteOperateLog(kEnterLog, 0, 0);
    app->PlayConfiguredSound(bafl::kEnterSound);
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(sender)) {
        // The lock does not wait for an answer: it ends after ten seconds, or sooner when the
        // screen is shown again and EnableEnterBt finds the action by its tag.
        button->setEnabled(false);
        cocos2d::CCAction* unlock = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kEnterLockSeconds),
            cocos2d::CCCallFuncN::create(this,
                                         callfuncN_selector(CBattleactivityfixtimelayer::onEnterUnlocked)),
            nullptr);
        unlock->setTag(kEnterActionTag);
        button->runAction(unlock);
    }
}

}  // namespace Tessarine

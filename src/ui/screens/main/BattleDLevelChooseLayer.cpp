/*
 * Lets the player pick one level of a battle stage and sends the request to enter it. Calls run in
 * a fixed order: initBattleStage builds the cells and picks a preferred level, then
 * showDLevelStage frames that level and fills in its details. A click on a cell moves the choice,
 * and the enter button hands it to enterBattle, which checks level, access, copper and stamina
 * before sending anything. The stage id and the chosen index are the shared state; table rows and
 * the lead hero are looked up again on each use, so every step copes with either being absent.
 */
#include "ui/screens/main/BattleDLevelChooseLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"
#include "subject/QMBattleSchedule.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace battledlevelchoose_detail {

typedef kdx_singlebyte::XString XString;

const char* const c_NoLevelText = "未找到相应关卡";
const char* const c_NoLevelDataText = "未找到相应关卡数据";
const char* const c_NoCopperText = "铜币不足";
const char* const c_EnterSound = "Sound/OpenFight";
const char* const c_NumberFormat = "%d";
const unsigned int c_ToastSeconds = 3;
const float c_PopScale = 0.8f;
const float c_PopSeconds = 0.2f;
const float c_PopBackSeconds = 0.1f;
// Guide steps: the dialog opens, its popup has settled, the second level is chosen.
const unsigned int c_OpenGuideStep = 210;
const unsigned int c_SettledGuideStep = 9;
const unsigned int c_SecondLevelGuideStep = 211;
// Operation log of the enter button.
const unsigned int c_EnterLog = 5;
// Equipment slots the hero puts on before a battle.
const unsigned int c_FirstWornSlot = 1;
// Both ends are inclusive: an item whose Slot is 1 or 6 is considered, one with 0 or 7 is skipped.
const unsigned int c_LastWornSlot = 6;
// Packet 69: the hero, from the bag, put on.
const unsigned char c_HeroUnitIndex = 0;
// Has to name the wallet PutOnFreeEquipment walks (Wallet_1), because the slot sent in the packet
// is a position in that wallet.
const unsigned char c_BagWallet = 1;
const unsigned char c_PutOnOperation = 1;

// Gives an empty pointer when there is no app object, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Callers must test for null, since an id without a row leaves them with nothing to show or enter.
const BattleStageAttribute* FindStage(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
        .FindAttribute(id);
}

const BattleStageDLevelAttribute* FindLevel(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
        .FindAttribute(id);
}

// A null level counts as not shown. The lower bound also protects initBattleStage, which subtracts
// 1 from DLevel to get an unsigned index.
bool IsShownDLevel(const BattleStageDLevelAttribute* level) {
    return level && level->DLevel >= BSDL_Normal && level->DLevel <= BSDL_Hell;
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), c_ToastSeconds, false);
}

// The level's grade in the hero's schedule; 0 without one.
int Grade(const stl::shared_ptr<QMHeroUnit>& hero, unsigned int levelId) {
    return hero && hero->battleSchedule ? hero->battleSchedule->GetSchedule(levelId) : 0;
}

XString Number(uint32_t value) {
    XString text;
    text.Format(c_NumberFormat, static_cast<int>(value));
    return text;
}

// Searches in depth and ignores a tag that is absent or belongs to a node that is not a label, so
// a layout may leave the part out.
void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

void PopIn(cocos2d::CCNode* node) {
    node->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCFadeIn::create(0.0f), cocos2d::CCScaleTo::create(c_PopSeconds, c_PopScale),
        cocos2d::CCScaleTo::create(c_PopBackSeconds, 1.0f), nullptr));
}

// Before a battle the hero puts on, for every empty worn slot, what the bag
// holds for it; the server's answers change the wallets.
void PutOnFreeEquipment(QMHeroUnit& hero) {
    const stl::shared_ptr<QMEquipableUnit> unit = hero.get_EquipableUnit(0);
    if (!unit) return;
    const stl::shared_ptr<QMWallet> bag = unit->GetWallet(Wallet_1);
    const stl::shared_ptr<QMWallet> worn = unit->GetWallet(Wallet_0);
    AppDelegate* app = sharedAppDelegate();
    if (!bag || !worn || !app) return;
    for (unsigned long slot = 0; slot < bag->get_SlotCount(); ++slot) {
        const stl::shared_ptr<QMGoods> goods = (*bag)[slot];
        if (!goods || !goods->item) continue;
        // The item's Slot is the place on the body, while the loop's slot is the position in the
        // bag. The first decides whether the item qualifies, the second is what the packet
        // carries.
        const unsigned int kind = static_cast<unsigned int>(goods->item->Slot);
        if (kind < c_FirstWornSlot || kind > c_LastWornSlot) continue;
        // Keeps what is already worn: an item is sent only if its place is empty and the unit
        // passes the equip test for it.
        if (worn->IsHavePutOnEquip(goods->item->Slot) || !unit->Wallet_TestEquipGoods(goods)) continue;
        NetPacket_WalletUseGoods packet(CBattleDLevelChooseLayer::kUseGoodsPacket);
        packet.unitIndex = c_HeroUnitIndex;
        packet.walletNumber = c_BagWallet;
        packet.operation = c_PutOnOperation;
        packet.slot = static_cast<unsigned int>(slot);
        app->netSend(packet);
    }
}

}  // namespace battledlevelchoose_detail

namespace bdc = battledlevelchoose_detail;

const char* const CBattleDLevelChooseLayer::kCellTemplate = "common_battle_dlev_choose_unit";

// The grid pointer stays null until initAfterCreate finds the node, which is why the other methods
// test it before use.
CBattleDLevelChooseLayer::CBattleDLevelChooseLayer() : m_nStageId(0), m_nChosenIndex(0), m_pGrid(nullptr) {}

CBattleDLevelChooseLayer::~CBattleDLevelChooseLayer() {}

// Fails without the level grid, since the cells have nowhere else to go.
bool CBattleDLevelChooseLayer::initAfterCreate() {
    CommonLayer::initAfterCreate();
    m_pGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    if (!m_pGrid) {
        cocos2d::CCLog("CBattleDLevelChooseLayer::initAfterCreate: no level grid [%d]", kGridTag);
        return false;
    }
    return true;
}

// Maps handler names to methods and passes unknown ones to the base class. The null test comes
// first because strcmp must not be given a null pointer.
cocos2d::SEL_MenuHandler CBattleDLevelChooseLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnEnter") == 0) return menu_selector(CBattleDLevelChooseLayer::btnEnterCallback);
    if (std::strcmp(name, "btnCleanOut") == 0) return menu_selector(CBattleDLevelChooseLayer::btnCleanOutCallback);
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(CBattleDLevelChooseLayer::btnCloseCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

// Every way of closing the dialog here, including a successful enter, passes through this method,
// so the guide never outlives it. On showing, the opening step is saved only when ShowLead reports
// success.
void CBattleDLevelChooseLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    if (CLeadInfoLayer::ShowLead(bdc::c_OpenGuideStep, this, nullptr)) CLeadInfoLayer::SaveLeadInfo(bdc::c_OpenGuideStep);
}

// Unlike the opening step, this one is shown without being saved here.
void CBattleDLevelChooseLayer::callbackVisibleTrue() {
    CommonLayer::callbackVisibleTrue();
    CLeadInfoLayer::ShowLead(bdc::c_SettledGuideStep, this, nullptr);
}

// Hides the dialog without resetting it; the stage and the choice stay until the next
// initBattleStage.
void CBattleDLevelChooseLayer::keyBackClicked() {
    setVisible(false);
}

void CBattleDLevelChooseLayer::btnCloseCallback(cocos2d::CCObject*) {
    keyBackClicked();
}

void CBattleDLevelChooseLayer::btnCleanOutCallback(cocos2d::CCObject*) {}

// ---- filling ----

void CBattleDLevelChooseLayer::initBattleStage(unsigned int stageId, unsigned int missionTarget,
                                               unsigned int materialTarget, unsigned int potentialTarget) {
    // Old cells go first so that a second call does not mix two stages. The choice falls back to
    // index 0, whose details are shown until showDLevelStage redraws them for the final choice.
    if (m_pGrid) m_pGrid->clear();
    m_nStageId = stageId;
    m_nChosenIndex = 0;
    updateData(stageId, 0);
    const BattleStageAttribute* stage = bdc::FindStage(stageId);
    if (!stage) return;
    bdc::SetLabel(this, kNameTag, stage->Name);
    bdc::SetLabel(this, kDescTag, stage->Desc);
    if (!m_pGrid) return;

    const stl::shared_ptr<QMHeroUnit> hero = bdc::LeadHero();
    int chosenRank = 0;
    // Keeps the index with the highest rank seen so far; an equal rank replaces it. If the
    // material target is at index 0 (rank 2) and the mission target at index 2 (rank 1), the later
    // call returns early and index 0 stays chosen.
    auto choose = [&](int rank, unsigned int levelIndex) {
        if (rank < chosenRank) return;
        chosenRank = rank;
        m_nChosenIndex = levelIndex;
    };
    const size_t count = stage->DLvels.size() < kMaxCells ? stage->DLvels.size() : kMaxCells;
    if (count < stage->DLvels.size())
        cocos2d::CCLog("CBattleDLevelChooseLayer::initBattleStage: stage %u lists %u levels, %u shown", stageId,
                       static_cast<unsigned int>(stage->DLvels.size()), kMaxCells);
    for (size_t i = 0; i < count; ++i) {
        BattleDlevChooseCtl* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<BattleDlevChooseCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        const unsigned int index = static_cast<unsigned int>(i);
        cell->initData(static_cast<int>(i));
        m_pGrid->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        // The list position serves as the cell's tag too: showDLevelStage looks cells up by it and
        // the click handler reads it back as the chosen index.
        m_pGrid->addUnit(cell, index, index, false);
        cell->setListener(this, callfuncO_selector(CBattleDLevelChooseLayer::btnDlevChooseCallBack));
        // Only levels 1 to 3 are offered.
        cell->setVisible(false);
        const unsigned int id = stage->DLvels[i];
        const BattleStageDLevelAttribute* level = bdc::FindLevel(id);
        if (!bdc::IsShownDLevel(level)) continue;
        cell->setVisible(true);
        // A level the hero cannot enter yet stays visible but gray. Without a hero nothing is
        // grayed and the grade below is 0.
        if (hero && !hero->TestBattleStageDLvelAccessible(id, false)) cell->setGray(true);
        cell->setStarsLight(bdc::Grade(hero, id));
        // Potential over material over mission, whichever level comes first.
        const unsigned int levelIndex = static_cast<unsigned int>(level->DLevel) - 1;
        if (id == missionTarget) {
            cell->setMissionHighlight(true);
            choose(1, levelIndex);
        }
        if (id == materialTarget) {
            cell->setMaterialHighlight(true);
            choose(2, levelIndex);
        }
        if (id == potentialTarget) {
            cell->setQiannengHighlight(true);
            choose(3, levelIndex);
        }
    }
    m_pGrid->placeUnits(true);
}

// Needs initBattleStage to have run, as it reads the stage, the cells and the choice set there. It
// returns early when no level is visible to the hero, leaving frame and details untouched.
void CBattleDLevelChooseLayer::showDLevelStage() {
    const stl::shared_ptr<QMHeroUnit> hero = bdc::LeadHero();
    const BattleStageAttribute* stage = bdc::FindStage(m_nStageId);
    if (!hero || !stage || !m_pGrid) return;
    unsigned int visible = 0;
    // Counts the visible levels and treats the last of them as the newest, which holds while they
    // fill the list from the front. With two visible, the cell tagged 1 is the one that may pop
    // in.
    for (unsigned int i = 0; i < m_pGrid->getUnitCount() && i < stage->DLvels.size(); ++i)
        if (hero->TestBattleStageDLvelVisible(stage->DLvels[i])) ++visible;
    if (visible == 0) return;
    BattleDlevChooseCtl* cell = dynamic_cast<BattleDlevChooseCtl*>(m_pGrid->getUnitByTag(static_cast<int>(visible - 1)));
    if (!cell) return;
    const unsigned int id = stage->DLvels[visible - 1];
    // The hero remembers which levels have been presented, so the pop-in plays only the first
    // time.
    if (!hero->TestBattleStageDLvelShow(id)) {
        bdc::PopIn(cell);
        hero->SetBattleStageDLvelShow(id);
    }
    updateChooseFrame(m_nChosenIndex);
    updateData(m_nStageId, m_nChosenIndex);
}

// Compares grid positions, not tags, and clears the frame on every other cell so that one at most
// is marked.
void CBattleDLevelChooseLayer::updateChooseFrame(unsigned int index) {
    if (!m_pGrid) return;
    for (unsigned int i = 0; i < m_pGrid->getUnitCount(); ++i) {
        BattleDlevChooseCtl* cell = dynamic_cast<BattleDlevChooseCtl*>(m_pGrid->getUnit(i));
        if (!cell) break;
        cell->setChoose(i == index);
    }
}

// An unknown stage, level or index changes nothing, so the previous details stay on screen. Each
// part is optional in the layout and is skipped when absent.
void CBattleDLevelChooseLayer::updateData(unsigned int stageId, unsigned int index) {
    const BattleStageAttribute* stage = bdc::FindStage(stageId);
    if (!stage || index >= stage->DLvels.size()) return;
    const unsigned int id = stage->DLvels[index];
    const BattleStageDLevelAttribute* level = bdc::FindLevel(id);
    if (!level) return;
    if (IconValueCtl* copper = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kCopperTag))) {
        copper->setString(bdc::Number(level->CostMoney));
        // A free level hides the copper part instead of showing 0; the stamina part below has no
        // such rule.
        copper->setVisible(level->CostMoney != 0);
    }
    if (IconValueCtl* stamina = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kStaminaTag)))
        stamina->setString(bdc::Number(level->CostEnery));
    if (IconValueCtl* reward = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kRewardTag))) {
        const ItemAttribute* item =
            AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(level->FBG);
        if (item) {
            reward->initData(item, 0, this);
            reward->setString(item->Name);
        }
        // Hiding the part when the item is unknown keeps the previous level's reward from
        // lingering.
        reward->setVisible(item != nullptr);
    }
    if (IconValueCtl* number = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kNumberTag))) {
        number->setString(bdc::Number(level->FBP));
        number->setVisible(level->FBP != 0);
    }
    if (cocos2d::CCNode* cleared = NodeUtil::getDeepChildByTag(this, kClearedTag)) {
        const stl::shared_ptr<QMHeroUnit> hero = bdc::LeadHero();
        // Grade 0 covers both a level without a result and a missing hero or schedule, so the mark
        // needs a nonzero grade.
        cleared->setVisible(hero && hero->battleSchedule && bdc::Grade(hero, id) != 0);
    }
}

void CBattleDLevelChooseLayer::btnDlevChooseCallBack(cocos2d::CCObject* sender) {
    cocos2d::CCNode* cell = dynamic_cast<cocos2d::CCNode*>(sender);
    // A negative tag would turn into a huge unsigned index, so such a sender is ignored.
    if (!cell || cell->getTag() < 0) return;
    m_nChosenIndex = static_cast<unsigned int>(cell->getTag());
    updateChooseFrame(m_nChosenIndex);
    updateData(m_nStageId, m_nChosenIndex);
    // The open guide is closed before the next may appear. Index 1 is the second cell, the one the
    // second-level step belongs to.
    CLeadInfoLayer::Close(nullptr);
    if (m_nChosenIndex == 1 && CLeadInfoLayer::ShowLead(bdc::c_SecondLevelGuideStep, this, nullptr))
        CLeadInfoLayer::SaveLeadInfo(bdc::c_SecondLevelGuideStep);
}

// ---- entering ----

void CBattleDLevelChooseLayer::btnEnterCallback(cocos2d::CCObject* sender) {
    // The log entry below is written whether or not enterBattle let the player in, with mission 0
    // when there is no main game layer.
    enterBattle(m_nChosenIndex, sender);
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (app)
        app->WriteOperateLog(bdc::c_EnterLog, layer ? static_cast<unsigned int>(layer->GetCurMainMissionID()) : 0u,
                             0);
}

// The checks run from cheapest to most specific and each failure returns before anything is sent,
// so a refused attempt neither changes equipment nor hides the dialog.
void CBattleDLevelChooseLayer::enterBattle(unsigned int index, cocos2d::CCObject* sender) {
    const BattleStageAttribute* stage = bdc::FindStage(m_nStageId);
    if (!stage) return;
    if (index >= stage->DLvels.size()) {
        bdc::Toast(bdc::c_NoLevelText);
        return;
    }
    const unsigned int id = stage->DLvels[index];
    const BattleStageDLevelAttribute* level = bdc::FindLevel(id);
    if (!level) {
        bdc::Toast(bdc::c_NoLevelDataText);
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = bdc::LeadHero();
    AppDelegate* app = sharedAppDelegate();
    if (!hero || !app) return;
    if (!hero->TestBattleStageDLvelAccessible(id, true)) return;
    // The cost is passed as a negative change: a level costing 500 tests -500. A cost of 0 skips
    // the test.
    if (level->CostMoney != 0 && !hero->TestChgCurrency(MoneyClassify_Copper, -static_cast<int>(level->CostMoney))) {
        app->notifyChargeCoin("%s", __language_translate_utf8(bdc::c_NoCopperText));
        return;
    }
    // Exactly enough stamina passes: with a cost of 10, a hero with 10 goes on, while 9 brings up
    // the stamina purchase.
    if (level->CostEnery != 0 && hero->get_SingleValue(SVC_Stamina) < level->CostEnery) {
        app->notifyBuyStamina(true);
        return;
    }
    // Sent ahead of the enter request so that the equipment changes are asked for before the
    // battle is.
    bdc::PutOnFreeEquipment(*hero);

    setVisible(false);
    NetPacket_IntInt request(kEnterPacket);
    // The request carries the level's table id, not its index in the dialog.
    request.n1 = static_cast<int>(id);
    request.n2 = 1;
    app->netSend(request);
    app->PlayConfiguredSound(bdc::c_EnterSound);

    // Locks the button for kEnterLockSeconds so that quick repeated clicks do not send several
    // requests. A sender that is not a node simply gets no lock.
    if (cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender)) {
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(button)) item->setEnabled(false);
        // Stops a timer left from an earlier enter; otherwise it could unlock the button before
        // the new delay is over.
        button->stopActionByTag(kEnterLockActionTag);
        cocos2d::CCAction* unlock = cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCDelayTime::create(kEnterLockSeconds),
            cocos2d::CCCallFuncN::create(this, callfuncN_selector(CBattleDLevelChooseLayer::enableButtonCallback)));
        unlock->setTag(kEnterLockActionTag);
        button->runAction(unlock);
    }
}

// The node passed in is the one that ran the action, which is the button locked in enterBattle.
void CBattleDLevelChooseLayer::enableButtonCallback(cocos2d::CCNode* node) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

}  // namespace Tessarine

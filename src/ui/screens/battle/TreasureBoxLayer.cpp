/*
 * Runs the chest screen shown after a won battle, from the entry animation to leaving. Setup finds
 * the chests, hints and moving parts, and records where the layout put them; StartAction resets to
 * those places before animating, so it depends on setup having run. A click stores the chosen
 * index and price and passes them to the hero's battle manager. The answer comes back through
 * setResultAward, which marks the chest, reprices the paid ones and, a moment later, opens the
 * award popup and advances the guide. The buttons then leave, go on or hide the layer, and the
 * leaving paths also mark the guide steps as seen.
 */
#include "ui/screens/battle/TreasureBoxLayer.h"

#include <climits>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "base/XString.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "subject/QMBattleSchedule.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace treasureboxlayer_detail {

const unsigned int kChestLogKind = 7;
const unsigned short kLeavePacketId = 262;
const int kStageKind = 6;
const int kTimePrisonKind = 8;
const int kTutorialKind = 9;
// With eight chests the last starts at 0.5 + 7 * 0.1 = 1.2 s and lands 0.15 s later, at 1.35 s.
// That is before kButtonDelay, so the buttons appear after the chests have settled; keep that
// order when tuning these values.
const float kChestDelay = 0.5f;
const float kChestInterval = 0.1f;
const float kChestRise = 80.0f;
const float kChestDrop = 0.15f;
const float kPartDelay = 0.5f;
const float kPartDelay2 = 0.8f;
const float kPartRise = 50.0f;
const float kPartDrop = 0.2f;
const float kHintFade = 0.2f;
const float kButtonDelay = 1.5f;
const float kButtonFade = 0.5f;
// A paid chest whose price is not shown still counts as paid.
const unsigned int kUnshownPrice = 1;
// The action that ends the entry.
const int kEntryEndActionTag = 1;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

stl::shared_ptr<BattleUnitsManager> CurrentBattle() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->get_Battle() : stl::shared_ptr<BattleUnitsManager>();
}

// Saturates instead of wrapping, since table values and counts can be wider than int: 3000000000
// becomes INT_MAX rather than a negative number.
int ClampedInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// p percent of an amount, rounded to the nearest whole coin.
int PercentOf(int percent, uint32_t amount) {
    // The product is formed in double, so a large amount cannot overflow 32 bits before the clamp.
    // 80 percent of 99 is 79.2, plus 0.5 is 79.7, cut to 79; 150 percent of 333 is 499.5 and
    // becomes 500.
    return ClampedInt(static_cast<long long>(static_cast<double>(percent) / 100.0 * amount + 0.5));
}

int VipLevel(const QMHeroUnit& hero) {
    return ClampedInt(hero.get_SingleValue(SVC_Vip));
}

// A null node or one that is not a label fails the cast and is skipped, so callers may pass a part
// that was not found.
void SetText(cocos2d::CCNode* node, const kdx_singlebyte::XString& text) {
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) label->setString(text.c_str());
}

// Saves the three chest steps together, so leaving halfway through the guide also marks the steps
// the player did not reach.
void SaveChestGuideSteps() {
    CLeadInfoLayer::SaveLeadInfo(CTreasureBoxLayer::kFirstGuideStep);
    CLeadInfoLayer::SaveLeadInfo(CTreasureBoxLayer::kSecondGuideStep);
    CLeadInfoLayer::SaveLeadInfo(CTreasureBoxLayer::kLastGuideStep);
}

}  // namespace treasureboxlayer_detail

CTreasureBoxLayer::CTreasureBoxLayer()
    : m_nSelIndex(-1), m_nSelPrice(0), m_nAwardItem(0), m_nAwardCount(0), m_pFreeHint(nullptr),
      m_pPaidHint(nullptr) {
    for (int kind = 0; kind < 2; ++kind)
        for (int i = 0; i < kChestsPerKind; ++i) m_pChests[kind][i] = nullptr;
    // Null nodes mark unused entries. When parts are missing, the tail of the array stays like
    // this and StartAction skips it.
    for (Home& home : m_Homes) home = Home{nullptr, cocos2d::CCPoint()};
}

CTreasureBoxLayer::~CTreasureBoxLayer() {}

// The new layer is handed to the autorelease pool only after init succeeded; a caller that wants
// to keep it must retain it or add it to a parent. On failure it is released here and null is
// returned.
CTreasureBoxLayer* CTreasureBoxLayer::create() {
    CTreasureBoxLayer* layer = new CTreasureBoxLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

cocos2d::CCNode* CTreasureBoxLayer::part(int tag) const {
    return NodeUtil::getDeepChildByTag(const_cast<CTreasureBoxLayer*>(this), tag);
}

// An index outside 0 to 3 gives null, as does a chest the layout lacks, so callers must check the
// result. The -1 that setResultAward uses for no chest ends here.
BattleChestCtl* CTreasureBoxLayer::getChest(bool paid, int index) const {
    return index >= 0 && index < kChestsPerKind ? m_pChests[paid ? 1 : 0][index] : nullptr;
}

// The null test matters because missing chests are stored as null: without it a null sender would
// match an empty slot and return a valid index. Whatever index is returned therefore belongs to an
// existing chest.
int CTreasureBoxLayer::indexOf(bool paid, cocos2d::CCNode* chest) const {
    for (int i = 0; i < kChestsPerKind; ++i)
        if (chest && m_pChests[paid ? 1 : 0][i] == chest) return i;
    return -1;
}

// Works only while the layer is a direct child of the HUD; under another parent, or none, the
// result is null.
CBattleMainLayer* CTreasureBoxLayer::hud() const {
    return dynamic_cast<CBattleMainLayer*>(const_cast<CTreasureBoxLayer*>(this)->getParent());
}

bool CTreasureBoxLayer::initAfterCreate() {
    using namespace treasureboxlayer_detail;
    // Without a battle or a lead hero the setup fails outright. Missing layout parts do not fail
    // it: they are logged at the end, and the remaining methods check for null.
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    if (!battle || !LeadHero()) return false;
    const BattleStageDLevelAttribute* level = battle->get_StageLevel();
    int missing = 0;
    int moving = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const bool paid = kind == 1;
        for (int i = 0; i < kChestsPerKind; ++i) {
            const int tag = (paid ? kFirstPaidChestTag : kFirstFreeChestTag) + i;
            BattleChestCtl* chest = dynamic_cast<BattleChestCtl*>(part(tag));
            m_pChests[kind][i] = chest;
            if (!chest) {
                // Holds just one tag, so when several parts are missing the log names the last one
                // found missing.
                missing = tag;
                continue;
            }
            // Entries are packed without gaps, chests first and then the two parts, which is at
            // most 2 * 4 + 2 = 10 and fits kMovingParts. The position has to be read here, before
            // StartAction moves anything.
            m_Homes[moving++] = Home{chest, chest->getPosition()};
            chest->setListener(this, paid ? callfuncN_selector(CTreasureBoxLayer::onGoldChestCtlClicked)
                                          : callfuncN_selector(CTreasureBoxLayer::onNormalChestCtlClicked));
            if (paid)
                chest->setCost(level ? ClampedInt(level->CostGold) : 0, level ? ClampedInt(level->CostCoin) : 0);
            // Hidden until StartAction brings it in.
            chest->setVisible(false);
        }
    }
    for (int tag : {kPartTag, kPartTag2})
        if (cocos2d::CCNode* node = part(tag)) m_Homes[moving++] = Home{node, node->getPosition()};
    m_pFreeHint = part(kFreeHintTag);
    if (!m_pFreeHint) missing = kFreeHintTag;
    m_pPaidHint = part(kPaidHintTag);
    if (!m_pPaidHint) missing = kPaidHintTag;
    setHints();
    if (missing != 0) cocos2d::CCLog("CTreasureBoxLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
    return true;
}

// Fills the two hint labels from the stage level and the hero. Where a condition is not met, the
// label keeps the text it already has.
void CTreasureBoxLayer::setHints() {
    using namespace treasureboxlayer_detail;
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    const BattleStageDLevelAttribute* level = battle ? battle->get_StageLevel() : nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!level || !level->CanAddTimes || !hero) return;
    // Both sides are widened to long long so that a signed and an unsigned value compare by their
    // real size.
    if (m_pFreeHint && static_cast<long long>(hero->get_Level()) >= static_cast<long long>(level->FreeAddCondition) &&
        level->FreeAddTimes != 0) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("达到%d级额外开启%d次免费宝箱"),
                    ClampedInt(level->FreeAddCondition), ClampedInt(level->FreeAddTimes));
        SetText(m_pFreeHint, text);
    }
    const int vip = VipLevel(*hero);
    const VipCapability* now = theAtt.GetVipCapability(vip);
    if (!m_pPaidHint || !now) return;
    const int type = static_cast<int>(level->Type);
    const char* format = "达到VIP9额外开启%d次付费宝箱，当前可额外开启%d次";
    int target = 9;
    // Picks the next VIP goal to advertise: levels up to 3 aim at 4, levels 4 and 5 at 6, and 6 or
    // more at 9. At VIP 5 the text names VIP 6, with that level's extra chests first and the
    // hero's present number second. The format and the target must change together.
    if (vip <= 3) {
        format = "达到VIP4额外开启%d次付费宝箱，当前可额外开启%d次";
        target = 4;
    } else if (vip <= 5) {
        format = "达到VIP6额外开启%d次付费宝箱，当前可额外开启%d次";
        target = 6;
    }
    const VipCapability* goal = theAtt.GetVipCapability(target);
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(format), goal->ExtraPaidChests(type), now->ExtraPaidChests(type));
    SetText(m_pPaidHint, text);
}

// The names are those the layout gives its buttons, so renaming one there without changing it here
// leaves that button without a handler from this class.
cocos2d::SEL_MenuHandler CTreasureBoxLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnLeave") == 0) return menu_selector(CTreasureBoxLayer::btnLeaveCallback);
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(CTreasureBoxLayer::btnCloseCallback);
    if (std::strcmp(name, "btnAgain") == 0) return menu_selector(CTreasureBoxLayer::btnAgainCallback);
    return nullptr;
}

void CTreasureBoxLayer::setCost(int gold, int copper) {
    for (BattleChestCtl* chest : m_pChests[1])
        if (chest) chest->setCost(gold, copper);
}

// Plays the entry, and may be called again on the same layer: running actions are stopped and
// positions restored before new ones start.
void CTreasureBoxLayer::StartAction() {
    using namespace treasureboxlayer_detail;
    // The HUD grows the layer in with its own action, which stays.
    stopActionByTag(kEntryEndActionTag);
    for (const Home& home : m_Homes) {
        if (!home.node) continue;
        home.node->stopAllActions();
        // The moves below are relative, so an entry cut off halfway would leave its node
        // displaced, and the next run would add to that error. Starting from the recorded place
        // makes up and down cancel out.
        home.node->setPosition(home.at);
    }
    cocos2d::CCNode* leave = part(kLeaveTag);
    if (leave) {
        // An earlier press may have disabled the button with its wait still running; that wait is
        // dropped and the button enabled at once.
        leave->stopActionByTag(kLeaveWaitActionTag);
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(leave)) item->setEnabled(true);
    }
    int shown = 0;
    for (const Home& home : m_Homes) {
        BattleChestCtl* chest = dynamic_cast<BattleChestCtl*>(home.node);
        if (!chest) continue;
        // Counts the chests that exist, so a missing one leaves no pause in the row. The fourth
        // chest present starts at 0.5 + 0.1 * 3 = 0.8 s.
        const float delay = kChestDelay + kChestInterval * static_cast<float>(shown++);
        chest->setVisible(false);
        // The chest jumps up by kChestRise while still hidden, then appears and drops the same
        // distance back to its home. The ease carries it slightly past the end before it settles.
        chest->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(delay), cocos2d::CCMoveBy::create(0.0f, cocos2d::CCPoint(0, kChestRise)),
            cocos2d::CCShow::create(),
            cocos2d::CCSpawn::create(cocos2d::CCFadeIn::create(kChestDrop),
                                     cocos2d::CCEaseBackOut::create(
                                         cocos2d::CCMoveBy::create(kChestDrop, cocos2d::CCPoint(0, -kChestRise))),
                                     nullptr),
            nullptr));
    }
    if (shown > 0) {
        // Runs on the layer, timed to the moment the last chest starts to drop. The tag lets
        // StartAction stop this action alone and leave the layer's others running.
        cocos2d::CCAction* end = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kChestDelay + kChestInterval * static_cast<float>(shown - 1)),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CTreasureBoxLayer::callbackAnimeEnd)), nullptr);
        end->setTag(kEntryEndActionTag);
        runAction(end);
    }
    const int parts[2] = {kPartTag, kPartTag2};
    const float partDelays[2] = {kPartDelay, kPartDelay2};
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCNode* node = part(parts[i]);
        if (!node) continue;
        node->setVisible(false);
        node->runAction(cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(partDelays[i]), cocos2d::CCMoveBy::create(0.0f, cocos2d::CCPoint(0, kPartRise)),
            cocos2d::CCShow::create(), cocos2d::CCMoveBy::create(kPartDrop, cocos2d::CCPoint(0, -kPartRise)), nullptr));
    }
    for (cocos2d::CCNode* hint : {m_pFreeHint, m_pPaidHint}) {
        if (!hint) continue;
        hint->stopAllActions();
        hint->setVisible(false);
        hint->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kPartDelay), cocos2d::CCShow::create(),
                                                    cocos2d::CCFadeIn::create(kHintFade), nullptr));
    }
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    std::vector<cocos2d::CCNode*> buttons;
    // Only in the time prison is the again button relabelled and faded in here; in other battles
    // this method leaves it as it was.
    if (battle && battle->get_Kind() == kTimePrisonKind) {
        if (cocos2d::CCNode* again = part(kAgainTag)) {
            if (cocos2d::CCMenuItemLabel* label = dynamic_cast<cocos2d::CCMenuItemLabel*>(again))
                label->setString(__language_translate_utf8("下一层"));
            buttons.push_back(again);
        }
    }
    if (leave) buttons.push_back(leave);
    for (cocos2d::CCNode* button : buttons) {
        button->setVisible(false);
        button->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kButtonDelay),
                                                      cocos2d::CCShow::create(), cocos2d::CCFadeIn::create(kButtonFade),
                                                      nullptr));
    }
}

// Shows the first guide step unless a chest is open already. That can happen because the first
// chests are visible well before the last one starts.
void CTreasureBoxLayer::callbackAnimeEnd() {
    for (BattleChestCtl* const* kind : {m_pChests[0], m_pChests[1]})
        for (int i = 0; i < kChestsPerKind; ++i)
            if (kind[i] && kind[i]->opened) return;
    CLeadInfoLayer::ShowLead(kFirstGuideStep, this, nullptr);
}

void CTreasureBoxLayer::onNormalChestCtlClicked(cocos2d::CCNode* sender) {
    const int index = indexOf(false, sender);
    if (index < 0) return;
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(treasureboxlayer_detail::kChestLogKind, 0, 0);
    m_nSelIndex = index;
    // Zero marks a free chest. The battle manager receives just the index within the kind and this
    // price, so the price is what tells free chest 2 from paid chest 2.
    m_nSelPrice = 0;
    onOpenChestCallback(1);
    CLeadInfoLayer::Close(nullptr);
}

void CTreasureBoxLayer::onGoldChestCtlClicked(cocos2d::CCNode* sender) {
    using namespace treasureboxlayer_detail;
    const int index = indexOf(true, sender);
    if (index < 0) return;
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(kChestLogKind, 1, 0);
    // Cannot be null: indexOf matched it against a sender that is not null.
    BattleChestCtl* chest = m_pChests[1][index];
    // The remembered price counts only while the chest still shows it.
    cocos2d::CCNode* price = chest->getChildByTag(BattleChestCtl::kFirstCostTag);
    const bool shown = chest->cost >= 1 && price && price->isVisible();
    m_nSelIndex = index;
    m_nSelPrice = shown ? static_cast<unsigned int>(chest->cost) : kUnshownPrice;
    onOpenChestCallback(1);
}

// Bit 0 of the flags is the go-ahead; both click handlers pass 1. Without it, or before a chest
// was chosen, nothing is requested, and the same holds when the hero's controller is not a
// HeroBattleManager.
void CTreasureBoxLayer::onOpenChestCallback(unsigned int flags) {
    if (!(flags & 1u) || m_nSelIndex < 0) return;
    const stl::shared_ptr<QMHeroUnit> hero = treasureboxlayer_detail::LeadHero();
    HeroBattleManager* manager = hero ? dynamic_cast<HeroBattleManager*>(hero->controller.get()) : nullptr;
    if (manager) manager->BattleResultAward(m_nSelIndex, treasureboxlayer_detail::ClampedInt(m_nSelPrice));
}

void CTreasureBoxLayer::setSelAdwardEffectShow(int paid, int index, const ItemAttribute* item, int count) {
    if (BattleChestCtl* chest = getChest(paid != 0, index)) chest->setChestAward(item, count);
}

// Takes the server's answer for one chest. Item 0 means no award: the chest is given a null item
// and there is no popup. An id the item table does not know is dropped before anything on screen
// changes.
void CTreasureBoxLayer::setResultAward(const NetPacket_ResultAward& award) {
    using namespace treasureboxlayer_detail;
    const bool paid = award.chestKind != 0;
    // Only chests 0 to 3 exist; -1 and anything else mark none.
    const int index = award.chestIndex < static_cast<unsigned int>(kChestsPerKind) ? static_cast<int>(award.chestIndex)
                                                                                   : -1;
    if (award.itemId == 0) {
        setSelAdwardEffectShow(paid, index, nullptr, 0);
        return;
    }
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttribute(award.itemId);
    if (!item) return;
    const int count = ClampedInt(award.itemCount);
    setSelAdwardEffectShow(paid, index, item, count);
    if (BattleChestCtl* chest = getChest(paid, index)) chest->SetBoxState(true);
    if (paid) updatePaidPrice();
    // Kept in members because the delayed callback takes no arguments and reads them from here.
    m_nAwardItem = award.itemId;
    m_nAwardCount = award.itemCount;
    runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(0.1f),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CTreasureBoxLayer::callbackShowAward)), nullptr));
}

// Looks up the price percentage by the number of paid chests taken and puts the result on the four
// paid chests. If a needed row is missing, the prices on show stay.
void CTreasureBoxLayer::updatePaidPrice() {
    using namespace treasureboxlayer_detail;
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    const BattleStageDLevelAttribute* level = battle ? battle->get_StageLevel() : nullptr;
    if (!level || !level->CanAddTimes) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Without a VIP row or a price row there is no next price to show.
    const VipCapability* vip = hero ? theAtt.GetVipCapability(VipLevel(*hero)) : nullptr;
    const int type = static_cast<int>(level->Type);
    int percent = 0;
    if (!vip || !theAtt.PaidChestPercent(type, battle->paidChestsTaken, percent)) return;
    const long long extra = vip->ExtraPaidChests(type) > 0 ? vip->ExtraPaidChests(type) : 0;
    // One paid chest is open to everybody and VIP adds the extras. With 2 extra the limit is 3: at
    // 2 taken a new price is set, at 3 the method returns and the old one remains.
    if (static_cast<long long>(battle->paidChestsTaken) >= extra + 1) return;
    setCost(PercentOf(percent, level->CostGold), PercentOf(percent, level->CostCoin));
}

// Reaches the popup layer through the HUD and its battle scene. If a link is missing, the guide
// does not advance either, because that call comes after the popup.
void CTreasureBoxLayer::callbackShowAward() {
    CBattleMainLayer* host = hud();
    CBattleScene* scene = host ? dynamic_cast<CBattleScene*>(host->getParent()) : nullptr;
    CMainGameFuncLayer* overlay = scene ? scene->getFuncLayer() : nullptr;
    if (!overlay) return;
    overlay->awardItem(m_nAwardItem, m_nAwardCount);
    callbackAwardLayerClosed(nullptr);
}

void CTreasureBoxLayer::callbackAwardLayerClosed(cocos2d::CCNode*) {
    const stl::shared_ptr<BattleUnitsManager> battle = treasureboxlayer_detail::CurrentBattle();
    if (!battle) return;
    // One free and no paid chest taken leads to the step for picking another. Once a paid chest
    // was taken, or if no free one was, the guide goes straight to leaving.
    const bool leaveNext = battle->freeChestsTaken == 0 || battle->paidChestsTaken > 0;
    CLeadInfoLayer::ShowLead(leaveNext ? kLastGuideStep : kSecondGuideStep, this, nullptr);
}

// Disables the pressed button for kButtonWaitSeconds. A previous wait with the same tag is stopped
// first, or it would enable the button before the new time is up.
void CTreasureBoxLayer::holdButton(cocos2d::CCObject* sender, int actionTag) {
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(sender);
    if (!button) return;
    button->setEnabled(false);
    button->stopActionByTag(actionTag);
    cocos2d::CCAction* wait = cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kButtonWaitSeconds),
        cocos2d::CCCallFuncN::create(this, callfuncN_selector(CTreasureBoxLayer::enableButton)), nullptr);
    wait->setTag(actionTag);
    button->runAction(wait);
}

void CTreasureBoxLayer::enableButton(cocos2d::CCNode* button) {
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(button)) item->setEnabled(true);
}

// Tells the server about leaving, then shows the first-clear award if there is one. Nothing here
// hides the layer.
void CTreasureBoxLayer::btnLeaveCallback(cocos2d::CCObject* sender) {
    using namespace treasureboxlayer_detail;
    AppDelegate* app = sharedAppDelegate();
    if (app) {
        app->WriteOperateLog(kChestLogKind, 2, 0);
        NetPacket_Null leave(kLeavePacketId);
        app->netSend(leave);
    }
    holdButton(sender, kLeaveWaitActionTag);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    CBattleMainLayer* host = hud();
    CBattleResultLayer* result = host ? host->getResultLayer() : nullptr;
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    const BattleStageDLevelAttribute* level = battle ? battle->get_StageLevel() : nullptr;
    // The popup needs a first clear reported by the result layer and a stage level whose FBG finds
    // an item. It opens on the main scene's function layer, not on the battle scene's.
    if (app && hero && hero->battleSchedule && result && result->getFirstClear() != 0 && level) {
        const ItemAttribute* firstClearAward =
            AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(level->FBG);
        AppSceneHooks* hooks = AppDelegate::getSceneHooks();
        CMainGameFuncLayer* overlay = firstClearAward && hooks ? hooks->getMainFuncLayer(app->getMainScene()) : nullptr;
        if (overlay)
            overlay->awardItem(kdx_singlebyte::XString(__language_translate_utf8("恭喜获得副本首杀奖励！")),
                               firstClearAward->ID, 1);
    }
    SaveChestGuideSteps();
    CLeadInfoLayer::Close(nullptr);
}

void CTreasureBoxLayer::btnCloseCallback(cocos2d::CCObject*) {
    keyBackClicked();
}

// What happens depends on the battle kind: stage and tutorial send the leave packet, the time
// prison attacks the next floor. In other kinds, or without a battle, the press just closes the
// guide and holds the button.
void CTreasureBoxLayer::btnAgainCallback(cocos2d::CCObject* sender) {
    using namespace treasureboxlayer_detail;
    const stl::shared_ptr<BattleUnitsManager> battle = CurrentBattle();
    const int kind = battle ? battle->get_Kind() : 0;
    if (kind == kStageKind || kind == kTutorialKind) {
        if (AppDelegate* app = sharedAppDelegate()) {
            NetPacket_Null leave(kLeavePacketId);
            app->netSend(leave);
        }
    } else if (kind == kTimePrisonKind) {
        const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
        if (hero && hero->timePrisionSubject) hero->timePrisionSubject->AttackNextFloor();
    }
    CLeadInfoLayer::Close(nullptr);
    holdButton(sender, kAgainWaitActionTag);
}

// Also serves the close button. The layer is hidden, not removed, and no leave packet is sent from
// here.
void CTreasureBoxLayer::keyBackClicked() {
    setVisible(false);
    treasureboxlayer_detail::SaveChestGuideSteps();
    CLeadInfoLayer::Close(nullptr);
    // The battle scene installed it when the result began; the engine's own
    // dispatcher takes the touches again.
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    if (director->getNativeTouchDispatcher()) director->setNativeTouchDispatcher(nullptr);
}

}  // namespace Tessarine

// The battle HUD's revive panel, the world-boss end panel, the dialogs it
// hosts after a battle and the floating list of awarded items.
#include <algorithm>
#include <climits>

#include "app/Language.h"
#include "app/PallwickTouchDispatcher.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/HeroBattleManager.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "net/packets/ArenaPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemEffector.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

namespace Tessarine {

namespace battlemainlayerresults_detail {

// The battle kind whose revive caption names the automatic revive.
const int kWorldBossKind = 2;
// The countdowns show whole seconds ("%d秒").
const int kCountdownFormat = 3;
// The box appears at 80 percent of its size, rests for 0.1 s and grows to full size over 0.3 s, so
// it settles 0.4 s after it is shown.
const float kChestStartScale = 0.8f;
const float kChestDelay = 0.1f;
const float kChestGrow = 0.3f;

// Looks at every depth, but only below the given panel. The scope matters because the revive and
// boss-end panels use the same tags for their countdown and caption. A null panel gives null, so
// callers need not check it first.
cocos2d::CCNode* Inside(cocos2d::CCNode* panel, int tag) {
    return panel ? NodeUtil::getDeepChildByTag(panel, tag) : nullptr;
}

void SetShown(cocos2d::CCNode* node, bool shown) {
    if (node) node->setVisible(shown);
}

// The panel's countdown shown for ms (counting whole seconds down to
// (target, onZero)) or set to 0 and stopped without ms. True when ms is too
// short for a whole second: the countdown is already at zero and the caller
// owes the call.
bool SetCountdown(cocos2d::CCNode* panel, unsigned int ms, cocos2d::CCObject* target, cocos2d::SEL_CallFunc onZero) {
    // The cast gives null both for a missing node and for one of another type. Nothing is
    // displayed then, yet the return value still follows ms.
    TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(Inside(panel, CBattleMainLayer::kReviveCountdownTag));
    // Whole division drops the rest: 5999 ms counts down from 5, and 999 ms from 0.
    const unsigned int seconds = ms / 1000;
    if (countdown) {
        countdown->setVisible(ms != 0);
        // Handed over on every call, also when ms is 0 or the target is null, so a new death does
        // not go on with the target of an earlier one.
        countdown->setListener(target, onZero);
        countdown->setSecs(seconds, ms != 0 ? 1 : 0, kCountdownFormat);
    }
    // 0 ms gives false, since no countdown was asked for; 1 to 999 ms gives true; 1000 ms gives
    // false, as the control still has a second to count.
    return ms != 0 && seconds == 0;
}

// Item names and counts are the server's: a count past int shows as the
// largest int rather than a negative number.
int ShownCount(unsigned int count) {
    // The comparison is made unsigned, before the cast: 3000000000 becomes 2147483647.
    return count > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

}  // namespace battlemainlayerresults_detail

const char* const CBattleMainLayer::kAwardIconTemplate = "value_icon_nobg2";
const char* const CBattleMainLayer::kResultLayout = "ui/config/battle/ui_config_battle_result.xml";
const char* const CBattleMainLayer::kJJCResultLayout = "ui/config/battle/ui_config_jjc_result.xml";
const char* const CBattleMainLayer::kTreasureBoxLayout = "ui/config/battle/ui_config_result_box.xml";
const char* const CBattleMainLayer::kMissionAnimateLayout = "ui/config/ui_config_mission_animate_layer.xml";

void CBattleMainLayer::initAwardIcons() {
    for (int i = 0; i < kAwardIconCount; ++i) {
        // Slots already filled are kept, so a repeated call only makes the icons that are lacking.
        if (m_pAwardIcons[i]) continue;
        IconValueCtl* icon = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<IconValueCtl>(kAwardIconTemplate,
                                                                                                   nullptr);
        // One failure ends the loop and leaves the remaining slots null, which is why awardItem
        // tests each pointer before using it.
        if (!icon) {
            cocos2d::CCLog("CBattleMainLayer::initAfterCreate cannot create IconValueCtl");
            return;
        }
        icon->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        icon->setVisible(false);
        // Slot i gets 100 + i as both z-order and tag. awardItem works the slot out again from the
        // tag, so the two must change together. Being a child keeps the icon alive for the plain
        // pointer stored below.
        addChild(icon, kFirstAwardIconTag + i, kFirstAwardIconTag + i);
        m_pAwardIcons[i] = icon;
    }
}

// ---- touch routing ----

void CBattleMainLayer::installTouchDispatcher() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The revive panel and the mission animation both ask for this dispatcher, and a second
    // request leaves the first one in place. Requests are not counted: a single
    // removeTouchDispatcher ends it for both.
    if (!director->getNativeTouchDispatcher())
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
}

void CBattleMainLayer::removeTouchDispatcher() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // The engine's dispatcher, where the HUD stays registered, takes the touches.
    if (director->getNativeTouchDispatcher()) director->setNativeTouchDispatcher(nullptr);
}

// ---- the revive and boss-end panels ----

void CBattleMainLayer::showReviveInfo(bool show, unsigned int ms, cocos2d::CCObject* target,
                                      cocos2d::SEL_CallFunc onZero, bool noPaidRevive) {
    using namespace battlemainlayerresults_detail;
    // Touch routing is switched before the panel is looked up, so it changes even when the layout
    // has no such panel.
    if (show)
        installTouchDispatcher();
    else
        removeTouchDispatcher();
    cocos2d::CCLogDebug("showReviveInfo bShow=%d", show ? 1 : 0);
    cocos2d::CCNode* panel = part(kRevivePanelTag);
    SetShown(panel, show);
    const bool dueNow = SetCountdown(panel, ms, target, onZero);
    const bool paid = !noPaidRevive;
    // The price is only worked out when showing; hiding leaves it as it was inside the hidden
    // panel.
    if (show) {
        IconValueCtl* price = dynamic_cast<IconValueCtl*>(Inside(panel, kRevivePriceTag));
        if (price) {
            // A price belongs to a running countdown with paid revival allowed. Without either one
            // the icon is hidden below.
            bool priced = ms != 0 && paid;
            if (priced) {
                HeroBattleManager* controller = heroController();
                // Widened first: the most negative price has no int negation.
                const long long gold = controller ? controller->GetReviveGold() : 0;
                // The sign picks the currency and the size is the amount: 250 shows 250 gold, -250
                // shows 250 copper, and 0 hides the icon. The lowest int, -2147483648, turns into
                // 2147483648 and is capped at 2147483647.
                const int amount = static_cast<int>(std::min<long long>(gold < 0 ? -gold : gold, INT_MAX));
                if (gold < 0)
                    price->initData(ValueIconShow_Copper, amount);
                else if (gold > 0)
                    price->initData(ValueIconShow_Gold, amount);
                else
                    priced = false;
            }
            price->setVisible(priced);
        }
    }
    // The caption reads on from the countdown, so the two appear and vanish together.
    SetShown(Inside(panel, kReviveCaptionTag), ms != 0);
    HeroBattleManager* controller = heroController();
    const bool autoFight = controller && controller->IsAutoFight();
    // The two offers exclude each other: this one is for a death without a countdown, and gives
    // way to auto fight; the next is for a death with one. noPaidRevive hides both.
    SetShown(Inside(panel, kReviveOfferTag), paid && ms == 0 && !autoFight);
    SetShown(Inside(panel, kReviveCountdownOfferTag), paid && ms != 0);
    // Less than a second counts down from zero: it is reached at once, after
    // the panel is set, since the call may show the panel again.
    if (dueNow && target && onZero) (target->*onZero)();
}

void CBattleMainLayer::OnHeroDead(int ms) {
    // Zero and negative times mean no countdown. Cast directly, -1 would become 4294967295 ms, a
    // wait of over 49 days. With a null target nothing is called from here when the time is up.
    showReviveInfo(true, ms > 0 ? static_cast<unsigned int>(ms) : 0, nullptr, nullptr, false);
    // A finger may still hold the stick at this moment, so it is let go here instead of waiting
    // for the touch to end.
    stopStick();
}

// Differs from OnHeroDead only in the last argument, which hides the price and both paid offers
// and leaves just the countdown and its caption.
void CBattleMainLayer::OnHeroTimePrisonDead(int ms) {
    showReviveInfo(true, ms > 0 ? static_cast<unsigned int>(ms) : 0, nullptr, nullptr, true);
    stopStick();
}

void CBattleMainLayer::OnRevie() {
    // The countdown and price stay as they were; the next death sets them.
    if (cocos2d::CCNode* panel = part(kRevivePanelTag)) panel->setVisible(false);
    // Undoes the installation made by showReviveInfo when the panel came up.
    removeTouchDispatcher();
}

void CBattleMainLayer::initDataByBattleClassify(int classify) {
    // Other battle kinds keep the caption that the layout gave them.
    if (classify != battlemainlayerresults_detail::kWorldBossKind) return;
    cocos2d::CCNode* panel = part(kRevivePanelTag);
    if (CTTFLabel* caption =
            dynamic_cast<CTTFLabel*>(battlemainlayerresults_detail::Inside(panel, kReviveCaptionTag)))
        caption->setString(__language_translate_utf8("后自动复活"));
}

// Works like showReviveInfo on a panel of its own, but has no price or offers and leaves the touch
// dispatcher alone.
void CBattleMainLayer::showBossEndInfo(bool show, unsigned int ms, cocos2d::CCObject* target,
                                       cocos2d::SEL_CallFunc onZero) {
    using namespace battlemainlayerresults_detail;
    cocos2d::CCNode* panel = part(kBossEndPanelTag);
    SetShown(panel, show);
    const bool dueNow = SetCountdown(panel, ms, target, onZero);
    SetShown(Inside(panel, kReviveCaptionTag), ms != 0);
    // Kept last, because the call may leave the battle; nothing here uses the HUD after it.
    if (dueNow && target && onZero) (target->*onZero)();
}

// Takes no argument so that it fits the countdown's callback type. The sender is null because no
// button was pressed.
void CBattleMainLayer::OnLeaveBossEnd() {
    btnLeaveCallback(nullptr);
}

// ---- the hosted dialogs ----

void CBattleMainLayer::setResultLayer(const NetPacket_BattleCompleteResult& packet) {
    // Created once and then refilled for later packets. showResultLayer does not create it, so
    // this call has to come first for the dialog to appear.
    if (!m_pResultLayer)
        m_pResultLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleResultLayer>(kResultLayout, this);
    if (m_pResultLayer) {
        m_pResultLayer->setVisible(false);
        // A negative combo is raised to 0 before the cast, which would otherwise turn -1 into
        // 4294967295.
        m_pResultLayer->initResult(packet, static_cast<unsigned int>(m_nHighestCombo > 0 ? m_nHighestCombo : 0));
    }
    stopStick();
    if (m_nNewbieStep != 0) {
        for (SkillKeyCtl* key : m_pSkillKeys)
            if (key) key->stopAllActions();
        CLeadInfoLayer::Close(nullptr);
    }
}

// The arena counterpart of setResultLayer: the dialog is likewise made on first use and filled
// while hidden, but the stick and the skill keys are not touched.
void CBattleMainLayer::setJJCResultLayer(const NetPacket_JJCBattleCompleteResult& packet) {
    if (!m_pJJCResultLayer)
        m_pJJCResultLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CJJCResultLayer>(kJJCResultLayout, this);
    if (!m_pJJCResultLayer) return;
    m_pJJCResultLayer->setVisible(false);
    m_pJJCResultLayer->initResult(packet, static_cast<unsigned int>(m_nHighestCombo > 0 ? m_nHighestCombo : 0));
}

// Has to run before setCustomCoin, showResultAward and showTreasureBoxLayer, which do nothing
// while there is no box.
void CBattleMainLayer::setTreasureBoxLayer() {
    if (!m_pTreasureBoxLayer)
        m_pTreasureBoxLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CTreasureBoxLayer>(kTreasureBoxLayout, this);
    if (m_pTreasureBoxLayer) m_pTreasureBoxLayer->setVisible(false);
}

void CBattleMainLayer::showTreasureBoxLayer() {
    using namespace battlemainlayerresults_detail;
    if (!m_pTreasureBoxLayer) return;
    m_pTreasureBoxLayer->setVisible(true);
    // Set before the action starts, as the sequence begins with a delay during which the box would
    // otherwise stand at its old scale.
    m_pTreasureBoxLayer->setScale(kChestStartScale);
    // The back-out easing goes a little past full size before settling on it. The closing null
    // ends the argument list of the sequence.
    m_pTreasureBoxLayer->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kChestDelay),
        cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(kChestGrow, 1.0f)), nullptr));
    // Called at once, not after the sequence, so it does not wait for the box to finish growing.
    m_pTreasureBoxLayer->StartAction();
}

void CBattleMainLayer::setCustomCoin(unsigned int first, unsigned int second) {
    if (!m_pTreasureBoxLayer) return;
    // Prices past int show as the largest int.
    m_pTreasureBoxLayer->setCost(battlemainlayerresults_detail::ShownCount(first),
                                 battlemainlayerresults_detail::ShownCount(second));
}

void CBattleMainLayer::showResultAward(const NetPacket_ResultAward& packet) {
    if (m_pTreasureBoxLayer) m_pTreasureBoxLayer->setResultAward(packet);
}

void CBattleMainLayer::showResultLayer(const _GUID& animate) {
    if (!(animate == _GUID())) {
        // The animation's end shows the stage result.
        if (PlayMissionAnimate(animate, 1)) return;
        // No animation could be started, so the work of its closing callback is done here instead.
        // As in that callback, only the stage result is shown, not the arena one.
        ++m_nShownResults;
        if (m_pResultLayer) m_pResultLayer->setVisible(true);
        return;
    }
    // Without an animation, whichever dialogs their setters have prepared are shown directly.
    ++m_nShownResults;
    if (m_pResultLayer) m_pResultLayer->setVisible(true);
    if (m_pJJCResultLayer) m_pJJCResultLayer->setVisible(true);
}

// The flag chooses what happens when the animation closes: 1 shows the stage result, 0 starts the
// scene's begin timer. On false the caller must take that next step itself.
bool CBattleMainLayer::PlayMissionAnimate(const _GUID& animate, int flag) {
    if (!m_pMissionAnimateLayer) {
        m_pMissionAnimateLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MissionAnimateLayer>(kMissionAnimateLayout, this);
        if (!m_pMissionAnimateLayer) return false;
        // Over every control of the HUD: the scene covers the whole view.
        reorderChild(m_pMissionAnimateLayer, kMissionAnimateZOrder);
        m_pMissionAnimateLayer->setVisible(false);
    }
    // The member is declared as a plain CommonLayer. The cast holds because the creation above
    // stores a MissionAnimateLayer; nothing of another type may be put there.
    MissionAnimateLayer* player = static_cast<MissionAnimateLayer*>(m_pMissionAnimateLayer);
    // The callback is set before SetId, since a script without steps can end inside that call and
    // must already find it.
    switch (flag) {
        case 1:
            // Members are read when the animation closes, so a result dialog prepared while it
            // plays is still shown.
            player->closeCallback = KDX::Delegate<void()>([this] {
                ++m_nShownResults;
                if (m_pResultLayer) m_pResultLayer->setVisible(true);
            });
            break;
        case 0:
            // The scene is looked up at closing time and may be gone by then, hence the test.
            player->closeCallback = KDX::Delegate<void()>([this] {
                if (CBattleScene* scene = battleScene()) scene->BattleBeginTimerStart();
            });
            break;
        default:
            return false;
    }
    // Shown before the first step: a script without steps ends (and hides) at once.
    player->setVisible(true);
    // A failed start hides the player again, so that it does not stay over the HUD.
    if (!player->SetId(animate, true)) {
        player->setVisible(false);
        return false;
    }
    // Reached only after a successful start; a failed one leaves touch routing unchanged.
    installTouchDispatcher();
    return true;
}

// ---- the floating award list ----

void CBattleMainLayer::awardItem(std::vector<std::pair<unsigned int, unsigned int>>& items) {
    using namespace battlemainlayerresults_detail;
    CLeadInfoLayer::Close(nullptr);
    const _AttributeList<ItemAttribute>& table =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    const cocos2d::CCSize size = getContentSize();
    for (const std::pair<unsigned int, unsigned int>& award : items) {
        const ItemAttribute* item = table.FindAttribute(award.first);
        // An id that is not in the table is passed over and the remaining awards still show.
        if (!item) continue;
        // Items used on arrival announce their effect themselves.
        const ItemEffector* effector = item->m_pEffector.get();
        if (effector && effector->IsAutoUse()) continue;
        IconValueCtl* icon = nullptr;
        for (IconValueCtl* each : m_pAwardIcons) {
            // A hidden icon is free, because a float hides its icon when it ends.
            if (each && !each->isVisible()) {
                icon = each;
                break;
            }
        }
        // With every icon in use the first is taken over, cutting its float short. It is null only
        // if no icon could be made, and then later awards would fare no better, so the loop ends.
        if (!icon) icon = m_pAwardIcons[0];
        if (!icon) break;
        const int count = ShownCount(award.second);
        icon->ReSetColor();
        icon->initData(item, count, nullptr);
        kdx_singlebyte::XString text;
        // Name X with a count of 3 reads "获得 X*3". Arguments are matched by position, so a
        // translation has to keep the text before the number.
        text.Format(__language_translate_format_utf8("获得 %s*%d"), item->Name.c_str(), count);
        icon->setString(text);

        stopAllActions();
        // A reused icon drops its old float, whose end would hide the new one.
        icon->stopAllActions();
        // The tag gives the slot back: 103 means slot 3.
        CMainGameFuncLayer::RunGainFloat(icon, size, icon->getTag() - kFirstAwardIconTag);
    }
}

// ---- the rival's texts, kept for the arena result ----

namespace battlemainlayerresults_detail {

// Scans in table order and returns the first record of the profession, skipping null entries, or
// null when there is none.
const HeroAttribute* HeroOfProfession(unsigned int profession) {
    for (const HeroAttribute* record :
         AttributeContent::__LoadAttributeList__<HeroAttribute>("db/HeroAttribute.xml").records)
        if (record && static_cast<unsigned int>(record->Profession) == profession) return record;
    return nullptr;
}

}  // namespace battlemainlayerresults_detail

void CBattleMainLayer::setRivalInfo(const NetPacket_EnterJJC_HeroRival& packet) {
    // An unknown profession changes nothing, so the texts of an earlier rival, if any, remain.
    if (const HeroAttribute* record = battlemainlayerresults_detail::HeroOfProfession(packet.rivalProfession)) {
        m_strRivalName = record->Name;
        m_strRivalHead = record->HeadIcon2;
    }
}

void CBattleMainLayer::setRivalInfo(const NetPacket_EnterPK_HeroRival& packet) {
    if (const HeroAttribute* record = battlemainlayerresults_detail::HeroOfProfession(packet.rivalProfession)) {
        m_strRivalName = record->Name;
        m_strRivalHead = record->HeadIcon2;
    }
}

void CBattleMainLayer::setRivalInfo(const NetPacket_EnterJJC_NpcRival& packet) {
    // Computer rivals are found by record id, not by profession. A miss again keeps the earlier
    // texts.
    if (const BattleNpcAttribute* record =
            AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
                .FindAttribute(packet.rivalRecordId)) {
        m_strRivalName = record->Name;
        m_strRivalHead = record->HeadIcon2;
    }
}

}  // namespace Tessarine

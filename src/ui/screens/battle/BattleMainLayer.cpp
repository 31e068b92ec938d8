/*
 * Runs the battle's on-screen controls: touches become hero moves and skill casts, and battle
 * state comes back as display changes. Two touch paths, rnOnNativeTouchEvent and the ccTouch
 * methods, share the stick and call the HeroBattleManager, which is looked up from the lead hero
 * on each use. Results return through onBattleChanged and OnSkillChanged. initAfterCreate must run
 * first, since it finds the layout parts, subscribes to the events and registers the controls
 * getTouchedCtl tests. When setNewbie starts the tutorial, m_nNewbieStep advances inside these
 * same handlers.
 */
#include "ui/screens/battle/BattleMainLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCPointExtension.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCSet.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTouch.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/BuffWidgets.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/social/SystemMsgLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/GlobalBossLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace battlemainlayer_detail {

// Translated log lines of the touch paths.
void Log(const char* text) {
    // The text goes in as an argument, so a percent sign in a translation is not read as a format
    // specifier.
    cocos2d::CCLog("%s", __language_translate_utf8(text));
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

// A value-initialised guid means "none" here: no skill in an item slot, or no item needed for a
// skill.
bool IsNullGuid(const _GUID& guid) {
    return guid == _GUID();
}

// Items of the record in the hero's bag.
unsigned BagCount(const QMHeroUnit& hero, const _GUID& item) {
    const stl::shared_ptr<QMWallet> bag = hero.GetWallet(Wallet_1);
    // A hero without that wallet counts as holding none, so the caller falls back to the gold
    // price.
    return bag ? bag->NumOfItem(item) : 0;
}

const cocos2d::ccColor3B kPriceColour = {255, 244, 123};
const int kPriceFontSize = 28;
const float kReturnSeconds = 0.05f;
const float kNewbieMarkerScale = 3.0f;
// This one is the scale a revealed key starts from; the three after it are durations in seconds.
const float kKeyRevealSmall = 0.1f;
const float kKeyRevealGrow = 0.5f;
const float kKeyRevealSettle = 0.2f;
const float kKeyRevealDelay = 2.0f;
const unsigned int kFamousGuideStep = 220;
const unsigned short kLeaveLogKind = 6;

}  // namespace battlemainlayer_detail

const char* const CBattleMainLayer::kSpSkillTemplate = "battle_spskill";
const char* const CBattleMainLayer::kNewbieMoveTemplate = "newbie_battle_move";

CBattleMainLayer::CBattleMainLayer()
    : m_pTouchArea(nullptr), m_pSlidingArea(nullptr), m_pStickBase(nullptr), m_pKnob(nullptr), m_fRadius(0.0f),
      m_pIdleHint(nullptr), m_bTouchBegan(false), m_bSwipeTracking(false), m_bSwipeEnabled(false),
      m_bSwipeRight(false), m_fSwipeDistance(0.0f), m_fAngle(0.0f), m_nNewbieStep(kNoTutorial),
      m_pNewbieMarker(nullptr), m_pStickTouch(nullptr), m_nBattleCounter(0), m_bGotoNextShown(false),
      m_nShownResults(0), m_nBossId(kNoBoss), m_nBossLifePerBar(0), m_bLowLife(false), m_bFamousGuideDone(false),
      m_nHighestCombo(0), m_pPetShape(nullptr), m_bPetDisappeared(false), m_pResultLayer(nullptr),
      m_pJJCResultLayer(nullptr), m_pTreasureBoxLayer(nullptr), m_pMissionAnimateLayer(nullptr) {
    // The loops take each element by reference, so the assignment reaches the array itself and not
    // a copy of the pointer.
    for (SkillKeyCtl*& key : m_pSkillKeys) key = nullptr;
    for (IconValueCtl*& icon : m_pAwardIcons) icon = nullptr;
    for (cocos2d::CCObject*& effect : m_pHitEffects) effect = nullptr;
    for (SkillKeyCtl*& key : m_pItemKeys) key = nullptr;
    m_SpSkills[0] = m_SpSkills[1] = _GUID();
}

CBattleMainLayer::~CBattleMainLayer() {
    // Done first, so that no hero, skill or battle event can call into a layer that is being taken
    // apart.
    unsubscribe();
    releaseDamagePools();
    // Gives back the reference onSliding took with retain when the tutorial was left before the
    // marker was reached.
    if (m_pNewbieMarker) m_pNewbieMarker->release();
}

// ---- building ----

bool CBattleMainLayer::initAfterCreate() {
    setTouchFlags(getTouchFlags() | kTouchFlags);
    m_bSwipeEnabled = false;
    m_bSwipeTracking = false;
    m_bTouchBegan = false;
    m_pStickTouch = nullptr;
    m_nNewbieStep = kNoTutorial;
    m_pNewbieMarker = nullptr;
    m_vInnerControls.clear();
    m_vOuterControls.clear();
    m_nBossId = kNoBoss;
    m_nBossLifePerBar = 0;
    m_nHighestCombo = 0;
    m_bLowLife = false;
    m_bFamousGuideDone = false;
    // The battle's own broadcast banner; the HUD goes on without it.
    UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SystemMsgLayer>(SystemMsgLayer::kLayoutPath, this);

    m_pTouchArea = part(kTouchAreaTag);
    if (m_pTouchArea)
        m_TouchRect = cocos2d::CCRect(0, 0, m_pTouchArea->getContentSize().width,
                                      m_pTouchArea->getContentSize().height);
    m_pSlidingArea = part(kSlidingAreaTag);
    if (m_pSlidingArea)
        m_SlidingRect = cocos2d::CCRect(0, 0, m_pSlidingArea->getContentSize().width,
                                        m_pSlidingArea->getContentSize().height);
    m_pStickBase = part(kStickBaseTag);
    m_BaseCentre = cocos2d::CCPoint(0, 0);
    m_fRadius = 0.0f;
    // The knob is looked for inside the stick base when there is one, because its position is set
    // in the base's coordinates.
    m_pKnob = m_pStickBase ? NodeUtil::getDeepChildByTag(m_pStickBase, kKnobTag) : part(kKnobTag);
    if (m_pStickBase) {
        const cocos2d::CCSize& size = m_pStickBase->getContentSize();
        m_BaseCentre = cocos2d::CCPoint(size.width * 0.5f, size.height * 0.5f);
        const float knobWidth = m_pKnob ? m_pKnob->getContentSize().width : 0.0f;
        // The knob's centre may travel until its edge meets the edge of the base. A base 120 wide
        // with a knob 40 wide gives (120 - 40) / 2 = 40; the lower limit of 0 covers a knob wider
        // than its base.
        m_fRadius = std::max(0.0f, (size.width - knobWidth) * 0.5f);
    }
    m_pIdleHint = part(kIdleHintTag);

    initAutoBtnState();
    for (int i = 0; i < kSkillKeyCount; ++i) {
        m_pSkillKeys[i] = keyPart(kFirstSkillKeyTag + i);
        if (m_pSkillKeys[i])
            m_pSkillKeys[i]->setListener(this, static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyTouched),
                                         static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyStopTouch));
    }
    subscribeSkills();
    updateSkillShortcutKey();
    initBuffGrids();
    subscribeHero();
    updateHeroLevel();
    updateHeroVIP();
    updateHeroName();
    updateHeroCombatValue();
    updateHeroHp();
    updateHeroMp();
    updateHeroExp();
    updateHeroXp();
    if (HeroBattleManager* controller = heroController()) {
        controller->event +=
            KDX::MultDelegate<void(BattleEvent, int)>::DelegateType(this, &CBattleMainLayer::onBattleChanged);
        // The controller subscribed to is remembered weakly, so unsubscribe reaches that same one
        // even if the hero has been given another since.
        m_wpController = hero()->controller;
    }
    initComboShow();
    setBattleCounter(0);
    initDamagePools();
    initAwardIcons();
    // Puts the auto-fight indicator into its hidden start state. This event is handled before the
    // isRunning test, so it works although the layer is not on stage yet.
    onBattleChanged(BattleEvent_AutoFight, 0);
    reset();
    return true;
}

// Maps the button names of the layout to handlers by comparing them one by one. A null name is
// refused first, because strcmp needs a real string, and an unknown name gives null.
cocos2d::SEL_MenuHandler CBattleMainLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    const struct {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    } handlers[] = {
        {"btnRevive", menu_selector(CBattleMainLayer::btnRevive)},
        {"btnLeave", menu_selector(CBattleMainLayer::btnLeaveCallback)},
        {"btnAuto", menu_selector(CBattleMainLayer::btnAutoCallback)},
        {"btnComplete", menu_selector(CBattleMainLayer::btnCompleteCallback)},
        {"btnCastXP", menu_selector(CBattleMainLayer::btnCastXPCallback)},
        {"btnShowRange", menu_selector(CBattleMainLayer::btnShowRangeCallback)},
    };
    for (const auto& entry : handlers)
        if (std::strcmp(entry.name, name) == 0) return entry.handler;
    return nullptr;
}

void CBattleMainLayer::onExit() {
    CommonLayer::onExit();
    // Undoes the battle scene's registration of this layer.
    if (cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector())
        if (cocos2d::CCTouchDispatcher* dispatcher = director->getTouchDispatcher()) dispatcher->removeDelegate(this);
}

void CBattleMainLayer::subscribeSkills() {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead || !lead->skillSubject) return;
    // The event ignores a second subscription of the same handler.
    lead->skillSubject->event +=
        QMSkillSubject::SkillEvent::DelegateType(this, &CBattleMainLayer::OnSkillChanged);
    // Kept weakly so that unsubscribe can find the subject that holds the handler without keeping
    // it alive.
    m_wpSkillSubject = lead->skillSubject;
}

// Works from the remembered objects and not from the current lead hero, who may have changed.
// Clearing both pointers makes a second call harmless.
void CBattleMainLayer::unsubscribe() {
    unsubscribeHero();
    if (stl::shared_ptr<QMSkillSubject> skills = m_wpSkillSubject.lock())
        skills->event -= QMSkillSubject::SkillEvent::DelegateType(this, &CBattleMainLayer::OnSkillChanged);
    if (stl::shared_ptr<BattleManager> controller = m_wpController.lock())
        controller->event -=
            KDX::MultDelegate<void(BattleEvent, int)>::DelegateType(this, &CBattleMainLayer::onBattleChanged);
    m_wpSkillSubject = stl::weak_ptr<QMSkillSubject>();
    m_wpController = stl::weak_ptr<BattleManager>();
}

// ---- set-up ----

void CBattleMainLayer::initAutoBtnState() {
    CBattleScene* scene = battleScene();
    const stl::shared_ptr<BattleUnitsManager> field = scene ? scene->getBattleUnits() : nullptr;
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(part(kAutoButtonTag));
    if (!field || !button) return;
    bool shown = false;
    // A stage level decides alone when there is one; the scene record is asked only without it,
    // and with neither the button stays hidden.
    if (const BattleStageDLevelAttribute* level = field->get_StageLevel()) {
        shown = !level->CanAutoFight;
        button->setEnabled(shown);
    } else {
        const BattleSceneAttribute* record = field->get_SceneRecord();
        shown = record && !record->NAuto;
    }
    button->setVisible(shown);
    // Only a button that is shown joins the hit list. The inner list is the one tested inside the
    // sliding area, ahead of the stick.
    if (shown) addControl(m_vInnerControls, button);
    if (cocos2d::CCNode* node = part(kInnerNodeTag)) addControl(m_vInnerControls, node);
}

// Binds each key to the skill configured for its slot and hides the keys of empty slots. A key
// hidden later may stay in the hit list, since hits ignores controls that are not shown.
void CBattleMainLayer::updateSkillShortcutKey() {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    QMSkillSubject* skills = lead ? lead->skillSubject.get() : nullptr;
    for (int slot = 0; slot < kSkillKeyCount; ++slot) {
        SkillKeyCtl* key = m_pSkillKeys[slot];
        if (!key) continue;
        const stl::shared_ptr<QMSkillUnit> unit = skills ? skills->GetConfigSkill(slot) : nullptr;
        if (unit) {
            key->setBindUnit(unit);
            key->setVisible(true);
            addControl(m_vOuterControls, key);
        } else {
            key->setVisible(false);
        }
    }
}

void CBattleMainLayer::updateSkillFamousKey(bool show) {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    // Three things are needed: the caller's wish, a lead hero and the opened function. If one
    // fails, no skill is looked up and both keys are hidden below.
    const bool usable = show && lead && lead->IsFuncOpened(static_cast<OpenMainBtnClassify>(kFamousKeysFunc));
    QMSkillSubject* skills = lead ? lead->skillSubject.get() : nullptr;
    for (int i = 0; i < 2; ++i) {
        SkillKeyCtl* key = keyPart(kFirstFamousKeyTag + i);
        if (!key) continue;
        const stl::shared_ptr<QMSkillUnit> unit =
            usable && skills ? skills->GetFamousSkill(static_cast<unsigned>(i)) : nullptr;
        if (!unit) {
            key->setVisible(false);
            continue;
        }
        key->setListener(this, static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyTouched),
                         static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyStopTouch));
        // The skill events are needed to grey out or free these keys after a cast, so the
        // subscription is made sure of here too; repeating it adds nothing.
        subscribeSkills();
        key->setBindUnit(unit);
        key->setVisible(true);
        addControl(m_vOuterControls, key);
    }
}

// Builds up to two keys for the scene's item skills. A slot is passed over when its guid is null,
// its record or holder is missing, or its key exists already, so calling this again makes no
// second key.
void CBattleMainLayer::initSpSkills(const BattleSceneAttribute* scene) {
    using namespace battlemainlayer_detail;
    if (!scene) return;
    m_SpSkills[0] = scene->SPS1;
    m_SpSkills[1] = scene->SPS2;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    for (int i = 0; i < 2; ++i) {
        const SkillAttribute* record = IsNullGuid(m_SpSkills[i]) ? nullptr : SkillTable().FindAttributeByGuid(m_SpSkills[i]);
        cocos2d::CCNode* holder = part(kFirstItemKeyTag + i);
        if (!record || !holder || m_pItemKeys[i]) continue;
        holder->setVisible(true);
        SkillKeyCtl* key = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<SkillKeyCtl>(kSpSkillTemplate, holder);
        if (!key) continue;
        // The key takes over its holder's tag because onSkillKeyStopTouch recognises item keys by
        // tag and derives the slot from it.
        key->setTag(holder->getTag());
        key->setUITag(holder->getTag());
        key->setSkillAtt(record);
        key->setCost(record->GoldCost);
        // The key shows one of two things: the gold price when the skill needs no item, otherwise
        // how many of the item the bag holds. kNoCount blanks the other.
        if (IsNullGuid(record->UseItem))
            key->setItemCount(SkillKeyCtl::kNoCount, record->GoldCost);
        else
            key->setItemCount(lead ? BagCount(*lead, record->UseItem) : 0, SkillKeyCtl::kNoCount);
        key->setSkillName(record->Name);
        // There is no press handler: an item skill is used on release only.
        key->setListener(this, nullptr, static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyStopTouch));
        key->setVisible(true);
        m_pItemKeys[i] = key;
        addControl(m_vInnerControls, key);
    }
}

// Shows or hides the potion key. On show it is enabled, given the first price of the list and
// registered above the joystick; it reacts to the press and has no release handler.
void CBattleMainLayer::updateHpRegain(bool show) {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    if (!lead || !lead->skillSubject) return;
    SkillKeyCtl* key = keyPart(kPotionKeyTag);
    if (!key) return;
    if (!show) {
        key->setVisible(false);
        return;
    }
    key->setZOrder(6);
    key->setListener(this, static_cast<SkillKeyCtl::KeyHandler>(&CBattleMainLayer::onSkillKeyTouched), nullptr);
    key->setSkillIcon(dynamic_cast<cocos2d::CCSprite*>(key->getChildByTag(SkillKeyCtl::kHolderTag)));
    key->setVisible(true);
    key->setEnable(true);
    const std::vector<int>& prices = theAtt.hpRegainList;
    const int first = prices.empty() ? 0 : prices[0];
    // The sign of a price selects its currency: 20 means gold and gives kind 1, -500 means copper
    // and gives kind 0. An empty list yields 0, which is kind 1 and reads as free.
    updateHpRegainGold(first >= 0 ? 1 : 0, first);
    addControl(m_vInnerControls, key);
}

void CBattleMainLayer::updateHpRegainGold(int kind, int amount) {
    using namespace battlemainlayer_detail;
    SkillKeyCtl* key = keyPart(kPotionKeyTag);
    if (!key) return;
    IconValueCtl* gold = dynamic_cast<IconValueCtl*>(key->getChildByTag(kPotionGoldTag));
    IconValueCtl* copper = dynamic_cast<IconValueCtl*>(key->getChildByTag(kPotionCopperTag));
    kdx_singlebyte::XString text;
    // Zero shows the word for "free", other amounts their absolute value, so -500 reads "500".
    // Widening before the negation keeps even the smallest int in range.
    if (amount == 0)
        text = __language_translate_utf8("免费");
    else
        text.Format("%lld", amount < 0 ? -static_cast<long long>(amount) : static_cast<long long>(amount));
    // Both price controls get the same text and style, and the kind then decides which is seen. A
    // kind other than 0 or 1 leaves their visibility unchanged.
    for (IconValueCtl* price : {gold, copper}) {
        if (!price) continue;
        price->setStringPic(text, amount != 0);
        price->setStringColor(kPriceColour);
        price->setFontSize(kPriceFontSize);
    }
    if (kind == 1) {
        if (gold) gold->setVisible(true);
        if (copper) copper->setVisible(false);
    } else if (kind == 0) {
        if (gold) gold->setVisible(false);
        if (copper) copper->setVisible(true);
    }
}

// Registers the tab bar of the world-boss panel as an inner control, which lets getTouchedCtl find
// it before the sliding area. Other kinds of battle return at once.
void CBattleMainLayer::initAutoSortBtnState() {
    CBattleScene* scene = battleScene();
    const stl::shared_ptr<BattleUnitsManager> field = scene ? scene->getBattleUnits() : nullptr;
    if (!field || field->get_Kind() != BFK_WorldBoss) return;
    // The world-boss panel is one of the HUD's children; its tab bar stays
    // touchable above the joystick.
    cocos2d::CCArray* children = getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i) {
        GlobalBossLayer* panel = dynamic_cast<GlobalBossLayer*>(children->objectAtIndex(i));
        if (!panel) continue;
        CTabControlButton* tabs =
            dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(panel, GlobalBossLayer::kTabBarTag));
        if (!tabs) continue;
        tabs->activateBtn(GlobalBossLayer::kTopTab, false);
        addControl(m_vInnerControls, tabs);
        break;
    }
}

// Starts the tutorial at step 0 with the skill keys hidden. The first slide leads to step 1,
// reaching the marker to 2 and the first key press to 3. FlushAllMonster then sets 206, and
// releasing a skill key sets 210.
void CBattleMainLayer::setNewbie() {
    m_nNewbieStep = 0;
    for (SkillKeyCtl* key : m_pSkillKeys)
        if (key) key->setVisible(false);
}

// Brings on the next part of the tutorial. At step 2 it spawns the first monsters and reveals key
// 0; at another step it introduces key 1, or goes straight to the last wave when the hero has no
// second skill.
void CBattleMainLayer::FlushNewbieMonster() {
    using namespace battlemainlayer_detail;
    CBattleScene* scene = battleScene();
    if (m_nNewbieStep == 2) {
        if (scene) scene->FlushNewbieMonster(2);
        if (SkillKeyCtl* key = m_pSkillKeys[0]) {
            // Running actions are stopped first so that two reveals do not fight over the scale.
            // The key grows from 0.1 to its pressed size in 0.5 seconds, settles to 1 in 0.2, and
            // then the next hint opens.
            key->stopAllActions();
            key->setScale(kKeyRevealSmall);
            key->setVisible(true);
            key->runAction(cocos2d::CCSequence::create(
                cocos2d::CCScaleTo::create(kKeyRevealGrow, kPressedKeyScale),
                cocos2d::CCScaleTo::create(kKeyRevealSettle, 1.0f),
                cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleMainLayer::callbackShowKey0)), nullptr));
        }
        return;
    }
    stl::shared_ptr<QMHeroUnit> lead = hero();
    const stl::shared_ptr<QMSkillUnit> second =
        lead && lead->skillSubject ? lead->skillSubject->GetConfigSkill(1) : nullptr;
    if (!second) {
        FlushAllMonster();
        return;
    }
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::ShowLead(205, this, nullptr);
    SkillKeyCtl* key = m_pSkillKeys[1];
    if (!key) {
        // Without a key there is nothing to animate, so the callback runs directly. It finds no
        // key either and calls FlushAllMonster, which keeps the tutorial from getting stuck.
        callbackShowKey1();
        return;
    }
    // The key appears without a skill and is bound in callbackShowKey1, once the reveal of 2
    // seconds' wait and 0.5 seconds' growth is over.
    key->setBindUnit(stl::shared_ptr<QMSkillUnit>());
    key->stopAllActions();
    key->setScale(kKeyRevealSmall);
    key->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kKeyRevealDelay), cocos2d::CCShow::create(),
        cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(kKeyRevealGrow, 1.0f)),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleMainLayer::callbackShowKey1)), nullptr));
}

void CBattleMainLayer::callbackShowKey0() {
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::ShowLead(203, this, nullptr);
}

void CBattleMainLayer::callbackShowKey1() {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    // Looked up again, because the hero or the skill setup may have changed during the reveal
    // animation.
    const stl::shared_ptr<QMSkillUnit> second =
        lead && lead->skillSubject ? lead->skillSubject->GetConfigSkill(1) : nullptr;
    SkillKeyCtl* key = m_pSkillKeys[1];
    if (!second || !key) {
        FlushAllMonster();
        return;
    }
    key->setBindUnit(second);
    key->setVisible(true);
    key->runAction(cocos2d::CCSequence::create(
        cocos2d::CCEaseBackOut::create(cocos2d::CCScaleTo::create(battlemainlayer_detail::kKeyRevealGrow, 1.0f)),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleMainLayer::callbackTeachSkill)), nullptr));
}

void CBattleMainLayer::callbackTeachSkill() {
    FlushAllMonster();
}

// Last stage of the tutorial, reached from several branches: it swaps the hint, sets the step that
// onSkillKeyStopTouch waits for and asks the scene for the remaining monsters.
void CBattleMainLayer::FlushAllMonster() {
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::ShowLead(206, this, nullptr);
    m_nNewbieStep = 206;
    if (CBattleScene* scene = battleScene()) scene->FlushNewbieMonster(206);
}

// ---- the custom touch path ----

unsigned int CBattleMainLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int bits,
                                                    cocos2d::CCTouch*) {
    using namespace battlemainlayer_detail;
    if (!m_pTouchArea) return 0;
    unsigned int result = bits & getTouchFlags();
    if (bits & cocos2d::kCCTouchEventPress) {
        // The rectangle starts at the area's own origin, so the point is taken through world space
        // into the area's space before the test.
        const cocos2d::CCPoint inArea = m_pTouchArea->convertToNodeSpace(convertToWorldSpace(point));
        if (m_TouchRect.containsPoint(inArea)) {
            Log("TouchBegin 界面");
            m_bTouchBegan = true;
            startStick(inArea);
        } else {
            Log("TouchBegin 界面-不在区域内");
            if (m_bSwipeEnabled) {
                m_bSwipeTracking = true;
                m_bTouchBegan = false;
                // Kept where the swipe measures, so that its first step
                // counts only the finger's own movement.
                m_LastPoint = m_pStickBase ? m_pStickBase->convertToNodeSpace(convertToWorldSpace(point)) : point;
                m_fSwipeDistance = 0.0f;
            }
        }
    }
    if (bits & cocos2d::kCCTouchEventDrag) {
        if (m_bTouchBegan) {
            if (m_pSlidingArea &&
                !m_SlidingRect.containsPoint(m_pSlidingArea->convertToNodeSpace(convertToWorldSpace(point)))) {
                // A finger dragged out of the sliding area steers no further; the scheduled move
                // keeps the last angle until the stick is stopped.
                result = 0;
            } else {
                Log("TouchMove 界面");
                onSliding(point);
            }
        } else if (m_bSwipeTracking && m_bSwipeEnabled) {
            onSwipe(point);
        } else {
            Log("Sliding 界面-无m_bTouchBegin");
            result = 0;
        }
    }
    if (bits & (cocos2d::kCCTouchEventDragEnd | cocos2d::kCCTouchEventClick)) {
        const bool click = (bits & cocos2d::kCCTouchEventClick) != 0;
        if (m_bTouchBegan) {
            Log(click ? "Click 界面" : "SlidingEnd 界面");
            // Only a touch that began on the stick stops the hero; the end of another touch is
            // just logged.
            stopStick();
        } else {
            Log(click ? "Click 界面-无m_bTouchBegin" : "SlidingEnd 界面-无m_bTouchBegin");
        }
    }
    if (bits & cocos2d::kCCTouchEventLeave) {
        if (!m_bTouchBegan) {
            Log("TouchLeave 界面-无m_bTouchBegin");
        } else if (m_pSlidingArea) {
            if (m_SlidingRect.containsPoint(m_pSlidingArea->convertToNodeSpace(convertToWorldSpace(point)))) {
                Log("TouchLeave 界面-左侧");
                stopStick();
            } else {
                Log("TouchLeave 界面-右侧");
            }
        }
    }
    if (bits & cocos2d::kCCTouchEventKeyBack) keyBackClicked();
    if (bits & cocos2d::kCCTouchEventReserved) cocos2d::CCLog("CBattleMainLayer reserved touch event");
    return result;
}

// Shows the stick and starts the repeating move. It ends swipe tracking, so one touch does not
// both steer and swipe.
void CBattleMainLayer::startStick(const cocos2d::CCPoint& point) {
    m_fAngle = 0.0f;
    m_bSwipeTracking = false;
    if (m_pStickBase) m_pStickBase->setVisible(true);
    if (m_pIdleHint) m_pIdleHint->setVisible(false);
    m_LastPoint = point;
    // onReleaseStick may still have a hide, show or return action waiting; left running, it would
    // hide the base under the finger.
    for (cocos2d::CCNode* node : {m_pKnob, m_pStickBase, m_pIdleHint})
        if (node) node->stopAllActions();
    // The hero is driven by this timer and not by touch events, so he keeps walking while the
    // finger rests.
    schedule(schedule_selector(CBattleMainLayer::scheduleContinueMove), kStickTick);
}

// Stops the hero and the timer. The knob and base are not moved back here: onReleaseStick does
// that when BattleEvent_HeroStopped arrives.
void CBattleMainLayer::stopStick() {
    m_bTouchBegan = false;
    m_pStickTouch = nullptr;
    if (HeroBattleManager* controller = heroController()) controller->HeroStopMove();
    unschedule(schedule_selector(CBattleMainLayer::scheduleContinueMove));
}

void CBattleMainLayer::onSliding(const cocos2d::CCPoint& point) {
    using namespace battlemainlayer_detail;
    const cocos2d::CCPoint p = m_pStickBase ? m_pStickBase->convertToNodeSpace(convertToWorldSpace(point)) : point;
    // The angle is in radians, measured from the positive x axis around the base's centre. With
    // the centre at (60, 60), a finger at (60, 100) gives atan2(40, 0), a quarter turn, which is
    // straight up.
    m_fAngle = std::atan2(p.y - m_BaseCentre.y, p.x - m_BaseCentre.x);
    m_LastPoint = p;
    // The first slide of the tutorial opens the next hint and puts a marker on the map. The step
    // advances even if the marker cannot be made, because step 1 tests the target position and not
    // the marker.
    if (m_nNewbieStep == 0) {
        CLeadInfoLayer::Close(nullptr);
        CLeadInfoLayer::ShowLead(201, this, nullptr);
        m_nNewbieStep = 1;
        stl::shared_ptr<QMHeroUnit> lead = hero();
        ActionShape* figure = lead ? lead->GetActionShape() : nullptr;
        cocos2d::CCNode* figureNode = figure ? figure->GetNode() : nullptr;
        cocos2d::CCNode* mapLayer = figureNode ? figureNode->getParent() : nullptr;
        cocos2d::CCNode* target = part(kNewbieMoveTargetTag);
        if (target && mapLayer && !m_pNewbieMarker) {
            m_pNewbieMarker = UIXMLMgr::sharedUIXMLMgr()->createCommonCtrlByName(kNewbieMoveTemplate, nullptr);
            if (m_pNewbieMarker) {
                // Held here: the map's layer may go first.
                m_pNewbieMarker->retain();
                // The marker goes into the layer that holds the hero's figure, one step above it
                // in drawing order, so it moves with the map.
                mapLayer->addChild(m_pNewbieMarker, figureNode->getZOrder() + 1);
                m_pNewbieMarker->setPosition(target->getPosition());
                m_pNewbieMarker->setScale(kNewbieMarkerScale);
            }
        }
    } else if (m_nNewbieStep == 1) {
        stl::shared_ptr<QMHeroUnit> lead = hero();
        ActionShape* figure = lead ? lead->GetActionShape() : nullptr;
        cocos2d::CCNode* target = part(kNewbieMoveTargetTag);
        // Squared distance is compared with the squared reach, which gives the same answer without
        // a square root.
        if (figure && target &&
            ccpLengthSQ(ccpSub(figure->get_Location(), target->getPosition())) <= kNewbieReach * kNewbieReach) {
            CLeadInfoLayer::Close(nullptr);
            CLeadInfoLayer::ShowLead(202, this, nullptr);
            // Set before FlushNewbieMonster below, which picks its branch by this step.
            m_nNewbieStep = 2;
            if (m_pNewbieMarker) {
                m_pNewbieMarker->removeFromParentAndCleanup(true);
                // Balances the retain from step 0, after the parent has let the marker go.
                m_pNewbieMarker->release();
            }
            m_pNewbieMarker = nullptr;
            FlushNewbieMonster();
        }
    }
}

void CBattleMainLayer::scheduleContinueMove(float) {
    // Sent on every tick with the latest angle, so a new direction from onSliding takes effect at
    // the next tick.
    if (HeroBattleManager* controller = heroController()) controller->HeroMove(m_fAngle, false);
    if (!m_pKnob) return;
    m_pKnob->stopAllActions();
    // The knob follows the finger only as far as the radius. With a radius of 40, a finger 90 away
    // at angle 0 puts the knob at the centre plus (40, 0).
    const float distance = std::min(ccpDistance(m_LastPoint, m_BaseCentre), m_fRadius);
    m_pKnob->setPosition(ccpAdd(m_BaseCentre, ccpMult(cocos2d::CCPoint(std::cos(m_fAngle), std::sin(m_fAngle)),
                                                      distance)));
    if (m_pStickBase && !m_pStickBase->isVisible()) m_pStickBase->setVisible(true);
    if (m_pIdleHint && m_pIdleHint->isVisible()) m_pIdleHint->setVisible(false);
}

// Adds up the finger's path while it keeps one horizontal direction and triggers the XP attack
// once that reaches a share of the layer's width. A reversal starts over: moving level from x 100
// to 160 gives 60, and going back to 150 resets it and leaves 10.
void CBattleMainLayer::onSwipe(const cocos2d::CCPoint& point) {
    const cocos2d::CCPoint p = m_pStickBase ? m_pStickBase->convertToNodeSpace(convertToWorldSpace(point)) : point;
    if (!m_bSwipeRight && p.x > m_LastPoint.x) {
        m_fSwipeDistance = 0.0f;
        m_bSwipeRight = true;
    } else if (m_bSwipeRight && p.x < m_LastPoint.x) {
        m_fSwipeDistance = 0.0f;
        m_bSwipeRight = false;
    }
    m_fSwipeDistance += ccpDistance(p, m_LastPoint);
    if (m_fSwipeDistance >= kSwipeShare * getContentSize().width) {
        if (HeroBattleManager* controller = heroController()) controller->XPSkillAttack();
        // Cleared after the attack, so a finger that stays down has to cover the full distance
        // again for another.
        m_fSwipeDistance = 0.0f;
    }
    m_LastPoint = p;
}

// ---- the engine's touch path ----

cocos2d::CCNode* CBattleMainLayer::getTouchedCtl(const cocos2d::CCPoint& world) {
    if (m_pSlidingArea && m_SlidingRect.containsPoint(m_pSlidingArea->convertToNodeSpace(world))) {
        for (const HitControl& control : m_vInnerControls)
            if (hits(control, world)) return control.first;
        return m_pSlidingArea;
    }
    for (const HitControl& control : m_vOuterControls)
        if (hits(control, world)) return control.first;
    return nullptr;
}

// Sends a new touch to whatever getTouchedCtl finds. The casts give null for a null control, so an
// empty spot falls through to the swipe part at the end, which claims the touch only while swiping
// is enabled.
bool CBattleMainLayer::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent*) {
    using namespace battlemainlayer_detail;
    if (!touch) return false;
    const cocos2d::CCPoint world = touch->getLocation();
    cocos2d::CCNode* control = getTouchedCtl(world);
    if (control && control == m_pSlidingArea) {
        Log("ccTouchBegan m_pSlidingArea");
        // Remembered only to be compared in ccTouchEnded, so that this finger's release is known
        // wherever it happens.
        m_pStickTouch = touch;
        startStick(convertToNodeSpace(world));
        return true;
    }
    if (SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(control)) {
        onSkillKeyTouched(key);
        return true;
    }
    if (dynamic_cast<BuffUnitCtl*>(control)) {
        onBuffGridTouched(control);
        return true;
    }
    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(control)) {
        item->activate();
        return true;
    }
    if (CTabControlButton* tabs = dynamic_cast<CTabControlButton*>(control)) {
        tabs->rnOnNativeTouchEvent(world, cocos2d::kCCTouchEventClick, touch);
        return false;
    }
    Log("TouchBegin 界面-不在区域内");
    if (!m_bSwipeEnabled) return false;
    m_bSwipeTracking = true;
    m_bTouchBegan = false;
    m_LastPoint = convertToNodeSpace(world);
    m_fSwipeDistance = 0.0f;
    return true;
}

// Moving works by position: a finger sliding onto a skill key presses it, and each further move
// over that key calls the press handler again.
void CBattleMainLayer::ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent*) {
    if (!touch) return;
    const cocos2d::CCPoint world = touch->getLocation();
    cocos2d::CCNode* control = getTouchedCtl(world);
    if (control && control == m_pSlidingArea) {
        onSliding(convertToNodeSpace(world));
    } else if (SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(control)) {
        onSkillKeyTouched(key);
    } else if (!control) {
        // Sliding off a key releases it.
        if (SkillKeyCtl* left = dynamic_cast<SkillKeyCtl*>(getTouchedCtl(touch->getPreviousLocation())))
            onSkillKeyStopTouch(left);
    }
}

void CBattleMainLayer::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent*) {
    if (!touch) return;
    cocos2d::CCNode* control = getTouchedCtl(touch->getLocation());
    if ((control && control == m_pSlidingArea) || (m_pStickTouch && touch == m_pStickTouch)) {
        // A stick released outside its area stops as well; else the hero
        // would run on with no finger on the screen.
        stopStick();
    } else if (SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(control)) {
        onSkillKeyStopTouch(key);
    }
}

void CBattleMainLayer::ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    // A touch taken away by the system ends like a normal release, so the stick or key does not
    // stay pressed.
    ccTouchEnded(touch, event);
}

// Spreads a set of touches over the single-touch handler, one after another, so stick and keys can
// be used together. The handler's return value is not used here.
void CBattleMainLayer::ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event) {
    if (!touches) return;
    for (cocos2d::CCSetIterator it = touches->begin(); it != touches->end(); ++it)
        ccTouchBegan(dynamic_cast<cocos2d::CCTouch*>(*it), event);
}

void CBattleMainLayer::ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event) {
    if (!touches) return;
    for (cocos2d::CCSetIterator it = touches->begin(); it != touches->end(); ++it)
        ccTouchMoved(dynamic_cast<cocos2d::CCTouch*>(*it), event);
}

void CBattleMainLayer::ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event) {
    if (!touches) return;
    for (cocos2d::CCSetIterator it = touches->begin(); it != touches->end(); ++it)
        ccTouchEnded(dynamic_cast<cocos2d::CCTouch*>(*it), event);
}

void CBattleMainLayer::ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event) {
    ccTouchesEnded(touches, event);
}

// ---- keys ----

float CBattleMainLayer::remainingCooldown(const SkillKeyCtl* key) {
    // A negative result means that no cooldown is set, which differs from 0, a cooldown just
    // finished. A key with 10 seconds of which 4 have passed gives 6.
    if (!key || key->getCDSeconds() < 0) return -1.0f;
    return key->getCDSeconds() - key->getCDElapsed();
}

// Reacts to a press by the key's tag: the potion key has its own path, the skill keys cast, and
// other tags are ignored because the famous and item keys act on release.
void CBattleMainLayer::onSkillKeyTouched(cocos2d::CCNode* node) {
    SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(node);
    if (!key) return;
    const int tag = key->getTag();
    if (tag == kPotionKeyTag) {
        onUseHpRegainTouched();
        return;
    }
    if (tag < kFirstSkillKeyTag || tag >= kFirstSkillKeyTag + kSkillKeyCount) return;
    HeroBattleManager* controller = heroController();
    if (!controller) return;
    // A manual press takes control back from auto fight before the skill is cast.
    controller->OpenOrCloseAutoFight(false);
    // The distance from the first key's tag is the skill's configured slot. The key is enlarged
    // only when the cast was accepted, so a refused press shows no reaction.
    if (controller->CastSkillByConfigIndex(static_cast<unsigned>(tag - kFirstSkillKeyTag)) == QMSkillUnit::kCastOk)
        key->setScale(kPressedKeyScale);
    if (m_nNewbieStep == 2) {
        m_nNewbieStep = 3;
        CLeadInfoLayer::Close(nullptr);
        CLeadInfoLayer::ShowLead(204, this, nullptr);
    } else if (m_nNewbieStep == 3) {
        CLeadInfoLayer::Close(nullptr);
    }
}

// Reacts to a release by tag. Skill keys stop the manual cast and return to normal size; famous
// and item keys do their actual work here, with the slot taken from the tag.
void CBattleMainLayer::onSkillKeyStopTouch(cocos2d::CCNode* node) {
    SkillKeyCtl* key = dynamic_cast<SkillKeyCtl*>(node);
    if (!key) return;
    const int tag = key->getTag();
    if (tag >= kFirstSkillKeyTag && tag < kFirstSkillKeyTag + kSkillKeyCount) {
        HeroBattleManager* controller = heroController();
        if (!controller) return;
        controller->CastSkillManualStop();
        if (m_nNewbieStep == 206) {
            m_nNewbieStep = 210;
            CLeadInfoLayer::Close(nullptr);
        }
        key->setScale(1.0f);
    } else if (tag == kFirstFamousKeyTag || tag == kFirstFamousKeyTag + 1) {
        onFamousKeyReleased(key, tag - kFirstFamousKeyTag);
    } else if (tag == kFirstItemKeyTag || tag == kFirstItemKeyTag + 1) {
        onItemKeyReleased(key, tag - kFirstItemKeyTag);
    }
}

void CBattleMainLayer::onFamousKeyReleased(SkillKeyCtl* key, int index) {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    HeroBattleManager* controller = heroController();
    if (!lead || !controller) return;
    // During auto fight the request is handed over and treated as accepted; otherwise the skill is
    // cast at once, and a refusal leaves the key as it was.
    if (controller->IsAutoFight()) {
        controller->DoSkillFamousKeyTouchInAI(index);
    } else {
        const stl::shared_ptr<QMSkillUnit> skill =
            lead->skillSubject ? lead->skillSubject->GetFamousSkill(static_cast<unsigned>(index)) : nullptr;
        if (controller->CastSkill(skill) != QMSkillUnit::kCastOk) return;
    }
    lead->ShowEffect(1);
    // Disabled right away to prevent a second use. OnSkillChanged later sets the key by whether
    // the skill really counts as used.
    key->setEnable(false);
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::SaveLeadInfo(battlemainlayer_detail::kFamousGuideStep);
    key->setScale(1.0f);
}

void CBattleMainLayer::onItemKeyReleased(SkillKeyCtl* key, int index) {
    using namespace battlemainlayer_detail;
    const SkillAttribute* record = IsNullGuid(m_SpSkills[index]) ? nullptr : SkillTable().FindAttributeByGuid(m_SpSkills[index]);
    if (!record) return;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    HeroBattleManager* controller = heroController();
    if (!lead || !controller) return;
    // Cooldown and price are tested before the count goes down, and the
    // count goes down only for a use the controller took: a refused use
    // keeps its item.
    const unsigned held = IsNullGuid(record->UseItem) ? 0 : BagCount(*lead, record->UseItem);
    // Gold matters only when no item is held, which includes skills that need none. With three
    // items and no gold the use goes on; with no items and too little gold it ends here.
    if (held == 0 && lead->GetCurrency(MoneyClassify_Gold) < static_cast<long long>(record->GoldCost)) {
        Toast("元宝不足不能使用道具");
        return;
    }
    if (remainingCooldown(key) > 0) return;
    // Using an item by hand also ends auto fight, but only after the price and cooldown tests have
    // passed.
    if (controller->IsAutoFight()) controller->OpenOrCloseAutoFight(false);
    if (controller->UseItemSkill(record)) {
        if (held > 0) key->setItemCount(held - 1, SkillKeyCtl::kNoCount);
        key->setCDMSecs(record->CD);
    }
    CLeadInfoLayer::Close(nullptr);
    key->setScale(1.0f);
}

// Checks that a potion can be used and paid for, then asks the server for it. Nothing is deducted
// here, neither money nor a use; the local effect is the key's cooldown.
void CBattleMainLayer::onUseHpRegainTouched() {
    using namespace battlemainlayer_detail;
    stl::shared_ptr<QMHeroUnit> lead = hero();
    SkillKeyCtl* key = keyPart(kPotionKeyTag);
    if (!lead || lead->IsDead() || !key || remainingCooldown(key) >= 0) return;
    const std::vector<int>& prices = theAtt.hpRegainList;
    const uint32_t used = lead->regainCount;
    // Covers the used-up list as well as an empty one, and keeps the index below in range.
    if (used >= prices.size()) return;
    // Refused only when life and mana are both full; one of them missing something is enough to
    // allow the potion.
    if (static_cast<long long>(lead->life) == lead->GetBattleDataWithBuff(1) &&
        static_cast<long long>(lead->mana) == lead->GetBattleDataWithBuff(2)) {
        Toast("你的血量和魔法都是满的，不需要使用血瓶！");
        return;
    }
    const int price = prices[used];
    // TestChgCurrency is given the change, which is negative for a payment. A copper price of -500
    // is passed as it stands, while a gold price of 20 is negated to -20.
    if (price < 0) {
        if (!lead->TestChgCurrency(MoneyClassify_Copper, price)) {
            Toast("铜币不足，不能使用血瓶！");
            return;
        }
    } else if (!lead->TestChgCurrency(MoneyClassify_Gold, -price)) {
        Toast("元宝不足，不能使用血瓶！");
        return;
    }
    key->setCDMSecs(kPotionCooldownMs);
    NetPacket_Null packet(kPotionPacket);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// ---- buttons ----

void CBattleMainLayer::btnRevive(cocos2d::CCObject*) {
    if (HeroBattleManager* controller = heroController()) controller->Revive();
}

void CBattleMainLayer::btnLeaveCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(battlemainlayer_detail::kLeaveLogKind, 0, 0);
    leaveBattle();
}

void CBattleMainLayer::keyBackClicked() {
    leaveBattle();
}

// Shared way out for the leave button and the back key. The time scale is set back to 1 because
// the scheduler belongs to the director and would carry a changed speed into the next scene.
void CBattleMainLayer::leaveBattle() {
    if (cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector())
        if (cocos2d::CCScheduler* scheduler = director->getScheduler()) scheduler->setTimeScale(1.0f);
    CBattleScene* scene = battleScene();
    if (const stl::shared_ptr<BattleUnitsManager> field = scene ? scene->getBattleUnits() : nullptr)
        field->LeaveBattle();
    stopStick();
}

void CBattleMainLayer::btnAutoCallback(cocos2d::CCObject*) {
    HeroBattleManager* controller = heroController();
    if (!controller) return;
    controller->OpenOrCloseAutoFight(!controller->IsAutoFight());
    cocos2d::CCNode* panel = part(kRevivePanelTag);
    cocos2d::CCNode* offer = panel ? NodeUtil::getDeepChildByTag(panel, kReviveOfferTag) : nullptr;
    // Auto fight takes the revival on offer. The offer keeps its own flag
    // when a revival hides the panel, so the panel must be shown too.
    if (offer && panel->isVisible() && offer->isVisible() && controller->IsAutoFight()) btnRevive(nullptr);
}

void CBattleMainLayer::btnCompleteCallback(cocos2d::CCObject*) {}

// Explains by a tip what is needed when the XP skill is not opened yet, and otherwise casts it.
void CBattleMainLayer::btnCastXPCallback(cocos2d::CCObject* sender) {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    HeroBattleManager* controller = heroController();
    if (!lead || !controller) return;
    const OpenMainBtnClassify xp = static_cast<OpenMainBtnClassify>(kXPSkillFunc);
    if (!lead->IsFuncOpened(xp)) {
        TipInfoLayer::create(lead->GetFuncOpenRuleTip(xp).c_str(), 3, false);
        return;
    }
    if (controller->CastXPSkill(true, false))
        if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(sender)) item->setEnabled(false);
}

void CBattleMainLayer::btnShowRangeCallback(cocos2d::CCObject*) {}

// ---- model events ----

void CBattleMainLayer::onBattleChanged(BattleEvent event, int value) {
    // Plain state first: the HUD shows it before it runs.
    if (event == BattleEvent_AutoFight) {
        // Only the value 1 counts as on; other values hide the indicator.
        if (cocos2d::CCNode* indicator = part(kAutoFightTag)) indicator->setVisible(value == 1);
        return;
    }
    if (event == BattleEvent_BestCombo) {
        m_nHighestCombo = value;
        return;
    }
    // A HUD already taken off the stage (waiting for its release) starts no
    // more actions: they would never run and never let their nodes go.
    if (!isRunning()) return;
    switch (event) {
        case BattleEvent_HeroStopped:
            onReleaseStick();
            break;
        case BattleEvent_XPMode:
            onXPMode(value);
            break;
        case BattleEvent_Combo:
            onComboChanged(value);
            break;
        case BattleEvent_BuffsChanged:
            flushBattleBuffGrid(false);
            break;
        case BattleEvent_ClassSixCast:
            showFamousBanner(static_cast<unsigned int>(value));
            break;
        default:
            break;
    }
}

// Puts the stick to rest: the knob glides to the centre, and after the same 0.05 seconds the base
// disappears and the idle hint returns. Actions are stopped first on each node so that repeated
// events do not pile up.
void CBattleMainLayer::onReleaseStick() {
    using namespace battlemainlayer_detail;
    if (m_pKnob) {
        m_pKnob->stopAllActions();
        m_pKnob->runAction(cocos2d::CCMoveTo::create(kReturnSeconds, m_BaseCentre));
    }
    if (m_pStickBase) {
        m_pStickBase->stopAllActions();
        m_pStickBase->runAction(
            cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kReturnSeconds), cocos2d::CCHide::create(), nullptr));
    }
    if (m_pIdleHint) {
        m_pIdleHint->stopAllActions();
        m_pIdleHint->runAction(
            cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(kReturnSeconds), cocos2d::CCShow::create(), nullptr));
    }
}

void CBattleMainLayer::onXPMode(int value) {
    // Swiping is allowed for values other than 0, while the blinking light below needs exactly 1.
    m_bSwipeEnabled = value != 0;
    m_bTouchBegan = false;
    cocos2d::CCNode* blink = part(kXPBlinkTag);
    if (value == 1) {
        if (blink) {
            // The blink repeats forever, so an earlier one must be stopped before another is
            // started.
            blink->stopAllActions();
            blink->setVisible(true);
            blink->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCBlink::create(1.0f, 1)));
        }
        return;
    }
    if (blink) {
        blink->stopAllActions();
        blink->setVisible(false);
    }
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(part(kXPButtonTag))) button->setEnabled(true);
}

// Updates the matching key after a cast. Skills used once per battle enable or disable a famous
// key, normal skills start a cooldown, and other classes or unknown skills change nothing.
void CBattleMainLayer::OnSkillChanged(SkillEventClassify event, SkillClassify, unsigned int skillId, int value) {
    if (event != SEC_AfterAttack) return;
    const SkillAttribute* record = battlemainlayer_detail::SkillTable().FindAttribute(skillId);
    if (!record) return;
    // Tolerates a missing key, a key without a bound skill and a skill without a record; none of
    // these match.
    auto bound = [skillId](SkillKeyCtl* key) {
        const SkillAttribute* skill =
            key && key->getBindUnit() ? key->getBindUnit()->GetSkillAttribute() : nullptr;
        return skill && skill->ID == skillId;
    };
    if (record->Classify == SC_OncePerBattle) {
        for (int i = 0; i < 2; ++i) {
            SkillKeyCtl* key = keyPart(kFirstFamousKeyTag + i);
            if (!bound(key)) continue;
            key->setEnable(!key->getBindUnit()->IsUsedOnce());
            return;
        }
    } else if (record->Classify == SC_Normal) {
        // Key 0 (the normal attack) shows no cooldown.
        for (int slot = 1; slot < kSkillKeyCount; ++slot) {
            if (!bound(m_pSkillKeys[slot])) continue;
            // The value is a time in milliseconds; a negative one becomes 0 before the cast, as it
            // would otherwise turn into a huge unsigned number.
            m_pSkillKeys[slot]->setCDMSecs(value > 0 ? static_cast<unsigned>(value) : 0);
            return;
        }
    }
}

// ---- displays the battle scene calls ----

void CBattleMainLayer::reset() {
    setBattleCounter(0);
    setSucCondition(kdx_singlebyte::XString());
    showMiddleInfo(kdx_singlebyte::XString());
    if (cocos2d::CCNode* panel = part(kRevivePanelTag)) panel->setVisible(false);
    if (cocos2d::CCNode* panel = part(kBossEndPanelTag)) panel->setVisible(false);
    ShowGotoNextAnime(false);
    m_fAngle = 0.0f;
}

void CBattleMainLayer::setSucCondition(const kdx_singlebyte::XString& text) {
    // The text is stored as given; the word for "none" appears only on the label when the
    // condition is empty.
    m_strSucCondition = text;
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(part(kSucConditionTag)))
        label->setString(text.IsEmpty() ? __language_translate_utf8("无") : text.c_str());
}

void CBattleMainLayer::ShowGotoNextAnime(bool show) {
    m_bGotoNextShown = show;
    if (cocos2d::CCNode* arrow = part(kGoNextArrowTag)) arrow->setVisible(show);
}

// ---- lookups ----

CBattleScene* CBattleMainLayer::battleScene() const {
    // The scene is recognised as this layer's direct parent, so the result is null while the layer
    // has no parent or sits under another node. Callers have to check it.
    return dynamic_cast<CBattleScene*>(const_cast<CBattleMainLayer*>(this)->getParent());
}

stl::shared_ptr<QMHeroUnit> CBattleMainLayer::hero() const {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

HeroBattleManager* CBattleMainLayer::heroController() const {
    stl::shared_ptr<QMHeroUnit> lead = hero();
    // Null without a hero, without a controller, or when the controller is of another type. The
    // pointer is not owned, so it is fetched anew for each use and not stored.
    return lead ? dynamic_cast<HeroBattleManager*>(lead->controller.get()) : nullptr;
}

cocos2d::CCNode* CBattleMainLayer::part(int tag) const {
    // Breadth first, so that the HUD's own parts win over deeper ones.
    std::deque<cocos2d::CCNode*> open;
    open.push_back(const_cast<CBattleMainLayer*>(this));
    while (!open.empty()) {
        cocos2d::CCNode* node = open.front();
        open.pop_front();
        cocos2d::CCArray* children = node->getChildren();
        // A node without children may have no array at all, so this is checked before counting.
        if (!children) continue;
        for (unsigned i = 0; i < children->count(); ++i) {
            cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
            if (!child) continue;
            if (child->getTag() == tag) return child;
            // A key itself can be found, but its inside is not searched, so the tags of a key's
            // own parts cannot be mistaken for those of the display.
            if (!dynamic_cast<SkillKeyCtl*>(child)) open.push_back(child);
        }
    }
    return nullptr;
}

SkillKeyCtl* CBattleMainLayer::keyPart(int tag) const {
    return dynamic_cast<SkillKeyCtl*>(part(tag));
}

// Registers a control once; a second call for the same node is ignored, which lets the update
// methods run repeatedly. The hit rectangle is taken from the size at this moment and does not
// follow later changes of content size.
void CBattleMainLayer::addControl(std::vector<HitControl>& list, cocos2d::CCNode* node) {
    if (!node) return;
    for (const HitControl& have : list)
        if (have.first == node) return;
    const cocos2d::CCSize& size = node->getContentSize();
    list.push_back(HitControl(node, cocos2d::CCRect(0, 0, size.width, size.height)));
}

bool CBattleMainLayer::hits(const HitControl& control, const cocos2d::CCPoint& world) {
    // A control that is not on screen (itself or a parent hidden) takes nothing.
    return NodeUtil::isShown(control.first) &&
           control.second.containsPoint(control.first->convertToNodeSpace(world));
}

}  // namespace Tessarine

/*
 * Lets the player train a hero's spirit: pick one of four modes, roll attribute changes, then
 * accept or discard them, while costs, progress and money stay on show. SetMaster has to come
 * before setVisible(true), since the refresh methods return early without the hero's culture
 * subject. The chosen radio sets the mode and its costs, btnHatch starts a roll with that mode,
 * StartcultureSuccess shows the changes, and btnHatchOK accepts them, with CultureOk refreshing
 * the values. Money and pill counts are kept current by events of the lead hero. A second dialog
 * sends the player to the next uncleared stage for potential, or to the athletics screen for
 * pills.
 */
#include "ui/screens/hero/OriginalspiritLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/GlobalTables.h"
#include "tables/MissionPurpose.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/CRuleLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

const char* const OriginalspiritLayer::kLayoutPath = "ui/config/pet/ui_config_originalspirit.xml";
const char* const OriginalspiritLayer::kResourceLayoutPath = "ui/config/pet/ui_config_getoriginalsprit.xml";
const char* const OriginalspiritLayer::kFigureFile = "hero/daohun/daohun.act";

namespace originalspirit_detail {

using kdx_singlebyte::XString;
using petrules::LeadHero;
using petrules::CreateDialog;
using petrules::MainLayer;

const char* const kNoHeroLog = "OriginalspiritLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kMissingTagLog = "PetUpgradeLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kUnsafeSceneLog = "COriginalspiritGetResourceLayer::btnGo skipped the scene file %s";
const char* const kVipNeededText = "元宝培养VIP%u开放，当前VIP等级不足，是否充值？";
const char* const kIdleAction = "待机";

const cocos2d::ccColor3B kValueColor = {65, 38, 12};
const cocos2d::ccColor3B kDownColor = {255, 20, 20};
const cocos2d::ccColor3B kUpColor = {0, 255, 0};

// Radio node children: the caption and the button.
constexpr int kCaptionChild = 3;
// Tag the button has in the layout. initAfterCreate replaces it with the radio's own tag, so later
// lookups have to go through RadioOf, which knows both.
constexpr int kRadioChild = 4;
// Stat row children.
constexpr int kTitleChild = 1;
constexpr int kChangeChild = 2;
constexpr int kValueChild = 3;

constexpr unsigned int kFunctionNotice = 2;
constexpr unsigned int kShowGuideStep = 160;
constexpr unsigned int kTrainGuideStep = 161;
constexpr unsigned int kLogKind = 8;
constexpr unsigned int kLogTrain = 0;
constexpr unsigned int kLogAccept = 1;

// The figure: its feet this high on the stage, then raised in the screen.
constexpr float kFigureLift = 20.0f;
constexpr float kFigureRaise = 100.0f;
constexpr float kFigureScale = 1.2f;

// The pill gain floats up from here.
const cocos2d::CCPoint kFloatFrom(100.0f, 220.0f);
const cocos2d::CCPoint kFloatTo(100.0f, 120.0f);
constexpr float kFloatScale = 1.3f;
constexpr float kFloatRiseSeconds = 0.3f;
constexpr float kFloatEaseRate = 10.0f;
constexpr float kFloatHoldSeconds = 0.5f;
constexpr float kFloatFadeSeconds = 0.5f;
constexpr float kProgressSeconds = 1.0f;

// The difficulty whose clearing gives potential.
constexpr size_t kSourceLevelIndex = 2;

// Ties a radio's layout tag to the mode number the training calls expect. The tag identifies the
// clicked button; the mode is what goes to Startculture and the cost functions.
struct RadioMode {
    int tag;
    int mode;
    const char* caption;
};
// The mode numbers are more than an order: btnHatch treats 2 and 3 as the gold modes that need a
// VIP level. A renumbering here has to be matched there.
const RadioMode kRadios[] = {
    {OriginalspiritLayer::kRadioOneCopper, 0, "单次培养元神"},
    {OriginalspiritLayer::kRadioTenCopper, 1, "十次培养元神"},
    {OriginalspiritLayer::kRadioOneGold, 2, "单次元宝培养"},
    {OriginalspiritLayer::kRadioTenGold, 3, "十次元宝培养"},
};

struct StatRow {
    int tag;
    int kind;  // -1: the spirit's level
    const char* title;
};
const StatRow kRows[] = {
    {OriginalspiritLayer::kManaRowTag, QMCultureGodSubject::Kind_MaxMana, "法    力"},
    {OriginalspiritLayer::kMagicDefenceRowTag, QMCultureGodSubject::Kind_MagicDefence, "法    防"},
    {OriginalspiritLayer::kMagicDamageRowTag, QMCultureGodSubject::Kind_MagicDamage, "法术攻击"},
    {OriginalspiritLayer::kLifeRowTag, QMCultureGodSubject::Kind_MaxLife, "生    命"},
    {OriginalspiritLayer::kPhysicDefenceRowTag, QMCultureGodSubject::Kind_PhysicDefence, "物    防"},
    {OriginalspiritLayer::kPhysicDamageRowTag, QMCultureGodSubject::Kind_PhysicDamage, "物理攻击"},
    {OriginalspiritLayer::kLevelRowTag, -1, "等    级"},
};

// Returns null for a tag that is not a stat row. The potential and net-change tags are such cases,
// and their callers handle them before asking here. The pointer leads into the static table, so it
// stays valid.
const StatRow* RowOf(unsigned int tag) {
    for (const StatRow& row : kRows)
        if (static_cast<unsigned int>(row.tag) == tag) return &row;
    return nullptr;
}


// Looks at direct children only and accepts a null node, so the result of a deep search can be
// passed in untested. A child of another class counts as missing.
template <class T>
T* ChildOf(cocos2d::CCNode* node, int tag) {
    return node ? dynamic_cast<T*>(node->getChildByTag(tag)) : nullptr;
}

// The radio button of a mode's node: child 4 in the layout, then carrying
// the node's own tag.
CRadioBtn* RadioOf(cocos2d::CCNode* root, int radioTag) {
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, radioTag);
    if (!node) return nullptr;
    // The layout tag is tried first and matches before initAfterCreate has renamed the button;
    // afterwards the lookup below finds it.
    if (CRadioBtn* button = ChildOf<CRadioBtn>(node, kRadioChild)) return button;
    return ChildOf<CRadioBtn>(node, radioTag);
}

void ShowNode(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

XString Number(long long value) {
    XString text;
    text.Format("%lld", value);
    return text;
}

// Money the icons print: past an int, its bound.
XString Money(uint64_t amount) {
    // Converts within int range, as the formatter takes an int: 3000000000 is printed as
    // 2147483647 instead of wrapping to a negative amount.
    return MoneyConvert(amount > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(amount));
}

void SetIconText(IconValueCtl* icon, const XString& text) {
    if (!icon) return;
    icon->setStringColor(kValueColor);
    icon->setString(text);
}

// A tag that is none of the four radios gives -1. UpdateCoumseData then shows zero costs, and
// btnHatch refuses to start.
int ModeOfRadio(int tag) {
    for (const RadioMode& radio : kRadios)
        if (radio.tag == tag) return radio.mode;
    return -1;
}

// The first VIP level from `from` on that allows gold training; -1 for none.
long long FirstGoldTrainingVip(uint32_t from) {
    const std::vector<VipCapability>& rows = theAtt.vipCapabilities;
    // If the rows from level 3 on allow it, a search from 1 returns 3. A start past the end skips
    // the loop and gives -1, the same answer as when no higher level allows it.
    for (size_t level = from; level < rows.size(); ++level)
        if (rows[level].originalSpiritHatch) return static_cast<long long>(level);
    return -1;
}

bool GoldTrainingAllowed(uint32_t vip) {
    // The level is capped before it becomes an int, and a level without a row counts as not
    // allowed.
    const VipCapability* row = theAtt.GetVipCapability(static_cast<int>(std::min<uint32_t>(vip, INT_MAX)));
    return row && row->originalSpiritHatch;
}

const BattleStageAttribute* FindStage(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
        .FindAttribute(id);
}

const BattleStageDLevelAttribute* FindLevel(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
        .FindAttribute(id);
}

const GlobalMapAttribute* FindMap(uint32_t id) {
    return AttributeContent::__LoadAttributeList__<GlobalMapAttribute>("db/GlobalMapAttribute.xml").FindAttribute(id);
}

// The difficulty level whose clearing the hero should go for next: the third
// level of the first stage (maps 2 to 8 in order) not yet cleared there.
const BattleStageDLevelAttribute* NextPotentialSource(const QMHeroUnit& hero) {
    // Without a battle schedule there is no telling what was cleared, so no target is given.
    // Missing missions are milder: they rule out just the maps that require one.
    const QMBattleSchedule* schedule = hero.battleSchedule.get();
    if (!schedule) return nullptr;
    const QMMissionSubject* missions = hero.missionSubject.get();
    for (uint32_t id = COriginalspiritGetResourceLayer::kFirstMap; id <= COriginalspiritGetResourceLayer::kLastMap;
         ++id) {
        const GlobalMapAttribute* map = FindMap(id);
        if (!map) continue;
        if (map->MinLevel > hero.get_Level()) continue;
        // Mission 0 means the map has no such condition. Otherwise the mission must be completed,
        // and a hero without a mission subject is treated as not having completed it.
        if (map->Mission != 0 && !(missions && missions->IsCompleted(map->Mission))) continue;
        // The file name comes from the tables: only a map of the scene folder.
        if (!Scene::IsSceneFolderPath(map->Scene)) {
            cocos2d::CCLog(kUnsafeSceneLog, map->Scene.c_str());
            continue;
        }
        // Stages are tried in the order the scene file gives them, and the first hit ends the
        // search. A later map is therefore suggested only when the earlier ones yield nothing.
        for (uint32_t stageId : Scene::ReadBattleStages(map->Scene)) {
            const BattleStageAttribute* stage = FindStage(stageId);
            // The third level has index 2, so a stage needs at least three levels to qualify. One
            // with two levels is passed over rather than read out of range.
            if (!stage || stage->DLvels.size() <= kSourceLevelIndex) continue;
            const uint32_t levelId = stage->DLvels[kSourceLevelIndex];
            if (schedule->IsBattleCompleted(levelId)) continue;
            // An uncleared level without a record in the table is not returned; the search goes on
            // with the next stage, so a non-null result can be used directly.
            if (const BattleStageDLevelAttribute* level = FindLevel(levelId)) return level;
        }
    }
    return nullptr;
}

}  // namespace originalspirit_detail

// ---- the screen ----

OriginalspiritLayer::OriginalspiritLayer()
    : m_pMaster(),
      m_pGold(nullptr),
      m_pCopper(nullptr),
      m_pPill(nullptr),
      m_nNetChange(0),
      m_nMode(-1),
      m_nRememberedRadio(-1),
      m_pFigure(nullptr),
      m_pPotential(nullptr),
      m_nChosenRadio(kRadioOneCopper),
      m_pRuleLayer(nullptr),
      m_pResourceLayer(nullptr) {}

OriginalspiritLayer::~OriginalspiritLayer() {
    // The events belong to the hero and would otherwise keep calling a destroyed screen. The weak
    // pointer covers a hero that went first: lock() then gives null and there is nothing to
    // unsubscribe from.
    if (stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock()) {
        hero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &OriginalspiritLayer::OnMoneyChanged);
        hero->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &OriginalspiritLayer::OnSingleValueChange);
    }
    // Gives back the reference initAfterCreate took with AddRef. The figure is stopped and
    // detached before the release, while its node can still be reached.
    if (m_pFigure) {
        if (cocos2d::CCNode* node = m_pFigure->GetNode()) node->stopAllActions();
        m_pFigure->Detach();
        m_pFigure->Release();
        m_pFigure = nullptr;
    }
    m_pMaster.reset();
}

OriginalspiritLayer* OriginalspiritLayer::create() {
    OriginalspiritLayer* layer = new OriginalspiritLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool OriginalspiritLayer::initAfterCreate() {
    using namespace originalspirit_detail;
    m_pRuleLayer = nullptr;
    m_pResourceLayer = nullptr;
    m_nMode = -1;
    m_nRememberedRadio = -1;
    m_nChosenRadio = kRadioOneCopper;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The screen can't be set up without a lead hero, as its money and pill counts come from
    // there. This fails before any event is subscribed, so nothing has to be undone.
    if (!hero) {
        cocos2d::CCLog("%s", kNoHeroLog);
        return false;
    }
    // Collects a missing tag for the one log line at the end. A later miss overwrites an earlier
    // one, so the log names the last tag that was not found, not the full list.
    int missing = 0;
    m_pPotential = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kPotentialTag);
    if (!m_pPotential) missing = kPotentialTag;
    UpdateShowAttriValue(false);
    UpdateRadio();
    // Each button takes over the tag of its radio node. btnSelect receives the button as its
    // sender and reads the radio from that tag, so without this step a click could not be told
    // apart.
    for (const RadioMode& radio : kRadios) {
        CRadioBtn* button = RadioOf(this, radio.tag);
        if (button)
            button->setTag(radio.tag);
        else
            missing = radio.tag;
    }

    // Both subscriptions go to the lead hero, whoever SetMaster names later. The destructor has to
    // remove the same two object and method pairs.
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &OriginalspiritLayer::OnMoneyChanged);
    hero->singleValueEvent +=
        QMHeroUnit::SingleValueEvent::DelegateType(this, &OriginalspiritLayer::OnSingleValueChange);
    // Remembers which hero was subscribed to, since the lead hero may be another object by the
    // time this screen is destroyed. Being weak, it does not keep the hero alive.
    m_wpSubscribed = hero;

    // The starting amounts are written here because the events report later changes only. The
    // three icon pointers are borrowed from the layout and kept, so the handlers need no search; a
    // missing icon leaves null, which they tolerate.
    m_pGold = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kGoldTag);
    if (m_pGold)
        SetIconText(m_pGold, MoneyConvert(hero->GetCurrency(MoneyClassify_Gold)));
    else
        missing = kGoldTag;
    m_pCopper = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kCopperTag);
    if (m_pCopper)
        SetIconText(m_pCopper, MoneyConvert(hero->GetCurrency(MoneyClassify_Copper)));
    else
        missing = kCopperTag;
    m_pPill = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kPillTag);
    if (m_pPill)
        SetIconText(m_pPill, Number(hero->get_SingleValue(SVC_Drug)));
    else
        missing = kPillTag;

    // The figure is created once; a repeated call keeps the one already placed.
    if (!m_pFigure) {
        cocos2d::CCNode* stage = NodeUtil::getDeepChildByTag(this, kStageTag);
        if (stage) {
            StandFigurePlace place;
            place.lift = kFigureLift;
            place.raise = kFigureRaise;
            place.scale = kFigureScale;
            place.zOrder = 1;
            REF<ActionShape> figure;
            // Without the action file there is simply no figure.
            if (PlaceStandFigure(figure, *this, *stage, XString(kFigureFile), place)) {
                // The local REF drops its reference at the end of this block. The extra AddRef
                // keeps the figure alive for the raw member pointer, and the destructor balances
                // it.
                m_pFigure = figure.get();
                m_pFigure->AddRef();
            }
        } else {
            missing = kStageTag;
        }
    }
    if (missing) cocos2d::CCLog(kMissingTagLog, missing);
    return true;
}

// The one access point to the training data, null when no hero is set or the hero has no such
// subject. A non-null result also proves m_pMaster is set, which several methods rely on when they
// use it without a test.
QMCultureGodSubject* OriginalspiritLayer::subject() const {
    return m_pMaster ? m_pMaster->cultureGodSubject.get() : nullptr;
}

void OriginalspiritLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    using namespace originalspirit_detail;
    // A null hero is ignored and the previous one stays. Nothing is redrawn here beyond the
    // visibility below; the values follow with the next setVisible(true).
    if (!hero) return;
    m_pMaster = hero;
    // Training is offered for the lead hero alone. For another hero the train button, gold, copper
    // and the own-only part are hidden, which leaves a display of the values.
    const bool own = hero == LeadHero();
    ShowNode(this, kTrainTag, own);
    ShowNode(this, kGoldTag, own);
    ShowNode(this, kCopperTag, own);
    ShowNode(this, kOwnOnlyTag, own);
}

void OriginalspiritLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // A roll left over is dropped here, never sent.
    if (QMCultureGodSubject* spirit = subject()) spirit->pending.clear();
    CLeadInfoLayer::Close(nullptr);
    if (!visible) {
        // Takes the changes off while hiding, so the next opening does not start with the marks of
        // an old roll.
        UpdateShowAttriValue(false);
        return;
    }
    UpdateProgress();
    CLeadInfoLayer::ShowLead(originalspirit_detail::kShowGuideStep, this, nullptr);
    // Every opening starts with the first mode. This also works out the mode and its costs and
    // hides old changes, so the choice of the last visit does not carry over.
    selectRadio(kRadioOneCopper);
    setRollButtons(false);
    UpdateAttriValue();
    if (m_pRuleLayer) m_pRuleLayer->setVisible(false);
}

cocos2d::SEL_MenuHandler OriginalspiritLayer::getMenuSelectorFunc(const char* name) {
    if (name) {
        if (std::strcmp(name, "btnHatchOK") == 0) return menu_selector(OriginalspiritLayer::btnHatchOK);
        if (std::strcmp(name, "btnHatchCancel") == 0) return menu_selector(OriginalspiritLayer::btnHatchCancel);
        if (std::strcmp(name, "btnHatch") == 0) return menu_selector(OriginalspiritLayer::btnHatch);
        if (std::strcmp(name, "btnSelect") == 0) return menu_selector(OriginalspiritLayer::btnSelect);
        if (std::strcmp(name, "btnDesc") == 0) return menu_selector(OriginalspiritLayer::btnDesc);
        if (std::strcmp(name, "btnAddqianneng") == 0) return menu_selector(OriginalspiritLayer::btnAddqianneng);
        if (std::strcmp(name, "btnAddpeiyangdan") == 0) return menu_selector(OriginalspiritLayer::btnAddpeiyangdan);
    }
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void OriginalspiritLayer::UpdateRadio() {
    using namespace originalspirit_detail;
    for (const RadioMode& radio : kRadios)
        if (CTTFLabel* caption = ChildOf<CTTFLabel>(NodeUtil::getDeepChildByTag(this, radio.tag), kCaptionChild))
            caption->setString(__language_translate_utf8(radio.caption));
}

void OriginalspiritLayer::setRollButtons(bool rollShown) {
    CMenuTTFLabel* accept = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kAcceptTag));
    CMenuTTFLabel* discard = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kDiscardTag));
    CMenuTTFLabel* train = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTrainTag));
    // The three buttons are switched together or not at all, so a layout lacking one of them keeps
    // its initial states.
    if (!accept || !discard || !train) return;
    // Accept and discard are enabled exactly when training is not. This forces the player to
    // settle a roll before starting another.
    accept->setEnabled(rollShown);
    discard->setEnabled(rollShown);
    train->setEnabled(!rollShown);
}

void OriginalspiritLayer::btnSelect(cocos2d::CCObject* radio) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(radio);
    // The sender's tag is the radio tag given in initAfterCreate. An object that is not a node is
    // ignored.
    if (node) selectRadio(node->getTag());
}

void OriginalspiritLayer::selectRadio(int radioTag) {
    using namespace originalspirit_detail;
    setRollButtons(false);
    m_nChosenRadio = radioTag;
    // Sets all four buttons, not just the old and the new one, so exactly the one whose tag
    // matches is active whatever state they were in.
    for (const RadioMode& radio : kRadios)
        if (CRadioBtn* button = RadioOf(this, radio.tag))
            button->activateBtn(radio.tag == m_nChosenRadio, false);
    UpdateCoumseData(static_cast<unsigned int>(m_nChosenRadio));
    // Another mode: the roll on show no longer applies (the server is not told).
    if (QMCultureGodSubject* spirit = subject()) spirit->pending.clear();
    UpdateShowAttriValue(false);
}

void OriginalspiritLayer::UpdateCoumseData(unsigned int radioTag) {
    using namespace originalspirit_detail;
    IconValueCtl* pills = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kPillCostTag);
    IconValueCtl* copper = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kCopperCostTag);
    IconValueCtl* gold = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kGoldCostTag);
    QMCultureGodSubject* spirit = subject();
    // All three cost icons and the subject are needed before the mode is changed. If one is
    // missing m_nMode keeps its earlier value, which is -1 after setup and makes btnHatch do
    // nothing.
    if (!pills || !copper || !gold || !spirit) return;
    // Tag 0 asks for the radio used last, so costs can be refreshed without naming it. Before any
    // radio was used that is -1, which leads to mode -1 and zero costs.
    const int tag = radioTag == 0 ? m_nRememberedRadio : static_cast<int>(radioTag);
    m_nRememberedRadio = tag;
    m_nMode = ModeOfRadio(tag);
    uint64_t copperCost = 0;
    uint64_t goldCost = 0;
    int pillCost = 0;
    if (m_nMode >= 0) {
        const unsigned int mode = static_cast<unsigned int>(m_nMode);
        // The price depends on the mode and on how often training was done today, so the costs
        // have to be worked out again after each training. Pills come from the mode's record
        // alone, and a missing record costs none.
        copperCost = QMCultureGodSubject::CopperCostOf(mode, spirit->todayCultureGodTimes);
        goldCost = QMCultureGodSubject::GoldCostOf(mode, spirit->todayCultureGodTimes);
        if (const GodConsumeAtt* consume = QMCultureGodSubject::ConsumeOf(mode)) pillCost = consume->value3;
    }
    SetIconText(copper, Money(copperCost));
    SetIconText(gold, Money(goldCost));
    pills->setStringColor(kValueColor);
    pills->setValue(pillCost);
    // Uses m_pMaster without a test: the subject checked above can only come from a hero that is
    // set.
    if (m_pPill) SetIconText(m_pPill, Number(m_pMaster->get_SingleValue(SVC_Drug)));
}

void OriginalspiritLayer::UpdateProgress() {
    using namespace originalspirit_detail;
    QMCultureGodSubject* spirit = subject();
    if (!spirit) return;
    // The quotient is computed as a float before it is scaled: 30 of 120 gives 0.25 and thus 25
    // percent, where an integer division would give 0.
    const uint32_t need = QMCultureGodSubject::ProgressNeedOf(spirit->cultureLevel);
    // A level that needs nothing shows no progress rather than dividing by 0.
    const float percent = need == 0 ? 0.0f : static_cast<float>(spirit->cultureValue) / need * 100.0f;
    if (CProgressTimer* bar = NodeUtil::getDeepChildOfClassByTag<CProgressTimer>(this, kProgressTag)) {
        // An animation still running is stopped first. The new one starts at the percentage the
        // bar shows at that moment, so it moves on from there without jumping.
        bar->stopAllActions();
        bar->runAction(cocos2d::CCProgressFromTo::create(kProgressSeconds, bar->getPercentage(), percent));
    }
    if (CTTFLabel* text = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kPotentialTag)) {
        XString line;
        line.Format("%.2f%%", static_cast<double>(percent));
        text->setString(line.c_str());
    }
}

void OriginalspiritLayer::SetAttriValue(const unsigned int& tag) {
    using namespace originalspirit_detail;
    QMCultureGodSubject* spirit = subject();
    if (!spirit) return;
    // Potential is a value of the hero and not of the spirit, so it is handled before the row
    // table, which does not list it.
    if (tag == static_cast<unsigned int>(kPotentialTag)) {
        SetIconText(m_pPotential, Number(m_pMaster->get_SingleValue(SVC_Proficiency)));
        return;
    }
    const StatRow* row = RowOf(tag);
    cocos2d::CCNode* node = row ? NodeUtil::getDeepChildByTag(this, row->tag) : nullptr;
    if (!node) return;
    if (CTTFLabel* value = ChildOf<CTTFLabel>(node, kValueChild)) {
        // The row with kind -1 shows the spirit's level. The test has to come before the cast, as
        // -1 is not a kind that GetAttriValue could be asked for.
        const long long amount = row->kind < 0 ? static_cast<long long>(spirit->cultureLevel)
                                               : spirit->GetAttriValue(static_cast<unsigned int>(row->kind));
        value->setString(Number(amount).c_str());
    }
    if (CTTFLabel* title = ChildOf<CTTFLabel>(node, kTitleChild))
        title->setString(__language_translate_utf8(row->title));
}

void OriginalspiritLayer::ShowChangeValue(const unsigned int& tag, bool show) {
    using namespace originalspirit_detail;
    QMCultureGodSubject* spirit = subject();
    if (!spirit) return;
    // Worked out anew on each call, whichever tag is asked for, so the stored sum follows the
    // subject's current gains and losses.
    m_nNetChange = spirit->GetAddAttributeValue() + spirit->GetSubTractAttributeValue();
    if (tag == static_cast<unsigned int>(kNetChangeTag)) {
        CTTFLabel* net = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kNetChangeTag);
        if (!net) return;
        // For this label the sum decides and not the show flag: a sum of 0 hides it even when
        // changes are to be shown.
        if (m_nNetChange == 0) {
            net->setVisible(false);
            return;
        }
        // Always one minus sign: a net loss prints its size, not "--".
        const long long size = m_nNetChange < 0 ? -static_cast<long long>(m_nNetChange) : m_nNetChange;
        XString text;
        text.Format("-%lld", size);
        net->setString(text.c_str());
        net->setColor(kDownColor);
        net->setVisible(true);
        return;
    }
    const StatRow* row = RowOf(tag);
    // The level row is left out because a roll has no change to report for it; its kind of -1
    // marks it.
    if (!row || row->kind < 0) return;
    CTTFLabel* change = ChildOf<CTTFLabel>(NodeUtil::getDeepChildByTag(this, row->tag), kChangeChild);
    if (!change) return;
    change->setVisible(show);
    if (!show) return;
    // The sign picks text and colour: 12 gives "+12" in the up colour, -7 gives "-7" in the down
    // colour, as "%d" already prints the minus. For 0 the text stays empty, which wipes the figure
    // of an earlier roll.
    const int value = spirit->GetChangeAttriValue(static_cast<unsigned int>(row->kind));
    XString text;
    if (value < 0) {
        text.Format("%d", value);
        change->setColor(kDownColor);
    } else if (value > 0) {
        text.Format("+%d", value);
        change->setColor(kUpColor);
    }
    change->setString(text.c_str());
}

void OriginalspiritLayer::UpdateAttriValue() {
    // The costs are refreshed along with the values, because a finished training can change the
    // daily count they depend on.
    UpdateCoumseData(static_cast<unsigned int>(m_nChosenRadio));
    const unsigned int tags[] = {kPotentialTag, kLifeRowTag, kPhysicDamageRowTag, kPhysicDefenceRowTag,
                                 kMagicDamageRowTag, kMagicDefenceRowTag};
    for (const unsigned int tag : tags) SetAttriValue(tag);
}

void OriginalspiritLayer::UpdateShowAttriValue(bool show) {
    const unsigned int tags[] = {kNetChangeTag, kLifeRowTag, kPhysicDamageRowTag, kPhysicDefenceRowTag,
                                 kMagicDamageRowTag, kMagicDefenceRowTag};
    for (const unsigned int tag : tags) ShowChangeValue(tag, show);
}

// Shows what the roll would change next to the present values. The values themselves are not
// redrawn here; that is left to CultureOk, once the roll is accepted.
void OriginalspiritLayer::StartcultureSuccess() {
    UpdateShowAttriValue(true);
}

void OriginalspiritLayer::CultureOk() {
    if (!m_pMaster) return;
    // The new values are written first and the change marks removed after that, since the changes
    // are now part of the values.
    UpdateAttriValue();
    UpdateShowAttriValue(false);
}

void OriginalspiritLayer::OnMoneyChanged(MoneyClassify kind, int amount, int delta) {
    using namespace originalspirit_detail;
    // Other currencies have no icon here and end at the null test, as does a layout without the
    // icon.
    IconValueCtl* icon = kind == MoneyClassify_Gold ? m_pGold : kind == MoneyClassify_Copper ? m_pCopper : nullptr;
    if (!icon) return;
    SetIconText(icon, MoneyConvert(amount));
    // The icon blinks for spending only; income changes the number quietly.
    if (delta < 0) icon->blink();
}

void OriginalspiritLayer::OnSingleValueChange(SingleValueClassify kind, int, int delta) {
    using namespace originalspirit_detail;
    // The handler is subscribed during setup, before SetMaster has run, so an event can arrive
    // while there is no hero to read from.
    if (!m_pMaster) return;
    if (kind == SVC_Proficiency) {
        SetAttriValue(kPotentialTag);
        return;
    }
    if (kind != SVC_Drug) return;
    SetIconText(m_pPill, Number(m_pMaster->get_SingleValue(SVC_Drug)));
    IconValueCtl* gain = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(this, kPillGainTag);
    if (!gain) return;
    // A gain that arrives during the animation of an earlier one restarts it. Without the stop,
    // the earlier sequence would go on and its final hide would make the new number vanish too
    // soon.
    gain->stopAllActions();
    gain->setValue(delta);
    gain->setScale(kFloatScale);
    gain->setOpacity(0);
    gain->setVisible(true);
    // Place, then fade in while moving for 0.3 seconds, hold for 0.5, fade out for 0.5 and hide:
    // 1.3 seconds in all. Opacity starts at 0 so that nothing flashes up before the fade-in.
    gain->runAction(cocos2d::CCSequence::create(
        cocos2d::CCPlace::create(kFloatFrom),
        cocos2d::CCSpawn::create(
            cocos2d::CCFadeIn::create(kFloatRiseSeconds),
            cocos2d::CCEaseOut::create(cocos2d::CCMoveTo::create(kFloatRiseSeconds, kFloatTo), kFloatEaseRate),
            nullptr),
        cocos2d::CCDelayTime::create(kFloatHoldSeconds), cocos2d::CCFadeOut::create(kFloatFadeSeconds),
        cocos2d::CCHide::create(), nullptr));
}

void OriginalspiritLayer::btnHatch(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    QMCultureGodSubject* spirit = subject();
    AppDelegate* app = sharedAppDelegate();
    // Mode -1 means no known radio was chosen or its costs could not be shown. Past this line the
    // cast to unsigned is valid and m_pMaster is set.
    if (m_nMode < 0 || !spirit || !app) return;
    const unsigned int mode = static_cast<unsigned int>(m_nMode);
    if (mode == 2 || mode == 3) {
        const stl::shared_ptr<QMHeroUnit> own = LeadHero();
        // The VIP level of the lead hero counts, as that is the player's own; the displayed hero
        // stands in when there is none.
        const uint32_t vip = (own ? own : m_pMaster)->get_SingleValue(SVC_Vip);
        if (!GoldTrainingAllowed(vip)) {
            // The search starts at the player's present level, so the message names the next level
            // that helps. With level 1 and training allowed from 3, it asks for 3. When no level
            // allows it, the request goes out with an empty message.
            const long long level = FirstGoldTrainingVip(vip);
            if (level >= 0)
                app->notifyChargeGold(__language_translate_format_utf8(kVipNeededText),
                                      static_cast<unsigned int>(level));
            else
                app->notifyChargeGold("%s", "");
            return;
        }
    }
    if (spirit->Startculture(mode)) {
        // The buttons are switched only when Startculture accepts the request. After a refusal
        // training stays enabled, so the player can try again.
        setRollButtons(true);
        // Both guide steps are saved together once the second one has been shown, so the first is
        // also recorded as done.
        if (CLeadInfoLayer::ShowLead(kTrainGuideStep, this, nullptr)) {
            CLeadInfoLayer::SaveLeadInfo(kShowGuideStep);
            CLeadInfoLayer::SaveLeadInfo(kTrainGuideStep);
        }
        // Training can change whether a hint is due, so the notice is set from the subject's
        // answer right after the start. It is skipped when the main layer or its manager is
        // missing.
        CMainGameLayer* main = MainLayer();
        if (main && main->GetNotifyManager())
            main->GetNotifyManager()->SetNotifyVisible(kFunctionNotice, spirit->IsShowNotify());
    }
    // Logged whether or not the request went out.
    app->WriteOperateLog(kLogKind, kLogTrain, mode);
}

void OriginalspiritLayer::btnHatchOK(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    CLeadInfoLayer::Close(nullptr);
    if (QMCultureGodSubject* spirit = subject()) {
        // Passes the acceptance to the subject. The values on show are not touched here; CultureOk
        // redraws them and removes the change marks.
        spirit->SureCulture();
        if (AppDelegate* app = sharedAppDelegate())
            app->WriteOperateLog(kLogKind, kLogAccept, static_cast<unsigned int>(m_nMode));
    }
    // Runs even without a subject, so the player isn't left with training disabled.
    setRollButtons(false);
}

void OriginalspiritLayer::btnHatchCancel(cocos2d::CCObject*) {
    CLeadInfoLayer::Close(nullptr);
    // Discarding makes no call on the subject: the change marks are hidden and training is enabled
    // again, while the values on show were never altered by the roll.
    UpdateShowAttriValue(false);
    setRollButtons(false);
}

void OriginalspiritLayer::btnDesc(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    // Created on the first press and kept for later ones. setVisible(true) hides it again, so the
    // rules do not cover the screen when it is reopened.
    if (!m_pRuleLayer) m_pRuleLayer = CreateDialog<CRuleLayer>(CRuleLayer::kOriginalSpiritRulePath, this);
    if (m_pRuleLayer) m_pRuleLayer->setVisible(true);
}

void OriginalspiritLayer::btnAddqianneng(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    // One dialog serves both add buttons, and whichever is pressed first creates it. The page is
    // therefore set on every opening: 0 for potential here, 1 for pills in btnAddpeiyangdan.
    if (!m_pResourceLayer) m_pResourceLayer = CreateDialog<COriginalspiritGetResourceLayer>(kResourceLayoutPath, this);
    if (!m_pResourceLayer) return;
    m_pResourceLayer->setVisible(true);
    m_pResourceLayer->setVisibleLayer(0);
}

void OriginalspiritLayer::btnAddpeiyangdan(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    if (!m_pResourceLayer) m_pResourceLayer = CreateDialog<COriginalspiritGetResourceLayer>(kResourceLayoutPath, this);
    if (!m_pResourceLayer) return;
    m_pResourceLayer->setVisible(true);
    m_pResourceLayer->setVisibleLayer(1);
}

// ---- the resource dialog ----

COriginalspiritGetResourceLayer::COriginalspiritGetResourceLayer() : m_pMaster() {}

COriginalspiritGetResourceLayer::~COriginalspiritGetResourceLayer() {}

COriginalspiritGetResourceLayer* COriginalspiritGetResourceLayer::create() {
    COriginalspiritGetResourceLayer* layer = new COriginalspiritGetResourceLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool COriginalspiritGetResourceLayer::initAfterCreate() {
    // Takes the lead hero at creation and keeps it alive through the shared pointer. The hero
    // given to the screen by SetMaster plays no part, so the search for a stage follows the
    // player's own progress.
    m_pMaster = originalspirit_detail::LeadHero();
    return true;
}

cocos2d::SEL_MenuHandler COriginalspiritGetResourceLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnGo") == 0) return menu_selector(COriginalspiritGetResourceLayer::btnGo);
    if (name && std::strcmp(name, "btnGopenyuandan") == 0)
        return menu_selector(COriginalspiritGetResourceLayer::btnGopenyuandan);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void COriginalspiritGetResourceLayer::setVisibleLayer(unsigned int page) {
    using namespace originalspirit_detail;
    // Two pages exist, 0 and 1. A higher number is ignored and the page on show stays.
    if (page > 1) return;
    const bool potential = page == 0;
    // Text and button of both pages are set each time, one pair shown and the other hidden, so the
    // result does not depend on which page was open before.
    ShowNode(this, kPotentialTextTag, potential);
    ShowNode(this, kPotentialButtonTag, potential);
    ShowNode(this, kPillTextTag, !potential);
    ShowNode(this, kPillButtonTag, !potential);
}

void COriginalspiritGetResourceLayer::btnGo(cocos2d::CCObject*) {
    using namespace originalspirit_detail;
    const BattleStageDLevelAttribute* level = m_pMaster ? NextPotentialSource(*m_pMaster) : nullptr;
    // Nothing left to clear, or no hero: the dialog closes without moving anyone, and the screen
    // beneath stays open.
    if (!level) {
        btnCloseCallback(nullptr);
        return;
    }
    NavigateRefPopulace ref;
    ref.target = level->RefPopulace;
    ref.kind = NavigateRefPopulace::Kind_Potential;
    // The level id travels with the target, so the receiver learns which difficulty is wanted and
    // not just whom to walk to.
    ref.SetValueNumber(level->ID);
    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    // Navigation needs both the application and the scene hooks. If either is missing the walk is
    // skipped, but the windows below are closed all the same.
    if (app && hooks) hooks->navigateToNpc(app->getMainScene(), ref);
    btnCloseCallback(nullptr);
    // Follows the dialog's own closing, so one press takes away the dialog first and then whatever
    // the main layer regards as its topmost window.
    if (CMainGameLayer* main = MainLayer()) main->closeTopmostUI();
}

void COriginalspiritGetResourceLayer::btnGopenyuandan(cocos2d::CCObject*) {
    // The dialog closes before the athletics screen opens, and it does so even when there is no
    // main layer to open that screen.
    btnCloseCallback(nullptr);
    if (CMainGameLayer* main = originalspirit_detail::MainLayer()) main->btnScdAthleticsCallback(nullptr);
}

}  // namespace Tessarine

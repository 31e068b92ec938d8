/*
 * Turns touches into layer rotation, fills the stage cells from the town's list, and sends a
 * tapped stage to its treasure box or to the level dialog. initBattleStages copies the list into
 * the cells and then reapplies the stored targets; a battle schedule event runs it again.
 * Highlighting and showing share those targets and the show rotation. Hiding resets both, so a
 * highlight must come after the hide to decide where the next show starts. A show places the
 * figure, then raises the layers, and the end of each rise looks for a stage to announce.
 */
#include "ui/screens/main/BattleStageChooseLayer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTouch.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "subject/QMBattleSchedule.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/controls/StandFigure.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace battlestagechoose_detail {

typedef kdx_singlebyte::XString XString;

// Both action names go through __language_translate_utf8 in setFigureAction before the figure gets
// them.
const char* const c_IdleAction = "待机";
const char* const c_RunAction = "跑";
const char* const c_OpenBoxSound = "Sound/OpenBox";
const float c_Pi = 3.1415926f;
// The wheel turns about a point this far below the touch: a touch's height
// plus the base depth, less the wheel body's height.
const float c_TouchDepth = 300.0f;
// With a body 1111 high, a touch at height 200 lies 200 + 300 + (2111 - 1111) = 1500 above the
// turning point.
const float c_WheelDepth = 2111.0f;
// Deeper layers turn faster by this much per layer.
const float c_LayerSpeedStep = 0.13f;
// A drag turns the layers by a third while the finger moves.
const float c_DragShare = 3.0f;
// Shortest settle time after a drag; the angle dragged adds to it.
const float c_SettleSeconds = 0.3f;
const float c_ShowRiseSeconds = 0.2f;
const float c_ShowStretch = 1.05f;
const float c_ShowSquash = 0.95f;
// Each layer squashes for this much longer than the one before, so the layers come to rest one
// after another.
const float c_ShowBounceStep = 0.025f;
const float c_PopScale = 0.8f;
const float c_PopSeconds = 0.2f;
const float c_PopBackSeconds = 0.1f;
const float c_FigureLift = 20.0f;
// Operation log of a stage tap.
const unsigned int c_StageTapLog = 4;
// The first seven layers rise when the wheel shows; the last stands still.
const int c_AnimatedLayers = 7;

// Empty while there is no app delegate, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The result may be null for an unknown id, and the caller checks it.
const BattleStageAttribute* FindStage(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
        .FindAttribute(id);
}

const BattleStageDLevelAttribute* FindLevel(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
        .FindAttribute(id);
}

// The stage list of the town the player stands in; null without one.
const std::vector<uint32_t>* TownStages() {
    // The returned pointer looks straight into the scene's own list. Fetch it anew for each use
    // and do not store it, since it is only good while that scene lives.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    SceneWithRole* world = AppDelegate::getSceneHooks()->getMainWorldScene(app->getMainScene());
    return world ? &world->BattleStages : nullptr;
}

// Used only for the operation log, where 0 stands for no main game layer.
unsigned int CurrentMainMission() {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    return layer ? static_cast<unsigned int>(layer->GetCurMainMissionID()) : 0u;
}

// Show, scale down and back: a new stage or level announces itself.
void PopIn(cocos2d::CCNode* node) {
    // The node ends at scale 1 whatever scale it had before. The trailing nullptr ends the
    // argument list of the sequence and must stay last.
    node->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCFadeIn::create(0.0f), cocos2d::CCScaleTo::create(c_PopSeconds, c_PopScale),
        cocos2d::CCScaleTo::create(c_PopBackSeconds, 1.0f), nullptr));
}

}  // namespace battlestagechoose_detail

namespace bsc = battlestagechoose_detail;

const char* const CBattleStageChooseLayer::kLayoutPath = "ui/config/battle/ui_config_battlestage_choose.xml";
const char* const CBattleStageChooseLayer::kDLevelLayoutPath = "ui/config/battle/ui_config_battle_dlev_choose.xml";
// Indexed by cell, positive for the first cells and negative for the last. The outer four on each
// side share the limit of 22 degrees, because the layers may not turn further.
const float CBattleStageChooseLayer::c_vCellRotations[kCellCount] = {
    22.0f, 22.0f, 22.0f, 22.0f, 18.1f, 11.5f, 5.05f, -1.25f, -7.9f, -12.7f, -17.0f, -22.0f, -22.0f, -22.0f, -22.0f};

// Starting at kMaxRotation makes a first show without a highlight open on the first cells, whose
// table rotation is the same 22 degrees.
CBattleStageChooseLayer::CBattleStageChooseLayer()
    : m_pDLevelLayer(nullptr),
      m_vLayers(),
      m_vLayerHome(),
      m_pFigure(),
      m_vTargets(),
      m_ptTouchStart(),
      m_bTouchStarted(false),
      m_fShowRotation(kMaxRotation) {}

CBattleStageChooseLayer::~CBattleStageChooseLayer() {
    // The schedule's delegate is bound to this object, so it has to go before the object does;
    // otherwise a later event would call a destroyed layer.
    unsubscribeSchedule();
    dropFigure();
}

// The base builds first, then the layers are looked up by tag. Layers missing from the layout stay
// null, which is why every loop over m_vLayers tests for it.
bool CBattleStageChooseLayer::initAfterCreate() {
    CommonFullScreenFuncLayer::initAfterCreate();
    m_pDLevelLayer = nullptr;
    dropFigure();
    for (unsigned int& target : m_vTargets) target = 0;
    for (int i = 0; i < kLayerCount; ++i) {
        m_vLayers[i] = NodeUtil::getDeepChildByTag(this, kFirstLayerTag + i);
        if (!m_vLayers[i]) continue;
        // The resting place is recorded before any animation has moved the layer; playShowAnim
        // computes its start from this value.
        m_vLayerHome[i] = m_vLayers[i]->getPosition();
        m_vLayers[i]->setRotation(kMaxRotation);
    }
    subscribeSchedule();
    return true;
}

// ---- the battle schedule ----

void CBattleStageChooseLayer::subscribeSchedule() {
    const stl::shared_ptr<QMHeroUnit> hero = bsc::LeadHero();
    if (!hero || !hero->battleSchedule) return;
    // Removing the old delegate first keeps a second call from subscribing twice, and leaves a
    // former hero's schedule when the hero has changed.
    unsubscribeSchedule();
    hero->battleSchedule->event +=
        QMBattleSchedule::ScheduleEvent::DelegateType(this, &CBattleStageChooseLayer::BattleScheduleChanged);
    m_wpSchedule = hero->battleSchedule;
}

void CBattleStageChooseLayer::unsubscribeSchedule() {
    // A schedule that has already been destroyed took its delegates with it, so only a live one
    // needs the removal. The delegate must be built from the same object and method as in
    // subscribeSchedule to match.
    if (stl::shared_ptr<QMBattleSchedule> schedule = m_wpSchedule.lock())
        schedule->event -=
            QMBattleSchedule::ScheduleEvent::DelegateType(this, &CBattleStageChooseLayer::BattleScheduleChanged);
    m_wpSchedule = stl::weak_ptr<QMBattleSchedule>();
}

// The arguments are ignored: any change refills all cells rather than the one stage concerned.
void CBattleStageChooseLayer::BattleScheduleChanged(QMBattleSchedule*, unsigned int, BattleEvaluation) {
    initBattleStages();
}

// ---- the stage cells ----

cocos2d::CCNode* CBattleStageChooseLayer::getWheelLayer(int index) const {
    return index >= 0 && index < kLayerCount ? m_vLayers[index] : nullptr;
}

// Searches the tree on each call, tags 41100 to 41114 for indexes 0 to 14. Null means a bad index,
// a missing node or a node of another type.
StageUnitCtl* CBattleStageChooseLayer::getStageCell(int index) {
    if (index < 0 || index >= kCellCount) return nullptr;
    return dynamic_cast<StageUnitCtl*>(NodeUtil::getDeepChildByTag(this, kFirstCellTag + index));
}

// An unknown kind gives 0, the same value as a kind with no target set.
unsigned int CBattleStageChooseLayer::getTarget(int kind) const {
    return kind >= 0 && kind < kTargetCount ? m_vTargets[kind] : 0u;
}

void CBattleStageChooseLayer::initBattleStages() {
    const stl::shared_ptr<QMHeroUnit> hero = bsc::LeadHero();
    const std::vector<uint32_t>* stages = bsc::TownStages();
    if (!hero || !stages) return;
    // A hero met after this dialog was built (or a new one) is followed now.
    if (hero->battleSchedule && m_wpSchedule.lock() != hero->battleSchedule) subscribeSchedule();
    // All cells are emptied first, so a town with fewer stages shows none left from the town
    // before. With 6 stages, cells 6 to 14 keep id 0.
    for (int i = 0; i < kCellCount; ++i)
        if (StageUnitCtl* cell = getStageCell(i)) cell->SetStageId(0);
    // Stages past the fifteenth get no cell: a list of 18 fills 15.
    const size_t count = stages->size() < static_cast<size_t>(kCellCount) ? stages->size() : kCellCount;
    for (size_t i = 0; i < count; ++i) {
        StageUnitCtl* cell = getStageCell(static_cast<int>(i));
        // A missing cell drops its stage instead of shifting the rest. Cell index and list index
        // must stay equal, because showAnimCallback finds a cell from a list position.
        if (!cell) continue;
        const unsigned int id = (*stages)[i];
        cell->setListener(this, callfuncN_selector(CBattleStageChooseLayer::btnChooseStageCallback));
        cell->SetStageId(id);
        cell->ShowMissionSign(hero->TestBattleStageHaveMission(id), hero->TestBattleStageMissionIsMain(id));
    }
    // A highlight asked for before the cells held this town's stages (the
    // first open, another town) finds its cell now.
    for (int kind = 0; kind < kTargetCount; ++kind)
        if (m_vTargets[kind] != 0) applyHighlight(m_vTargets[kind], static_cast<unsigned int>(kind));
}

// The target is stored even when no cell holds the level yet, so initBattleStages can apply it
// after filling the cells. An id of 0 clears the kind's target but takes no existing mark away.
void CBattleStageChooseLayer::HighlightDLevelStage(unsigned int dlevelId, unsigned int kind) {
    if (kind < static_cast<unsigned int>(kTargetCount)) m_vTargets[kind] = dlevelId;
    applyHighlight(dlevelId, kind);
}

bool CBattleStageChooseLayer::applyHighlight(unsigned int dlevelId, unsigned int kind) {
    bool found = false;
    for (int i = 0; i < kCellCount; ++i) {
        StageUnitCtl* cell = getStageCell(i);
        const BattleStageAttribute* stage = cell ? cell->getStageAttribute() : nullptr;
        // Cells without a stage record have no levels to compare and are passed over.
        if (!stage) continue;
        for (uint32_t entry : stage->DLvels) {
            cell->ShowMaterialSign(false);
            if (entry != dlevelId) continue;
            cell->ShowOrHideHightlight(true);
            if (kind == kPotentialTarget) cell->ShowQiannengSign(true);
            if (kind == kMaterialTarget) cell->ShowMaterialSign(true);
            // Turns the layers now, for a wheel already on screen, while the next line keeps the
            // angle for OnShow, which sets every layer again. If several cells match, the last one
            // decides.
            setAllRotations(c_vCellRotations[i]);
            m_fShowRotation = c_vCellRotations[i];
            found = true;
            break;
        }
    }
    return found;
}

void CBattleStageChooseLayer::setAllRotations(float degrees) {
    for (cocos2d::CCNode* layer : m_vLayers)
        if (layer) layer->setRotation(degrees);
}

// The first level alone decides the kind of the whole stage. A stage with no levels, or whose
// first level has no record, counts as an ordinary one.
bool CBattleStageChooseLayer::IsTreasureBoxStage(const BattleStageAttribute* stage) {
    if (!stage || stage->DLvels.empty()) return false;
    const BattleStageDLevelAttribute* first = bsc::FindLevel(stage->DLvels.front());
    return first && first->Type == BST_TreasureBox;
}

void CBattleStageChooseLayer::btnChooseStageCallback(cocos2d::CCNode* node) {
    StageUnitCtl* cell = dynamic_cast<StageUnitCtl*>(node);
    const BattleStageAttribute* stage = cell ? cell->getStageAttribute() : nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = bsc::LeadHero();
    if (!stage || !hero) return;
    // The id is kept in a local so the log at the end does not depend on what the cell holds after
    // the box or dialog has been handled.
    const unsigned int stageId = stage->ID;
    AppDelegate* app = sharedAppDelegate();
    if (IsTreasureBoxStage(stage)) {
        // Locked until the box answers; a refused box stays locked until the
        // cells are filled again.
        cell->setEnable(false);
        const unsigned int first = stage->DLvels.front();
        if (first != 0 && hero->battleSchedule && hero->battleSchedule->OpenTreasureBox(first)) {
            cell->setEnable(true);
            if (app) app->PlayConfiguredSound(bsc::c_OpenBoxSound);
        }
    } else {
        openDLevChoose(stageId);
    }
    // Reached for refused boxes too; only a tap without a stage record or a hero goes unlogged.
    if (app) app->WriteOperateLog(bsc::c_StageTapLog, bsc::CurrentMainMission(), stageId);
}

void CBattleStageChooseLayer::openDLevChoose(unsigned int stageId) {
    // The dialog is created on the first tap and reused afterwards. If creation fails the pointer
    // stays null and the next tap tries again.
    if (!m_pDLevelLayer) {
        m_pDLevelLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CBattleDLevelChooseLayer>(
            kDLevelLayoutPath, this);
        if (!m_pDLevelLayer) return;
        reorderChild(m_pDLevelLayer, kDLevelZOrder);
    }
    // The dialog receives its stage and the three targets before it becomes visible, and is told
    // to show the levels last.
    m_pDLevelLayer->initBattleStage(stageId, m_vTargets[kMissionTarget], m_vTargets[kMaterialTarget],
                                    m_vTargets[kPotentialTarget]);
    m_pDLevelLayer->setVisible(true);
    m_pDLevelLayer->showDLevelStage();
    // Reopening ends the lock of an earlier entry at once.
    if (cocos2d::CCNode* enter = NodeUtil::getDeepChildByTag(m_pDLevelLayer, kEnterButtonTag)) {
        // Stopping the lock action also cancels whatever it would have done at its end, so the
        // button has to be enabled here by hand.
        enter->stopActionByTag(CBattleDLevelChooseLayer::kEnterLockActionTag);
        if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(enter)) button->setEnabled(true);
    }
}

// ---- wheel geometry and dragging ----

float CBattleStageChooseLayer::GetRotateAngle(const cocos2d::CCPoint& point) {
    // A direct child: the stage cells' marks carry the same tag.
    cocos2d::CCNode* body = getChildByTag(kWheelBodyTag);
    // Without a wheel body every point has angle 0, so drags turn nothing.
    if (!body) return 0.0f;
    const float width = getContentSize().width;
    float x = point.x;
    // Points outside the dialog count as its left or right edge, which bounds the angle.
    if (x < 0.0f) x = 0.0f;
    if (x > width) x = width;
    const float dx = x - width / 2.0f;
    float depth = (point.y < 0.0f ? bsc::c_TouchDepth : point.y + bsc::c_TouchDepth) +
                  (bsc::c_WheelDepth - body->getContentSize().height);
    // A wheel body taller than the wheel's depth would put the turning point
    // above the touch: keep it below.
    if (depth < 1.0f) depth = 1.0f;
    // The angle between the vertical and the line from the turning point to the touch. At depth
    // 1500, a touch 150 left of the middle gives atan(0.1), about 5.7 degrees, returned as -5.7.
    const float degrees = std::atan(std::fabs(dx) / depth) * 180.0f / bsc::c_Pi;
    return dx < 0.0f ? -degrees : degrees;
}

float CBattleStageChooseLayer::GetLayerChangeAngle(int layer, const cocos2d::CCPoint& from,
                                                   const cocos2d::CCPoint& to) {
    cocos2d::CCNode* node = getWheelLayer(layer);
    if (!node) return 0.0f;
    // Layer 0 follows the finger's angle exactly and layer 3 turns 1.39 times as far, so a 10
    // degree drag asks 13.9 degrees of layer 3.
    const float delta =
        (GetRotateAngle(to) - GetRotateAngle(from)) * (1.0f + bsc::c_LayerSpeedStep * static_cast<float>(layer));
    // Only the part that fits is returned. At rotation 15 a wish of 13.9 is cut to 7; a layer
    // already at the limit gets 0, which callers read as no movement.
    const float rotation = node->getRotation();
    if (rotation + delta > kMaxRotation) return kMaxRotation - rotation;
    if (rotation + delta < -kMaxRotation) return -kMaxRotation - rotation;
    return delta;
}

void CBattleStageChooseLayer::setFigureAction(const char* name) {
    if (m_pFigure) m_pFigure->set_ActName(__language_translate_utf8(name), true, false, 0);
}

unsigned int CBattleStageChooseLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                           cocos2d::CCTouch* touch) {
    // The return value depends only on the event and the touch flags, not on what the switch does
    // with it.
    const unsigned int taken = event & getTouchFlags();
    switch (event) {
        case cocos2d::kCCTouchEventPress:
            m_ptTouchStart = point;
            m_bTouchStarted = true;
            // The settle action of layer i carries tag i, so a new press halts each layer where it
            // stands.
            for (int i = 0; i < kLayerCount; ++i)
                if (m_vLayers[i]) m_vLayers[i]->stopActionByTag(i);
            setFigureAction(bsc::c_IdleAction);
            break;
        case cocos2d::kCCTouchEventDrag: {
            if (!m_bTouchStarted) {
                // The press went to a stage cell: the drag's first event is
                // told at the press position.
                m_ptTouchStart = point;
                m_bTouchStarted = true;
                for (int i = 0; i < kLayerCount; ++i)
                    if (m_vLayers[i]) m_vLayers[i]->stopActionByTag(i);
            }
            // The previous location is converted to this node's space to match point. Without a
            // touch both points are equal and no layer moves.
            const cocos2d::CCPoint previous =
                touch ? convertToNodeSpace(touch->getPreviousLocation()) : point;
            for (int i = 0; i < kLayerCount; ++i) {
                const float delta = GetLayerChangeAngle(i, previous, point);
                if (delta == 0.0f || !m_vLayers[i]) continue;
                // The turn direction sets the way the figure faces; positive turns flip it.
                if (m_pFigure) m_pFigure->SetFlip(delta > 0.0f);
                setFigureAction(bsc::c_RunAction);
                m_vLayers[i]->setRotation(m_vLayers[i]->getRotation() + delta / bsc::c_DragShare);
            }
            break;
        }
        case cocos2d::kCCTouchEventDragEnd: {
            setFigureAction(bsc::c_IdleAction);
            // A drag across 11 degrees settles in 0.3 + 11 / 22 = 0.8 seconds, the same for all
            // layers.
            const float seconds =
                bsc::c_SettleSeconds + std::fabs(GetRotateAngle(point) - GetRotateAngle(m_ptTouchStart)) / kMaxRotation;
            for (int i = 0; i < kLayerCount; ++i) {
                // Measured from the start of the drag, and added to what the drag already turned.
                // On layer 0, a drag of 9 degrees moves about 3 under the finger and 9 more here,
                // 12 in all unless the limit cuts it.
                const float delta = GetLayerChangeAngle(i, m_ptTouchStart, point);
                if (delta == 0.0f || !m_vLayers[i]) continue;
                if (m_pFigure) m_pFigure->SetFlip(delta > 0.0f);
                setFigureAction(bsc::c_RunAction);
                cocos2d::CCAction* settle = cocos2d::CCSequence::create(
                    cocos2d::CCRotateBy::create(seconds, delta),
                    cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleStageChooseLayer::actionCallback)),
                    nullptr);
                // The tag goes on the whole sequence, so stopping it also drops the callback that
                // would set the idle action.
                settle->setTag(i);
                m_vLayers[i]->runAction(settle);
            }
            // Cleared so that a later drag whose press went to a stage cell takes a fresh starting
            // point.
            m_bTouchStarted = false;
            break;
        }
        case cocos2d::kCCTouchEventKeyBack:
            keyBackClicked();
            break;
        default:
            break;
    }
    return taken;
}

void CBattleStageChooseLayer::actionCallback() {
    setFigureAction(bsc::c_IdleAction);
}

// ---- showing and hiding ----

void CBattleStageChooseLayer::setVisible(bool visible) {
    if (!visible) {
        CommonFullScreenFuncLayer::setVisible(false);
        for (int i = 0; i < kCellCount; ++i) {
            StageUnitCtl* cell = getStageCell(i);
            if (!cell) continue;
            cell->ShowOrHideHightlight(false);
            cell->ShowMaterialSign(false);
            cell->ShowQiannengSign(false);
        }
        for (unsigned int& target : m_vTargets) target = 0;
        m_fShowRotation = kMaxRotation;
        if (m_pDLevelLayer) m_pDLevelLayer->setVisible(false);
        return;
    }
    if (m_pDLevelLayer) {
        // The level dialog must be gone at once when the wheel appears, so its hide animation is
        // skipped.
        m_pDLevelLayer->skipNextHideAnimation = true;
        m_pDLevelLayer->setVisible(false);
    }
    CommonFullScreenFuncLayer::setVisible(true);
    OnShow();
    playShowAnim();
}

// Detaches the figure before giving up the reference, and may be called when there is none.
void CBattleStageChooseLayer::dropFigure() {
    if (!m_pFigure) return;
    m_pFigure->Detach();
    m_pFigure = REF<ActionShape>();
}

void CBattleStageChooseLayer::OnShow() {
    // At the end of the wheel, or at the stage a highlight asked for.
    for (cocos2d::CCNode* layer : m_vLayers)
        if (layer) layer->setRotation(m_fShowRotation);

    const stl::shared_ptr<QMHeroUnit> hero = bsc::LeadHero();
    const uint32_t profession =
        hero && hero->attribute ? static_cast<uint32_t>(hero->attribute->Profession) : 0u;
    const uint32_t fashion = hero ? static_cast<uint32_t>(hero->fashionClassify) : 0u;
    const FashionAttribute* record = FindFashionRecord(profession, fashion, true);

    CommonLayer* stand = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, kStandTag));
    // Without a stand the method ends before dropFigure, so a figure placed earlier stays.
    if (!stand) return;
    // The figure is rebuilt on each show, so it follows the hero's current profession and fashion.
    dropFigure();
    StandFigurePlace place;
    place.lift = bsc::c_FigureLift;
    place.raise = bsc::c_FigureLift;
    place.zOrder = kFigureZOrder;
    // Its shadow goes under it on the dialog.
    place.shadow = true;
    if (PlaceStandFigure(m_pFigure, *this, *stand, record ? record->ActFile : bsc::XString(), place))
        m_pFigure->SetShadow(kShadowZOrder);
}

void CBattleStageChooseLayer::playShowAnim() {
    for (int i = 0; i < bsc::c_AnimatedLayers; ++i) {
        cocos2d::CCNode* layer = m_vLayers[i];
        if (!layer) continue;
        // A show that interrupts another starts from the layer's own place.
        layer->stopActionByTag(kShowActionTag);
        layer->setScale(1.0f);
        // Starts 500 below the recorded home, so the relative move of +500 ends exactly there.
        layer->setPosition(cocos2d::CCPoint(m_vLayerHome[i].x, m_vLayerHome[i].y - kShowRise));
        // Layer 0 gets 0 seconds and layer 6 gets 0.15, so the whole rise takes 0.4 to 0.55
        // seconds.
        const float bounce = static_cast<float>(i) * bsc::c_ShowBounceStep;
        cocos2d::CCAction* rise = cocos2d::CCSequence::create(
            cocos2d::CCSpawn::create(cocos2d::CCMoveBy::create(bsc::c_ShowRiseSeconds, cocos2d::CCPoint(0, kShowRise)),
                                     cocos2d::CCScaleTo::create(bsc::c_ShowRiseSeconds, 1.0f, bsc::c_ShowStretch),
                                     nullptr),
            cocos2d::CCSpawn::create(cocos2d::CCDelayTime::create(bounce),
                                     cocos2d::CCScaleTo::create(bounce, 1.0f, bsc::c_ShowSquash), nullptr),
            cocos2d::CCScaleTo::create(bsc::c_ShowRiseSeconds, 1.0f, 1.0f),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CBattleStageChooseLayer::showAnimCallback)), nullptr);
        rise->setTag(kShowActionTag);
        layer->runAction(rise);
    }
}

// Takes the number of visible stages as the position of the newest, which relies on visible stages
// standing first in the list. With 3 visible it uses list entry 2 and the cell with tag 41102.
void CBattleStageChooseLayer::showAnimCallback() {
    const stl::shared_ptr<QMHeroUnit> hero = bsc::LeadHero();
    const std::vector<uint32_t>* stages = bsc::TownStages();
    if (!hero || !stages) return;
    size_t visible = 0;
    for (uint32_t id : *stages)
        if (hero->TestBattleStageVisible(id)) ++visible;
    if (visible == 0) return;
    StageUnitCtl* cell = dynamic_cast<StageUnitCtl*>(
        NodeUtil::getDeepChildByTag(this, kFirstCellTag - 1 + static_cast<int>(visible)));
    if (!cell) return;
    const unsigned int id = (*stages)[visible - 1];
    // This runs at the end of every layer's rise, up to seven times per show, so a stage that
    // already counts as shown must stop here.
    if (hero->TestBattleStageShow(id)) return;
    bsc::PopIn(cell);
    const BattleStageAttribute* stage = bsc::FindStage(id);
    // The mark is stored under the stage's first level, not under the stage id.
    if (stage && !stage->DLvels.empty()) hero->SetBattleStageDLvelShow(stage->DLvels.front());
}

// ---- closing ----

void CBattleStageChooseLayer::btnCloseCallback(cocos2d::CCObject*) {
    keyBackClicked();
}

// The close button and the back key both end here.
void CBattleStageChooseLayer::keyBackClicked() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    app->popTopmostUI(this, false);
    // Closed by hand: no battle brings it back.
    AppDelegate::getSceneHooks()->setReopenCommand(app->getMainScene(), bsc::XString());
}

}  // namespace Tessarine

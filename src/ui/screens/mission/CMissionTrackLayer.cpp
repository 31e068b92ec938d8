/*
 * Runs the mission tracker at the screen's right edge, which is either a full panel with a mission
 * list or a small tab, or has both hidden. Every state change goes through setState, which slides
 * one node out before the other comes in; m_bMini remembers which one a hidden tracker returns to.
 * Mission and level events from the lead hero end in updateMissionList, which rebuilds the rows
 * for the chosen tab, or in onMissionProgress, which can resize a single row in place. A clicked
 * row is turned into a navigation target or a dialog, depending on how far that mission has got.
 */
#include "ui/screens/mission/CMissionTrackLayer.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCTouch.h"
#include "map/SceneWithRole.h"
#include "subject/QMGameActivity.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace Tessarine {

namespace missiontrack_detail {

typedef kdx_singlebyte::XString XString;

const char* const kRowTemplate = "mission_track_unit";
const char* const kMiniTemplate = "mission_track_hide";
const char* const kEffectTemplate = "btn_effect_mission";
// Any translation of this text has to keep exactly one %d, because onMissionTrackUnitClicked
// formats a single int into it.
const char* const kLevelFormat = "%d级可接此任务";
const char* const kFuncClosedText = "该功能尚未开放";
const unsigned int kToastSeconds = 3;
// Navigation kinds: the NPC that gives a mission, the one that takes it back
// (a game activity's NPC is kind 0).
const uint32_t kNavigateAccept = 1;
const uint32_t kNavigateHandIn = 2;
// Where the mini tab's effect sits, from the tab's width.
const float kEffectInsetX = 25.0f;
const float kEffectInsetY = 5.0f;
const float kEffectScale = 1.1f;
// The duration used when nothing slid away first.
const float kNoMoveDuration = 0.001f;
// Slide speeds in points per second.
const float kMiniOutSpeed = 300.0f;
const float kMiniInSpeed = 300.0f;
const float kPanelOutSpeed = 600.0f;
const float kPanelInSpeed = 600.0f;
// The two hide speeds serve kStateHidden, where both nodes may leave together and nothing waits
// for them to finish.
const float kPanelHideSpeed = 1000.0f;
const float kMiniHideSpeed = 600.0f;
// A right swipe collapses the panel when it is this much more across than up.
const float kSwipeRatio = 1.25f;
// The missions whose go-to opens a dialog rather than walking.
const unsigned int kFixedActionFirst = 269;
// Both ends are included. Within the range 275, 280 and 281 do walk, to the NPC of a game
// activity; the others open dialogs.
const unsigned int kFixedActionLast = 281;
// The function a game-activity mission needs, and its activities.
const int kGameActivityFunc = 28;
const unsigned int kActivityOf275 = 4;
// Mission 281 uses this activity too.
const unsigned int kActivityOf280 = 3;

const MissionAttribute* FindMission(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml")
        .FindAttribute(id);
}

// Empty when there is no app or no lead hero, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

void Toast(const char* text) {
    TipInfoLayer::create(text, kToastSeconds, false);
}

// A finished slide never runs backwards: a node already past the edge takes
// no time to get there.
float SlideDuration(float distance, float speed) {
    // 150 points at 300 points per second take 0.5 s; a distance of -20 gives 0 rather than a
    // negative duration.
    return distance > 0.0f ? distance / speed : 0.0f;
}

// Moves node out to x after delay with a back-in ease, then hides it; the
// duration of the move.
float SlideOut(cocos2d::CCNode* node, float x, float delay, float speed) {
    // The distance is measured from where the node stands now, so a node stopped halfway needs
    // less time for the rest.
    const float duration = SlideDuration(x - node->getPositionX(), speed);
    cocos2d::CCFiniteTimeAction* move = cocos2d::CCEaseBackIn::create(
        cocos2d::CCMoveTo::create(duration, cocos2d::CCPoint(x, node->getPositionY())));
    // CCHide comes last so that the node stays visible while it moves. The closing nullptr ends
    // the variadic argument list and must stay.
    node->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay), move,
                                                cocos2d::CCHide::create(), nullptr));
    // The delay is not part of the result; a caller that chains a second slide has to add it.
    return duration;
}

// Shows node after delay and moves it in to x with a back-out ease.
void SlideIn(cocos2d::CCNode* node, float x, float delay, float duration) {
    // Unlike SlideOut, the duration comes from the caller, who also sets the starting x beforehand
    // if it matters.
    cocos2d::CCFiniteTimeAction* move = cocos2d::CCEaseBackOut::create(
        cocos2d::CCMoveTo::create(duration, cocos2d::CCPoint(x, node->getPositionY())));
    node->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(delay),
                                                cocos2d::CCShow::create(), move, nullptr));
}

// The unanimated counterpart of SlideOut and SlideIn: position and visibility change at once, with
// no action left running.
void PlaceAt(cocos2d::CCNode* node, float x, bool visible) {
    node->setVisible(visible);
    node->setPositionX(x);
}

}  // namespace missiontrack_detail

const char* const CMissionTrackLayer::kLayoutPath = "ui/config/ui_config_mission_track.xml";

// ---- MissionTrackHideCtl ----

MissionTrackHideCtl::MissionTrackHideCtl() : m_pTarget(nullptr), m_pSelector(nullptr) {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

MissionTrackHideCtl::~MissionTrackHideCtl() {}

// No reference is taken on target here, so it has to stay alive for as long as this control can
// receive touches.
void MissionTrackHideCtl::setCallback(cocos2d::CCObject* target, cocos2d::SEL_CallFunc selector) {
    m_pTarget = target;
    m_pSelector = selector;
}

// A click runs the callback. The end of a drag does so too unless the last step went left: it
// compares the touch's current x with its previous x, not with the place of the press. A drag end
// without a touch object counts as a call.
unsigned int MissionTrackHideCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                       cocos2d::CCTouch* touch) {
    (void)point;
    bool call = event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick);
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventDragEnd))
        call = !touch || touch->getLocation().x >= touch->getPreviousLocation().x;
    // Taken before the callback runs, so nothing the callback does to the touch flags can alter
    // this answer.
    const unsigned int answer = event & getTouchFlags();
    if (call && m_pTarget && m_pSelector) (m_pTarget->*m_pSelector)();
    return answer;
}

// ---- CMissionTrackLayer ----

CMissionTrackLayer::CMissionTrackLayer()
    : m_bMini(true),
      m_pPanel(nullptr),
      m_pMiniCtl(nullptr),
      m_pNewMissionEffect(nullptr),
      m_pressPoint(),
      m_pList(nullptr),
      m_pContainer(nullptr),
      m_pTabs(nullptr),
      m_pSubject(),
      m_pHero() {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

CMissionTrackLayer::~CMissionTrackLayer() {
    // Both events hold delegates bound to this object, so they must be left before it is gone.
    unsubscribe();
}

// Removal works by building a delegate equal to the one that was added, with the same object and
// method. The hero is held weakly: if it no longer exists there is no event to leave. Both
// pointers are cleared, so a second call does nothing.
void CMissionTrackLayer::unsubscribe() {
    if (m_pSubject) {
        m_pSubject->event -=
            QMMissionSubject::MissionEventT::DelegateType(this, &CMissionTrackLayer::onMissionChanged);
        m_pSubject = stl::shared_ptr<QMMissionSubject>();
    }
    if (stl::shared_ptr<QMHeroUnit> hero = m_pHero.lock())
        hero->singleValueEvent -=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CMissionTrackLayer::OnHeroLevChanged);
    m_pHero = stl::weak_ptr<QMHeroUnit>();
}

// Finds the child nodes, subscribes to the lead hero, then fills the list and settles into the
// mini state. A missing panel, tab or list is tolerated and the other methods test for it; missing
// tab buttons make the whole call fail.
bool CMissionTrackLayer::initAfterCreate() {
    using namespace missiontrack_detail;
    if (!CommonLayer::initAfterCreate()) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();

    m_pPanel = getChildByTag(kTagPanel);
    if (m_pPanel) m_pPanel->setTouchFlags(CommonLayer::kDefaultTouchFlags);

    m_pMiniCtl = mgr->createNodeFromCommonCtlName<MissionTrackHideCtl>(kMiniTemplate, this);
    if (m_pMiniCtl) {
        m_pMiniCtl->setCallback(this, callfunc_selector(CMissionTrackLayer::onMissionTrackShow));
        // The template may bring its own effect node; one is created only when it does not.
        m_pNewMissionEffect = m_pMiniCtl->getChildByTag(kTagNewMissionEffect);
        if (!m_pNewMissionEffect)
            m_pNewMissionEffect = mgr->createNodeFromCommonCtlName<CommonSprite>(kEffectTemplate, m_pMiniCtl);
        if (m_pNewMissionEffect) {
            const float w = m_pMiniCtl->getContentSize().width;
            // Both coordinates derive from the width: a tab 60 wide puts the effect at (35, 55).
            m_pNewMissionEffect->setPosition(cocos2d::CCPoint(w - kEffectInsetX, w - kEffectInsetY));
            m_pNewMissionEffect->setScaleX(kEffectScale);
            m_pNewMissionEffect->setScaleY(kEffectScale);
        }
    }

    m_pList = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kTagList));
    // Without a list m_pContainer stays null, and updateMissionList then returns at once.
    if (!m_pList) {
        cocos2d::CCLog("CMissionTrackLayer::initAfterCreate faild : cannot find node by tag[%d]", kTagList);
    } else {
        m_pList->setTouchFlags(CommonLayer::kDefaultTouchFlags);
        m_pContainer = m_pList->getContainer();
        if (!m_pContainer)
            cocos2d::CCLog("CMissionTrackLayer::initAfterCreate faild : cannot find node by tag[%d]",
                           kTagContainer);
    }

    m_pTabs = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTagTabs));
    if (!m_pTabs) {
        cocos2d::CCLog("CMissionTrackLayer::initAfterCreate faild : cannot find node by tag[%d]", kTagTabs);
        // This exit comes before the subscriptions below, so a failed init leaves no delegate
        // behind.
        return false;
    }

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        // This is a weak reference, so the tracker does not keep the hero alive.
        m_pHero = hero;
        hero->singleValueEvent +=
            QMHeroUnit::SingleValueEvent::DelegateType(this, &CMissionTrackLayer::OnHeroLevChanged);
        m_pSubject = hero->missionSubject;
        if (m_pSubject)
            m_pSubject->event +=
                QMMissionSubject::MissionEventT::DelegateType(this, &CMissionTrackLayer::onMissionChanged);
    }
    if (m_pNewMissionEffect) m_pNewMissionEffect->setVisible(m_pSubject && m_pSubject->IsHaveNewMission());

    // The starting tab has to be set before the first rebuild, which may move on to the acceptable
    // tab if no accepted mission can be shown.
    m_pTabs->setChoosedIndex(kTabAccepted);
    updateMissionList(true);
    setMini(true, 0.0f, false);
    return true;
}

void CMissionTrackLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (visible) updateMissionList(true);
}

// A null name, or one not matched here, is left to the base class.
cocos2d::SEL_MenuHandler CMissionTrackLayer::getMenuSelectorFunc(const char* name) {
    if (name) {
        const kdx_singlebyte::XString key(name);
        if (key == "OpenMission") return menu_selector(CMissionTrackLayer::btnMissionLayerCallback);
        if (key == "Accepted") return menu_selector(CMissionTrackLayer::btnAcceptedCallback);
        if (key == "Acceptable") return menu_selector(CMissionTrackLayer::btnAcceptableCallback);
        if (key == "hide") return menu_selector(CMissionTrackLayer::btnHideCallback);
    }
    return CommonLayer::getMenuSelectorFunc(name);
}

// ---- states ----

void CMissionTrackLayer::setMini(bool mini, float delay, bool animated) {
    // Stored even while the layer is invisible and no slide can run, so that a later
    // setHide(false) still picks the right state.
    m_bMini = mini;
    if (isVisible()) setState(mini ? kStateMini : kStateFull, delay, animated);
}

// m_bMini is left alone, so showing again restores whichever of the tab and the panel was last
// chosen. Hiding moves the two nodes out but does not change the visibility of the layer itself.
void CMissionTrackLayer::setHide(bool hide, float delay, bool animated) {
    if (hide) {
        if (isVisible()) setState(kStateHidden, delay, animated);
        return;
    }
    setState(m_bMini ? kStateMini : kStateFull, delay, animated);
}

void CMissionTrackLayer::setState(int state, float delay, bool animated) {
    using namespace missiontrack_detail;
    // An unknown state is refused before any running slide is stopped, so it changes nothing. It
    // also means that the default branch below stands for kStateHidden alone.
    if (state != kStateHidden && state != kStateMini && state != kStateFull) return;
    // x = W is the position past the edge and W - width the docked one: with W = 480, a panel 160
    // wide docks at 320.
    const float W = getContentSize().width;
    // Slides still running are dropped first. Otherwise the CCHide ending an older slide could
    // hide a node that the new state wants shown, and two moves would compete for one position.
    if (m_pPanel) m_pPanel->stopAllActions();
    if (m_pMiniCtl) m_pMiniCtl->stopAllActions();

    // Holds the time the leaving node needs, so that the other one can wait for it. A docked tab
    // 60 wide leaves in 60 / 300 = 0.2 s; with a delay of 0.01 the panel starts at 0.21 s, and a
    // width of 240 takes it 240 / 600 = 0.4 s.
    float d = kNoMoveDuration;
    switch (state) {
        case kStateFull:
            if (m_pMiniCtl && m_pMiniCtl->isVisible()) {
                if (animated)
                    d = SlideOut(m_pMiniCtl, W, delay, kMiniOutSpeed);
                else
                    PlaceAt(m_pMiniCtl, W, false);
            }
            // A panel that is already visible is left where it is.
            if (m_pPanel && !m_pPanel->isVisible()) {
                const float width = m_pPanel->getContentSize().width;
                if (animated) {
                    // The slide starts at the edge whatever x the hidden panel had, which makes
                    // the distance equal to the width its duration is computed from.
                    m_pPanel->setPositionX(W);
                    SlideIn(m_pPanel, W - width, delay + d, width / kPanelInSpeed);
                } else {
                    PlaceAt(m_pPanel, W - width, true);
                }
            }
            break;
        case kStateMini:
            if (m_pPanel && m_pPanel->isVisible()) {
                if (animated)
                    d = SlideOut(m_pPanel, W, delay, kPanelOutSpeed);
                else
                    PlaceAt(m_pPanel, W, false);
            }
            if (m_pMiniCtl && !m_pMiniCtl->isVisible()) {
                const float width = m_pMiniCtl->getContentSize().width;
                if (animated) {
                    // Only a tab beyond the edge is pulled back to it. One left of W starts from
                    // where it stands, with the same duration.
                    if (m_pMiniCtl->getPositionX() > W) m_pMiniCtl->setPositionX(W);
                    SlideIn(m_pMiniCtl, W - width, delay + d, width / kMiniInSpeed);
                } else {
                    PlaceAt(m_pMiniCtl, W - width, true);
                }
            }
            break;
        default:
            // Both nodes get the same delay and leave side by side, each at its own speed.
            if (m_pPanel && m_pPanel->isVisible()) {
                if (animated)
                    SlideOut(m_pPanel, W, delay, kPanelHideSpeed);
                else
                    PlaceAt(m_pPanel, W, false);
            }
            if (m_pMiniCtl && m_pMiniCtl->isVisible()) {
                if (animated)
                    SlideOut(m_pMiniCtl, W, delay, kMiniHideSpeed);
                else
                    PlaceAt(m_pMiniCtl, W, false);
            }
            break;
    }
    // The flags change at once, not when the slide ends. With 0 the touch handler's masked answer
    // is 0 as well, so a hidden tracker claims no touches.
    setTouchFlags(state == kStateHidden ? 0u : kTouchFlags);
}

// ---- the list ----

void CMissionTrackLayer::updateMissionList(bool allowTabSwitch) {
    using namespace missiontrack_detail;
    // Rebuilds all rows from the lead hero's current missions. allowTabSwitch is true for
    // refreshes caused by events or by showing the layer, and false for the tab buttons, where the
    // chosen tab must stand.
    if (!m_pContainer) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    QMMissionSubject* subject = hero ? hero->missionSubject.get() : nullptr;
    if (!subject) {
        m_pContainer->removeAllChildrenWithCleanup(true);
        return;
    }

    const size_t shown = ShownMissionCount(*subject);
    std::vector<const MissionAttribute*> acceptable;
    bool fetched = false;
    // An accepted tab with nothing to show gives way to the acceptable one. The reverse is
    // stricter: the acceptable tab is left only if accepted missions can be shown and none of the
    // acceptable ones is both visible and takeable. With two accepted missions and only HideOnUI
    // records here, the accepted tab is activated.
    if (allowTabSwitch && m_pTabs) {
        const unsigned int tab = m_pTabs->getChoosedIndex();
        if (shown == 0 && tab == kTabAccepted) {
            m_pTabs->activateBtn(kTabAcceptable, false);
        } else if (shown > 0 && tab == kTabAcceptable) {
            subject->LookforAcceptableMission(acceptable, true);
            fetched = true;
            bool any = false;
            for (const MissionAttribute* record : acceptable)
                if (record && !record->HideOnUI && subject->_CheckAcceptMission(record, 0)) any = true;
            if (!any) m_pTabs->activateBtn(kTabAccepted, false);
        }
    }
    // The index is read again because activateBtn may just have changed it.
    const bool acceptableTab = m_pTabs && m_pTabs->getChoosedIndex() == kTabAcceptable;
    // The lookup is skipped when the tab check above has already filled the vector.
    if (acceptableTab && !fetched) subject->LookforAcceptableMission(acceptable, true);

    std::vector<const MissionAttribute*> source;
    if (acceptableTab) {
        source = acceptable;
    } else {
        // A null entry becomes a null record, which the row loop skips.
        for (const stl::shared_ptr<QMMission>& mission : subject->accepted)
            source.push_back(mission ? mission->record : nullptr);
    }

    m_pContainer->removeAllChildrenWithCleanup(true);
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    float y = 0.0f;
    // Rows stack upwards from y = 0, so walking backwards puts the first mission on top. Heights
    // 40, 60 and 50 place the third row at 0, the second at 50 and the first at 110, for a total
    // of 150. Testing before the decrement keeps the unsigned index valid and lets an empty list
    // pass.
    for (size_t i = source.size(); i-- > 0;) {
        const MissionAttribute* record = source[i];
        if (!record || record->HideOnUI) continue;
        MissionTrackListUnit* row =
            mgr->createNodeFromCommonCtlName<MissionTrackListUnit>(kRowTemplate, m_pContainer);
        if (!row) {
            cocos2d::CCLog(
                "CMissionTrackLayer::updateMissionList failed: "
                "cannot create MissionTrackListUnit from common ctl=[%s]",
                kRowTemplate);
            // Every row uses the same template, so the loop stops here; the rows already made stay
            // and still count towards the height below.
            break;
        }
        // The row must be filled before its height is read, because its content can change that
        // height.
        row->initWithMissionAttId(static_cast<int>(record->ID));
        row->setPosition(cocos2d::CCPoint(0.0f, y));
        y += row->getContentSize().height;
        row->setDelegate(this);
    }
    if (m_pList) m_pList->setContentSize(cocos2d::CCSize(m_pContainer->getContentSize().width, y));
}

// ---- go-to ----

void CMissionTrackLayer::onMissionTrackUnitClicked(unsigned int missionId) {
    using namespace missiontrack_detail;
    CMainGameLayer* layer = MainLayer();
    const MissionAttribute* record = FindMission(missionId);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!layer || !record || !hero || !hero->missionSubject) return;
    QMMissionSubject* subject = hero->missionSubject.get();

    // A minimum level of 0 means no limit. For a minimum of 30, a hero at level 29 gets the
    // message naming 30 and nothing else happens.
    if (record->RequireMinLevel != 0 && hero->get_Level() < static_cast<int>(record->RequireMinLevel)) {
        XString text;
        text.Format(__language_translate_format_utf8(kLevelFormat),
                    static_cast<int>(record->RequireMinLevel));
        Toast(text.c_str());
        return;
    }

    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    NavigateRefPopulace target;
    bool filled = false;
    const stl::shared_ptr<QMMission> mission = subject->LookforMission(record->ID);
    // The order of these cases matters: a mission not yet accepted leads to its giver, and a
    // payable one to the NPC that takes it back, even if its id lies in the fixed range. The fixed
    // actions and the goal's own target apply only to missions still in progress.
    if (!mission) {
        target.target = record->AcceptNavigate;
        target.kind = kNavigateAccept;
        target.SetValueNumber(record->ID);
        filled = true;
    } else if (subject->IsPayable(mission.get())) {
        target.target = record->CompletedNavigate;
        target.kind = kNavigateHandIn;
        target.SetValueNumber(record->ID);
        filled = true;
    } else if (record->ID >= kFixedActionFirst && record->ID <= kFixedActionLast) {
        // False means that a dialog was opened or nothing could be done; the method then ends
        // without a walk and without collapsing the panel.
        filled = runFixedAction(record->ID, layer, *hero, target);
    } else if (record->purpose) {
        // The goal names its NPC among the main scene's map units.
        SceneWithRole* world = app && hooks ? hooks->getMainWorldScene(app->getMainScene()) : nullptr;
        // Gives GetNavigateRefs an empty map to refer to when there is no scene.
        const NavigateNpcMap none;
        record->purpose->GetNavigateRefs(world ? world->m_Populaces : none, target);
        filled = true;
    }

    if (!filled) return;
    if (app && hooks) hooks->navigateToNpc(app->getMainScene(), target);
    // The tracker collapses without a slide once a target has been chosen.
    setMini(true, 0.0f, false);
}

// Returns true only when target has been filled and a walk should follow. Cases that open a dialog
// return false, just like the ones that fail. The caller has already made sure that layer is not
// null.
bool CMissionTrackLayer::runFixedAction(unsigned int missionId, CMainGameLayer* layer, QMHeroUnit& hero,
                                        NavigateRefPopulace& target) {
    using namespace missiontrack_detail;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    unsigned int activity = 0;
    switch (missionId) {
        case 269:
            if (hooks) hooks->openFamousInfoDialog(layer, 13);
            return false;
        case 270:
            if (hooks) hooks->openFamousInfoDialog(layer, 37);
            return false;
        case 278:
            if (hooks) hooks->openFamousInfoDialog(layer, 4);
            return false;
        case 279:
            if (hooks) hooks->openFamousInfoDialog(layer, 7);
            return false;
        case 271:
            if (CFamousLayer* famous = layer->getFamousLayer()) {
                layer->openFamousDialog();
                famous->SetTabIndex(1);
                famous->btnTabNotMake(nullptr);
            }
            return false;
        case 272:
        case 274:
            layer->openPetDialog(0);
            return false;
        case 273:
            // The inner page is reached through the pet layer, so without that layer the dialog is
            // not opened either; 272 and 274 need no such check.
            if (!layer->getPetLayer()) return false;
            layer->openPetDialog(0);
            layer->getPetLayer()->tabPetInternalDanCallback(nullptr);
            return false;
        case 276:
        case 277:
            if (!layer->getPetLayer()) return false;
            layer->openPetDialog(0);
            layer->getPetLayer()->tabPetInternalDanCallback(nullptr);
            // The page is asked for after the tab callback has run, and the gather layer is
            // skipped if there is none.
            if (PetInternalDanLayer* page = layer->getPetLayer()->getInternalDanPage())
                page->openGatherInternalDanLayer(0);
            return false;
        // The activity missions leave the switch instead of returning and share the checks below.
        case 275:
            activity = kActivityOf275;
            break;
        case 280:
        case 281:
            activity = kActivityOf280;
            break;
        default:
            return false;
    }

    // A hero who has not opened the function gets a message and no walk.
    if (!hero.IsFuncOpened(static_cast<OpenMainBtnClassify>(kGameActivityFunc))) {
        Toast(__language_translate_utf8(kFuncClosedText));
        return false;
    }
    // Without the activity subject or its record no walk starts.
    if (!hero.gameActivity) return false;
    hero.gameActivity->EnterGameActivity(activity);
    const GameActivity* entry = hero.gameActivity->GetGameActivity(activity);
    if (!entry) return false;
    // Only the NPC and the kind are set; unlike accepting and handing in, no mission number goes
    // with the target.
    target.target = entry->record.npcID;
    target.kind = 0;
    return true;
}

// ---- handlers ----

void CMissionTrackLayer::onMissionTrackShow() {
    setMini(false, 0.01f, true);
}

void CMissionTrackLayer::onMissionChanged(QMMissionSubject* subject, MissionEvent event,
                                          unsigned int missionId, long value) {
    (void)value;
    switch (event) {
        case MissionEvent_Accepted:
            // Applying the mini state again brings the tab back if setHide had moved it away. With
            // the tab already in place it does not slide again.
            if (isVisible() && m_bMini) setMini(true, 0.01f, true);
            [[fallthrough]];
        case MissionEvent_Completed:
            updateMissionList(true);
            // A new mission can switch the effect on here, but its absence does not switch it off;
            // btnHideCallback does that.
            if (subject && subject->IsHaveNewMission() && m_pNewMissionEffect)
                m_pNewMissionEffect->setVisible(true);
            break;
        case MissionEvent_Dropped:
            updateMissionList(true);
            break;
        case MissionEvent_Progress:
            onMissionProgress(subject, missionId);
            break;
        default:
            break;
    }
}

// A mission that has become payable causes a full rebuild. Any other progress refills just its own
// row, and only while the accepted tab is chosen, since the other tab does not list accepted
// missions.
void CMissionTrackLayer::onMissionProgress(QMMissionSubject* subject, unsigned int missionId) {
    if (!subject) return;
    const stl::shared_ptr<QMMission> mission = subject->LookforMission(missionId);
    if (subject->IsPayable(mission.get())) {
        updateMissionList(true);
        return;
    }
    if (!m_pTabs || m_pTabs->getChoosedIndex() != kTabAccepted || !m_pContainer) return;
    cocos2d::CCArray* rows = m_pContainer->getChildren();
    if (!rows) return;
    // Rows were added bottom first and grow upwards: the rows added after the
    // changed one stand above it and move by its growth.
    int changed = -1;
    float growth = 0.0f;
    // With rows at 0, 50 and 110, a second row growing from 60 to 80 gives a growth of 20: the
    // third moves to 130 and the total height goes from 150 to 170. A row that shrinks gives a
    // negative growth and pulls the later ones down.
    for (unsigned int i = 0; i < rows->count(); ++i) {
        cocos2d::CCNode* node = static_cast<cocos2d::CCNode*>(rows->objectAtIndex(i));
        if (changed >= 0) {
            node->setPositionY(node->getPositionY() + growth);
            continue;
        }
        MissionTrackListUnit* row = dynamic_cast<MissionTrackListUnit*>(node);
        if (!row || row->getMissionAttId() != static_cast<int>(missionId)) continue;
        const float before = row->getContentSize().height;
        row->initWithMissionAttId(static_cast<int>(missionId));
        growth = row->getContentSize().height - before;
        // With an unchanged height the refill was all that was needed, and no row has to move.
        if (growth == 0.0f) return;
        changed = static_cast<int>(i);
    }
    if (changed >= 0 && m_pList) {
        const cocos2d::CCSize content = m_pContainer->getContentSize();
        m_pList->setContentSize(cocos2d::CCSize(content.width, content.height + growth));
    }
}

void CMissionTrackLayer::OnHeroLevChanged(SingleValueClassify kind, int value, int old) {
    (void)value;
    (void)old;
    // Other hero values are ignored. The level counts because missions have a minimum level, so
    // the acceptable ones may have changed.
    if (kind == SVC_Level) updateMissionList(true);
}

// stage must point to a BattleStageDLevelAttribute; the cast from void* cannot check this. The
// stage is highlighted before the dialog opens, and the dialog opens even if there is no wheel to
// highlight it on.
void CMissionTrackLayer::showStage(void* stage, unsigned int mode) {
    const BattleStageDLevelAttribute* record = static_cast<const BattleStageDLevelAttribute*>(stage);
    CMainGameLayer* layer = missiontrack_detail::MainLayer();
    if (!record || !layer) return;
    if (CBattleStageChooseLayer* wheel = layer->getBattleStageChooseLayer())
        wheel->HighlightDLevelStage(record->ID, mode);
    layer->openBattleStageChooseDialog();
}

// This and the next two handlers differ only in the mode they hand to showStage; the node is not
// used.
void CMissionTrackLayer::ShowDungeon(cocos2d::CCNode* node, void* stage) {
    (void)node;
    showStage(stage, kStageDungeon);
}

void CMissionTrackLayer::ShowMaterial(cocos2d::CCNode* node, void* stage) {
    (void)node;
    showStage(stage, kStageMaterial);
}

void CMissionTrackLayer::ShowQianneng(cocos2d::CCNode* node, void* stage) {
    (void)node;
    showStage(stage, kStagePotential);
}

// ---- touches ----

unsigned int CMissionTrackLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                      cocos2d::CCTouch* touch) {
    using namespace missiontrack_detail;
    // While collapsed, the layer reacts only to a click or the end of a drag that lies on the tab.
    // Everything else returns 0 and is left unclaimed.
    if (m_bMini) {
        if (event != static_cast<unsigned int>(cocos2d::kCCTouchEventClick) &&
            event != static_cast<unsigned int>(cocos2d::kCCTouchEventDragEnd))
            return 0;
        if (!m_pMiniCtl) return 0;
        const cocos2d::CCPoint local = m_pMiniCtl->convertToNodeSpace(convertToWorldSpace(point));
        const cocos2d::CCSize size = m_pMiniCtl->getContentSize();
        // The left and bottom borders count as outside, the right and top ones as inside: in a tab
        // 60 wide x = 60 hits and x = 0 does not.
        if (!(local.x > 0.0f && local.x <= size.width && local.y > 0.0f && local.y <= size.height)) return 0;
        // Read before setMini, which rewrites the touch flags by way of setState.
        const unsigned int answer = event & getTouchFlags();
        setMini(false, 0.01f, true);
        return answer;
    }

    const unsigned int answer = event & getTouchFlags();
    switch (event) {
        case cocos2d::kCCTouchEventPress:
            // Kept until the drag ends, where the swipe is measured from this point.
            m_pressPoint = point;
            passToList(point, event, touch);
            break;
        case cocos2d::kCCTouchEventReserved:
        case cocos2d::kCCTouchEventLeave:
        case cocos2d::kCCTouchEventDrag:
            passToList(point, event, touch);
            break;
        case cocos2d::kCCTouchEventDragEnd: {
            // The list gets the end of the drag before the swipe test, so it is told even when the
            // panel then collapses.
            passToList(point, event, touch);
            const float dx = point.x - m_pressPoint.x;
            const float dy = point.y - m_pressPoint.y;
            // A drag of 50 across and 30 up or down collapses the panel, since 1.25 * 30 = 37.5;
            // with 45 the limit is 56.25 and it stays open. Leftward drags never pass.
            if (dx > 0.0f && dx > kSwipeRatio * std::fabs(dy)) setMini(true, 0.01f, true);
            break;
        }
        default:
            break;
    }
    return answer;
}

void CMissionTrackLayer::passToList(const cocos2d::CCPoint& point, unsigned int event,
                                    cocos2d::CCTouch* touch) {
    if (!m_pList) return;
    // The point is in this layer's coordinates while the list may sit deeper in the tree, so it
    // goes through world space. The list's answer is dropped; the caller replies from its own
    // flags.
    m_pList->rnOnNativeTouchEvent(m_pList->convertToNodeSpace(convertToWorldSpace(point)), event, touch);
}

// ---- buttons ----

void CMissionTrackLayer::btnMissionLayerCallback(cocos2d::CCObject* sender) {
    (void)sender;
    if (CMainGameLayer* layer = missiontrack_detail::MainLayer()) layer->openMissionDialog();
}

void CMissionTrackLayer::btnAcceptedCallback(cocos2d::CCObject* sender) {
    (void)sender;
    // With switching allowed, a player who picks an empty accepted tab would be sent straight
    // back. The rebuild takes the tab from m_pTabs, so the index must already have changed when
    // this runs.
    updateMissionList(false);
}

void CMissionTrackLayer::btnAcceptableCallback(cocos2d::CCObject* sender) {
    (void)sender;
    updateMissionList(false);
}

void CMissionTrackLayer::btnHideCallback(cocos2d::CCObject* sender) {
    (void)sender;
    setMini(true, 0.01f, true);
    // Collapsing with the button also clears the new-mission effect; a swipe or a go-to leaves it
    // as it was.
    if (m_pNewMissionEffect) m_pNewMissionEffect->setVisible(false);
}

}  // namespace Tessarine

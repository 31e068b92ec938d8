/*
 * Leads the player to one control of a screen with a blinking highlight, a bobbing pointer with
 * text, an optional talk panel and shades around the spot. A step id is found in the step table,
 * CheckShow tests it against host, mission, level and profile, Ref finds or builds the overlay,
 * and OpenDialog places the parts. shownStep and shadeMode keep what is up for later calls and for
 * touches. Hide and Show suspend and resume a step, while Close drops it. Done steps are recorded
 * under the role's name, and SaveLeadInfo also has the profile written.
 */
#include "ui/controls/CLeadInfoLayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "map/CCColorAlphaAction.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"
#include "unit/RoleProfileRecords.h"

namespace Tessarine {

namespace cleadinfolayer_detail {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XString;

const char* const c_ProfileRoot = "CLeadInfoLayer";

// What each input of a step row means (input n is column n + 1 of the file;
// column 10, the prerequisite step, is read by the main screen's walk).
// clang-format off
struct Step {
    static int StepId(const LeadInfoAttribute& r) { return r.id; }
    static int TargetTag(const LeadInfoAttribute& r) { return r.value2; }
    static int HostTag(const LeadInfoAttribute& r) { return r.value3; }
    static const XString& PointerText(const LeadInfoAttribute& r) { return r.text4; }
    static int Direction(const LeadInfoAttribute& r) { return r.value5; }
    static int Shade(const LeadInfoAttribute& r) { return r.value6; }
    static int MissionId(const LeadInfoAttribute& r) { return r.value7; }
    static bool AnchorFix(const LeadInfoAttribute& r) { return r.value8 != 0; }
    static int ContainerKind(const LeadInfoAttribute& r) { return r.value10; }
    static int UnitIndex(const LeadInfoAttribute& r) { return r.value11; }
    static int MissionState(const LeadInfoAttribute& r) { return r.value12; }
    static bool UpperTalk(const LeadInfoAttribute& r) { return r.value13 == 1; }
    static const XString& TalkText(const LeadInfoAttribute& r) { return r.text14; }
    static int MaxLevel(const LeadInfoAttribute& r) { return r.value17; }
};
// clang-format on

// The step rows; none until the table store has finished loading (it loads
// on a worker thread).
const std::vector<LeadInfoAttribute>* Steps() {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return &theAtt.leadInfos;
}

// Gives the index of the first row with this id. An unknown id and a table store still loading
// both give -1, so a row of 0 or more also proves that the table may be indexed.
int RowOf(unsigned int stepId) {
    const std::vector<LeadInfoAttribute>* steps = Steps();
    if (!steps) return -1;
    for (size_t i = 0; i < steps->size(); ++i)
        if (static_cast<unsigned int>(Step::StepId((*steps)[i])) == stepId) return static_cast<int>(i);
    return -1;
}

// The pointer is borrowed from the app's shared pointer, so use it within the call and don't store
// it. It is null while there is no app or no lead hero.
QMHeroUnit* Hero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero().get() : nullptr;
}

// The decimal id serves as the attribute name in the profile: step 510 is recorded under "510".
std::string StepAttribName(unsigned int stepId) {
    return std::to_string(stepId);
}

// The recorded value of the step for the role: "" when none.
XString StepValue(const XString& role, unsigned int stepId) {
    return RoleProfileRecords::Find(c_ProfileRoot, role, StepAttribName(stepId).c_str());
}

// Sets the step's value to "1" in memory; true when it went into the profile
// (which the caller may then write).
bool RecordStep(const XString& role, unsigned int stepId) {
    return RoleProfileRecords::Set(c_ProfileRoot, role, StepAttribName(stepId).c_str(), "1");
}

// Empty or non-numeric text reads as 0 and so counts as not recorded. CheckShow is stricter: there
// any text at all, even "0", keeps the step from showing.
bool IsNonZeroNumber(const XString& value) {
    return std::atoi(value.c_str()) != 0;
}

const XString& RoleName(const QMHeroUnit& hero) {
    return hero.get_Name();
}

// Without a parent the running scene owns the overlay. That can be null too, so callers test the
// result.
CCNode* OwnerNode(CCNode* parent) {
    if (parent) return parent;
    return cocos2d::CCDirector::sharedDirector()->getRunningScene();
}

// Looks only among the owner's direct children and never builds an overlay, so Close, Hide and
// Show do nothing on a screen that has none.
CLeadInfoLayer* FindOverlay(CCNode* parent) {
    CCNode* owner = OwnerNode(parent);
    if (!owner) return nullptr;
    return dynamic_cast<CLeadInfoLayer*>(owner->getChildByTag(CLeadInfoLayer::kOverlayTag));
}

// The layout holds one pointer per keypad direction; any other value would
// name an unrelated child.
bool IsPointerDirection(int direction) {
    return direction == 2 || direction == 4 || direction == 5 || direction == 6 || direction == 8;
}

}  // namespace cleadinfolayer_detail

const char* const CLeadInfoLayer::kLayoutPath = "ui/config/ui_config_leadinfo.xml";
// The overlay last found or built by Ref. It is not retained, so the destructor clears it to keep
// it from dangling.
CLeadInfoLayer* CLeadInfoLayer::m_pLeadInfo = nullptr;

// A shownStep of 0 means that no step is up. The part pointers stay null until initAfterCreate
// finds them in the layout.
CLeadInfoLayer::CLeadInfoLayer()
    : highlight(nullptr),
      shownStep(0),
      targetTag(0),
      shadeMode(0),
      missionId(0),
      missionState(0),
      hidden(false),
      leftShade(nullptr),
      rightShade(nullptr),
      topShade(nullptr),
      bottomShade(nullptr),
      shadeSuppressed(false) {}

CLeadInfoLayer::~CLeadInfoLayer() {
    // The class pointer does not hold the overlay.
    if (m_pLeadInfo == this) m_pLeadInfo = nullptr;
}

void CLeadInfoLayer::ForgetSessionSteps() {
    RoleProfileRecords::ForgetSessionRecords(cleadinfolayer_detail::c_ProfileRoot);
}

// ---- static operations ----

CLeadInfoLayer* CLeadInfoLayer::Ref(cocos2d::CCNode* parent, bool create) {
    using namespace cleadinfolayer_detail;
    // With no overlay known and none wanted, the search through the owner's children is spared.
    if (!m_pLeadInfo && !create) return nullptr;
    cocos2d::CCNode* owner = OwnerNode(parent);
    if (!owner) return nullptr;
    // The child search decides, not the class pointer: the pointer may name an overlay under
    // another parent, and is moved to the one found here.
    if (CLeadInfoLayer* found = dynamic_cast<CLeadInfoLayer*>(owner->getChildByTag(kOverlayTag))) {
        m_pLeadInfo = found;
        return found;
    }
    if (!create) return nullptr;
    CLeadInfoLayer* layer =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CLeadInfoLayer>(kLayoutPath, owner);
    if (!layer) return nullptr;
    m_pLeadInfo = layer;
    layer->hidden = false;
    // A new overlay stays invisible until a caller has a step to open in it.
    layer->setVisible(false);
    return layer;
}

bool CLeadInfoLayer::ShowLead(unsigned int stepId, cocos2d::CCNode* host, cocos2d::CCNode* parent) {
    // The step is checked before Ref, so a refused step never builds an overlay.
    const int row = CheckShow(stepId, host);
    if (row < 0) return false;
    CLeadInfoLayer* layer = Ref(parent, true);
    if (!layer) return false;
    layer->setVisible(true);
    if (layer->OpenDialog(row, 0, 0, 0, host, false)) return true;
    // OpenDialog can still refuse, for instance when the target control is not in the host. An
    // overlay without a step must not stay on screen.
    layer->setVisible(false);
    return false;
}

bool CLeadInfoLayer::ShowLead(unsigned int stepId, unsigned int targetTagArg, unsigned int containerKind,
                              unsigned int unitIndex, cocos2d::CCNode* host, cocos2d::CCNode* parent) {
    const int row = CheckShow(stepId, host);
    if (row < 0) return false;
    CLeadInfoLayer* layer = Ref(parent, true);
    if (!layer) return false;
    // These steps count as done once seen.
    const bool save = stepId >= 510 && stepId <= 512;
    layer->setVisible(true);
    // The three values override the row's own target tag, container kind and unit index; a 0
    // leaves the row's value in force. With save set, OpenDialog records the step in memory but
    // does not write the profile.
    if (layer->OpenDialog(row, targetTagArg, containerKind, unitIndex, host, save)) return true;
    layer->setVisible(false);
    return false;
}

// Returns the row of a step that may be shown now, or -1. The step must exist, sit on the right
// host, fit the mission state and the hero's level, and have no record yet. Nothing is changed, so
// it can be called just to ask.
int CLeadInfoLayer::CheckShow(unsigned int stepId, cocos2d::CCNode* host) {
    using namespace cleadinfolayer_detail;
    const int row = RowOf(stepId);
    if (row < 0) return -1;
    const LeadInfoAttribute& step = theAtt.leadInfos[static_cast<size_t>(row)];
    // A host tag of 0 in the row accepts any host here, even null, which OpenDialog then refuses.
    if (Step::HostTag(step) != 0 && (!host || host->getTag() != Step::HostTag(step))) return -1;
    QMHeroUnit* hero = Hero();
    if (!hero || !hero->attribute) return -1;
    const unsigned int mission = static_cast<unsigned int>(Step::MissionId(step));
    const unsigned int state = static_cast<unsigned int>(Step::MissionState(step));
    if (!IsShowLeadInfo(mission, state)) return -1;
    // The limit is inclusive and 0 means none: with a limit of 20 a hero of level 20 still gets
    // the step, one of level 21 does not.
    if (Step::MaxLevel(step) != 0 && hero->get_Level() > Step::MaxLevel(step)) return -1;
    const XString& role = RoleName(*hero);
    // A role without a name has no record to look up, so the step counts as not yet done.
    if (!role.IsEmpty() && !StepValue(role, stepId).IsEmpty()) return -1;
    return row;
}

bool CLeadInfoLayer::ShowNewFuncLead(OpenMainBtnClassify kind, unsigned int stepId, cocos2d::CCNode* host,
                                     cocos2d::CCNode* parent) {
    // The kind is used as an index below. A negative one has to be stopped before the cast to
    // size_t turns it into a huge number.
    if (static_cast<int>(kind) < 0) return false;
    const int row = CheckShow(stepId, host);
    if (row < 0) return false;
    const std::vector<MainBtnOpenRuleAtt>& rules = theAtt.mainBtnOpenRules;
    if (static_cast<size_t>(kind) >= rules.size()) return false;
    CLeadInfoLayer* layer = Ref(parent, true);
    if (!layer) return false;
    layer->setVisible(true);
    // Tells OpenDialog to leave out the shades for this call only. The flag belongs to the overlay
    // and outlives the call, so the failing and the succeeding path both reset it, or later steps
    // would lose their shades.
    layer->shadeSuppressed = true;
    if (!layer->OpenDialog(row, 0, 0, 0, host, false)) {
        layer->setVisible(false);
        layer->shadeSuppressed = false;
        return false;
    }
    if (static_cast<int>(kind) == 4) {
        if (cocos2d::CCNode* talk = NodeUtil::getDeepChildByTag(layer, kTalkPanelTag))
            talk->setVisible(false);
    }
    layer->shadeSuppressed = false;
    // Kind 0 has no panel for a new function; the pointer and texts are enough.
    if (static_cast<int>(kind) == 0) return true;
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(layer, kNewFuncPanelTag);
    if (!panel) return true;
    // This has to follow OpenDialog, which hides the panel whenever it opens a new step.
    panel->setVisible(true);
    const MainBtnOpenRuleAtt& rule = rules[static_cast<size_t>(kind)];
    if (cocos2d::CCNode* image = NodeUtil::getDeepChildByTag(panel, kNewFuncImageTag))
        NodeUtil::createBgImage(image, rule.text5.c_str(), cocos2d::CCRectZero, -2, -3, false, false);
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(panel, kNewFuncLabelTag)))
        label->setString(rule.text1.c_str());
    return true;
}

// Mission id 0 means that the step depends on no mission, and it passes even without a hero. A
// hero whose mission data is not there yet blocks every step, with or without a mission.
bool CLeadInfoLayer::IsShowLeadInfo(const unsigned int& missionIdArg, const unsigned int& missionStateArg) {
    using namespace cleadinfolayer_detail;
    QMHeroUnit* hero = Hero();
    if (hero && !hero->missionSubject) return false;
    if (missionIdArg == 0) return true;
    return CheckMissionState(missionIdArg, missionStateArg);
}

// Compares the mission with the wanted state: 0 neither accepted nor finished, 1 accepted but not
// payable, 2 accepted and payable, 3 finished. Finished outranks the rest, so a finished mission
// that is also in the accepted list matches only 3. Any other state matches nothing.
bool CLeadInfoLayer::CheckMissionState(unsigned int missionIdArg, const unsigned int& missionStateArg) {
    using namespace cleadinfolayer_detail;
    QMHeroUnit* hero = Hero();
    if (!hero || !hero->missionSubject) return false;
    QMMissionSubject& missions = *hero->missionSubject;
    const bool finished = missions.IsCompleted(missionIdArg);
    stl::shared_ptr<QMMission> accepted = missions.LookforMission(missionIdArg);
    switch (missionStateArg) {
        case 0:
            return !finished && !accepted;
        case 1:
            return !finished && accepted && !missions.IsPayable(accepted.get());
        case 2:
            return !finished && accepted && missions.IsPayable(accepted.get());
        case 3:
            return finished;
        default:
            return false;
    }
}

void CLeadInfoLayer::SaveLeadInfo(unsigned int stepId) {
    using namespace cleadinfolayer_detail;
    QMHeroUnit* hero = Hero();
    if (!hero) return;
    const XString& role = RoleName(*hero);
    // A step already on record returns here, which spares writing the profile again.
    if (IsNonZeroNumber(StepValue(role, stepId))) return;
    if (RecordStep(role, stepId)) sharedAppDelegate()->saveProfile();
}

bool CLeadInfoLayer::HasSaveLead(unsigned int stepId) {
    using namespace cleadinfolayer_detail;
    QMHeroUnit* hero = Hero();
    if (!hero) return false;
    return IsNonZeroNumber(StepValue(RoleName(*hero), stepId));
}

void CLeadInfoLayer::Close(cocos2d::CCNode* parent) {
    using namespace cleadinfolayer_detail;
    CLeadInfoLayer* layer = FindOverlay(parent);
    if (!layer) return;
    layer->hidden = false;
    layer->setVisible(false);
    // Clearing the step lets the same id be opened afresh; otherwise OpenDialog would take it as
    // still shown and return early.
    layer->shownStep = 0;
    layer->shadeSuppressed = false;
}

bool CLeadInfoLayer::Hide(cocos2d::CCNode* parent) {
    using namespace cleadinfolayer_detail;
    CLeadInfoLayer* layer = FindOverlay(parent);
    if (!layer) return false;
    // The old flag is kept because a second Hide finds the overlay invisible already, and would
    // otherwise forget that Show has to bring it back. The result tells whether there is something
    // to bring back.
    layer->hidden = layer->hidden || layer->isVisible();
    layer->setVisible(false);
    return layer->hidden;
}

bool CLeadInfoLayer::Show(cocos2d::CCNode* parent) {
    using namespace cleadinfolayer_detail;
    CLeadInfoLayer* layer = FindOverlay(parent);
    // Only an overlay taken down by Hide returns. One that was closed or never opened has the flag
    // clear and stays away.
    if (!layer || !layer->hidden) return false;
    layer->hidden = false;
    layer->setVisible(true);
    return true;
}

// The row belongs to the table and must not be freed. Null for an unknown id or while the table is
// loading.
const LeadInfoAttribute* CLeadInfoLayer::GetLeadInfoAtt(unsigned int stepId) {
    using namespace cleadinfolayer_detail;
    const int row = RowOf(stepId);
    return row < 0 ? nullptr : &theAtt.leadInfos[static_cast<size_t>(row)];
}

// Moves point from the target's lower left corner to the spot for the pointer, and sets bob to the
// first half of its swing. For a 100x40 target at (0, 0), direction 4 gives (100, 20) with a swing
// of (-20, 0). An unknown direction leaves the point alone.
void CLeadInfoLayer::GetPositionForDirect(cocos2d::CCPoint& point, const unsigned int& direction,
                                          const cocos2d::CCSize& targetSize,
                                          const cocos2d::CCSize& pointerSize, cocos2d::CCPoint& bob) {
    switch (direction) {
        case 2:  // above, pointing down
            point.x += targetSize.width / 2;
            point.y += targetSize.height;
            bob = cocos2d::CCPoint(0, -20);
            break;
        case 4:  // right, pointing left
            point.x += targetSize.width;
            point.y += targetSize.height / 2;
            bob = cocos2d::CCPoint(-20, 0);
            break;
        case 5:  // centre, still
            point.x += targetSize.width / 2;
            // With a target height of 40 and a pointer height of 60, y drops by 40. bob is not
            // written here, so the caller has to pass it in as zero for the pointer to keep still.
            point.y = point.y - pointerSize.height + targetSize.height / 2;
            break;
        case 6:  // left, pointing right
            point.y += targetSize.height / 2;
            bob = cocos2d::CCPoint(20, 0);
            break;
        case 8:  // below, pointing up
            point.x += targetSize.width / 2;
            bob = cocos2d::CCPoint(0, 20);
            break;
        default:
            bob = cocos2d::CCPoint(0, 0);
            break;
    }
}

// ---- the overlay ----

bool CLeadInfoLayer::OpenDialog(int rowIndex, cocos2d::CCNode* host, bool save) {
    return OpenDialog(rowIndex, 0, 0, 0, host, save);
}

// Opens the row on a control inside host; a zero argument falls back to the row's value. The work
// runs in two halves: first the target and pointer are found, with false on any failure, then the
// parts are reset and placed, after which nothing fails.
bool CLeadInfoLayer::OpenDialog(int rowIndex, unsigned int targetTagArg, unsigned int containerKind,
                                unsigned int unitIndex, cocos2d::CCNode* host, bool save) {
    using namespace cleadinfolayer_detail;
    using cocos2d::CCPoint;
    using cocos2d::CCSize;
    // Opening a step cancels an earlier Hide, even if a check below then refuses the step.
    hidden = false;
    const std::vector<LeadInfoAttribute>* steps = Steps();
    if (!steps || rowIndex < 0 || static_cast<size_t>(rowIndex) >= steps->size() || !host) return false;
    const LeadInfoAttribute& step = (*steps)[static_cast<size_t>(rowIndex)];

    const int tag = targetTagArg != 0 ? static_cast<int>(targetTagArg) : Step::TargetTag(step);
    const int kind = containerKind != 0 ? static_cast<int>(containerKind) : Step::ContainerKind(step);
    const unsigned int unit = unitIndex != 0 ? unitIndex : static_cast<unsigned int>(Step::UnitIndex(step));

    cocos2d::CCNode* target = nullptr;
    // Tag 0 already stands for the host itself, so -2 is the way to name a child whose tag is 0.
    if (tag == -2)
        target = NodeUtil::getDeepChildByTag(host, 0);
    else if (tag == 0 || tag == -1)
        target = host;
    else
        target = NodeUtil::getDeepChildByTag(host, tag);
    if (!target) return false;

    // The tag found the container and the unit index now picks the cell: kind 2 is a grid, kind 1
    // a page scroll. A node of another class gives null and so a refusal. Other kinds use the node
    // itself.
    if (kind == 2) {
        CommonGrid* grid = dynamic_cast<CommonGrid*>(target);
        target = grid ? grid->getUnit(unit) : nullptr;
    } else if (kind == 1) {
        CommonPageScroll* scroll = dynamic_cast<CommonPageScroll*>(target);
        target = scroll ? scroll->getUnit(unit) : nullptr;
    }
    if (!target) return false;

    const int direction = Step::Direction(step);
    if (!IsPointerDirection(direction)) return false;
    cocos2d::CCNode* pointer = getChildByTag(direction + kPointerTagBase);
    if (!pointer) return false;

    const unsigned int id = static_cast<unsigned int>(Step::StepId(step));
    // Asking again for the step already up succeeds without restarting its animations or moving
    // its parts.
    if (id == shownStep) return true;

    // The checks are all above this point, so a refused step leaves the parts and fields of the
    // current one as they were.
    VisibleAll();
    shownStep = 0;
    targetTag = 0;
    shadeMode = 0;
    setVisible(true);
    if (cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kNewFuncPanelTag))
        panel->setVisible(false);

    const CCSize size = target->getContentSize();
    const CCSize pointerSize = pointer->getContentSize();
    const CCPoint origin = target->convertToWorldSpace(CCPoint(0, 0));
    CCPoint at(0, 0);
    // Shifts the start by the target's anchor: a 100x40 target anchored at its middle starts at
    // (-50, -20) instead of (0, 0).
    if (Step::AnchorFix(step)) {
        const CCPoint& anchor = target->getAnchorPoint();
        at = CCPoint(-anchor.x * size.width, -anchor.y * size.height);
    }

    if (highlight) {
        // The highlight is reused from step to step; without this the previous step's blinking
        // would run on beside the new one.
        highlight->stopAllActions();
        cocos2d::CCNode* holder = highlight->getParent();
        highlight->setPosition(holder ? holder->convertToNodeSpace(origin) : origin);
        // The old size has to be read before the new one is set, as the background images are
        // resized from it.
        const CCSize old = highlight->getContentSize();
        highlight->setContentSize(
            CCSize(size.width * target->getScaleX(), size.height * target->getScaleY()));
        NodeUtil::updateBgImageSize(highlight, old, -3);
        highlight->setOpacity(255);
        highlight->setVisible(false);
        cocos2d::CCFiniteTimeAction* blink = cocos2d::CCSequence::createWithTwoActions(
            CCColorAlphaAction::create(0.7f, 255, 150), CCColorAlphaAction::create(0.7f, 150, 255));
        // Appears after 0.2 seconds, then fades from 255 to 150 and back in 1.4 seconds. 999
        // rounds last about 23 minutes.
        highlight->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.2f),
                                                         cocos2d::CCShow::create(),
                                                         cocos2d::CCRepeat::create(blink, 999), nullptr));
    }

    // Starts at zero because direction 5 leaves it unset.
    CCPoint bob(0, 0);
    const unsigned int dir = static_cast<unsigned int>(direction);
    GetPositionForDirect(at, dir, size, pointerSize, bob);
    // The spot is in the target's coordinates, while the pointer is placed in those of its own
    // parent, so it goes through world space.
    const CCPoint world = target->convertToWorldSpace(at);
    cocos2d::CCNode* pointerParent = pointer->getParent();
    pointer->setPosition(pointerParent ? pointerParent->convertToNodeSpace(world) : world);
    pointer->setVisible(false);
    pointer->stopAllActions();
    // The second move undoes the first, so the pointer ends each round where it was placed and
    // does not drift.
    cocos2d::CCFiniteTimeAction* bobbing = cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCMoveBy::create(0.5f, bob), cocos2d::CCMoveBy::create(0.5f, CCPoint(-bob.x, -bob.y)));
    pointer->runAction(cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.2f),
                                                   cocos2d::CCShow::create(),
                                                   cocos2d::CCRepeat::create(bobbing, 999), nullptr));
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(pointer->getChildByTag(kPointerLabelTag)))
        label->setString(Step::PointerText(step).c_str());

    if (CommonNode* talk = dynamic_cast<CommonNode*>(getChildByTag(kTalkPanelTag))) {
        talk->stopAllActions();
        // A row without talk text hides the panel, which may still be up from the step before.
        if (Step::TalkText(step).IsEmpty()) {
            talk->setVisible(false);
        } else {
            if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(talk->getChildByTag(kTalkLabelTag)))
                label->setString(Step::TalkText(step).c_str());
            const bool upper = Step::UpperTalk(step);
            const CCPoint rest = upper ? upperTalkPos : lowerTalkPos;
            // The panel starts 400 units outside its resting place, the upper one above and the
            // lower one below: a rest at y 500 starts at 900 or 100. It then slides in, overshoots
            // a little and settles.
            talk->setPosition(upper ? CCPoint(upperTalkPos.x, rest.y + 400)
                                    : CCPoint(lowerTalkPos.x, rest.y - 400));
            talk->setOpacity(0);
            talk->setVisible(true);
            talk->runAction(cocos2d::CCSpawn::createWithTwoActions(
                cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(0.5f, rest)),
                cocos2d::CCFadeIn::create(0.1f)));
        }
    }

    // 0 means no shade and 1 leaves the target clear. Any other value is the tag of a node in host
    // to leave clear instead; if it isn't found, no shade is put up.
    if (Step::Shade(step) != 0 && !shadeSuppressed) {
        if (Step::Shade(step) == 1) {
            SetShadeNode(origin, size);
        } else if (cocos2d::CCNode* around = NodeUtil::getDeepChildByTag(host, Step::Shade(step))) {
            SetShadeNode(around->convertToWorldSpace(CCPoint(0, 0)), around->getContentSize());
        }
    }

    shownStep = id;
    targetTag = tag;
    shadeMode = Step::Shade(step);
    missionId = Step::MissionId(step);
    missionState = Step::MissionState(step);
    // Recorded in memory only; the profile is not written here.
    if (save) {
        if (QMHeroUnit* hero = Hero()) RecordStep(RoleName(*hero), id);
    }
    cocos2d::CCLog("lead-------show: %d", Step::StepId(step));
    return true;
}

// Hides the overlay and, if asked, records the step last shown, in memory only. shownStep is kept,
// unlike in Close.
void CLeadInfoLayer::CloseDialog(bool save) {
    using namespace cleadinfolayer_detail;
    setVisible(false);
    if (!save) return;
    if (QMHeroUnit* hero = Hero()) RecordStep(RoleName(*hero), shownStep);
}

// Hides the pointers and shades, so that those of an earlier step don't stay beside the new one.
// The highlight, talk panel and new-function panel are left to OpenDialog.
void CLeadInfoLayer::VisibleAll() {
    static const int pointers[] = {2, 4, 5, 6, 8};
    for (int direction : pointers)
        if (cocos2d::CCNode* pointer = getChildByTag(direction + kPointerTagBase)) pointer->setVisible(false);
    CommonSprite9* shades[] = {leftShade, rightShade, topShade, bottomShade};
    for (CommonSprite9* shade : shades)
        if (shade) shade->setVisible(false);
}

// Lays four shades around a clear rectangle. With a 960x640 overlay at (0, 0) and a 100x50 target
// at (300, 200), the left one is 300x640, the top one 660x390 from y 250, the right one 560x50
// from x 400 and the bottom one 660x200. They meet without overlapping. If one is missing from the
// layout, none is shown.
void CLeadInfoLayer::SetShadeNode(const cocos2d::CCPoint& worldOrigin, const cocos2d::CCSize& size) {
    using cocos2d::CCPoint;
    using cocos2d::CCSize;
    if (!leftShade || !rightShade || !topShade || !bottomShade) return;
    cocos2d::CCNode* holder = leftShade->getParent();
    const CCPoint p = holder ? holder->convertToNodeSpace(worldOrigin) : worldOrigin;
    const CCSize L = getContentSize();
    const CCPoint at = getPosition();
    // A target partly off the overlay would give negative sizes.
    auto sized = [](float w, float h) { return CCSize(std::max(0.0f, w), std::max(0.0f, h)); };
    CommonSprite9* shades[] = {leftShade, rightShade, topShade, bottomShade};
    for (CommonSprite9* shade : shades) shade->setVisible(true);
    leftShade->setContentSize(sized(p.x, L.height));
    leftShade->setPosition(at);
    topShade->setContentSize(sized(L.width - p.x, L.height - (p.y + size.height)));
    topShade->setPosition(CCPoint(p.x, p.y + size.height));
    rightShade->setContentSize(sized(L.width - (p.x + size.width), size.height));
    rightShade->setPosition(CCPoint(p.x + size.width, p.y));
    bottomShade->setContentSize(sized(L.width - p.x, p.y));
    bottomShade->setPosition(CCPoint(p.x, at.y));
}

// Finds the parts once the layout has built the children. A missing part stays null and is skipped
// where it is used, so this still succeeds.
bool CLeadInfoLayer::initAfterCreate() {
    highlight = dynamic_cast<CommonNode*>(getChildByTag(kHighlightTag));
    leftShade = dynamic_cast<CommonSprite9*>(getChildByTag(kLeftShadeTag));
    rightShade = dynamic_cast<CommonSprite9*>(getChildByTag(kRightShadeTag));
    topShade = dynamic_cast<CommonSprite9*>(getChildByTag(kTopShadeTag));
    bottomShade = dynamic_cast<CommonSprite9*>(getChildByTag(kBottomShadeTag));
    cocos2d::CCNode* talk = NodeUtil::getDeepChildByTag(this, kTalkPanelTag);
    // Both resting places are read now, before OpenDialog moves the panel; read later, they could
    // be a point halfway through a slide.
    lowerTalkPos = talk ? talk->getPosition() : cocos2d::CCPoint(0, 0);
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kUpperTalkMarkTag);
    upperTalkPos = mark ? mark->getPosition() : cocos2d::CCPoint(0, 0);
    return true;
}

void CLeadInfoLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
}

cocos2d::SEL_MenuHandler CLeadInfoLayer::getMenuSelectorFunc(const char* name) {
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

unsigned int CLeadInfoLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int,
                                                  cocos2d::CCTouch*) {
    // While a shade is up only the highlighted control can be touched.
    if (!highlight || shadeMode == 0) return 0;
    // The bounding box is in the coordinates of the highlight's parent, so the point is expected
    // in the same ones. 0 lets the touch through to the control, 1 claims it for the overlay.
    return highlight->boundingBox().containsPoint(point) ? 0 : 1;
}

}  // namespace Tessarine

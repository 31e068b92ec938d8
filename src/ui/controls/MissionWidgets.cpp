/*
 * Draws missions in three places: a row of the mission list, a row of the tracking list and the
 * tracked-mission control of the main screen. Each widget stores a mission id and refills itself
 * in updateShow, which joins the static mission record from the XML table with the live state in
 * the lead hero's mission subject. To refresh a widget after that state changes, call updateShow
 * again. Clicks leave through rnOnNativeTouchEvent, to a delegate for the rows and to a listener
 * for the main control.
 */
#include "ui/controls/MissionWidgets.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/shared_ptr.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "map/SceneWithRole.h"
#include "net/NetPacket.h"
#include "subject/QMMissionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace missionwidgets_detail {

typedef kdx_singlebyte::XString XString;

// These texts go through the translation calls before use, and a translated format has to keep the
// same placeholders in the same order: the title takes the class name first, then the mission
// name.
const char* const kTitleFormat = "【%s】%s";
const char* const kDeliverFormat = "%s处交付任务";
const char* const kDeliverUnknown = "未知人士处交付任务";
const char* const kAcceptFormat = "%s处发布任务";
const char* const kAcceptUnknown = "未知人士处发布任务";
const char* const kLevelFormat = "%d级可接此任务";
const char* const kChooseFrameName = "choose_frame";
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const int kImageZOrder = -2;
const int kImageTag = -3;

// Callers test the result for null, which is how an unknown id shows itself.
const MissionAttribute* findMission(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml").FindAttribute(id);
}

const PopulaceAttribute* findNpc(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<PopulaceAttribute>("db/PopulaceAttribute.xml")
        .FindAttributeByGuid(guid);
}

// Returns a bare pointer that owns nothing, or null without an app or a hero. Use it within the
// current call and do not store it.
QMHeroUnit* leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero().get() : nullptr;
}

// "…处交付任务" / "…处发布任务" with the NPC's name, or the unknown-person text.
XString npcText(const _GUID& npc, const char* format, const char* unknown) {
    XString text;
    // An NPC guid without a record is not an error: the line then names an unknown person instead.
    if (const PopulaceAttribute* record = findNpc(npc))
        text.Format(__language_translate_format_utf8(format), record->Name.c_str());
    else
        text = __language_translate_utf8(unknown);
    return text;
}

}  // namespace missionwidgets_detail

// A null record gives an empty title. A class shown as A and a mission named B give 【A】B; the
// class name is translated, while the mission name is taken from the record as it stands.
kdx_singlebyte::XString MissionTitleText(const MissionAttribute* record) {
    kdx_singlebyte::XString title;
    if (!record) return title;
    // GetMissionClassifyName checks the class against its table.
    const char* classify = GetMissionClassifyName(record->TaskClassify);
    title.Format(__language_translate_format_utf8(missionwidgets_detail::kTitleFormat),
                 __language_translate_utf8(classify), record->Name.c_str());
    return title;
}

// Accepts null and a mission without a record, so callers can pass a pointer straight from a list.
bool IsMissionShown(const QMMission* mission) {
    return mission && mission->record && !mission->record->HideOnUI;
}

// Walks the accepted missions only, leaving out those hidden from the interface.
size_t ShownMissionCount(const QMMissionSubject& subject) {
    size_t count = 0;
    for (const stl::shared_ptr<QMMission>& mission : subject.accepted)
        if (IsMissionShown(mission.get())) ++count;
    return count;
}

// ---- MissionListUnit ----

MissionListUnit::MissionListUnit()
    : normalColor(cocos2d::ccc3(255, 255, 20)),
      completeColor(cocos2d::ccc3(20, 255, 20)),
      missionAttId(0),
      delegate(nullptr),
      chosen(false) {
    // Adds to the flags the base class already set, whereas MissionTrackListUnit replaces them.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

MissionListUnit::~MissionListUnit() {}

MissionListUnit* MissionListUnit::create() {
    MissionListUnit* row = new MissionListUnit();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

// The id is kept even when updateShow fails, so a later updateShow can succeed once the hero and
// mission are there.
bool MissionListUnit::initWithMissionAttId(unsigned int id) {
    missionAttId = id;
    return updateShow();
}

// Needs an accepted mission: an id that LookforMission does not find returns false. The parts,
// hero and mission are checked before anything is written, so a failed update leaves the row
// showing what it showed before.
bool MissionListUnit::updateShow() {
    using namespace missionwidgets_detail;
    const MissionAttribute* record = findMission(missionAttId);
    CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag));
    cocos2d::CCNode* payable = NodeUtil::getDeepChildByTag(this, kPayableTag);
    if (!record || !title || !payable) return false;
    QMHeroUnit* hero = leadHero();
    if (!hero || !hero->missionSubject) return false;
    stl::shared_ptr<QMMission> mission = hero->missionSubject->LookforMission(missionAttId);
    if (!mission) return false;
    title->setString(MissionTitleText(record).c_str());
    // One answer drives both the title colour and the payable mark, which keeps the two in step.
    const bool done = hero->missionSubject->IsPayable(mission.get());
    title->setColor(done ? completeColor : normalColor);
    payable->setVisible(done);
    return true;
}

// The chosen flag is stored first and stays set even if the frame cannot be built; that failure is
// only logged. The frame takes the row's content size at the time of the call.
void MissionListUnit::setChoose(bool choose) {
    chosen = choose;
    if (!NodeUtil::showTemplateFrame(this, choose, missionwidgets_detail::kChooseFrameName, kChooseFrameTag,
                                     kChooseFrameZOrder, getContentSize(), cocos2d::CCPoint(0, 0)))
        cocos2d::CCLog("MissionListUnit::setChoose: template [%s] did not build",
                       missionwidgets_detail::kChooseFrameName);
}

// Maps the handler name given in the layout to a method. Any other name, or null, gives no
// handler; the null test comes before the string is made from the pointer.
cocos2d::SEL_MenuHandler MissionListUnit::getMenuSelectorFunc(const char* name) {
    if (name && kdx_singlebyte::XString(name) == "GiveupCallback")
        return menu_selector(MissionListUnit::btnGiveupCallback);
    return nullptr;
}

// Only sends the request. The row does not change or remove itself here, so the list has to be
// updated from elsewhere once the mission is gone.
void MissionListUnit::btnGiveupCallback(cocos2d::CCObject* sender) {
    (void)sender;
    NetPacket_Int request(kGiveupPacketId);
    request.n1 = static_cast<int>(missionAttId);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
}

// Only a click is reported, and only with a delegate set. The return value keeps just the event
// bits this row listens to, so an event outside its flags returns 0.
unsigned int MissionListUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                   cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && delegate)
        delegate->onMissionListUnitClicked(missionAttId);
    return event & getTouchFlags();
}

// ---- MissionTrackListUnit ----

MissionTrackListUnit::MissionTrackListUnit()
    : normalColor(cocos2d::ccc3(255, 255, 20)),
      completeColor(cocos2d::ccc3(20, 255, 20)),
      invalidColor(cocos2d::ccc3(255, 20, 20)),
      missionAttId(-1),
      delegate(nullptr),
      titleGap(0) {
    // Sets the flags outright, dropping any that the base class had set.
    setTouchFlags(kTouchFlags);
}

MissionTrackListUnit::~MissionTrackListUnit() {}

MissionTrackListUnit* MissionTrackListUnit::create() {
    MissionTrackListUnit* row = new MissionTrackListUnit();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

// The id is signed here because a negative value means that the row has no mission.
bool MissionTrackListUnit::initWithMissionAttId(int id) {
    missionAttId = id;
    return updateShow();
}

// Measures the vertical gap between title and status as the layout placed them. This has to happen
// before updateShow writes new text, which can change the status height and move the title. A
// layout lacking either label keeps a gap of 0 and is still accepted.
bool MissionTrackListUnit::onAfterChildPrepared() {
    titleGap = 0;
    CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag));
    CTTFLabel* status = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kStatusTag));
    if (!title || !status) return true;
    // The labels may have different parents, so both positions are brought into the row's own
    // space before they are compared.
    const cocos2d::CCPoint titleAt = convertToNodeSpace(title->getParent()->convertToWorldSpace(title->getPosition()));
    const cocos2d::CCPoint statusAt =
        convertToNodeSpace(status->getParent()->convertToWorldSpace(status->getPosition()));
    // With the title at y 50 and a status at y 20 that is 24 high, the gap is 50 - 20 - 24 = 6.
    titleGap = titleAt.y - statusAt.y - status->getContentSize().height;
    return true;
}

// Covers missions not yet accepted as well as accepted ones, unlike the list row. The row also
// adjusts its height to the status text.
bool MissionTrackListUnit::updateShow() {
    using namespace missionwidgets_detail;
    const MissionAttribute* record = missionAttId < 0 ? nullptr : findMission(static_cast<unsigned int>(missionAttId));
    // No mission or no record hides the row and counts as success, so an empty slot does not fail.
    if (!record) {
        setVisible(false);
        return true;
    }
    QMHeroUnit* hero = leadHero();
    CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTitleTag));
    CTTFLabel* status = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kStatusTag));
    if (!hero || !hero->missionSubject || !title || !status) return false;
    QMMissionSubject* subject = hero->missionSubject.get();

    // Taken before the new text is set, since the resize below works from the difference between
    // old and new size.
    const cocos2d::CCSize oldStatusSize = status->getContentSize();
    // An earlier update without a record may have hidden the row.
    setVisible(true);
    stl::shared_ptr<QMMission> mission = subject->LookforMission(record->ID);
    const bool payable = subject->IsPayable(mission.get());
    title->setString(MissionTitleText(record).c_str());

    // The status follows the mission's state: ready to hand in names the receiving NPC, in
    // progress describes the goal, open for acceptance names the giver, and anything else shows
    // the required level. Title and status share one colour.
    XString text;
    cocos2d::ccColor3B color = normalColor;
    if (mission && payable) {
        text = npcText(record->CompletedNavigate, kDeliverFormat, kDeliverUnknown);
        color = completeColor;
    } else if (mission) {
        // A record without a purpose leaves the status text empty.
        if (record->purpose) text = record->purpose->GetDescription(mission.get(), subject, false);
    } else if (subject->_CheckAcceptMission(record, 0)) {
        text = npcText(record->AcceptNavigate, kAcceptFormat, kAcceptUnknown);
    } else {
        // Used for any refusal by _CheckAcceptMission, whichever condition caused it.
        text.Format(__language_translate_format_utf8(kLevelFormat), static_cast<int>(record->RequireMinLevel));
        color = invalidColor;
    }
    status->setString(text.c_str());
    title->setColor(color);
    status->setColor(color);

    const cocos2d::CCSize newStatusSize = status->getContentSize();
    // The row grows or shrinks by the change in status height: a 60 high row whose status goes
    // from 24 to 48 becomes 84. If only the width changed, the difference is 0 and the height
    // stays.
    if (newStatusSize.height != oldStatusSize.height || newStatusSize.width != oldStatusSize.width) {
        const cocos2d::CCSize cell = getContentSize();
        setContentSize(cocos2d::CCSize(cell.width, cell.height + newStatusSize.height - oldStatusSize.height));
        // Puts the title back above the status at the measured gap: status at y 20, now 48 high,
        // and gap 6 give y 74.
        title->setPosition(cocos2d::CCPoint(title->getPositionX(),
                                            status->getPositionY() + newStatusSize.height + titleGap));
    }
    return true;
}

unsigned int MissionTrackListUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                        cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && delegate)
        delegate->onMissionTrackUnitClicked(static_cast<unsigned int>(missionAttId));
    return event & getTouchFlags();
}

// ---- MainMissionTrackCtl ----

MainMissionTrackCtl::MainMissionTrackCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), missionAttId(-1) {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

MainMissionTrackCtl::~MainMissionTrackCtl() {}

MainMissionTrackCtl* MainMissionTrackCtl::create() {
    MainMissionTrackCtl* ctl = new MainMissionTrackCtl();
    if (ctl->init()) {
        ctl->autorelease();
        return ctl;
    }
    cocos2d::CCReleaseFailedInit(ctl);
    return nullptr;
}

// The id is stored before the update, so after a false result updateShow can be called again
// without passing it.
bool MainMissionTrackCtl::setMissionUnit(int id) {
    missionAttId = id;
    return updateShow();
}

bool MainMissionTrackCtl::getEnable() {
    return enabled;
}

// Affects clicks only; the picture and animation stay as they are.
void MainMissionTrackCtl::setEnable(bool enable) {
    enabled = enable;
}

// The target is not retained here, so it has to outlive this control or be cleared by passing
// null.
void MainMissionTrackCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN selector) {
    listener = target;
    listenerSelector = selector;
}

void MainMissionTrackCtl::showAnimation(bool show) {
    if (CommonSprite* animation = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kAnimationTag)))
        animation->setVisible(show);
}

// Works in three steps: find where the mission leads next, choose a picture for that target, then
// put the picture into its holder. Without a record or a hero it stops before touching the
// display.
bool MainMissionTrackCtl::updateShow() {
    using namespace missionwidgets_detail;
    const MissionAttribute* record = missionAttId < 0 ? nullptr : findMission(static_cast<unsigned int>(missionAttId));
    QMHeroUnit* hero = leadHero();
    if (!record || !hero || !hero->missionSubject) return false;
    QMMissionSubject* subject = hero->missionSubject.get();
    stl::shared_ptr<QMMission> mission = subject->LookforMission(record->ID);
    const bool payable = subject->IsPayable(mission.get());
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Out-of-range purpose kinds give an empty path.
    XString picture;
    // This is the fallback for an accepted mission; the target's own picture replaces it below if
    // there is one. A mission not yet accepted starts with no picture.
    if (mission) picture = mgr->get_MissionPurposeImgPath(static_cast<uint32_t>(record->PurposeType));

    NavigateRefPopulace target;
    // Not accepted leads to the giver, ready to hand in leads to the receiver, and otherwise the
    // purpose fills in the target. IsPayable was asked even without a mission, so the missing
    // mission has to be tested first.
    if (!mission) {
        target.target = record->AcceptNavigate;
        target.kind = kKindAccept;
        target.SetValueNumber(record->ID);
    } else if (payable) {
        target.target = record->CompletedNavigate;
        target.kind = kKindComplete;
        target.SetValueNumber(record->ID);
    } else if (record->purpose) {
        // The goal names its NPC among the main scene's map units; without a
        // map it has none to name.
        AppDelegate* app = sharedAppDelegate();
        const SceneWithRole* world =
            app ? AppDelegate::getSceneHooks()->getMainWorldScene(app->getMainScene()) : nullptr;
        const NavigateNpcMap none;
        record->purpose->GetNavigateRefs(world ? world->m_Populaces : none, target);
    }

    // The kind says how to read the target: the first group treats its guid as an NPC, the second
    // treats its value as the id of a battle stage level. Other kinds keep the picture chosen so
    // far.
    switch (target.kind) {
        case 0: case 1: case 2: case 4: case 5: case 6: {
            const PopulaceAttribute* npc = findNpc(target.target);
            // An NPC without a head icon must not blank the fallback picture.
            if (npc && !npc->HeadIcon.IsEmpty()) picture = npc->HeadIcon;
            break;
        }
        case 3: case 8: case 9: {
            const BattleStageDLevelAttribute* level =
                AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
                    "db/BattleStageDLevelAttribute.xml")
                    .FindAttribute(target.GetValueNumber());
            if (!level) break;
            // The icon belongs to the stage, not to the level, so it is reached through the
            // level's OwnerStage.
            if (const BattleStageAttribute* stage =
                    AttributeContent::__LoadAttributeList__<BattleStageAttribute>("db/BattleStageAttribute.xml")
                        .FindAttribute(level->OwnerStage))
                picture = stage->StageIcon;
            target.target = level->RefPopulace;
            // An NPC record takes precedence. Only a guid that is no NPC but is listed in
            // CounterpartData turns the target into a function. Changing the kind here does not
            // run the switch again; it is read afterwards, when the holder is scaled.
            if (!findNpc(target.target) &&
                AttributeContent::__LoadAttributeList__<CounterpartData>("db/CounterpartData.xml")
                    .FindAttributeByGuid(target.target)) {
                target.kind = kKindFunction;
                target.SetValueNumber(kCounterpartRuleRow);
                // The row index has to be below the table size; with a shorter table the stage
                // icon stays.
                if (theAtt.mainBtnOpenRules.size() > kCounterpartRuleRow)
                    picture = theAtt.mainBtnOpenRules[kCounterpartRuleRow].text5;
            }
            break;
        }
        default:
            break;
    }

    // A layout without the holder shows no picture, and the update still succeeds.
    if (cocos2d::CCNode* holder = NodeUtil::getDeepChildByTag(this, kPictureTag)) {
        NodeUtil::createBgImageNoDelay(holder, picture.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
        holder->setVisible(true);
        const cocos2d::CCSize size = holder->getContentSize();
        // Stretches the holder to kFunctionPictureSize on each axis separately, so a size of 120
        // by 60 gets different factors. The size tests prevent a division by zero. The content
        // size does not include the scale, so repeated updates do not add up.
        if (target.kind == kKindFunction && size.width > 0 && size.height > 0) {
            holder->setScaleX(kFunctionPictureSize / size.width);
            holder->setScaleY(kFunctionPictureSize / size.height);
        } else {
            // The control is reused from mission to mission, so the scale left by an earlier
            // function picture has to be undone.
            holder->setScale(1.0f);
        }
    }
    return true;
}

unsigned int MainMissionTrackCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                       cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    // Needs both a target and a selector, since calling through a null member pointer is
    // undefined. The control passes itself, which lets the listener tell who was clicked.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    // The return value does not depend on enabled: a disabled control still answers for its events
    // and just does not call the listener.
    return event & getTouchFlags();
}

}  // namespace Tessarine

/*
 * Shows one famous person, chosen by m_Guid, with portrait, relation bars, the way to meet them,
 * skill slots and stat bonuses. The dialog is reused: setVisible(true) calls refreshAll, and each
 * update method reads the person again through person() or record(), so changing m_Guid and
 * refreshing is enough to switch most of the view. Persons the hero has not met are drawn from a
 * substitute unit or the table record and keep a dark portrait. Gifts, visits and skill
 * descriptions are handed to other layers, two of them created on first use. When a reward is
 * earned, GetGoodsEffect plays a picture and EffectCallBack then unlocks the slots and announces
 * what was gained.
 */
#include "ui/screens/hero/FamousInfoLayer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "battle/BattleData.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "map/ShapeFunction.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/SkillRules.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMFamousUnit.h"

namespace Tessarine {

namespace famousinfolayer_detail {

using kdx_singlebyte::XString;

const char* const kNoHeroLog = "FamousInfoLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kNoBarLog = "FamousInfoLayer::initAfterCreate() pProgress fail";

// Parts of the panel and the dialog.
constexpr int kNameTag = 6;
constexpr int kRelationTextTag = 7;
constexpr int kStateTag = 8;
constexpr int kHeadTag = 13;
constexpr int kQualityTag = 151;
constexpr int kHeadBgTag = 2000;
constexpr int kHeadBarTag = 1;
constexpr int kRelationPart = 1003;
constexpr int kNothingPart = 1121;
constexpr int kDescTag = 1224;
constexpr int kWayCaptionTag = 1117;
constexpr int kWayMarkTag = 1125;
constexpr int kOtherWayTag = 1126;
// Stage texts sit two tags apart and stage bars one apart, so stage 3 has text 1214 and bar 1219.
// updateData works out the stage from the text tag, which means this spacing must match the
// layout.
constexpr int kFirstStageTextTag = 1210;  // 1210, 1212, 1214, 1216
constexpr int kFirstStageBarTag = 1217;   // 1217..1220
constexpr int kStageCount = 4;
constexpr int kFirstGoodsTargetTag = 1202;
constexpr int kLockTag = 7;
constexpr int kLockTextTag = 8;
constexpr int kGotTag = 9;
constexpr int kHeadImageTag = 1235;
// Pictures made by the dialog: never found by a tag search.
constexpr int kImageTag = -3;
constexpr int kImageZ = -2;
constexpr float kBarSeconds = 1.0f;
constexpr int kEffectDepth = 1000;
// Size limit for both picture arrays. It guards indexing by Quality and also by relation state, as
// the main bar takes its picture from m_BarImages by state.
constexpr unsigned int kQualityCount = 6;
// The bar picture of a state is drawn at this size.
const cocos2d::CCSize kBarSize(160.0f, 30.0f);
// The stretchable head bar: its picture and the caps of its nine slices.
const cocos2d::CCRect kHeadBarRect(0.0f, 0.0f, 33.0f, 32.0f);
const cocos2d::CCRect kHeadBarCaps(13.0f, 13.0f, 6.0f, 6.0f);
const cocos2d::CCRect kNoMargins(0.0f, 0.0f, 0.0f, 0.0f);
// Stats shown as plain attack.
constexpr int kPhysicAttack = 4;
constexpr int kMagicAttack = 6;
constexpr int kStatCount = 14;
// Obtaining ways of a record.
constexpr uint32_t kByMission = 0;
// Any other way is treated as "other source" by updateData, and btnVisit ignores it.
constexpr uint32_t kByVisit = 1;

// The parts updateDatas(-1) refreshes, in order.
const int kAllParts[] = {kNameTag,          kRelationPart,         kNothingPart,          kDescTag,
                         FamousInfoLayer::kWayLabelTag, kStateTag, kFirstStageTextTag,    kFirstStageTextTag + 2,
                         kFirstStageTextTag + 4,        kFirstStageTextTag + 6,           kQualityTag,
                         FamousInfoLayer::kVisitButtonTag};

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildOfClassByTag<T>(root, tag);
}

void Show(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

void SetText(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = Find<CTTFLabel>(root, tag)) label->setString(text);
}

void SetButtonText(cocos2d::CCNode* root, int tag, const char* source) {
    if (CMenuTTFLabel* button = Find<CMenuTTFLabel>(root, tag)) button->setString(__language_translate_utf8(source));
}

// Slides the bar from where it stands now to percent. The running action is stopped first,
// otherwise two of them would set the percentage in turn; a null bar is accepted, so callers can
// pass a failed look-up.
void MoveBar(CProgressTimer* bar, float percent) {
    if (!bar) return;
    bar->stopAllActions();
    bar->runAction(cocos2d::CCProgressFromTo::create(kBarSeconds, bar->getPercentage(), percent));
}

// A default guid means that the entry names no item and gives null without touching the table.
// EffectCallBack also relies on null for guids that are not items.
const ItemAttribute* ItemByGuid(const _GUID& guid) {
    if (guid == _GUID()) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The roster the dialog belongs to: its parent, else the main game layer's.
CFamousLayer* Roster(cocos2d::CCNode* dialog) {
    // The parent chain is tried first, so a dialog opened inside a roster talks to that roster.
    // The result can be null when there is no main layer either, and each caller checks.
    for (cocos2d::CCNode* node = dialog ? dialog->getParent() : nullptr; node; node = node->getParent())
        if (CFamousLayer* roster = dynamic_cast<CFamousLayer*>(node)) return roster;
    CMainGameLayer* main = MainLayer();
    return main ? main->getFamousLayer() : nullptr;
}

// Colours the picture stored under tag, if it is there and can be coloured at all; otherwise
// nothing happens.
void SetTint(cocos2d::CCNode* holder, int tag, const cocos2d::ccColor3B& colour) {
    cocos2d::CCNode* image = holder ? NodeUtil::getBgImg(holder, tag) : nullptr;
    if (cocos2d::CCRGBAProtocol* tinted = dynamic_cast<cocos2d::CCRGBAProtocol*>(image)) tinted->setColor(colour);
}

}  // namespace famousinfolayer_detail

const char* const FamousInfoLayer::kLayoutPath = "ui/config/ui_config_famous_info_layer.xml";
const char* const FamousInfoLayer::kGiftLayoutPath = "ui/config/ui_config_advancedfamous_layer.xml";
const char* const FamousInfoLayer::kSkillDescPath = "ui/config/ui_config_itemdesc.xml";

FamousInfoLayer::FamousInfoLayer()
    : m_Guid(),
      m_pPanel(nullptr),
      m_pProgress(nullptr),
      m_pGiftButton(nullptr),
      m_pGiftLayer(nullptr),
      m_pSkillDesc(nullptr),
      m_pVisitLayer(nullptr),
      m_pCountdown(nullptr),
      m_nGiftPresses(0),
      m_pListenerTarget(nullptr),
      m_pListener(nullptr),
      m_pLearnedSkill(nullptr),
      m_bTeaching(false) {}

// The skill event holds a delegate to this object, so it has to be removed before the object goes.
// The weak pointer remembers the very subject subscribed to, even if the hero has since got
// another one, and lock() gives null if that subject is already gone.
FamousInfoLayer::~FamousInfoLayer() {
    if (stl::shared_ptr<QMSkillSubject> skills = m_wpSkills.lock())
        skills->event -= QMSkillSubject::SkillEvent::DelegateType(this, &FamousInfoLayer::OnSkillChanged);
    m_wpSkills = stl::weak_ptr<QMSkillSubject>();
    m_pHero = stl::shared_ptr<QMHeroUnit>();
    for (kdx_singlebyte::XString& image : m_HeadBg) image = kdx_singlebyte::XString();
    for (kdx_singlebyte::XString& image : m_BarImages) image = kdx_singlebyte::XString();
}

FamousInfoLayer* FamousInfoLayer::create() {
    FamousInfoLayer* layer = new FamousInfoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- building ----

bool FamousInfoLayer::initAfterCreate() {
    using namespace famousinfolayer_detail;
    // The hero and the panel are required and their absence fails the creation. The relation bar
    // is not: it is only logged, and later code tests m_pProgress before use.
    AppDelegate* app = sharedAppDelegate();
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!m_pHero) {
        cocos2d::CCLog("%s", kNoHeroLog);
        return false;
    }
    m_pPanel = NodeUtil::getDeepChildByTag(this, kPanelTag);
    if (!m_pPanel) return false;
    m_pProgress = Find<CProgressTimer>(m_pPanel, kBarTag);
    if (!m_pProgress) cocos2d::CCLog("%s", kNoBarLog);

    m_pGiftButton = Find<CMenuTTFLabel>(m_pPanel, kGiftButtonTag);
    if (m_pGiftButton) {
        m_pGiftButton->setTarget(this, menu_selector(FamousInfoLayer::btnGiveGoods));
        m_pGiftButton->setString(__language_translate_utf8("送礼"));
    }

    // Done after the checks above, so a failed creation has nothing subscribed. Only a weak
    // pointer is kept, which leaves the subject's lifetime to the hero.
    if (m_pHero->skillSubject) {
        m_pHero->skillSubject->event += QMSkillSubject::SkillEvent::DelegateType(this, &FamousInfoLayer::OnSkillChanged);
        m_wpSkills = m_pHero->skillSubject;
    }

    CFamousLayer::InitQualityColor();
    for (unsigned int q = 0; q < kQualityCount; ++q) {
        // The lists may be shorter than six. Missing entries stay empty strings, and the drawing
        // code skips an empty picture name.
        if (q < CFamousLayer::m_QualityColorHeadBg.size()) m_HeadBg[q] = CFamousLayer::m_QualityColorHeadBg[q];
        if (q < CFamousLayer::m_QualityProgressColorBg.size())
            m_BarImages[q] = CFamousLayer::m_QualityProgressColorBg[q];
    }

    // The slot icons answer with the slot's tag.
    for (int i = 0; i < kSlotCount; ++i) {
        cocos2d::CCNode* slot = NodeUtil::getDeepChildByTag(this, kFirstSlotTag + i);
        ItemIconCtl* icon = slot ? Find<ItemIconCtl>(slot, kSlotIconTag) : nullptr;
        if (!icon) continue;
        // The icon gives up its layout tag for the tag of its slot. The click then tells ItemClick
        // which slot was hit, and InitSkillIcon has to look for the icon under this new tag, not
        // under kSlotIconTag.
        icon->setTag(kFirstSlotTag + i);
        icon->clickEvent += KDX::Delegate<void(int, unsigned int)>(
            [this](int tag, unsigned int kind) { ItemClick(static_cast<int>(kind), tag); });
    }

    // The countdown is optional. When it runs out it calls VisitTimeEnd, which passes the end of
    // the visit on to the subject.
    m_pCountdown = Find<TimeCountCtl>(this, kCountdownTag);
    if (m_pCountdown)
        m_pCountdown->setListener(this, static_cast<TimeCountCtl::EndHandler>(&FamousInfoLayer::VisitTimeEnd));
    return true;
}

cocos2d::SEL_MenuHandler FamousInfoLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    const kdx_singlebyte::XString key(name);
    if (key == "btnGO") return menu_selector(FamousInfoLayer::btnGo);
    if (key == "btnVisit") return menu_selector(FamousInfoLayer::btnVisit);
    if (key == "btnskillicon0") return menu_selector(FamousInfoLayer::btnskillicon0);
    return nullptr;
}

void FamousInfoLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

unsigned int FamousInfoLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                   cocos2d::CCTouch* touch) {
    return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
}

// Stores a single callback that runs when the dialog is next hidden. The target is not retained
// here, so it must still exist at that moment; a second call replaces the first.
void FamousInfoLayer::setListener(cocos2d::CCObject* target, void (cocos2d::CCObject::*member)()) {
    m_pListenerTarget = target;
    m_pListener = member;
}

// ---- showing ----

void FamousInfoLayer::setVisible(bool visible) {
    // The base class is switched first in both directions. Showing refreshes the whole view, while
    // hiding puts back the state that the next showing starts from and then runs the stored
    // listener.
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        refreshAll();
        // Has to follow refreshAll, which shows the countdown for a person still to be visited.
        // This call hides it until UpdateVisitTime reports a visit under way.
        VisitEvent(false);
        UpdateFamousBD();
        famousinfolayer_detail::Show(this, kShownNodeTag, true);
        if (m_pGiftButton) m_pGiftButton->setString(__language_translate_utf8("送礼"));
        CLeadInfoLayer::Close(nullptr);
        // The guide step is saved only if ShowLead says it was shown, so a step that could not
        // appear now gets another chance.
        if (CLeadInfoLayer::ShowLead(kGuideShowStep, this, nullptr)) CLeadInfoLayer::SaveLeadInfo(kGuideShowStep);
        return;
    }
    if (m_pGiftLayer && m_pGiftLayer->isVisible()) m_pGiftLayer->setVisible(false);
    // The bar goes back to zero because MoveBar starts from the current percentage; the next
    // person's bar then fills from empty instead of sliding from this person's value.
    if (m_pProgress) {
        m_pProgress->stopAllActions();
        m_pProgress->setPercentage(0.0f);
    }
    // btnGiveGoods opens on even counts. Since the gift layer was just hidden, the count must
    // return to zero or the next press would try to close it.
    m_nGiftPresses = 0;
    if (m_pSkillDesc) m_pSkillDesc->close();
    CLeadInfoLayer::Close(nullptr);
    // One call: cleared before it runs, so the listener may set a new one.
    cocos2d::CCObject* target = m_pListenerTarget;
    void (cocos2d::CCObject::*member)() = m_pListener;
    m_pListenerTarget = nullptr;
    m_pListener = nullptr;
    if (target && member) (target->*member)();
}

// Redraws everything that depends on m_Guid except the bonus rows and the visit state, so m_Guid
// has to be set beforehand. The steps are independent of the hero having met the person.
void FamousInfoLayer::refreshAll() {
    updateDataHeadbg();
    InitSkillIcon();
    updateDatas(-1);
    UpdateSkillLock();
    UpdateRelation();
    InitFamousIcon();
}

CFamousPersonSubject* FamousInfoLayer::subject() const { return m_pHero ? m_pHero->famousSubject.get() : nullptr; }

// Gives the hero's own unit for a person already met, or else what GetNotFamousUnit offers for the
// guid. The pointer is borrowed from the subject and can be null, so it should be fetched anew
// rather than stored.
const QMFamousUnit* FamousInfoLayer::person() const {
    CFamousPersonSubject* famous = subject();
    if (!famous) return nullptr;
    // The look-up by id leaves the roster's chosen dynasty alone.
    const FamousAttribute* found = CFamousPersonSubject::getAttriFamous(m_Guid);
    if (const QMFamousUnit* known = found ? famous->getUnitByID(found->ID) : nullptr) return known;
    return famous->GetNotFamousUnit(m_Guid);
}

// Prefers the record attached to the unit and falls back to the table, so it can still answer when
// there is no hero or no unit. Methods that need only fixed data use this instead of person().
const FamousAttribute* FamousInfoLayer::record() const {
    const QMFamousUnit* unit = person();
    if (unit && unit->record) return unit->record;
    return CFamousPersonSubject::getAttriFamous(m_Guid);
}

namespace famousinfolayer_detail {

// Met means that the roster has a unit under the record's ID. The substitute unit from person()
// does not count, which is why callers ask here instead of testing person() for null.
bool Acquainted(const CFamousPersonSubject* famous, const FamousAttribute* record) {
    return famous && record && famous->getUnitByID(record->ID);
}

// The obtaining way lives on the person; a person without a unit uses its record's.
void Way(const QMFamousUnit* unit, const FamousAttribute* record, uint32_t& type, uint32_t& id) {
    // Returns the way in type and id. What id refers to depends on type: a mission for kByMission,
    // another person for kByVisit. With neither source both are 0, and as 0 is also kByMission,
    // callers check the person or record themselves.
    if (unit) {
        type = unit->m_nType;
        id = unit->m_nID;
    } else if (record) {
        type = record->m_nType;
        id = record->m_nID;
    } else {
        type = id = 0;
    }
}

}  // namespace famousinfolayer_detail

// Refreshes one part, or all of them for -1. The list holds no -1, so the two methods can call
// each other without looping.
void FamousInfoLayer::updateDatas(int part) {
    if (part != -1) {
        updateData(part);
        return;
    }
    for (int tag : famousinfolayer_detail::kAllParts) updateData(tag);
}

void FamousInfoLayer::updateData(int part) {
    using namespace famousinfolayer_detail;
    if (part == -1) {
        updateDatas(-1);
        return;
    }
    // Unlike record(), this needs a unit with a record, because the relation numbers live on the
    // unit. If either is missing, the controls keep their present content.
    const QMFamousUnit* unit = person();
    const FamousAttribute* rec = unit ? unit->record : nullptr;
    if (!unit || !rec || !m_pPanel) return;
    CFamousPersonSubject* famous = subject();
    const uint32_t state = unit->relationState;
    const uint32_t value = unit->relation;

    switch (part) {
        case kNameTag:
            if (CTTFLabel* label = Find<CTTFLabel>(m_pPanel, kNameTag)) {
                label->setString(rec->Name.c_str());
                if (rec->Quality < CFamousLayer::m_vecColor.size()) label->setColor(CFamousLayer::m_vecColor[rec->Quality]);
            }
            return;
        case kStateTag:
            SetText(m_pPanel, kStateTag, CFamousLayer::GetFamousStateString(state).c_str());
            return;
        case kQualityTag:
            if (rec->Quality < kQualityCount && !m_HeadBg[rec->Quality].IsEmpty())
                if (cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(m_pPanel, kQualityTag))
                    NodeUtil::createBgImage(frame, m_HeadBg[rec->Quality].c_str(), kNoMargins, kImageZ, kImageTag,
                                            false, false);
            return;
        case kRelationPart: {
            if (!m_pProgress) return;
            // The threshold belongs to the current state, so the bar measures progress within that
            // state and not over the whole relation. The picture is chosen by state as well, and
            // its size is set again after the sprite is swapped.
            const uint32_t threshold = CFamousPersonSubject::GetRelationValue(rec->ID, state);
            MoveBar(m_pProgress, CFamousLayer::RelationPercent(value, threshold));
            SetText(m_pPanel, kRelationTextTag,
                    CFamousLayer::RelationText(__language_translate_format_utf8("%d/%d"), value, threshold).c_str());
            if (state < kQualityCount && !m_BarImages[state].IsEmpty())
                if (cocos2d::CCSprite* picture = cocos2d::CCSprite::create(m_BarImages[state].c_str())) {
                    m_pProgress->setSprite(picture);
                    m_pProgress->setContentSize(kBarSize);
                }
            return;
        }
        case kFirstStageTextTag:
        case kFirstStageTextTag + 2:
        case kFirstStageTextTag + 4:
        case kFirstStageTextTag + 6: {
            // Turns the text tag into a stage from 1 to 4: 1214 gives (1214 - 1210) / 2 + 1 = 3.
            // For a person in state 3, stages 1 and 2 are full, stage 3 shows the real value and
            // stage 4 shows 0 with an empty bar.
            const uint32_t stage = static_cast<uint32_t>((part - kFirstStageTextTag) / 2 + 1);
            const uint32_t threshold = CFamousPersonSubject::GetRelationValue(rec->ID, stage);
            uint32_t shown = 0;
            float percent = 0.0f;
            if (state == stage) {
                shown = value;
                percent = CFamousLayer::RelationPercent(value, threshold);
            } else if (state > stage) {
                shown = threshold;
                percent = 100.0f;
            }
            SetText(this, part, CFamousLayer::RelationText("%d/%d", shown, threshold).c_str());
            MoveBar(Find<CProgressTimer>(this, kFirstStageBarTag + static_cast<int>(stage) - 1), percent);
            return;
        }
        case kDescTag:
            SetText(m_pPanel, kDescTag, rec->sSdesc.c_str());
            return;
        case kWayLabelTag: {
            uint32_t type = 0;
            uint32_t id = 0;
            Way(unit, rec, type, id);
            XString text;
            // Each branch sets the visibility of both the way label and the other-way label,
            // because the previous person may have used a different branch. A visit names the
            // person to go through in red; a mission shows a sentence in the other label.
            if (type == kByVisit) {
                Show(m_pPanel, kWayCaptionTag, true);
                Show(m_pPanel, kWayMarkTag, true);
                Show(m_pPanel, kWayLabelTag, true);
                Show(m_pPanel, kOtherWayTag, false);
                if (const FamousAttribute* by = CFamousPersonSubject::getAttriFamousById(id)) text = by->Name;
                SetButtonText(m_pPanel, kVisitButtonTag, "委托寻访");
                if (CTTFLabel* label = Find<CTTFLabel>(m_pPanel, kWayLabelTag))
                    label->setColor(cocos2d::ccc3(255, 0, 0));
            } else if (type == kByMission) {
                Show(m_pPanel, kWayCaptionTag, false);
                Show(m_pPanel, kWayMarkTag, false);
                const MissionAttribute* mission =
                    AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml")
                        .FindAttribute(id);
                text.Format(__language_translate_format_utf8("(任务:%s)结识(%s)"),
                            mission ? mission->Name.c_str() : "", rec->Name.c_str());
                SetButtonText(m_pPanel, kVisitButtonTag, "查看任务");
                Show(m_pPanel, kWayLabelTag, false);
                Show(m_pPanel, kOtherWayTag, true);
                SetText(m_pPanel, kOtherWayTag, text.c_str());
            } else {
                Show(m_pPanel, kWayLabelTag, false);
                Show(m_pPanel, kVisitButtonTag, false);
                Show(m_pPanel, kWayCaptionTag, false);
                Show(m_pPanel, kWayMarkTag, false);
                Show(m_pPanel, kOtherWayTag, true);
                SetText(m_pPanel, kOtherWayTag, __language_translate_utf8("其他来源"));
            }
            // Written in all three cases, so the label never keeps the name from an earlier
            // person, even while it is hidden.
            SetText(m_pPanel, kWayLabelTag, text.c_str());
            return;
        }
        case kVisitButtonTag: {
            uint32_t type = 0;
            uint32_t id = 0;
            Way(unit, rec, type, id);
            // The button makes sense only for somebody not yet met who is reached by a visit. The
            // countdown follows it here, and VisitEvent may hide it afterwards.
            const bool visible = !Acquainted(famous, rec) && type == kByVisit;
            Show(m_pPanel, kVisitButtonTag, visible);
            if (m_pCountdown) m_pCountdown->setVisible(visible);
            return;
        }
        default:
            return;
    }
}

void FamousInfoLayer::updateDataHeadbg() {
    using namespace famousinfolayer_detail;
    const FamousAttribute* rec = record();
    cocos2d::CCNode* holder = m_pPanel ? NodeUtil::getDeepChildByTag(m_pPanel, kHeadBgTag) : nullptr;
    if (!rec || !holder) return;
    // This test comes before the arrays are indexed below, so Quality is known to be under 6
    // there. Persons already met get a frame by quality, and a picture name that is empty leaves
    // the present one in place.
    if (!Acquainted(subject(), rec) || rec->Quality >= kQualityCount) {
        // The dialog is reused: a stranger keeps no earlier person's frame.
        if (cocos2d::CCNode* old = NodeUtil::getBgImg(holder, kImageTag)) old->removeFromParentAndCleanup(true);
        cocos2d::CCNode* bar = holder->getChildByTag(kHeadBarTag);
        if (cocos2d::CCNode* old = bar ? NodeUtil::getBgImg(bar, kImageTag) : nullptr)
            old->removeFromParentAndCleanup(true);
        return;
    }
    if (!m_HeadBg[rec->Quality].IsEmpty())
        NodeUtil::createBgImage(holder, m_HeadBg[rec->Quality].c_str(), kNoMargins, kImageZ, kImageTag, false, false);
    cocos2d::CCNode* bar = holder->getChildByTag(kHeadBarTag);
    if (bar && !m_BarImages[rec->Quality].IsEmpty())
        NodeUtil::createBgImage(bar, m_BarImages[rec->Quality].c_str(), kHeadBarRect, kHeadBarCaps, kNoMargins,
                                kImageZ, kImageTag, false);
}

void FamousInfoLayer::InitFamousIcon() {
    using namespace famousinfolayer_detail;
    const FamousAttribute* rec = record();
    cocos2d::CCNode* holder = m_pPanel ? NodeUtil::getDeepChildByTag(m_pPanel, kHeadTag) : nullptr;
    if (!rec || !holder || rec->ICONWAYS.IsEmpty()) return;
    // The portrait is placed twice under different tags, the second one z step higher, so it
    // covers the first. Only the second is tinted, and it has to be in place before SetTint looks
    // for it.
    NodeUtil::createBgImage(holder, rec->ICONWAYS.c_str(), kNoMargins, kImageZ, kImageTag, false, false);
        NodeUtil::createBgImageNoDelay(holder, rec->ICONWAYS.c_str(), kNoMargins, kImageZ + 1, kHeadImageTag, false);
    // A stranger's head is a black shape.
    SetTint(holder, kHeadImageTag, Acquainted(subject(), rec) ? cocos2d::ccc3(255, 255, 255) : cocos2d::ccc3(0, 0, 0));
}

// ---- relation ----

void FamousInfoLayer::UpdateRelation() {
    using namespace famousinfolayer_detail;
    // Refreshes the four stages, the state text and the gift layer if it exists. The main bar is
    // not touched here; updateData handles it as a part of its own.
    for (int k = 0; k < kStageCount; ++k) updateData(kFirstStageTextTag + 2 * k);
    updateData(kStateTag);
    if (m_pGiftLayer) m_pGiftLayer->updateRelation();
}

void FamousInfoLayer::SetEffect() {
    if (!m_pProgress || !m_pGiftLayer) return;
    m_pGiftLayer->updateRelation();
    // Finds the tip of the filled part: a bar at x = 100 with a box 160 wide and 25 percent full
    // gives 100 + 40 = 140. The box takes scaling into account, while the raw content size would
    // not.
    const cocos2d::CCRect box = m_pProgress->boundingBox();
    cocos2d::CCPoint tip = m_pProgress->getPosition();
    tip.x += box.size.width * m_pProgress->getPercentage() / 100.0f;
    cocos2d::CCNode* parent = m_pProgress->getParent();
    // The position is in the parent's space, so the parent must do the conversion; asking the bar
    // itself would add its offset twice.
    cocos2d::CCPoint world = parent ? parent->convertToWorldSpace(tip) : tip;
    m_pGiftLayer->SetEffect(&world);
}

// ---- visits ----

void FamousInfoLayer::VisitEvent(bool started) {
    using namespace famousinfolayer_detail;
    // Switches the button text and the countdown between idle and visiting. A person already met
    // never gets the countdown, whatever started says.
    if (m_pPanel) SetButtonText(m_pPanel, kVisitButtonTag, started ? "寻访中..." : "委托寻访");
    if (!m_pCountdown) return;
    m_pCountdown->setVisible(started && !Acquainted(subject(), record()));
}

void FamousInfoLayer::UpdateVisitTime(unsigned int id, unsigned int seconds) {
    uint32_t type = 0;
    uint32_t wayId = 0;
    // The id is compared with the way's id, so it names the person being visited and not the one
    // on display. Reports for somebody else are dropped.
    famousinfolayer_detail::Way(person(), record(), type, wayId);
    if (!record() || wayId != id) return;
    if (m_pCountdown) {
        m_pCountdown->setVisible(true);
        m_pCountdown->setSecs(seconds, 1, 0);
    }
    // Called last because it has the final word on visibility: if the person has been met in the
    // meantime, the countdown shown above is hidden again.
    VisitEvent(true);
}

void FamousInfoLayer::VisitTimeEnd() {
    if (CFamousPersonSubject* famous = subject()) famous->EndVisit(m_Guid);
}

void FamousInfoLayer::btnVisit(cocos2d::CCObject*) {
    using namespace famousinfolayer_detail;
    CFamousPersonSubject* famous = subject();
    const FamousAttribute* rec = record();
    if (!famous || !rec) return;
    uint32_t type = 0;
    uint32_t id = 0;
    // The way decides what the button does: a mission opens the mission dialog, a visit continues
    // below, and any other way ends here.
    Way(person(), rec, type, id);
    if (type == kByMission) {
        if (CMainGameLayer* main = MainLayer()) main->openMissionDialog();
        return;
    }
    if (type != kByVisit) return;
    const FamousAttribute* by = CFamousPersonSubject::getAttriFamousById(id);
    if (!by) return;
    // The go-between must be known before a visit can start. Otherwise the dialog turns to that
    // person and stays open, and pressing again can lead one link further back: for A through B
    // through C, the first press shows B and the next may show C.
    if (!Acquainted(famous, by)) {
        // The person to visit first is shown instead.
        m_Guid = by->Guid;
        refreshAll();
        return;
    }
    // Looked up before closing because the search climbs this dialog's parents, and closing may
    // detach it. From the close onward only local variables are used.
    CFamousLayer* roster = Roster(this);
    btnCloseCallback(nullptr);
    CMainGameLayer* main = MainLayer();
    if (!main) return;
    main->openFamousDialog();
    // If no roster was found earlier, opening the dialog may have made one, so the main layer is
    // asked again.
    if (!roster) roster = main->getFamousLayer();
    if (!roster) return;
    roster->SetTabIndex(1);
    roster->btnTabNotMake(nullptr);
    // The roster's page is the one SetVisitLayer gave this dialog; read from the
    // roster since the close above may have released this dialog.
    if (CFamousVisitLayer* visit = roster->getVisitLayer())
        visit->btnClickVisit(static_cast<int>(id), CFamousVisitLayer::kVisitEvent);
}

// ---- skills and goods ----

bool FamousInfoLayer::InitSkillIcon() {
    using namespace famousinfolayer_detail;
    // Entry i of the person's skill list belongs to slot i, and slots beyond the list are hidden.
    // A slot missing from the layout ends the work with false, leaving later slots as they were.
    const std::vector<CFamousPersonSubject::Skill> entries = CFamousPersonSubject::getSkillForGuid(m_Guid);
    for (int i = 0; i < kSlotCount; ++i) {
        const int tag = kFirstSlotTag + i;
        cocos2d::CCNode* slot = NodeUtil::getDeepChildByTag(this, tag);
        if (!slot) return false;
        const bool used = static_cast<size_t>(i) < entries.size();
        slot->setVisible(used);
        if (!used) continue;
        const CFamousPersonSubject::Skill& entry = entries[static_cast<size_t>(i)];
        ItemIconCtl* icon = Find<ItemIconCtl>(slot, tag);
        // Goods come first: an entry that names both an item and a skill is shown as the item. If
        // neither is found in its table, the slot stays visible with its former icon and name.
        if (const ItemAttribute* item = ItemByGuid(entry.goods)) {
            if (icon) icon->setItemAtt(item, 0);
            SetText(slot, kSlotNameTag, item->Name.c_str());
        } else if (const SkillAttribute* skill = skillrules::RecordOf(entry.skill)) {
            if (icon) icon->setItemIcon(skill->IconPath);
            SetText(slot, kSlotNameTag, skill->Name.c_str());
        }
    }
    return true;
}

void FamousInfoLayer::UpdateSkillLock() {
    using namespace famousinfolayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!famous || !m_pHero || !m_pHero->skillSubject) return;
    const std::vector<CFamousPersonSubject::Skill> entries = CFamousPersonSubject::getSkillForGuid(m_Guid);
    for (int i = 0; i < kSlotCount; ++i) {
        cocos2d::CCNode* slot = NodeUtil::getDeepChildByTag(this, kFirstSlotTag + i);
        cocos2d::CCNode* lock = slot ? slot->getChildByTag(kLockTag) : nullptr;
        cocos2d::CCNode* lockText = slot ? slot->getChildByTag(kLockTextTag) : nullptr;
        cocos2d::CCNode* got = slot ? slot->getChildByTag(kGotTag) : nullptr;
        if (!lock || !lockText || !got) continue;
        // All three parts are hidden first, so slots without an entry, and entries that name
        // neither goods nor a skill, end up with no lock and no mark.
        lock->setVisible(false);
        lockText->setVisible(false);
        got->setVisible(false);
        if (static_cast<size_t>(i) >= entries.size()) continue;
        const CFamousPersonSubject::Skill& entry = entries[static_cast<size_t>(i)];
        const bool obtained = famous->IsGetGoods(m_Guid, static_cast<unsigned int>(i));
        if (entry.goods == _GUID() && entry.skill == _GUID()) continue;
        got->setVisible(obtained);
        lock->setVisible(!obtained);
        lockText->setVisible(!obtained);
        // An entry without goods that has been obtained is a pure skill, and that is the case the
        // guide step explains.
        if (obtained && entry.goods == _GUID())
            if (CLeadInfoLayer::ShowLead(kGuideSkillStep, this, nullptr)) CLeadInfoLayer::SaveLeadInfo(kGuideSkillStep);
    }
}

void FamousInfoLayer::ItemClick(int, int tag) {
    // Turns the slot tag back into an index, which is checked against both the slots and the
    // person's list. Entries without a skill record, such as pure goods, open nothing.
    const int index = tag - kFirstSlotTag;
    if (index < 0 || index >= kSlotCount) return;
    const std::vector<CFamousPersonSubject::Skill> entries = CFamousPersonSubject::getSkillForGuid(m_Guid);
    if (static_cast<size_t>(index) >= entries.size()) return;
    const SkillAttribute* skill = skillrules::RecordOf(entries[static_cast<size_t>(index)].skill);
    if (!skill) return;
    // Created on the first click and reused afterwards. The clicked node is passed along with the
    // skill, and the content is set before the box is shown.
    if (!m_pSkillDesc) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pSkillDesc = ui ? ui->createLayerWithXmlByPath<SkillDescCtl>(kSkillDescPath, this) : nullptr;
        if (!m_pSkillDesc) return;
    }
    m_pSkillDesc->setSkill(skill, NodeUtil::getDeepChildByTag(this, tag));
    m_pSkillDesc->setVisible(true);
}

// Only remembers the skill if the person on display teaches it; the announcement waits for
// EffectCallBack. Events for other skills leave the remembered one in place.
void FamousInfoLayer::OnSkillChanged(SkillEventClassify, SkillClassify, unsigned int skillId, int) {
    const SkillAttribute* skill = skillrules::RecordOf(skillId);
    if (!skill) return;
    for (const CFamousPersonSubject::Skill& entry : CFamousPersonSubject::getSkillForGuid(m_Guid))
        if (entry.skill == skill->Guid) {
            m_pLearnedSkill = skill;
            return;
        }
}

void FamousInfoLayer::GetGoodsEffect() {
    using namespace famousinfolayer_detail;
    const QMFamousUnit* unit = person();
    const FamousAttribute* rec = unit ? unit->record : nullptr;
    if (!rec || !Acquainted(subject(), rec)) return;
    const uint32_t threshold = CFamousPersonSubject::GetRelationValue(rec->ID, unit->relationState);
    // Chooses the node the picture flies over, moving one further once the threshold is reached:
    // state 2 gives tag 1204 below the threshold and 1205 at or above it. States over 4 are
    // treated as 4, so the highest tag is 1207.
    const int tag = kFirstGoodsTargetTag + static_cast<int>(std::min<uint32_t>(unit->relationState, 4)) +
                    (unit->relation >= threshold ? 1 : 0);
    cocos2d::CCNode* target = NodeUtil::getDeepChildByTag(this, tag);
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    const kdx_singlebyte::XString effect = ui ? ui->get_ImgPath(kGoodsEffectImage) : kdx_singlebyte::XString();
    // Without a place or a picture the result is told at once.
    if (!target || effect.IsEmpty()) {
        EffectCallBack();
        return;
    }
    const cocos2d::CCSize size = target->getContentSize();
    // The picture is centred on the target, and EffectCallBack is handed over as the follow-up.
    // Both this path and the early one above therefore lead to the same announcement.
    ShapeFunction::AddDelayRemoveShapeEx(target, effect, cocos2d::CCPoint(size.width / 2, size.height / 2),
                                         kEffectDepth, 1.0f, false,
                                         cocos2d::CCCallFunc::create(this, callfunc_selector(FamousInfoLayer::EffectCallBack)));
}

void FamousInfoLayer::EffectCallBack() {
    using namespace famousinfolayer_detail;
    // The locks are refreshed before anything is announced, so the slots already match the message
    // when it appears.
    UpdateSkillLock();
    m_bTeaching = false;
    CFamousPersonSubject* famous = subject();
    const std::vector<_GUID> goods = famous ? famous->GetGoodsGuidList() : std::vector<_GUID>();
    // A skill counts as taught only if it was remembered by OnSkillChanged and its guid is in the
    // list of things gained. Either one alone is not enough, as the reward may be an item or the
    // skill may come from elsewhere.
    if (m_pLearnedSkill && std::find(goods.begin(), goods.end(), m_pLearnedSkill->Guid) != goods.end())
        m_bTeaching = true;
    if (m_bTeaching) {
        const FamousAttribute* rec = record();
        XString text;
        if (rec)
            text.Format(__language_translate_format_utf8("恭喜! 从(%s)处习得援助技能(%s)"), rec->Name.c_str(),
                        m_pLearnedSkill->Name.c_str());
        else
            text = __language_translate_utf8("恭喜！！技能传授成功！");
        if (CFamousLayer* roster = Roster(this)) roster->SetFamousSkillTabVisible(true);
        if (MessageLayer* box = MessageLayer::create(text.c_str(), MessageLayer::kResultFirst,
                                                     __language_translate_utf8("提示")))
            box->setBtnText(1, __language_translate_utf8("确定"));
        m_bTeaching = false;
    }
    AppDelegate* app = sharedAppDelegate();
    // The list can mix skills and items. Guids without an item record, such as that of the skill
    // announced above, are skipped, and each item found is shown with a count of 1. Without an
    // overlay no item can be shown, so the loop ends.
    for (const _GUID& guid : goods) {
        const ItemAttribute* item = ItemByGuid(guid);
        if (!item) continue;
        CMainGameFuncLayer* overlay =
            app ? AppDelegate::getSceneHooks()->getMainFuncLayer(app->getMainScene()) : nullptr;
        if (!overlay) return;
        overlay->awardItem(item->ID, 1);
    }
}

// ---- bonus rows ----

void FamousInfoLayer::CleanFamousBD() {
    for (int b = 0; b < kBonusRowCount; ++b) famousinfolayer_detail::Show(this, kFirstBonusRowTag + b, false);
}

void FamousInfoLayer::UpdateFamousBD() {
    using namespace famousinfolayer_detail;
    // Earlier rows are hidden first, even when no record is found, so the bonuses of one person
    // cannot remain under another.
    CleanFamousBD();
    const FamousAttribute* rec = record();
    if (!rec) return;
    int row = 0;
    // Rows are filled without gaps: if only stats 3 and 7 are positive, they take rows 0 and 1.
    // Zero and negative values are left out, and stats that no longer fit are dropped.
    for (int stat = 1; stat <= kStatCount && row < kBonusRowCount; ++stat) {
        const TPoint<long>* pair = rec->BD.Pair(stat);
        if (!pair || pair->x <= 0) continue;
        Show(this, kFirstBonusRowTag + row, true);
        // Physical and magic attack share one caption, so a person with both gets two rows with
        // the same name and separate values.
        const char* name = (stat == kPhysicAttack || stat == kMagicAttack) ? "攻击" : c_vBattleDataNames[stat];
        XString text;
        text.Format("%s", __language_translate_utf8(name));
        SetText(this, kFirstBonusLabelTag + 2 * row, text.c_str());
        // The value is a long but printed as an int, so it is capped at INT_MAX first; no lower
        // limit is needed because only positive values arrive here.
        text.Format("+%d", static_cast<int>(std::min<long>(pair->x, INT_MAX)));
        SetText(this, kFirstBonusLabelTag + 2 * row + 1, text.c_str());
        ++row;
    }
}

// ---- other buttons ----

void FamousInfoLayer::btnGo(cocos2d::CCObject*) {
    if (CMainGameLayer* main = famousinfolayer_detail::MainLayer()) main->openSkillDialog(-1, -1);
}

void FamousInfoLayer::btnskillicon0(cocos2d::CCObject*) {}

void FamousInfoLayer::btnGiveGoods(cocos2d::CCObject*) {
    CLeadInfoLayer::Close(nullptr);
    if (!m_pGiftLayer) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pGiftLayer = ui ? ui->createLayerWithXmlByPath<CFamousAdvancedRelationLayer>(kGiftLayoutPath, this) : nullptr;
        if (!m_pGiftLayer) return;
    }
    // The parity of the count decides: presses 0, 2 and 4 open the gift layer, 1 and 3 hide it,
    // and the button text names what the next press will do. A failed creation returns before the
    // count moves, so the next press tries to open again.
    if (m_nGiftPresses % 2 == 0) {
        // The person is set before the layer is shown, and on each opening, because m_Guid may
        // have changed since the last one.
        m_pGiftLayer->SetFamousGuid(m_Guid, _GUID());
        m_pGiftLayer->setVisible(true);
        if (m_pGiftButton) m_pGiftButton->setString(__language_translate_utf8("查看"));
    } else {
        m_pGiftLayer->setVisible(false);
        if (m_pGiftButton) m_pGiftButton->setString(__language_translate_utf8("送礼"));
    }
    ++m_nGiftPresses;
}

// ---- animations ----

void FamousInfoLayer::SetAnimate(const _GUID& personGuid, const _GUID& animation) {
    // Passes the animation on to the roster together with this dialog. It quietly does nothing if
    // the person is not in the table or no roster can be found.
    const FamousAttribute* rec = CFamousPersonSubject::getAttriFamous(personGuid);
    CFamousLayer* roster = famousinfolayer_detail::Roster(this);
    if (rec && roster) roster->SetSelfAnimateID(rec, this, animation);
}

// Starts the reward sequence: GetGoodsEffect shows the picture and EffectCallBack finishes with
// the messages.
void FamousInfoLayer::AnimateCallBack() { GetGoodsEffect(); }

}  // namespace Tessarine

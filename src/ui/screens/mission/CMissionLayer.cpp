/*
 * Shows the lead hero's accepted missions as a list, with a count and the chosen mission's title,
 * text and awards. subscribe hooks onMissionChanged to the mission subject's event, hiding the
 * screen unhooks it, and setVisible redoes list, selection and description on each show.
 * m_nSelectedId is the shared state, -1 meaning no selection; a clicked row sets it through
 * onMissionListUnitClicked, and the description and buttons read it. updateMissionList hides the
 * description, so updateMissionDesc has to run after it to bring it back.
 */
#include "ui/screens/mission/CMissionLayer.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace missionlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kRowTemplate = "mission_list_unit";
const char* const kAwardIconTemplate = "common_item_icon";
const char* const kNoNameText = "无任务名";
const char* const kNoContentText = "无";
const ItemIconClassify kAwardIconClassify = 4;

const MissionAttribute* FindMission(unsigned int id) {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml")
        .FindAttribute(id);
}

const ItemAttribute* FindItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttributeByGuid(guid);
}

// The lead hero's mission subject, or null.
stl::shared_ptr<QMMissionSubject> LeadSubject() {
    AppDelegate* app = sharedAppDelegate();
    QMHeroUnit* hero = app ? app->getLeadHero().get() : nullptr;
    return hero ? hero->missionSubject : stl::shared_ptr<QMMissionSubject>();
}

// Table amounts are unsigned; the value control takes an int.
int ClampAmount(uint32_t amount) {
    // 3000000000 becomes 2147483647; a plain cast would typically give a negative number.
    return amount > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(amount);
}

// Takes null so that optional parts, such as the award values, need no test at the call.
void Show(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

bool Fail(int tag) {
    cocos2d::CCLog("CMissionLayer::initAfterCreate faild : cannot find node by tag[%d]", tag);
    return false;
}

}  // namespace missionlayer_detail

const char* const CMissionLayer::kLayoutPath = "ui/config/ui_config_mission.xml";

static_assert(CMissionLayer::kMaxMissions == static_cast<int>(QMMissionSubject::c_MaxAccepted),
              "the count shows the subject's own limit");

CMissionLayer::CMissionLayer()
    : m_nSelectedId(-1),
      m_pList(nullptr),
      m_pCountLabel(nullptr),
      m_pTitleLabel(nullptr),
      m_pContentLabel(nullptr),
      m_pAwardExp(nullptr),
      m_pAwardMoney(nullptr),
      m_pAwardGrid(nullptr),
      m_pAwardIcons(),
      m_pSubject() {}

CMissionLayer::~CMissionLayer() {
    // The event holds a delegate with this object's address, which must be gone before the object
    // is.
    unsubscribe();
}

bool CMissionLayer::initAfterCreate() {
    using namespace missionlayer_detail;
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;

    // Members are set only once every required part is there: setVisible
    // takes a found list as a finished screen.
    CommonPageScroll* list = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kTagList));
    if (!list) return Fail(kTagList);
    CTTFLabel* count = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagCount));
    if (!count) return Fail(kTagCount);
    CTTFLabel* title = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagTitle));
    if (!title) return Fail(kTagTitle);
    CTTFLabel* content = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTagContent));
    if (!content) return Fail(kTagContent);
    // These two are optional: no Fail here, and later code tests them for null.
    IconValueCtl* exp = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kTagAwardExp));
    IconValueCtl* money = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kTagAwardMoney));
    CommonGrid* grid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kTagAwardGrid));
    if (!grid) return Fail(kTagAwardGrid);
    m_pList = list;
    m_pCountLabel = count;
    m_pTitleLabel = title;
    m_pContentLabel = content;
    m_pAwardExp = exp;
    m_pAwardMoney = money;
    m_pAwardGrid = grid;

    for (int i = 0; i < kAwardIconCount; ++i) {
        ItemIconCtl* icon =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtl>(kAwardIconTemplate, nullptr);
        if (!icon) continue;
        // The item popup opens beside the screen, not inside its panel.
        icon->setDescLayerParent(getParent());
        // Kept only if the grid accepted the icon; this pointer alone does not keep it alive.
        if (m_pAwardGrid->addUnit(icon, static_cast<unsigned int>(i), static_cast<unsigned int>(i), false))
            m_pAwardIcons[i] = icon;
    }
    m_pAwardGrid->placeUnits(false);

    m_nSelectedId = -1;
    subscribe();
    // The order matters: the rows must exist before the first can be selected, and the list update
    // hides the description that the last call shows.
    updateMissionList();
    selectFirstRowIfNone();
    updateMissionDesc(m_nSelectedId);
    return true;
}

void CMissionLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // The layout build may show the layer before its parts are found.
    if (!m_pList) return;
    if (!visible) {
        // Events are not followed while hidden; the rebuild on the next show makes up for what was
        // missed.
        unsubscribe();
        return;
    }
    subscribe();
    updateMissionList();
    selectFirstRowIfNone();
    updateMissionDesc(m_nSelectedId);
    // Last, because updateMissionList made new rows that know nothing of the selection.
    markRows(m_nSelectedId);
}

cocos2d::SEL_MenuHandler CMissionLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "GiveupCallback") == 0) return menu_selector(CMissionLayer::btnGiveupCallback);
    if (std::strcmp(name, "GotoCallback") == 0) return menu_selector(CMissionLayer::btnGotoCallback);
    return nullptr;
}

void CMissionLayer::onMissionListUnitClicked(unsigned int missionId) {
    if (!m_pList) return;
    const unsigned int count = m_pList->getUnitCounts();
    // The loop runs to the end, since the rows after the clicked one have to lose their mark too.
    for (unsigned int i = 0; i < count; ++i) {
        MissionListUnit* row = dynamic_cast<MissionListUnit*>(m_pList->getUnit(i));
        if (!row) continue;
        if (row->getMissionAttId() != missionId) {
            row->setChoose(false);
            continue;
        }
        row->setChoose(true);
        const int id = static_cast<int>(missionId);
        // An id that cannot be described, such as a mission the hero no longer holds, leaves
        // nothing selected.
        m_nSelectedId = updateMissionDesc(id) ? id : -1;
    }
}

void CMissionLayer::updateMissionList() {
    using namespace missionlayer_detail;
    resetMissionDesc(false);
    if (!m_pList) return;
    // Rows are rebuilt from nothing; m_nSelectedId is left alone, so a selection outlives the
    // rows.
    m_pList->clear();
    updateMissionCount();
    const stl::shared_ptr<QMMissionSubject> subject = LeadSubject();
    if (subject) {
        // A copy: the list is only read, but rows reach the subject while they are made.
        const QMMissionSubject::MissionList missions = subject->accepted;
        for (const stl::shared_ptr<QMMission>& mission : missions) {
            if (!IsMissionShown(mission.get())) continue;
            MissionListUnit* row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<MissionListUnit>(
                kRowTemplate, nullptr);
            if (!row) continue;
            row->setDelegate(this);
            row->initWithMissionAttId(mission->GetID());
            m_pList->addUnit(row, m_pList->getUnitCounts(), false, false);
        }
    }
    m_pList->placePages(true, true, 0);
}

bool CMissionLayer::updateMissionDesc(int missionId) {
    using namespace missionlayer_detail;
    const stl::shared_ptr<QMMissionSubject> subject = LeadSubject();
    // The sign is tested before the cast, as -1 would turn into the id 4294967295.
    const MissionAttribute* record =
        missionId < 0 ? nullptr : FindMission(static_cast<unsigned int>(missionId));
    // The table record is not enough: the hero must hold the mission as well, so one that was
    // dropped hides the description instead of showing old text.
    if (!record || !subject || !subject->LookforMission(record->ID)) {
        resetMissionDesc(false);
        return false;
    }
    resetMissionDesc(true);

    if (m_pTitleLabel) {
        const XString title = record->Name.IsEmpty() ? XString(__language_translate_utf8(kNoNameText))
                                                     : MissionTitleText(record);
        m_pTitleLabel->setString(title.c_str());
    }
    if (m_pContentLabel)
        m_pContentLabel->setString(record->Content.IsEmpty() ? __language_translate_utf8(kNoContentText)
                                                             : record->Content.c_str());
    if (m_pAwardExp) m_pAwardExp->setValue(ClampAmount(record->AwardExp));
    if (m_pAwardMoney) m_pAwardMoney->setValue(ClampAmount(record->AwardMoney));

    // The loop goes over the slots, not the awards: with 2 awards, slots 0 and 1 get items and any
    // later ones are cleared of the previous mission's.
    for (size_t i = 0; i < static_cast<size_t>(kAwardIconCount); ++i) {
        ItemIconCtl* icon = m_pAwardIcons[i];
        if (!icon) continue;
        icon->setIconClassify(kAwardIconClassify);
        if (i >= record->AwardItems.size()) {
            icon->setItemAtt(nullptr, 0);
            continue;
        }
        // An item the table does not know leaves the icon as it was.
        const std::pair<_GUID, int>& award = record->AwardItems[i];
        // A count of 5 stays 5; 0 or -3 becomes 0 instead of wrapping to a huge unsigned number.
        if (const ItemAttribute* item = FindItem(award.first))
            icon->setItemAtt(item, award.second > 0 ? static_cast<unsigned int>(award.second) : 0u);
    }
    return true;
}

void CMissionLayer::resetMissionDesc(bool visible) {
    using missionlayer_detail::Show;
    Show(m_pTitleLabel, visible);
    Show(m_pContentLabel, visible);
    Show(m_pAwardExp, visible);
    Show(m_pAwardMoney, visible);
    Show(m_pAwardGrid, visible);
}

void CMissionLayer::updateMissionCount() {
    using namespace missionlayer_detail;
    if (!m_pCountLabel) return;
    const stl::shared_ptr<QMMissionSubject> subject = LeadSubject();
    XString text;
    if (!subject) {
        text.Format("%d/%d", 0, kMaxMissions);
    } else {
        // The number comes from ShownMissionCount, not from the length of accepted, which may also
        // hold missions the list leaves out.
        text.Format("%u/%d", static_cast<unsigned int>(ShownMissionCount(*subject)), kMaxMissions);
    }
    m_pCountLabel->setString(text.c_str());
}

void CMissionLayer::onMissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int missionId,
                                     long) {
    if (!m_pList) return;
    switch (event) {
        case MissionEvent_Accepted:
        case MissionEvent_Completed:
            updateMissionList();
            break;
        // Takes out the single row rather than rebuilding, so the other rows keep their marks and
        // the current description stays when another mission was dropped.
        case MissionEvent_Dropped: {
            const unsigned int count = m_pList->getUnitCounts();
            for (unsigned int i = 0; i < count; ++i) {
                MissionListUnit* row = dynamic_cast<MissionListUnit*>(m_pList->getUnit(i));
                if (row && row->getMissionAttId() == missionId) {
                    // Removal changes the unit count and shifts positions, so the loop must stop
                    // here; count is no longer valid.
                    m_pList->removeUnit(i);
                    break;
                }
            }
            m_pList->placePages(true, true, 0);
            if (isSelected(missionId)) {
                // Cleared so that the next show selects the first row instead of a mission that is
                // gone.
                m_nSelectedId = -1;
                resetMissionDesc(false);
            }
            updateMissionCount();
            break;
        }
        case MissionEvent_Progress: {
            stl::shared_ptr<QMMission> mission =
                subject ? subject->LookforMission(missionId) : stl::shared_ptr<QMMission>();
            // A payable mission rebuilds the whole list; other progress touches just the
            // description, and only that of the selected mission.
            if (subject && subject->IsPayable(mission.get()))
                updateMissionList();
            else if (isSelected(missionId))
                updateMissionDesc(m_nSelectedId);
            break;
        }
        default:
            break;
    }
}

void CMissionLayer::btnGiveupCallback(cocos2d::CCObject*) {
    // No local check: the server's answer removes the mission, and its event updates the list.
    NetPacket_Int request(kGiveupPacketId);
    request.n1 = m_nSelectedId;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
}

void CMissionLayer::btnGotoCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* mainLayer = app ? app->getMainGameLayer() : nullptr;
    CMissionTrackLayer* tracker = mainLayer ? mainLayer->getMissionTrackLayer() : nullptr;
    // Acts as if the mission had been clicked in the tracker; a missing app, main layer or tracker
    // makes the button do nothing.
    if (tracker) tracker->onMissionTrackUnitClicked(static_cast<unsigned int>(m_nSelectedId));
}

void CMissionLayer::subscribe() {
    const stl::shared_ptr<QMMissionSubject> subject = missionlayer_detail::LeadSubject();
    // After a change of hero the old subject would go on calling this layer, so it is unhooked
    // before the new one is hooked.
    if (m_pSubject && m_pSubject != subject) unsubscribe();
    if (!subject) return;
    // A repeated subscription is ignored by the event.
    subject->event += QMMissionSubject::MissionEventT::DelegateType(this, &CMissionLayer::onMissionChanged);
    // The shared pointer keeps the subject alive, so unsubscribe reaches the one that was hooked,
    // even after the lead hero has changed.
    m_pSubject = subject;
}

void CMissionLayer::unsubscribe() {
    if (!m_pSubject) return;
    // The delegate is built from the same object and method as in subscribe, which is how the
    // event finds the entry to remove.
    m_pSubject->event -=
        QMMissionSubject::MissionEventT::DelegateType(this, &CMissionLayer::onMissionChanged);
    // Reset so that a second call does nothing; hiding and then destroying the layer makes two.
    m_pSubject = stl::shared_ptr<QMMissionSubject>();
}

void CMissionLayer::selectFirstRowIfNone() {
    // A selection that still stands is kept. Only the id is set: description and row marks are
    // left to other calls.
    if (m_nSelectedId >= 0 || !m_pList || m_pList->getUnitCounts() == 0) return;
    if (MissionListUnit* row = dynamic_cast<MissionListUnit*>(m_pList->getUnit(0)))
        m_nSelectedId = static_cast<int>(row->getMissionAttId());
}

void CMissionLayer::markRows(int missionId) {
    if (!m_pList) return;
    const unsigned int count = m_pList->getUnitCounts();
    // With -1 the sign test is false for each row, so all marks are cleared.
    for (unsigned int i = 0; i < count; ++i)
        if (MissionListUnit* row = dynamic_cast<MissionListUnit*>(m_pList->getUnit(i)))
            row->setChoose(missionId >= 0 && row->getMissionAttId() == static_cast<unsigned int>(missionId));
}

bool CMissionLayer::isSelected(unsigned int missionId) const {
    return m_nSelectedId >= 0 && static_cast<unsigned int>(m_nSelectedId) == missionId;
}

}  // namespace Tessarine

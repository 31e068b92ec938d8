/*
 * Shows the daily mission types in one list and the goals of the selected type in another, with
 * progress, reward and claim state. initAfterCreate builds one row per type record; the texts come
 * later, when the subject's event reaches Refresh, which updates the type rows and then lets the
 * selected row redraw its goals through showGoals. A tap on a type row takes the same way by
 * climbing from the row to its screen. m_pSelectedRow remembers the row to redraw,
 * m_nSelectedTypeId the type that a claim is sent for. The screen listens to the subject while it
 * is visible and has to let go before it is destroyed.
 */
#include "ui/screens/activity/DailyMissionLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace dailymissionlayer_detail {

using namespace Tessarine;
using kdx_singlebyte::XString;

const char* const kMissingPart = "DailyMissionLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kTypeTable = "db/MissionDailyAttribute.xml";

// The order of this table matters: initAfterCreate builds the rows in it, and UpdataTypeLable
// matches rows to records by position. showGoals searches by ID instead.
const _AttributeList<MissionDailyAttribute>& Types() {
    return AttributeContent::__LoadAttributeList__<MissionDailyAttribute>(kTypeTable);
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Asked anew at each use, so the data come from the current lead hero. Without an app, a hero or
// the subject the pointer is empty, and callers test for that.
stl::shared_ptr<QMMissionDailySubject> LeadSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->QuerySubject<QMMissionDailySubject>("MissionDaily")
                : stl::shared_ptr<QMMissionDailySubject>();
}

// A goal's counter; an action type naming no counter reads 0.
int CounterOf(const QMMissionDailySubject& subject, int actionType) {
    if (actionType < 0 || actionType >= QMMissionDailySubject::kCounterCount) return 0;
    return subject.counters[actionType];
}

// Reaching the target is enough: a counter of 10 meets a Num of 10. An action type outside the
// counters fails even for a Num of 0, though CounterOf would read 0 for it.
bool GoalReached(const MissionDaily_SingleAttribute& goal, const QMMissionDailySubject& subject) {
    const int type = static_cast<int>(goal.ActionType);
    // Outside the counters nothing is ever reached.
    if (type < 0 || type >= QMMissionDailySubject::kCounterCount) return false;
    return subject.counters[type] >= goal.Num;
}

int Percent(int reached) {
    // Multiplying comes before the integer division; the other way round, everything below the
    // full count would give 0. The base is the fixed kGoalCount and not the number of goals in the
    // record, and fractions are cut off.
    return reached * 100 / DailyMissionLayer::kGoalCount;
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), DailyMissionLayer::kToastMode, false);
}

template <class T>
T* PartOf(cocos2d::CCNode* root, int tag) {
    // A missing tag and a node of another class both give null, so callers need one test for
    // either case.
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void SetText(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = PartOf<CTTFLabel>(root, tag)) label->setString(text);
}

void Show(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

// The screen a row sits in.
DailyMissionLayer* ScreenOf(cocos2d::CCNode* row) {
    // The climb starts at the parent and passes through whatever containers the list puts in
    // between. A row that has not been added to a screen yet gives null.
    for (cocos2d::CCNode* up = row ? row->getParent() : nullptr; up; up = up->getParent())
        if (DailyMissionLayer* screen = dynamic_cast<DailyMissionLayer*>(up)) return screen;
    return nullptr;
}

// The layer element that builds a row class of its own.
template <class Row>
class RowXmlLoader : public CLayerXmlLoader {
public:
    // The loader is returned autoreleased, so it has to be registered before the current pool is
    // drained.
    static RowXmlLoader* create() {
        RowXmlLoader* loader = new RowXmlLoader();
        loader->autorelease();
        return loader;
    }
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override {
        // The two entry points differ in the parent: here the row is built for a given one, in
        // createNodeFromXml for none.
        return createTypeNodeByXmlLoader<Row>(parent, this, element, tmpl, true);
    }
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<Row>(nullptr, this, element, tmpl, false);
    }
};

}  // namespace dailymissionlayer_detail

namespace Tessarine {

kdx_singlebyte::XString DailyMissionRewardText(int awardKind, int amount) {
    kdx_singlebyte::XString text;
    const char* format = GetDailyMissionAwardLabel(static_cast<DailyMissionAwardType>(awardKind));
    // An award kind without a label gives an empty text, which showGoals then writes over the
    // reward of the type shown before.
    if (!format) return text;
    text.Format(__language_translate_format_utf8(format), amount);
    return text;
}

// Counts over the goals of the record, while Percent divides by kGoalCount, so 100 needs exactly
// kGoalCount reached goals.
int DailyMissionGoalsReached(const MissionDailyAttribute& type, const QMMissionDailySubject& subject) {
    int reached = 0;
    for (const MissionDaily_SingleAttribute& goal : type.Goals)
        if (dailymissionlayer_detail::GoalReached(goal, subject)) ++reached;
    return reached;
}

// ---- type row ----

DailyMissionLayer::DailyMissionTypeLable::DailyMissionTypeLable() : typeId(0) {}

DailyMissionLayer::DailyMissionTypeLable::~DailyMissionTypeLable() {}

cocos2d::SEL_MenuHandler DailyMissionLayer::DailyMissionTypeLable::getMenuSelectorFunc(const char* name) {
    // The row's own name is tested first and other names go to the base class; the null test has
    // to precede strcmp.
    if (name && std::strcmp(name, "TypeCallback") == 0)
        return menu_selector(DailyMissionLayer::DailyMissionTypeLable::TypeCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

void DailyMissionLayer::DailyMissionTypeLable::setLableData(kdx_singlebyte::XString& text) {
    if (CMenuTTFLabel* button = dailymissionlayer_detail::PartOf<CMenuTTFLabel>(this, kTextTag))
        button->setString(text.c_str());
}

// The row holds no goals itself: it passes itself to the screen, which reads its typeId. Outside a
// screen nothing happens.
void DailyMissionLayer::DailyMissionTypeLable::UpdataGotoLable() {
    if (DailyMissionLayer* screen = dailymissionlayer_detail::ScreenOf(this)) screen->showGoals(this);
}

void DailyMissionLayer::DailyMissionTypeLable::TypeCallback(cocos2d::CCObject*) {
    DailyMissionLayer* screen = dailymissionlayer_detail::ScreenOf(this);
    if (!screen) return;
    // Stored before the goals are drawn, so that later calls of Refresh redraw the row the player
    // tapped.
    screen->m_pSelectedRow = this;
    UpdataGotoLable();
}

// ---- goal row ----

DailyMissionLayer::DailyMissionGotoLable::DailyMissionGotoLable() : typeId(0), actionType(0) {}

DailyMissionLayer::DailyMissionGotoLable::~DailyMissionGotoLable() {}

cocos2d::SEL_MenuHandler DailyMissionLayer::DailyMissionGotoLable::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "GotoCallback") == 0)
        return menu_selector(DailyMissionLayer::DailyMissionGotoLable::GotoCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

void DailyMissionLayer::DailyMissionGotoLable::setLableData(kdx_singlebyte::XString& text,
                                                            kdx_singlebyte::XString& progress) {
    using namespace dailymissionlayer_detail;
    CTTFLabel* first = PartOf<CTTFLabel>(this, kTextTag);
    // Without the text label the progress is not written either, so a row does not show numbers
    // with no goal beside them.
    if (!first) return;
    first->setString(text.c_str());
    SetText(this, kProgressTag, progress.c_str());
}

// The argument is not used: a call marks the goal as done and disables the button, whatever is
// passed. No way back is needed, because showGoals builds new rows each time.
void DailyMissionLayer::DailyMissionGotoLable::setButton(bool) {
    CMenuTTFLabel* button = dailymissionlayer_detail::PartOf<CMenuTTFLabel>(this, kButtonTag);
    if (!button) return;
    button->setString(__language_translate_utf8("完成"));
    button->setEnabled(false);
}

void DailyMissionLayer::DailyMissionGotoLable::GotoCallback(cocos2d::CCObject*) {
    using namespace dailymissionlayer_detail;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // These conditions hold for all action types, even those that end in a toast, so the cases
    // below can use app, hero and layer without further tests.
    if (!app || !hero || !hero->QuerySubject<QMHomeSubject>("Home")) return;
    CMainGameLayer* layer = app->getMainGameLayer();
    if (!layer) return;
    // actionType is copied from the goal record in showGoals and picks the place where that goal
    // can be worked on. Types sharing a place share a case: 17, 18 and 19 all open the guild
    // dialog.
    switch (actionType) {
        case 1:
        case 2:
        case 3:
        case 4:
            Toast("鬼雾农场暂未开启");
            break;
        case 5:
        case 22:
            Toast("恶食坊暂未开启");
            break;
        case 6:
            Toast("墓地暂未开启");
            break;
        case 7:
            layer->btnScdAthleticsCallback(nullptr);
            break;
        case 8:
            layer->btnScdRobSoul(nullptr);
            break;
        case 11:
            layer->btnScdDungeonFriend(nullptr);
            break;
        case 12:
            app->notifyBuyStamina(false);
            break;
        case 13:
            layer->btnScdbtnhometownCallback(nullptr);
            break;
        case 15:
            Toast("矿场暂未开启");
            break;
        case 16:
            layer->openTreasureShopKitbagDialog(0);
            break;
        case 17:
        case 18:
        case 19:
            layer->openGuildDialog();
            break;
        case 20:
            // The boss subject is queried separately from the home subject above, and without it
            // the tap does nothing.
            if (const stl::shared_ptr<QMGlobalBossSubject> boss =
                    hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss"))
                boss->EnterScene();
            break;
        case 21:
            // The forge button's own handler: the guide overlay goes first.
            layer->btnScdbtnEqiupForgeCallback(nullptr);
            break;
        case 23:
            Toast("地魂暂未开启");
            break;
        case 24:
            Toast("命魂暂未开启");
            break;
        default:
            // Counted by the server alone.
            break;
    }
}

// ---- the screen ----

DailyMissionLayer::DailyMissionLayer()
    : m_pTypeList(nullptr),
      m_pGoalList(nullptr),
      m_nSelectedTypeId(0),
      m_bFirstRow(true),
      m_pSelectedRow(nullptr) {}

// The handler given to the subject points to this layer, and the subject can outlive it; left
// attached, the next event would call into freed memory.
DailyMissionLayer::~DailyMissionLayer() {
    subscribe(false);
}

DailyMissionLayer* DailyMissionLayer::create() {
    DailyMissionLayer* layer = new DailyMissionLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void DailyMissionLayer::registerLoaders() {
    using namespace dailymissionlayer_detail;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The manager is shared, so a loader may be there from an earlier screen; the test keeps that
    // one instead of registering a second.
    if (!mgr->getXmlLoader(kTypeLoaderType))
        mgr->registXmlLoader(kTypeLoaderType, RowXmlLoader<DailyMissionTypeLable>::create());
    if (!mgr->getXmlLoader(kGoalLoaderType))
        mgr->registXmlLoader(kGoalLoaderType, RowXmlLoader<DailyMissionGotoLable>::create());
}

bool DailyMissionLayer::initAfterCreate() {
    using namespace dailymissionlayer_detail;
    // Pointers to rows and lists are cleared before the new nodes are looked up, so none from an
    // earlier layout stays in use. m_bFirstRow makes the next refresh select the first row.
    m_nSelectedTypeId = 0;
    m_bFirstRow = true;
    m_pSelectedRow = nullptr;
    m_pGoalList = nullptr;
    m_pTypeList = PartOf<CommonPageScroll>(this, kTypeListTag);
    // The type list is required and its absence fails the screen. A missing goal list is merely
    // logged further down, and showGoals then returns at once.
    if (!m_pTypeList) {
        cocos2d::CCLog(kMissingPart, kTypeListTag);
        return false;
    }
    // Has to run before the rows are created, because their templates need the two row loaders.
    registerLoaders();
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (const _AttributeList<MissionDailyAttribute>::RecordRef& record : Types().records) {
        if (!record) continue;
        DailyMissionTypeLable* row =
            mgr->createNodeFromCommonCtlName<DailyMissionTypeLable>(kTypeTemplate, nullptr);
        if (!row) return false;
        // The tag carries the record's ID, not its position in the list.
        row->setTag(static_cast<int>(record->ID));
        if (!m_pTypeList->addUnit(row, CommonPageScroll::kAppendIndex, false, false)) return false;
    }
    // Pages are placed once, after the last row has been appended.
    m_pTypeList->placePages(true, true, 0);
    m_pGoalList = PartOf<CommonPageScroll>(this, kGoalListTag);
    if (!m_pGoalList) cocos2d::CCLog(kMissingPart, kGoalListTag);
    return true;
}

void DailyMissionLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) {
        // A hidden screen does not redraw. subscribe(false) also drops the subject, so the next
        // show takes the one the lead hero has then.
        subscribe(false);
        return;
    }
    const stl::shared_ptr<QMMissionDailySubject> subject = dailymissionlayer_detail::LeadSubject();
    if (!subject) return;
    // Asks for current data; the rows are not filled here but in Refresh, when the event comes.
    subject->QueryFlushAll();
    // A new lead hero's subject replaces the one listened to before.
    if (m_spSubject != subject) subscribe(false);
    // The order matters: subscribe(false) clears m_spSubject, so the new subject is stored after
    // it, and subscribe(true) works on the stored one.
    m_spSubject = subject;
    subscribe(true);
}

void DailyMissionLayer::subscribe(bool on) {
    if (!m_spSubject) return;
    // The delegate is not kept. Adding and removing both build it from the same object and method,
    // and removal relies on the two comparing equal.
    const QMMissionDailySubject::DailyEvent::DelegateType handler(this, &DailyMissionLayer::Refresh);
    if (on) {
        m_spSubject->event += handler;
    } else {
        m_spSubject->event -= handler;
        // Forgetting the subject makes a second subscribe(false) harmless, for instance when a
        // hidden screen is destroyed.
        m_spSubject = stl::shared_ptr<QMMissionDailySubject>();
    }
}

cocos2d::SEL_MenuHandler DailyMissionLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "rewardCallback") == 0)
        return menu_selector(DailyMissionLayer::rewardCallback);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void DailyMissionLayer::Refresh(QMMissionDailySubject*, int kind) {
    // Events of other kinds do not redraw anything. The subject argument is not read, since the
    // methods below ask for the lead hero's subject themselves.
    if (kind != 0 && kind != 1) return;
    // The type rows come first because on the first refresh this call sets m_pSelectedRow; in the
    // other order the goals would stay empty until the next event.
    UpdataTypeLable();
    if (m_pSelectedRow) m_pSelectedRow->UpdataGotoLable();
}

void DailyMissionLayer::UpdataTypeLable() {
    using namespace dailymissionlayer_detail;
    if (!m_pTypeList) return;
    const stl::shared_ptr<QMMissionDailySubject> subject = LeadSubject();
    if (!subject) return;
    const _AttributeList<MissionDailyAttribute>& types = Types();
    const unsigned int rows = m_pTypeList->getUnitCounts();
    for (unsigned int i = 0; i < rows; ++i) {
        // Row i must stand for record i. The loop ends at the first position without a record
        // rather than give a row the text of another type.
        if (i >= types.records.size() || !types.records[i]) break;
        const MissionDailyAttribute& record = *types.records[i];
        DailyMissionTypeLable* row = getTypeRow(i);
        if (!row) continue;
        kdx_singlebyte::XString text;
        // The width of 3 pads the number: 50 becomes " 50%" and 100 becomes "100%", each after the
        // description.
        text.Format(__language_translate_format_utf8("%s%3d%%"), record.Describe.c_str(),
                    Percent(DailyMissionGoalsReached(record, *subject)));
        row->setLableData(text);
        // Selects the first row once. Later refreshes skip this, so they do not take the selection
        // away from the row the player tapped.
        if (i == 0 && m_bFirstRow) {
            m_bFirstRow = false;
            m_pSelectedRow = row;
        }
    }
}

void DailyMissionLayer::showGoals(DailyMissionTypeLable* row) {
    using namespace dailymissionlayer_detail;
    if (!row || !m_pGoalList) return;
    const MissionDailyAttribute* record = Types().FindAttribute(static_cast<uint32_t>(row->typeId));
    const stl::shared_ptr<QMMissionDailySubject> subject = LeadSubject();
    // The tests stand before clear(), so a failed lookup leaves the goals of the previous type on
    // the screen. A negative typeId is refused here because the cast above turns it into a large
    // unsigned ID.
    if (!record || !subject || row->typeId < 0) return;

    m_pGoalList->clear();
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    int reached = 0;
    for (const MissionDaily_SingleAttribute& goal : record->Goals) {
        DailyMissionGotoLable* line =
            mgr->createNodeFromCommonCtlName<DailyMissionGotoLable>(kGoalTemplate, nullptr);
        if (!line) continue;
        // The line joins the list before it gets its data; one that cannot be added is skipped and
        // is not counted in reached either.
        if (!m_pGoalList->addUnit(line, CommonPageScroll::kAppendIndex, false, false)) continue;
        line->typeId = row->typeId;
        line->actionType = static_cast<int>(goal.ActionType);
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("%s"), goal.Describe.c_str());
        kdx_singlebyte::XString progress;
        const bool done = GoalReached(goal, *subject);
        if (done) {
            // A counter past the target shows the target.
            progress.Format(__language_translate_format_utf8("%d/%d"), goal.Num, goal.Num);
            ++reached;
        } else {
            // A counter of 3 with a Num of 10 gives "3/10", while a finished goal with a counter
            // of 12 shows "10/10". An action type outside the counters shows 0 here.
            progress.Format(__language_translate_format_utf8("%d/%d"), CounterOf(*subject, line->actionType),
                            goal.Num);
        }
        line->setLableData(text, progress);
        // Lines of open goals keep the button of the template, which leads to GotoCallback.
        if (done) line->setButton(false);
    }
    m_pGoalList->placePages(true, true, 0);

    kdx_singlebyte::XString percent;
    percent.Format(__language_translate_format_utf8("%d%%"), Percent(reached));
    SetText(this, kPercentTag, percent.c_str());
    const kdx_singlebyte::XString reward =
        DailyMissionRewardText(static_cast<int>(record->Award), subject->GetAwardNum(row->typeId));
    SetText(this, kRewardTag, reward.c_str());

    CMenuTTFLabel* claim = PartOf<CMenuTTFLabel>(this, kClaimButtonTag);
    const bool claimed = subject->awarded.count(row->typeId) != 0;
    // CanAward is not asked for a claimed type, and claimed wins over ready. So just one of the
    // three marks below is visible at a time: claimed, ready or unfinished.
    const bool ready = !claimed && subject->CanAward(row->typeId);
    if (claim) claim->setEnabled(ready);
    Show(this, kReadyMarkTag, ready);
    Show(this, kClaimedMarkTag, claimed);
    Show(this, kUnfinishedMarkTag, !claimed && !ready);

    // Set at the end, so a claim goes to a type whose goals and marks have been drawn.
    m_nSelectedTypeId = row->typeId;
}

void DailyMissionLayer::rewardCallback(cocos2d::CCObject*) {
    // Sends the type that showGoals drew last and changes nothing on the screen itself; button and
    // marks follow with the next Refresh.
    if (const stl::shared_ptr<QMMissionDailySubject> subject = dailymissionlayer_detail::LeadSubject())
        subject->QueryAward(m_nSelectedTypeId);
}

DailyMissionLayer::DailyMissionTypeLable* DailyMissionLayer::getTypeRow(unsigned int index) const {
    // Gives null when the list was not found, when it has no such unit or when the unit is of
    // another class; UpdataTypeLable skips such rows.
    return m_pTypeList ? dynamic_cast<DailyMissionTypeLable*>(m_pTypeList->getUnit(index)) : nullptr;
}

DailyMissionLayer::DailyMissionGotoLable* DailyMissionLayer::getGoalRow(unsigned int index) const {
    return m_pGoalList ? dynamic_cast<DailyMissionGotoLable*>(m_pGoalList->getUnit(index)) : nullptr;
}

}  // namespace Tessarine

/*
 * Runs the paged roster of famous persons for one hero and switches between it and the visit,
 * formation and skill layers, which are built on first use. SetMaster picks the hero. A page
 * choice goes through ShowIndexFamous to rebuildCards, which reads two lists, fits the number of
 * cards to them and binds card i to person i; InitHeadPhoto and UpdateData then fill the cards.
 * The synchronising methods enter the same path when data changes. The hero shown may not be the
 * lead hero, so the roster reads subject() while purchases, time requests and red dots use
 * leadSubject().
 */
#include "ui/screens/hero/FamousLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/MissionAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousSkillLayer.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "ui/screens/mission/MissionAnimateLayer.h"

namespace Tessarine {

namespace famouslayer_detail {

using kdx_singlebyte::XString;

const char* const kOtherPersonText = "其他人的名人,不能交流";
const char* const kOtherVisitText = "其他人的寻访,无法查看";
const char* const kVisitPriceText = "增加5次需要%d个元宝，你确定要增加吗？";
const char* const kVisitAddButton = "增加";
const char* const kRelationFormat = "%d/%d";
const char* const kBoughtFormat = "+%d";
const char* const kNoGridLog = "CFamousLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoCardLog = "CFamousLayer: cannot create card [%s]";
const unsigned int kToastSeconds = 3;

// The roster's main function, whose button effect and red dot the dialog drives.
const unsigned int kFamousFunction = 17;
// Function of each main tab; any later tab falls back to the last entry.
const unsigned int kTabFunctions[] = {17, 18, 32, 33};
const unsigned int kOtherTabFunction = 48;
const unsigned int kVisitTabIndex = 1;
// The single value that changes what the cards show.
const int kReputationValue = 33;

// Guide steps of the details dialog's close.
const unsigned int kGuideAssistStep = 404;
const unsigned int kGuideAssistSteps[] = {404, 405, 406};
const unsigned int kGuideLastStep = 406;

const float kEffectScaleX = 2.0f;
const float kFillDelaySeconds = 0.5f;
const float kFillSeconds = 1.0f;

const char* const kStateNames[] = {"未结识", "初识", "益友", "知己", "至交"};
const char* const kTopStateName = "最大值";
const cocos2d::ccColor3B kWhite = {255, 255, 255};
const cocos2d::ccColor3B kBlack = {0, 0, 0};
const cocos2d::ccColor3B kGrey = {166, 166, 166};
const cocos2d::ccColor3B kOutOfRange = {255, 0, 0};
// Indexed by quality, 0 to 5.
const cocos2d::ccColor3B kQualityColors[] = {{255, 255, 255}, {148, 211, 65}, {94, 219, 246},
                                             {217, 50, 215},  {255, 217, 0},  {255, 0, 0}};

// Configuration keys of the three image tables, by index.
const char* const kFormationKeys[] = {
    "famouspic/famouscolorg/green", "famouspic/famouscolorg/green", "famouspic/famouscolorb/blue",
    "famouspic/famouscolorp/purple", "famouspic/famouscolory/yellow", "famouspic/famouscolorr/red"};
// Qualities 0 and 1 share the green image here and in the table above.
const char* const kHeadBgKeys[] = {
    "famouspic1/famouscolorgbg/greenheadbg", "famouspic1/famouscolorgbg/greenheadbg",
    "famouspic1/famouscolorbbg/blueheadbg",  "famouspic1/famouscolorpbg/purpleheadbg",
    "famouspic1/famouscolorybg/yellowheadbg", "famouspic1/famouscolorrbg/redheadbg"};
// Indexed by relationState, unlike the head backgrounds, which go by quality. States 4 and 5 both
// use the red bar.
const char* const kProgressKeys[] = {
    "famouspic2/famousgreenbg/greenbg",   "famouspic2/famousbluebg/bluebg",  "famouspic2/famouspurplebg/purplebg",
    "famouspic2/famousyellowbg/yellowbg", "famouspic2/famousredbg/redbg",   "famouspic2/famousredbg/redbg"};

void Toast(const char* text) { TipInfoLayer::create(text, kToastSeconds, false); }

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Builds the delegate for both subscribing and unsubscribing, so that the two name the same object
// and method.
QMHeroUnit::SingleValueEvent::DelegateType SingleValueHandler(CFamousLayer* layer) {
    return QMHeroUnit::SingleValueEvent::DelegateType(layer, &CFamousLayer::OnSingleValueChanged);
}

KDX::Delegate<void(int, unsigned int)> CardHandler(CFamousLayer* layer) {
    return KDX::Delegate<void(int, unsigned int)>(layer, &CFamousLayer::OnEventChanged);
}

// The format is translated first, so a translated text must still hold a single integer
// conversion. Text beyond 255 bytes is cut.
XString Format(const char* format, unsigned int a) {
    char text[256];
    std::snprintf(text, sizeof text, __language_translate_format_utf8(format), a);
    return XString(text);
}

// A dynamic_cast of a null node gives null, so a tag missing from the layout or a node of another
// class is passed over without a test at the call site.
void SetLabel(cocos2d::CCNode* node, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text.c_str());
}

void SetLabelColor(cocos2d::CCNode* node, const cocos2d::ccColor3B& color) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setColor(color);
}

// The red dot (child 3) of a main tab button found by its tag.
void SetDot(cocos2d::CCNode* root, int tabTag, bool visible) {
    cocos2d::CCNode* tab = NodeUtil::getDeepChildByTag(root, tabTag);
    cocos2d::CCNode* dot = tab ? tab->getChildByTag(CFamousLayer::kTabDotTag) : nullptr;
    if (dot) dot->setVisible(visible);
}

bool Shown(cocos2d::CCNode* node) { return node && node->isVisible(); }

// Accepts null so that the tab handlers can hide layers that have not been built yet.
void Show(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace famouslayer_detail

const char* const CFamousLayer::kLayoutPath = "ui/config/ui_famous_layer.xml";
const char* const CFamousLayer::kInfoLayoutPath = "ui/config/ui_config_famous_info_layer.xml";
const char* const CFamousLayer::kVisitLayoutPath = "ui/config/ui_famous_visit.xml";
const char* const CFamousLayer::kFormationLayoutPath = "ui/config/ui_famous_formation.xml";
const char* const CFamousLayer::kCardTemplate = "common_famous_icon";
const char* const CFamousLayer::kEffectTemplate = "btn_effect";
const char* const CFamousLayer::kVisitAddKey = "Affirm/Cfamous/BtnVisitADD/flg";

// These tables are shared by all dialogs of the class and stay empty until initAfterCreate fills
// them, so readers compare an index with the size first.
std::vector<kdx_singlebyte::XString> CFamousLayer::m_QualityFormationColor;
std::vector<kdx_singlebyte::XString> CFamousLayer::m_QualityColorHeadBg;
std::vector<kdx_singlebyte::XString> CFamousLayer::m_QualityProgressColorBg;
std::vector<cocos2d::ccColor3B> CFamousLayer::m_vecColor;

// The start page is the last one, which lies under button 0 in the reversed order of
// activateDynasty.
CFamousLayer::CFamousLayer()
    : m_pGrid(nullptr),
      m_pVisitLayer(nullptr),
      m_pFormationLayer(nullptr),
      m_pSkillLayer(nullptr),
      m_pInfoLayer(nullptr),
      m_pRosterPanel(nullptr),
      m_pDynastyTabs(nullptr),
      m_pMainTabs(nullptr),
      m_pFormationTab(nullptr),
      m_pVisitCount(nullptr),
      m_pVisitPanel(nullptr),
      m_nClickedId(0),
      m_nCurPage(kDynastyCount - 1),
      m_nAnimateId(0),
      m_nAnimateState(0),
      m_nAnimateValue(0),
      m_TalkBackup() {}

CFamousLayer::~CFamousLayer() {
    // A cut-scene may still be running with its talks rewritten in the shared table record, so
    // they are put back before the backup goes.
    m_TalkBackup.restore();
    // The lead hero may be gone before this dialog. If it still lives, it must drop the handler,
    // which was built on a raw pointer to this object.
    if (stl::shared_ptr<QMHeroUnit> lead = m_wpSubscribed.lock())
        lead->singleValueEvent -= famouslayer_detail::SingleValueHandler(this);
    m_wpSubscribed = stl::weak_ptr<QMHeroUnit>();
    // Another object may have become the delegate since, and its registration must stay.
    if (m_pMainTabs && m_pMainTabs->getDelegate() == this) m_pMainTabs->setDelegate(nullptr);
    m_pMaster = stl::shared_ptr<QMHeroUnit>();
    m_NotExchange.clear();
}

// The layer comes back autoreleased, so a caller that wants to keep it must add it to a parent or
// retain it. A failed init gives null.
CFamousLayer* CFamousLayer::create() {
    CFamousLayer* layer = new CFamousLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- building and showing ----

bool CFamousLayer::initAfterCreate() {
    using namespace famouslayer_detail;
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;
    // The lead and the grid are checked before anything is subscribed, so a failed start leaves no
    // handler behind on the hero.
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return false;
    m_pGrid = dynamic_cast<CommonPageScroll*>(getChildByTag(kGridTag));
    if (!m_pGrid) {
        cocos2d::CCLog(kNoGridLog, kGridTag);
        return false;
    }
    m_nCurPage = kDynastyCount - 1;
    lead->singleValueEvent += SingleValueHandler(this);
    // The destructor must unsubscribe from this same hero even if the application has another lead
    // by then. The weak pointer remembers it without keeping it alive.
    m_wpSubscribed = lead;

    // Controls missing from the layout leave null pointers, which their users test; unlike the
    // grid, they do not make the start fail.
    m_pRosterPanel = NodeUtil::getDeepChildByTag(this, kRosterPanelTag);
    m_pDynastyTabs = NodeUtil::getDeepChildOfClassByTag<CTabControlButton>(this, kDynastyTabsTag);
    m_pMainTabs = NodeUtil::getDeepChildOfClassByTag<CTabControlButton>(this, kMainTabsTag);
    m_pFormationTab = NodeUtil::getDeepChildByTag(this, kFormationTabTag);
    m_pVisitCount = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kVisitCountTag);
    m_pVisitPanel = NodeUtil::getDeepChildByTag(this, kVisitPanelTag);
    if (m_pMainTabs) m_pMainTabs->setDelegate(this);
    InitQualityColor();
    return true;
}

void CFamousLayer::setVisible(bool visible) {
    using namespace famouslayer_detail;
    // The plain layer's: this dialog opens without the dialogs' sound.
    CommonLayer::setVisible(visible);
    // Before SetMaster there is no roster to load, so just the visibility changes. Later showings
    // reload the current page, which picks up data changed while the dialog was hidden.
    if (!m_pMaster) return;
    if (!visible) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    if (CMainGameLayer* main = MainLayer())
        main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kFamousFunction), false);
    ShowIndexFamous(m_nCurPage);
    if (m_pFormationTab) {
        cocos2d::CCNode* effect = m_pFormationTab->getChildByTag(kUpgradeEffectTag);
        // The effect is made at the first showing and found again by its tag at later ones, so
        // effects do not pile up on the button.
        if (!effect) {
            UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
            effect = ui ? ui->createNodeFromCommonCtlName<CommonSprite>(kEffectTemplate, m_pFormationTab) : nullptr;
            if (effect) effect->setTag(kUpgradeEffectTag);
        }
        if (effect) {
            effect->setScaleX(kEffectScaleX);
            // The lead hero's formation decides, even while another hero's roster is shown.
            CFamousPersonSubject* lead = leadSubject();
            effect->setVisible(lead && lead->IsUpLevFormation());
        }
    }
    SetTabNotifyVisible();
}

cocos2d::SEL_MenuHandler CFamousLayer::getMenuSelectorFunc(const char* name) {
    // An inherited handler wins over an equal name in the table below. Names are compared exactly,
    // and an unknown one gives null.
    if (cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return inherited;
    if (!name) return nullptr;
    struct Named {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Named kHandlers[] = {
        {"btnTabMake", menu_selector(CFamousLayer::btnTabMake)},
        {"btnTabNotMake", menu_selector(CFamousLayer::btnTabNotMake)},
        {"btnTabjing", menu_selector(CFamousLayer::btnTabjing)},
        {"btnTabsui", menu_selector(CFamousLayer::btnTabsui)},
        {"btnTabtang", menu_selector(CFamousLayer::btnTabtang)},
        {"btnTabsong", menu_selector(CFamousLayer::btnTabsong)},
        {"btnTabyuan", menu_selector(CFamousLayer::btnTabyuan)},
        {"btnTabming", menu_selector(CFamousLayer::btnTabming)},
        {"btnTabqing", menu_selector(CFamousLayer::btnTabqing)},
        {"btnFormation", menu_selector(CFamousLayer::btnFormation)},
        {"btnSkill", menu_selector(CFamousLayer::btnSkill)},
        {"btnVisitAdd", menu_selector(CFamousLayer::btnVisitAdd)},
    };
    for (const Named& entry : kHandlers)
        if (std::strcmp(entry.name, name) == 0) return entry.handler;
    return nullptr;
}

// Decides whether a main tab may open. Another hero's roster blocks just the visit tab, index 1,
// and skips the function checks. For the lead, or before a hero is set, the tab's function must be
// open: index 2 asks for function 32, while index 4 or 7 falls back to 48.
bool CFamousLayer::BeforeUnitBtnActive(unsigned int index) {
    using namespace famouslayer_detail;
    if (m_pMaster && !isLeadMaster()) {
        if (index != kVisitTabIndex) return true;
        Toast(__language_translate_utf8(kOtherVisitText));
        return false;
    }
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return false;
    const size_t tabs = sizeof(kTabFunctions) / sizeof(kTabFunctions[0]);
    const OpenMainBtnClassify function =
        static_cast<OpenMainBtnClassify>(index < tabs ? kTabFunctions[index] : kOtherTabFunction);
    if (lead->IsFuncOpened(function)) return true;
    Toast(lead->GetFuncOpenRuleDescription(function).c_str());
    return false;
}

// ---- helpers ----

CFamousPersonSubject* CFamousLayer::subject() const {
    // The raw pointer belongs to the hero held in m_pMaster. Use it within the call and do not
    // store it, because SetMaster can replace that hero.
    return m_pMaster ? m_pMaster->famousSubject.get() : nullptr;
}

CFamousPersonSubject* CFamousLayer::leadSubject() {
    const stl::shared_ptr<QMHeroUnit> lead = famouslayer_detail::LeadHero();
    return lead ? lead->famousSubject.get() : nullptr;
}

bool CFamousLayer::isLeadMaster() const {
    // Compares the objects themselves, not their ids. Without a hero the answer is false, even
    // when there is no lead either.
    return m_pMaster && m_pMaster == famouslayer_detail::LeadHero();
}

void CFamousLayer::activateDynasty(unsigned int page) {
    // Only the seven pages have a button; a key beyond them selects nothing.
    if (page >= kDynastyCount) return;
    if (m_pDynastyTabs) {
        // The buttons run in reverse page order: with seven pages, page 6 is button 0 and page 0
        // is button 6. Without a button bar the page is selected directly below.
        m_pDynastyTabs->activateBtn(kDynastyCount - 1 - page, true);
        return;
    }
    selectDynasty(page);
}

// Does no range check, since activateDynasty and the seven tab handlers pass 0 to 6. The page is
// stored first, so it is remembered even when ShowIndexFamous stops for lack of a hero.
void CFamousLayer::selectDynasty(unsigned int page) {
    m_nCurPage = page;
    ShowIndexFamous(page);
}

// Null covers an index past the end as well as a unit of another class, so callers have one test
// for both.
FamousItemIconCtl* CFamousLayer::getCard(unsigned int index) const {
    if (!m_pGrid || index >= m_pGrid->getUnitCounts()) return nullptr;
    return dynamic_cast<FamousItemIconCtl*>(m_pGrid->getUnit(index));
}

unsigned int CFamousLayer::getCardCount() const {
    return m_pGrid ? m_pGrid->getUnitCounts() : 0;
}

// Rereads both lists of the current page: one goes to the caller, the other stays in
// m_NotExchange. Card i belongs to person i of the first list followed by the second, so the
// methods that fill cards must walk them in this same order.
void CFamousLayer::refreshLists(std::vector<stl::shared_ptr<QMFamousUnit>>& exchanged) {
    exchanged.clear();
    CFamousPersonSubject* famous = subject();
    if (!famous) return;
    // The look-ups by GUID select another dynasty: the current page is
    // selected again before its list is read.
    famous->SetChaoDaiIndex(m_nCurPage);
    exchanged = famous->getSelectedDynasty();
    m_NotExchange.clear();
    const CFamousPersonSubject::DynastyMap& others = famous->getNotRecruited();
    const CFamousPersonSubject::DynastyMap::const_iterator found = others.find(m_nCurPage);
    // This is a copy, so the sort below does not reorder the subject's own map. A page without an
    // entry leaves the list empty.
    if (found != others.end()) m_NotExchange = found->second;
    // The highest quality comes first. The stable sort keeps persons of equal quality in the
    // subject's order, so repeated reads of unchanged data give the same card positions.
    std::stable_sort(m_NotExchange.begin(), m_NotExchange.end(), _CmpQuality);
}

// ---- the roster ----

void CFamousLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    // A null hero is ignored and the earlier one stays. The new hero is stored first because the
    // two calls below read it through subject().
    if (!hero) return;
    m_pMaster = hero;
    UpdateData(false);
    btnTabMake(nullptr);
}

// The caller gets no list from this. The call serves to select the page in the subject and to
// refill m_NotExchange.
void CFamousLayer::SetChaoDat(unsigned int page) {
    m_nCurPage = page;
    std::vector<stl::shared_ptr<QMFamousUnit>> exchanged;
    refreshLists(exchanged);
}

void CFamousLayer::ShowIndexFamous(unsigned int page) {
    if (!subject() || !m_pGrid || page >= kDynastyCount) return;
    SetChaoDat(page);
    rebuildCards(true);
}

// Fits the number of cards to the persons while reusing the cards already there. With 9 cards and
// 6 persons, six are bound again and units 8, 7 and 6 are removed; with 3 cards and 5 persons, two
// are created. Binding sets identity and click handler, and InitHeadPhoto draws the contents
// afterwards.
void CFamousLayer::rebuildCards(bool withGuide) {
    using namespace famouslayer_detail;
    if (!subject() || !m_pGrid) return;
    std::vector<stl::shared_ptr<QMFamousUnit>> exchanged;
    refreshLists(exchanged);
    std::vector<stl::shared_ptr<QMFamousUnit>> persons = exchanged;
    persons.insert(persons.end(), m_NotExchange.begin(), m_NotExchange.end());

    const LeadInfoAttribute* guide = withGuide ? CLeadInfoLayer::GetLeadInfoAtt(kGuideCardStep) : nullptr;
    FamousItemIconCtl* guided = nullptr;
    auto bind = [&](FamousItemIconCtl* card, size_t i) {
        const FamousAttribute* record = persons[i] ? persons[i]->record : nullptr;
        const int id = record ? static_cast<int>(record->ID) : 0;
        // The tag carries the person's id, by which PlayAnimate finds the card again. A person
        // without a record gets 0.
        card->setTag(id);
        card->eventId = id;
        card->clickEvent += CardHandler(this);
        // The guide can point at a person of the first list alone; a match among those in
        // m_NotExchange is passed over.
        if (guide && record && i < exchanged.size() && record->Guid == guide->guid) guided = card;
    };

    // Cards left from the last page show the first persons.
    const size_t had = m_pGrid->getUnitCounts();
    const size_t reused = std::min(had, persons.size());
    for (size_t i = 0; i < reused; ++i)
        if (FamousItemIconCtl* card = getCard(static_cast<unsigned int>(i))) bind(card, i);
    // Counting down from the last unit leaves the lower indices valid during the removal.
    for (size_t n = m_pGrid->getUnitCounts(); n > persons.size(); --n) m_pGrid->removeUnit(n - 1);

    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    for (size_t i = reused; i < persons.size() && ui; ++i) {
        FamousItemIconCtl* card = ui->createNodeFromCommonCtlName<FamousItemIconCtl>(kCardTemplate, nullptr);
        if (!card) {
            cocos2d::CCLog(kNoCardLog, kCardTemplate);
            continue;
        }
        // Exchanged persons are inserted at their own index, the others are appended. With 3 cards
        // held and 4 exchanged among 5 persons, person 3 goes in at 3 and person 4 to the end. The
        // minimum keeps the position inside the grid when an earlier card could not be made.
        const unsigned long at = i < exchanged.size() ? std::min<unsigned long>(i, m_pGrid->getUnitCounts())
                                                      : CommonPageScroll::kAppendIndex;
        if (!m_pGrid->addUnit(card, at, true, false)) continue;
        bind(card, i);
    }

    m_pGrid->placePages(true, true, 0);
    InitHeadPhoto(false);
    // Comes last, when the card has its contents. The step is saved only if the hint was shown, so
    // a page without that person leaves it for a later one.
    if (guided && CLeadInfoLayer::ShowLead(kGuideCardStep, guided, nullptr)) CLeadInfoLayer::SaveLeadInfo(kGuideCardStep);
}

// Draws the name, portrait and state of each card, then leaves numbers and bars to UpdateData. The
// index also moves on for a person without a record, which keeps the later persons on their own
// cards.
void CFamousLayer::InitHeadPhoto(bool animated) {
    std::vector<stl::shared_ptr<QMFamousUnit>> exchanged;
    refreshLists(exchanged);
    unsigned int index = 0;
    for (const std::vector<stl::shared_ptr<QMFamousUnit>>* list : {&exchanged, &m_NotExchange})
        for (const stl::shared_ptr<QMFamousUnit>& unit : *list) {
            const FamousAttribute* record = unit ? unit->record : nullptr;
            const _GUID guid = record ? record->Guid : _GUID();
            InitHeadPhotoIcon(guid, index++, true, unit.get(), record);
        }
    UpdateData(animated);
}

bool CFamousLayer::InitHeadPhotoIcon(const _GUID& guid, unsigned int index, bool, const QMFamousUnit* unit,
                                     const FamousAttribute* record) {
    using namespace famouslayer_detail;
    FamousItemIconCtl* card = getCard(index);
    if (!card) return false;
    // Without a record the card keeps its looks, yet this counts as success; a missing card does
    // not.
    if (!record) return true;
    CFamousPersonSubject* famous = subject();

    cocos2d::CCNode* name = NodeUtil::getDeepChildByTag(card, kCardNameTag);
    SetLabel(name, record->Name);
    // Quality comes from table data and is checked against the table size. A value beyond it keeps
    // the colour the label had.
    if (record->Quality < m_vecColor.size()) SetLabelColor(name, m_vecColor[record->Quality]);

    if (cocos2d::CCNode* head = NodeUtil::getDeepChildByTag(card, kCardHeadTag)) {
        NodeUtil::createBgImageNoDelay(head, record->ICONWAYS.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, kHeadImageTag,
                                       false);
        // The tint multiplies the portrait's colours: white leaves it as drawn, black turns it
        // into a silhouette for a person not exchanged.
        const bool acquainted = famous && famous->IsExchange(guid);
        if (cocos2d::CCRGBAProtocol* image =
                dynamic_cast<cocos2d::CCRGBAProtocol*>(NodeUtil::getBgImg(head, kHeadImageTag)))
            image->setColor(acquainted ? kWhite : kBlack);
    }

    const unsigned int state = unit ? unit->relationState : 0;
    // A state above 5 leaves both the head background and the bar colour as they were, although
    // the background depends on quality alone.
    if (state <= 5) {
        if (record->Quality < m_QualityColorHeadBg.size()) card->SetQualityStr(m_QualityColorHeadBg[record->Quality]);
        if (state < m_QualityProgressColorBg.size()) card->SetProgressColor(m_QualityProgressColorBg[state]);
    }
    cocos2d::CCNode* stateLabel = NodeUtil::getDeepChildByTag(card, kCardStateTag);
    SetLabel(stateLabel, GetFamousStateString(state));
    SetLabelColor(stateLabel, state != 0 ? kWhite : kGrey);
    return true;
}

// Writes the relation label and bar of each card; a relation of 30 with a threshold of 120 reads
// 30/120. The cards must already match the lists, as none are added or removed here.
void CFamousLayer::UpdateData(bool animated) {
    using namespace famouslayer_detail;
    if (!m_pGrid || !subject()) return;
    std::vector<stl::shared_ptr<QMFamousUnit>> exchanged;
    refreshLists(exchanged);
    unsigned int index = 0;
    for (const std::vector<stl::shared_ptr<QMFamousUnit>>* list : {&exchanged, &m_NotExchange})
        for (const stl::shared_ptr<QMFamousUnit>& unit : *list) {
            FamousItemIconCtl* card = getCard(index++);
            if (!card) continue;
            cocos2d::CCNode* relation = NodeUtil::getDeepChildByTag(card, kCardRelationTag);
            const FamousAttribute* record = unit ? unit->record : nullptr;
            // Clearing the label stops a reused card from showing the last person's number. Past
            // this test the unit cannot be null either, since the record came from it.
            if (!record) {
                SetLabel(relation, XString());
                continue;
            }
            const unsigned int threshold = CFamousPersonSubject::GetRelationValue(record->ID, unit->relationState);
            SetLabel(relation,
                     RelationText(__language_translate_format_utf8(kRelationFormat), unit->relation, threshold));
            card->SetPorgress(RelationPercent(unit->relation, threshold), animated);
        }
}

// ---- cards ----

void CFamousLayer::OnEventChanged(int id, unsigned int kind) {
    // The id is stored for other kinds of event too, but the details open just for kExchangeEvent
    // while the grid is visible.
    m_nClickedId = static_cast<unsigned int>(id);
    if (kind == kExchangeEvent && m_pGrid && m_pGrid->isVisible()) OnFamousClicked(m_nClickedId);
}

void CFamousLayer::OnFamousClicked(unsigned int id) {
    using namespace famouslayer_detail;
    if (!isLeadMaster()) {
        Toast(__language_translate_utf8(kOtherPersonText));
        return;
    }
    CFamousPersonSubject* famous = subject();
    const QMFamousUnit* unit = famous ? famous->GetExchangeFamousPerson(id) : nullptr;
    // Falling back to the table by id lets a person be opened who has no exchanged unit.
    const FamousAttribute* record = unit && unit->record ? unit->record : CFamousPersonSubject::getAttriFamousById(id);
    if (!record) return;
    // The details layer is built once and reused, so the person has to be set again at each
    // opening, before the layer is shown.
    if (!m_pInfoLayer) m_pInfoLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<FamousInfoLayer>(
                           FamousInfoLayer::kLayoutPath, this);
    if (!m_pInfoLayer) return;
    CLeadInfoLayer::Close(nullptr);
    m_pInfoLayer->setFamousGuid(record->Guid);
    if (CMainGameLayer* main = MainLayer()) main->pushCenterUI(m_pInfoLayer);
    m_pInfoLayer->setVisible(true);
    m_pInfoLayer->setListener(this, static_cast<void (cocos2d::CCObject::*)()>(&CFamousLayer::OnFamousInfoLayerClose));
    SynTime();
}

// Unlike a card click, this does not check whose roster is shown, sets no close listener and
// requests no visit time.
void CFamousLayer::OpenFamousInfoDialog(unsigned int id) {
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(id);
    if (!record) return;
    if (!m_pInfoLayer) m_pInfoLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<FamousInfoLayer>(
                           FamousInfoLayer::kLayoutPath, this);
    if (!m_pInfoLayer) return;
    m_pInfoLayer->setFamousGuid(record->Guid);
    if (CMainGameLayer* main = famouslayer_detail::MainLayer()) main->pushCenterUI(m_pInfoLayer);
    m_pInfoLayer->setVisible(true);
}

void CFamousLayer::OnFamousInfoLayerClose() {
    using namespace famouslayer_detail;
    if (CLeadInfoLayer::HasSaveLead(kGuideLastStep)) return;
    const stl::shared_ptr<QMHeroUnit> lead = LeadHero();
    if (!lead) return;
    QMSkillSubject* skills = lead->skillSubject.get();
    // A filled first passive slot, or no skill subject, ends the guide: 404, 405 and 406 are
    // saved, and the test for 406 above stops later closes at once. With the slot empty, the hint
    // appears if a skill has been learned; otherwise nothing is saved and the next close tries
    // again.
    if (!skills || skills->passives[0].lock()) {
        for (unsigned int step : kGuideAssistSteps) CLeadInfoLayer::SaveLeadInfo(step);
    } else if (skills->HasLearnedFamousSkill()) {
        CLeadInfoLayer::ShowLead(kGuideAssistStep, this, nullptr);
    }
}

void CFamousLayer::ShowFamous(unsigned int id) {
    const FamousAttribute* record = CFamousPersonSubject::getAttriFamousById(id);
    if (record) activateDynasty(record->nChaoDai);
}

void CFamousLayer::SetTabIndex(unsigned int index) {
    if (m_pMainTabs) m_pMainTabs->setChoosedIndex(index);
}

void CFamousLayer::SetFamousSkillTabVisible(bool visible) {
    famouslayer_detail::SetDot(this, kSkillTabTag, visible);
}

void CFamousLayer::OnSingleValueChanged(SingleValueClassify kind, int, int) {
    // The cards are not rebuilt, because this value affects their numbers and bars but not which
    // persons are listed.
    if (static_cast<int>(kind) == famouslayer_detail::kReputationValue) UpdateData(false);
}

// ---- tabs ----

void CFamousLayer::btnTabMake(cocos2d::CCObject*) {
    using namespace famouslayer_detail;
    // The grid and the roster panel are required, and without them nothing changes. The page is
    // loaded again below, so coming back from another tab shows current data.
    if (!m_pGrid || !m_pRosterPanel) return;
    m_pGrid->setVisible(true);
    ShowIndexFamous(m_nCurPage);
    m_pRosterPanel->setVisible(true);
    Show(m_pDynastyTabs, true);
    Show(m_pVisitLayer, false);
    Show(m_pFormationLayer, false);
    Show(m_pSkillLayer, false);
    Show(m_pVisitPanel, false);
}

void CFamousLayer::btnTabNotMake(cocos2d::CCObject*) {
    using namespace famouslayer_detail;
    if (!m_pGrid || !m_pRosterPanel) return;
    m_pRosterPanel->setVisible(false);
    m_pGrid->setVisible(false);
    Show(m_pDynastyTabs, false);
    if (!m_pVisitLayer)
        m_pVisitLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CFamousVisitLayer>(kVisitLayoutPath, this);
    Show(m_pVisitLayer, true);
    // The details layer may have been built before the visit layer, so it receives the pointer
    // here.
    if (m_pInfoLayer) m_pInfoLayer->SetVisitLayer(m_pVisitLayer);
    Show(m_pFormationLayer, false);
    Show(m_pSkillLayer, false);
    Show(m_pVisitPanel, true);
    UpdateVisitUI();
    SynTime();
}

void CFamousLayer::btnFormation(cocos2d::CCObject*) {
    using namespace famouslayer_detail;
    if (!m_pFormationLayer)
        m_pFormationLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CFamousFormationLayer>(kFormationLayoutPath, this);
    if (m_pFormationLayer) {
        // The hero is passed at each opening, because SetMaster may have run since the layer was
        // built, and before the layer becomes visible.
        m_pFormationLayer->SetMaster(m_pMaster);
        m_pFormationLayer->setVisible(true);
    }
    if (!m_pGrid || !m_pRosterPanel || !m_pDynastyTabs) return;
    m_pGrid->setVisible(false);
    m_pRosterPanel->setVisible(false);
    m_pDynastyTabs->setVisible(false);
    Show(m_pVisitLayer, false);
    Show(m_pSkillLayer, false);
    Show(m_pVisitPanel, false);
}

void CFamousLayer::btnSkill(cocos2d::CCObject*) {
    using namespace famouslayer_detail;
    if (!m_pSkillLayer)
        m_pSkillLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CFamousSkillLayer>(
            CFamousSkillLayer::kLayoutPath, this);
    if (!m_pGrid || !m_pRosterPanel || !m_pDynastyTabs) return;
    m_pGrid->setVisible(false);
    m_pRosterPanel->setVisible(false);
    m_pDynastyTabs->setVisible(false);
    Show(m_pVisitLayer, false);
    Show(m_pFormationLayer, false);
    if (m_pSkillLayer) {
        m_pSkillLayer->SetMaster(m_pMaster);
        m_pSkillLayer->setVisible(true);
    }
    Show(m_pVisitPanel, false);
    // Opening the tab puts out its red dot.
    SetFamousSkillTabVisible(false);
}

// These handlers pass page numbers, not button positions: page 0 here is the one activateDynasty
// reaches through button 6.
void CFamousLayer::btnTabjing(cocos2d::CCObject*) { selectDynasty(0); }
void CFamousLayer::btnTabsui(cocos2d::CCObject*) { selectDynasty(1); }
void CFamousLayer::btnTabtang(cocos2d::CCObject*) { selectDynasty(2); }
void CFamousLayer::btnTabsong(cocos2d::CCObject*) { selectDynasty(3); }
void CFamousLayer::btnTabyuan(cocos2d::CCObject*) { selectDynasty(4); }
void CFamousLayer::btnTabming(cocos2d::CCObject*) { selectDynasty(5); }
void CFamousLayer::btnTabqing(cocos2d::CCObject*) { selectDynasty(6); }

// ---- visits ----

void CFamousLayer::UpdateVisitUI() {
    using namespace famouslayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!m_pVisitCount || !famous) return;
    m_pVisitCount->setString(
        RelationText(__language_translate_format_utf8(kRelationFormat), famous->visitsMade, famous->GetVisitNum())
            .c_str());
    // Five bought visits show as +5; with none the label is emptied instead of reading +0.
    SetLabel(NodeUtil::getDeepChildByTag(this, kBoughtVisitsTag),
             famous->boughtVisits ? Format(kBoughtFormat, famous->boughtVisits) : XString());
}

void CFamousLayer::btnVisitAdd(cocos2d::CCObject*) {
    using namespace famouslayer_detail;
    // The purchase is made for the lead hero, whichever roster is shown.
    CFamousPersonSubject* lead = leadSubject();
    if (!lead) return;
    const unsigned int cost = lead->NextVisitPrice();
    // A remembered answer skips the question and buys at once. VisitADDNumBtn passes the key
    // through the same translation, so the answer is stored and looked up under one name.
    if (MessageWithValueLayer::isAffirmed(__language_translate_utf8(kVisitAddKey))) {
        lead->AddVsisitNum();
        SetTabNotifyVisible();
        return;
    }
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(Format(kVisitPriceText, cost), ValueIconShow_Gold, cost, nullptr, false);
    if (!box) return;
    box->setSwitchCheckState(true);
    box->setBtnText(1, __language_translate_utf8(kVisitAddButton));
    // This method returns before the player answers; the purchase waits for the callback.
    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(&CFamousLayer::VisitADDNumBtn));
}

void CFamousLayer::VisitADDNumBtn(unsigned int flags) {
    // Placed before the test of the result, so the flags of a declined box are passed on as well.
    MessageWithValueLayer::rememberAffirmed(flags, __language_translate_utf8(kVisitAddKey));
    if (!(flags & MessageLayer::kResultFirst)) return;
    if (CFamousPersonSubject* lead = leadSubject()) lead->AddVsisitNum();
    SetTabNotifyVisible();
}

// The skill tab is left out because its dot is switched separately by SetFamousSkillTabVisible.
// Without a lead the dots stay as they are.
void CFamousLayer::SetTabNotifyVisible() {
    CFamousPersonSubject* lead = leadSubject();
    if (!lead) return;
    famouslayer_detail::SetDot(this, kVisitTabTag, lead->IsShowVisitNotify());
    famouslayer_detail::SetDot(this, kFormationTabTag, lead->IsShowFormationNotify());
}

void CFamousLayer::SynTime() {
    if (CFamousPersonSubject* lead = leadSubject()) lead->SynVisitTime();
}

// ---- class-wide tables ----

bool CFamousLayer::_CmpQuality(const stl::shared_ptr<QMFamousUnit>& a, const stl::shared_ptr<QMFamousUnit>& b) {
    // A missing person or record ranks as -1, behind quality 0. The signed type is needed for
    // this, as an unsigned -1 would be the largest value and come first.
    const long qa = a && a->record ? static_cast<long>(a->record->Quality) : -1;
    const long qb = b && b->record ? static_cast<long>(b->record->Quality) : -1;
    // Sorting needs a strict comparison: two equal qualities must give false in both directions.
    return qa > qb;
}

void CFamousLayer::InitQualityColor() {
    using namespace famouslayer_detail;
    // Each new dialog runs this again, so the shared tables are cleared or they would grow.
    // kQualityCount must not exceed the six entries of the source arrays. Without the application
    // delegate the image names are empty strings, but the tables keep their size.
    m_QualityFormationColor.clear();
    m_QualityColorHeadBg.clear();
    m_QualityProgressColorBg.clear();
    m_vecColor.clear();
    AppDelegate* app = sharedAppDelegate();
    for (unsigned int i = 0; i < kQualityCount; ++i) {
        m_QualityFormationColor.push_back(app ? app->getConfig().FindAttribValueEx(kFormationKeys[i]) : XString());
        m_QualityColorHeadBg.push_back(app ? app->getConfig().FindAttribValueEx(kHeadBgKeys[i]) : XString());
        m_QualityProgressColorBg.push_back(app ? app->getConfig().FindAttribValueEx(kProgressKeys[i]) : XString());
        m_vecColor.push_back(kQualityColors[i]);
    }
}

kdx_singlebyte::XString CFamousLayer::GetFamousStateString(unsigned int state) {
    using namespace famouslayer_detail;
    // The array length sets the bound: state 4 gives the fifth name, state 5 and above the top
    // one.
    const size_t named = sizeof(kStateNames) / sizeof(kStateNames[0]);
    return XString(__language_translate_utf8(state < named ? kStateNames[state] : kTopStateName));
}

cocos2d::ccColor3B CFamousLayer::GetColorByQuality(unsigned int quality) {
    // Before InitQualityColor has run the table is empty, and each quality then gives red.
    return quality < m_vecColor.size() ? m_vecColor[quality] : famouslayer_detail::kOutOfRange;
}

float CFamousLayer::RelationPercent(uint32_t value, uint32_t threshold) {
    // A zero threshold gives an empty bar instead of a division by zero. Otherwise 90 of 120 gives
    // 75, and 150 of 120 is capped at 100. The value becomes a float before it is multiplied,
    // since 100 times a 32-bit value above 42949672 would overflow.
    if (threshold == 0) return 0.0f;
    return std::min(100.0f, static_cast<float>(value) * 100.0f / static_cast<float>(threshold));
}

kdx_singlebyte::XString CFamousLayer::RelationText(const char* format, uint32_t value, uint32_t threshold) {
    // The roster's format uses %d, so larger values are cut to INT_MAX: 3000000000 is shown as
    // 2147483647 and not as a negative number.
    const auto bounded = [](uint32_t n) { return static_cast<int>(std::min<uint32_t>(n, INT_MAX)); };
    kdx_singlebyte::XString text;
    text.Format(format, bounded(value), bounded(threshold));
    return text;
}

// ---- animations ----

void CFamousLayer::PlayAnimate(unsigned int id, unsigned int state, unsigned int value) {
    // Stored before the checks, so the values are set even when nothing plays; ActionEnd later
    // reads the id. State 0 alone goes on to the animation.
    m_nAnimateId = id;
    m_nAnimateState = state;
    m_nAnimateValue = value;
    CFamousPersonSubject* famous = subject();
    if (!m_pGrid || !famous || state != 0) return;
    const QMFamousUnit* unit = famous->GetNotFamousUnit(id);
    if (!unit || !unit->record) return;
    // The person's card exists just on its own dynasty page, so that page must be selected before
    // the search.
    if (unit->record->nChaoDai != m_nCurPage) activateDynasty(unit->record->nChaoDai);

    FamousItemIconCtl* card = nullptr;
    unsigned int index = 0;
    for (; index < getCardCount(); ++index) {
        FamousItemIconCtl* candidate = getCard(index);
        if (candidate && candidate->getTag() == static_cast<int>(id)) {
            card = candidate;
            break;
        }
    }
    if (!card) return;
    const unsigned int perPage = m_pGrid->getUnitCountsPerGridPage();
    // With 6 cards on a page, index 13 lies on page 2, counted from 0. The test above avoids
    // dividing by an empty page size.
    if (perPage) m_pGrid->setChoosedPageIndex(index / perPage, false, true);
    CProgressTimer* bar =
        dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(card, FamousItemIconCtl::kProgressTag));
    if (!bar) return;
    // A card reused from the last page still holds that person's bar: the
    // fill starts from this person's own value.
    bar->stopAllActions();
    const unsigned int threshold = CFamousPersonSubject::GetRelationValue(id, unit->relationState);
    bar->setPercentage(RelationPercent(unit->relation, threshold));
    // The percentage is read while the sequence is being built, so the bar must already hold its
    // start value. ActionEnd runs after about 1.5 seconds: 0.5 of delay and 1.0 of filling.
    bar->runAction(cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(famouslayer_detail::kFillDelaySeconds),
        cocos2d::CCProgressFromTo::create(famouslayer_detail::kFillSeconds, bar->getPercentage(), 100.0f),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFamousLayer::ActionEnd)), nullptr));
}

// Looks the person up again by the stored id, so no unit or card pointer has to survive the fill.
// A newer PlayAnimate call replaces that id.
void CFamousLayer::ActionEnd() { ShowFamous(m_nAnimateId); }

void CFamousLayer::SetSelfAnimateID(const FamousAttribute* record, cocos2d::CCNode* parent, const _GUID& animation) {
    if (!record || !parent) return;
    const _GUID none = {};
    // An animation passed in wins over the one in the person's record. If neither is set, no layer
    // is created.
    const _GUID guid = animation != none ? animation : record->m_FamousAnimate;
    if (guid == none) return;
    MissionAnimateLayer* layer =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<MissionAnimateLayer>(MissionAnimateLayer::kLayoutPath,
                                                                                  parent);
    if (!layer) return;
    // Each viewing makes its own player, so the player goes when its scene
    // ends (the end holds it to the frame's end).
    layer->closeCallback = KDX::Delegate<void()>([this, layer] {
        layer->removeFromParentAndCleanup(true);
        CallBackAnimate();
    });
    if (!layer->SetId(guid, false) || !layer->getCurrentRecord()) {
        // No script to play: the empty cut-scene must not cover the screen.
        layer->removeFromParentAndCleanup(true);
        return;
    }
    // The script is the shared table record: its talks are rewritten for this
    // person and put back when the scene ends.
    m_TalkBackup.restore();
    MissionAnimateAttribute* script = layer->getCurrentRecord();
    // Saved before the talks are rewritten, and after the restore above: a second scene using the
    // same script must not save talks that already carry another person's name.
    m_TalkBackup.save(script);
    SetMissionAnimateAttribute(script, record);
    layer->PlayStep(0);
    layer->setVisible(true);
}

void CFamousLayer::SetMissionAnimateAttribute(MissionAnimateAttribute* animation, const FamousAttribute* record) {
    if (!animation || !record) return;
    for (MissionAnimateAttribute_SingleTalk& talk : animation->talks) {
        // The hero's own talks keep their head and name. The others take on the person's, so one
        // script can serve several persons.
        if (talk.Head == "hero") continue;
        talk.Head = record->ICONWAYS;
        talk.Name = record->Name;
    }
}

void CFamousLayer::CallBackAnimate() {
    // Restored first, so the shared script is back in its own state before the details layer
    // reacts.
    m_TalkBackup.restore();
    if (m_pInfoLayer) m_pInfoLayer->AnimateCallBack();
}

// ---- synchronising operations ----

void CFamousLayer::SynExchangeRelationValue(const _GUID& guid, unsigned int value, bool animated) {
    // The effect is what sets this apart from SynRelationValue, which does the shared work.
    if (m_pInfoLayer) m_pInfoLayer->SetEffect();
    SynRelationValue(guid, value, false, animated);
}

// Looks for the person among the exchanged ones first, then among the others; an unknown GUID
// changes nothing. The number shown is read from the unit, so the new value must be stored there
// before this call.
void CFamousLayer::SynRelationValue(const _GUID& guid, unsigned int, bool, bool animated) {
    CFamousPersonSubject* famous = subject();
    if (!famous) return;
    const QMFamousUnit* unit = famous->GetExchangeFamousPerson(guid);
    if (!unit) unit = famous->GetNotFamousUnit(guid);
    if (!unit) return;
    if (m_pInfoLayer) m_pInfoLayer->UpdateRelation();
    if (unit->record && m_pGrid) InitHeadPhoto(animated);
}

// A person who changes lists also changes the card positions, so the page is rebuilt and not
// merely redrawn. An unknown GUID is ignored.
void CFamousLayer::AddMakeList(const _GUID& guid, unsigned int, unsigned int) {
    if (!CFamousPersonSubject::getAttriFamous(guid) || !m_pGrid || !subject()) return;
    // The card pass reads the page again and fills the cards.
    rebuildCards(false);
    if (m_pVisitLayer) m_pVisitLayer->InitVisitInfoList();
}

void CFamousLayer::SetAnimate(const _GUID& person, const _GUID& animation) {
    if (m_pInfoLayer) m_pInfoLayer->SetAnimate(person, animation);
}

void CFamousLayer::VisitStart(unsigned int type, unsigned int result, unsigned int id, unsigned int amount,
                              const _GUID& goods, unsigned int value) {
    using namespace famouslayer_detail;
    // A hidden or unbuilt layer gets no event, while the counter below belongs to this dialog and
    // is refreshed regardless.
    if (Shown(m_pVisitLayer)) m_pVisitLayer->VisitStart(type, result, id, amount, goods, value);
    if (Shown(m_pInfoLayer)) m_pInfoLayer->VisitEvent(true);
    UpdateVisitUI();
}

void CFamousLayer::VisitEnd(unsigned int id) {
    using namespace famouslayer_detail;
    if (Shown(m_pVisitLayer)) m_pVisitLayer->VisitEnd(id);
    if (Shown(m_pInfoLayer)) m_pInfoLayer->VisitEvent(false);
    SetTabNotifyVisible();
}

void CFamousLayer::UpdateVisitData(unsigned int kind, unsigned int value) {
    const unsigned int kBoughtVisitsKind = 25;
    // The bought visits are stored before the refreshes below, so that these read the new number.
    if (kind == kBoughtVisitsKind)
        if (CFamousPersonSubject* lead = leadSubject()) lead->SetGoldVisitNum(value);
    if (famouslayer_detail::Shown(m_pVisitLayer)) m_pVisitLayer->UpdateVisitData(kind, value);
    UpdateVisitUI();
}

void CFamousLayer::UpdateVisitTime(unsigned int id, unsigned int seconds) {
    using namespace famouslayer_detail;
    if (Shown(m_pVisitLayer)) m_pVisitLayer->UpdateVisitTime(id, seconds);
    if (Shown(m_pInfoLayer)) m_pInfoLayer->UpdateVisitTime(id, seconds);
    CFamousPersonSubject* lead = leadSubject();
    if (!lead) return;
    // The visit list is renewed first, so the notices are worked out after it.
    lead->InitVisitList();
    refreshNotices(*lead);
}

void CFamousLayer::SynFormation(unsigned int formationId) {
    using namespace famouslayer_detail;
    if (Shown(m_pFormationLayer)) m_pFormationLayer->SynFormationLayer(static_cast<int>(formationId));
    CFamousPersonSubject* lead = leadSubject();
    if (!lead) return;
    // The effect is created by setVisible, so before the first showing with a hero there is none
    // to update.
    if (cocos2d::CCNode* effect = m_pFormationTab ? m_pFormationTab->getChildByTag(kUpgradeEffectTag) : nullptr)
        effect->setVisible(lead->IsUpLevFormation());
    refreshNotices(*lead);
}

// Keeps both levels of red dots in step: those on the tabs and the one for function 17 on the main
// screen. Without a main layer the tabs are still updated.
void CFamousLayer::refreshNotices(const CFamousPersonSubject& lead) {
    using namespace famouslayer_detail;
    SetTabNotifyVisible();
    if (CMainGameLayer* main = MainLayer())
        if (NotifyManager* notices = main->GetNotifyManager())
            notices->SetNotifyVisible(kFamousFunction, lead.IsShowNotify());
}

}  // namespace Tessarine

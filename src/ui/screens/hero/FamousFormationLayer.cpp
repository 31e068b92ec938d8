/*
 * Builds and runs a paged list of formation cards for one hero, whose roster comes from the shared
 * hero pointer set by SetMaster. A button or a showing picks the list mode, SynFormationLayer
 * walks the owned levels or the whole table, placeCard reuses or adds a card for each hit, and
 * UpdateAttribute fills it. The card carries two ids: its node tag names the chain by its first
 * level, and formationId names the level on display. A press on a card's button reads formationId
 * back and sends it to the server, while SetEffect finds cards by the chain tag. SetMaster has to
 * come before SynFormationLayer, which does nothing without a hero.
 */
#include "ui/screens/hero/FamousFormationLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetPacket.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/FamousFormationAttributeLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famousformationlayer_detail {

using kdx_singlebyte::XString;

const char* const kOtherPlayerText = "其他人的缘分,不能操作";
const char* const kNoBonusText = "目前没有阵型获得属性";
const char* const kNotObtainedText = "未获得";
// These formats pass through the translation look-up before snprintf sees them, so a translated
// text must keep the same conversions in the same order; a "%d" turned into "%s" would read an int
// as a pointer.
const char* const kLevelFormat = "LV.%d";
const char* const kSizeFormat = "%d人阵";
const char* const kStatNameFormat = "%s:";
const char* const kPercentFormat = "+%d%%";
const char* const kValueFormat = "+%ld";
const char* const kStateFormat = "%s/%s";
const char* const kNoGridLog = "CFamousFormationLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoCardLog = "CFamousFormationLayer: cannot create card [%s]";
const unsigned int kToastSeconds = 3;

// Operation log of a formation upgrade.
const unsigned int kLogKind = 12;
const unsigned int kLogUpgrade = 2;

// The quality frame: a 9-slice of the frame picture's corner cell.
const cocos2d::CCRect kFrameRect(0, 0, 24, 24);
const cocos2d::CCRect kFrameInsets(8, 8, 11, 10);
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
// In cocos2d a child with a negative z is drawn before its parent, so the pictures lie behind the
// frame or icon node and whatever it holds.
const int kImageZOrder = -2;
const int kImageTag = -3;

const float kEffectSeconds = 1.0f;
// The page's own timer of the upgrade effect.
const int kEffectActionTag = 11912;
// Number of entries in the era name array; UpdateAttribute checks a person's nChaoDai against it
// before indexing, and a value outside leaves the era label empty.
const unsigned int kEraCount = sizeof(c_vEraNames) / sizeof(c_vEraNames[0]);
const unsigned int kLastStatSlot = 14;

const cocos2d::ccColor3B kWhite = {255, 255, 255};
const cocos2d::ccColor3B kGreen = {0, 255, 0};

_AttributeList<FormationAttribute>& FormationTable() {
    return AttributeContent::__LoadAttributeList__<FormationAttribute>("db/FormationAttribute.xml");
}

// Looks a level up by ID. Negative ids are turned away before the cast, because -1 would otherwise
// be searched for as 4294967295. The result points into the attribute table and is not owned by
// the caller.
const FormationAttribute* FindLevel(int id) {
    return id < 0 ? nullptr : FormationTable().FindAttribute(static_cast<uint32_t>(id));
}

// Looks a level up by guid, as the links FormationLev1 and nextFormation store it. A guid equal to
// a default one counts as "no such level" and gives null without a search, which is how the end of
// a chain shows up in the callers.
const FormationAttribute* FindLevel(const _GUID& guid) {
    static const _GUID none{};
    if (std::memcmp(&guid, &none, sizeof(_GUID)) == 0) return nullptr;
    return FormationTable().FindAttributeByGuid(guid);
}

bool SameGuid(const _GUID& a, const _GUID& b) {
    return std::memcmp(&a, &b, sizeof(_GUID)) == 0;
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), kToastSeconds, false);
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Numbers shown through "%d" stay inside int.
int ShownInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Formats one int into a fixed buffer. Output longer than 255 bytes is cut by snprintf, and the
// two text helpers below work the same way, with null arguments printed as empty text.
XString FormatInt(const char* format, int value) {
    char text[256];
    std::snprintf(text, sizeof text, __language_translate_format_utf8(format), value);
    return XString(text);
}

XString FormatText(const char* format, const char* a) {
    char text[256];
    std::snprintf(text, sizeof text, __language_translate_format_utf8(format), a ? a : "");
    return XString(text);
}

XString FormatTexts(const char* format, const char* a, const char* b) {
    char text[256];
    std::snprintf(text, sizeof text, __language_translate_format_utf8(format), a ? a : "", b ? b : "");
    return XString(text);
}

CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<CTTFLabel*>(root ? NodeUtil::getDeepChildByTag(root, tag) : nullptr);
}

void SetLabel(cocos2d::CCNode* node, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text.c_str());
}

void Show(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

// The formation card the pressed button belongs to.
FamousFormationIconCtl* CardOf(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    // The search starts at the parent and climbs, so it does not matter how deep the button sits
    // in the card's layout. Null comes back when the sender is not a node or has no card above it,
    // and btnUpLev then stops.
    for (cocos2d::CCNode* at = node ? node->getParent() : nullptr; at; at = at->getParent())
        if (FamousFormationIconCtl* card = dynamic_cast<FamousFormationIconCtl*>(at)) return card;
    return nullptr;
}

}  // namespace famousformationlayer_detail

const char* const CFamousFormationLayer::kAttributeLayoutPath =
    "ui/config/ui_config_famousformationattribute.xml";
const char* const CFamousFormationLayer::kCardTemplate = "formation";
const char* const CFamousFormationLayer::kEffectTemplate = "formationuplev_effect";

CFamousFormationLayer::CFamousFormationLayer()
    : m_pGrid(nullptr), m_pAttributeLayer(nullptr), m_nMode(kModeAll), m_nEffectTag(-1) {}

CFamousFormationLayer::~CFamousFormationLayer() {
    m_pMaster = stl::shared_ptr<QMHeroUnit>();
    m_QualityFormationColor.clear();
}

CFamousFormationLayer* CFamousFormationLayer::create() {
    CFamousFormationLayer* layer = new CFamousFormationLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- building and showing ----

bool CFamousFormationLayer::initAfterCreate() {
    using namespace famousformationlayer_detail;
    // The base class goes first because the grid is looked for in this layer's own tree.
    // InitQualityColor must run before the copy, since UpdateAttribute reads frame pictures from
    // the member list and an empty copy would leave the cards unframed.
    if (!CommonFullScreenFuncLayer::initAfterCreate()) return false;
    CFamousLayer::InitQualityColor();
    m_QualityFormationColor = CFamousLayer::m_QualityFormationColor;
    m_pGrid = NodeUtil::getDeepChildOfClassByTag<CommonPageScroll>(this, kGridTag);
    if (!m_pGrid) {
        cocos2d::CCLog(kNoGridLog, kGridTag);
        return false;
    }
    return true;
}

// The cards are rebuilt while the page is still in its former state, and only then is it shown.
// Each showing falls back to the full list, so an earlier choice of the obtained list does not
// survive. Hiding leaves the cards as they are.
void CFamousFormationLayer::setVisible(bool visible) {
    if (visible) {
        m_nMode = kModeAll;
        SynFormationLayer(-1);
    }
    CommonFullScreenFuncLayer::setVisible(visible);
}

// Maps handler names to member functions. The base class answers first, so a name it knows cannot
// be overridden here; an unknown or null name gives null.
cocos2d::SEL_MenuHandler CFamousFormationLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return inherited;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnAll") == 0) return menu_selector(CFamousFormationLayer::btnAll);
    if (std::strcmp(name, "btnGet") == 0) return menu_selector(CFamousFormationLayer::btnGet);
    if (std::strcmp(name, "btnAllAttributeValue") == 0)
        return menu_selector(CFamousFormationLayer::btnAllAttributeValue);
    return nullptr;
}

// The pointer is borrowed from the hero held in m_pMaster, so it must not be kept past a call to
// SetMaster. Null means no hero or a hero without this subject, and the callers test for it.
CFamousPersonSubject* CFamousFormationLayer::subject() const {
    return m_pMaster ? m_pMaster->famousSubject.get() : nullptr;
}

// Compares the pointers, not the heroes' data: another object describing the same hero would count
// as somebody else. With no master the answer is false, even if there is no lead hero either.
bool CFamousFormationLayer::isLeadMaster() const {
    return m_pMaster && m_pMaster == famousformationlayer_detail::LeadHero();
}

// Only stores the hero. Cards already on the page keep showing the former hero until
// SynFormationLayer runs, directly or through setVisible(true).
void CFamousFormationLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    if (!hero) return;
    m_pMaster = hero;
}

// ---- texts ----

kdx_singlebyte::XString CFamousFormationLayer::SlotText(long value, long permille) {
    using namespace famousformationlayer_detail;
    // A non-zero permille wins over value, and integer division drops the last digit: 125 gives
    // "+12%" and 5 gives "+0%". With permille 0 and value 300 the text is "+300".
    if (permille != 0) return FormatInt(kPercentFormat, ShownInt(static_cast<long long>(permille) / 10));
    char text[64];
    std::snprintf(text, sizeof text, __language_translate_format_utf8(kValueFormat), value);
    return XString(text);
}

kdx_singlebyte::XString CFamousFormationLayer::SlotName(unsigned int slot) {
    using namespace famousformationlayer_detail;
    // Slots 0 to 14 pass through and anything higher becomes 0, so a bad slot number from the
    // table cannot index past the stat names.
    const unsigned int shown = slot <= kLastStatSlot ? slot : 0;
    return BattleDataTitleWide(static_cast<BattleDataClassify>(shown), false, false);
}

// ---- the upgrade test ----

bool CFamousFormationLayer::IsUpLev(const FormationAttribute* level) const {
    using namespace famousformationlayer_detail;
    // The demands are read from the next level's record, not from the one passed in, so a last
    // level can never be upgraded. A person must be in the hero's roster with relationState at
    // least as high as asked: asked 3, state 2 fails and state 3 passes. Somebody not in the
    // roster fails even if state 0 is asked, and a next level without members passes.
    CFamousPersonSubject* famous = subject();
    if (!level || !famous) return false;
    const FormationAttribute* next = FindLevel(level->nextFormation);
    if (!next) return false;
    for (const FamousFormationMember& member : next->Members) {
        const FamousAttribute* record = CFamousPersonSubject::getAttriFamous(member.GUID);
        const QMFamousUnit* unit = record ? famous->getUnitByID(record->ID) : nullptr;
        if (!unit || unit->relationState < member.state) return false;
    }
    return true;
}

// ---- cards ----

cocos2d::CCNode* CFamousFormationLayer::placeCard(unsigned int n, const FormationAttribute& first,
                                                  const FormationAttribute& shown) {
    using namespace famousformationlayer_detail;
    // Returns the card at position n, creating it only if the grid has none there. Null tells
    // SynFormationLayer not to advance n, so the next formation tries the same position and no gap
    // appears.
    if (!m_pGrid) return nullptr;
    FamousFormationIconCtl* card = dynamic_cast<FamousFormationIconCtl*>(m_pGrid->getUnit(n));
    if (!card) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        card = ui ? ui->createNodeFromCommonCtlName<FamousFormationIconCtl>(kCardTemplate, nullptr) : nullptr;
        if (!card) {
            cocos2d::CCLog(kNoCardLog, kCardTemplate);
            return nullptr;
        }
        // Keeps the insert position inside the list: with 4 cards present, n = 6 inserts at 4.
        const unsigned long at = std::min<unsigned long>(n, m_pGrid->getUnitCounts());
        if (!m_pGrid->addUnit(card, at, true, false)) return nullptr;
        // The target is bound once, when the card is made. Reused cards need no new binding
        // because btnUpLev reads formationId from the card at the moment of the press.
        cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(card, kUpgradeButtonTag));
        if (button) button->setTarget(this, menu_selector(CFamousFormationLayer::btnUpLev));
    }
    // The tag names the chain on every pass, so the effect finds its card
    // whichever list was shown before.
    card->setTag(static_cast<int>(first.ID));
    card->formationId = static_cast<int>(shown.ID);
    UpdateAttribute(card, &shown);
    return card;
}

// Refills the grid in place: cards are reused by position, missing ones added and surplus ones
// removed, after which the page the user was on is chosen again. Without a grid or a subject the
// old cards stay untouched.
void CFamousFormationLayer::SynFormationLayer(int formationId) {
    using namespace famousformationlayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!m_pGrid || !famous) return;
    const unsigned int kept = m_pGrid->getChoosedPageIndex();

    unsigned int n = 0;
    if (m_nMode == kModeObtained) {
        // Copied: filling a card must not see the list change under it.
        const std::vector<const FormationAttribute*> owned = famous->getFormations();
        for (const FormationAttribute* level : owned) {
            // Level 0 entries are left out of the obtained list. If the first level cannot be
            // found, the level stands in for it, so the card is still shown but tagged with the
            // level's own ID.
            if (!level || level->nLv == 0) continue;
            const FormationAttribute* first = FindLevel(level->FormationLev1);
            if (placeCard(n, first ? *first : *level, *level)) ++n;
        }
    } else {
        const _AttributeList<FormationAttribute>& table = FormationTable();
        for (const REF<FormationAttribute>& ref : table.records) {
            const FormationAttribute* first = ref.get();
            // A record whose FormationLev1 is its own guid starts a chain; the others are skipped,
            // which gives one card per chain. GetFormation then supplies the owned level, and the
            // first level is shown if there is none.
            if (!first || !SameGuid(first->FormationLev1, first->Guid)) continue;
            const FormationAttribute* owned = famous->GetFormation(first->Guid);
            if (placeCard(n, *first, owned ? *owned : *first)) ++n;
        }
    }
    // Surplus cards go from the end, so the remaining positions stay valid: with 8 cards and n =
    // 5, positions 7, 6 and 5 are removed.
    for (unsigned int count = m_pGrid->getUnitCounts(); count > n; --count) m_pGrid->removeUnit(count - 1);

    const unsigned int pages = m_pGrid->getPageCount();
    // The list may have become shorter. With page 3 kept and 2 pages left, page 1 is chosen; zero
    // pages are handled apart because pages - 1 would wrap to a huge unsigned number.
    const unsigned int page = pages == 0 ? 0 : std::min(kept, pages - 1);
    m_pGrid->placePages(true, true, static_cast<int>(page));
    m_pGrid->setChoosedPageIndex(page, false, true);

    // Runs last because SetEffect looks the card up by its chain tag, which placeCard has only
    // just written.
    if (formationId != -1) SetEffect(formationId);
}

// Writes every part of a card anew, since the card may have shown another formation before. Parts
// missing from the layout are skipped one by one, but without the frame node nothing is filled at
// all.
void CFamousFormationLayer::UpdateAttribute(cocos2d::CCNode* card, const FormationAttribute* level) {
    using namespace famousformationlayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!card || !level || !famous) return;
    cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(card, kFrameTag);
    if (!frame) return;
    const bool up = IsUpLev(level);
    const bool got = famous->IsGetFormation(level->Guid);

    // Marks.
    if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(card, kUpgradeMarkTag)) {
        mark->setVisible(up);
        Show(NodeUtil::getDeepChildByTag(card, kUpgradeButtonTag), up);
    }
    Show(NodeUtil::getDeepChildByTag(card, kNotObtainedTag), !got);
    cocos2d::CCNode* marks[4];
    for (int i = 0; i < 4; ++i) marks[i] = NodeUtil::getDeepChildByTag(card, kFirstStateMarkTag + i);
    // Marks 0 to 2 exclude each other, while mark 3 depends on ownership alone. An owned level
    // that can be upgraded therefore shows marks 2 and 3 together, and an owned one that cannot
    // shows only mark 3.
    Show(marks[0], !got && !up);
    Show(marks[1], !got && up);
    Show(marks[2], got && up);
    Show(marks[3], got);

    // Frame by quality, read only inside the list.
    if (level->nQuality < m_QualityFormationColor.size() && level->nQuality < CFamousLayer::kQualityCount)
        NodeUtil::createBgImage(frame, m_QualityFormationColor[level->nQuality].c_str(), kFrameRect,
                                kFrameInsets, kNoMargins, kImageZOrder, kImageTag, false);

    // Name, icon, level and size.
    SetLabel(NodeUtil::getDeepChildByTag(card, kNameTag), level->strFormationName);
    if (cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(card, kIconTag))
        NodeUtil::createBgImage(icon, level->Icon.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
    SetLabel(NodeUtil::getDeepChildByTag(card, kLevelTag),
             got ? FormatInt(kLevelFormat, ShownInt(level->nLv))
                 : XString(__language_translate_utf8(kNotObtainedText)));
    SetLabel(NodeUtil::getDeepChildByTag(card, kSizeTag),
             FormatInt(kSizeFormat, ShownInt(static_cast<long long>(level->Members.size()))));

    // The first four bonus slots; the rows need all eight labels.
    CTTFLabel* stats[2 * kStatRows];
    bool allStats = true;
    for (int i = 0; i < 2 * kStatRows; ++i) {
        stats[i] = Label(card, kFirstStatTag + i);
        allStats = allStats && stats[i];
    }
    if (allStats) {
        // All eight labels are hidden first, so a formation with two bonuses does not keep rows
        // three and four of the previous one. Row k uses labels 2k and 2k + 1, and slots after the
        // fourth are not listed.
        for (CTTFLabel* label : stats) label->setVisible(false);
        const std::vector<uint32_t> slots = level->getValueIndex();
        for (size_t k = 0; k < slots.size() && k < static_cast<size_t>(kStatRows); ++k) {
            const TPoint<long> bonus = level->getValueByIndex(slots[k]);
            CTTFLabel* name = stats[2 * k];
            CTTFLabel* value = stats[2 * k + 1];
            name->setString(FormatText(kStatNameFormat, SlotName(slots[k]).c_str()).c_str());
            value->setString(SlotText(bonus.x, bonus.y).c_str());
            name->setVisible(true);
            value->setVisible(true);
        }
    }

    // The persons the next level asks for (the level's own on the last level).
    const FormationAttribute* next = FindLevel(level->nextFormation);
    // The same member list that IsUpLev tests, so the rows explain why the button is or is not
    // there. Only the first four members get a row, whereas IsUpLev goes through the whole list.
    const std::vector<FamousFormationMember>& members = next ? next->Members : level->Members;
    for (int j = 0; j < kPersonRows; ++j) {
        cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(card, kFirstPersonRowTag + j);
        if (!row) continue;
        const size_t at = static_cast<size_t>(j);
        const FamousAttribute* person =
            at < members.size() ? CFamousPersonSubject::getAttriFamous(members[at].GUID) : nullptr;
        // A person missing from the table hides its row rather than keep
        // another formation's person from an earlier pass.
        if (!person) {
            row->setVisible(false);
            continue;
        }
        const unsigned int needed = members[at].state;
        const QMFamousUnit* unit = famous->getUnitByID(person->ID);
        const unsigned int state = unit ? unit->relationState : 0;
        SetLabel(row->getChildByTag(kRowEraTag),
                 person->nChaoDai < kEraCount ? c_vEraNames[person->nChaoDai] : XString());
        SetLabel(row->getChildByTag(kRowNameTag), person->Name);
        if (CTTFLabel* stateLabel = dynamic_cast<CTTFLabel*>(row->getChildByTag(kRowStateTag))) {
            stateLabel->setString(FormatTexts(kStateFormat, CFamousLayer::GetFamousStateString(state).c_str(),
                                              CFamousLayer::GetFamousStateString(needed).c_str())
                                      .c_str());
            // Green means the demand is met: state 3 of 3 is green, 2 of 3 is white. A person
            // outside the roster counts as state 0 here.
            stateLabel->setColor(state < needed ? kWhite : kGreen);
        }
        row->setVisible(true);
    }
}

// ---- handlers ----

void CFamousFormationLayer::btnAll(cocos2d::CCObject*) {
    m_nMode = kModeAll;
    SynFormationLayer(-1);
}

void CFamousFormationLayer::btnGet(cocos2d::CCObject*) {
    m_nMode = kModeObtained;
    SynFormationLayer(-1);
}

void CFamousFormationLayer::btnAllAttributeValue(cocos2d::CCObject*) {
    using namespace famousformationlayer_detail;
    // The popup is created on the first press and kept for later ones; a failed creation is tried
    // again on the next press. GetIsShow is asked before showing, so a hero without bonuses gets a
    // short message instead of an empty popup.
    if (!m_pAttributeLayer) {
        UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
        m_pAttributeLayer =
            ui ? ui->createLayerWithXmlByPath<CFamousFormationAttributeLayer>(kAttributeLayoutPath, this)
               : nullptr;
    }
    if (!m_pAttributeLayer) return;
    if (m_pAttributeLayer->GetIsShow()) {
        m_pAttributeLayer->setVisible(true);
        return;
    }
    m_pAttributeLayer->setVisible(false);
    Toast(kNoBonusText);
}

void CFamousFormationLayer::btnUpLev(cocos2d::CCObject* sender) {
    using namespace famousformationlayer_detail;
    // A page opened on another player's hero can be read but not changed. With no master at all
    // this test passes, and IsUpLev below refuses instead.
    if (m_pMaster && !isLeadMaster()) {
        Toast(kOtherPlayerText);
        return;
    }
    if (!m_pGrid) return;
    FamousFormationIconCtl* card = CardOf(sender);
    const FormationAttribute* level = card ? FindLevel(card->formationId) : nullptr;
    // Tested again at the press because the roster may have changed since the card was filled. The
    // packet then carries the ID of the level on display, not of the level wanted, and nothing is
    // changed locally.
    if (!level || !IsUpLev(level)) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_Int packet(c_UpgradePacket);
    packet.n1 = static_cast<int>(level->ID);
    app->netSend(packet);
    app->WriteOperateLog(kLogKind, kLogUpgrade, 0);
}

// ---- the upgrade effect ----

void CFamousFormationLayer::SetEffect(int formationId) {
    using namespace famousformationlayer_detail;
    // Accepts any level of a chain and goes back to its first level to find the card. With levels
    // 10, 11 and 12 in one chain, an upgrade to 12 looks for the card tagged 10. If that card is
    // not in the current list, an effect already running is left alone.
    const FormationAttribute* level = FindLevel(formationId);
    const FormationAttribute* first = level ? FindLevel(level->FormationLev1) : nullptr;
    cocos2d::CCNode* card = first && m_pGrid ? m_pGrid->getUnitByTag(static_cast<int>(first->ID)) : nullptr;
    if (!card) return;
    // An effect still running elsewhere ends now: its timer is taken over.
    if (getActionByTag(kEffectActionTag)) {
        // ActionEnd must run before m_nEffectTag is overwritten below, as it removes the effect
        // from the card that field names. Without this the former card would keep its effect,
        // because its timer has been stopped.
        stopActionByTag(kEffectActionTag);
        ActionEnd();
    }
    card->removeChildByTag(kEffectTag, true);
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    cocos2d::CCNode* effect =
        ui ? ui->createNodeFromCommonCtlName<CommonSprite>(kEffectTemplate, card) : nullptr;
    if (!effect) return;
    effect->setTag(kEffectTag);
    m_nEffectTag = static_cast<int>(first->ID);
    cocos2d::CCAction* timer = cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(kEffectSeconds),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFamousFormationLayer::ActionEnd)), nullptr);
    timer->setTag(kEffectActionTag);
    // The timer runs on the page rather than on the card, so removing the card does not stop it;
    // ActionEnd looks the card up afresh.
    runAction(timer);
}

// Works from the tag instead of a stored card pointer, so a card removed in the meantime is simply
// not found.
void CFamousFormationLayer::ActionEnd() {
    cocos2d::CCNode* card = m_pGrid ? m_pGrid->getUnitByTag(m_nEffectTag) : nullptr;
    if (card) card->removeChildByTag(kEffectTag, true);
}

}  // namespace Tessarine

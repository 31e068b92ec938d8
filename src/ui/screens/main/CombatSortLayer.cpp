/*
 * Runs a ranking screen with four lists: three hero lists that share one page class, and a pet
 * list with its own. A tab handler only sends a query through the lead hero's subject; the screen
 * changes when the answer is passed to UpdataCommonUI or UpdataPetUI on CombatSortLayer. That
 * method refreshes the header and the first player's figure, and has the page fill its grid,
 * reusing rows that exist and building the rest from a template. Each row turns its position into
 * a rank, badge and award, and reports taps to its page, which opens a popup for the name shown.
 * The layer keeps shownPage so the same list returns when it is shown again, and leaderName for
 * the look button.
 */
#include "ui/screens/main/CombatSortLayer.h"

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "ui/screens/main/TopListBtn.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace combatsort_detail {

typedef kdx_singlebyte::XString XString;

const cocos2d::ccColor3B kBrown = {65, 34, 22};
const cocos2d::ccColor3B kGreen = {47, 131, 43};
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const int kImageZOrder = -2;
const int kImageTag = -3;
const float kFigureLift = 20.0f;
const float kFigureRaise = 10.0f;

// What each page shows of the hero and above its value column.
struct KindLook {
    // Used as the translation key and then as the format string, so the text and its translations
    // must take exactly one int.
    const char* ownFormat;
    cocos2d::ccColor3B ownColour;
    const char* columnTitle;
};
// Indexed directly by the result of PageKind, so the order must stay combat, level, money and
// match the values of those kind constants.
const KindLook kKindLooks[3] = {
    {"我的战力:%d", kBrown, "战力"},
    {"等   级： %d", kBrown, "等级"},
    {"充值元宝： %d", kGreen, "当前充值元宝"},
};

// Gives an empty pointer while there is no application object or no lead hero, so callers test the
// result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// An empty result covers both a missing hero and a missing subject. The tab handlers test for it
// and then send nothing.
stl::shared_ptr<QMTimePrisionSubject> TimePrision() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->QuerySubject<QMTimePrisionSubject>("TimePrision") : stl::shared_ptr<QMTimePrisionSubject>();
}

// Yields null both when the tag is absent and when the node is not a CTTFLabel. SetText accepts
// that null, so a layout may leave a label out.
CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag));
}

void SetText(CTTFLabel* label, const XString& text) {
    if (label) label->setString(text.c_str());
}

XString Formatted(const char* format, int value) {
    XString text;
    // Translation comes before formatting because the untranslated format is the lookup key; a
    // string with the number already filled in would not match it.
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

// Null stands for a blank id as well as an id the table does not hold. ShowAward then hides the
// button and ShowAwardDesc opens nothing.
const ItemAttribute* FindItem(const _GUID& guid) {
    const _GUID none = {};
    if (guid == none) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

// The grid inside the scroll layer's container; null when either is missing.
CommonGrid* FindGrid(cocos2d::CCNode* page, int scrollTag, int gridTag) {
    return CommonGrid::FindInScroll(dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(page, scrollTag)),
                                    gridTag);
}

// The scroll's content follows the grid's size.
void FitScroll(cocos2d::CCNode* page, int scrollTag, CommonGrid* grid) {
    // Both pages call this after placeUnits, so the size read here is that of the finished grid.
    CommonScrollLayer* scroll = dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(page, scrollTag));
    if (!scroll || !grid) return;
    scroll->setContentSize(grid->getContentSize());
}

// Badge picture of the rank, else the rank as a number.
void ShowRank(cocos2d::CCNode* row, unsigned char kind, unsigned int index, int rankTag, int badgeTag) {
    // The index counts from 0 and ranks from 1, so index 0 of the combat list looks for
    // combat1.png.
    const XString path = combatsort::BadgePath(kind, index + 1);
    // Only the first ranks have a badge; the others show their number.
    cocos2d::CCTexture2D* texture = NodeUtil::textureIfPresent(path.c_str());
    CTTFLabel* number = Label(row, rankTag);
    cocos2d::CCSprite* badge = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(row, badgeTag));
    if (texture) {
        // The badge replaces the number, so the text is blanked; otherwise the layout's own text
        // or an earlier number would show beside the picture.
        SetText(number, XString(""));
        if (badge) {
            badge->setTexture(texture);
            // Replacing a sprite's texture does not change the rectangle it draws. Without this
            // the badge would be cropped or sized by the previous picture.
            badge->setTextureRect(
                cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
            badge->setVisible(true);
        }
        return;
    }
    SetText(number, Formatted("%d", static_cast<int>(index + 1)));
    if (badge) badge->setVisible(false);
}

// The row's own award: row index of the award table when there is one.
void ShowAward(cocos2d::CCNode* row, unsigned char kind, unsigned int index, int buttonTag, int countTag) {
    const std::vector<SortListAwardAtt>& rows = theAtt.sortListAwards;
    const ItemAttribute* item = nullptr;
    int count = 0;
    // Rows beyond the award table get no award: with 10 table rows, index 9 shows the last one and
    // index 10 leaves item null, which hides the button below.
    if (index < rows.size()) {
        _GUID guid = {};
        combatsort::AwardOf(rows[index], kind, guid, count);
        item = FindItem(guid);
    }
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(row, buttonTag);
    if (!item) {
        if (button) button->setVisible(false);
        return;
    }
    if (button) {
        if (!item->IconPath.IsEmpty())
            NodeUtil::createBgImageNoDelay(button, item->IconPath.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
        // A reused row may have had its button hidden by an earlier call, so it is shown again
        // explicitly.
        button->setVisible(true);
    }
    SetText(Label(row, countTag), Formatted("X%d", count));
}

// The description of the award of row min(index, last) for that kind.
void ShowAwardDesc(cocos2d::CCNode* row, ItemDescCtl* desc, unsigned char kind, unsigned int index, int buttonTag) {
    const std::vector<SortListAwardAtt>& rows = theAtt.sortListAwards;
    // Has to come before the clamp below: size() is unsigned, so size() - 1 on an empty table
    // would wrap round to a huge index.
    if (rows.empty()) return;
    // Unlike ShowAward, this clamps to the last row: with 10 table rows, index 3 reads row 3 and
    // index 25 reads row 9.
    const SortListAwardAtt& award = rows[index < rows.size() ? index : rows.size() - 1];
    _GUID guid = {};
    int count = 0;
    combatsort::AwardOf(award, kind, guid, count);
    const ItemAttribute* item = FindItem(guid);
    if (!item || !desc) return;
    // The description is anchored to the award button, or to the whole row when the button is
    // missing or is another type of control.
    cocos2d::CCNode* anchor = dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(row, buttonTag));
    if (!anchor) anchor = row;
    std::vector<ItemDescFuncClassify> funcs;
    desc->setItem(item, QMGoods::make(guid), anchor, funcs);
}

// First-match (or last-match) fashion of the leader, else record 1's file.
XString LeaderFigure(unsigned int profession, unsigned int fashionKind, bool lastMatch) {
    _AttributeList<FashionAttribute>& fashions =
        AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
    const uint32_t count = static_cast<uint32_t>(fashions.records.size());
    const FashionAttribute* chosen = nullptr;
    // Ids are tried from 1 up to the record count, and ids that find nothing are skipped. The scan
    // therefore relies on ids being numbered without large gaps; an id above the count is never
    // looked at.
    for (uint32_t id = 1; id <= count; ++id) {
        const FashionAttribute* fashion = fashions.FindAttribute(id);
        if (!fashion || static_cast<unsigned int>(fashion->Profession) != profession ||
            static_cast<unsigned int>(fashion->Fashion) != fashionKind)
            continue;
        chosen = fashion;
        // With matches at ids 3 and 7, the hero lists pass false and get 3, while the pet list
        // passes true and scans on to get 7.
        if (!lastMatch) break;
    }
    // The fallback ignores profession and fashion kind. The result is an empty string only if
    // record 1 is missing too or has no file.
    if (!chosen) chosen = fashions.FindAttribute(1);
    return chosen ? chosen->ActFile : XString();
}

}  // namespace combatsort_detail

// ---- shared helpers ----

namespace combatsort {

// Any ranking kind other than combat value or level counts as money. The result is thus one of
// three values, which lets callers index kKindLooks and normalPages without a range check.
unsigned char PageKind(unsigned int rankingKind) {
    if (rankingKind == NetPacket_SoltTopList::c_KindCombatValue) return kSortCombat;
    if (rankingKind == NetPacket_SoltTopList::c_KindLevel) return kSortLevel;
    return kSortMoney;
}

// Only the combat list has its own badge set. Level, money and pet share the other one, so rank 2
// of the pet list gives level2.png.
kdx_singlebyte::XString BadgePath(unsigned char kind, unsigned int rank) {
    kdx_singlebyte::XString path;
    path.Format(kind == kSortCombat ? "ui/image/function/athletics/combat%u.png"
                                    : "ui/image/function/athletics/level%u.png",
                rank);
    return path;
}

// One table row holds the awards of all four lists for the same rank. Every branch writes both
// outputs, and the pet list is served by the default branch.
void AwardOf(const SortListAwardAtt& row, unsigned char kind, _GUID& item, int& count) {
    switch (kind) {
        case kSortCombat:
            item = row.item1;
            count = row.count1;
            return;
        case kSortLevel:
            item = row.item2;
            count = row.count2;
            return;
        case kSortMoney:
            item = row.item3;
            count = row.count3;
            return;
        default:
            item = row.item4;
            count = row.count4;
            return;
    }
}

}  // namespace combatsort

// ---- the rows ----

SortUnitCtlBase::SortUnitCtlBase()
    : index(0), descHost(nullptr), enabled(true), listener(nullptr), listenerSelector(nullptr) {
    // Adds to the flags set by the base class instead of replacing them. rnOnNativeTouchEvent
    // masks its answer with the combined flags.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

ItemDescCtl* SortUnitCtlBase::getDescLayer() {
    return ItemIconCtl::getDescLayerUnder(descHost);
}

bool SortUnitCtlBase::getEnable() {
    return enabled;
}

void SortUnitCtlBase::setEnable(bool enable) {
    enabled = enable;
}

// The target is stored without being retained here, so it has to outlive the row or be replaced.
// In this screen it is the page whose grid holds the row.
void SortUnitCtlBase::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

unsigned int SortUnitCtlBase::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // Disabling a row only silences the callback; the return value below is the same either way.
    // The row passes itself as sender, and PopupOver depends on that to find the name label.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    return event & getTouchFlags();
}

namespace combatsort_detail {

template <class Row>
Row* CreateRow() {
    Row* row = new Row();
    if (row->init()) {
        // The caller receives an autoreleased row and must add it to a parent or retain it before
        // the pool is drained.
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

// The player-action popup over a tapped row, for the name it shows.
void PopupOver(TopListBtn* popup, cocos2d::CCObject* sender) {
    cocos2d::CCNode* row = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!row || !popup) return;
    CTTFLabel* name = Label(row, SortUnitCtlBase::kNameTag);
    // The name is read back from the row's label, so the popup acts on the text the player sees
    // and needs no link to the packet. A row without that label gives an empty name.
    popup->ShowOver(row, kdx_singlebyte::XString(name ? name->getString() : ""));
}

}  // namespace combatsort_detail

const char* const SortNormalUnitCtl::kTemplateName = "sort_normal_unit";

SortNormalUnitCtl::SortNormalUnitCtl() : kind(combatsort::kSortCombat) {}

SortNormalUnitCtl* SortNormalUnitCtl::create() {
    return combatsort_detail::CreateRow<SortNormalUnitCtl>();
}

cocos2d::SEL_MenuHandler SortNormalUnitCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnAward1") == 0) return menu_selector(SortNormalUnitCtl::btnAwardCallback);
    return nullptr;
}

// Call this before UpDataUI, which reads the stored kind to decide whether the value has to be
// masked. The index is kept for the award button.
void SortNormalUnitCtl::SetIndex(unsigned int rowIndex, unsigned char rowKind) {
    using namespace combatsort_detail;
    index = rowIndex;
    kind = rowKind;
    ShowRank(this, kind, index, kRankTag, kBadgeTag);
    ShowAward(this, kind, index, kAwardTag, kCountTag);
}

void SortNormalUnitCtl::UpDataUI(const QMSoltBaseInfo& info) {
    using namespace combatsort_detail;
    // The name is set before the value label is checked, so a layout without a value label still
    // shows who holds the rank.
    SetText(Label(this, kNameTag), info.playerName);
    CTTFLabel* value = Label(this, kValueTag);
    if (!value) return;
    value->setColor(kBrown);
    // Other players' recharges stay private.
    if (kind == combatsort::kSortMoney && !IsOwnName(info.playerName))
        SetText(value, XString("****"));
    else
        SetText(value, Formatted("%d", static_cast<int>(info.value)));
}

void SortNormalUnitCtl::btnAwardCallback(cocos2d::CCObject*) {
    combatsort_detail::ShowAwardDesc(this, getDescLayer(), kind, index, kAwardTag);
}

const char* const SortPetUnitCtl::kTemplateName = "sort_pet_unit";

SortPetUnitCtl* SortPetUnitCtl::create() {
    return combatsort_detail::CreateRow<SortPetUnitCtl>();
}

cocos2d::SEL_MenuHandler SortPetUnitCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnAward2") == 0) return menu_selector(SortPetUnitCtl::btnAwardCallback);
    return nullptr;
}

// No kind is stored because these rows serve the pet list only; the constant is passed here and
// again in the award callback.
void SortPetUnitCtl::SetIndex(unsigned int rowIndex) {
    using namespace combatsort_detail;
    index = rowIndex;
    ShowRank(this, combatsort::kSortPet, index, kRankTag, kBadgeTag);
    ShowAward(this, combatsort::kSortPet, index, kAwardTag, kCountTag);
}

void SortPetUnitCtl::UpDataUI(const QMSoltPetSerizeBaseInfo& info) {
    using namespace combatsort_detail;
    SetText(Label(this, kNameTag), info.ownerName);
    SetText(Label(this, kValueTag), Formatted("%d", static_cast<int>(info.value)));
    CTTFLabel* pet = Label(this, kPetNameTag);
    if (!pet) return;
    pet->setString(info.petName.c_str());
    // Qualities past the colour table keep the layout's colour.
    const unsigned int colours = sizeof(c_vQualityColors) / sizeof(c_vQualityColors[0]);
    if (info.quality < colours) pet->setColor(c_vQualityColors[info.quality]);
}

void SortPetUnitCtl::btnAwardCallback(cocos2d::CCObject*) {
    combatsort_detail::ShowAwardDesc(this, getDescLayer(), combatsort::kSortPet, index, kAwardTag);
}

// ---- CombatSortChildNormalLayer ----

const char* const CombatSortChildNormalLayer::kLayoutPath = "ui/config/newbie/ui_config_combatsort_normal.xml";

CombatSortChildNormalLayer::CombatSortChildNormalLayer()
    : grid(nullptr), popup(nullptr), kind(combatsort::kSortCombat) {}

CombatSortChildNormalLayer::~CombatSortChildNormalLayer() {}

bool CombatSortChildNormalLayer::initAfterCreate() {
    // The grid and popup are looked up once and kept, so this must run after the layout's children
    // exist. A null grid makes UpdataCommonUI stop after the column title.
    grid = combatsort_detail::FindGrid(this, kScrollTag, kGridTag);
    popup = TopListBtn::createHidden(this);
    return true;
}

// The second argument is ignored; the call goes straight to CommonLayer.
void CombatSortChildNormalLayer::setVisible(bool visible, unsigned char) {
    CommonLayer::setVisible(visible);
}

void CombatSortChildNormalLayer::UpdataCommonUI(NetPacket_SoltTopList& packet) {
    using namespace combatsort_detail;
    setVisible(true);
    kind = combatsort::PageKind(packet.rankingKind);
    SetText(Label(this, kColumnTitleTag), XString(__language_translate_utf8(kKindLooks[kind].columnTitle)));
    if (!grid) return;
    for (unsigned int i = 0; i < packet.entries.size(); ++i) {
        // Rows from an earlier packet are reused by position, and a new one is built only where
        // the grid has none.
        SortNormalUnitCtl* row = dynamic_cast<SortNormalUnitCtl*>(grid->getUnit(i));
        if (!row) {
            row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<SortNormalUnitCtl>(
                SortNormalUnitCtl::kTemplateName, nullptr);
            // A row that cannot be built or added ends the loop, but the rows filled before it are
            // still laid out below.
            if (!row || !grid->addUnit(row, i, i, true)) break;
        }
        row->setDescLayerParent(this);
        // Must stay ahead of UpDataUI, since the recharge masking there depends on the kind stored
        // here.
        row->SetIndex(i, kind);
        row->UpDataUI(packet.entries[i]);
        row->setListener(this, callfuncO_selector(CombatSortChildNormalLayer::btnCombatCallback));
    }
    // Laid out once after the loop, and before FitScroll copies the grid's size to the scroll.
    grid->placeUnits(true);
    FitScroll(this, kScrollTag, grid);
}

void CombatSortChildNormalLayer::btnCombatCallback(cocos2d::CCObject* sender) {
    combatsort_detail::PopupOver(popup, sender);
}

// ---- CombatSortChildPetLayer ----

const char* const CombatSortChildPetLayer::kLayoutPath = "ui/config/newbie/ui_config_combatsort_pet.xml";

CombatSortChildPetLayer::CombatSortChildPetLayer() : grid(nullptr), popup(nullptr) {}

CombatSortChildPetLayer::~CombatSortChildPetLayer() {}

bool CombatSortChildPetLayer::initAfterCreate() {
    grid = combatsort_detail::FindGrid(this, kScrollTag, kGridTag);
    popup = TopListBtn::createHidden(this);
    return true;
}

// Follows the same steps as the normal page: reuse or build a row, set its index, fill it, hook up
// the tap, then lay out the grid and fit the scroll.
void CombatSortChildPetLayer::UpdataPetUI(NetPacket_PetSoltTopList& packet) {
    setVisible(true);
    if (!grid) return;
    for (unsigned int i = 0; i < packet.entries.size(); ++i) {
        SortPetUnitCtl* row = dynamic_cast<SortPetUnitCtl*>(grid->getUnit(i));
        if (!row) {
            row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<SortPetUnitCtl>(SortPetUnitCtl::kTemplateName,
                                                                                           nullptr);
            if (!row || !grid->addUnit(row, i, i, true)) break;
        }
        row->setDescLayerParent(this);
        row->SetIndex(i);
        row->UpDataUI(packet.entries[i]);
        row->setListener(this, callfuncO_selector(CombatSortChildPetLayer::btnPetCallback));
    }
    grid->placeUnits(true);
    combatsort_detail::FitScroll(this, kScrollTag, grid);
}

void CombatSortChildPetLayer::btnPetCallback(cocos2d::CCObject* sender) {
    combatsort_detail::PopupOver(popup, sender);
}

// ---- CombatSortLayer ----

const char* const CombatSortLayer::kLayoutPath = "ui/config/newbie/ui_config_combatsort_layer.xml";

CombatSortLayer::CombatSortLayer()
    : figure(), petPage(nullptr), sectionTitle(nullptr), ownRank(nullptr), ownValue(nullptr), leaderTitle(nullptr),
      leaderName(), shownPage(nullptr) {
    for (CombatSortChildNormalLayer*& page : normalPages) page = nullptr;
}

CombatSortLayer::~CombatSortLayer() {
    // The figure is detached explicitly, as dropping the reference alone would leave that step
    // out.
    dropFigure();
}

bool CombatSortLayer::initAfterCreate() {
    using namespace combatsort_detail;
    sectionTitle = Label(this, kSectionTitleTag);
    ownRank = Label(this, kOwnRankTag);
    ownValue = Label(this, kOwnValueTag);
    leaderTitle = Label(this, kLeaderTitleTag);
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Every element gets its own page from the same layout. What a page shows is decided later by
    // the packet it is given, and its position must match the kind from PageKind.
    for (CombatSortChildNormalLayer*& page : normalPages)
        page = mgr->createLayerWithXmlByPath<CombatSortChildNormalLayer>(CombatSortChildNormalLayer::kLayoutPath, this);
    petPage = mgr->createLayerWithXmlByPath<CombatSortChildPetLayer>(CombatSortChildPetLayer::kLayoutPath, this);
    // Clears the figure, leader name and remembered page, so the screen starts without anything
    // from an earlier list.
    dropFigure();
    leaderName = XString();
    shownPage = nullptr;
    return true;
}

cocos2d::SEL_MenuHandler CombatSortLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles cannot be taken over by the
    // entries below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "tabStorePage0") == 0) return menu_selector(CombatSortLayer::btnCombatSort);
    if (std::strcmp(name, "tabStorePage1") == 0) return menu_selector(CombatSortLayer::btnLevelSort);
    if (std::strcmp(name, "tabStorePage2") == 0) return menu_selector(CombatSortLayer::btnMoneySort);
    if (std::strcmp(name, "tabStorePage3") == 0) return menu_selector(CombatSortLayer::btnPetSort);
    if (std::strcmp(name, "btnlook") == 0) return menu_selector(CombatSortLayer::btnLookFirst);
    return nullptr;
}

void CombatSortLayer::hidePages() {
    for (CombatSortChildNormalLayer* page : normalPages)
        if (page) page->setVisible(false);
    if (petPage) petPage->setVisible(false);
}

// Hides every page first and then brings back only the remembered one. Until a packet has filled a
// page, shownPage is null and no list appears.
void CombatSortLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    hidePages();
    if (visible && shownPage) shownPage->setVisible(true);
}

// Starts on the combat list by sending the same query as its tab; the page itself appears only
// once the answer is handled.
void CombatSortLayer::OpenDialg() {
    btnCombatSort(nullptr);
}

// The current page stays up while the query is pending, because switching is left to
// UpdataCommonUI. The level and money tabs work the same way.
void CombatSortLayer::btnCombatSort(cocos2d::CCObject*) {
    if (const stl::shared_ptr<QMTimePrisionSubject> subject = combatsort_detail::TimePrision())
        subject->QueryCommonTopList(combatsort::kSortCombat);
}

void CombatSortLayer::btnLevelSort(cocos2d::CCObject*) {
    if (const stl::shared_ptr<QMTimePrisionSubject> subject = combatsort_detail::TimePrision())
        subject->QueryCommonTopList(combatsort::kSortLevel);
}

void CombatSortLayer::btnMoneySort(cocos2d::CCObject*) {
    if (const stl::shared_ptr<QMTimePrisionSubject> subject = combatsort_detail::TimePrision())
        subject->QueryCommonTopList(combatsort::kSortMoney);
}

// Pets have a separate query and packet type, so the answer goes to UpdataPetUI instead.
void CombatSortLayer::btnPetSort(cocos2d::CCObject*) {
    if (const stl::shared_ptr<QMTimePrisionSubject> subject = combatsort_detail::TimePrision()) subject->QueryPetTopList();
}

void CombatSortLayer::UpdataCommonUI(NetPacket_SoltTopList& packet) {
    using namespace combatsort_detail;
    for (CombatSortChildNormalLayer* page : normalPages)
        if (page) page->setVisible(false);
    // The first entry is taken as the leader because rows derive their rank from their position in
    // the packet. The entries must therefore arrive already sorted.
    if (!packet.entries.empty()) leaderName = packet.entries[0].playerName;

    const unsigned char kind = combatsort::PageKind(packet.rankingKind);
    CombatSortChildNormalLayer* page = normalPages[kind];
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The player's own value comes from the local hero, not from the packet, and stays 0 without a
    // hero. The own rank further down does come from the packet.
    int own = 0;
    if (hero) {
        if (kind == combatsort::kSortCombat)
            own = hero->CombatValue_TotalValue();
        else if (kind == combatsort::kSortLevel)
            own = hero->get_Level();
        else
            own = static_cast<int>(hero->get_SingleValue(SVC_TotalGold));
    }
    if (ownValue) {
        ownValue->setColor(kKindLooks[kind].ownColour);
        ownValue->setString(Formatted(kKindLooks[kind].ownFormat, own).c_str());
    }

    if (page) {
        page->UpdataCommonUI(packet);
        SetText(sectionTitle, XString(__language_translate_utf8("我的信息")));
        SetText(ownRank, Formatted("我的排名:%d", static_cast<int>(packet.myRank)));
        UpdataShap(LeaderFigure(packet.firstProfession, packet.firstFashion, false));
        if (!packet.entries.empty()) {
            AppDelegate* app = sharedAppDelegate();
            // The title is chosen by the raw ranking kind of the packet, not by the page kind it
            // was mapped to.
            SetText(leaderTitle, app ? app->GetTitleByIndex(static_cast<int>(packet.rankingKind)) : XString());
        }
        // Remembered so that setVisible(true) can bring this list back without a new query.
        shownPage = page;
    }
    if (petPage) petPage->setVisible(false);
}

void CombatSortLayer::UpdataPetUI(NetPacket_PetSoltTopList& packet) {
    using namespace combatsort_detail;
    shownPage = petPage;
    // Calls the base version on purpose of order: the override would hide all pages and show
    // shownPage again, whereas here the pages are switched by hand below.
    CommonFullScreenFuncLayer::setVisible(true);
    for (CombatSortChildNormalLayer* page : normalPages)
        if (page) page->setVisible(false);
    if (!packet.entries.empty()) leaderName = packet.entries[0].ownerName;
    if (!petPage) return;

    SetText(sectionTitle, XString(__language_translate_utf8("宠物信息")));
    SetText(ownRank, Formatted("宠物排名:%d", static_cast<int>(packet.petRank)));
    petPage->UpdataPetUI(packet);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (ownValue) {
        ownValue->setColor(kBrown);
        ownValue->setString(Formatted("宠物战力:%d", hero ? hero->CombatValue_PetValue() : 0).c_str());
    }
    // Passing true picks the last matching fashion, where the hero lists take the first.
    UpdataShap(LeaderFigure(packet.leaderProfession, packet.leaderFashionKind, true));
    petPage->setVisible(true);
    if (!packet.entries.empty()) SetText(leaderTitle, XString(__language_translate_utf8("万兽之皇")));
}

// Detaches the figure before giving up the reference, while the pointer is still valid. Repeated
// calls do nothing, so the destructor, initAfterCreate and UpdataShap can all call it freely.
void CombatSortLayer::dropFigure() {
    if (!figure) return;
    figure->Detach();
    figure = REF<ActionShape>();
}

void CombatSortLayer::UpdataShap(kdx_singlebyte::XString file) {
    using namespace combatsort_detail;
    CommonLayer* stand = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, kStandTag));
    if (!stand) return;
    // The old figure goes only once the stand is found, so a layout without a stand returns early
    // with nothing changed. Dropping it before placing the next keeps a single figure on the
    // stand.
    dropFigure();
    StandFigurePlace place;
    place.lift = kFigureLift;
    place.raise = kFigureRaise;
    place.zOrder = kFigureZOrder;
    place.scale = 1.0f;
    PlaceStandFigure(figure, *this, *stand, file, place);
}

// Acts on the leader of the list received last. One's own name gets a short notice instead of a
// request, and with no leader known nothing is sent.
void CombatSortLayer::btnLookFirst(cocos2d::CCObject*) {
    if (IsOwnName(leaderName)) {
        TipInfoLayer::create(__language_translate_utf8("不能查看自己"), kToastSeconds, false);
        return;
    }
    if (leaderName.IsEmpty()) return;
    SendName(kLookPacket, leaderName);
}

}  // namespace Tessarine

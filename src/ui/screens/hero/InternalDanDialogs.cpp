// The four dialogs of the internal-dan page: inlaying a backpack dan into an
// empty slot, gathering a new dan (with a preview of what the pet may
// produce), opening an acupoint, and the list of dans the pet can produce.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/RandomSource.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

// Path of the produced-dans list layout. btnLookAtCallback loads it on the first press, so opening
// the gathering dialog alone does not build the list.
const char* const GatherInternalDanLayer::kListLayoutPath =
    "ui/config/pet/ui_config_pet_internal_dan_list.xml";

namespace internaldandialogs_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kCellTemplate = "common_pet_internaldan_ctl";
const char* const kNoInlayListLog =
    "InternalDanInlayLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoDanListLog = "InternalDanListLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kInlaidToast = "镶嵌内丹成功！";
const char* const kGatheredToast = "聚丹成功！";
const char* const kOpenedToast = "成功开启灵穴！";
// The gathering cost is this entry of the option costs (the last one when
// the list is shorter).
constexpr size_t kGatherCostEntry = 1;
// The store page that sells the pet materials.
constexpr unsigned int kStoreMaterialPage = 2;
// The "dan gathered" picture of the ImgPath list, above the preview.
constexpr uint32_t kGatherEffectImage = 24;
// Operation log of a gathering.
constexpr unsigned int kLogPet = 9;
constexpr unsigned int kLogGather = 3;
// The material picture behind node 3001.
constexpr int kMaterialImageZ = -2;
constexpr int kMaterialImageTag = -3;

// An id of zero or less stands for no item and returns null before the cast; otherwise -1 would
// become 4294967295 and be looked up as a real key. An id the table lacks has to be expected too,
// so callers test the result.
const ItemAttribute* ItemById(int id) {
    if (id <= 0) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttribute(static_cast<uint32_t>(id));
}

const ItemAttribute* ItemByGuid(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
        .FindAttributeByGuid(guid);
}

// The item set the pet's record produces, or null.
const ItemSetAttribute* ProducedSet(const stl::shared_ptr<QMPetUnit>& pet) {
    // Both the pet and its record may be absent. Testing them here lets callers pass SelectedPet()
    // straight in and handle one null result for no pet, no record and no set.
    if (!pet || !pet->petAttribute) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemSetAttribute>("db/ItemSetAttribute.xml")
        .FindAttributeByGuid(pet->petAttribute->ProduceItemList);
}

cocos2d::CCNode* Part(cocos2d::CCNode* host, int tag) {
    return NodeUtil::getDeepChildByTag(host, tag);
}

// The cast gives null both for a missing node and for a node of another class, so a layout without
// this label is handled the same way as one that uses the tag for something else.
CTTFLabel* LabelOf(cocos2d::CCNode* host, int tag) {
    return dynamic_cast<CTTFLabel*>(Part(host, tag));
}

void SetLabel(cocos2d::CCNode* host, int tag, const char* text) {
    if (CTTFLabel* label = LabelOf(host, tag)) label->setString(text);
}

void ShowPart(cocos2d::CCNode* host, int tag, bool visible) {
    if (cocos2d::CCNode* node = Part(host, tag)) node->setVisible(visible);
}

// The dan's name (1002) and its effect text (1003).
void ShowDan(cocos2d::CCNode* host, int itemId) {
    // An id without an item returns before any label is touched: texts and visibility stay as they
    // were. A caller that wants a blank display has to call HideDan first, as the update methods
    // below do.
    const ItemAttribute* item = ItemById(itemId);
    if (!item) return;
    XString effect;
    // The description exists only for items whose effector is of this class. For another effector,
    // or none, the cast gives null and the effect text stays empty.
    if (Item_InternalDan_Effector* dan = dynamic_cast<Item_InternalDan_Effector*>(item->m_pEffector.get()))
        effect = dan->GetDescription();
    SetLabel(host, InternalDanInlayLayer::kDanNameTag, item->Name.c_str());
    // Without an effect there is nothing to say, not the previous dan's text.
    SetLabel(host, InternalDanInlayLayer::kDanEffectTag, effect.c_str());
    ShowPart(host, InternalDanInlayLayer::kDanNameTag, true);
    ShowPart(host, InternalDanInlayLayer::kDanEffectTag, true);
}

// Hides the two labels but leaves their texts in place. That is enough because ShowDan writes both
// texts before it makes the labels visible again.
void HideDan(cocos2d::CCNode* host) {
    ShowPart(host, InternalDanInlayLayer::kDanNameTag, false);
    ShowPart(host, InternalDanInlayLayer::kDanEffectTag, false);
}

// Builds "owned/needed": 3 owned of 5 gives "3/5". The owned count is capped at INT_MAX before the
// cast, so a huge unsigned value can't print as negative, and a needed count below zero prints as
// 0.
XString CountText(unsigned int owned, int32_t needed) {
    XString text;
    text.Format(__language_translate_format_utf8("%d/%d"),
                static_cast<int>(std::min<unsigned>(owned, INT_MAX)),
                static_cast<int>(std::max<int32_t>(needed, 0)));
    return text;
}

// The material: its picture (3001), name (3002) and owned/needed (3003).
// False when the item is not in the table (nothing is changed then).
bool ShowMaterial(cocos2d::CCNode* host, const QMWallet& backpack, const _GUID& guid, int32_t needed) {
    const ItemAttribute* item = ItemByGuid(guid);
    if (!item) return false;
    // The picture is added to the icon node under kMaterialImageTag, the same tag ClearMaterial
    // uses to take it off again. Changing the tag in one place alone would leave the picture
    // behind.
    if (cocos2d::CCNode* icon = Part(host, GatherInternalDanLayer::kMaterialIconTag)) {
        if (!item->IconPath.IsEmpty())
            NodeUtil::createBgImage(icon, item->IconPath.c_str(), cocos2d::CCRect(0, 0, 0, 0),
                                    kMaterialImageZ, kMaterialImageTag, false, false);
    }
    SetLabel(host, GatherInternalDanLayer::kMaterialNameTag, item->Name.c_str());
    // The string CountText returns is a temporary, which lives until the end of this statement.
    // Its c_str() is therefore valid during the call but must not be kept in a variable for later
    // use.
    SetLabel(host, GatherInternalDanLayer::kMaterialCountTag,
             CountText(backpack.NumOfItem(guid), needed).c_str());
    return true;
}

// No material to show: no picture, no name, no count.
void ClearMaterial(cocos2d::CCNode* host) {
    if (cocos2d::CCNode* icon = Part(host, GatherInternalDanLayer::kMaterialIconTag))
        icon->removeChildByTag(kMaterialImageTag, true);
    SetLabel(host, GatherInternalDanLayer::kMaterialNameTag, "");
    SetLabel(host, GatherInternalDanLayer::kMaterialCountTag, "");
}

// Opens the store first and asks for its layer afterwards, so a layer created by the opening is
// found by the second call. Without a main layer nothing happens; without a store layer the page
// is simply not switched.
void OpenStore() {
    CMainGameLayer* layer = MainLayer();
    if (!layer) return;
    layer->btnOpenStoreCallback(nullptr);
    if (StoreLayer* store = layer->getStoreLayer()) store->SwitchPage(kStoreMaterialPage);
}

// Returns null when the UI manager is missing or the template yields no cell. Both list builders
// stop at the first null instead of trying the remaining entries.
PetInternalDanUnitCtl* MakeCell() {
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    return ui ? ui->createNodeFromCommonCtlName<PetInternalDanUnitCtl>(kCellTemplate, nullptr) : nullptr;
}

// The cells of a list, which forget their listener: they may outlive the
// dialog for a moment.
void ForgetListeners(CommonPageScroll* list) {
    // Null is accepted because the destructors call this even when the layout had no list. When a
    // list is to be emptied, this has to run before clear(), since afterwards its cells can no
    // longer be reached through it.
    if (!list) return;
    const unsigned int count = list->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i)
        if (PetInternalDanUnitCtl* cell = dynamic_cast<PetInternalDanUnitCtl*>(list->getUnit(i)))
            cell->setListener(nullptr, nullptr);
}

}  // namespace internaldandialogs_detail

// ---- InternalDanInlayLayer ----

InternalDanInlayLayer::InternalDanInlayLayer() : m_pList(nullptr), m_pChosen(nullptr), m_nTargetSlot(0) {}

// The cells hold this dialog as their listener, and a cell that outlived it would call a destroyed
// object. The list can still be used here because the node base class releases its children after
// this body has run.
InternalDanInlayLayer::~InternalDanInlayLayer() {
    internaldandialogs_detail::ForgetListeners(m_pList);
}

// The usual cocos2d two-step creation: the object comes back autoreleased, so the caller has to
// add it to a parent or retain it. When init() fails the layer is disposed of and the caller gets
// null.
InternalDanInlayLayer* InternalDanInlayLayer::create() {
    InternalDanInlayLayer* layer = new InternalDanInlayLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool InternalDanInlayLayer::initAfterCreate() {
    using namespace internaldandialogs_detail;
    m_nTargetSlot = 0;
    // The pointer is borrowed from the node tree and not retained. A layout without the list is
    // logged but does not fail the setup; updateUnits then still switches the two "has dans" parts
    // and just builds no cells.
    m_pList = dynamic_cast<CommonPageScroll*>(Part(this, kListTag));
    if (!m_pList) cocos2d::CCLog(kNoInlayListLog, kListTag);
    return true;
}

void InternalDanInlayLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // The list is rebuilt on each showing, so dans gained or used while the dialog was hidden are
    // picked up. The rebuild also drops the previous choice.
    if (visible) updateUnits();
}

cocos2d::SEL_MenuHandler InternalDanInlayLayer::getMenuSelectorFunc(const char* name) {
    // The null test protects strcmp, which may not be given a null pointer. A null name, like one
    // not listed here, goes on to the base class, which supplies the selectors this dialog does
    // not handle.
    if (name) {
        if (std::strcmp(name, "btnInlay") == 0) return menu_selector(InternalDanInlayLayer::btnInlayCallback);
        if (std::strcmp(name, "btnCancel") == 0)
            return menu_selector(InternalDanInlayLayer::btnCancelCallback);
        if (std::strcmp(name, "btnGatherDan") == 0)
            return menu_selector(InternalDanInlayLayer::btnGatherDanCallback);
    }
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void InternalDanInlayLayer::updateUnits() {
    using namespace internaldandialogs_detail;
    cleanDatas();
    // The chosen cell belongs to the list that is emptied next. Resetting the pointer first keeps
    // btnInlayCallback and OnUnitCtlClicked from using a cell that clear() may have destroyed.
    m_pChosen = nullptr;
    if (m_pList) {
        ForgetListeners(m_pList);
        m_pList->clear();
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMWallet> backpack = hero ? hero->GetWallet(Wallet_1) : stl::shared_ptr<QMWallet>();
    // Collected before any cell is made, because the count decides which of the two parts is
    // visible. Without a lead hero or a backpack the vector stays empty and the dialog shows the
    // "no dans" part.
    std::vector<stl::shared_ptr<QMGoods>> dans;
    if (backpack) {
        const unsigned long slots = backpack->get_SlotCount();
        for (unsigned long slot = 0; slot < slots; ++slot) {
            const stl::shared_ptr<QMGoods> goods = (*backpack)[static_cast<unsigned>(slot)];
            // A slot may be empty, and goods may lack an item record, so both are tested before
            // the class is read. Each matching slot gives its own entry: two stacks of the same
            // dan make two cells.
            if (goods && goods->item && goods->item->Classify == ItemClassify_PetDan) dans.push_back(goods);
        }
    }
    ShowPart(this, kHasDansTag, !dans.empty());
    ShowPart(this, kNoDansTag, dans.empty());
    // This exit comes after the two parts were switched, so the right one is visible even when
    // there is nothing to list or no list to fill.
    if (dans.empty() || !m_pList) return;
    for (size_t i = 0; i < dans.size(); ++i) {
        PetInternalDanUnitCtl* cell = MakeCell();
        if (!cell) break;
        // A negative stack is raised to 0 before the cast; -1 would otherwise turn into 4294967295
        // on the cell.
        cell->SetUnit(dans[i]->item, static_cast<unsigned int>(std::max<int32_t>(dans[i]->get_Stack(), 0)));
        cell->setListener(this, menu_selector(InternalDanInlayLayer::OnUnitCtlClicked));
        m_pList->addUnit(cell, static_cast<unsigned long>(i), true, false);
    }
    // The pages are laid out once, after the last cell was added. When MakeCell failed part of the
    // way, the cells made so far are still placed.
    m_pList->placePages(true, true, 0);
}

void InternalDanInlayLayer::setDatas(int itemId) {
    internaldandialogs_detail::ShowDan(this, itemId);
}

void InternalDanInlayLayer::cleanDatas() {
    internaldandialogs_detail::HideDan(this);
}

void InternalDanInlayLayer::OnUnitCtlClicked(cocos2d::CCObject* sender) {
    PetInternalDanUnitCtl* cell = dynamic_cast<PetInternalDanUnitCtl*>(sender);
    if (!cell) return;
    // The choose frame follows the choice.
    if (m_pChosen && m_pChosen != cell) m_pChosen->setChoose(false);
    // A second click on the chosen cell leaves it chosen: the line above skips taking the frame
    // off, so there is no toggling. The stored cell is what btnInlayCallback reads its item id
    // from.
    m_pChosen = cell;
    cell->setChoose(true);
    setDatas(cell->getItemId());
}

void InternalDanInlayLayer::btnInlayCallback(cocos2d::CCObject*) {
    using namespace internaldandialogs_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // A choice is required, and its item id must be above zero because it is cast to unsigned for
    // the request.
    if (!MainLayer() || !hero || !m_pChosen || m_pChosen->getItemId() <= 0) return;
    const unsigned int pet = PetSlot(*hero, SelectedPet());
    // Slot 0 means the selected pet has no place with this hero, so no request is made. The other
    // confirm buttons in these dialogs use the same rule.
    if (pet == 0) return;
    if (!hero->Pet_InlayInternalDan(pet, m_nTargetSlot, static_cast<unsigned int>(m_pChosen->getItemId()),
                                    true))
        return;
    // Reached only when the inlay was accepted. After a refusal the dialog stays open with its
    // choice intact, so the player can pick another dan.
    setVisible(false);
    Toast(kInlaidToast);
}

void InternalDanInlayLayer::btnCancelCallback(cocos2d::CCObject*) {
    setVisible(false);
}

void InternalDanInlayLayer::btnGatherDanCallback(cocos2d::CCObject*) {
    CPetLayer* screen = internaldandialogs_detail::PetScreen();
    // The gathering dialog is opened through the internal-dan page, which owns that call. A
    // missing pet screen or page makes the button do nothing.
    if (PetInternalDanLayer* page = screen ? screen->getInternalDanPage() : nullptr)
        page->openGatherInternalDanLayer(0);
}

// ---- GatherInternalDanLayer ----

GatherInternalDanLayer::GatherInternalDanLayer() : m_pListLayer(nullptr), m_bPreviewing(false) {}

GatherInternalDanLayer::~GatherInternalDanLayer() {}

GatherInternalDanLayer* GatherInternalDanLayer::create() {
    GatherInternalDanLayer* layer = new GatherInternalDanLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GatherInternalDanLayer::initAfterCreate() {
    m_pListLayer = nullptr;
    return true;
}

void GatherInternalDanLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Resets the preview and the labels before the timer starts. The first random dan therefore
    // appears after kPreviewSeconds, not at once, and a dan from an earlier showing does not
    // linger until then.
    updateDatas();
    // Scheduling it again only restarts the interval. It keeps running while
    // the dialog is hidden, until a gathering succeeds.
    schedule(schedule_selector(GatherInternalDanLayer::updataTime), kPreviewSeconds);
    m_bPreviewing = true;
}

cocos2d::SEL_MenuHandler GatherInternalDanLayer::getMenuSelectorFunc(const char* name) {
    if (name) {
        if (std::strcmp(name, "btnSure") == 0) return menu_selector(GatherInternalDanLayer::btnSureCallback);
        if (std::strcmp(name, "btnLookAt") == 0)
            return menu_selector(GatherInternalDanLayer::btnLookAtCallback);
        if (std::strcmp(name, "btnBuy") == 0) return menu_selector(GatherInternalDanLayer::btnBuyCallback);
    }
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void GatherInternalDanLayer::updateDatas() {
    using namespace internaldandialogs_detail;
    // Cleaning comes before the early exits below, so a missing pet or backpack can't leave the
    // dan of an earlier pet on show.
    cleanUnitData();
    const stl::shared_ptr<QMPetUnit> pet = MainLayer() ? SelectedPet() : stl::shared_ptr<QMPetUnit>();
    if (!pet) return;
    if (CTTFLabel* name = LabelOf(this, kPetNameTag)) {
        XString text;
        if (pet->petAttribute)
            text.Format(__language_translate_format_utf8("%s"), pet->petAttribute->Name.c_str());
        // The name is set even when the pet has no record; the text is then empty, which wipes the
        // name of the pet shown before.
        name->setString(text.c_str());
        petrules::PaintQuality(name, pet->quality);
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMWallet> backpack = hero ? hero->GetWallet(Wallet_1) : stl::shared_ptr<QMWallet>();
    if (!backpack) return;
    const std::vector<PetOptionConsume>& costs = theAtt.petOptionConsumes;
    // Without a cost list there is no cost to show.
    if (!theAtt.isGlobalDatabaseLoaded() || costs.empty()) {
        ClearMaterial(this);
        return;
    }
    // Uses entry 1, or the last one of a shorter list: three costs give min(1, 2) = 1, a single
    // cost gives min(1, 0) = 0. The empty-list exit above is needed because size() - 1 would wrap
    // around for an empty vector.
    const PetOptionConsume& cost = costs[std::min(kGatherCostEntry, costs.size() - 1)];
    ShowMaterial(this, *backpack, cost.itemGuid, cost.count);
}

void GatherInternalDanLayer::updataTime(float) {
    RandomShowUnit();
}

void GatherInternalDanLayer::RandomShowUnit() {
    using namespace internaldandialogs_detail;
    // The pick is for show only; btnSureCallback sends the pet's slot and not the previewed item.
    // With no pet, no set or an empty set the preview stays as it is, and the test also prevents a
    // modulo by zero.
    const ItemSetAttribute* set = ProducedSet(SelectedPet());
    if (!set || set->Entries.empty()) return;
    // The remainder always falls inside the list: with 5 entries a random value of 13 picks entry
    // 3. An entry the item table lacks is skipped for this tick, and the next tick draws again.
    const size_t pick = static_cast<size_t>(KDX::RandomSource::Next()) % set->Entries.size();
    const ItemAttribute* item = ItemByGuid(set->Entries[pick].GuidItem);
    if (!item) return;
    // The table id is unsigned while cells and labels take an int, so it is capped at INT_MAX
    // rather than allowed to turn negative.
    const int id = static_cast<int>(std::min<uint32_t>(item->ID, INT_MAX));
    if (PetInternalDanUnitCtl* preview = dynamic_cast<PetInternalDanUnitCtl*>(Part(this, kPreviewTag))) {
        preview->SetUnit(id);
        preview->setEnable(false);
    }
    setUnitData(id);
}

void GatherInternalDanLayer::setUnitData(int itemId) {
    internaldandialogs_detail::ShowDan(this, itemId);
}

void GatherInternalDanLayer::cleanUnitData() {
    using namespace internaldandialogs_detail;
    HideDan(this);
    if (PetInternalDanUnitCtl* preview = dynamic_cast<PetInternalDanUnitCtl*>(Part(this, kPreviewTag))) {
        // Puts the preview back to kDanOpen, the value it has until the first timer tick. It is
        // disabled here as well as in RandomShowUnit, so it does not react to clicks in either
        // state.
        preview->SetUnit(QMPetUnit::kDanOpen);
        preview->setEnable(false);
    }
}

void GatherInternalDanLayer::btnSureCallback(cocos2d::CCObject*) {
    using namespace internaldandialogs_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!MainLayer() || !hero) return;
    const unsigned int pet = PetSlot(*hero, SelectedPet());
    // The test for slot 0 comes first, so the gathering is not requested without a valid pet. When
    // the request is refused the method ends here and the preview keeps changing.
    if (pet == 0 || !hero->Pet_GatherInternalDan(pet, true)) return;
    Toast(kGatheredToast);
    // The preview keeps the dan it shows.
    unschedule(schedule_selector(GatherInternalDanLayer::updataTime));
    // Cleared together with the timer so that isPreviewing() agrees with it. The next
    // setVisible(true) starts both again.
    m_bPreviewing = false;
    PlayEffect(Part(this, kPreviewTag), kGatherEffectImage);
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(kLogPet, kLogGather, 0);
}

void GatherInternalDanLayer::btnLookAtCallback(cocos2d::CCObject*) {
    // The list dialog is created on the first press with this dialog as its parent, then reused.
    // If creation fails the pointer stays null and the next press tries again.
    if (!m_pListLayer) {
        m_pListLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<InternalDanListLayer>(kListLayoutPath, this);
        if (!m_pListLayer) return;
    }
    m_pListLayer->setVisible(true);
}

void GatherInternalDanLayer::btnBuyCallback(cocos2d::CCObject*) {
    internaldandialogs_detail::OpenStore();
}

// True from the first showing until a gathering succeeds. Hiding the dialog does not change it,
// just as it does not stop the timer.
bool GatherInternalDanLayer::isPreviewing() const {
    return m_bPreviewing;
}

// ---- OpenPetAcupointLayer ----

OpenPetAcupointLayer::OpenPetAcupointLayer() : m_nAcupoint(0) {}

OpenPetAcupointLayer::~OpenPetAcupointLayer() {}

OpenPetAcupointLayer* OpenPetAcupointLayer::create() {
    OpenPetAcupointLayer* layer = new OpenPetAcupointLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool OpenPetAcupointLayer::initAfterCreate() {
    // Index of the acupoint to open, counted from 0. The cost display and the request both read
    // it, so the price on show belongs to the acupoint that will be opened.
    m_nAcupoint = 0;
    return true;
}

void OpenPetAcupointLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) updateDatas();
}

cocos2d::SEL_MenuHandler OpenPetAcupointLayer::getMenuSelectorFunc(const char* name) {
    if (name) {
        if (std::strcmp(name, "btnSure") == 0) return menu_selector(OpenPetAcupointLayer::btnSureCallback);
        if (std::strcmp(name, "btnCancel") == 0)
            return menu_selector(OpenPetAcupointLayer::btnCancelCallback);
        if (std::strcmp(name, "btnBuy") == 0) return menu_selector(OpenPetAcupointLayer::btnBuyCallback);
    }
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void OpenPetAcupointLayer::updateDatas() {
    using namespace internaldandialogs_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMWallet> backpack = hero ? hero->GetWallet(Wallet_1) : stl::shared_ptr<QMWallet>();
    if (!backpack) return;
    const std::vector<PetOpenAcupointRequest>& rows = theAtt.petOpenAcupointRequests;
    // No list, or an acupoint that asks for no material (or one the item
    // table lacks): nothing to show, rather than another acupoint's cost.
    if (!theAtt.isGlobalDatabaseLoaded() || rows.empty()) {
        ClearMaterial(this);
        return;
    }
    // Beyond the end of the list the last row applies: with 5 rows, acupoint 7 uses row 4. The
    // rows must not be empty here, which the exit above guarantees.
    const PetOpenAcupointRequest& need = rows[std::min<size_t>(m_nAcupoint, rows.size() - 1)];
    // ShowMaterial changes nothing when it returns false, so the material of an earlier showing
    // has to be cleared explicitly.
    if (!ShowMaterial(this, *backpack, need.itemGuid, need.count)) ClearMaterial(this);
}

void OpenPetAcupointLayer::btnSureCallback(cocos2d::CCObject*) {
    using namespace internaldandialogs_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!MainLayer() || !hero) return;
    const unsigned int pet = PetSlot(*hero, SelectedPet());
    // Slot 0 ends the method before the request is made. After a refusal the dialog stays open,
    // and the player can go to the store from it.
    if (pet == 0 || !hero->Pet_OpenAcupoint(pet, m_nAcupoint, true)) return;
    setVisible(false);
    Toast(kOpenedToast);
}

void OpenPetAcupointLayer::btnCancelCallback(cocos2d::CCObject*) {
    setVisible(false);
}

void OpenPetAcupointLayer::btnBuyCallback(cocos2d::CCObject*) {
    internaldandialogs_detail::OpenStore();
}

// ---- InternalDanListLayer ----

InternalDanListLayer::InternalDanListLayer() : m_pList(nullptr) {}

// Detaches the cells from this dialog for the same reason as in the inlay dialog: their click
// handler is a method of this object.
InternalDanListLayer::~InternalDanListLayer() {
    internaldandialogs_detail::ForgetListeners(m_pList);
}

InternalDanListLayer* InternalDanListLayer::create() {
    InternalDanListLayer* layer = new InternalDanListLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool InternalDanListLayer::initAfterCreate() {
    using namespace internaldandialogs_detail;
    m_pList = dynamic_cast<CommonPageScroll*>(Part(this, kListTag));
    if (!m_pList) cocos2d::CCLog(kNoDanListLog, kListTag);
    return true;
}

void InternalDanListLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) updateUnits();
}

cocos2d::SEL_MenuHandler InternalDanListLayer::getMenuSelectorFunc(const char* name) {
    // This dialog has no buttons of its own, so every name is left to the base class. Cell clicks
    // do not come this way; updateUnits sets their handler directly.
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void InternalDanListLayer::updateUnits() {
    using namespace internaldandialogs_detail;
    cleanDatas();
    if (!m_pList) return;
    // Listeners go first, then the cells. Both happen before the set is looked up, so a pet that
    // produces nothing ends with an empty list instead of the previous pet's dans.
    ForgetListeners(m_pList);
    m_pList->clear();
    const ItemSetAttribute* set = ProducedSet(SelectedPet());
    if (!set || set->Entries.empty()) return;
    for (size_t i = 0; i < set->Entries.size(); ++i) {
        PetInternalDanUnitCtl* cell = MakeCell();
        if (!cell) break;
        // An item the table lacks leaves its place empty; the later dans
        // keep theirs (the list takes no gaps, so an empty cell holds it).
        if (const ItemAttribute* item = ItemByGuid(set->Entries[i].GuidItem)) {
            cell->SetUnit(item, 0);
            cell->setListener(this, menu_selector(InternalDanListLayer::OnUnitCtlClicked));
        }
        // The cell is added even when its item was not found: entries A, unknown, C give three
        // cells, with C at index 2. The middle one has no listener, so a click on it does nothing.
        m_pList->addUnit(cell, static_cast<unsigned long>(i), true, false);
    }
    m_pList->placePages(true, true, 0);
}

void InternalDanListLayer::setDatas(int itemId) {
    internaldandialogs_detail::ShowDan(this, itemId);
}

void InternalDanListLayer::cleanDatas() {
    internaldandialogs_detail::HideDan(this);
}

void InternalDanListLayer::OnUnitCtlClicked(cocos2d::CCObject* sender) {
    // Shows the name and effect of the clicked dan. Unlike the inlay dialog there is no choice to
    // remember, so no frame is set and no cell is stored.
    if (PetInternalDanUnitCtl* cell = dynamic_cast<PetInternalDanUnitCtl*>(sender))
        setDatas(cell->getItemId());
}

}  // namespace Tessarine

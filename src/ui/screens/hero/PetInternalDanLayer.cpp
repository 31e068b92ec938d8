/*
 * Runs the page that shows the selected pet's dan slots and lets the player open, fill and empty
 * them. initAfterCreate finds the widgets and subscribes to the hero's money and pet events and to
 * the backpack; setVisible(true) then fills the page. A slot's value steers everything: negative
 * is closed, zero is open but empty, positive is an item id. Clicks lead to a dialog or a request
 * on the hero, and the slot widgets are redrawn when the pet event arrives in OnPetChanged.
 * m_pChosen is the slot that the texts and the pick button follow, and m_bEditable blocks changes
 * while still allowing slots to be viewed.
 */
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetRules.h"

#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/CommonHeader.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

const char* const PetInternalDanLayer::kInlayLayoutPath = "ui/config/pet/ui_config_inlay_internal_dan.xml";
const char* const PetInternalDanLayer::kGatherLayoutPath = "ui/config/pet/ui_config_pet_gather_dan.xml";
const char* const PetInternalDanLayer::kAcupointLayoutPath = "ui/config/pet/ui_config_pet_open_acupoint.xml";

namespace petinternaldanlayer_detail {

using kdx_singlebyte::XString;
using namespace petrules;

const char* const kNoHeroLog = "PetHatchLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kMissingTagLog = "PetInternalDanLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kFirstDanToast = "初始内丹不能摘取！";
const char* const kOpenedToast = "成功开启灵穴！";
const char* const kNoChosenToast = "未选中内丹！";
const char* const kPickedToast = "摘取内丹成功！";
// ImgPath entries of the success effects.
constexpr unsigned int kAcupointEffectImage = 23;
constexpr unsigned int kInlayEffectImage = 25;
// Slot 1 opens at once; 2 and 3 through the dialog; 0 is always open.
constexpr unsigned int kDirectAcupoint = 1;
constexpr unsigned int kFirstDialogAcupoint = 2;
// A bit to be tested in the flags of onOpenChestCallback, not a plain yes or no.
constexpr unsigned int kPickFlag = 1;

// Gives null both when no node has the tag and when the node is of another type, so callers need
// just one check.
template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void EnableButton(cocos2d::CCNode* root, int tag, bool enabled) {
    if (CMenuTTFLabel* button = Find<CMenuTTFLabel>(root, tag)) button->setEnabled(enabled);
}

bool IsNullGuid(const _GUID& guid) { return guid == _GUID(); }

// The acupoint's entry: the last one past the list; none for an empty list.
const PetOpenAcupointRequest* AcupointRule(unsigned int acupoint) {
    // The result points into the global table, so use it at once and don't store it. With three
    // entries, acupoint 1 gets rules[1] and acupoint 3 gets rules[2].
    const std::vector<PetOpenAcupointRequest>& rules = theAtt.petOpenAcupointRequests;
    if (rules.empty()) return nullptr;
    return acupoint < rules.size() ? &rules[acupoint] : &rules.back();
}

}  // namespace petinternaldanlayer_detail

PetInternalDanLayer::PetInternalDanLayer()
    : m_pChosen(nullptr),
      m_pGold(nullptr),
      m_pCopper(nullptr),
      m_bEditable(true),
      m_pInlayLayer(nullptr),
      m_pAcupointLayer(nullptr),
      m_pGatherLayer(nullptr) {
    // The destructor walks this array even if initAfterCreate never ran, so the entries must be
    // null from the start.
    for (unsigned int i = 0; i < kSlotCount; ++i) m_pSlots[i] = nullptr;
}

PetInternalDanLayer::~PetInternalDanLayer() {
    // Unsubscribes from the hero recorded at subscription time, not from LeadHero(), which may be
    // a different one by now. If the lock fails the hero is gone and there is nothing to remove.
    // Each delegate is built again from the same object and method as in initAfterCreate, so the
    // two places must stay in step.
    if (stl::shared_ptr<QMHeroUnit> hero = m_wpSubscribed.lock()) {
        hero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &PetInternalDanLayer::OnMoneyChanged);
        hero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &PetInternalDanLayer::OnPetChanged);
    }
    if (stl::shared_ptr<QMWallet> wallet = m_wpWallet.lock())
        wallet->changeEvent -= QMWallet::ChangeEvent::DelegateType(this, &PetInternalDanLayer::OnWalletChanged);
    // The slots may outlive the page for a moment.
    for (PetInternalDanUnitCtl* slot : m_pSlots)
        if (slot) slot->setListener(nullptr, nullptr);
}

PetInternalDanLayer* PetInternalDanLayer::create() {
    PetInternalDanLayer* layer = new PetInternalDanLayer();
    if (layer->init()) {
        // The autorelease pool drops the initial reference later, so the caller must add the layer
        // to a parent or retain it.
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool PetInternalDanLayer::initAfterCreate() {
    using namespace petinternaldanlayer_detail;
    m_bEditable = true;
    m_pChosen = nullptr;
    m_pInlayLayer = nullptr;
    m_pAcupointLayer = nullptr;
    m_pGatherLayer = nullptr;
    // Holds only the last tag that was not found: if a slot and the gold icon are both absent, the
    // log names the gold icon. A missing widget doesn't fail the page, because later code checks
    // these pointers before use.
    int missing = 0;
    for (unsigned int i = 0; i < kSlotCount; ++i) {
        // The widgets still carry their layout tags here. updateUnits later replaces those with
        // the bare index, so after this they are reached through m_pSlots and not by tag.
        const int tag = kFirstSlotTag + static_cast<int>(i);
        m_pSlots[i] = Find<PetInternalDanUnitCtl>(this, tag);
        if (m_pSlots[i])
            m_pSlots[i]->setListener(this, menu_selector(PetInternalDanLayer::OnUnitCtlClicked));
        else
            missing = tag;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Leaves before any subscription, so m_wpSubscribed stays empty and the destructor has only
    // the slot listeners to clear.
    if (!hero) {
        cocos2d::CCLog("%s", kNoHeroLog);
        return false;
    }
    m_pGold = Find<IconValueCtl>(this, kGoldTag);
    if (m_pGold)
        m_pGold->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Gold)));
    else
        missing = kGoldTag;
    m_pCopper = Find<IconValueCtl>(this, kCopperTag);
    if (m_pCopper)
        m_pCopper->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Copper)));
    else
        missing = kCopperTag;

    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &PetInternalDanLayer::OnMoneyChanged);
    hero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &PetInternalDanLayer::OnPetChanged);
    // Remembers whose events were joined, as the destructor needs exactly this hero to leave them
    // again.
    m_wpSubscribed = hero;
    // A hero without this wallet is accepted: m_wpWallet stays empty, and checkCanOpen counts zero
    // items.
    if (const stl::shared_ptr<QMWallet> backpack = hero->GetWallet(Wallet_1)) {
        backpack->changeEvent += QMWallet::ChangeEvent::DelegateType(this, &PetInternalDanLayer::OnWalletChanged);
        m_wpWallet = backpack;
    }
    if (missing) cocos2d::CCLog(kMissingTagLog, missing);
    return true;
}

void PetInternalDanLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The order matters: setChooseUnit ends in setUnitData, which reads the item id from the slot
    // widget, so updateUnits must have filled the slots first. Each showing starts again with slot
    // 0 chosen.
    updateDatas();
    updateUnits();
    setChooseUnit(0);
}

// Layout names are matched exactly, including case. Unknown and null names go on to the base
// class.
cocos2d::SEL_MenuHandler PetInternalDanLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnGetInternalDan") == 0)
        return menu_selector(PetInternalDanLayer::btnGetDanCallback);
    if (name && std::strcmp(name, "btnPickInternalDan") == 0)
        return menu_selector(PetInternalDanLayer::btnPickDanCallback);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void PetInternalDanLayer::updateDatas() {
    using namespace petinternaldanlayer_detail;
    CTTFLabel* name = Find<CTTFLabel>(this, kPetNameTag);
    if (!name) return;
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    // Without a pet or its attribute row the label is emptied, so the previous pet's name doesn't
    // stay.
    name->setString(pet && pet->petAttribute ? pet->petAttribute->Name.c_str() : "");
}

void PetInternalDanLayer::updateUnits() {
    using namespace petinternaldanlayer_detail;
    // Hidden before the pet check, so the button goes away even when no pet is selected.
    setPickBtn(false);
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!pet) return;
    for (unsigned int i = 0; i < kSlotCount; ++i) {
        if (!m_pSlots[i]) continue;
        m_pSlots[i]->SetUnit(pet->GetDanSlot(i));
        m_pSlots[i]->setTag(static_cast<int>(i));
    }
    checkCanOpen();
}

void PetInternalDanLayer::checkCanOpen() {
    using namespace petinternaldanlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    if (!hero || !pet) return;
    const stl::shared_ptr<QMWallet> backpack = hero->GetWallet(Wallet_1);
    for (unsigned int i = 0; i < kSlotCount; ++i) {
        const PetOpenAcupointRequest* rule = AcupointRule(i);
        // Without a table there is no rule to show.
        if (!rule || !m_pSlots[i]) continue;
        // A rule that asks for neither a level nor an item is skipped, and setOpenState is not
        // called for that slot.
        if (rule->value1 == 0 && IsNullGuid(rule->itemGuid)) continue;
        // A missing backpack counts as owning none, which still satisfies a rule whose count is 0.
        // The 64-bit casts keep signed and unsigned values from being mixed in the comparisons
        // below.
        const int64_t owned = backpack ? static_cast<int64_t>(backpack->NumOfItem(rule->itemGuid)) : 0;
        // All three conditions must hold. With a rule of level 30 and 2 items, a level 30 pet, 2
        // items owned and slot value -1 give true; one item, or a slot value of 0 because it is
        // already open, gives false.
        const bool canOpen = static_cast<int64_t>(pet->level) >= static_cast<int64_t>(rule->value1) &&
                             owned >= static_cast<int64_t>(rule->count) && pet->GetDanSlot(i) < 0;
        m_pSlots[i]->setOpenState(canOpen);
    }
}

void PetInternalDanLayer::setChooseUnit(unsigned int slot) {
    if (slot >= kSlotCount) return;
    // May become null if that widget was not found. The loop then removes the frame from the
    // others, and setUnitData leaves the texts hidden.
    m_pChosen = m_pSlots[slot];
    for (PetInternalDanUnitCtl* each : m_pSlots)
        if (each) each->setChoose(each == m_pChosen);
    setUnitData();
}

void PetInternalDanLayer::setUnitData() {
    using namespace petinternaldanlayer_detail;
    // Hiding comes first so that each early return below leaves no text from the slot chosen
    // before.
    cleanUnitData();
    if (!m_pChosen || m_pChosen->getItemId() <= 0) return;
    const ItemAttribute* item = m_pChosen->getItem();
    if (!item) return;
    if (CTTFLabel* name = Find<CTTFLabel>(this, kDanNameTag)) {
        name->setString(item->Name.c_str());
        name->setVisible(true);
    }
    // An item with no effector, or one of another kind, keeps its name on show but gets no effect
    // text.
    Item_InternalDan_Effector* dan = dynamic_cast<Item_InternalDan_Effector*>(item->m_pEffector.get());
    if (!dan) return;
    if (CTTFLabel* effect = Find<CTTFLabel>(this, kDanEffectTag)) {
        effect->setString(dan->GetDescription().c_str());
        effect->setVisible(true);
    }
}

void PetInternalDanLayer::cleanUnitData() {
    if (cocos2d::CCNode* name = NodeUtil::getDeepChildByTag(this, kDanNameTag)) name->setVisible(false);
    if (cocos2d::CCNode* effect = NodeUtil::getDeepChildByTag(this, kDanEffectTag)) effect->setVisible(false);
}

// A true argument is a request, not an order: slot 0 is refused with a toast. The button is placed
// on m_pChosen, so callers must set that before they ask for it.
void PetInternalDanLayer::setPickBtn(bool show) {
    using namespace petinternaldanlayer_detail;
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kPickButtonTag);
    if (!show) {
        if (button) button->setVisible(false);
        return;
    }
    // Returns without touching the button, so its visibility stays as it was.
    if (!m_bEditable || !m_pChosen) return;
    if (m_pChosen == m_pSlots[0]) {
        Toast(kFirstDanToast);
        if (button) button->setVisible(false);
        return;
    }
    if (!button) return;
    // Onto the slot, wherever the button's own parent lies.
    const cocos2d::CCPoint world = m_pChosen->convertToWorldSpace(m_pChosen->getAnchorPointInPoints());
    cocos2d::CCNode* parent = button->getParent();
    // setPosition works in the parent's space, hence the way through world coordinates. If the
    // slot's anchor is at world (300, 200) and an unscaled, unrotated parent has its origin at
    // (100, 50), the button goes to (200, 150).
    button->setPosition(parent ? parent->convertToNodeSpace(world) : world);
    button->setVisible(true);
}

void PetInternalDanLayer::OnUnitCtlClicked(cocos2d::CCObject* sender) {
    // Only the page's own slots: the index is the slot's place here.
    unsigned int index = kSlotCount;
    for (unsigned int i = 0; i < kSlotCount; ++i)
        if (sender && m_pSlots[i] == sender) index = i;
    // Still kSlotCount when the sender is null or isn't one of the slots, so the click is dropped.
    if (index >= kSlotCount) return;
    PetInternalDanUnitCtl* slot = m_pSlots[index];
    cleanUnitData();
    // Set ahead of the branches because setPickBtn reads it for its slot 0 test and its position.
    // setChooseUnit below sets it again along with the frames and texts.
    m_pChosen = slot;
    if (m_bEditable) {
        const int value = slot->getItemId();
        // A closed slot leads to opening, a filled one offers the pick button, and an empty one
        // brings up the inlay dialog.
        if (value < 0) {
            setPickBtn(false);
            openPetAcupointLayer(index);
        } else if (value > 0) {
            setPickBtn(true);
        } else {
            setPickBtn(false);
            openInternalDanInlayLayer(index);
        }
    }
    // Outside the editable check, so a read-only page still shows the name and effect of the
    // clicked slot.
    setChooseUnit(index);
}

void PetInternalDanLayer::openPetAcupointLayer(unsigned int slot) {
    using namespace petinternaldanlayer_detail;
    if (slot >= kSlotCount) return;
    if (slot >= kFirstDialogAcupoint) {
        // Built on first use and then kept for later clicks. If creation fails the pointer stays
        // null, and the next click tries again.
        if (!m_pAcupointLayer) m_pAcupointLayer = CreateDialog<OpenPetAcupointLayer>(kAcupointLayoutPath, this);
        if (!m_pAcupointLayer) return;
        m_pAcupointLayer->setAcupoint(slot);
        m_pAcupointLayer->setVisible(true);
        return;
    }
    // Leaves slot 0 without any action, as slots from kFirstDialogAcupoint up have already
    // returned.
    if (slot != kDirectAcupoint) return;
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!pet || !hero) return;
    // The hero call takes the pet's slot number, not the pet itself, so PetSlot translates it. The
    // widget is not touched here; it changes when the Acupoint event reaches OnPetChanged.
    if (hero->Pet_OpenAcupoint(PetSlot(*hero, pet), slot, true)) Toast(kOpenedToast);
}

void PetInternalDanLayer::openInternalDanInlayLayer(unsigned int slot) {
    using namespace petinternaldanlayer_detail;
    if (!m_pInlayLayer) m_pInlayLayer = CreateDialog<InternalDanInlayLayer>(kInlayLayoutPath, this);
    if (!m_pInlayLayer) return;
    // The dialog is reused between slots, so its target has to be set again before each showing.
    m_pInlayLayer->setTargetSlot(slot);
    m_pInlayLayer->setVisible(true);
}

void PetInternalDanLayer::openGatherInternalDanLayer(unsigned int) {
    using namespace petinternaldanlayer_detail;
    if (!m_pGatherLayer) m_pGatherLayer = CreateDialog<GatherInternalDanLayer>(kGatherLayoutPath, this);
    if (m_pGatherLayer) m_pGatherLayer->setVisible(true);
}

void PetInternalDanLayer::DisableBtns() {
    // Disabling the two buttons isn't enough, since clicks on the slots don't pass through them;
    // this flag stops those. Only initAfterCreate sets it back to true.
    m_bEditable = false;
    petinternaldanlayer_detail::EnableButton(this, kGatherButtonTag, false);
    petinternaldanlayer_detail::EnableButton(this, kPickButtonTag, false);
    if (m_pGold) m_pGold->setVisible(false);
    if (m_pCopper) m_pCopper->setVisible(false);
}

// amount is the new total and delta the change. Gold at 500 after spending 100 arrives as (500,
// -100): the icon shows 500 through MoneyConvert and blinks. Other currencies leave icon null and
// are ignored.
void PetInternalDanLayer::OnMoneyChanged(MoneyClassify kind, int amount, int delta) {
    IconValueCtl* icon = nullptr;
    if (kind == MoneyClassify_Gold)
        icon = m_pGold;
    else if (kind == MoneyClassify_Copper)
        icon = m_pCopper;
    if (!icon) return;
    icon->setString(MoneyConvert(amount));
    if (delta < 0) icon->blink();
}

void PetInternalDanLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int slot, int value) {
    using namespace petinternaldanlayer_detail;
    if (event != PetEvent_Acupoint && event != PetEvent_InlayDan && event != PetEvent_PickDan) return;
    // The hero's event carries every pet's answers; the slots show one pet.
    if (!pet || pet != SelectedPet()) return;
    // The slot comes from a server answer: only the four widgets.
    if (slot < 0 || static_cast<unsigned int>(slot) >= kSlotCount) return;
    PetInternalDanUnitCtl* widget = m_pSlots[slot];
    if (!widget) return;
    // checkCanOpen reads the slot from the pet, not from value, so it has to run again after an
    // opening to update the marks.
    if (event == PetEvent_Acupoint) {
        PlayEffect(widget, kAcupointEffectImage);
        widget->SetUnit(value);
        checkCanOpen();
        return;
    }
    // Picking shares the steps below but plays no effect.
    if (event == PetEvent_InlayDan) PlayEffect(widget, kInlayEffectImage);
    widget->SetUnit(value);
    // The choose frame only shows on a filled slot.
    if (widget == m_pChosen) widget->setChoose(true);
    // Must follow SetUnit, because it reads the item id back from the widget. When the chosen slot
    // has just been emptied, this hides its name and effect.
    setUnitData();
}

void PetInternalDanLayer::OnWalletChanged(QMWallet*, WalletEvent event, long) {
    if (event != WalletEvent_Slots) return;
    // Each dialog exists only after its first use, hence the null test. Hidden ones are skipped.
    if (m_pInlayLayer && m_pInlayLayer->isVisible()) m_pInlayLayer->updateUnits();
    if (m_pGatherLayer && m_pGatherLayer->isVisible()) m_pGatherLayer->updateDatas();
    if (m_pAcupointLayer && m_pAcupointLayer->isVisible()) m_pAcupointLayer->updateDatas();
}

void PetInternalDanLayer::btnGetDanCallback(cocos2d::CCObject*) {
    // Another player's pets are only looked at.
    if (m_bEditable) openGatherInternalDanLayer(0);
}

void PetInternalDanLayer::btnPickDanCallback(cocos2d::CCObject*) {
    // Checked here as well as by disabling the button, so the read-only rule doesn't depend on the
    // button's state.
    if (m_bEditable) onOpenChestCallback(petinternaldanlayer_detail::kPickFlag);
}

void PetInternalDanLayer::onOpenChestCallback(unsigned int flags) {
    using namespace petinternaldanlayer_detail;
    if (!(flags & kPickFlag)) return;
    // Hidden before the request goes out, so the same button can't be tapped again for this pick.
    // A later click on a filled slot brings it back.
    setPickBtn(false);
    const stl::shared_ptr<QMPetUnit> pet = SelectedPet();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!pet || !hero) return;
    // The index comes from comparing pointers with m_pChosen. It stays at kSlotCount when nothing
    // is chosen, which leads to the toast below.
    unsigned int index = kSlotCount;
    for (unsigned int i = 0; i < kSlotCount; ++i)
        if (m_pChosen && m_pSlots[i] == m_pChosen) index = i;
    if (index >= kSlotCount) {
        Toast(kNoChosenToast);
        return;
    }
    // As with opening, the slot itself is redrawn by the PickDan event in OnPetChanged, not here.
    if (hero->Pet_PickInternalDan(PetSlot(*hero, pet), index, true)) Toast(kPickedToast);
}

}  // namespace Tessarine

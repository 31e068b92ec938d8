/*
 * Shows what a worn item needs to advance one grade, previews the item it becomes and sends the
 * advance request. The choice is a pair, m_nChoosedBuddy and m_nChoosedEquip; updateEquipmentData
 * turns it into a unit, its worn item and the table rows, and fills the labels from them. Money
 * events, wallet events and a new choice all lead back to that refresh. The view works alone or
 * inside a CEquipmentForgeLayer, which then supplies the buddy and handles part of the wallet
 * event. Money and wallet subscriptions are taken on show and dropped on hide, while the buddy
 * subscription lasts from initAfterCreate.
 */
#include "ui/screens/equip/EquipmentAdvancedLayer.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/ForgeRules.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace equipmentadvancedlayer_detail {

const char* const kNoNodeLog = "CEquipmentAdvancedLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kCellForgeFormat = "强化等级 %d 级";
const char* const kNeedForgeFormat = "强化:  %d级";
const char* const kNeedLevelFormat = "角色等级:%d级";
const char* const kNumberFormat = "%d";
const char* const kPercentFormat = "%d%%";
const char* const kLongFormat = "%ld";
const char* const kCountFormat = "%d/%d";
const char* const kMaterialNameFormat = "%s:";
const char* const kNoValueText = "无";
const char* const kEmptyTitleText = "装备属性:";
const char* const kOneHoleFormat = "装备获得%d个孔槽";
const char* const kHolesFormat = "装备获得%d个可开孔的孔槽";

// The first grades of the item grade names; grades past these show nothing.
const char* const kGradeNames[] = {"普通", "优良", "优良", "精致", "精致"};
constexpr unsigned int kGradeNameCount = sizeof(kGradeNames) / sizeof(kGradeNames[0]);

constexpr int kGuideStep = 521;
constexpr int kGuideStepBefore = 520;
constexpr int kEffectImage = 18;
constexpr int kEffectMilliseconds = 1000;
constexpr unsigned int kHoleToastMode = 4;
constexpr int kIconClassEquip = 4;
// OnWalletChanged ignores slot events above this number; it matches the limit of six cells, which
// stand for slots 1 to 6.
constexpr int kLastOrdinarySlot = 6;

const cocos2d::ccColor3B kShortColor = {255, 20, 20};
const cocos2d::ccColor3B kEnoughColor = {0, 255, 0};
const cocos2d::ccColor3B kCannotPayColor = {255, 0, 0};

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag));
}

IconValueCtl* Display(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(root, tag));
}

ItemIconCtl* Icon(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(root, tag));
}

void SetText(cocos2d::CCNode* root, int tag, const char* text) {
    // A layout without the label is tolerated, so a missing tag leaves a text out and does not
    // stop the refresh.
    if (CTTFLabel* label = Label(root, tag)) label->setString(text);
}

// A translated format filled with one number.
kdx_singlebyte::XString Number(const char* format, long long value) {
    kdx_singlebyte::XString text;
    // The value is narrowed to int because the formats passed in take %d; a larger number would
    // not survive the cast.
    text.Format(__language_translate_format_utf8(format), static_cast<int>(value));
    return text;
}

void SetNumber(cocos2d::CCNode* root, int tag, const char* format, long long value) {
    SetText(root, tag, Number(format, value).c_str());
}

const char* GradeName(unsigned int grade) {
    return grade < kGradeNameCount ? __language_translate_utf8(kGradeNames[grade]) : "";
}

// The half of a stat pair an item uses.
long UsedHalf(const TPoint<long>& pair) { return pair.x != 0 ? pair.x : pair.y; }

// A price: "%d" and shown, or hidden when there is none; the hero's purse in
// red while it is short of the price.
void ShowCost(cocos2d::CCNode* root, int costTag, int purseTag, const QMHeroUnit& hero, MoneyClassify kind,
              unsigned int cost) {
    if (IconValueCtl* display = Display(root, costTag)) {
        display->setString(Number(kNumberFormat, cost));
        display->setVisible(cost != 0);
    }
    if (IconValueCtl* purse = Display(root, purseTag)) {
        // Both sides are widened to signed 64 bits, so the unsigned cost cannot turn the
        // comparison unsigned. A purse of 50 against a cost of 80 turns red; 80 against 80 keeps
        // the normal colour.
        if (static_cast<long long>(hero.GetCurrency(kind)) < static_cast<long long>(cost))
            purse->setStringColor(kCannotPayColor);
        else
            purse->ReSetColor();
    }
}

}  // namespace equipmentadvancedlayer_detail

const char* const CEquipmentAdvancedLayer::kLayoutPath = "ui/config/equip/ui_config_equipment_advanced.xml";

// ---- EquipmentAdvancedLevCtl ----

EquipmentAdvancedLevCtl* EquipmentAdvancedLevCtl::create() {
    EquipmentAdvancedLevCtl* cell = new EquipmentAdvancedLevCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

EquipmentAdvancedLevCtl* EquipmentAdvancedLevCtl::createFromTemplate() {
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<EquipmentAdvancedLevCtl>(kTemplate, nullptr);
}

void EquipmentAdvancedLevCtl::setData(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent,
                                      ItemIconClassify iconClass) {
    using namespace equipmentadvancedlayer_detail;
    // The base fills the cell first, so the changes below have the last word on the hint, the
    // level and the quality frame.
    EquipmentForgeLevCtl::setData(goods, descParent, iconClass);
    // The forge level takes the advance hint's place; the level number and
    // the quality frame are not part of this cell.
    if (iconClass == static_cast<ItemIconClassify>(kIconClassEquip) && goods) {
        if (CTTFLabel* hint = dynamic_cast<CTTFLabel*>(getChildByTag(kHintTag))) {
            hint->setString(Number(kCellForgeFormat, goods->get_ForgeLev()).c_str());
            hint->setVisible(true);
        }
    }
    // These two are hidden for an empty cell as well, and again after each setData, since the base
    // call may have touched them.
    if (cocos2d::CCNode* level = NodeUtil::getDeepChildByTag(this, kForgeLevTag)) level->setVisible(false);
    if (cocos2d::CCNode* quality = NodeUtil::getDeepChildByTag(this, kQualityTag)) quality->setVisible(false);
}

// ---- CEquipmentAdvancedLayer ----

CEquipmentAdvancedLayer::CEquipmentAdvancedLayer()
    : m_nChoosedBuddy(0),
      m_nChoosedEquip(0),
      m_pGrid(nullptr),
      m_pWallet(),
      m_pHero(),
      m_bMoneySubscribed(false),
      m_nHoleCount(0) {}

// The money handler must go before m_pHero is reset, because unsubscribeMoney returns early
// without a hero. The delegates hold a plain pointer to this view, so none may outlive it.
CEquipmentAdvancedLayer::~CEquipmentAdvancedLayer() {
    unbindWallet();
    unsubscribeMoney();
    if (m_pHero)
        m_pHero->buddyEvent -=
            QMHeroUnit::BuddyEventT::DelegateType(this, &CEquipmentAdvancedLayer::OnBuddyChanged);
    m_pHero.reset();
}

CEquipmentAdvancedLayer* CEquipmentAdvancedLayer::create() {
    CEquipmentAdvancedLayer* layer = new CEquipmentAdvancedLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- subscriptions ----

void CEquipmentAdvancedLayer::subscribeMoney() {
    // The flag keeps the handler attached at most once, so showing the view twice in a row does
    // not double the money events.
    if (!m_pHero || m_bMoneySubscribed) return;
    m_pHero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CEquipmentAdvancedLayer::OnMoneyChanged);
    m_bMoneySubscribed = true;
}

void CEquipmentAdvancedLayer::unsubscribeMoney() {
    if (!m_pHero || !m_bMoneySubscribed) return;
    m_pHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CEquipmentAdvancedLayer::OnMoneyChanged);
    m_bMoneySubscribed = false;
}

// Finds the worn wallet of the chosen unit and moves the subscription to it. Without a lead hero,
// with a negative buddy index or with no such unit, the result is an empty pointer, and the old
// wallet is simply let go.
void CEquipmentAdvancedLayer::bindWallet() {
    stl::shared_ptr<QMWallet> wallet;
    const stl::shared_ptr<QMHeroUnit> hero = equipmentadvancedlayer_detail::LeadHero();
    if (hero && m_nChoosedBuddy >= 0)
        if (const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy)))
            wallet = unit->GetWallet(Wallet_0);
    // The same wallet again changes nothing, which avoids a second subscription to it.
    if (wallet.get() == m_pWallet.get()) return;
    // The old handler has to come off while m_pWallet still points to the old wallet.
    unbindWallet();
    m_pWallet = wallet;
    if (m_pWallet)
        m_pWallet->changeEvent += QMWallet::ChangeEvent::DelegateType(this, &CEquipmentAdvancedLayer::OnWalletChanged);
}

void CEquipmentAdvancedLayer::unbindWallet() {
    if (m_pWallet)
        m_pWallet->changeEvent -= QMWallet::ChangeEvent::DelegateType(this, &CEquipmentAdvancedLayer::OnWalletChanged);
    m_pWallet.reset();
}

CEquipmentForgeLayer* CEquipmentAdvancedLayer::forgeParent() {
    // Null means the view is not directly inside a forge screen, and callers then do the forge
    // screen's share of the work themselves.
    return dynamic_cast<CEquipmentForgeLayer*>(getParent());
}

// ---- building ----

bool CEquipmentAdvancedLayer::initAfterCreate() {
    using namespace equipmentadvancedlayer_detail;
    // This label is the one node whose absence makes the build fail; a missing progress bar or
    // grid is only logged, and the rest goes on without it.
    if (!Label(this, kValueTitleTag)) {
        cocos2d::CCLog(kNoNodeLog, kValueTitleTag);
        return false;
    }
    if (!dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag)))
        cocos2d::CCLog(kNoNodeLog, kProgressTag);
    if (ItemIconCtl* icon = Icon(this, kItemIconTag)) icon->setDescLayerParent(getParent());
    if (ItemIconCtl* icon = Icon(this, kTargetIconTag)) icon->setDescLayerParent(getParent());

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        // A change of 0 fills in the amount without a blink. Each call also runs
        // updateEquipmentData, which on a newly constructed view still finds slot 0 and so shows
        // the empty state.
        OnMoneyChanged(MoneyClassify_Copper, hero->GetCurrency(MoneyClassify_Copper), 0);
        OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
    }

    m_pGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    if (!m_pGrid) {
        cocos2d::CCLog(kNoNodeLog, kGridTag);
    } else {
        const stl::shared_ptr<QMWallet> worn = hero ? hero->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
        // At most six cells are made: a wallet of 10 slots gives 6, one of 4 gives 4, and without
        // a hero or wallet the grid stays empty.
        const unsigned long count = worn ? std::min<unsigned long>(worn->get_SlotCount(), 6ul) : 0ul;
        for (unsigned long i = 0; i < count; ++i) {
            EquipmentAdvancedLevCtl* cell = EquipmentAdvancedLevCtl::createFromTemplate();
            if (!cell) continue;
            if (!m_pGrid->addUnit(cell, static_cast<unsigned>(i), static_cast<unsigned>(i), false)) continue;
            // The cells start empty; updateCells fills them from the bound wallet when the view is
            // shown.
            cell->setData(stl::shared_ptr<QMGoods>(), getParent(), kIconClassEquip);
            cell->setListener(this, callfuncND_selector(CEquipmentAdvancedLayer::OnEquipClicked));
        }
        m_pGrid->placeUnits(false);
    }

    // Index 0 is the first choice of unit and slot 1 the first cell. They are set after the money
    // calls above, so the chosen piece appears with a later refresh.
    m_nChoosedBuddy = 0;
    m_nChoosedEquip = 1;
    // Handlers on a former hero come off while m_pHero still names him, before the pointer is
    // replaced below.
    if (m_pHero && m_pHero.get() != hero.get()) {
        unsubscribeMoney();
        m_pHero->buddyEvent -=
            QMHeroUnit::BuddyEventT::DelegateType(this, &CEquipmentAdvancedLayer::OnBuddyChanged);
    }
    // Only the buddy event is subscribed here; the money event waits for setVisible. A repeated
    // run with the same hero adds nothing.
    if (hero && m_pHero.get() != hero.get()) {
        m_pHero = hero;
        m_pHero->buddyEvent +=
            QMHeroUnit::BuddyEventT::DelegateType(this, &CEquipmentAdvancedLayer::OnBuddyChanged);
    }
    return true;
}

void CEquipmentAdvancedLayer::setVisible(bool visible) {
    using namespace equipmentadvancedlayer_detail;
    CommonFullScreenFuncLayer::setVisible(visible);
    // A hidden view follows neither money nor wallet. That is why the amounts and cells are read
    // afresh on the next show.
    if (!visible) {
        unsubscribeMoney();
        unbindWallet();
        return;
    }
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
        // subscribeMoney attaches to m_pHero, so it is called only while that is still the lead
        // hero.
        if (hero.get() == m_pHero.get()) subscribeMoney();
        OnMoneyChanged(MoneyClassify_Copper, hero->GetCurrency(MoneyClassify_Copper), 0);
        OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
    }
    // The wallet is bound before the cells are filled, because updateCells reads them from
    // m_pWallet.
    bindWallet();
    updateCells();
    // When the guide step is shown, slot 1 is chosen through the forge screen if there is one, and
    // then both step 520 and step 521 are saved.
    if (CLeadInfoLayer::ShowLead(kGuideStep, this, nullptr)) {
        if (CEquipmentForgeLayer* forge = forgeParent()) forge->setChooseEquip(1);
        CLeadInfoLayer::SaveLeadInfo(kGuideStepBefore);
        CLeadInfoLayer::SaveLeadInfo(kGuideStep);
    }
}

cocos2d::SEL_MenuHandler CEquipmentAdvancedLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (name && std::strcmp(name, "btnAdvancedCallback") == 0)
        return menu_selector(CEquipmentAdvancedLayer::btnAdvancedCallback);
    return nullptr;
}

// ---- choosing and showing ----

void CEquipmentAdvancedLayer::setChoosedEquipId(int slot) {
    // The forge screen may be working on a buddy: advance the piece it shows.
    if (CEquipmentForgeLayer* forge = forgeParent()) {
        // A negative buddy index in the forge screen is not taken over, and an unchanged one skips
        // the wallet and cell work.
        if (forge->getChoosedBuddy() >= 0 && forge->getChoosedBuddy() != m_nChoosedBuddy) {
            m_nChoosedBuddy = forge->getChoosedBuddy();
            // Without a bound wallet, as when the view is hidden, nothing is bound here;
            // setVisible binds the wallet of the new buddy on the next show.
            if (m_pWallet) bindWallet();
            updateCells();
        }
    }
    // The slot is stored before the refresh, since updateEquipmentData takes no argument and reads
    // the choice from the fields.
    m_nChoosedEquip = slot;
    updateEquipmentData();
}

void CEquipmentAdvancedLayer::updateCells() {
    if (!m_pGrid) return;
    const unsigned int count = m_pGrid->getUnitCount();
    for (unsigned int i = 0; i < count; ++i) {
        EquipmentAdvancedLevCtl* cell = dynamic_cast<EquipmentAdvancedLevCtl*>(m_pGrid->getUnit(i));
        if (!cell) continue;
        // Cell tags count from 0 and slots from 1, so tag 0 shows slot 1 and tag 5 shows slot 6.
        // Slot 0 has no cell.
        const int slot = cell->getTag() + 1;
        // Without a wallet the cell gets an empty pointer, which clears the piece it showed
        // before.
        cell->setData(m_pWallet ? (*m_pWallet)[static_cast<unsigned long>(slot)] : stl::shared_ptr<QMGoods>(),
                      getParent(), equipmentadvancedlayer_detail::kIconClassEquip);
        cell->setChoose(slot == m_nChoosedEquip);
    }
}

void CEquipmentAdvancedLayer::updateEquipmentData() {
    using namespace equipmentadvancedlayer_detail;
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kAdvanceButtonTag));
    // Off at the start and on again only in the last line, so every early return below leaves the
    // player unable to press it.
    if (button) button->setEnabled(false);

    const int slot = m_nChoosedEquip;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    stl::shared_ptr<QMEquipableUnit> unit;
    // The unit's wallet is fetched here and not taken from m_pWallet, so the refresh also works
    // while the view is hidden and no wallet is bound.
    if (hero && m_nChoosedBuddy >= 0) unit = hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy));
    const stl::shared_ptr<QMWallet> worn = unit ? unit->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    stl::shared_ptr<QMGoods> goods;
    // The test for a positive slot comes before the cast, as a negative number would become a huge
    // unsigned index.
    if (worn && slot > 0 && static_cast<unsigned long>(slot) < worn->get_SlotCount())
        goods = (*worn)[static_cast<unsigned long>(slot)];
    if (!goods || !goods->item) {
        showEmptyState();
        return;
    }
    const ItemAttribute& item = *goods->item;
    const unsigned int forgeLevel = goods->get_ForgeLev();
    const unsigned int grade = item.Level;
    // Remembered as the base for toastHoleGain, which reports only holes above this count. Any
    // toast must therefore come before this refresh, or the gain is already swallowed.
    m_nHoleCount = item.InlaySlotCount;

    // The piece's own grade and the next one both have their rows.
    const ItemAdvanced* next = theAtt.GetItemAdvancedData(static_cast<unsigned>(slot), grade + 1u);
    if (!next || !theAtt.GetItemAdvancedData(static_cast<unsigned>(slot), grade)) return;

    SetNumber(this, kNeedForgeTextTag, kNeedForgeFormat, next->needForgeLevel);
    SetNumber(this, kNeedLevelTextTag, kNeedLevelFormat, next->needForgeLevel);
    SetNumber(this, kForgeLev2Tag, kNumberFormat, forgeLevel);
    SetNumber(this, kNeedForgeLev2Tag, kNumberFormat, next->needForgeLevel);
    SetNumber(this, kNeedForgeLev3Tag, kNumberFormat, next->needForgeLevel);
    if (const ItemAdvanced* following = theAtt.GetItemAdvancedData(static_cast<unsigned>(slot), grade + 2u))
        SetNumber(this, kFollowingNeedTag, kNumberFormat, following->needForgeLevel);
    if (CProgressTimer* progress = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag))) {
        const float need = static_cast<float>(next->needForgeLevel);
        // The bar is the forge level as a share of the needed one: 15 of 20 gives 75, and 25 of 20
        // would give 125 but is capped at 100. A need of 0 counts as full and avoids the division.
        progress->setPercentage(need > 0 ? std::min(100.0f, 100.0f * static_cast<float>(forgeLevel) / need) : 100.0f);
    }

    // The material.
    const ItemAttribute* material = theAtt.m_ItemAttribute.FindAttributeByGuid(next->materialGuid);
    if (ItemIconCtl* icon = Icon(this, kMaterialIconTag)) {
        // An item is made from the material's guid just for the icon. If the guid has no table
        // row, the icon is emptied instead of keeping the former material.
        const stl::shared_ptr<QMGoods> made = material ? QMGoods::make(next->materialGuid) : stl::shared_ptr<QMGoods>();
        if (made)
            icon->setItem(made);
        else
            icon->setItemAtt(nullptr, 0);
    }
    if (CTTFLabel* count = Label(this, kMaterialCountTag)) {
        // needMaterial only decides whether a count appears; the amount shown and compared is
        // materialCount.
        if (next->needMaterial == 0) {
            count->setString("");
        } else {
            const stl::shared_ptr<QMWallet> bag = unit->GetWallet(Wallet_1);
            // The material is counted in the unit's Wallet_1, not in the worn wallet. Holding 3 of
            // 5 shows "3/5" in kShortColor; 5 of 5 shows "5/5" in kEnoughColor. Without that
            // wallet the count is 0.
            const unsigned held = bag ? bag->NumOfItem(next->materialGuid) : 0u;
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8(kCountFormat), static_cast<int>(held),
                        static_cast<int>(next->materialCount));
            count->setString(text.c_str());
            count->setColor(held < next->materialCount ? kShortColor : kEnoughColor);
        }
    }
    if (material) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8(kMaterialNameFormat), material->Name.c_str());
        SetText(this, kMaterialNameTag, text.c_str());
    } else {
        SetText(this, kMaterialNameTag, "");
    }

    // The chosen piece.
    if (ItemIconCtl* icon = Icon(this, kItemIconTag)) icon->setItem(goods);
    SetText(this, kNameTag, item.Name.c_str());
    const int valueIndex = item.getValidValueIndex();
    CTTFLabel* title = Label(this, kValueTitleTag);
    CTTFLabel* value = Label(this, kValueTag);
    // An index outside 1 to 14 has no title to show, so both labels get the "none" text and the
    // index never reaches the cast to BattleDataClassify.
    if (valueIndex >= 1 && valueIndex <= 14) {
        if (title)
            title->setString(
                (BattleDataTitleWide(static_cast<BattleDataClassify>(valueIndex), false, false) + ":").c_str());
        if (value) {
            const TPoint<long> pair = goods->getValue();
            kdx_singlebyte::XString text;
            // A non-zero y is a percentage in tenths and wins over x. The integer division drops
            // the rest, so 125 shows as 12%. With y at 0, x is printed as it is.
            if (pair.y != 0)
                text.Format(kPercentFormat, static_cast<int>(pair.y / 10));
            else
                text.Format(kLongFormat, pair.x);
            value->setString(text.c_str());
        }
    } else {
        if (title) title->setString(__language_translate_utf8(kNoValueText));
        if (value) value->setString(__language_translate_utf8(kNoValueText));
    }
    if (Label(this, kForgeLevTag) && Label(this, kNeedForgeLevTag)) {
        SetNumber(this, kForgeLevTag, kNumberFormat, forgeLevel);
        SetNumber(this, kNeedForgeLevTag, kNumberFormat, next->needForgeLevel);
    }

    // The piece it becomes, the prices and the grades.
    const _GUID noGuid = {};
    const ItemForgeAttribute* forgeRow = theAtt.GetItemForgeData(item.Slot, forgeLevel, grade);
    // Without a forge row for the present level, or with an empty GuidForge, there is no piece to
    // preview; the target side is cleared and the button stays off.
    if (!forgeRow || item.GuidForge == noGuid) {
        clearTarget();
        return;
    }
    if (ItemIconCtl* icon = Icon(this, kTargetIconTag)) {
        const ItemAttribute* nextItem = forgerules::NextItem(theAtt.m_ItemAttribute, item);
        // The preview is an item made here from the table row, so setting its forge level below
        // does not touch the worn piece.
        stl::shared_ptr<QMGoods> target = nextItem ? QMGoods::make(const_cast<ItemAttribute*>(nextItem))
                                                   : stl::shared_ptr<QMGoods>();
        const ItemAdvanced* targetRow =
            target ? theAtt.GetItemAdvancedData(static_cast<unsigned>(item.Slot), grade + 1u) : nullptr;
        if (target && targetRow) {
            // The preview stands at the forge level its own row asks for, not at the level the
            // worn piece has now.
            target->set_ForgeLev(targetRow->needForgeLevel);
            icon->setItem(target);
            SetText(this, kTargetNameTag, target->item->Name.c_str());
            const int targetIndex = target->item->getValidValueIndex();
            const ItemForgeAttribute* bonusRow =
                theAtt.GetItemForgeData(item.Slot, targetRow->needForgeLevel, grade + 1u);
            if (targetIndex >= 1 && targetIndex <= 14 && bonusRow) {
                // The shown value is the table value plus the forge bonus at that level: a base of
                // 100 and a forgeValue of 20 show 120. UsedHalf takes x unless it is 0, so a pair
                // of 0 and 50 counts as 50.
                const long base = UsedHalf(target->item->getValueByIndex(static_cast<unsigned long>(targetIndex)));
                SetNumber(this, kTargetValueTag, kNumberFormat, base + static_cast<long>(bonusRow->forgeValue));
            } else {
                SetText(this, kTargetValueTag, __language_translate_utf8(kNoValueText));
            }
        } else {
            // A next grade that is not in the item table shows no piece.
            icon->setItem(stl::shared_ptr<QMGoods>());
            SetText(this, kTargetNameTag, "");
            SetText(this, kTargetValueTag, "");
        }
    }
    // ShowCost colours the purse against this price, so it has to run again whenever the money or
    // the chosen piece changes.
    ShowCost(this, kCopperCostTag, kCopperTag, *hero, MoneyClassify_Copper, next->value7);
    SetText(this, kNextGradeTag, GradeName(grade + 1u));
    SetText(this, kGradeTag, GradeName(grade));
    ShowCost(this, kGoldCostTag, kGoldTag, *hero, MoneyClassify_Gold, next->value8);
    // Reaching this line means the table rows exist, not that the player can pay. Forge level,
    // material and money do not disable the button; a press can still be refused by
    // Wallet_EquipAdvanced.
    if (button) button->setEnabled(true);
}

// Empties only the target, the grades and the prices. The chosen piece, its material and the
// progress bar keep what updateEquipmentData has just written.
void CEquipmentAdvancedLayer::clearTarget() {
    using namespace equipmentadvancedlayer_detail;
    if (ItemIconCtl* icon = Icon(this, kTargetIconTag)) icon->setItem(stl::shared_ptr<QMGoods>());
    SetText(this, kTargetNameTag, "");
    SetText(this, kTargetValueTag, "");
    SetText(this, kNextGradeTag, "");
    SetText(this, kGradeTag, "");
    for (int tag : {kCopperCostTag, kGoldCostTag})
        if (IconValueCtl* cost = Display(this, tag)) {
            cost->setString("0");
            cost->setVisible(false);
        }
    for (int tag : {kCopperTag, kGoldTag})
        if (IconValueCtl* purse = Display(this, tag)) purse->ReSetColor();
}

void CEquipmentAdvancedLayer::showEmptyState() {
    using namespace equipmentadvancedlayer_detail;
    // With no piece there are no holes to compare with, so the count of the former piece must not
    // stay.
    m_nHoleCount = 0;
    if (ItemIconCtl* icon = Icon(this, kTargetIconTag)) icon->setItem(stl::shared_ptr<QMGoods>());
    if (ItemIconCtl* icon = Icon(this, kItemIconTag)) icon->setItem(stl::shared_ptr<QMGoods>());
    if (ItemIconCtl* icon = Icon(this, kMaterialIconTag)) icon->setItemAtt(nullptr, 0);
    for (int tag : {kTargetNameTag, kNameTag, kForgeLev2Tag, kNeedForgeLev2Tag, kTargetValueTag, kForgeLevTag,
                    kMaterialNameTag, kMaterialCountTag, kNeedForgeLev3Tag, kGradeTag, kNeedForgeLevTag,
                    kFollowingNeedTag, kNextGradeTag, kValueTag, kNeedLevelTextTag})
        SetText(this, tag, "");
    for (int tag : {kCopperCostTag, kGoldCostTag})
        if (IconValueCtl* cost = Display(this, tag)) {
            // The prices go back to "0" in their normal colour; their visibility is left as it
            // was, unlike in clearTarget.
            cost->setString("0");
            cost->ReSetColor();
        }
    for (int tag : {kCopperTag, kGoldTag})
        if (IconValueCtl* purse = Display(this, tag)) purse->ReSetColor();
    if (CProgressTimer* progress = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag)))
        progress->setPercentage(0);
    // This label normally carries the forge demand; with no piece it shows the level format with
    // 1, while the level label itself is blanked above.
    SetNumber(this, kNeedForgeTextTag, kNeedLevelFormat, 1);
    SetText(this, kValueTitleTag, __language_translate_utf8(kEmptyTitleText));
}

// ---- events ----

void CEquipmentAdvancedLayer::OnMoneyChanged(MoneyClassify kind, int value, int change) {
    using namespace equipmentadvancedlayer_detail;
    IconValueCtl* display = nullptr;
    if (kind == MoneyClassify_Copper)
        display = Display(this, kCopperTag);
    else if (kind == MoneyClassify_Gold)
        display = Display(this, kGoldTag);
    // Kinds other than copper and gold have no display here, but still lead to the refresh below.
    if (display) {
        display->setString(MoneyConvert(value));
        // Only a loss blinks; a gain, or the 0 passed when the view fills itself, changes the
        // number quietly.
        if (change < 0) display->blink();
    }
    // A new amount can change which prices the hero can pay, and the purse colours are set in this
    // refresh.
    updateEquipmentData();
}

void CEquipmentAdvancedLayer::OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent, int) {
    // Nothing shown here depends on the buddy list.
}

void CEquipmentAdvancedLayer::OnWalletChanged(QMWallet* wallet, WalletEvent kind, long slot) {
    if (!wallet) return;
    if (kind == WalletEvent_Cleared) {
        // A cleared wallet is let go only if it is the bound one; a late event from another wallet
        // leaves the subscription alone.
        if (wallet == m_pWallet.get()) unbindWallet();
        return;
    }
    // Slot events up to 6 pass, negative numbers included; anything above concerns no cell of this
    // view.
    if (kind != WalletEvent_Slots || slot > equipmentadvancedlayer_detail::kLastOrdinarySlot) return;
    // The order below matters: the toast compares the new piece with the old hole count, and
    // updateEquipmentData then overwrites that count.
    CEquipmentForgeLayer* forge = forgeParent();
    // Inside the forge screen the same wallet event gives the forge screen's
    // toast and its refresh reaches this view; alone, this view does both.
    if (!forge) toastHoleGain();
    updateCells();
    if (forge)
        forge->SetAdvancedNotifyVisible();
    else
        updateEquipmentData();
}

void CEquipmentAdvancedLayer::toastHoleGain() {
    using namespace equipmentadvancedlayer_detail;
    if (!m_pWallet || m_nChoosedEquip <= 0) return;
    const stl::shared_ptr<QMGoods> goods = (*m_pWallet)[static_cast<unsigned long>(m_nChoosedEquip)];
    if (!goods || !goods->item) return;
    const int holes = goods->item->InlaySlotCount;
    // An equal or smaller count gives no toast, so an event that leaves the holes as they were
    // stays silent.
    if (holes <= m_nHoleCount) return;
    kdx_singlebyte::XString text;
    // The format goes by the new total, the number by the gain: from 0 to 1 uses the one-hole text
    // with 1, from 1 to 3 the other text with 2.
    text.Format(__language_translate_format_utf8(holes == 1 ? kOneHoleFormat : kHolesFormat), holes - m_nHoleCount);
    // Stored at once, so a second event for the same piece does not announce the gain again.
    m_nHoleCount = holes;
    TipInfoLayer::create(text.c_str(), kHoleToastMode, false);
}

// The clicked cell is not read here; the refresh shows the slot in m_nChoosedEquip, which
// setChoosedEquipId sets.
void CEquipmentAdvancedLayer::OnEquipClicked(cocos2d::CCNode*, void*) { updateEquipmentData(); }

void CEquipmentAdvancedLayer::btnAdvancedCallback(cocos2d::CCObject*) {
    using namespace equipmentadvancedlayer_detail;
    const int slot = m_nChoosedEquip;
    // Both are checked before the casts to unsigned below, where a negative number would turn into
    // a huge index.
    if (slot <= 0 || m_nChoosedBuddy < 0) return;
    CLeadInfoLayer::Close(nullptr);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy));
    if (!unit) return;

    // On success only the effect is played here. The cells and labels follow through the wallet
    // event, so nothing is refreshed by hand.
    if (unit->Wallet_EquipAdvanced(static_cast<unsigned>(slot), Wallet_0, WalletSynch_Notify)) {
        ItemIconCtl* target = Icon(this, kTargetIconTag);
        if (!target) return;
        const ItemIconCtl* chosen = Icon(this, kItemIconTag);
        // Half the width serves for both x and y, which puts the effect in the middle of a square
        // icon. The chosen piece's icon gives the size, and the target's own width stands in if
        // that icon is missing.
        const float w = chosen ? chosen->getContentSize().width : target->getContentSize().width;
        const kdx_singlebyte::XString effect = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kEffectImage);
        if (!effect.IsEmpty())
            ShapeFunction::AddDelayRemoveShape(target, effect, cocos2d::CCPoint(w * 0.5f, w * 0.5f),
                                               kEffectMilliseconds, 1.0f, false);
        return;
    }
    // Any other refusal ends here without a message from this view.
    if (unit->advanceRefusal != kMaterialShortCode) return;
    // Only the material is missing: offer where to get it.
    const stl::shared_ptr<QMWallet> worn = unit->GetWallet(Wallet_0);
    const stl::shared_ptr<QMGoods> goods = worn ? (*worn)[static_cast<unsigned long>(slot)] : stl::shared_ptr<QMGoods>();
    if (!goods || !goods->item) return;
    // The demand is looked up from the piece as it is worn now: slot and grade + 1, the same row
    // updateEquipmentData shows.
    const ItemAdvanced* next = theAtt.GetItemAdvancedData(static_cast<unsigned>(slot), goods->item->Level + 1u);
    if (!next) return;
    const stl::shared_ptr<QMWallet> bag = unit->GetWallet(Wallet_1);
    // The stock is counted again before the offer: with 5 held of 5 needed nothing opens, with 3
    // of 5 the material screen does. A missing bag counts as 0.
    if ((bag ? bag->NumOfItem(next->materialGuid) : 0u) >= next->materialCount) return;
    const ItemAttribute* material = theAtt.m_ItemAttribute.FindAttributeByGuid(next->materialGuid);
    AppDelegate* app = sharedAppDelegate();
    CMainGameFuncLayer* overlay = app ? AppDelegate::getSceneHooks()->getMainFuncLayer(app->getMainScene()) : nullptr;
    if (overlay) overlay->showMaterialLayer(material);
}

}  // namespace Tessarine

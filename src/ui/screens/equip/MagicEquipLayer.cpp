/*
 * Runs the screen where the magic pieces of the hero and the hired buddies go up in grade or
 * stars, for magic-equip currency, gold or a spare piece. Its state is mainly two indices, the
 * chosen unit and the chosen slot: clicks and events change them, and the cells, stat displays and
 * panels are redrawn by fetching unit and piece anew. The controls must be found and the bag
 * wallet joined before the first choice is made. Forge steps go through the unit, equip and
 * unequip requests go out as packets, and wallet events trigger the redraw.
 */
#include "ui/screens/equip/MagicEquipLayer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/BDValueCtl.h"
#include "ui/controls/BuddyIconCtl.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/ForgeRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace magicequiplayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingTagFormat = "CMagicEquipLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kCellTemplate = "common_item_icon";
const char* const kNoStat = "无";
const char* const kTopGrade = "已满阶";
const char* const kTopStar = "已满星";
const char* const kNoMaterial = "材料个数：0/1";
const char* const kMaterialFormat = "辅料个数：%d";
const char* const kNoChoice = "没有选定的装备";
const char* const kMineFieldClosed = "鬼灵精矿场未开放，请升级自宅以开放矿场";
const char* const kGradeGoldText = "鬼器升阶需要花费";
const char* const kGradeGoldButton = "升 阶";
const char* const kGradeName = "鬼器升阶";
const char* const kGradeAffirmKey = "Affirm/MagicEquipUpLev/Value";
const char* const kGradeAffirmNameKey = "Affirm/MagicEquipUpLev/Name";
const char* const kStarGoldText = "鬼器升星需要花费";
const char* const kStarGoldButton = "升 星";
const char* const kStarName = "鬼器升星";
const char* const kStarAffirmKey = "Affirm/MagicEquipUpStar/Value";
const char* const kStarAffirmNameKey = "Affirm/MagicEquipUpStar/Name";
const char* const kChargeText = "元宝数量不足，是否充值？";
const ItemIconClassify kBagIconKind = 7;
const ItemIconClassify kWornIconKind = 8;
const ItemIconClassify kEmptyIconKind = 4;
const int kToastMode = 3;
const unsigned char kEquipOperation = 1;
const cocos2d::ccColor3B kShortColor = {255, 20, 20};

// Gives an empty pointer when there is no app, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

void Toast(const char* text) { TipInfoLayer::create(__language_translate_utf8(text), kToastMode, false); }

// The dynamic_cast makes a node of another type count as missing. The setters built on this do
// nothing on null, so a layout may leave a control out without breaking the screen.
template <class T>
T* Part(cocos2d::CCNode* root, int tag) {
    return root ? dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag)) : nullptr;
}

// Works on a plain node, unlike the typed setters below, so it can hide a control of whatever
// class the layout puts under the tag.
void Show(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = root ? NodeUtil::getDeepChildByTag(root, tag) : nullptr) node->setVisible(visible);
}

void Enable(cocos2d::CCNode* root, int tag, bool enabled) {
    if (cocos2d::CCMenuItem* button = Part<cocos2d::CCMenuItem>(root, tag)) button->setEnabled(enabled);
}

void SetText(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = Part<CTTFLabel>(root, tag)) label->setString(text ? text : "");
}

void SetIcon(cocos2d::CCNode* root, int tag, const stl::shared_ptr<QMGoods>& goods) {
    if (ItemIconCtl* icon = Part<ItemIconCtl>(root, tag)) icon->setItem(goods);
}

void SetLevel(cocos2d::CCNode* root, int tag, unsigned int forgeLevel) {
    if (MagicEquipLevCtl* level = Part<MagicEquipLevCtl>(root, tag)) level->setData(forgeLevel);
}

// The formats that use this print with %d, so a long must be brought into int range first. Where
// long has 64 bits, 3000000000 becomes 2147483647 instead of wrapping to a negative number.
int Shown(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// An empty result covers a null wallet, a slot out of range and a slot with nothing in it, so
// callers need one test for all three. The sign is tested before the cast to unsigned.
stl::shared_ptr<QMGoods> GoodsIn(const stl::shared_ptr<QMWallet>& wallet, long slot) {
    if (!wallet || slot < 0 || static_cast<unsigned long>(slot) >= wallet->get_SlotCount())
        return stl::shared_ptr<QMGoods>();
    return (*wallet)[static_cast<unsigned long>(slot)];
}

// The stat index of a record, 0 when it has none.
int StatIndex(const ItemAttribute* item) {
    // The range check comes before Title casts the index to BattleDataClassify; 0 is free to mean
    // no stat because the accepted indices start at 1.
    const int index = item ? item->getValidValueIndex() : 0;
    return index >= 1 && index <= BDC_Count ? index : 0;
}

XString Title(int statIndex) { return BattleDataTitle(static_cast<BattleDataClassify>(statIndex), true, false); }

// The piece's own stat: its value, or its permille as a percentage.
XString CurrentStat(const QMGoods& goods) {
    XString text;
    const int index = StatIndex(goods.item);
    if (index == 0) {
        text = __language_translate_utf8(kNoStat);
        return text;
    }
    // A zero y means a plain stat shown from x. Otherwise y is in permille and the division drops
    // the last digit: 125 shows as 12%.
    const TPoint<long> value = goods.getValue();
    if (value.y == 0)
        text.Format(__language_translate_format_utf8("%s %ld"), Title(index).c_str(), value.x);
    else
        text.Format(__language_translate_format_utf8("%s %d%%"), Title(index).c_str(), Shown(value.y / 10));
    return text;
}

// A record's stat with a forge bonus on it.
XString StepStat(const ItemAttribute* item, int bonus) {
    XString text;
    const int index = StatIndex(item);
    if (index == 0) {
        text = __language_translate_utf8(kNoStat);
        return text;
    }
    // Only the plain value x is used here, never y: a record value of 200 with a bonus of 30 reads
    // 230.
    const long value = item->getValueByIndex(static_cast<unsigned long>(index)).x + bonus;
    text.Format(__language_translate_format_utf8("%s %d"), Title(index).c_str(), Shown(value));
    return text;
}

// The row is keyed by the forge level just before the one reached. The star step passes the
// current level, the grade step its target minus one.
const MagicEquipForgeAttribute* ForgeRow(const ItemAttribute& item, unsigned int row) {
    return theAtt.GetMagicEquipForgeData(item.Slot, row);
}

const VipCapability* VipRow(const QMHeroUnit& hero) {
    const uint32_t level = hero.get_SingleValue(SVC_Vip);
    // The stored level is unsigned while the lookup takes an int, so a value above INT_MAX is
    // capped rather than turned negative.
    return theAtt.GetVipCapability(level > INT_MAX ? INT_MAX : static_cast<int>(level));
}

// Without a hero or a VIP row the answer is no. It decides whether the gold buttons of both panels
// are visible.
bool GradeGoldAllowed() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const VipCapability* vip = hero ? VipRow(*hero) : nullptr;
    return vip && vip->magicEquipGoldRank;
}

void ChargeGold() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8(kChargeText));
}

// Joining and leaving a wallet both build the delegate here, so the two always name the same
// object and method. The same holds for the bag handler below.
QMWallet::ChangeEvent::DelegateType UnitWalletHandler(CMagicEquipLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CMagicEquipLayer::OnWalletChanged);
}

QMWallet::ChangeEvent::DelegateType BagWalletHandler(CMagicEquipLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CMagicEquipLayer::OnMagicEquipWalletChanged);
}

KDX::MultDelegate<void(int, unsigned int)>::DelegateType IconHandler(CMagicEquipLayer* layer) {
    return KDX::MultDelegate<void(int, unsigned int)>::DelegateType(layer, &CMagicEquipLayer::OnBuddyClicked);
}

}  // namespace magicequiplayer_detail

const char* const CMagicEquipLayer::kLayoutPath = "ui/config/equip/ui_config_equipment_magicequip.xml";
const char* const CMagicEquipLayer::kBuddyTemplate = "common_buddy_icon";

// An index of -1 stands for no unit or no slot chosen; 0 cannot serve, since it is the hero's own
// index.
CMagicEquipLayer::CMagicEquipLayer()
    : m_pUnitScroll(nullptr),
      m_pSlotGrid(nullptr),
      m_pBag(nullptr),
      m_pTabs(nullptr),
      m_pGradePanel(nullptr),
      m_pStarPanel(nullptr),
      m_nChoosedBuddy(-1),
      m_nChoosedSlot(-1),
      m_bRebuild(false),
      m_pUnitWallet(),
      m_pBagWallet(),
      m_pEventHero() {}

// The hero and the wallets hold delegates pointing at this layer, so they must be detached before
// it goes, or a later event would call into a destroyed object. The hero used is the one joined in
// initAfterCreate, not the one the app reports now.
CMagicEquipLayer::~CMagicEquipLayer() {
    using namespace magicequiplayer_detail;
    if (m_pEventHero) {
        m_pEventHero->buddyEvent -=
            QMHeroUnit::BuddyEventT::DelegateType(this, &CMagicEquipLayer::OnBuddyChanged);
        m_pEventHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CMagicEquipLayer::OnMoneyChanged);
        m_pEventHero.reset();
    }
    if (m_pBagWallet) m_pBagWallet->changeEvent -= BagWalletHandler(this);
    if (m_pUnitWallet) m_pUnitWallet->changeEvent -= UnitWalletHandler(this);
    m_pBagWallet.reset();
    m_pUnitWallet.reset();
}

// The layer comes back autoreleased, so the caller has to add it to a parent or retain it to keep
// it. When init fails the result is null.
CMagicEquipLayer* CMagicEquipLayer::create() {
    CMagicEquipLayer* layer = new CMagicEquipLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- building ----

bool CMagicEquipLayer::initAfterCreate() {
    using namespace magicequiplayer_detail;
    // Each of these may come back null when the layout lacks the control or has another type under
    // the tag, so later code tests the pointer each time.
    m_pUnitScroll = Part<CommonPageScroll>(this, kUnitScrollTag);
    m_pSlotGrid = Part<CommonGrid>(this, kSlotGridTag);
    m_pBag = Part<CommonPageScroll>(this, kBagTag);
    m_pTabs = Part<CTabControlButton>(this, kTabsTag);
    m_pGradePanel = NodeUtil::getDeepChildByTag(this, kGradePanelTag);
    m_pStarPanel = NodeUtil::getDeepChildByTag(this, kStarPanelTag);

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMWallet> heroEquipment = hero ? hero->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    if (m_pSlotGrid && heroEquipment) {
        m_pSlotGrid->clear();
        const unsigned long count = heroEquipment->get_SlotCount();
        // The grid gets no more cells than the wallet has slots: with 4 slots and a kSlotCount of
        // 6 it would hold 4.
        const unsigned int cells = count < static_cast<unsigned long>(kSlotCount) ? static_cast<unsigned int>(count)
                                                                                  : static_cast<unsigned int>(kSlotCount);
        for (unsigned int i = 0; i < cells; ++i) {
            // Cells are created empty and are filled by updateEquipmentGrid once a unit is chosen.
            // Cell i stands for wallet slot kFirstSlot + i, a mapping that getSlotCell and
            // OnEquipClicked both rely on.
            EquipmentForgeLevCtl* cell = EquipmentForgeLevCtl::createFromTemplate();
            if (!cell || !m_pSlotGrid->addUnit(cell, i, i, true)) continue;
            cell->setData(stl::shared_ptr<QMGoods>(), getParent(), kWornIconKind);
            cell->setListener(this, callfuncND_selector(CMagicEquipLayer::OnEquipClicked));
        }
        m_pSlotGrid->placeUnits(false);
    }
    m_nChoosedBuddy = -1;
    m_nChoosedSlot = -1;

    if (hero) {
        // Kept so that the destructor can leave the events of this same hero.
        m_pEventHero = hero;
        hero->buddyEvent += QMHeroUnit::BuddyEventT::DelegateType(this, &CMagicEquipLayer::OnBuddyChanged);
        // The bag wallet has to be stored before initBag, which ends in updateGoods and reads it,
        // and before the first choice below, since the star panel counts materials in it.
        if (stl::shared_ptr<QMWallet> bag = hero->GetWallet(Wallet_5)) {
            m_pBagWallet = bag;
            bag->changeEvent += BagWalletHandler(this);
            initBag(static_cast<long>(bag->get_SlotCount()));
        }
        hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CMagicEquipLayer::OnMoneyChanged);
        // The money event tells only of later changes, so the present amounts are put in by hand.
        // A change of 0 shows them without the blink.
        OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
        OnMoneyChanged(MoneyClassify_MagicEquip, hero->GetCurrency(MoneyClassify_MagicEquip), 0);
    }

    if (m_pTabs) {
        // The star tab is the starting tab. The visibility of the two panels is set here directly
        // to match it, and their contents follow from the choice made below.
        m_pTabs->activateBtn(kStarTab, false);
        if (m_pGradePanel) m_pGradePanel->setVisible(false);
        if (m_pStarPanel) m_pStarPanel->setVisible(true);
    }

    m_bRebuild = false;
    // The row has to be built first, because setChoosedBuddyId marks the icons it finds there.
    // Index 0 is the hero.
    updateBuddyGrid();
    setChoosedBuddyId(0);

    // A missing grid or unit row is only logged. The layer still opens, and the methods that need
    // the control return early.
    if (!m_pSlotGrid) cocos2d::CCLog(kMissingTagFormat, kSlotGridTag);
    if (!m_pUnitScroll) cocos2d::CCLog(kMissingTagFormat, kUnitScrollTag);
    return true;
}

// Builds one cell for each bag slot, cell i for slot i, then fills them all through updateGoods.
// This is the only place that adds bag cells.
bool CMagicEquipLayer::initBag(long count) {
    using namespace magicequiplayer_detail;
    if (!m_pBag) return false;
    m_pBag->clear();
    if (count < 0) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (long i = 0; i < count; ++i) {
        ItemIconCtl* cell = mgr->createNodeFromCommonCtlName<ItemIconCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        cell->setIconClassify(kBagIconKind);
        if (!m_pBag->addUnit(cell, static_cast<unsigned long>(i), true, false)) continue;
        cell->setDescLayerParent(getParent());
    }
    if (count > 0) m_pBag->placePages(true, true, 0);
    return updateGoods(-1);
}

// A negative slot refills all cells, any other slot only its own. Slots past the last cell are
// ignored, and without a bag wallet the cells are removed and the result is false.
bool CMagicEquipLayer::updateGoods(long slot) {
    if (!m_pBag) return false;
    if (!m_pBagWallet) {
        m_pBag->clear();
        return false;
    }
    const unsigned long cells = m_pBag->getUnitCounts();
    if (slot < 0) {
        const unsigned long count = m_pBagWallet->get_SlotCount();
        // Bounded by both counts: a wallet of 40 slots over 30 cells fills 0 to 29, and a wallet
        // of 20 leaves the last 10 cells as they were.
        for (unsigned long i = 0; i < count && i < cells; ++i)
            if (ItemIconCtl* cell = dynamic_cast<ItemIconCtl*>(m_pBag->getUnit(i))) cell->setItem((*m_pBagWallet)[i]);
    } else if (static_cast<unsigned long>(slot) < cells) {
        // GoodsIn yields an empty pointer for an emptied slot, so the cell loses its old icon
        // instead of keeping it.
        if (ItemIconCtl* cell = dynamic_cast<ItemIconCtl*>(m_pBag->getUnit(static_cast<unsigned long>(slot))))
            cell->setItem(magicequiplayer_detail::GoodsIn(m_pBagWallet, slot));
    }
    return true;
}

// ---- the unit row ----

void CMagicEquipLayer::updateBuddyGrid() {
    using namespace magicequiplayer_detail;
    if (!m_pUnitScroll) return;
    m_pUnitScroll->clear();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        const size_t buddies = hero->hiredBuddies.size();
        // Index 0 is the hero and index n is hiredBuddies[n - 1], hence the inclusive bound: 3
        // buddies take 4 passes, 0 to 3.
        for (size_t index = 0; index <= buddies; ++index) {
            const stl::shared_ptr<QMEquipableUnit> unit =
                index == 0 ? stl::shared_ptr<QMEquipableUnit>(hero)
                           : stl::shared_ptr<QMEquipableUnit>(hero->hiredBuddies[index - 1]);
            if (!unit) continue;
            BuddyIconCtl* icon = mgr->createNodeFromCommonCtlName<BuddyIconCtl>(kBuddyTemplate, nullptr);
            if (!icon) continue;
            if (!m_pUnitScroll->addUnit(icon, static_cast<unsigned long>(index), true, false)) continue;
            icon->setBindUnit(unit);
            // The tag is the unit's own index, not its place in the row. OnBuddyClicked passes it
            // to get_EquipableUnit, and setChoosedBuddyId takes the same kind of index.
            icon->setTag(index == 0 ? 0 : static_cast<int>(unit->unitIndex));
            icon->clickEvent += IconHandler(this);
        }
    }
    m_pUnitScroll->placePages(true, true, 0);
    // The new icons carry no choice yet. Each caller goes on to setChoosedBuddyId(0), which sets
    // the mark and redraws what depends on it.
    m_nChoosedBuddy = -1;
}

// Searches by tag rather than by position, since the two can differ, and gives null when no icon
// has the tag.
BuddyIconCtl* CMagicEquipLayer::getUnitIcon(int tag) const {
    if (!m_pUnitScroll) return nullptr;
    const unsigned int count = m_pUnitScroll->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i)
        if (BuddyIconCtl* icon = dynamic_cast<BuddyIconCtl*>(m_pUnitScroll->getUnit(i)))
            if (icon->getTag() == tag) return icon;
    return nullptr;
}

// The single place where the chosen unit changes. It moves the wallet handler from the old unit to
// the new one, marks the icon, stores the index and redraws. An index that yields no unit is
// stored as -1, and the cells and stats then go blank.
void CMagicEquipLayer::setChoosedBuddyId(int index) {
    using namespace magicequiplayer_detail;
    if (!m_pUnitScroll) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMEquipableUnit> unit =
        hero && index >= 0 ? hero->get_EquipableUnit(static_cast<unsigned>(index)) : stl::shared_ptr<QMEquipableUnit>();
    const int choice = unit ? index : -1;

    // Leaving the old wallet first keeps the handler from being joined twice when the same unit is
    // chosen again, as happens each time the layer is shown.
    if (m_pUnitWallet) m_pUnitWallet->changeEvent -= UnitWalletHandler(this);
    m_pUnitWallet.reset();
    const unsigned int count = m_pUnitScroll->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        BuddyIconCtl* icon = dynamic_cast<BuddyIconCtl*>(m_pUnitScroll->getUnit(i));
        if (!icon) continue;
        // Compared by the bound unit rather than by tag, so an old icon whose index now belongs to
        // another unit is not marked.
        const bool chosen = unit && icon->getBindUnit().get() == unit.get();
        icon->setChoose(chosen);
    }
    if (unit) {
        m_pUnitWallet = unit->GetWallet(Wallet_0);
        if (m_pUnitWallet) m_pUnitWallet->changeEvent += UnitWalletHandler(this);
    }
    // Must be stored before the redraw, because chosenUnit reads this index.
    m_nChoosedBuddy = choice;
    updateEquipmentGrid();
}

void CMagicEquipLayer::OnBuddyClicked(int tag, unsigned int touchKind) {
    using namespace magicequiplayer_detail;
    // Only touch kind 1 makes a choice; the icon's other touches are ignored.
    if (touchKind != 1) return;
    BuddyIconCtl* icon = getUnitIcon(tag);
    if (!icon) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMEquipableUnit> chosen =
        hero && m_nChoosedBuddy >= 0 ? hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy))
                                     : stl::shared_ptr<QMEquipableUnit>();
    // A click on the unit already chosen changes nothing. When neither side has a unit, the two
    // null pointers are equal too and the click ends here.
    if (icon->getBindUnit().get() == chosen.get()) return;
    if (BuddyIconCtl* old = getUnitIcon(m_nChoosedBuddy)) old->setChoose(false);
    // The row may be older than the hero's list (a buddy fired meanwhile).
    const stl::shared_ptr<QMEquipableUnit> still =
        hero && tag >= 0 ? hero->get_EquipableUnit(static_cast<unsigned>(tag)) : stl::shared_ptr<QMEquipableUnit>();
    // The tag is good only while it still yields the very unit the icon is bound to. If index 2
    // now gives another unit or none, the row is rebuilt and the hero is chosen instead.
    if (still && still.get() == icon->getBindUnit().get()) {
        setChoosedBuddyId(tag);
    } else {
        updateBuddyGrid();
        setChoosedBuddyId(0);
    }
}

// ---- the slots and the stats ----

EquipmentForgeLevCtl* CMagicEquipLayer::getSlotCell(int slot) const {
    // The range is checked before the subtraction is cast, so a slot below kFirstSlot cannot
    // become a huge unsigned position.
    if (!m_pSlotGrid || slot < kFirstSlot || slot >= kFirstSlot + kSlotCount) return nullptr;
    return dynamic_cast<EquipmentForgeLevCtl*>(m_pSlotGrid->getUnit(static_cast<unsigned int>(slot - kFirstSlot)));
}

// Goes over all the magic slots so that the previous mark is taken off in the same pass. A slot
// outside the range leaves none marked.
void CMagicEquipLayer::markSlot(int slot) {
    for (int each = kFirstSlot; each < kFirstSlot + kSlotCount; ++each)
        if (EquipmentForgeLevCtl* cell = getSlotCell(each)) cell->setChoose(each == slot);
}

stl::shared_ptr<QMEquipableUnit> CMagicEquipLayer::chosenUnit() const {
    // The unit is looked up by index on each call instead of being held, so callers work on the
    // hero's present list and must handle an empty result.
    const stl::shared_ptr<QMHeroUnit> hero = magicequiplayer_detail::LeadHero();
    if (!hero || m_nChoosedBuddy < 0) return stl::shared_ptr<QMEquipableUnit>();
    return hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy));
}

stl::shared_ptr<QMGoods> CMagicEquipLayer::chosenPiece() const {
    // Slot 0 is refused along with -1. An empty result means that no unit, no slot or no worn
    // piece is there, and the panels treat these cases alike.
    if (m_nChoosedBuddy < 0 || m_nChoosedSlot < 1) return stl::shared_ptr<QMGoods>();
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    if (!unit) return stl::shared_ptr<QMGoods>();
    return magicequiplayer_detail::GoodsIn(unit->GetWallet(Wallet_0), m_nChoosedSlot);
}

void CMagicEquipLayer::updateEquipmentGrid() {
    using namespace magicequiplayer_detail;
    // Redraws what hangs on the chosen unit: the cells, the panel of the open tab and the stat
    // displays. The other panel is left alone, as its tab callback refreshes it on switching.
    if (!m_pSlotGrid) return;
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    const stl::shared_ptr<QMWallet> wallet = unit ? unit->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    if (wallet) {
        // The first slot is chosen only when none was. After that the slot survives a change of
        // unit, so the same kind of piece can be compared across units.
        if (m_nChoosedSlot < 0) m_nChoosedSlot = kFirstSlot;
        for (int slot = kFirstSlot; slot < kFirstSlot + kSlotCount; ++slot)
            if (EquipmentForgeLevCtl* cell = getSlotCell(slot)) {
                cell->setData(GoodsIn(wallet, slot), getParent(), kWornIconKind);
                cell->setChoose(slot == m_nChoosedSlot);
            }
    } else {
        for (int slot = kFirstSlot; slot < kFirstSlot + kSlotCount; ++slot)
            if (EquipmentForgeLevCtl* cell = getSlotCell(slot))
                cell->setData(stl::shared_ptr<QMGoods>(), getParent(), kEmptyIconKind);
    }
    // Without a tab control the star panel is refreshed, in line with updateGuidBtn, which then
    // also assumes the star tab.
    if (m_pTabs && m_pTabs->getChoosedIndex() == static_cast<unsigned int>(kGradeTab))
        updateLevUpData();
    else
        updateStarUpData();
    updateAttShow();
}

void CMagicEquipLayer::updateAttShow() {
    using namespace magicequiplayer_detail;
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    const stl::shared_ptr<QMWallet> wallet = unit ? unit->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    // Without a unit the displays show nothing worn rather than the last unit's values.
    for (int slot = kFirstSlot; slot < kFirstSlot + kSlotCount; ++slot) {
        // The display tags run on from kStatFirstTag in slot order: slot kFirstSlot + 2 uses
        // kStatFirstTag + 2.
        BDValueCtl* display = Part<BDValueCtl>(this, kStatFirstTag + (slot - kFirstSlot));
        if (!display) continue;
        // GoodsIn accepts the null wallet left by a missing unit, which then shows as 0.
        const stl::shared_ptr<QMGoods> goods = GoodsIn(wallet, slot);
        display->setData(goods ? Shown(goods->getValue().x) : 0, false);
    }
}

void CMagicEquipLayer::OnEquipClicked(cocos2d::CCNode* cell, void* data) {
    // data is set for the cell's buy button, which has no use here.
    if (data || !cell) return;
    // The cell's tag is its position in the grid, counted from 0, so the first magic slot has to
    // be added to get the wallet slot.
    const int slot = cell->getTag() + kFirstSlot;
    if (slot < kFirstSlot || slot >= kFirstSlot + kSlotCount) return;
    m_nChoosedSlot = slot;
    markSlot(slot);
    // Both panels are redrawn, the hidden one too, since the choice of slot applies to both. The
    // cells need only their marks moved.
    updateLevUpData();
    updateStarUpData();
}

// ---- the two panels ----

void CMagicEquipLayer::updateLevUpData() {
    using namespace magicequiplayer_detail;
    cocos2d::CCNode* panel = m_pGradePanel;
    if (!panel) return;
    // The buttons are disabled before anything else, and only the branch that finds a next grade
    // enables them again. The early return for a missing piece therefore leaves nothing to press.
    const bool goldAllowed = GradeGoldAllowed();
    Enable(panel, kGradeCrystalButtonTag, false);
    Enable(panel, kGradeGoldButtonTag, false);
    // The privilege acts through visibility alone: further down the gold button may be enabled by
    // stars even while it is hidden.
    Show(panel, kGradeGoldButtonTag, goldAllowed);
    Show(panel, kGradeHintTag, false);

    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    if (!piece || !piece->item) {
        SetIcon(panel, kGradeIconTag, stl::shared_ptr<QMGoods>());
        SetIcon(panel, kGradeNextIconTag, stl::shared_ptr<QMGoods>());
        for (int tag : {kGradeStatTag, kGradeNextStatTag, kGradePriceTag, kGradeLevTag, kGradeNextLevTag})
            Show(panel, tag, false);
        return;
    }
    const unsigned int level = piece->get_ForgeLev();
    const unsigned int stars = forgerules::MagicStars(level);
    SetIcon(panel, kGradeIconTag, piece);
    SetLevel(panel, kGradeLevTag, level);
    SetText(panel, kGradeStatTag, CurrentStat(*piece).c_str());

    // Level 14 has 2 stars, so the target is 18, the start of the next grade. Level 16 has 4 stars
    // and goes to 19, the next grade with 1 star kept.
    const unsigned int target = forgerules::MagicLevUpTarget(level);
    // The comparison keeps out a sum that wrapped around at the top of the unsigned range. For
    // level 16 the row read is 18.
    const MagicEquipForgeAttribute* row = target > level ? ForgeRow(*piece->item, target - 1) : nullptr;
    const ItemAttribute* next = forgerules::NextItem(theAtt.m_ItemAttribute, *piece->item);
    IconValueCtl* price = Part<IconValueCtl>(panel, kGradePriceTag);
    // Both are needed: the row gives price and bonus, the next record gives the item the piece
    // turns into. If either is missing the piece counts as top grade and the buttons stay
    // disabled.
    if (!row || !next) {
        SetIcon(panel, kGradeNextIconTag, stl::shared_ptr<QMGoods>());
        if (price) {
            price->setString("0");
            price->ReSetColor();
        }
        SetText(panel, kGradeNextStatTag, __language_translate_utf8(kTopGrade));
        Show(panel, kGradeNextLevTag, false);
    } else {
        // This piece is made only for the preview and is never put in a wallet. Its forge level is
        // set so that the icon matches the target.
        stl::shared_ptr<QMGoods> made = QMGoods::make(next->Guid);
        if (made) made->set_ForgeLev(target);
        SetIcon(panel, kGradeNextIconTag, made);
        SetText(panel, kGradeNextStatTag, StepStat(next, row->value4).c_str());
        SetLevel(panel, kGradeNextLevTag, target);
        Show(panel, kGradeNextLevTag, true);
        const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
        // The cost is passed as a negative change, which asks whether the hero can pay without
        // taking anything.
        const bool payable = hero && hero->TestChgCurrency(MoneyClassify_MagicEquip, -row->value3);
        if (price) {
            XString text;
            text.Format("%d", row->value3);
            price->setString(text);
            if (payable)
                price->ReSetColor();
            else
                price->setStringColor(kShortColor);
        }
        // A grade step needs at least 3 stars. The crystal button also needs the currency at hand,
        // while the gold button is left enabled regardless and askGold tests the step when it is
        // pressed. Below 3 stars the preview still shows, with the hint.
        Enable(panel, kGradeCrystalButtonTag, stars > 2 && payable);
        Enable(panel, kGradeGoldButtonTag, stars > 2);
        Show(panel, kGradeHintTag, stars < 3);
    }
    // kGradeNextLevTag is left out because each branch above has already set it.
    for (int tag : {kGradeStatTag, kGradeNextStatTag, kGradePriceTag, kGradeLevTag}) Show(panel, tag, true);
}

void CMagicEquipLayer::updateStarUpData() {
    using namespace magicequiplayer_detail;
    cocos2d::CCNode* panel = m_pStarPanel;
    if (!panel) return;
    Enable(panel, kStarSrcButtonTag, false);
    // The gold star-up shows by the grade-gold privilege; the step itself
    // is tested against the star-gold one.
    Enable(this, kStarGoldButtonTag, false);
    // The gold button is looked up from the layer, not the panel, so it need not sit inside the
    // star panel.
    Show(this, kStarGoldButtonTag, GradeGoldAllowed());

    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    if (!piece || !piece->item) {
        // With no piece the icons are emptied and the texts hidden. The buttons were disabled
        // above and remain so.
        for (int tag : {kStarIconTag, kStarMaterialIconTag, kStarNextIconTag})
            SetIcon(panel, tag, stl::shared_ptr<QMGoods>());
        for (int tag : {kStarStatTag, kStarNextStatTag, kStarMaterialCountTag, kStarLevTag, kStarNextLevTag})
            Show(panel, tag, false);
        return;
    }
    const unsigned int level = piece->get_ForgeLev();
    SetIcon(panel, kStarIconTag, piece);
    SetLevel(panel, kStarLevTag, level);
    SetText(panel, kStarStatTag, CurrentStat(*piece).c_str());
    Show(panel, kStarLevTag, true);
    Show(panel, kStarNextLevTag, true);

    const MagicEquipForgeAttribute* row = ForgeRow(*piece->item, level);
    // Five stars is the last star of a grade: level 10 has 4 stars and may go to 11, while level
    // 11 has 5 and can only go on by a grade step.
    if (row && forgerules::MagicStars(level) != 5) {
        stl::shared_ptr<QMGoods> made = QMGoods::make(piece->item);
        if (made) made->set_ForgeLev(level + 1);
        SetIcon(panel, kStarNextIconTag, made);
        SetText(panel, kStarNextStatTag, StepStat(piece->item, row->value4).c_str());
        SetLevel(panel, kStarNextLevTag, level + 1);

        // Counts the bag pieces that can serve as material: the same item record at a forge level
        // not above the worn piece's. For a piece at level 8, bag pieces at 9, 6, 3 and 3 give a
        // count of 3.
        int count = 0;
        stl::shared_ptr<QMGoods> material;
        // A missing bag wallet counts as 0 slots, so the loop never touches the null pointer.
        const unsigned long slots = m_pBagWallet ? m_pBagWallet->get_SlotCount() : 0;
        for (unsigned long slot = 0; slot < slots; ++slot) {
            const stl::shared_ptr<QMGoods> goods = (*m_pBagWallet)[slot];
            if (!goods || goods->item != piece->item || goods->get_ForgeLev() > level) continue;
            ++count;
            // The lowest forge level is shown, and the strict comparison lets the first slot win a
            // tie.
            if (!material || goods->get_ForgeLev() < material->get_ForgeLev()) material = goods;
        }
        SetIcon(panel, kStarMaterialIconTag, material);
        XString text;
        text.Format(__language_translate_format_utf8(kMaterialFormat), count);
        SetText(panel, kStarMaterialCountTag, text.c_str());
        // The material step needs a spare piece; the gold step does not, so its button is enabled
        // even at a count of 0.
        Enable(panel, kStarSrcButtonTag, count > 0);
        Enable(this, kStarGoldButtonTag, true);
        Show(panel, kStarNextLevTag, true);
    } else {
        // Reached at five stars and also when the table has no row for this level. Both show the
        // top-star text and keep the buttons disabled.
        SetIcon(panel, kStarMaterialIconTag, stl::shared_ptr<QMGoods>());
        SetIcon(panel, kStarNextIconTag, stl::shared_ptr<QMGoods>());
        SetText(panel, kStarMaterialCountTag, __language_translate_utf8(kNoMaterial));
        SetText(panel, kStarNextStatTag, __language_translate_utf8(kTopStar));
        Show(panel, kStarNextLevTag, false);
    }
    for (int tag : {kStarStatTag, kStarNextStatTag, kStarMaterialCountTag, kStarLevTag}) Show(panel, tag, true);
}

void CMagicEquipLayer::updateGuidBtn() {
    using namespace magicequiplayer_detail;
    // The guide mark belongs to the star tab, so it has to be worked out again on each tab change
    // and each time the layer is shown.
    const bool starTab = !m_pTabs || m_pTabs->getChoosedIndex() == static_cast<unsigned int>(kStarTab);
    CMainGameLayer* main = MainLayer();
    Show(this, kGuideStarTag, starTab && main && main->isMainBtnValid(kGuideMainBtn));
    Show(this, kGuideHiddenTag, false);
}

// ---- showing ----

void CMagicEquipLayer::setVisible(bool visible) {
    using namespace magicequiplayer_detail;
    // The base call comes first, so the layer's own flag is already up to date when the redraw
    // below runs.
    CommonLayer::setVisible(visible);
    if (visible) {
        // OnBuddyChanged only sets this flag while the layer is hidden; the row is rebuilt here,
        // once, however many changes came in between.
        if (m_bRebuild) {
            m_bRebuild = false;
            updateBuddyGrid();
            setChoosedBuddyId(0);
        } else {
            // Choosing the same unit again is not idle: it joins the wallet handler that hiding
            // removed and redraws what may have changed meanwhile.
            setChoosedBuddyId(m_nChoosedBuddy);
        }
        AppDelegate* app = sharedAppDelegate();
        if (m_pBagWallet && app) {
            // The server sorts the bag; the cells follow its wallet update.
            NetPacket_Int packet(kSortPacket);
            // The wallet's own kind tells the receiver which wallet is meant.
            packet.n1 = static_cast<int>(m_pBagWallet->kind);
            app->netSend(packet);
        }
        updateGuidBtn();
    } else if (m_pUnitWallet) {
        // Only the handler is dropped; the pointer stays until setChoosedBuddyId or the destructor
        // resets it. The bag wallet remains joined, so bag changes are still followed while
        // hidden.
        m_pUnitWallet->changeEvent -= UnitWalletHandler(this);
    }
}

cocos2d::SEL_MenuHandler CMagicEquipLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    // A name known to the base class wins over the table below, so a row that reused such a name
    // would never be reached.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    struct Row {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Row kRows[] = {
        {"btnTabLevUp", menu_selector(CMagicEquipLayer::btnTabLevUpCallback)},
        {"btnTabStarUp", menu_selector(CMagicEquipLayer::btnTabStarUpCallback)},
        {"btnUpLevByGhostPoin", menu_selector(CMagicEquipLayer::btnUpLevByGhostPoinCallback)},
        {"btnUpLevByGold", menu_selector(CMagicEquipLayer::btnUpLevByGoldCallback)},
        {"btnUpStarBySrc", menu_selector(CMagicEquipLayer::btnUpStarBySrcCallback)},
        {"btnUpStarByGold", menu_selector(CMagicEquipLayer::btnUpStarByGoldCallback)},
        {"btnMineField2", menu_selector(CMagicEquipLayer::btnMineField2Callback)},
        {"btnDungeon", menu_selector(CMagicEquipLayer::btnDungeonCallback)},
        {"itemcallback_EquipMagicEquip", menu_selector(CMagicEquipLayer::itemCallback_Equip)},
        {"itemcallback_UnequipMagicEquip", menu_selector(CMagicEquipLayer::itemCallback_Unequip)},
        {"itemcallback_MagicEquipUp", menu_selector(CMagicEquipLayer::itemCallback_LevUp)},
        {"itemcallback_MagicEquipStarUp", menu_selector(CMagicEquipLayer::itemCallback_StarUp)},
    };
    // The match is exact and case-sensitive. An unknown name gives null, which leaves the caller
    // to deal with it.
    for (const Row& row : kRows)
        if (std::strcmp(name, row.name) == 0) return row.handler;
    return nullptr;
}

// ---- tabs and buttons ----

void CMagicEquipLayer::btnTabLevUpCallback(cocos2d::CCObject*) {
    // Filled before it is shown: updateEquipmentGrid refreshes only the open tab's panel, so this
    // one may hold the data of another unit.
    updateLevUpData();
    if (m_pGradePanel) m_pGradePanel->setVisible(true);
    if (m_pStarPanel) m_pStarPanel->setVisible(false);
    updateGuidBtn();
}

void CMagicEquipLayer::btnTabStarUpCallback(cocos2d::CCObject*) {
    // The same order as for the grade tab: fresh data first, then the switch of panels.
    updateStarUpData();
    if (m_pStarPanel) m_pStarPanel->setVisible(true);
    if (m_pGradePanel) m_pGradePanel->setVisible(false);
    updateGuidBtn();
}

// All four forge buttons end here. gradeUp picks grade or star, byGold picks gold or the other
// payment. Nothing is redrawn at this point; the wallet handlers do that when a change is
// reported.
bool CMagicEquipLayer::forgeChosen(bool gradeUp, bool byGold) {
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    if (!unit || m_nChoosedSlot < 0) return false;
    return unit->Wallet_ForgeMagicEquip(static_cast<unsigned>(m_nChoosedSlot), gradeUp, byGold, WalletSynch_Notify);
}

// The result is dropped for the two steps not paid in gold; only payGold acts on a refusal.
void CMagicEquipLayer::btnUpLevByGhostPoinCallback(cocos2d::CCObject*) { forgeChosen(true, false); }

void CMagicEquipLayer::btnUpStarBySrcCallback(cocos2d::CCObject*) { forgeChosen(false, false); }

void CMagicEquipLayer::btnUpLevByGoldCallback(cocos2d::CCObject*) { askGold(true); }

void CMagicEquipLayer::btnUpStarByGoldCallback(cocos2d::CCObject*) { askGold(false); }

// Tests the step, then either pays at once, if the player has affirmed this kind of spending
// before, or opens a box with the price. In that case the payment happens later, in the box's
// callback.
void CMagicEquipLayer::askGold(bool gradeUp) {
    using namespace magicequiplayer_detail;
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    if (!unit || m_nChoosedSlot < 0) return;
    const unsigned slot = static_cast<unsigned>(m_nChoosedSlot);
    // Tested before both ways on, so no price box opens for a step that is refused here.
    if (!unit->Wallet_TestForgeMagicEquip(slot, gradeUp, true, false)) return;
    // Grade and star have separate keys, so agreeing to one does not skip the question for the
    // other.
    if (MessageWithValueLayer::isAffirmed(gradeUp ? kGradeAffirmKey : kStarAffirmKey)) {
        payGold(gradeUp);
        return;
    }
    const stl::shared_ptr<QMGoods> piece = GoodsIn(unit->GetWallet(Wallet_0), m_nChoosedSlot);
    if (!piece || !piece->item) return;
    const unsigned int level = piece->get_ForgeLev();
    // The same row the panels use, so the price belongs to the step previewed there: at level 16
    // the grade step reads row 18 and the star step row 16.
    const unsigned int rowIndex = gradeUp ? forgerules::MagicLevUpTarget(level) - 1 : level;
    const MagicEquipForgeAttribute* row = ForgeRow(*piece->item, rowIndex);
    if (!row) return;
    const int price = gradeUp ? row->value1 : row->value2;
    // The price is tested before the cast, because a negative int turned unsigned would show as a
    // number in the billions; it shows as 0 instead.
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(XString(__language_translate_utf8(gradeUp ? kGradeGoldText : kStarGoldText)),
                                      ValueIconShow_Gold, price > 0 ? static_cast<unsigned int>(price) : 0u,
                                      nullptr, false);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(gradeUp ? kGradeGoldButton : kStarGoldButton));
    // The callback receives only the button bits, so the kind of step is carried by the choice
    // between two callbacks.
    box->setMessageCallback(this, gradeUp ? static_cast<MessageLayer::SEL_MessageCallback>(
                                                &CMagicEquipLayer::onSpendGoldUpLevCallback)
                                          : static_cast<MessageLayer::SEL_MessageCallback>(
                                                &CMagicEquipLayer::onSpendGoldUpStarCallback));
}

void CMagicEquipLayer::payGold(bool gradeUp) {
    // A false result is answered with the question whether to charge more gold.
    if (!forgeChosen(gradeUp, true)) magicequiplayer_detail::ChargeGold();
}

void CMagicEquipLayer::onSpendGoldUpLevCallback(unsigned int buttons) {
    using namespace magicequiplayer_detail;
    // The value is a set of bits and only the first button's bit means consent. Without it nothing
    // is remembered and nothing is paid.
    if (!(buttons & MessageLayer::kResultFirst)) return;
    // All the bits are handed on, not just the one tested, and the answer is recorded before the
    // payment starts.
    MessageWithValueLayer::rememberAffirmed(buttons, kGradeAffirmKey, kGradeAffirmNameKey, kGradeName);
    payGold(true);
}

void CMagicEquipLayer::onSpendGoldUpStarCallback(unsigned int buttons) {
    using namespace magicequiplayer_detail;
    // As for the grade step: the test stands before the remembering, so turning the box down does
    // not store consent.
    if (!(buttons & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(buttons, kStarAffirmKey, kStarAffirmNameKey, kStarName);
    payGold(false);
}

void CMagicEquipLayer::btnMineField2Callback(cocos2d::CCObject*) {
    magicequiplayer_detail::Toast(magicequiplayer_detail::kMineFieldClosed);
}

void CMagicEquipLayer::btnDungeonCallback(cocos2d::CCObject* sender) {
    // Taken before the close, so that afterwards only this local pointer is used and the call does
    // not depend on the layer still being there.
    CMainGameLayer* main = magicequiplayer_detail::MainLayer();
    btnCloseCallback(sender);
    if (main) main->btnScdDungeonHellRoadCallback(sender);
}

// ---- the item popup's functions ----

void CMagicEquipLayer::itemCallback_Equip(cocos2d::CCObject* sender) {
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    const stl::shared_ptr<QMGoods> goods = icon ? icon->getGoods() : stl::shared_ptr<QMGoods>();
    const stl::shared_ptr<QMEquipableUnit> unit = chosenUnit();
    if (!goods || !unit) return;
    // Tested on the client first, so a piece this unit cannot wear causes no request.
    if (!unit->Wallet_TestEquipGoods(goods)) return;
    sendUseGoods(Wallet_5, goods->slotIndex);
}

void CMagicEquipLayer::itemCallback_Unequip(cocos2d::CCObject* sender) {
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    const stl::shared_ptr<QMGoods> goods = icon ? icon->getGoods() : stl::shared_ptr<QMGoods>();
    // The unit is only checked for being there; sendUseGoods names it by its index.
    if (!goods || !chosenUnit()) return;
    sendUseGoods(Wallet_0, goods->slotIndex);
}

// Serves both directions. The operation is the same for both, and the wallet tells them apart: the
// bag for equipping, the unit's worn pieces for unequipping. The layer moves nothing itself and
// waits for the wallet events.
void CMagicEquipLayer::sendUseGoods(unsigned int wallet, int slot) {
    AppDelegate* app = sharedAppDelegate();
    // Negative values have to stop here, since the casts below would hide them: a unit index of -1
    // would go out as 255.
    if (!app || m_nChoosedBuddy < 0 || slot < 0) return;
    NetPacket_WalletUseGoods packet(kUseGoodsPacket);
    packet.unitIndex = static_cast<unsigned char>(m_nChoosedBuddy);
    packet.walletNumber = static_cast<unsigned char>(wallet);
    packet.operation = magicequiplayer_detail::kEquipOperation;
    packet.slot = static_cast<unsigned int>(slot);
    // Neither request uses the two trailing bytes: both go as 0.
    packet.parameter = 0;
    packet.parameter2 = 0;
    app->netSend(packet);
}

void CMagicEquipLayer::itemCallback_LevUp(cocos2d::CCObject* sender) { chooseFromPiece(sender, kGradeTab); }

void CMagicEquipLayer::itemCallback_StarUp(cocos2d::CCObject* sender) { chooseFromPiece(sender, kStarTab); }

// The clicked piece only tells which slot is meant. The panels then show what the chosen unit
// wears in that slot, which may be another piece or none.
void CMagicEquipLayer::chooseFromPiece(cocos2d::CCObject* sender, int tab) {
    using namespace magicequiplayer_detail;
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    const stl::shared_ptr<QMGoods> goods = icon ? icon->getGoods() : stl::shared_ptr<QMGoods>();
    if (!m_pTabs || !goods || !goods->item) return;
    // The record's Slot doubles as the wallet slot where the piece is worn.
    const int slot = static_cast<int>(goods->item->Slot);
    if (slot == m_nChoosedSlot) {
        if (m_nChoosedSlot < 1) {
            Toast(kNoChoice);
            return;
        }
    } else {
        // Only a magic slot can be chosen: the panels read that slot of the unit.
        if (slot < kFirstSlot || slot >= kFirstSlot + kSlotCount) return;
        m_nChoosedSlot = slot;
        markSlot(slot);
    }
    // On the tab already open its panel is redrawn directly. Otherwise the switch is left to the
    // tab control, as the tab callbacks refresh their own panel.
    if (m_pTabs->getChoosedIndex() == static_cast<unsigned int>(tab)) {
        if (tab == kGradeTab)
            updateLevUpData();
        else
            updateStarUpData();
    } else {
        m_pTabs->activateBtn(static_cast<unsigned int>(tab), true);
    }
}

// ---- events ----

void CMagicEquipLayer::OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent kind, int) {
    // A change within a buddy leaves the list as it is, so the row and the choice are kept. Other
    // kinds of event lead to a rebuild, and the choice goes back to the hero.
    if (kind == BuddyEvent_Changed) return;
    if (isVisible()) {
        updateBuddyGrid();
        setChoosedBuddyId(0);
    } else {
        m_bRebuild = true;
    }
}

void CMagicEquipLayer::OnMoneyChanged(MoneyClassify kind, int value, int change) {
    using namespace magicequiplayer_detail;
    int tag = 0;
    if (kind == MoneyClassify_Gold)
        tag = kGoldTag;
    else if (kind == MoneyClassify_MagicEquip)
        tag = kCrystalTag;
    // A tag of 0 marks a currency this screen has no display for, and the event is then ignored.
    IconValueCtl* display = tag ? Part<IconValueCtl>(this, tag) : nullptr;
    if (display) {
        display->setString(MoneyConvert(value));
        // Only a decrease blinks; a gain just updates the number.
        if (change < 0) display->blink();
    }
}

void CMagicEquipLayer::OnMagicEquipWalletChanged(QMWallet* wallet, WalletEvent kind, long value) {
    if (!wallet) return;
    // A cleared wallet is left at once, through the pointer passed in.
    if (kind == WalletEvent_Cleared) {
        wallet->changeEvent -= magicequiplayer_detail::BagWalletHandler(this);
    } else if (kind == WalletEvent_Slots) {
        // The value is the changed slot, or a negative number for all of them, which is what
        // updateGoods expects.
        updateGoods(value);
        // The bag also feeds the star panel's material count and icon, so the panels have to
        // follow a bag change even though the worn pieces are the same.
        updateEquipmentGrid();
    }
}

// Follows the chosen unit's worn pieces. Slots 0 to 6 hold nothing this screen shows, so a change
// in slot 6 is skipped while one in slot 7 redraws the grid, the open panel and the stats.
void CMagicEquipLayer::OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value) {
    if (!wallet) return;
    if (kind == WalletEvent_Cleared) {
        wallet->changeEvent -= magicequiplayer_detail::UnitWalletHandler(this);
    } else if (kind == WalletEvent_Slots && (value > 6 || value < 0)) {
        // -1 tells of every slot, the magic ones among them.
        updateEquipmentGrid();
    }
}

}  // namespace Tessarine

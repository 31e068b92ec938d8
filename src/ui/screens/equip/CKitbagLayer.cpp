/*
 * Shows a wallet as a paged grid of item cells, with gold, copper and slot counts, and lets the
 * player unlock further rows. The layout must supply the page scroll before BindWallet attaches a
 * wallet and has initBag build the cells. After that, wallet events refresh icons or open rows,
 * and hero events update the money displays and announce new pets. Taps on locked cells and the
 * sort button only send requests on; the grid itself changes when the wallet reports back. The
 * wallet and hero pointers also record where this layer is subscribed, so each is unsubscribed
 * before it is replaced.
 */
#include "ui/screens/equip/CKitbagLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "net/NetPacket.h"
#include "tables/CsvTables.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace kitbaglayer_detail {

const char* const kNoHeroLog = "CKitbagLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kNoNodeLog = "CKitbagLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kCountFormat = "%d/%d";
// The template's background image, refitted when the cover is sized.
constexpr int kBgImageTag = -3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Without an application the result is -1, which matches no bag mode, so the mode 0 guides stay
// off.
int BagMode() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getBagMode() : -1;
}

// Null both when no node has the tag and when the node is of another class; callers must accept
// either.
IconValueCtl* Display(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(root, tag));
}

// The count format takes an int, so larger values stop at its maximum: 3000000000 becomes
// 2147483647 instead of turning negative.
int Clamped(unsigned long value) {
    return value > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<int>(value);
}

// Built afresh for each += and -=; the same object and method pair is what lets a removal match
// the earlier subscription.
QMWallet::ChangeEvent::DelegateType WalletHandler(CKitbagLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CKitbagLayer::OnWalletChanged);
}

KDX::MultDelegate<void(int, unsigned int)>::DelegateType LockedCellHandler(CKitbagLayer* layer) {
    return KDX::MultDelegate<void(int, unsigned int)>::DelegateType(layer,
                                                                    &CKitbagLayer::OnLockedSlotClicked);
}

// The hint shows on the first locked row, the lock mark on the others.
void ShowLockRowPart(cocos2d::CCNode* row, bool firstLockedRow) {
    // The row is null when its template could not be created or when a cell carries no cover.
    if (!row) return;
    if (cocos2d::CCNode* hint = row->getChildByTag(CKitbagLayer::kUnlockHintTag))
        hint->setVisible(firstLockedRow);
    if (cocos2d::CCNode* mark = row->getChildByTag(CKitbagLayer::kLockMarkTag))
        mark->setVisible(!firstLockedRow);
}

}  // namespace kitbaglayer_detail

const char* const CKitbagLayer::kLayoutPath = "ui/config/ui_config_kitbag.xml";
const char* const CKitbagLayer::kCellTemplate = "common_item_icon";
const char* const CKitbagLayer::kLockRowTemplate = "lock_row";
const char* const CKitbagLayer::kPetSoundKey = "Sound/LevUp";

CKitbagLayer::CKitbagLayer()
    : m_pPageScroll(nullptr),
      m_pWallet(),
      m_pGold(nullptr),
      m_pCopper(nullptr),
      m_pCount(nullptr),
      m_pHero() {}

// The delegates hold a raw pointer to this layer, so they must come off before it dies. Both
// removals go through the stored pointers, which is why the wallet is released last.
CKitbagLayer::~CKitbagLayer() {
    unsubscribeWallet();
    unsubscribeHero();
    m_pWallet.reset();
}

// The returned layer is autoreleased, so the caller must attach or retain it to keep it. Null
// means that init failed.
CKitbagLayer* CKitbagLayer::create() {
    CKitbagLayer* layer = new CKitbagLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- subscriptions ----

void CKitbagLayer::subscribeHero() {
    if (!m_pHero) return;
    m_pHero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CKitbagLayer::OnMoneyChanged);
    m_pHero->petEvent += QMHeroUnit::PetEventT::DelegateType(this, &CKitbagLayer::OnPetChanged);
}

// Also drops the hero, so a second call does nothing. The removed delegates must mirror those
// added in subscribeHero.
void CKitbagLayer::unsubscribeHero() {
    if (!m_pHero) return;
    m_pHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CKitbagLayer::OnMoneyChanged);
    m_pHero->petEvent -= QMHeroUnit::PetEventT::DelegateType(this, &CKitbagLayer::OnPetChanged);
    m_pHero.reset();
}

// Keeps m_pWallet set; BindWallet replaces it straight afterwards.
void CKitbagLayer::unsubscribeWallet() {
    if (m_pWallet) m_pWallet->changeEvent -= kitbaglayer_detail::WalletHandler(this);
}

// ---- building ----

bool CKitbagLayer::initAfterCreate() {
    using namespace kitbaglayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) {
        cocos2d::CCLog("%s", kNoHeroLog);
        return false;
    }
    // The page scroll is the one node this layer cannot do without, so its absence fails the
    // setup. That happens before any subscription is made, leaving nothing to undo.
    m_pPageScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kPageScrollTag));
    if (!m_pPageScroll) {
        cocos2d::CCLog(kNoNodeLog, kPageScrollTag);
        return false;
    }
    // The displays are not needed to work: only the last one missing is told.
    int missing = 0;
    m_pGold = Display(this, kGoldTag);
    if (m_pGold)
        m_pGold->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Gold)));
    else
        missing = kGoldTag;
    m_pCopper = Display(this, kCopperTag);
    if (m_pCopper)
        m_pCopper->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Copper)));
    else
        missing = kCopperTag;
    m_pCount = Display(this, kCountTag);
    if (m_pCount)
        m_pCount->setString("0/0");
    else
        missing = kCountTag;
    if (missing != 0) cocos2d::CCLog(kNoNodeLog, missing);

    // Must run before the new hero is stored, because it resets m_pHero. The local pointer keeps
    // the hero alive meanwhile, and a repeated setup does not subscribe twice.
    unsubscribeHero();
    m_pHero = hero;
    subscribeHero();
    return true;
}

// Rebinding the current wallet only refreshes its icons and keeps the cells and the chosen page.
// Another wallet, or null, rebuilds the grid; null leaves it empty.
bool CKitbagLayer::BindWallet(const stl::shared_ptr<QMWallet>& wallet) {
    if (wallet.get() == m_pWallet.get()) return updateGoods(-1);
    unsubscribeWallet();
    m_pWallet = wallet;
    if (m_pWallet) m_pWallet->changeEvent += kitbaglayer_detail::WalletHandler(this);

    long total = 0;
    long locked = 0;
    if (m_pWallet) {
        const long open = static_cast<long>(m_pWallet->get_SlotCount());
        // This kind always gets the full set of cells, with those beyond its open slots locked: if
        // there were 100 cells and 30 open slots, 70 would be locked. With more open slots than
        // cells, none is locked. Other kinds get one cell per slot.
        if (m_pWallet->kind == Wallet_1) {
            total = kBagCellCount;
            locked = open < kBagCellCount ? kBagCellCount - open : 0;
        } else {
            total = open;
        }
    }
    return initBag(total, locked);
}

bool CKitbagLayer::initBag(long total, long locked) {
    using namespace kitbaglayer_detail;
    if (!m_pPageScroll) return false;
    // Clearing comes before the count check, so impossible counts leave an empty grid rather than
    // the previous wallet's cells.
    m_pPageScroll->clear();
    if (total < locked || locked < 0) return false;

    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    const long firstLocked = total - locked;
    for (long i = 0; i < total; ++i) {
        ItemIconCtl* cell = mgr->createNodeFromCommonCtlName<ItemIconCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        if (!m_pPageScroll->addUnit(cell, static_cast<unsigned long>(i), true, false)) continue;
        cell->setDescLayerParent(getParent());
        if (i < firstLocked) continue;
        // Every locked cell reacts to touches, but only the last cell of a row carries the cover.
        // updateBagSlot relies on both facts when it opens a row.
        cell->clickEvent += LockedCellHandler(this);
        if (i % kRowLength != kRowLength - 1) continue;
        cocos2d::CCNode* row = cell->getChildByTag(kLockRowTag);
        if (!row) {
            row = mgr->createNodeFromCommonCtlName<CommonNode>(kLockRowTemplate, cell);
            // The template's own size must be read before the resize, since the background is
            // refitted in relation to it. The cover is a child of the cell and inherits its scale,
            // so the width is divided by that scale: a view 400 wide with cells at 0.8 needs 500.
            if (row) {
                // The cover spans the whole row, back from its last cell's right edge.
                const cocos2d::CCSize templateSize = row->getContentSize();
                const float scaleX = cell->getScaleX();
                const float width = m_pPageScroll->getViewSize().width / (scaleX != 0.0f ? scaleX : 1.0f);
                row->setContentSize(cocos2d::CCSize(width, cell->getContentSize().height));
                row->setPosition(cocos2d::CCPoint(cell->getContentSize().width, 0.0f));
                NodeUtil::updateBgImageSize(row, templateSize, kBgImageTag);
            }
        }
        // With 30 open cells and rows of five, the cover on cell 34 passes the test 34 < 35 and
        // shows the hint; the one on cell 39 shows the lock mark.
        ShowLockRowPart(row, i < firstLocked + kRowLength);
    }
    if (total > 0) m_pPageScroll->placePages(true, true, 0);

    if (m_pWallet) {
        // Never shrinks a wallet: slots the server gave beyond the cells stay.
        const unsigned long open = static_cast<unsigned long>(firstLocked);
        if (m_pWallet->get_SlotCount() <= open) m_pWallet->ResizeSlot(open, WalletSynch_Notify);
        SetKitbagItemNum();
    }
    // The icons can be filled only now that the cells exist. Without a wallet this clears the grid
    // again, yet initBag still reports success.
    updateGoods(-1);
    if (m_pWallet && BagMode() == 0) showGuides(true);
    return true;
}

// ---- refreshing ----

ItemIconCtl* CKitbagLayer::getCell(long index) const {
    // A negative index is stopped here because the cast to unsigned would turn it into a huge one.
    if (!m_pPageScroll || index < 0) return nullptr;
    return dynamic_cast<ItemIconCtl*>(m_pPageScroll->getUnit(static_cast<unsigned long>(index)));
}

unsigned int CKitbagLayer::cellsPerPage() const {
    if (!m_pPageScroll) return 0;
    // Falls back to rows times columns while no page has been made, for example 4 by 5 giving 20.
    // The result can be 0, so callers check it before dividing.
    const unsigned int made = m_pPageScroll->getUnitCountsPerGridPage();
    return made != 0 ? made : m_pPageScroll->getGridRows() * m_pPageScroll->getGridCols();
}

bool CKitbagLayer::updateGoods(long slot) {
    if (!m_pWallet) {
        if (m_pPageScroll) m_pPageScroll->clear();
        return false;
    }
    // A negative slot refreshes all cells that have a wallet slot behind them. Locked cells lie
    // past the slot count and are left alone, and slots beyond the last cell are not shown.
    if (slot < 0) {
        const unsigned long count = m_pWallet->get_SlotCount();
        const unsigned long cells = m_pPageScroll ? m_pPageScroll->getUnitCounts() : 0;
        for (unsigned long i = 0; i < count && i < cells; ++i)
            if (ItemIconCtl* cell = getCell(static_cast<long>(i))) cell->setItem((*m_pWallet)[i]);
    } else if (ItemIconCtl* cell = getCell(slot)) {
        cell->setItem((*m_pWallet)[static_cast<unsigned long>(slot)]);
    }
    SetKitbagItemNum();
    return true;
}

void CKitbagLayer::SetKitbagItemNum() {
    if (!m_pWallet || !m_pCount) return;
    kdx_singlebyte::XString text;
    text.Format(kitbaglayer_detail::kCountFormat, static_cast<int>(m_pWallet->get_NumItemSlot()),
                kitbaglayer_detail::Clamped(m_pWallet->get_SlotCount()));
    m_pCount->setString(text);
}

void CKitbagLayer::updateBagSlot(long count) {
    using namespace kitbaglayer_detail;
    if (!m_pWallet || count < 1) return;
    const unsigned long bought = m_pWallet->get_NumBackpackAdd();
    const unsigned long first = QMWallet::c_BackpackBaseSlots;
    const unsigned long cells = m_pPageScroll ? m_pPageScroll->getUnitCounts() : 0;
    // Walks all bought slots from the base count, not just the newly added ones; count serves only
    // as a guard. Each opened cell loses its unlock handler, and the last cell of a row also loses
    // its cover.
    for (unsigned long i = first; i < first + bought && i < cells; ++i) {
        ItemIconCtl* cell = getCell(static_cast<long>(i));
        if (!cell) continue;
        cell->clickEvent -= LockedCellHandler(this);
        if (i % kRowLength == static_cast<unsigned long>(kRowLength - 1))
            if (cocos2d::CCNode* row = cell->getChildByTag(kLockRowTag)) cell->removeChild(row, true);
    }
    // The last cell of the new first locked row.
    const unsigned long firstLockedRowEnd = first + static_cast<unsigned long>(kRowLength - 1) + bought;
    // If the base were 20 with rows of five and 5 slots bought, this gives 20 + 4 + 5 = 29, the
    // end of the row 25 to 29, whose lock mark now gives way to the hint. Past the last cell no
    // locked row remains.
    if (firstLockedRowEnd < cells)
        if (ItemIconCtl* cell = getCell(static_cast<long>(firstLockedRowEnd)))
            ShowLockRowPart(cell->getChildByTag(kLockRowTag), true);
    SetKitbagItemNum();
}

unsigned int CKitbagLayer::GetFirstLockPage() {
    if (!m_pWallet || !m_pPageScroll) return 0;
    const unsigned long perPage = cellsPerPage();
    if (perPage == 0) return 0;
    // Rounds up the page count needed for one slot more than are open, which finds the page of the
    // first locked cell. With 20 per page, 39 open slots give page 1 and 40 give page 2, counted
    // from zero.
    const unsigned long pages = (m_pWallet->get_SlotCount() + 1 + perPage - 1) / perPage;
    return pages == 0 ? 0u : static_cast<unsigned int>(pages - 1);
}

void CKitbagLayer::showGuides(bool toSlotPage) {
    if (!m_pWallet || !m_pPageScroll) return;
    for (unsigned int step : {kGuideStepFirst, kGuideStepSecond}) {
        if (CLeadInfoLayer::CheckShow(step, this) < 0) continue;
        const LeadInfoAttribute* row = CLeadInfoLayer::GetLeadInfoAtt(step);
        if (!row) continue;
        const int slot = m_pWallet->FindFirstSlot(row->guid);
        // A guide needs its item in the wallet and a cell to point at; otherwise the step is
        // skipped and the next one is tried.
        if (slot < 0) continue;
        ItemIconCtl* cell = getCell(slot);
        if (!cell) continue;
        const unsigned int perPage = cellsPerPage();
        // With 20 cells per page, slot 23 lies on page 1. When toSlotPage is false the first page
        // is chosen instead.
        const unsigned int page = toSlotPage && perPage != 0 ? static_cast<unsigned int>(slot) / perPage : 0u;
        m_pPageScroll->setChoosedPageIndex(page, true, true);
        CLeadInfoLayer::ShowLead(step, 0, 0, 0, cell, nullptr);
    }
}

// ---- showing and buttons ----

void CKitbagLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    // Runs on hiding as well as showing, so a guide pointing at a cell does not outlast the
    // visible bag.
    CLeadInfoLayer::Close(nullptr);
    if (visible && m_pWallet && kitbaglayer_detail::BagMode() == 0 && m_pPageScroll) showGuides(false);
}

// Links the callback names used by the layout to this class's handlers; an unknown name gives
// null.
cocos2d::SEL_MenuHandler CKitbagLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(CKitbagLayer::btnCloseCallback);
    if (std::strcmp(name, "SortBagCallback") == 0) return menu_selector(CKitbagLayer::btnSortBagCallback);
    return nullptr;
}

void CKitbagLayer::btnCloseCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    if (!main) return;
    // Popping the companion also pops the bag, stacked above it.
    cocos2d::CCNode* companion = nullptr;
    // The bag mode tells which screen the bag was opened beside. An unlisted mode, or a companion
    // that does not exist, leaves everything open.
    switch (app->getBagMode()) {
        case 1:
            companion = main->getShopLayer();
            break;
        case 2:
            companion = main->getTreasureShopLayer();
            break;
        case 4:
            companion = main->getTargetEquipLayer();
            break;
        case 0:
        case 3:
            companion = main->getEquipLayer();
            break;
        default:
            break;
    }
    if (companion) app->popTopmostUI(companion, false);
}

void CKitbagLayer::btnSortBagCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!m_pWallet || !app) return;
    // The grid changes when the server's wallet update arrives.
    NetPacket_Int packet(kSortPacket);
    packet.n1 = static_cast<int>(m_pWallet->kind);
    app->netSend(packet);
}

// ---- events ----

void CKitbagLayer::OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value) {
    if (!wallet) return;
    switch (kind) {
        case WalletEvent_SlotCount:
            updateBagSlot(value);
            break;
        case WalletEvent_Slots:
            updateGoods(value);
            break;
        case WalletEvent_Cleared:
            // Removes the handler from the wallet that sent the event; the cells and m_pWallet
            // stay as they are.
            wallet->changeEvent -= kitbaglayer_detail::WalletHandler(this);
            break;
        default:
            break;
    }
}

void CKitbagLayer::OnMoneyChanged(MoneyClassify kind, int value, int delta) {
    IconValueCtl* display = nullptr;
    if (kind == MoneyClassify_Gold)
        display = m_pGold;
    else if (kind == MoneyClassify_Copper)
        display = m_pCopper;
    // Other currencies have no display here, and a display absent from the layout is null too.
    if (!display) return;
    display->setString(MoneyConvert(value));
    // Only spending blinks; a gain just changes the number.
    if (delta < 0) display->blink();
}

void CKitbagLayer::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent kind, int, int) {
    if (!pet || kind != PetEvent_Added) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Heard while the bag is hidden too: the screen stays alive after its first use.
    if (CMainGameLayer* main = app->getMainGameLayer()) main->openPetInfoDialog(pet);
    app->PlayConfiguredSound(kPetSoundKey);
}

void CKitbagLayer::OnLockedSlotClicked(int, unsigned int touchKind) {
    if (touchKind != 1) return;
    const stl::shared_ptr<QMHeroUnit> hero = kitbaglayer_detail::LeadHero();
    if (!hero) return;
    if (m_pPageScroll) {
        // Turning to the first locked page puts the row being offered in view, even when the
        // touched cell was on a later page.
        const unsigned int page = GetFirstLockPage();
        if (m_pPageScroll->getChoosedPageIndex() != page)
            m_pPageScroll->setChoosedPageIndex(page, true, true);
    }
    // Whichever locked cell was touched, the next row of five is offered.
    hero->PressBackPackAdd(kUnlockCount);
}

}  // namespace Tessarine

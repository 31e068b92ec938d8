/*
 * Runs the gem page of the equipment forge: a gem bag, the holes of the chosen worn piece, and a
 * compose panel that turns two gems into one of the next level. Menu names resolve to handlers
 * that check their input, ask about gold where a price applies, and end in a call on the lead
 * hero's wallets. Wallet events then redraw the cells, so handlers do not edit the bag themselves.
 * The chosen piece, gem, hole and count are members, because a question box answers later.
 * initAfterCreate must run first: it finds the nodes and subscribes to the gem bag.
 */
#include "ui/screens/equip/EquipmentGemLayer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "map/ShapeFunction.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/ForgeRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace equipmentgemlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kNoNodeLog = "stEquipmentGemLayerTag::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoProgressLog = "CEquipmentForgeLayer::initAfterCreate() pProgress fail";
const char* const kNoHoleImgLog = "GemHoleItemCtl::setHoleImg : cannot create Img";
const char* const kHeldFormat = "%d/%d";
const char* const kCountFormat = "%d";
const char* const kStatFormat = "+%d";
// Both texts are translated as format strings before Format fills them, so each translation has to
// keep its single %d.
const char* const kOpensAtFormat = "%d阶开启";
const char* const kComposeGoldFormat = "此次合成需要%d个元宝，你确定要合成吗？";

// One key per question: isAffirmed on a key skips that box and rememberAffirmed writes it, so an
// answer kept for one action does not silence the boxes of the others.
const char* const kComposeAffirm = "Affirm/Compose/Value";
const char* const kAllComposeAffirm = "Affirm/AllCompose/Value";
const char* const kComposeInlayAffirm = "Affirm/ComposeInlay/Value";
const char* const kDigHoleAffirm = "Affirm/DigHole/Value";
const char* const kDigHoleAffirmName = "Affirm/DigHole/Name";

const char* const kLevUpSound = "Sound/LevUp";
const char* const kGemComposeSound = "Sound/GemCom";
const char* const kSuccessSound = "Sound/Suc";
const char* const kForgeSound = "Sound/Forge";

// Inner icons of the hole cells and the gem icons: what the hint shows on.
constexpr int kGemIconClass = 5;
constexpr int kHoleIconClass = 6;
// A compose takes two gems of a level.
constexpr unsigned int kGemsPerCompose = 2;
// The forge screen's tabs of this screen's two panels.
constexpr unsigned int kInlayTab = 2;
constexpr unsigned int kComposeTab = 3;
constexpr unsigned int kGuideStep = 511;
constexpr int kDigEffectImg = 11;
constexpr int kOverlayEffectImg = 12;
constexpr int kComposeEffectImg = 18;
constexpr int kEffectZOffset = 1000;
constexpr float kComposeSeconds = 1.0f;
constexpr unsigned int kOperateLogEquip = 10;
constexpr unsigned int kOperateLogCompose = 3;

// Colours of the held count: green from two gems upward, brown below.
const cocos2d::ccColor3B kEnoughColor = {0, 255, 0};
const cocos2d::ccColor3B kShortColor = {65, 38, 12};

XString Translated(const char* text) { return XString(__language_translate_utf8(text)); }

void Toast(const char* text) { TipInfoLayer::create(__language_translate_utf8(text), 3, false); }

// Empty while the app or its hero does not exist yet, so every caller tests the result before
// using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// The result is null both when no node has the tag and when the node is of another type, so one
// null test at the caller covers both cases.
template <class T>
T* Part(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void Show(cocos2d::CCNode* node, bool visible) {
    if (node) node->setVisible(visible);
}

void PlaySound(const char* key) {
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(key);
}

void OperateLog(unsigned int a, unsigned int b, unsigned int c) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(a, b, c);
}

// The price row of a gem level; none until the tables are published, or for
// an empty table.
const BaoShiComposeUse* ComposeRow(unsigned int gemLevel) {
    if (!theAtt.isGlobalDatabaseLoaded()) return nullptr;
    return theAtt.GetGemComposeRow(gemLevel);
}

// count times a price, held inside what a display and a box can show.
int Times(long long count, long long price) {
    // The product is taken in 64 bits before it is cut to int: 3 at a price of 50 gives 150,
    // 100000 at 50000 would be 5000000000 and is held at INT_MAX, and a negative product becomes
    // 0.
    const long long amount = count * price;
    if (amount > INT_MAX) return INT_MAX;
    if (amount < 0) return 0;
    return static_cast<int>(amount);
}

// Gives 0 when there is no price row, which the compose handlers treat like a free compose: they
// ask nothing and go straight on.
int ComposeGold(unsigned int gemLevel, long long count) {
    const BaoShiComposeUse* row = ComposeRow(gemLevel);
    return row ? Times(count, row->goldCost) : 0;
}

// Id 0 stands for no gem and is not looked up; an id the table does not know gives null as well.
const ItemAttribute* GemRecord(unsigned int gemId) { return gemId ? ItemTable().FindAttribute(gemId) : nullptr; }

// The gold question of a compose; the button goes on, the box's check stores
// the answer.
bool AskComposeGold(int gold, CEquipmentGemLayer* layer, MessageLayer::SEL_MessageCallback callback) {
    XString text;
    text.Format(__language_translate_format_utf8(kComposeGoldFormat), gold);
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(text, ValueIconShow_Gold, static_cast<unsigned int>(gold), nullptr, false);
    if (!box) return false;
    box->setBtnText(1, __language_translate_utf8("合成"));
    box->setMessageCallback(layer, callback);
    return true;
}

// Subscribing and unsubscribing both build their delegate here, so += and -= name the same layer
// and method and the removal can match what was added.
QMWallet::ChangeEvent::DelegateType GemWalletHandler(CEquipmentGemLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CEquipmentGemLayer::OnGemWalletChanged);
}

QMWallet::ChangeEvent::DelegateType EquipWalletHandler(CEquipmentGemLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CEquipmentGemLayer::OnWalletChanged);
}

// The forge screen the main game layer shows, or null until it has one.
// The main layer's forge screen when it is built: a gem-bag change refreshes
// its dots, it never builds the screen.
CEquipmentForgeLayer* MainForgeLayer() {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    return main ? static_cast<CEquipmentForgeLayer*>(main->getBuiltEquipForgeLayer()) : nullptr;
}

}  // namespace equipmentgemlayer_detail

// ---- GemHoleItemCtl ----

const char* const GemHoleItemCtl::kTemplate = "gem";
const char* const GemHoleItemCtl::kHoleTemplate = "icon_hole";

GemHoleItemCtl::GemHoleItemCtl() : m_bDiggable(false) {}

// The returned cell is autoreleased: it has to be added to a parent or retained before the pool
// drains. When init fails the cell is released here and null is returned.
GemHoleItemCtl* GemHoleItemCtl::create() {
    GemHoleItemCtl* cell = new GemHoleItemCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

GemHoleItemCtl* GemHoleItemCtl::createFromTemplate() {
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<GemHoleItemCtl>(kTemplate, nullptr);
}

ItemIconCtl* GemHoleItemCtl::getInnerIcon() { return dynamic_cast<ItemIconCtl*>(getChildByTag(kInnerIconTag)); }

// The flag is stored before any early return, so openItemDesc knows whether the hole may be dug
// even if the inner icon or the picture cannot be had.
void GemHoleItemCtl::setHoleImg(bool diggable) {
    m_bDiggable = diggable;
    ItemIconCtl* inner = getInnerIcon();
    if (!inner) return;
    // The old picture goes on every call, with either value of diggable; otherwise repeated
    // redraws would stack pictures under the same tag.
    if (cocos2d::CCNode* old = inner->getChildByTag(kHoleImgTag)) inner->removeChild(old, true);
    if (!diggable) return;
    cocos2d::CCNode* img =
        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kHoleTemplate, nullptr);
    if (!img) {
        cocos2d::CCLog("%s", equipmentgemlayer_detail::kNoHoleImgLog);
        return;
    }
    inner->addChild(img, kHoleImgZOrder, kHoleImgTag);
    const cocos2d::CCSize box = inner->getContentSize();
    const cocos2d::CCSize own = img->getContentSize();
    // Stretches the picture to the icon less its inset on both sides: an 80 wide icon with inset 5
    // and a 100 wide picture gives (80 - 10) / 100 = 0.7. An inset of 0 leaves that axis unscaled,
    // and the test on own size avoids a division by zero.
    if (iconInset.x != 0 && own.width != 0) img->setScaleX((box.width - 2 * iconInset.x) / own.width);
    if (iconInset.y != 0 && own.height != 0) img->setScaleY((box.height - 2 * iconInset.y) / own.height);
    img->setPosition(cocos2d::CCPoint(box.width / 2, box.height / 2));
}

// A tap means three things: on a filled hole it opens the description, on an empty hole that may
// be dug it asks for digging, and on a locked one it does nothing. The name passed for digging is
// resolved by CEquipmentGemLayer::getMenuSelectorFunc to itemCallback_DigHole.
void GemHoleItemCtl::openItemDesc() {
    if (!itemAttribute) {
        // An empty hole: digging when it may be dug, else nothing.
        if (m_bDiggable) CallBackDescLayer("itemcallback_DigHole");
        return;
    }
    // The cell and its inner icon hold their items separately, so the description opens only when
    // both have one.
    ItemIconCtl* inner = getInnerIcon();
    if (inner && inner->getItemAttribute()) ItemIconCtl::openItemDesc();
}

// ---- CEquipmentGemLayer ----

const char* const CEquipmentGemLayer::kLayoutPath = "ui/config/equip/ui_config_equipment_gem.xml";
const char* const CEquipmentGemLayer::kCellTemplate = "common_item_icon";

// The start values mean nothing is chosen: -1 is no piece, since worn slots count from 1 here, and
// gem id 0 is no gem. The count starts at 1, one compose.
CEquipmentGemLayer::CEquipmentGemLayer()
    : m_pBag(nullptr),
      m_pHoleGrid(nullptr),
      m_pProgress(nullptr),
      m_pInlayPanel(nullptr),
      m_pComposePanel(nullptr),
      m_pComposeExtra(nullptr),
      m_pHeldCount(nullptr),
      m_pCopperPrice(nullptr),
      m_pGoldPrice(nullptr),
      m_pComposeCount(nullptr),
      m_pGold(nullptr),
      m_pCopper(nullptr),
      m_pSourceIcon(nullptr),
      m_pResultIcon(nullptr),
      m_pComposeButton(nullptr),
      m_pGemWallet(),
      m_nChooseEquip(-1),
      m_nComposeGem(0),
      m_nChooseHole(0),
      m_nComposeCount(1),
      m_bInlayMode(true),
      m_pForge(nullptr) {}

// The subscription holds a pointer to this layer, so a bag that outlives the layer would call into
// a deleted object if the handler stayed on its event.
CEquipmentGemLayer::~CEquipmentGemLayer() {
    // The bag is held, so it is left even when the hero has gone first.
    if (m_pGemWallet) m_pGemWallet->changeEvent -= equipmentgemlayer_detail::GemWalletHandler(this);
    m_pGemWallet.reset();
}

CEquipmentGemLayer* CEquipmentGemLayer::create() {
    CEquipmentGemLayer* layer = new CEquipmentGemLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Finds the nodes by tag, builds the hole cells, then fills the bag and subscribes to it. Nodes
// that are not found stay null and the later methods test for them, so the result is true even for
// an incomplete layout.
bool CEquipmentGemLayer::initAfterCreate() {
    using namespace equipmentgemlayer_detail;
    m_nComposeGem = 0;
    m_nChooseHole = 0;
    m_nComposeCount = 1;
    m_pForge = nullptr;

    m_pBag = Part<CommonPageScroll>(this, kBagTag);
    m_pHoleGrid = Part<CommonGrid>(this, kHoleGridTag);
    m_pProgress = Part<cocos2d::CCProgressTimer>(this, kProgressTag);
    if (!m_pProgress) cocos2d::CCLog("%s", kNoProgressLog);
    m_pInlayPanel = NodeUtil::getDeepChildByTag(this, kInlayPanelTag);
    m_pComposePanel = NodeUtil::getDeepChildByTag(this, kComposePanelTag);
    m_pComposeExtra = NodeUtil::getDeepChildByTag(this, kComposeExtraTag);
    m_pSourceIcon = Part<ItemIconCtl>(this, kSourceIconTag);
    m_pResultIcon = Part<ItemIconCtl>(this, kResultIconTag);
    m_pComposeButton = NodeUtil::getDeepChildByTag(this, kComposeButtonTag);
    if (m_pSourceIcon) m_pSourceIcon->setDescLayerParent(getParent());
    if (m_pResultIcon) m_pResultIcon->setDescLayerParent(getParent());

    if (m_pHoleGrid) {
        // The index is passed as both numbers of addUnit, so a cell's tag equals its hole index.
        // getHole looks cells up by it, and the dismount and compose-inlay handlers send the
        // sender's tag to the hero as the hole.
        for (int i = 0; i < kHoleCount; ++i) {
            GemHoleItemCtl* cell = GemHoleItemCtl::createFromTemplate();
            if (!cell) continue;
            cell->setIconClassify(kHoleIconClass);
            cell->setDescLayerParent(getParent());
            m_pHoleGrid->addUnit(cell, static_cast<unsigned int>(i), static_cast<unsigned int>(i), true);
        }
        m_pHoleGrid->placeUnits(false);
    }

    m_nChooseEquip = -1;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMWallet> gems = hero ? hero->GetWallet(Wallet_4) : stl::shared_ptr<QMWallet>();
    if (gems) {
        // The member is set before initBag, because initBag ends in updateGoods, which empties the
        // grid when there is no bag. The handler is added after the first fill, so from then on
        // changes arrive as events.
        m_pGemWallet = gems;
        initBag(static_cast<long>(gems->get_SlotCount()));
        m_pGemWallet->changeEvent += GemWalletHandler(this);
    }

    // The labels and displays are not needed to work: only the last one
    // missing is told.
    int missing = 0;
    m_pHeldCount = Part<CTTFLabel>(this, kHeldCountTag);
    if (!m_pHeldCount) missing = kHeldCountTag;
    m_pCopperPrice = Part<IconValueCtl>(this, kCopperPriceTag);
    if (!m_pCopperPrice) missing = kCopperPriceTag;
    m_pGoldPrice = Part<IconValueCtl>(this, kGoldPriceTag);
    if (!m_pGoldPrice) missing = kGoldPriceTag;
    m_pComposeCount = Part<CTTFLabel>(this, kComposeCountTag);
    if (!m_pComposeCount) missing = kComposeCountTag;
    m_pGold = Part<IconValueCtl>(this, kGoldTag);
    if (!m_pGold) missing = kGoldTag;
    m_pCopper = Part<IconValueCtl>(this, kCopperTag);
    if (!m_pCopper) missing = kCopperTag;
    // An index of 0 cannot be told from "none missing" here, so the node tags checked above have
    // to be nonzero.
    if (missing != 0) cocos2d::CCLog(kNoNodeLog, missing);
    return true;
}

// ---- the gem bag ----

bool CEquipmentGemLayer::initBag(long count) {
    using namespace equipmentgemlayer_detail;
    // Throws away all cells and builds count new ones, then fills them from the bag. It runs at
    // start and again when the bag's slot count changes, so pointers to old cells must not be kept
    // across it.
    if (!m_pBag) return false;
    m_pBag->clear();
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (long i = 0; i < count; ++i) {
        ItemIconCtl* cell = mgr->createNodeFromCommonCtlName<ItemIconCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        cell->setIconClassify(kGemIconClass);
        if (!m_pBag->addUnit(cell, static_cast<unsigned long>(i), true, false)) continue;
        cell->setDescLayerParent(getParent());
    }
    // With no slots there is no page to lay out; the grid just stays cleared.
    if (count > 0) m_pBag->placePages(true, true, 0);
    // -1 asks for every cell, since all of them are new and empty.
    return updateGoods(-1);
}

// Redraws one cell, or all of them for a negative slot, the same convention the bag's slot event
// uses for its value. False means there is no grid, no bag, or no cell or slot at that index.
bool CEquipmentGemLayer::updateGoods(long slot) {
    if (!m_pBag) return false;
    if (!m_pGemWallet) {
        m_pBag->clear();
        return false;
    }
    const unsigned long cells = m_pBag->getUnitCounts();
    const unsigned long slots = m_pGemWallet->get_SlotCount();
    if (slot < 0) {
        // Grid and bag can differ in size for a while, so the loop stops at the smaller one: 40
        // cells and 48 slots redraw 40.
        for (unsigned long i = 0; i < cells && i < slots; ++i)
            if (ItemIconCtl* cell = dynamic_cast<ItemIconCtl*>(m_pBag->getUnit(i))) cell->setItem((*m_pGemWallet)[i]);
        return true;
    }
    // The cast comes only after the negative case has returned; -1 as an unsigned long would be a
    // huge index.
    const unsigned long at = static_cast<unsigned long>(slot);
    if (at >= cells || at >= slots) return false;
    if (ItemIconCtl* cell = dynamic_cast<ItemIconCtl*>(m_pBag->getUnit(at))) cell->setItem((*m_pGemWallet)[at]);
    return true;
}

// ---- showing ----

void CEquipmentGemLayer::setVisible(bool visible) {
    using namespace equipmentgemlayer_detail;
    // Not the full-screen dialogs' own: it would play their opening sound.
    CommonLayer::setVisible(visible);
    // Hiding the page also closes the guide hint, which points at one of its cells.
    if (!visible) {
        CLeadInfoLayer::Close(nullptr);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    // Without a bag there is nothing to sort and no cell for the hint to point at, so both steps
    // below are skipped.
    if (!m_pGemWallet) return;
    if (app) {
        // The server sorts the gem bag; its wallet update redraws the cells.
        NetPacket_Int packet(kSortPacket);
        packet.n1 = static_cast<int>(m_pGemWallet->kind);
        app->netSend(packet);
    }
    if (!m_pBag || CLeadInfoLayer::CheckShow(kGuideStep, this) < 0) return;
    const LeadInfoAttribute* row = CLeadInfoLayer::GetLeadInfoAtt(kGuideStep);
    if (!row) return;
    // The hint needs a gem to point at: this looks for the first bag slot holding the item named
    // by the guide row, and a negative result ends the attempt before the piece or the page is
    // changed.
    const int slot = m_pGemWallet->FindFirstSlot(row->guid);
    if (slot < 0) return;
    // Slot 1 is the lowest one chosenPiece accepts, so the player following the hint has a piece
    // selected.
    if (m_pForge) m_pForge->setChooseEquip(1);
    m_pBag->setChoosedPageIndex(0, true, true);
    if (cocos2d::CCNode* cell = m_pBag->getUnit(static_cast<unsigned long>(slot)))
        CLeadInfoLayer::ShowLead(kGuideStep, 0, 0, 0, cell, nullptr);
}

// Turns a callback name into a handler. The base class is asked first, so a name it already knows
// wins over an equal one in the table below. The comparison is case-sensitive, as in "BtnAdd"
// beside "btnCompose", and an unknown name gives null.
cocos2d::SEL_MenuHandler CEquipmentGemLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    struct Entry {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Entry entries[] = {
        {"btnTabInlay", menu_selector(CEquipmentGemLayer::btnTabInlayCallback)},
        {"btnTabCompose", menu_selector(CEquipmentGemLayer::btnTabComposeCallback)},
        {"btnCompose", menu_selector(CEquipmentGemLayer::btnComposeCallback)},
        {"itemcallback_Inlay", menu_selector(CEquipmentGemLayer::itemCallback_Inlay)},
        {"itemcallback_Compose", menu_selector(CEquipmentGemLayer::itemCallback_Compose)},
        {"itemcallback_DismountGem", menu_selector(CEquipmentGemLayer::itemCallback_DismountGem)},
        {"itemcallback_DigHole", menu_selector(CEquipmentGemLayer::itemCallback_DigHole)},
        {"itemcallback_DoubleClick", menu_selector(CEquipmentGemLayer::itemCallback_DoubleClick)},
        {"BtnSubtract", menu_selector(CEquipmentGemLayer::BtnSubTract)},
        {"BtnAdd", menu_selector(CEquipmentGemLayer::BtnAdd)},
        {"BtnMax", menu_selector(CEquipmentGemLayer::BtnMax)},
        {"itemcallback_Gem_ComposeInlay", menu_selector(CEquipmentGemLayer::itemcallback_Gem_ComposeInlay)},
        {"itemcallback_Gem_AllCompose", menu_selector(CEquipmentGemLayer::itemcallback_Gem_AllCompose)},
    };
    for (const Entry& entry : entries)
        if (std::strcmp(name, entry.name) == 0) return entry.handler;
    return nullptr;
}

// ---- the forge screen's calls ----

void CEquipmentGemLayer::ShowCompose(bool compose, int equipSlot) {
    // Mode and piece are stored before the tab handler runs, because that handler redraws from
    // them. The tab handlers swap the panels but leave m_bInlayMode alone; it decides what
    // setChooseEquip and OnWalletChanged redraw and what a double click does.
    m_bInlayMode = !compose;
    m_nChooseEquip = equipSlot;
    if (compose)
        btnTabComposeCallback(nullptr);
    else
        btnTabInlayCallback(nullptr);
}

void CEquipmentGemLayer::setChooseEquip(int slot) {
    // Only the panel of the current mode is redrawn; the other one catches up when its tab handler
    // runs, which redraws before showing.
    m_nChooseEquip = slot;
    if (m_bInlayMode)
        updateInlayData();
    else
        updateComposeData();
}

void CEquipmentGemLayer::btnTabInlayCallback(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    updateInlayData();
    if (m_pInlayPanel && m_pComposeExtra) m_pInlayPanel->setVisible(true);
    Show(m_pComposePanel, false);
    Show(m_pComposeExtra, false);
    Show(m_pComposeButton, false);
}

void CEquipmentGemLayer::btnTabComposeCallback(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    updateComposeData();
    if (m_pComposePanel && m_pComposeExtra) {
        m_pComposePanel->setVisible(true);
        m_pComposeExtra->setVisible(true);
        Show(m_pComposeButton, true);
        // Each opening of the tab starts again from one compose. A finished compose leaves the
        // count at 0, and with 0 the compose button would do nothing.
        m_nComposeCount = 1;
        UpdateBaoShiNum(m_nComposeCount);
    }
    Show(m_pInlayPanel, false);
}

// ---- the inlay panel ----

GemHoleItemCtl* CEquipmentGemLayer::getHole(int index) const {
    // The range test lets callers pass computed indexes, such as the number of holes less one, and
    // get null instead of a wrong cell.
    if (!m_pHoleGrid || index < 0 || index >= kHoleCount) return nullptr;
    return dynamic_cast<GemHoleItemCtl*>(m_pHoleGrid->getUnitByTag(index));
}

void CEquipmentGemLayer::updateInlayData() {
    using namespace equipmentgemlayer_detail;
    // Splits the cells into three runs: holes already dug, holes that may be dug up to the piece's
    // limit, and locked ones. With 2 holes dug and a limit of 4, cells 0 and 1 show gems or empty
    // holes, 2 and 3 the hole picture, and 4 and 5 are locked. Without a piece both numbers stay 0
    // and every cell is locked.
    if (!m_pHoleGrid) return;
    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    int dug = 0;
    int limit = 0;
    if (piece) {
        limit = piece->item->InlaySlotCount;
        const int holes = static_cast<int>(piece->gems.size());
        // Only six cells: holes beyond them (not sent by a sound server) are not shown.
        for (int i = 0; i < holes && i < kHoleCount; ++i) {
            GemHoleItemCtl* cell = getHole(i);
            if (!cell) continue;
            ItemIconCtl* inner = cell->getInnerIcon();
            CTTFLabel* title = dynamic_cast<CTTFLabel*>(cell->getChildByTag(GemHoleItemCtl::kTitleTag));
            CTTFLabel* value = dynamic_cast<CTTFLabel*>(cell->getChildByTag(GemHoleItemCtl::kValueTag));
            // The size of gems is the number of dug holes; a null entry is a hole that is dug but
            // holds no gem.
            ItemAttribute* gem = piece->gems[static_cast<size_t>(i)].get();
            if (gem) {
                // The gem is a bare attribute record, so it is wrapped into goods for the cell;
                // itemcallback_Gem_ComposeInlay ignores a sender without goods.
                cell->setItem1(QMGoods::make(gem), inner);
                // One number serves twice: as the stat whose title is shown and as the index of
                // its value. Only 1 to 14 are turned into label texts. A value of 35 shows as
                // "+35".
                const int stat = gem->getValidValueIndex();
                if (stat >= 1 && stat <= 14) {
                    if (title) {
                        title->setString(BattleDataTitle(static_cast<BattleDataClassify>(stat), true, false).c_str());
                        title->setVisible(true);
                    }
                    if (value) {
                        XString text;
                        text.Format(kStatFormat, static_cast<int>(gem->getValueByIndex(
                                                                      static_cast<unsigned long>(stat)).x));
                        value->setString(text.c_str());
                        value->setVisible(true);
                    }
                }
            } else {
                cell->setItem(stl::shared_ptr<QMGoods>());
                if (title) title->setString("");
                if (value) value->setString("");
            }
            // The cell may still carry the lock of a piece shown earlier, so it is unlocked before
            // the gem is drawn.
            if (inner) {
                inner->setLocked(false);
                inner->setItemAtt(gem, 0);
            }
            cell->setHoleImg(false);
        }
        // Limited to the number of cells, so a piece with 8 holes gives 6 and the loop below has
        // nothing left to do.
        dug = holes < kHoleCount ? holes : kHoleCount;
    }
    for (int i = dug; i < kHoleCount; ++i) {
        GemHoleItemCtl* cell = getHole(i);
        if (!cell) continue;
        ItemIconCtl* inner = cell->getInnerIcon();
        CTTFLabel* title = dynamic_cast<CTTFLabel*>(cell->getChildByTag(GemHoleItemCtl::kTitleTag));
        CTTFLabel* value = dynamic_cast<CTTFLabel*>(cell->getChildByTag(GemHoleItemCtl::kValueTag));
        // Cell and inner icon are both emptied. A gem left on the cell would make openItemDesc
        // take the hole for a filled one and never reach digging.
        cell->setItem(stl::shared_ptr<QMGoods>());
        if (inner) inner->setItem(stl::shared_ptr<QMGoods>());
        if (i < limit) {
            // The hole picture takes the lock mark's place (both are the inner icon's child 4).
            cell->setHoleImg(true);
            if (title) {
                title->setVisible(true);
                title->setString("");
            }
            if (value) value->setString("");
        } else {
            // The order matters: setHoleImg removes the inner icon's child under the tag the lock
            // mark shares, so locking first would take the mark off again.
            cell->setHoleImg(false);
            if (inner) inner->setLocked(true);
            // Only the title is hidden; the value label is left to UpdateGem below, which writes
            // the opening grade into it.
            if (title) title->setVisible(false);
        }
    }
    UpdateGem();
}

void CEquipmentGemLayer::UpdateGem() {
    using namespace equipmentgemlayer_detail;
    // Writes on the locked cells the grade at which each one opens. It is called last by
    // updateInlayData, after that method has set the texts of the cells within the limit.
    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    if (!piece) {
        for (int i = 0; i < kHoleCount; ++i)
            if (GemHoleItemCtl* cell = getHole(i)) Show(cell->getChildByTag(GemHoleItemCtl::kValueTag), false);
        return;
    }
    const std::vector<unsigned int> grades = forgerules::OpeningGrades(ItemTable(), *piece->item);
    // Walks the locked cells and the list of grades in step. With a limit of 4 and grades 5 and 7,
    // cell 4 shows 6 and cell 5 shows 8, since the text counts grades from 1. The loop ends at the
    // shorter of the two.
    size_t d = 0;
    for (int i = piece->item->InlaySlotCount; i < kHoleCount && d < grades.size(); ++i, ++d) {
        GemHoleItemCtl* cell = getHole(i);
        CTTFLabel* value = cell ? dynamic_cast<CTTFLabel*>(cell->getChildByTag(GemHoleItemCtl::kValueTag)) : nullptr;
        // Skipping a cell still advances both counters, so the cells after it keep their own
        // grade.
        if (!value) continue;
        XString text;
        text.Format(__language_translate_format_utf8(kOpensAtFormat), static_cast<int>(grades[d] + 1));
        value->setString(text.c_str());
        value->setVisible(true);
    }
}

// Gives the chosen piece from the lead hero's Wallet_0, or empty when nothing is chosen or the
// slot holds nothing. A returned piece always has its item record, so callers read piece->item
// without a test of their own.
stl::shared_ptr<QMGoods> CEquipmentGemLayer::chosenPiece() const {
    if (m_nChooseEquip < 1) return stl::shared_ptr<QMGoods>();
    const stl::shared_ptr<QMHeroUnit> hero = equipmentgemlayer_detail::LeadHero();
    const stl::shared_ptr<QMWallet> worn = hero ? hero->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    if (!worn) return stl::shared_ptr<QMGoods>();
    const stl::shared_ptr<QMGoods> piece = (*worn)[static_cast<unsigned long>(m_nChooseEquip)];
    return piece && piece->item ? piece : stl::shared_ptr<QMGoods>();
}

// ---- the compose panel ----

void CEquipmentGemLayer::updateComposeData() {
    using namespace equipmentgemlayer_detail;
    // Redraws the panel from m_nComposeGem alone. With no gem chosen the lookup gives null, which
    // empties both icons, shows their hints, writes "0/2" and disables the button.
    const ItemAttribute* gem = GemRecord(m_nComposeGem);
    if (m_pSourceIcon) {
        m_pSourceIcon->setItemAtt(gem, 0);
        Show(m_pSourceIcon->getChildByTag(kEmptyHintTag), gem == nullptr);
    }
    if (m_pHeldCount) {
        // The bag is counted anew each time, so the figure is right after a compose: 5 gems show
        // "5/2" in green, 1 shows "1/2" in brown.
        const unsigned int held = gem && m_pGemWallet ? m_pGemWallet->NumOfItem(m_nComposeGem) : 0;
        XString text;
        text.Format(kHeldFormat, static_cast<int>(held > INT_MAX ? INT_MAX : held),
                    static_cast<int>(kGemsPerCompose));
        m_pHeldCount->setString(text.c_str());
        m_pHeldCount->setColor(held >= kGemsPerCompose ? kEnoughColor : kShortColor);
    }
    // Null also when the gem has no next level; the result icon is then empty while the source
    // icon still shows the gem.
    const ItemAttribute* next = gem ? forgerules::NextItem(ItemTable(), *gem) : nullptr;
    if (m_pResultIcon) {
        m_pResultIcon->setItemAtt(next, 0);
        Show(m_pResultIcon->getChildByTag(kEmptyHintTag), next == nullptr);
    }
    // The button depends only on a gem being chosen, not on the number held; whether the compose
    // can be done is decided by the hero's wallet call.
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(m_pComposeButton))
        button->setEnabled(gem != nullptr);
    UpdateBaoShiNum(m_nComposeCount);
}

void CEquipmentGemLayer::UpdateBaoShiNum(unsigned int count) {
    using namespace equipmentgemlayer_detail;
    // Shows the count it is given and the price for all of it, without storing the count: 3
    // composes at 20 gold each show 60. With no gem chosen it returns early and the labels keep
    // what they show.
    const ItemAttribute* gem = GemRecord(m_nComposeGem);
    if (!gem) return;
    if (m_pComposeCount) {
        XString text;
        text.Format(kCountFormat, static_cast<int>(count > INT_MAX ? INT_MAX : count));
        m_pComposeCount->setString(text.c_str());
    }
    // Prices go by the level of the gem put in, not of the result.
    const BaoShiComposeUse* row = ComposeRow(gem->Level);
    if (m_pCopperPrice) m_pCopperPrice->setValue(row ? Times(count, row->copperCost) : 0);
    if (m_pGoldPrice) m_pGoldPrice->setValue(row ? Times(count, row->goldCost) : 0);
}

void CEquipmentGemLayer::BtnSubTract(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    if (!GemRecord(m_nComposeGem)) {
        Toast("请放入要合成的宝石");
        return;
    }
    // The count stops at 1 going down. The 0 left by a finished compose also lands in the branch
    // below and comes back to 1.
    if (m_nComposeCount > 1) {
        --m_nComposeCount;
        UpdateBaoShiNum(m_nComposeCount);
        return;
    }
    Toast("已经最小值");
    m_nComposeCount = 1;
}

void CEquipmentGemLayer::BtnAdd(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!GemRecord(m_nComposeGem) || !hero) {
        Toast("请放入要合成的宝石");
        return;
    }
    // The limit is asked for on every press, because the gems and money behind it can change
    // between presses. It is tested as a signed number first: a negative one cast to unsigned
    // would allow almost any count.
    const int most = hero->getComposeMaxNum(m_nComposeGem);
    if (most > 0 && m_nComposeCount < static_cast<unsigned int>(most)) {
        ++m_nComposeCount;
        UpdateBaoShiNum(m_nComposeCount);
        return;
    }
    Toast("宝石合成数已经是最大值");
}

void CEquipmentGemLayer::BtnMax(cocos2d::CCObject*) {
    const stl::shared_ptr<QMHeroUnit> hero = equipmentgemlayer_detail::LeadHero();
    const int most = hero ? hero->getComposeMaxNum(m_nComposeGem) : 0;
    // May set the count to 0 when nothing can be composed, and onChargeGoldCallback then composes
    // nothing.
    m_nComposeCount = most > 0 ? static_cast<unsigned int>(most) : 0;
    UpdateBaoShiNum(m_nComposeCount);
}

void CEquipmentGemLayer::btnComposeCallback(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    const ItemAttribute* gem = GemRecord(m_nComposeGem);
    if (!gem) return;
    // Every way through ends in onChargeGoldCallback: directly when the player has settled the
    // question before or no gold is due, otherwise through the box. The direct calls pass
    // kResultFirst, the bit the box sends for going on.
    if (MessageWithValueLayer::isAffirmed(kComposeAffirm)) {
        onChargeGoldCallback(MessageLayer::kResultFirst);
        return;
    }
    // The question states the whole charge: every compose of the count is paid.
    const int gold = ComposeGold(gem->Level, m_nComposeCount);
    if (gold < 1 ||
        !AskComposeGold(gold, this,
                        static_cast<MessageLayer::SEL_MessageCallback>(&CEquipmentGemLayer::onChargeGoldCallback)))
        onChargeGoldCallback(MessageLayer::kResultFirst);
}

void CEquipmentGemLayer::onChargeGoldCallback(unsigned int buttons) {
    using namespace equipmentgemlayer_detail;
    // The argument is a set of bits. Without the go-on bit nothing happens and nothing is
    // remembered; the whole value is then passed on so that the box's check can be read from it.
    if (!(buttons & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(buttons, kComposeAffirm);
    // The gem and count are read again here, because they may have changed while the box was open:
    // the bag handler sets the gem to 0 once fewer than two are left.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // A count of 0 (after a compose, or with nothing to compose) composes nothing.
    if (!hero || m_nComposeGem == 0 || m_nComposeCount == 0) return;
    // A refused compose ends here, without sound or animation and with the count unchanged.
    if (!hero->Wallet_ComposeGems(m_nComposeGem, m_nComposeCount, WalletSynch_Notify)) return;
    OperateLog(kOperateLogEquip, kOperateLogCompose, 0);
    PlaySound(kGemComposeSound);
    if (m_pProgress) {
        // A bar still running from an earlier compose is stopped, so its ActionEnd does not fire
        // on top of the new one. The sequence fills the bar in one second and then calls
        // ActionEnd.
        m_pProgress->stopAllActions();
        m_pProgress->runAction(cocos2d::CCSequence::createWithTwoActions(
            cocos2d::CCProgressFromTo::create(kComposeSeconds, 0.0f, 100.0f),
            cocos2d::CCCallFunc::create(this, callfunc_selector(CEquipmentGemLayer::ActionEnd))));
    }
    cocos2d::CCNode* mover = NodeUtil::getDeepChildByTag(this, kMoverTag);
    cocos2d::CCNode* start = NodeUtil::getDeepChildByTag(this, kMoverStartTag);
    if (mover && start) {
        mover->stopAllActions();
        mover->setVisible(true);
        mover->setPosition(start->getPosition());
        // The mover travels the width of the bar as drawn, in the same time the bar takes to fill:
        // a 200 wide bar at scale 1.5 moves it 300 to the right. Without a bar it stays in place
        // and is hidden after the second.
        const float width = m_pProgress ? m_pProgress->getContentSize().width * m_pProgress->getScaleX() : 0.0f;
        const cocos2d::CCPoint end(start->getPosition().x + width, start->getPosition().y);
        mover->runAction(cocos2d::CCSequence::createWithTwoActions(cocos2d::CCMoveTo::create(kComposeSeconds, end),
                                                                   cocos2d::CCHide::create()));
    }
    // With the count at 0 another press of the button composes nothing until the player raises it
    // or opens the tab again.
    m_nComposeCount = 0;
    UpdateBaoShiNum(m_nComposeCount);
}

void CEquipmentGemLayer::ActionEnd() {
    using namespace equipmentgemlayer_detail;
    // Runs when the bar is full. It plays the effect on the result icon and hands over
    // EffectCallBack, which redraws the panel, so the numbers held are not redrawn by the compose
    // call itself.
    if (m_pResultIcon) {
        // The effect is scaled to the icon by a node that carries its natural size: a 90 wide icon
        // and a 60 wide node give 1.5. Without that node, or with a width of 0, the scale stays 1,
        // which also avoids dividing by zero.
        float scale = 1.0f;
        cocos2d::CCNode* sizeNode = NodeUtil::getDeepChildByTag(this, kEffectSizeTag);
        if (sizeNode && sizeNode->getContentSize().width > 0.0f)
            scale = m_pResultIcon->getContentSize().width / sizeNode->getContentSize().width;
        // Half the width is used for both coordinates, so the effect sits in the middle of a
        // square icon.
        const float half = m_pResultIcon->getContentSize().width / 2;
        ShapeFunction::AddDelayRemoveShapeEx(
            m_pResultIcon, UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kComposeEffectImg), cocos2d::CCPoint(half, half),
            kEffectZOffset, scale, false,
            cocos2d::CCCallFunc::create(this, callfunc_selector(CEquipmentGemLayer::EffectCallBack)));
    }
    PlaySound(kSuccessSound);
}

// By now the bag handler may have cleared m_nComposeGem because fewer than two gems were left; the
// redraw then empties the panel.
void CEquipmentGemLayer::EffectCallBack() { updateComposeData(); }

// ---- bag and hole handlers ----

void CEquipmentGemLayer::itemCallback_Inlay(cocos2d::CCObject* sender) {
    using namespace equipmentgemlayer_detail;
    // Puts a bag gem into the chosen piece. Each requirement is checked in turn: goods on the
    // icon, a chosen piece, a known bag slot, then the hero's own test. The sound is played only
    // when the inlay call succeeds.
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    if (!icon || !icon->getGoods()) return;
    if (m_nChooseEquip < 1) {
        Toast("没有选定的装备");
        return;
    }
    // The forge screen is switched only when it shows another tab, so inlaying from the inlay tab
    // does not reopen it.
    if (m_pForge && m_pForge->getChooseIndex() != kInlayTab) m_pForge->setChooseIndex(kInlayTab);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const int gemSlot = bagSlotOf(icon);
    if (!hero || gemSlot < 0) return;
    const unsigned int slot = static_cast<unsigned int>(m_nChooseEquip);
    if (!hero->Wallet_TestInlayGem(slot, static_cast<unsigned int>(gemSlot))) return;
    if (hero->Wallet_InlayGem(slot, static_cast<unsigned int>(gemSlot), WalletSynch_Notify)) PlaySound(kLevUpSound);
}

void CEquipmentGemLayer::itemCallback_Compose(cocos2d::CCObject* sender) {
    using namespace equipmentgemlayer_detail;
    // Only puts the gem into the compose panel; nothing is composed until the panel's button is
    // pressed.
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    if (!m_pGemWallet || !icon || !icon->getItemAttribute()) return;
    if (m_pForge && m_pForge->getChooseIndex() != kComposeTab) m_pForge->setChooseIndex(kComposeTab);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const unsigned int id = icon->getItemAttribute()->ID;
    // The test asks for a single compose, so a gem that cannot be composed even once leaves the
    // gem chosen before in place.
    if (!hero || !hero->Wallet_TestComposeGems(id, 1)) return;
    m_nComposeGem = id;
    updateComposeData();
    OperateLog(kOperateLogEquip, kOperateLogCompose, 0);
}

void CEquipmentGemLayer::itemCallback_DismountGem(cocos2d::CCObject* sender) {
    using namespace equipmentgemlayer_detail;
    cocos2d::CCNode* cell = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!cell) return;
    if (m_nChooseEquip < 1) {
        Toast("没有选定的装备");
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The sender's tag is taken as the hole index, which holds for the cells built in
    // initAfterCreate; a node without a valid tag is turned away before the cast to unsigned.
    if (!hero || cell->getTag() < 0) return;
    hero->Wallet_DismountGem(static_cast<unsigned int>(m_nChooseEquip), static_cast<unsigned int>(cell->getTag()),
                             WalletSynch_Notify);
}

void CEquipmentGemLayer::itemCallback_DigHole(cocos2d::CCObject*) {
    using namespace equipmentgemlayer_detail;
    // Needs no sender, because a dig is asked for the whole piece and not for the cell that was
    // tapped.
    if (m_nChooseEquip < 1) {
        Toast("没有选定的装备");
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const unsigned int slot = static_cast<unsigned int>(m_nChooseEquip);
    // Tested before the question, so the player is not asked to pay for a hole that cannot be dug.
    if (!hero || !hero->Wallet_TestDigHole(slot, false)) return;
    if (MessageWithValueLayer::isAffirmed(kDigHoleAffirm)) {
        onDigHoleSpendGoldCallback(MessageLayer::kResultFirst);
        return;
    }
    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    // The price grows with the holes already there: the first hole shows 0, and with 2 dug the box
    // shows twice kDigGoldPerHole.
    const unsigned int dug = piece ? piece->get_GemHoleCount() : 0;
    MessageWithValueLayer* box = MessageWithValueLayer::create(
        Translated("本次打孔需花费"), ValueIconShow_Gold,
        static_cast<unsigned int>(Times(kDigGoldPerHole, dug)), nullptr, false);
    // Without a box the method ends and no hole is dug.
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8("打 孔"));
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&CEquipmentGemLayer::onDigHoleSpendGoldCallback));
}

void CEquipmentGemLayer::onDigHoleSpendGoldCallback(unsigned int buttons) {
    using namespace equipmentgemlayer_detail;
    if (!(buttons & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(buttons, kDigHoleAffirm, kDigHoleAffirmName, "打孔");
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The piece is checked again because the answer comes later; the hole goes into the piece
    // chosen at the time of the answer.
    if (hero && m_nChooseEquip >= 1) hero->Wallet_DigHole(static_cast<unsigned int>(m_nChooseEquip), WalletSynch_Notify);
}

void CEquipmentGemLayer::itemCallback_DoubleClick(cocos2d::CCObject* sender) {
    // Follows the mode set by ShowCompose, so the same bag cell inlays in one mode and fills the
    // compose panel in the other.
    if (m_bInlayMode)
        itemCallback_Inlay(sender);
    else
        itemCallback_Compose(sender);
}

void CEquipmentGemLayer::itemcallback_Gem_ComposeInlay(cocos2d::CCObject* sender) {
    using namespace equipmentgemlayer_detail;
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !icon || !icon->getGoods()) return;
    // Kept in a member because the box answers after this method has returned;
    // onComposeInlayChargeGoldCallback reads it from there.
    m_nChooseHole = icon->getTag();
    if (m_nChooseEquip < 1) {
        Toast("没有选定的装备");
        return;
    }
    if (MessageWithValueLayer::isAffirmed(kComposeInlayAffirm)) {
        onComposeInlayChargeGoldCallback(MessageLayer::kResultFirst);
        return;
    }
    const stl::shared_ptr<QMGoods> piece = chosenPiece();
    const ItemAttribute* gem = nullptr;
    // The hole index comes from a tag, so it is held against the dug holes first. A hole outside
    // them, or one without a gem, gives no price; the question is then skipped and the hero's call
    // decides.
    if (piece && m_nChooseHole >= 0 && static_cast<size_t>(m_nChooseHole) < piece->gems.size())
        gem = piece->gems[static_cast<size_t>(m_nChooseHole)].get();
    const int gold = gem ? ComposeGold(gem->Level, 1) : 0;
    if (gold < 1 ||
        !AskComposeGold(gold, this,
                        static_cast<MessageLayer::SEL_MessageCallback>(
                            &CEquipmentGemLayer::onComposeInlayChargeGoldCallback)))
        onComposeInlayChargeGoldCallback(MessageLayer::kResultFirst);
}

void CEquipmentGemLayer::onComposeInlayChargeGoldCallback(unsigned int buttons) {
    using namespace equipmentgemlayer_detail;
    if (!(buttons & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(buttons, kComposeInlayAffirm);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Both numbers are tested before their casts to unsigned, where a -1 would turn into a very
    // large slot or hole.
    if (!hero || m_nChooseEquip < 1 || m_nChooseHole < 0) return;
    if (hero->Wallet_InlayComposeGem(static_cast<unsigned int>(m_nChooseEquip),
                                     static_cast<unsigned int>(m_nChooseHole), WalletSynch_Notify))
        PlaySound(kLevUpSound);
}

void CEquipmentGemLayer::itemcallback_Gem_AllCompose(cocos2d::CCObject* sender) {
    using namespace equipmentgemlayer_detail;
    // Composes as many of one gem as the hero's limit allows, straight from the bag. Gem and count
    // go through the same members as the compose panel, so they replace what was chosen there.
    ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(sender);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !icon || !icon->getGoods() || !icon->getGoods()->item) return;
    const ItemAttribute* gem = icon->getGoods()->item;
    const int most = hero->getComposeMaxNum(gem->ID);
    // The count is stored before the limit is judged, so a gem that cannot be composed leaves it
    // at 0; the chosen gem is replaced only further down, once at least one compose is possible.
    m_nComposeCount = most > 0 ? static_cast<unsigned int>(most) : 0;
    if (most < 1) {
        Toast("没有足够的宝石进行合成,或金钱元宝不足，无法进行合成");
        return;
    }
    m_nComposeGem = gem->ID;
    if (MessageWithValueLayer::isAffirmed(kAllComposeAffirm)) {
        onAllComposeChargeGoldCallback(MessageLayer::kResultFirst);
        return;
    }
    // The question names the sum for the whole run: 4 composes at 10 gold each ask for 40.
    const int gold = ComposeGold(gem->Level, most);
    if (gold < 1 ||
        !AskComposeGold(gold, this,
                        static_cast<MessageLayer::SEL_MessageCallback>(
                            &CEquipmentGemLayer::onAllComposeChargeGoldCallback)))
        onAllComposeChargeGoldCallback(MessageLayer::kResultFirst);
}

void CEquipmentGemLayer::onAllComposeChargeGoldCallback(unsigned int buttons) {
    using namespace equipmentgemlayer_detail;
    if (!(buttons & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(buttons, kAllComposeAffirm);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Gem and count may have been changed while the box was open, so both are tested anew; a gem
    // the bag handler has cleared ends the run here.
    if (!hero || m_nComposeGem == 0 || m_nComposeCount == 0) return;
    if (!hero->Wallet_ComposeGems(m_nComposeGem, m_nComposeCount, WalletSynch_Notify)) return;
    PlaySound(kGemComposeSound);
    OperateLog(kOperateLogEquip, kOperateLogCompose, 0);
}

int CEquipmentGemLayer::bagSlotOf(ItemIconCtl* icon) const {
    // Finds the bag slot behind an icon, or -1 when the bag does not hold its goods.
    // itemCallback_Inlay needs it because the hero's call takes slots and not goods.
    if (!icon || !m_pBag || !m_pGemWallet) return -1;
    // The cells carry their bag slot as tag; a cell of another list is looked
    // up by its goods.
    const int tag = icon->getTag();
    // The tag alone proves nothing, since an icon of another list may have the same number; it
    // counts only if the grid's cell at that index is this very icon.
    if (tag >= 0 && m_pBag->getUnit(static_cast<unsigned long>(tag)) == icon) return tag;
    // The search compares the goods pointers themselves, so an equal gem in another slot does not
    // match. Empty slots are passed over; otherwise an icon without goods would match the first of
    // them.
    const unsigned long slots = m_pGemWallet->get_SlotCount();
    for (unsigned long i = 0; i < slots; ++i)
        if ((*m_pGemWallet)[i] && (*m_pGemWallet)[i] == icon->getGoods()) return static_cast<int>(i);
    return -1;
}

// ---- events and replies ----

void CEquipmentGemLayer::showDigHoleAnimation(int unit, int slot) {
    using namespace equipmentgemlayer_detail;
    // Only a dig on the slot shown now is animated; if the player has moved to another piece in
    // the meantime, the cells belong to that one.
    if (!m_pHoleGrid || slot != m_nChooseEquip || slot < 1 || unit < 0) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The piece is taken from the unit given by the argument, which need not be the lead hero's
    // own equipment. Each step gives an empty pointer if the one before did, so one test at the
    // end is enough.
    const stl::shared_ptr<QMEquipableUnit> owner =
        hero ? hero->get_EquipableUnit(static_cast<unsigned>(unit)) : stl::shared_ptr<QMEquipableUnit>();
    const stl::shared_ptr<QMWallet> worn = owner ? owner->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    const stl::shared_ptr<QMGoods> piece = worn ? (*worn)[static_cast<unsigned long>(slot)] : stl::shared_ptr<QMGoods>();
    if (!piece) return;
    // The count already includes the new hole, so the last one is marked: with 3 holes that is
    // cell 2.
    const unsigned int holes = piece->get_GemHoleCount();
    // A piece without a hole, or more holes than cells, has no cell to mark.
    GemHoleItemCtl* cell = holes > 0 ? getHole(static_cast<int>(holes) - 1) : nullptr;
    if (!cell) return;
    const cocos2d::CCSize size = cell->getContentSize();
    const cocos2d::CCPoint inGrid(cell->getPosition().x + size.width * cell->getScaleX() / 2, cell->getPosition().y);
    // The cell's position is in the grid's coordinates while the effect is added to this layer, so
    // the point goes through world coordinates; otherwise the effect would be off by the grid's
    // own offset.
    const cocos2d::CCPoint point = convertToNodeSpace(m_pHoleGrid->convertToWorldSpace(inGrid));
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    ShapeFunction::AddDelayRemoveShape(this, mgr->get_ImgPath(kDigEffectImg), point, kEffectZOffset, 1.0f, false);
    PlaySound(kForgeSound);
    // A second effect is played over the main screen's function layer, when there is one; the
    // effect on the cell does not depend on it.
    AppDelegate* app = sharedAppDelegate();
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    if (app && hooks)
        if (CMainGameFuncLayer* overlay = hooks->getMainFuncLayer(app->getMainScene()))
            hooks->showEffect(overlay, mgr->get_ImgPath(kOverlayEffectImg), 1.0f);
}

void CEquipmentGemLayer::OnGemWalletChanged(QMWallet* wallet, WalletEvent kind, long value) {
    using namespace equipmentgemlayer_detail;
    // Handles changes of the gem bag: a cleared bag is left, a new slot count rebuilds the grid,
    // and changed slots are redrawn.
    if (!wallet) return;
    switch (kind) {
        case WalletEvent_Cleared:
            if (m_pGemWallet) m_pGemWallet->changeEvent -= GemWalletHandler(this);
            break;
        case WalletEvent_SlotCount:
            // A bag that grew or shrank after the grid was built gets one cell per slot.
            if (wallet == m_pGemWallet.get()) initBag(static_cast<long>(wallet->get_SlotCount()));
            break;
        case WalletEvent_Slots:
            // value is the changed slot, or negative for all, and goes on to updateGoods
            // unchanged.
            updateGoods(value);
            // The chosen gem is dropped as soon as one compose is no longer possible: from 3 gems
            // a compose takes 2, and the 1 left clears it. Only the member changes here; the panel
            // shows it at its next redraw.
            if (m_nComposeGem != 0 && m_pGemWallet && m_pGemWallet->NumOfItem(m_nComposeGem) < kGemsPerCompose)
                m_nComposeGem = 0;
            break;
        default:
            break;
    }
    // Reached after every kind of event, so the forge screen's dots are refreshed for a cleared or
    // resized bag too.
    if (CEquipmentForgeLayer* forge = MainForgeLayer()) forge->SetGemNotifyVisible();
}

void CEquipmentGemLayer::OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value) {
    using namespace equipmentgemlayer_detail;
    if (!wallet) return;
    if (kind == WalletEvent_Cleared) {
        // The handler is taken off the wallet that sent the event, since this layer keeps no
        // pointer to it.
        wallet->changeEvent -= EquipWalletHandler(this);
        return;
    }
    // Slots above 6 cause no redraw, while a negative value, meaning all slots, passes the test.
    if (kind != WalletEvent_Slots || value > 6) return;
    if (m_bInlayMode)
        updateInlayData();
    else
        updateComposeData();
}

// Shows the new amount of gold or copper; other kinds of money have no display here and are
// ignored. The display blinks only when the amount went down, so income changes the number
// quietly.
void CEquipmentGemLayer::OnMoneyChanged(MoneyClassify kind, int value, int delta) {
    IconValueCtl* display = nullptr;
    if (kind == MoneyClassify_Gold)
        display = m_pGold;
    else if (kind == MoneyClassify_Copper)
        display = m_pCopper;
    if (!display) return;
    display->setString(MoneyConvert(value));
    if (delta < 0) display->blink();
}

}  // namespace Tessarine

/*
 * Drives the forge screen: a grid of worn pieces, the numbers and costs of the next forge step,
 * and the switch to the gem and advance views. Choosing a unit binds that unit's equipment wallet
 * and refills the grid, and choosing a cell refreshes the detail part and the visible sub-view.
 * The chosen unit, the chosen slot and the gold option are the shared state that the refresh
 * methods and the forge request read. Wallet and money events lead back into the same refresh, so
 * the bindings must be dropped when the screen hides or dies.
 */
#include "ui/screens/equip/EquipmentForgeLayer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCProgressTimer.h"
#include "map/ShapeFunction.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/MagicEquipLevCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentAdvancedLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/ForgeRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace equipmentforge_detail {

using kdx_singlebyte::XString;

const char* const kNoNodeLog = "CEquipmentForgeLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoProgressLog = "CEquipmentForgeLayer::initAfterCreate() pProgress fail";
const int kToastMode = 3;
const int kFailToastMode = 1;
const int kHoleToastMode = 4;
const int kQualityFrameFormat = 15;
const unsigned kForgeEffectImage = 11;
const unsigned kFailEffectImage = 17;
const unsigned kSuccessEffectImage = 18;
const unsigned kForgeGuideStep = 500;
const unsigned kShowGuideStep = 510;
const unsigned kShowGuideStep2 = 520;
const unsigned kForgeNotice = 8;
const int kOtherFunction = 48;
// Indexed by tab position, in step with kTabNodes. The values must stay consecutive, because
// setMainBtnEffect finds the tab by subtracting the first one: function 10 gives 10 - 8 = 2, the
// gem tab.
const int kTabFunctions[] = {8, 9, 10, 11};
const int kTabNodes[] = {CEquipmentForgeLayer::kForgeTabTag, CEquipmentForgeLayer::kAdvanceTabTag,
                         CEquipmentForgeLayer::kGemTabTag, CEquipmentForgeLayer::kComposeTabTag};
// A tab effect is shown from the hero's settings only while the hero is new.
const int kEffectSettingsMaxLevel = 19;
// Only value indexes from 1 to 14 get a title and a number in the detail part; for others the
// title falls back to a "none" text and the value stays blank.
const int kFirstValueIndex = 1;
const int kLastValueIndex = 14;
// A piece may be forged from this many levels below its unit's level on.
const int kForgeNotifyLead = 10;
// Slot events above this number do not concern the cells, so OnWalletChanged drops them before any
// redraw.
const unsigned kLastOrdinarySlot = 6;
const cocos2d::ccColor3B kShortCostColor = {255, 20, 20};
const cocos2d::ccColor3B kShortMoneyColor = {255, 0, 0};
const cocos2d::ccColor3B kRed = {255, 0, 0};
const cocos2d::ccColor3B kBlack = {0, 0, 0};
const cocos2d::ccColor3B kGreen = {0, 255, 0};

// Gives an empty pointer when there is no app object yet, so callers test the result before using
// it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Rows are read only once the loading worker has published the tables.
const AttributeContent* Tables() { return theAtt.isGlobalDatabaseLoaded() ? &theAtt : nullptr; }

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// Gives null both when no node has the tag and when the node is of another type, so one null check
// covers a layout that lacks or changes a part.
template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void Toast(const char* text, int mode) { TipInfoLayer::create(text, static_cast<unsigned>(mode), false); }

void SetText(CTTFLabel* label, const char* text) {
    if (label) label->setString(text);
}

// "%d" through the translation, the number never read as a format.
XString Number(const char* format, long value) {
    XString text;
    // The value is clamped to the int range because the format takes an int: 3000000000 prints as
    // 2147483647 instead of wrapping to a negative number.
    text.Format(__language_translate_format_utf8(format), static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value))));
    return text;
}

// Returns a piece only when the slot exists and the piece has its item record. A caller that gets
// a non-null result may therefore dereference goods->item without another check.
stl::shared_ptr<QMGoods> GoodsIn(const stl::shared_ptr<QMWallet>& wallet, long slot) {
    if (!wallet || slot < 0 || static_cast<unsigned long>(slot) >= wallet->get_SlotCount())
        return stl::shared_ptr<QMGoods>();
    stl::shared_ptr<QMGoods> goods = (*wallet)[static_cast<unsigned long>(slot)];
    return goods && goods->item ? goods : stl::shared_ptr<QMGoods>();
}

// The currency test takes a signed change, so a price of 500 is asked as -500. A price above
// INT_MAX is refused first, since narrowing it to int would change its value and could make it
// look affordable.
bool CanPay(const QMHeroUnit& hero, MoneyClassify kind, long long amount) {
    if (amount > INT_MAX) return false;
    return hero.TestChgCurrency(kind, -static_cast<int>(amount));
}

// Resets the colour as well as the text, so that the red of an unaffordable price does not come
// back with the next piece.
void HideCost(IconValueCtl* cost) {
    if (!cost) return;
    cost->setString("0");
    cost->setVisible(false);
    cost->ReSetColor();
}

void PlaySound(const char* key) {
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(key);
}

void SetMainEffect(int function, bool on) {
    if (CMainGameLayer* main = MainLayer()) main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(function), on);
}

}  // namespace equipmentforge_detail

// ---- EquipmentForgeLevCtl ----

const char* const EquipmentForgeLevCtl::kTemplate = "equip_forge_ctl";
const char* const EquipmentForgeLevCtl::kChooseFrameTemplate = "choose_frame";

// The same kTouchFlags mask is used again in rnOnNativeTouchEvent to tell which events the cell
// takes, so both follow from one constant.
EquipmentForgeLevCtl::EquipmentForgeLevCtl() : m_pListener(nullptr), m_pHandler(nullptr), m_bChosen(false) {
    setTouchFlags(kTouchFlags);
}

EquipmentForgeLevCtl::~EquipmentForgeLevCtl() {}

// On success the cell is autoreleased, so the caller must attach or retain it to keep it. A failed
// init is cleaned up here and gives null.
EquipmentForgeLevCtl* EquipmentForgeLevCtl::create() {
    EquipmentForgeLevCtl* cell = new EquipmentForgeLevCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

EquipmentForgeLevCtl* EquipmentForgeLevCtl::createFromTemplate() {
    return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<EquipmentForgeLevCtl>(kTemplate, nullptr);
}

// Fills every optional part of the cell from one piece; a null piece blanks the cell. The parts
// are looked up on each call and skipped when the template lacks them. iconClass picks the mode: 4
// allows the advance hint, 4 and 5 allow the buy button on an empty slot, and 8 shows a tier
// instead of the forge level.
void EquipmentForgeLevCtl::setData(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent,
                                   ItemIconClassify iconClass) {
    using namespace equipmentforge_detail;
    // A piece without an item record counts as an empty slot, which lets the rest of the method
    // use goods->item after testing goods alone.
    if (goods && !goods->item) goods.reset();
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(getChildByTag(kIconTag))) {
        icon->setIconClassify(iconClass);
        if (descParent) icon->setDescLayerParent(descParent);
        icon->clickThrough = true;
        icon->setItem(goods);
    }
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(getChildByTag(kNameTag))) {
        if (!goods)
            name->setString("");
        else if (goods->item->Name.IsEmpty())
            name->setString(__language_translate_utf8("未知物品"));
        else
            name->setString(goods->item->Name.c_str());
    }
    if (CTTFLabel* hint = dynamic_cast<CTTFLabel*>(getChildByTag(kHintTag))) {
        bool canAdvance = false;
        const AttributeContent* tables = Tables();
        // The cell's tag is the slot number minus one, and the advance row is keyed by slot and
        // next item level. For tag 2 and a piece of Level 3 the row for slot 3, level 4 is read;
        // if it needs forge level 20, the hint shows at 20 and not at 19. A negative tag is
        // refused before the cast to unsigned.
        if (iconClass == 4 && goods && tables && getTag() >= 0) {
            const ItemAdvanced* row =
                tables->GetItemAdvancedData(static_cast<unsigned>(getTag() + 1), goods->item->Level + 1u);
            canAdvance = row && goods->forgeLevel >= row->needForgeLevel;
        }
        hint->setString(canAdvance ? __language_translate_utf8("可进阶") : "");
        if (canAdvance) hint->setColor(kGreen);
        hint->setVisible(canAdvance);
    }
    if (MagicEquipLevCtl* tier = dynamic_cast<MagicEquipLevCtl*>(getChildByTag(kMagicLevTag))) {
        const bool magic = iconClass == 8 && goods;
        if (magic) tier->setData(goods->forgeLevel);
        tier->setVisible(magic);
    }
    if (cocos2d::CCNode* buy = buyButton()) buy->setVisible((iconClass == 4 || iconClass == 5) && !goods);
    if (CTTFLabel* forge = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kForgeLevTag))) {
        if (goods) forge->setString(Number("%d", static_cast<long>(goods->forgeLevel)).c_str());
        // A magic piece's forge level shows as its tier (child 4) in the same place.
        forge->setVisible(goods && iconClass != 8);
    }
    if (cocos2d::CCNode* frame = NodeUtil::getDeepChildByTag(this, kQualityTag)) {
        XString path;
        // The path stays empty for an empty slot or when no image path is formed, and the frame is
        // then hidden, so the frame of an earlier piece does not remain visible.
        if (goods) path = UIXMLMgr::sharedUIXMLMgr()->formatPathFormat(kQualityFrameFormat, goods->item->Quality);
        if (!path.IsEmpty()) NodeUtil::createBgImage(frame, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), -2, -3, false, false);
        frame->setVisible(goods && !path.IsEmpty());
    }
}

cocos2d::CCNode* EquipmentForgeLevCtl::buyButton() {
    if (cocos2d::CCNode* buy = getChildByTag(kBuyTag)) return buy;
    // A button takes touches only inside a menu: look one level down too,
    // never deeper, where the icon's own part 6 lives.
    cocos2d::CCArray* children = getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        if (dynamic_cast<ItemIconCtl*>(child)) continue;
        if (cocos2d::CCNode* buy = child->getChildByTag(kBuyTag)) return buy;
    }
    return nullptr;
}

// The frame is built the first time the cell is chosen and afterwards only shown or hidden.
// Clearing a cell that was never chosen therefore creates nothing.
void EquipmentForgeLevCtl::setChoose(bool chosen) {
    m_bChosen = chosen;
    cocos2d::CCNode* frame = getChildByTag(kChooseFrameTag);
    if (chosen && !frame) {
        // Looked up among the direct children only: the tier stars below use tag 5 too.
        frame = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite9>(kChooseFrameTemplate, nullptr);
        if (frame) {
            const cocos2d::CCSize size = getContentSize();
            // The frame stands out by 5 on each side: a cell 100 wide gets a frame 110 wide that
            // runs from -5 to 105. The size and the position below must change together.
            frame->setContentSize(cocos2d::CCSize(size.width + 10, size.height + 10));
            frame->setAnchorPoint(cocos2d::CCPoint(0, 0));
            frame->setPosition(cocos2d::CCPoint(-5, -5));
            addChild(frame, kChooseFrameZOrder, kChooseFrameTag);
        }
    }
    if (frame) frame->setVisible(chosen);
}

// The target is kept as a plain pointer and is not retained, so it must outlive the cell's clicks
// or be cleared with null, which makes notify do nothing.
void EquipmentForgeLevCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncND handler) {
    m_pListener = target;
    m_pHandler = handler;
}

void EquipmentForgeLevCtl::setNotifyVisible(bool visible) {
    if (cocos2d::CCNode* dot = getChildByTag(kRedDotTag)) dot->setVisible(visible);
}

unsigned int EquipmentForgeLevCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                        cocos2d::CCTouch*) {
    const unsigned int taken = event & kTouchFlags;
    // The event is compared as a whole and not as a mask, so only a pure click reaches the
    // listener. The data value 0 marks a click on the cell itself; the buy button passes 1.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) notify(reinterpret_cast<void*>(0));
    return taken;
}

// Resolves the handler name that the template gives its buy button; other names get null.
cocos2d::SEL_MenuHandler EquipmentForgeLevCtl::getMenuSelectorFunc(const char* name) {
    if (name && std::string(name) == "btnBuyEquipment")
        return static_cast<cocos2d::SEL_MenuHandler>(&EquipmentForgeLevCtl::onBuyEquipment);
    return nullptr;
}

void EquipmentForgeLevCtl::onBuyEquipment(cocos2d::CCObject*) { notify(reinterpret_cast<void*>(1)); }

void EquipmentForgeLevCtl::notify(void* data) {
    if (!m_pListener || !m_pHandler) return;
    // The listener may rebuild the grid: the cell stays alive for the call.
    retain();
    (m_pListener->*m_pHandler)(this, data);
    // This may drop the last reference and destroy the cell, so no member may be touched after it.
    release();
}

// ---- CEquipmentForgeLayer ----

const char* const CEquipmentForgeLayer::kLayoutPath = "ui/config/equip/ui_config_equipment_forge.xml";
const char* const CEquipmentForgeLayer::kAdvancedLayoutPath = "ui/config/equip/ui_config_equipment_advanced.xml";
const char* const CEquipmentForgeLayer::kGemLayoutPath = "ui/config/equip/ui_config_equipment_gem.xml";
const char* const CEquipmentForgeLayer::kEffectTemplate = "btn_effect";

// Unit and slot start at -1, meaning nothing is chosen. updateEquipmentGrid replaces a missing
// slot choice with the first cell it can fill.
CEquipmentForgeLayer::CEquipmentForgeLayer()
    : m_pGrid(nullptr),
      m_nChoosedBuddy(-1),
      m_nChoosedEquip(-1),
      m_bResetPending(false),
      m_nHoleCount(0),
      m_nGoldFlag(0),
      m_pWallet(),
      m_pGemLayer(nullptr),
      m_pAdvancedLayer(nullptr),
      m_pTabs(nullptr),
      m_pItemIcon(nullptr),
      m_pSecondIcon(nullptr),
      m_pValueTitle(nullptr),
      m_pValue(nullptr),
      m_pNextValue(nullptr),
      m_pIncrease(nullptr),
      m_pForgeLev(nullptr),
      m_pForgeLev2(nullptr),
      m_pNextLev(nullptr),
      m_pNeedLevel(nullptr),
      m_pName(nullptr),
      m_pRate(nullptr),
      m_pCopperCost(nullptr),
      m_pGoldCost(nullptr),
      m_pCopper(nullptr),
      m_pGold(nullptr),
      m_pEffectAnchor(nullptr) {}

// The event delegates carry this layer's pointer, so they must be removed before the layer goes;
// the wallet and the hero can live on without it.
CEquipmentForgeLayer::~CEquipmentForgeLayer() {
    bindWallet(stl::shared_ptr<QMWallet>());
    unsubscribeHero();
}

CEquipmentForgeLayer* CEquipmentForgeLayer::create() {
    CEquipmentForgeLayer* layer = new CEquipmentForgeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- subscriptions ----

void CEquipmentForgeLayer::bindWallet(const stl::shared_ptr<QMWallet>& wallet) {
    // The handler comes off the old wallet before the new one is stored, so rebinding the same
    // wallet still leaves exactly one subscription. An empty pointer just unbinds.
    if (m_pWallet)
        m_pWallet->changeEvent -= QMWallet::ChangeEvent::DelegateType(this, &CEquipmentForgeLayer::OnWalletChanged);
    m_pWallet = wallet;
    if (m_pWallet)
        m_pWallet->changeEvent += QMWallet::ChangeEvent::DelegateType(this, &CEquipmentForgeLayer::OnWalletChanged);
}

void CEquipmentForgeLayer::subscribeMoney() {
    // A hero already held means the subscription exists, so repeated calls do not add a second
    // handler. The hero is remembered so that unsubscribeMoney removes the handler from that same
    // object even if the lead hero has changed since.
    if (m_pMoneyHero) return;
    m_pMoneyHero = equipmentforge_detail::LeadHero();
    if (m_pMoneyHero)
        m_pMoneyHero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CEquipmentForgeLayer::OnMoneyChanged);
}

void CEquipmentForgeLayer::unsubscribeMoney() {
    if (!m_pMoneyHero) return;
    m_pMoneyHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CEquipmentForgeLayer::OnMoneyChanged);
    m_pMoneyHero.reset();
}

// Buddy events are dropped only here and not on hiding, because a hidden screen still has to learn
// that its unit choice must be reset.
void CEquipmentForgeLayer::unsubscribeHero() {
    unsubscribeMoney();
    if (m_pBuddyHero) {
        m_pBuddyHero->buddyEvent -=
            QMHeroUnit::BuddyEventT::DelegateType(this, &CEquipmentForgeLayer::OnBuddyChanged);
        m_pBuddyHero.reset();
    }
}

// ---- building ----

bool CEquipmentForgeLayer::initAfterCreate() {
    using namespace equipmentforge_detail;
    m_nGoldFlag = 0;
    m_pGemLayer = nullptr;
    m_pAdvancedLayer = nullptr;
    // A missing node does not stop the build: it is at most logged, the pointer stays null and the
    // method still returns true. Later code must therefore keep testing these pointers before use.
    m_pGrid = Find<CommonGrid>(this, kGridTag);
    if (!m_pGrid) cocos2d::CCLog(kNoNodeLog, kGridTag);
    m_pItemIcon = Find<ItemIconCtl>(this, kItemIconTag);
    m_pSecondIcon = Find<ItemIconCtl>(this, kSecondIconTag);
    m_pValueTitle = Find<CTTFLabel>(this, kValueTitleTag);
    m_pValue = Find<CTTFLabel>(this, kValueTag);
    m_pNextValue = Find<CTTFLabel>(this, kNextValueTag);
    m_pIncrease = Find<CTTFLabel>(this, kIncreaseTag);
    m_pForgeLev = Find<CTTFLabel>(this, kForgeLevTag);
    m_pForgeLev2 = Find<CTTFLabel>(this, kForgeLev2Tag);
    m_pNextLev = Find<CTTFLabel>(this, kNextLevTag);
    m_pNeedLevel = Find<CTTFLabel>(this, kNeedLevelTag);
    m_pName = Find<CTTFLabel>(this, kNameTag);
    m_pRate = Find<CTTFLabel>(this, kRateTag);
    m_pCopperCost = Find<IconValueCtl>(this, kCopperCostTag);
    m_pGoldCost = Find<IconValueCtl>(this, kGoldCostTag);
    m_pCopper = Find<IconValueCtl>(this, kCopperTag);
    m_pGold = Find<IconValueCtl>(this, kGoldTag);
    m_pEffectAnchor = NodeUtil::getDeepChildByTag(this, kEffectAnchorTag);
    if (!Find<cocos2d::CCProgressTimer>(this, kProgressTag)) cocos2d::CCLog("%s", kNoProgressLog);
    if (m_pItemIcon) m_pItemIcon->setDescLayerParent(getParent());
    if (m_pSecondIcon) m_pSecondIcon->setDescLayerParent(getParent());

    m_pTabs = Find<CTabControlButton>(this, kTabsTag);
    if (m_pTabs) m_pTabs->setDelegate(this);

    // The gem view is built hidden and ahead of the money calls below, because OnMoneyChanged
    // passes the balances on to it. The advance view is built only when btnAdvanced first needs
    // it.
    m_pGemLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentGemLayer>(kGemLayoutPath, this);
    if (m_pGemLayer) {
        m_pGemLayer->SetParent(this);
        m_pGemLayer->setVisible(false);
    }

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        // The change of 0 writes the balances without the blink that a loss of money causes.
        OnMoneyChanged(MoneyClassify_Copper, hero->GetCurrency(MoneyClassify_Copper), 0);
        OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
    }
    const stl::shared_ptr<QMWallet> worn = hero ? hero->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    if (worn && m_pGrid) {
        const unsigned long n = std::min<unsigned long>(worn->get_SlotCount(), kCellCount);
        for (unsigned long i = 0; i < n; ++i) {
            EquipmentForgeLevCtl* cell = EquipmentForgeLevCtl::createFromTemplate();
            if (!cell) continue;
            // New cells are appended at the current count while i stays their slot number minus
            // one. If one cell fails to build, the next closes the gap in the grid but still
            // stands for its own slot.
            const unsigned index = m_pGrid->getUnitCount();
            if (!m_pGrid->addUnit(cell, index, static_cast<unsigned>(i), false)) continue;
            cell->setData(stl::shared_ptr<QMGoods>(), getParent(), 4);
            cell->setListener(this, static_cast<cocos2d::SEL_CallFuncND>(&CEquipmentForgeLayer::OnEquipClicked));
        }
        m_pGrid->placeUnits(false);
    }

    // The choices are cleared before unit 0 is chosen. setChoosedBuddyId then binds its wallet and
    // fills the grid, and with no slot chosen the grid picks the first cell.
    m_bResetPending = false;
    m_nHoleCount = 0;
    m_nChoosedBuddy = -1;
    m_nChoosedEquip = -1;
    setChoosedBuddyId(0);

    // The test on m_pBuddyHero keeps a second run from subscribing twice.
    if (hero && !m_pBuddyHero) {
        m_pBuddyHero = hero;
        hero->buddyEvent += QMHeroUnit::BuddyEventT::DelegateType(this, &CEquipmentForgeLayer::OnBuddyChanged);
    }

    AppDelegate* app = sharedAppDelegate();
    if (hero && app && hero->get_Level() <= kEffectSettingsMaxLevel) {
        // Reads the keys "Eff/9" to "Eff/11", one for each tab after the forge tab. An empty value
        // or one that parses to 0 leaves the tab without an effect.
        for (int function = 9; function <= 11; ++function) {
            XString key;
            key.Format("Eff/%d", function);
            const XString value = app->getDataFromHeroConfig(key.c_str());
            if (!value.IsEmpty() && std::atoi(value.c_str()) != 0)
                setMainBtnEffect(static_cast<OpenMainBtnClassify>(function), true);
        }
    }
    return true;
}

void CEquipmentForgeLayer::setVisible(bool visible) {
    using namespace equipmentforge_detail;
    // Showing must rebuild what hiding took away: the wallet binding, the money subscription and
    // the figures, which may have changed while no events were heard. Hiding keeps the choices, so
    // the next showing can return to them.
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        SetMainEffect(kTabFunctions[0], false);
        // OnBuddyChanged sets this flag while the screen is hidden. The screen then returns to
        // unit 0; otherwise the old unit is chosen again, which also rebinds the wallet that
        // hiding released.
        if (m_bResetPending) {
            m_bResetPending = false;
            setChoosedBuddyId(0);
        } else {
            setChoosedBuddyId(m_nChoosedBuddy);
        }
        if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) {
            OnMoneyChanged(MoneyClassify_Copper, hero->GetCurrency(MoneyClassify_Copper), 0);
            OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
        }
        subscribeMoney();
        // At most one guide step is shown, and step 510 goes before step 520.
        if (CLeadInfoLayer::CheckShow(kShowGuideStep, this) >= 0)
            CLeadInfoLayer::ShowLead(kShowGuideStep, this, nullptr);
        else if (CLeadInfoLayer::CheckShow(kShowGuideStep2, this) >= 0)
            CLeadInfoLayer::ShowLead(kShowGuideStep2, this, nullptr);
        SetTabNotifyVisible();
        SetForgeNotifyVisible();
    } else {
        bindWallet(stl::shared_ptr<QMWallet>());
        unsubscribeMoney();
        CLeadInfoLayer::Close(nullptr);
    }
}

cocos2d::SEL_MenuHandler CEquipmentForgeLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so its names win over the table below. A null name is tested
    // only afterwards, before it is turned into a string.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    struct Entry {
        const char* name;
        cocos2d::SEL_MenuHandler handler;
    };
    static const Entry entries[] = {
        {"btnForge", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnForgeCallback)},
        {"btnGoToForge", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnGoToForge)},
        {"btnGoToAdvanced", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnAdvanced)},
        {"btnGoToGem", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnGoToGemCallback)},
        {"btnGoToCompare", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnCompose)},
        {"btnOpen", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnOpen)},
        // The wheel-list page buttons: this screen has no wheel list.
        {"btnpage", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnNothing)},
        {"btnpage1", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnNothing)},
        {"btnmoneypage", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnNothing)},
        {"btnmoneypage1", static_cast<cocos2d::SEL_MenuHandler>(&CEquipmentForgeLayer::btnNothing)},
    };
    for (const Entry& entry : entries)
        if (std::string(name) == entry.name) return entry.handler;
    return nullptr;
}

bool CEquipmentForgeLayer::BeforeUnitBtnActive(unsigned int index) {
    using namespace equipmentforge_detail;
    // Decides whether a tab may be activated. Tab index 2 maps to function 10, and an index of 4
    // or more maps to function 48. A locked function refuses the tab and shows its opening rule as
    // a toast; without a hero the tab is refused silently.
    const int function = index < 4 ? kTabFunctions[index] : kOtherFunction;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return false;
    const OpenMainBtnClassify classify = static_cast<OpenMainBtnClassify>(function);
    if (hero->IsFuncOpened(classify)) return true;
    const XString rule = hero->GetFuncOpenRuleDescription(classify);
    Toast(rule.c_str(), kToastMode);
    return false;
}

// ---- choices ----

void CEquipmentForgeLayer::setChoosedBuddyId(int unit) {
    // A negative index or a unit the hero does not have ends as -1 with no wallet bound. The grid
    // is refreshed even then, so the detail part falls back to its empty state instead of showing
    // the former unit.
    const stl::shared_ptr<QMHeroUnit> hero = equipmentforge_detail::LeadHero();
    stl::shared_ptr<QMEquipableUnit> chosen;
    if (hero && unit >= 0) chosen = hero->get_EquipableUnit(static_cast<unsigned>(unit));
    m_nChoosedBuddy = chosen ? unit : -1;
    bindWallet(chosen ? chosen->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>());
    updateEquipmentGrid();
}

bool CEquipmentForgeLayer::setChooseIndex(unsigned int tab) {
    if (!m_pTabs) return false;
    return m_pTabs->activateBtn(tab, true);
}

// Without a tab control this gives 0, the same answer as for the first tab.
unsigned int CEquipmentForgeLayer::getChooseIndex() { return m_pTabs ? m_pTabs->getChoosedIndex() : 0; }

// Slots count from 1 while cell tags count from 0, so slot 3 is found under tag 2. Slot 0 or a
// negative slot gives null.
EquipmentForgeLevCtl* CEquipmentForgeLayer::getCell(int slot) const {
    if (!m_pGrid || slot < 1) return nullptr;
    return dynamic_cast<EquipmentForgeLevCtl*>(m_pGrid->getUnitByTag(slot - 1));
}

void CEquipmentForgeLayer::setChooseEquip(int slot) {
    // A slot without a cell is ignored and the former choice stays. A cell with no piece can still
    // be chosen; the detail part then shows its empty state.
    if (!getCell(slot)) return;
    m_nChoosedEquip = slot;
    for (int s = 1; s <= kCellCount; ++s)
        if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setChoose(s == slot);
    updateEquipmentData();
}

// ---- refreshing ----

void CEquipmentForgeLayer::updateEquipmentGrid() {
    if (!m_pGrid) return;
    const stl::shared_ptr<QMHeroUnit> hero = equipmentforge_detail::LeadHero();
    const stl::shared_ptr<QMWallet> worn = hero ? hero->GetWallet(Wallet_0) : stl::shared_ptr<QMWallet>();
    if (!worn) {
        for (int s = 1; s <= kCellCount; ++s)
            if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setData(stl::shared_ptr<QMGoods>(), nullptr, 4);
    } else {
        const unsigned long n = worn->get_SlotCount();
        // Cell i shows wallet slot i + 1 and slot 0 is skipped, hence the comparison with i + 1. A
        // wallet of 7 slots can fill cells for slots 1 to 6.
        for (int i = 0; i < kCellCount && static_cast<unsigned long>(i + 1) < n; ++i) {
            EquipmentForgeLevCtl* cell = getCell(i + 1);
            if (!cell) continue;
            cell->setData(equipmentforge_detail::GoodsIn(worn, i + 1), nullptr, 4);
            // With no slot chosen, the first cell reached becomes the choice. This must happen
            // before setChoose and updateEquipmentData, which both read it.
            if (m_nChoosedEquip < 1) m_nChoosedEquip = i + 1;
            cell->setChoose(i + 1 == m_nChoosedEquip);
        }
    }
    updateEquipmentData();
    SetForgeNotifyVisible();
}

void CEquipmentForgeLayer::showEmptyState() {
    using namespace equipmentforge_detail;
    SetText(m_pForgeLev2, "");
    SetText(m_pName, "");
    SetText(m_pNextValue, "");
    SetText(m_pNextLev, "");
    SetText(m_pForgeLev, "");
    SetText(m_pIncrease, "");
    SetText(m_pValue, "");
    SetText(m_pRate, "");
    if (m_pItemIcon) m_pItemIcon->setItem(stl::shared_ptr<QMGoods>());
    SetText(m_pValueTitle, __language_translate_utf8("装备属性"));
    HideCost(m_pCopperCost);
    HideCost(m_pGoldCost);
    // The needed level goes back to a black "1", so that the red set for a piece the hero could
    // not forge further does not stay.
    SetText(m_pNeedLevel, __language_translate_utf8("1"));
    if (m_pNeedLevel) m_pNeedLevel->setColor(kBlack);
    if (m_pCopper) m_pCopper->ReSetColor();
}

void CEquipmentForgeLayer::showLastLevel() {
    using namespace equipmentforge_detail;
    // Only the parts about the next step are cleared. The name, the current value and the forge
    // level were set by updateEquipmentData just before and stay visible.
    HideCost(m_pCopperCost);
    HideCost(m_pGoldCost);
    SetText(m_pNeedLevel, __language_translate_utf8("1"));
    if (m_pNeedLevel) m_pNeedLevel->setColor(kBlack);
    // Nothing further to reach: the next values would be the last item's.
    SetText(m_pNextLev, __language_translate_utf8("已满级"));
    SetText(m_pNextValue, "");
    SetText(m_pIncrease, "");
    SetText(m_pRate, "");
    if (m_pCopper) m_pCopper->ReSetColor();
}

void CEquipmentForgeLayer::updateEquipmentData() {
    using namespace equipmentforge_detail;
    // The visible sub-views get the slot before any early return below, so they also follow a
    // choice of an empty slot. Hidden ones are left alone, since the tab buttons hand them the
    // slot when they open.
    if (m_pAdvancedLayer && m_pAdvancedLayer->isVisible()) m_pAdvancedLayer->setChoosedEquipId(m_nChoosedEquip);
    if (m_pGemLayer && m_pGemLayer->isVisible()) m_pGemLayer->setChooseEquip(m_nChoosedEquip);

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMEquipableUnit> unit =
        hero && m_nChoosedBuddy >= 0 ? hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy))
                                     : stl::shared_ptr<QMEquipableUnit>();
    const stl::shared_ptr<QMGoods> goods =
        unit && m_nChoosedEquip >= 1 ? GoodsIn(unit->GetWallet(Wallet_0), m_nChoosedEquip) : stl::shared_ptr<QMGoods>();
    if (!goods) {
        showEmptyState();
        return;
    }
    const ItemAttribute& item = *goods->item;
    const unsigned forgeLevel = goods->forgeLevel;

    if (m_pItemIcon) m_pItemIcon->setItem(goods);
    // The forge guide goes with a slot 1 piece only: it is shown while the piece is at forge level
    // 0 and closed at level 1. Other levels leave an open guide as it is.
    if (item.Slot == 1) {
        if (forgeLevel == 1)
            CLeadInfoLayer::Close(nullptr);
        else if (forgeLevel == 0)
            CLeadInfoLayer::ShowLead(kForgeGuideStep, this, nullptr);
    }
    const XString level = Number("%d", forgeLevel);
    SetText(m_pForgeLev, level.c_str());
    SetText(m_pForgeLev2, level.c_str());
    SetText(m_pName, item.Name.c_str());

    const int v = item.getValidValueIndex();
    const TPoint<long> value = goods->getValue();
    if (v >= kFirstValueIndex && v <= kLastValueIndex) {
        XString title = BattleDataTitleWide(static_cast<BattleDataClassify>(v), false, false);
        title += ":";
        SetText(m_pValueTitle, title.c_str());
        XString text;
        // A non-zero y is shown as a percentage and counts tenths of a percent: 125 is shown as
        // 12%, the rest being cut off. With y at 0 the plain x is shown.
        if (value.y != 0)
            text.Format("%d%%", static_cast<int>(value.y / 10));
        else
            text.Format("%ld", value.x);
        SetText(m_pValue, text.c_str());
    } else {
        SetText(m_pValueTitle, __language_translate_utf8("无"));
        SetText(m_pValue, "");
    }
    // Remembered so that OnWalletChanged can tell how many holes the piece gained. An empty slot
    // returns earlier and leaves the count of the piece last shown.
    m_nHoleCount = item.InlaySlotCount;

    const AttributeContent* tables = Tables();
    const ItemForgeAttribute* row =
        tables ? forgerules::NextForgeRow(*tables, item, m_nChoosedEquip, forgeLevel) : nullptr;
    const _GUID none = {};
    // Tables that are not loaded yet also give no row and end here. Past this point the row and
    // the hero are known to exist and are used without further tests.
    if (!row || item.GuidForge == none || !hero) {
        showLastLevel();
        return;
    }

    // The next value: the item's base value plus the next row's bonus.
    const int nv = item.getValidValueIndex();
    if (nv >= kFirstValueIndex && nv <= kLastValueIndex) {
        // With a base value of 100, a row bonus of 30 and a current value of 120, the next value
        // is 130 and the increase is 130 - 120 = 10. The bonus counts from the base and is not
        // added to the current value.
        const long next = item.getValueByIndex(static_cast<unsigned long>(nv)).x + static_cast<long>(row->forgeValue);
        SetText(m_pNextValue, Number("%d", next).c_str());
        XString increase;
        increase.Format(__language_translate_format_utf8("%s: + %d"),
                        BattleDataTitleWide(static_cast<BattleDataClassify>(nv), false, false).c_str(),
                        static_cast<int>(next - value.x));
        SetText(m_pIncrease, increase.c_str());
    } else {
        SetText(m_pNextValue, "");
        SetText(m_pIncrease, "");
    }
    // The next forge level is also the hero level it needs. A piece at forge level 20 shows 21, in
    // red for a hero of level 20 and in black from level 21 on.
    const XString nextLevel = Number("%d", static_cast<long>(forgeLevel) + 1);
    SetText(m_pNextLev, nextLevel.c_str());
    SetText(m_pNeedLevel, nextLevel.c_str());
    if (m_pNeedLevel)
        m_pNeedLevel->setColor(static_cast<long>(hero->get_Level()) < static_cast<long>(forgeLevel) + 1 ? kRed : kBlack);

    if (m_pCopperCost) {
        // A free step hides the price. Otherwise the colour is set on both paths, because the
        // label keeps the colour of the piece shown before.
        if (row->copperCost == 0) {
            m_pCopperCost->setVisible(false);
        } else {
            m_pCopperCost->setString(Number("%d", static_cast<long>(row->copperCost)));
            m_pCopperCost->setVisible(true);
            if (CanPay(*hero, MoneyClassify_Copper, row->copperCost))
                m_pCopperCost->ReSetColor();
            else
                m_pCopperCost->setStringColor(kShortCostColor);
        }
    }
    if (m_pCopper) {
        if (static_cast<long long>(hero->GetCurrency(MoneyClassify_Copper)) < static_cast<long long>(row->copperCost))
            m_pCopper->setStringColor(kShortMoneyColor);
        else
            m_pCopper->ReSetColor();
    }
    XString rate;
    // With the gold option on, the rate reads 100; otherwise it is the row's value6.
    rate.Format(__language_translate_format_utf8("成功率:%d%%"), m_nGoldFlag == 1 ? 100 : static_cast<int>(row->value6));
    SetText(m_pRate, rate.c_str());
    if (m_pGoldCost) {
        // The gold price is looked up by the row's forge level, and only while the option is on. A
        // missing row or a price of 0 hides it.
        const ItemForgeGoldAttribute* gold = m_nGoldFlag == 1 && tables ? tables->GetItemForgeGoldRow(row->forgeLevel) : nullptr;
        if (gold && gold->goldCost != 0) {
            m_pGoldCost->setString(Number("%d", gold->goldCost));
            m_pGoldCost->setVisible(true);
        } else {
            m_pGoldCost->setVisible(false);
        }
    }
}

// ---- red dots ----

void CEquipmentForgeLayer::setTabDot(int tabTag, bool visible) {
    if (!m_pTabs) return;
    // The tab is searched at any depth within the tab control, but its dot only among the tab's
    // direct children. A missing tab or dot is passed over.
    cocos2d::CCNode* tab = NodeUtil::getDeepChildByTag(m_pTabs, tabTag);
    if (cocos2d::CCNode* dot = tab ? tab->getChildByTag(kTabDotTag) : nullptr) dot->setVisible(visible);
}

void CEquipmentForgeLayer::SetTabNotifyVisible() {
    const stl::shared_ptr<QMHeroUnit> hero = equipmentforge_detail::LeadHero();
    if (!hero) return;
    // Each dot follows one of the hero's own flags. The main screen's notice 8 is set in the same
    // step from the hero's overall flag.
    setTabDot(kForgeTabTag, hero->IsShowForgeNotify());
    setTabDot(kAdvanceTabTag, hero->IsShowAdvanceNotify());
    setTabDot(kGemTabTag, hero->IsShowInlayGemNotify());
    if (CMainGameLayer* main = equipmentforge_detail::MainLayer())
        if (NotifyManager* notices = main->GetNotifyManager())
            notices->SetNotifyVisible(equipmentforge_detail::kForgeNotice, hero->IsShowNotify());
}

void CEquipmentForgeLayer::SetForgeNotifyVisible() {
    using namespace equipmentforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const AttributeContent* tables = Tables();
    if (!hero) return;
    if (!hero->IsShowForgeNotify())
        for (int s = 1; s <= kCellCount; ++s)
            if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setNotifyVisible(false);
    const stl::shared_ptr<QMWallet> worn = hero->GetWallet(Wallet_0);
    for (int s = 1; s <= kCellCount; ++s) {
        EquipmentForgeLevCtl* cell = getCell(s);
        const stl::shared_ptr<QMGoods> goods = GoodsIn(worn, s);
        if (!cell || !goods || !tables) continue;
        const ItemAttribute& item = *goods->item;
        const ItemForgeAttribute* row = tables->GetItemForgeData(item.Slot, goods->forgeLevel, item.Level);
        const ItemAdvanced* advance = tables->GetItemAdvancedData(static_cast<unsigned>(s), item.Level + 1u);
        // The dot means that forging is both possible and useful. At forge level 15 the hero must
        // have at least level 25, and if the advance row needs forge level 20, a piece already at
        // 20 gets no forge dot because it can advance instead. The copper for the step must also
        // be there.
        const bool show = row && static_cast<long long>(hero->get_Level()) >=
                                     static_cast<long long>(goods->forgeLevel) + kForgeNotifyLead &&
                          advance && goods->forgeLevel < advance->needForgeLevel &&
                          CanPay(*hero, MoneyClassify_Copper, row->copperCost);
        if (show) cell->setNotifyVisible(true);
    }
}

void CEquipmentForgeLayer::SetAdvancedNotifyVisible() {
    using namespace equipmentforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const AttributeContent* tables = Tables();
    if (!hero) return;
    if (!hero->IsShowAdvanceNotify())
        for (int s = 1; s <= kCellCount; ++s)
            if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setNotifyVisible(false);
    const stl::shared_ptr<QMWallet> worn = hero->GetWallet(Wallet_0);
    const stl::shared_ptr<QMWallet> bag = hero->GetWallet(Wallet_1);
    for (int s = 1; s <= kCellCount; ++s) {
        EquipmentForgeLevCtl* cell = getCell(s);
        const stl::shared_ptr<QMGoods> goods = GoodsIn(worn, s);
        if (!cell || !goods || !tables) continue;
        // Wants the same things as the advance itself: the row for the next item level, enough
        // forge level, the material and both prices.
        const ItemAdvanced* advance = tables->GetItemAdvancedData(static_cast<unsigned>(s), goods->item->Level + 1u);
        if (!advance || goods->forgeLevel < advance->needForgeLevel) continue;
        // A material counts only when needMaterial is not 0. Without a bag the stock is taken as
        // 0, so a needed material then fails the test.
        if (advance->needMaterial != 0 && (bag ? bag->NumOfItem(advance->materialGuid) : 0u) < advance->materialCount)
            continue;
        if (CanPay(*hero, MoneyClassify_Copper, advance->value7) && CanPay(*hero, MoneyClassify_Gold, advance->value8))
            cell->setNotifyVisible(true);
    }
}

void CEquipmentForgeLayer::SetGemNotifyVisible() {
    using namespace equipmentforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    if (!hero->IsShowInlayGemNotify())
        for (int s = 1; s <= kCellCount; ++s)
            if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setNotifyVisible(false);
    const stl::shared_ptr<QMWallet> worn = hero->GetWallet(Wallet_0);
    const stl::shared_ptr<QMWallet> gems = hero->GetWallet(Wallet_4);
    bool anyGem = false;
    // Stops at the first gem found, since one gem of whatever kind is enough for the test below.
    if (gems)
        for (unsigned long k = 0; k < gems->get_SlotCount() && !anyGem; ++k) anyGem = static_cast<bool>((*gems)[k]);
    for (int s = 1; s <= kCellCount; ++s) {
        EquipmentForgeLevCtl* cell = getCell(s);
        const stl::shared_ptr<QMGoods> goods = GoodsIn(worn, s);
        if (!cell || !goods || !anyGem) continue;
        bool openHole = false;
        // A null entry in gems is a hole with nothing in it, and one such entry is enough for the
        // dot.
        for (const REF<ItemAttribute>& gem : goods->gems) openHole = openHole || !gem;
        if (openHole) cell->setNotifyVisible(true);
    }
}

// The tabs share one dot per cell, so opening the compose tab must clear what another tab left
// there.
void CEquipmentForgeLayer::SetComposeNotifyVisible() {
    for (int s = 1; s <= kCellCount; ++s)
        if (EquipmentForgeLevCtl* cell = getCell(s)) cell->setNotifyVisible(false);
}

// ---- effects ----

void CEquipmentForgeLayer::PlayAnimate(const unsigned int& result) {
    using namespace equipmentforge_detail;
    // Result 0 means success and 1 means failure, which also shows a toast. Other values play no
    // sound and are stopped by the test before the effect.
    if (result == 0)
        PlaySound("Sound/Suc");
    else if (result == 1) {
        PlaySound("Sound/Fail");
        Toast(__language_translate_utf8("强化失败"), kFailToastMode);
    }
    if (!m_pItemIcon || result > 1) return;
    // The width serves for both coordinates, which puts the effect in the middle of a square icon.
    const float w = m_pItemIcon->getContentSize().width;
    const float scale = result == 0 ? successEffectScale() : 1;
    const XString image = UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(result == 0 ? kSuccessEffectImage : kFailEffectImage);
    ShapeFunction::AddDelayRemoveShape(m_pItemIcon, image, cocos2d::CCPoint(w * 0.5f, w * 0.5f), 0, scale, false);
}

// Scales the success effect from the width of a sizing node in the layout: an icon 90 wide and a
// sizer 60 wide give 1.5. A missing icon or sizer, or a width of 0, gives 1 and avoids the
// division by zero.
float CEquipmentForgeLayer::successEffectScale() {
    cocos2d::CCNode* sizer = NodeUtil::getDeepChildByTag(this, kEffectSizeTag);
    const float width = sizer ? sizer->getContentSize().width : 0;
    if (!m_pItemIcon || width <= 0) return 1;
    return m_pItemIcon->getContentSize().width / width;
}

void CEquipmentForgeLayer::setMainBtnEffect(OpenMainBtnClassify function, bool on) {
    using namespace equipmentforge_detail;
    // Functions that do not belong to one of the four tabs give an index outside 0 to 3 and are
    // ignored.
    const int index = static_cast<int>(function) - kTabFunctions[0];
    if (index < 0 || index > 3 || !m_pTabs) return;
    cocos2d::CCNode* tab = NodeUtil::getDeepChildByTag(m_pTabs, kTabNodes[index]);
    if (!tab) return;
    // The effect is found again by this tag, and no tag is set when it is created below. The
    // template's node must carry it, or effects would pile up and could not be removed.
    cocos2d::CCNode* effect = tab->getChildByTag(kTabEffectTag);
    if (!on) {
        if (effect) effect->removeFromParentAndCleanup(true);
        return;
    }
    // One effect per tab, however often it is asked for.
    if (!effect) UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite>(kEffectTemplate, tab);
}

void CEquipmentForgeLayer::OnBuddyClicked(int tag, unsigned int touchKind) {
    // Only touch kind 1 chooses a unit. The unit's existence is tested first, so a stale tag keeps
    // the present choice instead of clearing it to -1.
    if (touchKind != 1) return;
    const stl::shared_ptr<QMHeroUnit> hero = equipmentforge_detail::LeadHero();
    if (hero && tag >= 0 && hero->get_EquipableUnit(static_cast<unsigned>(tag))) setChoosedBuddyId(tag);
}

// Hides all the views in spite of its name. The tab handlers call it first and then show the one
// view they stand for.
void CEquipmentForgeLayer::VisibleAll() {
    if (m_pGemLayer) m_pGemLayer->setVisible(false);
    if (cocos2d::CCNode* view = NodeUtil::getDeepChildByTag(this, kForgeViewTag)) view->setVisible(false);
    if (m_pAdvancedLayer) m_pAdvancedLayer->setVisible(false);
}

// ---- events ----

void CEquipmentForgeLayer::OnMoneyChanged(MoneyClassify kind, int value, int change) {
    // The gem view gets every kind of money, before the filter below, which knows displays for
    // gold and copper only.
    if (m_pGemLayer) m_pGemLayer->OnMoneyChanged(kind, value, change);
    IconValueCtl* display = kind == MoneyClassify_Gold ? m_pGold : kind == MoneyClassify_Copper ? m_pCopper : nullptr;
    if (display) {
        display->setString(MoneyConvert(value));
        if (change < 0) display->blink();
    }
    // The colours of the prices and the needed amounts depend on the balance, so the detail part
    // is refreshed after each change.
    updateEquipmentData();
}

void CEquipmentForgeLayer::OnWalletChanged(QMWallet* wallet, WalletEvent kind, long slot) {
    using namespace equipmentforge_detail;
    if (!wallet) return;
    // The gem view is told before the filters below, as it may care about slots and wallets that
    // this view ignores.
    if (m_pGemLayer) m_pGemLayer->OnWalletChanged(wallet, kind, slot);
    if (kind == WalletEvent_Cleared) {
        // A cleared wallet is let go when it is the bound one, and nothing is redrawn. Showing the
        // screen or choosing a unit binds a wallet again.
        if (m_pWallet.get() == wallet) bindWallet(stl::shared_ptr<QMWallet>());
        return;
    }
    if (kind != WalletEvent_Slots || slot > static_cast<long>(kLastOrdinarySlot)) return;
    // The comparison must come before the grid refresh at the end, which overwrites m_nHoleCount
    // with the new count. A piece that goes from 1 hole to 3 reports 2 gained. The wording depends
    // on the new total, not on the gain.
    if (slot == m_nChoosedEquip && slot >= 0 && static_cast<unsigned long>(slot) < wallet->get_SlotCount()) {
        const stl::shared_ptr<QMGoods> goods = (*wallet)[static_cast<unsigned long>(slot)];
        if (goods && goods->item && static_cast<int>(goods->item->InlaySlotCount) > m_nHoleCount) {
            const int gained = static_cast<int>(goods->item->InlaySlotCount) - m_nHoleCount;
            XString text;
            text.Format(__language_translate_format_utf8(goods->item->InlaySlotCount == 1 ? "装备获得%d个孔槽"
                                                                                          : "装备获得%d个可开孔的孔槽"),
                        gained);
            Toast(text.c_str(), kHoleToastMode);
        }
    }
    updateEquipmentGrid();
}

void CEquipmentForgeLayer::OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent kind, int) {
    // Other kinds than a plain change send the choice back to unit 0. A hidden screen only notes
    // this, so that it does not bind a wallet while nobody looks at it; setVisible carries it out
    // later.
    if (kind == BuddyEvent_Changed) return;
    if (isVisible())
        setChoosedBuddyId(0);
    else
        m_bResetPending = true;
}

void CEquipmentForgeLayer::OnEquipClicked(cocos2d::CCNode* cell, void*) {
    CLeadInfoLayer::Close(nullptr);
    // The tag is the slot number minus one. The data argument is ignored, so the buy button of a
    // cell chooses the slot just as a click on the cell does.
    if (cell) setChooseEquip(cell->getTag() + 1);
}

// ---- buttons ----

void CEquipmentForgeLayer::btnForgeCallback(cocos2d::CCObject*) {
    using namespace equipmentforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (m_nChoosedEquip <= 0 || m_nChoosedBuddy < 0 || !hero) return;
    const stl::shared_ptr<QMEquipableUnit> unit = hero->get_EquipableUnit(static_cast<unsigned>(m_nChoosedBuddy));
    if (!unit) return;
    // Sends the forge request for the chosen unit and slot, with the gold option as its last
    // argument. A refused request plays neither effect nor sound. Nothing is redrawn here: the
    // figures follow from wallet and money events, and the outcome is played by PlayAnimate.
    if (!unit->Wallet_ForgeGoods(static_cast<unsigned>(m_nChoosedEquip), WalletSynch_Silent,
                                 static_cast<unsigned>(m_nGoldFlag)))
        return;
    if (m_pEffectAnchor)
        ShapeFunction::AddDelayRemoveShape(m_pEffectAnchor, UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(kForgeEffectImage),
                                           cocos2d::CCPoint(0, 0), 0, 1, false);
    PlaySound("Sound/Forge");
}

void CEquipmentForgeLayer::btnGoToForge(cocos2d::CCObject*) {
    VisibleAll();
    if (cocos2d::CCNode* view = NodeUtil::getDeepChildByTag(this, kForgeViewTag)) view->setVisible(true);
    SetForgeNotifyVisible();
}

void CEquipmentForgeLayer::btnAdvanced(cocos2d::CCObject*) {
    if (!m_pAdvancedLayer) {
        m_pAdvancedLayer =
            UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentAdvancedLayer>(kAdvancedLayoutPath, this);
        // Returns before VisibleAll, so the view on screen stays when the advance view cannot be
        // built.
        if (!m_pAdvancedLayer) return;
        m_pAdvancedLayer->setVisible(false);
    }
    VisibleAll();
    // The slot is handed over before the view is shown, as updateEquipmentData passes it on only
    // to a view that is already visible.
    m_pAdvancedLayer->setChoosedEquipId(m_nChoosedEquip);
    m_pAdvancedLayer->setVisible(true);
    equipmentforge_detail::SetMainEffect(9, false);
    SetAdvancedNotifyVisible();
}

void CEquipmentForgeLayer::btnGoToGemCallback(cocos2d::CCObject*) {
    if (!m_pGemLayer) {
        m_pGemLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentGemLayer>(kGemLayoutPath, this);
        if (!m_pGemLayer) return;
    }
    VisibleAll();
    m_pGemLayer->SetParent(this);
    // The gem and compose tabs share one layer. The flag tells it which of the two to show, and
    // the slot goes along because a hidden layer does not follow the choice.
    m_pGemLayer->ShowCompose(false, m_nChoosedEquip);
    m_pGemLayer->setVisible(true);
    SetGemNotifyVisible();
    equipmentforge_detail::SetMainEffect(10, false);
}

void CEquipmentForgeLayer::btnCompose(cocos2d::CCObject*) {
    if (!m_pGemLayer) {
        m_pGemLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CEquipmentGemLayer>(kGemLayoutPath, this);
        // As in the other tab handlers, a failed build leaves the present view untouched.
        if (!m_pGemLayer) return;
        m_pGemLayer->SetParent(this);
        m_pGemLayer->setVisible(false);
    }
    VisibleAll();
    m_pGemLayer->ShowCompose(true, m_nChoosedEquip);
    m_pGemLayer->setVisible(true);
    SetComposeNotifyVisible();
    equipmentforge_detail::SetMainEffect(11, false);
}

void CEquipmentForgeLayer::btnOpen(cocos2d::CCObject* sender) {
    CheckBoxButton* box = dynamic_cast<CheckBoxButton*>(sender);
    // Falls back to the check box in the layout when the sender is not one. If neither is found,
    // the gold option is switched off.
    if (!box) box = equipmentforge_detail::Find<CheckBoxButton>(this, kGoldCheckTag);
    m_nGoldFlag = box && box->getChecked() ? 1 : 0;
    // The option changes the shown rate and the gold price, so the figures are refreshed at once.
    // The next forge request uses the same flag.
    updateEquipmentGrid();
}

void CEquipmentForgeLayer::btnNothing(cocos2d::CCObject*) {}

}  // namespace Tessarine

/*
 * Drives the VIP screen: a row of level buttons, the capabilities and gift bag of one chosen
 * level, and the hero's charge progress towards the next level. The layer fills its nodes by tag
 * from the VIP tables, the lead hero and the VIP store. A tap on a level button passes through the
 * button's stored handler to the layer, and setInfo then redraws the details and remembers the
 * level that a purchase will ask for. The store answers later through its buy event, while a
 * change of the hero's VIP value rebuilds the buttons and the details. Hero events are heard
 * between showing and hiding the screen, store events from initAfterCreate until destruction.
 */
#include "ui/screens/shop/CVIPLayer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "extensions/CCScrollView.h"
#include "subject/QMStoreSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader_CustomController.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMStore.h"

namespace Tessarine {

namespace viplayer_detail {

typedef kdx_singlebyte::XString XString;
// A handler is removed by building an equal delegate from the same object and method, so adding
// and removing must use the same signature and method.
typedef KDX::Delegate<void(SingleValueClassify, int, int)> SingleValueHandler;
typedef KDX::Delegate<void(unsigned, unsigned)> BuyHandler;

const char* const kRequirementFormat = "累计充值%d元宝成为VIP%d";
const char* const kProgressFormat = "%d/%d";
const char* const kIncreaseFormat = "%+d";
const char* const kBought = "已购买";
const char* const kBuy = "购 买";
const char* const kConfirm = "确定";
const char* const kNoTexture = "VipInfoCtl::asynchIconShow cannot find texture";
const char* const kMissingPart = "CVIPLayer::initAfterCreate faild : cannot find node by tag[%d]";
// Buy results 2..8; every other refusal shows the empty text.
const char* const kBuyRefusals[] = {
    "购买失败！没有足够的元宝！", "购买失败！VIP等级不足!",   "购买失败！没有购买次数了！",   "购买失败!",
    "购买失败！付费失败！",       "购买失败！背包空间不足！", "购买失败！购买次数已经用尽！",
};
// Result 2 maps to entry 0 of the refusal texts, so new texts must be appended in the order of the
// result codes.
const unsigned kFirstRefusal = 2;
const unsigned kBoughtResult = 1;
const int kBgZOrder = -2;
const int kBgTag = -3;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const cocos2d::ccColor3B kGreen = {34, 195, 56};
const cocos2d::ccColor3B kBrown = {65, 34, 22};

// Gives an empty pointer while there is no app delegate or no hero, so callers test the result
// before reading values.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

QMVIPStore* VipStore() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getVIPStore() : nullptr;
}

// Badge picture of a list index; an empty entry falls back to entry 0.
XString BadgePath(unsigned long index) {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // The index arrives as unsigned long, which can be 64 bits wide; clamping keeps a huge index
    // from wrapping round to the badge of a low level.
    const uint32_t at = index > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<uint32_t>(index);
    XString path = mgr->get_VipLabelImgPath(at);
    if (path.IsEmpty()) path = mgr->get_VipLabelImgPath(0);
    return path;
}

// Puts the picture in as a background child. The negative z order draws it before the node's own
// content, so whatever the node shows stays on top.
void ShowBadgeBehind(cocos2d::CCNode* node, unsigned long index) {
    if (!node) return;
    const XString path = BadgePath(index);
    if (!path.IsEmpty())
        NodeUtil::createBgImageNoDelay(node, path.c_str(), kNoMargins, kBgZOrder, kBgTag, false);
}

// Swaps the picture of an existing sprite instead of adding a child. A node that is not a sprite,
// or a picture that cannot be loaded, leaves the old badge on show.
void ShowBadgeOn(cocos2d::CCNode* node, unsigned long index) {
    cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
    if (!sprite) return;
    const XString path = BadgePath(index);
    cocos2d::CCTexture2D* texture =
        path.IsEmpty() ? nullptr : cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) return;
    sprite->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    // setTexture keeps the sprite's old rectangle, so the rectangle is set to the full size of the
    // new picture; otherwise a badge of another size would be cropped or sampled outside its
    // edges.
    sprite->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
}

void SetText(cocos2d::CCNode* node, const XString& text) {
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) label->setString(text.c_str());
}

// Texts of vip_desc.csv are printf formats from a data file: they are used
// as formats only when they take what the screen passes (one of the listed
// argument lists), else shown as they are.
XString FormatDataText(const XString& format, const char* const* accepted, size_t count, bool& usable) {
    // The check runs on the translated text, because that is the string later used as the format
    // and a translation may carry other conversions than its source.
    const char* translated = __language_translate_format_utf8(format.c_str());
    usable = false;
    for (size_t i = 0; i < count && !usable; ++i)
        usable = __language_format_conversions_match(accepted[i], translated);
    // The text comes back in both cases; usable tells the caller whether it may be passed to
    // Format or must be shown unformatted.
    if (!usable) {
        cocos2d::CCLog("vip_desc format [%s] does not take the value and the colour kind", format.c_str());
        return XString(translated);
    }
    return XString(translated);
}

XString FormatNumber(const XString& format, int value, int colourKind) {
    // The accepted lists follow the argument order of the Format call below: nothing, the value,
    // or the value and then the colour kind. A format using fewer arguments is fine, since printf
    // ignores the surplus ones.
    static const char* const accepted[] = {"", "%d", "%d%d"};
    bool usable = false;
    const XString checked = FormatDataText(format, accepted, 3, usable);
    if (!usable) return checked;
    XString text;
    text.Format(checked.c_str(), value, colourKind);
    return text;
}

XString FormatText(const XString& format, const XString& value, int colourKind) {
    // Here the first argument is a char pointer, so a data text with %d in first place is refused;
    // formatting it would read the pointer as a number.
    static const char* const accepted[] = {"", "%s", "%s%d"};
    bool usable = false;
    const XString checked = FormatDataText(format, accepted, 3, usable);
    if (!usable) return checked;
    XString text;
    text.Format(checked.c_str(), value.c_str(), colourKind);
    return text;
}

// These kinds are read with GetStrValueForDesc, the others with GetValueForDesc, so a new text
// kind has to be added here and in the second loop of setInfo.
bool IsTextKind(int kind) {
    return kind == VIP_DESC_TEXT50 || kind == VIP_DESC_TEXT51 || kind == VIP_DESC_TEXT52;
}

CommonGrid* GridInScroll(cocos2d::CCNode* owner, int scrollTag, int gridTag) {
    return CommonGrid::FindInScroll(
        dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(owner, scrollTag)), gridTag);
}

// Copies the size the grid has at the moment of the call; both callers place the units first, so
// that the scroll area matches the finished list.
void FitScroll(cocos2d::CCNode* owner, int scrollTag, CommonGrid* grid) {
    cocos2d::CCNode* scroll = NodeUtil::getDeepChildByTag(owner, scrollTag);
    if (scroll && grid) scroll->setContentSize(grid->getContentSize());
}

// A bought gift also disables the button, so no second request can start from it until another
// level's state enables it again.
void ShowBuyButton(cocos2d::CCNode* owner, bool bought) {
    CMenuTTFLabel* button =
        dynamic_cast<CMenuTTFLabel*>(NodeUtil::getDeepChildByTag(owner, CVIPLayer::kBuyButtonTag));
    if (!button) return;
    button->setString(__language_translate_utf8(bought ? kBought : kBuy));
    button->setEnabled(!bought);
}

}  // namespace viplayer_detail

// ---- VipBtnUnitCtl ----

const char* const VipBtnUnitCtl::kChooseFrameTemplate = "choose_frame";

VipBtnUnitCtl::VipBtnUnitCtl() : enabled(true), target(nullptr), handler(nullptr), chosen(false) {
    // The click flags are added to those already set, so touch kinds the base class asked for stay
    // on.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

VipBtnUnitCtl::~VipBtnUnitCtl() {}

VipBtnUnitCtl* VipBtnUnitCtl::create() {
    VipBtnUnitCtl* button = new VipBtnUnitCtl();
    if (button->init()) {
        button->autorelease();
        return button;
    }
    cocos2d::CCReleaseFailedInit(button);
    return nullptr;
}

// The index counts from 0, so index 0 is the badge of level 1.
void VipBtnUnitCtl::SetUnit(unsigned int index) {
    cocos2d::CCNode* badge = NodeUtil::getDeepChildByTag(this, kBadgeTag);
    if (!badge) return;
    viplayer_detail::ShowBadgeBehind(badge, index);
    badge->setVisible(true);
}

// The frame is built from its template at the first choice and afterwards only shown or hidden, so
// buttons that are never chosen carry no frame node. The flag is stored even when the template
// yields no frame.
void VipBtnUnitCtl::setChoose(bool choose) {
    chosen = choose;
    cocos2d::CCNode* frame = getChildByTag(kChooseFrameTag);
    if (choose && !frame) {
        frame = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonSprite9>(kChooseFrameTemplate,
                                                                                       nullptr);
        if (!frame) return;
        // The size is taken once, when the frame is made; a button resized later would keep the
        // old frame size.
        frame->setContentSize(getContentSize());
        frame->setAnchorPoint(cocos2d::CCPoint(0, 0));
        frame->setPosition(cocos2d::CCPoint(0, 0));
        addChild(frame, kChooseFrameZOrder, kChooseFrameTag);
    }
    if (frame) frame->setVisible(choose);
}

bool VipBtnUnitCtl::getEnable() {
    return enabled;
}

void VipBtnUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

// The layer is stored without being retained, so the target must outlive the button or be replaced
// by null, which the touch handler checks for.
void VipBtnUnitCtl::setTarget(CVIPLayer* newTarget, Handler newHandler) {
    target = newTarget;
    handler = newHandler;
}

unsigned int VipBtnUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                 cocos2d::CCTouch*) {
    // Taken before the handler runs: it may rebuild the list.
    const unsigned int taken = event & getTouchFlags();
    // A disabled button skips the handler, but the event is still reported as taken according to
    // the touch flags.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && getEnable() && target && handler)
        (target->*handler)(this);
    return taken;
}

// ---- VipInfoCtl ----

VipInfoCtl::VipInfoCtl() {}

VipInfoCtl::~VipInfoCtl() {}

VipInfoCtl* VipInfoCtl::create() {
    VipInfoCtl* line = new VipInfoCtl();
    if (line->init()) {
        line->autorelease();
        return line;
    }
    cocos2d::CCReleaseFailedInit(line);
    return nullptr;
}

// The text appears at once, while the icon is loaded in the background and set by asynchIconShow.
// With an empty path no load is started and the icon node stays as the template made it.
void VipInfoCtl::setData(const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& iconPath,
                         int colourKind) {
    using namespace viplayer_detail;
    if (cocos2d::CCLabelTTF* label =
            dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kTextTag))) {
        label->setColor(colourKind == kGreenColourKind ? kGreen : kBrown);
        label->setString(text.c_str());
    }
    if (iconPath.IsEmpty()) return;
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        iconPath.c_str(), this, callfuncO_selector(VipInfoCtl::asynchIconShow));
}

// Shows the growth against the level below with its sign: 2 reads "+2". Zero hides the label,
// which is how lines without an increase are drawn.
void VipInfoCtl::setNumber(int number) {
    using namespace viplayer_detail;
    cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, kIncreaseTag);
    if (!label) return;
    if (number == 0) {
        label->setVisible(false);
        return;
    }
    XString text;
    text.Format(kIncreaseFormat, number);
    SetText(label, text);
    label->setVisible(true);
}

// Receives the loaded texture as its argument. A failed load arrives as null and is logged, and
// the line then stands without a new icon.
void VipInfoCtl::asynchIconShow(cocos2d::CCObject* object) {
    cocos2d::CCTexture2D* texture = dynamic_cast<cocos2d::CCTexture2D*>(object);
    if (!texture) {
        cocos2d::CCLog("%s", viplayer_detail::kNoTexture);
        return;
    }
    cocos2d::CCSprite* icon = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(this, kIconTag));
    if (!icon) return;
    icon->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    // As with the badges, the rectangle must follow the new texture, because setTexture does not
    // change it.
    icon->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
    icon->setVisible(true);
}

// ---- CVIPLayer ----

const char* const CVIPLayer::kLayoutPath = "ui/config/ui_config_vip.xml";
const char* const CVIPLayer::kButtonTemplate = "vip_btn_unit";
const char* const CVIPLayer::kInfoTemplate = "vip_desc";
const char* const CVIPLayer::kButtonCtlType = "vip_btn_unit_ctl";
const char* const CVIPLayer::kInfoCtlType = "vip_info_ctl";

// Level 1 is the first selection, since record 0 of the capability table is the base that the
// levels are compared with.
CVIPLayer::CVIPLayer()
    : m_pLevelGrid(nullptr), m_ulSelected(1), m_pSubscribedHero(), m_bStoreSubscribed(false) {
    // The layout (and the templates it names) may hold the two controls.
    registerLoaders();
}

// The store is looked up again because it is not owned here and may already be gone; the flag
// avoids removing a handler that was never added.
CVIPLayer::~CVIPLayer() {
    unsubscribeHero();
    if (m_bStoreSubscribed) {
        if (QMVIPStore* store = viplayer_detail::VipStore())
            store->buyEvent -= viplayer_detail::BuyHandler(this, &CVIPLayer::OnBuyVIPGift);
    }
}

CVIPLayer* CVIPLayer::create() {
    CVIPLayer* layer = new CVIPLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Runs from the constructor, so both control types are known before create() calls init().
void CVIPLayer::registerLoaders() {
    // The element table of the layout manager is the engine's; the screen's
    // own controls join it here, once per manager.
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    if (!mgr->getXmlLoader(kButtonCtlType))
        mgr->registXmlLoader(kButtonCtlType, CTypeXmlLoader<VipBtnUnitCtl>::create());
    if (!mgr->getXmlLoader(kInfoCtlType))
        mgr->registXmlLoader(kInfoCtlType, CTypeXmlLoader<VipInfoCtl>::create());
}

// A missing level grid is logged but does not fail the screen: setVipBtnList then does nothing,
// and the details and progress are still filled.
bool CVIPLayer::initAfterCreate() {
    using namespace viplayer_detail;
    m_pLevelGrid = nullptr;
    cocos2d::extension::CCScrollView* scroll =
        dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kLevelScrollTag));
    cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
    if (!scroll) {
        cocos2d::CCLog(kMissingPart, kLevelScrollTag);
    } else if (!container) {
        cocos2d::CCLog(kMissingPart, kLevelContainerTag);
    } else {
        m_pLevelGrid = dynamic_cast<CommonGrid*>(container);
        // The scroll container may itself be the level grid or may hold it as a descendant, so the
        // tag is compared first and the children are searched after that.
        if (!m_pLevelGrid || m_pLevelGrid->getUITag() != kLevelGridTag)
            m_pLevelGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(container, kLevelGridTag));
        if (!m_pLevelGrid) cocos2d::CCLog(kMissingPart, kLevelGridTag);
    }
    if (QMVIPStore* store = VipStore()) {
        store->buyEvent += BuyHandler(this, &CVIPLayer::OnBuyVIPGift);
        m_bStoreSubscribed = true;
    }
    initVip();
    reset();
    return true;
}

// Refreshes the content before the base class shows the layer. Opening the screen leads back to
// the hero's own level, whatever level was on show before. Without a hero the old content stays.
void CVIPLayer::setVisible(bool visible) {
    if (visible) {
        if (const stl::shared_ptr<QMHeroUnit> hero = viplayer_detail::LeadHero()) {
            subscribeHero();
            setInfo(hero->get_SingleValue(SVC_Vip));
            reset();
            initVip();
        }
    } else {
        unsubscribeHero();
    }
    CommonFullScreenFuncLayer::setVisible(visible);
}

void CVIPLayer::subscribeHero() {
    using namespace viplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // The lead hero can be replaced by another object between two showings; the handler is taken
    // off the earlier one so that its changes no longer redraw this screen.
    const stl::shared_ptr<QMHeroUnit> previous = m_pSubscribedHero.lock();
    if (previous && previous.get() != hero.get())
        previous->singleValueEvent -= SingleValueHandler(this, &CVIPLayer::onSingleValueChanged);
    hero->singleValueEvent += SingleValueHandler(this, &CVIPLayer::onSingleValueChanged);
    m_pSubscribedHero = hero;
}

void CVIPLayer::unsubscribeHero() {
    using namespace viplayer_detail;
    if (const stl::shared_ptr<QMHeroUnit> hero = m_pSubscribedHero.lock())
        hero->singleValueEvent -= SingleValueHandler(this, &CVIPLayer::onSingleValueChanged);
    // The hero is held weakly, so this screen does not keep it alive. If it has already gone,
    // lock() is empty and there is nothing left to unsubscribe.
    m_pSubscribedHero = stl::weak_ptr<QMHeroUnit>();
}

cocos2d::SEL_MenuHandler CVIPLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it knows wins over the same name below. The null
    // check must come before the strcmp calls.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(CVIPLayer::btnCallback);
    if (std::strcmp(name, "btnLevel") == 0) return menu_selector(CVIPLayer::btnLevelInfoCallback);
    if (std::strcmp(name, "btnCharge") == 0) return menu_selector(CVIPLayer::btnRechargeCallback);
    if (std::strcmp(name, "btnVIPAward") == 0) return menu_selector(CVIPLayer::btnAwardCallback);
    if (std::strcmp(name, "btnMarket") == 0) return menu_selector(CVIPLayer::btnMarketCallback);
    if (std::strcmp(name, "btnBuy") == 0) return menu_selector(CVIPLayer::btnBuyGiftCallback);
    return nullptr;
}

void CVIPLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node || node->getTag() != kCloseSenderTag) return;
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, true);
}

void CVIPLayer::btnLevelInfoCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* clicked = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!clicked) return;
    if (m_pLevelGrid) {
        // Compares by pointer, so at most one button ends up chosen and the frames of the others
        // are hidden.
        for (cocos2d::CCNode* node : m_pLevelGrid->getUnits())
            if (VipBtnUnitCtl* button = dynamic_cast<VipBtnUnitCtl*>(node))
                button->setChoose(button == clicked);
    }
    const int tag = clicked->getTag();
    // The tag counts from 0 and the levels from 1: tag 0 opens level 1, tag 4 level 5. A negative
    // tag, the cocos2d default for an untagged node, is ignored; cast to unsigned it would become
    // a huge level.
    if (tag >= 0) setInfo(static_cast<unsigned long>(tag) + 1);
}

void CVIPLayer::btnRechargeCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->openChargeInputDialog();
}

void CVIPLayer::btnAwardCallback(cocos2d::CCObject*) {}

void CVIPLayer::btnMarketCallback(cocos2d::CCObject*) {
    // The main layer's store button opens the store through its own getter.
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->btnOpenStoreCallback(nullptr);
}

// Asks for the gift of the level on show, not of the hero's level. The outcome comes back through
// OnBuyVIPGift.
void CVIPLayer::btnBuyGiftCallback(cocos2d::CCObject*) {
    if (QMVIPStore* store = viplayer_detail::VipStore())
        store->RequestBuyGoods(static_cast<unsigned>(m_ulSelected));
}

// Rebuilds what depends on the hero's level: the badge, the button list and the details. The new
// buttons start without a choice frame, and the details go back to the hero's level.
void CVIPLayer::reset() {
    using namespace viplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const uint32_t vip = hero->get_SingleValue(SVC_Vip);
    if (cocos2d::CCNode* badge = NodeUtil::getDeepChildByTag(this, kHeroBadgeTag)) {
        if (vip == 0) {
            badge->setVisible(false);
        } else {
            // Badge index n is level n + 1, as on the level buttons.
            ShowBadgeBehind(badge, vip - 1);
            badge->setVisible(true);
        }
    }
    setVipBtnList();
    setInfo(vip);
}

void CVIPLayer::setVipBtnList() {
    if (!m_pLevelGrid) return;
    m_pLevelGrid->clear();
    const std::vector<VipCapability>& records = theAtt.vipCapabilities;
    size_t count = records.size();
    if (count == kFullTableRecords) --count;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (size_t i = 0; i < count; ++i) {
        VipBtnUnitCtl* button = mgr->createNodeFromCommonCtlName<VipBtnUnitCtl>(kButtonTemplate, nullptr);
        if (!button) continue;
        // Button i stands for level i + 1, the same step that btnLevelInfoCallback adds to the
        // tag.
        button->SetUnit(static_cast<unsigned int>(i));
        button->setTarget(this, &CVIPLayer::btnLevelInfoCallback);
        m_pLevelGrid->addUnit(button, m_pLevelGrid->getUnitCount(), static_cast<unsigned int>(i), false);
    }
    m_pLevelGrid->placeUnits(true);
    viplayer_detail::FitScroll(this, kLevelScrollTag, m_pLevelGrid);
}

// Redraws the details of one level by comparing its record with the level below and with record 0.
// Hero level 0 shows level 1, as there is no gift or gain to show for the base record.
void CVIPLayer::setInfo(unsigned long level) {
    using namespace viplayer_detail;
    const std::vector<VipCapability>& records = theAtt.vipCapabilities;
    const unsigned long selected = level == 0 ? 1 : level;
    // Record 0 is the base, so a table of 11 records covers levels 1 to 10. A level outside the
    // table, or an empty table, leaves the former selection and its details in place, and the
    // record reads below stay in range.
    if (selected >= records.size()) return;
    m_ulSelected = selected;

    // The icons are hidden first because the new bag may hold fewer items than the last one, or
    // none.
    for (int i = 0; i < kGiftIconCount; ++i)
        if (cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(this, kGiftIconFirstTag + i))
            icon->setVisible(false);
    CommonGrid* grid = GridInScroll(this, kInfoScrollTag, kInfoGridTag);
    if (!grid) return;
    grid->clear();

    const size_t last = records.size() - 1;
    const VipCapability& cur = records[std::min<size_t>(selected, last)];
    const VipCapability& prev = records[std::min<size_t>(selected - 1, last)];
    const VipCapability& base = records[0];
    const std::vector<VipCapabilityDesc>& rows = theAtt.vipCapabilityDescs;
    const int lastRow =
        std::min(static_cast<int>(std::min<size_t>(rows.size(), 0x7FFFFFFF)) - 1, kLastDescRow);
    auto rowAt = [&rows](int i) -> const VipCapabilityDesc& {
        return rows[std::min(static_cast<size_t>(i), rows.size() - 1)];
    };

    // The running position is shared by both passes and advanced by the insert methods, so new
    // capabilities stand above the texts and changed values.
    unsigned int index = 0;
    // Capabilities the level opens: new since the level below.
    for (int i = lastRow; i >= 0; --i) {
        const VipCapabilityDesc& row = rowAt(i);
        if (IsTextKind(row.kind) || row.kind > kLastDescRow) continue;
        const int value = cur.GetValueForDesc(row.kind);
        // New means 0 at the level below and now neither 0 nor the base value. With 0 below and 3
        // here the line reads 3 with the new mark; a row that already had a value is left to the
        // second pass.
        if (value != 0 && value != base.GetValueForDesc(row.kind) && prev.GetValueForDesc(row.kind) == 0)
            insertNumberLine(grid, index, i, value, 0, true);
    }
    // The level's texts, then the capabilities that grew or changed.
    for (int i = 0; i < lastRow; ++i) {
        const VipCapabilityDesc& row = rowAt(i);
        if (row.kind == VIP_DESC_TEXT52) {
            std::vector<XString> parts;
            _kdxSplitStringA(cur.GetStrValueForDesc(row.kind).c_str(), "&", parts, 1);
            // One text can hold several lines joined by "&": "A&B" gives two lines, and empty
            // pieces are dropped.
            for (const XString& part : parts)
                if (!part.IsEmpty()) insertTextLine(grid, index, i, part);
        } else if (row.kind == VIP_DESC_TEXT50 || row.kind == VIP_DESC_TEXT51) {
            const XString text = cur.GetStrValueForDesc(row.kind);
            if (!text.IsEmpty()) insertTextLine(grid, index, i, text);
        } else {
            const int value = cur.GetValueForDesc(row.kind);
            const int before = prev.GetValueForDesc(row.kind);
            // Skips what the level lacks, what equals the base, what the first pass has listed (0
            // below) and what did not change, so no number row appears twice.
            if (value == 0 || value == base.GetValueForDesc(row.kind) || before == 0 || before == value)
                continue;
            // From 3 to 5 the line shows 5 with "+2" and no mark. From 5 to 3 it shows 3 with the
            // mark and no increase, since a lower value may be a change worth showing but not a
            // gain.
            if (before < value)
                insertNumberLine(grid, index, i, value, value - before, false);
            else
                insertNumberLine(grid, index, i, value, 0, true);
        }
    }
    grid->placeUnits(true);
    FitScroll(this, kInfoScrollTag, grid);

    XString requirement;
    // The argument order is fixed by the format: the gold first, then the level. With 500 gold at
    // level 3 it reads "累计充值500元宝成为VIP3".
    requirement.Format(__language_translate_format_utf8(kRequirementFormat), static_cast<int>(cur.chargeGold),
                       static_cast<int>(selected));
    SetText(NodeUtil::getDeepChildByTag(this, kRequirementTag), requirement);
    // Badge pictures count from 0; selected is at least 1 here, so the subtraction cannot wrap.
    ShowBadgeOn(NodeUtil::getDeepChildByTag(this, kSelectedBadgeTag), selected - 1);

    // The level's gift bag: its contents, its price and whether it was bought.
    const stl::shared_ptr<QMGoods> gift = QMGoods::make(cur.guid41);
    // The contents are read from the drop list of the gift's item, so an item with another kind of
    // effector has nothing to show here.
    const Item_Drop_Effector* drop =
        gift && gift->item ? dynamic_cast<const Item_Drop_Effector*>(gift->item->m_pEffector.get()) : nullptr;
    if (!drop || drop->Items.empty()) return;
    if (IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kGiftPriceTag)))
        price->setValue(cur.value58);
    int icon = 0;
    for (const ItemCountDroprate& entry : drop->Items) {
        if (icon >= kGiftIconCount) break;
        const stl::shared_ptr<QMGoods> goods = QMGoods::make(entry.GuidItem);
        if (!goods) continue;
        ItemIconCtl* cell =
            dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kGiftIconFirstTag + icon));
        // Counted before the cell is tested, so a cell missing from the layout uses up its place
        // and the following items keep theirs. An item that cannot be made was skipped earlier and
        // leaves no gap.
        ++icon;
        if (!cell) continue;
        // A single item is passed as count 0 and a stack of 5 as 5.
        cell->setItemAtt(goods->item, entry.ItemCount > 1 ? entry.ItemCount : 0);
        cell->setIconClassify(0);
        cell->setVisible(true);
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const uint32_t buyTime = hero && hero->vipStoreSubject
                                 ? hero->vipStoreSubject->GetBuyTime(static_cast<unsigned>(selected))
                                 : QMSubjectVIPBag::c_NeverBought;
    ShowBuyButton(this, buyTime == 0);
}

// Builds one capability line from its template and adds it at index. The caller's index moves on
// only when the grid accepts the line, which keeps the positions free of gaps.
void CVIPLayer::insertNumberLine(CommonGrid* grid, unsigned int& index, int rowIndex, int value, int increase,
                                 bool mark) {
    using namespace viplayer_detail;
    const std::vector<VipCapabilityDesc>& rows = theAtt.vipCapabilityDescs;
    if (rows.empty()) return;
    const VipCapabilityDesc& row = rows[std::min(static_cast<size_t>(rowIndex), rows.size() - 1)];
    VipInfoCtl* line =
        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<VipInfoCtl>(kInfoTemplate, nullptr);
    if (!line) return;
    // setInfo never passes 0, so the unformatted branch is reached by negative values alone.
    const XString text = value < 1 ? row.text1 : FormatNumber(row.text1, value, row.value);
    line->setData(text, row.text2, row.value);
    line->setNumber(increase);
    if (cocos2d::CCNode* newMark = NodeUtil::getDeepChildByTag(line, VipInfoCtl::kNewMarkTag))
        newMark->setVisible(mark);
    if (grid->addUnit(line, index, index, false)) ++index;
}

// The counterpart for text kinds: the string fills the row's format, no increase is shown and the
// line carries the new mark.
void CVIPLayer::insertTextLine(CommonGrid* grid, unsigned int& index, int rowIndex,
                               const kdx_singlebyte::XString& value) {
    using namespace viplayer_detail;
    const std::vector<VipCapabilityDesc>& rows = theAtt.vipCapabilityDescs;
    if (rows.empty()) return;
    const VipCapabilityDesc& row = rows[std::min(static_cast<size_t>(rowIndex), rows.size() - 1)];
    VipInfoCtl* line =
        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<VipInfoCtl>(kInfoTemplate, nullptr);
    if (!line) return;
    const XString text = value.IsEmpty() ? row.text1 : FormatText(row.text1, value, row.value);
    line->setData(text, row.text2, row.value);
    line->setNumber(0);
    if (cocos2d::CCNode* newMark = NodeUtil::getDeepChildByTag(line, VipInfoCtl::kNewMarkTag))
        newMark->setVisible(true);
    if (grid->addUnit(line, index, index, false)) ++index;
}

// Fills the badges of the present and the next level and the charge progress. It gives false when
// the present badge node or the hero is missing; both callers ignore the result.
bool CVIPLayer::initVip() {
    using namespace viplayer_detail;
    cocos2d::CCNode* current = NodeUtil::getDeepChildByTag(this, kCurrentBadgeTag);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!current || !hero) return false;
    const uint32_t vip = hero->get_SingleValue(SVC_Vip);
    // At level 0 there is no badge of its own, and vip - 1 would wrap, so the sprite keeps its
    // layout picture. The next badge uses vip itself as the index, which is level vip + 1.
    if (vip > 0) ShowBadgeOn(current, vip - 1);
    ShowBadgeOn(NodeUtil::getDeepChildByTag(this, kNextBadgeTag), vip);
    // The clamp leaves room for the + 1, so the level passed on never exceeds the largest int.
    const VipCapability* next =
        theAtt.GetVipCapability(static_cast<int>(std::min<uint32_t>(vip, 0x7FFFFFFEu) + 1));
    const int need = next ? next->chargeGold : 0;
    // Without a next record, or with no charge asked for, the bar and its labels are left alone;
    // this also keeps the division below from having a zero divisor.
    if (need < 1) return true;
    const int charged = _kdxClampToInt32(static_cast<long long>(hero->get_SingleValue(SVC_TotalGold)));
    // Past the last level the charge is above the last threshold: the bar is full, nothing is left.
    const float percent = std::min(100.0f, static_cast<float>(charged) / static_cast<float>(need) * 100.0f);
    if (cocos2d::CCProgressTimer* bar =
            dynamic_cast<cocos2d::CCProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag))) {
        // A fill still running from an earlier call is stopped, otherwise two actions would set
        // the bar's percentage in turn.
        bar->stopAllActions();
        bar->runAction(cocos2d::CCProgressFromTo::create(kProgressSeconds, 0.0f, percent));
    }
    XString progress;
    progress.Format(kProgressFormat, charged, need);
    SetText(NodeUtil::getDeepChildByTag(this, kProgressLabelTag), progress);
    if (IconValueCtl* left =
            dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kStillToChargeTag)))
        left->setValue(std::max(0, need - charged));
    return true;
}

void CVIPLayer::OnBuyVIPGift(unsigned int level, unsigned int result) {
    using namespace viplayer_detail;
    // Only the level bought is marked; another level on show keeps its button
    // and reads the bought state when the player turns to that level.
    if (result == kBoughtResult) {
        if (level == m_ulSelected) ShowBuyButton(this, true);
        return;
    }
    const size_t refusals = sizeof(kBuyRefusals) / sizeof(kBuyRefusals[0]);
    // Result 3 takes entry 1 and result 8 the last entry, 6. Result 0 and anything above 8 open
    // the box with empty text.
    const char* text = result >= kFirstRefusal && result - kFirstRefusal < refusals
                           ? __language_translate_utf8(kBuyRefusals[result - kFirstRefusal])
                           : "";
    if (MessageLayer* box = MessageLayer::create(text, 1, nullptr))
        box->setBtnText(1, __language_translate_utf8(kConfirm));
}

// Other hero values change often and do not affect the list, so the rebuild is kept to the VIP
// value.
void CVIPLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    if (kind == SVC_Vip) reset();
}

}  // namespace Tessarine

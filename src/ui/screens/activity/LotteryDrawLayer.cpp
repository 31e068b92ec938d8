/*
 * Holds the two lottery wheels in one container, shows one of them at a time and keeps the gold
 * and copper figures in step with the hero. A tab press goes to switchChildLayer, which builds the
 * wheel if needed and asks its subject to synchronise. The reply comes back through showLuxury or
 * showNormal, which settle the visible wheel and the active tab. The money figures follow an event
 * subscription that has to be removed before the layer dies, so the destructor calls unsubscribe.
 */
#include "ui/screens/activity/LotteryDrawLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "subject/QMLotteryDrawSubject.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/LotteryWheelLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace lotterydraw_detail {

const char kNoHeroLog[] = "PetHatchLayer::initAfterCreate() failed: LeadPlayer is null";
const char kMissingLog[] = "CLotteryDrawLayer::initAfterCreate faild : cannot find node by tag[%d]";

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    // Null covers both a missing tag and a node of another type, so a wrong layout shows up as a
    // missing part.
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// A wheel built from its layout into the container, hidden until asked for.
template <class T>
T* BuildWheel(CLotteryDrawLayer* container, const char* path, int tag) {
    T* wheel = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, container);
    // On failure the caller's member stays null, and the next request tries to build again.
    if (!wheel) return nullptr;
    wheel->setTag(tag);
    wheel->setVisible(false);
    return wheel;
}

}  // namespace lotterydraw_detail

const char* const CLotteryDrawLayer::kLayoutPath = "ui/config/activity/ui_config_activity_lotterydraw_layer.xml";

CLotteryDrawLayer::CLotteryDrawLayer()
    : m_pTabs(nullptr), m_pGold(nullptr), m_pCopper(nullptr), m_pLuxuryLayer(nullptr), m_pNormalLayer(nullptr) {}

// The hero's event holds a delegate to this layer and would otherwise call into a destroyed
// object.
CLotteryDrawLayer::~CLotteryDrawLayer() { unsubscribe(); }

CLotteryDrawLayer* CLotteryDrawLayer::create() {
    CLotteryDrawLayer* layer = new CLotteryDrawLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// If the hero is already gone, its event went with it and nothing has to be removed. The pointer
// is reset afterwards, so a second call does nothing.
void CLotteryDrawLayer::unsubscribe() {
    if (const stl::shared_ptr<QMHeroUnit> hero = m_wpMoneyHero.lock())
        hero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CLotteryDrawLayer::OnMoneyChanged);
    m_wpMoneyHero = stl::weak_ptr<QMHeroUnit>();
}

// Only a missing hero makes this fail. Missing nodes are logged, and the screen works without
// them, since later uses test the pointers.
bool CLotteryDrawLayer::initAfterCreate() {
    using namespace lotterydraw_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) {
        cocos2d::CCLog(kNoHeroLog);
        return false;
    }
    // Keeps a single tag, the last one found missing: without the tabs and the copper figure the
    // log names 1002.
    int missing = 0;
    m_pTabs = Find<CTabControlButton>(this, kTabsTag);
    if (!m_pTabs) missing = kTabsTag;
    m_pGold = Find<IconValueCtl>(this, kGoldTag);
    // The figures are filled here because the event only reports later changes.
    if (m_pGold)
        m_pGold->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Gold)));
    else
        missing = kGoldTag;
    m_pCopper = Find<IconValueCtl>(this, kCopperTag);
    if (m_pCopper)
        m_pCopper->setString(MoneyConvert(hero->GetCurrency(MoneyClassify_Copper)));
    else
        missing = kCopperTag;
    // Dropping any earlier subscription first leaves exactly one if this method runs again, so a
    // change is not handled twice.
    unsubscribe();
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CLotteryDrawLayer::OnMoneyChanged);
    m_wpMoneyHero = hero;
    // The bar shows the normal wheel's tab; its handler is not run twice.
    if (m_pTabs) m_pTabs->activateBtn(kNormalTab, false);
    // Builds and shows the normal wheel and asks for its state, so the screen opens with content
    // before the reply is in.
    switchChildLayer(kNormalTag);
    if (missing != 0) cocos2d::CCLog(kMissingLog, missing);
    return true;
}

cocos2d::SEL_MenuHandler CLotteryDrawLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    // The layout binds the tabs while it is built, before initAfterCreate
    // keeps the bar: look for it then.
    const bool tabs = m_pTabs || lotterydraw_detail::Find<CTabControlButton>(this, kTabsTag);
    if (tabs && std::strcmp(name, "tagLuxuryLotteryDraw") == 0)
        return menu_selector(CLotteryDrawLayer::tagLuxuryLotteryDrawCallback);
    if (tabs && std::strcmp(name, "tagNormalLotteryDraw") == 0)
        return menu_selector(CLotteryDrawLayer::tagNormalLotteryDrawCallback);
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

// The wheels forward their own back key here, so it closes the whole screen and not one wheel.
void CLotteryDrawLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// The figure is replaced by value, while delta is read only for its sign: a change of -5 blinks
// and one of +5 does not. Other currencies are ignored.
void CLotteryDrawLayer::OnMoneyChanged(MoneyClassify kind, int value, int delta) {
    IconValueCtl* icon = nullptr;
    if (kind == MoneyClassify_Gold)
        icon = m_pGold;
    else if (kind == MoneyClassify_Copper)
        icon = m_pCopper;
    if (!icon) return;
    icon->setString(MoneyConvert(value));
    if (delta < 0) icon->blink();
}

// Built at most once while it succeeds, then the same wheel is returned each time.
CLuxuryLotteryDrawLayer* CLotteryDrawLayer::buildLuxury() {
    if (!m_pLuxuryLayer)
        m_pLuxuryLayer = lotterydraw_detail::BuildWheel<CLuxuryLotteryDrawLayer>(
            this, CLuxuryLotteryDrawLayer::kLayoutPath, kLuxuryTag);
    return m_pLuxuryLayer;
}

CNormalLotteryDrawLayer* CLotteryDrawLayer::buildNormal() {
    if (!m_pNormalLayer)
        m_pNormalLayer = lotterydraw_detail::BuildWheel<CNormalLotteryDrawLayer>(
            this, CNormalLotteryDrawLayer::kLayoutPath, kNormalTag);
    return m_pNormalLayer;
}

// The two tabs differ: the normal wheel is shown at once and refreshed by the reply, while the
// luxury wheel is only built and waits, hidden, for showLuxury.
void CLotteryDrawLayer::switchChildLayer(int tag) {
    const stl::shared_ptr<QMHeroUnit> hero = lotterydraw_detail::LeadHero();
    if (tag == kNormalTag) {
        buildNormal();
        if (m_pLuxuryLayer) m_pLuxuryLayer->setVisible(false);
        if (m_pNormalLayer) m_pNormalLayer->setVisible(true);
        if (hero && hero->lotteryDrawSubject) hero->lotteryDrawSubject->SynchInfo();
    } else if (tag == kLuxuryTag) {
        buildLuxury();
        // The state reply decides which wheel shows.
        if (hero && hero->shootSunSubject) hero->shootSunSubject->SynchInfo();
    }
}

void CLotteryDrawLayer::showLuxury(bool open) {
    if (open) {
        // If the luxury wheel cannot be built, the visible wheel stays as it is.
        if (!buildLuxury()) return;
        if (m_pNormalLayer) m_pNormalLayer->setVisible(false);
        m_pLuxuryLayer->setVisible(true);
        return;
    }
    if (m_pLuxuryLayer) m_pLuxuryLayer->setVisible(false);
    // The fallback may have to build the normal wheel first. The tab is set back as well, because
    // the press had moved it to the luxury side.
    if (buildNormal()) m_pNormalLayer->setVisible(true);
    if (m_pTabs) m_pTabs->activateBtn(kNormalTab, false);
}

void CLotteryDrawLayer::showNormal() {
    // A reply does not build the wheel; it is ignored until switchChildLayer or showLuxury has
    // made one.
    if (!m_pNormalLayer) return;
    // One wheel at a time: a late reply must not lay the normal wheel over the luxury one.
    if (m_pLuxuryLayer) m_pLuxuryLayer->setVisible(false);
    if (m_pTabs) m_pTabs->activateBtn(kNormalTab, false);
    m_pNormalLayer->setVisible(true);
    m_pNormalLayer->InitData();
}

// Both flags are needed, as a wheel keeps its own visible flag while the container around it is
// hidden.
CLuxuryLotteryDrawLayer* CLotteryDrawLayer::visibleLuxury() {
    return isVisible() && m_pLuxuryLayer && m_pLuxuryLayer->isVisible() ? m_pLuxuryLayer : nullptr;
}

CNormalLotteryDrawLayer* CLotteryDrawLayer::visibleNormal() {
    return isVisible() && m_pNormalLayer && m_pNormalLayer->isVisible() ? m_pNormalLayer : nullptr;
}

void CLotteryDrawLayer::tagLuxuryLotteryDrawCallback(cocos2d::CCObject*) { switchChildLayer(kLuxuryTag); }

void CLotteryDrawLayer::tagNormalLotteryDrawCallback(cocos2d::CCObject*) { switchChildLayer(kNormalTag); }

}  // namespace Tessarine

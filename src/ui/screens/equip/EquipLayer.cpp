/*
 * Puts a character page into a container found by tag, once for the lead hero and once for another
 * player. The hero's panel builds its page on first use, keeps it and binds it again on each show;
 * it also follows the guild subject so that the guild name stays current. The other panel builds a
 * fresh page for each player it is given. In both, initAfterCreate has to find the container
 * first, since without it no page is built.
 */
#include "ui/screens/equip/EquipLayer.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCCommon.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/equip/BuddyEquipUnitLayer.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"

namespace Tessarine {

namespace equiplayer_detail {

// The buddy event the own panel refreshes with.
const int kRefreshEvent = 3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CommonLayer* FindContainer(cocos2d::CCNode* screen, int tag) {
    return dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(screen, tag));
}

// Item popups of the page open on the screen's parent.
void SetDescParents(BuddyEquipUnitLayer* page, cocos2d::CCNode* parent) {
    // getIcon may give null for an index, and such icons are passed over.
    for (int k = 0; k < BuddyEquipUnitLayer::kIconCount; ++k)
        if (ItemIconCtl* icon = page->getIcon(k)) icon->setDescLayerParent(parent);
}

}  // namespace equiplayer_detail

// ---- CEquipLayer ----

const char* const CEquipLayer::kLayoutPath = "ui/config/equip/ui_config_equip.xml";

CEquipLayer::CEquipLayer() : m_pContainer(nullptr), m_pPage(nullptr) {}

// Takes the handler off the stored subject, not off whatever subject the hero holds by then.
// Without this the subject would keep a delegate to a destroyed screen.
CEquipLayer::~CEquipLayer() {
    if (m_spGuildSubject)
        m_spGuildSubject->event -= QMGuildSubject::GuildEventT::DelegateType(this, &CEquipLayer::OnGuildChanged);
}

bool CEquipLayer::initAfterCreate() {
    using namespace equiplayer_detail;
    m_pContainer = FindContainer(this, kContainerTag);
    if (!m_pContainer) {
        cocos2d::CCLog("CEquipLayer::initAfterCreate faild : cannot find node by tag[%d]", kContainerTag);
        return false;
    }
    // The result is ignored on purpose of the return value: without a lead hero the screen still
    // initialises, and the next setVisible(true) tries the page again.
    updateBuddyUnits(stl::shared_ptr<QMBuddyUnit>(), static_cast<BuddyEvent>(kRefreshEvent), 0);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The check on m_spGuildSubject keeps a second run from subscribing twice, which would call
    // the handler twice for one event.
    if (hero && hero->guildSubject && !m_spGuildSubject) {
        m_spGuildSubject = hero->guildSubject;
        m_spGuildSubject->event += QMGuildSubject::GuildEventT::DelegateType(this, &CEquipLayer::OnGuildChanged);
    }
    // Comes after the page is built, because the link state is passed on to that page.
    setLinkTitleState(true);
    return true;
}

void CEquipLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Each show binds the page again, so a changed lead hero is picked up. Before initAfterCreate
    // has found the container, the call just returns false.
    if (visible)
        updateBuddyUnits(stl::shared_ptr<QMBuddyUnit>(),
                         static_cast<BuddyEvent>(equiplayer_detail::kRefreshEvent), 0);
}

void CEquipLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

bool CEquipLayer::updateBuddyUnits(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent, int) {
    using namespace equiplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_pContainer) return false;
    // The page is built once; later calls skip to BindUnit with the page already in the container.
    if (!m_pPage) {
        m_pPage = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<BuddyEquipUnitLayer>(
            BuddyEquipUnitLayer::kLayoutPath, m_pContainer);
        if (!m_pPage) {
            cocos2d::CCLog("CEquipLayer::updateBuddyUnits failed: cannot create BuddyEquipUnitLayer from[%s]",
                           BuddyEquipUnitLayer::kLayoutPath);
            return false;
        }
        // GetBuddyEquipUnitLayer finds the page by this tag, so without it the link state and
        // guild name would not reach the page.
        m_pPage->setTag(kPageTag);
        m_pContainer->reorderChild(m_pPage, 0);
    }
    m_pPage->BindUnit(hero);
    // Done on every refresh, so the icons take the parent the screen has at that moment.
    SetDescParents(m_pPage, getParent());
    hero->equipUnitIndex = 0;
    return true;
}

BuddyEquipUnitLayer* CEquipLayer::GetBuddyEquipUnitLayer() {
    if (!m_pContainer) return nullptr;
    return dynamic_cast<BuddyEquipUnitLayer*>(m_pContainer->getChildByTag(kPageTag));
}

// The titles switch even when there is no page; only the return value tells that the link button
// was not set.
bool CEquipLayer::setLinkTitleState(bool attributes) {
    if (cocos2d::CCNode* bagTitle = NodeUtil::getDeepChildByTag(this, kBagTitleTag))
        bagTitle->setVisible(!attributes);
    if (cocos2d::CCNode* attTitle = NodeUtil::getDeepChildByTag(this, kAttTitleTag))
        attTitle->setVisible(attributes);
    BuddyEquipUnitLayer* page = GetBuddyEquipUnitLayer();
    if (!page) return false;
    page->setLinkBtnState(attributes);
    return true;
}

void CEquipLayer::OnGuildChanged(GuildEvent event, int, const kdx_singlebyte::XString&) {
    using namespace equiplayer_detail;
    // Only these change the hero's guild name.
    if (event != GE_NoGuild && event != GE_Joined && event != GE_Dismissed) return;
    // The name is read from the hero, not from the event's text, so one path serves joining,
    // leaving and dismissal alike.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    BuddyEquipUnitLayer* page = GetBuddyEquipUnitLayer();
    if (hero && page) page->updateGuildName(hero->GetGuildName());
}

// ---- CTargetEquipLayer ----

const char* const CTargetEquipLayer::kLayoutPath = "ui/config/equip/ui_config_equip.xml";

CTargetEquipLayer::CTargetEquipLayer() : m_pContainer(nullptr), m_pPage(nullptr) {}

CTargetEquipLayer::~CTargetEquipLayer() {}

bool CTargetEquipLayer::initAfterCreate() {
    m_pContainer = equiplayer_detail::FindContainer(this, kContainerTag);
    if (!m_pContainer) {
        cocos2d::CCLog("CTargetEquipLayer::initAfterCreate faild : cannot find node by tag[%d]",
                       kContainerTag);
        return false;
    }
    return true;
}

void CTargetEquipLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

bool CTargetEquipLayer::showTargetEquip(const stl::shared_ptr<QMPlayerUnit>& player) {
    if (!player || !m_pContainer) return false;
    // One page at a time: an earlier player's page and its subscriptions go.
    if (m_pPage) {
        // The page is unbound before it is removed from the container. The pointer is then
        // cleared, so if the new page cannot be built, getPage gives null and not the removed one.
        m_pPage->UnbindUnit();
        m_pPage->removeFromParentAndCleanup(true);
        m_pPage = nullptr;
    }
    BuddyEquipUnitLayer* page = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<BuddyEquipUnitLayer>(
        BuddyEquipUnitLayer::kLayoutPath, m_pContainer);
    if (!page) {
        cocos2d::CCLog(
            "CTargetEquipLayer::showTargetEquip failed: cannot create BuddyEquipUnitLayer from[%s]",
            BuddyEquipUnitLayer::kLayoutPath);
        return false;
    }
    m_pPage = page;
    // Unlike the hero's panel, the parent is handed over once for each page, so the screen should
    // already have its parent when this is called.
    equiplayer_detail::SetDescParents(page, getParent());
    page->BindUnit(player);
    return true;
}

}  // namespace Tessarine

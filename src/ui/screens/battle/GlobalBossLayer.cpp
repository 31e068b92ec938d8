/*
 * Shows the world boss event during a battle: a ranking list with two tabs, the awards for the
 * hero's current tier, and the revive and end countdowns, which the parent main layer draws for
 * it. initAfterCreate subscribes Refresh to the boss subject and builds the cells; after that,
 * subject events and tab presses drive the redraws, which refill those cells. Both tabs share one
 * grid, so a list event redraws it only while its own tab is chosen. Ranks count from 0, while the
 * award table's bounds are places counted from 1.
 */
#include "ui/screens/battle/GlobalBossLayer.h"

#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "battle/BattleManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace globalbosslayer_detail {

// Statuses from this one on mean the event is over (3: the boss was driven off).
const int kFirstEndStatus = 2;
const int kDrivenOffStatus = 3;
// The rows around the hero's own rank: four above, three below.
const unsigned int kRowsAbove = 4;
const unsigned int kRowsBelow = 3;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// A count or bound of the award table as the cell takes it; a negative
// number in the table shows as 0 rather than wrapping round.
unsigned int TableNumber(int value) {
    return value > 0 ? static_cast<unsigned int>(value) : 0u;
}

}  // namespace globalbosslayer_detail

const char* const GlobalBossLayer::kAwardTemplate = "globalboss_award";
const char* const GlobalBossLayer::kRankTemplate = "global_boss_label";
const char* const GlobalBossLayer::kEndText = "活动已结束，请速至邮箱领取参战奖励！";

GlobalBossLayer::GlobalBossLayer() {}

GlobalBossLayer::~GlobalBossLayer() {
    // The delegate points at this panel, so it has to come off before the panel is gone. It is
    // removed from the subject remembered at creation, since the current hero's may be another one
    // by now; the weak pointer yields nothing if that subject no longer exists.
    if (stl::shared_ptr<QMGlobalBossSubject> subject = m_wpSubject.lock())
        subject->event -= QMGlobalBossSubject::GlobalBossEvent::DelegateType(this, &GlobalBossLayer::Refresh);
}

bool GlobalBossLayer::initAfterCreate() {
    if (stl::shared_ptr<QMGlobalBossSubject> subject = bossSubject()) {
        subject->event += QMGlobalBossSubject::GlobalBossEvent::DelegateType(this, &GlobalBossLayer::Refresh);
        m_wpSubject = subject;
    }
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    if (CommonGrid* grid = awardGrid()) {
        grid->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        const std::vector<GlobalBossAwardGoodsAtt>& goods = theAtt.globalBossAwardGoods;
        // One cell per award item, at the item's own index, because RefreshAwardData fetches the
        // cells by that index.
        for (size_t c = 0; c < goods.size(); ++c) {
            GlobalBossAwardCtl* cell =
                mgr->createNodeFromCommonCtlName<GlobalBossAwardCtl>(kAwardTemplate, nullptr);
            if (!cell) break;
            grid->addUnit(cell, grid->getUnitCount(), static_cast<unsigned int>(c), false);
        }
        grid->placeUnits(false);
    }
    if (CTabControlButton* tabs = tabBar()) tabs->activateBtn(kTopTab, false);
    // Presses reach the tab bar and the cells; the full-screen panel itself
    // wants none, so the HUD's buttons under it still take theirs.
    setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    if (CommonGrid* grid = rankGrid()) {
        for (int i = 0; i < kRankCells; ++i) {
            GlobalBossInfoCtl* cell =
                mgr->createNodeFromCommonCtlName<GlobalBossInfoCtl>(kRankTemplate, nullptr);
            if (!cell) break;
            grid->addUnit(cell, grid->getUnitCount(), static_cast<unsigned int>(i), false);
        }
        grid->placeUnits(false);
    }
    // Has to come after the award cells are built, as it only fills cells already in the grid.
    RefreshAwardData(kNoRankYet);
    return true;
}

cocos2d::SEL_MenuHandler GlobalBossLayer::getMenuSelectorFunc(const char* name) {
    const kdx_singlebyte::XString wanted = name ? name : "";
    if (wanted == "TopRank") return menu_selector(GlobalBossLayer::RefreshTop10Scroll);
    if (wanted == "MyRank") return menu_selector(GlobalBossLayer::RefreshMyListScroll);
    return nullptr;
}

// What value means depends on the event: the hero's rank when the own list changes, the new status
// when the status changes. The top list ignores it.
void GlobalBossLayer::Refresh(QMGlobalBossSubject* subject, WorldBossEvent event, int value) {
    using namespace globalbosslayer_detail;
    if (!subject) return;
    CTabControlButton* tabs = tabBar();
    switch (event) {
        case WBE_MyListChanged:
            if (tabs && tabs->getChoosedIndex() == static_cast<unsigned int>(kMyTab)) RefreshMyListScroll();
            // A hero not ranked yet has earned no tier but the last.
            RefreshAwardData(value < 0 ? kNoRankYet : value);
            break;
        case WBE_TopListChanged:
            if (tabs && tabs->getChoosedIndex() == static_cast<unsigned int>(kTopTab)) RefreshTop10Scroll();
            break;
        case WBE_StatusChanged: {
            CBattleMainLayer* main = hud();
            // Below 2 the event isn't over and the middle text is cleared. From 2 on the end text
            // shows, and the scene is passed 1 for status 3 and 0 for any other.
            if (value < kFirstEndStatus) {
                if (main) main->showMiddleInfo(kdx_singlebyte::XString());
                break;
            }
            if (main) main->showMiddleInfo(__language_translate_utf8(kEndText));
            AppDelegate* app = sharedAppDelegate();
            if (CBattleScene* scene = app ? app->getBattleScene() : nullptr)
                scene->updateSucCondition(value == kDrivenOffStatus ? 1 : 0);
            break;
        }
        default:
            break;
    }
}

// Fills the fixed set of cells with consecutive ranks starting at first; keep can refuse a rank. A
// rank that is refused or has no entry hides its cell instead of moving the next one up, so a
// cell's position always stands for first plus its index.
template <class Keep>
void GlobalBossLayer::showRanks(const QMGlobalBossSubject& subject, unsigned long long first, Keep keep) {
    CommonGrid* grid = rankGrid();
    if (!grid) return;
    // The share of each row is of the boss's whole life (the info's maximum).
    const unsigned long long total = static_cast<uint32_t>(subject.bossValueB);
    for (unsigned int i = 0; i < static_cast<unsigned int>(kRankCells); ++i) {
        GlobalBossInfoCtl* cell = dynamic_cast<GlobalBossInfoCtl*>(grid->getUnit(i));
        if (!cell) break;
        // The sum is 64-bit so that it can't wrap: 4294967295 plus 1 stays 4294967296, fails the
        // bound test below and counts as missing instead of turning into rank 0.
        const unsigned long long key = first + i;
        std::map<unsigned int, GlobalBossRankEntry>::const_iterator row =
            key <= UINT32_MAX ? subject.ranking.find(static_cast<unsigned int>(key)) : subject.ranking.end();
        if (!keep(key) || row == subject.ranking.end()) {
            cell->setVisible(false);
            continue;
        }
        cell->setData(row->first, row->second.name, row->second.damage, total);
        cell->setVisible(true);
    }
}

void GlobalBossLayer::RefreshTop10Scroll(cocos2d::CCObject*) {
    const stl::shared_ptr<QMGlobalBossSubject> subject = bossSubject();
    if (!subject) {
        if (CommonGrid* grid = rankGrid()) grid->clear();
        return;
    }
    showRanks(*subject, 0, [](unsigned long long) { return true; });
}

void GlobalBossLayer::RefreshMyListScroll(cocos2d::CCObject*) {
    using namespace globalbosslayer_detail;
    const stl::shared_ptr<QMGlobalBossSubject> subject = bossSubject();
    if (!subject) {
        if (CommonGrid* grid = rankGrid()) grid->clear();
        return;
    }
    const unsigned int mine = subject->GetMyRank();
    // An unranked hero has no window to show, so the grid keeps the rows it already has.
    if (mine == QMGlobalBossSubject::c_NoRank) return;
    // Rank 10 gives the window 6 to 13. Rank 2 can't go four up, so its window runs from 0 to 5
    // and any cells after that are hidden. Comparing before subtracting keeps the unsigned value
    // from wrapping.
    const unsigned long long first = mine < kRowsAbove ? 0 : mine - kRowsAbove;
    const unsigned long long last = static_cast<unsigned long long>(mine) + kRowsBelow;
    showRanks(*subject, first, [last](unsigned long long key) { return key <= last; });
}

void GlobalBossLayer::RefreshAwardData(int rank) {
    using namespace globalbosslayer_detail;
    CommonGrid* grid = awardGrid();
    if (!grid) return;
    cocos2d::CCLogDebug("rank=%d", rank);
    const std::vector<GlobalBossAwardAtt>& tiers = theAtt.globalBossAwards;
    const std::vector<GlobalBossAwardGoodsAtt>& goods = theAtt.globalBossAwardGoods;
    // The first tier whose bound reaches the 1-based place, else the last.
    const long long place = static_cast<long long>(rank) + 1;
    // With bounds 1, 3 and 10, rank 2 is place 3 and lands in the second tier; rank 10 is place
    // 11, beyond them all, and falls back to the last. The search relies on bounds that rise
    // through the table. Only an empty table leaves no tier, and then the counts are all 0.
    size_t mine = tiers.size();
    for (size_t t = 0; t < tiers.size(); ++t) {
        if (static_cast<long long>(tiers[t].rank) >= place) {
            mine = t;
            break;
        }
    }
    if (mine == tiers.size() && !tiers.empty()) mine = tiers.size() - 1;
    const GlobalBossAwardAtt* tier = mine < tiers.size() ? &tiers[mine] : nullptr;
    const GlobalBossAwardAtt* previous = tier && mine > 0 ? &tiers[mine - 1] : nullptr;
    // The length of a tier's counts array; goods past it get count 0 and state 0.
    const size_t kinds = sizeof(GlobalBossAwardAtt::counts) / sizeof(int);
    for (size_t c = goods.size(); c-- > 0;) {
        GlobalBossAwardCtl* cell =
            dynamic_cast<GlobalBossAwardCtl*>(grid->getUnit(static_cast<unsigned int>(c)));
        if (!cell) continue;
        cell->setItemAttGuid(goods[c].itemGuid);
        const unsigned int count = tier && c < kinds ? TableNumber(tier->counts[c]) : 0u;
        // 2 means the hero's tier gives this item; 1 means it doesn't but the tier just before it
        // does; 0 means neither. Counts of 0 here and 5 in the tier before give state 1.
        int state = 0;
        if (count != 0)
            state = 2;
        else if (previous && c < kinds && previous->counts[c] > 0)
            state = 1;
        // Each cell shows the bound of the tier at its own position; a
        // table with fewer tiers than goods has none for the rest.
        const unsigned int bound = c < tiers.size() ? TableNumber(tiers[c].rank) : 0u;
        cell->setAwardState(state, count, bound);
    }
}

void GlobalBossLayer::OnHeroDead(int ms) {
    // OnTimerOut goes along as the countdown's callback, and a negative time is passed as 0.
    if (CBattleMainLayer* main = hud())
        main->showReviveInfo(true, static_cast<unsigned int>(ms > 0 ? ms : 0), this,
                             callfunc_selector(GlobalBossLayer::OnTimerOut), false);
}

void GlobalBossLayer::OnTimerOut() {
    // The revive display stays up with no time and no callback, so this call doesn't set up
    // another OnTimerOut.
    if (CBattleMainLayer* main = hud()) main->showReviveInfo(true, 0, nullptr, nullptr, false);
    const stl::shared_ptr<QMHeroUnit> hero = globalbosslayer_detail::LeadHero();
    BattleManager* controller = hero ? hero->controller.get() : nullptr;
    if (!controller) return;
    controller->AddBattleState(BBS_Dead, -1, nullptr, 0);
    hero->resetAtt();
    // Only auto fight asks for the revive here; otherwise the hero is left in the dead state and
    // nothing is sent.
    if (!controller->IsAutoFight()) return;
    NetPacket_Null ask(HeroBattleManager::kRevivePacketId);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(ask);
}

void GlobalBossLayer::OnRevie() {
    if (CBattleMainLayer* main = hud()) main->showReviveInfo(false, 0, nullptr, nullptr, false);
}

void GlobalBossLayer::OnBossEnd(int ms) {
    // The callback is LeaveSecne, which hands the exit back to the main layer.
    if (CBattleMainLayer* main = hud())
        main->showBossEndInfo(true, static_cast<unsigned int>(ms > 0 ? ms : 0), this,
                              callfunc_selector(GlobalBossLayer::LeaveSecne));
}

void GlobalBossLayer::LeaveSecne() {
    if (CBattleMainLayer* main = hud()) main->OnLeaveBossEnd();
}

CBattleMainLayer* GlobalBossLayer::hud() const {
    // The panel has to be a direct child of the main layer. With no parent, or one of another
    // type, this is null and callers skip their display work.
    return dynamic_cast<CBattleMainLayer*>(const_cast<GlobalBossLayer*>(this)->getParent());
}

// The layout may hold a part in a node of its own (drawn at another scale).
CommonGrid* GlobalBossLayer::awardGrid() const {
    return dynamic_cast<CommonGrid*>(
        NodeUtil::getDeepChildByTag(const_cast<GlobalBossLayer*>(this), kAwardGridTag));
}

CommonGrid* GlobalBossLayer::rankGrid() const {
    return dynamic_cast<CommonGrid*>(
        NodeUtil::getDeepChildByTag(const_cast<GlobalBossLayer*>(this), kRankGridTag));
}

CTabControlButton* GlobalBossLayer::tabBar() const {
    return dynamic_cast<CTabControlButton*>(
        NodeUtil::getDeepChildByTag(const_cast<GlobalBossLayer*>(this), kTabBarTag));
}

stl::shared_ptr<QMGlobalBossSubject> GlobalBossLayer::bossSubject() {
    const stl::shared_ptr<QMHeroUnit> hero = globalbosslayer_detail::LeadHero();
    // Asked afresh on each call, so redraws read the current lead hero's subject, while the
    // subscription stays with the one found at creation.
    return hero ? hero->QuerySubject<QMGlobalBossSubject>("GlobalBoss")
                : stl::shared_ptr<QMGlobalBossSubject>();
}

}  // namespace Tessarine

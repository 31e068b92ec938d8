/*
 * Hangs red dots on the main screen's function buttons and keeps their visibility in step with the
 * lead hero's state. AutoAddAllMainBtnNotify builds the dots into a map keyed by function id, and
 * RefreshAllVisible then asks the hero, or one of its subjects, about each. The summary dot is
 * derived from that map alone, so refreshSummary has to run after the dots have changed.
 */
#include "ui/screens/main/NotifyManager.h"

#include <vector>

#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace notifymanager_detail {

const char* const kDotControlName = "notify_red_point";

stl::shared_ptr<QMHeroUnit> leadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

}  // namespace notifymanager_detail

const unsigned int NotifyManager::kNotifyFuncs[NotifyManager::kMaxDots] = {2, 8, 12, 17, 20};

NotifyManager* NotifyManager::create(CMainGameLayer* owner) {
    NotifyManager* manager = new NotifyManager(owner);
    manager->autorelease();
    return manager;
}

NotifyManager::NotifyManager(CMainGameLayer* o) : owner(o) {}

// Gives back the reference that AutoAddAllMainBtnNotify took on each dot.
NotifyManager::~NotifyManager() {
    for (auto& entry : dots) entry.second->release();
    dots.clear();
}

// Can be called again, for instance once another function has opened: ids already in the map are
// skipped. Without a hero or an owner it returns before the refresh, leaving the dots as they are.
void NotifyManager::AutoAddAllMainBtnNotify() {
    using namespace notifymanager_detail;
    stl::shared_ptr<QMHeroUnit> hero = leadHero();
    if (!hero || !owner) return;
    // A copy: building a dot must not disturb the walk.
    const std::vector<MainFuncBtn*> buttons = owner->getAllMainFuncBtns();
    for (MainFuncBtn* button : buttons) {
        if (dots.size() >= kMaxDots) break;
        const unsigned int kind = static_cast<unsigned int>(button->getFuncClassify());
        for (unsigned int id : kNotifyFuncs) {
            // A button of kind 12 passes over 2 and 8 and stops at 12. A second button of that
            // kind finds the id taken and gets no dot.
            if (kind != id || dots.count(id) != 0) continue;
            if (!hero->IsFuncOpened(static_cast<OpenMainBtnClassify>(id))) continue;
            NotifyRedPoint* dot = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<NotifyRedPoint>(
                kDotControlName, nullptr);
            // Leaves only the id loop, so the next button still gets its turn. Nothing is stored
            // for this id, and a later call can try again.
            if (!dot || !dot->initialization(button, CtrlShape_Inset)) break;
            // Keeps the pointer in the map valid even if the button lets go of its child.
            dot->retain();
            dots[id] = dot;
            break;
        }
    }
    RefreshAllVisible();
}

// Without a hero the dots keep their last state, but the summary is still worked out from them.
void NotifyManager::RefreshAllVisible() {
    if (dots.empty()) {
        refreshSummary();
        return;
    }
    if (stl::shared_ptr<QMHeroUnit> hero = notifymanager_detail::leadHero()) {
        for (auto& entry : dots) {
            switch (entry.first) {
                case 2:
                    // Left as it is while the hero has no such subject.
                    if (hero->cultureGodSubject) entry.second->setVisible(hero->cultureGodSubject->IsShowNotify());
                    break;
                case 8:
                    entry.second->setVisible(hero->IsShowNotify());
                    break;
                case 12:
                    // Left as it is while the hero has no such subject.
                    if (hero->skillSubject) entry.second->setVisible(hero->skillSubject->IsShowNotify());
                    break;
                case 17:
                    // Left as it is while the hero has no such subject.
                    if (hero->famousSubject) {
                        // Both calls come before IsShowNotify, so its answer is taken from the
                        // state they leave.
                        hero->famousSubject->InitVisitList();
                        hero->famousSubject->SynVisitTime();
                        entry.second->setVisible(hero->famousSubject->IsShowNotify());
                    }
                    break;
                case 20:
                    // Left as it is while the hero has no such subject.
                    if (hero->guildSubject) entry.second->setVisible(hero->guildSubject->IsShowNotify());
                    break;
                default:
                    break;
            }
        }
    }
    refreshSummary();
}

// The value lasts until the next RefreshAllVisible, which may overwrite it with the hero's own
// answer.
void NotifyManager::SetNotifyVisible(unsigned int id, bool visible) {
    std::map<unsigned int, NotifyRedPoint*>::iterator found = dots.find(id);
    if (found != dots.end()) found->second->setVisible(visible);
    refreshSummary();
}

void NotifyManager::refreshSummary() {
    if (!owner) return;
    cocos2d::CCNode* total = owner->getChildByTag(CMainGameLayer::kTagTotalButton);
    cocos2d::CCNode* summary = total ? NodeUtil::getDeepChildByTag(total, CMainGameLayer::kTagSummaryDot) : nullptr;
    if (!summary) return;
    // Stays false for an empty map, which hides the summary dot.
    bool any = false;
    for (const auto& entry : dots)
        if (entry.second->isVisible()) any = true;
    summary->setVisible(any);
}

}  // namespace Tessarine

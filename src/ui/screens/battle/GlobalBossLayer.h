#pragma once
// The side panel of the world-boss battle, a child of the battle HUD: the
// damage ranking (the top list or the window around the hero's own rank),
// the rank awards with the hero's tier, and the glue between the event and
// the HUD (ghost countdown, the automatic revive request, the end of the
// event and leaving).

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CBattleMainLayer;
class CTabControlButton;
class CommonGrid;
class QMGlobalBossSubject;
enum WorldBossEvent : int32_t;

class GlobalBossLayer : public CommonLayer {
public:
    static constexpr int kAwardGridTag = 2001;
    static constexpr int kRankGridTag = 3002;
    static constexpr int kTabBarTag = 3003;
    static constexpr int kTopTab = 0;
    static constexpr int kMyTab = 1;
    static constexpr int kRankCells = 8;
    // The rank the award tiers are shown for before any ranking came.
    static constexpr int kNoRankYet = 99999;
    static const char* const kAwardTemplate;  // "globalboss_award"
    static const char* const kRankTemplate;   // "global_boss_label"
    static const char* const kEndText;        // "活动已结束，请速至邮箱领取参战奖励！"

    GlobalBossLayer();
    ~GlobalBossLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void Refresh(QMGlobalBossSubject* subject, WorldBossEvent event, int value);
    void RefreshTop10Scroll(cocos2d::CCObject* sender = nullptr);
    void RefreshMyListScroll(cocos2d::CCObject* sender = nullptr);
    void RefreshAwardData(int rank);

    // The hero died or entered: the HUD's revive panel counts ms down to OnTimerOut.
    void OnHeroDead(int ms);
    // The ghost time is over (countdown, 216's free return, 228).
    void OnTimerOut();
    void OnRevie();
    // The event ended: the HUD's end panel counts ms down to LeaveSecne.
    void OnBossEnd(int ms);
    void LeaveSecne();

protected:
    CBattleMainLayer* hud() const;
    CommonGrid* awardGrid() const;
    CommonGrid* rankGrid() const;
    CTabControlButton* tabBar() const;
    // The lead hero's "GlobalBoss" subject, or null.
    static stl::shared_ptr<QMGlobalBossSubject> bossSubject();
    // Cells of the rank grid from the first on: key first + i where keep(key)
    // holds and the ranking has it, hidden otherwise.
    template <class Keep>
    void showRanks(const QMGlobalBossSubject& subject, unsigned long long first, Keep keep);

    // What initAfterCreate subscribed to; the destructor leaves it again
    // unless the hero (and with it the subject) is gone by then.
    stl::weak_ptr<QMGlobalBossSubject> m_wpSubject;
};

}  // namespace Tessarine

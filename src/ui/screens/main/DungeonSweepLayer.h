#pragma once
// The dungeon sweep dialog: the player picks a number of rounds on a wheel
// and presses start; the dialog then asks the server to clear the dungeon
// level once per round, two seconds apart, shows the round in progress, adds
// up each round's money and experience and lists the items won. It stops
// after the last round, on stop, on closing, or when a round finds the
// stamina spent. The main game layer keeps one hidden instance.
//
// Parts by layout tag: 80300 money total and 80301 experience total
// (IconValueCtl), 80302 award list (CommonPageScroll), 80304 start/stop
// caption (CMenuTTFLabel), 80305 round in progress (CTTFLabel, shown while
// sweeping), 80307 round wheel (WheelScroll). A missing part only disables
// what depends on it.

#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCAction;
class CCNode;
}  // namespace cocos2d

namespace Tessarine {

class CommonPageScroll;
class NetPacket_BattleAward;
class WheelScroll;

class DungeonSweepLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;         // "ui/config/ui_config_dungeon_attack_sweep.xml"
    static const char* const kSweepIndexKey;      // "DungeonSweep/SweepIndex"
    static const char* const kAwardIconTemplate;  // "common_item_icon"

    static constexpr int kTagMoneyTotal = 80300;
    static constexpr int kTagSecondTotal = 80301;
    static constexpr int kTagAwardList = 80302;
    static constexpr int kTagAttackLabel = 80304;
    static constexpr int kTagRoundLabel = 80305;
    static constexpr int kTagRoundWheel = 80307;

    // The wheel's options, by position; the last stands for all the stamina.
    static constexpr int kRoundOptionCount = 15;
    static const char* const c_vRoundOptions[kRoundOptionCount];
    static constexpr float kRoundSeconds = 2.0f;
    // Item icons of the award list are of this icon class.
    static constexpr unsigned int kAwardIconClassify = 4;
    // "max" follows the stamina, which the server may report as any number:
    // a sweep never builds more rounds than this.
    static constexpr int kMaxRounds = 1000;
    static constexpr unsigned short kQuickAttackPacket = 110;

    DungeonSweepLayer();
    ~DungeonSweepLayer() override;

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Hiding stops a running sweep.
    void setVisible(bool visible) override;
    // Also lets go of the sweep, whose last step holds this dialog.
    void cleanup() override;

    // "AttackCallback": start, or stop a running sweep.
    void AttackCallback(cocos2d::CCObject* sender);
    // "hideCallback": closes the dialog.
    void hideCallback(cocos2d::CCObject* sender);

    // One round's award (kind 128 of the battle award, from its handler).
    void AddAward(const NetPacket_BattleAward& award);
    // True when a running sweep was stopped.
    bool CancelAttack();
    void ClearAward();
    // idle: the wheel and "开始扫荡"; sweeping: the round label and "停止扫荡".
    void SetAttackShow(bool idle);
    // The idle look, at the end of a sweep.
    void ShowAttack();
    // The round label's "第%d轮进行中".
    void ShowRound(int round);

    // The dungeon level the sweep clears and the map it lies on.
    void SetDungeon(unsigned int levelId, const kdx_singlebyte::XString& mapPath);
    unsigned int getDungeonLevelId() const { return m_nDungeonLevelId; }
    const kdx_singlebyte::XString& getMapPath() const { return m_strMapPath; }

    // Rounds for a wheel choice at that stamina: the option's number but at
    // most stamina + 2; "max" (and 10000) the stamina; never above kMaxRounds.
    static int RoundsFor(int choice, unsigned int stamina);
    // The path below its "scene/" folder (unchanged when it has none).
    static kdx_singlebyte::XString MapNameOf(const kdx_singlebyte::XString& mapPath);

    int getMoneyTotal() const { return m_nMoneyTotal; }
    int getSecondTotal() const { return m_nSecondTotal; }
    // A sweep is running and not finished.
    bool isSweeping() const;
    CommonPageScroll* getAwardList() const { return m_pAwardList; }
    WheelScroll* getRoundWheel() const { return m_pRoundWheel; }

protected:
    // Stops and lets go of the running sweep; false when none was running.
    bool stopSweep();
    // Stops and lets go of the kept sweep, running or finished.
    void dropSweep();

    unsigned int m_nDungeonLevelId;
    kdx_singlebyte::XString m_strMapPath;
    kdx_singlebyte::XString m_strSecondText;
    int m_nMoneyTotal;
    int m_nSecondTotal;
    CommonPageScroll* m_pAwardList;
    WheelScroll* m_pRoundWheel;
    // Retained while kept.
    cocos2d::CCAction* m_pRunningSweep;
};

// Waits one round's time; as it starts it shows its round on the dialog.
class ShowAttackNumAction : public cocos2d::CCDelayTime {
public:
    ShowAttackNumAction();
    // Autoreleased; the dialog is not retained (it runs the action).
    static ShowAttackNumAction* create(float duration, int round, int roundsLeft, DungeonSweepLayer* dialog);
    void startWithTarget(cocos2d::CCNode* target) override;

    int getRound() const { return m_nRound; }
    int getRoundsLeft() const { return m_nRoundsLeft; }

protected:
    int m_nRound;
    int m_nRoundsLeft;
    DungeonSweepLayer* m_pDialog;
};

// One round: the sweep request while stamina is left, else the stamina
// purchase and the end of the main game layer's sweep.
class QuickAttackAction : public cocos2d::CCActionInstant {
public:
    QuickAttackAction();
    static QuickAttackAction* create(unsigned int levelId, const kdx_singlebyte::XString& mapName);
    void update(float time) override;

    unsigned int getLevelId() const { return m_nLevelId; }
    const kdx_singlebyte::XString& getMapName() const { return m_strMapName; }

protected:
    unsigned int m_nLevelId;
    kdx_singlebyte::XString m_strMapName;
};

}  // namespace Tessarine

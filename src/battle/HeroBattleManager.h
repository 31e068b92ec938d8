#pragma once
// The controller of the player's own hero in a battle: joystick moves, held
// skill keys that keep a combo chain going, the combo counter, the XP skill,
// potions, death as a ghost, paid revival and the award chests after a
// battle. Each battle kind has its own kind of it, made by the battle scene
// for the field's kind.

#include <cstdint>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class AppSceneHooks;
class CBattleScene;
class ItemSetAttribute;
class QMHeroUnit;

class HeroBattleManager : public BattleManager {
public:
    // Client packets.
    static constexpr unsigned short kXPSkillPacketId = 275;
    static constexpr unsigned short kXPAttackPacketId = 277;
    static constexpr unsigned short kRevivePacketId = 279;
    static constexpr unsigned short kAwardBoxPacketId = 287;
    // The anger the XP skill needs, and its attacks per XP mode.
    static constexpr int kXPAnger = 1000;
    static constexpr int kMaxXPAttacks = 10;
    // How long a dead hero stays a ghost, ms.
    static constexpr int kGhostMs = 50000;
    // Seconds between two re-givings of the joystick angle to the movement.
    static constexpr float kAngleRefreshSeconds = 0.5f;
    // The walk through an open door: its length and the state it holds.
    static constexpr int kDoorWalkMs = 1000;
    // A combo display starts here, seconds.
    static constexpr float kComboShowStart = 0.1f;

    explicit HeroBattleManager(QMHeroUnit* hero);
    ~HeroBattleManager() override;

    // The hero's AI table is looked up (the hero may fight on its own);
    // newBattle clears the best combo and the potion count.
    bool Initialize(QMBattleUnit* owner, const stl::shared_ptr<BattleUnitsManager>& battle, Layer* layer,
                    bool newBattle) override;
    void InitAction(Layer* layer) override;
    void update_Client(float dt) override;
    void RebornInit() override;
    void BattleComplete(bool win) override;
    void BattleFailed(bool) override;
    // The stage's chests.
    bool BattleResultAward(int index, int cost) override;
    QMBattleUnit* get_Owner() const override;
    bool CastXPSkill(bool on, bool fromServer) override;
    bool XPSkillAttack() override;
    // "ReviveCost" at the revivals so far: negative copper, positive gold.
    int GetReviveGold() const override;
    bool HeroMove(float angle, bool keepAuto) override;
    using BattleManager::HeroMove;
    bool HeroStopMove() override;
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void CountContinuous(unsigned hits) override;
    bool UseItemSkill(const SkillAttribute* skill) override;
    void OnRevive() override;
    void OnUseRegain(int life, int mana) override;
    void OnDeadActionComplete(bool show) override;
    void SetAttackPhase(float seconds) override;
    void UpdateSpecialBuffBD(const stl::shared_ptr<QMBattleBuffUnit>& buff) override;
    void OnDead() override;
    void Revive() override;
    // Milliseconds the dead hero stays a ghost; negative: until revived.
    virtual int GetGhostSecs() const { return kGhostMs; }

    // Sends 287 (index, cost); always true.
    bool BattleAwardBox(const ItemSetAttribute* set, unsigned cost, unsigned index, bool);

    QMHeroUnit* GetHero() const { return m_pHero; }
    float GetMoveAngle() const { return m_fMoveAngle; }
    float GetAttackPause() const { return m_fAttackPause; }
    int32_t GetCombo() const { return m_nCombo; }
    int32_t GetBestCombo() const { return m_nBestCombo; }
    int32_t GetComboWindow() const { return m_nComboWindow; }
    float GetComboDisplay() const { return m_fComboDisplay; }
    int32_t GetXPAttacks() const { return m_nXPAttacks; }
    bool IsXPMode() const { return m_bXPMode; }
    uint32_t GetReviveCount() const { return m_nReviveCount; }

    // The running battle scene with the hooks that reach it; null (nothing
    // to tell) without one.
    static CBattleScene* BattleScene(AppSceneHooks*& hooks);

    // An entry of a global price list: the last entry past its end, 0 for
    // an empty list or a negative index.
    static int PriceAt(const std::vector<int>& list, unsigned index);

protected:
    // The hero while it still holds this controller; null once it let go.
    QMHeroUnit* Hero() const;
    static void SendRequest(unsigned short packetId);
    // The charge prompts of too little gold and too little copper.
    static void PromptGold();
    static void PromptCopper();
    // The hero walks to the open door for 1 s under battle state 1, then
    // the battle scene goes on to its next scene.
    void WalkThroughDoor(const cocos2d::CCPoint& door, BattleActionState state, const kdx_singlebyte::XString& act);
    // Whether the hero holds that much gold / copper.
    bool CanPayGold(long long gold) const;
    bool CanPayCopper(long long copper) const;
    // Whether a chest of that kind and index may still open: not opened yet
    // and fewer opened than allowed.
    bool ChestAllowed(const BattleUnitsManager& battle, bool paid, int index, uint32_t allowance) const;

    QMHeroUnit* m_pHero;
    float m_fMoveAngle;
    float m_fAngleTimer;
    float m_fAttackPause;
    int32_t m_nCombo;
    int32_t m_nXPAttacks;
    int32_t m_nComboWindow;
    long long m_nLastHitTime;
    float m_fComboDisplay;
    int32_t m_nBestCombo;
    bool m_bXPMode;
    // Revivals in this controller's battle; the price list is read at it.
    uint32_t m_nReviveCount;
};

// Stages: the door walk at the battle's end.
class HeroBattleManager_Normal : public HeroBattleManager {
public:
    static stl::shared_ptr<BattleManager> make(QMHeroUnit* hero);
    explicit HeroBattleManager_Normal(QMHeroUnit* hero) : HeroBattleManager(hero) {}

    void BattleComplete(bool win) override;
    void OnRevive() override;
    void OnDead() override;
};

// The world boss: shields, revival for 5 gold, a ghost until revived.
class HeroBattleManager_Boss : public HeroBattleManager {
public:
    static constexpr int kReviveGold = 5;
    static constexpr int kDeadCountdownMs = 15000;

    static stl::shared_ptr<BattleManager> make(QMHeroUnit* hero);
    explicit HeroBattleManager_Boss(QMHeroUnit* hero) : HeroBattleManager(hero) {}

    bool BattleResultAward(int index, int cost) override { return false; }
    bool TestBeAtkBySkill(const SkillAttribute* skill) const override;
    int GetReviveGold() const override { return kReviveGold; }
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override;
    bool BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment,
                  const SkillDamageAttribute& damage, const QMBattleUnit* attacker, int showCode) override;
    void OnRevive() override;
    void OnUseRegain(int, int) override {}
    void OnDead() override;
    void Revive() override;
    int GetGhostSecs() const override { return -1; }

    // The revival box's answer; a controller gone by then is not reached.
    static void OnReviveAffirmed(const stl::weak_ptr<BattleManager>& controller, unsigned buttons);

    // Held by the revival box: set by make.
    stl::weak_ptr<BattleManager> self;
};

// The arena.
class HeroBattleManager_JJC : public HeroBattleManager {
public:
    static stl::shared_ptr<BattleManager> make(QMHeroUnit* hero);
    explicit HeroBattleManager_JJC(QMHeroUnit* hero) : HeroBattleManager(hero) {}

    void BattleComplete(bool win) override;
    void BattleFailed(bool) override;
    bool BattleResultAward(int index, int cost) override;
    // The paid chest's gold price for an arena rank; 0 without its row.
    static int GetAwardCustomCoin(unsigned rank);
};

// Duels: nothing ends auto fight, no chest.
class HeroBattleManager_PK : public HeroBattleManager {
public:
    static stl::shared_ptr<BattleManager> make(QMHeroUnit* hero);
    explicit HeroBattleManager_PK(QMHeroUnit* hero) : HeroBattleManager(hero) {}

    void BattleComplete(bool) override {}
    void BattleFailed(bool) override {}
    bool BattleResultAward(int, int) override { return true; }
};

// Time-prison floors.
class HeroBattleManager_TimePrision : public HeroBattleManager {
public:
    static constexpr int kDeadCountdownMs = 3000;

    static stl::shared_ptr<BattleManager> make(QMHeroUnit* hero);
    explicit HeroBattleManager_TimePrision(QMHeroUnit* hero) : HeroBattleManager(hero) {}

    void BattleComplete(bool win) override;
    void BattleFailed(bool) override;
    bool BattleResultAward(int index, int cost) override;
    void OnRevive() override;
    void OnDead() override;
};

}  // namespace Tessarine

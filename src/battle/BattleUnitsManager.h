#pragma once
// The battle field: every unit of a running battle in its party, run once
// per frame; the battle's scene and records, the scene-area progress that
// asks the server for the next wave, the transfer door and the end of the
// battle told to every controller. One kind per sort of battle.

#include <cstdint>
#include <unordered_map>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class BattleHeroInAreaEffector;
class BattleSceneAttribute;
class BattleStageDLevelAttribute;
class NetPacket_BattleBuffAdd;
class NetPacket_CastSkill_Player;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterPK_HeroRival;
class NetPacket_IntIntInt;
class QMBattleNpc;
class QMBattleUnit;
class QMHeroUnit;
class QMPopulaceUnit;
class SceneWithBattle;

// Battle kind codes.
enum BattleFieldKind : int32_t {
    BFK_WorldBoss = 2,
    BFK_Stage = 6,
    BFK_Arena = 7,
    BFK_TimePrison = 8,
    BFK_Tutorial = 9,
    BFK_Duel = 10,
};

class BattleUnitsManager {
public:
    typedef std::unordered_map<uint32_t, stl::shared_ptr<QMBattleUnit>> RoleMap;

    // Party 0 holds the opponents, party 1 the hero's side.
    static constexpr int kOpponents = 0;
    static constexpr int kHeroSide = 1;
    // Seconds between two scene-area checks.
    static constexpr float kAreaCheckInterval = 0.5f;
    // How near the hero must be to pass through the door, pixels.
    static constexpr float kDoorReach = 400.0f;
    // Client packets.
    static constexpr unsigned short kLeavePacketId = 262;
    static constexpr unsigned short kSurrenderPacketId = 271;
    static constexpr unsigned short kWorldBossEnterPacketId = 268;

    static stl::shared_ptr<BattleUnitsManager> make();

    BattleUnitsManager();
    virtual ~BattleUnitsManager();

    // ---- slots ----
    // The next scene of the same battle: the opponents go, the hero's side
    // stays; the area check is armed again and the door forgotten.
    virtual bool InitNextScene(const BattleSceneAttribute* scene);
    // Leaves at once once the battle is over; asks first while it runs.
    virtual void LeaveBattle();
    virtual void OnEnterScene() {}
    virtual kdx_singlebyte::XString GetSucDescription(int value) const;
    virtual int GetTimeCondition() const;
    virtual void update(float dt);
    // A battle id for a unit made on the client; never one in use.
    virtual unsigned getNewBattleId(int party);
    virtual void TriggerSceneArea(unsigned area);

    // ---- set-up ----
    void __set_Battle(const stl::shared_ptr<BattleUnitsManager>& self) { m_wpSelf = self; }
    stl::shared_ptr<BattleUnitsManager> get_Battle() const { return m_wpSelf.lock(); }
    // Both parties emptied, the scene and records kept, the area check armed.
    bool InitBattle(SceneWithBattle* scene, const BattleStageDLevelAttribute* level, const BattleSceneAttribute* record,
                    unsigned instanceId);
    // False for an empty unit; another party number than 0 or 1 adds nothing.
    bool AddBattleRole(const stl::shared_ptr<QMBattleUnit>& unit, int party);
    bool AddHero(const stl::shared_ptr<QMHeroUnit>& hero);
    void set_HeroOwner(const stl::shared_ptr<QMHeroUnit>& hero);
    stl::shared_ptr<QMHeroUnit> get_HeroOwner() const;
    void set_TransDoor(const stl::shared_ptr<QMPopulaceUnit>& door);
    stl::shared_ptr<QMPopulaceUnit> get_TransDoor() const;

    // ---- queries ----
    // Party 0's map for any number other than 1.
    const RoleMap& getBattleRoleMap(int party) const;
    // The other party's map: party 1's for party 0, party 0's otherwise.
    const RoleMap& getEnemyBattleRoleMap(int party) const;
    // Party -1 looks in party 0, then in party 1.
    stl::shared_ptr<QMBattleUnit> FindBattleUnit(unsigned battleId, int party) const;
    unsigned GetBattleStageDLevelId() const;
    bool get_DoorOpenOrClose() const;
    // Whether position lies within reach of the door; door gets its place.
    bool BeCloseToDoor(const cocos2d::CCPoint& position, cocos2d::CCPoint& door) const;
    // A roll that succeeds perMille times in 1000.
    bool GetRandSucseed(int perMille) const;

    // ---- removal ----
    bool RemoveBattleRole(unsigned battleId, int party);
    bool RemovePlayer(unsigned battleId) { return RemoveBattleRole(battleId, kHeroSide); }

    // ---- areas and door ----
    void updateSceneArea();
    // After the monsters of a server wave have joined party 0.
    void DealAfterSynchFlashMonsters();
    void set_DoorOpenOrClose(bool open, bool battleOver);

    // ---- relays of the server's battle packets ----
    void OnServerCastSkill(unsigned battleId, unsigned skillId);
    void OnPlayerCastSkill(const NetPacket_CastSkill_Player& packet);
    void OnHeroCastXPSkill(bool on);
    void OnRoleDead(unsigned battleId);
    void AddBuff(const NetPacket_BattleBuffAdd& packet);
    void BuffCount(unsigned battleId, unsigned key, unsigned count);

    // Warms the file and texture caches with every unit's files.
    void PreloadAllUnitSource();

    // ---- state ----
    int32_t get_Kind() const { return m_nKind; }
    unsigned get_InstanceId() const { return m_nInstanceId; }
    SceneWithBattle* get_Scene() const { return m_pScene.get(); }
    // The next scene of a battle is fought on a new map.
    void set_Scene(SceneWithBattle* scene);
    const BattleStageDLevelAttribute* get_StageLevel() const { return m_pStageLevel; }
    const BattleSceneAttribute* get_SceneRecord() const { return m_pSceneRecord; }
    unsigned get_ReachedArea() const { return m_nReachedArea; }
    float get_AreaTimer() const { return m_fAreaTimer; }
    const BattleHeroInAreaEffector* get_WaitingAreaTrigger() const { return m_pWaitingArea; }
    bool IsBattleOver() const { return m_bBattleOver; }
    bool IsMovingOn() const { return m_bMovingOn; }
    void SetMovingOn(bool on) { m_bMovingOn = on; }

    // The result chests: four free and four paid ones per battle.
    static constexpr int kChestsPerKind = 4;
    // The server's answer to an opened chest: the count of chests of that
    // kind so far, and the chest (0-3; any other index marks none) opened.
    void OnChestAward(bool paid, int index, uint32_t count);
    bool IsChestOpened(bool paid, int index) const;

    uint32_t freeChestsTaken;
    uint32_t paidChestsTaken;

protected:
    // Sends a client packet without fields.
    static void SendNull(unsigned short packetId);
    // A two-button confirmation whose first button sends packetId; the box
    // holds the field weakly, so an answer after the battle has gone does
    // nothing.
    void AskToLeave(const char* text, unsigned short packetId);
    // The waiting trigger and the area timer from the scene record.
    void ArmSceneArea();
    RoleMap& RolesOf(int party);

    float m_fAreaTimer;
    BattleHeroInAreaEffector* m_pWaitingArea;
    unsigned m_nReachedArea;
    RoleMap m_Roles[2];
    stl::weak_ptr<BattleUnitsManager> m_wpSelf;
    REF<SceneWithBattle> m_pScene;
    unsigned m_nInstanceId;
    const BattleStageDLevelAttribute* m_pStageLevel;
    const BattleSceneAttribute* m_pSceneRecord;
    stl::weak_ptr<QMPopulaceUnit> m_wpTransDoor;
    bool m_bDoorOpen;
    bool m_bBattleOver;
    bool m_bMovingOn;
    stl::weak_ptr<QMHeroUnit> m_wpHeroOwner;
    int32_t m_nKind;
    bool m_bChestOpened[2][kChestsPerKind];

private:
    BattleUnitsManager(const BattleUnitsManager&) = delete;
    BattleUnitsManager& operator=(const BattleUnitsManager&) = delete;
};

// The world-boss battle: entry reported, leaving by the boss subject's state.
class BattleUnitsManager_WorldBoss : public BattleUnitsManager {
public:
    static stl::shared_ptr<BattleUnitsManager_WorldBoss> make();
    // The hero enters as a ghost for this long while the boss is up.
    static constexpr int kGhostMs = 15000;

    void OnEnterScene() override;
    void LeaveBattle() override;
};

// The arena: a rival from an NPC record or from another player.
class BattleUnitsManager_JJC : public BattleUnitsManager {
public:
    static stl::shared_ptr<BattleUnitsManager_JJC> make();

    using BattleUnitsManager::InitBattle;
    bool InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned instanceId);
    bool InitNpcRival(const NetPacket_EnterJJC_NpcRival& packet);
    bool InitHeroRival(const NetPacket_EnterJJC_HeroRival& packet);
    void LeaveBattle() override;
    stl::shared_ptr<QMBattleNpc> get_Rival() const { return m_wpRival.lock(); }

protected:
    // The first unit of party 0 kept as the rival; empty when it is not a
    // battle NPC.
    stl::shared_ptr<QMBattleNpc> TakeRival();

    stl::weak_ptr<QMBattleNpc> m_wpRival;
};

// The duel: the rival is another player whose walks the server relays.
class BattleUnitsManager_PK : public BattleUnitsManager {
public:
    static stl::shared_ptr<BattleUnitsManager_PK> make();
    // Milliseconds between two reports of the hero's position.
    static constexpr unsigned cs_nPosUpdateInterval = 200;

    using BattleUnitsManager::InitBattle;
    bool InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned instanceId);
    bool InitHeroRival(const NetPacket_EnterPK_HeroRival& packet);
    void SynPlayerPos(NetPacket_IntIntInt& packet);
    void LeaveBattle() override;
    void update(float dt) override;
    stl::shared_ptr<QMBattleNpc> get_Rival() const { return m_wpRival.lock(); }

protected:
    stl::weak_ptr<QMBattleNpc> m_wpRival;
};

class BattleUnitsManager_TimePrision : public BattleUnitsManager {
public:
    static stl::shared_ptr<BattleUnitsManager_TimePrision> make();
};

// The tutorial battle: hidden monsters stand still and nobody leaves.
class BattleUnitsManager_Newbie : public BattleUnitsManager {
public:
    static stl::shared_ptr<BattleUnitsManager_Newbie> make();

    void update(float dt) override;
};

}  // namespace Tessarine

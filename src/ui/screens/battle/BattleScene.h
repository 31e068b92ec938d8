#pragma once
// The one scene of every real-time battle: stage levels, the world boss,
// arena fights, duels and time-prison floors. Built from the server's entry
// packet, it holds the battle map, the battle field with its units, the HUD
// and the function overlay; the server drives it through the battle packets
// once it has reported itself ready (packet 295).

#include <cstdint>
#include <functional>

#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "ui/controls/CommonScene.h"

namespace cocos2d {
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class BattleBeginLayer;
class BattleManager;
class BattleSceneAttribute;
class BattleUnitsManager;
class CBattleMainLayer;
class CBattleTimePrisionLayer;
class CMainGameFuncLayer;
class GlobalBossLayer;
class NetPacket_BattleCompleteResult;
class NetPacket_EnterBattleScene;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterNextBattleScene;
class NetPacket_EnterPK_HeroRival;
class NetPacket_EnterTimePrision;
class NetPacket_EnterWroldBoss;
class NetPacket_FlashMonster;
class NetPacket_JJCBattleCompleteResult;
class NetPacket_LoadBattlePlayer;
class NetPacket_ResultAward;
class QMBattleUnit;
class QMBattleNpc;
class QMHeroUnit;
class SceneWithBattle;
struct MonsterFlash;
enum BattleUnitEvent : int;

class CBattleScene : public CommonScene {
public:
    static const char* const kMainLayout;           // "ui/config/battle/ui_config_battle_main.xml"
    static const char* const kFuncLayout;           // "ui/config/ui_config_main_func.xml"
    static const char* const kBeginLayout;          // "ui/config/battle/ui_config_battle_begin.xml"
    static const char* const kTimePrisionLayout;    // "ui/config/battle/ui_config_battle_time_prision_layer.xml"
    static const char* const kGlobalBossLayout;     // "ui/config/ui_config_global_boss_layer.xml"
    static constexpr unsigned int kTouchWord = 0x60000E01u;
    static constexpr unsigned short kReadyPacket = 295;
    static constexpr unsigned short kNextScenePacket = 260;
    // The banner plays this long before the ready report.
    static constexpr float kBannerSeconds = 2.1f;
    // The hero of a world-boss fight waits this long before entering it.
    static constexpr int kWorldBossEntryWaitMs = 15000;
    // The slow motion of a win, when the configuration does not say.
    static constexpr float kDefaultEndTimeScale = 0.2f;
    static constexpr float kDefaultScaleEnd = 0.6f;
    static constexpr unsigned int kBossNameColor = 0xFFFF0000u;
    static constexpr unsigned int kHeroNameColor = 0xFF00FF00u;
    static constexpr unsigned int kPlayerNameColor = 0xFFFFFFFFu;

    CBattleScene();
    ~CBattleScene() override;

    // The scene of an entry packet, or null (logged) when it cannot be set up.
    static CBattleScene* create(const NetPacket_EnterBattleScene& packet);
    static CBattleScene* create(const NetPacket_EnterWroldBoss& packet);
    static CBattleScene* create(const NetPacket_EnterJJC_NpcRival& packet);
    static CBattleScene* create(const NetPacket_EnterJJC_HeroRival& packet);
    static CBattleScene* create(const NetPacket_EnterPK_HeroRival& packet);
    static CBattleScene* create(const NetPacket_EnterTimePrision& packet);

    bool Init(const NetPacket_EnterBattleScene& packet);
    bool Init(const NetPacket_EnterWroldBoss& packet);
    bool Init(const NetPacket_EnterJJC_NpcRival& packet);
    bool Init(const NetPacket_EnterJJC_HeroRival& packet);
    bool Init(const NetPacket_EnterPK_HeroRival& packet);
    bool Init(const NetPacket_EnterTimePrision& packet);
    // The next scene of a stage on this scene: new map, monsters, hero place
    // and door; the field, HUD, start time and kind stay.
    bool Init(const NetPacket_EnterNextBattleScene& packet);

    // Right after create: the map's files and the record's files queued.
    void PreloadSources();
    // After the next scene's Init: the units' files.
    void PreloadBattleSource();
    // The battle effects' images and files, and the famous-person skills'.
    void PrepareLoadEffect();
    // The loading screen is done: banner or mission animation, then 295.
    virtual void ReInit();
    void BattleBeginTimerStart();
    // The tutorial's reveal of monsters; true when one was shown.
    bool FlushNewbieMonster(int step);
    virtual void onContinueMove(float dt);
    // The hero walked through the open door: the next scene is asked for
    // (260 {0, 0}) when the field has a door.
    void GotoNextBattleScene();
    kdx_singlebyte::XString GetSceneFileName() const;

    // ---- the server's course of the battle ----
    void SetBattlePhase(bool pause);
    void ShowTransDoor();
    void GoToNextArea(unsigned int index);
    void FlashNewMonsters(const NetPacket_FlashMonster& packet);
    void updateSucCondition(int value);
    void ShowCompleteResult(const NetPacket_BattleCompleteResult& packet);
    void showCompleteResultDelay(float dt);
    void showCompleteResultDelayAnimate(float dt);
    void ShowJJCCompleteResult(const NetPacket_JJCBattleCompleteResult& packet);
    void ShowResultAward(const NetPacket_ResultAward& packet);
    void ShowFailed();
    bool CreateOtherPlayer(const NetPacket_LoadBattlePlayer& packet);
    void DelPlayer(unsigned int battleId);

    // Boss-style bars (event 0) and the monsters' own blood bars.
    void onBattleUnitChanged(QMBattleUnit* unit, BattleUnitEvent event, int value);
    void onMonsterAttChanged(QMBattleUnit* unit, BattleUnitEvent event, int value);

    void onNetEvent(int kind, int code) override;
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                      cocos2d::CCTouch* touch) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    CBattleMainLayer* getMainLayer() const { return m_pMainLayer; }
    CMainGameFuncLayer* getFuncLayer() const { return m_pFuncLayer; }
    GlobalBossLayer* getGlobalBossLayer() const { return m_pGlobalBossLayer; }
    CBattleTimePrisionLayer* getTimePrisionLayer() const { return m_pTimePrisionLayer; }
    BattleBeginLayer* getBeginLayer() const { return m_pBeginLayer; }
    SceneWithBattle* getBattleWorld() const { return m_pBattleWorld.get(); }
    const BattleSceneAttribute* getSceneRecord() const { return m_pSceneRecord; }
    const stl::shared_ptr<BattleUnitsManager>& getBattleUnits() const { return m_pBattleUnits; }
    uint32_t getBattleKind() const { return m_nBattleKind; }
    bool isReady() const { return m_bReady; }
    bool isOver() const { return m_bOver; }
    bool isPaused() const { return m_bPaused; }
    bool isJJCWin() const { return m_bJJCWin; }
    bool hasBanner() const { return m_bBanner; }
    bool isWorldBoss() const { return m_bWorldBoss; }
    int64_t getBattleStartTime() const { return m_nBattleStartTime; }

    // The system clock in whole seconds, 0 when it cannot be read; tests
    // replace it.
    typedef int64_t (*ClockFn)();
    static void setClockForTest(ClockFn clock);

protected:
    typedef stl::shared_ptr<BattleManager> (*MakeController)(QMHeroUnit*);
    // The frame every entry shares up to its own steps: the engine scene,
    // the hero's controller of the kind, the record's map, the field set up
    // by initField, the HUD. False when any of them fails.
    bool SetUpField(MakeController makeController, const BattleSceneAttribute* record,
                    const stl::shared_ptr<BattleUnitsManager>& field, const std::function<bool()>& initField);
    // A rival whose model was made gets its data; each failure toasts.
    bool InitRival(bool modelMade, const std::function<bool()>& initData);
    // What every Init does after the kind's own steps.
    bool InitFinish(unsigned int heroBattleId);
    void CreateMainLayer();
    bool InitMonsters(const std::vector<MonsterFlash>& monsters);
    void InitHero(unsigned int battleId, bool first);
    bool InitJJCRival(uint32_t id, const kdx_singlebyte::XString& name, uint32_t fashion, int battleId);
    bool InitWorldBoss(uint32_t id, const cocos2d::CCPoint& at);
    bool InitNpcs();
    // A new battle map of the record attached under this scene; false when
    // its file does not load.
    bool LoadBattleWorld(const BattleSceneAttribute* record);
    void DetachBattleWorld();
    void OnBattleStartCallback(float dt);
    // The loading screen of the entry is done.
    bool onEnterLoaded(int& progress, int& total);
    // The battle world's camera, when it has none.
    void EnsureCamera();
    // The time-out box is closed: leave, then the battle-fail dialog.
    void onFailedBoxClosed(unsigned int value);
    // The win's slow motion ends: time scale 1.0 and the result.
    void EndSlowMotion(const _GUID& result);
    void InstallTouchDispatcherIfMissing();

    CBattleMainLayer* m_pMainLayer;
    CMainGameFuncLayer* m_pFuncLayer;
    GlobalBossLayer* m_pGlobalBossLayer;
    CBattleTimePrisionLayer* m_pTimePrisionLayer;
    BattleBeginLayer* m_pBeginLayer;
    kdx_singlebyte::XString m_strText;
    bool m_bByte;
    float m_fMoveAngle;
    REF<SceneWithBattle> m_pBattleWorld;
    const BattleSceneAttribute* m_pSceneRecord;
    stl::shared_ptr<BattleUnitsManager> m_pBattleUnits;
    uint32_t m_nBattleKind;
    float m_fHalf;
    bool m_bReady;
    bool m_bOver;
    bool m_bJJCWin;
    bool m_bPaused;
    bool m_bBanner;
    bool m_bWorldBoss;
    int64_t m_nBattleStartTime;
    // The first-clear result GUID the delayed result step shows.
    _GUID m_ResultGuid;
};

}  // namespace Tessarine

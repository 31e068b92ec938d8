#pragma once
// The scene of the town maps: the walkable world with the hero, the NPCs and
// the other players, the main game layer (HUD and dialogs) and the function
// overlay above it. One instance lives while the player is signed in; later
// map entries load into it in place, and a battle is pushed over it.

#include <string>
#include <vector>

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMMissionSubject.h"
#include "tables/MissionPurpose.h"
#include "ui/controls/CommonScene.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCAction;
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class ActionShape;
class CMainGameFuncLayer;
class CMainGameLayer;
class NetPacket_EnterScene;
class NetPacket_LoadPlayer;
class NetPacket_LoadPopulace;
class QMPopulaceUnit;
class QMUnit;

// The text commands a map entry carries (and the navigation writes):
//   talk <NPC GUID text> <x>,<y>[,<dungeon level id>,<kind>]
//   world <map name> <NPC GUID text> <x>,<y>,<dungeon level id>,<kind>
//   goto <x>,<y>
// Words are separated by blanks; empty words are skipped.
struct WorldCommand {
    enum Kind { Kind_None = 0, Kind_Talk, Kind_World, Kind_Goto };

    WorldCommand() : kind(Kind_None), x(0), y(0), levelId(0), navKind(0), numbers(0) {}

    Kind kind;
    // talk: the NPC GUID text; world: the target map and the NPC GUID text.
    kdx_singlebyte::XString mapName;
    kdx_singlebyte::XString npcGuid;
    // The number word as given ("x,y[,level,kind]"); world keeps it for the
    // talk command it leaves pending.
    kdx_singlebyte::XString numberWord;
    float x;
    float y;
    unsigned int levelId;
    unsigned int navKind;
    // How many of x, y, level id and kind the number word gave.
    int numbers;

    // Splits and reads a command. False (kind None) for an empty text, an
    // unknown first word, too few words, or (talk, goto) fewer than two
    // numbers. A world command needs no numbers to be accepted: its pending
    // talk text is built from the words alone.
    static bool Parse(const char* text, WorldCommand& out);
};

class MainGameScene : public CommonScene {
public:
    static const char* const kMainLayout;      // "ui/config/ui_config_main.xml"
    static const char* const kFuncLayout;      // "ui/config/ui_config_main_func.xml"
    static const char* const kHidePlayersKey;  // profile "set_up/hide_players"
    static constexpr unsigned int kTouchWord = 0x60000E01u;
    static constexpr int kDefaultPlayerLimit = 20;
    // A player is picked by a tap only this close to the hero (squared).
    static constexpr float kPickPlayerRange2 = 23000.0f;
    // Within this squared distance the hero talks at once instead of walking.
    static constexpr float kTalkRange2 = 3600.0f;
    // Players of a map above this count are not made (ordinary players).
    static constexpr int kCrowdCap = 49;
    static constexpr unsigned int kHeroNameColor = 0xFF00FF00u;
    static constexpr unsigned int kPlayerNameColor = 0xFFFFFFFFu;
    static constexpr unsigned short kScenePathPacket = 112;
    static constexpr unsigned short kResumePacket = 156;

    MainGameScene();
    ~MainGameScene() override;

    // The scene on the packet's map; null (logged) when a layer or the map
    // cannot be built.
    static MainGameScene* create(const NetPacket_EnterScene& packet);
    bool initWithPkt(const NetPacket_EnterScene& packet);

    // Another map in this scene; false (logged) when the map does not load.
    bool SwithScene(const NetPacket_EnterScene& packet);
    // Detaches the map (battle entry).
    void ClearScene();
    // The map's music, looping, remembered as the current music.
    void PlayMusic();

    // Units the server announces; false when nothing was made.
    bool CreatePopulace(const NetPacket_LoadPopulace& packet);
    bool CreatePlayer(const NetPacket_LoadPlayer& packet);
    void DeletePlayer(unsigned int unitId);
    // 0 hides every other player, -1 shows them all, n shows at most n; the
    // choice is kept in the profile.
    void setHideOrShowOtherPlayers(int limit);
    int getOtherPlayerLimit() const { return m_nPlayerLimit; }

    // Runs a talk, world or goto command on this map.
    void ExecuteCommand(const kdx_singlebyte::XString& command);
    // Walks the hero to the NPC the reference names, across maps through a
    // portal or the world map; true when a walk or a dialog was started.
    bool NavigateToNpc(NavigateRefPopulace& ref);
    // The HUD's talk button: the nearest NPC's interaction.
    void TalkToNearbyNpc();

    // The HUD's hero values; false without the hero or its record.
    bool updateRoleAttribute();
    // The hero's name and the NPCs' visibility after a mission or stage change.
    void FlushBattleVisible();

    void onNetEvent(int kind, int code) override;
    // The game connection's events on a world scene (the town or a battle):
    // back to the login without a hero, the reconnect box on a loss, the
    // resume request when connected again.
    static void AnswerGameConnectionEvent(int kind, int code);
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int type,
                                      cocos2d::CCTouch* touch) override;
    void onEnter() override;
    void update(float dt) override;

    CMainGameLayer* getMainGameLayer() const { return m_pMainLayer; }
    CMainGameFuncLayer* getMainFuncLayer() const { return m_pFuncLayer; }
    SceneWithRole* getWorldScene() const { return getBackScene(); }
    // "scene/<map name>" of the loaded map.
    const kdx_singlebyte::XString& getScenePath() const { return m_strScenePath; }
    // The loaded map's name (its path inside "scene/").
    kdx_singlebyte::XString getCurrentMapName() const;
    // A scene path as a map name: without a leading "scene/".
    static kdx_singlebyte::XString MapNameOf(const kdx_singlebyte::XString& path);

    // Sent with the next portal use and returned with the next map entry.
    const kdx_singlebyte::XString& getPendingCommand() const { return m_strPendingCommand; }
    void setPendingCommand(const kdx_singlebyte::XString& command) { m_strPendingCommand = command; }
    // "Info <dialog> <argument>": reopened when the next battle is left.
    const kdx_singlebyte::XString& getReopenCommand() const { return m_strReopenCommand; }
    void setReopenCommand(const kdx_singlebyte::XString& command) { m_strReopenCommand = command; }
    // The next onEnter purges the cached data once (set when a battle is left).
    void setPurgeOnEnter(bool on) { m_bPurgeOnEnter = on; }
    stl::shared_ptr<QMPopulaceUnit> getNearestNpc() const { return m_pNearestNpc.lock(); }

    // Whether the seven-day login dialog was opened in this process.
    static bool s_bSevenLoginShown;

protected:
    // Main layer and overlay (steps 1-3 of the creation); false when either
    // layout fails.
    bool createLayers();
    // A new world scene on the path; packet 112 names it to the server.
    bool InitSceneWithRole(const kdx_singlebyte::XString& path);
    // The hero's unit id, figure, name, VIP ring and pet on this map.
    void InitHero(const NetPacket_EnterScene& packet);
    // The hero's or a player's figure on the roles layer.
    ActionShape* makeFigure(const kdx_singlebyte::XString& file, const cocos2d::CCPoint& at);

    void onSingleValueChanged(SingleValueClassify kind, int value, int delta);
    void onTargetUnitChanged(stl::shared_ptr<QMUnit> unit);
    void MissionChanged(QMMissionSubject* subject, MissionEvent event, unsigned int id, long value);
    void BattleScheduleChanged(QMBattleSchedule* schedule, unsigned int id, BattleEvaluation evaluation);

    // Takes the map and its units out of this scene; the hero stays, without
    // a figure or a scene.
    void detachWorldScene();
    void subscribeHero(const stl::shared_ptr<QMHeroUnit>& hero);
    void unsubscribeHero();
    // The reconnect box: button 1 connects again, any other goes to the login.
    static void onReconnectAnswer(unsigned int value);

    // The overlook tour over the configured locations.
    void SetOverlookScene();
    void UpdateOverlookScene(float dt);

    // Step W of the commands: (x + r, y - 50) with r in -50..49, then the
    // hero walks there and runs action on arrival.
    virtual void walkHero(float x, float y, cocos2d::CCAction* action);

    CMainGameLayer* m_pMainLayer;
    CMainGameFuncLayer* m_pFuncLayer;
    kdx_singlebyte::XString m_strScenePath;
    kdx_singlebyte::XString m_strPendingCommand;
    kdx_singlebyte::XString m_strReopenCommand;
    bool m_bPurgeOnEnter;
    int m_nPlayerLimit;
    std::vector<cocos2d::CCPoint> m_vOverlookLocations;
    int m_nOverlookIndex;
    stl::weak_ptr<QMPopulaceUnit> m_pNearestNpc;
    float m_fIdleTime;
    stl::weak_ptr<QMHeroUnit> m_pSubscribedHero;
};

}  // namespace Tessarine

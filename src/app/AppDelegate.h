#pragma once
// The application object: the one object the engine's application loop
// drives and that every other part reaches through sharedAppDelegate(). It
// keeps the layered configuration, the player profile and the two
// connections, runs the per-frame hook and the frame-rate check, plays sounds
// and music, and forwards the UI stack to the main game layer.
//
// Receiving: the application object is the receive dispatch of both
// connections (onReceiveClientData, onReceiveSvrlistData and
// ProcessPacket_MergedPacket come from NetDispatch); every game frame counts
// as an answer for the heartbeat through OnServerMsgReturn.
//
// Hooks. The application core links only the base library, the engine, the
// map and the network; what it calls in the libraries built on top of it
// (tables, units, subjects, layouts, screens) and in the platform shell is
// reached through the hooks below, which the program's shell sets before the
// engine launches the application. An unset hook skips its step (the
// defaults are said at each), so tests run the core on its own.
//
//   start-up and exit (game libraries)
//     AppDelegate::s_pfnStartupRegistrations  the named factories, in this
//         order: PopulaceFunctionEffector::RegisterEffectors,
//         ItemEffector::RegisterEffectors, QMSubjectFactory::RegisterAllFactory,
//         QMTipinfo::_RegisterAllExecutor, SkillEffector::RegisterEffectors,
//         SkillActionAtt::Register, BattleAIAction::RegisterActions,
//         BattlePassCondition::RegisterEffectors,
//         BattleHeroInAreaEffector::RegisterEffectors,
//         MonsterShowActionAtt::Register. Run once, step 3 of the launch.
//     AppDelegate::s_pfnGlobalAttWorker       the table loader's thread body
//         (set by the tables library itself).
//     AppDelegate::s_pfnCreateUpdateScene     CDownloadScene::create; unset, the
//         game hands over to the login scene on the next frame as the update
//         scene does when it ends.
//     AppDelegate::s_pfnReloadCommonLayoutData  UIXMLMgr::loadCommonXmlData,
//         for initializeGame(false).
//     AppDelegate::s_pfnConfigLoaded          the shell's command-line
//         overrides of the configuration, again after every (re)load.
//     AppDelegate::s_pfnDestroyLeadHero       QMObject::Destroy on the hero,
//         then its update(0); exit step 6.
//     AppDelegate::s_pfnExitRegistrations     QMSubjectFactory::ClearAllFactory,
//         then UIMgr::endGame; unset, only the toast's data is purged.
//   platform shell (the channel bridge and the device utilities)
//     AppDelegate::s_pfnGetNetState           cocos2d::CCUtil::getNetState;
//         unset means no network.
//     AppDelegate::s_pfnGetBatteryState       cocos2d::CCUtil::getBatteryState;
//         unset reads level 81, not charging.
//     AppDelegate::s_pfnGetDeviceDescript     cocos2d::CCUtil::getDeviceDescript.
//     AppDelegate::s_pfnNotifyRunMe           Tessarine::NotifyRunMe.
//     AppDelegate::s_pfnGameExitAuth          Tessarine::GameExitAuth.
//     AppDelegate::s_pfnGamePaused            Tessarine::GamePaused.
//     AppDelegate::s_pfnUpdateAppInMarket     Tessarine::UpdateAppInMarket (the
//         update scene's store link); unset, the address is only logged.
//     AppDelegate::s_pfnShowWirelessSettings  cocos2d::CCUtil::showWirelessSettings.
//   scenes (the screen libraries)
//     SetSceneCreators (app/SceneCreators.h)  the login, server selection,
//         role creation, comic, main and battle scenes and the loading screen.
//     AppDelegate::setSceneHooks(AppSceneHooks*)  what the switches and the
//         libraries below the screens ask of the scenes; see AppSceneHooks.
//   the lead hero and the run's stores (the unit library)
//     SetLeadHeroServices (app/LeadHeroServices.h); the unit library also
//         installs it as it is linked.
// The shell also calls SetAuth and setShellReady(true) before the launch.

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCApplication.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCObject.h"
#include "net/NetDispatch.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"

namespace cocos2d {
class CCAction;
class CCByteArray;
class CCNode;
class CCScene;
}  // namespace cocos2d

namespace Tessarine {

class NetPacket;
class QMCacheFileUtils;
// Owned or pointed at here, made by the parts that define them.
class QMHeroUnit;
class CMainGameLayer;
class CMainGameFuncLayer;
class CBattleScene;
class AuthPurchaseInterface;
class DownFileManager;
class AssembleManager;
class DownloadAssembleLayer;
class QMVoiceChatCache;
class QMStore;
class QMVIPStore;
class BattleUnitsManager;
class NetPacket_LoadPopulace;
class NetPacket_AwardItemsShowTip;
class NetPacket_FriendFarmData;
class NetPacket_LoadPlayer;
class NetPacket_EnterBattleScene;
class NetPacket_EnterNextBattleScene;
class NetPacket_EnterTimePrision;
class NetPacket_TimePrisionTopList;
class ItemDropSumListAttribute;
class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterPK_HeroRival;
class NetPacket_EnterWroldBoss;
class NetPacket_LeaveBattleScene;
class NetPacket_AthleticsTopList;
class NetPacket_SoltTopList;
class NetPacket_PetSoltTopList;
class NetPacket_FirstGuildList;
struct ShownPlayer;
class CommonLayer;
class CCPurchaseInterface;
class PopulaceFunction_Shop_Effector;
class PopulaceFunction_Mission_Effector;
class QMPopulaceUnit;
class QMPetUnit;
class SceneWithRole;
struct NavigateRefPopulace;

// The whole file through the engine's file utilities (packs, cache, download
// folders, bundle); the caller releases the array. Null when it cannot be read.
cocos2d::CCByteArray* getFileData(const char* path, const char* mode, bool useCache);
// Reads and parses path into doc. With logErrors a missing file logs
// "LoadXmlFromFile(%s) failed to load xml file" and a parse failure
// "LoadXmlFromFile(%s) failed to serialize xml file".
bool LoadXmlFromFile(kdx_singlebyte::XmlParse& doc, const char* path, bool logErrors, bool useCache);
// Writes the UTF-8 byte-order mark, the document and one zero byte to a
// temporary file beside path, then renames it over path, so a failed write
// never leaves a half-written file. True only when the file is in place.
bool SaveXmlToFile(const kdx_singlebyte::XmlParse& doc, const char* path);

// What the scene switches ask of the screens. The screen libraries come after
// the application core, so they install their own hooks
// (AppDelegate::setSceneHooks); until they do, every scene is a plain engine
// scene with no main game layer and no map, and the loading screen is a bare
// node that only waits for the loaders. Main thread only.
class AppSceneHooks {
public:
    virtual ~AppSceneHooks() {}

    // Each returns a new autoreleased scene, or null when it could not be
    // built: LoginScene, ServerConnectionScene, RoleCreationScene,
    // NewbieComicScene and MainGameScene::create(packet).
    virtual cocos2d::CCScene* createLoginScene();
    virtual cocos2d::CCScene* createServerSelectScene();
    virtual cocos2d::CCScene* createRoleCreationScene();
    virtual cocos2d::CCScene* createNewbieComicScene();
    virtual cocos2d::CCScene* createMainScene(const NetPacket_EnterScene& packet);

    // MainGameScene::SwithScene: another map in the existing main scene.
    virtual void switchMainSceneMap(cocos2d::CCScene* mainScene, const NetPacket_EnterScene& packet);
    // MainGameScene::PlayMusic.
    virtual void playMainSceneMusic(cocos2d::CCScene* mainScene);
    // The main scene's CMainGameLayer, or null.
    virtual CMainGameLayer* getMainGameLayer(cocos2d::CCScene* mainScene);
    // Whether the main scene has a map now.
    virtual bool mainSceneHasMap(cocos2d::CCScene* mainScene);
    // Gives the main scene's map a new Camera (the map keeps its own
    // reference); with focus, the camera looks at focusAt.
    virtual void attachMapCamera(cocos2d::CCScene* mainScene, bool focus, const cocos2d::CCPoint& focusAt);
    // The hit height of the hero's action shape (ActionShape::GetHitY);
    // false when the hero has no action shape.
    virtual bool getLeadHeroHitY(QMHeroUnit* hero, float& hitY);
    // Scene::PrepareLoadScene: queues what the scene file needs.
    virtual void prepareLoadScene(const char* sceneFile);
    // LoadingLayer::create(null, 0, null) on the running scene, with onLoaded
    // added to its completion event; false when no loading screen is shown.
    // The default is a bare node on the running scene that removes itself and
    // fires once on the first frame the file cache and the texture cache have
    // nothing queued.
    virtual bool showLoadingScreen(const KDX::Delegate<bool(int&, int&)>& onLoaded);
    // The same on a given scene (one that is not running yet, such as the
    // main scene a popped battle scene uncovers).
    virtual bool showLoadingScreenOn(cocos2d::CCScene* scene, const KDX::Delegate<bool(int&, int&)>& onLoaded);

    // The UI stack of the main game layer (CMainGameLayer's operations of the
    // same names).
    virtual void closeTopmostUI(CMainGameLayer* layer);
    virtual void popTopmostUI(CMainGameLayer* layer, cocos2d::CCNode* node, bool flag);
    virtual void pushCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node, unsigned int flags);
    virtual void replaceCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node);
    // The layer's NPC dialog (InteractiveLayer's operations of the same names).
    virtual void showNpcInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly,
                                    bool closeIfEmpty);
    virtual void showMissionInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                        const PopulaceFunction_Mission_Effector* entry);

    // MainGameScene::CreatePopulace / CreatePlayer with the packet; false
    // when nothing was made.
    virtual bool createPopulace(cocos2d::CCScene* mainScene, NetPacket_LoadPopulace& packet);
    virtual bool createPlayer(cocos2d::CCScene* mainScene, NetPacket_LoadPlayer& packet);
    // MainGameScene::NavigateToNpc: true when a walk or a dialog was started.
    virtual bool navigateToNpc(cocos2d::CCScene* mainScene, NavigateRefPopulace& ref);
    // The main scene's reopen command ("Info <dialog> <argument>").
    virtual void setReopenCommand(cocos2d::CCScene* mainScene, const kdx_singlebyte::XString& command);
    // The main scene's pending arrival command, emptied (a portal sends it).
    virtual kdx_singlebyte::XString takePendingCommand(cocos2d::CCScene* mainScene);
    // The main scene's map with its units; null without one.
    virtual SceneWithRole* getMainWorldScene(cocos2d::CCScene* mainScene);
    // The hero of the player on show that the main game layer keeps; empty
    // when it keeps none.
    virtual stl::shared_ptr<QMHeroUnit> getShownPlayerHero(CMainGameLayer* layer);
    // MainGameScene::DeletePlayer: the unit leaves the main scene.
    virtual void deletePlayer(cocos2d::CCScene* mainScene, unsigned int unitId);
    // The player on show the main game layer keeps (its whole state, which a
    // new player on show replaces); null when it keeps none.
    virtual ShownPlayer* getShownPlayer(CMainGameLayer* layer);
    // CMainGameLayer::testisOpenActivityEffect (1: the level opens an
    // activity effect) and setMainBtnEffect.
    virtual int testisOpenActivityEffect(CMainGameLayer* layer, int level);
    virtual void setMainBtnEffect(CMainGameLayer* layer, int button, int on);

    // ---- the main game layer's dialogs and notices ----
    // What the libraries below the screens ask of the main game layer; each
    // is the layer operation of the same name (or the named call on one of
    // its dialogs, when the layer has that dialog). The defaults do nothing.
    // The layer as a node, for dialogs that go on it; null by default.
    virtual cocos2d::CCNode* getMainGameLayerNode(CMainGameLayer* layer);
    virtual void closeAllUI(CMainGameLayer* layer);
    virtual void openSkillDialog(CMainGameLayer* layer, int page, int item);
    virtual void openGameActivity(CMainGameLayer* layer);
    virtual void openEveryDayGameActivity(CMainGameLayer* layer);
    // setSign of the activity dialog / the every-day activity dialog.
    virtual void setGameActivitySign(CMainGameLayer* layer, const char* sign);
    virtual void setEveryDayActivitySign(CMainGameLayer* layer, const char* sign);
    virtual void btnOpenStoreCallback(CMainGameLayer* layer);
    // CFamousLayer::OpenFamousInfoDialog on the famous-person dialog.
    virtual void openFamousInfoDialog(CMainGameLayer* layer, unsigned int famousId);
    virtual void openLevelUpgradeGiftDialog(CMainGameLayer* layer);
    virtual void openNewbieGuidLayer(CMainGameLayer* layer, CommonLayer* dialog, bool flag,
                                     unsigned int step);
    // The guide walk over the main mission track.
    virtual void openLeadLayerForMainMissionTrack(CMainGameLayer* layer, int step, int mode);
    virtual void openChargeInputDialog(CMainGameLayer* layer);
    // openShopKitbagDialog over a purchase list / over an NPC's shop function.
    virtual void openPurchaseShopDialog(CMainGameLayer* layer, CCPurchaseInterface* goods);
    virtual void openNpcShopDialog(CMainGameLayer* layer, const PopulaceFunction_Shop_Effector* shop,
                                   unsigned int npcUnitId);
    virtual void openTreasureShopKitbagDialog(CMainGameLayer* layer, unsigned int npcUnitId);
    virtual void openEquipForgeDialg(CMainGameLayer* layer, int slot);
    virtual void openEquipGemDialg(CMainGameLayer* layer, int slot);
    virtual void openHomeDialog(CMainGameLayer* layer);
    virtual void openTargetDialog(CMainGameLayer* layer);
    // CBattleActivityLayer::SetBattleActivityID on the battle activity dialog.
    virtual void setBattleActivityID(CMainGameLayer* layer, const _GUID& battle, unsigned int activity);
    virtual void openBattleActivityDialog(CMainGameLayer* layer);
    // The timed battle activity dialog keeps the activity and, when it lets
    // the hero in, openBattleActivityFixTimeDialog(activity).
    virtual void enterBattleActivityFixTime(CMainGameLayer* layer, unsigned int activity);
    virtual void openBattleStageChooseDialog(CMainGameLayer* layer);
    virtual void openRedeemCodeDialog(CMainGameLayer* layer);
    virtual void openGolbalMapLayer(CMainGameLayer* layer);
    virtual void openPetDialog(CMainGameLayer* layer, int page);
    // The pet dialog's upgrade page with the food in that backpack slot.
    virtual void choosePetUpgradeEgg(CMainGameLayer* layer, int slot);
    // When the layer has its rename dialog: openChangeNameLayer, then the
    // dialog's SetWalletSlot(slot).
    virtual void openChangeNameLayer(CMainGameLayer* layer, int slot);
    // NotifyManager::RefreshAllVisible, when the layer has its manager.
    virtual void refreshAllVisibleNotices(CMainGameLayer* layer);
    // CEquipmentForgeLayer::SetTabNotifyVisible on the forge dialog.
    virtual void refreshForgeTabNotices(CMainGameLayer* layer);
    // The talk-to-NPC button beside that NPC; null hides it.
    virtual void ShowTalkToNpcBtn(CMainGameLayer* layer, const QMPopulaceUnit* npc);
    // ChargeMainLayer::OnOpenChargeMain while the charge dialog is shown.
    virtual void reopenChargeMain(CMainGameLayer* layer);
    // CTreasureShopLayer::updateSecs on the treasure shop dialog.
    virtual void updateTreasureShopSecs(CMainGameLayer* layer);
    // The newbie shop through its getter (built hidden on first use):
    // RefreshGoods / RefreshTime.
    virtual void refreshNewbieShopGoods(CMainGameLayer* layer);
    virtual void refreshNewbieShopTime(CMainGameLayer* layer);
    // The treasure bowl through its getter: ChangeNumbers(won) and its
    // animation; RefreshTime.
    virtual void changeTreasureBowlNumbers(CMainGameLayer* layer, int won);
    virtual void refreshTreasureBowlTime(CMainGameLayer* layer);
    // Only on a treasure bowl already built: RefreshRecord(list), and
    // InsertNewRecord(name, amount) while it is visible.
    virtual void refreshTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& list);
    virtual void insertTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& name,
                                          unsigned int amount);
    // CEquipmentGemLayer::showDigHoleAnimation on the gem dialog.
    virtual void showDigHoleAnimation(CMainGameLayer* layer, int unitIndex, int slot);
    // The award display of kinds 1 (luxury) and 4 (normal) on the lottery
    // dialog's wheel of that kind, while both are shown.
    virtual void showLotteryAward(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet);
    // The award display of kind 5: the chest-opening dialog's drop view.
    virtual void openChestsDropLayer(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet);
    // CEquipmentForgeLayer::PlayAnimate (0 success, 1 failure).
    virtual void playForgeAnimate(CMainGameLayer* layer, int result);
    // The pet dialog's reset dialog (setChangeDatas), gather dialog
    // (updateDatas, setUnitData) and star-up page (SetAttDatas).
    virtual void setPetResetChangeDatas(CMainGameLayer* layer, int strength, int intelligence, int muscle);
    virtual void setGatherInternalDanData(CMainGameLayer* layer, int itemId);
    virtual void setPetUpStarAttDatas(CMainGameLayer* layer, const stl::shared_ptr<QMPetUnit>& pet);
    // The original-spirit screen when it is built: whether it is, a roll
    // arrived (StartcultureSuccess), the roll was applied (CultureOk), the
    // day's training count changed (UpdateCoumseData(0)).
    virtual bool originalspiritBuilt(CMainGameLayer* layer);
    virtual void originalspiritStartculture(CMainGameLayer* layer);
    virtual void originalspiritCultureOk(CMainGameLayer* layer);
    virtual void originalspiritUpdateCosts(CMainGameLayer* layer);
    // The private chat with that player (openPrivateChatDialog).
    virtual void openPrivateChatDialog(CMainGameLayer* layer, const kdx_singlebyte::XString& name);
    // CMailBoxLayer::updateLists on the mailbox, which the layer's getter
    // makes first when it has none yet.
    virtual void updateMailBoxLists(CMainGameLayer* layer);
    // The kept chat screen plays a fetched voice message when it may
    // (PlayVoiceEnable) and the length exceeds 0.001 s (StartPlayVoice).
    virtual void playFetchedVoice(CMainGameLayer* layer, unsigned int voiceId, float length);
    // The arena top list through its getter (built on first use):
    // SetTopList(packet) / SetArwardReceived(index).
    virtual void setAthleticsTopList(CMainGameLayer* layer, NetPacket_AthleticsTopList& packet);
    virtual void setTopListAwardReceived(CMainGameLayer* layer, int index);
    // The ranking dialog: a player ranking opens it (openCombatSortDialg)
    // and fills it (UpdataCommonUI); a pet ranking only fills it (UpdataPetUI).
    virtual void showCommonTopList(CMainGameLayer* layer, NetPacket_SoltTopList& packet);
    virtual void showPetTopList(CMainGameLayer* layer, NetPacket_PetSoltTopList& packet);
    // The login reward dialog: opened by the server (openLandReward); the
    // reward count kept through its getter (SynRewardNum).
    virtual void openLandReward(CMainGameLayer* layer);
    virtual void synLandRewardNum(CMainGameLayer* layer, int value);
    // The seven-day dialog (made on first use) rebuilds its rows.
    virtual void updateLoginSevenDay(CMainGameLayer* layer);
    // An open activeness dialog refreshes (0 a new day, 1 the awards taken).
    virtual void refreshActiveLayre(CMainGameLayer* layer, unsigned int value);
    // The tower's ranking, while it is built and shown, takes a ranking packet.
    virtual void updateTimePrisionTopList(CMainGameLayer* layer, const NetPacket_TimePrisionTopList& packet);
    // The battle activity dialog, once built, shows new entry counts.
    virtual void refreshBattleActivityConsume(CMainGameLayer* layer);
    // The fixed-time stamina dialog, while it exists, plays the claim.
    virtual void synFixTimeRewardFlg(CMainGameLayer* layer, int flags);
    // Dialogs that wait for a battle re-enable their enter buttons.
    virtual void onBattleSceneExit(CMainGameLayer* layer);
    // The item-set list dialog shows the next online award's drop list.
    virtual void openOnlineAwardDropList(CMainGameLayer* layer, const ItemDropSumListAttribute* dropList);
    // The daily activity screen, once built, redraws every row.
    virtual void refreshEveryDayActivity(CMainGameLayer* layer);
    // The seven-day event is over: the main screen disables its button.
    virtual void hideSevenLogin(CMainGameLayer* layer);
    // The equipment panel's character page, when the panel exists, redraws.
    virtual void updateEquipPage(CMainGameLayer* layer);
    // The guild screen through its getter (built hidden when closed):
    // CGuildLayer::SetTotalCombatValue(total).
    virtual void setGuildTotalCombatValue(CMainGameLayer* layer, uint64_t total);
    // CGuildHallLayer::UpdateUI, when the guild screen's activity tab has its hall.
    virtual void refreshGuildHall(CMainGameLayer* layer);
    // CGuildLearningLayer::UpdateSkillInfo(slot), when the guild screen's
    // activity tab has its learning dialog.
    virtual void updateGuildSkillInfo(CMainGameLayer* layer, unsigned int slot);
    // The guild station flag changed: the hall (as above), the guild tab
    // notices and notice 20 from the guild subject's IsShowNotify().
    virtual void refreshGuildStation(CMainGameLayer* layer);
    // A friend's home (packet 98) and its pet house (99), for the friend's
    // home screen only while it shows (CFriendHomeLayer::setOwner,
    // updateChickenState); dropped otherwise.
    virtual void showFriendFarmData(CMainGameLayer* layer, NetPacket_FriendFarmData& data);
    virtual void showFriendChickenState(CMainGameLayer* layer, int count);

    // ---- the function overlay ----
    // The main scene's CMainGameFuncLayer (the popups of gains and awards
    // above its HUD), or null; the others are its operations of the same names.
    virtual CMainGameFuncLayer* getMainFuncLayer(cocos2d::CCScene* mainScene);
    virtual void showEffect(CMainGameFuncLayer* layer, const kdx_singlebyte::XString& file, float time);
    virtual void setMaterialVisible(CMainGameFuncLayer* layer, bool visible);
    // The overlay swallows its next popup of that ValueIconShow kind.
    virtual void setValueIconShow(CMainGameFuncLayer* layer, int kind);
    virtual void awardItem(CMainGameFuncLayer* layer, std::vector<std::pair<unsigned int, unsigned int>>& items);

    // The battle scene's battle-units manager, its main layer's damage label
    // and hit effect of a kind (null without one), and its map's width.
    virtual stl::shared_ptr<BattleUnitsManager> getBattleUnits(CBattleScene* scene);
    virtual cocos2d::CCObject* getValidDamageLabel(CBattleScene* scene, int kind);
    virtual cocos2d::CCObject* getValidBeAttackEffect(CBattleScene* scene, int kind);
    // False when the battle scene has no map.
    virtual bool getBattleMapWidth(CBattleScene* scene, float& width);
    // What the hero's battle controller asks of the battle scene: its next
    // scene through the open door; the HUD's death countdowns (ms) and revival
    // (the world-boss panel's for that fight); the HUD's potion key and the
    // price of the next potion (kind 1 gold, 0 copper); a coloured value
    // popup of the scene's function overlay (setValueCtlData).
    virtual void GotoNextBattleScene(CBattleScene* scene);
    virtual void OnHeroDead(CBattleScene* scene, int ms);
    virtual void OnHeroTimePrisonDead(CBattleScene* scene, int ms);
    virtual void OnRevie(CBattleScene* scene);
    virtual void OnWorldBossHeroDead(CBattleScene* scene, int ms);
    virtual void OnWorldBossRevie(CBattleScene* scene);
    // The world-boss panel: the event's end countdown (ms), the end of the
    // hero's ghost time.
    virtual void OnWorldBossEnd(CBattleScene* scene, int ms);
    virtual void OnWorldBossTimerOut(CBattleScene* scene);
    // The HUD's floating list of awarded items.
    virtual void awardBattleItem(CBattleScene* scene, std::vector<std::pair<unsigned int, unsigned int>>& items);
    virtual void updateHpRegain(CBattleScene* scene, bool show);
    virtual void updateHpRegainGold(CBattleScene* scene, int kind, int price);
    virtual void setValueCtlData(CBattleScene* scene, int kind, const kdx_singlebyte::XString& text, bool up,
                                 unsigned char r, unsigned char g, unsigned char b);
    // The server ended the pet's buff: the HUD's pet-end mark (the pet goes
    // once both this and the end of its animation have come).
    virtual void onPetBuffEnd(CBattleScene* scene);

    // ---- the battle switches ----
    // CBattleScene::create from each entry packet; null when it cannot be built.
    virtual CBattleScene* createBattleScene(const NetPacket_EnterBattleScene& packet);
    virtual CBattleScene* createBattleScene(const NetPacket_EnterTimePrision& packet);
    virtual CBattleScene* createBattleScene(const NetPacket_EnterJJC_NpcRival& packet);
    virtual CBattleScene* createBattleScene(const NetPacket_EnterJJC_HeroRival& packet);
    virtual CBattleScene* createBattleScene(const NetPacket_EnterPK_HeroRival& packet);
    virtual CBattleScene* createBattleScene(const NetPacket_EnterWroldBoss& packet);
    // The running battle scene's Init for the next scene of the battle.
    virtual bool initNextBattleScene(CBattleScene* scene, const NetPacket_EnterNextBattleScene& packet);
    // The scene's PreloadSources, PreloadBattleSource and ReInit.
    virtual void preloadBattleSources(CBattleScene* scene);
    virtual void preloadNextBattleSources(CBattleScene* scene);
    virtual void reInitBattleScene(CBattleScene* scene);
    // The world boss's scene file, its record's scene and the battle effects
    // prepared for loading.
    virtual void prepareWorldBossSources(CBattleScene* scene);
    // The HUD's setRivalInfo with the rival's packet.
    virtual void setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_NpcRival& packet);
    virtual void setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_HeroRival& packet);
    virtual void setRivalInfo(CBattleScene* scene, const NetPacket_EnterPK_HeroRival& packet);
    // The battle scene as an engine scene, and an engine scene as a battle
    // scene (null when it is none).
    virtual cocos2d::CCScene* battleSceneNode(CBattleScene* scene);
    virtual CBattleScene* asBattleScene(cocos2d::CCScene* scene);
    // The kept main scene: MainGameScene::ClearScene, its map's file relative
    // to "scene/", its battle mark, its purge on the next entry, its reopen
    // command.
    virtual void clearMainSceneMap(cocos2d::CCScene* mainScene);
    virtual kdx_singlebyte::XString getMainSceneMapName(cocos2d::CCScene* mainScene);
    virtual void setMainSceneBattleMark(cocos2d::CCScene* mainScene, bool on);
    virtual void setMainScenePurgeOnEnter(cocos2d::CCScene* mainScene, bool on);
    virtual kdx_singlebyte::XString getReopenCommand(cocos2d::CCScene* mainScene);
    // The main game layer's stage-choice dialog popped when it has one; its
    // battle-fail advice, bag and equipment-advance dialogs.
    virtual void closeBattleStageChooseLayer(CMainGameLayer* layer);
    virtual void openBattleFailLayer(CMainGameLayer* layer);
    virtual void btnBagCallback(CMainGameLayer* layer);
    virtual void openEquipAdvancedDialg(CMainGameLayer* layer, int item);

    // ---- the entry screens ----
    // What the login replies tell the scene on show (running), each doing
    // nothing on any other scene: the server selection redraws its list
    // (ServerConnectionScene::updateServerList); a login scene's layer redraws
    // its server button (updateServerBtn) or its whole state (updateData).
    virtual void refreshServerSelectList(cocos2d::CCScene* running);
    virtual void refreshLoginServerButton(cocos2d::CCScene* running);
    virtual void refreshLoginLayer(cocos2d::CCScene* running);
    // A refused role: a role-creation scene gives its create button back
    // (RoleCreationLayer::OnCreateFailReturn).
    virtual void roleCreationFailed(cocos2d::CCScene* roleCreationScene);
    // The pack download dialog from its layout on parent; null, logged, when
    // it cannot be built (the default builds none).
    virtual DownloadAssembleLayer* createDownloadAssembleLayer(cocos2d::CCNode* parent);
    // The pack's download shown by the dialog, which ends it with completion:
    // AssembleManager::DownloadAssemble's result; a download that did not
    // start (not 0) takes the dialog away.
    virtual int startAssembleDownload(DownloadAssembleLayer* dialog, AssembleManager& manager, const char* packKey,
                                      const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>& completion);

    // ---- connections ----
    // The connection events go only to a running scene that is a
    // Tessarine::CommonScene, which the application core cannot see (the
    // screens link it, not the other way round). The screens' hooks answer
    // with dynamic_cast<CommonScene*>(scene) and CommonScene::onNetEvent; the
    // defaults know no CommonScene, so no event is delivered.
    virtual bool isCommonScene(cocos2d::CCScene* scene);
    // Called only for a scene isCommonScene accepted.
    virtual void onNetEvent(cocos2d::CCScene* scene, int kind, int code);
};

// The stored function of a main-scene switch made behind the loading screen:
// it keeps its own copy of the enter-scene packet, and when the loading screen
// is done (progress, total) it switches without a loading screen.
class __Delay_SwitchTo_GameMainScene {
public:
    explicit __Delay_SwitchTo_GameMainScene(const NetPacket_EnterScene& packet) : m_Packet(packet) {}
    bool operator()(int& progress, int& total);

    NetPacket_EnterScene m_Packet;
};

// The stored function of a battle entry behind the loading screen: it keeps
// the new battle scene alive and, when loading is done, pushes it over the
// main scene or replaces a running battle scene with it.
class __Delay_SwitchTo_BattleScene {
public:
    explicit __Delay_SwitchTo_BattleScene(CBattleScene* scene);
    bool operator()(int& progress, int& total);

    CBattleScene* m_pScene;
    // The scene's engine node, retained while this is held.
    std::shared_ptr<cocos2d::CCScene> m_Held;
};

// The stored function of leaving a battle: back to the kept main scene's map
// at (x, y); the advice flags open the battle-fail dialog when both are set.
class __Delay_SwitchTo_LeaveBattleScene {
public:
    __Delay_SwitchTo_LeaveBattleScene(int x, int y, unsigned int a, unsigned int b) : x(x), y(y), a(a), b(b) {}
    bool operator()(int& progress, int& total);

    int x;
    int y;
    unsigned int a;
    unsigned int b;
};

class AppDelegate : public cocos2d::CCApplication, public NetDispatch {
public:
    struct ServerInfo {
        kdx_singlebyte::XString name;
        kdx_singlebyte::XString host;
        int32_t port = 0;
        int32_t id = 0;
    };

    static constexpr int kAnchorCount = 10;
    // Below this many milliseconds a sound file is not started again.
    static constexpr long long kSoundRepeatGuardMs = 100;

    // Registers itself as the shared application (only one may exist) and
    // installs the menu items' click sound.
    AppDelegate();
    ~AppDelegate() override;

    // ---- the engine's application interface ----

    // Start-up: file cache, resource packs, the start-up registrations,
    // configuration (false when the base file is missing), profile, touch
    // dispatcher, the per-frame hook and the 2 s frame-rate check, design
    // resolution and frame interval, anchors, then initializeGame(true).
    bool applicationDidFinishLaunching() override;
    // Stops the animation, pauses the music and tells the shell.
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The exit sequence, run by the director as it ends. The process then
    // ends when the application loop returns (status 0).
    void onExit() override;

    // Unit speeds, the last server, the connections' receive delegates, the
    // music switch; first: the launch notice, else the common layouts again;
    // then the update scene (first: run, else replacing the running one), or
    // without one the update scene's hand-over on the next frame (the login
    // scene asking for the server list, and the table loader). False when the
    // update scene cannot be made.
    bool initializeGame(bool first);
    // The launch notice, once per run and only with a network.
    void PostRunMeNotify();

    // Set by the shell when it is ready; the login switch waits for it.
    void setShellReady(bool ready) { m_bShellReady = ready; }
    bool isShellReady() const { return m_bShellReady; }

    // ---- hooks (see the top of this file) ----

    static void (*s_pfnStartupRegistrations)();
    static cocos2d::CCScene* (*s_pfnCreateUpdateScene)();
    static void (*s_pfnReloadCommonLayoutData)();
    static void (*s_pfnConfigLoaded)(kdx_singlebyte::XmlParse& config);
    static void (*s_pfnDestroyLeadHero)(QMHeroUnit* hero);
    static void (*s_pfnExitRegistrations)();
    static unsigned int (*s_pfnGetNetState)();
    static unsigned int (*s_pfnGetBatteryState)();
    static std::string (*s_pfnGetDeviceDescript)();
    static void (*s_pfnNotifyRunMe)(const char* url, const char* json, const char* platform);
    static void (*s_pfnGameExitAuth)(bool);
    static void (*s_pfnGamePaused)();
    static void (*s_pfnUpdateAppInMarket)(const char* url);
    static void (*s_pfnShowWirelessSettings)();
    // A new layout anchor, plain constructed, with the caller's reference (a
    // CMenuFrame, which the layout library installs as it is linked); unset,
    // a plain engine node.
    static cocos2d::CCNode* (*s_pfnCreateAnchorNode)();
    // The unit speeds of the three professions from the configuration's
    // "UnitMove/Speed_*" on every initializeGame (the map library installs
    // it as it is linked); unset, they are not applied.
    static void (*s_pfnApplyUnitSpeeds)(const int32_t speeds[3]);
    // Lets go of what the map keeps parsed of a file, of every file for
    // null: on every PurgeCachedData, and for a file a download replaced
    // (the map library installs it as it is linked).
    static void (*s_pfnForgetParsedFiles)(const char* path);

    // Null puts back the plain defaults. Not owned.
    static void setSceneHooks(AppSceneHooks* hooks);
    static AppSceneHooks* getSceneHooks();

    // ---- scene switching (main thread) ----

    // Nothing before the shell is ready. Closes the game connection without a
    // close event, drops the hero and the main scene, shows the login scene,
    // and with askForList and no remembered server asks the server list.
    void SwitchTo_LoginScene(bool askForList);
    // Closes the server-list connection without a close event; the scene is
    // run (first) or replaces the running one.
    void SwitchTo_ServerSelectScene(bool first);
    void SwitchTo_RoleCreationScene();
    void SwitchTo_NewbieComicScene();
    // With the loading screen: the scene file is prepared and the switch
    // waits for the loading screen to finish. Without: the main scene is made
    // (first entry: with its five state requests) or switches its map; then
    // music, camera and the scene's units (46).
    void SwitchTo_GameMainScene(const NetPacket_EnterScene& packet, bool withLoading);
    // The battle switches: the battle scene built from the entry packet is
    // shown behind a loading screen over the kept main scene (replacing a
    // running battle scene); a scene that cannot be built toasts and returns
    // to the main world. Without a kept main scene an entry only logs.
    void SwitchTo_GameBattleScene(const NetPacket_EnterBattleScene& packet);
    void SwitchTo_NextGameBattleScene(const NetPacket_EnterNextBattleScene& packet);
    void SwitchTo_TimePrisionScene(const NetPacket_EnterTimePrision& packet);
    void SwitchTo_JJCScene_NpcRival(const NetPacket_EnterJJC_NpcRival& packet);
    void SwitchTo_JJCScene_HeroRival(const NetPacket_EnterJJC_HeroRival& packet);
    void SwitchTo_PKScene_HeroRival(const NetPacket_EnterPK_HeroRival& packet);
    void SwitchTo_WorldBossScene(const NetPacket_EnterWroldBoss& packet);
    // Pops the running battle scene and returns to the kept main scene's map
    // at the packet's point behind a loading screen.
    void SwitchTo_LeaveBattleScene(const NetPacket_LeaveBattleScene& packet);
    // The audio engine's effect id, or 0 when nothing was played (sound off,
    // no file, or the same file started less than 100 ms ago).
    unsigned int PlaySound(const char* file, bool loop) override;
    // PlaySound of the file the configuration names under key ("Sound/...").
    unsigned int PlayConfiguredSound(const char* key);

    // ---- configuration and profile ----

    // The four configuration layers, then the translation load on the worker
    // thread. False when "config/rn_client.xml" cannot be loaded.
    bool initializeConfig();
    // Opens the resource packs listed in the writable folder.
    bool initializePak2FileSystem();
    // "config/rn_channel.xml" and its "channel_net/name".
    bool initializeChannel();
    // The profile "rn_profile.xml" of the writable folder (a missing one
    // leaves the document empty) and the low-energy switch it holds.
    bool loadProfile();
    // Writes the profile with the chosen server; true when it was written.
    bool saveProfile();
    // Sets the channel auth name, lower-cased; returns it.
    const char* SetAuth(const char* name);

    // Starts a thread (default attributes) running the table-loading worker
    // and returns at once; any number may run at the same time. Logs and
    // starts nothing when no worker is installed or no thread can be made.
    static void initializeGlobalAtt();
    // The worker's body, installed by the tables library as it starts: the
    // application core cannot link the tables, which link it.
    static void* (*s_pfnGlobalAttWorker)(void*);
    // How many loader threads were started in this process: the workers are
    // detached, so whoever must outlast them (a test) counts them this way.
    static unsigned globalAttThreadsStarted() { return s_nGlobalAttStarted.load(); }

    // ---- per frame and timers ----

    void mainLoop();
    // The 2 s frame-rate check (also run when the loading screen closes).
    void customAnimationInterval();
    // While set, customAnimationInterval changes nothing.
    void setFrameIntervalLock(bool locked) { m_bFrameIntervalLock = locked; }
    bool isFrameIntervalLocked() const { return m_bFrameIntervalLock; }

    // The file cache's entries, then the director's cached data.
    void PurgeCachedData();

    // ---- the UI stack of the main game layer (nothing without one) ----

    void closeTopmostUI();
    void popTopmostUI(cocos2d::CCNode* node, bool flag);
    void pushCenterUI(cocos2d::CCNode* node, unsigned int flags);
    void replaceCenterUI(cocos2d::CCNode* node);
    // The NPC dialog: rebuilt for npc (missions only: closed when it offers
    // none), or the mission view of one entry; both become the centre dialog.
    void showNpcInteraction(stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly, bool closeIfEmpty);
    void showMissionInteraction(stl::shared_ptr<QMPopulaceUnit> npc, const PopulaceFunction_Mission_Effector* entry);

    // ---- sound and music ----

    // Downloaded files first, then the bundle, each also under the name whose
    // last character is "_"; empty when none exists.
    kdx_singlebyte::XString GetAudioRealPath(const char* name);
    void PlayMusic(const char* name, bool remember);
    void StopPlayMusic();
    void StopSound(unsigned int id);
    // Every effect; the music goes on.
    void StopAllSounds();
    // The settings switch for music and sound.
    void set_CanPlayMusic(bool on);
    // The settings switch for the battery-saving frame rate.
    void set_LowEnergyModel(bool on);
    bool isMusicEnabled() const { return m_bMusicEnabled; }
    bool isSoundEnabled() const { return m_bSoundEnabled; }
    bool isLowEnergyModel() const { return m_bLowEnergyModel; }
    const kdx_singlebyte::XString& getCurrentMusic() const { return m_strCurrentMusic; }

    // ---- connections ----
    // Each connection's connect and close become the running scene's
    // onNetEvent(kind, code): kind 0 the game server, 1 the server list; code
    // 0 up, -1 the attempt failed, 1 an established connection ended. A failed
    // attempt is announced once (its close is not); closing an earlier
    // connection inside a new connect is silent.

    // Starts the table loader, then connects the game client to the chosen
    // server and keeps completion as the pending one (the login scene runs it
    // on the event (0, 0)). False, with a toast, when no server is chosen.
    bool connectToServer(const KDX::Delegate<void()>& completion);
    // The completion of the latest connectToServer; the connect delegate
    // drops it once the result is announced.
    KDX::Delegate<void()>& getPendingConnect() { return m_PendingConnect; }

    // Connects the server-list client to "svrlist_net/address" and
    // "svrlist_net/port"; closing an earlier connection on the way is silent.
    bool connectToSvrlist();

    // The clients' connect (ok 1/0) and close (had-connected 1/0) delegates.
    // A game connection that comes up gets the heartbeat and the handshake
    // (6: 916, 916, "language") before any scene hears of it; every game
    // close removes the heartbeat.
    void onNewClientConnect(Iocp::Android::TcpClient* client, void* data, long ok);
    void onCloseClientConnect(Iocp::Android::TcpClient* client, void* data, long hadConnected);
    void onNewSvrlistConnect(Iocp::Android::TcpClient* client, void* data, long ok);
    void onCloseSvrlistConnect(Iocp::Android::TcpClient* client, void* data, long hadConnected);
    // The game connection was lost (or closed on a version error) and has not
    // come up again: a town entered meanwhile (loaded while the scene before
    // heard of the loss) says so at once.
    bool isGameConnectionLost() const { return m_bGameConnectionLost; }

    // Client version and protocol version, both sent in the handshake.
    static constexpr int kClientVersion = 916;
    static constexpr int kProtocolVersion = 916;

    // The player is in the world or in a battle: the heartbeat escalates only then.
    bool isInWorldOrBattle() const { return m_pMainScene != nullptr || m_pBattleScene != nullptr; }

    // Frames the packet and queues it on the game connection; dropped while
    // that connection is not up or when the frame would not fit 16 bits.
    void netSend(NetPacket& packet);

    // ---- purchase prompts ----
    // The charge prompt: the formatted text with "充 值", which opens the
    // charge dialog. Formats are the callers' own texts, never data.
    void notifyChargeGold(const char* format, ...);
    // The shop prompt: the formatted text with "前往商城", which opens the shop.
    void notifyChargeCoin(const char* format, ...);
    // Buys 50 stamina for gold (packet 149), asking first unless the player
    // chose not to be asked again.
    void notifyBuyStamina(bool outOfStamina);
    // The boxes' answers: bit 0 the first button, bit 6 "do not ask again".
    void onChargeGoldCallback(unsigned int answer);
    void onChargeCoinCallback(unsigned int answer);
    void onBuyStaminaCallback(unsigned int answer);
    // The gold price of the hero's next stamina purchase; false when the
    // price list is empty.
    static bool NextStaminaPrice(const QMHeroUnit& hero, int& price);
    // A frame arrived on the game connection: the heartbeat hears an answer.
    void OnServerMsgReturn();

    // ---- account and login ----

    // The platform's account forms and sign-in (ShowLoginDialog,
    // ShowChangePasswordDialog, ShowAppBBS, UpdateToken of the channel
    // bridge), set by the shell; unset, the step is skipped.
    static void (*s_pfnShowLoginDialog)(bool, bool, int);
    static void (*s_pfnShowChangePasswordDialog)(bool, bool);
    static void (*s_pfnShowAppBBS)(const char* url);
    static void (*s_pfnUpdateToken)(const char*, const char*);
    // The game server's answer to a login (the result packet): the platform
    // keeps a new sign-in only once the server accepted it. Unset, nothing.
    static void (*s_pfnSignInAnswered)(bool accepted);
    // The publisher's payment entries (the shell's PaymentAuth and
    // PaymentAuthEx); unset, nothing is paid.
    static void (*s_pfnPaymentAuth)(const char*, int, const char*, const char*, const char*, const char*);
    static void (*s_pfnPaymentAuthEx)(const char*, int, const char*, const char*, const char*, const char*,
                                      const char*, const char*);
    // The publisher's user-centre page (ShowUserCenter; the number is not
    // used); unset, the main screen's user-centre buttons do nothing.
    static void (*s_pfnShowUserCenter)(int);

    // Always true: account packets carry the channel auth name.
    bool IsNimboPlatform() const { return true; }
    // The platform string of the account packets: the channel auth name, lower-cased.
    kdx_singlebyte::XString GetPlatformName() const;
    // The end of the publisher sign-in: code >= 1 signs in with account :=
    // token and credential := url, the user id being the url up to "#"; code
    // 0 with a url shows it in a box, any other code with a url as a toast;
    // otherwise the shared tip closes.
    void LoginThirdAuth(int code, const char* url, const char* token, const char* platformName);
    // The account forms' sign-in: stores the account (also as the user id)
    // and the password, and sends the login (34) now when connected, else
    // after the connection comes up. False (nothing changed) for an empty account.
    bool loginGameServer(const char* account, const char* credential);
    // With a usable remembered server, the publisher sign-in (true); else the
    // server selection (false).
    bool quickLoginGameServer();
    // Packet 37, now or after the connection comes up; nothing for empty
    // texts. The new account becomes the stored one and the user id.
    void createNewAccount(const char* account, const char* password);
    // The shell's change-password form, or a box when no account is known.
    void changePasswordOutGame();
    // The login (34), then 5 s later the password change (36) with the stored
    // credential as the old password.
    void changePasswordOutGame(const char* newPassword);
    // Packets 35 and 36 on the game connection as it is (lost when it is down).
    void BindAccount(const char* account, const char* password);
    void ChangePassword(const char* oldPassword, const char* newPassword);
    // The result packet's hook after a login; nothing to do.
    void loginSucceeded(bool) {}
    // Packet 17 when the server-list connection is up, else connects it.
    void getServerList();
    // Takes the chosen server from the new list and refreshes the screens.
    // The list is the authority on where a server is: a remembered server it
    // lists by name takes the list's host, port and id; one it no longer
    // lists keeps its remembered address (the connection's failure box then
    // offers the server selection).
    void updateServerList(unsigned int defaultIndex);
    // Whether a server list has been applied in this run.
    bool hasServerListAnswered() const { return m_bServerListAnswered; }
    void updateLoginLayerState();
    // The server-selection screen's choice: remembered, saved, connected.
    void chooseServer(const char* name);
    // Forgets account, credential and user id and the profile's "account"
    // (not saved).
    bool clearAccountInfo();
    // An authorisation-info reply: both texts under the mailbox mutex, then
    // one post of the semaphore.
    void PostAuthResult(const char* first, const char* second);
    // Reads the mailbox (for whoever waited on getAuthSemaphore()).
    void GetAuthResult(kdx_singlebyte::XString& first, kdx_singlebyte::XString& second);
    sem_t* getAuthSemaphore() { return m_bAuthSemaphoreMade ? &m_AuthSemaphore : nullptr; }
    void SwitchTo_InputUserScene() {}
    // The publisher sign-in, as the quick login opens it.
    void SwitchTo_CreateAccountScene();
    // The login and account replies of the game connection (9, 12, 33, 35,
    // 37, 39, 363, 392); true when the id is one of them.
    bool DispatchLoginPacket(Iocp::Android::TcpClient* client, unsigned short id, const NetReadStream& stream);
    // The server list (the entries meant for this platform, in reply order).
    const std::vector<ServerInfo>& getServerListEntries() const { return m_vServerList; }
    // Replaces the whole list (the list reply, after filtering).
    void setServerListEntries(const std::vector<ServerInfo>& list) { m_vServerList = list; }
    // Account and credential hold a password or a sign-in token: they go on
    // the wire only, never on screen or into a log.
    const kdx_singlebyte::XString& getAccount() const { return m_strAccount; }
    const kdx_singlebyte::XString& getCredential() const { return m_strCredential; }
    // The player's account or user name, the one account text fit to show:
    // the account form's name, or the publisher's uid. Empty when none.
    const kdx_singlebyte::XString& getUserId() const { return m_strUserId; }

    // ---- game-side services ----

    // Makes the lead hero from the hero packet (40): keeps the payment texts
    // and server number, makes a new hero as the lead hero, prepares it for
    // the profession, reads the snapshot, sets currencies 0 and 1, GUID, role
    // name, show name and level. False when the profession cannot be
    // prepared (the new empty hero stays). The hero's own steps are
    // LeadHeroServices'; without them no hero is made (false).
    bool CreateLeadRole(NetPacket_LoadHero& packet);
    // The main scene's CreatePopulace / CreatePlayer; false without a main scene.
    bool CreatePopulace(NetPacket_LoadPopulace& packet);
    bool CreatePlayer(NetPacket_LoadPlayer& packet);
    // Walks the lead hero near (x, y) of the main scene's map and runs
    // onArrival there; false without a main scene or on another map.
    bool NavigateTo(const char* sceneName, int x, int y, cocos2d::CCAction* onArrival);
    // Per-hero settings below the configuration's "Hero" element of the lead
    // hero's name (never saved).
    void setDataToHeroConfig(const char* key, const char* value);
    kdx_singlebyte::XString getDataFromHeroConfig(const char* key);
    // The running battle's units manager; empty without a battle scene.
    stl::shared_ptr<BattleUnitsManager> get_Battle();
    cocos2d::CCObject* getValidDamageLabel(int kind);
    cocos2d::CCObject* getValidBeAttackEffect(int kind);
    // The battle map's width in 32-pixel cells; 0 without a battle scene or map.
    unsigned int getBattleSceneCellWith();
    // Packet 240 (a, b, c): what the player did.
    void WriteOperateLog(unsigned int a, unsigned int b, unsigned int c);
    // The arena's places 1 to 3 by name, as the server last told them.
    void updataToplistName(const kdx_singlebyte::XString& first, const kdx_singlebyte::XString& second,
                           const kdx_singlebyte::XString& third);
    // 1, 2 or 3 for the first arena place the name holds (exact bytes), else 0.
    unsigned int GetToplistIndexByName(const kdx_singlebyte::XString& name) const;
    // The ranking leaders' title texts 0 to 3; empty for any other index.
    kdx_singlebyte::XString GetTitleByIndex(int index) const;
    // Stores name as the holder of title index 0 to 3; other indexes change nothing.
    void DealUpdataSortTitleName(int index, const kdx_singlebyte::XString& name);
    // The first title index the name holds (exact bytes), else -1.
    int GetSortTitleNameIndex(const kdx_singlebyte::XString& name) const;
    // Applies one change of the first-ranked guild's people (packet 203).
    void DealUpdataFirstGuild(const NetPacket_FirstGuildList& packet);
    // Whether the name belongs to the first-ranked guild (exact bytes); on true
    // guildName and rank are set (rank "宗主", "长老" or empty for a member).
    bool IsFirstGuildMember(const kdx_singlebyte::XString& name, kdx_singlebyte::XString& guildName,
                            kdx_singlebyte::XString& rank) const;
    // Server-pushed files through the pushed-file manager (nothing without one).
    void DownFile(const char* name, const KDX::Delegate<void(bool, const kdx_singlebyte::XString&)>& completion);
    void DownListFile(const char* name, const KDX::Delegate<void(bool, const kdx_singlebyte::XString&)>& completion);
    DownFileManager* getDownFileManager() { return m_pDownFileManager.get(); }
    // Drops path from the file cache and the texture cache.
    void uncacheFile(const char* path);
    // Makes sure the on-demand pack of key is installed, then calls completion
    // (text, go on). False when completion is empty or a download of the
    // pack runs already (the completion is not called then).
    bool CheckAndDownloadAssemble(const char* packKey,
                                  const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>& completion);
    // The pack download dialog from its layout on the main game layer (the
    // running scene without one); null when it cannot be built.
    DownloadAssembleLayer* createDownloadAssembleLayer();
    // The on-demand pack manager, made with the application object.
    AssembleManager* getAssembleManager() { return m_pAssembleManager.get(); }
    // The platform store's verification entry: nothing to do here.
    void IAP_VerifyTransaction(const char*, const char*) {}
    // The payment texts and server number of the hero packet.
    const kdx_singlebyte::XString& getPaymentText() const { return m_strPaymentText; }
    const kdx_singlebyte::XString& getPaymentText2() const { return m_strPaymentText2; }
    int32_t getServerNumber() const { return m_nServerNumber; }
    // The payment user id of the update-token packet (12): the "userId" of a
    // payment's custom info. Empty until the server sends one.
    const kdx_singlebyte::XString& getPaymentToken() const { return m_strPaymentToken; }
    void setPaymentToken(const char* userId) { m_strPaymentToken = userId ? userId : ""; }

    // ---- what the rest of the game reads ----

    kdx_singlebyte::XmlParse& getConfig() { return m_xmlConfig; }
    kdx_singlebyte::XmlParse& getProfile() { return m_xmlProfile; }
    kdx_singlebyte::XmlParse& getChannelConfig() { return m_xmlChannel; }
    Iocp::Android::TcpClient& getGameClient() { return m_GameClient; }
    Iocp::Android::TcpClient& getSvrlistClient() { return m_SvrlistClient; }
    QMCacheFileUtils* getFileCache() { return m_pFileCache; }
    const kdx_singlebyte::XString& getChannelAuthName() const { return m_strAuthName; }
    const kdx_singlebyte::XString& getChannelName() const { return m_strChannelName; }
    int getResolutionPolicy() const { return m_nResolutionPolicy; }
    const cocos2d::CCSize& getDesignSize() const { return m_DesignSize; }

    // The server in use; name, host and port persist in the profile.
    void setChosenServer(const char* name, const char* host, int32_t port, unsigned char id);
    const kdx_singlebyte::XString& getServerName() const { return m_strServerName; }
    const kdx_singlebyte::XString& getServerHost() const { return m_strServerHost; }
    int32_t getServerPort() const { return m_nServerPort; }
    unsigned char getServerId() const { return m_nServerId; }

    CMainGameLayer* getMainGameLayer() { return m_pMainGameLayer; }
    // The player's hero; empty before the hero packet and after leaving the game.
    const stl::shared_ptr<QMHeroUnit>& getLeadHero() const { return m_pLeadHero; }
    void setLeadHero(const stl::shared_ptr<QMHeroUnit>& hero) { m_pLeadHero = hero; }
    // The voice-chat recordings of the run; made once at start-up.
    const stl::shared_ptr<QMVoiceChatCache>& getVoiceChatCache() const { return m_pVoiceChatCache; }
    // The gold store and the VIP gift-bag store, made with the application.
    QMStore* getStore() const { return m_pStore.get(); }
    QMVIPStore* getVIPStore() const { return m_pVIPStore.get(); }
    // The server's money products: made from the first goods-info packet and
    // kept for the run (retained here); null before.
    AuthPurchaseInterface* getChargeGoods() const { return m_pChargeGoods; }
    // Takes a reference on goods and lets go of the one held.
    // The goods' class is the shop screens', so the caller hands over the
    // engine object that counts its references.
    template <class Goods>
    void setChargeGoods(Goods* goods) {
        holdChargeGoods(goods, goods);
    }
    void setChargeGoods(std::nullptr_t) { holdChargeGoods(nullptr, nullptr); }
    void setVoiceChatCache(const stl::shared_ptr<QMVoiceChatCache>& cache) { m_pVoiceChatCache = cache; }
    // The scenes the switches made and still run (not owned).
    cocos2d::CCScene* getMainScene() { return m_pMainScene; }
    // The battle scene while a battle runs (not owned); null otherwise.
    CBattleScene* getBattleScene() { return m_pBattleScene; }
    // Set by the battle scene while it runs, cleared when it goes.
    void setBattleScene(CBattleScene* scene) { m_pBattleScene = scene; }
    // Skill range markers show in battle only while this is on (off).
    bool getShowSkillRange() const { return m_bShowSkillRange; }
    void setShowSkillRange(bool on) { m_bShowSkillRange = on; }
    cocos2d::CCScene* getRoleCreationScene() { return m_pRoleCreationScene; }
    cocos2d::CCScene* getNewbieComicScene() { return m_pNewbieComicScene; }
    // The activity notice file the update list names (a name in the download
    // folder; empty: none).
    const kdx_singlebyte::XString& getActivityLayoutFile() const { return m_strActivityLayoutFile; }
    // Set by the update check when the update list names a file it found.
    void setActivityLayoutFile(const kdx_singlebyte::XString& name) { m_strActivityLayoutFile = name; }
    // How the main game layer last opened the bag (0 to 4).
    int32_t getBagMode() const { return m_nBagMode; }
    void setBagMode(int32_t mode) { m_nBagMode = mode; }

    // Waits for the translation load that initializeConfig started.
    void joinWorkerThread() { m_WorkerThread.Join(); }

    // ---- layout anchor nodes ----

    // (Re)creates the ten anchors on the visible area: 0 covers it, 1..9 are
    // the largest 16:10 box that fits, at keypad point n of the area.
    void createAnchorNodes(const cocos2d::CCPoint& visibleOrigin, const cocos2d::CCSize& visibleSize);
    // Anchor 0..9, or null (out of range, or before start-up).
    cocos2d::CCNode* getAnchorNode(int index) const;

protected:
    // ---- connections ----
    // Reply 6: another protocol version closes the game connection and
    // explains both sides' versions in a box. Reply 10: its arrival already
    // counted for the heartbeat.
    void ProcessPacket_VerifyVersion(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet) override;
    void ProcessPacket_Ping(Iocp::Android::TcpClient* client, NetPacket_Ping& packet) override;
    // Packet 2: a chunk (or the end) of a pushed file for the pushed-file
    // manager. Packet 5: both texts to PostAuthResult.
    void ProcessPacket_DownloadFile(Iocp::Android::TcpClient* client, NetPacket_DownloadFile& packet) override;
    void ProcessPacket_QueryAuthInfo(Iocp::Android::TcpClient* client, NetPacket_StringString& packet) override;

    // The server-list connection's replies.
    void OnSvrlistError(Iocp::Android::TcpClient* client, NetPacket_IntString& packet) override;
    void OnSvrlistServers(Iocp::Android::TcpClient* client, NetPacket_ListGameServer& packet) override;
    // The login replies first, then the protocol's own cases.
    bool DispatchGamePacket(Iocp::Android::TcpClient* client, unsigned short id,
                            const NetReadStream& stream) override;

    typedef std::unordered_map<kdx_singlebyte::XString, long long, KDX::hash_string, KDX::equal_string>
        SoundTimeMap;

    cocos2d::CCSize m_DesignSize;
    int m_nResolutionPolicy;
    kdx_singlebyte::XmlNode* m_pHeroSettingsNode;
    // Authorisation mailbox: the two texts of the last reply, under the mutex;
    // the semaphore is posted once per reply.
    sem_t m_AuthSemaphore;
    bool m_bAuthSemaphoreMade;
    std::mutex m_AuthMutex;
    kdx_singlebyte::XString m_strAuthResult[2];
    bool m_bLaunchNoticeSent;
    kdx_singlebyte::XString m_strAuthName;
    bool m_bShellReady;
    Iocp::Android::TcpClient m_GameClient;
    Iocp::Android::TcpClient m_SvrlistClient;
    Thread m_WorkerThread;
    kdx_singlebyte::XmlParse m_xmlConfig;
    kdx_singlebyte::XmlParse m_xmlProfile;
    kdx_singlebyte::XmlParse m_xmlChannel;
    bool m_bFrameIntervalLock;
    bool m_bLowEnergyModel;
    KDX::Delegate<void()> m_PendingConnect;
    bool m_bGameConnectionLost = false;
    kdx_singlebyte::XString m_strAccount;
    kdx_singlebyte::XString m_strCredential;
    kdx_singlebyte::XString m_strUserId;
    kdx_singlebyte::XString m_strPaymentText2;
    kdx_singlebyte::XString m_strPaymentText;
    kdx_singlebyte::XString m_strPaymentToken;
    kdx_singlebyte::XString m_strChannelName;
    int32_t m_nServerNumber;
    std::vector<ServerInfo> m_vServerList;
    bool m_bServerListAnswered = false;
    kdx_singlebyte::XString m_strServerName;
    kdx_singlebyte::XString m_strServerHost;
    int32_t m_nServerPort;
    unsigned char m_nServerId;
    int32_t m_nBagMode;
    kdx_singlebyte::XString m_strCurrentMusic;
    cocos2d::CCNode* m_pAnchorNodes[kAnchorCount];
    stl::shared_ptr<QMHeroUnit> m_pLeadHero;
    cocos2d::CCScene* m_pMainScene;
    cocos2d::CCScene* m_pRoleCreationScene;
    CMainGameLayer* m_pMainGameLayer;
    CBattleScene* m_pBattleScene;
    bool m_bShowSkillRange = false;
    QMCacheFileUtils* m_pFileCache;
    bool m_bMusicEnabled;
    bool m_bSoundEnabled;
    SoundTimeMap m_mapSoundPlayTimes;
    cocos2d::CCScene* m_pNewbieComicScene;
    kdx_singlebyte::XString m_strArenaLeaders[3];
    AuthPurchaseInterface* m_pChargeGoods;
    // The same goods as the engine object holding the reference.
    cocos2d::CCObject* m_pChargeGoodsObject = nullptr;
    stl::shared_ptr<DownFileManager> m_pDownFileManager;
    std::vector<kdx_singlebyte::XString> m_vFirstGuildMembers;
    kdx_singlebyte::XString m_strFirstGuildLeader;
    std::vector<kdx_singlebyte::XString> m_vFirstGuildElders;
    kdx_singlebyte::XString m_strFirstGuildName;
    std::vector<kdx_singlebyte::XString> m_vTitleHolders;
    stl::shared_ptr<AssembleManager> m_pAssembleManager;
    stl::shared_ptr<QMVoiceChatCache> m_pVoiceChatCache;
    stl::shared_ptr<QMStore> m_pStore;
    stl::shared_ptr<QMVIPStore> m_pVIPStore;
    kdx_singlebyte::XString m_strActivityLayoutFile;

private:
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void holdChargeGoods(AuthPurchaseInterface* goods, cocos2d::CCObject* object);
    // What onExit and the destructor both let go of; each safe to run twice.
    void destroyFileCache();
    void releaseRunState();
    void releaseAnchorNodes();
    // Runs the scene when first and none is there yet, else replaces the
    // running one, and the kept main scene under it when a battle runs.
    void showScene(cocos2d::CCScene* scene, bool first);
    static std::atomic<unsigned> s_nGlobalAttStarted;
    // loginGameServer with the user id the caller knows for the account.
    bool signIn(const char* account, const char* credential, const kdx_singlebyte::XString& userId);
};

// ---- account and login ----
// Handlers of the server-list reply and of the game server's login replies.
void ProcessPacket_ListServer(Iocp::Android::TcpClient* client, NetPacket_ListGameServer& packet);
void ProcessPacket_QuickLoginServer(Iocp::Android::TcpClient* client, NetPacket_IntStringString& packet);
void ProcessPacket_BindUserPassword(Iocp::Android::TcpClient* client, NetPacket_StringString& packet);
void ProcessPacket_CreateNewAccount(Iocp::Android::TcpClient* client, NetPacket_IntStringString& packet);
void ProcessPacket_NewHero(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
void ProcessPacket_NewbieComic(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
// Opens the address the server sent only when it is a plain web address
// (http or https, a host, no blanks or control characters).
void ProcessPacket_ReportBug(Iocp::Android::TcpClient* client, NetPacket_String& packet);
// Packet 12: both texts to the shell's UpdateToken; the first is kept as the
// payment user id.
void ProcessPacket_UpdateAuthToken(Iocp::Android::TcpClient* client, NetPacket_StringString& packet);
// The result packet (9) of both connections.
void ProcessPacket_Error(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);

// Writes value with "%f" into buffer, drops trailing zeros but keeps one digit
// after the point; returns the position after the last character kept.
char* __ftoa(char* buffer, float value);

// The shared application as the game's application object; null when none
// exists or it is another kind.
AppDelegate* sharedAppDelegate();

// Carries the application's scheduled selectors: update every frame calls
// mainLoop, onAnimationInterval every 2 s calls customAnimationInterval.
class AppDelegateScheduler : public cocos2d::CCObject {
public:
    static AppDelegateScheduler* create();
    ~AppDelegateScheduler() override;
    void update(float dt) override;
    void onAnimationInterval(float dt);
};

}  // namespace Tessarine

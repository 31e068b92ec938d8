#pragma once
// The application's scene hooks once the main screen is linked: the entry
// screens' hooks, plus every step the libraries below the screens take on the
// main game layer (its UI stack, the player on show, button effects, dialog
// openers and notices), forwarded to the layer itself.
#include "ui/screens/entry/EntrySceneHooks.h"

namespace Tessarine {

// Code that knows the main screen by pointer alone can drive it through these virtual calls.
// Scene-level hooks take a plain CCScene, and two of them, getMainGameLayer and getMainFuncLayer,
// turn it into the layer pointers that the layer-level hooks expect, so a caller goes from scene
// to layer to action. The class declares no data members, so whatever a hook changes lives outside
// it, and the caller names the target on each call. Every non-static method is an override: a
// signature changed in the base must change here too, or the build stops.
class MainSceneHooks : public EntrySceneHooks {
public:
    // The one instance the shell installs (AppDelegate::setSceneHooks).
    static MainSceneHooks& shared();

    // The entry screens' creators, and MainGameScene::create as the main
    // scene's.
    static void AddSceneCreators(SceneCreators& creators);

    // The main scene is a MainGameScene: these reach it.
    void switchMainSceneMap(cocos2d::CCScene* mainScene, const NetPacket_EnterScene& packet) override;
    void playMainSceneMusic(cocos2d::CCScene* mainScene) override;
    // The first child of the scene that is a CMainGameLayer.
    CMainGameLayer* getMainGameLayer(cocos2d::CCScene* mainScene) override;
    bool mainSceneHasMap(cocos2d::CCScene* mainScene) override;
    // The flag travels beside the point because a CCPoint has no empty value: (0, 0) is a position
    // like any other.
    void attachMapCamera(cocos2d::CCScene* mainScene, bool focus, const cocos2d::CCPoint& focusAt) override;
    // The packet is a non-const reference, unlike the one for switchMainSceneMap, so a temporary
    // won't bind, and a caller shouldn't count on finding it unchanged afterwards.
    bool createPopulace(cocos2d::CCScene* mainScene, NetPacket_LoadPopulace& packet) override;
    bool createPlayer(cocos2d::CCScene* mainScene, NetPacket_LoadPlayer& packet) override;
    // Takes the unit's id, so the caller needs no unit pointer. Unlike createPlayer it returns
    // nothing, so the call itself can't tell the caller whether a unit was removed.
    void deletePlayer(cocos2d::CCScene* mainScene, unsigned int unitId) override;
    bool navigateToNpc(cocos2d::CCScene* mainScene, NavigateRefPopulace& ref) override;
    void setReopenCommand(cocos2d::CCScene* mainScene, const kdx_singlebyte::XString& command) override;
    // Returned by value: the string stays usable after the scene is gone. It is a separate query
    // from getReopenCommand, which is the counterpart of setReopenCommand.
    kdx_singlebyte::XString takePendingCommand(cocos2d::CCScene* mainScene) override;
    SceneWithRole* getMainWorldScene(cocos2d::CCScene* mainScene) override;

    void closeTopmostUI(CMainGameLayer* layer) override;
    void popTopmostUI(CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) override;
    void pushCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node, unsigned int flags) override;
    // Has no flags parameter, so a caller that needs to pass flags has to go through pushCenterUI.
    void replaceCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node) override;
    // The unit is passed as a shared_ptr by value, so the call holds its own reference and the
    // unit outlives it even if other owners let go meanwhile. The two bools are told apart by
    // position alone: (npc, true, false) asks for missions only, (npc, false, true) for closing
    // when empty.
    void showNpcInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly,
                            bool closeIfEmpty) override;
    // Here the npc is shared but entry is a raw pointer, so the caller must keep entry's storage
    // valid during the call.
    void showMissionInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                const PopulaceFunction_Mission_Effector* entry) override;
    // The caller gets a share in the hero, which keeps it alive while held. A shared_ptr can be
    // empty, so test it before use.
    stl::shared_ptr<QMHeroUnit> getShownPlayerHero(CMainGameLayer* layer) override;
    // A raw pointer, in contrast to getShownPlayerHero: holding it doesn't extend the object's
    // life.
    ShownPlayer* getShownPlayer(CMainGameLayer* layer) override;
    int testisOpenActivityEffect(CMainGameLayer* layer, int level) override;
    // Both arguments are ints, so order matters: (layer, 3, 1) means button 3 with on = 1, while
    // (layer, 1, 3) addresses button 1.
    void setMainBtnEffect(CMainGameLayer* layer, int button, int on) override;

    // Where CMainGameLayer is just forward declared, the compiler doesn't know its bases and can't
    // convert the pointer to CCNode*. This hook gives such callers the node.
    cocos2d::CCNode* getMainGameLayerNode(CMainGameLayer* layer) override;
    void closeAllUI(CMainGameLayer* layer) override;
    void openSkillDialog(CMainGameLayer* layer, int page, int item) override;
    void openGameActivity(CMainGameLayer* layer) override;
    void openEveryDayGameActivity(CMainGameLayer* layer) override;
    void setGameActivitySign(CMainGameLayer* layer, const char* sign) override;
    void setEveryDayActivitySign(CMainGameLayer* layer, const char* sign) override;
    void btnOpenStoreCallback(CMainGameLayer* layer) override;
    void openFamousInfoDialog(CMainGameLayer* layer, unsigned int famousId) override;
    void openLevelUpgradeGiftDialog(CMainGameLayer* layer) override;
    void openNewbieGuidLayer(CMainGameLayer* layer, CommonLayer* dialog, bool flag,
                             unsigned int step) override;
    void openLeadLayerForMainMissionTrack(CMainGameLayer* layer, int step, int mode) override;
    void openChargeInputDialog(CMainGameLayer* layer) override;
    void openPurchaseShopDialog(CMainGameLayer* layer, CCPurchaseInterface* goods) override;
    void openNpcShopDialog(CMainGameLayer* layer, const PopulaceFunction_Shop_Effector* shop,
                           unsigned int npcUnitId) override;
    void openTreasureShopKitbagDialog(CMainGameLayer* layer, unsigned int npcUnitId) override;
    void openEquipForgeDialg(CMainGameLayer* layer, int slot) override;
    void openEquipGemDialg(CMainGameLayer* layer, int slot) override;
    void openHomeDialog(CMainGameLayer* layer) override;
    void openTargetDialog(CMainGameLayer* layer) override;
    void setBattleActivityID(CMainGameLayer* layer, const _GUID& battle, unsigned int activity) override;
    // Takes no battle or activity id; those are passed separately through setBattleActivityID.
    void openBattleActivityDialog(CMainGameLayer* layer) override;
    void enterBattleActivityFixTime(CMainGameLayer* layer, unsigned int activity) override;
    void openBattleStageChooseDialog(CMainGameLayer* layer) override;
    void openRedeemCodeDialog(CMainGameLayer* layer) override;
    void openGolbalMapLayer(CMainGameLayer* layer) override;
    void openPetDialog(CMainGameLayer* layer, int page) override;
    void choosePetUpgradeEgg(CMainGameLayer* layer, int slot) override;
    void openChangeNameLayer(CMainGameLayer* layer, int slot) override;
    void refreshAllVisibleNotices(CMainGameLayer* layer) override;
    void refreshForgeTabNotices(CMainGameLayer* layer) override;
    void ShowTalkToNpcBtn(CMainGameLayer* layer, const QMPopulaceUnit* npc) override;
    void reopenChargeMain(CMainGameLayer* layer) override;
    void updateTreasureShopSecs(CMainGameLayer* layer) override;
    void refreshNewbieShopGoods(CMainGameLayer* layer) override;
    void refreshNewbieShopTime(CMainGameLayer* layer) override;
    void changeTreasureBowlNumbers(CMainGameLayer* layer, int won) override;
    void refreshTreasureBowlTime(CMainGameLayer* layer) override;
    // The whole list comes as one string, whereas insertTreasureBowlRecord takes a single record
    // with name and amount already apart.
    void refreshTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& list) override;
    void insertTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& name,
                                  unsigned int amount) override;
    void showDigHoleAnimation(CMainGameLayer* layer, int unitIndex, int slot) override;
    void showLotteryAward(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet) override;
    void openChestsDropLayer(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet) override;
    void playForgeAnimate(CMainGameLayer* layer, int result) override;
    // Three ints in a fixed order: (layer, 10, 20, 30) is strength 10, intelligence 20, muscle 30.
    void setPetResetChangeDatas(CMainGameLayer* layer, int strength, int intelligence, int muscle) override;
    void setGatherInternalDanData(CMainGameLayer* layer, int itemId) override;
    // Passed by const reference, so no extra reference is taken for the call itself; the caller's
    // pointer has to last until it returns.
    void setPetUpStarAttDatas(CMainGameLayer* layer, const stl::shared_ptr<QMPetUnit>& pet) override;
    bool originalspiritBuilt(CMainGameLayer* layer) override;
    void originalspiritStartculture(CMainGameLayer* layer) override;
    void originalspiritCultureOk(CMainGameLayer* layer) override;
    void originalspiritUpdateCosts(CMainGameLayer* layer) override;
    void openPrivateChatDialog(CMainGameLayer* layer, const kdx_singlebyte::XString& name) override;
    void updateMailBoxLists(CMainGameLayer* layer) override;
    void playFetchedVoice(CMainGameLayer* layer, unsigned int voiceId, float length) override;
    void setAthleticsTopList(CMainGameLayer* layer, NetPacket_AthleticsTopList& packet) override;
    void setTopListAwardReceived(CMainGameLayer* layer, int index) override;
    void showCommonTopList(CMainGameLayer* layer, NetPacket_SoltTopList& packet) override;
    void showPetTopList(CMainGameLayer* layer, NetPacket_PetSoltTopList& packet) override;
    void openLandReward(CMainGameLayer* layer) override;
    void synLandRewardNum(CMainGameLayer* layer, int value) override;
    void updateLoginSevenDay(CMainGameLayer* layer) override;
    void refreshActiveLayre(CMainGameLayer* layer, unsigned int value) override;
    void updateTimePrisionTopList(CMainGameLayer* layer, const NetPacket_TimePrisionTopList& packet) override;
    void refreshBattleActivityConsume(CMainGameLayer* layer) override;
    void synFixTimeRewardFlg(CMainGameLayer* layer, int flags) override;
    void onBattleSceneExit(CMainGameLayer* layer) override;
    void openOnlineAwardDropList(CMainGameLayer* layer, const ItemDropSumListAttribute* dropList) override;
    void refreshEveryDayActivity(CMainGameLayer* layer) override;
    void hideSevenLogin(CMainGameLayer* layer) override;
    void updateEquipPage(CMainGameLayer* layer) override;
    // 64 bits wide because a sum can pass 4,294,967,295. Carried through a 32-bit unsigned
    // variable on the way, 5,000,000,000 would arrive as 705,032,704.
    void setGuildTotalCombatValue(CMainGameLayer* layer, uint64_t total) override;
    void refreshGuildHall(CMainGameLayer* layer) override;
    void updateGuildSkillInfo(CMainGameLayer* layer, unsigned int slot) override;
    void refreshGuildStation(CMainGameLayer* layer) override;
    void showFriendFarmData(CMainGameLayer* layer, NetPacket_FriendFarmData& data) override;
    void showFriendChickenState(CMainGameLayer* layer, int count) override;

    // The first child of the scene that is a CMainGameFuncLayer.
    CMainGameFuncLayer* getMainFuncLayer(cocos2d::CCScene* mainScene) override;
    // This and the next three hooks act on the layer from getMainFuncLayer, not the one from
    // getMainGameLayer.
    void showEffect(CMainGameFuncLayer* layer, const kdx_singlebyte::XString& file, float time) override;
    void setMaterialVisible(CMainGameFuncLayer* layer, bool visible) override;
    void setValueIconShow(CMainGameFuncLayer* layer, int kind) override;
    // Both halves of each pair have the same type, so the compiler won't notice if they are
    // swapped. The list is a non-const reference and needs a named vector.
    void awardItem(CMainGameFuncLayer* layer, std::vector<std::pair<unsigned int, unsigned int>>& items) override;

    // The kept main scene around a battle.
    void clearMainSceneMap(cocos2d::CCScene* mainScene) override;
    kdx_singlebyte::XString getMainSceneMapName(cocos2d::CCScene* mainScene) override;
    // One method both sets and clears the mark, depending on the flag.
    void setMainSceneBattleMark(cocos2d::CCScene* mainScene, bool on) override;
    void setMainScenePurgeOnEnter(cocos2d::CCScene* mainScene, bool on) override;
    kdx_singlebyte::XString getReopenCommand(cocos2d::CCScene* mainScene) override;
    // Pops the stage wheel on the way into a battle.
    void closeBattleStageChooseLayer(CMainGameLayer* layer) override;
    void openBattleFailLayer(CMainGameLayer* layer) override;
    void btnBagCallback(CMainGameLayer* layer) override;
    void openEquipAdvancedDialg(CMainGameLayer* layer, int item) override;
};

}  // namespace Tessarine

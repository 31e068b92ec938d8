/*
 * Lets callers that hold just a CCScene or a CMainGameLayer pointer act on the concrete scene and
 * its screens. The scene hooks cast the scene and do nothing, or return an empty value, when it is
 * of another type; getMainGameLayer and getMainFuncLayer supply the layer pointers other hooks
 * take. From there a hook walks down to the screen it needs, testing the pointers on the way.
 * Server answers that must not bring a screen into being use the getters named Built or find, or
 * ask a has method first, so an unbuilt screen drops the answer.
 */
#include "ui/screens/main/MainSceneHooks.h"

#include <cstddef>
#include <vector>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMLoginSevenDay.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/LotteryPacketHandlers.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "ui/screens/main/TopListLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/ScenePacketHandlers.h"

namespace Tessarine {

// The instance is made on the first call and lives until the process ends. Callers get a reference
// and do not own it.
MainSceneHooks& MainSceneHooks::shared() {
    static MainSceneHooks hooks;
    return hooks;
}

namespace mainscenehooks_detail {

// Null for a null scene as well as for a scene of another class, so one test in the hook covers
// both cases.
MainGameScene* MainSceneOf(cocos2d::CCScene* scene) {
    return dynamic_cast<MainGameScene*>(scene);
}

}  // namespace mainscenehooks_detail

// The base class fills in its creators first, so the main creator set here is the one that remains
// if both set it. A null from create, when a layer or the map cannot be built, reaches the caller
// unchanged.
void MainSceneHooks::AddSceneCreators(SceneCreators& creators) {
    EntrySceneHooks::AddSceneCreators(creators);
    creators.main = [](const NetPacket_EnterScene& packet) -> cocos2d::CCScene* {
        return MainGameScene::create(packet);
    };
}

void MainSceneHooks::switchMainSceneMap(cocos2d::CCScene* mainScene, const NetPacket_EnterScene& packet) {
    // A failed switch is logged by the scene and leaves it without a map.
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->SwithScene(packet);
}

// Does nothing while another kind of scene is passed, so a caller need not test the scene's type
// first.
void MainSceneHooks::playMainSceneMusic(cocos2d::CCScene* mainScene) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->PlayMusic();
}

// Searches the scene's direct children instead of casting the scene, so it works for any scene
// that holds such a layer. Layers deeper in the tree are not found, and with several the first one
// wins.
CMainGameLayer* MainSceneHooks::getMainGameLayer(cocos2d::CCScene* mainScene) {
    cocos2d::CCArray* children = mainScene ? mainScene->getChildren() : nullptr;
    // A cocos2d node without children may have no array at all, so this is an ordinary case and
    // not an error.
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i)
        if (CMainGameLayer* layer = dynamic_cast<CMainGameLayer*>(children->objectAtIndex(i))) return layer;
    return nullptr;
}

// A scene counts as having a map while it holds a back scene. Other scenes derived from
// CommonScene can answer true as well.
bool MainSceneHooks::mainSceneHasMap(cocos2d::CCScene* mainScene) {
    return getMainWorldScene(mainScene) != nullptr;
}

// Gives the map a new camera in place of the one it had. focusAt is read only when focus is set;
// otherwise the camera keeps the position it was created with.
void MainSceneHooks::attachMapCamera(cocos2d::CCScene* mainScene, bool focus, const cocos2d::CCPoint& focusAt) {
    SceneWithRole* map = getMainWorldScene(mainScene);
    if (!map) return;
    REF<Camera> camera;
    camera.CreateInstance(static_cast<Scene*>(map));
    // Set before the camera is handed to the map, so the map receives it already in place.
    if (focus) camera->m_ptPosition = focusAt;
    map->set_Camera(camera.get());
}

// False has two meanings the caller cannot tell apart: the scene is not the main scene, or the
// scene made no unit from the packet.
bool MainSceneHooks::createPopulace(cocos2d::CCScene* mainScene, NetPacket_LoadPopulace& packet) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    return scene && scene->CreatePopulace(packet);
}

bool MainSceneHooks::createPlayer(cocos2d::CCScene* mainScene, NetPacket_LoadPlayer& packet) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    return scene && scene->CreatePlayer(packet);
}

void MainSceneHooks::deletePlayer(cocos2d::CCScene* mainScene, unsigned int unitId) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->DeletePlayer(unitId);
}

// ref is passed on by reference because the navigation may rewrite its target, kind and value; the
// caller sees those changes after the call, even when it returns false.
bool MainSceneHooks::navigateToNpc(cocos2d::CCScene* mainScene, NavigateRefPopulace& ref) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    return scene && scene->NavigateToNpc(ref);
}

// Replaces a command set earlier; no queue is kept, so the last call before the reopening counts.
void MainSceneHooks::setReopenCommand(cocos2d::CCScene* mainScene, const kdx_singlebyte::XString& command) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->setReopenCommand(command);
}

// Reading also clears, so a command is handed out once and a second call returns an empty text.
kdx_singlebyte::XString MainSceneHooks::takePendingCommand(cocos2d::CCScene* mainScene) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    if (!scene) return kdx_singlebyte::XString();
    // Must be a copy: getPendingCommand returns a reference to the member that the next line
    // empties.
    const kdx_singlebyte::XString command = scene->getPendingCommand();
    scene->setPendingCommand(kdx_singlebyte::XString());
    return command;
}

// Casts to CommonScene and not to MainGameScene, so other scenes built on CommonScene give their
// map too. Null means a foreign scene or one without a map.
SceneWithRole* MainSceneHooks::getMainWorldScene(cocos2d::CCScene* mainScene) {
    CommonScene* scene = dynamic_cast<CommonScene*>(mainScene);
    return scene ? scene->getBackScene() : nullptr;
}

// Searches the direct children in the same way as getMainGameLayer, and also returns null when the
// scene is null or has no such layer.
CMainGameFuncLayer* MainSceneHooks::getMainFuncLayer(cocos2d::CCScene* mainScene) {
    cocos2d::CCArray* children = mainScene ? mainScene->getChildren() : nullptr;
    if (!children) return nullptr;
    for (unsigned int i = 0; i < children->count(); ++i)
        if (CMainGameFuncLayer* layer = dynamic_cast<CMainGameFuncLayer*>(children->objectAtIndex(i))) return layer;
    return nullptr;
}

void MainSceneHooks::showEffect(CMainGameFuncLayer* layer, const kdx_singlebyte::XString& file, float time) {
    if (layer) layer->showEffect(file, time);
}

void MainSceneHooks::setMaterialVisible(CMainGameFuncLayer* layer, bool visible) {
    if (layer) layer->setMaterialVisible(visible);
}

// kind must be the number of a ValueIconShow value; the cast changes the type without checking the
// range.
void MainSceneHooks::setValueIconShow(CMainGameFuncLayer* layer, int kind) {
    if (layer) layer->setValueIconShow(static_cast<ValueIconShow>(kind));
}

// The list is passed as a changeable reference, so the caller should not count on its contents
// being the same afterwards.
void MainSceneHooks::awardItem(CMainGameFuncLayer* layer, std::vector<std::pair<unsigned int, unsigned int>>& items) {
    if (layer) layer->awardItem(items);
}

// ---- the UI stack, the player on show, button effects ----

void MainSceneHooks::closeTopmostUI(CMainGameLayer* layer) {
    if (layer) layer->closeTopmostUI();
}

void MainSceneHooks::popTopmostUI(CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) {
    if (layer) layer->popTopmostUI(node, flag);
}

void MainSceneHooks::pushCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node, unsigned int flags) {
    if (layer) layer->pushCenterUI(node, flags);
}

void MainSceneHooks::replaceCenterUI(CMainGameLayer* layer, cocos2d::CCNode* node) {
    if (layer) layer->replaceCenterUI(node);
}

void MainSceneHooks::showNpcInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                        bool missionsOnly, bool closeIfEmpty) {
    InteractiveLayer::showNpcInteraction(layer, npc, missionsOnly, closeIfEmpty);
}

void MainSceneHooks::showMissionInteraction(CMainGameLayer* layer, stl::shared_ptr<QMPopulaceUnit> npc,
                                            const PopulaceFunction_Mission_Effector* entry) {
    InteractiveLayer::showMissionInteraction(layer, npc, entry);
}

// Returns a shared pointer, so the unit stays alive for as long as the caller holds it, even if
// another player is shown meanwhile. Empty without a layer or a shown hero.
stl::shared_ptr<QMHeroUnit> MainSceneHooks::getShownPlayerHero(CMainGameLayer* layer) {
    return layer ? layer->getShownPlayer().hero : stl::shared_ptr<QMHeroUnit>();
}

// Unlike getShownPlayerHero this gives the address of the layer's own record, not a copy: writing
// through it changes the player on show. Do not keep it longer than the layer.
ShownPlayer* MainSceneHooks::getShownPlayer(CMainGameLayer* layer) {
    return layer ? &layer->getShownPlayer() : nullptr;
}

// The answer is turned into 1 or 0, and a missing layer counts as 0. level should not be negative:
// the cast would turn -1 into 4294967295.
int MainSceneHooks::testisOpenActivityEffect(CMainGameLayer* layer, int level) {
    return layer && layer->testisOpenActivityEffect(static_cast<unsigned int>(level)) ? 1 : 0;
}

// Any value of on other than 0 switches the effect on. button must be the number of an
// OpenMainBtnClassify value, as the cast does not check it.
void MainSceneHooks::setMainBtnEffect(CMainGameLayer* layer, int button, int on) {
    if (layer) layer->setMainBtnEffect(static_cast<OpenMainBtnClassify>(button), on != 0);
}

// ---- dialogs and notices ----

cocos2d::CCNode* MainSceneHooks::getMainGameLayerNode(CMainGameLayer* layer) {
    // The conversion to CCNode needs the full class, which is included here; a caller that knows
    // just the forward declaration cannot do it. Null stays null.
    return layer;
}

void MainSceneHooks::closeAllUI(CMainGameLayer* layer) {
    if (layer) layer->closeAllUI();
}

void MainSceneHooks::openSkillDialog(CMainGameLayer* layer, int page, int item) {
    if (layer) layer->openSkillDialog(page, item);
}

void MainSceneHooks::openGameActivity(CMainGameLayer* layer) {
    if (layer) layer->openGameActivity();
}

void MainSceneHooks::openEveryDayGameActivity(CMainGameLayer* layer) {
    if (layer) layer->openEveryDayGameActivity();
}

// A null sign leaves the dialog's present one alone; it must be caught before the text is built
// from it.
void MainSceneHooks::setGameActivitySign(CMainGameLayer* layer, const char* sign) {
    CGameActivityLayer* dialog = layer ? layer->getGameActivityLayer() : nullptr;
    if (!dialog || !sign) return;
    dialog->setSign(kdx_singlebyte::XString(sign));
}

void MainSceneHooks::setEveryDayActivitySign(CMainGameLayer* layer, const char* sign) {
    CGameEveryDayActivityLayer* dialog = layer ? layer->getGameEveryDayActivityLayer() : nullptr;
    if (!dialog || !sign) return;
    dialog->setSign(kdx_singlebyte::XString(sign));
}

// Calls the button's own handler with no sender, so the handler must not depend on one.
// btnBagCallback below does the same.
void MainSceneHooks::btnOpenStoreCallback(CMainGameLayer* layer) {
    if (layer) layer->btnOpenStoreCallback(nullptr);
}

void MainSceneHooks::openFamousInfoDialog(CMainGameLayer* layer, unsigned int famousId) {
    CFamousLayer* dialog = layer ? layer->getFamousLayer() : nullptr;
    if (dialog) dialog->OpenFamousInfoDialog(famousId);
}

void MainSceneHooks::openLevelUpgradeGiftDialog(CMainGameLayer* layer) {
    if (layer) layer->openLevelUpgradeGiftDialog();
}

void MainSceneHooks::openNewbieGuidLayer(CMainGameLayer* layer, CommonLayer* dialog, bool flag,
                                         unsigned int step) {
    if (layer) layer->openNewbieGuidLayer(dialog, flag, step);
}

void MainSceneHooks::openLeadLayerForMainMissionTrack(CMainGameLayer* layer, int step, int mode) {
    if (layer) layer->openLeadLayerForMainMissionTrack(step, mode);
}

void MainSceneHooks::openChargeInputDialog(CMainGameLayer* layer) {
    if (layer) layer->openChargeInputDialog();
}

// openShopKitbagDialog is overloaded: the goods pointer selects the purchase form here, while the
// shop effector and unit id select the NPC form in openNpcShopDialog.
void MainSceneHooks::openPurchaseShopDialog(CMainGameLayer* layer, CCPurchaseInterface* goods) {
    if (layer) layer->openShopKitbagDialog(goods);
}

void MainSceneHooks::openNpcShopDialog(CMainGameLayer* layer, const PopulaceFunction_Shop_Effector* shop,
                                       unsigned int npcUnitId) {
    if (layer) layer->openShopKitbagDialog(shop, npcUnitId);
}

void MainSceneHooks::clearMainSceneMap(cocos2d::CCScene* mainScene) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->ClearScene();
}

// An empty name stands for a scene that is not the main scene, so callers can compare the result
// with a map name without a separate test.
kdx_singlebyte::XString MainSceneHooks::getMainSceneMapName(cocos2d::CCScene* mainScene) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    return scene ? scene->getCurrentMapName() : kdx_singlebyte::XString();
}

// Writes the scene's skipPurgeOnExit flag. The purge on the next entry is a separate request, made
// through setMainScenePurgeOnEnter.
void MainSceneHooks::setMainSceneBattleMark(cocos2d::CCScene* mainScene, bool on) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->skipPurgeOnExit = on;
}

void MainSceneHooks::setMainScenePurgeOnEnter(cocos2d::CCScene* mainScene, bool on) {
    if (MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene)) scene->setPurgeOnEnter(on);
}

// Returns a copy and leaves the command in place, unlike takePendingCommand. To use it just once,
// the caller clears it by passing an empty text to setReopenCommand.
kdx_singlebyte::XString MainSceneHooks::getReopenCommand(cocos2d::CCScene* mainScene) {
    MainGameScene* scene = mainscenehooks_detail::MainSceneOf(mainScene);
    return scene ? scene->getReopenCommand() : kdx_singlebyte::XString();
}

// Pops either the wheel alone or the NPC dialog right below it. With the stack [bag, dialog,
// wheel] the loop stops at index 2, sees the dialog at index 1 and pops that; with [bag, wheel] it
// pops just the wheel.
void MainSceneHooks::closeBattleStageChooseLayer(CMainGameLayer* layer) {
    AppDelegate* app = sharedAppDelegate();
    CBattleStageChooseLayer* wheel = layer ? layer->getBattleStageChooseLayer() : nullptr;
    if (!app || !wheel) return;
    // The NPC's dialog the wheel was opened from closes with it: back from
    // the battle, the fight's card would otherwise lie over that dialog.
    const std::vector<CMainGameLayer::ui_stack_info>& stack = layer->getUIStack();
    // Starts at 1 because the entry at index 0 has nothing below it to examine.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].node != wheel) continue;
        if (dynamic_cast<InteractiveLayer*>(stack[i - 1].node)) {
            app->popTopmostUI(stack[i - 1].node, false);
            // Leaves at once after the pop, since stack refers to the layer's own list and the pop
            // may change it under the loop.
            return;
        }
        break;
    }
    // Reached when the wheel lies over something other than an NPC dialog, is the bottom entry, or
    // is not on the stack.
    app->popTopmostUI(wheel, false);
}

void MainSceneHooks::openBattleFailLayer(CMainGameLayer* layer) {
    if (layer) layer->openBattleFailLayer();
}

void MainSceneHooks::btnBagCallback(CMainGameLayer* layer) {
    if (layer) layer->btnBagCallback(nullptr);
}

void MainSceneHooks::openEquipAdvancedDialg(CMainGameLayer* layer, int item) {
    if (layer) layer->openEquipAdvancedDialg(item);
}

void MainSceneHooks::openTreasureShopKitbagDialog(CMainGameLayer* layer, unsigned int npcUnitId) {
    if (layer) layer->openTreasureShopKitbagDialog(npcUnitId);
}

void MainSceneHooks::openEquipForgeDialg(CMainGameLayer* layer, int slot) {
    if (layer) layer->openEquipForgeDialg(slot);
}

void MainSceneHooks::openEquipGemDialg(CMainGameLayer* layer, int slot) {
    if (layer) layer->openEquipGemDialg(slot);
}

void MainSceneHooks::openHomeDialog(CMainGameLayer* layer) {
    if (layer) layer->openHomeDialog();
}

void MainSceneHooks::openTargetDialog(CMainGameLayer* layer) {
    if (layer) layer->openTargetDialog();
}

// Stores the ids without opening the dialog; openBattleActivityDialog is a separate call.
void MainSceneHooks::setBattleActivityID(CMainGameLayer* layer, const _GUID& battle, unsigned int activity) {
    CBattleActivityLayer* dialog = layer ? layer->getBattleActivityLayer() : nullptr;
    if (dialog) dialog->SetBattleActivityID(battle, activity);
}

void MainSceneHooks::openBattleActivityDialog(CMainGameLayer* layer) {
    if (layer) layer->openBattleActivityDialog();
}

// Opens the dialog only when the dialog itself agrees to the entry; a refusal is not reported to
// the caller.
void MainSceneHooks::enterBattleActivityFixTime(CMainGameLayer* layer, unsigned int activity) {
    CBattleactivityfixtimelayer* dialog = layer ? layer->getBattleactivityfixtimelayer() : nullptr;
    if (!dialog) return;
    // IsEnterInterface takes no argument, so the activity it is to judge must be set first.
    dialog->SetCounterpartID(activity);
    if (dialog->IsEnterInterface()) layer->openBattleActivityFixTimeDialog(activity);
}

void MainSceneHooks::openBattleStageChooseDialog(CMainGameLayer* layer) {
    if (layer) layer->openBattleStageChooseDialog();
}

void MainSceneHooks::openRedeemCodeDialog(CMainGameLayer* layer) {
    if (layer) layer->openRedeemCodeDialog();
}

void MainSceneHooks::openGolbalMapLayer(CMainGameLayer* layer) {
    if (layer) layer->openGolbalMapLayer();
}

void MainSceneHooks::openPetDialog(CMainGameLayer* layer, int page) {
    if (layer) layer->openPetDialog(page);
}

// Opens the upgrade page as its button would, then selects the egg on it. The page opens even when
// there is no egg to select.
void MainSceneHooks::choosePetUpgradeEgg(CMainGameLayer* layer, int slot) {
    CPetLayer* dialog = layer ? layer->getPetLayer() : nullptr;
    PetAttributeLayer* page = dialog ? dialog->getAttributePage() : nullptr;
    if (!page) return;
    page->btnPetUpgradeCallback(nullptr);
    // A negative slot (no goods of the egg) chooses nothing.
    PetUpgradeLayer* devour = page->getUpgradeLayer();
    // The sign is tested before the cast, which would turn -1 into slot 4294967295.
    if (devour && slot >= 0) devour->choosePetEgg(static_cast<unsigned int>(slot));
}

// The slot is handed over after the dialog is opened, so whatever the opening sets up cannot
// replace it. It is not checked here: callers pass a slot that is not negative.
void MainSceneHooks::openChangeNameLayer(CMainGameLayer* layer, int slot) {
    ChangeNameLayer* dialog = layer ? layer->getChangeNameLayer() : nullptr;
    if (!dialog) return;
    layer->openChangeNameLayer();
    dialog->SetWalletSlot(static_cast<unsigned int>(slot));
}

void MainSceneHooks::refreshAllVisibleNotices(CMainGameLayer* layer) {
    if (NotifyManager* notices = layer ? layer->GetNotifyManager() : nullptr) notices->RefreshAllVisible();
}

void MainSceneHooks::ShowTalkToNpcBtn(CMainGameLayer* layer, const QMPopulaceUnit* npc) {
    if (layer) layer->ShowTalkToNpcBtn(npc);
}

// The getter returns a plain CCNode, so the class is restored by a static_cast. That cast checks
// nothing and relies on the getter returning a CEquipmentForgeLayer.
void MainSceneHooks::refreshForgeTabNotices(CMainGameLayer* layer) {
    // Wallet changes arrive from the login on: they do not build the forge screen.
    if (cocos2d::CCNode* built = layer ? layer->getBuiltEquipForgeLayer() : nullptr)
        static_cast<CEquipmentForgeLayer*>(built)->SetTabNotifyVisible();
}

void MainSceneHooks::reopenChargeMain(CMainGameLayer* layer) {
    // Only a charge screen that is shown redraws; none is built for it.
    cocos2d::CCNode* built = layer ? layer->getBuiltChargeMainLayer() : nullptr;
    // A built screen may be hidden, so both tests are needed.
    if (built && built->isVisible()) static_cast<ChargeMainLayer*>(built)->OnOpenChargeMain();
}

void MainSceneHooks::updateTreasureShopSecs(CMainGameLayer* layer) {
    // A treasure shop built for this would ask for the list again at once.
    if (cocos2d::CCNode* built = layer ? layer->getBuiltTreasureShopLayer() : nullptr)
        static_cast<CTreasureShopLayer*>(built)->updateSecs();
}

void MainSceneHooks::refreshNewbieShopGoods(CMainGameLayer* layer) {
    if (NewbieActivityShopLayer* shop = layer ? layer->getNewbieActivityShopLayer() : nullptr) shop->RefreshGoods();
}

void MainSceneHooks::refreshNewbieShopTime(CMainGameLayer* layer) {
    if (NewbieActivityShopLayer* shop = layer ? layer->getNewbieActivityShopLayer() : nullptr) shop->RefreshTime();
}

void MainSceneHooks::changeTreasureBowlNumbers(CMainGameLayer* layer, int won) {
    // A bowl built here would ask for the winners, hear the money and tick
    // while hidden: only a bowl the player has open takes the result.
    if (!layer || !layer->hasNewbieActivityTreasureBowlLayer()) return;
    NewbieActivityTreasureBowlLayer* bowl = layer->getNewbieActivityTreasureBowlLayer();
    if (!bowl) return;
    // The result is set before the animation starts, so it plays with the new numbers in place.
    bowl->ChangeNumbers(won);
    bowl->PlayAnimation();
}

void MainSceneHooks::refreshTreasureBowlTime(CMainGameLayer* layer) {
    // The has test must come before the getter: asking the getter first could build the bowl that
    // the test is there to avoid. The two record hooks below keep the same order.
    if (!layer || !layer->hasNewbieActivityTreasureBowlLayer()) return;
    if (NewbieActivityTreasureBowlLayer* bowl = layer->getNewbieActivityTreasureBowlLayer()) bowl->RefreshTime();
}

void MainSceneHooks::refreshTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& list) {
    if (!layer || !layer->hasNewbieActivityTreasureBowlLayer()) return;
    if (NewbieActivityTreasureBowlLayer* bowl = layer->getNewbieActivityTreasureBowlLayer()) bowl->RefreshRecord(list);
}

void MainSceneHooks::insertTreasureBowlRecord(CMainGameLayer* layer, const kdx_singlebyte::XString& name,
                                              unsigned int amount) {
    if (!layer || !layer->hasNewbieActivityTreasureBowlLayer()) return;
    NewbieActivityTreasureBowlLayer* bowl = layer->getNewbieActivityTreasureBowlLayer();
    // A single new record also needs the bowl to be visible, while the full list in
    // refreshTreasureBowlRecord goes to a hidden bowl too.
    if (bowl && bowl->isVisible()) bowl->InsertNewRecord(name, amount);
}

void MainSceneHooks::showDigHoleAnimation(CMainGameLayer* layer, int unitIndex, int slot) {
    // The gem screen the player digs on is the forge screen's child; the main
    // layer's own gem screen never has a piece chosen.
    cocos2d::CCNode* built = layer ? layer->getBuiltEquipForgeLayer() : nullptr;
    CEquipmentGemLayer* gems = built ? static_cast<CEquipmentForgeLayer*>(built)->getGemLayer() : nullptr;
    if (gems) gems->showDigHoleAnimation(unitIndex, slot);
}

void MainSceneHooks::showLotteryAward(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet) {
    // layer serves as a condition here and is not passed on: without a main layer the award is not
    // shown.
    if (layer) ShowLotteryAward(packet);
}

void MainSceneHooks::openChestsDropLayer(CMainGameLayer* layer, NetPacket_AwardItemsShowTip& packet) {
    if (CChestsOpenLayer* chests = layer ? layer->getChestsOpenLayer() : nullptr) chests->openChestsDropLayer(packet);
}

void MainSceneHooks::playForgeAnimate(CMainGameLayer* layer, int result) {
    CEquipmentForgeLayer* dialog = layer ? layer->getEquipForgeLayer() : nullptr;
    if (!dialog) return;
    const unsigned int code = static_cast<unsigned int>(result);
    dialog->PlayAnimate(code);
}

// Walks from the pet dialog to its attribute page and on to the reset layer. If one of them is
// missing the rolls are dropped.
void MainSceneHooks::setPetResetChangeDatas(CMainGameLayer* layer, int strength, int intelligence,
                                            int muscle) {
    CPetLayer* dialog = layer ? layer->getPetLayer() : nullptr;
    PetAttributeLayer* page = dialog ? dialog->getAttributePage() : nullptr;
    PetResetLayer* reset = page ? page->getResetLayer() : nullptr;
    if (!reset) return;
    // The packet carries the rolls as ints; a negative one is no aptitude.
    auto aptitude = [](int value) { return value > 0 ? static_cast<unsigned int>(value) : 0u; };
    // The lambda maps -5 to 0 and leaves 12 as it is; a bare cast would turn -5 into 4294967291.
    reset->setChangeDatas(aptitude(strength), aptitude(intelligence), aptitude(muscle));
}

void MainSceneHooks::setGatherInternalDanData(CMainGameLayer* layer, int itemId) {
    CPetLayer* dialog = layer ? layer->getPetLayer() : nullptr;
    PetInternalDanLayer* page = dialog ? dialog->getInternalDanPage() : nullptr;
    GatherInternalDanLayer* gather = page ? page->getGatherLayer() : nullptr;
    if (!gather) return;
    // The refresh comes first, so it cannot undo the item that setUnitData puts in afterwards.
    gather->updateDatas();
    gather->setUnitData(itemId);
}

void MainSceneHooks::setPetUpStarAttDatas(CMainGameLayer* layer, const stl::shared_ptr<QMPetUnit>& pet) {
    CPetLayer* dialog = layer ? layer->getPetLayer() : nullptr;
    PetUpStarLayer* page = dialog ? dialog->getUpStarPage() : nullptr;
    // An empty pet pointer stops here, so SetAttDatas is called with a pet.
    if (!page || !pet) return;
    page->SetAttDatas(pet);
}

namespace mainscenehooks_detail {

// Only a built screen hears the answers: a closed one is gone, and the next
// opening reads everything afresh.
OriginalspiritLayer* BuiltOriginalspirit(CMainGameLayer* layer) {
    return layer ? static_cast<OriginalspiritLayer*>(layer->getBuiltOriginalspiritLayer()) : nullptr;
}

}  // namespace mainscenehooks_detail

// The three hooks below return nothing, so this is how a caller learns whether there is a screen
// to receive their answers.
bool MainSceneHooks::originalspiritBuilt(CMainGameLayer* layer) {
    return mainscenehooks_detail::BuiltOriginalspirit(layer) != nullptr;
}

void MainSceneHooks::originalspiritStartculture(CMainGameLayer* layer) {
    if (OriginalspiritLayer* dialog = mainscenehooks_detail::BuiltOriginalspirit(layer)) dialog->StartcultureSuccess();
}

void MainSceneHooks::originalspiritCultureOk(CMainGameLayer* layer) {
    if (OriginalspiritLayer* dialog = mainscenehooks_detail::BuiltOriginalspirit(layer)) dialog->CultureOk();
}

void MainSceneHooks::originalspiritUpdateCosts(CMainGameLayer* layer) {
    if (OriginalspiritLayer* dialog = mainscenehooks_detail::BuiltOriginalspirit(layer)) dialog->UpdateCoumseData(0);
}

void MainSceneHooks::openPrivateChatDialog(CMainGameLayer* layer, const kdx_singlebyte::XString& name) {
    if (layer) layer->openPrivateChatDialog(name);
}

void MainSceneHooks::updateMailBoxLists(CMainGameLayer* layer) {
    CMailBoxLayer* mailBox = layer ? layer->getMailBoxLayer() : nullptr;
    if (mailBox) mailBox->updateLists();
}

// The recording is dropped without notice when there is no chat layer, when the chat reports
// playback as disabled, or when the length is too short.
void MainSceneHooks::playFetchedVoice(CMainGameLayer* layer, unsigned int voiceId, float length) {
    ChatLayer* chat = layer ? layer->getChatLayer() : nullptr;
    // Recordings of a thousandth of a second or less are not played.
    if (chat && chat->PlayVoiceEnable() && length > 0.001f) chat->StartPlayVoice(voiceId, length);
}

void MainSceneHooks::setAthleticsTopList(CMainGameLayer* layer, NetPacket_AthleticsTopList& packet) {
    if (TopListLayer* dialog = layer ? layer->getTopListLayer() : nullptr) dialog->SetTopList(packet);
}

void MainSceneHooks::setTopListAwardReceived(CMainGameLayer* layer, int index) {
    if (TopListLayer* dialog = layer ? layer->getTopListLayer() : nullptr) dialog->SetArwardReceived(index);
}

// Opens the ranking dialog and then fills it, so the list lands in a dialog that is already set
// up. showPetTopList fills without opening, so its caller must see to that.
void MainSceneHooks::showCommonTopList(CMainGameLayer* layer, NetPacket_SoltTopList& packet) {
    if (!layer) return;
    layer->openCombatSortDialg();
    if (CombatSortLayer* dialog = layer->getCombatSortLayer()) dialog->UpdataCommonUI(packet);
}

void MainSceneHooks::showPetTopList(CMainGameLayer* layer, NetPacket_PetSoltTopList& packet) {
    if (CombatSortLayer* dialog = layer ? layer->getCombatSortLayer() : nullptr) dialog->UpdataPetUI(packet);
}

void MainSceneHooks::openLandReward(CMainGameLayer* layer) {
    if (layer) layer->openLandReward();
}

void MainSceneHooks::synLandRewardNum(CMainGameLayer* layer, int value) {
    CLandRewardLayer* dialog = layer ? layer->getLandRewardLayer() : nullptr;
    if (dialog) dialog->SynRewardNum(static_cast<unsigned int>(value));
}

void MainSceneHooks::updateLoginSevenDay(CMainGameLayer* layer) {
    CLoginSevenDayActivityLayer* dialog = layer ? layer->getLoginSevenDayActivityLayer() : nullptr;
    if (!dialog) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // The order of the tests matters: each pointer is checked before it is followed. Without an
    // app, a hero or the login record the dialog is told false, as if no reward had been taken.
    dialog->UpdateUnit(hero && hero->loginSevenDay && hero->loginSevenDay->isGetReward());
}

void MainSceneHooks::refreshActiveLayre(CMainGameLayer* layer, unsigned int value) {
    if (layer) layer->refreshActiveLayre(value);
}

void MainSceneHooks::updateTimePrisionTopList(CMainGameLayer* layer, const NetPacket_TimePrisionTopList& packet) {
    // Only a tower dialog already built takes the list; none is built for it.
    if (CTimePrisionLayer* dialog = layer ? static_cast<CTimePrisionLayer*>(layer->getBuiltTimePrisionLayer()) : nullptr)
        dialog->updateList(packet);
}

void MainSceneHooks::refreshBattleActivityConsume(CMainGameLayer* layer) {
    // Only a dialog already built: a count packet never builds it.
    if (CBattleActivityLayer* dialog =
            layer ? static_cast<CBattleActivityLayer*>(layer->getBuiltBattleActivityLayer()) : nullptr)
        dialog->UpdateConsume();
}

// Updates the hero's record and the lamp screen together. If either is missing neither is changed,
// so the two do not drift apart.
void MainSceneHooks::synFixTimeRewardFlg(CMainGameLayer* layer, int flags) {
    CFixTimeActivityLayer* lamp = layer ? layer->getFixTimeActivityLayer() : nullptr;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    const stl::shared_ptr<QMFixTimeActivitySubject> fixTime =
        hero ? hero->QuerySubject<QMFixTimeActivitySubject>("FixTime") : stl::shared_ptr<QMFixTimeActivitySubject>();
    if (!lamp || !fixTime) return;
    // The record is written first, so a screen that reads it while redrawing finds the new flags.
    fixTime->SetRewardFlg(flags);
    lamp->synGetRewardFlg(flags);
}

// Each dialog is looked up on its own, so one that was not built does not keep the other from
// hearing of the exit.
void MainSceneHooks::onBattleSceneExit(CMainGameLayer* layer) {
    if (!layer) return;
    if (CBattleActivityLayer* dialog = static_cast<CBattleActivityLayer*>(layer->getBuiltBattleActivityLayer()))
        dialog->OnBattleSceneExit();
    if (CTimePrisionLayer* dialog = static_cast<CTimePrisionLayer*>(layer->getBuiltTimePrisionLayer()))
        dialog->OnBattleSceneExit();
}

void MainSceneHooks::openOnlineAwardDropList(CMainGameLayer* layer,
                                             const ItemDropSumListAttribute* dropList) {
    if (layer) layer->openOnlineAwardDropList(dropList);
}

// setEveryDayActivitySign reaches the same class through another getter,
// getGameEveryDayActivityLayer. This hook depends on getEveryDayActivityLayer giving null for a
// screen not yet built.
void MainSceneHooks::refreshEveryDayActivity(CMainGameLayer* layer) {
    // Only a built screen redraws; nothing is built for it.
    if (CGameEveryDayActivityLayer* dialog = layer ? layer->getEveryDayActivityLayer() : nullptr)
        dialog->UpdateAllUI();
}

void MainSceneHooks::hideSevenLogin(CMainGameLayer* layer) {
    if (layer) layer->hideSevenLogin();
}

void MainSceneHooks::updateEquipPage(CMainGameLayer* layer) {
    if (layer) layer->updateEquipPage();
}

void MainSceneHooks::setGuildTotalCombatValue(CMainGameLayer* layer, uint64_t total) {
    if (CGuildLayer* guild = layer ? layer->getGuildLayer() : nullptr) guild->SetTotalCombatValue(total);
}

// The hall and the academy live in the guild screen's activity tab; a screen
// that is not built has neither, so nothing is built to find them.
void MainSceneHooks::refreshGuildHall(CMainGameLayer* layer) {
    CGuildLayer* guild = layer ? layer->findGuildLayer() : nullptr;
    GuildActivityLayer* activity = guild ? guild->getActivityLayer() : nullptr;
    if (CGuildHallLayer* hall = activity ? activity->getHallLayer() : nullptr) hall->UpdateUI();
}

// slot is passed on unchecked. Without the guild screen, its activity tab or the academy page the
// update is dropped.
void MainSceneHooks::updateGuildSkillInfo(CMainGameLayer* layer, unsigned int slot) {
    CGuildLayer* guild = layer ? layer->findGuildLayer() : nullptr;
    GuildActivityLayer* activity = guild ? guild->getActivityLayer() : nullptr;
    if (CGuildLearningLayer* learning = activity ? activity->getLearningLayer() : nullptr)
        learning->UpdateSkillInfo(slot);
}

// Redraws the hall, then the marks on the guild tabs, then the main layer's notice. All three
// depend on the hall being there: without it the notice is not touched either.
void MainSceneHooks::refreshGuildStation(CMainGameLayer* layer) {
    CGuildLayer* guild = layer ? layer->findGuildLayer() : nullptr;
    GuildActivityLayer* activity = guild ? guild->getActivityLayer() : nullptr;
    if (!activity || !activity->getHallLayer()) return;
    activity->getHallLayer()->UpdateUI();
    guild->SetTabNotifyVisible();
    // Without a hero or a guild record the condition below is false, which switches notice 20 off
    // instead of leaving its old state.
    const stl::shared_ptr<QMHeroUnit> hero = sharedAppDelegate()->getLeadHero();
    if (NotifyManager* notices = layer->GetNotifyManager())
        notices->SetNotifyVisible(20, hero && hero->guildSubject && hero->guildSubject->IsShowNotify());
}

// The friend's home takes its data only while it shows; a screen never
// built is not built for a packet.
void MainSceneHooks::showFriendFarmData(CMainGameLayer* layer, NetPacket_FriendFarmData& data) {
    CFriendHomeLayer* home = layer ? layer->findFriendHomeLayer() : nullptr;
    // A hidden home drops the packet and does not keep it for later, so the data must be sent
    // again once the screen shows.
    if (home && home->isVisible()) home->setOwner(data);
}

// Follows the rule of showFriendFarmData: a count that arrives while the home is hidden or not
// built is lost.
void MainSceneHooks::showFriendChickenState(CMainGameLayer* layer, int count) {
    CFriendHomeLayer* home = layer ? layer->findFriendHomeLayer() : nullptr;
    if (home && home->isVisible()) home->updateChickenState(count);
}

}  // namespace Tessarine

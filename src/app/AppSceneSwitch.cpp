// The application object's switches between the world scenes outside
// battle, the loading-screen wait of the main-scene switch, the UI stack of
// the main game layer, and the plain scene hooks used until the screens
// install theirs.

#include <algorithm>
#include <climits>

#include "app/AppDelegate.h"
#include "app/AssembleManager.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "app/QMCacheFileUtils.h"
#include "app/SceneCreators.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"

namespace appsceneswitch_detail {

// Ids of the requests of a main-scene entry.
const unsigned short kRobSoulState = 209;
const unsigned short kWorldBossState = 214;
const unsigned short kGameActivityState = 329;
const int kGameActivityKind = 6;
const unsigned short kArenaLeaders = 148;
const unsigned short kFirstGuildList = 203;
const unsigned short kSceneUnits = 46;

// Stays untranslated here and goes through the language lookup at the moment the box is shown.
const char* const kMainSceneFailed = "严重错误!!!\n无法加载玩家所在的场景!";

// The two numbers are the progress and the total that CachedFileProgress fills in.
// PlainLoadingNode ignores the returned bool.
typedef KDX::Delegate<bool(int&, int&)> LoadedDelegate;

// The bare loading screen: no picture, only the wait for the loaders.
class PlainLoadingNode : public cocos2d::CCNode {
public:
    // The node comes back autoreleased, so the caller has to add it to a parent for it to live
    // past the current frame.
    static PlainLoadingNode* create(const LoadedDelegate& onLoaded) {
        PlainLoadingNode* node = new PlainLoadingNode();
        node->m_OnLoaded = onLoaded;
        node->autorelease();
        return node;
    }

    // Polling begins when the node enters a running scene, not when it is created, so a node that
    // is never shown does not fire its delegate.
    void onEnter() override {
        cocos2d::CCNode::onEnter();
        scheduleUpdate();
    }

    // Asks once a frame whether the loaders are done and calls the stored delegate a single time
    // when they are. Until then the node just stays in its scene.
    void update(float) override {
        // The loading screen's own wait and figures.
        int progress = 0;
        // These starting figures do not reach the delegate: it is called only after
        // CachedFileProgress returned true, and by then both were overwritten with equal numbers,
        // for instance 37 of 37.
        int total = 100;
        if (m_OnLoaded.IsEmpty() || !Tessarine::CachedFileProgress(progress, total)) return;
        // Removed before the call, as the real loading screen is; the local
        // copy keeps the stored function alive while it switches scenes.
        LoadedDelegate onLoaded = m_OnLoaded;
        // Emptying the member makes the test above return early, so a further tick cannot run the
        // switch twice.
        m_OnLoaded = LoadedDelegate();
        unscheduleUpdate();
        // The parent may hold the last reference, and removal would then destroy the node in the
        // middle of this method. The extra reference is given back once the delegate has returned.
        retain();
        removeFromParentAndCleanup(true);
        onLoaded(progress, total);
        release();
    }

private:
    LoadedDelegate m_OnLoaded;
};

// After a switch away from the main scene: the director lets it go with the
// next frame, and its layer with it, so nothing may point at them.
void ForgetMainScene(cocos2d::CCScene*& mainScene, Tessarine::CMainGameLayer*& mainLayer) {
    // Only the pointers are cleared, through references to the caller's members; nothing is
    // released, because the director owns the scene.
    mainScene = nullptr;
    mainLayer = nullptr;
}

// Built on first use, so it is there even when hooks are asked for during start-up. It serves
// whenever no screen hooks are installed.
Tessarine::AppSceneHooks& DefaultSceneHooks() {
    static Tessarine::AppSceneHooks hooks;
    return hooks;
}

// Not owned. Null selects the plain hooks.
Tessarine::AppSceneHooks* g_pSceneHooks = nullptr;

// The one store behind SetSceneCreators and GetSceneCreators; before the first set it holds
// default-constructed creators.
Tessarine::SceneCreators& Creators() {
    static Tessarine::SceneCreators creators;
    return creators;
}

// The registered creator's scene, else the fallback's.
template <class Creator, class Fallback, class... Args>
auto Create(const Creator& creator, Fallback fallback, const Args&... args) -> decltype(fallback()) {
    // The fallback's return type decides the result type, so a creator's result must convert to
    // it. A registered creator that returns null has its null passed on: the fallback stands in
    // for a missing creator, not for a failed one.
    return creator.IsEmpty() ? fallback() : creator(args...);
}

// An empty scene still gives the director something to run, so the login, server, role, comic and
// main switches work without registered screens.
cocos2d::CCScene* PlainScene() {
    return cocos2d::CCScene::create();
}

Tessarine::CBattleScene* NoBattleScene() {
    return nullptr;
}

// Looked up on each call, so newly installed hooks take effect at once.
Tessarine::AppSceneHooks& Hooks() {
    return g_pSceneHooks ? *g_pSceneHooks : DefaultSceneHooks();
}

}  // namespace appsceneswitch_detail

namespace Tessarine {

// Reports whether the cached files and the queued textures are all in, and how far the textures
// are. With 120 textures in the cache and 3 queued it gives 120 of 123 and false; with an empty
// queue it gives equal numbers and true. The count covers the whole cache, earlier textures
// included, so progress seldom starts near zero.
bool CachedFileProgress(int& done, int& total) {
    AppDelegate* app = sharedAppDelegate();
    // Without an application or a file cache the file test is skipped and the textures alone
    // decide.
    QMCacheFileUtils* files = app ? app->getFileCache() : nullptr;
    // Returns before done and total are written, so while files are pending the caller keeps the
    // figures it passed in.
    if (files && files->getPendingCount() > 0) return false;
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    // A negative count is treated as none, which also keeps the subtraction below from
    // overflowing.
    const int queued = std::max(0, textures->getAsyncPendingCount());
    const unsigned int count = textures->getTextureCount();
    // Capped so that the sum on the next line fits an int: with 3 queued, done is at most INT_MAX
    // - 3.
    done = static_cast<int>(std::min<unsigned int>(count, static_cast<unsigned int>(INT_MAX - queued)));
    total = done + queued;
    return queued == 0;
}

void SetSceneCreators(const SceneCreators& creators) {
    // Replaces the whole set, so a creator left empty in the new set falls back to the plain scene
    // again.
    appsceneswitch_detail::Creators() = creators;
}

const SceneCreators& GetSceneCreators() {
    // Returns a reference to the store itself, so a holder sees later replacements too.
    return appsceneswitch_detail::Creators();
}

// ---------------------------------------------------------------------------
// The plain scene hooks: the registered creators, else plain scenes

cocos2d::CCScene* AppSceneHooks::createLoginScene() {
    using namespace appsceneswitch_detail;
    // With no creator registered this yields a plain scene and not null. Under these hooks the
    // damaged-file path of SwitchTo_LoginScene is reached only when a registered creator itself
    // returns null.
    return Create(Creators().login, &PlainScene);
}

cocos2d::CCScene* AppSceneHooks::createServerSelectScene() {
    using namespace appsceneswitch_detail;
    return Create(Creators().serverSelect, &PlainScene);
}

cocos2d::CCScene* AppSceneHooks::createRoleCreationScene() {
    using namespace appsceneswitch_detail;
    return Create(Creators().roleCreation, &PlainScene);
}

cocos2d::CCScene* AppSceneHooks::createNewbieComicScene() {
    using namespace appsceneswitch_detail;
    return Create(Creators().newbieComic, &PlainScene);
}

cocos2d::CCScene* AppSceneHooks::createMainScene(const NetPacket_EnterScene& packet) {
    using namespace appsceneswitch_detail;
    // The packet goes to the registered creator alone; the plain scene takes no arguments and
    // ignores it.
    return Create(Creators().main, &PlainScene, packet);
}

// Does nothing here, so under the plain hooks a second main-scene entry keeps the scene as it was.
void AppSceneHooks::switchMainSceneMap(cocos2d::CCScene*, const NetPacket_EnterScene&) {}

void AppSceneHooks::playMainSceneMusic(cocos2d::CCScene*) {}

CMainGameLayer* AppSceneHooks::getMainGameLayer(cocos2d::CCScene*) {
    // Null leaves m_pMainGameLayer empty, and with it the UI stack calls and the charge callbacks
    // of the application do nothing.
    return nullptr;
}

bool AppSceneHooks::mainSceneHasMap(cocos2d::CCScene*) {
    // False makes SwitchTo_GameMainScene leave out both the camera and the request for the units
    // of the map.
    return false;
}

void AppSceneHooks::attachMapCamera(cocos2d::CCScene*, bool, const cocos2d::CCPoint&) {}

bool AppSceneHooks::getLeadHeroHitY(QMHeroUnit*, float&) {
    // The height is left untouched, and false tells the caller not to focus the camera on the
    // hero.
    return false;
}

void AppSceneHooks::prepareLoadScene(const char*) {}

// A true result promises that onLoaded will be called later; false leaves the caller to go on by
// itself. A registered loading creator gets a null scene here, whereas the plain way needs the
// running scene to hang its node on.
bool AppSceneHooks::showLoadingScreen(const KDX::Delegate<bool(int&, int&)>& onLoaded) {
    const SceneCreators& creators = appsceneswitch_detail::Creators();
    if (!creators.loading.IsEmpty()) return creators.loading(nullptr, onLoaded);
    return showLoadingScreenOn(cocos2d::CCDirector::sharedDirector()->getRunningScene(), onLoaded);
}

bool AppSceneHooks::showLoadingScreenOn(cocos2d::CCScene* scene, const KDX::Delegate<bool(int&, int&)>& onLoaded) {
    // With no scene to carry the node nothing would ever poll the loaders, so the refusal is
    // reported before the creator is asked.
    if (!scene) return false;
    const SceneCreators& creators = appsceneswitch_detail::Creators();
    if (!creators.loading.IsEmpty()) return creators.loading(scene, onLoaded);
    // The scene takes over the autoreleased node, which removes itself once loading is done.
    scene->addChild(appsceneswitch_detail::PlainLoadingNode::create(onLoaded));
    return true;
}

void AppSceneHooks::closeTopmostUI(CMainGameLayer*) {}

void AppSceneHooks::popTopmostUI(CMainGameLayer*, cocos2d::CCNode*, bool) {}

void AppSceneHooks::pushCenterUI(CMainGameLayer*, cocos2d::CCNode*, unsigned int) {}

void AppSceneHooks::replaceCenterUI(CMainGameLayer*, cocos2d::CCNode*) {}

void AppSceneHooks::showNpcInteraction(CMainGameLayer*, stl::shared_ptr<QMPopulaceUnit>, bool, bool) {}

void AppSceneHooks::showMissionInteraction(CMainGameLayer*, stl::shared_ptr<QMPopulaceUnit>,
                                           const PopulaceFunction_Mission_Effector*) {}

bool AppSceneHooks::createPopulace(cocos2d::CCScene*, NetPacket_LoadPopulace&) {
    // False reports that nothing was created from the packet.
    return false;
}

bool AppSceneHooks::createPlayer(cocos2d::CCScene*, NetPacket_LoadPlayer&) {
    return false;
}

void AppSceneHooks::deletePlayer(cocos2d::CCScene*, unsigned int) {}

bool AppSceneHooks::navigateToNpc(cocos2d::CCScene*, NavigateRefPopulace&) {
    return false;
}

void AppSceneHooks::setReopenCommand(cocos2d::CCScene*, const kdx_singlebyte::XString&) {}

kdx_singlebyte::XString AppSceneHooks::takePendingCommand(cocos2d::CCScene*) {
    // An empty string means that no command is waiting.
    return kdx_singlebyte::XString();
}

SceneWithRole* AppSceneHooks::getMainWorldScene(cocos2d::CCScene*) {
    return nullptr;
}

ShownPlayer* AppSceneHooks::getShownPlayer(CMainGameLayer*) {
    return nullptr;
}

stl::shared_ptr<QMHeroUnit> AppSceneHooks::getShownPlayerHero(CMainGameLayer*) {
    // An empty pointer stands for no player on show, so callers test it before use.
    return stl::shared_ptr<QMHeroUnit>();
}

int AppSceneHooks::testisOpenActivityEffect(CMainGameLayer*, int) {
    return 0;
}

void AppSceneHooks::setMainBtnEffect(CMainGameLayer*, int, int) {}

cocos2d::CCNode* AppSceneHooks::getMainGameLayerNode(CMainGameLayer*) {
    return nullptr;
}

void AppSceneHooks::closeAllUI(CMainGameLayer*) {}

void AppSceneHooks::openSkillDialog(CMainGameLayer*, int, int) {}

void AppSceneHooks::openGameActivity(CMainGameLayer*) {}

void AppSceneHooks::openEveryDayGameActivity(CMainGameLayer*) {}

void AppSceneHooks::setGameActivitySign(CMainGameLayer*, const char*) {}

void AppSceneHooks::setEveryDayActivitySign(CMainGameLayer*, const char*) {}

void AppSceneHooks::btnOpenStoreCallback(CMainGameLayer*) {}

void AppSceneHooks::openFamousInfoDialog(CMainGameLayer*, unsigned int) {}

void AppSceneHooks::openLevelUpgradeGiftDialog(CMainGameLayer*) {}

void AppSceneHooks::openNewbieGuidLayer(CMainGameLayer*, CommonLayer*, bool, unsigned int) {}

void AppSceneHooks::openLeadLayerForMainMissionTrack(CMainGameLayer*, int, int) {}

void AppSceneHooks::openChargeInputDialog(CMainGameLayer*) {}

void AppSceneHooks::openPurchaseShopDialog(CMainGameLayer*, CCPurchaseInterface*) {}

void AppSceneHooks::openNpcShopDialog(CMainGameLayer*, const PopulaceFunction_Shop_Effector*, unsigned int) {}

void AppSceneHooks::openTreasureShopKitbagDialog(CMainGameLayer*, unsigned int) {}

void AppSceneHooks::openEquipForgeDialg(CMainGameLayer*, int) {}

void AppSceneHooks::openEquipGemDialg(CMainGameLayer*, int) {}

void AppSceneHooks::openHomeDialog(CMainGameLayer*) {}

void AppSceneHooks::openTargetDialog(CMainGameLayer*) {}

void AppSceneHooks::setBattleActivityID(CMainGameLayer*, const _GUID&, unsigned int) {}

void AppSceneHooks::openBattleActivityDialog(CMainGameLayer*) {}

void AppSceneHooks::enterBattleActivityFixTime(CMainGameLayer*, unsigned int) {}

void AppSceneHooks::openBattleStageChooseDialog(CMainGameLayer*) {}

void AppSceneHooks::openRedeemCodeDialog(CMainGameLayer*) {}

void AppSceneHooks::openGolbalMapLayer(CMainGameLayer*) {}

void AppSceneHooks::openPetDialog(CMainGameLayer*, int) {}

void AppSceneHooks::choosePetUpgradeEgg(CMainGameLayer*, int) {}

void AppSceneHooks::openChangeNameLayer(CMainGameLayer*, int) {}

void AppSceneHooks::refreshAllVisibleNotices(CMainGameLayer*) {}

void AppSceneHooks::refreshForgeTabNotices(CMainGameLayer*) {}
void AppSceneHooks::ShowTalkToNpcBtn(CMainGameLayer*, const QMPopulaceUnit*) {}

void AppSceneHooks::reopenChargeMain(CMainGameLayer*) {}

void AppSceneHooks::updateTreasureShopSecs(CMainGameLayer*) {}

void AppSceneHooks::refreshNewbieShopGoods(CMainGameLayer*) {}

void AppSceneHooks::refreshNewbieShopTime(CMainGameLayer*) {}

void AppSceneHooks::changeTreasureBowlNumbers(CMainGameLayer*, int) {}

void AppSceneHooks::refreshTreasureBowlTime(CMainGameLayer*) {}

void AppSceneHooks::refreshTreasureBowlRecord(CMainGameLayer*, const kdx_singlebyte::XString&) {}

void AppSceneHooks::insertTreasureBowlRecord(CMainGameLayer*, const kdx_singlebyte::XString&, unsigned int) {}

void AppSceneHooks::showDigHoleAnimation(CMainGameLayer*, int, int) {}
void AppSceneHooks::showLotteryAward(CMainGameLayer*, NetPacket_AwardItemsShowTip&) {}
void AppSceneHooks::openChestsDropLayer(CMainGameLayer*, NetPacket_AwardItemsShowTip&) {}

void AppSceneHooks::playForgeAnimate(CMainGameLayer*, int) {}

void AppSceneHooks::setPetResetChangeDatas(CMainGameLayer*, int, int, int) {}

void AppSceneHooks::setGatherInternalDanData(CMainGameLayer*, int) {}

void AppSceneHooks::setPetUpStarAttDatas(CMainGameLayer*, const stl::shared_ptr<QMPetUnit>&) {}

bool AppSceneHooks::originalspiritBuilt(CMainGameLayer*) { return false; }

void AppSceneHooks::originalspiritStartculture(CMainGameLayer*) {}

void AppSceneHooks::originalspiritCultureOk(CMainGameLayer*) {}

void AppSceneHooks::originalspiritUpdateCosts(CMainGameLayer*) {}

void AppSceneHooks::openPrivateChatDialog(CMainGameLayer*, const kdx_singlebyte::XString&) {}

void AppSceneHooks::updateMailBoxLists(CMainGameLayer*) {}

void AppSceneHooks::playFetchedVoice(CMainGameLayer*, unsigned int, float) {}

void AppSceneHooks::setAthleticsTopList(CMainGameLayer*, NetPacket_AthleticsTopList&) {}

void AppSceneHooks::setTopListAwardReceived(CMainGameLayer*, int) {}

void AppSceneHooks::showCommonTopList(CMainGameLayer*, NetPacket_SoltTopList&) {}

void AppSceneHooks::showPetTopList(CMainGameLayer*, NetPacket_PetSoltTopList&) {}

void AppSceneHooks::openLandReward(CMainGameLayer*) {}

void AppSceneHooks::synLandRewardNum(CMainGameLayer*, int) {}

void AppSceneHooks::updateLoginSevenDay(CMainGameLayer*) {}

void AppSceneHooks::refreshActiveLayre(CMainGameLayer*, unsigned int) {}
void AppSceneHooks::updateTimePrisionTopList(CMainGameLayer*, const NetPacket_TimePrisionTopList&) {}
void AppSceneHooks::refreshBattleActivityConsume(CMainGameLayer*) {}
void AppSceneHooks::synFixTimeRewardFlg(CMainGameLayer*, int) {}
void AppSceneHooks::onBattleSceneExit(CMainGameLayer*) {}
void AppSceneHooks::openOnlineAwardDropList(CMainGameLayer*, const ItemDropSumListAttribute*) {}
void AppSceneHooks::refreshEveryDayActivity(CMainGameLayer*) {}
void AppSceneHooks::hideSevenLogin(CMainGameLayer*) {}
void AppSceneHooks::updateEquipPage(CMainGameLayer*) {}
void AppSceneHooks::setGuildTotalCombatValue(CMainGameLayer*, uint64_t) {}
void AppSceneHooks::refreshGuildHall(CMainGameLayer*) {}
void AppSceneHooks::updateGuildSkillInfo(CMainGameLayer*, unsigned int) {}
void AppSceneHooks::refreshGuildStation(CMainGameLayer*) {}
void AppSceneHooks::showFriendFarmData(CMainGameLayer*, NetPacket_FriendFarmData&) {}
void AppSceneHooks::showFriendChickenState(CMainGameLayer*, int) {}

CMainGameFuncLayer* AppSceneHooks::getMainFuncLayer(cocos2d::CCScene*) {
    return nullptr;
}

void AppSceneHooks::showEffect(CMainGameFuncLayer*, const kdx_singlebyte::XString&, float) {}

void AppSceneHooks::setMaterialVisible(CMainGameFuncLayer*, bool) {}

void AppSceneHooks::setValueIconShow(CMainGameFuncLayer*, int) {}

void AppSceneHooks::awardItem(CMainGameFuncLayer*, std::vector<std::pair<unsigned int, unsigned int>>&) {}

stl::shared_ptr<BattleUnitsManager> AppSceneHooks::getBattleUnits(CBattleScene*) {
    // Outside a real battle screen there are no units, and the empty pointer says so.
    return stl::shared_ptr<BattleUnitsManager>();
}

cocos2d::CCObject* AppSceneHooks::getValidDamageLabel(CBattleScene*, int) {
    return nullptr;
}

cocos2d::CCObject* AppSceneHooks::getValidBeAttackEffect(CBattleScene*, int) {
    return nullptr;
}

bool AppSceneHooks::getBattleMapWidth(CBattleScene*, float&) {
    return false;
}

void AppSceneHooks::GotoNextBattleScene(CBattleScene*) {}

void AppSceneHooks::OnHeroDead(CBattleScene*, int) {}

void AppSceneHooks::OnHeroTimePrisonDead(CBattleScene*, int) {}

void AppSceneHooks::OnRevie(CBattleScene*) {}

void AppSceneHooks::OnWorldBossHeroDead(CBattleScene*, int) {}

void AppSceneHooks::OnWorldBossRevie(CBattleScene*) {}

void AppSceneHooks::OnWorldBossEnd(CBattleScene*, int) {}

void AppSceneHooks::OnWorldBossTimerOut(CBattleScene*) {}

void AppSceneHooks::awardBattleItem(CBattleScene*, std::vector<std::pair<unsigned int, unsigned int>>&) {}

void AppSceneHooks::updateHpRegain(CBattleScene*, bool) {}

void AppSceneHooks::updateHpRegainGold(CBattleScene*, int, int) {}

void AppSceneHooks::setValueCtlData(CBattleScene*, int, const kdx_singlebyte::XString&, bool, unsigned char,
                                    unsigned char, unsigned char) {}

void AppSceneHooks::onPetBuffEnd(CBattleScene*) {}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterBattleScene& packet) {
    using namespace appsceneswitch_detail;
    // The type of the packet picks the creator: each overload asks its own entry of the set and
    // hands it the packet unchanged. An entry that was not registered gives null, not an empty
    // scene.
    return Create(Creators().stageBattle, &NoBattleScene, packet);
}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterTimePrision& packet) {
    using namespace appsceneswitch_detail;
    return Create(Creators().timePrisionBattle, &NoBattleScene, packet);
}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterJJC_NpcRival& packet) {
    using namespace appsceneswitch_detail;
    // The arena has separate creators for computer rivals and for heroes, so registering one does
    // not cover the other.
    return Create(Creators().arenaNpcBattle, &NoBattleScene, packet);
}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterJJC_HeroRival& packet) {
    using namespace appsceneswitch_detail;
    return Create(Creators().arenaHeroBattle, &NoBattleScene, packet);
}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterPK_HeroRival& packet) {
    using namespace appsceneswitch_detail;
    return Create(Creators().pkBattle, &NoBattleScene, packet);
}

CBattleScene* AppSceneHooks::createBattleScene(const NetPacket_EnterWroldBoss& packet) {
    using namespace appsceneswitch_detail;
    // Like the other battle overloads, returns null without a creator, so the caller has to check
    // before showing anything.
    return Create(Creators().worldBossBattle, &NoBattleScene, packet);
}

bool AppSceneHooks::initNextBattleScene(CBattleScene*, const NetPacket_EnterNextBattleScene&) {
    // False tells the caller that the existing battle scene was not prepared for a next round.
    return false;
}

void AppSceneHooks::preloadBattleSources(CBattleScene*) {}

void AppSceneHooks::preloadNextBattleSources(CBattleScene*) {}

void AppSceneHooks::reInitBattleScene(CBattleScene*) {}

void AppSceneHooks::prepareWorldBossSources(CBattleScene*) {}

void AppSceneHooks::setRivalInfo(CBattleScene*, const NetPacket_EnterJJC_NpcRival&) {}

void AppSceneHooks::setRivalInfo(CBattleScene*, const NetPacket_EnterJJC_HeroRival&) {}

void AppSceneHooks::setRivalInfo(CBattleScene*, const NetPacket_EnterPK_HeroRival&) {}

cocos2d::CCScene* AppSceneHooks::battleSceneNode(CBattleScene*) {
    // Null means there is no scene to show for this battle; the plain hooks cannot turn the one
    // type into the other in either direction.
    return nullptr;
}

CBattleScene* AppSceneHooks::asBattleScene(cocos2d::CCScene*) {
    return nullptr;
}

void AppSceneHooks::clearMainSceneMap(cocos2d::CCScene*) {}

kdx_singlebyte::XString AppSceneHooks::getMainSceneMapName(cocos2d::CCScene*) {
    return kdx_singlebyte::XString();
}

void AppSceneHooks::setMainSceneBattleMark(cocos2d::CCScene*, bool) {}

void AppSceneHooks::setMainScenePurgeOnEnter(cocos2d::CCScene*, bool) {}

kdx_singlebyte::XString AppSceneHooks::getReopenCommand(cocos2d::CCScene*) {
    return kdx_singlebyte::XString();
}

void AppSceneHooks::refreshServerSelectList(cocos2d::CCScene*) {}

void AppSceneHooks::refreshLoginServerButton(cocos2d::CCScene*) {}

void AppSceneHooks::refreshLoginLayer(cocos2d::CCScene*) {}

// ProcessPacket_Error calls this when the server refuses a role; with no real creation screen
// there is no button to give back.
void AppSceneHooks::roleCreationFailed(cocos2d::CCScene*) {}

DownloadAssembleLayer* AppSceneHooks::createDownloadAssembleLayer(cocos2d::CCNode*) {
    return nullptr;
}

int AppSceneHooks::startAssembleDownload(DownloadAssembleLayer*, AssembleManager& manager, const char* packKey,
                                         const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>&) {
    // No dialog to report to: the download runs unseen.
    return manager.DownloadAssemble(packKey, AssembleManager::ProgressDelegate());
}

void AppSceneHooks::closeBattleStageChooseLayer(CMainGameLayer*) {}

void AppSceneHooks::openBattleFailLayer(CMainGameLayer*) {}

void AppSceneHooks::btnBagCallback(CMainGameLayer*) {}

void AppSceneHooks::openEquipAdvancedDialg(CMainGameLayer*, int) {}

void AppDelegate::setSceneHooks(AppSceneHooks* hooks) {
    // Keeps the bare pointer without taking ownership, so the hooks must outlive their use or be
    // taken out first. Passing null returns to the plain hooks.
    appsceneswitch_detail::g_pSceneHooks = hooks;
}

AppSceneHooks* AppDelegate::getSceneHooks() {
    // Never null, since the plain hooks step in, so callers use the result without a test.
    return &appsceneswitch_detail::Hooks();
}

// ---------------------------------------------------------------------------
// The delayed main-scene switch

bool __Delay_SwitchTo_GameMainScene::operator()(int&, int&) {
    // The switch may take down the loading screen that holds this function.
    const NetPacket_EnterScene packet(m_Packet);
    // Passes false for withLoading, because the wait is over; true would put up another loading
    // screen and come back here again.
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_GameMainScene(packet, false);
    return true;
}

// ---------------------------------------------------------------------------
// Scene switches

void AppDelegate::SwitchTo_LoginScene(bool askForList) {
    // Before the shell is ready the whole switch is dropped: the connection, the hero and the
    // scenes all stay as they are.
    if (!m_bShellReady) return;
    // Stays empty until the next connection: leaving is no lost connection.
    m_GameClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    // Must follow the emptying of the delegate above, or this deliberate close would be reported
    // like a lost connection.
    m_GameClient.Close();
    // Drops only the application's reference; code that holds its own copy of the pointer can
    // still finish with the hero.
    m_pLeadHero.reset();
    // The main scene is forgotten once the switch has taken it off the stack.
    m_pRoleCreationScene = nullptr;
    // Cleared before the login scene is built, so UI calls made during the switch find no layer
    // and do nothing, while m_pMainScene is kept until the end.
    m_pMainGameLayer = nullptr;
    // Null here means the screen could not be built, and the damaged-file box takes its place.
    if (cocos2d::CCScene* scene = appsceneswitch_detail::Hooks().createLoginScene()) {
        showScene(scene, false);
        // The scene it replaces goes with the next frame.
        m_pNewbieComicScene = nullptr;
    } else {
        // Without its layout there is no way on: a box names the file and lets
        // the player quit, over the running scene or on a scene of its own.
        if (!PlayerNotices::Get().ShowDamagedFile(kLoginSceneLayoutPath)) {
            // Tried only when the box could not open over the running scene; if this scene is
            // missing too, nothing is shown.
            if (cocos2d::CCScene* box = PlayerNotices::Get().CreateDamagedFileScene(kLoginSceneLayoutPath))
                showScene(box, true);
        }
    }
    // Runs on both paths, so the main scene is forgotten even when no login scene could be made.
    appsceneswitch_detail::ForgetMainScene(m_pMainScene, m_pMainGameLayer);
    // A remembered server is looked up too, once a run: the list says where it is now.
    if (askForList && (m_strServerName.IsEmpty() || !m_bServerListAnswered)) connectToSvrlist();
}

void AppDelegate::SwitchTo_ServerSelectScene(bool first) {
    // Emptied before the close, as for the game connection in SwitchTo_LoginScene, so that closing
    // the list connection here does not trigger its handler.
    m_SvrlistClient.m_CloseDelegate = Iocp::Android::TcpClient::EventDelegate();
    m_SvrlistClient.Close();
    // If no scene comes back, the current one stays and its pointers remain valid, but the list
    // connection is closed by then.
    if (cocos2d::CCScene* scene = appsceneswitch_detail::Hooks().createServerSelectScene()) {
        showScene(scene, first);
        m_pRoleCreationScene = nullptr;
        m_pNewbieComicScene = nullptr;
        // After showScene, so the main scene is still known while the switch is under way.
        appsceneswitch_detail::ForgetMainScene(m_pMainScene, m_pMainGameLayer);
    }
}

void AppDelegate::SwitchTo_RoleCreationScene() {
    cocos2d::CCScene* scene = appsceneswitch_detail::Hooks().createRoleCreationScene();
    // Stored before the null test, so a failed creation also clears a pointer left from an earlier
    // role screen. A failure then leaves the running scene and the other pointers alone.
    m_pRoleCreationScene = scene;
    if (!scene) return;
    showScene(scene, false);
    m_pNewbieComicScene = nullptr;
    appsceneswitch_detail::ForgetMainScene(m_pMainScene, m_pMainGameLayer);
}

void AppDelegate::SwitchTo_NewbieComicScene() {
    cocos2d::CCScene* scene = appsceneswitch_detail::Hooks().createNewbieComicScene();
    // Same order as for the role screen: store, test, show, and only then forget the scenes it
    // replaces.
    m_pNewbieComicScene = scene;
    if (!scene) return;
    showScene(scene, false);
    m_pRoleCreationScene = nullptr;
    appsceneswitch_detail::ForgetMainScene(m_pMainScene, m_pMainGameLayer);
}

// Usually runs twice for one entry. With withLoading set it puts up the loading screen and
// returns; when the loaders are done, the stored function object calls it again with false and the
// switch itself takes place. If no loading screen can be shown, the first call goes straight on.
void AppDelegate::SwitchTo_GameMainScene(const NetPacket_EnterScene& packet, bool withLoading) {
    using namespace appsceneswitch_detail;
    AppSceneHooks& hooks = Hooks();
    if (withLoading) {
        // The path is the folder plus the name from the packet: a sceneName of "map01" gives
        // "scene/map01".
        kdx_singlebyte::XString sceneFile("scene/");
        sceneFile += packet.sceneName;
        hooks.prepareLoadScene(sceneFile.c_str());
        // The function object carries its own copy of the packet, because the caller's packet may
        // be gone when loading ends.
        if (hooks.showLoadingScreen(LoadedDelegate(__Delay_SwitchTo_GameMainScene(packet)))) return;
        // Without a loading screen nothing would ever make the switch.
        cocos2d::CCLog("AppDelegate::SwitchTo_GameMainScene: no loading screen, switching at once");
    }

    m_pRoleCreationScene = nullptr;
    // Null means the player comes from outside the world and a scene must be built. Otherwise the
    // existing scene stays and only its map is changed.
    if (!m_pMainScene) {
        cocos2d::CCScene* scene = hooks.createMainScene(packet);
        // Returns before m_pMainScene is set, so the next entry packet tries to build the scene
        // again.
        if (!scene) {
            // One button, no title.
            PlayerNotices::Message(__language_translate_utf8(kMainSceneFailed));
            return;
        }
        // Set before showScene, so code that runs during the switch already finds the new main
        // scene.
        m_pMainScene = scene;
        showScene(scene, false);
        m_pNewbieComicScene = nullptr;
        m_pMainGameLayer = hooks.getMainGameLayer(scene);

        // These five requests go out when the scene is built and not on a mere change of map.
        NetPacket_Null robSoul(kRobSoulState);
        netSend(robSoul);
        NetPacket_Null worldBoss(kWorldBossState);
        netSend(worldBoss);
        NetPacket_IntInt activity(kGameActivityState);
        activity.n1 = 0;
        activity.n2 = kGameActivityKind;
        netSend(activity);
        NetPacket_3String leaders(kArenaLeaders);
        netSend(leaders);
        NetPacket_Null firstGuild(kFirstGuildList);
        netSend(firstGuild);
    } else {
        hooks.switchMainSceneMap(m_pMainScene, packet);
    }

    hooks.playMainSceneMusic(m_pMainScene);
    // Read again for both paths, so that a layer exchanged during a change of map is picked up and
    // no old pointer is kept.
    m_pMainGameLayer = hooks.getMainGameLayer(m_pMainScene);

    if (hooks.mainSceneHasMap(m_pMainScene)) {
        bool focus = false;
        cocos2d::CCPoint focusAt;
        float hitY = 0.0f;
        // The focus needs both a lead hero and a known hit height; if either is missing, the
        // camera is attached with focus false and a default point.
        if (m_pLeadHero && hooks.getLeadHeroHitY(m_pLeadHero.get(), hitY)) {
            focus = true;
            // The point lies above the entry position by the hit height: an entry at (400, 300)
            // with a hit height of 60 gives (400, 360).
            focusAt = cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y) + hitY);
        }
        hooks.attachMapCamera(m_pMainScene, focus, focusAt);
        // Sent on every entry with a map, a change of map included, and after the camera is
        // attached, so the map is set up before the units are asked for.
        NetPacket_Int units(kSceneUnits);
        units.n1 = 0;
        netSend(units);
    }
}

// ---------------------------------------------------------------------------
// UI stack: the main game layer owns it; without one there is nothing to do.

void AppDelegate::closeTopmostUI() {
    // The layer pointer is set by SwitchTo_GameMainScene and cleared when the main scene is left,
    // so a late call from an old screen ends here.
    if (m_pMainGameLayer) appsceneswitch_detail::Hooks().closeTopmostUI(m_pMainGameLayer);
}

void AppDelegate::popTopmostUI(cocos2d::CCNode* node, bool flag) {
    // Node and flag are handed on unchanged; what they mean is up to the installed hooks.
    if (m_pMainGameLayer) appsceneswitch_detail::Hooks().popTopmostUI(m_pMainGameLayer, node, flag);
}

void AppDelegate::pushCenterUI(cocos2d::CCNode* node, unsigned int flags) {
    // Without a layer the node is not taken over by anyone here, so it remains the caller's to
    // manage.
    if (m_pMainGameLayer) appsceneswitch_detail::Hooks().pushCenterUI(m_pMainGameLayer, node, flags);
}

void AppDelegate::replaceCenterUI(cocos2d::CCNode* node) {
    if (m_pMainGameLayer) appsceneswitch_detail::Hooks().replaceCenterUI(m_pMainGameLayer, node);
}

void AppDelegate::showNpcInteraction(stl::shared_ptr<QMPopulaceUnit> npc, bool missionsOnly, bool closeIfEmpty) {
    // The unit comes in by value, so this call holds a reference of its own while the hook runs.
    if (m_pMainGameLayer)
        appsceneswitch_detail::Hooks().showNpcInteraction(m_pMainGameLayer, npc, missionsOnly, closeIfEmpty);
}

void AppDelegate::showMissionInteraction(stl::shared_ptr<QMPopulaceUnit> npc,
                                         const PopulaceFunction_Mission_Effector* entry) {
    // The entry is a bare pointer, unlike the counted unit beside it, so the caller must keep it
    // valid for the length of the call.
    if (m_pMainGameLayer) appsceneswitch_detail::Hooks().showMissionInteraction(m_pMainGameLayer, npc, entry);
}

}  // namespace Tessarine

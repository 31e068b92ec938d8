/*
 * Wires the application object to the libraries above it and guards the background loading of the
 * data tables. InstallApplicationHooks fills AppDelegate's function pointers, and the application
 * later calls back through them to run the startup registrations, the table loader, the scene
 * creators, the platform bridge and the exit steps. Loader threads enter through
 * TrackedTableLoader, which counts itself in and out of one shared gate. OpenTableLoaders lets
 * loaders in, while CloseTableLoaders turns new ones away and waits for those under way, so it has
 * to come before whatever the loaders read from is torn down. The loader body sits in an atomic
 * pointer, because loader threads read it while another thread may replace it.
 */
#include "platform/StartupRegistrations.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/AppDelegate.h"
#include "app/SceneCreators.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleEntryPacketHandlers.h"
#include "battle/BattlePassCondition.h"
#include "battle/CombatPacketHandlers.h"
#include "battle/MonsterShowAttribute.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillEffector.h"
#include "battle/ArenaPacketHandlers.h"
#include "battle/WorldBossPacketHandlers.h"
#include "cocos2d/CCFreeType2.h"
#include "cocos2d/CCUtil.h"
#include "platform/ChannelBridge.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMHeroStateSubject.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "subject/GuildPacketHandlers.h"
#include "subject/QMHomeSubject.h"
#include "subject/ProgressPacketHandlers.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMTimePoolSubject.h"
#include "subject/QMTimePrisionSubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "ui/layout/UIMgr.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/AchievementPacketHandlers.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/GameActivityPacketHandlers.h"
#include "ui/screens/activity/LotteryPacketHandlers.h"
#include "ui/screens/entry/DownloadScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/ScreenNotices.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "ui/screens/battle/BattleScenePacketHandlers.h"
#include "ui/screens/hero/FamousPacketHandlers.h"
#include "unit/ChatPacketHandlers.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/ItemEffectors.h"
#include "unit/NewbiePacketHandlers.h"
#include "unit/TopListPacketHandlers.h"
#include "unit/FashionPacketHandlers.h"
#include "ui/screens/shop/StorePacketHandlers.h"
#include "unit/PetPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/UnitLeadHeroServices.h"
#include "unit/QMTipinfo.h"
#include "unit/ScenePacketHandlers.h"

namespace Tessarine {

namespace startupregistrations_detail {

// A sign-in result that arrives while there is no application object is dropped, not kept for
// later.
void ForwardThirdAuth(int code, const char* url, const char* token, const char* platform) {
    if (Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate()) app->LoginThirdAuth(code, url, token, platform);
}

// The NPC functions first, then the item effectors: both before the tables
// that name them load.
const StartupRegistration kStartupRegistrations[] = {
    {"PopulaceFunctionEffector::RegisterEffectors", &PopulaceFunctionEffector::RegisterEffectors},
    {"ItemEffector::RegisterEffectors", &ItemEffector::RegisterEffectors},
    {"QMSubjectFactory::RegisterAllFactory", &QMSubjectFactory::RegisterAllFactory},
    {"QMTipinfo::_RegisterAllExecutor", &QMTipinfo::_RegisterAllExecutor},
    {"SkillEffector::RegisterEffectors", &SkillEffector::RegisterEffectors},
    {"SkillActionAtt::Register", &SkillActionAtt::Register},
    {"BattleAIAction::RegisterActions", &BattleAIAction::RegisterActions},
    {"BattlePassCondition::RegisterEffectors", &BattlePassCondition::RegisterEffectors},
    {"BattleHeroInAreaEffector::RegisterEffectors", &BattleHeroInAreaEffector::RegisterEffectors},
    {"MonsterShowActionAtt::Register", &MonsterShowActionAtt::Register},
};

// The hook takes no arguments, so this wrapper passes a null observer. The helper's checks are
// registered here and are not in the table, so calling RunStartupRegistrations alone leaves them
// out.
void RunAllStartupRegistrations() {
    RunStartupRegistrations(nullptr);
    RegisterHelperCanDoChecks();
}

// Two-phase teardown: marked now, torn down by the update.
void DestroyLeadHero(QMHeroUnit* hero) {
    if (!hero) return;
    hero->Destroy();
    hero->update(0);
}

// The gate of the counted loaders. Never destroyed: a skipped loader may
// still be leaving as the process ends.
struct TableLoaderGate {
    // Guards closed, running and skipped; each read or write of them takes it first.
    std::mutex lock;
    // Signalled each time a loader leaves; CloseTableLoaders waits on it for running to reach 0.
    std::condition_variable idle;
    bool closed = false;
    int running = 0;
    int skipped = 0;
};

// Built on first use, which C++ makes thread-safe for a function's static, so two loaders starting
// together get the same gate. Only the pointer is static, so no destructor runs on the mutex at
// exit.
TableLoaderGate& TheTableLoaderGate() {
    static TableLoaderGate* s_tableLoaderGate = new TableLoaderGate();
    return *s_tableLoaderGate;
}

// Null until InstallApplicationHooks or SetTableLoaderBody stores a body. A loader that runs
// before that is still counted but loads nothing and returns null.
std::atomic<void* (*)(void*)> g_tableLoaderBody(nullptr);

}  // namespace startupregistrations_detail

// The count is optional. It is computed from the array itself, so a new row in the table needs no
// other change here.
const StartupRegistration* GetStartupRegistrations(size_t* count) {
    using startupregistrations_detail::kStartupRegistrations;
    if (count) *count = sizeof(kStartupRegistrations) / sizeof(kStartupRegistrations[0]);
    return kStartupRegistrations;
}

void RunStartupRegistrations(void (*observer)(const char* name)) {
    size_t count = 0;
    const StartupRegistration* registrations = GetStartupRegistrations(&count);
    for (size_t i = 0; i < count; ++i) {
        if (observer) observer(registrations[i].name);
        registrations[i].run();
    }
}

// The exit hook runs this. The factories are cleared before the layout manager ends; keep that
// order when adding steps.
void RunExitRegistrations() {
    QMSubjectFactory::ClearAllFactory();
    UIMgr::endGame();
}

// Thread entry with the pthread signature. It either leaves at once because the gate is closed, or
// counts itself in, runs the body without the lock and counts itself out. Running the body under
// the lock would make loaders wait for each other and would block CloseTableLoaders before its
// timeout could even start.
void* TrackedTableLoader(void* arg) {
    using namespace startupregistrations_detail;
    TableLoaderGate& gate = TheTableLoaderGate();
    {
        // The test of closed and the increment of running share one lock. Were they apart,
        // CloseTableLoaders could close the gate and see running at 0 between them, and return
        // true just before this loader began to read.
        std::lock_guard<std::mutex> hold(gate.lock);
        if (gate.closed) {
            ++gate.skipped;
            // The body would have detached the thread itself.
            pthread_detach(pthread_self());
            return nullptr;
        }
        ++gate.running;
    }
    // Read once into a local, so the pointer that is tested is also the one that is called, even
    // if SetTableLoaderBody swaps it meanwhile.
    void* (*body)(void*) = g_tableLoaderBody.load();
    void* result = body ? body(arg) : nullptr;
    {
        // Decremented under the lock, so the change cannot fall between the waiter's test of
        // running and its going to sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> hold(gate.lock);
        --gate.running;
    }
    gate.idle.notify_all();
    return result;
}

int RunningTableLoaders() {
    startupregistrations_detail::TableLoaderGate& gate = startupregistrations_detail::TheTableLoaderGate();
    std::lock_guard<std::mutex> hold(gate.lock);
    return gate.running;
}

// A total for the whole process: OpenTableLoaders does not set it back to 0.
int SkippedTableLoaders() {
    startupregistrations_detail::TableLoaderGate& gate = startupregistrations_detail::TheTableLoaderGate();
    std::lock_guard<std::mutex> hold(gate.lock);
    return gate.skipped;
}

// Only the closed flag changes. Loaders still running from before stay counted, so a later close
// waits for them too.
void OpenTableLoaders() {
    startupregistrations_detail::TableLoaderGate& gate = startupregistrations_detail::TheTableLoaderGate();
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.closed = false;
}

// The wait releases the lock while it sleeps, which the loaders need to count themselves out. With
// none running it returns true at once. On a timeout it returns false and the gate stays closed,
// so late loaders are still turned away while the counted ones carry on.
bool CloseTableLoaders(double timeoutSeconds) {
    startupregistrations_detail::TableLoaderGate& gate = startupregistrations_detail::TheTableLoaderGate();
    std::unique_lock<std::mutex> hold(gate.lock);
    gate.closed = true;
    return gate.idle.wait_for(hold, std::chrono::duration<double>(timeoutSeconds),
                              [&gate] { return gate.running == 0; });
}

// A function that takes a loader body and returns the one it replaces, swapped in a single atomic
// step. A loader that has already read the old body finishes with it. The returned value can be
// handed back later to restore it, and may be null if none was set before.
void* (*SetTableLoaderBody(void* (*body)(void*)))(void*) {
    return startupregistrations_detail::g_tableLoaderBody.exchange(body ? body : &_startLoadAllAttributes);
}

namespace startupregistrations_detail {

// Without the bundle's font no text of the game could be read: the run stops
// at a box that names the file, in the engine's own font.
cocos2d::CCScene* CreateUpdateScene() {
    if (!cocos2d::FreeType2::sharedFreeType2()->hasDefaultFont())
        return MessageLayer::createDamagedFileScene(cocos2d::FreeType2::kDefaultFontName);
    return CDownloadScene::create();
}

void ReloadCommonLayoutData() {
    UIXMLMgr::sharedUIXMLMgr()->loadCommonXmlData();
}

// The bridge's user centre takes a variable argument list.
void ShowUserCenterPage(int which) {
    ShowUserCenter(which);
}

}  // namespace startupregistrations_detail

void RegisterGamePacketHandlers() {
    // The hero's and the subjects' packets are handled in the unit and
    // subject libraries, above the dispatch.
    RegisterHeroPacketHandlers();
    RegisterChatPacketHandlers();
    RegisterPetPacketHandlers();
    RegisterFashionPacketHandlers();
    RegisterNewbiePacketHandlers();
    RegisterTopListPacketHandlers();
    RegisterScenePacketHandlers();
    RegisterHeroStatePacketHandlers();
    RegisterBattleSchedulePacketHandlers();
    RegisterTimePoolPacketHandlers();
    RegisterAthleticsPacketHandlers();
    RegisterGlobalBossPacketHandlers();
    RegisterMissionPacketHandlers();
    RegisterMissionDailyPacketHandlers();
    RegisterCultureGodPacketHandlers();
    RegisterProgressPacketHandlers();
    RegisterTimePrisionPacketHandlers();
    RegisterOnlineAwardPacketHandlers();
    RegisterBattleActivityPacketHandlers();
    RegisterSkillPacketHandlers();
    RegisterCombatPacketHandlers();
    RegisterWorldBossPacketHandlers();
    RegisterArenaPacketHandlers();
    RegisterBattleEntryPacketHandlers();
    RegisterBattleScenePacketHandlers();
    RegisterStorePacketHandlers();
    RegisterFamousPacketHandlers();
    RegisterAchievementPacketHandlers();
    RegisterLotteryPacketHandlers();
    RegisterGameActivityPacketHandlers();
    RegisterGuildPacketHandlers();
    RegisterHomePacketHandlers();
}

void InstallApplicationHooks() {
    using namespace startupregistrations_detail;
    // Without this test a second call would store TrackedTableLoader as its own body, and each
    // loader would then call itself without end, raising running at each level.
    if (AppDelegate::s_pfnGlobalAttWorker != &TrackedTableLoader) {
        void* (*own)(void*) = AppDelegate::s_pfnGlobalAttWorker;
        // The body is stored before the worker is replaced, so a loader started through the new
        // worker already finds something to run.
        g_tableLoaderBody.store(own ? own : &_startLoadAllAttributes);
        AppDelegate::s_pfnGlobalAttWorker = &TrackedTableLoader;
    }
    AppDelegate::s_pfnStartupRegistrations = &RunAllStartupRegistrations;
    RegisterGamePacketHandlers();
    AppDelegate::setSceneHooks(&BattleSceneHooks::shared());
    InstallScreenNotices();
    // The creators are collected in a local and handed over in one call once the battle hooks have
    // added theirs.
    SceneCreators creators;
    BattleSceneHooks::AddSceneCreators(creators);
    SetSceneCreators(creators);
    SetLeadHeroServices(&UnitLeadHeroServices::shared());
    AppDelegate::s_pfnExitRegistrations = &RunExitRegistrations;
    AppDelegate::s_pfnDestroyLeadHero = &DestroyLeadHero;
    // The device facts and the bridge to the platform's services.
    AppDelegate::s_pfnGetNetState = &cocos2d::CCUtil::getNetState;
    AppDelegate::s_pfnGetBatteryState = &cocos2d::CCUtil::getBatteryState;
    AppDelegate::s_pfnGetDeviceDescript = &cocos2d::CCUtil::getDeviceDescript;
    AppDelegate::s_pfnNotifyRunMe = &NotifyRunMe;
    AppDelegate::s_pfnGameExitAuth = &GameExitAuth;
    AppDelegate::s_pfnGamePaused = &GamePaused;
    AppDelegate::s_pfnUpdateAppInMarket = &UpdateAppInMarket;
    AppDelegate::s_pfnShowWirelessSettings = &cocos2d::CCUtil::showWirelessSettings;
    AppDelegate::s_pfnShowLoginDialog = &ShowLoginDialog;
    AppDelegate::s_pfnShowChangePasswordDialog = &ShowChangePasswordDialog;
    AppDelegate::s_pfnShowAppBBS = &ShowAppBBS;
    AppDelegate::s_pfnUpdateToken = &UpdateToken;
    AppDelegate::s_pfnSignInAnswered = &SignInAnswered;
    AppDelegate::s_pfnPaymentAuth = &PaymentAuth;
    AppDelegate::s_pfnPaymentAuthEx = &PaymentAuthEx;
    AppDelegate::s_pfnShowUserCenter = &ShowUserCenterPage;
    // Sign-in results go to the running application's LoginThirdAuth.
    ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler(&ForwardThirdAuth));
    // Every run starts in the update scene; a configuration reload rebuilds
    // the common layouts before the next one.
    AppDelegate::s_pfnCreateUpdateScene = &CreateUpdateScene;
    AppDelegate::s_pfnReloadCommonLayoutData = &ReloadCommonLayoutData;
}

}  // namespace Tessarine

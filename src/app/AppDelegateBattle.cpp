// The application's battle switches: into a battle scene behind a loading
// screen, on to the next scene of the same battle, and back to the kept main
// scene. The hero's display moves between the maps through LeadHeroServices.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/LeadHeroServices.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WorldBossPackets.h"

namespace Tessarine {

namespace appdelegatebattle_detail {

// Entering runs through EnterBattle: the main map is given up, a battle scene is built from the
// packet, and a functor goes to the loading screen, which performs the actual scene change when
// called. The main scene stays on the director's stack under the battle, so leaving pops back to
// it and rebuilds its map behind another loading screen. Moving to a next battle reuses the scene
// object recorded through setBattleScene and swaps no director scene. A battle scene that fails to
// build or initialise sends the hero back through BackToMainWorld.
const char* const kLoadFailed = "战斗场景加载失败";
const int kLoadFailedToastMode = 3;
const unsigned int kWorldBossLog = 22;
// The reopen command's dialogs: "<word> <dialog> <argument>".
const int kReopenBag = 1;
const int kReopenEquipAdvance = 14;

AppSceneHooks& Hooks() {
    return *AppDelegate::getSceneHooks();
}

// Where the hero stood on the main map; its display leaves the map.
cocos2d::CCPoint HeroLeavesMap(QMHeroUnit* hero) {
    // Without a hero the position falls back to (0, 0), and a failed battle would then return to
    // that point.
    return hero ? GetLeadHeroServices().leaveMap(*hero) : cocos2d::CCPoint();
}

// The enter-scene record of the kept main scene's map at (x, y).
NetPacket_EnterScene MainMapRecord(AppDelegate& app, int x, int y) {
    NetPacket_EnterScene packet(0);
    packet.sceneName = Hooks().getMainSceneMapName(app.getMainScene());
    packet.x = x;
    packet.y = y;
    // The record is filled locally so that a return can use the same SwitchTo_GameMainScene call
    // as a packet; with no hero the unit id is 0.
    packet.unitId = app.getLeadHero() ? GetLeadHeroServices().unitId(*app.getLeadHero()) : 0;
    return packet;
}

// A battle scene that could not be built: the toast, and the hero back on
// the main map where it stood.
void BackToMainWorld(AppDelegate& app, const cocos2d::CCPoint& at) {
    if (!app.getMainScene()) {
        cocos2d::CCLog("AppDelegate: no main scene to return to from a failed battle scene");
        return;
    }
    PlayerNotices::Get().Toast(__language_translate_utf8(kLoadFailed), kLoadFailedToastMode, false);
    // The casts drop the fraction, so a hero at (120.7, 64.2) is put back at (120, 64).
    app.SwitchTo_GameMainScene(MainMapRecord(app, static_cast<int>(at.x), static_cast<int>(at.y)), true);
}

// The common road into a battle: the main map goes, the scene is built, its
// step before loading runs and the loading screen takes the switch. True
// once the scene is built.
template <class Packet, class Before>
bool EnterBattle(AppDelegate& app, const Packet& packet, const char* name, bool setsPointer, Before before) {
    AppSceneHooks& hooks = Hooks();
    // Checked before anything is torn down: a refusal here leaves the hero, the map and the caches
    // as they were.
    if (!app.getMainScene()) {
        cocos2d::CCLog("AppDelegate::%s: no main scene to keep, the battle is not entered", name);
        return false;
    }
    // The position must be read before the main scene's map is cleared, because the failure branch
    // below needs it to put the hero back.
    const cocos2d::CCPoint at = HeroLeavesMap(app.getLeadHero().get());
    hooks.clearMainSceneMap(app.getMainScene());
    app.PurgeCachedData();
    CBattleScene* scene = hooks.createBattleScene(packet);
    if (!scene || !hooks.battleSceneNode(scene)) {
        BackToMainWorld(app, at);
        return false;
    }
    before(scene);
    // SwitchTo_NextGameBattleScene later finds its scene through this pointer. Only
    // SwitchTo_GameBattleScene asks for it to be set.
    if (setsPointer) app.setBattleScene(scene);
    if (!hooks.showLoadingScreen(__Delay_SwitchTo_BattleScene(scene)))
        cocos2d::CCLog("AppDelegate::%s: no loading screen, the battle scene waits", name);
    return true;
}

// The next scene's completion: the battle scene is initialised anew.
class ReInitBattleScene {
public:
    // The switch functor is borrowed only for its hold on the scene node, which keeps the node
    // alive while loading runs. Its own call operator is not used, so no scene is pushed or
    // replaced.
    explicit ReInitBattleScene(CBattleScene* scene) : m_Held(scene) {}
    bool operator()(int&, int&) {
        Hooks().reInitBattleScene(m_Held.m_pScene);
        return true;
    }

private:
    __Delay_SwitchTo_BattleScene m_Held;
};

// Words of a command, empty ones dropped.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text ? text : ""; ; ++p) {
        // The terminator counts as a separator too, so the last word is stored before the loop
        // ends. "5  14 207" gives "5", "14" and "207"; null text gives an empty list.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        } else {
            word += *p;
        }
    }
    return words;
}

}  // namespace appdelegatebattle_detail

namespace adb = appdelegatebattle_detail;

__Delay_SwitchTo_BattleScene::__Delay_SwitchTo_BattleScene(CBattleScene* scene) : m_pScene(scene) {
    cocos2d::CCScene* node = scene ? adb::Hooks().battleSceneNode(scene) : nullptr;
    if (!node) return;
    node->retain();
    // One retain is shared by all copies of the functor, and the deleter releases it when the last
    // copy goes. Copying the functor therefore never unbalances the reference count.
    m_Held = std::shared_ptr<cocos2d::CCScene>(node, [](cocos2d::CCScene* held) { held->release(); });
}

bool __Delay_SwitchTo_BattleScene::operator()(int&, int&) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !m_Held) return true;
    AppSceneHooks& hooks = adb::Hooks();
    hooks.closeBattleStageChooseLayer(app->getMainGameLayer());
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // A running battle is replaced rather than covered, so the stack holds one battle above the
    // main scene and a single popScene leads back to it.
    if (hooks.asBattleScene(director->getRunningScene()))
        director->replaceScene(m_Held.get());
    else
        director->pushScene(m_Held.get());
    return true;
}

bool __Delay_SwitchTo_LeaveBattleScene::operator()(int&, int&) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getMainScene()) return true;
    AppSceneHooks& hooks = adb::Hooks();
    cocos2d::CCScene* main = app->getMainScene();
    // The scene is entered from this record first; the fail layer and the reopened dialog come
    // after it, since they open on the main game layer.
    const NetPacket_EnterScene record = adb::MainMapRecord(*app, x, y);
    hooks.setMainSceneBattleMark(main, false);
    hooks.setMainScenePurgeOnEnter(main, true);
    app->SwitchTo_GameMainScene(record, false);
    if (a != 0 && b != 0) hooks.openBattleFailLayer(app->getMainGameLayer());

    // The first word is not examined here. "5 14 207" opens the equip dialog with 207, while "5
    // 14" lacks its argument and opens nothing. A dialog word that is not a number becomes 0 and
    // matches neither case.
    const std::vector<std::string> words = adb::Words(hooks.getReopenCommand(main).c_str());
    if (words.size() >= 2) {
        const int dialog = std::atoi(words[1].c_str());
        if (dialog == adb::kReopenBag) hooks.btnBagCallback(app->getMainGameLayer());
        if (dialog == adb::kReopenEquipAdvance && words.size() >= 3)
            hooks.openEquipAdvancedDialg(app->getMainGameLayer(), std::atoi(words[2].c_str()));
    }
    // Cleared even when no dialog matched, so that the same command does not run again on the next
    // return.
    if (!words.empty()) hooks.setReopenCommand(main, kdx_singlebyte::XString());
    return true;
}

void AppDelegate::SwitchTo_GameBattleScene(const NetPacket_EnterBattleScene& packet) {
    adb::EnterBattle(*this, packet, "SwitchTo_GameBattleScene", true,
                     [](CBattleScene* scene) { adb::Hooks().preloadBattleSources(scene); });
}

void AppDelegate::SwitchTo_TimePrisionScene(const NetPacket_EnterTimePrision& packet) {
    adb::EnterBattle(*this, packet, "SwitchTo_TimePrisionScene", false,
                     [](CBattleScene* scene) { adb::Hooks().preloadBattleSources(scene); });
}

void AppDelegate::SwitchTo_JJCScene_NpcRival(const NetPacket_EnterJJC_NpcRival& packet) {
    // Capturing the packet by reference works because EnterBattle calls the lambda before it
    // returns. A step postponed until loading ends would need its own copy. The rival is set
    // before the preload, so the scene already has it when sources are gathered.
    adb::EnterBattle(*this, packet, "SwitchTo_JJCScene_NpcRival", false, [&packet](CBattleScene* scene) {
        adb::Hooks().setRivalInfo(scene, packet);
        adb::Hooks().preloadBattleSources(scene);
    });
}

void AppDelegate::SwitchTo_JJCScene_HeroRival(const NetPacket_EnterJJC_HeroRival& packet) {
    adb::EnterBattle(*this, packet, "SwitchTo_JJCScene_HeroRival", false, [&packet](CBattleScene* scene) {
        adb::Hooks().setRivalInfo(scene, packet);
        adb::Hooks().preloadBattleSources(scene);
    });
}

void AppDelegate::SwitchTo_PKScene_HeroRival(const NetPacket_EnterPK_HeroRival& packet) {
    adb::EnterBattle(*this, packet, "SwitchTo_PKScene_HeroRival", false, [&packet](CBattleScene* scene) {
        adb::Hooks().setRivalInfo(scene, packet);
        adb::Hooks().preloadBattleSources(scene);
    });
}

void AppDelegate::SwitchTo_WorldBossScene(const NetPacket_EnterWroldBoss& packet) {
    // The log entry depends on the scene having been built; a refused or failed entry writes none.
    if (adb::EnterBattle(*this, packet, "SwitchTo_WorldBossScene", false,
                         [](CBattleScene* scene) { adb::Hooks().prepareWorldBossSources(scene); }))
        WriteOperateLog(adb::kWorldBossLog, 0, 0);
}

void AppDelegate::SwitchTo_NextGameBattleScene(const NetPacket_EnterNextBattleScene& packet) {
    AppSceneHooks& hooks = adb::Hooks();
    const cocos2d::CCPoint at = adb::HeroLeavesMap(getLeadHero().get());
    CBattleScene* scene = getBattleScene();
    // The null test comes first, so initNextBattleScene is never called without a scene. Either
    // failure abandons the battle for the main map.
    if (!scene || !hooks.initNextBattleScene(scene, packet)) {
        adb::BackToMainWorld(*this, at);
        return;
    }
    hooks.preloadNextBattleSources(scene);
    if (!hooks.showLoadingScreen(adb::ReInitBattleScene(scene)))
        cocos2d::CCLog("AppDelegate::SwitchTo_NextGameBattleScene: no loading screen, the battle scene waits");
}

void AppDelegate::SwitchTo_LeaveBattleScene(const NetPacket_LeaveBattleScene& packet) {
    AppSceneHooks& hooks = adb::Hooks();
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // Without this test a leave packet arriving outside a battle would pop whatever scene is
    // running, possibly the main one.
    if (!hooks.asBattleScene(director->getRunningScene())) return;
    // The controller and the recorded scene pointer are dropped before the pop, so neither still
    // refers to the battle scene once the director lets it go.
    if (m_pLeadHero) GetLeadHeroServices().dropBattleController(*m_pLeadHero);
    setBattleScene(nullptr);
    director->popScene();
    cocos2d::CCScene* main = getMainScene();
    if (!main) {
        cocos2d::CCLog("AppDelegate::SwitchTo_LeaveBattleScene: no main scene to return to");
        return;
    }
    // For a map named "town" the path to prepare is "scene/town".
    kdx_singlebyte::XString file("scene/");
    file += hooks.getMainSceneMapName(main);
    hooks.prepareLoadScene(file.c_str());
    // The main scene is named explicitly because popScene only takes effect on the director's next
    // frame, and the running scene can still be the battle here.
    hooks.showLoadingScreenOn(
        main, __Delay_SwitchTo_LeaveBattleScene(packet.x, packet.y, packet.adviceA, packet.adviceB));
}

}  // namespace Tessarine

// The frames a server sends while the hero stands in the sample town, from
// arbitrary bytes through the real receive dispatch into the real main scene
// with its map: players, NPCs and buddies arriving and leaving, walks and
// placements, guild names, a new map (44), and the scene changes a server may
// ask for there (39, role creation; 363, the newbie comic). Nothing may fault,
// hang or leak.
//
// The town is entered once. Every input starts in it with no unit but the
// hero and no dialog open; an input that left the town or its map has it
// entered again before its run ends, so whatever it left behind faults in
// its own run.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); after each record
// the main scene runs one frame that draws nothing, and after the last one a
// frame that draws.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "FuzzOptions.h"
#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "app/SceneCreators.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "map/SceneWithRole.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace town_frames_fuzz {

const unsigned short kIds[] = {39, 363, 44, 46, 47, 48, 49, 50, 52, 53, 54, 107, 108, 117, 236};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 8192;
// Longer than the delay of the purge that follows entering a map.
const double kPurgeWaitSeconds = 5.0;

struct Town {
    Tessarine::AppDelegate* app = nullptr;
    cocos2d::CCScene* scene = nullptr;
    kdx_singlebyte::XString map;
    std::set<uint32_t> units;
};

Tessarine::MainGameScene* RunningTown(const Town& town) {
    cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!running || running != town.scene || town.app->getMainScene() != running) return nullptr;
    return dynamic_cast<Tessarine::MainGameScene*>(running);
}

// A fresh lead hero walks into the town; its units are the town's own.
bool Enter(Town& town) {
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return false;
    town.app->setLeadHero(hero);
    if (!fuzz_support::EnterTown(town.app)) return false;
    town.scene = town.app->getMainScene();
    Tessarine::MainGameScene* main = RunningTown(town);
    Tessarine::SceneWithRole* world = main ? main->getWorldScene() : nullptr;
    if (!world) return false;
    town.map = main->getScenePath();
    town.units.clear();
    for (const auto& unit : world->m_Units) town.units.insert(unit.first);
    return true;
}

Town* SetUp() {
    Town* town = new Town;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    Tessarine::RegisterGamePacketHandlers();
    town->app = fuzz_support::MakeCapturingApp();
    Tessarine::AppDelegate::setSceneHooks(&Tessarine::MainSceneHooks::shared());
    // The scenes come from the creators the shell registers; without them
    // the town was a plain scene and no input reached it.
    Tessarine::SceneCreators creators;
    Tessarine::MainSceneHooks::AddSceneCreators(creators);
    Tessarine::SetSceneCreators(creators);
    const bool entered = Enter(*town);
    std::fprintf(stderr, "town_frames: town %s\n", entered ? "entered" : "missing");
    if (!entered) town->app = nullptr;
    return town;
}

// Back to the town as the set-up left it: the units an input brought go,
// dialogs and boxes close; a town left or changed is entered again.
void PutBack(Town& town) {
    Tessarine::MainGameScene* main = RunningTown(town);
    Tessarine::SceneWithRole* world = main ? main->getWorldScene() : nullptr;
    bool whole = world && main->getScenePath() == town.map && town.app->getLeadHero();
    for (auto id = town.units.begin(); whole && id != town.units.end(); ++id) whole = world->m_Units.count(*id) != 0;
    if (!whole) {
        if (!Enter(town)) std::fprintf(stderr, "town_frames: the town could not be entered again\n");
    } else {
        std::vector<uint32_t> brought;
        for (const auto& unit : world->m_Units)
            if (!town.units.count(unit.first)) brought.push_back(unit.first);
        for (uint32_t id : brought) main->DeletePlayer(id);
        if (Tessarine::CMainGameLayer* layer = town.app->getMainGameLayer())
            while (!layer->getUIStack().empty()) layer->closeTopmostUI();
        fuzz_support::PutAwayBoxes();
    }
    // The input's last frame drew what it left. A map entered (by the input or
    // above) purges the unused textures, glyph pages and fonts a few seconds
    // later: the purge is let happen here, so the next input finds no purge
    // pending and libFuzzer's rerun of this one ends as it did (a purge left
    // to the next run made both end with more allocations than frees, and
    // every such input had the heap scanned for leaks).
    fuzz_support::RunUndrawnFrame(kPurgeWaitSeconds);
    fuzz_support::RunUndrawnFrame();
}

}  // namespace town_frames_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = town_frames_fuzz;
    static f::Town* const town = f::SetUp();
    if (size > f::kMaxInput || !town->app) return 0;
    fuzz_support::StartInputClock();
    fuzz_support::FeedRecords(town->app, f::kIds, f::kIdCount, data, size, [] { fuzz_support::RunUndrawnFrame(); });
    // One frame draws what the records left, before it is put back.
    fuzz_support::RunFrame();
    f::PutBack(*town);
    town->app->getGameClient().ClearCapturedFrames();
    return 0;
}

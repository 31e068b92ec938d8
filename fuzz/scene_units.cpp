// Scene-unit frames from arbitrary bytes through the real receive dispatch
// into a lead hero standing in the fixture town: unit pages, players and NPCs
// arriving and leaving, walks and placements, guild names, the player-on-show
// chain, carried pets and fashion changes. The scene hooks place the units in
// the town as the main scene will. Nothing may fault, hang or leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the town and its units run one frame.
#include <cstddef>
#include <cstdint>

#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCFileUtils.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/ScenePacketHandlers.h"

namespace scene_units_fuzz {

const unsigned short kIds[] = {46, 47, 48, 49, 50, 52, 53, 54, 107, 108, 117, 236, 311, 368};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 16384;
// Units the scene takes from one input; more would only slow the run.
const size_t kMaxUnits = 64;

Tessarine::SceneWithRole* g_town = nullptr;

// The main scene's side: units go into the town; the player on show lives on
// a layer nobody draws.
class TownHooks : public Tessarine::AppSceneHooks {
public:
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene*) override {
        return reinterpret_cast<Tessarine::CMainGameLayer*>(&layerTag);
    }
    Tessarine::ShownPlayer* getShownPlayer(Tessarine::CMainGameLayer*) override { return &shown; }
    void deletePlayer(cocos2d::CCScene*, unsigned int id) override {
        if (g_town) g_town->DeleteUnit(id);
    }
    bool createPopulace(cocos2d::CCScene*, Tessarine::NetPacket_LoadPopulace& packet) override {
        if (!g_town || g_town->m_Units.size() >= kMaxUnits) return false;
        return static_cast<bool>(g_town->CreatePopulace(packet));
    }
    bool createPlayer(cocos2d::CCScene*, Tessarine::NetPacket_LoadPlayer& packet) override {
        if (!g_town || g_town->m_Units.size() >= kMaxUnits) return false;
        stl::shared_ptr<Tessarine::QMPlayerUnit> player = Tessarine::QMPlayerUnit::make();
        if (!player->Initialize(packet.unitId, packet.roleName, packet.profession, packet.level)) return false;
        REF<Tessarine::ActionShape> figure;
        figure.CreateInstance();
        figure->set_Location(cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)), 0);
        player->SetActionShape(figure.get());
        player->scene = g_town;
        g_town->m_Units[packet.unitId] = player;
        return true;
    }
    int layerTag = 0;
    Tessarine::ShownPlayer shown;
};

Tessarine::AppDelegate* Setup(TownHooks& hooks) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_FIXTURES_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::RegisterGamePacketHandlers();
    Tessarine::AppDelegate* app = fuzz_support::MakeCapturingApp();
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    Tessarine::NetPacket_EnterScene enter(44);
    enter.sceneName = "town1";
    app->SwitchTo_GameMainScene(enter, false);
    return app;
}

}  // namespace scene_units_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = scene_units_fuzz;
    static f::TownHooks hooks;
    static Tessarine::AppDelegate* const app = f::Setup(hooks);
    if (size > f::kMaxInput) return 0;
    fuzz_support::StartInputClock();

    // The town is loaded once; each input starts with it empty of units.
    static REF<Tessarine::SceneWithRole> town = [] {
        REF<Tessarine::SceneWithRole> t;
        t.CreateInstance(false);
        t->LoadScene("scene/town/town.xml");
        return t;
    }();
    f::g_town = town.get();
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return 0;
    REF<Tessarine::ActionShape> figure;
    figure.CreateInstance();
    figure->set_Location(cocos2d::CCPoint(200, 100), 0);
    hero->SetActionShape(figure.get());
    hero->scene = town.get();
    app->setLeadHero(hero);

    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [] { town->update(1.0f / 30); });
    hooks.shown.Clear();
    town->DeleteAllUnit();
    hero->scene = nullptr;
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero->Destroy();
    f::g_town = nullptr;
    // Boxes the packets opened go, and a frame lets go of what was released.
    fuzz_support::PutAwayBoxes();
    fuzz_support::RunFrame();
    return 0;
}

// The server's course of a battle from arbitrary bytes through the real
// receive dispatch into a stage battle scene set up from the sample world:
// phases, doors, areas, waves, results, chests, other players and awards.
// Nothing may fault, hang or leak.
//
// The scene and its head-up display are built once (drawing the display's
// texts was nearly all of an input). Every input meets the stage as its
// entry left it: after each input the display is put back, and a new map,
// field, lead hero and first wave are set on it, on the stepped clock from
// the same time. An input that left the display showing something else, or
// holding another boss, combo or warning, has the scene built again.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the scene runs one frame.
#include <cstddef>
#include <cstdint>

#include "FuzzOptions.h"
#include "GameFrameRecords.h"
#include "ShownDigest.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "cocos2d/rnNativeTouchDispatcher.h"
#include "net/packets/BattlePackets.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace battle_scene_packets_fuzz {

const unsigned short kIds[] = {51, 118, 229, 283, 284, 285, 286, 287, 288, 292, 293, 297};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 8192;
// How long to wait for the texture loader before going on without it.
const int kLoaderWaitMs = 20000;

// The plain running scene that takes boxes and toasts, and how many children
// it has between inputs.
cocos2d::CCScene* g_running = nullptr;
unsigned g_children = 0;

// The battle's own clock, in seconds of the stepped clock.
int64_t SteppedSeconds() {
    return cocos2d::CCClock::nowMicros() / 1000000;
}

Tessarine::AppDelegate* Setup() {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::RegisterGamePacketHandlers();
    Tessarine::AppDelegate* app = fuzz_support::MakeCapturingApp();
    Tessarine::AppDelegate::setSceneHooks(&Tessarine::BattleSceneHooks::shared());
    Tessarine::CBattleScene::setClockForTest(&SteppedSeconds);
    g_running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    g_children = g_running ? g_running->getChildrenCount() : 0;
    return app;
}

// Boxes and toasts the packets opened go; a scene they switched to is
// replaced by a plain one.
void PutAwayAdded() {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    Tessarine::TipInfoLayer::closeTip();
    if (director->getRunningScene() == g_running) {
        while (g_running->getChildrenCount() > g_children)
            g_running->removeChild(static_cast<cocos2d::CCNode*>(g_running->getChildren()->lastObject()), true);
        return;
    }
    director->replaceScene(cocos2d::CCScene::create());
    fuzz_support::RunFrame();
    g_running = director->getRunningScene();
    g_children = g_running ? g_running->getChildrenCount() : 0;
}

// Frames until the textures asked for have been handed over.
void FinishLoads() {
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    for (int i = 0; i < 8 && cache->getAsyncPendingCount() > 0; ++i) {
        if (!cache->waitForAsyncDecoded(kLoaderWaitMs)) break;
        fuzz_support::RunFrame();
    }
}

// The sample world's first stage scene with three wolves.
Tessarine::NetPacket_EnterBattleScene Entry() {
    Tessarine::NetPacket_EnterBattleScene packet(260);
    packet.heroBattleId = 1;
    packet.battleInstanceId = 7;
    packet.levelId = 101;
    packet.sceneId = 1;
    for (unsigned id = 2; id <= 4; ++id) {
        Tessarine::MonsterFlash monster;
        monster.battleId = id;
        monster.monsterId = 1;
        monster.x = 400 + 80 * id;
        monster.y = 64;
        packet.monsters.push_back(monster);
    }
    return packet;
}

// A lead hero of the sample world, new for every input.
bool NewLeadHero(Tessarine::AppDelegate* app) {
    if (stl::shared_ptr<Tessarine::QMHeroUnit> old = app->getLeadHero()) {
        old->controller = stl::shared_ptr<Tessarine::BattleManager>();
        app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        old->OnFinalDestroy();
    }
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return false;
    app->setLeadHero(hero);
    return true;
}

// What the display holds besides what it shows.
struct HudState {
    bool lowLife = false;
    int combo = 0;
    unsigned boss = 0;
    int bossPerBar = 0;
    int newbieStep = 0;

    static HudState Of(const Tessarine::CBattleMainLayer& hud) {
        HudState s;
        s.lowLife = hud.isLowLife();
        s.combo = hud.getHighestCombo();
        s.boss = hud.getBossId();
        s.bossPerBar = hud.getBossLifePerBar();
        s.newbieStep = hud.getNewbieStep();
        return s;
    }
    bool operator==(const HudState& o) const {
        return lowLife == o.lowLife && combo == o.combo && boss == o.boss && bossPerBar == o.bossPerBar &&
               newbieStep == o.newbieStep;
    }
};

// The stage scene of the entry. Init builds it with its display; Restart
// does what Init does after building the display (a new map, field, hero
// controller, first wave and hero), for the lead hero of the moment.
class Stage : public Tessarine::CBattleScene {
public:
    static Stage* Build(const Tessarine::NetPacket_EnterBattleScene& packet) {
        Stage* stage = new Stage();
        if (!stage->Init(packet) || !stage->getMainLayer()) {
            stage->cleanup();
            stage->release();
            return nullptr;
        }
        return stage;
    }

    // The display makes its result dialogs on their first use and keeps
    // them; made here, a result changes what they hold, not the display.
    // The chests need the scene to be the application's battle scene.
    void MakeResultDialogs() {
        Tessarine::CBattleMainLayer* hud = getMainLayer();
        hud->setResultLayer(Tessarine::NetPacket_BattleCompleteResult(284));
        hud->setJJCResultLayer(Tessarine::NetPacket_JJCBattleCompleteResult(288));
        hud->setTreasureBoxLayer();
    }

    bool Restart(const Tessarine::NetPacket_EnterBattleScene& packet) {
        using namespace Tessarine;
        unscheduleAllSelectors();
        stopAllActions();
        DetachBattleWorld();
        m_pBattleUnits = stl::shared_ptr<BattleUnitsManager>();
        const stl::shared_ptr<QMHeroUnit> hero = sharedAppDelegate()->getLeadHero();
        const BattleStageDLevelAttribute* level =
            AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>("db/BattleStageDLevelAttribute.xml")
                .FindAttribute(packet.levelId);
        if (!hero || !level || !m_pSceneRecord) return false;
        hero->controller = HeroBattleManager_Normal::make(hero.get());
        m_bReady = false;
        m_bOver = false;
        m_bPaused = false;
        m_bJJCWin = false;
        m_bBanner = true;
        m_nBattleStartTime = 0;
        m_ResultGuid = _GUID();
        if (!LoadBattleWorld(m_pSceneRecord)) return false;
        const stl::shared_ptr<BattleUnitsManager> field = BattleUnitsManager::make();
        m_pBattleUnits = field;
        if (!field->InitBattle(m_pBattleWorld.get(), level, m_pSceneRecord, packet.battleInstanceId)) return false;
        m_nBattleKind = static_cast<uint32_t>(field->get_Kind());
        if (m_pMainLayer) m_pMainLayer->reset();
        InitMonsters(packet.monsters);
        return InitFinish(packet.heroBattleId);
    }

    // The display as the entry left it, where it can be put back: no dialog
    // of a result shown, no touch taken through the engine's dispatcher.
    void PutBackDisplay() {
        Tessarine::CBattleMainLayer* hud = getMainLayer();
        hud->reset();
        if (hud->getResultLayer()) hud->getResultLayer()->setVisible(false);
        if (hud->getJJCResultLayer()) hud->getJJCResultLayer()->setVisible(false);
        if (hud->getTreasureBoxLayer()) hud->getTreasureBoxLayer()->setVisible(false);
        cocos2d::CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(hud);
    }
};

// The scene, and what its display showed and held when it was set up.
struct Battle {
    Tessarine::AppDelegate* app = nullptr;
    Stage* scene = nullptr;
    uint64_t shown = 0;
    HudState held;
    cocos2d::rnNativeTouchDispatcher* touches = nullptr;

    // What the display and the overlay show, and how many layers the scene
    // holds (a banner joins them).
    uint64_t Shown() const {
        return (fuzz_support::ShownDigest::Of(scene->getMainLayer(), true) * 31 +
                fuzz_support::ShownDigest::Of(scene->getFuncLayer(), true)) * 31 +
               scene->getChildrenCount();
    }

    void Drop() {
        if (!scene) return;
        app->setBattleScene(nullptr);
        scene->cleanup();
        scene->release();
        scene = nullptr;
    }

    // A new scene, entered for a new hero; false when it cannot be.
    bool Build() {
        Drop();
        if (!NewLeadHero(app)) return false;
        scene = Stage::Build(Entry());
        if (!scene) return false;
        app->setBattleScene(scene);
        scene->MakeResultDialogs();
        FinishLoads();
        return true;
    }

    // The display put back and the stage entered again on it; a frame lets
    // go of what the old stage left to the autorelease pool.
    bool Restart() {
        fuzz_support::StartInputClock();
        scene->PutBackDisplay();
        const bool entered = NewLeadHero(app) && scene->Restart(Entry());
        FinishLoads();
        fuzz_support::RunFrame();
        return entered;
    }

    // After an input: the stage entered again on the display, or, when the
    // display is not as the set-up left it, on a new scene.
    void PutBack() {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->getScheduler()->setTimeScale(1.0f);
        director->setNativeTouchDispatcher(touches);
        PutAwayAdded();
        if (Restart() && Shown() == shown && HudState::Of(*scene->getMainLayer()) == held) return;
        if (!Build() || !Restart()) Drop();
    }
};

Battle* SetUp() {
    Battle* battle = new Battle;
    battle->app = Setup();
    battle->touches = cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher();
    CC_SAFE_RETAIN(battle->touches);
    // Every input starts from a stage entered again on its display.
    if (!battle->Build() || !battle->Restart()) {
        battle->Drop();
        return battle;
    }
    battle->shown = battle->Shown();
    battle->held = HudState::Of(*battle->scene->getMainLayer());
    return battle;
}

}  // namespace battle_scene_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = battle_scene_packets_fuzz;
    static f::Battle* const battle = f::SetUp();
    if (size > f::kMaxInput || !battle->scene) return 0;
    fuzz_support::StartInputClock();
    f::Stage* scene = battle->scene;
    fuzz_support::FeedRecords(battle->app, f::kIds, f::kIdCount, data, size, [scene] {
        cocos2d::CCClock::advance(fuzz_support::kFrameSeconds);
        scene->update(1.0f / 30);
    });
    // Put back now, so that whatever the input left faults in its own run.
    battle->PutBack();
    battle->app->getGameClient().ClearCapturedFrames();
    return 0;
}

// The server's course of a battle from arbitrary bytes through the real
// receive dispatch into a stage battle scene set up from the sample world:
// phases, doors, areas, waves, results, chests, other players and awards.
// Nothing may fault, hang or leak.
//
// Every input enters the stage afresh, as the game does: the battle scene is
// built for it, on the stepped clock from the same time.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the scene runs one frame.
#include <cstddef>
#include <cstdint>

#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTime.h"
#include "net/packets/BattlePackets.h"
#include "platform/StartupRegistrations.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace battle_scene_packets_fuzz {

const unsigned short kIds[] = {51, 118, 229, 283, 284, 285, 286, 287, 288, 292, 293, 297};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 8192;

// The plain running scene that takes boxes and toasts, and how many children
// it has between inputs.
cocos2d::CCScene* g_running = nullptr;
unsigned g_children = 0;

// The battle's own clock, in seconds of the stepped clock.
int64_t SteppedSeconds() {
    return cocos2d::CCClock::nowMicros() / 1000000;
}

Tessarine::AppDelegate* Setup() {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_ASSETS_DIR);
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

}  // namespace battle_scene_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = battle_scene_packets_fuzz;
    static Tessarine::AppDelegate* const app = f::Setup();
    if (size > f::kMaxInput) return 0;
    fuzz_support::StartInputClock();

    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return 0;
    app->setLeadHero(hero);
    Tessarine::CBattleScene* scene = Tessarine::CBattleScene::create(f::Entry());
    if (scene) {
        scene->retain();
        app->setBattleScene(scene);
        fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [scene] {
            cocos2d::CCClock::advance(fuzz_support::kFrameSeconds);
            scene->update(1.0f / 30);
        });
        app->setBattleScene(nullptr);
        scene->cleanup();
        scene->release();
    }
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    director->getScheduler()->setTimeScale(1.0f);
    f::PutAwayAdded();
    fuzz_support::RunFrame();
    hero->controller = stl::shared_ptr<Tessarine::BattleManager>();
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    hero->OnFinalDestroy();
    return 0;
}

// Combat-event frames from arbitrary bytes through the real receive dispatch
// into a running battle: two monsters and another player against the lead
// hero under the stage controller, on a field the battle scene's hook hands
// out. Casts, deaths, XP mode, revival, potions, life, buffs and their
// counts. The same input then fights the world boss: the boss (battle id 1)
// and two players on a world-boss field, the lead hero under the boss
// controller with its "GlobalBoss" subject, fed the event's packets too.
// Nothing may fault, hang or leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the field runs one frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "GameFrameRecords.h"
#include "app/AppDelegate.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/CombatPacketHandlers.h"
#include "battle/HeroBattleManager.h"
#include "cocos2d/CCFileUtils.h"
#include "platform/StartupRegistrations.h"
#include "subject/QMGlobalBossSubject.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"

namespace battle_packets_fuzz {

const unsigned short kIds[] = {273, 274, 275, 278, 279, 280, 281, 282, 289, 290, 291};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
// The world boss's own packets with the combat events.
const unsigned short kBossIds[] = {214, 216, 219, 221, 222, 223, 224, 225, 226, 227, 228, 230, 231, 232,
                                   233, 234, 263, 273, 274, 275, 278, 279, 280, 281, 282, 289, 290, 291};
const size_t kBossIdCount = sizeof(kBossIds) / sizeof(kBossIds[0]);
const size_t kMaxInput = 16384;
const unsigned kInstanceId = 77;
const unsigned kHeroId = 1001;

stl::shared_ptr<Tessarine::BattleUnitsManager> g_field;

// The battle scene's side: the running field.
class BattleHooks : public Tessarine::AppSceneHooks {
public:
    stl::shared_ptr<Tessarine::BattleUnitsManager> getBattleUnits(Tessarine::CBattleScene*) override {
        return g_field;
    }
};

Tessarine::AppDelegate* Setup() {
    static BattleHooks hooks;
    static int sceneMarker = 0;
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_FIXTURES_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::RegisterGamePacketHandlers();
    Tessarine::AppDelegate* app = fuzz_support::MakeCapturingApp();
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    app->setBattleScene(reinterpret_cast<Tessarine::CBattleScene*>(&sceneMarker));
    return app;
}

REF<Tessarine::BattleNpcAttribute> MonsterRecord() {
    REF<Tessarine::BattleNpcAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->ID = 900;
    record->Name = "wolf";
    record->BD.MaxLife = TPoint<long>(1000, 0);
    record->BD.MaxMana = TPoint<long>(100, 0);
    record->BR = 1;
    record->BH = 2;
    return record;
}

}  // namespace battle_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = battle_packets_fuzz;
    static Tessarine::AppDelegate* const app = f::Setup();
    static REF<Tessarine::BattleNpcAttribute> record = f::MonsterRecord();
    if (size > f::kMaxInput) return 0;
    fuzz_support::StartInputClock();

    // Each input fights on a field of its own.
    f::g_field = Tessarine::BattleUnitsManager::make();
    f::g_field->InitBattle(nullptr, nullptr, nullptr, f::kInstanceId);
    std::vector<stl::shared_ptr<Tessarine::QMBattleUnit>> units;
    for (unsigned id = 1; id <= 3; ++id) {
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = Tessarine::QMBattleNpc::make();
        if (!npc->Initialize(record.get())) continue;
        npc->set_BattleID(id);
        npc->resetAtt();
        if (npc->controller) npc->controller->Initialize(npc.get(), f::g_field, nullptr, false);
        f::g_field->AddBattleRole(npc, id == 3 ? 1 : 0);
        units.push_back(npc);
    }
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) {
        hero->set_BattleID(f::kHeroId);
        hero->resetAtt();
        hero->controller = Tessarine::HeroBattleManager_Normal::make(hero.get());
        hero->controller->Initialize(hero.get(), f::g_field, nullptr, true);
        f::g_field->AddHero(hero);
        app->setLeadHero(hero);
    }

    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [] {
        if (f::g_field) f::g_field->update(1.0f / 30);
    });

    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    f::g_field = stl::shared_ptr<Tessarine::BattleUnitsManager>();
    for (const stl::shared_ptr<Tessarine::QMBattleUnit>& unit : units) unit->OnFinalDestroy();
    hero->OnFinalDestroy();
    units.clear();

    // The world boss: the boss in party 0, two players beside the hero.
    stl::shared_ptr<Tessarine::BattleUnitsManager_WorldBoss> bossField =
        Tessarine::BattleUnitsManager_WorldBoss::make();
    bossField->InitBattle(nullptr, nullptr, nullptr, f::kInstanceId);
    f::g_field = bossField;
    for (unsigned id = 1; id <= 3; ++id) {
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = Tessarine::QMBattleNpc::make();
        if (!npc->Initialize(record.get())) continue;
        npc->set_BattleID(id);
        npc->resetAtt();
        if (npc->controller) npc->controller->Initialize(npc.get(), f::g_field, nullptr, id == 1);
        f::g_field->AddBattleRole(npc, id == 1 ? 0 : 1);
        units.push_back(npc);
    }
    stl::shared_ptr<Tessarine::QMHeroUnit> bossHero = Tessarine::QMHeroUnit::make();
    if (bossHero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) {
        bossHero->AddSubject(stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make());
        bossHero->set_BattleID(f::kHeroId);
        bossHero->resetAtt();
        bossHero->controller = Tessarine::HeroBattleManager_Boss::make(bossHero.get());
        bossHero->controller->Initialize(bossHero.get(), f::g_field, nullptr, true);
        f::g_field->AddHero(bossHero);
        app->setLeadHero(bossHero);
    }

    fuzz_support::FeedRecords(app, f::kBossIds, f::kBossIdCount, data, size, [] {
        if (f::g_field) f::g_field->update(1.0f / 30);
    });

    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    f::g_field = stl::shared_ptr<Tessarine::BattleUnitsManager>();
    for (const stl::shared_ptr<Tessarine::QMBattleUnit>& unit : units) unit->OnFinalDestroy();
    bossHero->OnFinalDestroy();
    // Boxes the packets opened go, and a frame lets go of what was released.
    fuzz_support::PutAwayBoxes();
    fuzz_support::RunFrame();
    return 0;
}

// The battle scene on the sample bundle's stage, entered through the
// application's switch from the town: its set-up, the loading, the banner and
// the ready report, then the server's course of the battle fed as frames
// through the receive dispatch (phases, areas, waves, the door, the next
// scene, the win's slow motion, the time-out loss, chests, leaving).
#include "ui/screens/battle/BattleScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/SceneCreators.h"
#include "battle/BattleEntryPacketHandlers.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleSceneEffects.h"
#include "battle/BattleUnitsManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/WorldBossPacketHandlers.h"
#include "battle/BuffAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "map/ActionShape.h"
#include "map/SceneHosts.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/TcpClient.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WorldBossPackets.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "subject/QMGlobalBossSubject.h"
#include "support/GameTestSupport.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleSceneHooks.h"
#include "ui/screens/battle/BattleScenePacketHandlers.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "engine/EngineTestSupport.h"

namespace battlescene_test {

using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::BattleUnitsManager;
using Tessarine::CBattleScene;

// The packet ids whose handlers TearDown takes out again. The dispatch table is static and
// outlives a test, so an id newly registered in SetUp belongs in this list as well.
const unsigned short kHandledIds[] = {51, 118, 229, 260, 261, 262, 267, 283, 284, 285, 286, 287, 288, 292, 293, 297};

// The time in seconds that the scene reads through FakeClock. It is a global because the clock
// hook is a plain function pointer; SetUp puts it back to 1000, and a test moves it by assignment,
// independently of the stepped frames.
int64_t g_Now = 1000;
int64_t FakeClock() {
    return g_Now;
}

// battleId names the unit within this battle and is what FindBattleUnit looks up, while record
// picks the monster's table row. Monster(2, 1, 520, 64) becomes opponent 2 made from record 1,
// standing at x 520.
Tessarine::MonsterFlash Monster(unsigned battleId, unsigned record, unsigned x, unsigned y) {
    Tessarine::MonsterFlash m;
    m.battleId = battleId;
    m.monsterId = record;
    m.x = x;
    m.y = y;
    return m;
}

// Runs the real application object: Receive plays the server, the captured frames show what the
// client sent, and frame or runUntil moves the game on. SetUp installs hooks, scene creators,
// handlers and the fake clock for the whole process, so TearDown has to take each of them back.
class BattleSceneTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // Rivals and other players read the bundle's hero records: the table
        // goes back to what it held after the test (other fixtures load theirs).
        std::ifstream heroes(std::string(TESSARINE_BUNDLE_DIR) + "/db/heroattribute.xml", std::ios::binary);
        const std::string heroText((std::istreambuf_iterator<char>(heroes)), std::istreambuf_iterator<char>());
        // The swap lives in a member and not in a local, so the bundle's hero records stay loaded
        // for the whole test and not just for SetUp.
        heroTable.reset(new table_test_support::StoreTableSwap<Tessarine::HeroAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::HeroAttribute>(), heroText));
        // A fighter's record: life to fight with and the AI table auto fight runs.
        REF<Tessarine::HeroAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = "Hero";
        record->Level = 1;
        record->Profession = Tessarine::Profession_1;
        record->BD.MaxLife = TPoint<long>(1000, 0);
        record->BD.MaxMana = TPoint<long>(100, 0);
        record->AI = _String2Guid("A1000003-0000-0000-0000-000000000003");
        // heroRecords takes a reference of its own, so the record does not hang on the local one
        // that ends with SetUp.
        heroRecords.push_back(REF<Tessarine::RoleAttribute>(record.get()));
        hero->attribute = record.get();
        hero->fashionClassify = 1;
        // From here on the frames the client sends are kept for sentIds and sentCount instead of
        // needing a server.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Hooks, creators and both sets of handlers must stand before the first packet is
        // received: a 260 is turned into a battle scene through them.
        Tessarine::AppDelegate::setSceneHooks(&Tessarine::BattleSceneHooks::shared());
        Tessarine::SceneCreators creators;
        Tessarine::BattleSceneHooks::AddSceneCreators(creators);
        Tessarine::SetSceneCreators(creators);
        Tessarine::RegisterBattleScenePacketHandlers();
        Tessarine::RegisterBattleEntryPacketHandlers();
        g_Now = 1000;
        CBattleScene::setClockForTest(&FakeClock);
    }
    void TearDown() override {
        // What SetUp added is taken out before the base fixture tears down the application, so no
        // hook, handler or clock of this suite reaches into the next test.
        CBattleScene::setClockForTest(nullptr);
        for (unsigned short id : kHandledIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // A test may stop in the middle of the win's slow motion, so the scheduler goes back to
        // full speed. The check comes first because asking for the shared director would otherwise
        // create a new one.
        if (cocos2d::CCDirector::hasSharedDirector()) director->getScheduler()->setTimeScale(1.0f);
        // The hero belongs to the base fixture, while its battle controller belongs to the battle,
        // so the controller is dropped while the battle's side still stands.
        if (hero) hero->controller = stl::shared_ptr<Tessarine::BattleManager>();
        // A kept town under the battle never left the stage: what it
        // scheduled would keep it alive.
        if (app && app->getMainScene() && !app->getMainScene()->isRunning()) app->getMainScene()->cleanup();
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        Tessarine::SetSceneCreators(Tessarine::SceneCreators());
        MainLayerFixture::TearDown();
        // The hero table is restored last, after the base fixture has put away the units that were
        // made from its records.
        heroTable.reset();
    }

    void Receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }
    // For packets that carry a single number: the phase of 285, the area of 297 and the event
    // status of 214.
    void ReceiveInt(unsigned short id, int value) {
        Tessarine::NetPacket_Int packet(id);
        packet.n1 = value;
        Receive(packet);
    }
    void ReceiveNull(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        Receive(packet);
    }

    // A frame opens with its packet id, low byte first: 0x27 0x01 gives 0x27 | 0x01 << 8 = 295.
    // Frames shorter than four bytes are passed over.
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const std::vector<unsigned char>& frame : app->getGameClient().GetCapturedFrames())
            if (frame.size() >= 4) ids.push_back(static_cast<unsigned short>(frame[0] | (frame[1] << 8)));
        return ids;
    }
    // Counts since the last clearSent. A comparison adds 1 when the id matches and 0 when it does
    // not.
    int sentCount(unsigned short id) {
        int n = 0;
        for (unsigned short each : sentIds()) n += each == id;
        return n;
    }
    void clearSent() { app->getGameClient().ClearCapturedFrames(); }

    // The town, kept while the battle runs.
    void enterTown() {
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        packet.x = 300;
        packet.y = 200;
        packet.unitId = 7;
        // The switch is called directly with the packet a server would send; this town is the one
        // that LeaveBattleScene goes back to.
        app->SwitchTo_GameMainScene(packet, false);
        // The town's figures finish loading before the battle takes the map
        // (a figure still loading when its map goes stays alive for good).
        for (int i = 0; i < 30; ++i) frame(0.1f);
        ASSERT_NE(nullptr, app->getMainScene());
    }

    // A stage with the hero as unit 1 and two monsters as units 2 and 3. The values differ on
    // purpose from the defaults where a test reads them back, such as instance 77. Tests change
    // the returned copy to get a tutorial or an unknown scene.
    static Tessarine::NetPacket_EnterBattleScene StageEntry() {
        Tessarine::NetPacket_EnterBattleScene packet(260);
        packet.heroBattleId = 1;
        packet.battleInstanceId = 77;
        packet.levelId = 101;
        packet.sceneId = 1;
        packet.tutorial = 0;
        packet.monsters.push_back(Monster(2, 1, 520, 64));
        packet.monsters.push_back(Monster(3, 1, 600, 96));
        return packet;
    }

    // The world boss on the first stage map, boss record 2.
    static Tessarine::NetPacket_EnterWroldBoss WorldBossEntry() {
        // The hero is again unit 1, but the boss comes as a record and a position instead of a
        // monster list.
        Tessarine::NetPacket_EnterWroldBoss entry(263);
        entry.heroBattleId = 1;
        entry.battleInstanceId = 5;
        entry.battleSceneId = 1;
        entry.bossRecordId = 2;
        entry.bossX = 700;
        entry.bossY = 80;
        return entry;
    }

    // Frames until the condition holds or the budget of frames is spent.
    template <class Condition>
    bool runUntil(Condition done, int frames = 600, float step = 1.0f / 30) {
        // The condition is tested before a frame is run, so one that already holds costs no time,
        // and once more after the last frame. The defaults allow 600 frames of 1/30 s, which is 20
        // s of game time.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame(step);
        }
        return done();
    }

    // The application's current battle, which can be set long before it is on the stage; running()
    // below is null until the director really shows a battle scene. Between the 260 and the push
    // only this one answers.
    CBattleScene* battle() { return app->getBattleScene(); }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::HeroAttribute>> heroTable;
    CBattleScene* running() { return dynamic_cast<CBattleScene*>(director->getRunningScene()); }

    // From the town into the stage's first scene, through both loading
    // screens and the banner, up to the ready report.
    void enterStage(const Tessarine::NetPacket_EnterBattleScene& entry = StageEntry()) {
        // A fatal assertion inside a helper returns from that helper alone, so the macro is needed
        // to stop here as well. Callers of enterStage wrap it the same way.
        ASSERT_NO_FATAL_FAILURE(enterTown());
        // Emptied after the town is entered, so that a 295 counted below can come only from this
        // battle.
        clearSent();
        // Receive takes a packet that is not const, so the caller's entry is copied first.
        Tessarine::NetPacket_EnterBattleScene packet = entry;
        Receive(packet);
        ASSERT_NE(nullptr, battle()) << "the 260 built no battle scene";
        ASSERT_TRUE(runUntil([this] { return running() != nullptr; })) << "the battle scene was not pushed";
        // The loading screens wait on pictures loaded in the background, which a busy
        // machine delivers late in frames.
        ASSERT_TRUE(runUntil([this] { return sentCount(295) > 0; }, 3000)) << "no ready report";
    }
};

TEST_F(BattleSceneTest, StageEntryBuildsTheFieldHudUnitsAndDoorThenReportsReadyAfterTheBanner) {
    // It reads the step markers, which are debug lines.
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    // The scene is built while the packet is handled, so it can be examined at once; it is pushed
    // onto the stage some frames later.
    Receive(entry);
    CBattleScene* scene = battle();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(mainLogged("BattleScene::create(EnterBattleScene) 1"));
    EXPECT_TRUE(scene->isReady());
    EXPECT_EQ(6u, scene->getBattleKind());
    ASSERT_NE(nullptr, scene->getMainLayer());
    EXPECT_NE(nullptr, scene->getFuncLayer());
    // The function layer lies one step above the main layer, so it is drawn over it.
    EXPECT_EQ(scene->getMainLayer()->getZOrder() + 1, scene->getFuncLayer()->getZOrder());
    ASSERT_NE(nullptr, scene->getBattleWorld());
    EXPECT_NE(nullptr, scene->getBattleWorld()->get_Camera());
    EXPECT_STREQ("battle1", scene->GetSceneFileName().c_str());

    const stl::shared_ptr<BattleUnitsManager>& field = scene->getBattleUnits();
    ASSERT_TRUE(field);
    EXPECT_EQ(77u, field->get_InstanceId());
    // The two monsters of the entry. The hero stands in the other side's map under id 1, which is
    // why lookups name a side.
    EXPECT_EQ(2u, field->getBattleRoleMap(BattleUnitsManager::kOpponents).size());
    const stl::shared_ptr<Tessarine::QMBattleUnit> wolf = field->FindBattleUnit(2, BattleUnitsManager::kOpponents);
    ASSERT_TRUE(wolf);
    EXPECT_EQ(520.0f, wolf->battlePos.x);
    ASSERT_NE(nullptr, wolf->GetActionShape());
    EXPECT_TRUE(wolf->controller);
    EXPECT_EQ(1u, hero->battleId);
    EXPECT_EQ(hero, field->FindBattleUnit(1, BattleUnitsManager::kHeroSide));
    // The kind of battle picks the hero's controller: a stage gives the normal one, the world boss
    // and the arena have their own.
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::HeroBattleManager_Normal*>(hero->controller.get()));
    EXPECT_EQ(scene->getBattleWorld(), hero->scene);
    // The door waits hidden for the end of the scene.
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> door = field->get_TransDoor();
    ASSERT_TRUE(door);
    ASSERT_NE(nullptr, door->GetActionShape());
    EXPECT_FALSE(door->GetActionShape()->get_Visible());

    // Loading, push, the second loading, then the banner for 2.1 s.
    ASSERT_TRUE(runUntil([this] { return running() != nullptr; }));
    EXPECT_TRUE(scene->isPaused()) << "the battle waits for the server's run phase";
    ASSERT_TRUE(runUntil([scene] { return scene->getBeginLayer() != nullptr; }));
    EXPECT_EQ(0, sentCount(295));
    // The banner stands for 2.1 s. At 2.0 s the report must still be held back, and 0.2 s later
    // exactly one has been sent.
    frame(2.0f);
    EXPECT_EQ(0, sentCount(295));
    frame(0.2f);
    EXPECT_EQ(1, sentCount(295));
}

TEST_F(BattleSceneTest, OnlyPhaseOnePausesAndTheCounterRunsFromTheFirstResume) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    ASSERT_TRUE(scene->isPaused());
    // The limit is read from the field and not written here, so the check on the counter holds
    // whatever the stage's table says.
    const int limit = scene->getBattleUnits()->GetTimeCondition();
    struct Case {
        int phase;
        bool paused;
    };
    // Phase 1 pauses, while 0 and 2 let the battle run. Going back to 1 in between shows that a
    // running battle can be stopped again.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{1, true}, Case{2, false}}) {
        ReceiveInt(285, c.phase);
        EXPECT_EQ(c.paused, scene->isPaused()) << "phase " << c.phase;
    }
    // The start time is taken at the first phase that lets the battle run, when the clock stood at
    // 1000.
    EXPECT_EQ(1000, scene->getBattleStartTime());
    EXPECT_EQ(nullptr, scene->getBeginLayer()) << "the run removes the banner";
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher()) << "the HUD takes the touches from the engine";
    // Thirty seconds later a repeated run phase refreshes the counter to limit - (1030 - 1000),
    // while the start time stays at 1000. If the start were taken anew, the counter would jump
    // back to the full limit.
    g_Now = 1030;
    ReceiveInt(285, 0);
    EXPECT_EQ(limit - 30, scene->getMainLayer()->getBattleCounter());
    EXPECT_EQ(1000, scene->getBattleStartTime());
}

TEST_F(BattleSceneTest, PacketsForASceneThatIsNotReadyAreDropped) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    // A scene made with its constructor and not with create has no field, map or HUD, so it is not
    // ready. A handler that went on regardless would reach for parts that do not exist.
    CBattleScene* idle = new CBattleScene();
    app->setBattleScene(idle);
    ReceiveInt(285, 0);
    ReceiveNull(283);
    ReceiveInt(297, 1);
    ReceiveNull(286);
    Tessarine::NetPacket_FlashMonster wave(293);
    wave.monsters.push_back(Monster(9, 1, 10, 10));
    Receive(wave);
    EXPECT_FALSE(idle->isPaused());
    EXPECT_FALSE(idle->isOver());
    EXPECT_EQ(nullptr, running());
    // The application lets go of the scene before the test gives up the reference it got from new;
    // in the other order it would be left with a dangling pointer.
    app->setBattleScene(nullptr);
    idle->release();
    // Without any battle scene the same packets do nothing either.
    ReceiveNull(283);
    ReceiveInt(285, 1);
}

TEST_F(BattleSceneTest, NextAreaQueuesTheWalkOnlyForAnAreaOfTheMapUnderAutoFight) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    ReceiveInt(285, 0);
    const std::vector<TPoint<long>>& areas = scene->getBattleWorld()->area;
    ASSERT_FALSE(areas.empty());
    struct Case {
        int area;
        bool autoFight;
        bool queued;
    };
    // Areas are counted from 1, so area 1 is areas[0], and 0 and size + 1 are the nearest numbers
    // on either side that name no area.
    const int past = static_cast<int>(areas.size()) + 1;
    for (const Case& c : {Case{0, true, false}, Case{past, true, false}, Case{1, false, false}, Case{1, true, true}}) {
        // The action of the previous case is cleared first; otherwise a walk queued earlier would
        // be taken for the result of this one.
        hero->controller->RemovePresentAction();
        hero->controller->OpenOrCloseAutoFight(c.autoFight);
        ReceiveInt(297, c.area);
        // The arrow and the moving-on state follow the packet alone. Just the queued walk depends
        // on a valid area and on auto fight.
        EXPECT_TRUE(scene->getMainLayer()->isGotoNextShown()) << "area " << c.area;
        EXPECT_TRUE(scene->getBattleUnits()->IsMovingOn());
        const stl::shared_ptr<Tessarine::QMAIAction> step = hero->controller->GetPersentAIAction();
        const Tessarine::BattleAIAction_MoveLocation* walk =
            step ? dynamic_cast<const Tessarine::BattleAIAction_MoveLocation*>(step->record) : nullptr;
        EXPECT_EQ(c.queued, walk != nullptr) << "area " << c.area << " auto " << c.autoFight;
        if (walk) {
            // The walk aims 10 to the right of the area's own x and keeps its y.
            EXPECT_EQ(static_cast<float>(areas[0].x + 10), walk->Location.x);
            EXPECT_EQ(static_cast<float>(areas[0].y), walk->Location.y);
        }
    }
    // A new wave stops the go-on arrow and joins party 0.
    Tessarine::NetPacket_FlashMonster wave(293);
    wave.monsters.push_back(Monster(9, 1, 900, 64));
    Receive(wave);
    EXPECT_FALSE(scene->getMainLayer()->isGotoNextShown());
    EXPECT_FALSE(scene->getBattleUnits()->IsMovingOn());
    EXPECT_TRUE(scene->getBattleUnits()->FindBattleUnit(9, BattleUnitsManager::kOpponents));
}

TEST_F(BattleSceneTest, TheDoorLeadsToTheNextSceneWithTheSameFieldAndStartTimeAndNoBanner) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    ReceiveInt(285, 0);
    // A copy and not a reference: it keeps the first scene's field alive and gives something to
    // compare with after the change of map.
    const stl::shared_ptr<BattleUnitsManager> field = scene->getBattleUnits();
    // 283 ends the scene but not the battle: the door opens and becomes visible, and the arrow
    // points the hero to it.
    ReceiveNull(283);
    EXPECT_TRUE(scene->isOver());
    EXPECT_TRUE(field->get_DoorOpenOrClose());
    EXPECT_TRUE(field->get_TransDoor()->GetActionShape()->get_Visible());
    EXPECT_TRUE(scene->getMainLayer()->isGotoNextShown());

    // The hero through the door: the next scene is asked for.
    clearSent();
    // The hook is called directly, in place of walking the hero into the door.
    Tessarine::AppDelegate::getSceneHooks()->GotoNextBattleScene(scene);
    const std::vector<std::vector<unsigned char>> frames = app->getGameClient().GetCapturedFrames();
    ASSERT_EQ(1u, frames.size());
    // The request uses the id of the stage entry but a body of two numbers, both 0. The frame is
    // read back as such a packet to check its length as well as its values.
    Tessarine::NetPacket_IntInt next(260);
    Tessarine::NetReadStream in(frames[0].data(), static_cast<unsigned long>(frames[0].size()));
    ASSERT_TRUE(next.OnRead(in));
    EXPECT_EQ(0, next.n1);
    EXPECT_EQ(0, next.n2);

    clearSent();
    // The clock is moved before the second scene, so that a start time taken anew would show as
    // 1050 and not 1000.
    g_Now = 1050;
    Tessarine::NetPacket_EnterNextBattleScene second(261);
    second.sceneId = 2;
    second.monsters.push_back(Monster(20, 2, 800, 80));
    Receive(second);
    // 261 keeps the scene object and the field and changes what is inside: the map, the monsters
    // and the over mark. Pointers to the scene stay good, while pointers to its old map do not.
    EXPECT_EQ(scene, battle());
    EXPECT_EQ(field, scene->getBattleUnits());
    EXPECT_STREQ("battle2", scene->GetSceneFileName().c_str());
    EXPECT_EQ(scene->getBattleWorld(), field->get_Scene()) << "the field fights on the new map";
    EXPECT_FALSE(scene->isOver());
    EXPECT_FALSE(scene->hasBanner());
    EXPECT_TRUE(field->FindBattleUnit(20, BattleUnitsManager::kOpponents));
    EXPECT_FALSE(field->FindBattleUnit(2, BattleUnitsManager::kOpponents)) << "the first scene's monsters are gone";
    EXPECT_EQ(scene->getBattleWorld(), hero->scene);
    // The second map may have no door. If there is one, it must stand on the new map and not on
    // the one that was left.
    EXPECT_TRUE(field->get_TransDoor() == nullptr || field->get_TransDoor()->scene == scene->getBattleWorld());
    // Without a banner to wait for, the report needs no more than the loading, so the ordinary
    // budget of frames is enough.
    ASSERT_TRUE(runUntil([this] { return sentCount(295) > 0; })) << "the next scene reports ready at once";
    EXPECT_EQ(nullptr, scene->getBeginLayer());
    ReceiveInt(285, 0);
    EXPECT_EQ(1000, scene->getBattleStartTime()) << "the counter runs across scenes";
}

// One row gives the two config texts and the numbers the scene has to use after checking them. The
// two settings are judged separately, so a missing or unusable one falls back alone.
struct SlowMotionCase {
    const char* scale;     // "Battle/EndTimeScale", null: absent
    const char* delay;     // "Battle/ScaleEnd", null: absent
    float expectScale;
    float expectDelay;
};

class BattleSceneSlowMotion : public BattleSceneTest, public ::testing::WithParamInterface<SlowMotionCase> {};

TEST_P(BattleSceneSlowMotion, TheWinPlaysOnSlowlyThenShowsTheResultAtFullSpeed) {
    const SlowMotionCase& c = GetParam();
    // The config is written before the stage is entered, so it is in place when the win arrives. A
    // null text leaves the attribute out instead of adding an empty one.
    if (c.scale) app->getConfig().AddAttribEx("Battle/EndTimeScale") = c.scale;
    if (c.delay) app->getConfig().AddAttribEx("Battle/ScaleEnd") = c.delay;
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    ReceiveInt(285, 0);
    Tessarine::NetPacket_BattleCompleteResult win(284);
    win.customCoin1 = 5;
    Receive(win);
    EXPECT_TRUE(scene->isOver());
    EXPECT_FLOAT_EQ(c.expectScale, director->getScheduler()->getTimeScale());
    EXPECT_NE(nullptr, director->getNativeTouchDispatcher()) << "the touches go back to the game's dispatcher";
    // The timer's clock starts with the next frame; just before the delay of
    // the slowed clock nothing is shown.
    frame(0.0f);
    // The delay runs on the slowed clock, so a real step has to be divided by the scale. With 0.6
    // at 0.2 this is 0.55 / 0.2 = 2.75 s, and the next 0.1 / 0.2 = 0.5 s bring the slowed time to
    // 0.65 s, past the delay.
    frame((c.expectDelay - 0.05f) / c.expectScale);
    EXPECT_EQ(0, scene->getMainLayer()->getShownResult());
    frame(0.1f / c.expectScale);
    EXPECT_EQ(1, scene->getMainLayer()->getShownResult());
    // Full speed has to be back when the result shows, or its entry animation would play slowed as
    // well.
    EXPECT_FLOAT_EQ(1.0f, director->getScheduler()->getTimeScale());
}

// The defaults are a scale of 0.2 and a delay of 0.6 s. The second row asks for that same scale
// but a longer delay, the third leaves the scale out, and the last three hold numbers out of range
// and text that is no usable number.
INSTANTIATE_TEST_SUITE_P(Config, BattleSceneSlowMotion,
                         ::testing::Values(SlowMotionCase{nullptr, nullptr, 0.2f, 0.6f},
                                           SlowMotionCase{"0.2", "1.5", 0.2f, 1.5f},
                                           SlowMotionCase{nullptr, "1.5", 0.2f, 1.5f},
                                           SlowMotionCase{"0.5", "1", 0.5f, 1.0f},
                                           // Unusable values fall back to the defaults.
                                           SlowMotionCase{"5", "-3", 0.2f, 0.6f},
                                           SlowMotionCase{"0", "abc", 0.2f, 0.6f},
                                           SlowMotionCase{"nan", "99", 0.2f, 0.6f}));

TEST_F(BattleSceneTest, LeavingDuringTheSlowMotionRestoresTheTimeScale) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    ReceiveInt(285, 0);
    Tessarine::NetPacket_BattleCompleteResult win(284);
    Receive(win);
    // Without config the default scale applies. The leave follows at once, before the timer that
    // would restore full speed has fired, so leaving has to do it.
    ASSERT_FLOAT_EQ(0.2f, director->getScheduler()->getTimeScale());
    Tessarine::NetPacket_LeaveBattleScene leave(262);
    leave.x = 333;
    leave.y = 222;
    Receive(leave);
    // The battle is given up while the packet is handled; the town comes back to the stage over
    // the next frames.
    EXPECT_EQ(nullptr, battle());
    ASSERT_TRUE(runUntil([this] { return dynamic_cast<Tessarine::MainGameScene*>(director->getRunningScene()); }));
    EXPECT_FLOAT_EQ(1.0f, director->getScheduler()->getTimeScale());
    // The hero's figure is loaded again for the town and may take some frames, so its place can be
    // read only when both the figure and the map are there.
    ASSERT_TRUE(runUntil([this] { return hero->GetActionShape() != nullptr && hero->scene != nullptr; }));
    // The hero stands where the leave packet puts it, not at the 300, 200 of the first entry into
    // the town.
    EXPECT_EQ(333.0f, hero->GetActionShape()->get_Location().x);
    EXPECT_EQ(222.0f, hero->GetActionShape()->get_Location().y);
    EXPECT_FALSE(hero->controller) << "the hero goes back without its battle controller";
}

// The parameter is the result the message box is closed with: the first button, the second, or 0
// for neither.
class BattleSceneTimeOut : public BattleSceneTest, public ::testing::WithParamInterface<unsigned int> {};

TEST_P(BattleSceneTimeOut, EndsInTheFailDialogWhateverClosesTheBox) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    ReceiveInt(285, 0);
    // The frames are emptied before the time-out, so the single 262 counted below was sent by
    // closing the box.
    clearSent();
    ReceiveNull(286);
    EXPECT_TRUE(scene->isOver());
    Tessarine::MessageLayer* box =
        dynamic_cast<Tessarine::MessageLayer*>(scene->getChildByTag(Tessarine::MessageLayer::kBoxTag));
    ASSERT_NE(nullptr, box);
    // Closing is called on the box directly with the tested result, since the outcome must not
    // depend on which button it was.
    box->onCloseMessageBox(GetParam());
    EXPECT_EQ(1, sentCount(262)) << "the battle is over: the leave goes at once";
    // The advice dialog hangs on the town's layer and not on the battle's, so it outlasts the
    // battle scene.
    Tessarine::BattleFailLayer* advice = app->getMainGameLayer()->getBattleFailLayer();
    ASSERT_NE(nullptr, advice);
    EXPECT_TRUE(advice->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, BattleSceneTimeOut,
                         ::testing::Values(Tessarine::MessageLayer::kResultFirst,
                                           Tessarine::MessageLayer::kResultSecond, 0u));

TEST_F(BattleSceneTest, AChestAwardCountsInTheFieldFirst) {
    ASSERT_NO_FATAL_FAILURE(enterStage());
    ReceiveInt(285, 0);
    Tessarine::NetPacket_ResultAward award(287);
    award.itemId = 0;
    award.chestKind = 1;
    award.chestIndex = 2;
    award.openedCount = 3;
    Receive(award);
    const stl::shared_ptr<BattleUnitsManager>& field = battle()->getBattleUnits();
    // The count is taken from the packet and not added up: a single award arrives, yet it says 3.
    EXPECT_EQ(3u, field->paidChestsTaken);
    // Kind 1 is the paid row. The same index in the free row stays closed, so the two rows are
    // kept apart.
    EXPECT_TRUE(field->IsChestOpened(true, 2));
    EXPECT_FALSE(field->IsChestOpened(false, 2));
}

TEST_F(BattleSceneTest, TutorialMonstersStayHiddenUntilTheStepsRevealThem) {
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    entry.tutorial = 1;
    // The first monster gets id 1, the same number as the hero. That works because the two sides
    // have separate maps, and the tutorial steps look for this id.
    entry.monsters[0].battleId = 1;
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Receive(entry);
    CBattleScene* scene = battle();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(9u, scene->getBattleKind());
    const stl::shared_ptr<BattleUnitsManager>& field = scene->getBattleUnits();
    const stl::shared_ptr<Tessarine::QMBattleUnit> first = field->FindBattleUnit(1, BattleUnitsManager::kOpponents);
    const stl::shared_ptr<Tessarine::QMBattleUnit> other = field->FindBattleUnit(3, BattleUnitsManager::kOpponents);
    ASSERT_TRUE(first && other);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(other->isVisible());
    // Step 2 shows monster 1 alone and step 206 shows the other one. The return value tells
    // whether something was revealed.
    EXPECT_TRUE(scene->FlushNewbieMonster(2));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(scene->FlushNewbieMonster(206));
    EXPECT_TRUE(other->isVisible());
    // The monster is still in the field but dead, so repeating its step must report false.
    first->SetDead();
    EXPECT_FALSE(scene->FlushNewbieMonster(2)) << "a dead first monster is not shown again";
}

TEST_F(BattleSceneTest, AWorldBossEntryStartsWithAGhostHeroAndNoBannerOrReadyReport) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    // The world boss goes through the application's own switch with the entry packet, so the 263
    // handler is not needed here.
    app->SwitchTo_WorldBossScene(WorldBossEntry());
    ASSERT_TRUE(runUntil([this] { return running() != nullptr; }));
    CBattleScene* scene = running();
    EXPECT_EQ(scene, battle()) << "the scene is the current one once it runs";
    EXPECT_TRUE(scene->isWorldBoss());
    EXPECT_FALSE(scene->hasBanner());
    EXPECT_EQ(2u, scene->getBattleKind());
    // The hero enters with no life and no mana, as a ghost that has to be revived first.
    EXPECT_EQ(0u, hero->life);
    EXPECT_EQ(0u, hero->mana);
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::HeroBattleManager_Boss*>(hero->controller.get()));
    const BattleUnitsManager::RoleMap& opponents =
        scene->getBattleUnits()->getBattleRoleMap(BattleUnitsManager::kOpponents);
    ASSERT_EQ(1u, opponents.size());
    EXPECT_FALSE(opponents.begin()->second->isVisible()) << "the panel shows the boss when the fight begins";
    EXPECT_FALSE(scene->isPaused()) << "the world boss does not wait for a run phase";
    // Five seconds are more than twice the banner's 2.1 s, so a late banner or report would have
    // shown up by now.
    run(5.0f);
    EXPECT_EQ(nullptr, scene->getBeginLayer());
    EXPECT_EQ(0, sentCount(295));
}


TEST_F(BattleSceneTest, RecordsShakeTheRunningBattleAndHoldItsSounds) {
    // No battle is running yet, so both calls must do nothing. They come before the stage is
    // entered to make sure that nothing is kept for later.
    Tessarine::ShakeBattleScene(0.1f, 0.5f, 5, 2, 3);
    Tessarine::PlayBattleSceneSound(1.0f, "sound/hit.mp3");
    ASSERT_NO_FATAL_FAILURE(enterStage());
    CBattleScene* scene = battle();
    // The scene may have actions of its own, so the checks compare with this count and not with
    // zero.
    const unsigned int before = scene->numberOfRunningActions();
    Tessarine::ShakeBattleScene(0.1f, 0.5f, 5, 2, 3);
    Tessarine::PlayBattleSceneSound(1.0f, "sound/hit.mp3");
    // One action is the shake and the other the sound waiting for its delay of 1 s. The 1.5 s
    // below outlast both.
    EXPECT_EQ(before + 2, scene->numberOfRunningActions());
    run(1.5f);
    EXPECT_EQ(before, scene->numberOfRunningActions());
    EXPECT_EQ(0.0f, scene->getBattleWorld()->Shake.x) << "the shake puts the map back";
    EXPECT_EQ(0.0f, scene->getBattleWorld()->Shake.y);
}

TEST_F(BattleSceneTest, ABossShowsOneToFiveBarsOfAtLeastOneLifeEach) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    Receive(entry);
    CBattleScene* scene = battle();
    ASSERT_NE(nullptr, scene);
    struct Case {
        uint32_t bars;
        long maxLife;
        int perBar;
    };
    // The number of bars is held between 1 and 5, and a bar holds the life divided by it, at least
    // 1. So 0 bars count as one of 900, 9 bars count as five of 1000 / 5 = 200, and 3 / 5 = 0 is
    // raised to 1.
    for (const Case& c : {Case{3, 900, 300}, Case{0, 900, 900}, Case{9, 1000, 200}, Case{5, 3, 1}}) {
        REF<Tessarine::BattleNpcAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = "boss";
        record->Classify = Tessarine::NPC_Boss;
        record->HpCount = c.bars;
        record->BD.MaxLife = TPoint<long>(c.maxLife, 0);
        stl::shared_ptr<Tessarine::QMBattleNpc> boss = Tessarine::QMBattleNpc::make();
        ASSERT_TRUE(boss->Initialize(record.get()));
        boss->set_BattleID(40);
        boss->resetAtt();
        // The boss was not put into the field, so the HUD learns of it through this event alone
        // and takes its id and bars from the unit that is passed in.
        scene->onBattleUnitChanged(boss.get(), Tessarine::BUE_LifeChanged, -1);
        EXPECT_EQ(40u, scene->getMainLayer()->getBossId());
        EXPECT_EQ(c.perBar, scene->getMainLayer()->getBossLifePerBar()) << c.bars << " bars of " << c.maxLife;
        boss->OnFinalDestroy();
    }
}

// The boss bar's head is the boss record's battle head, and the UI data's
// default head without one; the boss's name names no picture.
TEST_F(BattleSceneTest, TheBossBarShowsTheBossRecordsHead) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    Receive(entry);
    CBattleScene* scene = battle();
    ASSERT_NE(nullptr, scene);
    // The default head is read from the same UI data the HUD uses, so the test does not fix a file
    // name. It must not be empty, because an empty text would be found in every key.
    const std::string fallback = Tessarine::UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(20).c_str();
    ASSERT_FALSE(fallback.empty());
    unsigned int id = 40;
    for (const char* head : {"icon/head/wolf_king.png", ""}) {
        REF<Tessarine::BattleNpcAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->Name = "狼王";
        record->HeadIcon2 = head;
        record->Classify = Tessarine::NPC_Boss;
        record->HpCount = 3;
        record->BD.MaxLife = TPoint<long>(900, 0);
        stl::shared_ptr<Tessarine::QMBattleNpc> boss = Tessarine::QMBattleNpc::make();
        ASSERT_TRUE(boss->Initialize(record.get()));
        // The id is raised before use, so the two bosses are units 41 and 42 and the second is not
        // taken for the first with less life.
        boss->set_BattleID(++id);
        boss->resetAtt();
        scene->onBattleUnitChanged(boss.get(), Tessarine::BUE_LifeChanged, -1);
        // The picture loads in the background.
        ASSERT_TRUE(deliverPictures());
        run(0.1f);
        // The tagged node is just the holder; the loaded picture is its child with tag -3, which
        // exists once the background loading is delivered.
        cocos2d::CCNode* node =
            Tessarine::NodeUtil::getDeepChildByTag(scene->getMainLayer(), Tessarine::CBattleMainLayer::kBossHeadTag);
        ASSERT_NE(nullptr, node);
        cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(node->getChildByTag(-3));
        ASSERT_NE(nullptr, picture) << head;
        const std::string shown = cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(picture->getTexture());
        const std::string expected = *head ? head : fallback;
        // The cache's key can be a longer path than the one in the record, so the expected path is
        // looked for inside it.
        EXPECT_NE(std::string::npos, shown.find(expected)) << shown;
        boss->OnFinalDestroy();
    }
}

TEST_F(BattleSceneTest, ArenaRivalsStandAtTheMapsRivalPointOrTheEntryFailsWithAToast) {
    struct Case {
        uint32_t sceneId;  // 2 has no rival point
        const char* name;  // empty: the NPC rival of record 3
        const char* toast;
    };
    for (const Case& c : {Case{1, "", ""}, Case{1, "对手", ""}, Case{2, "", "创建敌人模型错误"}}) {
        CBattleScene* scene = nullptr;
        // A rival with a name is another player's hero and comes with packet 265; without a name
        // it is an NPC from a record and comes with 264. Both go to an overload of create.
        if (*c.name) {
            Tessarine::NetPacket_EnterJJC_HeroRival entry(265);
            entry.heroBattleId = 1;
            entry.battleSceneId = c.sceneId;
            entry.rivalName = c.name;
            entry.rivalProfession = 1;
            entry.rivalFashionId = 1;
            scene = CBattleScene::create(entry);
        } else {
            Tessarine::NetPacket_EnterJJC_NpcRival entry(264);
            entry.heroBattleId = 1;
            entry.battleSceneId = c.sceneId;
            entry.rivalRecordId = 3;
            scene = CBattleScene::create(entry);
        }
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.sceneId << " " << c.name;
        // On a map without a rival point create returns null, and it must not leave the hero with
        // a controller of a battle that does not exist.
        if (*c.toast) {
            EXPECT_EQ(nullptr, scene);
            EXPECT_FALSE(hero->controller);
            continue;
        }
        ASSERT_NE(nullptr, scene);
        // The scene comes straight from create and nobody else holds it, so the test takes a
        // reference to keep it past the next release of the autorelease pool.
        scene->retain();
        EXPECT_EQ(7u, scene->getBattleKind());
        EXPECT_TRUE(scene->hasBanner());
        EXPECT_NE(nullptr, dynamic_cast<Tessarine::HeroBattleManager_JJC*>(hero->controller.get()));
        const BattleUnitsManager::RoleMap& rivals =
            scene->getBattleUnits()->getBattleRoleMap(BattleUnitsManager::kOpponents);
        ASSERT_EQ(1u, rivals.size());
        const stl::shared_ptr<Tessarine::QMBattleUnit>& rival = rivals.begin()->second;
        EXPECT_EQ(900.0f, rival->battlePos.x);
        EXPECT_EQ(CBattleScene::kBossNameColor, rival->nameColor);
        if (*c.name) {
            EXPECT_STREQ(c.name, rival->get_Name().c_str());
        }
        // cleanup stops the scene's actions and timers, which would otherwise go on for a scene
        // that was never shown; release then gives back the reference taken above.
        scene->cleanup();
        scene->release();
        // The hero is shared by the cases, so its controller is cleared; the failing case expects
        // to find none.
        hero->controller = stl::shared_ptr<Tessarine::BattleManager>();
    }
}

TEST_F(BattleSceneTest, WorldBossShieldsShowOnTheEnteringHeroAndOnShieldedPlayers) {
    // The shield's effect row and buff record, restored after the test.
    struct ShowsRestored {
        // The whole map is copied when the guard is made and put back by its destructor, so the
        // global table is restored even if an assertion leaves the test early.
        Tessarine::BuffStateShowMap saved = Tessarine::theAtt.buffStateShows;
        ~ShowsRestored() { Tessarine::theAtt.buffStateShows = saved; }
    } restored;
    Tessarine::BuffStateShowAttribute row;
    row.key = Tessarine::c_ShellEffectRow;
    row.text4 = "fx/buff/shell.png";
    Tessarine::theAtt.buffStateShows[row.key] = row;
    // The swapped buff table holds just this one record and goes back to its former content when
    // the local ends with the test.
    table_test_support::StoreTableSwap<Tessarine::BuffAttribute> shellBuff(
        Tessarine::AttributeContent::TableOf<Tessarine::BuffAttribute>(),
        "<Table IID=\"16458676595093591747\" NextID=\"78\" ReuseID=\"1\" Version=\"1\">"
        "<item ID=\"77\" Guid=\"B0000077-0000-0000-0000-000000000077\" Name=\"shell\" Secs=\"0\"/></Table>");

    ASSERT_NO_FATAL_FAILURE(enterTown());
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> subject =
        hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
    if (!subject) {
        subject = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
    }
    // The hero's shields are set before the entry, because the effect and the buff are put on
    // while the scene is entered.
    subject->SetShellCount(2);
    app->SwitchTo_WorldBossScene(WorldBossEntry());
    ASSERT_TRUE(runUntil([this] { return running() != nullptr; }));
    CBattleScene* scene = running();
    EXPECT_TRUE(hero->HasEffect("shell"));
    ASSERT_TRUE(hero->controller);
    EXPECT_TRUE(hero->controller->HasBuff(Tessarine::c_ShellBuffKey));

    // Players joining: only the shielded one shows the shell.
    for (int bits : {1, 0, 3}) {
        // Bit 0 of the state marks the shield: 1 and 3 have it, 0 does not, and the second bit in
        // 3 must not matter. The ids 41, 40 and 43 keep the joining players apart.
        SCOPED_TRACE(bits);
        Tessarine::NetPacket_LoadBattlePlayer player(51);
        player.battleId = static_cast<unsigned>(40 + bits);
        player.roleName = "other";
        player.profession = 1;
        player.fashionId = 1;
        player.stateBits = bits;
        Receive(player);
        const stl::shared_ptr<Tessarine::QMBattleUnit> joined =
            scene->getBattleUnits()->FindBattleUnit(player.battleId, BattleUnitsManager::kHeroSide);
        ASSERT_TRUE(joined);
        EXPECT_EQ((bits & 1) != 0, joined->HasEffect("shell"));
    }
}

TEST_F(BattleSceneTest, TheWorldBossRunningLightsTheTownsEventButtonsAndNothingPutsThemOut) {
    // These ids are not in kHandledIds, since SetUp does not register them. The destructor takes
    // the handlers out even when an assertion ends the test early.
    struct Unregistered {
        ~Unregistered() {
            for (unsigned short id : {214, 216, 219, 225, 228, 231, 232, 233, 234, 263})
                Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        }
    } unregistered;
    Tessarine::RegisterWorldBossPacketHandlers();
    ASSERT_NO_FATAL_FAILURE(enterTown());
    if (!hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss")) {
        ASSERT_TRUE(hero->AddSubject(stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make()));
    }
    app->setDataToHeroConfig("Eff/28", "0");
    app->setDataToHeroConfig("Eff/39", "0");
    // Status: lit afterwards (without the two activity subjects nothing goes out).
    struct Case {
        int status;
        const char* lit;
    };
    // The order matters because the config is not reset between cases: 0 leaves both values at
    // "0", 4 lights them, and the three after it find them lit and must leave them so.
    for (const Case& c : {Case{0, "0"}, Case{4, "1"}, Case{2, "1"}, Case{1, "1"}, Case{3, "1"}}) {
        SCOPED_TRACE(c.status);
        ReceiveInt(214, c.status);
        EXPECT_EQ(std::string(c.lit), app->getDataFromHeroConfig("Eff/28").c_str());
        EXPECT_EQ(std::string(c.lit), app->getDataFromHeroConfig("Eff/39").c_str());
    }
}

TEST_F(BattleSceneTest, AFailedEntryToastsAndTheHeroStaysInTheTown) {
    // It reads the step markers, which are debug lines.
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    // No scene has this id, so create gives up part of the way through. The marker ending in 2
    // shows how far it got.
    entry.sceneId = 999;
    Receive(entry);
    EXPECT_EQ(nullptr, battle());
    EXPECT_TRUE(mainLogged("BattleScene::create(EnterBattleScene) 2"));
    // The failed entry must leave the hero as the town had it, without a battle controller.
    EXPECT_FALSE(hero->controller);
    frame(0.1f);
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::MainGameScene*>(director->getRunningScene()));
}

// The battle as a player sees it: the stage's map, the hero and the wolves,
// the HUD over them; first under the banner, then fighting.
class BattleSceneRender : public BattleSceneTest {
protected:
    bool offscreen() const override { return true; }
    // The pictures are delivered first so that the shot holds no gaps, and the two frames have a
    // length of zero, so the scene is drawn as it stood without the animation moving on.
    void shoot(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2, 0.0f);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("BattleScene", step));
    }
};

TEST_F(BattleSceneRender, BannerThenTheFight) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::NetPacket_EnterBattleScene entry = StageEntry();
    Receive(entry);
    CBattleScene* scene = battle();
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(runUntil([scene] { return scene->getBeginLayer() != nullptr; }));
    // 0.8 s lies well inside the banner's 2.1 s, so it is caught standing.
    run(0.8f);
    shoot("banner");
    ASSERT_TRUE(runUntil([this] { return sentCount(295) > 0; }));
    ReceiveInt(285, 0);
    ReceiveInt(292, 0);
    // Life and mana as the server would have set them, out of the record's
    // battle data (as a loaded hero has it).
    Tessarine::HeroAttribute* record = dynamic_cast<Tessarine::HeroAttribute*>(hero->attribute.get());
    ASSERT_NE(nullptr, record);
    // battleData is a bare pointer into the record's own data and not a copy. The test sets it
    // back to null at its end, so the hero keeps no pointer into the record.
    hero->battleData = &record->BD;
    hero->life = 640;
    hero->mana = 35;
    // The fields above are written directly, which tells nobody; the two events make the HUD read
    // the new life and mana.
    hero->battleEvent(hero.get(), Tessarine::BUE_LifeChanged, 0);
    hero->battleEvent(hero.get(), Tessarine::BUE_ManaChanged, 0);
    run(1.0f);
    shoot("fight");
    hero->battleData = nullptr;
}

// The world-boss panel takes the server's word through the real dispatch:
// the end of the ghost time (228, 216's free return) and the end of the
// event (214), whose countdown then leaves the battle.
TEST_F(BattleSceneTest, TheWorldBossPanelFollowsTheGhostTimeAndTheEndOfTheEvent) {
    struct Unregistered {
        ~Unregistered() {
            for (unsigned short id : {214, 216, 219, 225, 228, 231, 232, 233, 234, 263})
                Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        }
    } unregistered;
    Tessarine::RegisterWorldBossPacketHandlers();
    ASSERT_NO_FATAL_FAILURE(enterTown());
    if (!hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss")) {
        ASSERT_TRUE(hero->AddSubject(stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make()));
    }
    app->SwitchTo_WorldBossScene(WorldBossEntry());
    ASSERT_TRUE(runUntil([this] { return running() != nullptr; }));
    CBattleScene* scene = running();
    ASSERT_NE(nullptr, scene->getGlobalBossLayer());
    Tessarine::CBattleMainLayer* hud = scene->getMainLayer();
    ASSERT_NE(nullptr, hud);
    // Looks among the HUD's direct children. A panel that was not made counts as not shown.
    auto shown = [hud](int tag) {
        cocos2d::CCNode* node = hud->getChildByTag(tag);
        return node && node->isVisible();
    };
    EXPECT_TRUE(shown(Tessarine::CBattleMainLayer::kRevivePanelTag)) << "the entering ghost counts down";
    ASSERT_TRUE(hero->controller);
    // The entering ghost is already dead, so the state is taken off first; otherwise the check
    // after 228 would pass without the packet doing anything.
    hero->controller->RemoveBattleState(Tessarine::BBS_Dead);

    clearSent();
    ReceiveNull(228);
    EXPECT_TRUE(hero->controller->HasBattleState(Tessarine::BBS_Dead));
    EXPECT_EQ(0, sentCount(279)) << "without auto fight the player presses revive";

    // With auto fight on, the free return of 216 makes the client send 279 by itself. The same
    // news without auto fight sent nothing, so the 1 counted below is due to this switch.
    hero->controller->OpenOrCloseAutoFight(true);
    ASSERT_TRUE(hero->controller->IsAutoFight());
    Tessarine::NetPacket_GlobalBoss_Info info(216);
    info.bossLife = 500;
    info.bossMaxLife = 1000;
    info.freeReturn = 1;
    Receive(info);
    EXPECT_EQ(1, sentCount(279)) << "auto fight asks for the revive at once";

    // The event is first reported as running and then as over with 3. The end shows its panel and
    // a countdown, and the leave must not be sent before that has run out.
    ReceiveInt(214, 1);
    ReceiveInt(214, 3);
    EXPECT_TRUE(shown(Tessarine::CBattleMainLayer::kBossEndPanelTag));
    EXPECT_TRUE(shown(Tessarine::CBattleMainLayer::kMiddleInfoTag));
    EXPECT_EQ(0, sentCount(262));
    EXPECT_TRUE(runUntil([this] { return sentCount(262) == 1; }, 600)) << "the end's countdown leaves";
}

// The world boss as a player sees it: the panel on the right with the
// bundle's rank awards and a top list, the ghost's countdown in the middle.
TEST_F(BattleSceneRender, TheWorldBossPanel) {
    // Both tables are copied before LoadCsvTablesAfterVip fills them from the bundle, and the
    // destructor puts them back however the test ends.
    struct AwardsRestored {
        std::vector<Tessarine::GlobalBossAwardAtt> tiers = Tessarine::theAtt.globalBossAwards;
        std::vector<Tessarine::GlobalBossAwardGoodsAtt> goods = Tessarine::theAtt.globalBossAwardGoods;
        ~AwardsRestored() {
            Tessarine::theAtt.globalBossAwards = tiers;
            Tessarine::theAtt.globalBossAwardGoods = goods;
        }
    } restored;
    Tessarine::theAtt.LoadCsvTablesAfterVip();
    ASSERT_NO_FATAL_FAILURE(enterTown());
    stl::shared_ptr<Tessarine::QMGlobalBossSubject> subject =
        hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
    if (!subject) {
        subject = stl::shared_ptr<Tessarine::QMGlobalBossSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
    }
    app->SwitchTo_WorldBossScene(WorldBossEntry());
    ASSERT_TRUE(runUntil([this] { return running() != nullptr; }));
    Tessarine::NetPacket_GlobalBoss_TopList top(227);
    // Ranks count from 0 and the names from 1. The damage falls by 9000 a rank, from 90000 down to
    // 90000 - 63000 = 27000, so the list is already in order.
    for (unsigned rank = 0; rank < 8; ++rank) {
        Tessarine::DefineGlobeBossRank row;
        row.rank = rank;
        row.damage = 90000 - 9000 * rank;
        // The hero's own row is the sixth.
        row.roleName = rank == 5 ? hero->get_ShowName()
                                 : kdx_singlebyte::XString(("勇士" + std::to_string(rank + 1)).c_str());
        top.ranks.push_back(row);
    }
    subject->bossValueB = 1000000;
    // The list is given to the hero's subject directly instead of being received as a packet; the
    // panel shows what the subject holds.
    subject->SetTopList(top);
    run(1.0f);
    shoot("world_boss");
}

// The server settles a fight with 118: a result (255) or a chest award (129)
// opens the result dialog on the town's layer; the sweep's kind does not.
TEST_F(BattleSceneTest, TheBattleAwardOpensTheFightResultDialog) {
    ASSERT_NO_FATAL_FAILURE(enterTown());
    Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
    ASSERT_NE(nullptr, layer);
    struct Case {
        unsigned char kind;
        bool opens;
        const char* title;
    };
    for (const Case& c : {Case{Tessarine::NetPacket_BattleAward::c_KindSweep, false, ""},
                          Case{Tessarine::NetPacket_BattleAward::c_KindBattleResult, true, "胜利"},
                          Case{Tessarine::NetPacket_BattleAward::c_KindChestAward, true, "宝箱奖励"}}) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Tessarine::NetPacket_BattleAward award(118);
        award.kind = c.kind;
        award.copper = 10;
        award.experience = 5;
        Receive(award);
        Tessarine::FightResultLayer* dialog = layer->getFightResultLayer();
        ASSERT_NE(nullptr, dialog);
        // The dialog exists in all three cases, so being there proves nothing. It counts as open
        // when it is the topmost entry of the layer's UI stack.
        EXPECT_EQ(c.opens, !layer->getUIStack().empty() && layer->getUIStack().back().node == dialog);
        if (!c.opens) continue;
        cocos2d::CCLabelTTF* title =
            dynamic_cast<cocos2d::CCLabelTTF*>(dialog->getChildByTag(Tessarine::FightResultLayer::kTitleTag));
        ASSERT_NE(nullptr, title);
        EXPECT_STREQ(c.title, title->getString());
        // Taken off the stack again, or the dialog left open here would make the next case look
        // opened before its own award did anything.
        layer->popTopmostUI(dialog, false);
    }
}

}  // namespace battlescene_test

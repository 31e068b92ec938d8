#pragma once
// A headless battle for the battle tests: a battle map (a walk-tile ground
// of 40 x 8 tiles and two area points) attached to a running scene on the
// stepped clock, its scene and stage-level records, a battle field of any
// kind armed with them, real battle NPCs and the hero whose controllers note
// what the field asks of them, the game connection capturing the frames it
// would send, and the random source seeded.
//
//   class MyTest : public battle_field_test_support::BattleFieldFixture {};
//   TEST_F(MyTest, X) {
//       stl::shared_ptr<QMBattleNpc> wolf = AddMonster(7);
//       stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 100.0f);
//       Step(0.5f, 1);
//       EXPECT_EQ(1, CountFrames(IntFrame(296, 1)));
//   }
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "base/RandomSource.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattlePassCondition.h"
#include "battle/BattleStageAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/Shape.h"
#include "map/WalkTileTestSupport.h"
#include "BattleFigureSupport.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "support/GameTestSupport.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace battle_field_test_support {

// A controller that notes what the field asks of it instead of acting; the
// state and buff operations stay the real ones.
class ProbeController : public Tessarine::BattleManager {
public:
    using Tessarine::BattleManager::HeroMove;

    void update_Client(float) override { calls.push_back("update"); }
    void update_Sprite(float) override {}
    void BattleComplete(bool win) override { calls.push_back(win ? "complete 1" : "complete 0"); }
    void BattleFailed(bool value) override { calls.push_back(value ? "failed 1" : "failed 0"); }
    bool CastXPSkill(bool on, bool fromServer) override {
        calls.push_back(std::string("xp ") + (on ? "1" : "0") + (fromServer ? " server" : ""));
        return true;
    }
    void OnServerCastSkill(unsigned skillId) override { calls.push_back("server cast " + std::to_string(skillId)); }
    void OnPlayerCastSkill(unsigned skillId, const TPoint<long>& cell) override {
        calls.push_back("player cast " + std::to_string(skillId) + " (" + std::to_string(cell.x) + "," +
                        std::to_string(cell.y) + ")");
    }
    void OnDead() override { calls.push_back("dead"); }
    bool HeroMove(const cocos2d::CCPoint& point) override {
        char buf[64];
        std::snprintf(buf, sizeof(buf), "move (%g,%g)", point.x, point.y);
        calls.push_back(buf);
        return true;
    }
    // The unit's death has been shown to the end: it leaves the field.
    void Finish() { m_bFinished = true; }
    // Every call noted so far; the list starts empty again.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
};

// Sounds are noted, never played.
class QuietApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool) override {
        sounds.push_back(file ? file : "");
        return 0;
    }
    std::vector<std::string> sounds;
};

// Area points of the fixture map: area 1 at x 300, area 2 at x 700.
const float kArea1X = 300.0f;
const float kArea2X = 700.0f;
const unsigned kInstanceId = 77;
const unsigned kStageLevelId = 12;
const unsigned kSeed = 20141;

// The scene record's element with the given area triggers (0: none).
inline std::string SceneRecordXml(unsigned area0, unsigned area1) {
    char id[32];
    std::snprintf(id, sizeof(id), "%llu",
                  static_cast<unsigned long long>(Tessarine::BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID));
    std::string text = "<item ID=\"5\" Guid=\"5F000005-0000-0000-0000-000000000005\" Name=\"field\" "
                       "BGScene=\"scene/battle.xml\">";
    if (area0) text += "<SceneArea0 ID=\"" + std::string(id) + "\" Area=\"" + std::to_string(area0) + "\"/>";
    if (area1) text += "<SceneArea1 ID=\"" + std::string(id) + "\" Area=\"" + std::to_string(area1) + "\"/>";
    return text + "</item>";
}

class BattleFieldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        char pattern[] = "/tmp/battle_field_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        writable = made ? made : "";
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);
        app.reset(new QuietApp());
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        runningScene = cocos2d::CCScene::create();
        director->runWithScene(runningScene);
        frame(0.0f);
        Tessarine::BattleHeroInAreaEffector::RegisterEffectors();
        Tessarine::BattlePassCondition::RegisterEffectors();
        captureGameFrames();
        KDX::RandomSource::Seed(kSeed);
        table_test_support::StartLogCapture();

        host = cocos2d::CCNode::create();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        runningScene->addChild(host);
        map.CreateInstance();
        map->AttachScene(host);
        LoadGround(std::vector<std::string>(8, std::string(40, '.')), "300;100;700;100");
        sceneRecord = MakeSceneRecord(1, 2);
        level.CreateInstance(Tessarine::_Ctor());
        level->ID = kStageLevelId;
        field = Tessarine::BattleUnitsManager::make();
        ASSERT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(), kInstanceId));
    }

    void TearDown() override {
        field = stl::shared_ptr<Tessarine::BattleUnitsManager>();
        for (const stl::shared_ptr<Tessarine::QMUnit>& unit : units)
            if (unit) unit->ClearShow();
        units.clear();
        probes.clear();
        if (map) map->DetachScene();
        map = nullptr;
        table_test_support::StopLogCapture();
        KDX::RandomSource::Seed(1);
        if (app) app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::UIXMLMgr::purgeData();
        engine_test_support::purgeEngine();
        app.reset();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        engine_test_support::restoreClock();
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        if (!writable.empty()) std::filesystem::remove_all(writable, ec);
    }

    // ---- the world ----

    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // The map's ground walked on the picture's grid ('#' blocked), with the
    // area points "x;y;x;y..." of the scene file.
    void LoadGround(const std::vector<std::string>& picture, const std::string& areaPoints) {
        ASSERT_TRUE(walktile_test_support::LoadGroundScene(*map, picture, "1280,256", areaPoints));
    }

    // A scene record whose area triggers ask for the next wave (0: none).
    static REF<Tessarine::BattleSceneAttribute> MakeSceneRecord(unsigned area0, unsigned area1) {
        return table_test_support::ReadNewRecord<Tessarine::BattleSceneAttribute>(SceneRecordXml(area0, area1));
    }

    // ---- units ----

    // A probe controller driving unit.
    stl::shared_ptr<ProbeController> Probe(Tessarine::QMBattleUnit& unit) {
        stl::shared_ptr<ProbeController> probe = stl::shared_ptr<ProbeController>::make();
        probe->SetOwner(&unit);
        unit.controller = probe;
        probes.push_back(probe);
        return probe;
    }
    static ProbeController* ProbeOf(const Tessarine::QMBattleUnit& unit) {
        return dynamic_cast<ProbeController*>(unit.controller.get());
    }

    // A battle NPC record of the monster every test uses: 1000 life.
    static REF<Tessarine::BattleNpcAttribute> MonsterRecord(unsigned id) {
        REF<Tessarine::BattleNpcAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Name = "wolf";
        record->BD.MaxLife = TPoint<long>(1000, 0);
        record->BD.MaxMana = TPoint<long>(100, 0);
        record->BR = 1;
        record->BH = 2;
        return record;
    }

    // A monster made from its record, full of life, not yet on the field:
    // with a probe controller, or (real) with the controller its record
    // chooses, bound to the field.
    stl::shared_ptr<Tessarine::QMBattleNpc> MakeMonster(unsigned battleId, unsigned recordId = 900,
                                                        bool real = false) {
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = Tessarine::QMBattleNpc::make();
        REF<Tessarine::BattleNpcAttribute> record = MonsterRecord(recordId);
        EXPECT_TRUE(npc->Initialize(record.get()));
        npc->set_BattleID(battleId);
        npc->resetAtt();
        npc->scene = map.get();
        if (real)
            Bind(*npc, false);
        else
            Probe(*npc);
        units.push_back(npc);
        return npc;
    }

    // The unit's controller bound to the field and the map's role layer.
    void Bind(Tessarine::QMBattleUnit& unit, bool heroControlled) {
        ASSERT_TRUE(unit.controller);
        EXPECT_TRUE(unit.controller->Initialize(&unit, field, map->GetLayer(Tessarine::Scene::kRoleLayer),
                                                heroControlled));
    }

    // A monster on the field in party.
    stl::shared_ptr<Tessarine::QMBattleNpc> AddMonster(unsigned battleId, int party = 0, bool real = false) {
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = MakeMonster(battleId, 900, real);
        EXPECT_TRUE(field->AddBattleRole(npc, party));
        return npc;
    }

    // The hero of profession 1 (the fixture's hero record) at x on the field,
    // with a probe controller or (real) a plain controller bound to the
    // field; also the application's lead hero.
    stl::shared_ptr<Tessarine::QMHeroUnit> AddHero(unsigned battleId, float x, bool real = false) {
        stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
        EXPECT_TRUE(hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1)));
        hero->set_BattleID(battleId);
        hero->resetAtt();
        hero->scene = map.get();
        hero->set_Location(cocos2d::CCPoint(x, 100.0f), false, false);
        if (real) {
            hero->controller = Tessarine::BattleManager::make();
            Bind(*hero, true);
        } else {
            Probe(*hero);
        }
        units.push_back(hero);
        EXPECT_TRUE(field->AddHero(hero));
        app->setLeadHero(hero);
        return hero;
    }

    // A figure for unit in the map's role layer, standing at p.
    Tessarine::ActionShape* GiveFigure(Tessarine::QMUnit& unit, const cocos2d::CCPoint& p) {
        Tessarine::ActionShape* figure = battle_simulation::GiveFigure(*map, unit, p);
        EXPECT_NE(figure, nullptr);
        return figure;
    }

    // ---- frames ----

    void captureGameFrames() {
        Iocp::Android::TcpClient& game = app->getGameClient();
        game.SetCaptureMode(true);
        ASSERT_TRUE(game.Connect("127.0.0.1", 1));
        game.Update();
        ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());
        game.ClearCapturedFrames();
    }
    // Every frame sent since the last take; the capture starts empty again.
    std::vector<std::vector<unsigned char>> TakeFrames() {
        Iocp::Android::TcpClient& game = app->getGameClient();
        std::vector<std::vector<unsigned char>> frames = game.GetCapturedFrames();
        game.ClearCapturedFrames();
        return frames;
    }
    // How many frames sent since the last take are exactly expected.
    int CountFrames(const std::vector<unsigned char>& expected) const {
        int n = 0;
        for (const std::vector<unsigned char>& f : app->getGameClient().GetCapturedFrames())
            if (f == expected) ++n;
        return n;
    }
    static std::vector<unsigned char> NullFrame(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        return test_support::PacketFrame(packet);
    }
    static std::vector<unsigned char> IntFrame(unsigned short id, int value) {
        return test_support::IntPacketFrame(id, value);
    }

    // ---- the clock and the boxes ----

    // n field updates of dt seconds.
    void Step(float dt, int n) {
        for (int i = 0; i < n; ++i) field->update(dt);
    }

    // Frames without time until every asynchronous texture load has been
    // handed over (the loader works on its own thread meanwhile).
    bool DeliverTextures() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000 && cache->getAsyncPendingCount() != 0; ++i) {
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // The message box on the running scene, or null.
    Tessarine::MessageLayer* OpenBox() const {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        if (!running || !running->getChildren()) return nullptr;
        for (unsigned i = 0; i < running->getChildren()->count(); ++i) {
            Tessarine::MessageLayer* box =
                dynamic_cast<Tessarine::MessageLayer*>(running->getChildren()->objectAtIndex(i));
            if (box && box->getParent()) return box;
        }
        return nullptr;
    }

    std::unique_ptr<QuietApp> app;
    std::string writable;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* runningScene = nullptr;
    cocos2d::CCNode* host = nullptr;
    REF<Tessarine::SceneWithBattle> map;
    REF<Tessarine::BattleSceneAttribute> sceneRecord;
    REF<Tessarine::BattleStageDLevelAttribute> level;
    stl::shared_ptr<Tessarine::BattleUnitsManager> field;
    std::vector<stl::shared_ptr<Tessarine::QMUnit>> units;
    std::vector<stl::shared_ptr<ProbeController>> probes;
};

}  // namespace battle_field_test_support

// The application's battle switches over recording scene hooks: entries with
// and without a kept main scene, a scene that cannot be built, the next
// scene of a battle, and leaving with its advice flags and reopen commands.
// Loading screens are held by the hooks and finished by the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/ServicesTestApp.h"
#include "battle/BattleEntryPacketHandlers.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "map/ActionShape.h"
#include "net/NetDispatch.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WorldBossPackets.h"
#include "support/GameTestSupport.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace battleswitch_test {

using Tessarine::AppDelegate;
using Tessarine::CBattleScene;
using Tessarine::QMHeroUnit;
// The hook calls in the order they came. Tests compare whole lists, so a missing, extra or
// misplaced call fails.
typedef std::vector<std::string> Calls;
// What a loading screen calls when it is done. Both numbers are passed by reference, so the caller
// needs variables for them.
typedef KDX::Delegate<bool(int&, int&)> Loaded;
typedef std::vector<unsigned char> Bytes;

// The screens as the switches see them: battle scenes are plain engine
// scenes behind markers, every call is written down, loading screens wait.
class BattleHooks : public Tessarine::AppSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override {
        return cocos2d::CCScene::create();
    }
    // Hands out the address of an int as a layer: enough to be non-null, but never to be
    // dereferenced. The layer hooks below ignore their argument for that reason. No scene gives no
    // layer.
    Tessarine::CMainGameLayer* getMainGameLayer(cocos2d::CCScene* scene) override {
        return scene ? reinterpret_cast<Tessarine::CMainGameLayer*>(&layerStandIn) : nullptr;
    }
    bool mainSceneHasMap(cocos2d::CCScene*) override { return false; }
    // Puts position, map and unit into one text, such as "main at 120,340 town/town.xml unit 42",
    // so a single comparison covers what the switch filled into the packet.
    void switchMainSceneMap(cocos2d::CCScene*, const Tessarine::NetPacket_EnterScene& packet) override {
        calls.push_back("main at " + std::to_string(packet.x) + "," + std::to_string(packet.y) + " " +
                        packet.sceneName.c_str() + " unit " + std::to_string(packet.unitId));
    }
    void prepareLoadScene(const char* file) override { calls.push_back(std::string("prepare ") + file); }
    // The callback is kept and not called, which lets a test look at the state between the request
    // for loading and its end. FinishLoading calls it later.
    bool showLoadingScreen(const Loaded& onLoaded) override {
        calls.push_back("loading");
        loading.push_back(onLoaded);
        return true;
    }
    // Tells the kept main scene from others by the pointer that EnterMain stored. Before EnterMain
    // that pointer is null.
    bool showLoadingScreenOn(cocos2d::CCScene* scene, const Loaded& onLoaded) override {
        calls.push_back(scene == mainScene ? "loading on main" : "loading elsewhere");
        loading.push_back(onLoaded);
        return true;
    }

    // The overloads for the battle kinds differ only in the word they log; Make does the rest,
    // including the failure asked for by failBuild.
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterBattleScene&) override { return Make("stage"); }
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterTimePrision&) override { return Make("tower"); }
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterJJC_NpcRival&) override {
        return Make("arena npc");
    }
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterJJC_HeroRival&) override {
        return Make("arena player");
    }
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterPK_HeroRival&) override { return Make("duel"); }
    CBattleScene* createBattleScene(const Tessarine::NetPacket_EnterWroldBoss&) override {
        return Make("world boss");
    }
    // The call is logged before the result is decided, so a refused scene still appears in the
    // list.
    bool initNextBattleScene(CBattleScene* scene, const Tessarine::NetPacket_EnterNextBattleScene& packet) override {
        calls.push_back("next " + std::to_string(packet.sceneId) + Of(scene));
        return !failNext;
    }
    void preloadBattleSources(CBattleScene* scene) override { calls.push_back("preload" + Of(scene)); }
    void preloadNextBattleSources(CBattleScene* scene) override { calls.push_back("preload next" + Of(scene)); }
    void reInitBattleScene(CBattleScene* scene) override { calls.push_back("reinit" + Of(scene)); }
    void prepareWorldBossSources(CBattleScene* scene) override { calls.push_back("prepare boss" + Of(scene)); }
    void setRivalInfo(CBattleScene* scene, const Tessarine::NetPacket_EnterJJC_NpcRival&) override {
        calls.push_back("rival" + Of(scene));
    }
    void setRivalInfo(CBattleScene* scene, const Tessarine::NetPacket_EnterJJC_HeroRival&) override {
        calls.push_back("rival" + Of(scene));
    }
    void setRivalInfo(CBattleScene* scene, const Tessarine::NetPacket_EnterPK_HeroRival&) override {
        calls.push_back("rival" + Of(scene));
    }
    // Finds the engine scene behind a marker by its index, since nodes and markers are filled in
    // pairs. An unknown or null marker gives null.
    cocos2d::CCScene* battleSceneNode(CBattleScene* scene) override {
        for (size_t i = 0; i < markers.size(); ++i)
            if (scene == Marker(i)) return nodes[i];
        return nullptr;
    }
    // The way back, from engine scene to marker. The main scene is not in nodes, so it gives null
    // and is thereby told apart from a battle.
    CBattleScene* asBattleScene(cocos2d::CCScene* scene) override {
        for (size_t i = 0; i < nodes.size(); ++i)
            if (scene && scene == nodes[i]) return Marker(i);
        return nullptr;
    }
    void clearMainSceneMap(cocos2d::CCScene*) override { calls.push_back("clear main map"); }
    // The switches put "scene/" in front of this name when they load the map again, hence "prepare
    // scene/town/town.xml" in the expected lists.
    kdx_singlebyte::XString getMainSceneMapName(cocos2d::CCScene*) override { return "town/town.xml"; }
    void setMainSceneBattleMark(cocos2d::CCScene*, bool on) override { calls.push_back(on ? "mark" : "unmark"); }
    void setMainScenePurgeOnEnter(cocos2d::CCScene*, bool on) override {
        calls.push_back(on ? "purge on enter" : "keep on enter");
    }
    kdx_singlebyte::XString getReopenCommand(cocos2d::CCScene*) override { return reopen.c_str(); }
    // The command is stored as well as logged, so a later getReopenCommand sees the cleared text
    // and not the old one.
    void setReopenCommand(cocos2d::CCScene*, const kdx_singlebyte::XString& command) override {
        reopen = command.c_str();
        calls.push_back("reopen '" + reopen + "'");
    }
    void closeBattleStageChooseLayer(Tessarine::CMainGameLayer*) override { calls.push_back("close stages"); }
    void openBattleFailLayer(Tessarine::CMainGameLayer*) override { calls.push_back("fail dialog"); }
    void btnBagCallback(Tessarine::CMainGameLayer*) override { calls.push_back("bag"); }
    void openEquipAdvancedDialg(Tessarine::CMainGameLayer*, int item) override {
        calls.push_back("advance " + std::to_string(item));
    }

    // Every loading screen shown so far finishes.
    void FinishLoading() {
        std::vector<Loaded> done;
        // The list is emptied before the callbacks run. A callback that shows another loading
        // screen then adds to the fresh list, to wait for the next FinishLoading, and does not
        // disturb this loop.
        done.swap(loading);
        for (Loaded& l : done) {
            int a = 1;
            int b = 1;
            l(a, b);
        }
    }
    // Returns the calls since the last Take and forgets them, so each check covers one step only.
    // Tests also call it just to drop the calls of their preparation.
    Calls Take() {
        Calls out;
        out.swap(calls);
        return out;
    }
    // Gives back the reference Make took on each scene and drops unfinished callbacks. Nodes and
    // markers are cleared together, because their indices must keep matching.
    void Release() {
        loading.clear();
        for (cocos2d::CCScene* n : nodes) n->release();
        nodes.clear();
        markers.clear();
    }

    int layerStandIn = 0;
    cocos2d::CCScene* mainScene = nullptr;
    bool failBuild = false;
    bool failNext = false;
    std::string reopen;
    Calls calls;
    std::vector<Loaded> loading;
    std::vector<cocos2d::CCScene*> nodes;
    // Each marker is an int of its own on the heap, so its address stays the same when the vector
    // grows and can serve as the scene's identity.
    std::vector<std::unique_ptr<int>> markers;

private:
    // The result is an address to compare, not a real battle scene; using it as one would be
    // undefined behaviour.
    CBattleScene* Marker(size_t i) const { return reinterpret_cast<CBattleScene*>(markers[i].get()); }
    // Names a scene by its order of creation: the first one made is " #0". A null or foreign
    // pointer reads " of none".
    std::string Of(CBattleScene* scene) const {
        for (size_t i = 0; i < markers.size(); ++i)
            if (scene == Marker(i)) return " #" + std::to_string(i);
        return " of none";
    }
    CBattleScene* Make(const std::string& kind) {
        calls.push_back("create " + kind);
        // The failure comes after the log entry but before a node or marker exists, so a failed
        // build uses up no number.
        if (failBuild) return nullptr;
        cocos2d::CCScene* node = cocos2d::CCScene::create();
        // create returns an autoreleased scene. The extra reference keeps it alive after the
        // director drops it, so its pointer can still be compared; Release gives it back.
        node->retain();
        nodes.push_back(node);
        markers.emplace_back(new int(0));
        return Marker(markers.size() - 1);
    }
};

// Joins the prepared hero with an application whose frames are captured, and puts BattleHooks in
// place of the real screens. Tests call a switch, compare the hook calls, then finish loading and
// run a frame to see the result.
class BattleSwitchTest : public hero_test_support::HeroFixture, protected services_test_app::ServicesCapture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_battle_switch"));
        director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        // The hooks are set for the class, not for one application, while the object belongs to
        // this fixture. TearDown therefore has to take them out again.
        AppDelegate::setSceneHooks(&hooks);
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        // Unit 42 and the point 120,340 below come back in the texts logged by switchMainSceneMap
        // when a failed entry returns to the main map.
        hero->unitId = 42;
        App()->setLeadHero(hero);
        REF<Tessarine::ActionShape> shape;
        shape.CreateInstance();
        shape->set_Location(cocos2d::CCPoint(120.0f, 340.0f), 0);
        hero->SetActionShape(shape.get());
    }
    void TearDown() override {
        // Handlers are registered through static calls and would outlast this fixture, so those
        // for these packet ids are removed whether or not the test registered them.
        for (unsigned short id : {260, 261, 262, 267}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) {
            App()->setBattleScene(nullptr);
            App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        }
        hero.reset();
        ReleaseApp();
        Stop();
        // The hooks stay in place until the application is gone, since its shutdown may still call
        // them. Only then are they taken out and their scenes released.
        AppDelegate::setSceneHooks(nullptr);
        hooks.Release();
        HeroFixture::TearDown();
    }

    // Brings up the main scene and remembers it for the hooks. The calls and frames of this step
    // are dropped, so a test starts with empty lists. Its assertion leaves only this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void EnterMain() {
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town/town.xml";
        App()->SwitchTo_GameMainScene(packet, false);
        director->mainLoop();
        hooks.mainScene = App()->getMainScene();
        ASSERT_NE(nullptr, hooks.mainScene);
        hooks.Take();
        TakeFrames();
    }
    // The battle entered by packet 260, shown once its loading is done.
    void EnterStage() {
        Tessarine::NetPacket_EnterBattleScene packet(260);
        App()->SwitchTo_GameBattleScene(packet);
        // Order matters: the finished loading hands the scene to the director, and the frame after
        // it makes that scene the running one.
        hooks.FinishLoading();
        director->mainLoop();
        hooks.Take();
    }

    cocos2d::CCDirector* director = nullptr;
    BattleHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(BattleSwitchTest, EachEntryBuildsItsSceneAndShowsItAfterLoading) {
    ASSERT_NO_FATAL_FAILURE(EnterMain());
    struct Case {
        const char* what;
        void (*enter)(AppDelegate&);
        Calls calls;
        // Only the stage entry sets the application's battle scene before loading is done; the
        // other kinds still have none at that moment.
        bool pointerAtOnce;
    } cases[] = {
        {"stage", [](AppDelegate& a) { a.SwitchTo_GameBattleScene(Tessarine::NetPacket_EnterBattleScene(260)); },
         {"clear main map", "create stage", "preload #0", "loading"}, true},
        {"tower", [](AppDelegate& a) { a.SwitchTo_TimePrisionScene(Tessarine::NetPacket_EnterTimePrision(267)); },
         {"clear main map", "create tower", "preload #1", "loading"}, false},
        {"arena npc",
         [](AppDelegate& a) { a.SwitchTo_JJCScene_NpcRival(Tessarine::NetPacket_EnterJJC_NpcRival(264)); },
         {"clear main map", "create arena npc", "rival #2", "preload #2", "loading"}, false},
        {"arena player",
         [](AppDelegate& a) { a.SwitchTo_JJCScene_HeroRival(Tessarine::NetPacket_EnterJJC_HeroRival(265)); },
         {"clear main map", "create arena player", "rival #3", "preload #3", "loading"}, false},
        {"duel", [](AppDelegate& a) { a.SwitchTo_PKScene_HeroRival(Tessarine::NetPacket_EnterPK_HeroRival(266)); },
         {"clear main map", "create duel", "rival #4", "preload #4", "loading"}, false},
        {"world boss", [](AppDelegate& a) { a.SwitchTo_WorldBossScene(Tessarine::NetPacket_EnterWroldBoss(263)); },
         {"clear main map", "create world boss", "prepare boss #5", "loading"}, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // Forgets the battle of the round before, so that a battle scene found after the entry can
        // only come from this entry.
        App()->setBattleScene(nullptr);
        c.enter(*App());
        // Each case builds exactly one scene, so the number in its list equals its row: the duel,
        // row 4, is #4. The rival is set before preloading, and the world boss prepares its own
        // sources in place of the preload.
        EXPECT_EQ(c.calls, hooks.Take());
        EXPECT_EQ(c.pointerAtOnce, App()->getBattleScene() != nullptr);
        // In the first round only the main scene is on the stack. Later the battle of the round
        // before still lies over it, which makes 2 until that one is replaced.
        EXPECT_EQ(i == 0 ? 1u : 2u, director->getSceneStackCount()) << "nothing shown before the loading is done";
        hooks.FinishLoading();
        director->mainLoop();
        EXPECT_EQ(Calls{"close stages"}, hooks.Take());
        EXPECT_EQ(hooks.nodes[i], director->getRunningScene());
        // The first battle is pushed over the main scene; later ones replace it.
        EXPECT_EQ(2u, director->getSceneStackCount());
    }
    EXPECT_FALSE(hero->GetActionShape()) << "the hero's display left the main map";
    // The world boss's entry is logged.
    EXPECT_FALSE(TakeFrames().empty());
}

TEST_F(BattleSwitchTest, WithoutAMainSceneEntriesOnlyLog) {
    App()->SwitchTo_GameBattleScene(Tessarine::NetPacket_EnterBattleScene(260));
    App()->SwitchTo_TimePrisionScene(Tessarine::NetPacket_EnterTimePrision(267));
    App()->SwitchTo_WorldBossScene(Tessarine::NetPacket_EnterWroldBoss(263));
    // Not even a scene is created: the entry stops before its first hook call, and the hero keeps
    // its shape.
    EXPECT_TRUE(hooks.Take().empty());
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(hero->GetActionShape()) << "the hero stays where it is";
    // A failed next scene has no main world to go back to either.
    App()->SwitchTo_NextGameBattleScene(Tessarine::NetPacket_EnterNextBattleScene(261));
    EXPECT_TRUE(hooks.Take().empty());
    // This return to the main map has nowhere to go, so it ends without a message, unlike the
    // failures that follow a main scene.
    EXPECT_EQ("", test_support::TakeToast());
}

TEST_F(BattleSwitchTest, ASceneThatCannotBeBuiltReturnsToTheMainMap) {
    ASSERT_NO_FATAL_FAILURE(EnterMain());
    hooks.failBuild = true;
    App()->SwitchTo_GameBattleScene(Tessarine::NetPacket_EnterBattleScene(260));
    // The main map is cleared before the scene is built, so a failed build has to load that map
    // again. The preload step is missing, as there is no scene to preload.
    EXPECT_EQ((Calls{"clear main map", "create stage", "prepare scene/town/town.xml", "loading"}), hooks.Take());
    EXPECT_EQ("战斗场景加载失败", test_support::TakeToast());
    hooks.FinishLoading();
    // The packet for the way back is made from the hero: the point and the unit number are those
    // given in SetUp.
    EXPECT_EQ((Calls{"main at 120,340 town/town.xml unit 42"}), hooks.Take()) << "where the hero stood";
    EXPECT_EQ(nullptr, App()->getBattleScene());
}

TEST_F(BattleSwitchTest, TheNextSceneReInitialisesTheRunningBattleScene) {
    ASSERT_NO_FATAL_FAILURE(EnterMain());
    ASSERT_NO_FATAL_FAILURE(EnterStage());
    Tessarine::NetPacket_EnterNextBattleScene next(261);
    next.sceneId = 7;
    App()->SwitchTo_NextGameBattleScene(next);
    // The scene is still #0 and there is no create entry, because the next stage reuses the
    // running battle scene. It is set up again only after loading, as the reinit call shows.
    EXPECT_EQ((Calls{"next 7 #0", "preload next #0", "loading"}), hooks.Take());
    hooks.FinishLoading();
    EXPECT_EQ(Calls{"reinit #0"}, hooks.Take());

    hooks.failNext = true;
    App()->SwitchTo_NextGameBattleScene(next);
    // A refused next scene is asked once and not preloaded; the switch goes straight back to the
    // main map.
    EXPECT_EQ((Calls{"next 7 #0", "prepare scene/town/town.xml", "loading"}), hooks.Take());
    EXPECT_EQ("战斗场景加载失败", test_support::TakeToast());

    // With no battle scene the hook is not asked at all, so "next 7" is missing even though
    // failNext is off again. The loading screens left waiting here are dropped by Release.
    App()->setBattleScene(nullptr);
    hooks.failNext = false;
    App()->SwitchTo_NextGameBattleScene(next);
    EXPECT_EQ((Calls{"prepare scene/town/town.xml", "loading"}), hooks.Take()) << "no battle scene";
}

TEST_F(BattleSwitchTest, LeavingReturnsToTheMainMapWithAdviceAndReopenCommands) {
    struct Case {
        const char* what;
        unsigned a;
        unsigned b;
        // Given to the hooks as the main scene's reopen command. "Info 14 3" opens the equipment
        // dialog for item 3 and "Info 1 0" opens the bag; the other commands open nothing, but are
        // cleared all the same.
        const char* reopen;
        // Advice 1 with 3 opens the fail dialog, while 1 with 0 opens none. An empty command is
        // not cleared again, so those two rows expect no reopen entry.
        Calls after;  // after the main scene's switch
    } cases[] = {
        {"advice 1 0", 1, 0, "", {}},
        {"advice 1 3", 1, 3, "", {"fail dialog"}},
        {"equipment advance", 0, 0, "Info 14 3", {"advance 3", "reopen ''"}},
        {"bag", 0, 0, "Info 1 0", {"bag", "reopen ''"}},
        {"one word", 0, 0, "Info", {"reopen ''"}},
        {"another dialog", 0, 0, "Info 9 2", {"reopen ''"}},
        {"fourteen without its item", 0, 0, "Info  14", {"reopen ''"}},
    };
    ASSERT_NO_FATAL_FAILURE(EnterMain());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(EnterStage());
        // A new controller for each round, so the check after leaving shows that this leave
        // dropped it.
        hero->controller = Tessarine::BattleManager::make();
        hooks.reopen = c.reopen;
        Tessarine::NetPacket_LeaveBattleScene leave(262);
        // Differs from the hero's 120,340 on purpose of the check below: the main map must be
        // entered at the packet's 300,200, while unit 42 still comes from the hero.
        leave.x = 300;
        leave.y = 200;
        leave.adviceA = c.a;
        leave.adviceB = c.b;
        App()->SwitchTo_LeaveBattleScene(leave);
        // Up to here the switch has only asked for loading, yet the controller and the battle
        // scene are already gone, as the next two checks show.
        EXPECT_EQ((Calls{"prepare scene/town/town.xml", "loading on main"}), hooks.Take());
        EXPECT_FALSE(hero->controller) << "the hero lets go of its battle controller";
        EXPECT_EQ(nullptr, App()->getBattleScene());
        // One frame brings the main scene back while its loading screen is still waiting; the map
        // itself follows when loading finishes.
        director->mainLoop();
        EXPECT_EQ(hooks.mainScene, director->getRunningScene());
        hooks.FinishLoading();
        // These three steps come first in every case. Dialogs and the cleared command follow the
        // map switch, so the case's own calls are added at the end.
        Calls expected = {"unmark", "purge on enter", "main at 300,200 town/town.xml unit 42"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(expected, hooks.Take());
    }

    // A leave reply outside a battle scene changes nothing.
    App()->SwitchTo_LeaveBattleScene(Tessarine::NetPacket_LeaveBattleScene(262));
    EXPECT_TRUE(hooks.Take().empty());
}

TEST_F(BattleSwitchTest, EntryAndLeaveFramesReachTheSwitches) {
    Tessarine::RegisterBattleEntryPacketHandlers();
    ASSERT_NO_FATAL_FAILURE(EnterMain());
    // Turns a packet into frame bytes and hands them to the application as if the game server had
    // sent them, so decoding and dispatch are tested along with the switch.
    auto receive = [this](Tessarine::NetPacket& packet) {
        Bytes frame = test_support::PacketFrame(packet);
        App()->onReceiveClientData(&App()->getGameClient(), frame.data(), static_cast<long>(frame.size()));
    };
    Tessarine::NetPacket_EnterBattleScene enter(260);
    receive(enter);
    EXPECT_EQ((Calls{"clear main map", "create stage", "preload #0", "loading"}), hooks.Take());
    hooks.FinishLoading();
    director->mainLoop();
    hooks.Take();
    Tessarine::NetPacket_EnterNextBattleScene next(261);
    next.sceneId = 3;
    receive(next);
    EXPECT_EQ((Calls{"next 3 #0", "preload next #0", "loading"}), hooks.Take());
    // The loading screen of the next stage is still waiting when this packet arrives. The
    // FinishLoading below therefore runs two callbacks, first that one and then the one of the
    // leave.
    Tessarine::NetPacket_LeaveBattleScene leave(262);
    receive(leave);
    EXPECT_EQ((Calls{"prepare scene/town/town.xml", "loading on main"}), hooks.Take());
    hooks.FinishLoading();
    director->mainLoop();
    hooks.Take();
    Tessarine::NetPacket_EnterTimePrision tower(267);
    receive(tower);
    // The tower is #1 although three packets came before it: only the stage entry created a scene,
    // and the next stage reused it.
    EXPECT_EQ((Calls{"clear main map", "create tower", "preload #1", "loading"}), hooks.Take());
}

}  // namespace battleswitch_test

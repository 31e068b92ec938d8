// The main scene's text commands (parsing and walks) and its walks to NPCs:
// on this map near and far, through a portal, the world-map NPC and the hub
// city, the failure toasts, functions and counterparts. The scene stands on
// the sample town1 with the NPCs of tests/fixtures/main/nav_populace.xml; the
// map entry goes through the real packet handler so that the hero may walk.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "base/KdxHelper.h"
#include "base/RandomSource.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/RoleActions.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MissionPurpose.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace maingamescene_navigate_test {

using Tessarine::MainGameScene;
using Tessarine::NavigateRefPopulace;
using Tessarine::QMPopulaceUnit;
using Tessarine::WorldCommand;

// The NPC guids, with the maps and places the expected coordinates below come from. Written-out
// guids are compared as exact text with what _Guid2StringA and the pending command give, so their
// letter case and dashes matter.
const char* const kGuidShopkeeper = "4E000001-0000-0000-0000-000000000001";  // town2, town1 (640,200)
const char* const kGuidSmith = "4E000004-0000-0000-0000-000000000004";       // town3, town2 (400,250)
const char* const kGuidHerbalist = "4E000007-0000-0000-0000-000000000007";   // town3 (500,260)
// A guid without a record. It also stands in the rows whose kind does not look at the guid: a
// stage kind must replace it and a function must ignore it.
const char* const kGuidUnknown = "4E000099-0000-0000-0000-000000000099";
// Records of the fixture table.
enum Npc : unsigned int { Shopkeeper = 1, WorldMapNpc = 2, Town2Gate = 3, Smith = 4, Nameless = 5, HubGate = 6 };

// ---- parsing ----

TEST(WorldCommandParse, WordsAndNumbers) {
    // For a rejected text only kind and numbers are compared; the columns after them are fillers
    // there.
    struct Case {
        const char* text;
        bool accepted;
        WorldCommand::Kind kind;
        int numbers;
        float x, y;
        unsigned int level, navKind;
        const char* map;
        const char* guid;
    };
    // Numbers are read one by one and the first bad one ends the reading without undoing those
    // before it. So "10,20,4294967296,8" keeps two numbers and drops the 8, while 4294967295, the
    // largest 32-bit value, lets all four through. Talk and goto need both coordinates; world is
    // accepted with none, but some text must follow its guid. Goto stops after two.
    const Case cases[] = {
        {"", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"   ", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk x", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk g 10", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk g 10,20", true, WorldCommand::Kind_Talk, 2, 10, 20, 0, 0, "", "g"},
        {"  talk \t g   10.5,-20  extra", true, WorldCommand::Kind_Talk, 2, 10.5f, -20, 0, 0, "", "g"},
        {"talk g 10,20,301,8", true, WorldCommand::Kind_Talk, 4, 10, 20, 301, 8, "", "g"},
        {"talk g 10,20,301", true, WorldCommand::Kind_Talk, 3, 10, 20, 301, 0, "", "g"},
        // Numbers the navigation never writes end the reading there.
        {"talk g 1e40,20", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk g nan,20", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk g 10,inf", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"talk g 10,20,4294967296,8", true, WorldCommand::Kind_Talk, 2, 10, 20, 0, 0, "", "g"},
        {"talk g 10,20,-1,8", true, WorldCommand::Kind_Talk, 2, 10, 20, 0, 0, "", "g"},
        {"talk g 10,20,4294967295,8", true, WorldCommand::Kind_Talk, 4, 10, 20, 4294967295u, 8, "", "g"},
        // A data text stays text: no conversion is ever run on it.
        {"talk %s%n%x 1,2", true, WorldCommand::Kind_Talk, 2, 1, 2, 0, 0, "", "%s%n%x"},
        {"world town2 g 1,2,0,4", true, WorldCommand::Kind_World, 4, 1, 2, 0, 4, "town2", "g"},
        {"world town2 g words", true, WorldCommand::Kind_World, 0, 0, 0, 0, 0, "town2", "g"},
        {"world town2 g", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"goto 5,6", true, WorldCommand::Kind_Goto, 2, 5, 6, 0, 0, "", ""},
        {"goto 5,6,7,8", true, WorldCommand::Kind_Goto, 2, 5, 6, 0, 0, "", ""},
        {"goto 5", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"goto", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"Talk g 1,2", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
        {"jump 1,2", false, WorldCommand::Kind_None, 0, 0, 0, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        WorldCommand command;
        // A stale count on purpose: the rows that expect 0 pass only if Parse resets the field
        // itself, on a rejected text too.
        command.numbers = 9;
        EXPECT_EQ(WorldCommand::Parse(c.text, command), c.accepted) << c.text;
        EXPECT_EQ(command.kind, c.kind) << c.text;
        EXPECT_EQ(command.numbers, c.numbers) << c.text;
        // A rejected command promises nothing about its other fields, so they are not compared.
        if (!c.accepted) continue;
        EXPECT_FLOAT_EQ(command.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(command.y, c.y) << c.text;
        EXPECT_EQ(command.levelId, c.level) << c.text;
        EXPECT_EQ(command.navKind, c.navKind) << c.text;
        EXPECT_STREQ(command.mapName.c_str(), c.map) << c.text;
        EXPECT_STREQ(command.npcGuid.c_str(), c.guid) << c.text;
    }
    // A null text is refused like an empty one instead of being read.
    WorldCommand command;
    EXPECT_FALSE(WorldCommand::Parse(nullptr, command));
}

// ---- the scene ----

// The main scene with what the tests need to reach: its map's path and main
// layer, and every walk of step W written down before it happens.
class NavScene : public MainGameScene {
public:
    struct Walk {
        float x;
        float y;
        // The NPC the arrival action talks to; empty for none.
        stl::shared_ptr<QMPopulaceUnit> npc;
        // Kept apart from npc, because an action of another type, or one whose NPC is gone, leaves
        // npc empty as well.
        bool action;
    };

    // Changes only the path the scene believes it stands on. The loaded map and the map named by
    // the last entry stay, and tests use that mismatch to make path finding fail.
    void setScenePath(const char* path) { m_strScenePath = path; }
    void setMainLayer(Tessarine::CMainGameLayer* layer) { m_pMainLayer = layer; }
    // Writes the walk down first and then lets the real scene do it, so a request is recorded with
    // its original point, before the random spread, even when no path is found.
    void walkHero(float x, float y, cocos2d::CCAction* action) override {
        Walk walk{x, y, stl::shared_ptr<QMPopulaceUnit>(), action != nullptr};
        // The cast also takes a null action and gives null for it, so a plain walk is recorded
        // without an NPC.
        if (Tessarine::PopulaceInteractionAction* talk = dynamic_cast<Tessarine::PopulaceInteractionAction*>(action))
            walk.npc = talk->m_pNpc.lock();
        walks.push_back(walk);
        MainGameScene::walkHero(x, y, action);
    }

    // Grows until a test clears it. Its shared pointers keep recorded NPCs alive, even after the
    // world has deleted them.
    std::vector<Walk> walks;
};

// The recording hooks, whose main scene is the test's scene.
class NavHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // Hands the packet handler the scene the fixture has already built, so made must be set before
    // the map entry is processed.
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override { return made; }
    // Does nothing, so the world and the hero figure that SetUp prepared survive the map entry.
    void switchMainSceneMap(cocos2d::CCScene*, const Tessarine::NetPacket_EnterScene&) override {}
    bool mainSceneHasMap(cocos2d::CCScene*) override { return false; }

    // Not owned here: the fixture's retain keeps the scene alive while the hooks are in use.
    cocos2d::CCScene* made = nullptr;
};

// Reads the whole file in binary mode so that its bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two stage levels, each tied to an NPC by RefPopulace: 301 to the smith and 302 to the
// shopkeeper. Navigation for a stage kind finds its NPC through this link.
const char* const kLevelTable =
    "<Table IID=\"1\" NextID=\"302\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"301\" Guid=\"5B000301-0000-0000-0000-000000000301\" Name=\"铁匠铺\" "
    "RefPopulace=\"4E000004-0000-0000-0000-000000000004\"/>"
    "<item ID=\"302\" Guid=\"5B000302-0000-0000-0000-000000000302\" Name=\"掌柜\" "
    "RefPopulace=\"4E000001-0000-0000-0000-000000000001\"/>"
    "</Table>";
const char* const kCounterpartTable =
    "<Table IID=\"1\" NextID=\"2\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"7E000001-0000-0000-0000-000000000001\" Name=\"世界BOSS\"/>"
    "</Table>";
// Must stay equal to the Guid in the table above, or the counterpart row turns into an unknown
// NPC.
const char* const kCounterpartGuid = "7E000001-0000-0000-0000-000000000001";

// Fixture with a real scene on town1, a hero at (200, 300) and swapped tables. SetUp builds the
// world and the hero first, then installs the hooks, then plays the map entry, and finally throws
// away whatever the entry recorded, so each test starts with no walks, hook calls or toast.
class NavigateTest : public main_layer_test_support::MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // Before the table: its NPCs' functions are made while it is read.
        Tessarine::PopulaceFunctionEffector::RegisterEffectors();
        using table_test_support::StoreTableSwap;
        // The table swaps are held by pointers so that TearDown can end them at a chosen moment,
        // before the base fixture is taken down.
        npcTable.reset(new StoreTableSwap<Tessarine::PopulaceAttribute>(
            Tessarine::theAtt.m_PopulaceAttribute, FileText(main_layer_test_support::MainFixture("nav_populace.xml"))));
        levelTable.reset(new StoreTableSwap<Tessarine::BattleStageDLevelAttribute>(
            Tessarine::theAtt.m_BattleStageDLevelAttribute, kLevelTable));
        counterpartTable.reset(
            new StoreTableSwap<Tessarine::CounterpartData>(Tessarine::theAtt.m_CounterpartData, kCounterpartTable));

        main = new NavScene();
        // The pool takes over the reference from new, and the retain below is the test's own.
        // Without it the scene could be freed when the pool is emptied during a frame.
        main->autorelease();
        main->retain();
        ASSERT_TRUE(main->initBackScene("scene/town1", true));
        main->setScenePath("scene/town1");
        world = main->getWorldScene();
        ASSERT_NE(nullptr, world);
        // The hero needs its figure and its place in the world before the entry below, since the
        // stubbed map switch will not create them.
        placeHero(cocos2d::CCPoint(200, 300));

        // The hooks must know the scene and the world before they are installed, because the entry
        // that follows asks them for both.
        hooks.made = main;
        hooks.world = world;
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        enterMap("town1");
        ASSERT_EQ(app->getMainScene(), main);
        // The entry itself may call hooks, walk or toast; these lines empty all three records so
        // that tests see only their own effects.
        hooks.Take();
        main->walks.clear();
        test_support::TakeToast();

        // Names the hub city in the configuration. The last fallback of the navigation looks for a
        // portal to this path, and one test blanks it to switch that fallback off.
        kdx_singlebyte::XmlNode* hub = app->getConfig().AddNode(kdx_singlebyte::XString("WorldScene"));
        hub->AddAttrib(kdx_singlebyte::XString("path")) = "scene/hub";
    }

    // Runs even when an ASSERT ended SetUp early, hence the checks for null. The walk is stopped
    // while the world still exists, and the hooks are unregistered before the member they point to
    // is destroyed.
    void TearDown() override {
        if (hero) hero->move.Stop();
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // Gives back the retain from SetUp; world is only a borrowed pointer and is cleared along
        // with the scene.
        if (main) main->release();
        main = nullptr;
        world = nullptr;
        npcTable.reset();
        levelTable.reset();
        counterpartTable.reset();
        Tessarine::TipInfoLayer::purgeData();
        MainLayerFixture::TearDown();
    }

    // The map entry as the server sends it, through the packet handler
    // (which also names the map the hero may walk on).
    void enterMap(const char* name) {
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = name;
        // The entry point and the unit id repeat those used by placeHero, so the packet and the
        // prepared hero agree.
        packet.x = 200;
        packet.y = 300;
        packet.unitId = kHeroUnit;
        Tessarine::ProcessPacket_EnterScene(&app->getGameClient(), packet);
        // The scene change takes some frames. The limit of 20 turns an entry that never completes
        // into a failed check in SetUp instead of an endless loop.
        for (int i = 0; i < 20 && app->getMainScene() != main; ++i) frame(0.0f);
        frame(0.0f);
    }

    // Gives the hero a figure on the roles layer and registers it in the world. A failed ASSERT
    // leaves only this helper, not the SetUp that called it.
    void placeHero(const cocos2d::CCPoint& at) {
        Tessarine::Layer* roles = world->GetLayer(Tessarine::Scene::kRoleLayer);
        ASSERT_NE(nullptr, roles);
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
        REF<Tessarine::ActionShape> shape(dynamic_cast<Tessarine::ActionShape*>(made.get()));
        ASSERT_TRUE(shape);
        // The layer's list shares ownership of the shape, so it outlives the local references of
        // this helper.
        roles->m_vShapes.push_back(made);
        shape->set_SpriteFile(kdx_singlebyte::XString("act/npc1.act"), false);
        shape->set_Location(at, 0);
        // Hero, figure and world are linked in both directions, and the unit map uses the same id
        // that the entry packet carries.
        hero->scene = world;
        hero->SetActionShape(shape.get());
        shape->SetUnit(hero);
        hero->unitId = kHeroUnit;
        world->m_Units[kHeroUnit] = hero;
    }

    // An NPC of the fixture table standing at (x, y), as packet 49 makes it.
    stl::shared_ptr<QMPopulaceUnit> addNpc(unsigned int record, int x, int y) {
        Tessarine::NetPacket_LoadPopulace packet(49);
        // Unit ids follow from the record, so the shopkeeper is unit 101. Tests delete NPCs by the
        // same sum, and one record can stand on the map only once at a time.
        packet.unitId = 100 + record;
        packet.npcId = record;
        packet.x = x;
        packet.y = y;
        packet.scale = 1.0f;
        stl::shared_ptr<QMPopulaceUnit> npc = world->CreatePopulace(packet);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. A failed
        // creation therefore comes back as an empty pointer.
        EXPECT_TRUE(npc) << record;
        return npc;
    }

    // Builds a fresh request. NavigateToNpc takes it by reference and may rewrite target, kind and
    // number, so tests make a new one for each row and read it afterwards.
    static NavigateRefPopulace Ref(const char* guid, uint32_t kind, uint32_t id) {
        NavigateRefPopulace ref;
        ref.target = _String2Guid(guid);
        ref.kind = kind;
        ref.SetValueNumber(id);
        return ref;
    }

    // The NPC the hero's walk talks to on arrival; empty when none.
    stl::shared_ptr<QMPopulaceUnit> walkTalksTo() const {
        // Reads the hero's actual movement, unlike NavScene::walks, which holds only what was
        // asked for.
        Tessarine::PopulaceInteractionAction* talk =
            dynamic_cast<Tessarine::PopulaceInteractionAction*>(hero->move.GetOnArrive());
        return talk ? talk->m_pNpc.lock() : stl::shared_ptr<QMPopulaceUnit>();
    }

    // Below 100, so it cannot collide with the NPC ids, which start at 101.
    static constexpr unsigned int kHeroUnit = 7;
    NavScene* main = nullptr;
    Tessarine::SceneWithRole* world = nullptr;
    NavHooks hooks;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>> npcTable;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleStageDLevelAttribute>> levelTable;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::CounterpartData>> counterpartTable;
};

TEST_F(NavigateTest, CommandsWalkTheHero) {
    struct Case {
        const char* command;
        std::vector<unsigned int> npcs;  // NPC records standing on the map
        bool walks;
        float x, y;
        unsigned int talksTo;  // record of the NPC the walk ends at; 0 none
        const char* pending;   // after the command ("" unchanged = empty)
        const char* toast;
    };
    // These strings must live as long as the cases, which keep only pointers to their text.
    const std::string shopkeeperTalk = std::string("talk ") + kGuidShopkeeper + " 640,200";
    const std::string unknownTalk = std::string("talk ") + kGuidUnknown + " 10,20";
    const std::string worldToHerbalist = std::string("world town3 ") + kGuidHerbalist + " 500,260,0,4";
    const std::string herbalistTalk = std::string("talk ") + kGuidHerbalist + " 500,260,0,4";
    // A talk to an NPC that is not here still walks to the given point, just without an action. A
    // world command becomes a waiting talk command whether or not the world-map NPC is found;
    // without that NPC it also toasts and nobody walks.
    const Case cases[] = {
        {"talk x", {Shopkeeper}, false, 0, 0, 0, "", ""},
        {unknownTalk.c_str(), {Shopkeeper}, true, 10, 20, 0, "", ""},
        {shopkeeperTalk.c_str(), {Shopkeeper}, true, 640, 200, Shopkeeper, "", ""},
        {"goto 600,300", {}, true, 600, 300, 0, "", ""},
        {"goto 600", {}, false, 0, 0, 0, "", ""},
        {worldToHerbalist.c_str(), {Shopkeeper}, false, 0, 0, 0, herbalistTalk.c_str(), "未找到光阴之城传送门"},
        {worldToHerbalist.c_str(), {WorldMapNpc}, true, 1100, 180, WorldMapNpc, herbalistTalk.c_str(), ""},
    };
    for (const Case& c : cases) {
        std::vector<stl::shared_ptr<QMPopulaceUnit>> made;
        for (unsigned int record : c.npcs)
            made.push_back(record == WorldMapNpc ? addNpc(record, 1100, 180) : addNpc(record, 640, 200));
        // The scene is shared by all rows, so the leftovers of the previous one are cleared first.
        main->setPendingCommand("");
        main->walks.clear();

        main->ExecuteCommand(c.command);

        // Fatal, because the checks below read the first walk.
        ASSERT_EQ(main->walks.size(), c.walks ? 1u : 0u) << c.command;
        if (c.walks) {
            EXPECT_FLOAT_EQ(main->walks[0].x, c.x) << c.command;
            EXPECT_FLOAT_EQ(main->walks[0].y, c.y) << c.command;
            EXPECT_EQ(main->walks[0].action, c.talksTo != 0) << c.command;
            EXPECT_EQ(main->walks[0].npc, c.talksTo ? made[0] : stl::shared_ptr<QMPopulaceUnit>()) << c.command;
        }
        EXPECT_STREQ(main->getPendingCommand().c_str(), c.pending) << c.command;
        EXPECT_EQ(test_support::TakeToast(), c.toast) << c.command;
        // Stop the walk and remove the NPCs, or the next row would find them still on the map.
        hero->move.Stop();
        for (unsigned int record : c.npcs) world->DeleteUnit(100 + record);
    }
}

TEST_F(NavigateTest, CommandsNeedTheHeroAndTheMap) {
    addNpc(WorldMapNpc, 1100, 180);
    const std::string command = std::string("world town3 ") + kGuidHerbalist + " 500,260,0,4";
    // Only the app loses the hero; the fixture still holds it and puts it back below.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    main->ExecuteCommand(command.c_str());
    main->ExecuteCommand("goto 600,300");
    EXPECT_TRUE(main->walks.empty());
    EXPECT_STREQ(main->getPendingCommand().c_str(), "");
    // With the hero back, the empty command must do nothing by itself, not merely because nobody
    // could walk.
    app->setLeadHero(hero);
    main->ExecuteCommand("");
    EXPECT_TRUE(main->walks.empty());
}

// Step W: the hero walks to (x + r, y - 50) with r in -50..49 from the random
// source; on open ground the path ends there.
TEST_F(NavigateTest, WalkEndsBelowThePointSpreadByTheDraw) {
    struct Case {
        int draw;
        float endX;
    };
    // The draw is taken modulo 100 and lowered by 50: 0 gives -50 and ends at 550, 99 gives 49 and
    // ends at 649, and 150 wraps to 50, gives 0 and ends at 600.
    for (const Case& c : {Case{0, 550}, Case{99, 649}, Case{150, 600}}) {
        KDX::ScopedRandomScript script({c.draw});
        main->ExecuteCommand("goto 600,300");
        // One walk takes exactly one number from the random source; more would shift every later
        // scripted draw.
        ASSERT_EQ(script.Used(), 1u) << c.draw;
        ASSERT_TRUE(hero->move.IsMoving()) << c.draw;
        const cocos2d::ccVertex2F& end = hero->move.GetPoints().back();
        EXPECT_NEAR(end.x, c.endX, 1.0f) << c.draw;
        EXPECT_NEAR(end.y, 250.0f, 1.0f) << c.draw;
        // A plain goto leaves nothing to do on arrival.
        EXPECT_EQ(nullptr, hero->move.GetOnArrive()) << c.draw;
        hero->move.Stop();
    }
}

TEST_F(NavigateTest, AnNpcOnThisMapCloseByTalksAtOnce) {
    // Only 30 from the hero at (200, 300), near enough to talk without a walk.
    const stl::shared_ptr<QMPopulaceUnit> npc = addNpc(Shopkeeper, 230, 300);
    cocos2d::CCNode* node = npc->GetActionShape()->GetNode();
    // The talk runs as an action on the NPC's figure, so one more running action shows that it has
    // started; the hook is called only once a frame has passed.
    const unsigned int before = node->numberOfRunningActions();
    NavigateRefPopulace ref = Ref(kGuidShopkeeper, NavigateRefPopulace::Kind_TalkToNpc, 0);
    EXPECT_TRUE(main->NavigateToNpc(ref));
    EXPECT_FALSE(hero->move.IsMoving());
    EXPECT_EQ(before + 1, node->numberOfRunningActions());
    frame(0.1f);
    EXPECT_EQ(hooks.Take(), "showNpcInteraction(1,0,0)");
    EXPECT_EQ(hooks.shownNpc, npc);
    EXPECT_EQ(test_support::TakeToast(), "");
}

TEST_F(NavigateTest, AnNpcOnThisMapFartherAwayIsWalkedTo) {
    const stl::shared_ptr<QMPopulaceUnit> npc = addNpc(Shopkeeper, 640, 200);
    // A draw of 50 means no sideways shift, so the walk aims straight below the NPC.
    KDX::ScopedRandomScript script({50});
    NavigateRefPopulace ref = Ref(kGuidShopkeeper, NavigateRefPopulace::Kind_TalkToNpc, 0);
    EXPECT_TRUE(main->NavigateToNpc(ref));
    ASSERT_TRUE(hero->move.IsMoving());
    EXPECT_EQ(walkTalksTo(), npc);
    EXPECT_EQ(script.Used(), 1u);
    // The arrival action already carries the talk, so nothing has to wait for another map.
    EXPECT_STREQ(main->getPendingCommand().c_str(), "");

    // A map the hero cannot walk on (not the one entered last): no path.
    hero->move.Stop();
    main->setScenePath("scene/town9");
    EXPECT_FALSE(main->NavigateToNpc(ref));
    EXPECT_FALSE(hero->move.IsMoving());
    EXPECT_EQ(test_support::TakeToast(), "无法寻路至目的地，请检查道路是否畅通");
}

// Another map: the portal towards one of the NPC's maps is walked to, and the
// talk waits as the pending command for the map entry beyond it.
TEST_F(NavigateTest, AnNpcOnAnotherMapIsReachedThroughItsPortal) {
    struct Case {
        const char* what;
        // The hero stands at x 200 on the same height: a gate at 230 is 30 away and talks at once,
        // one at 900 is 700 away and must be walked to.
        int gateX;
        uint32_t kind;
        uint32_t id;
        const char* guid;
        const char* pending;
        bool walks;
    };
    const Case cases[] = {
        {"portal close by", 230, NavigateRefPopulace::Kind_TalkToNpc, 0, kGuidSmith,
         "talk 4E000004-0000-0000-0000-000000000004 400,250,0,4", false},
        {"portal far away", 900, NavigateRefPopulace::Kind_TalkToNpc, 0, kGuidSmith,
         "talk 4E000004-0000-0000-0000-000000000004 400,250,0,4", true},
        // A stage kind walks to the level's NPC and carries the level.
        {"stage level", 900, NavigateRefPopulace::Kind_ClearStage, 301, kGuidUnknown,
         "talk 4E000004-0000-0000-0000-000000000004 400,250,301,8", true},
    };
    for (const Case& c : cases) {
        const stl::shared_ptr<QMPopulaceUnit> gate = addNpc(Town2Gate, c.gateX, 300);
        main->setPendingCommand("");
        NavigateRefPopulace ref = Ref(c.guid, c.kind, c.id);
        EXPECT_TRUE(main->NavigateToNpc(ref)) << c.what;
        // The request now names the smith in every row. In the stage row it began with the unknown
        // guid and was replaced through level 301.
        EXPECT_STREQ(_Guid2StringA(ref.target).c_str(), kGuidSmith) << c.what;
        // The command is stored whether the hero walks or the portal talks at once, as the map
        // change follows in both cases.
        EXPECT_STREQ(main->getPendingCommand().c_str(), c.pending) << c.what;
        EXPECT_EQ(hero->move.IsMoving(), c.walks) << c.what;
        if (c.walks) {
            EXPECT_EQ(walkTalksTo(), gate) << c.what;
        } else {
            frame(0.1f);
            EXPECT_EQ(hooks.Take(), "showNpcInteraction(1,0,0)") << c.what;
            EXPECT_EQ(hooks.shownNpc, gate) << c.what;
        }
        EXPECT_EQ(test_support::TakeToast(), "") << c.what;
        hero->move.Stop();
        // Drop any further hook calls so that they are not counted for the next row.
        hooks.Take();
        world->DeleteUnit(100 + Town2Gate);
    }
}

TEST_F(NavigateTest, WithoutAPortalTheWorldMapNpcIsUsed) {
    const stl::shared_ptr<QMPopulaceUnit> globe = addNpc(WorldMapNpc, 1100, 180);
    NavigateRefPopulace ref = Ref(kGuidHerbalist, NavigateRefPopulace::Kind_TalkToNpc, 0);
    EXPECT_TRUE(main->NavigateToNpc(ref));
    // Already the final talk command, since the world-map NPC leads to the target map directly.
    // Going through the hub stores a world command instead.
    EXPECT_STREQ(main->getPendingCommand().c_str(), "talk 4E000007-0000-0000-0000-000000000007 500,260,0,4");
    ASSERT_EQ(main->walks.size(), 1u);
    EXPECT_FLOAT_EQ(main->walks[0].x, 1100);
    EXPECT_FLOAT_EQ(main->walks[0].y, 180);
    EXPECT_EQ(main->walks[0].npc, globe);
    EXPECT_EQ(test_support::TakeToast(), "");
}

TEST_F(NavigateTest, WithoutEitherTheHubPortalIsUsed) {
    // No way at all.
    NavigateRefPopulace ref = Ref(kGuidHerbalist, NavigateRefPopulace::Kind_TalkToNpc, 0);
    // With no way out the navigation fails before it stores a command, so no stale talk can fire
    // on a later map entry.
    EXPECT_FALSE(main->NavigateToNpc(ref));
    EXPECT_EQ(test_support::TakeToast(), "未找到传送至指定场景的临近传送门以及光阴之城传送门");
    EXPECT_STREQ(main->getPendingCommand().c_str(), "");

    // The portal to the configured hub city.
    const stl::shared_ptr<QMPopulaceUnit> gate = addNpc(HubGate, 900, 300);
    EXPECT_TRUE(main->NavigateToNpc(ref));
    // The hub is only a stop on the way, so a world command waits. Run there, it looks for the
    // world-map NPC and turns into the talk command for town3.
    EXPECT_STREQ(main->getPendingCommand().c_str(),
                 "world town3 4E000007-0000-0000-0000-000000000007 500,260,0,4");
    ASSERT_TRUE(hero->move.IsMoving());
    EXPECT_EQ(walkTalksTo(), gate);
    EXPECT_EQ(test_support::TakeToast(), "");

    // The hub portal beyond reach.
    hero->move.Stop();
    main->setPendingCommand("");
    main->setScenePath("scene/town9");
    EXPECT_FALSE(main->NavigateToNpc(ref));
    EXPECT_EQ(test_support::TakeToast(), "无法寻路至去往光阴之城的传送门，请检查道路是否畅通");

    // No hub configured: an empty path leads nowhere.
    main->setScenePath("scene/town1");
    // The hub gate still stands on the map and the path is valid again, so the missing
    // configuration alone causes this failure.
    app->getConfig().FindFirstNode("WorldScene")->AddAttribEx("path") = "";
    EXPECT_FALSE(main->NavigateToNpc(ref));
    EXPECT_EQ(test_support::TakeToast(), "未找到传送至指定场景的临近传送门以及光阴之城传送门");
}

TEST_F(NavigateTest, APortalBeyondReachIsToastedWithItsMap) {
    addNpc(Town2Gate, 900, 300);
    // The gate is there but no path can be found, so the toast names the portal's map, not the
    // general failure to reach a place.
    main->setScenePath("scene/town9");
    NavigateRefPopulace ref = Ref(kGuidSmith, NavigateRefPopulace::Kind_TalkToNpc, 0);
    EXPECT_FALSE(main->NavigateToNpc(ref));
    EXPECT_EQ(test_support::TakeToast(), "无法寻路至去往[town2]的传送门，请检查道路是否畅通");
}

TEST_F(NavigateTest, FunctionsCounterpartsAndUnknownNpcs) {
    struct Case {
        const char* what;
        const char* guid;
        uint32_t kind;
        uint32_t id;
        bool result;
        // The request as it must look afterwards. Failures leave it as it was; the counterpart row
        // changes kind 4 with number 0 into kind 10 with number 34.
        uint32_t kindAfter;
        uint32_t idAfter;
        const char* toast;
    };
    // The function row succeeds although its guid is unknown, so the kind is looked at before the
    // NPC. Level 999 is not in the level table and ends with the same toast as an unknown NPC,
    // while a known NPC without places is named by its record number, 5.
    const Case cases[] = {
        {"a function opens later", kGuidUnknown, NavigateRefPopulace::Kind_OpenFunction, 5, true, 7, 5, ""},
        {"a counterpart opens the activities", kCounterpartGuid, NavigateRefPopulace::Kind_TalkToNpc, 0, true, 10, 34,
         ""},
        {"an unknown NPC", kGuidUnknown, NavigateRefPopulace::Kind_TalkToNpc, 0, false, 4, 0, "未找到关联NPC的信息"},
        {"an NPC without places", "4E000005-0000-0000-0000-000000000005", NavigateRefPopulace::Kind_TalkToNpc, 0,
         false, 4, 0, "未找到目标NPC[5]的寻路信息"},
        {"a stage level that is not there", kGuidUnknown, NavigateRefPopulace::Kind_KillInStage, 999, false, 3, 999,
         "未找到关联NPC的信息"},
    };
    // The delayed function call first stops the one pending on the main layer.
    Tessarine::CMainGameLayer* layer = new Tessarine::CMainGameLayer();
    layer->autorelease();
    main->addChild(layer);
    main->setMainLayer(layer);
    for (const Case& c : cases) {
        cocos2d::CCAction* pending = cocos2d::CCDelayTime::create(10.0f);
        // Stands in for a function call that is still waiting. At ten seconds it cannot run out by
        // itself during the check.
        pending->setTag(Tessarine::CMainGameLayer::kDelayedCallActionTag);
        layer->stopAllActions();
        // Only the function row starts it, as only that kind has to cancel a waiting call. In the
        // other rows the check at the end shows that navigation left nothing under this tag.
        if (c.kindAfter == NavigateRefPopulace::Kind_OpenFunction) layer->runAction(pending);
        NavigateRefPopulace ref = Ref(c.guid, c.kind, c.id);
        EXPECT_EQ(main->NavigateToNpc(ref), c.result) << c.what;
        EXPECT_EQ(ref.kind, c.kindAfter) << c.what;
        EXPECT_EQ(ref.GetValueNumber(), c.idAfter) << c.what;
        EXPECT_EQ(test_support::TakeToast(), c.toast) << c.what;
        EXPECT_FALSE(hero->move.IsMoving()) << c.what;
        EXPECT_EQ(nullptr, layer->getActionByTag(Tessarine::CMainGameLayer::kDelayedCallActionTag)) << c.what;
    }
    // Clear the scene's pointer before the layer is removed, since the removal may destroy the
    // layer.
    main->setMainLayer(nullptr);
    layer->removeFromParentAndCleanup(true);
}

}  // namespace maingamescene_navigate_test

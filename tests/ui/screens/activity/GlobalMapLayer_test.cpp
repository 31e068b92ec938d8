// The world map: places locked by level and mission, a place without its
// record, the transfer request (bytes), the automatic choice a "world"
// command prepares, driven by the stepped clock, and the screen as drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/XmlParse.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCMenuItem.h"
#include "map/SceneWithRole.h"
#include "net/NetFrame.h"
#include "net/NetStream.h"
#include "net/packets/ScenePackets.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "tables/SceneAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMPopulaceUnit.h"

namespace globalmaplayer_test {

using Tessarine::GlobalMapLayer;
using Tessarine::GlobalMapUnitCtl;
typedef std::vector<unsigned char> Bytes;

// Places 1-8 without 5: 1 and 2 open to all, 3 from level 10, 4 from level
// 10 after mission 2, 6 after mission 3, 7 from level 30, 8 from level 50
// after mission 2. Place 2 and place 6 both lead to town2: the first wins.
const char* const kPlaces =
    "<Table IID=\"1\" NextID=\"9\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"6A000001-0000-0000-0000-000000000001\" Name=\"村\" Scene=\"scene/town1\" "
    "MinLevel=\"1\" "
    "Pic=\"ui/image/function/worldmap/place_1.png\"/>"
    "<item ID=\"2\" Guid=\"6A000002-0000-0000-0000-000000000002\" Name=\"镇\" Scene=\"scene/town2\" "
    "MinLevel=\"1\" "
    "Pic=\"ui/image/function/worldmap/place_2.png\"/>"
    "<item ID=\"3\" Guid=\"6A000003-0000-0000-0000-000000000003\" Name=\"关\" Scene=\"scene/town3\" "
    "MinLevel=\"10\"/>"
    "<item ID=\"4\" Guid=\"6A000004-0000-0000-0000-000000000004\" Name=\"林\" Scene=\"scene/town4\" "
    "MinLevel=\"10\" "
    "Mission=\"2\"/>"
    "<item ID=\"6\" Guid=\"6A000006-0000-0000-0000-000000000006\" Name=\"岭\" Scene=\"scene/town2\" "
    "MinLevel=\"1\" "
    "Mission=\"3\"/>"
    "<item ID=\"7\" Guid=\"6A000007-0000-0000-0000-000000000007\" Name=\"山\" Scene=\"scene/town7\" "
    "MinLevel=\"30\"/>"
    "<item ID=\"8\" Guid=\"6A000008-0000-0000-0000-000000000008\" Name=\"城\" Scene=\"scene/town8\" "
    "MinLevel=\"50\" "
    "Mission=\"2\"/>"
    "</Table>";

const char* const kTransferSound = "sound/transfer.wav";
const char* const kPending = "talk 4E000007-0000-0000-0000-000000000007 500,260,0,4";

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The main scene's map, whose walks are only written down.
class WorldScene : public Tessarine::MainGameScene {
public:
    void setMainLayer(Tessarine::CMainGameLayer* layer) { m_pMainLayer = layer; }
    void walkHero(float x, float y, cocos2d::CCAction*) override { walks.push_back(cocos2d::CCPoint(x, y)); }
    std::vector<cocos2d::CCPoint> walks;
};

// The pending command the screen takes is that of the test's map scene.
class WorldHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    kdx_singlebyte::XString takePendingCommand(cocos2d::CCScene*) override {
        return Tessarine::MainSceneHooks::takePendingCommand(world);
    }
    WorldScene* world = nullptr;
};

class GlobalMapFixture : public main_layer_test_support::OwnMainLayerFixture<WorldHooks> {
protected:
    // The test's own places, else the sample bundle's.
    virtual bool ownPlaces() const { return true; }

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        // Before the tables: an NPC's functions are made while its table is read.
        Tessarine::PopulaceFunctionEffector::RegisterEffectors();
        if (ownPlaces())
            places.reset(new table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>(
                Tessarine::theAtt.m_GlobalMapAttribute, kPlaces));
        npcs.reset(new table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>(
            Tessarine::theAtt.m_PopulaceAttribute,
            FileText(main_layer_test_support::MainFixture("nav_populace.xml"))));
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        kdx_singlebyte::XmlNode* sounds = app->getConfig().AddNode(kdx_singlebyte::XString("Sound"));
        sounds->AddAttrib(kdx_singlebyte::XString("ChuanSong")) = kTransferSound;

        world = new WorldScene();
        ASSERT_TRUE(world->initBackScene("scene/town1", true));
        world->setMainLayer(mainLayer);
        hooks.world = world;
        takeFrames();
    }
    void TearDown() override {
        // The main layer owns the screen it built.
        screen = nullptr;
        hooks.world = nullptr;
        if (world) world->release();
        world = nullptr;
        OwnMainLayerFixture::TearDown();
        npcs.reset();
        places.reset();
    }

    // The world map as the NPC's function opens it.
    GlobalMapLayer* open() {
        screen = mainLayer->getGlobalMapLayer();
        if (!screen) return nullptr;
        mainLayer->openGolbalMapLayer();
        return screen;
    }
    bool onStack() const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == screen) return true;
        return false;
    }

    // The bodies of the transfer requests sent since the last call.
    std::vector<Bytes> transfers() {
        std::vector<Bytes> out;
        for (const Bytes& f : takeFrames())
            if (f.size() >= Tessarine::c_NetFrameHeaderSize &&
                Tessarine::NetFrameId(f.data()) == GlobalMapLayer::kTransToScenePacket)
                out.emplace_back(f.begin() + Tessarine::c_NetFrameHeaderSize, f.end());
        return out;
    }
    // A request's body: the place id, then the text.
    static Bytes Body(int id, const char* text) {
        Tessarine::NetWriteStream body;
        body.WriteInt(id);
        body.WriteString(text);
        return Bytes(body.buffer.begin(), body.buffer.end());
    }

    cocos2d::CCMenuItem* button(int index) const {
        GlobalMapUnitCtl* unit = screen ? screen->getUnit(index) : nullptr;
        return unit ? dynamic_cast<cocos2d::CCMenuItem*>(
                          Tessarine::NodeUtil::getDeepChildByTag(unit, GlobalMapUnitCtl::kButtonTag))
                    : nullptr;
    }
    bool locked(int index) const {
        GlobalMapUnitCtl* unit = screen->getUnit(index);
        cocos2d::CCNode* lock = Tessarine::NodeUtil::getDeepChildByTag(unit, GlobalMapUnitCtl::kLockTag);
        return lock && lock->isVisible();
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>> places;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>> npcs;
    WorldScene* world = nullptr;
    GlobalMapLayer* screen = nullptr;
};

class GlobalMapTest : public GlobalMapFixture {};

TEST_F(GlobalMapTest, PlacesLockByLevelAndMission) {
    ASSERT_NE(nullptr, open());
    for (int i = 0; i < GlobalMapLayer::kUnitCount; ++i) {
        ASSERT_NE(nullptr, screen->getUnit(i)) << i;
        EXPECT_EQ(i, screen->getUnit(i)->getUITag());
    }
    struct Case {
        int level;
        std::vector<unsigned int> done;  // missions completed from then on
        const char* locks;               // place 1..8: x locked, o open, - no record
    };
    const Case cases[] = {
        {1, {}, "ooxx-xxx"},   {10, {}, "ooox-xxx"}, {10, {2}, "oooo-xxx"},
        {29, {3}, "oooo-oxx"}, {50, {}, "oooo-ooo"},
    };
    for (const Case& c : cases) {
        setLevel(c.level);
        for (unsigned int id : c.done) finishMission(id);
        screen->UpdateData();
        for (int i = 0; i < GlobalMapLayer::kUnitCount; ++i) {
            SCOPED_TRACE(std::to_string(c.level) + " place " + std::to_string(i + 1));
            const char expected = c.locks[i];
            const Tessarine::GlobalMapAttribute* place = screen->getUnit(i)->getPlace();
            cocos2d::CCMenuItem* item = button(i);
            ASSERT_NE(nullptr, item);
            if (expected == '-') {
                // No record: the place stays as the layout built it.
                EXPECT_EQ(nullptr, place);
                EXPECT_FALSE(locked(i));
                EXPECT_TRUE(item->isEnabled());
                continue;
            }
            ASSERT_NE(nullptr, place);
            EXPECT_EQ(static_cast<uint32_t>(i + 1), place->ID);
            EXPECT_EQ(expected == 'x', locked(i));
            EXPECT_EQ(expected == 'o', item->isEnabled());
        }
    }
}

TEST_F(GlobalMapTest, TappingAPlaceAsksForTheTransferAndCloses) {
    setLevel(1);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(onStack());
    app->sounds.clear();
    // A locked place's button does nothing.
    ASSERT_FALSE(button(2)->isEnabled());
    button(2)->activate();
    EXPECT_TRUE(transfers().empty());
    EXPECT_TRUE(onStack());

    button(1)->activate();
    const std::vector<Bytes> sent = transfers();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Body(2, ""), sent[0]);
    EXPECT_FALSE(onStack());
    EXPECT_EQ(1, std::count(app->sounds.begin(), app->sounds.end(), std::string(kTransferSound)));

    // A place without a record, or no place, asks for nothing.
    screen->btnUnitCtlCallBack(screen->getUnit(4));
    screen->btnUnitCtlCallBack(nullptr);
    screen->TransToScene(nullptr);
    EXPECT_TRUE(transfers().empty());
}

TEST_F(GlobalMapTest, TheTargetPicksItsPlaceAfterASecond) {
    world->setPendingCommand(kPending);
    screen = mainLayer->getGlobalMapLayer();
    ASSERT_NE(nullptr, screen);
    screen->setTargetSceneFile("town2");
    ASSERT_NE(nullptr, open());
    // The command is taken from the map at once.
    EXPECT_STREQ(kPending, screen->getPendingText().c_str());
    EXPECT_STREQ("", world->getPendingCommand().c_str());
    run(0.98f);
    EXPECT_TRUE(transfers().empty());
    EXPECT_FLOAT_EQ(1.0f, screen->getUnit(1)->getScale());
    // The first place of town2 in table order (2, not 6) grows, then settles
    // and the transfer goes with the command.
    run(0.12f);
    EXPECT_GT(screen->getUnit(1)->getScale(), 1.0f);
    EXPECT_LE(screen->getUnit(1)->getScale(), GlobalMapLayer::kChooseScale);
    EXPECT_FLOAT_EQ(1.0f, screen->getUnit(4)->getScale());
    EXPECT_TRUE(transfers().empty());
    run(0.15f);
    const std::vector<Bytes> sent = transfers();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Body(2, kPending), sent[0]);
    EXPECT_FLOAT_EQ(1.0f, screen->getUnit(1)->getScale());
    EXPECT_FALSE(onStack());
    EXPECT_STREQ("town2", screen->getTargetSceneFile().c_str());
    run(2.0f);
    EXPECT_TRUE(transfers().empty());

    // The next showing: the map has no command now, so the target is dropped
    // and the screen's text with it.
    open();
    EXPECT_STREQ("", screen->getTargetSceneFile().c_str());
    EXPECT_STREQ("", screen->getPendingText().c_str());
    run(2.0f);
    EXPECT_TRUE(transfers().empty());
}

// The delayed choice holds a record of the table: once the table is read
// anew before it runs, it neither animates nor transfers.
TEST_F(GlobalMapTest, AChoiceWhoseRecordLeftTheTableDoesNothing) {
    world->setPendingCommand(kPending);
    screen = mainLayer->getGlobalMapLayer();
    ASSERT_NE(nullptr, screen);
    screen->setTargetSceneFile("town2");
    ASSERT_NE(nullptr, open());
    run(0.5f);
    places.reset();
    places.reset(new table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>(
        Tessarine::theAtt.m_GlobalMapAttribute, kPlaces));
    run(1.5f);
    EXPECT_TRUE(transfers().empty());
    EXPECT_FLOAT_EQ(1.0f, screen->getUnit(1)->getScale());
    EXPECT_TRUE(onStack());
    screen->callbackChoose(nullptr, nullptr);
    screen->callbackTransTo(nullptr, nullptr);
    run(0.5f);
    EXPECT_TRUE(transfers().empty());
}

TEST_F(GlobalMapTest, WithoutCommandOrPlaceTheTargetIsDropped) {
    struct Case {
        const char* name;
        const char* target;
        const char* command;
        const char* targetAfter;
        const char* textAfter;     // the screen's pending text
        const char* commandAfter;  // left on the map
    };
    const Case cases[] = {
        {"no command", "town2", "", "", "", ""},
        {"no such place", "town9", kPending, "", kPending, ""},
        {"a path is not a map name", "scene/town2", kPending, "", kPending, ""},
        {"no target", "", kPending, "", "", kPending},
    };
    screen = mainLayer->getGlobalMapLayer();
    ASSERT_NE(nullptr, screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->setPendingCommand(c.command);
        screen->setTargetSceneFile(c.target);
        open();
        EXPECT_STREQ(c.targetAfter, screen->getTargetSceneFile().c_str());
        EXPECT_STREQ(c.textAfter, screen->getPendingText().c_str());
        EXPECT_STREQ(c.commandAfter, world->getPendingCommand().c_str());
        run(2.0f);
        EXPECT_TRUE(transfers().empty());
        EXPECT_TRUE(onStack());
        screen->btnCloseCallback(nullptr);
        run(0.5f);
    }
}

TEST_F(GlobalMapTest, TheWorldCommandLeadsToTheNpcAndThenToThePlace) {
    Tessarine::NetPacket_LoadPopulace packet(49);
    packet.unitId = 102;
    packet.npcId = 2;  // the fixture's world-map NPC
    packet.x = 1100;
    packet.y = 180;
    packet.scale = 1.0f;
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = world->getWorldScene()->CreatePopulace(packet);
    ASSERT_TRUE(npc);

    world->ExecuteCommand("world town2 4E000007-0000-0000-0000-000000000007 500,260,0,4");
    ASSERT_EQ(1u, world->walks.size());
    EXPECT_FLOAT_EQ(1100.0f, world->walks[0].x);
    EXPECT_STREQ(kPending, world->getPendingCommand().c_str());
    screen = mainLayer->getGlobalMapLayer();
    ASSERT_NE(nullptr, screen);
    EXPECT_STREQ("town2", screen->getTargetSceneFile().c_str());
    EXPECT_FALSE(onStack());

    // The talk on arrival: the NPC's function opens the map through the
    // main scene's hooks.
    const Tessarine::PopulaceFunctionEffector* function =
        npc->LookupFirstEffector(typeid(Tessarine::PopulaceFunction_GlobalMap_Effector));
    ASSERT_NE(nullptr, function);
    function->OnInteraction(hero, npc);
    EXPECT_TRUE(onStack());
    EXPECT_TRUE(screen->isVisible());
    run(1.3f);
    const std::vector<Bytes> sent = transfers();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(Body(2, kPending), sent[0]);
}

TEST_F(GlobalMapTest, AMissingPlaceEndsTheCollection) {
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + GlobalMapLayer::kLayoutPath,
                     {{"t=\"1004\"", "t=\"1904\""}}, "global_map_missing.xml");
    screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GlobalMapLayer>(path.c_str(),
                                                                                             mainLayer);
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "GlobalMapLayer::initAfterCreate faild : cannot find node by tag[1004]"));
    for (int i = 0; i < GlobalMapLayer::kUnitCount; ++i) EXPECT_EQ(i < 3, screen->getUnit(i) != nullptr) << i;
    // The places found still work.
    screen->setVisible(true);
    ASSERT_NE(nullptr, screen->getUnit(1)->getPlace());
    button(1)->activate();
    EXPECT_EQ(1u, transfers().size());
}

// The layout claims the back key: it closes the map as its close button does.
TEST_F(GlobalMapTest, TheBackKeyClosesTheScreenAsItsCloseButtonDoes) {
    ASSERT_NE(nullptr, open());
    const unsigned int back = static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack);
    EXPECT_NE(0u, back & screen->getTouchFlags());
    screen->rnOnNativeTouchEvent(cocos2d::CCPoint(), back, nullptr);
    EXPECT_FALSE(onStack());
    EXPECT_TRUE(transfers().empty());
}

// ---- as drawn ----

class GlobalMapRender : public GlobalMapFixture {
protected:
    bool offscreen() const override { return true; }
    bool ownPlaces() const override { return false; }
};

TEST_F(GlobalMapRender, PlacesOpenAndLocked) {
    // The sample places for the sample hero: level 20, no mission done.
    setLevel(20);
    ASSERT_NE(nullptr, open());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
    }
    EXPECT_FALSE(locked(0));
    EXPECT_FALSE(locked(1));
    for (int i = 2; i < GlobalMapLayer::kUnitCount; ++i) EXPECT_TRUE(locked(i)) << i;
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("GlobalMapRender", "places"));
}

}  // namespace globalmaplayer_test

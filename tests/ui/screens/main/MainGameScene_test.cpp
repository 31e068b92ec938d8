// The town scene built from the sample bundle: its layers and map, the
// hero's figure and HUD values, map names kept inside the scene folder, the
// other players (crowd cap, shown limit and its profile key), taps that walk
// or select, the nearest NPC's talk button and the reconnect box and resume.
#include "ui/screens/main/MainGameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "app/PallwickTouchDispatcher.h"
#include "app/CapturingAppSupport.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "net/NetPacket.h"
#include "net/NetStream.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "support/GameTestSupport.h"
#include "support/TouchTestSupport.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"
#include "engine/EngineTestSupport.h"

namespace maingamescene_test {

using capturing_app_support::Bytes;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::MainGameScene;
using Tessarine::MessageLayer;
using Tessarine::SceneWithRole;

class MainGameSceneTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        hero->attribute->Profession = Tessarine::Profession_1;
        hero->attribute->HeadIcon = "icon/head1.png";
        hero->fashionClassify = 1;
        hero->heroGuid = _String2Guid("12345678-0000-0000-0000-0000000000AB");
        hero->currencies[Tessarine::MoneyClassify_Gold] = 77;
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    void TearDown() override {
        if (main) {
            if (main->getWorldScene()) main->getWorldScene()->DeleteAllUnit();
            // A scene that never ran still has its update scheduled.
            if (!main->isRunning()) main->cleanup();
            main->release();
        }
        main = nullptr;
        MainGameScene::s_bSevenLoginShown = false;
        MainLayerFixture::TearDown();
    }

    static Tessarine::NetPacket_EnterScene Entry(const char* map) {
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = map;
        packet.x = 120;
        packet.y = 340;
        packet.unitId = 7;
        return packet;
    }
    // The scene on a map, held by the test.
    MainGameScene* enter(const char* map = "town1") {
        main = MainGameScene::create(Entry(map));
        if (main) main->retain();
        return main;
    }
    std::vector<unsigned short> sentIds() {
        std::vector<unsigned short> ids;
        for (const Bytes& frame : app->getGameClient().GetCapturedFrames())
            if (frame.size() >= 4) ids.push_back(static_cast<unsigned short>(frame[0] | (frame[1] << 8)));
        return ids;
    }
    // Reads a captured frame into packet.
    static bool readFrame(const Bytes& frame, Tessarine::NetPacket& packet) {
        Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
        return packet.OnRead(in) && !in.error;
    }
    bool sent(unsigned short id) {
        for (unsigned short each : sentIds())
            if (each == id) return true;
        return false;
    }
    // A player of profession 2 at (x, y).
    bool addPlayer(unsigned int id, int x, int y, unsigned int vip = 0, const char* name = nullptr) {
        Tessarine::NetPacket_LoadPlayer packet(48);
        packet.unitId = id;
        packet.roleName = name ? name : ("p" + std::to_string(id)).c_str();
        packet.profession = 2;
        packet.level = 10;
        packet.fashionKind = 1;
        packet.vipLevel = vip;
        packet.x = x;
        packet.y = y;
        return main->CreatePlayer(packet);
    }
    bool addNpc(unsigned int id, unsigned int record, int x, int y) {
        Tessarine::NetPacket_LoadPopulace packet(49);
        packet.unitId = id;
        packet.npcId = record;
        packet.x = x;
        packet.y = y;
        packet.scale = 1.0f;
        return main->CreatePopulace(packet);
    }
    bool shown(unsigned int id) {
        const stl::shared_ptr<Tessarine::QMUnit>& unit = main->getWorldScene()->m_Units[id];
        return unit && unit->GetActionShape() && unit->GetActionShape()->get_Visible();
    }
    // The view point over a spot of the roles layer.
    cocos2d::CCPoint viewPointOf(const cocos2d::CCPoint& at) {
        Tessarine::Layer* roles = main->getWorldScene()->GetLayer(Tessarine::Scene::kRoleLayer);
        const cocos2d::CCPoint origin = roles->GetNode() ? roles->GetNode()->getPosition() : cocos2d::CCPoint(0, 0);
        return cocos2d::CCPoint(at.x + origin.x, at.y + origin.y);
    }
    // The HUD's gold label.
    static constexpr int kTagGold = 4109;
    std::string label(int tag) {
        cocos2d::CCLabelTTF* text =
            dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(main->getMainGameLayer(), tag));
        return text ? text->getString() : "<none>";
    }
    static MessageLayer* box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    }

    MainGameScene* main = nullptr;
};

TEST_F(MainGameSceneTest, BuildsItsLayersMapAndHeroFromTheBundle) {
    // It reads the step markers, which are debug lines.
    const engine_test_support::DebugLogLines debugLines;
    ASSERT_NE(nullptr, enter());
    EXPECT_TRUE(mainLogged("MainGameScene::create() 1"));
    ASSERT_NE(nullptr, main->getMainGameLayer());
    ASSERT_NE(nullptr, main->getMainFuncLayer());
    EXPECT_EQ(main->getMainGameLayer(), main->getLayer(Tessarine::GLSLC_MainLayer));
    EXPECT_EQ(main->getMainGameLayer()->getZOrder() + 1, main->getMainFuncLayer()->getZOrder());
    EXPECT_EQ(main->getMainGameLayer()->getTag() + 1, main->getMainFuncLayer()->getTag());
    EXPECT_STREQ("scene/town1", main->getScenePath().c_str());
    EXPECT_STREQ("town1", main->getCurrentMapName().c_str());

    // The server hears the map's name.
    const std::vector<Bytes> frames = app->getGameClient().GetCapturedFrames();
    ASSERT_EQ(1u, frames.size());
    Tessarine::NetPacket_String name(112);
    EXPECT_TRUE(readFrame(frames[0], name));
    EXPECT_STREQ("town1", name.str1.c_str());

    // The hero stands at the entry under its unit id, in its fashion.
    SceneWithRole* world = main->getWorldScene();
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(hero, world->m_Units[7]);
    EXPECT_EQ(7u, hero->unitId);
    EXPECT_EQ(world, hero->scene);
    Tessarine::ActionShape* figure = hero->GetActionShape();
    ASSERT_NE(nullptr, figure);
    EXPECT_STREQ("act/fashion1_1.act", figure->get_SpriteFile().c_str());
    EXPECT_EQ(120.0f, figure->get_Location().x);
    EXPECT_EQ(340.0f, figure->get_Location().y);
    EXPECT_NE(0, figure->Flags & Tessarine::kShapeNeverHit);
    EXPECT_EQ(MainGameScene::kHeroNameColor, hero->nameColor);
}

TEST_F(MainGameSceneTest, AnotherMapReplacesTheUnitsAndKeepsTheLayers) {
    ASSERT_NE(nullptr, enter());
    Tessarine::CMainGameLayer* layer = main->getMainGameLayer();
    ASSERT_TRUE(addPlayer(300, 200, 300));
    main->setPendingCommand("talk x 1,2");
    app->getGameClient().ClearCapturedFrames();

    Tessarine::NetPacket_EnterScene again = Entry("town1");
    again.unitId = 9;
    again.x = 400;
    ASSERT_TRUE(main->SwithScene(again));
    EXPECT_EQ(layer, main->getMainGameLayer());
    EXPECT_EQ(0u, main->getWorldScene()->m_Units.count(300));
    EXPECT_EQ(hero, main->getWorldScene()->m_Units[9]);
    EXPECT_EQ(400.0f, hero->GetActionShape()->get_Location().x);
    EXPECT_STREQ("talk x 1,2", main->getPendingCommand().c_str());
    EXPECT_TRUE(sent(112));

    // Battle entry takes the map away; the hero keeps no pointer to it.
    main->ClearScene();
    EXPECT_EQ(nullptr, main->getWorldScene());
    EXPECT_EQ(nullptr, hero->scene);
}

// Map names from the server stay inside the scene folder (the rule's cases
// are the map library's).
TEST_F(MainGameSceneTest, MapNamesOutsideTheSceneFolderFailLikeAMissingMap) {
    // It reads the step markers, which are debug lines.
    const engine_test_support::DebugLogLines debugLines;
    EXPECT_EQ(nullptr, enter("../scene/town1"));
    EXPECT_TRUE(mainLogged("MainGameScene::create() 2"));
    EXPECT_FALSE(sent(112));
    ASSERT_NE(nullptr, enter());
    EXPECT_FALSE(main->SwithScene(Entry("/town1")));
    EXPECT_TRUE(mainLogged("MainGameScene::SwithScene() failed: failed to initBackScene[scene//town1]"));
    EXPECT_EQ(nullptr, main->getWorldScene());
}

TEST_F(MainGameSceneTest, HudValuesFollowTheHero) {
    hero->ModifySingleValue(Tessarine::SVC_Vip, 3, false, false);
    ASSERT_NE(nullptr, enter());
    // A VIP hero stands in its ring.
    EXPECT_TRUE(hero->HasEffect("vip_effect"));
    EXPECT_EQ("77", label(kTagGold));
    hero->currencies[Tessarine::MoneyClassify_Gold] = 90;
    hero->ModifySingleValue(Tessarine::SVC_Stamina, 12, false, true);
    EXPECT_EQ("90", label(kTagGold)) << "a single value change refreshes every value";

    // Without a hero there is no HUD to fill, and no scene.
    main->cleanup();
    main->release();
    main = nullptr;
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr, enter());
}

TEST_F(MainGameSceneTest, OrdinaryPlayersStopAtTheCrowdCapButVipsComeAnyway) {
    ASSERT_NE(nullptr, enter());
    main->setHideOrShowOtherPlayers(-1);
    unsigned int id = 1000;
    while (main->getWorldScene()->GetPlayerNum() <= MainGameScene::kCrowdCap) ASSERT_TRUE(addPlayer(++id, 500, 300));
    EXPECT_FALSE(addPlayer(++id, 500, 300)) << "one more ordinary player";
    EXPECT_FALSE(addPlayer(++id, 500, 300, 6));
    EXPECT_TRUE(addPlayer(++id, 500, 300, 7));
    EXPECT_TRUE(shown(id));
    // An unknown profession makes nobody.
    Tessarine::NetPacket_LoadPlayer stranger(48);
    stranger.unitId = 5000;
    stranger.profession = 99;
    stranger.vipLevel = 7;
    EXPECT_FALSE(main->CreatePlayer(stranger));
    EXPECT_TRUE(mainLogged("load player err 职业不对 profession 99"));
}

TEST_F(MainGameSceneTest, TheShownLimitHidesNewcomersAndIsKeptInTheProfile) {
    ASSERT_NE(nullptr, enter());
    EXPECT_EQ(MainGameScene::kDefaultPlayerLimit, main->getOtherPlayerLimit());
    for (unsigned int id = 1; id <= 25; ++id) ASSERT_TRUE(addPlayer(id, 500, 300));
    main->setHideOrShowOtherPlayers(50);
    EXPECT_STREQ("50", app->getProfile().FindAttribValueEx(MainGameScene::kHidePlayersKey).c_str());
    EXPECT_EQ(25, main->getWorldScene()->m_nShownPlayers);
    // More than 20 shown: a newcomer stays hidden even below the limit.
    ASSERT_TRUE(addPlayer(26, 500, 300));
    EXPECT_FALSE(shown(26));

    main->setHideOrShowOtherPlayers(0);
    EXPECT_FALSE(shown(1));
    ASSERT_TRUE(addPlayer(27, 500, 300));
    EXPECT_FALSE(shown(27));
    main->setHideOrShowOtherPlayers(-1);
    ASSERT_TRUE(addPlayer(28, 500, 300));
    EXPECT_TRUE(shown(28));
    EXPECT_TRUE(shown(1));

    // A new scene takes the kept limit.
    main->cleanup();
    main->release();
    main = nullptr;
    ASSERT_NE(nullptr, enter());
    EXPECT_EQ(-1, main->getOtherPlayerLimit());
}

TEST_F(MainGameSceneTest, TapsWalkTheHeroOrSelectAUnit) {
    ASSERT_NE(nullptr, enter());
    ASSERT_TRUE(addNpc(101, 1, 1100, 340));
    // 160 from the hero: squared distance 25600, beyond the pick range.
    ASSERT_TRUE(addPlayer(301, 280, 340));
    // Figures are hit on their pictures.
    director->replaceScene(main);
    frame(0.0f);
    ASSERT_TRUE(deliverPictures());
    const cocos2d::CCPoint heroAt = hero->GetActionShape()->get_Location();
    main->setReopenCommand("Info 3 0");
    main->setPendingCommand("talk x 1,2");

    auto tapOn = [&](unsigned int id) {
        Tessarine::ActionShape* figure = main->getWorldScene()->m_Units[id]->GetActionShape();
        const cocos2d::CCPoint at = figure->get_Location();
        return main->rnOnNativeTouchEvent(viewPointOf(cocos2d::CCPoint(at.x, at.y + 20)), 1, nullptr);
    };
    EXPECT_EQ(1u, tapOn(301));
    EXPECT_TRUE(main->getReopenCommand().IsEmpty());
    EXPECT_FALSE(main->getWorldScene()->get_SelectedUnit());
    EXPECT_TRUE(hero->move.IsMoving()) << "the hero walks to the tap";
    EXPECT_TRUE(main->getPendingCommand().IsEmpty());
    hero->move.Stop();
    hero->GetActionShape()->set_Location(heroAt, 0);

    // An NPC far away is selected.
    tapOn(101);
    EXPECT_EQ(main->getWorldScene()->m_Units[101], main->getWorldScene()->get_SelectedUnit());

    // A near player is selected too; other event types do nothing.
    hero->move.Stop();
    hero->GetActionShape()->set_Location(cocos2d::CCPoint(260, 340), 0);
    tapOn(301);
    EXPECT_EQ(main->getWorldScene()->m_Units[301], main->getWorldScene()->get_SelectedUnit());
    EXPECT_EQ(0u, main->rnOnNativeTouchEvent(cocos2d::CCPoint(10, 10), 0x10000000u, nullptr));
}

TEST_F(MainGameSceneTest, TheNearestNpcGetsTheTalkButtonOnceASecond) {
    ASSERT_NE(nullptr, enter());
    ASSERT_TRUE(addNpc(101, 1, 180, 360));
    main->update(0.5f);
    EXPECT_FALSE(main->getNearestNpc()) << "not before a second has gone";
    main->update(0.6f);
    main->update(0.0f);
    EXPECT_EQ(main->getWorldScene()->m_Units[101], main->getNearestNpc());

    // The talk button runs the NPC's interaction on its figure.
    cocos2d::CCNode* figure = main->getNearestNpc()->GetActionShape()->GetNode();
    ASSERT_NE(nullptr, figure);
    const unsigned int before = figure->numberOfRunningActions();
    main->TalkToNearbyNpc();
    EXPECT_EQ(before + 1, figure->numberOfRunningActions());
}

TEST_F(MainGameSceneTest, ALostConnectionAsksAndAResumeSends156NotALogin) {
    ASSERT_NE(nullptr, enter());
    director->replaceScene(main);
    frame(0.0f);
    frame(0.0f);
    app->getGameClient().ClearCapturedFrames();

    main->onNetEvent(1, 1);
    EXPECT_EQ(nullptr, box()) << "the server list is not this scene's";
    main->onNetEvent(0, 1);
    ASSERT_NE(nullptr, box());

    main->onNetEvent(0, 0);
    const std::vector<Bytes> frames = app->getGameClient().GetCapturedFrames();
    ASSERT_EQ(1u, frames.size());
    Tessarine::NetPacket_StringString resume(156);
    ASSERT_TRUE(readFrame(frames[0], resume));
    EXPECT_STREQ("Hero", resume.str1.c_str());
    EXPECT_STREQ(_Guid2StringA(hero->heroGuid).c_str(), resume.str2.c_str());
    EXPECT_FALSE(sent(34));

    // "返回登录" closes the box (the shell's run shows "重连" at work).
    box()->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_EQ(nullptr, box());
}

// The overlook tour, reached through a scene that opens its steps.
class TourScene : public MainGameScene {
public:
    using MainGameScene::SetOverlookScene;
    using MainGameScene::UpdateOverlookScene;
    int index() const { return m_nOverlookIndex; }
};

TEST_F(MainGameSceneTest, TheOverlookTourVisitsEachLocationThenGivesTheTownBack) {
    app->getConfig().AddAttribEx("OverlookLocation/Location0") = "100,200";
    app->getConfig().AddAttribEx("OverlookLocation/Location1") = "300,400";
    TourScene* tour = new TourScene();
    main = tour;
    ASSERT_TRUE(tour->initWithPkt(Entry("town1")));
    Tessarine::MainSceneHooks::shared().attachMapCamera(tour, false, cocos2d::CCPoint(0, 0));
    ASSERT_NE(nullptr, tour->getWorldScene()->get_Camera());

    for (int round = 0; round < 2; ++round) {
        tour->SetOverlookScene();
        EXPECT_EQ(0u, tour->getTouchFlags()) << "no taps while the camera tours";
        EXPECT_FALSE(tour->getMainGameLayer()->isVisible());
        EXPECT_EQ(0, tour->index()) << "each tour starts at the first location";
        tour->UpdateOverlookScene(1.0f);
        tour->UpdateOverlookScene(1.0f);
        EXPECT_EQ(2, tour->index());
        EXPECT_EQ(2u, tour->numberOfRunningActions()) << "one camera move a location";
        tour->stopAllActions();
        tour->UpdateOverlookScene(1.0f);
        EXPECT_EQ(MainGameScene::kTouchWord, tour->getTouchFlags());
        EXPECT_TRUE(tour->getMainGameLayer()->isVisible());
    }
}

// ---- presses on the town's HUD, through the game's touch dispatcher ----

// The town running with the sample HUD; presses are given at window points
// (y down) as the shell feeds the mouse.
class TownPressTest : public MainGameSceneTest {
protected:
    void SetUp() override {
        MainGameSceneTest::SetUp();
        ASSERT_NE(nullptr, enter());
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        director->replaceScene(main);
        frame(0.0f);
        ASSERT_TRUE(deliverPictures());
        hud = main->getMainGameLayer();
        ASSERT_NE(nullptr, hud);
        run(0.5f);
    }
    void TearDown() override {
        if (director) director->setNativeTouchDispatcher(nullptr);
        MainGameSceneTest::TearDown();
    }

    void press(const cocos2d::CCPoint& window) {
        test_support::PressAndRelease(window);
        run(0.7f);
    }
    void press(cocos2d::CCNode* node) {
        ASSERT_NE(nullptr, node);
        press(test_support::WindowPointOf(node));
    }
    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(hud, tag); }
    // The HUD's button bound to that handler.
    static cocos2d::CCMenuItem* item(cocos2d::CCNode* node, cocos2d::SEL_MenuHandler handler) {
        if (!node) return nullptr;
        cocos2d::CCMenuItem* found = dynamic_cast<cocos2d::CCMenuItem*>(node);
        if (found && found->getSelector() == handler) return found;
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            if ((found = item(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), handler))) return found;
        return nullptr;
    }
    // Every dialog closes as its close button closes it.
    void closeDialogs() {
        if (!hud->getUIStack().empty()) hud->popTopmostUI(hud->getUIStack().front().node, true);
        run(0.7f);
    }

    // A spot of the street with nobody on it.
    const cocos2d::CCPoint street{640.0f, 560.0f};
    Tessarine::CMainGameLayer* hud = nullptr;
};

TEST_F(TownPressTest, TheUnfoldedFunctionAreaOutlivesAScreenUntilTheHeroWalks) {
    cocos2d::CCNode* row = part(Tessarine::CMainGameLayer::kTagFuncRow);
    cocos2d::CCMenuItem* bag = item(hud, menu_selector(Tessarine::CMainGameLayer::btnBagCallback));
    ASSERT_NE(nullptr, row);
    ASSERT_NE(nullptr, bag);
    press(part(Tessarine::CMainGameLayer::kTagTotalButton));
    ASSERT_TRUE(Tessarine::NodeUtil::isShown(bag));
    const cocos2d::CCPoint bagAt = test_support::WindowPointOf(bag);

    // A second press where the bag was opens it again; the hero stays.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        press(bagAt);
        ASSERT_FALSE(hud->getUIStack().empty()) << "the press fell through to the town";
        EXPECT_FALSE(hero->move.IsMoving());
        closeDialogs();
        EXPECT_TRUE(Tessarine::NodeUtil::isShown(bag));
    }

    // A tap on the town walks the hero and folds the area for good.
    press(street);
    EXPECT_TRUE(hero->move.IsMoving());
    EXPECT_FALSE(row->isVisible());
    hero->move.Stop();
    cocos2d::CCNode* dialog = cocos2d::CCNode::create();
    hud->pushUI(dialog, 0, true);
    run(0.7f);
    hud->closeUI(dialog);
    run(0.7f);
    EXPECT_FALSE(row->isVisible());
    EXPECT_FALSE(Tessarine::NodeUtil::isShown(bag));
}

TEST_F(TownPressTest, TheFeatureListOpensOnItsButtonAndFoldsWhenTheHeroWalksOrAScreenOpens) {
    cocos2d::CCNode* list = part(Tessarine::CMainGameLayer::kTagActivityPanel);
    cocos2d::CCNode* toggle = part(Tessarine::CMainGameLayer::kTagActivityParent);
    ASSERT_NE(nullptr, list);
    ASSERT_NE(nullptr, toggle);
    cocos2d::CCMenuItem* helper = item(list, menu_selector(Tessarine::CMainGameLayer::btnHelperCallback));
    ASSERT_NE(nullptr, helper) << "the helper is one of the list's entries";
    EXPECT_FALSE(list->isVisible()) << "the list starts folded";

    press(toggle);
    EXPECT_TRUE(Tessarine::NodeUtil::isShown(helper));
    press(toggle);
    EXPECT_FALSE(list->isVisible());

    // The hero walks: the list folds.
    press(toggle);
    ASSERT_TRUE(list->isVisible());
    press(street);
    EXPECT_TRUE(hero->move.IsMoving());
    EXPECT_FALSE(list->isVisible());
    hero->move.Stop();

    // A screen opens from it: the list folds and stays folded after.
    press(toggle);
    ASSERT_TRUE(Tessarine::NodeUtil::isShown(helper));
    press(helper);
    ASSERT_FALSE(hud->getUIStack().empty());
    EXPECT_FALSE(list->isVisible());
    closeDialogs();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(hero->move.IsMoving());
}

// The box a node covers on the screen.
cocos2d::CCRect ScreenBox(cocos2d::CCNode* node) {
    const cocos2d::CCSize size = node->getContentSize();
    return cocos2d::CCRectApplyAffineTransform(cocos2d::CCRect(0, 0, size.width, size.height),
                                               node->nodeToWorldTransform());
}
// The box of a unit's name with its VIP badge.
cocos2d::CCRect NameBox(const Tessarine::QMUnit& unit) {
    cocos2d::CCRect box = ScreenBox(unit.nameLabel);
    if (unit.vipIcon) {
        const cocos2d::CCRect badge = ScreenBox(unit.vipIcon);
        const float left = std::min(box.getMinX(), badge.getMinX());
        const float bottom = std::min(box.getMinY(), badge.getMinY());
        box = cocos2d::CCRect(left, bottom, std::max(box.getMaxX(), badge.getMaxX()) - left,
                              std::max(box.getMaxY(), badge.getMaxY()) - bottom);
    }
    return box;
}

struct TalkCase {
    const char* name;
    unsigned int record;  // the NPC: 1 a short name, 5 a long one
    float heroDx;         // where the walk up to it ends, across
};

void PrintTo(const TalkCase& c, std::ostream* os) {
    *os << c.name;
}

// Where a hero that walked up to the NPC stands: 50 in front of it, up to
// 50 either side.
const TalkCase kTalkCases[] = {
    {"ShortNameHeroLeft", 1, -50.0f}, {"ShortNameHeroAhead", 1, 0.0f}, {"ShortNameHeroRight", 1, 49.0f},
    {"LongNameHeroLeft", 5, -50.0f},  {"LongNameHeroAhead", 5, 0.0f},  {"LongNameHeroRight", 5, 49.0f},
};

class TalkButtonPlaceTest : public MainGameSceneTest, public ::testing::WithParamInterface<TalkCase> {};

TEST_P(TalkButtonPlaceTest, LeavesTheNamesOfTheNpcAndOfTheHeroFree) {
    const TalkCase& c = GetParam();
    ASSERT_NE(nullptr, enter());
    director->replaceScene(main);
    frame(0.0f);
    ASSERT_TRUE(addNpc(101, c.record, 640, 200));
    const stl::shared_ptr<Tessarine::QMUnit> npc = main->getWorldScene()->m_Units[101];
    ASSERT_TRUE(npc && npc->nameLabel);
    hero->GetActionShape()->set_Location(cocos2d::CCPoint(640 + c.heroDx, 150), 0);
    ASSERT_TRUE(deliverPictures());
    run(0.2f);
    Tessarine::CMainGameLayer* hud = main->getMainGameLayer();
    hud->ShowTalkToNpcBtn(dynamic_cast<Tessarine::QMPopulaceUnit*>(npc.get()));
    run(0.5f);
    cocos2d::CCNode* talk = hud->getTalkButton();
    ASSERT_TRUE(talk && Tessarine::NodeUtil::isShown(talk));
    ASSERT_NE(nullptr, hero->nameLabel);
    const cocos2d::CCRect button = ScreenBox(talk);
    EXPECT_FALSE(button.intersectsRect(NameBox(*hero))) << "the hero's name is covered";
    EXPECT_FALSE(button.intersectsRect(NameBox(*npc))) << "the NPC's name is covered";
}

INSTANTIATE_TEST_SUITE_P(Approaches, TalkButtonPlaceTest, ::testing::ValuesIn(kTalkCases),
                         [](const ::testing::TestParamInfo<TalkCase>& info) { return info.param.name; });

}  // namespace maingamescene_test

// The town against the devserver over loopback, offscreen, on a small host
// that only places the units as the main scene will: the sample town behind
// a plain screen scene, the hero at the map entry, the server's NPCs and
// players as they arrive. The hero walks, a player wanders, an NPC far away
// is selected, walked to and talked to; the town is looked at on the way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "net/NetPacket.h"
#include "net/packets/ScenePackets.h"
#include "platform/DevServerRunSupport.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "ui/controls/CommonScene.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace townendtoend_test {

using Tessarine::AppDelegate;

using devserver_run_support::ReadAll;

// A figure of the given sprite file on the town's roles layer, bound to unit.
REF<Tessarine::ActionShape> PlaceFigure(Tessarine::SceneWithRole* town, const kdx_singlebyte::XString& file,
                                        const cocos2d::CCPoint& at, const stl::shared_ptr<Tessarine::QMUnit>& unit) {
    Tessarine::Layer* roles = town->GetLayer(Tessarine::Scene::kRoleLayer);
    if (!roles) return REF<Tessarine::ActionShape>();
    REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
    REF<Tessarine::ActionShape> shape(dynamic_cast<Tessarine::ActionShape*>(made.get()));
    if (!shape) return shape;
    roles->m_vShapes.push_back(made);
    shape->set_SpriteFile(file, false);
    shape->SetShadow(town);
    shape->set_Location(at, 0);
    unit->scene = town;
    unit->SetActionShape(shape.get());
    shape->SetUnit(unit);
    shape->set_ActName("待机", true, false, 0);
    return shape;
}

// The host: the sample town behind a screen scene; NPCs come from the
// server, not from the scene file.
class TownHooks : public Tessarine::EntrySceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene& packet) override {
        Tessarine::CommonScene* scene = Tessarine::CommonScene::create();
        const std::string file = std::string("scene/") + packet.sceneName.c_str();
        if (!scene || !scene->initBackScene(file.c_str(), false)) return nullptr;
        town = scene->getBackScene();
        AppDelegate* app = Tessarine::sharedAppDelegate();
        const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app ? app->getLeadHero() : nullptr;
        if (hero && hero->heroAttribute) {
            PlaceFigure(town, hero->heroAttribute->Action,
                        cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)), hero);
            // The hero stands under the map entry's unit id; the scene
            // updates the units it holds, the hero's walk with them.
            hero->unitId = packet.unitId;
            town->m_Units[packet.unitId] = hero;
            hero->ShowNameLabel();
        }
        return scene;
    }
    bool createPopulace(cocos2d::CCScene*, Tessarine::NetPacket_LoadPopulace& packet) override {
        return town && static_cast<bool>(town->CreatePopulace(packet));
    }
    bool createPlayer(cocos2d::CCScene*, Tessarine::NetPacket_LoadPlayer& packet) override {
        if (!town) return false;
        stl::shared_ptr<Tessarine::QMPlayerUnit> player = Tessarine::QMPlayerUnit::make();
        if (!player->Initialize(packet.unitId, packet.roleName, packet.profession, packet.level)) return false;
        player->attribute->ShowName = packet.showName;
        player->attribute->VipLevel = packet.vipLevel;
        const Tessarine::FashionAttribute* fashion =
            Tessarine::FindFashionRecord(packet.profession, packet.fashionKind, true);
        if (!fashion) return false;
        PlaceFigure(town, fashion->ActFile, cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)),
                    player);
        town->m_Units[packet.unitId] = player;
        player->ShowNameLabel();
        if (packet.carriedPetId != 0) player->SetPetActionShape(packet.carriedPetId, packet.petLabelValue, town);
        return true;
    }
    Tessarine::SceneWithRole* town = nullptr;
};

// The run draws offscreen, and the town updates its units with each frame.
class TownEndToEnd : public devserver_run_support::DevServerRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartRun(&hooks, "towne2e")); }
    void TearDown() override {
        if (hooks.town) hooks.town->DeleteAllUnit();
        StopRun();
    }
    void PrepareView() override { ASSERT_TRUE(renderer.start(960, 640, 960, 640)); }
    void StopView() override { renderer.stop(); }
    void Frame() override {
        DevServerRun::Frame();
        if (hooks.town) hooks.town->update(1.0f / 60);
    }
    bool Sent(const std::string& step) { return Transcript().find("c>s id=" + step + " ") != std::string::npos; }

    render_test_support::OffscreenRenderer renderer;
    TownHooks hooks;
};

TEST_F(TownEndToEnd, UnitsArriveWalkAndAnNpcIsTalkedTo) {
    ASSERT_TRUE(RunUntil([&] { return !app->getServerName().IsEmpty(); }));
    ASSERT_TRUE(app->loginGameServer("demo-token", "demo#127.0.0.1"));
    ASSERT_TRUE(RunUntil([&] { return app->getMainScene() != nullptr; }));
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    Tessarine::SceneWithRole* town = hooks.town;
    ASSERT_NE(nullptr, town);
    ASSERT_NE(nullptr, hero->GetActionShape());

    // Entering the town asks for its units, as the main scene does.
    Tessarine::NetPacket_Int units(46);
    units.n1 = 0;
    app->netSend(units);
    // The hero, six NPCs and the players who stay (a third one leaves on
    // the server's schedule).
    ASSERT_TRUE(RunUntil([&] {
        return town->m_Populaces.size() == 11u && town->m_Units.count(201) && town->m_Units.count(203);
    }));
    EXPECT_EQ(hero, town->m_Units[hero->unitId]);
    renderer.runFrames(2);
    renderer.readPixels();
    EXPECT_TRUE(renderer.saveScreenshot("TownEndToEnd", "arrived"));

    // The hero walks along the street; the server hears where to.
    const cocos2d::CCPoint target(420, 300);
    hero->MoveAndSend(&target, nullptr);
    EXPECT_TRUE(hero->move.IsMoving());
    ASSERT_TRUE(RunUntil([&] { return !hero->move.IsMoving(); }));
    EXPECT_TRUE(Sent("107"));
    EXPECT_NEAR(420, hero->GetActionShape()->get_Location().x, 1.0);
    EXPECT_NEAR(300, hero->GetActionShape()->get_Location().y, 1.0);

    // A player wanders on the server's schedule.
    const stl::shared_ptr<Tessarine::QMUnit> walker = town->m_Units[201];
    ASSERT_TRUE(walker && walker->GetActionShape());
    const cocos2d::CCPoint start = walker->GetActionShape()->get_Location();
    ASSERT_TRUE(RunUntil([&] {
        const cocos2d::CCPoint now = walker->GetActionShape()->get_Location();
        return now.x != start.x || now.y != start.y;
    }));

    // The far NPC that reports its talks: selected, walked to, talked to.
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> envoy = town->m_Populaces[102];
    ASSERT_TRUE(envoy);
    envoy->OnSelect(envoy);
    EXPECT_TRUE(hero->move.IsMoving());
    ASSERT_TRUE(RunUntil([&] { return Sent("82"); }));
    renderer.runFrames(2);
    renderer.readPixels();
    EXPECT_TRUE(renderer.saveScreenshot("TownEndToEnd", "at_the_envoy"));
}

}  // namespace townendtoend_test

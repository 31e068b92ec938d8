// The market fixture scene read from its file with every shape class, its
// placements and their records; the same file is drawn by the render test.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/MarketSceneSupport.h"
#include "map/MonsterShape.h"
#include "map/NavigateMeth.h"
#include "map/ParticleShape.h"
#include "map/PopulaceShape.h"
#include "map/Scene.h"
#include "map/SceneTestSupport.h"
#include "map/Shape.h"
#include "tables/PopulaceAttribute.h"

using kdx_singlebyte::XString;
using Tessarine::Layer;
using Tessarine::Scene;

namespace marketscene_test {

class MarketSceneTest : public scene_test_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        records.reset(new market_scene_support::MarketRecords());
        scene.CreateInstance();
        scene->AttachScene(host);
    }
    void TearDown() override {
        if (scene) scene->DetachScene();
        scene = nullptr;
        records.reset();
        SceneFixture::TearDown();
    }

    template <class T>
    T* ShapeAt(int layer, size_t i) {
        const std::vector<REF<Tessarine::Shape>>& shapes = scene->GetLayer(layer)->m_vShapes;
        return i < shapes.size() ? dynamic_cast<T*>(shapes[i].get()) : nullptr;
    }

    std::unique_ptr<market_scene_support::MarketRecords> records;
    REF<Scene> scene;
};

TEST_F(MarketSceneTest, FileLoadsEveryShapeClassAndItsPlacements) {
    ASSERT_TRUE(scene->LoadScene(XString(market_scene_support::kMarketFile)));
    EXPECT_STREQ(scene->SceneName.c_str(), "集市");
    EXPECT_TRUE(scene->Size.equals(cocos2d::CCSize(960, 320)));

    // Layers: mist without "Flags" is hidden at its own scale; layers the
    // file leaves out (3, 7) and the one it cannot have (9) keep their
    // defaults.
    EXPECT_EQ(scene->GetLayer(2)->Flags, 0);
    EXPECT_FALSE(scene->GetLayer(2)->GetNode()->isVisible());
    EXPECT_EQ(scene->GetLayer(2)->Scale, 8.0f);
    for (int i : {3, 7}) {
        EXPECT_EQ(scene->GetLayer(i)->Flags, 1) << i;
        EXPECT_TRUE(scene->GetLayer(i)->Background.IsEmpty()) << i;
        EXPECT_TRUE(scene->GetLayer(i)->m_vShapes.empty()) << i;
    }
    EXPECT_EQ(scene->GetLayer(7)->Distance, 25.0f);

    // The ground's grid: free along the street but for the well, blocked above.
    Tessarine::CCWalkTile* tile = scene->GetLayer(Scene::kGroundLayer)->get_WalkTile();
    ASSERT_EQ(tile->getWidth(), 30u);
    ASSERT_EQ(tile->getHeight(), 10u);
    EXPECT_FALSE(tile->isBlocked(0, 0));
    EXPECT_TRUE(tile->isBlocked(15, 1));
    EXPECT_FALSE(tile->isBlocked(29, 2));
    EXPECT_TRUE(tile->isBlocked(0, 3));
    ASSERT_TRUE(scene->GetLayer(Scene::kGroundLayer)->get_Navigate());
    EXPECT_EQ(scene->GetLayer(Scene::kGroundLayer)->get_Navigate()->GetWidth(), 30);

    // Figures and the lantern; the guard (Flags 257) is dropped.
    Layer* roles = scene->GetLayer(Scene::kRoleLayer);
    ASSERT_EQ(roles->m_vShapes.size(), 4u);
    Tessarine::ActionShape* hero = ShapeAt<Tessarine::ActionShape>(Scene::kRoleLayer, 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->get_ClassID(), Tessarine::kActionShapeClassID);
    EXPECT_TRUE(hero->Location.equals(market_scene_support::kHeroAt));
    Tessarine::PopulaceShape* shopkeeper = ShapeAt<Tessarine::PopulaceShape>(Scene::kRoleLayer, 1);
    ASSERT_NE(shopkeeper, nullptr);
    EXPECT_STREQ(shopkeeper->get_SpriteFile().c_str(), "scene/market/npc.xml");  // from its record
    EXPECT_EQ(shopkeeper->BID, 1u);
    EXPECT_TRUE(shopkeeper->Show);
    ASSERT_EQ(shopkeeper->m_vRules.size(), 1u);  // the battle rule without a battle is not kept
    EXPECT_EQ(shopkeeper->m_vRules[0].Mission, 2001u);
    Tessarine::MonsterShape* bandit = ShapeAt<Tessarine::MonsterShape>(Scene::kRoleLayer, 2);
    ASSERT_NE(bandit, nullptr);
    EXPECT_TRUE(bandit->IsFaceLeft());
    EXPECT_STREQ(bandit->get_SpriteFile().c_str(), "scene/market/monster.xml");
    Tessarine::ImageShape* lantern = ShapeAt<Tessarine::ImageShape>(Scene::kRoleLayer, 3);
    ASSERT_NE(lantern, nullptr);
    EXPECT_EQ(lantern->Duration, 800);
    for (const REF<Tessarine::Shape>& shape : roles->m_vShapes)
        EXPECT_FALSE(shape->Location.equals(market_scene_support::kGuardAt));

    // One NPC placement with its record and shop function, one monster.
    ASSERT_EQ(roles->m_vNpcs.size(), 1u);
    EXPECT_EQ(roles->m_vNpcs[0].shape, shopkeeper);
    ASSERT_NE(roles->m_vNpcs[0].record, nullptr);
    EXPECT_STREQ(roles->m_vNpcs[0].record->Name.c_str(), "掌柜");
    ASSERT_TRUE(roles->m_vNpcs[0].effector);
    EXPECT_NE(dynamic_cast<Tessarine::PopulaceFunction_Shop_Effector*>(roles->m_vNpcs[0].effector.get()), nullptr);
    EXPECT_EQ(roles->m_vNpcs[0].effector->Index, 0);
    EXPECT_STREQ(roles->m_vNpcs[0].effector->Title.c_str(), "杂货铺");
    EXPECT_EQ(roles->m_vNpcs[0].effector->R_Level, 5);
    ASSERT_EQ(roles->m_vMonsters.size(), 1u);
    EXPECT_EQ(roles->m_vMonsters[0].shape, bandit);
    ASSERT_NE(roles->m_vMonsters[0].record, nullptr);
    EXPECT_STREQ(roles->m_vMonsters[0].record->Name.c_str(), "山贼");

    // The plants: a tree cut from the props sheet, and smoke.
    Tessarine::ImageShape* tree = ShapeAt<Tessarine::ImageShape>(Scene::kRoleLayer + 1, 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->m_rcPic.equals(cocos2d::CCRect(0.5f, 0, 0.5f, 1)));
    Tessarine::ParticleShape* smoke = ShapeAt<Tessarine::ParticleShape>(Scene::kRoleLayer + 1, 1);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->get_Scale(), 1.0f);

    // The file lists what to preload.
    EXPECT_TRUE(Scene::PrepareLoadScene(XString(market_scene_support::kMarketFile)));
}

}  // namespace marketscene_test

/*
 * Checks two ways of putting a scene file on show: a cocos2d layer that replaces its scene on each
 * load and turns touches into unit selection, and a battle scene that loads through InitBattle.
 * The layer attaches the new scene to itself, while the battle scene is attached by its caller
 * before loading. Both fixtures build on a shared one that caches the figure texture and captures
 * the log, so figures can be hit without waiting for frames and failed loads are recognised by
 * their messages.
 */
#include "map/SceneHosts.h"

#include <gtest/gtest.h>

#include <string>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "map/SceneTestSupport.h"
#include "map/SceneWithRole.h"
#include "unit/QMUnit.h"

using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using scene_test_support::ClearPoint;
using scene_test_support::OpaquePoint;
using Tessarine::ActionShape;
using Tessarine::CopyCCLayer;
using Tessarine::Scene;
using Tessarine::SceneWithBattle;
using Tessarine::SceneWithRole;

namespace scenehosts_test {

class CopyCCLayerTest : public scene_test_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        layer = CopyCCLayer::create();
        ASSERT_NE(layer, nullptr);
        // create() returns an autoreleased object, so the fixture takes its own reference;
        // TearDown gives it back.
        layer->retain();
    }
    void TearDown() override {
        if (layer) {
            // The scene is attached to this layer, so it is detached while the layer still exists.
            if (layer->m_pScene) layer->m_pScene->DetachScene();
            layer->release();
        }
        layer = nullptr;
        SceneFixture::TearDown();
    }

    CopyCCLayer* layer = nullptr;
};

TEST_F(CopyCCLayerTest, CreateCoversTheScreenAndTakesTouches) {
    // The mask has the bits 0x1, 0x200, 0x400, 0x800 and 0x20000000. Event 2 is therefore answered
    // with 0, and 0x200 comes back unchanged in the touch test below.
    EXPECT_EQ(layer->getTouchFlags(), 0x20000E01u);
    EXPECT_TRUE(layer->getContentSize().equals(cocos2d::CCDirector::sharedDirector()->getVisibleSize()));
    EXPECT_EQ(layer->GetScene(), nullptr);
    // Without a scene a touch selects nothing; the answer is the event within the mask.
    EXPECT_EQ(layer->rnOnNativeTouchEvent(CCPoint(1, 1), 1, nullptr), 1u);
    EXPECT_EQ(layer->rnOnNativeTouchEvent(CCPoint(1, 1), 2, nullptr), 0u);
}

TEST_F(CopyCCLayerTest, EveryLoadStartsAFreshScene) {
    layer->LoadScene(XString("scene/town/town.xml"));
    // This reference keeps the first scene alive after the layer replaces it, so it can still be
    // examined. It also means the second scene can't reuse its address, which makes the pointer
    // comparison below meaningful.
    REF<SceneWithRole> first(layer->GetScene());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->m_bMakePopulaces);
    EXPECT_EQ(first->GetAttachNode(), layer);
    EXPECT_EQ(first->GetLayer(Scene::kRoleLayer)->m_vShapes.size(), 2u);
    EXPECT_EQ(layer->getChildrenCount(), 8u);

    // The same file again shows its shapes once: the old scene is detached
    // and its layer nodes leave with it.
    layer->LoadScene(XString("scene/town/town.xml"));
    SceneWithRole* second = layer->GetScene();
    ASSERT_NE(second, first.get());
    EXPECT_EQ(second->GetLayer(Scene::kRoleLayer)->m_vShapes.size(), 2u);
    EXPECT_EQ(first->GetAttachNode(), nullptr);
    EXPECT_TRUE(first->GetLayer(Scene::kRoleLayer)->m_vShapes.empty());
    // Letting the old scene go must not take the new scene's nodes with it, so the children are
    // counted after this. Nodes left over from the first load would make the count 16.
    first = nullptr;
    EXPECT_EQ(layer->getChildrenCount(), 8u);

    // A failed load leaves an empty, detached scene.
    layer->LoadScene(XString("scene/town/none.xml"));
    ASSERT_NE(layer->GetScene(), nullptr);
    EXPECT_EQ(layer->GetScene()->GetAttachNode(), nullptr);
    for (int i = 0; i < Scene::kLayerCount; ++i)
        EXPECT_TRUE(layer->GetScene()->GetLayer(i)->m_vShapes.empty()) << i;
    EXPECT_TRUE(table_test_support::LogHas("Scene::LoadScene(scene/town/none.xml) failed to serialize xml file"));
}

TEST_F(CopyCCLayerTest, ATouchSelectsTheUnitUnderAnOpaquePixel) {
    layer->LoadScene(XString("scene/town/town.xml"));
    SceneWithRole* scene = layer->GetScene();
    ASSERT_NE(scene, nullptr);
    // The figure's box is x 584 to 616 and y 400 to 432. OpaquePoint gives (592, 416), ClearPoint
    // gives (608, 416), and the ground touch at (5, 5) lies well outside.
    const CCPoint at(600, 400);
    REF<ActionShape> npc = AddFigure(scene->GetLayer(Scene::kRoleLayer), at, Tessarine::QMUC_Populace);

    struct Step {
        const char* what;
        CCPoint point;
        unsigned event;
        unsigned answer;
        bool selected;
        // The running total of OnSelect calls up to and including this step, not the calls in this
        // step alone.
        int selections;
    };
    // The steps share one scene, so their order counts. Events 0x200 and 2 on the transparent half
    // keep the selection, event 1 at the same point clears it, and the next opaque touch raises
    // the total to 2.
    const Step steps[] = {
        {"opaque pixel", OpaquePoint(at), 1, 1, true, 1},
        {"another event does not select", ClearPoint(at), 0x200, 0x200, true, 1},
        {"an event outside the mask", ClearPoint(at), 2, 0, true, 1},
        {"transparent area", ClearPoint(at), 1, 1, false, 1},
        {"opaque again", OpaquePoint(at), 1, 1, true, 2},
        {"empty ground", CCPoint(5, 5), 1, 1, false, 2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(layer->rnOnNativeTouchEvent(s.point, s.event, nullptr), s.answer) << s.what;
        EXPECT_EQ(scene->get_SelectedUnit().get() == UnitOf(npc), s.selected) << s.what;
        EXPECT_EQ(UnitOf(npc)->selected, s.selections) << s.what;
    }
}

// ---- battle scene ----

class SceneWithBattleTest : public scene_test_support::SceneFixture {};

TEST_F(SceneWithBattleTest, InitBattleLoadsTheSceneFile) {
    REF<SceneWithBattle> battle;
    battle.CreateInstance();
    EXPECT_TRUE(battle->m_bMakePopulaces);
    battle->AttachScene(host);
    EXPECT_TRUE(battle->InitBattle(XString("scene/town/town.xml")));
    EXPECT_STREQ(battle->m_strSceneFile.c_str(), "scene/town/town.xml");
    EXPECT_EQ(battle->GetLayer(Scene::kRoleLayer)->m_vShapes.size(), 2u);
    // Both scenes use the same host node, so the first leaves it before the second is attached.
    battle->DetachScene();

    REF<SceneWithBattle> missing;
    missing.CreateInstance();
    // Attached first, so the null node at the end shows that the failed load detached the scene.
    missing->AttachScene(host);
    EXPECT_FALSE(missing->InitBattle(XString("scene/town/none.xml")));
    EXPECT_TRUE(table_test_support::LogHas("LoadXmlFromFile(scene/town/none.xml) failed to load xml file"));
    EXPECT_TRUE(table_test_support::LogHas("Scene::LoadScene(scene/town/none.xml) failed to serialize xml file"));
    EXPECT_EQ(missing->GetAttachNode(), nullptr);
}

}  // namespace scenehosts_test

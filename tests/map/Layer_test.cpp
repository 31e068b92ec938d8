/*
 * Checks how a scene's layers find the shape under a point, hold their shapes, background and walk
 * tile, and read NPC and monster placements from XML. The cases attach a scene to the fixture's
 * host node, put figures on a layer with AddFigure, then compare the shape a hit test returns and
 * the running index it leaves. Clearing the fixture's units list leaves figures on the layer
 * without a unit. The placement cases add small tables swapped into the global store and pass
 * shape elements through SerializeXml and then SerializeXmlWithShape.
 */
#include "map/Layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/MonsterShape.h"
#include "map/PlacementTestSupport.h"
#include "map/PopulaceShape.h"
#include "map/Scene.h"
#include "map/SceneTestSupport.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMUnit.h"

using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XString;
using scene_test_support::ClearPoint;
using scene_test_support::OpaquePoint;
using scene_test_support::ParseText;
using Tessarine::ActionShape;
using Tessarine::Layer;
using Tessarine::Scene;
using Tessarine::Shape;

namespace layer_test {

// A scene attached to the host; most cases work on its roles layer.
class LayerTest : public scene_test_support::SceneFixture {
protected:
    // The base fixture goes first because the scene is attached to its host. The roles pointer is
    // borrowed from the scene, so it is good only while the scene holds its layers.
    void SetUp() override {
        SceneFixture::SetUp();
        scene.CreateInstance();
        scene->AttachScene(host);
        roles = scene->GetLayer(Scene::kRoleLayer);
    }
    // Undoes SetUp in reverse: the borrowed pointer is dropped and the scene leaves the host
    // before the base fixture is torn down.
    void TearDown() override {
        roles = nullptr;
        if (scene) scene->DetachScene();
        scene = nullptr;
        SceneFixture::TearDown();
    }

    // The roles layer's hit test from shape `start`; the index it leaves.
    Shape* Hit(const CCPoint& p, int start, int* after = nullptr) {
        // HitTest takes the index by reference and changes it, so a local copy lets callers pass a
        // plain start value and read the result through after.
        int index = start;
        Shape* hit = roles->HitTest(&p, index);
        if (after) *after = index;
        return hit;
    }

    REF<Scene> scene;
    Layer* roles = nullptr;
};

TEST_F(LayerTest, FiguresAreHitOnOpaquePixelsOnly) {
    const CCPoint at(200, 100);
    REF<ActionShape> npc = AddFigure(roles, at, Tessarine::QMUC_Populace);
    ASSERT_NE(npc->GetSprite(), nullptr);
    // The figure's own test grades the point: 2 on an opaque pixel, 1 on a clear one. The layer
    // accepts only the 2, as the clear point below gives no hit.
    ASSERT_EQ(npc->HitTest(OpaquePoint(at)), 2);
    ASSERT_EQ(npc->HitTest(ClearPoint(at)), 1);

    int after = -1;
    EXPECT_EQ(Hit(OpaquePoint(at), 0, &after), npc.get());
    // With one figure on the layer a search from 0 ends at 1 whether it hits or not, so the index
    // tells how far the search got, not which shape won.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Hit(ClearPoint(at), 0, &after), nullptr);
    EXPECT_EQ(after, 1);  // passed over
    EXPECT_EQ(Hit(CCPoint(0, 0), 0, &after), nullptr);
    EXPECT_EQ(after, 1);

    // A hidden figure is passed over.
    npc->set_Visible(0);
    EXPECT_EQ(Hit(OpaquePoint(at), 0, &after), nullptr);
    EXPECT_EQ(after, 1);
    npc->set_Visible(1);

    // A figure whose unit is gone does not count and does not advance the index.
    units.clear();
    // The units list holds the strong references and the figure only a weak one, so lock() gives
    // null once the list is cleared.
    ASSERT_FALSE(npc->GetUnit().lock());
    EXPECT_EQ(Hit(OpaquePoint(at), 0, &after), nullptr);
    EXPECT_EQ(after, 0);
}

// Each case places its figures in list order and tests one point. Rank is compared before depth,
// and within a rank the smaller y is in front. NPCs at y 100 and 95 give the second; a player at y
// 90 listed before an NPC at y 100 also gives the second, because the NPC outranks it. A full tie
// stays with the earlier figure.
TEST_F(LayerTest, NpcsWinThenTheFigureInFront) {
    struct Figure {
        CCPoint at;
        int kind;  // -1: no unit
    };
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        int want;  // index of the winner, -1 none
        // The running index expected after a search from 0. Figures without a unit are not
        // counted, so the case holding one ends at 1; the others have two counted figures and end
        // at 2, even when nothing is hit.
        int after;
    };
    const int npc = Tessarine::QMUC_Populace;
    const int player = Tessarine::QMUC_Player;
    const int hero = Tessarine::QMUC_Hero;
    const int buddy = Tessarine::QMUC_Buddy;
    // Every figure stands so that (100, 116) is on its opaque half.
    const Case cases[] = {
        {"an NPC behind a player", {{CCPoint(108, 100), npc}, {CCPoint(108, 90), player}}, 0, 2},
        {"a player behind an NPC", {{CCPoint(108, 90), player}, {CCPoint(108, 100), npc}}, 1, 2},
        {"the lower of two NPCs", {{CCPoint(108, 100), npc}, {CCPoint(108, 95), npc}}, 1, 2},
        {"two players", {{CCPoint(108, 95), player}, {CCPoint(108, 100), player}}, 0, 2},
        {"equal rank and depth: the first", {{CCPoint(108, 100), npc}, {CCPoint(108, 100), npc}}, 0, 2},
        // The hero and buddies rank as low as players, whatever was hit before.
        {"the hero in front of an NPC", {{CCPoint(108, 100), npc}, {CCPoint(108, 90), hero}}, 0, 2},
        {"a buddy in front of an NPC", {{CCPoint(108, 100), npc}, {CCPoint(108, 90), buddy}}, 0, 2},
        {"a player in front of the hero", {{CCPoint(108, 100), hero}, {CCPoint(108, 90), player}}, 1, 2},
        {"a figure without a unit in front", {{CCPoint(108, 100), player}, {CCPoint(108, 90), -1}}, 0, 1},
        {"nothing under the point", {{CCPoint(300, 100), npc}, {CCPoint(108, 300), npc}}, -1, 2},
    };
    for (const Case& c : cases) {
        // Keeps a reference to each figure so the winner can be compared by position and the
        // figures removed afterwards.
        std::vector<REF<ActionShape>> made;
        for (const Figure& f : c.figures) made.push_back(AddFigure(roles, f.at, f.kind));
        int after = -1;
        Shape* hit = Hit(CCPoint(100, 116), 0, &after);
        // A negative want must be sorted out before the cast, since -1 as size_t would index far
        // outside the vector.
        EXPECT_EQ(hit, c.want < 0 ? nullptr : made[static_cast<size_t>(c.want)].get()) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
        // The cases share one roles layer, so figures left behind would be hit or counted in the
        // next case.
        for (const REF<ActionShape>& f : made) roles->RemoveShape(f.get());
        units.clear();
    }
}

// All three figures are players, so depth decides: the one at y 100 is in front of the one at y
// 120. The figure at (500, 500) is far from the point but still counted. From 0 the front figure
// wins, from 1 it is skipped and the third is found, and from 3 nothing is left to test.
TEST_F(LayerTest, TheRunningIndexLooksPastAnEarlierHit) {
    REF<ActionShape> a = AddFigure(roles, CCPoint(108, 100), Tessarine::QMUC_Player);
    AddFigure(roles, CCPoint(500, 500), Tessarine::QMUC_Player);
    REF<ActionShape> c = AddFigure(roles, CCPoint(108, 120), Tessarine::QMUC_Player);
    int index = 0;
    const CCPoint world(100, 130);
    EXPECT_EQ(scene->HitTestRoleLayer(&world, index), a.get());
    EXPECT_EQ(index, 3);
    index = 1;
    EXPECT_EQ(scene->HitTestRoleLayer(&world, index), c.get());
    EXPECT_EQ(index, 3);
    index = 3;
    EXPECT_EQ(scene->HitTestRoleLayer(&world, index), nullptr);
    EXPECT_EQ(index, 3);
    index = -4;  // taken as the start
    EXPECT_EQ(scene->HitTestRoleLayer(&world, index), a.get());
    // The count ends at 3 as it does from 0, so a negative start neither reads before the list nor
    // shifts the result.
    EXPECT_EQ(index, 3);

    // A hidden roles layer is not tested.
    roles->Flags = 0;
    index = 0;
    EXPECT_EQ(scene->HitTestRoleLayer(&world, index), nullptr);
    // The index stays at 0 here, while a visible layer searched without a hit would have moved it
    // to 3.
    EXPECT_EQ(index, 0);
}

TEST_F(LayerTest, SceneHitTestsVisibleLayersFrontToBackInLayerSpace) {
    // Layer 6 lies in front of the roles layer. It gets the player and the roles layer the NPC, at
    // the same spot, so a choice by rank across layers would return the other figure.
    Layer* plants = scene->GetLayer(6);
    REF<ActionShape> behind = AddFigure(roles, CCPoint(108, 100), Tessarine::QMUC_Populace);
    REF<ActionShape> front = AddFigure(plants, CCPoint(108, 100), Tessarine::QMUC_Player);
    const CCPoint world(100, 116);
    EXPECT_EQ(scene->HitTest(&world), front.get());  // layers from the front, not by rank
    plants->Flags = 0;
    EXPECT_EQ(scene->HitTest(&world), behind.get());

    // With the camera moved, the world point is taken into each layer's space.
    scene->Size = CCSize(4000, 1500);
    // With an offset of 50, world x 50 becomes layer x 100, the spot that was hit before. World x
    // 100 now becomes 150, which is beside the figure at 108.
    scene->set_Offset(CCPoint(50, 0));
    const CCPoint shifted(50, 116);
    EXPECT_EQ(scene->HitTest(&shifted), behind.get());
    EXPECT_EQ(scene->HitTest(&world), nullptr);
    const CCPoint* local = roles->WorldToLayer(&shifted);
    // The two conversions undo each other: (50, 116) goes to (100, 116) and back.
    EXPECT_TRUE(local->equals(CCPoint(100, 116)));
    EXPECT_TRUE(roles->LayerToWorld(local)->equals(shifted));
}

TEST_F(LayerTest, DetachForgetsShapesAndPlacementsAndKeepsTheNode) {
    Layer* ground = scene->GetLayer(Scene::kGroundLayer);
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ParseText(doc, "<Layer Flags=\"1\" Background=\"scene/town/ground.png\">"
                               "<walktile Width=\"3\" Height=\"2\">BQAAAA==</walktile></Layer>"));
    ASSERT_TRUE(ground->SerializeXml(doc, true));
    REF<ActionShape> figure = AddFigure(ground, CCPoint(10, 10), Tessarine::QMUC_Player);
    // The navigation data must exist before Detach, or the later check that it is gone would prove
    // nothing.
    ASSERT_TRUE(ground->get_Navigate());
    cocos2d::CCLayer* node = ground->GetNode();
    ASSERT_EQ(node->getChildrenCount(), 3u);  // background, walk tile, figure

    // Detach empties the node but leaves it under the host. The figure outlives this through the
    // test's own reference, which is why its cleared owner and sprite can still be checked.
    ground->Detach();
    EXPECT_EQ(ground->GetNode(), node);
    EXPECT_EQ(node->getParent(), host);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_TRUE(ground->m_vShapes.empty());
    EXPECT_EQ(figure->GetOwnerLayer(), nullptr);
    EXPECT_EQ(figure->GetSprite(), nullptr);
    EXPECT_FALSE(ground->get_Navigate());

    // Attaching again brings the walk tile back.
    ground->Attach(host);
    // The layer keeps its walk tile through Detach, although the node lost it as a child, and
    // Attach adds it to the same node again.
    EXPECT_EQ(ground->get_WalkTile()->getParent(), node);
}

TEST_F(LayerTest, RemoveShapeDetachesOnlyListedShapes) {
    // Both figures are made without a unit, so being listed and removed does not depend on having
    // one.
    REF<ActionShape> a = AddFigure(roles, CCPoint(10, 10), -1);
    REF<ActionShape> b = AddFigure(roles, CCPoint(20, 10), -1);
    roles->RemoveShape(a.get());
    ASSERT_EQ(roles->m_vShapes.size(), 1u);
    EXPECT_EQ(roles->m_vShapes[0].get(), b.get());
    EXPECT_EQ(a->GetOwnerLayer(), nullptr);
    EXPECT_EQ(a->GetSprite(), nullptr);
    // Removing a shape twice, or removing null, must leave the list as it is. The other figure
    // still has its owner, so its neighbour's removal did not touch it.
    roles->RemoveShape(a.get());  // no longer listed
    roles->RemoveShape(nullptr);
    EXPECT_EQ(roles->m_vShapes.size(), 1u);
    EXPECT_EQ(b->GetOwnerLayer(), roles);
}

TEST_F(LayerTest, BackgroundFollowsTheLayer) {
    Layer* sky = scene->GetLayer(0);
    // Set before the picture, so the new background sprite takes the scale when it is made.
    sky->Scale = 2.0f;
    sky->set_Background(XString("scene/town/ground.png"));
    cocos2d::CCLayer* node = sky->GetNode();
    ASSERT_EQ(node->getChildrenCount(), 1u);
    cocos2d::CCSprite* first = dynamic_cast<cocos2d::CCSprite*>(node->getChildren()->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getScale(), 2.0f);
    // The scale goes onto the sprite only; its content size stays the picture's own 64 x 32.
    EXPECT_TRUE(first->getContentSize().equals(CCSize(64, 32)));

    // A new picture replaces the old; an empty name or a missing file shows none.
    sky->set_Background(XString("scene/town/figure.png"));
    ASSERT_EQ(node->getChildrenCount(), 1u);
    EXPECT_NE(node->getChildren()->objectAtIndex(0), first);
    sky->set_Background(XString(""));
    EXPECT_EQ(node->getChildrenCount(), 0u);
    sky->set_Background(XString("scene/town/none.png"));
    EXPECT_EQ(node->getChildrenCount(), 0u);
    // The name is kept even though its file gives no picture, so an empty node does not mean an
    // empty Background.
    EXPECT_STREQ(sky->Background.c_str(), "scene/town/none.png");
}

TEST_F(LayerTest, WalkTileSizeAndTiles) {
    Layer* ground = scene->GetLayer(Scene::kGroundLayer);
    Tessarine::CCWalkTile* old = ground->get_WalkTile();
    // The layer may let go of the last reference when the grid is replaced; this one keeps the old
    // grid alive for the parent check below.
    old->retain();
    ground->Scale = 2.0f;
    Tessarine::CCWalkTile* tile = Tessarine::CCWalkTile::create();
    ground->set_WalkTile(tile);
    EXPECT_EQ(ground->get_WalkTile(), tile);
    EXPECT_EQ(old->getParent(), nullptr);  // the old grid's picture leaves the layer
    old->release();
    EXPECT_EQ(tile->getParent(), ground->GetNode());
    // The very high z order puts the grid above the layer's ordinary children, and it starts out
    // hidden.
    EXPECT_EQ(tile->getZOrder(), 0x7FFFFFF);
    EXPECT_FALSE(tile->isVisible());
    EXPECT_TRUE(tile->getTileSize().equals(CCSize(64, 64)));

    float tx = -1;
    float ty = -1;
    const CCPoint p(128, 96);
    ground->LayerToTile(&p, tx, ty);
    // Tiles are 64 x 64 at scale 2, so 128 / 64 gives 2 and 96 / 64 gives 1.5. The fraction is
    // kept, not rounded to a whole tile.
    EXPECT_EQ(tx, 2.0f);
    EXPECT_EQ(ty, 1.5f);
    ground->Scale = 0.0f;  // tiles of no size: no tile position
    // Scale is a plain field, and this call carries the new value to the walk tile. LayerToTile
    // must then write zeros over the 2 and 1.5 left from before instead of dividing by a zero
    // size.
    ground->UpdateBackgroundScale();
    ground->LayerToTile(&p, tx, ty);
    EXPECT_EQ(tx, 0.0f);
    EXPECT_EQ(ty, 0.0f);
    roles->LayerToTile(&p, tx, ty);  // no walk tile
    EXPECT_EQ(tx, 0.0f);

    // Negative sizes are empty grids.
    ground->ResetTiles(5, 4);
    EXPECT_EQ(tile->getWidth(), 5u);
    EXPECT_EQ(tile->getHeight(), 4u);
    ground->ResetTiles(-3, 4);
    EXPECT_EQ(tile->getWidth(), 0u);
    // The roles layer has no walk tile, so this call must do nothing.
    roles->ResetTiles(5, 4);  // nothing to size
}

TEST_F(LayerTest, ReleasingTheLastReferenceTakesTheNodeOffTheHost) {
    // This layer belongs to no scene, so the test's reference alone decides how long it lives.
    REF<Layer> loose;
    loose.CreateInstance();
    loose->Flags = 1;
    // The z order and walk tile are set before Attach, which applies both to the node it makes.
    loose->ZOrder = 3;
    loose->set_WalkTile(Tessarine::CCWalkTile::create());
    loose->Attach(host);
    cocos2d::CCLayer* node = loose->GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getZOrder(), 3);
    EXPECT_EQ(loose->get_WalkTile()->getParent(), node);
    // Counted just before the release because the scene from SetUp has nodes on the same host;
    // only the difference of one matters.
    const unsigned before = host->getChildrenCount();
    loose = nullptr;
    EXPECT_EQ(host->getChildrenCount(), before - 1);

    // Attaching to no host makes no node.
    loose.CreateInstance();
    loose->Attach(nullptr);
    EXPECT_FALSE(loose->IsAttached());
}

// ---- placements ----

// The store's NPC and monster tables hold small tables of the test's own.
class LayerPlacementTest : public LayerTest {
protected:
    // The tables must be in the store before any shape is read, because a placement looks up its
    // record by GUID while reading. The effector classes must be registered by then too, so that
    // an Effector element's ID can be turned into an object.
    void SetUp() override {
        LayerTest::SetUp();
        Tessarine::PopulaceFunctionEffector::RegisterEffectors();
        npcs.reset(new placement_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>(
            Tessarine::theAtt.m_PopulaceAttribute,
            "<Table><item ID=\"1\" Guid=\"4C000001-0000-0000-0000-000000000001\" Name=\"村长\"/>"
            "<item ID=\"2\" Guid=\"4C000002-0000-0000-0000-000000000002\" Name=\"守卫\"/></Table>"));
        monsters.reset(new placement_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute>(
            Tessarine::theAtt.m_BattleNpcAttribute,
            "<Table><item ID=\"1\" Guid=\"B0000001-0000-0000-0000-000000000001\" Name=\"狼王\"/></Table>"));
    }
    // The scene goes first, since its placements point at records in these tables. The swaps then
    // end in the reverse order of their making.
    void TearDown() override {
        LayerTest::TearDown();
        monsters.reset();
        npcs.reset();
    }

    // Wraps the shape elements in a layer element and reads them into the roles layer.
    // SerializeXml must run first, because it clears the placement lists that
    // SerializeXmlWithShape fills. The result is false for text that does not parse, otherwise
    // that of the shape pass.
    bool ReadShapes(const std::string& shapes) {
        kdx_singlebyte::XmlParse doc;
        if (!ParseText(doc, "<Layer Index=\"5\" Flags=\"1\">" + shapes + "</Layer>")) return false;
        roles->SerializeXml(doc, true);
        return roles->SerializeXmlWithShape(doc, true);
    }

    // Held by pointer so that SetUp chooses when a swap begins and TearDown when it ends.
    std::unique_ptr<placement_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>> npcs;
    std::unique_ptr<placement_test_support::StoreTableSwap<Tessarine::BattleNpcAttribute>> monsters;
};

// Seven elements are read. Flags 257 and 256 both contain the 0x100 bit, so those two are dropped
// and five shapes remain: two known NPCs, an unknown NPC, a known monster and an unknown monster.
// Only the three with a record get a placement entry.
TEST_F(LayerPlacementTest, NpcAndMonsterShapesAreRecordedWithTheirRecords) {
    ASSERT_TRUE(ReadShapes(
        "<Shape ClassID=\"0x344BE80050F68849\" Flags=\"1\" Location=\"10,10\" "
        "Populace=\"4C000001-0000-0000-0000-000000000001\" BID=\"3\">"
        "<Effector ID=\"0x4A019FA450F110BD\" Title=\"杂货铺\" R_Level=\"20\"/></Shape>"
        "<Shape ClassID=\"0x344BE80050F68849\" Flags=\"1\" Populace=\"4C000002-0000-0000-0000-000000000002\"/>"
        "<Shape ClassID=\"0x344BE80050F68849\" Flags=\"1\" Populace=\"4C000009-0000-0000-0000-000000000009\"/>"
        "<Shape ClassID=\"0x344BE80050F68849\" Flags=\"257\" Populace=\"4C000001-0000-0000-0000-000000000001\"/>"
        "<Shape ClassID=\"0x71FCD4935257A114\" Flags=\"1\" Monster=\"B0000001-0000-0000-0000-000000000001\"/>"
        "<Shape ClassID=\"0x71FCD4935257A114\" Flags=\"1\" Monster=\"B0000009-0000-0000-0000-000000000009\"/>"
        "<Shape ClassID=\"0x71FCD4935257A114\" Flags=\"256\" Monster=\"B0000001-0000-0000-0000-000000000001\"/>"));
    // Refused placements (flag 0x100) are dropped; unknown records are kept as shapes.
    ASSERT_EQ(roles->m_vShapes.size(), 5u);
    ASSERT_EQ(roles->m_vNpcs.size(), 2u);
    const Layer::NpcData& first = roles->m_vNpcs[0];
    EXPECT_EQ(first.shape, dynamic_cast<Tessarine::PopulaceShape*>(roles->m_vShapes[0].get()));
    ASSERT_NE(first.record, nullptr);
    EXPECT_STREQ(first.record->Name.c_str(), "村长");
    ASSERT_TRUE(first.effector);
    EXPECT_EQ(first.effector->Index, 0);
    EXPECT_STREQ(first.effector->Title.c_str(), "杂货铺");
    EXPECT_EQ(first.effector->R_Level, 20);
    const Layer::NpcData& second = roles->m_vNpcs[1];
    EXPECT_EQ(second.shape, dynamic_cast<Tessarine::PopulaceShape*>(roles->m_vShapes[1].get()));
    ASSERT_NE(second.record, nullptr);
    EXPECT_FALSE(second.effector);  // no "Effector" element
    ASSERT_EQ(roles->m_vMonsters.size(), 1u);
    // The known monster is at shape index 3, after the three kept NPC shapes, but is entry 0 of
    // the monster list. Shape and placement indexes do not match.
    EXPECT_EQ(roles->m_vMonsters[0].shape, dynamic_cast<Tessarine::MonsterShape*>(roles->m_vShapes[3].get()));
    ASSERT_NE(roles->m_vMonsters[0].record, nullptr);
    EXPECT_STREQ(roles->m_vMonsters[0].record->Name.c_str(), "狼王");

    // Reading the layer element again starts the placement lists afresh and
    // keeps the shapes.
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ParseText(doc, "<Layer Flags=\"1\"/>"));
    roles->SerializeXml(doc, true);
    EXPECT_TRUE(roles->m_vNpcs.empty());
    EXPECT_TRUE(roles->m_vMonsters.empty());
    EXPECT_EQ(roles->m_vShapes.size(), 5u);
}

// An effector ID nobody registered costs only the effector: the shape and its placement stay. A
// shape with an unknown ClassID, or none, is left out, and the read still succeeds.
TEST_F(LayerPlacementTest, UnknownEffectorsAndClassesAreSkipped) {
    ASSERT_TRUE(ReadShapes("<Shape ClassID=\"0x344BE80050F68849\" Flags=\"1\" "
                           "Populace=\"4C000001-0000-0000-0000-000000000001\"><Effector ID=\"0x123\"/></Shape>"
                           "<Shape ClassID=\"77\"/><Shape/>"));
    ASSERT_EQ(roles->m_vShapes.size(), 1u);
    ASSERT_EQ(roles->m_vNpcs.size(), 1u);
    EXPECT_FALSE(roles->m_vNpcs[0].effector);

    // Shapes cannot be made on a layer without its node.
    REF<Layer> loose;
    loose.CreateInstance();
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ParseText(doc, "<Layer><Shape ClassID=\"0x860C39AD50BD7DFD\"/></Layer>"));
    // The read reports success even though no shape was made, so callers cannot take true to mean
    // that shapes exist.
    EXPECT_TRUE(loose->SerializeXmlWithShape(doc, true));
    EXPECT_TRUE(loose->m_vShapes.empty());
}

}  // namespace layer_test

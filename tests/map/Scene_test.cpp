/*
 * Checks the base scene: its eight layers, reading and writing the scene file, the camera and the
 * preloading of files. A scene is created, attached to a host node so that its layers get nodes,
 * and then filled from XML, either from text through Read or from a file through LoadScene. The
 * camera tests build on an attached scene and follow a point from the camera through the clamped
 * offset to the position of each layer node. The preloading tests need no scene, only a list of
 * file names.
 */
#include "map/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/NavigateMeth.h"
#include "map/SceneTestSupport.h"
#include "map/Shape.h"
#include "support/RecordingFileCache.h"

using cocos2d::CCPoint;
using cocos2d::CCSize;
using kdx_singlebyte::XString;
using scene_test_support::ParseText;
using Tessarine::Camera;
using Tessarine::Layer;
using Tessarine::Scene;

namespace scene_test {

// Creates the scene but leaves it detached, so that tests can look at the bare state first. Most
// attach it themselves before reading anything.
class SceneTest : public scene_test_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene.CreateInstance();
    }
    void TearDown() override {
        // A test may already have released the scene. Otherwise the camera goes first, as it
        // points back at the scene, and the layers are detached before the last reference is
        // dropped.
        if (scene) {
            scene->set_Camera(nullptr);
            scene->DetachScene();
        }
        scene = nullptr;
        SceneFixture::TearDown();
    }

    // The root element's attributes and children, read as a scene file.
    bool Read(const std::string& text) {
        // Returns false both for text that doesn't parse and for a scene that won't read. The true
        // passed to SerializeXml means reading; false writes.
        kdx_singlebyte::XmlParse doc;
        if (!ParseText(doc, text)) return false;
        return scene->SerializeXml(doc, true);
    }

    Layer* layer(int i) { return scene->GetLayer(i); }

    REF<Scene> scene;
};

// Map names come from the server: only plain relative names inside the
// scene folder are opened.
TEST(SceneMapNames, OnlyPlainNamesInsideTheSceneFolder) {
    // Refused are the empty name, absolute paths, any "." or ".." part, empty parts, a trailing
    // slash, backslashes and colons. A name such as "a/../../x" is refused although it starts with
    // a plain folder.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"town1", true},        {"dungeon/cave2", true}, {"", false},          {"/etc/passwd", false},
        {"../rn_profile.xml", false}, {"a/../../x", false}, {"./town1", false},   {"a//b", false},
        {"town1/", false},      {"..\\x", false},         {"c:x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.safe, Scene::IsSafeMapName(c.name)) << c.name;
        // The full path must get the same verdict as the name alone. The empty name becomes
        // "scene/", which is refused too.
        EXPECT_EQ(c.safe, Scene::IsSceneFolderPath(XString("scene/") + c.name)) << c.name;
    }
    EXPECT_FALSE(Scene::IsSceneFolderPath("town1"));
    // Starts with the letters "scene" but not with "scene/", so comparing without the slash would
    // let it through.
    EXPECT_FALSE(Scene::IsSceneFolderPath("scenery/town1"));
}

TEST_F(SceneTest, ConstructorMakesEightLayers) {
    struct Want {
        const char* name;
        float distance;
    };
    // Listed from back to front. The distance sets how fast a layer follows the camera, with 100
    // as full speed; the three main layers share it so that ground, roles and plants stay
    // together.
    const Want want[Scene::kLayerCount] = {
        {"天空层", 10000}, {"远山", 800}, {"云雾", 400}, {"近山", 200},
        {"主层地表", 100}, {"主层角色", 100}, {"主层植物", 100}, {"近景", 25},
    };
    for (int i = 0; i < Scene::kLayerCount; ++i) {
        Layer* l = layer(i);
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l->Name.c_str(), want[i].name) << i;
        EXPECT_EQ(l->Distance, want[i].distance) << i;
        // The index sits in the top byte, so layer 7 has 0x07000000 and a higher index is drawn
        // over a lower one.
        EXPECT_EQ(l->ZOrder, i << 24) << i;
        // Bit 0 of Flags makes the layer visible, and new layers have it set.
        EXPECT_EQ(l->Flags & 1, 1) << i;
        EXPECT_EQ(l->Scale, 1.0f) << i;
        EXPECT_EQ(l->get_WalkTile() != nullptr, i == Scene::kGroundLayer) << i;
        EXPECT_FALSE(l->IsAttached()) << i;
    }
    EXPECT_FALSE(layer(Scene::kGroundLayer)->get_WalkTile()->isVisible());  // a debugging picture
    // An index outside 0 to 7 gives null, so callers with an unchecked index must test the result.
    EXPECT_EQ(layer(-1), nullptr);
    EXPECT_EQ(layer(8), nullptr);
    // These values hold only until a file is read; a missing attribute then overwrites them with
    // zero.
    EXPECT_TRUE(scene->Size.equals(CCSize(1280, 720)));
    EXPECT_TRUE(scene->BattleOrigin.equals(CCPoint(640, 128)));
    // No host until AttachScene, so nothing is drawn yet.
    EXPECT_EQ(scene->GetAttachNode(), nullptr);
}

// Follows the layer nodes through their life. Attaching creates them, detaching only empties them,
// and releasing the scene removes them from the host.
TEST_F(SceneTest, AttachPutsOneLayerNodePerLayerUnderTheHost) {
    scene->AttachScene(host);
    EXPECT_EQ(scene->GetAttachNode(), host);
    ASSERT_EQ(host->getChildrenCount(), 8u);
    for (int i = 0; i < Scene::kLayerCount; ++i) {
        cocos2d::CCLayer* node = layer(i)->GetNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getParent(), host);
        EXPECT_EQ(node->getZOrder(), i << 24);
        EXPECT_TRUE(node->isVisible());
    }
    Tessarine::CCWalkTile* tile = layer(Scene::kGroundLayer)->get_WalkTile();
    EXPECT_EQ(tile->getParent(), layer(Scene::kGroundLayer)->GetNode());
    // The z order counts among the children of the ground layer's node, where this high value puts
    // the grid picture over its siblings.
    EXPECT_EQ(tile->getZOrder(), 0x7FFFFFF);

    // A layer that has its node keeps it: a second host gets nothing.
    cocos2d::CCNode* other = cocos2d::CCNode::create();
    scene->AttachScene(other);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(host->getChildrenCount(), 8u);

    // Detaching empties the layer nodes and keeps them under the host.
    scene->DetachScene();
    EXPECT_EQ(scene->GetAttachNode(), nullptr);
    EXPECT_EQ(host->getChildrenCount(), 8u);
    EXPECT_EQ(layer(Scene::kGroundLayer)->GetNode()->getChildrenCount(), 0u);

    // Releasing the scene takes the layer nodes off the host.
    scene = nullptr;
    EXPECT_EQ(host->getChildrenCount(), 0u);
}

TEST_F(SceneTest, ReadsTheRootAttributes) {
    scene->AttachScene(host);
    // Two numbers may be split by a semicolon, a comma or a space. Whole numbers follow C
    // prefixes, so "0x10" is 16 and "010" is 8. Empty pieces in BattleStages are skipped, so
    // "3;;4;" gives two stages and not four.
    ASSERT_TRUE(Read("<Scene Version=\"3\" Size=\"2000;640\" BattleOrigin=\"10,20\" BornLocation=\"30 40\" "
                     "Classify=\"0x10\" SceneName=\"长安\" MinLevel=\"010\" MaxLevel=\"60\" Music=\"a.mp3\" "
                     "BattleStages=\"3;;4;\"/>"));
    EXPECT_TRUE(scene->Size.equals(CCSize(2000, 640)));
    EXPECT_TRUE(scene->BattleOrigin.equals(CCPoint(10, 20)));
    EXPECT_TRUE(scene->BornLocation.equals(CCPoint(30, 40)));
    EXPECT_EQ(scene->Classify, 16);
    EXPECT_STREQ(scene->SceneName.c_str(), "长安");
    EXPECT_EQ(scene->MinLevel, 8);  // octal
    EXPECT_EQ(scene->MaxLevel, 60);
    EXPECT_STREQ(scene->Music.c_str(), "a.mp3");
    EXPECT_EQ(scene->BattleStages, (std::vector<uint32_t>{3, 4}));

    // Missing attributes read as zero, whatever the constructor set.
    ASSERT_TRUE(Read("<Scene/>"));
    // The size was 2000 by 640 from the read before, so a second read resets what the file leaves
    // out and does not keep old values.
    EXPECT_TRUE(scene->Size.equals(CCSize(0, 0)));
    EXPECT_TRUE(scene->BattleOrigin.equals(CCPoint(0, 0)));
    EXPECT_TRUE(scene->SceneName.IsEmpty());
    EXPECT_TRUE(scene->BattleStages.empty());
}

TEST_F(SceneTest, PointListsTakeNumbersTwoAtATime) {
    struct Case {
        const char* text;
        std::vector<std::pair<long, long>> points;
    };
    // A point is added only when both numbers are there: five numbers give two points, and a
    // single 7 gives none. The semicolon at the end of "1;2;" doesn't start a third number.
    const Case cases[] = {
        {"10;20;30;40;50", {{10, 20}, {30, 40}}},  // the odd last number is dropped
        {"", {}},
        {"7", {}},
        {"1;2;", {{1, 2}}},
        {"-5;x;99999999999;3", {{-5, 0}, {2147483647, 3}}},  // atoi: foreign text 0, saturated
    };
    scene->AttachScene(host);
    for (const Case& c : cases) {
        // The same text goes into both attributes, since ps and area follow the same rules.
        const std::string text = std::string("<Scene ps=\"") + c.text + "\" area=\"" + c.text + "\"/>";
        ASSERT_TRUE(Read(text)) << text;
        for (const std::vector<TPoint<long>>* list : {&scene->ps, &scene->area}) {
            // Fatal, because the loop below indexes the list by the expected length.
            ASSERT_EQ(list->size(), c.points.size()) << c.text;
            for (size_t i = 0; i < c.points.size(); ++i) {
                EXPECT_EQ((*list)[i].x, c.points[i].first) << c.text;
                EXPECT_EQ((*list)[i].y, c.points[i].second) << c.text;
            }
        }
    }
    // Each read starts a fresh list.
    ASSERT_TRUE(Read("<Scene/>"));
    EXPECT_TRUE(scene->ps.empty());
    EXPECT_TRUE(scene->area.empty());
}

TEST_F(SceneTest, LayerElementsByIndex) {
    scene->AttachScene(host);
    // Mixes good elements with an index too high, a negative one, a repeated one and a missing
    // one. None of them makes the read fail.
    ASSERT_TRUE(Read("<Scene Size=\"640,320\">"
                     "<Layer Index=\"1\" Flags=\"1\" Scale=\"0.5\" Distance=\"700\" Background=\"scene/town/ground.png\"/>"
                     "<Layer Index=\"2\" Distance=\"300\"/>"
                     "<Layer Index=\"9\" Flags=\"1\" Distance=\"5\"/>"
                     "<Layer Index=\"-1\" Flags=\"1\" Distance=\"5\"/>"
                     "<Layer Index=\"3\" Flags=\"1\" Distance=\"150\"/>"
                     "<Layer Index=\"3\" Flags=\"1\" Scale=\"3\"/>"
                     "<Layer Flags=\"1\" Scale=\"4\" Distance=\"9000\"/>"
                     "</Scene>"));
    EXPECT_EQ(layer(1)->Scale, 0.5f);
    EXPECT_EQ(layer(1)->Distance, 700.0f);
    EXPECT_TRUE(layer(1)->GetNode()->isVisible());
    // Without "Flags" a layer is hidden, without "Scale" at scale 1.
    EXPECT_EQ(layer(2)->Flags, 0);
    EXPECT_FALSE(layer(2)->GetNode()->isVisible());
    EXPECT_EQ(layer(2)->Scale, 1.0f);
    EXPECT_EQ(layer(2)->Distance, 300.0f);
    // An index given twice reads into the same layer twice.
    EXPECT_EQ(layer(3)->Scale, 3.0f);
    // The second element for layer 3 has no Distance, so the 150 from the first is replaced by 0.
    // Each element sets all the attributes anew and doesn't add to the earlier one.
    EXPECT_EQ(layer(3)->Distance, 0.0f);
    // A missing index is 0; out-of-range indexes leave the layers as made.
    EXPECT_EQ(layer(0)->Distance, 9000.0f);
    // No element names layers 4 to 7, and indexes 9 and -1 must not spill into them, so they keep
    // the constructor's values.
    for (int i = 4; i < Scene::kLayerCount; ++i) {
        EXPECT_EQ(layer(i)->Flags, 1) << i;
        EXPECT_EQ(layer(i)->Scale, 1.0f) << i;
    }
    EXPECT_EQ(layer(7)->Distance, 25.0f);

    // The background sprite sits at the layer's origin, scaled with it.
    cocos2d::CCLayer* node = layer(1)->GetNode();
    ASSERT_EQ(node->getChildrenCount(), 1u);
    cocos2d::CCSprite* background = dynamic_cast<cocos2d::CCSprite*>(node->getChildren()->objectAtIndex(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getZOrder(), 0);
    EXPECT_TRUE(background->getAnchorPoint().equals(CCPoint(0, 0)));
    EXPECT_TRUE(background->getPosition().equals(CCPoint(0, 0)));
    // The sprite takes the layer's Scale of 0.5. The zero anchor and position make it shrink
    // towards the origin and not its middle.
    EXPECT_EQ(background->getScale(), 0.5f);
}

TEST_F(SceneTest, GroundLayerReadsItsWalkTileAndBuildsTheMesh) {
    scene->AttachScene(host);
    // Both layers carry the same walktile element, to show that only layer 4 takes it. Its grid is
    // 3 cells wide and 2 high.
    ASSERT_TRUE(Read("<Scene Size=\"96,64\">"
                     "<Layer Index=\"4\" Flags=\"1\" Scale=\"2\"><walktile Width=\"3\" Height=\"2\">BQAAAA==</walktile></Layer>"
                     "<Layer Index=\"5\" Flags=\"1\"><walktile Width=\"3\" Height=\"2\">BQAAAA==</walktile></Layer>"
                     "</Scene>"));
    Tessarine::CCWalkTile* tile = layer(4)->get_WalkTile();
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->getWidth(), 3u);
    ASSERT_EQ(tile->getHeight(), 2u);
    // Rows come first in this table, so the check reads blocked[y][x] while the tile takes x
    // before y. The blocked cells are (0, 0) and (2, 0).
    const bool blocked[2][3] = {{true, false, true}, {false, false, false}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(tile->isBlocked(x, y), blocked[y][x]) << x << "," << y;
    // The scene's 96 by 64 over 3 by 2 cells gives 32 a side; the layer's scale of 2 makes the
    // tile 64.
    EXPECT_TRUE(tile->getTileSize().equals(CCSize(64, 64)));
    // The navigation mesh exists right after reading and has the grid's size.
    ASSERT_TRUE(layer(4)->get_Navigate());
    EXPECT_EQ(layer(4)->get_Navigate()->GetWidth(), 3);
    EXPECT_EQ(layer(4)->get_Navigate()->GetHeight(), 2);
    // Only the ground layer has a walk tile; the others ignore the element.
    EXPECT_EQ(layer(5)->get_WalkTile(), nullptr);
    EXPECT_FALSE(layer(5)->get_Navigate());

    long x = -1;
    long y = -1;
    // Cells are numbered row by row, so with a width of 3, index 5 is column 5 % 3 = 2 in row 5 /
    // 3 = 1.
    EXPECT_TRUE(scene->GetCellXY(5, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);

    // A ground element without a grid empties it; no cells then (nothing
    // to divide the index by).
    ASSERT_TRUE(Read("<Scene Size=\"96,64\"><Layer Index=\"4\" Flags=\"1\"/></Scene>"));
    // The tile pointer taken before is still good: the second read empties the existing tile and
    // doesn't replace it.
    EXPECT_EQ(tile->getWidth(), 0u);
    ASSERT_TRUE(layer(4)->get_Navigate());
    // The mesh is still there, only with no cells, so a caller has to look at its size as well as
    // for null.
    EXPECT_EQ(layer(4)->get_Navigate()->GetWidth(), 0);
    // Set to -1 first, so the zeros below prove that a failing GetCellXY still writes both
    // outputs.
    x = y = -1;
    EXPECT_FALSE(scene->GetCellXY(5, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Sizes come from the file: whatever they are, loading goes on and the grid
// stays inside the walk tile's caps.
TEST_F(SceneTest, HostileSceneSizesLoad) {
    // Values too large for an integer, negative ones, ones that are no number, a huge grid and an
    // empty one. They run on one scene in turn, so each must also leave it fit for the next read.
    const char* const sizes[] = {"1e30,1e30", "-500,-20", "nan,inf", "131072,131072", "0,0"};
    scene->AttachScene(host);
    for (const char* size : sizes) {
        const std::string text = std::string("<Scene Size=\"") + size + "\"><Layer Index=\"4\" Flags=\"1\"/></Scene>";
        ASSERT_TRUE(Read(text)) << size;
        // The width may come out smaller than the size suggests, but never above kMaxSide, which
        // bounds the memory a file can ask for.
        EXPECT_LE(layer(4)->get_WalkTile()->getWidth(), Tessarine::CCWalkTile::kMaxSide) << size;
    }
}

// Covers the path through a real file: the name is stored, the XML is read, and layers and shapes
// are filled. The values come from the fixture's town.xml.
TEST_F(SceneTest, LoadSceneFromAFile) {
    scene->AttachScene(host);
    ASSERT_TRUE(scene->LoadScene(XString("scene/town/town.xml")));
    EXPECT_STREQ(scene->m_strSceneFile.c_str(), "scene/town/town.xml");
    EXPECT_STREQ(scene->SceneName.c_str(), "长安");
    EXPECT_EQ(scene->MaxLevel, 32);
    EXPECT_EQ(scene->ps.size(), 2u);
    ASSERT_EQ(scene->area.size(), 1u);
    EXPECT_EQ(scene->area[0].x, 100);
    // Two figures; the shape of no known class is skipped.
    Layer* roles = layer(Scene::kRoleLayer);
    ASSERT_EQ(roles->m_vShapes.size(), 2u);
    EXPECT_TRUE(roles->m_vShapes[0]->Location.equals(CCPoint(100, 100)));
    EXPECT_TRUE(roles->m_vShapes[1]->Location.equals(CCPoint(300, 80)));
    // A loaded shape must point back at the layer that holds it.
    EXPECT_EQ(roles->m_vShapes[0]->GetOwnerLayer(), roles);
    EXPECT_FALSE(layer(6)->GetNode()->isVisible());
    EXPECT_EQ(layer(4)->get_WalkTile()->getWidth(), 3u);
}

TEST_F(SceneTest, LoadFailuresLogAndDetach) {
    struct Case {
        const char* path;
        const char* cause;
    };
    // The two ways to fail: a file that can't be loaded, and one that can't be read as XML. Each
    // logs its own cause, and LoadScene then adds a line naming the path.
    const Case cases[] = {
        {"scene/town/none.xml", "LoadXmlFromFile(scene/town/none.xml) failed to load xml file"},
        {"scene/town/broken.xml", "LoadXmlFromFile(scene/town/broken.xml) failed to serialize xml file"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since a failed load detaches it from the host.
        REF<Scene> fresh;
        fresh.CreateInstance();
        fresh->AttachScene(host);
        // Gives the layer node a child, so that the empty node checked at the end is the work of
        // the failed load.
        fresh->GetLayer(0)->set_Background(XString("scene/town/ground.png"));
        ASSERT_EQ(fresh->GetLayer(0)->GetNode()->getChildrenCount(), 1u);
        // Cleared just before the call, so a message left by an earlier case can't satisfy the
        // checks.
        table_test_support::ClearLog();
        EXPECT_FALSE(fresh->LoadScene(XString(c.path))) << c.path;
        // The file name is stored before loading, and a failure doesn't reset it.
        EXPECT_STREQ(fresh->m_strSceneFile.c_str(), c.path);
        EXPECT_TRUE(table_test_support::LogHas(c.cause)) << c.path;
        EXPECT_TRUE(table_test_support::LogHas(std::string("Scene::LoadScene(") + c.path +
                                               ") failed to serialize xml file"))
            << c.path;
        EXPECT_EQ(fresh->GetAttachNode(), nullptr);
        EXPECT_EQ(fresh->GetLayer(0)->GetNode()->getChildrenCount(), 0u);
        // Released before the next case, which takes this scene's layer nodes off the shared host.
        fresh = nullptr;
    }
}

// Writes a loaded scene to an XML tree and reads that tree into a second scene. Comparing the two
// catches an attribute that is written one way and read another.
TEST_F(SceneTest, WritesWhatItReads) {
    scene->AttachScene(host);
    ASSERT_TRUE(scene->LoadScene(XString("scene/town/town.xml")));
    kdx_singlebyte::XmlParse out;
    // The root's name is given by the caller here; SerializeXml fills in the attributes and
    // children.
    out.m_NameText.name = XString("Scene");
    ASSERT_TRUE(scene->SerializeXml(out, false));
    EXPECT_STREQ(out.FindAttribValue("Version").c_str(), "1");
    EXPECT_EQ(out.FindAttrib("ps"), nullptr);  // read only
    EXPECT_EQ(out.FindAttrib("area"), nullptr);
    EXPECT_EQ(out.FindAttrib("BattleStages") != nullptr, true);
    // The cursor for FindNextNode, which moves it along on each call. It has to start at 0, and
    // the loop ends when no further Layer element is left.
    long pos = 0;
    int layers = 0;
    while (kdx_singlebyte::XmlNode* element = out.FindNextNode(pos, "Layer")) {
        // All eight layers are written in index order, so the running count is the expected Index.
        EXPECT_STREQ(element->FindAttribValue("Index").c_str(), std::to_string(layers).c_str());
        EXPECT_EQ(element->FindFirstNode("walktile") != nullptr, layers == Scene::kGroundLayer) << layers;
        ++layers;
    }
    EXPECT_EQ(layers, Scene::kLayerCount);

    REF<Scene> again;
    again.CreateInstance();
    cocos2d::CCNode* otherHost = cocos2d::CCNode::create();
    // Gets its own host, as the first scene's nodes are still under the fixture's. The points in
    // ps and area are not compared later because they are never written.
    again->AttachScene(otherHost);
    ASSERT_TRUE(again->SerializeXml(out, true));
    EXPECT_TRUE(again->Size.equals(scene->Size));
    EXPECT_TRUE(again->BornLocation.equals(scene->BornLocation));
    EXPECT_STREQ(again->SceneName.c_str(), scene->SceneName.c_str());
    EXPECT_EQ(again->BattleStages, scene->BattleStages);
    for (int i = 0; i < Scene::kLayerCount; ++i) {
        EXPECT_EQ(again->GetLayer(i)->Flags, layer(i)->Flags) << i;
        EXPECT_EQ(again->GetLayer(i)->Scale, layer(i)->Scale) << i;
        EXPECT_EQ(again->GetLayer(i)->Distance, layer(i)->Distance) << i;
        EXPECT_STREQ(again->GetLayer(i)->Background.c_str(), layer(i)->Background.c_str()) << i;
        EXPECT_EQ(again->GetLayer(i)->m_vShapes.size(), layer(i)->m_vShapes.size()) << i;
    }
    EXPECT_EQ(again->GetLayer(4)->get_WalkTile()->getBits(), layer(4)->get_WalkTile()->getBits());
    // TearDown only looks after the fixture's scene, so this one is detached here.
    again->DetachScene();
}

// ---- camera ----

class SceneCameraTest : public SceneTest {
protected:
    // Attached from the start, because the offset is worked out from the host's size and the tests
    // read the layer nodes' positions.
    void SetUp() override {
        SceneTest::SetUp();
        scene->AttachScene(host);
    }

    CCPoint NodeAt(int i) { return layer(i)->GetNode()->getPosition(); }
};

TEST_F(SceneCameraTest, CameraStartsAtTheHostsCentre) {
    REF<Camera> camera;
    camera.CreateInstance(scene.get());
    // The middle of the 1280 by 720 host. A camera made without a scene has no host to centre on
    // and starts at the origin.
    EXPECT_TRUE(camera->m_ptPosition.equals(CCPoint(640, 360)));
    EXPECT_EQ(camera->m_pScene, scene.get());
    REF<Camera> loose;
    loose.CreateInstance();
    EXPECT_TRUE(loose->m_ptPosition.equals(CCPoint(0, 0)));
}

TEST_F(SceneCameraTest, OffsetsAreClampedToTheScene) {
    struct Case {
        CCSize size;
        float roleScale;
        CCPoint camera;
        CCPoint offset;
    };
    // The offset is the camera less half the view, so (2000, 900) gives 2000 - 640 = 1360 and 900
    // - 360 = 540. It is held between 0 and the scaled scene size less the view: 4000 - 1280 =
    // 2720 and 1500 - 720 = 780. With a role scale of 2 the limits become 8000 - 1280 = 6720 and
    // 3000 - 720 = 2280. A scene smaller than the view gives 0.
    const Case cases[] = {
        {CCSize(4000, 1500), 1, CCPoint(2000, 900), CCPoint(1360, 540)},
        {CCSize(4000, 1500), 1, CCPoint(100, 100), CCPoint(0, 0)},
        {CCSize(4000, 1500), 1, CCPoint(9000, 9000), CCPoint(2720, 780)},
        {CCSize(4000, 1500), 2, CCPoint(9000, 9000), CCPoint(6720, 2280)},  // the roles layer's scale
        {CCSize(1000, 500), 1, CCPoint(2000, 900), CCPoint(0, 0)},  // smaller than the view
        {CCSize(1000, 500), 1, CCPoint(-50, -50), CCPoint(0, 0)},
    };
    for (const Case& c : cases) {
        scene->Size = c.size;
        layer(Scene::kRoleLayer)->Scale = c.roleScale;
        // GetCameraOffset changes the point in place, so it gets a copy and the case stays as
        // written.
        CCPoint p = c.camera;
        scene->GetCameraOffset(p);
        EXPECT_TRUE(p.equals(c.offset)) << c.camera.x << "," << c.camera.y << " -> " << p.x << "," << p.y;
    }
    // Detached, the point is left as it is.
    scene->DetachScene();
    CCPoint p(2000, 900);
    scene->GetCameraOffset(p);
    EXPECT_TRUE(p.equals(CCPoint(2000, 900)));
}

// A layer node moves by the negated offset times 100 / Distance. For the offset (1360, 540),
// distance 100 gives (-1360, -540), distance 800 an eighth of it, (-170, -67.5), distance 25 four
// times as much, and distance 10000 a hundredth.
TEST_F(SceneCameraTest, LayersMoveByTheirDistance) {
    scene->Size = CCSize(4000, 1500);
    REF<Camera> camera;
    camera.CreateInstance(scene.get());
    camera->m_ptPosition = CCPoint(2000, 900);
    scene->set_Camera(camera.get());
    EXPECT_TRUE(scene->Offset.equals(CCPoint(1360, 540)));
    EXPECT_TRUE(NodeAt(4).equals(CCPoint(-1360, -540)));
    EXPECT_NEAR(NodeAt(0).x, -13.6f, 1e-3);  // the sky hardly moves
    EXPECT_NEAR(NodeAt(0).y, -5.4f, 1e-3);
    EXPECT_TRUE(NodeAt(7).equals(CCPoint(-5440, -2160)));  // the foreground four times as fast
    EXPECT_TRUE(NodeAt(1).equals(CCPoint(-170, -67.5f)));

    // Shaking adds to the offset without changing it.
    scene->set_Shake(CCPoint(10, -10));
    EXPECT_TRUE(scene->Offset.equals(CCPoint(1360, 540)));
    // The shake is added before the sign is turned: -(1360 + 10) = -1370 and -(540 - 10) = -530.
    EXPECT_TRUE(NodeAt(4).equals(CCPoint(-1370, -530)));
    scene->set_Shake(CCPoint(0, 0));

    // The camera moves the layers on the next update only; an unchanged
    // offset moves nothing.
    camera->m_ptPosition = CCPoint(1000, 900);
    EXPECT_TRUE(NodeAt(4).equals(CCPoint(-1360, -540)));
    scene->update(1.0f / 60);
    // The new camera x of 1000 gives the offset 1000 - 640 = 360, and y is unchanged.
    EXPECT_TRUE(NodeAt(4).equals(CCPoint(-360, -540)));
    // Moved away by hand, so that a position still at (7, 7) after the update proves the layers
    // were not touched.
    layer(4)->GetNode()->setPosition(CCPoint(7, 7));
    scene->update(1.0f / 60);
    EXPECT_TRUE(NodeAt(4).equals(CCPoint(7, 7)));
}

TEST_F(SceneCameraTest, LayerWithoutDistanceMovesWithTheCamera) {
    // Neither value may enter 100 / Distance: zero can't be divided by, and -20 would send the
    // layer the opposite way, five times too fast. Both count as full speed, like the ground
    // layer.
    const float distances[] = {0.0f, -20.0f};
    for (float d : distances) {
        layer(2)->Distance = d;
        scene->set_Offset(CCPoint(300, 50));
        EXPECT_TRUE(NodeAt(2).equals(CCPoint(-300, -50))) << d;
        EXPECT_TRUE(NodeAt(2).equals(NodeAt(4))) << d;
    }
}

// ---- preloading ----

using test_support::RecordingFileCache;

class ScenePreloadTest : public SceneTest {
protected:
    void TearDown() override {
        // The shared file utilities outlive this fixture and hold a bare pointer to its cache, so
        // the pointer is cleared before the cache is destroyed. This is needed even when a test
        // fails halfway.
        cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(nullptr);
        SceneTest::TearDown();
    }
    RecordingFileCache cache;
};

TEST_F(ScenePreloadTest, ImagesGoToTheTextureCacheOtherFilesToTheFileCache) {
    cocos2d::CCFileUtils::sharedFileUtils()->setCacheFileUtils(&cache);
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    // The texture cache is shared and may have loads waiting from before, so the test counts from
    // here and not from zero.
    const int pending = textures->getAsyncPendingCount();
    ASSERT_TRUE(Scene::PrepareLoadScene(XString("scene/town/refs.xml")));
    // ground.png and c.jpeg load as textures; the extension test is case-sensitive.
    EXPECT_EQ(textures->getAsyncPendingCount(), pending + 2);
    // Each entry is the path and the mode it was opened with. Only the end of a name decides, so
    // "b.jpeg.ogg" is not an image in spite of its ".jpeg".
    EXPECT_EQ(cache.files,
              (std::vector<std::string>{"effect/a.plist|rb", "scene/town/UPPER.PNG|rb", "sound/b.jpeg.ogg|rb"}));

    // No "Refs", or no file: nothing to prepare.
    cache.files.clear();
    EXPECT_FALSE(Scene::PrepareLoadScene(XString("scene/town/figure_idle.tpxml")));
    EXPECT_FALSE(Scene::PrepareLoadScene(XString("scene/town/none.xml")));
    EXPECT_TRUE(cache.files.empty());
    EXPECT_FALSE(table_test_support::LogHas("LoadXmlFromFile"));  // parsed without error logging
}

TEST_F(ScenePreloadTest, WithoutAFileCacheOnlyImagesAreLoaded) {
    kdx_singlebyte::XmlParse refs;
    // File names stand one to a line, with Windows line ends that must not become part of the
    // name.
    ASSERT_TRUE(ParseText(refs, "<Refs>a.plist\r\nscene/town/ground.png\r\n</Refs>"));
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    const int pending = textures->getAsyncPendingCount();
    // With no file cache set, a.plist is passed over and this is still a success; only the image
    // adds to the pending loads.
    EXPECT_TRUE(Scene::PrepareLoadSceneFromXml(refs));
    EXPECT_EQ(textures->getAsyncPendingCount(), pending + 1);
}

}  // namespace scene_test

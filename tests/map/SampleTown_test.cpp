// The bundle's town as a player enters it: the scene file the map entry
// names, loaded into a town scene with its NPC units, drawn offscreen.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/QMPopulaceUnit.h"

namespace sampletown_test {

using cocos2d::CCPoint;
using Tessarine::Scene;
using Tessarine::SceneWithRole;

// The map entry's scene name and the file it becomes.
const char* const kTownName = "town1";
// Passed to LoadScene without an extension. The NPC test compares navigation entries with
// kTownName instead, so the two names have to change together.
const char* const kTownFile = "scene/town1";
// The pixel probes and the expected scroll depend on this size. With the camera at (640, 320),
// half the width gives 640 - 480 = 160 and half the height gives 320 - 320 = 0.
const int kViewWidth = 960;
const int kViewHeight = 640;

// Reads in binary so the bytes arrive unchanged. A file that can't be opened records a non-fatal
// failure and yields an empty string, so the caller carries on and its own checks see no matches.
std::string BundleText(const std::string& rel) {
    std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/" + rel, std::ios::binary);
    EXPECT_TRUE(in.good()) << rel;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The devserver's data stays out of the bundle.
std::string SourceText(const std::string& rel) {
    std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/../../" + rel, std::ios::binary);
    EXPECT_TRUE(in.good()) << rel;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Records no failure itself, which lets each caller report the missing name in its own message.
bool InBundle(const std::string& rel) {
    return std::ifstream(std::string(TESSARINE_BUNDLE_DIR) + "/" + rel).good();
}

// Every value of the attribute in the text, in order.
std::vector<std::string> Values(const std::string& text, const std::string& attribute) {
    std::vector<std::string> out;
    // The word boundary keeps "File" from matching inside "ActFile". The name goes into the
    // pattern unescaped, so pass plain attribute names. An empty value still matches and is
    // returned as an empty string.
    const std::regex pattern("\\b" + attribute + "=\"([^\"]*)\"");
    // The iterator keeps a pointer to the regex, so pattern has to be a named object that outlives
    // the loop. Group 1 is the text between the quotes.
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) out.push_back((*it)[1]);
    return out;
}

// The figures the town's units wear: each sprite file has the idle and the
// run action, and their animations are in the bundle.
TEST(SampleTownFiles, EveryFigureTheTownsUnitsWearHasItsActions) {
    struct Source {
        const char* table;
        const char* attribute;
        // How often the attribute occurs in the table, repeats included. A record added to the
        // bundle's table has to be counted here too.
        size_t count;
    };
    const Source sources[] = {
        {"db/populaceattribute.xml", "Action", 12},
        {"db/petattribute.xml", "Action", 2},
        {"db/fashionattribute.xml", "ActFile", 12},
    };
    for (const Source& source : sources) {
        const std::vector<std::string> files = Values(BundleText(source.table), source.attribute);
        // Without this count, an attribute that matched nothing would leave the loop below empty
        // and the test would pass without checking a figure.
        EXPECT_EQ(source.count, files.size()) << source.table;
        for (const std::string& file : files) {
            const std::string sprite = BundleText(file);
            std::vector<std::string> names = Values(sprite, "Name");
            // Comparing sets ignores order and repeats but is exact both ways: a missing action
            // fails, and so does an extra one.
            EXPECT_EQ((std::set<std::string>{"待机", "跑"}), std::set<std::string>(names.begin(), names.end())) << file;
            for (const std::string& animation : Values(sprite, "File")) EXPECT_TRUE(InBundle(animation)) << animation;
        }
    }
}

// Each player of the devserver's town wears a costume of its own profession
// and fashion class (no fallback to the first record).
TEST(SampleTownFiles, EveryCostumeTheTownsPlayersWearHasARecord) {
    const std::string fashions = BundleText("db/fashionattribute.xml");
    std::set<std::pair<std::string, std::string>> offered;
    // The two attributes must stand next to each other in this order, one space apart, for a
    // record to be offered. The pairs are compared as text, so "01" would not equal "1".
    const std::regex record("Profession=\"(\\d+)\" FashionClassify=\"(\\d+)\"");
    for (std::sregex_iterator it(fashions.begin(), fashions.end(), record), end; it != end; ++it)
        offered.insert(std::make_pair((*it)[1].str(), (*it)[2].str()));
    const std::string town = SourceText("assets/devserver/town.xml");
    // Other attributes may stand between these two, but profession has to come before fashion.
    // [^>]* can't leave the tag, so values of two players never mix: profession="2" with
    // fashion="3" gives the pair ("2", "3").
    const std::regex player("<player [^>]*profession=\"(\\d+)\"[^>]*fashion=\"(\\d+)\"");
    int worn = 0;
    for (std::sregex_iterator it(town.begin(), town.end(), player), end; it != end; ++it, ++worn)
        EXPECT_TRUE(offered.count(std::make_pair((*it)[1].str(), (*it)[2].str()))) << (*it)[0].str();
    // worn goes up once for each matched player, so a pattern that no longer fits the file fails
    // here instead of passing with nothing compared.
    EXPECT_EQ(3, worn);
}

// The effects the unit presentation names by configuration key or by file.
TEST(SampleTownFiles, EffectsTheUnitsShowAreInTheBundle) {
    kdx_singlebyte::XmlParse config;
    const std::string text = BundleText("config/rn_client.xml");
    // Fatal, because the lookups below need a parsed document.
    ASSERT_NE(nullptr, config.Parse(text.c_str(), static_cast<unsigned long>(text.size())));
    const kdx_singlebyte::XmlNode* root = &config;
    const char* const keys[] = {"Scene/MoveTargetEffect", "DungeonEffect/HaveMissionIndicator",
                                "DungeonEffect/MissionCompleteIndicator", "DungeonEffect/DoingMissionIndicator"};
    for (const char* key : keys) {
        const std::string file = root->FindAttribValueEx(key).c_str();
        // The emptiness test comes first because an empty name would ask for the bundle folder
        // itself, which a file stream can open on some platforms.
        EXPECT_TRUE(!file.empty() && InBundle(file)) << key << " -> " << file;
    }
    std::vector<std::string> files = {"fx/vip/vip1.tpxml", "fx/vip/vip2.tpxml"};
    for (int stars = 1; stars <= 5; ++stars) files.push_back("fx/role/common/" + std::to_string(stars) + "xing.tpxml");
    for (int vip = 0; vip <= 10; ++vip) files.push_back("icon/vip/v" + std::to_string(vip) + ".png");
    // Only the vip values that occur in the devserver's town need a ring picture, unlike the icons
    // above, which are required for the whole range v0 to v10.
    for (const std::string& file : Values(SourceText("assets/devserver/town.xml"), "vip"))
        files.push_back("ui/image/vip/ring_" + file + ".png");
    for (const std::string& file : files) EXPECT_TRUE(InBundle(file)) << file;
}

// Holds what the tests share: the renderer, the NPC table taken from the bundle and the town.
// SetUp doesn't load the town; each test calls Enter first.
class SampleTownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks town before using it.
        ASSERT_TRUE(renderer.start(kViewWidth, kViewHeight, kViewWidth, kViewHeight)) << "no offscreen GL context";
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        npcs.reset(new table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>(
            Tessarine::theAtt.m_PopulaceAttribute, BundleText("db/populaceattribute.xml")));
        Tessarine::PopulaceFunctionEffector::RegisterEffectors();
        // Name labels come from the bundle's shared control templates.
        Tessarine::UIXMLMgr::purgeData();
    }
    void TearDown() override {
        // The order matters: the town lets go of its camera, units and node while the rest still
        // stands, and is then dropped before the table swap that its NPC records come from.
        if (town) {
            town->set_Camera(nullptr);
            town->DeleteAllUnit();
            town->DetachScene();
        }
        town = nullptr;
        npcs.reset();
        Tessarine::UIXMLMgr::purgeData();
        // Dropping cached textures frees GL objects, so it has to happen before the renderer is
        // stopped.
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        renderer.stop();
        cocos2d::CCFileUtils::purgeFileUtils();
    }

    void Enter() {
        cocos2d::CCScene* stage = cocos2d::CCScene::create();
        // Not retained: create() returns an autoreleased node, and the stage keeps it alive as its
        // child.
        host = cocos2d::CCLayer::create();
        host->setContentSize(cocos2d::CCSize(kViewWidth, kViewHeight));
        stage->addChild(host);
        cocos2d::CCDirector::sharedDirector()->runWithScene(stage);
        // runWithScene only queues the stage. This frame makes it the running scene before the
        // town is attached to its layer.
        renderer.runFrames(1);
        town.CreateInstance(true);
        town->AttachScene(host);
        ASSERT_TRUE(town->LoadScene(kdx_singlebyte::XString(kTownFile)));
    }

    // Steps frames of zero time, so animations don't advance while textures arrive. The loop is
    // bounded, and the count is read again at the end, so running out of tries returns false
    // instead of hanging.
    bool DeliverTextures() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 100000 && cache->getAsyncPendingCount() > 0; ++i) {
            renderer.runFrames(1, 0.0f);
            std::this_thread::yield();
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // Declared first, so it is destroyed after the members below.
    render_test_support::OffscreenRenderer renderer;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute>> npcs;
    cocos2d::CCLayer* host = nullptr;
    REF<SceneWithRole> town;
};

TEST_F(SampleTownTest, LayersAndWalkGridCoverTheStreet) {
    Enter();
    EXPECT_EQ(1440.0f, town->Size.width);
    EXPECT_EQ(720.0f, town->Size.height);
    // Sky, far hills, ground and foreground have pictures; the rest none.
    for (int i = 0; i < Scene::kLayerCount; ++i) {
        const bool drawn = i == 0 || i == 1 || i == Scene::kGroundLayer || i == 7;
        EXPECT_EQ(drawn, !town->GetLayer(i)->Background.IsEmpty()) << "layer " << i;
    }

    Tessarine::CCWalkTile* grid = town->GetLayer(Scene::kGroundLayer)->get_WalkTile();
    ASSERT_NE(nullptr, grid);
    // Cells are 32 points wide and high: 45 * 32 = 1440 covers the full width, while 22 * 32 = 704
    // leaves the top 16 points of the 720 without a row.
    ASSERT_EQ(45u, grid->getWidth());
    ASSERT_EQ(22u, grid->getHeight());
    struct Spot {
        const char* what;
        CCPoint at;
        bool free;
    };
    // Where the devserver places the hero, its NPCs and players, and off the street.
    const Spot spots[] = {
        {"hero's entry", CCPoint(560, 285), true},   {"shopkeeper", CCPoint(560, 335), true},
        {"teleporter", CCPoint(845, 335), true},     {"walker's round", CCPoint(440, 330), true},
        {"passer", CCPoint(900, 300), true},         {"rich player", CCPoint(900, 185), true},
        {"world-boss gate", CCPoint(275, 335), true}, {"back from the world boss", CCPoint(1000, 260), true},
        {"talking to the front row", CCPoint(740, 105), true},
        {"grass in front", CCPoint(400, 40), false}, {"houses behind", CCPoint(400, 500), false},
        {"sky", CCPoint(1400, 700), false},
    };
    // The casts drop the fraction, so the hero's entry (560, 285) falls in cell (17, 8) and the
    // sky spot (1400, 700) in cell (43, 21), still inside the grid.
    for (const Spot& s : spots)
        EXPECT_EQ(s.free, !grid->isBlocked(static_cast<uint32_t>(s.at.x / 32), static_cast<uint32_t>(s.at.y / 32)))
            << s.what;
}

TEST_F(SampleTownTest, NpcUnitsStandWhereTheirRecordsSay) {
    Enter();
    ASSERT_EQ(2u, town->m_Populaces.size());
    const char* const guids[] = {"4C000001-0000-0000-0000-000000000001", "4C000002-0000-0000-0000-000000000002"};
    for (const char* text : guids) {
        const _GUID guid = table_test_support::ParseGuid(text);
        const Tessarine::PopulaceAttribute* record =
            Tessarine::theAtt.m_PopulaceAttribute.FindAttributeByGuid(guid);
        ASSERT_NE(nullptr, record) << text;
        // Its navigation entry for this town is where the scene places it.
        const Tessarine::PopulaceNavigate* here = nullptr;
        // There is no break, so if several entries named this town the last one would be used.
        for (const Tessarine::PopulaceNavigate& n : record->Navigates)
            if (n.Scene == kdx_singlebyte::XString(kTownName)) here = &n;
        ASSERT_NE(nullptr, here) << text;
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc =
            town->FindPopulaceUnit(guid, here->Location.x, here->Location.y);
        ASSERT_TRUE(npc) << text;
        const Tessarine::PopulaceAttribute* own = npc->GetPopulaceAttribute();
        ASSERT_NE(nullptr, own);
        EXPECT_EQ(record->ID, own->ID);
        const Tessarine::ActionShape* body = npc->GetActionShape();
        ASSERT_NE(nullptr, body);
        EXPECT_TRUE(body->get_Location().equals(here->Location)) << table_test_support::Text(body->get_Location());
        // Ensures that the sprite comparison below can't succeed just because both names are
        // empty.
        EXPECT_FALSE(record->Action.IsEmpty());
        EXPECT_EQ(record->Action, body->get_SpriteFile()) << text;
        EXPECT_EQ(record->ActName, body->get_ActName()) << text;
    }
}

TEST_F(SampleTownTest, DrawsTheStreetWithItsNpcs) {
    Enter();
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(town.get());
    camera->m_ptPosition = CCPoint(640, 320);
    town->set_Camera(camera.get());
    town->update(1.0f / 60);
    ASSERT_TRUE(DeliverTextures());
    // These frames come after the last texture has been delivered, so the picture read back is
    // drawn with them.
    renderer.runFrames(30);
    ASSERT_TRUE(renderer.readPixels());
    ASSERT_TRUE(renderer.saveScreenshot("SampleTown", "street"));
    // The camera stops at the town's edges: 480 across, none upwards.
    EXPECT_TRUE(town->Offset.equals(CCPoint(160, 0))) << table_test_support::Text(town->Offset);
    using render_test_support::OffscreenRenderer;
    // Sky between the hills at the top, a house's wall, the paved street
    // beside the shopkeeper.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(480, 636), cocos2d::ccc4(106, 158, 221, 255), 6));
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(150, 420), cocos2d::ccc4(220, 205, 175, 255), 4));
    // The shopkeeper stands at (560, 335) of the town, the view starts 160 in.
    const CCPoint shopkeeper(560 - 160, 335);
    // The view starts 160 in, so the shopkeeper is at x 400 and this probe at 340, which is (500,
    // 250) in the town. Heights need no shift because the offset upwards is 0.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(shopkeeper.x - 60, 250),
                                             cocos2d::ccc4(185, 178, 165, 255), 4));
    // The shopkeeper's green coat, about 60 points above his feet.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(shopkeeper.x, shopkeeper.y + 60),
                                             cocos2d::ccc4(60, 150, 90, 255), 4));
}

}  // namespace sampletown_test

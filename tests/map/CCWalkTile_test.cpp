/*
 * Tests a grid of blocked and free tiles kept as packed bits: how it is read from and written to
 * XML, resized, queried and drawn as a debug picture. MakeTile turns rows of text into a tile and
 * Picture turns a tile back into rows, so that grids compare as strings. Loading and storing both
 * go through SerializeXml, whose flag picks the direction. The drawing tests check the vertex
 * lists without a GL context; the last test renders a scene offscreen and samples its pixels.
 */
#include "map/CCWalkTile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WalkTileTestSupport.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCDrawingPrimitives.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"

using Tessarine::CCWalkTile;
using walktile_test_support::MakeTile;
using walktile_test_support::NewTile;
using walktile_test_support::Picture;
using walktile_test_support::TileRef;

namespace ccwalktile_test {

// One string per grid row, row 0 first: '#' is a blocked tile, '.' a free one, and the index in
// the string is x.
typedef std::vector<std::string> Rows;

// Loads a "walktile" element from its XML text into the tile.
void LoadXml(CCWalkTile& tile, const char* xml) {
    kdx_singlebyte::XmlParse doc;
    // A failed ASSERT leaves this helper alone, not the calling test, which goes on with the tile
    // as it was.
    ASSERT_NE(doc.Parse(xml, static_cast<unsigned long>(-1)), nullptr) << xml;
    EXPECT_TRUE(tile.SerializeXml(doc, true));
}

std::string Text(const kdx_singlebyte::XmlNode& node) {
    return node.m_NameText.value.c_str();
}

std::string Attrib(const kdx_singlebyte::XmlNode& node, const char* name) {
    const kdx_singlebyte::XString* value = node.FindAttrib(name);
    return value ? value->c_str() : "<absent>";
}

// The text holds the bytes 05 00 00 00, the little-endian word 5. Bits 0 and 2 are set, which are
// tiles (0, 0) and (2, 0), as the bit index is y * Width + x.
TEST(CCWalkTileXmlTest, BitsAreReadLeastSignificantFirst) {
    TileRef tile = NewTile();
    LoadXml(*tile, "<walktile Width=\"3\" Height=\"2\">BQAAAA==</walktile>");
    EXPECT_EQ(tile->getWidth(), 3u);
    EXPECT_EQ(tile->getHeight(), 2u);
    ASSERT_EQ(tile->getBits().size(), 1u);
    EXPECT_EQ(tile->getBits()[0], 5u);
    EXPECT_EQ(Picture(*tile), (Rows{"#.#", "..."}));
}

// In the second case the wall sits at bits 5, 15 and 25 of a grid 10 wide, so the first word is
// 0x02008020, stored low byte first as 20 80 00 02. The 40 tiles need a second word, which is
// zero.
TEST(CCWalkTileXmlTest, StoreAndLoadRoundTrip) {
    struct Case {
        Rows rows;
        const char* text;  // null: not checked
    };
    const Case cases[] = {
        {{"#.#", "..."}, "BQAAAA=="},
        // A wall at x = 5 with a gap in the last row: two words.
        {{".....#....", ".....#....", ".....#....", ".........."}, "IIAAAgAAAAA="},
        // A blocked ring: words 0x818181FF and 0xFF818181.
        {{"########", "#......#", "#......#", "#......#", "#......#", "#......#", "#......#", "########"},
         "/4GBgYGBgf8="},
        // Bits on both sides of a word boundary.
        {{"#..............................##"}, nullptr},
    };
    for (const Case& c : cases) {
        TileRef tile = MakeTile(c.rows);
        kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("walktile"));
        EXPECT_TRUE(tile->SerializeXml(node, false));
        EXPECT_EQ(Attrib(node, "Width"), std::to_string(c.rows[0].size()));
        EXPECT_EQ(Attrib(node, "Height"), std::to_string(c.rows.size()));
        if (c.text) {
            EXPECT_EQ(Text(node), c.text);
        }

        TileRef again = NewTile();
        EXPECT_TRUE(again->SerializeXml(node, true));
        EXPECT_EQ(Picture(*again), c.rows);
        // Picture shows the tiles inside the grid; comparing the words also covers the unused bits
        // after the last tile.
        EXPECT_EQ(again->getBits(), tile->getBits());
    }
}

TEST(CCWalkTileXmlTest, EmptyGridWritesNeitherSizeNorText) {
    TileRef tile = NewTile();
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("walktile"));
    EXPECT_TRUE(tile->SerializeXml(node, false));
    EXPECT_TRUE(node.m_Attribs.empty());
    EXPECT_EQ(Text(node), "");
}

// Rows are packed without padding: the given word covers x = 0 to 31 of row 0, while x = 32 to 39
// are the low 8 bits of the second word.
TEST(CCWalkTileXmlTest, TextShorterThanTheGridLeavesTheRestFree) {
    // 40 x 2 tiles take three words; the text gives one (all bits set).
    const char* xml = "<walktile Width=\"40\" Height=\"2\">/////w==</walktile>";
    const Rows expected = {std::string(32, '#') + std::string(8, '.'), std::string(40, '.')};
    // The second start matters because a resize to the same size leaves the tiles alone. Loading
    // has to clear the old bits, or the blocked tiles behind the first word would survive.
    const Rows before[] = {
        {},                                            // a fresh tile
        {std::string(40, '#'), std::string(40, '#')},  // the same size, all blocked
    };
    for (const Rows& rows : before) {
        TileRef tile = MakeTile(rows);
        LoadXml(*tile, xml);
        EXPECT_EQ(tile->getBits().size(), 3u);
        EXPECT_EQ(Picture(*tile), expected) << rows.size();
    }
}

TEST(CCWalkTileXmlTest, TextLongerThanTheGridIsCut) {
    TileRef tile = NewTile();
    // Eight bytes of ones for a grid of one word.
    LoadXml(*tile, "<walktile Width=\"3\" Height=\"2\">//////////8=</walktile>");
    ASSERT_EQ(tile->getBits().size(), 1u);
    // The word is taken whole: the grid uses bits 0 to 5, and the 26 bits above them stay set
    // without showing in the picture.
    EXPECT_EQ(tile->getBits()[0], 0xFFFFFFFFu);
    EXPECT_EQ(Picture(*tile), (Rows{"###", "###"}));
}

// The sides are limited first, then the number of tiles: 4096 x 256 comes to 1048576, the same
// count as the 1024 x 1024 grid that passes uncut.
TEST(CCWalkTileXmlTest, SizesAreCapped) {
    struct Case {
        const char* xml;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {"<walktile Width=\"100000\" Height=\"2\"/>", CCWalkTile::kMaxSide, 2},
        // The whole grid is capped as well: the height gives way.
        {"<walktile Width=\"4096\" Height=\"4096\"/>", 4096, 256},
        {"<walktile Width=\"1024\" Height=\"1024\"/>", 1024, 1024},
        {"<walktile Width=\"2\" Height=\"4097\"/>", 2, CCWalkTile::kMaxSide},
        // A negative number wraps to the largest unsigned one.
        {"<walktile Width=\"-1\" Height=\"1\">AQ==</walktile>", CCWalkTile::kMaxSide, 1},
        {"<walktile Width=\"4096\" Height=\"3\"/>", 4096, 3},
        {"<walktile>AQAAAA==</walktile>", 0, 0},
        {"<walktile Width=\"5\"/>", 5, 0},
    };
    for (const Case& c : cases) {
        TileRef tile = NewTile();
        LoadXml(*tile, c.xml);
        EXPECT_EQ(tile->getWidth(), c.width) << c.xml;
        EXPECT_EQ(tile->getHeight(), c.height) << c.xml;
        EXPECT_EQ(tile->getBits().size(), (static_cast<uint64_t>(c.width) * c.height + 31) / 32) << c.xml;
    }

    TileRef tile = NewTile();
    tile->setTiles(100000, 100000, true, false);
    EXPECT_EQ(tile->getWidth(), CCWalkTile::kMaxSide);
    EXPECT_EQ(tile->getHeight(), CCWalkTile::kMaxTiles / CCWalkTile::kMaxSide);
    EXPECT_EQ(tile->getBits().size(), CCWalkTile::kMaxTiles / 32u);
}

// In the reshape case bits 0 and 4 are set in the 3 x 2 grid. Tile (1, 1) has to move to bit 3 of
// the 2 x 3 grid; a plain copy of the word would leave it at bit 4, which is tile (0, 2) there.
TEST(CCWalkTileGridTest, SetTilesKeepsTheCommonRectangleByPosition) {
    struct Case {
        const char* what;
        Rows before;
        uint32_t width;
        uint32_t height;
        bool keep;
        Rows after;
    };
    // The keep flag counts when the size changes: at the same size the tiles stay although keep is
    // false.
    const Case cases[] = {
        {"grow", {"#..", ".#."}, 4, 3, true, {"#...", ".#..", "...."}},
        {"shrink", {"#..#", ".#..", "..##"}, 2, 2, true, {"#.", ".#"}},
        // Same number of tiles, other shape: copied by (x, y), not by bit.
        {"reshape", {"#..", ".#."}, 2, 3, true, {"#.", ".#", ".."}},
        {"no keep", {"#..", ".#."}, 4, 3, false, {"....", "....", "...."}},
        {"same size", {"#..", ".#."}, 3, 2, false, {"#..", ".#."}},
        {"to empty", {"#..", ".#."}, 0, 5, true, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        TileRef tile = MakeTile(c.before);
        tile->setTiles(c.width, c.height, c.keep, false);
        EXPECT_EQ(tile->getWidth(), c.width) << c.what;
        EXPECT_EQ(tile->getHeight(), c.height) << c.what;
        EXPECT_EQ(Picture(*tile), c.after) << c.what;
    }
}

// The range has to be checked per axis. In a 2 x 2 grid (2, 0) would work out to index 2, the
// blocked tile (0, 1), and an unchecked read would report a wall. Likewise (0, 2) would be bit 4,
// which the word has room for, so the final 0xF shows that the write was dropped.
TEST(CCWalkTileGridTest, BlockedTilesOutsideTheGridAreFree) {
    TileRef tile = MakeTile({"##", "##"});
    tile->setBlocked(2, 0, true);
    tile->setBlocked(0, 2, true);
    EXPECT_FALSE(tile->isBlocked(2, 0));
    EXPECT_FALSE(tile->isBlocked(0, 2));
    EXPECT_FALSE(tile->isBlocked(0xFFFFFFFFu, 0));
    EXPECT_EQ(tile->getBits()[0], 0xFu);
}

TEST(CCWalkTileDrawingTest, LinesAndCrosses) {
    struct Case {
        Rows rows;
        cocos2d::CCSize tile;
        int thinVertices;
        size_t allVertices;
        int marks;
    };
    const Case cases[] = {
        // Rows 1, 2 and columns 1, 2, 4 thin; row 0 and columns 0, 3 thick.
        {{".#..", "...."}, cocos2d::CCSize(32, 32), 10, 16, 1},
        // Lines 1, 2, 4, 5 thin each way; 0, 3, 6 thick each way.
        {{"#.....", "......", "......", "......", "......", ".....#"}, cocos2d::CCSize(10, 20), 16, 28, 2},
        {{}, cocos2d::CCSize(32, 32), 0, 4, 0},
    };
    for (const Case& c : cases) {
        TileRef tile = MakeTile(c.rows);
        tile->setTileSize(c.tile, true);
        EXPECT_EQ(tile->getThinLineVertexCount(), c.thinVertices) << c.rows.size();
        EXPECT_EQ(tile->getLines().size(), c.allVertices) << c.rows.size();
        EXPECT_EQ(tile->getTileMarkCount(), c.marks) << c.rows.size();
        EXPECT_EQ(tile->getTileMarks().size(), static_cast<size_t>(c.marks) * 4) << c.rows.size();
    }

    TileRef tile = MakeTile({".#..", "...."});
    tile->setTileSize(cocos2d::CCSize(32, 32), true);
    struct Vertex {
        size_t index;
        float x;
        float y;
    };
    const std::vector<cocos2d::ccVertex2F>& lines = tile->getLines();
    // Thin lines come before thick ones, and rows before columns in both groups: vertices 0 to 3
    // are thin rows, 4 to 9 thin columns, 10 and 11 the thick row, 12 to 15 the thick columns.
    const Vertex expectedLines[] = {
        {0, 0, 32},  {1, 128, 32},  // first thin row line
        {4, 32, 0},  {5, 32, 64},   // first thin column line
        {10, 0, 0},  {11, 128, 0},  // the thick row line
        {14, 96, 0}, {15, 96, 64},  // the last thick column line
    };
    for (const Vertex& v : expectedLines) {
        EXPECT_FLOAT_EQ(lines[v.index].x, v.x) << v.index;
        EXPECT_FLOAT_EQ(lines[v.index].y, v.y) << v.index;
    }
    // Half a tile wide cross centred on tile (1, 0).
    const std::vector<cocos2d::ccVertex2F>& marks = tile->getTileMarks();
    // Tile (1, 0) spans x 32 to 64 and y 0 to 32, so its centre is (48, 16). The cross reaches a
    // quarter of a tile, 8, to either side.
    const Vertex expectedMarks[] = {{0, 40, 8}, {1, 56, 24}, {2, 40, 24}, {3, 56, 8}};
    for (const Vertex& v : expectedMarks) {
        EXPECT_FLOAT_EQ(marks[v.index].x, v.x) << v.index;
        EXPECT_FLOAT_EQ(marks[v.index].y, v.y) << v.index;
    }

    // A new tile size rebuilds the picture only when asked to.
    tile->setTileSize(cocos2d::CCSize(16, 16), false);
    EXPECT_FLOAT_EQ(tile->getLines()[1].x, 128);
    tile->fillLines();
    EXPECT_FLOAT_EQ(tile->getLines()[1].x, 64);
}

TEST(CCWalkTileDrawingTest, CleanupEmptiesGridAndPicture) {
    TileRef tile = MakeTile({"#..", ".#."});
    tile->setTileSize(cocos2d::CCSize(32, 32), true);
    ASSERT_FALSE(tile->getLines().empty());
    tile->cleanup();
    EXPECT_EQ(tile->getWidth(), 0u);
    EXPECT_EQ(tile->getHeight(), 0u);
    EXPECT_TRUE(tile->getBits().empty());
    EXPECT_TRUE(tile->getLines().empty());
    EXPECT_TRUE(tile->getTileMarks().empty());
    EXPECT_EQ(tile->getThinLineVertexCount(), 0);
    EXPECT_EQ(tile->getTileMarkCount(), 0);
    // Without a GL context drawing does nothing.
    tile->draw();
}

TEST(CCWalkTileDrawingTest, CreateGivesAnEmptyAutoreleasedTile) {
    // The tile belongs to the autorelease pool, as its count of 1 shows, so the test keeps a plain
    // pointer and does not release it.
    CCWalkTile* tile = CCWalkTile::create();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getWidth(), 0u);
    EXPECT_EQ(tile->getTileSize().width, 0);
    EXPECT_EQ(tile->getTileSize().height, 0);
    EXPECT_EQ(tile->autoreleaseCount(), 1u);
}

// If start fails in SetUp, gtest skips the test body but still runs TearDown, so stop is also
// called after a failed start.
class WalkTileRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_renderer.start(320, 240, 320, 240)) << "no offscreen GL ES 2.0 context";
    }
    void TearDown() override {
        m_renderer.stop();
        // The drawing set-up and colour are global and would carry over into the next test, so
        // both are reset.
        cocos2d::ccDrawFree();
        cocos2d::ccDrawColor4B(0xFFFFFFFFu);
    }
    bool at(int x, int y, const cocos2d::ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(m_renderer.pixelAt(x, y), want, 3);
    }

    render_test_support::OffscreenRenderer m_renderer;
};

TEST_F(WalkTileRenderTest, DebugGridShowsLinesCrossesAndStrip) {
    const cocos2d::ccColor4B background = {30, 40, 90, 255};
    const cocos2d::ccColor4B green = {0, 255, 0, 255};
    const cocos2d::ccColor4B cyan = {0, 255, 255, 255};
    const cocos2d::ccColor4B red = {255, 0, 0, 255};
    const cocos2d::ccColor4B magenta = {255, 0, 255, 255};

    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    scene->addChild(cocos2d::CCLayerColor::create(background));
    CCWalkTile* tile = CCWalkTile::create();
    tile->setTiles(8, 6, false, false);
    tile->setBlocked(2, 1, true);
    tile->setBlocked(5, 3, true);
    tile->setBlocked(0, 5, true);
    tile->setTileSize(cocos2d::CCSize(32, 32), true);
    // A strip through free tiles.
    tile->getStrip() = {cocos2d::vertex2(96, 112), cocos2d::vertex2(144, 112), cocos2d::vertex2(144, 144)};
    // Half a pixel in, so that lines run through pixel centres.
    tile->setPosition(cocos2d::CCPoint(20.5f, 20.5f));
    scene->addChild(tile);

    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("WalkTile", "debug_grid"));

    EXPECT_TRUE(at(5, 5, background));
    EXPECT_TRUE(at(300, 230, background));
    // Thin row line 1 (y = 32): one pixel high.
    EXPECT_TRUE(at(68, 52, green));
    EXPECT_TRUE(at(68, 54, background));
    EXPECT_TRUE(at(68, 50, background));
    // Thick row line 0: three pixels high.
    EXPECT_TRUE(at(68, 19, cyan));
    EXPECT_TRUE(at(68, 20, cyan));
    EXPECT_TRUE(at(68, 21, cyan));
    EXPECT_TRUE(at(68, 23, background));
    // Thick column line 3 (x = 96), between row lines.
    EXPECT_TRUE(at(116, 40, cyan));
    // The cross on tile (2, 1): both diagonals meet at the tile's centre.
    EXPECT_TRUE(at(100, 68, red));
    // These three points lie 4 off the centre (80, 48) on both axes, inside the cross's reach of
    // 8; the first is on one diagonal, the other two on the other.
    EXPECT_TRUE(at(96, 64, red));
    EXPECT_TRUE(at(104, 64, red));
    EXPECT_TRUE(at(96, 72, red));
    // Free tile (3, 1) has none.
    EXPECT_TRUE(at(132, 68, background));
    // The strip.
    EXPECT_TRUE(at(140, 132, magenta));
    EXPECT_TRUE(at(164, 150, magenta));
}

}  // namespace ccwalktile_test

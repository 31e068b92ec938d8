#include "map/NavigateMeth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "WalkTileTestSupport.h"
#include "map/CCWalkTile.h"

using Tessarine::NavigateMeth;
using Tessarine::RNLine2;
using Tessarine::RNVector2;
using Tessarine::Quadrilateral::Edge;
using Tessarine::Quadrilateral::Location;
using Tessarine::Quadrilateral::Node;
using walktile_test_support::MakeTile;
using walktile_test_support::TileRef;

namespace navigatemeth_test {

typedef std::vector<std::string> Rows;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Wall at x = 2 with a gap in the last row: one group of 21 cells.
const Rows kGapWall = {
    "..#...",
    "..#...",
    "..#...",
    "......",
};

// Left 20 cells, middle 20 cells, and a right pocket of 12 cells.
const Rows kThreeRegions = {
    ".....#.....#...",
    ".....#.....#...",
    ".....#.....#...",
    ".....#.....#...",
};

// A mesh built from a picture (the tile is released after the build).
class MeshTest : public ::testing::Test {
protected:
    void Build(const Rows& rows) {
        TileRef tile = MakeTile(rows);
        EXPECT_EQ(m_mesh.Build(*tile), 1);
    }
    Location At(float x, float y) const {
        Location out{};
        EXPECT_TRUE(m_mesh.Pick(RNVector2<float>(x, y), out));
        return out;
    }
    signed char Find(float fx, float fy, float tx, float ty, uint32_t maxOpen = 512) {
        return m_mesh.FindPath(At(fx, fy), At(tx, ty), maxOpen);
    }
    const std::vector<Node>& Path() const { return m_mesh.GetPath(); }

    // The groups as a picture: '#' blocked, '-' other cells of group -1,
    // digits the group numbers.
    Rows Groups(const Rows& rows) const {
        Rows out;
        for (int32_t y = 0; y < m_mesh.GetHeight(); ++y) {
            std::string row;
            for (int32_t x = 0; x < m_mesh.GetWidth(); ++x) {
                const int32_t group = m_mesh.GetPolygon(x + y * m_mesh.GetWidth())->group;
                row += rows[y][x] == '#' ? '#' : group < 0 ? '-' : static_cast<char>('0' + group);
            }
            out.push_back(row);
        }
        return out;
    }

    // Consecutive edge nodes share a cell, and each lies on its edge.
    void ExpectConnectedChain() const {
        const std::vector<Node>& path = Path();
        for (size_t i = 0; i < path.size(); ++i) {
            const std::optional<Edge> e = m_mesh.GetEdge(path[i].edge);
            if (!e) continue;
            EXPECT_EQ(e->tag & 0xFF000000u, 0u) << i;
            if (i + 1 < path.size() && path[i + 1].edge >= 0) {
                const std::optional<Edge> n = m_mesh.GetEdge(path[i + 1].edge);
                ASSERT_TRUE(n) << i;
                const bool shared = e->polygons[0] == n->polygons[0] || e->polygons[0] == n->polygons[1] ||
                                    e->polygons[1] == n->polygons[0] || e->polygons[1] == n->polygons[1];
                EXPECT_TRUE(shared) << i;
            }
        }
    }

    NavigateMeth m_mesh;
};

TEST_F(MeshTest, BuildLaysOutCellsAndEdges) {
    Build({"..#", "..."});
    ASSERT_EQ(m_mesh.GetWidth(), 3);
    ASSERT_EQ(m_mesh.GetHeight(), 2);

    struct Cell {
        int32_t index;
        int32_t edges[4];
        uint32_t tag;
    };
    const Cell cells[] = {
        {0, {0, 1, 3, 6}, 0},
        {2, {4, 5, -1, 10}, 0x80000000u},  // last column
        {4, {8, 9, 11, -1}, 0},            // last row
        {5, {10, 11, -1, -1}, 0},
    };
    for (const Cell& c : cells) {
        const std::optional<Tessarine::Quadrilateral::Polygon> p = m_mesh.GetPolygon(c.index);
        ASSERT_TRUE(p);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p->edges[i], c.edges[i]) << c.index << " " << i;
        EXPECT_EQ(p->tag, c.tag) << c.index;
    }

    struct EdgeCase {
        int32_t index;
        int32_t polygons[2];
        uint32_t tag;
        float ox, oy, dx, dy;
    };
    const EdgeCase edges[] = {
        {0, {-1, 0}, 0, 0.5f, 0.0f, 0.5f, 0.0f},
        {1, {-1, 0}, 0, 0.0f, 0.5f, 0.0f, 0.5f},
        // The edge between cells 1 and 2 carries the flag of its owner 2.
        {5, {1, 2}, 0x80000000u, 2.0f, 0.5f, 0.0f, 0.5f},
        // ... and the one between 2 and 5 that of 5.
        {10, {2, 5}, 0, 2.5f, 1.0f, 0.5f, 0.0f},
        {9, {3, 4}, 0, 1.0f, 1.5f, 0.0f, 0.5f},
    };
    for (const EdgeCase& c : edges) {
        const std::optional<Edge> e = m_mesh.GetEdge(c.index);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->polygons[0], c.polygons[0]) << c.index;
        EXPECT_EQ(e->polygons[1], c.polygons[1]) << c.index;
        EXPECT_EQ(e->tag, c.tag) << c.index;
        EXPECT_FLOAT_EQ(e->line.ox, c.ox) << c.index;
        EXPECT_FLOAT_EQ(e->line.oy, c.oy) << c.index;
        EXPECT_FLOAT_EQ(e->line.dx, c.dx) << c.index;
        EXPECT_FLOAT_EQ(e->line.dy, c.dy) << c.index;
    }
    EXPECT_FALSE(m_mesh.GetEdge(12));
    EXPECT_FALSE(m_mesh.GetEdge(-1));
    EXPECT_FALSE(m_mesh.GetPolygon(6));
    EXPECT_FALSE(m_mesh.GetPolygon(-1));
}

TEST_F(MeshTest, GroupsOfSixteenCellsOrFewerAreMinusOne) {
    struct Case {
        const char* what;
        Rows rows;
        Rows groups;
        int32_t count;
    };
    const Case cases[] = {
        {"gap joins", kGapWall, {"00#000", "00#000", "00#000", "000000"}, 1},
        {"left 16 cells, right 20",
         {"....#.....", "....#.....", "....#.....", "....#....."},
         {"----#00000", "----#00000", "----#00000", "----#00000"},
         1},
        {"two groups and a pocket",
         kThreeRegions,
         {"00000#11111#---", "00000#11111#---", "00000#11111#---", "00000#11111#---"},
         2},
        {"17 cells, then 4", {".................#...."}, {"00000000000000000#----"}, 1},
        {"16 cells, then 5", {"................#....."}, {"----------------#-----"}, 0},
        // Corners do not join cells.
        {"diagonal",
         {".................#", "#################."},
         {"00000000000000000#", "#################-"},
         1},
    };
    for (const Case& c : cases) {
        Build(c.rows);
        EXPECT_EQ(Groups(c.rows), c.groups) << c.what;
        EXPECT_EQ(m_mesh.GetGroupCount(), c.count) << c.what;
    }
}

TEST_F(MeshTest, PickClampsToTheBorderCells) {
    Build({"..........", "..........", "..........", ".........."});
    struct Case {
        float x, y;
        int32_t cell;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0},    {3.99f, 2.01f, 23},
        {-0.5f, -0.5f, 0},  // truncated toward zero
        {-5.0f, 1.5f, 10},  {12.0f, 5.0f, 39},
        {10.0f, 4.0f, 39},  {9.999f, 0.0f, 9},
        {kNaN, kNaN, 0},    {1.5f, kNaN, 1},
        {1e30f, 1e30f, 39}, {-1e30f, 1e30f, 30},
        {kInf, -kInf, 9},   {2147483648.0f, -2147483904.0f, 9},
    };
    for (const Case& c : cases) {
        Location out = At(c.x, c.y);
        EXPECT_EQ(out.cell, c.cell) << c.x << ", " << c.y;
        // The point itself is kept.
        EXPECT_TRUE(out.x == c.x || (std::isnan(out.x) && std::isnan(c.x)));
        EXPECT_TRUE(out.y == c.y || (std::isnan(out.y) && std::isnan(c.y)));
    }
}

TEST_F(MeshTest, TestCellAndTestGroupCheckBothBounds) {
    Build(kThreeRegions);  // 15 x 4 = 60 cells; 0 group 0, 6 group 1, 12 pocket, 5 blocked
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t kMin = std::numeric_limits<int32_t>::min();

    struct CellCase {
        int32_t cell;
        bool ok;
    };
    const CellCase cells[] = {
        {-1, true}, {kMin, true}, {0, true},   {6, true},     {12, false},
        {5, false}, {59, false},  {60, false}, {kMax, false},
    };
    for (const CellCase& c : cells) EXPECT_EQ(m_mesh.TestCell(c.cell), c.ok) << c.cell;

    struct GroupCase {
        int32_t from;
        int32_t to;
        bool ok;
    };
    const GroupCase groups[] = {
        {0, 0, true},     // the same cell
        {12, 12, true},   // the same cell, even in a pocket
        {60, 60, true},   // the same cell is not looked up
        {0, 1, true},     // the same group
        {0, 6, false},    // another group
        {0, 12, false},   // into the pocket
        {13, 12, false},  // inside the pocket
        {0, 5, false},    // into a blocked cell
        {5, 0, false},    // out of a blocked cell
        {-1, 6, true},    // no current cell
        {0, -1, false},  {0, 60, false}, {0, kMax, false}, {60, 0, false}, {kMax, 0, false},
    };
    for (const GroupCase& c : groups) {
        Location b{c.to, 0, 0};
        EXPECT_EQ(m_mesh.TestGroup(c.from, b), c.ok) << c.from << " -> " << c.to;
        Location a{c.from, 0, 0};
        EXPECT_EQ(m_mesh.TestGroup(a, b), c.ok) << c.from << " -> " << c.to;
    }
}

TEST_F(MeshTest, SameCellGivesTargetAndStart) {
    Build(kThreeRegions);
    struct Case {
        float fx, fy, tx, ty;
    };
    const Case cases[] = {
        {0.2f, 0.3f, 0.8f, 0.9f},    // a free cell
        {5.1f, 0.1f, 5.9f, 0.9f},    // a blocked cell
        {12.5f, 1.5f, 12.1f, 1.2f},  // a pocket cell
    };
    for (const Case& c : cases) {
        const uint32_t tag = m_mesh.GetSearchTag();
        ASSERT_EQ(Find(c.fx, c.fy, c.tx, c.ty), 1) << c.fx;
        ASSERT_EQ(Path().size(), 2u);
        EXPECT_FLOAT_EQ(Path()[0].x, c.tx);
        EXPECT_FLOAT_EQ(Path()[0].y, c.ty);
        EXPECT_FLOAT_EQ(Path()[1].x, c.fx);
        EXPECT_FLOAT_EQ(Path()[1].y, c.fy);
        EXPECT_EQ(Path()[0].edge, -1);
        EXPECT_EQ(Path()[1].edge, -1);
        EXPECT_EQ(m_mesh.GetSearchTag(), tag);  // no search was needed
    }
}

TEST_F(MeshTest, PathThroughTheGapRunsFromTargetToStart) {
    Build(kGapWall);
    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    const std::vector<Node>& path = Path();
    ASSERT_GE(path.size(), 4u);
    EXPECT_FLOAT_EQ(path.front().x, 5.5f);
    EXPECT_FLOAT_EQ(path.front().y, 0.5f);
    EXPECT_EQ(path.front().edge, -1);
    EXPECT_FLOAT_EQ(path.back().x, 0.5f);
    EXPECT_FLOAT_EQ(path.back().y, 0.5f);
    EXPECT_EQ(path.back().edge, -1);
    bool throughGap = false;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const std::optional<Edge> e = m_mesh.GetEdge(path[i].edge);
        ASSERT_TRUE(e) << i;
        // Unstraightened nodes sit on their edge's centre.
        EXPECT_FLOAT_EQ(path[i].x, e->line.ox);
        EXPECT_FLOAT_EQ(path[i].y, e->line.oy);
        if (path[i].y >= 3.0f) throughGap = true;
    }
    EXPECT_TRUE(throughGap);
    ExpectConnectedChain();
    // The edge next to the target touches the target cell, the last edge the start cell.
    const std::optional<Edge> first = m_mesh.GetEdge(path[1].edge);
    EXPECT_TRUE(first->polygons[0] == 5 || first->polygons[1] == 5);
    const std::optional<Edge> last = m_mesh.GetEdge(path[path.size() - 2].edge);
    EXPECT_TRUE(last->polygons[0] == 0 || last->polygons[1] == 0);
}

TEST_F(MeshTest, BlockedTargetEndsHalfwayIntoTheLastEdge) {
    Build({"......", "....#.", "......", "......"});
    const Location to = At(4.5f, 1.5f);
    ASSERT_EQ(Find(0.5f, 0.5f, 4.5f, 1.5f), -1);
    const std::vector<Node>& path = Path();
    ASSERT_GE(path.size(), 3u);
    // Node 0 is halfway between the edge that touched the target cell and node 1.
    const std::optional<Edge> head = m_mesh.GetEdge(path[0].edge);
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->polygons[0] == to.cell || head->polygons[1] == to.cell);
    EXPECT_FLOAT_EQ(path[0].x, (head->line.ox + path[1].x) / 2);
    EXPECT_FLOAT_EQ(path[0].y, (head->line.oy + path[1].y) / 2);
    EXPECT_FLOAT_EQ(path.back().x, 0.5f);
    EXPECT_FLOAT_EQ(path.back().y, 0.5f);
    ExpectConnectedChain();
}

TEST_F(MeshTest, TargetInAnotherGroupLeadsToTheNearestPoppedEdge) {
    // Left 20 cells group 0, right 24 cells group 1.
    Build({".....#......", ".....#......", ".....#......", ".....#......"});
    ASSERT_EQ(Find(0.5f, 0.5f, 8.5f, 1.4f), -1);
    // The wall's own edges belong to blocked cells; the nearest listed edge is
    // the lower side of cell (4, 1), centre (4.5, 1).
    const int32_t nearest = 2 * (4 + 1 * 12);
    EXPECT_EQ(m_mesh.GetClosest(), nearest);
    const std::vector<Node>& path = Path();
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[0].edge, nearest);
    EXPECT_FLOAT_EQ(path[0].x, (4.5f + path[1].x) / 2);
    EXPECT_FLOAT_EQ(path[0].y, (1.0f + path[1].y) / 2);
    EXPECT_FLOAT_EQ(path.back().x, 0.5f);
    ExpectConnectedChain();
}

TEST_F(MeshTest, BlockedStartListsOnlyItsUpperAndRightEdges) {
    const Rows open = {"......", ".#....", "......", "......", "......", "......"};
    const Rows closed = {"......", ".##...", ".#....", "......", "......", "......"};
    struct Case {
        const char* what;
        const Rows* rows;
        float tx, ty;
        signed char result;
        float x0, y0;  // node 0 when a path is found
    };
    const Case cases[] = {
        // Edge toward (2, 1), centre (2, 1.5), is nearer the target.
        {"toward +x", &open, 4.5f, 3.5f, -1, 1.75f, 1.5f},
        // Edge toward (1, 2), centre (1.5, 2).
        {"toward +y", &open, 3.5f, 4.5f, -1, 1.5f, 1.75f},
        // Equal costs: the edge listed first is taken first, and a later
        // one with the same distance does not replace it as the nearest.
        {"tie", &open, 4.5f, 4.5f, -1, 1.75f, 1.5f},
        {"both neighbours blocked", &closed, 4.5f, 3.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Build(*c.rows);
        // An earlier path that a failed search must leave alone.
        ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
        const std::vector<Node> before = Path();
        ASSERT_EQ(Find(1.5f, 1.5f, c.tx, c.ty), c.result) << c.what;
        if (c.result == 0) {
            ASSERT_EQ(Path().size(), before.size()) << c.what;
            for (size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(Path()[i].x, before[i].x);
                EXPECT_EQ(Path()[i].y, before[i].y);
            }
            continue;
        }
        ASSERT_EQ(Path().size(), 2u) << c.what;
        EXPECT_FLOAT_EQ(Path()[0].x, c.x0) << c.what;
        EXPECT_FLOAT_EQ(Path()[0].y, c.y0) << c.what;
        EXPECT_FLOAT_EQ(Path()[1].x, 1.5f);
        EXPECT_FLOAT_EQ(Path()[1].y, 1.5f);
    }
}

TEST_F(MeshTest, SearchInsideAPocketMovesWithinIt) {
    const Rows rows = {"....#.....", "....#.....", "....#.....", "....#....."};
    Build(rows);
    for (float x : {0.5f, 3.5f}) EXPECT_FALSE(m_mesh.TestCell(At(x, 0.5f).cell));
    EXPECT_FALSE(m_mesh.TestGroup(At(6.5f, 0.5f), At(2.5f, 0.5f)));

    // Start and target both in group -1: the search reaches the target.
    ASSERT_EQ(Find(0.5f, 0.5f, 3.5f, 3.5f), 1);
    for (const Node& n : Path()) EXPECT_LE(n.x, 4.0f);
    ExpectConnectedChain();

    // From the group toward the pocket: only as far as the wall.
    ASSERT_EQ(Find(8.5f, 1.5f, 1.5f, 1.5f), -1);
    for (const Node& n : Path()) EXPECT_GE(n.x, 5.0f);
}

// Points that are no number or out of all bounds make every cost NaN or
// infinite: the search then takes the latest listed edge first (NaN) or the
// edges in the order they were listed (infinity). The paths, and where a
// full list stops, are as recorded.
TEST_F(MeshTest, SearchesWithCostsOfNoNumber) {
    const Rows rows = {"......", "..#...", "..#...", "......", "......"};
    struct Case {
        const char* what;
        float fx, fy, tx, ty;
        uint32_t maxOpen;
        signed char result;
        std::vector<int32_t> edges;  // the path's nodes from the target
    };
    const Case cases[] = {
        {"target y NaN", 0.5f, 0.5f, 5.5f, kNaN, 512, 1, {-1, 11, 20, 23, 34, 35, 33, 30, 18, 7,
                                                          5,  14, 26, 38, 41, 43, 45, 47, 58, 59,
                                                          57, 55, 53, 51, 48, 36, 24, 12, -1}},
        {"start x NaN", kNaN, 3.5f, 5.5f, 0.5f, 512, 1, {-1, 11, 20, 23, 34, 35, 33, 30, 18, 7,
                                                         5,  14, 15, 24, 27, 38, 41, 43, 45, 47,
                                                         58, 59, 57, 55, 53, 51, 48, -1}},
        {"target far out", 0.5f, 0.5f, kInf, 2.5f, 512, 1, {-1, 34, 22, 11, 9, 7, 5, 3, -1}},
        {"start far out", -kInf, 4.5f, 4.5f, 0.5f, 512, 1, {-1, 9, 7, 5, 3, 12, 24, 36, 48, -1}},
        // No cost is below the largest float: no edge is nearest.
        {"target y NaN, short list", 0.5f, 0.5f, 5.5f, kNaN, 6, 0, {}},
        {"target far out, short list", 0.5f, 0.5f, kInf, 2.5f, 6, 0, {}},
    };
    for (const Case& c : cases) {
        Build(rows);
        EXPECT_EQ(Find(c.fx, c.fy, c.tx, c.ty, c.maxOpen), c.result) << c.what;
        std::vector<int32_t> edges;
        for (const Node& n : Path()) edges.push_back(n.edge);
        EXPECT_EQ(edges, c.edges) << c.what;
    }
}

TEST_F(MeshTest, OpenListCapacityCountsTheStartEntry) {
    // Three cells in a row: reaching the third needs four listed edges at once.
    struct Case {
        uint32_t maxOpen;
        signed char result;
        size_t nodes;
    };
    const Case cases[] = {{2, -1, 2}, {4, -1, 2}, {5, 1, 4}, {512, 1, 4}};
    for (const Case& c : cases) {
        Build({"..."});
        ASSERT_EQ(Find(0.5f, 0.5f, 2.5f, 0.5f, c.maxOpen), c.result) << c.maxOpen;
        EXPECT_EQ(Path().size(), c.nodes) << c.maxOpen;
    }
}

TEST_F(MeshTest, FullOpenListGivesAPartialPath) {
    // A long wall between start and target makes the search spread out.
    Rows rows(24, std::string(40, '.'));
    for (int y = 0; y < 23; ++y) rows[y][20] = '#';
    Build(rows);
    ASSERT_EQ(Find(5.5f, 2.5f, 35.5f, 2.5f, 512), 1);
    ASSERT_EQ(Find(5.5f, 2.5f, 35.5f, 2.5f, 64), -1);
    ASSERT_NE(m_mesh.GetClosest(), -1);
    EXPECT_EQ(Path()[0].edge, m_mesh.GetClosest());
    EXPECT_FLOAT_EQ(Path().back().x, 5.5f);
    ExpectConnectedChain();
}

// The open list stays with the mesh between searches: a search of any
// length after others, longer and shorter ones, finds what it finds on a
// mesh of its own.
TEST_F(MeshTest, OpenListKeptBetweenSearchesOfAnyLength) {
    // Big enough for a list longer than the one kept between searches.
    Rows rows(50, std::string(100, '.'));
    for (int y = 0; y < 49; ++y) rows[y][50] = '#';
    auto pathOf = [](const std::vector<Node>& path) {
        std::vector<float> out;
        for (const Node& n : path) out.insert(out.end(), {static_cast<float>(n.edge), n.x, n.y});
        return out;
    };
    const uint32_t lengths[] = {64, 512, 6, 0xFFFFFFFFu, 64, 100000, 512, 2};
    Build(rows);
    for (uint32_t maxOpen : lengths) {
        SCOPED_TRACE(maxOpen);
        const signed char result = Find(5.5f, 2.5f, 95.5f, 2.5f, maxOpen);
        NavigateMeth fresh;
        TileRef tile = MakeTile(rows);
        fresh.Build(*tile);
        EXPECT_EQ(fresh.FindPath(At(5.5f, 2.5f), At(95.5f, 2.5f), maxOpen), result);
        EXPECT_EQ(pathOf(fresh.GetPath()), pathOf(Path()));
    }
}

TEST_F(MeshTest, FailedSearchesKeepThePath) {
    Build(kThreeRegions);
    ASSERT_EQ(Find(0.5f, 0.5f, 4.5f, 3.5f), 1);
    const std::vector<Node> before = Path();
    const uint32_t tag = m_mesh.GetSearchTag();
    struct Case {
        const char* what;
        int32_t from;
        int32_t to;
        uint32_t maxOpen;
    };
    const Case cases[] = {
        {"start below", -1, 3, 512},
        {"start above", 60, 3, 512},
        {"start far above", std::numeric_limits<int32_t>::max(), 3, 512},
        {"target below", 0, -5, 512},
        {"target above", 0, 60, 512},
        {"same cell above", 60, 60, 512},
        {"no room", 0, 3, 0},
        {"start only", 0, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m_mesh.FindPath(Location{c.from, 0.5f, 0.5f}, Location{c.to, 3.5f, 0.5f}, c.maxOpen), 0)
            << c.what;
        ASSERT_EQ(Path().size(), before.size()) << c.what;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(Path()[i].x, before[i].x) << c.what;
            EXPECT_EQ(Path()[i].edge, before[i].edge) << c.what;
        }
        EXPECT_EQ(m_mesh.GetSearchTag(), tag) << c.what;
    }

    // An empty mesh finds nothing, not even in "the same cell".
    NavigateMeth empty;
    Location cell{};
    EXPECT_TRUE(empty.Pick(RNVector2<float>(1, 1), cell));
    EXPECT_EQ(empty.FindPath(cell, cell, 512), 0);
    EXPECT_TRUE(empty.GetPath().empty());
    EXPECT_FALSE(empty.TestCell(cell.cell));
}

TEST_F(MeshTest, SearchNumberWrapsAfterTheLastAndClearsMarks) {
    Build(kGapWall);
    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    EXPECT_EQ(m_mesh.GetSearchTag(), 2u);
    const size_t nodes = Path().size();

    // The last number leaves its marks everywhere the search went.
    m_mesh.SetSearchTagForTest(0x7FFFFE);
    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    EXPECT_EQ(m_mesh.GetSearchTag(), 0x7FFFFFu);

    // Wraps: runs as 1 with no old mark left.
    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    EXPECT_EQ(m_mesh.GetSearchTag(), 1u);
    EXPECT_EQ(Path().size(), nodes);
    for (int32_t i = 0; i < m_mesh.GetWidth() * m_mesh.GetHeight(); ++i)
        EXPECT_LE(m_mesh.GetPolygon(i)->tag & 0xFFFFFFu, 1u) << i;
    for (int32_t i = 0; i < 2 * m_mesh.GetWidth() * m_mesh.GetHeight(); ++i)
        EXPECT_LE(m_mesh.GetEdge(i)->tag & 0xFFFFFFu, 1u) << i;

    // Wrapping again right after a search numbered 1 would find every cell
    // marked 1 if the marks were not cleared.
    m_mesh.SetSearchTagForTest(0x7FFFFF);
    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    EXPECT_EQ(m_mesh.GetSearchTag(), 1u);
    EXPECT_EQ(Path().size(), nodes);

    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    EXPECT_EQ(m_mesh.GetSearchTag(), 2u);
    EXPECT_EQ(Path().size(), nodes);
}

TEST_F(MeshTest, SearchesFarApartInNumberShareNoMarks) {
    // Searches 65535 numbers apart: the later one must not take the marks the
    // earlier one left for its own, and what it marks reads back as its
    // number. The earlier search ends at the bottom left, a cell the later
    // one never reaches.
    const uint32_t firsts[] = {1, 0xFFFF, 0x7EFFFF};
    for (const uint32_t first : firsts) {
        const uint32_t second = first + 0xFFFF;
        SCOPED_TRACE(second);
        Build(kGapWall);
        m_mesh.SetSearchTagForTest(first);
        ASSERT_EQ(Find(0.5f, 0.5f, 0.5f, 3.5f), 1);
        EXPECT_EQ(m_mesh.GetPolygon(0)->tag, first + 1);
        m_mesh.SetSearchTagForTest(second);
        ASSERT_EQ(Find(0.5f, 0.5f, 1.5f, 0.5f), 1);
        EXPECT_EQ(Path().size(), 3u);
        EXPECT_EQ(m_mesh.GetSearchTag(), second + 1);
        EXPECT_EQ(m_mesh.GetPolygon(0)->tag, second + 1);
        EXPECT_EQ(m_mesh.GetEdge(Path()[1].edge)->tag, second + 1);
        EXPECT_EQ(m_mesh.GetPolygon(18)->tag, 0u);
    }
}

TEST_F(MeshTest, BeautifyPathStraightensACorridor) {
    // A corridor one cell high: the path crosses the vertical edges at
    // x = 3, 2, 1 through their centres (y = 0.5).
    Build({"...."});
    ASSERT_EQ(Find(0.5f, 0.2f, 3.5f, 0.8f), 1);
    ASSERT_EQ(Path().size(), 5u);
    const std::vector<Node> before = Path();

    // One pass moves the nodes in order, each onto the line from its already
    // moved predecessor to its unmoved successor.
    m_mesh.BeautifyPath(1);
    struct Expected {
        float x, y, t;
    };
    const Expected once[] = {{3, 0.7f, 0.4f}, {2, 0.6f, 0.2f}, {1, 1.0f / 3, -1.0f / 3}};
    for (size_t i = 1; i + 1 < Path().size(); ++i) {
        EXPECT_FLOAT_EQ(Path()[i].x, once[i - 1].x) << i;
        EXPECT_FLOAT_EQ(Path()[i].y, once[i - 1].y) << i;
        EXPECT_FLOAT_EQ(Path()[i].t, once[i - 1].t) << i;
        EXPECT_EQ(Path()[i].edge, before[i].edge) << i;
    }

    // Three passes on a shorter corridor put the crossing points on the
    // straight line from the start to the target; the ends stay.
    Build({"..."});
    ASSERT_EQ(Find(0.5f, 0.2f, 2.5f, 0.8f), 1);
    ASSERT_EQ(Path().size(), 4u);
    const Node target = Path().front();
    const Node start = Path().back();
    m_mesh.BeautifyPath(3);
    EXPECT_EQ(Path().front().x, target.x);
    EXPECT_EQ(Path().front().y, target.y);
    EXPECT_EQ(Path().back().x, start.x);
    EXPECT_EQ(Path().back().y, start.y);
    for (size_t i = 1; i + 1 < Path().size(); ++i) {
        const Node& n = Path()[i];
        const std::optional<Edge> e = m_mesh.GetEdge(n.edge);
        ASSERT_TRUE(e);
        EXPECT_FLOAT_EQ(n.x, e->line.ox + n.t * e->line.dx) << i;
        EXPECT_FLOAT_EQ(n.y, e->line.oy + n.t * e->line.dy) << i;
        EXPECT_NEAR(n.y, 0.2f + (n.x - 0.5f) * 0.3f, 1e-3f) << i;
    }
}

TEST_F(MeshTest, BeautifyPathLeavesShortPathsAndZeroPasses) {
    Build(kGapWall);
    ASSERT_EQ(Find(0.2f, 0.3f, 0.7f, 0.8f), 1);  // two nodes
    m_mesh.BeautifyPath(3);
    ASSERT_EQ(Path().size(), 2u);
    EXPECT_EQ(Path()[0].x, 0.7f);
    EXPECT_EQ(Path()[1].y, 0.3f);

    ASSERT_EQ(Find(0.5f, 0.5f, 5.5f, 0.5f), 1);
    const std::vector<Node> before = Path();
    m_mesh.BeautifyPath(0);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Path()[i].x, before[i].x);
        EXPECT_EQ(Path()[i].y, before[i].y);
    }
    // Around the wall's end the path bends: nodes move but stay inside their edges.
    m_mesh.BeautifyPath(3);
    for (size_t i = 1; i + 1 < Path().size(); ++i) {
        const std::optional<Edge> e = m_mesh.GetEdge(Path()[i].edge);
        ASSERT_TRUE(e) << i;
        const float t = e->line.dx != 0 ? (Path()[i].x - e->line.ox) / e->line.dx
                                        : (Path()[i].y - e->line.oy) / e->line.dy;
        EXPECT_GT(t, -1.0f) << i;
        EXPECT_LT(t, 1.0f) << i;
    }
}

TEST_F(MeshTest, BeautifyPathPassesGiveWhatPassesOneAfterAnotherGive) {
    // A winding way, so the nodes keep moving pass after pass.
    Build({
        "......#.........",
        ".####.#.######..",
        ".#....#......#..",
        ".#.#####.###.#..",
        ".#.......#...#..",
        "...#######.###..",
    });
    for (const uint32_t passes : {1u, 2u, 3u, 4u, 7u, 40u}) {
        ASSERT_EQ(Find(0.5f, 0.5f, 15.5f, 5.5f), 1) << passes;
        ASSERT_GT(Path().size(), 12u);
        // The passes as the game's straightening defines them: each moves
        // the inner nodes in order, from the target's end.
        std::vector<Node> expected = Path();
        for (uint32_t pass = 0; pass < passes; ++pass) {
            for (size_t k = 1; k + 1 < expected.size(); ++k) {
                const std::optional<Edge> e = m_mesh.GetEdge(expected[k].edge);
                ASSERT_TRUE(e);
                const Node& prev = expected[k - 1];
                const Node& next = expected[k + 1];
                const RNLine2<float> b{prev.x, prev.y, next.x - prev.x, next.y - prev.y};
                float t = 0;
                if (Tessarine::IntersectsLineLine(e->line, b, t) && t > -0.9999f && t <= 0.9999f) {
                    expected[k].x = e->line.ox + t * e->line.dx;
                    expected[k].y = e->line.oy + t * e->line.dy;
                    expected[k].t = t;
                }
            }
        }
        m_mesh.BeautifyPath(passes);
        ASSERT_EQ(Path().size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(Path()[k].x, expected[k].x) << passes << " passes, node " << k;
            EXPECT_EQ(Path()[k].y, expected[k].y) << passes << " passes, node " << k;
            EXPECT_EQ(Path()[k].t, expected[k].t) << passes << " passes, node " << k;
        }
    }
}

TEST(IntersectsLineLineTest, ParameterAlongTheFirstLine) {
    struct Case {
        RNLine2<float> a;
        RNLine2<float> b;
        bool crosses;
        float t;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, {0.5f, -1, 0, 2}, true, 0.5f},
        // A vertical edge (1, 0.5) +- (0, 0.5) and the diagonal through (1, 1).
        {{1, 0.5f, 0, 0.5f}, {0, 0, 2, 2}, true, 1.0f},
        {{1, 0.5f, 0, 0.5f}, {0, 0.25f, 4, 0}, true, -0.5f},
        {{0, 0, 1, 0}, {0, 1, 2, 0}, false, 7.0f},      // parallel
        {{0, 0, 1, 0}, {0, 1, 1, 1e-4f}, false, 7.0f},  // too close to parallel
        {{0, 0, 0, 0}, {0, 1, 1, 1}, false, 7.0f},      // no direction
    };
    for (const Case& c : cases) {
        float t = 7.0f;
        EXPECT_EQ(Tessarine::IntersectsLineLine(c.a, c.b, t), c.crosses) << c.t;
        EXPECT_FLOAT_EQ(t, c.t);
    }
}

TEST(NavigateMethLifecycleTest, BuildCopiesTheTileAndRebuildsClean) {
    NavigateMeth mesh;
    EXPECT_EQ(mesh.GetSearchTag(), 1u);
    {
        TileRef tile = MakeTile(kGapWall);
        mesh.Build(*tile);
        tile->cleanup();  // the mesh keeps nothing of the tile
    }
    Location from{}, to{};
    mesh.Pick(RNVector2<float>(0.5f, 0.5f), from);
    mesh.Pick(RNVector2<float>(5.5f, 0.5f), to);
    ASSERT_EQ(mesh.FindPath(from, to, 512), 1);
    EXPECT_EQ(mesh.GetGroupCount(), 1);
    EXPECT_EQ(mesh.GetSearchTag(), 2u);

    TileRef empty = MakeTile({});
    EXPECT_EQ(mesh.Build(*empty), 1);
    EXPECT_EQ(mesh.GetWidth(), 0);
    EXPECT_EQ(mesh.GetHeight(), 0);
    EXPECT_EQ(mesh.GetGroupCount(), 0);
    EXPECT_EQ(mesh.GetSearchTag(), 1u);
    EXPECT_EQ(mesh.GetClosest(), -1);
    EXPECT_TRUE(mesh.GetPath().empty());
    EXPECT_EQ(mesh.FindPath(from, to, 512), 0);

    TileRef wide = MakeTile({std::string(20, '.')});
    wide->setTiles(20, 0, true, false);  // a width with no rows is empty too
    mesh.Build(*wide);
    EXPECT_EQ(mesh.GetWidth(), 20);
    EXPECT_EQ(mesh.GetHeight(), 0);
    EXPECT_FALSE(mesh.GetPolygon(0));
    EXPECT_FALSE(mesh.TestCell(0));
}

TEST(FixedVectorTest, BoundedInsertAndPush) {
    Tessarine::fixed_vector<int> v(3);
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_TRUE(v.push_back(1));
    EXPECT_TRUE(v.insert(0, 0));
    EXPECT_FALSE(v.insert(3, 9));  // beyond the end
    EXPECT_TRUE(v.insert(2, 2));
    EXPECT_TRUE(v.full());
    EXPECT_FALSE(v.push_back(4));
    EXPECT_FALSE(v.insert(0, 4));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
    EXPECT_EQ(v[2], 2);
    v.pop_back();
    EXPECT_EQ(v.back(), 1);

    Tessarine::fixed_vector<int> none(0);
    EXPECT_TRUE(none.full());
    EXPECT_FALSE(none.push_back(1));
}

}  // namespace navigatemeth_test

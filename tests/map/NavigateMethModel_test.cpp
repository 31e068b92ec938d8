// The search against a plain model of it on random grids: every edge it
// lists goes on a heap and every taken one counts, with nothing kept off the
// list. The mesh must answer every query as the model does: the result, the
// edges of the path, the closest edge of a search that fails, and which edges
// and cells the search marked. Lists from 2 entries up make the open-list
// limit bite at every point of a search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "WalkTileTestSupport.h"
#include "map/CCWalkTile.h"
#include "map/NavMeshGrids.h"
#include "map/NavigateMeth.h"

namespace navigatemeth_model_test {

using Tessarine::NavigateMeth;
using Tessarine::RNVector2;
using Tessarine::Quadrilateral::Location;
using Tessarine::Quadrilateral::Node;

struct Answer {
    int result = 0;
    std::vector<int32_t> edges;  // of the path, from its head to the start
    int32_t closest = -1;        // when the target was not reached
    bool reached = false;
    std::vector<char> listedEdges;
    std::vector<char> enteredCells;
};

// The search written the plain way, from the mesh's cells and groups.
class Model {
public:
    explicit Model(const NavigateMeth& mesh) : m_width(mesh.GetWidth()), m_height(mesh.GetHeight()) {
        for (int32_t c = 0; c < m_width * m_height; ++c) {
            m_blocked.push_back((mesh.GetPolygon(c)->tag & 0x80000000u) != 0);
            m_groups.push_back(mesh.GetPolygon(c)->group);
        }
    }

    // Only for searches between different cells of the mesh, maxOpen >= 2.
    Answer Search(const Location& from, const Location& to, uint32_t maxOpen) const {
        struct Listing {
            int32_t edge, parent;
            float g, h;
            int32_t across, side;
        };
        const int32_t W = m_width, H = m_height;
        const int64_t cells = static_cast<int64_t>(W) * H;
        Answer out;
        out.listedEdges.assign(static_cast<size_t>(2 * cells), 0);
        out.enteredCells.assign(static_cast<size_t>(cells), 0);
        const bool nan = std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y);
        const uint64_t capacity = std::min<uint64_t>(maxOpen, 2 * static_cast<uint64_t>(cells) + 1);
        const bool groupsToo = m_blocked[from.cell];
        const int32_t startGroup = m_groups[from.cell];
        if (!m_blocked[from.cell]) out.enteredCells[from.cell] = 1;
        std::vector<Listing> listed;
        std::vector<uint64_t> heap;  // with the start entry, the list holds heap.size() + 1
        const std::greater<uint64_t> above;
        auto distance = [](float ax, float ay, float bx, float by) {
            const float dx = ax - bx;
            const float dy = ay - by;
            return std::sqrt(dx * dx + dy * dy);
        };
        auto list = [&](int32_t edge, int32_t owner, int32_t across, int32_t side, float cx, float cy,
                        float g, int32_t parent) {
            if (m_blocked[owner] || out.listedEdges[edge]) return false;
            out.listedEdges[edge] = 1;
            if (heap.size() + 1 >= capacity) return true;
            const float h = distance(cx, cy, to.x, to.y);
            const float f = g + h;
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            const uint32_t number = static_cast<uint32_t>(listed.size());
            heap.push_back(nan ? ~uint64_t(number) : (uint64_t(bits) << 32) | number);
            std::push_heap(heap.begin(), heap.end(), above);
            listed.push_back(Listing{edge, parent, g, h, across, side});
            return false;
        };
        // The sides of cell c in the mesh's order, from g's for each.
        auto sides = [&](int32_t c, const float(&g)[4], int32_t parent) {
            const int32_t x = c % W, y = c / W;
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            if (list(2 * c, c, y > 0 ? c - W : -1, 0, fx + 0.5f, fy, g[0], parent)) return true;
            if (list(2 * c + 1, c, x > 0 ? c - 1 : -1, 1, fx, fy + 0.5f, g[1], parent)) return true;
            if (x < W - 1 && list(2 * c + 3, c + 1, c + 1, 2, fx + 1.0f, fy + 0.5f, g[2], parent))
                return true;
            return y < H - 1 && list(2 * (c + W), c + W, c + W, 3, fx + 0.5f, fy + 1.0f, g[3], parent);
        };
        {
            const int32_t c = from.cell;
            const float fx = static_cast<float>(c % W), fy = static_cast<float>(c / W);
            const float g[4] = {distance(fx + 0.5f, fy, from.x, from.y),
                                distance(fx, fy + 0.5f, from.x, from.y),
                                distance(fx + 1.0f, fy + 0.5f, from.x, from.y),
                                distance(fx + 0.5f, fy + 1.0f, from.x, from.y)};
            sides(c, g, -1);
        }
        int32_t found = -1, best = -1;
        float bestH = std::numeric_limits<float>::max();
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), above);
            const uint32_t low = static_cast<uint32_t>(heap.back());
            heap.pop_back();
            const int32_t number = static_cast<int32_t>(nan ? ~low : low);
            const Listing taken = listed[number];
            const int32_t c = taken.across;
            if (c == to.cell) {
                found = number;
                break;
            }
            if (taken.h < bestH) {
                best = number;
                bestH = taken.h;
            }
            if (c < 0 || m_blocked[c] || out.enteredCells[c] || (groupsToo && m_groups[c] != startGroup))
                continue;
            out.enteredCells[c] = 1;
            const float straight = taken.g + 1.0f, corner = taken.g + std::sqrt(0.5f);
            // Entered through the side facing the listing cell: the side
            // across from it, the one facing the same way as the taken edge,
            // is a straight step.
            float g[4];
            for (int32_t s = 0; s < 4; ++s) g[s] = s == taken.side ? straight : corner;
            if (sides(c, g, number)) break;
        }
        const int32_t head = found >= 0 ? found : best;
        out.reached = found >= 0;
        if (!out.reached) out.closest = best >= 0 ? listed[best].edge : -1;
        if (head < 0) return out;
        for (int32_t l = head; l >= 0; l = listed[l].parent) out.edges.push_back(listed[l].edge);
        out.result = found >= 0 && m_groups[to.cell] == startGroup ? 1 : -1;
        return out;
    }

private:
    int32_t m_width, m_height;
    std::vector<char> m_blocked;
    std::vector<int32_t> m_groups;
};

// What the mesh answered, in the model's terms.
Answer Asked(NavigateMeth& mesh, const Location& from, const Location& to, uint32_t maxOpen,
             bool compareEdges) {
    Answer out;
    out.result = mesh.FindPath(from, to, maxOpen);
    const int64_t cells = static_cast<int64_t>(mesh.GetWidth()) * mesh.GetHeight();
    out.listedEdges.assign(static_cast<size_t>(2 * cells), 0);
    out.enteredCells.assign(static_cast<size_t>(cells), 0);
    if (out.result == 0) return out;
    const uint32_t tag = mesh.GetSearchTag();
    // GetEdge looks its edge up among the listings: only small searches.
    if (compareEdges)
        for (int32_t e = 0; e < 2 * cells; ++e)
            out.listedEdges[e] = (mesh.GetEdge(e)->tag & 0xFFFFFFu) == tag;
    for (int32_t c = 0; c < cells; ++c) out.enteredCells[c] = (mesh.GetPolygon(c)->tag & 0xFFFFFFu) == tag;
    for (const Node& n : mesh.GetPath())
        if (n.edge >= 0) out.edges.push_back(n.edge);
    return out;
}

// Rows of a random grid: walls of random length, then single blocks.
std::vector<std::string> RandomRows(navmesh_grids::Random& rnd, int w, int h) {
    std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    const int walls = rnd.Range(0, (w + h) / 2);
    for (int i = 0; i < walls; ++i) {
        const int x = rnd.Range(0, w - 1), y = rnd.Range(0, h - 1), length = rnd.Range(2, std::max(w, h) / 2);
        const bool across = rnd.Range(0, 1) == 0;
        for (int k = 0; k < length; ++k) {
            const int px = across ? x + k : x, py = across ? y : y + k;
            if (px < w && py < h) rows[py][px] = '#';
        }
    }
    const int blocks = rnd.Range(0, w * h / 5);
    for (int i = 0; i < blocks; ++i) rows[rnd.Range(0, h - 1)][rnd.Range(0, w - 1)] = '#';
    return rows;
}

TEST(NavigateMethModelTest, EveryQueryOnRandomGridsAnswersAsTheModel) {
    navmesh_grids::Random rnd(17);
    const uint32_t lists[] = {2, 3, 4, 5, 8, 13, 24, 64, 200, 512, 100000};
    int searched = 0, failed = 0, limited = 0;
    for (int grid = 0; grid < 60; ++grid) {
        const int w = rnd.Range(2, 40), h = rnd.Range(2, 40);
        const std::vector<std::string> rows = RandomRows(rnd, w, h);
        walktile_test_support::TileRef tile = walktile_test_support::MakeTile(rows);
        NavigateMeth mesh;
        ASSERT_EQ(mesh.Build(*tile), 1);
        const Model model(mesh);
        for (int query = 0; query < 40; ++query) {
            // Points anywhere in their cells, now and then off the grid or
            // of no number.
            auto point = [&](int side) {
                float v = static_cast<float>(rnd.Range(0, side * 8 - 1)) / 8.0f;
                if (rnd.Range(0, 30) == 0) v = static_cast<float>(rnd.Range(-5, side + 5));
                if (rnd.Range(0, 200) == 0) v = std::numeric_limits<float>::quiet_NaN();
                return v;
            };
            Location from{}, to{};
            mesh.Pick(RNVector2<float>(point(w), point(h)), from);
            mesh.Pick(RNVector2<float>(point(w), point(h)), to);
            if (from.cell == to.cell) continue;
            const uint32_t maxOpen =
                lists[rnd.Range(0, static_cast<int>(sizeof lists / sizeof lists[0]) - 1)];
            SCOPED_TRACE(::testing::Message() << "grid " << grid << " query " << query << ": cell "
                                              << from.cell << " to " << to.cell << ", open list " << maxOpen);
            const Answer want = model.Search(from, to, maxOpen);
            const bool compareEdges = std::count(want.listedEdges.begin(), want.listedEdges.end(), 1) <= 300;
            const Answer got = Asked(mesh, from, to, maxOpen, compareEdges);
            ASSERT_EQ(got.result, want.result);
            ++searched;
            if (want.result == 0) continue;
            ASSERT_EQ(got.edges, want.edges);
            if (compareEdges) ASSERT_EQ(got.listedEdges, want.listedEdges);
            ASSERT_EQ(got.enteredCells, want.enteredCells);
            if (!want.reached) {
                ++failed;
                ASSERT_EQ(mesh.GetClosest(), want.closest);
                if (maxOpen < 512) ++limited;
            }
        }
    }
    // The draw covers what it is meant to.
    EXPECT_GT(searched, 1500);
    EXPECT_GT(failed, 300);
    EXPECT_GT(limited, 200);
}

}  // namespace navigatemeth_model_test

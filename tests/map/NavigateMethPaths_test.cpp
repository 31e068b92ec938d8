// The navigation mesh benchmark's queries replayed on its two grids: every
// path must come out exactly as recorded (result, edges crossed, and the
// straightened points to the last bit), so a faster search cannot change
// where units walk. The recordings come from the benchmark program
// (NAVMESH_PATHS_OUT, see bench/navmesh.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "map/CCWalkTile.h"
#include "map/NavMeshGrids.h"
#include "map/NavigateMeth.h"

namespace navigatemeth_paths_test {

using Tessarine::NavigateMeth;
using Tessarine::RNVector2;
using Tessarine::Quadrilateral::Location;
using Tessarine::Quadrilateral::Node;

struct RecordedNode {
    long edge;
    bool onCentre;  // no coordinates recorded: the node sits on its edge's centre
    float x, y;
};

struct RecordedQuery {
    uint32_t maxOpen;
    uint32_t passes;
    int result;
    std::vector<RecordedNode> nodes;
};

struct RecordedPair {
    int x0, y0, x1, y1;
    std::vector<RecordedQuery> queries;
};

// Reads a recording; an empty list when the file is missing or malformed.
std::vector<RecordedPair> ReadRecording(const std::string& path) {
    std::ifstream in(path);
    std::vector<RecordedPair> pairs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "pair") {
            RecordedPair p{};
            if (!(words >> p.x0 >> p.y0 >> p.x1 >> p.y1)) return {};
            pairs.push_back(p);
            continue;
        }
        RecordedQuery q{};
        size_t count = 0;
        if (kind != "query" || pairs.empty() || !(words >> q.maxOpen >> q.passes >> q.result >> count) ||
            count > 100000)
            return {};
        for (size_t i = 0; i < count; ++i) {
            if (!std::getline(in, line)) return {};
            std::istringstream fields(line);
            RecordedNode n{};
            std::string x, y;
            if (!(fields >> n.edge)) return {};
            n.onCentre = !(fields >> x >> y);
            if (!n.onCentre) {
                // Written with nine digits: strtof reads the very float back.
                n.x = std::strtof(x.c_str(), nullptr);
                n.y = std::strtof(y.c_str(), nullptr);
            }
            q.nodes.push_back(n);
        }
        pairs.back().queries.push_back(q);
    }
    return pairs;
}

TEST(NavigateMethPathsTest, BenchmarkPairsGiveTheRecordedPaths) {
    struct Case {
        const char* file;
        navmesh_grids::Grid (*make)();
    };
    const Case cases[] = {
        {"town_paths.txt", navmesh_grids::MakeTownGrid},
        {"maze_paths.txt", navmesh_grids::MakeGrid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<RecordedPair> pairs =
            ReadRecording(std::string(TEST_FIXTURES_DIR "/navmesh/") + c.file);
        ASSERT_FALSE(pairs.empty());

        Tessarine::CCWalkTile* tile = new Tessarine::CCWalkTile();
        tile->init();
        navmesh_grids::CopyToTile(c.make(), *tile);
        NavigateMeth mesh;
        mesh.Build(*tile);
        tile->release();

        for (const RecordedPair& p : pairs) {
            for (const RecordedQuery& q : p.queries) {
                SCOPED_TRACE(::testing::Message() << "pair " << p.x0 << " " << p.y0 << " " << p.x1 << " "
                                                  << p.y1 << ", open list " << q.maxOpen);
                Location from{}, to{};
                mesh.Pick(RNVector2<float>(p.x0 + 0.5f, p.y0 + 0.5f), from);
                mesh.Pick(RNVector2<float>(p.x1 + 0.5f, p.y1 + 0.5f), to);
                ASSERT_EQ(mesh.FindPath(from, to, q.maxOpen), q.result);
                mesh.BeautifyPath(q.passes);
                const std::vector<Node>& path = mesh.GetPath();
                ASSERT_EQ(path.size(), q.nodes.size());
                for (size_t i = 0; i < path.size(); ++i) {
                    const RecordedNode& want = q.nodes[i];
                    ASSERT_EQ(path[i].edge, want.edge) << "node " << i;
                    if (want.onCentre) {
                        const std::optional<Tessarine::Quadrilateral::Edge> e = mesh.GetEdge(path[i].edge);
                        ASSERT_TRUE(e) << "node " << i;
                        ASSERT_EQ(path[i].x, e->line.ox) << "node " << i;
                        ASSERT_EQ(path[i].y, e->line.oy) << "node " << i;
                    } else {
                        ASSERT_EQ(path[i].x, want.x) << "node " << i;
                        ASSERT_EQ(path[i].y, want.y) << "node " << i;
                    }
                }
            }
        }
        // The mesh of a big town, with what its last search kept, stays
        // within 48 bytes a tile.
        EXPECT_LE(mesh.GetMeshBytes(), 48u * navmesh_grids::kSide * navmesh_grids::kSide);
    }
}

}  // namespace navigatemeth_paths_test

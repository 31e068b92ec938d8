// Town path queries on a generated 512 x 512 walk grid: the navigation mesh
// (pick, search with the town's open list of 512, three straightening passes)
// against Recast/Detour on the same grid (nearest polygon, path, straight
// path). Both sides answer the same start/end pairs, each with a whole path.
// The grid is a town of houses, fences and walled yards; NAVMESH_MAZE=1 runs
// on a maze of rooms joined by doors instead. NAVMESH_PATHS_OUT=FILE writes
// the pairs and our paths for the path test instead of measuring.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <Recast.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "map/CCWalkTile.h"
#include "map/NavigateMeth.h"
#include "map/NavMeshGrids.h"

namespace navmesh_bench {

using navmesh_grids::Grid;
using navmesh_grids::kSide;
using navmesh_grids::MakeGrid;
using navmesh_grids::MakeTownGrid;
using navmesh_grids::Random;

const int kPairs = 64;
const int kMinDistance = 20;
const int kMaxDistance = 60;
// What the town movement passes.
const uint32_t kTownOpenList = 512;
const uint32_t kTownPasses = 3;
// Detour's usual node pool and path buffers.
const int kDetourNodes = 2048;
const int kMaxPolys = 256;
const int kMaxStraight = 256;

// Recast's failures go to stderr; its progress log stays quiet.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(false) { enableLog(true); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) std::fprintf(stderr, "recast: %.*s\n", len, msg);
    }
};

struct Pair {
    int x0, y0, x1, y1;
};

// Everything the two sides query, built once.
struct World {
    Grid grid;
    int walkable = 0;
    Tessarine::CCWalkTile* tile = nullptr;
    Tessarine::NavigateMeth mesh;
    dtNavMesh* detour = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int detourPolys = 0;
    int detourVerts = 0;
    std::vector<Pair> pairs;
    int tried = 0;
    int oursFailed = 0;
    int theirsFailed = 0;
    double oursLength = 0;
    double theirsLength = 0;
    const char* error = nullptr;

    World() {
        grid = std::getenv("NAVMESH_MAZE") ? MakeGrid() : MakeTownGrid();
        tile = new Tessarine::CCWalkTile();
        tile->init();
        navmesh_grids::CopyToTile(grid, *tile);
        for (char b : grid.blocked) walkable += b ? 0 : 1;
        mesh.Build(*tile);
        if (!BuildDetour()) return;
        ChoosePairs();
    }
    ~World() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(detour);
        if (tile) tile->release();
    }

    // A cell per tile and one height layer: a span one cell high on every
    // walkable tile, no erosion (no agent radius). The contour error stays
    // below a cell so no blocked tile is simplified away.
    bool BuildDetour() {
        BuildContext ctx;
        const float bmin[3] = {0, 0, 0};
        const float bmax[3] = {static_cast<float>(kSide), 2, static_cast<float>(kSide)};
        const float cs = 1, ch = 1;
        const int walkableHeight = 2, walkableClimb = 1;
        bool ok = false;
        rcHeightfield* hf = rcAllocHeightfield();
        rcCompactHeightfield* chf = rcAllocCompactHeightfield();
        rcContourSet* cset = rcAllocContourSet();
        rcPolyMesh* pmesh = rcAllocPolyMesh();
        rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
        unsigned char* data = nullptr;
        int dataSize = 0;
        do {
            if (!hf || !chf || !cset || !pmesh || !dmesh) break;
            if (!rcCreateHeightfield(&ctx, *hf, kSide, kSide, bmin, bmax, cs, ch)) break;
            bool spans = true;
            for (int y = 0; y < kSide && spans; ++y)
                for (int x = 0; x < kSide && spans; ++x)
                    if (!grid.At(x, y)) spans = rcAddSpan(&ctx, *hf, x, y, 0, 1, RC_WALKABLE_AREA, 1);
            if (!spans) break;
            if (!rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *hf, *chf)) break;
            if (!rcBuildDistanceField(&ctx, *chf)) break;
            // Islands of 16 cells or fewer go, as the mesh's small groups do.
            if (!rcBuildRegions(&ctx, *chf, 0, 17, 400)) break;
            if (!rcBuildContours(&ctx, *chf, 0.9f, 0, *cset)) break;
            if (!rcBuildPolyMesh(&ctx, *cset, DT_VERTS_PER_POLYGON, *pmesh)) break;
            // Recast's usual sampling; the ground is flat, so the detail mesh
            // adds no heights (a sampling distance of 0 crashes this Recast).
            if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, 6, 1, *dmesh)) break;
            for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
            detourPolys = pmesh->npolys;
            detourVerts = pmesh->nverts;
            dtNavMeshCreateParams params = {};
            params.verts = pmesh->verts;
            params.vertCount = pmesh->nverts;
            params.polys = pmesh->polys;
            params.polyAreas = pmesh->areas;
            params.polyFlags = pmesh->flags;
            params.polyCount = pmesh->npolys;
            params.nvp = pmesh->nvp;
            params.detailMeshes = dmesh->meshes;
            params.detailVerts = dmesh->verts;
            params.detailVertsCount = dmesh->nverts;
            params.detailTris = dmesh->tris;
            params.detailTriCount = dmesh->ntris;
            params.walkableHeight = static_cast<float>(walkableHeight) * ch;
            params.walkableRadius = 0;
            params.walkableClimb = static_cast<float>(walkableClimb) * ch;
            rcVcopy(params.bmin, pmesh->bmin);
            rcVcopy(params.bmax, pmesh->bmax);
            params.cs = cs;
            params.ch = ch;
            params.buildBvTree = true;
            if (!dtCreateNavMeshData(&params, &data, &dataSize)) break;
            detour = dtAllocNavMesh();
            if (!detour) break;
            if (dtStatusFailed(detour->init(data, dataSize, DT_TILE_FREE_DATA))) break;
            data = nullptr;  // the mesh owns it now
            query = dtAllocNavMeshQuery();
            if (!query || dtStatusFailed(query->init(detour, kDetourNodes))) break;
            ok = true;
        } while (false);
        dtFree(data);
        rcFreePolyMeshDetail(dmesh);
        rcFreePolyMesh(pmesh);
        rcFreeContourSet(cset);
        rcFreeCompactHeightfield(chf);
        rcFreeHeightField(hf);
        if (!ok) error = "the Detour mesh could not be built (vertex or polygon limits?)";
        return ok;
    }

    // The town's query on our mesh; the path is left in the mesh.
    signed char Ours(const Pair& p) {
        Tessarine::Quadrilateral::Location from, to;
        mesh.Pick(Tessarine::RNVector2<float>(p.x0 + 0.5f, p.y0 + 0.5f), from);
        mesh.Pick(Tessarine::RNVector2<float>(p.x1 + 0.5f, p.y1 + 0.5f), to);
        const signed char r = mesh.FindPath(from, to, kTownOpenList);
        if (r != 0 && mesh.GetPath().size() >= 2) mesh.BeautifyPath(kTownPasses);
        return r;
    }

    // The same on Detour; true for a whole path. straight gets the corners.
    bool Theirs(const Pair& p, float* straight, int& count) {
        static const float kExtents[3] = {2, 2, 2};
        const float start[3] = {p.x0 + 0.5f, 1, p.y0 + 0.5f};
        const float end[3] = {p.x1 + 0.5f, 1, p.y1 + 0.5f};
        dtPolyRef startRef = 0, endRef = 0;
        float startPt[3], endPt[3];
        dtPolyRef polys[kMaxPolys];
        int polyCount = 0;
        count = 0;
        if (dtStatusFailed(query->findNearestPoly(start, kExtents, &filter, &startRef, startPt)) || !startRef)
            return false;
        if (dtStatusFailed(query->findNearestPoly(end, kExtents, &filter, &endRef, endPt)) || !endRef) return false;
        const dtStatus found = query->findPath(startRef, endRef, startPt, endPt, &filter, polys, &polyCount, kMaxPolys);
        if (dtStatusFailed(found)) return false;
        const dtStatus pulled =
            query->findStraightPath(startPt, endPt, polys, polyCount, straight, nullptr, nullptr, &count, kMaxStraight);
        return !dtStatusFailed(pulled) && !dtStatusDetail(found, DT_PARTIAL_RESULT) && polyCount > 0 &&
               polys[polyCount - 1] == endRef;
    }

    // Random walkable starts with ends 20 to 60 tiles away; a pair is kept
    // when both sides give a whole path.
    void ChoosePairs() {
        Random rnd(7);
        std::vector<float> straight(static_cast<size_t>(kMaxStraight) * 3);
        while (static_cast<int>(pairs.size()) < kPairs && tried < 100000) {
            Pair p;
            p.x0 = rnd.Range(0, kSide - 1);
            p.y0 = rnd.Range(0, kSide - 1);
            const double angle = rnd.Next() * (6.283185307179586 / 4294967296.0);
            const double distance = rnd.Range(kMinDistance, kMaxDistance);
            p.x1 = p.x0 + static_cast<int>(std::lround(std::cos(angle) * distance));
            p.y1 = p.y0 + static_cast<int>(std::lround(std::sin(angle) * distance));
            if (p.x1 < 0 || p.y1 < 0 || p.x1 >= kSide || p.y1 >= kSide) continue;
            if (grid.At(p.x0, p.y0) || grid.At(p.x1, p.y1)) continue;
            const double dx = p.x1 - p.x0, dy = p.y1 - p.y0;
            if (std::sqrt(dx * dx + dy * dy) < kMinDistance) continue;
            // Only pairs in one walkable group count as candidates.
            Tessarine::Quadrilateral::Location a, b;
            mesh.Pick(Tessarine::RNVector2<float>(p.x0 + 0.5f, p.y0 + 0.5f), a);
            mesh.Pick(Tessarine::RNVector2<float>(p.x1 + 0.5f, p.y1 + 0.5f), b);
            if (!mesh.TestCell(a.cell) || !mesh.TestGroup(a, b)) continue;
            ++tried;
            const bool ours = Ours(p) == 1;
            int count = 0;
            const bool theirs = Theirs(p, straight.data(), count);
            oursFailed += ours ? 0 : 1;
            theirsFailed += theirs ? 0 : 1;
            if (!ours || !theirs) continue;
            oursLength += OursLength();
            theirsLength += PolylineLength(straight.data(), count);
            pairs.push_back(p);
        }
        if (static_cast<int>(pairs.size()) < kPairs)
            error = "fewer than 64 start/end pairs give a whole path on both sides";
    }

    double OursLength() const {
        const std::vector<Tessarine::Quadrilateral::Node>& path = mesh.GetPath();
        double length = 0;
        for (size_t k = 1; k < path.size(); ++k)
            length += std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
        return length;
    }

    static double PolylineLength(const float* points, int count) {
        double length = 0;
        for (int k = 1; k < count; ++k)
            length += std::hypot(points[k * 3] - points[k * 3 - 3], points[k * 3 + 2] - points[k * 3 - 1]);
        return length;
    }
};

// The chosen pairs and what our search answers for each, as the path test
// replays them (tests/map/NavigateMethPaths_test.cpp): the town's query and
// the battle's (an open list of 64, no straightening). Floats are written
// with enough digits to read back exactly.
bool RecordPaths(World& w, const char* file) {
    FILE* out = std::fopen(file, "w");
    if (!out) return false;
    std::fprintf(out, "# pairs of the %s grid: x0 y0 x1 y1, then per query: open list, passes, result, nodes;\n",
                 std::getenv("NAVMESH_MAZE") ? "maze" : "town");
    std::fprintf(out, "# a node is its edge (-1 none) and x, y unless it sits on the edge's centre\n");
    const uint32_t queries[2][2] = {{kTownOpenList, kTownPasses}, {64, 0}};
    for (const Pair& p : w.pairs) {
        std::fprintf(out, "pair %d %d %d %d\n", p.x0, p.y0, p.x1, p.y1);
        for (const auto& q : queries) {
            Tessarine::Quadrilateral::Location from, to;
            w.mesh.Pick(Tessarine::RNVector2<float>(p.x0 + 0.5f, p.y0 + 0.5f), from);
            w.mesh.Pick(Tessarine::RNVector2<float>(p.x1 + 0.5f, p.y1 + 0.5f), to);
            const int result = w.mesh.FindPath(from, to, q[0]);
            if (result != 0) w.mesh.BeautifyPath(q[1]);
            const std::vector<Tessarine::Quadrilateral::Node>& path = w.mesh.GetPath();
            std::fprintf(out, "query %u %u %d %zu\n", q[0], q[1], result, path.size());
            for (const Tessarine::Quadrilateral::Node& n : path) {
                const std::optional<Tessarine::Quadrilateral::Edge> e = w.mesh.GetEdge(n.edge);
                if (e && n.x == e->line.ox && n.y == e->line.oy)
                    std::fprintf(out, "%d\n", n.edge);
                else
                    std::fprintf(out, "%d %.9g %.9g\n", n.edge, n.x, n.y);
            }
        }
    }
    return std::fclose(out) == 0;
}

World& TheWorld() {
    static World world;
    return world;
}

void BM_TownPathNavigateMeth(benchmark::State& state) {
    World& w = TheWorld();
    int failed = 0;
    for (auto _ : state) {
        for (const Pair& p : w.pairs) {
            failed += w.Ours(p) == 1 ? 0 : 1;
            benchmark::DoNotOptimize(w.mesh.GetPath().data());
        }
    }
    if (failed) state.SkipWithError("a chosen pair lost its whole path");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.pairs.size()));
}

void BM_TownPathDetour(benchmark::State& state) {
    World& w = TheWorld();
    std::vector<float> straight(static_cast<size_t>(kMaxStraight) * 3);
    int failed = 0;
    for (auto _ : state) {
        for (const Pair& p : w.pairs) {
            int count = 0;
            failed += w.Theirs(p, straight.data(), count) ? 0 : 1;
            benchmark::DoNotOptimize(straight.data());
        }
    }
    if (failed) state.SkipWithError("a chosen pair lost its whole path");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.pairs.size()));
}

// Fifteen short repetitions a side, shuffled with the other side's (see
// InterleavedArguments); the ratio is taken from the medians.
BENCHMARK(BM_TownPathNavigateMeth)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.25)
    ->Repetitions(15)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_TownPathDetour)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.25)
    ->Repetitions(15)
    ->DisplayAggregatesOnly(true);

}  // namespace navmesh_bench

int main(int argc, char** argv) {
    StayOnOneCore();
    std::vector<char*> args = InterleavedArguments(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    navmesh_bench::World& w = navmesh_bench::TheWorld();
    std::printf("grid %dx%d, %d walkable tiles, %d groups; detour %d polygons, %d vertices\n",
                navmesh_bench::kSide, navmesh_bench::kSide, w.walkable, w.mesh.GetGroupCount(), w.detourPolys,
                w.detourVerts);
    std::printf("mesh %.1f bytes a tile\n",
                double(w.mesh.GetMeshBytes()) / (double(navmesh_bench::kSide) * navmesh_bench::kSide));
    if (w.error) {
        std::fprintf(stderr, "navmesh bench: %s (%zu chosen of %d tried; %d failed ours, %d failed Detour)\n", w.error,
                     w.pairs.size(), w.tried, w.oursFailed, w.theirsFailed);
        return 1;
    }
    std::printf("pairs %zu of %d tried (%d without a whole path ours, %d Detour); mean length ours %.1f, Detour %.1f\n",
                w.pairs.size(), w.tried, w.oursFailed, w.theirsFailed, w.oursLength / w.pairs.size(),
                w.theirsLength / w.pairs.size());
    {
        // How much of the grid one query touches: cells expanded, edges listed.
        long total = 0, edges = 0;
        for (const navmesh_bench::Pair& p : w.pairs) {
            w.Ours(p);
            const uint32_t tag = w.mesh.GetSearchTag();
            for (int c = 0; c < navmesh_bench::kSide * navmesh_bench::kSide; ++c)
                if ((w.mesh.GetPolygon(c)->tag & 0xFFFFFF) == tag) ++total;
            for (int c = 0; c < 2 * navmesh_bench::kSide * navmesh_bench::kSide; ++c)
                if ((w.mesh.GetEdge(c)->tag & 0xFFFFFF) == tag) ++edges;
        }
        std::printf("per query: %.1f cells expanded, %.1f edges listed\n", double(total) / w.pairs.size(),
                    double(edges) / w.pairs.size());
    }
    if (const char* file = std::getenv("NAVMESH_PATHS_OUT")) {
        if (!navmesh_bench::RecordPaths(w, file)) {
            std::fprintf(stderr, "navmesh bench: cannot write %s\n", file);
            return 1;
        }
        std::printf("paths written to %s\n", file);
        return 0;
    }
    RatioReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("queries per second %.0f\n", reporter.Rate("BM_TownPathNavigateMeth"));
    std::printf("ratio path_query %.3f\n", reporter.Ratio("BM_TownPathNavigateMeth", "BM_TownPathDetour"));
    return 0;
}

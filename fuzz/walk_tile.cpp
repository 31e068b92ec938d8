// Reads the input as a "walktile" element; the bytes behind the element are
// the parameters: points to pick (NaN and huge ones included), the open-list
// capacity, the straightening passes and raw cell indices. The grid is
// stored and read back, the navigation mesh built and searched. Nothing may
// fault, hang or leak, and every path must point into the mesh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "map/CCWalkTile.h"
#include "map/NavigateMeth.h"

namespace walk_tile_fuzz {

// A mesh this large is some megabytes; bigger grids (the tile allows a million
// tiles) only make each run slow.
const uint64_t kMaxMeshCells = 1u << 16;

class Params {
public:
    Params(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    // Mostly small values around the grid, sometimes the awkward ones.
    float coordinate() {
        switch (byte() % 8) {
            case 0:
                return std::numeric_limits<float>::quiet_NaN();
            case 1:
                return std::numeric_limits<float>::infinity();
            case 2:
                return -std::numeric_limits<float>::infinity();
            case 3:
                return (byte() & 1) ? 1e30f : -1e30f;
            case 7: {
                uint32_t bits = u32();
                float f;
                std::memcpy(&f, &bits, sizeof f);
                return f;
            }
            default:
                return (static_cast<float>(byte()) - 16.0f) / 4.0f;
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool SameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Fail(const char* what) {
    std::fprintf(stderr, "walk_tile: %s\n", what);
    std::abort();
}

void CheckPath(const Tessarine::NavigateMeth& mesh, signed char result,
               const Tessarine::Quadrilateral::Location& from, const Tessarine::Quadrilateral::Location& to) {
    if (result != 0 && result != 1 && result != -1) Fail("result out of range");
    if (result == 0) return;
    const std::vector<Tessarine::Quadrilateral::Node>& path = mesh.GetPath();
    if (path.size() < 2) Fail("path shorter than two nodes");
    // Cell k owns edges 2k and 2k+1 (GetEdge would also look the search up).
    const int64_t edges = 2 * static_cast<int64_t>(mesh.GetWidth()) * mesh.GetHeight();
    for (const Tessarine::Quadrilateral::Node& n : path)
        if (n.edge != -1 && (n.edge < 0 || n.edge >= edges)) Fail("path node outside the edge array");
    if (!SameFloat(path.back().x, from.x) || !SameFloat(path.back().y, from.y))
        Fail("path does not end at the start");
    if (path.back().edge != -1) Fail("start node has an edge");
    if (result == 1 && (!SameFloat(path.front().x, to.x) || !SameFloat(path.front().y, to.y)))
        Fail("full path does not begin at the target");
}

}  // namespace walk_tile_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace walk_tile_fuzz;
    if (size > (1u << 16)) return 0;
    kdx_singlebyte::XmlParse doc;
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = doc.Parse(text, static_cast<unsigned long>(size));
    if (!end) return 0;
    size_t consumed = static_cast<size_t>(end - text);
    if (consumed > size) consumed = size;
    Params params(data + consumed, size - consumed);

    Tessarine::CCWalkTile* tile = new Tessarine::CCWalkTile();
    tile->init();
    tile->setTileSize(cocos2d::CCSize(32, 32), false);
    tile->SerializeXml(doc, true);
    if (tile->getWidth() > Tessarine::CCWalkTile::kMaxSide ||
        tile->getHeight() > Tessarine::CCWalkTile::kMaxSide)
        Fail("grid above the cap");

    // What is written reads back the same.
    {
        kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("walktile"));
        tile->SerializeXml(node, false);
        Tessarine::CCWalkTile* again = new Tessarine::CCWalkTile();
        again->init();
        again->SerializeXml(node, true);
        if (again->getWidth() != tile->getWidth() || again->getHeight() != tile->getHeight() ||
            again->getBits() != tile->getBits())
            Fail("stored grid reads back differently");
        again->release();
    }

    const uint64_t cells = static_cast<uint64_t>(tile->getWidth()) * tile->getHeight();
    if (cells <= kMaxMeshCells) {
        Tessarine::NavigateMeth mesh;
        mesh.Build(*tile);
        // The mesh must not depend on the tile after the build.
        tile->cleanup();

        for (int round = 0; round < 3; ++round) {
            Tessarine::Quadrilateral::Location from{}, to{};
            const float fx = params.coordinate(), fy = params.coordinate();
            const float tx = params.coordinate(), ty = params.coordinate();
            mesh.Pick(Tessarine::RNVector2<float>(fx, fy), from);
            mesh.Pick(Tessarine::RNVector2<float>(tx, ty), to);
            if (cells > 0 && (from.cell < 0 || static_cast<uint64_t>(from.cell) >= cells))
                Fail("pick outside");
            const uint32_t capacity = params.u32() % 1025;
            const signed char result = mesh.FindPath(from, to, capacity);
            CheckPath(mesh, result, from, to);
            mesh.BeautifyPath(params.byte() % 5);
            mesh.TestGroup(from, to);
            mesh.TestCell(from.cell);
        }

        // Raw cells, in range or not.
        const Tessarine::Quadrilateral::Location a{params.i32(), params.coordinate(), params.coordinate()};
        const Tessarine::Quadrilateral::Location b{params.i32(), params.coordinate(), params.coordinate()};
        mesh.TestCell(a.cell);
        mesh.TestCell(b.cell);
        mesh.TestGroup(a, b);
        mesh.TestGroup(b.cell, a);
        const signed char result = mesh.FindPath(a, b, params.u32() % 1025);
        CheckPath(mesh, result, a, b);
        mesh.BeautifyPath(params.byte() % 5);
    }

    tile->release();
    return 0;
}

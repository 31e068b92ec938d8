#pragma once
// The generated 512 x 512 walk grids of the navigation mesh benchmark, shared
// with the test that replays the benchmark's path queries, so both run on the
// very same ground.

#include <cstdint>
#include <utility>
#include <vector>

#include "map/CCWalkTile.h"

namespace navmesh_grids {

const int kSide = 512;

// A fixed generator of our own, so the grid is the same with every library.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    // lo..hi inclusive.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// true = blocked, row by row.
struct Grid {
    std::vector<char> blocked;
    bool At(int x, int y) const { return blocked[static_cast<size_t>(x + y * kSide)] != 0; }
    void Set(int x, int y, bool b) { blocked[static_cast<size_t>(x + y * kSide)] = b ? 1 : 0; }
    void Fill(int x0, int y0, int x1, int y1, bool b) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, b);
    }
};

// Rooms of 13 to 33 tiles inside walls one tile thick; a random spanning tree
// of doors (2 to 4 tiles wide) joins every room, a third of the other walls get
// a door too and one in ten is left out, making halls. Each room holds a few
// blocks (furniture, stalls, trees) kept off its walls so doors stay open.
inline Grid MakeGrid() {
    Random rnd(20240611);
    Grid g;
    g.blocked.assign(static_cast<size_t>(kSide * kSide), 1);
    std::vector<int> xs{0}, ys{0};
    while (xs.back() < kSide - 16) xs.push_back(xs.back() + rnd.Range(14, 34));
    xs.back() = kSide - 1;
    while (ys.back() < kSide - 16) ys.push_back(ys.back() + rnd.Range(14, 34));
    ys.back() = kSide - 1;
    const int cols = static_cast<int>(xs.size()) - 1;
    const int rows = static_cast<int>(ys.size()) - 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) g.Fill(xs[i] + 1, ys[j] + 1, xs[i + 1] - 1, ys[j + 1] - 1, false);

    // Walls between rooms: (room, right neighbour) and (room, lower neighbour).
    struct Wall {
        int a, b;
        bool vertical;
    };
    std::vector<Wall> walls;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            if (i + 1 < cols) walls.push_back({i + j * cols, i + 1 + j * cols, true});
            if (j + 1 < rows) walls.push_back({i + j * cols, i + (j + 1) * cols, false});
        }
    for (size_t k = walls.size(); k > 1; --k) std::swap(walls[k - 1], walls[rnd.Next() % k]);
    std::vector<int> parent(static_cast<size_t>(cols * rows));
    for (size_t k = 0; k < parent.size(); ++k) parent[k] = static_cast<int>(k);
    auto root = [&parent](int r) {
        while (parent[r] != r) r = parent[r] = parent[parent[r]];
        return r;
    };
    for (const Wall& w : walls) {
        const int ra = root(w.a), rb = root(w.b);
        const bool tree = ra != rb;
        if (tree) parent[ra] = rb;
        const uint32_t roll = rnd.Next() % 100;
        if (!tree && roll >= 33) continue;
        const int i = w.a % cols, j = w.a / cols;
        if (w.vertical) {
            const int x = xs[i + 1], y0 = ys[j] + 1, y1 = ys[j + 1] - 1;
            if (!tree && roll < 10) {
                g.Fill(x, y0, x, y1, false);
                continue;
            }
            const int width = rnd.Range(2, 4);
            const int at = rnd.Range(y0, y1 - width + 1);
            g.Fill(x, at, x, at + width - 1, false);
        } else {
            const int y = ys[j + 1], x0 = xs[i] + 1, x1 = xs[i + 1] - 1;
            if (!tree && roll < 10) {
                g.Fill(x0, y, x1, y, false);
                continue;
            }
            const int width = rnd.Range(2, 4);
            const int at = rnd.Range(x0, x1 - width + 1);
            g.Fill(at, y, at + width - 1, y, false);
        }
    }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int x0 = xs[i] + 3, y0 = ys[j] + 3, x1 = xs[i + 1] - 3, y1 = ys[j + 1] - 3;
            const int blocks = rnd.Range(0, 6);
            for (int b = 0; b < blocks; ++b) {
                const int w = rnd.Range(1, 4), h = rnd.Range(1, 4);
                if (x1 - x0 + 1 < w || y1 - y0 + 1 < h) continue;
                const int bx = rnd.Range(x0, x1 - w + 1), by = rnd.Range(y0, y1 - h + 1);
                g.Fill(bx, by, bx + w - 1, by + h - 1, true);
            }
        }
    return g;
}

// A town: open ground inside a border wall; seeded houses (blocked blocks),
// fences with gaps, and walled yards (rooms) entered by one or two gates.
inline Grid MakeTownGrid() {
    Random rnd(20240611);
    Grid g;
    g.blocked.assign(static_cast<size_t>(kSide * kSide), 0);
    g.Fill(0, 0, kSide - 1, 0, true);
    g.Fill(0, kSide - 1, kSide - 1, kSide - 1, true);
    g.Fill(0, 0, 0, kSide - 1, true);
    g.Fill(kSide - 1, 0, kSide - 1, kSide - 1, true);
    // Yards: a wall ring with gates.
    for (int k = 0; k < 140; ++k) {
        const int w = rnd.Range(8, 20), h = rnd.Range(6, 16);
        const int x0 = rnd.Range(2, kSide - w - 3), y0 = rnd.Range(2, kSide - h - 3);
        g.Fill(x0, y0, x0 + w - 1, y0, true);
        g.Fill(x0, y0 + h - 1, x0 + w - 1, y0 + h - 1, true);
        g.Fill(x0, y0, x0, y0 + h - 1, true);
        g.Fill(x0 + w - 1, y0, x0 + w - 1, y0 + h - 1, true);
        const int gates = rnd.Range(1, 2);
        for (int q = 0; q < gates; ++q) {
            const int side = rnd.Range(0, 3), width = rnd.Range(2, 3);
            if (side < 2) {
                const int at = rnd.Range(x0 + 1, x0 + w - 1 - width);
                const int y = side == 0 ? y0 : y0 + h - 1;
                g.Fill(at, y, at + width - 1, y, false);
            } else {
                const int at = rnd.Range(y0 + 1, y0 + h - 1 - width);
                const int x = side == 2 ? x0 : x0 + w - 1;
                g.Fill(x, at, x, at + width - 1, false);
            }
        }
    }
    // Houses.
    for (int k = 0; k < 900; ++k) {
        const int w = rnd.Range(2, 7), h = rnd.Range(2, 5);
        const int x0 = rnd.Range(2, kSide - w - 3), y0 = rnd.Range(2, kSide - h - 3);
        g.Fill(x0, y0, x0 + w - 1, y0 + h - 1, true);
    }
    // Fences with a gap every so often.
    for (int k = 0; k < 120; ++k) {
        const int length = rnd.Range(10, 40);
        const bool across = rnd.Range(0, 1) == 0;
        const int x0 = rnd.Range(2, kSide - (across ? length : 1) - 3);
        const int y0 = rnd.Range(2, kSide - (across ? 1 : length) - 3);
        for (int i = 0; i < length; ++i) {
            if (i % 12 >= 10) continue;
            g.Set(across ? x0 + i : x0, across ? y0 : y0 + i, true);
        }
    }
    return g;
}

// The grid as the walk tile a ground layer would hold.
inline void CopyToTile(const Grid& g, Tessarine::CCWalkTile& tile) {
    tile.setTiles(kSide, kSide, false, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tile.setBlocked(static_cast<uint32_t>(x), static_cast<uint32_t>(y), g.At(x, y));
}

}  // namespace navmesh_grids

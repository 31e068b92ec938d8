#include "map/NavigateMeth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/CCWalkTile.h"

namespace Tessarine {

namespace navigatemeth_detail {

const uint32_t kFlagMask = 0xFF000000u;
const uint32_t kBlocked = 0x80000000u;
const uint32_t kLastSearchTag = 0x7FFFFF;
const float kFloatMax = 3.4028235e38f;
// Groups of this many cells or fewer are treated as unreachable pockets.
const int32_t kSmallGroup = 16;

float distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx;
    const float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// Truncation toward zero clamped to 0..count-1, done in float first so NaN,
// infinities and huge values never reach the int conversion.
int32_t clampCell(float v, int32_t count) {
    if (count <= 0) return 0;
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int32_t>(v);
}

}  // namespace navigatemeth_detail

template <class T>
bool IntersectsLineLine(const RNLine2<T>& a, const RNLine2<T>& b, T& t) {
    const T A = a.dx * a.dx + a.dy * a.dy;
    const T B = a.dx * b.dx + a.dy * b.dy;
    const T C = b.dx * b.dx + b.dy * b.dy;
    const T wx = a.ox - b.ox;
    const T wy = a.oy - b.oy;
    const T D = a.dx * wx + a.dy * wy;
    const T E = b.dx * wx + b.dy * wy;
    const T den = A * C - B * B;
    if (std::fabs(den) < T(1e-6)) return false;
    t = (B * E - C * D) / den;
    return true;
}

template bool IntersectsLineLine<float>(const RNLine2<float>&, const RNLine2<float>&, float&);
template bool IntersectsLineLine<double>(const RNLine2<double>&, const RNLine2<double>&, double&);

NavigateMeth::NavigateMeth()
    : m_nWidth(0),
      m_nHeight(0),
      m_fOriginX(0),
      m_fOriginY(0),
      m_nTag(1),
      m_nStartGroup(-1),
      m_From{0, 0, 0},
      m_To{0, 0, 0},
      m_pClosest(nullptr),
      m_nGroupCount(0) {}

NavigateMeth::~NavigateMeth() {}

int NavigateMeth::Build(const CCWalkTile& tile) {
    using namespace navigatemeth_detail;
    FinalCleanup();
    // The tile caps its sides, so the counts below fit in 32 bits.
    const int32_t W = static_cast<int32_t>(std::min(tile.getWidth(), CCWalkTile::kMaxSide));
    const int32_t H = static_cast<int32_t>(std::min(tile.getHeight(), CCWalkTile::kMaxSide));
    m_nWidth = W;
    m_nHeight = H;
    m_fOriginX = 0;
    m_fOriginY = 0;
    if (W == 0 || H == 0) return 1;

    // Only the blocked flags are taken from the tile; nothing of it is kept.
    const std::vector<uint32_t>& bits = tile.getBits();
    const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(H);
    m_vEdges.resize(cells * 2);
    m_vPolygons.resize(cells);
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t k = x + y * W;
            const size_t word = static_cast<size_t>(k) / 32;
            const bool blocked = word < bits.size() && ((bits[word] >> (k % 32)) & 1u) != 0;
            const uint32_t tag = blocked ? kBlocked : 0u;

            Quadrilateral::Edge& down = m_vEdges[2 * static_cast<size_t>(k)];
            down.polygons[0] = y > 0 ? k - W : -1;
            down.polygons[1] = k;
            down.tag = tag;
            down.parent = nullptr;
            down.f = down.g = down.h = 0;
            down.cell = 0;
            down.line = RNLine2<float>{static_cast<float>(x) + 0.5f, static_cast<float>(y), 0.5f, 0.0f};

            Quadrilateral::Edge& left = m_vEdges[2 * static_cast<size_t>(k) + 1];
            left.polygons[0] = x > 0 ? k - 1 : -1;
            left.polygons[1] = k;
            left.tag = tag;
            left.parent = nullptr;
            left.f = left.g = left.h = 0;
            left.cell = 0;
            left.line = RNLine2<float>{static_cast<float>(x), static_cast<float>(y) + 0.5f, 0.0f, 0.5f};

            Quadrilateral::Polygon& p = m_vPolygons[static_cast<size_t>(k)];
            p.edges[0] = 2 * k;
            p.edges[1] = 2 * k + 1;
            p.edges[2] = x < W - 1 ? 2 * k + 3 : -1;
            p.edges[3] = y < H - 1 ? 2 * (k + W) : -1;
            p.tag = tag;
            p.group = 0;
        }
    }
    BuildGroup();
    return 1;
}

void NavigateMeth::FinalCleanup() {
    m_nWidth = 0;
    m_nHeight = 0;
    m_nTag = 1;
    m_pClosest = nullptr;
    // The count of the old grid would otherwise outlive it when the next
    // Build is of an empty tile.
    m_nGroupCount = 0;
    std::vector<Quadrilateral::Polygon>().swap(m_vPolygons);
    std::vector<Quadrilateral::Edge>().swap(m_vEdges);
    std::vector<Quadrilateral::Node>().swap(m_vPath);
}

void NavigateMeth::BuildGroup() {
    using namespace navigatemeth_detail;
    const size_t count = m_vPolygons.size();
    for (Quadrilateral::Polygon& p : m_vPolygons) p.group = -2;
    std::vector<Quadrilateral::Polygon*> stack;
    stack.reserve(count);
    int32_t g = 0;
    // Pops the stack until it is empty; visit(q, r) for every cell r across an
    // edge of a popped cell q says whether r is pushed.
    auto flood = [&](const auto& visit) {
        while (!stack.empty()) {
            Quadrilateral::Polygon* q = stack.back();
            stack.pop_back();
            for (int32_t e : q->edges) {
                if (e < 0) continue;
                for (int32_t c : m_vEdges[static_cast<size_t>(e)].polygons) {
                    if (c < 0) continue;
                    Quadrilateral::Polygon* r = &m_vPolygons[static_cast<size_t>(c)];
                    if (visit(q, r)) stack.push_back(r);
                }
            }
        }
    };

    for (size_t i = 0; i < count; ++i) {
        Quadrilateral::Polygon& start = m_vPolygons[i];
        if (start.group != -2) continue;
        if (start.tag >= 0x1000000u) {
            start.group = -1;
            continue;
        }
        start.group = g;
        int32_t members = 1;
        stack.push_back(&start);
        flood([&](Quadrilateral::Polygon* q, Quadrilateral::Polygon* r) {
            if (r == q || r->group != -2) return false;
            if (r->tag >= 0x1000000u) {
                r->group = -1;
                return false;
            }
            r->group = g;
            ++members;
            return true;
        });
        if (members > kSmallGroup) {
            ++g;
            continue;
        }
        // A pocket too small to matter: its cells go back to -1 and the
        // number is used again by the next region.
        start.group = -1;
        if (members < 2) continue;
        stack.push_back(&start);
        flood([&](Quadrilateral::Polygon*, Quadrilateral::Polygon* r) {
            if (r->group != g || (r->tag & kFlagMask) != 0) return false;
            r->group = -1;
            return true;
        });
    }
    m_nGroupCount = g;
}

void NavigateMeth::clear_all_tag() {
    using navigatemeth_detail::kFlagMask;
    for (Quadrilateral::Polygon& p : m_vPolygons) p.tag &= kFlagMask;
    for (Quadrilateral::Edge& e : m_vEdges) e.tag &= kFlagMask;
}

bool NavigateMeth::Pick(const RNVector2<float>& point, Quadrilateral::Location& out) const {
    using navigatemeth_detail::clampCell;
    out.x = point.x;
    out.y = point.y;
    const int32_t cx = clampCell(point.x - m_fOriginX, m_nWidth);
    const int32_t cy = clampCell(point.y - m_fOriginY, m_nHeight);
    out.cell = cx + m_nWidth * cy;
    return true;
}

bool NavigateMeth::collect_edge(fixed_vector<Quadrilateral::Edge*>& open, Quadrilateral::Polygon& polygon,
                                Quadrilateral::Edge* from) {
    using namespace navigatemeth_detail;
    for (int32_t index : polygon.edges) {
        if (index < 0) continue;
        Quadrilateral::Edge* e = &m_vEdges[static_cast<size_t>(index)];
        if ((e->tag & kFlagMask) != 0 || e->tag == m_nTag) continue;
        e->tag = m_nTag;
        e->parent = from;
        e->g = from->g + distance(e->line.ox, e->line.oy, from->line.ox, from->line.oy);
        e->h = distance(e->line.ox, e->line.oy, m_To.x, m_To.y);
        e->f = e->g + e->h;
        // Entries after the start entry are kept in decreasing f; a new edge
        // goes in front of those with the same f, so equal costs leave the
        // end of the list in the order they came.
        uint32_t lo = 1;
        uint32_t hi = open.size();
        while (lo < hi) {
            const uint32_t mid = lo + (hi - lo) / 2;
            if (open[mid]->f <= e->f)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (!open.insert(lo, e)) return false;
    }
    return true;
}

bool NavigateMeth::collect_edge(fixed_vector<Quadrilateral::Edge*>& open, Quadrilateral::Edge* edge) {
    using navigatemeth_detail::kFlagMask;
    for (int32_t c : edge->polygons) {
        if (c < 0 || c == m_To.cell) continue;
        Quadrilateral::Polygon& p = m_vPolygons[static_cast<size_t>(c)];
        if ((p.tag & kFlagMask) != 0 || p.group != m_nStartGroup || p.tag == m_nTag) continue;
        p.tag = m_nTag;
        if (!collect_edge(open, p, edge)) return false;
    }
    return true;
}

Quadrilateral::Edge* NavigateMeth::find_path(fixed_vector<Quadrilateral::Edge*>& open) {
    Quadrilateral::Edge* best = nullptr;
    float bestH = navigatemeth_detail::kFloatMax;
    while (open.size() >= 2) {
        Quadrilateral::Edge* e = open.back();
        // The goal test is made when an edge is taken, not when it is listed.
        if (e->polygons[0] == m_To.cell || e->polygons[1] == m_To.cell) return e;
        if (e->h < bestH) {
            best = e;
            bestH = e->h;
        }
        open.pop_back();
        if (!collect_edge(open, e)) break;
    }
    m_pClosest = best;
    return nullptr;
}

signed char NavigateMeth::FindPath(const Quadrilateral::Location& from, const Quadrilateral::Location& to,
                                   uint32_t maxOpen) {
    using namespace navigatemeth_detail;
    const int64_t cells = static_cast<int64_t>(m_nWidth) * m_nHeight;
    // Cells that do not belong to this mesh cannot be searched from or to.
    if (cells <= 0 || from.cell < 0 || from.cell >= cells || to.cell < 0 || to.cell >= cells) return 0;

    if (from.cell == to.cell) {
        m_From = from;
        m_To = to;
        m_vPath.clear();
        m_vPath.push_back(Quadrilateral::Node{to.x, to.y, nullptr, 0});
        m_vPath.push_back(Quadrilateral::Node{from.x, from.y, nullptr, 0});
        return 1;
    }
    // The start entry alone fills a list of one.
    if (maxOpen < 2) return 0;
    m_From = from;
    m_To = to;

    if (m_nTag < kLastSearchTag) {
        ++m_nTag;
    } else {
        clear_all_tag();
        m_nTag = 1;
    }

    // Every edge is listed at most once per search, so a longer list than
    // that could never fill up: the bound changes nothing but the allocation.
    const uint64_t useful = static_cast<uint64_t>(m_vEdges.size()) + 1;
    fixed_vector<Quadrilateral::Edge*> open(static_cast<uint32_t>(std::min<uint64_t>(maxOpen, useful)));

    Quadrilateral::Edge start;
    start.polygons[0] = -1;
    start.polygons[1] = -1;
    start.tag = 0;
    start.parent = nullptr;
    start.f = kFloatMax;
    start.g = 0;
    start.h = kFloatMax;
    start.cell = from.cell;
    start.line = RNLine2<float>{from.x, from.y, 0.0f, 0.0f};
    if (!open.push_back(&start)) return 0;

    Quadrilateral::Polygon& s = m_vPolygons[static_cast<size_t>(from.cell)];
    if ((s.tag & kFlagMask) == 0) s.tag = m_nTag;
    m_nStartGroup = s.group;

    collect_edge(open, s, &start);
    Quadrilateral::Edge* found = find_path(open);
    Quadrilateral::Edge* head = found ? found : m_pClosest;
    if (!head) return 0;

    size_t n = 0;
    for (const Quadrilateral::Edge* e = head; e; e = e->parent) ++n;

    m_vPath.clear();
    if (found && m_vPolygons[static_cast<size_t>(to.cell)].group == m_nStartGroup) {
        m_vPath.reserve(n + 1);
        m_vPath.push_back(Quadrilateral::Node{to.x, to.y, nullptr, 0});
        for (Quadrilateral::Edge* e = head; e; e = e->parent)
            m_vPath.push_back(Quadrilateral::Node{e->line.ox, e->line.oy, e == &start ? nullptr : e, 0});
        return 1;
    }
    m_vPath.reserve(n);
    for (Quadrilateral::Edge* e = head; e; e = e->parent)
        m_vPath.push_back(Quadrilateral::Node{e->line.ox, e->line.oy, e == &start ? nullptr : e, 0});
    // End inside the last cell reached rather than on its border.
    m_vPath[0].x = (m_vPath[0].x + m_vPath[1].x) * 0.5f;
    m_vPath[0].y = (m_vPath[0].y + m_vPath[1].y) * 0.5f;
    return -1;
}

void NavigateMeth::BeautifyPath(uint32_t passes) {
    const size_t count = m_vPath.size();
    if (count < 3 || passes == 0) return;
    for (uint32_t pass = 0; pass < passes; ++pass) {
        for (size_t k = 1; k + 1 < count; ++k) {
            Quadrilateral::Node& node = m_vPath[k];
            if (!node.edge) continue;
            const Quadrilateral::Node& prev = m_vPath[k - 1];
            const Quadrilateral::Node& next = m_vPath[k + 1];
            const RNLine2<float>& a = node.edge->line;
            const RNLine2<float> b{prev.x, prev.y, next.x - prev.x, next.y - prev.y};
            float t = 0;
            // Never onto the edge's end points, where the path would graze a corner.
            if (IntersectsLineLine(a, b, t) && t > -0.9999f && t <= 0.9999f) {
                node.x = a.ox + t * a.dx;
                node.y = a.oy + t * a.dy;
                node.t = t;
            }
        }
    }
}

bool NavigateMeth::TestGroup(const Quadrilateral::Location& a, const Quadrilateral::Location& b) const {
    return TestGroup(a.cell, b);
}

bool NavigateMeth::TestGroup(int32_t cell, const Quadrilateral::Location& b) const {
    const int64_t cells = static_cast<int64_t>(m_nWidth) * m_nHeight;
    if (b.cell == cell) return true;
    if (b.cell < 0 || b.cell >= cells) return false;
    const int32_t group = m_vPolygons[static_cast<size_t>(b.cell)].group;
    if (group < 0) return false;
    if (cell < 0) return true;
    if (cell >= cells) return false;
    return m_vPolygons[static_cast<size_t>(cell)].group == group;
}

bool NavigateMeth::TestCell(int32_t cell) const {
    if (cell < 0) return true;
    if (cell >= static_cast<int64_t>(m_nWidth) * m_nHeight) return false;
    return m_vPolygons[static_cast<size_t>(cell)].group >= 0;
}

const Quadrilateral::Polygon* NavigateMeth::GetPolygon(int32_t cell) const {
    if (cell < 0 || static_cast<size_t>(cell) >= m_vPolygons.size()) return nullptr;
    return &m_vPolygons[static_cast<size_t>(cell)];
}

const Quadrilateral::Edge* NavigateMeth::GetEdge(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_vEdges.size()) return nullptr;
    return &m_vEdges[static_cast<size_t>(index)];
}

}  // namespace Tessarine

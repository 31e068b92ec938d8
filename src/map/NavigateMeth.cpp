#include "map/NavigateMeth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "map/CCWalkTile.h"

// The search's helpers are inlined into its loop, where its state can stay
// in registers; what they seldom need stays out of it.
#if defined(__GNUC__)
#define NAVIGATEMETH_ALWAYS_INLINE __attribute__((always_inline))
#define NAVIGATEMETH_NOINLINE __attribute__((noinline))
#else
#define NAVIGATEMETH_ALWAYS_INLINE
#define NAVIGATEMETH_NOINLINE
#endif

namespace Tessarine {

namespace navigatemeth_detail {

const uint32_t kBlocked = 0x80000000u;
const uint32_t kLastSearchTag = 0x7FFFFF;
// Search numbers a run of marks covers; the marks are cleared between runs.
const uint32_t kMarkRun = 0xFFFF;
const uint8_t kBlockedFlags = kBlocked >> 24;
const float kFloatMax = 3.4028235e38f;
// Open-list slots past the last entry hold kNoEntry, above every key, so a
// node's four children are always there to compare.
const uint64_t kNoEntry = ~uint64_t(0);
const uint32_t kOpenPadding = 3;
// The run of a search number and its mark within the run (1..kMarkRun).
uint32_t markRun(uint32_t tag) {
    return (tag - 1) / kMarkRun;
}
uint16_t markOf(uint32_t tag) {
    return static_cast<uint16_t>((tag - 1) % kMarkRun + 1);
}

// Groups of this many cells or fewer are treated as unreachable pockets.
const int32_t kSmallGroup = 16;
const float kHalfDiagonal = std::sqrt(0.5f);
const size_t kKeptListings = 1 << 16;
// Open-list slots kept between searches; a larger list is had for one search.
const uint32_t kKeptOpen = 1 << 12;

// The distances from the centres of the sides of cell (fx, fy), in the order
// up, left, right, down, to (px, py). Four square roots take one when done
// together; each lane is the very float the plain sum gives.
inline NAVIGATEMETH_ALWAYS_INLINE void sideDistances(float fx, float fy, float px, float py,
                                                     float (&out)[4]) {
#if defined(__SSE2__)
    const __m128 x = _mm_add_ps(_mm_set1_ps(fx), _mm_setr_ps(0.5f, 0.0f, 1.0f, 0.5f));
    const __m128 y = _mm_add_ps(_mm_set1_ps(fy), _mm_setr_ps(0.0f, 0.5f, 0.5f, 1.0f));
    const __m128 dx = _mm_sub_ps(x, _mm_set1_ps(px));
    const __m128 dy = _mm_sub_ps(y, _mm_set1_ps(py));
    _mm_storeu_ps(out, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy))));
#else
    const float cx[4] = {fx + 0.5f, fx + 0.0f, fx + 1.0f, fx + 0.5f};
    const float cy[4] = {fy + 0.0f, fy + 0.5f, fy + 0.5f, fy + 1.0f};
    for (int k = 0; k < 4; ++k) {
        const float dx = cx[k] - px;
        const float dy = cy[k] - py;
        out[k] = std::sqrt(dx * dx + dy * dy);
    }
#endif
}

// An open-list key: the bits of a cost f >= 0 (which order as the values
// do) above the listing number.
inline NAVIGATEMETH_ALWAYS_INLINE uint32_t costBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
inline NAVIGATEMETH_ALWAYS_INLINE uint64_t costKey(uint32_t bits, uint32_t number) {
    return (static_cast<uint64_t>(bits) << 32) | number;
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
      m_nRowMagic(0),
      m_nTag(1),
      m_nMarkRun(0),
      m_nStartGroup(-1),
      m_From{0, 0, 0},
      m_To{0, 0, 0},
      m_nClosest(-1),
      m_nClosestListing(-1),
      m_nGroupCount(0),
      m_nListed(0),
      m_bNaNCosts(false),
      m_nOpenRoom(0) {}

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
    // Exact for every cell index of a grid of at most kMaxSide rows: the
    // rounding error times the index stays below 2^44 / W.
    m_nRowMagic = ((uint64_t(1) << 44) + static_cast<uint64_t>(W) - 1) / static_cast<uint64_t>(W);

    // Only the blocked flags are taken from the tile; nothing of it is kept.
    const std::vector<uint32_t>& bits = tile.getBits();
    const size_t cells = static_cast<size_t>(W) * static_cast<size_t>(H);
    m_vCells.resize(cells);
    m_vGroups.resize(cells);
    for (size_t k = 0; k < cells; ++k) {
        const size_t word = k / 32;
        const bool blocked = word < bits.size() && ((bits[word] >> (k % 32)) & 1u) != 0;
        // An edge carries the flag of the cell that owns it.
        m_vCells[k] = CellMarks{0, {0, 0}, blocked ? kBlockedFlags : uint8_t(0), 0, 0, 0, 0};
    }
    BuildGroup();
    return 1;
}

void NavigateMeth::FinalCleanup() {
    m_nWidth = 0;
    m_nHeight = 0;
    m_nRowMagic = 0;
    m_nTag = 1;
    m_nMarkRun = 0;
    m_nClosest = -1;
    m_nClosestListing = -1;
    // The count of the old grid would otherwise outlive it when the next
    // Build is of an empty tile.
    m_nGroupCount = 0;
    m_nListed = 0;
    std::vector<CellMarks>().swap(m_vCells);
    std::vector<int32_t>().swap(m_vGroups);
    std::vector<Quadrilateral::Node>().swap(m_vPath);
    std::vector<Listing>().swap(m_vListed);
    std::vector<uint64_t>().swap(m_vTakeKeys);
    std::vector<uint64_t>().swap(m_vAside);
    m_pOpen.reset();
    m_nOpenRoom = 0;
}

size_t NavigateMeth::GetMeshBytes() const {
    return m_vCells.capacity() * sizeof(CellMarks) + m_vGroups.capacity() * sizeof(int32_t) +
           m_vListed.capacity() * sizeof(Listing) + m_vPath.capacity() * sizeof(Quadrilateral::Node) +
           (m_vTakeKeys.capacity() + m_vAside.capacity()) * sizeof(uint64_t) +
           static_cast<size_t>(m_nOpenRoom) * sizeof(uint64_t);
}

bool NavigateMeth::ReserveOpenList(uint32_t capacity) {
    using namespace navigatemeth_detail;
    const uint64_t room = static_cast<uint64_t>(capacity) + kOpenPadding;
    if (room <= m_nOpenRoom && (m_nOpenRoom <= kKeptOpen || room > kKeptOpen)) return true;
    // A search across a big map may have needed a long list: keep no more
    // than a town query's worth between searches.
    const uint64_t want = std::max<uint64_t>(room, std::min<uint64_t>(kKeptOpen, 2 * room));
    m_pOpen.reset(new (std::nothrow) uint64_t[want]);
    m_nOpenRoom = m_pOpen ? static_cast<uint32_t>(want) : 0;
    return m_pOpen != nullptr;
}

void NavigateMeth::BuildGroup() {
    using namespace navigatemeth_detail;
    const int32_t W = m_nWidth;
    const int32_t H = m_nHeight;
    const int32_t count = static_cast<int32_t>(m_vCells.size());
    std::fill(m_vGroups.begin(), m_vGroups.end(), -2);
    std::vector<int32_t> stack;
    stack.reserve(static_cast<size_t>(count));
    int32_t g = 0;
    // Pops the stack until it is empty; visit(r) for every cell r sharing an
    // edge with a popped cell says whether r is pushed.
    auto flood = [&](const auto& visit) {
        while (!stack.empty()) {
            const int32_t q = stack.back();
            stack.pop_back();
            int32_t x = 0, y = 0;
            CellXY(q, x, y);
            if (y > 0 && visit(q - W)) stack.push_back(q - W);
            if (x > 0 && visit(q - 1)) stack.push_back(q - 1);
            if (x < W - 1 && visit(q + 1)) stack.push_back(q + 1);
            if (y < H - 1 && visit(q + W)) stack.push_back(q + W);
        }
    };

    for (int32_t i = 0; i < count; ++i) {
        int32_t& start = m_vGroups[static_cast<size_t>(i)];
        if (start != -2) continue;
        if (Cell(i).flags != 0) {
            start = -1;
            continue;
        }
        start = g;
        int32_t members = 1;
        stack.push_back(i);
        flood([&](int32_t c) {
            int32_t& r = m_vGroups[static_cast<size_t>(c)];
            if (r != -2) return false;
            if (Cell(c).flags != 0) {
                r = -1;
                return false;
            }
            r = g;
            ++members;
            return true;
        });
        if (members > kSmallGroup) {
            ++g;
            continue;
        }
        // A pocket too small to matter: its cells go back to -1 and the
        // number is used again by the next region.
        start = -1;
        if (members < 2) continue;
        stack.push_back(i);
        flood([&](int32_t c) {
            int32_t& r = m_vGroups[static_cast<size_t>(c)];
            if (r != g || Cell(c).flags != 0) return false;
            r = -1;
            return true;
        });
    }
    m_nGroupCount = g;
}

void NavigateMeth::clear_all_tag() {
    for (CellMarks& p : m_vCells) {
        p.mark = 0;
        p.edgeMarks[0] = 0;
        p.edgeMarks[1] = 0;
        p.pendingMark = 0;
    }
}

uint32_t NavigateMeth::TagOf(uint16_t mark, uint8_t flags) const {
    using navigatemeth_detail::kMarkRun;
    const uint32_t number = mark ? m_nMarkRun * kMarkRun + mark : 0u;
    return (static_cast<uint32_t>(flags) << 24) | number;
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

// The open list is a heap of four children a node in slots 1.. (slot 0
// holds the start entry, which is never taken out; node i has the children
// 4i-2 .. 4i+1; the three slots past the last entry hold kNoEntry). An entry
// is its order key: f's bits above (f >= 0, so the bits order as the values)
// and the listing number below. It yields the lowest f first and, among
// equal f, the edge listed first: the order of a list kept sorted by f where
// a new edge goes in front of those with the same f and entries are taken
// from the end. With NaN costs that sorted insert put every edge at the end,
// so the latest listed comes first: the listing number is then stored
// inverted.
//
// A taken edge leads into the cell across it from the cell that listed it;
// that one was expanded when it listed the edge (or is the start cell, which
// is never entered again), so only the cell across is tried. The goal test is
// made when an edge is taken, not when it is listed.
//
// Set-aside edges: nearly half the edges a town query lists lead into a cell
// that another listed edge with a lower key enters first, or into a blocked
// cell. Taking such an edge enters nothing: it only counts against the
// list's length while it waits, and may be the closest one taken. So with
// kSetAside it is listed (it keeps its listing number, marks and record) but
// kept off the heap, and the search answers for it instead: it would be
// taken just before the first later-taken entry with a higher key, so
//  - the full list's length is the heap's plus the set-aside keys that no
//    entry taken since their listing has passed (m_vAside, dropped lazily
//    when the list looks full), and
//  - a search that fails finds the closest listing among them afterwards.
// Both hold while the taken keys rise, as they do unless rounding makes an
// f a step lower than its parent's; a search that sees that runs again with
// every edge on the heap.
//
// The loop keeps what it reads in locals and writes through plain pointers,
// so the stores into cells and listings do not make the compiler reload the
// mesh's fields; this loop is where a town query spends its time.
template <bool kNaNCosts, bool kGroups, bool kSetAside>
int32_t NavigateMeth::find_path(uint32_t capacity) {
    using namespace navigatemeth_detail;
    static_assert(!(kNaNCosts && kSetAside), "NaN keys do not order by cost");
    const int32_t W = m_nWidth;
    const int32_t H = m_nHeight;
    const uint64_t magic = m_nRowMagic;
    const uint16_t mark = markOf(m_nTag);
    const int32_t group = m_nStartGroup;
    const int32_t* const groups = m_vGroups.data();
    const int32_t toCell = m_To.cell;
    const float toX = m_To.x;
    const float toY = m_To.y;
    CellMarks* const cells = m_vCells.data();
    uint64_t* const heap = m_pOpen.get();
    // Slot 0 stands for the start entry.
    uint32_t size = 1;
    heap[0] = 0;
    for (uint32_t k = 1; k <= kOpenPadding; ++k) heap[k] = kNoEntry;
    // A search across a big map may have needed many records: do not keep
    // more than a town query's worth and then some between searches. The
    // take and set-aside keys are never more than the listings.
    if (m_vListed.size() > kKeptListings) {
        std::vector<Listing>(kKeptListings).swap(m_vListed);
        std::vector<uint64_t>(kKeptListings).swap(m_vTakeKeys);
        std::vector<uint64_t>(kKeptListings).swap(m_vAside);
    }
    if (m_vListed.size() < 256) m_vListed.resize(256);
    if (kSetAside && m_vTakeKeys.size() != m_vListed.size()) {
        m_vTakeKeys.resize(m_vListed.size());
        m_vAside.resize(m_vListed.size());
    }
    Listing* listed = m_vListed.data();
    uint64_t* takeKeys = m_vTakeKeys.data();
    uint64_t* aside = m_vAside.data();
    size_t room = m_vListed.size();
    uint32_t count = 0;
    // Taken entries, the key of the latest, and the set-aside keys still
    // counted: the first asideBefore of them were listed before that take.
    uint32_t takes = 0;
    uint64_t lastKey = 0;
    uint32_t asideCount = 0;
    uint32_t asideBefore = 0;
    uint32_t droppedAt = ~0u;

    // Lists one side of a cell unless it is listed already or its owner is
    // blocked; true when the list is full (the side is then marked but not
    // listed).
    auto list = [&](int32_t edge, int32_t owner, int slot, int32_t across, int32_t side, float h, float g,
                    int32_t from) NAVIGATEMETH_ALWAYS_INLINE {
        CellMarks& o = cells[owner];
        uint16_t& edgeMark = o.edgeMarks[slot];
        if (o.flags != 0 || edgeMark == mark) return false;
        edgeMark = mark;
        if (size + asideCount >= capacity) {
            // Drop the set-aside keys an entry taken since their listing has
            // passed: the full list no longer holds them. Once a take.
            if (kSetAside && droppedAt != takes) {
                droppedAt = takes;
                drop_passed_aside(aside, asideBefore, asideCount, lastKey);
            }
            if (size + asideCount >= capacity) return true;
        }
        const uint32_t bits = costBits(g + h);
        const uint64_t key = kNaNCosts ? static_cast<uint64_t>(~count) : costKey(bits, count);
        if (count == room) {
            room = grow_listings(kSetAside);
            listed = m_vListed.data();
            takeKeys = m_vTakeKeys.data();
            aside = m_vAside.data();
        }
        if (kSetAside && across != toCell) {
            // Into a blocked cell, or one an entry with a key as low or lower
            // (listed earlier) enters first: set aside.
            bool dead = across < 0;
            if (!dead) {
                CellMarks& a = cells[across];
                dead = a.flags != 0 || (kGroups && groups[across] != group) ||
                       (a.pendingMark == mark && a.pendingF <= bits);
                if (!dead) {
                    a.pendingMark = mark;
                    a.pendingF = bits;
                }
            }
            if (dead) {
                listed[count++] = Listing{edge, from, g, h, across, side + kAsideSide};
                aside[asideCount++] = key;
                return false;
            }
        }
        listed[count++] = Listing{edge, from, g, h, across, side};
        uint32_t at = size++;
        heap[size + kOpenPadding - 1] = kNoEntry;
        // A branch a level: most new entries stay where they land, so the
        // loop mostly ends at its first test; a walk of fixed length with
        // selects was a quarter slower.
        while (at > 1) {
            const uint32_t up = (at + 2) / 4;
            if (heap[up] <= key) break;
            heap[at] = heap[up];
            at = up;
        }
        heap[at] = key;
        return false;
    };

    // The start cell's sides, each a step from the start point away. A full
    // list here only fills it.
    {
        const int32_t c = m_From.cell;
        const int32_t y = static_cast<int32_t>((static_cast<uint64_t>(c) * magic) >> 44);
        const int32_t x = c - y * W;
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        float g[4], h[4];
        sideDistances(fx, fy, m_From.x, m_From.y, g);
        sideDistances(fx, fy, toX, toY, h);
        bool full = list(2 * c, c, 0, y > 0 ? c - W : -1, 0, h[0], g[0], -1);
        if (!full) full = list(2 * c + 1, c, 1, x > 0 ? c - 1 : -1, 1, h[1], g[1], -1);
        if (!full && x < W - 1) full = list(2 * c + 3, c + 1, 1, c + 1, 2, h[2], g[2], -1);
        if (!full && y < H - 1) list(2 * (c + W), c + W, 0, c + W, 3, h[3], g[3], -1);
    }

    int32_t found = -1;
    int32_t best = -1;
    float bestH = kFloatMax;
    uint32_t bestTake = 0;
    bool emptied = true;
    while (size >= 2) {
        const uint64_t top = heap[1];
        const int32_t number =
            static_cast<int32_t>(kNaNCosts ? ~static_cast<uint32_t>(top) : static_cast<uint32_t>(top));
        const Listing taken = listed[number];
        const int32_t c = taken.across;
        if (c == toCell) {
            found = number;
            break;
        }
        if (kSetAside) {
            if (top < lastKey) {
                m_nListed = count;
                return -2;
            }
            lastKey = top;
            takeKeys[takes++] = top;
            asideBefore = asideCount;
        }
        if (taken.h < bestH) {
            best = number;
            bestH = taken.h;
            bestTake = takes;
        }

        // Take it out: walk the hole down along the lowest children to a leaf
        // (the last entry nearly always belongs near the bottom), then move
        // the last entry up from there.
        const uint64_t last = heap[--size];
        heap[size] = kNoEntry;
        if (size > 1) {
            uint32_t at = 1;
            for (uint32_t first = 2; first < size; first = 4 * at - 2) {
                // The values chosen are carried along, not loaded again by
                // their slots: each level waits on one load only. The choice
                // of slot is arithmetic: a compiler may make a branch of a
                // conditional one, which is guessed wrong half the time.
                const uint64_t k0 = heap[first];
                const uint64_t k1 = heap[first + 1];
                const uint64_t k2 = heap[first + 2];
                const uint64_t k3 = heap[first + 3];
                const uint32_t a = first + static_cast<uint32_t>(k1 < k0);
                const uint64_t ka = k1 < k0 ? k1 : k0;
                const uint32_t b = first + 2 + static_cast<uint32_t>(k3 < k2);
                const uint64_t kb = k3 < k2 ? k3 : k2;
                const uint32_t toB = 0u - static_cast<uint32_t>(kb < ka);
                heap[at] = kb < ka ? kb : ka;
                at = a ^ ((a ^ b) & toB);
            }
            while (at > 1) {
                const uint32_t up = (at + 2) / 4;
                if (heap[up] <= last) break;
                heap[at] = heap[up];
                at = up;
            }
            heap[at] = last;
        }

        // Expand the cell across when the search may still enter it. These
        // tests stay branches: a form that selects instead, listing nothing
        // for a cell it may not enter, was a tenth slower, since every step
        // then waits on the loads of cells a predicted branch runs past.
        if (c < 0) continue;
        CellMarks& p = cells[c];
        if (p.flags != 0 || p.mark == mark || (kGroups && groups[c] != group)) continue;
        p.mark = mark;
        const int32_t y = static_cast<int32_t>((static_cast<uint64_t>(c) * magic) >> 44);
        const int32_t x = c - y * W;
        const float fx = static_cast<float>(x);
        const float fy = static_cast<float>(y);
        // Entered through the side facing the listing cell; a side across
        // from it is a step of 1, one round a corner the square root of 0.5
        // (the very floats the distance between their centres gives). The
        // entry side itself is listed already: it is passed over unread.
        const int32_t in = 3 - taken.side;
        const float straight = taken.g + 1.0f;
        const float corner = taken.g + kHalfDiagonal;
        // Taking an edge later expands the cell across it, which reads a row
        // the search may not have touched yet: the row above for the upper
        // side, two rows down for the lower one.
        if (y > 0) __builtin_prefetch(&cells[c - W]);
        if (y + 2 < H) __builtin_prefetch(&cells[c + 2 * W]);
        float h[4];
        sideDistances(fx, fy, toX, toY, h);
        if ((in != 0 &&
             list(2 * c, c, 0, y > 0 ? c - W : -1, 0, h[0], in == 3 ? straight : corner, number)) ||
            (in != 1 &&
             list(2 * c + 1, c, 1, x > 0 ? c - 1 : -1, 1, h[1], in == 2 ? straight : corner, number)) ||
            (in != 2 && x < W - 1 &&
             list(2 * c + 3, c + 1, 1, c + 1, 2, h[2], in == 1 ? straight : corner, number)) ||
            (in != 3 && y < H - 1 &&
             list(2 * (c + W), c + W, 0, c + W, 3, h[3], in == 0 ? straight : corner, number))) {
            emptied = false;
            break;
        }
    }
    m_nListed = count;
    if (found < 0) {
        if (kSetAside) best = closest_with_set_aside(best, bestTake, takes, emptied);
        m_nClosestListing = best;
        m_nClosest = best >= 0 ? listed[best].edge : -1;
    }
    return found;
}

NAVIGATEMETH_NOINLINE size_t NavigateMeth::grow_listings(bool keys) {
    m_vListed.resize(2 * m_vListed.size());
    if (keys) {
        m_vTakeKeys.resize(m_vListed.size());
        m_vAside.resize(m_vListed.size());
    }
    return m_vListed.size();
}

void NavigateMeth::drop_passed_aside(uint64_t* aside, uint32_t& before, uint32_t& count, uint64_t lastKey) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < before; ++i)
        if (aside[i] > lastKey) aside[kept++] = aside[i];
    const uint32_t keptBefore = kept;
    for (uint32_t i = before; i < count; ++i) aside[kept++] = aside[i];
    before = keptBefore;
    count = kept;
}

int32_t NavigateMeth::closest_with_set_aside(int32_t best, uint32_t bestTake, uint32_t takes,
                                             bool emptied) const {
    using navigatemeth_detail::kFloatMax;
    const uint64_t* const takeKeys = m_vTakeKeys.data();
    // A listing's key as the heap held it.
    auto keyOf = [&](int32_t l) {
        const Listing& listing = m_vListed[static_cast<size_t>(l)];
        return navigatemeth_detail::costKey(navigatemeth_detail::costBits(listing.g + listing.h),
                                            static_cast<uint32_t>(l));
    };
    // The full list takes the closest edge first met: the least h, and among
    // equal h the earliest. A set-aside edge is taken just before take j, the
    // first later take with a higher key (taken keys rise, so a binary
    // search finds it), or after them all when the list ran empty; with
    // others before the same take it goes in key order. Positions compare as
    // (take, 1) for a taken entry and (j, 0, key) for a set-aside one.
    float bestH = best >= 0 ? m_vListed[static_cast<size_t>(best)].h : kFloatMax;
    uint32_t bestAt = bestTake;
    bool bestAside = false;
    uint64_t bestKey = 0;
    for (uint32_t l = 0; l < m_nListed; ++l) {
        const Listing& listing = m_vListed[l];
        if (listing.side < kAsideSide) continue;
        const float h = listing.h;
        if (!(h <= bestH) || (best < 0 && !(h < bestH))) continue;
        const uint64_t key = keyOf(static_cast<int32_t>(l));
        // Listed while its parent's entry was expanded: only takes after
        // that one count, and their keys are above the parent's.
        const uint64_t after = listing.parent >= 0 ? std::max(key, keyOf(listing.parent)) : key;
        const uint32_t j =
            static_cast<uint32_t>(std::upper_bound(takeKeys, takeKeys + takes, after) - takeKeys) + 1;
        if (j > takes && !emptied) continue;  // still waiting when the list filled
        const bool earlier = j < bestAt || (j == bestAt && (!bestAside || key < bestKey));
        if (h < bestH || earlier) {
            best = static_cast<int32_t>(l);
            bestH = h;
            bestAt = j;
            bestAside = true;
            bestKey = key;
        }
    }
    return best;
}

void NavigateMeth::unmark_listings() {
    // Every mark the search set is on a listed edge, the cell across one, or
    // a side of the start cell a full list left unlisted; the search that
    // runs again sets them all again.
    const uint16_t mark = navigatemeth_detail::markOf(m_nTag);
    auto unmarkEdge = [&](int32_t e) {
        uint16_t& m = Cell(e >> 1).edgeMarks[e & 1];
        if (m == mark) m = 0;
    };
    const int32_t c = m_From.cell;
    int32_t x = 0, y = 0;
    CellXY(c, x, y);
    unmarkEdge(2 * c);
    unmarkEdge(2 * c + 1);
    if (x < m_nWidth - 1) unmarkEdge(2 * c + 3);
    if (y < m_nHeight - 1) unmarkEdge(2 * (c + m_nWidth));
    for (uint32_t l = 0; l < m_nListed; ++l) {
        const Listing& listing = m_vListed[l];
        unmarkEdge(listing.edge);
        if (listing.across >= 0 && Cell(listing.across).mark == mark) Cell(listing.across).mark = 0;
    }
}

int32_t NavigateMeth::find_path(uint32_t capacity) {
    // A search from a blocked cell may only enter the pockets around it; from
    // a walkable one it stays in its group by skipping blocked cells, since
    // cells next to each other are in one group unless one is blocked.
    const bool groups = Cell(m_From.cell).flags != 0;
    if (m_bNaNCosts)
        return groups ? find_path<true, true, false>(capacity) : find_path<true, false, false>(capacity);
    const int32_t found =
        groups ? find_path<false, true, true>(capacity) : find_path<false, false, true>(capacity);
    if (found != -2) return found;
    unmark_listings();
    CellMarks& s = Cell(m_From.cell);
    if (s.flags == 0) s.mark = navigatemeth_detail::markOf(m_nTag);
    return groups ? find_path<false, true, false>(capacity) : find_path<false, false, false>(capacity);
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
        m_vPath.push_back(Quadrilateral::Node{to.x, to.y, -1, 0});
        m_vPath.push_back(Quadrilateral::Node{from.x, from.y, -1, 0});
        return 1;
    }
    // The start entry alone fills a list of one.
    if (maxOpen < 2) return 0;
    m_From = from;
    m_To = to;

    bool wrapped = false;
    if (m_nTag < kLastSearchTag) {
        ++m_nTag;
    } else {
        m_nTag = 1;
        wrapped = true;
    }
    if (wrapped || markRun(m_nTag) != m_nMarkRun) {
        clear_all_tag();
        m_nMarkRun = markRun(m_nTag);
    }
    // A NaN point makes every cost NaN, never one of them alone.
    m_bNaNCosts = std::isnan(from.x) || std::isnan(from.y) || std::isnan(to.x) || std::isnan(to.y);

    // Every edge is listed at most once per search, so a longer list than
    // that could never fill up: the bound changes nothing but the allocation.
    const uint64_t useful = 2 * static_cast<uint64_t>(m_vCells.size()) + 1;
    const uint32_t capacity = static_cast<uint32_t>(std::min<uint64_t>(maxOpen, useful));
    if (!ReserveOpenList(capacity)) return 0;

    CellMarks& s = Cell(from.cell);
    if (s.flags == 0) s.mark = markOf(m_nTag);
    m_nStartGroup = Group(from.cell);

    const int32_t found = find_path(capacity);
    const int32_t head = found >= 0 ? found : m_nClosestListing;
    if (head < 0) return 0;

    // The chain from head back to the start point, which ends it.
    size_t n = 1;
    for (int32_t l = head; l >= 0; l = m_vListed[static_cast<size_t>(l)].parent) ++n;

    m_vPath.clear();
    const bool whole = found >= 0 && Group(to.cell) == m_nStartGroup;
    m_vPath.reserve(whole ? n + 1 : n);
    if (whole) m_vPath.push_back(Quadrilateral::Node{to.x, to.y, -1, 0});
    for (int32_t l = head; l >= 0; l = m_vListed[static_cast<size_t>(l)].parent) {
        const int32_t e = m_vListed[static_cast<size_t>(l)].edge;
        const RNLine2<float> line = EdgeLine(e);
        m_vPath.push_back(Quadrilateral::Node{line.ox, line.oy, e, 0});
    }
    m_vPath.push_back(Quadrilateral::Node{from.x, from.y, -1, 0});
    if (whole) return 1;
    // End inside the last cell reached rather than on its border.
    m_vPath[0].x = (m_vPath[0].x + m_vPath[1].x) * 0.5f;
    m_vPath[0].y = (m_vPath[0].y + m_vPath[1].y) * 0.5f;
    return -1;
}

void NavigateMeth::BeautifyPath(uint32_t passes) {
    const size_t count = m_vPath.size();
    if (count < 3 || passes == 0) return;
    // Each pass moves the inner nodes 1 .. count-2 in turn, each onto the line
    // between its neighbours as they stand. A pass at node k needs the pass
    // before done at k+1 and nothing further on, so the passes run together,
    // each two nodes behind the one before it: step s moves node s+1-2p of
    // pass p, and the passes' sums no longer wait on one another.
    const size_t inner = count - 2;
    const size_t steps = inner + 2 * (static_cast<size_t>(passes) - 1);
    Quadrilateral::Node* const path = m_vPath.data();
    for (size_t step = 0; step < steps; ++step) {
        // The passes with a node at this step: s+1-2p within 1 .. inner.
        const size_t first = step < inner ? 0 : (step - inner) / 2 + 1;
        const size_t last = std::min<size_t>(step / 2, passes - 1);
        for (size_t pass = first; pass <= last; ++pass) {
            const size_t k = step + 1 - 2 * pass;
            Quadrilateral::Node& node = path[k];
            if (node.edge < 0) continue;
            const Quadrilateral::Node& prev = path[k - 1];
            const Quadrilateral::Node& next = path[k + 1];
            const RNLine2<float> a = EdgeLine(node.edge);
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
    const int32_t group = Group(b.cell);
    if (group < 0) return false;
    if (cell < 0) return true;
    if (cell >= cells) return false;
    return Group(cell) == group;
}

bool NavigateMeth::TestCell(int32_t cell) const {
    if (cell < 0) return true;
    if (cell >= static_cast<int64_t>(m_nWidth) * m_nHeight) return false;
    return Group(cell) >= 0;
}

std::optional<Quadrilateral::Polygon> NavigateMeth::GetPolygon(int32_t cell) const {
    if (cell < 0 || static_cast<size_t>(cell) >= m_vCells.size()) return std::nullopt;
    int32_t x = 0, y = 0;
    CellXY(cell, x, y);
    const CellMarks& c = Cell(cell);
    return Quadrilateral::Polygon{{2 * cell, 2 * cell + 1, x < m_nWidth - 1 ? 2 * cell + 3 : -1,
                                   y < m_nHeight - 1 ? 2 * (cell + m_nWidth) : -1},
                                  TagOf(c.mark, c.flags),
                                  Group(cell)};
}

std::optional<Quadrilateral::Edge> NavigateMeth::GetEdge(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= 2 * m_vCells.size()) return std::nullopt;
    const int32_t owner = index >> 1;
    int32_t x = 0, y = 0;
    CellXY(owner, x, y);
    const bool left = (index & 1) != 0;
    Quadrilateral::Edge out{{left ? (x > 0 ? owner - 1 : -1) : (y > 0 ? owner - m_nWidth : -1), owner},
                            TagOf(Cell(owner).edgeMarks[index & 1], Cell(owner).flags),
                            -1,
                            0,
                            0,
                            0,
                            EdgeLine(index)};
    // What the last search learnt about it, when it listed the edge.
    for (uint32_t l = 0; l < m_nListed && (out.tag & 0xFFFFFFu) == m_nTag; ++l) {
        const Listing& listing = m_vListed[l];
        if (listing.edge != index) continue;
        out.parent = listing.parent >= 0 ? m_vListed[static_cast<size_t>(listing.parent)].edge : -1;
        out.g = listing.g;
        out.h = listing.h;
        out.f = listing.g + listing.h;
        break;
    }
    return out;
}

}  // namespace Tessarine

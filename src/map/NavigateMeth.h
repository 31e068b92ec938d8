#pragma once
// The navigation mesh of a ground layer: one square cell per walk tile, cells
// joined by their shared edges, walkable cells split into connected groups,
// and a best-first search over edge centres with a bounded open list.
// Coordinates are in tile units; cell (x, y) covers (x, y) to (x + 1, y + 1).

#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace Tessarine {

class CCWalkTile;

template <class T>
struct RNVector2 {
    T x;
    T y;
    RNVector2() : x(0), y(0) {}
    RNVector2(T px, T py) : x(px), y(py) {}
};

// origin + t * direction.
template <class T>
struct RNLine2 {
    T ox;
    T oy;
    T dx;
    T dy;
};

// The parameter t along a of the point of a nearest to line b (their crossing
// when they cross); false, t unchanged, when the lines are parallel.
template <class T>
bool IntersectsLineLine(const RNLine2<T>& a, const RNLine2<T>& b, T& t);

namespace Quadrilateral {

struct Location {
    int32_t cell;  // x + y * width
    float x;
    float y;
};

// A cell as the mesh describes it (GetPolygon); the mesh itself keeps only
// the tag and the group and derives the edges from the index.
struct Polygon {
    int32_t edges[4];  // toward (x, y-1), (x-1, y), (x+1, y), (x, y+1); -1 none
    // Bit 31 blocked; low 24 bits: the last search that visited it, 0 when
    // none did since the marks were last cleared (at the wrap of the search
    // numbers and every 65535 searches).
    uint32_t tag;
    int32_t group;  // -1 blocked or in a small region
};

// An edge as the mesh describes it (GetEdge). Cell k owns edge 2k, its side
// toward (x, y-1), and edge 2k+1, its side toward (x-1, y). parent, f, g and
// h are what the last search learnt when it listed the edge (-1 and 0 when it
// did not list it).
struct Edge {
    int32_t polygons[2];  // [0] neighbour or -1, [1] owning cell
    uint32_t tag;
    int32_t parent;  // index of the edge the search came from; -1 the start point
    float f;
    float g;
    float h;
    RNLine2<float> line;  // centre and half vector
};

struct Node {
    float x;
    float y;
    int32_t edge;  // the edge's index; -1 for the target and the start point
    float t;
};

}  // namespace Quadrilateral

// A buffer of a fixed capacity given at construction.
template <class T>
class fixed_vector {
public:
    explicit fixed_vector(uint32_t capacity);
    ~fixed_vector();
    fixed_vector(const fixed_vector&) = delete;
    fixed_vector& operator=(const fixed_vector&) = delete;

    uint32_t size() const { return m_nSize; }
    uint32_t capacity() const { return m_nCapacity; }
    bool full() const { return m_nSize >= m_nCapacity; }
    T& operator[](uint32_t i) { return m_pData[i]; }
    const T& operator[](uint32_t i) const { return m_pData[i]; }
    T& back() { return m_pData[m_nSize - 1]; }
    T* data() { return m_pData; }
    // False when n > capacity.
    bool resize(uint32_t n);
    // False when full.
    bool push_back(const T& value);
    // False when full or pos > size.
    bool insert(uint32_t pos, const T& value);
    void pop_back() { --m_nSize; }

private:
    T* m_pData;
    uint32_t m_nSize;
    uint32_t m_nCapacity;
};

template <class T>
fixed_vector<T>::fixed_vector(uint32_t capacity) : m_pData(nullptr), m_nSize(0), m_nCapacity(0) {
    // A buffer that cannot be had is an empty one: every push then fails.
    m_pData = capacity ? new (std::nothrow) T[capacity] : nullptr;
    if (m_pData) m_nCapacity = capacity;
}

template <class T>
fixed_vector<T>::~fixed_vector() {
    delete[] m_pData;
}

template <class T>
bool fixed_vector<T>::push_back(const T& value) {
    if (full()) return false;
    m_pData[m_nSize++] = value;
    return true;
}

template <class T>
bool fixed_vector<T>::resize(uint32_t n) {
    if (n > m_nCapacity) return false;
    m_nSize = n;
    return true;
}

template <class T>
bool fixed_vector<T>::insert(uint32_t pos, const T& value) {
    if (full() || pos > m_nSize) return false;
    for (uint32_t i = m_nSize; i > pos; --i) m_pData[i] = m_pData[i - 1];
    m_pData[pos] = value;
    ++m_nSize;
    return true;
}

class NavigateMeth {
public:
    NavigateMeth();
    ~NavigateMeth();
    NavigateMeth(const NavigateMeth&) = delete;
    NavigateMeth& operator=(const NavigateMeth&) = delete;

    // Rebuilds the mesh from the tile's grid. Returns 1.
    int Build(const CCWalkTile& tile);
    void FinalCleanup();

    // The cell of a point (border cell for points outside the grid, column or
    // row 0 for NaN; cell 0 on an empty mesh). True.
    bool Pick(const RNVector2<float>& point, Quadrilateral::Location& out) const;
    // 1 path to the target, -1 path toward the nearest reachable point, 0 none
    // (the old path is kept). maxOpen bounds the open list, start included.
    // Cells outside the mesh, and a different cell with maxOpen below 2, give 0.
    signed char FindPath(const Quadrilateral::Location& from, const Quadrilateral::Location& to, uint32_t maxOpen);
    // String-pulls the last path in place.
    void BeautifyPath(uint32_t passes);

    bool TestGroup(const Quadrilateral::Location& a, const Quadrilateral::Location& b) const;
    // A negative cell means "no cell": TestCell is true for it, and TestGroup
    // from it is true toward any grouped cell. Cells at or above width * height
    // are never walkable.
    bool TestGroup(int32_t cell, const Quadrilateral::Location& b) const;
    bool TestCell(int32_t cell) const;

    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    int32_t GetGroupCount() const { return m_nGroupCount; }
    // Target first, start last.
    const std::vector<Quadrilateral::Node>& GetPath() const { return m_vPath; }
    // Nothing for an index outside the mesh.
    std::optional<Quadrilateral::Polygon> GetPolygon(int32_t cell) const;
    std::optional<Quadrilateral::Edge> GetEdge(int32_t index) const;
    uint32_t GetSearchTag() const { return m_nTag; }
    // After a search that did not reach its target: the edge it ends on, -1 none.
    int32_t GetClosest() const { return m_nClosest; }
    // Bytes the mesh holds: its grid, the last search's records and path, the
    // open list it keeps.
    size_t GetMeshBytes() const;

    // Test hook: the number the next search counts from.
    void SetSearchTagForTest(uint32_t tag) { m_nTag = tag; }

protected:
    // What the search tests of a cell and the two edges it owns, 16 bytes a
    // tile, four to a cache line: the marks of the searches of one run of
    // 65535 numbers (0: none; the run's first number counts as 1) and the top
    // byte of the tag (bit 7 blocked), which the edges share with their cell.
    // pendingMark and pendingF: the search that last put an edge into the
    // cell on the open list, and that entry's f (its bits); an edge into the
    // cell with an f as high or higher is taken only after the cell is
    // entered. Groups live apart: a search from a walkable cell never needs
    // them. What a search learns about an edge lives in its listing record.
    struct CellMarks {
        uint16_t mark;
        uint16_t edgeMarks[2];
        uint8_t flags;
        uint8_t unused;
        uint16_t pendingMark;
        uint16_t unused2;
        uint32_t pendingF;
    };
    // One listed edge of the last search, in the order of listing.
    struct Listing {
        int32_t edge;
        int32_t parent;  // the listing it was reached from; -1 the start point
        float g;
        float h;
        int32_t across;  // the cell across the edge from the one that listed it; -1 none
        int32_t side;    // the edge as a side of that cell: 0 up, 1 left, 2 right, 3 down;
                         // kAsideSide added when it was kept off the open list
    };
    static const int32_t kAsideSide = 4;

    // x and y of a cell index without a division.
    void CellXY(int32_t cell, int32_t& x, int32_t& y) const {
        y = static_cast<int32_t>((static_cast<uint64_t>(cell) * m_nRowMagic) >> 44);
        x = cell - y * m_nWidth;
    }
    // Defined here so the path's loops inline it.
    RNLine2<float> EdgeLine(int32_t index) const {
        int32_t x = 0, y = 0;
        CellXY(index >> 1, x, y);
        if ((index & 1) == 0)
            return RNLine2<float>{static_cast<float>(x) + 0.5f, static_cast<float>(y), 0.5f, 0.0f};
        return RNLine2<float>{static_cast<float>(x), static_cast<float>(y) + 0.5f, 0.0f, 0.5f};
    }
    CellMarks& Cell(int32_t cell) { return m_vCells[static_cast<size_t>(cell)]; }
    const CellMarks& Cell(int32_t cell) const { return m_vCells[static_cast<size_t>(cell)]; }
    int32_t Group(int32_t cell) const { return m_vGroups[static_cast<size_t>(cell)]; }
    // A mark as a tag: the search number it stands for under the flags.
    uint32_t TagOf(uint16_t mark, uint8_t flags) const;
    void clear_all_tag();
    // Room for an open list of capacity entries (see find_path) in m_pOpen,
    // kept for the next search up to a bound; false when it can't be had.
    bool ReserveOpenList(uint32_t capacity);
    // Lists the start cell's edges, then takes edges until one touches the
    // target cell (its listing returned), the list empties or it would
    // overflow (-1; m_nClosest and m_nClosestListing set). The open list
    // holds capacity entries, the start's included.
    int32_t find_path(uint32_t capacity);
    // kSetAside: edges that could only be taken dead stay off the open list
    // (see the definition); -2 when that cannot answer as the full list
    // would, and the search must run again without it.
    template <bool kNaNCosts, bool kGroups, bool kSetAside>
    int32_t find_path(uint32_t capacity);
    // Doubles the listing records (and with keys the take and set-aside
    // keys, which never outnumber them); the new room.
    size_t grow_listings(bool keys);
    // Drops the set-aside keys of the first before ones below lastKey, keeping
    // the order; before and count become what is left of each part.
    static void drop_passed_aside(uint64_t* aside, uint32_t& before, uint32_t& count, uint64_t lastKey);
    // The closest listing of a search with set-aside edges that did not reach
    // its target: the one the full list would have taken first among those
    // nearest the target.
    int32_t closest_with_set_aside(int32_t best, uint32_t bestTake, uint32_t takes, bool emptied) const;
    // Undoes the marks of a search with set-aside edges before it runs again.
    void unmark_listings();
    void BuildGroup();

    int32_t m_nWidth;
    int32_t m_nHeight;
    float m_fOriginX;
    float m_fOriginY;
    uint64_t m_nRowMagic;  // ceil(2^44 / width): cell / width by a multiply
    std::vector<CellMarks> m_vCells;
    std::vector<int32_t> m_vGroups;
    std::vector<Quadrilateral::Node> m_vPath;
    uint32_t m_nTag;
    // The run of search numbers the marks belong to.
    uint32_t m_nMarkRun;
    int32_t m_nStartGroup;
    Quadrilateral::Location m_From;
    Quadrilateral::Location m_To;
    int32_t m_nClosest;
    int32_t m_nClosestListing;
    int32_t m_nGroupCount;
    // The listings of the last search (m_nListed of them; the buffer is kept
    // for the next search up to a bound), and whether its costs are NaN (a NaN
    // point): then the latest listed edge is taken first.
    std::vector<Listing> m_vListed;
    uint32_t m_nListed;
    // For the set-aside edges: the keys of the taken entries in the order
    // taken, and those of the set-aside edges the full list would still hold.
    std::vector<uint64_t> m_vTakeKeys;
    std::vector<uint64_t> m_vAside;
    bool m_bNaNCosts;
    // The open list, kept for the next search: room for m_nOpenRoom entries.
    std::unique_ptr<uint64_t[]> m_pOpen;
    uint32_t m_nOpenRoom;
};

}  // namespace Tessarine

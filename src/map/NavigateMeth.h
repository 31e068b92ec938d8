#pragma once
// The navigation mesh of a ground layer: one square cell per walk tile, cells
// joined by their shared edges, walkable cells split into connected groups,
// and a best-first search over edge centres with a bounded open list.
// Coordinates are in tile units; cell (x, y) covers (x, y) to (x + 1, y + 1).

#include <cstdint>
#include <new>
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

struct Polygon {
    int32_t edges[4];  // toward (x, y-1), (x-1, y), (x+1, y), (x, y+1); -1 none
    uint32_t tag;      // bit 31 blocked; low 24 bits: last search that visited it
    int32_t group;     // -1 blocked or in a small region
};

struct Edge {
    int32_t polygons[2];  // [0] neighbour or -1, [1] owning cell
    uint32_t tag;
    Edge* parent;
    float f;
    float g;
    float h;
    int32_t cell;  // start entry only
    RNLine2<float> line;  // centre and half vector
};

struct Node {
    float x;
    float y;
    Edge* edge;  // null for the target and the start point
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
    const Quadrilateral::Polygon* GetPolygon(int32_t cell) const;
    const Quadrilateral::Edge* GetEdge(int32_t index) const;
    uint32_t GetSearchTag() const { return m_nTag; }
    const Quadrilateral::Edge* GetClosest() const { return m_pClosest; }

    // Test hook: the number the next search counts from.
    void SetSearchTagForTest(uint32_t tag) { m_nTag = tag; }

protected:
    void clear_all_tag();
    bool collect_edge(fixed_vector<Quadrilateral::Edge*>& open, Quadrilateral::Polygon& polygon,
                      Quadrilateral::Edge* from);
    bool collect_edge(fixed_vector<Quadrilateral::Edge*>& open, Quadrilateral::Edge* edge);
    Quadrilateral::Edge* find_path(fixed_vector<Quadrilateral::Edge*>& open);
    void BuildGroup();

    int32_t m_nWidth;
    int32_t m_nHeight;
    float m_fOriginX;
    float m_fOriginY;
    std::vector<Quadrilateral::Polygon> m_vPolygons;
    std::vector<Quadrilateral::Edge> m_vEdges;
    std::vector<Quadrilateral::Node> m_vPath;
    uint32_t m_nTag;
    int32_t m_nStartGroup;
    Quadrilateral::Location m_From;
    Quadrilateral::Location m_To;
    Quadrilateral::Edge* m_pClosest;
    int32_t m_nGroupCount;
};

}  // namespace Tessarine

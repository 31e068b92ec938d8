#pragma once
// Walk tiles drawn as pictures for the map tests: one string per row, the
// first string is row y = 0, '#' marks a blocked tile and any other
// character a free one.
//
//   walktile_test_support::TileRef tile = walktile_test_support::MakeTile({
//       "..#...",
//       "......",
//   });

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/XmlParse.h"
#include "map/CCWalkTile.h"
#include "map/Layer.h"
#include "map/Scene.h"

namespace walktile_test_support {

// Holds one reference to a tile (an engine node) and releases it.
class TileRef {
public:
    explicit TileRef(Tessarine::CCWalkTile* tile = nullptr) : m_tile(tile) {}
    ~TileRef() { reset(); }
    TileRef(TileRef&& other) noexcept : m_tile(other.m_tile) { other.m_tile = nullptr; }
    TileRef& operator=(TileRef&& other) noexcept {
        if (this != &other) {
            reset();
            m_tile = other.m_tile;
            other.m_tile = nullptr;
        }
        return *this;
    }
    TileRef(const TileRef&) = delete;
    TileRef& operator=(const TileRef&) = delete;

    Tessarine::CCWalkTile* get() const { return m_tile; }
    Tessarine::CCWalkTile* operator->() const { return m_tile; }
    Tessarine::CCWalkTile& operator*() const { return *m_tile; }
    void reset() {
        if (m_tile) m_tile->release();
        m_tile = nullptr;
    }

private:
    Tessarine::CCWalkTile* m_tile;
};

// An initialised tile with a zero tile size and a 0 x 0 grid.
inline TileRef NewTile() {
    Tessarine::CCWalkTile* tile = new Tessarine::CCWalkTile();
    tile->init();
    return TileRef(tile);
}

// The grid of the picture; rows shorter than the first are free at the end.
inline TileRef MakeTile(const std::vector<std::string>& rows) {
    TileRef tile = NewTile();
    const uint32_t height = static_cast<uint32_t>(rows.size());
    const uint32_t width = rows.empty() ? 0 : static_cast<uint32_t>(rows[0].size());
    tile->setTiles(width, height, false, false);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width && x < rows[y].size(); ++x)
            if (rows[y][x] == '#') tile->setBlocked(x, y, true);
    return tile;
}

// The grid as a picture, '#' blocked and '.' free.
inline std::vector<std::string> Picture(const Tessarine::CCWalkTile& tile) {
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < tile.getHeight(); ++y) {
        std::string row;
        for (uint32_t x = 0; x < tile.getWidth(); ++x) row += tile.isBlocked(x, y) ? '#' : '.';
        rows.push_back(std::move(row));
    }
    return rows;
}

// Loads into map a scene of the given size whose ground layer is walked on
// the picture's grid, with an empty role layer and the given area points
// ("x;y;x;y", none when empty). False when the text or the mesh fails.
inline bool LoadGroundScene(Tessarine::Scene& map, const std::vector<std::string>& picture,
                            const std::string& size = "2000,2000", const std::string& areaPoints = "") {
    TileRef tile = MakeTile(picture);
    kdx_singlebyte::XmlParse out;
    out.m_NameText.name = kdx_singlebyte::XString("walktile");
    if (!tile->SerializeXml(out, false)) return false;
    const std::string area = areaPoints.empty() ? "" : " area=\"" + areaPoints + "\"";
    const std::string text = "<Scene Size=\"" + size + "\"" + area + "><Layer Index=\"4\" Flags=\"1\"><walktile Width=\"" +
                             std::to_string(tile->getWidth()) + "\" Height=\"" + std::to_string(tile->getHeight()) +
                             "\">" + out.m_NameText.value.c_str() +
                             "</walktile></Layer><Layer Index=\"5\" Flags=\"1\"/></Scene>";
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
    if (!map.SerializeXml(doc, true)) return false;
    Tessarine::Layer* ground = map.GetLayer(Tessarine::Scene::kGroundLayer);
    return ground && ground->get_Navigate();
}

}  // namespace walktile_test_support

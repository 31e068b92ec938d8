#pragma once
// The walk grid of a scene's ground layer: one bit per square tile, set where
// the ground is blocked. As a node it draws itself as a debugging picture
// (grid lines with a cross on every blocked tile).

#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccTypes.h"

namespace Tessarine {

class CCWalkTile : public cocos2d::CCNode {
public:
    // Grids larger than this on either side are refused (the scene file is
    // outside input; a town is well below it).
    static const uint32_t kMaxSide = 4096;
    // The navigation mesh costs about 140 bytes a tile, so the grid as a
    // whole is capped too (1024 x 1024 tiles, far beyond any scene).
    static const uint32_t kMaxTiles = 1u << 20;

    CCWalkTile();
    ~CCWalkTile() override;

    // Autoreleased, with a zero tile size and a 0 x 0 grid.
    static CCWalkTile* create();
    bool init() override;

    // Resizes the grid (nothing when the size is unchanged). The new bits are
    // zero; keep copies the common rectangle from the old grid, refill
    // rebuilds the debugging picture. Sides above kMaxSide are cut to it,
    // and the height so that the grid holds at most kMaxTiles.
    void setTiles(uint32_t width, uint32_t height, bool keep, bool refill);
    void setTileSize(const cocos2d::CCSize& size, bool refill);

    // Reads (load) or writes the "walktile" element. Returns true.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);

    uint32_t getWidth() const { return m_nWidth; }
    uint32_t getHeight() const { return m_nHeight; }
    const cocos2d::CCSize& getTileSize() const { return m_TileSize; }
    // Words of ceil(width * height / 32); bit (x + y * width) % 32 of word
    // (x + y * width) / 32, least significant first, marks a blocked tile.
    const std::vector<uint32_t>& getBits() const { return m_vBits; }
    // False outside the grid.
    bool isBlocked(uint32_t x, uint32_t y) const;
    void setBlocked(uint32_t x, uint32_t y, bool blocked);

    // The debugging picture.
    void fillLines();
    void fillTiles();
    void draw() override;
    // Empties the grid and the picture.
    void cleanup() override;

    // Read by the drawing and by tests.
    int getThinLineVertexCount() const { return m_nThinLines; }
    const std::vector<cocos2d::ccVertex2F>& getLines() const { return m_vLines; }
    int getTileMarkCount() const { return m_nTileMarks; }
    const std::vector<cocos2d::ccVertex2F>& getTileMarks() const { return m_vTileMarks; }
    std::vector<cocos2d::ccVertex2F>& getStrip() { return m_vStrip; }

protected:
    cocos2d::CCSize m_TileSize;
    uint32_t m_nWidth;
    uint32_t m_nHeight;
    std::vector<uint32_t> m_vBits;
    int m_nTileMarks;
    int m_nThinLines;
    std::vector<cocos2d::ccVertex2F> m_vLines;
    std::vector<cocos2d::ccVertex2F> m_vTileMarks;
    std::vector<cocos2d::ccVertex2F> m_vStrip;
};

}  // namespace Tessarine

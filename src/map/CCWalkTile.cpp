/*
 * Stores which tiles of a grid are blocked, one bit each in row order, and turns them into vertex
 * lists for a debugging overlay. The bit words are the source; the line and cross lists are
 * derived from them, the grid size and the tile size, and go stale until fillLines and fillTiles
 * run again. Resizing, a new tile size and loading can do that rebuild, while setBlocked leaves it
 * to the caller. draw reads the finished lists and computes no geometry.
 */
#include "map/CCWalkTile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDrawingPrimitives.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccGLStateCache.h"
#include "cocos2d/ccTypes.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace ccwalktile_detail {

// 64-bit so that the product of two capped sides cannot wrap.
size_t wordCount(uint32_t width, uint32_t height) {
    // Rounds up so that a partly used last word still counts: 33 tiles give (33 + 31) / 32 = 2
    // words, no tiles give 0.
    const uint64_t bits = static_cast<uint64_t>(width) * height;
    return static_cast<size_t>((bits + 31) / 32);
}

bool testBit(const std::vector<uint32_t>& words, uint64_t index) {
    const size_t word = static_cast<size_t>(index / 32);
    return word < words.size() && ((words[word] >> (index % 32)) & 1u) != 0;
}

void pushLine(std::vector<cocos2d::ccVertex2F>& out, float x0, float y0, float x1, float y1) {
    out.push_back(cocos2d::vertex2(x0, y0));
    out.push_back(cocos2d::vertex2(x1, y1));
}

}  // namespace ccwalktile_detail

const uint32_t CCWalkTile::kMaxSide;
const uint32_t CCWalkTile::kMaxTiles;

CCWalkTile::CCWalkTile() : m_TileSize(0, 0), m_nWidth(0), m_nHeight(0), m_nTileMarks(0), m_nThinLines(0) {}

CCWalkTile::~CCWalkTile() {}

CCWalkTile* CCWalkTile::create() {
    CCWalkTile* tile = new CCWalkTile();
    if (tile->init()) {
        tile->autorelease();
        return tile;
    }
    cocos2d::CCReleaseFailedInit(tile);
    return nullptr;
}

bool CCWalkTile::init() {
    if (!cocos2d::CCNode::init()) return false;
    m_TileSize = cocos2d::CCSize(0, 0);
    m_nWidth = 0;
    m_nHeight = 0;
    m_vBits.clear();
    m_nTileMarks = 0;
    m_nThinLines = 0;
    m_vLines.clear();
    m_vTileMarks.clear();
    m_vStrip.clear();
    return true;
}

void CCWalkTile::setTiles(uint32_t width, uint32_t height, bool keep, bool refill) {
    width = std::min(width, kMaxSide);
    height = std::min(height, kMaxSide);
    // A 4096 x 4096 request keeps its width and gets height 1048576 / 4096 = 256. The width test
    // keeps zero out of the division.
    if (width != 0 && static_cast<uint64_t>(width) * height > kMaxTiles) height = kMaxTiles / width;
    // Compared after the cuts, so the same oversized request made twice counts as unchanged. This
    // return skips keep and refill too: the old bits and picture stay.
    if (width == m_nWidth && height == m_nHeight) return;
    std::vector<uint32_t> bits(ccwalktile_detail::wordCount(width, height), 0u);
    if (keep) {
        const uint32_t w = std::min(width, m_nWidth);
        const uint32_t h = std::min(height, m_nHeight);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
                // Bits move one by one because a tile's index depends on the width: tile (1, 2) is
                // bit 9 at width 4 but bit 13 at width 6.
                if (!ccwalktile_detail::testBit(m_vBits, x + static_cast<uint64_t>(y) * m_nWidth)) continue;
                const uint64_t index = x + static_cast<uint64_t>(y) * width;
                bits[static_cast<size_t>(index / 32)] |= 1u << (index % 32);
            }
        }
    }
    m_vBits.swap(bits);
    m_nWidth = width;
    m_nHeight = height;
    // The fill methods read the members, so the swap and the new size must come first.
    if (refill) {
        fillLines();
        fillTiles();
    }
}

void CCWalkTile::setTileSize(const cocos2d::CCSize& size, bool refill) {
    if (size.width == m_TileSize.width && size.height == m_TileSize.height) return;
    m_TileSize = size;
    if (refill) {
        fillLines();
        fillTiles();
    }
}

bool CCWalkTile::SerializeXml(kdx_singlebyte::XmlNode& node, bool load) {
    typedef PropertyGridEditor::PropertyConvert<std::pair<void*, long>, kdx_singlebyte::XString> BytesConvert;
    if (load) {
        uint32_t width = 0;
        uint32_t height = 0;
        SerializeXmlAttCvtEx<uint32_t>(1, node, "Width", width);
        SerializeXmlAttCvtEx<uint32_t>(1, node, "Height", height);
        // No refill yet: the bits are read further down, and the picture is built once from them.
        setTiles(width, height, false, false);
        // A grid of the same size keeps its old words through setTiles; what
        // the text does not cover must read as free, not as the old map.
        std::fill(m_vBits.begin(), m_vBits.end(), 0u);
        std::pair<void*, long> decoded = BytesConvert::FromString(node.m_NameText.value.c_str());
        const unsigned char* bytes = static_cast<const unsigned char*>(decoded.first);
        const size_t available = decoded.second > 0 ? static_cast<size_t>(decoded.second) : 0;
        // Text that is too short leaves the remaining tiles free; surplus bytes are dropped.
        const size_t count = std::min(available, m_vBits.size() * 4);
        for (size_t i = 0; i < count; ++i) m_vBits[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
        // The decoder hands over an array that this function must free, even when none of its
        // bytes were used.
        delete[] static_cast<unsigned char*>(decoded.first);
        fillLines();
        fillTiles();
        return true;
    }
    SerializeXmlAttCvtEx<uint32_t>(0, node, "Width", m_nWidth);
    SerializeXmlAttCvtEx<uint32_t>(0, node, "Height", m_nHeight);
    if (!m_vBits.empty()) {
        // Little-endian bytes whatever the host's order.
        std::vector<unsigned char> bytes(m_vBits.size() * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(m_vBits[i / 4] >> (8 * (i % 4)));
        std::pair<void*, long> value(bytes.data(), static_cast<long>(bytes.size()));
        BytesConvert::ToString(value, node.m_NameText.value);
    }
    return true;
}

bool CCWalkTile::isBlocked(uint32_t x, uint32_t y) const {
    if (x >= m_nWidth || y >= m_nHeight) return false;
    return ccwalktile_detail::testBit(m_vBits, x + static_cast<uint64_t>(y) * m_nWidth);
}

void CCWalkTile::setBlocked(uint32_t x, uint32_t y, bool blocked) {
    if (x >= m_nWidth || y >= m_nHeight) return;
    // At width 40, tile (5, 1) has index 45: word 1, bit 13. The crosses do not change until
    // fillTiles runs.
    const uint64_t index = x + static_cast<uint64_t>(y) * m_nWidth;
    const size_t word = static_cast<size_t>(index / 32);
    if (word >= m_vBits.size()) return;
    const uint32_t mask = 1u << (index % 32);
    if (blocked)
        m_vBits[word] |= mask;
    else
        m_vBits[word] &= ~mask;
}

void CCWalkTile::fillLines() {
    using ccwalktile_detail::pushLine;
    const float tw = m_TileSize.width;
    const float th = m_TileSize.height;
    const float right = static_cast<float>(m_nWidth) * tw;
    const float top = static_cast<float>(m_nHeight) * th;
    m_vLines.clear();
    for (uint32_t i = 0; i <= m_nHeight; ++i)
        if (i % 3 != 0) pushLine(m_vLines, 0, static_cast<float>(i) * th, right, static_cast<float>(i) * th);
    for (uint32_t j = 0; j <= m_nWidth; ++j)
        if (j % 3 != 0) pushLine(m_vLines, static_cast<float>(j) * tw, 0, static_cast<float>(j) * tw, top);
    m_nThinLines = static_cast<int>(m_vLines.size());
    for (uint32_t i = 0; i <= m_nHeight; i += 3)
        pushLine(m_vLines, 0, static_cast<float>(i) * th, right, static_cast<float>(i) * th);
    for (uint32_t j = 0; j <= m_nWidth; j += 3)
        pushLine(m_vLines, static_cast<float>(j) * tw, 0, static_cast<float>(j) * tw, top);
}

void CCWalkTile::fillTiles() {
    using ccwalktile_detail::pushLine;
    const float tw = m_TileSize.width;
    const float th = m_TileSize.height;
    const uint64_t tiles = static_cast<uint64_t>(m_nWidth) * m_nHeight;
    m_vTileMarks.clear();
    m_nTileMarks = 0;
    if (m_nWidth == 0) return;
    for (size_t w = 0; w < m_vBits.size(); ++w) {
        // Most of a map is walkable: skip free words whole.
        if (m_vBits[w] == 0) continue;
        for (uint32_t b = 0; b < 32; ++b) {
            const uint64_t index = static_cast<uint64_t>(w) * 32 + b;
            // The last word can hold bits past the last tile, and loaded bytes may set them; they
            // must not become crosses.
            if (index >= tiles) break;
            if (((m_vBits[w] >> b) & 1u) == 0) continue;
            const float x = static_cast<float>(index % m_nWidth) * tw;
            const float y = static_cast<float>(index / m_nWidth) * th;
            // Two diagonals cross the middle half of the tile, from a quarter to three quarters of
            // each side: 4 to 12 on a 16-unit tile. That is four vertices a mark, while
            // m_nTileMarks counts tiles.
            pushLine(m_vTileMarks, x + tw / 4, y + th / 4, x + tw / 4 + tw / 2, y + th / 4 + th / 2);
            pushLine(m_vTileMarks, x + tw / 4, y + 3 * th / 4, x + 3 * tw / 4, y + th / 4);
            ++m_nTileMarks;
        }
    }
}

void CCWalkTile::draw() {
    // glLineWidth is a GL call of its own; the primitives check for a context.
    if (!cocos2d::ccGLIsAvailable()) return;
    const size_t thin = std::min(static_cast<size_t>(std::max(m_nThinLines, 0)), m_vLines.size());
    if (thin >= 2) {
        glLineWidth(1.0f);
        cocos2d::ccDrawColor4B(0xFF00FF00u);
        cocos2d::ccDrawLines(m_vLines.data(), static_cast<unsigned int>(thin / 2));
    }
    if (m_vLines.size() - thin >= 2) {
        glLineWidth(3.0f);
        cocos2d::ccDrawColor4B(0xFF00FFFFu);
        cocos2d::ccDrawLines(m_vLines.data() + thin, static_cast<unsigned int>((m_vLines.size() - thin) / 2));
    }
    // Line width is GL state that outlasts the call, so it goes back to 1 for the crosses, the
    // strip and later drawing.
    glLineWidth(1.0f);
    if (m_vTileMarks.size() >= 2) {
        cocos2d::ccDrawColor4B(0xFFFF0000u);
        cocos2d::ccDrawLines(m_vTileMarks.data(), static_cast<unsigned int>(m_vTileMarks.size() / 2));
    }
    if (m_vStrip.size() >= 2) {
        cocos2d::ccDrawColor4B(0xFFFF00FFu);
        // Here n points make n - 1 joined segments, unlike the separate pairs above.
        cocos2d::ccDrawLineStrips(m_vStrip.data(), static_cast<unsigned int>(m_vStrip.size() - 1));
    }
}

void CCWalkTile::cleanup() {
    cocos2d::CCNode::cleanup();
    m_nWidth = 0;
    m_nHeight = 0;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    // The tile size stays.
    std::vector<uint32_t>().swap(m_vBits);
    std::vector<cocos2d::ccVertex2F>().swap(m_vLines);
    std::vector<cocos2d::ccVertex2F>().swap(m_vTileMarks);
    // The counts index the lists the drawing reads.
    m_nThinLines = 0;
    m_nTileMarks = 0;
}

}  // namespace Tessarine

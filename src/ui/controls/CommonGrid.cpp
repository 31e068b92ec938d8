/*
 * Keeps an ordered list of cells and lays them out row by row from the top left. Adding or
 * removing a cell changes the list and the child array but moves nothing; placeUnits computes the
 * positions afterwards. The list holds plain pointers and relies on the child array to keep the
 * cells alive, so every removal path has to update both. The stored full grid size is separate
 * from the layer's content size, which changes when the grid is fitted or resized.
 */
#include "ui/controls/CommonGrid.h"

#include <algorithm>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCProtocols.h"
#include "extensions/CCScrollView.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace commongrid_detail {

// Margin on both sides, the units, and one gap fewer than units: margin 10, three units of 100 and
// a gap of 5 give 20 + 300 + 10 = 330.
float gridExtent(float margin, unsigned int count, float unit, unsigned int space) {
    // count is at least 1 wherever the full grid is measured.
    const unsigned int gaps = count > 0 ? count - 1 : 0;
    return 2.0f * margin + static_cast<float>(count) * unit + static_cast<float>(gaps) * static_cast<float>(space);
}

}  // namespace commongrid_detail

CommonGrid::CommonGrid()
    : m_unRows(1),
      m_unCols(1),
      m_tUnitSize(0.0f, 0.0f),
      m_tGridSize(0.0f, 0.0f),
      m_unRowSpace(0),
      m_unColSpace(0),
      m_tMargin(0.0f, 0.0f),
      m_tUnitAnchor(0.0f, 0.0f) {}

CommonGrid::~CommonGrid() {}

CommonGrid* CommonGrid::FindInScroll(cocos2d::extension::CCScrollView* scroll, int tag) {
    cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
    if (!container) return nullptr;
    // The container may itself be the grid, and then it is matched by its UI tag; otherwise its
    // descendants are searched. A node found with the tag that is not a grid gives null.
    if (CommonGrid* grid = dynamic_cast<CommonGrid*>(container))
        if (grid->getUITag() == tag) return grid;
    return dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(container, tag));
}

CommonGrid* CommonGrid::createWithData(const cocos2d::CCSize& unitSize, unsigned int rows, unsigned int cols,
                                       const cocos2d::CCSize& margin, unsigned int rowSpace, unsigned int colSpace) {
    CommonGrid* grid = new CommonGrid();
    if (grid->initWithData(unitSize, rows, cols, margin, rowSpace, colSpace)) {
        grid->autorelease();
        return grid;
    }
    cocos2d::CCReleaseFailedInit(grid);
    return nullptr;
}

bool CommonGrid::initWithData(const cocos2d::CCSize& unitSize, unsigned int rows, unsigned int cols,
                              const cocos2d::CCSize& margin, unsigned int rowSpace, unsigned int colSpace) {
    if (!cocos2d::CCLayerColor::init()) return false;
    setTouchFlags(getTouchFlags() | kGridTouchFlags);
    // At least one row and column, since later code divides by these counts and subtracts 1 from
    // them.
    m_unRows = rows == 0 ? 1 : rows;
    m_unCols = cols == 0 ? 1 : cols;
    m_unRowSpace = rowSpace;
    m_unColSpace = colSpace;
    m_tMargin = margin;
    m_tUnitSize = unitSize;
    updateGridSize();
    return true;
}

void CommonGrid::updateGridSize() {
    using commongrid_detail::gridExtent;
    m_tGridSize = cocos2d::CCSize(gridExtent(m_tMargin.width, m_unCols, m_tUnitSize.width, m_unColSpace),
                                  gridExtent(m_tMargin.height, m_unRows, m_tUnitSize.height, m_unRowSpace));
}

unsigned int CommonGrid::usedRows() const {
    const size_t count = m_vUnits.size();
    const unsigned int cols = m_unCols == 0 ? 1 : m_unCols;
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, and no cells give 0.
    return static_cast<unsigned int>((count + cols - 1) / cols);
}

bool CommonGrid::addUnit(cocos2d::CCNode* unit, unsigned int index, unsigned int tag, bool scaleToUnitSize) {
    // An index equal to the size is allowed and appends.
    if (index > m_vUnits.size()) {
        cocos2d::CCLog("CommonGrid::addUnit failed: invaild nIndex[%d]", static_cast<int>(index));
        return false;
    }
    if (!unit) return false;
    if (std::find(m_vUnits.begin(), m_vUnits.end(), unit) != m_vUnits.end()) {
        cocos2d::CCLog("CommonGrid::addUnit failed: already has pUnit");
        return false;
    }
    // The engine refuses a node that is still attached elsewhere.
    if (unit->getParent() || unit == this) {
        cocos2d::CCLog("CommonGrid::addUnit failed: pUnit already has a parent");
        return false;
    }
    addChild(unit, unit->getZOrder(), static_cast<int>(tag));
    // Cells from this index on move up by one; the order of the list, not the z-order, decides the
    // place in the grid.
    m_vUnits.insert(m_vUnits.begin() + index, unit);
    unit->setAnchorPoint(m_tUnitAnchor);
    if (scaleToUnitSize) {
        const cocos2d::CCSize& size = unit->getContentSize();
        if (!size.equals(m_tUnitSize)) {
            // A cell 50 wide in a unit of 100 gets scale 2. A zero side is skipped to avoid
            // dividing by it, and keeps its scale.
            if (size.width != 0.0f) unit->setScaleX(m_tUnitSize.width / size.width);
            if (size.height != 0.0f) unit->setScaleY(m_tUnitSize.height / size.height);
        }
    }
    return true;
}

bool CommonGrid::removeUnit(unsigned int index) {
    if (index >= m_vUnits.size()) {
        cocos2d::CCLog("CommonGrid::removeUnit failed: invaild nIndex[%d]", static_cast<int>(index));
        return false;
    }
    cocos2d::CCNode* unit = m_vUnits[index];
    // Taken off the list first, because the removal below may free the cell. The base version is
    // called directly, as the override would only search the list again.
    m_vUnits.erase(m_vUnits.begin() + index);
    // A cell someone else still holds keeps its actions and selectors.
    const bool onlyOurs = unit->retainCount() == 1;
    cocos2d::CCLayerColor::removeChild(unit, onlyOurs);
    return true;
}

void CommonGrid::clear() {
    std::vector<cocos2d::CCNode*> taken;
    // The list is already empty while the cells are being detached, so code run by their removal
    // finds no stale pointers. Children that are not cells, such as a background, stay.
    taken.swap(m_vUnits);
    for (cocos2d::CCNode* unit : taken) cocos2d::CCLayerColor::removeChild(unit, true);
}

cocos2d::CCNode* CommonGrid::getUnit(unsigned int index) const {
    return index < m_vUnits.size() ? m_vUnits[index] : nullptr;
}

cocos2d::CCNode* CommonGrid::getUnitByTag(int tag) const {
    for (cocos2d::CCNode* unit : m_vUnits) {
        if (unit && unit->getTag() == tag) return unit;
    }
    return nullptr;
}

void CommonGrid::setUnitSize(const cocos2d::CCSize& size) {
    m_tUnitSize = size;
    const cocos2d::CCSize& content = getContentSize();
    // A width or height of zero or less is derived from the content size: 320 wide with 3 columns
    // and a gap of 10 gives (320 - 20) / 3 = 100.
    if (m_tUnitSize.width <= 0.0f)
        m_tUnitSize.width = (content.width - static_cast<float>(m_unCols - 1) * static_cast<float>(m_unColSpace)) /
                            static_cast<float>(m_unCols);
    if (m_tUnitSize.height <= 0.0f)
        m_tUnitSize.height = (content.height - static_cast<float>(m_unRows - 1) * static_cast<float>(m_unRowSpace)) /
                             static_cast<float>(m_unRows);
    updateGridSize();
}

void CommonGrid::resizeTo(const cocos2d::CCSize& size) {
    // Copied, not referenced: setContentSize would change a reference too, and the background
    // update needs the former size.
    const cocos2d::CCSize old = getContentSize();
    if (old.equals(size)) return;
    setContentSize(size);
    NodeUtil::updateBgImageSize(this, old, kBgImageTag);
}

void CommonGrid::placeUnits(bool fitToUnits) {
    if (m_vUnits.empty()) return;
    if (fitToUnits) {
        const unsigned int used = usedRows();
        const size_t count = m_vUnits.size();
        cocos2d::CCSize fitted = m_tGridSize;
        if (used < m_unRows) {
            // Drops each unused row with its gap: 4 rows of 100 with gap 10 and 2 in use lose 2 *
            // 110, so 430 becomes 210 before margins.
            fitted.height -= (static_cast<float>(m_unRowSpace) + m_tUnitSize.height) * static_cast<float>(m_unRows - used);
        } else if (used == m_unRows && count < m_unCols) {
            // A single row that is not full.
            fitted.width -= (static_cast<float>(m_unColSpace) + m_tUnitSize.width) *
                            static_cast<float>(m_unCols - static_cast<unsigned int>(count));
        }
        resizeTo(fitted);
    }
    const float height = getContentSize().height;
    const float unitW = m_tUnitSize.width;
    const float unitH = m_tUnitSize.height;
    for (size_t i = 0; i < m_vUnits.size(); ++i) {
        cocos2d::CCNode* unit = m_vUnits[i];
        if (!unit) break;
        // Whole-number remainder and division come before the conversion to float: cell 4 in 3
        // columns is column 1, row 1.
        const float col = static_cast<float>(i % m_unCols);
        const float row = static_cast<float>(i / m_unCols);
        const float x = m_tMargin.width + col * (unitW + static_cast<float>(m_unColSpace)) + unitW * m_tUnitAnchor.x;
        // The y axis points up, so rows count down from the top edge. With height 230, margin 10,
        // units of 100, gap 10 and anchor 0, row 0 sits at 120 and row 1 at 10. The anchor term
        // moves the position to the cell's anchor point.
        const float y = (height - m_tMargin.height - unitH) - row * (unitH + static_cast<float>(m_unRowSpace)) +
                        unitH * m_tUnitAnchor.y;
        unit->setPosition(cocos2d::CCPoint(x, y));
    }
}

// The width covers the full column count, while the height covers just the rows in use; an empty
// grid keeps its two vertical margins. Cells are not moved here, and their y depends on the
// height, so placeUnits has to follow.
void CommonGrid::Resize() {
    using commongrid_detail::gridExtent;
    // With no cells there are no rows and no gaps between them.
    const cocos2d::CCSize size(gridExtent(m_tMargin.width, m_unCols, m_tUnitSize.width, m_unColSpace),
                               gridExtent(m_tMargin.height, usedRows(), m_tUnitSize.height, m_unRowSpace));
    m_tGridSize = size;
    resizeTo(size);
}

void CommonGrid::setAnchorPoint(const cocos2d::CCPoint& anchor) {
    // Kept for the cells, which take it on in addUnit; the layer's own anchor does not change.
    m_tUnitAnchor = anchor;
}

void CommonGrid::setOpacity(GLubyte opacity) {
    cocos2d::CCArray* children = getChildren();
    if (!children) return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        // Children without the colour protocol are skipped, and the layer's own opacity is left
        // alone.
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(children->objectAtIndex(i));
        if (rgba) rgba->setOpacity(opacity);
    }
}

void CommonGrid::removeChild(cocos2d::CCNode* child, bool cleanup) {
    // The parent test keeps a foreign node from touching the list. The entry goes before the base
    // call, which may free the child.
    if (child && child->getParent() == this) {
        std::vector<cocos2d::CCNode*>::iterator it = std::find(m_vUnits.begin(), m_vUnits.end(), child);
        if (it != m_vUnits.end()) m_vUnits.erase(it);
    }
    cocos2d::CCLayerColor::removeChild(child, cleanup);
}

void CommonGrid::removeAllChildrenWithCleanup(bool cleanup) {
    // Cleared first, since the children may be freed below and the list would be left pointing at
    // them. Unlike clear, this removes the background as well.
    m_vUnits.clear();
    cocos2d::CCLayerColor::removeAllChildrenWithCleanup(cleanup);
}

}  // namespace Tessarine

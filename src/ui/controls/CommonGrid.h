#pragma once
// A colour layer that lays out cells of one size in rows and columns, row by
// row from the top left. Cells are children of the grid and are listed in
// index order; the grid never places them on its own: callers add or remove
// cells and then call placeUnits(). A grid may hold more cells than rows x
// cols: the extra rows continue downwards.

#include <vector>

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
namespace extension {
class CCScrollView;
}  // namespace extension
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid : public cocos2d::CCLayerColor, public UITagProtocol {
public:
    // Takes part in the touch walk and passes touches on to the cells.
    static constexpr unsigned int kGridTouchFlags = 0x60000000u;
    // The background picture child that follows the grid's size.
    static constexpr int kBgImageTag = -3;

    // The grid of that tag in a scroll layer's content: the content node
    // itself or below it (the content has no tag of its own, so a tag search
    // from the scroll layer does not go through it). Null when missing.
    static CommonGrid* FindInScroll(cocos2d::extension::CCScrollView* scroll, int tag);

    // One row, one column, no cells, zero sizes.
    CommonGrid();
    ~CommonGrid() override;

    // Autoreleased; null when initialisation fails.
    static CommonGrid* createWithData(const cocos2d::CCSize& unitSize, unsigned int rows, unsigned int cols,
                                      const cocos2d::CCSize& margin, unsigned int rowSpace, unsigned int colSpace);

    // The colour layer's default init (transparent, window-sized), then the
    // layout: rows and cols of 0 count as 1. The content size is left alone.
    virtual bool initWithData(const cocos2d::CCSize& unitSize, unsigned int rows, unsigned int cols,
                              const cocos2d::CCSize& margin, unsigned int rowSpace, unsigned int colSpace);
    // Inserts the cell at index (0..count) as a child with its own z-order
    // and the given tag, gives it the cell anchor and, when asked, scales it
    // to the cell size. False for a bad index, a null cell, a cell already
    // held or one that has another parent.
    virtual bool addUnit(cocos2d::CCNode* unit, unsigned int index, unsigned int tag, bool scaleToUnitSize);
    // Takes the cell at index out of the grid; false out of range.
    virtual bool removeUnit(unsigned int index);
    // Content size to fit the cells when asked, then every cell to its place.
    virtual void placeUnits(bool fitToUnits);

    // Removes every cell (with cleanup); other children stay.
    void clear();
    cocos2d::CCNode* getUnit(unsigned int index) const;
    // The first cell with that engine tag, or null.
    cocos2d::CCNode* getUnitByTag(int tag) const;
    unsigned int getUnitCount() const { return static_cast<unsigned int>(m_vUnits.size()); }

    // A width or height of 0 or less shares the current content size out
    // among the columns or rows.
    void setUnitSize(const cocos2d::CCSize& size);
    // Grid size and content size for the rows the cells use now; places nothing.
    void Resize();

    // The point becomes the cells' anchor; the grid's own anchor stays.
    void setAnchorPoint(const cocos2d::CCPoint& anchor) override;
    // To every child that has a colour; the grid's own colour keeps its opacity.
    void setOpacity(GLubyte opacity) override;

    // A cell taken out by other means (removeFromParent) leaves the list too.
    using cocos2d::CCLayerColor::removeChild;
    void removeChild(cocos2d::CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    unsigned int getRows() const { return m_unRows; }
    unsigned int getCols() const { return m_unCols; }
    unsigned int getRowSpace() const { return m_unRowSpace; }
    unsigned int getColSpace() const { return m_unColSpace; }
    const cocos2d::CCSize& getUnitSize() const { return m_tUnitSize; }
    // 2 x margin + the cells and the gaps of all rows and columns.
    const cocos2d::CCSize& getGridSize() const { return m_tGridSize; }
    // width: left and right, height: top and bottom.
    const cocos2d::CCSize& getMargin() const { return m_tMargin; }
    const cocos2d::CCPoint& getUnitAnchor() const { return m_tUnitAnchor; }
    const std::vector<cocos2d::CCNode*>& getUnits() const { return m_vUnits; }

protected:
    // Rows in use by the current cells: ceil(count / cols).
    unsigned int usedRows() const;
    void updateGridSize();
    // Sets the content size and lets the background follow a change.
    void resizeTo(const cocos2d::CCSize& size);

    unsigned int m_unRows;
    unsigned int m_unCols;
    // Held by the engine's child list, not here.
    std::vector<cocos2d::CCNode*> m_vUnits;
    cocos2d::CCSize m_tUnitSize;
    cocos2d::CCSize m_tGridSize;
    unsigned int m_unRowSpace;
    unsigned int m_unColSpace;
    cocos2d::CCSize m_tMargin;
    cocos2d::CCPoint m_tUnitAnchor;
};

}  // namespace Tessarine

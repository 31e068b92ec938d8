#pragma once
// A scroll view whose content is a row (horizontal) or column (vertical) of
// pages, as a rule grids it makes itself as cells arrive: cell n of the
// running index lives on page n / cells-per-page. In paged mode a release
// eases the content onto a whole page and the page dots below the view show
// which; in free mode the content coasts with the scroll view's inertia and
// two arrows sit outside the view. Dots and arrows are siblings of the scroll
// in its parent, placed once when they are made.

#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTime.h"
#include "extensions/CCScrollView.h"
#include "ui/controls/UIProtocols.h"

namespace cocos2d {
class CCTexture2D;
class CCTouch;
}  // namespace cocos2d

namespace Tessarine {

class CommonGrid;

enum GridScrollMode : int {
    // Pages snap into the view; page dots.
    kGridScrollModePage = 0,
    // Continuous scrolling with inertia; arrows.
    kGridScrollModeFree = 1,
};

// The row of page dots: one sprite per dot, tagged 1, 2, 3, ...
class CommonPage : public cocos2d::CCNode {
public:
    CommonPage();
    ~CommonPage() override;

    // Autoreleased; null when either image cannot be loaded.
    static CommonPage* createWithData(const kdx_singlebyte::XString& chooseImg,
                                      const kdx_singlebyte::XString& dischooseImg, const cocos2d::CCSize& dotSize,
                                      unsigned int dotSpace);
    bool initWithData(const kdx_singlebyte::XString& chooseImg, const kdx_singlebyte::XString& dischooseImg,
                      const cocos2d::CCSize& dotSize, unsigned int dotSpace);

    // count dots shown, dot number chosen (1-based) drawn with the choose
    // image. A count of 0 is refused, so is chosen > count.
    void setPage(unsigned int count, unsigned int chosen);
    // Size and dot positions; only while attached and with dots to show.
    void updateShow();
    // No dots at all: count and chosen 0, the dot sprites removed.
    void resetPage();

    unsigned int getCount() const { return m_unCount; }
    unsigned int getChosen() const { return m_unChosen; }
    const cocos2d::CCSize& getDotSize() const { return m_tDotSize; }
    unsigned int getDotSpace() const { return m_unDotSpace; }
    cocos2d::CCTexture2D* getChooseTexture() const { return m_pChooseTexture; }
    cocos2d::CCTexture2D* getDischooseTexture() const { return m_pDischooseTexture; }

protected:
    unsigned int m_unCount;
    unsigned int m_unChosen;
    cocos2d::CCTexture2D* m_pChooseTexture;     // retained
    cocos2d::CCTexture2D* m_pDischooseTexture;  // retained
    cocos2d::CCSize m_tDotSize;
    unsigned int m_unDotSpace;
};

class CommonPageScroll : public cocos2d::extension::CCScrollView, public UITagProtocol {
public:
    // Append position for addUnit().
    static constexpr unsigned long kAppendIndex = static_cast<unsigned long>(-1);

    CommonPageScroll();
    ~CommonPageScroll() override;

    // Autoreleased; null when initialisation fails.
    static CommonPageScroll* create(cocos2d::extension::CCScrollViewDirection direction, GridScrollMode mode,
                                    const cocos2d::CCSize& margin, unsigned int pageSpace);

    // Fired with the chosen page index, and with -1 on every touch-down.
    KDX::MultDelegate<void(CommonPageScroll*, int)> OnPageChanged;

    // A 100 x 100 view over a fresh container; the page gap is kept in free
    // mode only.
    virtual bool initWithData(cocos2d::extension::CCScrollViewDirection direction, GridScrollMode mode,
                              const cocos2d::CCSize& margin, unsigned int pageSpace);
    // Inserts a page at index (0..count) into the container with the given
    // tag and anchor (0, 0), scaled to the page size when asked.
    virtual bool addPage(cocos2d::CCNode* page, unsigned long index, int tag, bool scaleToPageSize);
    virtual bool removePage(unsigned int index);
    // The first page with that engine tag.
    virtual bool removePageByTag(int tag);
    // Every page out, page 0 chosen and reported, the dots gone.
    virtual void clear();
    // Dots and event for page index (0..count-1), and the content moved to
    // it when asked. With no pages it acts as index 0 of one page.
    virtual void setChoosedPageIndex(unsigned int index, bool notify, bool scroll);
    // The page of the first grid that holds a cell with that tag.
    virtual void setChoosedPageIndexByPageTag(int tag, bool notify);
    // The dots' choice; 0 without dots.
    virtual unsigned int getChoosedPageIndex();
    // Cell at running index (0..cell count, or kAppendIndex), tagged with
    // that index; grid pages are made as needed. place: placePages(true, true, 0).
    virtual bool addUnit(cocos2d::CCNode* unit, unsigned long index, bool scaleToUnitSize, bool place);
    // Empty grid pages added at the end until there are count pages: cells
    // may later go on any of them, from its first place on. Pages are not
    // placed.
    bool reserveGridPages(unsigned int count);
    // Takes the cell out and moves the later cells up one place across the
    // pages; an emptied page goes. Pages are not re-placed.
    virtual bool removeUnit(unsigned long index);
    // Cells placed first when asked (fitted to a single row or column of
    // two or more pages when fitSingleLine), pages placed, inner size
    // updated; then index >= 0 chooses that page, -1 shows the end.
    virtual void placePages(bool placeUnitsFirst, bool fitSingleLine, int index);
    // The cells of one grid page placed as placePages() places them; the
    // pages and the content stay where they are.
    void placePageUnits(unsigned int index, bool fitSingleLine);
    // The container's size for the pages; a vertical scroll shows the top.
    virtual void updateInnerSize();
    // View size (also the node's content size) and page size = view - 2 x margin.
    virtual void setViewSize(cocos2d::CCSize size);

    cocos2d::CCNode* getUnit(unsigned long index);
    cocos2d::CCNode* getUnitByTag(int tag);
    // Cells of all grid pages.
    unsigned int getUnitCounts();

    // Page dots centred `space` below the view, in the scroll's parent.
    bool createPageCtl(float space, const kdx_singlebyte::XString& chooseImg,
                       const kdx_singlebyte::XString& dischooseImg, const cocos2d::CCSize& dotSize,
                       unsigned int dotSpace);
    // Arrows `space` outside the view's ends, in the scroll's parent.
    bool createArrowImg(float space, const kdx_singlebyte::XString& leftUpImg,
                        const kdx_singlebyte::XString& rightDownImg, const cocos2d::CCSize& arrowSize);

    // Also shows or hides the dots.
    void setVisible(bool visible) override;
    // Children added from outside go on the scroll itself, not into the
    // container: only pages scroll.
    void addChild(cocos2d::CCNode* child) override;
    void addChild(cocos2d::CCNode* child, int zOrder) override;
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
    // Touch-down 0x200, slide move 4, slide end 8; answers the event masked
    // by the touch flags.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // ---- parameters of the grid pages it makes ----
    void setGridRows(unsigned int rows) { m_unGridRows = rows; }
    void setGridCols(unsigned int cols) { m_unGridCols = cols; }
    void setGridUnitSize(const cocos2d::CCSize& size) { m_tGridUnitSize = size; }
    void setGridRowSpace(unsigned int space) { m_unGridRowSpace = space; }
    void setGridColSpace(unsigned int space) { m_unGridColSpace = space; }
    void setGridMargin(const cocos2d::CCSize& margin) { m_tGridMargin = margin; }
    unsigned int getGridRows() const { return m_unGridRows; }
    unsigned int getGridCols() const { return m_unGridCols; }
    const cocos2d::CCSize& getGridUnitSize() const { return m_tGridUnitSize; }
    unsigned int getGridRowSpace() const { return m_unGridRowSpace; }
    unsigned int getGridColSpace() const { return m_unGridColSpace; }
    const cocos2d::CCSize& getGridMargin() const { return m_tGridMargin; }

    // Whether dots (paged) or arrows (free) were asked for.
    void setShowPageOrArrow(bool show) { m_bShowPageOrArrow = show; }
    bool isShowPageOrArrow() const { return m_bShowPageOrArrow; }

    // ---- state ----
    GridScrollMode getMode() const { return m_eMode; }
    const cocos2d::CCSize& getMargin() const { return m_tMargin; }
    unsigned int getPageSpace() const { return m_unPageSpace; }
    const cocos2d::CCSize& getPageSize() const { return m_tPageSize; }
    unsigned int getPageCount() const { return static_cast<unsigned int>(m_vPages.size()); }
    cocos2d::CCNode* getPage(unsigned int index) const;
    // Cells per grid page (rows x cols of the first one made); 0 before.
    unsigned int getUnitCountsPerGridPage() const { return m_unUnitCountsPerGridPage; }
    CommonPage* getPageCtl() const { return m_pPageCtl; }
    // Where the paged snap is taking the container.
    const cocos2d::CCPoint& getSnapTarget() const { return m_tSnapTarget; }

protected:
    // A grid page with the scroll's grid parameters, sized to the page size.
    CommonGrid* createGridPage();
    int pageIndexOf(cocos2d::CCNode* page) const;
    // One frame of the paged snap.
    void snapToTarget(float dt);
    // The release of a paged drag: page, snap target, easing, report.
    void releasePaged(cocos2d::CCTouch* touch);
    void moveContainerTo(const cocos2d::CCPoint& position);
    void notifyPage(int index);

    unsigned int m_unGridRows;
    unsigned int m_unGridCols;
    cocos2d::CCSize m_tGridUnitSize;
    unsigned int m_unGridRowSpace;
    unsigned int m_unGridColSpace;
    cocos2d::CCSize m_tGridMargin;
    cocos2d::cc_timeval m_tTouchStartTime;
    cocos2d::CCPoint m_tTouchStartPoint;
    // Children of the container, each also held here.
    std::vector<cocos2d::CCNode*> m_vPages;
    unsigned int m_unUnitCountsPerGridPage;
    cocos2d::CCSize m_tPageSize;
    GridScrollMode m_eMode;
    cocos2d::CCSize m_tMargin;
    unsigned int m_unPageSpace;
    // Held: it lives in the parent and may outlive or predecease the scroll.
    CommonPage* m_pPageCtl;
    bool m_bShowPageOrArrow;
    cocos2d::CCPoint m_tSnapTarget;
};

}  // namespace Tessarine

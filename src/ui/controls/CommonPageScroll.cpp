/*
 * Scrolls a row or column of pages and, in page mode, eases to a whole page when a drag ends.
 * Pages are usually grids made on demand, and a running cell index is split into a page and a
 * place on it. Adding or removing changes the page list, while placePages then sets positions,
 * content size and the page shown. A paged release picks a page from position and speed, reports
 * it at once and lets a scheduled step move the container there. The dots hold the chosen page,
 * counted from 1, while the page list counts from 0.
 */
#include "ui/controls/CommonPageScroll.h"

#include <algorithm>
#include <cmath>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTouch.h"
#include "ui/controls/CommonGrid.h"

namespace Tessarine {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using cocos2d::extension::kCCScrollViewDirectionHorizontal;
using cocos2d::extension::kCCScrollViewDirectionVertical;

namespace commonpagescroll_detail {

// Touch-flag bits of the container: hit-tested, passes touches to the pages.
const unsigned int kContainerTouchFlags = 0x60000000u;
// The paged snap keeps 0.85 of its distance per 60 Hz frame.
const double kSnapKeep = 0.85;
const double kSnapFrame = 0.016667;
// Caps the share of the distance kept in one step, so even a very short frame moves the content by
// at least 1 percent of what is left.
const double kSnapMaxKeep = 0.99;
// Release speeds are measured for a 640-point wide view.
const double kSpeedReference = 640.0;
// In views per second. The release looks a quarter of a second ahead, so at this cap a flick adds
// at most 4 x 0.25 = 1 view to the distance dragged.
const double kMaxSpeedViews = 4.0;

// Keeps a node alive while handlers it calls may drop the last reference.
class NodeHold {
public:
    // The object must not be null. Its destructor may run as soon as the hold goes out of scope,
    // so no member may be touched after that.
    explicit NodeHold(cocos2d::CCObject* object) : m_pObject(object) { m_pObject->retain(); }
    ~NodeHold() { m_pObject->release(); }
    // A copy would release a reference it had never taken.
    NodeHold(const NodeHold&) = delete;
    NodeHold& operator=(const NodeHold&) = delete;

private:
    cocos2d::CCObject* m_pObject;
};

// Truncation toward zero that never leaves the range of the result.
long long truncToLong(double value) {
    // NaN is the one value not equal to itself. Converting it to an integer is undefined, so it
    // counts as 0.
    if (!(value == value)) return 0;
    const double bound = 1e15;
    if (value > bound) return static_cast<long long>(bound);
    if (value < -bound) return -static_cast<long long>(bound);
    return static_cast<long long>(value);
}

// The page a paged release lands on along one axis: `ahead` is how far the
// content has been scrolled past its first page, speed and half a view
// included; content and view are the extents on that axis. A view under one
// point wide has only page 0.
long long snapPage(double ahead, double content, double view) {
    // The divisor is the view in whole points, and a view below one point would make it 0.
    const long long viewInt = truncToLong(view);
    if (viewInt <= 0) return 0;
    const long long raw = truncToLong(ahead) / viewInt;
    // A remainder of more than one point counts as a further page, while a smaller one is taken as
    // rounding. Content of 1480 in a view of 640 gives 2 whole views and 200 left over, so 3
    // pages.
    long long count = truncToLong(content / view);
    if (content - view * static_cast<double>(count) > 1.0) ++count;
    // The upper bound comes first and the lower one last, so empty content, where count - 1 is -1,
    // still gives page 0.
    long long page = std::min(raw, count - 1);
    return std::max(page, 0LL);
}

// A page's drawn size.
CCSize extentOf(CCNode* page) {
    const CCSize& size = page->getContentSize();
    return CCSize(size.width * page->getScaleX(), size.height * page->getScaleY());
}

cocos2d::CCSprite* arrowSprite(const kdx_singlebyte::XString& path) {
    cocos2d::CCSprite* sprite = path.IsEmpty() ? nullptr : cocos2d::CCSprite::create(path.c_str());
    // A sprite without a texture would show nothing, so it is treated as a failure too. The sprite
    // is autoreleased, so dropping the pointer is enough.
    if (sprite && !sprite->getTexture()) sprite = nullptr;
    if (!sprite)
        cocos2d::CCLog("CommonPageScroll::createArrowImg failed: cannot create sprite from [%s]", path.c_str());
    return sprite;
}

}  // namespace commonpagescroll_detail

// ---- CommonPage ----

CommonPage::CommonPage()
    : m_unCount(0),
      m_unChosen(0),
      m_pChooseTexture(nullptr),
      m_pDischooseTexture(nullptr),
      m_tDotSize(0.0f, 0.0f),
      m_unDotSpace(0) {}

CommonPage::~CommonPage() {
    // Balances the retains in initWithData; after a failed init the pointers are still null and
    // the macro skips them.
    CC_SAFE_RELEASE(m_pChooseTexture);
    CC_SAFE_RELEASE(m_pDischooseTexture);
}

CommonPage* CommonPage::createWithData(const kdx_singlebyte::XString& chooseImg,
                                       const kdx_singlebyte::XString& dischooseImg, const CCSize& dotSize,
                                       unsigned int dotSpace) {
    CommonPage* page = new CommonPage();
    if (page->initWithData(chooseImg, dischooseImg, dotSize, dotSpace)) {
        page->autorelease();
        return page;
    }
    cocos2d::CCReleaseFailedInit(page);
    return nullptr;
}

bool CommonPage::initWithData(const kdx_singlebyte::XString& chooseImg, const kdx_singlebyte::XString& dischooseImg,
                              const CCSize& dotSize, unsigned int dotSpace) {
    if (!CCNode::init()) return false;
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    cocos2d::CCTexture2D* choose = cache->addImage(chooseImg.c_str());
    // Both images are loaded before any field changes, so a failure leaves the textures and sizes
    // as they were.
    if (!choose) {
        cocos2d::CCLog("CommonPage::initWithData failed: cannot create choose img from path[%s]", chooseImg.c_str());
        return false;
    }
    cocos2d::CCTexture2D* dischoose = cache->addImage(dischooseImg.c_str());
    if (!dischoose) {
        cocos2d::CCLog("CommonPage::initWithData failed: cannot create choose img from path[%s]",
                       dischooseImg.c_str());
        return false;
    }
    // The new textures are retained before the old ones are released: when a second init brings
    // the same texture, releasing first could destroy it.
    choose->retain();
    dischoose->retain();
    CC_SAFE_RELEASE(m_pChooseTexture);
    CC_SAFE_RELEASE(m_pDischooseTexture);
    m_pChooseTexture = choose;
    m_pDischooseTexture = dischoose;
    m_tDotSize = dotSize;
    m_unDotSpace = dotSpace;
    setContentSize(dotSize);
    return true;
}

namespace commonpagescroll_detail {

// The whole texture on the dot, scaled to the dot size (the two images may
// differ in size).
void showDotTexture(cocos2d::CCSprite* dot, cocos2d::CCTexture2D* texture, const CCSize& dotSize) {
    // Swapping the texture leaves the old rectangle in place, so the rectangle is reset to the new
    // image's full size. That also gives the content size used for the scale below.
    if (dot->getTexture() != texture) {
        dot->setTexture(texture);
        const CCSize size = texture->getContentSize();
        dot->setTextureRect(cocos2d::CCRect(0.0f, 0.0f, size.width, size.height));
    }
    const CCSize& size = dot->getContentSize();
    // An image 40 wide on a dot 20 wide gets scale 0.5. An image with no width or height keeps
    // scale 1 on that axis, which avoids dividing by zero.
    dot->setScaleX(size.width != 0.0f ? dotSize.width / size.width : 1.0f);
    dot->setScaleY(size.height != 0.0f ? dotSize.height / size.height : 1.0f);
}

}  // namespace commonpagescroll_detail

void CommonPage::setPage(unsigned int count, unsigned int chosen) {
    if (count == 0) {
        cocos2d::CCLog("CommonPage::setPage failed: invalid nCount[%d]", static_cast<int>(count));
        return;
    }
    // chosen counts from 1, and 0 leaves the dots all unchosen. A choice past the last dot is
    // ignored, and so is a repeat of the current state, which saves touching the sprites.
    if (chosen > count || (count == m_unCount && chosen == m_unChosen)) return;
    const unsigned int existing = getChildrenCount();
    // Runs over the dots wanted and those already made, whichever are more. Going from 5 pages to
    // 3 hides dots 4 and 5 instead of removing them, and they are shown again when the count
    // grows.
    const unsigned int last = std::max(count, existing);
    for (unsigned int k = 1; k <= last; ++k) {
        cocos2d::CCTexture2D* texture = k == chosen ? m_pChooseTexture : m_pDischooseTexture;
        // Dots are found by tag, and the tag is the page number counted from 1.
        cocos2d::CCSprite* dot = dynamic_cast<cocos2d::CCSprite*>(getChildByTag(static_cast<int>(k)));
        if (!dot) {
            if (k > count) continue;
            dot = cocos2d::CCSprite::createWithTexture(texture);
            if (!dot) continue;
            addChild(dot, 0, static_cast<int>(k));
            commonpagescroll_detail::showDotTexture(dot, texture, m_tDotSize);
        } else if (k <= count) {
            dot->setVisible(true);
            commonpagescroll_detail::showDotTexture(dot, texture, m_tDotSize);
        } else {
            dot->setVisible(false);
        }
    }
    m_unCount = count;
    m_unChosen = chosen;
    updateShow();
}

void CommonPage::updateShow() {
    // Nothing is laid out until the dots have a parent and a count. The count check also keeps
    // m_unCount - 1 below from wrapping round.
    if (!getParent() || m_unCount == 0) return;
    const float dotW = m_tDotSize.width;
    const float dotH = m_tDotSize.height;
    const float space = static_cast<float>(m_unDotSpace);
    // Three dots 20 wide with a space of 10 make 3 x 20 + 2 x 10 = 80. Their centres come out at
    // 10, 40 and 70 in the loop below.
    setContentSize(CCSize(static_cast<float>(m_unCount) * dotW + static_cast<float>(m_unCount - 1) * space, dotH));
    cocos2d::CCArray* children = getChildren();
    if (!children) return;
    // Hidden dots are placed as well; they lie beyond the content width and do not show.
    for (unsigned int j = 0; j < children->count(); ++j) {
        CCNode* dot = static_cast<CCNode*>(children->objectAtIndex(j));
        dot->setPosition(CCPoint(dotW / 2 + static_cast<float>(j) * (dotW + space), dotH / 2));
    }
}

void CommonPage::resetPage() {
    // Cleared along with the sprites, or setPage with the same numbers would return early and make
    // no dots.
    m_unCount = 0;
    m_unChosen = 0;
    removeAllChildrenWithCleanup(true);
}

// ---- CommonPageScroll ----

CommonPageScroll::CommonPageScroll()
    : m_unGridRows(1),
      m_unGridCols(1),
      m_tGridUnitSize(100.0f, 100.0f),
      m_unGridRowSpace(0),
      m_unGridColSpace(0),
      m_tGridMargin(0.0f, 0.0f),
      m_tTouchStartTime{0, 0},
      m_tTouchStartPoint(0.0f, 0.0f),
      m_unUnitCountsPerGridPage(0),
      m_tPageSize(0.0f, 0.0f),
      m_eMode(kGridScrollModePage),
      m_tMargin(0.0f, 0.0f),
      m_unPageSpace(0),
      m_pPageCtl(nullptr),
      m_bShowPageOrArrow(false),
      m_tSnapTarget(0.0f, 0.0f) {}

CommonPageScroll::~CommonPageScroll() {
    // Gives back the list's own references from addPage. The container holds its own on the pages
    // that are still its children.
    for (CCNode* page : m_vPages) page->release();
    m_vPages.clear();
    CC_SAFE_RELEASE(m_pPageCtl);
}

CommonPageScroll* CommonPageScroll::create(cocos2d::extension::CCScrollViewDirection direction, GridScrollMode mode,
                                           const CCSize& margin, unsigned int pageSpace) {
    CommonPageScroll* scroll = new CommonPageScroll();
    if (scroll->initWithData(direction, mode, margin, pageSpace)) {
        scroll->autorelease();
        return scroll;
    }
    cocos2d::CCReleaseFailedInit(scroll);
    return nullptr;
}

bool CommonPageScroll::initWithData(cocos2d::extension::CCScrollViewDirection direction, GridScrollMode mode,
                                    const CCSize& margin, unsigned int pageSpace) {
    CCNode* container = CCNode::create();
    if (!container) return false;
    if (!initWithViewSize(CCSize(100.0f, 100.0f), container)) return false;
    // Added to the container's own flags, so touches can reach the pages and their cells.
    container->setTouchFlags(container->getTouchFlags() | commonpagescroll_detail::kContainerTouchFlags);
    m_eMode = mode;
    // In page mode the snap counts in whole views, so a gap between pages would shift each later
    // page further from its resting place. The space is therefore dropped there.
    m_unPageSpace = mode == kGridScrollModeFree ? pageSpace : 0;
    // Must be set before setViewSize below, which takes the margin off the view to get the page
    // size.
    m_tMargin = margin;
    setDirection(direction);
    m_unUnitCountsPerGridPage = 0;
    // Pages made before the layout gives the view size fit the first view.
    setViewSize(getViewSize());
    return true;
}

void CommonPageScroll::setViewSize(CCSize size) {
    // The page size is derived from the size given here: a view of 640 x 400 with a margin of 20 x
    // 10 leaves pages of 600 x 380. Pages already made are not resized.
    cocos2d::extension::CCScrollView::setViewSize(size);
    // Margins wider than the view leave no room, not a mirrored page.
    m_tPageSize = CCSize(std::max(0.0f, size.width - 2 * m_tMargin.width),
                         std::max(0.0f, size.height - 2 * m_tMargin.height));
}

CCNode* CommonPageScroll::getPage(unsigned int index) const {
    return index < m_vPages.size() ? m_vPages[index] : nullptr;
}

int CommonPageScroll::pageIndexOf(CCNode* page) const {
    for (size_t i = 0; i < m_vPages.size(); ++i) {
        if (m_vPages[i] == page) return static_cast<int>(i);
    }
    return -1;
}

// ---- pages ----

bool CommonPageScroll::addPage(CCNode* page, unsigned long index, int tag, bool scaleToPageSize) {
    // An index equal to the page count appends. The page is only listed and attached here: its
    // position and the content size are set by placePages.
    if (index > m_vPages.size()) {
        cocos2d::CCLog("CommonPageScroll::addPage failed: invaild nPage[%d]", static_cast<int>(index));
        return false;
    }
    if (!page || !m_pContainer) return false;
    if (pageIndexOf(page) >= 0) {
        cocos2d::CCLog("CommonPageScroll::addPage failed: already has pUnit");
        return false;
    }
    // The engine refuses a node that is still attached elsewhere.
    if (page->getParent() || page == this) {
        cocos2d::CCLog("CommonPageScroll::addPage failed: pPage already has a parent");
        return false;
    }
    // The page keeps its own z-order. The tag is stored on the node, and removePageByTag looks for
    // it there.
    m_pContainer->addChild(page, page->getZOrder(), tag);
    // The list holds a reference besides the container's, so a page taken out of the container by
    // other means does not leave a dangling pointer. removePage, clear and the destructor give it
    // back.
    page->retain();
    m_vPages.insert(m_vPages.begin() + static_cast<long>(index), page);
    // placePages works out the bottom left corner of a page, which is the node's position only
    // with a zero anchor.
    page->setAnchorPoint(cocos2d::CCPointZero);
    if (scaleToPageSize) {
        const CCSize& size = page->getContentSize();
        // A page that already has the page size keeps the scale it came with. An axis with no
        // extent is left alone too, since it cannot be scaled to fit.
        if (!size.equals(m_tPageSize)) {
            if (size.width != 0.0f) page->setScaleX(m_tPageSize.width / size.width);
            if (size.height != 0.0f) page->setScaleY(m_tPageSize.height / size.height);
        }
    }
    return true;
}

bool CommonPageScroll::removePage(unsigned int index) {
    if (index >= m_vPages.size()) {
        cocos2d::CCLog("CommonPageScroll::removePage failed: invalid nPage[%d]", static_cast<int>(index));
        return false;
    }
    CCNode* page = m_vPages[index];
    // Leaves the list before the container lets go, so code run by the removal no longer finds the
    // page here. The list's reference keeps it alive until release. The other pages stay where
    // they are until placePages.
    m_vPages.erase(m_vPages.begin() + index);
    if (m_pContainer) m_pContainer->removeChild(page, true);
    page->release();
    return true;
}

bool CommonPageScroll::removePageByTag(int tag) {
    for (size_t i = 0; i < m_vPages.size(); ++i) {
        if (m_vPages[i]->getTag() == tag) return removePage(static_cast<unsigned int>(i));
    }
    return false;
}

void CommonPageScroll::clear() {
    commonpagescroll_detail::NodeHold hold(this);
    std::vector<CCNode*> pages;
    // The list is emptied first, so code run while the pages are being removed sees a scroll
    // without pages.
    pages.swap(m_vPages);
    for (CCNode* page : pages) {
        if (m_pContainer) m_pContainer->removeChild(page, true);
        page->release();
    }
    // With no pages the content is the size of the view. The size has to be right before the
    // choice below works out its offset from it.
    updateInnerSize();
    setChoosedPageIndex(0, true, true);
    // Comes last: choosing page 0 of an empty scroll has just set the control to one dot, and this
    // takes it away.
    if (m_pPageCtl) m_pPageCtl->resetPage();
}

// ---- cells ----

CommonGrid* CommonPageScroll::createGridPage() {
    CommonGrid* grid = CommonGrid::createWithData(m_tGridUnitSize, m_unGridRows, m_unGridCols, m_tGridMargin,
                                                  m_unGridRowSpace, m_unGridColSpace);
    // With the page size as its content size the grid passes through addPage unscaled, so the
    // cells are not distorted.
    if (grid) grid->setContentSize(m_tPageSize);
    return grid;
}

bool CommonPageScroll::reserveGridPages(unsigned int count) {
    // Appends empty grids until there are count pages; a smaller count removes nothing. A page's
    // tag is its index at creation. Pages made before a failure stay.
    while (m_vPages.size() < count) {
        const unsigned int next = static_cast<unsigned int>(m_vPages.size());
        CommonGrid* grid = createGridPage();
        if (!grid || !addPage(grid, next, static_cast<int>(next), true)) {
            cocos2d::CCLog(
                "CommonPageScroll::reserveGridPages failed: cannot create CommonGrid, scroll tag=[%d]",
                getUITag());
            return false;
        }
        // Taken from the first grid made. addUnit, removeUnit and getUnit divide by this number,
        // so the grids in one scroll need the same rows and columns.
        if (m_unUnitCountsPerGridPage == 0) m_unUnitCountsPerGridPage = grid->getRows() * grid->getCols();
    }
    return true;
}

bool CommonPageScroll::addUnit(CCNode* unit, unsigned long index, bool scaleToUnitSize, bool place) {
    if (!unit) return false;
    // Cells follow one running index: an index past the cells would leave
    // empty pages behind, unless it is the next place of a page made already
    // (reserved pages).
    bool reserved = false;
    if (index != kAppendIndex && m_unUnitCountsPerGridPage != 0 &&
        index / m_unUnitCountsPerGridPage < m_vPages.size()) {
        const CommonGrid* grid = dynamic_cast<CommonGrid*>(m_vPages[index / m_unUnitCountsPerGridPage]);
        // With 4 cells to a page and 3 empty reserved pages, index 8 is page 2, place 0, and is
        // accepted though no cell exists yet. Index 9 would leave a hole on that page and is
        // refused.
        reserved = grid && index % m_unUnitCountsPerGridPage <= grid->getUnitCount();
    }
    if (index != kAppendIndex && index > getUnitCounts() && !reserved) {
        cocos2d::CCLog("CommonPageScroll::addUnit failed: invaild nIndex[%d]", static_cast<int>(index));
        return false;
    }
    if (unit->getParent()) {
        cocos2d::CCLog("CommonPageScroll::addUnit failed: pUnit already has a parent");
        return false;
    }
    if (m_vPages.empty()) {
        CommonGrid* grid = createGridPage();
        if (!grid || !addPage(grid, 0, 0, true)) {
            cocos2d::CCLog("CommonPageScroll::addUnit failed: cannot create CommonGrid, scroll tag=[%d]", getUITag());
            return false;
        }
        // Read from the grid and not from the settings, because a grid counts 0 rows or columns as
        // 1.
        m_unUnitCountsPerGridPage = grid->getRows() * grid->getCols();
    }
    const unsigned long perPage = m_unUnitCountsPerGridPage;
    if (perPage == 0) {
        cocos2d::CCLog("CommonPageScroll::addUnit failed: m_unUnitCountsPerGridPage==0");
        return false;
    }
    if (index == kAppendIndex) {
        CommonGrid* last = dynamic_cast<CommonGrid*>(m_vPages.back());
        if (!last) {
            cocos2d::CCLog("CommonPageScroll::addUnit failed: !pGrid");
            return false;
        }
        // Pages before the last count as full. With 3 pages of 4 and 2 cells on the last, the
        // index is 2 + 2 x 4 = 10. A full last page gives 12, the first place of a page not made
        // yet.
        index = last->getUnitCount() +
                static_cast<unsigned long>(m_vPages.size() - 1) * last->getRows() * last->getCols();
    }
    const unsigned long page = index / perPage;
    const unsigned long local = index - page * perPage;
    // A new page starts empty: only its first cell can go there.
    if (page > m_vPages.size() || (page == m_vPages.size() && local != 0)) {
        cocos2d::CCLog("CommonPageScroll::addUnit failed: invaild nIndex[%d]", static_cast<int>(index));
        return false;
    }
    // Runs at most once, since the check above lets the index go no further than one page past the
    // end.
    while (m_vPages.size() <= page) {
        const unsigned int next = static_cast<unsigned int>(m_vPages.size());
        CommonGrid* grid = createGridPage();
        if (!grid || !addPage(grid, next, static_cast<int>(next), true)) {
            cocos2d::CCLog("CommonPageScroll::addUnit failed: cannot create CommonGrid, scroll tag=[%d]", getUITag());
            return false;
        }
    }
    CommonGrid* grid = dynamic_cast<CommonGrid*>(m_vPages[page]);
    // A page that is not a grid cannot take the cell.
    if (!grid) return false;
    // The cell's tag is its running index at the time it is added. It is not renumbered when other
    // cells come or go.
    if (!grid->addUnit(unit, static_cast<unsigned int>(local), static_cast<unsigned int>(index), scaleToUnitSize))
        return false;
    // Placing also scrolls back to page 0 and reports it. A caller that adds many cells can pass
    // false and call placePages once at the end.
    if (place) placePages(true, true, 0);
    return true;
}

bool CommonPageScroll::removeUnit(unsigned long index) {
    const unsigned long perPage = m_unUnitCountsPerGridPage;
    if (perPage == 0) return false;
    // An index on a partly filled page follows the same full-page stride as in addUnit: with 4
    // cells to a page, index 5 is place 1 on page 1 however many cells page 0 holds.
    const unsigned long page = index / perPage;
    if (page >= m_vPages.size()) return false;
    CommonGrid* grid = dynamic_cast<CommonGrid*>(m_vPages[page]);
    if (!grid) {
        cocos2d::CCLog("CommonPageScroll::removeUnit failed: pages are not grids");
        return false;
    }
    if (!grid->removeUnit(static_cast<unsigned int>(index - page * perPage))) return false;

    // Later cells move up one place, page by page, while the pages were full.
    size_t current = page;
    for (;;) {
        // The cast needs no check: the first page was tested above, and later ones are reached
        // only after the dynamic_cast to next succeeded.
        CommonGrid* cur = static_cast<CommonGrid*>(m_vPages[current]);
        // One short of full means the page was full before the loss and may draw from the next.
        // With 4, 4 and 2 cells, removing index 1 pulls a cell from page 1, then one from page 2,
        // and leaves 4, 4 and 1. A page that had free places already ends the chain.
        if (cur->getUnitCount() + 1 != cur->getRows() * cur->getCols()) {
            cur->placeUnits(false);
            if (cur->getUnitCount() == 0) removePage(static_cast<unsigned int>(current));
            return true;
        }
        const size_t nextIndex = current + 1;
        CommonGrid* next = nextIndex < m_vPages.size() ? dynamic_cast<CommonGrid*>(m_vPages[nextIndex]) : nullptr;
        if (!next || next->getUnitCount() == 0) {
            // Close the gap here too: nothing else will until the pages are placed.
            cur->placeUnits(false);
            break;
        }
        CCNode* moved = next->getUnit(0);
        // Taking the cell out drops the grid's reference, so one is held here until the cell has
        // its new parent. It must leave the old grid first, because addUnit refuses a node that
        // has a parent.
        moved->retain();
        next->removeUnit(0);
        // Goes in behind the cells already there and keeps its tag, so after a removal a tag may
        // differ from the cell's running index.
        cur->addUnit(moved, cur->getUnitCount(), static_cast<unsigned int>(moved->getTag()), false);
        moved->release();
        cur->placeUnits(false);
        if (next->getUnitCount() > 0) {
            current = nextIndex;
            continue;
        }
        // The next page gave up its last cell. It lies behind current, so the index used after the
        // loop stays valid.
        removePage(static_cast<unsigned int>(nextIndex));
        break;
    }
    CommonGrid* cur = static_cast<CommonGrid*>(m_vPages[current]);
    // Reached with an empty page when a page holds a single cell and there was nothing to move
    // into it.
    if (cur->getUnitCount() == 0) removePage(static_cast<unsigned int>(current));
    return true;
}

CCNode* CommonPageScroll::getUnit(unsigned long index) {
    const unsigned long perPage = m_unUnitCountsPerGridPage;
    if (perPage == 0) return nullptr;
    const unsigned long page = index / perPage;
    if (page >= m_vPages.size()) return nullptr;
    CommonGrid* grid = dynamic_cast<CommonGrid*>(m_vPages[page]);
    if (!grid) {
        cocos2d::CCLog("CommonPageScroll::getUnit failed: pages are not grids");
        return nullptr;
    }
    return grid->getUnit(static_cast<unsigned int>(index - page * perPage));
}

CCNode* CommonPageScroll::getUnitByTag(int tag) {
    // Searches in page order and takes the first match; pages that are not grids are passed over.
    for (CCNode* page : m_vPages) {
        CommonGrid* grid = dynamic_cast<CommonGrid*>(page);
        if (!grid) continue;
        if (CCNode* unit = grid->getUnitByTag(tag)) return unit;
    }
    return nullptr;
}

unsigned int CommonPageScroll::getUnitCounts() {
    unsigned int total = 0;
    for (CCNode* page : m_vPages) {
        // Counts the cells present, so free places on reserved or partly filled pages add nothing.
        if (CommonGrid* grid = dynamic_cast<CommonGrid*>(page)) total += grid->getUnitCount();
    }
    return total;
}

// ---- placement ----

void CommonPageScroll::placePageUnits(unsigned int index, bool fitSingleLine) {
    CommonGrid* grid = index < m_vPages.size() ? dynamic_cast<CommonGrid*>(m_vPages[index]) : nullptr;
    if (!grid) return;
    // A lone page keeps its full size.
    const bool vertical = m_eDirection == kCCScrollViewDirectionVertical;
    const bool singleLine = vertical ? grid->getCols() == 1 : grid->getRows() == 1;
    // Only a single line of cells may shrink to its contents, which lets a short last page end the
    // scroll where its cells end.
    grid->placeUnits(fitSingleLine && m_vPages.size() >= 2 && singleLine);
}

void CommonPageScroll::placePages(bool placeUnitsFirst, bool fitSingleLine, int index) {
    using commonpagescroll_detail::extentOf;
    if (!m_pContainer) return;
    if (m_pContainer->getChildrenCount() == 0) {
        // The pages are gone: the content is the view's again.
        updateInnerSize();
        return;
    }
    const bool vertical = m_eDirection == kCCScrollViewDirectionVertical;
    const size_t count = m_vPages.size();
    // Comes before the positions, because placing the cells can change a page's content size, and
    // the steps below read that extent.
    if (placeUnitsFirst) {
        for (size_t i = 0; i < count; ++i) placePageUnits(static_cast<unsigned int>(i), fitSingleLine);
    }
    const float space = static_cast<float>(m_unPageSpace);
    if (!vertical) {
        for (size_t i = 0; i < count; ++i) {
            CCNode* page = m_vPages[i];
            if (!page) break;
            // Pages are aligned at the top, so a lower page leaves its free room underneath. Along
            // the row, pages of 600 with a margin of 20 and a space of 10 start at 20, 630 and
            // 1240.
            page->setPosition(CCPoint(m_tMargin.width + static_cast<float>(i) * (m_tPageSize.width + space),
                                      m_tViewSize.height - m_tMargin.height - extentOf(page).height));
        }
    } else if (count > 0) {
        // From the top down, in page order, the last page at the bottom.
        float y = static_cast<float>(count) * (m_tViewSize.height + space);
        // Takes off what a short last page leaves unused, so that it ends at 0. With a view of
        // 400, no space and a last page of 100, y starts at 1200 - 300 = 900 and the pages land at
        // 500, 100 and 0.
        if (count >= 2) y -= m_tViewSize.height - extentOf(m_vPages.back()).height;
        for (CCNode* page : m_vPages) {
            y -= extentOf(page).height + space;
            page->setPosition(CCPoint(m_tMargin.width, y));
        }
    }
    // Must come before a page is chosen, since the vertical offset is worked out from the
    // container's new height.
    updateInnerSize();
    if (index >= 0) {
        // An index of 0 or more shows that page. -1 goes to the end: the last page in page mode,
        // the bottom of the content in a vertical free scroll. Other negative values choose no
        // page, and vertical content then rests at its top.
        setChoosedPageIndex(static_cast<unsigned int>(index), true, true);
    } else if (index == -1) {
        if (m_eMode == kGridScrollModePage) {
            if (!m_vPages.empty()) setChoosedPageIndex(static_cast<unsigned int>(m_vPages.size() - 1), true, true);
        } else if (m_eMode == kGridScrollModeFree && vertical) {
            setContentOffset(CCPoint(0.0f, 0.0f), false);
        }
    }
}

void CommonPageScroll::updateInnerSize() {
    if (m_vPages.empty()) {
        setContentSize(m_tViewSize);
        return;
    }
    const bool vertical = m_eDirection == kCCScrollViewDirectionVertical;
    const size_t count = m_vPages.size();
    const float view = vertical ? m_tViewSize.height : m_tViewSize.width;
    // One view for each page and the gaps between them, less what a short last grid leaves free.
    // Three pages in a view of 640, with a last grid 200 wide, make 1920 - 440 = 1480.
    float length = static_cast<float>(count) * view + static_cast<float>(count - 1) * static_cast<float>(m_unPageSpace);
    if (count >= 2) {
        if (CommonGrid* last = dynamic_cast<CommonGrid*>(m_vPages.back())) {
            const CCSize extent = commonpagescroll_detail::extentOf(last);
            length -= view - (vertical ? extent.height : extent.width);
        }
    }
    CCSize inner = m_tViewSize;
    if (vertical)
        inner.height = length;
    else
        inner.width = length;
    setContentSize(inner);
    // The origin is at the bottom, so the top of the content meets the top of the view at view -
    // content: with 400 and 900 that is -500.
    if (vertical) setContentOffset(CCPoint(0.0f, m_tViewSize.height - inner.height), false);
}

void CommonPageScroll::setChoosedPageIndex(unsigned int index, bool notify, bool scroll) {
    // The page handler called below may drop the last reference to this scroll.
    commonpagescroll_detail::NodeHold hold(this);
    unsigned int count = static_cast<unsigned int>(m_vPages.size());
    // An empty scroll counts as one page, so index 0 still resets the offset and is reported.
    // Other indexes out of range are ignored.
    if (count == 0) {
        index = 0;
        count = 1;
    }
    if (index >= count) return;
    if (m_pPageCtl) m_pPageCtl->setPage(count, index + 1);
    if (notify) notifyPage(static_cast<int>(index));
    // releasePaged passes false here, because its own snap moves the content and must stay
    // scheduled.
    if (!scroll) return;
    // A snap still easing would pull the content away again.
    unschedule(schedule_selector(CommonPageScroll::snapToTarget));
    const float spaces = index >= 1 ? static_cast<float>(index - 1) * static_cast<float>(m_unPageSpace) : 0.0f;
    const float along = static_cast<float>(index);
    if (m_eDirection == kCCScrollViewDirectionVertical) {
        const float containerHeight = m_pContainer ? m_pContainer->getContentSize().height : 0.0f;
        // Starts at the top and goes up one page height per index. With a view and pages of 400
        // and content of 1200, pages 0, 1 and 2 show at -800, -400 and 0.
        setContentOffset(CCPoint(0.0f, m_tViewSize.height - containerHeight + along * m_tPageSize.height + spaces),
                         false);
    } else {
        setContentOffset(CCPoint(-(along * m_tPageSize.width + spaces), 0.0f), false);
    }
}

void CommonPageScroll::setChoosedPageIndexByPageTag(int tag, bool notify) {
    for (size_t i = 0; i < m_vPages.size(); ++i) {
        CommonGrid* grid = dynamic_cast<CommonGrid*>(m_vPages[i]);
        // The tag is compared with the tags of the cells, not with those of the pages; the first
        // page holding such a cell is shown. Nothing changes when there is none.
        if (grid && grid->getUnitByTag(tag)) {
            setChoosedPageIndex(static_cast<unsigned int>(i), notify, true);
            return;
        }
    }
}

unsigned int CommonPageScroll::getChoosedPageIndex() {
    // The choice is stored in the dots alone, so without them the answer is 0 whichever page is in
    // view. The dots count from 1, hence the step down.
    if (!m_pPageCtl) return 0;
    const unsigned int chosen = m_pPageCtl->getChosen();
    return chosen > 0 ? chosen - 1 : 0;
}

// ---- dots and arrows ----

bool CommonPageScroll::createPageCtl(float space, const kdx_singlebyte::XString& chooseImg,
                                     const kdx_singlebyte::XString& dischooseImg, const CCSize& dotSize,
                                     unsigned int dotSpace) {
    // The dots become a sibling of the scroll, so they do not move with its content. This needs
    // the scroll to be in its parent already.
    CCNode* parent = getParent();
    CommonPage* page = parent ? CommonPage::createWithData(chooseImg, dischooseImg, dotSize, dotSpace) : nullptr;
    // Checked before the old dots are touched, so a failed call leaves them working.
    if (!page) {
        cocos2d::CCLog("CommonPageScroll::createPageCtl failed with img[%s] and [%s]", chooseImg.c_str(),
                       dischooseImg.c_str());
        return false;
    }
    // Made again: the old dots go.
    if (m_pPageCtl) {
        m_pPageCtl->removeFromParentAndCleanup(true);
        m_pPageCtl->release();
        m_pPageCtl = nullptr;
    }
    parent->addChild(page, getZOrder());
    // A reference of its own, because the parent may drop the dots before this scroll is gone.
    page->retain();
    m_pPageCtl = page;
    page->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // The centre of the dots goes space points below the middle of the view's lower edge. It
    // passes through world coordinates to reach the parent's system, and is worked out once, so
    // moving the scroll later does not move the dots.
    const CCPoint world = convertToWorldSpace(CCPoint(m_tViewSize.width / 2, -space));
    page->setPosition(parent->convertToNodeSpace(world));
    return true;
}

bool CommonPageScroll::createArrowImg(float space, const kdx_singlebyte::XString& leftUpImg,
                                      const kdx_singlebyte::XString& rightDownImg, const CCSize& arrowSize) {
    using commonpagescroll_detail::arrowSprite;
    CCNode* parent = getParent();
    if (!parent) {
        cocos2d::CCLog("CommonPageScroll::createArrowImg failed: the scroll has no parent");
        return false;
    }
    const bool vertical = m_eDirection == kCCScrollViewDirectionVertical;
    const float w = m_tViewSize.width;
    const float h = m_tViewSize.height;
    // The anchor is on the side facing the view, so the gap is exactly space whatever the size of
    // the arrow. The first entry is the left or upper arrow, the second the right or lower one.
    const CCPoint anchors[2] = {vertical ? CCPoint(0.5f, 0.0f) : CCPoint(1.0f, 0.5f),
                                vertical ? CCPoint(0.5f, 1.0f) : CCPoint(0.0f, 0.5f)};
    const CCPoint points[2] = {vertical ? CCPoint(w / 2, h + space) : CCPoint(-space, h / 2),
                               vertical ? CCPoint(w / 2, -space) : CCPoint(w + space, h / 2)};
    const kdx_singlebyte::XString* paths[2] = {&leftUpImg, &rightDownImg};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCSprite* arrow = arrowSprite(*paths[i]);
        if (!arrow) return false;
        if (i == 0) {
            // Both arrows take the scale that fits the first to the arrow size.
            const CCSize& size = arrow->getContentSize();
            if (!size.equals(arrowSize)) {
                // An image 50 wide for an arrow size of 25 gives 0.5. An image without width or
                // height keeps scale 1 on that axis.
                if (size.width != 0.0f) scaleX = arrowSize.width / size.width;
                if (size.height != 0.0f) scaleY = arrowSize.height / size.height;
            }
        }
        parent->addChild(arrow, getZOrder());
        arrow->setScaleX(scaleX);
        arrow->setScaleY(scaleY);
        arrow->setAnchorPoint(anchors[i]);
        arrow->setPosition(parent->convertToNodeSpace(convertToWorldSpace(points[i])));
    }
    return true;
}

// ---- node ----

void CommonPageScroll::setVisible(bool visible) {
    cocos2d::extension::CCScrollView::setVisible(visible);
    // The dots belong to the parent, so hiding the scroll alone would leave them on screen.
    if (m_pPageCtl) m_pPageCtl->setVisible(visible);
}

void CommonPageScroll::addChild(CCNode* child) {
    if (!child) return;
    // The engine's scroll view hands added children to its container. Going to the layer's version
    // attaches the child to the scroll itself, so it does not move with the pages; pages come in
    // through addPage.
    cocos2d::CCLayer::addChild(child, child->getZOrder(), child->getTag());
}

void CommonPageScroll::addChild(CCNode* child, int zOrder) {
    if (!child) return;
    cocos2d::CCLayer::addChild(child, zOrder, child->getTag());
}

void CommonPageScroll::addChild(CCNode* child, int zOrder, int tag) {
    if (!child) return;
    cocos2d::CCLayer::addChild(child, zOrder, tag);
}

// ---- touches ----

void CommonPageScroll::notifyPage(int index) {
    // Index -1 tells the handler that a press has begun; 0 and above name the page chosen.
    OnPageChanged(this, index);
}

void CommonPageScroll::moveContainerTo(const CCPoint& position) {
    if (!m_pContainer) return;
    // Sets the position without clamping, so a paged drag can pull the content beyond its first or
    // last page until the snap brings it back.
    m_pContainer->setPosition(position);
    if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

unsigned int CommonPageScroll::rnOnNativeTouchEvent(const CCPoint& point, unsigned int event, cocos2d::CCTouch* touch) {
    // Handlers called from here may let go of the scroll while the event is still being worked on.
    commonpagescroll_detail::NodeHold hold(this);
    const unsigned int answer = event & getTouchFlags();
    const bool paged = m_eMode == kGridScrollModePage;
    const bool freeMode = m_eMode == kGridScrollModeFree;
    if (event & cocos2d::kCCTouchEventPress) {
        if (paged) {
            cocos2d::CCTime::gettimeofdayCocos2d(&m_tTouchStartTime, nullptr);
            if (touch) m_tTouchStartPoint = touch->getLocation();
        }
        notifyPage(-1);
    } else if (event & cocos2d::kCCTouchEventDrag) {
        if (!paged && !freeMode) return answer;
        if (paged && !m_bDragging) {
            // The release speed counts from the first move.
            cocos2d::CCTime::gettimeofdayCocos2d(&m_tTouchStartTime, nullptr);
            if (touch) m_tTouchStartPoint = touch->getLocation();
        }
        // Besides marking the drag, this makes a snap that is still easing stop at its next step,
        // so it does not pull against the finger.
        m_bDragging = true;
        m_bTouchMoved = true;
        if (!touch || !m_pContainer) return answer;
        CCPoint delta = touch->getLocation() - touch->getPreviousLocation();
        // Movement across the scroll direction is dropped; other directions keep both axes.
        if (m_eDirection == kCCScrollViewDirectionHorizontal)
            delta.y = 0.0f;
        else if (m_eDirection == kCCScrollViewDirectionVertical)
            delta.x = 0.0f;
        const CCPoint moved = m_pContainer->getPosition() + delta;
        if (paged) {
            moveContainerTo(moved);
        } else {
            // A free scroll stops at its insets while it is being dragged.
            const CCPoint clamped(std::max(std::min(moved.x, m_fMaxInset.x), m_fMinInset.x),
                                  std::max(std::min(moved.y, m_fMaxInset.y), m_fMinInset.y));
            m_tScrollDistance = delta - (clamped - moved);
            setContentOffset(clamped, false);
        }
    } else if (event & cocos2d::kCCTouchEventDragEnd) {
        if (paged) {
            // Cleared before the release is worked out: the snap it schedules would stop at its
            // first step while a drag is marked.
            m_bDragging = false;
            releasePaged(touch);
        } else if (freeMode) {
            m_bDragging = false;
            // The engine's own slowing down carries the free scroll on from here; no page is
            // chosen.
            schedule(schedule_selector(CommonPageScroll::deaccelerateScrolling));
        }
    }
    return answer;
}

void CommonPageScroll::releasePaged(cocos2d::CCTouch* touch) {
    using namespace commonpagescroll_detail;
    if (!m_pContainer) return;
    cocos2d::cc_timeval now;
    cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
    const double elapsed = cocos2d::CCTime::timersubCocos2d(&m_tTouchStartTime, &now);
    // Without a touch the start point stands in, which makes the speed 0.
    const CCPoint location = touch ? touch->getLocation() : m_tTouchStartPoint;
    const double viewW = m_tViewSize.width;
    const double viewH = m_tViewSize.height;
    // No time passed: no speed can be told, the nearest page wins.
    double vx = 0.0;
    double vy = 0.0;
    if (elapsed > 0.0) {
        // The elapsed time is in milliseconds: 64 points in 100 ms make 640 points per second.
        vx = (location.x - m_tTouchStartPoint.x) * (1000.0 / elapsed);
        vy = (location.y - m_tTouchStartPoint.y) * (1000.0 / elapsed);
    }
    // Scales the speed to the view, so a view of 320 takes half the measured speed.
    vx *= viewW / kSpeedReference;
    vy *= viewH / kSpeedReference;
    if (m_eDirection == kCCScrollViewDirectionHorizontal) {
        vy = 0.0;
        vx = std::max(std::min(vx, kMaxSpeedViews * viewW), -kMaxSpeedViews * viewW);
    } else if (m_eDirection == kCCScrollViewDirectionVertical) {
        vx = 0.0;
        vy = std::max(std::min(vy, kMaxSpeedViews * viewH), -kMaxSpeedViews * viewH);
    }
    const CCPoint p = m_pContainer->getPosition();
    const CCSize c = m_pContainer->getContentSize();
    // Adds a quarter second of travel and half a view, so the division rounds to the nearest page.
    // At -400 in a view of 640 with no speed this is 400 + 320 = 720, page 1; at -300 it is 620,
    // page 0.
    const long long pageX = snapPage(-(p.x + 0.25 * vx - 0.5 * viewW), c.width, viewW);
    long long reported = pageX;
    if (m_eDirection == kCCScrollViewDirectionHorizontal) {
        const long long pageY = snapPage(-(p.y + 0.25 * vy - 0.5 * viewH), c.height, viewH);
        m_tSnapTarget = CCPoint(static_cast<float>(-pageX * viewW), static_cast<float>(-pageY * viewH));
        if (pageX < static_cast<long long>(m_vPages.size()) && m_vPages[pageX])
            m_tSnapTarget.x += static_cast<float>(viewW - extentOf(m_vPages[pageX]).width);
    } else if (m_eDirection == kCCScrollViewDirectionVertical) {
        // Pages count from the top, as setChoosedPageIndex counts them: the
        // top page shows at offset view - content, each next one a view higher.
        const long long page = snapPage(p.y + c.height + 0.25 * vy - 0.5 * viewH, c.height, viewH);
        m_tSnapTarget = CCPoint(static_cast<float>(-pageX * viewW),
                                static_cast<float>(viewH - c.height + static_cast<double>(page) * viewH));
        if (page < static_cast<long long>(m_vPages.size()) && m_vPages[page])
            m_tSnapTarget.y -= static_cast<float>(viewH - extentOf(m_vPages[page]).height);
        reported = page;
    }
    schedule(schedule_selector(CommonPageScroll::snapToTarget));
    // The dots and the handler learn the page now, before the content arrives. Scrolling here
    // would cancel the snap just scheduled.
    setChoosedPageIndex(static_cast<unsigned int>(reported), true, false);
}

void CommonPageScroll::snapToTarget(float dt) {
    using namespace commonpagescroll_detail;
    // A new drag takes over, and the step removes itself; the next release schedules it again with
    // a fresh target.
    if (m_bDragging || !m_pContainer) {
        unschedule(schedule_selector(CommonPageScroll::snapToTarget));
        return;
    }
    // Raising to the frame's length makes the easing independent of the frame rate: one 60 Hz
    // frame keeps 0.85 of the distance, and a frame twice as long keeps 0.85 x 0.85 = 0.7225.
    const double keep = std::min(std::pow(kSnapKeep, static_cast<double>(dt) / kSnapFrame), kSnapMaxKeep);
    const CCPoint position = m_pContainer->getPosition();
    const double restX = keep * (position.x - m_tSnapTarget.x);
    const double restY = keep * (position.y - m_tSnapTarget.y);
    // Keeping a share of the distance would never quite reach 0, so within one point on both axes
    // the content is put exactly on the target and the step ends.
    if (std::fabs(restX) <= 1.0 && std::fabs(restY) <= 1.0) {
        moveContainerTo(m_tSnapTarget);
        unschedule(schedule_selector(CommonPageScroll::snapToTarget));
        return;
    }
    moveContainerTo(CCPoint(static_cast<float>(m_tSnapTarget.x + restX), static_cast<float>(m_tSnapTarget.y + restY)));
}

}  // namespace Tessarine

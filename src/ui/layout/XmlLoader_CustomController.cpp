// Loaders of the game's widget elements: `tabbtn`, `tabbtn_unit`, `checkbtn`,
// `radiobtn`, `page_scroll`, `grid`, `value_icon_ctl`, `lb_sprite`,
// `bd_value_ctl`, `item_sell_ctl`, `item_icon`, `buddy_icon`, `pet_icon`,
// `role_creation_unit`, `notify_red_point` and `main_func_btn`; the others
// are CTypeXmlLoader<T>.

#include "ui/layout/XmlLoader_CustomController.h"

#include <algorithm>
#include <vector>

#include "base/KdxHelper.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/controls/RoleCreationUnitCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoaderSupport.h"

namespace Tessarine {

namespace xmlloader_customcontroller_detail {

typedef kdx_singlebyte::XString XString;
typedef kdx_singlebyte::XmlNode XmlNode;

// Backgrounds of the plain widgets, and of the icon and list cells (the
// widgets look them up by these tags).
const int kWidgetBackgroundZOrder = -2;
// Negative on purpose: cocos2d's default tag is -1, so -3 keeps the background apart from untagged
// children as well as from the positive tags that unitSizeRefNode searches for.
const int kWidgetBackgroundTag = -3;
// cocos2d draws children with a negative z order before the parent's own content, so the picture
// stays behind the cell. Of two backgrounds in the same node, -1 would lie in front of -2.
const int kCellBackgroundZOrder = -1;
// Within an icon cell this tag is taken. getChildByTag returns the first match, so another child
// tagged 2 would compete with the background in a lookup.
const int kCellBackgroundTag = 2;

// Side of the square cell used when the layout gives no usable size. The page scroll's inner grids
// and initGridAttFromXml both fall back to 100 x 100.
const float kDefaultUnitSide = 100.0f;
// A cell width closer to 0 than this means "not given".
const float kMinUnitWidth = 0.0001f;
// Fallbacks for the page dots and the scroll arrows alike: a space of 5 and a marker of 10 x 10.
const float kDefaultMarkerSpace = 5.0f;
const float kDefaultMarkerSide = 10.0f;
// Counts and gaps are unsigned in the widgets; a negative or absurd layout
// value must not turn into billions of rows or an overflowing rows x cols.
const int kMaxGridCount = 65535;

// A count or gap of the layout: the default when not given, held to
// 0..kMaxGridCount.
unsigned int readCount(const XString& text, int fallback) {
    // The clamp runs after the default is chosen and before the cast, so a negative number never
    // reaches the unsigned type. "-3" becomes 0 and "70000" becomes 65535. With both counts at the
    // limit, 65535 x 65535 = 4294836225, which still fits a 32-bit unsigned int (4294967295); a
    // higher kMaxGridCount would break that. The lower bound is 0, so an explicit count of 0 stays
    // 0 and is not raised to 1.
    const int value = XmlLoaderSupport::readIntOr(text, fallback);
    return static_cast<unsigned int>(std::max(0, std::min(value, kMaxGridCount)));
}

// Callers tell the forms of a size apart by the length of this list: two numbers are width and
// height, four or five are the relative form. Changing how the fields are split therefore changes
// which form is chosen.
std::vector<float> readFloatList(const XString& text) {
    std::vector<float> values;
    SplitStringToFloatVector(text.c_str(), ',', values, 1);
    return values;
}

// Exactly two numbers width, height; otherwise the fallback.
cocos2d::CCSize readSizeOr(const XString& text, const cocos2d::CCSize& fallback) {
    // The count must match exactly. With a fallback of 10 x 10, "16,12" gives 16 x 12, while "16"
    // or "16,12,3" gives 10 x 10.
    const std::vector<float> values = readFloatList(text);
    return values.size() == 2 ? cocos2d::CCSize(values[0], values[1]) : fallback;
}

// The page scroll's modes; any other number behaves as the default, paged.
GridScrollMode gridScrollMode(int value) {
    // Used when the scroll is initialised. The marker part of CPageScrollXmlLoader::setDataFromXml
    // compares the raw number instead, so the two places treat an unknown mode differently.
    return value == kGridScrollModeFree ? kGridScrollModeFree : kGridScrollModePage;
}

// The reference of a relative cell size: the widget itself when not given,
// the parent's child tagged n >= 1 (anchor node 0's child without parent),
// anchor node -n for -9..0, anchor node 0 below. Null when it is missing.
cocos2d::CCNode* unitSizeRefNode(cocos2d::CCNode* widget, const XString& refText) {
    // Examples: "3" finds the sibling tagged 3, "0" gives anchor node 0, "-2" gives anchor node 2
    // and "-12" falls back to anchor node 0. Siblings can be found only while the widget has its
    // parent, so the lookup belongs in the set step and not in init.
    if (refText.IsEmpty()) return widget;
    const int value = XmlLoaderSupport::readInt(refText);
    if (value >= 1) {
        cocos2d::CCNode* holder = widget->getParent() ? widget->getParent() : UIXMLMgr::getAnchorNode(0);
        return holder ? holder->getChildByTag(value) : nullptr;
    }
    // The lower limit keeps the index passed to getAnchorNode within 0..9, since -(-9) = 9.
    if (value >= -9) return UIXMLMgr::getAnchorNode(-value);
    return UIXMLMgr::getAnchorNode(0);
}

// offW, offH, fracW, fracH[, ratio] against the reference; false when the
// list is not relative or the reference does not exist.
bool relativeUnitSize(cocos2d::CCNode* widget, const std::vector<float>& fields, const XString& refText,
                      cocos2d::CCSize& size) {
    // The output size is written only on success. On false the caller's variable is untouched and
    // must not be used, which is why callers test the result before setting a cell size.
    if (fields.size() < 4) return false;
    cocos2d::CCNode* reference = unitSizeRefNode(widget, refText);
    if (!reference) return false;
    cocos2d::CCSize zero(0.0f, 0.0f);
    // The fifth field is optional. "10,0,0.5,1" passes offsets 10 and 0, fractions 0.5 and 1 and a
    // ratio of 0; "10,0,0.5,1,2" passes the same with a ratio of 2.
    const float ratio = fields.size() >= 5 ? fields[4] : 0.0f;
    size = NodeUtil::getSizeWithRefNode(reference, zero, fields[0], fields[1], fields[2], fields[3], ratio);
    return true;
}

// The set step of `grid` and `tabbtn`: a relative unit_size, once the grid
// is attached and its siblings can be found.
void setRelativeUnitSizeFromXml(CommonGrid* grid, XmlNode* element, XmlNode* tmpl) {
    // A plain "80,60" has fewer than four fields, so relativeUnitSize returns false and the cell
    // size from initGridAttFromXml stays. The init and set steps can thus read the same attribute
    // without undoing each other's work.
    const std::vector<float> fields = readFloatList(UIXMLMgr::getAttrib(element, tmpl, "unit_size"));
    cocos2d::CCSize size;
    if (relativeUnitSize(grid, fields, UIXMLMgr::getAttrib(element, tmpl, "unit_size_ref_node"), size))
        grid->setUnitSize(size);
}

// A tab unit moved from the bar's children into its cells.
bool moveIntoBar(CTabControlButton* bar, CTabBtnUnit* unit, unsigned int index) {
    // The bar's child list holds the only lasting reference.
    unit->retain();
    // The false means no cleanup: in cocos2d a cleanup would stop the tab's running actions and
    // scheduled callbacks, although the tab is only changing its place.
    bar->removeChild(unit, false);
    // The tab's layout tag goes along as the third argument, so the unit can still be told apart
    // by its tag once it is in a cell.
    const bool added = bar->addUnit(unit, index, static_cast<unsigned int>(unit->getTag()), false);
    // Never lose a tab the grid refuses: it stays a plain child.
    if (!added) bar->addChild(unit, unit->getZOrder(), unit->getTag());
    // Balances the retain above on both paths. By now the tab is held either by the bar's cells
    // or, after a refusal, by the child list again.
    unit->release();
    // Tells the caller whether the tab went into a cell; after a refusal it is a plain child
    // again, with its old z order and tag.
    return added;
}

}  // namespace xmlloader_customcontroller_detail

// ---- tabbtn ----

CTabControlBtnXmlLoader* CTabControlBtnXmlLoader::create() {
    // The new loader's single reference goes to the autorelease pool, so a caller that wants to
    // keep it must retain it. The other create() methods here follow the same pattern.
    CTabControlBtnXmlLoader* loader = new CTabControlBtnXmlLoader();
    loader->autorelease();
    return loader;
}

// The type named here has to agree with the nodeAs casts in the steps below, which return false
// when the cast gives null. The closing true asks for the new node to be attached to `parent`.
cocos2d::CCNode* CTabControlBtnXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                          XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTabControlButton>(parent, this, element, tmpl, true);
}

// Same node type and same loader, but with no parent and no attaching: the caller gets a free node
// and has to place it. A positive unit_size_ref_node is then looked up below anchor node 0 rather
// than among siblings.
cocos2d::CCNode* CTabControlBtnXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTabControlButton>(nullptr, this, element, tmpl, false);
}

// A tab bar is a CommonGrid, so it reads the grid's own attributes (row_count, col_count,
// unit_size and so on) through the loader of `grid`. A change to initGridAttFromXml therefore
// changes tab bars too.
bool CTabControlBtnXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CTabControlButton* bar = XmlLoaderSupport::nodeAs<CTabControlButton>(node);
    if (!bar) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(bar, element, tmpl);
    return CGridXmlLoader::initGridAttFromXml(bar, element, tmpl);
}

bool CTabControlBtnXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CTabControlButton* bar = XmlLoaderSupport::nodeAs<CTabControlButton>(node);
    if (!bar) return false;
    // The common data comes first because a relative unit_size without a reference node measures
    // the bar itself, and the bar must have its size by then.
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(bar, element, tmpl);
    xmlloader_customcontroller_detail::setRelativeUnitSizeFromXml(bar, element, tmpl);
    return true;
}

bool CTabControlBtnXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    // The base step runs for its effect and its result is dropped; from here on the return value
    // depends on the type of the node.
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    CTabControlButton* bar = XmlLoaderSupport::nodeAs<CTabControlButton>(node);
    if (!bar) return false;

    // The tabs in build order: the template's children, then the element's.
    std::vector<CTabBtnUnit*> units;
    // The tabs are collected before one is moved: moveIntoBar removes units from this same child
    // array, and doing that inside the index loop would skip elements. getChildren() can be null
    // for a node that has had no children, hence the test.
    if (cocos2d::CCArray* children = bar->getChildren()) {
        for (unsigned int i = 0; i < children->count(); ++i) {
            // Children of other types, such as decoration in the layout, fail the cast and remain
            // plain children of the bar.
            if (CTabBtnUnit* unit = dynamic_cast<CTabBtnUnit*>(children->objectAtIndex(i)))
                units.push_back(unit);
        }
    }
    // A bar without tabs is logged but accepted. Returning here also skips placeUnits and the
    // choice of index 0, which would have no tab to work on.
    if (units.empty()) {
        cocos2d::CCLog(
            "CTabControlBtnXmlLoader::onAfterChildPrepared failed: CTabControlButton(tag=[%d]) need "
            "buttons as children",
            bar->getUITag());
        return true;
    }
    for (unsigned int i = 0; i < units.size(); ++i) {
        // Suppose the second of three tabs is refused. The first goes in at 0 and makes the count
        // 1, the second is tried at min(1, 1) = 1 and fails, and the third gets min(2, 1) = 1,
        // right behind the first. With the bare loop index it would ask for 2, beyond the end.
        CTabBtnUnit* unit = units[i];
        // Held to the cells there are, so one refused tab cannot push the rest out of range.
        if (moveIntoBar(bar, unit, std::min(i, bar->getUnitCount()))) {
            // Only the bar takes the touches of its tabs.
            unit->setTouchFlags(0);
        }
    }
    // Placing and choosing wait until the loop is done, so the layout is worked out once for the
    // full set of tabs and index 0 is chosen among tabs that are already in their cells.
    bar->placeUnits(false);
    bar->setChoosedIndex(0);
    return true;
}

// ---- tabbtn_unit ----

CTabBtnUnitXmlLoader* CTabBtnUnitXmlLoader::create() {
    CTabBtnUnitXmlLoader* loader = new CTabBtnUnitXmlLoader();
    loader->autorelease();
    return loader;
}

// Attaching matters here: a tab nested in a `tabbtn` first becomes a plain child of the bar, and
// that is where CTabControlBtnXmlLoader::onAfterChildPrepared looks for it.
cocos2d::CCNode* CTabBtnUnitXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                       XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTabBtnUnit>(parent, this, element, tmpl, true);
}

// A tab built this way has no parent, so no bar collects it; whoever asked for it has to add it to
// a bar.
cocos2d::CCNode* CTabBtnUnitXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTabBtnUnit>(nullptr, this, element, tmpl, false);
}

bool CTabBtnUnitXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CTabBtnUnit* unit = XmlLoaderSupport::nodeAs<CTabBtnUnit>(node);
    if (!unit) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(unit, element, tmpl);
    return true;
}

bool CTabBtnUnitXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CTabBtnUnit* unit = XmlLoaderSupport::nodeAs<CTabBtnUnit>(node);
    if (!unit) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(unit, element, tmpl);
    // A tab is no menu item: the handler alone, nothing to enable.
    SelectorObject selector;
    // Without a usable callback the tab keeps the target and handler it had. The check box and the
    // radio button go through bindMenuItemHandler instead.
    if (getCallBackFunc("callback", element, tmpl, unit, selector))
        unit->setTarget(selector.target, selector.handler);
    // Assigned without a test for empty, unlike `str` below, so a ClickSound that is not given
    // also replaces the old value.
    unit->clickSound = UIXMLMgr::getAttrib(element, tmpl, "ClickSound");
    return true;
}

bool CTabBtnUnitXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    CTabBtnUnit* unit = XmlLoaderSupport::nodeAs<CTabBtnUnit>(node);
    if (!unit) return false;
    // Runs after the base step and before the text is set, so setString meets a unit that has
    // already dealt with its children.
    unit->onAfterChildPrepared();
    // As written: tab texts are not translation keys.
    const kdx_singlebyte::XString text = UIXMLMgr::getAttrib(element, tmpl, "str");
    // An empty or missing `str` leaves the unit's text alone; it cannot be used to clear it.
    // Compare `lb_sprite`, whose text goes through __replaceAtString first.
    if (!text.IsEmpty()) unit->setString(text);
    return true;
}

// ---- checkbtn ----

CCheckBoxButtonLoader* CCheckBoxButtonLoader::create() {
    CCheckBoxButtonLoader* loader = new CCheckBoxButtonLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CCheckBoxButtonLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                        XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CheckBoxButton>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CCheckBoxButtonLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CheckBoxButton>(nullptr, this, element, tmpl, false);
}

// Nothing specific to the check box is read here; its background, handler and sound wait for the
// set step, and its children for onAfterChildPrepared.
bool CCheckBoxButtonLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CheckBoxButton* box = XmlLoaderSupport::nodeAs<CheckBoxButton>(node);
    if (!box) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(box, element, tmpl);
    return true;
}

bool CCheckBoxButtonLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CheckBoxButton* box = XmlLoaderSupport::nodeAs<CheckBoxButton>(node);
    if (!box) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(box, element, tmpl);
    // The background comes after the common data, so the box already has its layout size and
    // position when the picture is made. The other widgets with a background keep this order.
    mgr->createBgImage(box, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    XmlLoaderSupport::bindMenuItemHandler(box, element, tmpl);
    box->clickSound = UIXMLMgr::getAttrib(element, tmpl, "ClickSound").c_str();
    return true;
}

bool CCheckBoxButtonLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    CheckBoxButton* box = XmlLoaderSupport::nodeAs<CheckBoxButton>(node);
    if (!box) return false;
    // The widget's own verdict becomes the loader's result, so a box that rejects its children
    // makes this step fail. The tab unit and the value icon ignore what their hook returns.
    return box->onAfterChildPrepared();
}

// ---- radiobtn ----

CRadioBtnUnitXmlLoader* CRadioBtnUnitXmlLoader::create() {
    CRadioBtnUnitXmlLoader* loader = new CRadioBtnUnitXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CRadioBtnUnitXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                         XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CRadioBtn>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CRadioBtnUnitXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CRadioBtn>(nullptr, this, element, tmpl, false);
}

bool CRadioBtnUnitXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CRadioBtn* radio = XmlLoaderSupport::nodeAs<CRadioBtn>(node);
    if (!radio) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(radio, element, tmpl);
    return true;
}

// Takes the same path as the check box: common data, background, handler, sound. Keep the two
// alike when the shared attributes change.
bool CRadioBtnUnitXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CRadioBtn* radio = XmlLoaderSupport::nodeAs<CRadioBtn>(node);
    if (!radio) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(radio, element, tmpl);
    mgr->createBgImage(radio, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    XmlLoaderSupport::bindMenuItemHandler(radio, element, tmpl);
    radio->clickSound = UIXMLMgr::getAttrib(element, tmpl, "ClickSound").c_str();
    return true;
}

// ---- page_scroll ----

CPageScrollXmlLoader* CPageScrollXmlLoader::create() {
    CPageScrollXmlLoader* loader = new CPageScrollXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CPageScrollXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                       XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonPageScroll>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CPageScrollXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonPageScroll>(nullptr, this, element, tmpl, false);
}

// Only what initWithData needs is read here: direction, mode, the page margin and the gap between
// pages. The shape of the grids inside the pages is left to setDataFromXml.
bool CPageScrollXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CommonPageScroll* scroll = XmlLoaderSupport::nodeAs<CommonPageScroll>(node);
    if (!scroll) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(scroll, element, tmpl);
    const int direction = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "dir"));
    const int mode = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "mode"));
    // The page gap is a count type and is held to 0..65535, whereas the two margins below are
    // floats that are taken as written. A missing value gives 0 in each case.
    const unsigned int pageSpace = readCount(UIXMLMgr::getAttrib(element, tmpl, "page_space"), 0);
    const cocos2d::CCSize margin(
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "unit_page_space_x"), 0),
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "unit_page_space_y"), 0));
    return scroll->initWithData(XmlLoaderSupport::scrollDirection(direction), gridScrollMode(mode), margin,
                                pageSpace);
}

bool CPageScrollXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CommonPageScroll* scroll = XmlLoaderSupport::nodeAs<CommonPageScroll>(node);
    if (!scroll) return false;
    // Has to precede the rest: the view size just below is copied from the content size this call
    // sets, and a relative g_unit_size may measure the scroll itself.
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(scroll, element, tmpl);
    // The size csize gave; without csize the empty container's zero size.
    scroll->setViewSize(scroll->getContentSize());

    // Defaults are written first and then overridden one by one, so repeating the step does not
    // leave grid values of an earlier layout behind. Without a `grid` attribute the result is a 1
    // x 1 grid with a 100 x 100 cell, no margin and no gaps.
    scroll->setGridRows(1);
    scroll->setGridCols(1);
    scroll->setGridUnitSize(cocos2d::CCSize(kDefaultUnitSide, kDefaultUnitSide));
    scroll->setGridMargin(cocos2d::CCSize(0, 0));
    scroll->setGridRowSpace(0);
    scroll->setGridColSpace(0);

    // The grid pages' shape comes whole from the node that asked for grids.
    if (XmlNode* gridSource = UIXMLMgr::getAttribSource(element, tmpl, "grid")) {
        // The counts and gaps are read straight from the chosen node, without a fallback to the
        // other one. If the element carries `grid` but only the template has g_col_count, the grid
        // stays at one column.
        const XString cols = gridSource->FindAttribValue("g_col_count");
        if (!cols.IsEmpty()) scroll->setGridCols(readCount(cols, 1));
        const XString rows = gridSource->FindAttribValue("g_row_count");
        if (!rows.IsEmpty()) scroll->setGridRows(readCount(rows, 1));
        const XString colSpace = gridSource->FindAttribValue("g_col_space");
        if (!colSpace.IsEmpty()) scroll->setGridColSpace(readCount(colSpace, 0));
        const XString rowSpace = gridSource->FindAttribValue("g_row_space");
        if (!rowSpace.IsEmpty()) scroll->setGridRowSpace(readCount(rowSpace, 0));

        const std::vector<float> unitSize = readFloatList(gridSource->FindAttribValue("g_unit_size"));
        // Two or three numbers are an absolute size and the third is ignored: "80,60" and
        // "80,60,1" both give 80 x 60.
        if (unitSize.size() == 2 || unitSize.size() == 3) {
            scroll->setGridUnitSize(cocos2d::CCSize(unitSize[0], unitSize[1]));
        } else {
            // Reached with any other number of fields. Four or more are tried as the relative
            // form; fewer make relativeUnitSize return false, as does a missing reference node,
            // and the cell then stays at 100 x 100.
            cocos2d::CCSize relative;
            if (relativeUnitSize(scroll, unitSize, UIXMLMgr::getAttrib(element, tmpl, "g_unit_size_ref_node"),
                                 relative))
                scroll->setGridUnitSize(relative);
        }

        // Starts from the margin set above, so the two sides can be given independently. With only
        // g_unit_page_space_x="12" the margin becomes 12 x 0.
        cocos2d::CCSize gridMargin = scroll->getGridMargin();
        const XString marginX = gridSource->FindAttribValue("g_unit_page_space_x");
        if (!marginX.IsEmpty()) gridMargin.width = XmlLoaderSupport::readFloatOr(marginX, 0);
        const XString marginY = gridSource->FindAttribValue("g_unit_page_space_y");
        if (!marginY.IsEmpty()) gridMargin.height = XmlLoaderSupport::readFloatOr(marginY, 0);
        scroll->setGridMargin(gridMargin);
    }

    const XString show = UIXMLMgr::getAttrib(element, tmpl, "show_page_or_arrow");
    // When the attribute is missing, the scroll's own setting decides. That is why the next line
    // asks the widget and not the text.
    if (!show.IsEmpty()) scroll->setShowPageOrArrow(XmlLoaderSupport::readInt(show) != 0);
    // With markers off the step is complete. The image attributes required below are not looked
    // at, so a layout may leave them out.
    if (!scroll->isShowPageOrArrow()) return true;

    // The mode as written: one the scroll does not know makes neither.
    const int mode = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "mode"));
    const cocos2d::CCSize defaultMarker(kDefaultMarkerSide, kDefaultMarkerSide);
    // Paged scrolls get page dots and free ones get a pair of arrows; each branch reads its own
    // attributes and ignores those of the other.
    if (mode == kGridScrollModePage) {
        const float space = XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "pagectl_space"),
                                                          kDefaultMarkerSpace);
        const XString chooseImage = UIXMLMgr::getAttrib(element, tmpl, "pagectl_choose_img");
        // Both dot pictures are required, and each is checked before createPageCtl is called. A
        // missing one fails the step, but the view size and grid values set above remain on the
        // scroll.
        if (chooseImage.IsEmpty()) {
            cocos2d::CCLog("CGridXmlLoader::setDataFromXml failed: cannot find pagectl_choose_img");
            return false;
        }
        const XString dischooseImage = UIXMLMgr::getAttrib(element, tmpl, "pagectl_dischoose_img");
        if (dischooseImage.IsEmpty()) {
            cocos2d::CCLog("CGridXmlLoader::setDataFromXml failed: cannot find pagectl_dischoose_img");
            return false;
        }
        const cocos2d::CCSize dotSize =
            readSizeOr(UIXMLMgr::getAttrib(element, tmpl, "pagectl_unit_size"), defaultMarker);
        // The gap between neighbouring dots, clamped like the other counts. `pagectl_space` above
        // is a separate float with a default of 5.
        const unsigned int dotSpace = readCount(UIXMLMgr::getAttrib(element, tmpl, "pagectl_node_space"), 0);
        scroll->createPageCtl(space, chooseImage, dischooseImage, dotSize, dotSpace);
    } else if (mode == kGridScrollModeFree) {
        const float space = XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "arrow_space"),
                                                          kDefaultMarkerSpace);
        const XString leftUpImage = UIXMLMgr::getAttrib(element, tmpl, "arrow_leftup_img");
        // As with the dots, neither arrow is made unless both pictures are named, so a scroll does
        // not end up with an arrow on one side only.
        if (leftUpImage.IsEmpty()) {
            cocos2d::CCLog("CGridXmlLoader::setDataFromXml failed: cannot find arrow_upleft_img");
            return false;
        }
        const XString rightDownImage = UIXMLMgr::getAttrib(element, tmpl, "arrow_rightdown_img");
        if (rightDownImage.IsEmpty()) {
            cocos2d::CCLog("CGridXmlLoader::setDataFromXml failed: cannot find arrow_rightdown_img");
            return false;
        }
        // Anything but two numbers gives 10 x 10, the same default as for the dots.
        const cocos2d::CCSize arrowSize =
            readSizeOr(UIXMLMgr::getAttrib(element, tmpl, "arrow_unit_size"), defaultMarker);
        scroll->createArrowImg(space, leftUpImage, rightDownImage, arrowSize);
    }
    return true;
}

// ---- grid ----

CGridXmlLoader* CGridXmlLoader::create() {
    CGridXmlLoader* loader = new CGridXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CGridXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonGrid>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CGridXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonGrid>(nullptr, this, element, tmpl, false);
}

// The result is that of the grid's initWithData, so a grid that cannot be initialised fails here,
// before the set step.
bool CGridXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonGrid* grid = XmlLoaderSupport::nodeAs<CommonGrid>(node);
    if (!grid) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(grid, element, tmpl);
    return initGridAttFromXml(grid, element, tmpl);
}

bool CGridXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CommonGrid* grid = XmlLoaderSupport::nodeAs<CommonGrid>(node);
    if (!grid) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(grid, element, tmpl);
    // Sits between the other two calls for a reason: it may measure the grid itself, whose size
    // comes from the common data, and it may look for a sibling, which needs the parent.
    setRelativeUnitSizeFromXml(grid, element, tmpl);
    mgr->createBgImage(grid, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    return true;
}

// Shared by `grid` and `tabbtn`. It tests the pointer itself because callers other than the two
// loaders, which have already checked their node, may pass null.
bool CGridXmlLoader::initGridAttFromXml(CommonGrid* grid, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    if (!grid) {
        logWrongNodeType();
        return false;
    }
    // Counts default to 1 and gaps to 0, so an element without these attributes is a single cell.
    const unsigned int rows = readCount(UIXMLMgr::getAttrib(element, tmpl, "row_count"), 1);
    const unsigned int cols = readCount(UIXMLMgr::getAttrib(element, tmpl, "col_count"), 1);
    const unsigned int rowSpace = readCount(UIXMLMgr::getAttrib(element, tmpl, "row_space"), 0);
    const unsigned int colSpace = readCount(UIXMLMgr::getAttrib(element, tmpl, "col_space"), 0);
    // Only width,height here; the relative form waits for the set step.
    cocos2d::CCSize unitSize =
        XmlLoaderSupport::readDimensions(UIXMLMgr::getAttrib(element, tmpl, "unit_size"));
    // Only the width is tested, and a width of practically 0 replaces both sides: "0,50" ends as
    // 100 x 100, not 100 x 50. The tolerance avoids an exact comparison of floats.
    if (unitSize.width > -kMinUnitWidth && unitSize.width < kMinUnitWidth)
        unitSize = cocos2d::CCSize(kDefaultUnitSide, kDefaultUnitSide);
    const cocos2d::CCSize margin(
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "unit_page_space_x"), 0),
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "unit_page_space_y"), 0));
    // The margin goes in as one size, x as width and y as height, and rows come before columns
    // here. Most of these arguments are plain unsigned numbers, so the compiler would not notice a
    // swap.
    return grid->initWithData(unitSize, rows, cols, margin, rowSpace, colSpace);
}

// ---- value_icon_ctl ----

CValueIconXmlLoader* CValueIconXmlLoader::create() {
    CValueIconXmlLoader* loader = new CValueIconXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CValueIconXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                      XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<IconValueCtl>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CValueIconXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<IconValueCtl>(nullptr, this, element, tmpl, false);
}

// `classify` is not read yet; it is applied in onAfterChildPrepared, once the icon has its
// children.
bool CValueIconXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    IconValueCtl* icon = XmlLoaderSupport::nodeAs<IconValueCtl>(node);
    if (!icon) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(icon, element, tmpl);
    return true;
}

bool CValueIconXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    IconValueCtl* icon = XmlLoaderSupport::nodeAs<IconValueCtl>(node);
    if (!icon) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(icon, element, tmpl);
    mgr->createBgImage(icon, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    return true;
}

bool CValueIconXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    IconValueCtl* icon = XmlLoaderSupport::nodeAs<IconValueCtl>(node);
    if (!icon) return false;
    // The icon prepares its children before initData runs, so the picture and the value are
    // applied to a complete widget.
    icon->onAfterChildPrepared();
    // The value starts at 0; the layout chooses just the kind of icon. Going through unsigned int
    // keeps the bits of a negative number: "-1" becomes 4294967295 where int has 32 bits. A
    // missing attribute skips initData altogether.
    const kdx_singlebyte::XString classify = UIXMLMgr::getAttrib(element, tmpl, "classify");
    // Any 32-bit pattern is a ValueIconShow; the icon hides values it has no picture for.
    if (!classify.IsEmpty())
        icon->initData(
            static_cast<ValueIconShow>(static_cast<unsigned int>(XmlLoaderSupport::readInt(classify))), 0);
    return true;
}

// ---- lb_sprite ----

bool CLabelSpriteXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CLabelSpriteCtl* ctl = XmlLoaderSupport::nodeAs<CLabelSpriteCtl>(node);
    if (!ctl) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(ctl, element, tmpl);
    return true;
}

// Picture and text are not set here but after the children are prepared; this step covers only the
// common data and the background.
bool CLabelSpriteXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    CLabelSpriteCtl* ctl = XmlLoaderSupport::nodeAs<CLabelSpriteCtl>(node);
    if (!ctl) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(ctl, element, tmpl);
    mgr->createBgImage(ctl, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    return true;
}

bool CLabelSpriteXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    CLabelSpriteCtl* ctl = XmlLoaderSupport::nodeAs<CLabelSpriteCtl>(node);
    if (!ctl) return false;
    const kdx_singlebyte::XString path = UIXMLMgr::getAttrib(element, tmpl, "tfile");
    // An empty `tfile` leaves the current picture in place, so a layout can set the text alone.
    if (!path.IsEmpty()) ctl->setImg(path.c_str());
    // The emptiness test comes after the replacement, so a `str` whose replaced text is empty
    // leaves the label as it was.
    const kdx_singlebyte::XString text = __replaceAtString(UIXMLMgr::getAttrib(element, tmpl, "str"));
    if (!text.IsEmpty()) ctl->setString(text.c_str());
    return true;
}

// ---- bd_value_ctl ----

bool CBDValueXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    BDValueCtl* ctl = XmlLoaderSupport::nodeAs<BDValueCtl>(node);
    if (!ctl) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(ctl, element, tmpl);
    return true;
}

// The statistic and the format flags wait for onAfterChildPrepared, since the widget's own hook
// has to run before setData.
bool CBDValueXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    BDValueCtl* ctl = XmlLoaderSupport::nodeAs<BDValueCtl>(node);
    if (!ctl) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(ctl, element, tmpl);
    mgr->createBgImage(ctl, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    return true;
}

bool CBDValueXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CXmlLoader::onAfterChildPrepared(node, element, tmpl);
    BDValueCtl* ctl = XmlLoaderSupport::nodeAs<BDValueCtl>(node);
    if (!ctl) return false;
    // Comes ahead of the attributes below, so the flags and setData act on a widget that has
    // already dealt with its children.
    ctl->onAfterChildPrepared();
    const kdx_singlebyte::XString unify = UIXMLMgr::getAttrib(element, tmpl, "unify_atk");
    // Stored before setData is called, so the flag already has its layout value at that moment.
    // Without the attribute the widget's own default stays; "0" turns it off and any other number
    // turns it on.
    if (!unify.IsEmpty()) ctl->unifyAttack = XmlLoaderSupport::readInt(unify) != 0;
    const kdx_singlebyte::XString classify = UIXMLMgr::getAttrib(element, tmpl, "classify");
    // The widget takes any value outside its statistics as none.
    if (!classify.IsEmpty())
        ctl->setData(static_cast<BattleDataClassify>(XmlLoaderSupport::readInt(classify)), 0, false);
    const kdx_singlebyte::XString mark = UIXMLMgr::getAttrib(element, tmpl, "mark");
    // Follows the same rule as unify_atk: not given keeps the default, 0 is off, another number is
    // on.
    if (!mark.IsEmpty()) ctl->signedFormat = XmlLoaderSupport::readInt(mark) != 0;
    return true;
}

// ---- item_sell_ctl ----

bool CSellItemCtlXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    ItemIconCtlForSell* cell = XmlLoaderSupport::nodeAs<ItemIconCtlForSell>(node);
    if (!cell) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(cell, element, tmpl);
    // The cell builds itself only after the common data is in, and its result decides whether the
    // element loads.
    return cell->init();
}

bool CSellItemCtlXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    ItemIconCtlForSell* cell = XmlLoaderSupport::nodeAs<ItemIconCtlForSell>(node);
    if (!cell) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(cell, element, tmpl);
    // Uses the plain widget's z order and tag (-2, -3), not the pair of the icon cells (-1, 2). A
    // lookup of this background has to use tag -3.
    mgr->createBgImage(cell, element, tmpl, kWidgetBackgroundZOrder, kWidgetBackgroundTag);
    return true;
}

// ---- buddy_icon and pet_icon ----

namespace xmlloader_customcontroller_detail {

// show_name and show_lev: a given value sets the flag to (value not 0).
void readNameLevelSwitches(XmlNode* element, XmlNode* tmpl, bool& showName, bool& showLevel) {
    // The flags are references to the icon's own fields, so a missing attribute leaves the icon's
    // default and the two can be given separately. show_name="0" hides the name, "2" shows it, and
    // the level flag does not change in either case.
    const XString name = UIXMLMgr::getAttrib(element, tmpl, "show_name");
    if (!name.IsEmpty()) showName = XmlLoaderSupport::readInt(name) != 0;
    const XString level = UIXMLMgr::getAttrib(element, tmpl, "show_lev");
    if (!level.IsEmpty()) showLevel = XmlLoaderSupport::readInt(level) != 0;
}

// The common init, then the required `icon_type` handed to the icon's
// initWithIconClassify; without it the element fails with the loader's line.
template <class Icon>
bool initIconWithClassify(Icon* icon, XmlNode* element, XmlNode* tmpl, const char* loaderName) {
    // Works for any Icon that the common init accepts and that has getUITag and
    // initWithIconClassify, which spares the item and buddy icons a copy of the check.
    // `loaderName` is used for the log line alone.
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(icon, element, tmpl);
    const XString classify = UIXMLMgr::getAttrib(element, tmpl, "icon_type");
    if (classify.IsEmpty()) {
        cocos2d::CCLog("%s::initFromXml faild: cannot find attribute of icon_type from t=[%d]", loaderName,
                       icon->getUITag());
        return false;
    }
    // The cast keeps the bits of a negative icon_type instead of rejecting it; judging the value
    // is left to the icon, whose result is passed on.
    return icon->initWithIconClassify(static_cast<unsigned int>(XmlLoaderSupport::readInt(classify)));
}

}  // namespace xmlloader_customcontroller_detail

// ---- item_icon ----

bool CItemIconCtlXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    ItemIconCtl* icon = XmlLoaderSupport::nodeAs<ItemIconCtl>(node);
    if (!icon) return false;
    return xmlloader_customcontroller_detail::initIconWithClassify(icon, element, tmpl, "CItemIconCtlXmlLoader");
}

// The background goes in under the icon-cell tag 2 at z order -1; the buddy and pet icons use the
// same pair.
bool CItemIconCtlXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    ItemIconCtl* icon = XmlLoaderSupport::nodeAs<ItemIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(icon, element, tmpl);
    mgr->createBgImage(icon, element, tmpl, kCellBackgroundZOrder, kCellBackgroundTag);
    return true;
}

// Like the item icon, a buddy icon must carry `icon_type` in its element or template, or it does
// not load.
bool CBuddyIconCtlXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    BuddyIconCtl* icon = XmlLoaderSupport::nodeAs<BuddyIconCtl>(node);
    if (!icon) return false;
    return xmlloader_customcontroller_detail::initIconWithClassify(icon, element, tmpl, "CBuddyIconCtlXmlLoader");
}

bool CBuddyIconCtlXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    BuddyIconCtl* icon = XmlLoaderSupport::nodeAs<BuddyIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(icon, element, tmpl);
    mgr->createBgImage(icon, element, tmpl, kCellBackgroundZOrder, kCellBackgroundTag);
    // Comes after the common data and writes directly into the icon's public flags; no refresh is
    // called from here.
    readNameLevelSwitches(element, tmpl, icon->showName, icon->showLevel);
    return true;
}

// No `icon_type` is required here, in contrast to the item and buddy icons: a pet icon loads with
// the common data alone.
bool CPetIconCtlXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    PetIconCtl* icon = XmlLoaderSupport::nodeAs<PetIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(icon, element, tmpl);
    return true;
}

bool CPetIconCtlXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    PetIconCtl* icon = XmlLoaderSupport::nodeAs<PetIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(icon, element, tmpl);
    mgr->createBgImage(icon, element, tmpl, kCellBackgroundZOrder, kCellBackgroundTag);
    readNameLevelSwitches(element, tmpl, icon->showName, icon->showLevel);
    return true;
}

// ---- skill_unit ----

bool CSkillIconCtlXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    SkillIconCtl* icon = XmlLoaderSupport::nodeAs<SkillIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(icon, element, tmpl);
    return true;
}

// Follows the pet icon's steps except for the background tag, which is -3 instead of 2. Replacing
// it with kCellBackgroundTag for uniformity would hide the frame from a lookup by tag.
bool CSkillIconCtlXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    SkillIconCtl* icon = XmlLoaderSupport::nodeAs<SkillIconCtl>(node);
    if (!icon) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(icon, element, tmpl);
    // The skill icon keeps its frame where the other icons keep their pictures.
    mgr->createBgImage(icon, element, tmpl, kCellBackgroundZOrder, kWidgetBackgroundTag);
    readNameLevelSwitches(element, tmpl, icon->showName, icon->showLevel);
    return true;
}

// ---- notify_red_point ----

CNotifyRedPointXmlLoader* CNotifyRedPointXmlLoader::create() {
    CNotifyRedPointXmlLoader* loader = new CNotifyRedPointXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CNotifyRedPointXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                           XmlNode* tmpl) {
    // Not attached: a red dot joins its host through initialization().
    return createTypeNodeByXmlLoader<NotifyRedPoint>(parent, this, element, tmpl, false);
}

// Differs from loadNodeFromXml only in passing no parent; in both cases the dot comes back
// unattached.
cocos2d::CCNode* CNotifyRedPointXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<NotifyRedPoint>(nullptr, this, element, tmpl, false);
}

bool CNotifyRedPointXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    NotifyRedPoint* dot = XmlLoaderSupport::nodeAs<NotifyRedPoint>(node);
    if (!dot) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(dot, element, tmpl);
    return true;
}

bool CNotifyRedPointXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloader_customcontroller_detail;
    NotifyRedPoint* dot = XmlLoaderSupport::nodeAs<NotifyRedPoint>(node);
    if (!dot) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(dot, element, tmpl);
    // Uses the icon-cell pair of z order and tag, so the dot's picture is found under tag 2.
    mgr->createBgImage(dot, element, tmpl, kCellBackgroundZOrder, kCellBackgroundTag);
    return true;
}

// Replaces the base step without calling it, unlike the other overrides here, so nothing that
// CXmlLoader does after the children happens for a red dot. The node is not inspected, and the
// result is true for any type.
bool CNotifyRedPointXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    (void)node;
    (void)element;
    (void)tmpl;
    return true;
}

// ---- main_func_btn ----

bool CMainFuncBtnLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    MainFuncBtn* button = XmlLoaderSupport::nodeAs<MainFuncBtn>(node);
    if (!button) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(button, element, tmpl);
    // The selected and disabled images come only with the normal one.
    XmlNode* source = UIXMLMgr::getAttribSource(element, tmpl, "img_normal");
    if (!source) return false;
    // The three names are read from the one node that has img_normal. If the element gives only
    // img_normal and the template gives img_sel, the template's picture is ignored and the
    // selected state shows the element's normal one.
    const kdx_singlebyte::XString normal = source->FindAttribValue("img_normal");
    const kdx_singlebyte::XString selected = XmlLoaderSupport::textOr(source->FindAttribValue("img_sel"), normal.c_str());
    const kdx_singlebyte::XString disabled = XmlLoaderSupport::textOr(source->FindAttribValue("img_dis"), normal.c_str());
    // The two null arguments are the target and the handler; the set step supplies them later
    // through bindMenuItemHandler.
    if (!button->initWithNormalImage(normal.c_str(), selected.c_str(), disabled.c_str(), nullptr, nullptr))
        return false;
    // A second check, because the init can succeed while a picture has not been made. The button
    // loads only when all three state images exist.
    return button->getNormalImage() && button->getSelectedImage() && button->getDisabledImage();
}

bool CMainFuncBtnLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    MainFuncBtn* button = XmlLoaderSupport::nodeAs<MainFuncBtn>(node);
    if (!button) return false;
    // Copied before the common data is applied, so it still holds the size the button got from its
    // images and can show whether the layout changed it.
    const cocos2d::CCSize before = button->getContentSize();
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(button, element, tmpl);
    const cocos2d::CCSize after = button->getContentSize();
    // With an unchanged size the images keep their scale. Otherwise they are stretched to fill the
    // button, since in cocos2d a new content size on the parent does not resize its children.
    if (after.width != before.width || after.height != before.height) {
        cocos2d::CCNode* images[] = {button->getNormalImage(), button->getSelectedImage(), button->getDisabledImage()};
        for (cocos2d::CCNode* image : images) {
            if (!image) continue;
            // Each image is scaled from its own unscaled size, so images of different sizes all
            // fill the button. A 100 x 50 image in a button of 150 x 50 gets scales 1.5 and 1.
            // Since the scale is set rather than multiplied, running this again does not enlarge
            // it further.
            const cocos2d::CCSize size = image->getContentSize();
            // A side of 0 is skipped to avoid dividing by zero; that axis keeps its scale.
            if (size.width != 0) image->setScaleX(after.width / size.width);
            if (size.height != 0) image->setScaleY(after.height / size.height);
        }
    }
    // Completes the button, which was initialised without a target or handler.
    XmlLoaderSupport::bindMenuItemHandler(button, element, tmpl);
    const kdx_singlebyte::XString classify = UIXMLMgr::getAttrib(element, tmpl, "classify");
    // Without `classify` the button keeps the function it had; no default is written.
    if (!classify.IsEmpty())
        button->setFuncClassify(static_cast<OpenMainBtnClassify>(XmlLoaderSupport::readInt(classify)));
    return true;
}

}  // namespace Tessarine

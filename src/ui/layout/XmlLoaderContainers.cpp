// The built-in loaders of the elements that hold or arrange other nodes:
// `clip_layer`, `scrolllayer` (with its scrolled content), `linear_layout`,
// `menu` (with the alignment of its items), `wheel_scroll` (with its cells
// made from templates) and `particle`.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "map/ParticleShape.h"
#include "map/RoleActions.h"
#include "ui/controls/CMenuFrame.h"
#include "ui/controls/CommonClipLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/LinearLayoutLayer.h"
#include "ui/controls/WheelScroll.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoaderSupport.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {

namespace xmlloadercontainers_detail {

typedef kdx_singlebyte::XString XString;
typedef kdx_singlebyte::XmlNode XmlNode;

// Used by the clip, scroll and linear layout loaders; the menu, wheel and particle loaders make no
// background.
const int kContainerBackgroundZOrder = -2;
const int kContainerBackgroundTag = -3;
// Far beyond any screen; keeps the carousel's row arithmetic (count x width)
// inside the int range.
const int kMaxWheelUnitWidth = 65536;

// The element with the same attributes but `action`, sharing its children.
// The scrolled content is filled twice (detached, then inside the scroll
// view); its action must start once, from the second, attached pass.
class ElementWithoutAction {
public:
    // Copies name, index and child list, and takes the attributes over one by one in their old
    // order. The comparison is exact and case-sensitive, so only `action` itself is dropped. The
    // source element is not changed, which lets the second pass still find its action there.
    explicit ElementWithoutAction(const XmlNode& element) : m_copy(element.m_NameText.name) {
        m_copy.m_NameText = element.m_NameText;
        m_copy.m_AttribIndex = element.m_AttribIndex;
        for (const kdx_singlebyte::XmlAttrib& attrib : element.m_Attribs)
            if (std::strcmp(attrib.name.c_str(), "action") != 0) m_copy.m_Attribs.push_back(attrib);
        m_copy.m_Nodes = element.m_Nodes;
    }
    // get() hands out the address of m_copy, so the object stays in one place and cannot be
    // duplicated.
    ElementWithoutAction(const ElementWithoutAction&) = delete;
    ElementWithoutAction& operator=(const ElementWithoutAction&) = delete;

    // The pointer is valid only as long as this object lives. createChildFromXml keeps the object
    // as a local for the whole function, which covers the detached build.
    XmlNode* get() { return &m_copy; }

private:
    XmlNode m_copy;
};

// The cell templates being made right now. A cell template that holds a
// carousel of itself would otherwise build cells until the stack runs out.
std::vector<const XmlNode*> g_wheelCellTemplates;

// Ties the entry to a block: the constructor pushes, the destructor pops, also when the block is
// left early. Scopes nest strictly, so the popped entry is the one this scope pushed.
class WheelCellScope {
public:
    explicit WheelCellScope(const XmlNode* tmpl) { g_wheelCellTemplates.push_back(tmpl); }
    ~WheelCellScope() { g_wheelCellTemplates.pop_back(); }
    WheelCellScope(const WheelCellScope&) = delete;
    WheelCellScope& operator=(const WheelCellScope&) = delete;
};

// Compares addresses, not names, and searches the whole stack, so indirect loops are found too. If
// A holds a carousel of B and B one of A, the stack is A, B when A comes up again, and that cell
// is refused.
bool isWheelCellBeingMade(const XmlNode* tmpl) {
    for (const XmlNode* made : g_wheelCellTemplates)
        if (made == tmpl) return true;
    return false;
}

// The reference of a menu's alignment: 0 the menu's parent, the menu's own
// layout tag the menu, anything else its child of that tag.
cocos2d::CCNode* menuAlignReference(CMenuFrame* menu, int refTag) {
    // Zero is tested first, so a menu whose own tag is 0 is measured by its parent. The result is
    // null for a menu without a parent or a tag that no child has; the caller has to check.
    if (refTag == 0) return menu->getParent();
    if (refTag == menu->getUITag()) return menu;
    return menu->getChildByTag(refTag);
}

// The effect plays once at the holder's origin and then removes itself; the
// action keeps the shape alive until then. An endless emitter (and a file
// that made no system) has no end to wait for: a delay of its -1 s would
// take the effect away on the first frame, so it stays with its holder.
void playParticleOnce(CommonNode* holder, const XString& file) {
    // The shape is held by this local reference and, for an effect with an end, by the removal
    // action. The particle system becomes a child of the holder, which retains it, so it outlives
    // the early return below.
    REF<ParticleShape> shape;
    shape.CreateInstance();
    shape->set_ParticleSysFile(file, false);
    shape->set_Location(cocos2d::CCPoint(0, 0), 0);
    shape->set_Scale(1.0f);
    if (cocos2d::CCParticleSystemQuad* system = shape->GetParticle()) holder->addChild(system);
    const float duration = shape->get_Duration();
    // Written as a negated comparison so that a NaN duration leaves here as well as a negative
    // one. A duration of 0 goes on and is removed after a delay of 0.
    if (!(duration >= 0.0f)) return;
    // The action runs on the holder, so it is tied to that node: stopping the holder's actions
    // also cancels the removal. For a duration of 2.5 the delay lasts 2.5 seconds and the removal
    // follows it.
    holder->runAction(cocos2d::CCSequence::createWithTwoActions(cocos2d::CCDelayTime::create(duration),
                                                                RemoveParticleShapeAction::create(shape)));
}

}  // namespace xmlloadercontainers_detail

// ---- clip_layer ----

CClipLayerXmlLoader* CClipLayerXmlLoader::create() {
    // The pool takes over the first reference, so a caller that stores the loader must retain it.
    // The other create methods below work alike.
    CClipLayerXmlLoader* loader = new CClipLayerXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CClipLayerXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                      XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonClipLayer>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CClipLayerXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonClipLayer>(nullptr, this, element, tmpl, false);
}

bool CClipLayerXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonClipLayer* layer = XmlLoaderSupport::nodeAs<CommonClipLayer>(node);
    if (!layer) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(layer, element, tmpl);
    // The qualified name bypasses virtual dispatch: CCLayer's own init runs even if
    // CommonClipLayer overrides it. Its result is what this step reports.
    return layer->cocos2d::CCLayer::init();
}

bool CClipLayerXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    CommonClipLayer* layer = XmlLoaderSupport::nodeAs<CommonClipLayer>(node);
    if (!layer) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(layer, element, tmpl);
    mgr->createBgImage(layer, element, tmpl, kContainerBackgroundZOrder, kContainerBackgroundTag);
    return true;
}

// ---- scrolllayer ----

CScrollLayerXmlLoader* CScrollLayerXmlLoader::create() {
    CScrollLayerXmlLoader* loader = new CScrollLayerXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CScrollLayerXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                        XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonScrollLayer>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CScrollLayerXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonScrollLayer>(nullptr, this, element, tmpl, false);
}

// The null container makes the scroll view start with one of its own, which createChildFromXml
// later replaces by the content from the layout.
bool CScrollLayerXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonScrollLayer* scroll = XmlLoaderSupport::nodeAs<CommonScrollLayer>(node);
    if (!scroll) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(scroll, element, tmpl);
    // The view starts as big as the window; the set step sizes it.
    return scroll->initWithViewSize(cocos2d::CCDirector::sharedDirector()->getWinSize(), nullptr);
}

// The content is built last because createChildFromXml takes the scroll layer's size at that
// moment as the visible size; csize must already have been applied.
bool CScrollLayerXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    CommonScrollLayer* scroll = XmlLoaderSupport::nodeAs<CommonScrollLayer>(node);
    if (!scroll) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Before the common attributes, so ap_x / ap_y can still change it.
    scroll->setAnchorPoint(cocos2d::CCPoint(0, 0));
    // csize sizes the provisional container; that size becomes the view.
    mgr->setCommonDataFromXml(scroll, element, tmpl);
    mgr->createBgImage(scroll, element, tmpl, kContainerBackgroundZOrder, kContainerBackgroundTag);
    const XString direction = UIXMLMgr::getAttrib(element, tmpl, "scrolldir");
    // Without scrolldir the scroll layer keeps the direction it has.
    if (!direction.IsEmpty()) scroll->setDirection(XmlLoaderSupport::scrollDirection(XmlLoaderSupport::readInt(direction)));
    // The result is not used: a missing or unknown content is logged, and the scroll layer itself
    // still counts as loaded, without the content.
    createChildFromXml(scroll, element);
    return true;
}

// True tells the caller not to walk the element's children. The set step has already built the
// content, so a general pass would build it a second time.
bool CScrollLayerXmlLoader::isCreateChildBySelf() {
    return true;
}

// Turns the first `child` element into the scrolled content: build it detached, swap it in as
// container, fill it again in place, make its children, then fix both sizes. A failure before the
// swap returns false and leaves the provisional container where it is.
bool CScrollLayerXmlLoader::createChildFromXml(cocos2d::CCNode* node, XmlNode* element) {
    using namespace xmlloadercontainers_detail;
    CommonScrollLayer* scroll = XmlLoaderSupport::nodeAs<CommonScrollLayer>(node);
    if (!scroll || !element) return false;

    // Only the element's own first `child` is the content.
    XmlNode* contentElement = element->FindFirstNode("child");
    if (!contentElement) {
        cocos2d::CCLog("read xml faild: scroll layer cannot find the data of Container");
        return false;
    }
    // ctype selects the loader of the content, so any registered element type can be scrolled. It
    // is read from the element alone, as no template is passed to this method.
    const XString type = contentElement->FindAttribValue("ctype");
    if (type.IsEmpty()) {
        cocos2d::CCLog("read xml faild: no data of [%s]", "ctype");
        return false;
    }
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    CXmlLoader* loader = mgr->getXmlLoader(type);
    if (!loader) {
        cocos2d::CCLog("read xml faild: cannot find xmlloader for this type [%s]", type.c_str());
        return false;
    }
    // Made detached, without its action: the set step below applies the
    // element again inside the scroll view, and that pass starts it.
    ElementWithoutAction detached(*contentElement);
    cocos2d::CCNode* content = loader->createNodeFromXml(detached.get(), nullptr);
    if (!content) {
        cocos2d::CCLog("read xml faild: cannot create pContainerNode for CommonScrollLayer");
        return false;
    }

    // The size the scroll layer's own csize gave: the visible size.
    const cocos2d::CCSize visibleSize = scroll->getContentSize();
    // visibleSize had to be copied before this call: a cocos2d-x scroll view answers
    // getContentSize with the size of its container, so afterwards it would be the content's size.
    scroll->setContainer(content);
    // Gives the new container the visible size to start with. Content whose set step leaves the
    // size alone therefore fills the view exactly.
    scroll->setContentSize(visibleSize);
    // Now inside the scroll view, its references resolve against it.
    loader->setDataFromXml(content, contentElement, nullptr);
    const cocos2d::CCSize filledSize = content->getContentSize();
    // Passes the content's own size back through the scroll view, so that its scroll range matches
    // before the children are made. The size was copied first because this call writes to the same
    // content node.
    scroll->setContentSize(filledSize);
    // Content that makes its own children, such as a nested scroll layer, did so in the set step
    // just above; going through them here would make them twice.
    if (!loader->isCreateChildBySelf()) mgr->createChildFromXml(content, contentElement);
    // Must follow the children: for a linear layout this is the step that arranges them and may
    // change the content's size.
    loader->onAfterChildPrepared(content, contentElement, nullptr);

    // The children (a linear layout's, say) may have resized the content.
    scroll->setViewSize(visibleSize);
    // Read again because filledSize may be out of date. With a view of 300 x 200 and a list that
    // grew to 300 x 900, the view stays 300 x 200 and the scroll range covers 900.
    const cocos2d::CCSize finalSize = content->getContentSize();
    scroll->setContentSize(finalSize);
    return true;
}

// ---- linear_layout ----

CLinearLayoutLayerXmlLoader* CLinearLayoutLayerXmlLoader::create() {
    CLinearLayoutLayerXmlLoader* loader = new CLinearLayoutLayerXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CLinearLayoutLayerXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                              XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<LinearLayoutLayer>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CLinearLayoutLayerXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<LinearLayoutLayer>(nullptr, this, element, tmpl, false);
}

bool CLinearLayoutLayerXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    LinearLayoutLayer* layout = XmlLoaderSupport::nodeAs<LinearLayoutLayer>(node);
    if (!layout) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(layout, element, tmpl);
    // As with the clip layer, this is the engine's init and not an override in LinearLayoutLayer.
    return layout->cocos2d::CCLayer::init();
}

bool CLinearLayoutLayerXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    LinearLayoutLayer* layout = XmlLoaderSupport::nodeAs<LinearLayoutLayer>(node);
    if (!layout) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(layout, element, tmpl);
    mgr->createBgImage(layout, element, tmpl, kContainerBackgroundZOrder, kContainerBackgroundTag);
    const XString direction = UIXMLMgr::getAttrib(element, tmpl, "dir");
    // Like the spacing below, the direction is only stored here; the children do not exist yet and
    // are placed by Relayout in onAfterChildPrepared.
    if (!direction.IsEmpty()) layout->setDirection(XmlLoaderSupport::readInt(direction));
    // Exactly width and height; another count keeps the spacing.
    std::vector<float> space;
    SplitStringToFloatVector(UIXMLMgr::getAttrib(element, tmpl, "space").c_str(), ',', space, 1);
    // "5,10" sets a spacing of 5 by 10, while "5" or "5,10,15" is ignored without a message.
    if (space.size() == 2) layout->spacing = cocos2d::CCSize(space[0], space[1]);
    return true;
}

bool CLinearLayoutLayerXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element,
                                                       XmlNode* tmpl) {
    LinearLayoutLayer* layout = XmlLoaderSupport::nodeAs<LinearLayoutLayer>(node);
    if (!layout) return false;
    CXmlLoader::onAfterChildPrepared(layout, element, tmpl);
    // Needs the finished children, since their places depend on one another. Inside a scroll layer
    // this runs before the final content size is read.
    layout->Relayout();
    return true;
}

// ---- menu ----

CMenuXmlLoader* CMenuXmlLoader::create() {
    CMenuXmlLoader* loader = new CMenuXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CMenuXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CMenuFrame>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CMenuXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CMenuFrame>(nullptr, this, element, tmpl, false);
}

bool CMenuXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CMenuFrame* menu = XmlLoaderSupport::nodeAs<CMenuFrame>(node);
    if (!menu) return false;
    // The one loader here that checks this result: if the common init fails, CCMenu's init is not
    // run and the menu is reported as failed.
    if (!UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(menu, element, tmpl)) return false;
    return menu->cocos2d::CCMenu::init();
}

bool CMenuXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CMenuFrame* menu = XmlLoaderSupport::nodeAs<CMenuFrame>(node);
    if (!menu) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(menu, element, tmpl);
    return true;
}

// Aligns the items once they all exist. A wrong format or an unknown reference is logged and the
// items stay where they are; the step still returns true, so a bad alignment does not cost the
// whole menu.
bool CMenuXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    CMenuFrame* menu = XmlLoaderSupport::nodeAs<CMenuFrame>(node);
    if (!menu) return false;
    CXmlLoader::onAfterChildPrepared(menu, element, tmpl);
    if (!element) return true;

    // Horizontal wins when both are given.
    bool horizontal = true;
    XString align = UIXMLMgr::getAttrib(element, tmpl, "alignChildH");
    // alignChildV is read only if alignChildH is empty, and horizontal then records which of the
    // two supplied the text.
    if (align.IsEmpty()) {
        align = UIXMLMgr::getAttrib(element, tmpl, "alignChildV");
        horizontal = false;
    }
    if (align.IsEmpty()) return true;

    // offset, fraction of the reference's width, reference tag.
    std::vector<float> values;
    SplitStringToFloatVector(align.c_str(), ',', values, 1);
    if (values.size() != 3) {
        cocos2d::CCLog("read alignChildV failed : error format");
        return true;
    }
    // All three values were parsed as floats, so the tag has to become an int before it can be
    // compared with node tags.
    const int refTag = _kdxTruncToInt32(values[2]);
    cocos2d::CCNode* reference = menuAlignReference(menu, refTag);
    if (!reference) {
        cocos2d::CCLog("read alignChildV failed : cannot find ref node which tag=[%d]", refTag);
        return true;
    }
    // The width also for vertical alignment.
    const float padding = values[0] + values[1] * reference->getContentSize().width;
    // The padding is the gap between neighbouring items. "10,0.05,0" with a parent 400 wide gives
    // 10 + 0.05 * 400 = 30; a fraction of 0 makes it a fixed gap, but the reference must still
    // exist.
    if (horizontal)
        menu->alignItemsHorizontallyWithPadding(padding);
    else
        menu->alignItemsVerticallyWithPadding(padding);
    return true;
}

// ---- wheel_scroll ----

CWheelScrollXmlLoader* CWheelScrollXmlLoader::create() {
    CWheelScrollXmlLoader* loader = new CWheelScrollXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CWheelScrollXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                        XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<WheelScroll>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CWheelScrollXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<WheelScroll>(nullptr, this, element, tmpl, false);
}

bool CWheelScrollXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    WheelScroll* wheel = XmlLoaderSupport::nodeAs<WheelScroll>(node);
    if (!wheel) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(wheel, element, tmpl);
    return true;
}

// Sets the unit width, adds the cells and calls ResetPos last, when the number of cells is known.
// ResetPos also runs when there is no element and thus no cell.
bool CWheelScrollXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    WheelScroll* wheel = XmlLoaderSupport::nodeAs<WheelScroll>(node);
    if (!wheel) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(wheel, element, tmpl);
    int unitWidth = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "unit_width"));
    // Both signs are limited: 100000 becomes 65536 and -100000 becomes -65536. At that limit 32767
    // cells make 2147418112, which still fits a 32-bit int.
    if (unitWidth > kMaxWheelUnitWidth) unitWidth = kMaxWheelUnitWidth;
    if (unitWidth < -kMaxWheelUnitWidth) unitWidth = -kMaxWheelUnitWidth;
    wheel->SetUnitWidth(unitWidth);
    if (element) {
        // Each cell and its copy are two builds of the same template.
        long position = 0;
        // position is the cursor of the search and moves on in the loop condition, so the continue
        // below goes to the next add_unit and cannot repeat the same one.
        while (XmlNode* unit = element->FindNextNode(position, "add_unit")) {
            const XString name = unit->FindAttribValue("common_type");
            const XmlNode* cellTemplate = mgr->getCommonData(name);
            // Only a known template can be refused. Skipping just this cell breaks the loop, and
            // the other cells of the carousel are still made.
            if (cellTemplate && isWheelCellBeingMade(cellTemplate)) {
                cocos2d::CCLog("read xml faild: common type [%s] contains itself", name.c_str());
                continue;
            }
            // Must stand before both builds, because a nested carousel asks isWheelCellBeingMade
            // while they run. A null template is pushed too, but it matches nothing, as the test
            // above rejects null first. The entry goes away at the end of each round.
            WheelCellScope scope(cellTemplate);
            // Built without a parent; both nodes are then handed to AddUnit as a pair.
            cocos2d::CCNode* cell = mgr->createCommonCtrlByName(name, nullptr);
            cocos2d::CCNode* copy = mgr->createCommonCtrlByName(name, nullptr);
            wheel->AddUnit(cell, copy);
        }
    }
    wheel->ResetPos();
    return true;
}

bool CWheelScrollXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    WheelScroll* wheel = XmlLoaderSupport::nodeAs<WheelScroll>(node);
    if (!wheel) return false;
    CXmlLoader::onAfterChildPrepared(wheel, element, tmpl);
    // Runs after the base class's step, with all cells added by the set step, and decides the
    // result of the whole step.
    return wheel->initAfterCreate();
}

// ---- particle ----

CParticleXmlLoader* CParticleXmlLoader::create() {
    CParticleXmlLoader* loader = new CParticleXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CParticleXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element,
                                                     XmlNode* tmpl) {
    // The element has no node class of its own: a plain CommonNode serves as holder, and the
    // effect is hung below it in the set step.
    return createTypeNodeByXmlLoader<CommonNode>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CParticleXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonNode>(nullptr, this, element, tmpl, false);
}

bool CParticleXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonNode* holder = XmlLoaderSupport::nodeAs<CommonNode>(node);
    if (!holder) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(holder, element, tmpl);
    return true;
}

bool CParticleXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloadercontainers_detail;
    CommonNode* holder = XmlLoaderSupport::nodeAs<CommonNode>(node);
    if (!holder) return false;
    UIXMLMgr::sharedUIXMLMgr()->setCommonDataFromXml(holder, element, tmpl);
    const XString file = UIXMLMgr::getAttrib(element, tmpl, "prt");
    // Comes after the common attributes, so the holder is already set up when the effect starts at
    // its origin. Without prt the element is just an empty node and still succeeds.
    if (!file.IsEmpty()) playParticleOnce(holder, file);
    return true;
}

}  // namespace Tessarine

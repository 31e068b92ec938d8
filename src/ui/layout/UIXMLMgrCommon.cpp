// The common layout attributes every element may carry: layout tag and
// z-order, anchor point, size, scale and position against a reference node,
// touch words, debug border, visibility, the running action, the background
// child, and colour and opacity after the children.

#include <climits>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommonLayout.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"
#include "ui/controls/CMenuFrame.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoaderSupport.h"

namespace Tessarine {

namespace uixmlmgrcommon_detail {

typedef kdx_singlebyte::XString XString;
typedef kdx_singlebyte::XmlNode XmlNode;

// The node is returned without autorelease, so whoever calls it through the AppDelegate hook
// receives the initial reference.
cocos2d::CCNode* MakeAnchorFrame() {
    return new CMenuFrame();
}

// The common layout as the model reads it.
class LayoutSource : public CommonLayoutSource {
public:
    XString imagePath(uint32_t index) override { return UIXMLMgr::sharedUIXMLMgr()->get_ImgPath(index); }
    XString vipRingImagePath(uint32_t index) override {
        return UIXMLMgr::sharedUIXMLMgr()->get_VipRingImgPath(index);
    }
    // The template argument fixes the concrete type that this creator and the two below hand back
    // through a base class pointer. A null name is turned into an empty string first, so an
    // XString is not built from a null pointer.
    cocos2d::CCNode* createCommonNode(const char* name) override {
        return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CommonNode>(XString(name ? name : ""),
                                                                                  nullptr);
    }
    cocos2d::CCLabelTTF* createCommonLabel(const char* name) override {
        return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CTTFLabel>(XString(name ? name : ""),
                                                                                 nullptr);
    }
    cocos2d::CCProgressTimer* createCommonProgress(const char* name) override {
        return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<CProgressTimer>(XString(name ? name : ""),
                                                                                      nullptr);
    }
};

// The application core and the model below the layouts cannot link them:
// hand them the anchors' node and the common layout as the layout library
// starts.
struct LayoutInstaller {
    LayoutInstaller() {
        // A function-local static outlives this constructor, so the address passed to
        // SetCommonLayoutSource stays valid until program exit. A plain local would leave that
        // pointer dangling.
        static LayoutSource source;
        AppDelegate::s_pfnCreateAnchorNode = &MakeAnchorFrame;
        SetCommonLayoutSource(&source);
    }
};
// Constructing this global is what installs both hooks. The language does not fix the order of
// such initialisers across source files, so code that runs that early elsewhere cannot count on
// either hook.
LayoutInstaller g_layoutInstaller;

// Comma-separated numbers, empty fields dropped.
void splitLayoutNumbers(const XString& text, std::vector<float>& out) {
    // Dropping an empty field moves the later numbers forward: "1,2,,4,5" yields 1, 2, 4, 5.
    // Callers can only check the count, so a four-number attribute would accept that text with 4
    // in third place.
    SplitStringToFloatVector(text.c_str(), ',', out, 1);
}

// bgExpandRect (element, else template): margins left, bottom, right, top.
cocos2d::CCRect readBackgroundMargins(XmlNode* element, XmlNode* tmpl) {
    return XmlLoaderSupport::readRectOrZero(UIXMLMgr::getAttrib(element, tmpl, "bgExpandRect"));
}

// The reference named by the attribute `refName` of the element that
// supplied the main attribute; `text` receives the attribute's text.
cocos2d::CCNode* resolveNamedRef(cocos2d::CCNode* node, XmlNode* source, const char* refName, XString& text) {
    // The source must not be null; callers return early when the main attribute is absent. Reading
    // from that same node keeps an element's value from being paired with a reference that only
    // the template names.
    text = source->FindAttribValue(refName);
    return UIXMLMgr::resolveRefNode(node, !text.IsEmpty(), XmlLoaderSupport::readInt(text));
}

}  // namespace uixmlmgrcommon_detail

// ---- attribute lookup ----

UIXMLMgr::XString UIXMLMgr::getAttrib(XmlNode* element, XmlNode* tmpl, const char* name) {
    // Element first, then template; an empty string means neither has a value.
    XmlNode* source = getAttribSource(element, tmpl, name);
    return source ? source->FindAttribValue(name) : XString();
}

// Returns the node and not the text, so callers can read companion attributes from the same place.
// An empty attribute counts as missing, which means an element cannot blank out a template's value
// with ""; it has to give a real one.
UIXMLMgr::XmlNode* UIXMLMgr::getAttribSource(XmlNode* element, XmlNode* tmpl, const char* name) {
    if (!name) return nullptr;
    if (element && !element->FindAttribValue(name).IsEmpty()) return element;
    if (tmpl && !tmpl->FindAttribValue(name).IsEmpty()) return tmpl;
    return nullptr;
}

// ---- reference nodes ----

cocos2d::CCNode* UIXMLMgr::getAnchorNode(int index) {
    AppDelegate* app = sharedAppDelegate();
    // Null without an application object; the size, scale and position setters report a null
    // reference and give up.
    return app ? app->getAnchorNode(index) : nullptr;
}

// Not given: the parent, or anchor 0 for a detached node. Given: 5 is the sibling tagged 5, 0 is
// anchor 0, -3 is anchor 3, and -10 or lower falls back to anchor 0. Sibling lookups need a
// parent, so a detached node gets null for them.
cocos2d::CCNode* UIXMLMgr::resolveRefNode(cocos2d::CCNode* node, bool given, int value) {
    cocos2d::CCNode* parent = node ? node->getParent() : nullptr;
    if (!given) return parent ? parent : getAnchorNode(0);
    if (value >= 1) return parent ? parent->getChildByTag(value) : nullptr;
    // Only 0 to -9 arrive here, so the negated index stays within 0 to 9 and the negation cannot
    // overflow.
    if (value >= -9) return getAnchorNode(-value);
    return getAnchorNode(0);
}

// Differs from resolveRefNode once a value is given: -3 looks for a sibling tagged -3, not for
// anchor 3, and there is no fallback when that sibling or the parent is absent.
cocos2d::CCNode* UIXMLMgr::resolveScaleRefNode(cocos2d::CCNode* node, bool given, int value) {
    cocos2d::CCNode* parent = node ? node->getParent() : nullptr;
    if (!given) return parent ? parent : getAnchorNode(0);
    // Every given value names a sibling, 0 and negative ones included.
    return parent ? parent->getChildByTag(value) : nullptr;
}

// ---- init and set ----

bool UIXMLMgr::initCommonData(cocos2d::CCNode* node, UITagProtocol* tagged, XmlNode* element, XmlNode* tmpl) {
    // CXmlLoader::createTypeNodeByXmlLoader passes the node's UI z-order and tag to addChild, so
    // both must be stored before the node is attached. A missing attribute leaves the current
    // value alone.
    if (!node || !tagged || !element) return false;
    const XString tag = getAttrib(element, tmpl, "t");
    if (!tag.IsEmpty()) tagged->setUITag(XmlLoaderSupport::readInt(tag));
    const XString zOrder = getAttrib(element, tmpl, "zorder");
    if (!zOrder.IsEmpty()) tagged->setUIZOrder(XmlLoaderSupport::readInt(zOrder));
    return true;
}

// Returns false only for null arguments. The results of the size, scale and position steps are
// dropped, so one malformed attribute does not stop the remaining ones from being applied.
bool UIXMLMgr::setCommonData(cocos2d::CCNode* node, UITagProtocol* tagged, XmlNode* element, XmlNode* tmpl) {
    if (!node || !tagged || !element) return false;

    // Anchor point: set once, and only when a component really changes.
    cocos2d::CCPoint anchor = node->getAnchorPoint();
    bool anchorChanged = false;
    // Each component is optional: with only ap_x present, y keeps the node's current value. Text
    // that is not a number reads as 0 through atof.
    const XString apX = getAttrib(element, tmpl, "ap_x");
    if (!apX.IsEmpty()) {
        const float x = static_cast<float>(std::atof(apX.c_str()));
        if (x != anchor.x) {
            anchor.x = x;
            anchorChanged = true;
        }
    }
    const XString apY = getAttrib(element, tmpl, "ap_y");
    if (!apY.IsEmpty()) {
        const float y = static_cast<float>(std::atof(apY.c_str()));
        if (y != anchor.y) {
            anchor.y = y;
            anchorChanged = true;
        }
    }
    if (anchorChanged) node->setAnchorPoint(anchor);

    setSizeFromXml(node, element, tmpl);
    setScaleFromXml(node, element, tmpl);
    setPosFromXml(node, element, tmpl);

    // A template that has touch at all decides it; an empty value still
    // clears the flags, only a missing attribute keeps them.
    const XString* touch = tmpl ? tmpl->FindAttrib("touch") : nullptr;
    // This is the reverse of getAttrib's precedence. FindAttrib returns a pointer, which is what
    // separates a missing attribute from an empty one; getAttrib would treat the two alike.
    if (!touch) touch = element->FindAttrib("touch");
    if (touch) setTouchFlagsFromString(node, *touch);

    // Written on every call, unlike visibility, so a border setting made earlier does not survive.
    node->setDebugBorder(XmlLoaderSupport::readInt(getAttrib(element, tmpl, "debugborder")) != 0);

    // A layout can hide a node but never force it visible.
    const XString visible = getAttrib(element, tmpl, "visible");
    if (!visible.IsEmpty() && XmlLoaderSupport::readInt(visible) == 0) node->setVisible(false);

    // A failed action is only logged; the node stays in use and the method still returns true.
    const XString action = getAttrib(element, tmpl, "action");
    if (!action.IsEmpty() && !setActionFromString(node, action))
        cocos2d::CCLog("UIXMLMgr::setCommonDataFromXml: cannot create action for node=[%d]",
                       tagged->getUITag());
    return true;
}

// ---- size, scale, position ----

bool UIXMLMgr::setSizeFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace uixmlmgrcommon_detail;
    if (!node || !element) return false;
    XmlNode* source = getAttribSource(element, tmpl, "csize");
    // No csize is not an error: the node keeps its size and the caller sees success.
    if (!source) return true;
    const XString text = source->FindAttribValue("csize");
    std::vector<float> values;
    splitLayoutNumbers(text, values);
    // Four numbers are required and a fifth is the optional ratio, 0 when absent; further ones are
    // ignored. Scale and position, by contrast, demand an exact count.
    if (values.size() < 4) {
        cocos2d::CCLog("Read Xml Faild: error format for csize [%s]", text.c_str());
        return false;
    }
    XString refText;
    cocos2d::CCNode* ref = resolveNamedRef(node, source, "csize_ref_node", refText);
    if (!ref) {
        cocos2d::CCLog("Read Xml Faild: cannot find csize ref node [tag=%s]", refText.c_str());
        return false;
    }
    cocos2d::CCSize zero(0, 0);
    const float ratio = values.size() >= 5 ? values[4] : 0.0f;
    return NodeUtil::setSizeWithRefNode(node, ref, zero, values[0], values[1], values[2], values[3], ratio);
}

bool UIXMLMgr::setScaleFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace uixmlmgrcommon_detail;
    if (!node || !element) return false;
    XmlNode* source = getAttribSource(element, tmpl, "scale");
    if (!source) return true;
    const XString text = source->FindAttribValue("scale");
    std::vector<float> values;
    splitLayoutNumbers(text, values);
    if (values.size() != 5) {
        cocos2d::CCLog("Read Xml Faild: error format for scale [%s]", text.c_str());
        return false;
    }
    const XString refText = source->FindAttribValue("scale_ref_node");
    // When the text is empty the parsed number is ignored and the parent, or anchor 0, is used.
    cocos2d::CCNode* ref = resolveScaleRefNode(node, !refText.IsEmpty(), XmlLoaderSupport::readInt(refText));
    if (!ref) {
        cocos2d::CCLog("Read Xml Faild: cannot find scale ref node [tag=%s]", refText.c_str());
        return false;
    }
    return NodeUtil::setScaleWithRefNode(node, ref, _kdxTruncToInt32(values[0]), values[1], values[2],
                                         values[3], values[4]);
}

bool UIXMLMgr::setPosFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace uixmlmgrcommon_detail;
    if (!node || !element) return false;
    XmlNode* source = getAttribSource(element, tmpl, "position");
    if (!source) return true;
    const XString text = source->FindAttribValue("position");
    std::vector<float> values;
    splitLayoutNumbers(text, values);
    // The exact count also catches a skipped field: "1,1,0,0,,5" yields five numbers and is
    // rejected.
    if (values.size() != 6) {
        cocos2d::CCLog("Read Xml Faild: error format for position [%s]", text.c_str());
        return false;
    }
    XString refText;
    cocos2d::CCNode* ref = resolveNamedRef(node, source, "pos_ref_node", refText);
    if (!ref) {
        cocos2d::CCLog("Read Xml Faild: cannot find pos ref node [tag=%s]", refText.c_str());
        return false;
    }
    // Without its own attribute the size reference is the position reference.
    cocos2d::CCNode* sizeRef = ref;
    const XString sizeText = source->FindAttribValue("pos_size_ref_node");
    if (!sizeText.IsEmpty()) {
        // An explicit "0" selects anchor 0, not the position reference that a missing attribute
        // would keep.
        sizeRef = resolveRefNode(node, true, XmlLoaderSupport::readInt(sizeText));
        // Never place from a missing size reference.
        if (!sizeRef) {
            cocos2d::CCLog("Read Xml Faild: cannot find pos ref node [tag=%s]", sizeText.c_str());
            return false;
        }
    }
    return NodeUtil::setPosWithRefNode(node, ref, sizeRef, _kdxTruncToInt32(values[0]),
                                       _kdxTruncToInt32(values[1]), values[2], values[3], values[4],
                                       values[5]);
}

// ---- colour and opacity ----

bool UIXMLMgr::setRGBAProtocolFromXml(cocos2d::CCRGBAProtocol* node, XmlNode* element, XmlNode* tmpl) {
    // CXmlLoader::onAfterChildPrepared calls this without testing the element, so the null check
    // here is needed.
    if (!node || !element) return false;
    const XString color = getAttrib(element, tmpl, "color3");
    cocos2d::ccColor3B rgb = node->getColor();
    // Exactly three numbers, low eight bits each; any other count keeps it.
    if (SplitStringToColor3B(color.c_str(), rgb)) node->setColor(rgb);
    const XString opacity = getAttrib(element, tmpl, "opa");
    // Only the low eight bits are kept, so values wrap and do not clamp: 255 stays 255, 256
    // becomes 0, 300 becomes 44 and -1 becomes 255.
    if (!opacity.IsEmpty())
        node->setOpacity(static_cast<GLubyte>(static_cast<unsigned int>(XmlLoaderSupport::readInt(opacity)) & 0xFFu));
    return true;
}

// ---- background ----

bool UIXMLMgr::createBgImage(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl, int z, int tag) {
    using namespace uixmlmgrcommon_detail;
    if (!node || !element) return false;

    // The 9-slice image wins; its companions come only from the element
    // that supplied it.
    if (XmlNode* source = getAttribSource(element, tmpl, "bg9Img")) {
        // "0" also ends the whole step, so bgImg is not consulted after it. Without a template,
        // "0" is passed on as an ordinary image name.
        const XString image = source->FindAttribValue("bg9Img");
        // "0" switches a template's background off.
        if (tmpl && image == "0") return true;
        // Margins are looked up separately from the image, so an element's image can be combined
        // with the template's margins.
        const cocos2d::CCRect margins = readBackgroundMargins(element, tmpl);
        const cocos2d::CCRect capInsets = XmlLoaderSupport::readRectOrZero(source->FindAttribValue("bg9Inset"));
        const cocos2d::CCRect textureRect = XmlLoaderSupport::readRectOrZero(source->FindAttribValue("bg9Rect"));
        return NodeUtil::createBgImage(node, image.c_str(), textureRect, capInsets, margins, z, tag, false);
    }

    XmlNode* source = getAttribSource(element, tmpl, "bgImg");
    if (!source) return true;
    const XString image = source->FindAttribValue("bgImg");
    if (tmpl && image == "0") return true;
    const cocos2d::CCRect margins = readBackgroundMargins(element, tmpl);
    // Only the value 1 turns this on; any other number leaves it off.
    const bool sync = XmlLoaderSupport::readInt(source->FindAttribValue("bgsyn")) == 1;
    const XString rectText = source->FindAttribValue("bgRect");
    if (!rectText.IsEmpty()) {
        const cocos2d::CCRect textureRect = XmlLoaderSupport::readRectOrZero(rectText);
        return NodeUtil::createBgImage(node, image.c_str(), textureRect, margins, z, tag, sync);
    }
    // In this overload a separate flag stands before sync, while the texture-rectangle call above
    // has sync right after the tag. Both are plain booleans, so swapping them would still compile.
    return NodeUtil::createBgImage(node, image.c_str(), margins, z, tag, false, sync);
}

// The rectangle is written only on success, so a caller's preset value survives malformed text.
// "1,,3,4" fails because the empty field is dropped and three numbers remain.
bool UIXMLMgr::parseRectData(const char* text, cocos2d::CCRect& rect) {
    std::vector<float> values;
    SplitStringToFloatVector(text, ',', values, 1);
    if (values.size() != 4) {
        cocos2d::CCLog("从xml读取rect格式错误[%s]", text ? text : "");
        return false;
    }
    rect = cocos2d::CCRect(values[0], values[1], values[2], values[3]);
    return true;
}

}  // namespace Tessarine

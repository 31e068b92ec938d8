// The built-in loaders of the plain container (`node`), the screen layer
// (`layer`) and the text label (`label`), and the translation-key rule of
// layout texts.

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"
#include "ui/layout/XmlLoaderSupport.h"

namespace Tessarine {

namespace xmlloaderbuiltin_detail {

typedef kdx_singlebyte::XString XString;
typedef kdx_singlebyte::XmlNode XmlNode;

// The layer's UI z-order bit of a main layer.
const int kMainLayerZOrderBit = 0x8000000;
// Handed to createBgImage by all three loaders here. In cocos2d-x, children with a negative
// z-order are drawn before the node itself, so a value below zero keeps a picture behind the
// node's own drawing and its ordinary children.
const int kBackgroundZOrder = -2;
const int kBackgroundTag = -3;
const char* const kDefaultLabelFont = "default.ttf";
const float kDefaultLabelFontSize = 20.0f;

}  // namespace xmlloaderbuiltin_detail

// ---- layout texts ----

kdx_singlebyte::XString __replaceAtString(const kdx_singlebyte::XString& text) {
    // Only the first character decides: "#title" is looked up as "title", "a#b" comes back
    // unchanged, and "##x" is looked up as "#x", because just one character is dropped. The empty
    // text leaves first, so lead is a real character of the text.
    if (text.IsEmpty()) return text;
    const char lead = text.c_str()[0];
    if (lead != '#' && lead != '@') return text;
    return kdx_singlebyte::XString(__language_translate_utf8(text.c_str() + 1));
}

// ---- node ----

CNodeXmlLoader* CNodeXmlLoader::create() {
    // The new loader holds one reference, which autorelease gives to the current pool; whoever
    // keeps the loader beyond the pool's next drain has to retain it. The layer and label loaders
    // are made the same way.
    CNodeXmlLoader* loader = new CNodeXmlLoader();
    loader->autorelease();
    return loader;
}

// Both ways in go through the same template function and differ in two arguments: here the parent
// and true, in createNodeFromXml a null parent and false. The loader passes itself along, so its
// own init and set steps can be reached from there.
cocos2d::CCNode* CNodeXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonNode>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CNodeXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonNode>(nullptr, this, element, tmpl, false);
}

// Fails only when nodeAs gives no CommonNode; the result of initCommonDataFromXml is not looked
// at.
bool CNodeXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonNode* common = XmlLoaderSupport::nodeAs<CommonNode>(node);
    if (!common) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(common, element, tmpl);
    return true;
}

// The common attributes go first because they include the size, and the background is then made
// for a node that already has it.
bool CNodeXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloaderbuiltin_detail;
    CommonNode* common = XmlLoaderSupport::nodeAs<CommonNode>(node);
    if (!common) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(common, element, tmpl);
    mgr->createBgImage(common, element, tmpl, kBackgroundZOrder, kBackgroundTag);
    return true;
}

// ---- layer ----

CLayerXmlLoader* CLayerXmlLoader::create() {
    CLayerXmlLoader* loader = new CLayerXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CLayerXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonLayer>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CLayerXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CommonLayer>(nullptr, this, element, tmpl, false);
}

// A non-empty is_main_layer counts, whatever its text. The bit is ORed in after the common init,
// so the rest of the z-order survives: 5 becomes 0x8000005, and marking twice changes nothing.
bool CLayerXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloaderbuiltin_detail;
    CommonLayer* layer = XmlLoaderSupport::nodeAs<CommonLayer>(node);
    if (!layer) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(layer, element, tmpl);
    // A main layer is attached with a marked z-order.
    if (!UIXMLMgr::getAttrib(element, tmpl, "is_main_layer").IsEmpty())
        layer->setUIZOrder(layer->getUIZOrder() | kMainLayerZOrderBit);
    // The engine's own init, not a screen's override of it.
    return layer->cocos2d::CCLayerColor::init();
}

bool CLayerXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloaderbuiltin_detail;
    CommonLayer* layer = XmlLoaderSupport::nodeAs<CommonLayer>(node);
    if (!layer) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(layer, element, tmpl);
    mgr->createBgImage(layer, element, tmpl, kBackgroundZOrder, kBackgroundTag);
    // Any value, "0" included, makes a popup; nothing clears it.
    if (!UIXMLMgr::getAttrib(element, tmpl, "popup").IsEmpty()) layer->popupEnabled = true;
    return true;
}

// Runs after the children are made, since initAfterCreate may look them up. Its result becomes the
// result of this step, so a screen that returns false is reported as a failed layer.
bool CLayerXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CommonLayer* layer = XmlLoaderSupport::nodeAs<CommonLayer>(node);
    if (!layer) return false;
    // The qualified call runs the base class's share of this step first; its result is not used.
    CXmlLoader::onAfterChildPrepared(layer, element, tmpl);
    // The screen finds its parts now that the whole layout exists.
    return layer->initAfterCreate();
}

// ---- label ----

CLabelXmlLoader* CLabelXmlLoader::create() {
    CLabelXmlLoader* loader = new CLabelXmlLoader();
    loader->autorelease();
    return loader;
}

cocos2d::CCNode* CLabelXmlLoader::loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTTFLabel>(parent, this, element, tmpl, true);
}

cocos2d::CCNode* CLabelXmlLoader::createNodeFromXml(XmlNode* element, XmlNode* tmpl) {
    return createTypeNodeByXmlLoader<CTTFLabel>(nullptr, this, element, tmpl, false);
}

// Gathers the creation values first and passes them to initWithString in one call, whose result
// decides whether the label counts as made. Box and colour are settled later, in setDataFromXml
// and onAfterChildPrepared.
bool CLabelXmlLoader::initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloaderbuiltin_detail;
    CTTFLabel* label = XmlLoaderSupport::nodeAs<CTTFLabel>(node);
    if (!label) return false;
    UIXMLMgr::sharedUIXMLMgr()->initCommonDataFromXml(label, element, tmpl);

    // A readable text file wins over the layout text; neither: one space.
    const XString text = XmlLoaderSupport::readLabelText(element, tmpl, " ");
    // The attribute goes through textOr with default.ttf as the fallback, and the size below
    // through readFloatOr with 20, so a label that names neither still gets a usable font.
    const XString font = XmlLoaderSupport::textOr(UIXMLMgr::getAttrib(element, tmpl, "font"), kDefaultLabelFont);
    const float fontSize =
        XmlLoaderSupport::readFloatOr(UIXMLMgr::getAttrib(element, tmpl, "fontSize"), kDefaultLabelFontSize);
    // Exactly width and height; (0, 0) means no fixed box.
    const cocos2d::CCSize dimensions =
        XmlLoaderSupport::readDimensions(UIXMLMgr::getAttrib(element, tmpl, "dimSize"));
    const int alignH = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignH"));
    const int alignV = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "alignV"));
    // Only the number 1 switches the outline on; 2 or -1 leaves it off, unlike variable_length
    // below, where any number but 0 means yes.
    const bool outline = XmlLoaderSupport::readInt(UIXMLMgr::getAttrib(element, tmpl, "fontBorder")) == 1;
    return label->initWithString(text.c_str(), font.c_str(), fontSize, dimensions, XmlLoaderSupport::hAlignment(alignH),
                                 XmlLoaderSupport::vAlignment(alignV), outline);
}

// The order matters: common attributes, text box, height rules, background. Each step reads the
// size that the steps before it left behind, and variable_height comes after variable_length so
// that it has the last word.
bool CLabelXmlLoader::setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    using namespace xmlloaderbuiltin_detail;
    CTTFLabel* label = XmlLoaderSupport::nodeAs<CTTFLabel>(node);
    if (!label) return false;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    mgr->setCommonDataFromXml(label, element, tmpl);
    // After csize the text box is the node's size.
    label->setDimensions(label->getContentSize());

    const XString variableLength = UIXMLMgr::getAttrib(element, tmpl, "variable_length");
    // Without the attribute the label keeps the autoHeight it already has, so the block below can
    // also run for a label whose layout does not mention variable_length.
    if (!variableLength.IsEmpty()) label->autoHeight = XmlLoaderSupport::readInt(variableLength) != 0;
    if (label->autoHeight) {
        const XString extra = UIXMLMgr::getAttrib(element, tmpl, "dimension_height");
        if (!extra.IsEmpty()) {
            // atof gives 0 for a text that is no number, which means no extra height rather than
            // an error.
            label->extraHeight = static_cast<float>(std::atof(extra.c_str()));
        } else {
            // Keep the box's current slack over its text.
            const cocos2d::CCSize& size = label->getContentSize();
            int measuredW = 0;
            int measuredH = 0;
            // Measures the text at the box's width with the label's own font. A box 60 high around
            // text measured at 48 gives an extraHeight of 12; text taller than the box gives a
            // negative value. If measuring fails, extraHeight stays as it was.
            if (cocos2d::CCImage::getTextDrawSize(measuredW, measuredH, label->getString(),
                                                  _kdxTruncToInt32(size.width), label->getFontName(),
                                                  _kdxTruncToInt32(label->getFontSize())))
                label->extraHeight = size.height - static_cast<float>(measuredH);
        }
    }

    // Overrides the block above when present: "0" turns autoHeight off even if variable_length
    // turned it on, and a non-zero number drops the slack from dimension_height or from measuring.
    // When absent, the earlier result stands.
    const XString variableHeight = UIXMLMgr::getAttrib(element, tmpl, "variable_height");
    if (!variableHeight.IsEmpty()) {
        label->autoHeight = XmlLoaderSupport::readInt(variableHeight) != 0;
        if (label->autoHeight) {
            label->extraHeight = 0;
            // Setting the text again shrinks the box to it (a copy: the
            // label's own text is replaced underneath).
            const std::string current = label->getString();
            label->setString(current.c_str());
        }
    }

    // Last, so the background matches the final size.
    mgr->createBgImage(label, element, tmpl, kBackgroundZOrder, kBackgroundTag);
    return true;
}

// The colour is recorded in this last step rather than in setDataFromXml, so it is the one the
// label has after the base class's step has run too.
bool CLabelXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    CTTFLabel* label = XmlLoaderSupport::nodeAs<CTTFLabel>(node);
    if (!label) return false;
    CXmlLoader::onAfterChildPrepared(label, element, tmpl);
    // Widgets restore this colour after colouring the label for a state.
    label->layoutColor = label->getColor();
    return true;
}
}  // namespace Tessarine

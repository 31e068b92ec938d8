#pragma once
// What the element loaders share: the checked cast of the node a step is
// given, whole numbers and defaults of attributes, the text of a str_file,
// the engine's text alignments, scroll directions, the small number lists of
// texts and the binding of a menu item to its handler.

#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/ccTypes.h"
#include "extensions/CCScrollView.h"
#include "ui/controls/CommonUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {
namespace XmlLoaderSupport {

// The node as the loader's class; a missing or foreign node is logged.
template <class T>
T* nodeAs(cocos2d::CCNode* node) {
    T* typed = dynamic_cast<T*>(node);
    if (!typed) CXmlLoader::logWrongNodeType();
    return typed;
}

// atoi that saturates at the int range instead of overflowing.
inline int readInt(const kdx_singlebyte::XString& text) {
    return _kdxClampToInt32(std::strtoll(text.c_str(), nullptr, 10));
}

// A given number, or the default when the text is empty.
inline int readIntOr(const kdx_singlebyte::XString& text, int fallback) {
    return text.IsEmpty() ? fallback : readInt(text);
}

inline float readFloatOr(const kdx_singlebyte::XString& text, float fallback) {
    return text.IsEmpty() ? fallback : static_cast<float>(std::atof(text.c_str()));
}

// The whole file as text without a UTF-8 byte-order mark; empty when it
// cannot be read.
inline kdx_singlebyte::XString readTextFile(const kdx_singlebyte::XString& path) {
    kdx_singlebyte::XString text;
    if (path.IsEmpty()) return text;
    cocos2d::CCByteArray* data = getFileData(path.c_str(), "rb", false);
    if (!data) return text;
    _kdxParseString(text, data->getData(), data->getLength());
    data->release();
    return text;
}

// The text, or the fallback when it is empty.
inline kdx_singlebyte::XString textOr(const kdx_singlebyte::XString& text, const char* fallback) {
    return text.IsEmpty() ? kdx_singlebyte::XString(fallback) : text;
}

// The text of a label element: a readable str_file, else str with its
// translation key resolved, else `fallback`.
inline kdx_singlebyte::XString readLabelText(kdx_singlebyte::XmlNode* element, kdx_singlebyte::XmlNode* tmpl,
                                             const char* fallback) {
    kdx_singlebyte::XString text = readTextFile(UIXMLMgr::getAttrib(element, tmpl, "str_file"));
    if (text.IsEmpty()) text = __replaceAtString(UIXMLMgr::getAttrib(element, tmpl, "str"));
    if (text.IsEmpty()) text = fallback;
    return text;
}

// The engine knows three alignments each way; anything else reads as the
// first (left, top).
inline cocos2d::CCTextAlignment hAlignment(int value) {
    return value >= 0 && value <= 2 ? static_cast<cocos2d::CCTextAlignment>(value) : cocos2d::kCCTextAlignmentLeft;
}

inline cocos2d::CCVerticalTextAlignment vAlignment(int value) {
    return value >= 0 && value <= 2 ? static_cast<cocos2d::CCVerticalTextAlignment>(value)
                                    : cocos2d::kCCVerticalTextAlignmentTop;
}

// Exactly two numbers width, height; otherwise (0, 0), no fixed box.
inline cocos2d::CCSize readDimensions(const kdx_singlebyte::XString& text) {
    std::vector<float> values;
    SplitStringToFloatVector(text.c_str(), ',', values, 1);
    return values.size() == 2 ? cocos2d::CCSize(values[0], values[1]) : cocos2d::CCSize(0, 0);
}

// Exactly four numbers x, y, width, height; otherwise the zero rectangle.
inline cocos2d::CCRect readRectOrZero(const kdx_singlebyte::XString& text) {
    std::vector<float> values;
    SplitStringToFloatVector(text.c_str(), ',', values, 1);
    if (values.size() != 4) return cocos2d::CCRect(0, 0, 0, 0);
    return cocos2d::CCRect(values[0], values[1], values[2], values[3]);
}

// The engine's scroll directions; any other number scrolls nowhere, as the
// engine treats an unknown direction.
inline cocos2d::extension::CCScrollViewDirection scrollDirection(int value) {
    switch (value) {
        case cocos2d::extension::kCCScrollViewDirectionHorizontal:
        case cocos2d::extension::kCCScrollViewDirectionVertical:
        case cocos2d::extension::kCCScrollViewDirectionBoth:
            return static_cast<cocos2d::extension::CCScrollViewDirection>(value);
        default:
            return cocos2d::extension::kCCScrollViewDirectionNone;
    }
}

// The handler named by `callback`, found on an ancestor, is bound to the item
// and enables it; true when one was found.
inline bool bindMenuItemHandler(cocos2d::CCMenuItem* item, kdx_singlebyte::XmlNode* element,
                                kdx_singlebyte::XmlNode* tmpl) {
    SelectorObject selector;
    if (!CXmlLoader::getCallBackFunc("callback", element, tmpl, item, selector)) return false;
    item->setTarget(selector.target, selector.handler);
    item->setEnabled(true);
    return true;
}

}  // namespace XmlLoaderSupport
}  // namespace Tessarine

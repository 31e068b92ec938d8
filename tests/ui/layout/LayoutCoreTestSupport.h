#pragma once
// Shared by the layout manager and loader-base tests: the engine log captured
// line by line, XML parsed from text, and a recording element loader whose
// nodes write down every step of their build (construct, init, attach, set,
// after-children) with the element and template each step received.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <cstdlib>
#include <string>
#include <vector>

#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace layoutcore_test_support {

// ---- the engine log ----

inline std::vector<std::string>& capturedLog() {
    static std::vector<std::string> lines;
    return lines;
}

inline void captureLogLine(const char* line) {
    capturedLog().push_back(line ? line : "");
}

// Captures CCLog lines while it lives.
class LogCapture {
public:
    LogCapture() {
        capturedLog().clear();
        cocos2d::CCSetLogHandler(captureLogLine);
    }
    ~LogCapture() { cocos2d::CCSetLogHandler(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return capturedLog(); }
    void clear() { capturedLog().clear(); }
    bool contains(const std::string& line) const {
        for (const std::string& l : capturedLog())
            if (l == line) return true;
        return false;
    }
};

// ---- XML ----

inline bool parseXml(kdx_singlebyte::XmlParse& doc, const std::string& text) {
    return doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())) != nullptr;
}

// ---- the recording loader ----

// "construct", "init:E/T", "attach:E", "set:E/T", "after:E/T" with E the
// element's id (its `id`, else its `name`) and T the template's, "-" for none.
inline std::vector<std::string>& recordedSteps() {
    static std::vector<std::string> steps;
    return steps;
}

inline std::string elementId(kdx_singlebyte::XmlNode* element) {
    if (!element) return "-";
    kdx_singlebyte::XString id = element->FindAttribValue("id");
    if (id.IsEmpty()) id = element->FindAttribValue("name");
    return id.IsEmpty() ? std::string("?") : std::string(id.c_str());
}

inline kdx_singlebyte::XString attribElseTemplate(kdx_singlebyte::XmlNode* element, kdx_singlebyte::XmlNode* tmpl,
                                                  const char* name) {
    kdx_singlebyte::XString value = element ? element->FindAttribValue(name) : kdx_singlebyte::XString();
    if (value.IsEmpty() && tmpl) value = tmpl->FindAttribValue(name);
    return value;
}

class RecNode : public cocos2d::CCNode, public UITagProtocol {
public:
    RecNode() { recordedSteps().push_back("construct"); }

    void setParent(cocos2d::CCNode* parent) override {
        if (parent) recordedSteps().push_back("attach:" + id);
        cocos2d::CCNode::setParent(parent);
    }

    std::string id;
};

// A node class derived from the loader's own.
class RecSubNode : public RecNode {};

// Fails its init step for elements (or templates) with fail="init" and its
// after-children step with fail="after" or failAfter.
class RecordingLoader : public Tessarine::CXmlLoader {
public:
    static RecordingLoader* create() {
        RecordingLoader* loader = new RecordingLoader();
        loader->autorelease();
        return loader;
    }

    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<RecNode>(parent, this, element, tmpl, attach);
    }
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override {
        return createTypeNodeByXmlLoader<RecNode>(nullptr, this, element, tmpl, false);
    }
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        RecNode* rec = dynamic_cast<RecNode*>(node);
        if (!rec) {
            logWrongNodeType();
            return false;
        }
        rec->id = elementId(element);
        recordedSteps().push_back("init:" + elementId(element) + "/" + elementId(tmpl));
        const kdx_singlebyte::XString tag = attribElseTemplate(element, tmpl, "t");
        if (!tag.IsEmpty()) rec->setUITag(std::atoi(tag.c_str()));
        const kdx_singlebyte::XString zOrder = attribElseTemplate(element, tmpl, "zorder");
        if (!zOrder.IsEmpty()) rec->setUIZOrder(std::atoi(zOrder.c_str()));
        return attribElseTemplate(element, tmpl, "fail") != "init";
    }
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        (void)node;
        recordedSteps().push_back("set:" + elementId(element) + "/" + elementId(tmpl));
        return true;
    }
    bool isCreateChildBySelf() override { return ownChildren; }
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        recordedSteps().push_back("after:" + elementId(element) + "/" + elementId(tmpl));
        Tessarine::CXmlLoader::onAfterChildPrepared(node, element, tmpl);
        return !failAfter && attribElseTemplate(element, tmpl, "fail") != "after";
    }

    bool attach = true;
    bool ownChildren = false;
    bool failAfter = false;
};

// The ids of a node's RecNode children, in child order.
inline std::vector<std::string> childIds(cocos2d::CCNode* node) {
    std::vector<std::string> ids;
    if (!node || !node->getChildren()) return ids;
    for (unsigned int i = 0; i < node->getChildrenCount(); ++i) {
        RecNode* rec = dynamic_cast<RecNode*>(static_cast<cocos2d::CCNode*>(node->getChildren()->objectAtIndex(i)));
        ids.push_back(rec ? rec->id : std::string("?"));
    }
    return ids;
}

}  // namespace layoutcore_test_support

// The element loader base: its defaults, the default after-children step
// (colour, opacity, rotation), the button binding by handler name, and the
// `scene` loader, which keeps every default.

#include "ui/layout/XmlLoader.h"

#include <cstdlib>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/UIProtocols.h"
#include "ui/layout/UIXMLMgr.h"

namespace xmlloader_detail {

// The element's non-empty value, else the template's.
kdx_singlebyte::XString elementElseTemplate(kdx_singlebyte::XmlNode* element, kdx_singlebyte::XmlNode* tmpl,
                                            const char* name) {
    kdx_singlebyte::XString value = element->FindAttribValue(name);
    if (value.IsEmpty() && tmpl) value = tmpl->FindAttribValue(name);
    return value;
}

}  // namespace xmlloader_detail

namespace Tessarine {

cocos2d::CCNode* CXmlLoader::loadNodeFromXml(cocos2d::CCNode* /*parent*/, XmlNode* /*element*/,
                                             XmlNode* /*tmpl*/) {
    cocos2d::CCLog("Load Xml failed: no use loader for loadNodeFromXml");
    return nullptr;
}

cocos2d::CCNode* CXmlLoader::createNodeFromXml(XmlNode* /*element*/, XmlNode* /*tmpl*/) {
    cocos2d::CCLog("Load Xml failed: no use loader for createNodeFromXml");
    return nullptr;
}

bool CXmlLoader::setDataFromXml(cocos2d::CCNode* /*node*/, XmlNode* /*element*/, XmlNode* /*tmpl*/) {
    return true;
}

bool CXmlLoader::initFromXml(cocos2d::CCNode* /*node*/, XmlNode* /*element*/, XmlNode* /*tmpl*/) {
    return true;
}

bool CXmlLoader::isCreateChildBySelf() {
    return false;
}

bool CXmlLoader::onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) {
    if (!node) return true;
    if (cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(node))
        UIXMLMgr::sharedUIXMLMgr()->setRGBAProtocolFromXml(rgba, element, tmpl);
    if (element) {
        const kdx_singlebyte::XString rotate = xmlloader_detail::elementElseTemplate(element, tmpl, "rotate");
        if (!rotate.IsEmpty()) node->setRotation(static_cast<float>(std::atof(rotate.c_str())));
    }
    return true;
}

bool CXmlLoader::getCallBackFunc(const char* attrName, XmlNode* element, XmlNode* tmpl, cocos2d::CCNode* node,
                                 SelectorObject& out) {
    if (!attrName || !element || !node) return false;
    const kdx_singlebyte::XString handlerName = xmlloader_detail::elementElseTemplate(element, tmpl, attrName);
    if (handlerName.IsEmpty()) return false;

    // The nearest ancestor that knows the name; the node itself is never asked.
    bool found = false;
    for (cocos2d::CCNode* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        CallbackNodeProtocol* callbacks = dynamic_cast<CallbackNodeProtocol*>(ancestor);
        if (!callbacks) continue;
        cocos2d::SEL_MenuHandler handler = callbacks->getMenuSelectorFunc(handlerName.c_str());
        if (!handler) continue;
        out.target = ancestor;
        out.handler = handler;
        found = true;
        break;
    }
    // Otherwise the button silently does nothing when pressed.
    if (!found) cocos2d::CCLog("layout button \"%s\" has no handler", handlerName.c_str());

    if (cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node)) {
        const kdx_singlebyte::XString sound = xmlloader_detail::elementElseTemplate(element, tmpl, "ClickSound");
        item->setClickSound(sound.c_str());
    }
    return found;
}

void CXmlLoader::logWrongNodeType() {
    cocos2d::CCLog("read xml failed: cannot trans to requaired type");
}

CSceneXmlLoader* CSceneXmlLoader::create() {
    CSceneXmlLoader* loader = new CSceneXmlLoader();
    loader->autorelease();
    return loader;
}

}  // namespace Tessarine

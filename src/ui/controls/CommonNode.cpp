/*
 * Stores a colour and an opacity and copies a new value to the direct children that implement the
 * RGBA protocol. The value is pushed at the time of the call, so a child added later keeps its own
 * until the next setter call. The clicked variant adds a target and handler pair that is called
 * when a click event arrives.
 */
#include "ui/controls/CommonNode.h"

#include "cocos2d/CCArray.h"

namespace Tessarine {

namespace commonnode_detail {

// The children that take colour and opacity, one level down; a child that
// is a CommonNode passes the value on itself.
template <typename Apply>
void forEachRGBAChild(cocos2d::CCNode* node, Apply apply) {
    cocos2d::CCArray* children = node->getChildren();
    // The engine makes the child array when the first child is added, so a node without children
    // may have none.
    if (!children) return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(children->objectAtIndex(i));
        cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(child);
        if (rgba) apply(rgba);
    }
}

}  // namespace commonnode_detail

CommonNode::CommonNode() : m_tColor(cocos2d::ccc3(0, 0, 0)), m_cOpacity(0) {}

CommonNode::~CommonNode() {}

CommonNode* CommonNode::create() {
    CommonNode* node = new CommonNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    cocos2d::CCReleaseFailedInit(node);
    return nullptr;
}

const cocos2d::ccColor3B& CommonNode::getColor() {
    return m_tColor;
}

void CommonNode::setColor(const cocos2d::ccColor3B& color) {
    // A child may hand back a reference to our own colour: copy it first.
    const cocos2d::ccColor3B value = color;
    m_tColor = value;
    commonnode_detail::forEachRGBAChild(this, [&value](cocos2d::CCRGBAProtocol* child) { child->setColor(value); });
}

cocos2d::GLubyte CommonNode::getOpacity() {
    return m_cOpacity;
}

void CommonNode::setOpacity(cocos2d::GLubyte opacity) {
    m_cOpacity = opacity;
    commonnode_detail::forEachRGBAChild(this, [opacity](cocos2d::CCRGBAProtocol* child) { child->setOpacity(opacity); });
}

// The flag is neither stored nor passed on to the children, and the getter answers false.
void CommonNode::setOpacityModifyRGB(bool) {}

bool CommonNode::isOpacityModifyRGB() {
    return false;
}

CommonClickedNode::CommonClickedNode() : m_pListener(nullptr), m_pfnListenerHandler(nullptr) {}

void CommonClickedNode::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler) {
    // A null target or a null handler switches the click off. The target must outlive this node or
    // be cleared here first.
    m_pListener = target;
    m_pfnListenerHandler = handler;
}

unsigned int CommonClickedNode::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                                     cocos2d::CCTouch* touch) {
    // Taken before the handler runs, since a click may remove this node; nothing of it is read
    // afterwards.
    const unsigned int taken = event & getTouchFlags();
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && m_pListener && m_pfnListenerHandler)
        (m_pListener->*m_pfnListenerHandler)(this);
    return taken;
}

}  // namespace Tessarine

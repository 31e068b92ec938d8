#pragma once
// The three small mixins of layout nodes: the layout tag and z-order a node is
// attached with, and the by-name lookups of button and call-function handlers
// that the layout binding walks up the parent chain for.

#include "cocos2d/CCObject.h"

class UITagProtocol {
public:
    UITagProtocol() : uiTag(0), uiZOrder(0) {}

    virtual int getUITag() { return uiTag; }
    virtual int getUIZOrder() { return uiZOrder; }
    virtual void setUIZOrder(int zOrder) { uiZOrder = zOrder; }
    virtual void setUITag(int tag) { uiTag = tag; }

protected:
    // Never deleted through the mixin.
    ~UITagProtocol() = default;

    int uiTag;
    int uiZOrder;
};

class CallbackNodeProtocol {
public:
    // The menu handler of that name on this node, or null to leave the name
    // to an ancestor.
    virtual cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) = 0;

protected:
    ~CallbackNodeProtocol() = default;
};

class ActionCallbackProtocol {
public:
    // The call-function handler of that name on this node, or null.
    virtual cocos2d::SEL_CallFunc getActionCallBackFunc(const char* name) = 0;

protected:
    ~ActionCallbackProtocol() = default;
};

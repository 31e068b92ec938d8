#pragma once
// The plain layout container: a node that takes colour and opacity and hands
// them one level down to its children that take them too. CommonClickedNode
// adds a click listener for list cells.

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonNode : public cocos2d::CCNode, public UITagProtocol, public cocos2d::CCRGBAProtocol {
public:
    CommonNode();
    ~CommonNode() override;

    static CommonNode* create();

    const cocos2d::ccColor3B& getColor() override;
    void setColor(const cocos2d::ccColor3B& color) override;
    GLubyte getOpacity() override;
    void setOpacity(GLubyte opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

protected:
    cocos2d::ccColor3B m_tColor;
    GLubyte m_cOpacity;
};

class CommonClickedNode : public CommonNode {
public:
    CommonClickedNode();

    // target is not retained.
    virtual void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    cocos2d::CCObject* m_pListener;
    cocos2d::SEL_CallFuncN m_pfnListenerHandler;
};

}  // namespace Tessarine

#pragma once
// Element loaders: one stateless loader per layout element type makes, fills
// and finishes the nodes of that type. Every layout node comes into being in
// one order: construct, init (detached), attach with the layout z-order and
// tag, set (attached, so parent and sibling references resolve), the children,
// then the after-children step.

#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"

namespace Tessarine {

// The handler a button is bound to: found on `target` (not retained).
struct SelectorObject {
    cocos2d::CCObject* target = nullptr;
    cocos2d::SEL_MenuHandler handler = nullptr;
};

class CXmlLoader : public cocos2d::CCObject {
public:
    typedef kdx_singlebyte::XmlNode XmlNode;

    // Make, init, attach and fill the node of the element. Base: null.
    virtual cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl);
    // The same without a parent. Base: null.
    virtual cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl);
    // Apply the element to an attached node. Base: true.
    virtual bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);
    // Initialise a new, detached node. Base: true.
    virtual bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);
    // True when the loader builds the element's children itself.
    virtual bool isCreateChildBySelf();
    // After the children: colour, opacity and rotation. Base: true.
    virtual bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl);

    // Construct a T, init it, autorelease it, attach it (when add and a
    // parent are given) with its layout z-order and tag, then set it.
    template <class T>
    static T* createTypeNodeByXmlLoader(cocos2d::CCNode* parent, CXmlLoader* loader, XmlNode* element,
                                        XmlNode* tmpl, bool add);

    // Binds a button by the handler name in attribute `attrName` to the
    // nearest ancestor (never the node itself) that knows it; stores the
    // ClickSound on menu items. True when a handler was found.
    static bool getCallBackFunc(const char* attrName, XmlNode* element, XmlNode* tmpl, cocos2d::CCNode* node,
                                SelectorObject& out);

    // The message every loader step logs for a missing or wrong node.
    static void logWrongNodeType();
};

template <class T>
T* CXmlLoader::createTypeNodeByXmlLoader(cocos2d::CCNode* parent, CXmlLoader* loader, XmlNode* element,
                                         XmlNode* tmpl, bool add) {
    if (!loader || !element) return nullptr;
    T* node = new T();
    if (!loader->initFromXml(node, element, tmpl)) {
        cocos2d::CCLog("read xml failed: createTypeNodeByXmlLoader");
        cocos2d::CCReleaseFailedInit(node);
        return nullptr;
    }
    node->autorelease();
    if (parent && add) parent->addChild(node, node->getUIZOrder(), node->getUITag());
    loader->setDataFromXml(node, element, tmpl);
    return node;
}

// ---- built-in loaders ----

// `scene`: every step is the base default.
class CSceneXmlLoader : public CXmlLoader {
public:
    static CSceneXmlLoader* create();
};

// `node` -> CommonNode.
class CNodeXmlLoader : public CXmlLoader {
public:
    static CNodeXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `layer` -> CommonLayer; the after-children step is initAfterCreate().
class CLayerXmlLoader : public CXmlLoader {
public:
    static CLayerXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `label` -> CTTFLabel; stores the layout colour after the children.
class CLabelXmlLoader : public CXmlLoader {
public:
    static CLabelXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `clip_layer` -> CommonClipLayer.
class CClipLayerXmlLoader : public CXmlLoader {
public:
    static CClipLayerXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `scrolllayer` -> CommonScrollLayer; builds its scrolled content itself
// from its first `child` element.
class CScrollLayerXmlLoader : public CXmlLoader {
public:
    static CScrollLayerXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool isCreateChildBySelf() override;
    // Makes the element's first `child` the scroll view's container, with
    // its own subtree; false (logged) when there is no content to make.
    bool createChildFromXml(cocos2d::CCNode* node, XmlNode* element);
};

// `linear_layout` -> LinearLayoutLayer; lays the children out after them.
class CLinearLayoutLayerXmlLoader : public CXmlLoader {
public:
    static CLinearLayoutLayerXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `menu` -> CMenuFrame; aligns its items after the children.
class CMenuXmlLoader : public CXmlLoader {
public:
    static CMenuXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `wheel_scroll` -> WheelScroll; its cells are templates named by the
// `add_unit` elements.
class CWheelScrollXmlLoader : public CXmlLoader {
public:
    static CWheelScrollXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool onAfterChildPrepared(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `particle` -> CommonNode holding a particle effect.
class CParticleXmlLoader : public CXmlLoader {
public:
    static CParticleXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `bmplabel` -> CBMPLabel; needs its bitmap font.
class CBMPLabelXmlLoader : public CXmlLoader {
public:
    static CBMPLabelXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `talk_label` -> CTalkLabel (typewriter text).
class CTalkLabelXmlLoader : public CXmlLoader {
public:
    static CTalkLabelXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `roll_label` -> CRollLabel (marquee); only built into a parent, and reads
// its own attributes from the element alone.
class CRollLabelXmlLoader : public CXmlLoader {
public:
    static CRollLabelXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `loading_tips` -> CLoadingTips; only built into a parent, element-only
// attributes.
class CLoadingTipsXmlLoader : public CXmlLoader {
public:
    static CLoadingTipsXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `textfield` -> CTextField with its inner CTTFTextField.
class CTextFieldXmlLoader : public CXmlLoader {
public:
    static CTextFieldXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `sprite` -> CommonSprite; `.tpxml` files are animations.
class CSpriteXmlLoader : public CXmlLoader {
public:
    static CSpriteXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    // Whether the file's extension is "tpxml", letter case ignored.
    static bool isAnimationFile(const char* path);
};

// `sprite9` -> CommonSprite9; without bg9Img an empty node.
class CSprite9XmlLoader : public CXmlLoader {
public:
    static CSprite9XmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    cocos2d::CCNode* createNodeFromXml(XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `progress` -> CProgressTimer; only built into a parent, element-only
// attributes; a new size stretches the bar image.
class CProgressTimerXmlLoader : public CXmlLoader {
public:
    static CProgressTimerXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `btn` -> ImageButton; only built into a parent.
class CButtonXmlLoader : public CXmlLoader {
public:
    static CButtonXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `lbbtn` -> CMenuTTFLabel around a label made by the `label` loader; only
// built into a parent.
class CLabelBtnXmlLoader : public CXmlLoader {
public:
    static CLabelBtnXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

// `cmdbtn` -> CommandButton; only built into a parent.
class CCmdBtnXmlLoader : public CXmlLoader {
public:
    static CCmdBtnXmlLoader* create();
    cocos2d::CCNode* loadNodeFromXml(cocos2d::CCNode* parent, XmlNode* element, XmlNode* tmpl) override;
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
    bool setDataFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override;
};

}  // namespace Tessarine

#pragma once
// The red dot that marks a button or cell as having news. It attaches itself
// to its host (tag 99887766, one above the host's z-order) near the host's
// top-right corner, where the host's shape leaves room for it.

#include "cocos2d/CCNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// Where the dot sits on its host.
enum CtrlShape : unsigned int {
    // 35 left of and 28 below the top-right corner.
    CtrlShape_Inset = 1,
    // 5 left of and 5 below the top-right corner.
    CtrlShape_Corner = 2,
};

class NotifyRedPoint : public cocos2d::CCNode, public UITagProtocol {
public:
    static constexpr int kRedPointTag = 99887766;

    NotifyRedPoint();
    ~NotifyRedPoint() override;

    static NotifyRedPoint* create();

    // False for a null host or a shape other than 1 or 2. Otherwise keeps
    // both, places itself, joins the host and shows itself.
    bool initialization(cocos2d::CCNode* host, CtrlShape shape);
    // Places the dot in the host's space by the shape.
    void _setPosition();

    cocos2d::CCNode* getHost() const { return host; }
    CtrlShape getShape() const { return shape; }

protected:
    // Not retained: the dot is the host's child.
    cocos2d::CCNode* host;
    CtrlShape shape;
};

}  // namespace Tessarine

#pragma once
// A layer that lines its children up and takes their extent as its size:
// a row, a column, rows wrapping at the layer's width or columns wrapping at
// its height. The first child sits at the top; a changed child list, size or
// direction is laid out again before the next frame is drawn.

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class LinearLayoutLayer : public cocos2d::CCLayer, public UITagProtocol {
public:
    // The engine's scroll-view direction values.
    enum {
        kDirectionRow = 0,          // one row, left to right
        kDirectionColumn = 1,       // one column, top to bottom
        kDirectionWrapRows = -1,    // rows wrapping at the layer's width
        kDirectionWrapColumns = 2,  // columns wrapping at the layer's height
    };

    LinearLayoutLayer();
    ~LinearLayoutLayer() override;

    static LinearLayoutLayer* create();

    // Marks the layout dirty when d is new. Values outside the four place no child.
    virtual void setDirection(int d);
    int getDirection() const { return direction; }
    // Lays the children out now and sizes the layer to them.
    virtual void Relayout();

    // Marks the layout dirty when the size changes; the wrapping directions
    // wrap at this size.
    void setContentSize(const cocos2d::CCSize& size) override;

    using cocos2d::CCLayer::addChild;
    void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
    using cocos2d::CCLayer::removeChild;
    void removeChild(cocos2d::CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // A dirty layout (or a changed child order) is redone first.
    void sortAllChildren() override;

    // Gap after each child along the flow, and between wrapped rows (height)
    // or wrapped columns (width).
    cocos2d::CCSize spacing;
    // A relayout is due.
    bool layoutDirty;

protected:
    int direction;
};

}  // namespace Tessarine

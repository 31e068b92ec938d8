#include "ui/controls/LinearLayoutLayer.h"

#include <algorithm>
#include <vector>

namespace Tessarine {

namespace linearlayoutlayer_detail {

struct Placed {
    cocos2d::CCNode* node;
    float x;
    float y;
    float height;
};

}  // namespace linearlayoutlayer_detail

LinearLayoutLayer::LinearLayoutLayer() : spacing(0.0f, 0.0f), layoutDirty(false), direction(kDirectionColumn) {}

LinearLayoutLayer::~LinearLayoutLayer() {}

LinearLayoutLayer* LinearLayoutLayer::create() {
    LinearLayoutLayer* layer = new LinearLayoutLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void LinearLayoutLayer::setDirection(int d) {
    if (d == direction) return;
    direction = d;
    layoutDirty = true;
}

void LinearLayoutLayer::setContentSize(const cocos2d::CCSize& size) {
    const cocos2d::CCSize& current = getContentSize();
    if (size.width != current.width || size.height != current.height) layoutDirty = true;
    cocos2d::CCLayer::setContentSize(size);
}

void LinearLayoutLayer::addChild(cocos2d::CCNode* child, int zOrder, int tag) {
    layoutDirty = true;
    cocos2d::CCLayer::addChild(child, zOrder, tag);
}

void LinearLayoutLayer::removeChild(cocos2d::CCNode* child, bool cleanup) {
    layoutDirty = true;
    cocos2d::CCLayer::removeChild(child, cleanup);
}

void LinearLayoutLayer::removeAllChildrenWithCleanup(bool cleanup) {
    layoutDirty = true;
    cocos2d::CCLayer::removeAllChildrenWithCleanup(cleanup);
}

void LinearLayoutLayer::sortAllChildren() {
    if (layoutDirty || m_bReorderChildDirty) Relayout();
    cocos2d::CCNode::sortAllChildren();
}

void LinearLayoutLayer::Relayout() {
    using linearlayoutlayer_detail::Placed;
    layoutDirty = false;
    const cocos2d::CCSize limit = getContentSize();
    float x = 0.0f, y = 0.0f;
    // The extent of the whole layout.
    float ew = 0.0f, eh = 0.0f;
    // The height of the current wrapped row, the width of the current wrapped column.
    float lineHeight = 0.0f, lineWidth = 0.0f;

    int mode = direction;
    if (mode == kDirectionWrapRows && limit.width <= 0.0f) mode = kDirectionRow;
    if (mode == kDirectionWrapColumns && limit.height <= 0.0f) mode = kDirectionColumn;

    std::vector<Placed> placed;
    if (m_pChildren) {
        // In the order of the child array: the order of adding until the z-sort.
        const std::vector<cocos2d::CCObject*> children = m_pChildren->items();
        placed.reserve(children.size());
        for (cocos2d::CCObject* object : children) {
            cocos2d::CCNode* child = static_cast<cocos2d::CCNode*>(object);
            child->setAnchorPoint(cocos2d::CCPointZero);
            const cocos2d::CCSize size = child->getContentSize();
            const float cw = size.width, ch = size.height;
            Placed p = {child, x, y, ch};
            switch (mode) {
                case kDirectionRow:
                    p.x = x;
                    p.y = y;
                    x += cw;
                    ew = x;
                    eh = std::max(eh, ch);
                    x += spacing.width;
                    break;
                case kDirectionColumn:
                    p.x = x;
                    p.y = y;
                    y += ch;
                    ew = std::max(ew, cw);
                    eh = y;
                    y += spacing.height;
                    break;
                case kDirectionWrapRows:
                    // The first child of a row stays in it, however wide.
                    if (x > 0.0f && x + cw > limit.width) {
                        y += lineHeight + spacing.height;
                        x = 0.0f;
                        lineHeight = 0.0f;
                    }
                    p.x = x;
                    p.y = y;
                    x += cw;
                    ew = std::max(ew, x);
                    lineHeight = std::max(lineHeight, ch);
                    // Every row counts, so the layer is as tall as all of them.
                    eh = std::max(eh, y + lineHeight);
                    x += spacing.width;
                    break;
                case kDirectionWrapColumns:
                    if (y > 0.0f && y + ch > limit.height) {
                        x += lineWidth + spacing.width;
                        y = 0.0f;
                        lineWidth = 0.0f;
                    }
                    p.x = x;
                    p.y = y;
                    y += ch;
                    lineWidth = std::max(lineWidth, cw);
                    ew = std::max(ew, x + lineWidth);
                    eh = std::max(eh, y);
                    y += spacing.height;
                    break;
                default:
                    // Not a direction: the child stays where it is (the flip still moves it).
                    p.x = child->getPositionX();
                    p.y = child->getPositionY();
                    break;
            }
            placed.push_back(p);
        }
    }

    // The plain node setter: the new size must not mark the layout dirty again.
    cocos2d::CCNode::setContentSize(cocos2d::CCSize(ew, eh));
    // First child at the top.
    for (const Placed& p : placed) p.node->setPosition(cocos2d::CCPoint(p.x, eh - p.y - p.height));
}

}  // namespace Tessarine

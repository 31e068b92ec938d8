/*
 * Draws a layer's children under a GL scissor rectangle and restores the previous scissor
 * afterwards. visit wraps the normal node drawing between beginScissor and endScissor, and the
 * returned state carries the enclosing rectangle from one to the other. Calls must nest, the last
 * clip begun being the first ended. Drawing is batched, so the queue is flushed before each change
 * of the scissor.
 */
#include "ui/controls/CommonClipLayer.h"

#include <algorithm>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/ccGLStateCache.h"

namespace Tessarine {

CommonClipLayer::CommonClipLayer() {
    setTouchFlags(kDefaultTouchFlags);
}

CommonClipLayer::~CommonClipLayer() {}

CommonClipLayer* CommonClipLayer::create() {
    CommonClipLayer* layer = new CommonClipLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void CommonClipLayer::visit() {
    if (!isVisible()) return;
    // The rectangle ignores the scale on purpose: layouts size clip layers
    // in unscaled points.
    const cocos2d::CCPoint origin = convertToWorldSpace(cocos2d::CCPointZero);
    const cocos2d::CCSize& size = getContentSize();
    const ScissorState state = beginScissor(cocos2d::CCRect(origin.x, origin.y, size.width, size.height));
    cocos2d::CCNode::visit();
    endScissor(state);
}

CommonClipLayer::ScissorState CommonClipLayer::beginScissor(const cocos2d::CCRect& rect) {
    ScissorState state;
    // The state returned here is inactive, so the matching endScissor does nothing and the
    // children are still visited.
    if (!cocos2d::ccGLIsAvailable()) return state;
    cocos2d::CCEGLView* view = cocos2d::CCDirector::sharedDirector()->getOpenGLView();
    if (!view) return state;
    // What is queued was drawn before the clip starts.
    cocos2d::ccGLFlushBatch();
    state.active = true;
    state.outerEnabled = view->isScissorEnabled();
    if (state.outerEnabled) {
        // A clip inside a clip shows only what both show.
        state.outer = view->getScissorRect();
        // The overlap runs from the larger minimum to the smaller maximum. An outer x range of 0
        // to 100 with a rectangle from 80 to 150 leaves 80 to 100, width 20; one from 120 to 150
        // would give -20, which the clamp below turns into an empty clip.
        const float x0 = std::max(rect.getMinX(), state.outer.getMinX());
        const float y0 = std::max(rect.getMinY(), state.outer.getMinY());
        const float x1 = std::min(rect.getMaxX(), state.outer.getMaxX());
        const float y1 = std::min(rect.getMaxY(), state.outer.getMaxY());
        view->setScissorInPoints(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    } else {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    }
    return state;
}

void CommonClipLayer::endScissor(const ScissorState& state) {
    if (!state.active || !cocos2d::ccGLIsAvailable()) return;
    // What the children queued belongs inside the clip.
    cocos2d::ccGLFlushBatch();
    cocos2d::CCEGLView* view = cocos2d::CCDirector::sharedDirector()->getOpenGLView();
    // The test stays on when going back to an outer clip; it is switched off only when this clip
    // had switched it on or the view is gone.
    if (state.outerEnabled && view) {
        view->setScissorInPoints(state.outer.origin.x, state.outer.origin.y, state.outer.size.width,
                                 state.outer.size.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

}  // namespace Tessarine

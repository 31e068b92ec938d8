#pragma once
// A scroll view that shows the top of its content: every change of the
// content size scrolls back to the content's top edge.

#include "cocos2d/CCGeometry.h"
#include "extensions/CCScrollView.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CommonScrollLayer : public cocos2d::extension::CCScrollView, public UITagProtocol {
public:
    CommonScrollLayer();
    ~CommonScrollLayer() override;

    // A 200 x 200 view, as the engine's scroll view makes it.
    static CommonScrollLayer* create();
    static CommonScrollLayer* create(const cocos2d::CCSize& viewSize);

    // The container's size; then, when there is a container, the top of the
    // content is scrolled into view.
    void setContentSize(const cocos2d::CCSize& size) override;
    // Offset (0, view height - content height), without animation: a taller
    // content shows its top edge, a shorter one sits at the view's top.
    void updateDefaultOffset();
};

}  // namespace Tessarine

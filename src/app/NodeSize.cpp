/*
 * Resizes a node's tagged background child by the node's own size change, keeping the difference
 * between the two.
 */
#include "app/NodeSize.h"

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCNode.h"

namespace Tessarine {
namespace NodeUtil {

bool updateBgImageSize(cocos2d::CCNode* node, const cocos2d::CCSize& oldSize, int tag) {
    if (!node) return false;
    if (cocos2d::CCNode* image = node->getChildByTag(tag)) {
        const cocos2d::CCSize& now = node->getContentSize();
        const cocos2d::CCSize& had = image->getContentSize();
        // A node grown from 100 to 130 wide takes a 110 wide image to 140.
        image->setContentSize(
            cocos2d::CCSize(had.width + now.width - oldSize.width, had.height + now.height - oldSize.height));
    }
    return true;
}

}  // namespace NodeUtil
}  // namespace Tessarine

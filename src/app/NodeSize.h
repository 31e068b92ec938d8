#pragma once
// Node helpers the model's drawing shares with the screens.

namespace cocos2d {
class CCNode;
class CCSize;
}  // namespace cocos2d

namespace Tessarine {
namespace NodeUtil {

// The background child of that tag grows by what node grew since oldSize.
// False only without a node.
bool updateBgImageSize(cocos2d::CCNode* node, const cocos2d::CCSize& oldSize, int tag);

}  // namespace NodeUtil
}  // namespace Tessarine

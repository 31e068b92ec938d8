#pragma once
// The root of a node tree that the director runs: centred anchor that the
// position ignores, and the size of the window.

#include "cocos2d/CCNode.h"

namespace cocos2d {

class CCScene : public CCNode {
public:
    CCScene();
    ~CCScene() override;
    bool init() override;
    static CCScene* create(void);
};

}  // namespace cocos2d

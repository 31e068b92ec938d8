/*
 * A node that takes the director's window size as its content size; its anchor is the centre, but
 * its position is set regardless of that anchor.
 */
#include "cocos2d/CCScene.h"

#include "cocos2d/CCDirector.h"

namespace cocos2d {

CCScene::CCScene() {
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene::~CCScene() {}

bool CCScene::init() {
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

CCScene* CCScene::create() {
    CCScene* scene = new CCScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    CCReleaseFailedInit(scene);
    return nullptr;
}

}  // namespace cocos2d

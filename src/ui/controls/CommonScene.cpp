#include "ui/controls/CommonScene.h"

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {

namespace commonscene_detail {

const float kPurgeDelaySeconds = 3.0f;

}  // namespace commonscene_detail

CommonScene::CommonScene() : skipPurgeOnExit(false), backScene(nullptr) {
    for (int i = 0; i < GLSLC_Count; ++i) layers[i] = nullptr;
}

CommonScene::~CommonScene() {}

CommonScene* CommonScene::create() {
    CommonScene* scene = new CommonScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

void CommonScene::onNetEvent(int kind, int code) {}

bool CommonScene::initFromXml(kdx_singlebyte::XmlNode* node) {
    if (!cocos2d::CCScene::init()) return false;
    CXmlLoader* loader = UIXMLMgr::sharedUIXMLMgr()->getXmlLoader("scene");
    if (!loader) return false;
    return loader->initFromXml(this, node, nullptr);
}

int CommonScene::getSceneTag() {
    return 0;
}

bool CommonScene::initBackScene(const char* sceneFile, bool flag) {
    if (!sceneFile) return false;
    // Left open: building the town scene (create it with flag, attach it to
    // this node, load sceneFile) comes with the map scene classes.
    return false;
}

void CommonScene::onEnter() {
    cocos2d::CCScene::onEnter();
    // Left open: the back scene's onEnter, once there can be one.
}

void CommonScene::onExit() {
    // Left open: the back scene's onExit, once there can be one.
    cocos2d::CCScene::onExit();
    if (!skipPurgeOnExit) DelayRemoveUnusedTextures();
}

void CommonScene::cleanup() {
    // Left open: the back scene's onExit, detach and release, once there can be one.
    cocos2d::CCScene::cleanup();
}

// ---- delayed purge ----

__DelayRemoveUnusedTextures::__DelayRemoveUnusedTextures() : done(false) {}

void __DelayRemoveUnusedTextures::update(float dt) {
    // The timer calls twice (after the delay, then on the next tick).
    if (done) return;
    done = true;
    if (AppDelegate* app = sharedAppDelegate()) app->PurgeCachedData();
}

void DelayRemoveUnusedTextures() {
    __DelayRemoveUnusedTextures* purge = new __DelayRemoveUnusedTextures();
    // The scheduler holds it while it is scheduled.
    purge->autorelease();
    cocos2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(__DelayRemoveUnusedTextures::update), purge, 0.0f, 1, commonscene_detail::kPurgeDelaySeconds,
        false);
}

}  // namespace Tessarine

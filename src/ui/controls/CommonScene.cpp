#include "ui/controls/CommonScene.h"

#include "app/AppDelegate.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"
#include "map/SceneWithRole.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

namespace Tessarine {

namespace commonscene_detail {

const float kPurgeDelaySeconds = 3.0f;

}  // namespace commonscene_detail

CommonScene::CommonScene() : skipPurgeOnExit(false), backScene(nullptr) {
    for (int i = 0; i < GLSLC_Count; ++i) layers[i] = nullptr;
}

CommonScene::~CommonScene() {
    // A scene dropped without cleanup still takes the back scene's layers out of itself.
    releaseBackScene();
}

CommonScene* CommonScene::create() {
    CommonScene* scene = new CommonScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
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
    releaseBackScene();
    backScene.CreateInstance(flag);
    backScene->AttachScene(this);
    if (backScene->LoadScene(kdx_singlebyte::XString(sceneFile))) return true;
    releaseBackScene();
    return false;
}

void CommonScene::releaseBackScene() {
    if (!backScene) return;
    backScene->DetachScene();
    // Letting go of it takes its layers' nodes out of this node.
    backScene = nullptr;
}

void CommonScene::onEnter() {
    cocos2d::CCScene::onEnter();
    if (backScene) backScene->onEnter();
}

void CommonScene::onExit() {
    if (backScene) backScene->onExit();
    cocos2d::CCScene::onExit();
    if (!skipPurgeOnExit) DelayRemoveUnusedTextures();
}

void CommonScene::cleanup() {
    // A replaced scene has run onExit already; the back scene hears it twice.
    if (backScene) backScene->onExit();
    releaseBackScene();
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

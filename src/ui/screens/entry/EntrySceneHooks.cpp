#include "ui/screens/entry/EntrySceneHooks.h"

#include "base/XString.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "ui/controls/CommonScene.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/entry/ServerConnectionScene.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

EntrySceneHooks& EntrySceneHooks::shared() {
    static EntrySceneHooks hooks;
    return hooks;
}

cocos2d::CCScene* EntrySceneHooks::createLoginScene() {
    return LoginScene::create();
}

cocos2d::CCScene* EntrySceneHooks::createServerSelectScene() {
    return ServerConnectionScene::create();
}

cocos2d::CCScene* EntrySceneHooks::createRoleCreationScene() {
    return RoleCreationScene::create();
}

cocos2d::CCScene* EntrySceneHooks::createNewbieComicScene() {
    return NewbieComicScene::create();
}

bool EntrySceneHooks::showLoadingScreen(const KDX::Delegate<bool(int&, int&)>& onLoaded) {
    LoadingLayer* loading = LoadingLayer::create(nullptr, 0, nullptr);
    if (!loading) return false;
    loading->m_LoadedEvent += onLoaded;
    return true;
}

bool EntrySceneHooks::showLoadingScreenOn(cocos2d::CCScene* scene, const KDX::Delegate<bool(int&, int&)>& onLoaded) {
    if (!scene) return false;
    LoadingLayer* loading = LoadingLayer::create(nullptr, 0, scene);
    if (!loading) return false;
    loading->m_LoadedEvent += onLoaded;
    return true;
}

bool EntrySceneHooks::getLeadHeroHitY(QMHeroUnit* hero, float& hitY) {
    ActionShape* shape = hero ? hero->GetActionShape() : nullptr;
    if (!shape) return false;
    hitY = shape->GetHitY();
    return true;
}

void EntrySceneHooks::prepareLoadScene(const char* sceneFile) {
    if (!sceneFile) return;
    // The name comes from the server: nothing outside the scene folder is read.
    const kdx_singlebyte::XString path(sceneFile);
    if (!Scene::IsSceneFolderPath(path)) return;
    Scene::PrepareLoadScene(path);
}

bool EntrySceneHooks::isCommonScene(cocos2d::CCScene* scene) {
    return dynamic_cast<CommonScene*>(scene) != nullptr;
}

void EntrySceneHooks::onNetEvent(cocos2d::CCScene* scene, int kind, int code) {
    if (CommonScene* common = dynamic_cast<CommonScene*>(scene)) common->onNetEvent(kind, code);
}

}  // namespace Tessarine

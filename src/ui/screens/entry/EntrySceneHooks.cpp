/*
 * Connects scene-switching code that knows scenes just by base pointer to the concrete entry
 * screens. AddSceneCreators fills the creator slots, and the other hooks are called later with a
 * scene, dialog or hero. The scene hooks find their target by dynamic_cast, so a call that arrives
 * after the scene has changed does nothing. The one state kept here is the shared instance;
 * loading and download completions are handed on to the layers that run them.
 */
#include "ui/screens/entry/EntrySceneHooks.h"

#include "app/AssembleManager.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "ui/controls/CommonScene.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/DownloadAssembleLayer.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/entry/ServerConnectionScene.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

// Built on the first call and kept until the program ends, so callers may hold the reference.
EntrySceneHooks& EntrySceneHooks::shared() {
    static EntrySceneHooks hooks;
    return hooks;
}

namespace {

cocos2d::CCScene* CreateLoginScene() {
    return LoginScene::create();
}

cocos2d::CCScene* CreateServerSelectScene() {
    return ServerConnectionScene::create();
}

cocos2d::CCScene* CreateRoleCreationScene() {
    return RoleCreationScene::create();
}

cocos2d::CCScene* CreateNewbieComicScene() {
    return NewbieComicScene::create();
}

// A null scene: the running one.
bool ShowLoadingScreen(cocos2d::CCScene* scene, const SceneCreators::LoadedDelegate& onLoaded) {
    // The null text becomes an empty string and the 0 is ignored by create, which also remembers
    // the new layer as the current loading screen.
    LoadingLayer* loading = LoadingLayer::create(nullptr, 0, scene);
    if (!loading) return false;
    // Attaching after create is early enough, because the event fires from the layer's update once
    // loading is done. When create fails, onLoaded is never attached and the false result is the
    // caller's one sign of it.
    loading->m_LoadedEvent += onLoaded;
    return true;
}

// Null both for a null scene and for one of another type, which turns the login refreshes into
// no-ops.
LoginScene* RunningLogin(cocos2d::CCScene* running) {
    return dynamic_cast<LoginScene*>(running);
}

}  // namespace

void EntrySceneHooks::AddSceneCreators(SceneCreators& creators) {
    creators.login = SceneCreators::EntryCreator(&CreateLoginScene);
    creators.serverSelect = SceneCreators::EntryCreator(&CreateServerSelectScene);
    creators.roleCreation = SceneCreators::EntryCreator(&CreateRoleCreationScene);
    creators.newbieComic = SceneCreators::EntryCreator(&CreateNewbieComicScene);
    creators.loading = &ShowLoadingScreen;
}

void EntrySceneHooks::refreshServerSelectList(cocos2d::CCScene* running) {
    if (ServerConnectionScene* select = dynamic_cast<ServerConnectionScene*>(running)) select->updateServerList();
}

void EntrySceneHooks::refreshLoginServerButton(cocos2d::CCScene* running) {
    LoginScene* login = RunningLogin(running);
    if (CLoginLayer* layer = login ? login->getLoginLayer() : nullptr) layer->updateServerBtn();
}

void EntrySceneHooks::refreshLoginLayer(cocos2d::CCScene* running) {
    LoginScene* login = RunningLogin(running);
    if (CLoginLayer* layer = login ? login->getLoginLayer() : nullptr) layer->updateData();
}

void EntrySceneHooks::roleCreationFailed(cocos2d::CCScene* roleCreationScene) {
    RoleCreationScene* scene = dynamic_cast<RoleCreationScene*>(roleCreationScene);
    if (RoleCreationLayer* layer = scene ? scene->getRoleCreationLayer() : nullptr) layer->OnCreateFailReturn();
}

DownloadAssembleLayer* EntrySceneHooks::createDownloadAssembleLayer(cocos2d::CCNode* parent) {
    const char* path = DownloadAssembleLayer::kLayoutPath;
    DownloadAssembleLayer* dialog =
        parent ? UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<DownloadAssembleLayer>(path, parent)
               : nullptr;
    // A null parent also ends here, so the log line alone does not prove that the layout failed to
    // load.
    if (!dialog) cocos2d::CCLog("CMainGameLayer::createLayer() failed: cannot create Layer by path[%s]", path);
    return dialog;
}

int EntrySceneHooks::startAssembleDownload(
    DownloadAssembleLayer* dialog, AssembleManager& manager, const char* packKey,
    const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>& completion) {
    // With no dialog there is nothing to show progress or carry the completion, so the base class
    // handles the request.
    if (!dialog) return AppSceneHooks::startAssembleDownload(dialog, manager, packKey, completion);
    // Set before the download starts, so that no progress report can reach a dialog without its
    // completion.
    dialog->setCompletion(completion);
    const int result = manager.DownloadAssemble(packKey, dialog->getProgressDelegate());
    // The dialog is taken away rather than hidden: a hidden one would stay on
    // its parent for good.
    if (result != 0) dialog->removeFromParentAndCleanup(true);
    // After a non-zero result the dialog has left its parent and may already be destroyed; callers
    // must not touch it unless they hold their own reference.
    return result;
}

// hitY is written only when the result is true; otherwise the caller's value stays as it was.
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

// An event that arrives while another kind of scene runs is dropped, not queued.
void EntrySceneHooks::onNetEvent(cocos2d::CCScene* scene, int kind, int code) {
    if (CommonScene* common = dynamic_cast<CommonScene*>(scene)) common->onNetEvent(kind, code);
}

}  // namespace Tessarine

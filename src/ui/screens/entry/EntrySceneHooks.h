#pragma once
// The entry screens as the application's scene switches see them: the
// creators of the login, server selection, role creation and intro comic
// scenes and of the loading screen, which the shell registers; the entry
// screens' refreshes and the pack download dialog; connection events to the
// running common scene; the map's preloading of a scene file and the lead
// hero's hit height. The main scene and its layers are not among them: those
// keep the plain defaults.
#include "app/AppDelegate.h"
#include "app/SceneCreators.h"

namespace Tessarine {

class EntrySceneHooks : public AppSceneHooks {
public:
    // The one instance the shell installs (AppDelegate::setSceneHooks).
    static EntrySceneHooks& shared();

    // LoginScene, ServerConnectionScene, RoleCreationScene, NewbieComicScene
    // and LoadingLayer as the creators of their slots.
    static void AddSceneCreators(SceneCreators& creators);

    void refreshServerSelectList(cocos2d::CCScene* running) override;
    void refreshLoginServerButton(cocos2d::CCScene* running) override;
    void refreshLoginLayer(cocos2d::CCScene* running) override;
    void roleCreationFailed(cocos2d::CCScene* roleCreationScene) override;
    DownloadAssembleLayer* createDownloadAssembleLayer(cocos2d::CCNode* parent) override;
    int startAssembleDownload(DownloadAssembleLayer* dialog, AssembleManager& manager, const char* packKey,
                              const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>& completion) override;
    bool getLeadHeroHitY(QMHeroUnit* hero, float& hitY) override;
    void prepareLoadScene(const char* sceneFile) override;
    bool isCommonScene(cocos2d::CCScene* scene) override;
    void onNetEvent(cocos2d::CCScene* scene, int kind, int code) override;
};

}  // namespace Tessarine

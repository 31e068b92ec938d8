#pragma once
// The application's scene switches build the real entry screens: the login,
// server selection, role creation and intro comic scenes and the loading
// screen; connection events go to the running common scene; the map answers
// the preloading of a scene file and the lead hero's hit height. The main
// scene and its layers are not among them: those keep the plain defaults.
#include "app/AppDelegate.h"

namespace Tessarine {

class EntrySceneHooks : public AppSceneHooks {
public:
    // The one instance the shell installs (AppDelegate::setSceneHooks).
    static EntrySceneHooks& shared();

    cocos2d::CCScene* createLoginScene() override;
    cocos2d::CCScene* createServerSelectScene() override;
    cocos2d::CCScene* createRoleCreationScene() override;
    cocos2d::CCScene* createNewbieComicScene() override;
    bool showLoadingScreen(const KDX::Delegate<bool(int&, int&)>& onLoaded) override;
    bool showLoadingScreenOn(cocos2d::CCScene* scene, const KDX::Delegate<bool(int&, int&)>& onLoaded) override;
    bool getLeadHeroHitY(QMHeroUnit* hero, float& hitY) override;
    void prepareLoadScene(const char* sceneFile) override;
    bool isCommonScene(cocos2d::CCScene* scene) override;
    void onNetEvent(cocos2d::CCScene* scene, int kind, int code) override;
};

}  // namespace Tessarine

#pragma once
// The base of the program's scenes: a game scene drawn behind the UI (the
// back scene), three layer slots through which widgets find the scene's main
// layer and its popup layer, the connection events of the application, and
// a purge of unused cached data 3 s after the scene has been left.

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCScene.h"
#include "map/BackSceneHolder.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class SceneWithRole;

// The layer slots of a CommonScene.
enum GameLogicSceneLayerClassify {
    GLSLC_MainLayer = 0,  // the HUD: main game layer, battle main layer
    GLSLC_FuncLayer = 1,  // the function overlay that popups are made under
    GLSLC_Reserved = 2,   // never filled
    GLSLC_Count = 3,
};

class CommonScene : public cocos2d::CCScene, public UITagProtocol, public BackSceneHolder {
public:
    CommonScene();
    ~CommonScene() override;

    static CommonScene* create();

    // Connection events of the application (kind 0 game server, 1 server
    // list; code 0 up, -1 attempt failed, 1 closed). The base ignores them.
    virtual void onNetEvent(int kind, int code);
    // The engine scene's init, then the `scene` loader's init; false when
    // either fails or there is no such loader.
    virtual bool initFromXml(kdx_singlebyte::XmlNode* node);
    // Names the scene class; 0 here.
    virtual int getSceneTag();
    // Replaces the back scene by one loaded from sceneFile (flag goes to
    // the SceneWithRole); false (and no back scene) for a file that does not
    // load. A null name changes nothing and gives false.
    virtual bool initBackScene(const char* sceneFile, bool flag);

    void onEnter() override;
    // Unless skipPurgeOnExit, schedules the delayed purge.
    void onExit() override;
    void cleanup() override;

    // The pointer in the slot; callers pass 0, 1 or 2.
    cocos2d::CCNode* getLayer(GameLogicSceneLayerClassify classify) { return layers[classify]; }
    // Null while the scene has no back scene.
    SceneWithRole* getBackScene() const override { return backScene.get(); }

    // Leaving the scene schedules no purge (the battle scene sets it).
    bool skipPurgeOnExit;

protected:
    // Detaches the back scene from this node and lets go of it.
    void releaseBackScene();

    // The game scene drawn behind the UI; its layers are children of this node.
    REF<SceneWithRole> backScene;
    // Set by subclasses to layers that are also their children; no
    // reference of their own.
    cocos2d::CCNode* layers[GLSLC_Count];
};

// The scheduler target of the delayed purge: its first update purges, any
// later one does nothing.
class __DelayRemoveUnusedTextures : public cocos2d::CCObject {
public:
    __DelayRemoveUnusedTextures();
    void update(float dt) override;

    bool done;
};

// Purges the application's cached data once, 3.0 s from now.
void DelayRemoveUnusedTextures();

}  // namespace Tessarine

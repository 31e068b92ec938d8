#pragma once
// The battle scene as the HUD's parent in the HUD's tests: the test's field,
// without the scene's own entry and exit steps.
#include "base/shared_ptr.h"
#include "battle/BattleUnitsManager.h"
#include "ui/controls/CommonScene.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"

namespace hud_host_scene {

class HostScene : public Tessarine::CBattleScene {
public:
    static HostScene* make(const stl::shared_ptr<Tessarine::BattleUnitsManager>& field) {
        HostScene* scene = new HostScene();
        scene->init();
        scene->autorelease();
        scene->m_pBattleUnits = field;
        return scene;
    }
    void onEnter() override { Tessarine::CommonScene::onEnter(); }
    void onExit() override { Tessarine::CommonScene::onExit(); }
    // The scene's HUD, as the scene's own build would record it.
    void adopt(Tessarine::CBattleMainLayer* hud) { m_pMainLayer = hud; }
};

}  // namespace hud_host_scene

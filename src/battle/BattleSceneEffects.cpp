/*
 * Finds the running battle scene and starts cocos2d actions on its node. Both effects first ask
 * RunningBattleStage for the node and the map and quietly do nothing when it returns false. The
 * actions belong to the node, so they advance with the scene and end when it is cleaned up.
 */
#include "battle/BattleSceneEffects.h"

#include "app/AppDelegate.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCScene.h"
#include "map/RoleActions.h"
#include "map/SceneHosts.h"

namespace Tessarine {

namespace battlesceneeffects_detail {

// The running battle scene's node and its map, when both exist.
bool RunningBattleStage(cocos2d::CCNode*& node, Scene*& map) {
    AppDelegate* app = sharedAppDelegate();
    CBattleScene* scene = app ? app->getBattleScene() : nullptr;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    // Both are needed before the calls below, which take the scene through the hooks.
    if (!scene || !hooks) return false;
    const stl::shared_ptr<BattleUnitsManager> field = hooks->getBattleUnits(scene);
    node = hooks->battleSceneNode(scene);
    map = field ? field->get_Scene() : nullptr;
    // On false one of the two outputs may already be set, so callers must go by the result and not
    // by the pointers.
    return node && map;
}

}  // namespace battlesceneeffects_detail

void ShakeBattleScene(float pause, float seconds, unsigned length, int style, unsigned times) {
    cocos2d::CCNode* node = nullptr;
    Scene* map = nullptr;
    if (!battlesceneeffects_detail::RunningBattleStage(node, map)) return;
    // The sequence holds the shake back until the delay is over: with pause 0.5 and seconds 2 it
    // runs from 0.5 to 2.5.
    node->runAction(cocos2d::CCSequence::createWithTwoActions(
        cocos2d::CCDelayTime::create(pause), SceneShakeAction::create(seconds, node, map, length, style, times)));
}

void PlayBattleSceneSound(float seconds, const kdx_singlebyte::XString& path) {
    cocos2d::CCNode* node = nullptr;
    Scene* map = nullptr;
    // The map is not used for the sound, yet without one the sound does not start either.
    if (!battlesceneeffects_detail::RunningBattleStage(node, map)) return;
    node->runAction(PlaySoundAction::create(seconds, path));
}

}  // namespace Tessarine

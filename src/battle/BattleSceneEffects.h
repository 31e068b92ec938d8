#pragma once
// Effects the battle's records play on the running battle scene itself: the
// map's shake and a sound held for a while. Without a running battle scene
// or its map nothing happens.

#include "base/XString.h"

namespace Tessarine {

// After pause seconds the battle map shakes for seconds (SceneShakeAction).
void ShakeBattleScene(float pause, float seconds, unsigned length, int style, unsigned times);
// The sound plays (looped) for seconds on the battle scene.
void PlayBattleSceneSound(float seconds, const kdx_singlebyte::XString& path);

}  // namespace Tessarine

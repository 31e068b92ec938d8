#pragma once
// What builds the scenes the application object switches to. The screens sit
// above the application core, so the core never names a scene class: the
// shell registers the screens' creators before the launch, and the default
// scene hooks ask them. An empty creator keeps the plain fallback: an empty
// engine scene, the bare loading wait, no battle scene (which the battle
// switches take as a scene that could not be built). Main thread only.

#include "base/Delegate.h"

namespace cocos2d {
class CCScene;
}  // namespace cocos2d

namespace Tessarine {

class CBattleScene;
class NetPacket_EnterScene;
class NetPacket_EnterBattleScene;
class NetPacket_EnterTimePrision;
class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterPK_HeroRival;
class NetPacket_EnterWroldBoss;

// The login layout: a login scene that cannot be built names it in the
// damaged-file box.
inline constexpr char kLoginSceneLayoutPath[] = "ui/config/ui_config_login.xml";

// The loading wait's default progress. While the file cache still has queued
// files: false, both values untouched. Otherwise done = the textures in the
// texture cache, total = done + the images still queued for asynchronous
// loading, and true when none is queued.
bool CachedFileProgress(int& done, int& total);

struct SceneCreators {
    typedef KDX::Delegate<cocos2d::CCScene*()> EntryCreator;
    typedef KDX::Delegate<bool(int&, int&)> LoadedDelegate;

    // Each returns a new autoreleased scene, or null when it cannot be built.
    EntryCreator login;
    EntryCreator serverSelect;
    EntryCreator roleCreation;
    EntryCreator newbieComic;
    KDX::Delegate<cocos2d::CCScene*(const NetPacket_EnterScene&)> main;
    // Puts the loading screen on the scene (null: the running one) with
    // onLoaded added to its completion; false when none is shown.
    KDX::Delegate<bool(cocos2d::CCScene*, const LoadedDelegate&)> loading;
    // The battle scene of each entry packet.
    KDX::Delegate<CBattleScene*(const NetPacket_EnterBattleScene&)> stageBattle;
    KDX::Delegate<CBattleScene*(const NetPacket_EnterTimePrision&)> timePrisionBattle;
    KDX::Delegate<CBattleScene*(const NetPacket_EnterJJC_NpcRival&)> arenaNpcBattle;
    KDX::Delegate<CBattleScene*(const NetPacket_EnterJJC_HeroRival&)> arenaHeroBattle;
    KDX::Delegate<CBattleScene*(const NetPacket_EnterPK_HeroRival&)> pkBattle;
    KDX::Delegate<CBattleScene*(const NetPacket_EnterWroldBoss&)> worldBossBattle;
};

// Replaces every creator; an empty table puts back the plain fallbacks.
void SetSceneCreators(const SceneCreators& creators);
const SceneCreators& GetSceneCreators();

}  // namespace Tessarine

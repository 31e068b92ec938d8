/*
 * Passes the battle model's calls on to the part of a battle scene that handles them: the scene
 * itself, its battle world, its main layer, its world boss panel or its function overlay. The
 * scene comes in as an argument and nothing is cached here, so the part is looked up afresh on
 * each call. A null scene, or a part that isn't there, turns the call into a no-op or into a null,
 * empty or false result. AddSceneCreators instead fills a table of functions that build a battle
 * scene from an entry packet.
 */
#include "ui/screens/battle/BattleSceneHooks.h"

#include "battle/BattleUnitsManager.h"
#include "cocos2d/ccTypes.h"
#include "map/SceneHosts.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/WorldBossPackets.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/GlobalBossLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"

namespace Tessarine {

BattleSceneHooks& BattleSceneHooks::shared() {
    static BattleSceneHooks hooks;
    return hooks;
}

stl::shared_ptr<BattleUnitsManager> BattleSceneHooks::getBattleUnits(CBattleScene* scene) {
    return scene ? scene->getBattleUnits() : stl::shared_ptr<BattleUnitsManager>();
}

// The width is written only when the scene has a battle world; on false the caller's variable
// keeps its old value, so check the result before using it.
bool BattleSceneHooks::getBattleMapWidth(CBattleScene* scene, float& width) {
    SceneWithBattle* world = scene ? scene->getBattleWorld() : nullptr;
    if (!world) return false;
    width = world->Size.width;
    return true;
}

void BattleSceneHooks::GotoNextBattleScene(CBattleScene* scene) {
    if (scene) scene->GotoNextBattleScene();
}

cocos2d::CCObject* BattleSceneHooks::getValidDamageLabel(CBattleScene* scene, int kind) {
    CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr;
    return hud ? hud->getValidDamageLabel(kind) : nullptr;
}

cocos2d::CCObject* BattleSceneHooks::getValidBeAttackEffect(CBattleScene* scene, int kind) {
    CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr;
    return hud ? hud->getValidBeAttackEffect(kind) : nullptr;
}

void BattleSceneHooks::OnHeroDead(CBattleScene* scene, int ms) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->OnHeroDead(ms);
}

void BattleSceneHooks::OnHeroTimePrisonDead(CBattleScene* scene, int ms) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->OnHeroTimePrisonDead(ms);
}

void BattleSceneHooks::OnRevie(CBattleScene* scene) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->OnRevie();
}

// World boss events go to the boss panel, not straight to the main layer: the panel clamps a
// negative time to 0 and then has the main layer show the countdown.
void BattleSceneHooks::OnWorldBossHeroDead(CBattleScene* scene, int ms) {
    if (GlobalBossLayer* panel = scene ? scene->getGlobalBossLayer() : nullptr) panel->OnHeroDead(ms);
}

void BattleSceneHooks::OnWorldBossRevie(CBattleScene* scene) {
    if (GlobalBossLayer* panel = scene ? scene->getGlobalBossLayer() : nullptr) panel->OnRevie();
}

void BattleSceneHooks::OnWorldBossEnd(CBattleScene* scene, int ms) {
    if (GlobalBossLayer* panel = scene ? scene->getGlobalBossLayer() : nullptr) panel->OnBossEnd(ms);
}

// Besides updating the display, the panel puts the lead hero into the dead state here and, in auto
// fight, asks the server for a revive.
void BattleSceneHooks::OnWorldBossTimerOut(CBattleScene* scene) {
    if (GlobalBossLayer* panel = scene ? scene->getGlobalBossLayer() : nullptr) panel->OnTimerOut();
}

void BattleSceneHooks::awardBattleItem(CBattleScene* scene, std::vector<std::pair<unsigned int, unsigned int>>& items) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->awardItem(items);
}

void BattleSceneHooks::setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_NpcRival& packet) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->setRivalInfo(packet);
}

void BattleSceneHooks::setRivalInfo(CBattleScene* scene, const NetPacket_EnterJJC_HeroRival& packet) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->setRivalInfo(packet);
}

void BattleSceneHooks::setRivalInfo(CBattleScene* scene, const NetPacket_EnterPK_HeroRival& packet) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->setRivalInfo(packet);
}

void BattleSceneHooks::updateHpRegain(CBattleScene* scene, bool show) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->updateHpRegain(show);
}

void BattleSceneHooks::updateHpRegainGold(CBattleScene* scene, int kind, int price) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->updateHpRegainGold(kind, price);
}

// The kind arrives as a plain int and is cast to ValueIconShow without a range check, so the
// caller must pass a value of that enum.
void BattleSceneHooks::setValueCtlData(CBattleScene* scene, int kind, const kdx_singlebyte::XString& text, bool up,
                                       unsigned char r, unsigned char g, unsigned char b) {
    CMainGameFuncLayer* overlay = scene ? scene->getFuncLayer() : nullptr;
    if (!overlay) return;
    cocos2d::ccColor3B colour = {r, g, b};
    overlay->setValueCtlData(static_cast<ValueIconShow>(kind), text, up, colour);
}

void BattleSceneHooks::onPetBuffEnd(CBattleScene* scene) {
    if (CBattleMainLayer* hud = scene ? scene->getMainLayer() : nullptr) hud->callbackPetDisappeared();
}

namespace {

// CBattleScene::create of one kind of entry packet.
template <class Packet>
CBattleScene* CreateBattleScene(const Packet& packet) {
    // Overload resolution on Packet picks the create function; the wrapper gives each packet type
    // a function of its own whose address can go into the table.
    return CBattleScene::create(packet);
}

}  // namespace

// The main screen's creators go in first and the six battle entries after them, so these win over
// anything the base put in the same slots.
void BattleSceneHooks::AddSceneCreators(SceneCreators& creators) {
    MainSceneHooks::AddSceneCreators(creators);
    creators.stageBattle = &CreateBattleScene<NetPacket_EnterBattleScene>;
    creators.timePrisionBattle = &CreateBattleScene<NetPacket_EnterTimePrision>;
    creators.arenaNpcBattle = &CreateBattleScene<NetPacket_EnterJJC_NpcRival>;
    creators.arenaHeroBattle = &CreateBattleScene<NetPacket_EnterJJC_HeroRival>;
    creators.pkBattle = &CreateBattleScene<NetPacket_EnterPK_HeroRival>;
    creators.worldBossBattle = &CreateBattleScene<NetPacket_EnterWroldBoss>;
}

bool BattleSceneHooks::initNextBattleScene(CBattleScene* scene, const NetPacket_EnterNextBattleScene& packet) {
    return scene && scene->Init(packet);
}

void BattleSceneHooks::preloadBattleSources(CBattleScene* scene) {
    if (scene) scene->PreloadSources();
}

void BattleSceneHooks::preloadNextBattleSources(CBattleScene* scene) {
    if (scene) scene->PreloadBattleSource();
}

void BattleSceneHooks::reInitBattleScene(CBattleScene* scene) {
    if (scene) scene->ReInit();
}

void BattleSceneHooks::prepareWorldBossSources(CBattleScene* scene) {
    if (!scene) return;
    // The same preload as preloadBattleSources, followed by the effect step that the plain preload
    // leaves out.
    scene->PreloadSources();
    scene->PrepareLoadEffect();
}

// The upcast needs CBattleScene's full definition, which code that knows the class only by a
// forward declaration doesn't have; null stays null.
cocos2d::CCScene* BattleSceneHooks::battleSceneNode(CBattleScene* scene) {
    return scene;
}

// The run-time check gives null for a scene of another kind as well as for null.
CBattleScene* BattleSceneHooks::asBattleScene(cocos2d::CCScene* scene) {
    return dynamic_cast<CBattleScene*>(scene);
}

}  // namespace Tessarine

/*
 * Registers the handlers for the server packets that drive a battle and turns each packet into
 * calls on the battle scene or, for awards, on the main game layer's dialogs. The battle handlers
 * fetch the scene through ReadyScene when a packet arrives instead of keeping a pointer, so they
 * act on whichever scene is current at that moment. Awards take another route: they need only the
 * main game layer, so a sweep can be reported with no battle running.
 * RegisterBattleScenePacketHandlers has to run before packets can reach the handlers through
 * NetDispatch.
 */
#include "ui/screens/battle/BattleScenePacketHandlers.h"

#include "app/AppDelegate.h"
#include "battle/BattleUnitsManager.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/WorldBossPackets.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/DungeonSweepLayer.h"
#include "ui/screens/main/FightResultLayer.h"

namespace Tessarine {

namespace battlescenepackethandlers_detail {

// The handlers are registered under these ids, so they have to match the ones the server sends.
const unsigned short c_LoadBattlePlayer = 51;
const unsigned short c_BattleAward = 118;
const unsigned short c_DelBattlePlayer = 229;
const unsigned short c_ShowTransDoor = 283;
const unsigned short c_CompleteResult = 284;
const unsigned short c_BattlePhase = 285;
const unsigned short c_Failed = 286;
const unsigned short c_ResultAward = 287;
const unsigned short c_JJCCompleteResult = 288;
const unsigned short c_SucState = 292;
const unsigned short c_FlashMonster = 293;
const unsigned short c_GoToNextArea = 297;
const int c_PausePhase = 1;

// The current battle scene once it is ready; null otherwise.
CBattleScene* ReadyScene() {
    AppDelegate* app = sharedAppDelegate();
    CBattleScene* scene = app ? app->getBattleScene() : nullptr;
    // && binds tighter than the conditional, so isReady is asked only of a scene that exists, and
    // both failures end in null.
    return scene && scene->isReady() ? scene : nullptr;
}

}  // namespace battlescenepackethandlers_detail

namespace bsph = battlescenepackethandlers_detail;

void ProcessPacket_BattlePhaseEnd(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // Only 1 passes true; 0, 2 or a negative number all pass false.
    if (CBattleScene* scene = bsph::ReadyScene()) scene->SetBattlePhase(packet.n1 == bsph::c_PausePhase);
}

void ProcessPacket_BattleShowTransDoor(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->ShowTransDoor();
}

void ProcessPacket_Battle_GoToNextArea(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // The cast wraps a negative number: -1 would reach GoToNextArea as 4294967295.
    if (CBattleScene* scene = bsph::ReadyScene()) scene->GoToNextArea(static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_Battle_FlashMonster(Iocp::Android::TcpClient*, NetPacket_FlashMonster& packet) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->FlashNewMonsters(packet);
}

void ProcessPacket_Battle_SucState(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // GlobalBossLayer calls the same scene method with 1 or 0 when the boss event ends, so a
    // change to what the number means touches both callers.
    if (CBattleScene* scene = bsph::ReadyScene()) scene->updateSucCondition(packet.n1);
}

void ProcessPacket_Battle_CompleteResult(Iocp::Android::TcpClient*, NetPacket_BattleCompleteResult& packet) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->ShowCompleteResult(packet);
}

void ProcessPacket_Battle_JJCCompleteResult(Iocp::Android::TcpClient*, NetPacket_JJCBattleCompleteResult& packet) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->ShowJJCCompleteResult(packet);
}

void ProcessPacket_Battle_Failed(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->ShowFailed();
}

void ProcessPacket_Battle_ResultAward(Iocp::Android::TcpClient*, NetPacket_ResultAward& packet) {
    // Both steps below need the scene. The chest counters are skipped when it has no battle units,
    // but the award is still shown.
    CBattleScene* scene = bsph::ReadyScene();
    if (!scene) return;
    // The chest counters first: the chest layer reads them for the next price.
    if (const stl::shared_ptr<BattleUnitsManager>& field = scene->getBattleUnits())
        field->OnChestAward(packet.chestKind != 0, static_cast<int>(packet.chestIndex), packet.openedCount);
    scene->ShowResultAward(packet);
}

void ProcessPacket_BattleAward(Iocp::Android::TcpClient*, NetPacket_BattleAward& packet) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!layer) return;
    switch (packet.kind) {
        // Battle results and chests share one dialog, told apart by the flag, which is true for a
        // chest. The dialog is filled before it is pushed, so it comes up already holding this
        // award.
        case NetPacket_BattleAward::c_KindBattleResult:
        case NetPacket_BattleAward::c_KindChestAward:
            if (FightResultLayer* dialog = layer->getFightResultLayer()) {
                dialog->setResult(packet, packet.kind == NetPacket_BattleAward::c_KindChestAward);
                layer->pushCenterUI(dialog);
            }
            break;
        case NetPacket_BattleAward::c_KindSweep:
            // A sweep award goes to the sweep layer and no dialog is pushed for it.
            if (DungeonSweepLayer* sweep = layer->getDungeonSweepLayer()) sweep->AddAward(packet);
            break;
        default:
            break;
    }
}

void ProcessPacket_LoadBattlePlayer(Iocp::Android::TcpClient*, NetPacket_LoadBattlePlayer& packet) {
    CBattleScene* scene = bsph::ReadyScene();
    // A packet with battle id 0 is ignored, so CreateOtherPlayer gets only nonzero ids from here.
    if (scene && packet.battleId != 0) scene->CreateOtherPlayer(packet);
}

void ProcessPacket_DelBattlePlayer(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (CBattleScene* scene = bsph::ReadyScene()) scene->DelPlayer(static_cast<unsigned int>(packet.n1));
}

// Ties each id to a packet type and a handler. The type given to ReadThen has to be the one the
// handler takes. Several ids share NetPacket_Int, and each handler gives n1 its own meaning: a
// phase, an area, a state or a player. A new packet needs a constant, a handler and an entry here.
void RegisterBattleScenePacketHandlers() {
    using namespace bsph;
    NetDispatch::SetGamePacketHandler(
        c_LoadBattlePlayer, &NetDispatch::ReadThen<NetPacket_LoadBattlePlayer, &ProcessPacket_LoadBattlePlayer>);
    NetDispatch::SetGamePacketHandler(c_BattleAward,
                                      &NetDispatch::ReadThen<NetPacket_BattleAward, &ProcessPacket_BattleAward>);
    NetDispatch::SetGamePacketHandler(c_DelBattlePlayer,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_DelBattlePlayer>);
    NetDispatch::SetGamePacketHandler(c_ShowTransDoor,
                                      &NetDispatch::ReadThen<NetPacket_Null, &ProcessPacket_BattleShowTransDoor>);
    NetDispatch::SetGamePacketHandler(
        c_CompleteResult,
        &NetDispatch::ReadThen<NetPacket_BattleCompleteResult, &ProcessPacket_Battle_CompleteResult>);
    NetDispatch::SetGamePacketHandler(c_BattlePhase,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_BattlePhaseEnd>);
    NetDispatch::SetGamePacketHandler(c_Failed, &NetDispatch::ReadThen<NetPacket_Null, &ProcessPacket_Battle_Failed>);
    NetDispatch::SetGamePacketHandler(
        c_ResultAward, &NetDispatch::ReadThen<NetPacket_ResultAward, &ProcessPacket_Battle_ResultAward>);
    NetDispatch::SetGamePacketHandler(
        c_JJCCompleteResult,
        &NetDispatch::ReadThen<NetPacket_JJCBattleCompleteResult, &ProcessPacket_Battle_JJCCompleteResult>);
    NetDispatch::SetGamePacketHandler(c_SucState,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_Battle_SucState>);
    NetDispatch::SetGamePacketHandler(
        c_FlashMonster, &NetDispatch::ReadThen<NetPacket_FlashMonster, &ProcessPacket_Battle_FlashMonster>);
    NetDispatch::SetGamePacketHandler(c_GoToNextArea,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_Battle_GoToNextArea>);
}

}  // namespace Tessarine

/*
 * Connects four battle packets of the game connection to the application's scene switches.
 * Registration binds each packet id to a reader for one packet type together with the function
 * that takes the result. Those functions keep no state and ignore the connection they are given;
 * they only pass the packet on.
 */
#include "battle/BattleEntryPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/packets/BattlePackets.h"

namespace Tessarine {

namespace battleentrypackethandlers_detail {

// These ids are part of the protocol and must equal the ones the server sends.
const unsigned short c_EnterBattleScene = 260;
const unsigned short c_EnterNextBattleScene = 261;
const unsigned short c_LeaveBattleScene = 262;
const unsigned short c_EnterTimePrision = 267;

}  // namespace battleentrypackethandlers_detail

// Without an application object the packet is dropped, as in the other three handlers.
void ProcessPacket_EnterBattleScene(Iocp::Android::TcpClient*, NetPacket_EnterBattleScene& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_GameBattleScene(packet);
}

void ProcessPacket_EnterNextBattleScene(Iocp::Android::TcpClient*, NetPacket_EnterNextBattleScene& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_NextGameBattleScene(packet);
}

void ProcessPacket_EnterTimePrision(Iocp::Android::TcpClient*, NetPacket_EnterTimePrision& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_TimePrisionScene(packet);
}

void ProcessPacket_LeaveBattleScene(Iocp::Android::TcpClient*, NetPacket_LeaveBattleScene& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LeaveBattleScene(packet);
}

// Has to run before the first of these packets arrives. The compiler does not tie an id to its
// packet type, so each pair must be kept matched by hand.
void RegisterBattleEntryPacketHandlers() {
    using namespace battleentrypackethandlers_detail;
    NetDispatch::SetGamePacketHandler(
        c_EnterBattleScene, &NetDispatch::ReadThen<NetPacket_EnterBattleScene, &ProcessPacket_EnterBattleScene>);
    NetDispatch::SetGamePacketHandler(
        c_EnterNextBattleScene,
        &NetDispatch::ReadThen<NetPacket_EnterNextBattleScene, &ProcessPacket_EnterNextBattleScene>);
    NetDispatch::SetGamePacketHandler(
        c_LeaveBattleScene, &NetDispatch::ReadThen<NetPacket_LeaveBattleScene, &ProcessPacket_LeaveBattleScene>);
    NetDispatch::SetGamePacketHandler(
        c_EnterTimePrision, &NetDispatch::ReadThen<NetPacket_EnterTimePrision, &ProcessPacket_EnterTimePrision>);
}

}  // namespace Tessarine

#pragma once
// The game server's chat and notice packets: messages on the chat channels,
// voice messages and their data, system notices and the request to talk to a
// player in private. Each handler runs on the main thread inside the receive
// dispatch and does nothing without a lead hero.

#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 57: a chat message for the channel's model; channel 4 is a system
// broadcast, channels above it are dropped.
void ProcessPacket_SynchMsg(Iocp::Android::TcpClient* client, NetPacket_Msg& packet);
// 151: a notice kept in the system channel's history.
void ProcessPacket_Notice(Iocp::Android::TcpClient* client, NetPacket_String& packet);
// 152: a notice announced by the system channel, not kept.
void ProcessPacket_ModuleNotice(Iocp::Android::TcpClient* client, NetPacket_String& packet);
// 372: a voice message is waiting on the server; its entry goes to the channel.
void ProcessPacket_VoiceChat(Iocp::Android::TcpClient* client, NetPacket_VoiceChat& packet);
// 373: the data of a voice message the player asked for; empty data is ignored.
void ProcessPacket_VoiceChat_RequestData(Iocp::Android::TcpClient* client, NetPacket_VoiceChat_RequestData& packet);
// 391: open the private chat with that player (needs the main game layer);
// the hero's own name only gets a toast.
void ProcessPacket_OpenPrivateDlg(Iocp::Android::TcpClient* client, NetPacket_String& packet);

// Puts every handler above into the receive dispatch's table by its id.
void RegisterChatPacketHandlers();

}  // namespace Tessarine

#pragma once
// The server's arena and duel packets that reach the battle: the three
// entries (264 an NPC rival, 265 a copy of a player's hero, 266 a duel) and,
// in a running duel, the hero's reset position (395) and the rival's moves
// (396). The arena subject's own packets are handled with the subject.

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_EnterJJC_NpcRival;
class NetPacket_EnterJJC_HeroRival;
class NetPacket_EnterPK_HeroRival;
class NetPacket_IntInt;
class NetPacket_IntIntInt;

void ProcessPacket_EnterJJC_NpcRival(Iocp::Android::TcpClient* client, NetPacket_EnterJJC_NpcRival& packet);
void ProcessPacket_EnterJJC_HeroRival(Iocp::Android::TcpClient* client, NetPacket_EnterJJC_HeroRival& packet);
void ProcessPacket_EnterPK_HeroRival(Iocp::Android::TcpClient* client, NetPacket_EnterPK_HeroRival& packet);
// In a duel: the lead hero is put at (x, y).
void ProcessPacket_Challenge_ResetPos(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// In a duel: the rival walks to (x, y); another battle id than the rival's is dropped.
void ProcessPacket_Challenge_SynPos(Iocp::Android::TcpClient* client, NetPacket_IntIntInt& packet);

// 264-266, 395 and 396 on the game connection.
void RegisterArenaPacketHandlers();

}  // namespace Tessarine

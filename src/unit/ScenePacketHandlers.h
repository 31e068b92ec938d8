#pragma once
// The scene's units as the server announces and removes them (45-50, 117,
// 236), their walks and placements (107, 108), and the chain of packets that
// gathers another player's details (the player on show: 52, 53, 54). Handlers
// run on the main thread inside the receive dispatch and do nothing when what
// they need is missing.

#include <cstdint>
#include <vector>

#include "base/shared_ptr.h"
#include "net/NetPacket.h"
#include "net/packets/EquipPackets.h"
#include "net/packets/ScenePackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class QMBuddyUnit;
class QMHeroUnit;
class QMPlayerUnit;

// What the main game layer keeps of the player on show; the next 52 replaces
// all of it.
struct ShownPlayer {
    ShownPlayer() : ratings() {}
    void Clear() { *this = ShownPlayer(); }

    stl::shared_ptr<QMPlayerUnit> player;
    // Holds the player's subjects.
    stl::shared_ptr<QMHeroUnit> hero;
    // The player's buddies in the order they arrived.
    std::vector<stl::shared_ptr<QMBuddyUnit>> buddies;
    uint32_t ratings[NetPacket_SynchPlayer::c_RatingCount];
};

// Asks the server to send a unit again (45).
void _QueryUnit(uint32_t unitId);

void ProcessPacket_QueryAllUnit(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_DeleteUnit(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_LoadPlayer(Iocp::Android::TcpClient* client, NetPacket_LoadPlayer& packet);
void ProcessPacket_LoadPopulace(Iocp::Android::TcpClient* client, NetPacket_LoadPopulace& packet);
void ProcessPacket_LoadBuddy(Iocp::Android::TcpClient* client, NetPacket_LoadBuddy& packet);
void ProcessPacket_SynchPlayer(Iocp::Android::TcpClient* client, NetPacket_SynchPlayer& packet);
void ProcessPacket_SynchItemOfPlayer(Iocp::Android::TcpClient* client, NetPacket_SynchPlayersItems& packet);
void ProcessPacket_SynchBuddiesOfPlayer(Iocp::Android::TcpClient* client, NetPacket_SynchBuddyOfPlayer& packet);
void ProcessPacket_SynchEquipExterior(Iocp::Android::TcpClient* client, NetPacket_SynchEquipExterior& packet);
void ProcessPacket_SynchPlayerGuildName(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_MoveTo(Iocp::Android::TcpClient* client, NetPacket_Server_MoveTo& packet);
void ProcessPacket_TransmitTo(Iocp::Android::TcpClient* client, NetPacket_Server_TransmitTo& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterScenePacketHandlers();

}  // namespace Tessarine

#pragma once
// The game server's pet packets: new pets and pet lists, devouring, carrying,
// growth re-rolls, acupoints, internal dans, star rises, the carried pet of
// another unit and the pet ranking. Each handler runs on the main thread
// inside the receive dispatch, applies the answer through the hero's own pet
// operation (send off) and does nothing when what it needs is missing.

#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 306: a new pet of the lead hero.
void ProcessPacket_AddPet(Iocp::Android::TcpClient* client, NetPacket_AddPet& packet);
// 307: one pet of a list, of the lead hero (owner 0) or the player on show;
// the end marker of the shown player's list (owner 1) asks for its skills.
void ProcessPacket_SynchPet(Iocp::Android::TcpClient* client, NetPacketSynchPet& packet);
// 308, 309, 310: devouring, carrying and ending it.
void ProcessPacket_PetGobbleUp(Iocp::Android::TcpClient* client, NetPacket_GobbleUpArray& packet);
void ProcessPacket_PetCarry(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_PetCancelCarry(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 311: the carried pet of a unit in the hero's scene.
void ProcessPacket_SynchPlayerPet(Iocp::Android::TcpClient* client, NetPacket_SynchPlayerPet& packet);
// 312: growth values now in force; 313: re-rolled values on offer.
void ProcessPacket_PetResetAtt(Iocp::Android::TcpClient* client, NetPacket_PetResetAtt& packet);
void ProcessPacket_PetResetSynchData(Iocp::Android::TcpClient* client, NetPacket_IntIntInt& packet);
// 315 to 318: acupoints and internal dans.
void ProcessPacket_PetOpenAcupoint(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_PetGatherInternalDan(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_PetInlayInternalDan(Iocp::Android::TcpClient* client, NetPacket_IntIntInt& packet);
void ProcessPacket_PetPickInternalDan(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 319 (rising pet, consumed pet): one more star, growth values from the
// up-star table and the egg record, never lower than either pet had.
void ProcessPacket_PetUpStar(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 387: the pet ranking.
void ProcessPacket_Pet_TopList(Iocp::Android::TcpClient* client, NetPacket_PetSoltTopList& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterPetPacketHandlers();

}  // namespace Tessarine

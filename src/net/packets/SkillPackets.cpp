#include "net/packets/SkillPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

// Every skill packet is a generic class, registered with the shared packets.
void RegisterSkillPackets(NetPacketRegistry&) {}

}  // namespace Tessarine

#include "net/packets/LoginPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

// The login exchanges have no classes of their own; the registry's shared
// classes already serve their ids.
void RegisterLoginPackets(NetPacketRegistry&) {}

}  // namespace Tessarine

#pragma once
// The server's packets of the newbie activity kept in the hero: the charge
// return (the treasure bowl's tries), the newbie shop's bought goods, the
// activity's remaining time and the treasure bowl's winners. Each handler
// runs on the main thread inside the receive dispatch, stores what the hero
// keeps and refreshes the dialogs through the scene hooks; without the lead
// hero it does nothing.

#include "net/NetPacket.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 330 (the hero's charge-return stage, the amount the try won).
void ProcessPacket_NewbieActivity_ChargeReturn(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 331: the hero's bought-goods bit set.
void ProcessPacket_NewbieActivity_BuyGoods(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 332: seconds left of the newbie activity.
void ProcessPacket_NewbieActivity_TimeLastSecs(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 333: the treasure bowl's winners, "name,amount;name,amount;...".
void ProcessPacket_NewbieActivity_ChargeRecord(Iocp::Android::TcpClient* client, NetPacket_String& packet);
// 334 (amount, name): one new winner.
void ProcessPacket_NewbieActivity_ChargeSingleRecord(Iocp::Android::TcpClient* client,
                                                     NetPacket_IntString& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterNewbiePacketHandlers();

}  // namespace Tessarine

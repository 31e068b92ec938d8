#pragma once
// The server's store and payment packets: the gold store's version, content
// and purchase answers, the VIP gift-bag answer, the money products, the
// payment order, the platform purchase notice, the charge records and the
// monthly card. Handlers run on the main thread inside the receive dispatch.

#include "net/NetPacket.h"
#include "net/packets/StorePackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 13: the main game layer closes the charge input; a positive amount (in
// hundredths) goes to the shell's payment in whole units with the order texts.
void ProcessPacket_UpdatePaymentOrderId(Iocp::Android::TcpClient* client, NetPacket_PaymentOrderId& packet);
// 14: closes the toast and shows a non-empty message.
void ProcessPacket_AppleInAppPurchase(Iocp::Android::TcpClient* client, NetPacket_IntStringString& packet);
// 335, 336, 337: the hero's monthly card.
void ProcessPacket_MonthlyCard_GetDayGold(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_MonthlyCard_RefreshAll(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_MonthlyCard_AddCard(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 338 (goods number, record key): the goods counts as bought under the key;
// a shown charge screen redraws.
void ProcessPacket_SynchChargeRecord(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
// 374: opens the store dialog, then hands the versions to the store.
void ProcessPacket_Store_SyncVersion(Iocp::Android::TcpClient* client, NetPacket_Store_Version& packet);
// 377: the whole store.
void ProcessPacket_Store_SyncStoreAll(Iocp::Android::TcpClient* client, NetPacket_StoreAll& packet);
// 378: a purchase answer.
void ProcessPacket_Store_BuyGoods(Iocp::Android::TcpClient* client, NetPacket_StoreBuy& packet);
// 379: a VIP gift-bag answer.
void ProcessPacket_Store_BuyVIPBag(Iocp::Android::TcpClient* client, NetPacket_VIPStore_Buy& packet);
// 380: the money products, taken from the first packet only.
void ProcessPacket_AuthGoodsInfo(Iocp::Android::TcpClient* client, NetPacket_AuthGoodsInfo& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterStorePacketHandlers();

}  // namespace Tessarine

#pragma once
// The game server's packets that fill and update the player's hero: the
// loading exchange (the hero, its wallets page by page, its subjects, the map
// entry), buddies, currencies and single values, the show name, and the
// notice list. Each handler runs on the main thread inside the receive
// dispatch and does nothing when the objects it needs are missing.

#include "base/XString.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WalletPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 40: makes the lead hero, then asks for the first wallet page unless the
// flag byte's bit 7 says not to.
void ProcessPacket_LoadHero(Iocp::Android::TcpClient* client, NetPacket_LoadHero& packet);
// 41, 42, 43: subject pages for the lead hero or the player on show.
void ProcessPacket_SynchSubject(Iocp::Android::TcpClient* client, NetPacket_SynchSubject& packet);
void ProcessPacket_EnableSubject(Iocp::Android::TcpClient* client, NetPacket_EnableSubject& packet);
void ProcessPacket_DeleteSubject(Iocp::Android::TcpClient* client, NetPacket_DeleteSubject& packet);
// 44: the scene's pack is made sure of first; then the main scene, or back to
// the login scene when the player declined the download.
void ProcessPacket_EnterScene(Iocp::Android::TcpClient* client, NetPacket_EnterScene& packet);
// 58, 60: one buddy reported, one dismissed.
void ProcessPacket_SynchBuddy(Iocp::Android::TcpClient* client, NetPacket_SynchBuddy& packet);
void ProcessPacket_FireBuddy(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 67: one wallet page; a completed wallet is echoed back naming the next one,
// unit 255 ends the wallets and asks for the subjects.
void ProcessPacket_WalletSynchClient(Iocp::Android::TcpClient* client, NetPacket_WalletSynchClient& packet);
// 113 (kind word, value) and 114 (64-bit kind, 64-bit value).
void ProcessPacket_SynchSingleData(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SynchSingleDataUInt64(Iocp::Android::TcpClient* client, NetPacket_IntInt64& packet);
// 115, 116 (unit index, value): a unit's level and experience.
void ProcessPacket_SynchBuddyLevel(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SynchBuddyExp(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 390: the new show name.
void ProcessPacket_SynchPlayerName(Iocp::Android::TcpClient* client, NetPacket_String& packet);
// 135, 136, 137: the notice list (one added, one removed, the mail list).
void ProcessPacket_TipinfoAdd(Iocp::Android::TcpClient* client, NetPacket_Tipinfo& packet);
void ProcessPacket_TipinfoDel(Iocp::Android::TcpClient* client, NetPacket_Int64& packet);
void ProcessPacket_TipinfoQueryMailList(Iocp::Android::TcpClient* client, NetPacket_MailList& packet);

// 62-66: a wallet's slot count, one slot's goods, a stack (a negative slot
// empties the wallet), sorting the lead hero's own wallet, a removed slot;
// each for the unit the packet's unit byte names.
void ProcessPacket_WalletSlotCount(Iocp::Android::TcpClient* client, NetPacket_WalletQuerySlot& packet);
void ProcessPacket_WalletSlotChanged(Iocp::Android::TcpClient* client, NetPacket_WalletSlotChanged& packet);
void ProcessPacket_WalletSlotNumber(Iocp::Android::TcpClient* client, NetPacket_WalletSlotNumber& packet);
void ProcessPacket_WalletSortMerge(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_WalletRemoveSlot(Iocp::Android::TcpClient* client, NetPacket_WalletRemoveSlot& packet);
// 70: seconds until the treasure wallet refreshes.
void ProcessPacket_TreasureWalletSecs(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 76 (unit index, slot): a piece got a new gem hole.
void ProcessPacket_EquipDigHole(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 79: items to show as an award.
void ProcessPacket_AwardItemsShowTip(Iocp::Android::TcpClient* client, NetPacket_AwardItemsShowTip& packet);

// Puts every handler above into the receive dispatch's table by its id.
void RegisterHeroPacketHandlers();

// The scene name of the latest map entry handed to the main-scene switch
// (the main scene's file is "scene/" followed by it); empty before the first.
const kdx_singlebyte::XString& GetEnteredSceneName();

}  // namespace Tessarine

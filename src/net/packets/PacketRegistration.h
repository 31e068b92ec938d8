/*
 * Declares the functions through which the packet groups enter the registry, so that the code
 * filling it needs none of the packet headers. They return nothing, so a caller gets no result to
 * test. A new group needs a declaration here, a definition in its own source file and a call.
 */
#pragma once
// Each feature packet file adds its classes to the registry.

namespace Tessarine {

// A forward declaration is enough, as the registry is only passed by reference here.
class NetPacketRegistry;

void RegisterLoginPackets(NetPacketRegistry& registry);
void RegisterHeroPackets(NetPacketRegistry& registry);
void RegisterChatPackets(NetPacketRegistry& registry);
void RegisterStorePackets(NetPacketRegistry& registry);
void RegisterWalletPackets(NetPacketRegistry& registry);
void RegisterEquipPackets(NetPacketRegistry& registry);
void RegisterScenePackets(NetPacketRegistry& registry);
void RegisterBattlePackets(NetPacketRegistry& registry);
void RegisterWorldBossPackets(NetPacketRegistry& registry);
void RegisterArenaPackets(NetPacketRegistry& registry);
void RegisterFriendBattlePackets(NetPacketRegistry& registry);
void RegisterCombatPackets(NetPacketRegistry& registry);
void RegisterSocietyPackets(NetPacketRegistry& registry);
void RegisterFarmPackets(NetPacketRegistry& registry);
void RegisterActivityPackets(NetPacketRegistry& registry);
void RegisterPetPackets(NetPacketRegistry& registry);
void RegisterFamousPackets(NetPacketRegistry& registry);
void RegisterProgressPackets(NetPacketRegistry& registry);
void RegisterGuildProgressPackets(NetPacketRegistry& registry);
void RegisterSkillPackets(NetPacketRegistry& registry);

}  // namespace Tessarine

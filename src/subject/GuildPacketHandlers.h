/*
 * Declares the guild's packet handlers and the one call that registers them. The handlers share
 * one shape, a client pointer followed by a reference to an already decoded packet, which lets the
 * dispatcher call them through a common template. Other code normally needs just
 * RegisterGuildPacketHandlers, since the dispatcher reaches the rest by packet id. None of them
 * returns a result, so a caller cannot tell whether a packet was applied or dropped.
 */
#pragma once
// The guild's packets: membership, lists, member changes, progress, skills,
// the hall's activities, and the honours every client shows (the first-ranked
// guild's people and the ranking titles). Each guild reply goes to the lead
// hero's guild subject and does nothing without one; the honours go to the
// application object.

namespace Iocp {
namespace Android {
// A forward declaration is enough because the class is used here through a pointer. The handlers
// leave that pointer unnamed in their definitions, so what they do does not depend on which client
// the packet came through.
class TcpClient;
}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

// The packets appear here as references, so this header can do without their definitions. Code
// that creates a packet or reads its fields has to include the packet headers itself.
class NetPacket_Null;
class NetPacket_Int;
class NetPacket_IntInt;
class NetPacket_Int64;
class NetPacket_String;
class NetPacket_IntString;
class NetPacket_StringString;
class NetPacket_IntIntIntString;
class NetPacket_SynchGuildInfo;
class NetPacket_SynchGuildList;
class NetPacket_SynchApplicantList;
class NetPacket_SynchGuildMemberList;
class NetPacket_SynchApplicant;
class NetPacket_SynchMember;
class NetPacket_SynSkill;
class NetPacket_FirstGuildList;

// The packet references are not const, but the guild handlers do not assign to the packet's fields
// themselves.
void ProcessPacket_SynchGuildInfo(Iocp::Android::TcpClient* client, NetPacket_SynchGuildInfo& packet);
void ProcessPacket_SynchGuildList(Iocp::Android::TcpClient* client, NetPacket_SynchGuildList& packet);
void ProcessPacket_SynchApplicantList(Iocp::Android::TcpClient* client, NetPacket_SynchApplicantList& packet);
void ProcessPacket_GuildMemberList(Iocp::Android::TcpClient* client, NetPacket_SynchGuildMemberList& packet);
void ProcessPacket_GuildMemberLeave(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildMemberBeExpeled(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildDismiss(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
// Applying, cancelling and denying each have a pair of packets: this one goes with the added
// applicant, and the other two pairs follow it below.
void ProcessPacket_GuildApply(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildApplicantAdded(Iocp::Android::TcpClient* client, NetPacket_SynchApplicant& packet);
void ProcessPacket_GuildCancelApply(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildApplicantCanceled(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildDenyApplicant(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildApplyDenied(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildMemberJoin(Iocp::Android::TcpClient* client, NetPacket_SynchMember& packet);
void ProcessPacket_SynchGuildLev(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SynchGuildExp(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SynchGuildRank(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GuildMemberLevChanged(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_GuildMemberOnlineChanged(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
// The packet has three ints, yet the subject receives four numbers, because the middle int is
// split in two.
void ProcessPacket_GuildMemberContributionChange(Iocp::Android::TcpClient* client, NetPacket_IntIntIntString& packet);
void ProcessPacket_GuildMemberPositionChanged(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_MemberCombatChanged(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_GuildMemberNameChanged(Iocp::Android::TcpClient* client, NetPacket_StringString& packet);
void ProcessPacket_GuildMyConsumeContribution(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GuildMyBit(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// One of the three handlers here that also ask for a redraw; the others are
// ProcessPacket_GuildContribute and ProcessPacket_GuildSkillExp's full form,
// ProcessPacket_SynchGuildSkillExp.
void ProcessPacket_GuildQiFuNum(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GuildAnnouncement(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildForbidApply(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GuildCeremonyJoin(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildCeremonyCallMonster(Iocp::Android::TcpClient* client, NetPacket_String& packet);
void ProcessPacket_GuildCeremonyEnd(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
// The first int holds two 16-bit numbers, so the subject receives three numbers from two ints.
void ProcessPacket_GuildLottery(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_GuildContribute(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_SynchGuildSavingContribution(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SynchGuildClearTime(Iocp::Android::TcpClient* client, NetPacket_Int64& packet);
void ProcessPacket_SynchGuildSkillLev(Iocp::Android::TcpClient* client, NetPacket_SynSkill& packet);
// The slot is the second int here, after the experience.
void ProcessPacket_SynchGuildSkillExp(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_UpdataFirstGuildList(Iocp::Android::TcpClient* client, NetPacket_FirstGuildList& packet);
void ProcessPacket_UpdataSortTitleName(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
// Call this once the dispatcher can take handlers and before guild packets are expected.
void RegisterGuildPacketHandlers();

}  // namespace Tessarine

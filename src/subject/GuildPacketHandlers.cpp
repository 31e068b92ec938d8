/*
 * Carries decoded guild packets from the network dispatcher into the game's state.
 * RegisterGuildPacketHandlers ties each packet id to a reader and a handler, so it has to run
 * before those ids can reach the code above it. A handler then looks up its target afresh, unpacks
 * or casts the packet's values, and makes one call on the guild subject or the application object.
 * A few go on to redraw an open screen through the scene hooks, after the subject has taken the
 * new value. The handlers hold no state of their own between packets.
 */
#include "subject/GuildPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/GuildProgressPackets.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMGuildSubject.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildpackethandlers_detail {

// The lead hero's guild subject; null without a hero or subject.
QMGuildSubject* Guild() {
    // The lookup walks from application to lead hero to subject and stops at the first null. The
    // local shared pointer to the hero ends with this call, so the raw pointer returned does not
    // keep the subject alive. Use it within the handler that asked for it, and look it up again
    // for the next packet.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    return hero ? hero->guildSubject.get() : nullptr;
}

// Null means there is no application object or it gave no main layer. Handlers then skip the
// redraw but keep the change already made to the subject.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Bits 4 and up of 180's second value; bits 16 and up of 194's first.
unsigned int HighBits(int value, unsigned int shift) {
    // The cast comes before the shift so that zeros are shifted in from the top. With a signed
    // shift a negative value would normally stay negative: -1 shifted by 4 gives 268435455 here,
    // not -1.
    return static_cast<unsigned int>(value) >> shift;
}

}  // namespace guildpackethandlers_detail

namespace gph = guildpackethandlers_detail;

// The whole packet is handed on by reference, and the subject picks out the fields it needs. The
// list handlers below work in the same way.
void ProcessPacket_SynchGuildInfo(Iocp::Android::TcpClient*, NetPacket_SynchGuildInfo& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildInfo(packet);
}

void ProcessPacket_SynchGuildList(Iocp::Android::TcpClient*, NetPacket_SynchGuildList& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildList(packet);
}

void ProcessPacket_SynchApplicantList(Iocp::Android::TcpClient*, NetPacket_SynchApplicantList& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateApplicantList(packet);
}

void ProcessPacket_GuildMemberList(Iocp::Android::TcpClient*, NetPacket_SynchGuildMemberList& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateMemberList(packet);
}

// The subject gets just the string, which tells it which member the packet is about. The other
// handlers for a single member pass str1 first in the same way, with the new value after it.
void ProcessPacket_GuildMemberLeave(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberLeaveGuild(packet.str1);
}

void ProcessPacket_GuildMemberBeExpeled(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberBeExpeled(packet.str1);
}

// The packet has no content to pass on, so its parameter is left unnamed and its arrival alone is
// the message.
void ProcessPacket_GuildDismiss(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (QMGuildSubject* guild = gph::Guild()) guild->GuildDismissed();
}

// The second argument is a fixed true, as it is for 169, 172, 189 and 190. The handlers for 168,
// 170 and 173, which deal with applicants too, call methods that take no such flag.
void ProcessPacket_GuildApply(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ApplyGuild(packet.str1, true);
}

void ProcessPacket_GuildApplicantAdded(Iocp::Android::TcpClient*, NetPacket_SynchApplicant& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ApplicantAdded(packet);
}

void ProcessPacket_GuildCancelApply(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->CancelApply(packet.str1, true);
}

void ProcessPacket_GuildApplicantCanceled(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ApplicantCanceled(packet.str1);
}

void ProcessPacket_GuildDenyApplicant(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->DenyApplicant(packet.str1, true);
}

void ProcessPacket_GuildApplyDenied(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ApplyDenied(packet.str1);
}

// Unlike the list handlers, this one passes the member record inside the packet and not the packet
// itself.
void ProcessPacket_GuildMemberJoin(Iocp::Android::TcpClient*, NetPacket_SynchMember& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberJoinGuild(packet.member);
}

// The level stays a signed int, while the experience and rank handlers below convert theirs to
// unsigned.
void ProcessPacket_SynchGuildLev(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildLevel(packet.n1);
}

// The packet's int is reinterpreted as unsigned, so a total with the top bit set stays a large
// number and does not turn negative: -1 becomes 4294967295. Ranks, combat values and contributions
// are converted in the same way.
void ProcessPacket_SynchGuildExp(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildExp(static_cast<uint32_t>(packet.n1));
}

void ProcessPacket_SynchGuildRank(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildRank(static_cast<uint32_t>(packet.n1));
}

// The packet holds the number and the string, and the subject takes the string first. The other
// handlers of this packet type that call the guild subject swap the two in the same manner.
void ProcessPacket_GuildMemberLevChanged(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberLevelChanged(packet.str1, packet.n1);
}

// Any nonzero value counts as online, so 1, 2 and -1 all give true. This is looser than the test
// in 190, where just the value 1 gives true.
void ProcessPacket_GuildMemberOnlineChanged(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberOnlineChanged(packet.str1, packet.n1 != 0);
}

void ProcessPacket_GuildMemberContributionChange(Iocp::Android::TcpClient*, NetPacket_IntIntIntString& packet) {
    // The second value holds two numbers, and the low four bits are masked off as the second of
    // them. For example 83, which is 0x53, gives 5 from the high bits and 3 from the low ones. The
    // first and third values are passed whole.
    if (QMGuildSubject* guild = gph::Guild())
        guild->MemberContributionChanged(packet.str1, packet.n1, gph::HighBits(packet.n2, 4), packet.n2 & 0xF,
                                         packet.n3);
}

void ProcessPacket_GuildMemberPositionChanged(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberPositionChanged(packet.str1, packet.n1);
}

void ProcessPacket_MemberCombatChanged(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberCombatChanged(packet.str1, static_cast<uint32_t>(packet.n1));
}

// Both strings are passed in packet order. The two have the same type, so the compiler would not
// notice if they were swapped.
void ProcessPacket_GuildMemberNameChanged(Iocp::Android::TcpClient*, NetPacket_StringString& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->MemberNameChanged(packet.str1, packet.str2);
}

void ProcessPacket_GuildMyConsumeContribution(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ChgContribution(static_cast<uint32_t>(packet.n1));
}

void ProcessPacket_GuildMyBit(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ChgBit(packet.n1, false, true);
}

// The subject is updated before the hall is redrawn, so the redraw comes when the new number is
// already in place. Without a subject the handler returns at once and the hall is not redrawn
// either. Without a main layer the number is still stored.
void ProcessPacket_GuildQiFuNum(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    QMGuildSubject* guild = gph::Guild();
    if (!guild) return;
    guild->UpdataQiFuNum(packet.n1);
    if (CMainGameLayer* layer = gph::MainLayer()) AppDelegate::getSceneHooks()->refreshGuildHall(layer);
}

void ProcessPacket_GuildAnnouncement(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->PublicAnnouncement(packet.str1, true);
}

// The flag is true for exactly 1. Zero and any other value give false, so the test must not be
// shortened to a plain nonzero check.
void ProcessPacket_GuildForbidApply(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->ChangeApplyState(packet.n1 == 1, true);
}

// The guild ceremony is not part of this client.
void ProcessPacket_GuildCeremonyJoin(Iocp::Android::TcpClient*, NetPacket_String&) {}
// This handler and its two neighbours are still registered, so their ids have an entry in the
// dispatcher and the packets end here without effect.
void ProcessPacket_GuildCeremonyCallMonster(Iocp::Android::TcpClient*, NetPacket_String&) {}
void ProcessPacket_GuildCeremonyEnd(Iocp::Android::TcpClient*, NetPacket_Null&) {}

// The first value holds two 16-bit numbers, the low one passed first. For example 131077, which is
// 0x00020005, gives 5 and then 2. After the shift the high part is at most 65535, so the cast back
// to int cannot overflow. The second value is passed whole.
void ProcessPacket_GuildLottery(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMGuildSubject* guild = gph::Guild())
        guild->Activity_LotteryOnAward(packet.n1 & 0xFFFF, static_cast<int>(gph::HighBits(packet.n1, 16)), packet.n2);
}

// The prayer was taken: its effects arrive as 180, 184 and 188. Asking for
// it again here would pay a second time, so the hall is only redrawn.
void ProcessPacket_GuildContribute(Iocp::Android::TcpClient*, NetPacket_IntString&) {
    // The subject is looked up just as a condition: nothing is called on it. The packet is unnamed
    // because none of its content is used.
    if (!gph::Guild()) return;
    if (CMainGameLayer* layer = gph::MainLayer()) AppDelegate::getSceneHooks()->refreshGuildHall(layer);
}

void ProcessPacket_SynchGuildSavingContribution(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildSavingContribution(static_cast<uint32_t>(packet.n1));
}

// The time keeps its full 64 bits. Narrowing it to 32 bits, as the handlers around it do with
// their numbers, would cut off large values.
void ProcessPacket_SynchGuildClearTime(Iocp::Android::TcpClient*, NetPacket_Int64& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildClearTime(static_cast<int64_t>(packet.n1));
}

void ProcessPacket_SynchGuildSkillLev(Iocp::Android::TcpClient*, NetPacket_SynSkill& packet) {
    if (QMGuildSubject* guild = gph::Guild()) guild->UpdateGuildSkillLevel(packet.skillGuid, packet.slot);
}

// The experience is in the first value and the slot in the second. The same slot number goes to
// the subject and then to the screen, so the screen is told about the slot that has just changed.
// As both are converted to unsigned, a negative slot becomes very large, with -1 turning into
// 4294967295.
void ProcessPacket_SynchGuildSkillExp(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    QMGuildSubject* guild = gph::Guild();
    if (!guild) return;
    const unsigned int slot = static_cast<unsigned int>(packet.n2);
    guild->UpdateGuildSkillExp(static_cast<uint32_t>(packet.n1), slot);
    if (CMainGameLayer* layer = gph::MainLayer()) AppDelegate::getSceneHooks()->updateGuildSkillInfo(layer, slot);
}

// This and the title handler below go straight to the application object. They therefore still
// work when there is no lead hero or the hero has no guild subject.
void ProcessPacket_UpdataFirstGuildList(Iocp::Android::TcpClient*, NetPacket_FirstGuildList& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->DealUpdataFirstGuild(packet);
}

void ProcessPacket_UpdataSortTitleName(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->DealUpdataSortTitleName(packet.n1, packet.str1);
}

// Each line names the packet type to read and the function to call with it. A new packet needs its
// line here as well as its handler. Ids 164, 171, 186, 187, 198, 201 and 202 fall within the range
// but get no handler from this function.
void RegisterGuildPacketHandlers() {
    typedef NetDispatch D;
    D::SetGamePacketHandler(159, &D::ReadThen<NetPacket_SynchGuildInfo, &ProcessPacket_SynchGuildInfo>);
    D::SetGamePacketHandler(160, &D::ReadThen<NetPacket_SynchGuildList, &ProcessPacket_SynchGuildList>);
    D::SetGamePacketHandler(161, &D::ReadThen<NetPacket_SynchApplicantList, &ProcessPacket_SynchApplicantList>);
    D::SetGamePacketHandler(162, &D::ReadThen<NetPacket_SynchGuildMemberList, &ProcessPacket_GuildMemberList>);
    // Many ids share the plain string packet, so handlers swapped between two of those lines would
    // still compile and would act on the wrong event. The same holds for the int packets and for
    // those with an int and a string.
    D::SetGamePacketHandler(163, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildMemberLeave>);
    D::SetGamePacketHandler(165, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildMemberBeExpeled>);
    D::SetGamePacketHandler(166, &D::ReadThen<NetPacket_Null, &ProcessPacket_GuildDismiss>);
    D::SetGamePacketHandler(167, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildApply>);
    D::SetGamePacketHandler(168, &D::ReadThen<NetPacket_SynchApplicant, &ProcessPacket_GuildApplicantAdded>);
    D::SetGamePacketHandler(169, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildCancelApply>);
    D::SetGamePacketHandler(170, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildApplicantCanceled>);
    D::SetGamePacketHandler(172, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildDenyApplicant>);
    D::SetGamePacketHandler(173, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildApplyDenied>);
    D::SetGamePacketHandler(174, &D::ReadThen<NetPacket_SynchMember, &ProcessPacket_GuildMemberJoin>);
    D::SetGamePacketHandler(175, &D::ReadThen<NetPacket_Int, &ProcessPacket_SynchGuildLev>);
    D::SetGamePacketHandler(176, &D::ReadThen<NetPacket_Int, &ProcessPacket_SynchGuildExp>);
    D::SetGamePacketHandler(177, &D::ReadThen<NetPacket_Int, &ProcessPacket_SynchGuildRank>);
    D::SetGamePacketHandler(178, &D::ReadThen<NetPacket_IntString, &ProcessPacket_GuildMemberLevChanged>);
    D::SetGamePacketHandler(179, &D::ReadThen<NetPacket_IntString, &ProcessPacket_GuildMemberOnlineChanged>);
    D::SetGamePacketHandler(180,
                            &D::ReadThen<NetPacket_IntIntIntString, &ProcessPacket_GuildMemberContributionChange>);
    D::SetGamePacketHandler(181, &D::ReadThen<NetPacket_IntString, &ProcessPacket_GuildMemberPositionChanged>);
    D::SetGamePacketHandler(182, &D::ReadThen<NetPacket_IntString, &ProcessPacket_MemberCombatChanged>);
    D::SetGamePacketHandler(183, &D::ReadThen<NetPacket_StringString, &ProcessPacket_GuildMemberNameChanged>);
    D::SetGamePacketHandler(184, &D::ReadThen<NetPacket_Int, &ProcessPacket_GuildMyConsumeContribution>);
    D::SetGamePacketHandler(185, &D::ReadThen<NetPacket_Int, &ProcessPacket_GuildMyBit>);
    D::SetGamePacketHandler(188, &D::ReadThen<NetPacket_Int, &ProcessPacket_GuildQiFuNum>);
    D::SetGamePacketHandler(189, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildAnnouncement>);
    D::SetGamePacketHandler(190, &D::ReadThen<NetPacket_Int, &ProcessPacket_GuildForbidApply>);
    D::SetGamePacketHandler(191, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildCeremonyJoin>);
    D::SetGamePacketHandler(192, &D::ReadThen<NetPacket_String, &ProcessPacket_GuildCeremonyCallMonster>);
    D::SetGamePacketHandler(193, &D::ReadThen<NetPacket_Null, &ProcessPacket_GuildCeremonyEnd>);
    D::SetGamePacketHandler(194, &D::ReadThen<NetPacket_IntInt, &ProcessPacket_GuildLottery>);
    D::SetGamePacketHandler(195, &D::ReadThen<NetPacket_IntString, &ProcessPacket_GuildContribute>);
    D::SetGamePacketHandler(196, &D::ReadThen<NetPacket_Int, &ProcessPacket_SynchGuildSavingContribution>);
    D::SetGamePacketHandler(197, &D::ReadThen<NetPacket_Int64, &ProcessPacket_SynchGuildClearTime>);
    D::SetGamePacketHandler(199, &D::ReadThen<NetPacket_SynSkill, &ProcessPacket_SynchGuildSkillLev>);
    D::SetGamePacketHandler(200, &D::ReadThen<NetPacket_IntInt, &ProcessPacket_SynchGuildSkillExp>);
    // From here on the two packets go to the application object and not to the guild subject.
    D::SetGamePacketHandler(203, &D::ReadThen<NetPacket_FirstGuildList, &ProcessPacket_UpdataFirstGuildList>);
    D::SetGamePacketHandler(389, &D::ReadThen<NetPacket_IntString, &ProcessPacket_UpdataSortTitleName>);
}

}  // namespace Tessarine

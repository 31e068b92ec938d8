// The replies of the home (89-96, 98, 99, 105, 106) and of the friend list
// (122, 124-126). Each goes to the lead hero's subject and does nothing
// without a hero or that subject; a friend's home goes to its screen through
// the scene hooks, which drop it while the screen is hidden.
#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/FarmPackets.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSocietySubject.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace homepackethandlers_detail {

// The hero is returned as a shared pointer, so it stays alive for as long as the caller holds the
// result. Without an application the result is an empty pointer, which the callers test like a
// null.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The hero is held just for the length of this lookup. The raw pointer returned does not own the
// subject, so handlers use it at once and do not store it.
QMHomeSubject* Home() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->homeSubject.get() : nullptr;
}

QMSocietySubject* Society() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->societySubject.get() : nullptr;
}

// Without the main layer no friend's home can show.
CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// 91 carries kind and quality apart; the home keeps them in one number, the
// kind in bits 4-7.
int PackPlant(int kind, int quality) {
    // The kind is multiplied by 16 and cut to eight bits, then the quality is added below it. Kind
    // 3 with quality 2 gives 48 + 2 = 50. Of the kind just the low four bits survive: 17 gives
    // 272, cut to 16, the same as kind 1. The quality is not masked, so it has to lie between 0
    // and 15 to leave the kind's bits unchanged.
    return static_cast<int>(static_cast<unsigned int>(quality) +
                            ((static_cast<unsigned int>(kind) * 16u) & 0xFFu));
}

}  // namespace homepackethandlers_detail

namespace hph = homepackethandlers_detail;

// Two ids, 122 and 124, lead here, so both remove the entry named by the string.
void ProcessPacket_DeleteSociety(Iocp::Android::TcpClient*, NetPacket_String& packet) {
    if (QMSocietySubject* society = hph::Society()) society->DelSociety(packet.str1);
}

// The attributes are gathered from the packet by SocietyAttributeOf, as they are for 126. The two
// handlers differ in the subject's method they call.
void ProcessPacket_UpdateSociety(Iocp::Android::TcpClient*, NetPacket_UpdateSociety& packet) {
    if (QMSocietySubject* society = hph::Society())
        society->AddSociety(packet.name, SocietyAttributeOf(packet), false);
}

void ProcessPacket_FlashSociety(Iocp::Android::TcpClient*, NetPacket_FlashSociety& packet) {
    if (QMSocietySubject* society = hph::Society())
        society->FlashSociety(packet.name, SocietyAttributeOf(packet), false);
}

// Here the packet itself names the event in its first value. The field handlers for 91 to 95 use
// the same method but fix the event code themselves.
void ProcessPacket_HomeFuncEvent(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnSynchClientData(packet.n1, packet.n2, 0);
}

void ProcessPacket_FeedChicken(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMHomeSubject* home = hph::Home()) home->AddFeedName(packet.str1, packet.n1);
}

void ProcessPacket_FarmfieldPlant(Iocp::Android::TcpClient*, NetPacket_Plant& packet) {
    // The field index arrives unsigned, while the subject takes an int. A plain cast would
    // normally turn 0x80000000 into a negative index, so larger values are held at 2147483647.
    QMHomeSubject* home = hph::Home();
    if (!home) return;
    // An index past int's range is no field either: it stays past the fields.
    const int index = packet.fieldIndex > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(packet.fieldIndex);
    home->OnSynchClientData(HFE_Plant, index, hph::PackPlant(packet.cropKind, packet.quality));
}

// Ripening, harvest and expansion need no further value, so the third argument is 0.
void ProcessPacket_FarmfieldRiped(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnSynchClientData(HFE_Ripe, packet.n1, 0);
}

void ProcessPacket_FarmfieldHarvest(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnSynchClientData(HFE_Harvest, packet.n1, 0);
}

void ProcessPacket_FarmfieldExpand(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnSynchClientData(HFE_Expand, packet.n1, 0);
}

// The second value goes along as the third argument, which the three handlers above fill with 0.
void ProcessPacket_FarmfieldUpLevel(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnSynchClientData(HFE_FieldLevel, packet.n1, packet.n2);
}

// The subject takes the string first, then the second number and then the first. Both numbers are
// unsigned there, so the order must be kept by hand, as the compiler would not notice a swap.
void ProcessPacket_StealPlant(Iocp::Android::TcpClient*, NetPacket_IntIntString& packet) {
    if (QMHomeSubject* home = hph::Home())
        home->OnStealFriendPlant(packet.str1, static_cast<uint32_t>(packet.n2),
                                 static_cast<uint32_t>(packet.n1));
}

// The home subject is just a condition here and receives nothing. The friend's data goes to the
// screen and is not stored in the hero's own home.
void ProcessPacket_FriendFarmData(Iocp::Android::TcpClient*, NetPacket_FriendFarmData& packet) {
    if (!hph::Home()) return;
    if (CMainGameLayer* layer = hph::MainLayer())
        AppDelegate::getSceneHooks()->showFriendFarmData(layer, packet);
}

// The number alone is shown; the packet's string is not used.
void ProcessPacket_FriendChickenState(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (!hph::Home()) return;
    if (CMainGameLayer* layer = hph::MainLayer())
        AppDelegate::getSceneHooks()->showFriendChickenState(layer, packet.n1);
}

// This and the next handler feed the same method, with the first value leading in both. This one
// has a string to give and fills the number with 0; the other has a number and fills the string
// with an empty one.
void ProcessPacket_HomeCemeteryStr(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    if (QMHomeSubject* home = hph::Home()) home->OnCemeterySynchClientData(packet.n1, 0, packet.str1);
}

void ProcessPacket_HomeCemeteryInt(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMHomeSubject* home = hph::Home())
        home->OnCemeterySynchClientData(packet.n1, packet.n2, kdx_singlebyte::XString());
}

// This must run before the replies can be handled. The ids share a few packet types, so a line
// with the wrong handler of the same type would still compile.
void RegisterHomePacketHandlers() {
    typedef NetDispatch D;
    D::SetGamePacketHandler(89, &D::ReadThen<NetPacket_IntInt, &ProcessPacket_HomeFuncEvent>);
    D::SetGamePacketHandler(90, &D::ReadThen<NetPacket_IntString, &ProcessPacket_FeedChicken>);
    D::SetGamePacketHandler(91, &D::ReadThen<NetPacket_Plant, &ProcessPacket_FarmfieldPlant>);
    D::SetGamePacketHandler(92, &D::ReadThen<NetPacket_Int, &ProcessPacket_FarmfieldRiped>);
    D::SetGamePacketHandler(93, &D::ReadThen<NetPacket_Int, &ProcessPacket_FarmfieldHarvest>);
    D::SetGamePacketHandler(94, &D::ReadThen<NetPacket_Int, &ProcessPacket_FarmfieldExpand>);
    D::SetGamePacketHandler(95, &D::ReadThen<NetPacket_IntInt, &ProcessPacket_FarmfieldUpLevel>);
    D::SetGamePacketHandler(96, &D::ReadThen<NetPacket_IntIntString, &ProcessPacket_StealPlant>);
    D::SetGamePacketHandler(98, &D::ReadThen<NetPacket_FriendFarmData, &ProcessPacket_FriendFarmData>);
    D::SetGamePacketHandler(99, &D::ReadThen<NetPacket_IntString, &ProcessPacket_FriendChickenState>);
    D::SetGamePacketHandler(105, &D::ReadThen<NetPacket_IntString, &ProcessPacket_HomeCemeteryStr>);
    D::SetGamePacketHandler(106, &D::ReadThen<NetPacket_IntInt, &ProcessPacket_HomeCemeteryInt>);
    D::SetGamePacketHandler(122, &D::ReadThen<NetPacket_String, &ProcessPacket_DeleteSociety>);
    D::SetGamePacketHandler(124, &D::ReadThen<NetPacket_String, &ProcessPacket_DeleteSociety>);
    D::SetGamePacketHandler(125, &D::ReadThen<NetPacket_UpdateSociety, &ProcessPacket_UpdateSociety>);
    D::SetGamePacketHandler(126, &D::ReadThen<NetPacket_FlashSociety, &ProcessPacket_FlashSociety>);
}

}  // namespace Tessarine

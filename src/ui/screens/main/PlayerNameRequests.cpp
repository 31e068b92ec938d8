/*
 * Sends a player name over the network as a one-string packet and tells whether a name is the lead
 * hero's.
 */
#include "ui/screens/main/PlayerNameRequests.h"

#include "app/AppDelegate.h"
#include "net/NetPacket.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

void SendName(unsigned short packetId, const kdx_singlebyte::XString& name) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_String packet(packetId);
    packet.str1 = name;
    app->netSend(packet);
}

// False without an app or a hero, whatever the name.
bool IsOwnName(const kdx_singlebyte::XString& name) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    return hero && hero->get_ShowName() == name;
}

}  // namespace Tessarine

/*
 * Resets the event state for a hero and sends the request to be carried to the scene.
 */
#include "subject/QMRandSceneNpcActivitySubject.h"

#include "app/AppDelegate.h"
#include "net/NetPacket.h"

namespace Tessarine {

QMRandSceneNpcActivitySubject::QMRandSceneNpcActivitySubject() : state(0) {}

QMRandSceneNpcActivitySubject::~QMRandSceneNpcActivitySubject() {}

bool QMRandSceneNpcActivitySubject::Initialize(QMHeroUnit* ownerHero, unsigned int, QMSubject* parentSubject) {
    owner = ownerHero;
    parent = parentSubject;
    state = 0;
    return true;
}

void QMRandSceneNpcActivitySubject::Transmit() {
    if (!owner) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_IntInt request(c_PacketTransmit);
    // Both numbers are set to 0 explicitly; the request goes out only with an owner and an app.
    request.n1 = 0;
    request.n2 = 0;
    app->netSend(request);
}

}  // namespace Tessarine

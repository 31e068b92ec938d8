/*
 * Takes the packets about login rewards, daily activity and a few scene events, and applies them
 * to the lead hero's subjects, to the open screens, or to both. RegisterProgressPacketHandlers
 * links the ids to the handlers and has to run first. Each handler then looks up the hero and the
 * main layer for itself. Where both a subject and a screen are concerned, the subject is changed
 * first and the scene hooks are called after it.
 */
#include "subject/ProgressPacketHandlers.h"

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/ProgressPackets.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMLoginReward.h"
#include "subject/QMLoginSevenDay.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace progresspackethandlers_detail {

// These ids are used just for registration below, and each has to match the packet type it is
// paired with there.
const unsigned short c_PacketYearnHometown = 134;
const unsigned short c_PacketLandReward = 239;
const unsigned short c_PacketLandRewardNum = 320;
const unsigned short c_PacketLandRewardSuccess = 321;
const unsigned short c_PacketRandSceneNpc = 366;
const unsigned short c_PacketLoginSevenDay = 384;
const unsigned short c_PacketActive = 386;

// 366's first value when the hero was carried to the random scene NPC.
const int c_Transferred = 1;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The hero is tested before the search, so without one the answer is false. The name has to match
// the string the subject is stored under.
bool HasSubject(const char* name) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero && hero->FindSubject(name);
}

}  // namespace progresspackethandlers_detail

using namespace progresspackethandlers_detail;

// No subject of that name is ever made, so the value goes nowhere.
void ProcessPacket_YearnHometown(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (!HasSubject("YearnHometown")) return;
    (void)packet;
}

// The value is ignored: the packet's arrival is enough to open the screen.
void ProcessPacket_LandReward(Iocp::Android::TcpClient*, NetPacket_Int&) {
    if (CMainGameLayer* layer = MainLayer()) AppDelegate::getSceneHooks()->openLandReward(layer);
}

void ProcessPacket_SynLandRewardNum(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (CMainGameLayer* layer = MainLayer()) AppDelegate::getSceneHooks()->synLandRewardNum(layer, packet.n1);
}

// Any nonzero value sets the flag. No screen is refreshed from here.
void ProcessPacket_LandRewardSuccess(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero && hero->loginReward) hero->loginReward->SetShowAwardFlg(packet.n1 != 0);
}

void ProcessPacket_RandSceneNpc(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    CMainGameLayer* layer = MainLayer();
    // All three conditions are checked before anything is closed, so a value other than 1 leaves
    // the screens alone.
    if (!layer || packet.n1 != c_Transferred || !HasSubject("RandSceneNpc")) return;
    AppDelegate::getSceneHooks()->closeTopmostUI(layer);
    // The second call acts on whatever is topmost after the first, so up to two screens are
    // closed.
    AppDelegate::getSceneHooks()->closeTopmostUI(layer);
}

void ProcessPacket_LoginSevenDay(Iocp::Android::TcpClient*, NetPacket_LoginSevenDay& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // The kind decides whether the value is a day or a set of flags, and an unknown kind changes
    // nothing. The screen update below runs in either case, and even without the subject, as long
    // as there is a hero and a main layer.
    if (QMLoginSevenDay* subject = hero->loginSevenDay.get()) {
        if (packet.kind == QMLoginSevenDay::c_KindDay) subject->synDay(packet.value);
        else if (packet.kind == QMLoginSevenDay::c_KindFlags) subject->synGetFlg(packet.value);
    }
    if (CMainGameLayer* layer = MainLayer()) AppDelegate::getSceneHooks()->updateLoginSevenDay(layer);
}

void ProcessPacket_Active(Iocp::Android::TcpClient*, NetPacket_Active& packet) {
    CMainGameLayer* layer = MainLayer();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Both are required before any kind is handled, so without the main layer the subject is not
    // changed either. The subject itself may be null, and the refreshes still run then.
    if (!layer || !hero) return;
    QMActiteSubject* active = hero->activeSubject.get();
    switch (packet.kind) {
        case NetPacket_Active::c_NewDay:
            // The old counts are cleared before the refresh, so the screen is not redrawn from the
            // previous day's state.
            if (active) active->Clear();
            AppDelegate::getSceneHooks()->refreshActiveLayre(layer, 0);
            break;
        case NetPacket_Active::c_AwardFlags:
            // The cast keeps the low eight bits, so 259, which is 0x103, is stored as 3.
            if (active) active->GetGoodsFlg = static_cast<uint8_t>(packet.value);
            AppDelegate::getSceneHooks()->refreshActiveLayre(layer, 1);
            break;
        case NetPacket_Active::c_TypeCount:
            // Unlike the two cases above, a new count asks for no refresh.
            if (active) active->SynActiveTypeNum(packet.activityType, packet.value);
            break;
        default:
            break;
    }
}

// The template arguments name the packet type and the handler together, so changing a handler's
// packet type means changing its line here too.
void RegisterProgressPacketHandlers() {
    NetDispatch::SetGamePacketHandler(c_PacketYearnHometown,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_YearnHometown>);
    NetDispatch::SetGamePacketHandler(c_PacketLandReward, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_LandReward>);
    NetDispatch::SetGamePacketHandler(c_PacketLandRewardNum,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_SynLandRewardNum>);
    NetDispatch::SetGamePacketHandler(c_PacketLandRewardSuccess,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_LandRewardSuccess>);
    NetDispatch::SetGamePacketHandler(c_PacketRandSceneNpc,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_RandSceneNpc>);
    NetDispatch::SetGamePacketHandler(c_PacketLoginSevenDay,
                                      &NetDispatch::ReadThen<NetPacket_LoginSevenDay, &ProcessPacket_LoginSevenDay>);
    NetDispatch::SetGamePacketHandler(c_PacketActive, &NetDispatch::ReadThen<NetPacket_Active, &ProcessPacket_Active>);
}

}  // namespace Tessarine

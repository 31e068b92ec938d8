/*
 * Counts the ticks of a heartbeat and decides on each one whether the game connection needs a ping
 * or has to be closed. The send and receive notices write the flags, update and IsNeedPing act on
 * them at the next tick, and one global pointer joins the two sides. A request raises sent, ticks
 * without an answer raise wait, and an answer puts the whole escalation back to its start.
 * Installing comes first, since the notices return at once while the pointer is null.
 */
#include "app/AppPingScheduler.h"

#include <cstdio>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/ccMacros.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"

namespace apppingscheduler_detail {

const unsigned short kPingPacketId = 10;

Tessarine::AppPingScheduler* g_pPingScheduler = nullptr;

}  // namespace apppingscheduler_detail

namespace Tessarine {

AppPingScheduler::AppPingScheduler()
    : sent(0), received(0), wait(0), stage1(0), stage2(0), stage3(0), stage4(0), idle(0) {}

AppPingScheduler::~AppPingScheduler() {
    // Uninstalling clears the pointer before the object dies, so by now it may be null or already
    // name a newer heartbeat, which must stay.
    if (apppingscheduler_detail::g_pPingScheduler == this) apppingscheduler_detail::g_pPingScheduler = nullptr;
}

AppPingScheduler* AppPingScheduler::sharedPing() { return apppingscheduler_detail::g_pPingScheduler; }

void AppPingScheduler::update(float) {
    // The cut-off closes the connection inside this tick, and the close
    // uninstalls this heartbeat: keep it alive until the tick is over.
    retain();
    ++idle;
    // Asked on every tick, even when the idle ping is due, because the call also advances wait. It
    // runs before idle is tested: a cut-off sets idle to zero, so no ping follows the close.
    const bool need = IsNeedPing();
    if (need || idle >= kIdlePingTicks) {
        if (AppDelegate* app = sharedAppDelegate()) {
            NetPacket_Ping ping(apppingscheduler_detail::kPingPacketId);
            app->netSend(ping);
        }
        idle = 0;
    }
    release();
}

bool AppPingScheduler::IsNeedPing() {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->isInWorldOrBattle()) return false;
    Iocp::Android::TcpClient& client = app->getGameClient();
    if (client.GetState() != Iocp::Android::TcpClient::kStateConnected) return false;
    // With a request open, the first tick makes wait 1 and sends nothing, the second makes it 2
    // and sends a ping. Ticks three to five send the other pings and the sixth cuts the
    // connection.
    if (sent && !received) ++wait;
    if (wait < kFirstPingWait) return false;
    if (!stage1) {
        stage1 = 1;
        return true;
    }
    if (!stage2) {
        cocos2d::CCLog("=============send ping 2=================");
        stage2 = 1;
        return true;
    }
    if (!stage3) {
        cocos2d::CCLog("=============send ping 3=================");
        stage3 = 1;
        return true;
    }
    if (!stage4) {
        cocos2d::CCLog("=============send ping 4=================");
        stage4 = 1;
        return true;
    }
    cocos2d::CCLog("=============cut off=================");
    sent = 0;
    received = 0;
    wait = 0;
    stage1 = stage2 = stage3 = stage4 = 0;
    idle = 0;
    client.Close();
    return false;
}

void InstallPingServerScheduler() {
    using apppingscheduler_detail::g_pPingScheduler;
    if (g_pPingScheduler) return;
    AppPingScheduler* ping = new AppPingScheduler();
    ping->autorelease();
    // The scheduler holds the only reference from here on.
    cocos2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(AppPingScheduler::update), ping, AppPingScheduler::kTickSeconds, kCCRepeatForever,
        AppPingScheduler::kTickSeconds, false);
    g_pPingScheduler = ping;
}

void UninstallPingServerScheduler() {
    using apppingscheduler_detail::g_pPingScheduler;
    AppPingScheduler* ping = g_pPingScheduler;
    if (!ping) return;
    // Cleared before unscheduling, which may drop the last reference and run the destructor.
    g_pPingScheduler = nullptr;
    if (cocos2d::CCDirector::hasSharedDirector())
        cocos2d::CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(AppPingScheduler::update), ping);
}

void Ping_ClientMsgSend() {
    AppPingScheduler* ping = apppingscheduler_detail::g_pPingScheduler;
    if (!ping) return;
    // Leaves wait and the stages alone: the pings come through here too, and a reset would start
    // the escalation over with each of them.
    ping->sent = 1;
    ping->received = 0;
}

void Ping_ServerMsgReturn() {
    AppPingScheduler* ping = apppingscheduler_detail::g_pPingScheduler;
    if (!ping) return;
    ping->sent = 0;
    ping->wait = 0;
    ping->stage1 = ping->stage2 = ping->stage3 = ping->stage4 = 0;
    ping->idle = 0;
    ping->received = 1;
}

// 10203 splits into 10203 / 10000 = 1, 203 / 100 = 2 and 3, giving "1.2.3"; the parts are not
// padded with zeros.
std::string _to_version(int version) {
    char text[64];
    std::snprintf(text, sizeof(text), __language_translate_format_utf8("%d.%d.%d"), version / 10000,
                  version % 10000 / 100, version % 100);
    return text;
}

}  // namespace Tessarine

#pragma once
// The heartbeat of the game connection. While a game connection is up it
// ticks once a second: after 60 quiet seconds it sends a ping (10); in the
// world or a battle, a request left unanswered for two ticks brings up to four
// pings, one per tick, and then the connection is cut. Every frame received
// resets it. At most one exists; the engine scheduler keeps it alive.
//
// The two counters are fed by the application object: every packet netSend
// sends and every frame the game connection receives. Both do nothing while
// no heartbeat is installed.

#include <string>

#include "cocos2d/CCObject.h"

namespace Tessarine {

class AppPingScheduler : public cocos2d::CCObject {
public:
    // Seconds between ticks, and the quiet ticks after which a ping goes out.
    static constexpr float kTickSeconds = 1.0f;
    static constexpr int kIdlePingTicks = 60;
    // Ticks a request waits before the first ping.
    static constexpr int kFirstPingWait = 2;

    AppPingScheduler();
    ~AppPingScheduler() override;

    // One tick: pings when IsNeedPing says so or the connection was quiet
    // for 60 ticks.
    void update(float dt) override;
    // The escalation of an unanswered request (see the top of this file);
    // the fifth call in a row cuts the game connection and returns false.
    bool IsNeedPing();

    // The installed heartbeat, or null.
    static AppPingScheduler* sharedPing();

    unsigned char sent;
    unsigned char received;
    int wait;
    unsigned char stage1;
    unsigned char stage2;
    unsigned char stage3;
    unsigned char stage4;
    int idle;
};

// Creates the heartbeat unless one exists and schedules it every second.
void InstallPingServerScheduler();
// Unschedules and forgets the heartbeat; nothing when there is none.
void UninstallPingServerScheduler();

// A request went out.
void Ping_ClientMsgSend();
// The server answered (any game frame).
void Ping_ServerMsgReturn();

// A version number as "major.minor.patch" (916 is 0.9.16).
std::string _to_version(int version);

}  // namespace Tessarine

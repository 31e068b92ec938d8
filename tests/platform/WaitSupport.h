#pragma once
// Waits of the runs against the devserver: on the event, within a budget of
// real time that holds on a loaded two-core machine, and frames paced so that
// the client's game time never races ahead of a devserver kept waiting.
#include <chrono>
#include <functional>
#include <thread>

#include "app/AppPingScheduler.h"

namespace wait_support {

// What one wait may take on a busy machine: a safety net, not a timing.
constexpr std::chrono::seconds kWaitBudget(90);

// A request of the client has gone unanswered so long that the heartbeat has
// sent its first ping. The heartbeat cuts the connection four ticks of game
// time later; frames then run no faster than real time, as on a device, so
// that a devserver thread held up by a loaded machine answers before the cut.
// Not sooner: in a battle the client's casts go unanswered by design, and a
// battle paced from its first cast would play in real time.
inline bool RequestOverdue() {
    const Tessarine::AppPingScheduler* ping = Tessarine::AppPingScheduler::sharedPing();
    return ping && ping->wait >= Tessarine::AppPingScheduler::kFirstPingWait;
}

// Holds frames to the pace of real time (a frame a 60th of a second) while
// it is asked to; frames run as fast as they can otherwise.
class FramePacer {
public:
    void BeforeFrame(bool paced) {
        if (paced && m_started) std::this_thread::sleep_until(m_last + kFrame);
        m_last = std::chrono::steady_clock::now();
        m_started = true;
    }

private:
    static constexpr std::chrono::microseconds kFrame{1000000 / 60};
    std::chrono::steady_clock::time_point m_last;
    bool m_started = false;
};

// Polls pred, without running frames, until it holds or the budget is spent:
// for what another thread (the devserver's) writes down in its own time.
inline bool AwaitOtherThread(const std::function<bool()>& pred,
                             std::chrono::steady_clock::duration budget = kWaitBudget) {
    const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + budget;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace wait_support

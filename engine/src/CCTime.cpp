/*
 * Supplies the current time in microseconds, from the system or from a stepped value that moves
 * just when told to, and offers timeval-style reads and differences on top.
 */
#include "cocos2d/CCTime.h"

#include <sys/time.h>

#include <atomic>

namespace cocos2d {

namespace cctime_detail {
std::atomic<bool> g_stepped{false};
std::atomic<int64_t> g_steppedMicros{0};
}  // namespace cctime_detail

int64_t CCClock::nowMicros() {
    if (cctime_detail::g_stepped.load()) return cctime_detail::g_steppedMicros.load();
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

void CCClock::useSteppedTime(int64_t startMicros) {
    // Stored before the flag, so a reader that sees stepped mode also sees this start value.
    cctime_detail::g_steppedMicros.store(startMicros);
    cctime_detail::g_stepped.store(true);
}

void CCClock::useRealTime() { cctime_detail::g_stepped.store(false); }

bool CCClock::isStepped() { return cctime_detail::g_stepped.load(); }

void CCClock::advance(double seconds) { advanceMicros(static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5))); }

void CCClock::advanceMicros(int64_t micros) { cctime_detail::g_steppedMicros.fetch_add(micros); }

int CCTime::gettimeofdayCocos2d(struct cc_timeval* tp, void* tzp) {
    (void)tzp;
    if (!tp) return -1;
    int64_t now = CCClock::nowMicros();
    tp->tv_sec = static_cast<long>(now / 1000000);
    tp->tv_usec = static_cast<long>(now % 1000000);
    return 0;
}

// Returns milliseconds: from 1 s 500000 us to 2 s 250000 us is 750.
double CCTime::timersubCocos2d(struct cc_timeval* start, struct cc_timeval* end) {
    if (!start || !end) return 0;
    return (end->tv_sec * 1000.0 + end->tv_usec / 1000.0) - (start->tv_sec * 1000.0 + start->tv_usec / 1000.0);
}

}  // namespace cocos2d

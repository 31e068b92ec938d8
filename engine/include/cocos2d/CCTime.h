#pragma once
// Time of the engine. One clock serves the director, cc_timeval and every
// game timer: real time in play, stepped by hand in tests.

#include <cstdint>

namespace cocos2d {

struct cc_timeval {
    long tv_sec;   // seconds
    long tv_usec;  // microseconds
};

class CCTime {
public:
    static int gettimeofdayCocos2d(struct cc_timeval* tp, void* tzp);
    // end - start in milliseconds.
    static double timersubCocos2d(struct cc_timeval* start, struct cc_timeval* end);
};

class CCClock {
public:
    // Microseconds since the Unix epoch on the current clock.
    static int64_t nowMicros();
    // From now on time moves only through advance(); starts at startMicros.
    static void useSteppedTime(int64_t startMicros = 1000000000LL * 1000000LL);
    static void useRealTime();
    static bool isStepped();
    static void advance(double seconds);
    static void advanceMicros(int64_t micros);
};

}  // namespace cocos2d

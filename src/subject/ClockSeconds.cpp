/*
 * Reads the engine clock afresh on each call and keeps its whole seconds, leaving the microseconds
 * part out.
 */
#include "subject/ClockSeconds.h"

#include "cocos2d/CCTime.h"

namespace Tessarine {

bool ClockSeconds(int64_t& seconds) {
    cocos2d::cc_timeval now = {0, 0};
    if (cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr) != 0) {
        seconds = 0;
        return false;
    }
    seconds = static_cast<int64_t>(now.tv_sec);
    return true;
}

}  // namespace Tessarine

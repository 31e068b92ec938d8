#pragma once
// Whole seconds of the engine clock, the time base of the end times the
// subjects keep and the count-downs that show them.

#include <cstdint>

namespace Tessarine {

// False, and 0 in seconds, when the clock cannot be read.
bool ClockSeconds(int64_t& seconds);

}  // namespace Tessarine

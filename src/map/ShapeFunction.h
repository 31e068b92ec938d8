#pragma once
// Static helpers shared by the shapes and the screens.

namespace Tessarine {

class ShapeFunction {
public:
    // Milliseconds on the engine clock (seconds * 1000 + microseconds / 1000).
    static long long GetTime();
};

}  // namespace Tessarine

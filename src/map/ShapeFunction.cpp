#include "map/ShapeFunction.h"

#include "cocos2d/CCTime.h"

namespace Tessarine {

long long ShapeFunction::GetTime() {
    cocos2d::cc_timeval now;
    cocos2d::CCTime::gettimeofdayCocos2d(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace Tessarine

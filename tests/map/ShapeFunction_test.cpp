#include "map/ShapeFunction.h"

#include <gtest/gtest.h>

#include "cocos2d/CCTime.h"

using cocos2d::CCClock;
using Tessarine::ShapeFunction;

namespace shapefunction_test {

class ShapeFunctionTimeTest : public ::testing::Test {
protected:
    void TearDown() override { CCClock::useRealTime(); }
};

TEST_F(ShapeFunctionTimeTest, MillisecondsOfTheSteppedClock) {
    struct Case {
        long long startMicros;
        long long expectedMillis;
    };
    const Case cases[] = {
        {0, 0},
        {999, 0},  // below a millisecond
        {1000, 1},
        {1999999, 1999},  // microseconds truncate
        {1700000000LL * 1000000 + 123456, 1700000000LL * 1000 + 123},
    };
    for (const Case& c : cases) {
        CCClock::useSteppedTime(c.startMicros);
        EXPECT_EQ(ShapeFunction::GetTime(), c.expectedMillis) << "start " << c.startMicros;
    }
}

TEST_F(ShapeFunctionTimeTest, FollowsClockSteps) {
    CCClock::useSteppedTime(5000000000LL);
    long long t0 = ShapeFunction::GetTime();
    CCClock::advance(0.25);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 250);
    CCClock::advanceMicros(999);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 250);
    CCClock::advanceMicros(1);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 251);
}

}  // namespace shapefunction_test

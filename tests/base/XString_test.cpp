#include "base/XString.h"

#include <gtest/gtest.h>

using kdx_singlebyte::XString;

TEST(XStringTest, Smoke) {
    XString a("abc");
    EXPECT_EQ(a.GetLength(), 3);
}

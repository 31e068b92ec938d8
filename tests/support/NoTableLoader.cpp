// Linked into test programs whose tests start the application's table loader
// (connecting does) without waiting for it. The tables library installs its
// loader as the program starts; here no loader thread may outlive a test and
// read through file utilities, or tables, that are already gone. Tests that
// want a loader set their own.
#include <gtest/gtest.h>

#include "app/AppDelegate.h"

namespace notableloader_support {

class NoTableLoader : public ::testing::Environment {
public:
    void SetUp() override { Tessarine::AppDelegate::s_pfnGlobalAttWorker = nullptr; }
};

::testing::Environment* const g_noTableLoader = ::testing::AddGlobalTestEnvironment(new NoTableLoader());

TEST(NoTableLoaderEnvironment, NoLoaderIsInstalledWhenTestsStart) {
    EXPECT_EQ(nullptr, Tessarine::AppDelegate::s_pfnGlobalAttWorker);
}

}  // namespace notableloader_support

// The stand-ins' settings: set in code, else from the running application's
// configuration element "Platform", else the defaults.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "cocos2d/CCUtil.h"
#include "engine/EngineTestSupport.h"
#include "platform/PlatformSettings.h"
#include "platform/PublisherService.h"

namespace platformsettings_test {

using Tessarine::PlatformSettings;

// Walks a setting through its sources and checks that removing one uncovers the next. Values set
// in code are static state shared by the whole process, so both tests begin and finish with a
// clean table. The configuration counts only while an AppDelegate exists, which is why the second
// test keeps its own in an inner block.
TEST(PlatformSettingsLookup, CodeThenDefault) {
    PlatformSettings::Reset();
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "success");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignInUid), "demo");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignInToken), "demo-token");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kNetState), "connected");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kIPInterface), "");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kLinkInterface), "");
    PlatformSettings::Set(PlatformSettings::kSignIn, "cancel");
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "cancel");
    // Null removes the value set in code instead of storing an empty one, so the default shows
    // again.
    PlatformSettings::Set(PlatformSettings::kSignIn, nullptr);
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "success");
    // A name outside the known settings reads as empty even after a Set.
    PlatformSettings::Set("Unknown", "x");
    EXPECT_EQ(PlatformSettings::Get("Unknown"), "");
    EXPECT_EQ(PlatformSettings::Get(nullptr), "");
    PlatformSettings::Reset();
}

TEST(PlatformSettingsLookup, FromTheApplicationsConfiguration) {
    engine_test_support::purgeEngine();
    PlatformSettings::Reset();
    {
        Tessarine::AppDelegate app;
        app.getConfig().AddAttribEx("Platform/SignIn") = "malformed";
        app.getConfig().AddAttribEx("Platform/NetState") = "offline";
        EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "malformed");
        // The setting also reaches its users: "malformed" selects the publisher's scripted result,
        // and "offline" makes the net state 0.
        EXPECT_EQ(Tessarine::PublisherService::ScriptedSignInResult(), Tessarine::PublisherService::kMalformedResult);
        EXPECT_EQ(cocos2d::CCUtil::getNetState(), 0u);
        EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignInUid), "demo") << "not in the element: the default";
        // A value set in code wins over the configuration.
        PlatformSettings::Set(PlatformSettings::kSignIn, "cancel");
        EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "cancel");
        // Drops "cancel" while the application still lives; otherwise it would outlast the block
        // and hide the default expected below.
        PlatformSettings::Reset();
    }
    EXPECT_EQ(PlatformSettings::Get(PlatformSettings::kSignIn), "success");
    // With the configuration gone, NetState is back to "connected", which CCUtil reports as
    // 0x10001.
    EXPECT_EQ(cocos2d::CCUtil::getNetState(), 0x10001u);
    engine_test_support::purgeEngine();
}

}  // namespace platformsettings_test

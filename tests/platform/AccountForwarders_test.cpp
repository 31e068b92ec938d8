#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCTime.h"
#include "net/NetFrame.h"
#include "platform/ChannelBridge.h"

namespace accountforwarders_test {

using capturing_app_support::Bytes;
using capturing_app_support::CapturingApp;

std::vector<unsigned short> FrameIds(const std::vector<Bytes>& frames) {
    std::vector<unsigned short> ids;
    for (const Bytes& f : frames) ids.push_back(Tessarine::NetFrameId(f.data()));
    return ids;
}

class AccountForwarders : public ::testing::Test, public CapturingApp {
protected:
    void TearDown() override { Stop(); }
};

// The account forms reach the application's account operations, which put
// their packets on the game connection.
TEST_F(AccountForwarders, EachFormRequestSendsItsPacket) {
    struct Case {
        const char* label;
        std::function<void()> call;
        std::vector<unsigned short> ids;
    };
    const Case cases[] = {
        {"login", [] { Tessarine::_App_LoginAuth("player1", "secret1"); }, {34}},
        {"create", [] { Tessarine::_App_CreateAuth("player1", "secret1"); }, {37}},
        {"bind", [] { Tessarine::_App_BindAccount("player1", "secret1"); }, {35}},
        {"change", [] { Tessarine::_App_ChangePassword("secret1", "secret2"); }, {36}},
        // Logs in first; the change itself follows five seconds later.
        {"change outside the game", [] { Tessarine::_App_ChangePasswordOutGame("secret2"); }, {34}},
    };
    ASSERT_NO_FATAL_FAILURE(Start("accountforwarders"));
    App()->loginGameServer("player0", "secret0");
    TakeFrames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.call();
        EXPECT_EQ(FrameIds(TakeFrames()), c.ids);
    }
    // The deferred change of the last case goes out after five seconds.
    for (double step : {0.0, 5.1}) {
        cocos2d::CCClock::advance(step);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
    }
    EXPECT_EQ(FrameIds(TakeFrames()), std::vector<unsigned short>{36});
}

// Null texts from a form reach the application as empty ones, which it
// refuses: nothing is sent and the remembered account stays.
TEST_F(AccountForwarders, NullTextsSendNothing) {
    ASSERT_NO_FATAL_FAILURE(Start("accountforwarders"));
    App()->loginGameServer("player0", "secret0");
    TakeFrames();
    Tessarine::_App_LoginAuth(nullptr, nullptr);
    Tessarine::_App_CreateAuth(nullptr, "secret1");
    Tessarine::_App_BindAccount("player1", nullptr);
    Tessarine::_App_ChangePasswordOutGame(nullptr);
    for (double step : {0.0, 5.1}) {
        cocos2d::CCClock::advance(step);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
    }
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_STREQ("player0", App()->getAccount().c_str());
}

// Once the application is gone the forms' requests are dropped; they must
// not reach the destroyed object (the sanitizer build catches that).
TEST_F(AccountForwarders, AfterTheApplicationIsGoneRequestsAreDropped) {
    ASSERT_NO_FATAL_FAILURE(Start("accountforwarders"));
    ReleaseApp();
    ASSERT_EQ(nullptr, Tessarine::sharedAppDelegate());
    Tessarine::_App_LoginAuth("player1", "secret1");
    Tessarine::_App_CreateAuth("player1", "secret1");
    Tessarine::_App_BindAccount("player1", "secret1");
    Tessarine::_App_ChangePassword("secret1", "secret2");
    Tessarine::_App_ChangePasswordOutGame("secret2");
    EXPECT_EQ(nullptr, Tessarine::sharedAppDelegate());
}

}  // namespace accountforwarders_test

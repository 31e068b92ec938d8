#include <gtest/gtest.h>

#include <functional>
#include <vector>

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

TEST_F(AccountForwarders, WithoutAnApplicationNothingHappens) {
    Tessarine::_App_LoginAuth("player1", "secret1");
    Tessarine::_App_CreateAuth(nullptr, nullptr);
    Tessarine::_App_ChangePasswordOutGame(nullptr);
    SUCCEED();
}

}  // namespace accountforwarders_test

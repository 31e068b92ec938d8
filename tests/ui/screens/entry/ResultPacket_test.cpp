// The result packet (9) through the application's receive entries: each
// operation with and without the failure bit (account data, profile, toasts,
// the deferred message box, the way back to the login scene, the chat
// message), on the server-list connection too, and the role-creation screen
// getting its create button back at once.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/RandomSource.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCMenuItem.h"
#include "net/TcpClient.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/RoleScreensTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace resultpacket_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::ZigZag;
using rolescreens_test_support::RoleScreensFixture;
using Tessarine::RoleCreationLayer;
using Tessarine::RoleCreationScene;

// The top bit of the operation code marks a refusal, so 2 | kFailed is 0x80000002 while the low
// bits still name operation 2.
const unsigned int kFailed = 0x80000000u;

// The code travels as a signed number: the cast turns 0x80000002 into -2147483646 before it is
// encoded, so a refusal arrives as a negative value.
Bytes ResultFrame(unsigned int code, const std::string& text) {
    return Frame(9, Cat(ZigZag(static_cast<int>(code)), Str(text)));
}

class ResultPacket : public RoleScreensFixture {
protected:
    std::string profilePath() const { return capture.WritableFolder() + "/rn_profile.xml"; }

    // The game connection up again (the way back to the login scene closes it).
    void reconnect() {
        // Does nothing while the connection is up. Otherwise one main loop pass completes the
        // connect, and the frames sent on connecting are dropped so that later checks don't count
        // them.
        Iocp::Android::TcpClient& game = app->getGameClient();
        if (game.GetState() == Iocp::Android::TcpClient::kStateConnected) return;
        ASSERT_TRUE(game.Connect("127.0.0.1", 1));
        app->mainLoop();
        ASSERT_EQ(Iocp::Android::TcpClient::kStateConnected, game.GetState());
        capture.TakeFrames();
    }

    // Boxes may be stacked, so it removes them until the lookup finds none.
    void closeBoxes() {
        while (Tessarine::MessageLayer* box = messageBox()) box->removeFromParentAndCleanup(true);
    }

    // The box must not be there at once, only about 0.01 s later.
    void waitForBox() {
        // The three passes add up to 0, 0.005 and 0.015 s, so the box has to open between the
        // second and the third.
        frame(0.0f);
        EXPECT_EQ(nullptr, messageBox()) << "the box opens on a later pass";
        frame(0.005f);
        EXPECT_EQ(nullptr, messageBox());
        frame(0.01f);
    }
};

TEST_F(ResultPacket, EachOperationWithAndWithoutTheFailureBit) {
    struct Case {
        const char* what;
        unsigned int code;
        const char* text;
        // Whether a lead hero exists when the packet arrives. Rows with a hero must also set chat,
        // since the search below takes that pointer without a null check.
        bool hero;
        // An empty string differs from null: a box must open, but its text is not checked.
        const char* box;    // the box's message; null: no box
        // "旧提示" means the earlier notice is still the newest, so the packet raised no toast. Rows
        // with a box expect "", so even the earlier notice is gone.
        const char* toast;  // the newest toast line afterwards ("" none)
        bool forgotten;     // the stored account is gone
        bool saved;         // the profile was written
        bool backToLogin;
        const char* chat;   // the system channel's newest message; null: none
    } cases[] = {
        {"login ok", 2, "", false, nullptr, "旧提示", false, true, false, nullptr},
        {"login ok with a text", 2, "欢迎回来", false, nullptr, "欢迎回来", false, true, false, nullptr},
        {"login refused", 2 | kFailed, "密码错误", false, "密码错误", "", true, false, false, nullptr},
        {"second login ok", 3, "", false, nullptr, "旧提示", false, true, false, nullptr},
        {"second login refused", 3 | kFailed, "帐号不存在", false, "帐号不存在", "", true, false, false, nullptr},
        {"profile save", 5, "", false, nullptr, "旧提示", false, true, false, nullptr},
        {"profile save refused", 5 | kFailed, "失败", false, "失败", "", false, false, false, nullptr},
        {"new account login", 6, "", false, nullptr, "旧提示", false, true, false, nullptr},
        {"new account refused", 6 | kFailed, "已存在", false, "已存在", "", true, false, false, nullptr},
        {"role creation ok", 7, "", false, nullptr, "旧提示", false, false, false, nullptr},
        {"player offline", 14, "", false, nullptr, "对方不在线", false, false, false, nullptr},
        {"player offline with a text", 14, "他刚下线", false, nullptr, "他刚下线", false, false, false, nullptr},
        {"player offline refused", 14 | kFailed, "错误", false, "错误", "", false, false, false, nullptr},
        {"cannot talk", 15, "", false, nullptr, "无法与该玩家对话", false, false, false, nullptr},
        {"cannot talk refused", 15 | kFailed, "错误", false, "错误", "", false, false, false, nullptr},
        {"kicked ok", 16, "", false, nullptr, "旧提示", false, false, false, nullptr},
        {"kicked", 16 | kFailed, "您已被踢下线", false, "您已被踢下线", "", false, false, true, nullptr},
        {"chat with a hero", 19, "系统公告", true, nullptr, "旧提示", false, false, false, "系统公告"},
        {"chat with a hero, failure bit", 19 | kFailed, "系统公告", true, nullptr, "旧提示", false, false, false,
         "系统公告"},
        {"chat before the hero", 19, "系统公告", false, nullptr, "系统公告", false, false, false, nullptr},
        {"chat before the hero, failure bit", 19 | kFailed, "公告", false, "公告", "", false, false, false, nullptr},
        {"any other operation", 8, "成功", false, nullptr, "成功", false, false, false, nullptr},
        {"any other failure, no text", 99 | kFailed, "", false, "", "", false, false, false, nullptr},
    };
    // All rows share one application, so each pass first restores what an earlier row may have
    // changed: the connection closed by a kick, open boxes, the hero and the stored account.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An ASSERT inside the helper only leaves the helper; this wrapper ends the test as well.
        ASSERT_NO_FATAL_FAILURE(reconnect());
        closeBoxes();
        app->setLeadHero(c.hero ? Tessarine::QMHeroUnit::make() : stl::shared_ptr<Tessarine::QMHeroUnit>());
        // Fills the account again, since a refused login in an earlier row empties it. Its own
        // frames are dropped so that the last check sees only answers to the result.
        ASSERT_TRUE(app->loginGameServer("acc", "pw"));
        capture.TakeFrames();
        std::error_code ec;
        // Removed after the login, so a profile found later was written because of this row's
        // packet. The error code overload keeps a file that isn't there from throwing.
        std::filesystem::remove(profilePath(), ec);
        cocos2d::CCScene* before = running<cocos2d::CCScene>();
        // An earlier notice, old enough not to hold the next one off.
        frame(1.0f);
        Tessarine::TipInfoLayer::create("旧提示", 20, false);
        frame(1.0f);
        ASSERT_EQ("旧提示", toastText());

        capture.Receive(ResultFrame(c.code, c.text));
        // Read before another frame runs: the toast changes during the receive itself, while the
        // box waits for a later pass.
        EXPECT_EQ(std::string(c.toast), toastText());
        if (c.box) {
            waitForBox();
            ASSERT_NE(nullptr, messageBox());
            if (c.box[0]) {
                EXPECT_TRUE(boxShows(c.box));
            }
        } else {
            // 0.05 s is well past the box's delay of about 0.01 s, so a box wrongly queued would
            // have opened by now.
            frame(0.05f);
            EXPECT_EQ(nullptr, messageBox());
        }
        EXPECT_EQ(c.forgotten, app->getAccount().IsEmpty());
        EXPECT_EQ(c.saved, std::filesystem::exists(profilePath()));
        EXPECT_EQ(c.backToLogin, running<cocos2d::CCScene>() != before);
        // Going back to login shows in two ways, a new running scene and a closed game connection,
        // and both must agree with the row.
        EXPECT_EQ(c.backToLogin,
                  app->getGameClient().GetState() != Iocp::Android::TcpClient::kStateConnected);
        if (c.hero) {
            ASSERT_TRUE(app->getLeadHero());
            const std::deque<Tessarine::QMBaseChat::PrivateMsgUnit>& said =
                app->getLeadHero()->chats[3]->GetMessages();
            // Stops here on an empty channel, because back() on an empty deque is undefined.
            ASSERT_FALSE(said.empty());
            EXPECT_NE(std::string::npos, std::string(said.back().text.c_str()).find(c.chat));
        }
        EXPECT_TRUE(capture.TakeFrames().empty()) << "a result is never answered";
    }
}

TEST_F(ResultPacket, ServerListConnectionShowsItsRefusalsToo) {
    Bytes bytes = ResultFrame(2 | kFailed, "服务器维护中");
    // Stores an account first; without it the final IsEmpty check would pass even if the refusal
    // cleared nothing.
    ASSERT_TRUE(app->loginGameServer("acc", "pw"));
    app->onReceiveSvrlistData(&app->getSvrlistClient(), bytes.data(), static_cast<long>(bytes.size()));
    waitForBox();
    EXPECT_TRUE(boxShows("服务器维护中"));
    EXPECT_TRUE(app->getAccount().IsEmpty());
}

TEST_F(ResultPacket, RefusedRoleGetsTheCreateButtonBackAtOnce) {
    {
        // The script must cover the frame that builds the scene. The first draw, 0, gives
        // profession 0 % 2 + 1 = 1, and the opening turn moves on to 2.
        KDX::ScopedRandomScript script({0, 0, 0});
        app->SwitchTo_RoleCreationScene();
        frame();
    }
    // Lets the opening turn finish before the button is used.
    run(1.0f);
    RoleCreationScene* scene = running<RoleCreationScene>();
    ASSERT_NE(nullptr, scene);
    RoleCreationLayer* layer = scene->getRoleCreationLayer();
    ASSERT_NE(nullptr, layer);
    cocos2d::CCMenuItem* create = dynamic_cast<cocos2d::CCMenuItem*>(
        Tessarine::NodeUtil::getDeepChildByTag(layer, RoleCreationLayer::kTagCreate));
    ASSERT_NE(nullptr, create);
    // As a sent request leaves it: disabled, waiting for the server.
    auto waitForServer = [create]() {
        create->setEnabled(false);
        // This delay carries no callback, so it never enables the button itself; if the button
        // comes back, the result's handler did it.
        cocos2d::CCAction* wait = cocos2d::CCDelayTime::create(RoleCreationLayer::kCreateWaitSeconds);
        wait->setTag(RoleCreationLayer::kCreateWaitActionTag);
        create->runAction(wait);
    };

    waitForServer();
    capture.Receive(ResultFrame(7, ""));
    frame(0.05f);
    EXPECT_FALSE(create->isEnabled()) << "a success leaves the wait alone";

    // The success left the first wait running. Without this, two actions would share the tag and
    // the lookup below could find the leftover one.
    create->stopAllActions();
    waitForServer();
    capture.Receive(ResultFrame(7 | kFailed, "角色名已存在"));
    // Checked with no frame in between: the button returns during the receive, before the box
    // opens.
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(nullptr, create->getActionByTag(RoleCreationLayer::kCreateWaitActionTag));
    waitForBox();
    EXPECT_TRUE(boxShows("角色名已存在"));
}

}  // namespace resultpacket_test

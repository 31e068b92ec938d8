// The login scene on the sample layout: its parts and versions, the server
// button, the welcome line (never the sign-in token), every button through
// the handler the layout bound it to with the operation-log bytes, the enter
// lock, both entrances on the stepped clock, the connection events of both
// connections, the back key, and the activity notice's file name.

#include "ui/screens/entry/LoginScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSpriteFrame.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonScene.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginTestSupport.h"

namespace loginscene_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using cocos2d::CCMenuItem;
using cocos2d::CCNode;
using login_test_support::listReply;
using login_test_support::entryLogged;
using login_test_support::platformCalls;
using login_test_support::Server;
using Tessarine::CLoginLayer;
using Tessarine::CTTFLabel;
using Tessarine::LoginScene;
using Tessarine::MessageLayer;
using Tessarine::NodeUtil::getDeepChildByTag;

// Tests compare whole lists of packets and platform calls, so one packet too many or out of order
// fails just as a wrong byte does.
typedef std::vector<Bytes> Frames;
typedef std::vector<std::string> Calls;

// Packet 240 (a, b, c).
Bytes operateLog(int a, int b, int c) {
    // The three numbers follow each other as separately ZigZag-encoded values, so operateLog(2, 1,
    // 0) is packet 240 holding 2, then 1, then 0.
    return Frame(240, Cat(Cat(ZigZag(a), ZigZag(b)), ZigZag(c)));
}

// dynamic_cast of a null node gives null, so a missing part, a part of another type and a label
// without a string all yield "(no label)". A failed lookup then shows up as a readable mismatch
// instead of a crash.
std::string labelText(CCNode* node) {
    cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
    return label && label->getString() ? std::string(label->getString()) : std::string("(no label)");
}

// A button's caption in the message box.
std::string captionOf(MessageLayer* box, int tag) {
    // A null box and a part that is not a label item both end as "(no button)". The caption itself
    // is the text of the label inside the item.
    cocos2d::CCMenuItemLabel* item =
        box ? dynamic_cast<cocos2d::CCMenuItemLabel*>(box->findPart(tag)) : nullptr;
    return item ? labelText(item->getLabel()) : std::string("(no button)");
}

// Helpers shared by the tests below. The class adds no state: the application, the frame capture
// and the stepped clock come from the base fixture, so what one step leaves in them is seen by the
// next.
class LoginSceneTest : public login_test_support::LoginScreensFixture {
protected:
    // Passes a null scene on as a null layer, so the tests assert on the scene before they look up
    // parts in it.
    CLoginLayer* layerOf(LoginScene* scene) { return scene ? scene->getLoginLayer() : nullptr; }
    CCNode* part(LoginScene* scene, int tag) { return getDeepChildByTag(layerOf(scene), tag); }
    // With a server chosen, the login layer has no reason of its own to ask for the server list,
    // which keeps list requests out of tests about other things.
    void chooseServer() { app->setChosenServer("一区 青龙", "10.0.0.1", 7000, 1); }
    // The login switch closes the game connection; the operation log is
    // only written while it is up.
    void reconnectGame() {
        // An ASSERT in a helper leaves the helper, not the test that called it. A failed
        // connection is therefore recorded here while the test runs on.
        ASSERT_TRUE(app->getGameClient().Connect("127.0.0.1", 1));
        // The connection comes up during this frame. The packets captured up to then are thrown
        // away, so a later comparison sees just what the test itself triggers.
        frame();
        capture.TakeFrames();
    }
};

TEST_F(LoginSceneTest, SampleLayoutHasEveryPartAndTheVersions) {
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(1000, scene->getSceneTag());
    CLoginLayer* layer = layerOf(scene);
    ASSERT_NE(nullptr, layer);
    // The scene logs this text when a button is missing from the layout, so its absence covers the
    // lookups made while the scene was built.
    EXPECT_FALSE(entryLogged("cannot find btn"));
    EXPECT_NE(nullptr, layer->getServerLabel());
    EXPECT_NE(nullptr, layer->getEnterButton());
    EXPECT_NE(nullptr, layer->getWelcomeLabel());
    ASSERT_NE(nullptr, layer->getContainer());
    EXPECT_EQ(9999, layer->getContainer()->getTag());
    // The server label sits on the button that slides in.
    EXPECT_EQ(part(scene, CLoginLayer::kTagServerSlide), layer->getServerLabel()->getParent());
    for (int tag : {1005, 1006, 1007, 1008, 1009, 1010, 1011})
        EXPECT_NE(nullptr, dynamic_cast<CCMenuItem*>(part(scene, tag))) << tag;
    // Never revealed on this screen.
    EXPECT_FALSE(part(scene, 1005)->isVisible());
    // Both parts exist but stay hidden: the lookup finds them by tag whether they are visible or
    // not.
    EXPECT_FALSE(part(scene, 1006)->isVisible());
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite*>(part(scene, CLoginLayer::kTagTitle)));
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CommonSprite*>(part(scene, CLoginLayer::kTagTitleAnimation)));
    EXPECT_EQ("RVersion: 0.9.16", labelText(part(scene, CLoginLayer::kTagVersion)));
    EXPECT_EQ("当前版本: 0.9.16", labelText(part(scene, CLoginLayer::kTagVersionText)));
    // No file named by the update list: the bundled notice.
    EXPECT_STREQ(CLoginLayer::kDefaultActivityLayout, layer->getActivityLayout().c_str());
}

TEST_F(LoginSceneTest, ServerButtonShowsTheChosenServerOrAsksForTheList) {
    struct Case {
        const char* chosen;  // null: none
        const char* label;
        bool asksForList;
    };
    // Without a chosen server the button shows a "refreshing" text and one list request goes out.
    // With one, the button shows that server's name and nothing is sent.
    const Case cases[] = {{nullptr, "刷新列表中", true}, {"一区 青龙", "一区 青龙", false}};
    for (const Case& c : cases) {
        // Each round starts with the list connection closed and its captured packets dropped.
        // Otherwise a connection or request left from the round before could be counted for this
        // scene.
        app->getSvrlistClient().Close();
        takeListFrames();
        if (c.chosen)
            app->setChosenServer(c.chosen, "10.0.0.1", 7000, 1);
        else
            app->setChosenServer("", "", 0, 0);
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.label, labelText(layerOf(scene)->getServerLabel())) << c.label;
        // The list connection's arrival asks for the list at once.
        EXPECT_EQ(c.asksForList ? Frames{listRequest()} : Frames{}, takeListFrames()) << c.label;
        run(0.3f);
    }
}

TEST_F(LoginSceneTest, FirstStartFillsTheServerButtonFromTheListReply) {
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    // Taking the frames also empties the capture, so the check at the end of the test covers just
    // what is sent after this first request.
    ASSERT_EQ(Frames{listRequest()}, takeListFrames());
    EXPECT_EQ("正在获取服务器列表", toastText());
    // Three servers arrive and the second is picked, the one whose last value is 2; neither the
    // first entry (1) nor the last (0x23) wins. The reply also has to close the waiting toast.
    receiveList(listReply(
        1, {{"一区", "10.0.0.1", 7001, 1}, {"二区", "10.0.0.2", 7002, 2}, {"三区", "10.0.0.3", 7003, 0x23}}));
    EXPECT_EQ("二区", labelText(layerOf(scene)->getServerLabel()));
    EXPECT_EQ("", toastText());
    // The chosen server is not asked for again.
    frame();
    EXPECT_TRUE(takeListFrames().empty());
}

TEST_F(LoginSceneTest, AListWithoutServersForThisChannelIsNotAskedForAgain) {
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    ASSERT_EQ(Frames{listRequest()}, takeListFrames());
    // The list is emptied directly and the update run by hand, as if an answer had come without a
    // usable server. Half a second of frames would then reveal a request repeated from the
    // per-frame update.
    app->setServerListEntries({});
    app->updateServerList(0);
    run(0.5f);
    EXPECT_TRUE(takeListFrames().empty());
    EXPECT_EQ("刷新列表中", labelText(layerOf(scene)->getServerLabel()));
}

TEST_F(LoginSceneTest, WelcomeLineNamesTheUserIdNeverThePasswordOrToken) {
    // An empty user ID gives an empty line, not a greeting without a name.
    EXPECT_STREQ("", CLoginLayer::welcomeText("").c_str());
    EXPECT_STREQ("demo,欢迎你归来！", CLoginLayer::welcomeText("demo").c_str());

    // Each way in keeps a secret beside the name: the account forms a
    // password, the publisher sign-in a token.
    struct Case {
        const char* what;
        std::function<void()> signIn;
        const char* welcome;
        const char* secret;
    };
    const Case cases[] = {
        {"publisher", [this] { app->LoginThirdAuth(1, "demo#10.0.0.2", "secret-token", "kz"); },
         "demo,欢迎你归来！", "secret-token"},
        {"account form", [this] { app->loginGameServer("player1", "secret-pw1"); }, "player1,欢迎你归来！",
         "secret-pw1"},
        {"new account", [this] { app->createNewAccount("player2", "secret-pw2"); }, "player2,欢迎你归来！",
         "secret-pw2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the sign-in, not after it, so that lines written by the sign-in itself
        // are searched for the secret together with those of the scene.
        login_test_support::entryLog().clear();
        c.signIn();
        capture.TakeFrames();
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        CTTFLabel* welcome = layerOf(scene)->getWelcomeLabel();
        ASSERT_NE(nullptr, welcome);
        EXPECT_EQ(c.welcome, labelText(welcome));
        // Each logged line is searched, and the secret must not occur even as part of a longer
        // text.
        for (const std::string& line : login_test_support::entryLog())
            EXPECT_EQ(std::string::npos, line.find(c.secret)) << line;
    }
}

TEST_F(LoginSceneTest, WelcomeLineRisesHoldsAndFallsOnlyWithAUserId) {
    // The layout positions, from a scene that has not entered.
    LoginScene* reference = LoginScene::create();
    ASSERT_NE(nullptr, reference);
    // Entering the scene moves the label, so its layout position is read from a scene that is
    // created but not run. The point is copied by value and does not depend on the reference scene
    // living on.
    const cocos2d::CCPoint home = layerOf(reference)->getWelcomeLabel()->getPosition();

    for (bool signedIn : {false, true}) {
        // Selects the short entrance, which has no opening delay. The times below therefore count
        // from the moment the scene is shown.
        Tessarine::g_bEnterSecond = true;
        if (signedIn) {
            ASSERT_TRUE(app->loginGameServer("demo", "pw"));
        } else {
            // The application outlives each scene, so the account has to be removed explicitly to
            // get an empty user ID.
            app->clearAccountInfo();
        }
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        CTTFLabel* welcome = layerOf(scene)->getWelcomeLabel();
        ASSERT_NE(nullptr, welcome);
        EXPECT_FALSE(welcome->isVisible());
        run(0.25f);
        EXPECT_FALSE(welcome->isVisible());
        // The label must appear between 0.25 s and 0.35 s after entering, and just for a signed-in
        // user.
        run(0.1f);
        EXPECT_EQ(signedIn, welcome->isVisible());
        if (!signedIn) {
            // This reaches 5.35 s, later than the 4.15 s at which the signed-in course below has
            // ended, so a late appearance would be noticed too.
            run(5.0f);
            EXPECT_FALSE(welcome->isVisible());
            continue;
        }
        // At 1.35 s the rise is over: the label stands at its layout position, fully opaque.
        run(1.0f);
        EXPECT_FLOAT_EQ(home.x, welcome->getPosition().x);
        EXPECT_NEAR(home.y, welcome->getPosition().y, 0.01f);
        EXPECT_EQ(255, welcome->getOpacity());
        // At 4.15 s the hold and the fall are over. The label has sunk 50 points below its layout
        // position and faded out completely.
        run(2.0f + 0.8f);
        EXPECT_NEAR(home.y - 50.0f, welcome->getPosition().y, 0.01f);
        EXPECT_EQ(0, welcome->getOpacity());
    }
}

TEST_F(LoginSceneTest, EntranceIsLongTheFirstTimeAndShortLater) {
    LoginScene* reference = LoginScene::create();
    ASSERT_NE(nullptr, reference);
    const cocos2d::CCPoint serverHome = part(reference, CLoginLayer::kTagServerSlide)->getPosition();

    struct Case {
        bool first;
        float delay;      // when the container's parts show
        float titleFrom;  // when the title starts to fade in
        bool decoration;  // 2307 shown
    };
    // The long entrance holds the container's parts back for 2.94 s and starts the title fade at
    // 2.52 s. The short one starts both at once and leaves the decoration hidden.
    const Case cases[] = {{true, 2.94f, 2.52f, true}, {false, 0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        // Entering sets this flag, as the check after showLogin confirms, so each round has to set
        // it anew to choose its entrance.
        Tessarine::g_bEnterSecond = !c.first;
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        EXPECT_TRUE(Tessarine::g_bEnterSecond);
        CCNode* enter = part(scene, CLoginLayer::kTagEnter);
        CCNode* server = part(scene, CLoginLayer::kTagServerSlide);
        CCNode* quit = part(scene, CLoginLayer::kTagQuit);
        Tessarine::CommonSprite* title =
            dynamic_cast<Tessarine::CommonSprite*>(part(scene, CLoginLayer::kTagTitle));
        ASSERT_TRUE(enter && server && quit && title);
        EXPECT_EQ(c.decoration, part(scene, CLoginLayer::kTagDecoration)->isVisible()) << c.first;
        EXPECT_FALSE(enter->isVisible());
        EXPECT_FALSE(quit->isVisible());
        // The server button starts its own width to the left of x = 0, which puts it just out of
        // sight. Its height is already the final one, so the slide is purely horizontal.
        EXPECT_FLOAT_EQ(-server->getContentSize().width, server->getPosition().x);
        EXPECT_FLOAT_EQ(serverHome.y, server->getPosition().y);
        EXPECT_EQ(0, title->getOpacity());

        // Checks in the order of their moments on the stepped clock.
        struct Check {
            float at;
            std::function<void()> check;
        };
        // The lambdas hold references to this round's locals. That is valid because the list is
        // built and used up within the same round.
        std::vector<Check> checks = {
            {c.titleFrom + 0.34f, [&] { EXPECT_EQ(255, title->getOpacity()) << c.first; }},
            {c.delay + 0.15f,
             [&] {
                 // The parts at the delay, the server button slid in within 0.1 s.
                 EXPECT_TRUE(quit->isVisible()) << c.first;
                 EXPECT_TRUE(server->isVisible()) << c.first;
                 EXPECT_FLOAT_EQ(serverHome.x, server->getPosition().x) << c.first;
                 EXPECT_FALSE(enter->isVisible()) << c.first;
             }},
            // The enter button 0.3 s after them, at full size.
            {c.delay + 0.35f,
             [&] { EXPECT_TRUE(enter->isVisible() && enter->getScale() == 1.0f) << c.first; }},
        };
        // These look 0.05 s before a start. The short entrance starts at 0, where such a moment
        // would be negative, so they exist for the long one alone.
        if (c.first) {
            checks.push_back({c.titleFrom - 0.05f, [&] { EXPECT_EQ(0, title->getOpacity()); }});
            checks.push_back({c.delay - 0.05f, [&] {
                                  EXPECT_FALSE(quit->isVisible());
                                  EXPECT_FALSE(server->isVisible());
                              }});
        }
        // The clock can only step forward, and the order of the moments differs by round. The long
        // entrance checks at 2.47, 2.86, 2.89, 3.09 and 3.29 s, the short one at 0.15, 0.34 and
        // 0.35 s, where the title comes second.
        std::sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });
        float now = 0.0f;
        for (const Check& check : checks) {
            // Times in the table count from entering, while run takes a step, so the difference to
            // the last check is what has to pass.
            run(check.at - now);
            now = check.at;
            check.check();
        }
        // Even with the entrance finished, these account buttons stay hidden.
        for (int tag : {1005, 1006, 1007, 1008, 1009, 1010})
            EXPECT_FALSE(part(scene, tag)->isVisible()) << tag;
    }
}

TEST_F(LoginSceneTest, TitleAnimationPlaysOnceOnTheFirstEntranceOnly) {
    for (bool first : {true, false}) {
        Tessarine::g_bEnterSecond = !first;
        // Created but not yet shown, because the animation has to be in place before the scene
        // enters and starts its timeline.
        LoginScene* scene = LoginScene::create();
        ASSERT_NE(nullptr, scene);
        Tessarine::CommonSprite* title =
            dynamic_cast<Tessarine::CommonSprite*>(part(scene, CLoginLayer::kTagTitleAnimation));
        ASSERT_NE(nullptr, title);
        // Two frames of 0.1 s, stored to loop five times.
        cocos2d::CCArray* frames = cocos2d::CCArray::create();
        for (int i = 0; i < 2; ++i)
            frames->addObject(
                cocos2d::CCSpriteFrame::createWithTexture(title->getTexture(), cocos2d::CCRect(0, 0, 1, 1)));
        cocos2d::CCAnimation* stored = cocos2d::CCAnimation::createWithSpriteFrames(frames, 0.1f);
        // Five loops would last 1.0 s against 0.2 s for one. That gap lets the test tell whether
        // the stored loop count is overridden.
        stored->setLoops(5);
        title->setManualAnimation(stored);
        // Made visible on purpose: the check after the first frame then proves that entering hides
        // the sprite.
        title->setVisible(true);
        director()->replaceScene(scene);
        frame();
        EXPECT_FALSE(title->isVisible()) << first;
        run(0.19f);
        EXPECT_FALSE(title->isVisible()) << first;
        // At about 0.24 s the first entrance has shown the sprite and runs one action on it. On a
        // later entrance it stays hidden with no action.
        run(0.05f);
        EXPECT_EQ(first, title->isVisible()) << first;
        EXPECT_EQ(first ? 1u : 0u, title->numberOfRunningActions()) << first;
        // Once through: 0.2 s, not five times that.
        run(0.25f);
        EXPECT_EQ(0u, title->numberOfRunningActions()) << first;
        // Playing once must not be done by changing the stored animation, which keeps its count of
        // five.
        EXPECT_EQ(5u, stored->getLoops());
    }
}

TEST_F(LoginSceneTest, ButtonsRunTheirHandlersAndWriteTheOperationLog) {
    enum Next { kStays, kServerSelection };
    struct Case {
        int tag;
        const char* handler;
        bool serverChosen;
        Frames frames;
        Calls calls;
        Next next;
    };
    // The enter button appears twice: with a server chosen it calls the platform login, without
    // one it leads to the server selection. Enter, register and change account write log entries
    // that differ in the second number (0, 1, 2); the other buttons write none.
    const Case cases[] = {
        {1004, "btnEnter", true, {operateLog(2, 0, 0)}, {"login 00 18"}, kStays},
        {1004, "btnEnter", false, {operateLog(2, 0, 0)}, {}, kServerSelection},
        {1005, "btnRegister", true, {operateLog(2, 1, 0)}, {"login 00 18"}, kStays},
        {1006, "btnChgAcc", true, {operateLog(2, 2, 0)}, {}, kStays},
        {1007, "btnAutoRegister", true, {}, {"login 00 18"}, kStays},
        {1008, "btnChangesPwd", true, {}, {"password 01"}, kStays},
        {1009, "btnCallback", true, {}, {}, kStays},
        {1112, "btnServerList", true, {}, {}, kServerSelection},
    };
    for (const Case& c : cases) {
        if (c.serverChosen)
            chooseServer();
        else
            app->setChosenServer("", "", 0, 0);
        // Gives the application an account and a credential. The password button needs an account
        // to reach the platform, and the automatic registration needs something to clear.
        ASSERT_TRUE(app->loginGameServer("tok", "demo#10.0.0.2"));
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene) << c.handler;
        // Has to follow showLogin, since switching to the login scene closes the game connection
        // and the operation log would then write nothing.
        reconnectGame();
        CLoginLayer* layer = layerOf(scene);
        CCMenuItem* button = dynamic_cast<CCMenuItem*>(part(scene, c.tag));
        ASSERT_NE(nullptr, button) << c.tag;
        // The layout bound the button to the handler of that name.
        EXPECT_EQ(layer, button->getTarget()) << c.tag;
        EXPECT_EQ(layer->getMenuSelectorFunc(c.handler), button->getSelector()) << c.tag;
        // Packets, platform calls and log lines from showing the scene are dropped, so the
        // comparisons below hold just the effect of the button press.
        capture.TakeFrames();
        platformCalls().clear();
        login_test_support::entryLog().clear();

        button->activate();
        frame();
        EXPECT_EQ(c.frames, capture.TakeFrames()) << c.handler << " " << c.tag;
        EXPECT_EQ(c.calls, platformCalls()) << c.handler << " " << c.tag;
        // After a switch the old scene may be gone, so in that case the test asks just for the
        // type of the running scene and leaves the old pointers alone.
        if (c.next == kServerSelection) {
            EXPECT_NE(nullptr, running<Tessarine::ServerConnectionScene>()) << c.handler;
        } else {
            EXPECT_EQ(scene, running<LoginScene>()) << c.handler;
        }
        // The account was filled at the start of the round, so finding it empty shows that this
        // button discarded it.
        if (c.tag == 1007) {
            EXPECT_TRUE(app->getAccount().IsEmpty());
            EXPECT_TRUE(app->getCredential().IsEmpty());
        }
        if (c.tag == 1009) {
            EXPECT_TRUE(entryLogged("btn of tag[1009] pressed"));
        }
    }
    // A handler name the layer does not know gives a null selector.
    EXPECT_EQ(nullptr, layerOf(showLogin())->getMenuSelectorFunc("btnUnknown"));
}

TEST_F(LoginSceneTest, PasswordChangeWithoutAnAccountExplainsInABox) {
    app->clearAccountInfo();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    dynamic_cast<CCMenuItem*>(part(scene, 1008))->activate();
    // Without a stored account the platform's password page must not open; the player gets a
    // message box instead.
    EXPECT_TRUE(platformCalls().empty());
    EXPECT_EQ("您未曾留下任何登录记录，无法修改帐号密码", partText(messageBox(), MessageLayer::kTagContent));
}

TEST_F(LoginSceneTest, RoleCreationButtonSwitchesScenes) {
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    // btnCallback decides by the sender's tag, so a bare menu item carrying that tag is enough to
    // reach this branch.
    CCMenuItem* sender = CCMenuItem::create();
    sender->setTag(CLoginLayer::kTagRoleCreation);
    layerOf(scene)->btnCallback(sender);
    EXPECT_TRUE(entryLogged("btn of tag[1300] pressed"));
    EXPECT_NE(nullptr, app->getRoleCreationScene());
}

TEST_F(LoginSceneTest, EnterCannotBePressedAgainWithinTenSeconds) {
    chooseServer();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    CCMenuItem* enter = layerOf(scene)->getEnterButton();
    ASSERT_NE(nullptr, enter);
    reconnectGame();
    enter->activate();
    EXPECT_FALSE(enter->isEnabled());
    // The press on the locked button must have no effect, so one log packet and one platform call
    // remain for the two presses.
    enter->activate();
    EXPECT_EQ(Frames{operateLog(2, 0, 0)}, capture.TakeFrames());
    EXPECT_EQ(Calls{"login 00 18"}, platformCalls());
    // The lock is checked from both sides of ten seconds: still closed at 9.9 s, open at 10.1 s.
    run(9.9f);
    EXPECT_FALSE(enter->isEnabled());
    enter->activate();
    EXPECT_TRUE(capture.TakeFrames().empty());
    run(0.2f);
    EXPECT_TRUE(enter->isEnabled());
    // After the lock ends the button works in full again and writes a new log packet, rather than
    // merely looking enabled.
    enter->activate();
    EXPECT_EQ(Frames{operateLog(2, 0, 0)}, capture.TakeFrames());
}

TEST_F(LoginSceneTest, BackKeyAndQuitButtonEndTheApplication) {
    for (bool byButton : {false, true}) {
        // Ending the application destroys the shared director, so the second round has to build
        // the screens again before it can show a scene.
        if (!cocos2d::CCDirector::hasSharedDirector() || !cocos2d::CCEGLView::hasSharedOpenGLView()) {
            // The director of the previous round has ended.
            stopScreens();
            startScreens();
        }
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        if (byButton)
            dynamic_cast<CCMenuItem*>(part(scene, CLoginLayer::kTagQuit))->activate();
        else
            layerOf(scene)->keyBackClicked();
        // Both ways just request the end. The director carries it out in its next main loop, so it
        // must still exist here and be gone after that call.
        EXPECT_TRUE(cocos2d::CCDirector::hasSharedDirector());
        director()->mainLoop();
        EXPECT_FALSE(cocos2d::CCDirector::hasSharedDirector()) << byButton;
    }
}

TEST_F(LoginSceneTest, ConnectionEventsClearThePendingLoginAndTellThePlayer) {
    struct Case {
        int kind;
        int code;
        bool box;
        const char* toast;
        bool pendingCleared;
    };
    // Kind 0 is the game connection and kind 1 the list connection; code -1 is a failed attempt
    // and 1 a lost connection. Just the game connection's events reach the player and drop the
    // pending login. Kind 2 stands for an unknown kind and is ignored.
    const Case cases[] = {
        {0, -1, true, "", true},   {0, 1, false, "与游戏服务器的连接已断开", true},
        {1, -1, false, "", false}, {1, 1, false, "", false},
        {2, 0, false, "", false},
    };
    chooseServer();
    for (const Case& c : cases) {
        // A toast can outlast the scene that showed it, so the last round's is closed before this
        // round reads the text.
        Tessarine::TipInfoLayer::closeTip();
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        run(0.3f);
        int runs = 0;
        // The counter separates the two ways a pending login can vanish: here it has to be
        // discarded without being run.
        app->getPendingConnect() = KDX::Delegate<void()>([&runs] { ++runs; });
        scene->onNetEvent(c.kind, c.code);
        EXPECT_EQ(c.box, messageBox() != nullptr) << c.kind << " " << c.code;
        EXPECT_EQ(c.toast, toastText()) << c.kind << " " << c.code;
        // Cases with an empty toast text have no tip whose remaining time could be checked.
        if (*c.toast) {
            ASSERT_NE(nullptr, Tessarine::TipInfoLayer::sharedTipInfo());
            EXPECT_FLOAT_EQ(20.0f, Tessarine::TipInfoLayer::sharedTipInfo()->getRemainingTime());
        }
        EXPECT_EQ(c.pendingCleared, app->getPendingConnect().IsEmpty()) << c.kind << " " << c.code;
        EXPECT_EQ(0, runs);
        EXPECT_TRUE(takeListFrames().empty());
    }
}

TEST_F(LoginSceneTest, FailedConnectionOffersTheServerChoiceAndPressesItAfterThirtySeconds) {
    chooseServer();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    scene->onNetEvent(0, -1);
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(
        "连接游戏服务器失败。\n确保您的网络连接有效，或者是您上次进入的服务器已关闭\n需要重新选择服务器吗？",
        partText(box, MessageLayer::kTagContent));
    EXPECT_EQ("选择服务器", captionOf(box, MessageLayer::kTagButton1));
    EXPECT_EQ("取 消", captionOf(box, MessageLayer::kTagButton2));
    // The countdown text is read after one frame has passed, when the box shows the full 30
    // seconds.
    frame();
    EXPECT_EQ("30s 后将自动选择服务器", partText(box, MessageLayer::kTagCountdown));
    // With 29 s gone the box shows 1 s and the login scene still runs. The next 1.1 s cross the 30
    // s limit, and the first button's action opens the server selection.
    run(29.0f);
    EXPECT_EQ("1s 后将自动选择服务器", partText(messageBox(), MessageLayer::kTagCountdown));
    EXPECT_EQ(scene, running<LoginScene>());
    run(1.1f);
    EXPECT_NE(nullptr, running<Tessarine::ServerConnectionScene>());
}

TEST_F(LoginSceneTest, CancellingTheFailedConnectionBoxStaysOnTheLoginScreen) {
    chooseServer();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    scene->onNetEvent(0, -1);
    MessageLayer* box = messageBox();
    ASSERT_NE(nullptr, box);
    CCMenuItem* cancel = dynamic_cast<CCMenuItem*>(box->findPart(MessageLayer::kTagButton2));
    ASSERT_NE(nullptr, cancel);
    cancel->activate();
    EXPECT_EQ(nullptr, messageBox());
    // Longer than the 30 s countdown, so a countdown that went on after the cancel would have
    // switched the scene by now.
    run(31.0f);
    EXPECT_EQ(scene, running<LoginScene>());
    EXPECT_EQ(nullptr, messageBox());
}

TEST_F(LoginSceneTest, GameConnectionUpRunsThePendingLoginOnce) {
    chooseServer();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    int runs = 0;
    // The delegate is kept as the pending login and not called at once, even though the connection
    // attempt has been accepted.
    ASSERT_TRUE(app->connectToServer(KDX::Delegate<void()>([&runs] { ++runs; })));
    EXPECT_EQ(0, runs);
    frame();  // the connection comes up: (0, 0) on the login scene
    EXPECT_EQ(1, runs);
    EXPECT_TRUE(app->getPendingConnect().IsEmpty());
    frame();
    // A repeated "connection up" event finds the pending login already taken and must not log in a
    // second time.
    scene->onNetEvent(0, 0);
    EXPECT_EQ(1, runs);
}

TEST_F(LoginSceneTest, ListConnectionUpSendsTheListRequestWithAToast) {
    chooseServer();
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    // Entering with a chosen server sends nothing, so the request seen below comes from the
    // connection event alone.
    EXPECT_TRUE(takeListFrames().empty());
    ASSERT_TRUE(app->connectToSvrlist());
    frame();  // the connection comes up: (1, 0) on the login scene
    EXPECT_EQ(Frames{listRequest()}, takeListFrames());
    EXPECT_EQ("正在获取服务器列表", toastText());
    ASSERT_NE(nullptr, Tessarine::TipInfoLayer::sharedTipInfo());
    EXPECT_FLOAT_EQ(20.0f, Tessarine::TipInfoLayer::sharedTipInfo()->getRemainingTime());
}

// The switch to the login scene starts the list connection, and the
// application polls its connections within a frame's updates, before the
// switch is done: a connection up at once is announced to the scene still
// running, which does not ask for the list. The login scene asks on entering.
TEST_F(LoginSceneTest, AListConnectionUpBeforeTheSceneRunsIsAskedForOnEntering) {
    chooseServer();  // a remembered server: the layer itself asks nothing
    ASSERT_NE(nullptr, showLogin());
    // A plain scene replaces the login scene, so the one running when the connection comes up does
    // not react by requesting the list.
    director()->replaceScene(Tessarine::CommonScene::create());
    frame();
    takeListFrames();
    app->SwitchTo_LoginScene(true);
    // This runs the application's own loop without the director's, which lets the connection
    // arrive while the plain scene is still current.
    app->mainLoop();  // the connection comes up before the switch
    EXPECT_TRUE(takeListFrames().empty());
    // Now the director completes the switch; the login scene enters, finds the connection already
    // up and sends the request.
    frame();
    ASSERT_NE(nullptr, running<LoginScene>());
    EXPECT_EQ(Frames{listRequest()}, takeListFrames());
    EXPECT_EQ("正在获取服务器列表", toastText());
    // Asked once; nor does a scene entered with the list answered ask again.
    run(0.5f);
    EXPECT_TRUE(takeListFrames().empty());
    // Once the list has been answered, a newly entered login scene has nothing left to ask for.
    receiveList(listReply(1, {{"一区", "10.0.0.1", 7001, 1}}));
    director()->replaceScene(LoginScene::create());
    frame();
    EXPECT_TRUE(takeListFrames().empty());
}

TEST_F(LoginSceneTest, ActivityFileIsABareNameOfTheDownloadFolderThatReadsAsXml) {
    namespace fs = std::filesystem;
    const std::string folder = capture.WritableFolder() + "/download/";
    const fs::path downloads(folder);
    // Removed first, so that finding the folder after the lookup proves that the lookup created
    // it.
    fs::remove_all(downloads);
    // A missing download folder is made on the way.
    EXPECT_STREQ(CLoginLayer::kDefaultActivityLayout,
                 CLoginLayer::getActivityLayoutPath("absent.xml").c_str());
    EXPECT_TRUE(fs::is_directory(downloads));

    const auto write = [](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before a lookup reads it.
        std::ofstream(path) << text;
    };
    const std::string layout = "<layer csize=\"0,0,1,1\"/>";
    write(downloads / "notice.xml", layout);
    // This file and the one outside the folder are readable layouts. When their names are refused
    // below, the path in the name must be the reason, not the content.
    write(downloads / "sub" / "notice.xml", layout);
    write(downloads / "broken.xml", "<layer <<");
    write(fs::path(capture.WritableFolder()) / "outside.xml", layout);

    struct Case {
        std::string name;
        bool accepted;
    };
    // Just a bare name of an existing, parsable file is accepted. Both kinds of slash, parent
    // steps and an absolute path are refused, even where they lead to the good file in the
    // download folder.
    const Case cases[] = {
        {"notice.xml", true},           {"", false},
        {"missing.xml", false},         {"broken.xml", false},
        {"../outside.xml", false},      {"..", false},
        {"sub/notice.xml", false},      {"sub\\notice.xml", false},
        {folder + "notice.xml", false}, {"notice.xml/..", false},
    };
    for (const Case& c : cases) {
        const std::string path = CLoginLayer::getActivityLayoutPath(c.name.c_str()).c_str();
        // An accepted name comes back with the download folder in front. Each refusal falls back
        // to the bundled notice, so the caller always receives a layout path.
        EXPECT_EQ(c.accepted ? folder + c.name : std::string(CLoginLayer::kDefaultActivityLayout), path)
            << c.name;
    }
}

}  // namespace loginscene_test

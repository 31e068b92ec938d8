// The publisher's sign-in panel on the bundle's layout, pressed through the
// game's touch dispatcher at window points and typed into through the
// keyboard input: the login it sends (the token, never the password), the
// cancel of its button and of the back key, the remembered password that
// stands for its own account only and is replaced only by a sign-in the
// game server accepted, and the screen below that no press reaches while it
// shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCUserDefault.h"
#include "platform/AppStore.h"
#include "platform/ChannelBridge.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/PublisherService.h"
#include "platform/SignInView.h"
#include "support/TouchTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"

#ifndef TESSARINE_BUNDLE_DIR
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace signinview_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::ZigZag;
using platform_standin_support::LogCapture;
using Tessarine::ChannelBridge;
using Tessarine::PlatformSettings;
using Tessarine::PublisherService;
using Tessarine::SignInView;

// What reached LoginThirdAuth; the application's own call follows.
std::vector<int> g_codes;

void ForwardToApp(int code, const char* url, const char* token, const char* platform) {
    g_codes.push_back(code);
    if (Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate())
        app->LoginThirdAuth(code, url, token, platform);
}

// A spot of the screen below that counts the clicks it gets.
class CountingSpot : public cocos2d::CCNode {
public:
    static CountingSpot* create() {
        CountingSpot* spot = new CountingSpot();
        spot->autorelease();
        spot->setTouchFlags(0x20000E01u);
        spot->setContentSize(cocos2d::CCSize(200, 200));
        return spot;
    }
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int code,
                                      cocos2d::CCTouch*) override {
        if (code == cocos2d::kCCTouchEventClick) ++clicks;
        return code & getTouchFlags();
    }
    int clicks = 0;
};

class SignInViewPanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("signin_view"));
        app = capture.App();
        capture.TakeFrames();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        scene->setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
        below = CountingSpot::create();
        below->setPosition(cocos2d::CCPoint(0, 0));
        scene->addChild(below);
        director->runWithScene(scene);
        frame(0.0f);
        g_codes.clear();
        ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler(&ForwardToApp));
        Tessarine::AppDelegate::s_pfnSignInAnswered = &Tessarine::SignInAnswered;
        PlatformSettings::Set(PlatformSettings::kSignIn, "ask");
    }
    void TearDown() override {
        ChannelBridge::SetThirdAuthHandler(ChannelBridge::ThirdAuthHandler());
        Tessarine::AppDelegate::s_pfnSignInAnswered = nullptr;
        PlatformSettings::Reset();
        PublisherService::shared().reset();
        if (cocos2d::CCDirector::hasSharedDirector())
            cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(nullptr);
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCUserDefault::purgeSharedUserDefault();
        capture.Stop();
    }

    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        cocos2d::CCDirector::sharedDirector()->mainLoop();
    }
    // The panel as the login screen's enter button opens it; its entrance played.
    SignInView* open() {
        Tessarine::ShowLoginDialog(false, false, 18);
        for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f);
        return SignInView::current();
    }
    // A press and release at a window point; a click is told once the
    // double-click time has passed.
    void tapAt(const cocos2d::CCPoint& windowPoint) {
        ASSERT_NO_FATAL_FAILURE(test_support::PressAndRelease(windowPoint));
        for (int i = 0; i < 30; ++i) frame(1.0f / 60.0f);
    }
    void tap(int tag) {
        SignInView* panel = SignInView::current();
        ASSERT_NE(nullptr, panel);
        cocos2d::CCNode* part = Tessarine::NodeUtil::getDeepChildByTag(panel, tag);
        ASSERT_NE(nullptr, part) << tag;
        ASSERT_NO_FATAL_FAILURE(tapAt(test_support::WindowPointOf(part)));
    }
    static void type(const std::string& text) {
        cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(),
                                                                         static_cast<int>(text.size()));
    }
    static void backspace() { cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    void backKey() {
        cocos2d::CCEGLView::sharedOpenGLView()->handleKeypad(1);
        frame(0.0f);
    }
    // The login the application sent for the account and token, as the
    // server reads it: the token as the account, "uid#address" as credential.
    Bytes loginFrame(const std::string& uid, const std::string& token) {
        const Bytes sent = capture.CapturedFrames().empty() ? Bytes() : capture.CapturedFrames().front();
        const Bytes fields = Cat(Str(token), Str(uid + "#" + Tessarine::AppStore::getIPAddress()));
        // The id, then (past the frame's length) the first two strings.
        const bool match = sent.size() >= 4 + fields.size() && sent[0] == 34 && sent[1] == 0 &&
                           std::equal(fields.begin(), fields.end(), sent.begin() + 4);
        return match ? sent : Bytes();
    }
    // The game server's answer to the login (the result packet of the login
    // operation), and a frame for the box a refusal opens.
    void answerLogin(bool accepted) {
        const unsigned int login = 2;
        const unsigned int code = accepted ? login : (0x80000000u | login);
        capture.Receive(Frame(9, Cat(ZigZag(static_cast<int>(code)), Str(accepted ? "" : "wrong"))));
        for (int i = 0; i < 3; ++i) frame(0.05f);
    }
    static bool holds(const Bytes& bytes, const std::string& text) {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }

    capturing_app_support::CapturingApp capture;
    Tessarine::AppDelegate* app = nullptr;
    CountingSpot* below = nullptr;
};

TEST_F(SignInViewPanel, TypedAccountSignsInWithTheTokenOfItsPassword) {
    LogCapture log;
    SignInView* panel = open();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(SignInView::kFieldAccount, panel->focus());
    // Return goes on to the password.
    type("hero9\n");
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());
    type("pw123");
    EXPECT_EQ("●●●●●", panel->shownText(SignInView::kFieldPassword));
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagSignIn));
    EXPECT_EQ(nullptr, SignInView::current());
    EXPECT_EQ(std::vector<int>{1}, g_codes);

    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    ASSERT_EQ(1u, capture.CapturedFrames().size());
    const Bytes login = loginFrame("hero9", token);
    ASSERT_FALSE(login.empty()) << "not the login of hero9 with its token";
    EXPECT_FALSE(holds(login, "pw123"));
    // Kept once the game server has accepted it.
    EXPECT_EQ("", PublisherService::LastAccount());
    answerLogin(true);
    EXPECT_EQ("hero9", PublisherService::LastAccount());
    EXPECT_EQ(token, PublisherService::RememberedToken("hero9"));
    EXPECT_FALSE(log.contains("pw123"));
    EXPECT_FALSE(log.contains(token));
}

TEST_F(SignInViewPanel, CancelAndTheBackKeyAnswerTheCancel) {
    ASSERT_NE(nullptr, open());
    type("hero9");
    backKey();
    EXPECT_EQ(nullptr, SignInView::current());
    EXPECT_EQ(std::vector<int>{-1}, g_codes);

    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagCancel));
    EXPECT_EQ(nullptr, SignInView::current());
    EXPECT_EQ((std::vector<int>{-1, -1}), g_codes);
    EXPECT_TRUE(capture.CapturedFrames().empty());
    // Nothing was kept of a cancelled sign-in.
    EXPECT_EQ("", PublisherService::LastAccount());
}

TEST_F(SignInViewPanel, TheRememberedPasswordStandsForItsOwnAccountOnly) {
    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    PublisherService::RememberSignIn("hero9", token);
    SignInView* panel = open();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ("hero9", panel->shownText(SignInView::kFieldAccount));
    EXPECT_EQ("已记住密码", panel->shownText(SignInView::kFieldPassword));
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());

    // Another name: the password must be typed.
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagAccountBox));
    EXPECT_EQ(SignInView::kFieldAccount, panel->focus());
    type("x");
    EXPECT_FALSE(panel->isPasswordRemembered());
    EXPECT_EQ("请输入密码", panel->shownText(SignInView::kFieldPassword));
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagSignIn));
    ASSERT_EQ(panel, SignInView::current());
    EXPECT_EQ("请务必输入密码", panel->message());
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());
    EXPECT_TRUE(capture.CapturedFrames().empty());

    // The name again: the kept token signs in.
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagAccountBox));
    backspace();
    EXPECT_TRUE(panel->isPasswordRemembered());
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagSignIn));
    EXPECT_EQ(nullptr, SignInView::current());
    EXPECT_FALSE(loginFrame("hero9", token).empty());
}

TEST_F(SignInViewPanel, AWrongPasswordTheServerRefusesLeavesTheRememberedOne) {
    const std::string token = PublisherService::SignInToken("hero9", "pw123");
    PublisherService::RememberSignIn("hero9", token);
    SignInView* panel = open();
    ASSERT_NE(nullptr, panel);
    // The remembered password given up for a typed one, which is wrong.
    backspace();
    type("pw124");
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagSignIn));
    ASSERT_FALSE(loginFrame("hero9", PublisherService::SignInToken("hero9", "pw124")).empty());
    answerLogin(false);
    Tessarine::MessageLayer* box = dynamic_cast<Tessarine::MessageLayer*>(
        cocos2d::CCDirector::sharedDirector()->getRunningScene()->getChildByTag(Tessarine::MessageLayer::kBoxTag));
    ASSERT_NE(nullptr, box);
    ASSERT_NO_FATAL_FAILURE(tapAt(test_support::WindowPointOf(box->findPart(Tessarine::MessageLayer::kTagButton1))));
    EXPECT_EQ(token, PublisherService::RememberedToken("hero9"));

    // The next sign-in offers the right one, and it is what goes.
    capture.TakeFrames();
    panel = open();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(panel->isPasswordRemembered());
    ASSERT_NO_FATAL_FAILURE(tap(SignInView::kTagSignIn));
    EXPECT_FALSE(loginFrame("hero9", token).empty());
    answerLogin(true);
    EXPECT_EQ(token, PublisherService::RememberedToken("hero9"));
}

TEST_F(SignInViewPanel, NoPressReachesTheScreenBelow) {
    const cocos2d::CCPoint spot = test_support::WindowPointOf(below);
    ASSERT_NO_FATAL_FAILURE(tapAt(spot));
    ASSERT_EQ(1, below->clicks);

    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(tapAt(spot));
    ASSERT_NO_FATAL_FAILURE(tapAt(cocos2d::CCPoint(640, 360)));
    EXPECT_EQ(1, below->clicks);
    EXPECT_NE(nullptr, SignInView::current());
}

}  // namespace signinview_test

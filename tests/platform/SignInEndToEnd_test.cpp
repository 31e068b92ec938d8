// The publisher's sign-in as a player meets it: the real shell offscreen
// against the devserver, the bundle's configuration asking for an account,
// every press a mouse event at a window point and every letter typed through
// the window's text input. Esc closes it; a new name makes a new account
// (intro comic, role creation, the town); the settings' back-to-login and
// "进入游戏" bring the same panel back with that account filled in and its
// password remembered; a wrong password is refused by the server; the right
// one signs in to the hero made before. Neither password is written anywhere
// in the data folder, and the refused one did not replace the right one's
// token. While keys come, the caret stands after the text typed.
// Each step is saved under build/screenshots/SignInEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cocos2d/CCGL.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/Keychain.h"
#include "platform/PublisherService.h"
#include "platform/ShellRunSupport.h"
#include "platform/SignInView.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "unit/QMHeroUnit.h"

namespace signinendtoend_test {

using shell_run_support::ReadText;
using Tessarine::SignInView;

class SignInEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("signin_e2e"));
        signInPanel = true;
        ASSERT_NO_FATAL_FAILURE(Launch());
    }

    void Shot(const std::string& step) { ShotIn("SignInEndToEnd", step); }

    // Text typed as the window's text input delivers it; "\n" is Return.
    void TypeKeys(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            const size_t lineBreak = text.find('\n', start);
            const std::string part =
                text.substr(start, lineBreak == std::string::npos ? std::string::npos : lineBreak - start);
            SDL_Event e;
            if (!part.empty()) {
                std::memset(&e, 0, sizeof(e));
                e.type = SDL_TEXTINPUT;
                std::strncpy(e.text.text, part.c_str(), sizeof(e.text.text) - 1);
                ASSERT_EQ(1, SDL_PushEvent(&e));
                RunFrames(2);
            }
            if (lineBreak == std::string::npos) return;
            std::memset(&e, 0, sizeof(e));
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_RETURN;
            ASSERT_EQ(1, SDL_PushEvent(&e));
            RunFrames(2);
            start = lineBreak + 1;
        }
    }
    void Backspace(int times) {
        for (int i = 0; i < times; ++i) {
            SDL_Event e;
            std::memset(&e, 0, sizeof(e));
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_BACKSPACE;
            ASSERT_EQ(1, SDL_PushEvent(&e));
            RunFrames(1);
        }
    }

    cocos2d::CCNode* PanelPart(int tag) {
        SignInView* panel = SignInView::current();
        return panel ? Tessarine::NodeUtil::getDeepChildByTag(panel, tag) : nullptr;
    }

    // The login screen once its entrance settled, then "进入游戏" and the panel.
    SignInView* OpenPanelFromLogin() {
        if (!RunUntil([&] {
                return dynamic_cast<Tessarine::LoginScene*>(Running()) && !app->getServerName().IsEmpty();
            }))
            return nullptr;
        RunFrames(240);
        cocos2d::CCMenuItem* enter = dynamic_cast<cocos2d::CCMenuItem*>(
            Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter));
        // The button stays locked a while after a press.
        if (!enter || !RunUntil([&] { return enter->isEnabled() && Shown(enter); }) || !Tap(enter) ||
            !RunUntil([&] { return SignInView::current() != nullptr; }, 60))
            return nullptr;
        // The panel's entrance.
        RunFrames(30);
        return SignInView::current();
    }

    // Every file under the data folder holding text.
    bool DataFolderHolds(const std::string& text) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder + "/data")) {
            if (entry.is_regular_file() && ReadText(entry.path().string()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // A HUD button, the function row unfolded first when it is folded away.
    bool PressHud(cocos2d::SEL_MenuHandler handler) {
        cocos2d::CCMenuItem* button = FindItem(Hud(), handler);
        if (!button) return false;
        if (!Shown(button)) {
            if (!Tap(Tessarine::NodeUtil::getDeepChildByTag(Hud(),
                                                            Tessarine::CMainGameLayer::kTagTotalButton)) ||
                !RunUntil([&] { return Shown(button); }, 60))
                return false;
            RunFrames(40);
        }
        return Tap(button);
    }

    // The frame drawn now and saved as step: whether the last ink in the box
    // of that text (its rightmost dark columns) is the caret, a line about as
    // tall as a letter after the text. Placeholders are too light to count.
    bool CaretEndsTheText(int textTag, const std::string& step) {
        cocos2d::CCNode* label = PanelPart(textTag);
        if (!label) return false;
        Shot(step);
        const cocos2d::CCPoint origin = label->convertToWorldSpace(cocos2d::CCPoint(0, 0));
        const cocos2d::CCSize size = label->getContentSize();
        const int left = static_cast<int>(origin.x) - 10;
        const int width = static_cast<int>(size.width) + 10;
        const int bottom = static_cast<int>(origin.y + size.height / 2) - 16;
        const int height = 32;
        std::vector<GLubyte> rgba(static_cast<size_t>(width * height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        const auto ink = [&](int x, int y) {
            const GLubyte* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            return p[0] + p[1] + p[2] < 300;
        };
        int last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (ink(x, y)) last = x;
        int tallest = 0;
        for (int x = std::max(0, last - 2); x <= last; ++x) {
            int run = 0;
            for (int y = 0; y < height; ++y) {
                run = ink(x, y) ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
        }
        return last >= 0 && tallest >= 14;
    }

    std::string BoxText() {
        Tessarine::MessageLayer* box = Box();
        cocos2d::CCLabelTTF* label =
            box ? dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(Tessarine::MessageLayer::kTagContent))
                : nullptr;
        return label ? label->getString() : "";
    }
};

TEST_F(SignInEndToEnd, NewNameMakesAnAccountThatTheSwitchBackFindsWithItsPassword) {
    // The back key closes the sign-in, not the game.
    ASSERT_NE(nullptr, OpenPanelFromLogin());
    ASSERT_TRUE(PressBack());
    EXPECT_EQ(nullptr, SignInView::current());
    EXPECT_TRUE(dynamic_cast<Tessarine::LoginScene*>(Running()));
    EXPECT_EQ(0u, Sent(34));

    // A fresh data folder: nothing to fill in; the account box takes the keys.
    SignInView* panel = OpenPanelFromLogin();
    ASSERT_NE(nullptr, panel);
    Shot("1_panel_fresh");
    EXPECT_EQ("", panel->text(SignInView::kFieldAccount));
    EXPECT_EQ("请输入账号", panel->shownText(SignInView::kFieldAccount));
    EXPECT_EQ("请输入密码", panel->shownText(SignInView::kFieldPassword));
    EXPECT_EQ(SignInView::kFieldAccount, panel->focus());

    // The password box first: "登 录" with no account says so and goes back.
    ASSERT_TRUE(Tap(PanelPart(SignInView::kTagPasswordBox)));
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());
    TypeKeys("secret99");
    EXPECT_TRUE(CaretEndsTheText(SignInView::kTagPasswordText, "2_caret_after_keys"));
    ASSERT_TRUE(Tap(PanelPart(SignInView::kTagSignIn)));
    ASSERT_EQ(panel, SignInView::current());
    EXPECT_EQ("请务必输入账号", panel->message());
    EXPECT_EQ(SignInView::kFieldAccount, panel->focus());
    // Return moves on to the password, shown as dots.
    TypeKeys("rookie7\n");
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());
    EXPECT_EQ("rookie7", panel->text(SignInView::kFieldAccount));
    EXPECT_EQ("●●●●●●●●", panel->shownText(SignInView::kFieldPassword));
    EXPECT_TRUE(CaretEndsTheText(SignInView::kTagPasswordText, "2_panel_typed"));

    // A new name: the devserver makes the account, which has no hero yet.
    ASSERT_TRUE(Tap(PanelPart(SignInView::kTagSignIn)));
    EXPECT_EQ(nullptr, SignInView::current());
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::NewbieComicScene*>(Running()) != nullptr; }))
        << Transcript();
    EXPECT_EQ(1u, Count("new account: intro comic (363)"));
    RunFrames(60);
    Shot("3_comic");
    ASSERT_TRUE(RunUntil(
        [&] {
            if (dynamic_cast<Tessarine::RoleCreationScene*>(Running())) return true;
            ClickAt(cocos2d::CCPoint(640, 360));
            return false;
        },
        600));
    RunFrames(120);
    Shot("4_role_creation");
    ASSERT_TRUE(
        Tap(Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::RoleCreationLayer::kTagRandomName)));
    ASSERT_TRUE(
        Click(Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::RoleCreationLayer::kTagCreate)));
    ASSERT_TRUE(RunUntil([&] { return Town() && Town()->getWorldScene() && Hud() && !LoadingShown(); }))
        << Transcript();
    const std::string heroName = app->getLeadHero() ? app->getLeadHero()->get_Name().c_str() : "";
    ASSERT_FALSE(heroName.empty());
    RunFrames(60);

    // The settings' back-to-login, confirmed.
    Shot("5_town");
    ASSERT_TRUE(PressHud(menu_selector(Tessarine::CMainGameLayer::btnSetUpCallback)));
    Tessarine::CSetUpLayer* settings = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (settings = Topmost<Tessarine::CSetUpLayer>()) != nullptr; }, 120));
    RunFrames(30);
    ASSERT_TRUE(Click(FindItem(settings, menu_selector(Tessarine::CSetUpLayer::btnReturnLoginCallback))));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    ASSERT_TRUE(Click(Box()->findPart(Tessarine::MessageLayer::kTagButton1)));

    // The same sign-in, with the account filled in and its password kept.
    panel = OpenPanelFromLogin();
    ASSERT_NE(nullptr, panel);
    Shot("6_panel_again");
    EXPECT_EQ("rookie7", panel->text(SignInView::kFieldAccount));
    EXPECT_EQ("rookie7", panel->shownText(SignInView::kFieldAccount));
    EXPECT_TRUE(panel->isPasswordRemembered());
    EXPECT_EQ("已记住密码", panel->shownText(SignInView::kFieldPassword));
    EXPECT_EQ(SignInView::kFieldPassword, panel->focus());

    // A wrong password: the server refuses the account's sign-in.
    TypeKeys("wrongpass\n");
    EXPECT_EQ(nullptr, SignInView::current());
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 600)) << Transcript();
    RunFrames(20);
    Shot("7_refused");
    EXPECT_EQ("帐号或密码错误", BoxText());
    EXPECT_TRUE(dynamic_cast<Tessarine::LoginScene*>(Running()));
    // The refused password did not replace the right one's token.
    EXPECT_EQ(Tessarine::PublisherService::SignInToken("rookie7", "secret99"),
              Tessarine::PublisherService::RememberedToken("rookie7"));
    ASSERT_TRUE(Click(Box()->findPart(Tessarine::MessageLayer::kTagButton1)));

    // The right one: the hero made before.
    panel = OpenPanelFromLogin();
    ASSERT_NE(nullptr, panel);
    Backspace(1);
    EXPECT_FALSE(panel->isPasswordRemembered());
    EXPECT_EQ("请输入密码", panel->shownText(SignInView::kFieldPassword));
    TypeKeys("secret99\n");
    ASSERT_TRUE(RunUntil([&] { return app->getLeadHero() && LoadingShown(); })) << Transcript();
    EXPECT_EQ(heroName, app->getLeadHero()->get_Name().c_str());
    EXPECT_EQ(1u, Count("new account: intro comic (363)"));

    // The account is in the platform's settings, the token in a keychain
    // item only its user reads; no password is anywhere.
    EXPECT_TRUE(DataFolderHolds("rookie7"));
    EXPECT_FALSE(DataFolderHolds("secret99"));
    EXPECT_FALSE(DataFolderHolds("wrongpass"));
    struct stat item;
    ASSERT_EQ(0,
              ::stat(Tessarine::Keychain::ItemPath(Tessarine::PublisherService::kSignInItem).c_str(), &item));
    EXPECT_EQ(0600u, item.st_mode & 0777u);
    EXPECT_EQ(std::string::npos, ReadText(folder + "/transcript.txt").find("secret99"));
}

}  // namespace signinendtoend_test

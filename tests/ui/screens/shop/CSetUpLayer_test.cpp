// The settings dialog built from the sample bundle: the switches from and to
// the application, the other-players choice from the stored value and back,
// forgetting the gold confirmations, and the return-to-login and quit boxes
// (cancel changes nothing).

#include "ui/screens/shop/CSetUpLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cocos2d/CCDirector.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/shop/ChargeTestSupport.h"

namespace csetuplayer_test {

using charge_test_support::ChargeFixture;
using Tessarine::CSetUpLayer;
using Tessarine::MessageLayer;

const char* const kLayout = "ui/config/ui_config_set_up.xml";
// A path of node and attribute: deleting the node set_up also removes this value.
const char* const kPlayersKey = "set_up/hide_players";

// Shared by the exit hook and the tests. The hook is a plain function pointer and cannot carry a
// fixture with it, so the list is static. It outlives each test and has to be cleared in SetUp.
std::vector<int>& ExitCalls() {
    static std::vector<int> calls;
    return calls;
}
// One entry per call, 1 for quitting and 0 for returning to login, so a comparison with the whole
// list checks both the kind of exit and that it happened once.
void RecordExit(bool quitting) {
    ExitCalls().push_back(quitting ? 1 : 0);
}

// The director's pending end, read through the engine's own member.
struct DirectorPeek : cocos2d::CCDirector {
    // Naming the member through the derived class gives access to it, yet the pointer's type
    // belongs to CCDirector, so it works on the real director without a cast. It returns a
    // reference because a test also has to reset the flag.
    static bool& ending(cocos2d::CCDirector* director) {
        return director->*(&DirectorPeek::m_bPurgeDirecotorInNextLoop);
    }
};

// Puts a recording hook in place of the application's exit hook for the length of each test, so
// leaving the game can be observed. The hook is static state, so the old one must be put back.
class SetUpTest : public ChargeFixture {
protected:
    void SetUp() override {
        ChargeFixture::SetUp();
        savedExit = Tessarine::AppDelegate::s_pfnGameExitAuth;
        Tessarine::AppDelegate::s_pfnGameExitAuth = &RecordExit;
        ExitCalls().clear();
    }
    void TearDown() override {
        Tessarine::AppDelegate::s_pfnGameExitAuth = savedExit;
        // Also static, and one test sets it to true. Resetting it here covers the case where that
        // test stops early at a failed assertion.
        Tessarine::LoadingLayer::m_bFirst = false;
        ChargeFixture::TearDown();
    }
    // Builds the dialog, puts it on the main layer's stack and runs half a second before handing
    // it over. It returns null when the build fails, so callers assert on the result first.
    CSetUpLayer* open() {
        CSetUpLayer* dialog = build<CSetUpLayer>(kLayout);
        if (!dialog) return nullptr;
        mainLayer->pushUI(dialog, 0, true);
        dialog->setVisible(true);
        run(0.5f);
        return dialog;
    }
    static Tessarine::CRadioBtn* radio(CSetUpLayer* dialog, int tag) {
        return dynamic_cast<Tessarine::CRadioBtn*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
    }
    static Tessarine::CheckBoxButton* check(CSetUpLayer* dialog, int tag) {
        return dynamic_cast<Tessarine::CheckBoxButton*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
    }
    // A missing attribute reads as an empty string, which the reset test relies on. The result is
    // a copy, so later profile changes do not affect it.
    std::string stored(const char* key) { return app->getProfile().FindAttribValueEx(key).c_str(); }

    void (*savedExit)(bool) = nullptr;
};

TEST_F(SetUpTest, TheStoredPlayerLimitChoosesTheRadioButton) {
    const struct {
        const char* stored;  // null: nothing stored
        int active;
        const char* after;
    } cases[] = {
        {"0", CSetUpLayer::kHideAllTag, "0"},
        {"50", CSetUpLayer::kShow50Tag, "50"},
        {"20", CSetUpLayer::kShow20Tag, "20"},
        // Any other value shows the third button, whose choice is then stored.
        {"7", CSetUpLayer::kShow20Tag, "20"},
        {"-1", CSetUpLayer::kShow20Tag, "20"},
        {nullptr, CSetUpLayer::kShow20Tag, "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // Building the dialog writes a value back, so the node is removed before each case.
        // Otherwise the null case would find the "20" left by the case before it.
        app->getProfile().DelNode("set_up", 1);
        if (c.stored) app->getProfile().AddAttribEx(kPlayersKey) = c.stored;
        CSetUpLayer* dialog = build<CSetUpLayer>(kLayout);
        ASSERT_NE(nullptr, dialog);
        for (int tag : {CSetUpLayer::kHideAllTag, CSetUpLayer::kShow50Tag, CSetUpLayer::kShow20Tag}) {
            ASSERT_NE(nullptr, radio(dialog, tag));
            EXPECT_EQ(tag == c.active, radio(dialog, tag)->getChecked()) << tag;
        }
        // The build alone stores the choice, with no button pressed: a stored "7" has become "20"
        // by this point.
        EXPECT_EQ(c.after, stored(kPlayersKey));
        EXPECT_FALSE(shown(dialog, CSetUpLayer::kHiddenButtonTag));
        drop(dialog);
    }
}

TEST_F(SetUpTest, RadioButtonsGiveTheirLimitAndClearTheOthers) {
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    const struct {
        int tag;
        const char* limit;
    } cases[] = {
        {CSetUpLayer::kHideAllTag, "0"}, {CSetUpLayer::kShow50Tag, "50"}, {CSetUpLayer::kShow20Tag, "20"}};
    // All three buttons are checked by hand before one is activated. The two others can then only
    // end up unchecked if the activation clears them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        for (int tag : {CSetUpLayer::kHideAllTag, CSetUpLayer::kShow50Tag, CSetUpLayer::kShow20Tag})
            radio(dialog, tag)->setChecked(true);
        radio(dialog, c.tag)->activate();
        EXPECT_EQ(c.limit, stored(kPlayersKey));
        for (int tag : {CSetUpLayer::kHideAllTag, CSetUpLayer::kShow50Tag, CSetUpLayer::kShow20Tag})
            EXPECT_EQ(tag == c.tag, radio(dialog, tag)->getChecked()) << tag;
    }
    // Another sender changes nothing.
    cocos2d::CCNode* other = cocos2d::CCNode::create();
    other->setTag(12008);
    dialog->radioCallback(other);
    // The last case above chose kShow20Tag, so "20" and that button's mark are what must survive.
    EXPECT_EQ("20", stored(kPlayersKey));
    EXPECT_TRUE(radio(dialog, CSetUpLayer::kShow20Tag)->getChecked());
}

TEST_F(SetUpTest, SwitchesFollowAndSetTheApplication) {
    // The two switches start with opposite values, so a dialog that showed the same state for both
    // would fail.
    app->set_CanPlayMusic(false);
    app->set_LowEnergyModel(true);
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, check(dialog, CSetUpLayer::kMusicTag));
    EXPECT_FALSE(check(dialog, CSetUpLayer::kMusicTag)->getChecked());
    EXPECT_TRUE(check(dialog, CSetUpLayer::kEnergyTag)->getChecked());
    // This one switch drives both music and sound effects, so both are read back from the
    // application, along with the stored "1".
    check(dialog, CSetUpLayer::kMusicTag)->activateBtn(true, true, false);
    EXPECT_TRUE(app->isMusicEnabled());
    EXPECT_TRUE(app->isSoundEnabled());
    EXPECT_EQ("1", stored("set_up/music"));
    // Off again: the music and the effects both go quiet.
    check(dialog, CSetUpLayer::kMusicTag)->activateBtn(false, true, false);
    EXPECT_FALSE(app->isMusicEnabled());
    EXPECT_FALSE(app->isSoundEnabled());
    EXPECT_EQ("0", stored("set_up/music"));
    check(dialog, CSetUpLayer::kEnergyTag)->activateBtn(false, true, false);
    EXPECT_FALSE(app->isLowEnergyModel());
    EXPECT_EQ("0", stored("set_up/low_energy"));
    // Shown: the password button is hidden and captioned.
    EXPECT_FALSE(shown(dialog, CSetUpLayer::kPasswordTag));
    cocos2d::CCMenuItemLabel* password = dynamic_cast<cocos2d::CCMenuItemLabel*>(
        Tessarine::NodeUtil::getDeepChildByTag(dialog, CSetUpLayer::kPasswordTag));
    ASSERT_NE(nullptr, password);
    EXPECT_EQ("修改密码", labelText(password->getLabel()));
}

TEST_F(SetUpTest, ResetForgetsEveryGoldConfirmationAndSaves) {
    // Two confirmations sit under the Affirm node, so removing just one of them is not enough. The
    // music setting is there to show that the rest of the profile is kept.
    app->getProfile().AddAttribEx("Affirm/Compose/Value") = "1";
    app->getProfile().AddAttribEx("Affirm/TreasureRefreshShop/Value") = "1";
    app->getProfile().AddAttribEx("set_up/music") = "1";
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    // The handler is fetched by name and called through the returned member pointer, so the test
    // covers the name lookup as well as the action.
    ASSERT_NE(nullptr, dialog->getMenuSelectorFunc("ResetGoldInfo"));
    (dialog->*dialog->getMenuSelectorFunc("ResetGoldInfo"))(nullptr);
    EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("Affirm"));
    EXPECT_EQ("", stored("Affirm/Compose/Value"));
    EXPECT_EQ("1", stored("set_up/music")) << "other settings stay";
    // Reads the file from disk, because the profile in memory would look the same if nothing had
    // been saved.
    std::ifstream in(writable + "/rn_profile.xml", std::ios::binary);
    ASSERT_TRUE(in.good()) << "saved";
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string::npos, saved.find("Affirm"));
    // Guards the check above: an empty file would not contain Affirm either.
    EXPECT_NE(std::string::npos, saved.find("set_up"));
    EXPECT_EQ(nullptr, box()) << "no notice";
}

TEST_F(SetUpTest, CancellingEitherBoxChangesNothing) {
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    app->setShellReady(true);
    const struct {
        const char* handler;
        const char* text;
    } cases[] = {{"ReturnLogin", "确定要返回登录界面么？"}, {"ExitGame", "亲，你真的要关闭游戏么？"}};
    // Both boxes go through the same steps, and the box of the first case has to be closed before
    // the second handler runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        cocos2d::SEL_MenuHandler handler = dialog->getMenuSelectorFunc(c.handler);
        ASSERT_NE(nullptr, handler);
        (dialog->*handler)(nullptr);
        ASSERT_NE(nullptr, box());
        EXPECT_EQ(c.text, labelText(box()->findPart(MessageLayer::kTagContent)));
        // The result is sent straight to the box below without pressing anything, so the presence
        // of the second button needs its own check.
        EXPECT_NE(nullptr, box()->findPart(MessageLayer::kTagButton2));
        box()->onCloseMessageBox(MessageLayer::kResultSecond);
        // Gives a delayed effect time to show before the checks that the exit hook was not called,
        // the hero and main layer are still there and the director is not ending.
        run(0.3f);
        EXPECT_TRUE(ExitCalls().empty());
        EXPECT_TRUE(app->getLeadHero());
        EXPECT_EQ(mainLayer, app->getMainGameLayer());
        EXPECT_FALSE(DirectorPeek::ending(director));
    }
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("BindAcc"));
    dialog->btnBindAccCallback(nullptr);
    // The account button opens no box; the one from the loop is already closed, so a box found
    // here would be new.
    EXPECT_EQ(nullptr, box());
}

TEST_F(SetUpTest, ConfirmedReturnGoesBackToLogin) {
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    app->setShellReady(true);
    // Set to true first, so that finding it false afterwards proves the return to login cleared
    // it.
    Tessarine::LoadingLayer::m_bFirst = true;
    dialog->btnReturnLoginCallback(nullptr);
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(MessageLayer::kResultFirst);
    // A list with the single element 0: the hook ran once, with quitting false.
    EXPECT_EQ(std::vector<int>{0}, ExitCalls());
    EXPECT_FALSE(app->getLeadHero()) << "the game was left";
    EXPECT_EQ(nullptr, app->getMainGameLayer());
    EXPECT_FALSE(Tessarine::LoadingLayer::m_bFirst);
    app->setShellReady(false);
}

TEST_F(SetUpTest, ConfirmedExitEndsTheDirector) {
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    dialog->btnExitGameCallback(nullptr);
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(MessageLayer::kResultFirst);
    // The single element 1 means one call with quitting true, where the return to login gives 0.
    EXPECT_EQ(std::vector<int>{1}, ExitCalls());
    // Ending the director only raises a flag that its next main loop acts on. No frame may run
    // between the confirmation and the reset below, or the director would really shut down.
    EXPECT_TRUE(DirectorPeek::ending(director));
    // The test's engine goes with the fixture, not with this frame.
    DirectorPeek::ending(director) = false;
}

class SetUpRender : public SetUpTest {
protected:
    // The tests of this class read pixels back, so they switch on the fixture's offscreen mode,
    // which the other tests leave as the fixture has it.
    bool offscreen() const override { return true; }
};

TEST_F(SetUpRender, TheSettingsDialog) {
    CSetUpLayer* dialog = open();
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(deliverPictures());
    // Twenty frames of a thirtieth of a second let about two thirds of a second pass. Pictures
    // requested in that time are delivered before the last two frames, which are the ones read.
    renderer.runFrames(20, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("SetUpRender", "settings"));
    // What the picture is for: the player-count choice (one of three), the
    // music and energy switches, and no password button.
    int checked = 0;
    // Counts the checked buttons without naming one, since this test stores no limit of its own;
    // which value selects which button is covered above.
    for (int tag : {CSetUpLayer::kHideAllTag, CSetUpLayer::kShow50Tag, CSetUpLayer::kShow20Tag}) {
        ASSERT_NE(nullptr, radio(dialog, tag)) << tag;
        EXPECT_TRUE(shown(dialog, tag)) << tag;
        checked += radio(dialog, tag)->getChecked() ? 1 : 0;
    }
    EXPECT_EQ(1, checked);
    EXPECT_TRUE(shown(dialog, CSetUpLayer::kMusicTag));
    EXPECT_TRUE(shown(dialog, CSetUpLayer::kEnergyTag));
    EXPECT_FALSE(shown(dialog, CSetUpLayer::kPasswordTag));
    EXPECT_FALSE(shown(dialog, CSetUpLayer::kHiddenButtonTag));
}

}  // namespace csetuplayer_test

// The full-screen dialog base: its handler names (a dialog's override is what
// runs), closing without a main game layer, and the opening sound taken from
// the configuration.

#include "ui/controls/CommonFullScreenFuncLayer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "engine/EngineTestSupport.h"

using Tessarine::CommonFullScreenFuncLayer;

namespace commonfullscreenfunclayer_test {

// A dialog that replaces both button handlers.
class OwnDialog : public CommonFullScreenFuncLayer {
public:
    // init() and autorelease() are both called here because the constructor does neither; after
    // that the pool owns the first reference, so no test deletes the dialog.
    static OwnDialog* make() {
        OwnDialog* dialog = new OwnDialog();
        dialog->init();
        dialog->autorelease();
        return dialog;
    }
    // The base handler is not called, so a press changes only the counters and the dialog stays
    // where it is. lastSender is a plain pointer used for comparison and holds no reference.
    void btnCloseCallback(cocos2d::CCObject* sender) override {
        ++closes;
        lastSender = sender;
    }
    void btnQuestionCallback(cocos2d::CCObject*) override { ++questions; }
    int closes = 0;
    int questions = 0;
    cocos2d::CCObject* lastSender = nullptr;
};

// The real application object; what it is asked to play is noted on the way.
class SoundNotingApp : public Tessarine::AppDelegate {
public:
    // Notes the request before passing it on, so it is recorded whatever the real PlaySound
    // returns. A null name is stored as a marker because building a std::string from null is
    // undefined. Both lists grow together, so played[i] and loops[i] belong to the same call.
    unsigned int PlaySound(const char* file, bool loop) override {
        played.push_back(file ? file : "<null>");
        loops.push_back(loop);
        return Tessarine::AppDelegate::PlaySound(file, loop);
    }
    std::vector<std::string> played;
    std::vector<bool> loops;
};

class CommonFullScreenFuncLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/fullscreenlayer_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        // Set only after the check above, so folder stays empty if no directory was made, and
        // TearDown relies on that.
        folder = made;
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp and after tests that never called
        // startApp; deleting null is harmless in both cases.
        delete app;
        app = nullptr;
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCFileUtils::purgeFileUtils();
        engine_test_support::restoreClock();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    // Not part of SetUp, so that a test can first act with no application object. The fixture owns
    // the result; a second call in the same test would lose the first object.
    void startApp() { app = new SoundNotingApp(); }

    std::string folder;
    SoundNotingApp* app = nullptr;
};

TEST_F(CommonFullScreenFuncLayerTest, HandlerNamesRunTheDialogsOverrides) {
    OwnDialog* dialog = OwnDialog::make();
    struct Case {
        const char* name;
        int closes;
        int questions;
    };
    // Both rows use the same dialog and the counters add up, so the second row still expects the
    // one close from the first.
    const Case cases[] = {{"btnClose", 1, 0}, {"btnQuestion", 1, 1}};
    for (const Case& c : cases) {
        // The result is a pointer to a member function. Calling it on the dialog dispatches
        // virtually, which is how a name looked up by the base class ends in OwnDialog's override.
        cocos2d::SEL_MenuHandler handler = dialog->getMenuSelectorFunc(c.name);
        ASSERT_NE(nullptr, handler) << c.name;
        (dialog->*handler)(dialog);
        EXPECT_EQ(c.closes, dialog->closes) << c.name;
        EXPECT_EQ(c.questions, dialog->questions) << c.name;
    }
    // Only the close handler stores its sender, so this checks the argument of the first case.
    EXPECT_EQ(dialog, dialog->lastSender);

    // Names must match exactly: other capitals or a trailing space find nothing, and a null name
    // is answered with null.
    const char* unknown[] = {"btnclose", "btnClose ", "", "btnOk", nullptr};
    for (const char* name : unknown) EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc(name)) << (name ? name : "null");
}

TEST_F(CommonFullScreenFuncLayerTest, CloseWithoutMainGameLayerChangesNothing) {
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    CommonFullScreenFuncLayer* dialog = CommonFullScreenFuncLayer::create();
    ASSERT_NE(nullptr, dialog);
    scene->addChild(dialog);

    // Neither without an application object nor with one that has no main
    // game layer.
    cocos2d::SEL_MenuHandler close = dialog->getMenuSelectorFunc("btnClose");
    // Calling through a null member pointer is undefined, so the test has to stop here if the name
    // is not found.
    ASSERT_NE(nullptr, close);
    (dialog->*close)(nullptr);
    // The same handler is called again, now with an application object present, which takes it
    // through the second way of having no main game layer.
    startApp();
    (dialog->*close)(nullptr);
    (dialog->*dialog->getMenuSelectorFunc("btnQuestion"))(nullptr);
    // The dialog is neither detached from its parent nor hidden by the three calls.
    EXPECT_EQ(scene, dialog->getParent());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(CommonFullScreenFuncLayerTest, OpeningPlaysTheConfiguredSound) {
    startApp();
    // The configuration belongs to the application object, so startApp has to come before the key
    // can be set.
    app->getConfig().AddAttribEx("Sound/OpenUI") = "sound/open_ui.mp3";
    CommonFullScreenFuncLayer* dialog = CommonFullScreenFuncLayer::create();

    dialog->setVisible(false);
    EXPECT_TRUE(app->played.empty()) << "hiding is silent";
    dialog->setVisible(true);
    EXPECT_TRUE(dialog->isVisible());
    // A fatal check, because the next lines index the lists.
    ASSERT_EQ(1u, app->played.size());
    EXPECT_EQ("sound/open_ui.mp3", app->played[0]);
    EXPECT_FALSE(app->loops[0]);

    // A popup dialog plays it as its animation starts.
    dialog->popupEnabled = true;
    // The dialog is already visible here, yet the count goes from 1 to 2: the sound follows each
    // setVisible(true) call, not only a change from hidden to shown.
    dialog->setVisible(true);
    ASSERT_EQ(2u, app->played.size());
    EXPECT_EQ("sound/open_ui.mp3", app->played[1]);
}

TEST_F(CommonFullScreenFuncLayerTest, OpeningWithoutApplicationOrKey) {
    CommonFullScreenFuncLayer* dialog = CommonFullScreenFuncLayer::create();
    // No application exists yet, so these two calls must get by without anything to ask for the
    // sound.
    dialog->setVisible(false);
    dialog->setVisible(true);
    EXPECT_TRUE(dialog->isVisible());

    // An absent key reads as the empty name, which plays nothing.
    startApp();
    dialog->setVisible(true);
    // The single entry comes from the show after startApp; the earlier show had no application to
    // record it.
    ASSERT_EQ(1u, app->played.size());
    EXPECT_EQ("", app->played[0]);
}

}  // namespace commonfullscreenfunclayer_test

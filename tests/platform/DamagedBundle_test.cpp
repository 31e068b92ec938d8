// A damaged bundle as the player meets it: the real shell offscreen against
// the update service, on a copy of the sample bundle (its files linked) with
// one file broken or gone. The game stops at a box that names the file, made
// without the layouts and, when the font is what is gone, drawn in the
// engine's own font; its one button ends the game.
// Each box is saved under build/screenshots/DamagedBundle/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "platform/ShellRunSupport.h"
#include "ui/screens/entry/MessageLayer.h"

namespace damagedbundle_test {

using Tessarine::MessageLayer;

class DamagedBundle : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("damaged_bundle")); }

    // The sample bundle in this run's folder, every file linked but `file`,
    // which is left out.
    void BundleWithout(const std::string& file) { Mirror(file, nullptr); }
    // The same with `file` taken from the fixture.
    void BundleWithFixture(const std::string& file, const std::string& fixture) {
        const std::string bytes = shell_run_support::ReadText(std::string(TEST_FIXTURES_DIR) + "/" + fixture);
        ASSERT_FALSE(bytes.empty()) << fixture;
        Mirror(file, &bytes);
    }

    // The box on the running scene, or null.
    MessageLayer* Box() {
        if (!cocos2d::CCDirector::hasSharedDirector() || !Running()) return nullptr;
        return dynamic_cast<MessageLayer*>(Running()->getChildByTag(MessageLayer::kBoxTag));
    }
    static std::string TextOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node);
        return label && label->getString() ? label->getString() : "(none)";
    }
    static std::string CaptionOf(cocos2d::CCNode* node) {
        cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(node);
        return item ? TextOf(item->getLabel()) : "(none)";
    }
    // A click on the box's one button, then frames until the game has ended.
    bool QuitsByItsButton(MessageLayer* box) {
        if (!box || box->findPart(MessageLayer::kTagButton2)) return false;
        if (!ClickOn(box->findPart(MessageLayer::kTagButton1))) return false;
        return RunUntil([] { return !cocos2d::CCDirector::hasSharedDirector(); }, 60);
    }

private:
    void Mirror(const std::string& file, const std::string* bytes) {
        namespace fs = std::filesystem;
        const fs::path damaged(file);
        fs::path from = fs::absolute(TESSARINE_BUNDLE_DIR);
        fs::path to = fs::path(folder) / "bundle";
        bundleDir = to.string();
        // Each folder on the way to the file is made; everything else links.
        for (const fs::path& part : damaged) {
            fs::create_directories(to);
            for (const fs::directory_entry& entry : fs::directory_iterator(from))
                if (entry.path().filename() != part)
                    fs::create_symlink(entry.path(), to / entry.path().filename());
            from /= part;
            to /= part;
        }
        if (bytes) std::ofstream(to, std::ios::binary) << *bytes;
    }
};

TEST_F(DamagedBundle, ABrokenLoginLayoutStopsTheUpdateSceneAtABoxThatNamesIt) {
    ASSERT_NO_FATAL_FAILURE(
        BundleWithFixture("ui/config/ui_config_login.xml", "damaged_bundle/ui_config_login.xml"));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }));
    MessageLayer* box = Box();
    const std::string text = TextOf(box->findPart(MessageLayer::kTagContent));
    EXPECT_NE(std::string::npos, text.find("ui/config/ui_config_login.xml")) << text;
    EXPECT_EQ("退出游戏", CaptionOf(box->findPart(MessageLayer::kTagButton1)));
    ShotIn("DamagedBundle", "login_layout");
    EXPECT_TRUE(QuitsByItsButton(Box()));
}

TEST_F(DamagedBundle, AMissingFontStopsTheStartAtABoxInTheEnginesOwnFont) {
    ASSERT_NO_FATAL_FAILURE(BundleWithout("font/default.ttf"));
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 10));
    MessageLayer* box = Box();
    cocos2d::CCLabelTTF* content =
        dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
    ASSERT_NE(nullptr, content);
    EXPECT_NE(std::string::npos, TextOf(content).find("font/default.ttf")) << TextOf(content);
    // Drawn, not blank: the text has its picture.
    EXPECT_NE(nullptr, content->getTexture());
    EXPECT_GT(content->getContentSize().width, 0.0f);
    EXPECT_EQ("Quit", CaptionOf(box->findPart(MessageLayer::kTagButton1)));
    ShotIn("DamagedBundle", "font");
    EXPECT_TRUE(QuitsByItsButton(Box()));
}

}  // namespace damagedbundle_test

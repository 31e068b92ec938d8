// The operations notice over the login screen: built hidden from the bundled
// layout or the file the update check kept in the download folder, shown
// 2.82 s into the first entrance of the run only, hidden by the back key and
// the close button (which also leaves the shared loading layer made and
// hidden). The update folder's version file names its notice. A screenshot
// is kept in <build>/screenshots/ActivityOperationRender/.

#include "ui/screens/entry/ActivityOperationLayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/XmlParse.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginTestSupport.h"

namespace activityoperationlayer_test {

namespace fs = std::filesystem;
using login_test_support::entryLog;
using login_test_support::entryLogged;
using Tessarine::CActivityOperationLayer;
using Tessarine::CLoginLayer;
using Tessarine::LoginScene;
using Tessarine::NodeUtil::getDeepChildByTag;

// The notice's title label in both sample layouts.
const int kTitleTag = 101;
// Has to equal the ActivityVersion in the update folder's version.xml, which the pushed-notice
// test checks.
const char* const kPushedName = "activity_operation_1.xml";

// Reads in binary so the bytes stay as they are on disk. A file that cannot be opened gives an
// empty string, not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string labelText(cocos2d::CCNode* node) {
    cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node);
    return label && label->getString() ? std::string(label->getString()) : std::string("<none>");
}

class ActivityOperationTest : public login_test_support::LoginScreensFixture {
protected:
    // The loading layer is held in a static, so it would outlive the test. The back key check
    // needs to find it null.
    void TearDown() override {
        Tessarine::LoadingLayer::Clean_s_LoadingLayer();
        LoginScreensFixture::TearDown();
    }
    // Shows the login screen and returns the notice it built, which is still hidden at that point.
    // Null means that the scene, its login layer or the notice is missing.
    CActivityOperationLayer* showNotice() {
        LoginScene* scene = showLogin();
        CLoginLayer* layer = scene ? scene->getLoginLayer() : nullptr;
        return layer ? layer->getActivityLayer() : nullptr;
    }
    // Ends in a slash, because callers append the file name directly.
    std::string downloads() const { return capture.WritableFolder() + "/download/"; }
    void download(const std::string& name, const std::string& text) {
        // Needed for each file, since the pushed-notice test deletes the whole folder before every
        // case.
        fs::create_directories(downloads());
        std::ofstream(downloads() + name, std::ios::binary) << text;
    }
    static fs::path updateFolder() { return fs::path(TESSARINE_BUNDLE_DIR) / "update" / "ov_ios"; }
};

TEST_F(ActivityOperationTest, ShowsOnlyAfterTheFirstEntranceSettles) {
    struct Case {
        bool first;
        bool shownLater;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.first ? "first entrance" : "later entrance");
        // Set before the login screen is shown, because it decides whether this entrance counts as
        // the first.
        Tessarine::g_bEnterSecond = !c.first;
        CActivityOperationLayer* notice = showNotice();
        ASSERT_NE(nullptr, notice);
        EXPECT_FALSE(notice->isVisible()) << "built hidden";
        EXPECT_EQ(running<LoginScene>()->getLoginLayer(), notice->getParent());
        // 2.80 s and then 2.85 s lie on either side of the 2.82 s at which the notice appears.
        run(2.80f);
        EXPECT_FALSE(notice->isVisible());
        run(0.05f);
        EXPECT_EQ(c.shownLater, notice->isVisible());
        // Long enough to catch a notice that closes by itself, or one that comes late on a later
        // entrance.
        run(5.0f);
        EXPECT_EQ(c.shownLater, notice->isVisible()) << "stays until closed";
    }
}

TEST_F(ActivityOperationTest, BackKeyAndCloseButtonHideIt) {
    CActivityOperationLayer* notice = showNotice();
    ASSERT_NE(nullptr, notice);
    run(3.0f);
    ASSERT_TRUE(notice->isVisible());
    notice->keyBackClicked();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(nullptr, Tessarine::LoadingLayer::s_pLoading) << "the back key makes no loading layer";

    // The layout's close button reaches the handler; other names nothing.
    EXPECT_EQ(nullptr, notice->getMenuSelectorFunc("btnQuestion"));
    EXPECT_EQ(nullptr, notice->getMenuSelectorFunc(nullptr));
    cocos2d::SEL_MenuHandler close = notice->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, close);
    // The back key has already hidden the notice, so it is shown again to make the close button's
    // effect visible.
    notice->setVisible(true);
    (notice->*close)(nullptr);
    EXPECT_FALSE(notice->isVisible());
    Tessarine::LoadingLayer* loading = Tessarine::LoadingLayer::s_pLoading;
    ASSERT_NE(nullptr, loading) << "the shared loading layer is made";
    EXPECT_FALSE(loading->isVisible()) << "and hidden again";
    EXPECT_EQ(running<LoginScene>(), loading->getParent());
    EXPECT_EQ(notice, running<LoginScene>()->getLoginLayer()->getActivityLayer()) << "closing only hides";
}

TEST_F(ActivityOperationTest, BundledNoticeHasItsCloseButtonAndPictures) {
    CActivityOperationLayer* notice = showNotice();
    ASSERT_NE(nullptr, notice);
    EXPECT_STREQ(CLoginLayer::kDefaultActivityLayout,
                 running<LoginScene>()->getLoginLayer()->getActivityLayout().c_str());
    // The title tells the two layouts apart: this one is the bundled notice's, while the pushed
    // one reads 开服活动.
    EXPECT_EQ("活动公告", labelText(getDeepChildByTag(notice, kTitleTag)));
    cocos2d::CCSprite* banner = dynamic_cast<cocos2d::CCSprite*>(getDeepChildByTag(notice, 102));
    ASSERT_NE(nullptr, banner);
    EXPECT_NE(nullptr, banner->getTexture()) << "the banner's picture is in the bundle";
    // Spelled as the log writes it. With the usual spelling this check would match nothing and
    // could not fail.
    EXPECT_FALSE(entryLogged("faild"));
}

TEST_F(ActivityOperationTest, PushedNoticeIsUsedAndAMissingOrBrokenOneFallsBack) {
    // The update folder's version file names the notice it serves beside it.
    kdx_singlebyte::XmlParse version;
    // Kept in a named string because Parse is given a pointer into it.
    const std::string versionText = readFile(updateFolder() / "version.xml");
    ASSERT_NE(nullptr, version.Parse(versionText.data(), static_cast<unsigned long>(versionText.size())));
    const kdx_singlebyte::XString* named = version.FindAttrib("ActivityVersion");
    ASSERT_NE(nullptr, named);
    EXPECT_STREQ(kPushedName, named->c_str());
    const std::string pushed = readFile(updateFolder() / kPushedName);
    ASSERT_FALSE(pushed.empty());

    struct Case {
        const char* name;   // the name the update check kept
        const char* text;   // written to the download folder; null: none
        const char* title;  // the notice's title; null: no notice
        // Whether the login layer settles on the downloaded file's path. A file that is absent or
        // does not parse gives the bundled path, but unknown.xml parses, so its path is kept even
        // though no notice can be built from it.
        bool pushedPath;
    };
    const Case cases[] = {
        {kPushedName, pushed.c_str(), "开服活动", true},
        {"absent.xml", nullptr, "活动公告", false},
        {"broken.xml", "<layer <<", "活动公告", false},
        // Reads as XML but builds nothing: the login screen goes on without it.
        {"unknown.xml", "<layer csize=\"0,0,1,1\"><child ctype=\"no_such_kind\"/></layer>", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case checks the log for the failure line, so a line from an earlier case must not
        // remain.
        entryLog().clear();
        // Removes the earlier case's file, so that "absent.xml" really finds nothing.
        fs::remove_all(downloads());
        if (c.text) download(c.name, c.text);
        // The kept name and the file are both in place before the login screen is made, as that is
        // when the layout is chosen.
        app->setActivityLayoutFile(c.name);
        // Makes each pass a first entrance. On a later one the notice would stay hidden and the
        // last check would fail.
        Tessarine::g_bEnterSecond = false;
        LoginScene* scene = showLogin();
        ASSERT_NE(nullptr, scene);
        CLoginLayer* layer = scene->getLoginLayer();
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(c.pushedPath ? downloads() + c.name : std::string(CLoginLayer::kDefaultActivityLayout),
                  std::string(layer->getActivityLayout().c_str()));
        CActivityOperationLayer* notice = layer->getActivityLayer();
        if (!c.title) {
            EXPECT_EQ(nullptr, notice);
            EXPECT_TRUE(entryLogged("CActivityOperationLayer::initAfterCreate() faild"));
            // Runs past 2.82 s to show that the moment of appearing does no harm when there is no
            // notice.
            run(3.0f);
            EXPECT_NE(nullptr, layer->getEnterButton());
            continue;
        }
        ASSERT_NE(nullptr, notice);
        EXPECT_FALSE(entryLogged("CActivityOperationLayer::initAfterCreate() faild"));
        EXPECT_EQ(c.title, labelText(getDeepChildByTag(notice, kTitleTag)));
        // Its pictures come from the bundle.
        cocos2d::CCSprite* banner = dynamic_cast<cocos2d::CCSprite*>(getDeepChildByTag(notice, 102));
        ASSERT_NE(nullptr, banner);
        EXPECT_NE(nullptr, banner->getTexture());
        EXPECT_NE(nullptr, notice->getMenuSelectorFunc("btnClose"));
        // Just past the 2.82 s at which the notice appears.
        run(2.9f);
        EXPECT_TRUE(notice->isVisible());
    }
}

}  // namespace activityoperationlayer_test

namespace activityoperationlayer_test {

// Draws the login screen into an offscreen picture and checks colours in it, so it replaces the
// fixture's SetUp and TearDown with its own to fit the renderer in.
class ActivityOperationRender : public login_test_support::LoginScreensFixture {
protected:
    void SetUp() override {
        // The order matters: the app comes from the capture, and the GL context has to exist
        // before the screens start loading pictures.
        ASSERT_NO_FATAL_FAILURE(capture.Start("operationrender"));
        app = capture.App();
        ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
        startScreens();
    }
    void TearDown() override {
        Tessarine::LoadingLayer::Clean_s_LoadingLayer();
        deliverPictures();
        // Undoes SetUp in reverse, so the screens are gone before the renderer that drew them
        // stops.
        stopScreens();
        renderer.stop();
        capture.Stop();
    }
    // Takes a point in the node's own coordinates, so the checks do not depend on where the layout
    // puts the node on screen.
    cocos2d::ccColor4B pixelAt(cocos2d::CCNode* node, float x, float y) {
        const cocos2d::CCPoint p = node->convertToWorldSpace(cocos2d::CCPoint(x, y));
        return renderer.pixelAtPoint(p.x, p.y);
    }

    render_test_support::OffscreenRenderer renderer;
};

TEST_F(ActivityOperationRender, TheNoticeBesideTheLoginButtons) {
    app->setChosenServer("一区 青龙", "10.0.0.1", 7000, 1);
    LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    // Pictures are delivered once for what building the screen asked for, and again after the run
    // for anything requested meanwhile.
    ASSERT_TRUE(deliverPictures());
    // 3.6 s is well past the notice's 2.82 s.
    run(3.6f, 1.0f / 30.0f);
    ASSERT_TRUE(deliverPictures());
    // Draws further frames with the delivered pictures before the pixels are read.
    run(0.1f);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("ActivityOperationRender", "notice");

    CActivityOperationLayer* notice = scene->getLoginLayer()->getActivityLayer();
    ASSERT_TRUE(notice && notice->isVisible());
    cocos2d::CCNode* banner = getDeepChildByTag(notice, 102);
    ASSERT_NE(nullptr, banner);
    // The banner's sun-lit sky at its top left, inside the gold frame.
    const cocos2d::ccColor4B sky = pixelAt(banner, 12, banner->getContentSize().height - 12);
    EXPECT_TRUE(sky.r > 200 && sky.g > 150 && sky.b < 200) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
    // The enter button is not covered.
    cocos2d::CCNode* enter = scene->getLoginLayer()->getEnterButton();
    // Near the left edge at half height. Gold is taken as red above green, and green more than 30
    // above blue, which a notice lying over the button would be likely to break.
    const cocos2d::ccColor4B gold = pixelAt(enter, 12, enter->getContentSize().height / 2);
    EXPECT_TRUE(gold.r > 150 && gold.r > gold.g && gold.g > gold.b + 30)
        << int(gold.r) << "," << int(gold.g) << "," << int(gold.b);
}

}  // namespace activityoperationlayer_test

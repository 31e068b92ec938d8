// The login and server-selection screens drawn offscreen from the sample
// bundle: the parts the player must see are where the layouts put them, in
// the colours of the shared images, and a screenshot of each is kept in
// <build>/screenshots/LoginScreensRender/.

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCMenuItem.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginTestSupport.h"

namespace loginscreensrender_test {

using cocos2d::ccColor4B;
using cocos2d::CCNode;
using login_test_support::listReply;
using Tessarine::NodeUtil::getDeepChildByTag;

class LoginScreensRender : public login_test_support::LoginScreensFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("loginrender"));
        app = capture.App();
        ASSERT_TRUE(renderer.start(1280, 720, 1280, 720)) << "no offscreen GL context";
        startScreens();
    }
    void TearDown() override {
        deliverPictures();
        stopScreens();
        renderer.stop();
        capture.Stop();
    }
    // The pixel a little inside the left end of a node's box, where the
    // image shows and the caption does not.
    ccColor4B pixelInside(CCNode* node, float fromLeft) {
        const cocos2d::CCSize& size = node->getContentSize();
        const cocos2d::CCPoint p = node->convertToWorldSpace(cocos2d::CCPoint(fromLeft, size.height / 2));
        return renderer.pixelAtPoint(p.x, p.y);
    }
    static bool goldish(const ccColor4B& c) { return c.r > 150 && c.r > c.g && c.g > c.b + 30; }
    static bool bluish(const ccColor4B& c) { return c.b > c.r + 15 && c.b > 60; }

    render_test_support::OffscreenRenderer renderer;
};

TEST_F(LoginScreensRender, LoginScreenShowsItsButtonsAfterTheEntrance) {
    app->setChosenServer("一区 青龙", "10.0.0.1", 7000, 1);
    ASSERT_TRUE(app->loginGameServer("demo", "pw"));
    Tessarine::LoginScene* scene = showLogin();
    ASSERT_NE(nullptr, scene);
    ASSERT_TRUE(deliverPictures());
    run(3.6f, 1.0f / 30.0f);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("LoginScreensRender", "login");

    Tessarine::CLoginLayer* layer = scene->getLoginLayer();
    CCNode* enter = layer->getEnterButton();
    CCNode* server = getDeepChildByTag(layer, Tessarine::CLoginLayer::kTagServerSlide);
    ASSERT_TRUE(enter && server);
    EXPECT_TRUE(goldish(pixelInside(enter, 12))) << "the enter button is drawn";
    EXPECT_TRUE(bluish(pixelInside(server, 12))) << "the server button is drawn";
}

TEST_F(LoginScreensRender, ServerSelectionShowsTheCurrentServerAndTheList) {
    Tessarine::ServerConnectionScene* scene = showServerSelection();
    ASSERT_NE(nullptr, scene);
    receiveList(listReply(1, {{"一区 青龙", "10.0.0.1", 7001, 0x00},
                              {"二区 白虎", "10.0.0.2", 7002, 0x01},
                              {"三区 朱雀", "10.0.0.3", 7003, 0x23},
                              {"四区 玄武", "10.0.0.4", 7004, 0x02},
                              {"五区 麒麟", "10.0.0.5", 7005, 0x03}}));
    ASSERT_TRUE(deliverPictures());
    run(0.2f);
    ASSERT_TRUE(renderer.readPixels());
    renderer.saveScreenshot("LoginScreensRender", "server_selection");

    Tessarine::ServerListUnitCtl* current = scene->getServerConnectionLayer()->getCurrentServerCell();
    ASSERT_NE(nullptr, current);
    EXPECT_TRUE(bluish(pixelInside(current, 6))) << "the current-server cell is drawn";
    // The state dot of the current server (status 1: yellow).
    CCNode* dot = getDeepChildByTag(current, Tessarine::ServerListUnitCtl::kStateTag);
    ASSERT_NE(nullptr, dot);
    const ccColor4B c = pixelInside(dot, 12);
    EXPECT_TRUE(c.r > 200 && c.g > 170 && c.b < 160) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

}  // namespace loginscreensrender_test

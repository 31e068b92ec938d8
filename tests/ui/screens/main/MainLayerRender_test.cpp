// The sample bundle's main layout drawn offscreen, as a player first sees
// it: folded behind the total button, unfolded with the social panel fanned
// out, and with a dialog stacked over it that hides every corner group.

#include <gtest/gtest.h>

#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace mainlayerrender_test {

using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using render_test_support::OffscreenRenderer;
using Tessarine::CMainGameLayer;

class MainLayerRender : public MainLayerFixture {
protected:
    bool offscreen() const override { return true; }

    void draw(int frames) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(frames, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
    }
    bool blank(float x, float y) const {
        return OffscreenRenderer::colorNear(renderer.pixelAtPoint(x, y), background, 6);
    }
    Tessarine::MainFuncBtn* button(int tag) {
        return dynamic_cast<Tessarine::MainFuncBtn*>(Tessarine::NodeUtil::getDeepChildByTag(layer, tag));
    }

    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
};

TEST_F(MainLayerRender, FoldedUnfoldedAndUnderADialog) {
    // The sample's rules as far as this hero at level 12 sees them: the row's
    // functions, the mission column, friends, the gift group's activeness,
    // lottery and activities, and the first pay open; guild, charge and the
    // ranking stay closed.
    closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
    for (int classify : {1, 4, 5, 19, 26, 30, 31}) setRule(classify, 0, 0, 1);
    for (int classify : {2, 3, 8, 12, 17, 22, 25, 34, 37}) setRule(classify, 0, 0, 6);
    setRule(20, 0, 0, 20);
    hero->newbieEndTime = 3600;
    setLevel(12);
    scene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);
    ASSERT_NE(nullptr, buildLayer(CMainGameLayer::kLayoutPath)) << "the sample main layout builds";

    ASSERT_NO_FATAL_FAILURE(draw(2));
    EXPECT_TRUE(renderer.saveScreenshot("MainLayerRender", "folded"));
    // The total button in the bottom-right corner; the row folded into it.
    EXPECT_FALSE(blank(1130, 70));
    EXPECT_TRUE(blank(800, 70));
    // The gift group packs its six open buttons (with the store and VIP) to
    // the right: the closed charge button leaves no gap at the right edge.
    EXPECT_FALSE(blank(1210, 650));
    EXPECT_FALSE(blank(710, 650));
    EXPECT_TRUE(blank(610, 650));

    layer->setFuncBtnOpenOrClose(true);
    ASSERT_NO_FATAL_FAILURE(draw(30));
    layer->btnSocialCallback(Tessarine::NodeUtil::getDeepChildByTag(layer, CMainGameLayer::kTagSocialParent));
    ASSERT_NO_FATAL_FAILURE(draw(20));
    EXPECT_TRUE(renderer.saveScreenshot("MainLayerRender", "unfolded"));
    // Seven row buttons end at the total button's left; the column stands
    // above it.
    EXPECT_FALSE(blank(430, 70));
    EXPECT_FALSE(blank(1130, 275));
    ASSERT_NE(nullptr, button(CMainGameLayer::kTagSocialParent));
    EXPECT_TRUE(button(CMainGameLayer::kTagSocialParent)->isVisible());

    Tessarine::CommonLayer* dialog =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CommonLayer>(
            MainFixture("router_dialog.xml").c_str(), layer);
    ASSERT_NE(nullptr, dialog);
    dialog->setVisible(false);
    layer->pushUI(dialog, 0, false);
    ASSERT_NO_FATAL_FAILURE(draw(30));
    EXPECT_TRUE(renderer.saveScreenshot("MainLayerRender", "dialog"));
    // Mask 0: every corner group leaves; the dialog stands in the middle.
    EXPECT_TRUE(blank(1130, 70));
    EXPECT_TRUE(blank(430, 70));
    EXPECT_TRUE(blank(1210, 650));
    EXPECT_TRUE(dialog->isVisible());

    layer->closeUI(dialog);
    ASSERT_NO_FATAL_FAILURE(draw(30));
    EXPECT_FALSE(blank(1130, 70));
}

}  // namespace mainlayerrender_test

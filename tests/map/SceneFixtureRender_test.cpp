// The market fixture scene drawn offscreen: attached to a node, loaded from
// its file, textures delivered by stepping frames, and shot at both ends of
// the street. Pixels show the sky, the figures over clear pixels, the .pic cut
// and the far hills moving at their own speed.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/VIUnknown.h"
#include "base/XString.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "map/MarketSceneSupport.h"
#include "map/Scene.h"

using cocos2d::ccc4;
using cocos2d::ccColor4B;
using cocos2d::CCPoint;
using market_scene_support::BodyPoint;

namespace scenefixturerender_test {

const int kViewWidth = 480;
const int kViewHeight = 320;

// The fixture pictures' colours.
const ccColor4B kSky = ccc4(110, 170, 230, 255);
const ccColor4B kHills = ccc4(70, 140, 80, 255);
const ccColor4B kTower = ccc4(200, 50, 50, 255);
const ccColor4B kGround = ccc4(150, 110, 60, 255);
const ccColor4B kHero = ccc4(40, 80, 220, 255);
const ccColor4B kShopkeeper = ccc4(230, 200, 40, 255);
const ccColor4B kBandit = ccc4(140, 50, 170, 255);
const ccColor4B kLantern = ccc4(255, 170, 40, 255);
const ccColor4B kTreeCrown = ccc4(30, 110, 40, 255);

class SceneFixtureRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(renderer.start(kViewWidth, kViewHeight, kViewWidth, kViewHeight)) << "no offscreen GL context";
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        records.reset(new market_scene_support::MarketRecords());
    }
    void TearDown() override {
        if (market) {
            market->set_Camera(nullptr);
            market->DetachScene();
        }
        market = nullptr;
        records.reset();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        renderer.stop();
    }

    // Frames without time until the loader thread has handed every texture
    // over; the frames themselves give it the time it needs.
    bool DeliverTextures() {
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 100000 && cache->getAsyncPendingCount() > 0; ++i) {
            renderer.runFrames(1, 0.0f);
            std::this_thread::yield();
        }
        return cache->getAsyncPendingCount() == 0;
    }

    // Draws a frame, reads it back and saves it.
    bool Shoot(const char* step) {
        renderer.runFrames(1);
        return renderer.readPixels() && renderer.saveScreenshot("SceneFixture", step);
    }

    bool At(const CCPoint& p, const ccColor4B& want) const {
        return render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(p.x, p.y), want, 3);
    }

    render_test_support::OffscreenRenderer renderer;
    std::unique_ptr<market_scene_support::MarketRecords> records;
    REF<Tessarine::Scene> market;
};

TEST_F(SceneFixtureRenderTest, StreetAtBothEnds) {
    cocos2d::CCScene* stage = cocos2d::CCScene::create();
    cocos2d::CCLayer* host = cocos2d::CCLayer::create();
    host->setContentSize(cocos2d::CCSize(kViewWidth, kViewHeight));
    stage->addChild(host);
    cocos2d::CCDirector::sharedDirector()->runWithScene(stage);
    renderer.runFrames(1);

    market.CreateInstance();
    market->AttachScene(host);
    ASSERT_TRUE(market->LoadScene(kdx_singlebyte::XString(market_scene_support::kMarketFile)));
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(market.get());
    market->set_Camera(camera.get());
    ASSERT_TRUE(DeliverTextures());
    renderer.runFrames(60);

    // Left end: the camera at the view's centre shows the street from 0.
    EXPECT_TRUE(market->Offset.equals(CCPoint(0, 0)));
    ASSERT_TRUE(Shoot("camera_left"));
    struct Probe {
        const char* what;
        CCPoint at;
        ccColor4B colour;
    };
    const Probe left[] = {
        {"sky (the mist layer is hidden)", CCPoint(240, 300), kSky},
        {"far hills", CCPoint(240, 110), kHills},
        {"tower", CCPoint(176, 150), kTower},
        {"sky left of the tower", CCPoint(116, 150), kSky},
        {"ground", CCPoint(240, 20), kGround},
        {"hero", BodyPoint(market_scene_support::kHeroAt), kHero},
        {"ground through the hero's clear corner", CCPoint(106, 85), kGround},
        {"shopkeeper", BodyPoint(market_scene_support::kShopkeeperAt), kShopkeeper},
        {"no guard", BodyPoint(market_scene_support::kGuardAt), kGround},
        {"lantern, first frame", CCPoint(240, 208), kLantern},
        {"tree crown", CCPoint(400, 136), kTreeCrown},
        {"hills where the sheet's crate would be", CCPoint(380, 110), kHills},
    };
    for (const Probe& p : left) EXPECT_TRUE(At(p.at, p.colour)) << "left: " << p.what;

    // Right end: the ground moves the whole 480 points, the far hills
    // (distance 800) an eighth of it.
    camera->m_ptPosition = CCPoint(720, 160);
    market->update(1.0f / 60);
    EXPECT_TRUE(market->Offset.equals(CCPoint(480, 0)));
    renderer.runFrames(60);  // smoke puffs leave the chimney where the street now is
    ASSERT_TRUE(Shoot("camera_right"));
    const Probe right[] = {
        {"sky", CCPoint(240, 300), kSky},
        {"tower moved 60 to the left", CCPoint(116, 150), kTower},
        {"sky where the tower was", CCPoint(176, 150), kSky},
        {"bandit", BodyPoint(CCPoint(market_scene_support::kBanditAt.x - 480, 40)), kBandit},
        {"ground where the hero was", BodyPoint(market_scene_support::kHeroAt), kGround},
        {"ground where the shopkeeper was", BodyPoint(market_scene_support::kShopkeeperAt), kGround},
    };
    for (const Probe& p : right) EXPECT_TRUE(At(p.at, p.colour)) << "right: " << p.what;
}

}  // namespace scenefixturerender_test

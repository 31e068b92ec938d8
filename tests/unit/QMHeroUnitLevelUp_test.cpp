// The level-up effect of the hero: the configured effect shows on the running
// scene above everything at (640, 420) and goes once it has played; a buddy's
// level change and an empty configuration show nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace qmherounitlevelup_test {

using Tessarine::QMHeroUnit;

// The effect's depth: its z above the depth of a shape standing at y 420.
const int kEffectDepth = 0xA000000 + 0x100000 - 420;

class HeroLevelUpEffect : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_levelup"));
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }

    void TearDown() override {
        deliver();
        ReleaseApp();
        Stop();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        HeroFixture::TearDown();
    }

    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }

    // Frames without time until the texture loader has delivered its loads.
    bool deliver() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000 && cache->getAsyncPendingCount() != 0; ++i) {
            frame(0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    unsigned int sceneChildren() const { return scene->getChildrenCount(); }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

TEST_F(HeroLevelUpEffect, TheHerosLevelUpPlaysTheConfiguredEffectOnce) {
    // Two 16 x 16 frames of 400 ms, at the file's own size.
    App()->getConfig().AddAttribEx("Scene/LvUpEffect") = "scene/market/lantern.tpxml";
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    const unsigned int before = sceneChildren();

    hero->OnLevelChanged(0, 12);
    ASSERT_EQ(before + 1, sceneChildren());
    cocos2d::CCSprite* effect =
        dynamic_cast<cocos2d::CCSprite*>(scene->getChildren()->objectAtIndex(scene->getChildrenCount() - 1));
    ASSERT_NE(nullptr, effect);
    EXPECT_TRUE(effect->getPosition().equals(cocos2d::CCPoint(640, 420)));
    EXPECT_EQ(kEffectDepth, effect->getZOrder());
    ASSERT_TRUE(deliver());
    // Scale 1 and not mirrored; the sheet's frames play on it.
    EXPECT_FLOAT_EQ(1.0f, effect->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, effect->getScaleY());
    EXPECT_FLOAT_EQ(16.0f, effect->getContentSize().width);

    // The file's cycle is 800 ms: still there before it ends, gone after
    // (an action's first step starts its clock).
    frame(0.0f);
    frame(0.4f);
    EXPECT_EQ(before + 1, sceneChildren());
    frame(0.4f);
    frame(0.0f);
    EXPECT_EQ(before, sceneChildren());
}

TEST_F(HeroLevelUpEffect, NothingShowsForABuddyOrWithoutAnEffect) {
    struct Case {
        const char* what;
        const char* effect;  // null: not configured
        unsigned int unitId;
    };
    const Case cases[] = {
        {"not configured", nullptr, 0},
        {"configured empty", "", 0},
        {"a buddy's level", "scene/market/lantern.tpxml", 7},
    };
    for (const Case& c : cases) {
        if (c.effect) App()->getConfig().AddAttribEx("Scene/LvUpEffect") = c.effect;
        stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
        const unsigned int before = sceneChildren();
        hero->OnLevelChanged(c.unitId, 12);
        EXPECT_EQ(before, sceneChildren()) << c.what;
        EXPECT_EQ(0u, scene->numberOfRunningActions()) << c.what;
    }
}

}  // namespace qmherounitlevelup_test

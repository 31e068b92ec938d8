// The common scene: its starting state, initFromXml through the `scene`
// loader, the back scene while there is none, and the delayed purge on the
// stepped clock (3 s after each exit, once per exit, none with
// skipPurgeOnExit).

#include "ui/controls/CommonScene.h"

#include <gtest/gtest.h>

#include <string>

#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader.h"

using Tessarine::CommonScene;

namespace commonscene_test {

// Writes down what the scene loader was asked and answers as told.
class RecordingSceneLoader : public Tessarine::CXmlLoader {
public:
    bool initFromXml(cocos2d::CCNode* node, XmlNode* element, XmlNode* tmpl) override {
        ++calls;
        lastNode = node;
        lastElement = element;
        lastTemplate = tmpl;
        return answer;
    }
    int calls = 0;
    bool answer = true;
    cocos2d::CCNode* lastNode = nullptr;
    XmlNode* lastElement = nullptr;
    XmlNode* lastTemplate = reinterpret_cast<XmlNode*>(1);
};

// A scene that can fill its layer slots.
class SlotScene : public CommonScene {
public:
    void fill(int slot, cocos2d::CCNode* node) { layers[slot] = node; }
};

TEST(CommonSceneBasics, StartsWithoutBackSceneOrLayers) {
    engine_test_support::purgeEngine();
    CommonScene* scene = CommonScene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getSceneTag(), 0);
    EXPECT_FALSE(scene->skipPurgeOnExit);
    EXPECT_EQ(scene->getBackScene(), nullptr);
    for (int i = 0; i < Tessarine::GLSLC_Count; ++i)
        EXPECT_EQ(scene->getLayer(static_cast<Tessarine::GameLogicSceneLayerClassify>(i)), nullptr);
    scene->onNetEvent(0, 1);  // the base ignores it
    // No back scene can be made yet: every call answers false and leaves none.
    EXPECT_FALSE(scene->initBackScene(nullptr, false));
    EXPECT_FALSE(scene->initBackScene("scene/town.xml", true));
    EXPECT_EQ(scene->getBackScene(), nullptr);

    SlotScene* slots = new SlotScene();
    slots->autorelease();
    cocos2d::CCNode* main = cocos2d::CCNode::create();
    slots->fill(Tessarine::GLSLC_MainLayer, main);
    EXPECT_EQ(slots->getLayer(Tessarine::GLSLC_MainLayer), main);
    EXPECT_EQ(slots->getLayer(Tessarine::GLSLC_FuncLayer), nullptr);
    EXPECT_EQ(slots->getLayer(Tessarine::GLSLC_Reserved), nullptr);
    engine_test_support::purgeEngine();
}

TEST(CommonSceneBasics, InitFromXmlAsksTheSceneLoader) {
    engine_test_support::purgeEngine();
    Tessarine::UIXMLMgr* mgr = Tessarine::UIXMLMgr::sharedUIXMLMgr();
    // The built-in loader has nothing to read and answers true.
    kdx_singlebyte::XmlParse doc;
    {
        CommonScene* scene = new CommonScene();
        scene->autorelease();
        EXPECT_TRUE(scene->initFromXml(&doc));
    }
    RecordingSceneLoader* loader = new RecordingSceneLoader();
    ASSERT_TRUE(mgr->registXmlLoader("scene", loader));
    loader->release();
    CommonScene* scene = new CommonScene();
    scene->autorelease();
    EXPECT_TRUE(scene->initFromXml(&doc));
    EXPECT_EQ(loader->calls, 1);
    EXPECT_EQ(loader->lastNode, scene);
    EXPECT_EQ(loader->lastElement, &doc);
    EXPECT_EQ(loader->lastTemplate, nullptr);
    loader->answer = false;
    EXPECT_FALSE(scene->initFromXml(&doc));
    Tessarine::UIXMLMgr::purgeData();
    engine_test_support::purgeEngine();
}

// ---- the delayed purge ----

const char* const kProbeKey = "commonscene_probe";

class CommonScenePurge : public ::testing::Test, public capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("commonscene"));
        director = cocos2d::CCDirector::sharedDirector();
    }
    void TearDown() override { Stop(); }

    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames of 0.1 s.
    void run(float seconds) {
        const int frames = static_cast<int>(seconds * 10.0f + 0.5f);
        for (int i = 0; i < frames; ++i) frame(0.1f);
    }
    // An unused texture: only the cache holds it, so a purge drops it.
    static void addProbe() {
        unsigned char pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        cocos2d::CCImage* image = new cocos2d::CCImage();
        ASSERT_TRUE(image->initWithImageData(pixels, sizeof(pixels), cocos2d::CCImage::kFmtRawData, 2, 2));
        ASSERT_NE(cocos2d::CCTextureCache::sharedTextureCache()->addUIImage(image, kProbeKey), nullptr);
        image->release();
    }
    static bool probeCached() { return cocos2d::CCTextureCache::sharedTextureCache()->textureForKey(kProbeKey); }
    // Replaces the running scene; the frame that does it is the exit.
    void replaceWith(cocos2d::CCScene* next) {
        director->replaceScene(next);
        frame(0.1f);
    }

    cocos2d::CCDirector* director = nullptr;
};

TEST_F(CommonScenePurge, RunsOnceThreeSecondsAfterTheExitWhileTheNextSceneRuns) {
    director->runWithScene(CommonScene::create());
    frame(0.1f);
    ASSERT_NO_FATAL_FAILURE(addProbe());
    frame(0.1f);
    ASSERT_TRUE(probeCached());

    CommonScene* next = CommonScene::create();
    replaceWith(next);
    run(2.8f);
    EXPECT_TRUE(probeCached()) << "purged before 3 s";
    run(0.4f);
    EXPECT_FALSE(probeCached()) << "not purged 3.2 s after the exit";
    EXPECT_EQ(director->getRunningScene(), next);

    // Only once: a texture left unused afterwards stays.
    ASSERT_NO_FATAL_FAILURE(addProbe());
    run(10.0f);
    EXPECT_TRUE(probeCached());
}

TEST_F(CommonScenePurge, SkipPurgeOnExitSchedulesNone) {
    CommonScene* battle = CommonScene::create();
    battle->skipPurgeOnExit = true;
    director->runWithScene(battle);
    frame(0.1f);
    ASSERT_NO_FATAL_FAILURE(addProbe());
    replaceWith(CommonScene::create());
    run(5.0f);
    EXPECT_TRUE(probeCached());
}

TEST_F(CommonScenePurge, EveryExitHasItsOwnPurge) {
    director->runWithScene(CommonScene::create());
    frame(0.1f);
    replaceWith(CommonScene::create());  // exit 1
    run(1.0f);
    replaceWith(CommonScene::create());  // exit 2, 1.1 s later
    ASSERT_NO_FATAL_FAILURE(addProbe());
    run(2.2f);  // 3.3 s after exit 1
    EXPECT_FALSE(probeCached()) << "the first exit's purge";
    ASSERT_NO_FATAL_FAILURE(addProbe());
    run(0.6f);  // 2.8 s after exit 2
    EXPECT_TRUE(probeCached()) << "the second exit's purge came early";
    run(0.4f);  // 3.2 s after exit 2
    EXPECT_FALSE(probeCached()) << "the second exit's purge";
    ASSERT_NO_FATAL_FAILURE(addProbe());
    run(5.0f);
    EXPECT_TRUE(probeCached());
}

TEST_F(CommonScenePurge, ThePurgeTargetPurgesOnlyOnItsFirstUpdate) {
    Tessarine::__DelayRemoveUnusedTextures* purge = new Tessarine::__DelayRemoveUnusedTextures();
    EXPECT_FALSE(purge->done);
    ASSERT_NO_FATAL_FAILURE(addProbe());
    purge->update(0.0f);
    EXPECT_TRUE(purge->done);
    EXPECT_FALSE(probeCached());
    ASSERT_NO_FATAL_FAILURE(addProbe());
    purge->update(0.0f);
    EXPECT_TRUE(probeCached());
    purge->release();
}

}  // namespace commonscene_test

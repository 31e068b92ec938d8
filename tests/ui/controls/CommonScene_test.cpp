// The common scene: its starting state, initFromXml through the `scene`
// loader, the back scene (loaded, replaced, following the scene on and off
// the stage, let go of at cleanup), and the delayed purge on the stepped
// clock (3 s after each exit, once per exit, none with skipPurgeOnExit).

#include "ui/controls/CommonScene.h"

#include <gtest/gtest.h>

#include <string>

#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCParticleSystemQuad.h"
#include "cocos2d/CCScheduler.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "map/ParticleShape.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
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
    // A null name or a missing file makes none.
    EXPECT_FALSE(scene->initBackScene(nullptr, false));
    EXPECT_FALSE(scene->initBackScene("scene/no_such_town.xml", true));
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

// ---- the back scene ----

// A town with an endless particle effect on its roles layer: the effect's
// system exists exactly while the back scene is entered.
const char* const kBackTown =
    "<Scene Size='640,360'><Layer Index='0' Flags='1'/><Layer Index='5' Flags='1'>"
    "<Shape ClassID='0x6DBA452850BF246E' Flags='1' Location='10,10' m_strFile='fx/spark.plist'/>"
    "</Layer></Scene>";
const char* const kBackSpark =
    "<plist><dict><key>maxParticles</key><integer>4</integer><key>particleLifespan</key><real>1</real>"
    "<key>emitterType</key><integer>0</integer><key>duration</key><real>-1</real>"
    "<key>textureFileName</key><string>spark.png</string></dict></plist>";

class CommonSceneBack : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        writeText("scene/town.xml", kBackTown);
        writeText("scene/broken.xml", "<Scene Size='100,100'><Layer Index='5' Flags='1'></Scene>");
        writeText("fx/spark.plist", kBackSpark);
        bundle.write("fx/spark.png", image_test_support::solidPng(8, 8, 255, 255, 255));
        // Cached, so the effect is built the moment its shape asks for it.
        ASSERT_NE(cocos2d::CCTextureCache::sharedTextureCache()->addImage("fx/spark.png"), nullptr);
        director = cocos2d::CCDirector::sharedDirector();
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        engine_test_support::restoreClock();
    }

    void writeText(const std::string& rel, const std::string& text) {
        bundle.write(rel, image_test_support::Bytes(text.begin(), text.end()));
    }
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    static Tessarine::ParticleShape* effectOf(Tessarine::SceneWithRole* back) {
        Tessarine::Layer* roles = back ? back->GetLayer(Tessarine::Scene::kRoleLayer) : nullptr;
        if (!roles || roles->m_vShapes.size() != 1) return nullptr;
        return dynamic_cast<Tessarine::ParticleShape*>(roles->m_vShapes[0].get());
    }

    image_test_support::TempBundle bundle;
    cocos2d::CCDirector* director = nullptr;
};

TEST_F(CommonSceneBack, LoadsReplacesAndDropsTheBackScene) {
    const unsigned int layerNodes = static_cast<unsigned int>(Tessarine::Scene::kLayerCount);
    CommonScene* scene = CommonScene::create();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initBackScene("scene/town.xml", true));
    REF<Tessarine::SceneWithRole> first(scene->getBackScene());
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->m_bMakePopulaces);
    EXPECT_EQ(first->GetAttachNode(), scene);
    EXPECT_TRUE(first->Size.equals(cocos2d::CCSize(640, 360)));
    EXPECT_EQ(scene->getChildrenCount(), layerNodes);
    EXPECT_NE(effectOf(first.get()), nullptr);

    // A null name changes nothing.
    EXPECT_FALSE(scene->initBackScene(nullptr, false));
    EXPECT_EQ(scene->getBackScene(), first.get());

    // A second load replaces the first, which is detached and let go of.
    ASSERT_TRUE(scene->initBackScene("scene/town.xml", false));
    Tessarine::SceneWithRole* second = scene->getBackScene();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.get());
    EXPECT_FALSE(second->m_bMakePopulaces);
    EXPECT_EQ(second->GetAttachNode(), scene);
    EXPECT_EQ(first->GetAttachNode(), nullptr);
    EXPECT_EQ(first->GetRefCount(), 1);
    first = nullptr;
    EXPECT_EQ(scene->getChildrenCount(), layerNodes);

    // A file that does not load leaves no back scene and none of its layers.
    for (const char* file : {"scene/broken.xml", "scene/none.xml"}) {
        ASSERT_TRUE(scene->initBackScene("scene/town.xml", true));
        EXPECT_FALSE(scene->initBackScene(file, true)) << file;
        EXPECT_EQ(scene->getBackScene(), nullptr) << file;
        EXPECT_EQ(scene->getChildrenCount(), 0u) << file;
    }
}

// A scene that is destroyed without ever running still detaches its back scene.
TEST_F(CommonSceneBack, DestroyingTheSceneDetachesTheBackScene) {
    CommonScene* scene = new CommonScene();
    ASSERT_TRUE(scene->init());
    ASSERT_TRUE(scene->initBackScene("scene/town.xml", false));
    REF<Tessarine::SceneWithRole> back(scene->getBackScene());
    scene->release();
    EXPECT_EQ(back->GetAttachNode(), nullptr);
    EXPECT_EQ(back->GetRefCount(), 1);
}

// The back scene enters and leaves with its scene; pushed over, the scene
// keeps it; replaced (exit and cleanup), the scene lets go of it.
TEST_F(CommonSceneBack, FollowsTheSceneOnAndOffTheStage) {
    CommonScene* world = CommonScene::create();
    ASSERT_TRUE(world->initBackScene("scene/town.xml", false));
    world->retain();
    Tessarine::SceneWithRole* back = world->getBackScene();
    Tessarine::ParticleShape* effect = effectOf(back);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(effect->GetParticle(), nullptr);

    director->runWithScene(world);
    frame(0.1f);
    ASSERT_NE(effect->GetParticle(), nullptr);
    EXPECT_TRUE(effect->GetParticle()->isRunning());

    director->pushScene(CommonScene::create());
    frame(0.1f);
    EXPECT_EQ(world->getBackScene(), back);
    EXPECT_EQ(effect->GetParticle(), nullptr) << "the back scene did not leave";

    director->popScene();
    frame(0.1f);
    EXPECT_EQ(director->getRunningScene(), world);
    ASSERT_NE(effect->GetParticle(), nullptr) << "the back scene did not enter again";
    EXPECT_TRUE(effect->GetParticle()->isRunning());

    director->replaceScene(CommonScene::create());
    frame(0.1f);
    EXPECT_EQ(world->getBackScene(), nullptr);
    EXPECT_EQ(world->getChildrenCount(), 0u);
    world->release();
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
